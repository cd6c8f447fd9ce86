/*
 * Gives thread tests a worker whose behaviour is set through, and observed in, a separate record.
 * A test fills in the settings of a ProbeRecord, starts a CProbeThread on it, and reads the
 * counters that the body and the overridden hooks raise. The thread keeps a plain pointer to the
 * record, so the record has to live until the thread object is gone. Setting release ends the body
 * without a stop request, and destroyedEvent tells a waiter that the thread's destructor has run.
 */
#pragma once

#include "base/platform/win/Kernel.h"
#include "base/utilities/VThread.h"
#include "support/Wait.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace kez::test {

// What a probe thread did; outlives the thread object, which may delete itself.
struct ProbeRecord
{
    ProbeRecord()
    {
        // Both events are manual-reset and start unsignalled. Once set they stay set, so a wait
        // that begins later still succeeds.
        release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        destroyedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ~ProbeRecord()
    {
        CloseHandle(release);
        CloseHandle(destroyedEvent);
    }
    ProbeRecord(const ProbeRecord&) = delete;
    ProbeRecord& operator=(const ProbeRecord&) = delete;

    // How the body behaves.
    bool ignoreStop = false; // waits for release only
    bool usePausePoints = true;
    DWORD exitCode = 0;
    DWORD stopTimeoutMs = 10000;
    bool canStart = true;
    std::function<void()> onCanStart;
    std::function<void()> onEnter;

    HANDLE release;
    HANDLE destroyedEvent;
    std::atomic<int> bodies{0};
    std::atomic<int> iterations{0};
    std::atomic<int> paused{0};
    std::atomic<int> continued{0};
    std::atomic<int> beforeContinue{0};
    std::atomic<int> waitingInPause{0};
    std::atomic<int> stopRequested{0};
    std::atomic<int> stopTimedOut{0};
    std::atomic<int> destroyed{0};
    // Codes and reasons arrive as BYTE, 0 to 255, so -1 can only mean that none has been seen.
    std::atomic<int> lastPauseCode{-1};
    std::atomic<int> seenReason{-1};
    std::atomic<DWORD> bodyThreadId{0};
};

// A worker that loops with pause points until it is stopped or released.
class CProbeThread : public CVThread<CVThreadDataEmpty, CVThreadStopper<bool>>
{
public:
    CProbeThread(ProbeRecord& record, CVThreadManager* pManager = nullptr, bool bPauseAck = false,
                 bool bSelfDeleting = false, const std::string& strName = "Probe")
        : CVThread(pManager, 3, 0, strName, bPauseAck, bSelfDeleting), m_pRecord(&record)
    {
    }
    ~CProbeThread() override
    {
        ++m_pRecord->destroyed;
        // Set after the count is raised, so a test woken by the event already reads the new value
        // of destroyed.
        SetEvent(m_pRecord->destroyedEvent);
    }

    DWORD DoProcessing() override
    {
        // Only the record and the base are used from here on: an unmanaged object's
        // destructor stops this body while the derived part is already gone.
        ProbeRecord* record = m_pRecord;
        record->bodyThreadId = GetCurrentThreadId();
        ++record->bodies;
        if (record->ignoreStop) {
            WaitForSingleObject(record->release, INFINITE);
            return record->exitCode;
        }
        BYTE byReason = 0;
        while (!IsStopRequested(&byReason)) {
            if (record->usePausePoints)
                PausePoint();
            ++record->iterations;
            // The 1 ms wait paces the loop and also notices release, which ends the body with no
            // stop reason.
            if (WaitForSingleObject(record->release, 1) == WAIT_OBJECT_0)
                break;
        }
        // Asked again because the loop may have ended through release; without a stop request
        // seenReason then stays -1.
        if (IsStopRequested(&byReason))
            record->seenReason = byReason;
        return record->exitCode;
    }

    DWORD GetStopTimeoutMs() override { return m_pRecord->stopTimeoutMs; }
    void OnStopTimedOut() override { ++m_pRecord->stopTimedOut; }
    void OnPaused(BYTE byPauseCode) override
    {
        m_pRecord->lastPauseCode = byPauseCode;
        ++m_pRecord->paused;
    }
    void OnContinued() override { ++m_pRecord->continued; }
    void OnWaitingInPause() override { ++m_pRecord->waitingInPause; }
    void OnBeforeContinue() override { ++m_pRecord->beforeContinue; }
    void OnStopRequested() override { ++m_pRecord->stopRequested; }
    void OnThreadEnter() override
    {
        if (m_pRecord->onEnter)
            m_pRecord->onEnter();
    }
    bool CanStart() override
    {
        if (m_pRecord->onCanStart)
            m_pRecord->onCanStart();
        return m_pRecord->canStart;
    }

private:
    ProbeRecord* m_pRecord;
};

} // namespace kez::test
