/*
 * Builds the filter pane in code, keeps its labels and enabled states in step with the criteria,
 * and hands those criteria out through getters. OnCreate makes the controls, registers the two
 * text fields as drop targets and sets the starting state; OnInitialUpdate then anchors the
 * controls for resizing. The control handlers recolour labels, while the getters read dates, texts
 * and status straight from the controls. The server is the exception: OnAfterChangingServer caches
 * its id in m_usServerId, which OnPreDetachServer consults later. Choosing a server also updates
 * the toolbar's combo and sends the search command to the main view.
 */
#include "gui/taskviews/finished/DeployTasksFinishedViewFilter.h"

#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/DragAndDropOptimize.h"
#include "gui/explore/search/FilterPaneControls.h"
#include "gui/explore/search/SearchCriteria.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/preferences/PageControls.h"
#include "gui/taskviews/finished/DeployTasksFinishedView.h"
#include "gui/taskviews/frames/DeployTasksFinishedFrame.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CVDeployTasksFinishedViewFilter, "CVDeployTasksFinishedViewFilter", CView)

namespace {

using FinishedFilterBase = CVViewWithMasterFrameBase<CVDeployTasksFinishedFrame, CVDeployTasksFinishedView>;

// Without WS_TABSTOP a control is skipped when the user moves through the pane with the Tab key;
// the static labels are created without it.
constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | kTab;

using kez::search::WindowText;

} // namespace

// The radio buttons can use ON_COMMAND because BN_CLICKED is notification code 0, the same code a
// menu command carries. The combo and edit entries need ON_CONTROL with their own notification
// codes.
BEGIN_MESSAGE_MAP(CVDeployTasksFinishedViewFilter, FinishedFilterBase)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_UPDATE_COMMAND_UI(CVDeployTasksFinishedViewFilter::kIdCbServer, &CVDeployTasksFinishedViewFilter::OnUpdateCbServer)
ON_CONTROL(CBN_SELCHANGE, CVDeployTasksFinishedViewFilter::kIdCbServer,
           &CVDeployTasksFinishedViewFilter::OnSelchangeCbServer)
ON_CONTROL(CBN_SELCHANGE, CVDeployTasksFinishedViewFilter::kIdCbDate,
           &CVDeployTasksFinishedViewFilter::OnSelchangeCbDate)
ON_NOTIFY(DTN_DATETIMECHANGE, CVDeployTasksFinishedViewFilter::kIdDpDateFrom,
          &CVDeployTasksFinishedViewFilter::OnDatetimechangeDpDateFrom)
ON_NOTIFY(DTN_DATETIMECHANGE, CVDeployTasksFinishedViewFilter::kIdDpDateTo,
          &CVDeployTasksFinishedViewFilter::OnDatetimechangeDpDateTo)
ON_CONTROL(EN_CHANGE, CVDeployTasksFinishedViewFilter::kIdEdDataLike,
           &CVDeployTasksFinishedViewFilter::OnChangeEdDataLike)
ON_CONTROL(EN_CHANGE, CVDeployTasksFinishedViewFilter::kIdEdDataNotLike,
           &CVDeployTasksFinishedViewFilter::OnChangeEdDataNotLike)
ON_COMMAND(CVDeployTasksFinishedViewFilter::kIdRbOnlyNotSuccessfully,
           &CVDeployTasksFinishedViewFilter::OnBnClickedRbOnlyNotSuccessfully)
ON_COMMAND(CVDeployTasksFinishedViewFilter::kIdRbOnlySuccessfully,
           &CVDeployTasksFinishedViewFilter::OnBnClickedRbOnlySuccessfully)
ON_COMMAND(CVDeployTasksFinishedViewFilter::kIdRbBoth, &CVDeployTasksFinishedViewFilter::OnBnClickedRbBoth)
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CVDeployTasksFinishedViewFilter::OnAttachServerMessage)
END_MESSAGE_MAP()

CVDeployTasksFinishedViewFilter::CVDeployTasksFinishedViewFilter()
    : FinishedFilterBase(kTemplateId), CKezDbServerListForCbServer(&m_cbServer, false, true, false, true)
{
}

CVDeployTasksFinishedViewFilter::~CVDeployTasksFinishedViewFilter() = default;

