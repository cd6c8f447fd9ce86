/*
 * Runs the whole comparison window with the test kind in its first tab and checks that the
 * window's commands and panes reach it. The kind must be registered before the window opens, since
 * the tab creates its frame then.
 */
#include "TestKindFrame.h"

#include "gui/serverdiff/window/SDWindowFixture.h"
#include "gui/serverdiff/window/ServerDiffView.h"

namespace {

using kez::serverdiff::test::CTestKindFrame;

// The window with the test kind of this folder in its first tab.
class SDFrameworkWindowTest : public kez::serverdiff::test::SDWindowTest
{
protected:
    void SetUp() override
    {
        SDWindowTest::SetUp();
        // Only the files kind gets a frame class; for other kinds the answer is null.
        CServerDiffView::SetKindFrameClassSource([](std::uint32_t kind) -> const CRuntimeClass* {
            return kind == kez::serverdiff::eKindFiles ? RUNTIME_CLASS(CTestKindFrame) : nullptr;
        });
        ASSERT_NO_FATAL_FAILURE(Open());
        kind = dynamic_cast<CTestKindFrame*>(view->GetpTabFrame(0)->GetKindFrame());
        ASSERT_NE(kind, nullptr);
        kind->DefineColumns();
    }

    CTestKindFrame* kind = nullptr;
};

TEST_F(SDFrameworkWindowTest, AKindFrameFindsTheWindowsOptionsPaneAndItsTab)
{
    EXPECT_EQ(kind->GetTabFrame(), view->GetpTabFrame(0));
    ASSERT_NE(window->GetOptionsView(), nullptr);
    EXPECT_EQ(kind->GetOptionsView(), window->GetOptionsView());
}

TEST_F(SDFrameworkWindowTest, TheWindowsRunDrivesTheKindToItsEnd)
{
    // The left side holds a and b, the right b and c. The shared b drops out, which leaves a and c
    // as the two rows.
    kind->items = {{{L"a", L"b"}, {L"b", L"c"}}};
    window->DoDiffSelected();
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(kind->compareStarts, 1);
    EXPECT_EQ(kind->runsFinished, 1);
    EXPECT_EQ(kind->GetLeftView()->GetList().GetRowCount(), 2u);
    EXPECT_EQ(kind->GetTabFrame()->GetStatusBar()->GetPaneText(0), L"2 differences found");
}

} // namespace
