#pragma once

#include "base/platform/win/KernelObject.h"

#include <chrono>
#include <optional>
#include <semaphore.h>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace kez::win {

// A POSIX named semaphore of this user behind a handle. Its count lives in the system,
// not under KernelLock, so the common wait machinery never sees it signalled: a wait
// for it alone takes a unit directly (TakeUntil), and waits that combine it with other
// objects are refused. The handle that created the name removes it when the object goes,
// unless the name has passed to another semaphore meanwhile.
class KernelNamedSemaphore : public KernelObject
{
public:
    // Owns the open semaphore; creator marks the object whose end removes the name.
    KernelNamedSemaphore(sem_t* semaphore, std::string posixName, LONG maximumCount, bool creator, dev_t device,
                         ino_t inode);
    ~KernelNamedSemaphore() override;

    bool IsSignalledFor(DWORD threadId) const override { return false; }

    enum class TakeResult
    {
        Taken,
        TimedOut,
        Failed,
    };
    // Takes one unit, waiting until the deadline (none: without limit); a deadline in the
    // past tries once. Failed sets last error.
    TakeResult TakeUntil(const std::optional<std::chrono::steady_clock::time_point>& deadline);

    // Adds count units; ERROR_INVALID_PARAMETER for count <= 0, ERROR_TOO_MANY_POSTS when the
    // count seen before would pass the maximum this handle knows.
    bool Release(LONG count, LONG* previousCount, DWORD& error);

private:
    sem_t* const m_semaphore;
    const std::string m_posixName;
    const LONG m_maximum;
    const bool m_creator;
    const pid_t m_creatorProcess;
    const dev_t m_device;
    const ino_t m_inode;
};

// Creates the named semaphore anew (see CreateSemaphoreW); null with last error set.
HANDLE CreateNamedSemaphore(std::wstring_view name, LONG initialCount, LONG maximumCount);
// Opens an existing one of this user (see OpenSemaphoreW); null with last error set.
HANDLE OpenNamedSemaphore(std::wstring_view name);

// The file that backs a POSIX named semaphore ("/name" -> "/dev/shm/sem.name").
std::string NamedSemaphoreFile(const std::string& posixName);

} // namespace kez::win
