/*
 * Checks that Win32 window styles and message box types become the right title bar buttons, seen
 * as Qt window flags, and that a message box goes away with the window that owns it. Dialogs are
 * tried both modeless and modal. DoModal and MessageBoxW don't return until they are answered, so
 * a timer set up beforehand does the checks from inside their event loop and then ends them. Each
 * such callback sets a flag that is tested afterwards, so a callback that never got to its checks
 * fails the test.
 */
#include "support/UiTestSupport.h"

#include "base/platform/win/MessageBox.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/FrameDefs.h"
#include "gui/platform/ui/QtMessageBoxPresenter.h"
#include "gui/platform/ui/SystemMenu.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Mask for the comparisons: bits outside it, such as the window type, may differ without failing a
// test. Minimise and maximise are separate bits here, and Qt::WindowMinMaxButtonsHint is the two
// together.
constexpr Qt::WindowFlags kCaptionHints = Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                          Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint;

class CCaptionDialog : public CDialog
{
public:
    // There is no dialog template; style and size are set straight in the members, which is why
    // Create can be called with 0.
    explicit CCaptionDialog(DWORD style)
    {
        m_dwStyle = style;
        m_rcInitial = RECT{0, 0, 200, 120};
    }
};

struct CaptionCase
{
    const char* name;
    DWORD style;
    Qt::WindowFlags hints;
};

const Qt::WindowFlags kTitle = Qt::WindowTitleHint;
// What WS_CAPTION and WS_SYSMENU give together. WS_OVERLAPPEDWINDOW holds both of these, the
// sizing border and the two boxes, so its row expects the same hints as "both boxes".
const Qt::WindowFlags kSysMenu = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Each caption style on and off: the title comes with WS_CAPTION, the system menu and Close
// with WS_SYSMENU in a caption, the boxes with it.
const std::vector<CaptionCase> kCaptionCases = {
    {"popup alone", WS_POPUP, {}},
    {"caption", WS_POPUP | WS_CAPTION, kTitle},
    {"caption and system menu", WS_POPUP | WS_CAPTION | WS_SYSMENU, kSysMenu},
    {"minimise box", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, kSysMenu | Qt::WindowMinimizeButtonHint},
    {"maximise box", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX,
     kSysMenu | Qt::WindowMaximizeButtonHint},
    {"both boxes", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
     kSysMenu | Qt::WindowMinMaxButtonsHint},
    {"boxes without a system menu", WS_POPUP | WS_CAPTION | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, kTitle},
    {"system menu without a caption", WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, {}},
    {"overlapped window", WS_OVERLAPPEDWINDOW, kSysMenu | Qt::WindowMinMaxButtonsHint},
};

void ExpectCaption(const QWidget& widget, Qt::WindowFlags hints)
{
    // With this flag Qt shows just the hints that are set; without it Qt adds the default buttons
    // of the window type.
    EXPECT_TRUE(widget.windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_EQ(widget.windowFlags() & kCaptionHints, hints);
    // The native window has flags of its own and exists only once the widget has been created.
    // Where there is one, it must agree with the widget, since its flags are what the window
    // system is given.
    if (const QWindow* window = widget.windowHandle()) {
        EXPECT_EQ(window->flags() & kCaptionHints, hints);
    }
}

TEST(CaptionButtonsTest, DialogShowsTheCaptionButtonsOfItsStyles)
{
    for (const CaptionCase& c : kCaptionCases) {
        for (const bool modal : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (modal ? " modal" : " modeless"));
            CCaptionDialog dialog(c.style | WS_VISIBLE);
            if (modal) {
                bool seen = false;
                // Must be queued before DoModal, whose event loop is what makes it fire.
                QTimer::singleShot(0, [&] {
                    if (dialog.GetWidget()) {
                        ExpectCaption(*dialog.GetWidget(), c.hints);
                        seen = true;
                    }
                    // Outside the if on purpose: without it a dialog lacking a widget would keep
                    // DoModal from ever returning. In that case seen stays false and the test
                    // fails below.
                    dialog.EndDialog(IDOK);
                });
                EXPECT_EQ(dialog.DoModal(), IDOK);
                EXPECT_TRUE(seen);
            } else {
                ASSERT_TRUE(dialog.Create(0));
                ASSERT_NE(dialog.GetWidget(), nullptr);
                ExpectCaption(*dialog.GetWidget(), c.hints);
                dialog.DestroyWindow();
            }
        }
    }
}

