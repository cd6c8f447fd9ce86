/*
 * Runs the health poller against a real test server and reads its verdicts from the message queue
 * of a recording window. The fixture starts the studio, pins the memory thresholds of the global
 * warning options and opens a window; a test then starts a poller, waits for its result and
 * compares the state in the payload. Results that stay queued belong to the queue, so tests read
 * them in place and clear them between cases. Later tests move from single pollers to the set that
 * keeps one per server, and to the session pool that stops a poller through that set.
 */
#include "gui/explore/tree/VCheckServerHealthThread.h"

#include "base/monitor/MonitorServerCheckInfo.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsMonitorWarnings.h"
#include "base/platform/engine/core/DiskSpace.h"
#include "base/platform/win/Messages.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "gui/shell/StudioServerFixture.h"
#include "support/GatedWindowTarget.h"
#include "support/RecordingWindowTarget.h"
#include "support/TestServerRoot.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using kez::monitor::SThresholds;
using kez::test::RecordingWindowTarget;

using CGatedTarget = kez::test::GatedWindowTarget;

// Keeps one window and its recording target for the helpers. The warning options come from a
// process-wide singleton, so a test that changed them without the save and restore done here would
// alter the ratings seen by later tests.
class HealthThreadTest : public kez::test::StudioServerTest
{
protected:
    HealthThreadTest() : StudioServerTest("health test") {}

    void SetUp() override
    {
        // A fatal assertion inside a helper only leaves that helper; the wrapper makes SetUp stop
        // as well. The old thresholds have to be read before the lines further down overwrite
        // them.
        ASSERT_NO_FATAL_FAILURE(StartStudio());
        ASSERT_NO_FATAL_FAILURE(AttachConsole());
        ASSERT_NO_FATAL_FAILURE(UseTarget(std::make_shared<RecordingWindowTarget>()));
        m_saved = SThresholds::From(Warnings());
        // Thresholds that the machine's own memory figure cannot cross.
        Warnings().SetOptionValue<unsigned char>(COptionsMonitorWarnings::idMemoryUsedPercentageWarning, 101);
        // Memory use ends at 100 percent, so 101 and 102 are both out of reach and disk space
        // alone decides the state.
        Warnings().SetOptionValue<unsigned char>(COptionsMonitorWarnings::idMemoryUsedPercentageEmergency, 102);
    }
    void TearDown() override
    {
        if (m_window != nullptr)
            kez::win::DestroyWindowHandle(m_window);
        using W = COptionsMonitorWarnings;
        // The saved thresholds are doubles while the options hold unsigned char, so each value is
        // narrowed on its way back; percentages fit its range of 0 to 255.
        const auto u8 = [](double v) { return static_cast<unsigned char>(v); };
        Warnings().SetOptionValue<unsigned char>(W::idDiskFreePercentageWarning, u8(m_saved.diskFreeWarning));
        Warnings().SetOptionValue<unsigned char>(W::idDiskFreePercentageEmergency, u8(m_saved.diskFreeEmergency));
        Warnings().SetOptionValue<unsigned char>(W::idMemoryUsedPercentageWarning, u8(m_saved.memoryUsedWarning));
        Warnings().SetOptionValue<unsigned char>(W::idMemoryUsedPercentageEmergency, u8(m_saved.memoryUsedEmergency));
        StudioServerTest::TearDown();
    }

    void UseTarget(std::shared_ptr<RecordingWindowTarget> target)
    {
        // SetUp has already made a window, so a test that wants another kind of target replaces it
        // here. The old one must be destroyed while m_window still names it, or its handle would
        // be lost.
        if (m_window != nullptr)
            kez::win::DestroyWindowHandle(m_window);
        m_target = std::move(target);
        m_window = kez::win::CreateWindowHandle(m_target);
        ASSERT_NE(m_window, nullptr);
    }
    static COptionsMonitorWarnings& Warnings()
    {
        return *CKezDbManagerOptions::Instance()->GetOptionsMonitorWarnings();
    }
    bool WaitForPosts(std::size_t count)
    {
        // Accepts more results than asked for, since a running poller may queue another one at any
        // moment. A test that needs an exact number has to end the thread first and count
        // afterwards.
        return kez::test::WaitUntil([&] { return m_target->PendingCount() >= count; });
    }
    // The state of the newest pending check result; -2 without one.
    int LastState(std::uint16_t expectedServer)
    {
        // Only looks at the queue, so the payload stays there and can be read again. A payload of
        // another type gives -3, kept apart from the -2 of an empty queue, so a failed comparison
        // tells which of the two happened.
        const auto pending = m_target->Pending();
        if (pending.empty())
            return -2;
        const MSG& last = pending.back();
        EXPECT_EQ(last.message, CVCheckServerHealthThread::m_stcuiMessage);
        EXPECT_EQ(last.lParam, CVCheckServerHealthThread::kCheckDone);
        auto* done = dynamic_cast<CVCheckServerHealthThread::SMessageCheckDone*>(
            reinterpret_cast<CVCheckServerHealthThread::SMessage*>(last.wParam));
        if (done == nullptr)
            return -3;
        EXPECT_EQ(done->usServerId, expectedServer);
        return done->iHealthState;
    }
    void SetDiskLimit(std::int64_t megabytes)
    {
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->SetDiskLimit(admin, megabytes, error)) << error.GetText();
    }

    std::shared_ptr<RecordingWindowTarget> m_target;
    HWND m_window = nullptr;
    SThresholds m_saved;
};

