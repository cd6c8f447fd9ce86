#include "base/abstractdata/ObjectImageIndex.h"
#include "base/abstractdata/RowFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using KezObjectImages::SState;

namespace {

SState State(bool notEmpty, bool multiLinked, bool held, bool expires)
{
    SState state;
    state.notEmpty = notEmpty;
    state.multiLinked = multiLinked;
    state.lockedOrCheckedOut = held;
    state.expires = expires;
    return state;
}

} // namespace

TEST(ObjectImageIndexTest, ContainersAndTheirVariants)
{
    struct SCase
    {
        std::uint16_t type;
        bool notEmpty;
        bool expires;
        int index;
    };
    const std::vector<SCase> cases = {
        {1, false, false, 6},  {1, true, false, 8},  {1, false, true, 12}, {1, true, true, 14},
        {2, false, false, 18}, {2, true, false, 20}, {2, false, true, 24}, {2, true, true, 26},
    };
    for (const SCase& c : cases) {
        // Marks of files mean nothing for a container.
        EXPECT_EQ(KezObjectImages::Container(c.type, State(c.notEmpty, true, true, c.expires)), c.index)
            << c.type << " " << c.notEmpty << " " << c.expires;
    }
}

TEST(ObjectImageIndexTest, FileTypeBlocksAndTheirVariants)
{
    struct SCase
    {
        int base;
        bool multiLinked;
        bool held;
        bool expires;
        int index;
    };
    const std::vector<SCase> cases = {
        {40, false, false, false, 40},
        {40, true, false, false, 41},
        {40, false, true, false, 42},
        {40, false, false, true, 44},
        {40, true, true, true, 47},
        {48, true, false, true, 53},
        {144, true, true, false, 147},
        {144, true, true, true, 151},
        // Outside the blocks, or not at a block's start: no variant.
        {152, true, true, true, 152},
        {32, true, true, true, 32},
        {41, true, false, false, 41},
        {6, true, true, true, 6},
        {0, true, true, true, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.base) + " " + std::to_string(c.multiLinked) + std::to_string(c.held) +
                     std::to_string(c.expires));
        EXPECT_EQ(KezObjectImages::File(c.base, State(false, c.multiLinked, c.held, c.expires)), c.index);
    }
}

TEST(ObjectImageIndexTest, StateOfARowFromItsColumns)
{
    CRowFiles bare(1, CUUID(7), L"scene.scn", 48, 100, false);
    EXPECT_EQ(KezObjectImages::StateOf(bare), SState{});

    CRowFiles file = bare;
    file.SetOrAddFolderLinkCount(1);
    file.SetOrAddLockedBy(0, false);
    file.SetOrAddCheckedOutBy(0, false);
    file.SetOrAddExpirationDate(CTimeVQZA(0));
    EXPECT_EQ(KezObjectImages::StateOf(file), SState{});
    file.SetOrAddFolderLinkCount(2);
    EXPECT_EQ(KezObjectImages::StateOf(file), State(false, true, false, false));
    file.SetOrAddCheckedOutBy(5, false);
    EXPECT_EQ(KezObjectImages::StateOf(file), State(false, true, true, false));
    file.SetOrAddCheckedOutBy(0, false);
    file.SetOrAddLockedBy(3, false);
    file.SetOrAddExpirationDate(CTimeVQZA(1740787200));
    EXPECT_EQ(KezObjectImages::StateOf(file), State(false, true, true, true));

    CRowFiles empty(1, CUUID(8), L"Shots", CRowFiles::kTypeFolder, 0, false);
    EXPECT_FALSE(KezObjectImages::StateOf(empty).notEmpty);
    CRowFiles full(1, CUUID(9), L"Shots", CRowFiles::kTypeFolder, 3, false);
    EXPECT_TRUE(KezObjectImages::StateOf(full).notEmpty);
    // A file's size is no child count.
    EXPECT_FALSE(KezObjectImages::StateOf(bare).notEmpty);
}
