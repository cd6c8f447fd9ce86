#pragma once

#include <cstdint>
#include <string>

// A copy of one borrow, for the online-sessions dialog.
struct SExecuteSessionHistoryItem
{
    std::wstring module;
    std::uint64_t threadId = 0;
    std::int64_t acquireTime = 0;
    std::int64_t releaseTime = 0;
    std::uint8_t kept = 0;
};
