/*
 * Lists the users of one server or of all servers and keeps the rows current while they are shown.
 * DoSearch cleans up, registers for each server's user changes and fills the list from the cached
 * users; the notification handlers then change single rows, and DoClean ends the registrations.
 * m_usServerId and m_setRegistered are the shared state: a notification counts only while the
 * first is not 0 and the second holds its server. Commands group the selected rows by server,
 * check the rights there and open the user dialog through DoEdit.
 */
#include "gui/users/UsersView.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/controls/ProgressWindow.h"
#include "gui/explore/search/VThreadDBSearchExMessages.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/users/DlgWaitForActionLog.h"
#include "gui/users/UsersFrame.h"
#include "gui/users/UsersToolBar.h"
#include "gui/users/UsersWindowsSeam.h"

#include <QCursor>

#include <algorithm>

using namespace kez::users;

IMPLEMENT_DYNCREATE(CUsersView, "CUsersView", CView)

namespace {

// "Yes" or "No".
struct ADTexterDataYesNo
{
    std::wstring& GetText(std::wstring& out, const bool& value) const
    {
        out = value ? L"Yes" : L"No";
        return out;
    }
};

kez::ui::MenuTemplateItem Popup(const wchar_t* editText, bool several)
{
    const wchar_t* deleteText = several ? L"&Delete selected users...\tDel" : L"&Delete selected user...\tDel";
    return kez::ui::MenuPopup(L"", {kez::ui::MenuItem(ID_USERS_VIEW_NEW, L"&Create new user...\tF6"),
                                    kez::ui::MenuSeparator(), kez::ui::MenuItem(ID_USERS_VIEW_EDIT, editText),
                                    kez::ui::MenuSeparator(), kez::ui::MenuItem(ID_USERS_VIEW_DELETE, deleteText)});
}

// PrepareContextMenu picks the popup by position, so the order is fixed: 0 edit one, 1 edit
// several, 2 view one, 3 view several.
const kez::ui::CMenuTemplateRegistrar g_usersMenu(kUsersMenu, {
                                                                  Popup(L"&Edit selected user...\tF4", false),
                                                                  Popup(L"&Edit selected users...\tF4", true),
                                                                  Popup(L"&View selected user...\tF4", false),
                                                                  Popup(L"&View selected users...\tF4", true),
                                                              });

// Null for no server and for all servers, so a permission check on the result fails without a
// special case.
CKezDbServer* SingleServer(std::uint16_t serverId)
{
    if (serverId == 0 || serverId == CCbServerBase::kAllServers)
        return nullptr;
    CKezDbServers* servers = CKezDbServers::Instance();
    return servers ? servers->GetServer(serverId) : nullptr;
}

// Can be null, so callers test the result before they build text from it.
const std::wstring* RegisteredName(std::uint16_t serverId)
{
    CKezDbServers* servers = CKezDbServers::Instance();
    return servers ? servers->GetServerName(serverId) : nullptr;
}

// A list row of the server from the columns of a cached or notified user.
CRowDbUser* MakeUserRow(std::uint16_t serverId, unsigned short userId, const std::wstring& name, bool active,
                        unsigned short rights, const std::wstring& fullName, unsigned short groupId)
{
    // A failed allocation is passed on as null. A row that is returned belongs to the caller until
    // the list has accepted it.
    auto* row = new (std::nothrow) CRowDbUser(userId, RegisteredName(serverId));
    if (!row)
        return nullptr;
    row->AddColumn(CRowDbUser::eColName, name);
    row->AddColumn(CRowDbUser::eColActive, active);
    row->AddColumn(CRowDbUser::eColRights, rights);
    row->AddColumn(CRowDbUser::eColFullName, fullName);
    row->AddColumn(CRowDbUser::eColGroupId, groupId);
    row->SetGroupNameReference(serverId);
    return row;
}

// The server name comes from serverId, as registered here, and not from the source row.
CRowDbUser* MakeUserRow(std::uint16_t serverId, const CRow& source)
{
    return MakeUserRow(serverId, source.GetColumn<unsigned short>(CRowDbUser::eColId),
                       source.GetColumn<std::wstring>(CRowDbUser::eColName),
                       source.GetColumn<bool>(CRowDbUser::eColActive),
                       source.GetColumn<unsigned short>(CRowDbUser::eColRights),
                       source.GetColumn<std::wstring>(CRowDbUser::eColFullName),
                       source.GetColumn<unsigned short>(CRowDbUser::eColGroupId));
}

// ON_REGISTERED_MESSAGE stores the address of its message variable, so the ids must sit in
// variables of static lifetime and can't be given as calls.
const UINT g_uiActionLogDone = CDlgActionLog::GetMessageIdActionLogDone();
const UINT g_uiOwnerSet = CUsersView::GetMessageIdOwnerSet();

} // namespace

