// The progress bar with a text and a moving block.

#include "gui/taskviews/running/TextProgressCtrl.h"

#include <QProgressBar>

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Checks the progress bar both through its own getters and through the Qt widget that draws it.
// SetUp puts the bar into a plain frame window. One group of tests covers range, position and
// text, the other the moving block, which the tests advance themselves with StepMarquee, so no
// timer is involved and the offsets are exact.
class TextProgressCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateEx(0, L"Frame", L"Frame", WS_VISIBLE, RECT{0, 0, 400, 100}, nullptr, 0));
        ASSERT_TRUE(bar.Create(L"msctls_progress32", L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 20}, &frame, 7));
    }
    void TearDown() override
    {
        if (frame.GetSafeHwnd())
            frame.DestroyWindow();
    }

    QProgressBar* Widget() const { return qobject_cast<QProgressBar*>(bar.GetWidget()); }

    // Entry i is the offset after i + 1 steps, because each step is taken before the offset is
    // read.
    std::vector<int> Steps(int count)
    {
        std::vector<int> offsets;
        for (int i = 0; i < count; ++i) {
            bar.StepMarquee();
            offsets.push_back(bar.GetMarqueeOffset());
        }
        return offsets;
    }

    CWnd frame;
    CVTextProgressCtrl bar;
};

TEST_F(TextProgressCtrlTest, RangeAndPositionAreUnsigned)
{
    // 4000000000 does not fit the widget's signed int, whose largest value is 2147483647. The
    // widget therefore works with halved numbers, 1500000000 of 2000000000, which is the same 75
    // percent; a small range such as 50 is passed on unchanged.
    bar.SetRangeUnsigned(0, 4000000000u);
    bar.SetPosUnsigned(3000000000u);
    std::uint32_t lower = 1;
    std::uint32_t upper = 0;
    bar.GetRangeUnsigned(lower, upper);
    EXPECT_EQ(lower, 0u);
    EXPECT_EQ(upper, 4000000000u);
    EXPECT_EQ(bar.GetPosUnsigned(), 3000000000u);
    // The widget shows the same share of the bar.
    ASSERT_NE(Widget(), nullptr);
    EXPECT_EQ(Widget()->maximum(), 2000000000);
    EXPECT_EQ(Widget()->value(), 1500000000);

    // The position stays in the range, also when the range shrinks below it.
    EXPECT_EQ(bar.SetPosUnsigned(UINT_MAX), 3000000000u);
    EXPECT_EQ(bar.GetPosUnsigned(), 4000000000u);
    bar.SetRangeUnsigned(0, 50);
    EXPECT_EQ(bar.GetPosUnsigned(), 50u);
    EXPECT_EQ(Widget()->maximum(), 50);
    EXPECT_EQ(Widget()->value(), 50);
    // An empty range is allowed and pulls the position down to 0.
    bar.SetRangeUnsigned(0, 0);
    EXPECT_EQ(bar.GetPosUnsigned(), 0u);
}

TEST_F(TextProgressCtrlTest, TextInTheBar)
{
    bar.SetBarText(L"Idle...");
    EXPECT_EQ(bar.GetBarText(), L"Idle...");
    ASSERT_NE(Widget(), nullptr);
    EXPECT_TRUE(Widget()->isTextVisible());
    EXPECT_EQ(Widget()->format(), QString("Idle..."));
    bar.SetBarText(L"");
    EXPECT_FALSE(Widget()->isTextVisible());
}

TEST_F(TextProgressCtrlTest, MarqueeSettings)
{
    EXPECT_FALSE(bar.GetMarquee());
    bar.SetMarqueeOptions(20);
    bar.SetMarqueeWrapAround(true);
    bar.SetMarquee(true, 30);
    EXPECT_TRUE(bar.GetMarquee());
    EXPECT_EQ(bar.GetMarqueeInterval(), 30);
    EXPECT_EQ(bar.GetMarqueeBlockSize(), 20);
    EXPECT_TRUE(bar.GetMarqueeWrapAround());

    // Values out of range are brought to the nearest allowed one: an interval of 0 becomes 1, and
    // the block size is kept between 1 and 100 percent.
    bar.SetMarquee(true, 0);
    EXPECT_EQ(bar.GetMarqueeInterval(), 1);
    bar.SetMarqueeOptions(0);
    EXPECT_EQ(bar.GetMarqueeBlockSize(), 1);
    bar.SetMarqueeOptions(250);
    EXPECT_EQ(bar.GetMarqueeBlockSize(), 100);

    // Switched off, the block goes back to the start.
    bar.StepMarquee();
    bar.SetMarquee(false, 100);
    EXPECT_FALSE(bar.GetMarquee());
    EXPECT_EQ(bar.GetMarqueeOffset(), 0);
}

TEST_F(TextProgressCtrlTest, BlockWrapsAroundOrTurns)
{
    bar.SetMarqueeOptions(20);
    bar.SetMarqueeWrapAround(true);
    bar.SetMarquee(true, 30);
    // The offset counts in percent and starts at 0, so the 99th step reaches 99, the 100th wraps
    // to 0 and the 101st gives 1. The block's width of 20 does not shorten the way round.
    std::vector<int> offsets = Steps(101);
    EXPECT_EQ(offsets[0], 1);
    EXPECT_EQ(offsets[98], 99);
    EXPECT_EQ(offsets[99], 0);
    EXPECT_EQ(offsets[100], 1);

    // Back and forth: a block of 10 percent turns at 90 and at 0.
    bar.SetMarquee(false, 100);
    bar.SetMarqueeWrapAround(false);
    bar.SetMarqueeOptions(10);
    bar.SetMarquee(true, 50);
    // Switching the block off above put it back to 0. From there 90 steps lead up to 90, 90 more
    // lead back to 0 at entry 179, and entry 180 is on the way up again.
    offsets = Steps(181);
    EXPECT_EQ(offsets[89], 90);
    EXPECT_EQ(offsets[90], 89);
    EXPECT_EQ(offsets[178], 1);
    EXPECT_EQ(offsets[179], 0);
    EXPECT_EQ(offsets[180], 1);
    for (int offset : offsets) {
        EXPECT_GE(offset, 0);
        EXPECT_LE(offset, 90);
    }

    // A block as wide as the bar stays put.
    bar.SetMarqueeOptions(100);
    // The way to go is 100 - 100 = 0. The block stood at 1 after the steps before, so the first
    // entry also shows that an offset beyond the new limit is pulled back.
    EXPECT_EQ(Steps(3), (std::vector<int>{0, 0, 0}));
}

} // namespace
