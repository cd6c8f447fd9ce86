#include "gui/shell/startup/AppErrorReportUi.h"

#include "CountingAbortHook.h"
#include "ShellAppFixture.h"
#include "gui/shell/startup/AbortHook.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using kez::test::ShellAppTest;

using kez::test::CountingHook;

TEST(AppErrorReportUi, WithoutApplicationOrMainWindowItOnlyAnswers)
{
    kez::shell::CAppErrorReportUi ui;
    EXPECT_FALSE(ui.HasApplication());
    EXPECT_FALSE(ui.CloseMainWindow());
    EXPECT_FALSE(ui.IsFatalErrorReported());
    ui.SetFatalErrorReported(true);
    EXPECT_TRUE(ui.IsFatalErrorReported());
    EXPECT_EQ(ui.GetApplicationName(), L"Kez QZ Manager");

    CountingHook hook;
    kez::shell::IAbortHook* previous = kez::shell::SetAbortHook(&hook);
    ui.OnAbort();
    kez::shell::SetAbortHook(previous);
    EXPECT_EQ(hook.calls, 1);
}

TEST(AppErrorReportUi, BoxIsTopMostAndTaskModal)
{
    kez::test::MessageBoxResponder boxes(IDRETRY);
    kez::shell::CAppErrorReportUi ui;
    const KezDebug::SErrorReport report;
    EXPECT_EQ(ui.MessageBox(report, L"text", L"caption", MB_RETRYCANCEL | MB_ICONSTOP), IDRETRY);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"text");
    EXPECT_EQ(boxes.Last().caption, L"caption");
    EXPECT_EQ(boxes.Last().type & (MB_TOPMOST | MB_TASKMODAL), MB_TOPMOST | MB_TASKMODAL);
}

TEST_F(ShellAppTest, FatalReportClosesTheMainWindow)
{
    ASSERT_TRUE(Start());
    kez::shell::CAppErrorReportUi ui;
    EXPECT_TRUE(ui.HasApplication());
    EXPECT_TRUE(ui.CloseMainWindow());
    EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "WM_CLOSE"), 1);
}

} // namespace
