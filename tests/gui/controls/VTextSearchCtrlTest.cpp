/*
 * Tests the search bar by driving its real widgets and recording the calls that reach the search
 * interface. Text changes start a wait whose length depends on the text, and one search follows
 * when it runs out; option clicks search at once, and the up and down buttons only ask for a step.
 * Starting a search from code does both: it searches immediately and again after the wait. The
 * timed tests poll the event loop, because the timer fires only while events are processed. Layout
 * on resizing and the end of a wait when the window is destroyed are covered as well.
 */
#include "gui/controls/VTextSearchCtrl.h"

#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Resizable.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what the bar asks of the control it searches.
class CRecordingSearch : public IVTextSearchInterface
{
public:
    struct SSearch
    {
        std::wstring text;
        bool matchCase;
        bool wholeWord;
        // Lets one EXPECT_EQ compare the text and both options together.
        bool operator==(const SSearch&) const = default;
    };

    void Search(const std::wstring& strText, bool bMatchCase, bool bWholeWord) override
    {
        searches.push_back({strText, bMatchCase, bWholeWord});
    }
    void DoSelectNextOrPreviousSearchResult(bool bNext) override { steps.push_back(bNext); }

    std::vector<SSearch> searches;
    std::vector<bool> steps;
};

class VTextSearchCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 400, 100}, nullptr, 0));
        SIZE size{};
        // The minimum size is available before the window exists, so the bar is created at exactly
        // that size and the resize test grows it from there.
        CVTextSearchCtrl::GetSizeMin(size);
        ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, size.cx, size.cy}, &parent, 1));
    }

    QLineEdit* EditWidget() { return bar.GetSearchEdit().LineEdit(); }
    static void Click(CWnd& control)
    {
        QWidget* widget = control.GetWidget();
        // A failed ASSERT leaves only this helper, not the calling test; the test then fails on
        // its later expectations too.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    CWnd parent;
    CRecordingSearch search;
    // Members are destroyed in reverse order, so the bar goes first, while the recorder it points
    // to and its parent window are still there.
    CVTextSearchCtrl bar{&search};
};

TEST(VTextSearchCtrlDelay, ShrinksAsTheTextGrows)
{
    // The delay changes at lengths 1, 3 and 6: 1 ms for no text, 400 for one or two characters,
    // 300 from three to five, 200 from six on.
    const struct
    {
        std::size_t length;
        UINT delay;
    } cases[] = {{0, 1}, {1, 400}, {2, 400}, {3, 300}, {5, 300}, {6, 200}, {40, 200}};
    for (const auto& c : cases)
        EXPECT_EQ(CVTextSearchCtrl::GetSearchDelay(c.length), c.delay) << c.length;
}

TEST_F(VTextSearchCtrlTest, IsNamedAndSizedFromItsForm)
{
    std::wstring name;
    bar.GetWindowText(name);
    EXPECT_EQ(name, L"TextSearch-Control");
    const RECT form = ::DialogUnitsToPixels(0, 0, 174, 24);
    SIZE size{};
    CVTextSearchCtrl::GetSizeMin(size);
    EXPECT_EQ(size.cx, form.right - form.left);
    // The bar is two pixels lower than the form's 24 dialog units come to; the width is taken over
    // unchanged.
    EXPECT_EQ(size.cy, form.bottom - form.top - 2);
    EXPECT_EQ(bar.GetStyle() & WS_CLIPSIBLINGS, WS_CLIPSIBLINGS);
    EXPECT_EQ(bar.GetStyle() & WS_CLIPCHILDREN, WS_CLIPCHILDREN);
    EXPECT_EQ(bar.GetStyle() & WS_BORDER, 0u);
}

TEST_F(VTextSearchCtrlTest, TypingSearchesOnceAfterTheDelayOfTheLastLength)
{
    QLineEdit* edit = EditWidget();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "abc");
    EXPECT_TRUE(bar.IsWaiting());
    // Three characters give 300 ms. The waits begun for "a" and "ab" were replaced, not added to.
    EXPECT_EQ(bar.GetWaitingDelay(), 300u);
    EXPECT_TRUE(search.searches.empty());
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(!search.searches.empty(), 5000);
    // The clock starts after the last key, when part of the 300 ms may have passed already, so the
    // lower bound is 250.
    EXPECT_GE(clock.elapsed(), 250);
    // Gives a leftover timer from an earlier key the chance to show itself before the searches are
    // counted.
    QTest::qWait(50);
    ASSERT_EQ(search.searches.size(), 1u);
    EXPECT_EQ(search.searches[0], (CRecordingSearch::SSearch{L"abc", false, false}));
    EXPECT_FALSE(bar.IsWaiting());

    QTest::keyClicks(edit, "def");
    // The delay goes by the whole text, not by the keys just typed: "abcdef" has six characters,
    // so 200 ms.
    EXPECT_EQ(bar.GetWaitingDelay(), 200u);
    QTRY_COMPARE_WITH_TIMEOUT(search.searches.size(), 2u, 5000);
    EXPECT_EQ(search.searches[1].text, L"abcdef");
}

