/*
 * Builds the filter pane's controls and turns a choice in the server combo into a search. A choice
 * goes from OnSelchangeCbServer to the frame's tool bar and then, as the search command, to the
 * main view. Typing in the "Like:" edit starts no search; it just repaints the labels, and the
 * text is fetched through GetDataLike. OnCtlColor colours the labels whose criterion is in use, so
 * code that changes a criterion must also invalidate its label. Attached servers and the drop
 * target are given up in OnDestroy, while the child windows still exist.
 */
#include "gui/taskviews/scheduled/DeployTasksScheduledViewFilter.h"

#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServers.h"
#include "gui/controls/DragAndDropOptimize.h"
#include "gui/preferences/PageControls.h"
#include "gui/taskviews/frames/DeployTasksScheduledFrame.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledView.h"

namespace {

using CScheduledFilterBase = CVViewWithMasterFrameBase<CVDeployTasksScheduledFrame, CVDeployTasksScheduledView>;

} // namespace

IMPLEMENT_DYNCREATE(CVDeployTasksScheduledViewFilter, "CVDeployTasksScheduledViewFilter", CView)

BEGIN_MESSAGE_MAP(CVDeployTasksScheduledViewFilter, CScheduledFilterBase)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
ON_CONTROL(CBN_SELCHANGE, CVDeployTasksScheduledViewFilter::kIdCbServer,
           &CVDeployTasksScheduledViewFilter::OnSelchangeCbServer)
ON_CONTROL(EN_CHANGE, CVDeployTasksScheduledViewFilter::kIdEdDataLike,
           &CVDeployTasksScheduledViewFilter::OnChangeDataLike)
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CVDeployTasksScheduledViewFilter::OnAttachServer)
END_MESSAGE_MAP()

CVDeployTasksScheduledViewFilter::CVDeployTasksScheduledViewFilter()
    : CScheduledFilterBase(kTemplateId),
      CKezDbServerListForCbServer(&m_cbServer, false, false, false, /*supportAllServers=*/true)
{
}

CVDeployTasksScheduledViewFilter::~CVDeployTasksScheduledViewFilter() = default;

int CVDeployTasksScheduledViewFilter::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CScheduledFilterBase::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The scroll range is the form's design size of 150 x 80 dialog units in pixels, so a smaller
    // pane scrolls.
    const RECT design = ::DialogUnitsToPixels(0, 0, kTemplateWidth, kTemplateHeight);
    SetScrollSizes(MM_TEXT, CSize(design.right - design.left, design.bottom - design.top));
    // Returning -1 makes the window's creation fail, so one missing control is enough to give up
    // the pane.
    return CreateControls() ? 0 : -1;
}

// Each create call stands left of "&& ok", so the remaining controls are still tried after a
// failure and the result is true when every one succeeded. The combo spans 6 to 6 + 138 = 144 and
// the edit 32 to 32 + 112 = 144 dialog units, which gives both the same right edge. The combo's
// height of 80 includes its drop-down list.
bool CVDeployTasksScheduledViewFilter::CreateControls()
{
    using kez::preferences::CreatePageControl;
    CWnd& form = *this;
    bool ok = CreatePageControl(m_labels[0], form, L"Static", L"Server:", SS_LEFT, kIdStServer, 6, 8, 40, 8);
    ok = m_cbServer.Create(L"ComboBox", L"",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                           ::DialogUnitsToPixels(6, 18, kTemplateWidth - 12, 80), this, kIdCbServer) &&
         ok;
    ok = CreatePageControl(m_labels[1], form, L"Static", L"Details:", SS_LEFT, kIdStDetails, 6, 38, 40, 8) && ok;
    ok = CreatePageControl(m_labels[2], form, L"Static", L"Like:", SS_LEFT, kIdStLike, 6, 52, 24, 8) && ok;
    ok = CreatePageControl(m_EdDataLike, form, L"Edit", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kIdEdDataLike, 32,
                           50, kTemplateWidth - 38, 12) &&
         ok;
    return ok;
}

