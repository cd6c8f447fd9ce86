/*
 * Runs the filter pane of the journal window: it creates the controls in code, loads the
 * applications and alerts of the chosen server and hands out the criteria as plain values.
 * Choosing a server fills m_dequeAlertRows, the pane's own set of rows; choosing an application
 * then fills the visible list with clones of the matching ones. The label colours show which
 * criteria are in use. Searches are started through the host, the master frame, and changes
 * announced by the server caches refresh the list.
 */
#include "gui/journalwin/filter/JournalViewFilter.h"

#include "gui/platform/ui/LabelFit.h"
#include "gui/platform/ui/Resizable.h"

#include "base/abstractdata/RowSysApplication.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBResult.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/VQZServerData.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/TextValidators.h"
#include "gui/controls/DragAndDropOptimize.h"
#include "gui/explore/search/FilterPaneControls.h"
#include "gui/explore/search/SearchCriteria.h"
#include "gui/journalwin/filter/JournalFilterHost.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/preferences/PageControls.h"

#include <QCheckBox>
#include <QDateTimeEdit>

#include <algorithm>

IMPLEMENT_DYNCREATE(CVJournalViewFilter, "CVJournalViewFilter", CView)

namespace {

using FilterBase = CVViewWithMasterFrameBase<CVJournalFrame, CVJournalView>;

constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | kTab;

using kez::search::WindowText;

// The key of an alert row in the remembered selection: application and level, which tell
// every alert and every application's pseudo row apart (the pseudo rows share the null row
// UUID).
std::wstring SelectionKey(const CRowSysAlert& row)
{
    return kez::utils::Utf8ToWide(row.GetApplicationID().ToString(CUUID::uuidFmt)) + L"/" +
           std::to_wstring(row.GetLevel());
}

// Null both for a null row and for a row of another type, so callers test the result before they
// use it.
CRowSysAlert* AlertRow(CRowForVListCtrl* row)
{
    return dynamic_cast<CRowSysAlert*>(row);
}

} // namespace

BEGIN_MESSAGE_MAP(CVJournalViewFilter, FilterBase)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_UPDATE_COMMAND_UI(CVJournalViewFilter::kIdCbServer, &CVJournalViewFilter::OnUpdateCbServer)
ON_CONTROL(CBN_SELCHANGE, CVJournalViewFilter::kIdCbServer, &CVJournalViewFilter::OnSelchangeCbServer)
ON_CONTROL(CBN_SELCHANGE, CVJournalViewFilter::kIdCbApplication, &CVJournalViewFilter::OnSelchangeCbApplication)
ON_CONTROL(EN_CHANGE, CVJournalViewFilter::kIdEdSystemId, &CVJournalViewFilter::OnChangeEdSystemID)
ON_CONTROL(CBN_SELCHANGE, CVJournalViewFilter::kIdCbDate, &CVJournalViewFilter::OnSelchangeCbDate)
ON_NOTIFY(DTN_DATETIMECHANGE, CVJournalViewFilter::kIdDpDateFrom, &CVJournalViewFilter::OnDatetimechangeDpDateFrom)
ON_NOTIFY(DTN_DATETIMECHANGE, CVJournalViewFilter::kIdDpDateTo, &CVJournalViewFilter::OnDatetimechangeDpDateTo)
ON_CONTROL(EN_CHANGE, CVJournalViewFilter::kIdEdLike, &CVJournalViewFilter::OnChangeEdLike)
ON_CONTROL(EN_CHANGE, CVJournalViewFilter::kIdEdUnlike, &CVJournalViewFilter::OnChangeEdUnlike)
ON_COMMAND(CVJournalViewFilter::kIdChkFilterByAlerts, &CVJournalViewFilter::OnClickedCbFilterBySelectedAlerts)
ON_NOTIFY(LVN_ITEMCHANGED, CVJournalViewFilter::kIdLcAlerts, &CVJournalViewFilter::OnItemchangedLcAlerts)
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CVJournalViewFilter::OnAttachServer)
END_MESSAGE_MAP()

CVJournalViewFilter::CVJournalViewFilter()
    : FilterBase(kTemplateId), CKezDbServerListForCbServer(&m_cbServer, false, false, false, false)
{
}

CVJournalViewFilter::~CVJournalViewFilter()
{
    // The rows loaded from the server belong to the pane. The list was given clones, so these have
    // to be deleted here.
    DeleteAlertRows();
}

// ---- Creation ----

int CVJournalViewFilter::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (FilterBase::OnCreate(lpCreateStruct) == -1)
        return -1;
    const RECT design = ::DialogUnitsToPixels(0, 0, kTemplateWidth, kTemplateHeight);
    // Kept because ticking the alerts check box enlarges the scroll area by the height of the
    // list, and unticking it has to restore this size.
    m_sizeInitialScroll = CSize(design.right - design.left, design.bottom - design.top);
    SetScrollSizes(MM_TEXT, m_sizeInitialScroll);
    if (!CreateControls())
        return -1;

    // A failure is only reported. The pane is still created, and the edit can be filled by typing.
    if (!RegisterDropTarget(&m_EdSystemID, NVDragAndDropOptimize::CKezDropTargetCachedKezFiles1stRowOnly()))
        AfxMessageBox(L"CVJournalViewFilter::OnInitDialog: m_EdSystemID could not be registered as a valid "
                      L"drop-target!",
                      MB_OK);

    kez::search::InitDateFilterControls(m_cbDate, m_dpDateFrom, m_dpDateTo);
    // Selecting a combo item from code sends no CBN_SELCHANGE, so the handler is called directly
    // to bring the pickers and the date label in line with the initial choice.
    OnSelchangeCbDate();

    m_stLikeAnd.SetTextColor(kInUseColor, FALSE);
    m_stLikeAnd.ShowWindow(SW_HIDE);
    DefineAlertColumns();
    // The list stays hidden until the check box is ticked; OnClickedCbFilterBySelectedAlerts
    // places and shows it.
    m_lcAlerts.ShowWindow(SW_HIDE);
    return 0;
}

