#pragma once

#include "base/platform/win/Registry.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace kez::win {

// What an open HKEY stands for: a key of one registry file and the access it was opened
// with. The predefined roots are not in the table.
struct RegistryKeyRecord
{
    std::filesystem::path file;
    std::int64_t id = 0;
    REGSAM access = 0;
};

// The open HKEYs of the process, in the model of the kernel handle table: values come
// from an increasing counter and are never handed out twice, so a key kept after
// RegCloseKey finds nothing instead of a later key.
class RegistryKeyTable
{
public:
    static RegistryKeyTable& Instance();

    HKEY Insert(RegistryKeyRecord record);
    std::optional<RegistryKeyRecord> Find(HKEY key) const;
    bool Remove(HKEY key);

private:
    RegistryKeyTable() = default;

    mutable std::mutex m_mutex;
    std::unordered_map<std::uintptr_t, RegistryKeyRecord> m_keys;
    // Multiples of 4, well apart from kernel handles and from the predefined roots.
    std::uintptr_t m_next = 0x10000000;
};

// The record of an open key, or of a predefined root (its file as the provider names it
// now, the root key, all access); false for any other value.
bool ResolveRegistryKey(HKEY key, RegistryKeyRecord& record);
// The root a predefined key stands for; none for any other handle.
std::optional<RegistryRoot> PredefinedRegistryRoot(HKEY key);

} // namespace kez::win
