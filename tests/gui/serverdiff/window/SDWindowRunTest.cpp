/*
 * Runs diffs in the server diff window over eight scripted kinds and checks the kind log, the tab
 * texts and the toolbar afterwards. A test shapes a run through KindScripts(), can hold it at the
 * KindGate() event, and acts on the window once UntilEvent has seen the point it needs. UntilIdle
 * then marks the end of the run, after which the results are stable enough to compare. The log
 * gathers events across runs, so a test that starts another run after logged events clears it
 * first.
 */
#include "SDWindowFixture.h"

#include "base/abstractdata/ADPolicies.h"

#include <string>
#include <vector>

namespace kez::serverdiff::test {

namespace {

// Builds the log of kinds that run strictly one after another: Walk({0, 3}) gives "start 0", "end
// 0", "start 3", "end 3". Overlapping kinds would not match it.
std::vector<std::string> Walk(std::initializer_list<int> kinds)
{
    std::vector<std::string> events;
    for (const int kind : kinds) {
        events.push_back("start " + std::to_string(kind));
        events.push_back("end " + std::to_string(kind));
    }
    return events;
}

// The separator depends on the user's settings, so the expected text comes from the formatter and
// not from a literal.
std::wstring Grouped(std::uint64_t count)
{
    std::wstring text;
    KezAD::ADTexterDataDefault().GetText(text, count);
    return text;
}

class SDWindowRunTest : public SDWindowTest
{
protected:
    void SetUp() override
    {
        SDWindowTest::SetUp();
        UseTestKinds({0, 1, 2, 3, 4, 5, 6, 7});
    }
    // Searches the whole log at each poll, so an event left from an earlier run satisfies it at
    // once. The local copy keeps begin and end on the same snapshot.
    bool UntilEvent(const std::string& event)
    {
        return Until([&] {
            const std::vector<std::string> events = KindLog().Events();
            return std::find(events.begin(), events.end(), event) != events.end();
        });
    }
};

} // namespace

TEST_F(SDWindowRunTest, RunsWalkTheirKindsInOrder)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    struct SCase
    {
        const char* name;
        int tab;
        bool all;
        std::vector<std::string> events;
    };
    // The first case selects tab 3 although all kinds run, which shows that a full run starts at
    // kind 0 whatever tab is shown.
    const SCase cases[] = {
        {"Diff all", 3, true, Walk({0, 1, 2, 3, 4, 5, 6, 7})},
        {"Diff selected", 5, false, Walk({5})},
        {"Diff selected, last tab", 7, false, Walk({7})},
        {"Diff selected, first tab", 0, false, Walk({0})},
    };
    for (const SCase& c : cases) {
        KindLog().Clear();
        // The tab must be chosen before the start, because Diff selected takes its kind from it.
        view->OnSelchangeTabCtrl(c.tab);
        ::ResetEvent(KindGate());
        if (c.all)
            window->DoDiffAll();
        else
            window->DoDiffSelected();
        // The closed gate keeps the run from finishing, so the running state and the button texts
        // hold still for these checks.
        EXPECT_TRUE(window->IsRunning()) << c.name;
        EXPECT_EQ(window->GetRunSelection(), c.all ? kAllKinds : static_cast<std::uint32_t>(c.tab)) << c.name;
        // The button that did not start the run turns into Cancel: during Diff all that is the
        // Diff selected button, and the other way round.
        EXPECT_EQ(toolBar->GetDiffAllText(), c.all ? L"Diff all!" : L"Cancel") << c.name;
        EXPECT_EQ(toolBar->GetDiffSelectedText(), c.all ? L"Cancel" : L"Diff selected!") << c.name;
        // A second start while running does nothing.
        window->DoDiffAll();
        window->DoDiffSelected();
        ::SetEvent(KindGate());
        ASSERT_TRUE(UntilIdle()) << c.name;
        // The exact comparison covers the ignored starts as well, since a second run would add its
        // own events.
        EXPECT_EQ(KindLog().Events(), c.events) << c.name;
        EXPECT_EQ(toolBar->GetDiffAllText(), L"Diff all!") << c.name;
        EXPECT_EQ(toolBar->GetDiffSelectedText(), L"Diff selected!") << c.name;
        // With no kind running, the running kind goes back to kAllKinds.
        EXPECT_EQ(window->GetRunningKind(), kAllKinds) << c.name;
    }
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0U) << Reports();
}

