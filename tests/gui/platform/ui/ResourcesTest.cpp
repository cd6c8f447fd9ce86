/*
 * Checks how numeric resource ids turn into pictures: theme icons, overlays, bitmaps and the HICON
 * handles that stand for them. Tests ask for a picture by id, as a handle turned back into a QIcon
 * or directly as a pixmap, and compare names, sizes or pixels. Shared handles belong to an id and
 * survive DestroyIcon, while handles from CreateIconHandle end with it. Where a test looks a name
 * up in QIcon's theme, it calls UseFallbackIconTheme first, so that the name is looked up in a
 * known theme.
 */
#include "gui/platform/ui/Resources.h"

#include <QIcon>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ResourcesTest, EveryIdGivesASharedIcon)
{
    for (UINT id : {128u, 542u, 3900u, 4111u, 65000u}) {
        SCOPED_TRACE(id);
        const HICON icon = LoadIcon(id);
        ASSERT_NE(icon, nullptr);
        // Loading the same id again gives the same handle, not a second copy.
        EXPECT_EQ(LoadIcon(id), icon);
        EXPECT_FALSE(kez::ui::IconFromHandle(icon).isNull());
        // Shared icons outlive DestroyIcon.
        EXPECT_TRUE(DestroyIcon(icon));
        EXPECT_FALSE(kez::ui::IconFromHandle(icon).isNull());
    }
}

TEST(ResourcesTest, EveryTableNameIsInTheIconTheme)
{
    kez::ui::UseFallbackIconTheme();
    const auto table = kez::ui::ThemeIconTable();
    ASSERT_FALSE(table.empty());
    for (const auto& [id, name] : table) {
        SCOPED_TRACE(std::to_string(id) + " " + name);
        EXPECT_TRUE(QIcon::hasThemeIcon(QLatin1String(name)));
        // A theme may know a name and still have no picture that can be drawn, so a pixmap is
        // asked for as well.
        EXPECT_FALSE(QIcon::fromTheme(QLatin1String(name)).pixmap(16, 16).isNull());
    }
}

TEST(ResourcesTest, WithoutADesktopThemeTheFallbackIsTheTheme)
{
    // The test platform names no theme of its own.
    kez::ui::UseFallbackIconTheme();
    EXPECT_EQ(QIcon::themeName(), QLatin1String(kez::ui::kFallbackIconTheme));
    EXPECT_EQ(QIcon::fallbackThemeName(), QLatin1String(kez::ui::kFallbackIconTheme));
}

TEST(ResourcesTest, PicturesAreThemeIconsNotNumberedSquares)
{
    struct Case
    {
        UINT id;
        const char* name;
    };
    // Servers, toolbar commands, dialog pictures, the tree's folders, projects and files.
    const std::vector<Case> cases = {
        {542, "network-server"},
        {33414, "go-up"},
        {130, "dialog-password"},
        {3900, "folder"},
        {3901, "folder-open"},
        {3912, "package-x-generic"},
        {4000, "text-x-generic"},
        {4024, "image-x-generic"},
        {4032, "video-x-generic"},
        {4040, "audio-x-generic"},
        {4016, "font-x-generic"},
        // The archive windows' pictures.
        {340, "edit-delete"},
        {698, "document-send"},
        {699, "document-revert"},
        // The action logs' pictures: set access, add keywords, replace references, set owner,
        // remove keywords.
        {336, "dialog-password"},
        {337, "list-add"},
        {342, "edit-find-replace"},
        {343, "system-users"},
        {344, "list-remove"},
    };
    kez::ui::UseFallbackIconTheme();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(kez::ui::ThemeIconName(c.id), nullptr);
        EXPECT_STREQ(kez::ui::ThemeIconName(c.id), c.name);
        QImage expected(16, 16, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so it is cleared before the icon is painted over
        // it.
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        QIcon::fromTheme(QLatin1String(c.name)).paint(&painter, 0, 0, 16, 16);
        painter.end();
        // Images of different formats do not compare equal, so the loaded picture is converted to
        // the format of the expected one first.
        EXPECT_EQ(kez::ui::LoadIconPixmap(c.id, 16, 16).toImage().convertToFormat(expected.format()), expected);
    }
    EXPECT_EQ(kez::ui::ThemeIconName(61999), nullptr);
    // A width of 0 gives a null pixmap.
    EXPECT_TRUE(kez::ui::ThemePixmap(1, 0, 16).isNull());
    // An id without an entry still gets a picture of the theme.
    EXPECT_FALSE(kez::ui::LoadIconPixmap(61999, 16, 16).isNull());
}

