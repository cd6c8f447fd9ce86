#include "gui/users/GroupsView.h"

#include <QCursor>

#include "base/abstractdata/ADPolicies.h"
#include "base/platform/kezdbi/VDBGroupTable.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/KezDbServersNoTS.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/LoadStringWithDefault.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/StatusBar.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/users/GroupsEdit.h"
#include "gui/users/GroupsFrame.h"
#include "gui/users/ResourceTextFormat.h"

#include <memory>
#include <set>

namespace {

constexpr UINT kStringDeleteOne = 138;
constexpr UINT kStringDeleteMany = 139;
constexpr UINT kStringAccessRights = 159;
constexpr UINT kStringMore = 166;
const CVDBConstants::DBERROR::Detail kMembersExist(30, 6, 10, 22);

using kez::ui::MenuItem;
using kez::ui::MenuPopup;
using kez::ui::MenuSeparator;

kez::ui::MenuTemplateItem ContextPopup(const wchar_t* name, const wchar_t* edit, const wchar_t* remove)
{
    return MenuPopup(name,
                     {MenuItem(CGroupsView::kIdNew, L"&Create new group...\tF6"), MenuSeparator(),
                      MenuItem(CGroupsView::kIdEdit, edit), MenuSeparator(), MenuItem(CGroupsView::kIdDelete, remove)});
}

const kez::ui::CMenuTemplateRegistrar g_contextMenu(
    CGroupsView::kContextMenuId,
    {ContextPopup(L"edit one", L"&Edit selected group...\tF4", L"&Delete selected group...\tDel"),
     ContextPopup(L"edit multiple", L"&Edit selected groups...\tF4", L"&Delete selected groups...\tDel"),
     ContextPopup(L"view one", L"&View selected group...\tF4", L"&Delete selected group...\tDel"),
     ContextPopup(L"view multiple", L"&View selected groups...\tF4", L"&Delete selected groups...\tDel")});

int AppBox(const std::wstring& text, const wchar_t* caption, UINT type)
{
    return ShowAppMessageBox(text.c_str(), caption, type, 0);
}

} // namespace

BEGIN_MESSAGE_MAP(CGroupsView, CVResizableFormViewWithNoScrollbars)
ON_NOTIFY(NM_DBLCLK, CGroupsView::IDC_LC_GROUPS, &CGroupsView::OnDblclkLcGroups)
ON_NOTIFY(NM_RCLICK, CGroupsView::IDC_LC_GROUPS, &CGroupsView::OnRclickLcGroups)
ON_COMMAND_RANGE(CGroupsView::kIdEdit, CGroupsView::kIdDelete, &CGroupsView::OnCommandRange)
ON_REGISTERED_MESSAGE(IVGroupChangedReceiverWin::m_stcuiMessageIdAdded, &CGroupsView::OnGroupAdded)
ON_REGISTERED_MESSAGE(IVGroupChangedReceiverWin::m_stcuiMessageIdModified, &CGroupsView::OnGroupModified)
ON_REGISTERED_MESSAGE(IVGroupChangedReceiverWin::m_stcuiMessageIdDeleted, &CGroupsView::OnGroupDeleted)
END_MESSAGE_MAP()

CGroupsView::CGroupsView() : CVViewWithFrameSimpleBase<CGroupsFrame>(IDD), m_receiver(m_hWnd) {}

CGroupsView::~CGroupsView()
{
    DoClean();
}

BOOL CGroupsView::PreCreateWindow(CREATESTRUCT& cs)
{
    return CVResizableFormViewWithNoScrollbars::PreCreateWindow(cs);
}

void CGroupsView::OnInitialUpdate()
{
    CVResizableFormViewWithNoScrollbars::OnInitialUpdate();
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
}

