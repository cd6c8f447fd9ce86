/*
 * Checks an icon that knows its sizes in advance and builds its pixmaps only when they are needed.
 * A plain pixmap icon with the same content serves as the reference, and a counter in the build
 * function shows whether and how often the build ran. Size queries must leave the counter at zero;
 * the first pixmap, paint or change raises it to one, for all copies together.
 */
#include "gui/platform/ui/DeferredIcon.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One solid colour per size, so a single pixel tells which pixmap was used.
QPixmap Filled(int side, Qt::GlobalColor colour)
{
    QPixmap pixmap(side, side);
    pixmap.fill(colour);
    return pixmap;
}

// The icon a pixmap icon of 16 and 32 pixels would be, built by the deferred one.
QIcon Eager()
{
    QIcon icon;
    icon.addPixmap(Filled(16, Qt::red));
    icon.addPixmap(Filled(32, Qt::blue));
    return icon;
}

// The build function holds this object's address, so the object must stay in place while its icon
// can still build. The counter is declared before the icon and is therefore ready first.
struct Counted
{
    int builds = 0;
    QIcon icon;

    Counted()
        : icon(kez::ui::DeferredIcon({{16, 16}, {32, 32}}, [this] {
              ++builds;
              return Eager();
          }))
    {
    }
};

TEST(DeferredIconTest, AnswersSizesAsThePixmapIconWithoutBuildingIt)
{
    const QIcon eager = Eager();
    Counted deferred;
    EXPECT_FALSE(deferred.icon.isNull());
    // Covers sizes below, equal to, between and above the two available ones, and shapes that are
    // not square.
    for (const QSize size :
         {QSize(8, 8), QSize(16, 16), QSize(20, 20), QSize(32, 32), QSize(48, 48), QSize(40, 10), QSize(24, 64)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Selected})
            EXPECT_EQ(deferred.icon.actualSize(size, mode), eager.actualSize(size, mode));
    }
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
        for (const QIcon::State state : {QIcon::Off, QIcon::On})
            EXPECT_EQ(deferred.icon.availableSizes(mode, state), eager.availableSizes(mode, state));
    EXPECT_EQ(deferred.builds, 0);
}

TEST(DeferredIconTest, BuildsOnceAtTheFirstPixmapOrPaint)
{
    const QIcon eager = Eager();
    {
        Counted deferred;
        // The copy is asked first and the original after it; a total of one build shows that they
        // share the result.
        const QIcon copy = deferred.icon;
        for (const int side : {16, 32, 24}) {
            EXPECT_EQ(copy.pixmap(side, side).toImage(), eager.pixmap(side, side).toImage());
            EXPECT_EQ(deferred.icon.pixmap(side, side, QIcon::Disabled).toImage(),
                      eager.pixmap(side, side, QIcon::Disabled).toImage());
        }
        EXPECT_EQ(deferred.builds, 1);
    }
    {
        Counted deferred;
        QImage drawn(32, 32, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        deferred.icon.paint(&painter, QRect(0, 0, 32, 32));
        // The small red icon is painted over the top left of the large blue one: (4, 4) turns red,
        // while (20, 20) lies outside the second rectangle and stays blue.
        deferred.icon.paint(&painter, QRect(0, 0, 16, 16));
        painter.end();
        EXPECT_EQ(deferred.builds, 1);
        EXPECT_EQ(drawn.pixelColor(20, 20), QColor(Qt::blue));
        EXPECT_EQ(drawn.pixelColor(4, 4), QColor(Qt::red));
    }
}

TEST(DeferredIconTest, ACopyChangedOnItsOwnKeepsTheOriginal)
{
    Counted deferred;
    QIcon changed = deferred.icon;
    // Adding a pixmap needs the real content, so it triggers the build, and it separates the copy
    // from the original.
    changed.addPixmap(Filled(64, Qt::green));
    EXPECT_EQ(deferred.builds, 1);
    EXPECT_EQ(changed.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {64, 64}}));
    EXPECT_EQ(deferred.icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));
    EXPECT_EQ(changed.pixmap(64, 64).toImage().pixelColor(1, 1), QColor(Qt::green));
    // Pixmaps are not scaled up, so a request for 64 gets the largest one there is, 32.
    EXPECT_EQ(deferred.icon.pixmap(64, 64).size(), QSize(32, 32));
}

TEST(DeferredIconTest, AnEmptyBuildIsANullIconOnceBuilt)
{
    int builds = 0;
    const QIcon icon = kez::ui::DeferredIcon({{16, 16}}, [&builds] {
        ++builds;
        return QIcon();
    });
    // Until the build the declared size counts as content; afterwards the empty result does, and
    // it is kept without a second attempt.
    EXPECT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.pixmap(16, 16).isNull());
    EXPECT_TRUE(icon.isNull());
    EXPECT_EQ(builds, 1);
}

} // namespace
