/*
 * Connects a search run with the windows that show it. Calls walk from the explore frame to a
 * dockable pane, from there to the pane's inner frame and on to the view, and stop quietly at a
 * missing link. What one server reports goes to that server's own view, which can be reached once
 * GetSearchResultServerPane has made its pane. A map shared by the receiver functions says who is
 * told about a frame's run; without an entry the frame's search form takes that part.
 */
#include "gui/explore/search/ExploreSearchPanes.h"

#include "gui/explore/search/ExploreViewSearch.h"

#include "base/utilities/KezDebug.h"
#include "gui/explore/search/ExploreViewSearchResultMain.h"
#include "gui/explore/search/ExploreViewSearchResultServer.h"
#include "gui/explore/search/VThreadDBSearchExMessages.h"
#include "gui/platform/ui/Resources.h"
#include "gui/shell/frame/ExploreFrame.h"

#include <map>

namespace kez::explore {

namespace {

// Resource number of the icon that OnSearchStarting puts on the combined pane.
constexpr UINT kIconRunning = 659;

// The map is built at the first call and owns neither side. An entry has to be taken out with a
// null receiver before its frame or receiver is destroyed, or a later lookup hands out a dangling
// pointer.
std::map<const CVExploreFrame*, ISearchRunReceiver*>& RunReceivers()
{
    static std::map<const CVExploreFrame*, ISearchRunReceiver*> receivers;
    return receivers;
}

// Only 0 and 255 are refused, and with a report; the callers then return before they look for a
// pane.
bool IsServerId(std::uint16_t serverId)
{
    if (serverId == 0 || serverId == 255) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"a per-server result without a server", true);
        return false;
    }
    return true;
}

std::wstring CaptionOf(const std::wstring& serverName)
{
    return L"Search result '" + serverName + L"'";
}

} // namespace

ISearchRunReceiver* GetSearchRunReceiver(CVExploreFrame* frame)
{
    // The lookup uses find because operator[] would insert a null entry, and that entry would then
    // hide the search form from the next call.
    const auto found = RunReceivers().find(frame);
    if (found != RunReceivers().end())
        return found->second;
    return CVExploreViewSearch::GetFromExploreFrame(frame);
}

void SetSearchRunReceiver(CVExploreFrame* frame, ISearchRunReceiver* receiver)
{
    if (!frame)
        return;
    // A null receiver erases the entry instead of storing null, so GetSearchRunReceiver falls back
    // to the search form again.
    if (receiver)
        RunReceivers()[frame] = receiver;
    else
        RunReceivers().erase(frame);
}

CVExploreViewSearchResultMain* GetSearchResultMainView(CVExploreDockablePaneSearchResultMain* pane)
{
    // The cast also gives null when the inner frame holds a view of another class, so callers need
    // just one null test for the whole chain.
    auto* inner = pane ? pane->GetInnerFrame() : nullptr;
    return inner ? dynamic_cast<CVExploreViewSearchResultMain*>(inner->GetViewWnd()) : nullptr;
}

CVExploreViewSearchResultMain* GetSearchResultMainView(CVExploreFrame* frame)
{
    return GetSearchResultMainView(CVExploreFrame::GetSearchResultMainPane(frame));
}

CVExploreViewSearchResultServer* GetSearchResultServerView(CVExploreDockablePaneSearchResultServer* pane)
{
    auto* inner = pane ? pane->GetInnerFrame() : nullptr;
    return inner ? dynamic_cast<CVExploreViewSearchResultServer*>(inner->GetViewWnd()) : nullptr;
}

CVExploreViewSearchResultServer* GetSearchResultServerView(CVExploreFrame* frame, std::uint16_t serverId)
{
    return GetSearchResultServerView(CVExploreFrame::GetPaneSearchResultServer(frame, serverId));
}

CFMFCStatusBar* GetStatusBarOfResultPane(CWnd* pane)
{
    // A dynamic_cast of a null pointer gives null, so a null pane fails both tests and ends at the
    // last return.
    if (auto* main = dynamic_cast<CVExploreDockablePaneSearchResultMain*>(pane)) {
        auto* inner = main->GetInnerFrame();
        return inner ? inner->GetStatusBar() : nullptr;
    }
    if (auto* server = dynamic_cast<CVExploreDockablePaneSearchResultServer*>(pane)) {
        auto* inner = server->GetInnerFrame();
        return inner ? inner->GetStatusBar() : nullptr;
    }
    return nullptr;
}

void AddpRowFilesToSearchResultServer(CVExploreFrame* frame, std::uint16_t serverId,
                                      CVMessageDBSearchExRowFiles& message)
{
    if (!IsServerId(serverId))
        return;
    if (CVExploreViewSearchResultServer* view = GetSearchResultServerView(frame, serverId))
        view->AddpRowFiles(serverId, message, 0);
}

void SetSearchProgressToSearchResultServer(CVExploreFrame* frame, std::uint16_t serverId, std::uint32_t processed)
{
    if (!IsServerId(serverId))
        return;
    if (CVExploreViewSearchResultServer* view = GetSearchResultServerView(frame, serverId))
        view->SetSearchProgress(serverId, processed);
}