// Greying Close takes only the close button; enabling it gives it back with the rest kept.
TEST(CaptionButtonsTest, GreyedCloseKeepsTheOtherButtons)
{
    for (const CaptionCase& c : kCaptionCases) {
        // Rows without a Close button have nothing to grey.
        if (!(c.hints & Qt::WindowCloseButtonHint))
            continue;
        SCOPED_TRACE(c.name);
        CCaptionDialog dialog(c.style | WS_VISIBLE);
        ASSERT_TRUE(dialog.Create(0));
        // Fetched once and used after both changes, so the flags must change on the same widget
        // and not by making a new one.
        QWidget* widget = dialog.GetWidget();
        kez::ui::EnableSystemMenuItem(dialog, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        // For "both boxes" this leaves title, system menu, minimise and maximise; only the close
        // bit is taken out.
        ExpectCaption(*widget, c.hints & ~Qt::WindowCloseButtonHint);
        kez::ui::EnableSystemMenuItem(dialog, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
        ExpectCaption(*widget, c.hints);
        dialog.DestroyWindow();
    }
}

// A child dialog stays a plain child widget.
TEST(CaptionButtonsTest, ChildDialogIsNoWindow)
{
    CWnd owner;
    ASSERT_TRUE(
        owner.CreateEx(0, nullptr, L"Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{40, 40, 440, 340}, nullptr, 0));
    CCaptionDialog child(WS_CHILD | WS_VISIBLE);
    ASSERT_TRUE(child.Create(0, &owner));
    // A widget inside another has no title bar, so the caption hints must not be applied to a
    // WS_CHILD dialog.
    EXPECT_FALSE(child.GetWidget()->windowFlags() & Qt::CustomizeWindowHint);
    // The child goes first, while the owner it was created in still exists.
    child.DestroyWindow();
    owner.DestroyWindow();
}

// Finds the box on screen without a pointer to it, since MessageBoxW gives none. Hidden boxes are
// passed over because a closed one may not be deleted yet; null means that none is showing.
QMessageBox* VisibleBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

class MessageBoxCaptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The presenter is global to the process. The one in place is kept and put back in
        // TearDown, so other tests don't get Qt boxes.
        m_previous = kez::win::SetMessageBoxPresenter(std::make_shared<kez::ui::QtMessageBoxPresenter>());
    }
    void TearDown() override { kez::win::SetMessageBoxPresenter(m_previous); }

private:
    std::shared_ptr<kez::win::IMessageBoxPresenter> m_previous;
};

// A message box has a title and at most Close: no minimise or maximise button, whatever its
// type; Close only where the box can be closed.
TEST_F(MessageBoxCaptionTest, BoxHasNoButtonsButClose)
{
    struct Case
    {
        UINT type;
        bool close;
    };
    // Close needs an answer to stand for. OK alone answers IDOK and the types with Cancel answer
    // IDCANCEL, but Yes/No and Abort/Retry/Ignore have neither, so they get no Close.
    const std::vector<Case> cases = {
        {MB_OK, true},
        {MB_OKCANCEL | MB_ICONQUESTION, true},
        {MB_YESNO | MB_ICONEXCLAMATION, false},
        {MB_YESNOCANCEL | MB_TOPMOST, true},
        {MB_ABORTRETRYIGNORE | MB_ICONHAND | MB_SETFOREGROUND, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Qt::WindowFlags flags;
        bool seen = false;
        QTimer timer;
        // The timer repeats because a tick may come before the box is up; such a tick just returns
        // and the next one tries again.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QMessageBox* box = VisibleBox();
            if (!box)
                return;
            flags = box->windowFlags();
            // The native window's flags are preferred, as they are what the window system is
            // given.
            if (const QWindow* window = box->windowHandle())
                flags = window->flags();
            seen = true;
            // Clicking a button, whichever comes first, ends the box so that MessageBoxW returns;
            // its answer isn't checked here.
            box->buttons().front()->click();
        });
        timer.start(5);
        ::MessageBoxW(nullptr, L"text", L"caption", c.type);
        ASSERT_TRUE(seen);
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(flags & Qt::WindowTitleHint);
        // The flag test is turned into a bool first, so that the two sides compare as yes or no
        // and not as bit values.
        EXPECT_EQ(c.close, (flags & Qt::WindowCloseButtonHint) != 0);
        EXPECT_EQ((c.type & MB_TOPMOST) != 0, (flags & Qt::WindowStaysOnTopHint) != 0);
    }
}

// A box owned by a window goes when its window is destroyed, answering as Escape would or
// with its default button; a box of another window stays.
TEST_F(MessageBoxCaptionTest, BoxGoesWithItsOwnerWindow)
{
    struct Case
    {
        const char* name;
        UINT type;
        int answer;
    };
    // Yes/No has no answer for Escape, so its default button decides, and MB_DEFBUTTON2 makes that
    // No. The types with Cancel give IDCANCEL, and a lone OK gives IDOK.
    const std::vector<Case> cases = {
        {"ok", MB_OK, IDOK},
        {"yes no, no by default", MB_YESNO | MB_DEFBUTTON2, IDNO},
        {"yes no cancel", MB_YESNOCANCEL, IDCANCEL},
        {"with help", MB_OKCANCEL | MB_HELP, IDCANCEL},
    };
    for (const Case& c : cases) {
        for (const bool child : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (child ? " child owner" : " window owner"));
            CWnd window;
            ASSERT_TRUE(window.CreateEx(0, nullptr, L"Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                        RECT{40, 40, 440, 340}, nullptr, 0));
            CWnd control;
            // A control inside the window. When it is the owner the box must still follow the
            // top-level window, as that is what the callback destroys.
            ASSERT_TRUE(control.Create(nullptr, L"", WS_VISIBLE, RECT{10, 10, 60, 30}, &window, 100));
            CWnd other;
            ASSERT_TRUE(other.CreateEx(0, nullptr, L"Other", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                       RECT{500, 40, 700, 240}, nullptr, 0));
            bool destroyed = false;
            QTimer timer;
            QObject::connect(&timer, &QTimer::timeout, [&] {
                // Waits until the box is up, and keeps later ticks from destroying the windows
                // again.
                if (!VisibleBox() || destroyed)
                    return;
                // The other window's going leaves the box.
                other.DestroyWindow();
                // Lets a close that was only queued take effect now, so the check that follows
                // would notice a box wrongly closed with the other window.
                QApplication::processEvents();
                EXPECT_NE(VisibleBox(), nullptr);
                // Ends the box: nothing clicks a button in this test, so MessageBoxW returns only
                // because its owner went.
                window.DestroyWindow();
                destroyed = true;
            });
            timer.start(5);
            const HWND owner = child ? control.GetSafeHwnd() : window.GetSafeHwnd();
            EXPECT_EQ(::MessageBoxW(owner, L"text", L"caption", c.type), c.answer);
            EXPECT_TRUE(destroyed);
            EXPECT_EQ(VisibleBox(), nullptr);
            // Runs events still queued while this round's windows are in scope, so nothing carries
            // over into the next round.
            QApplication::processEvents();
        }
    }
}

} // namespace
