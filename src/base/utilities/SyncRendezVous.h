#pragma once

#include "base/utilities/BaseThread.h"

#include <vector>

namespace RendezVous {

// Runs a group of up to 64 plain thread procedures with a shared stop event and waits on
// the caller's thread until all have ended. The vectors are not locked: the owner's
// thread alone adds, starts, tests and removes.
class CSyncRendezVous
{
public:
    static constexpr std::size_t kMaxHandles = MAXIMUM_WAIT_OBJECTS;

    CSyncRendezVous();
    // Sets the stop event, starts the workers still suspended so that they see it, waits
    // without limit for all, then removes them.
    virtual ~CSyncRendezVous();
    CSyncRendezVous(const CSyncRendezVous&) = delete;
    CSyncRendezVous& operator=(const CSyncRendezVous&) = delete;

    // Starts every worker not started yet (last to first) and waits for all handles up to
    // the time-out; true unless the wait timed out (a failed wait is no time-out).
    virtual bool WaitForAllThreads(DWORD dwTimeoutMs);

    // False when 64 handles are held, or when the thread cannot be created.
    bool AddThread(CBaseThread::ThreadProc pProc, bool bStaySuspended, DWORD_PTR dwParam, const std::string& strName);
    // The handle is not owned; false when 64 handles are held.
    bool AddHandle(HANDLE hHandle);

    // Whether a thread from first to last still runs (a suspended one counts); false when
    // none between them was started, or for a range outside the threads.
    bool AreThreadsRunning(std::size_t nFirst, std::size_t nLast) const;
    bool IsThreadRunning(std::size_t nIndex) const;
    // 0 when it cannot be read.
    DWORD GetThreadExitCode(std::size_t nIndex) const;
    // Deletes the records last to first and resets the stop event.
    void RemoveAllThreads();

    HANDLE GetStopEvent() const { return m_hStopEvent; }
    std::size_t GetThreadCount() const { return m_vecThreads.size(); }
    CBaseThread* GetThread(std::size_t nIndex) const
    {
        return nIndex < m_vecThreads.size() ? m_vecThreads[nIndex] : nullptr;
    }

protected:
    // The synchronous wait itself, for the asynchronous form's helper.
    bool WaitForAllThreadsHere(DWORD dwTimeoutMs);

    std::vector<HANDLE> m_vecHandles;
    std::vector<CBaseThread*> m_vecThreads;
    HANDLE m_hStopEvent;
};

} // namespace RendezVous
