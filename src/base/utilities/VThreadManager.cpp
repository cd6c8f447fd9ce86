#include "base/utilities/VThreadManager.h"

#include "base/platform/win/Kernel.h"
#include "base/utilities/VThreadBase.h"

#include <algorithm>
#include <chrono>
#include <mutex>

namespace {

// Waits until every handle is signalled or the time is up. The platform waits for at
// most 64 handles at once; since a thread's end is for good, waiting for one group after
// the other is the same as waiting for all together.
DWORD WaitForAll(const std::vector<HANDLE>& handles, DWORD dwTimeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(dwTimeoutMs);
    DWORD dwResult = WAIT_OBJECT_0;
    for (std::size_t first = 0; first < handles.size(); first += MAXIMUM_WAIT_OBJECTS) {
        const auto count = static_cast<DWORD>(std::min<std::size_t>(MAXIMUM_WAIT_OBJECTS, handles.size() - first));
        DWORD dwWait = dwTimeoutMs;
        if (dwTimeoutMs != INFINITE) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            dwWait = left > 0 ? static_cast<DWORD>(left) : 0;
        }
        dwResult = WaitForMultipleObjects(count, handles.data() + first, TRUE, dwWait);
        if (dwResult == WAIT_TIMEOUT || dwResult == WAIT_FAILED)
            return dwResult;
    }
    return dwResult;
}

void CloseAll(const std::vector<HANDLE>& handles)
{
    for (HANDLE h : handles)
        CloseHandle(h);
}

} // namespace

CVThreadManager::CVThreadManager() : m_pLink(std::make_shared<SVThreadManagerLink>())
{
    m_hStartGate = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    m_pLink->manager = this;
}

CVThreadManager::~CVThreadManager()
{
    DeleteAllThreads();
    {
        // Waits for threads that are inside a call to this manager.
        std::unique_lock lock(m_pLink->mutex);
        m_pLink->manager = nullptr;
    }
    if (m_hStartGate != nullptr)
        CloseHandle(m_hStartGate);
}

std::vector<HANDLE> CVThreadManager::DuplicateThreadHandles() const
{
    std::vector<HANDLE> handles;
    for (CVThreadBase* pThread : m_setThreads)
        if (pThread->m_hThread != nullptr)
            if (HANDLE h = kez::win::DuplicateObjectHandle(pThread->m_hThread))
                handles.push_back(h);
    return handles;
}

void CVThreadManager::AddThread(CVThreadBase* pThread)
{
    CVLightLockGuard guard(m_lock);
    m_setThreads.insert(pThread);
}

bool CVThreadManager::StartAllThreads(bool bWaitForEnd, std::vector<DWORD>* pThreadIds)
{
    ResetEvent(m_hStartGate);
    bool bAllStarted = true;
    std::vector<HANDLE> handles;
    {
        CVLightLockGuard guard(m_lock);
        for (CVThreadBase* pThread : m_setThreads) {
            if (!pThread->Start(nullptr)) {
                bAllStarted = false;
                continue;
            }
            if (HANDLE h = kez::win::DuplicateObjectHandle(pThread->m_hThread))
                handles.push_back(h);
            if (pThreadIds != nullptr)
                pThreadIds->push_back(pThread->m_dwThreadId);
        }
    }
    SetEvent(m_hStartGate);
    if (bWaitForEnd && !handles.empty())
        WaitForAll(handles, INFINITE);
    CloseAll(handles);
    return bAllStarted;
}

DWORD CVThreadManager::StartThread(CVThreadBase* pThread, bool bWaitForEnd)
{
    CVLightLockGuard guard(m_lock);
    if (m_setThreads.count(pThread) == 0)
        return 0;
    ResetEvent(m_hStartGate);
    if (!pThread->Start(nullptr)) {
        SetEvent(m_hStartGate);
        return 0;
    }
    HANDLE hThread = kez::win::DuplicateObjectHandle(pThread->m_hThread);
    const DWORD dwThreadId = pThread->m_dwThreadId;
    guard.Leave();
    SetEvent(m_hStartGate);
    if (bWaitForEnd && hThread != nullptr)
        WaitForSingleObject(hThread, INFINITE);
    if (hThread != nullptr)
        CloseHandle(hThread);
    return dwThreadId;
}

bool CVThreadManager::StopAllThreads(BYTE byReason)
{
    std::vector<HANDLE> handles;
    DWORD dwLongest = 0;
    {
        CVLightLockGuard guard(m_lock);
        if (m_setThreads.empty())
            return true;
        for (CVThreadBase* pThread : m_setThreads) {
            if (pThread->m_hThread == nullptr)
                continue;
            dwLongest = std::max(dwLongest, pThread->GetStopTimeoutMs());
            pThread->Stop(nullptr, byReason);
            if (HANDLE h = kez::win::DuplicateObjectHandle(pThread->m_hThread))
                handles.push_back(h);
        }
    }
    if (handles.empty())
        return true;
    const DWORD dwResult = WaitForAll(handles, dwLongest);
    CloseAll(handles);
    if (dwResult != WAIT_TIMEOUT || dwLongest == 0)
        return true;

    CVLightLockGuard guard(m_lock);
    const std::set<CVThreadBase*> threads = m_setThreads;
    for (CVThreadBase* pThread : threads) {
        if (pThread->m_hThread == nullptr)
            continue;
        pThread->OnStopTimedOut();
        DWORD dwExitCode = 0;
        GetExitCodeThread(pThread->m_hThread, &dwExitCode);
        DetachThread(pThread, true);
    }
    return true;
}

