#pragma once

#include <QCache>
#include <QFont>
#include <QSizeF>
#include <QStaticText>
#include <QString>

class QPainter;
class QRect;

namespace kez::ui {

// Draws single-line cell texts, elided at the right to their room, from a cache of laid-out
// texts: a list repaints mostly the texts it painted before, and laying a text out costs far
// more than drawing it.
class CellTextCache
{
public:
    explicit CellTextCache(int capacity = kDefaultCapacity) : m_entries(capacity) {}

    static constexpr int kDefaultCapacity = 4096;

    // With the painter's pen; the painter's font is set to font.
    void Draw(QPainter& painter, const QFont& font, const QRect& room, Qt::Alignment alignment, const QString& text);

    qsizetype Size() const { return m_entries.count(); }

private:
    struct SEntry
    {
        QStaticText text;
        QSizeF size;
    };

    const QString& FontKey(const QFont& font);

    QCache<QString, SEntry> m_entries;
    QFont m_font;
    QString m_fontKey;
    bool m_fontKnown = false;
};

} // namespace kez::ui