BEGIN_MESSAGE_MAP(CUsersView, CResizableFormView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_NOTIFY(NM_DBLCLK, kUsersListId, &CUsersView::OnDblclkLcUsers)
ON_NOTIFY(NM_RCLICK, kUsersListId, &CUsersView::OnRclickLcUsers)
ON_COMMAND(ID_USERS_VIEW_EDIT, &CUsersView::OnCommandEdit)
ON_COMMAND(ID_USERS_VIEW_NEW, &CUsersView::OnCommandNew)
ON_COMMAND(ID_USERS_VIEW_DELETE, &CUsersView::OnCommandDelete)
ON_REGISTERED_MESSAGE(IVUserChangedReceiverWin::m_stcuiMessageIdAdded, &CUsersView::OnUserAdded)
ON_REGISTERED_MESSAGE(IVUserChangedReceiverWin::m_stcuiMessageIdModified, &CUsersView::OnUserModified)
ON_REGISTERED_MESSAGE(IVUserChangedReceiverWin::m_stcuiMessageIdDeleted, &CUsersView::OnUserDeleted)
ON_REGISTERED_MESSAGE(SDBSearchExMessages::m_stcuiAddRowFiles, &CUsersView::OnOwnerSearchRows)
ON_REGISTERED_MESSAGE(SDBSearchExMessages::m_stcuiFinished, &CUsersView::OnOwnerSearchFinished)
ON_REGISTERED_MESSAGE(SDBSearchExMessages::m_stcuiProgress, &CUsersView::OnOwnerSearchProgress)
ON_REGISTERED_MESSAGE(SDBSearchExMessages::m_stcuiDone, &CUsersView::OnOwnerSearchProgress)
ON_REGISTERED_MESSAGE(g_uiActionLogDone, &CUsersView::OnActionLogDone)
ON_REGISTERED_MESSAGE(g_uiOwnerSet, &CUsersView::OnOwnerSet)
END_MESSAGE_MAP()

CUsersView::CUsersView() : CVViewWithFrameSimpleBase<CUsersFrame>(kUsersViewTemplate), m_receiver(m_hWnd) {}

// Repeats the cleanup of OnDestroy for a view whose window never came to that point. OnDestroy
// clears m_pProgress, so the same progress window isn't closed twice.
CUsersView::~CUsersView()
{
    if (m_bBusy)
        m_bStop = true;
    m_pWaitDialog.reset();
    CloseProgressWindow(m_pProgress);
    m_pProgress = nullptr;
    // Rows still held here belong to the view, and nothing else frees them.
    for (CRowFiles* row : m_setFoundFiles)
        delete row;
    m_setFoundFiles.clear();
}

BOOL CUsersView::PreCreateWindow(CREATESTRUCT& cs)
{
    // A window class without a background brush isn't erased before painting. The list covers the
    // whole client area, so erasing would only add flicker.
    cs.lpszClass = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
    return CVResizableFormViewWithNoScrollbars::PreCreateWindow(cs);
}

int CUsersView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Negative sizes are raised to 0, so the list never starts with an inverted rectangle.
    RECT client{0, 0, std::max(lpCreateStruct->cx, 0), std::max(lpCreateStruct->cy, 0)};
    // With LVS_OWNERDATA the control stores no items itself: it must be told the row count and
    // asks for the texts. Returning -1 on failure makes the creation of the view fail too.
    if (!m_lcUsers.Create(L"ListView", nullptr,
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, client,
                          this, kUsersListId))
        return -1;
    // Called directly, and only after the list exists, because it anchors the list window and sets
    // its columns.
    OnInitDialog();
    return 0;
}

