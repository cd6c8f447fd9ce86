#include "base/utilities/AccessRights.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SCase
{
    unsigned short access;
    const wchar_t* text;
    int rank;
};

// R, W, D, P per group of four bits; only W (0x2, 0x20, 0x200) counts.
const std::vector<SCase> g_cases = {
    {0x0000, L"- - -", 0}, {0x0002, L"W - -", 1}, {0x0020, L"- W -", 0}, {0x0200, L"- - W", 0}, {0x0022, L"W W -", 2},
    {0x0202, L"W - W", 1}, {0x0220, L"- W W", 0}, {0x0222, L"W W W", 3}, {0xFFFF, L"W W W", 3}, {0xFDDD, L"- - -", 0},
    {0x2000, L"- - -", 0}, {0x000D, L"- - -", 0}, {0xFDDF, L"W - -", 1}, {0x0D2D, L"- W -", 0},
};

TEST(AccessRightsTest, TextAndRankShowTheWriteFlagsOnly)
{
    for (const auto& c : g_cases) {
        std::wstring text = L"stale";
        EXPECT_EQ(KezUtilities::GetAccessRightsText(text, c.access), c.text) << std::hex << c.access;
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(KezUtilities::GetAccessRightsRank(c.access), c.rank) << std::hex << c.access;
    }
}

TEST(AccessRightsTest, OrderFollowsTheRank)
{
    for (const auto& a : g_cases) {
        for (const auto& b : g_cases) {
            EXPECT_EQ(KezUtilities::IsAccessRightsLess(a.access, b.access), a.rank < b.rank)
                << std::hex << a.access << " < " << b.access;
        }
    }
    // World write alone sorts with no write at all.
    EXPECT_FALSE(KezUtilities::IsAccessRightsLess(0x0000, 0x0200));
    EXPECT_FALSE(KezUtilities::IsAccessRightsLess(0x0200, 0x0000));
    EXPECT_TRUE(KezUtilities::IsAccessRightsLess(0x0200, 0x0002));
}

} // namespace
