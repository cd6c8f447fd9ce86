#pragma once

#include <cstdint>

// The two values of a server's journal backup task that the console edits: when it first runs
// (seconds since 1970-01-01 00:00:00 UTC) and the seconds between two runs.
struct SJournalBackupTaskTimes
{
    std::int64_t start = 0;
    std::int32_t interval = 0;

    bool operator==(const SJournalBackupTaskTimes&) const = default;
};
