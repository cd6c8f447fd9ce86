/*
 * Puts a splitter with two static panes in a frame window and checks where the panes go, how wide
 * they are and how far the bar can be dragged. The frame creates the splitter and its views from
 * OnCreateClient while it is itself being created; the tests then run the event loop until Qt has
 * laid the widgets out, because widths mean nothing before that. Frames are allocated with new and
 * ended with DestroyWindow, with no delete.
 */
#include "support/UiTestSupport.h"

#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/SplitterWnd.h"

#include <QApplication>
#include <QMainWindow>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using kez::ui::test::RunLoopUntil;

namespace {

// CreateView is handed a runtime class, not an object, so the views need the DYNCREATE macros to
// be made from it. Two distinct classes let a test tell by dynamic_cast which pane holds which
// view.
class CLeftView : public CView
{
    DECLARE_DYNCREATE(CLeftView)
};
IMPLEMENT_DYNCREATE(CLeftView, "CLeftView", CView)

class CRightView : public CView
{
    DECLARE_DYNCREATE(CRightView)
};
IMPLEMENT_DYNCREATE(CRightView, "CRightView", CView)

// The bar keeps 50 pixels from either side, and the drawing is counted.
class CLimitedSplitter : public CSplitterWnd
{
public:
    int bars = 0;
    int trackings = 0;
    void StartTracking(int ht) override
    {
        ++trackings;
        // The base call comes first because the right limit is worked out from the value it leaves
        // in m_rectLimit; only then are 50 pixels taken off.
        CSplitterWnd::StartTracking(ht);
        m_rectLimit.left = 50;
        m_rectLimit.right -= 50;
    }
    void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override
    {
        // Calls without a device context draw nothing here and are not counted, so bars above zero
        // means that a bar was really painted.
        if (pDC && nType == splitBar)
            ++bars;
        CSplitterWnd::OnDrawSplitter(pDC, nType, rect);
    }
};

// A frame whose client is a 1 x 2 splitter, the left pane 246 pixels wide.
class CSplitFrame : public CFrameWnd
{
public:
    CLimitedSplitter m_wndSplitter;
    BOOL createdLeft = FALSE;
    BOOL createdRight = FALSE;

    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override
    {
        if (!m_wndSplitter.CreateStatic(this, 1, 2))
            return FALSE;
        // The right pane is made before the left on purpose: the placing test needs creation order
        // and column order to differ.
        createdRight = m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CRightView), CSize(100, 100), pContext);
        createdLeft = m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CLeftView), CSize(246, 100), pContext);
        return createdLeft && createdRight;
    }
};

TEST(SplitterWndTest, StaticPanesTakeTheirPlacesAndSizes)
{
    auto* frame = new CSplitFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"split", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400)));
    CLimitedSplitter& splitter = frame->m_wndSplitter;
    EXPECT_EQ(frame->GetMainWindowWidget()->centralWidget(), splitter.GetWidget());
    EXPECT_EQ(splitter.GetRowCount(), 1);
    EXPECT_EQ(splitter.GetColumnCount(), 2);
    ASSERT_NE(splitter.GetPane(0, 0), nullptr);
    ASSERT_NE(splitter.GetPane(0, 1), nullptr);
    EXPECT_NE(dynamic_cast<CLeftView*>(splitter.GetPane(0, 0)), nullptr);
    EXPECT_NE(dynamic_cast<CRightView*>(splitter.GetPane(0, 1)), nullptr);
    EXPECT_EQ(splitter.GetPane(1, 0), nullptr);
    EXPECT_EQ(splitter.GetPane(0, 2), nullptr);
    EXPECT_EQ(splitter.GetPane(0, 1)->GetDlgCtrlID(), splitter.IdFromRowCol(0, 1));
    // Pane ids run in rows of 16 above the first one: row 1, column 2 gives 1 * 16 + 2 = 18.
    EXPECT_EQ(splitter.IdFromRowCol(1, 2), static_cast<int>(AFX_IDW_PANE_FIRST) + 18);
    int row = -1;
    int col = -1;
    EXPECT_TRUE(splitter.IsChildPane(splitter.GetPane(0, 1), &row, &col));
    EXPECT_EQ(col, 1);
    // Panes made in any order sit in column order.
    auto* widget = static_cast<QSplitter*>(splitter.GetWidget());
    EXPECT_EQ(widget->widget(0), splitter.GetPane(0, 0)->GetWidget());
    EXPECT_EQ(widget->widget(1), splitter.GetPane(0, 1)->GetWidget());
    // Refused because the pane already has a view; the next call is refused because column 5
    // doesn't exist.
    EXPECT_FALSE(splitter.CreateView(0, 0, RUNTIME_CLASS(CLeftView), CSize(10, 10), nullptr));
    EXPECT_FALSE(splitter.CreateView(0, 5, RUNTIME_CLASS(CLeftView), CSize(10, 10), nullptr));

    ASSERT_TRUE(RunLoopUntil([&] { return widget->width() > 0; }));
    int cur = 0;
    int min = -1;
    splitter.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 246);
    EXPECT_EQ(min, 0);
    splitter.SetColumnInfo(0, 150, 40);
    // The new width is read back only after the layout has been recalculated.
    splitter.RecalcLayout();
    splitter.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 150);
    EXPECT_EQ(min, 40);
    int right = 0;
    splitter.GetColumnInfo(1, right, min);
    // The two panes and the handle between them fill the splitter exactly, so what the left pane
    // gave up went to the right one.
    EXPECT_EQ(cur + right + widget->handleWidth(), widget->width());
    // Out of range: nothing, and zeros.
    splitter.SetColumnInfo(7, 10, 10);
    // cur still holds 150 from above, so the zero expected next must have been written by this
    // call.
    splitter.GetColumnInfo(7, cur, min);
    EXPECT_EQ(cur, 0);
    EXPECT_EQ(min, 0);
    frame->DestroyWindow();
}

