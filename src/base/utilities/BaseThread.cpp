/*
 * Owns the handle of a thread that is created suspended and set running at most once through
 * Resume, whether by the constructor, StartAndWait or an owner.
 */
#include "base/utilities/BaseThread.h"

#include "base/platform/win/Kernel.h"
#include "base/utilities/ProcessUtilities.h"

namespace RendezVous {

CBaseThread::CBaseThread(const std::string& strName, HANDLE hStopEvent, ThreadProc pProc, bool bStaySuspended,
                         DWORD_PTR dwParam)
    : m_dwParam(dwParam), m_hStopEvent(hStopEvent), m_strName(strName)
{
    unsigned uThreadId = 0;
    // Suspended at first, so that the id and priority are in place before the procedure reads the
    // record it gets.
    m_hThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, pProc, this, CREATE_SUSPENDED, &uThreadId));
    if (m_hThread == nullptr)
        return;
    m_dwThreadId = uThreadId;
    SetThreadPriority(m_hThread, kez::utils::THREAD_PRIORITY_NORMAL);
    if (!bStaySuspended)
        Resume();
}

CBaseThread::~CBaseThread()
{
    if (m_hThread != nullptr)
        CloseHandle(m_hThread);
}

void CBaseThread::Resume()
{
    // A repeated call does nothing, so StartAndWait after an earlier Resume just waits.
    if (m_bStarted || m_hThread == nullptr)
        return;
    m_bStarted = true;
    ResumeThread(m_hThread);
}

bool CBaseThread::StartAndWait(DWORD dwTimeoutMs)
{
    Resume();
    return WaitForSingleObject(m_hThread, dwTimeoutMs) != WAIT_TIMEOUT;
}

} // namespace RendezVous
