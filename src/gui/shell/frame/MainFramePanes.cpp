/*
 * Decides what each main-frame pane holds: the feature window its seam offers or, when the seam
 * returns no manager, a notice frame with one sentence chosen by the pane's id. The deferred panes
 * note which of the two they got, and their first showing runs a callback that makes the feature
 * window. The frame accessors for journal, chat and deploy tasks look through the pane at what is
 * inside and hide the notice frame, so their callers get either a feature window or null.
 */
#include "gui/shell/frame/MainFramePanes.h"

#include "gui/shell/seams/ArchivesWindowSeam.h"
#include "gui/shell/seams/ChatWindowSeam.h"
#include "gui/shell/seams/JournalWindowSeam.h"

namespace kez::shell {

std::wstring GetMainPaneNotice(UINT paneId)
{
    switch (paneId) {
    case IDP_MAIN_ARCHIVES:
        return L"This pane will hold the archives: their contents, searches, copies and moves.";
    case IDP_MAIN_CHAT:
        return L"This pane will hold the messages: the servers with their users, and the chat.";
    case IDP_MAIN_JOURNAL:
        return L"This pane will hold the journal entries of the servers.";
    case IDP_MAIN_DEPLOY_TASKS_RUNNING:
        return L"This pane will hold the deploy tasks that are running, and the deploy agents.";
    case IDP_MAIN_DEPLOY_TASKS_SCHEDULED:
        return L"This pane will hold the scheduled deploy tasks.";
    case IDP_MAIN_DEPLOY_TASKS_FINISHED:
        return L"This pane will hold the finished deploy tasks.";
    default:
        return std::wstring();
    }
}

} // namespace kez::shell

namespace {

// The feature window in a main-frame pane; null for the notice frame or before it is made.
CWnd* FeatureWindowOf(const CVDockablePaneBase& pane)
{
    CWnd* frame = pane.GetSafeHwnd() ? pane.GetInnerWindow() : nullptr;
    // The notice frame is told apart by its type alone, so a feature window's frame must not
    // derive from CVMainPaneFrame.
    if (!frame || !frame->GetSafeHwnd() || dynamic_cast<CVMainPaneFrame*>(frame))
        return nullptr;
    return frame;
}

} // namespace

CVFrameManagerBase* CVDeferredMainPane::DeferredOrNotice(CVFrameManagerBase* seamManager)
{
    // Only a seam's manager counts as deferred; the notice frame costs little and is made with the
    // pane. If its allocation fails, null goes back to the caller.
    m_bDeferred = seamManager != nullptr;
    return seamManager ? seamManager : new (std::nothrow) CVFrameManager<CVMainPaneFrame>;
}

void CVDeferredMainPane::OnBeforeShow()
{
    // The missing inner window is the trigger, not a flag: once the window exists the callback is
    // skipped, and while it does not, each further showing calls it again. It runs before the base
    // class so that the base finds the window in place.
    if (!GetInnerWindow() && m_onFirstShow)
        m_onFirstShow();
    CVDockablePaneWithDockableChilds<CVFrameWndExBase>::OnBeforeShow();
}

void CVMainPaneFrame::OnPaneVisibility(bool visible)
{
    if (visible != m_bActive)
        m_bActive = visible;
}

std::wstring CVMainPaneFrame::GetNotice()
{
    CVPaneNoticeView* view = GetViewTyped();
    return view ? view->GetNotice() : std::wstring();
}

BOOL CVMainPaneFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    // The base class goes first because it makes the view that takes the notice below.
    if (!CVFrameWndEx::OnCreateClient(lpcs, pContext))
        return FALSE;
    // The frame sits in its pane, whose id says which feature window it is.
    if (CVPaneNoticeView* view = GetViewTyped(); view && GetParent())
        view->SetNotice(kez::shell::GetMainPaneNotice(static_cast<UINT>(GetParent()->GetDlgCtrlID())));
    return TRUE;
}

CVArchivesViewFilter* CVArchivesDockablePane::GetViewFilter() const
{
    CWnd* frame = GetSafeHwnd() ? GetInnerWindow() : nullptr;
    // Goes to the seam without the notice-frame test used by the other panes, so the seam decides
    // whether the frame has an archive tree.
    return frame && frame->GetSafeHwnd() ? kez::shell::GetArchivesWindow().GetViewFilter(frame) : nullptr;
}

CVFrameManagerBase* CVArchivesDockablePane::CreateFrameManager()
{
    return DeferredOrNotice(kez::shell::GetArchivesWindow().NewFrameManager());
}

CWnd* CVJournalDockablePane::GetJournalFrame() const
{
    return FeatureWindowOf(*this);
}

CVFrameManagerBase* CVJournalDockablePane::CreateFrameManager()
{
    return DeferredOrNotice(kez::shell::GetJournalWindow().NewFrameManager());
}

CWnd* CVChatDockablePane::GetChatFrame() const
{
    return FeatureWindowOf(*this);
}

CVFrameManagerBase* CVChatDockablePane::CreateFrameManager()
{
    // Makes the same choice as DeferredOrNotice, but this pane does not derive from the deferred
    // one and has no flag to set.
    if (CVFrameManagerBase* manager = kez::shell::GetChatWindow().NewFrameManager())
        return manager;
    return new (std::nothrow) CVFrameManager<CVMainPaneFrame>;
}

CWnd* CVDeployTasksDockablePaneBase::GetDeployTaskFrame() const
{
    return FeatureWindowOf(*this);
}

CVFrameManagerBase* CVDeployTasksDockablePaneBase::CreateFrameManager()
{
    // The three deploy-task panes share this one seam; m_window tells it which window is wanted.
    return DeferredOrNotice(kez::shell::GetDeployTaskWindows().NewFrameManager(m_window));
}
