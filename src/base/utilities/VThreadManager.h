#pragma once

#include "base/platform/win/WinTypes.h"
#include "base/utilities/LightLock.h"

#include <memory>
#include <set>
#include <shared_mutex>
#include <vector>

class CVThreadBase;

// What a managed thread reaches its manager through. The manager's destructor clears the
// pointer under the exclusive lock; a thread calls into its manager only under the shared
// lock and while the pointer is set, so no thread touches a manager that is gone.
struct SVThreadManagerLink
{
    std::shared_mutex mutex;
    class CVThreadManager* manager = nullptr;
};

// Owns a set of thread objects: starts them together behind a start gate, stops them
// together under the longest stop time-out of the set, pauses and continues them, waits
// for them and deletes them. A managed thread object is deleted when its thread ends.
class CVThreadManager
{
public:
    CVThreadManager();
    // Stops every thread (reason 1) and waits up to the longest stop time-out; threads
    // still running after that are released and delete themselves when they end.
    virtual ~CVThreadManager();
    CVThreadManager(const CVThreadManager&) = delete;
    CVThreadManager& operator=(const CVThreadManager&) = delete;

    // On each new thread, just before DoProcessing / after it when the object is handed back.
    virtual void OnThreadStarted(CVThreadBase* pThread) {}
    virtual void OnThreadFinished(CVThreadBase* pThread) {}

    void AddThread(CVThreadBase* pThread);
    bool StartAllThreads(bool bWaitForEnd, std::vector<DWORD>* pThreadIds = nullptr);
    DWORD StartThread(CVThreadBase* pThread, bool bWaitForEnd);
    bool StopAllThreads(BYTE byReason);
    bool StopThread(DWORD dwThreadId, int* piResult, BYTE byReason, bool bWait);
    bool PauseAllThreads(BYTE byPauseCode);
    bool ContinueAllThreads();
    bool PauseThread(DWORD dwThreadId, int* piResult, BYTE byPauseCode);
    bool ContinueThread(DWORD dwThreadId, int* piResult);
    // True when the wait timed out (false when there was nothing to wait for).
    bool WaitForAllThreads(DWORD dwTimeoutMs);
    // True when all ended.
    bool WaitForAllThreads();
    bool AreThreadsRunning();
    bool WaitForThread(DWORD dwThreadId);

    // Only under the lock (GetThreads refuses otherwise).
    CVThreadBase* FindThread(DWORD dwThreadId);
    bool GetThreads(std::set<CVThreadBase*>& threads, bool bOnlyStarted, DWORD dwThreadId);

    void DeleteAllThreads();
    bool RemoveAndDeleteThread(CVThreadBase* pThread);
    // Under the lock. With deferred deletion a running thread becomes self-deleting and an
    // ended one is deleted; without it the object is deleted at once unless its thread
    // still runs, which is then deferred as well.
    bool DetachThread(CVThreadBase* pThread, bool bDeferDeletion);

    CVLightLock& GetLock() { return m_lock; }
    HANDLE GetStartGate() const { return m_hStartGate; }
    std::size_t GetThreadCount() const { return m_setThreads.size(); }

    // The link the manager's threads keep (see SVThreadManagerLink).
    const std::shared_ptr<SVThreadManagerLink>& GetLink() const { return m_pLink; }

protected:
    std::set<CVThreadBase*> m_setThreads;
    HANDLE m_hStartGate;
    CVLightLock m_lock;

private:
    // Further handles to the managed threads that have one, for waits after the lock is
    // left (a thread that ends closes its own handle). Under the lock.
    std::vector<HANDLE> DuplicateThreadHandles() const;

    std::shared_ptr<SVThreadManagerLink> m_pLink;
};
