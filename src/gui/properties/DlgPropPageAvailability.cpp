#include "gui/properties/DlgPropPageAvailability.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/VQZServerData.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/properties/DlgPropPageAvailabilityCopy.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/properties/PropPageObjectNavigation.h"
#include "gui/properties/PropertyPageMakers.h"
#include "gui/properties/RowAvailability.h"

#include <QCursor>

namespace {

using Page = CDlgPropPageAvailability;

kez::ui::MenuTemplate AvailabilityMenu()
{
    using kez::ui::MenuItem;
    using kez::ui::MenuSeparator;
    return {kez::ui::MenuPopup(L"Availability", {
                                                    MenuItem(Page::ID_DDC_FROM, L"DDC &from..."),
                                                    MenuItem(Page::ID_DDC_TO, L"DDC &to..."),
                                                    MenuSeparator(),
                                                    MenuItem(Page::ID_OPEN_IN_EXPLORER, L"Open in &explorer"),
                                                    MenuSeparator(),
                                                    MenuItem(Page::ID_PROPERTIES, L"&Properties..."),
                                                })};
}

void RegisterAvailabilityMenu()
{
    static const bool registered = kez::ui::RegisterMenuTemplate(Page::IDR_MENU_AVAILABILITY, AvailabilityMenu());
    (void)registered;
}

ADTexterDataLocaleDateTime DateTimeTexter()
{
    return ADTexterDataLocaleDateTime(/*withSeconds=*/true, /*dateForm=*/false, /*timeFirst=*/false, L" ", L"", L"N/A",
                                      /*withMinutes=*/true, /*useUserDatePattern=*/true,
                                      /*useUserTimePattern=*/true);
}

bool CreateAt(CWnd& control, CWnd& page, LPCWSTR className, LPCWSTR text, DWORD style, UINT nID, int x, int y, int cx,
              int cy)
{
    return control.Create(className, text, WS_CHILD | WS_VISIBLE | style, ::DialogUnitsToPixels(x, y, cx, cy), &page,
                          nID) != FALSE;
}

std::wstring WindowText(const CWnd& wnd)
{
    std::wstring text;
    wnd.GetWindowText(text);
    return text;
}

kez::properties::IAvailabilityDirectCopy g_defaultCopy;
kez::properties::IAvailabilityDirectCopy* g_installedCopy = nullptr;

} // namespace

namespace kez::properties {

bool IAvailabilityDirectCopy::Copy(unsigned short, const std::vector<const CRowFiles*>&, unsigned short, CWnd*)
{
    AfxMessageBox(L"The direct copy between servers is not available yet.", MB_OK | MB_ICONINFORMATION);
    return false;
}

IAvailabilityDirectCopy* SetAvailabilityDirectCopy(IAvailabilityDirectCopy* p)
{
    IAvailabilityDirectCopy* previous = g_installedCopy;
    g_installedCopy = p;
    return previous;
}

IAvailabilityDirectCopy& GetAvailabilityDirectCopy()
{
    return g_installedCopy ? *g_installedCopy : g_defaultCopy;
}

CDlgPropertyPageBase* NewPropPageAvailability(CDlgPropertySheet* pSheet)
{
    return new CDlgPropPageAvailability(pSheet);
}

} // namespace kez::properties

BEGIN_MESSAGE_MAP(CDlgPropPageAvailability, CDlgPropertyPageBase)
ON_WM_DESTROY()
ON_NOTIFY(NM_DBLCLK, CDlgPropPageAvailability::IDC_LC_AVAILABILITY, &CDlgPropPageAvailability::OnDblClkLcAvailability)
ON_NOTIFY(NM_RCLICK, CDlgPropPageAvailability::IDC_LC_AVAILABILITY, &CDlgPropPageAvailability::OnRclickLcAvailability)
ON_COMMAND(CDlgPropPageAvailability::ID_DDC_FROM, &CDlgPropPageAvailability::OnCmdDDCFrom)
ON_COMMAND(CDlgPropPageAvailability::ID_DDC_TO, &CDlgPropPageAvailability::OnCmdDDCTo)
ON_COMMAND(CDlgPropPageAvailability::ID_OPEN_IN_EXPLORER, &CDlgPropPageAvailability::OnCmdOpenInExplorer)
ON_COMMAND(CDlgPropPageAvailability::ID_PROPERTIES, &CDlgPropPageAvailability::OnCmdProperties)
ON_COMMAND(CDlgPropPageAvailability::IDC_PB_REFRESH, &CDlgPropPageAvailability::OnCmdRefresh)
END_MESSAGE_MAP()

