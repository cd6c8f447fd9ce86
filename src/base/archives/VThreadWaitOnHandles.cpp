#include "base/archives/VThreadWaitOnHandles.h"

#include "base/archives/VWaitOnHandles.h"

CVThreadWaitOnHandles::CVThreadWaitOnHandles(CVWaitOnHandles* pOwner, const std::string& strName)
    : CVThread(nullptr, 3, 0, strName, false, false), m_pOwner(pOwner)
{
    m_stopper.Create();
}

CVThreadWaitOnHandles::~CVThreadWaitOnHandles() = default;

DWORD CVThreadWaitOnHandles::DoProcessing()
{
    std::vector<HANDLE>& vecHandles = m_pOwner->m_vecHandles;
    const HANDLE hStop = m_stopper.GetEvent();
    vecHandles.push_back(hStop);
    vecHandles.push_back(m_pOwner->m_hCommandEvent);
    DWORD dwResult = eExitNormal;

    for (;;) {
        if (WaitForSingleObject(hStop, 0) == WAIT_OBJECT_0)
            return dwResult;
        Sleep(0);
        const auto dwCount = static_cast<DWORD>(vecHandles.size());
        const DWORD dwWait = WaitForMultipleObjects(dwCount, vecHandles.data(), FALSE, INFINITE);
        if (dwWait == WAIT_OBJECT_0)
            continue;
        if (dwWait == WAIT_OBJECT_0 + 1) {
            // Signalled handles first, so that a stream of commands does not starve them.
            if (DispatchSignaledHandles(1, dwResult)) {
                m_pOwner->OnCommand();
                SetEvent(m_pOwner->m_hDoneEvent);
            }
            continue;
        }
        if (dwWait >= WAIT_OBJECT_0 + CVWaitOnHandles::m_stcwFirstWatchedIndex && dwWait < WAIT_OBJECT_0 + dwCount) {
            const DWORD dwIndex = dwWait - WAIT_OBJECT_0;
            if (!m_pOwner->OnHandleSignaled(static_cast<WORD>(dwIndex))) {
                dwResult = eExitRefused;
                RequestOwnStop();
            }
            DispatchSignaledHandles(dwIndex, dwResult);
            continue;
        }
        if (dwWait == WAIT_TIMEOUT || dwWait == WAIT_FAILED) {
            dwResult = GetLastError();
            RequestOwnStop();
            continue;
        }
        dwResult = eExitUnexpectedWait;
        RequestOwnStop();
    }
}

bool CVThreadWaitOnHandles::DispatchSignaledHandles(DWORD dwAbove, DWORD& dwResult)
{
    const std::vector<HANDLE>& vecHandles = m_pOwner->m_vecHandles;
    if (vecHandles.empty())
        return true;
    // From the top down: a handler that removes its own handle moves only entries that
    // were visited already.
    for (DWORD dwIndex = static_cast<DWORD>(vecHandles.size()) - 1;
         dwIndex > dwAbove && dwIndex >= CVWaitOnHandles::m_stcwFirstWatchedIndex; --dwIndex) {
        if (!DispatchIndex(dwIndex, dwResult))
            return false;
    }
    return true;
}

bool CVThreadWaitOnHandles::DispatchIndex(DWORD dwIndex, DWORD& dwResult)
{
    const std::vector<HANDLE>& vecHandles = m_pOwner->m_vecHandles;
    if (dwIndex >= vecHandles.size()) {
        dwResult = eExitIndexVanished;
        RequestOwnStop();
        return false;
    }
    if (WaitForSingleObject(vecHandles[dwIndex], 0) != WAIT_OBJECT_0)
        return true;
    if (!m_pOwner->OnHandleSignaled(static_cast<WORD>(dwIndex))) {
        dwResult = eExitRefused;
        RequestOwnStop();
        return false;
    }
    return true;
}
