// The search runs of the search form: starting, stopping, restarting and ending a search
// over the servers of the form, one search thread per server.

#include "gui/explore/search/ExploreViewSearch.h"

#include "base/options/AutoLoginServersAccess.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/explore/search/ExploreSearchPanes.h"
#include "gui/explore/search/ExploreToolBarSearch.h"
#include "gui/explore/search/ExploreViewSearchResultMain.h"
#include "gui/explore/search/SearchCriteria.h"
#include "gui/explore/search/VThreadDBSearchEx.h"
#include "gui/explore/search/VThreadDBSearchExMessages.h"
#include "gui/explore/toolbars/ExploreToolBarQuickSearch.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/shell/frame/ExploreFrame.h"

#include <QWidget>

#include <new>

namespace {

// Server ids are read from an unsigned char column, so 255 is the highest value one can have.
// PrepareSearch takes it as a request for all rows.
constexpr std::uint16_t kAllServers = 255;
// The main pane's icon once a server's search ended.
constexpr UINT kIconSearchFinished = 658;

void ReportFailedCheck(const wchar_t* message)
{
    KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, message, true);
}

CVExploreToolBarQuickSearch* QuickSearchToolBar(CVExploreFrame* frame)
{
    auto* quick = dynamic_cast<CVExploreToolBarQuickSearch*>(
        CVExploreDockablePanesManager::GetToolBarQuickSearch(CVExploreFrame::GetExplorePanesManager(frame)));
    // A toolbar without a window counts as none, so callers need only the null test.
    return quick && quick->GetSafeHwnd() ? quick : nullptr;
}

// The pane whose auto-hide mode counts for the main pane: its tab group when it is tabbed.
CDockablePane* AutoHideHolder(CVExploreDockablePaneSearchResultMain& pane)
{
    if (pane.IsTabbed())
        if (auto* tabbed = dynamic_cast<CDockablePane*>(pane.GetParentTabbedPane()))
            return tabbed;
    // The result is never null, and StartSearch uses it without a test.
    return &pane;
}

CRowServerCheckable* ServerRowAt(const CVListCtrl& list, std::size_t index)
{
    // Null for a row of another type; the loops over the server list skip such rows.
    return dynamic_cast<CRowServerCheckable*>(list.GetRowAt(index));
}

std::uint16_t ServerIdOf(const CRowServerCheckable& row)
{
    return row.GetColumn<unsigned char>(CRowServer::eColServerId);
}

void FocusWindow(HWND window)
{
    // Finds only windows that have a permanent CWnd, so a handle whose window has gone since the
    // search was requested is ignored.
    CWnd* wnd = CWnd::FromHandlePermanent(window);
    if (QWidget* widget = wnd ? wnd->GetWidget() : nullptr)
        widget->setFocus(Qt::OtherFocusReason);
}

// The pane's small icon; its caption is set to "." and back so that it and its tab are drawn
// again with the icon.
void SetSmallIconAndRedrawCaption(CWnd& pane, UINT iconId)
{
    if (!pane.GetSafeHwnd())
        return;
    const HICON icon = LoadImageIcon(iconId, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    pane.SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    std::wstring caption;
    pane.GetWindowText(caption);
    pane.SetWindowText(L".");
    pane.SetWindowText(caption.c_str());
}

// Every per-server pane joins the main pane as a tab, without being activated.
void DockServerPanesOntoMainPane(CVExploreFrame& frame, CVExploreDockablePaneSearchResultMain& mainPane)
{
    for (const auto& [key, pane] : frame.GetSearchResultsServerManager().GetPanes()) {
        auto* serverPane = dynamic_cast<CVExploreDockablePaneSearchResultServer*>(pane);
        if (serverPane && serverPane->GetSafeHwnd() && mainPane.GetSafeHwnd())
            serverPane->AttachToTabWnd(&mainPane, DM_SHOW, FALSE);
    }
}

} // namespace