CDlgPropPageAvailability::CDlgPropPageAvailability(CDlgPropertySheet* pSheet)
    : CDlgPropertyPageBase(pSheet, 'V', IDD, L"A&vailability", kTreeIcon)
{
    RegisterAvailabilityMenu();
}

CDlgPropPageAvailability::~CDlgPropPageAvailability()
{
    // A page destroyed without its window going first must not stay behind in a cache.
    UnregisterFromUsers();
}

void CDlgPropPageAvailability::CreateControls()
{
    m_header.Create(*this);
    CreateAt(m_stSeparatorHeader, *this, L"Static", L"", SS_ETCHEDHORZ, IDC_ST_SEPARATOR_HEADER, 7, 42, 286, 1);
    CreateAt(m_stModifiedLabel, *this, L"Static", L"Modified:", SS_LEFT, IDC_ST_MODIFIED_LABEL, 7, 48, 48, 8);
    CreateAt(m_stModified, *this, L"Static", L"", SS_LEFT | SS_NOPREFIX, IDC_ST_MODIFIED, 58, 48, 170, 8);
    CreateAt(m_stModifiedByLabel, *this, L"Static", L"Modified by:", SS_LEFT, IDC_ST_MODIFIED_BY_LABEL, 7, 59, 48, 8);
    CreateAt(m_stModifiedBy, *this, L"Static", L"", SS_LEFT | SS_NOPREFIX, IDC_ST_MODIFIED_BY, 58, 59, 170, 8);
    CreateAt(m_stChecksumLabel, *this, L"Static", L"Checksum:", SS_LEFT, IDC_ST_CHECKSUM_LABEL, 7, 70, 48, 8);
    CreateAt(m_stChecksum, *this, L"Static", L"N/A", SS_LEFT | SS_NOPREFIX, IDC_ST_CHECKSUM, 58, 70, 170, 8);
    CreateAt(m_pbRefresh, *this, L"Button", L"Refresh", WS_TABSTOP, IDC_PB_REFRESH, 243, 57, 50, 14);
    CreateAt(m_stSeparator, *this, L"Static", L"", SS_ETCHEDHORZ, IDC_ST_SEPARATOR, 7, 82, 286, 1);
    CreateAt(m_stCaption, *this, L"Static", L"Availability on the other server(s) where logged in:", SS_LEFT,
             IDC_ST_CAPTION, 7, 87, 286, 8);
    CreateAt(m_lcAvailability, *this, L"SysListView32", L"",
             WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
             IDC_LC_AVAILABILITY, 7, 98, 286, 145);
}

BOOL CDlgPropPageAvailability::OnInitDialog()
{
    if (IsLoadFailed())
        return TRUE;
    CreateControls();
    CDlgPropertyPageBase::OnInitDialog();
    SetHeaderControls(&m_header.stIcon, nullptr, nullptr, nullptr);

    for (UINT id : std::initializer_list<UINT>{SPropPageHeader::IDC_ST_NAME_LABEL, SPropPageHeader::IDC_ST_TYPE_LABEL,
                                               SPropPageHeader::IDC_ST_UUID_LABEL, UINT(IDC_ST_MODIFIED_LABEL),
                                               UINT(IDC_ST_MODIFIED_BY_LABEL), UINT(IDC_ST_CHECKSUM_LABEL)})
        AddAnchor(id, TOP_LEFT);
    for (UINT id : std::initializer_list<UINT>{
             SPropPageHeader::IDC_ST_NAME, SPropPageHeader::IDC_ST_TYPE, SPropPageHeader::IDC_ED_UUID,
             UINT(IDC_ST_MODIFIED), UINT(IDC_ST_MODIFIED_BY), UINT(IDC_ST_CHECKSUM), UINT(IDC_ST_SEPARATOR_HEADER),
             UINT(IDC_ST_SEPARATOR), UINT(IDC_ST_CAPTION)})
        AddAnchor(id, TOP_LEFT, TOP_RIGHT);
    AddAnchor(SPropPageHeader::IDC_ST_ICON, TOP_LEFT);
    AddAnchor(IDC_PB_REFRESH, TOP_RIGHT);
    AddAnchor(IDC_LC_AVAILABILITY, TOP_LEFT, BOTTOM_RIGHT);
    m_pWndLastFocus = &m_lcAvailability;
    return TRUE;
}

