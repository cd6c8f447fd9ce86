/*
 * Drives real threads through starting, pausing, continuing, stopping and self-deletion, and
 * checks the state they leave behind. What a probe's body and hooks notice goes into a ProbeRecord
 * outside the thread object, which can be read while the thread runs and after the object is gone,
 * and which also steers the body through flags and events. The record has to outlive the thread,
 * so it is declared first, and tests with self-deleting objects wait for the destroyed event
 * before it goes out of scope. Two small thread classes here add a body that pauses itself and one
 * that blocks on a socket.
 */
#include "base/utilities/VThreadBase.h"

#include "ProbeThread.h"
#include "base/utilities/ProcessUtilities.h"
#include "base/utilities/VThreadStopperSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sys/socket.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kez::test::CProbeThread;
using kez::test::ProbeRecord;
using kez::test::WaitUntil;
using Clock = std::chrono::steady_clock;

TEST(VThreadBaseTest, StartRefusesARunningThreadAndRestartsAnEndedOne)
{
    ProbeRecord record;
    record.exitCode = 9;
    CProbeThread thread(record);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetThreadIdValue(), 0u);

    // The odd starting value shows that Start writes its result even when it succeeds.
    int result = 99;
    ASSERT_TRUE(thread.Start(&result));
    EXPECT_EQ(result, CVThreadBase::eStarted);
    const HANDLE first = thread.GetThreadHandle();
    const DWORD firstId = thread.GetThreadIdValue();
    EXPECT_NE(firstId, 0u);
    EXPECT_TRUE(thread.IsRunning());
    // Start can return before the body has run, so the test waits until the body has noted its
    // thread id.
    ASSERT_TRUE(WaitUntil([&] { return record.bodyThreadId == firstId; }));

    EXPECT_FALSE(thread.Start(&result));
    EXPECT_EQ(result, CVThreadBase::eStillRunning);
    EXPECT_EQ(thread.GetThreadHandle(), first) << "a refused start changes nothing";
    EXPECT_EQ(thread.GetThreadIdValue(), firstId);

    DWORD exitCode = 0;
    // Stop waits for the body, hands out its exit code and passes the reason on, so the record can
    // be read without further waiting.
    EXPECT_TRUE(thread.Stop(&exitCode, 4));
    EXPECT_EQ(exitCode, 9u);
    EXPECT_EQ(record.seenReason.load(), 4);
    EXPECT_EQ(thread.GetStopReason(), 4);

    ASSERT_TRUE(thread.Start(&result));
    EXPECT_EQ(result, CVThreadBase::eStarted);
    EXPECT_NE(thread.GetThreadHandle(), first) << "the old handle was closed and a new thread made";
    EXPECT_EQ(thread.GetStopReason(), 0) << "PrepareStart resets the reason";
    EXPECT_FALSE(thread.IsStopRequested(nullptr));
    EXPECT_TRUE(thread.Stop(nullptr, 2));
    // Two bodies ran for three calls of Start; the refused one in the middle created no thread.
    EXPECT_EQ(record.bodies.load(), 2);
}

TEST(VThreadBaseTest, StopOfANeverStartedObjectOnlyStoresTheReason)
{
    ProbeRecord record;
    CProbeThread thread(record);
    // The 77 must be replaced by 0: with no thread to ask, Stop still writes the exit code and
    // reports success.
    DWORD exitCode = 77;
    const auto start = Clock::now();
    EXPECT_TRUE(thread.Stop(&exitCode, 6));
    // The bound shows that Stop does not sit through a timeout when there is nothing to wait for.
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(thread.GetStopReason(), 6);
    EXPECT_EQ(record.stopRequested.load(), 0);
    EXPECT_FALSE(thread.IsStopRequested(nullptr)) << "the stopper is set only for a thread that exists";
}

TEST(VThreadBaseTest, StartRefusedByCanStart)
{
    ProbeRecord record;
    record.canStart = false;
    CProbeThread thread(record);
    int result = 0;
    EXPECT_FALSE(thread.Start(&result));
    EXPECT_EQ(result, CVThreadBase::ePrepareStartRefused);
    // The refusal comes before a thread is created, so there is no handle to close and no body to
    // stop.
    EXPECT_EQ(thread.GetThreadHandle(), nullptr);
    EXPECT_EQ(record.bodies.load(), 0);
}

