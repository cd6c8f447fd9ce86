/*
 * Runs the monitor window with its overviews column and checks the geometry the user sees. The
 * tests open overviews by their index in the fixture's records, then resize, close or hit-test
 * them and compare tops, extent and window size. Positions are read in host coordinates, and the
 * stack order is the order from top to bottom. Layout that follows a change of the window's size
 * is waited for with RunLoopUntil, while changes to an overview itself are checked straight after
 * the call.
 */
#include "MonitorWindowFixture.h"

#include "gui/monitor/window/MonitorServersTreeView.h"
#include "gui/platform/ui/DialogSize.h"
#include "gui/platform/ui/DockingDefs.h"

#include <QWidget>

#include <algorithm>
#include <numeric>

#include <string>
#include <vector>

namespace {

using kez::monitor::test::MonitorWindowTest;
using kez::ui::test::RunLoopUntil;

class MonitorWindowHostTest : public MonitorWindowTest
{
protected:
    // Opens the first count overviews and gives them the heights.
    void OpenWithHeights(const std::vector<int>& heights)
    {
        // All overviews are opened before the first one is sized. Sizing them in a second pass
        // also exercises the restacking, as each new height moves the overviews below it.
        for (std::size_t i = 0; i < heights.size(); ++i)
            Open(i);
        for (std::size_t i = 0; i < heights.size(); ++i) {
            // The stack index equals the record index only if the stack was empty before the call,
            // so a test that calls this twice has to close its overviews in between.
            CMonitorOverviewFrame* overview = host->GetStack()[i];
            // SWP_NOMOVE and SWP_NOZORDER make the zeros and the null handle meaningless. The
            // width is passed back unchanged, so only the height differs.
            overview->SetWindowPos(nullptr, 0, 0, RectInHost(*overview).Width(), heights[i],
                                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    std::vector<int> Tops() const
    {
        // One value for each open overview, from top to bottom. An empty stack gives an empty
        // vector.
        std::vector<int> tops;
        for (CMonitorOverviewFrame* overview : host->GetStack())
            tops.push_back(RectInHost(*overview).top);
        return tops;
    }
};

// A new window has room for the list and one overview: the first overview fills the column
// and the window neither grows nor moves.
TEST_F(MonitorWindowHostTest, ANewWindowHasRoomForTheListAndOneOverview)
{
    // The expected sizes are computed from the two dialog templates, so the test fixes the
    // relation between the sizes and not their pixel values.
    CSize list;
    ASSERT_TRUE(GetDialogSizeInPixels(CMonitorServersTreeView::IDD, list));
    CSize form;
    ASSERT_TRUE(GetDialogSizeInPixels(CMonitorOverviewView::IDD, form));
    const CSize overview = CMonitorOverviewFrame::WindowSizeFor(form);
    // The column gets its width while messages are processed, so the measurements below have to
    // wait for it.
    ASSERT_TRUE(RunLoopUntil([&] { return host->GetColumnWidth() > 0; }));
    EXPECT_EQ(host->GetColumnWidth(), overview.cx + 2);
    CRect client;
    frame->GetClientRect(&client);
    EXPECT_GE(client.Width(), list.cx + overview.cx + 2);
    // The taller of the two panes decides the height: with a list of 300 and an overview of 320
    // the client area would be max(300, 324) = 324 high.
    EXPECT_EQ(client.Height(), std::max(list.cy, overview.cy + 4));
    CRect before;
    frame->GetWindowRect(&before);

    CMonitorOverviewFrame* first = Open(0);
    ASSERT_NE(first, nullptr);
    // The overview is stretched to the column, which makes it 2 pixels wider than WindowSizeFor
    // says. Its height stays the template's.
    EXPECT_EQ(RectInHost(*first).Size(), CSize(host->GetColumnWidth(), overview.cy));
    CRect after;
    frame->GetWindowRect(&after);
    EXPECT_EQ(after, before);
}

// Covers both ways an overview gets its size: the first one from the template, with or without a
// visible column, and later ones from the overview at the bottom. The window may widen only when
// the column is hidden.
TEST_F(MonitorWindowHostTest, TheFirstOverviewWidensTheWindowAndLaterOnesCopyTheBottomOne)
{
    // The user narrowed the window to the list alone.
    ASSERT_TRUE(RunLoopUntil([&] { return host->GetColumnWidth() > 0; }));
    CRect wide;
    frame->GetWindowRect(&wide);
    // Taking the column's width off the outer width leaves the borders and the list as they were,
    // so the column ends at width 0.
    frame->SetWindowPos(nullptr, 0, 0, wide.Width() - host->GetColumnWidth(), wide.Height(),
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(RunLoopUntil([&] { return host->GetColumnWidth() == 0; })) << host->GetColumnWidth();
    CRect before;
    frame->GetWindowRect(&before);
    int list = 0;
    int minimum = 0;
    // The list's width is kept for comparison after the opening. The minimum is read only because
    // the call returns both.
    frame->GetSplitter().GetColumnInfo(0, list, minimum);
    EXPECT_EQ(host->GetTotalSize(), CSize(0, 0));

    CMonitorOverviewFrame* first = Open(0);
    ASSERT_NE(first, nullptr);
    CSize form;
    ASSERT_TRUE(GetDialogSizeInPixels(CMonitorOverviewView::IDD, form));
    const CSize overview = CMonitorOverviewFrame::WindowSizeFor(form);
    CRect after;
    frame->GetWindowRect(&after);
    CRect client;
    frame->GetClientRect(&client);
    // The window grows by exactly the column, and the list's width read below shows that none of
    // the growth went to the list.
    EXPECT_EQ(after.Width(), before.Width() + overview.cx + 2);
    EXPECT_EQ(client.Height(), overview.cy + 4);
    int listAfter = 0;
    frame->GetSplitter().GetColumnInfo(0, listAfter, minimum);
    EXPECT_EQ(listAfter, list);
    ASSERT_TRUE(RunLoopUntil([&] { return host->GetColumnWidth() > 0; }));
    EXPECT_EQ(RectInHost(*first).Height(), overview.cy);
    // The extent's width is the constant kExtentWidth and not the column's width. Only its height
    // follows the overviews.
    EXPECT_EQ(host->GetTotalSize(), CSize(CMonitorOverviewsFrame::kExtentWidth, overview.cy));
    EXPECT_EQ(first->GetView()->GetTitle(), L"Overview of server 'server1@render01' (Standard server)");

    // Later ones copy the bottom overview and stand below it.
    CMonitorOverviewFrame* second = Open(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(RectInHost(*second).Size(), RectInHost(*first).Size());
    // The bottom of a CRect lies just outside it, so equal values mean that the two touch with
    // neither gap nor overlap.
    EXPECT_EQ(RectInHost(*second).top, RectInHost(*first).bottom);
    EXPECT_EQ(host->GetTotalSize().cy, 2 * overview.cy);
    CRect widened;
    frame->GetWindowRect(&widened);
    EXPECT_EQ(widened.Width(), after.Width()) << "the window widens once";

    // Opening an open one again neither adds one nor moves it.
    const std::vector<int> tops = Tops();
    // The same pointer comes back, which shows that the existing frame was found and not replaced.
    EXPECT_EQ(Open(0), first);
    EXPECT_EQ(host->GetStack().size(), 2u);
    EXPECT_EQ(Tops(), tops);
    EXPECT_TRUE(host->IsMonitorOverviewViewOpened(&records[1]));
    EXPECT_FALSE(host->IsMonitorOverviewViewOpened(&records[2]));

    // With the column visible, a first overview is as wide as the column and as tall as its
    // template with the caption and borders.
    host->RemoveMonitorOverviewView(&records[0]);
    // With both closed the stack is empty, so the next one opened counts as a first overview and
    // takes its size from the template again.
    host->RemoveMonitorOverviewView(&records[1]);
    CMonitorOverviewFrame* again = Open(2);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(RectInHost(*again).Size(), CSize(host->GetColumnWidth(), overview.cy));
    EXPECT_EQ(RectInHost(*again).top, 0);
    CRect kept;
    frame->GetWindowRect(&kept);
    EXPECT_EQ(kept.Width(), after.Width());
}

// Each case opens a fresh stack, closes one overview and checks that those below move up by its
// height while the window keeps its size.
TEST_F(MonitorWindowHostTest, ClosingAnOverviewClosesTheGap)
{
    struct Case
    {
        const char* name;
        std::vector<int> heights;
        std::size_t closed;
        std::vector<int> tops;
        int extent;
    };
    // Three overviews of 250, 300 and 220 have their tops at 0, 250 and 550 and an extent of 770.
    // Closing the middle one moves the third from 550 to 250 and leaves 250 + 220 = 470.
    const std::vector<Case> cases = {
        {"middle of three", {250, 300, 220}, 1, {0, 250}, 470},
        {"bottom of three", {250, 300, 220}, 2, {0, 250}, 550},
        {"top of three", {250, 300, 220}, 0, {0, 300}, 520},
        {"the only one", {260}, 0, {}, 0},
    };
    for (const Case& c : cases) {
        OpenWithHeights(c.heights);
        EXPECT_EQ(host->GetTotalSize().cy, std::accumulate(c.heights.begin(), c.heights.end(), 0)) << c.name;
        CRect window;
        frame->GetWindowRect(&window);
        host->RemoveMonitorOverviewView(&records[c.closed]);
        EXPECT_EQ(Tops(), c.tops) << c.name;
        EXPECT_EQ(host->GetTotalSize().cy, c.extent) << c.name;
        // Without overviews the extent loses its width too, not only its height.
        if (c.tops.empty()) {
            EXPECT_EQ(host->GetTotalSize(), CSize(0, 0)) << c.name;
        }
        EXPECT_FALSE(host->IsMonitorOverviewViewOpened(&records[c.closed])) << c.name;
        CRect kept;
        frame->GetWindowRect(&kept);
        EXPECT_EQ(kept.Size(), window.Size()) << c.name << ": closing never narrows the window";
        // Empties the stack for the next case, because OpenWithHeights counts from index 0. The
        // loop also passes records that have no open overview.
        for (const SServerMonitorData& record : records)
            host->RemoveMonitorOverviewView(&record);
    }
}

TEST_F(MonitorWindowHostTest, ResizingAnOverviewMovesTheOnesBelow)
{
    OpenWithHeights({250, 300, 220});
    EXPECT_EQ(Tops(), (std::vector<int>{0, 250, 550}));
    CMonitorOverviewFrame* first = host->GetStack()[0];
    first->SetWindowPos(nullptr, 0, 0, RectInHost(*first).Width(), 290, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Growing the first from 250 to 290 moves both others down by 40: 290 + 300 = 590 is the third
    // top, and 590 + 220 = 810 the extent.
    EXPECT_EQ(Tops(), (std::vector<int>{0, 290, 590}));
    EXPECT_EQ(host->GetTotalSize().cy, 810);
    // The bottom one grows the extent alone.
    CMonitorOverviewFrame* last = host->GetStack()[2];
    last->SetWindowPos(nullptr, 0, 0, RectInHost(*last).Width(), 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(Tops(), (std::vector<int>{0, 290, 590}));
    EXPECT_EQ(host->GetTotalSize().cy, 790);
}

TEST_F(MonitorWindowHostTest, OverviewsFollowTheColumnWidthAndKeep200Pixels)
{
    OpenWithHeights({250, 300});
    frame->SetWindowPos(nullptr, 0, 0, 1300, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The stretching follows the window's new size through the message loop, so the wait ends when
    // overview and column agree.
    ASSERT_TRUE(RunLoopUntil([&] { return RectInHost(*host->GetStack()[0]).Width() == host->GetColumnWidth(); }))
        << RectInHost(*host->GetStack()[0]).Width() << " " << host->GetColumnWidth();
    for (CMonitorOverviewFrame* overview : host->GetStack()) {
        const QWidget* widget = overview->GetWidget();
        EXPECT_EQ(widget->width(), host->GetColumnWidth());
        // Equal minimum and maximum pin the width to the column, while the height has a lower
        // bound of its own.
        EXPECT_EQ(widget->minimumWidth(), widget->width());
        EXPECT_EQ(widget->maximumWidth(), widget->width());
        EXPECT_EQ(widget->minimumHeight(), CMonitorOverviewFrame::kMinTrackHeight);
    }
    EXPECT_EQ(Tops(), (std::vector<int>{0, 250}));
}

TEST_F(MonitorWindowHostTest, TheOverviewsColumnKeeps50Pixels)
{
    Open(0);
    CMonitorServerSplitterWnd& splitter = frame->GetSplitter();
    ASSERT_TRUE(RunLoopUntil([&] { return host->GetColumnWidth() > 0; }));
    // The bar cannot be dragged nearer than 50 pixels to either side.
    splitter.CSplitterWnd::StartTracking(CSplitterWnd::hSplitterBar1);
    const CRect limits = splitter.GetTrackingLimits();
    splitter.StartTracking(CSplitterWnd::hSplitterBar1);
    EXPECT_EQ(splitter.GetTrackingLimits().left, CMonitorServerSplitterWnd::kMargin);
    EXPECT_EQ(splitter.GetTrackingLimits().right, limits.right - CMonitorServerSplitterWnd::kMargin);
    // FALSE ends the tracking without accepting a new bar position, so the list's width read next
    // is still the one from the layout.
    splitter.StopTracking(FALSE);

    // Narrowing the window so that the list would leave less than 50 pixels narrows the list.
    int list = 0;
    int minimum = 0;
    splitter.GetColumnInfo(0, list, minimum);
    struct Case
    {
        const char* name;
        int clientWidth;
        int list;
    };
    // At list + 60 the column keeps 60 and nothing changes. At list + 49 it would have 49, so the
    // list gives up 1 pixel. At 150 the list shrinks to 150 - 50 = 100.
    const std::vector<Case> cases = {
        {"wide enough", list + 60, list},
        {"the list would leave 49", list + 49, list - 1},
        {"far too narrow", 150, 100},
    };
    for (const Case& c : cases) {
        CRect window;
        frame->GetWindowRect(&window);
        CRect client;
        frame->GetClientRect(&client);
        // Window width minus client width is what the borders take; adding it turns the wanted
        // client width into an outer width.
        frame->SetWindowPos(nullptr, 0, 0, c.clientWidth + window.Width() - client.Width(), window.Height(),
                            SWP_NOMOVE | SWP_NOZORDER);
        int after = -1;
        EXPECT_TRUE(RunLoopUntil([&] {
            splitter.GetColumnInfo(0, after, minimum);
            return after == c.list;
        })) << c.name
            << ": " << after;
        EXPECT_GT(host->GetWidget()->width(), 0) << c.name;
    }
}

TEST_F(MonitorWindowHostTest, OnlyTheBottomEdgeSizesAnOverview)
{
    struct Case
    {
        UINT answer;
        UINT adjusted;
    };
    // The lower corners become the plain bottom edge, so dragging them changes the height alone.
    // The other edges and corners answer HTNOWHERE, and caption, client area and close box pass
    // through unchanged.
    const std::vector<Case> cases = {
        {HTLEFT, HTNOWHERE},     {HTRIGHT, HTNOWHERE},     {HTTOP, HTNOWHERE},        {HTTOPLEFT, HTNOWHERE},
        {HTTOPRIGHT, HTNOWHERE}, {HTBOTTOMLEFT, HTBOTTOM}, {HTBOTTOMRIGHT, HTBOTTOM}, {HTBOTTOM, HTBOTTOM},
        {HTCAPTION, HTCAPTION},  {HTCLIENT, HTCLIENT},     {HTCLOSE, HTCLOSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMonitorOverviewFrame::AdjustHitTest(c.answer), c.adjusted) << c.answer;

    CMonitorOverviewFrame* overview = Open(0);
    ASSERT_NE(overview, nullptr);
    CRect client;
    overview->GetClientRect(&client);
    struct Point
    {
        CPoint at;
        UINT hit;
    };
    // The points are in client coordinates, and the caption and the borders lie inside the client
    // area. The last row of pixels counts as the bottom edge even at x = 0, where the left border
    // crosses it.
    const std::vector<Point> points = {
        {{1, client.Height() / 2}, HTNOWHERE},
        {{client.Width() - 1, 40}, HTNOWHERE},
        {{40, 1}, HTNOWHERE},
        {{40, client.Height() - 1}, HTBOTTOM},
        {{0, client.Height() - 1}, HTBOTTOM},
        {{client.Width() - 1, client.Height() - 1}, HTBOTTOM},
        {{40, CMonitorOverviewFrame::kCaptionHeight / 2}, HTCAPTION},
        {{client.Width() - 10, CMonitorOverviewFrame::kCaptionHeight / 2}, HTCLOSE},
        {{40, 60}, HTCLIENT},
    };
    for (const Point& p : points)
        EXPECT_EQ(overview->OnNcHitTest(p.at), p.hit) << p.at.x << "," << p.at.y;

    // The close box asks the host to close it.
    overview->SendMessage(WM_CLOSE);
    EXPECT_FALSE(host->IsMonitorOverviewViewOpened(&records[0]));
    EXPECT_TRUE(host->GetStack().empty());
}

} // namespace