BOOL CDlgPropPageAvailability::OnSetActive()
{
    const bool first = !m_bActivated;
    m_bActivated = true;
    const BOOL result = CDlgPropertyPageBase::OnSetActive();
    if (IsLoadFailed())
        return result;
    ShowHeader(m_header, first);
    if (!first)
        return TRUE;

    for (CPropLabel* label : {&m_stModifiedLabel, &m_stModifiedByLabel, &m_stChecksumLabel})
        label->SetTextColor(kPropLabelColor, TRUE);
    FillHeaderValues();
    DefineColumns();
    CreateImages();
    DoRefresh();
    return TRUE;
}

void CDlgPropPageAvailability::FillHeaderValues()
{
    const CRowFiles* row = GetFirstRow();
    if (!row)
        return;
    if (row->HasDateModified()) {
        std::wstring text;
        DateTimeTexter().GetText(text, row->GetDateModified());
        m_stModified.SetWindowTextW(text.c_str());
    }
    if (row->HasModifiedBy()) {
        const unsigned short id = row->GetModifiedByID();
        const std::wstring text = row->GetKezDbServer() ? CVQZServersData::GetUserName(row->GetServerIndex(), id)
                                                        : KezUtilities::FormatNumber(std::uint64_t{id});
        m_stModifiedBy.SetWindowTextW(text.c_str());
    }
}

void CDlgPropPageAvailability::DefineColumns()
{
    m_lcAvailability.SetExtendedStyle(m_lcAvailability.GetExtendedStyle() | LVS_EX_FULLROWSELECT |
                                      LVS_EX_HEADERDRAGDROP);
    m_lcAvailability.SetUniqueKeyMode(0);
    const KezAD::ADTexterBase& plainTexter = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainLesser = KezAD::GetPlainLesser();
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> dateTexter(DateTimeTexter());
    struct SColumn
    {
        std::int32_t id;
        const wchar_t* title;
        std::uint32_t width;
        const KezAD::ADTexterBase& texter;
    };
    const SColumn columns[] = {
        {CRowAvailability::eColServer, L"Server", 136, plainTexter},
        {CRowAvailability::eColDateModified, L"Date modified", 114, dateTexter},
        {CRowAvailability::eColModifiedBy, L"M. by", 60, plainTexter},
        {CRowAvailability::eColChecksum, L"Checksum", SVListCtrlColumn::kWidthFill, plainTexter},
    };
    const KezAD::ADTexterNullGlobalDefault nullTexter;
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    CVListCtrl::ColumnDefinitions definitions;
    for (const SColumn& column : columns)
        definitions.emplace_back(
            column.id, SVListCtrlColumn(column.id, column.title, column.width, SVListCtrlColumn::kAlignLeft,
                                        /*removable=*/false, SVListCtrlColumnADInfo(column.texter, nullTexter, L"N/A"),
                                        SVListCtrlColumnNullInfo(plainLesser, nullLesser), false, 0, false, 0,
                                        /*shadeAsSortColumn=*/true, /*shadeAlternateRows=*/true, /*sortable=*/true));
    m_lcAvailability.SetColumns(definitions);
    m_lcAvailability.DisplayAllColumns();
    m_lcAvailability.SortByColumn(CRowAvailability::eColServer, /*resort=*/false, /*addKey=*/false,
                                  /*removeKey=*/false, /*ascending=*/true);
}

