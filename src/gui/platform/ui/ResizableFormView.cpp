#include "gui/platform/ui/ResizableFormView.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CResizableFormView, CFormView)
ON_MESSAGE(WM_SIZE, &CResizableFormView::HandleSize)
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CResizableFormView::GetTotalClientRect(LPRECT lpRect) const
{
    CRect client;
    GetViewClientRect(&client);
    const CSize total = GetTotalSize();
    if (IsScaleToFit()) {
        // Before its window has a size (controls anchored while the frame is made), the view
        // stands at the form's size, so the anchors keep the form's margins.
        *lpRect = client.IsRectEmpty() ? CRect(0, 0, total.cx, total.cy) : client;
        return;
    }
    const CPoint position = GetScrollPosition();
    *lpRect = CRect(-position.x, -position.y, std::max<LONG>(client.Width(), total.cx) - position.x,
                    std::max<LONG>(client.Height(), total.cy) - position.y);
}

LRESULT CResizableFormView::HandleSize(WPARAM wParam, LPARAM lParam)
{
    // The bars first: they decide the area the anchors refer to.
    UpdateBars();
    ArrangeLayout();
    return 0;
}

void CResizableFormView::OnViewResized()
{
    CFormView::OnViewResized();
    ArrangeLayout();
}

void CResizableFormView::OnControlsFitted(const std::vector<CWnd*>& controls)
{
    // The anchors keep the fitted sizes.
    for (CWnd* control : controls)
        UpdateAnchor(control->GetSafeHwnd());
}

void CResizableFormView::OnDestroy()
{
    SaveStateOnDestroy();
}
