#pragma once

// The scheduled deploy-tasks window inside the main frame's "Scheduled deploy tasks" pane: the
// filter pane (1) left and the details pane (2) right around an inner frame that holds the
// main list with its toolbar and status bar. The accessors answer null as soon as one link is
// missing. UI thread only.

#include "gui/controls/FMFCStatusBar.h"
#include "gui/shell/panes/DockablePanesManagerStandard.h"
#include "gui/shell/panes/FrameWndExStandard.h"
#include "gui/shell/panes/PanesManager.h"
#include "gui/taskviews/frames/DeployTaskFrameSupport.h"
#include "gui/taskviews/frames/DeployTasksToolBars.h"

class CVDeployTasksScheduledFrameInner;
class CVDeployTasksScheduledView;
class CVDeployTasksScheduledViewDetails;
class CVDeployTasksScheduledViewFilter;

class CVDeployTasksScheduledDockablePanesManager : public CVDeployTasksDockablePanesManagerBase
{
public:
    ~CVDeployTasksScheduledDockablePanesManager() override;
    // The filter pane, then the details pane; false as soon as one cannot be made.
    bool DoCreateDockablePanes(CFrameWndEx* frame) override;
};

class CVDeployTasksScheduledDockablePanesManagerToolBarAndStatusBar
    : public CVDockablePanesManagerInnerStandard<CVDeployTasksScheduledToolBar, CFMFCStatusBar>
{
public:
    ~CVDeployTasksScheduledDockablePanesManagerToolBarAndStatusBar() override;
    unsigned GetToolBarId() override;
    unsigned GetToolBarResourceId() override;
    unsigned GetStatusBarId() override;
};

class CVDeployTasksScheduledFrame
    : public CVFrameWndExStandard<CVDeployTasksScheduledView, CVDeployTasksScheduledDockablePanesManager,
                                  CVDeployTasksScheduledDockablePanesManagerToolBarAndStatusBar>
{
    DECLARE_DYNCREATE(CVDeployTasksScheduledFrame)

public:
    CVDeployTasksScheduledFrame();
    ~CVDeployTasksScheduledFrame() override;

    // The window in the application's main frame; null when a link is missing.
    static CVDeployTasksScheduledFrame* GetOfApp();

    CVDeployTasksScheduledViewFilter* GetViewFilter();
    CVDeployTasksScheduledViewDetails* GetViewDetails();
    CVDeployTasksScheduledFrameInner* GetFrameInner();
    CVDeployTasksScheduledView* GetViewMain();
    CVDeployTasksScheduledToolBar* GetToolBar();

    // Every idle update of the main frame, visible telling whether the hosting pane is: shown
    // the first time after being hidden, the panes get their minimum size; hidden after being
    // shown, the main view is cleaned.
    void UpdateActivation(bool visible);
    bool IsActivated() const { return m_bActivated; }

    // Pause pauses and Space continues the selected tasks, F5 starts the main view's search,
    // wherever the focus is in the window; then the shortcuts of the base.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    // The main view is cleaned as on hiding.
    void OnDestroy();

    bool m_bActivated = false;
    // Set when hiding emptied the list: the next showing searches again.
    bool m_bCleanedOnHide = false;

    DECLARE_MESSAGE_MAP()
};

class CVDeployTasksScheduledFrameInner
    : public CVFrameWndExInnerStandard<CVDeployTasksScheduledView, CVDeployTasksScheduledFrame,
                                       CVDeployTasksScheduledDockablePanesManagerToolBarAndStatusBar>
{
    DECLARE_DYNCREATE(CVDeployTasksScheduledFrameInner)

public:
    using InnerBase = CVFrameWndExInnerStandard<CVDeployTasksScheduledView, CVDeployTasksScheduledFrame,
                                                CVDeployTasksScheduledDockablePanesManagerToolBarAndStatusBar>;

    ~CVDeployTasksScheduledFrameInner() override;

    // The outer frame; null while the inner frame sits in none.
    CVDeployTasksScheduledFrame* GetOuterFrame();
    CVDeployTasksScheduledToolBar* GetScheduledToolBar();

    // The search button's tip follows the search; the base answers the others.
    BOOL GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText) override;

protected:
    void OnStartSearch();
    void OnUpdateSearch(CCmdUI* pCmdUI);
    void OnSelchangeCbServer();
    void OnUpdateCbServer(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()
};