TEST(SplitterWndTest, TrackingStaysInsideTheLimits)
{
    auto* frame = new CSplitFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"track", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400)));
    CLimitedSplitter& splitter = frame->m_wndSplitter;
    auto* widget = static_cast<QSplitter*>(splitter.GetWidget());
    ASSERT_TRUE(RunLoopUntil([&] { return widget->width() > 0 && splitter.bars > 0; }));
    const int width = widget->width();

    struct Case
    {
        int pos;
        int expectedLeft;
    };
    // A target of 10 stops at 50. A target at the far right stops where 50 pixels remain for the
    // right pane, and the handle's own width comes off as well because it lies between the panes.
    const Case cases[] = {{10, 50}, {200, 200}, {width, width - 50 - widget->handleWidth()}};
    for (const Case& c : cases) {
        // Called before each move because it sets the limits that TrackBarTo is then held to.
        splitter.StartTracking(CSplitterWnd::hSplitterBar1);
        splitter.TrackBarTo(CSplitterWnd::hSplitterBar1, c.pos);
        int cur = 0;
        int min = 0;
        splitter.GetColumnInfo(0, cur, min);
        EXPECT_EQ(cur, c.expectedLeft) << c.pos;
    }

    // A drag with the mouse goes through StartTracking and the same limits.
    QSplitterHandle* handle = widget->handle(1);
    ASSERT_NE(handle, nullptr);
    const int before = splitter.trackings;
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, QPoint(2, 5));
    // Built by hand to carry the held left button and a global point 500 pixels left of the
    // handle. That lies well beyond the left limit, so the pane must end at 50.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 5), handle->mapToGlobal(QPointF(-500, 5)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(2, 5));
    EXPECT_EQ(splitter.trackings, before + 1);
    int cur = 0;
    int min = 0;
    splitter.GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 50);
    frame->DestroyWindow();
}

TEST(SplitterWndTest, BadGridsAreRefused)
{
    CFrameWnd* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, L"bad"));
    // Counts below 1 and above 16 are refused. With ids in rows of 16, a seventeenth column would
    // get the id of the next row's first pane: 0 * 16 + 16 = 1 * 16 + 0.
    for (const auto& [rows, cols] : std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {17, 1}, {1, 17}, {-1, 2}}) {
        CSplitterWnd splitter;
        EXPECT_FALSE(splitter.CreateStatic(frame, rows, cols)) << rows << "x" << cols;
    }
    CSplitterWnd none;
    EXPECT_FALSE(none.CreateStatic(nullptr, 1, 2));

    // Filling only one diagonal shows that panes are independent: an empty one answers null. A
    // splitter that already has its grid refuses a second CreateStatic.
    CSplitterWnd grid;
    ASSERT_TRUE(grid.CreateStatic(frame, 2, 2));
    EXPECT_TRUE(grid.CreateView(1, 1, RUNTIME_CLASS(CRightView), CSize(50, 50), nullptr));
    EXPECT_TRUE(grid.CreateView(0, 0, RUNTIME_CLASS(CLeftView), CSize(50, 50), nullptr));
    EXPECT_NE(grid.GetPane(1, 1), nullptr);
    EXPECT_EQ(grid.GetPane(1, 0), nullptr);
    EXPECT_FALSE(grid.CreateStatic(frame, 1, 1));
    // The grid is a local object whose parent is the frame, so its window is taken down while the
    // frame still exists.
    grid.DestroyWindow();
    frame->DestroyWindow();
}

} // namespace