// ---- Creation ----

int CVDeployTasksFinishedViewFilter::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (FinishedFilterBase::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The design size is in dialog units, so it must be converted before it can serve as a scroll
    // size in MM_TEXT, where one unit is one pixel.
    const RECT design = ::DialogUnitsToPixels(0, 0, kTemplateWidth, kTemplateHeight);
    SetScrollSizes(MM_TEXT, CSize(design.right - design.left, design.bottom - design.top));
    // Returning -1 from OnCreate makes Windows abandon the window, so the pane never opens with
    // only some of its controls.
    if (!CreateControls())
        return -1;

    // Registration needs the edit's window, hence its place after CreateControls. A failure only
    // shows a message: the pane still opens and text can be typed in.
    if (!RegisterDropTarget(&m_edDataLike, NVDragAndDropOptimize::CKezDropTargetCachedKezFiles1stRowOnly()))
        AfxMessageBox(L"CVDeployTasksFinishedViewFilter::OnInitDialog: m_EdDataLike could not be registered as a "
                      L"valid drop-target!",
                      MB_OK);
    if (!RegisterDropTarget(&m_edDataNotLike, NVDragAndDropOptimize::CKezDropTargetCachedKezFiles1stRowOnly()))
        AfxMessageBox(L"CVDeployTasksFinishedViewFilter::OnInitDialog: m_EdDataNotLike could not be registered as a "
                      L"valid drop-target!",
                      MB_OK);

    kez::search::InitDateFilterControls(m_cbDate, m_dpDateFrom, m_dpDateTo);
    // Filling or selecting in a combo from code sends no CBN_SELCHANGE, so the handler is called
    // by hand to bring the date pickers and the date label in line with the initial mode.
    OnSelchangeCbDate();

    // This label gets its colour once and for good: UpdateDataLabels shows it only while both
    // texts are filled, so whenever it is visible its criteria are in use.
    m_stDataAnd.SetTextColor(kInUseColor, FALSE);
    m_stDataAnd.ShowWindow(SW_HIDE);
    // With "Both" checked GetStatusFilter returns 0, which matches the status label's not-in-use
    // look, so no handler has to run here.
    m_rbBoth.SetCheck(BST_CHECKED);
    return 0;
}