void CGroupsView::OnInitDialog()
{
    CRect client;
    GetClientRect(&client);
    m_list.Create(L"ListView", nullptr,
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, client, this,
                  IDC_LC_GROUPS);
    AddAnchor(IDC_LC_GROUPS, TOP_LEFT, BOTTOM_RIGHT);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);

    static const ADTexter<unsigned short, ADTexterDataAccess> s_rightsTexter;
    static const ADTexter<unsigned short, ADTexterDataUnformatted> s_idTexter;
    static const ADLesser<std::wstring, ADLesserDataCaseRegarding> s_noCase(ADLesserDataCaseRegarding(true));
    const KezAD::ADTexterBase& plainTexter = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainLesser = KezAD::GetPlainLesser();
    struct SColumn
    {
        CRowDbGroup::EColumn id;
        std::wstring name;
        std::uint32_t width;
        std::uint32_t alignment;
        bool removable;
        const KezAD::ADTexterBase& texter;
        const KezAD::ADLesserBase& lesser;
    };
    const SColumn columns[] = {
        {CRowDbGroup::eColServerName, L"Server", 150, SVListCtrlColumn::kAlignLeft, true, plainTexter, s_noCase},
        {CRowDbGroup::eColName, L"Name", 150, SVListCtrlColumn::kAlignLeft, true, plainTexter, s_noCase},
        {CRowDbGroup::eColActive, L"Active", 50, SVListCtrlColumn::kAlignLeft, true, plainTexter, plainLesser},
        {CRowDbGroup::eColRights, LoadStringWithDefault(kStringAccessRights, L"???"), 120, SVListCtrlColumn::kAlignLeft,
         true, s_rightsTexter, plainLesser},
        {CRowDbGroup::eColId, L"ID", 40, SVListCtrlColumn::kAlignRight, false, s_idTexter, plainLesser},
    };
    CVListCtrl::ColumnDefinitions definitions;
    for (const SColumn& column : columns) {
        const auto id = static_cast<std::int32_t>(column.id);
        definitions.emplace_back(id, SVListCtrlColumn::Plain(id, column.name, column.width, column.alignment,
                                                             column.removable, column.texter, column.lesser));
    }
    m_list.SetUniqueKeyMode(CVListCtrl::eKeyModeUnique);
    m_list.SetColumns(definitions);
    m_list.DisplayAllColumns();
}

// ---- Frame parts ----

CVGroupsToolBar* CGroupsView::GetcpGroupsToolBar()
{
    CGroupsFrame* frame = GetFrame();
    return frame ? frame->GetGroupsToolBar() : nullptr;
}

CFMFCStatusBar* CGroupsView::GetpStatusBar()
{
    CGroupsFrame* frame = GetFrame();
    return frame ? frame->GetGroupsStatusBar() : nullptr;
}

const std::wstring* CGroupsView::ServerName(std::uint16_t serverId)
{
    return CKezDbServers::Instance()->GetServerName(serverId);
}

std::uint16_t CGroupsView::RowServerId(const CRow& row)
{
    const AD<std::wstring>* holder = row.GetColumnHolder<std::wstring>(CRowDbGroup::eColServerName);
    const std::wstring* name = holder ? holder->Get() : nullptr;
    return name ? CKezDbServers::Instance()->GetServerIdByName(*name) : 0;
}

CKezDbServer* CGroupsView::GetToolBarServer()
{
    CVGroupsToolBar* toolBar = GetcpGroupsToolBar();
    const std::uint16_t serverId = toolBar ? toolBar->GetCurrentServer() : 0;
    if (serverId == 0 || serverId == CCbServerBase::kAllServers)
        return nullptr;
    return CKezDbServers::Instance()->GetServer(serverId);
}

// ---- Reading ----

