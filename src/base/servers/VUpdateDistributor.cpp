/*
 * Keeps the registered receivers and their active count under m_lock, and the walks under way
 * under m_walkMutex. BeginWalk hands out a copy of the map with a number, the caller notifies from
 * that copy with neither lock held, and EndWalk strikes the number off and wakes waiting removers.
 * RemoveReceiver erases first and then waits for older walks of other threads. Code that needs
 * both locks takes m_walkMutex first.
 */
#include "base/servers/VUpdateDistributor.h"

bool IVUpdateDistributor::AddReceiver(IVUpdateReceiver* receiver, bool active, std::size_t* activeCount)
{
    if (receiver == nullptr)
        return false;
    CVLightLockGuard guard(m_lock);
    const bool inserted = m_receivers.emplace(receiver, active).second;
    if (inserted) {
        receiver->m_pDistributor = this;
        if (active)
            ++m_activeCount;
    }
    if (activeCount != nullptr)
        *activeCount = m_activeCount;
    return inserted;
}

bool IVUpdateDistributor::RemoveReceiver(IVUpdateReceiver* receiver, std::size_t* activeCount)
{
    if (receiver == nullptr)
        return false;
    // Held from before the erase until the wait, so no walk can begin in between: a walk either
    // has a number below m_nextWalk already or copies the map without this receiver.
    std::unique_lock walks(m_walkMutex);
    bool present = false;
    {
        CVLightLockGuard guard(m_lock);
        const auto it = m_receivers.find(receiver);
        present = it != m_receivers.end();
        if (present) {
            receiver->m_pDistributor = nullptr;
            if (it->second)
                --m_activeCount;
            m_receivers.erase(it);
        }
        if (activeCount != nullptr)
            *activeCount = m_activeCount;
    }
    if (present) {
        // The walks begun before the removal may hold the receiver in their copies.
        const std::uint64_t removedAt = m_nextWalk;
        const std::thread::id self = std::this_thread::get_id();
        m_walkEnded.wait(walks, [&] {
            // Numbers ascend, so the scan stops at the first newer walk. With walks 4 and 5 under
            // way and m_nextWalk at 6, both count, while a walk 6 begun during the wait does not
            // delay the removal.
            for (const auto& [walk, thread] : m_walks) {
                if (walk >= removedAt)
                    break;
                // A walk on this thread cannot end while the thread waits here, so waiting for it
                // would never finish.
                if (thread != self)
                    return false;
            }
            return true;
        });
    }
    return present;
}

bool IVUpdateDistributor::IsReceiverRegistered(IVUpdateReceiver* receiver, bool* active)
{
    if (receiver == nullptr)
        return false;
    CVLightLockGuard guard(m_lock);
    const auto it = m_receivers.find(receiver);
    if (it == m_receivers.end())
        return false;
    if (active != nullptr)
        *active = it->second;
    return true;
}

bool IVUpdateDistributor::SetReceiverActive(IVUpdateReceiver* receiver, bool active, std::size_t* activeCount)
{
    CVLightLockGuard guard(m_lock);
    bool changed = false;
    const auto it = m_receivers.find(receiver);
    // An unknown receiver or an unchanged flag must leave m_activeCount alone, or it would drift
    // from the flags in the map.
    if (it != m_receivers.end() && it->second != active) {
        it->second = active;
        if (active)
            ++m_activeCount;
        else
            --m_activeCount;
        changed = true;
    }
    if (activeCount != nullptr)
        *activeCount = m_activeCount;
    return changed;
}

std::size_t IVUpdateDistributor::GetNumberOfReceivers()
{
    CVLightLockGuard guard(m_lock);
    return m_receivers.size();
}

std::size_t IVUpdateDistributor::GetNumberOfActiveReceivers()
{
    CVLightLockGuard guard(m_lock);
    return m_activeCount;
}

bool IVUpdateDistributor::GetReceivers(ReceiverMap& receivers)
{
    CVLightLockGuard guard(m_lock);
    receivers = m_receivers;
    return true;
}

std::uint64_t IVUpdateDistributor::BeginWalk(ReceiverMap& receivers)
{
    std::lock_guard walks(m_walkMutex);
    GetReceivers(receivers);
    const std::uint64_t walk = m_nextWalk++;
    m_walks.emplace(walk, std::this_thread::get_id());
    return walk;
}

void IVUpdateDistributor::EndWalk(std::uint64_t walk)
{
    {
        std::lock_guard walks(m_walkMutex);
        m_walks.erase(walk);
    }
    // Several removers may wait for different walks, so all of them check again.
    m_walkEnded.notify_all();
}
