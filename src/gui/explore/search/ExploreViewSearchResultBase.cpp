#include "gui/explore/search/ExploreViewSearchResultBase.h"

#include "gui/platform/ui/CmdUI.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/RowFilesForVListCtrlHelper.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/abstractdata/TextWithUShort.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KeyState.h"
#include "gui/controls/LoadStringWithDefault.h"
#include "gui/controls/MessageBoxNonBlocking.h"
#include "gui/explore/ExploreAssignedAddOns.h"
#include "gui/explore/ExploreListImages.h"
#include "gui/explore/ExploreOperations.h"
#include "gui/explore/list/ExploreView.h"
#include "gui/explore/search/ExploreSearchPanes.h"
#include "gui/explore/search/ExploreViewSearchResultMain.h"
#include "gui/explore/search/SearchResultList.h"
#include "gui/explore/search/VThreadDBSearchExMessages.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <QCursor>

IMPLEMENT_DYNAMIC(CVExploreViewSearchResultBase, "CVExploreViewSearchResultBase", CView)

namespace kez::explore {

std::wstring& SearchResultFreeText()
{
    static std::wstring text;
    return text;
}

} // namespace kez::explore

namespace {

constexpr UINT kIconFinished = 661;

std::wstring Number(std::uint64_t value)
{
    return KezUtilities::FormatNumber(value);
}

// " objects processed", " object found" and the like.
std::wstring Objects(std::uint32_t count, const wchar_t* word)
{
    return Number(count) + (count == 1 ? L" object " : L" objects ") + word;
}

} // namespace

// ---- Receiver ----

CVExploreViewSearchResultBase::IVUpdateInDBEngineReceiverWin::IVUpdateInDBEngineReceiverWin(
    HWND& ownerWindow, CVExploreViewSearchResultBase* view)
    : ::IVUpdateInDBEngineReceiverWin(ownerWindow), m_pView(view)
{
}

bool CVExploreViewSearchResultBase::IVUpdateInDBEngineReceiverWin::OnNotification(const std::uint16_t& serverId,
                                                                                  const SUpdateInDBEngine& item)
{
    return IsWanted(serverId, item);
}

// ---- View ----

BEGIN_MESSAGE_MAP(CVExploreViewSearchResultBase, CResizableFormView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_NOTIFY(NM_RCLICK, CVExploreViewSearchResultBase::kListId, &CVExploreViewSearchResultBase::OnRclickLcSearchResult)
ON_NOTIFY(NM_DBLCLK, CVExploreViewSearchResultBase::kListId, &CVExploreViewSearchResultBase::OnDblclkLcSearchResult)
ON_NOTIFY(LVN_ITEMCHANGED, CVExploreViewSearchResultBase::kListId,
          &CVExploreViewSearchResultBase::OnItemchangedLcSearchResult)
ON_NOTIFY(LVN_BEGINDRAG, CVExploreViewSearchResultBase::kListId,
          &CVExploreViewSearchResultBase::OnBegindragLcSearchResult)
ON_NOTIFY(LVN_BEGINRDRAG, CVExploreViewSearchResultBase::kListId,
          &CVExploreViewSearchResultBase::OnBegindragLcSearchResult)
ON_NOTIFY(CVExploreViewSearchResultBase::kNotifyDelete, CVExploreViewSearchResultBase::kListId,
          &CVExploreViewSearchResultBase::OnDeleteFromLcSearchResult)
ON_UPDATE_COMMAND_UI_RANGE(CVExploreViewSearchResultBase::kFirstCommand, CVExploreViewSearchResultBase::kLastCommand,
                           &CVExploreViewSearchResultBase::OnUpdatePopupSearchResult)
ON_UPDATE_COMMAND_UI_RANGE(CVExploreViewSearchResultBase::kFirstDeleteCommand,
                           CVExploreViewSearchResultBase::kLastDeleteCommand,
                           &CVExploreViewSearchResultBase::OnUpdatePopupSearchResult)
ON_COMMAND_RANGE(CVExploreViewSearchResultBase::kFirstCommand, CVExploreViewSearchResultBase::kLastCommand,
                 &CVExploreViewSearchResultBase::OnPopupSearchResult)
ON_COMMAND_RANGE(CVExploreViewSearchResultBase::kFirstDeleteCommand, CVExploreViewSearchResultBase::kLastDeleteCommand,
                 &CVExploreViewSearchResultBase::OnPopupSearchResult)
ON_REGISTERED_MESSAGE(::IVUpdateInDBEngineReceiverWin::m_stcuiNewMessageId,
                      &CVExploreViewSearchResultBase::OnUpdateInDBEngine)
END_MESSAGE_MAP()

CVExploreViewSearchResultBase::CVExploreViewSearchResultBase(bool listOwnsRows)
    : CVViewWithNoScrollbarsWithMasterFrameBase(IDD), m_LcSearchResult(listOwnsRows)
{
}

CVExploreViewSearchResultBase::~CVExploreViewSearchResultBase()
{
    if (m_pUpdateInDBEngineReceiver) {
        if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp())
            app->RemoveUpdateInDBEngineReceiver(m_usServerId, m_pUpdateInDBEngineReceiver);
        if (CVQZServersData* data = KezServerData::GetServersData()) {
            CVQZServerData* server = data->GetServerData(m_usServerId);
            server->m_Users.RemoveReceiver(&m_usersReceiver);
            server->m_Keywords.RemoveReceiver(&m_keywordsReceiver);
        }
        delete m_pUpdateInDBEngineReceiver;
        m_pUpdateInDBEngineReceiver = nullptr;
    }
}

