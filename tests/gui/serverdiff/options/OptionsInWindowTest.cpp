// The options pane inside the server diff window: the window makes it, it takes the logged-in
// servers, and a side that logs out while no comparison runs leaves without a message.

#include "OptionsPaneFixture.h"

#include "gui/serverdiff/window/ServerDiffFrame.h"

namespace kez::serverdiff::test {
namespace {

class SDOptionsInWindow : public OptionsPaneTest
{
protected:
    void TearDown() override
    {
        if (CServerDiffFrame* open = CServerDiffFrame::FindOpen())
            open->DestroyWindow();
        OptionsPaneTest::TearDown();
    }
};

TEST_F(SDOptionsInWindow, TheWindowsPaneFollowsItsServers)
{
    const std::uint16_t left = Connect("Left");
    const std::uint16_t right = Connect("Right");
    ASSERT_NE(right, 0);
    CServerDiffFrame::Display(nullptr);
    CServerDiffFrame* window = CServerDiffFrame::FindOpen();
    ASSERT_NE(window, nullptr);
    CServerDiffOptionsView* options = window->GetOptionsView();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(Handles(options->GetCbServerLeft()), (std::vector<std::uint16_t>{left, right}));
    EXPECT_EQ(options->GetSelectedHandle(CServerDiffOptionsView::kLeft), left);
    EXPECT_EQ(options->GetSelectedHandle(CServerDiffOptionsView::kRight), right);

    const std::uint32_t files = eKindFiles;
    ASSERT_TRUE(options->PrepareOptionsForRun(&files)) << BoxText();
    ASSERT_NE(options->GetDiffSession(right), nullptr);
    EXPECT_FALSE(window->IsRunning());

    boxes.Clear();
    ASSERT_TRUE(window->OnServerDetached(&right, true));
    EXPECT_EQ(options->GetDiffSession(right), nullptr);
    // Nothing runs, so nothing holds the session any more.
    EXPECT_EQ(options->GetRetiredSessionCount(), 0u);
    kez::ui::test::RunLoopUntil([] { return false; }, 200);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Handles(options->GetCbServerRight()), std::vector<std::uint16_t>{kArchivePlaceholder});
}

} // namespace
} // namespace kez::serverdiff::test
