/*
 * Checks views that draw, scroll, stretch their controls and delete themselves, each made as a
 * child of one visible frame. Scroll tests set a content size, then move by message, scroll bar or
 * wheel and compare the resulting position, which must stay between zero and content size minus
 * visible size. Layout tests anchor controls first, resize the parent and compare rectangles
 * written as "left,top,right,bottom". Self-deletion is tested with heap objects whose destructor
 * sets a flag; the stack views suppress it by overriding PostNcDestroy.
 */
#include "gui/platform/ui/ScrollView.h"
#include "gui/platform/ui/FormView.h"
#include "gui/platform/ui/ResizableFormView.h"
#include "gui/platform/ui/ResizableFrame.h"
#include "gui/platform/ui/SystemParameters.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>

namespace {

// Views delete themselves when destroyed; these live on the stack, so they keep theirs.
class CPaintedView : public CView
{
public:
    int initialUpdates = 0;
    int draws = 0;
    void OnInitialUpdate() override { ++initialUpdates; }
    void OnDraw(CDC* pDC) override
    {
        ++draws;
        // The square covers the pixel at 5,5 that the drawing test samples.
        pDC->FillSolidRect(0, 0, 20, 20, RGB(200, 10, 30));
    }

protected:
    void PostNcDestroy() override {}
};

class CTestScrollView : public CScrollView
{
protected:
    void PostNcDestroy() override {}
};

class CTestFormView : public CResizableFormView
{
protected:
    void PostNcDestroy() override {}
};

// Gives the rectangle in the parent's coordinates, so a child scrolled out above the top has
// negative values.
CRect RectOf(CWnd& wnd, CWnd& parent)
{
    return kez::ui::GetRectInAncestor(wnd, parent);
}

std::string Text(const CRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class ViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateEx(0, L"Frame", L"Frame", WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
    }

    // The width of a scroll bar depends on the style in use, so expected sizes are worked out from
    // it rather than written as numbers.
    int BarExtent() const { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

    CWnd frame;
};

TEST_F(ViewTest, AViewDrawsThroughOnDrawAndHearsItsInitialUpdate)
{
    CPaintedView view;
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 100, 100}, &frame, 1));
    view.SendInitialUpdate();
    EXPECT_EQ(view.initialUpdates, 1);
    // Grabbing renders the widget at once, without an event loop. The window may have been painted
    // before that, so the number of draws has only a lower bound.
    const QImage image = view.GetWidget()->grab().toImage();
    EXPECT_GE(view.draws, 1);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(200, 10, 30));
}

TEST_F(ViewTest, AViewDeletesItselfWhenItsWindowIsDestroyed)
{
    // The flag is static because a local class cannot use automatic variables of the enclosing
    // function, and it must be readable after the object is gone.
    static bool deleted = false;
    struct CCountedView : CView
    {
        ~CCountedView() override { deleted = true; }
    };
    auto* view = new CCountedView;
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 50, 50}, &frame, 2));
    // The pointer dangles from here on; only the flag may be read.
    view->DestroyWindow();
    EXPECT_TRUE(deleted);
}

TEST_F(ViewTest, ScrollBarsShowOnlyWhereTheContentIsLarger)
{
    CTestScrollView view;
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 200, 100}, &frame, 1));
    const int bar = BarExtent();
    struct Case
    {
        SIZE total;
        bool horizontal;
        bool vertical;
    };
    // Content of exactly the view's size needs no bar. In the last two rows, with a bar of 16 for
    // example, content 192 wide fits in 200, but the vertical bar leaves 184, so the horizontal
    // one appears as well.
    const Case cases[] = {
        {{100, 50}, false, false},
        {{200, 100}, false, false},
        {{100, 300}, false, true},
        {{300, 50}, true, false},
        // One bar takes the room the other axis needed.
        {{200 - bar / 2, 300}, true, true},
        {{300, 100 - bar / 2}, true, true},
    };
    for (const Case& c : cases) {
        view.SetScrollSizes(MM_TEXT, c.total);
        EXPECT_EQ(view.IsScrollBarShown(SB_HORZ) == TRUE, c.horizontal) << c.total.cx << "x" << c.total.cy;
        EXPECT_EQ(view.IsScrollBarShown(SB_VERT) == TRUE, c.vertical) << c.total.cx << "x" << c.total.cy;
        CRect client;
        view.GetViewClientRect(&client);
        EXPECT_EQ(client.Width(), 200 - (c.vertical ? bar : 0));
        EXPECT_EQ(client.Height(), 100 - (c.horizontal ? bar : 0));
    }
    // Scaled to fit, content of any size needs no bars, even 1000 by 1000 in a view of 200 by 100.
    view.SetScaleToFitSize(CSize(1000, 1000));
    EXPECT_FALSE(view.IsScrollBarShown(SB_VERT));
    EXPECT_FALSE(view.IsScrollBarShown(SB_HORZ));
}

