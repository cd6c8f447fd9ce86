#include "gui/shell/panes/VisualManagersEx.h"

#include "gui/platform/ui/Wnd.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

IMPLEMENT_SERIAL(CMFCVisualManagerOffice2007Ex, "CMFCVisualManagerOffice2007Ex", CMFCVisualManagerOffice2007, 1)
IMPLEMENT_SERIAL(CMFCVisualManagerWindowsEx, "CMFCVisualManagerWindowsEx", CMFCVisualManagerWindows, 1)
IMPLEMENT_SERIAL(CMFCVisualManagerWindows7Ex, "CMFCVisualManagerWindows7Ex", CMFCVisualManagerWindows7, 1)

namespace kez::shell {

CRect ReBarFillRect(const CRect& rectClient, const CRect& frameInPane, bool docked)
{
    CRect fill = rectClient;
    fill.right = std::max(fill.right, frameInPane.right);
    fill.bottom = std::max(fill.bottom, frameInPane.bottom);
    if (docked) {
        fill.left = frameInPane.left;
        fill.top = frameInPane.top;
    }
    return fill;
}

void FillReBarPaneAcrossFrame(CDC* pDC, CWnd* pBar, const CRect& rectClient)
{
    if (pDC == nullptr)
        return;
    CWnd* frame = pBar != nullptr ? pBar->GetParent() : nullptr;
    if (frame == nullptr || pDC->Painter() == nullptr) {
        pDC->FillSolidRect(&rectClient, GetSysColor(COLOR_BTNFACE));
        return;
    }
    CRect frameRect;
    frame->GetWindowRect(&frameRect);
    pBar->ScreenToClient(&frameRect);
    // Panes are docked until floating frames exist.
    const CRect fill = ReBarFillRect(rectClient, frameRect, true);
    QLinearGradient gradient(fill.left, fill.top, fill.left, fill.bottom);
    gradient.setColorAt(0, ToQColor(GetSysColor(COLOR_3DHILIGHT)));
    gradient.setColorAt(1, ToQColor(GetSysColor(COLOR_BTNFACE)));
    pDC->Painter()->fillRect(QRect(fill.left, fill.top, fill.Width(), fill.Height()), gradient);
}

} // namespace kez::shell

void CMFCVisualManagerWindowsEx::FillReBarPane(CDC* pDC, CWnd* pBar, CRect rectClient)
{
    kez::shell::FillReBarPaneAcrossFrame(pDC, pBar, rectClient);
}

void CMFCVisualManagerWindows7Ex::FillReBarPane(CDC* pDC, CWnd* pBar, CRect rectClient)
{
    kez::shell::FillReBarPaneAcrossFrame(pDC, pBar, rectClient);
}
