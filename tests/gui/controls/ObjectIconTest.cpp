/*
 * Checks how object icons are composed: the stored picture or the icon of the object's kind,
 * scaled to the wanted size, with up to four state marks on top. The tests draw into pixmaps and
 * compare pixels, taking the place and colour of a mark from MarkRect and MarkColour, so they hold
 * no coordinates or colours of their own beyond the corner positions. Unusable icon data is
 * compared with a drawing made without an icon, and that kind icon is in turn compared with the
 * theme icon painted directly.
 */
#include "gui/controls/ObjectIcon.h"
#include "base/platform/dbcommon/VIconData.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Resources.h"

#include <QIcon>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using KezObjectIcon::EMark;
using KezObjectIcon::SMarks;

namespace {

constexpr int kSide = 16;
const EMark kAllMarks[] = {EMark::checkedOut, EMark::locked, EMark::multiLinked, EMark::expires};

// Builds a square 24-bit icon of one colour, three bytes per pixel without row padding: side 16
// gives 16 * 16 * 3 = 768 bytes.
CVPBM SolidIcon(std::uint32_t side, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t i = 0; i < side * side; ++i)
        pixels.insert(pixels.end(), {r, g, b});
    CVPBM icon;
    EXPECT_TRUE(icon.Set(side, side, 24, std::move(pixels)));
    return icon;
}

// Pixels of the mark's colour inside its place.
int MarkPixels(const QPixmap& pixmap, EMark mark)
{
    const QImage image = pixmap.toImage();
    const QRect rect = KezObjectIcon::MarkRect(mark, image.width(), image.height());
    const QRgb colour = KezObjectIcon::MarkColour(mark).rgb();
    int count = 0;
    // QRect's bottom and right are the last row and column inside the rectangle, so both loops
    // include them.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        // The mask drops the alpha byte, so only red, green and blue are compared. Blended edge
        // pixels do not count.
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    }
    return count;
}

bool Has(const SMarks& marks, EMark mark)
{
    switch (mark) {
    case EMark::checkedOut:
        return marks.checkedOut;
    case EMark::locked:
        return marks.locked;
    case EMark::multiLinked:
        return marks.multiLinked;
    case EMark::expires:
        return marks.expires;
    }
    // Reached only by a value outside the four enumerators; the switch has no default branch.
    return false;
}

} // namespace

TEST(ObjectIconTest, EachStateDrawsItsMarkInItsCornerOnly)
{
    // On a white icon, a pixel in a mark's colour can only come from drawing a mark.
    const CVPBM icon = SolidIcon(kSide, 255, 255, 255);
    // Each bit stands for one mark, so 0 to 15 covers all combinations; 5, for example, sets
    // checkedOut and multiLinked.
    for (int bits = 0; bits < 16; ++bits) {
        SMarks marks;
        marks.checkedOut = (bits & 1) != 0;
        marks.locked = (bits & 2) != 0;
        marks.multiLinked = (bits & 4) != 0;
        marks.expires = (bits & 8) != 0;
        SCOPED_TRACE("marks " + std::to_string(bits));
        const QPixmap pixmap = KezObjectIcon::Draw(&icon, 48, marks, kSide, kSide);
        ASSERT_EQ(pixmap.size(), QSize(kSide, kSide));
        for (EMark mark : kAllMarks) {
            const QRect rect = KezObjectIcon::MarkRect(mark, kSide, kSide);
            const int pixels = MarkPixels(pixmap, mark);
            // A mark need not fill its rectangle, so a third of the pixels is enough when it is
            // set. When it is not set, not one pixel of its colour may appear there, whichever
            // other marks are drawn.
            if (Has(marks, mark))
                EXPECT_GE(pixels, rect.width() * rect.height() / 3) << static_cast<int>(mark);
            else
                EXPECT_EQ(pixels, 0) << static_cast<int>(mark);
        }
    }
}

TEST(ObjectIconTest, TheMarksSitInTheFourCorners)
{
    for (int side : {16, 32, 64}) {
        const QRect checkedOut = KezObjectIcon::MarkRect(EMark::checkedOut, side, side);
        const QRect locked = KezObjectIcon::MarkRect(EMark::locked, side, side);
        const QRect linked = KezObjectIcon::MarkRect(EMark::multiLinked, side, side);
        const QRect expires = KezObjectIcon::MarkRect(EMark::expires, side, side);
        EXPECT_EQ(checkedOut.topLeft(), QPoint(0, 0));
        // QRect's right is left + width - 1, so the last column of a 16 pixel icon is 15.
        EXPECT_EQ(locked.topRight(), QPoint(side - 1, 0));
        EXPECT_EQ(linked.bottomLeft(), QPoint(0, side - 1));
        EXPECT_EQ(expires.bottomRight(), QPoint(side - 1, side - 1));
        const QRect all[] = {checkedOut, locked, linked, expires};
        for (std::size_t i = 0; i < std::size(all); ++i) {
            // Starting at i + 1 compares each of the six pairs once and no rectangle with itself.
            for (std::size_t j = i + 1; j < std::size(all); ++j)
                EXPECT_FALSE(all[i].intersects(all[j])) << side << " " << i << " " << j;
        }
    }
}