// ---- Thread manager ----

bool CVExploreViewSearch::CreateThreadManager()
{
    // One manager serves all searches of the form and is made at the first. The nothrow form turns
    // a failed allocation into false, on which StartSearch gives up.
    if (!m_pThreadManager)
        m_pThreadManager = new (std::nothrow) CVThreadManagerServerSearches;
    return m_pThreadManager != nullptr;
}

void CVExploreViewSearch::DeleteThreadManager()
{
    if (!m_pThreadManager)
        return;
    // The order matters: detached first, the threads no longer post to a window that is going
    // away; the wait then ensures that none still uses the manager, which was passed to each
    // thread, when it is deleted.
    m_pThreadManager->DetachWindowAndStopAll();
    // The threads end within a poll once stopped; none may outlive the form's window.
    m_pThreadManager->WaitForAllThreads();
    delete m_pThreadManager;
    m_pThreadManager = nullptr;
}

void CVExploreViewSearch::StopServerSearch(std::uint16_t serverId)
{
    // The awaited sets are not touched here. The server leaves them when its finished message
    // arrives, so the run goes on for the others.
    if (m_pThreadManager)
        m_pThreadManager->StopSearchOnServer(serverId, true);
}

// ---- Search toolbar wrappers ----

void CVExploreViewSearch::SetFocusToSearchText()
{
    if (CVExploreToolBarSearch* toolBar = GetSearchToolBar())
        toolBar->SetFocusToSearchText();
}

void CVExploreViewSearch::SetFreeTextSearch(bool freeText)
{
    if (CVExploreToolBarSearch* toolBar = GetSearchToolBar())
        toolBar->SetSearchType(freeText);
}

void CVExploreViewSearch::ShowSearchButtonIdle()
{
    if (CVExploreToolBarSearch* toolBar = GetSearchToolBar())
        toolBar->ShowStartImage();
}

void CVExploreViewSearch::ShowSearchButtonRunning()
{
    if (CVExploreToolBarSearch* toolBar = GetSearchToolBar())
        toolBar->ShowCancelImage();
}

// ---- Runs ----

void CVExploreViewSearch::RequestSearch()
{
    // Drops a focus target left from PrepareSearch, so the focus goes to the search text after the
    // start.
    m_hFocusWindow = nullptr;
    if (!m_bRunning) {
        StartSearch();
        return;
    }
    // One pending restart is enough: it reads the form when it starts, so later changes are picked
    // up anyway.
    if (m_bRestartRequested)
        return;
    // Has to be set before StopSearch, which chooses its way of stopping by this flag.
    m_bRestartRequested = true;
    StopSearch();
}

void CVExploreViewSearch::StopSearch()
{
    // Stays true until the last awaited server has finished, so repeated calls during that time do
    // nothing.
    if (m_bStopping)
        return;
    m_bStopping = true;
    CVExploreFrame* frame = GetMasterFrame();
    CVExploreDockablePaneSearchResultMain* pane = CVExploreFrame::GetSearchResultMainPane(frame);
    CVExploreViewSearchResultMain* view = kez::explore::GetSearchResultMainView(pane);
    // A plain stop leaves the threads attached to the view: they post their own finished messages,
    // and the run ends when those have come in. The same way is taken when there is no result
    // window to post to.
    if (!m_bRestartRequested || !view || !view->GetSafeHwnd()) {
        if (m_pThreadManager)
            m_pThreadManager->StopAllThreads(1);
        return;
    }
    // A restart does not wait for the threads' own messages, so they are cut off from the window
    // before the substitutes below are posted.
    if (m_pThreadManager)
        m_pThreadManager->DetachWindowAndStopAll();
    // The threads post nothing any more: the form ends each awaited server itself.
    const std::set<std::uint16_t> awaited = m_setAwaitingFinished;
    // Posted rather than sent, so the handlers run after this method has returned. Each message
    // reaches OnServerSearchFinished through the result view. With servers 3 and 7 awaited, the
    // message for 3 only shortens the set, and the one for 7 empties it and starts the new search.
    for (std::uint16_t serverId : awaited)
        ::PostMessageW(view->GetSafeHwnd(), SDBSearchExMessages::m_stcuiFinished, serverId, 1);
}

