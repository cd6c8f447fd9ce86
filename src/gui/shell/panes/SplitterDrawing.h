#pragma once

// The flat drawing of a splitter's elements: raised split boxes, a framed border and plain
// bars and intersections, all in the button-face colours.

#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/GdiDefs.h"

class CWnd;

namespace kez::shell {

enum class SplitElement
{
    splitBox,
    splitBar,
    splitIntersection,
    splitBorder
};

// Without a device context the rectangle of the splitter is invalidated (not its children).
void DrawDecentSplitter(CDC* pDC, SplitElement element, const CRect& rect, CWnd* splitter);

} // namespace kez::shell