TEST(ObjectIconTest, TheStoredIconIsDrawnScaledInEveryDepth)
{
    struct SCase
    {
        std::uint32_t bits;
        // The bytes of one pixel as stored: a single grey level at 8 bits, red, green, blue at 24,
        // and a fourth byte at 32, which is 255 here and leaves the colour unchanged.
        std::vector<std::uint8_t> pixel;
        QRgb expected;
    };
    const std::vector<SCase> cases = {
        {8, {0x80}, qRgb(0x80, 0x80, 0x80)},
        {24, {200, 10, 30}, qRgb(200, 10, 30)},
        {32, {20, 40, 220, 255}, qRgb(20, 40, 220)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits));
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < 8 * 8; ++i)
            pixels.insert(pixels.end(), c.pixel.begin(), c.pixel.end());
        CVPBM icon;
        ASSERT_TRUE(icon.Set(8, 8, c.bits, pixels));
        const QImage image = KezObjectIcon::Draw(&icon, 48, {}, 32, 32).toImage();
        // The 8 x 8 source is drawn at 32 x 32. Checking the centre and the bottom left corner
        // shows that it was stretched over the whole area; an unscaled copy at the origin would
        // reach neither point.
        EXPECT_EQ(image.pixel(16, 16) & 0xFFFFFF, c.expected & 0xFFFFFF);
        EXPECT_EQ(image.pixel(0, 31) & 0xFFFFFF, c.expected & 0xFFFFFF);
        // The same through the icon data a record carries.
        const QImage fromData = KezObjectIcon::DrawFromData(CVIconData::Encode(icon), 48, {}, 32, 32).toImage();
        EXPECT_EQ(fromData, image);
    }
}

// Empty data, an encoded icon cut short by one byte and a three-byte fragment must all end in the
// same picture as having no icon at all, with the marks kept.
TEST(ObjectIconTest, DataThatIsNoIconGivesTheKindsIcon)
{
    SMarks marks;
    marks.multiLinked = true;
    // The reference uses the same type, marks and size as the calls below, so the two can be
    // compared as whole images.
    const QImage kind = KezObjectIcon::Draw(nullptr, 48, marks, kSide, kSide).toImage();
    std::vector<std::uint8_t> junk = CVIconData::Encode(SolidIcon(4, 1, 2, 3));
    junk.pop_back();
    for (const auto& data : {std::vector<std::uint8_t>{}, junk, std::vector<std::uint8_t>{'K', 'I', 'C'}})
        EXPECT_EQ(KezObjectIcon::DrawFromData(data, 48, marks, kSide, kSide).toImage(), kind);
    // Comparing equal images would also succeed if both lacked the mark, so its presence is
    // checked separately.
    EXPECT_GT(MarkPixels(QPixmap::fromImage(kind), EMark::multiLinked), 0);

    CBitmap bitmap;
    // Bad icon data still yields a bitmap, whereas a width of zero fails and leaves the bitmap
    // uncreated.
    EXPECT_TRUE(KezObjectIcon::CreateObjectIconBitmap(junk, 1, {}, kSide, kSide, bitmap));
    EXPECT_TRUE(bitmap.IsCreated());
    CBitmap none;
    EXPECT_FALSE(KezObjectIcon::CreateObjectIconBitmap({}, 48, {}, 0, kSide, none));
    EXPECT_FALSE(none.IsCreated());
}

// Several types may share one icon, as 51 and 148 do, and a type without an icon of its own, here
// 9999, gets the text icon.
TEST(ObjectIconTest, AnObjectWithoutIconShowsTheMimeTypeIconOfItsKind)
{
    struct Case
    {
        std::uint16_t type;
        const char* name;
    };
    const Case cases[] = {
        {1, "folder"},
        {2, "package-x-generic"},
        {49, "image-x-generic"},
        {195, "audio-x-generic"},
        {248, "video-x-generic"},
        {51, "font-x-generic"},
        {148, "font-x-generic"},
        {9999, "text-x-generic"},
    };
    // Must come before the first theme lookup, so that the drawn and the expected icons come from
    // the same theme.
    kez::ui::UseFallbackIconTheme();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QPixmap expected(kSide, kSide);
        // The images are compared pixel by pixel, so the transparent parts of the theme icon need
        // the white ground that Draw gives them.
        expected.fill(Qt::white);
        QPainter painter(&expected);
        QIcon::fromTheme(QLatin1String(c.name)).paint(&painter, 0, 0, kSide, kSide);
        // Painting has to be finished before the pixmap is read.
        painter.end();
        EXPECT_EQ(KezObjectIcon::Draw(nullptr, c.type, {}, kSide, kSide).toImage(), expected.toImage());
    }
}
