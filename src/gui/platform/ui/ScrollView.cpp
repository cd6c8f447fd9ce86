#include "gui/platform/ui/ScrollView.h"

#include "gui/platform/ui/SystemParameters.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <tuple>

namespace {

constexpr int kWheelDelta = 120;

int SbCodeOf(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        return -1;
    }
}

// A tenth of the larger size, at least one pixel where there is anything to scroll.
LONG DefaultStep(LONG set, LONG of)
{
    if (set > 0)
        return set;
    return std::max<LONG>(of / 10, 1);
}

int ClampToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

const SIZE CScrollView::sizeDefault{0, 0};

BEGIN_MESSAGE_MAP(CScrollView, CView)
ON_MESSAGE(WM_VSCROLL, &CScrollView::HandleVScroll)
ON_MESSAGE(WM_HSCROLL, &CScrollView::HandleHScroll)
END_MESSAGE_MAP()

CScrollView::CScrollView() = default;

CScrollView::~CScrollView()
{
    for (QScrollBar* bar : {m_hBar.data(), m_vBar.data()}) {
        if (bar)
            QObject::disconnect(bar, nullptr, nullptr, nullptr);
    }
}

QWidget* CScrollView::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    QWidget* widget = CView::CreateWidget(cs, parentWidget);
    m_hBar = new QScrollBar(Qt::Horizontal, widget);
    m_vBar = new QScrollBar(Qt::Vertical, widget);
    for (QScrollBar* bar : {m_hBar.data(), m_vBar.data()}) {
        bar->hide();
        bar->setFocusPolicy(Qt::NoFocus);
    }
    ConnectBar(m_hBar, SB_HORZ);
    ConnectBar(m_vBar, SB_VERT);
    return widget;
}

void CScrollView::ConnectBar(QScrollBar* bar, int nBar)
{
    const UINT message = nBar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    auto send = [this, message](int code, int position) {
        if (m_hWnd)
            SendMessage(message, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position & 0xFFFF)), 0);
    };
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, bar, nBar, send](int action) {
        const int code = SbCodeOf(action);
        if (code < 0)
            return;
        send(code, bar->sliderPosition());
        // The bar takes what the view made of it, not its own idea of the step.
        bar->setSliderPosition(nBar == SB_VERT ? m_position.y : m_position.x);
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [bar, send] {
        send(SB_THUMBPOSITION, bar->sliderPosition());
        send(SB_ENDSCROLL, 0);
    });
}

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    (void)nMapMode;
    m_scaleToFit = false;
    m_total = CSize(std::max<LONG>(sizeTotal.cx, 0), std::max<LONG>(sizeTotal.cy, 0));
    m_pageSet = sizePage;
    m_lineSet = sizeLine;
    UpdateBars();
}

void CScrollView::SetScaleToFitSize(SIZE sizeTotal)
{
    m_scaleToFit = true;
    m_total = CSize(std::max<LONG>(sizeTotal.cx, 0), std::max<LONG>(sizeTotal.cy, 0));
    UpdateBars();
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const
{
    nMapMode = MM_TEXT;
    sizeTotal = m_total;
    sizePage = m_page;
    sizeLine = m_line;
}

void CScrollView::GetViewClientRect(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    const CSize extent = ContentExtent();
    *lpRect = RECT{0, 0, extent.cx, extent.cy};
}

CSize CScrollView::ContentExtent() const
{
    QWidget* widget = GetWidget();
    if (!widget)
        return CSize();
    int width = widget->width();
    int height = widget->height();
    if (m_vBar && !m_vBar->isHidden())
        width -= m_vBar->width();
    if (m_hBar && !m_hBar->isHidden())
        height -= m_hBar->height();
    return CSize(std::max(width, 0), std::max(height, 0));
}

CPoint CScrollView::Limit() const
{
    if (m_scaleToFit)
        return CPoint(0, 0);
    const CSize extent = ContentExtent();
    return CPoint(std::max<LONG>(m_total.cx - extent.cx, 0), std::max<LONG>(m_total.cy - extent.cy, 0));
}

void CScrollView::PlaceBars(bool showH, bool showV)
{
    QWidget* widget = GetWidget();
    if (!widget || !m_hBar || !m_vBar)
        return;
    const int extent = widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget);
    const int width = widget->width();
    const int height = widget->height();
    m_vBar->setGeometry(width - extent, 0, extent, std::max(height - (showH ? extent : 0), 0));
    m_hBar->setGeometry(0, height - extent, std::max(width - (showV ? extent : 0), 0), extent);
    m_vBar->setVisible(showV);
    m_hBar->setVisible(showH);
    m_vBar->raise();
    m_hBar->raise();
}

