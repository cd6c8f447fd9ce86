#include "base/archives/VWaitOnHandles.h"
#include "base/archives/VWaitOnThreads.h"

#include "base/platform/win/Kernel.h"
#include "base/utilities/VThread.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using kez::test::WaitUntil;

struct Event
{
    explicit Event(bool manualReset) : handle(CreateEventW(nullptr, manualReset, FALSE, nullptr)) {}
    ~Event() { CloseHandle(handle); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    HANDLE handle;
};

// Adds and removes handles by command and records what the waiting thread was handed.
class TestWaiter : public CVWaitOnHandles
{
public:
    enum ECommand : DWORD
    {
        eAdd = 1,
        eRemove = 2,
        eMark = 3,
    };
    enum EResult : DWORD
    {
        eListFull = eResultFirstOwn,
        eNotInList,
    };

    TestWaiter() : CVWaitOnHandles("TestWaiter") {}
    ~TestWaiter() override { Stop(); }

    bool Add(HANDLE handle)
    {
        m_hArgument = handle;
        m_dwCommand = eAdd;
        return ExecuteCommand();
    }
    bool Remove(HANDLE handle)
    {
        m_hArgument = handle;
        m_dwCommand = eRemove;
        return ExecuteCommand();
    }
    // Writes "command" into the log on the waiting thread.
    bool Mark()
    {
        m_dwCommand = eMark;
        return ExecuteCommand();
    }

    std::vector<std::string> Log() const
    {
        std::lock_guard lock(m_mutex);
        return m_log;
    }
    std::size_t HandleCount() const { return GetHandles().size(); }

    // Runs on the waiting thread for each signalled handle; the default removes it (manual
    // events stay signalled) and answers true.
    std::function<bool(TestWaiter&, HANDLE)> onSignal;
    std::function<std::string(HANDLE)> nameOf = [](HANDLE) { return std::string("handle"); };
    bool refuseStart = false;
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};

    bool RemoveOnWaitingThread(HANDLE handle) { return RemoveHandle(handle); }

protected:
    bool OnStart() override
    {
        ++starts;
        return !refuseStart && CVWaitOnHandles::OnStart();
    }
    void OnStopped() override
    {
        ++stops;
        CVWaitOnHandles::OnStopped();
    }
    void OnCommand() override
    {
        switch (m_dwCommand) {
        case eAdd:
            if (!AddHandle(m_hArgument))
                m_dwResult = eListFull;
            break;
        case eRemove:
            if (!RemoveHandle(m_hArgument))
                m_dwResult = eNotInList;
            break;
        case eMark:
            Append("command");
            break;
        default:
            break;
        }
    }
    bool OnHandleSignaled(WORD wIndex) override
    {
        const HANDLE handle = GetHandles()[wIndex];
        Append(nameOf(handle));
        if (onSignal)
            return onSignal(*this, handle);
        RemoveHandle(handle);
        return true;
    }

private:
    void Append(const std::string& entry)
    {
        std::lock_guard lock(m_mutex);
        m_log.push_back(entry);
    }

    HANDLE m_hArgument = nullptr;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_log;
};

TEST(WaitOnHandlesTest, CommandsBeforeStartAndAfterStopFailAsNotRunning)
{
    TestWaiter waiter;
    Event event(false);
    EXPECT_FALSE(waiter.Add(event.handle));
    EXPECT_EQ(waiter.GetResult(), CVWaitOnHandles::eResultNotRunning);
    EXPECT_FALSE(waiter.IsRunning());
    EXPECT_EQ(waiter.starts, 0);

    ASSERT_TRUE(waiter.Start());
    EXPECT_TRUE(waiter.Add(event.handle));
    EXPECT_EQ(waiter.GetResult(), CVWaitOnHandles::eResultOk);
    ASSERT_TRUE(waiter.Stop());
    EXPECT_FALSE(waiter.IsRunning());
    EXPECT_EQ(waiter.HandleCount(), 0u);
    EXPECT_FALSE(waiter.Mark());
    EXPECT_EQ(waiter.GetResult(), CVWaitOnHandles::eResultNotRunning);
}

