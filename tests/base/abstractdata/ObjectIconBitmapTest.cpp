#include "base/abstractdata/ObjectIconBitmap.h"

#include "base/platform/dbcommon/VPBM.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using namespace KezAD;

// A solid badge whose colour names its id; ids in g_failing cannot be loaded.
std::set<unsigned> g_failing;
std::vector<unsigned> g_loaded;

std::uint32_t ColourOf(unsigned id)
{
    return 0xFF000000 | id;
}

bool SolidBadge(unsigned id, CVBitmap32& badge)
{
    g_loaded.push_back(id);
    if (g_failing.count(id) != 0 || !badge.Create(16, 16))
        return false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            badge.SetPixel(x, y, ColourOf(id));
    return true;
}

class ObjectIconBitmapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = SetBadgeLoader(&SolidBadge);
        g_failing.clear();
        g_loaded.clear();
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                pixels.push_back(static_cast<std::uint8_t>(x));
                pixels.push_back(static_cast<std::uint8_t>(y));
                pixels.push_back(0xC0);
            }
        ASSERT_TRUE(m_preview.Set(64, 64, 24, pixels));
    }
    void TearDown() override { SetBadgeLoader(m_previous); }

    // The preview's colour at (x, y), as the icon holds it.
    static std::uint32_t Preview(int x, int y)
    {
        return 0xFF000000 | (static_cast<std::uint32_t>(x) << 16) | (static_cast<std::uint32_t>(y) << 8) | 0xC0;
    }

    CVPBM m_preview;
    BadgeLoader m_previous = nullptr;
};

TEST_F(ObjectIconBitmapTest, BadgesStandAlongTheBottom)
{
    struct Case
    {
        const char* name;
        std::uint16_t type;
        bool locked, checkedOut, linked;
        std::int32_t expiration;
        bool drawLinked, drawState, drawExpiration, drawType;
        std::vector<unsigned> slots; // badge at x = 0, 16, 32, 48; 0 for the preview
    };
    const std::vector<Case> cases = {
        {"linked image", 49, false, false, true, 0, true, false, false, true, {309, 0, 0, 259}},
        {"a type without a badge", 256, false, false, false, 0, true, false, false, true, {0, 0, 0, 0}},
        {"locked", 47, true, false, false, 0, true, true, true, true, {307, 0, 0, 257}},
        {"locked and checked out, linked, expiring",
         314,
         true,
         true,
         true,
         5,
         true,
         true,
         true,
         true,
         {312, 309, 318, 476}},
        {"checked out, expiring", 1, false, true, false, 5, true, true, true, true, {310, 318, 0, 0}},
        {"badges not asked for", 49, true, true, true, 5, false, false, false, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVBitmap32 target;
        target.Create(8, 8);
        EXPECT_EQ(CreateObjectIconBitmap(m_preview, target, c.type, c.locked, c.checkedOut, c.linked, c.expiration,
                                         c.drawLinked, c.drawState, c.drawExpiration, c.drawType),
                  eObjectIconDone);
        ASSERT_EQ(target.GetWidth(), 64);
        ASSERT_EQ(target.GetHeight(), 64);
        EXPECT_EQ(target.GetPixel(5, 7), Preview(5, 7));
        EXPECT_EQ(target.GetPixel(63, 47), Preview(63, 47));
        for (int slot = 0; slot < 4; ++slot) {
            const int x = slot * 16;
            const std::uint32_t expected = c.slots[slot] != 0 ? ColourOf(c.slots[slot]) : Preview(x + 3, 60);
            EXPECT_EQ(target.GetPixel(x + 3, 60), expected) << slot;
        }
    }
}

TEST_F(ObjectIconBitmapTest, ABadgeThatCannotBeLoadedLeavesNoBitmap)
{
    const std::vector<std::pair<unsigned, std::uint32_t>> cases = {{259, eObjectIconNoTypeBadge},
                                                                   {312, eObjectIconNoStateBadge},
                                                                   {309, eObjectIconNoLinkedBadge},
                                                                   {318, eObjectIconNoExpirationBadge}};
    for (const auto& [id, result] : cases) {
        SCOPED_TRACE(id);
        g_failing = {id};
        CVBitmap32 target;
        EXPECT_EQ(CreateObjectIconBitmap(m_preview, target, 49, true, true, true, 1, true, true, true, true), result);
        EXPECT_TRUE(target.IsEmpty());
    }
}

TEST_F(ObjectIconBitmapTest, ASmallPreviewAndTheBuiltInBadges)
{
    SetBadgeLoader(nullptr);
    CVPBM grey;
    ASSERT_TRUE(grey.Set(2, 2, 8, {0x10, 0x20, 0x30, 0x40}));
    CVBitmap32 target;
    EXPECT_EQ(CreateObjectIconBitmap(grey, target, 49, true, false, true, 1, true, true, true, true), eObjectIconDone);
    EXPECT_EQ(target.GetPixel(1, 1), 0xFF404040u);
    EXPECT_EQ(target.GetPixel(10, 10), 0xFF000000u); // beyond the preview
    CVBitmap32 badge;
    for (const unsigned id : {259u, 307u, 309u, 318u}) {
        ASSERT_TRUE(LoadBuiltInBadge(id, badge)) << id;
    }
    ASSERT_TRUE(LoadBuiltInBadge(259, badge));
    EXPECT_EQ(target.GetPixel(48 + 5, 48 + 5), badge.GetPixel(5, 5));
    EXPECT_FALSE(LoadBuiltInBadge(1, badge));
    EXPECT_EQ(TypeBadgeOf(51), 256u);
    EXPECT_EQ(TypeBadgeOf(256), 0u);
}

TEST(Bitmap32, DrawBlendsBySourceAlphaAndOpacity)
{
    CVBitmap32 picture;
    ASSERT_TRUE(picture.Create(4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            picture.SetPixel(x, y, 0xFF000000);
    CVBitmap32 badge;
    ASSERT_TRUE(badge.Create(2, 2));
    badge.SetPixel(0, 0, 0xFFFFFFFF);
    badge.SetPixel(1, 0, 0x00FFFFFF);
    badge.SetPixel(0, 1, 0xFFC8C8C8);
    badge.SetPixel(1, 1, 0xFFFFFFFF);

    CVBitmap32 copy = picture;
    copy.Draw(3, 3, 2, 2, badge, 0, 0, 100); // only (3, 3) lies inside
    EXPECT_EQ(copy.GetPixel(3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(copy.GetPixel(2, 2), 0xFF000000u);

    copy = picture;
    copy.Draw(0, 0, 2, 2, badge, 0, 0, 100);
    EXPECT_EQ(copy.GetPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(copy.GetPixel(1, 0), 0xFF000000u); // transparent source
    EXPECT_EQ(copy.GetPixel(0, 1), 0xFFC8C8C8u);

    copy = picture;
    copy.Draw(0, 0, 2, 2, badge, 0, 0, 50);
    EXPECT_EQ(copy.GetPixel(0, 0), 0xFF808080u);
    EXPECT_FALSE(CVBitmap32().Create(0, 3));
    EXPECT_EQ(picture.GetPixel(-1, 0), 0u);
}

} // namespace
