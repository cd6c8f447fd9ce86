/*
 * Drives windows from two sides, with Qt events and with window calls in the Win32 manner, and
 * checks that both give the same picture. Events sent to a widget become messages, which the
 * message map hands to handlers that record what they got; painting is set off by grabbing the
 * parent. The later tests build their own windows and cover foreign widgets with handles, size and
 * z-order, styles, fonts, window classes and reflected notifications. Destroying a parent window
 * ends its children too, so many tests destroy only that.
 */
#include "support/UiTestSupport.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Red, green and blue all differ, so swapped channels would show.
constexpr COLORREF kPaintColour = RGB(200, 30, 40);

// One mouse message as a handler saw it; handlers of different messages share one list, which
// keeps their order.
struct Received
{
    UINT message;
    UINT flags;
    CPoint point;
};

// A window that paints itself and records its input.
class CPaintedWnd : public CWnd
{
public:
    // Makes OnEraseBkgnd claim the background is done without drawing it.
    bool eraseItself = false;
    bool paintCalled = false;
    RECT paintRect{};
    std::vector<Received> received;
    short wheelDelta = 0;
    CPoint wheelPoint;
    UINT lastKey = 0;
    UINT lastChar = 0;
    bool eatChars = false;
    int activateAnswer = MA_ACTIVATE;

    void OnPaint()
    {
        CPaintDC dc(this);
        paintCalled = true;
        // Taken from the paint context, which holds the area to be painted once it has been
        // constructed.
        paintRect = dc.m_ps.rcPaint;
        // Covers just a corner of the window, so the background stays visible elsewhere and can be
        // tested at (30, 30).
        dc.FillSolidRect(0, 0, 10, 10, kPaintColour);
    }
    // TRUE says the background is taken care of, and nothing more is drawn for it. Otherwise the
    // base class fills it.
    BOOL OnEraseBkgnd(CDC* pDC) { return eraseItself ? TRUE : CWnd::OnEraseBkgnd(pDC); }
    void OnLButtonDown(UINT nFlags, CPoint point) { received.push_back({WM_LBUTTONDOWN, nFlags, point}); }
    void OnLButtonUp(UINT nFlags, CPoint point) { received.push_back({WM_LBUTTONUP, nFlags, point}); }
    void OnLButtonDblClk(UINT nFlags, CPoint point) { received.push_back({WM_LBUTTONDBLCLK, nFlags, point}); }
    void OnRButtonDown(UINT nFlags, CPoint point) { received.push_back({WM_RBUTTONDOWN, nFlags, point}); }
    void OnRButtonUp(UINT nFlags, CPoint point) { received.push_back({WM_RBUTTONUP, nFlags, point}); }
    void OnMouseMove(UINT nFlags, CPoint point) { received.push_back({WM_MOUSEMOVE, nFlags, point}); }
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
    {
        wheelDelta = zDelta;
        wheelPoint = pt;
        return TRUE;
    }
    // The answer decides what becomes of the click that caused the question, as the test on eating
    // shows.
    int OnMouseActivate(CWnd*, UINT, UINT) { return activateAnswer; }
    void OnKeyDown(UINT nChar, UINT, UINT) { lastKey = nChar; }
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        lastChar = nChar;
        if (!eatChars)
            CWnd::OnChar(nChar, nRepCnt, nFlags);
    }

    DECLARE_MESSAGE_MAP()
};

// The handlers are not virtual: a message reaches one only through its entry here, so a new
// handler needs its line as well.
BEGIN_MESSAGE_MAP(CPaintedWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_MOUSEACTIVATE()
ON_WM_KEYDOWN()
ON_WM_CHAR()
END_MESSAGE_MAP()

class WndInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Created without WS_VISIBLE and not shown by the fixture. Grabbing renders a hidden
        // widget too, so most tests need no window on screen.
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, nullptr, WS_POPUP, RECT{0, 0, 100, 100}, nullptr, 0));
        // The parent has no blue and the child has 160, so the blue channel alone tells whose
        // background is at a pixel.
        SetWindowColour(m_parent, QColor(0, 160, 0));
        ASSERT_TRUE(m_wnd.Create(nullptr, L"painted", WS_VISIBLE, RECT{0, 0, 60, 40}, &m_parent, 1));
        SetWindowColour(m_wnd, QColor(0, 90, 160));
    }
    // Takes m_wnd along, as it is a child window of m_parent.
    void TearDown() override { m_parent.DestroyWindow(); }

    static void SetWindowColour(CWnd& wnd, const QColor& colour)
    {
        QPalette palette = wnd.GetWidget()->palette();
        palette.setColor(QPalette::Window, colour);
        wnd.GetWidget()->setPalette(palette);
    }
    // Each call renders the parent with its children again and so causes a new paint. The child
    // sits at (0, 0), which makes its coordinates and the parent's the same.
    QRgb PixelAt(int x, int y) { return m_parent.GetWidget()->grab().toImage().pixel(x, y); }

    CWnd m_parent;
    CPaintedWnd m_wnd;
};

