#include "base/utilities/TimerEnabler.h"

#include "base/platform/win/Kernel.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/ProcessUtilities.h"
#include "base/utilities/ProcessorFrequency.h"

#include <new>

namespace {

// The gate of the enabler whose action runs on this thread, so that an action that
// destroys its own enabler does not wait for itself.
thread_local const STimerActionGate* t_pActionGate = nullptr;

LONGLONG DelayDueTime(DWORD dwDelayMs)
{
    return dwDelayMs == 0 ? -1 : -static_cast<LONGLONG>(dwDelayMs) * 10000;
}

bool ArmTimer(HANDLE hTimer, LONGLONG llDueTime)
{
    LARGE_INTEGER dueTime;
    dueTime.QuadPart = llDueTime;
    return SetWaitableTimer(hTimer, &dueTime, 0, nullptr, nullptr, FALSE) != FALSE;
}

bool IsSignalled(HANDLE hEvent)
{
    return WaitForSingleObject(hEvent, 0) == WAIT_OBJECT_0;
}

// Makes a timer's thread leave its wait at once, when the thread has its timer yet.
void ExpireAtOnce(STimerEnablerEntry& entry)
{
    if (HANDLE hTimer = entry.m_hTimer.load())
        if (!ArmTimer(hTimer, -1))
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
}

LONGLONG CounterFrequency()
{
    // The frequency singleton is created without a lock; threads that start together
    // must not create it twice.
    static std::once_flag s_created;
    std::call_once(s_created, [] { CProcessorFrequency::GetFrequency(); });
    const LONGLONG llFrequency = CProcessorFrequency::GetFrequencyValue();
    return llFrequency != 0 ? llFrequency : CProcessorFrequency::GetFrequency();
}

} // namespace

CTimerEnabler::CTimerEnabler(const std::string& strName)
    : m_strName(strName), m_pGate(std::make_shared<STimerActionGate>())
{
}

CTimerEnabler::~CTimerEnabler()
{
    RemoveAllTimersAndWait();
}

void CTimerEnabler::RemoveAllTimersAndWait()
{
    RemoveAllTimers();
    std::unique_lock lock(m_pGate->mutex);
    m_pGate->closed = true;
    const int iOwn = t_pActionGate == m_pGate.get() ? 1 : 0;
    m_pGate->idle.wait(lock, [&] { return m_pGate->running <= iOwn; });
}

bool CTimerEnabler::AddTimer(const DWORD& dwId, const DWORD& dwIntervalMs, bool bDisableable,
                             const DWORD& dwFirstDelayMs)
{
    CVLightLockGuard guard(m_lock);
    return AddTimerLocked(dwId, dwIntervalMs, bDisableable, dwFirstDelayMs);
}

bool CTimerEnabler::AddOrEnableTimer(const DWORD& dwId, const DWORD& dwIntervalMs, bool bDisableable,
                                     const DWORD& dwFirstDelayMs)
{
    CVLightLockGuard guard(m_lock);
    auto it = m_mapTimers.find(dwId);
    if (it != m_mapTimers.end())
        return EnableTimerLocked(*it->second);
    return AddTimerLocked(dwId, dwIntervalMs, bDisableable, dwFirstDelayMs);
}

bool CTimerEnabler::AddTimerLocked(DWORD dwId, DWORD dwIntervalMs, bool bDisableable, DWORD dwFirstDelayMs)
{
    // Checked before anything is made, so a duplicate id starts no thread at all.
    if (m_mapTimers.count(dwId) != 0)
        return false;
    const DWORD dwFirstDelay = dwFirstDelayMs == kFirstDelayIsInterval ? dwIntervalMs : dwFirstDelayMs;
    std::shared_ptr<STimerEnablerEntry> pEntry;
    std::shared_ptr<STimerEnablerEntry>* pHandOver = nullptr;
    try {
        pEntry = std::make_shared<STimerEnablerEntry>(dwId, dwIntervalMs, dwFirstDelay, this,
                                                      m_strName.empty() ? "TimerEnabler" : m_strName, m_pGate);
        pHandOver = new std::shared_ptr<STimerEnablerEntry>(pEntry);
    } catch (const std::bad_alloc&) {
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", false);
        return false;
    }
    if (bDisableable)
        pEntry->m_hEnableEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);

    const std::uintptr_t uThread =
        _beginthreadex(nullptr, 0, &CTimerEnabler::TimerThreadProc, pHandOver, CREATE_SUSPENDED, nullptr);
    if (uThread == 0) {
        delete pHandOver;
        return false;
    }
    m_mapTimers.emplace(dwId, pEntry);
    if (bDisableable && (pEntry->m_hEnableEvent == nullptr || !IsSignalled(pEntry->m_hEnableEvent)))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    const auto hThread = reinterpret_cast<HANDLE>(uThread);
    SetThreadPriority(hThread, kez::utils::THREAD_PRIORITY_NORMAL);
    ResumeThread(hThread);
    CloseHandle(hThread);
    return true;
}

bool CTimerEnabler::EnableTimer(DWORD dwId)
{
    CVLightLockGuard guard(m_lock);
    auto it = m_mapTimers.find(dwId);
    return it != m_mapTimers.end() && EnableTimerLocked(*it->second);
}

bool CTimerEnabler::EnableTimerLocked(STimerEnablerEntry& entry)
{
    if (entry.m_hEnableEvent == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        return false;
    }
    if (IsSignalled(entry.m_hEnableEvent))
        return false;
    if (HANDLE hTimer = entry.m_hTimer.load())
        if (!ArmTimer(hTimer, entry.m_bStop ? -1 : DelayDueTime(entry.m_dwFirstDelay)))
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    return SetEvent(entry.m_hEnableEvent) != FALSE;
}

