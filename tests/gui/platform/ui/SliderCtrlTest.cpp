/*
 * Runs a slider control inside a parent window that logs what the slider sends it, then compares
 * that log with the slider's own state and with the QSlider beneath it. Each test calls Make
 * first, which builds both windows and starts from range 1 to 10 at position 4, so the expected
 * positions in the tables are steps away from 4. Input comes in through setters, trackbar
 * messages, Qt slider actions or key clicks. The table tests that need a fresh start destroy the
 * parent and call Make again for every row.
 */
#include "gui/platform/ui/SliderCtrl.h"
#include "gui/platform/ui/MessageMap.h"

#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One logged scroll message. pos is what the message itself carried, while posInHandler is what
// the slider answered when asked during the handler, so a test can tell whether the slider had
// already moved when the parent was told.
struct SScroll
{
    UINT message;
    WORD code;
    int pos;
    HWND from;
    int posInHandler;
};

class CSliderParent : public CWnd
{
public:
    std::vector<SScroll> scrolls;
    int customDraws = 0;
    // Stays null until Make has created both windows; a scroll logged before that gets -1 as its
    // posInHandler.
    CSliderCtrl* slider = nullptr;

    LRESULT OnHScroll(WPARAM wParam, LPARAM lParam) { return Record(WM_HSCROLL, wParam, lParam); }
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam) { return Record(WM_VSCROLL, wParam, lParam); }
    LRESULT OnNotify(WPARAM, LPARAM lParam)
    {
        // The header's code is tested before dwDrawStage is read, because other notifications need
        // not carry a whole NMCUSTOMDRAW. Counting just the prepaint stage gives one count per
        // paint cycle, not one per stage.
        const auto* nm = reinterpret_cast<const NMCUSTOMDRAW*>(lParam);
        if (nm->hdr.code == NM_CUSTOMDRAW && nm->dwDrawStage == CDDS_PREPAINT)
            ++customDraws;
        return 0;
    }
    std::vector<WORD> Codes() const
    {
        std::vector<WORD> codes;
        for (const SScroll& s : scrolls)
            codes.push_back(s.code);
        return codes;
    }
    DECLARE_MESSAGE_MAP()

private:
    LRESULT Record(UINT message, WPARAM wParam, LPARAM lParam)
    {
        // HIWORD is unsigned, so the cast to short restores the sign: 0xFFFF is logged as -1, not
        // 65535.
        scrolls.push_back({message, LOWORD(wParam), static_cast<short>(HIWORD(wParam)), reinterpret_cast<HWND>(lParam),
                           slider ? slider->GetPos() : -1});
        return 0;
    }
};

BEGIN_MESSAGE_MAP(CSliderParent, CWnd)
ON_MESSAGE(WM_HSCROLL, &CSliderParent::OnHScroll)
ON_MESSAGE(WM_VSCROLL, &CSliderParent::OnVScroll)
ON_MESSAGE(WM_NOTIFY, &CSliderParent::OnNotify)
END_MESSAGE_MAP()

class SliderCtrlTest : public ::testing::Test
{
protected:
    // A failing ASSERT leaves this helper alone and the calling test goes on. The range is set
    // before the position so that 4 is judged against 1 to 10, and the wait lets the window reach
    // the screen before a test paints or sends input.
    void Make(DWORD style)
    {
        ASSERT_TRUE(
            parent.CreateEx(0, L"Parent", L"Parent", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 300, 300}, nullptr, 0));
        ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | style, RECT{10, 10, 210, 50}, &parent, 1318));
        parent.slider = &slider;
        slider.SetRange(1, 10);
        slider.SetPos(4);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.GetWidget()));
    }

    CSliderParent parent;
    // Declared after parent, so it is destroyed first, while the parent it was created in still
    // exists.
    CSliderCtrl slider;
};