TEST_F(WndInputTest, PaintReachesOnPaintWithAWorkingContext)
{
    // Inside the 10 by 10 square that OnPaint fills, so the colour shows that its drawing arrived
    // in the right window.
    const QRgb inside = PixelAt(5, 5);
    EXPECT_TRUE(m_wnd.paintCalled);
    EXPECT_EQ(qRed(inside), 200);
    EXPECT_EQ(qGreen(inside), 30);
    EXPECT_EQ(qBlue(inside), 40);
    // The whole client area, 60 by 40, is up for painting, although OnPaint draws on only part of
    // it.
    EXPECT_EQ(m_wnd.paintRect.right - m_wnd.paintRect.left, 60);
    EXPECT_EQ(m_wnd.paintRect.bottom - m_wnd.paintRect.top, 40);
}

TEST_F(WndInputTest, EraseFillsTheBackgroundUnlessTheWindowDoesItself)
{
    const QRgb erased = PixelAt(30, 30);
    EXPECT_EQ(qAlpha(erased), 255);
    // Outside the painted square but within the child, so this is the child's own background.
    EXPECT_EQ(qBlue(erased), 160);
    m_wnd.eraseItself = true;
    const QRgb left = PixelAt(30, 30);
    // With nothing filled in, the child's blue must be missing. OnPaint still runs, so erasing and
    // painting are separate steps.
    EXPECT_NE(qBlue(left), 160);
    EXPECT_TRUE(m_wnd.paintCalled);
}

TEST_F(WndInputTest, UpdateWindowPaintsAtOnceOnlyWhatWaitsToBePainted)
{
    // Only a shown window has paints waiting, so this test shows the parent, unlike its
    // neighbours.
    m_parent.ShowWindow(SW_SHOW);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([this] { return m_wnd.paintCalled; }));
    // Lets any remaining paint happen before the flag is cleared; a late one would set it again
    // and spoil the next check.
    QCoreApplication::processEvents();
    m_wnd.paintCalled = false;
    m_wnd.UpdateWindow();
    EXPECT_FALSE(m_wnd.paintCalled);
    // Marks the window as needing paint. UpdateWindow then has to paint before it returns, as no
    // event loop runs between the two.
    m_wnd.Invalidate();
    m_wnd.UpdateWindow();
    EXPECT_TRUE(m_wnd.paintCalled);
    m_wnd.paintCalled = false;
    // The paint just done left nothing waiting, so a second call must do nothing.
    m_wnd.UpdateWindow();
    EXPECT_FALSE(m_wnd.paintCalled);
}

