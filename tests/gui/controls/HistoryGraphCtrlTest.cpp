/*
 * Tests the history graph at three levels: the value series, the graph window that holds series by
 * id, and the control that hosts the graph. The first two are checked through their getters and
 * through the recorded assertion reports. For the third, the graph is grabbed into an image and
 * single pixels are compared with exact colours. Values are stored newest first and drawn from the
 * right edge leftwards, a fixed number of pixels apart. Report counts grow over a test, so each
 * check counts on from the ones before it unless the recorder is reset.
 */
#include "gui/controls/HistoryGraphCtrl.h"

#include "base/utilities/RecordingErrorReportUi.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using HistoryGraphCtrl::CDataSeries;
using HistoryGraphCtrl::CDataValue;
using HistoryGraphCtrl::CHistoryDataSeries;
using HistoryGraphCtrl::CHistoryGraphCtrl;
using HistoryGraphCtrl::CWndHistoryGraph;

constexpr COLORREF kBackground = RGB(0, 0, 0);
// Grid and text colour have to equal the graph's defaults, which the window fixture asserts,
// because pixels are compared for exact equality.
constexpr COLORREF kGrid = RGB(101, 104, 107);
constexpr COLORREF kGraphText = RGB(172, 174, 175);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kPink = RGB(255, 153, 153);

class HistoryGraphTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Reports().Reset();
        Reports().SetEcho(false);
        // Several fatal checks in one test must not end the process.
        Reports().SetHasApplication(false);
    }
    void TearDown() override { Reports().Reset(); }
    static KezDebug::CRecordingErrorReportUi& Reports() { return KezDebug::GetRecordingErrorReportUi(); }
    // Counts failed assertions that can't be continued. Continuable ones, such as the warning for
    // a value off the scale, are left out.
    static std::size_t Fatal()
    {
        std::size_t count = 0;
        for (const auto& record : Reports().GetReports())
            count += record.report.kind == KezDebug::eFailedAssertion && !record.report.continuable ? 1 : 0;
        return count;
    }
};

// Lists the values in index order, so the newest comes first.
std::vector<double> ValuesOf(const CHistoryDataSeries& series)
{
    std::vector<double> values;
    for (std::size_t i = 0; i < series.GetNumberOfValues(); ++i)
        values.push_back(series.GetValue(i).m_dValue);
    return values;
}

