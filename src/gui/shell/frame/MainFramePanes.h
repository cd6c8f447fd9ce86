#pragma once

#include "gui/shell/panes/PaneNoticeView.h"
#include "gui/shell/panes/PaneTemplates.h"
#include "gui/shell/seams/DeployTaskWindowsSeam.h"

#include <functional>
#include <string>
#include <utility>

class CVArchivesViewFilter;

// The ids of the main frame's six panes.
constexpr UINT IDP_MAIN_ARCHIVES = 621;
constexpr UINT IDP_MAIN_CHAT = 221;
constexpr UINT IDP_MAIN_JOURNAL = 241;
constexpr UINT IDP_MAIN_DEPLOY_TASKS_RUNNING = 301;
constexpr UINT IDP_MAIN_DEPLOY_TASKS_SCHEDULED = 321;
constexpr UINT IDP_MAIN_DEPLOY_TASKS_FINISHED = 341;

namespace kez::shell {
// The sentence a main-frame pane shows while its feature window has nothing of its own
// to show; empty for an id that is no main-frame pane.
std::wstring GetMainPaneNotice(UINT paneId);
} // namespace kez::shell

// A feature window's frame has no bars or panes of its own yet: the manager makes none.
class CVMainPaneFramePanes : public CVDockablePanesManagerBase
{
public:
    bool DoCreateDockablePanes(CFrameWndEx*) override { return true; }
};

// The feature window inside one of the main frame's panes. Its view says in one sentence
// what the pane will hold; it has no commands, and its idle work has nothing queued.
class CVMainPaneFrame : public CVFrameWndEx<CVPaneNoticeView, CVMainPaneFramePanes>
{
public:
    // The pane-visibility hook: acts only on a change of the pane's visibility.
    void OnPaneVisibility(bool visible);
    bool IsPaneActive() const { return m_bActive; }

    // Takes the next batch of queued work; answers whether more remains. Nothing is queued.
    bool ProcessOnIdle(LONG /*idleCount*/) { return false; }

    // The sentence of the view; empty before the view exists.
    std::wstring GetNotice();

    // The frame inside its first pane, which keeps a state section of its own; its panes
    // manager makes no pane, so there is none.
    CFrameWnd* GetInnerFrame() const { return nullptr; }

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

private:
    bool m_bActive = false;
};

// The main frame's panes: the five that hold a whole feature window, and the chat pane,
// a simple pane around the chat frame.

// A main-frame pane whose feature window, made by its seam, waits for the pane's first
// showing; the notice frame that stands in without the seam is made at once.
class CVDeferredMainPane : public CVDockablePaneWithDockableChilds<CVFrameWndExBase>
{
public:
    ~CVDeferredMainPane() override = default;

    // Called before the pane first shows, once, to make the window and read its state.
    void SetOnFirstShow(std::function<void()> onFirstShow) { m_onFirstShow = std::move(onFirstShow); }
    bool IsInnerWindowDeferred() const override { return m_bDeferred; }

protected:
    // The seam's manager, which waits; the notice frame's when the seam made none.
    CVFrameManagerBase* DeferredOrNotice(CVFrameManagerBase* seamManager);
    void OnBeforeShow() override;

private:
    std::function<void()> m_onFirstShow;
    bool m_bDeferred = false;
};

// The archives pane holds the archives window the archives window's seam makes, else the
// notice frame.
class CVArchivesDockablePane : public CVDeferredMainPane
{
public:
    ~CVArchivesDockablePane() override = default;

    // The archive tree of the archives window in the pane; null as soon as one link is
    // missing or a window does not exist.
    CVArchivesViewFilter* GetViewFilter() const;

protected:
    CVFrameManagerBase* CreateFrameManager() override;
};

// The journal pane holds the journal window the journal window's seam makes, else the notice
// frame. The window is made when the pane first shows; the notice frame at once.
class CVJournalDockablePane : public CVDeferredMainPane
{
public:
    ~CVJournalDockablePane() override = default;

    // The journal window in the pane; null for the notice frame or before it is made.
    CWnd* GetJournalFrame() const;

protected:
    CVFrameManagerBase* CreateFrameManager() override;
};

// A deploy-task pane holds the deploy-task window the deploy-task windows' seam makes, else
// the notice frame. The window is made when the pane first shows; the notice frame at once.
class CVDeployTasksDockablePaneBase : public CVDeferredMainPane
{
public:
    explicit CVDeployTasksDockablePaneBase(kez::shell::EDeployTaskWindow window) : m_window(window) {}
    ~CVDeployTasksDockablePaneBase() override = default;

    kez::shell::EDeployTaskWindow GetDeployTaskWindow() const { return m_window; }
    // The deploy-task window in the pane; null for the notice frame or before it is made.
    CWnd* GetDeployTaskFrame() const;

protected:
    CVFrameManagerBase* CreateFrameManager() override;

private:
    kez::shell::EDeployTaskWindow m_window;
};

class CVDeployTasksRunningDockablePane : public CVDeployTasksDockablePaneBase
{
public:
    CVDeployTasksRunningDockablePane() : CVDeployTasksDockablePaneBase(kez::shell::EDeployTaskWindow::eRunning) {}
    ~CVDeployTasksRunningDockablePane() override = default;
};

class CVDeployTasksScheduledDockablePane : public CVDeployTasksDockablePaneBase
{
public:
    CVDeployTasksScheduledDockablePane() : CVDeployTasksDockablePaneBase(kez::shell::EDeployTaskWindow::eScheduled) {}
    ~CVDeployTasksScheduledDockablePane() override = default;
};

class CVDeployTasksFinishedDockablePane : public CVDeployTasksDockablePaneBase
{
public:
    CVDeployTasksFinishedDockablePane() : CVDeployTasksDockablePaneBase(kez::shell::EDeployTaskWindow::eFinished) {}
    ~CVDeployTasksFinishedDockablePane() override = default;
};

// The chat pane holds the chat frame the chat window's seam makes, else the notice frame;
// either is made with the pane.
class CVChatDockablePane : public CVDockablePaneSimple<CVMainPaneFrame>
{
public:
    ~CVChatDockablePane() override = default;

    // The chat frame in the pane; null for the notice frame or before it is made.
    CWnd* GetChatFrame() const;

protected:
    CVFrameManagerBase* CreateFrameManager() override;
};