bool CVJournalViewFilter::CreateControls()
{
    using kez::preferences::CreatePageControl;
    CWnd& form = *this;
    // Each creation call below stands to the left of "&& ok", so it runs even after an earlier one
    // has failed. With ok on the left, the first failure would skip all later controls. Any
    // failure makes OnCreate return -1.
    bool ok = true;
    const auto label = [&](CWnd& control, UINT id, const wchar_t* text, int x, int y, int cx, DWORD style = SS_LEFT) {
        ok = CreatePageControl(control, form, L"Static", text, style | SS_NOPREFIX, id, x, y, cx, 8) && ok;
    };
    const auto edit = [&](CWnd& control, UINT id, int y) {
        ok =
            CreatePageControl(control, form, L"Edit", L"", kTab | WS_BORDER | ES_AUTOHSCROLL, id, 44, y, 112, 12) && ok;
    };
    label(m_stServer, kIdStServer, L"Server:", 6, 8, 36);
    ok = CreatePageControl(m_cbServer, form, L"ComboBox", L"", kDropList | CBS_SORT | WS_DISABLED, kIdCbServer, 44, 6,
                           112, 100) &&
         ok;
    label(m_stApplication, kIdStApplication, L"Application:", 6, 24, 36);
    // Starts disabled because it has no entries yet; OnAfterChangingServer enables it once a
    // server's applications are loaded, and UnloadServer disables it again.
    ok = CreatePageControl(m_cbApplication, form, L"ComboBox", L"", kDropList | WS_DISABLED, kIdCbApplication, 44, 22,
                           112, 100) &&
         ok;
    label(m_stSystemId, kIdStSystemId, L"UUID:", 6, 40, 36);
    edit(m_EdSystemID, kIdEdSystemId, 38);
    label(m_stDate, kIdStDate, L"Date:", 6, 56, 36);
    ok = CreatePageControl(m_cbDate, form, L"ComboBox", L"", kDropList, kIdCbDate, 44, 54, 112, 80) && ok;
    ok = CreatePageControl(m_dpDateFrom, form, L"SysDateTimePick32", L"", kTab | WS_DISABLED, kIdDpDateFrom, 44, 70,
                           112, 12) &&
         ok;
    label(m_stDateAnd, kIdStDateAnd, L"and", 24, 88, 16, SS_RIGHT | WS_DISABLED);
    ok = CreatePageControl(m_dpDateTo, form, L"SysDateTimePick32", L"", kTab | WS_DISABLED, kIdDpDateTo, 44, 86, 112,
                           12) &&
         ok;
    label(m_stDetails, kIdStDetails, L"Details:", 6, 102, 36);
    label(m_stLike, kIdStLike, L"Like:", 12, 114, 30);
    edit(m_edLike, kIdEdLike, 112);
    label(m_stLikeAnd, kIdStLikeAnd, L"and", 24, 126, 16);
    label(m_stUnlike, kIdStUnlike, L"Unlike:", 12, 138, 30);
    edit(m_edUnlike, kIdEdUnlike, 136);
    label(m_stAlerts, kIdStAlerts, L"Alerts:", 6, 154, 36);
    ok = CreatePageControl(m_chkFilterByAlerts, form, L"Button", L"Filter by selected alerts", kTab,
                           kIdChkFilterByAlerts, 44, 152, 112, 10) &&
         ok;
    const RECT list = ::DialogUnitsToPixels(6, 166, 150, 60);
    // With LVS_OWNERDATA the Windows control stores no rows, only a count and the selection by
    // position. That is why OnSelchangeCbApplication sets the item count itself and selects rows
    // only after sorting. LVS_SHOWSELALWAYS keeps the chosen alerts visible while another control
    // has the focus.
    ok = m_lcAlerts.Create(L"ListView", nullptr,
                           WS_CHILD | WS_BORDER | kTab | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, list, this,
                           kIdLcAlerts) &&
         ok;
    if (m_lcAlerts.GetSafeHwnd())
        m_lcAlerts.SetExtendedStyle(m_lcAlerts.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    if (ok)
        FitLabelColumn();
    return ok;
}

// Makes room for label texts that are wider than the design allows. The largest shortfall of the
// labels decides, so that all fields still start at the same x position.
void CVJournalViewFilter::FitLabelColumn()
{
    int more = 0;
    for (CWnd* label :
         {static_cast<CWnd*>(&m_stServer), static_cast<CWnd*>(&m_stApplication), static_cast<CWnd*>(&m_stSystemId),
          static_cast<CWnd*>(&m_stDate), static_cast<CWnd*>(&m_stDetails), static_cast<CWnd*>(&m_stLike),
          static_cast<CWnd*>(&m_stUnlike), static_cast<CWnd*>(&m_stAlerts)})
        more = std::max(more, kez::ui::TextShortfall(*label));
    if (more <= 0)
        return;
    // The fields start after the widest label and keep their right edges; the labels before
    // them widen, the "and" labels stay beside their fields.
    const LONG fieldLeft = ::DialogUnitsToPixels(44, 0, 0, 0).left;
    for (CWnd* control : GetChildren()) {
        CRect rect = kez::ui::GetRectInAncestor(*control, *this);
        // With a widening of 7 pixels a field's left edge moves 7 to the right and its width
        // shrinks by 7. A control only 5 pixels wide moves by 4 and keeps one pixel. The alerts
        // list starts left of the fields and reaches into their column, so it is left as it is.
        if (rect.left >= fieldLeft)
            rect.left += std::min<LONG>(more, std::max<LONG>(rect.Width() - 1, 0));
        else if (rect.right > fieldLeft)
            continue;
        else if (control == &m_stDateAnd || control == &m_stLikeAnd)
            rect.OffsetRect(more, 0);
        else
            rect.right += more;
        control->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), FALSE);
    }
}

