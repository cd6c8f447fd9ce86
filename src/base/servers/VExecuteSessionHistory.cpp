/*
 * Keeps a bounded, newest-first list of borrows and moves marked ones to a second list when they
 * age out. Release time and mark go to the front entry, so both must be written before the next
 * borrow is added.
 */
#include "base/servers/VExecuteSessionHistory.h"

#include "base/platform/win/Kernel.h"

CVExecuteSessionHistory::CVExecuteSessionHistory(std::uint64_t depth) : m_depth(depth == 0 ? 1 : depth) {}

void CVExecuteSessionHistory::AddBorrow(const std::wstring& module, std::uint32_t threadId, std::int64_t acquireTime)
{
    if (m_recent.size() >= m_depth) {
        // With depth 2 and entries B, A, a borrow C pushes A out and leaves C, B.
        const SExecuteSessionHistoryEntry oldest = m_recent.back();
        m_recent.pop_back();
        if (oldest.kept != 0)
            m_kept.push_front(oldest);
    }
    // Borrows by the same module share one stored text.
    const std::wstring* text = &*m_modules.insert(module).first;
    m_recent.push_front({text, threadId, acquireTime, 0, 0});
}

void CVExecuteSessionHistory::SetReleaseTime(std::int64_t releaseTime)
{
    if (!m_recent.empty())
        m_recent.front().releaseTime = releaseTime;
}

void CVExecuteSessionHistory::MarkNewestKept()
{
    if (!m_recent.empty())
        m_recent.front().kept = 1;
}

const SExecuteSessionHistoryEntry* CVExecuteSessionHistory::GetNewest() const noexcept
{
    return m_recent.empty() ? nullptr : &m_recent.front();
}

std::int64_t CVExecuteSessionHistory::ReadCounter()
{
    // Counters of different processors need not agree: every reading comes from the first.
    HANDLE thread = GetCurrentThread();
    const DWORD_PTR previous = SetThreadAffinityMask(thread, 1);
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    // A previous mask of 0 means the pinning failed, so there is nothing to restore.
    if (previous != 0)
        SetThreadAffinityMask(thread, previous);
    return counter.QuadPart;
}
