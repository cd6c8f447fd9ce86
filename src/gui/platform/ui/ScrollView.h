#pragma once

#include "gui/platform/ui/ScrollDefs.h"
#include "gui/platform/ui/View.h"

#include <QPointer>

class QScrollBar;

// A view larger than its window. The content has a total size in pixels; scroll bars show
// along the edges when the window is smaller, and scrolling moves the child windows with
// the content, as the platform's window scrolling does. Child positions are client
// coordinates of the scrolled window: a child at y is at content y + GetScrollPosition().y.
//
// The scroll bars sit inside the window, over its right and bottom edges; the area left
// for content is GetViewClientRect, which GetClientRect does not know about.
class CScrollView : public CView
{
public:
    // As a page or line size: a tenth of the total, or of the page.
    static const SIZE sizeDefault;

    CScrollView();
    ~CScrollView() override;

    // Only MM_TEXT (pixels). The position is kept inside the new range.
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                        const SIZE& sizeLine = sizeDefault);
    // No scroll bars: the content is laid out to the window (a form that scales to fit).
    void SetScaleToFitSize(SIZE sizeTotal);
    BOOL IsScaleToFit() const { return m_scaleToFit ? TRUE : FALSE; }
    CPoint GetScrollPosition() const { return m_position; }
    // Kept inside the range; moves the children and repaints.
    void ScrollToPosition(POINT pt);
    CSize GetTotalSize() const { return m_total; }
    void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;
    // The client area less the scroll bars that show.
    void GetViewClientRect(LPRECT lpRect) const;

    // nBar SB_HORZ or SB_VERT. The range is 0 to the total size less one, the page the
    // visible extent; setting the position scrolls the content to it.
    BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) const;
    int GetScrollPos(int nBar) const;
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    void GetScrollRange(int nBar, int* lpMinPos, int* lpMaxPos) const;
    int GetScrollLimit(int nBar) const;
    // Whether a scroll bar shows.
    BOOL IsScrollBarShown(int nBar) const;

    // The scroll bars' messages: low byte of nScrollCode the horizontal SB_ code, high
    // byte the vertical one (0xFF for none). FALSE when nothing moved.
    virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);
    virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);

    // For tests and the layer.
    QScrollBar* ScrollBar(int nBar) const;

protected:
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    LRESULT HandleVScroll(WPARAM wParam, LPARAM lParam);
    LRESULT HandleHScroll(WPARAM wParam, LPARAM lParam);

    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    BOOL OnViewWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void OnViewResized() override;
    void OnViewChildAdded() override;
    // Shows or hides the bars for the current size, keeps the position in range and sets
    // the bars' ranges.
    void UpdateBars();

    DECLARE_MESSAGE_MAP()

private:
    void ConnectBar(QScrollBar* bar, int nBar);
    void PlaceBars(bool showH, bool showV);
    CSize ContentExtent() const;
    CPoint Limit() const;

    QPointer<QScrollBar> m_hBar;
    QPointer<QScrollBar> m_vBar;
    CSize m_total;
    CSize m_page;
    CSize m_line;
    CSize m_pageSet;
    CSize m_lineSet;
    CPoint m_position;
    bool m_scaleToFit = false;
    bool m_updating = false;
};
