#include "base/utilities/VThreadBase.h"

#include "base/platform/win/Kernel.h"
#include "base/utilities/ProcessUtilities.h"
#include "base/utilities/VThreadManager.h"

#include <cerrno>
#include <mutex>
#include <new>
#include <shared_mutex>

struct CVThreadBase::SStartRecord
{
    CVThreadBase* pThread;
    CVThreadManager* pManager;
    std::shared_ptr<SVThreadManagerLink> pLink;
};

CVThreadBase::CVThreadBase(CVThreadManager* pManager, int iPriorityLevel, DWORD dwStackSize, const std::string& strName,
                           bool bCreatePauseAck, bool bSelfDeleting)
    : m_strName(strName), m_pManager(pManager), m_dwStackSize(dwStackSize), m_bSelfDeleting(bSelfDeleting)
{
    m_hRunGate = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    if (bCreatePauseAck)
        m_hPauseAck = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    SetPriority(iPriorityLevel);
    if (m_pManager != nullptr) {
        m_pManagerLink = m_pManager->GetLink();
        m_pManager->AddThread(this);
    }
}

CVThreadBase::~CVThreadBase()
{
    CloseThreadHandle();
    m_pManager = nullptr;
    if (m_hRunGate != nullptr)
        CloseHandle(m_hRunGate);
    if (m_hPauseAck != nullptr)
        CloseHandle(m_hPauseAck);
}

short CVThreadBase::MapPriorityLevel(int iPriorityLevel)
{
    switch (iPriorityLevel) {
    case 1:
        return kez::utils::THREAD_PRIORITY_LOWEST;
    case 2:
        return kez::utils::THREAD_PRIORITY_BELOW_NORMAL;
    case 4:
        return kez::utils::THREAD_PRIORITY_ABOVE_NORMAL;
    case 5:
        return kez::utils::THREAD_PRIORITY_HIGHEST;
    case 6:
        return kez::utils::THREAD_PRIORITY_TIME_CRITICAL;
    case 7:
        return kez::utils::THREAD_PRIORITY_IDLE;
    default:
        return kez::utils::THREAD_PRIORITY_NORMAL;
    }
}

bool CVThreadBase::PrepareStart()
{
    m_byStopReason = 0;
    return CanStart();
}

bool CVThreadBase::Start(int* piResult)
{
    int iResult = eStarted;
    if (IsRunning()) {
        iResult = eStillRunning;
    } else {
        if (m_hThread != nullptr || m_dwThreadId != 0)
            CloseThreadHandle();
        if (!PrepareStart()) {
            iResult = ePrepareStartRefused;
        } else if (auto* pRecord = new (std::nothrow) SStartRecord{this, m_pManager, m_pManagerLink}) {
            m_iEndState = eRunning;
            unsigned uThreadId = 0;
            errno = 0;
            const std::uintptr_t uHandle = _beginthreadex(nullptr, m_dwStackSize, &CVThreadBase::ThreadProc, pRecord,
                                                          CREATE_SUSPENDED, &uThreadId);
            if (uHandle == 0) {
                const int iError = errno;
                delete pRecord;
                m_dwThreadId = 0;
                m_iEndState = eIdle;
                iResult = iError == EAGAIN   ? eNoThreadResources
                          : iError == EINVAL ? eInvalidArgument
                          : iError == EACCES ? eInsufficientResources
                                             : iError;
            } else {
                m_hThread = reinterpret_cast<HANDLE>(uHandle);
                m_dwThreadId = uThreadId;
                SetThreadPriority(m_hThread, m_sPriority);
                // A self-deleting object may be gone once its thread runs.
                HANDLE hThread = m_hThread;
                if (piResult != nullptr)
                    *piResult = eStarted;
                ResumeThread(hThread);
                return true;
            }
        } else {
            iResult = eStartRecordFailed;
        }
    }
    if (piResult != nullptr)
        *piResult = iResult;
    return false;
}

unsigned CVThreadBase::ThreadProc(void* pArgument)
{
    auto* pRecord = static_cast<SStartRecord*>(pArgument);
    CVThreadBase* pThis = pRecord->pThread;
    CVThreadManager* pManager = pRecord->pManager;
    const std::shared_ptr<SVThreadManagerLink> pLink = std::move(pRecord->pLink);
    delete pRecord;

    kez::utils::SetThreadName(GetCurrentThreadId(), pThis->m_strName);
    if (pManager != nullptr) {
        std::shared_lock lock(pLink->mutex);
        if (pLink->manager != nullptr)
            WaitForSingleObject(pLink->manager->GetStartGate(), INFINITE);
    }

    DWORD dwExitCode = 0;
    const bool bHasHandle = pThis->m_hThread != nullptr;
    if (bHasHandle) {
        pThis->OnThreadEnter();
        if (pManager != nullptr) {
            std::shared_lock lock(pLink->mutex);
            if (pLink->manager != nullptr)
                pLink->manager->OnThreadStarted(pThis);
        }
        dwExitCode = pThis->DoProcessing();
    }

    if (pThis->m_pManager != pManager)
        return dwExitCode;
    pThis->m_byPauseCode = 0;

    if (!pThis->EnterHandBack()) {
        delete pThis;
        return dwExitCode;
    }
    if (pManager == nullptr) {
        if (pThis->m_bSelfDeleting)
            delete pThis;
        return dwExitCode;
    }
    std::shared_lock lock(pLink->mutex);
    // The manager waits for threads that are handing themselves back, so it is still there.
    if (pLink->manager != nullptr) {
        if (!pThis->m_bSelfDeleting && bHasHandle)
            pLink->manager->OnThreadFinished(pThis);
        // Also for a self-deleting object: it must leave the set before it goes.
        pLink->manager->RemoveAndDeleteThread(pThis);
    }
    return dwExitCode;
}

