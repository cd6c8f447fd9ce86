/*
 * Hands out handle values and keeps a shared reference to the object behind each one, all under
 * one mutex. Find copies the reference, so the object outlives a Remove by another thread for as
 * long as the finder holds it.
 */
#include "base/platform/win/HandleTable.h"

namespace kez::win {

HandleTable& HandleTable::Instance()
{
    // Never destroyed: threads may still close handles while statics are torn down.
    static HandleTable* table = new HandleTable;
    return *table;
}

HANDLE HandleTable::Insert(std::shared_ptr<KernelObject> object)
{
    std::lock_guard lock(m_mutex);
    const std::uintptr_t value = m_next;
    m_next += 4;
    m_objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> HandleTable::Find(HANDLE handle) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it != m_objects.end() ? it->second : nullptr;
}

std::shared_ptr<KernelObject> HandleTable::Remove(HANDLE handle)
{
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == m_objects.end())
        return nullptr;
    // Moved out before the erase, so erasing cannot run the object's destructor while m_mutex is
    // held.
    std::shared_ptr<KernelObject> object = std::move(it->second);
    m_objects.erase(it);
    return object;
}

} // namespace kez::win
