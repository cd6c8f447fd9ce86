#include "base/platform/dbcommon/CRC64.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {
struct SKnownCase
{
    std::string data;
    std::uint64_t crc;
};

// CRC-64/XZ reference values.
const std::vector<SKnownCase> kKnown = {
    {"", 0},
    {"123456789", 0x995DC9BBDF1939FAull},
    {"a", 0x330284772E652B05ull},
};

TEST(CRC64Test, KnownValues)
{
    for (const auto& c : kKnown) {
        SCOPED_TRACE(c.data);
        CCRC64 crc;
        crc.calc(c.data.data(), c.data.size());
        EXPECT_EQ(crc.ToUInt64(), c.crc);
        EXPECT_EQ(crc[0], static_cast<std::uint32_t>(c.crc));
        EXPECT_EQ(crc[1], static_cast<std::uint32_t>(c.crc >> 32));
    }
}

TEST(CRC64Test, FoldingInPiecesEqualsOneCall)
{
    const std::string data = "The quick brown fox jumps over the lazy dog, 0123456789";
    CCRC64 whole;
    whole.calc(data.data(), data.size());
    for (std::size_t split = 0; split <= data.size(); ++split) {
        CCRC64 pieces;
        pieces.calc(data.data(), split).calc(data.data() + split, data.size() - split);
        EXPECT_EQ(pieces, whole) << "split at " << split;
    }
}

TEST(CRC64Test, HalvesAndTwoPartConstructor)
{
    const CCRC64 crc(0xABCu, 0x1u);
    EXPECT_EQ(crc[0], 0x1u);
    EXPECT_EQ(crc[1], 0xABCu);
    EXPECT_EQ(crc[2], 0u);
    EXPECT_EQ(crc.ToUInt64(), 0x00000ABC00000001ull);
    EXPECT_EQ(CCRC64(0x00000ABC00000001ull), crc);
}

TEST(CRC64Test, WrittenHalvesReadBackAsTheSameChecksum)
{
    // Written as half 0, blank, half 1; read as CCRC64(second number, first number).
    const std::vector<CCRC64> values = {CCRC64(), CCRC64(0, 1), CCRC64(1, 0), CCRC64(0xFFFFFFFFu, 0x12345678u),
                                        CCRC64(0x995DC9BBu, 0xDF1939FAu)};
    for (const auto& crc : values) {
        std::ostringstream out;
        out << crc[0] << ' ' << crc[1];
        std::istringstream in(out.str());
        std::uint32_t first = 0;
        std::uint32_t second = 0;
        in >> first >> second;
        EXPECT_EQ(CCRC64(second, first), crc) << out.str();
    }
}

TEST(CRC64Test, NullClearAndEquality)
{
    CCRC64 crc;
    EXPECT_TRUE(crc.IsNull());
    EXPECT_EQ(crc, CCRC64(0, 0));
    crc.calc("x", 1);
    EXPECT_FALSE(crc.IsNull());
    EXPECT_NE(crc, CCRC64());
    EXPECT_FALSE(CCRC64(1, 0).IsNull());
    EXPECT_FALSE(CCRC64(0, 1).IsNull());
    EXPECT_NE(CCRC64(1, 0), CCRC64(0, 1));
    crc.clear();
    EXPECT_TRUE(crc.IsNull());

    const CCRC64 before = CCRC64(7, 9);
    CCRC64 unchanged = before;
    unchanged.calc(nullptr, 10).calc("abc", 0);
    EXPECT_EQ(unchanged, before);
}
} // namespace
