#include "base/utilities/VThreadWaitableTimerBased.h"

#include "base/platform/win/Kernel.h"
#include "base/utilities/ProcessorFrequency.h"

#include <limits>
#include <mutex>

namespace {

// The frequency singleton is created without a lock; timer threads that start together
// must not create it twice.
LONGLONG CounterFrequency()
{
    static std::once_flag s_created;
    std::call_once(s_created, [] { CProcessorFrequency::GetFrequency(); });
    const LONGLONG llFrequency = CProcessorFrequency::GetFrequencyValue();
    return llFrequency != 0 ? llFrequency : CProcessorFrequency::GetFrequency();
}

// A relative due time of at least one 100 ns unit (-1 expires at once).
LONGLONG RelativeDueTime(ULONGLONG ullHundredNs)
{
    if (ullHundredNs == 0)
        return -1;
    if (ullHundredNs > static_cast<ULONGLONG>(std::numeric_limits<LONGLONG>::max()))
        return std::numeric_limits<LONGLONG>::min() + 1;
    return -static_cast<LONGLONG>(ullHundredNs);
}

ULONGLONG Times(ULONGLONG ullValue, ULONGLONG ullFactor)
{
    if (ullValue != 0 && ullFactor > std::numeric_limits<ULONGLONG>::max() / ullValue)
        return std::numeric_limits<ULONGLONG>::max();
    return ullValue * ullFactor;
}

} // namespace

CVThreadWaitableTimerBased::CVThreadWaitableTimerBased(const std::string& strName, ULONGLONG ullIntervalMs,
                                                       ULONGLONG ullInitialDelayMs, ULONGLONG ullTickLimit,
                                                       CVThreadManager* pManager, bool bSelfDeleting,
                                                       int iPriorityLevel, DWORD dwStackSize)
    : CVThread(pManager, iPriorityLevel, dwStackSize, strName, false, bSelfDeleting), m_ullIntervalMs(ullIntervalMs),
      m_ullInitialDelayMs(ullInitialDelayMs), m_ullTickLimit(ullTickLimit)
{
    m_stopper.Create();
}

CVThreadWaitableTimerBased::CVThreadWaitableTimerBased(const std::string& strName, bool bSelfDeleting,
                                                       ULONGLONG ullIntervalMs, ULONGLONG ullInitialDelayMs,
                                                       ULONGLONG ullTickLimit, int iPriorityLevel, DWORD dwStackSize)
    : CVThreadWaitableTimerBased(strName, ullIntervalMs, ullInitialDelayMs, ullTickLimit, nullptr, bSelfDeleting,
                                 iPriorityLevel, dwStackSize)
{
}

CVThreadWaitableTimerBased::CVThreadWaitableTimerBased(ULONGLONG ullIntervalMs, ULONGLONG ullInitialDelayMs,
                                                       ULONGLONG ullTickLimit, CVThreadManager* pManager,
                                                       int iPriorityLevel, DWORD dwStackSize,
                                                       const std::string& strName, bool bSelfDeleting)
    : CVThreadWaitableTimerBased(strName, ullIntervalMs, ullInitialDelayMs, ullTickLimit, pManager, bSelfDeleting,
                                 iPriorityLevel, dwStackSize)
{
}

CVThreadWaitableTimerBased::~CVThreadWaitableTimerBased()
{
    if (GetManager() == nullptr && !IsSelfDeleting() && IsRunning()) {
        Sleep(0);
        if (!m_stopper.IsSet())
            Stop(nullptr, 1);
        WaitForSingleObject(GetThreadHandle(), 300000);
    }
    if (m_hTimer != nullptr) {
        CancelWaitableTimer(m_hTimer);
        CloseHandle(m_hTimer);
        m_hTimer = nullptr;
    }
    m_stopper.Close();
}

DWORD CVThreadWaitableTimerBased::GetStopTimeoutMs()
{
    return static_cast<DWORD>(m_ullIntervalMs) * 2u;
}

bool CVThreadWaitableTimerBased::CanStart()
{
    m_ullTickCount = 0;
    return true;
}

DWORD CVThreadWaitableTimerBased::DoProcessing()
{
    // Each run makes its own timer; the one of an earlier run is not leaked.
    if (m_hTimer != nullptr) {
        CancelWaitableTimer(m_hTimer);
        CloseHandle(m_hTimer);
    }
    m_hTimer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    if (m_hTimer == nullptr)
        return eExitNoTimer;

    const LONGLONG llFrequency = CounterFrequency();
    const bool bHighResolution = llFrequency > 1;
    const HANDLE hStop = m_stopper.GetEvent();
    LARGE_INTEGER dueTime;
    dueTime.QuadPart = RelativeDueTime(Times(m_ullInitialDelayMs, 10000));

    for (;;) {
        if (WaitForSingleObject(hStop, 0) == WAIT_OBJECT_0)
            return eExitNormal;
        if (!SetWaitableTimer(m_hTimer, &dueTime, 0, nullptr, nullptr, FALSE))
            return eExitArmFailed;
        const HANDLE handles[] = {hStop, m_hTimer};
        const DWORD dwWait = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        if (dwWait == WAIT_OBJECT_0)
            return eExitNormal;
        if (dwWait != WAIT_OBJECT_0 + 1)
            return eExitWaitFailed;

        LONGLONG llStart = 0;
        if (bHighResolution && !CProcessorFrequency::ReadCounter(llStart))
            return eExitCounterAtStart;
        if (m_ullTickLimit != 0)
            ++m_ullTickCount;
        if (!ExecuteTimedAction())
            return eExitNormal;
        if (m_ullTickLimit != 0 && m_ullTickCount >= m_ullTickLimit)
            return eExitNormal;

        ULONGLONG ullPeriodNs = Times(GetIntervalMs(), 1'000'000);
        if (bHighResolution) {
            LONGLONG llEnd = 0;
            if (!CProcessorFrequency::ReadCounter(llEnd))
                return eExitCounterAtEnd;
            const auto elapsed = static_cast<unsigned __int128>(llEnd > llStart ? llEnd - llStart : 0);
            const auto ullElapsedNs =
                static_cast<ULONGLONG>(elapsed * 1'000'000'000u / static_cast<unsigned __int128>(llFrequency));
            ullPeriodNs = ullElapsedNs >= ullPeriodNs ? 0 : ullPeriodNs - ullElapsedNs;
        }
        dueTime.QuadPart = RelativeDueTime(ullPeriodNs / 100);
    }
}
