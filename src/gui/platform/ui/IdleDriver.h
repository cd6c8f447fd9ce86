#pragma once

#include "base/platform/win/MessageWindowTarget.h"

#include <QObject>
#include <QPoint>

class CWinThread;

namespace kez::ui {

// Runs a thread's idle processing when its event loop is about to block: OnIdle with a
// count from 0 while it answers TRUE (the loop is woken at once, so pending input is
// dispatched between calls), then nothing until something restarts idle. Delivered
// messages restart it when the thread's IsIdleMessage says so; on the GUI thread user
// input, focus and activation changes and top-level show, hide and close do too. Qt's
// own housekeeping (repaints, layouts, timers, deferred deletes) never does, or the
// update-UI pass, which schedules repaints, would run forever.
class IdleDriver : public QObject
{
    Q_OBJECT

public:
    // On the thread whose loop it serves, for as long as that loop runs.
    explicit IdleDriver(CWinThread* thread);
    ~IdleDriver() override;

    // The driver of the calling thread; null when none runs.
    static IdleDriver* Current();

    // While a modal loop of this thread runs, the thread's own idle processing waits; the
    // modal loop runs an idle of its own (WM_KICKIDLE).
    void EnterModal() { ++m_modalDepth; }
    void LeaveModal();

    void NoteMessage(const MSG& msg);
    void Restart();
    bool IsIdle() const { return m_idle; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnAboutToBlock();

    CWinThread* m_thread;
    IdleDriver* m_previous;
    bool m_idle = true;
    bool m_inIdle = false;
    long m_count = 0;
    int m_modalDepth = 0;
    QPoint m_lastMouse{-1, -1};
};

} // namespace kez::ui
