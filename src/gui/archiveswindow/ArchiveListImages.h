#pragma once

#include "base/platform/win/WinTypes.h"
#include "gui/controls/ScreenDepth.h"

// The large icons of the archive lists' object types, in the order of their images.
inline constexpr UINT kLargeIconResources[] = {211, 642, 210, 647, 425, 214};
// The bitmap that marks a deleted object.
inline constexpr UINT kDeleteBitmap = 354;