TEST_F(ViewTest, ScrollCodesMoveByLinesPagesAndToTheEnds)
{
    CTestScrollView view;
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 100, 100}, &frame, 1));
    view.SetScrollSizes(MM_TEXT, CSize(50, 1000), CSize(0, 100), CSize(0, 10));
    CRect client;
    view.GetViewClientRect(&client);
    // The last position still fills the view: with 100 visible pixels it is 1000 - 100 = 900.
    const int limit = 1000 - client.Height();
    EXPECT_EQ(view.GetScrollLimit(SB_VERT), limit);
    struct Step
    {
        int code;
        int position;
    };
    // The steps build on each other: two lines of 10 give 20, a page of 100 gives 120, a line back
    // 110. Moves past either end stop there, and SB_ENDSCROLL moves nothing.
    const Step steps[] = {{SB_LINEDOWN, 10},  {SB_LINEDOWN, 20},    {SB_PAGEDOWN, 120}, {SB_LINEUP, 110},
                          {SB_BOTTOM, limit}, {SB_PAGEDOWN, limit}, {SB_TOP, 0},        {SB_LINEUP, 0},
                          {SB_PAGEUP, 0},     {SB_ENDSCROLL, 0}};
    for (const Step& s : steps) {
        view.SendMessage(WM_VSCROLL, MAKEWPARAM(static_cast<WORD>(s.code), 0), 0);
        EXPECT_EQ(view.GetScrollPosition().y, s.position) << "code " << s.code;
        // The Qt scroll bar and the view hold the position separately and must agree after each
        // step.
        EXPECT_EQ(view.ScrollBar(SB_VERT)->value(), s.position);
    }
    // Default steps are a tenth of the total and of the page.
    view.SetScrollSizes(MM_TEXT, CSize(50, 1000));
    SIZE total, page, line;
    int mode = 0;
    view.GetDeviceScrollSizes(mode, total, page, line);
    // 1000 / 10 gives a page of 100, and 100 / 10 a line of 10.
    EXPECT_EQ(page.cy, 100);
    EXPECT_EQ(line.cy, 10);
}

TEST_F(ViewTest, TheThumbReachesPositionsBeyondSixteenBits)
{
    CTestScrollView view;
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 100, 100}, &frame, 1));
    view.SetScrollSizes(MM_TEXT, CSize(10, 200000));
    // WM_VSCROLL carries the thumb position in 16 bits, where 70000 would wrap to 4464, so the
    // full value has to reach the view another way.
    view.ScrollBar(SB_VERT)->setSliderPosition(70000);
    EXPECT_EQ(view.GetScrollPosition().y, 70000);
    view.ScrollBar(SB_VERT)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(view.GetScrollPosition().y, 70000 + 2000);
    SCROLLINFO info;
    ASSERT_TRUE(view.GetScrollInfo(SB_VERT, &info));
    // The range is inclusive, so its maximum is the total minus one.
    EXPECT_EQ(info.nMax, 199999);
    EXPECT_EQ(info.nPos, 72000);
}