BOOL CVExploreViewSearchResultBase::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return CVViewWithNoScrollbarsWithMasterFrameBase::PreCreateWindow(cs);
}

int CVExploreViewSearchResultBase::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!kez::search::CreateResultList(m_LcSearchResult, *this, *lpCreateStruct, kListId))
        return -1;
    OnInitDialog();
    return 0;
}

BOOL CVExploreViewSearchResultBase::OnInitDialog()
{
    kez::search::PrepareResultList(m_LcSearchResult, kNotifyDelete);
    m_bFinished = false;
    DefineColumns();
    DisplayDefaultColumns();
    kez::search::AddResultColumnSets(m_LcSearchResult);
    AddAnchor(m_LcSearchResult.GetSafeHwnd(), TOP_LEFT, BOTTOM_RIGHT);
    m_bDropTargetRegistered = RegisterDropTarget(&m_LcSearchResult, CKezDropTargetLcSearchResult());
    return TRUE;
}

void CVExploreViewSearchResultBase::DefineColumns()
{
    const KezAD::ADTexterBase& plainTexter = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainLesser = KezAD::GetPlainLesser();
    const ADLesser<CTextWithUShort, ADLesserDataCaseRegarding> nameLesser(ADLesserDataCaseRegarding(true));
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> dateTexter(DateTimeTexter(L"N/A"));
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> expirationTexter(DateTimeTexter(L"none"));
    const ADTexter<unsigned short, ADTexterDataAccess> accessTexter;
    const ADLesser<unsigned short, ADLesserDataAccess> accessLesser;

    struct SColumn
    {
        std::int32_t id;
        std::wstring title;
        std::uint32_t width;
        bool right;
        const KezAD::ADTexterBase& texter;
        const KezAD::ADLesserBase& lesser;
    };
    const SColumn columns[] = {
        {CRowFiles::eColName, L"Name", 162, false, plainTexter, nameLesser},
        {CRowFiles::eColSizeAndType, L"Size", 75, true, plainTexter, plainLesser},
        {CRowFiles::eColTypeName, L"Type", 75, false, plainTexter, plainLesser},
        {CRowFiles::eColPath, L"Server", 162, false, plainTexter, plainLesser},
        {CRowFiles::eColDateModified, L"Date modified", 115, false, dateTexter, plainLesser},
        {CRowFiles::eColModifiedByName, L"Modified by", 70, false, plainTexter, plainLesser},
        {CRowFiles::eColDateCreated, L"Date created", 115, false, dateTexter, plainLesser},
        {CRowFiles::eColExpirationDate, L"Date expiration", 115, false, expirationTexter, plainLesser},
        {CRowFiles::eColOwnerName, L"Owner", 55, false, plainTexter, plainLesser},
        {CRowFiles::eColCheckedOutByName, L"Checked out by", 90, false, plainTexter, plainLesser},
        {CRowFiles::eColLockedByName, L"Locked by", 70, false, plainTexter, plainLesser},
        {CRowFiles::eColAccessRights, LoadStringWithDefault(159, L"Access rights (U/G/W)"), 80, false, accessTexter,
         accessLesser},
        {CRowFiles::eColKeywords, LoadStringWithDefault(176, L"Keywords"), 130, false, plainTexter, plainLesser},
        {CRowFiles::eColKeywordCount, LoadStringWithDefault(175, L"No. of keywords"), 40, true, plainTexter,
         plainLesser},
        {CRowFiles::eColFolderLinks, LoadStringWithDefault(172, L"Folder links"), 40, true, plainTexter, plainLesser},
        {CRowFiles::eColFileLinks, LoadStringWithDefault(173, L"File links"), 40, true, plainTexter, plainLesser},
        {CRowFiles::eColReferences, LoadStringWithDefault(174, L"References"), 40, true, plainTexter, plainLesser},
        {CRowFiles::eColChecksum, L"Checksum", 160, false, plainTexter, plainLesser},
        {CRowFiles::eColOriginalFileChecksum, L"Original file checksum", 160, false, plainTexter, plainLesser},
        {CRowFiles::eColUUID, L"UUID", 0, false, plainTexter, plainLesser},
        {CRowFiles::eColFolderUUID, L"Folder UUID", 0, false, plainTexter, plainLesser},
    };
    const KezAD::ADTexterNullGlobalDefault nullTexter;
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    const SVListCtrlColumn common;
    CVListCtrl::ColumnDefinitions definitions;
    for (const SColumn& column : columns)
        definitions.emplace_back(
            column.id,
            SVListCtrlColumn(column.id, column.title, column.width,
                             column.right ? SVListCtrlColumn::kAlignRight : SVListCtrlColumn::kAlignLeft,
                             /*removable=*/column.id != CRowFiles::eColName,
                             SVListCtrlColumnADInfo(column.texter, nullTexter, L"N/A"),
                             SVListCtrlColumnNullInfo(column.lesser, nullLesser), false, 0xEFEFEF, false, 0xF7F7F7,
                             common.m_bShadeAsSortColumn, common.m_bShadeAlternateRows, common.m_bSortable));
    m_LcSearchResult.SetColumns(definitions);
}

