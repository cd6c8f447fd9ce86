/*
 * Greys and re-enables the Close entry of a window's system menu and follows the effect through
 * the widget's flags, the native window's flags and real close requests. A frame and a dialog go
 * through the same steps, both with an OnClose that only counts, so a close that gets through
 * shows as a number and the window stays open for the next check.
 */
#include "support/UiTestSupport.h"

#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/SystemMenu.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts the WM_CLOSE it hears and stays open.
class CCountingFrame : public CFrameWnd
{
public:
    int closes = 0;
    void OnClose() { ++closes; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingFrame, CFrameWnd)
ON_WM_CLOSE()
END_MESSAGE_MAP()

class CCountingDialog : public CDialog
{
public:
    CCountingDialog() { m_rcInitial = RECT{0, 0, 160, 100}; }
    int closes = 0;
    // Doesn't call the base class, so the dialog stays up after a WM_CLOSE.
    void OnClose() { ++closes; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingDialog, CDialog)
ON_WM_CLOSE()
END_MESSAGE_MAP()

struct Window
{
    // Borrowed: the dialog belongs to the member below, and a frame deletes itself.
    CWnd* wnd = nullptr;
    std::unique_ptr<CCountingDialog> dialog;
    // Points into the window object, so it must not be read after DestroyWindow in the frame case.
    int* closes = nullptr;
};

// A greyed Close takes the title bar's close button away, keeps the window shown and in its
// place, and refuses the window system's close requests; enabled again, both come back.
TEST(SystemMenuTest, GreyedCloseDropsTheCloseButtonAndRefusesCloseRequests)
{
    for (bool frameCase : {false, true}) {
        SCOPED_TRACE(frameCase ? "frame" : "dialog");
        Window window;
        if (frameCase) {
            // Frames delete themselves with their windows.
            auto* frame = new CCountingFrame;
            ASSERT_TRUE(frame->Create(nullptr, L"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 420, 320)));
            window.wnd = frame;
            window.closes = &frame->closes;
        } else {
            window.dialog = std::make_unique<CCountingDialog>();
            ASSERT_TRUE(window.dialog->Create(411));
            window.wnd = window.dialog.get();
            window.closes = &window.dialog->closes;
        }
        QWidget* widget = window.wnd->GetWidget();
        ASSERT_TRUE(widget->isVisible());
        const QRect place = widget->geometry();

        // The return value is the state before the call: enabled here, greyed when Close is
        // enabled again below.
        EXPECT_EQ(kez::ui::EnableSystemMenuItem(*window.wnd, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
        EXPECT_TRUE(widget->windowFlags() & Qt::CustomizeWindowHint);
        EXPECT_FALSE(widget->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_TRUE(widget->windowFlags() & Qt::WindowTitleHint);
        ASSERT_NE(widget->windowHandle(), nullptr);
        // The native window keeps its own flags, so the change has to arrive there as well as in
        // the widget.
        EXPECT_FALSE(widget->windowHandle()->flags() & Qt::WindowCloseButtonHint);
        EXPECT_TRUE(widget->isVisible());
        EXPECT_EQ(widget->geometry(), place);
        EXPECT_FALSE(kez::ui::IsCloseCommandEnabled(*widget));
        // The request is refused before it becomes a WM_CLOSE, so the counter stays at 0.
        EXPECT_FALSE(widget->close());
        EXPECT_EQ(*window.closes, 0);
        EXPECT_TRUE(widget->isVisible());

        EXPECT_EQ(kez::ui::EnableSystemMenuItem(*window.wnd, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
        EXPECT_TRUE(widget->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_TRUE(widget->windowHandle()->flags() & Qt::WindowCloseButtonHint);
        widget->close();
        EXPECT_EQ(*window.closes, 1);
        window.wnd->DestroyWindow();
    }
}

TEST(SystemMenuTest, OnlyTheCloseEntryIsKnown)
{
    CCountingDialog dialog;
    // No window exists before Create, which gives the same -1 as an unknown entry.
    EXPECT_EQ(kez::ui::EnableSystemMenuItem(dialog, SC_CLOSE, MF_GRAYED), static_cast<UINT>(-1));
    ASSERT_TRUE(dialog.Create(412));
    // Another command than SC_CLOSE is turned down and leaves Close enabled.
    EXPECT_EQ(kez::ui::EnableSystemMenuItem(dialog, 0xF020, MF_GRAYED), static_cast<UINT>(-1));
    EXPECT_TRUE(kez::ui::IsCloseCommandEnabled(*dialog.GetWidget()));
    dialog.DestroyWindow();
}

} // namespace
