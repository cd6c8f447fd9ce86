/*
 * Runs the journal window: an outer frame with the filter and details panes, and an inner frame
 * with the toolbar and the entries view. A server chosen in the toolbar goes to the filter pane
 * first and then starts a search in the view, while most toolbar commands go straight to the view.
 * The outer frame switches between normal mode and feed mode, in which view and panes are
 * registered with the caches of the logged-in servers and the idle handler drains queued entries
 * into the list. Registrations made for the feed have to be undone before the window is hidden or
 * destroyed or the mode changes. The frames hold no pointers to panes or views but look them up on
 * every use, so null results are part of normal operation.
 */
#include "gui/journalwin/frame/JournalFrame.h"

#include "base/serverdata/ServerReceivers.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/journalwin/details/JournalViewDetails.h"
#include "gui/journalwin/filter/JournalViewFilter.h"
#include "gui/journalwin/view/JournalView.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/IdleDriver.h"
#include "gui/platform/ui/ToolBarTemplate.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/panes/PaneFrameSupport.h"
#include "gui/shell/panes/PaneTemplates.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <chrono>
#include <set>

IMPLEMENT_DYNCREATE(CVJournalFrame, "CVJournalFrame", CFrameWndEx)
IMPLEMENT_DYNCREATE(CVJournalFrameInner, "CVJournalFrameInner", CFrameWndEx)
IMPLEMENT_SERIAL(CVJournalToolBar, "CVJournalToolBar", CFMFCToolBar, 1)

using namespace kez::journalwin;

namespace {

// Button layout that the toolbar finds through kToolBarResource; a 0 stands for a separator. The
// entry for kIdCbServer is only a placeholder that OnReset replaces with the server combo.
const kez::ui::CToolBarTemplateRegistrar g_journalToolBar(
    kez::journalwin::kToolBarResource,
    {{kez::journalwin::kIdCbServer, 0, kIdSearch, kIdOptimizeForExport, 0, kIdImport, kIdExport, 0, kIdBackupTask, 0,
      kIdFeedMode, 0, kez::shell::kIdToggleFilterPane, kez::shell::kIdToggleDetailsPane, 0,
      kez::shell::kIdToggleToolBar, kez::shell::kIdToggleStatusBar}});

// Win32 virtual-key codes. They are consecutive, which PreTranslateMessage relies on when it tests
// the whole group with one range check.
constexpr WPARAM kKeyF5 = 0x74;
constexpr WPARAM kKeyF6 = 0x75;
constexpr WPARAM kKeyF7 = 0x76;
constexpr WPARAM kKeyF8 = 0x77;

using kez::shell::IsPlainKeyDown;

// The journal window a bar sits in; null outside one.
CVJournalFrame* FrameOfBar(CWnd* bar)
{
    // The bar need not be a direct child of the inner frame, so the walk climbs parent by parent
    // until it meets one. The result can still be null when that frame has no outer frame.
    for (CWnd* parent = bar ? bar->GetParent() : nullptr; parent; parent = parent->GetParent()) {
        if (auto* inner = dynamic_cast<CVJournalFrameInner*>(parent))
            return inner->GetOuterFrame();
    }
    return nullptr;
}

// The timer that ends a drain interval: idle processing runs again for the queued entries.
constexpr UINT_PTR kDrainWakeTimer = 1;

// Timer callback set by ProcessOnIdle. Windows timers repeat, so it is killed on its first tick;
// ProcessOnIdle sets a new one if entries are still waiting within an interval.
void WakeIdleForDrain(HWND hwnd, UINT, UINT_PTR id, DWORD)
{
    // FromHandlePermanent finds only a window object that already exists and creates no temporary
    // one for the handle.
    if (CWnd* window = CWnd::FromHandlePermanent(hwnd))
        window->KillTimer(id);
    if (kez::ui::IdleDriver* idle = kez::ui::IdleDriver::Current())
        idle->Restart();
}

// Posts the request instead of calling the list, so the attach runs later from the message loop,
// after the caller has returned. A window that is absent or not yet created is skipped.
void PostAttach(CWnd* window, std::uint16_t serverId)
{
    if (window && window->GetSafeHwnd())
        CKezDbServerList::PostMsgAttachServer(window->GetSafeHwnd(), serverId, false);
}

} // namespace

// ---- CVJournalDockablePanesManager ----

CVJournalDockablePanesManager::~CVJournalDockablePanesManager() = default;

