/*
 * Runs threads as objects whose messages arrive through a Qt receiver instead of a native message
 * loop. CreateThread starts ThreadMain, which either calls the worker procedure or sets up the
 * message target, runs InitInstance and enters the event loop. Arriving messages pass through
 * OnThreadMessageArrived, which turns WM_QUIT into a loop exit and hands the rest to the message
 * map. Two events order the start: one tells the creator that the thread is ready, the other holds
 * the thread back while it counts as suspended. Teardown has to happen on the thread itself,
 * before ExitInstance.
 */
#include "gui/platform/ui/WinThread.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/platform/win/ThreadNames.h"
#include "gui/platform/ui/IdleDriver.h"
#include "gui/platform/ui/QtWindowTarget.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/platform/ui/Wnd.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {
thread_local CWinThread* t_thread = nullptr;

// Ends a thread's message target on its own thread, after its loop: the messages still queued
// for it are dropped, a sender that holds the target for a moment is waited for (briefly), and
// the receiver is deleted before the thread ends. Released elsewhere, the receiver's deletion
// would be queued to a thread that no longer runs and never happen.
void ReleaseThreadTarget(std::shared_ptr<kez::ui::QtWindowTarget>& target)
{
    if (!target)
        return;
    QCoreApplication::removePostedEvents(target->Receiver());
    // A count of 1 is the caller's own reference; anything above it is a holder still at work.
    // After 1000 sleeps the wait gives up and the release goes ahead.
    for (int wait = 0; target.use_count() > 1 && wait < 1000; ++wait)
        ::Sleep(1);
    target.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam)
{
}

CWinThread::~CWinThread()
{
    // With m_bAutoDelete the destructor runs on the ending thread, otherwise on whichever thread
    // deletes the object, so the pointer is cleared only where it refers to this object.
    if (t_thread == this)
        t_thread = nullptr;
    // Closing the handle does not stop the thread. Code that waits on m_hThread needs
    // m_bAutoDelete off, or its own duplicate, since an auto-deleted object closes it here.
    if (m_hThread)
        ::CloseHandle(m_hThread);
    if (m_started)
        ::CloseHandle(m_started);
    if (m_resume)
        ::CloseHandle(m_resume);
}

BOOL CWinThread::InitInstance()
{
    // Without an override the thread skips Run and goes straight to ExitInstance.
    return FALSE;
}

int CWinThread::ExitInstance()
{
    return 0;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    // An idle update posted by an idle handler is idle work itself: were it to restart the
    // idle processing, the handler would post the next one at once, for ever.
    if (pMsg->message == WM_TIMER || pMsg->message == WM_PAINT || pMsg->message == WM_IDLEUPDATECMDUI)
        return FALSE;
    if (pMsg->message == WM_MOUSEMOVE) {
        // Two moves in a row to the same point of one window give TRUE, then FALSE. Other messages
        // in between leave the remembered move alone, so the second still counts as a repeat.
        const bool same = m_lastMouseMove.message == WM_MOUSEMOVE && m_lastMouseMove.hwnd == pMsg->hwnd &&
                          m_lastMouseMove.lParam == pMsg->lParam;
        m_lastMouseMove = *pMsg;
        return same ? FALSE : TRUE;
    }
    return TRUE;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount > 0)
        return FALSE;
    for (CWnd* wnd : CWnd::GetTopLevelWindows(::GetCurrentThreadId())) {
        wnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        wnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
    }
    return TRUE;
}

LRESULT CWinThread::OnThreadMessageArrived(const MSG& msg)
{
    if (msg.message == WM_QUIT) {
        if (m_applicationLoop)
            QCoreApplication::exit(static_cast<int>(msg.wParam));
        else if (m_loop)
            m_loop->exit(static_cast<int>(msg.wParam));
        return 0;
    }
    return DispatchThreadMessage(msg);
}

LRESULT CWinThread::DispatchThreadMessage(const MSG& msg)
{
    // PreTranslateMessage takes a modifiable message, so it gets a copy; the map lookup below uses
    // the original, and changes made to the copy do not reach the handler.
    MSG copy = msg;
    if (PreTranslateMessage(&copy))
        return 0;
    if (const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(msg.message))
        return entry->thunk(this, msg.wParam, msg.lParam);
    return 0;
}

QObject* CWinThread::ThreadMessageReceiver() const
{
    return m_threadTarget ? m_threadTarget->Receiver() : nullptr;
}

