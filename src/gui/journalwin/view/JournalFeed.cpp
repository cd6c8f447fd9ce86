/*
 * Picks how many feed rows to take at once and which background an alert level gets.
 */
#include "gui/journalwin/view/JournalFeed.h"

#include <algorithm>

namespace kez::journalwin {

std::size_t GetFeedBatchSize(long idleCount, std::size_t pending)
{
    std::size_t batch = 8;
    // Idle count 4 with 50 pending gives 5, 2 with 200 gives 12, 6 with 50 keeps 8, and 2 with 2
    // is cut from 3 to 2.
    if (idleCount < 3 && pending < 31)
        batch = 3;
    else if (idleCount > 8 || pending > 120)
        batch = 12;
    else if (idleCount < 5 && pending < 61)
        batch = 5;
    return std::min(batch, pending);
}

bool GetLevelBackground(short level, COLORREF& color)
{
    if (level == 0)
        color = kLevelZeroBackground;
    else if (level >= 800 && level <= 899)
        color = kLevelWarningBackground;
    else if (level >= 900 && level <= 999)
        color = kLevelErrorBackground;
    else
        return false;
    return true;
}

} // namespace kez::journalwin