void CVExploreViewSearchResultBase::OnDestroy()
{
    CResizableFormView::OnDestroy();
    if (IsServerMode())
        DetachFromQZServerDataStuff(m_usServerId);
    if (m_bDropTargetRegistered)
        RevokeDropTarget(&m_LcSearchResult);
    m_bDropTargetRegistered = false;
}

BOOL CVExploreViewSearchResultBase::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

// ---- Binding ----

void CVExploreViewSearchResultBase::SetSearchServer(std::uint16_t serverId, const std::wstring* serverName)
{
    if (serverId != kNotBound)
        m_usServerId = serverId;
    m_pServerName = serverName;
    if (IsServerMode() && serverName)
        SetStatusText(0, L"Preparing search...");
}

void CVExploreViewSearchResultBase::ReportUnlessBound() const
{
    if (m_usServerId == kNotBound)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"the result view is not bound to a server", true);
}

void CVExploreViewSearchResultBase::CheckIdAndMode(std::uint16_t serverId) const
{
    ReportUnlessBound();
    if (serverId == kNotBound || serverId == kAllServers)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"a search message without a server", true);
    if ((m_usServerId == kAllServers) != (m_pServerName == nullptr))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"the server name does not match the view's mode", true);
}

// ---- Rows and status ----

void CVExploreViewSearchResultBase::AddpRowFiles(std::uint16_t serverId, CVMessageDBSearchExRowFiles& message,
                                                 std::uint32_t processed)
{
    CheckIdAndMode(serverId);
    if (IsServerMode() && !m_pUpdateInDBEngineReceiver)
        AttachToQZServerDataStuffI(serverId);
    for (CRowFilesForVListCtrlIIS* row : message.m_vecRows) {
        if (!row)
            continue;
        m_totals += *row;
        m_LcSearchResult.InsertRow(row, /*updateCount=*/false);
        if (IsServerMode())
            m_mapRowsByUUID[CUUID(row->GetUUID())] = row;
        const std::size_t count = m_LcSearchResult.GetRowCount();
        if (count % 1000 == 0 && m_LcSearchResult.GetSafeHwnd())
            m_LcSearchResult.SetItemCountEx(static_cast<int>(count), LVSICF_NOINVALIDATEALL);
    }

    CFMFCStatusBar* bar = m_pStatusBar ? m_pStatusBar : GetpStatusBar();
    if (!bar)
        return;
    const auto retrieved = static_cast<std::uint32_t>(m_LcSearchResult.GetRowCount());
    const wchar_t* word = m_bRetrieving ? L"found" : L"processed";
    std::wstring text;
    if (m_uiFoundTotal == 1) {
        text = std::wstring(L"1 object ") + word + L" / 1 retrieved";
    } else {
        const std::uint32_t count = m_bRetrieving || IsServerMode() ? m_uiFoundTotal : processed;
        text = Number(count) + L" objects " + word + L" / " + Number(retrieved) + L" retrieved";
    }
    bar->SetPaneText(0, text.c_str());
    if (m_bRetrieving)
        bar->SetPaneProgress(1, static_cast<long>(retrieved));
}