// The pane keys given here are the ones GetViewFilter and GetViewDetails search for, so both
// places must use the same key. Creation stops at the first failure: without the filter pane the
// details pane is not attempted.
bool CVJournalDockablePanesManager::DoCreateDockablePanes(CFrameWndEx* frame)
{
    if (!frame)
        return false;
    if (!CreateFormPane<CVJournalViewFilter>(frame, kez::shell::kStandardFilterPaneKey, L"Journal filter",
                                             kIdPaneFilter, kez::shell::GetFormSizeInPixels<CVJournalViewFilter>(),
                                             kIconFilterPane))
        return false;
    return CreateFormPane<CVJournalViewDetails>(frame, kez::shell::kStandardDetailsPaneKey, L"Journal properties",
                                                kIdPaneDetails, kez::shell::GetFormSizeInPixels<CVJournalViewDetails>(),
                                                kIconDetailsPane) != nullptr;
}

// ---- CVJournalToolBar ----

BEGIN_MESSAGE_MAP(CVJournalToolBar, CFMFCToolBarNonFloatable)
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CVJournalToolBar::OnAttachServerMessage)
END_MESSAGE_MAP()

CVJournalToolBar::CVJournalToolBar()
    : CKezDbServerListForCbServer(nullptr, /*doCallOnPostAttachServer=*/false, /*doCallOnPreDetachServer=*/true,
                                  /*doCallOnBeforeChangingServer=*/false, /*supportAllServers=*/false)
{
}

CVJournalToolBar::~CVJournalToolBar() = default;

// Called when the bar is put back to its initial buttons, which also discards the combo.
// Everything that is not in the button layout, meaning the combo, the check box styles and the
// server entries, must therefore be set up here again each time.
void CVJournalToolBar::OnReset()
{
    ReplaceButton(kez::journalwin::kIdCbServer, CCbServerInToolBar(kez::journalwin::kIdCbServer, -1, CBS_DROPDOWNLIST,
                                                                   kez::journalwin::kServerComboWidth));
    // Both buttons become check boxes and start unchecked. PrepareMode sets the feed button again
    // when it enters a mode.
    for (const UINT id : {kIdOptimizeForExport, kIdFeedMode}) {
        const int index = CommandToIndex(id);
        if (index >= 0)
            SetButtonStyle(index, (GetButtonStyle(index) & ~TBBS_CHECKED) | TBBS_CHECKBOX);
    }
    // The combo is looked up again because the object passed to ReplaceButton above was a
    // temporary. The server list must know the combo before AttachServers below has entries to put
    // into it.
    if (CCbServerInToolBar* combo = GetServerCombo())
        SetComboBox(combo);
    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp(); app && app->GetMainFrame()) {
        if (const std::set<std::uint16_t>* servers = app->GetSetOfGlobalServers(); servers && !servers->empty())
            AttachServers(*servers, app->GetCurrentServerHandle(), false);
    }
}

// Looks the combo up on each call, since OnReset can exchange the button object. Before the first
// exchange the button is a plain one, so the cast yields null.
CCbServerInToolBar* CVJournalToolBar::GetServerCombo() const
{
    const int index = CommandToIndex(kez::journalwin::kIdCbServer);
    return index < 0 ? nullptr : dynamic_cast<CCbServerInToolBar*>(GetButton(index));
}

// Returns 0 when nothing is selected or the combo is missing. A missing combo counts as selection
// -1, so the last line never reaches a null pointer.
std::uint16_t CVJournalToolBar::GetSelectedServerId() const
{
    CCbServerInToolBar* combo = GetServerCombo();
    const int selected = combo ? combo->GetCurSel() : -1;
    return selected < 0 ? 0 : combo->GetServerOfItem(selected);
}

// The checked state is kept in the button's style bits and nowhere else; a button that is not on
// the bar counts as unchecked.
bool CVJournalToolBar::IsButtonChecked(UINT id) const
{
    const int index = CommandToIndex(id);
    return index >= 0 && (GetButtonStyle(index) & TBBS_CHECKED) != 0;
}

void CVJournalToolBar::SetButtonChecked(UINT id, bool checked)
{
    const int index = CommandToIndex(id);
    if (index < 0)
        return;
    const UINT style = GetButtonStyle(index);
    SetButtonStyle(index, checked ? (style | TBBS_CHECKED) : (style & ~TBBS_CHECKED));
}

LRESULT CVJournalToolBar::OnAttachServerMessage(WPARAM wParam, LPARAM lParam)
{
    // Server ids have 16 bits, and 0 means no server. Without the upper check 0x10001 would be cut
    // to 1 by the cast below and attach a different server.
    if (wParam == 0 || wParam > 0xFFFF)
        return 1;
    return AttachServer(static_cast<std::uint16_t>(wParam), lParam != 0) ? 0 : 1;
}

void CVJournalToolBar::OnDestroy()
{
    // Must be set before the servers are detached: OnPreDetachServer then returns at once and does
    // not reach for the journal view while the window is being torn down.
    m_bDestroying = true;
    DetachAllServers();
    CFMFCToolBarNonFloatable::OnDestroy();
}