void CDlgPropPageAvailability::CreateImages()
{
    if (!m_images.IsCreated())
        m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 0);
    // In the order of the row states: same, different, missing.
    for (UINT icon : {kIconSame, kIconDifferent, kIconMissing})
        m_images.Add(kez::ui::LoadIconPixmap(icon));
    m_lcAvailability.SetImageList(&m_images, LVSIL_SMALL);
}

void CDlgPropPageAvailability::DoRefresh()
{
    CRowFiles* row = GetFirstRow();
    if (!row || !m_lcAvailability.GetSafeHwnd())
        return;
    CWaitCursor wait;
    m_pbRefresh.EnableWindow(FALSE);
    m_lcAvailability.DeleteAllRows(/*redraw=*/false, /*stopDrawing=*/true);
    {
        // Empty failure texts: an object server without a session shows nothing here.
        CVAcquireExecuteSession session(L"CDlgPropPageAvailability::DoRefresh: Get checksum of object",
                                        row->GetServerIndex(), nullptr, L"", L"");
        if (session.GetSession())
            row->FillColumns(session.GetSession(), CRowFiles::eWantChecksum, /*onlyMissing=*/false, nullptr);
    }
    if (row->HasChecksum())
        m_stChecksum.SetWindowTextW(KezUtilities::CRC64ToString(row->GetChecksum()).c_str());
    FillAvailability();
    m_lcAvailability.SetRedraw(TRUE);
    m_lcAvailability.Invalidate();
    m_pbRefresh.EnableWindow(TRUE);
}

void CDlgPropPageAvailability::FillAvailability()
{
    const CRowFiles* row = GetFirstRow();
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    if (!row || !servers)
        return;
    // Without a registered name of its own server the object cannot be told from its copies.
    if (!servers->GetServerName(row->GetServerIndex()))
        return;
    const CCRC64 reference = row->HasChecksum() ? row->GetChecksum() : CCRC64();
    SEnumTreeCallbackPara para;
    para.pPage = this;
    para.pReferenceChecksum = &reference;
    const std::vector<CUUID> uuids{row->GetUUID()};

    std::map<std::uint16_t, std::wstring> others;
    for (const auto& [id, server] : CKezDbServers::GetConnectedServers()) {
        if (id != row->GetServerIndex() && server)
            others.emplace(id, CKezDbServerBase::GetDisplayName(server));
    }
    m_vecScanRows.clear();
    for (const auto& [id, name] : others) {
        para.serverId = id;
        para.serverName = name;
        CVAcquireExecuteSession session(L"CDlgPropPageAvailability::FillAvailability", id, nullptr, L"", L"");
        CKezDbServerBase* db = session.GetSession();
        if (!db)
            continue;
        const int result =
            db->EnumTree(uuids, &CDlgPropPageAvailability::EnumTreeCallback, &para, kEnumRequest, 0, nullptr, -1);
        if (result == -1)
            break;
        if (result == 0) {
            auto* missing = new CRowAvailability(name, id, 0, 0, nullptr, nullptr);
            missing->SetImageSmall(CRowAvailability::eStateMissing);
            m_vecScanRows.push_back(missing);
        }
    }
    const CVListCtrl::Rows rows(m_vecScanRows.begin(), m_vecScanRows.end());
    m_vecScanRows.clear();
    // The list keys no rows (plain mode), so it takes every one of them.
    m_lcAvailability.AddRows(rows, /*updateCount=*/true, /*allowScroll=*/false, /*invalidateAll=*/false);
    m_lcAvailability.Sort(false);
}

bool CDlgPropPageAvailability::EnumTreeCallback(const char*, const VDBFD* record, void* userData)
{
    auto* para = static_cast<SEnumTreeCallbackPara*>(userData);
    if (!para || !para->pPage || !record) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
    const CCRC64 checksum = record->checksum;
    auto* row = new CRowAvailability(para->serverName, para->serverId, record->dateModified,
                                     static_cast<unsigned short>(record->modifiedBy), record->name.c_str(), &checksum);
    if (para->pReferenceChecksum && checksum != *para->pReferenceChecksum)
        row->SetImageSmall(CRowAvailability::eStateDifferent);
    para->pPage->m_vecScanRows.push_back(row);
    para->pPage->RegisterWithUsers(para->serverId);
    return true;
}

