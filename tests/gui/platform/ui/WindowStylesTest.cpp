/*
 * Creates pop-ups, dialogs and frames under an owner and checks how the extended style
 * WS_EX_APPWINDOW changes the Qt side. With the style the widget has no Qt parent, yet GetParent
 * still names the owner, and the window is centred, hidden and destroyed as an owned one.
 * MakeWindow builds the window for most cases; the last test opens dialogs itself, because modal
 * ones have to be looked at from inside their own loop.
 */
#include "support/UiTestSupport.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/WinApp.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

class CStyleDialog : public CDialog
{
public:
    // Starts out 160 by 100, much smaller than the owner, so that being centred over it is a clear
    // position.
    explicit CStyleDialog(CWnd* owner = nullptr) : CDialog(401, owner) { m_rcInitial = RECT{0, 0, 160, 100}; }
};

// The owner every case's window is made under: a plain top-level window placed away from
// the screen's centre, so "opens over it" is seen in the window's place.
class WindowStylesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has a caption like a real top-level window and measures 400 by 300. A failed ASSERT here
        // skips the body of the test.
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, L"Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{300, 200, 700, 500},
                                     nullptr, 0));
    }
    void TearDown() override
    {
        // A test may have destroyed the owner already, in which case there is no handle left to
        // destroy.
        if (m_owner.GetSafeHwnd())
            m_owner.DestroyWindow();
    }

    CWnd m_owner;
};

enum class Kind
{
    Popup,
    Dialog,
    Frame
};

// A frame deletes itself with its window; the other kinds belong to the case.
struct Made
{
    // Set for every kind. For a frame it dangles once the window is destroyed, so whatever is
    // needed afterwards has to be copied before.
    CWnd* wnd = nullptr;
    // Stays empty for a frame, which would otherwise be deleted twice.
    std::unique_ptr<CWnd> kept;
    bool created = false;
};

Made MakeWindow(Kind kind, DWORD exStyle, CWnd* owner)
{
    Made made;
    switch (kind) {
    case Kind::Popup:
        made.kept = std::make_unique<CWnd>();
        made.wnd = made.kept.get();
        made.created = made.wnd->CreateEx(exStyle, nullptr, L"Popup", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                          RECT{320, 220, 480, 320}, owner, 0) != FALSE;
        break;
    case Kind::Dialog: {
        auto dialog = std::make_unique<CStyleDialog>();
        // Create takes no extended style, so it travels in this member and has to be set before
        // the call.
        dialog->m_dwExStyle = exStyle;
        made.created = dialog->Create(401, owner) != FALSE;
        // Taken before the move below, which leaves the local pointer empty.
        made.wnd = dialog.get();
        made.kept = std::move(dialog);
        break;
    }
    case Kind::Frame: {
        auto* frame = new CFrameWnd;
        made.created = frame->Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{320, 220, 720, 520},
                                     owner, nullptr, exStyle, nullptr) != FALSE;
        made.wnd = frame;
        break;
    }
    }
    return made;
}

const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::Popup:
        return "popup";
    case Kind::Dialog:
        return "dialog";
    case Kind::Frame:
        return "frame";
    }
    return "";
}

TEST_F(WindowStylesTest, AppWindowIsATopLevelWidgetWithoutQtParentStillOwned)
{
    for (Kind kind : {Kind::Popup, Kind::Dialog, Kind::Frame}) {
        for (bool appWindow : {false, true}) {
            SCOPED_TRACE(std::string(KindName(kind)) + (appWindow ? " with" : " without") + " WS_EX_APPWINDOW");
            // Three kinds with and without the style make six windows, each destroyed before the
            // next is made.
            Made made = MakeWindow(kind, appWindow ? WS_EX_APPWINDOW : 0, &m_owner);
            ASSERT_TRUE(made.created);
            QWidget* widget = made.wnd->GetWidget();
            ASSERT_NE(widget, nullptr);
            // A plain pop-up of the layer without the style sits inside its owner's widget.
            if (appWindow || kind != Kind::Popup) {
                EXPECT_TRUE(widget->isWindow());
            }
            EXPECT_EQ(widget->parentWidget(), appWindow ? nullptr : m_owner.GetWidget());
            // Holds with and without the style: the owner is known to the window layer even when
            // Qt sees no parent.
            EXPECT_EQ(made.wnd->GetParent(), &m_owner);
            // Two booleans that must differ from the negation are equal: with appWindow true the
            // right side is false, so the style bit has to be set; with it false the bit has to be
            // clear.
            EXPECT_NE((made.wnd->GetExStyle() & WS_EX_APPWINDOW) != 0, !appWindow);
            made.wnd->DestroyWindow();
        }
    }
}

