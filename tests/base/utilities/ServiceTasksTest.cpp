/*
 * Runs the reactor and proactor service tasks on real threads and checks where their callbacks
 * run, how stopping and destroying end the loop, and whether a task can be started again. The
 * bodies run inside RunInChild, since they change process-wide ACE state such as the singleton
 * reactor and the log masks. A timer handler is the probe: the loop thread calls it, it notes what
 * it sees in a Firings, and the test's thread waits on that object before it checks anything.
 * Reactors and handlers are locals, so a timer still pending has to be cancelled, or its loop
 * ended, before its handler goes out of scope.
 */
#include "base/utilities/ServiceTasks.h"

#include "base/platform/win/Kernel.h"
#include "base/utilities/ProcessUtilities.h"
#include "support/RunInChild.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <ace/Log_Msg.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using KezUtilityLib::KezServices::Proactor;
using KezUtilityLib::KezServices::Reactor;

namespace {

// Upper limit for a wait, not a delay: the waits return as soon as their condition holds, so only
// a failing check takes the full ten seconds.
constexpr auto kPatience = std::chrono::seconds(10);
// ACE_Time_Value takes seconds and microseconds, so this is 1 ms and kPeriod below is 10 ms.
const ACE_Time_Value kSoon(0, 1000);
const ACE_Time_Value kPeriod(0, 10000);

using kez::test::ChildChecks;
using kez::test::RunInChild;

// What the timer callbacks saw: how often they ran, and on which thread the last time.
class Firings
{
public:
    // Runs on the loop's thread. ACE_LOG_MSG is one object per thread, so the tracing flag and the
    // mask have to be read here; read from the test's thread they would describe that thread
    // instead.
    void Fire()
    {
        const DWORD self = GetCurrentThreadId();
        std::lock_guard lock(m_mutex);
        ++m_count;
        m_threadId = self;
        m_threadName = kez::utils::GetThreadName(self);
        m_bTracing = ACE_LOG_MSG->tracing_enabled();
        m_bTraceMessages = (ACE_LOG_MSG->priority_mask() & LM_TRACE) != 0;
        // Notified on every firing; waiters test the count themselves, so one that waits for three
        // simply goes back to sleep after the first two.
        m_changed.notify_all();
    }

    // Checks the count before sleeping, so firings that came earlier are not missed. It accepts
    // more than the count asked for, as a repeating timer may run on before the waiter wakes, and
    // gives false once kPatience is over.
    bool WaitForCount(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [&] { return m_count >= count; });
    }

