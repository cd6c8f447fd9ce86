#include "base/archives/VWaitOnThreads.h"

#include "base/utilities/VThreadBase.h"

CVWaitOnThreads::CVWaitOnThreads(const std::string& strThreadName) : CVWaitOnHandles(strThreadName) {}

CVWaitOnThreads::~CVWaitOnThreads()
{
    Stop();
    m_mapThreads.clear();
}

bool CVWaitOnThreads::OnStart()
{
    m_mapThreads.clear();
    ClearHandles();
    return true;
}

void CVWaitOnThreads::OnStopped()
{
    ClearHandles();
    for (auto it = m_mapThreads.begin(); it != m_mapThreads.end(); it = m_mapThreads.erase(it)) {
        CVThreadBase* pThread = it->second;
        OnThreadEnded(it->first, pThread);
        if (pThread->IsRunning() && !pThread->IsStopRequested(nullptr))
            pThread->Stop(nullptr, 1);
        // One whose thread still runs is left alive and forgotten.
        if (!pThread->IsRunning())
            delete pThread;
    }
    ClearHandles();
    m_mapThreads.clear();
}

bool CVWaitOnThreads::OnHandleSignaled(WORD wIndex)
{
    const std::vector<HANDLE>& vecHandles = GetHandles();
    if (wIndex < m_stcwFirstWatchedIndex || wIndex >= vecHandles.size() || vecHandles[wIndex] == nullptr)
        return true;
    const HANDLE hThread = vecHandles[wIndex];
    const auto it = m_mapThreads.find(hThread);
    if (it != m_mapThreads.end()) {
        CVThreadBase* pThread = it->second;
        OnThreadEnded(hThread, pThread);
        m_mapThreads.erase(it);
        delete pThread;
    }
    RemoveHandle(hThread);
    return true;
}

void CVWaitOnThreads::OnThreadEnded(HANDLE, CVThreadBase*) {}

bool CVWaitOnThreads::AddThread(CVThreadBase* pThread)
{
    if (pThread == nullptr || pThread->IsSelfDeleting() || pThread->CanDeleteItself())
        return false;
    const HANDLE hThread = pThread->GetThreadHandle();
    if (hThread == nullptr || !AddHandle(hThread))
        return false;
    if (!m_mapThreads.emplace(hThread, pThread).second) {
        RemoveHandle(hThread);
        return false;
    }
    return true;
}