TEST_F(WndInputTest, MouseMessagesCarryFlagsAndClientCoordinates)
{
    struct Case
    {
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
        QPoint at;
        UINT message;
        UINT flags;
    };
    // The flags give the buttons held after the event. A press includes its own button, while a
    // release does not, so the left release carries only MK_SHIFT. The move has no button of its
    // own but reports the left one held, as in a drag. The points include (0, 0) and (59, 39), the
    // first and last pixel of the 60 by 40 window.
    const Case cases[] = {
        {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, {3, 4}, WM_LBUTTONDOWN, MK_LBUTTON},
        {QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier, {5, 6}, WM_LBUTTONUP, MK_SHIFT},
        {QEvent::MouseButtonDblClick,
         Qt::LeftButton,
         Qt::LeftButton,
         Qt::ControlModifier,
         {7, 8},
         WM_LBUTTONDBLCLK,
         MK_LBUTTON | MK_CONTROL},
        {QEvent::MouseButtonPress,
         Qt::RightButton,
         Qt::RightButton | Qt::LeftButton,
         Qt::NoModifier,
         {59, 39},
         WM_RBUTTONDOWN,
         MK_RBUTTON | MK_LBUTTON},
        {QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, Qt::NoModifier, {0, 0}, WM_RBUTTONUP, 0},
        {QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, {10, 20}, WM_MOUSEMOVE, MK_LBUTTON},
    };
    QWidget* widget = m_wnd.GetWidget();
    for (const Case& c : cases) {
        m_wnd.received.clear();
        QMouseEvent event(c.type, QPointF(c.at), widget->mapToGlobal(QPointF(c.at)), c.button, c.buttons, c.modifiers);
        // Delivered directly and not queued, so the handler has run when the call returns.
        QApplication::sendEvent(widget, &event);
        // Exactly one message for one event. The check is fatal because the entry is read right
        // after it.
        ASSERT_EQ(m_wnd.received.size(), 1u) << c.message;
        EXPECT_EQ(m_wnd.received[0].message, c.message);
        EXPECT_EQ(m_wnd.received[0].flags, c.flags) << c.message;
        EXPECT_EQ(m_wnd.received[0].point.x, c.at.x()) << c.message;
        EXPECT_EQ(m_wnd.received[0].point.y, c.at.y()) << c.message;
    }
}

TEST_F(WndInputTest, MouseActivateEatingDropsTheButtonMessage)
{
    // The window is asked about activation before the button message is sent, and this answer
    // discards that message.
    m_wnd.activateAnswer = MA_NOACTIVATEANDEAT;
    QWidget* widget = m_wnd.GetWidget();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    EXPECT_TRUE(m_wnd.received.empty());
    // Refuses activation but lets the click through. The same event can be sent again, since
    // sendEvent does not take ownership of it.
    m_wnd.activateAnswer = MA_NOACTIVATE;
    QApplication::sendEvent(widget, &press);
    EXPECT_EQ(m_wnd.received.size(), 1u);
}

TEST_F(WndInputTest, WheelCarriesDeltaAndScreenPoint)
{
    QWidget* widget = m_wnd.GetWidget();
    // 120 is one notch of a usual wheel in both Qt's angle delta and the Win32 message, so the
    // number passes unchanged. The negative value checks that the sign survives.
    for (const int delta : {120, -240}) {
        const QPointF global = widget->mapToGlobal(QPointF(4, 5));
        QWheelEvent wheel(QPointF(4, 5), global, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &wheel);
        EXPECT_EQ(m_wnd.wheelDelta, delta);
        // Unlike the other mouse messages, the wheel carries screen coordinates, so it is compared
        // with the global point.
        EXPECT_EQ(m_wnd.wheelPoint.x, static_cast<LONG>(global.x()));
        EXPECT_EQ(m_wnd.wheelPoint.y, static_cast<LONG>(global.y()));
    }
}

TEST_F(WndInputTest, KeysBecomeVirtualKeysAndCharacters)
{
    QWidget* widget = m_wnd.GetWidget();
    struct Case
    {
        int key;
        QString text;
        UINT vkey;
        UINT ch;
    };
    // The virtual key of a letter is its capital even when the text typed is small. The arrow key
    // has no text and must cause no character message.
    const Case cases[] = {
        {Qt::Key_A, "a", 'A', 'a'}, {Qt::Key_Return, "\r", VK_RETURN, 0x0D}, {Qt::Key_Left, "", VK_LEFT, 0}};
    for (const Case& c : cases) {
        // Reset for each row, or the arrow key's row would find the character of the row before.
        m_wnd.lastChar = 0;
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
        QApplication::sendEvent(widget, &press);
        EXPECT_EQ(m_wnd.lastKey, c.vkey);
        EXPECT_EQ(m_wnd.lastChar, c.ch);
    }
}