    int Count() const
    {
        std::lock_guard lock(m_mutex);
        return m_count;
    }
    DWORD ThreadId() const
    {
        std::lock_guard lock(m_mutex);
        return m_threadId;
    }
    std::string ThreadName() const
    {
        std::lock_guard lock(m_mutex);
        return m_threadName;
    }
    bool Tracing() const
    {
        std::lock_guard lock(m_mutex);
        return m_bTracing;
    }
    bool TraceMessages() const
    {
        std::lock_guard lock(m_mutex);
        return m_bTraceMessages;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
    DWORD m_threadId = 0;
    std::string m_threadName;
    // Both flags start as true, the value the tests refuse, so a handler that never ran cannot
    // pass as one that saw tracing switched off.
    bool m_bTracing = true;
    bool m_bTraceMessages = true;
};

class ReactorTimer : public ACE_Event_Handler
{
public:
    int handle_timeout(const ACE_Time_Value&, const void*) override
    {
        firings.Fire();
        // 0 keeps a repeating timer scheduled; with -1 the reactor would drop the handler after
        // its first call.
        return 0;
    }
    Firings firings;
};

// The proactor's counterpart: its handlers derive from ACE_Handler and get handle_time_out, which
// has no result.
class ProactorTimer : public ACE_Handler
{
public:
    void handle_time_out(const ACE_Time_Value&, const void*) override { firings.Fire(); }
    Firings firings;
};

// Takes a new list of thread ids on each call, so ThreadGone can poll it until the id disappears.
bool IsProcessThread(DWORD threadId)
{
    std::vector<DWORD> ids;
    kez::utils::GetProcessThreadIds(ids);
    return std::find(ids.begin(), ids.end(), threadId) != ids.end();
}

// A joined thread can stay listed by the system for a moment after the join returns.
bool ThreadGone(DWORD threadId)
{
    return kez::test::WaitUntil([&] { return !IsProcessThread(threadId); }, kPatience);
}

// As the console starts its reactor task: one thread, flags 0, priority 0, no group.
int Start(ACE_Task_Base& task)
{
    // The third argument is ACE's force_active; with 0 a second call on a running task adds no
    // thread and returns 1, which the tests for a double start rely on.
    return task.activate(0, 1, 0, 0, -1);
}

// A one-shot timer fires on the task's thread, then a repeating one keeps firing there;
// ACE's tracing and trace-priority messages are off on that thread.
void CheckReactorRuns(ChildChecks& checks, Reactor& task, const std::string& threadName)
{
    ReactorTimer once;
    ReactorTimer repeating;
    ACE_Reactor* reactor = task.GetReactor();
    // Scheduled before the loop exists, so this also shows that a timer already queued is
    // dispatched once the thread starts.
    CHILD_CHECK(checks, reactor->schedule_timer(&once, nullptr, kSoon) != -1);
    CHILD_CHECK(checks, Start(task) == 0);
    CHILD_CHECK(checks, task.thr_count() == 1);
    CHILD_CHECK(checks, once.firings.WaitForCount(1));
    // This one is added from the test's thread while the loop is running, so the loop has to take
    // up timers queued from outside.
    CHILD_CHECK(checks, reactor->schedule_timer(&repeating, nullptr, kSoon, kPeriod) != -1);
    CHILD_CHECK(checks, repeating.firings.WaitForCount(3));
    // The handler is a local of this function, while the task runs on until the caller stops it; a
    // timer left in the queue would call a destroyed object.
    reactor->cancel_timer(&repeating);

    for (const Firings* firings : {&once.firings, &repeating.firings}) {
        CHILD_CHECK(checks, firings->ThreadId() != GetCurrentThreadId());
        CHILD_CHECK(checks, firings->ThreadId() == once.firings.ThreadId());
        CHILD_CHECK(checks, firings->ThreadName() == threadName);
        CHILD_CHECK(checks, !firings->Tracing());
        CHILD_CHECK(checks, !firings->TraceMessages());
    }
}

} // namespace

// No loop runs here, only the choice of reactor is checked: no argument leaves the task without
// one, a null pointer selects the process-wide instance, and any other pointer is used as given.
TEST(ServiceTasksTest, ReactorChoice)
{
    RunInChild([](ChildChecks& checks) {
        ACE_Reactor own;
        Reactor none;
        CHILD_CHECK(checks, none.GetReactor() == nullptr);
        CHILD_CHECK(checks, none.GetThreadName().empty());
        none.SetReactor(&own);
        CHILD_CHECK(checks, none.GetReactor() == &own);

        CHILD_CHECK(checks, Reactor(nullptr).GetReactor() == ACE_Reactor::instance());
        CHILD_CHECK(checks, Reactor(&own).GetReactor() == &own);
        CHILD_CHECK(checks, Proactor().GetProactor() == ACE_Proactor::instance());
        CHILD_CHECK(checks, Proactor().GetProactor() != nullptr);
    });
}