TEST(VThreadBaseTest, StopWaitsItsTimeOutForABodyThatIgnoresIt)
{
    {
        ProbeRecord record;
        CProbeThread thread(record);
        // The qualified call goes past any override in the probe and asks the base class for its
        // own value.
        EXPECT_EQ(thread.CVThreadBase::GetStopTimeoutMs(), 10000u);
    }

    struct Case
    {
        DWORD timeoutMs;
        bool result;
        int timedOutHooks;
    };
    // A timeout of 60 ms runs out: Stop returns false and the hook is called once. With 0 Stop
    // does not wait, returns true and calls no hook although the body is still running, so true
    // alone does not prove that the thread has ended.
    for (const Case& c : {Case{60, false, 1}, Case{0, true, 0}}) {
        SCOPED_TRACE(c.timeoutMs);
        ProbeRecord record;
        record.ignoreStop = true;
        record.stopTimeoutMs = c.timeoutMs;
        CProbeThread thread(record);
        ASSERT_TRUE(thread.Start(nullptr));
        const auto start = Clock::now();
        EXPECT_EQ(thread.Stop(nullptr, 1), c.result);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(c.timeoutMs));
        EXPECT_EQ(record.stopTimedOut.load(), c.timedOutHooks);
        EXPECT_TRUE(thread.IsRunning()) << "nothing is terminated";
        // The body ignores the stop and ends only through this event. The wait after it keeps the
        // thread from using the record and the object once they go out of scope.
        SetEvent(record.release);
        EXPECT_EQ(WaitForSingleObject(thread.GetThreadHandle(), 20000), WAIT_OBJECT_0);
    }
}

TEST(VThreadBaseTest, PauseAndContinueAtPausePoints)
{
    ProbeRecord record;
    // The last argument makes the probe acknowledge pauses, so Pause returns only when the body
    // stands at its pause point.
    CProbeThread thread(record, nullptr, true);
    ASSERT_TRUE(thread.Start(nullptr));
    ASSERT_TRUE(WaitUntil([&] { return record.iterations > 0; }));

    int result = -1;
    ASSERT_TRUE(thread.Pause(&result, 0));
    EXPECT_EQ(result, CVThreadBase::ePauseOk);
    // Code 0 means not paused, as the check after Continue shows, so a pause asked for with 0
    // needs another number.
    EXPECT_EQ(thread.GetPauseCode(), 1) << "code 0 is stored as 1";
    EXPECT_EQ(record.lastPauseCode.load(), 1);
    EXPECT_TRUE(thread.IsStandingAtPausePoint()) << "the acknowledgement made Pause wait for the pause point";
    EXPECT_EQ(record.waitingInPause.load(), 1);
    const int frozen = record.iterations;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(record.iterations.load(), frozen);

    // A second pause is refused and leaves the first in place: the hook count stays at 1.
    EXPECT_FALSE(thread.Pause(&result, 5));
    EXPECT_EQ(result, CVThreadBase::ePauseWrongState);
    EXPECT_EQ(record.paused.load(), 1);

    ASSERT_TRUE(thread.Continue(&result));
    EXPECT_EQ(result, CVThreadBase::ePauseOk);
    EXPECT_EQ(record.beforeContinue.load(), 1);
    EXPECT_EQ(record.continued.load(), 1);
    EXPECT_EQ(thread.GetPauseCode(), 0);
    EXPECT_FALSE(thread.IsStandingAtPausePoint());
    EXPECT_TRUE(WaitUntil([&] { return record.iterations > frozen; }));

    EXPECT_FALSE(thread.Continue(&result));
    EXPECT_EQ(result, CVThreadBase::ePauseWrongState);

    ASSERT_TRUE(thread.Pause(&result, 7));
    EXPECT_EQ(record.lastPauseCode.load(), 7);
    EXPECT_TRUE(thread.Stop(nullptr, 3)) << "a stop opens the gate";
    // Stopping a paused thread runs both continue hooks again, which is why the counts go from 1
    // to 2 without a call of Continue.
    EXPECT_EQ(record.beforeContinue.load(), 2);
    EXPECT_EQ(record.continued.load(), 2);
    EXPECT_EQ(record.seenReason.load(), 3);
    EXPECT_EQ(thread.GetPauseCode(), 0);
}

