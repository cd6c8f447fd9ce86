#pragma once

// The console's own variants of three looks. The two Windows variants draw the rebar
// background of a toolbar across its whole frame, so adjacent toolbars share one
// continuous background.

#include "gui/platform/ui/VisualManager.h"

class CMFCVisualManagerOffice2007Ex : public CMFCVisualManagerOffice2007
{
    DECLARE_SERIAL(CMFCVisualManagerOffice2007Ex)
};

class CMFCVisualManagerWindowsEx : public CMFCVisualManagerWindows
{
    DECLARE_SERIAL(CMFCVisualManagerWindowsEx)

public:
    void FillReBarPane(CDC* pDC, CWnd* pBar, CRect rectClient) override;
};

class CMFCVisualManagerWindows7Ex : public CMFCVisualManagerWindows7
{
    DECLARE_SERIAL(CMFCVisualManagerWindows7Ex)

public:
    void FillReBarPane(CDC* pDC, CWnd* pBar, CRect rectClient) override;
};

namespace kez::shell {

// The rectangle a rebar background covers: the pane's client rectangle widened to the
// right and bottom of its frame (given in the pane's client coordinates) where those lie
// further out, and, for a docked pane, moved to the frame's left and top as well.
CRect ReBarFillRect(const CRect& rectClient, const CRect& frameInPane, bool docked);

// Fills a rebar pane: without a pane to measure, the bar face over the given rectangle;
// otherwise the look's rebar gradient over the rectangle widened to the pane's parent.
void FillReBarPaneAcrossFrame(CDC* pDC, CWnd* pBar, const CRect& rectClient);

} // namespace kez::shell
