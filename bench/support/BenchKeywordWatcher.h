#pragma once

// Only for benchmarks that link the client library.

#include "base/platform/kezdbi/KezDbI.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

namespace kez::bench {

// The steady clock in nanoseconds, as the peer program reports its commits.
inline std::int64_t MonotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A session that keeps when each keyword change arrived, by keyword id.
class CKeywordWatcher : public CKezDbI
{
public:
    CKeywordWatcher() : CKezDbI(nullptr, nullptr, 0, ePriorityHigh, eAccessReadWrite, eReceiveKeyWChng) {}
    ~CKeywordWatcher() override { EndCallbacks(); }

    // When the change of keyword id arrived; 0 when it did not within the time-out.
    std::int64_t WaitFor(short id)
    {
        std::unique_lock lock(m_mutex);
        m_signal.wait_for(lock, std::chrono::seconds(5), [&] { return m_arrived.count(id) != 0; });
        const auto it = m_arrived.find(id);
        return it == m_arrived.end() ? 0 : it->second;
    }

protected:
    void OnChanged(short id, int kind, unsigned flags) override
    {
        const std::int64_t now = MonotonicNs();
        if (kind != 18 || (flags & 0x100) == 0)
            return;
        {
            std::lock_guard lock(m_mutex);
            m_arrived.emplace(id, now);
        }
        m_signal.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::map<short, std::int64_t> m_arrived;
};

} // namespace kez::bench