void CVJournalViewFilter::DefineAlertColumns()
{
    const KezAD::ADTexterBase& plainTexter = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainLesser = KezAD::GetPlainLesser();
    CVListCtrl::ColumnDefinitions definitions;
    const struct
    {
        std::int32_t id;
        const wchar_t* title;
        std::uint32_t width;
    } columns[] = {
        {kColApplication, L"Application", kApplicationColumnWidth},
        {CRowSysAlert::eColLevel, L"Level", 40},
        {CRowSysAlert::eColSubject, L"Subject", 122},
    };
    for (const auto& column : columns)
        definitions.emplace_back(column.id, SVListCtrlColumn::Plain(column.id, column.title, column.width,
                                                                    SVListCtrlColumn::kAlignLeft, false, plainTexter,
                                                                    plainLesser));
    m_lcAlerts.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    m_lcAlerts.SetColumns(definitions);
    m_lcAlerts.DisplayAllColumns();
    m_lcAlerts.ClearSortKeys();
    m_lcAlerts.SortByColumn(kColApplication, false, true, false, true);
    m_lcAlerts.SortByColumn(CRowSysAlert::eColLevel, false, true, false, true);
}

void CVJournalViewFilter::OnInitialUpdate()
{
    FilterBase::OnInitialUpdate();
    const std::initializer_list<CWnd*> widening{&m_cbServer, &m_cbApplication, &m_EdSystemID, &m_dpDateFrom,
                                                &m_dpDateTo, &m_edLike,        &m_edUnlike,   &m_chkFilterByAlerts};
    for (CWnd* control : GetChildren()) {
        if (control == &m_lcAlerts) {
            // Follows the pane in both directions. This anchor holds only until the check box is
            // ticked, when the list is placed anew and anchored again.
            AddAnchor(control, TOP_LEFT, BOTTOM_RIGHT);
            continue;
        }
        const bool widens = std::find(widening.begin(), widening.end(), control) != widening.end();
        // The listed controls grow with the width of the pane; the others keep their size and
        // their distance to the top left corner.
        AddAnchor(control, TOP_LEFT, widens ? TOP_RIGHT : NOANCHOR);
    }
}

void CVJournalViewFilter::OnSize(UINT nType, int cx, int cy)
{
    // Packs the size again as WM_SIZE carries it, with the width in the low word and the height in
    // the high word.
    HandleSize(nType, MAKELPARAM(cx, cy));
}

void CVJournalViewFilter::OnDestroy()
{
    // Must run while the combo window still exists: its items hold the only pointers to the UUIDs,
    // and FreeApplicationItems does nothing without the window.
    FreeApplicationItems();
    DetachAllServers();
    // Loops over a copy, because RemoveCacheReceivers erases the server from m_setReceiverServers
    // and would invalidate the iterator of a loop over the set itself.
    for (const std::uint16_t serverId : std::set<std::uint16_t>(m_setReceiverServers))
        RemoveCacheReceivers(serverId);
    if (GetDropTarget(&m_EdSystemID))
        RevokeDropTarget(&m_EdSystemID);
    CResizableFormView::OnDestroy();
}

// ---- The criteria ----

bool CVJournalViewFilter::GetVectorOfAlertKeys(std::vector<SAlertKey>& keys)
{
    keys.clear();
    // False with no keys means that the alerts do not restrict the search: the box is not ticked,
    // or none or all of the listed rows are selected. When an application is chosen, the list
    // holds only its rows, and selecting all of them leaves the restriction to the application
    // criterion.
    if (m_chkFilterByAlerts.GetCheck() != BST_CHECKED || !IsAlertSelectionPartial())
        return false;
    for (int index = m_lcAlerts.GetNextItem(-1, LVNI_SELECTED); index >= 0;
         index = m_lcAlerts.GetNextItem(index, LVNI_SELECTED)) {
        const CRowSysAlert* row = AlertRow(m_lcAlerts.GetRowAt(static_cast<std::uint64_t>(index)));
        // A row lacking one of the two values could not form a complete key and is passed over.
        if (!row || !row->FindValue(CRowSysAlert::eColApplicationID) || !row->FindValue(CRowSysAlert::eColLevel))
            continue;
        keys.push_back({row->GetApplicationID(), static_cast<std::uint16_t>(row->GetLevel())});
    }
    return true;
}

void CVJournalViewFilter::GetFromAndUntilDates(std::int64_t& from, std::int64_t& until) const
{
    from = 0;
    until = 0;
    // Before the controls exist both dates stay 0, which the criteria read as no bound.
    if (!m_cbDate.GetSafeHwnd())
        return;
    kez::search::GetDateFilterFromControls(m_cbDate, m_dpDateFrom, m_dpDateTo, from, until, true, true, false);
}

std::wstring CVJournalViewFilter::GetApplicationIdText() const
{
    if (!m_cbApplication.GetSafeHwnd())
        return {};
    const int selected = m_cbApplication.GetCurSel();
    // The "any" entry carries no UUID as item data. It therefore yields the empty text, just as
    // having no selection does, and the criteria take that as any application.
    const auto* id = selected >= 0 ? static_cast<const CUUID*>(m_cbApplication.GetItemDataPtr(selected)) : nullptr;
    return id ? kez::utils::Utf8ToWide(id->ToString(CUUID::uuidFmt)) : std::wstring();
}