void CGroupsView::DoSearch()
{
    CVGroupsToolBar* toolBar = GetcpGroupsToolBar();
    CFMFCStatusBar* status = GetpStatusBar();
    if (!toolBar || !status || !m_list.GetSafeHwnd())
        return;
    DoClean();
    m_usShownServerId = toolBar->GetCurrentServer();
    if (m_usShownServerId == 0)
        return;
    m_list.SetRedraw(FALSE);
    std::set<std::uint16_t> serverIds;
    if (m_usShownServerId == CCbServerBase::kAllServers) {
        CCbServerBase::GetServersOfCb(toolBar->GetComboBox(), serverIds);
        serverIds.erase(CCbServerBase::kAllServers);
    } else {
        serverIds.insert(m_usShownServerId);
    }
    CKezDbManagerShellApp* app = GetKezDbManagerShellApp();
    for (const std::uint16_t serverId : serverIds) {
        if (app)
            app->AddGroupChangedReceiver(serverId, &m_receiver, true, nullptr, true);
        const std::wstring* name = ServerName(serverId);
        std::vector<CVDBGroup> groups;
        bool read = false;
        {
            CVAcquireExecuteSession session(serverId, L"CGroupsView::DoSearch", nullptr);
            if (session.GetSession()) {
                groups = CVDBGroupTable(session.GetSession()).GetList();
                read = true;
            }
        }
        if (!read) {
            const std::wstring text = L"Failed to read groups on server '" + (name ? *name : std::wstring()) + L"'";
            status->SetPaneText(0, text.c_str(), TRUE);
            continue;
        }
        for (const CVDBGroup& group : groups) {
            auto row = std::make_unique<CRowDbGroup>(static_cast<unsigned short>(group.GetID()), name);
            row->AddColumn(CRowDbGroup::eColName, kez::utils::Utf8ToWide(group.GetName()));
            row->AddColumn(CRowDbGroup::eColActive, group.IsActive());
            row->AddColumn(CRowDbGroup::eColRights, static_cast<unsigned short>(group.GetRights() & 0xFFFF));
            if (m_list.InsertRow(row.get(), false))
                row.release();
        }
    }
    UpdateStatusBar(status);
    m_list.SetItemCountEx(static_cast<int>(m_list.GetRowCount()), LVSICF_NOINVALIDATEALL);
    m_list.Sort();
    m_list.SetRedraw(TRUE);
    m_list.Invalidate();
}

void CGroupsView::RemoveReceiverFrom(std::uint16_t serverId)
{
    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp())
        app->RemoveGroupChangedReceiver(serverId, &m_receiver);
}

void CGroupsView::DoClean()
{
    if (m_usShownServerId == 0)
        return;
    if (m_usShownServerId == CCbServerBase::kAllServers) {
        std::set<std::uint16_t> ids;
        {
            CVLightLockGuard guard(CKezDbServers::GetLock());
            CKezDbServers::GetTable().GetServerIndexes(ids, 0);
        }
        for (const std::uint16_t id : ids)
            RemoveReceiverFrom(id);
    } else {
        RemoveReceiverFrom(m_usShownServerId);
    }
    m_usShownServerId = 0;
    if (m_list.GetSafeHwnd())
        m_list.DeleteAllRows();
    ResetStatusBar();
}

void CGroupsView::UpdateStatusBar(CFMFCStatusBar* statusBar)
{
    if (!statusBar)
        statusBar = GetpStatusBar();
    if (!statusBar)
        return;
    std::wstring count;
    KezAD::ADTexterDataDefault().GetText(count, static_cast<std::uint64_t>(m_list.GetRowCount()));
    std::wstring text = count + L" groups";
    if (m_usShownServerId == CCbServerBase::kAllServers)
        text += L" on all servers";
    else if (const std::wstring* name = m_usShownServerId ? ServerName(m_usShownServerId) : nullptr)
        text += L" on server '" + *name + L"'";
    statusBar->SetPaneText(0, text.c_str(), TRUE);
}

void CGroupsView::ResetStatusBar()
{
    if (CFMFCStatusBar* statusBar = GetpStatusBar())
        statusBar->SetPaneText(0, L"", TRUE);
}

// ---- Selection and rights ----

std::size_t CGroupsView::GetSelectedCount() const
{
    return m_list.GetSafeHwnd() ? m_list.GetSelectedCount() : 0;
}

std::size_t CGroupsView::GetSelectedGroupsByServer(GroupsByServer& groups)
{
    groups.clear();
    if (!m_list.GetSafeHwnd())
        return 0;
    for (int item = m_list.GetNextItem(-1, LVNI_SELECTED); item >= 0; item = m_list.GetNextItem(item, LVNI_SELECTED)) {
        const auto* row = dynamic_cast<const CRowDbGroup*>(m_list.GetRowAt(static_cast<std::uint64_t>(item)));
        if (row)
            groups[RowServerId(*row)].push_back(row);
    }
    return groups.size();
}

bool CGroupsView::IsAdminOn(const CKezDbServerBase* server)
{
    return server && CKezDbServers::CheckServerRequirements(server, CKezDbServers::kRequireNoReplication);
}