TEST_F(SDWindowRunTest, TabTextsReportCountsAndCancelling)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    KindScripts()[1].rows = 1234;
    KindScripts()[4].rows = 7;
    window->DoDiffAll();
    ASSERT_TRUE(UntilIdle());
    // Only kinds 1 and 4 were given rows; the others report 0. A count of 7 has no thousands to
    // group.
    const std::vector<std::wstring> expected = {
        L"Files (0)",
        L"Folders (" + Grouped(1234) + L")",
        L"Keywords (0)",
        L"Deploy tasks (0)",
        L"Kez user settings (7)",
        L"Kez VR Studio Setups (0)",
        L"Add-ons (0)",
        L"Assigned add-ons (0)",
    };
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(TabText(i), expected[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(TabImage(i), -1) << i;
    }
    // The user's digit grouping separates the thousands.
    EXPECT_GT(Grouped(1234).size(), 4U);
    // The first kind with rows is shown at the end.
    EXPECT_EQ(view->GetCurrentTab(), 1);
    EXPECT_EQ(view->GetTabCtrl().GetCurSel(), 1);

    // Cancelled during kind 2: it reports ", Canceled!", the later kinds keep their texts.
    KindLog().Clear();
    // With rows left in kind 1, its tab would be selected at the end and the last check of this
    // test would not hold.
    KindScripts()[1].rows = 0;
    // Kinds 0 and 1 pass the closed gate, so the run comes to rest inside kind 2.
    KindScripts()[0].ignoreGate = true;
    KindScripts()[1].ignoreGate = true;
    ::ResetEvent(KindGate());
    window->DoDiffAll();
    ASSERT_TRUE(UntilEvent("start 2"));
    // The running kind shows its bare name, without the count from the first run, and picture 0.
    EXPECT_EQ(TabText(2), L"Keywords");
    EXPECT_EQ(TabImage(2), 0);
    EXPECT_EQ(view->GetCurrentTab(), 2);
    EXPECT_EQ(window->GetRunningKind(), 2U);
    // During Diff all this command cancels. The gate stays closed, so the cancel itself must get
    // kind 2 past it; the kind still logs its end.
    window->GetFrameInner()->OnCommandPbDiffSelected();
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(KindLog().Events(), Walk({0, 1, 2}));
    EXPECT_EQ(TabText(2), L"Keywords (0, Canceled!)");
    EXPECT_EQ(TabText(3), L"Deploy tasks (0)");
    EXPECT_EQ(TabText(4), L"Kez user settings (7)");
    // No kind had rows: the last kind run stays selected.
    EXPECT_EQ(view->GetCurrentTab(), 2);
}

TEST_F(SDWindowRunTest, UserChosenTabStaysSelected)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    KindScripts()[0].rows = 3;
    ::ResetEvent(KindGate());
    window->DoDiffAll();
    ASSERT_TRUE(UntilEvent("start 0"));
    // Kind 0 has 3 rows, so tab 0 would be shown at the end if the user had not chosen tab 6
    // during the run.
    view->OnSelchangeTabCtrl(6);
    ::SetEvent(KindGate());
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(view->GetCurrentTab(), 6);
    EXPECT_EQ(view->GetUserChosenTab(), 6);
}

TEST_F(SDWindowRunTest, CancelBeforeTheFirstKindSkipsEveryKind)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // The run thread's first step waits for this thread: the cancel comes first.
    window->DoDiffAll();
    window->CancelDiff(false);
    ASSERT_TRUE(UntilIdle());
    EXPECT_TRUE(KindLog().Events().empty());
    // No kind ran, so the tabs keep their plain names without a count.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(TabText(i), CServerDiffView::GetPaneText(static_cast<std::uint32_t>(i))) << i;
    EXPECT_EQ(toolBar->GetDiffSelectedText(), L"Diff selected!");
    // The stop event is reset for the next run.
    window->DoDiffSelected();
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(KindLog().Events(), Walk({0}));
}

TEST_F(SDWindowRunTest, CancelAsAKindEndsStartsNoFurtherKind)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // The cancel arrives as kind 1 finishes: it logs both events but is still reported as
    // canceled, and kind 2 never starts.
    KindScripts()[1].cancelAtEnd = true;
    window->DoDiffAll();
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(KindLog().Events(), Walk({0, 1}));
    EXPECT_EQ(TabText(0), L"Files (0)");
    EXPECT_EQ(TabText(1), L"Folders (0, Canceled!)");
    EXPECT_EQ(TabText(2), L"Keywords");
    // A cancel while idle only sets the stop event; the next run starts afresh.
    KindLog().Clear();
    KindScripts()[1].cancelAtEnd = false;
    window->CancelDiff(false);
    // A timeout of 0 polls the event without blocking.
    EXPECT_EQ(::WaitForSingleObject(window->GetRunRendezVous()->GetStopEvent(), 0), WAIT_OBJECT_0);
    view->OnSelchangeTabCtrl(2);
    window->DoDiffSelected();
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(KindLog().Events(), Walk({2}));
    EXPECT_EQ(TabText(2), L"Keywords (0)");
}