std::wstring CVJournalViewFilter::GetSystemIdText() const
{
    return WindowText(m_EdSystemID);
}

std::wstring CVJournalViewFilter::GetLikeText() const
{
    return WindowText(m_edLike);
}

std::wstring CVJournalViewFilter::GetUnlikeText() const
{
    return WindowText(m_edUnlike);
}

SJournalFilterValues CVJournalViewFilter::GetFilterValues()
{
    SJournalFilterValues values;
    // The result can be ignored, since the keys are left empty whenever the alerts are not to
    // restrict the search.
    GetVectorOfAlertKeys(values.m_vecAlertKeys);
    values.m_strSystemId = GetSystemIdText();
    GetFromAndUntilDates(values.m_i64From, values.m_i64Until);
    values.m_strLike = GetLikeText();
    values.m_strUnlike = GetUnlikeText();
    values.m_strApplicationId = GetApplicationIdText();
    return values;
}

CVJournalViewFilter::CLabel* CVJournalViewFilter::GetLabel(UINT id)
{
    // Covers the labels whose colour marks a criterion. Any other id, and a label whose window
    // does not exist, gives null.
    for (CLabel* label : {&m_stApplication, &m_stSystemId, &m_stDate, &m_stDetails, &m_stLike, &m_stLikeAnd,
                          &m_stUnlike, &m_stAlerts}) {
        if (label->GetSafeHwnd() && static_cast<UINT>(label->GetDlgCtrlID()) == id)
            return label;
    }
    return nullptr;
}

void CVJournalViewFilter::Highlight(CLabel& label, COLORREF color)
{
    // The colour is set even when the label has no window yet; only the repaint needs one.
    label.SetTextColor(color, FALSE);
    if (label.GetSafeHwnd())
        label.Invalidate();
}

// ---- All servers ----

void CVJournalViewFilter::AddSupportAllServers()
{
    CCbServerBase::AddSupportAllServers(true);
}

void CVJournalViewFilter::RemoveSupportAllServers(std::uint16_t selectId)
{
    CCbServerBase::RemoveSupportAllServers(selectId, false);
}

// ---- Cache receivers ----

bool CVJournalViewFilter::AddCacheReceivers(std::uint16_t serverId)
{
    CVQZServersData* registry = KezServerData::GetServersData();
    if (serverId == 0 || serverId == kAllServers || !registry)
        return false;
    // A server already joined counts as success, and the set keeps the pane from being added to
    // the same cache twice.
    if (m_setReceiverServers.count(serverId))
        return true;
    CVQZServerData* data = registry->GetServerData(serverId);
    // The pane is a receiver of both kinds, so each cache is given the base that handles its own
    // changes. RemoveCacheReceivers must pass the same two pointers.
    data->m_Alerts.AddReceiver(static_cast<CVQZServerDataAlertsUpdateReceiver*>(this), true);
    data->m_Applications.AddReceiver(static_cast<CVQZServerDataApplicationsUpdateReceiver*>(this), true);
    m_setReceiverServers.insert(serverId);
    return true;
}

void CVJournalViewFilter::RemoveCacheReceivers(std::uint16_t serverId)
{
    // The server leaves the set first, even if the registry turns out to be gone. A server that
    // was never joined ends here, so the call may be repeated.
    if (m_setReceiverServers.erase(serverId) == 0)
        return;
    CVQZServersData* registry = KezServerData::GetServersData();
    if (!registry)
        return;
    CVQZServerData* data = registry->GetServerData(serverId);
    data->m_Alerts.RemoveReceiver(static_cast<CVQZServerDataAlertsUpdateReceiver*>(this));
    data->m_Applications.RemoveReceiver(static_cast<CVQZServerDataApplicationsUpdateReceiver*>(this));
}

bool CVJournalViewFilter::WantsSubjectChange(const std::uint16_t& serverId, const CVRowSysAlertPrimaryKey&)
{
    // Choosing another server does not end the registration with the one before, so its changes
    // still arrive and are turned away here. While no server is chosen the id is 0 and nothing is
    // wanted.
    return serverId != 0 && serverId == m_usServerId;
}

void CVJournalViewFilter::OnSubjectChanged(const std::uint16_t& serverId, const CVRowSysAlertPrimaryKey& key,
                                           const std::wstring& subject)
{
    if (!WantsSubjectChange(serverId, key) || !m_lcAlerts.GetSafeHwnd())
        return;
    for (std::uint64_t index = 0; index < m_lcAlerts.GetRowCount(); ++index) {
        CRowSysAlert* row = AlertRow(m_lcAlerts.GetRowAt(index));
        // A pseudo row (null row UUID) stands for no alert and takes no subject.
        if (!row || row->GetRowUUID().IsNull() || row->GetApplicationID() != key.GetApplicationID() ||
            row->GetLevel() != key.GetLevel())
            continue;
        row->SetOrAddValue(CRowSysAlert::eColSubject, AD<std::wstring>(subject));
        m_lcAlerts.RedrawItems(static_cast<int>(index), static_cast<int>(index));
    }
}

bool CVJournalViewFilter::WantsNameChange(const std::uint16_t& serverId, const CVRowSysApplicationPrimaryKey&)
{
    return serverId != 0 && serverId == m_usServerId;
}

void CVJournalViewFilter::OnNameChanged(const std::uint16_t& serverId, const CVRowSysApplicationPrimaryKey& key,
                                        const std::wstring&)
{
    if (!WantsNameChange(serverId, key) || !m_lcAlerts.GetSafeHwnd())
        return;
    m_lcAlerts.Invalidate();
    m_lcAlerts.UpdateWindow();
}

// ---- The server ----