// Carries the user's choice from the combo to the filter pane and on to a new search. It ends
// early when the list does not accept the change, no known server is selected, or the filter pane
// cannot be reached.
void CVJournalToolBar::ProcessOnSelchangeCbServer()
{
    if (!SelChangeServer())
        return;
    CCbServerInToolBar* combo = GetServerCombo();
    if (!combo) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    const int selected = combo->GetCurSel();
    const std::uint16_t serverId = selected < 0 ? 0 : combo->GetServerOfItem(selected);
    if (serverId == 0 || !CKezDbServers::Instance()->GetServer(serverId))
        return;
    CVJournalFrame* frame = FrameOfBar(this);
    CVJournalViewFilter* filter = frame ? frame->GetViewFilter() : nullptr;
    if (!filter)
        return;
    // Selecting a combo entry from code raises no CBN_SELCHANGE, so the pane's handler is called
    // by hand. Both calls must come before the search, which takes its criteria from the filter
    // pane.
    filter->SelectServer(serverId);
    filter->OnSelchangeCbServer();
    CVJournalView* view = frame->GetViewMain();
    if (view && view->CanSearch())
        view->OnPopupLcJournalEntries(CVJournalView::kCmdSearch);
}

// Lets the view drop the entries of a server that is about to leave the list. The result is true
// on every path.
bool CVJournalToolBar::OnPreDetachServer(CKezDbServer* server)
{
    if (!server)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (m_bDestroying)
        return true;
    CVJournalFrame* frame = FrameOfBar(this);
    if (CVJournalView* view = frame ? frame->GetViewMain() : nullptr)
        view->RemoveEntriesOfServer(server, GetSelectedServerId());
    return true;
}

// ---- CVJournalDockablePanesManagerToolBarAndStatusBar ----

CVJournalDockablePanesManagerToolBarAndStatusBar::~CVJournalDockablePanesManagerToolBarAndStatusBar() = default;

unsigned CVJournalDockablePanesManagerToolBarAndStatusBar::GetToolBarId()
{
    return kez::journalwin::kIdToolBar;
}

unsigned CVJournalDockablePanesManagerToolBarAndStatusBar::GetToolBarResourceId()
{
    // Has to be the id under which g_journalToolBar registers the button layout; with another id
    // the bar would not get these buttons.
    return kez::journalwin::kToolBarResource;
}

unsigned CVJournalDockablePanesManagerToolBarAndStatusBar::GetStatusBarId()
{
    return kez::journalwin::kIdStatusBar;
}

// ---- CVJournalFrame ----

BEGIN_MESSAGE_MAP(CVJournalFrame, CVFrameWithDockableChilds)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CVJournalFrame::CVJournalFrame() = default;

CVJournalFrame::~CVJournalFrame() = default;

// Goes from the main window to the journal pane and its inner window. The handle checks at each
// level give null while a window is not yet created or already destroyed, so callers need only a
// null test.
CVJournalFrame* CVJournalFrame::GetOfApp()
{
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CVJournalDockablePane* pane = main && main->GetSafeHwnd() ? main->GetJournalPane() : nullptr;
    auto* frame = pane && pane->GetSafeHwnd() ? dynamic_cast<CVJournalFrame*>(pane->GetInnerWindow()) : nullptr;
    return frame && frame->GetSafeHwnd() ? frame : nullptr;
}

// Finds the pane by its key on every call; null when the panes manager or the pane does not exist.
CVJournalViewFilter* CVJournalFrame::GetViewFilter()
{
    CVDockablePanesManagerBase* panes = GetPanesManager();
    return panes ? kez::shell::GetViewOfPane<CVJournalViewFilter>(panes->GetPane(kez::shell::kStandardFilterPaneKey))
                 : nullptr;
}

CVJournalViewDetails* CVJournalFrame::GetViewDetails()
{
    CVDockablePanesManagerBase* panes = GetPanesManager();
    return panes ? kez::shell::GetViewOfPane<CVJournalViewDetails>(panes->GetPane(kez::shell::kStandardDetailsPaneKey))
                 : nullptr;
}

// The outer frame's view is only a placeholder whose frame manager holds the inner frame.
// GetOuterFrame of the inner frame takes the same way back.
CVJournalFrameInner* CVJournalFrame::GetFrameInner()
{
    auto* placeholder = m_pViewManager ? dynamic_cast<CVViewInner*>(m_pViewManager->view) : nullptr;
    CVFrameManagerBase* manager = placeholder ? placeholder->GetFrameManager() : nullptr;
    return manager ? dynamic_cast<CVJournalFrameInner*>(manager->window) : nullptr;
}

CVJournalView* CVJournalFrame::GetViewMain()
{
    CVJournalFrameInner* inner = GetFrameInner();
    CVJournalView* view = inner ? inner->GetViewTyped() : nullptr;
    // A view object without a window counts as absent, so callers may use the result for window
    // calls after a null test alone.
    return view && view->GetSafeHwnd() ? view : nullptr;
}

