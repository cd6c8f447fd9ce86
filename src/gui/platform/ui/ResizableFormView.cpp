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
    if (IsScaleToFit()) {
        *lpRect = client;
        return;
    }
    const CSize total = GetTotalSize();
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

void CResizableFormView::OnDestroy()
{
    SaveStateOnDestroy();
}
