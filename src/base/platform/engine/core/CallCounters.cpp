/*
 * Counts engine calls in relaxed atomics, in server-wide totals and in a slot for each session
 * found by open addressing. Adopt claims a slot, zeroes its counters and then publishes the
 * session id; Count and Read find the slot by that id, and Forget frees it by setting the id back
 * to 0. The release store of the id in Adopt pairs with the acquire load in Find, so a thread that
 * sees the id also sees the counters array behind it.
 */
#include "base/platform/engine/core/CallCounters.h"

#include <new>

namespace kez::engine {

CallCounters::CallCounters()
    : m_kinds(EngineCallKindCount()), m_totals(std::make_unique<SCounter[]>(m_kinds)),
      m_slots(std::make_unique<SSlot[]>(kSessionSlots))
{
}

std::size_t CallCounters::Home(SessionId session) noexcept
{
    // Session ids may be handed out in sequence or at random; a multiplicative hash spreads both.
    const auto value = static_cast<std::uint32_t>(session) * 2654435761u;
    // The upper bits are used because a multiplication mixes them best: neighbouring sessions 1
    // and 2 land on slots 567 and 110.
    return (value >> 16) % kSessionSlots;
}

const CallCounters::SSlot* CallCounters::Find(SessionId session) const noexcept
{
    if (session == 0 || session == kClaiming)
        return nullptr;
    const std::size_t home = Home(session);
    // A free slot does not end the search: Forget may have emptied one that lies before the slot
    // this session claimed.
    for (std::size_t i = 0; i < kProbe; ++i) {
        const SSlot& slot = m_slots[(home + i) % kSessionSlots];
        if (slot.id.load(std::memory_order_acquire) == session)
            return &slot;
    }
    return nullptr;
}

void CallCounters::Count(EEngineCall kind, SessionId session, bool succeeded) noexcept
{
    // Kinds start at 1; a kind of 0 wraps to the largest 32-bit value and fails the range check
    // below.
    const auto index = static_cast<std::uint32_t>(kind) - 1;
    if (index >= m_kinds)
        return;
    m_totals[index].calls.fetch_add(1, std::memory_order_relaxed);
    if (succeeded)
        m_totals[index].returns.fetch_add(1, std::memory_order_relaxed);
    const SSlot* slot = Find(session);
    if (slot == nullptr)
        return;
    slot->counters[index].calls.fetch_add(1, std::memory_order_relaxed);
    if (succeeded)
        slot->counters[index].returns.fetch_add(1, std::memory_order_relaxed);
}

void CallCounters::Adopt(SessionId session) noexcept
{
    if (session == 0 || session == kClaiming || Find(session) != nullptr)
        return;
    const std::size_t home = Home(session);
    for (std::size_t i = 0; i < kProbe; ++i) {
        SSlot& slot = m_slots[(home + i) % kSessionSlots];
        SessionId expected = 0;
        // The strong form is needed, as a spurious failure would pass over a free slot.
        if (!slot.id.compare_exchange_strong(expected, kClaiming, std::memory_order_acq_rel))
            continue;
        // A slot's counters are made by its first session and kept for the next ones: a
        // call that found the slot before its session ended may still add to them.
        if (!slot.counters) {
            slot.counters.reset(new (std::nothrow) SCounter[m_kinds]);
            if (!slot.counters) {
                // Without memory the slot is given back, and the session is counted in the totals
                // only.
                slot.id.store(0, std::memory_order_release);
                return;
            }
        }
        for (std::uint32_t k = 0; k < m_kinds; ++k) {
            slot.counters[k].calls.store(0, std::memory_order_relaxed);
            slot.counters[k].returns.store(0, std::memory_order_relaxed);
        }
        slot.id.store(session, std::memory_order_release);
        return;
    }
}

void CallCounters::Forget(SessionId session) noexcept
{
    auto* slot = const_cast<SSlot*>(Find(session));
    if (slot == nullptr)
        return;
    // Frees the slot only while it still holds this session, so a slot that has since changed
    // hands keeps its new owner.
    SessionId expected = session;
    slot->id.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
}

std::vector<CallCounterRecord> CallCounters::Read(SessionId target) const
{
    std::vector<CallCounterRecord> records(m_kinds);
    const SSlot* slot = Find(target);
    for (std::uint32_t k = 0; k < m_kinds; ++k) {
        CallCounterRecord& record = records[k];
        record.id = k + 1;
        record.totalCalls = m_totals[k].calls.load(std::memory_order_relaxed);
        record.totalReturns = m_totals[k].returns.load(std::memory_order_relaxed);
        if (target == 0) {
            record.sessionCalls = record.totalCalls;
            record.sessionReturns = record.totalReturns;
        } else if (slot != nullptr) {
            record.sessionCalls = slot->counters[k].calls.load(std::memory_order_relaxed);
            record.sessionReturns = slot->counters[k].returns.load(std::memory_order_relaxed);
        }
    }
    return records;
}

} // namespace kez::engine