void CScrollView::UpdateBars()
{
    QWidget* widget = GetWidget();
    if (!widget || m_updating)
        return;
    m_updating = true;
    bool showH = false;
    bool showV = false;
    if (!m_scaleToFit) {
        const int extent = widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget);
        const int width = widget->width();
        const int height = widget->height();
        showV = m_total.cy > height;
        showH = m_total.cx > width - (showV ? extent : 0);
        if (showH && !showV)
            showV = m_total.cy > height - extent;
    }
    PlaceBars(showH, showV);
    m_page = CSize(DefaultStep(m_pageSet.cx, m_total.cx), DefaultStep(m_pageSet.cy, m_total.cy));
    m_line = CSize(DefaultStep(m_lineSet.cx, m_page.cx), DefaultStep(m_lineSet.cy, m_page.cy));
    m_updating = false;
    // Back inside the range, the children with it.
    ScrollToPosition(m_position);
}

void CScrollView::ScrollToPosition(POINT pt)
{
    QWidget* widget = GetWidget();
    const CPoint limit = Limit();
    const CPoint target(std::clamp<LONG>(pt.x, 0, limit.x), std::clamp<LONG>(pt.y, 0, limit.y));
    const int dx = ClampToInt(static_cast<long long>(m_position.x) - target.x);
    const int dy = ClampToInt(static_cast<long long>(m_position.y) - target.y);
    m_position = target;
    if (widget && (dx != 0 || dy != 0)) {
        for (CWnd* child : GetChildren()) {
            if (QWidget* childWidget = child->GetWidget())
                childWidget->move(childWidget->pos() + QPoint(dx, dy));
        }
        widget->update();
    }
    const QSize page(ClampToInt(m_page.cx), ClampToInt(m_page.cy));
    for (auto [bar, max, value, step, line] :
         {std::tuple{m_hBar.data(), limit.x, target.x, page.width(), m_line.cx},
          std::tuple{m_vBar.data(), limit.y, target.y, page.height(), m_line.cy}}) {
        if (!bar)
            continue;
        const QSignalBlocker block(bar);
        bar->setRange(0, ClampToInt(max));
        bar->setPageStep(std::max(step, 1));
        bar->setSingleStep(std::max(ClampToInt(line), 1));
        bar->setValue(ClampToInt(value));
    }
}

BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll)
{
    const int codes[2] = {static_cast<int>(nScrollCode & 0xFF), static_cast<int>((nScrollCode >> 8) & 0xFF)};
    const LONG pages[2] = {m_page.cx, m_page.cy};
    const LONG lines[2] = {m_line.cx, m_line.cy};
    const LONG positions[2] = {m_position.x, m_position.y};
    const CPoint limit = Limit();
    const LONG limits[2] = {limit.x, limit.y};
    QScrollBar* bars[2] = {m_hBar.data(), m_vBar.data()};
    LONG moves[2] = {0, 0};
    for (int axis = 0; axis < 2; ++axis) {
        switch (codes[axis]) {
        case SB_LINEUP:
            moves[axis] = -lines[axis];
            break;
        case SB_LINEDOWN:
            moves[axis] = lines[axis];
            break;
        case SB_PAGEUP:
            moves[axis] = -pages[axis];
            break;
        case SB_PAGEDOWN:
            moves[axis] = pages[axis];
            break;
        case SB_TOP:
            moves[axis] = -positions[axis];
            break;
        case SB_BOTTOM:
            moves[axis] = limits[axis] - positions[axis];
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The message holds 16 bits of the position; the bar holds all of it.
            const LONG track =
                bars[axis] && bars[axis]->isVisible() ? bars[axis]->sliderPosition() : static_cast<LONG>(nPos & 0xFFFF);
            moves[axis] = track - positions[axis];
            break;
        }
        default:
            break;
        }
    }
    return OnScrollBy(CSize(moves[0], moves[1]), bDoScroll);
}

BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
    const CPoint limit = Limit();
    const CPoint target(std::clamp<LONG>(m_position.x + sizeScroll.cx, 0, limit.x),
                        std::clamp<LONG>(m_position.y + sizeScroll.cy, 0, limit.y));
    if (target == m_position)
        return FALSE;
    if (bDoScroll)
        ScrollToPosition(target);
    return TRUE;
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    OnScroll(0xFF | ((nSBCode & 0xFF) << 8), nPos);
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    OnScroll(0xFF00 | (nSBCode & 0xFF), nPos);
}

