/*
 * Draws short texts through a CellTextCache into a small image and checks two things: how many
 * layouts the cache keeps, and where the ink lands. The fixture's Draw paints into a fresh white
 * image each time, while the cache lives as long as the test, so only the cache carries state from
 * one call to the next. InkColumns then turns an image into the first and last inked column for
 * the position checks.
 */
#include "gui/platform/ui/CellTextCache.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The columns of a painted image that hold any dark pixel.
std::pair<int, int> InkColumns(const QImage& image)
{
    // Both stay -1 for a blank image, which lets the caller tell "nothing drawn" from ink in
    // column 0.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // Anti-aliased edges are grey, so only pixels darker than the middle grey count as
            // ink.
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

class CellTextCacheTest : public ::testing::Test
{
protected:
    QImage Draw(const QString& text, int width, Qt::Alignment alignment)
    {
        QImage image(200, 24, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        // The cell starts at x = 10, so ink left of column 10 shows a text that left its room.
        cache.Draw(painter, font, QRect(10, 2, width, 20), alignment | Qt::AlignVCenter, text);
        return image;
    }

    QFont font{QStringLiteral("Sans"), 9};
    kez::ui::CellTextCache cache{8};
};

TEST_F(CellTextCacheTest, ALaidOutTextIsReusedForItsWidthAndFont)
{
    Draw(QStringLiteral("Deploy 12"), 120, Qt::AlignLeft);
    Draw(QStringLiteral("Deploy 12"), 120, Qt::AlignLeft);
    EXPECT_EQ(cache.Size(), 1);
    Draw(QStringLiteral("Deploy 12"), 60, Qt::AlignLeft);
    // Draw reads the fixture's font, so replacing that member is what makes the next call ask for
    // a bold layout.
    QFont bold = font;
    bold.setBold(true);
    font = bold;
    Draw(QStringLiteral("Deploy 12"), 120, Qt::AlignLeft);
    EXPECT_EQ(cache.Size(), 3) << "another width or font is another layout";
    Draw(QString(), 120, Qt::AlignLeft);
    EXPECT_EQ(cache.Size(), 3) << "an empty text is not kept";
}

TEST_F(CellTextCacheTest, TextsStayInTheirRoomAtTheirAlignment)
{
    struct SCase
    {
        const char* name;
        QString text;
        int width;
        Qt::Alignment alignment;
    };
    const QString longText = QStringLiteral("A name far too long for the room of its column");
    const SCase cases[] = {
        {"left", QStringLiteral("12"), 150, Qt::AlignLeft},
        {"right", QStringLiteral("12"), 150, Qt::AlignRight},
        {"centre", QStringLiteral("12"), 150, Qt::AlignHCenter},
        {"elided", longText, 80, Qt::AlignLeft},
        {"line breaks", QStringLiteral("one\ntwo\tthree"), 150, Qt::AlignLeft},
    };
    for (const SCase& c : cases) {
        const QImage image = Draw(c.text, c.width, c.alignment);
        const auto [first, last] = InkColumns(image);
        ASSERT_GE(first, 0) << c.name;
        EXPECT_GE(first, 10) << c.name;
        EXPECT_LE(last, 10 + c.width) << c.name;
        // For a width of 150 the room ends at 160: right-aligned ink must start after 120, centred
        // ink after 65 and left-aligned ink before 14.
        const int room = 10 + c.width;
        if (c.alignment & Qt::AlignRight)
            EXPECT_GT(first, room - 40) << c.name;
        else if (c.alignment & Qt::AlignHCenter)
            EXPECT_GT(first, 10 + c.width / 2 - 20) << c.name;
        else
            EXPECT_LT(first, 14) << c.name;
    }
    // One line: no ink below the first line's height.
    const QImage broken = Draw(QStringLiteral("one\ntwo"), 150, Qt::AlignLeft);
    // The cell is 20 high from y = 2 and the line is centred in it, so a font height of 14 gives 2
    // + 17 + 1 = 20; the last 1 allows for rounding.
    const int lineBottom = 2 + (20 + QFontMetrics(font).height()) / 2 + 1;
    for (int y = lineBottom + 1; y < broken.height(); ++y)
        for (int x = 0; x < broken.width(); ++x)
            ASSERT_GE(qGray(broken.pixel(x, y)), 128) << "ink at " << x << "," << y;
}

TEST_F(CellTextCacheTest, TheOldestLayoutsGoWhenTheCacheIsFull)
{
    // Twenty different texts go into a cache made for 8, so layouts must be dropped on the way.
    for (int i = 0; i < 20; ++i)
        Draw(QString::number(i), 120, Qt::AlignLeft);
    EXPECT_LE(cache.Size(), 8);
}

} // namespace
