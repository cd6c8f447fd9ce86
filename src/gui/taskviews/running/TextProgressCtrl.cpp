#include "gui/taskviews/running/TextProgressCtrl.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <functional>

namespace {

// Drawn over the bar while the marquee runs, so the bar keeps its own look, text and
// position; the timer lives here so that it dies with the widgets.
class MarqueeOverlay : public QWidget
{
public:
    MarqueeOverlay(QWidget* bar, std::function<void()> onTick) : QWidget(bar), m_onTick(std::move(onTick))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        bar->installEventFilter(this);
        setGeometry(bar->rect());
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
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const int width = this->width();
        const int left = width * m_offset / 100;
        const int blockWidth = std::max(1, width * m_blockSize / 100);
        QColor colour = palette().color(QPalette::Highlight);
        colour.setAlpha(160);
        painter.fillRect(left, 1, std::min(blockWidth, width - left), height() - 2, colour);
        // The part of a wrapping block past the right edge comes in from the left.
        if (left + blockWidth > width)
            painter.fillRect(0, 1, left + blockWidth - width, height() - 2, colour);
    }

private:
    std::function<void()> m_onTick;
    QTimer m_timer;
    int m_blockSize = 10;
    int m_offset = 0;
};

} // namespace

CVTextProgressCtrl::CVTextProgressCtrl() = default;

CVTextProgressCtrl::~CVTextProgressCtrl()
{
    if (m_overlay)
        static_cast<MarqueeOverlay*>(m_overlay.data())->Detach();
}

QWidget* CVTextProgressCtrl::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    QWidget* bar = CProgressCtrl::CreateWidget(cs, parentWidget);
    if (bar) {
        m_overlay = new MarqueeOverlay(bar, [this] { StepMarquee(); });
        m_overlay->hide();
        ApplyRange();
        CProgressCtrl::SetWindowTextW(m_text.c_str());
        ApplyMarquee();
    }
    return bar;
}

void CVTextProgressCtrl::ApplyRange()
{
    // The window layer's bar counts in int: a range past its end is halved, position too.
    const int shift = m_upper > static_cast<std::uint32_t>(INT_MAX) ? 1 : 0;
    CProgressCtrl::SetRange32(static_cast<int>(m_lower >> shift), static_cast<int>(m_upper >> shift));
    CProgressCtrl::SetPos(static_cast<int>(m_pos >> shift));
}

void CVTextProgressCtrl::SetRangeUnsigned(std::uint32_t lower, std::uint32_t upper)
{
    m_lower = std::min(lower, upper);
    m_upper = std::max(lower, upper);
    m_pos = std::clamp(m_pos, m_lower, m_upper);
    ApplyRange();
}

void CVTextProgressCtrl::GetRangeUnsigned(std::uint32_t& lower, std::uint32_t& upper) const
{
    lower = m_lower;
    upper = m_upper;
}

std::uint32_t CVTextProgressCtrl::SetPosUnsigned(std::uint32_t pos)
{
    const std::uint32_t old = m_pos;
    m_pos = std::clamp(pos, m_lower, m_upper);
    ApplyRange();
    return old;
}

void CVTextProgressCtrl::SetWindowTextW(LPCWSTR lpszString)
{
    m_text = lpszString ? lpszString : L"";
    CProgressCtrl::SetWindowTextW(m_text.c_str());
}

void CVTextProgressCtrl::ApplyMarquee()
{
    if (auto* overlay = static_cast<MarqueeOverlay*>(m_overlay.data()))
        overlay->Set(m_marqueeOn, m_blockSize, m_offset, m_interval);
}

void CVTextProgressCtrl::SetMarquee(bool on, int intervalMs)
{
    m_marqueeOn = on;
    m_interval = std::max(intervalMs, 1);
    if (!m_marqueeOn) {
        m_offset = 0;
        m_direction = 1;
    }
    ApplyMarquee();
}

void CVTextProgressCtrl::SetMarqueeBlockSize(int percent)
{
    m_blockSize = std::clamp(percent, 1, 100);
    if (!m_wrapAround)
        m_offset = std::min(m_offset, 100 - m_blockSize);
    ApplyMarquee();
}

void CVTextProgressCtrl::SetMarqueeWrapAround(bool wrapAround)
{
    m_wrapAround = wrapAround;
    if (!m_wrapAround)
        m_offset = std::min(m_offset, 100 - m_blockSize);
    m_direction = 1;
    ApplyMarquee();
}

void CVTextProgressCtrl::StepMarquee()
{
    if (m_wrapAround) {
        m_offset = (m_offset + 1) % 100;
    } else {
        const int last = 100 - m_blockSize;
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