// Positions and sizes are in dialog units on a 140 unit wide form. The input column starts at 48
// and is 86 wide, so it ends at 134 and leaves the same margin of 6 that the labels have on the
// left. The creation order is also the tab order.
bool CVDeployTasksFinishedViewFilter::CreateControls()
{
    using kez::preferences::CreatePageControl;
    CWnd& form = *this;
    bool ok = true;
    // The call stands before "&& ok" on purpose: with the operands swapped, the first failure
    // would short-circuit and the remaining controls would not be attempted. The result stays
    // false once any creation has failed.
    const auto label = [&](CWnd& control, UINT id, const wchar_t* text, int x, int y, int cx) {
        ok = CreatePageControl(control, form, L"Static", text, SS_LEFT | SS_NOPREFIX, id, x, y, cx, 8) && ok;
    };
    label(m_stServer, kIdStServer, L"Server:", 6, 8, 40);
    // Only this combo has CBS_SORT. The date combo keeps its entries in the order they are
    // inserted.
    ok = CreatePageControl(m_cbServer, form, L"ComboBox", L"", kDropList | CBS_SORT, kIdCbServer, 48, 6, 86, 100) && ok;
    label(m_stDate, kIdStDate, L"Date:", 6, 26, 40);
    ok = CreatePageControl(m_cbDate, form, L"ComboBox", L"", kDropList, kIdCbDate, 48, 24, 86, 80) && ok;
    ok = CreatePageControl(m_dpDateFrom, form, L"SysDateTimePick32", L"", kTab, kIdDpDateFrom, 48, 40, 86, 12) && ok;
    label(m_stDateAnd, kIdStDateAnd, L"and", 30, 58, 16);
    ok = CreatePageControl(m_dpDateTo, form, L"SysDateTimePick32", L"", kTab, kIdDpDateTo, 48, 56, 86, 12) && ok;
    label(m_stDetails, kIdStDetails, L"Details:", 6, 76, 40);
    label(m_stDataLike, kIdStDataLike, L"Like:", 12, 90, 34);
    ok = CreatePageControl(m_edDataLike, form, L"Edit", L"", kTab | WS_BORDER | ES_AUTOHSCROLL, kIdEdDataLike, 48, 88,
                           86, 12) &&
         ok;
    label(m_stDataAnd, kIdStDataAnd, L"and", 30, 104, 16);
    label(m_stDataNotLike, kIdStDataNotLike, L"Unlike:", 12, 118, 34);
    ok = CreatePageControl(m_edDataNotLike, form, L"Edit", L"", kTab | WS_BORDER | ES_AUTOHSCROLL, kIdEdDataNotLike, 48,
                           116, 86, 12) &&
         ok;
    label(m_stStatus, kIdStStatus, L"Status:", 6, 136, 40);
    // WS_GROUP opens the radio group here, and the next two buttons join it by not having the
    // style. BS_AUTORADIOBUTTON then unchecks the others in the group, so a further status button
    // has to be created next to these.
    ok = CreatePageControl(m_rbOnlyNotSuccessfully, form, L"Button", L"Only unsuccessfully",
                           kTab | BS_AUTORADIOBUTTON | WS_GROUP, kIdRbOnlyNotSuccessfully, 48, 134, 86, 10) &&
         ok;
    ok = CreatePageControl(m_rbOnlySuccessfully, form, L"Button", L"Only successfully", kTab | BS_AUTORADIOBUTTON,
                           kIdRbOnlySuccessfully, 48, 146, 86, 10) &&
         ok;
    ok = CreatePageControl(m_rbBoth, form, L"Button", L"Both", kTab | BS_AUTORADIOBUTTON, kIdRbBoth, 48, 158, 86, 10) &&
         ok;
    ok = CreatePageControl(m_stHint, form, L"Static",
                           L"Hint: You may drag and drop an\nobject onto the 2 fields above to\nhave it's UUID added.",
                           SS_LEFT | SS_NOPREFIX, kIdStHint, 6, 172, 128, 26) &&
         ok;
    return ok;
}

void CVDeployTasksFinishedViewFilter::OnInitialUpdate()
{
    FinishedFilterBase::OnInitialUpdate();
    const std::initializer_list<CWnd*> widening{&m_cbServer,           &m_dpDateFrom,    &m_dpDateTo,
                                                &m_edDataLike,         &m_edDataNotLike, &m_rbOnlyNotSuccessfully,
                                                &m_rbOnlySuccessfully, &m_rbBoth};
    // Controls in the list get their right edge tied to the pane's and grow with it; the others
    // keep their size at the top left. A new input control has to be added to the list to widen.
    for (CWnd* control : GetChildren()) {
        const bool widens = std::find(widening.begin(), widening.end(), control) != widening.end();
        AddAnchor(control, TOP_LEFT, widens ? TOP_RIGHT : NOANCHOR);
    }
}

void CVDeployTasksFinishedViewFilter::OnSize(UINT nType, int cx, int cy)
{
    // Packs the size back into message form, width in the low word and height in the high word:
    // 300 by 400 becomes 0x0190012C.
    HandleSize(nType, MAKELPARAM(cx, cy));
}

void CVDeployTasksFinishedViewFilter::OnDestroy()
{
    // The main view may be gone before the pane: its servers are let go without telling it.
    m_bDestroying = true;
    // m_bDestroying must already be set here, since it makes OnPreDetachServer agree at once
    // instead of asking the main view.
    DetachAllServers();
    for (CWnd* edit : {static_cast<CWnd*>(&m_edDataLike), static_cast<CWnd*>(&m_edDataNotLike)}) {
        if (GetDropTarget(edit))
            RevokeDropTarget(edit);
    }
    CResizableFormView::OnDestroy();
}

// ---- Criteria ----

int CVDeployTasksFinishedViewFilter::GetStatusFilter() const
{
    // 10 is also the result when no button is checked, because only the first two buttons are
    // tested.
    if (m_rbBoth.GetCheck() == BST_CHECKED)
        return 0;
    return m_rbOnlyNotSuccessfully.GetCheck() == BST_CHECKED ? 20 : 10;
}

std::wstring CVDeployTasksFinishedViewFilter::GetDataLike() const
{
    return WindowText(m_edDataLike);
}

