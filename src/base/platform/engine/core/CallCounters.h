#pragma once

#include "base/platform/engineapi/EngineCallKind.h"
#include "base/platform/engineapi/ServerStateRecords.h"
#include "base/platform/engineapi/SessionRecord.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace kez::engine {

// The calls an engine served since it was opened, by kind and outcome, server-wide and per
// session. Counting takes no lock: relaxed atomics in a table of kinds, and for the sessions a
// fixed table of slots claimed at open, so a call costs a few atomic additions.
class CallCounters
{
public:
    // Enough for the largest session limit (799) with room for probing.
    static constexpr std::size_t kSessionSlots = 1024;
    // How many slots a session's id may land on; beyond, a session gets no counters of its own.
    static constexpr std::size_t kProbe = 16;

    CallCounters();
    CallCounters(const CallCounters&) = delete;
    CallCounters& operator=(const CallCounters&) = delete;

    // session 0: counted in the totals only.
    void Count(EEngineCall kind, SessionId session, bool succeeded) noexcept;
    // Gives a new session counters of its own, all zero.
    void Adopt(SessionId session) noexcept;
    // The session ended; its slot is free again.
    void Forget(SessionId session) noexcept;

    // One record per kind, in id order: the totals, and the counters of target (0: the totals).
    // A target without a slot here (a session of another process) counts zero.
    std::vector<CallCounterRecord> Read(SessionId target) const;

private:
    struct SCounter
    {
        std::atomic<std::uint64_t> calls{0};
        std::atomic<std::uint64_t> returns{0};
    };
    struct SSlot
    {
        // 0 free; kClaiming while a session takes it.
        std::atomic<SessionId> id{0};
        // Made when the first session takes the slot.
        std::unique_ptr<SCounter[]> counters;
    };
    static constexpr SessionId kClaiming = -1;

    static std::size_t Home(SessionId session) noexcept;
    const SSlot* Find(SessionId session) const noexcept;

    const std::uint32_t m_kinds;
    std::unique_ptr<SCounter[]> m_totals;
    std::unique_ptr<SSlot[]> m_slots;
};

} // namespace kez::engine