void CVExploreViewSearchResultBase::SetSearchProgress(std::uint16_t serverId, std::uint32_t processed)
{
    CheckIdAndMode(serverId);
    std::wstring text = Objects(processed, L"processed");
    const std::size_t rows = m_LcSearchResult.GetRowCount();
    if (m_usServerId == kAllServers && processed != 0 && rows != 0)
        text += L" / " + Number(static_cast<std::uint64_t>(rows)) + L" retrieved";
    SetStatusText(0, text);
}

void CVExploreViewSearchResultBase::SetSearchProgressDone(std::uint16_t serverId, std::uint32_t found)
{
    CheckIdAndMode(serverId);
    if (CFMFCStatusBar* bar = m_pStatusBar ? m_pStatusBar : GetpStatusBar()) {
        bar->SetPaneText(0, Objects(found, L"found").c_str());
        bar->EnablePaneProgressBar(1, static_cast<long>(found), TRUE);
        bar->SetPaneProgress(1, static_cast<long>(m_LcSearchResult.GetRowCount()));
    }
    m_bRetrieving = true;
    m_uiFoundTotal = found;
}

void CVExploreViewSearchResultBase::SetSearchFinished(std::uint16_t serverId, std::uint32_t kind, std::int32_t,
                                                      CWnd* pane)
{
    ReportUnlessBound();
    if (serverId == kNotBound || serverId == kAllServers)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"a search end without a server", true);
    DisplayTotalsInHeader();
    if (m_LcSearchResult.GetSafeHwnd())
        m_LcSearchResult.SetItemCountEx(static_cast<int>(m_LcSearchResult.GetRowCount()), LVSICF_NOINVALIDATEALL);
    if (IsServerMode()) {
        m_bFinished = true;
        if (pane && pane->GetSafeHwnd()) {
            const HICON icon =
                LoadImageIcon(kIconFinished, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
            pane->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
            std::wstring caption;
            pane->GetWindowText(caption);
            pane->SetWindowText(L".");
            pane->SetWindowText(caption.c_str());
        }
    }
    if (!pane)
        return;
    CFMFCStatusBar* bar = kez::explore::GetStatusBarOfResultPane(pane);
    if (!bar)
        return;
    ShowFinalStatus(*bar, FinishedKindText(kind, L"server busy - try again"));
}

std::wstring CVExploreViewSearchResultBase::FinishedKindText(std::uint32_t kind, const std::wstring& failure)
{
    switch (kind) {
    case 0:
        return {};
    case 1:
        return L"Search has been canceled";
    case 2:
        return L"Search failed (session could not be acquired)";
    case 3:
        return L"Search failed (critical error)";
    case 4:
        return L"Search failed (" + failure + L")";
    default:
        return L"Search failed (unknown error)";
    }
}

void CVExploreViewSearchResultBase::ShowFinalStatus(CFMFCStatusBar& bar, const std::wstring& kindText)
{
    if (!kindText.empty())
        bar.SetPaneText(1, kindText.c_str());
    std::wstring counts;
    CVExploreView::FormatObjectCountText(counts, m_totals.m_ui64Projects, m_totals.m_ui64Folders, m_totals.m_ui64Files);
    bar.SetPaneText(0, counts.c_str());
    bar.EnablePaneProgressBar(1, -1);
    m_bRetrieving = false;
}

void CVExploreViewSearchResultBase::DisplayTotalsInHeader()
{
    kez::search::DisplayTotalsInHeader(m_LcSearchResult, m_totals);
}