bool CVThreadBase::EnterHandBack()
{
    int iExpected = eRunning;
    return m_iEndState.compare_exchange_strong(iExpected, eHandingBack);
}

bool CVThreadBase::Detach()
{
    int iExpected = eRunning;
    if (!m_iEndState.compare_exchange_strong(iExpected, eDetached))
        return false;
    m_bSelfDeleting = true;
    return true;
}

bool CVThreadBase::SetSelfDeleting()
{
    return Detach();
}

bool CVThreadBase::IsInBody() const
{
    const int iState = m_iEndState;
    return (iState == eRunning || iState == eDetached) && IsRunning();
}

bool CVThreadBase::IsRunning() const
{
    return m_hThread != nullptr && WaitForSingleObject(m_hThread, 0) == WAIT_TIMEOUT;
}

bool CVThreadBase::SetPriority(int iPriorityLevel)
{
    const short sPriority = MapPriorityLevel(iPriorityLevel);
    if (sPriority == m_sPriority)
        return true;
    const short sOld = m_sPriority;
    m_sPriority = sPriority;
    if (m_hThread != nullptr && !SetThreadPriority(m_hThread, sPriority)) {
        m_sPriority = sOld;
        return false;
    }
    return true;
}

bool CVThreadBase::CloseThreadHandle()
{
    bool bClosed = true;
    if (m_hThread != nullptr)
        bClosed = CloseHandle(m_hThread) != FALSE;
    m_hThread = nullptr;
    m_dwThreadId = 0;
    return bClosed;
}

bool CVThreadBase::Pause(int* piResult, BYTE byPauseCode)
{
    int iResult = ePauseOk;
    if (m_byPauseCode != 0) {
        iResult = ePauseWrongState;
    } else if (!ResetEvent(m_hRunGate)) {
        iResult = ePauseGateFailed;
    } else {
        const BYTE byCode = byPauseCode != 0 ? byPauseCode : 1;
        m_byPauseCode = byCode;
        OnPaused(byCode);
        // A thread that leaves its body instead of reaching a pause point ends the wait
        // too, even while its hand-back still waits for the manager's lock.
        if (m_hPauseAck != nullptr)
            while (WaitForSingleObject(m_hPauseAck, 100) == WAIT_TIMEOUT && IsInBody()) {
            }
    }
    if (piResult != nullptr)
        *piResult = iResult;
    return iResult == ePauseOk;
}

bool CVThreadBase::Continue(int* piResult)
{
    int iResult = ePauseOk;
    if (m_byPauseCode == 0)
        iResult = ePauseWrongState;
    else if (!ReleasePause())
        iResult = ePauseGateFailed;
    if (piResult != nullptr)
        *piResult = iResult;
    return iResult == ePauseOk;
}

bool CVThreadBase::ReleasePause()
{
    const bool bStanding = m_bStandingAtPausePoint;
    if (bStanding)
        OnBeforeContinue();
    const BYTE byCode = m_byPauseCode;
    m_byPauseCode = 0;
    // The waits to see woken: a thread that pauses itself again at once waits anew, and the
    // release must not wait for that wake too.
    const unsigned uiWaits = m_uiGateWaits.load();
    // Cleared before the gate opens: once open, the thread may stand at its next pause point.
    m_bStandingAtPausePoint = false;
    if (!SetEvent(m_hRunGate)) {
        m_byPauseCode = byCode;
        m_bStandingAtPausePoint = bStanding;
        if (bStanding)
            OnWaitingInPause();
        return false;
    }
    if (GetCurrentThreadId() != m_dwThreadId)
        while (static_cast<int>(m_uiGateWakes.load() - uiWaits) < 0 && IsInBody())
            Sleep(0);
    OnContinued();
    return true;
}

void CVThreadBase::PausePoint()
{
    if (m_byPauseCode == 0)
        return;
    OnWaitingInPause();
    m_bStandingAtPausePoint = true;
    ++m_uiGateWaits;
    if (m_hPauseAck != nullptr)
        SignalObjectAndWait(m_hPauseAck, m_hRunGate, INFINITE, FALSE);
    else
        WaitForSingleObject(m_hRunGate, INFINITE);
    m_bStandingAtPausePoint = false;
    ++m_uiGateWakes;
}

void CVThreadBase::RequestStop()
{
    SetStopper();
    if (m_byPauseCode != 0)
        ReleasePause();
}
