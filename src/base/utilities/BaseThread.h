#pragma once

#include "base/platform/win/WinTypes.h"

#include <string>

namespace RendezVous {

// The record of one worker thread of a rendezvous. The procedure gets the record itself
// as its argument and returns the thread's exit code; it names its thread with the
// record's name and id, and watches the stop event to end early.
class CBaseThread
{
public:
    using ThreadProc = unsigned (*)(void* pRecord);

    // Creates the thread suspended with normal priority; unless asked to stay suspended,
    // marks it started and resumes it. Without a thread the handle stays null.
    CBaseThread(const std::string& strName, HANDLE hStopEvent, ThreadProc pProc, bool bStaySuspended,
                DWORD_PTR dwParam);
    // Closes the thread handle; the thread itself is not waited for.
    virtual ~CBaseThread();
    CBaseThread(const CBaseThread&) = delete;
    CBaseThread& operator=(const CBaseThread&) = delete;

    // Marks the record started, resumes the thread and waits up to the time-out; true
    // unless the wait timed out.
    virtual bool StartAndWait(DWORD dwTimeoutMs);

    // Resumes a thread that was not started yet.
    void Resume();

    DWORD_PTR GetParam() const { return m_dwParam; }
    HANDLE GetStopEvent() const { return m_hStopEvent; }
    HANDLE GetThreadHandle() const { return m_hThread; }
    bool IsStarted() const { return m_bStarted; }
    DWORD GetThreadIdValue() const { return m_dwThreadId; }
    const std::string& GetName() const { return m_strName; }

private:
    const DWORD_PTR m_dwParam;
    const HANDLE m_hStopEvent;
    HANDLE m_hThread = nullptr;
    bool m_bStarted = false;
    DWORD m_dwThreadId = 0;
    const std::string m_strName;
};

} // namespace RendezVous
