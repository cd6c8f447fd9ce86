/*
 * Checks that a CImageList takes images from colours, pixmaps and drawing functions, and hands
 * them back as pixmaps or icons of the list's own size. Each test builds its own list and must
 * call Create before an image can go in. Images are then read back by index through GetImage or
 * GetIcon, and PixelAt samples their colours. The deferred tests also count how often the drawing
 * function runs, because its picture is to be made once, at first use.
 */
#include "gui/platform/ui/ImageList.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A COLORREF keeps red in its low byte, so 0x000000FF is red and 0x00FF0000 is blue, which reads
// back as QColor(0, 0, 255).
constexpr COLORREF kRed = 0x000000FF;
constexpr COLORREF kBlue = 0x00FF0000;

QColor PixelAt(const QPixmap& pixmap, int x, int y)
{
    return pixmap.toImage().pixelColor(x, y);
}

TEST(ImageListTest, CreateRefusesBadSizesAndSecondCreate)
{
    struct Case
    {
        int cx, cy;
        BOOL want;
    };
    // A zero or negative side is refused, while 32x16 shows that the images need not be square.
    const std::vector<Case> cases = {{16, 16, TRUE}, {32, 16, TRUE}, {0, 16, FALSE}, {16, -1, FALSE}};
    for (const Case& c : cases) {
        CImageList list;
        EXPECT_EQ(list.Create(c.cx, c.cy, ILC_COLOR32, 4, 4), c.want) << c.cx << "x" << c.cy;
    }
    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR32, 0, 4));
    // The refused second Create must leave the first list usable, so the next Add still gets index
    // 0.
    EXPECT_FALSE(list.Create(8, 8, ILC_COLOR32, 0, 4));
    EXPECT_EQ(list.Add(kRed), 0);
    EXPECT_TRUE(list.DeleteImageList());
    EXPECT_EQ(list.Add(kRed), -1);
}

TEST(ImageListTest, AddSplitsStripsAndScalesOtherSizes)
{
    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR24, 2, 2));
    // At an image width of 16 the 48 pixel strip holds 48 / 16 = 3 images, green, blue and green.
    QPixmap strip(48, 16);
    strip.fill(Qt::green);
    {
        QPainter painter(&strip);
        painter.fillRect(16, 0, 16, 16, Qt::blue);
    }
    struct Case
    {
        QPixmap pixmap;
        int wantIndex;
        int wantCount;
    };
    // At 40x40 this does not have the list's height, so it counts as one picture and is scaled to
    // 16x16.
    QPixmap big(40, 40);
    big.fill(Qt::yellow);
    // The cases run in order on one list, so the counts add up. Add returns the index of the first
    // new image, and a null pixmap gives -1 and leaves the count at 4.
    const std::vector<Case> cases = {
        {strip, 0, 3},
        {big, 3, 4},
        {QPixmap(), -1, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.Add(c.pixmap), c.wantIndex);
        EXPECT_EQ(list.GetImageCount(), c.wantCount);
    }
    // Image 1 covers columns 16 to 31 of the strip, so its pixel (8, 8) is strip pixel (24, 8),
    // inside the blue part.
    EXPECT_EQ(PixelAt(list.GetImage(1), 8, 8), QColor(Qt::blue));
    EXPECT_EQ(list.GetImage(3).size(), QSize(16, 16));
    EXPECT_EQ(PixelAt(list.GetImage(3), 0, 0), QColor(Qt::yellow));
    EXPECT_EQ(list.Add(kBlue), 4);
    EXPECT_EQ(PixelAt(list.GetImage(4), 5, 5), QColor(0, 0, 255));
    EXPECT_TRUE(list.GetImage(9).isNull());
    int cx = 0, cy = 0;
    EXPECT_TRUE(list.GetIconSize(cx, cy));
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);
}

TEST(ImageListTest, DepthAndMask)
{
    QImage translucent(16, 16, QImage::Format_ARGB32);
    translucent.fill(QColor(255, 0, 0, 0));
    const QPixmap clear = QPixmap::fromImage(translucent);
    struct Case
    {
        UINT flags;
        bool keepsAlpha;
    };
    // Plain 24-bit colour loses the transparency; 32-bit colour or a mask keeps it.
    const std::vector<Case> cases = {{ILC_COLOR24, false}, {ILC_COLOR32, true}, {ILC_COLOR24 | ILC_MASK, true}};
    for (const Case& c : cases) {
        CImageList list;
        ASSERT_TRUE(list.Create(16, 16, c.flags, 1, 1));
        ASSERT_EQ(list.Add(clear), 0);
        EXPECT_EQ(PixelAt(list.GetImage(0), 3, 3).alpha() == 0, c.keepsAlpha) << c.flags;
    }
    CImageList masked;
    ASSERT_TRUE(masked.Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1));
    QPixmap red(16, 16);
    red.fill(Qt::red);
    {
        QPainter painter(&red);
        painter.fillRect(0, 0, 8, 16, Qt::white);
    }
    // White is named as the mask colour, so the left eight columns become transparent and the red
    // at x = 12 stays.
    ASSERT_EQ(masked.Add(red, 0x00FFFFFF), 0);
    EXPECT_EQ(PixelAt(masked.GetImage(0), 2, 2).alpha(), 0);
    EXPECT_EQ(PixelAt(masked.GetImage(0), 12, 2), QColor(Qt::red));
}