// A thread that, let go, pauses itself again at once (a worker that finds no session): the
// release that let it go returns all the same.
TEST(VThreadBaseTest, AReleaseReturnsWhenTheThreadPausesItselfAgainAtOnce)
{
    class CSelfPausing : public CVThread<CVThreadDataEmpty, CVThreadStopper<bool>>
    {
    public:
        CSelfPausing() : CVThread(nullptr, 3, 0, "SelfPausing", false, false) {}
        DWORD DoProcessing() override
        {
            BYTE reason = 0;
            while (!IsStopRequested(&reason)) {
                PausePoint();
                // The exchange takes the request exactly once, so each round leads to one pause by
                // the thread itself.
                if (pauseAgain.exchange(false))
                    Pause(nullptr, 2);
                Sleep(0);
            }
            return 0;
        }
        std::atomic<bool> pauseAgain{false};
    };
    CSelfPausing thread;
    ASSERT_TRUE(thread.Start(nullptr));
    // Whether the thread pauses again before Continue has returned is a matter of timing, so the
    // sequence is repeated to give the narrow case many chances.
    for (int round = 0; round < 200; ++round) {
        // Only the first round needs a pause from outside. Later rounds begin with the thread
        // already paused by its own code 2, and another Pause would be refused.
        if (thread.GetPauseCode() == 0) {
            ASSERT_TRUE(thread.Pause(nullptr, 1));
        }
        // The thread must be standing still before the flag is set. Otherwise the body could take
        // the flag while still paused from outside, its own Pause would be refused, and the wait
        // for code 2 would not be met.
        ASSERT_TRUE(WaitUntil([&] { return thread.IsStandingAtPausePoint(); })) << round;
        thread.pauseAgain = true;
        ASSERT_TRUE(thread.Continue(nullptr)) << round;
        ASSERT_TRUE(WaitUntil([&] { return !thread.pauseAgain && thread.GetPauseCode() == 2; })) << round;
    }
    thread.Stop(nullptr, 1);
}

TEST(VThreadBaseTest, PauseWithoutAcknowledgementReturnsAtOnce)
{
    ProbeRecord record;
    CProbeThread thread(record);
    ASSERT_TRUE(thread.Start(nullptr));
    ASSERT_TRUE(thread.Pause(nullptr, 2));
    // Without the acknowledgement Pause may return while the body is still on its way to the pause
    // point, so arrival is polled for.
    ASSERT_TRUE(WaitUntil([&] { return thread.IsStandingAtPausePoint(); }));
    ASSERT_TRUE(thread.Continue(nullptr));
    EXPECT_TRUE(thread.Stop(nullptr, 1));
}

TEST(VThreadBaseTest, PriorityLevels)
{
    struct Case
    {
        int level;
        short priority;
    };
    // Levels 1 to 5 rise from -2 to 2, while 6 and 7 are the Win32 time-critical and idle values.
    // Level 0 and numbers outside the range give normal priority.
    const std::vector<Case> cases = {
        {0, 0}, {1, -2}, {2, -1}, {3, 0}, {4, 1}, {5, 2}, {6, 15}, {7, -15}, {8, 0}, {-3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVThreadBase::MapPriorityLevel(c.level), c.priority) << c.level;

    ProbeRecord record;
    CProbeThread thread(record);
    EXPECT_TRUE(thread.SetPriority(2));
    // SetPriority takes a level but GetPriority returns the mapped value, so 2 reads back as -1,
    // even before a thread exists.
    EXPECT_EQ(thread.GetPriority(), -1);
    ASSERT_TRUE(thread.Start(nullptr));
    EXPECT_EQ(GetThreadPriority(thread.GetThreadHandle()), -1) << "applied at the start";
    EXPECT_TRUE(thread.SetPriority(1));
    EXPECT_EQ(GetThreadPriority(thread.GetThreadHandle()), -2);
    EXPECT_TRUE(thread.Stop(nullptr, 1));
}

TEST(VThreadBaseTest, DestroyingARunningObjectStopsAndWaitsForIt)
{
    ProbeRecord record;
    auto thread = std::make_unique<CProbeThread>(record);
    ASSERT_TRUE(thread->Start(nullptr));
    // The object takes its own handle with it when destroyed; the duplicate stays valid and can
    // still be asked about the thread.
    HANDLE handle = kez::win::DuplicateObjectHandle(thread->GetThreadHandle());
    ASSERT_TRUE(WaitUntil([&] { return record.iterations > 0; }));
    thread.reset();
    // A timeout of 0 only looks at the state, so it succeeds only if the thread had already ended
    // when the destructor returned.
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_OBJECT_0) << "the destructor waited for the thread";
    EXPECT_EQ(record.seenReason.load(), 1);
    CloseHandle(handle);
}

