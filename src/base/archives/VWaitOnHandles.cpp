#include "base/archives/VWaitOnHandles.h"

#include "base/archives/VThreadWaitOnHandles.h"

#include <algorithm>

CVWaitOnHandles::CVWaitOnHandles(const std::string& strThreadName)
{
    m_hCommandEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_hDoneEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_pThread = new CVThreadWaitOnHandles(this, strThreadName);
}

CVWaitOnHandles::~CVWaitOnHandles()
{
    if (m_hCommandEvent != nullptr && m_hDoneEvent != nullptr && m_pThread != nullptr) {
        bool bEnded = !m_pThread->IsRunning();
        if (!bEnded) {
            if (!m_pThread->IsStopRequested(nullptr))
                bEnded = m_pThread->Stop(nullptr, 1);
            else
                // The thread still uses this object's list and events: wait for its end
                // rather than leave it running on a destroyed owner.
                bEnded =
                    WaitForSingleObject(m_pThread->GetThreadHandle(), m_pThread->GetStopTimeoutMs()) != WAIT_TIMEOUT;
            if (bEnded)
                CVWaitOnHandles::OnStopped();
        }
        if (bEnded || m_pThread->GetManager() != nullptr || !m_pThread->CanDeleteItself() ||
            !m_pThread->SetSelfDeleting())
            delete m_pThread;
        m_pThread = nullptr;
    } else {
        delete m_pThread;
        m_pThread = nullptr;
    }
    if (m_hCommandEvent != nullptr)
        CloseHandle(m_hCommandEvent);
    if (m_hDoneEvent != nullptr)
        CloseHandle(m_hDoneEvent);
    m_vecHandles.clear();
}

bool CVWaitOnHandles::IsInitialised() const
{
    return m_hCommandEvent != nullptr && m_hDoneEvent != nullptr && m_pThread != nullptr &&
           m_pThread->GetStopEvent() != nullptr;
}

bool CVWaitOnHandles::Start()
{
    if (!IsInitialised())
        return false;
    if (m_pThread->IsRunning())
        return true;
    if (!OnStart())
        return false;
    // A command left over from a thread that ended without carrying it out.
    ResetEvent(m_hCommandEvent);
    ResetEvent(m_hDoneEvent);
    return m_pThread->Start(nullptr);
}

bool CVWaitOnHandles::Stop()
{
    if (!IsInitialised())
        return false;
    if (!m_pThread->IsRunning())
        return true;
    if (m_pThread->IsStopRequested(nullptr))
        return false;
    if (!m_pThread->Stop(nullptr, 1))
        return false;
    OnStopped();
    return true;
}

bool CVWaitOnHandles::IsRunning() const
{
    return IsInitialised() && m_pThread->IsRunning();
}

bool CVWaitOnHandles::OnStart()
{
    m_vecHandles.clear();
    return true;
}

void CVWaitOnHandles::OnStopped()
{
    m_vecHandles.clear();
}

bool CVWaitOnHandles::OnHandleSignaled(WORD)
{
    return true;
}

bool CVWaitOnHandles::ExecuteCommand()
{
    CVLightLockGuard guard(m_CommandLock);
    if (!IsInitialised())
        m_dwResult = eResultNotInitialised;
    else if (!m_pThread->IsRunning())
        m_dwResult = eResultNotRunning;
    else if (m_pThread->IsStopRequested(nullptr))
        m_dwResult = eResultStopRequested;
    else {
        m_dwResult = eResultOk;
        SetEvent(m_hCommandEvent);
        // The thread's end releases the sender too: it may stop or end on a refused
        // handle before it gets to the command.
        const HANDLE handles[] = {m_hDoneEvent, m_pThread->GetThreadHandle()};
        if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0) {
            ResetEvent(m_hCommandEvent);
            m_dwResult = eResultNotRunning;
        }
    }
    return m_dwResult == eResultOk;
}

bool CVWaitOnHandles::AddHandle(HANDLE hHandle)
{
    if (m_vecHandles.size() >= m_stcwMaxHandles)
        return false;
    m_vecHandles.push_back(hHandle);
    return true;
}

bool CVWaitOnHandles::RemoveHandle(HANDLE hHandle)
{
    if (m_vecHandles.size() <= m_stcwFirstWatchedIndex)
        return false;
    const auto it = std::find(m_vecHandles.begin() + m_stcwFirstWatchedIndex, m_vecHandles.end(), hHandle);
    if (it == m_vecHandles.end())
        return false;
    m_vecHandles.erase(it);
    return true;
}
