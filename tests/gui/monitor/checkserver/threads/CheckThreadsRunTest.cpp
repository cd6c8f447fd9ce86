/*
 * Runs the coordinator thread against the embedded server and compares the reports that reach the
 * recording window with the expected sequence. The test thread plays the window: messages are
 * taken while it pumps, so a test decides how far a run gets by what it pumps for. On the way the
 * window feeds the listed objects to the coordinator, tells it when the search has finished and
 * answers the hand-shake. Complete runs go through RunCheck; the others call Start, Pause and Stop
 * themselves and must set the window handle and the window's coordinator pointer before they pump.
 */
#include "gui/monitor/checkserver/threads/CheckThreadsFixture.h"

#include "gui/monitor/checkserver/threads/VThreadServerChecks.h"

#include <algorithm>
#include <chrono>

namespace kez::monitor::test {
namespace {

using CheckThreadsRunTest = CheckThreadsServerTest;

// The numbers are the kinds of the coordinator's message: 1 opens the run with the phase count, 24
// ends it, and between them each phase has a start and an end kind (2 and 5, 6 and 8, 9 and 11, 12
// and 14, 15 and 17).
TEST_F(CheckThreadsRunTest, ASoundServerGivesEveryPhaseWithoutRows)
{
    const CUUID sub = AddContainer(folder, "sub", 2);
    AddFile("a.img");
    AddFile("b.img", kTypeImage, sub);
    CRecordingCheckWindow window;
    // Taking the Tavik and checksum bits out of 0xFF leaves 1 + 2 + 4 + 8 + 16 + 64. File
    // integrity counts as one phase, the next four bits as one each and opening the files as one,
    // hence the 6 expected in report 1, although five start and end pairs follow.
    RunCheck(0xFF & ~Coordinator::eOptionTavikTables & ~Coordinator::eOptionVerifyChecksum, window);

    EXPECT_EQ(window.listed, 5u) << "the server's /data, two containers and two files";
    EXPECT_EQ(window.searchFinished, 1);
    const std::vector<WPARAM> expected = {1, 2, 5, 6, 8, 9, 11, 12, 14, 15, 17, 24};
    EXPECT_EQ(window.PhaseKinds(), expected);
    EXPECT_EQ(window.Find(Coordinator::m_stcuiEventMessage, 1)->value, 6u);
    EXPECT_EQ(window.Find(Coordinator::m_stcuiEventMessage, 2)->value, 2u) << "two files";
    EXPECT_EQ(window.Find(Coordinator::m_stcuiEventMessage, 12)->value, 3u) << "three containers";
    EXPECT_EQ(window.Find(Coordinator::m_stcuiEventMessage, 24)->value, 0u);
    EXPECT_TRUE(window.Rows().empty());
    // Each of the five phases reports its last object done.
    EXPECT_EQ(window.LastDonePerPhase({5, 8, 11, 14, 17}), (std::vector<std::uint64_t>{2, 2, 2, 3, 2}));
}

// Bit 1, file integrity, gates the search and the link phases: bits 2, 4, 8, 16 and 64 without it
// give the same messages as no options at all. Bits 64 and 128 share one phase, so setting both
// gives the same kinds as 128 alone.
TEST_F(CheckThreadsRunTest, OptionsDecideTheRunAndItsMessages)
{
    AddFile("a.img");
    const struct
    {
        const char* name;
        std::uint32_t options;
        bool searched;
        // The value of report 1, the phase count. It stays at 1 even when the run has nothing to
        // check.
        std::uint64_t phases;
        std::vector<WPARAM> kinds;
    } cases[] = {
        {"nothing", 0, false, 1, {1, 24}},
        {"links without file integrity", 2 | 4 | 8 | 16 | 64, false, 1, {1, 24}},
        {"file integrity alone", 1, true, 1, {1, 24}},
        {"verify checksum alone", 1 | 128, true, 2, {1, 18, 20, 24}},
        {"try open and verify", 1 | 64 | 128, true, 2, {1, 18, 20, 24}},
        {"Tavik alone", 32, false, 1, {1, 23, 24}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingCheckWindow window;
        RunCheck(c.options, window);
        EXPECT_EQ(window.PhaseKinds(), c.kinds);
        EXPECT_EQ(window.Find(Coordinator::m_stcuiEventMessage, 1)->value, c.phases);
        EXPECT_EQ(window.searchFinished, c.searched ? 1 : 0);
        // Without a search the coordinator tells the end of a search that did not run, first.
        EXPECT_EQ(window.searchDone, c.searched ? 1 : 1);
        // PhaseKinds leaves out the search's messages, so the order between the search's end and
        // the coordinator's reports is checked on the raw list.
        if (!c.searched) {
            ASSERT_FALSE(window.reports.empty());
            EXPECT_EQ(window.reports.front().message, SDBSearchExMessages::m_stcuiDone);
            EXPECT_EQ(window.reports.front().kind, 0u);
        }
    }
}

TEST_F(CheckThreadsRunTest, WithoutASessionNothingRuns)
{
    CRecordingCheckWindow window;
    // No session is attached under the number 77, so the thread starts, finds none and ends by
    // itself. Start still succeeds; the failure shows in the exit code, in the end kind 25 in
    // place of 24, and in one message box.
    Coordinator coordinator(77, &window, 0xFF);
    coordinator.SetWindowHandle(window.Handle());
    window.coordinator = &coordinator;
    int result = 0;
    ASSERT_TRUE(coordinator.Start(&result));
    ASSERT_TRUE(window.PumpUntil([&] { return !coordinator.IsRunning(); }));
    // The thread can end with its last messages still queued. A condition that holds at once makes
    // PumpUntil deliver what is there and return.
    window.PumpUntil([] { return true; });
    DWORD code = 0;
    GetExitCodeThread(coordinator.GetThreadHandle(), &code);
    EXPECT_EQ(code, Coordinator::kResultNoSession);
    EXPECT_EQ(window.PhaseKinds(), (std::vector<WPARAM>{25}));
    EXPECT_EQ(window.Find(Coordinator::m_stcuiEventMessage, 25)->value, 0u);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              L"Sorry,\nchecking cannot be done!\n\nReason:\nThe Kez QZ server is not available anymore!");
}

TEST_F(CheckThreadsRunTest, AStopWhileTheCheckWaitsForTheWindowEndsTheRunAtOnce)
{
    for (int i = 0; i < 5; ++i)
        AddFile("f" + std::to_string(i) + ".img");
    CRecordingCheckWindow window;
    // Reports are still taken and recorded, but nothing signals the hand-shake, so the check
    // thread stays in its wait until the stop event ends it.
    window.answerHandShake = false;
    Coordinator coordinator(serverId, &window, 1 | 16);
    coordinator.SetWindowHandle(window.Handle());
    window.coordinator = &coordinator;
    int result = 0;
    ASSERT_TRUE(coordinator.Start(&result));
    // The first report passes (the hand-shake starts signalled); the second one waits.
    ASSERT_TRUE(window.PumpUntil([&] { return window.Find(Coordinator::m_stcuiEventMessage, 2) != nullptr; }));
    // The window counts a wait before it blocks. At 2 the check thread is in the second wait or
    // about to enter it, and the stop must end it in both cases.
    ASSERT_TRUE(window.PumpUntil([&] { return window.waits.load() >= 2; }));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(coordinator.Stop(nullptr, 1));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    window.PumpUntil([] { return true; });
    EXPECT_EQ(window.PhaseKinds(), (std::vector<WPARAM>{1, 2, 24}));
    // The value of the end report tells a canceled run (1) from a complete one (0). The report
    // arrives although the hand-shake was never answered.
    EXPECT_EQ(window.Find(Coordinator::m_stcuiEventMessage, 24)->value, 1u);
}

TEST_F(CheckThreadsRunTest, AStopBeforeTheChecksStartGivesOnlyTheCanceledEnd)
{
    for (int i = 0; i < 20; ++i)
        AddFile("f" + std::to_string(i) + ".img");
    CRecordingCheckWindow window;
    Coordinator coordinator(serverId, &window, 0xFF);
    coordinator.SetWindowHandle(window.Handle());
    window.coordinator = &coordinator;
    // The window does not tell that it has every object, so the coordinator waits after the
    // search until the stop.
    window.coordinator = nullptr;
    int result = 0;
    ASSERT_TRUE(coordinator.Start(&result));
    // The window counts the end of the search even without a coordinator to pass it on to, so the
    // test can see that the listing is over while the coordinator still waits for its objects.
    ASSERT_TRUE(window.PumpUntil([&] { return window.searchFinished > 0; }));
    EXPECT_TRUE(coordinator.Stop(nullptr, 1));
    window.PumpUntil([] { return true; });
    // Report 1 is missing too: the coordinator opens its phases after it has been told that all
    // objects are added.
    EXPECT_EQ(window.PhaseKinds(), (std::vector<WPARAM>{24}));
    EXPECT_EQ(window.Find(Coordinator::m_stcuiEventMessage, 24)->value, 1u);
}

TEST_F(CheckThreadsRunTest, APauseOfTheCoordinatorHoldsTheRunningPhase)
{
    for (int i = 0; i < 40; ++i)
        AddFile("f" + std::to_string(i) + ".img");
    CRecordingCheckWindow window;
    Coordinator coordinator(serverId, &window, 1 | 16);
    coordinator.SetWindowHandle(window.Handle());
    window.coordinator = &coordinator;
    int result = 0;
    ASSERT_TRUE(coordinator.Start(&result));
    // The pause has to fall inside the phase, so the test waits for the report that starts it.
    ASSERT_TRUE(window.PumpUntil([&] { return window.Find(Coordinator::m_stcuiEventMessage, 2) != nullptr; }));
    ASSERT_TRUE(coordinator.Pause(&result, 1)) << result;
    // The last count of objects done.
    const auto done = [&] {
        std::uint64_t count = 0;
        for (const auto& report : window.reports)
            if (report.message == Coordinator::m_stcuiEventMessage && report.kind == Coordinator::eEventObjectDone)
                count = report.value;
        return count;
    };
    // What was under way when the pause came still arrives; then nothing more.
    window.PumpUntil([] { return false; }, 300);
    const auto paused = done();
    // The condition never holds, so this pumps for the full 300 ms. An unchanged count over that
    // time shows that the phase itself stands still, not just the coordinator.
    window.PumpUntil([] { return false; }, 300);
    EXPECT_EQ(done(), paused);
    // If the phase had already reached its last file, the unchanged count would prove nothing.
    EXPECT_LT(paused, 40u);
    ASSERT_TRUE(coordinator.Continue(&result)) << result;
    ASSERT_TRUE(window.PumpUntil([&] { return !coordinator.IsRunning(); }));
    window.PumpUntil([] { return true; });
    // The count goes on to all 40 files, so the pause lost none of the queued objects, and the end
    // value 0 shows that the run does not count as canceled.
    EXPECT_EQ(done(), 40u) << "every file of the folder-links phase";
    EXPECT_EQ(window.Find(Coordinator::m_stcuiEventMessage, 24)->value, 0u);
}

// PumpEachUntil is needed here: PumpUntil delivers everything queued before it looks at its
// condition and could pass on the end of the search together with the first rows.
TEST_F(CheckThreadsRunTest, AStopWhileTheSearchListsGivesOnlyTheCanceledEnd)
{
    for (int i = 0; i < 250; ++i)
        AddFile("f" + std::to_string(i) + ".img");
    CRecordingCheckWindow window;
    Coordinator coordinator(serverId, &window, 0xFF);
    coordinator.SetWindowHandle(window.Handle());
    window.coordinator = &coordinator;
    int result = 0;
    ASSERT_TRUE(coordinator.Start(&result));
    // The first batch of rows is taken; the search's end is not, so the checks cannot begin.
    ASSERT_TRUE(window.PumpEachUntil([&] { return window.listed > 0; }));
    EXPECT_TRUE(coordinator.Stop(nullptr, 1));
    // Rows and the search's end may still be queued and reach the coordinator through the window,
    // so it has to be alive during this pump. Its thread has ended, so they start no checks.
    window.PumpUntil([] { return true; });
    EXPECT_EQ(window.PhaseKinds(), (std::vector<WPARAM>{24}));
    EXPECT_EQ(window.Find(Coordinator::m_stcuiEventMessage, 24)->value, 1u);
}

} // namespace
} // namespace kez::monitor::test