TEST_F(SliderCtrlTest, RangeAndPositionStayInsideAndSendNothing)
{
    Make(0);
    struct Case
    {
        int set;
        int expected;
    };
    // Values outside 1 to 10 are pulled to the nearer end: 42 gives 10, and both 0 and -3 give 1.
    // The Qt widget must agree with the wrapper each time.
    for (const Case c : {Case{7, 7}, Case{0, 1}, Case{42, 10}, Case{-3, 1}}) {
        SCOPED_TRACE(c.set);
        slider.SetPos(c.set);
        EXPECT_EQ(slider.GetPos(), c.expected);
        EXPECT_EQ(slider.Slider()->value(), c.expected);
    }
    // Narrowing the range moves a position left outside: 9 becomes 5 under 2 to 5.
    slider.SetPos(9);
    slider.SetRange(2, 5);
    EXPECT_EQ(slider.GetPos(), 5);
    int low = 0, high = 0;
    slider.GetRange(low, high);
    EXPECT_EQ(low, 2);
    EXPECT_EQ(high, 5);
    EXPECT_EQ(slider.SendMessage(TBM_GETRANGEMAX), 5);
    slider.SendMessage(TBM_SETPOS, TRUE, 3);
    EXPECT_EQ(slider.SendMessage(TBM_GETPOS), 3);
    // Moves made by setters or by TBM_SETPOS are silent; a parent that sets the position from its
    // own scroll handler relies on this.
    EXPECT_TRUE(parent.scrolls.empty());
}

