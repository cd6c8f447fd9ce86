/*
 * Paints splitter elements in system colours, or only invalidates their area when no device
 * context is given.
 */
#include "gui/platform/ui/ResizableSplitterWndDecent.h"

#include "gui/platform/ui/Gdi.h"

void CResizableSplitterWndDecent::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect)
{
    if (!pDC) {
        InvalidateRect(&rect, FALSE);
        return;
    }
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    CRect area = rect;
    switch (nType) {
    case splitBox:
        // The outermost pixel ring stays unpainted: a 10 by 10 box gets an 8 by 8 raised edge
        // around a 6 by 6 face.
        area.DeflateRect(1, 1);
        pDC->Draw3dRect(&area, highlight, shadow);
        area.DeflateRect(1, 1);
        pDC->FillSolidRect(&area, face);
        break;
    case splitBorder:
        // Shadow at the top left makes the border look sunken.
        pDC->Draw3dRect(&area, shadow, highlight);
        area.DeflateRect(1, 1);
        pDC->Draw3dRect(&area, face, face);
        break;
    case splitBar:
    case splitIntersection:
        pDC->FillSolidRect(&area, face);
        break;
    }
}