void SetSearchProgressDoneToSearchResultServer(CVExploreFrame* frame, std::uint16_t serverId, std::uint32_t found)
{
    if (!IsServerId(serverId))
        return;
    if (CVExploreViewSearchResultServer* view = GetSearchResultServerView(frame, serverId))
        view->SetSearchProgressDone(serverId, found);
}

void SetSearchFinishedToSearchResultServer(CVExploreFrame* frame, std::uint16_t serverId, std::uint32_t kind,
                                           std::int32_t error)
{
    if (!IsServerId(serverId))
        return;
    // The pane is looked up here and not through the frame overload because the view is handed the
    // pane as well.
    CVExploreDockablePaneSearchResultServer* pane = CVExploreFrame::GetPaneSearchResultServer(frame, serverId);
    if (CVExploreViewSearchResultServer* view = GetSearchResultServerView(pane))
        view->SetSearchFinished(serverId, kind, error, pane);
}

CVExploreDockablePaneSearchResultServer* GetSearchResultServerPane(CVExploreFrame* frame, std::uint16_t serverId,
                                                                   const std::wstring* serverName, bool iconView)
{
    if (!frame || !serverName || !IsServerId(serverId))
        return nullptr;
    // A pane that exists already is used again, so a repeated call for the same server only renews
    // its caption and binding.
    CVExploreDockablePaneSearchResultServer* pane = CVExploreFrame::GetPaneSearchResultServer(frame, serverId);
    if (!pane)
        pane = frame->GetSearchResultsServerManager().CreateDockablePaneSearchResultServer(frame, serverId, *serverName,
                                                                                           iconView);
    if (!pane)
        return nullptr;
    SetSearchServer(pane, serverId, serverName);
    // This switches in one direction only: with iconView false, a pane found in icon mode keeps
    // its icons.
    if (iconView)
        ShowIconView(pane);
    return pane;
}

void ResetSearchResultServerPanes(CVExploreFrame* frame)
{
    if (!frame)
        return;
    frame->GetSearchResultsServerManager().DestroyAllPanes(/*hideVisible=*/true, /*leaveAutoHide=*/false);
    // The layout is redone after the panes are gone, and only for a frame that has a window.
    if (frame->GetSafeHwnd())
        frame->RecalcLayout();
}

void ResetSearchStatus(CVExploreDockablePaneSearchResultMain* pane)
{
    if (CFMFCStatusBar* bar = GetStatusBarOfResultPane(pane)) {
        bar->SetPaneText(0, L"");
        bar->SetPaneText(1, L"");
        // A total of -1 turns the progress bar of status pane 1 off.
        bar->EnablePaneProgressBar(1, -1);
    }
    if (CVExploreViewSearchResultMain* view = GetSearchResultMainView(pane))
        view->ResetResults(false);
}

void OnSearchStarting(CVExploreDockablePaneSearchResultMain* pane, bool singleServer, const std::wstring& freeText)
{
    if (!pane)
        return;
    if (pane->GetSafeHwnd()) {
        // The icon is loaded at the system's small icon size because it is sent as ICON_SMALL.
        const HICON icon = LoadImageIcon(kIconRunning, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
        pane->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    if (CFMFCStatusBar* bar = GetStatusBarOfResultPane(pane)) {
        bar->SetPaneText(0, L"Starting search");
        bar->SetPaneText(1, L"");
        bar->EnablePaneProgressBar(1, -1);
    }
    if (CVExploreViewSearchResultMain* view = GetSearchResultMainView(pane))
        view->ResetResults(singleServer, freeText, false);
}

bool IsResultListIconView(CVExploreDockablePaneSearchResultMain* pane)
{
    CVExploreViewSearchResultMain* view = GetSearchResultMainView(pane);
    // The window is tested before the mode is asked, so a view that is not created yet counts as a
    // list.
    return view && view->GetSafeHwnd() && view->IsIconView();
}

void SetSearchServer(CVExploreDockablePaneSearchResultMain* pane, std::uint16_t serverId,
                     const std::wstring* serverName)
{
    if (!pane)
        return;
    // The temporary caption lives until the end of the whole statement, so its c_str() stays valid
    // during SetWindowText.
    if (pane->GetSafeHwnd())
        pane->SetWindowText(serverName ? CaptionOf(*serverName).c_str() : kez::shell::kSearchResultAllServersCaption);
    if (CVExploreViewSearchResultMain* view = GetSearchResultMainView(pane))
        view->SetSearchServer(serverId, serverName);
}

void SetSearchServer(CVExploreDockablePaneSearchResultServer* pane, std::uint16_t serverId,
                     const std::wstring* serverName)
{
    if (!pane || !serverName)
        return;
    if (pane->GetSafeHwnd())
        pane->SetWindowText(CaptionOf(*serverName).c_str());
    if (CVExploreViewSearchResultServer* view = GetSearchResultServerView(pane))
        view->SetSearchServer(serverId, serverName);
}

void ShowIconView(CVExploreDockablePaneSearchResultServer* pane)
{
    CVExploreViewSearchResultServer* view = GetSearchResultServerView(pane);
    // DoSwitchView is reached only while the view shows no icons, so calling this twice leaves the
    // icons in place.
    if (view && !view->IsIconView())
        view->DoSwitchView();
}

} // namespace kez::explore