CVJournalToolBar* CVJournalFrame::GetToolBar()
{
    CVJournalFrameInner* inner = GetFrameInner();
    return inner ? inner->GetJournalToolBar() : nullptr;
}

BOOL CVJournalFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    return CreateClientWith<CVJournalFrameInner>(lpcs, pContext);
}

void CVJournalFrame::OnDestroy()
{
    // A parent receives WM_DESTROY before its children are destroyed, so the view and the panes
    // can still be reached here. The receivers go first, so that no further notification reaches a
    // view that is being emptied.
    CleanMode(m_bFeedMode);
    if (CVJournalView* view = GetViewMain()) {
        view->CancelSearch();
        view->ClearList();
    }
    CFrameWndEx::OnDestroy();
}

// Copies the ids under the table lock and releases it before returning. The callers' loops, which
// register and unregister receivers, thus run without holding the lock, on a sorted list without
// duplicates.
std::vector<std::uint16_t> CVJournalFrame::LoggedInServers() const
{
    std::set<std::uint16_t> ids;
    {
        CVLightLockGuard guard(CKezDbServers::GetLock());
        CKezDbServers::GetTable().GetServerIndexes(ids, 0);
    }
    return {ids.begin(), ids.end()};
}

// Acts only when the visibility really changes, so repeated calls with the same value do nothing.
// Hiding drops the receivers and the entries but leaves m_bFeedMode as it is, so a window hidden
// in feed mode comes back in feed mode.
void CVJournalFrame::UpdateActivation(bool visible)
{
    if (visible && !m_bActive) {
        CVJournalView* view = GetViewMain();
        // Returns before m_bActive is set, so the next call with visible true tries again once the
        // view exists.
        if (!view)
            return;
        m_bActive = true;
        view->ResetList();
        // No cleaning is needed, because hiding the window has already done it. In feed mode this
        // also picks up servers that logged in while the window was hidden, which OnServerAttached
        // skips.
        PrepareMode(m_bFeedMode, false);
        if (CVDockablePanesManagerBase* panes = GetPanesManager()) {
            for (unsigned key : {kez::shell::kStandardFilterPaneKey, kez::shell::kStandardDetailsPaneKey}) {
                if (CVDockablePaneBase* pane = panes->GetPane(key); pane && pane->GetSafeHwnd())
                    pane->SetMinSize(CSize(kActivatedPaneMinWidth, kActivatedPaneMinHeight));
            }
        }
    } else if (!visible && m_bActive) {
        m_bActive = false;
        CleanMode(m_bFeedMode);
        if (CVJournalView* view = GetViewMain()) {
            view->CancelSearch();
            view->ClearList();
        }
    }
}

// Brings the toolbar, the filter pane and the view into the given mode; any of them may be missing
// and is then left out. With clean set, the opposite mode is taken as the one being left: a switch
// to normal mode calls CleanMode(true), a switch to feed mode calls CleanMode(false), which does
// nothing.
void CVJournalFrame::PrepareMode(bool feedMode, bool clean)
{
    if (clean)
        CleanMode(!feedMode);
    CVJournalViewFilter* filter = GetViewFilter();
    CVJournalToolBar* toolBar = GetToolBar();
    CVJournalView* view = GetViewMain();
    if (!feedMode) {
        // Read before the all-servers entries are removed, and given to both combos so that
        // toolbar and filter are asked to select the same server.
        const std::uint16_t current = filter ? filter->GetCurrentServer() : 0;
        if (toolBar)
            toolBar->RemoveSupportAllServers(current, false);
        if (filter)
            filter->RemoveSupportAllServers(current);
        if (view)
            view->OnEnterNormalMode();
    } else {
        if (toolBar)
            toolBar->AddSupportAllServers(true);
        if (filter)
            filter->AddSupportAllServers();
        if (view)
            view->OnEnterFeedMode();
        for (const std::uint16_t serverId : LoggedInServers())
            AttachUpdateReceivers(serverId);
    }
    // Changes only after all parts have been switched, so IsFeedMode still reports the old mode
    // during the calls above. The button is then set from the result, whether the change came from
    // a click or from UpdateActivation.
    m_bFeedMode = feedMode;
    if (toolBar)
        toolBar->SetButtonChecked(kIdFeedMode, feedMode);
}

void CVJournalFrame::CleanMode(bool wasFeedMode)
{
    if (!wasFeedMode)
        return;
    // A copy is needed because DetachUpdateReceivers erases from m_vecAttached, which would break
    // a loop over it. Attached servers 1 and 3 with logged-in servers 1 and 2 give 1, 2 and 3, so
    // a server that has logged out meanwhile is covered and none is detached twice.
    std::set<std::uint16_t> servers(m_vecAttached.begin(), m_vecAttached.end());
    for (const std::uint16_t serverId : LoggedInServers())
        servers.insert(serverId);
    for (const std::uint16_t serverId : servers)
        DetachUpdateReceivers(serverId);
}