BOOL CUsersView::OnInitDialog()
{
    // Tied to the top left and bottom right corners, the list grows and shrinks with the view.
    AddAnchor(m_lcUsers.GetSafeHwnd(), TOP_LEFT, BOTTOM_RIGHT);
    m_lcUsers.SetExtendedStyle(m_lcUsers.GetExtendedStyle() | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT);
    // One user on one server has one row. The notification handlers rely on this when they look up
    // a row by its key.
    m_lcUsers.SetUniqueKeyMode(CVListCtrl::eKeyModeUnique);
    DefineColumns();
    m_lcUsers.DisplayAllColumns();
    // Only the sort order is set here, as the list is still empty; DoSearch sorts the rows once it
    // has entered them.
    m_lcUsers.SortByColumn(CRowDbUser::eColName, /*resort=*/false, /*addKey=*/false, /*removeKey=*/false,
                           /*ascending=*/true);
    return TRUE;
}

void CUsersView::OnInitialUpdate()
{
    CVResizableFormViewWithNoScrollbars::OnInitialUpdate();
    // SWP_FRAMECHANGED makes Windows work out the frame again; without it the removed edge could
    // stay visible.
    ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
}

// The order matters: the stop flag comes first, then the dialogs close, and DoClean ends the
// registrations and empties the list while the windows still exist. The base class goes last.
void CUsersView::OnDestroy()
{
    m_bStop = true;
    DestroyWaitDialog();
    CloseProgressWindow(m_pProgress);
    m_pProgress = nullptr;
    DoClean();
    CResizableFormView::OnDestroy();
}

void CUsersView::OnSize(UINT nType, int cx, int cy)
{
    // Packs the size back into the form of WM_SIZE, with the width in the low word and the height
    // in the high word.
    HandleSize(nType, MAKELPARAM(cx, cy));
}

void CUsersView::DefineColumns()
{
    const KezAD::ADTexterBase& plainTexter = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainLesser = KezAD::GetPlainLesser();
    const ADLesser<std::wstring, ADLesserDataCaseRegarding> textLesser(ADLesserDataCaseRegarding(true));
    const ADTexter<bool, ADTexterDataYesNo> yesNoTexter;
    const ADTexter<unsigned short, ADTexterDataAccess> accessTexter;
    const ADLesser<unsigned short, ADLesserDataAccess> accessLesser;
    const ADTexter<unsigned short, ADTexterDataUnformatted> digitsTexter;

    // The entries hold references to the texters and lessers above, so this table must not outlive
    // them.
    struct SColumn
    {
        std::int32_t id;
        const wchar_t* title;
        std::uint32_t width;
        bool right;
        bool removable;
        const KezAD::ADTexterBase& texter;
        const KezAD::ADLesserBase& lesser;
    };
    // ID is the only column that can't be removed. Group ID starts with width 0 and so takes no
    // room at first.
    const SColumn columns[] = {
        {CRowDbUser::eColServerName, L"Server", 150, false, true, plainTexter, textLesser},
        {CRowDbUser::eColName, L"Nick name", 120, false, true, plainTexter, textLesser},
        {CRowDbUser::eColFullName, L"Full name", 150, false, true, plainTexter, textLesser},
        {CRowDbUser::eColGroupName, L"Group", 150, false, true, plainTexter, textLesser},
        {CRowDbUser::eColActive, L"Active", 50, false, true, yesNoTexter, plainLesser},
        {CRowDbUser::eColRights, L"Access rights (U/G/W)", 120, false, true, accessTexter, accessLesser},
        {CRowDbUser::eColId, L"ID", 40, true, false, digitsTexter, plainLesser},
        {CRowDbUser::eColGroupId, L"Group ID", 0, true, true, digitsTexter, plainLesser},
    };
    CVListCtrl::ColumnDefinitions definitions;
    for (const SColumn& column : columns)
        definitions.emplace_back(column.id, SVListCtrlColumn::Plain(column.id, column.title, column.width,
                                                                    column.right ? SVListCtrlColumn::kAlignRight
                                                                                 : SVListCtrlColumn::kAlignLeft,
                                                                    column.removable, column.texter, column.lesser));
    m_lcUsers.SetColumns(definitions);
}

// ---- Frame, toolbar and status bar ----

CVUsersToolBar* CUsersView::GetcpUsersToolBar()
{
    CUsersFrame* frame = GetFrame();
    return frame ? frame->GetUsersToolBar() : nullptr;
}

CFMFCStatusBar* CUsersView::GetpStatusBar()
{
    CUsersFrame* frame = GetFrame();
    return frame ? frame->GetUsersStatusBar() : nullptr;
}

