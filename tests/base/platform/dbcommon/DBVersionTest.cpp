#include "base/platform/dbcommon/DBVersion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
struct STextCase
{
    DBVERSION version;
    const char* shortText;
    const char* longText;
};

TEST(DBVersionTest, TextFormsAndRoundTrips)
{
    const std::vector<STextCase> cases = {
        {DBVERSION(0, 0, 0, 0, false), "N/A", "N/A"},
        {DBVERSION(), "N/A", "N/A"},
        {DBVERSION(1, 0, 1, 0, false), "1.0.1.0", "1.0.1.0"},
        {DBVERSION(2, 2, 2, 0, false), "2.2.2.0", "2.2.2.0"},
        {DBVERSION(3, 98, 0, 21539, false), "3.98.0.21539", "3.98.0.21539"},
        {DBVERSION(255, 255, 65535, 4294967295u, false), "255.255.65535.4294967295", "255.255.65535.4294967295"},
        {DBVERSION(4, 1, 0, 1234, true), "4.1.0.1234", "4.1.0.1234 (debug)"},
        {DBVERSION(0, 0, 0, 0, true), "0.0.0.0", "0.0.0.0 (debug)"},
        {DBVERSION(0, 0, 0, 1, false), "0.0.0.1", "0.0.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.longText);
        EXPECT_EQ(c.version.ToString(true), c.shortText);
        EXPECT_EQ(c.version.ToString(false), c.longText);

        // The long form keeps everything; the short form drops only the debug flag.
        DBVERSION fromLong;
        EXPECT_TRUE(fromLong.FromString(c.longText));
        EXPECT_EQ(fromLong, c.version);
        EXPECT_EQ(fromLong.ToString(false), c.longText);
        if (!c.version.IsDebug()) {
            const DBVERSION fromShort(c.shortText);
            EXPECT_EQ(fromShort, c.version);
            EXPECT_EQ(fromShort.ToString(true), c.shortText);
        }
    }
}

TEST(DBVersionTest, EmptyVersion)
{
    EXPECT_TRUE(DBVERSION().IsEmpty());
    EXPECT_TRUE(DBVERSION(0, 0, 0, 0, false).IsEmpty());
    EXPECT_EQ(DBVERSION(), DBVERSION(0, 0, 0, 0, false));
    EXPECT_FALSE(DBVERSION(0, 0, 0, 1, false).IsEmpty());
    EXPECT_FALSE(DBVERSION(0, 0, 0, 0, true).IsEmpty());
    EXPECT_EQ(DBVERSION(0, 0, 0, 0, false).ToString(true), "N/A");
    EXPECT_EQ(DBVERSION().ToUnsignedLong(), 0u);

    DBVERSION version(1, 2, 3, 4, false);
    EXPECT_TRUE(version.FromString("N/A"));
    EXPECT_TRUE(version.IsEmpty());
    version = "0.0.0.0";
    EXPECT_TRUE(version.IsEmpty());
}

TEST(DBVersionTest, AcceptedSpellings)
{
    struct SCase
    {
        const char* text;
        DBVERSION expected;
    };
    const std::vector<SCase> cases = {
        {"2", DBVERSION(2, 0, 0, 0, false)},
        {"2.1", DBVERSION(2, 1, 0, 0, false)},
        {"2.2.1", DBVERSION(2, 2, 1, 0, false)},
        {" 2.2.1.0\t", DBVERSION(2, 2, 1, 0, false)},
        {"007.08.0009.00010", DBVERSION(7, 8, 9, 10, false)},
        {"1.2.3.4 (debug)", DBVERSION(1, 2, 3, 4, true)},
        {"  N/A ", DBVERSION()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DBVERSION version;
        EXPECT_TRUE(version.FromString(c.text));
        EXPECT_EQ(version, c.expected);
        EXPECT_EQ(DBVERSION(std::string(c.text)), c.expected);
    }
}

TEST(DBVersionTest, UnparsableTextGivesTheEmptyVersion)
{
    const std::vector<std::string> rejected = {
        "",
        "   ",
        "abc",
        "1..2",
        ".1",
        "1.",
        "1.2.3.4.5",
        "2.2.2.0.0",
        "256.0.0.0",
        "0.256.0.0",
        "1.2.65536.0",
        "1.2.3.4294967296",
        "1.2.3.99999999999",
        "-1.0.0.0",
        "+1.0.0.0",
        "1.2.3.4x",
        "1.2.3.4 (debu",
        "1.2.3.4(debug)",
        " (debug)",
        "N/A (debug)",
        "1 .2",
        "1,2,3,4",
        std::string("1.2\0.3", 6),
        std::string(200, '1'),
    };
    for (const auto& text : rejected) {
        SCOPED_TRACE(text);
        DBVERSION version(4, 0, 4, 0, false);
        EXPECT_FALSE(version.FromString(text));
        EXPECT_TRUE(version.IsEmpty());
        DBVERSION assigned(4, 0, 4, 0, false);
        assigned = text;
        EXPECT_TRUE(assigned.IsEmpty());
    }
    DBVERSION version(1, 0, 0, 0, false);
    EXPECT_FALSE(version.FromString(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(version.IsEmpty());
}

TEST(DBVersionTest, OrderComparesNumbersNotTexts)
{
    const std::vector<DBVERSION> ascending = {
        DBVERSION(),
        DBVERSION(0, 0, 0, 1, false),
        DBVERSION(2, 1, 0, 0, false),
        DBVERSION(2, 2, 0, 0, false),
        DBVERSION(2, 2, 1, 0, false),
        DBVERSION(2, 2, 2, 0, false),
        DBVERSION(2, 2, 2, 0, true),
        DBVERSION(2, 3, 1, 0, false),
        DBVERSION(2, 4, 1, 0, false),
        DBVERSION(2, 10, 0, 0, false),
        DBVERSION(3, 98, 0, 21539, false),
        DBVERSION(4, 0, 4, 9, false),
        DBVERSION(4, 0, 4, 10, false),
        DBVERSION(4, 0, 10, 0, false),
        DBVERSION(10, 0, 0, 0, false),
        DBVERSION(255, 255, 65535, 4294967295u, false),
    };
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        EXPECT_FALSE(ascending[i] < ascending[i]);
        EXPECT_FALSE(ascending[i] > ascending[i]);
        EXPECT_FALSE(ascending[i] != ascending[i]);
        for (std::size_t j = i + 1; j < ascending.size(); ++j) {
            SCOPED_TRACE(ascending[i].ToString(false) + " < " + ascending[j].ToString(false));
            EXPECT_TRUE(ascending[i] < ascending[j]);
            EXPECT_TRUE(ascending[j] > ascending[i]);
            EXPECT_FALSE(ascending[j] < ascending[i]);
            EXPECT_FALSE(ascending[i] > ascending[j]);
            EXPECT_TRUE(ascending[i] != ascending[j]);
            EXPECT_FALSE(ascending[i] == ascending[j]);
        }
    }
    auto sorted = ascending;
    std::reverse(sorted.begin(), sorted.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, ascending);
}

TEST(DBVersionTest, FieldsKeepTheirWidths)
{
    const DBVERSION truncated(300, 257, 65537, 7, false);
    EXPECT_EQ(truncated.GetMajor(), 44u);
    EXPECT_EQ(truncated.GetMinor(), 1u);
    EXPECT_EQ(truncated.GetRevision(), 1u);
    EXPECT_EQ(truncated.GetBuild(), 7u);
    EXPECT_EQ(truncated.ToString(), "44.1.1.7");
}

TEST(DBVersionTest, ToUnsignedLong)
{
    EXPECT_EQ(DBVERSION(2, 2, 1, 0, false).ToUnsignedLong(), 0x02020001u);
    EXPECT_EQ(DBVERSION(2, 2, 1, 999, true).ToUnsignedLong(), 0x02020001u);
    EXPECT_EQ(DBVERSION(255, 255, 65535, 4294967295u, false).ToUnsignedLong(), 0xFFFFFFFFu);
    EXPECT_LT(DBVERSION(254, 255, 65535, 0, false).ToUnsignedLong(), 0xFFFFFFFFu);
}
} // namespace
