#pragma once

// The finished deploy-tasks window inside the main frame's "Finished deploy tasks" pane: the
// filter pane (1) left and the details pane (2) right around an inner frame that holds the
// main list with its toolbar and status bar. The accessors answer null as soon as one link is
// missing. UI thread only.

#include "gui/controls/FMFCStatusBar.h"
#include "gui/shell/panes/DockablePanesManagerStandard.h"
#include "gui/shell/panes/FrameWndExStandard.h"
#include "gui/shell/panes/PanesManager.h"
#include "gui/taskviews/frames/DeployTaskFrameSupport.h"
#include "gui/taskviews/frames/DeployTasksToolBars.h"

class CVDeployTasksFinishedFrameInner;
class CVDeployTasksFinishedView;
class CVDeployTasksFinishedViewDetails;
class CVDeployTasksFinishedViewFilter;

class CVDeployTasksFinishedDockablePanesManager : public CVDeployTasksDockablePanesManagerBase
{
public:
    ~CVDeployTasksFinishedDockablePanesManager() override;
    // The filter pane, then the details pane; false as soon as one cannot be made.
    bool DoCreateDockablePanes(CFrameWndEx* frame) override;
};

class CVDeployTasksFinishedDockablePanesManagerToolBarAndStatusBar
    : public CVDockablePanesManagerInnerStandard<CVDeployTasksFinishedToolBar, CFMFCStatusBar>
{
public:
    ~CVDeployTasksFinishedDockablePanesManagerToolBarAndStatusBar() override;
    unsigned GetToolBarId() override;
    unsigned GetToolBarResourceId() override;
    unsigned GetStatusBarId() override;
};

class CVDeployTasksFinishedFrame
    : public CVFrameWndExStandard<CVDeployTasksFinishedView, CVDeployTasksFinishedDockablePanesManager,
                                  CVDeployTasksFinishedDockablePanesManagerToolBarAndStatusBar>
{
    DECLARE_DYNCREATE(CVDeployTasksFinishedFrame)

public:
    CVDeployTasksFinishedFrame();
    ~CVDeployTasksFinishedFrame() override;

    // The window in the application's main frame; null when a link is missing.
    static CVDeployTasksFinishedFrame* GetOfApp();

    CVDeployTasksFinishedViewFilter* GetViewFilter();
    CVDeployTasksFinishedViewDetails* GetViewDetails();
    CVDeployTasksFinishedFrameInner* GetFrameInner();
    CVDeployTasksFinishedView* GetViewMain();
    CVDeployTasksFinishedToolBar* GetToolBar();

    // Every idle update of the main frame, visible telling whether the hosting pane is: shown
    // the first time after being hidden, the panes get their minimum size; hidden after being
    // shown, the main view is cleaned.
    void UpdateActivation(bool visible);
    bool IsActivated() const { return m_bActivated; }

    // F5 starts the main view's search; then the shortcuts of the base.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

    bool m_bActivated = false;
    // Set when hiding emptied the list: the next showing searches again.
    bool m_bCleanedOnHide = false;
};

class CVDeployTasksFinishedFrameInner
    : public CVFrameWndExInnerStandard<CVDeployTasksFinishedView, CVDeployTasksFinishedFrame,
                                       CVDeployTasksFinishedDockablePanesManagerToolBarAndStatusBar>
{
    DECLARE_DYNCREATE(CVDeployTasksFinishedFrameInner)

public:
    using InnerBase = CVFrameWndExInnerStandard<CVDeployTasksFinishedView, CVDeployTasksFinishedFrame,
                                                CVDeployTasksFinishedDockablePanesManagerToolBarAndStatusBar>;

    ~CVDeployTasksFinishedFrameInner() override;

    // The outer frame; null while the inner frame sits in none.
    CVDeployTasksFinishedFrame* GetOuterFrame();
    CVDeployTasksFinishedToolBar* GetFinishedToolBar();

    // The search button's tip follows the search; the base answers the others.
    BOOL GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText) override;

protected:
    void OnStartSearch();
    void OnUpdateSearch(CCmdUI* pCmdUI);
    void OnSelchangeCbServer();
    void OnUpdateCbServer(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()
};