TEST(ResourcesTest, MarkedVariantsKeepTheirEmblemsAsOverlays)
{
    // A linked, locked and expiring file differs from the plain one; so does an expiring folder.
    const QImage plain = kez::ui::LoadIconPixmap(4000, 32, 32).toImage();
    // These ids share the theme name of the plain file, so a difference in pixels must come from
    // what is drawn over it.
    for (UINT id : {4001u, 4002u, 4004u}) {
        SCOPED_TRACE(id);
        EXPECT_STREQ(kez::ui::ThemeIconName(id), "text-x-generic");
        EXPECT_NE(kez::ui::LoadIconPixmap(id, 32, 32).toImage(), plain);
    }
    EXPECT_NE(kez::ui::LoadIconPixmap(3906, 32, 32).toImage(), kez::ui::LoadIconPixmap(3900, 32, 32).toImage());
}

TEST(ResourcesTest, TreeOverlaysAreCornerEmblemsOverTransparency)
{
    // Drawn over an item's image, an overlay must leave most of that image visible.
    for (UINT id : {705u, 706u, 707u, 761u, 762u, 763u, 764u, 765u, 766u, 767u}) {
        SCOPED_TRACE(id);
        const QImage overlay = kez::ui::LoadIconPixmap(id, 16, 16).toImage();
        ASSERT_EQ(overlay.size(), QSize(16, 16));
        int opaqueLowerLeft = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // The emblem may use columns 0 to 9 and rows 6 to 15, a square of 10 x 10 in the
                // lower left. The other 156 of the 256 pixels must be fully transparent.
                const bool inEmblem = x < 10 && y >= 6;
                if (!inEmblem)
                    EXPECT_EQ(overlay.pixelColor(x, y).alpha(), 0) << x << "," << y;
                else if (overlay.pixelColor(x, y).alpha() != 0)
                    ++opaqueLowerLeft;
            }
        // A wholly transparent overlay would pass the check outside the emblem, so at least one
        // drawn pixel is required.
        EXPECT_GT(opaqueLowerLeft, 0);
    }
}

TEST(ResourcesTest, IconSizes)
{
    struct Case
    {
        int cx, cy;
        QSize expected;
    };
    // With both sides 0 the icon is 32 x 32; a width of 0 beside a height of 24 takes the height
    // and gives 24 x 24.
    const std::vector<Case> cases = {
        {16, 16, {16, 16}},
        {32, 32, {32, 32}},
        {0, 0, {32, 32}},
        {0, 24, {24, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cx * 100 + c.cy);
        const HICON icon = LoadImageIcon(705, c.cx, c.cy);
        const QIcon qicon = kez::ui::IconFromHandle(icon);
        ASSERT_FALSE(qicon.isNull());
        // value(0) gives an invalid QSize when the icon lists no sizes, so the comparison fails
        // without reading past the end of the list.
        EXPECT_EQ(qicon.availableSizes().value(0), c.expected);
    }
    EXPECT_EQ(kez::ui::LoadIconPixmap(705, 16, 16).size(), QSize(16, 16));
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CYICON), 32);
}