bool CVThreadManager::StopThread(DWORD dwThreadId, int* piResult, BYTE byReason, bool bWait)
{
    CVLightLockGuard guard(m_lock);
    CVThreadBase* pThread = FindThread(dwThreadId);
    if (pThread == nullptr) {
        if (piResult != nullptr)
            *piResult = 1;
        return false;
    }
    if (piResult != nullptr)
        *piResult = 0;
    const bool bStopped = pThread->Stop(nullptr, byReason);
    HANDLE hThread =
        bWait && pThread->m_hThread != nullptr ? kez::win::DuplicateObjectHandle(pThread->m_hThread) : nullptr;
    guard.Leave();
    if (hThread != nullptr) {
        WaitForSingleObject(hThread, INFINITE);
        CloseHandle(hThread);
    }
    return bStopped;
}

bool CVThreadManager::PauseAllThreads(BYTE byPauseCode)
{
    CVLightLockGuard guard(m_lock);
    for (CVThreadBase* pThread : m_setThreads)
        if (pThread->m_byPauseCode == 0)
            pThread->Pause(nullptr, byPauseCode);
    return true;
}

bool CVThreadManager::ContinueAllThreads()
{
    CVLightLockGuard guard(m_lock);
    for (CVThreadBase* pThread : m_setThreads)
        if (pThread->m_byPauseCode != 0)
            pThread->Continue(nullptr);
    return true;
}

bool CVThreadManager::PauseThread(DWORD dwThreadId, int* piResult, BYTE byPauseCode)
{
    CVLightLockGuard guard(m_lock);
    CVThreadBase* pThread = FindThread(dwThreadId);
    if (pThread == nullptr) {
        if (piResult != nullptr)
            *piResult = CVThreadBase::ePauseNoObject;
        return false;
    }
    return pThread->Pause(piResult, byPauseCode);
}

bool CVThreadManager::ContinueThread(DWORD dwThreadId, int* piResult)
{
    CVLightLockGuard guard(m_lock);
    CVThreadBase* pThread = FindThread(dwThreadId);
    if (pThread == nullptr) {
        if (piResult != nullptr)
            *piResult = CVThreadBase::ePauseNoObject;
        return false;
    }
    return pThread->Continue(piResult);
}

bool CVThreadManager::WaitForAllThreads(DWORD dwTimeoutMs)
{
    std::vector<HANDLE> handles;
    {
        CVLightLockGuard guard(m_lock);
        handles = DuplicateThreadHandles();
    }
    if (handles.empty())
        return false;
    const DWORD dwResult = WaitForAll(handles, dwTimeoutMs);
    CloseAll(handles);
    return dwResult == WAIT_TIMEOUT;
}

bool CVThreadManager::WaitForAllThreads()
{
    return !WaitForAllThreads(INFINITE);
}

bool CVThreadManager::AreThreadsRunning()
{
    return WaitForAllThreads(0);
}

bool CVThreadManager::WaitForThread(DWORD dwThreadId)
{
    HANDLE hThread = nullptr;
    {
        CVLightLockGuard guard(m_lock);
        CVThreadBase* pThread = FindThread(dwThreadId);
        if (pThread != nullptr && pThread->m_hThread != nullptr)
            hThread = kez::win::DuplicateObjectHandle(pThread->m_hThread);
    }
    if (hThread != nullptr) {
        WaitForSingleObject(hThread, INFINITE);
        CloseHandle(hThread);
    }
    return true;
}

CVThreadBase* CVThreadManager::FindThread(DWORD dwThreadId)
{
    std::set<CVThreadBase*> threads;
    if (!GetThreads(threads, true, dwThreadId) || threads.empty())
        return nullptr;
    return *threads.begin();
}

bool CVThreadManager::GetThreads(std::set<CVThreadBase*>& threads, bool bOnlyStarted, DWORD dwThreadId)
{
    if (m_lock.GetCount() <= 0)
        return false;
    threads.clear();
    if (!bOnlyStarted) {
        threads = m_setThreads;
        return true;
    }
    for (CVThreadBase* pThread : m_setThreads) {
        if (pThread->m_dwThreadId == 0)
            continue;
        if (dwThreadId == 0) {
            threads.insert(pThread);
        } else if (pThread->m_dwThreadId == dwThreadId) {
            threads.insert(pThread);
            break;
        }
    }
    return true;
}

void CVThreadManager::DeleteAllThreads()
{
    StopAllThreads(1);
    for (;;) {
        {
            CVLightLockGuard guard(m_lock);
            const std::set<CVThreadBase*> threads = m_setThreads;
            for (CVThreadBase* pThread : threads)
                if (!pThread->IsHandingBack())
                    DetachThread(pThread, true);
            if (m_setThreads.empty())
                return;
        }
        // Threads that are handing themselves back need the lock to leave the set.
        Sleep(1);
    }
}

bool CVThreadManager::RemoveAndDeleteThread(CVThreadBase* pThread)
{
    CVLightLockGuard guard(m_lock);
    if (m_setThreads.erase(pThread) == 0)
        return false;
    delete pThread;
    return true;
}

bool CVThreadManager::DetachThread(CVThreadBase* pThread, bool bDeferDeletion)
{
    if (m_setThreads.count(pThread) == 0)
        return false;
    // A thread that is handing itself back removes and deletes itself once it has the lock.
    if (pThread->IsHandingBack())
        return true;
    m_setThreads.erase(pThread);
    // Deleting an object whose thread still runs would pull it from under its thread, so
    // that deletion is always deferred.
    if (!pThread->Detach())
        delete pThread;
    return true;
}
