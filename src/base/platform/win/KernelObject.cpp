/*
 * Holds what all kernel object kinds share: the process-wide lock, the waiter list of each object,
 * and the table of names that CreateKernelObject searches and fills under that lock. The table has
 * weak pointers, so a name by itself does not keep its object alive.
 */
#include "base/platform/win/KernelObject.h"

#include "base/platform/win/HandleTable.h"

#include <algorithm>
#include <map>
#include <string>

namespace kez::win {

namespace {

// Names of named objects; an entry whose object is gone frees its name.
std::map<std::wstring, std::weak_ptr<KernelObject>>& Names()
{
    // Allocated once and not freed, so it stays usable while static objects are destroyed at exit.
    static auto* names = new std::map<std::wstring, std::weak_ptr<KernelObject>>;
    return *names;
}

void PruneNames()
{
    auto& names = Names();
    std::erase_if(names, [](const auto& entry) { return entry.second.expired(); });
}

} // namespace

std::mutex& KernelLock()
{
    // Never destroyed: threads that end after main still leave their waits through it.
    static auto* lock = new std::mutex;
    return *lock;
}

bool KernelObject::SignalForHandoff(DWORD threadId, DWORD& error)
{
    error = ERROR_INVALID_HANDLE;
    return false;
}

void KernelObject::AddWaiter(KernelWaiter* waiter)
{
    m_waiters.push_back(waiter);
}

void KernelObject::RemoveWaiter(KernelWaiter* waiter)
{
    auto it = std::find(m_waiters.begin(), m_waiters.end(), waiter);
    if (it != m_waiters.end())
        m_waiters.erase(it);
}

void KernelObject::WakeWaiters()
{
    for (KernelWaiter* waiter : m_waiters)
        waiter->wake.notify_one();
}

HANDLE CreateKernelObject(LPCWSTR name, ObjectKind kind, const std::function<std::shared_ptr<KernelObject>()>& make)
{
    std::lock_guard lock(KernelLock());
    const bool named = name != nullptr && *name != L'\0';
    if (named) {
        auto it = Names().find(name);
        if (it != Names().end()) {
            // An expired entry falls through to the creation below, where the new object takes
            // over the name.
            if (std::shared_ptr<KernelObject> existing = it->second.lock()) {
                if (existing->Kind() != kind) {
                    ::SetLastError(ERROR_INVALID_HANDLE);
                    return nullptr;
                }
                HANDLE handle = HandleTable::Instance().Insert(std::move(existing));
                ::SetLastError(ERROR_ALREADY_EXISTS);
                return handle;
            }
        }
    }
    // Runs under KernelLock, so no other thread can claim the name between the search and the
    // entry. The lock is not recursive: make must not take it.
    std::shared_ptr<KernelObject> object = make();
    if (object == nullptr) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (named) {
        // Sweeping at each named creation keeps dead entries from piling up.
        PruneNames();
        Names()[name] = object;
    }
    HANDLE handle = HandleTable::Instance().Insert(std::move(object));
    ::SetLastError(ERROR_SUCCESS);
    return handle;
}

std::shared_ptr<KernelObject> ReferenceObject(HANDLE handle)
{
    std::shared_ptr<KernelObject> object = HandleTable::Instance().Find(handle);
    if (object == nullptr)
        ::SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

} // namespace kez::win
