/*
 * Drives a status bar on a plain owner window, and in the last test on a docking frame, and
 * compares what the bar's getters report with what the Qt widgets inside its panes show. The
 * fixture creates the owner, then the bar on it, and a test sets an indicator list before it works
 * on panes. A pane's stored text and its label can differ, so both are read. Geometry settles only
 * while the event loop runs, which is why layout checks go through RunLoopUntil.
 */
#include "support/UiTestSupport.h"

#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/FrameWndEx.h"
#include "gui/platform/ui/StatusBar.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

using kez::ui::test::RunLoopUntil;

namespace {

constexpr UINT ID_FOLDER_LINKS = 172; // "Folder links"
constexpr UINT ID_FILE_LINKS = 173;   // "File links"; no handler in the owner's route
constexpr UINT ID_UNKNOWN = 64999;    // no text

// Supplies the command route for the update pass: ID_FOLDER_LINKS has a handler that sets a text,
// while ID_FILE_LINKS has no map entry, so both outcomes can be tested with one owner.
class COwnerWnd : public CWnd
{
public:
    void OnUpdateFolderLinks(CCmdUI* pCmdUI) { pCmdUI->SetText(L"3 links"); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwnerWnd, CWnd)
ON_UPDATE_COMMAND_UI(ID_FOLDER_LINKS, &COwnerWnd::OnUpdateFolderLinks)
END_MESSAGE_MAP()

class StatusBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(owner.CreateEx(0, L"Owner", L"Owner", WS_VISIBLE, RECT{0, 0, 1000, 200}, nullptr, 0));
        // The style of the framework's status bars.
        ASSERT_TRUE(bar.Create(&owner, 0x56008202, 213));
        // The layout tests rely on this width of 1000: one waits for the last pane to end at
        // exactly 1000, another wants it to reach at least 900.
        bar.MoveWindow(0, 170, 1000, 24);
    }

    std::wstring LabelText(int nIndex) const
    {
        QLabel* label = bar.GetPaneLabel(nIndex);
        return label ? label->text().toStdWString() : L"<none>";
    }

    // Declared before the bar, so the bar is destroyed first and its owner is still there at that
    // moment.
    COwnerWnd owner;
    CMFCStatusBar bar;
};

TEST_F(StatusBarTest, DefaultIndicatorsStretchADisabledThirdPane)
{
    const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    ASSERT_TRUE(bar.SetIndicators(indicators, 3));
    bar.SetPaneInfo(0, ID_SEPARATOR, 0, 344);
    bar.SetPaneInfo(1, ID_SEPARATOR, 0, 266);
    // The fixed panes take 344 + 266 = 610 of the 1000 pixels. That leaves close to 390 for this
    // one, well over the 200 awaited below, although its own width is 0.
    bar.SetPaneInfo(2, ID_SEPARATOR, SBPS_STRETCH | SBPS_DISABLED, 0);
    ASSERT_EQ(bar.GetCount(), 3);

    // The start values differ from the expected ones, so an output that GetPaneInfo leaves alone
    // fails the test.
    UINT id = 1;
    UINT style = 1;
    int width = -1;
    bar.GetPaneInfo(2, id, style, width);
    EXPECT_EQ(id, 0u);
    // SBPS_STRETCH (0x08000000) and SBPS_DISABLED (0x04000000) together.
    EXPECT_EQ(style, 0x0C000000u);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(bar.GetPaneWidth(0), 344);
    EXPECT_EQ(bar.GetPaneWidth(1), 266);

    // Setting the text of a disabled pane succeeds and the bar keeps it; only the label stays
    // empty.
    EXPECT_TRUE(bar.SetPaneText(2, L"not shown"));
    EXPECT_EQ(bar.GetPaneText(2), L"not shown");
    EXPECT_EQ(LabelText(2), L"") << "a disabled pane shows no text";
    EXPECT_TRUE(bar.SetPaneText(0, L"Ready"));
    EXPECT_EQ(LabelText(0), L"Ready");

    // The third pane takes the room the first two leave.
    CRect first;
    CRect second;
    CRect third;
    ASSERT_TRUE(RunLoopUntil([&] {
        bar.GetItemRect(0, &first);
        bar.GetItemRect(1, &second);
        bar.GetItemRect(2, &third);
        return third.Width() > 200;
    }));
    EXPECT_GE(first.Width(), 344);
    EXPECT_GE(second.Width(), 266);
    // For whole pixels this means first.right <= second.left: neighbours may touch but not
    // overlap.
    EXPECT_LT(first.right, second.left + 1);
    EXPECT_LT(second.right, third.left + 1);
    EXPECT_GE(third.right, 900);

    // Index 3 is one past the last pane. The rectangle starts non-empty to show that the call
    // empties it.
    CRect none(1, 2, 3, 4);
    bar.GetItemRect(3, &none);
    EXPECT_TRUE(none.IsRectEmpty());
}