void CVJournalFrame::DoToggleBetweenNormalAndRSSFeedMode()
{
    PrepareMode(!m_bFeedMode, true);
}

// Registers the view, the filter pane and the details pane for one server's changes. The view can
// get here twice for the same server, as both PrepareMode and OnServerAttached call this, hence
// the registration checks on the caches and the search in m_vecAttached.
void CVJournalFrame::AttachUpdateReceivers(const std::uint16_t& serverId)
{
    if (serverId == 0) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    CVJournalView* view = GetViewMain();
    CVJournalViewFilter* filter = GetViewFilter();
    CVJournalViewDetails* details = GetViewDetails();
    if (view)
        KezServerData::AddReceiver(KezServerData::EReceiverSet::UpdateInDBEngine, &serverId,
                                   static_cast<IVUpdateInDBEngineReceiverWin*>(view), true, nullptr, true);
    if (CVQZServersData* registry = KezServerData::GetServersData()) {
        if (CVQZServerData* data = registry->GetServerData(serverId); data && view) {
            // The casts pick the receiver base within the view. DetachUpdateReceivers must use the
            // same casts, because a receiver is identified by that pointer.
            auto* applications = static_cast<CVQZServerDataApplicationsUpdateReceiver*>(view);
            auto* alerts = static_cast<CVQZServerDataAlertsUpdateReceiver*>(view);
            if (!data->m_Applications.IsReceiverRegistered(applications))
                data->m_Applications.AddReceiver(applications, true);
            if (!data->m_Alerts.IsReceiverRegistered(alerts))
                data->m_Alerts.AddReceiver(alerts, true);
        }
    }
    if (filter)
        filter->AddCacheReceivers(serverId);
    if (details)
        details->AttachToServerCaches(serverId);
    if (std::find(m_vecAttached.begin(), m_vecAttached.end(), serverId) == m_vecAttached.end())
        m_vecAttached.push_back(serverId);
}

// Undoes AttachUpdateReceivers and may also be called for a server that was never attached. The id
// arrives by reference and must not be an element of m_vecAttached, since the erase at the end
// moves those elements while it still compares with the id.
void CVJournalFrame::DetachUpdateReceivers(const std::uint16_t& serverId)
{
    if (serverId == 0) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    CVJournalView* view = GetViewMain();
    if (view) {
        KezServerData::RemoveReceiver(KezServerData::EReceiverSet::UpdateInDBEngine, &serverId,
                                      static_cast<IVUpdateInDBEngineReceiverWin*>(view), nullptr);
        if (CVQZServersData* registry = KezServerData::GetServersData()) {
            if (CVQZServerData* data = registry->GetServerData(serverId)) {
                data->m_Applications.RemoveReceiver(static_cast<CVQZServerDataApplicationsUpdateReceiver*>(view));
                data->m_Alerts.RemoveReceiver(static_cast<CVQZServerDataAlertsUpdateReceiver*>(view));
            }
        }
        // Comes after the view's receivers are removed; in the other order a late notification
        // could queue another row of this server after the drop.
        view->DropPendingRowsOfServer(serverId);
    }
    if (CVJournalViewFilter* filter = GetViewFilter())
        filter->RemoveCacheReceivers(serverId);
    if (CVJournalViewDetails* details = GetViewDetails())
        details->DetachFromServerCaches(serverId);
    m_vecAttached.erase(std::remove(m_vecAttached.begin(), m_vecAttached.end(), serverId), m_vecAttached.end());
}

// In feed mode the receivers are attached at once, but only while the window is active; activation
// attaches them otherwise. The two server combos learn of the server through posted messages.
void CVJournalFrame::OnServerAttached(std::uint16_t serverId)
{
    if (m_bFeedMode && m_bActive)
        AttachUpdateReceivers(serverId);
    PostAttach(GetViewFilter(), serverId);
    PostAttach(GetToolBar(), serverId);
}

// Unlike the attach, this works directly on both lists, so they have let go of the server when the
// call returns. The receivers are detached first, and without asking for m_bActive.
void CVJournalFrame::OnServerDetached(std::uint16_t serverId)
{
    if (m_bFeedMode)
        DetachUpdateReceivers(serverId);
    if (CVJournalViewFilter* filter = GetViewFilter())
        filter->DetachServer(serverId, true);
    if (CVJournalToolBar* toolBar = GetToolBar())
        toolBar->DetachServer(serverId, true);
}

