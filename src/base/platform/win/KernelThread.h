#pragma once

#include "base/platform/win/KernelObject.h"

#include <condition_variable>
#include <cstddef>
#include <memory>

namespace kez::win {

// A thread of the system behind a handle. The handle is signalled once the routine has
// returned and the thread's mutexes were abandoned; the routine's result is the exit
// code. A suspend count above 0 holds the routine back before it starts.
class KernelThread : public KernelObject
{
public:
    using Routine = DWORD (*)(void*);

    explicit KernelThread(bool suspended);

    // Creates the system thread and waits until its id is known; an errno value on
    // failure (EAGAIN: no resources, EINVAL: bad stack size), 0 on success.
    static int Launch(const std::shared_ptr<KernelThread>& thread, std::size_t stackSize, Routine routine,
                      void* parameter);

    // With KernelLock held.
    bool IsSignalledFor(DWORD threadId) const override { return m_ended; }
    DWORD ThreadId() const { return m_threadId; }
    DWORD ExitCode() const { return m_ended ? m_exitCode : STILL_ACTIVE; }
    bool Ended() const { return m_ended; }
    // The previous suspend count; the routine starts when it reaches 0.
    DWORD Resume();
    int Priority() const { return m_priority; }
    // Keeps the priority and applies it while the thread lives (best effort).
    void SetPriority(int priority);

    // The object of the calling thread when it is one of ours, else null.
    static KernelThread* Current();

private:
    struct StartRecord;
    static void* Main(void* record);

    std::condition_variable m_changed;
    DWORD m_threadId = 0;
    DWORD m_suspendCount;
    DWORD m_exitCode = STILL_ACTIVE;
    bool m_ended = false;
    int m_priority = 0;
};

// Applies a platform thread priority to a live thread of this process as its nice value;
// refusals of the system are ignored.
void ApplyThreadPriority(DWORD threadId, int priority);

} // namespace kez::win
