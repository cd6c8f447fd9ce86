#pragma once

#include "gui/platform/ui/ToolBar.h"

// The console's toolbar base. Its toolbars rely only on its being a toolbar of the
// window layer: made with CreateEx, filled with LoadToolBar, docked by the frame.
class CMFCToolBarEx : public CMFCToolBar
{
    DECLARE_SERIAL(CMFCToolBarEx)

public:
    CMFCToolBarEx() = default;
};
