#include "FakeDeployTaskWindows.h"
#include "MainFrameFixture.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/startup/LocalDeployAgent.h"
#include "support/SleepingCopy.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using kez::shell::EDeployTaskWindow;
using Activation = std::pair<UINT, bool>;

// A main frame whose three deploy-task panes hold the frames of the fake.
class MainFrameDeployTaskPanesTest : public kez::test::MainFrameFixture
{
protected:
    // Installed before the fixture makes the frame.
    kez::test::FakeDeployTaskWindows windows;
};

TEST_F(MainFrameDeployTaskPanesTest, EachWindowIsMadeWhenItsPaneFirstShowsAndHearsItsVisibility)
{
    // Asked for with the panes, in their order, and made only when a pane shows.
    EXPECT_EQ(windows.made, (std::vector<EDeployTaskWindow>{EDeployTaskWindow::eRunning, EDeployTaskWindow::eScheduled,
                                                            EDeployTaskWindow::eFinished}));
    for (CVDeployTasksDockablePaneBase* pane : frame->GetDeployTaskPanes()) {
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->GetDeployTaskFrame(), nullptr);
        EXPECT_EQ(frame->GetPaneFrame(static_cast<UINT>(pane->GetDlgCtrlID())), nullptr);
    }
    frame->UpdatePaneActivity();
    EXPECT_TRUE(windows.activations.empty());

    CVDeployTasksRunningDockablePane* running = frame->GetDeployTasksRunningPane();
    running->ShowPane(TRUE, FALSE, FALSE);
    EXPECT_NE(dynamic_cast<kez::test::CFakeDeployTaskFrame*>(running->GetDeployTaskFrame()), nullptr);
    EXPECT_EQ(frame->GetDeployTasksFinishedPane()->GetDeployTaskFrame(), nullptr);
    // Every idle update tells the made windows, also when nothing changed.
    for (int update = 0; update < 2; ++update)
        frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    running->ShowPane(FALSE, FALSE, FALSE);
    frame->UpdatePaneActivity();
    EXPECT_EQ(windows.activations, (std::vector<Activation>{{IDP_MAIN_DEPLOY_TASKS_RUNNING, true},
                                                            {IDP_MAIN_DEPLOY_TASKS_RUNNING, true},
                                                            {IDP_MAIN_DEPLOY_TASKS_RUNNING, false}}));
    EXPECT_TRUE(KezDebug::GetRecordingErrorReportUi().GetReports().empty());
}

// An agent installed in the folder, whose service runs there.
class CRunningAgent : public kez::shell::ILocalDeployAgent
{
public:
    explicit CRunningAgent(std::wstring folder) : m_folder(std::move(folder))
    {
        m_previous = kez::shell::SetLocalDeployAgent(this);
    }
    ~CRunningAgent() override { kez::shell::SetLocalDeployAgent(m_previous); }
    bool IsInstalled(std::wstring* folder) override
    {
        if (folder)
            *folder = m_folder;
        return true;
    }
    std::wstring GetServiceExecutable() override { return m_folder + kez::shell::kDeployAgentServiceProgram; }

private:
    std::wstring m_folder;
    kez::shell::ILocalDeployAgent* m_previous = nullptr;
};

class CRecordingProperties : public kez::shell::IDeployAgentProperties
{
public:
    CRecordingProperties() { m_previous = kez::shell::SetDeployAgentProperties(this); }
    ~CRecordingProperties() override { kez::shell::SetDeployAgentProperties(m_previous); }
    void DisplayRunningAgentProperties(CWnd* frame) override { online.push_back(frame); }
    void DisplayLocal(CWnd*, const SDeployAgentConfiguration&, const std::vector<SDeployAgentServer>&) override {}
    std::vector<CWnd*> online;

private:
    kez::shell::IDeployAgentProperties* m_previous = nullptr;
};

TEST_F(MainFrameDeployTaskPanesTest, ConfigureDeployAgentGoesToTheRunningWindowEvenBeforeItsPaneShowed)
{
    const std::filesystem::path folder = kez::test::TestEnvironment::MakeTempDir("agent");
    kez::test::SleepingCopy service(folder, "qzagent");
    CRunningAgent agent(folder.wstring() + L"/");
    CRecordingProperties properties;
    ASSERT_TRUE(kez::shell::IsDeployAgentServiceRunning());
    frame->SendMessage(WM_COMMAND, ID_TOOLS_CONFIGURE_DEPLOY_AGENT, 0);
    CWnd* running = frame->GetDeployTasksRunningPane()->GetDeployTaskFrame();
    EXPECT_NE(running, nullptr);
    EXPECT_EQ(properties.online, std::vector<CWnd*>{running});
    EXPECT_TRUE(KezDebug::GetRecordingErrorReportUi().GetReports().empty());
}

// Without the deploy-task views the panes keep their notice frames, and nothing is asked.
using MainFrameDeployTaskNoticesTest = kez::test::MainFrameFixture;

TEST_F(MainFrameDeployTaskNoticesTest, WithoutTheViewsThePanesHoldTheirNotices)
{
    for (CVDeployTasksDockablePaneBase* pane : frame->GetDeployTaskPanes()) {
        const auto id = static_cast<UINT>(pane->GetDlgCtrlID());
        ASSERT_NE(frame->GetPaneFrame(id), nullptr) << id;
        EXPECT_EQ(frame->GetPaneFrame(id)->GetNotice(), kez::shell::GetMainPaneNotice(id));
        EXPECT_EQ(pane->GetDeployTaskFrame(), nullptr);
    }
}

} // namespace
