#include "base/utilities/TimerEnabler.h"

#include "ProbeThread.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/ProcessUtilities.h"
#include "base/utilities/RecordingErrorReportUi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kez::test::WaitUntil;
using Clock = std::chrono::steady_clock;

// Records the start of every action per timer id.
class CProbeEnabler : public CTimerEnabler
{
public:
    explicit CProbeEnabler(const std::string& name = "EnablerProbe") : CTimerEnabler(name) {}
    ~CProbeEnabler() override { RemoveAllTimersAndWait(); }

    void OnTimer(const DWORD& id) override
    {
        ++*actionsStarted;
        {
            std::lock_guard lock(m_mutex);
            m_ticks[id].push_back(Clock::now());
            m_threadName = kez::utils::GetThreadName(GetCurrentThreadId());
        }
        if (actionTime.count() > 0 && (!slowFirstOnly || Ticks(id).size() == 1))
            std::this_thread::sleep_for(actionTime);
        ++*actionsEnded;
    }

    std::vector<Clock::time_point> Ticks(DWORD id) const
    {
        std::lock_guard lock(m_mutex);
        auto it = m_ticks.find(id);
        return it == m_ticks.end() ? std::vector<Clock::time_point>{} : it->second;
    }
    std::size_t Count(DWORD id) const { return Ticks(id).size(); }
    std::string ThreadName() const
    {
        std::lock_guard lock(m_mutex);
        return m_threadName;
    }

    std::chrono::milliseconds actionTime{0};
    bool slowFirstOnly = false;
    // Outlive the enabler.
    std::shared_ptr<std::atomic<int>> actionsStarted = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> actionsEnded = std::make_shared<std::atomic<int>>(0);

private:
    mutable std::mutex m_mutex;
    std::map<DWORD, std::vector<Clock::time_point>> m_ticks;
    std::string m_threadName;
};

class TimerEnablerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KezDebug::SetErrorReportUi(nullptr);
        Recorder().Reset();
        Recorder().SetEcho(false);
        KezDebug::ResetReportStateForTests();
    }
    void TearDown() override
    {
        Recorder().Reset();
        KezDebug::ResetReportStateForTests();
    }
    static KezDebug::CRecordingErrorReportUi& Recorder() { return KezDebug::GetRecordingErrorReportUi(); }

    // Whether a thread of this process carries the name.
    static bool ThreadNamed(const std::string& name)
    {
        std::vector<DWORD> ids;
        kez::utils::GetProcessThreadIds(ids);
        return std::any_of(ids.begin(), ids.end(), [&](DWORD id) { return kez::utils::GetThreadName(id) == name; });
    }
};

