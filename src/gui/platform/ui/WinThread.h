#pragma once

#include "base/platform/win/MessageWindowTarget.h"
#include "gui/platform/ui/CmdTarget.h"

#include <memory>
#include <string>

class CWnd;
class QEventLoop;
class QObject;

namespace kez::ui {
class QtWindowTarget;
}

using AFX_THREADPROC = UINT (*)(LPVOID parameter);

// A thread of the console. A user-interface thread (no thread procedure) runs InitInstance,
// then, when that answers TRUE, a Qt event loop with idle processing and a receiver of
// thread messages until WM_QUIT, and answers ExitInstance's result as its exit code; a
// worker thread runs its procedure. Thread messages go through the thread's message map
// (ON_THREAD_MESSAGE) after PreTranslateMessage.
class CWinThread : public CCmdTarget
{
public:
    CWinThread();
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    ~CWinThread() override;

    CWnd* m_pMainWnd = nullptr;
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    // Deletes the object when its thread ends.
    BOOL m_bAutoDelete = TRUE;

    // Returns once the thread can receive thread messages. CREATE_SUSPENDED holds
    // InitInstance (or the procedure) back until ResumeThread. The thread is named
    // after SetThreadName's text ("CWinThread" by default).
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0);
    // The previous suspend count; (DWORD)-1 without a thread.
    DWORD ResumeThread();
    void SetThreadName(std::string name) { m_threadName = std::move(name); }

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // Runs the event loop until WM_QUIT; answers ExitInstance's result.
    virtual int Run();
    // Count 0: the update-UI pass (WM_IDLEUPDATECMDUI to every top-level window of the
    // thread and its descendants), answering TRUE; from count 1: FALSE.
    virtual BOOL OnIdle(LONG lCount);
    // FALSE for messages that must not restart idle processing: WM_TIMER, WM_PAINT and
    // a mouse move to where the mouse already was.
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    CWnd* GetMainWnd() { return m_pMainWnd; }

    // The object that receives the thread's messages, on the thread (its thread timers
    // belong to it); null for a worker thread and once the loop has ended.
    QObject* ThreadMessageReceiver() const;
    // A thread message as the loop delivers it: PreTranslateMessage, then the message map.
    LRESULT DispatchThreadMessage(const MSG& msg);

protected:
    // Runs on the thread: makes the thread-message receiver and the idle driver, runs
    // the loop, and tears both down. For the GUI thread the loop is the application's.
    int RunEventLoop(bool applicationLoop);

    DECLARE_MESSAGE_MAP()

private:
    static DWORD ThreadMain(LPVOID self);
    LRESULT OnThreadMessageArrived(const MSG& msg);

    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;
    std::string m_threadName = "CWinThread";
    std::shared_ptr<kez::ui::QtWindowTarget> m_threadTarget;
    QEventLoop* m_loop = nullptr;
    bool m_applicationLoop = false;
    HANDLE m_started = nullptr;
    HANDLE m_resume = nullptr;
    LONG m_suspendCount = 0;
    MSG m_lastMouseMove;
};

// The calling thread's CWinThread (the application on the GUI thread); null elsewhere.
CWinThread* AfxGetThread();
// A worker thread running pfnThreadProc; null when it cannot start.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = 0, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0);
// Starts a user-interface thread object made by the caller; null (and the object deleted
// when it deletes itself) when it cannot start.
CWinThread* AfxBeginThread(CWinThread* pThread, int nPriority = 0, UINT nStackSize = 0, DWORD dwCreateFlags = 0);

// Ends the calling thread's event loop with the exit code once the current message is done.
void PostQuitMessage(int nExitCode);
