#include "gui/platform/ui/CellTextCache.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

namespace kez::ui {

const QString& CellTextCache::FontKey(const QFont& font)
{
    if (!m_fontKnown || !(font == m_font)) {
        m_font = font;
        m_fontKey = font.key();
        m_fontKnown = true;
    }
    return m_fontKey;
}

void CellTextCache::Draw(QPainter& painter, const QFont& font, const QRect& room, Qt::Alignment alignment,
                         const QString& text)
{
    painter.setFont(font);
    if (text.isEmpty() || room.width() <= 0 || room.height() <= 0)
        return;
    QString key = FontKey(font);
    key += QChar(0x1F);
    key += QString::number(room.width());
    key += QChar(0x1F);
    key += text;
    // The cache may drop what it is given at once, so the layout drawn is a shared copy.
    QStaticText laidOut;
    QSizeF size;
    if (const SEntry* entry = m_entries.object(key)) {
        laidOut = entry->text;
        size = entry->size;
    } else {
        // One line: line breaks and tabs are spaces, as for a single-line label.
        QString line = text;
        for (QChar& c : line) {
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
                c = QLatin1Char(' ');
        }
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.setText(QFontMetrics(font).elidedText(line, Qt::ElideRight, room.width()));
        laidOut.prepare(QTransform(), font);
        size = laidOut.size();
        m_entries.insert(key, new SEntry{laidOut, size});
    }
    qreal x = room.left();
    if (alignment & Qt::AlignRight)
        x = room.right() + 1 - size.width();
    else if (alignment & Qt::AlignHCenter)
        x = room.left() + (room.width() - size.width()) / 2;
    const qreal y = room.top() + (room.height() - size.height()) / 2;
    painter.drawStaticText(QPointF(x, y), laidOut);
}

} // namespace kez::ui