void CDlgPropPageAvailability::RegisterWithUsers(unsigned short serverId)
{
    if (m_mapRegistered.count(serverId))
        return;
    CVQZServersData* registry = KezServerData::GetServersData();
    CVQZServerData* data = registry ? registry->GetServerData(serverId) : nullptr;
    if (data && data->m_Users.AddReceiver(this, true))
        m_mapRegistered.emplace(serverId, data);
}

void CDlgPropPageAvailability::UnregisterFromUsers()
{
    // The data objects outlive their server's logout, so each is still there to leave.
    for (const auto& [id, data] : m_mapRegistered)
        data->m_Users.RemoveReceiver(this);
    m_mapRegistered.clear();
}

std::vector<unsigned short> CDlgPropPageAvailability::GetRegisteredServers() const
{
    std::vector<unsigned short> ids;
    for (const auto& entry : m_mapRegistered)
        ids.push_back(entry.first);
    return ids;
}

bool CDlgPropPageAvailability::WantsNameChange(const std::uint16_t&, const CVRowBaseForPrimaryKey&)
{
    return true;
}

void CDlgPropPageAvailability::OnNameChanged(const std::uint16_t&, const CVRowBaseForPrimaryKey&, const std::wstring*)
{
    if (m_lcAvailability.GetSafeHwnd()) {
        m_lcAvailability.Invalidate();
        m_lcAvailability.UpdateWindow();
    }
}

void CDlgPropPageAvailability::OnDestroy()
{
    CDlgPropertyPageBase::OnDestroy();
    UnregisterFromUsers();
}

CRowAvailability* CDlgPropPageAvailability::GetpRowAvailability(int index, bool bSingle)
{
    if (!m_lcAvailability.GetSafeHwnd())
        return nullptr;
    if (index < 0) {
        if (bSingle && m_lcAvailability.GetSelectedCount() != 1)
            return nullptr;
        index = m_lcAvailability.GetNextItem(-1, LVNI_SELECTED);
        if (index < 0)
            return nullptr;
    }
    CRowForVListCtrl* row = m_lcAvailability.GetRowAt(static_cast<std::uint64_t>(index));
    if (!row)
        return nullptr;
    auto* availability = dynamic_cast<CRowAvailability*>(row);
    if (!availability)
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
    return availability;
}

bool CDlgPropPageAvailability::BuildContextMenu(CMenu& menu)
{
    if (!menu.LoadMenu(IDR_MENU_AVAILABILITY)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    const auto gray = [popup](UINT id) { popup->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED); };
    CRowAvailability* row = m_lcAvailability.GetSelectedCount() == 1 ? GetpRowAvailability(-1, true) : nullptr;
    if (!row) {
        for (UINT id : {UINT(ID_DDC_FROM), UINT(ID_DDC_TO), UINT(ID_OPEN_IN_EXPLORER), UINT(ID_PROPERTIES)})
            gray(id);
        return true;
    }
    const std::wstring& server = row->GetServerName();
    popup->ModifyMenu(ID_DDC_FROM, MF_BYCOMMAND | MF_STRING, ID_DDC_FROM,
                      (L"DDC &from server '" + server + L"'...").c_str());
    popup->ModifyMenu(ID_DDC_TO, MF_BYCOMMAND | MF_STRING, ID_DDC_TO, (L"DDC &to server '" + server + L"'...").c_str());
    if (row->HasChecksum()) {
        if (row->GetState() != CRowAvailability::eStateDifferent) {
            gray(ID_DDC_FROM);
            gray(ID_DDC_TO);
        }
        popup->SetDefaultItem(ID_PROPERTIES);
    } else {
        gray(ID_DDC_FROM);
        gray(ID_OPEN_IN_EXPLORER);
        gray(ID_PROPERTIES);
    }
    if (!kez::properties::GetAvailabilityDirectCopy().IsAvailable()) {
        gray(ID_DDC_FROM);
        gray(ID_DDC_TO);
    }
    return true;
}

