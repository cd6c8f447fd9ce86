#pragma once

#include "base/platform/win/WinTypes.h"

#include <QEvent>

#include <functional>
#include <memory>

class QObject;

namespace kez::ui {

// A function run on another thread through Qt's queue. The caller waits on a kernel
// event, so a caller whose waits serve calls (UiThread.h) keeps serving them meanwhile.
// An event that Qt deletes unrun (its receiver died) releases the caller with false.
class CallEvent : public QEvent
{
public:
    using Function = std::function<bool()>;

    ~CallEvent() override;
    CallEvent(const CallEvent&) = delete;
    CallEvent& operator=(const CallEvent&) = delete;

    // Runs the function and releases the caller; called by the receiver.
    void Run();

    // Runs fn on the receiver's thread (the thread with the given kernel id) and waits;
    // at once when that is the calling thread. Answers fn's answer, or false when the
    // receiver went away before fn ran.
    static bool CallAndWait(QObject* receiver, DWORD threadId, Function fn);
    // Queues fn for the receiver's thread without waiting.
    static void Post(QObject* receiver, Function fn);

private:
    struct State;
    explicit CallEvent(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
    bool m_ran = false;
};

} // namespace kez::ui
