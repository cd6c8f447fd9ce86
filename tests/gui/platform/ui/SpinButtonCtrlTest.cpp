/*
 * Tests an up-down control that writes its position into a buddy edit and reads typed text back
 * from it. A step, from an arrow or from a key in the edit, first asks the parent through
 * UDN_DELTAPOS, then changes the position and the text, and then reports the new position by
 * WM_VSCROLL. The fixture's range is -2 to 3. Acceleration is tested on a control that has no
 * window.
 */
#include "gui/platform/ui/SpinButtonCtrl.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/MessageMap.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

// Stands in for the owner of the control: it keeps a copy of every step request and, while refuse
// is set, answers 1, which cancels the step.
class CSpinParent : public CWnd
{
public:
    std::vector<NMUPDOWN> asks;
    std::vector<int> scrolled;
    bool refuse = false;
    LRESULT OnNotify(WPARAM, LPARAM lParam)
    {
        auto* nm = reinterpret_cast<NMUPDOWN*>(lParam);
        // Other notifications are dropped before the copy below, since they need not be as large
        // as an NMUPDOWN.
        if (nm->hdr.code != UDN_DELTAPOS)
            return 0;
        asks.push_back(*nm);
        return refuse ? 1 : 0;
    }
    LRESULT OnVScroll(WPARAM wParam, LPARAM)
    {
        EXPECT_EQ(LOWORD(wParam), SB_THUMBPOSITION);
        scrolled.push_back(static_cast<short>(HIWORD(wParam)));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSpinParent, CWnd)
ON_MESSAGE(WM_NOTIFY, &CSpinParent::OnNotify)
ON_MESSAGE(WM_VSCROLL, &CSpinParent::OnVScroll)
END_MESSAGE_MAP()

class SpinButtonCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            parent.CreateEx(0, L"Parent", L"Parent", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0));
        ASSERT_TRUE(edit.Create(L"Edit", L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 22}, &parent, 1));
        ASSERT_TRUE(spin.Create(L"msctls_updown32", nullptr, WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ARROWKEYS,
                                RECT{80, 0, 96, 22}, &parent, 2));
        spin.SetBuddy(&edit);
        spin.SetRange32(-2, 3);
    }
    std::wstring Text() const
    {
        std::wstring text;
        edit.GetWindowText(text);
        return text;
    }
    // Finds an arrow by its Qt object name, "up" or "down"; an unknown name gives null.
    QToolButton* Arrow(const char* name) const
    {
        return spin.GetWidget()->findChild<QToolButton*>(QString::fromLatin1(name));
    }

    CSpinParent parent;
    CEdit edit;
    CSpinButtonCtrl spin;
};

TEST_F(SpinButtonCtrlTest, ArrowsStepWithinTheRangeAndShowInTheBuddy)
{
    struct Case
    {
        const char* arrow;
        int pos;
    };
    spin.SetPos32(1);
    EXPECT_EQ(Text(), L"1");
    // The third click meets the upper end and stays at 3, yet the parent still gets a scroll
    // message for it, so 3 appears twice in the log.
    const Case cases[] = {{"up", 2}, {"up", 3}, {"up", 3}, {"down", 2}};
    for (const Case& c : cases) {
        Arrow(c.arrow)->click();
        EXPECT_EQ(spin.GetPos32(), c.pos) << c.arrow;
        EXPECT_EQ(Text(), std::to_wstring(c.pos));
    }
    EXPECT_EQ(parent.scrolled, (std::vector<int>{2, 3, 3, 2}));
    // The buddy's keys, and the owner's veto.
    QTest::keyClick(edit.GetWidget(), Qt::Key_Down);
    EXPECT_EQ(spin.GetPos32(), 1);
    parent.refuse = true;
    QTest::keyClick(edit.GetWidget(), Qt::Key_Down);
    EXPECT_EQ(spin.GetPos32(), 1);
    // The request carries the position before the step and the signed change, so a refused step
    // down from 1 shows 1 and -1.
    EXPECT_EQ(parent.asks.back().iPos, 1);
    EXPECT_EQ(parent.asks.back().iDelta, -1);
}

TEST_F(SpinButtonCtrlTest, TypedTextIsReadAndRefusedWhenNotANumberInRange)
{
    struct Case
    {
        const wchar_t* text;
        int pos;
        BOOL error;
    };
    spin.SetPos32(0);
    // Text that is no number in -2 to 3 answers 0 with the error flag set. It doesn't fall back on
    // the last good value: "7" comes right after -2 and still gives 0.
    const Case cases[] = {{L"2", 2, FALSE}, {L"-2", -2, FALSE}, {L"7", 0, TRUE}, {L"x1", 0, TRUE}, {L"", 0, TRUE}};
    for (const Case& c : cases) {
        edit.SetWindowTextW(c.text);
        // Starts as the opposite of the expected flag, so the row fails if the call leaves it
        // unwritten.
        BOOL error = !c.error;
        EXPECT_EQ(spin.GetPos32(&error), c.pos) << std::string(c.text, c.text + std::wcslen(c.text));
        EXPECT_EQ(error, c.error);
    }
    // A step starts from the typed number.
    edit.SetWindowTextW(L"2");
    ASSERT_TRUE(spin.Step(1));
    EXPECT_EQ(Text(), L"3");
    // Answers the position it replaces, 3, and cuts 10 to the upper end, also 3.
    EXPECT_EQ(spin.SetPos32(10), 3);
    EXPECT_EQ(spin.GetPos32(), 3);
}

} // namespace

namespace {

TEST(SpinButtonCtrlAccelTest, HoldingAnArrowLongerTakesTheLaterIncrement)
{
    CSpinButtonCtrl spin;
    EXPECT_EQ(spin.GetIncrementAfter(60.0), 1u);
    const UDACCEL steps[] = {{0, 1}, {3, 10}};
    ASSERT_TRUE(spin.SetAccel(2, steps));
    struct Case
    {
        double seconds;
        UINT increment;
    };
    // An entry applies from its second onwards, the limit included: 2.9 still steps by 1, while
    // 3.0 steps by 10.
    const Case cases[] = {{0.0, 1}, {2.9, 1}, {3.0, 10}, {30.0, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(spin.GetIncrementAfter(c.seconds), c.increment) << c.seconds;
    UDACCEL read[2];
    ASSERT_EQ(spin.GetAccel(2, read), 2u);
    EXPECT_EQ(read[1].nSec, 3u);
    EXPECT_EQ(read[1].nInc, 10u);
    // A null table is refused and the two entries stay, as the count query with no buffer shows
    // next.
    EXPECT_FALSE(spin.SetAccel(1, nullptr));
    EXPECT_EQ(spin.GetAccel(0, nullptr), 2u);
}

} // namespace