TEST(ServiceTasksTest, ReactorDispatchesOnItsThread)
{
    struct Case
    {
        const char* name;
        bool bOwnReactor;
        const char* threadName;
    };
    const std::vector<Case> cases = {
        {"process reactor", false, "ACE reactor task"},
        {"own reactor", true, "Own reactor task"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunInChild([&](ChildChecks& checks) {
            // Turns trace messages on first, so finding them off in the callback shows that the
            // task switched them off for its own thread.
            ACE_Log_Msg::enable_debug_messages(LM_TRACE);
            ACE_Reactor own;
            // The null pointer makes the task use the process reactor; own is then built but stays
            // idle.
            Reactor task(c.bOwnReactor ? &own : nullptr);
            task.SetThreadName(c.threadName);
            CheckReactorRuns(checks, task, c.threadName);
            CHILD_CHECK(checks, task.Stop(true) == 0);
        });
    }
}

TEST(ServiceTasksTest, ReactorStopEndsThread)
{
    RunInChild([](ChildChecks& checks) {
        ACE_Reactor own;
        Reactor task(&own);
        ReactorTimer timer;
        CHILD_CHECK(checks, own.schedule_timer(&timer, nullptr, kSoon) != -1);
        CHILD_CHECK(checks, Start(task) == 0);
        CHILD_CHECK(checks, timer.firings.WaitForCount(1));
        const DWORD loopThread = timer.firings.ThreadId();
        // Makes the later ThreadGone check meaningful: an id that was not listed to begin with
        // would count as gone at once.
        CHILD_CHECK(checks, IsProcessThread(loopThread));

        CHILD_CHECK(checks, task.Stop(true) == 0);
        CHILD_CHECK(checks, task.thr_count() == 0);
        CHILD_CHECK(checks, ThreadGone(loopThread));

        // Nothing dispatches once the loop has ended.
        ReactorTimer late;
        CHILD_CHECK(checks, own.schedule_timer(&late, nullptr, kSoon) != -1);
        // A hundred times the timer's 1 ms delay, so a loop still alive would have fired it by
        // now.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        CHILD_CHECK(checks, late.firings.Count() == 0);
        // The reactor still holds a pointer to this local handler and would outlive it, so the
        // timer is taken out.
        own.cancel_timer(&late);

        // Without threads there is nothing to wait for.
        CHILD_CHECK(checks, task.Stop(true) == 0);
        CHILD_CHECK(checks, task.Stop(false) == 0);
    });
}

TEST(ServiceTasksTest, ReactorStopWithoutWaiting)
{
    RunInChild([](ChildChecks& checks) {
        ACE_Reactor own;
        Reactor task(&own);
        ReactorTimer timer;
        CHILD_CHECK(checks, own.schedule_timer(&timer, nullptr, kSoon) != -1);
        CHILD_CHECK(checks, Start(task) == 0);
        CHILD_CHECK(checks, timer.firings.WaitForCount(1));

        CHILD_CHECK(checks, task.Stop(false) == 0);
        // Stop(false) does not join the thread, so the test does it here; before that the thread
        // count could still be 1.
        CHILD_CHECK(checks, task.wait() == 0);
        CHILD_CHECK(checks, task.thr_count() == 0);
        CHILD_CHECK(checks, ThreadGone(timer.firings.ThreadId()));
    });
}

TEST(ServiceTasksTest, ReactorRunsAgainAfterStop)
{
    RunInChild([](ChildChecks& checks) {
        ACE_Reactor own;
        Reactor task(&own);
        task.SetThreadName("Reactor again");
        // An ACE reactor whose event loop was ended stays ended until it is reset, so the second
        // round fires only if the task clears that state. Each round has its own timer, so a
        // firing of round 1 cannot satisfy the wait in round 2.
        for (int round = 1; round <= 2; ++round) {
            ReactorTimer timer;
            CHILD_CHECK(checks, own.schedule_timer(&timer, nullptr, kSoon) != -1);
            CHILD_CHECK(checks, Start(task) == 0);
            CHILD_CHECK(checks, timer.firings.WaitForCount(1));
            CHILD_CHECK(checks, timer.firings.ThreadName() == "Reactor again");
            CHILD_CHECK(checks, task.Stop(true) == 0);
            CHILD_CHECK(checks, task.thr_count() == 0);
        }
    });
}

TEST(ServiceTasksTest, ReactorStartTwice)
{
    RunInChild([](ChildChecks& checks) {
        ACE_Reactor own;
        Reactor task(&own);
        CHILD_CHECK(checks, Start(task) == 0);
        // ACE answers 1 for a task that is active already and starts no thread.
        CHILD_CHECK(checks, Start(task) == 1);
        CHILD_CHECK(checks, task.thr_count() == 1);

        // Scheduled after both start calls, it shows that the refused second one left the running
        // loop alone.
        ReactorTimer timer;
        CHILD_CHECK(checks, own.schedule_timer(&timer, nullptr, kSoon) != -1);
        CHILD_CHECK(checks, timer.firings.WaitForCount(1));
        CHILD_CHECK(checks, task.Stop(true) == 0);
        CHILD_CHECK(checks, task.thr_count() == 0);
    });
}

TEST(ServiceTasksTest, ReactorWithoutReactor)
{
    RunInChild([](ChildChecks& checks) {
        ACE_Log_Msg::enable_debug_messages(LM_TRACE);
        Reactor task;
        task.SetThreadName("No reactor");
        // svc() is called directly to see its result. It renames the calling thread and changes
        // that thread's log settings, so a helper thread takes the effect and not the test's own.
        std::thread([&] {
            // Preconditions: a new thread starts with tracing and trace messages on, so the same
            // two checks after svc() show a change made by svc(), even though it returns -1.
            CHILD_CHECK(checks, ACE_LOG_MSG->tracing_enabled());
            CHILD_CHECK(checks, (ACE_LOG_MSG->priority_mask() & LM_TRACE) != 0);
            CHILD_CHECK(checks, task.svc() == -1);
            CHILD_CHECK(checks, kez::utils::GetThreadName(GetCurrentThreadId()) == "No reactor");
            CHILD_CHECK(checks, !ACE_LOG_MSG->tracing_enabled());
            CHILD_CHECK(checks, (ACE_LOG_MSG->priority_mask() & LM_TRACE) == 0);
        }).join();

        // Activated, the thread ends on its own.
        CHILD_CHECK(checks, Start(task) == 0);
        CHILD_CHECK(checks, task.wait() == 0);
        CHILD_CHECK(checks, task.thr_count() == 0);
        CHILD_CHECK(checks, task.Stop(true) == 0);
    });
}

TEST(ServiceTasksTest, ReactorDestructorEndsLoop)
{
    RunInChild([](ChildChecks& checks) {
        ACE_Reactor own;
        ReactorTimer timer;
        {
            Reactor task(&own);
            CHILD_CHECK(checks, own.schedule_timer(&timer, nullptr, kSoon) != -1);
            CHILD_CHECK(checks, Start(task) == 0);
            // Waits until the loop has dispatched something, so the destructor at the end of the
            // block meets a running loop and not a thread still starting.
            CHILD_CHECK(checks, timer.firings.WaitForCount(1));
        }
        // The timer lives outside the block, so the id it recorded can still be read after the
        // task is destroyed.
        CHILD_CHECK(checks, ThreadGone(timer.firings.ThreadId()));

        // A task that never ran leaves without waiting.
        {
            ACE_Reactor other;
            Reactor idle(&other);
        }

        // The reactor is left ready for the next task.
        Reactor next(&own);
        ReactorTimer again;
        CHILD_CHECK(checks, own.schedule_timer(&again, nullptr, kSoon) != -1);
        CHILD_CHECK(checks, Start(next) == 0);
        CHILD_CHECK(checks, again.firings.WaitForCount(1));
        CHILD_CHECK(checks, next.Stop(true) == 0);
    });
}

TEST(ServiceTasksTest, ProactorDispatchesAndStops)
{
    RunInChild([](ChildChecks& checks) {
        ACE_Log_Msg::enable_debug_messages(LM_TRACE);
        Proactor task;
        task.SetThreadName("ACE proactor");
        ACE_Proactor* proactor = task.GetProactor();

        // Round 2 repeats start, dispatch and stop on the same task and the same process-wide
        // proactor, so the first stop must leave both usable.
        for (int round = 1; round <= 2; ++round) {
            ProactorTimer timer;
            // The first call comes after one full period, so three firings take about 30 ms.
            CHILD_CHECK(checks, proactor->schedule_repeating_timer(timer, nullptr, kPeriod) != -1);
            CHILD_CHECK(checks, Start(task) == 0);
            CHILD_CHECK(checks, Start(task) == 1);
            CHILD_CHECK(checks, timer.firings.WaitForCount(3));
            // The handler ends with this round while the proactor goes on into the next, so the
            // repeating timer must not stay queued.
            proactor->cancel_timer(timer);

            const DWORD loopThread = timer.firings.ThreadId();
            CHILD_CHECK(checks, loopThread != GetCurrentThreadId());
            CHILD_CHECK(checks, timer.firings.ThreadName() == "ACE proactor");
            CHILD_CHECK(checks, !timer.firings.Tracing());
            CHILD_CHECK(checks, !timer.firings.TraceMessages());

            CHILD_CHECK(checks, task.Stop(true) == 0);
            CHILD_CHECK(checks, task.thr_count() == 0);
            CHILD_CHECK(checks, ThreadGone(loopThread));
        }
    });
}

TEST(ServiceTasksTest, ProactorDestructorEndsLoop)
{
    RunInChild([](ChildChecks& checks) {
        // Declared outside the block so that it outlives the task whose loop calls it, and keeps
        // the thread id for the last check.
        ProactorTimer timer;
        {
            Proactor task;
            CHILD_CHECK(checks, task.GetProactor()->schedule_timer(timer, nullptr, kSoon) != -1);
            CHILD_CHECK(checks, Start(task) == 0);
            CHILD_CHECK(checks, timer.firings.WaitForCount(1));
        }
        CHILD_CHECK(checks, ThreadGone(timer.firings.ThreadId()));
    });
}