// A row knows its server only by name, so the name is compared with those of the connected
// servers. The result is 0 for an empty name or a server that is no longer connected.
std::uint16_t CUsersView::ServerIdOfRow(const CRow& row)
{
    const std::wstring& name = row.GetColumn<std::wstring>(CRowDbUser::eColServerName);
    if (name.empty())
        return 0;
    CKezDbServers* servers = CKezDbServers::Instance();
    if (!servers)
        return 0;
    for (const auto& [id, server] : CKezDbServers::GetConnectedServers()) {
        if (const std::wstring* registered = servers->GetServerName(id); registered && *registered == name)
            return id;
    }
    return 0;
}

// ---- Receiver ----

void CUsersView::RegisterReceiver(std::uint16_t serverId)
{
    // Keeps it to one registration for each server, however often this is called.
    if (m_setRegistered.contains(serverId))
        return;
    CKezDbManagerShellApp* app = GetKezDbManagerShellApp();
    // The id is noted only after success, so a failed registration can be tried again and is never
    // removed as if it existed.
    if (app && app->AddUserChangedReceiver(serverId, &m_receiver, true, nullptr, true))
        m_setRegistered.insert(serverId);
}

void CUsersView::UnregisterReceiver(std::uint16_t serverId)
{
    // Erasing comes first: it shows whether there is anything to remove, and it makes the handlers
    // ignore notifications of this server that are already queued.
    if (m_setRegistered.erase(serverId) == 0)
        return;
    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp())
        app->RemoveUserChangedReceiver(serverId, &m_receiver);
}

// ---- The list ----

void CUsersView::DoSearch()
{
    CVUsersToolBar* toolBar = GetcpUsersToolBar();
    CFMFCStatusBar* statusBar = GetpStatusBar();
    // Returns before DoClean, so a missing bar leaves the present list untouched.
    if (!toolBar || !statusBar)
        return;
    // Must come before m_usServerId is set, because DoClean puts it back to 0.
    DoClean();
    m_usServerId = toolBar->GetSelectedServer();
    if (m_usServerId == 0)
        return;
    std::set<std::uint16_t> serverIds;
    if (m_usServerId == CCbServerBase::kAllServers) {
        CCbServerBase::GetServersOfCb(toolBar->GetServerCombo(), serverIds);
        // The combo's entry for all servers and the value 0 are not servers and can't be read.
        serverIds.erase(CCbServerBase::kAllServers);
        serverIds.erase(0);
    } else {
        serverIds.insert(m_usServerId);
    }
    // A group id has a meaning only on its own server, so the filter is off when all servers are
    // shown.
    const std::uint16_t groupId = m_usServerId == CCbServerBase::kAllServers ? 0 : toolBar->GetSelectedGroup();
    CVQZServersData* registry = KezServerData::GetServersData();
    // Painting stays off until all servers are entered. Nothing between here and SetRedraw(TRUE)
    // may return, or the list would stay frozen.
    m_lcUsers.SetRedraw(FALSE);
    for (std::uint16_t serverId : serverIds) {
        // Registered before the read, so that no change between the two is lost; one that
        // came before the read is found in the read anyway.
        RegisterReceiver(serverId);
        const std::wstring* name = RegisteredName(serverId);
        CVQZServerData* data = registry ? registry->GetServerData(serverId) : nullptr;
        // Rows straight from the cache's entries (no copy of the cache), entered at once.
        CVListCtrl::Rows rows;
        if (data && name)
            data->m_Users.ForEachUser([&](unsigned short id, const CVRowDbUserData& user) {
                // With group 3 chosen, a user of group 5 is passed over and the walk goes on; with
                // 0, each user gets a row.
                if (groupId != 0 && user.GetGroupId() != groupId)
                    return true;
                CRowDbUser* row = MakeUserRow(serverId, id, user.GetName(), user.IsActive(), user.GetRights(),
                                              user.GetFullName(), user.GetGroupId());
                if (!row)
                    return false;
                rows.push_back(row);
                return true;
            });
        // The load state is tested after the walk, so rows from a cache that isn't fully loaded
        // are dropped again. They are still owned here and must be deleted. The other servers are
        // read all the same.
        if (!data || !name || data->m_Users.GetLoadState() != CVQZServerDataBase::eLoaded) {
            for (CRowForVListCtrl* row : rows)
                delete row;
            statusBar->SetPaneText(
                0, (L"Failed to read users on server '" + (name ? *name : std::wstring()) + L"'").c_str());
            continue;
        }
        // A false result can mean that only part of the rows was taken. A row that the list finds
        // as itself is now the list's own; one for which it finds another row or none was refused
        // and is deleted here. Deleting an accepted row would leave the list with a dangling
        // pointer.
        if (!m_lcUsers.AddRows(rows, /*updateCount=*/false))
            for (CRowForVListCtrl* row : rows)
                if (m_lcUsers.FindMatchingRow(*row) != row)
                    delete row;
    }
    UpdateStatusBar(statusBar, toolBar);
    // AddRows was told not to update the count, so the control learns it once for all servers.
    // Sorting follows, and the single Invalidate then paints the finished order.
    m_lcUsers.SetItemCountEx(static_cast<int>(m_lcUsers.GetRowCount()), LVSICF_NOINVALIDATEALL);
    m_lcUsers.Sort(false);
    m_lcUsers.SetRedraw(TRUE);
    m_lcUsers.Invalidate();
}

