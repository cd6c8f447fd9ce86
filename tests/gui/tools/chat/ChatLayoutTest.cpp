// The chat frame's layout as its pane changes size, and its picture: with
// KEZ_SCREENSHOT=<file> the frame's picture is saved there (run under Xvfb for the real look).

#include "ChatFixture.h"

#include "gui/platform/ui/DialogSize.h"
#include "gui/platform/ui/MinMaxInfo.h"
#include "gui/shell/panes/DockablePaneBase.h"
#include "gui/shell/seams/ChatWindowSeam.h"
#include "gui/shell/seams/FeatureWindowsTable.h"
#include "gui/tools/chat/ChatWindowInstaller.h"

#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QSplitter>

#include <cstdlib>
#include <memory>

namespace {

// Measures the forms in pixels, relative to the window that holds them, and asks the windows
// themselves for their minimum sizes.
class ChatLayoutTest : public kez::chat::test::ChatTest
{
protected:
    // Goes through screen coordinates, so the result is in client coordinates of within, whatever
    // windows lie between the two.
    static CRect Place(const CWnd& window, const CWnd& within)
    {
        CRect rect;
        window.GetWindowRect(&rect);
        within.ScreenToClient(&rect);
        return rect;
    }

    // The structure starts zeroed, so a window that does not answer the message yields 0 x 0.
    static CSize MinTrackSizeOf(CWnd& window)
    {
        MINMAXINFO info{};
        window.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        return CSize(info.ptMinTrackSize.x, info.ptMinTrackSize.y);
    }

    static CSize TemplateSize(UINT idd)
    {
        CSize size;
        EXPECT_TRUE(GetDialogSizeInPixels(idd, size));
        return size;
    }

