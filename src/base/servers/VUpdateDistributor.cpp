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
    CVLightLockGuard guard(m_lock);
    const auto it = m_receivers.find(receiver);
    const bool present = it != m_receivers.end();
    if (present) {
        receiver->m_pDistributor = nullptr;
        if (it->second)
            --m_activeCount;
        m_receivers.erase(it);
    }
    if (activeCount != nullptr)
        *activeCount = m_activeCount;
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
