/*
 * Shows one server's record in a child window that paints its own caption, border and close box
 * inside its client area. The widget turns mouse events into hit codes: a drag on the bottom edge
 * changes the height, and a click on the close box posts WM_CLOSE. Creation attaches the widget to
 * the window handle and then builds the view, which each later size message places again. The
 * frame relies on its host, which must be its parent, to restack the overviews after a height
 * change and to remove this one on close.
 */
#include "gui/monitor/window/MonitorOverviewFrame.h"

#include "base/utilities/KezDebug.h"
#include "gui/monitor/window/MonitorOverviewView.h"
#include "gui/monitor/window/MonitorOverviewsFrame.h"
#include "gui/monitor/window/MonitorWindowRules.h"
#include "gui/platform/ui/DockingDefs.h"
#include "gui/platform/ui/FrameDefs.h"
#include "gui/platform/ui/FrameWnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

using Frame = CMonitorOverviewFrame;

constexpr int kCloseBoxSize = 14;

// The close box in the caption, in the window's coordinates.
QRect CloseBox(int width)
{
    // Centred in the caption's height and set one pixel in from the right border. With a caption
    // of 20, a border of 4 and a width of 200, the box starts at x 181, y 3.
    const int top = (Frame::kCaptionHeight - kCloseBoxSize) / 2;
    return {width - Frame::kBorder - kCloseBoxSize - 1, top, kCloseBoxSize, kCloseBoxSize};
}

// The window of an overview: it draws its caption and border and sizes the frame when
// the bottom edge is dragged.
class OverviewFrameWidget : public QWidget
{
public:
    explicit OverviewFrameWidget(QWidget* parent) : QWidget(parent)
    {
        // Without tracking, Qt reports moves only while a button is down, and the cursor could not
        // change over the bottom edge.
        setMouseTracking(true);
        setAutoFillBackground(true);
    }

    void Attach(HWND hWnd) { m_hWnd = hWnd; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect all = rect();
        const QColor caption = palette().color(QPalette::Active, QPalette::Highlight);
        painter.fillRect(all, palette().color(QPalette::Window));
        painter.fillRect(QRect(0, 0, width(), Frame::kCaptionHeight), caption);
        painter.setPen(palette().color(QPalette::Mid));
        // The outline is drawn last over background and caption; a one-pixel pen draws a rectangle
        // one pixel larger than its size, hence the -1.
        painter.drawRect(all.adjusted(0, 0, -1, -1));
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::Active, QPalette::HighlightedText));
        const QRect box = CloseBox(width());
        // Leaves 3 pixels on either side of the title: with a border of 4 and the box at 181, the
        // text runs from 7 to 178. A narrow window gives width 0, not a negative one.
        const QRect text(Frame::kBorder + 3, 0, std::max(box.left() - Frame::kBorder - 6, 0), Frame::kCaptionHeight);
        const QString title = painter.fontMetrics().elidedText(windowTitle(), Qt::ElideRight, text.width());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, title);
        painter.setPen(QPen(palette().color(QPalette::Active, QPalette::HighlightedText), 1.5));
        const QRect cross = box.adjusted(4, 4, -4, -4);
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        Frame* frame = FrameOf();
        if (!frame)
            return;
        const QPoint at = event->position().toPoint();
        if (m_sizing) {
            // The height comes from the start of the drag and from global coordinates, so rounding
            // does not add up from move to move. A start height of 120 with the cursor 30 pixels
            // lower gives 150, kept within the widget's limits.
            const int height = std::clamp(m_startHeight + event->globalPosition().toPoint().y() - m_startY,
                                          minimumHeight(), maximumHeight());
            frame->SetWindowPos(nullptr, 0, 0, width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        }
        const UINT hit = frame->OnNcHitTest(CPoint(at.x(), at.y()));
        setCursor(hit == HTBOTTOM ? Qt::SizeVerCursor : Qt::ArrowCursor);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        Frame* frame = FrameOf();
        if (!frame || event->button() != Qt::LeftButton)
            return;
        const QPoint at = event->position().toPoint();
        const UINT hit = frame->OnNcHitTest(CPoint(at.x(), at.y()));
        if (hit == HTBOTTOM) {
            m_sizing = true;
            m_startY = event->globalPosition().toPoint().y();
            m_startHeight = height();
        }
        // A close needs both press and release on the box; sliding off before the release cancels
        // it.
        m_pressedClose = hit == HTCLOSE;
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Ends the drag before any check, so no release can leave the widget sizing.
        m_sizing = false;
        Frame* frame = FrameOf();
        const QPoint at = event->position().toPoint();
        // WM_CLOSE is posted, not sent, so this handler has returned before the host removes the
        // overview.
        if (frame && m_pressedClose && frame->OnNcHitTest(CPoint(at.x(), at.y())) == HTCLOSE)
            frame->PostMessage(WM_CLOSE);
        m_pressedClose = false;
    }