LRESULT CScrollView::HandleVScroll(WPARAM wParam, LPARAM lParam)
{
    OnVScroll(LOWORD(wParam), HIWORD(wParam), CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam)));
    return 0;
}

LRESULT CScrollView::HandleHScroll(WPARAM wParam, LPARAM lParam)
{
    OnHScroll(LOWORD(wParam), HIWORD(wParam), CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam)));
    return 0;
}

BOOL CScrollView::OnViewWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if (m_scaleToFit)
        return FALSE;
    const bool vertical = m_vBar && !m_vBar->isHidden();
    const bool horizontal = m_hBar && !m_hBar->isHidden();
    if (!vertical && !horizontal)
        return FALSE;
    const LONG line = vertical ? m_line.cy : m_line.cx;
    const LONG page = vertical ? m_page.cy : m_page.cx;
    // The desktop's lines per notch, or a page per notch.
    const int lines = kez::ui::WheelScrollLines();
    LONG amount = 0;
    if (lines < 0) {
        amount = static_cast<LONG>(-static_cast<long long>(zDelta) * page / kWheelDelta);
    } else {
        amount = static_cast<LONG>(-static_cast<long long>(zDelta) * lines / kWheelDelta) * line;
        amount = std::clamp<LONG>(amount, -page, page);
    }
    if (amount == 0)
        amount = zDelta > 0 ? -1 : 1;
    return OnScrollBy(vertical ? CSize(0, amount) : CSize(amount, 0));
}

void CScrollView::OnViewResized()
{
    UpdateBars();
}

void CScrollView::OnViewChildAdded()
{
    for (QScrollBar* bar : {m_hBar.data(), m_vBar.data()}) {
        if (bar)
            bar->raise();
    }
}

QScrollBar* CScrollView::ScrollBar(int nBar) const
{
    return nBar == SB_VERT ? m_vBar.data() : nBar == SB_HORZ ? m_hBar.data() : nullptr;
}

BOOL CScrollView::IsScrollBarShown(int nBar) const
{
    QScrollBar* bar = ScrollBar(nBar);
    return bar && !bar->isHidden() ? TRUE : FALSE;
}

BOOL CScrollView::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) const
{
    if (!lpScrollInfo || (nBar != SB_HORZ && nBar != SB_VERT))
        return FALSE;
    const bool vertical = nBar == SB_VERT;
    const CSize extent = ContentExtent();
    lpScrollInfo->fMask = nMask;
    if (nMask & SIF_RANGE) {
        lpScrollInfo->nMin = 0;
        lpScrollInfo->nMax = std::max<LONG>((vertical ? m_total.cy : m_total.cx) - 1, 0);
    }
    if (nMask & SIF_PAGE)
        lpScrollInfo->nPage = static_cast<UINT>(vertical ? extent.cy : extent.cx);
    if (nMask & SIF_POS)
        lpScrollInfo->nPos = vertical ? m_position.y : m_position.x;
    if (nMask & SIF_TRACKPOS) {
        QScrollBar* bar = ScrollBar(nBar);
        lpScrollInfo->nTrackPos = bar ? bar->sliderPosition() : (vertical ? m_position.y : m_position.x);
    }
    return TRUE;
}

int CScrollView::GetScrollPos(int nBar) const
{
    return nBar == SB_VERT ? m_position.y : nBar == SB_HORZ ? m_position.x : 0;
}

int CScrollView::SetScrollPos(int nBar, int nPos, BOOL bRedraw)
{
    const int previous = GetScrollPos(nBar);
    if (nBar == SB_VERT)
        ScrollToPosition(CPoint(m_position.x, nPos));
    else if (nBar == SB_HORZ)
        ScrollToPosition(CPoint(nPos, m_position.y));
    return previous;
}

void CScrollView::GetScrollRange(int nBar, int* lpMinPos, int* lpMaxPos) const
{
    SCROLLINFO info;
    GetScrollInfo(nBar, &info, SIF_RANGE);
    if (lpMinPos)
        *lpMinPos = info.nMin;
    if (lpMaxPos)
        *lpMaxPos = info.nMax;
}

int CScrollView::GetScrollLimit(int nBar) const
{
    const CPoint limit = Limit();
    return nBar == SB_VERT ? limit.y : nBar == SB_HORZ ? limit.x : 0;
}