bool CGroupsView::CanCreateGroup()
{
    if (m_usShownServerId != CCbServerBase::kAllServers)
        return IsAdminOn(GetToolBarServer());
    std::set<std::uint16_t> ids;
    CVLightLockGuard guard(CKezDbServers::GetLock());
    return CKezDbServers::GetTable().GetServerIndexes(ids, CKezDbServers::kRequireNoReplication) > 0;
}

bool CGroupsView::CanDeleteSelected()
{
    GroupsByServer groups;
    if (GetSelectedGroupsByServer(groups) == 0)
        return false;
    for (const auto& [serverId, rows] : groups) {
        CKezDbServer* server = CKezDbServers::Instance()->GetServer(serverId);
        if (server && !IsAdminOn(server))
            return false;
    }
    return true;
}

bool CGroupsView::CanEditSelected()
{
    GroupsByServer groups;
    if (GetSelectedGroupsByServer(groups) != 1)
        return false;
    return IsAdminOn(CKezDbServers::Instance()->GetServer(groups.begin()->first));
}

bool CGroupsView::IsSelectionOnOneServer()
{
    GroupsByServer groups;
    return GetSelectedGroupsByServer(groups) == 1;
}

// ---- Operations ----

void CGroupsView::DoEdit(unsigned mode)
{
    if (mode == kModeEdit && (m_usShownServerId == 0 || GetSelectedCount() == 0))
        return;
    GroupsByServer groups;
    const std::size_t servers = GetSelectedGroupsByServer(groups);
    unsigned short serverId = m_usShownServerId;
    if (serverId == CCbServerBase::kAllServers && servers == 1)
        serverId = groups.begin()->first;
    if (mode == kModeEdit && (servers != 1 || !CanEditSelected()))
        mode = kModeView;
    auto dialog = std::make_unique<CGroupsEdit>(serverId, mode, this);
    if (mode == kModeNew) {
        CRowDbGroup blank(0, nullptr);
        blank.AddColumn(CRowDbGroup::eColName, std::wstring());
        blank.AddColumn(CRowDbGroup::eColActive, true);
        blank.AddColumn(CRowDbGroup::eColRights, static_cast<unsigned short>(0));
        dialog->AppendGroup(blank);
    } else {
        dialog->SetGroups(groups);
    }
    if (dialog->CreateModeless())
        dialog.release();
}

bool CGroupsView::DoCreateNewGroup()
{
    DoEdit(kModeNew);
    return true;
}

void CGroupsView::DoDelete()
{
    if (!CanDeleteSelected())
        return;
    GroupsByServer groups;
    GetSelectedGroupsByServer(groups);
    // Copies first: notifications handled while a box is open may remove rows.
    std::map<unsigned short, std::vector<SGroupToDelete>> copies;
    for (const auto& [serverId, rows] : groups) {
        for (const CRowDbGroup* row : rows)
            copies[serverId].push_back({row->GetId(), row->GetColumn<std::wstring>(CRowDbGroup::eColName)});
    }
    for (auto& [serverId, rows] : copies)
        DeleteGroupsOnServer(serverId, std::move(rows));
}

bool CGroupsView::DoDeleteGroup()
{
    DoDelete();
    return true;
}