std::wstring CVDeployTasksFinishedViewFilter::GetDataNotLike() const
{
    return WindowText(m_edDataNotLike);
}

void CVDeployTasksFinishedViewFilter::GetDateRange(std::int64_t& from, std::int64_t& until) const
{
    // Both bounds are cleared first, so a caller gets 0 and 0, meaning no bound, when the date
    // combo has no window.
    from = 0;
    until = 0;
    if (!m_cbDate.GetSafeHwnd())
        return;
    kez::search::GetDateFilterFromControls(m_cbDate, m_dpDateFrom, m_dpDateTo, from, until, true, true, false);
}

// Returns null for an unknown id and for a label whose window does not exist. The "and" between
// the dates (2697) and the hint (2710) are plain CStatic members, not CLabel, so their ids give
// null too.
CVDeployTasksFinishedViewFilter::CLabel* CVDeployTasksFinishedViewFilter::GetLabel(UINT id)
{
    for (CLabel* label :
         {&m_stServer, &m_stDate, &m_stDetails, &m_stDataLike, &m_stDataAnd, &m_stDataNotLike, &m_stStatus}) {
        if (label->GetSafeHwnd() && static_cast<UINT>(label->GetDlgCtrlID()) == id)
            return label;
    }
    return nullptr;
}

void CVDeployTasksFinishedViewFilter::Highlight(CLabel& label, bool inUse)
{
    // COLORREF stores blue, green, red from high to low byte, so 0x0083E9 is red 233, green 131,
    // blue 0, an orange. The colour may be set without a window, but Invalidate needs one.
    label.SetTextColor(inUse ? kInUseColor : kDefaultColor, FALSE);
    if (label.GetSafeHwnd())
        label.Invalidate();
}

// ---- Control handlers ----

void CVDeployTasksFinishedViewFilter::OnSelchangeCbDate()
{
    const int selected = m_cbDate.GetCurSel();
    // No selection (-1) counts as mode 0, any time, which leaves the date label in its default
    // colour.
    const std::uint32_t mode = selected >= 0 ? static_cast<std::uint32_t>(m_cbDate.GetItemData(selected)) : 0;
    kez::search::EnableDateFilterControls(mode, m_dpDateFrom, m_stDateAnd, m_dpDateTo, false, 0, true, nullptr);
    Highlight(m_stDate, mode != eDateAnytime);
}

void CVDeployTasksFinishedViewFilter::OnDatetimechangeDpDateFrom(NMHDR* pNMHDR, LRESULT* pResult)
{
    (void)pNMHDR;
    kez::search::SetDateTimeCtrlRangeMinimum(m_dpDateFrom, m_dpDateTo);
    if (pResult)
        *pResult = 0;
}

void CVDeployTasksFinishedViewFilter::OnDatetimechangeDpDateTo(NMHDR* pNMHDR, LRESULT* pResult)
{
    (void)pNMHDR;
    const int selected = m_cbDate.GetCurSel();
    // The upper date is expected to change only in mode 3 (between); a change in mode 2 (until) or
    // without a selection is reported as well. Reporting does not end the handler. The selection
    // is tested first so that GetItemData is not called with -1.
    if (selected < 0 || m_cbDate.GetItemData(selected) != eDateBetween)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The upper date changed outside a range", true);
    kez::search::SetDateTimeCtrlRangeMaximum(m_dpDateTo, m_dpDateFrom);
    if (pResult)
        *pResult = 0;
}

void CVDeployTasksFinishedViewFilter::UpdateDataLabels()
{
    const bool like = !GetDataLike().empty();
    const bool notLike = !GetDataNotLike().empty();
    Highlight(m_stDataLike, like);
    Highlight(m_stDataNotLike, notLike);
    // The "and" appears only when both texts are filled, while "Details" is highlighted as soon as
    // one is. With only "Unlike" filled, "Unlike" and "Details" are coloured and the "and" stays
    // hidden.
    m_stDataAnd.ShowWindow(like && notLike ? SW_SHOW : SW_HIDE);
    Highlight(m_stDetails, like || notLike);
}

void CVDeployTasksFinishedViewFilter::OnChangeEdDataLike()
{
    UpdateDataLabels();
}