void CUsersView::DoClean()
{
    // Walks a copy, because UnregisterReceiver erases from m_setRegistered and would invalidate
    // the loop's iterator.
    for (std::uint16_t serverId : std::set<std::uint16_t>(m_setRegistered))
        UnregisterReceiver(serverId);
    // Nothing was shown, so rows and status text need no reset; the registrations above are ended
    // in any case.
    if (m_usServerId == 0 && m_lcUsers.GetRowCount() == 0)
        return;
    m_usServerId = 0;
    if (m_lcUsers.GetSafeHwnd())
        m_lcUsers.DeleteAllRows();
    ResetStatusBar();
}

// Bars passed as null are looked up. With 12 users of group Sales on server alpha, the text
// becomes "12 users on server 'alpha' belonging to group 'Sales'". A name that can't be found
// leaves out its part.
void CUsersView::UpdateStatusBar(CFMFCStatusBar* statusBar, CVUsersToolBar* toolBar)
{
    if (!statusBar)
        statusBar = GetpStatusBar();
    if (!toolBar)
        toolBar = GetcpUsersToolBar();
    if (!statusBar)
        return;
    std::wstring text = KezUtilities::FormatNumber(static_cast<std::uint64_t>(m_lcUsers.GetRowCount())) + L" users";
    if (m_usServerId == CCbServerBase::kAllServers) {
        text += L" on all servers";
    } else if (m_usServerId != 0) {
        if (const std::wstring* name = RegisteredName(m_usServerId))
            text += L" on server '" + *name + L"'";
        if (const std::uint16_t groupId = toolBar ? toolBar->GetSelectedGroup() : 0; groupId != 0) {
            const std::wstring group = CVQZServersData::GetGroupName(m_usServerId, groupId);
            if (!group.empty())
                text += L" belonging to group '" + group + L"'";
        }
    }
    statusBar->SetPaneText(0, text.c_str());
}

void CUsersView::ResetStatusBar()
{
    // DoClean also runs while the window is being destroyed, when the status bar may have lost its
    // window already.
    if (CFMFCStatusBar* statusBar = GetpStatusBar(); statusBar && statusBar->GetSafeHwnd())
        statusBar->SetPaneText(0, L"");
}

void CUsersView::HandlePreDetachServer(CKezDbServer* server)
{
    if (!server) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CUsersView: no server to detach", true);
        return;
    }
    // Only a list of all servers loses part of its rows here. The list of a single server is
    // replaced as a whole by DoSearch.
    if (m_usServerId != CCbServerBase::kAllServers)
        return;
    const std::uint16_t serverId = CKezDbServerList::FindServerId(server);
    if (serverId == 0 || serverId == CCbServerBase::kAllServers) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"CUsersView: the detached server has no id", true);
        return;
    }
    // Done before the test for closing, so the registration ends even when the rows are left
    // alone.
    UnregisterReceiver(serverId);
    CKezDbManagerShellApp* app = GetKezDbManagerShellApp();
    if (auto* main = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr; main && main->IsCloseInProgress())
        return;
    const std::wstring* name = RegisteredName(serverId);
    std::set<std::uint64_t> indices;
    const CVListCtrl::Rows& rows = m_lcUsers.GetRows();
    // Positions are gathered first and removed in one call. Deleting inside the loop would shift
    // the rest: with matches at 1 and 3, removing 1 moves the other match to 2. Without a
    // registered name no row matches.
    for (std::uint64_t index = 0; index < rows.size(); ++index) {
        if (name && rows[index]->GetColumn<std::wstring>(CRowDbUser::eColServerName) == *name)
            indices.insert(index);
    }
    m_lcUsers.DeleteRowsAt(indices);
    UpdateStatusBar();
}

