/*
 * Counts the wait requests of all threads and mirrors them in Qt's stack of override cursors. The
 * count changes under the mutex, and the cursor change is run or posted before the lock is
 * released, so posts leave in the order of the counts.
 */
#include "gui/platform/ui/WaitCursor.h"

#include "gui/platform/ui/UiThread.h"

#include <QCursor>
#include <QGuiApplication>

#include <mutex>

namespace {

std::mutex g_mutex;
int g_count = 0;

void OnUiThread(void (*fn)())
{
    // Without a GUI application there is no cursor to change; the count still moves.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (kez::ui::IsUiThread())
        fn();
    else
        kez::ui::PostToUiThread(fn);
}

void PushWaitCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void PopCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

void ReapplyWaitCursor()
{
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
}

} // namespace

CWaitCursor::CWaitCursor()
{
    BeginWait();
}

CWaitCursor::~CWaitCursor()
{
    EndWait();
}

void CWaitCursor::Restore()
{
    RestoreWait();
}

void CWaitCursor::BeginWait()
{
    std::lock_guard lock(g_mutex);
    ++g_count;
    OnUiThread(&PushWaitCursor);
}

void CWaitCursor::EndWait()
{
    std::lock_guard lock(g_mutex);
    // An unmatched call must not pop an override cursor that belongs to someone else.
    if (g_count == 0)
        return;
    --g_count;
    OnUiThread(&PopCursor);
}

void CWaitCursor::RestoreWait()
{
    std::lock_guard lock(g_mutex);
    if (g_count > 0)
        OnUiThread(&ReapplyWaitCursor);
}

int CWaitCursor::ActiveCount()
{
    std::lock_guard lock(g_mutex);
    return g_count;
}
