/*
 * Turns HKEY values into records of a registry file, a key id and an access mask.
 * ResolveRegistryKey tries the predefined roots first and asks the locked process-wide table only
 * for other values. Find returns a copy, so a record stays usable after another thread removes its
 * key.
 */
#include "base/platform/win/RegistryKeyTable.h"

namespace kez::win {

RegistryKeyTable& RegistryKeyTable::Instance()
{
    // Never destroyed: keys may still be closed while statics are torn down.
    static RegistryKeyTable* table = new RegistryKeyTable;
    return *table;
}

HKEY RegistryKeyTable::Insert(RegistryKeyRecord record)
{
    std::lock_guard lock(m_mutex);
    // The first key is 0x10000000, the next 0x10000004. The counter moves under the same lock as
    // the insert, so two threads cannot draw one value.
    const std::uintptr_t value = m_next;
    m_next += 4;
    m_keys.emplace(value, std::move(record));
    return reinterpret_cast<HKEY>(value);
}

std::optional<RegistryKeyRecord> RegistryKeyTable::Find(HKEY key) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_keys.find(reinterpret_cast<std::uintptr_t>(key));
    if (it == m_keys.end())
        return std::nullopt;
    return it->second;
}

bool RegistryKeyTable::Remove(HKEY key)
{
    std::lock_guard lock(m_mutex);
    return m_keys.erase(reinterpret_cast<std::uintptr_t>(key)) > 0;
}

std::optional<RegistryRoot> PredefinedRegistryRoot(HKEY key)
{
    if (key == HKEY_CURRENT_USER)
        return RegistryRoot::CurrentUser;
    if (key == HKEY_LOCAL_MACHINE)
        return RegistryRoot::LocalMachine;
    if (key == HKEY_CLASSES_ROOT)
        return RegistryRoot::ClassesRoot;
    return std::nullopt;
}

bool ResolveRegistryKey(HKEY key, RegistryKeyRecord& record)
{
    if (const std::optional<RegistryRoot> root = PredefinedRegistryRoot(key)) {
        record.file = GetRegistryFile(*root);
        record.id = 0;
        record.access = KEY_ALL_ACCESS;
        return true;
    }
    std::optional<RegistryKeyRecord> found = RegistryKeyTable::Instance().Find(key);
    if (!found)
        return false;
    record = std::move(*found);
    return true;
}

} // namespace kez::win