CFMFCStatusBar* CVExploreViewSearchResultBase::GetpStatusBar()
{
    if (m_pStatusBar) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"the status bar is looked up again", true);
        return m_pStatusBar;
    }
    CWnd* frame = GetParent();
    CWnd* pane = frame ? frame->GetParent() : nullptr;
    if (dynamic_cast<CVExploreDockablePaneSearchResultServer*>(pane)) {
        if (!m_pServerName || !IsServerMode())
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"a per-server result view outside server mode", true);
    } else if (dynamic_cast<CVExploreDockablePaneSearchResultMain*>(pane)) {
        ReportUnlessBound();
    } else {
        return nullptr;
    }
    m_pStatusBar = kez::explore::GetStatusBarOfResultPane(pane);
    return m_pStatusBar;
}

void CVExploreViewSearchResultBase::SetStatusText(int pane, const std::wstring& text)
{
    if (CFMFCStatusBar* bar = m_pStatusBar ? m_pStatusBar : GetpStatusBar())
        bar->SetPaneText(pane, text.c_str());
}

void CVExploreViewSearchResultBase::ClearRowsAndTotals()
{
    m_totals = CTotalsFromRowFiles();
    DisplayTotalsInHeader();
    m_bFinished = false;
    m_LcSearchResult.ClearSortKeys();
    m_LcSearchResult.DeleteAllRows();
    m_mapRowsByUUID.clear();
}

// ---- Server ----

CKezDbServer* CVExploreViewSearchResultBase::CheckServerAvailable(std::uint16_t serverId)
{
    if (serverId == kNotBound || serverId == kAllServers)
        return nullptr;
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    if (CKezDbServer* server = servers ? servers->GetServer(serverId) : nullptr)
        return server;
    const std::wstring* name = m_pServerName;
    if (!name && servers)
        name = servers->GetServerName(serverId);
    const std::wstring text =
        name ? L"Sorry,\nthe server '" + *name + L"' is not available anymore."
             : L"Sorry,\nthe server with server handle '" + Number(serverId) + L"' is not available anymore.";
    AfxMessageBox(text.c_str(), MB_OK);
    return nullptr;
}

// ---- List ----

CVListCtrl* CVExploreViewSearchResultBase::GetResultList()
{
    return m_LcSearchResult.GetSafeHwnd() ? &m_LcSearchResult : nullptr;
}

bool CVExploreViewSearchResultBase::IsIconView() const
{
    return m_LcSearchResult.GetSafeHwnd() && m_LcSearchResult.GetViewStyle() == LVS_ICON;
}

void CVExploreViewSearchResultBase::DoSwitchView()
{
    if (m_LcSearchResult.GetSafeHwnd())
        kez::search::ToggleIconView(m_LcSearchResult, GetImageListLarge());
}

CVExploreViewSearchResultMain* CVExploreViewSearchResultBase::GetMainView()
{
    return kez::explore::GetSearchResultMainView(GetMasterFrame());
}

CVListCtrl* CVExploreViewSearchResultBase::GetListCtrlVisible()
{
    if (GetSafeHwnd() && IsWindowVisible() && m_LcSearchResult.GetSafeHwnd())
        return &m_LcSearchResult;
    CVExploreViewSearchResultMain* main = GetMainView();
    if (main && main != this && main->GetSafeHwnd() && main->IsWindowVisible() && main->GetListCtrl().GetSafeHwnd())
        return &main->GetListCtrl();
    return nullptr;
}

std::wstring CVExploreViewSearchResultBase::FormatSelectionText(std::uint32_t selected)
{
    if (selected == 0)
        return L"No object selected";
    return Objects(selected, L"selected");
}

// ---- List notifications ----

void CVExploreViewSearchResultBase::OnItemchangedLcSearchResult(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    auto* info = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    if (!info) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"a selection change without its record", true);
        return;
    }
    const UINT selected = m_LcSearchResult.GetSelectedCount();
    SetStatusText(1, FormatSelectionText(selected));
    const bool becameSelected = (info->uNewState & LVIS_SELECTED) != 0 && (info->uOldState & LVIS_SELECTED) == 0;
    if (info->iItem < 0 || (info->uChanged & LVIF_STATE) == 0 || selected != 1 || !becameSelected)
        return;
    const auto* row =
        dynamic_cast<const CRowFiles*>(m_LcSearchResult.GetRowAt(static_cast<std::uint64_t>(info->iItem)));
    CVExploreFrame* frame = GetMasterFrame();
    if (row && CVExploreFrame::GetAssignedAddOnsPane(frame))
        kez::explore::GetAssignedAddOnsView().ShowAddOnsOfRow(frame, *row, kez::explore::SearchResultFreeText());
}

