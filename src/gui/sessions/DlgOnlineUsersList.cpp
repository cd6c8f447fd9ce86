// The session list of the online sessions window: its two tables, the rows of the sessions
// and the refresh.

#include "gui/sessions/DlgOnlineUsers.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTexterDataAsTimeSpan.h"
#include "base/abstractdata/RowKezDbSession.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/StatusBarCtrl.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

namespace {

// Column id shared by DefineInfoTable and AddInfoRow; a text stored under another id would not
// belong to the column that the info table defines.
constexpr std::int32_t kInfoColumn = 0;

// Built at the first call and kept until the program ends, so the reference stays valid for the
// column definitions that are made with it.
const KezAD::ADTexterBase& SpanTexter()
{
    static const ADTexter<CTimeVQZA, ADTexterDataAsTimeSpan> texter;
    return texter;
}

const KezAD::ADTexterBase& LocaleDateTimeTexter()
{
    static const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> texter(
        ADTexterDataLocaleDateTime(true, true, false, L" ", L"", L"N/A", true, true, true));
    return texter;
}

// Host address and application arrive as UTF-8 bytes in the session record, while the row and the
// list work with wide text.
std::wstring Wide(const std::string& text)
{
    return kez::utils::Utf8ToWide(text);
}

// Whether a count of the column's kind: kTransactionsNotAsked leaves the column out and
// kTransactionsUnknown makes it null.
bool IsTransactionCount(int count)
{
    return count != CDlgOnlineUsers::kTransactionsNotAsked && count != CDlgOnlineUsers::kTransactionsUnknown;
}

// Whether the row made from shown needs no more than the values that change while a session
// runs to show next.
bool KeepsItsFixedValues(const CDlgOnlineUsers::ONLINE_USERINFO& shown, const CDlgOnlineUsers::ONLINE_USERINFO& next)
{
    // Last activity, open files and locked files are left out on purpose, because SyncSessionRows
    // assigns them in place. A field that a row shows and that is neither compared here nor
    // assigned there would go stale on screen. For the transaction count only the kind matters: 3
    // to 5 passes, but -50 to 3 fails, since the row was built without that column and has to be
    // made up from a fresh one.
    const CVDBAdmin::ONLINEUSER& a = shown.user;
    const CVDBAdmin::ONLINEUSER& b = next.user;
    return a.userId == b.userId && a.loginTime == b.loginTime && a.priority == b.priority && a.access == b.access &&
           a.notifications == b.notifications && a.hostAddress == b.hostAddress && a.application == b.application &&
           (shown.transactionCount == next.transactionCount ||
            (IsTransactionCount(shown.transactionCount) && IsTransactionCount(next.transactionCount)));
}

CTimeVQZA Elapsed(std::int64_t since, std::int64_t now)
{
    // A zero start means the time is not known and gives a zero span instead of the whole server
    // time as an age. With since 1000 and now 1090 the span is 90.
    return CTimeVQZA(since != 0 ? now - since : 0);
}

} // namespace

bool CDlgOnlineUsers::IsShowingFullTable() const
{
    // The info table defines exactly one column and the session table far more, so the number of
    // definitions tells which of the two is set up.
    return m_lcSessions.GetColumnDefinitions().size() > 1;
}