TEST_F(HealthThreadTest, NamedAfterItsServerAndRatesItOnTheFirstTickAtOnce)
{
    const std::int64_t gross = 50000;
    kez::engine::DiskSpace::SetReader([&](const std::filesystem::path&, std::int64_t& free, std::int64_t& total) {
        free = gross;
        total = 100000;
        return true;
    });
    // The installed reader holds gross by reference and stays in place globally until it is reset.
    // This guard is declared after gross and is therefore destroyed before it, even when an
    // assertion leaves the test early.
    struct SRestoreReader
    {
        ~SRestoreReader() { kez::engine::DiskSpace::SetReader({}); }
    } restoreReader;
    // The labels below come out once the limit is taken off the gross figure: 50000 * 10 / 24 is
    // 20833, which leaves 29167, or 140 % of the limit. With 21 the limit is 23809 and 26191 is
    // left, 110 %. The last case has no limit and sets 50000 free of 100000, 50 %, against a
    // warning threshold of 100.
    struct Case
    {
        const char* what;
        std::int64_t limitMB;
        unsigned char diskFreeWarning;
        int state;
    };
    // Free space against the limit: below 150 % warns, below 125 % is an emergency.
    const std::vector<Case> cases = {
        {"no limit, no free-space threshold", 0, 0, CVCheckServerHealthThread::eHealthy},
        {"free space 140 % of the limit", gross * 10 / 24, 0, CVCheckServerHealthThread::eWarning},
        {"free space 110 % of the limit", gross * 10 / 21, 0, CVCheckServerHealthThread::eAlarm},
        {"free space below 100 % of the size", 0, 100, CVCheckServerHealthThread::eWarning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(SetDiskLimit(c.limitMB));
        Warnings().SetOptionValue<unsigned char>(COptionsMonitorWarnings::idDiskFreePercentageWarning,
                                                 c.diskFreeWarning);
        // Stays at 0 so that the percentage case ends as a warning and is not raised to an alarm.
        Warnings().SetOptionValue<unsigned char>(COptionsMonitorWarnings::idDiskFreePercentageEmergency, 0);
        CVCheckServerHealthThread thread(serverId, nullptr, m_window);
        EXPECT_EQ(thread.GetName(), "CheckServerHealth-" + std::to_string(serverId));
        ASSERT_TRUE(thread.Start(nullptr));
        ASSERT_TRUE(WaitForPosts(1));
        EXPECT_TRUE(thread.Stop(nullptr, 1));
        // The count is final only once the thread has ended; exactly one post then shows that no
        // second tick produced a result.
        WaitForSingleObject(thread.GetThreadHandle(), INFINITE);
        EXPECT_EQ(m_target->PendingCount(), 1u);
        EXPECT_EQ(LastState(serverId), c.state);
        // A result left in the queue would satisfy the next case's wait before its own poller had
        // rated anything.
        m_target->RemovePosted(0);
    }
}

TEST_F(HealthThreadTest, WithoutASessionOrATargetNothingIsPosted)
{
    // The sum is an int after promotion, hence the cast back. The window is valid here, so the
    // unknown server is the only reason for the silence.
    const std::uint16_t unknown = static_cast<std::uint16_t>(serverId + 1);
    CVCheckServerHealthThread noServer(unknown, nullptr, m_window, 2, 0);
    ASSERT_TRUE(noServer.Start(nullptr));
    // A poller that finds no server keeps ticking.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(noServer.IsRunning());
    EXPECT_EQ(m_target->PendingCount(), 0u);

    // A missing window, unlike a missing server, ends the poller by itself: nothing calls Stop
    // before the wait.
    CVCheckServerHealthThread noTarget(serverId, nullptr, nullptr, 2, 0);
    ASSERT_TRUE(noTarget.Start(nullptr));
    EXPECT_TRUE(kez::test::WaitUntil([&] { return !noTarget.IsRunning(); }));
    EXPECT_EQ(m_target->PendingCount(), 0u);
}

TEST_F(HealthThreadTest, AStopNeverWaitsAndARefusedPostKeepsNothing)
{
    // Both timings are a full period, so the thread is still waiting for its first tick when the
    // stop arrives and the stop has to break that wait. The five seconds cover the end of the
    // thread too, and the empty queue shows that no result came out.
    CVCheckServerHealthThread waiting(serverId, nullptr, m_window, CVCheckServerHealthThread::kPeriodMs,
                                      CVCheckServerHealthThread::kPeriodMs);
    ASSERT_TRUE(waiting.Start(nullptr));
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(waiting.Stop(nullptr, 1));
    WaitForSingleObject(waiting.GetThreadHandle(), INFINITE);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    EXPECT_EQ(m_target->PendingCount(), 0u);

    // The thousand refusals far exceed the three failures awaited below. Reaching three shows that
    // the poller goes on after a refused post instead of ending at the first.
    m_target->FailNextPosts(1000, ERROR_INVALID_WINDOW_HANDLE);
    CVCheckServerHealthThread refused(serverId, nullptr, m_window, 1, 0);
    ASSERT_TRUE(refused.Start(nullptr));
    EXPECT_TRUE(kez::test::WaitUntil([&] {
        std::size_t failed = 0;
        for (const auto& call : m_target->Calls())
            failed += call.error != ERROR_SUCCESS ? 1 : 0;
        return failed >= 3;
    }));
    // The refused results are deleted by the poller (the leak checker sees any left).
    EXPECT_EQ(m_target->PendingCount(), 0u);
}

TEST_F(HealthThreadTest, TheSetHoldsOneThreadPerServerAndJoinsOnRemove)
{
    CVCheckServerHealthThreads threads;
    EXPECT_TRUE(threads.Start(serverId, m_window));
    EXPECT_FALSE(threads.Start(serverId, m_window));
    EXPECT_TRUE(threads.Start(77, m_window));
    EXPECT_TRUE(threads.Contains(serverId));

    // Stops, waits and removes in one call. Repeating it finds no entry and reports false, as the
    // two separate calls do for the id 9, which was not started here.
    EXPECT_TRUE(threads.StopAndRemove(serverId));
    EXPECT_FALSE(threads.Contains(serverId));
    EXPECT_FALSE(threads.StopAndRemove(serverId));
    EXPECT_FALSE(threads.StopHealthCheckThread(9));
    EXPECT_FALSE(threads.WaitForHealthCheckThreadEnd(9));

    // The two-step form: after the stop request and the wait the entry is gone as well, without a
    // separate remove.
    EXPECT_TRUE(threads.StopHealthCheckThread(77));
    EXPECT_TRUE(threads.WaitForHealthCheckThreadEnd(77));
    EXPECT_FALSE(threads.Contains(77));
    // A server may be attached again after its detach.
    EXPECT_TRUE(threads.Start(serverId, m_window));
}

TEST_F(HealthThreadTest, ThePoolTakingTheSessionsBackEndsThePollerThroughItsSet)
{
    // Kept under its own type because m_target is declared as the base class, while this test
    // needs the gate's own calls.
    auto gated = std::make_shared<CGatedTarget>();
    ASSERT_NO_FATAL_FAILURE(UseTarget(gated));
    CVCheckServerHealthThreads threads;
    // Whatever fails below, the held tick is let go before the set waits for it.
    struct SOpenAtEnd
    {
        CGatedTarget& target;
        ~SOpenAtEnd() { target.Open(); }
    } openAtEnd{*gated};
    ASSERT_TRUE(threads.Start(serverId, m_window));
    // The tick holds its session while its post waits.
    ASSERT_TRUE(gated->WaitForAPost());
    CVExecuteSessions* pool = KezServers::GetExecuteSessions();
    ASSERT_NE(pool, nullptr);
    EXPECT_TRUE(pool->IsAnySessionInUse(serverId, nullptr, true, CVExecuteSessions::eInUseStoppable));

    // Opening needs a second thread: the pool call waits for the tick, and the tick waits for the
    // gate, so opening on this thread after the call would hang. The sleep lets the call begin
    // while the post is still held.
    std::thread opener([&] {
        // The pool's stop request must come back at once; the post then finishes the tick.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gated->Open();
    });
    pool->StopSessionHolders(serverId);
    opener.join();
    // Checked without polling: the pool call itself has to wait for the thread's end, see it leave
    // the set and have the session back.
    EXPECT_FALSE(threads.Contains(serverId));
    EXPECT_FALSE(pool->IsAnySessionInUse(serverId, nullptr, true, CVExecuteSessions::eInUseAll));
    // The tick in progress finished with its post.
    EXPECT_EQ(gated->PendingCount(), 1u);
}

} // namespace
