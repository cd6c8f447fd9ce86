#pragma once

#include "base/platform/win/WinTypes.h"

#include <atomic>
#include <memory>
#include <string>

class CVThreadManager;
struct SVThreadManagerLink;

// The base of every worker thread object: creation (name, priority level, stack size,
// optional manager, optional pause acknowledgement, optional self-deletion), start with a
// result code, cooperative stop, pause points, and the end-of-thread hand-back. The thread
// body is DoProcessing; its result is the thread's exit code. Threads are never
// terminated by force.
class CVThreadBase
{
public:
    // Results of Start besides the C runtime's own error numbers.
    enum EStartResult
    {
        eStarted = 0,
        eStillRunning = -1,
        eNoThreadResources = -2,
        eInvalidArgument = -3,
        eInsufficientResources = -4,
        ePrepareStartRefused = -5,
        eStartRecordFailed = -6,
        eNoObject = -7,
    };
    // Results of Pause and Continue.
    enum EPauseResult
    {
        ePauseOk = 0,
        ePauseWrongState = 1,
        ePauseGateFailed = 2,
        ePauseNoObject = 3,
    };

    // Levels 1 to 7 as in MapPriorityLevel; a manager, when given, takes the object into
    // its set (and from then on owns it).
    CVThreadBase(CVThreadManager* pManager, int iPriorityLevel, DWORD dwStackSize, const std::string& strName,
                 bool bCreatePauseAck, bool bSelfDeleting);
    CVThreadBase(const CVThreadBase&) = delete;
    CVThreadBase& operator=(const CVThreadBase&) = delete;

    // The stop protocol (CVThread): sets the stopper, releases a pause, and for a thread
    // without manager waits up to GetStopTimeoutMs.
    virtual bool Stop(DWORD* pdwExitCode, BYTE byReason) = 0;
    virtual DWORD GetStopTimeoutMs() { return 10000; }
    virtual void OnStopTimedOut() {}
    virtual bool IsStopRequested(BYTE* pbyReason) = 0;
    // Asked by owners whose Stop of an unmanaged thread timed out: true lets them call
    // SetSelfDeleting instead of deleting the object.
    virtual bool CanDeleteItself() { return false; }
    virtual ~CVThreadBase();
    virtual DWORD DoProcessing() = 0;
    virtual void OnPaused(BYTE byPauseCode) {}
    virtual void OnContinued() {}
    virtual void OnWaitingInPause() {}
    virtual void OnBeforeContinue() {}
    // Resets the stop reason and answers CanStart; CVThread also resets its stopper.
    virtual bool PrepareStart();
    virtual void OnThreadEnter() {}
    virtual bool CanStart() { return true; }
    virtual void OnStopRequested() {}

    bool Start(int* piResult);
    bool IsRunning() const;
    bool SetPriority(int iPriorityLevel);
    bool CloseThreadHandle();
    bool Pause(int* piResult, BYTE byPauseCode);
    bool Continue(int* piResult);
    // Called by the body where it may pause; a stop also opens the gate, so the body
    // checks IsStopRequested next.
    void PausePoint();
    void RequestStop();

    // For the owner of an unmanaged thread whose stop timed out: true when the object
    // will delete itself at the end of its thread; false when the thread is not running
    // (never started or already ended), so the owner deletes it.
    bool SetSelfDeleting();

    // The platform thread priority of a priority level: 1 lowest, 2 below normal, 3 and
    // unknown levels normal, 4 above normal, 5 highest, 6 time-critical, 7 idle.
    static short MapPriorityLevel(int iPriorityLevel);
    // The level of normal priority.
    static constexpr int kNormalPriorityLevel = 3;

    const std::string& GetName() const { return m_strName; }
    HANDLE GetThreadHandle() const { return m_hThread; }
    DWORD GetThreadIdValue() const { return m_dwThreadId; }
    CVThreadManager* GetManager() const { return m_pManager; }
    short GetPriority() const { return m_sPriority; }
    DWORD GetStackSize() const { return m_dwStackSize; }
    BYTE GetStopReason() const { return m_byStopReason; }
    BYTE GetPauseCode() const { return m_byPauseCode; }
    bool IsStandingAtPausePoint() const { return m_bStandingAtPausePoint; }
    bool IsSelfDeleting() const { return m_bSelfDeleting; }
    HANDLE GetRunGate() const { return m_hRunGate; }
    HANDLE GetPauseAck() const { return m_hPauseAck; }

protected:
    // The stopper half of RequestStop, given by CVThread per stopper kind.
    virtual void SetStopper() = 0;

    std::atomic<BYTE> m_byStopReason{0};

private:
    friend class CVThreadManager;

    // Where the thread is in its life, for the hand-back at its end: a thread that is
    // detached (by its manager, or by its owner through SetSelfDeleting) deletes itself;
    // one that handed itself back leaves the object to its manager or owner.
    enum EEndState
    {
        eIdle,
        eRunning,
        eHandingBack,
        eDetached,
    };

    struct SStartRecord;
    static unsigned ThreadProc(void* pRecord);
    // Leaves the body: true when the object is handed back, false when it is detached.
    bool EnterHandBack();
    // Running and not yet at its end: Pause stops waiting for an acknowledgement then.
    bool IsInBody() const;
    // Under the manager's lock: a running thread becomes self-deleting (true); false when
    // its thread is not running.
    bool Detach();
    bool IsHandingBack() const { return m_iEndState == eHandingBack; }
    // Opens the run gate of a paused thread, with the hooks Continue calls.
    bool ReleasePause();

    const std::string m_strName;
    HANDLE m_hThread = nullptr;
    short m_sPriority = 0;
    CVThreadManager* m_pManager;
    std::shared_ptr<SVThreadManagerLink> m_pManagerLink;
    const DWORD m_dwStackSize;
    DWORD m_dwThreadId = 0;
    HANDLE m_hRunGate = nullptr;
    HANDLE m_hPauseAck = nullptr;
    std::atomic<BYTE> m_byPauseCode{0};
    std::atomic<bool> m_bSelfDeleting;
    std::atomic<bool> m_bStandingAtPausePoint{false};
    // Waits at the run gate begun and ended: ReleasePause lets a woken thread leave before
    // the gate can close again, since a gate opened and closed at once releases nobody.
    std::atomic<unsigned> m_uiGateWaits{0};
    std::atomic<unsigned> m_uiGateWakes{0};
    std::atomic<int> m_iEndState{eIdle};
};