TEST(WaitOnHandlesTest, StartAndStopCallTheirHooksOnlyWhenTheyChangeTheState)
{
    TestWaiter waiter;
    EXPECT_TRUE(waiter.Stop());
    EXPECT_EQ(waiter.stops, 0);

    waiter.refuseStart = true;
    EXPECT_FALSE(waiter.Start());
    EXPECT_FALSE(waiter.IsRunning());
    waiter.refuseStart = false;

    ASSERT_TRUE(waiter.Start());
    ASSERT_TRUE(waiter.Start());
    EXPECT_EQ(waiter.starts, 2); // the refused start and the first real one
    ASSERT_TRUE(waiter.Stop());
    EXPECT_EQ(waiter.stops, 1);

    // A second run starts afresh with its two events.
    ASSERT_TRUE(waiter.Start());
    EXPECT_TRUE(waiter.Mark());
    EXPECT_EQ(waiter.HandleCount(), 2u);
}

TEST(WaitOnHandlesTest, SignalledHandleIsHandedToTheObject)
{
    TestWaiter waiter;
    Event event(false);
    waiter.nameOf = [&](HANDLE handle) { return handle == event.handle ? "event" : "other"; };
    waiter.onSignal = [](TestWaiter&, HANDLE) { return true; }; // auto-reset: keep it
    ASSERT_TRUE(waiter.Start());
    ASSERT_TRUE(waiter.Add(event.handle));

    SetEvent(event.handle);
    ASSERT_TRUE(WaitUntil([&] { return waiter.Log().size() == 1; }));
    SetEvent(event.handle);
    ASSERT_TRUE(WaitUntil([&] { return waiter.Log().size() == 2; }));
    EXPECT_EQ(waiter.Log(), (std::vector<std::string>{"event", "event"}));

    ASSERT_TRUE(waiter.Remove(event.handle));
    EXPECT_FALSE(waiter.Remove(event.handle));
    EXPECT_EQ(waiter.GetResult(), TestWaiter::eNotInList);
}

TEST(WaitOnHandlesTest, CommandsFromOtherThreadsChangeTheListOneAtATime)
{
    TestWaiter waiter;
    ASSERT_TRUE(waiter.Start());
    std::vector<std::unique_ptr<Event>> events;
    for (int i = 0; i < 8; ++i)
        events.push_back(std::make_unique<Event>(false));

    std::vector<std::thread> senders;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&, t] {
            for (int i = t * 2; i < t * 2 + 2; ++i)
                if (!waiter.Add(events[i]->handle))
                    ++failures;
        });
    for (std::thread& sender : senders)
        sender.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(waiter.HandleCount(), 10u);

    std::thread remover([&] { EXPECT_TRUE(waiter.Remove(events[3]->handle)); });
    remover.join();
    EXPECT_EQ(waiter.HandleCount(), 9u);

    // A handle added by a command is waited on from the next wait on.
    waiter.nameOf = [&](HANDLE handle) { return handle == events[7]->handle ? "seventh" : "other"; };
    SetEvent(events[7]->handle);
    ASSERT_TRUE(WaitUntil([&] { return !waiter.Log().empty(); }));
    EXPECT_EQ(waiter.Log(), std::vector<std::string>{"seventh"});
}

