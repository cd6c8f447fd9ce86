#pragma once

#include <cstdint>
#include <string>

// One borrow of a pooled session. The module text lives in the history's text set.
struct SExecuteSessionHistoryEntry
{
    const std::wstring* module = nullptr;
    std::uint32_t threadId = 0;
    // Performance-counter values; the release time stays 0 while the borrow lasts.
    std::int64_t acquireTime = 0;
    std::int64_t releaseTime = 0;
    // Set when the entry explains why the pool grew: such entries are kept after they fall
    // out of the recent entries.
    std::uint8_t kept = 0;
};