bool CVJournalFrame::ProcessOnIdle(long idleCount)
{
    CVJournalView* view = m_bActive ? GetViewMain() : nullptr;
    if (!view)
        return false;
    // The queued entries go to the list together, in the drain's batches, at most once per
    // interval: a repaint of the list and of the details pane for every few entries would
    // leave the GUI thread too little time to take the servers' notifications.
    // Within the interval the frame asks for no more idle time, which would only spin the
    // GUI thread: a timer wakes the idle processing when the interval is over.
    const auto now = std::chrono::steady_clock::now();
    if (const auto waited = now - m_tLastDrain; waited < kez::journalwin::kFeedDrainInterval) {
        if (!view->GetPendingRows().empty() && GetSafeHwnd()) {
            // Rounded up so that the timer does not end before the interval: with 2.3 ms left it
            // is set to 3 ms, whereas 2 ms would wake the idle processing too early and lead back
            // into this branch. Setting the timer again under the same id replaces the running
            // one.
            const auto rest =
                std::chrono::ceil<std::chrono::milliseconds>(kez::journalwin::kFeedDrainInterval - waited);
            SetTimer(kDrainWakeTimer, static_cast<UINT>(std::max<std::int64_t>(rest.count(), 1)), &WakeIdleForDrain);
        }
        return false;
    }
    // Taken before draining, so the interval runs from the start of one drain to the start of the
    // next and includes the time the drain itself needs.
    m_tLastDrain = now;
    bool more = view->OnIdleDrainPendingRows(idleCount);
    // The call above is the first pass, so with a limit of 3 this loop adds at most two. If
    // entries remain, the true result asks for more idle time, and the next call either drains
    // again or sets the timer.
    for (int pass = 1; more && pass < kez::journalwin::kFeedDrainPasses; ++pass)
        more = view->OnIdleDrainPendingRows(idleCount);
    return more;
}

void CVJournalFrame::LoadListLayout(const std::wstring& key)
{
    if (CVJournalView* view = GetViewMain())
        view->LoadListLayout(key);
}

void CVJournalFrame::SaveListLayout(const std::wstring& key)
{
    if (CVJournalView* view = GetViewMain())
        view->SaveListLayout(key);
}

// The toolbar button is the only place this setting is stored; without a toolbar it reads as false
// and setting it has no effect.
bool CVJournalFrame::IsOptimizeForExport()
{
    CVJournalToolBar* toolBar = GetToolBar();
    return toolBar && toolBar->IsButtonChecked(kIdOptimizeForExport);
}

void CVJournalFrame::SetOptimizeForExport(bool checked)
{
    if (CVJournalToolBar* toolBar = GetToolBar())
        toolBar->SetButtonChecked(kIdOptimizeForExport, checked);
}

BOOL CVJournalFrame::PreTranslateMessage(MSG* pMsg)
{
    WPARAM key = 0;
    // F5 to F8 are consumed even if the view is missing or the command is not possible at the
    // moment, so they never go on to the base class or the focused control.
    if (IsPlainKeyDown(pMsg, key) && key >= kKeyF5 && key <= kKeyF8) {
        if (CVJournalView* view = GetViewMain()) {
            switch (key) {
            case kKeyF5:
                if (view->CanSearch())
                    view->OnPopupLcJournalEntries(CVJournalView::kCmdSearch);
                break;
            case kKeyF6:
                if (view->CanImport())
                    view->OnPopupLcJournalEntries(CVJournalView::kCmdImport);
                break;
            case kKeyF7:
                if (view->CanExportOrDelete())
                    view->OnPopupLcJournalEntries(CVJournalView::kCmdExport);
                break;
            // Only F8 is left here because of the range check above. It asks CanDelete, as its
            // command also deletes, while F7 is content with CanExportOrDelete.
            default:
                if (view->CanDelete())
                    view->OnPopupLcJournalEntries(CVJournalView::kCmdExportAndDelete);
                break;
            }
        }
        return TRUE;
    }
    return CVFrameWndExStandard::PreTranslateMessage(pMsg);
}

bool CVJournalFrame::CanSearch()
{
    CVJournalView* view = GetViewMain();
    return view && view->CanSearch();
}

bool CVJournalFrame::HasFillThread()
{
    CVJournalView* view = GetViewMain();
    return view && view->IsSearchRunning();
}

void CVJournalFrame::StartSearch()
{
    if (CVJournalView* view = GetViewMain())
        view->StartSearch();
}

void CVJournalFrame::OnViewCommand(unsigned int command)
{
    if (CVJournalView* view = GetViewMain())
        view->OnPopupLcJournalEntries(command);
}

// The toolbar is itself the server list that manages the combo, so it is returned as such; null
// while there is no toolbar.
CCbServerBase* CVJournalFrame::GetToolBarServerCombo()
{
    return GetToolBar();
}

// ---- CVJournalFrameInner ----