TEST_F(HistoryGraphTest, SeriesKeepsNewestFirstUpToItsCapacity)
{
    struct Case
    {
        unsigned int capacity;
        std::vector<double> start; // added at capacity 10
        std::vector<double> adds;
        std::vector<double> expected;
        std::size_t reports;
    };
    // With capacity 3, adding 1 to 5 leaves {5, 4, 3}. In the case that starts with five values,
    // adding 6 makes six and one is dropped, so five remain although the capacity is 3.
    const std::vector<Case> cases = {
        {3, {}, {1, 2, 3, 4, 5}, {5, 4, 3}, 0},
        {2, {}, {1}, {1}, 0},
        // Below 2 every add is reported and the capacity still applied.
        {1, {}, {1, 2, 3}, {3}, 3},
        {0, {}, {1, 2}, {}, 2},
        // A lowered capacity drops one value per add only.
        {3, {1, 2, 3, 4, 5}, {6}, {6, 5, 4, 3, 2}, 0},
        {0, {1, 2}, {3}, {3, 2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        // SetUp runs once per test, not per case, so the recorder is prepared again to count from
        // zero.
        Reports().Reset();
        Reports().SetEcho(false);
        Reports().SetHasApplication(false);
        CHistoryDataSeries series{CDataSeries(kRed)};
        for (double v : c.start)
            series.AddValue(CDataValue(v), 10);
        for (double v : c.adds)
            series.AddValue(CDataValue(v), c.capacity);
        EXPECT_EQ(ValuesOf(series), c.expected);
        EXPECT_EQ(Fatal(), c.reports);
        EXPECT_EQ(series.GetDescription().m_crColor, kRed);
    }
}

TEST_F(HistoryGraphTest, SeriesIndexChecks)
{
    CHistoryDataSeries series{CDataSeries(kRed)};
    series.AddValue(CDataValue(1), 5);
    series.AddValue(CDataValue(2), 5);

    // The series holds {2, 1}, so index 1 is the older value.
    series.SetValue(CDataValue(9), 1);
    EXPECT_EQ(ValuesOf(series), (std::vector<double>{2, 9}));
    EXPECT_EQ(Fatal(), 0u);

    // Index 2 equals the size: the call is reported and changes nothing.
    series.SetValue(CDataValue(7), 2);
    EXPECT_EQ(ValuesOf(series), (std::vector<double>{2, 9}));
    EXPECT_EQ(Fatal(), 1u);

    // A read has no value to give back for a bad index, so it throws in addition to the report.
    EXPECT_THROW(series.GetValue(2), std::out_of_range);
    EXPECT_EQ(Fatal(), 2u);
}

TEST_F(HistoryGraphTest, GraphLooksUpSeriesById)
{
    // The arguments are capacity, pixels per value, maximum, minimum and background colour.
    CWndHistoryGraph graph(4, 5, 100, 0, kBackground);
    EXPECT_EQ(Fatal(), 0u);
    graph.AddDataSeries(CDataSeries(kRed), 0);
    graph.AddDataValue(CDataValue(10), 0);

    // A second series under id 0 is refused; the first keeps its colour and values.
    graph.AddDataSeries(CDataSeries(kPink), 0);
    EXPECT_EQ(Fatal(), 1u);
    ASSERT_NE(graph.FindSeries(0), nullptr);
    EXPECT_EQ(graph.FindSeries(0)->GetDescription().m_crColor, kRed);
    EXPECT_EQ(graph.GetNumberOfValues(0), 1u);

    // Unknown ids: the value is dropped, the answers are 0 and DBL_MAX.
    graph.AddDataValue(CDataValue(10), 7);
    graph.SetDataValue(CDataValue(10), 0, 7);
    EXPECT_EQ(graph.GetNumberOfValues(7), 0u);
    EXPECT_EQ(graph.GetOldestValue(7), DBL_MAX);
    // One report for the refused series and one for each of the four calls with id 7.
    EXPECT_EQ(Fatal(), 5u);

    graph.AddDataSeries(CDataSeries(kPink), 1);
    // A known series without values gives DBL_MAX as well, but without a report; the count is
    // still 5 at the end.
    EXPECT_EQ(graph.GetOldestValue(1), DBL_MAX);
    for (double v : {20.0, 30.0, 40.0, 50.0, 60.0})
        graph.AddDataValue(CDataValue(v), 0);
    // Six values were added at capacity 4, so 60, 50, 40 and 30 remain.
    EXPECT_EQ(graph.GetNumberOfValues(0), 4u);
    EXPECT_EQ(graph.GetOldestValue(0), 30.0);
    // The order is value, index, id. Index 3 is the last of four and thus the oldest value.
    graph.SetDataValue(CDataValue(35), 3, 0);
    EXPECT_EQ(graph.GetOldestValue(0), 35.0);
    EXPECT_EQ(Fatal(), 5u);
}

TEST_F(HistoryGraphTest, ValueOffTheScaleIsKeptAndToldOnceAsWarning)
{
    CWndHistoryGraph graph(10, 5, 100, 0, kBackground);
    graph.AddDataSeries(CDataSeries(kRed), 0);
    // Both ends of the scale belong to it, so 100 and 0 are not reported.
    graph.AddDataValue(CDataValue(100), 0);
    graph.AddDataValue(CDataValue(0), 0);
    EXPECT_EQ(Reports().GetReportCount(), 0u);

    graph.AddDataValue(CDataValue(120), 0);
    graph.AddDataValue(CDataValue(-5), 0);
    // Overwrites the newest value, -5. NaN counts as off the scale too, yet the three offending
    // values share a single report.
    graph.SetDataValue(CDataValue(std::nan("")), 0, 0);
    EXPECT_EQ(graph.GetNumberOfValues(0), 4u);
    EXPECT_EQ(graph.FindSeries(0)->GetValue(1).m_dValue, 120.0);
    ASSERT_EQ(Reports().GetReportCount(), 1u);
    EXPECT_TRUE(Reports().GetLastReport().report.continuable);
    EXPECT_EQ(Reports().GetLastReport().report.kind, KezDebug::eFailedAssertion);
}

TEST_F(HistoryGraphTest, BoundsAreCheckedAgainstEachOtherAndSetAnyway)
{
    struct Case
    {
        bool setMaximum;
        double value;
        std::size_t reports;
    };
    // The graph starts with 0 to 100. The maximum must be strictly greater than the minimum, so
    // equal bounds are reported as well; the new bound is stored in either case.
    const std::vector<Case> cases = {
        {true, 0.1, 0}, {true, 0, 1}, {true, -1, 1}, {false, 99, 0}, {false, 100, 1}, {false, 200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Reports().Reset();
        Reports().SetEcho(false);
        Reports().SetHasApplication(false);
        CWndHistoryGraph graph(10, 5, 100, 0, kBackground);
        if (c.setMaximum) {
            graph.SetMaximum(c.value);
            EXPECT_EQ(graph.GetMaximum(), c.value);
        } else {
            graph.SetMinimum(c.value);
            EXPECT_EQ(graph.GetMinimum(), c.value);
        }
        EXPECT_EQ(Fatal(), c.reports);
    }
    Reports().Reset();
    Reports().SetEcho(false);
    Reports().SetHasApplication(false);
    // The constructor makes the same check: a range of 0 to 0 gives one report.
    CWndHistoryGraph inverted(10, 5, 0, 0, kBackground);
    EXPECT_EQ(Fatal(), 1u);
}

TEST_F(HistoryGraphTest, LabelsTakeDecimalsOnlyWhenSomeGridValueIsFractional)
{
    struct Case
    {
        double maximum;
        double minimum;
        unsigned int lines;
        std::wstring unit;
        std::vector<std::wstring> labels;
    };
    // The step is the range divided by lines minus one: 100 / 4 = 25 needs no decimals, while 0.1
    // / 2 = 0.05 gives two decimals to each label, even to 0.00. Fewer than two lines give no step
    // and no labels.
    const std::vector<Case> cases = {
        {100, 0, 5, L" %", {L" 0 %", L" 25 %", L" 50 %", L" 75 %", L" 100 %"}},
        {0.1, 0, 3, L"", {L" 0.00", L" 0.05", L" 0.10"}},
        {100, 0, 2, L"", {L" 0", L" 100"}},
        {100, 0, 1, L" %", {}},
        {100, 0, 0, L" %", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        CWndHistoryGraph graph(100, 5, c.maximum, c.minimum, kBackground);
        graph.m_uiGridLines = c.lines;
        graph.m_strUnit = c.unit;
        EXPECT_EQ(graph.GetGridLabels(), c.labels);
    }
}

// The control in a window of its own, as the dialogs place it, and grabs of its graph.
class HistoryGraphWindowTest : public HistoryGraphTest
{
protected:
    static constexpr int kWidth = 600;
    // A height of 101 gives each whole value from 0 to 100 a row of its own; 70 lies in row 30.
    static constexpr int kHeight = 101; // rows 100 - value on a 0..100 scale

    void SetUp() override
    {
        // The override hides the base version, so the recorder has to be set up by an explicit
        // call.
        HistoryGraphTest::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, L"Host", L"Host", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth + 20, kHeight + 20),
                                    nullptr, 0));
        ASSERT_TRUE(ctrl.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &parent, 2));
        // Grid and label colours are the defaults, the console's own.
        ASSERT_EQ(Graph().m_crGrid, kGrid);
        ASSERT_EQ(Graph().m_crText, kGraphText);
    }

    CWndHistoryGraph& Graph() { return ctrl.m_wndGraph; }
    // Grabbing paints the widget anew, so changed members show without an invalidate. It also
    // means that each call can add the reports made while painting.
    QImage Shot() { return Graph().GetWidget()->grab().toImage(); }
    static COLORREF At(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }
    static int CountInColumn(const QImage& image, int x, COLORREF color)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            count += At(image, x, y) == color ? 1 : 0;
        return count;
    }
    static int CountInRow(const QImage& image, int y, COLORREF color)
    {
        int count = 0;
        for (int x = 0; x < image.width(); ++x)
            count += At(image, x, y) == color ? 1 : 0;
        return count;
    }
    // The first column, from the left, that holds the colour; -1 when none does.
    static int FirstColumnWith(const QImage& image, COLORREF color)
    {
        for (int x = 0; x < image.width(); ++x)
            if (CountInColumn(image, x, color) > 0)
                return x;
        return -1;
    }
    // Takes the values in the order they would arrive, so the last one ends up at the right edge.
    void AddSeries(unsigned int id, COLORREF color, const std::vector<double>& oldestFirst)
    {
        Graph().AddDataSeries(CDataSeries(color), id);
        for (double v : oldestFirst)
            Graph().AddDataValue(CDataValue(v), id);
    }

    CWnd parent;
    // Declared after the parent window, so it is destroyed first.
    CHistoryGraphCtrl ctrl{100, 5, 100, 0, kBackground};
};