TEST_F(WindowStylesTest, ChildWindowIgnoresAppWindowStyle)
{
    CWnd child;
    // WS_CHILD wins over the extended style: the widget stays inside its parent and does not
    // become a window of its own.
    ASSERT_TRUE(
        child.CreateEx(WS_EX_APPWINDOW, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, &m_owner, 7));
    EXPECT_EQ(child.GetWidget()->parentWidget(), m_owner.GetWidget());
    EXPECT_FALSE(child.GetWidget()->isWindow());
    child.DestroyWindow();
}

TEST_F(WindowStylesTest, AppWindowDialogOpensCentredOverItsOwner)
{
    const QPoint ownerCentre = m_owner.GetWidget()->frameGeometry().center();
    Made made = MakeWindow(Kind::Dialog, WS_EX_APPWINDOW, &m_owner);
    ASSERT_TRUE(made.created);
    const QRect frame = made.wnd->GetWidget()->frameGeometry();
    // QRect::center rounds down for even sizes, so two centres that agree may differ by one pixel.
    EXPECT_LE(std::abs(frame.center().x() - ownerCentre.x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - ownerCentre.y()), 1);
    made.wnd->DestroyWindow();
}

TEST_F(WindowStylesTest, DestroyingTheOwnerTakesTheAppWindowsWidgetAlong)
{
    // With the style set Qt has no parent to delete these widgets through, so destroying the owner
    // has to reach them by way of the window layer.
    for (Kind kind : {Kind::Popup, Kind::Frame}) {
        SCOPED_TRACE(KindName(kind));
        Made made = MakeWindow(kind, WS_EX_APPWINDOW, &m_owner);
        ASSERT_TRUE(made.created);
        // Turns null when Qt deletes the widget, where a plain pointer would dangle.
        QPointer<QWidget> widget = made.wnd->GetWidget();
        // Kept apart from the window object, since a frame deletes itself when the owner takes it
        // down.
        const HWND hwnd = made.wnd->GetSafeHwnd();
        m_owner.DestroyWindow();
        EXPECT_FALSE(::IsWindow(hwnd));
        // Qt may put off the deletion, so right after the call the widget is either gone or at
        // least hidden.
        EXPECT_TRUE(widget.isNull() || widget->isHidden());
        // Carries out the pending deletions now, as no event loop runs here to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(widget.isNull());
        // Brings the owner back for the next kind.
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, L"Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{300, 200, 700, 500},
                                     nullptr, 0));
    }
}

TEST_F(WindowStylesTest, ChangingAppWindowStyleMovesTheWidgetInAndOutOfItsOwner)
{
    Made made = MakeWindow(Kind::Dialog, 0, &m_owner);
    ASSERT_TRUE(made.created);
    QWidget* widget = made.wnd->GetWidget();
    // QWidget::setParent hides a widget, and a change of parent can move it. The place is noted so
    // that the checks below can tell whether the dialog was shown again where it stood.
    const QPoint place = widget->frameGeometry().topLeft();
    ASSERT_TRUE(made.wnd->ModifyStyleEx(0, WS_EX_APPWINDOW));
    EXPECT_EQ(widget->parentWidget(), nullptr);
    EXPECT_TRUE(widget->isWindow());
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(widget->frameGeometry().topLeft(), place);
    ASSERT_TRUE(made.wnd->ModifyStyleEx(WS_EX_APPWINDOW, 0));
    // Having a Qt parent and being a window go together here: the dialog belongs to the owner's
    // widget but is still top-level, not embedded in it.
    EXPECT_EQ(widget->parentWidget(), m_owner.GetWidget());
    EXPECT_TRUE(widget->isWindow());
    made.wnd->DestroyWindow();
}

