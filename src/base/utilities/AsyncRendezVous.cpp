/*
 * Resumes the workers on the calling thread, then has a helper thread wait for them and post the
 * outcome to the window. The helper reaches this object through the pointer in its record, so
 * DeleteHelper joins it before the next run changes the time-out and before the object goes away.
 */
#include "base/utilities/AsyncRendezVous.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/ProcessUtilities.h"

namespace RendezVous {

CAsyncRendezVous::CAsyncRendezVous(UINT uMessage, HWND hWnd, LPARAM lParam)
    : m_hWnd(hWnd), m_uMessage(uMessage), m_lParam(lParam)
{
}

CAsyncRendezVous::~CAsyncRendezVous()
{
    // Signalled before the join, so that workers watching the event can end early.
    SetEvent(m_hStopEvent);
    DeleteHelper();
}

void CAsyncRendezVous::DeleteHelper()
{
    if (m_pHelper == nullptr)
        return;
    // The record is the helper's own argument, so it may be deleted only once the thread has
    // ended.
    WaitForSingleObject(m_pHelper->GetThreadHandle(), INFINITE);
    delete m_pHelper;
    m_pHelper = nullptr;
}

bool CAsyncRendezVous::WaitForAllThreads(DWORD dwTimeoutMs)
{
    DeleteHelper();
    m_dwTimeoutMs = dwTimeoutMs;
    // Started here, so the helper only waits and the records are written by this thread.
    for (auto it = m_vecThreads.rbegin(); it != m_vecThreads.rend(); ++it)
        (*it)->Resume();
    m_pHelper = new CBaseThread("CAsyncRendezVousHelperThread", m_hStopEvent, &CAsyncRendezVous::HelperProc, false,
                                reinterpret_cast<DWORD_PTR>(this));
    return true;
}

unsigned CAsyncRendezVous::HelperProc(void* pRecord)
{
    auto* pHelper = static_cast<CBaseThread*>(pRecord);
    kez::utils::SetThreadName(GetCurrentThreadId(), pHelper->GetName());
    auto* pThis = reinterpret_cast<CAsyncRendezVous*>(pHelper->GetParam());
    const bool bAllEnded = pThis->WaitForAllThreadsHere(pThis->m_dwTimeoutMs);
    // Read once, so the check and the post use the same handle.
    const HWND hWnd = pThis->m_hWnd;
    if (IsWindow(hWnd))
        PostMessageW(hWnd, pThis->m_uMessage, bAllEnded ? 1 : 0, pThis->m_lParam);
    return 0;
}

} // namespace RendezVous
