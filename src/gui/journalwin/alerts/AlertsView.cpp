/*
 * Shows the alerts of one server and keeps the list current. DoSearch empties the view through
 * DoClean, reads the rows in an acquired session and then registers the view as a receiver; from
 * then on row messages add, change or remove single rows without a new query. m_usServerId ties
 * the parts together: it is 0 while no server is shown, and the row messages, the command checks
 * and the unregistering depend on it. The toolbar supplies the server and the application filter,
 * and the status bar takes the counts and the replication warning.
 */
#include "gui/journalwin/alerts/AlertsView.h"

#include "base/abstractdata/RowSysAlert.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/dbcommon/DataTypes.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/serverdata/ServerReceivers.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/FMFCStatusBar.h"
#include "gui/journalwin/alerts/AlertsEdit.h"
#include "gui/journalwin/alerts/AlertsExchange.h"
#include "gui/journalwin/alerts/AlertsFrame.h"
#include "gui/journalwin/alerts/AlertsIds.h"
#include "gui/journalwin/alerts/AlertsRights.h"
#include "gui/journalwin/alerts/AlertsToolBar.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/Resources.h"

#include <vector>

using namespace kez::alerts;

namespace {

using CAlertsViewBase = CVViewWithFrameSimpleBase<CAlertsFrame>;

// OnNotification lets only these three kinds through and refuses others before it looks at the
// server or the table.
constexpr std::uint32_t kKindRowNew = 13;
constexpr std::uint32_t kKindRowUpdate = 14;
constexpr std::uint32_t kKindRowDelete = 15;
// Names no single server, so GetpServer and DoSearch test for it before they look a server up.
constexpr std::uint16_t kNoServer = CCbServerBase::kAllServers;

// PrepareContextMenu loads this template by its id. The texts stay as written here for items that
// have no reason to show, because SetItem leaves a text alone when it gets null.
const kez::ui::CMenuTemplateRegistrar g_contextMenu(
    kContextMenuAlerts,
    {kez::ui::MenuPopup(L"Popup Alerts List", {kez::ui::MenuItem(kIdCmdConfigure, L"&Configure selected...\tF4"),
                                               kez::ui::MenuItem(kIdCmdImport, L"&Import...\tF6"),
                                               kez::ui::MenuItem(kIdCmdExport, L"&Export selected...\tF7")})});

// The list key of an alert row's UUID.
std::wstring KeyOf(const CUUID& row)
{
    // The temporary row serves only to produce the key text, so a lookup by UUID uses the same
    // text that listed rows answer from GetKeyText.
    return CRowSysAlert(row).GetKeyText();
}

// Null text keeps the item's present text. The state is set after the text because ModifyMenu sets
// the item's flags too, and without MF_GRAYED it would enable the item again.
void SetItem(CMenu& popup, UINT id, const wchar_t* text, bool enabled)
{
    if (text)
        popup.ModifyMenu(id, MF_BYCOMMAND | MF_STRING, id, text);
    popup.EnableMenuItem(id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

} // namespace

std::wstring& ADTexterDataAsWeeksDaysHoursMinutes::GetText(std::wstring& out, const long& minutes) const
{
    // Negative values become 0 before the cast; -5 would otherwise turn into 4294967291 minutes.
    // As an example, 1510 minutes are 1440 + 60 + 10, so 1 day, 1 hour and 10 minutes.
    out = KezUtilities::FormatMinutesAsWeeksDaysHoursMinutes(minutes < 0 ? 0U : static_cast<std::uint32_t>(minutes));
    return out;
}

// In the message map the three menu commands share one range, so the id of Import has to lie
// between those of Configure and Export to reach OnCommandRange.
IMPLEMENT_DYNCREATE(CAlertsView, "CAlertsView", CView)

BEGIN_MESSAGE_MAP(CAlertsView, CVResizableFormViewWithNoScrollbars)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_NOTIFY(NM_RCLICK, kIdListAlerts, &CAlertsView::OnRclickLcAlerts)
ON_NOTIFY(NM_DBLCLK, kIdListAlerts, &CAlertsView::OnDblclkLcAlerts)
ON_COMMAND_RANGE(kIdCmdConfigure, kIdCmdExport, &CAlertsView::OnCommandRange)
ON_COMMAND(kIdStatusWarning, &CAlertsView::OnDblclkStatusBarWarning)
ON_REGISTERED_MESSAGE(IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowNew, &CAlertsView::OnMessageIdRowNew)
ON_REGISTERED_MESSAGE(IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowUpdate, &CAlertsView::OnMessageIdRowUpdate)
ON_REGISTERED_MESSAGE(IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowDelete, &CAlertsView::OnMessageIdRowDelete)
END_MESSAGE_MAP()

CAlertsView::CAlertsView()
    : CAlertsViewBase(kViewTemplate), IVUpdateInDBEngineReceiverWin(m_hWnd), m_warningPane(*this, 1, kIdStatusWarning)
{
}

// Unregisters a view that is destroyed without a DoClean before it; after DoClean the id is 0 and
// nothing is left to do. The receiver was registered with this object's address, so it has to be
// taken out before the object is gone.
CAlertsView::~CAlertsView()
{
    // RemoveReceiver takes the address of a plain number, so the value is copied out of the atomic
    // first.
    const std::uint16_t serverId = m_usServerId;
    if (serverId != 0)
        KezServerData::RemoveReceiver(KezServerData::EReceiverSet::UpdateInDBEngine, &serverId, this, nullptr);
}

BOOL CAlertsView::PreCreateWindow(CREATESTRUCT& cs)
{
    return CVResizableFormViewWithNoScrollbars::PreCreateWindow(cs);
}

void CAlertsView::OnInitialUpdate()
{
    CVResizableFormViewWithNoScrollbars::OnInitialUpdate();
    // The flag makes OnInitDialog run once per view. A second initial update would otherwise
    // create the list again under the same control id.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    // Takes away the sunken border. SWP_FRAMECHANGED makes the window work out its frame anew; a
    // changed style alone would not show.
    ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
}

void CAlertsView::OnInitDialog()
{
    CRect client;
    GetClientRect(&client);
    // LVS_OWNERDATA makes the list virtual: the control holds no items itself and has to be told
    // their number, as DoSearch does with SetItemCountEx. LVS_SHOWSELALWAYS keeps the selection
    // visible while the focus is elsewhere, for instance in the toolbar.
    m_list.Create(L"ListView", nullptr,
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, client, this,
                  kIdListAlerts);
    // Both corners are anchored, so the list grows and shrinks with the view.
    AddAnchor(kIdListAlerts, TOP_LEFT, BOTTOM_RIGHT);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    const KezAD::ADTexterBase& plainTexter = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainLesser = KezAD::GetPlainLesser();
    const ADTexterAsWeeksDaysHoursMinutes minutesTexter;
    using C = SVListCtrlColumn;
    C collect = C::Plain(CRowSysAlert::eColCollectForMinutes, L"Collect for", 112, C::kAlignLeft, true, minutesTexter,
                         plainLesser);
    // The null texter and the missing text are set alike, so a null value and an absent column
    // both read "0 minutes".
    collect.m_ValueText.m_pNullTexter = std::make_unique<KezAD::ADTexterNull>(L"0 minutes");
    collect.m_ValueText.m_strMissingText = L"0 minutes";
    // The text of the application column is supplied by CompleteRow, so a row has to pass through
    // it before it enters the list. Description is defined with width 0, unlike the other columns.
    CVListCtrl::ColumnDefinitions columns = {
        {CRowSysAlert::eColApplicationName, C::Plain(CRowSysAlert::eColApplicationName, L"Application", 80,
                                                     C::kAlignLeft, true, plainTexter, plainLesser)},
        {CRowSysAlert::eColLevel,
         C::Plain(CRowSysAlert::eColLevel, L"Level", 40, C::kAlignLeft, true, plainTexter, plainLesser)},
        {CRowSysAlert::eColSubject,
         C::Plain(CRowSysAlert::eColSubject, L"Subject", 317, C::kAlignLeft, true, plainTexter, plainLesser)},
        {CRowSysAlert::eColDescription,
         C::Plain(CRowSysAlert::eColDescription, L"Description", 0, C::kAlignLeft, true, plainTexter, plainLesser)},
        {CRowSysAlert::eColCollectForMinutes, collect},
        {CRowSysAlert::eColEmailAccount, C::Plain(CRowSysAlert::eColEmailAccount, L"Send e-mail to", 140, C::kAlignLeft,
                                                  true, plainTexter, plainLesser)},
    };
    // The update and delete handlers find their row by key alone, which needs one row per key.
    m_list.SetUniqueKeyMode(CVListCtrl::eKeyModeUnique);
    m_list.SetColumns(columns);
    m_list.DisplayAllColumns();
    m_list.SortByColumn(CRowSysAlert::eColApplicationName, false, true, false, true);
    m_list.SortByColumn(CRowSysAlert::eColLevel, false, true, false, true);
}

void CAlertsView::OnDestroy()
{
    // Runs before the base handler, while the list and the frame can still be reached: it
    // unregisters the view, empties the list and resets the warning. What remains is to stop the
    // blinking, for which no status bar is passed.
    DoClean();
    m_warningPane.StopBlinking(nullptr);
    CVResizableFormViewWithNoScrollbars::OnDestroy();
}

// ---- Links ----

CVAlertsToolBar* CAlertsView::GetpAlertsToolBar()
{
    CAlertsFrame* frame = GetFrame();
    return frame ? frame->GetAlertsToolBar() : nullptr;
}

// A missing frame is reported as an error here, while GetpAlertsToolBar just answers null. Code
// that may run without a frame has to test for it first, as ResetStatusBar does.
CFMFCStatusBar* CAlertsView::GetpAlertsStatusBar()
{
    CAlertsFrame* frame = GetFrame();
    if (!frame) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return nullptr;
    }
    return frame->GetAlertsStatusBar();
}

// Follows the toolbar's present choice, which can differ from m_usServerId, the server whose rows
// are listed, until DoSearch has run. Callers have to test for null.
CKezDbServer* CAlertsView::GetpServer()
{
    CVAlertsToolBar* toolBar = GetpAlertsToolBar();
    const std::uint16_t serverId = toolBar ? toolBar->GetCurrentServer() : kNoServer;
    return serverId == kNoServer ? nullptr : CKezDbServers::Instance()->GetServer(serverId);
}

std::size_t CAlertsView::GetSelectedCount() const
{
    // Until OnInitDialog has created the list window there is nothing to ask, and the count is 0.
    return m_list.GetSafeHwnd() ? m_list.GetSelectedCount() : 0;
}

// No toolbar, no combo and no chosen application all end in the null UUID, which callers treat as
// "no filter".
CUUID CAlertsView::GetApplicationFilter()
{
    CVAlertsToolBar* toolBar = GetpAlertsToolBar();
    CVToolBarComboBoxButtonApplication* combo = toolBar ? toolBar->GetApplicationCombo() : nullptr;
    const std::optional<CUUID> application = combo ? combo->GetApplication() : std::nullopt;
    return application ? *application : CUUID();
}

// ---- Reading ----

void CAlertsView::DoSearch()
{
    // All tests that can end the search early come before DoClean, so a search that cannot start
    // leaves the rows, the names and the registration as they are.
    CVAlertsToolBar* toolBar = GetpAlertsToolBar();
    CFMFCStatusBar* status = GetpAlertsStatusBar();
    if (!toolBar || !status || !m_list.GetSafeHwnd())
        return;
    const std::uint16_t chosen = toolBar->GetCurrentServer();
    if (chosen == kNoServer)
        return;
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(chosen);
    if (!server)
        return;
    // Has to come before the assignments below: it needs the old id to unregister from the
    // previous server, and it clears the same members that are set next.
    DoClean();
    m_strDisplayName = CKezDbServerBase::GetDisplayName(server);
    // From here on this id, found through the display name, is used for reading, for filtering
    // messages and for registering, not the one the toolbar gave.
    const std::uint16_t serverId = CKezDbServers::Instance()->GetServerIdByName(m_strDisplayName);
    m_usServerId = serverId;
    m_strServerName = server->GetServerName();
    m_strServerHost = server->GetHost();
    // The id and names set above stay in place on this path, since the warning's message box
    // builds its text from them. The warning state then blocks configure, import and export, and
    // the view is not registered for row messages.
    if (!MayReadAlerts(*server)) {
        status->SetPaneText(
            0, L"You must be logged in as SysAdmin on this server! Double click on the blinking icon for details!",
            TRUE);
        SetStatusBarWarning(kWarningReplication, status);
        return;
    }
    const CUUID filter = GetApplicationFilter();
    // Declared outside the block that holds the session, because the rows are built from both
    // after that block has ended.
    CVDBResult result;
    CVDBResultInfo info;
    bool read = false;
    {
        CVAcquireExecuteSession acquire(
            serverId, L"CAlertsView::DoSearch: CVDBEngine::ExecuteRQLStatementAndGetDBResult", nullptr);
        if (CKezDbServerBase* session = acquire.GetSession()) {
            // Tells that a session was acquired, not that rows came. An empty result still takes
            // the counting branch below and shows "0 alerts on server ...".
            read = true;
            // Without a filter the conditions stay empty and alerts of all applications are
            // selected. With one, the server itself leaves out the rows of other applications.
            std::vector<SUserTableCondition> conditions;
            if (!filter.IsNull())
                conditions.push_back({KezDbDB::eDataTypeUUID, CRowSysAlert::eColApplicationID,
                                      "{" + filter.ToString() + "}", eUserTableOperatorEqual, true});
            std::string statement;
            if (!CRowUserTablesGeneric::BuildSelectStatement(statement, CRowSysAlert::GetDescription(), {},
                                                             conditions)) {
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            } else {
                CVDBEngine engine(session);
                engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), result, 10, 30000);
                // Fetched while the engine still exists; the row constructor needs it next to the
                // raw row.
                info = engine.GetDBResultInfo();
            }
        }
    }
    if (!read) {
        const std::wstring text = L"Failed to read Alerts on server '" + m_strDisplayName + L"'";
        status->SetPaneText(0, text.c_str(), TRUE);
    } else {
        // Drawing is held back until the rows are added and sorted, so the list does not flicker
        // or show them in reading order.
        m_list.SetRedraw(FALSE);
        for (const CVDBRow& row : result) {
            if (row.GetEState() != 0)
                continue;
            auto alert = std::make_unique<CRowSysAlert>(row, info, true);
            // A row without a UUID ends the loop, while a row with a nonzero state is merely
            // passed over.
            if (alert->GetRowUUID().IsNull())
                break;
            // Comes before AddRow, so the application name, one of the two sort columns, is there
            // when the list is sorted.
            CompleteRow(*alert);
            // The list takes the row over only when AddRow answers true, and only then is it
            // released. A refused row is still held by the unique_ptr and deleted at the end of
            // this pass.
            if (m_list.AddRow(alert.get(), false))
                alert.release();
        }
        // Gives the virtual list its number of items. The flag suppresses the control's own
        // repaint, as Invalidate follows once the rows are sorted.
        m_list.SetItemCountEx(static_cast<int>(m_list.GetRowCount()), LVSICF_NOINVALIDATEALL);
        m_list.Sort(false);
        m_list.SetRedraw(TRUE);
        m_list.Invalidate();
        SetCountText(m_list.GetRowCount(), filter, false, m_strDisplayName);
    }
    // Reached after a failed read too, so the view is registered in both cases. DoClean or the
    // destructor undoes it with the same id.
    KezServerData::AddReceiver(KezServerData::EReceiverSet::UpdateInDBEngine, &serverId, this, true, nullptr, true);
}

