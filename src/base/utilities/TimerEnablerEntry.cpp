#include "base/utilities/TimerEnablerEntry.h"

#include "base/platform/win/Kernel.h"

STimerEnablerEntry::STimerEnablerEntry(DWORD dwId, DWORD dwInterval, DWORD dwFirstDelay, CTimerEnabler* pOwner,
                                       const std::string& strThreadName, std::shared_ptr<STimerActionGate> pGate)
    : m_dwId(dwId), m_dwInterval(dwInterval), m_dwFirstDelay(dwFirstDelay), m_pOwner(pOwner),
      m_strThreadName(strThreadName), m_pGate(std::move(pGate))
{
}

STimerEnablerEntry::~STimerEnablerEntry()
{
    if (HANDLE hTimer = m_hTimer.load()) {
        CancelWaitableTimer(hTimer);
        CloseHandle(hTimer);
    }
    if (m_hEnableEvent != nullptr)
        CloseHandle(m_hEnableEvent);
}