TEST_F(SDWindowRunTest, ServersComingAndGoingReachTheOptionsPane)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const unsigned short unknown = 77;
    // Both calls return false for a null id. For an unknown id, attaching returns true and
    // detaching false.
    EXPECT_FALSE(window->OnServerAttached(nullptr, nullptr, false));
    EXPECT_TRUE(window->OnServerAttached(nullptr, &unknown, false));
    EXPECT_FALSE(window->OnServerDetached(nullptr, false));
    EXPECT_FALSE(window->OnServerDetached(&unknown, false));
}

TEST_F(SDWindowRunTest, KindThatCannotStartEndsTheRun)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // A kind that fails to prepare logs no start and gets no ", Canceled!" text. The run stops
    // there and does not go on to kind 3.
    KindScripts()[2].failPrepare = true;
    window->DoDiffAll();
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(KindLog().Events(), Walk({0, 1}));
    EXPECT_EQ(TabText(1), L"Folders (0)");
    EXPECT_EQ(TabText(2), L"Keywords");
    EXPECT_EQ(TabText(3), L"Deploy tasks");
}

TEST_F(SDWindowRunTest, CancelWithRestartStartsDiffSelected)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    ::ResetEvent(KindGate());
    window->DoDiffAll();
    ASSERT_TRUE(UntilEvent("start 0"));
    // The restarted run takes the tab current by then, so tab 3 is chosen before the cancel.
    view->OnSelchangeTabCtrl(3);
    window->CancelDiff(true);
    EXPECT_TRUE(window->IsRestartSelected());
    ::SetEvent(KindGate());
    // Waiting for idle alone could succeed between the cancelled run and the restarted one.
    ASSERT_TRUE(UntilEvent("end 3"));
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(KindLog().Events(), Walk({0, 3}));
    // The restart request is used up by the one run it starts.
    EXPECT_FALSE(window->IsRestartSelected());
    EXPECT_EQ(TabText(0), L"Files (0, Canceled!)");
    EXPECT_EQ(TabText(3), L"Deploy tasks (0)");
    EXPECT_EQ(toolBar->GetDiffAllText(), L"Diff all!");
}

TEST_F(SDWindowRunTest, StartsNeedTheOptions)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // This preparer refuses every start, so neither button text may change and no kind may run.
    CServerDiffFrame::SetOptionsPreparer([](CServerDiffOptionsView&, std::uint32_t) { return false; });
    window->DoDiffAll();
    window->DoDiffSelected();
    EXPECT_FALSE(window->IsRunning());
    EXPECT_EQ(toolBar->GetDiffAllText(), L"Diff all!");
    EXPECT_EQ(toolBar->GetDiffSelectedText(), L"Diff selected!");
    EXPECT_TRUE(KindLog().Events().empty());
    // The options pane itself refuses a run without its two sides, and says why.
    CServerDiffFrame::SetOptionsPreparer(nullptr);
    // Cleared so that the count below covers only the messages of this refused start.
    boxes.Clear();
    window->DoDiffAll();
    EXPECT_FALSE(window->IsRunning());
    EXPECT_GE(boxes.Count(), 1U);
    EXPECT_EQ(toolBar->GetDiffSelectedText(), L"Diff selected!");
    EXPECT_TRUE(KindLog().Events().empty());
}

TEST_F(SDWindowRunTest, WindowDestroyedDuringARunEndsTheRun)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    ::ResetEvent(KindGate());
    window->DoDiffAll();
    ASSERT_TRUE(UntilEvent("start 0"));
    window->DestroyWindow();
    window = nullptr;
    EXPECT_EQ(CServerDiffFrame::FindOpen(), nullptr);
    // The run thread ends at its next step, which finds no window; no further kind starts.
    CServerDiffFrame::ReleaseOrphanedRuns(true);
    // Kind 0 has a start but no end, because the gate was still closed when its window went away.
    EXPECT_EQ(KindLog().Events(), std::vector<std::string>{"start 0"});
    // A new window runs as before.
    ::SetEvent(KindGate());
    KindLog().Clear();
    ASSERT_NO_FATAL_FAILURE(Open());
    window->DoDiffSelected();
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(KindLog().Events(), Walk({0}));
}

} // namespace kez::serverdiff::test