TEST(ImageListTest, RemoveAndReplace)
{
    CImageList list;
    ASSERT_TRUE(list.Create(8, 8, ILC_COLOR32, 3, 1));
    list.Add(kRed);
    list.Add(kBlue);
    list.Add(kRed);
    struct Case
    {
        int index;
        BOOL want;
        int wantCount;
    };
    // The order matters, since the cases share one list: 3 and -2 are refused, 0 leaves two
    // images, -1 removes the rest, and 0 then fails on the empty list.
    const std::vector<Case> cases = {{3, FALSE, 3}, {-2, FALSE, 3}, {0, TRUE, 2}, {-1, TRUE, 0}, {0, FALSE, 0}};
    for (const Case& c : cases) {
        if (c.index == 0 && c.want) {
            EXPECT_EQ(PixelAt(list.GetImage(1), 1, 1), QColor(0, 0, 255));
        }
        EXPECT_EQ(list.Remove(c.index), c.want) << c.index;
        EXPECT_EQ(list.GetImageCount(), c.wantCount);
        if (c.index == 0 && c.want) {
            EXPECT_EQ(PixelAt(list.GetImage(0), 1, 1), QColor(0, 0, 255));
            QPixmap green(8, 8);
            green.fill(Qt::green);
            // Two images are left, so 1 is the last valid index. Replace refuses 2 instead of
            // appending.
            EXPECT_TRUE(list.Replace(1, green));
            EXPECT_FALSE(list.Replace(2, green));
            EXPECT_EQ(PixelAt(list.GetImage(1), 1, 1), QColor(Qt::green));
        }
    }
}

TEST(ImageListTest, ADeferredImageIsDrawnOnceWhenFirstAskedFor)
{
    CImageList list;
    EXPECT_EQ(list.AddDeferred([] { return QPixmap(); }), -1); // not created
    ASSERT_TRUE(list.Create(8, 8, ILC_COLOR32, 3, 1));
    EXPECT_EQ(list.AddDeferred({}), -1);
    int draws = 0;
    const auto green = [&draws] {
        ++draws;
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::green);
        return pixmap;
    };
    list.Add(kRed);
    EXPECT_EQ(list.AddDeferred(green), 1);
    // A function that will return no picture still takes an index, and its image reads as null
    // later.
    EXPECT_EQ(list.AddDeferred([] { return QPixmap(); }), 2);
    EXPECT_EQ(list.GetImageCount(), 3);
    EXPECT_EQ(draws, 0);

    // Removing an image before it moves the deferred one down with its function.
    ASSERT_TRUE(list.Remove(0));
    const QPixmap drawn = list.GetImage(0);
    EXPECT_EQ(drawn.size(), QSize(8, 8)); // fitted to the list
    EXPECT_EQ(PixelAt(drawn, 1, 1), QColor(Qt::green));
    // The second request must be served from the kept picture, or draws would reach 2.
    list.GetImage(0);
    EXPECT_EQ(draws, 1);
    EXPECT_TRUE(list.GetImage(1).isNull());

    // A replaced deferred image is never drawn.
    EXPECT_EQ(list.AddDeferred(green), 2);
    QPixmap blue(8, 8);
    blue.fill(Qt::blue);
    ASSERT_TRUE(list.Replace(2, blue));
    EXPECT_EQ(PixelAt(list.GetImage(2), 1, 1), QColor(Qt::blue));
    EXPECT_EQ(draws, 1);
}

TEST(ImageListTest, ADeferredImagesIconDrawsItAtItsFirstPaintOnce)
{
    CImageList list;
    ASSERT_TRUE(list.Create(8, 8, ILC_COLOR32, 2, 1));
    int draws = 0;
    list.AddDeferred([&draws] {
        ++draws;
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::green);
        return pixmap;
    });
    EXPECT_TRUE(list.GetIcon(-1).isNull());
    EXPECT_TRUE(list.GetIcon(1).isNull());

    // Two icons of it, sized without drawing.
    const QIcon first = list.GetIcon(0);
    const QIcon second = list.GetIcon(0);
    EXPECT_FALSE(first.isNull());
    // The icon answers with the list's size at most: 16x16 is cut to 8x8, while 4x4 is granted as
    // asked.
    EXPECT_EQ(first.actualSize(QSize(16, 16)), QSize(8, 8));
    EXPECT_EQ(first.actualSize(QSize(4, 4)), QSize(4, 4));
    EXPECT_EQ(draws, 0);

    // The first paint draws it fitted to the list; the other icon and the list share it.
    QImage canvas(8, 8, QImage::Format_ARGB32);
    // Clearing the canvas first means that green found later can come only from the icon's paint.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    first.paint(&painter, QRect(0, 0, 8, 8));
    painter.end();
    EXPECT_EQ(canvas.pixelColor(4, 4), QColor(Qt::green));
    EXPECT_EQ(PixelAt(second.pixmap(8, 8), 1, 1), QColor(Qt::green));
    EXPECT_EQ(PixelAt(list.GetImage(0), 1, 1), QColor(Qt::green));
    EXPECT_EQ(draws, 1);
    // Once drawn an icon of it is a plain picture.
    EXPECT_EQ(PixelAt(list.GetIcon(0).pixmap(8, 8), 1, 1), QColor(Qt::green));
    EXPECT_EQ(draws, 1);
}

} // namespace
