/*
 * Checks the parts of the compare framework that need little or no real comparison: the thread
 * managers' acceptance of a side, registered messages, progress routing, result texts, column ids
 * and widths, and server type texts. The cases run on the SDFrameworkFixture window, so the frame,
 * its two views and the tab's status bar are live objects. Static helpers are checked through
 * tables of inputs and expected values. Where a run is needed, the test fills the frame's items
 * and showDifferences first and then lets RunToEnd carry it through both retrievals and the
 * compare.
 */
#include "TestKindFrame.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/ProgressCtrl.h"

#include <thread>

namespace {

using kez::serverdiff::test::SDFrameworkFixture;
using kez::ui::test::RunLoopUntil;

using SDFrameworkManagersTest = SDFrameworkFixture;

TEST_F(SDFrameworkManagersTest, InitSideRefusesWhatCannotBeRetrieved)
{
    // Any non-null pointer stands for a session: InitSide only keeps it.
    auto* session = reinterpret_cast<CKezDbServerBase*>(0x10);
    // A refused side is also expected to leave a given number of error reports, so a silent
    // refusal and a reported one are told apart.
    struct Case
    {
        const char* name;
        bool withFrame;
        std::uint16_t handle;
        CKezDbServerBase* session;
        bool accepted;
        std::size_t reports;
    };
    // The handle decides whether a session is required: 3 is taken as a server and refused without
    // one, while 256 and 257 are archives and pass with nullptr. A missing frame is refused
    // without a report, the other refusals with one each.
    const Case cases[] = {
        {"no frame", false, 257, nullptr, false, 0},
        {"no side", true, 0, session, false, 1},
        {"a server without its session", true, 3, nullptr, false, 1},
        {"a server with its session", true, 3, session, true, 0},
        {"an archive", true, 257, nullptr, true, 0},
        {"the archive placeholder", true, 256, nullptr, true, 0},
    };
    for (const Case& c : cases) {
        for (const bool left : {true, false}) {
            CRetrieveDataThreadManager manager;
            // The recorder keeps adding up over the cases, so each one compares the difference and
            // not the total.
            const std::size_t before = ReportCount();
            EXPECT_EQ(manager.InitSide(c.withFrame ? frame : nullptr, c.handle, c.session, left), c.accepted) << c.name;
            EXPECT_EQ(ReportCount() - before, c.reports) << c.name;
            // A refused manager has no side to ask about; the getters are checked for accepted
            // ones only.
            if (!c.accepted)
                continue;
            EXPECT_EQ(manager.GetSideHandle(), c.handle);
            EXPECT_EQ(manager.IsLeft(), left);
            EXPECT_EQ(manager.GetChannel(), left ? 1u : 0u);
            EXPECT_EQ(manager.GetFrame(), frame);
            EXPECT_EQ(manager.GetWindow(), frame->GetSafeHwnd());
            EXPECT_EQ(manager.GetMessage(), left ? CServerDiffTypeBaseFrame::m_stcuiRetrieveDataLeftFinished
                                                 : CServerDiffTypeBaseFrame::m_stcuiRetrieveDataRightFinished);
        }
    }
    // The compare manager has no side of its own, so a frame is all that it needs.
    CCompareDataThreadManager compare;
    EXPECT_FALSE(compare.Init(nullptr));
    EXPECT_TRUE(compare.Init(frame));
    EXPECT_EQ(compare.GetMessage(), CServerDiffTypeBaseFrame::m_stcuiCompareDataFinished);
}

TEST_F(SDFrameworkManagersTest, TheMessagesAreRegisteredUnderTheirTexts)
{
    // RegisterWindowMessageW gives the same number for the same text throughout a session, so
    // equal numbers prove that the frame registered exactly this text. Changing a text on one side
    // alone breaks the match.
    EXPECT_EQ(CServerDiffTypeBaseFrame::m_stcuiRetrieveDataLeftFinished,
              RegisterWindowMessageW(L"CServerDiffTypeBaseFrame::m_stcuiRetrieveDataLeftFinished"));
    EXPECT_EQ(CServerDiffTypeBaseFrame::m_stcuiRetrieveDataRightFinished,
              RegisterWindowMessageW(L"CServerDiffTypeBaseFrame::m_stcuiRetrieveDataRightFinished"));
    EXPECT_EQ(CServerDiffTypeBaseFrame::m_stcuiCompareDataFinished,
              RegisterWindowMessageW(L"CServerDiffTypeBaseFrame::m_stcuiCompareDataFinished"));
    EXPECT_EQ(CServerDiffTypeBaseFrame::m_stcuiUpdateGUI,
              RegisterWindowMessageW(L"CServerDiffTypeBaseFrame::m_stcuiUpdateGUI"));
}

TEST_F(SDFrameworkManagersTest, ResultTexts)
{
    struct Case
    {
        std::uint64_t count;
        bool showDifferences;
        const wchar_t* text;
    };
    // Only a count of 1 takes the singular; 0 is worded like the larger numbers.
    const Case cases[] = {
        {0, true, L"0 differences found"}, {0, false, L"0 identical entries found"},
        {1, true, L"1 difference found"},  {1, false, L"1 identical entry found"},
        {7, true, L"7 differences found"}, {7, false, L"7 identical entries found"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CServerDiffTypeBaseFrame::GetResultText(c.count, c.showDifferences), c.text)
            << c.count << " " << c.showDifferences;
}

TEST_F(SDFrameworkManagersTest, TheRowsOfARunFollowShowDifferences)
{
    struct Case
    {
        const char* name;
        bool showDifferences;
        std::vector<std::wstring> left;
        std::vector<std::wstring> right;
        std::size_t rows;
        const wchar_t* text;
    };
    // The row count is the number of names in the union of both sides that fit the mode. With {a,
    // b, c} against {d}, four names each stand on one side only, which gives 4 differences; {a}
    // against {b} shares nothing, which gives 0 identical entries.
    const std::vector<Case> cases = {
        {"equal sides, differences", true, {L"a"}, {L"a"}, 0, L"0 differences found"},
        {"nothing, identical", false, {L"a"}, {L"b"}, 0, L"0 identical entries found"},
        {"equal sides, identical", false, {L"a"}, {L"a"}, 1, L"1 identical entry found"},
        {"one missing, differences", true, {L"a", L"b"}, {L"a"}, 1, L"1 difference found"},
        {"several, differences", true, {L"a", L"b", L"c"}, {L"d"}, 4, L"4 differences found"},
        {"several, identical", false, {L"a", L"b", L"c"}, {L"a", L"b", L"c"}, 3, L"3 identical entries found"},
    };
    for (const Case& c : cases) {
        // The same frame serves one case after the other, so the expected counts also show that a
        // run does not keep the rows of the run before it.
        frame->showDifferences = c.showDifferences;
        frame->items = {c.left, c.right};
        ASSERT_TRUE(RunToEnd()) << c.name;
        EXPECT_EQ(Left().GetRowCount(), c.rows) << c.name;
        EXPECT_EQ(Right().GetItemCount(), static_cast<int>(c.rows)) << c.name;
        EXPECT_EQ(TabStatusText(), c.text) << c.name;
        EXPECT_FALSE(tab->GetProgressCtrl()->IsWindowVisible()) << c.name;
    }
}

TEST_F(SDFrameworkManagersTest, ProgressGoesToTheChannelsTarget)
{
    CServerDiffTypeBaseView& left = *frame->GetLeftView();
    CServerDiffTypeBaseView& right = *frame->GetRightView();
    // The posts come from a thread other than the UI thread, as they do from a retrieve thread.
    // Joining it before the event loop runs means that the records already hold their last values
    // when the updates are handled.
    std::thread worker([&] {
        EXPECT_TRUE(frame->PostProgressRange(CServerDiffTypeBaseFrame::kChannelLeft, L"Reading ", 10));
        EXPECT_TRUE(frame->PostProgressPos(CServerDiffTypeBaseFrame::kChannelLeft, L"Reading 4 of 10", 4));
        EXPECT_TRUE(frame->PostProgressRange(CServerDiffTypeBaseFrame::kChannelRight, L"Right ", 20));
        // Channel 3 does not exist, and the post says so by returning false.
        EXPECT_FALSE(frame->PostProgressPos(3, L"no channel", 1));
    });
    worker.join();
    // The right channel is posted last, so its text on the status bar is the sign that the two
    // earlier posts of the left channel have been handled too.
    ASSERT_TRUE(RunLoopUntil([&] { return right.GetStatusBar().GetText(0) == L"Right "; }));
    // Both posts of the left channel show its latest record.
    EXPECT_EQ(left.GetStatusBar().GetText(0), L"Reading 4 of 10");
    EXPECT_EQ(left.GetProgress()->GetPos(), 4);
    // Starting from -1 shows that GetRange really fills in both ends, as 0 is a value expected
    // below.
    int lower = -1;
    int upper = -1;
    left.GetProgress()->GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 10);
    right.GetProgress()->GetRange(lower, upper);
    EXPECT_EQ(upper, 20);

    const CServerDiffTypeBaseFrame::SProgress record = frame->GetProgress(CServerDiffTypeBaseFrame::kChannelLeft);
    EXPECT_EQ(record.range, 10u);
    EXPECT_EQ(record.position, 4u);
    EXPECT_EQ(record.text, L"Reading 4 of 10");

    // A text only; an unknown kind of update shows nothing.
    frame->SetProgressText(CServerDiffTypeBaseFrame::kChannelLeft, L"Comparing ");
    // SendMessage returns after the update has been handled, so the status bar can be checked at
    // once. The new text is in the record by now, yet kind 9 leaves the old one on show.
    frame->SendMessage(CServerDiffTypeBaseFrame::m_stcuiUpdateGUI, 9, CServerDiffTypeBaseFrame::kChannelLeft);
    EXPECT_EQ(left.GetStatusBar().GetText(0), L"Reading 4 of 10");
    frame->SendMessage(CServerDiffTypeBaseFrame::m_stcuiUpdateGUI, CServerDiffTypeBaseFrame::kShowText,
                       CServerDiffTypeBaseFrame::kChannelLeft);
    EXPECT_EQ(left.GetStatusBar().GetText(0), L"Comparing ");
    // Showing a text does not touch the position, which stays where the earlier post put it.
    EXPECT_EQ(left.GetProgress()->GetPos(), 4);
}

TEST_F(SDFrameworkManagersTest, RightColumnIdsAndEqualColumns)
{
    // Column 1, the name, is common to both lists and keeps its id; a side's own column is moved
    // by 200, so 5 becomes 205.
    EXPECT_EQ(CServerDiffTypeBaseFrame::GetRightColumnIds({1, 5}), (std::vector<std::uint32_t>{1, 205}));
    EXPECT_EQ(CServerDiffTypeBaseFrame::GetRightColumnIds({}), std::vector<std::uint32_t>{});
    struct Case
    {
        int cx0;
        int cx1;
        int width;
    };
    // The width is half the sum, rounded down, and -1 means that nothing is to be set. 400 and 401
    // give 400, which the first column already has, hence -1; 401 and 400 also give 400, but there
    // the first column must change. A negative width on either side gives -1 as well.
    const Case cases[] = {{300, 500, 400}, {400, 400, -1}, {400, 401, -1}, {401, 400, 400},
                          {-1, 500, -1},   {300, -1, -1},  {0, 0, -1},     {0, 9, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(CServerDiffTypeBaseFrame::GetEqualColumnWidth(c.cx0, c.cx1), c.width) << c.cx0 << " " << c.cx1;
}

TEST_F(SDFrameworkManagersTest, ResizingKeepsBothListsEquallyWide)
{
    // An odd width such as 1201 cannot be halved evenly, so the lists may differ by one pixel.
    for (const int width : {900, 640, 1201}) {
        frame->MoveWindow(0, 0, width, 400);
        // Pending layout events are handled first, otherwise the rectangles could still be those
        // of the previous width.
        QCoreApplication::processEvents();
        CRect left;
        CRect right;
        frame->GetLeftView()->GetWindowRect(&left);
        frame->GetRightView()->GetWindowRect(&right);
        EXPECT_LE(std::abs(left.Width() - right.Width()), 1) << width;
    }
}

TEST_F(SDFrameworkManagersTest, ServerTypeTexts)
{
    EXPECT_EQ(CServerDiffTypeBaseFrame::GetServerTypeText(1), L"Standard");
    EXPECT_EQ(CServerDiffTypeBaseFrame::GetServerTypeText(2), L"Main");
    EXPECT_EQ(CServerDiffTypeBaseFrame::GetServerTypeText(3), L"Replication");
    // Numbers on both sides of the known range 1 to 3 fall back to the same text, and a missing
    // session gives an empty title instead of a failure.
    EXPECT_EQ(CServerDiffTypeBaseFrame::GetServerTypeText(0), L"Unknown");
    EXPECT_EQ(CServerDiffTypeBaseFrame::GetServerTypeText(4), L"Unknown");
    EXPECT_EQ(CServerDiffTypeBaseFrame::GetServerTitle(nullptr), L"");
}

} // namespace