TEST(ResourcesTest, StandardIcons)
{
    for (UINT id : {IDI_WARNING, IDI_INFORMATION, IDI_QUESTION, IDI_ERROR}) {
        SCOPED_TRACE(id);
        const HICON icon = LoadStandardIcon(id);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(LoadStandardIcon(id), icon);
        EXPECT_FALSE(kez::ui::IconFromHandle(icon).isNull());
    }
    // An unknown standard id gives null, unlike a resource id without an entry, which still gets a
    // picture.
    EXPECT_EQ(LoadStandardIcon(1234), nullptr);
    EXPECT_NE(LoadStandardIcon(IDI_WARNING), LoadStandardIcon(IDI_ERROR));
}

TEST(ResourcesTest, SortArrowsPointUpAndDown)
{
    const QImage up = kez::ui::LoadBitmapPixmap(IDB_SHELL_SORT_UP).toImage();
    const QImage down = kez::ui::LoadBitmapPixmap(IDB_SHELL_SORT_DOWN).toImage();
    ASSERT_EQ(up.size(), QSize(8, 7));
    ASSERT_EQ(down.size(), QSize(8, 7));
    // The tip row of each arrow is narrow, its base row wide.
    auto opaqueIn = [](const QImage& image, int y) {
        int n = 0;
        // Only pixels more than half opaque count, so faint edges do not make a row look wider.
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        return n;
    };
    // Rows 1 and 5 lie equally far from the edges of the 7-row picture, so comparing them tells
    // which end holds the tip.
    EXPECT_LT(opaqueIn(up, 1), opaqueIn(up, 5));
    EXPECT_GT(opaqueIn(down, 1), opaqueIn(down, 5));
    EXPECT_EQ(kez::ui::LoadBitmapPixmap(481).size(), QSize(16, 16));
}

// The warning's bitmaps: 638 holds the two frames of the blinking (the theme's warning, then
// the same fainter), 639 the still picture; both over transparency.
TEST(ResourcesTest, TheWarningBitmapsAreTheThemesWarning)
{
    EXPECT_STREQ(kez::ui::ThemeIconName(IDB_WARNING_BLINK), "dialog-warning");
    EXPECT_STREQ(kez::ui::ThemeIconName(IDB_WARNING_STILL), "dialog-warning");
    const QImage strip =
        kez::ui::LoadBitmapPixmap(IDB_WARNING_BLINK).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage still =
        kez::ui::LoadBitmapPixmap(IDB_WARNING_STILL).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(strip.size(), QSize(32, 16));
    ASSERT_EQ(still.size(), QSize(16, 16));
    // Adds up the alpha of all pixels as a measure of how strongly a picture covers its
    // background; a fully opaque 16 x 16 frame would give 256 * 255 = 65280.
    const auto opacity = [](const QImage& image) {
        long sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += qAlpha(image.pixel(x, y));
        return sum;
    };
    // The frames lie side by side in the 32 x 16 strip, the first from x = 0 and the second from x
    // = 16.
    const QImage first = strip.copy(0, 0, 16, 16), second = strip.copy(16, 0, 16, 16);
    EXPECT_EQ(first, still);
    EXPECT_GT(opacity(second), 0);
    // The second frame must be fainter but not empty: less than half of the first one's opacity
    // and more than 0.
    EXPECT_LT(opacity(second), opacity(first) / 2);
    // Transparent corners: the pane's background shows through.
    for (const QImage* image : {&first, &second, &still})
        EXPECT_EQ(qAlpha(image->pixel(0, 0)), 0);
}

TEST(ResourcesTest, OwnIconHandles)
{
    const QIcon source(kez::ui::ThemePixmap(7, 16, 16));
    const HICON icon = CreateIconHandle(source);
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(kez::ui::IconFromHandle(icon).isNull());
    // The first DestroyIcon ends an own handle. After that it leads to a null icon, and a second
    // call returns FALSE.
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_TRUE(kez::ui::IconFromHandle(icon).isNull());
    EXPECT_FALSE(DestroyIcon(icon));
    // An icon without any picture gets no handle, and destroying a null handle fails in the same
    // way as a second destroy.
    EXPECT_EQ(CreateIconHandle(QIcon()), nullptr);
    EXPECT_FALSE(DestroyIcon(nullptr));
}

} // namespace
