#include "gui/platform/ui/DeferredIcon.h"

#include <QIconEngine>
#include <QPainter>

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

class CDeferredIconEngine : public QIconEngine
{
public:
    CDeferredIconEngine(QList<QSize> sizes, std::function<QIcon()> make)
        : m_sizes(std::move(sizes)), m_make(std::move(make))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Built().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Built().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Built().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (IsBuilt())
            return m_icon.actualSize(size, mode, state);
        // As a pixmap icon chooses: of two pictures the smaller when both cover the size,
        // else the larger; then shrunk to fit.
        const auto area = [](const QSize& s) { return s.width() * s.height(); };
        QSize best;
        for (const QSize& s : m_sizes) {
            if (best.isEmpty()) {
                best = s;
                continue;
            }
            const int a = area(s);
            const int b = area(best);
            const int chosen = std::min(a, b) >= area(size) ? std::min(a, b) : std::max(a, b);
            if (chosen == a)
                best = s;
        }
        if (best.width() > size.width() || best.height() > size.height())
            best.scale(size, Qt::KeepAspectRatio);
        return best;
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        if (IsBuilt())
            return m_icon.availableSizes(mode, state);
        return mode == QIcon::Normal && state == QIcon::Off ? m_sizes : QList<QSize>();
    }
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        Built().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        Built().addFile(fileName, size, mode, state);
    }
    // A copy is about to be changed on its own: it takes the built icon.
    QIconEngine* clone() const override
    {
        QIcon icon = const_cast<CDeferredIconEngine*>(this)->Built();
        return new CDeferredIconEngine(m_sizes, [icon] { return icon; });
    }
    QString key() const override { return QStringLiteral("kez-deferred"); }
    bool isNull() override { return IsBuilt() && m_icon.isNull(); }

private:
    bool IsBuilt() const
    {
        std::lock_guard lock(m_mutex);
        return !m_make;
    }
    QIcon& Built()
    {
        std::lock_guard lock(m_mutex);
        if (m_make)
            m_icon = std::exchange(m_make, {})();
        return m_icon;
    }

    const QList<QSize> m_sizes;
    mutable std::mutex m_mutex;
    std::function<QIcon()> m_make;
    QIcon m_icon;
};

} // namespace

namespace kez::ui {

QIcon DeferredIcon(QList<QSize> sizes, std::function<QIcon()> make)
{
    return QIcon(new CDeferredIconEngine(std::move(sizes), std::move(make)));
}

} // namespace kez::ui