TEST_F(ViewTest, ChildrenMoveWithTheContentAndTheWheelScrolls)
{
    CTestScrollView view;
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 100, 100}, &frame, 1));
    view.SetScrollSizes(MM_TEXT, CSize(50, 1000), CSize(0, 100), CSize(0, 10));
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_VISIBLE, RECT{10, 50, 40, 70}, &view, 5));

    view.ScrollToPosition(CPoint(0, 120));
    // The child moves up by the scroll position: 50 - 120 = -70.
    EXPECT_EQ(Text(RectOf(child, view)), "10,-70,40,-50");

    QWidget* widget = view.GetWidget();
    const QPoint at(5, 5);
    QWheelEvent down(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &down);
    // One notch towards the end moves three lines of 10, from 120 to 150, and takes the child
    // along to 50 - 150 = -100.
    EXPECT_EQ(view.GetScrollPosition().y, 150);
    EXPECT_EQ(Text(RectOf(child, view)), "10,-100,40,-80");

    view.ScrollToPosition(CPoint(0, -5));
    // A negative target is clamped to the top, which puts the child back where it was created.
    EXPECT_EQ(view.GetScrollPosition().y, 0);
    EXPECT_EQ(Text(RectOf(child, view)), "10,50,40,70");
}

TEST_F(ViewTest, TheWheelScrollsTheDesktopsLinesOrAPagePerNotch)
{
    CTestScrollView view;
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 100, 100}, &frame, 1));
    view.SetScrollSizes(MM_TEXT, CSize(50, 1000), CSize(0, 100), CSize(0, 10));
    UINT saved = 0;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &saved, 0));
    struct Case
    {
        UINT lines;
        int delta;
        int moved;
    };
    // Lines beyond a page stop at the page.
    const Case cases[] = {{3, -120, 30}, {1, -120, 10}, {1, 240, -20}, {20, -120, 100}, {WHEEL_PAGESCROLL, -120, 100}};
    QWidget* widget = view.GetWidget();
    for (const Case& c : cases) {
        ASSERT_TRUE(SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, c.lines, nullptr, 0));
        // Starting from 500 leaves room in both directions, so the ends of the range do not cut a
        // move short.
        view.ScrollToPosition(CPoint(0, 500));
        const QPoint at(5, 5);
        QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, c.delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &wheel);
        EXPECT_EQ(view.GetScrollPosition().y, 500 + c.moved) << c.lines << " lines, " << c.delta;
    }
    // The setting does not belong to the view, so the value read at the start is put back.
    SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, saved, nullptr, 0);
}

TEST_F(ViewTest, GrowingTheWindowKeepsThePositionInRange)
{
    CTestScrollView view;
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 100, 100}, &frame, 1));
    view.SetScrollSizes(MM_TEXT, CSize(50, 300));
    view.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    // The limit is content minus visible height: 300 - 100 = 200 at first, 50 at a height of 250,
    // and zero once all 300 pixels fit. The position must follow it down on each resize.
    EXPECT_EQ(view.GetScrollPosition().y, 200);
    view.GetWidget()->resize(100, 250);
    EXPECT_EQ(view.GetScrollPosition().y, 50);
    view.GetWidget()->resize(100, 400);
    EXPECT_EQ(view.GetScrollPosition().y, 0);
    EXPECT_FALSE(view.IsScrollBarShown(SB_VERT));
}