void CVDeployTasksFinishedViewFilter::OnChangeEdDataNotLike()
{
    UpdateDataLabels();
}

void CVDeployTasksFinishedViewFilter::OnBnClickedRbOnlyNotSuccessfully()
{
    Highlight(m_stStatus, true);
}

void CVDeployTasksFinishedViewFilter::OnBnClickedRbOnlySuccessfully()
{
    Highlight(m_stStatus, true);
}

void CVDeployTasksFinishedViewFilter::OnBnClickedRbBoth()
{
    // "Both" excludes no entry, so the status criterion counts as not in use.
    Highlight(m_stStatus, false);
}

// ---- The server list ----

CVDeployTasksFinishedView* CVDeployTasksFinishedViewFilter::GetMainView()
{
    // The window check comes first, so callers get null instead of a lookup through a pane that
    // has no window; they have to test the result.
    return GetSafeHwnd() ? GetMasterView() : nullptr;
}

CCbServerBase* CVDeployTasksFinishedViewFilter::GetToolBarServerCombo()
{
    CVDeployTasksFinishedFrame* frame = GetSafeHwnd() ? GetMasterFrame() : nullptr;
    return frame ? frame->GetToolBar() : nullptr;
}

void CVDeployTasksFinishedViewFilter::OnSelchangeCbServer()
{
    if (!SelChangeServer())
        return;
    const int selected = m_cbServer.GetCurSel();
    const std::uint16_t id = selected >= 0 ? m_cbServer.GetServerOfItem(selected) : 0;
    if (id == 0)
        return;
    // kAllServers is a pseudo id with no server object behind it, so it skips the lookup. Any
    // other id must still be known, or neither the toolbar nor the search is touched.
    if (id != kAllServers && !CKezDbServers::Instance()->GetServer(id))
        return;
    // The toolbar's combo is set before the search command is sent, so both combos show the same
    // server when the search starts.
    if (CCbServerBase* toolBar = GetToolBarServerCombo())
        toolBar->SelectServer(id);
    if (CVDeployTasksFinishedView* view = GetMainView())
        view->OnContextMenuCommands(CVDeployTasksFinishedView::kCmdSearch);
}

void CVDeployTasksFinishedViewFilter::OnUpdateCbServer(CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    CVDeployTasksFinishedView* view = GetMainView();
    // The combo is locked while a search runs, so the server cannot be switched under it. Without
    // a main view only IsEnableable decides.
    pCmdUI->Enable(CCbServerBase::IsEnableable(&m_cbServer) && !(view && view->IsSearchRunning()));
}

LRESULT CVDeployTasksFinishedViewFilter::OnAttachServerMessage(WPARAM wParam, LPARAM lParam)
{
    // Only the low 16 bits of wParam count, and id 0 means no server. The reply is 0 for success
    // and 1 for failure, the reverse of AttachServer's bool.
    const auto id = static_cast<std::uint16_t>(wParam);
    if (id == 0)
        return 1;
    return AttachServer(id, lParam != 0) ? 0 : 1;
}

void CVDeployTasksFinishedViewFilter::OnAfterChangingServer()
{
    // Caches the id so that GetServerId and OnPreDetachServer need no combo window. Without a
    // window or a selection it falls back to 0, no server.
    const int selected = m_cbServer.GetSafeHwnd() ? m_cbServer.GetCurSel() : -1;
    m_usServerId = selected >= 0 ? m_cbServer.GetServerOfItem(selected) : 0;
}

bool CVDeployTasksFinishedViewFilter::OnPreDetachServer(CKezDbServer* server)
{
    if (m_usServerId == 0 || m_bDestroying)
        return true;
    const std::uint16_t id = CKezDbServerList::FindServerId(server);
    // Only a server the filter covers concerns the main view. With server 3 chosen, detaching 5 is
    // agreed to at once, while detaching 3 asks the view; with all servers chosen, each detach
    // asks it.
    if (m_usServerId != kAllServers && m_usServerId != id)
        return true;
    CVDeployTasksFinishedView* view = GetMainView();
    // The view's answer decides whether the detach may go on, and without a view nothing objects.
    // The pointer refers to a local variable, so it is valid only during the call.
    return view ? view->HandlePreDetachServer(&id) : true;
}
