#pragma once

#include "base/platform/win/KernelObject.h"

#include <sys/types.h>

namespace kez::win {

// A child process behind a handle, signalled when it has ended. A reaper thread per
// child waits for the end without reaping first, so that until this object has recorded
// the end the process id cannot pass to another process and TerminateProcess can never
// hit a stranger.
// A process that is no child of ours is opened through a process descriptor (pidfd): the
// descriptor stays bound to that process even after its id passes to another, so the
// signal of Terminate reaches it or nothing.
class KernelProcess : public KernelObject
{
public:
    explicit KernelProcess(pid_t pid);
    // An opened process behind its descriptor, which the object then owns.
    KernelProcess(pid_t pid, int processDescriptor);
    ~KernelProcess() override;

    // Starts the reaper thread; false when it cannot be started.
    static bool Watch(const std::shared_ptr<KernelProcess>& process);
    // For an opened process: a thread notes its end, and stops once the object is gone.
    static bool WatchOpened(const std::shared_ptr<KernelProcess>& process);

    // With KernelLock held.
    bool IsSignalledFor(DWORD threadId) const override { return m_ended; }
    pid_t ProcessId() const { return m_pid; }
    DWORD ExitCode() const { return m_ended ? m_exitCode : STILL_ACTIVE; }
    // Sends SIGKILL and records the exit code; false with ERROR_ACCESS_DENIED once ended.
    bool Terminate(UINT exitCode, DWORD& error);

private:
    void Reap();
    void MarkEnded();
    int SendKill() const;

    const pid_t m_pid;
    DWORD m_exitCode = STILL_ACTIVE;
    bool m_ended = false;
    bool m_terminated = false;
    UINT m_terminateCode = 0;
    const int m_processDescriptor = -1;
};

} // namespace kez::win
