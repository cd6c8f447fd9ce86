#include "base/platform/win/Messages.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/journalwin/frame/JournalFrame.h"
#include "gui/journalwin/frame/JournalWindowInstaller.h"
#include "gui/journalwin/view/JournalView.h"
#include "gui/platform/ui/WinAppEx.h"
#include "gui/shell/MainFrameFixture.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainMenuTemplate.h"
#include "gui/shell/seams/JournalWindowSeam.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

namespace {

// A main frame of the application with the journal window installed, or without it.
// The frame is made by Make, not before the test.
class JournalWindowInMainFrameTest : public kez::test::MainFrameFixture
{
protected:
    void SetUp() override {}
    void Make(bool installed)
    {
        install = installed;
        MainFrameFixture::SetUp();
        app.m_pMainWnd = frame;
    }
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        MainFrameFixture::TearDown();
    }
    void BeforeFrame() override
    {
        if (install)
            kez::journalwin::InstallJournalWindow();
    }
    void AfterFrame() override { kez::journalwin::RemoveJournalWindow(); }

    CWinAppEx app;
    kez::test::MessageBoxResponder boxes;
    bool install = false;
};

TEST_F(JournalWindowInMainFrameTest, WithoutTheWindowThePaneKeepsItsNotice)
{
    Make(false);
    EXPECT_EQ(frame->GetJournalPane()->GetJournalFrame(), nullptr);
    EXPECT_NE(frame->GetPaneFrame(IDP_MAIN_JOURNAL), nullptr);
    EXPECT_FALSE(frame->ProcessJournalOnIdle(0));
}

TEST_F(JournalWindowInMainFrameTest, ThePaneHoldsTheWindowThatFollowsItsVisibility)
{
    Make(true);
    // Made when the pane first shows, not with it.
    EXPECT_EQ(frame->GetJournalPane()->GetJournalFrame(), nullptr);
    EXPECT_EQ(CVJournalFrame::GetOfApp(), nullptr);
    EXPECT_FALSE(frame->ProcessJournalOnIdle(0));
    frame->GetJournalPane()->ShowPane(TRUE, FALSE, FALSE);
    CVJournalFrame* journal = CVJournalFrame::GetOfApp();
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(frame->GetJournalPane()->GetJournalFrame(), journal);
    EXPECT_EQ(frame->GetPaneFrame(IDP_MAIN_JOURNAL), nullptr);
    ASSERT_NE(journal->GetViewMain(), nullptr);
    EXPECT_EQ(kez::shell::GetJournalWindow().GetInnerFrame(journal), journal->GetFrameInner());

    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_TRUE(journal->IsActive());
    // The feed without servers attaches nothing; the idle hook finds nothing queued.
    journal->DoToggleBetweenNormalAndRSSFeedMode();
    EXPECT_TRUE(journal->IsFeedMode());
    EXPECT_TRUE(journal->GetAttachedServers().empty());
    EXPECT_FALSE(frame->ProcessJournalOnIdle(0));

    frame->GetJournalPane()->ShowPane(FALSE, FALSE, FALSE);
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_FALSE(journal->IsActive());
    // Shown again, the window prepares the mode it was left in.
    frame->GetJournalPane()->ShowPane(TRUE, FALSE, FALSE);
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_TRUE(journal->IsActive());
    EXPECT_TRUE(journal->IsFeedMode());
    EXPECT_TRUE(KezDebug::GetRecordingErrorReportUi().GetReports().empty());
}

} // namespace