// Where a dialog opens, modal or not, with or without its own taskbar entry and owner, and
// the window it is kept over: a modal one over the window it blocks, its owner's, else the
// active window, else the main window; a modeless one with its own taskbar entry over none
// (it may go behind), one inside its owner over its owner.
TEST_F(WindowStylesTest, DialogOpensOverItsOwnerAndAModalOneStaysOverIt)
{
    CWinApp app(L"styles test");
    CWnd main;
    // Placed so that its centre lies near (340, 230), while that of m_owner lies near (500, 350).
    // A dialog centred over the wrong one misses by far more than the pixel allowed.
    ASSERT_TRUE(
        main.CreateEx(0, nullptr, L"Main", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{40, 30, 640, 430}, nullptr, 0));
    app.m_pMainWnd = &main;
    enum Which
    {
        None,
        Owner,
        Main
    };
    struct Case
    {
        // The first four values set the scene, and keptOver names the window expected as transient
        // parent, with None for no such window.
        const char* name;
        DWORD exStyle;
        bool owned;
        bool modal;
        Which active;
        Which keptOver;
    };
    // Where a rule names one window, another is often made active, so the right answer cannot come
    // from the wrong source. The owned modal rows have Main active and still expect Owner. The
    // third row has no owner and expects Owner only because that window is active, which shows the
    // active window going before the main window.
    const Case cases[] = {
        {"modal with its own entry", WS_EX_APPWINDOW, true, true, Main, Owner},
        {"modal with its own entry and no owner", WS_EX_APPWINDOW, false, true, Main, Main},
        {"modal with its own entry and no owner, another window active", WS_EX_APPWINDOW, false, true, Owner, Owner},
        {"modal inside its owner", 0, true, true, Main, Owner},
        {"modal without owner", 0, false, true, Main, Main},
        {"modeless with its own entry", WS_EX_APPWINDOW, true, false, Main, None},
        {"modeless with its own entry and no owner", WS_EX_APPWINDOW, false, false, Owner, None},
        {"modeless inside its owner", 0, true, false, Main, Owner},
    };
    const auto windowOf = [&](Which which) -> CWnd* {
        return which == Owner ? static_cast<CWnd*>(&m_owner) : which == Main ? &main : nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* active = windowOf(c.active)->GetWidget();
        active->activateWindow();
        // Activation arrives through the event loop, so it has to be waited for; an unowned modal
        // dialog would otherwise find another window active.
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return QApplication::activeWindow() == active; }));
        CStyleDialog dialog(c.owned ? &m_owner : nullptr);
        dialog.m_dwExStyle = c.exStyle;
        QWindow* transient = nullptr;
        QRect frame;
        bool seen = false;
        // Runs while the dialog is open and stores what it sees, because the widget and its window
        // handle need not outlive the dialog.
        const auto look = [&] {
            QWidget* widget = dialog.GetWidget();
            ASSERT_NE(widget, nullptr);
            EXPECT_TRUE(widget->isVisible());
            // There is no Qt parent in two situations: the dialog has its own taskbar entry, or it
            // was given no owner.
            EXPECT_EQ(widget->parentWidget() == nullptr, (c.exStyle & WS_EX_APPWINDOW) != 0 || !c.owned);
            ASSERT_NE(widget->windowHandle(), nullptr);
            transient = widget->windowHandle()->transientParent();
            frame = widget->frameGeometry();
            seen = true;
        };
        if (c.modal) {
            // DoModal blocks until the dialog ends, so the look is queued beforehand and runs
            // inside the modal loop. EndDialog is what lets DoModal return.
            QTimer::singleShot(0, [&] {
                look();
                dialog.EndDialog(IDCANCEL);
            });
            EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        } else {
            ASSERT_TRUE(dialog.Create(401, c.owned ? &m_owner : nullptr));
            dialog.ShowWindow(SW_SHOW);
            look();
            dialog.DestroyWindow();
        }
        // A failed ASSERT inside the lambda leaves only the lambda, and this stops the test in
        // that case. It also catches a timer that never fired.
        ASSERT_TRUE(seen);
        CWnd* keptOver = windowOf(c.keptOver);
        EXPECT_EQ(transient, keptOver ? keptOver->GetWidget()->windowHandle() : nullptr);
        // It opens centred over its owner, else the main window.
        const QPoint centre = (c.owned ? static_cast<CWnd&>(m_owner) : main).GetWidget()->frameGeometry().center();
        // The place follows ownership, not keptOver. In the third row the dialog is kept over
        // m_owner, the active window, but opens centred over main.
        EXPECT_LE(std::abs(frame.center().x() - centre.x()), 1);
        EXPECT_LE(std::abs(frame.center().y() - centre.y()), 1);
    }
    // Cleared while main still exists, so the application does not hold a window that is about to
    // be destroyed.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

} // namespace