TEST_F(StatusBarTest, IndicatorTextsComeFromTheStringTable)
{
    // The same id stands at 0 and 3, and CommandToIndex has to give the first. An id without a
    // text still makes a pane, which keeps its id and has an empty text.
    const UINT indicators[] = {ID_FOLDER_LINKS, ID_SEPARATOR, ID_UNKNOWN, ID_FOLDER_LINKS};
    ASSERT_TRUE(bar.SetIndicators(indicators, 4));
    EXPECT_EQ(bar.GetPaneText(0), L"Folder links");
    EXPECT_EQ(bar.GetPaneText(1), L"");
    EXPECT_EQ(bar.GetPaneText(2), L"");
    EXPECT_EQ(bar.CommandToIndex(ID_FOLDER_LINKS), 0);
    EXPECT_EQ(bar.CommandToIndex(ID_FILE_LINKS), -1);
    EXPECT_EQ(bar.GetItemID(2), ID_UNKNOWN);
    // An index out of range reads as id 0, the same value a separator has, so the id alone doesn't
    // tell the two apart.
    EXPECT_EQ(bar.GetItemID(9), 0u);
    EXPECT_GT(bar.GetPaneWidth(0), 0);
    EXPECT_EQ(LabelText(0), L"Folder links");
}

TEST_F(StatusBarTest, RefusesIndicatorListsThatCannotBeRight)
{
    const UINT one[] = {ID_FOLDER_LINKS};
    ASSERT_TRUE(bar.SetIndicators(one, 1));
    EXPECT_FALSE(bar.SetIndicators(nullptr, 2));
    EXPECT_FALSE(bar.SetIndicators(one, -1));
    // One pane more than the limit, the smallest list that is too long.
    const std::vector<UINT> many(CMFCStatusBar::kMaxPanes + 1, ID_SEPARATOR);
    EXPECT_FALSE(bar.SetIndicators(many.data(), static_cast<int>(many.size())));
    EXPECT_EQ(bar.GetCount(), 1) << "a refused list leaves the panes as they were";
    // A null list is refused with a count of 2 but accepted with 0, where it removes the panes.
    EXPECT_TRUE(bar.SetIndicators(nullptr, 0));
    EXPECT_EQ(bar.GetCount(), 0);

    // Out-of-range indexes change nothing and read as zeros.
    bar.SetPaneInfo(0, 1, 2, 3);
    EXPECT_FALSE(bar.SetPaneText(0, L"x"));
    UINT id = 9;
    UINT style = 9;
    int width = 9;
    bar.GetPaneInfo(0, id, style, width);
    EXPECT_EQ(id + style + static_cast<UINT>(width), 0u);
}

TEST_F(StatusBarTest, UpdatePassSetsTextsAndLeavesPanesWithoutHandler)
{
    const UINT indicators[] = {ID_FOLDER_LINKS, ID_FILE_LINKS, ID_SEPARATOR};
    ASSERT_TRUE(bar.SetIndicators(indicators, 3));
    // SendMessage returns after the pass has run, so the results can be read at once. TRUE asks
    // for commands without a handler to be disabled; pane 1 has none and must stay enabled all the
    // same.
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_EQ(bar.GetPaneText(0), L"3 links");
    EXPECT_EQ(LabelText(0), L"3 links");
    EXPECT_FALSE(bar.GetPaneStyle(0) & SBPS_DISABLED);
    EXPECT_FALSE(bar.GetPaneStyle(1) & SBPS_DISABLED) << "indicators are no commands";
    EXPECT_EQ(LabelText(1), L"File links");

    // A pane disabled by its owner shows no text until it is enabled again.
    bar.SetPaneStyle(1, SBPS_DISABLED);
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_EQ(LabelText(1), L"");
    // The text comes back without being set again, so it was kept while the pane was disabled.
    bar.SetPaneStyle(1, SBPS_NORMAL);
    EXPECT_EQ(LabelText(1), L"File links");
}