IVJournalFilterHost* CVJournalViewFilter::GetHost()
{
    // Null before the pane has a window and when the master frame is no filter host. Callers have
    // to allow for that.
    return GetSafeHwnd() ? dynamic_cast<IVJournalFilterHost*>(m_masterFrameAccessor.GetMasterFrame(this)) : nullptr;
}

void CVJournalViewFilter::OnSelchangeCbServer()
{
    if (!SelChangeServer())
        return;
    const int selected = m_cbServer.GetCurSel();
    const std::uint16_t id = selected >= 0 ? m_cbServer.GetServerOfItem(selected) : 0;
    IVJournalFilterHost* host = GetHost();
    // Only a single, known server is passed on to the toolbar's combo; the all-servers entry and
    // an empty choice leave it as it is.
    if (id != 0 && id != kAllServers && CKezDbServers::Instance()->GetServer(id) && host) {
        if (CCbServerBase* toolBar = host->GetToolBarServerCombo())
            toolBar->SelectServer(id);
    }
    // A new choice of server searches at once if the view allows it. The command is sent last,
    // when the toolbar already shows the new server.
    if (host && host->CanSearch())
        host->OnViewCommand(IVJournalFilterHost::kCmdSearch);
}

void CVJournalViewFilter::OnUpdateCbServer(CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    IVJournalFilterHost* host = GetHost();
    // The server cannot be changed in feed mode or while a fill thread of the view exists. Without
    // a host, only the state of the combo itself decides.
    pCmdUI->Enable(CCbServerBase::IsEnableable(&m_cbServer) &&
                   !(host && (host->IsFeedMode() || host->HasFillThread())));
}

LRESULT CVJournalViewFilter::OnAttachServer(WPARAM wParam, LPARAM lParam)
{
    const auto id = static_cast<std::uint16_t>(wParam);
    if (id == 0)
        return 1;
    // The sender gets 0 for success and 1 for failure, the reverse of the bool that AttachServer
    // returns.
    return AttachServer(id, lParam != 0) ? 0 : 1;
}

void CVJournalViewFilter::OnAfterChangingServer()
{
    const int selected = m_cbServer.GetSafeHwnd() ? m_cbServer.GetCurSel() : -1;
    const std::uint16_t id = selected >= 0 ? m_cbServer.GetServerOfItem(selected) : 0;
    // The all-servers entry of the feed mode keeps the applications and alerts as they are.
    if (id == kAllServers)
        return;
    // Cleared first, so that without a chosen server the cache callbacks find id 0 and ignore all
    // changes. m_pLoadedServer is not touched: the combo and the list still show that server's
    // data, and OnPostRemoveServerFromCb needs it to tell when they must go.
    m_usServerId = 0;
    m_pServer = nullptr;
    if (id == 0)
        return;
    m_usServerId = id;
    m_pServer = CKezDbServers::Instance()->GetServer(id);
    m_pLoadedServer = m_pServer;
    AddCacheReceivers(id);

    // The application is carried over by name, as read before the combo is emptied. If the new
    // server has an application of that name it is chosen again below, otherwise entry 0, "any".
    const std::wstring application = WindowText(m_cbApplication);
    // Remembers the selected alerts of the old list. OnSelchangeCbApplication, called at the end,
    // then finds an empty list, keeps these keys and selects the rows that match them on the new
    // server.
    RememberSelectionAndClearList();
    DeleteAlertRows();
    std::map<std::wstring, CUUID> applications;
    getApplication(applications);

    // ResetContent drops the item data without deleting it, so the UUIDs must be freed before.
    FreeApplicationItems();
    m_cbApplication.ResetContent();
    m_cbApplication.InsertString(0, kez::journalwin::kAnyApplication);
    // Each entry gets a UUID of its own on the heap, which FreeApplicationItems deletes. The combo
    // does not sort, so the names keep the order of the map and "any" stays at index 0.
    for (const auto& [name, uuid] : applications)
        m_cbApplication.SetItemDataPtr(m_cbApplication.AddString(name.c_str()), new CUUID(uuid));
    m_cbApplication.EnableWindow(TRUE);
    const int found = m_cbApplication.FindStringExact(-1, application.c_str());
    m_cbApplication.SetCurSel(found >= 0 ? found : 0);
    // SetCurSel sends no notification, so the alerts list is filled by calling the handler.
    OnSelchangeCbApplication();
}

void CVJournalViewFilter::OnPostRemoveServerFromCb(CKezDbServer* server)
{
    // The server whose applications and alerts are loaded left, and no other took its place:
    // neither its connection nor its alerts are to be offered any more.
    if (server && server == m_pLoadedServer)
        UnloadServer();
}

void CVJournalViewFilter::UnloadServer()
{
    // The current server is cleared only if it is the one being unloaded; a different one stays
    // chosen.
    if (m_pServer == m_pLoadedServer) {
        m_usServerId = 0;
        m_pServer = nullptr;
    }
    m_pLoadedServer = nullptr;
    if (m_lcAlerts.GetSafeHwnd())
        m_lcAlerts.DeleteAllRows();
    // The remembered keys belong to the server that left and must not select rows of the next one.
    m_setRememberedSelection.clear();
    DeleteAlertRows();
    // As when a server is loaded, the UUIDs are freed before ResetContent forgets their pointers.
    FreeApplicationItems();
    if (m_cbApplication.GetSafeHwnd()) {
        m_cbApplication.ResetContent();
        m_cbApplication.EnableWindow(FALSE);
    }
    Highlight(m_stApplication, kDefaultColor);
    // Comes after the list was emptied, so no selection counts any more and the label returns to
    // its default colour.
    UpdateAlertsLabel();
}