    // Every child of the form lies inside its client area; a label wider than what is left of
    // the client still shows its whole text.
    static void ExpectControlsInside(CWnd& form)
    {
        CRect client;
        form.GetClientRect(&client);
        for (CWnd* child = form.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
            const CRect place = Place(*child, form);
            SCOPED_TRACE(child->GetDlgCtrlID());
            EXPECT_GE(place.left, client.left);
            EXPECT_GE(place.top, client.top);
            std::wstring text;
            child->GetWindowText(text);
            // A label may reach past the edge as long as its text does not. With the client ending
            // at 300, a label from 200 to 320 passes if its text is 80 wide, since 280 is inside,
            // and fails if it is 110 wide. Controls without text must fit as a whole.
            if (place.right > client.right && !text.empty() && child->GetWidget()) {
                const int advance =
                    QFontMetrics(child->GetWidget()->font()).horizontalAdvance(QString::fromStdWString(text));
                EXPECT_LE(place.left + advance, client.right) << "the text of a label is cut";
            } else {
                EXPECT_LE(place.right, client.right);
            }
            EXPECT_LE(place.bottom, client.bottom);
            // An empty rectangle would pass the edge checks above, so a collapsed control has to
            // be caught separately.
            EXPECT_GT(place.Width(), 0);
            EXPECT_GT(place.Height(), 0);
        }
    }
};

TEST_F(ChatLayoutTest, EachFormAnswersItsTemplateAsItsMinimumTrackingSize)
{
    const struct
    {
        const char* name;
        CWnd* form;
        UINT idd;
    } cases[] = {
        {"servers and users", users, CVChatViewServersAndUsers::IDD},
        {"chat view", view, CVChatView::IDD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CSize expected = TemplateSize(c.idd);
        // Rules out a zero template size, which a form that ignores the message would match with
        // its own zero.
        ASSERT_GT(expected.cx, 0);
        EXPECT_EQ(MinTrackSizeOf(*c.form), expected);
    }
}

TEST_F(ChatLayoutTest, TheFrameIsNoSmallerThanTheTreeColumnAndTheChatViewsMinimum)
{
    const CSize chatForm = TemplateSize(CVChatView::IDD);
    const CSize usersForm = TemplateSize(CVChatViewServersAndUsers::IDD);
    const auto* splitter = qobject_cast<const QSplitter*>(chat->GetSplitter().GetWidget());
    ASSERT_NE(splitter, nullptr);
    // The forms stand side by side, so their widths and the splitter handle add up, while the
    // height is the larger of the two: forms 200 and 260 high need 260.
    const CSize least(CVChatFrame::kServersAndUsersWidth + splitter->handleWidth() + chatForm.cx,
                      std::max(chatForm.cy, usersForm.cy));
    EXPECT_EQ(MinTrackSizeOf(*chat), least);
    EXPECT_EQ(chat->GetWidget()->minimumWidth(), least.cx);
    EXPECT_EQ(chat->GetWidget()->minimumHeight(), least.cy);

    // Asked for less than it needs, the frame keeps every control of both forms in view and
    // the tree at its column's width.
    for (const CSize size : {CSize(300, 100), CSize(900, 150), CSize(least.cx - 1, least.cy - 1), least}) {
        SCOPED_TRACE(testing::Message() << size.cx << "x" << size.cy);
        chat->MoveWindow(0, 0, size.cx, size.cy);
        // The condition cannot come true, so this simply runs the event loop for 50 ms and lets
        // the new layout settle. Its false result is expected and ignored.
        Until([] { return false; }, 50);
        CRect frame;
        chat->GetWindowRect(&frame);
        EXPECT_GE(frame.Width(), least.cx);
        EXPECT_GE(frame.Height(), least.cy);
        CRect tree;
        users->GetWindowRect(&tree);
        // The column may differ by a few pixels, since the splitter hands out the space.
        EXPECT_NEAR(tree.Width(), CVChatFrame::kServersAndUsersWidth, 8);
        CRect client;
        view->GetClientRect(&client);
        EXPECT_GE(client.Width(), chatForm.cx - 4);
        EXPECT_GE(client.Height(), chatForm.cy - 4);
        ExpectControlsInside(*users);
        ExpectControlsInside(*view);
    }
}

TEST_F(ChatLayoutTest, TheHistoryAndTheInputFollowThePaneAndTheTreeKeepsItsWidth)
{
    ASSERT_TRUE(Attach(serverId));
    // The returned session is not needed here; it makes paul appear in the tree, and the fixture
    // deletes it.
    ListenAsPaul();
    ASSERT_TRUE(Until([&] { return Find(L"paul") != nullptr; }));
    for (const wchar_t* line : {L"<N/A> [paul->Studio@LOCALHOST]: good morning", L"hello"})
        view->DisplayChatMessage(line);

    // Checking the same tree width at two frame sizes shows that the extra room goes to the chat
    // view.
    for (const CSize size : {CSize(900, 400), CSize(1400, 600)}) {
        SCOPED_TRACE(size.cx);
        chat->MoveWindow(0, 0, size.cx, size.cy);
        Until([] { return false; }, 100);
        CRect tree;
        users->GetWindowRect(&tree);
        EXPECT_NEAR(tree.Width(), CVChatFrame::kServersAndUsersWidth, 8);
        CRect client;
        view->GetClientRect(&client);
        const CRect history = Place(view->GetHistory(), *view);
        const CRect input = Place(view->GetInput(), *view);
        EXPECT_LT(history.bottom, input.top) << "the input box below the history";
        EXPECT_GT(input.Width(), client.Width() - 20) << "the input box spans the view";
        // More than half of the view's height must go to the history, so a layout that stretches
        // the input box instead fails.
        EXPECT_GT(history.Height(), client.Height() / 2);
        EXPECT_LE(input.bottom, client.bottom);
    }

    chat->MoveWindow(0, 0, 900, 400);
    Until([] { return false; }, 100);
    const QPixmap picture = host.GetWidget()->grab();
    ASSERT_FALSE(picture.isNull());
    const QImage image = picture.toImage();
    bool varied = false;
    // Looks for a pixel in the middle column that differs from the centre one, testing every third
    // row and stopping at the first hit. A picture in a single colour, as from a frame that did
    // not paint, finds none.
    const QRgb first = image.pixel(image.width() / 2, image.height() / 2);
    for (int y = 0; y < image.height() && !varied; y += 3)
        varied = image.pixel(image.width() / 2, y) != first;
    EXPECT_TRUE(varied);
    // An unset or empty variable saves nothing, so ordinary runs write no file.
    if (const char* file = std::getenv("KEZ_SCREENSHOT"); file && *file) {
        EXPECT_TRUE(picture.save(QString::fromLocal8Bit(file), "PNG")) << file;
    }
}

// The pane that holds the chat frame keeps at least the frame's minimum, so that the frame,
// which keeps its own, is never cut off by the pane.
TEST_F(ChatLayoutTest, ThePaneHoldingTheFrameIsNoSmallerThanTheFrame)
{
    kez::shell::CFeatureWindowsTable windows;
    kez::chat::InstallChatWindow(windows);
    std::unique_ptr<CVFrameManagerBase> manager(kez::shell::GetChatWindow().NewFrameManager());
    ASSERT_NE(manager, nullptr);
    CWnd pane;
    // Created 100 pixels high on purpose, less than the frame needs, so the pane has to take over
    // a larger minimum.
    ASSERT_TRUE(pane.CreateEx(0, L"Window", L"Pane", WS_VISIBLE, RECT{0, 0, 900, 100}, nullptr, 0));
    CWnd* made = manager->CreateWindowIn(&pane);
    ASSERT_NE(made, nullptr);
    const QSize least = made->GetWidget()->minimumSize();
    // Confirms that the pane really was too low; otherwise the height comparison below would prove
    // little.
    EXPECT_GT(least.height(), 100);
    EXPECT_GE(pane.GetWidget()->minimumWidth(), least.width());
    EXPECT_GE(pane.GetWidget()->minimumHeight(), least.height());
    // The window made by the manager lives in this pane, so the pane goes before the chat window
    // is removed from the table and before the manager is destroyed at the end of the test.
    pane.DestroyWindow();
    kez::chat::RemoveChatWindow(windows);
}

} // namespace
