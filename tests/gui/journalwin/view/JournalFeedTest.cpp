/*
 * Checks two plain functions of the journal feed: how many waiting rows one pass takes, and which
 * background colour, if any, an alert level gets. Neither needs a window or a server, so each
 * table row stands alone.
 */
#include "gui/journalwin/view/JournalFeed.h"

#include <gtest/gtest.h>

#include <cstddef>

using namespace kez::journalwin;

TEST(JournalFeedTest, BatchGrowsWithIdlePassesAndQueueLength)
{
    struct SCase
    {
        long idleCount;
        std::size_t pending;
        std::size_t batch;
    };
    // Idle count and queue length each pick a step of 3, 5, 8 or 12; the larger one counts, capped
    // by the queue length: {9, 4} reaches step 12 but yields 4.
    const SCase cases[] = {
        {0, 0, 0},    {0, 1, 1},    {0, 2, 2},     {0, 30, 3},    {2, 30, 3},  {3, 30, 5},  {0, 31, 5},
        {4, 60, 5},   {5, 60, 8},   {4, 61, 8},    {8, 120, 8},   {9, 4, 4},   {9, 20, 12}, {0, 121, 12},
        {0, 200, 12}, {8, 121, 12}, {100, 13, 12}, {100, 11, 11}, {-1, 10, 3},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(GetFeedBatchSize(c.idleCount, c.pending), c.batch) << c.idleCount << " " << c.pending;
}

TEST(JournalFeedTest, ABurstOf200MovesTwelveAPassUntilFewerThan121Wait)
{
    std::size_t pending = 200;
    int passes = 0;
    while (pending > 120) {
        EXPECT_EQ(GetFeedBatchSize(0, pending), 12u) << pending;
        pending -= GetFeedBatchSize(0, pending);
        ++passes;
    }
    // 200 - 7 * 12 = 116; the seventh pass starts at 128, still above 120.
    EXPECT_EQ(passes, 7);
    EXPECT_EQ(pending, 116u);
    EXPECT_EQ(GetFeedBatchSize(0, pending), 8u);
}

TEST(JournalFeedTest, LevelColoursFollowTheLevelRanges)
{
    struct SCase
    {
        short level;
        bool coloured;
        COLORREF color;
    };
    // COLORREF is 0x00BBGGRR, so 0x00AFFF is orange, not blue. The sign matters: 900 is coloured,
    // -900 is not.
    const SCase cases[] = {
        {0, true, 0xBFFFFF},   {1, false, 0},         {799, false, 0},       {800, true, 0x00AFFF},
        {850, true, 0x00AFFF}, {899, true, 0x00AFFF}, {900, true, 0x9999FF}, {999, true, 0x9999FF},
        {1000, false, 0},      {-1, false, 0},        {-900, false, 0},
    };
    for (const SCase& c : cases) {
        COLORREF color = 0x123456;
        EXPECT_EQ(GetLevelBackground(c.level, color), c.coloured) << c.level;
        if (c.coloured) {
            EXPECT_EQ(color, c.color) << c.level;
        }
    }
}
