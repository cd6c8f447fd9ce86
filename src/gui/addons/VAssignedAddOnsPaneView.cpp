/*
 * Embeds one add-ons frame as a child that fills the pane, and passes the pane's visibility and
 * the chosen object on to the view inside it. OnCreate makes the frame; the other methods reach it
 * through GetAddOnsFrame, so calls that come before its creation or after its end do nothing.
 */
#include "gui/addons/VAssignedAddOnsPaneView.h"

#include "base/platform/win/Messages.h"
#include "gui/addons/VAssignedAddOnsFrame.h"
#include "gui/addons/VAssignedAddOnsView.h"
#include "gui/shell/panes/DockablePaneBase.h"

#include <new>

IMPLEMENT_DYNCREATE(CVAssignedAddOnsPaneView, "CVAssignedAddOnsPaneView", CView)

BEGIN_MESSAGE_MAP(CVAssignedAddOnsPaneView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

int CVAssignedAddOnsPaneView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    auto* frame = new (std::nothrow) CVAssignedAddOnsFrame(/*objectList=*/true, /*textOnly=*/false,
                                                           /*showAtOnce=*/false);
    if (!frame)
        return -1;
    // A pane not laid out yet can report 0 by 0; the frame then starts as 1 by 1 and OnSize gives
    // it the real size.
    const CRect rect(0, 0, std::max(lpCreateStruct->cx, 1), std::max(lpCreateStruct->cy, 1));
    if (!frame->Create(nullptr, kez::shell::kFrameWithinWndName, kFrameStyle, rect, this, nullptr, 0, nullptr)) {
        delete frame;
        return -1;
    }
    m_pFrame = frame;
    m_hFrame = frame->GetSafeHwnd();
    return 0;
}

void CVAssignedAddOnsPaneView::OnSize(UINT, int cx, int cy)
{
    if (CVAssignedAddOnsFrame* frame = GetAddOnsFrame(); frame && cx > 0 && cy > 0)
        frame->MoveWindow(0, 0, cx, cy);
}

CVAssignedAddOnsFrame* CVAssignedAddOnsPaneView::GetAddOnsFrame() const
{
    // The handle is tested first because m_pFrame keeps its old value after the frame has deleted
    // itself.
    return m_hFrame && ::IsWindow(m_hFrame) ? m_pFrame : nullptr;
}

CVAssignedAddOnsView* CVAssignedAddOnsPaneView::GetAddOnsView() const
{
    CVAssignedAddOnsFrame* frame = GetAddOnsFrame();
    CVAssignedAddOnsView* view = frame ? frame->GetViewTyped() : nullptr;
    return view && view->GetSafeHwnd() ? view : nullptr;
}

void CVAssignedAddOnsPaneView::OnPaneShown(bool shown)
{
    CVAssignedAddOnsFrame* frame = GetAddOnsFrame();
    if (!frame)
        return;
    // Set first, so the flag is already on while the view shows its pending object.
    frame->SetShowAtOnce(shown);
    if (CVAssignedAddOnsView* view = GetAddOnsView(); view && shown)
        view->ShowPendingObject();
}

void CVAssignedAddOnsPaneView::ShowObject(const CRowFiles& row, const std::wstring& search, CWnd* caption)
{
    if (CVAssignedAddOnsView* view = GetAddOnsView())
        view->ShowObject(row, search, caption);
}