// An edit whose typed characters are refused, made the window of an existing line edit.
class CRefusingEdit : public CEdit
{
public:
    bool attached = false;
    // Called while the object is being attached to an existing window, so the flag shows that the
    // hook ran.
    void PreSubclassWindow() override { attached = true; }
    // Does not pass the character on to the base class, so it never gets as far as the line edit.
    void OnChar(UINT, UINT, UINT) {}

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRefusingEdit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

TEST(WndHandleTest, UnhandledKeysReachTheWidgetAndSubclassingTakesThemOver)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_POPUP, RECT{0, 0, 100, 30}, nullptr, 0));
    auto* line = new QLineEdit(parent.GetWidget());
    const HWND hwnd = kez::ui::RegisterWidgetHandle(line, L"Edit", parent.m_hWnd);
    ASSERT_NE(hwnd, nullptr);
    // Registering the same widget again gives the handle it already has, not a second one.
    EXPECT_EQ(kez::ui::RegisterWidgetHandle(line, L"Edit", parent.m_hWnd), hwnd);
    // No object belongs to this handle yet, so a temporary one is handed out. The parent's child
    // list leads to that same object.
    CWnd* temporary = CWnd::FromHandle(hwnd);
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(temporary->GetParent(), &parent);
    EXPECT_EQ(parent.GetWindow(GW_CHILD), temporary);
    wchar_t name[16] = {};
    // The length returned does not count the terminating zero.
    EXPECT_EQ(::GetClassNameW(hwnd, name, 16), 4);
    EXPECT_EQ(std::wstring(name), L"Edit");

    QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    // The temporary object handles no characters, so the key carries on to the line edit, which
    // inserts it.
    QApplication::sendEvent(line, &typed);
    EXPECT_EQ(line->text(), "x");

    CRefusingEdit edit;
    // From here on messages for the line edit go through this object first. The next key is
    // swallowed by its OnChar and the text remains "x".
    ASSERT_TRUE(edit.SubclassWindow(hwnd));
    EXPECT_TRUE(edit.attached);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &edit);
    EXPECT_EQ(edit.GetParent(), &parent);
    QApplication::sendEvent(line, &typed);
    EXPECT_EQ(line->text(), "x");
    // The edit reads the widget it took over.
    std::wstring text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, L"x");
    // A window with an object of its own cannot be taken over.
    CEdit other;
    EXPECT_FALSE(other.SubclassWindow(parent.m_hWnd));

    // Lets go of the window without destroying it: the handle is returned and the line edit lives
    // on, so the next key is typed again and gives "xx".
    EXPECT_EQ(edit.UnsubclassWindow(), hwnd);
    EXPECT_EQ(edit.m_hWnd, nullptr);
    EXPECT_NE(CWnd::FromHandlePermanent(hwnd), &edit);
    QApplication::sendEvent(line, &typed);
    EXPECT_EQ(line->text(), "xx");
    parent.DestroyWindow();
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST(WndGeometryTest, ATopLevelWindowTakesTheSizeOfItsWindowRectangle)
{
    CWnd window;
    ASSERT_TRUE(
        window.CreateEx(0, nullptr, L"framed", WS_POPUP | WS_CAPTION | WS_SYSMENU, RECT{0, 0, 300, 200}, nullptr, 0));
    window.ShowWindow(SW_SHOW);
    // The frame around the window is settled only once it is shown, and the window rectangle
    // includes it.
    kez::ui::test::RunLoopUntil([&] { return window.IsWindowVisible() != FALSE; });
    const auto height = [&] {
        RECT rect{};
        window.GetWindowRect(&rect);
        return rect.bottom - rect.top;
    };
    // The outer height, caption and frame included. QWidget::resize sets the size without the
    // frame, so the frame has to be taken off on the way in; if it were forgotten, every call
    // would make the window taller by that much.
    const int start = height();
    // Growing and shrinking by the window rectangle's own height comes back where it began.
    for (const int difference : {40, -40, -25, 25, 60, -60}) {
        // Measured anew on each pass, so the steps build on one another. From 200 they lead to
        // 240, 200, 175, 200, 260 and 200: the differences add up to zero, hence the last check.
        const int before = height();
        RECT rect{};
        window.GetWindowRect(&rect);
        ASSERT_TRUE(window.SetWindowPos(nullptr, 0, 0, rect.right - rect.left, before + difference,
                                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
        EXPECT_EQ(height(), before + difference) << difference;
    }
    EXPECT_EQ(height(), start);
    window.DestroyWindow();
}

TEST(WndGeometryTest, SetWindowPosMovesAndOrdersSiblings)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_POPUP, RECT{0, 0, 200, 200}, nullptr, 0));
    CWnd a, b, c;
    for (CWnd* w : {&a, &b, &c})
        ASSERT_TRUE(w->Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 10, 10}, &parent, 0));
    // Lists the children from the top of the z-order down. The child created first starts on top.
    auto order = [&] {
        std::vector<CWnd*> seen;
        for (CWnd* w = parent.GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT))
            seen.push_back(w);
        return seen;
    };
    EXPECT_EQ(order(), (std::vector<CWnd*>{&a, &b, &c}));

    struct Case
    {
        CWnd* wnd;
        const CWnd* after;
        std::vector<CWnd*> expected;
        // The Qt stacking, bottom first.
        std::vector<CWnd*> stacking;
    };
    // Each row starts from the order the last one left: a b c becomes c a b, then a b c again, and
    // placing a behind b gives b a c. The checks after the loop rely on that final order.
    const Case cases[] = {
        {&c, &CWnd::wndTop, {&c, &a, &b}, {}},
        {&c, &CWnd::wndBottom, {&a, &b, &c}, {}},
        {&a, &b, {&b, &a, &c}, {}},
    };
    for (const Case& k : cases) {
        // The zeros are no position or size, as the flags tell the call to ignore both.
        ASSERT_TRUE(k.wnd->SetWindowPos(k.after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
        EXPECT_EQ(order(), k.expected);
        // Qt stacks bottom first: its children list reversed is the z-order.
        std::vector<CWnd*> qtOrder;
        for (QObject* child : parent.GetWidget()->children()) {
            for (CWnd* w : {&a, &b, &c}) {
                // Picks out the three windows and skips any other child object. Inserting at the
                // front turns Qt's order round.
                if (w->GetWidget() == child)
                    qtOrder.insert(qtOrder.begin(), w);
            }
        }
        EXPECT_EQ(qtOrder, k.expected);
    }
    EXPECT_EQ(b.GetWindow(GW_HWNDFIRST), &b);
    EXPECT_EQ(b.GetWindow(GW_HWNDLAST), &c);
    EXPECT_EQ(a.GetWindow(GW_HWNDPREV), &b);
    EXPECT_EQ(b.GetWindow(GW_HWNDPREV), nullptr);

    // SWP_NOZORDER makes the call ignore the null window given first; the order b, a, c stays.
    a.SetWindowPos(nullptr, 20, 30, 40, 50, SWP_NOZORDER);
    CRect rect;
    a.GetClientRect(&rect);
    EXPECT_EQ(rect.Width(), 40);
    EXPECT_EQ(a.GetWidget()->pos(), QPoint(20, 30));
    // The zero size is ignored and 40 by 50 remains. The next call does the reverse and keeps the
    // position (1, 2).
    a.SetWindowPos(nullptr, 1, 2, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    EXPECT_EQ(a.GetWidget()->geometry(), QRect(1, 2, 40, 50));
    a.SetWindowPos(nullptr, 0, 0, 7, 8, SWP_NOZORDER | SWP_NOMOVE | SWP_HIDEWINDOW);
    EXPECT_EQ(a.GetWidget()->geometry(), QRect(1, 2, 7, 8));
    // The parent itself was never shown, so isVisible would be false for every child. This asks
    // whether the child would appear together with its parent.
    EXPECT_FALSE(a.GetWidget()->isVisibleTo(parent.GetWidget()));
    EXPECT_EQ(a.GetStyle() & WS_VISIBLE, 0u);
    // b and c both still cover (3, 3), and b is higher. A point on no child, such as (150, 150),
    // gives the parent itself, and one outside its 200 pixels gives null.
    EXPECT_EQ(parent.ChildWindowFromPoint(POINT{3, 3}), &b);
    EXPECT_EQ(parent.ChildWindowFromPoint(POINT{150, 150}), &parent);
    EXPECT_EQ(parent.ChildWindowFromPoint(POINT{300, 3}), nullptr);

    HDWP batch = ::BeginDeferWindowPos(2);
    // The call may return another handle than it was given, so the result has to replace the old
    // one.
    batch = ::DeferWindowPos(batch, b.m_hWnd, nullptr, 100, 100, 5, 5, SWP_NOZORDER);
    // Without SWP_NOZORDER the HWND_TOP counts, so c becomes the first child when the batch ends.
    batch = ::DeferWindowPos(batch, c.m_hWnd, HWND_TOP, 110, 110, 6, 6, 0);
    ASSERT_NE(batch, nullptr);
    // Nothing has moved yet; the changes are collected and applied together at the end.
    EXPECT_EQ(b.GetWidget()->pos(), QPoint(0, 0));
    EXPECT_TRUE(::EndDeferWindowPos(batch));
    EXPECT_EQ(b.GetWidget()->geometry(), QRect(100, 100, 5, 5));
    EXPECT_EQ(c.GetWidget()->geometry(), QRect(110, 110, 6, 6));
    EXPECT_EQ(parent.GetWindow(GW_CHILD), &c);
    // The parent must be able to repaint after the batch, whatever was held back while it was
    // applied.
    EXPECT_TRUE(parent.GetWidget()->updatesEnabled());
    // An unknown handle drops the batch.
    EXPECT_EQ(::DeferWindowPos(::BeginDeferWindowPos(1), reinterpret_cast<HWND>(0x7777), nullptr, 0, 0, 0, 0, 0),
              nullptr);

    // Converts to the screen and back, with b at (100, 100) by now, so an offset lost in one
    // direction would show.
    POINT p{5, 6};
    b.ClientToScreen(&p);
    const QPoint global = b.GetWidget()->mapToGlobal(QPoint(5, 6));
    EXPECT_EQ(p.x, global.x());
    b.ScreenToClient(&p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
    parent.DestroyWindow();
}

TEST(WndStyleTest, ModifyStyleShowsHidesAndDisables)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50}, nullptr, 0));
    CWnd child;
    // Style 0 leaves the child hidden but enabled, which is where the rows below start from.
    ASSERT_TRUE(child.Create(L"CVFlexTreeCtrl", nullptr, 0, RECT{0, 0, 10, 10}, &parent, 1));
    EXPECT_EQ(child.GetWindowClassName(), L"CVFlexTreeCtrl");
    // Created with a null class name, for which the layer reports a name of its own.
    EXPECT_EQ(parent.GetWindowClassName(), L"Window");
    struct Case
    {
        DWORD remove;
        DWORD add;
        bool changed;
        bool visible;
        bool enabled;
    };
    // The rows build on one another. The second adds a bit that is already set, so nothing changes
    // and the call returns FALSE. The last removes both bits at once, which hides the child and
    // enables it again.
    const Case cases[] = {
        {0, WS_VISIBLE, true, true, true},
        {0, WS_VISIBLE, false, true, true},
        {0, WS_DISABLED, true, true, false},
        {WS_VISIBLE | WS_DISABLED, 0, true, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(child.ModifyStyle(c.remove, c.add) != FALSE, c.changed);
        EXPECT_EQ(child.IsWindowVisible() != FALSE, c.visible);
        EXPECT_EQ(child.GetWidget()->isEnabled(), c.enabled);
    }
    parent.DestroyWindow();
}