void CVExploreViewSearch::OnServerSearchDone(std::uint16_t serverId, std::uint32_t value)
{
    // A repeated message, or one from a server not awaited, is ignored here.
    if (m_setAwaitingDone.erase(serverId) == 0)
        return;
    // Only the last server gets past this point: with 3 and 7 awaited, 3 returns here and 7 goes
    // on to show the whole search as done.
    if (!m_setAwaitingDone.empty())
        return;
    CVExploreFrame* frame = GetMasterFrame();
    CVExploreDockablePaneSearchResultMain* pane = CVExploreFrame::GetSearchResultMainPane(frame);
    if (CVExploreViewSearchResultMain* view = kez::explore::GetSearchResultMainView(pane))
        view->SetSearchProgressDone(serverId, value);
}

void CVExploreViewSearch::OnServerSearchFinished(std::uint16_t serverId, std::uint32_t kind, std::int32_t error)
{
    // A server can end without a done message, for instance when stopped. Left in the set, it
    // would make the next start report servers still awaited.
    m_setAwaitingDone.erase(serverId);
    CVExploreFrame* frame = GetMasterFrame();
    CVExploreDockablePaneSearchResultMain* pane = CVExploreFrame::GetSearchResultMainPane(frame);
    if (CVExploreViewSearchResultMain* view = kez::explore::GetSearchResultMainView(pane)) {
        SetSmallIconAndRedrawCaption(*pane, kIconSearchFinished);
        // Only a failed start has a stored text to fetch. For other kinds the empty string makes
        // DisplaySearchFinished build the text from the error number.
        const std::wstring errorText = kind == eSearchFinishedStartFailed
                                           ? kez::utils::FromUtf8(kez::search::TakeSearchStartError(serverId))
                                           : std::wstring();
        view->DisplaySearchFinished(kind, error, errorText);
    }
    // The erase runs first, then the test for emptiness. An id that is not awaited cannot end the
    // run, and neither can a server that leaves others behind.
    if (m_setAwaitingFinished.erase(serverId) == 0 || !m_setAwaitingFinished.empty())
        return;

    // Both flags must be cleared before StartSearch is called below: with m_bRunning set it would
    // stop instead of start, and with m_bStopping set it would return.
    m_bRunning = false;
    m_bStopping = false;
    if (m_bRestartRequested) {
        // Cleared before the start, or the next plain stop would be taken for a restart.
        m_bRestartRequested = false;
        StartSearch();
        return;
    }
    if (CVExploreToolBarQuickSearch* quick = QuickSearchToolBar(frame))
        quick->ShowStartImage();
    ShowSearchButtonIdle();
    CVExploreDockablePaneSearch* searchPane = CVExploreFrame::GetDockablePaneSearch(frame);
    // The status is reset only when nothing of the search is on screen: the search pane is neither
    // visible nor in auto-hide mode, there are no per-server panes, and the main pane is hidden.
    if (searchPane && !searchPane->IsVisible() && !searchPane->IsAutoHideMode() && pane &&
        frame->GetSearchResultsServerManager().GetPanes().empty() && !pane->IsVisible())
        kez::explore::ResetSearchStatus(pane);
}

