/*
 * Keeps worker threads in one vector and the handles to wait on in another, and gives each worker
 * the same stop event. A wait first resumes suspended workers, then blocks on the handles; the
 * running tests poll with a zero time-out. Thread indices are also used on the handle vector, so
 * add threads before foreign handles.
 */
#include "base/utilities/SyncRendezVous.h"

#include "base/platform/win/Kernel.h"

namespace RendezVous {

CSyncRendezVous::CSyncRendezVous()
{
    // Manual-reset and initially unset: one SetEvent reaches all workers and lasts until
    // RemoveAllThreads resets it.
    m_hStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

CSyncRendezVous::~CSyncRendezVous()
{
    SetEvent(m_hStopEvent);
    WaitForAllThreadsHere(INFINITE);
    RemoveAllThreads();
    // Closed last, because RemoveAllThreads still resets the event.
    CloseHandle(m_hStopEvent);
}

bool CSyncRendezVous::AddThread(CBaseThread::ThreadProc pProc, bool bStaySuspended, DWORD_PTR dwParam,
                                const std::string& strName)
{
    if (m_vecHandles.size() >= kMaxHandles)
        return false;
    auto* pThread = new CBaseThread(strName, m_hStopEvent, pProc, bStaySuspended, dwParam);
    // A null handle in the wait would make every wait fail at once, and the destructor
    // would then free records under running threads.
    if (pThread->GetThreadHandle() == nullptr) {
        delete pThread;
        return false;
    }
    m_vecThreads.push_back(pThread);
    m_vecHandles.push_back(pThread->GetThreadHandle());
    return true;
}

bool CSyncRendezVous::AddHandle(HANDLE hHandle)
{
    if (m_vecHandles.size() >= kMaxHandles)
        return false;
    m_vecHandles.push_back(hHandle);
    return true;
}

bool CSyncRendezVous::WaitForAllThreads(DWORD dwTimeoutMs)
{
    return WaitForAllThreadsHere(dwTimeoutMs);
}

bool CSyncRendezVous::WaitForAllThreadsHere(DWORD dwTimeoutMs)
{
    for (auto it = m_vecThreads.rbegin(); it != m_vecThreads.rend(); ++it)
        (*it)->Resume();
    // WaitForMultipleObjects fails on a count of zero, so an empty group counts as finished.
    if (m_vecHandles.empty())
        return true;
    return WaitForMultipleObjects(static_cast<DWORD>(m_vecHandles.size()), m_vecHandles.data(), TRUE, dwTimeoutMs) !=
           WAIT_TIMEOUT;
}

bool CSyncRendezVous::AreThreadsRunning(std::size_t nFirst, std::size_t nLast) const
{
    if (m_vecThreads.empty() || nFirst > nLast || nLast >= m_vecThreads.size())
        return false;
    if (nLast != 0 && !m_vecThreads[nLast]->IsStarted()) {
        bool bAnyStarted = false;
        // With nFirst 1 and nLast 3 this looks at threads 2 and 1; thread 3 was tested above.
        for (std::size_t i = nLast; i-- > nFirst;)
            if (m_vecThreads[i]->IsStarted()) {
                bAnyStarted = true;
                break;
            }
        if (!bAnyStarted)
            return false;
    }
    // Waiting for all with a zero time-out only polls: WAIT_TIMEOUT means at least one handle is
    // still unsignalled.
    return WaitForMultipleObjects(static_cast<DWORD>(nLast - nFirst + 1), m_vecHandles.data() + nFirst, TRUE, 0) ==
           WAIT_TIMEOUT;
}

bool CSyncRendezVous::IsThreadRunning(std::size_t nIndex) const
{
    if (nIndex >= m_vecThreads.size() || !m_vecThreads[nIndex]->IsStarted())
        return false;
    return WaitForSingleObject(m_vecThreads[nIndex]->GetThreadHandle(), 0) == WAIT_TIMEOUT;
}

DWORD CSyncRendezVous::GetThreadExitCode(std::size_t nIndex) const
{
    DWORD dwExitCode = 0;
    if (nIndex >= m_vecThreads.size() || !GetExitCodeThread(m_vecThreads[nIndex]->GetThreadHandle(), &dwExitCode))
        return 0;
    // A thread that has not ended reports STILL_ACTIVE (259).
    return dwExitCode;
}

// Wait for the workers first, as the destructor does. Handles from AddHandle are dropped without
// being closed.
void CSyncRendezVous::RemoveAllThreads()
{
    for (auto it = m_vecThreads.rbegin(); it != m_vecThreads.rend(); ++it)
        delete *it;
    m_vecThreads.clear();
    m_vecHandles.clear();
    ResetEvent(m_hStopEvent);
}

} // namespace RendezVous