// Sets up the session table with its built-in layout and sort order. PrepareTable loads the saved
// settings right after it, so what is chosen here is the starting point for a user without a saved
// layout.
void CDlgOnlineUsers::DefineFullTable()
{
    using Row = CRowKezDbSession;
    const KezAD::ADTexterBase& plain = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& order = KezAD::GetPlainLesser();
    constexpr std::uint32_t left = SVListCtrlColumn::kAlignLeft;
    constexpr std::uint32_t right = SVListCtrlColumn::kAlignRight;
    // One line for each column: id, width, alignment, whether it is optional, how its value
    // becomes text, and the text for null. The transaction count has a null text of its own
    // because null there comes from kTransactionsUnknown, which RefreshList passes on when the
    // server does not support the count.
    const struct
    {
        std::int32_t id;
        std::uint32_t width;
        std::uint32_t alignment;
        bool optional;
        const KezAD::ADTexterBase& texter;
        const wchar_t* nullText;
    } columns[] = {
        {Row::eColSessionId, 74, right, true, plain, L"N/A"},
        {Row::eColUserName, 70, left, false, plain, L"N/A"},
        {Row::eColHostAddress, 80, left, false, plain, L"N/A"},
        {Row::eColHostName, 100, left, true, plain, L"N/A"},
        {Row::eColApplication, 120, left, false, plain, L"N/A"},
        {Row::eColLoggedInSince, 125, right, false, SpanTexter(), L"N/A"},
        {Row::eColLastActivityBefore, 110, right, true, SpanTexter(), L"N/A"},
        {Row::eColOpenFiles, 95, right, true, plain, L"N/A"},
        {Row::eColLockedFiles, 95, right, true, plain, L"N/A"},
        {Row::eColLoginTime, 150, left, true, LocaleDateTimeTexter(), L"N/A"},
        {Row::eColLastActivity, 150, left, true, LocaleDateTimeTexter(), L"N/A"},
        {Row::eColPriority, 75, left, true, plain, L"N/A"},
        {Row::eColAccess, 100, left, true, plain, L"N/A"},
        {Row::eColNotifications, 100, left, true, plain, L"N/A"},
        {Row::eColHostNameWithDomain, 160, left, true, plain, L"N/A"},
        {Row::eColTransactionCount, 75, right, true, plain, L"N/S"},
    };
    // A default-constructed column lends its colour and shading values, so the definitions below
    // only state what differs from the defaults.
    const SVListCtrlColumn common;
    CVListCtrl::ColumnDefinitions definitions;
    for (const auto& column : columns) {
        const SVListCtrlColumnADInfo text(column.texter, KezAD::GetGlobalDefaultNullTexter(), column.nullText);
        const SVListCtrlColumnNullInfo nulls(order, KezAD::GetGlobalDefaultNullLesser());
        definitions.emplace_back(
            column.id, SVListCtrlColumn(column.id, Row::ColumnHeading(static_cast<unsigned>(column.id)), column.width,
                                        column.alignment, column.optional, text, nulls, common.m_bOwnTextColor,
                                        common.m_uiTextColor, common.m_bOwnBackgroundColor, common.m_uiBackgroundColor,
                                        common.m_bShadeAsSortColumn, common.m_bShadeAlternateRows, true));
    }
    // The columns have to be set first: the calls that remove, hide and sort columns below refer
    // to them by id.
    m_lcSessions.SetColumns(definitions);
    m_lcSessions.DisplayAllColumns();
    m_lcSessions.RemoveColumn(Row::eColHostNameWithDomain);
    // Starting without this column keeps the refresh cheap, as RefreshList asks for transaction
    // counts only while the column is displayed, and that costs one call per session.
    m_lcSessions.RemoveColumn(Row::eColTransactionCount);
    m_lcSessions.HideColumn(Row::eColSessionId);
    m_lcSessions.ClearSortKeys();
    // None of these four keys is among the columns that SyncSessionRows watches for sorting again,
    // so with this order a refresh that only brings new activity times or file counts leaves the
    // rows where they are.
    for (std::int32_t id : {Row::eColUserName, Row::eColHostAddress, Row::eColApplication, Row::eColLoggedInSince})
        m_lcSessions.SortByColumn(id, false, true, false, true);
    // The numbers are column ids. The list gets one set of five and then two sets of four that
    // differ in their last id; SyncSessionRows hands the list's sets to NeedsResortAfterDeletion
    // to decide whether removed rows call for a new sort.
    for (std::int32_t id : {6, 3, 4, 5, 7})
        m_lcSessions.AddToColumnSet(id);
    m_lcSessions.AddColumnSet({6, 3, 4, 5});
    m_lcSessions.AddColumnSet({6, 3, 4, 7});
    // SyncSessionRows matches new rows to the list by their key text, so rows are held under
    // unique keys here; DefineInfoTable goes back to the plain mode for its text rows.
    m_lcSessions.SetUniqueKeyMode(CVListCtrl::eKeyModeUnique);
    m_lcSessions.SetExtendedStyle(m_lcSessions.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP |
                                  LVS_EX_FULLROWSELECT);
}

