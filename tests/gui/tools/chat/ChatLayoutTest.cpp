// The chat frame's layout as its pane changes size, and its picture: with
// KEZ_SCREENSHOT=<file> the frame's picture is saved there (run under Xvfb for the real look).

#include "ChatFixture.h"

#include <QImage>
#include <QPixmap>

#include <cstdlib>

namespace {

class ChatLayoutTest : public kez::chat::test::ChatTest
{
protected:
    static CRect Place(const CWnd& window, const CWnd& within)
    {
        CRect rect;
        window.GetWindowRect(&rect);
        within.ScreenToClient(&rect);
        return rect;
    }
};

TEST_F(ChatLayoutTest, TheHistoryAndTheInputFollowThePaneAndTheTreeKeepsItsWidth)
{
    ASSERT_TRUE(Attach(serverId));
    ListenAsPaul();
    ASSERT_TRUE(Until([&] { return Find(L"paul") != nullptr; }));
    for (const wchar_t* line : {L"<N/A> [paul->Studio@LOCALHOST]: good morning", L"hello"})
        view->DisplayChatMessage(line);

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
        EXPECT_GT(history.Height(), client.Height() / 2);
        EXPECT_LE(input.bottom, client.bottom);
    }

    chat->MoveWindow(0, 0, 900, 400);
    Until([] { return false; }, 100);
    const QPixmap picture = host.GetWidget()->grab();
    ASSERT_FALSE(picture.isNull());
    const QImage image = picture.toImage();
    bool varied = false;
    const QRgb first = image.pixel(image.width() / 2, image.height() / 2);
    for (int y = 0; y < image.height() && !varied; y += 3)
        varied = image.pixel(image.width() / 2, y) != first;
    EXPECT_TRUE(varied);
    if (const char* file = std::getenv("KEZ_SCREENSHOT"); file && *file) {
        EXPECT_TRUE(picture.save(QString::fromLocal8Bit(file), "PNG")) << file;
    }
}

} // namespace