TEST(WaitOnHandlesTest, SignalledHandlesRunBeforeACommandAndSurviveSelfRemoval)
{
    TestWaiter waiter;
    Event gate(false);
    Event release(true);
    Event first(true), second(true), third(true);
    waiter.nameOf = [&](HANDLE handle) -> std::string {
        if (handle == gate.handle)
            return "gate";
        if (handle == first.handle)
            return "first";
        if (handle == second.handle)
            return "second";
        return handle == third.handle ? "third" : "other";
    };
    waiter.onSignal = [&](TestWaiter& self, HANDLE handle) {
        if (handle == gate.handle) {
            WaitForSingleObject(release.handle, INFINITE);
            return true;
        }
        self.RemoveOnWaitingThread(handle);
        return true;
    };
    ASSERT_TRUE(waiter.Start());
    for (HANDLE handle : {gate.handle, first.handle, second.handle, third.handle})
        ASSERT_TRUE(waiter.Add(handle));

    // The waiting thread is held in the gate's handler while the others become signalled
    // and a command arrives.
    SetEvent(gate.handle);
    ASSERT_TRUE(WaitUntil([&] { return waiter.Log().size() == 1; }));
    SetEvent(first.handle);
    SetEvent(second.handle);
    SetEvent(third.handle);
    std::thread sender([&] { EXPECT_TRUE(waiter.Mark()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SetEvent(release.handle);
    sender.join();

    const std::vector<std::string> log = waiter.Log();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0], "gate");
    // Each handler removed its own handle during the scan from the top down.
    EXPECT_EQ(log[1], "third");
    EXPECT_EQ(log[2], "second");
    EXPECT_EQ(log[3], "first");
    EXPECT_EQ(log[4], "command");
    EXPECT_EQ(waiter.HandleCount(), 3u);
}

TEST(WaitOnHandlesTest, ListHoldsSixtyWatchedHandles)
{
    TestWaiter waiter;
    ASSERT_TRUE(waiter.Start());
    std::vector<std::unique_ptr<Event>> events;
    for (int i = 0; i < 61; ++i)
        events.push_back(std::make_unique<Event>(false));
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(waiter.Add(events[i]->handle)) << i;
    EXPECT_EQ(waiter.HandleCount(), CVWaitOnHandles::m_stcwMaxHandles);
    EXPECT_FALSE(waiter.Add(events[60]->handle));
    EXPECT_EQ(waiter.GetResult(), TestWaiter::eListFull);

    // The last of them is still served.
    waiter.onSignal = [](TestWaiter&, HANDLE) { return true; };
    SetEvent(events[59]->handle);
    ASSERT_TRUE(WaitUntil([&] { return waiter.Log().size() == 1; }));
}

TEST(WaitOnHandlesTest, RefusedHandleEndsTheWaitingThreadAndReleasesLaterSenders)
{
    TestWaiter waiter;
    Event event(false);
    waiter.onSignal = [](TestWaiter&, HANDLE) { return false; };
    ASSERT_TRUE(waiter.Start());
    ASSERT_TRUE(waiter.Add(event.handle));
    SetEvent(event.handle);
    ASSERT_TRUE(WaitUntil([&] { return !waiter.IsRunning(); }));

    EXPECT_FALSE(waiter.Mark());
    EXPECT_EQ(waiter.GetResult(), CVWaitOnHandles::eResultNotRunning);
    EXPECT_TRUE(waiter.Stop());
    EXPECT_EQ(waiter.stops, 0);
}

TEST(WaitOnHandlesTest, SenderIsReleasedWhenTheScanBeforeItsCommandEndsTheThread)
{
    TestWaiter waiter;
    Event gate(false);
    Event release(true);
    Event refused(true);
    waiter.onSignal = [&](TestWaiter&, HANDLE handle) {
        if (handle == gate.handle) {
            WaitForSingleObject(release.handle, INFINITE);
            return true;
        }
        return false;
    };
    ASSERT_TRUE(waiter.Start());
    ASSERT_TRUE(waiter.Add(gate.handle));
    ASSERT_TRUE(waiter.Add(refused.handle));
    SetEvent(gate.handle);
    ASSERT_TRUE(WaitUntil([&] { return waiter.Log().size() == 1; }));
    SetEvent(refused.handle);
    std::atomic<bool> answered{false};
    std::atomic<bool> answer{true};
    std::thread sender([&] {
        answer = waiter.Mark();
        answered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SetEvent(release.handle);
    sender.join();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(answer);
    EXPECT_FALSE(waiter.IsRunning());
}

// A thread that runs until its release event is set or it is stopped, and counts its
// deletion.
class TestThread : public CVThread<CVThreadDataEmpty, CVThreadStopper<bool>, CVThreadManager>
{
public:
    TestThread(HANDLE release, std::atomic<int>& deleted, bool canDeleteItself = false, bool selfDeleting = false)
        : CVThread(nullptr, 3, 0, "TestThread", false, selfDeleting), m_hRelease(release), m_deleted(deleted),
          m_bCanDeleteItself(canDeleteItself)
    {
    }
    ~TestThread() override
    {
        if (!IsSelfDeleting() && IsRunning())
            Stop(nullptr, 1);
        ++m_deleted;
    }
    DWORD DoProcessing() override
    {
        while (!IsStopRequested(nullptr))
            if (WaitForSingleObject(m_hRelease, 5) == WAIT_OBJECT_0)
                return 0;
        return 1;
    }
    bool CanDeleteItself() override { return m_bCanDeleteItself; }

private:
    HANDLE m_hRelease;
    std::atomic<int>& m_deleted;
    bool m_bCanDeleteItself;
};

class TestThreads : public CVWaitOnThreads
{
public:
    TestThreads() : CVWaitOnThreads("TestThreads") {}
    ~TestThreads() override { Stop(); }

    bool Add(CVThreadBase* thread)
    {
        m_pArgument = thread;
        m_dwCommand = 1;
        return ExecuteCommand();
    }
    // Answers the number of owned threads on the waiting thread.
    std::size_t Count()
    {
        m_dwCommand = 2;
        ExecuteCommand();
        return m_nCount;
    }

    std::atomic<int> ended{0};

protected:
    void OnCommand() override
    {
        if (m_dwCommand == 1 && !AddThread(m_pArgument))
            m_dwResult = eResultFirstOwn;
        m_nCount = m_mapThreads.size();
    }
    void OnThreadEnded(HANDLE, CVThreadBase*) override { ++ended; }

private:
    CVThreadBase* m_pArgument = nullptr;
    std::size_t m_nCount = 0;
};

TEST(WaitOnThreadsTest, EndedThreadsAreReportedAndDeleted)
{
    std::atomic<int> deleted{0};
    Event release(true);
    TestThreads threads;
    ASSERT_TRUE(threads.Start());

    auto* running = new TestThread(release.handle, deleted);
    ASSERT_TRUE(running->Start(nullptr));
    ASSERT_TRUE(threads.Add(running));
    EXPECT_EQ(threads.Count(), 1u);

    // One that has already ended is dealt with in the next pass.
    Event done(true);
    SetEvent(done.handle);
    auto* ended = new TestThread(done.handle, deleted);
    ASSERT_TRUE(ended->Start(nullptr));
    ASSERT_TRUE(WaitUntil([&] { return !ended->IsRunning(); }));
    ASSERT_TRUE(threads.Add(ended));
    ASSERT_TRUE(WaitUntil([&] { return deleted == 1; }));
    EXPECT_EQ(threads.ended, 1);

    SetEvent(release.handle);
    ASSERT_TRUE(WaitUntil([&] { return deleted == 2; }));
    EXPECT_EQ(threads.ended, 2);
    EXPECT_EQ(threads.Count(), 0u);
}

TEST(WaitOnThreadsTest, RefusesThreadsItCannotOwn)
{
    std::atomic<int> deleted{0};
    Event release(true);
    TestThreads threads;
    ASSERT_TRUE(threads.Start());

    EXPECT_FALSE(threads.Add(nullptr));
    TestThread canDelete(release.handle, deleted, true);
    ASSERT_TRUE(canDelete.Start(nullptr));
    EXPECT_FALSE(threads.Add(&canDelete));
    TestThread notStarted(release.handle, deleted);
    EXPECT_FALSE(threads.Add(&notStarted));

    auto* owned = new TestThread(release.handle, deleted);
    ASSERT_TRUE(owned->Start(nullptr));
    ASSERT_TRUE(threads.Add(owned));
    EXPECT_FALSE(threads.Add(owned));
    EXPECT_EQ(threads.Count(), 1u);

    auto* selfDeleting = new TestThread(release.handle, deleted, false, true);
    ASSERT_TRUE(selfDeleting->Start(nullptr));
    EXPECT_FALSE(threads.Add(selfDeleting));

    SetEvent(release.handle);
    ASSERT_TRUE(WaitUntil([&] { return threads.Count() == 0; }));
    // The owned one and the one that deleted itself.
    ASSERT_TRUE(WaitUntil([&] { return deleted == 2; }));
}

TEST(WaitOnThreadsTest, StopEndsAndDeletesTheOwnedThreads)
{
    std::atomic<int> deleted{0};
    Event release(true);
    TestThreads threads;
    ASSERT_TRUE(threads.Start());
    for (int i = 0; i < 3; ++i) {
        auto* thread = new TestThread(release.handle, deleted);
        ASSERT_TRUE(thread->Start(nullptr));
        ASSERT_TRUE(threads.Add(thread));
    }
    ASSERT_TRUE(threads.Stop());
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(threads.ended, 3);
}

} // namespace
