#pragma once

#include "gui/controls/FMFCStatusBar.h"
#include "gui/controls/FMFCToolBar.h"

#include "gui/platform/ui/FrameWndEx.h"
#include "gui/shell/panes/DockablePaneBase.h"

#include <map>
#include <new>
#include <type_traits>

// Makes and keeps the toolbars, status bar and dockable panes of a frame of the
// framework. Panes are kept by key; the manager neither destroys nor deletes them unless
// DestroyAllPanes is called.
class CVDockablePanesManagerBase
{
public:
    CVDockablePanesManagerBase() = default;
    virtual ~CVDockablePanesManagerBase();
    CVDockablePanesManagerBase(const CVDockablePanesManagerBase&) = delete;
    CVDockablePanesManagerBase& operator=(const CVDockablePanesManagerBase&) = delete;

    // Creates the frame's bars and panes; the base creates nothing and fails, so a frame
    // whose manager does not override it cannot be created.
    virtual bool DoCreateDockablePanes(CFrameWndEx* frame);

    // True when the key was new; an existing key keeps its pane.
    bool AddPane(unsigned key, CVDockablePaneBase* pane);
    void HidePanesTemporarily();
    void RestoreTemporarilyHiddenPanes();
    bool HasFocusInAnyPane() const;
    // Hides (hideVisible) and releases from auto-hide mode (leaveAutoHide) every pane with
    // a window, destroys the windows, deletes every pane object and empties the map.
    void DestroyAllPanes(bool hideVisible, bool leaveAutoHide);
    // ShowPane on every pane, or with onlyChanging on those whose visibility differs.
    void ShowAllPanes(bool show, bool delay, bool activate, bool onlyChanging);

    // The pane of the key; null when none is kept under it.
    CVDockablePaneBase* GetPane(unsigned key) const;
    const std::map<unsigned, CVDockablePaneBase*>& GetPanes() const { return m_panes; }

protected:
    std::map<unsigned, CVDockablePaneBase*> m_panes;
};

// The status bar indicators' default widths.
constexpr int kStatusBarPane0Width = 344;
constexpr int kStatusBarPane1Width = 266;

// Creates the inner frame's bars without the template: one toolbar and one status bar,
// each only when its id is not 0.
class CVDockablePanesManagerInnerStandardBase : public CVDockablePanesManagerBase
{
public:
    // The toolbar first; the status bar only when it succeeded.
    bool DoCreateDockablePanes(CFrameWndEx* frame) override;
    virtual bool CreateToolBar(CFrameWndEx* frame) = 0;
    virtual bool CreateStatusBar(CFrameWndEx* frame) = 0;
    // Three separator panes: 344 and 266 pixels, and a disabled one that stretches.
    virtual bool SetStatusBarIndicators();
    virtual unsigned GetToolBarId() { return 0; }
    virtual unsigned GetToolBarResourceId() { return 0; }
    virtual unsigned GetStatusBarId() { return 0; }

    virtual CMFCToolBar* GetToolBarPane() const = 0;
    CFMFCStatusBar* GetStatusBarPane() const { return statusBar; }

protected:
    // Makes the toolbar a window of the frame, loads its buttons and docks it at the top.
    bool CreateToolBarWindow(CMFCToolBar* toolBar, CFrameWndEx* frame);
    bool CreateStatusBarWindow(CFrameWndEx* frame);

    CFMFCStatusBar* statusBar = nullptr;
};

// The standard manager of an inner frame: an optional toolbar and an optional status
// bar, both owned.
template <class ToolBar, class StatusBar = CFMFCStatusBar>
class CVDockablePanesManagerInnerStandard : public CVDockablePanesManagerInnerStandardBase
{
    static_assert(std::is_base_of_v<CFMFCStatusBar, StatusBar>, "inner frames use the framework's status bar");

public:
    ~CVDockablePanesManagerInnerStandard() override
    {
        delete toolBar;
        toolBar = nullptr;
        delete statusBar;
        statusBar = nullptr;
    }

    bool CreateToolBar(CFrameWndEx* frame) override
    {
        if (GetToolBarId() == 0)
            return true;
        toolBar = new (std::nothrow) ToolBar;
        if (!toolBar)
            return false;
        return CreateToolBarWindow(toolBar, frame);
    }

    bool CreateStatusBar(CFrameWndEx* frame) override
    {
        if (GetStatusBarId() == 0)
            return true;
        if (!statusBar)
            statusBar = new (std::nothrow) StatusBar;
        return CreateStatusBarWindow(frame);
    }

    CMFCToolBar* GetToolBarPane() const override { return toolBar; }
    ToolBar* GetToolBar() const { return toolBar; }
    StatusBar* GetStatusBar() const { return static_cast<StatusBar*>(statusBar); }

protected:
    ToolBar* toolBar = nullptr;
};