TEST_F(StatusBarTest, ANewTextMovesNoPaneAndALongOneIsCut)
{
    const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    ASSERT_TRUE(bar.SetIndicators(indicators, 3));
    bar.SetPaneInfo(0, ID_SEPARATOR, SBPS_STRETCH, 100);
    bar.SetPaneInfo(1, ID_SEPARATOR, 0, 120);
    bar.SetPaneInfo(2, ID_SEPARATOR, 0, 80);
    bar.SetPaneText(0, L"2 running deploy tasks");
    using Box = std::tuple<LONG, LONG, LONG, LONG>;
    // Copies the edges into tuples, which compare with == and can be printed when a check fails.
    const auto rects = [&] {
        std::vector<Box> all;
        for (int i = 0; i < 3; ++i) {
            CRect rect;
            bar.GetItemRect(i, &rect);
            all.emplace_back(rect.left, rect.top, rect.right, rect.bottom);
        }
        return all;
    };
    // Laid out: the last pane ends at the bar's end.
    ASSERT_TRUE(RunLoopUntil([&] { return std::get<2>(rects()[2]) == 1000; }));
    // Taken once the layout is at rest; an earlier snapshot would differ from the later ones even
    // if the texts moved nothing.
    const std::vector<Box> before = rects();

    struct SCase
    {
        int pane;
        const wchar_t* text;
    };
    const SCase cases[] = {
        {0, L"1 running deploy task"},
        {0, L"1,000,000 running deploy tasks and far more text than the stretching pane has room for at all"},
        {1, L"a text much longer than the hundred and twenty pixels of its pane"},
        {2, L""},
    };
    for (const SCase& c : cases) {
        ASSERT_TRUE(bar.SetPaneText(c.pane, c.text));
        // The condition is never met, so this just runs the loop for 50 ms and gives a wrongly
        // triggered layout time to show.
        RunLoopUntil([] { return false; }, 50);
        // The label holds the whole text even when it doesn't fit. The cut shows only in its
        // geometry, which must end inside the pane.
        EXPECT_EQ(LabelText(c.pane), c.text);
        const std::vector<Box> after = rects();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(after[static_cast<size_t>(i)], before[static_cast<size_t>(i)])
                << "pane " << i << " after " << c.pane;
        const QLabel* label = bar.GetPaneLabel(c.pane);
        ASSERT_NE(label, nullptr);
        EXPECT_LE(label->geometry().right(), label->parentWidget()->contentsRect().right()) << "the text is cut";
    }
}

TEST_F(StatusBarTest, ProgressBarsAndIconsSitInTheirPanes)
{
    const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR};
    ASSERT_TRUE(bar.SetIndicators(indicators, 2));
    bar.SetPaneProgress(1, 5);
    EXPECT_EQ(bar.GetPaneProgress(1), 0) << "no progress bar yet";
    bar.EnablePaneProgressBar(1, 10);
    EXPECT_TRUE(bar.IsPaneProgressBarEnabled(1));
    bar.SetPaneProgress(1, 4);
    EXPECT_EQ(bar.GetPaneProgress(1), 4);
    // Positions are clamped to the range 0 to 10: 40 becomes 10 and -3 becomes 0.
    bar.SetPaneProgress(1, 40);
    EXPECT_EQ(bar.GetPaneProgress(1), 10);
    bar.SetPaneProgress(1, -3);
    EXPECT_EQ(bar.GetPaneProgress(1), 0);
    // The text label's parent is the pane's own widget, so the search finds the progress bar of
    // this pane alone.
    auto* progress = bar.GetPaneLabel(1)->parentWidget()->findChild<QProgressBar*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isHidden());
    EXPECT_EQ(progress->maximum(), 10);
    // A negative maximum turns the progress bar off. The widget is hidden, not deleted, so the
    // pointer found above still serves.
    bar.EnablePaneProgressBar(1, -1);
    EXPECT_FALSE(bar.IsPaneProgressBarEnabled(1));
    EXPECT_TRUE(progress->isHidden());

    const HICON icon = LoadIcon(IDI_APPLICATION);
    bar.SetPaneIcon(0, icon);
    EXPECT_EQ(bar.GetPaneIcon(0), icon);
    const QLabel* label = bar.GetPaneLabel(0);
    const auto parts = label->parentWidget()->findChildren<QLabel*>();
    // The pane holds its text and its icon in separate labels; the one that isn't the text label
    // is the icon's.
    const auto iconLabel = std::find_if(parts.begin(), parts.end(), [&](const QLabel* part) { return part != label; });
    ASSERT_NE(iconLabel, parts.end());
    EXPECT_FALSE((*iconLabel)->isHidden());
    EXPECT_GT(label->geometry().left(), (*iconLabel)->geometry().right()) << "the text follows the icon";
    bar.SetPaneIcon(0, nullptr);
    EXPECT_EQ(bar.GetPaneIcon(0), nullptr);
    EXPECT_FALSE(bar.DoesAllowDynInsertBefore());
}

} // namespace

namespace {

TEST(StatusBarOfAFrameTest, AFrameWithDockingShowsItsStatusBarAtTheBottom)
{
    // Created on a frame, the bar takes the frame's bottom edge without being docked.
    auto* frame = new CFrameWndEx;
    ASSERT_TRUE(frame->Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400)));
    CMFCStatusBar bar;
    ASSERT_TRUE(bar.Create(frame, 0x56008202, 213));
    const UINT indicators[] = {ID_SEPARATOR};
    ASSERT_TRUE(bar.SetIndicators(indicators, 1));
    bar.SetPaneText(0, L"7 users");
    auto* window = qobject_cast<QMainWindow*>(frame->GetWidget());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->statusBar(), bar.GetWidget());
    EXPECT_TRUE(RunLoopUntil([&] { return bar.GetWidget()->isVisible() && bar.GetWidget()->height() > 0; }));
    // The frame is 400 high, so a bar that starts below 300 sits at the bottom.
    EXPECT_GT(bar.GetWidget()->y(), 300);
    // Destroying the window also deletes the frame, so there is no delete for it.
    frame->DestroyWindow();
}

} // namespace