TEST(VThreadBaseTest, SelfDeletingObjectsGoWithTheirThread)
{
    {
        ProbeRecord record;
        // A self-deleting object must come from new, and the pointer may not be used once the body
        // has been released.
        auto* thread = new CProbeThread(record, nullptr, false, true);
        ASSERT_TRUE(thread->Start(nullptr));
        SetEvent(record.release);
        EXPECT_EQ(WaitForSingleObject(record.destroyedEvent, 20000), WAIT_OBJECT_0);
    }
    {
        // An owner whose stop timed out hands the object over to its thread.
        ProbeRecord record;
        record.ignoreStop = true;
        record.stopTimeoutMs = 10;
        auto* thread = new CProbeThread(record);
        ASSERT_TRUE(thread->Start(nullptr));
        EXPECT_FALSE(thread->Stop(nullptr, 1));
        // True means the thread now owns the object, so the test neither deletes it nor touches it
        // afterwards.
        ASSERT_TRUE(thread->SetSelfDeleting());
        SetEvent(record.release);
        EXPECT_EQ(WaitForSingleObject(record.destroyedEvent, 20000), WAIT_OBJECT_0);
    }
    {
        ProbeRecord record;
        // Both objects here live on the stack, so a handover would be wrong. False tells the
        // caller that ownership stays where it was, for a thread never started and for one already
        // ended.
        CProbeThread never(record);
        EXPECT_FALSE(never.SetSelfDeleting()) << "no thread to delete it: the owner does";
        CProbeThread ended(record);
        ASSERT_TRUE(ended.Start(nullptr));
        SetEvent(record.release);
        ASSERT_EQ(WaitForSingleObject(ended.GetThreadHandle(), 20000), WAIT_OBJECT_0);
        EXPECT_FALSE(ended.SetSelfDeleting());
    }
}

// A body that blocks in a receive; the stop reaches it only through the socket.
class CSocketThread : public CVThread<CVThreadDataEmpty, CVThreadStopper<ACE_SOCK_Stream>>
{
public:
    explicit CSocketThread(int fd) : CVThread(nullptr, 3, 0, "SocketProbe", false, false)
    {
        // The stopper works on the same stream the body reads from, so the descriptor has to be
        // set before the thread starts.
        m_stopper.GetStream().set_handle(fd);
    }
    DWORD DoProcessing() override
    {
        char buffer[16];
        const ssize_t n = m_stopper.GetStream().recv(buffer, sizeof buffer);
        return n <= 0 ? 1 : 0;
    }
};

TEST(VThreadBaseTest, SocketStopperEndsABlockingReceive)
{
    // Nothing is ever sent from the other end, so the receive cannot return because of data.
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    CSocketThread thread(fds[0]);
    ASSERT_TRUE(thread.Start(nullptr));
    EXPECT_FALSE(thread.IsStopRequested(nullptr));
    std::this_thread::sleep_for(20ms);
    DWORD exitCode = 0;
    EXPECT_TRUE(thread.Stop(&exitCode, 1));
    // The body returns 1 only when the receive gives 0 or an error, so this exit code shows that
    // it was the stop that ended the wait.
    EXPECT_EQ(exitCode, 1u) << "the receive failed";
    EXPECT_FALSE(thread.IsStopRequested(nullptr)) << "the socket kind never answers true";
    ::close(fds[1]);
}

} // namespace
