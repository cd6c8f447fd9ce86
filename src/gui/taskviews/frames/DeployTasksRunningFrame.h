#pragma once

// The running deploy-tasks window inside the main frame's "Running deploy tasks" pane: the
// agents pane (1) left and the details pane (2) right around an inner frame that holds the
// list of running tasks with its toolbar and status bar. The accessors answer null as soon as
// one link is missing. UI thread only.

#include "gui/controls/FMFCStatusBar.h"
#include "gui/controls/FMFCToolBar.h"
#include "gui/shell/panes/DockablePanesManagerStandard.h"
#include "gui/shell/panes/FrameWndExStandard.h"
#include "gui/shell/panes/PanesManager.h"
#include "gui/taskviews/frames/DeployTaskFrameSupport.h"

class CVDeployTasksRunningFrameInner;
class CVDeployTasksRunningView;
class CVDeployTasksRunningViewDetails;
class CVDeployTasksRunningViewFilter;

class CVDeployTasksRunningDockablePanesManager : public CVDeployTasksDockablePanesManagerBase
{
public:
    ~CVDeployTasksRunningDockablePanesManager() override;
    // The agents pane, then the details pane; false as soon as one cannot be made.
    bool DoCreateDockablePanes(CFrameWndEx* frame) override;
};

class CVDeployTasksRunningDockablePanesManagerToolBarAndStatusBar
    : public CVDockablePanesManagerInnerStandard<CFMFCToolBarNonFloatable, CFMFCStatusBar>
{
public:
    ~CVDeployTasksRunningDockablePanesManagerToolBarAndStatusBar() override;
    unsigned GetToolBarId() override;
    unsigned GetToolBarResourceId() override;
    unsigned GetStatusBarId() override;
};

class CVDeployTasksRunningFrame
    : public CVFrameWndExStandard<CVDeployTasksRunningView, CVDeployTasksRunningDockablePanesManager,
                                  CVDeployTasksRunningDockablePanesManagerToolBarAndStatusBar>
{
    DECLARE_DYNCREATE(CVDeployTasksRunningFrame)

public:
    CVDeployTasksRunningFrame();
    ~CVDeployTasksRunningFrame() override;

    // The window in the application's main frame; null when a link is missing.
    static CVDeployTasksRunningFrame* GetOfApp();

    // The agents pane.
    CVDeployTasksRunningViewFilter* GetViewFilter();
    CVDeployTasksRunningViewDetails* GetViewDetails();
    CVDeployTasksRunningFrameInner* GetFrameInner();
    CVDeployTasksRunningView* GetViewMain();
    CFMFCToolBarNonFloatable* GetToolBar();

    // Every idle update of the main frame, visible telling whether the hosting pane is: shown
    // the first time after being hidden (with the agents pane there), the agents are searched
    // when the search-on-activation flag is set and the panes get their minimum size; hidden
    // after being shown (with the agents pane and the list there), both are cleaned.
    void UpdateActivation(bool visible);
    bool IsActivated() const { return m_bActivated; }

    // Set once at start-up, never cleared: each showing of the window searches the agents.
    void SetSearchOnActivation(bool search) { m_bSearchOnActivation = search; }
    bool IsSearchOnActivation() const { return m_bSearchOnActivation; }

    // A new search for running agents: through the agents pane (cleaned first with clean)
    // while the window is activated, else the agent registry searches again by itself.
    void SearchForRunningDeployAgents(bool clean);
    // The same without a running window (none made yet): the agent registry searches again.
    static void SearchWithoutWindow();

    // F5 is taken and does nothing; then the shortcuts of the base.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

    bool m_bActivated = false;
    bool m_bSearchOnActivation = false;
};

class CVDeployTasksRunningFrameInner
    : public CVFrameWndExInnerStandard<CVDeployTasksRunningView, CVDeployTasksRunningFrame,
                                       CVDeployTasksRunningDockablePanesManagerToolBarAndStatusBar>
{
    DECLARE_DYNCREATE(CVDeployTasksRunningFrameInner)

public:
    using InnerBase = CVFrameWndExInnerStandard<CVDeployTasksRunningView, CVDeployTasksRunningFrame,
                                                CVDeployTasksRunningDockablePanesManagerToolBarAndStatusBar>;

    ~CVDeployTasksRunningFrameInner() override;

    // The outer frame; null while the inner frame sits in none.
    CVDeployTasksRunningFrame* GetOuterFrame();

    // "Refresh" for the search button; the base answers the others.
    BOOL GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText) override;

protected:
    void OnStartSearch();
    void OnUpdateSearch(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()
};
