#pragma once

#include "base/servers/ExecuteSessionHistoryEntry.h"

#include <cstdint>
#include <deque>
#include <set>
#include <string>

// Who borrowed one pooled session, on which thread and when. Not locked: the pool's lock
// guards it.
class CVExecuteSessionHistory
{
public:
    // A depth of 0 keeps one entry.
    explicit CVExecuteSessionHistory(std::uint64_t depth);

    // A new newest entry; the oldest recent entry gives way when depth entries are there, and
    // moves to the kept entries when it is marked.
    void AddBorrow(const std::wstring& module, std::uint32_t threadId, std::int64_t acquireTime);
    // Writes the release time of the newest entry; nothing without one.
    void SetReleaseTime(std::int64_t releaseTime);
    // Marks the newest entry as kept; nothing without one.
    void MarkNewestKept();

    std::uint64_t GetDepth() const noexcept { return m_depth; }
    const std::deque<SExecuteSessionHistoryEntry>& GetRecent() const noexcept { return m_recent; }
    const std::deque<SExecuteSessionHistoryEntry>& GetKept() const noexcept { return m_kept; }
    // Null without any entry.
    const SExecuteSessionHistoryEntry* GetNewest() const noexcept;

    // The performance counter, read with the thread pinned to the first processor.
    static std::int64_t ReadCounter();

private:
    std::uint64_t m_depth;
    std::deque<SExecuteSessionHistoryEntry> m_recent;
    std::deque<SExecuteSessionHistoryEntry> m_kept;
    // Set nodes never move, so entries point into it.
    std::set<std::wstring> m_modules;
};
