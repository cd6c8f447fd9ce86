#include "base/platform/win/MessageTargetTable.h"

namespace kez::win {

MessageTargetTable::Slot::Slot(std::shared_ptr<IWindowTarget> target, HWND hwnd, DWORD threadId)
    : m_target(std::move(target)), m_hwnd(hwnd), m_threadId(threadId)
{
}

DWORD MessageTargetTable::Slot::Post(const MSG& msg)
{
    std::lock_guard lock(m_gate);
    return m_attached ? m_target->Post(msg) : ERROR_INVALID_WINDOW_HANDLE;
}

DWORD MessageTargetTable::Slot::SendNotify(const MSG& msg)
{
    std::lock_guard lock(m_gate);
    return m_attached ? m_target->SendNotify(msg) : ERROR_INVALID_WINDOW_HANDLE;
}

bool MessageTargetTable::Slot::IsAttached() const
{
    std::lock_guard lock(m_gate);
    return m_attached;
}

bool MessageTargetTable::Slot::Detach()
{
    {
        std::lock_guard lock(m_gate);
        if (!m_attached)
            return false;
        m_attached = false;
    }
    // Outside the gate: discarding runs the deleters, which may post again.
    m_target->Detached();
    return true;
}

MessageTargetTable& MessageTargetTable::Instance()
{
    static MessageTargetTable* table = new MessageTargetTable;
    return *table;
}

HWND MessageTargetTable::AddWindow(std::shared_ptr<IWindowTarget> target, DWORD ownerThreadId)
{
    if (!target)
        return nullptr;
    std::lock_guard lock(m_mutex);
    const std::uintptr_t value = m_next;
    m_next += 2;
    const HWND hwnd = reinterpret_cast<HWND>(value);
    m_windows.emplace(value, std::make_shared<Slot>(std::move(target), hwnd, ownerThreadId));
    return hwnd;
}

std::shared_ptr<MessageTargetTable::Slot> MessageTargetTable::RemoveWindow(HWND hwnd)
{
    std::shared_ptr<Slot> slot;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
        if (it == m_windows.end())
            return nullptr;
        slot = std::move(it->second);
        m_windows.erase(it);
    }
    slot->Detach();
    return slot;
}

std::shared_ptr<MessageTargetTable::Slot> MessageTargetTable::FindWindow(HWND hwnd) const
{
    if (!hwnd)
        return nullptr;
    std::lock_guard lock(m_mutex);
    auto it = m_windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it != m_windows.end() ? it->second : nullptr;
}

bool MessageTargetTable::AddThread(DWORD threadId, std::shared_ptr<IWindowTarget> target)
{
    if (!target)
        return false;
    std::lock_guard lock(m_mutex);
    return m_threads.emplace(threadId, std::make_shared<Slot>(std::move(target), nullptr, threadId)).second;
}

std::shared_ptr<MessageTargetTable::Slot> MessageTargetTable::RemoveThread(DWORD threadId)
{
    std::shared_ptr<Slot> slot;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_threads.find(threadId);
        if (it == m_threads.end())
            return nullptr;
        slot = std::move(it->second);
        m_threads.erase(it);
    }
    slot->Detach();
    return slot;
}

std::shared_ptr<MessageTargetTable::Slot> MessageTargetTable::FindThread(DWORD threadId) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_threads.find(threadId);
    return it != m_threads.end() ? it->second : nullptr;
}

} // namespace kez::win
