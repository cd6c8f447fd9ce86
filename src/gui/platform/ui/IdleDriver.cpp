/*
 * Runs a thread's idle work from Qt's event loop: each aboutToBlock signal performs one OnIdle
 * step, and input events or messages passed to NoteMessage make steps due again. m_idle tells
 * whether steps are due and m_count numbers them. Drivers of one thread are chained through
 * t_driver and m_previous, so Current answers the newest as long as they are destroyed in reverse
 * order of construction.
 */
#include "gui/platform/ui/IdleDriver.h"

#include "gui/platform/ui/WinThread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>

namespace kez::ui {

namespace {
thread_local IdleDriver* t_driver = nullptr;
}

IdleDriver::IdleDriver(CWinThread* thread) : m_thread(thread), m_previous(t_driver)
{
    t_driver = this;
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &IdleDriver::OnAboutToBlock,
                Qt::DirectConnection);
    // Application filters see only the GUI thread's objects, which is where input is.
    if (QCoreApplication* app = QCoreApplication::instance(); app && app->thread() == QThread::currentThread())
        app->installEventFilter(this);
}

IdleDriver::~IdleDriver()
{
    if (t_driver == this)
        t_driver = m_previous;
}

IdleDriver* IdleDriver::Current()
{
    return t_driver;
}

void IdleDriver::Restart()
{
    m_idle = true;
    m_count = 0;
}

void IdleDriver::NoteMessage(const MSG& msg)
{
    MSG copy = msg;
    if (m_thread && m_thread->IsIdleMessage(&copy))
        Restart();
}

bool IdleDriver::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Close:
        Restart();
        break;
    case QEvent::MouseMove: {
        const QPoint position = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // A move reported at an unchanged global position does not count, so a resting cursor lets
        // idle finish.
        if (position != m_lastMouse) {
            m_lastMouse = position;
            Restart();
        }
        break;
    }
    case QEvent::Show:
    case QEvent::Hide:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow())
            Restart();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void IdleDriver::LeaveModal()
{
    // Nested modal loops count: going from 2 to 1 restarts nothing, from 1 to 0 does. A call
    // without a matching EnterModal leaves the depth at 0.
    if (m_modalDepth > 0 && --m_modalDepth == 0)
        Restart();
}

void IdleDriver::OnAboutToBlock()
{
    if (!m_idle || m_inIdle || !m_thread || m_modalDepth > 0)
        return;
    // OnIdle may run an event loop of its own, which would signal aboutToBlock again; the flag
    // keeps that from nesting another step.
    m_inIdle = true;
    const BOOL more = m_thread->OnIdle(m_count++);
    m_inIdle = false;
    if (more) {
        // Without the wake-up the loop would go to sleep although OnIdle asked for another step.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread()))
            dispatcher->wakeUp();
    } else {
        m_idle = false;
    }
}

} // namespace kez::ui