TEST(WndFontTest, SetFontGetFontAndTheStockFont)
{
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, nullptr, WS_POPUP, RECT{0, 0, 50, 50}, nullptr, 0));
    // No font has been set yet, and a default one is not reported in its place.
    EXPECT_EQ(wnd.GetFont(), nullptr);
    CFont font;
    // The size is in tenths of a point, so this is 14 points.
    font.CreatePointFont(140, L"Serif");
    wnd.SetFont(&font);
    // The window refers to the caller's own font object instead of making another, so that object
    // has to live as long as the window uses it.
    EXPECT_EQ(wnd.GetFont(), &font);
    EXPECT_EQ(reinterpret_cast<HFONT>(wnd.SendMessage(WM_GETFONT)), static_cast<HFONT>(font));
    EXPECT_EQ(wnd.GetWidget()->font().pixelSize(), font.ToQFont().pixelSize());

    const auto stock = reinterpret_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    ASSERT_NE(stock, nullptr);
    // Asking again gives the same handle, so a stock object can be recognised by its handle and
    // needs no deleting.
    EXPECT_EQ(reinterpret_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)), stock);
    // Setting the font by message has to reach the same place as SetFont, so GetFont now gives the
    // object that belongs to this handle.
    wnd.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(stock), TRUE);
    EXPECT_EQ(wnd.GetFont(), CFont::FromHandle(stock));
    LOGFONTW lf;
    CFont::FromHandle(stock)->GetLogFont(&lf);
    // A negative height is the height of the characters, a positive one that of the whole cell.
    EXPECT_EQ(lf.lfHeight, -11);
    wnd.DestroyWindow();
}