void CUsersView::ShowServerAndGroup(std::uint16_t serverId, std::uint16_t groupId)
{
    CVUsersToolBar* toolBar = GetcpUsersToolBar();
    if (!toolBar)
        return;
    toolBar->SelectServer(serverId);
    // Refresh fills the group combo for the new server, so SelectGroup can find the group only
    // afterwards. The refill restores a group of the same name; a second search is needed only if
    // that isn't the wanted group.
    toolBar->Refresh();
    if (toolBar->GetSelectedGroup() != groupId) {
        toolBar->SelectGroup(groupId);
        DoSearch();
    }
}

void CUsersView::LoadStateOfListControl(const std::wstring& registryPath)
{
    // An empty path leaves the list as it is. The subkey must be the same as in
    // SaveStateOfListControl, or saved settings wouldn't be found again.
    if (!registryPath.empty())
        m_lcUsers.LoadSettingsFromRegistry(registryPath, L"listcontrols\\main");
}

void CUsersView::SaveStateOfListControl(const std::wstring& registryPath)
{
    if (!registryPath.empty())
        m_lcUsers.SaveSettingsToRegistry(registryPath, L"listcontrols\\main");
}

// ---- Notifications ----

LRESULT CUsersView::OnUserAdded(WPARAM wParam, LPARAM lParam)
{
    // The message hands over a heap object in wParam. Taking it into a unique_ptr at once frees it
    // on every return below, also for a malformed message.
    std::unique_ptr<CDynamicCastEnabler> record(reinterpret_cast<CDynamicCastEnabler*>(wParam));
    if (!record || lParam != 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CUsersView: a malformed user message", true);
        return 0;
    }
    const auto* message = dynamic_cast<const IVUserChangedReceiverWin::SMessageUser*>(record.get());
    // Drops notifications that were queued before DoClean or a detach ended the registration.
    if (!message || m_usServerId == 0 || !m_setRegistered.contains(message->serverId))
        return 0;
    CRowDbUser* row = MakeUserRow(message->serverId, message->row);
    if (!row)
        return 0;
    // The selection is saved by key, because inserting a row shifts the positions behind it.
    std::set<std::wstring> selected;
    m_lcUsers.GetSelectedRowKeys(&selected, false);
    // Refused, for instance, when DoSearch has already read this user between registering and
    // handling the notification. The row then still belongs to this method.
    if (!m_lcUsers.InsertRow(row, /*updateCount=*/true)) {
        delete row;
        return 0;
    }
    m_lcUsers.SelectRowsByKey(selected, true, true);
    UpdateStatusBar();
    return 0;
}

LRESULT CUsersView::OnUserModified(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<CDynamicCastEnabler> record(reinterpret_cast<CDynamicCastEnabler*>(wParam));
    if (!record || lParam != 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CUsersView: a malformed user message", true);
        return 0;
    }
    const auto* message = dynamic_cast<const IVUserChangedReceiverWin::SMessageUser*>(record.get());
    if (!message || m_usServerId == 0 || !m_setRegistered.contains(message->serverId))
        return 0;
    // Serves both as the search key and as the source of the new values, and is freed at the end.
    std::unique_ptr<CRowDbUser> fresh(MakeUserRow(message->serverId, message->row));
    if (!fresh)
        return 0;
    CRowForVListCtrl* existing = m_lcUsers.FindMatchingRow(*fresh);
    // The user may be absent from the list because of the group filter; the change is then
    // ignored.
    if (!existing)
        return 0;
    // The qualified call copies only the CRow part, the columns. The row object stays the same, so
    // the list's pointer to it stays valid.
    existing->CRow::operator=(*fresh);
    m_lcUsers.RedrawRow(existing, false);
    return 0;
}

