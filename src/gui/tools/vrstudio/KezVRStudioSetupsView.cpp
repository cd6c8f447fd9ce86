#include "gui/tools/vrstudio/KezVRStudioSetupsView.h"

#include "base/abstractdata/RowKezVRStudioSetup.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/kezdbi/VDBResult.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/serverdata/ServerReceivers.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/FMFCStatusBar.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsEdit.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsFrame.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsIds.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsStatements.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsToolBar.h"

#include <set>
#include <utility>

using namespace kez::vrstudio;

namespace {

using CViewBase = CVViewWithFrameSimpleBase<CKezVRStudioSetupsFrame>;
using Row = CRowKezVRStudioSetup;

constexpr std::uint32_t kKindRowNew = 13;
constexpr std::uint32_t kKindRowUpdate = 14;
constexpr std::uint32_t kKindRowDelete = 15;
constexpr std::uint16_t kNoServer = CCbServerBase::kAllServers;

const kez::ui::CMenuTemplateRegistrar g_contextMenu(
    kContextMenuSetups,
    {kez::ui::MenuPopup(L"Popup Kez VR Studio Setups List",
                        {kez::ui::MenuItem(kIdCmdConfigure, L"&View selected...\tF4"), kez::ui::MenuSeparator(),
                         kez::ui::MenuItem(kIdCmdImport, L"&Import...\tF6"), kez::ui::MenuSeparator(),
                         kez::ui::MenuItem(kIdCmdExport, L"&Export selected...\tF7"), kez::ui::MenuSeparator(),
                         kez::ui::MenuItem(kIdCmdDelete, L"&Delete selected...\tDel")})});

std::wstring KeyOf(const CUUID& row)
{
    return Row(row).GetKeyText();
}

void EnableItem(CMenu& popup, UINT id, bool enabled)
{
    popup.EnableMenuItem(id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

} // namespace

IMPLEMENT_DYNCREATE(CKezVRStudioSetupsView, "CKezVRStudioSetupsView", CView)

BEGIN_MESSAGE_MAP(CKezVRStudioSetupsView, CVResizableFormViewWithNoScrollbars)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_NOTIFY(NM_RCLICK, kIdListSetups, &CKezVRStudioSetupsView::OnRclickLcSetups)
ON_NOTIFY(NM_DBLCLK, kIdListSetups, &CKezVRStudioSetupsView::OnDblclkLcSetups)
ON_NOTIFY(kIdCmdDelete, kIdListSetups, &CKezVRStudioSetupsView::OnDeleteKeyLcSetups)
ON_COMMAND_RANGE(kIdCmdConfigure, kIdCmdDelete, &CKezVRStudioSetupsView::OnCommandRange)
ON_COMMAND(kIdStatusWarning, &CKezVRStudioSetupsView::OnDblclkStatusBarWarning)
ON_REGISTERED_MESSAGE(IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowNew, &CKezVRStudioSetupsView::OnMessageIdRowNew)
ON_REGISTERED_MESSAGE(IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowUpdate,
                      &CKezVRStudioSetupsView::OnMessageIdRowUpdate)
ON_REGISTERED_MESSAGE(IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowDelete,
                      &CKezVRStudioSetupsView::OnMessageIdRowDelete)
END_MESSAGE_MAP()

CKezVRStudioSetupsView::CKezVRStudioSetupsView()
    : CViewBase(kViewTemplate), IVUpdateInDBEngineReceiverWin(m_hWnd), m_warningPane(*this, 1, kIdStatusWarning)
{
}

CKezVRStudioSetupsView::~CKezVRStudioSetupsView()
{
    const std::uint16_t serverId = m_usServerId;
    if (m_bRegistered && serverId != 0)
        KezServerData::RemoveReceiver(KezServerData::EReceiverSet::UpdateInDBEngine, &serverId, this, nullptr);
}

BOOL CKezVRStudioSetupsView::PreCreateWindow(CREATESTRUCT& cs)
{
    return CVResizableFormViewWithNoScrollbars::PreCreateWindow(cs);
}

void CKezVRStudioSetupsView::OnInitialUpdate()
{
    CVResizableFormViewWithNoScrollbars::OnInitialUpdate();
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
}

void CKezVRStudioSetupsView::OnInitDialog()
{
    CRect client;
    GetClientRect(&client);
    m_list.Create(L"ListView", nullptr,
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, client, this,
                  kIdListSetups);
    AddAnchor(kIdListSetups, TOP_LEFT, BOTTOM_RIGHT);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    const KezAD::ADTexterBase& texter = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& lesser = KezAD::GetPlainLesser();
    using C = SVListCtrlColumn;
    const CVListCtrl::ColumnDefinitions columns = {
        {Row::eColStudioID, C::Plain(Row::eColStudioID, L"Studio ID", 86, C::kAlignRight, true, texter, lesser)},
        {Row::eColCameraID, C::Plain(Row::eColCameraID, L"Camera ID", 106, C::kAlignRight, true, texter, lesser)},
        {Row::eColValue, C::Plain(Row::eColValue, L"Value", 538, C::kAlignLeft, true, texter, lesser)},
    };
    m_list.SetUniqueKeyMode(CVListCtrl::eKeyModeUnique);
    m_list.SetColumns(columns);
    m_list.DisplayAllColumns();
    m_list.SortByColumn(Row::eColStudioID, false, true, false, true);
    m_list.SortByColumn(Row::eColCameraID, false, true, false, true);
}

void CKezVRStudioSetupsView::OnDestroy()
{
    DoClean();
    m_warningPane.StopBlinking(nullptr);
    CVResizableFormViewWithNoScrollbars::OnDestroy();
}

// ---- Links ----

CVKezVRStudioSetupsToolBar* CKezVRStudioSetupsView::GetpKezVRStudioSetupsToolBar()
{
    CKezVRStudioSetupsFrame* frame = GetFrame();
    return frame ? frame->GetSetupsToolBar() : nullptr;
}

CFMFCStatusBar* CKezVRStudioSetupsView::GetpKezVRStudioSetupsStatusBar()
{
    CKezVRStudioSetupsFrame* frame = GetFrame();
    return frame ? frame->GetSetupsStatusBar() : nullptr;
}

std::size_t CKezVRStudioSetupsView::GetSelectedCount() const
{
    return m_list.GetSafeHwnd() ? m_list.GetSelectedCount() : 0;
}

bool CKezVRStudioSetupsView::GetSelectedSetups(std::vector<CRowKezVRStudioSetup*>& rows, int first)
{
    rows.clear();
    if (!m_list.GetSafeHwnd())
        return true;
    int item = first >= 0 ? first : m_list.GetNextItem(-1, LVNI_SELECTED);
    for (; item >= 0; item = m_list.GetNextItem(item, LVNI_SELECTED)) {
        auto* row = dynamic_cast<CRowKezVRStudioSetup*>(m_list.GetRowAt(static_cast<std::uint64_t>(item)));
        if (!row) {
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
            return false;
        }
        rows.push_back(row);
    }
    return true;
}

CRowKezVRStudioSetup* CKezVRStudioSetupsView::FindSetup(short studioId, short cameraId)
{
    for (std::uint64_t i = 0; i < m_list.GetRowCount(); ++i) {
        auto* row = dynamic_cast<CRowKezVRStudioSetup*>(m_list.GetRowAt(i));
        if (row && row->GetStudioID() == studioId && row->GetCameraID() == cameraId)
            return row;
    }
    return nullptr;
}

bool CKezVRStudioSetupsView::CanView() const
{
    return CanImport() && GetSelectedCount() > 0;
}

bool CKezVRStudioSetupsView::CanImport() const
{
    return m_usServerId != 0 && m_dwWarning != kWarningReplication && m_dwWarning != kWarningNotSupported;
}

std::wstring CKezVRStudioSetupsView::ServerDisplayName() const
{
    std::wstring name;
    CKezDbServerBase::BuildServerDisplayName(m_strServerName, m_strNamingService, name, true);
    return name;
}

// ---- Reading ----

void CKezVRStudioSetupsView::DoSearch()
{
    CVKezVRStudioSetupsToolBar* toolBar = GetpKezVRStudioSetupsToolBar();
    CFMFCStatusBar* status = GetpKezVRStudioSetupsStatusBar();
    if (!toolBar || !status || !m_list.GetSafeHwnd())
        return;
    const std::uint16_t chosen = toolBar->GetCurrentServer();
    if (chosen == kNoServer)
        return;
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(chosen);
    if (!server)
        return;
    DoClean();
    m_strDisplayName = CKezDbServerBase::GetDisplayName(server);
    const std::uint16_t serverId = CKezDbServers::Instance()->GetServerIdByName(m_strDisplayName);
    m_usServerId = serverId;
    m_strServerName = server->GetServerName();
    m_strNamingService = server->GetHost();
    if (!server->Supports(CKezDbI::eFeatureVRStudioSetups)) {
        status->SetPaneText(0,
                            L"This server does not support Kez VR Studio Setups! Double click on the blinking icon "
                            L"for details!",
                            TRUE);
        SetStatusBarWarning(kWarningNotSupported, status);
        return;
    }
    if (server->IsDeployReplicationServer() && server->GetSessionPriority() != kPrioritySysAdmin) {
        status->SetPaneText(
            0, L"You must be logged in as SysAdmin on this server! Double click on the blinking icon for details!",
            TRUE);
        SetStatusBarWarning(kWarningReplication, status);
        return;
    }
    // Registered before the read: a change the read misses comes as a notification, which
    // the window handles after the load (a row it already holds is refused by its key).
    if (!m_bRegistered)
        m_bRegistered = KezServerData::AddReceiver(KezServerData::EReceiverSet::UpdateInDBEngine, &serverId, this, true,
                                                   nullptr, true);
    CVDBResult result;
    CVDBResultInfo info;
    bool acquired = false;
    {
        CVAcquireExecuteSession acquire(
            serverId, L"CKezVRStudioSetupsView::DoSearch: CVDBEngine::ExecuteRQLStatementAndGetDBResult", nullptr);
        if (CKezDbServerBase* session = acquire.GetSession()) {
            acquired = true;
            ExecuteAndRead(*session, BuildSelectAllStatement(), &result, &info);
        }
    }
    if (!acquired) {
        const std::wstring text = L"Failed to read Kez VR Studio Setups on server '" + m_strDisplayName + L"'";
        status->SetPaneText(0, text.c_str(), TRUE);
    } else {
        m_list.SetRedraw(FALSE);
        for (std::unique_ptr<CRowKezVRStudioSetup>& row : RowsOfResult(result, info)) {
            // The list owns what it took.
            if (m_list.AddRow(row.get(), false))
                static_cast<void>(row.release());
        }
        m_list.SetItemCountEx(static_cast<int>(m_list.GetRowCount()), LVSICF_NOINVALIDATEALL);
        m_list.Sort(false);
        m_list.SetRedraw(TRUE);
        m_list.Invalidate();
        SetCountText(m_list.GetRowCount(), false, m_strDisplayName);
    }
    m_list.SetNotifyDeleteKey(kIdCmdDelete);
}

void CKezVRStudioSetupsView::SetCountText(std::uint64_t count, bool pluralForOne, const std::wstring& displayName)
{
    CFMFCStatusBar* status = GetpKezVRStudioSetupsStatusBar();
    if (!status)
        return;
    const std::wstring text =
        count == 1 && !pluralForOne
            ? L"1 Kez VR Studio Setup on server '" + displayName + L"'"
            : KezUtilities::FormatNumber(count) + L" Kez VR Studio Setups on server '" + displayName + L"'";
    status->SetPaneText(0, text.c_str(), TRUE);
}

void CKezVRStudioSetupsView::DoClean()
{
    const std::uint16_t serverId = m_usServerId;
    if (m_bRegistered && serverId != 0)
        KezServerData::RemoveReceiver(KezServerData::EReceiverSet::UpdateInDBEngine, &serverId, this, nullptr);
    m_bRegistered = false;
    m_usServerId = 0;
    m_strServerName.clear();
    m_strNamingService.clear();
    m_strDisplayName.clear();
    if (m_list.GetSafeHwnd()) {
        m_list.SetNotifyDeleteKey(0);
        m_list.DeleteAllRows();
    }
    ResetStatusBar();
}

void CKezVRStudioSetupsView::LoadStateOfListControl(const std::wstring& key)
{
    if (key.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    if (m_list.GetSafeHwnd())
        m_list.LoadSettingsFromRegistry(key, kListName);
}

void CKezVRStudioSetupsView::SaveStateOfListControl(const std::wstring& key)
{
    if (key.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    if (m_list.GetSafeHwnd())
        m_list.SaveSettingsToRegistry(key, kListName);
}

// ---- Duplicates ----

bool CKezVRStudioSetupsView::CheckForDuplicates(bool selectedOnly)
{
    if (m_list.GetSafeHwnd() && static_cast<std::size_t>(m_list.GetItemCount()) != m_list.GetRowCount())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    CFMFCStatusBar* status = GetpKezVRStudioSetupsStatusBar();
    std::vector<CRowForVListCtrl*> rows;
    if (selectedOnly) {
        for (int item = m_list.GetNextItem(-1, LVNI_SELECTED); item >= 0;
             item = m_list.GetNextItem(item, LVNI_SELECTED))
            rows.push_back(m_list.GetRowAt(static_cast<std::uint64_t>(item)));
    } else {
        rows.assign(m_list.GetRows().begin(), m_list.GetRows().end());
    }
    std::set<std::pair<short, short>> pairs;
    for (const CRowForVListCtrl* base : rows) {
        const auto* row = dynamic_cast<const CRowKezVRStudioSetup*>(base);
        if (!row) {
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
            return false;
        }
        if (!pairs.insert({row->GetStudioID(), row->GetCameraID()}).second) {
            if (!selectedOnly && m_dwWarning != kWarningDuplicates)
                SetStatusBarWarning(kWarningDuplicates, status);
            return false;
        }
    }
    if (!selectedOnly)
        ResetStatusBarWarning(status);
    return true;
}

// ---- Commands ----

void CKezVRStudioSetupsView::DoConfigure()
{
    if (!CanView())
        return;
    std::vector<CRowKezVRStudioSetup*> rows;
    if (!GetSelectedSetups(rows))
        return;
    CKezVRStudioSetupsEdit dialog(this, std::vector<CRow*>(rows.begin(), rows.end()));
    dialog.DoModal();
}

void CKezVRStudioSetupsView::OnDeleteFromLcKezVRStudioSetups()
{
    const std::size_t selected = GetSelectedCount();
    if (selected == 0)
        return;
    const std::wstring text = L"You are about to delete " + KezUtilities::FormatNumber(selected) +
                              L" selected Kez VR Studio Setup" + (selected == 1 ? L"" : L"s") +
                              L".\nAre you sure you want to do so?";
    if (AfxMessageBox(text.c_str(), MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES) {
        SetFocus();
        return;
    }
    DoDelete(m_list.GetNextItem(-1, LVNI_SELECTED));
}

void CKezVRStudioSetupsView::DoDelete(int firstSelected)
{
    CKezDbServer* server = m_usServerId == 0 ? nullptr : CKezDbServers::Instance()->GetServer(m_usServerId);
    // A connection that is no longer valid is re-established; nothing is sent on one that cannot be.
    if (!server || (!server->IsValid() &&
                    !server->ReestablishConnection(nullptr, nullptr, CKezDbI::kDefaultNamingServicePort, false)))
        return;
    CWaitCursor wait;
    const std::size_t selected = GetSelectedCount();
    std::vector<CUUID> deletions;
    for (int item = firstSelected; item >= 0; item = m_list.GetNextItem(item, LVNI_SELECTED)) {
        const auto* row = dynamic_cast<const CRowKezVRStudioSetup*>(m_list.GetRowAt(static_cast<std::uint64_t>(item)));
        if (!row || row->GetRowUUID().IsNull()) {
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
            break;
        }
        deletions.push_back(row->GetRowUUID());
    }
    std::size_t failed = 0;
    for (const CUUID& row : deletions) {
        if (server->GetUser().GetGroupID() != kAdministratorsGroup)
            ++failed;
        else
            ExecuteThenFetch(*server, BuildDeleteStatement(row));
    }
    if (failed == 0)
        return;
    const std::wstring text = BuildDeleteFailureText(failed, selected);
    AfxMessageBox(text.c_str(), MB_OK);
}

std::wstring CKezVRStudioSetupsView::BuildDeleteFailureText(std::size_t failed, std::size_t selected)
{
    if (failed == 0)
        return {};
    std::wstring text;
    if (failed == 1)
        text = selected == 1 ? L"The selected Kez VR Studio Setup could not be deleted!"
                             : L"1 of " + KezUtilities::FormatNumber(selected) +
                                   L" selected Kez VR Studio Setups could not be deleted!";
    else if (failed == selected)
        text = L"None of the selected Kez VR Studio Setups could be deleted!";
    else
        text = KezUtilities::FormatNumber(failed) + L" of " + KezUtilities::FormatNumber(selected) +
               L" selected Kez VR Studio Setups could not be deleted!";
    return text + L"\nThe reason for it is that you are not logged in as an Administrator.";
}

CMenu* CKezVRStudioSetupsView::PrepareContextMenu(CMenu& menu) const
{
    if (!menu.LoadMenu(kContextMenuSetups))
        return nullptr;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return nullptr;
    popup->ModifyMenu(kIdCmdConfigure, MF_BYCOMMAND | MF_STRING, kIdCmdConfigure, L"&View selected...\tF4");
    const std::size_t selected = GetSelectedCount();
    EnableItem(*popup, kIdCmdImport, CanImport());
    EnableItem(*popup, kIdCmdConfigure, selected > 0);
    EnableItem(*popup, kIdCmdExport, selected > 0);
    EnableItem(*popup, kIdCmdDelete, selected > 0);
    if (selected == 1)
        popup->SetDefaultItem(kIdCmdConfigure);
    return popup;
}

void CKezVRStudioSetupsView::DisplayContextMenu(CPoint point, bool screen)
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

void CKezVRStudioSetupsView::OnContextMenuCommands(UINT id)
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
    case kIdCmdDelete:
        OnDeleteFromLcKezVRStudioSetups();
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        break;
    }
}

void CKezVRStudioSetupsView::OnCommandRange(UINT id)
{
    OnContextMenuCommands(id);
}

void CKezVRStudioSetupsView::OnRclickLcSetups(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    CPoint point;
    ::GetCursorPos(&point);
    DisplayContextMenu(point, true);
}

void CKezVRStudioSetupsView::OnDblclkLcSetups(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    if (item && item->iItem >= 0)
        DoConfigure();
}

void CKezVRStudioSetupsView::OnDeleteKeyLcSetups(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    OnDeleteFromLcKezVRStudioSetups();
}

// ---- Warning indicator ----

void CKezVRStudioSetupsView::SetStatusBarWarning(std::uint32_t kind, CFMFCStatusBar* statusBar)
{
    if (kind > kWarningDuplicates) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    if (!statusBar)
        statusBar = GetpKezVRStudioSetupsStatusBar();
    if (!statusBar)
        return;
    m_dwWarning = kind;
    if (kind == kWarningNone)
        m_warningPane.Hide(*statusBar);
    else
        m_warningPane.Show(*statusBar);
}

void CKezVRStudioSetupsView::ResetStatusBarWarning(CFMFCStatusBar* statusBar)
{
    if (m_dwWarning != kWarningNone)
        SetStatusBarWarning(kWarningNone, statusBar);
}

void CKezVRStudioSetupsView::ResetStatusBar()
{
    CFMFCStatusBar* status = GetpKezVRStudioSetupsStatusBar();
    ResetStatusBarWarning(status);
    if (!status)
        m_dwWarning = kWarningNone;
    else
        status->SetPaneText(0, L"", TRUE);
}

void CKezVRStudioSetupsView::OnTimer(UINT_PTR id)
{
    m_warningPane.OnTimer(id, GetpKezVRStudioSetupsStatusBar());
}

void CKezVRStudioSetupsView::OnDblclkStatusBarWarning()
{
    if (m_dwWarning == kWarningNone) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return;
    }
    m_warningPane.StopBlinking(GetpKezVRStudioSetupsStatusBar());
    const std::wstring name = ServerDisplayName();
    std::wstring text;
    switch (m_dwWarning) {
    case kWarningReplication:
        text = L"The server '" + name +
               L"'\nis a Replication server.\nTo be able to see and maintain Kez VR Studio Setups on a Replication "
               L"server you have to log in as SysAdmin first!";
        break;
    case kWarningNotSupported: {
        CKezDbI::CSupportInfo info;
        CKezDbI::Supports(DBVERSION(), CKezDbI::eFeatureVRStudioSetups, &info);
        text = L"The server '" + name + L"'\nis not of version " +
               kez::utils::Utf8ToWide(info.GetFirstVersion().ToString(true)) +
               L" or higher.\nOlder versions do not support Kez VR Studio Setups.\nTo be able to see Kez VR Studio "
               L"Setups on this server, please install a new version of it first!";
        break;
    }
    default:
        text = L"Duplicates exist on server '" + name + L"':\nPlease delete them first!";
        break;
    }
    AfxMessageBox(text.c_str(), MB_OK);
}

// ---- Notifications ----

bool CKezVRStudioSetupsView::OnNotification(const std::uint16_t& serverId, const SUpdateInDBEngine& item)
{
    if (item.kind != kKindRowNew && item.kind != kKindRowUpdate && item.kind != kKindRowDelete)
        return false;
    return serverId != 0 && serverId == m_usServerId && item.first == Row::GetDescription().m_uuidTable;
}

LRESULT CKezVRStudioSetupsView::OnMessageIdRowNew(WPARAM wParam, LPARAM lParam)
{
    auto* base = reinterpret_cast<CDynamicCastEnabler*>(wParam);
    auto* message = base ? dynamic_cast<IVUpdateInDBEngineReceiverWin::SMessageRowNew*>(base) : nullptr;
    if (!message || lParam != 0) {
        KEZ_REPORT_ERROR(base && !message ? KezDebug::eInvalidCaseValue : KezDebug::eFailedAssertion, L"", true);
        delete base;
        return 0;
    }
    std::unique_ptr<CRowKezVRStudioSetup> row;
    if (message->para.kind == kKindRowNew && OnNotification(message->serverId, message->para))
        row = std::make_unique<CRowKezVRStudioSetup>(message->row, message->resultInfo, true);
    delete message;
    if (!row)
        return 0;
    // A row read by the load already is refused by its key.
    if (m_list.InsertRow(row.get(), true))
        static_cast<void>(row.release());
    CheckForDuplicates(false);
    return 0;
}

LRESULT CKezVRStudioSetupsView::OnMessageIdRowUpdate(WPARAM wParam, LPARAM lParam)
{
    auto* base = reinterpret_cast<CDynamicCastEnabler*>(wParam);
    auto* message = base ? dynamic_cast<IVUpdateInDBEngineReceiverWin::SMessageRowUpdate*>(base) : nullptr;
    if (!message || lParam != 0) {
        KEZ_REPORT_ERROR(base && !message ? KezDebug::eInvalidCaseValue : KezDebug::eFailedAssertion, L"", true);
        delete base;
        return 0;
    }
    std::unique_ptr<IVUpdateInDBEngineReceiverWin::SMessageRowUpdate> owned(message);
    if (message->para.kind != kKindRowUpdate || !OnNotification(message->serverId, message->para))
        return 0;
    // A row the load did not see any more (deleted meanwhile) has nothing to update.
    auto* row = dynamic_cast<CRowKezVRStudioSetup*>(m_list.FindRowByKey(KeyOf(message->para.third)));
    if (!row)
        return 0;
    std::uint32_t columnId = 0;
    if (CUserTablesUtilities::SetOrAddColumnInRowFromRAZField(row, message->field, message->columnInfo, &columnId))
        m_list.RedrawRowCell(row, static_cast<std::int32_t>(columnId), false);
    CheckForDuplicates(false);
    return 0;
}

LRESULT CKezVRStudioSetupsView::OnMessageIdRowDelete(WPARAM wParam, LPARAM lParam)
{
    auto* base = reinterpret_cast<CDynamicCastEnabler*>(wParam);
    auto* message = base ? dynamic_cast<IVUpdateInDBEngineReceiverWin::SMessageBase2*>(base) : nullptr;
    if (!message || lParam != 0) {
        KEZ_REPORT_ERROR(base && !message ? KezDebug::eInvalidCaseValue : KezDebug::eFailedAssertion, L"", true);
        delete base;
        return 0;
    }
    const std::uint16_t serverId = message->serverId;
    const CUUID uuid = message->para.third;
    delete message;
    if (serverId != m_usServerId || serverId == 0)
        return 0;
    // Deleted before the load read the table: nothing to remove.
    CRowForVListCtrl* row = m_list.FindRowByKey(KeyOf(uuid));
    if (!row)
        return 0;
    std::set<std::wstring> selected;
    m_list.GetSelectedRowKeys(&selected, false);
    selected.erase(row->GetKeyText());
    m_list.DeleteRowByPointer(row);
    m_list.SelectRowsByKey(selected, true, true);
    CVKezVRStudioSetupsToolBar* toolBar = GetpKezVRStudioSetupsToolBar();
    const std::uint16_t current = toolBar ? toolBar->GetCurrentServer() : kNoServer;
    CKezDbServer* server = current == kNoServer ? nullptr : CKezDbServers::Instance()->GetServer(current);
    if (!server || !GetpKezVRStudioSetupsStatusBar())
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
    else
        SetCountText(m_list.GetRowCount(), true, CKezDbServerBase::GetDisplayName(server));
    CheckForDuplicates(false);
    return 0;
}