void CVExploreViewSearch::StartSearch()
{
    CVExploreFrame* frame = GetMasterFrame();
    CVExploreDockablePaneSearchResultMain* pane = CVExploreFrame::GetSearchResultMainPane(frame);
    CVExploreViewSearchResultMain* view = kez::explore::GetSearchResultMainView(pane);
    // The result view's window is required because the threads post to it.
    if (!frame || !pane || !view || !view->GetSafeHwnd()) {
        m_hFocusWindow = nullptr;
        return;
    }
    // Called during a run, this method stops it and does not start a second one.
    if (m_bRunning) {
        StopSearch();
        return;
    }
    if (m_bStopping)
        return;
    if (!CreateThreadManager()) {
        m_hFocusWindow = nullptr;
        return;
    }

    // The size fields are normalised before the filters are built from the form; disabled or
    // hidden fields are left alone.
    if (m_EdSize1.IsWindowEnabled() && m_EdSize1.IsWindowVisible())
        NormaliseSizeFromFirst();
    if (m_EdSize2.IsWindowEnabled() && m_EdSize2.IsWindowVisible())
        NormaliseSizeFromSecond();

    bool freeText = false;
    bool checkedOnly = false;
    std::uint16_t formServerId = 0;
    int rowCount = 0;
    // Besides the count, this fills in the flags by which the row loop below picks its servers:
    // checked ones only, and free text support.
    const int serverCount = CountServersToSearch(&freeText, &formServerId, &checkedOnly, &rowCount);
    if (serverCount == 0) {
        // In a free text search the count can be zero although servers are checked, because their
        // version is too old. The message therefore names the first version that supports it.
        if (freeText) {
            CKezDbI::CSupportInfo info;
            CKezDbI::Supports(DBVERSION(), static_cast<CKezDbI::EFeature>(kFeatureFreeText), &info);
            const std::wstring version = kez::utils::FromUtf8(info.GetFirstVersion().ToString());
            AfxMessageBox((L"Sorry,\nno search can be performed, because either no server is checked or\nno server "
                           L"has the minimum required version " +
                           version + L" needed for performing a freetext search.")
                              .c_str(),
                          MB_OK);
        } else {
            AfxMessageBox(L"Sorry,\nno search can be performed, because no server is checked.", MB_OK);
        }
        if (m_hFocusWindow) {
            FocusWindow(m_hFocusWindow);
            m_hFocusWindow = nullptr;
        }
        return;
    }
    // With several servers the main pane belongs to none of them; for a single one it gets its id
    // and name in the loop below.
    if (serverCount > 1)
        kez::explore::SetSearchServer(pane, 0, nullptr);

    // Set before the preparation, although no thread exists yet; if the preparation is abandoned,
    // the flag is taken back at the end.
    m_bRunning = true;
    if (CVExploreToolBarQuickSearch* quick = QuickSearchToolBar(frame))
        quick->ShowCancelImage();
    ShowSearchButtonRunning();

    // The main pane stays hidden and out of auto-hide while the search is prepared.
    m_bAutoHideSwitchedOff = false;
    if (pane->IsVisible())
        pane->ShowPane(FALSE, FALSE, FALSE);
    if (CDockablePane* holder = AutoHideHolder(*pane); holder->IsAutoHideMode()) {
        // When the pane is tabbed, its group is the one in auto-hide mode and has to be hidden as
        // well.
        if (holder != pane)
            holder->ShowPane(FALSE, FALSE, FALSE);
        holder->SetAutoHideMode(FALSE, 0);
        // Remembered so that auto-hide comes back after the per-server panes have been docked.
        m_bAutoHideSwitchedOff = true;
    }

    // From here on a failure sets this flag instead of returning, because the panes, the buttons
    // and the focus still have to be put back at the end.
    bool abandoned = false;
    std::wstring text = GetSearchText();
    if (!LimitSearchText(text, this))
        abandoned = true;

    std::string attribute;
    if (!abandoned && IsSearchInAddOnsUsed()) {
        // The add-on fields are those of one server, so without a server in the form their values
        // cannot be used.
        if (m_usServerId == 0) {
            AfxMessageBox(L"A severe error occurred!\n\nThe error is:\nInvalid server handle!", MB_OK);
            abandoned = true;
        } else if (!m_AddOnsCtrl || !m_AddOnsCtrl->GetWindow() || !m_AddOnsCtrl->GetWindow()->GetSafeHwnd()) {
            AfxMessageBox(L"A severe error occurred!\n\nThe error is:\nThe AddOnsCtrl is not a valid window control!",
                          MB_OK);
            abandoned = true;
        } else {
            std::set<kez::search::SSearchAddOnValue> values;
            m_AddOnsCtrl->GetEnteredAddons(values, freeText);
            // Stays empty unless add-ons are searched, and the free text passed to
            // OnSearchStarting depends on that.
            attribute = m_AddOnsCtrl->GetAttributeFromAddons(values);
        }
    }

    // Used only to tell whether any thread was made. Starting and deleting go through the manager,
    // to which each thread is given on construction.
    std::vector<CVThreadDBSearchIntegratedSearch*> made;
    if (!abandoned) {
        if (!m_setAwaitingDone.empty() || !m_setAwaitingFinished.empty())
            ReportFailedCheck(L"A search starts while servers are still awaited");
        // The text is passed on only for a pure free text search; with an add-on attribute, or
        // another type of search, an empty string goes instead.
        kez::explore::OnSearchStarting(pane, serverCount == 1, freeText && attribute.empty() ? text : std::wstring());

        const bool iconView = kez::explore::IsResultListIconView(pane);
        bool keywordCount = false;
        bool keywordNames = false;
        bool parentFolder = false;
        // Read once from the displayed columns and given to each thread, so all servers deliver
        // the same data and the view judges their rows by the same flags.
        const std::uint32_t request = *view->GetFilePoolRequest(&keywordCount, &keywordNames, &parentFolder);

        SServerFilterInput input;
        input.text = text;
        input.freeText = freeText;
        input.serverCount = serverCount;
        input.attribute = attribute;
        CKezDbServers* servers = CKezDbServers::PeekInstance();
        for (std::size_t row = 0; row < m_LcServers.GetRowCount() && !abandoned; ++row) {
            CRowServerCheckable* serverRow = ServerRowAt(m_LcServers, row);
            if (!serverRow)
                continue;
            if (checkedOnly && !serverRow->IsChecked())
                continue;
            if (freeText && !SupportsFreeText(serverRow->GetVersion()))
                continue;
            const std::uint16_t serverId = ServerIdOf(*serverRow);
            const std::wstring* name = servers ? servers->GetServerName(serverId) : nullptr;
            if (serverCount == 1) {
                kez::explore::SetSearchServer(pane, serverId, name);
            } else if (!kez::explore::GetSearchResultServerPane(frame, serverId, name, iconView)) {
                continue;
            }
            // The colour of the server's entry in the auto-login list; none without the list.
            const std::int32_t color =
                CAutoLoginServersAccess::GetInstalled()
                    ? static_cast<std::int32_t>(CVExploreViewServersAndFolders::GetServerTextColor(serverId))
                    : -1;

            CVDBSearchEx::FILTER filter;
            SServerFilterOutcome outcome;
            // Two failures are told apart: an abandoned one discards the whole search, while the
            // other only ends the loop, so threads already made for earlier rows are still
            // started.
            if (!BuildServerFilter(input, filter, outcome)) {
                abandoned = outcome.abandoned;
                if (!abandoned)
                    break; // no filter for this or any further server
                continue;
            }
            auto* thread = new (std::nothrow) CVThreadDBSearchIntegratedSearch(
                m_pThreadManager, view->GetSafeHwnd(), serverId, name, color, request, keywordCount, keywordNames,
                parentFolder, filter, outcome.startFolder, outcome.recursive, nullptr, nullptr, true);
            if (!thread) {
                abandoned = true;
                // The loop condition tests the flag, so this ends the loop.
                continue;
            }
            made.push_back(thread);
            // Both sets get the server before any thread runs. Its done message takes it out of
            // the first, its finished message out of both, and the run lasts until the second is
            // empty.
            if (!m_setAwaitingDone.insert(serverId).second || !m_setAwaitingFinished.insert(serverId).second)
                ReportFailedCheck(L"A server is searched twice");
        }
    }

    // End of the preparation: the per-server panes join the main pane as tabs.
    DockServerPanesOntoMainPane(*frame, *pane);
    if (pane->IsAutoHideMode())
        ReportFailedCheck(L"The main search-result pane is still in auto-hide mode");
    if (m_bAutoHideSwitchedOff) {
        // The holder is looked up again because docking may have put the pane into a tab group it
        // was not in before.
        AutoHideHolder(*pane)->SetAutoHideMode(TRUE, CBRS_ALIGN_BOTTOM);
        m_bAutoHideSwitchedOff = false;
    }
    if (!pane->IsVisible())
        pane->ShowPane(TRUE, FALSE, TRUE);

    // No thread will run, so no finished message will come to end the run. The state, the awaited
    // sets, the unstarted threads and the buttons are therefore put back here.
    if (abandoned || made.empty()) {
        m_bRunning = false;
        m_setAwaitingDone.clear();
        m_setAwaitingFinished.clear();
        m_pThreadManager->DeleteAllThreads();
        if (CVExploreToolBarQuickSearch* quick = QuickSearchToolBar(frame))
            quick->ShowStartImage();
        ShowSearchButtonIdle();
    } else {
        // Nothing has run up to this point, which is what allows an abandoned preparation to
        // delete its threads unstarted.
        m_pThreadManager->StartAllThreads(false);
    }

    // The requested window gets the focus once; without a request it goes to the search text.
    if (m_hFocusWindow) {
        FocusWindow(m_hFocusWindow);
        m_hFocusWindow = nullptr;
    } else {
        SetFocusToSearchText();
    }
}

