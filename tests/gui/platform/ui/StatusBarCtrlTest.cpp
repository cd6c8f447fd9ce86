/*
 * Tests a status bar's parts and texts, its use from another thread and a progress bar placed in
 * one of its panes. The fixture's bar is 400 wide and 20 high, and the expected rectangles and
 * widths follow from that.
 */
#include "gui/platform/ui/StatusBarCtrl.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/ProgressBar.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class StatusBarCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_VISIBLE, RECT{0, 0, 400, 200}, nullptr, 0));
        ASSERT_TRUE(bar.Create(WS_VISIBLE, RECT{0, 180, 400, 200}, &parent, 7));
    }

    CWnd parent;
    CStatusBarCtrl bar;
};

TEST_F(StatusBarCtrlTest, PartsTextsAndRects)
{
    // Each number is the right edge of a part, and -1 runs to the end of the bar, giving 0 to 150
    // and 150 to 400.
    const int edges[] = {150, -1};
    ASSERT_TRUE(bar.SetParts(2, edges));
    struct Case
    {
        int pane;
        BOOL known;
        RECT rect;
    };
    const Case cases[] = {
        {0, TRUE, RECT{0, 0, 150, 20}},
        {1, TRUE, RECT{150, 0, 400, 20}},
        {2, FALSE, RECT{}},
        {-1, FALSE, RECT{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pane);
        RECT rect{};
        EXPECT_EQ(bar.GetRect(c.pane, &rect), c.known);
        if (c.known) {
            EXPECT_EQ(rect.left, c.rect.left);
            EXPECT_EQ(rect.right, c.rect.right);
            EXPECT_EQ(rect.bottom - rect.top, 20);
        }
        EXPECT_EQ(bar.SetText(L"text", c.pane, 0), c.known);
        EXPECT_EQ(bar.GetText(c.pane), c.known ? L"text" : L"");
    }
    // An edge past the bar is cut to it; fewer parts drop the texts of the others.
    const int wide[] = {1000};
    ASSERT_TRUE(bar.SetParts(1, wide));
    RECT rect{};
    ASSERT_TRUE(bar.GetRect(0, &rect));
    EXPECT_EQ(rect.right, 400);
    EXPECT_EQ(bar.GetText(1), L"");
    // No parts, more than SB_MAXPARTS and a null table are each refused.
    EXPECT_FALSE(bar.SetParts(0, wide));
    EXPECT_FALSE(bar.SetParts(SB_MAXPARTS + 1, wide));
    EXPECT_FALSE(bar.SetParts(1, nullptr));
}

TEST_F(StatusBarCtrlTest, WorkerSendsRunOnTheGuiThread)
{
    // Fetched on the GUI thread before the worker starts, so the worker touches only the handle
    // and never the bar object.
    const HWND hwnd = bar.GetSafeHwnd();
    std::atomic<bool> done{false};
    LRESULT parts = 0;
    LRESULT length = 0;
    std::thread worker([&] {
        const int edges[] = {100, 250, -1};
        parts = ::SendMessageW(hwnd, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
        ::SendMessageW(hwnd, SB_SETTEXTW, 2, reinterpret_cast<LPARAM>(L"Checking availability..."));
        length = ::SendMessageW(hwnd, SB_GETTEXTLENGTHW, 2, 0);
        // Set last, after both results are written; the main thread reads them only once it has
        // joined the worker.
        done = true;
    });
    // SendMessageW holds the worker until the GUI thread has handled the message, so this thread
    // must keep its loop running. Joining straight away would leave each waiting for the other.
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(parts, TRUE);
    EXPECT_EQ(length, static_cast<LRESULT>(std::wstring(L"Checking availability...").size()));
    int edges[3] = {};
    EXPECT_EQ(bar.GetParts(3, edges), 3);
    EXPECT_EQ(edges[1], 250);
    EXPECT_EQ(bar.GetText(2), L"Checking availability...");
}

TEST_F(StatusBarCtrlTest, ProgressBarFillsItsPane)
{
    const int edges[] = {100, -1};
    ASSERT_TRUE(bar.SetParts(2, edges));
    CProgressBar progress;
    ASSERT_TRUE(progress.Create(L"", &bar, 1, 100, 10));
    EXPECT_FALSE(progress.Create(L"", &bar, 1, 100, 10)) << "a second creation";
    struct Case
    {
        int size;
        int width;
    };
    // Sizes are percentages of the usable width: pane 1 is 400 - 100 = 300 wide, less 2 gives 298,
    // and half of that is 149. Zero still leaves a width of 2, and 250 is held to 100 percent.
    for (const Case& c : {Case{100, 298}, Case{50, 149}, Case{0, 2}, Case{250, 298}}) {
        SCOPED_TRACE(c.size);
        progress.SetSize(c.size);
        RECT rect{};
        progress.GetWindowRect(&rect);
        EXPECT_EQ(rect.right - rect.left, c.width);
    }
    int lower = -1;
    int upper = -1;
    // The range comes from the last argument of Create, 0 to 10, and is separate from the size in
    // percent.
    progress.GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 10);
}

} // namespace