TEST_F(HistoryGraphWindowTest, GraphWindowCoversTheControlAndFollowsItsSize)
{
    EXPECT_STREQ(ctrl.GetRuntimeClass()->m_lpszClassName, "CHistoryGraphCtrl");
    EXPECT_EQ(ctrl.GetExStyle() & 0x200u, 0x200u);
    ASSERT_EQ(ctrl.GetDlgItem(101), &Graph());
    CRect client;
    Graph().GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, kWidth, kHeight));
    // The graph must follow the control's new size by itself; the test does not resize it.
    ctrl.GetWidget()->resize(300, 80);
    Graph().GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 300, 80));
    EXPECT_EQ(Fatal(), 0u);
}

TEST_F(HistoryGraphWindowTest, VerticalLinesEverySixtyPixelsFromTheRightWhileHistoryReaches)
{
    struct Case
    {
        unsigned int capacity;
        unsigned int pixelsPerValue;
        std::vector<int> lines; // distance of each line from the right edge
    };
    // History width is capacity times pixels per value, with a line for each full 60 pixels. 12 *
    // 5 = 60 just reaches one line, 59 * 1 reaches none. With 200 * 10 the window is the limit: a
    // tenth line would be 601 from the right, outside the 600 columns.
    const std::vector<Case> cases = {
        // 500 pixels of history: at most 8 lines.
        {100, 5, {61, 121, 181, 241, 301, 361, 421, 481}},
        {12, 5, {61}},
        {59, 1, {}},
        {200, 10, {61, 121, 181, 241, 301, 361, 421, 481, 541}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        Graph().m_uiCapacity = c.capacity;
        Graph().m_uiPixelsPerValue = c.pixelsPerValue;
        const QImage image = Shot();
        ASSERT_EQ(image.width(), kWidth);
        std::vector<int> found;
        // Only columns in the grid colour over the full height count as lines. The scan runs left
        // to right, so inserting at the front leaves the distances in ascending order.
        for (int x = 0; x < kWidth; ++x)
            if (CountInColumn(image, x, kGrid) == kHeight)
                found.insert(found.begin(), kWidth - x);
        EXPECT_EQ(found, c.lines);
        EXPECT_EQ(At(image, 5, 5), kBackground);
    }
    // A graph without series paints background and grid only.
    EXPECT_EQ(Fatal(), 0u);
}

TEST_F(HistoryGraphWindowTest, LabelledHorizontalLinesRightOfTheLabels)
{
    Graph().m_uiGridLines = 5;
    Graph().m_strUnit = L" %";
    // No history means no vertical lines, so the first column in the grid colour is where the
    // horizontal lines begin.
    Graph().m_uiCapacity = 0;
    const QImage image = Shot();
    const int margin = FirstColumnWith(image, kGrid);
    ASSERT_GT(margin, 3);
    // Five lines over 0 to 100 lie 25 rows apart, and each must run without a gap from the margin
    // to the right edge.
    for (int y : {100, 75, 50, 25, 0}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(CountInRow(image, y, kGrid), kWidth - margin);
        EXPECT_EQ(At(image, kWidth - 1, y), kGrid);
    }
    EXPECT_EQ(At(image, kWidth - 1, 60), kBackground);
    // The labels lie left of the lines, in the label colour's shades.
    int labelPixels = 0;
    // Any colour other than the background is counted, since smoothed text contains more shades
    // than the label colour itself.
    for (int x = 0; x < margin; ++x)
        for (int y = 0; y < kHeight; ++y)
            labelPixels += At(image, x, y) != kBackground ? 1 : 0;
    EXPECT_GT(labelPixels, 20);

    // Fewer than 2 lines: no lines, no labels, the plot from x = 0.
    for (unsigned int lines : {0u, 1u}) {
        Graph().m_uiGridLines = lines;
        const QImage plain = Shot();
        EXPECT_EQ(CountInRow(plain, 50, kGrid), 0);
        for (int x = 0; x < margin; ++x)
            EXPECT_EQ(CountInColumn(plain, x, kBackground), kHeight);
    }
}

TEST_F(HistoryGraphWindowTest, LabelsTakeTheFirstFontUpTheOwnerChain)
{
    Graph().m_uiGridLines = 5;
    Graph().m_strUnit = L" %";
    Graph().m_uiCapacity = 0;
    // The left end of the lines serves as a measure of the label width, and so of the font in use.
    const int plain = FirstColumnWith(Shot(), kGrid);
    CFont big;
    // Sizes are in tenths of a point, so 240 is 24 points and the 60 below is 6 points.
    ASSERT_TRUE(big.CreatePointFont(240, L"DejaVu Sans"));
    parent.SetFont(&big);
    const int wide = FirstColumnWith(Shot(), kGrid);
    EXPECT_GT(wide, plain + 10);
    // The control's own font comes before its parent's.
    CFont small;
    ASSERT_TRUE(small.CreatePointFont(60, L"DejaVu Sans"));
    ctrl.SetFont(&small);
    EXPECT_LT(FirstColumnWith(Shot(), kGrid), wide);
    // The fonts are locals and go away before the fixture's windows do, so the windows must let go
    // of them first.
    ctrl.SetFont(nullptr);
    parent.SetFont(nullptr);
}

TEST_F(HistoryGraphWindowTest, NewestValueAtTheRightEdgeOnTheFixedScale)
{
    Graph().m_uiPixelsPerValue = 10;
    // Oldest first: 20, 20, 70, 70; rows are 100 - value.
    AddSeries(0, kRed, {20, 20, 70, 70});
    const QImage image = Shot();
    // The newest pair: row 30 from x = W - 1 over ten pixels.
    EXPECT_EQ(At(image, kWidth - 1, 30), kRed);
    EXPECT_EQ(At(image, kWidth - 10, 30), kRed);
    EXPECT_EQ(At(image, kWidth - 1, 80), kBackground);
    // The oldest pair: row 80 from x = W - 21 to W - 30, the last point left out.
    EXPECT_EQ(At(image, kWidth - 21, 80), kRed);
    EXPECT_EQ(At(image, kWidth - 30, 80), kRed);
    EXPECT_EQ(FirstColumnWith(image, kRed), kWidth - 30);

    // A new value shifts the whole history left by the pixels per value.
    Graph().AddDataValue(CDataValue(70), 0);
    const QImage shifted = Shot();
    EXPECT_EQ(At(shifted, kWidth - 15, 30), kRed);
    // This column now belongs to the slope between 70 and 20, so row 80 is empty here.
    EXPECT_EQ(At(shifted, kWidth - 25, 80), kBackground);
    EXPECT_EQ(At(shifted, kWidth - 35, 80), kRed);
    EXPECT_EQ(FirstColumnWith(shifted, kRed), kWidth - 40);
}

TEST_F(HistoryGraphWindowTest, OldestValueIsDroppedAtCapacity)
{
    Graph().m_uiCapacity = 3;
    Graph().m_uiPixelsPerValue = 10;
    AddSeries(0, kRed, {10, 60, 60, 60});
    EXPECT_EQ(Graph().GetNumberOfValues(0), 3u);
    const QImage image = Shot();
    EXPECT_EQ(CountInRow(image, 90, kRed), 0);
    // The 10 is gone and the three 60s remain, which gives two segments of ten pixels each.
    EXPECT_EQ(CountInRow(image, 40, kRed), 20);
    EXPECT_EQ(FirstColumnWith(image, kRed), kWidth - 20);
}

TEST_F(HistoryGraphWindowTest, LongSeriesIsCutAtTheLeftMargin)
{
    struct Case
    {
        unsigned int gridLines;
    };
    for (const Case c : {Case{5}, Case{0}}) {
        SCOPED_TRACE(c.gridLines);
        Graph().m_uiGridLines = c.gridLines;
        Graph().m_uiCapacity = 1000;
        Graph().m_uiPixelsPerValue = 1;
        // Grid lines painted in the background colour disappear, which leaves the red line as the
        // thing to measure.
        Graph().m_crGrid = kBackground;
        // 800 values at one pixel each are more than the 600 columns can show. The number of grid
        // lines doubles as the series id, so the second round adds a new series of equal length
        // and causes no report.
        AddSeries(c.gridLines, kRed, std::vector<double>(800, 40.0));
        const QImage image = Shot();
        // The last point drawn lies on the margin and is left out like every end point.
        const int first = FirstColumnWith(image, kRed);
        const int margin = c.gridLines >= 2 ? first - 1 : 0;
        // The line must have no gaps: without labels it covers columns 1 to 599, which is 600 - 1
        // - 0 = 599 pixels.
        EXPECT_EQ(CountInRow(image, 60, kRed), kWidth - 1 - margin);
        if (c.gridLines < 2) {
            EXPECT_EQ(first, 1);
        } else {
            EXPECT_GT(first, 4);
        }
        EXPECT_EQ(Fatal(), 0u);
    }
}

TEST_F(HistoryGraphWindowTest, SeriesInIdOrderAndUnequalLengthsReportedAtEveryPaint)
{
    Graph().m_uiPixelsPerValue = 10;
    // Added before series 0 on purpose, so that drawing by id can be told from drawing by
    // insertion.
    AddSeries(1, kPink, {50, 50, 50});
    AddSeries(0, kRed, {50, 50});
    const QImage image = Shot();
    // Series 1 is drawn after series 0, over it.
    EXPECT_EQ(At(image, kWidth - 5, 50), kPink);
    // Series 0 has only two values and ends at W - 10, so series 1 is alone in this column.
    EXPECT_EQ(At(image, kWidth - 15, 50), kPink);
    EXPECT_EQ(Fatal(), 1u);
    // Grabs again just to paint once more; the unequal lengths are reported per paint.
    Shot();
    EXPECT_EQ(Fatal(), 2u);
}

TEST_F(HistoryGraphWindowTest, ValuesOffTheScaleAreClippedAndAnEmptyRangeDrawsNoPlot)
{
    Graph().m_uiPixelsPerValue = 10;
    Graph().m_uiGridLines = 3;
    // Infinity, NaN and huge values must get through the conversion to pixels. The newest value,
    // 50, is on the scale and must still be drawn in its row.
    AddSeries(0, kRed, {1e300, -1e300, std::numeric_limits<double>::infinity(), std::nan(""), 150, -50, 50});
    QImage image = Shot();
    EXPECT_EQ(At(image, kWidth - 1, 50), kRed);
    // 50 then -50: the line leaves the window at the bottom.
    int bottom = 0;
    for (int x = kWidth - 11; x < kWidth; ++x)
        bottom += At(image, x, kHeight - 1) == kRed ? 1 : 0;
    EXPECT_GT(bottom, 0);

    // Maximum and minimum are now both 0. This call makes a report of its own, so the count is
    // taken after it, and the paint must add exactly one more.
    Graph().SetMaximum(0);
    const std::size_t before = Fatal();
    image = Shot();
    EXPECT_EQ(Fatal(), before + 1);
    EXPECT_EQ(CountInColumn(image, kWidth - 1, kRed), 0);
    EXPECT_TRUE(Graph().GetGridLabels().empty());
    // Vertical lines are still painted and cross row 0 with one pixel each; a horizontal line
    // would fill nearly the whole row.
    EXPECT_LT(CountInRow(image, 0, kGrid), 20);
}

TEST_F(HistoryGraphWindowTest, DestroyingTheGraphWindowDropsSeriesAndUnit)
{
    AddSeries(0, kRed, {1, 2});
    Graph().m_strUnit = L" %";
    // Destroys only the window. The C++ object lives on as a member of the control, so its state
    // can still be queried.
    Graph().DestroyWindow();
    EXPECT_EQ(Graph().FindSeries(0), nullptr);
    EXPECT_TRUE(Graph().m_strUnit.empty());
}

} // namespace