BEGIN_MESSAGE_MAP(CVJournalFrameInner, CVJournalFrameInner::InnerBase)
ON_CONTROL(CBN_SELCHANGE, kez::journalwin::kIdCbServer, &CVJournalFrameInner::OnSelchangeCbServer)
ON_UPDATE_COMMAND_UI(kez::journalwin::kIdCbServer, &CVJournalFrameInner::OnUpdateCbServer)
ON_COMMAND(kIdSearch, &CVJournalFrameInner::OnCommandStartOrCancelSearch)
ON_UPDATE_COMMAND_UI(kIdSearch, &CVJournalFrameInner::OnUpdateSearch)
ON_COMMAND(kIdOptimizeForExport, &CVJournalFrameInner::OnCommandOptimize)
ON_UPDATE_COMMAND_UI(kIdOptimizeForExport, &CVJournalFrameInner::OnUpdateOptimize)
ON_COMMAND(kIdImport, &CVJournalFrameInner::OnCommandStartOrCancelImport)
ON_UPDATE_COMMAND_UI(kIdImport, &CVJournalFrameInner::OnUpdateImport)
ON_COMMAND(kIdExport, &CVJournalFrameInner::OnCommandStartOrCancelExport)
ON_UPDATE_COMMAND_UI(kIdExport, &CVJournalFrameInner::OnUpdateExport)
ON_COMMAND(kIdBackupTask, &CVJournalFrameInner::OnCommandDisplayBackupTaskOptions)
ON_UPDATE_COMMAND_UI(kIdBackupTask, &CVJournalFrameInner::OnUpdateBackupTask)
ON_COMMAND(kIdFeedMode, &CVJournalFrameInner::OnCommandToggleBetweenNormalAndRSSFeedMode)
ON_UPDATE_COMMAND_UI(kIdFeedMode, &CVJournalFrameInner::OnUpdateFeedMode)
END_MESSAGE_MAP()

CVJournalFrameInner::~CVJournalFrameInner() = default;

CVJournalFrame* CVJournalFrameInner::GetOuterFrame()
{
    auto* placeholder = dynamic_cast<CVViewInner*>(GetParent());
    return placeholder ? dynamic_cast<CVJournalFrame*>(placeholder->GetOuterFrame()) : nullptr;
}

CVJournalToolBar* CVJournalFrameInner::GetJournalToolBar()
{
    auto* bars = dynamic_cast<CVJournalDockablePanesManagerToolBarAndStatusBar*>(GetPanesManager());
    return bars ? bars->GetToolBar() : nullptr;
}

// The text after the tab is the shortcut. Buttons that start or cancel a task describe what the
// next click does, and the feed button likewise names the mode it would switch to, not the current
// one.
BOOL CVJournalFrameInner::GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText)
{
    if (!pButton)
        return FALSE;
    CVJournalView* view = GetViewTyped();
    CVJournalFrame* outer = GetOuterFrame();
    switch (pButton->m_nID) {
    case kIdSearch:
        strTTText = view && view->IsSearchRunning()
                        ? L"Cancel the actually running search\tF5"
                        : L"Search for journal entries with the filter settings applied\tF5";
        return TRUE;
    case kIdOptimizeForExport:
        strTTText = L"Optimize the search for faster export";
        return TRUE;
    case kIdImport:
        strTTText = view && view->IsImportRunning() ? L"Cancel the actually running import\tF6"
                                                    : L"Import journal entries...\tF6";
        return TRUE;
    case kIdExport:
        strTTText = view && view->IsExportRunning() ? L"Cancel the actually running export\tF7"
                                                    : L"Export selected journal entries...\tF7";
        return TRUE;
    case kIdBackupTask:
        strTTText = L"Display the dialog for configuring the backup task\nNote: This will configure the server "
                    L"currently selected in the filter!";
        return TRUE;
    case kIdFeedMode:
        strTTText = outer && outer->IsFeedMode() ? L"Switch to normal mode" : L"Switch to feed mode";
        return TRUE;
    case kez::shell::kIdToggleDetailsPane:
        strTTText = IsDetailsPaneVisible() ? L"Hide the entry properties\tShift+Ctrl+D"
                                           : L"Show the entry properties\tShift+Ctrl+D";
        return TRUE;
    default:
        return InnerBase::GetToolbarButtonToolTipText(pButton, strTTText);
    }
}

void CVJournalFrameInner::OnSelchangeCbServer()
{
    if (CVJournalToolBar* toolBar = GetJournalToolBar())
        toolBar->ProcessOnSelchangeCbServer();
}

// Does not ask CanSearch itself; OnUpdateSearch enables the button only when a search can start or
// one is running.
void CVJournalFrameInner::OnCommandStartOrCancelSearch()
{
    CVJournalView* view = GetViewTyped();
    if (!view)
        return;
    if (view->IsSearchRunning())
        view->CancelSearch();
    else
        view->StartSearch();
}

