/*
 * Adds a marquee block to the common progress bar by painting it on an overlay widget above the
 * bar. The control holds the settings and the block's position; its setters store them on the GUI
 * thread and call ApplyMarquee, which copies them to the overlay and starts or stops the overlay's
 * timer. Each tick calls StepMarquee, which moves the offset and applies it again. Bar and overlay
 * can outlive the control, so its destructor detaches the overlay.
 */
#include "gui/controls/XPStyleTextProgressCtrl.h"

#include "gui/platform/ui/UiThread.h"

#include <QEvent>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// Drawn over the bar while the marquee runs, so the bar itself keeps its plain look and
// its position; the timer lives here so it dies with the widgets.
class MarqueeOverlay : public QWidget
{
public:
    MarqueeOverlay(QWidget* bar, int blockAlpha, std::function<void()> onTick)
        : QWidget(bar), m_onTick(std::move(onTick)), m_blockAlpha(blockAlpha)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        // The overlay is not in a layout; it watches the bar's resize events to keep covering it.
        bar->installEventFilter(this);
        setGeometry(bar->rect());
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { m_onTick(); });
    }

    // The control is gone: no more ticks reach it.
    void Detach()
    {
        m_timer.stop();
        m_onTick = [] {};
    }

    void Set(bool on, int blockSize, int offset, int interval)
    {
        m_blockSize = blockSize;
        m_offset = offset;
        if (on) {
            // Set runs again on every tick, so a timer already running at this interval is left
            // alone to keep its pace.
            if (!m_timer.isActive() || m_timer.interval() != interval)
                m_timer.start(interval);
            show();
            raise();
        } else {
            m_timer.stop();
            hide();
        }
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(static_cast<QWidget*>(parent())->rect());
        // The event is only observed; the bar still handles it.
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const int width = this->width();
        // Percentages become pixels here: on a bar 200 wide, offset 95 and block size 10 give left
        // 190 and block width 20, painted as 10 pixels at the right edge and 10 at the left.
        const int left = width * m_offset / 100;
        // At least one pixel, so that a small block on a narrow bar does not vanish.
        const int blockWidth = std::max(1, width * m_blockSize / 100);
        QColor colour = palette().color(QPalette::Highlight);
        colour.setAlpha(m_blockAlpha);
        painter.fillRect(left, 1, std::min(blockWidth, width - left), height() - 2, colour);
        // The part of a wrapping block that runs past the right edge comes in from the left.
        if (left + blockWidth > width)
            painter.fillRect(0, 1, left + blockWidth - width, height() - 2, colour);
    }

private:
    std::function<void()> m_onTick;
    QTimer m_timer;
    int m_blockAlpha = 255;
    int m_blockSize = 10;
    int m_offset = 0;
};

// Callers pass lambdas that capture their arguments by reference, so the call must have finished
// when this returns.
template <class F> void RunOnGuiThread(F&& fn)
{
    if (kez::ui::IsUiThread())
        fn();
    else
        kez::ui::RunOnUiThread(fn);
}

} // namespace

CXPStyleTextProgressCtrl::CXPStyleTextProgressCtrl() = default;

CXPStyleTextProgressCtrl::CXPStyleTextProgressCtrl(int blockAlpha, bool wrapAround)
    : m_blockAlpha(std::clamp(blockAlpha, 0, 255)), m_wrapAround(wrapAround)
{
}

CXPStyleTextProgressCtrl::~CXPStyleTextProgressCtrl()
{
    // The tick callback holds this object's pointer and has to be cut off before the object goes.
    // The QPointer is null if the overlay was deleted first.
    if (m_overlay)
        static_cast<MarqueeOverlay*>(m_overlay.data())->Detach();
}

QWidget* CXPStyleTextProgressCtrl::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    QWidget* bar = CProgressCtrl::CreateWidget(cs, parentWidget);
    if (bar) {
        m_overlay = new MarqueeOverlay(bar, m_blockAlpha, [this] { StepMarquee(); });
        m_overlay->hide();
        // Marquee settings made before the widget existed were only stored; they take effect here.
        ApplyMarquee();
    }
    return bar;
}

void CXPStyleTextProgressCtrl::ApplyMarquee()
{
    // Without an overlay this does nothing, so the setters also work before creation.
    if (auto* overlay = static_cast<MarqueeOverlay*>(m_overlay.data()))
        overlay->Set(m_marqueeOn, m_blockSize, m_offset, m_interval);
}

void CXPStyleTextProgressCtrl::StepMarquee()
{
    if (m_wrapAround) {
        m_offset = (m_offset + 1) % 100;
    } else {
        // The offset is the block's left edge, so the last place where the block still fits is 100
        // minus its size. With size 10 the offset climbs to 90, the direction flips, and the next
        // offset is 89.
        const int last = 100 - m_blockSize;
        // A block as wide as the bar has no room to move.
        if (last <= 0) {
            m_offset = 0;
        } else {
            if ((m_direction > 0 && m_offset >= last) || (m_direction < 0 && m_offset <= 0))
                m_direction = -m_direction;
            m_offset = std::clamp(m_offset + m_direction, 0, last);
        }
    }
    ApplyMarquee();
}

void CXPStyleTextProgressCtrl::SetMarqueeOptions(int nBlockSize)
{
    RunOnGuiThread([&] {
        m_blockSize = std::clamp(nBlockSize, 1, 100);
        // A grown block must still fit: going from size 10 to 30 pulls an offset of 85 back to 70.
        // A wrapping block may run past the edge and keeps its place.
        if (!m_wrapAround)
            m_offset = std::min(m_offset, 100 - m_blockSize);
        ApplyMarquee();
    });
}

void CXPStyleTextProgressCtrl::SetMarquee(BOOL bOn, int nInterval)
{
    RunOnGuiThread([&] {
        m_marqueeOn = bOn != FALSE;
        m_interval = std::max(nInterval, 1);
        // Switching off rewinds the block, so the next run starts at the left edge moving right;
        // switching on while it runs keeps its position.
        if (!m_marqueeOn) {
            m_offset = 0;
            m_direction = 1;
        }
        CProgressCtrl::SetMarquee(bOn, nInterval);
        ApplyMarquee();
    });
}

void CXPStyleTextProgressCtrl::SetMarqueeWrapAround(bool wrapAround)
{
    RunOnGuiThread([&] {
        m_wrapAround = wrapAround;
        // An offset that was valid while wrapping can lie beyond the turning point, so it is
        // pulled back into the bar.
        if (!m_wrapAround)
            m_offset = std::min(m_offset, 100 - m_blockSize);
        m_direction = 1;
        ApplyMarquee();
    });
}