void CVExploreViewSearchResultBase::OnRclickLcSearchResult(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const QPoint cursor = QCursor::pos();
    m_commands.DisplayContextMenuForLcSearchResult(POINT{cursor.x(), cursor.y()}, true);
}

void CVExploreViewSearchResultBase::OnDblclkLcSearchResult(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    if (m_LcSearchResult.GetSelectedCount() == 1)
        m_commands.OnPopupSearchResult(kCommandProperties);
}

void CVExploreViewSearchResultBase::OnDeleteFromLcSearchResult(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const int first = m_LcSearchResult.GetNextItem(-1, LVNI_SELECTED);
    if (first >= 0)
        m_commands.DoDelete(first);
}

void CVExploreViewSearchResultBase::OnUpdatePopupSearchResult(CCmdUI* pCmdUI)
{
    // The popup's states are set when it is built; the update pass keeps them.
    if (pCmdUI)
        pCmdUI->KeepMenuItemState();
}

void CVExploreViewSearchResultBase::OnPopupSearchResult(UINT commandId)
{
    m_commands.OnPopupSearchResult(commandId);
}

void CVExploreViewSearchResultBase::OnBegindragLcSearchResult(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    if (!IsServerMode() || !m_pServerName)
        return;
    ClipboardUtility::CopyOrDragSelectedRowFiles(false, m_LcSearchResult, *m_pServerName, 0, /*drag=*/true);
}

// ---- Keyboard ----

bool CVExploreViewSearchResultBase::ListHasFocus() const
{
    return kez::search::ListHasFocus(m_LcSearchResult);
}

void CVExploreViewSearchResultBase::OpenContextMenuFromKeyboard()
{
    m_commands.DisplayContextMenuForLcSearchResult(kez::search::KeyboardMenuPoint(m_LcSearchResult), false);
}