// Fills m_dequeAlertRows and the map of application names in two passes. The first takes the
// alerts from the server's cache, the second asks the database for applications that have none.
// The caller must have deleted the old rows, since new ones are only appended.
void CVJournalViewFilter::getApplication(std::map<std::wstring, CUUID>& applications)
{
    std::set<CUUID> seen;
    std::map<CUUID, CVQZServerDataAlerts::SAlertSubject> alerts;
    CVQZServersData::GetAlertSubjects(m_usServerId, &alerts);
    for (const auto& [rowUuid, alert] : alerts) {
        auto* row = new CRowSysAlert(rowUuid);
        row->AddColumn(CRowSysAlert::eColLevel, static_cast<short>(alert.m_uiLevel));
        row->AddColumn(CRowSysAlert::eColApplicationID, alert.m_uuidApplication);
        row->AddColumn(CRowSysAlert::eColSubject, alert.m_strText);
        row->AddApplicationName(m_usServerId);
        m_dequeAlertRows.push_back(row);
        seen.insert(alert.m_uuidApplication);
        applications.emplace(row->GetApplicationName(), alert.m_uuidApplication);
    }

    CVAcquireExecuteSession acquire(m_usServerId, L"CVJournalViewFilter::getApplication:", nullptr);
    CKezDbServerBase* session = acquire.GetSession();
    // Without a session, or if the statement below fails, the rows of the first pass remain
    // usable; only the applications without alerts are missing.
    if (!session)
        return;
    CVDBEngine engine(session);
    CVDBResult result;
    if (engine.ExecuteRQLStatementAndGetDBResult(
            "SELECT [sys_Application].[ApplicationID], [sys_Application].[Name] FROM [sys_Application]", result, 10,
            30000) < 0)
        return;
    const CVDBResultInfo info = engine.GetDBResultInfo();
    for (const CVDBRow& dbRow : result) {
        if (dbRow.GetEState() != 0)
            continue;
        const CRowSysApplication application(dbRow, info, true);
        const CUUID& id = application.GetApplicationID();
        // The insertion fails for an application already seen. If A has three alerts and B none, A
        // keeps its three rows and is skipped here, while B gets one pseudo row.
        if (!seen.insert(id).second)
            continue;
        // The null row UUID marks the pseudo row, by which OnSubjectChanged recognises it. Its
        // level is 0, so selecting it filters for entries of this application with level 0.
        auto* row = new CRowSysAlert(CUUID());
        row->AddColumn(CRowSysAlert::eColLevel, static_cast<short>(0));
        row->AddColumn(CRowSysAlert::eColApplicationID, id);
        row->AddApplicationName(m_usServerId);
        m_dequeAlertRows.push_back(row);
        applications.emplace(row->GetApplicationName(), id);
    }
}

void CVJournalViewFilter::FreeApplicationItems()
{
    if (!m_cbApplication.GetSafeHwnd())
        return;
    for (int index = 0; index < m_cbApplication.GetCount(); ++index) {
        delete static_cast<CUUID*>(m_cbApplication.GetItemDataPtr(index));
        // Cleared so that a second call, or one between this and ResetContent, deletes null
        // instead of the same UUID again.
        m_cbApplication.SetItemDataPtr(index, nullptr);
    }
}

void CVJournalViewFilter::DeleteAlertRows()
{
    // The visible list works on clones, so these rows can go whether or not it still shows any.
    for (CRowSysAlert* row : m_dequeAlertRows)
        delete row;
    m_dequeAlertRows.clear();
}

void CVJournalViewFilter::RememberSelectionAndClearList()
{
    // An empty list adds nothing, but keys remembered by an earlier call stay in the set.
    if (!m_lcAlerts.GetSafeHwnd() || m_lcAlerts.GetRowCount() == 0)
        return;
    for (int index = m_lcAlerts.GetNextItem(-1, LVNI_SELECTED); index >= 0;
         index = m_lcAlerts.GetNextItem(index, LVNI_SELECTED)) {
        // Keys are kept rather than pointers or positions: the rows are deleted right after, and
        // the next list may hold other rows in another order.
        if (const CRowSysAlert* row = AlertRow(m_lcAlerts.GetRowAt(static_cast<std::uint64_t>(index))))
            m_setRememberedSelection.insert(SelectionKey(*row));
    }
    m_lcAlerts.DeleteAllRows();
}

// ---- Applications and alerts ----

void CVJournalViewFilter::OnSelchangeCbApplication()
{
    RememberSelectionAndClearList();
    const int selected = m_cbApplication.GetCurSel();
    const auto* chosen = selected >= 0 ? static_cast<const CUUID*>(m_cbApplication.GetItemDataPtr(selected)) : nullptr;
    Highlight(m_stApplication, chosen ? kInUseColor : kDefaultColor);
    for (const CRowSysAlert* row : m_dequeAlertRows) {
        // The list gets clones, so emptying it leaves the loaded rows in place for the next choice
        // of application, and no new query is needed.
        if (!chosen || row->GetApplicationID() == *chosen)
            m_lcAlerts.AddRow(static_cast<CRowSysAlert*>(row->Clone()), false);
    }
    // One application's rows all carry its name; with "any" the column tells them apart.
    const std::uint32_t width = chosen ? 0 : kApplicationColumnWidth;
    // The width goes into the column's definition even while the column is not displayed; the
    // control itself can be changed only when it is.
    if (SVListCtrlColumn* column = m_lcAlerts.GetColumn(kColApplication))
        column->m_uiWidth = width;
    if (m_lcAlerts.IsColumnDisplayed(kColApplication))
        m_lcAlerts.SetColumnWidth(static_cast<int>(m_lcAlerts.GetColumnIndexById(kColApplication)),
                                  static_cast<int>(width));
    m_lcAlerts.SetItemCount(static_cast<int>(m_lcAlerts.GetRowCount()));
    // Sorting has to come before selecting. The control keeps its selection by position, so
    // sorting afterwards would leave other rows selected than the remembered ones.
    m_lcAlerts.Sort(false);
    m_lcAlerts.DeselectAllRows();
    for (std::uint64_t index = 0; index < m_lcAlerts.GetRowCount(); ++index) {
        const CRowSysAlert* row = AlertRow(m_lcAlerts.GetRowAt(index));
        if (row && m_setRememberedSelection.count(SelectionKey(*row)))
            m_lcAlerts.SelectRowAt(index, false, false);
    }
    // Keys without a row in this list are dropped too. An alert of A that was selected before
    // switching to B is not selected again on the way back to A.
    m_setRememberedSelection.clear();
    // Places or hides the list according to the check box and ends by updating the alerts label
    // for the new selection.
    OnClickedCbFilterBySelectedAlerts();
    m_lcAlerts.Invalidate();
}

