/*
 * Checks CUUIDIndex, which maps a CUUID to a pointer to an object owned by the caller, through
 * insertion, lookup, erasing and clearing. Each test fills its own index with keys from MakeUuid,
 * so equal arguments mean equal keys. Lookups are compared by address, so the objects have to stay
 * where they are while the index points to them.
 */
#include "base/platform/dbcommon/UUIDIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct SObject
{
    int id = 0;
};

// Keys such as (1, 0) and (1, 1) share their first 15 bytes, so an index that compared Data1 alone
// would mix them up.
CUUID MakeUuid(std::uint32_t data1, std::uint8_t last)
{
    const std::uint8_t data4[8] = {0, 0, 0, 0, 0, 0, 0, last};
    return CUUID(data1, 0x1234, 0x5678, data4);
}

TEST(UUIDIndexTest, FindsWhatWasInsertedAndNothingElse)
{
    CUUIDIndex<SObject> index;
    SObject a{1};
    SObject b{2};
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(index.Find(MakeUuid(1, 0)), nullptr);
    EXPECT_TRUE(index.Insert(MakeUuid(1, 0), &a));
    EXPECT_TRUE(index.Insert(MakeUuid(1, 1), &b));
    EXPECT_EQ(index.size(), 2u);
    EXPECT_EQ(index.Find(MakeUuid(1, 0)), &a);
    EXPECT_EQ(index.Find(MakeUuid(1, 1)), &b);
    EXPECT_EQ(index.Find(MakeUuid(2, 0)), nullptr);
    EXPECT_EQ(index.Find(CUUID()), nullptr);
}

TEST(UUIDIndexTest, InsertKeepsTheFirstEntryOfAUuid)
{
    CUUIDIndex<SObject> index;
    SObject a{1};
    SObject b{2};
    EXPECT_TRUE(index.Insert(MakeUuid(7, 7), &a));
    EXPECT_FALSE(index.Insert(MakeUuid(7, 7), &b));
    EXPECT_EQ(index.size(), 1u);
    EXPECT_EQ(index.Find(MakeUuid(7, 7)), &a);
    EXPECT_EQ(index.Claim(MakeUuid(7, 7)), CUUIDIndex<SObject>::kTaken);
}

TEST(UUIDIndexTest, ManyEntriesSurviveGrowingAndErasing)
{
    constexpr std::uint32_t kCount = 5000;
    // Sized once up front, because the index keeps addresses into this vector and a reallocation
    // would leave them dangling.
    std::vector<SObject> objects(kCount);
    CUUIDIndex<SObject> index;
    for (std::uint32_t i = 0; i < kCount; ++i) {
        objects[i].id = static_cast<int>(i);
        index.Prefetch(MakeUuid(i, static_cast<std::uint8_t>(i)));
        // The cast wraps, so 0 and 256 both end in byte 0; Data1 still keeps the keys distinct.
        ASSERT_TRUE(index.Insert(MakeUuid(i, static_cast<std::uint8_t>(i)), &objects[i]));
    }
    EXPECT_EQ(index.size(), kCount);
    for (std::uint32_t i = 0; i < kCount; i += 2)
        index.Erase(MakeUuid(i, static_cast<std::uint8_t>(i)));
    // Erasing a key that was never inserted must not change the size, which stays at 2500.
    index.Erase(MakeUuid(kCount + 1, 0));
    EXPECT_EQ(index.size(), kCount / 2);
    for (std::uint32_t i = 0; i < kCount; ++i) {
        SObject* found = index.Find(MakeUuid(i, static_cast<std::uint8_t>(i)));
        if (i % 2 == 0)
            EXPECT_EQ(found, nullptr) << i;
        else
            EXPECT_EQ(found, &objects[i]) << i;
    }
}

TEST(UUIDIndexTest, ClearEmptiesAndTheIndexFillsAgain)
{
    CUUIDIndex<SObject> index;
    SObject a{1};
    index.Reserve(100);
    EXPECT_TRUE(index.Insert(MakeUuid(3, 3), &a));
    index.Clear();
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(index.Find(MakeUuid(3, 3)), nullptr);
    index.Prefetch(MakeUuid(3, 3));
    // A duplicate key makes Insert return false, so success here also proves that Clear dropped
    // the old entry.
    EXPECT_TRUE(index.Insert(MakeUuid(3, 3), &a));
    EXPECT_EQ(index.Find(MakeUuid(3, 3)), &a);
}

} // namespace