bool CGroupsView::DeleteGroupsOnServer(unsigned short serverId, std::vector<SGroupToDelete> groups)
{
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(serverId);
    if (!server) {
        AppBox(L"Server is not valid anymore!", L"Error", MB_OK | MB_ICONERROR);
        return false;
    }
    const std::wstring display = CKezDbServerBase::GetDisplayName(server);
    std::wstring question;
    if (groups.size() == 1) {
        question = kez::users::FormatResourceText(LoadStringWithDefault(kStringDeleteOne, L"???"), groups.front().name,
                                                  display);
    } else {
        question = kez::users::FormatResourceText(LoadStringWithDefault(kStringDeleteMany, L"???"),
                                                  static_cast<int>(groups.size()), display);
        for (std::size_t i = 0; i < groups.size() && i < kListedNames; ++i)
            question += (i == 0 ? L"\nGroups '" : L", '") + groups[i].name + L"'";
        if (groups.size() > kListedNames)
            question += kez::users::FormatResourceText(LoadStringWithDefault(kStringMore, L"???"),
                                                       static_cast<int>(groups.size() - kListedNames));
    }
    if (AppBox(question, L"Question", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;

    for (;;) {
        std::vector<std::pair<SGroupToDelete, CVDBConstants::DBERROR>> failures;
        {
            CVAcquireExecuteSession session(serverId, L"CGroupsView::DoDelete", nullptr);
            if (!session.GetSession()) {
                AfxMessageBox(L"Failed to acquire session!\n\nCan not delete the selected group(s)!", MB_OK);
                return false;
            }
            CVDBGroupTable table(session.GetSession());
            for (const SGroupToDelete& group : groups) {
                if (!table.Delete(group.id))
                    failures.emplace_back(group, session.GetSession()->GetLastErrorDetail());
            }
        }
        if (failures.empty())
            return true;
        std::wstring report = L"Failed to delete groups on server '" + display + L"':\n";
        bool anyError = false;
        for (std::size_t i = 0; i < failures.size() && i < kListedNames; ++i) {
            const auto& [group, error] = failures[i];
            if (error.GetDetail() == kMembersExist) {
                report += L"\nInfo: Group '" + group.name + L"' can not be deleted.\n      Cause: Group members exist!";
            } else {
                anyError = true;
                report += L"\nError: Group '" + group.name + L"'.\n      Cause: " +
                          CKezDbServerBase::GetErrorString(error, true, false);
            }
        }
        if (failures.size() > kListedNames) {
            std::wstring more = kez::users::FormatResourceText(LoadStringWithDefault(kStringMore, L"???"),
                                                               static_cast<int>(failures.size() - kListedNames));
            if (!more.empty())
                more[0] = L'\n';
            report += more;
        }
        if (AppBox(report, anyError ? L"Error" : L"Hint", MB_RETRYCANCEL | MB_ICONINFORMATION) != IDRETRY)
            return false;
        groups.clear();
        for (auto& failure : failures)
            groups.push_back(std::move(failure.first));
    }
}

void CGroupsView::HandlePreDetachServer(CKezDbServer* server)
{
    if (!server) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    if (m_usShownServerId != CCbServerBase::kAllServers)
        return;
    const std::uint16_t serverId =
        CKezDbServers::Instance()->GetServerIdByName(CKezDbServerBase::GetDisplayName(server));
    if (serverId == CCbServerBase::kAllServers || serverId == 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    RemoveReceiverFrom(serverId);
    if (!m_list.GetSafeHwnd())
        return;
    std::set<std::uint64_t> indices;
    for (std::uint64_t i = 0; i < m_list.GetRowCount(); ++i) {
        if (const CRowForVListCtrl* row = m_list.GetRowAt(i); row && RowServerId(*row) == serverId)
            indices.insert(i);
    }
    m_list.DeleteRowsAt(indices);
    UpdateStatusBar();
}

// ---- Settings ----

void CGroupsView::LoadStateOfListControl(const std::wstring& path)
{
    if (!path.empty() && m_list.GetSafeHwnd())
        m_list.LoadSettingsFromRegistry(path, L"listcontrols\\main");
}

void CGroupsView::SaveStateOfListControl(const std::wstring& path)
{
    if (!path.empty() && m_list.GetSafeHwnd())
        m_list.SaveSettingsToRegistry(path, L"listcontrols\\main");
}

// ---- Context menu and commands ----

CMenu* CGroupsView::PrepareContextMenu(CMenu& menu)
{
    if (!menu.LoadMenu(kContextMenuId))
        return nullptr;
    GroupsByServer groups;
    const std::size_t servers = GetSelectedGroupsByServer(groups);
    std::size_t rows = 0;
    for (const auto& [serverId, list] : groups)
        rows += list.size();
    const bool viewOnly = servers > 1 || !CanEditSelected();
    const bool multiple = servers > 1 || rows >= 2;
    CMenu* popup = menu.GetSubMenu((viewOnly ? 2 : 0) + (multiple ? 1 : 0));
    if (!popup)
        return nullptr;
    popup->EnableMenuItem(kIdDelete, MF_BYCOMMAND | (CanDeleteSelected() ? MF_ENABLED : MF_GRAYED));
    popup->EnableMenuItem(kIdNew, MF_BYCOMMAND | (CanCreateGroup() ? MF_ENABLED : MF_GRAYED));
    if (multiple)
        popup->SetDefaultItem(kIdEdit);
    return popup;
}

void CGroupsView::DisplayContextMenu(CPoint point, bool screen)
{
    if (!m_list.GetSafeHwnd())
        return;
    CMenu menu;
    CMenu* popup = PrepareContextMenu(menu);
    if (!popup)
        return;
    if (!screen)
        m_list.ClientToScreen(&point);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CGroupsView::OnContextMenuCommands(UINT id)
{
    switch (id) {
    case kIdEdit:
        DoEdit(kModeEdit);
        break;
    case kIdNew:
        DoCreateNewGroup();
        break;
    case kIdDelete:
        DoDeleteGroup();
        break;
    default:
        break;
    }
}

void CGroupsView::OnCommandRange(UINT id)
{
    OnContextMenuCommands(id);
}

void CGroupsView::OnDblclkLcGroups(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    if (activate && activate->iItem != -1)
        DoEdit(kModeEdit);
    if (pResult)
        *pResult = 0;
}

void CGroupsView::OnRclickLcGroups(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    const QPoint cursor = QCursor::pos();
    DisplayContextMenu(CPoint(cursor.x(), cursor.y()), true);
    if (pResult)
        *pResult = 0;
}

// ---- Notifications ----

LRESULT CGroupsView::OnGroupAdded(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<CDynamicCastEnabler> payload(reinterpret_cast<CDynamicCastEnabler*>(wParam));
    if (!payload)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    const auto* message = dynamic_cast<const IVGroupChangedReceiverWin::SMessageGroup*>(payload.get());
    if (!message || !m_list.GetSafeHwnd())
        return 0;
    auto row = std::make_unique<CRowDbGroup>(static_cast<const CRow&>(message->row));
    if (const std::wstring* name = ServerName(message->serverId))
        row->SetOrAddHolder(CRowDbGroup::eColServerName, ADp<std::wstring>(name));
    if (m_list.InsertRow(row.get(), true))
        row.release();
    UpdateStatusBar();
    return 0;
}

LRESULT CGroupsView::OnGroupModified(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<CDynamicCastEnabler> payload(reinterpret_cast<CDynamicCastEnabler*>(wParam));
    if (!payload)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    auto* message = dynamic_cast<IVGroupChangedReceiverWin::SMessageGroup*>(payload.get());
    if (!message || !m_list.GetSafeHwnd())
        return 0;
    if (const std::wstring* name = ServerName(message->serverId))
        message->row.SetOrAddHolder(CRowDbGroup::eColServerName, ADp<std::wstring>(name));
    if (CRowForVListCtrl* row = m_list.FindRowByKey(message->row.GetKeyText())) {
        row->CRow::operator=(message->row);
        m_list.RedrawRow(row, false);
    }
    return 0;
}

LRESULT CGroupsView::OnGroupDeleted(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<CDynamicCastEnabler> payload(reinterpret_cast<CDynamicCastEnabler*>(wParam));
    if (!payload)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    const auto* message = dynamic_cast<const IVGroupChangedReceiverWin::SMessageGroupPK*>(payload.get());
    if (!message || !m_list.GetSafeHwnd())
        return 0;
    if (m_usShownServerId != CCbServerBase::kAllServers && m_usShownServerId != message->serverId)
        return 0;
    const CRowDbGroup key(message->row.GetGroupID(), ServerName(message->serverId));
    CRowForVListCtrl* row = m_list.FindRowByKey(key.GetKeyText());
    if (!row)
        return 0;
    std::set<const CRowForVListCtrl*> selected;
    for (int item = m_list.GetNextItem(-1, LVNI_SELECTED); item >= 0; item = m_list.GetNextItem(item, LVNI_SELECTED)) {
        if (const CRowForVListCtrl* other = m_list.GetRowAt(static_cast<std::uint64_t>(item)); other && other != row)
            selected.insert(other);
    }
    m_list.DeleteRowByPointer(row);
    m_list.DeselectAllRows();
    m_list.SelectRows(selected, true);
    UpdateStatusBar();
    return 0;
}