LRESULT CUsersView::OnUserDeleted(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<CDynamicCastEnabler> record(reinterpret_cast<CDynamicCastEnabler*>(wParam));
    if (!record || lParam != 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CUsersView: a malformed user message", true);
        return 0;
    }
    const auto* message = dynamic_cast<const IVUserChangedReceiverWin::SMessageUserPK*>(record.get());
    if (!message || m_usServerId == 0 || !m_setRegistered.contains(message->serverId))
        return 0;
    // A deletion brings only the user id. Together with the server name it forms the key, so the
    // other columns aren't needed for the lookup.
    const CRowDbUser key(message->row.GetUserID(), RegisteredName(message->serverId));
    CRowForVListCtrl* found = m_lcUsers.FindMatchingRow(key);
    if (!found)
        return 0;
    // The keys are read before the deletion, while the positions still fit the selected rows.
    std::set<std::wstring> selected;
    m_lcUsers.GetSelectedRowKeys(&selected, false);
    m_lcUsers.DeleteRowByPointer(found);
    m_lcUsers.SelectRowsByKey(selected, true, true);
    UpdateStatusBar();
    return 0;
}

// ---- Permissions ----

bool CUsersView::IsAdministratorOnServer(const CKezDbServerBase* server)
{
    // A null server counts as no permission, so callers can pass the result of SingleServer
    // unchecked.
    return server && CKezDbServers::CheckServerRequirements(server, CKezDbServers::kRequireAdministratorsGroup |
                                                                        CKezDbServers::kRequireNoReplication);
}

bool CUsersView::CanCreateUser()
{
    if (IsBusy())
        return false;
    CVUsersToolBar* toolBar = GetcpUsersToolBar();
    const std::uint16_t serverId = toolBar ? toolBar->GetSelectedServer() : 0;
    // With no server chosen, SingleServer gives null and the answer is false.
    if (serverId != CCbServerBase::kAllServers)
        return IsAdministratorOnServer(SingleServer(serverId));
    // With all servers shown, one server with the needed rights is enough.
    for (const auto& [id, server] : CKezDbServers::GetConnectedServers()) {
        if (IsAdministratorOnServer(server))
            return true;
    }
    return false;
}

// Returns the number of servers, not of rows: three selected users on server 2 and one on server 5
// give 2. The rows stay the property of the list, so the result may be used only until the list
// changes.
std::size_t CUsersView::GetSelectedRowsByServer(SelectionByServer& selection)
{
    selection.clear();
    const CVListCtrl::Rows& rows = m_lcUsers.GetRows();
    for (int index = m_lcUsers.GetNextItem(-1, LVNI_SELECTED); index >= 0;
         index = m_lcUsers.GetNextItem(index, LVNI_SELECTED)) {
        // The control's item count and the row store are set separately, so each position is
        // checked before it is used.
        if (static_cast<std::size_t>(index) >= rows.size())
            break;
        if (auto* row = dynamic_cast<CRowDbUser*>(rows[static_cast<std::size_t>(index)]))
            selection[ServerIdOfRow(*row)].push_back(row);
    }
    return selection.size();
}

bool CUsersView::CanEditSelectedUsers()
{
    SelectionByServer selection;
    // Editing works on one server at a time, so an empty selection and one across two servers both
    // give false.
    if (GetSelectedRowsByServer(selection) != 1)
        return false;
    return IsAdministratorOnServer(SingleServer(selection.begin()->first));
}

bool CUsersView::CanDeleteSelectedUsers()
{
    SelectionByServer selection;
    if (GetSelectedRowsByServer(selection) == 0)
        return false;
    // The opposite of CanCreateUser: here one connected server without the rights is enough to
    // refuse the whole selection.
    for (const auto& [serverId, rows] : selection) {
        CKezDbServer* server = SingleServer(serverId);
        if (server && !IsAdministratorOnServer(server))
            return false;
    }
    return true;
}

// ---- Commands ----

