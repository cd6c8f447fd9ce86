#include "gui/shell/panes/PaneNoticeView.h"

#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/Gdi.h"

IMPLEMENT_DYNCREATE(CVPaneNoticeView, "CVPaneNoticeView", CView)

void CVPaneNoticeView::SetNotice(const std::wstring& text)
{
    m_strNotice = text;
    if (GetSafeHwnd())
        Invalidate();
}

void CVPaneNoticeView::OnDraw(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    pDC->FillSolidRect(&rect, GetSysColor(COLOR_WINDOW));
    if (m_strNotice.empty())
        return;
    rect.DeflateRect(12, 12);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
    // Wrapped text is not centred vertically by the format: measure it and move it down.
    CRect measured = rect;
    pDC->DrawText(m_strNotice, &measured, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
    const int offset = (rect.Height() - measured.Height()) / 2;
    if (offset > 0)
        rect.top += offset;
    pDC->DrawText(m_strNotice, &rect, DT_CENTER | DT_WORDBREAK);
}