void CVDeployTasksScheduledViewFilter::OnInitialUpdate()
{
    CScheduledFilterBase::OnInitialUpdate();
    m_brushLabel.CreateSolidBrush(::GetSysColor(COLOR_3DFACE));
    // The flag remembers whether OnDestroy has a registration to revoke; a failure is reported,
    // but the pane works on without dropping.
    m_bDropTargetRegistered =
        m_EdDataLike.GetSafeHwnd() &&
        RegisterDropTarget(&m_EdDataLike, NVDragAndDropOptimize::CKezDropTargetCachedKezFiles1stRowOnly());
    if (!m_bDropTargetRegistered)
        AfxMessageBox(L"CVDeployTasksScheduledViewFilter::OnInitDialog: m_EdDataLike could not be registered as a "
                      L"valid drop-target!",
                      MB_OK);
    // The labels keep their place, while the combo and the edit are tied to both sides and widen
    // with the pane.
    AddAnchor(m_labels.data(), TOP_LEFT);
    AddAnchor(&m_cbServer, TOP_LEFT, TOP_RIGHT);
    AddAnchor(&m_labels[1], TOP_LEFT);
    AddAnchor(&m_labels[2], TOP_LEFT);
    AddAnchor(&m_EdDataLike, TOP_LEFT, TOP_RIGHT);
}

void CVDeployTasksScheduledViewFilter::OnDestroy()
{
    DetachAllServers();
    if (m_bDropTargetRegistered)
        RevokeDropTarget(&m_EdDataLike);
    m_bDropTargetRegistered = false;
    CScheduledFilterBase::OnDestroy();
}

std::wstring CVDeployTasksScheduledViewFilter::GetDataLike()
{
    if (!m_EdDataLike.GetSafeHwnd())
        return {};
    std::wstring text;
    m_EdDataLike.GetWindowText(text);
    return text;
}

void CVDeployTasksScheduledViewFilter::SetDataLike(const std::wstring& text)
{
    if (m_EdDataLike.GetSafeHwnd())
        m_EdDataLike.SetWindowText(text.c_str());
}

// Without a combo window or a selection the id falls back to 0, "none chosen yet", which also
// returns the "Server:" label to its normal colour.
void CVDeployTasksScheduledViewFilter::OnAfterChangingServer()
{
    const int selection = m_cbServer.GetSafeHwnd() ? m_cbServer.GetCurSel() : -1;
    m_usSelectedServerId = selection >= 0 ? m_cbServer.GetServerOfItem(selection) : 0;
    if (m_labels[0].GetSafeHwnd())
        m_labels[0].Invalidate();
}

// Answers 0 when the server was attached and 1 when it was not or when wParam holds id 0.
LRESULT CVDeployTasksScheduledViewFilter::OnAttachServer(WPARAM wParam, LPARAM lParam)
{
    const auto serverId = static_cast<std::uint16_t>(wParam);
    if (serverId == 0)
        return 1;
    return AttachServer(serverId, lParam != 0) ? 0 : 1;
}

void CVDeployTasksScheduledViewFilter::OnSelchangeCbServer()
{
    if (!SelChangeServer())
        return;
    const int selection = m_cbServer.GetCurSel();
    const std::uint16_t serverId = selection >= 0 ? m_cbServer.GetServerOfItem(selection) : 0;
    if (serverId == 0)
        return;
    // kAllServers is no real server, so it skips the lookup that stops a choice whose server is
    // not found.
    if (serverId != CCbServerBase::kAllServers && !CKezDbServers::Instance()->GetServer(serverId))
        return;
    CVDeployTasksScheduledFrame* frame = GetMasterFrame();
    CVDeployTasksScheduledToolBar* toolBar = frame ? frame->GetToolBar() : nullptr;
    if (!toolBar)
        return;
    // The tool bar must have the new server before the search command runs.
    toolBar->SelectServer(serverId);
    if (CVDeployTasksScheduledView* view = frame->GetViewMain())
        view->OnContextMenuCommands(CVDeployTasksScheduledView::kCmdSearch);
}

void CVDeployTasksScheduledViewFilter::OnChangeDataLike()
{
    for (CStatic& label : m_labels)
        if (label.GetSafeHwnd())
            label.Invalidate();
}

// Any id other than 0 counts, so "all servers" colours its label too. "Details:" and "Like:" share
// one criterion: typing "abc" colours both.
bool CVDeployTasksScheduledViewFilter::IsLabelInUse(UINT id)
{
    switch (id) {
    case kIdStServer:
        return m_usSelectedServerId != 0;
    case kIdStDetails:
    case kIdStLike:
        return !GetDataLike().empty();
    default:
        return false;
    }
}

HBRUSH CVDeployTasksScheduledViewFilter::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (pDC && pWnd && IsLabelInUse(static_cast<UINT>(pWnd->GetDlgCtrlID()))) {
        // The colour must be set on each paint request, and the brush is a member because the
        // control still paints with it after this handler has returned.
        pDC->SetTextColor(kColorInUse);
        pDC->SetBkMode(TRANSPARENT);
        return m_brushLabel;
    }
    return CScheduledFilterBase::OnCtlColor(pDC, pWnd, nCtlColor);
}
