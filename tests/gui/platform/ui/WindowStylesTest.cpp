#include "support/UiTestSupport.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/FrameWnd.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

class CStyleDialog : public CDialog
{
public:
    CStyleDialog() { m_rcInitial = RECT{0, 0, 160, 100}; }
};

// The owner every case's window is made under: a plain top-level window placed away from
// the screen's centre, so "opens over it" is seen in the window's place.
class WindowStylesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, L"Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{300, 200, 700, 500},
                                     nullptr, 0));
    }
    void TearDown() override
    {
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
    CWnd* wnd = nullptr;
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
        dialog->m_dwExStyle = exStyle;
        made.created = dialog->Create(401, owner) != FALSE;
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
            Made made = MakeWindow(kind, appWindow ? WS_EX_APPWINDOW : 0, &m_owner);
            ASSERT_TRUE(made.created);
            QWidget* widget = made.wnd->GetWidget();
            ASSERT_NE(widget, nullptr);
            // A plain pop-up of the layer without the style sits inside its owner's widget.
            if (appWindow || kind != Kind::Popup) {
                EXPECT_TRUE(widget->isWindow());
            }
            EXPECT_EQ(widget->parentWidget(), appWindow ? nullptr : m_owner.GetWidget());
            EXPECT_EQ(made.wnd->GetParent(), &m_owner);
            EXPECT_NE((made.wnd->GetExStyle() & WS_EX_APPWINDOW) != 0, !appWindow);
            made.wnd->DestroyWindow();
        }
    }
}

TEST_F(WindowStylesTest, ChildWindowIgnoresAppWindowStyle)
{
    CWnd child;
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
    EXPECT_LE(std::abs(frame.center().x() - ownerCentre.x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - ownerCentre.y()), 1);
    made.wnd->DestroyWindow();
}

TEST_F(WindowStylesTest, DestroyingTheOwnerTakesTheAppWindowsWidgetAlong)
{
    for (Kind kind : {Kind::Popup, Kind::Frame}) {
        SCOPED_TRACE(KindName(kind));
        Made made = MakeWindow(kind, WS_EX_APPWINDOW, &m_owner);
        ASSERT_TRUE(made.created);
        QPointer<QWidget> widget = made.wnd->GetWidget();
        const HWND hwnd = made.wnd->GetSafeHwnd();
        m_owner.DestroyWindow();
        EXPECT_FALSE(::IsWindow(hwnd));
        EXPECT_TRUE(widget.isNull() || widget->isHidden());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(widget.isNull());
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, L"Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{300, 200, 700, 500},
                                     nullptr, 0));
    }
}

TEST_F(WindowStylesTest, ChangingAppWindowStyleMovesTheWidgetInAndOutOfItsOwner)
{
    Made made = MakeWindow(Kind::Dialog, 0, &m_owner);
    ASSERT_TRUE(made.created);
    QWidget* widget = made.wnd->GetWidget();
    const QPoint place = widget->frameGeometry().topLeft();
    ASSERT_TRUE(made.wnd->ModifyStyleEx(0, WS_EX_APPWINDOW));
    EXPECT_EQ(widget->parentWidget(), nullptr);
    EXPECT_TRUE(widget->isWindow());
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(widget->frameGeometry().topLeft(), place);
    ASSERT_TRUE(made.wnd->ModifyStyleEx(WS_EX_APPWINDOW, 0));
    EXPECT_EQ(widget->parentWidget(), m_owner.GetWidget());
    EXPECT_TRUE(widget->isWindow());
    made.wnd->DestroyWindow();
}

} // namespace