TEST_F(VTextSearchCtrlTest, ClearingTheTextSearchesTheEmptyTextAtOnce)
{
    // Text set from code starts a wait just as typing does.
    bar.GetSearchEdit().SetWindowText(L"word");
    QTRY_COMPARE_WITH_TIMEOUT(search.searches.size(), 1u, 5000);
    bar.GetSearchEdit().SetWindowText(L"");
    EXPECT_EQ(bar.GetWaitingDelay(), 1u);
    QTRY_COMPARE_WITH_TIMEOUT(search.searches.size(), 2u, 5000);
    EXPECT_EQ(search.searches[1].text, L"");
}

TEST_F(VTextSearchCtrlTest, InitiateSearchSetsTheBoxesItIsToldAndSearchesTwice)
{
    // 0 clears a box, 1 sets it and -1 keeps what the user chose; with 2 and 7 the box starts out
    // checked and stays checked.
    const struct
    {
        short matchCase;
        short wholeWord;
        bool userMatchCase;
        bool userWholeWord;
        bool expectMatchCase;
        bool expectWholeWord;
    } cases[] = {
        {0, 0, true, true, false, false},   {1, 1, false, false, true, true}, {-1, -1, true, false, true, false},
        {-1, -1, false, true, false, true}, {2, 0, true, true, true, false},  {0, 7, false, true, false, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        search.searches.clear();
        // A new text each round makes sure the content of the edit really changes.
        const std::wstring text = L"needle" + std::to_wstring(++round);
        bar.GetMatchCaseBox().SetCheck(c.userMatchCase ? BST_CHECKED : BST_UNCHECKED);
        bar.GetWholeWordBox().SetCheck(c.userWholeWord ? BST_CHECKED : BST_UNCHECKED);
        bar.InitiateSearch(text, c.matchCase, c.wholeWord);
        // The first search has arrived by the time the call returns. The second comes from the
        // wait that is still running and must carry the same text and options.
        ASSERT_EQ(search.searches.size(), 1u) << c.matchCase << "," << c.wholeWord;
        EXPECT_EQ(search.searches[0], (CRecordingSearch::SSearch{text, c.expectMatchCase, c.expectWholeWord}));
        EXPECT_TRUE(bar.IsWaiting());
        QTRY_COMPARE_WITH_TIMEOUT(search.searches.size(), 2u, 5000);
        EXPECT_EQ(search.searches[1], search.searches[0]);
    }
}

TEST_F(VTextSearchCtrlTest, OptionClicksSearchAtOnceAndStepsOnlyStep)
{
    bar.GetSearchEdit().SetWindowText(L"x");
    // Lets the timed search for "x" finish first, so that the counts below grow through clicks
    // alone.
    QTRY_COMPARE_WITH_TIMEOUT(search.searches.size(), 1u, 5000);

    Click(bar.GetMatchCaseBox());
    ASSERT_EQ(search.searches.size(), 2u);
    EXPECT_EQ(search.searches[1], (CRecordingSearch::SSearch{L"x", true, false}));
    Click(bar.GetWholeWordBox());
    ASSERT_EQ(search.searches.size(), 3u);
    EXPECT_EQ(search.searches[2], (CRecordingSearch::SSearch{L"x", true, true}));

    // Down asks for the next result (true) and up for the previous one (false); neither adds a
    // search.
    Click(bar.GetDownButton());
    Click(bar.GetUpButton());
    Click(bar.GetDownButton());
    EXPECT_EQ(search.steps, (std::vector<bool>{true, false, true}));
    QTest::qWait(30);
    EXPECT_EQ(search.searches.size(), 3u);
}

TEST_F(VTextSearchCtrlTest, EditStretchesAndButtonsFollowTheRightEdge)
{
    const CRect editBefore = kez::ui::GetRectInAncestor(bar.GetSearchEdit(), bar);
    const CRect downBefore = kez::ui::GetRectInAncestor(bar.GetDownButton(), bar);
    const CRect boxBefore = kez::ui::GetRectInAncestor(bar.GetMatchCaseBox(), bar);
    CRect rect;
    bar.GetClientRect(&rect);
    bar.MoveWindow(0, 0, rect.Width() + 100, rect.Height());
    // The new layout may take effect only when events are processed, so the button's position is
    // polled before the other rectangles are read.
    QTRY_COMPARE_WITH_TIMEOUT(kez::ui::GetRectInAncestor(bar.GetDownButton(), bar).left, downBefore.left + 100, 5000);
    const CRect editAfter = kez::ui::GetRectInAncestor(bar.GetSearchEdit(), bar);
    EXPECT_EQ(editAfter.left, editBefore.left);
    EXPECT_EQ(editAfter.Width(), editBefore.Width() + 100);
    EXPECT_EQ(kez::ui::GetRectInAncestor(bar.GetMatchCaseBox(), bar), boxBefore);
}

TEST_F(VTextSearchCtrlTest, DestroyingTheWindowLeavesTheObjectAndStopsTheWait)
{
    bar.GetSearchEdit().SetWindowText(L"abc");
    ASSERT_TRUE(bar.IsWaiting());
    ASSERT_TRUE(bar.DestroyWindow());
    EXPECT_EQ(bar.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(bar.IsWaiting());
    // Longer than the 300 ms wait that "abc" had started, so a timer still alive would have fired
    // by now.
    QTest::qWait(400);
    EXPECT_TRUE(search.searches.empty());
    // Without a window even the immediate search is dropped; the object itself can still be
    // called.
    bar.InitiateSearch(L"late", 1, 1);
    EXPECT_TRUE(search.searches.empty());
}

} // namespace
