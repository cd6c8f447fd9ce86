/*
 * Checks a CLed lamp through its getters and through the pixels it paints. The fixture creates a
 * parent window with a 16x16 lamp in it, and Shot grabs the lamp's widget so that tests can
 * compare colours at chosen points. Colour, mode and shape are set together by SetLed or singly,
 * and the next grab shows the result. The blink test needs a running event loop, because a timer
 * changes the lamp's state.
 */
#include "gui/platform/ui/Led.h"
#include "gui/platform/ui/Gdi.h"

#include "support/UiTestSupport.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

class LedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The parent must exist before the lamp is created in it. The rectangle from 10 to 26
        // makes the lamp 16 pixels wide and high, which puts its middle at (8, 8).
        ASSERT_TRUE(
            parent.CreateEx(0, L"Parent", L"Parent", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 100, 60}, nullptr, 0));
        ASSERT_TRUE(led.Create(L"Static", nullptr, WS_CHILD | WS_VISIBLE, RECT{10, 10, 26, 26}, &parent, 1595));
    }
    // The colour in the lamp's middle and in its corner (outside a round lamp).
    COLORREF Middle() const { return FromQColor(Shot().pixelColor(8, 8)); }
    QImage Shot() const { return led.GetWidget()->grab().toImage(); }

    CWnd parent;
    CLed led;
};

TEST_F(LedTest, ConstructedGreenOffAndRound)
{
    // This lamp has no window and shows the constructed settings; Middle reads the fixture's lamp,
    // which has not been set either.
    CLed fresh;
    EXPECT_EQ(fresh.GetColor(), 16u);
    EXPECT_EQ(fresh.GetMode(), 1u);
    EXPECT_EQ(fresh.GetShape(), 0u);
    EXPECT_FALSE(fresh.IsLit());
    EXPECT_EQ(Middle(), RGB(0, 128, 0));
}

TEST_F(LedTest, ColourAndModeChooseTheDrawnColour)
{
    struct Case
    {
        UINT color;
        UINT mode;
        COLORREF drawn;
    };
    // Off is not simply half of on: yellow goes from (255, 159, 0) to (128, 128, 0). Disabled
    // gives the same grey whatever the colour.
    const std::vector<Case> cases = {
        {CLed::eRed, CLed::eOn, RGB(255, 0, 0)},
        {CLed::eRed, CLed::eOff, RGB(128, 0, 0)},
        {CLed::eGreen, CLed::eOn, RGB(0, 255, 0)},
        {CLed::eYellow, CLed::eOn, RGB(255, 159, 0)},
        {CLed::eYellow, CLed::eOff, RGB(128, 128, 0)},
        {CLed::eBlue, CLed::eOff, RGB(0, 0, 128)},
        {CLed::eBlue, CLed::eDisabled, RGB(128, 128, 128)},
        {CLed::eRed, CLed::eDisabled, RGB(128, 128, 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.color << "/" << c.mode);
        led.SetLed(c.color, c.mode, CLed::eRound);
        EXPECT_EQ(led.GetDrawColor(), c.drawn);
        EXPECT_EQ(Middle(), c.drawn);
    }
}

TEST_F(LedTest, UnknownValuesKeepTheirSetting)
{
    // These three settings differ from the constructed ones, so a fall back to defaults would show
    // as a failure.
    led.SetLed(CLed::eYellow, CLed::eOn, CLed::eSquare);
    led.SetLed(17, 9, 5);
    EXPECT_EQ(led.GetColor(), static_cast<UINT>(CLed::eYellow));
    EXPECT_EQ(led.GetMode(), static_cast<UINT>(CLed::eOn));
    EXPECT_EQ(led.GetShape(), static_cast<UINT>(CLed::eSquare));
}

TEST_F(LedTest, ShapeDecidesTheCorners)
{
    led.SetLed(CLed::eRed, CLed::eOn, CLed::eSquare);
    EXPECT_EQ(FromQColor(Shot().pixelColor(2, 2)), RGB(255, 0, 0));
    led.SetShape(CLed::eRound);
    // The pixel near the corner may be background or a blended edge, so the test asks only that it
    // is not the full lamp colour.
    EXPECT_NE(FromQColor(Shot().pixelColor(2, 2)), RGB(255, 0, 0));
    EXPECT_EQ(Middle(), RGB(255, 0, 0));
}

TEST_F(LedTest, BlinkAlternatesOnItsOwnTimerUntilAnotherModeStopsIt)
{
    led.SetBlinkPeriod(20);
    led.SetLed(CLed::eRed, CLed::eBlink, CLed::eRound);
    EXPECT_TRUE(led.IsLit());
    std::vector<bool> seen;
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] {
        // The condition may be polled several times within one phase, so only a change is
        // recorded. Three entries cover lit, dark and lit again.
        if (seen.empty() || seen.back() != led.IsLit())
            seen.push_back(led.IsLit());
        return seen.size() >= 3;
    }));
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));

    led.SetMode(CLed::eOn);
    // KillTimer finds no timer to stop, which shows that leaving blink mode has already ended it.
    EXPECT_FALSE(led.KillTimer(CLed::kBlinkTimer));
    EXPECT_TRUE(led.IsLit());
}

TEST_F(LedTest, SubclassedWidgetPaintsAsALamp)
{
    auto* plain = new QWidget(parent.GetWidget());
    plain->setGeometry(40, 10, 16, 16);
    plain->show();
    // The plain widget needs a registered handle before SubclassWindow can attach the lamp to it.
    const HWND hwnd = kez::ui::RegisterWidgetHandle(plain, L"Static", parent.GetSafeHwnd());
    ASSERT_NE(hwnd, nullptr);
    CLed lamp;
    ASSERT_TRUE(lamp.SubclassWindow(hwnd));
    lamp.SetLed(CLed::eBlue, CLed::eOn, CLed::eRound);
    EXPECT_EQ(FromQColor(plain->grab().toImage().pixelColor(8, 8)), RGB(0, 0, 255));
    lamp.DestroyWindow();
}

} // namespace
