/*
 * Creates 2000 identifiers and checks that each is a random one of version 4 and that none
 * repeats.
 */
#include "base/platform/win/Uuid.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>

namespace {

TEST(UuidTest, RandomVersionFourAndDistinct)
{
    std::set<std::array<std::uint8_t, 16>> seen;
    for (int i = 0; i < 2000; ++i) {
        UUID uuid{};
        ASSERT_EQ(UuidCreate(&uuid), RPC_S_OK);
        // The version is in the top four bits: 0x4ABC >> 12 gives 4.
        EXPECT_EQ(uuid.Data3 >> 12, 4) << "version";
        EXPECT_EQ(uuid.Data4[0] & 0xC0, 0x80) << "variant";
        std::array<std::uint8_t, 16> bytes;
        std::memcpy(bytes.data(), &uuid, sizeof(uuid));
        EXPECT_TRUE(seen.insert(bytes).second) << "repeated identifier";
    }
    EXPECT_EQ(UuidCreate(nullptr), RPC_S_INVALID_ARG);
}

} // namespace