// Only a true part of the rows counts as a choice: of 5 rows, 1 to 4 selected ones filter, while 0
// or 5 do not. An empty list is never partial.
bool CVJournalViewFilter::IsAlertSelectionPartial()
{
    if (!m_lcAlerts.GetSafeHwnd())
        return false;
    const UINT selected = m_lcAlerts.GetSelectedCount();
    return selected > 0 && selected < m_lcAlerts.GetRowCount();
}

void CVJournalViewFilter::UpdateAlertsLabel()
{
    // The same condition as in GetVectorOfAlertKeys, so the label is coloured exactly when the
    // alerts restrict the search. The two must be changed together.
    const bool active =
        m_chkFilterByAlerts.GetSafeHwnd() && m_chkFilterByAlerts.GetCheck() == BST_CHECKED && IsAlertSelectionPartial();
    Highlight(m_stAlerts, active ? kInUseColor : kDefaultColor);
}

void CVJournalViewFilter::OnClickedCbFilterBySelectedAlerts()
{
    if (!m_chkFilterByAlerts.GetSafeHwnd() || !m_lcAlerts.GetSafeHwnd())
        return;
    const bool ticked = m_chkFilterByAlerts.GetCheck() == BST_CHECKED;
    if (ticked) {
        // An anchor holds the control's margins from the moment it was added. It is removed before
        // the list is moved and added again at the new place, otherwise the next resize would use
        // the old margins.
        RemoveAnchor(m_lcAlerts.GetSafeHwnd());
        const CPoint scrolled = GetScrollPosition();
        const auto rectOf = [this](CWnd& control) {
            CRect rect;
            control.GetWindowRect(&rect);
            ScreenToClient(&rect);
            return rect;
        };
        // Measured once and shared by every pane: the form's margin above the server combo
        // and the gap between the Unlike edit and the check box.
        static int s_topMargin = -1;
        // The value -1 in s_topMargin means that neither distance has been measured yet.
        static int s_gap = -1;
        if (s_topMargin < 0) {
            // Client coordinates move with the scroll position, so it is added back: a combo 10
            // pixels below the top of the form, scrolled by 30, is found at -20 and still gives
            // 10. The gap is a difference of two positions and needs no such correction.
            s_topMargin = rectOf(m_cbServer).top + scrolled.y;
            s_gap = rectOf(m_chkFilterByAlerts).top - rectOf(m_edUnlike).bottom;
        }
        CRect client;
        GetClientRect(&client);
        const CRect check = rectOf(m_chkFilterByAlerts);
        const CRect alerts = rectOf(m_stAlerts);
        // The list takes the room below the check box, less the gap above it and a bottom margin
        // as large as the top one. With a client height of 400, the check box ending at 250, a gap
        // of 4 and a margin of 10, that is 136 pixels, unless the minimum is larger.
        const int height = std::max(kMinimumAlertsListHeight, client.bottom - check.bottom - s_gap - s_topMargin);
        m_lcAlerts.MoveWindow(alerts.left, check.bottom + s_gap, check.right - alerts.left, height);
        // The scroll area grows by what the list adds below the form, so that it can be reached in
        // a low pane.
        SetScrollSizes(MM_TEXT, CSize(m_sizeInitialScroll.cx, m_sizeInitialScroll.cy + s_gap + height));
        AddAnchor(m_lcAlerts.GetSafeHwnd(), TOP_LEFT, BOTTOM_RIGHT);
        // At its minimum height the list may extend below the visible part of the pane, so the
        // pane scrolls down towards it.
        if (height == kMinimumAlertsListHeight)
            ScrollToPosition(CPoint(scrolled.x, scrolled.y + s_topMargin + s_gap + height));
    } else {
        // The hidden list keeps its rows and selection, so ticking the box again brings the same
        // choice back. Until then the cleared check box alone keeps it out of the criteria.
        SetScrollSizes(MM_TEXT, m_sizeInitialScroll);
    }
    m_lcAlerts.ShowWindow(ticked ? SW_SHOW : SW_HIDE);
    UpdateAlertsLabel();
}

void CVJournalViewFilter::OnItemchangedLcAlerts(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    if (!change) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"An item change without its data", true);
        return;
    }
    // Selecting and deselecting are changes of an item's state; other changes cannot affect the
    // label.
    if ((change->uChanged & LVIF_STATE) != 0)
        UpdateAlertsLabel();
}

// ---- System id, texts and dates ----

