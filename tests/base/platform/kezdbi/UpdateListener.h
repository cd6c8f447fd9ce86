#pragma once

#include "base/platform/kezdbi/KezDbI.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kez::test {

// A session that records the update records it hears; open and log it in like any session.
class CUpdateListener : public CKezDbI
{
public:
    using SUpdate = CKezDbI::SUpdateInDBEngine;
    static constexpr std::uint32_t kUpdateMask =
        CKezDbI::eReceiveUpdateInDBEngine | CKezDbI::eReceiveUpdateInDBEngineEx;

    CUpdateListener()
        : CKezDbI(nullptr, nullptr, 0, ePriorityHigh, eAccessReadWrite, static_cast<eReceiveNotification>(kUpdateMask))
    {
    }
    ~CUpdateListener() override { EndCallbacks(); }

    bool WaitFor(std::uint32_t kind, const CUUID& first, const CUUID& second, const CUUID& third)
    {
        using namespace std::chrono_literals;
        std::unique_lock lock(m_mutex);
        return m_signal.wait_for(lock, 10s, [&] {
            return std::any_of(m_updates.begin(), m_updates.end(), [&](const SUpdate& u) {
                return u.kind == kind && u.first == first && u.second == second && u.third == third;
            });
        });
    }
    // Waits until at least count records of kind about first have come.
    bool WaitForCount(std::uint32_t kind, const CUUID& first, std::size_t count)
    {
        using namespace std::chrono_literals;
        std::unique_lock lock(m_mutex);
        return m_signal.wait_for(lock, 10s, [&] {
            return static_cast<std::size_t>(std::count_if(m_updates.begin(), m_updates.end(), [&](const SUpdate& u) {
                       return u.kind == kind && u.first == first;
                   })) >= count;
        });
    }
    std::size_t CountOf(std::uint32_t kind)
    {
        std::lock_guard lock(m_mutex);
        return static_cast<std::size_t>(
            std::count_if(m_updates.begin(), m_updates.end(), [&](const SUpdate& u) { return u.kind == kind; }));
    }

protected:
    void OnUpdateInDBEngine(const SUpdateInDBEngine& update) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_updates.push_back(update);
        }
        m_signal.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::vector<SUpdate> m_updates;
};

} // namespace kez::test