TEST(WndClassTest, RegisteredClassesAreFound)
{
    WNDCLASSW wc;
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = L"TestRegisteredClass";
    EXPECT_TRUE(::RegisterClassW(&wc));
    // The name is taken by now, so a second registration fails.
    EXPECT_FALSE(::RegisterClassW(&wc));
    WNDCLASSW found;
    ASSERT_TRUE(::GetClassInfoW(nullptr, L"TestRegisteredClass", &found));
    EXPECT_EQ(found.style, CS_DBLCLKS);
    EXPECT_EQ(std::wstring(found.lpszClassName), L"TestRegisteredClass");
    EXPECT_FALSE(::GetClassInfoW(nullptr, L"NoSuchClass", &found));
    const LPCWSTR name = ::AfxRegisterWndClass(CS_DBLCLKS);
    // The same parameters lead to the same class name. The names are compared as text, since the
    // pointers need not be equal.
    EXPECT_EQ(std::wstring(::AfxRegisterWndClass(CS_DBLCLKS)), std::wstring(name));
    EXPECT_TRUE(::GetClassInfoW(nullptr, name, &found));
}

// Notifications: a control's reflected handler has the first say.
class CNotifyingChild : public CWnd
{
public:
    int reflected = 0;
    // What the reflected handler returns: TRUE keeps the notification from the parent, FALSE
    // passes it on.
    BOOL keep = TRUE;
    // Sets its result to 5 either way, so a result of 7 shows that the parent's handler ran
    // afterwards and replaced it.
    BOOL OnClickReflect(NMHDR*, LRESULT* pResult)
    {
        ++reflected;
        *pResult = 5;
        return keep;
    }
    HBRUSH CtlColor(CDC*, UINT nCtlColor)
    {
        // Not a real brush, only a number that tells which control type was asked about. It must
        // never be drawn with.
        return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(0x100 + nCtlColor));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNotifyingChild, CWnd)
