#pragma once

#include "base/platform/win/KernelObject.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace kez::win {

// Maps handle values to kernel objects. Values come from an increasing counter and are
// never handed out twice, so a handle kept after CloseHandle finds nothing instead of
// some later object.
class HandleTable
{
public:
    static HandleTable& Instance();

    HANDLE Insert(std::shared_ptr<KernelObject> object);
    std::shared_ptr<KernelObject> Find(HANDLE handle) const;
    // The object the handle referred to, or null for an unknown handle; the caller drops
    // the reference outside any lock.
    std::shared_ptr<KernelObject> Remove(HANDLE handle);

private:
    HandleTable() = default;

    mutable std::mutex m_mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> m_objects;
    // Multiples of 4 as on the platform, far from the pseudo handles -1 and -2.
    std::uintptr_t m_next = 4;
};

} // namespace kez::win