// Sets up a single column that fills the width, for sentences that tell the user why no sessions
// are shown. It has no optional columns and no saved layout.
void CDlgOnlineUsers::DefineInfoTable()
{
    const SVListCtrlColumnADInfo text(KezAD::GetPlainTexter(), KezAD::GetGlobalDefaultNullTexter(), L"N/A");
    const SVListCtrlColumnNullInfo order(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
    const SVListCtrlColumn common;
    CVListCtrl::ColumnDefinitions definitions;
    definitions.emplace_back(
        kInfoColumn,
        SVListCtrlColumn(kInfoColumn, L"Info", SVListCtrlColumn::kWidthFill, SVListCtrlColumn::kAlignLeft, false, text,
                         order, common.m_bOwnTextColor, common.m_uiTextColor, common.m_bOwnBackgroundColor,
                         common.m_uiBackgroundColor, common.m_bShadeAsSortColumn, common.m_bShadeAlternateRows, true));
    m_lcSessions.SetColumns(definitions);
    m_lcSessions.DisplayAllColumns();
    m_lcSessions.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    m_lcSessions.SetExtendedStyle(m_lcSessions.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
}

// Rebuilds the table from nothing and leaves it without rows; the next RefreshList fills it. Since
// the list is then empty, that refresh also writes the texts it otherwise leaves alone.
void CDlgOnlineUsers::PrepareTable(bool sessions, bool admin)
{
    // Drawing stays off while the list passes through states without rows or columns. It must be
    // switched on again at the end and followed by Invalidate, since nothing was painted in
    // between.
    m_lcSessions.SetRedraw(FALSE);
    const std::wstring root = GetRegistryRootKeyPath();
    const std::wstring key = GetListLayoutKey(m_bShutdownMode);
    // The layout has to be saved before the columns are cleared. The limit of two keeps the
    // one-column info table from overwriting the saved layout of the session table.
    if (m_lcSessions.GetColumnCount() >= 2)
        m_lcSessions.SaveSettingsToRegistry(root, key);
    m_lcSessions.DeleteAllRows(false, false);
    // The record holds plain pointers to the rows just deleted, so it has to go with them; a later
    // row at a reused address could otherwise pass for the remembered one.
    ForgetShownSessions();
    m_lcSessions.ClearSortKeys();
    m_lcSessions.ClearColumns();
    // RefreshList tests the same two conditions before it writes info rows or session rows, so the
    // administrator flag passed in has to agree with what it will find for the current server.
    if (sessions && (admin || m_bPooledMode)) {
        DefineFullTable();
        m_lcSessions.LoadSettingsFromRegistry(root, key);
    } else {
        DefineInfoTable();
    }
    m_lcSessions.SetRedraw(TRUE);
    m_lcSessions.Invalidate();
}

void CDlgOnlineUsers::AddInfoRow(const std::wstring& text)
{
    auto row = std::make_unique<CRowForVListCtrl>();
    row->AddColumn(kInfoColumn, text);
    // The row is given up only when the list has taken it; a refused row is deleted at the end of
    // this method.
    if (m_lcSessions.InsertRow(row.get()))
        row.release();
}

// Takes the list and the server times back to their empty state. Because no rows remain, the next
// RefreshList sees an old count of zero and writes the start time and the session count again.
void CDlgOnlineUsers::ClearList(const std::wstring& statusText)
{
    SetMainWindowText();
    m_stRunningSince.SetWindowTextW(L"Running since: N/A");
    m_stStartedAt.SetWindowTextW(L"Started at: N/A");
    m_lcSessions.DeleteAllRows();
    ForgetShownSessions();
    SetStatusText(0, statusText);
}

// Shows the reason in the message field itself and locks it. RefreshList takes the locked state as
// the sign that the field holds such a reason and not a text of the user.
void CDlgOnlineUsers::DisableMessageField(const std::wstring& text)
{
    // Setting the text can raise the change notification at once; the flag marks the change as the
    // program's own for as long as the call runs.
    m_bChangingMessage = true;
    m_reMessage.SetWindowText(text.c_str());
    m_bChangingMessage = false;
    m_reMessage.EnableWindow(FALSE);
    UpdateSendMessageButton();
}

void CDlgOnlineUsers::SetRunningSince(std::int64_t start, std::int64_t now)
{
    // Both times come from the server, so the console's clock plays no part. A start of 1000 and a
    // now of 1090 give 90; a now of 990 gives -10, which as an unsigned number would turn into a
    // huge duration, so it is caught before the cast.
    const std::wstring text =
        now - start < 0
            ? std::wstring(L"Running since: N/A (System time of server dated back!)")
            : L"Running since: " + KezUtilities::FormatDuration(static_cast<std::uint64_t>(now - start), false, true);
    m_stRunningSince.SetWindowTextW(text.c_str());
}

void CDlgOnlineUsers::SetStartedAt(std::int64_t start)
{
    const std::wstring text =
        L"Started at: " + KezUtilities::FormatDateTime(start, true, true, false, L" ", L"", L"N/A", true);
    m_stStartedAt.SetWindowTextW(text.c_str());
}

// Builds a new row from one record without touching the list; the caller owns the result.
// SyncSessionRows uses it both for new sessions and as the source from which a shown row is
// brought up to date.
CRowKezDbSession* CDlgOnlineUsers::CreateRowByONLINE_USERINFO(std::uint16_t serverId, const ONLINE_USERINFO& info,
                                                              std::int64_t serverNow) const
{
    const CVDBAdmin::ONLINEUSER& user = info.user;
    const std::wstring priority = CRowKezDbSession::PriorityText(user.priority);
    const std::wstring access = CRowKezDbSession::AccessText(user.access);
    const std::wstring notifications = CRowKezDbSession::NotificationsText(user.notifications);
    const std::wstring host = Wide(user.hostAddress);
    const std::wstring application = Wide(user.application);
    const auto userId = static_cast<unsigned short>(user.userId);
    // User id 0 stands for no user and gets an empty name without a lookup.
    const std::wstring userName = userId == 0 ? std::wstring() : CVQZServersData::GetUserName(serverId, userId);
    const CTimeVQZA loginTime(user.loginTime);
    const CTimeVQZA lastActivity(user.lastActivity);
    // Same rule as in Elapsed: an unknown time gives a zero span. The spans count from the server
    // time passed in, so rows built in one refresh share the same now.
    const CTimeVQZA loggedInSince(user.loginTime != 0 ? serverNow - user.loginTime : 0);
    const CTimeVQZA lastActivityBefore(user.lastActivity != 0 ? serverNow - user.lastActivity : 0);
    const long openFiles = static_cast<long>(user.openFiles);
    const long lockedFiles = static_cast<long>(user.lockedFiles);
    const long sessionId = user.sessionId;
    // Together with the null pointer passed below this gives three cases: a count of 3 is stored
    // as 3, -100 becomes kNoNumber and shows as null, and -50 leaves the column out of the row.
    const long count =
        info.transactionCount == kTransactionsUnknown ? CRowKezDbSession::kNoNumber : info.transactionCount;
    auto* row = new CRowKezDbSession(sessionId, userId, application, host, &loginTime, &userName, &loggedInSince,
                                     &lastActivityBefore, &openFiles, &lockedFiles, &lastActivity, &priority, &access,
                                     &notifications, info.transactionCount == kTransactionsNotAsked ? nullptr : &count);
    // The constructor gets only the address; the host names are derived from it in this separate
    // step.
    row->SetHostNamesOfAddress(host);
    return row;
}

// Reads the sessions over the borrowed connection. An administrator gets the server's whole list;
// for others the list is put together from the console's own sessions. The flag read only tells
// whether the server's call succeeded, so for a user who is no administrator entries can come back
// even when it is false, and start and now are then not to be used.
std::vector<CDlgOnlineUsers::ONLINE_USERINFO> CDlgOnlineUsers::ReadEntries(CKezDbServer* server,
                                                                           const CKezDbServerBase* session, bool admin,
                                                                           int transactions, std::int64_t& start,
                                                                           std::int64_t& now, bool& read)
{
    std::vector<ONLINE_USERINFO> entries;
    CVDBAdmin adminCalls(session);
    std::vector<CVDBAdmin::ONLINEUSER> users;
    if (admin) {
        read = adminCalls.GetOnlineUser(&start, &now, &users);
    } else {
        std::vector<CVDBAdmin::ONLINEUSER> listed;
        read = adminCalls.GetOnlineUser(&start, &now, &listed);
        // The console's own sessions: its login connection, then what its pools hold.
        CVDBAdmin::ONLINEUSER own;
        // The login connection is added unconditionally, so this branch does not return an empty
        // list. Address, times and file counts are not known on this side and are filled in from
        // the server's list below.
        own.sessionId = server->GetSessionID();
        own.userId = server->GetUser().GetID();
        own.application = server->GetAppName();
        own.priority = server->GetSessionPriority();
        own.access = server->GetSessionAccess();
        own.notifications = server->GetReceiveNotification();
        users.push_back(own);
        KezServers::AppendOnlineUsersOfPools(GetCurrentServer(), users);
        // Where from and since when as the server keeps it: it lists a user's own sessions
        // with their details.
        for (CVDBAdmin::ONLINEUSER& user : users) {
            const auto found = std::find_if(listed.begin(), listed.end(), [&](const CVDBAdmin::ONLINEUSER& entry) {
                return entry.sessionId == user.sessionId;
            });
            // A session that the server did not list stays in the result with its default details
            // instead of being dropped.
            if (found == listed.end())
                continue;
            user.hostAddress = found->hostAddress;
            user.loginTime = found->loginTime;
            user.lastActivity = found->lastActivity;
            user.openFiles = found->openFiles;
            user.lockedFiles = found->lockedFiles;
        }
    }
    entries.reserve(users.size());
    for (CVDBAdmin::ONLINEUSER& user : users) {
        ONLINE_USERINFO info;
        // The record is moved out, so from here on the session id has to be read from info and not
        // from user.
        info.user = std::move(user);
        info.transactionCount = transactions;
        // Zero is the request to ask, and costs one call to the server for each session; -50 and
        // -100 are passed through unchanged as the marks for not asked and unknown.
        if (transactions == 0)
            info.transactionCount = adminCalls.GetSessionTransactionCount(info.user.sessionId);
        entries.push_back(std::move(info));
    }
    return entries;
}

// Brings the window up to date for the current server and takes one of three ways: no server, a
// user who may not see the sessions, or the session list itself. It expects PrepareTable to have
// set up the matching table before.
void CDlgOnlineUsers::RefreshList()
{
    // Taken before any row is added or removed. Zero means a freshly prepared or cleared list, and
    // texts that stay the same between refreshes are written only then.
    const std::size_t oldCount = m_lcSessions.GetRowCount();
    CKezDbServer* server = CurrentServer();
    if (!server) {
        const bool noServers = m_cbServer.GetCount() == 0;
        // This branch adds its row on every call, so the old rows have to go first or the sentence
        // would pile up.
        m_lcSessions.DeleteAllRows();
        ForgetShownSessions();
        AddInfoRow(noServers ? L"You cannot see any sessions here, because you are not connected to any server."
                             : L"You cannot see any sessions here, because you have not selected any server.");
        SetStatusText(0, noServers ? L"No server available." : L"No server selected.");
        DisableMessageField(noServers ? L"You cannot send a message, because you are not connected to any server."
                                      : L"You cannot send a message, because you have not selected any server.");
        return;
    }
    const std::uint16_t serverId = GetCurrentServer();
    const bool admin = IsUserAdministrator(server);
    if (!admin && !m_bPooledMode) {
        // The explanation is written once; later refreshes find its rows in the list and only
        // bring the running time up to date.
        if (oldCount == 0) {
            AddInfoRow(L"You cannot see any sessions here, because you are not logged in as an administrator on "
                       L"server '" +
                       server->GetServerName() + L"'.");
            if (m_bShutdownMode) {
                const CKezDbI::EServerType type = server->GetServerType();
                AddInfoRow(type == CKezDbI::eServerTypeReplication
                               ? L"For the very same reason you also may not emergency shutdown this server."
                           : type == CKezDbI::eServerTypeMain
                               ? L"For the very same reason you also may not shutdown the cluster configured with "
                                 L"this server."
                               : L"For the very same reason you also may not shutdown this server.");
            }
            SetStatusText(0, std::wstring());
            DisableMessageField(L"You cannot send a message, because you are not logged in as an administrator.");
        }
        CVAcquireExecuteSession borrowed(
            serverId, L"CDlgOnlineUsers::RefreshList: CVDBAdmin::GetOnlineUser (just for server start time)", nullptr);
        if (CKezDbServerBase* session = borrowed.GetSession()) {
            std::int64_t start = 0;
            std::int64_t now = 0;
            // No session list is requested here, only the server's two times.
            if (CVDBAdmin(session).GetOnlineUser(&start, &now, nullptr)) {
                SetRunningSince(start, now);
                // The old count is tested and not the present one, because the info rows added
                // above have already filled the list.
                if (oldCount == 0)
                    SetStartedAt(start);
            }
        }
        return;
    }

    // Three states go to ReadEntries: -50 while the column is not displayed, 0 to have each
    // session asked, and -100 when the server lacks the feature, which shows the column's null
    // text.
    int transactions = kTransactionsNotAsked;
    std::wstring purpose = L"CDlgOnlineUsers::RefreshList: CVDBAdmin::GetOnlineUser";
    if (!admin) {
        purpose += L" (just for server start time)";
    } else if (m_lcSessions.IsColumnDisplayed(CRowKezDbSession::eColTransactionCount)) {
        if (server->Supports(CKezDbI::eFeatureSessionTransactionCount)) {
            transactions = 0;
            purpose += L" + CVDBAdmin::GetSessionTransactionCount";
        } else {
            transactions = kTransactionsUnknown;
        }
    }
    std::vector<ONLINE_USERINFO> entries;
    std::int64_t start = 0;
    std::int64_t now = 0;
    bool read = false;
    {
        // The inner scope ends the borrowing as soon as the entries are read, so the session is
        // not held while rows are built and sorted.
        CVAcquireExecuteSession borrowed(serverId, purpose, nullptr);
        CKezDbServerBase* session = borrowed.GetSession();
        // Without a session the list keeps its present content, and a later refresh tries again.
        if (!session)
            return;
        entries = ReadEntries(server, session, admin, transactions, start, now, read);
    }
    // After a failed read both times may still be zero, and the texts would be made from them.
    if (read) {
        SetRunningSince(start, now);
        if (oldCount == 0)
            SetStartedAt(start);
    }

    // Only the administrator's way can end up here, as ReadEntries otherwise always includes the
    // login connection. With no old rows there is nothing to clear.
    if (entries.empty()) {
        if (oldCount > 0) {
            ClearList(L"No sessions running...");
            DisableMessageField(L"You cannot send a message, because there are no sessions running.");
        }
        return;
    }
    // Only a locked field is emptied, because it holds a reason text. An enabled one may hold a
    // message the user is writing, which a refresh must not wipe.
    if (!m_reMessage.IsWindowEnabled()) {
        m_bChangingMessage = true;
        m_reMessage.SetWindowText(L"");
        m_bChangingMessage = false;
        m_reMessage.EnableWindow(TRUE);
        UpdateSendMessageButton();
    }
    SyncSessionRows(serverId, entries, now);

    // The status line is written only when the number of sessions differs from the rows before the
    // sync; after PrepareTable or ClearList it is compared with zero.
    if (entries.size() != oldCount) {
        wchar_t text[64];
        if (entries.size() == 1)
            std::swprintf(text, 64, L"1 session running...");
        else
            std::swprintf(text, 64, L"%ld sessions running...", static_cast<long>(entries.size()));
        SetStatusText(0, text);
    }
}

// Compares the entries with the rows by session id and touches only what differs. Shown rows are
// updated first while their indexes still hold, then gone rows are deleted, then new ones are
// inserted, and at the end the list is sorted or redrawn at most as far as needed.
void CDlgOnlineUsers::SyncSessionRows(std::uint16_t serverId, const std::vector<ONLINE_USERINFO>& entries,
                                      std::int64_t now)
{
    CVListCtrl& list = m_lcSessions;
    // Indexes into the rows are used below as indexes into the control too, so nothing is done
    // while the two counts disagree.
    if (static_cast<std::size_t>(list.GetItemCount()) != list.GetRowCount())
        return;
    // This is a reference to the list's own rows: after the deletion and the insertion below it
    // shows the new content, so anything needed from before must be taken earlier.
    const CVListCtrl::Rows& shown = list.GetRows();
    std::unordered_map<long, std::size_t> shownAt;
    shownAt.reserve(shown.size());
    // Rows of another kind, such as info rows, get no entry here; they are never marked as kept
    // and so leave the list with the gone sessions.
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (const auto* row = dynamic_cast<const CRowKezDbSession*>(shown[i]))
            shownAt.emplace(row->GetSessionId(), i);

    // The columns whose change calls for sorting again, when the list is sorted by them.
    std::set<unsigned> resortColumns;
    // The time since login is not watched, although it changes on each refresh: it grows by the
    // same amount in every row with a login time, which leaves their order as it was.
    for (unsigned id : {CRowKezDbSession::eColLastActivityBefore, CRowKezDbSession::eColOpenFiles,
                        CRowKezDbSession::eColLockedFiles, CRowKezDbSession::eColLastActivity})
        if (list.IsSortColumn(static_cast<std::int32_t>(id)))
            resortColumns.insert(id);

    // Collects the record for the next refresh and replaces the old one at the end. It refers to
    // rows by pointer and not by index, so sorting does not upset it.
    std::unordered_map<long, SShownSession> next;
    next.reserve(entries.size());
    // Looks up each user's name once per refresh, however many sessions that user has.
    std::unordered_map<unsigned short, std::wstring> userNames;
    std::vector<bool> kept(shown.size(), false);
    CVListCtrl::SyncRows added;
    bool changed = false;
    bool resort = false;
    for (const ONLINE_USERINFO& entry : entries) {
        const long sessionId = entry.user.sessionId;
        // If a session id occurs twice in the entries, the first one counts.
        if (next.count(sessionId) != 0)
            continue;
        const auto at = shownAt.find(sessionId);
        if (at == shownAt.end()) {
            std::unique_ptr<CRowKezDbSession> row(CreateRowByONLINE_USERINFO(serverId, entry, now));
            if (added.emplace(row->GetKeyText(), row.get()).second)
                row.release();
            // The row pointer stays null for now, since the list will hold a clone and not the row
            // built here; it is filled in after the insertion.
            next.emplace(sessionId, SShownSession{nullptr, entry});
            continue;
        }
        kept[at->second] = true;
        auto* row = static_cast<CRowKezDbSession*>(shown[at->second]);
        auto last = m_shownSessions.find(sessionId);
        // In these cases the remembered entry does not tell what the row shows: the session was
        // never recorded, its row is another object, or a value has changed that is not assigned
        // in place.
        if (last == m_shownSessions.end() || last->second.row != row ||
            !KeepsItsFixedValues(last->second.entry, entry)) {
            const std::unique_ptr<CRowKezDbSession> fresh(CreateRowByONLINE_USERINFO(serverId, entry, now));
            // The shown row stays the same object and only takes over the fresh values. The result
            // does not tell which column changed, so any change asks for a sort as soon as one of
            // the watched columns is a sort key.
            if (row->UpdateFrom(*fresh, false)) {
                changed = true;
                resort = resort || !resortColumns.empty();
            }
            next.emplace(sessionId, SShownSession{row, entry});
            continue;
        }

        // The values that change while the session runs, assigned in place.
        const CVDBAdmin::ONLINEUSER& user = entry.user;
        const auto userId = static_cast<unsigned short>(user.userId);
        auto name = userNames.find(userId);
        // The name is fetched again although the user id is the same, because a user can be
        // renamed while the session runs.
        if (name == userNames.end())
            name =
                userNames.emplace(userId, userId == 0 ? std::wstring() : CVQZServersData::GetUserName(serverId, userId))
                    .first;
        bool rowChanged = false;
        // Sets one value and notes what follows from it. If the list is sorted by open files and a
        // count goes from 2 to 3, a new sort is due; a change in a column that is not watched only
        // calls for a redraw.
        const auto assign = [&](unsigned columnId, const auto& value) {
            bool differs = false;
            row->SetColumn(columnId, value, &differs);
            if (differs) {
                rowChanged = true;
                resort = resort || resortColumns.count(columnId) != 0;
            }
        };
        assign(CRowKezDbSession::eColUserName, name->second);
        assign(CRowKezDbSession::eColLoggedInSince, Elapsed(user.loginTime, now));
        assign(CRowKezDbSession::eColLastActivityBefore, Elapsed(user.lastActivity, now));
        assign(CRowKezDbSession::eColOpenFiles, static_cast<long>(user.openFiles));
        assign(CRowKezDbSession::eColLockedFiles, static_cast<long>(user.lockedFiles));
        assign(CRowKezDbSession::eColLastActivity, CTimeVQZA(user.lastActivity));
        // For the two marks there is nothing to assign: KeepsItsFixedValues has made sure that the
        // row was built with the same mark.
        if (IsTransactionCount(entry.transactionCount))
            assign(CRowKezDbSession::eColTransactionCount, static_cast<long>(entry.transactionCount));
        changed = changed || rowChanged;
        // Moves the whole map node over, so the strings of the entry are not copied. Only the
        // fields that can differ are updated, as the others were just found equal; the iterator
        // must not be used with the old map afterwards.
        auto node = m_shownSessions.extract(last);
        node.mapped().entry.user.lastActivity = user.lastActivity;
        node.mapped().entry.user.openFiles = user.openFiles;
        node.mapped().entry.user.lockedFiles = user.lockedFiles;
        node.mapped().entry.transactionCount = entry.transactionCount;
        next.insert(std::move(node));
    }

    std::set<std::uint64_t> gone;
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (!kept[i])
            gone.insert(i);
    // Needed because shown shrinks with the deletion. If 2 of 5 rows go, the list is asked whether
    // the rest needs sorting; if all 5 go, there is no rest to sort.
    const std::size_t countBefore = shown.size();
    if (!gone.empty()) {
        list.DeleteRowsAt(gone, true, true);
        resort = resort ||
                 (gone.size() < countBefore &&
                  CVListCtrl::NeedsResortAfterDeletion(list.GetSortKeys(), list.GetColumnSet(), list.GetColumnSets()));
    }
    if (!added.empty()) {
        // Inserts clones of the new rows and sorts with them.
        list.SyncRowsByKey(added, false, false, resort);
        // Finds the clones the list has made and records them. With the pointers left null, the
        // next refresh would take each new session for unrecorded and build a full row for it
        // again.
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (const auto* row = dynamic_cast<const CRowKezDbSession*>(shown[i])) {
                const auto entry = next.find(row->GetSessionId());
                if (entry != next.end() && !entry->second.row)
                    entry->second.row = row;
            }
    } else if (resort) {
        list.Sort(true);
    } else if (changed && !shown.empty()) {
        // Values assigned in place still have to be painted. The last index is inclusive, so 8
        // rows give 0 to 7, and the check for an empty list avoids a last index of -1.
        list.RedrawItems(0, static_cast<int>(shown.size()) - 1);
    }
    // Done last, as the loop above still reads the old record; what is left in it belongs to
    // sessions that are gone or were recorded anew.
    m_shownSessions = std::move(next);
}