private:
    // Null until OnCreate attaches the handle, and again once the handle has no frame; the mouse
    // handlers look the frame up each time and do not keep a pointer.
    Frame* FrameOf() const { return m_hWnd ? dynamic_cast<Frame*>(CWnd::FromHandlePermanent(m_hWnd)) : nullptr; }

    HWND m_hWnd = nullptr;
    bool m_sizing = false;
    bool m_pressedClose = false;
    int m_startY = 0;
    int m_startHeight = 0;
};

} // namespace

BEGIN_MESSAGE_MAP(CMonitorOverviewFrame, CResizableFrame)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_MESSAGE(WM_SIZE, &CMonitorOverviewFrame::OnSizeMessage)
END_MESSAGE_MAP()

CMonitorOverviewFrame::CMonitorOverviewFrame(const SServerMonitorData* record) : m_pRecord(record) {}

CMonitorOverviewFrame::~CMonitorOverviewFrame() = default;

// The frame keeps the record's pointer, not a copy, so the record must outlive it. OnCreateClient
// dereferences it during creation, which is why null is refused here.
BOOL CMonitorOverviewFrame::CreateIn(CMonitorOverviewsFrame& host, const RECT& rect)
{
    if (!m_pRecord) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"An overview needs a record", true);
        return FALSE;
    }
    return CreateEx(kExStyle, kClassName, kez::monitor::OverviewTitle(*m_pRecord).c_str(), kStyle, rect, &host, 0);
}

BOOL CMonitorOverviewFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    const BOOL result = CResizableFrame::PreCreateWindow(cs);
    // The window draws its own border: no client edge.
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.lpszClass = kClassName;
    return result;
}

QWidget* CMonitorOverviewFrame::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* widget = new OverviewFrameWidget(parentWidget);
    // The widget paints its caption from its own window title, so the creation title has to be
    // handed over here; later ones come through SetWindowTextW.
    if (cs.lpszName)
        widget->setWindowTitle(QString::fromWCharArray(cs.lpszName));
    return widget;
}

void CMonitorOverviewFrame::SetWindowTextW(LPCWSTR lpszString)
{
    CResizableFrame::SetWindowTextW(lpszString);
    if (QWidget* widget = GetWidget()) {
        widget->setWindowTitle(QString::fromWCharArray(lpszString ? lpszString : L""));
        widget->update();
    }
}

int CMonitorOverviewFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CResizableFrame::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (auto* widget = dynamic_cast<OverviewFrameWidget*>(GetWidget()))
        widget->Attach(m_hWnd);
    // A result of -1 makes the window creation fail, so no overview exists without its view.
    return OnCreateClient() ? 0 : -1;
}

BOOL CMonitorOverviewFrame::OnCreateClient()
{
    CObject* object = RUNTIME_CLASS(CMonitorOverviewView)->CreateObject();
    auto* view = dynamic_cast<CMonitorOverviewView*>(object);
    if (!view) {
        delete object;
        return FALSE;
    }
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CMonitorOverviewView);
    CRect client;
    GetClientRect(&client);
    // The maximums keep the rectangle from turning inside out: with a border of 4 and a client
    // width of 3, the right side becomes 4, equal to the left, and the view is empty.
    const CRect place(kBorder, kCaptionHeight, std::max<int>(client.right - kBorder, kBorder),
                      std::max<int>(client.bottom - kBorder, kCaptionHeight));
    // A view that fails to build deletes itself.
    if (!view->Create(nullptr, nullptr, WS_CHILD, place, this, AFX_IDW_PANE_FIRST, &context))
        return FALSE;
    // Set only after success, so no pointer to a view that deleted itself is kept; size messages
    // during creation find null and PlaceView returns.
    m_pView = view;
    view->SendInitialUpdate();
    view->SetRecord(*m_pRecord);
    // Created without WS_VISIBLE, the view is shown only after it has its record.
    view->ShowWindow(SW_SHOW);
    return TRUE;
}

