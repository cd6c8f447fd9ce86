/*
 * Provides two kinds of windowless timers on top of repeating QTimers. SetThreadTimer and
 * KillThreadTimer use a process-wide, mutex-guarded table with one id counter, while the global
 * SetTimer and KillTimer keep a table per thread for a null window and pass calls with a window on
 * to its CWnd object. Timers of the second kind hang on the thread's message receiver, and their
 * expiries go through the thread's message handling.
 */
#include "gui/platform/ui/ThreadTimer.h"

#include "base/platform/win/Kernel.h"
#include "gui/platform/ui/RepeatingTimer.h"
#include "gui/platform/ui/WinThread.h"

#include <QDateTime>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <map>
#include <mutex>

namespace kez::ui {

namespace {

struct ThreadTimers
{
    std::mutex mutex;
    std::map<UINT_PTR, QTimer*> timers;
    UINT_PTR next = 0;
};

ThreadTimers& Timers()
{
    static ThreadTimers timers;
    return timers;
}

// The calling CWinThread's timers for a null window. They belong to the thread's message
// receiver, so they end with its loop.
struct NullWindowTimers
{
    std::map<UINT_PTR, QPointer<QTimer>> timers;
    UINT_PTR lastFresh = 0;

    // An entry whose QTimer has been destroyed with its receiver stays in the map but counts as
    // not running.
    bool Runs(UINT_PTR id) const
    {
        const auto found = timers.find(id);
        return found != timers.end() && !found->second.isNull();
    }
    UINT_PTR FreshId()
    {
        // Skips 0, which would mean failure to the caller, and ids still running. With 1 and 2 in
        // use by explicit request, the first fresh id is 3.
        do
            ++lastFresh;
        while (lastFresh == 0 || Runs(lastFresh));
        return lastFresh;
    }
};

// Being per thread, this table needs no lock, and a thread can't reach another's timers through
// it.
thread_local NullWindowTimers t_nullWindowTimers;

void ExpireThreadTimer(CWinThread* thread, UINT_PTR id, TIMERPROC procedure)
{
    MSG msg;
    msg.message = WM_TIMER;
    msg.wParam = id;
    msg.lParam = reinterpret_cast<LPARAM>(procedure);
    msg.time = ::GetTickCount();
    if (!procedure) {
        thread->DispatchThreadMessage(msg);
        return;
    }
    // A nonzero answer from PreTranslateMessage consumes the expiry, so the procedure isn't
    // called.
    if (!thread->PreTranslateMessage(&msg))
        procedure(nullptr, WM_TIMER, id, msg.time);
}

} // namespace

UINT_PTR SetThreadTimer(UINT nElapse, TIMERPROC lpfnTimer)
{
    if (!lpfnTimer)
        return 0;
    ThreadTimers& all = Timers();
    UINT_PTR id = 0;
    {
        std::lock_guard<std::mutex> lock(all.mutex);
        id = ++all.next;
    }
    QTimer* timer = StartRepeatingTimer(nullptr, nullptr, nElapse, [id, lpfnTimer] {
        lpfnTimer(nullptr, WM_TIMER, id, static_cast<DWORD>(QDateTime::currentMSecsSinceEpoch()));
    });
    // The lock isn't held while the timer is started. The expiry is delivered by this thread's
    // event loop, so it can't run before the id is stored and returned.
    std::lock_guard<std::mutex> lock(all.mutex);
    all.timers[id] = timer;
    return id;
}

BOOL KillThreadTimer(UINT_PTR nIDEvent)
{
    ThreadTimers& all = Timers();
    QTimer* timer = nullptr;
    {
        std::lock_guard<std::mutex> lock(all.mutex);
        const auto found = all.timers.find(nIDEvent);
        // A QTimer must be stopped on the thread it lives on, so an id of another thread is
        // refused and its entry kept.
        if (found == all.timers.end() || found->second->thread() != QThread::currentThread())
            return FALSE;
        timer = found->second;
        all.timers.erase(found);
    }
    DiscardTimer(timer);
    return TRUE;
}

} // namespace kez::ui

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    if (hWnd) {
        CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
        if (!wnd) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        return wnd->SetTimer(nIDEvent, uElapse, lpTimerFunc);
    }
    CWinThread* thread = AfxGetThread();
    QObject* receiver = thread ? thread->ThreadMessageReceiver() : nullptr;
    if (!receiver) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    kez::ui::NullWindowTimers& timers = kez::ui::t_nullWindowTimers;
    const UINT_PTR id = nIDEvent != 0 ? nIDEvent : timers.FreshId();
    // Creates an empty entry for a new id; for a known id the old timer is handed to
    // StartRepeatingTimer, so the id keeps a single entry.
    QPointer<QTimer>& timer = timers.timers[id];
    timer = kez::ui::StartRepeatingTimer(timer.data(), receiver, uElapse, [thread, id, lpTimerFunc] {
        kez::ui::ExpireThreadTimer(thread, id, lpTimerFunc);
    });
    return id;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    if (hWnd) {
        CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
        if (!wnd) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        return wnd->KillTimer(uIDEvent);
    }
    kez::ui::NullWindowTimers& timers = kez::ui::t_nullWindowTimers;
    const auto found = timers.timers.find(uIDEvent);
    if (found == timers.timers.end())
        return FALSE;
    // Copied before the erase, which destroys the map's pointer. It is null when the receiver has
    // already taken the timer with it; the stale entry is then gone, but the answer is FALSE.
    QPointer<QTimer> timer = found->second;
    timers.timers.erase(found);
    if (timer.isNull())
        return FALSE;
    kez::ui::DiscardTimer(timer.data());
    return TRUE;
}