TEST_F(SliderCtrlTest, UserActionsReachTheParentWithTheirCodes)
{
    struct Case
    {
        DWORD style;
        QAbstractSlider::SliderAction action;
        UINT message;
        WORD code;
        int pos;
    };
    // The page rows move by just one because the page is a fifth of the range in whole numbers:
    // (10 - 1) / 5 = 1, so 4 goes to 5 or 3.
    const std::vector<Case> cases = {
        {0, QAbstractSlider::SliderSingleStepAdd, WM_HSCROLL, TB_LINEDOWN, 5},
        {0, QAbstractSlider::SliderSingleStepSub, WM_HSCROLL, TB_LINEUP, 3},
        {0, QAbstractSlider::SliderPageStepAdd, WM_HSCROLL, TB_PAGEDOWN, 5},
        {0, QAbstractSlider::SliderPageStepSub, WM_HSCROLL, TB_PAGEUP, 3},
        {0, QAbstractSlider::SliderToMinimum, WM_HSCROLL, TB_TOP, 1},
        {0, QAbstractSlider::SliderToMaximum, WM_HSCROLL, TB_BOTTOM, 10},
        {TBS_VERT, QAbstractSlider::SliderSingleStepAdd, WM_VSCROLL, TB_LINEDOWN, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The log is cleared after the old windows go, so nothing sent during their teardown
        // counts towards the next row.
        parent.DestroyWindow();
        parent.scrolls.clear();
        Make(c.style);
        slider.Slider()->triggerAction(c.action);
        // One action makes exactly two messages, the move itself and then TB_ENDTRACK.
        ASSERT_EQ(parent.scrolls.size(), 2u);
        EXPECT_EQ(parent.scrolls[0].message, c.message);
        EXPECT_EQ(parent.scrolls[0].code, c.code);
        EXPECT_EQ(parent.scrolls[0].from, slider.GetSafeHwnd());
        // The handler reads the new position.
        EXPECT_EQ(parent.scrolls[0].posInHandler, c.pos);
        EXPECT_EQ(parent.scrolls[1].code, TB_ENDTRACK);
        EXPECT_EQ(slider.GetPos(), c.pos);
    }
}

TEST_F(SliderCtrlTest, DraggingTracksAndEndsWithThePosition)
{
    Make(0);
    QSlider* qs = slider.Slider();
    // While the slider is held down each move is a TB_THUMBTRACK; letting go adds TB_THUMBPOSITION
    // with the final position, then TB_ENDTRACK. Moves to 6 and 8 therefore give four entries,
    // with 8 in the third.
    qs->setSliderDown(true);
    qs->setSliderPosition(6);
    qs->setSliderPosition(8);
    qs->setSliderDown(false);
    EXPECT_EQ(parent.Codes(), (std::vector<WORD>{TB_THUMBTRACK, TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK}));
    EXPECT_EQ(parent.scrolls[0].pos, 6);
    EXPECT_EQ(parent.scrolls[2].pos, 8);
    EXPECT_EQ(slider.GetPos(), 8);
}

TEST_F(SliderCtrlTest, KeysMoveAsOnTheTrackbar)
{
    struct Case
    {
        DWORD style;
        Qt::Key key;
        WORD code;
        int pos;
    };
    // On a vertical slider Up lowers the value, 4 to 3, and Page Up does the same in both
    // directions.
    const std::vector<Case> cases = {
        {0, Qt::Key_Right, TB_LINEDOWN, 5},
        {0, Qt::Key_Left, TB_LINEUP, 3},
        {0, Qt::Key_PageUp, TB_PAGEUP, 3},
        {0, Qt::Key_PageDown, TB_PAGEDOWN, 5},
        {0, Qt::Key_Home, TB_TOP, 1},
        {0, Qt::Key_End, TB_BOTTOM, 10},
        {TBS_VERT, Qt::Key_Up, TB_LINEUP, 3},
        {TBS_VERT, Qt::Key_Down, TB_LINEDOWN, 5},
        {TBS_VERT, Qt::Key_PageUp, TB_PAGEUP, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << " " << c.key);
        parent.DestroyWindow();
        parent.scrolls.clear();
        Make(c.style);
        QTest::keyClick(slider.Slider(), c.key);
        ASSERT_FALSE(parent.scrolls.empty());
        EXPECT_EQ(parent.scrolls.front().code, c.code);
        EXPECT_EQ(parent.scrolls.back().code, TB_ENDTRACK);
        EXPECT_EQ(slider.GetPos(), c.pos);
    }
}

TEST_F(SliderCtrlTest, SizesAndTicks)
{
    Make(TBS_AUTOTICKS);
    EXPECT_EQ(slider.GetPageSize(), 1); // a fifth of 9
    slider.SetRange(0, 100);
    // Until a page size is set it follows the range: 100 / 5 = 20. The setters answer the value
    // they replace, hence 20 and then 1 below.
    EXPECT_EQ(slider.GetPageSize(), 20);
    EXPECT_EQ(slider.SetPageSize(7), 20);
    EXPECT_EQ(slider.GetPageSize(), 7);
    EXPECT_EQ(slider.Slider()->pageStep(), 7);
    EXPECT_EQ(slider.SetLineSize(3), 1);
    EXPECT_EQ(slider.Slider()->singleStep(), 3);

    slider.SetTicFreq(25);
    // The list leaves out both ends of the range, and a tick on an end is refused, as 100 is
    // below. GetNumTics does count the ends: three from the frequency, the one at 10 and two ends
    // make 6. ClearTics then drops only the one added by hand, leaving 5.
    EXPECT_EQ(slider.GetTics(), (std::vector<int>{25, 50, 75}));
    EXPECT_TRUE(slider.SetTic(10));
    EXPECT_FALSE(slider.SetTic(100));
    EXPECT_EQ(slider.GetNumTics(), 6u);
    slider.ClearTics();
    EXPECT_EQ(slider.GetNumTics(), 5u);
}

TEST_F(SliderCtrlTest, ParentHearsOfEveryPaint)
{
    Make(0);
    // Showing the window may already have painted it, so the test compares with a starting count.
    // repaint() paints before it returns, which is why no event loop runs here.
    const int before = parent.customDraws;
    slider.GetWidget()->repaint();
    EXPECT_GT(parent.customDraws, before);
}

} // namespace