ON_NOTIFY_REFLECT_EX(NM_CLICK, &CNotifyingChild::OnClickReflect)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CNotifiedParent : public CWnd
{
public:
    int notified = 0;
    void OnClick(NMHDR*, LRESULT* pResult)
    {
        ++notified;
        *pResult = 7;
    }
    DECLARE_MESSAGE_MAP()
};

// Entries go by notification code and control id; 9 is the id the child is created with below.
BEGIN_MESSAGE_MAP(CNotifiedParent, CWnd)
ON_NOTIFY(NM_CLICK, 9, &CNotifiedParent::OnClick)
END_MESSAGE_MAP()

TEST(WndReflectTest, NotificationsAndColoursAreOfferedToTheControl)
{
    CNotifiedParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_POPUP, RECT{0, 0, 50, 50}, nullptr, 0));
    CNotifyingChild child;
    ASSERT_TRUE(child.Create(nullptr, nullptr, 0, RECT{0, 0, 10, 10}, &parent, 9));
    NMHDR hdr;
    hdr.hwndFrom = child.m_hWnd;
    hdr.idFrom = 9;
    hdr.code = NM_CLICK;
    // Sent to the parent but offered to the child first. The child keeps it, so the result is 5
    // and the parent's count stays 0.
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 9, reinterpret_cast<LPARAM>(&hdr)), 5);
    EXPECT_EQ(child.reflected, 1);
    EXPECT_EQ(parent.notified, 0);
    child.keep = FALSE;
    // Both handlers run this time, child first, and the parent's 7 is the result that remains.
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 9, reinterpret_cast<LPARAM>(&hdr)), 7);
    EXPECT_EQ(child.reflected, 2);
    EXPECT_EQ(parent.notified, 1);

    // The colour question also goes to the parent and names the control in its last parameter. The
    // child answers with 0x100 plus the control type, so the two messages give different values.
    // The device context is null, which the handler allows because it does not use it.
    EXPECT_EQ(parent.SendMessage(WM_CTLCOLORSTATIC, 0, reinterpret_cast<LPARAM>(child.m_hWnd)),
              0x100 + static_cast<LRESULT>(CTLCOLOR_STATIC));
    EXPECT_EQ(parent.SendMessage(WM_CTLCOLOREDIT, 0, reinterpret_cast<LPARAM>(child.m_hWnd)),
              0x100 + static_cast<LRESULT>(CTLCOLOR_EDIT));
    parent.DestroyWindow();
}

} // namespace
