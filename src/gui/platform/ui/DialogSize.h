#pragma once

// The sizes of dialog templates by resource id. A template here is made in code, so its
// owner registers its size in dialog units; GetDialogSizeInPixels converts it with the
// dialog base units, as loading the template would.

#include "gui/platform/ui/GdiDefs.h"

// FALSE for id 0 or an id that has a size already (the first stays).
BOOL RegisterDialogSize(UINT nIDTemplate, SIZE dialogUnits);
// FALSE, with size untouched, for an id without a registered size.
BOOL GetDialogSizeInPixels(UINT nIDTemplate, CSize& size);
