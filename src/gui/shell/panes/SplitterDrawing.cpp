#include "gui/shell/panes/SplitterDrawing.h"

#include "gui/platform/ui/WindowDefs.h"
#include "gui/platform/ui/Wnd.h"

namespace kez::shell {

void DrawDecentSplitter(CDC* pDC, SplitElement element, const CRect& rect, CWnd* splitter)
{
    if (pDC == nullptr) {
        if (splitter != nullptr)
            splitter->RedrawWindow(&rect, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
        return;
    }
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    CRect r = rect;
    switch (element) {
    case SplitElement::splitBox:
        r.DeflateRect(1, 1);
        pDC->Draw3dRect(&r, highlight, shadow);
        r.DeflateRect(1, 1);
        pDC->FillSolidRect(&r, face);
        break;
    case SplitElement::splitBorder:
        pDC->Draw3dRect(&r, shadow, highlight);
        r.DeflateRect(1, 1);
        pDC->Draw3dRect(&r, face, face);
        break;
    case SplitElement::splitBar:
    case SplitElement::splitIntersection:
        pDC->FillSolidRect(&r, face);
        break;
    }
}

} // namespace kez::shell
