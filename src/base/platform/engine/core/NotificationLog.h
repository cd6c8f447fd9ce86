#pragma once

#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engine/core/Notification.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kez::engine {

// The server's notification log in its own table. Sequence numbers come from a counter in the
// server row, not from the backend, so they never repeat, also after old entries were removed.
//
// Consecutive updates of one call that differ only in their second identifier (the files a bulk
// add created, the files a folder's removal took out of it) share one row: its seq is the
// sequence of the last of them, its text the second identifiers of all, in order, as hex. The
// reader hands them out as the entries they stand for, each with its own sequence.
class NotificationLog
{
public:
    // Entries read per look, so one look never holds a read transaction for long.
    static constexpr std::size_t kBatch = 512;
    // Entries one row stands for at most.
    static constexpr std::size_t kMaxRun = 4096;

    explicit NotificationLog(const EngineSql& sql) : m_sql(sql) {}

    // Inside the write transaction of the change it reports; fills notification.sequence.
    bool Append(ITransaction& transaction, Notification& notification, std::int64_t nowMs, StoreError& error) const;
    // The same for a run of entries, in order: one counter update and one prepared insert for
    // the whole run, and one row for each run of like updates (at most kMaxRun), so that a call
    // that changes a million objects pays per entry little more than its identifier.
    bool AppendAll(ITransaction& transaction, std::span<Notification> notifications, std::int64_t nowMs,
                   StoreError& error) const;
    // The entries after sequence, oldest first: those of at most kBatch rows, and no further row
    // once kBatch entries are there. more tells that the log may hold more after them (false
    // when they are all it holds now).
    bool ReadAfter(ITransaction& transaction, std::int64_t sequence, std::vector<Notification>& entries, bool& more,
                   StoreError& error) const;
    // The sequence of the newest entry written so far (0 for none).
    bool LastSequence(ITransaction& transaction, std::int64_t& sequence, StoreError& error) const;
    bool RemoveOlderThan(ITransaction& transaction, std::int64_t createdMs, StoreError& error) const;
    // Removes the entries older than createdMs that every session has read (the lowest read
    // position of the session rows), and beyond that every entry but the newest cap.
    bool Prune(ITransaction& transaction, std::int64_t createdMs, std::int64_t cap, StoreError& error) const;

private:
    const EngineSql& m_sql;
};

} // namespace kez::engine