TEST_F(TimerEnablerTest, RunsEveryIntervalFromTheFirstDelay)
{
    struct Case
    {
        const char* name;
        DWORD interval;
        DWORD firstDelay;
        std::chrono::milliseconds firstAtLeast;
    };
    const std::vector<Case> cases = {
        {"at once", 20, 0, 0ms},
        {"after a first delay", 20, 60, 60ms},
        {"first delay is the interval", 70, CTimerEnabler::kFirstDelayIsInterval, 70ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProbeEnabler enabler;
        const auto start = Clock::now();
        ASSERT_TRUE(enabler.AddTimer(1, c.interval, false, c.firstDelay));
        ASSERT_TRUE(WaitUntil([&] { return enabler.Count(1) >= 3; }));
        const auto ticks = enabler.Ticks(1);
        EXPECT_GE(ticks[0] - start, c.firstAtLeast);
        EXPECT_GE(ticks[2] - ticks[0], 2 * std::chrono::milliseconds(c.interval) - 5ms);
    }
}

TEST_F(TimerEnablerTest, ALongActionIsFollowedAtOnce)
{
    CProbeEnabler enabler;
    enabler.actionTime = 70ms;
    enabler.slowFirstOnly = true;
    ASSERT_TRUE(enabler.AddTimer(3, 20, false, 0));
    ASSERT_TRUE(WaitUntil([&] { return enabler.Count(3) >= 3; }));
    const auto ticks = enabler.Ticks(3);
    EXPECT_GE(ticks[1] - ticks[0], 70ms);
    EXPECT_LT(ticks[1] - ticks[0], 70ms + 5 * 20ms);
    EXPECT_GE(ticks[2] - ticks[1], 15ms) << "no backlog of missed actions";
}

TEST_F(TimerEnablerTest, DuplicateIdsAndUnknownIds)
{
    CProbeEnabler enabler;
    ASSERT_TRUE(enabler.AddTimer(1, 60000, true, 60000));
    EXPECT_FALSE(enabler.AddTimer(1, 10, false, 0)) << "an id that exists";
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(enabler.Count(1), 0u) << "the refused timer started nothing";

    for (DWORD unknown : {2u, 99u}) {
        EXPECT_FALSE(enabler.EnableTimer(unknown));
        EXPECT_FALSE(enabler.DisableTimer(unknown));
        EXPECT_FALSE(enabler.IsTimerDisabled(unknown));
        EXPECT_FALSE(enabler.RemoveTimer(unknown));
    }
    EXPECT_EQ(Recorder().GetReportCount(), 0u);
    EXPECT_TRUE(enabler.RemoveTimer(1));
    EXPECT_TRUE(enabler.AddTimer(1, 10, false, 0)) << "the id is free again";
    EXPECT_TRUE(WaitUntil([&] { return enabler.Count(1) >= 1; }));
}

TEST_F(TimerEnablerTest, DisableAndEnableADisableableTimer)
{
    CProbeEnabler enabler;
    ASSERT_TRUE(enabler.AddTimer(5, 20, true, 0));
    EXPECT_FALSE(enabler.IsTimerDisabled(5));
    EXPECT_FALSE(enabler.EnableTimer(5)) << "already enabled";
    ASSERT_TRUE(WaitUntil([&] { return enabler.Count(5) >= 2; }));

    EXPECT_TRUE(enabler.DisableTimer(5));
    EXPECT_TRUE(enabler.IsTimerDisabled(5));
    EXPECT_FALSE(enabler.DisableTimer(5)) << "already disabled";
    std::this_thread::sleep_for(60ms); // an action under way may still finish
    const std::size_t frozen = enabler.Count(5);
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(enabler.Count(5), frozen) << "a disabled timer runs no action";

    EXPECT_TRUE(enabler.EnableTimer(5));
    EXPECT_FALSE(enabler.IsTimerDisabled(5));
    EXPECT_TRUE(WaitUntil([&] { return enabler.Count(5) > frozen + 1; }));

    EXPECT_TRUE(enabler.DisableTimer(5));
    EXPECT_TRUE(enabler.AddOrEnableTimer(5, 20, true, 0)) << "enables the existing timer";
    EXPECT_FALSE(enabler.AddOrEnableTimer(5, 20, true, 0)) << "already enabled";
    EXPECT_TRUE(enabler.AddOrEnableTimer(6, 20, false, 0)) << "adds a new one";
    EXPECT_TRUE(WaitUntil([&] { return enabler.Count(6) >= 1; }));
    EXPECT_EQ(Recorder().GetReportCount(), 0u);
}

TEST_F(TimerEnablerTest, EnableOrDisableOfATimerThatIsNotDisableableIsAFatalReport)
{
    CProbeEnabler enabler;
    ASSERT_TRUE(enabler.AddTimer(1, 60000, false, 60000));
    struct Case
    {
        const char* name;
        bool (CTimerEnabler::*call)(DWORD);
    };
    for (const Case& c : {Case{"disable", &CTimerEnabler::DisableTimer}, Case{"enable", &CTimerEnabler::EnableTimer}}) {
        SCOPED_TRACE(c.name);
        Recorder().Reset();
        Recorder().SetEcho(false);
        KezDebug::ResetReportStateForTests();
        EXPECT_FALSE((enabler.*c.call)(1));
        ASSERT_EQ(Recorder().GetReportCount(), 1u);
        const KezDebug::SErrorReport report = Recorder().GetLastReport().report;
        EXPECT_EQ(report.kind, KezDebug::eInvalidCaseValue);
        EXPECT_FALSE(report.continuable);
        EXPECT_TRUE(report.message.empty());
    }
    EXPECT_FALSE(enabler.IsTimerDisabled(1));
}

TEST_F(TimerEnablerTest, ARemovedDisabledTimerEndsWithoutAnotherAction)
{
    CProbeEnabler enabler("EnablerRemoved");
    ASSERT_TRUE(enabler.AddTimer(8, 20, true, 0));
    ASSERT_TRUE(WaitUntil([&] { return enabler.Count(8) >= 1; }));
    ASSERT_TRUE(enabler.DisableTimer(8));
    std::this_thread::sleep_for(60ms);
    const std::size_t frozen = enabler.Count(8);
    EXPECT_TRUE(enabler.RemoveTimer(8));
    EXPECT_FALSE(enabler.IsTimerDisabled(8)) << "gone";
    EXPECT_TRUE(WaitUntil([&] { return !ThreadNamed("EnablerRemoved"); })) << "its thread ended";
    EXPECT_EQ(enabler.Count(8), frozen);
}

TEST_F(TimerEnablerTest, RemovalEndsTheThreadAndTheNameDefaults)
{
    CProbeEnabler enabler("");
    ASSERT_TRUE(enabler.AddTimer(2, 15, false, 0));
    ASSERT_TRUE(WaitUntil([&] { return enabler.Count(2) >= 1; }));
    EXPECT_EQ(enabler.ThreadName(), "TimerEnabler");
    enabler.RemoveAllTimers();
    EXPECT_TRUE(WaitUntil([&] { return !ThreadNamed("TimerEnabler"); }));
    const std::size_t count = enabler.Count(2);
    std::this_thread::sleep_for(80ms);
    EXPECT_EQ(enabler.Count(2), count);
}

TEST_F(TimerEnablerTest, DestructionWaitsForARunningActionAndStartsNoOther)
{
    auto enabler = std::make_unique<CProbeEnabler>();
    enabler->actionTime = 100ms;
    ASSERT_TRUE(enabler->AddTimer(1, 10, false, 0));
    ASSERT_TRUE(enabler->AddTimer(2, 10, false, 0));
    ASSERT_TRUE(WaitUntil([&] { return enabler->Count(1) >= 1 && enabler->Count(2) >= 1; }));
    const auto started = enabler->actionsStarted;
    const auto ended = enabler->actionsEnded;
    enabler.reset();
    const int startedAtEnd = started->load();
    EXPECT_EQ(ended->load(), startedAtEnd) << "every started action finished before the enabler went";
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(started->load(), startedAtEnd) << "and none started afterwards";
}

} // namespace
