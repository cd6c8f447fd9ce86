/*
 * Checks the low-level parts of the archive codec: codec::Crc64 against the CCRC64 class and a
 * published check value, and ByteReader against lengths and counts that its buffer can't satisfy.
 */
#include "base/platform/kezarchive/KzaCodec.h"

#include "base/platform/kezarchive/KzaTestModel.h"

#include <gtest/gtest.h>

namespace {

using namespace kez::kza;

TEST(KzaCodecTest, TheFastCrcEqualsTheChecksumClassInPieces)
{
    const auto data = kez::test::kza::Incompressible(1000, 11);
    for (const std::size_t size : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 33u, 63u, 64u, 1000u})
        for (const std::size_t split : {0u, 3u, 8u}) {
            // Without this, size - split would wrap around to a huge unsigned length, as with size
            // 1 and split 3.
            if (split > size)
                continue;
            CCRC64 expected;
            expected.calc(data.data(), split).calc(data.data() + split, size - split);
            // The result of one piece is the start value of the next, and 0 starts a new checksum.
            const std::uint64_t first = codec::Crc64(0, data.data(), split);
            EXPECT_EQ(codec::Crc64(first, data.data() + split, size - split), expected.ToUInt64())
                << size << "/" << split;
        }
    const char* check = "123456789";
    EXPECT_EQ(codec::Crc64(0, check, 9), 0x995DC9BBDF1939FAull); // CRC-64/XZ check value
}

TEST(KzaCodecTest, TheReaderStopsAtEveryOverrun)
{
    std::vector<std::uint8_t> bytes;
    codec::ByteWriter writer(bytes);
    writer.Text("name");
    writer.U32(3); // a count of three 16-byte items with 8 bytes left
    writer.U64(0);

    codec::ByteReader reader(bytes.data(), bytes.size());
    std::string text;
    reader.Text(text, 3); // over the cap
    EXPECT_FALSE(reader.Ok());

    codec::ByteReader counted(bytes.data(), bytes.size());
    counted.Text(text, 100);
    EXPECT_EQ(text, "name");
    // Three items of 16 bytes need 48 bytes and 8 are left, so the count comes back as 0 and a
    // loop over it would not run.
    EXPECT_EQ(counted.Count(16), 0u);
    EXPECT_FALSE(counted.Ok());
    EXPECT_EQ(counted.U64(), 0u); // and stays failed
}

} // namespace