void CVJournalViewFilter::OnChangeEdSystemID()
{
    // Rewriting the text below raises this handler again.
    static bool s_inHandler = false;
    if (s_inHandler)
        return;
    // Every way out below has to clear the flag, as the empty case does before its own return. If
    // it stayed set, later changes of the edit would be ignored, in all panes, since the flag is
    // static.
    s_inHandler = true;
    std::wstring text = WindowText(m_EdSystemID);
    if (text.find_first_of(L"\r\n") != std::wstring::npos) {
        const std::size_t lastLf = text.rfind(L'\n');
        text.erase(std::remove_if(text.begin(), text.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }),
                   text.end());
        m_EdSystemID.SetWindowText(text.c_str());
        // Puts the caret where the line break was. In "ab", CR, LF, "cd" the line feed has index
        // 3, which gives 2, the place between "ab" and "cd" once both characters are gone.
        const int caret = lastLf != std::wstring::npos && lastLf > 0 ? static_cast<int>(lastLf) - 1 : 0;
        m_EdSystemID.SetSel(caret, caret);
    }
    if (text.empty()) {
        Highlight(m_stSystemId, kDefaultColor);
        s_inHandler = false;
        return;
    }
    std::wstring corrected;
    std::size_t firstBad = std::wstring::npos;
    std::set<wchar_t> bad;
    // A true result is handled as a text with characters that do not belong in a UUID: the
    // corrected text replaces it, with a beep.
    if (kez::utils::IsHexDigitsOnly(text, &corrected, &firstBad, &bad, L'?')) {
        MessageBeep(MB_ICONEXCLAMATION);
        // If all wrong characters are the same one, the character at the first wrong position is
        // removed. With firstBad 3 and a corrected text of 8 characters, 7 remain and the caret
        // goes to 3. With several different ones the corrected text is shown as it came.
        if (bad.size() == 1 && firstBad < corrected.size())
            corrected.erase(firstBad, 1);
        m_EdSystemID.SetWindowText(corrected.c_str());
        // The position is limited to the length of the text, which may have become shorter;
        // without a known position the caret goes to the end.
        const int caret =
            static_cast<int>(firstBad != std::wstring::npos ? std::min(firstBad, corrected.size()) : corrected.size());
        m_EdSystemID.SetSel(caret, caret);
        Highlight(m_stSystemId, corrected.empty() ? kDefaultColor : kInvalidColor);
    } else {
        CUUID parsed;
        // The same conversion and parse as in CheckJournalFilterValues, so a text in the invalid
        // colour here is also one that the check rejects.
        Highlight(m_stSystemId, parsed.initFromString(kez::utils::WideToUtf8(text)) ? kInUseColor : kInvalidColor);
    }
    s_inHandler = false;
}

void CVJournalViewFilter::UpdateLikeLabels()
{
    const bool like = !GetLikeText().empty();
    const bool unlike = !GetUnlikeText().empty();
    Highlight(m_stLike, like ? kInUseColor : kDefaultColor);
    Highlight(m_stUnlike, unlike ? kInUseColor : kDefaultColor);
    // The word "and" joins two criteria and appears only when both texts are filled, while the
    // Details label is coloured as soon as one is.
    m_stLikeAnd.ShowWindow(like && unlike ? SW_SHOW : SW_HIDE);
    Highlight(m_stDetails, like || unlike ? kInUseColor : kDefaultColor);
}

void CVJournalViewFilter::OnChangeEdLike()
{
    UpdateLikeLabels();
}

void CVJournalViewFilter::OnChangeEdUnlike()
{
    UpdateLikeLabels();
}

void CVJournalViewFilter::OnSelchangeCbDate()
{
    const int selected = m_cbDate.GetCurSel();
    const std::uint32_t mode = selected >= 0 ? static_cast<std::uint32_t>(m_cbDate.GetItemData(selected)) : 0;
    kez::search::EnableDateFilterControls(mode, m_dpDateFrom, m_stDateAnd, m_dpDateTo, false, 0, true, nullptr);
    // In this mode the two pickers limit each other. In the others the first picker gets its full
    // range back, because a maximum set earlier by the second date would still restrict it.
    if (mode == eDateBetween) {
        kez::search::SetDateTimeCtrlRangeMinimum(m_dpDateFrom, m_dpDateTo);
    } else {
        kez::search::SetFullPickerRange(m_dpDateFrom);
    }
    Highlight(m_stDate, mode != eDateAnytime ? kInUseColor : kDefaultColor);
}

void CVJournalViewFilter::OnDatetimechangeDpDateFrom(NMHDR*, LRESULT* pResult)
{
    // The second picker cannot go below the first date, which keeps the range from being reversed.
    kez::search::SetDateTimeCtrlRangeMinimum(m_dpDateFrom, m_dpDateTo);
    if (pResult)
        *pResult = 0;
}

void CVJournalViewFilter::OnDatetimechangeDpDateTo(NMHDR*, LRESULT* pResult)
{
    const int selected = m_cbDate.GetCurSel();
    // The second date has a meaning only in this mode. A change in another one is reported, but
    // the limit is still updated.
    if (selected < 0 || m_cbDate.GetItemData(selected) != eDateBetween)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The second date changed outside a range", true);
    kez::search::SetDateTimeCtrlRangeMaximum(m_dpDateTo, m_dpDateFrom);
    if (pResult)
        *pResult = 0;
}

// ---- Keys ----

BOOL CVJournalViewFilter::PreTranslateMessage(MSG* pMsg)
{
    // GetKeyState is negative while a key is held down, so only Enter without Alt, Shift or Ctrl
    // starts a search.
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && GetKeyState(VK_MENU) >= 0 &&
        GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0) {
        IVJournalFilterHost* host = GetHost();
        if (!host) {
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"The journal view cannot be reached", true);
        } else if (host->CanSearch() && !host->HasFillThread()) {
            // TRUE marks the key as handled, so it reaches no control. While a fill thread exists
            // or the view cannot search, Enter goes on to the base class like any other key.
            host->StartSearch();
            return TRUE;
        }
    }
    return FilterBase::PreTranslateMessage(pMsg);
}
