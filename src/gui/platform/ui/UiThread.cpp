/*
 * Lets any thread run code on the GUI thread, and lets the GUI thread wait for work without
 * freezing. Initialisation records the thread id and creates a receiver object there; calls go to
 * that receiver as events, either waited for or just queued.
 */
#include "gui/platform/ui/UiThread.h"

#include "base/platform/win/Kernel.h"
#include "gui/platform/ui/CallEvent.h"
#include "gui/platform/ui/MessageEventTypes.h"
#include "gui/platform/ui/MessageReceiver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <atomic>
#include <thread>

namespace kez::ui {

namespace {

std::atomic<DWORD> g_uiThreadId{0};
std::atomic<MessageReceiver*> g_invoker{nullptr};

} // namespace

void InitializeUiThread()
{
    if (g_uiThreadId.load() == ::GetCurrentThreadId())
        return;
    // Parented to the application object, so it goes when the application does.
    auto* invoker = new MessageReceiver();
    invoker->setParent(QCoreApplication::instance());
    // Stored before the id, so a thread that sees the id also finds the receiver.
    g_invoker.store(invoker);
    g_uiThreadId.store(::GetCurrentThreadId());
    ServeCallsInWaits();
}

bool IsUiThread()
{
    return g_uiThreadId.load() != 0 && g_uiThreadId.load() == ::GetCurrentThreadId();
}

DWORD GetUiThreadId()
{
    return g_uiThreadId.load();
}

bool RunOnUiThread(std::function<void()> fn)
{
    MessageReceiver* invoker = g_invoker.load();
    if (!invoker || !fn)
        return false;
    // Capturing fn by reference relies on this call not returning before fn has run;
    // PostToUiThread moves it instead.
    return CallEvent::CallAndWait(invoker, g_uiThreadId.load(), [&fn] {
        fn();
        return true;
    });
}

void PostToUiThread(std::function<void()> fn)
{
    if (!fn)
        return;
    CallEvent::Post(g_invoker.load(), [fn = std::move(fn)] {
        fn();
        return true;
    });
}

void ServeCallsInWaits()
{
    win::SetCurrentThreadWaitHook([] { QCoreApplication::sendPostedEvents(nullptr, MessageEventTypes::Call()); });
}

void RunAwayFromUiThread(const std::function<void()>& work)
{
    if (!IsUiThread() || QCoreApplication::instance() == nullptr) {
        std::thread(work).join();
        return;
    }
    QEventLoop loop;
    std::atomic<bool> done{false};
    // work must not throw, as an exception leaving a std::thread ends the process.
    std::thread worker([&] {
        work();
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The quit may come before the loop runs; the flag then ends it at once.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // done may be set before the quit is queued, so the worker must end before loop is destroyed.
    worker.join();
}

} // namespace kez::ui