void CMonitorOverviewFrame::PlaceView()
{
    if (!m_pView || !m_pView->GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    m_pView->MoveWindow(kBorder, kCaptionHeight, std::max<int>(client.Width() - 2 * kBorder, 0),
                        std::max<int>(client.Height() - kCaptionHeight - kBorder, 0), TRUE);
}

// The reverse of PlaceView's sums: with a border of 4 and a caption of 20, a view of 200 by 100
// needs a window of 208 by 124. The caption includes the top edge, so the border counts once in
// height.
CSize CMonitorOverviewFrame::WindowSizeFor(CSize client)
{
    return {client.cx + 2 * kBorder, client.cy + kCaptionHeight + kBorder};
}

// Tests edges before the caption, and top and bottom before the sides, so corners get their own
// codes and the caption's topmost strip answers HTTOP. With a width of 200 and a border of 4, the
// right edge covers x 196 to 199.
UINT CMonitorOverviewFrame::DefaultHitTest(CPoint point) const
{
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    const int height = client.Height();
    if (point.x < 0 || point.y < 0 || point.x >= width || point.y >= height)
        return HTNOWHERE;
    const bool left = point.x < kBorder;
    const bool right = point.x >= width - kBorder;
    const bool top = point.y < kBorder;
    const bool bottom = point.y >= height - kBorder;
    if (top)
        return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (bottom)
        return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (left)
        return HTLEFT;
    if (right)
        return HTRIGHT;
    if (point.y < kCaptionHeight)
        return CloseBox(width).contains(point.x, point.y) ? HTCLOSE : HTCAPTION;
    return HTCLIENT;
}

// Leaves height as the only size to drag: the bottom corners act as the bottom edge, and the sides
// and the top do nothing.
UINT CMonitorOverviewFrame::AdjustHitTest(UINT defaultAnswer)
{
    switch (defaultAnswer) {
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
        return HTNOWHERE;
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
        return HTBOTTOM;
    default:
        return defaultAnswer;
    }
}

// Pins the width by using the current one as both minimum and maximum, while the height stays free
// between its two limits. Call it once the window has its intended width;
// SetMinMaxXTrackSizeToDefaultSize lifts the pin.
void CMonitorOverviewFrame::SetMinMaxXTrackSizeToActualSize()
{
    CRect window;
    GetWindowRect(&window);
    SetMinTrackSize(CSize(window.Width(), kMinTrackHeight));
    SetMaxTrackSize(CSize(window.Width(), kMaxTrackHeight));
    ApplyTrackSizes();
}

void CMonitorOverviewFrame::SetMinMaxXTrackSizeToDefaultSize()
{
    ResetMinTrackSize();
    ResetMaxTrackSize();
    ApplyTrackSizes();
}

void CMonitorOverviewFrame::ActivateFrame()
{
    ShowWindow(SW_SHOW);
    if (QWidget* widget = GetWidget())
        widget->raise();
}

// A wrong or absent parent is reported and gives null, so callers check the result.
CMonitorOverviewsFrame* CMonitorOverviewFrame::GetHost() const
{
    auto* host = dynamic_cast<CMonitorOverviewsFrame*>(GetParent());
    if (!host)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"An overview's parent must be the overviews host", true);
    return host;
}

void CMonitorOverviewFrame::OnClose()
{
    // The host closes the overview; the frame never closes itself.
    ShowWindow(SW_HIDE);
    if (CMonitorOverviewsFrame* host = GetHost())
        host->RemoveMonitorOverviewView(m_pRecord);
}

LRESULT CMonitorOverviewFrame::OnSizeMessage(WPARAM wParam, LPARAM lParam)
{
    CResizableFrame::HandleSize(wParam, lParam);
    PlaceView();
    constexpr WPARAM kMinimized = 1;
    // A minimized size is not remembered, so restoring the former height does not restack.
    if (wParam == kMinimized)
        return 0;
    CRect client;
    GetClientRect(&client);
    const int height = client.Height();
    // The first size finds 0 and only records the height, so creation does not restack. A change
    // from 120 to 150 does; a change of width alone does not.
    if (m_nLastHeight != 0 && height != m_nLastHeight) {
        if (CMonitorOverviewsFrame* host = GetHost())
            host->RestackMonitorOverviewViews(this, false);
    }
    m_nLastHeight = height;
    return 0;
}
