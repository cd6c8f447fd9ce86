/*
 * Connects a CView to the Qt widget that shows it. The widget forwards painting, wheel turns,
 * resizes and new child widgets to the view through a plain pointer. Either side may go first, so
 * the view clears that pointer when its window or the view itself is destroyed.
 */
#include "gui/platform/ui/View.h"

#include <QChildEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

namespace kez::ui {

// The widget of a view: paints through the view and hands it the wheel and the resizes.
class ViewWidget : public QWidget
{
public:
    ViewWidget(CView* view, QWidget* parent) : QWidget(parent), m_view(view) {}
    void Detach() { m_view = nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!m_view)
            return;
        QPainter painter(this);
        CDC dc(&painter);
        const QRect area = event->rect();
        // CRect's right and bottom are exclusive, while QRect::right() is one less: left 10 and
        // width 5 must give 15, not 14.
        const CRect rect(area.left(), area.top(), area.left() + area.width(), area.top() + area.height());
        // The background is erased before OnPrepareDC can change the mapping, as rect is in widget
        // coordinates.
        m_view->EraseViewBackground(&dc, rect);
        m_view->OnPrepareDC(&dc);
        m_view->OnDraw(&dc);
    }

    void wheelEvent(QWheelEvent* event) override
    {
        const QPoint global = event->globalPosition().toPoint();
        const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
        UINT flags = 0;
        if (event->modifiers() & Qt::ControlModifier)
            flags |= 0x0008;
        if (event->modifiers() & Qt::ShiftModifier)
            flags |= 0x0004;
        // Clamped because a short would wrap: 40000 becomes 32767 instead of a negative turn.
        if (m_view && delta != 0 &&
            m_view->OnViewWheel(flags, static_cast<short>(std::clamp(delta, -32768, 32767)),
                                CPoint(global.x(), global.y()))) {
            event->accept();
            return;
        }
        QWidget::wheelEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (m_view)
            m_view->OnViewResized();
    }

    void childEvent(QChildEvent* event) override
    {
        QWidget::childEvent(event);
        // The child may still be under construction here, so only its being a widget is checked.
        if (m_view && event->added() && event->child()->isWidgetType())
            m_view->OnViewChildAdded();
    }

private:
    CView* m_view;
};

} // namespace kez::ui

IMPLEMENT_DYNAMIC(CView, "CView", CObject)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_MESSAGE(WM_INITIALUPDATE, &CView::HandleInitialUpdate)
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView()
{
    if (m_viewWidget)
        m_viewWidget->Detach();
}

QWidget* CView::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* widget = new kez::ui::ViewWidget(this, parentWidget);
    m_viewWidget = widget;
    return widget;
}

LRESULT CView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The widget outlives the window by a moment; it must not paint through it then.
    if (message == WM_NCDESTROY && m_viewWidget)
        m_viewWidget->Detach();
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CView::HandleInitialUpdate(WPARAM, LPARAM)
{
    // Set first, so code called from OnInitialUpdate already sees the update as done.
    m_bInitialUpdateDone = TRUE;
    OnInitialUpdate();
    return 0;
}