void CVJournalFrameInner::OnCommandOptimize()
{
    // The check box keeps its own state.
    if (CVJournalToolBar* toolBar = GetJournalToolBar())
        toolBar->SetButtonChecked(kIdOptimizeForExport, !toolBar->IsButtonChecked(kIdOptimizeForExport));
}

// A running import is checked first, so cancelling does not depend on CanImport. The export
// command below follows the same order.
void CVJournalFrameInner::OnCommandStartOrCancelImport()
{
    CVJournalView* view = GetViewTyped();
    if (!view)
        return;
    if (view->IsImportRunning())
        view->CancelImport();
    else if (view->CanImport())
        view->StartImport();
}

void CVJournalFrameInner::OnCommandStartOrCancelExport()
{
    CVJournalView* view = GetViewTyped();
    if (!view)
        return;
    if (view->IsExportRunning())
        view->CancelExport();
    else if (view->CanExportOrDelete())
        view->StartExport();
}

void CVJournalFrameInner::OnCommandDisplayBackupTaskOptions()
{
    if (CVJournalView* view = GetViewTyped())
        view->DisplayBackupTaskOptions();
}

void CVJournalFrameInner::OnCommandToggleBetweenNormalAndRSSFeedMode()
{
    CVJournalView* view = GetViewTyped();
    // Repeats the condition of OnUpdateFeedMode, because button states are refreshed only from
    // time to time and a task may have started since. Switching modes changes the servers and the
    // list that such a task works with.
    if (view && (view->IsSearchRunning() || view->IsImportRunning() || view->IsExportRunning()))
        return;
    if (CVJournalFrame* outer = GetOuterFrame())
        outer->DoToggleBetweenNormalAndRSSFeedMode();
}

void CVJournalFrameInner::OnUpdateCbServer(CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    CVJournalFrame* outer = GetOuterFrame();
    CVJournalView* view = GetViewTyped();
    CVJournalToolBar* toolBar = GetJournalToolBar();
    // The order matters: the toolbar is tested before its combo is used. In feed mode the combo
    // stays disabled because the all-servers entry is chosen then.
    const bool enable = outer && !outer->IsFeedMode() && view && !view->IsSearchRunning() && toolBar &&
                        CCbServerBase::IsEnableable(toolBar->GetComboBox());
    pCmdUI->Enable(enable ? TRUE : FALSE);
}

void CVJournalFrameInner::OnUpdateSearch(CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    CVJournalView* view = GetViewTyped();
    const bool running = view && view->IsSearchRunning();
    // A running search keeps the button enabled even when CanSearch is false, as the same button
    // cancels it.
    pCmdUI->Enable(view && (view->CanSearch() || running) ? TRUE : FALSE);
    pCmdUI->SetCheck(running ? 1 : 0);
    pCmdUI->SetText(running ? L"Cancel search" : L"Start search");
}

void CVJournalFrameInner::OnUpdateOptimize(CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    CVJournalFrame* outer = GetOuterFrame();
    CVJournalView* view = GetViewTyped();
    // Sets only the enabled state and leaves the check mark alone, since the button itself holds
    // the setting and OnCommandOptimize changes it.
    pCmdUI->Enable(outer && !outer->IsFeedMode() && view && !view->IsSearchRunning() ? TRUE : FALSE);
}

void CVJournalFrameInner::OnUpdateImport(CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    CVJournalView* view = GetViewTyped();
    pCmdUI->Enable(view && view->CanImport() ? TRUE : FALSE);
    pCmdUI->SetText(view && view->IsImportRunning() ? L"Cancel import" : L"Start import");
}

void CVJournalFrameInner::OnUpdateExport(CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    CVJournalView* view = GetViewTyped();
    pCmdUI->Enable(view && view->CanExportOrDelete() ? TRUE : FALSE);
    pCmdUI->SetText(view && view->IsExportRunning() ? L"Cancel export" : L"Start export");
}

void CVJournalFrameInner::OnUpdateBackupTask(CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    CVJournalFrame* outer = GetOuterFrame();
    CVJournalView* view = GetViewTyped();
    // The dialog configures the one server selected in the filter, so it is not offered in feed
    // mode, where all servers are chosen. A running search does not block it, but an import or
    // export does.
    pCmdUI->Enable(
        outer && !outer->IsFeedMode() && view && !view->IsImportRunning() && !view->IsExportRunning() ? TRUE : FALSE);
}

void CVJournalFrameInner::OnUpdateFeedMode(CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    CVJournalView* view = GetViewTyped();
    pCmdUI->Enable(view && !view->IsSearchRunning() && !view->IsImportRunning() && !view->IsExportRunning() ? TRUE
                                                                                                            : FALSE);
}
