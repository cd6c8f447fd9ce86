/*
 * Drives a CChartCtrl as a program would and reads the result back from the QChart behind it.
 * Points, texts and flags are set first, and Refresh then carries them into the chart, so the
 * drawing checks come after a Refresh. The parent window takes part as well: the control asks it
 * by message for the pop-up text of a point. Colours are compared as COLORREF values, converted
 * back with FromQColor.
 */
#include "gui/platform/ui/ChartCtrl.h"
#include "gui/platform/ui/Gdi.h"

#include <QChart>
#include <QPieSeries>
#include <QPieSlice>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Answers the chart's pop-up question with the point's label and value.
class CPopupParent : public CWnd
{
public:
    int asked = 0;

    // Other messages go on to CWnd, so the window otherwise behaves as usual.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CChartCtrl::kMsgGetPopupText) {
            ++asked;
            // The message carries plain pointers: wParam the point asked about, lParam the string
            // the answer is written into.
            const auto* point = reinterpret_cast<const CChartCtrl::SChartPoint*>(wParam);
            auto* text = reinterpret_cast<std::wstring*>(lParam);
            *text = point->strLabel + L"=" + std::to_wstring(static_cast<int>(point->dValue));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ChartCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The parent must exist before the chart, which is created as its child.
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
        ASSERT_TRUE(chart.Create(WS_VISIBLE, RECT{0, 0, 200, 150}, &parent, 1));
    }
    QPieSeries* Series() const
    {
        const auto series = chart.GetChart()->series();
        // Null unless the chart holds exactly one series and it is a pie, so a second series left
        // behind by Refresh fails the tests too.
        return series.size() == 1 ? qobject_cast<QPieSeries*>(series.front()) : nullptr;
    }

    // Declared before the chart, so the chart is destroyed first, while its parent still exists.
    CPopupParent parent;
    CChartCtrl chart;
};

TEST_F(ChartCtrlTest, RefreshDrawsThePointsInTheirOrderAndColours)
{
    chart.AddPoint({1.0, 25.0, RGB(233, 131, 0), L"Used"});
    chart.AddPoint({2.0, 75.0, RGB(172, 174, 175), L"Free"});
    chart.Refresh();
    QPieSeries* series = Series();
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 2);
    const auto slices = series->slices();
    EXPECT_EQ(slices[0]->label(), QStringLiteral("Used"));
    EXPECT_DOUBLE_EQ(slices[0]->value(), 25.0);
    EXPECT_EQ(FromQColor(slices[0]->color()), RGB(233, 131, 0));
    EXPECT_EQ(slices[1]->label(), QStringLiteral("Free"));
    EXPECT_EQ(FromQColor(slices[1]->color()), RGB(172, 174, 175));

    // Removing all points and refreshing leaves one empty series, not the old slices.
    chart.RemoveAllPoints();
    chart.Refresh();
    ASSERT_NE(Series(), nullptr);
    EXPECT_EQ(Series()->count(), 0);
}

TEST_F(ChartCtrlTest, SettingsReachTheDrawing)
{
    chart.ShowLegend(false);
    chart.ShowTexts(false);
    chart.ShowLabels(false);
    // Added while texts are hidden: the title stays empty now, but the text is kept and appears as
    // the first title line once ShowTexts is on.
    chart.AddText(L"Disk");
    chart.SetBackgroundColor(RGB(10, 20, 30));
    chart.AddPoint({1.0, 50.0, RGB(255, 0, 0), L"Used"});
    chart.Refresh();
    EXPECT_FALSE(chart.GetChart()->legend()->isVisible());
    EXPECT_TRUE(chart.GetChart()->title().isEmpty());
    EXPECT_FALSE(Series()->slices().front()->isLabelVisible());
    EXPECT_EQ(FromQColor(chart.GetChart()->backgroundBrush().color()), RGB(10, 20, 30));

    chart.ShowTexts(true);
    chart.AddText(L"Server");
    chart.Refresh();
    EXPECT_EQ(chart.GetChart()->title(), QStringLiteral("Disk\nServer"));
    chart.RemoveAllTexts();
    chart.Refresh();
    EXPECT_TRUE(chart.GetChart()->title().isEmpty());
}

TEST_F(ChartCtrlTest, OnlyPieTypesAreTaken)
{
    struct Case
    {
        int type;
        bool taken;
        int kept;
    };
    // The rows build on each other: a refused type must leave the type of the row before, so 0
    // still reads 6 and 7 still reads 5.
    const std::vector<Case> cases = {
        {CChartCtrl::eChart3DPie, true, 6}, {0, false, 6}, {CChartCtrl::eChartPie, true, 5}, {7, false, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(chart.SetChartType(c.type), c.taken);
        EXPECT_EQ(chart.GetChartType(), c.kept);
    }
    chart.Set3DPieParams(70.0, 28.0);
    EXPECT_DOUBLE_EQ(chart.Get3DPieAngle(), 70.0);
    EXPECT_DOUBLE_EQ(chart.Get3DPieDepth(), 28.0);
}

TEST_F(ChartCtrlTest, BackgroundBrushGivesItsColourAndNullKeepsIt)
{
    CBrush brush(RGB(1, 2, 3));
    chart.SetBackgroundBrush(brush);
    EXPECT_EQ(chart.GetBackgroundBrush(), static_cast<HBRUSH>(brush));
    EXPECT_EQ(chart.GetBackgroundColor(), RGB(1, 2, 3));
    chart.SetBackgroundBrush(nullptr);
    EXPECT_EQ(chart.GetBackgroundBrush(), static_cast<HBRUSH>(brush));
    EXPECT_EQ(chart.GetBackgroundColor(), RGB(1, 2, 3));
}

TEST_F(ChartCtrlTest, PopupTextComesFromTheParent)
{
    // The parent's answer casts the value to int, so 40.0 comes back as "40".
    chart.AddPoint({1.0, 40.0, RGB(0, 0, 0), L"Used"});
    EXPECT_EQ(chart.GetPopupText(0), L"Used=40");
    EXPECT_EQ(parent.asked, 1);
    // Past the end the parent is not asked.
    EXPECT_EQ(chart.GetPopupText(1), L"");
    EXPECT_EQ(parent.asked, 1);
}

} // namespace
