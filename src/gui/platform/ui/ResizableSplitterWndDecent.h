#pragma once

#include "gui/platform/ui/SplitterWnd.h"

// The resizable splitter that draws its own elements: boxes and borders as 3D frames in the
// system colours, bars and intersections in the button face.
class CResizableSplitterWndDecent : public CResizableSplitterWnd
{
public:
    CResizableSplitterWndDecent() = default;

    void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override;
};
