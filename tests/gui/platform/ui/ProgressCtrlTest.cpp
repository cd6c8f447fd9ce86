#include "gui/platform/ui/ProgressCtrl.h"

#include <QProgressBar>

#include <gtest/gtest.h>

#include <vector>

namespace {

class ProgressCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, 0, RECT{0, 0, 200, 50}, nullptr, 0));
        ASSERT_TRUE(progress.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 200, 20}, &parent, 7));
    }
    QProgressBar* Bar() const { return qobject_cast<QProgressBar*>(progress.GetWidget()); }

    CWnd parent;
    CProgressCtrl progress;
};

TEST_F(ProgressCtrlTest, DefaultsAndSetPosClamps)
{
    int lower = -1, upper = -1;
    progress.GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 100);
    struct Case
    {
        int pos, wantPos;
    };
    const std::vector<Case> cases = {{40, 40}, {-5, 0}, {250, 100}, {100, 100}, {0, 0}};
    int previous = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(progress.SetPos(c.pos), previous);
        EXPECT_EQ(progress.GetPos(), c.wantPos);
        EXPECT_EQ(Bar()->value(), c.wantPos);
        previous = c.wantPos;
    }
}

TEST_F(ProgressCtrlTest, StepItWrapsWithinRange)
{
    struct Case
    {
        int lower, upper, step, start;
        std::vector<int> positions;
    };
    const std::vector<Case> cases = {
        {0, 100, 10, 80, {90, 100, 10, 20}},
        {0, 100, 30, 50, {80, 10, 40}},
        {10, 20, 4, 10, {14, 18, 12}},
        {0, 100, -30, 40, {10, 80, 50}},
        {-50, 50, 25, 0, {25, 50, -25}},
        {5, 5, 3, 5, {5, 5}},
        {0, 2000000000, 1500000000, 1000000000, {500000000, 2000000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lower << ".." << c.upper << " step " << c.step);
        progress.SetRange32(c.lower, c.upper);
        progress.SetStep(c.step);
        progress.SetPos(c.start);
        int previous = c.start;
        for (int want : c.positions) {
            EXPECT_EQ(progress.StepIt(), previous);
            EXPECT_EQ(progress.GetPos(), want);
            previous = want;
        }
    }
}

TEST_F(ProgressCtrlTest, NarrowingTheRangeMovesThePosition)
{
    progress.SetPos(90);
    progress.SetRange32(0, 50);
    EXPECT_EQ(progress.GetPos(), 50);
    EXPECT_EQ(Bar()->maximum(), 50);
    progress.SetRange32(60, 80);
    EXPECT_EQ(progress.GetPos(), 60);
    progress.SetRange32(3, 3);
    EXPECT_EQ(progress.GetPos(), 3);
    // An empty range shows an empty bar, not a busy indicator.
    EXPECT_GT(Bar()->maximum(), Bar()->minimum());
}

// Only the marquee makes the bar busy (an empty Qt range); an empty range of the control
// shows an empty bar, and switching the marquee off brings the range back.
TEST_F(ProgressCtrlTest, BusyOnlyInMarqueeMode)
{
    struct Case
    {
        const char* name;
        int lower, upper;
        bool marquee;
        bool viaMessage;
        int wantMin, wantMax;
    };
    const std::vector<Case> cases = {
        {"empty range", 0, 0, false, false, 0, 1},       {"plain range", 0, 40, false, false, 0, 40},
        {"marquee", 0, 40, true, false, 0, 0},           {"marquee over an empty range", 0, 0, true, false, 0, 0},
        {"marquee by message", 0, 40, true, true, 0, 0}, {"marquee off by message", 5, 40, false, true, 5, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        progress.SetMarquee(FALSE, 0);
        progress.SetRange32(c.lower, c.upper);
        if (c.viaMessage)
            EXPECT_EQ(progress.SendMessage(PBM_SETMARQUEE, c.marquee ? TRUE : FALSE, 30), TRUE);
        else
            progress.SetMarquee(c.marquee ? TRUE : FALSE, 30);
        EXPECT_EQ(Bar()->minimum(), c.wantMin);
        EXPECT_EQ(Bar()->maximum(), c.wantMax);
        int lower = -1, upper = -1;
        progress.GetRange(lower, upper);
        EXPECT_EQ(lower, c.lower);
        EXPECT_EQ(upper, c.upper);
    }
    progress.SetMarquee(FALSE, 0);
}

TEST_F(ProgressCtrlTest, Messages)
{
    EXPECT_EQ(progress.SendMessage(PBM_SETRANGE32, 0, 1000), static_cast<LRESULT>(MAKEWPARAM(0, 100)));
    EXPECT_EQ(progress.SendMessage(PBM_SETPOS, 300), 0);
    EXPECT_EQ(progress.SendMessage(PBM_SETSTEP, 100), 10);
    EXPECT_EQ(progress.SendMessage(PBM_STEPIT), 300);
    EXPECT_EQ(progress.SendMessage(PBM_DELTAPOS, 50), 400);
    EXPECT_EQ(progress.SendMessage(PBM_GETPOS), 450);
    EXPECT_EQ(progress.SendMessage(PBM_GETRANGE, FALSE), 1000);
    EXPECT_EQ(progress.SendMessage(PBM_GETRANGE, TRUE), 0);
}

} // namespace

namespace {

TEST_F(ProgressCtrlTest, WindowTextIsDrawnInsideTheBar)
{
    EXPECT_FALSE(Bar()->isTextVisible());
    struct Case
    {
        const wchar_t* text;
        bool visible;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {L"Pass 2 of 7", true, "Pass 2 of 7"}, {L"50% done", true, "50% done"}, {L"", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        progress.SetWindowTextW(c.text);
        EXPECT_EQ(Bar()->isTextVisible(), c.visible);
        if (c.visible) {
            EXPECT_EQ(Bar()->text(), QString::fromUtf8(c.shown));
        }
        std::wstring text;
        progress.GetWindowText(text);
        EXPECT_EQ(text, c.text);
    }
    // Moving the bar keeps its text.
    progress.SetWindowTextW(L"Pass 1 of 3");
    progress.SetPos(30);
    EXPECT_EQ(Bar()->text(), QStringLiteral("Pass 1 of 3"));
}

} // namespace
