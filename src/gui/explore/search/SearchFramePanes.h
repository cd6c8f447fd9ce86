#pragma once

#include "gui/controls/FMFCStatusBar.h"
#include "gui/shell/panes/PanesManager.h"

#include <new>

// The bars of a search frame: the locked search toolbar, made once and kept when the bars
// are made again, and no status bar.
template <class ToolBar>
class CVSearchDockablePanesManager : public CVDockablePanesManagerInnerStandard<ToolBar, CFMFCStatusBar>
{
public:
    unsigned GetStatusBarId() override { return 0; }

    bool CreateToolBar(CFrameWndEx* frame) override
    {
        if (!frame)
            return false;
        if (!this->toolBar)
            this->toolBar = new (std::nothrow) ToolBar;
        return this->CreateToolBarWindow(this->toolBar, frame);
    }
};