void CUsersView::DoEdit(int mode)
{
    if (mode == 0 && (IsBusy() || m_usServerId == 0 || !m_lcUsers.HasSelection()))
        return;
    if (mode == 1 && !CanCreateUser())
        return;
    SelectionByServer selection;
    const std::size_t servers = GetSelectedRowsByServer(selection);
    int dialogMode = 1;
    if (mode == 0)
        dialogMode = CanEditSelectedUsers() && servers == 1 ? 0 : 2;
    std::uint16_t serverId = m_usServerId;
    // When all servers are shown but the selection lies on one, that server is passed on. A
    // selection across several keeps the value for all servers.
    if (serverId == CCbServerBase::kAllServers && servers == 1)
        serverId = selection.begin()->first;
    if (dialogMode == 1) {
        CVUsersToolBar* toolBar = GetcpUsersToolBar();
        // CanCreateUser asks the toolbar and not m_usServerId, which can still be 0 before a
        // search; the toolbar's choice then counts.
        if (serverId == CCbServerBase::kAllServers || serverId == 0)
            serverId = toolBar ? toolBar->GetSelectedServer() : 0;
        // A local template row, valid only until this method returns. It starts inactive, without
        // rights and in kAdministratorsGroup; the group chosen in the toolbar travels as a
        // separate argument.
        CRowDbUser newUser(0, RegisteredName(serverId));
        newUser.AddColumn(CRowDbUser::eColName, std::wstring());
        newUser.AddColumn(CRowDbUser::eColActive, false);
        newUser.AddColumn(CRowDbUser::eColRights, static_cast<unsigned short>(0));
        newUser.AddColumn(CRowDbUser::eColFullName, std::wstring());
        newUser.AddColumn(CRowDbUser::eColGroupId, kAdministratorsGroup);
        kez::users::GetUsersWindows().OpenUserDialog(this, serverId, dialogMode, {}, &newUser,
                                                     toolBar ? toolBar->GetSelectedGroup() : 0);
        return;
    }
    kez::users::GetUsersWindows().OpenUserDialog(this, serverId, dialogMode, selection, nullptr, 0);
}

// The popup belongs to the returned menu, so the caller must keep that menu for as long as it uses
// the popup. On failure popup is null.
std::unique_ptr<CMenu> CUsersView::PrepareContextMenu(CMenu*& popup)
{
    popup = nullptr;
    auto menu = std::make_unique<CMenu>();
    if (!menu->LoadMenu(kUsersMenu))
        return nullptr;
    SelectionByServer selection;
    const std::size_t servers = GetSelectedRowsByServer(selection);
    const bool viewOnly = servers > 1 || !CanEditSelectedUsers();
    const bool several = servers > 1 || m_lcUsers.GetSelectedCount() > 1;
    // Two users on one server without the rights give 2 + 1 = 3, the popup "View selected users".
    // Without a selection the index is 2.
    popup = menu->GetSubMenu((viewOnly ? 2 : 0) + (several ? 1 : 0));
    if (!popup)
        return nullptr;
    popup->EnableMenuItem(ID_USERS_VIEW_DELETE,
                          MF_BYCOMMAND | (!IsBusy() && CanDeleteSelectedUsers() ? MF_ENABLED : MF_GRAYED));
    popup->EnableMenuItem(ID_USERS_VIEW_NEW, MF_BYCOMMAND | (CanCreateUser() ? MF_ENABLED : MF_GRAYED));
    if (m_lcUsers.GetSelectedCount() > 1)
        popup->SetDefaultItem(ID_USERS_VIEW_EDIT);
    return menu;
}

void CUsersView::DisplayContextMenu(CPoint point)
{
    CMenu* popup = nullptr;
    // Held until TrackPopupMenu returns, since destroying the menu would destroy the popup with
    // it.
    std::unique_ptr<CMenu> menu = PrepareContextMenu(popup);
    if (!popup)
        return;
    // Passing this view as the owner sends the chosen command through its message map.
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CUsersView::OnContextMenuCommands(UINT id)
{
    switch (id) {
    case ID_USERS_VIEW_EDIT:
        DoEdit(0);
        break;
    case ID_USERS_VIEW_NEW:
        DoCreateNewUser();
        break;
    case ID_USERS_VIEW_DELETE:
        DoDeleteUser();
        break;
    default:
        break;
    }
}

void CUsersView::OnDblclkLcUsers(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    if (!pNMHDR) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CUsersView: no notification", true);
        return;
    }
    // iItem is -1 when the double click hit no row. For a row, DoEdit decides by the rights
    // whether to edit or view.
    if (reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR)->iItem >= 0)
        DoEdit(0);
}

void CUsersView::OnRclickLcUsers(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    // Zero lets the control carry on with its default handling of the click.
    if (pResult)
        *pResult = 0;
    // TrackPopupMenu expects screen coordinates, which the cursor position gives directly; the
    // point in the notification is relative to the list.
    const QPoint cursor = QCursor::pos();
    DisplayContextMenu(CPoint(cursor.x(), cursor.y()));
}