TEST_F(ViewTest, AResizableFormStretchesItsControlsAndScrollsWhenSmaller)
{
    CTestFormView form;
    ASSERT_TRUE(form.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 300, 200}, &frame, 1));
    CWnd edit, button;
    ASSERT_TRUE(edit.Create(nullptr, nullptr, WS_VISIBLE, RECT{10, 10, 290, 150}, &form, 10));
    ASSERT_TRUE(button.Create(nullptr, nullptr, WS_VISIBLE, RECT{210, 160, 290, 190}, &form, 11));
    form.AddAnchor(&edit, TOP_LEFT, BOTTOM_RIGHT);
    form.AddAnchor(&button, BOTTOM_RIGHT);
    // The form takes the size it was created with as its full size, and anchoring is measured
    // against that.
    EXPECT_EQ(form.GetTotalSize(), CSize(300, 200));

    struct Case
    {
        int width, height;
        const char* edit;
        const char* button;
        bool scrolls;
    };
    // At 400 by 300 the form is 100 larger both ways: the edit, anchored at opposite corners,
    // grows by that much, while the button, anchored at one corner, moves without growing.
    const Case cases[] = {
        {400, 300, "10,10,390,250", "310,260,390,290", false},
        {300, 200, "10,10,290,150", "210,160,290,190", false},
        // Smaller than the form: the controls keep the form's layout and it scrolls.
        {200, 120, "10,10,290,150", "210,160,290,190", true},
    };
    for (const Case& c : cases) {
        form.GetWidget()->resize(c.width, c.height);
        EXPECT_EQ(Text(RectOf(edit, form)), c.edit) << c.width;
        EXPECT_EQ(Text(RectOf(button, form)), c.button) << c.width;
        EXPECT_EQ(form.IsScrollBarShown(SB_VERT) == TRUE, c.scrolls) << c.width;
    }
    form.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    const int y = form.GetScrollPosition().y;
    // The lowest position depends on the height of the horizontal bar, so the test reads it and
    // checks the button relative to it.
    EXPECT_GT(y, 0);
    EXPECT_EQ(RectOf(button, form).top, 160 - y);
    // Growing again from a scrolled position lays the form out from the top.
    form.GetWidget()->resize(400, 300);
    EXPECT_EQ(form.GetScrollPosition().y, 0);
    EXPECT_EQ(Text(RectOf(button, form)), "310,260,390,290");

    form.SetScaleToFitSize(CSize(300, 200));
    form.GetWidget()->resize(200, 120);
    EXPECT_FALSE(form.IsScrollBarShown(SB_VERT));
    // Fitted to the window, the form no longer stops at its full size: 100 narrower and 80 lower
    // moves the button to 210 - 100 = 110 and 160 - 80 = 80.
    EXPECT_EQ(Text(RectOf(button, form)), "110,80,190,110");
}

// A frame's view gets its size only after its controls are anchored: fitted to the window,
// the anchors keep the form's margins all the same.
TEST_F(ViewTest, AFittedFormAnchoredBeforeItHasASizeKeepsTheFormsMargins)
{
    CTestFormView form;
    ASSERT_TRUE(form.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 0, 0}, &frame, 1));
    // This must come before the anchors: with the window still 0 by 0, it supplies the 300 by 200
    // from which the margins are measured.
    form.SetScaleToFitSize(CSize(300, 200));
    CWnd edit, button;
    ASSERT_TRUE(edit.Create(nullptr, nullptr, WS_VISIBLE, RECT{10, 10, 290, 150}, &form, 10));
    ASSERT_TRUE(button.Create(nullptr, nullptr, WS_VISIBLE, RECT{210, 160, 290, 190}, &form, 11));
    form.AddAnchor(&edit, TOP_LEFT, TOP_RIGHT);
    form.AddAnchor(&button, BOTTOM_RIGHT);
    form.GetWidget()->resize(400, 250);
    // The right margin stays 300 - 290 = 10, so the edge goes to 390; tied to the top only, the
    // bottom stays at 150.
    EXPECT_EQ(Text(RectOf(edit, form)), "10,10,390,150");
    EXPECT_EQ(Text(RectOf(button, form)), "310,210,390,240");
}

TEST_F(ViewTest, AResizableFrameLaysOutItsControlsAndDeletesItself)
{
    static bool deleted = false;
    struct CCountedFrame : CResizableFrame
    {
        ~CCountedFrame() override { deleted = true; }
    };
    // The frame deletes itself with its window, so it must come from the heap, and the pointer is
    // not used after DestroyWindow.
    auto* item = new CCountedFrame;
    ASSERT_TRUE(item->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 30}, &frame, 3));
    // The edge style is present although creation passed no extended styles, so the frame adds it
    // itself.
    EXPECT_NE(item->GetExStyle() & WS_EX_CLIENTEDGE, 0u);
    CWnd control;
    ASSERT_TRUE(control.Create(nullptr, nullptr, WS_VISIBLE, RECT{20, 5, 180, 25}, item, 1));
    item->AddAnchor(&control, TOP_LEFT, TOP_RIGHT);
    item->GetWidget()->resize(300, 30);
    // Anchored left and right, the control keeps its left edge at 20 and gains the 100 pixels on
    // the right.
    EXPECT_EQ(Text(RectOf(control, *item)), "20,5,280,25");
    item->DestroyWindow();
    EXPECT_TRUE(deleted);
}

} // namespace