BOOL CVExploreViewSearchResultBase::PreTranslateMessage(MSG* pMsg)
{
    using Base = CVViewWithNoScrollbarsWithMasterFrameBase<CVExploreFrame, CVExploreView>;
    if (!pMsg)
        return Base::PreTranslateMessage(pMsg);
    if (kez::search::IsContextMenuKey(*pMsg) && ListHasFocus()) {
        OpenContextMenuFromKeyboard();
        return TRUE;
    }
    if (!IsServerMode() || pMsg->message != WM_KEYDOWN)
        return Base::PreTranslateMessage(pMsg);
    const bool ctrl = IsDown(VK_CONTROL);
    switch (pMsg->wParam) {
    case VK_DELETE:
    case 'A':
    case 'I':
        return Base::PreTranslateMessage(pMsg);
    case 'C':
    case 'X':
    case 'Y':
        if (!ctrl)
            return FALSE;
        if (!ListHasFocus())
            return Base::PreTranslateMessage(pMsg);
        if (m_LcSearchResult.GetSelectedCount() > 0)
            m_commands.CopySelectionToClipboard(pMsg->wParam == 'C' ? 2 : 3);
        return TRUE;
    case 'D':
        if (!ctrl || IsDown(VK_SHIFT) || IsDown(VK_MENU))
            return FALSE;
        m_commands.OnPopupSearchResult(kCommandDeploy);
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- Dropping onto the list ----

namespace {

void ShowDropMessage(const wchar_t* text)
{
    AfxMessageBoxNonBlocking(text, MB_OK | MB_ICONEXCLAMATION, kez::win::GetApplicationCaption());
}

} // namespace

CVExploreViewSearchResultBase* CVExploreViewSearchResultBase::CKezDropTargetLcSearchResult::GetView(CWnd* wnd)
{
    auto* list = dynamic_cast<CVListCtrl*>(wnd);
    return list ? dynamic_cast<CVExploreViewSearchResultBase*>(list->GetParent()) : nullptr;
}

DROPEFFECT CVExploreViewSearchResultBase::CKezDropTargetLcSearchResult::OnDragOver(CWnd* wnd,
                                                                                   COleDataObject* dataObject, DWORD,
                                                                                   CPoint point)
{
    auto* list = dynamic_cast<CVListCtrl*>(wnd);
    if (!list || !GetView(wnd))
        return DROPEFFECT_NONE;
    return kez::search::DragOverResultList(*list, m_files, m_keywords, dataObject, point);
}

void CVExploreViewSearchResultBase::CKezDropTargetLcSearchResult::OnDragLeave(CWnd* wnd)
{
    kez::search::ClearDropHighlight(wnd);
    ResetCache();
    CKezDropTargetCachedKezFilesAndKezKeywords::OnDragLeave(wnd);
}

DROPEFFECT CVExploreViewSearchResultBase::CKezDropTargetLcSearchResult::OnDropEx(CWnd* wnd, COleDataObject* dataObject,
                                                                                 DROPEFFECT, DROPEFFECT, CPoint)
{
    auto* list = dynamic_cast<CVListCtrl*>(wnd);
    CVExploreViewSearchResultBase* view = GetView(wnd);
    if (!list || !view)
        return DROPEFFECT_NONE;
    const int highlighted = list->GetDropHighlight();
    list->SetDropHighlight(-1, true);
    const auto end = [this] {
        ResetCache();
        return DROPEFFECT_NONE;
    };
    if (m_files.LoadHeader(dataObject) && m_files.GetMix(dataObject) == NVDragAndDropOptimize::eMixOthers) {
        const std::vector<CRow*>& rows = m_files.LoadContents(dataObject);
        if (rows.empty()) {
            ShowDropMessage(L"Sorry,\nthe file for the drop is not available anymore.");
            return end();
        }
        auto* target = highlighted >= 0
                           ? dynamic_cast<CRowFiles*>(list->GetRowAt(static_cast<std::uint64_t>(highlighted)))
                           : nullptr;
        if (CRowFiles* dragged = target ? kez::search::OverwriteSource(m_files, dataObject, *target) : nullptr) {
            kez::explore::SExploreOperationRequest request;
            request.operation = kez::explore::EExploreOperation::eOverwriteFile;
            request.serverId = dragged->GetServerIndex();
            request.targetServerId = target->GetServerIndex();
            request.rows.push_back(dragged);
            request.targetRow = target;
            request.parent = AfxGetMainWnd();
            kez::explore::OpenOrReport(request);
            return end();
        }
        if (!m_keywords.LoadHeader(dataObject))
            return end();
    }
    DropKeywords(*list, *view, dataObject);
    return end();
}

DROPEFFECT CVExploreViewSearchResultBase::CKezDropTargetLcSearchResult::DropKeywords(
    CVListCtrl& list, CVExploreViewSearchResultBase& view, COleDataObject* dataObject)
{
    const bool resolved = m_keywords.ResolveSourceServer(dataObject);
    const std::vector<CRow*>& keywords = m_keywords.LoadAll(dataObject);
    if (keywords.empty() || !resolved) {
        ShowDropMessage(L"Sorry,\nno keywords are available anymore for the drop operation.");
        return DROPEFFECT_NONE;
    }
    const std::uint16_t keywordServer = m_keywords.GetSourceServerId();
    if (view.IsServerMode() && keywordServer != view.GetServerId()) {
        ShowDropMessage(L"Sorry,\nbut you may not drop keywords from another server.");
        return DROPEFFECT_NONE;
    }
    if (list.GetSelectedCount() == 0) {
        ShowDropMessage(L"Please,\nselect first the files that you want to assign the dropped keywords.");
        return DROPEFFECT_NONE;
    }
    unsigned short selectionServer = 0;
    bool onlyContainers = false;
    const bool oneServer = CRowFilesForVListCtrlHelper::GetSelectionServer(list, &selectionServer, &onlyContainers);
    if (!view.IsServerMode()) {
        if (!oneServer) {
            ShowDropMessage(L"Sorry,\nbut you must only select files on the same server\nto be able to assign the "
                            L"dropped keywords to them.");
            return DROPEFFECT_NONE;
        }
        if (selectionServer != keywordServer) {
            ShowDropMessage(L"Sorry,\nbut you must only select files on the same server\nas the dropped "
                            L"keywords\nto be able to assign the dropped keywords to them.");
            return DROPEFFECT_NONE;
        }
    }
    if (onlyContainers || CRowFilesForVListCtrlHelper::AreSelectedRowsFoldersOrProjects(list)) {
        ShowDropMessage(L"Sorry,\nthe dropped keykords cannot be assigned to folders or projects.\nPlease select "
                        L"files only.");
        return DROPEFFECT_NONE;
    }
    for (const CRow* row : keywords)
        if (!dynamic_cast<const CRowKeyword*>(row))
            return DROPEFFECT_NONE;
    view.GetCommands().DoAssignKeywords(-1, keywords);
    return DROPEFFECT_NONE;
}