void CVExploreViewSearch::PrepareSearch(std::uint16_t serverId, const CUUID& folder, const std::wstring& text,
                                        bool start, HWND focusWindow)
{
    m_hFocusWindow = nullptr;
    if (serverId == 0)
        return;

    // A given text means a free text search, so the add-on search is switched off and the search
    // type changed if needed.
    if (!text.empty()) {
        if (m_CbUseSearchInAddOns.IsWindowEnabled() && m_CbUseSearchInAddOns.GetCheck() == BST_CHECKED) {
            m_CbUseSearchInAddOns.SetCheck(BST_UNCHECKED);
            // SetCheck does not send the click notification, so the handler is called by hand here
            // and after the other SetCheck calls on buttons below.
            OnClickedUseSearchInAddOns();
        }
        if (!IsFreeTextSearch()) {
            SetFreeTextSearch(true);
            OnSearchTypeChanged();
        }
    }

    // The server checks.
    bool anyUnsupported = false;
    bool changed = false;
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    const UINT checkNotification = m_LcServers.GetNotifyCheckCountChanged();
    // The list's check notification is switched off while the rows change and restored after the
    // loop; UpdateControls then runs once instead of once per row.
    m_LcServers.SetNotifyCheckCountChanged(0);
    for (std::size_t row = 0; row < m_LcServers.GetRowCount(); ++row) {
        CRowServerCheckable* serverRow = ServerRowAt(m_LcServers, row);
        if (!serverRow)
            continue;
        const std::uint16_t rowServerId = ServerIdOf(*serverRow);
        // For server 7 only row 7 is targeted and the other rows lose their checks; for 255 all
        // rows are targeted.
        const bool targeted = rowServerId == serverId || serverId == kAllServers;
        bool unsupported = false;
        // Asked again for each row, because the branch below can switch free text off halfway
        // through the list.
        if (targeted && IsFreeTextSearch()) {
            CKezDbServer* server = servers ? servers->GetServer(rowServerId) : nullptr;
            if (!SupportsFreeText(server)) {
                // With a text to search for, a server that cannot do it stays unchecked. Without
                // one, the form leaves free text instead, and the server can be checked.
                if (!text.empty()) {
                    unsupported = true;
                    anyUnsupported = true;
                } else {
                    SetFreeTextSearch(false);
                    OnSearchTypeChanged();
                }
            }
        }
        const bool check = targeted && !unsupported;
        if (serverRow->IsChecked() != check) {
            m_LcServers.SetRowCheck(row, check);
            changed = true;
        }
        if (rowServerId == serverId)
            m_LcServers.EnsureVisible(static_cast<int>(row), FALSE);
    }
    m_LcServers.SetNotifyCheckCountChanged(checkNotification);
    if (changed)
        UpdateControls();

    // "Search on checked servers only".
    if (serverId == kAllServers && !anyUnsupported) {
        if (m_CbUseSelectedServersOnly.IsWindowEnabled() && m_CbUseSelectedServersOnly.GetCheck() == BST_CHECKED) {
            m_CbUseSelectedServersOnly.SetCheck(BST_UNCHECKED);
            OnClickedUseSelectedServersOnly();
        }
    } else if (m_CbUseSelectedServersOnly.IsWindowEnabled() && m_CbUseSelectedServersOnly.GetCheck() == BST_CHECKED) {
        // The option is on already, so its section is only opened to show which servers are
        // checked.
        if (m_PbExpandSelectedServersOnly.GetCheck() != BST_CHECKED) {
            m_PbExpandSelectedServersOnly.SetCheck(BST_CHECKED);
            OnClickedExpandSelectedServersOnly();
        }
    } else {
        m_CbUseSelectedServersOnly.SetCheck(BST_CHECKED);
        OnClickedUseSelectedServersOnly();
    }
    // Brings up the form, where the servers left out can be seen by their missing checks.
    if (anyUnsupported)
        if (CVExploreDockablePaneSearch* searchPane = CVExploreFrame::GetDockablePaneSearch(GetMasterFrame()))
            searchPane->ActivatePane();

    // At most one of the two is true. With start false both are, and the form is only filled in
    // and gets the focus.
    const bool startNow = start && !m_bRunning;
    const bool restart = start && m_bRunning;
    if (!folder.IsNull()) {
        if (m_CbUseSearchInFolder.IsWindowEnabled() && m_CbUseSearchInFolder.GetCheck() == BST_CHECKED) {
            if (m_PbExpandSearchInFolder.GetCheck() != BST_CHECKED) {
                m_PbExpandSearchInFolder.SetCheck(BST_CHECKED);
                OnClickedExpandSearchInFolder();
            }
        } else {
            m_CbUseSearchInFolder.SetCheck(BST_CHECKED);
            OnClickedUseSearchInFolder();
        }
        // A folder belongs to one server, so the form must be set to exactly that server: a call
        // with 255 and a folder always ends here. Returning without a start avoids a search in
        // some other folder.
        if (m_usServerId == 0 || m_usServerId == kAllServers || m_usServerId != serverId ||
            !SelectServerAndFolder(folder))
            return;
    } else if (m_CbUseSearchInFolder.IsWindowEnabled() && m_CbUseSearchInFolder.GetCheck() == BST_CHECKED) {
        // Without a folder, a restriction left from an earlier search must not narrow this one.
        m_CbUseSearchInFolder.SetCheck(BST_UNCHECKED);
        OnClickedUseSearchInFolder();
    }

    if (startNow) {
        m_hFocusWindow = focusWindow;
        StartSearch();
    } else if (restart) {
        // If a restart is already pending, it will use the form as just filled in, and its focus
        // window is kept.
        if (!m_bRestartRequested) {
            m_hFocusWindow = focusWindow;
            // Set before StopSearch, as in RequestSearch; the new search starts when the last
            // awaited server has been reported as finished.
            m_bRestartRequested = true;
            StopSearch();
        }
    } else {
        SetFocusToSearchText();
    }
}