// With a filter the application's name stands before the noun, as in "3 Shop alerts on server
// 'main'". The flag matters for a count of 1 only: "1 alert" when false, "1 alerts" when true.
void CAlertsView::SetCountText(std::uint64_t count, const CUUID& filter, bool pluralForOne,
                               const std::wstring& displayName)
{
    CFMFCStatusBar* status = GetpAlertsStatusBar();
    if (!status)
        return;
    std::wstring text = std::to_wstring(count);
    if (!filter.IsNull()) {
        const std::uint16_t serverId = m_usServerId;
        const std::wstring applicationName = CVQZServersData::GetApplicationName(serverId, filter);
        text += L" " + applicationName;
    }
    text += count == 1 && !pluralForOne ? L" alert" : L" alerts";
    text += L" on server '" + displayName + L"'";
    status->SetPaneText(0, text.c_str(), TRUE);
}

void CAlertsView::CompleteRow(CRowSysAlert& row)
{
    // Needs m_usServerId, so DoSearch sets that before it reads rows. It also has to precede the
    // toolbar call at the end, which takes the name from the row.
    row.AddApplicationName(m_usServerId);
    // Two things are tested: the row may lack the column, and the column may hold null.
    if (const auto* mail = row.GetColumnHolder<std::wstring>(CRowSysAlert::eColEmailAccount); mail && mail->Get())
        AddToSetOfMailProposals(*mail->Get());
    // The row is complete by now except for its combo entry, so callers go on to list it after
    // this error.
    if (!GetpAlertsToolBar()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    AddApplicationIfItDoesNotExistInToolBar(row.GetApplicationName(), row.GetApplicationID());
}

void CAlertsView::AddToSetOfMailProposals(const std::wstring& recipients)
{
    // One column value can name several recipients, which are split by the editor's own method.
    // Empty pieces are dropped and the set absorbs duplicates. DoClean does not empty the set, so
    // proposals gather over all servers shown during the view's life.
    std::vector<std::wstring> pieces;
    CAlertsEdit::SplitMailString(recipients, pieces);
    for (const std::wstring& piece : pieces) {
        if (!piece.empty())
            m_setMailProposals.insert(piece);
    }
}

// Answers true only when an entry was really added. An empty name, a name already in the combo and
// a failed add give false; whether an entry exists is decided by name, not by UUID.
bool CAlertsView::AddApplicationIfItDoesNotExistInToolBar(const std::wstring& name, const CUUID& application)
{
    CVAlertsToolBar* toolBar = GetpAlertsToolBar();
    CVToolBarComboBoxButtonApplication* combo = toolBar ? toolBar->GetApplicationCombo() : nullptr;
    if (!combo) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
    if (name.empty() || combo->FindItem(name.c_str()) >= 0)
        return false;
    // Remembered as text rather than as an index, because a new entry can shift the positions of
    // the others. FindItem below turns it back into the index that is valid then.
    const std::wstring previous = combo->GetCurSel() >= 0 && combo->GetItem() ? combo->GetItem() : L"";
    if (combo->AddApplication(name, application) < 0)
        return false;
    // FALSE keeps the combo from sending a notification, so putting the selection back does not
    // count as a choice by the user.
    if (!previous.empty())
        combo->SelectItem(combo->FindItem(previous.c_str()), FALSE);
    return true;
}

// True means that the selection changed; an unknown name and one already selected both give false.
// previous is filled before those tests, so it holds the earlier selection in these cases too, or
// is empty if there was none.
bool CAlertsView::SelectApplicationByNameInToolBar(const std::wstring& name, std::wstring* previous)
{
    CVAlertsToolBar* toolBar = GetpAlertsToolBar();
    CVToolBarComboBoxButtonApplication* combo = toolBar ? toolBar->GetApplicationCombo() : nullptr;
    if (previous)
        previous->clear();
    if (!combo) {
        if (toolBar)
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
    const int before = static_cast<int>(combo->GetCurSel());
    if (previous && before >= 0 && combo->GetItem())
        *previous = combo->GetItem();
    const int index = combo->FindItem(name.c_str());
    if (index < 0 || index == before)
        return false;
    return combo->SelectItem(index, FALSE) != FALSE;
}

// Searches the listed rows only: while an application filter is set, an alert of another
// application is not found even if the server has it. A listed object of another type ends the
// search with null.
CRowSysAlert* CAlertsView::GetpRowSysAlertByUniqueKey(const CUUID& application, short level)
{
    for (std::uint64_t i = 0; i < m_list.GetRowCount(); ++i) {
        auto* row = dynamic_cast<CRowSysAlert*>(m_list.GetRowAt(i));
        if (!row)
            return nullptr;
        if (row->GetApplicationID() == application && row->GetLevel() == level)
            return row;
    }
    return nullptr;
}

void CAlertsView::DoClean()
{
    // Unregistering comes first, while the id is still known.
    const std::uint16_t serverId = m_usServerId;
    if (serverId != 0)
        KezServerData::RemoveReceiver(KezServerData::EReceiverSet::UpdateInDBEngine, &serverId, this, nullptr);
    // Messages of the old server that are still waiting in the queue no longer match this id, and
    // their handlers drop them.
    m_usServerId = 0;
    m_strServerName.clear();
    m_strServerHost.clear();
    m_strDisplayName.clear();
    // DoClean may run before the list window exists or after it is gone.
    if (m_list.GetSafeHwnd())
        m_list.DeleteAllRows();
    ResetStatusBar();
}

// An empty key is reported as an error, whereas a list that has not been created is passed over
// silently.
void CAlertsView::LoadStateOfListControl(const std::wstring& key)
{
    if (key.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    if (m_list.GetSafeHwnd())
        m_list.LoadSettingsFromRegistry(key, kListName);
}

// Uses the same kListName as LoadStateOfListControl, so settings saved under a key are found again
// under it. It has to be called while the list window still exists; afterwards it saves nothing.
void CAlertsView::SaveStateOfListControl(const std::wstring& key)
{
    if (key.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    if (m_list.GetSafeHwnd())
        m_list.SaveSettingsToRegistry(key, kListName);
}

// ---- Rights ----

bool CAlertsView::HasServerImportVersion()
{
    CKezDbServer* server = GetpServer();
    return server && HasImportVersion(*server);
}

// Asks for no administrator, unlike configure and import, but for a selection and an installed
// exchange.
bool CAlertsView::CanExport()
{
    return m_usServerId != 0 && m_iWarningState != kWarningReplication && GetSelectedCount() > 0 &&
           GetpServer() != nullptr && GetAlertsExchange() != nullptr;
}

// Two servers are involved: m_usServerId says that rows of one are shown, while the administrator
// test goes to the toolbar's present server.
bool CAlertsView::CanConfigure()
{
    if (m_usServerId == 0 || m_iWarningState == kWarningReplication || GetSelectedCount() == 0)
        return false;
    CKezDbServer* server = GetpServer();
    return server && IsAdministrator(*server);
}

// Needs no selection, as nothing listed takes part. Instead the server has to have the version
// that import requires.
bool CAlertsView::CanImport()
{
    if (m_usServerId == 0 || m_iWarningState == kWarningReplication || !GetAlertsExchange())
        return false;
    CKezDbServer* server = GetpServer();
    return server && IsAdministrator(*server) && HasImportVersion(*server);
}

// ---- Commands ----

void CAlertsView::DoConfigure()
{
    if (!CanConfigure())
        return;
    std::vector<CRowSysAlert*> rows;
    // The search starts after the item it is given, so -1 begins at item 0. With items 2 and 5
    // selected the loop sees 2, 5 and then -1, which ends it.
    for (int item = m_list.GetNextItem(-1, LVNI_SELECTED); item >= 0; item = m_list.GetNextItem(item, LVNI_SELECTED)) {
        auto* row = dynamic_cast<CRowSysAlert*>(m_list.GetRowAt(static_cast<std::uint64_t>(item)));
        // One object of another type cancels the whole command, so the editor does not open for
        // only part of the selection.
        if (!row) {
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
            return;
        }
        rows.push_back(row);
    }
    // The editor gets pointers to the list's own rows, not copies, so a repaint after OK is enough
    // and no new search is made.
    CAlertsEdit dialog(this, rows, &m_setMailProposals);
    if (dialog.DoModal() == IDOK) {
        m_list.Invalidate();
        m_list.UpdateWindow();
    }
}

bool CAlertsView::DoExport()
{
    IAlertsExchange* exchange = GetAlertsExchange();
    return exchange && CanExport() && exchange->Export(*this);
}

bool CAlertsView::DoImport()
{
    IAlertsExchange* exchange = GetAlertsExchange();
    // The tests run from left to right, so the exchange is called only once it exists and the
    // rights are there. When it answers false the list stays untouched; otherwise DoSearch reads
    // it anew.
    if (!exchange || !CanImport() || !exchange->Import(*this))
        return false;
    DoSearch();
    return true;
}

CMenu* CAlertsView::PrepareContextMenu(CMenu& menu)
{
    if (!menu.LoadMenu(kContextMenuAlerts))
        return nullptr;
    // The popup is part of menu, so the caller has to keep menu alive for as long as it uses the
    // answer.
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return nullptr;
    CVAlertsToolBar* toolBar = GetpAlertsToolBar();
    CKezDbServer* server = GetpServer();
    // The obstacles are tested from the most basic one on, and the first that applies gives the
    // text: no server, no administrator rights, then a version too low for import. Only Import
    // depends on the version, so Configure keeps its usual text and its own check there.
    if (!toolBar || !server) {
        SetItem(*popup, kIdCmdConfigure, L"&Configure (Sorry, server not available!)\tF4", false);
        SetItem(*popup, kIdCmdImport, L"&Import... (Sorry, server not available!)\tF6", false);
    } else if (!IsAdministrator(*server)) {
        SetItem(*popup, kIdCmdConfigure, L"&Configure (Log in as administrator!)\tF4", false);
        SetItem(*popup, kIdCmdImport, L"&Import... (Log in as administrator!)\tF6", false);
    } else if (!HasImportVersion(*server)) {
        const std::wstring text = L"&Import... (Server version " +
                                  kez::utils::Utf8ToWide(MinimumImportVersion().ToString(true)) + L" required!)\tF6";
        SetItem(*popup, kIdCmdImport, text.c_str(), false);
        SetItem(*popup, kIdCmdConfigure, nullptr, CanConfigure());
    } else {
        SetItem(*popup, kIdCmdConfigure, nullptr, CanConfigure());
        SetItem(*popup, kIdCmdImport, nullptr, CanImport());
    }
    // Set after all branches, because exporting needs neither administrator rights nor the import
    // version.
    SetItem(*popup, kIdCmdExport, nullptr, CanExport());
    // Without an exchange neither file command can run, whatever the rights.
    if (!GetAlertsExchange()) {
        SetItem(*popup, kIdCmdImport, L"&Import... (Sorry, not available in this version!)\tF6", false);
        SetItem(*popup, kIdCmdExport, L"&Export selected... (Sorry, not available in this version!)\tF7", false);
    }
    // Matches the double click on a row, which runs DoConfigure as well.
    if (GetSelectedCount() == 1)
        popup->SetDefaultItem(kIdCmdConfigure);
    return popup;
}

void CAlertsView::DisplayContextMenu(CPoint point, bool screen)
{
    if (!m_list.GetSafeHwnd())
        return;
    // Has to live until TrackPopupMenu returns, because popup belongs to it.
    CMenu menu;
    CMenu* popup = PrepareContextMenu(menu);
    if (!popup)
        return;
    // TrackPopupMenu expects screen coordinates; a point relative to the list is converted first.
    if (!screen)
        m_list.ClientToScreen(&point);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

// The methods called here test the rights themselves, so a command that arrives while its menu
// item would be grey does nothing.
void CAlertsView::OnContextMenuCommands(UINT id)
{
    switch (id) {
    case kIdCmdConfigure:
        DoConfigure();
        break;
    case kIdCmdImport:
        DoImport();
        break;
    case kIdCmdExport:
        DoExport();
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        break;
    }
}

void CAlertsView::OnCommandRange(UINT id)
{
    OnContextMenuCommands(id);
}

void CAlertsView::OnRclickLcAlerts(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    // GetCursorPos answers screen coordinates, hence the true below.
    CPoint point;
    ::GetCursorPos(&point);
    DisplayContextMenu(point, true);
}

void CAlertsView::OnDblclkLcAlerts(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    // A double click on empty space has item -1 and opens nothing.
    if (item && item->iItem >= 0)
        DoConfigure();
}

// ---- Warning indicator ----

void CAlertsView::SetStatusBarWarning(int state, CFMFCStatusBar* statusBar)
{
    if (state != kWarningNone && state != kWarningReplication) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    if (statusBar) {
        if (state == kWarningNone)
            m_warningPane.Hide(*statusBar);
        else
            m_warningPane.Show(*statusBar);
    }
    // Stored even when there is no status bar to draw on, since the CanConfigure, CanImport and
    // CanExport checks read this state.
    m_iWarningState = state;
}

void CAlertsView::ResetStatusBarWarning(CFMFCStatusBar* statusBar)
{
    if (m_iWarningState != kWarningNone)
        SetStatusBarWarning(kWarningNone, statusBar);
}

void CAlertsView::ResetStatusBar()
{
    // Without a frame window as parent the status bar is not asked for, as that would report an
    // error. The warning state is reset all the same.
    CFrameWnd* parent = dynamic_cast<CFrameWnd*>(GetParent());
    CFMFCStatusBar* status = parent ? GetpAlertsStatusBar() : nullptr;
    ResetStatusBarWarning(status);
    if (status)
        status->SetPaneText(0, L"", TRUE);
}

void CAlertsView::OnTimer(UINT_PTR id)
{
    m_warningPane.OnTimer(id, GetpAlertsStatusBar());
}

void CAlertsView::OnDblclkStatusBarWarning()
{
    // Ends only the blinking. The state stays, so the commands remain blocked until DoClean or a
    // new search resets it.
    m_warningPane.StopBlinking(GetpAlertsStatusBar());
    if (m_iWarningState != kWarningReplication) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    std::wstring name;
    // These names were stored by DoSearch, so the text speaks of the server that caused the
    // warning even if the toolbar has moved to another one.
    CKezDbServerBase::BuildServerDisplayName(m_strServerName, m_strServerHost, name, true);
    const std::wstring text = L"The server '" + name +
                              L"'\nis a Replication server.\nTo be able to see and maintain Alerts on a Replication "
                              L"server you have to log in as SysAdmin first!";
    AfxMessageBox(text.c_str(), MB_OK);
}

// ---- Notifications ----

bool CAlertsView::OnNotification(const std::uint16_t& serverId, const SUpdateInDBEngine& item)
{
    // Uses nothing but the arguments, the fixed table id and the atomic m_usServerId, which is
    // what lets it run on another thread. The handlers for new and updated rows call it again,
    // because the shown server may have changed before the message is handled.
    if (item.kind != kKindRowNew && item.kind != kKindRowUpdate && item.kind != kKindRowDelete)
        return false;
    return serverId != 0 && serverId == m_usServerId && item.first == CRowSysAlert::GetDescription().m_uuidTable;
}

bool CAlertsView::IsListed(const CUUID& row) const
{
    return m_list.FindRowByKey(KeyOf(row)) != nullptr;
}

LRESULT CAlertsView::OnMessageIdRowNew(WPARAM wParam, LPARAM lParam)
{
    // The message is a heap object that the handler owns from here on, so each way out has to
    // delete it exactly once. The cast checks its real type, which a WPARAM cannot tell.
    auto* base = reinterpret_cast<CDynamicCastEnabler*>(wParam);
    auto* message = base ? dynamic_cast<IVUpdateInDBEngineReceiverWin::SMessageRowNew*>(base) : nullptr;
    if (!message || lParam != 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        delete base;
        return 0;
    }
    std::unique_ptr<CRowSysAlert> row;
    // The row is built before the message that holds its data is deleted below. An unwanted
    // message leaves row empty and ends the handler.
    if (message->para.kind == kKindRowNew && OnNotification(message->serverId, message->para))
        row = std::make_unique<CRowSysAlert>(message->row, message->resultInfo, true);
    delete message;
    if (!row)
        return 0;
    // Stands before the filter test, so an alert of another application still adds its name to the
    // toolbar and its recipients to the proposals, although it is not listed.
    CompleteRow(*row);
    const CUUID filter = GetApplicationFilter();
    if (!filter.IsNull() && row->GetApplicationID() != filter)
        return 0;
    // Ownership passes as with AddRow: a row that is not inserted is deleted on return.
    if (m_list.InsertRow(row.get(), true))
        row.release();
    return 0;
}

LRESULT CAlertsView::OnMessageIdRowUpdate(WPARAM wParam, LPARAM lParam)
{
    auto* base = reinterpret_cast<CDynamicCastEnabler*>(wParam);
    auto* message = base ? dynamic_cast<IVUpdateInDBEngineReceiverWin::SMessageRowUpdate*>(base) : nullptr;
    if (!message || lParam != 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        delete base;
        return 0;
    }
    // Frees the message on each return below.
    std::unique_ptr<IVUpdateInDBEngineReceiverWin::SMessageRowUpdate> owned(message);
    // An update for a row that is not listed, for instance one the filter left out, is normal and
    // ends here without an error.
    if (message->para.kind != kKindRowUpdate || !OnNotification(message->serverId, message->para) ||
        !IsListed(message->para.third))
        return 0;
    auto* row = dynamic_cast<CRowSysAlert*>(m_list.FindRowByKey(KeyOf(message->para.third)));
    // The key was found just above, so null here means a listed object of another type, and that
    // is reported.
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return 0;
    }
    // The message carries a single field. The call writes it into the row and hands back the
    // column it went to, which tells what to redraw.
    std::uint32_t columnId = 0;
    if (!CUserTablesUtilities::SetOrAddColumnInRowFromRAZField(row, message->field, message->columnInfo, &columnId))
        return 0;
    std::uint64_t index = 0;
    // Only the changed cell is redrawn; the rows are not sorted again and keep their places.
    if (m_list.FindRowIndexByPointer(row, index))
        m_list.RedrawCell(index, static_cast<std::int32_t>(columnId), false);
    return 0;
}

LRESULT CAlertsView::OnMessageIdRowDelete(WPARAM wParam, LPARAM lParam)
{
    auto* base = reinterpret_cast<CDynamicCastEnabler*>(wParam);
    // The base type is enough here, since a deletion needs only the server id and the row's UUID.
    auto* message = base ? dynamic_cast<IVUpdateInDBEngineReceiverWin::SMessageBase2*>(base) : nullptr;
    if (!message || lParam != 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        delete base;
        return 0;
    }
    // Both values are copied because the message is deleted before they are used.
    const std::uint16_t serverId = message->serverId;
    const CUUID uuid = message->para.third;
    delete message;
    if (serverId != m_usServerId || serverId == 0)
        return 0;
    // The table is not compared in this handler; a UUID that belongs to no listed row simply finds
    // nothing.
    CRowForVListCtrl* row = m_list.FindRowByKey(KeyOf(uuid));
    if (!row)
        return 0;
    // The selection is kept by key, because a deletion moves the rows after it: with item 2
    // deleted, item 5 becomes item 4. The deleted row's own key is taken out while row can still
    // be read.
    std::set<std::wstring> selected;
    m_list.GetSelectedRowKeys(&selected, false);
    selected.erase(row->GetKeyText());
    m_list.DeleteRowByPointer(row);
    m_list.SelectRowsByKey(selected, true, true);
    CKezDbServer* server = GetpServer();
    // The name comes from the toolbar's server; the one stored by DoSearch stands in when that
    // server is no longer available.
    SetCountText(m_list.GetRowCount(), GetApplicationFilter(), true,
                 server ? CKezDbServerBase::GetDisplayName(server) : m_strDisplayName);
    return 0;
}
