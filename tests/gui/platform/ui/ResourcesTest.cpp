#include "gui/platform/ui/Resources.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ResourcesTest, EveryIdGivesASharedIcon)
{
    for (UINT id : {128u, 542u, 3900u, 4111u, 65000u}) {
        SCOPED_TRACE(id);
        const HICON icon = LoadIcon(id);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(LoadIcon(id), icon);
        EXPECT_FALSE(kez::ui::IconFromHandle(icon).isNull());
        // Shared icons outlive DestroyIcon.
        EXPECT_TRUE(DestroyIcon(icon));
        EXPECT_FALSE(kez::ui::IconFromHandle(icon).isNull());
    }
}

TEST(ResourcesTest, PlaceholdersAreDeterministicAndDifferById)
{
    const QImage a = kez::ui::PlaceholderPixmap(542, 16, 16).toImage();
    const QImage again = kez::ui::PlaceholderPixmap(542, 16, 16).toImage();
    const QImage b = kez::ui::PlaceholderPixmap(543, 16, 16).toImage();
    EXPECT_EQ(a.size(), QSize(16, 16));
    EXPECT_EQ(a, again);
    EXPECT_NE(a, b);
    EXPECT_TRUE(kez::ui::PlaceholderPixmap(1, 0, 16).isNull());
}

TEST(ResourcesTest, IconSizes)
{
    struct Case
    {
        int cx, cy;
        QSize expected;
    };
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
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        return n;
    };
    EXPECT_LT(opaqueIn(up, 1), opaqueIn(up, 5));
    EXPECT_GT(opaqueIn(down, 1), opaqueIn(down, 5));
    EXPECT_EQ(kez::ui::LoadBitmapPixmap(481).size(), QSize(16, 16));
}

TEST(ResourcesTest, OwnIconHandles)
{
    const QIcon source(kez::ui::PlaceholderPixmap(7, 16, 16));
    const HICON icon = CreateIconHandle(source);
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(kez::ui::IconFromHandle(icon).isNull());
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_TRUE(kez::ui::IconFromHandle(icon).isNull());
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(CreateIconHandle(QIcon()), nullptr);
    EXPECT_FALSE(DestroyIcon(nullptr));
}

} // namespace