bool CTimerEnabler::DisableTimer(DWORD dwId)
{
    CVLightLockGuard guard(m_lock);
    auto it = m_mapTimers.find(dwId);
    if (it == m_mapTimers.end())
        return false;
    STimerEnablerEntry& entry = *it->second;
    if (entry.m_hEnableEvent == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        return false;
    }
    if (!IsSignalled(entry.m_hEnableEvent) || !ResetEvent(entry.m_hEnableEvent))
        return false;
    ExpireAtOnce(entry);
    return true;
}

bool CTimerEnabler::IsTimerDisabled(DWORD dwId)
{
    CVLightLockGuard guard(m_lock);
    auto it = m_mapTimers.find(dwId);
    return it != m_mapTimers.end() && it->second->m_hEnableEvent != nullptr && !IsSignalled(it->second->m_hEnableEvent);
}

void CTimerEnabler::WakeForRemoval(STimerEnablerEntry& entry)
{
    entry.m_bStop = true;
    if (entry.m_hTimer.load() == nullptr)
        return;
    if (entry.m_hEnableEvent != nullptr && !IsSignalled(entry.m_hEnableEvent))
        EnableTimerLocked(entry);
    else
        ExpireAtOnce(entry);
}

bool CTimerEnabler::RemoveTimer(DWORD dwId)
{
    CVLightLockGuard guard(m_lock);
    auto it = m_mapTimers.find(dwId);
    if (it == m_mapTimers.end())
        return false;
    WakeForRemoval(*it->second);
    m_mapTimers.erase(it);
    return true;
}

void CTimerEnabler::RemoveAllTimers()
{
    CVLightLockGuard guard(m_lock);
    for (auto& [dwId, pEntry] : m_mapTimers)
        WakeForRemoval(*pEntry);
    m_mapTimers.clear();
}

unsigned CTimerEnabler::TimerThreadProc(void* pArgument)
{
    auto* pHandOver = static_cast<std::shared_ptr<STimerEnablerEntry>*>(pArgument);
    if (pHandOver == nullptr || *pHandOver == nullptr) {
        delete pHandOver;
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return eExitNoEntry;
    }
    const std::shared_ptr<STimerEnablerEntry> pEntry = std::move(*pHandOver);
    delete pHandOver;
    return RunTimer(*pEntry);
}

DWORD CTimerEnabler::RunTimer(STimerEnablerEntry& entry)
{
    kez::utils::SetThreadName(GetCurrentThreadId(), entry.m_strThreadName);
    HANDLE hTimer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    if (hTimer == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        return eExitNoTimer;
    }
    entry.m_hTimer = hTimer;

    LONGLONG llDueTime = DelayDueTime(entry.m_dwFirstDelay);
    const LONGLONG llFrequency = CounterFrequency();
    const bool bCorrect = llFrequency > 1;
    if (entry.m_bStop)
        return eExitNormal;

    for (;;) {
        if (entry.m_hEnableEvent != nullptr && WaitForSingleObject(entry.m_hEnableEvent, INFINITE) != WAIT_OBJECT_0) {
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
            return eExitWaitFailed;
        }
        if (!ArmTimer(hTimer, llDueTime)) {
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
            return eExitArmFailed;
        }
        if (WaitForSingleObject(hTimer, INFINITE) != WAIT_OBJECT_0) {
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
            return eExitWaitFailed;
        }
        if (entry.m_hEnableEvent != nullptr && !IsSignalled(entry.m_hEnableEvent)) {
            // Disabled while waiting: the action is skipped and the due time stays.
            if (entry.m_bStop)
                return eExitNormal;
            continue;
        }
        if (entry.m_bStop)
            return eExitNormal;

        LONGLONG llStart = 0;
        if (bCorrect && !CProcessorFrequency::ReadCounter(llStart)) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
            return eExitCounterFailed;
        }
        if (!RunAction(entry))
            return eExitNormal;

        ULONGLONG ullDelayNs = static_cast<ULONGLONG>(entry.m_dwInterval) * 1'000'000;
        if (bCorrect) {
            LONGLONG llEnd = 0;
            if (!CProcessorFrequency::ReadCounter(llEnd)) {
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
                return eExitCounterFailed;
            }
            const auto elapsed = static_cast<unsigned __int128>(llEnd > llStart ? llEnd - llStart : 0);
            const auto ullElapsedNs =
                static_cast<ULONGLONG>(elapsed * 1'000'000'000u / static_cast<unsigned __int128>(llFrequency));
            ullDelayNs = ullElapsedNs >= ullDelayNs ? 0 : ullDelayNs - ullElapsedNs;
        }
        llDueTime = ullDelayNs / 100 == 0 ? -1 : -static_cast<LONGLONG>(ullDelayNs / 100);
        if (entry.m_bStop)
            return eExitNormal;
    }
}

bool CTimerEnabler::RunAction(STimerEnablerEntry& entry)
{
    STimerActionGate& gate = *entry.m_pGate;
    {
        std::lock_guard lock(gate.mutex);
        if (gate.closed || entry.m_bStop)
            return false;
        ++gate.running;
    }
    t_pActionGate = &gate;
    entry.m_pOwner->OnTimer(entry.m_dwId);
    t_pActionGate = nullptr;
    {
        std::lock_guard lock(gate.mutex);
        --gate.running;
    }
    gate.idle.notify_all();
    return true;
}