void CDlgPropPageAvailability::DisplayContextMenu(CPoint point, bool bScreen)
{
    CMenu menu;
    if (!BuildContextMenu(menu))
        return;
    if (!bScreen)
        m_lcAvailability.ClientToScreen(&point);
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CDlgPropPageAvailability::OnDblClkLcAvailability(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    if (item && item->iItem >= 0)
        DoProperties(item->iItem);
    *pResult = 0;
}

void CDlgPropPageAvailability::OnRclickLcAvailability(NMHDR*, LRESULT* pResult)
{
    const QPoint cursor = QCursor::pos();
    DisplayContextMenu(CPoint(cursor.x(), cursor.y()), true);
    *pResult = 0;
}

void CDlgPropPageAvailability::OnCmdDDCFrom()
{
    DoDDCFrom(-1);
}

void CDlgPropPageAvailability::OnCmdDDCTo()
{
    DoDDCTo(-1);
}

void CDlgPropPageAvailability::OnCmdOpenInExplorer()
{
    DoOpenInExplorer(-1);
}

void CDlgPropPageAvailability::OnCmdProperties()
{
    DoProperties(-1);
}

void CDlgPropPageAvailability::OnCmdRefresh()
{
    DoRefresh();
}

void CDlgPropPageAvailability::DoDDCFrom(int index)
{
    const CRowAvailability* row = GetpRowAvailability(index, true);
    const CRowFiles* object = GetFirstRow();
    if (!row || !object || !row->HasChecksum() || row->GetState() != CRowAvailability::eStateDifferent)
        return;
    const CRowFiles copy(row->GetServerId(), object->GetUUID(), row->GetName(), object->GetType(),
                         object->GetSizeAndType().m_ui64Size, false);
    kez::properties::GetAvailabilityDirectCopy().Copy(row->GetServerId(), {&copy}, object->GetServerIndex(),
                                                      AfxGetMainWnd());
}

void CDlgPropPageAvailability::DoDDCTo(int index)
{
    CRowAvailability* row = GetpRowAvailability(index, true);
    const CRowFiles* object = GetFirstRow();
    if (!row || !object)
        return;
    // A copy that is there already may only be overwritten when it differs.
    if (row->HasChecksum() && row->GetState() != CRowAvailability::eStateDifferent)
        return;
    kez::properties::GetAvailabilityDirectCopy().Copy(object->GetServerIndex(), {object}, row->GetServerId(),
                                                      AfxGetMainWnd());
}

void CDlgPropPageAvailability::DoOpenInExplorer(int index)
{
    const CRowAvailability* row = GetpRowAvailability(index, true);
    const CRowFiles* object = GetFirstRow();
    if (!row || !object || !object->GetKezDbServer())
        return;
    kez::properties::OpenObjectInExplorer(row->GetServerId(), object->GetUUID());
}

void CDlgPropPageAvailability::DoProperties(int index)
{
    const CRowAvailability* row = GetpRowAvailability(index, true);
    const CRowFiles* object = GetFirstRow();
    if (!row || !object || !row->HasChecksum())
        return;
    CWnd* parent = GetPropertySheet() ? GetPropertySheet()->GetParent() : nullptr;
    kez::properties::GetPropPageObjectNavigation().ShowProperties(parent, row->GetServerId(), object->GetUUID(),
                                                                  row->GetName(), object->GetType(),
                                                                  object->GetSizeAndType().m_ui64Size);
}

std::wstring CDlgPropPageAvailability::GetModifiedText() const
{
    return WindowText(m_stModified);
}

std::wstring CDlgPropPageAvailability::GetModifiedByText() const
{
    return WindowText(m_stModifiedBy);
}

std::wstring CDlgPropPageAvailability::GetChecksumText() const
{
    return WindowText(m_stChecksum);
}

bool CDlgPropPageAvailability::IsRefreshEnabled() const
{
    return m_pbRefresh.IsWindowEnabled() != FALSE;
}