int CWinThread::RunEventLoop(bool applicationLoop)
{
    m_applicationLoop = applicationLoop;
    // A thread started by ThreadMain already has its target, made before InitInstance; this covers
    // a loop run on a thread that did not come that way.
    if (!m_threadTarget) {
        m_threadTarget =
            kez::ui::QtWindowTarget::Create([this](const MSG& msg) { return OnThreadMessageArrived(msg); });
        kez::win::RegisterThreadMessageTarget(m_threadTarget);
    }
    if (applicationLoop) {
        kez::ui::IdleDriver idle(this);
        QCoreApplication::exec();
    } else {
        // The loop gives the thread its event dispatcher, which the idle driver watches.
        QEventLoop loop;
        kez::ui::IdleDriver idle(this);
        m_loop = &loop;
        loop.exec();
        // The loop lives on this stack frame, so the pointer must not outlive the block.
        m_loop = nullptr;
    }
    kez::win::UnregisterThreadMessageTarget();
    // From here ThreadMessageReceiver answers null, also inside ExitInstance.
    ReleaseThreadTarget(m_threadTarget);
    return ExitInstance();
}

int CWinThread::Run()
{
    return RunEventLoop(false);
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostThreadMessageW(m_nThreadID, message, wParam, lParam);
}

DWORD CWinThread::ThreadMain(LPVOID self)
{
    auto* thread = static_cast<CWinThread*>(self);
    t_thread = thread;
    kez::win::SetCurrentThreadName(thread->m_threadName);
    kez::ui::ServeCallsInWaits();
    if (!thread->m_pfnThreadProc) {
        thread->m_threadTarget =
            kez::ui::QtWindowTarget::Create([thread](const MSG& msg) { return thread->OnThreadMessageArrived(msg); });
        kez::win::RegisterThreadMessageTarget(thread->m_threadTarget);
        // The thread's event dispatcher otherwise comes with its first loop; timers set in
        // InitInstance need it before.
        QEventLoop makesTheDispatcher;
    }
    ::SetEvent(thread->m_started);
    // The ready event is set before this wait, so CreateThread returns even for a thread created
    // suspended.
    if (thread->m_resume)
        ::WaitForSingleObject(thread->m_resume, INFINITE);

    DWORD exitCode = 0;
    if (thread->m_pfnThreadProc) {
        exitCode = thread->m_pfnThreadProc(thread->m_pThreadParams);
    } else if (thread->InitInstance()) {
        exitCode = static_cast<DWORD>(thread->Run());
    } else {
        // Run never started, so the teardown it would have done happens here.
        kez::win::UnregisterThreadMessageTarget();
        ReleaseThreadTarget(thread->m_threadTarget);
        exitCode = static_cast<DWORD>(thread->ExitInstance());
    }
    t_thread = nullptr;
    if (thread->m_bAutoDelete)
        delete thread;
    return exitCode;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize)
{
    if (m_hThread)
        return FALSE;
    m_started = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (dwCreateFlags & CREATE_SUSPENDED) {
        m_resume = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // The system thread itself is not suspended: it runs up to the wait in ThreadMain, with
        // its message target in place.
        m_suspendCount = 1;
    }
    HANDLE started = m_started;
    DWORD threadId = 0;
    // The handle is ours to keep: an auto-deleting object may be gone before we return.
    HANDLE handle = ::CreateThread(nullptr, nStackSize, &CWinThread::ThreadMain, this, 0, &threadId);
    if (!handle)
        return FALSE;
    m_hThread = handle;
    m_nThreadID = threadId;
    ::WaitForSingleObject(started, INFINITE);
    return TRUE;
}

DWORD CWinThread::ResumeThread()
{
    if (!m_hThread)
        return static_cast<DWORD>(-1);
    // After a suspended create the first call answers 1 and releases the thread; a second answers
    // 0 and does nothing.
    const LONG previous = m_suspendCount;
    if (m_suspendCount > 0 && --m_suspendCount == 0)
        ::SetEvent(m_resume);
    return static_cast<DWORD>(previous);
}

CWinThread* AfxGetThread()
{
    if (!t_thread && kez::ui::IsUiThread())
        return AfxGetApp();
    return t_thread;
}

CWinThread* AfxBeginThread(CWinThread* pThread, int nPriority, UINT nStackSize, DWORD dwCreateFlags)
{
    if (!pThread)
        return nullptr;
    // Created suspended whatever the caller asked, so the priority is set before any of the
    // thread's own code runs and the object cannot delete itself meanwhile.
    if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize)) {
        if (pThread->m_bAutoDelete)
            delete pThread;
        return nullptr;
    }
    ::SetThreadPriority(pThread->m_hThread, nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        pThread->ResumeThread();
    return pThread;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags)
{
    if (!pfnThreadProc)
        return nullptr;
    return AfxBeginThread(new CWinThread(pfnThreadProc, pParam), nPriority, nStackSize, dwCreateFlags);
}

void PostQuitMessage(int nExitCode)
{
    ::PostThreadMessageW(::GetCurrentThreadId(), WM_QUIT, static_cast<WPARAM>(nExitCode), 0);
}
