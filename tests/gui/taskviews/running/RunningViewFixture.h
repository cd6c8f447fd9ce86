#pragma once

// The running-tasks list in a small frame of its own with a status bar, its panes replaced by
// records of what the list tells them, the console logged in to the embedded servers "Source"
// and "Target", and a qzagent process ("Agent1") that runs the deploy tasks stored on "Source".

#include "base/deploy/connection/DeployAgentTCPCommunication.h"
#include "base/deploy/protocol/DeployAgentCommands.h"
#include "gui/controls/FMFCStatusBar.h"
#include "gui/shell/panes/FrameWndBase.h"
#include "gui/tasks/DeploySheetFixture.h"
#include "gui/taskviews/running/DeployTasksRunningView.h"
#include "gui/taskviews/running/ThreadGetActualInfoForRunningTasks.h"
#include "support/MessageBoxResponder.h"
#include "tools/AgentTaskSupport.h"
#include "tools/QzAgentProcess.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kez::taskviews::test {

// What the list told its panes and the sheet it opened.
struct SRunningViewLinks
{
    // Null while the frame is being created, so the list has to cope with a missing status bar
    // during that time.
    CFMFCStatusBar* statusBar = nullptr;
    // A test can set this to false to run the list as if there were no details pane;
    // GetDetailsPane returns null in both cases.
    bool hasDetails = true;
    // The task the details pane shows.
    std::wstring shownAgent;
    // 0 together with an empty agent name means that the pane shows nothing; DetailsClear goes
    // back to that state.
    std::uint32_t shownTid = 0;
    // Only the thread ids of the received infos, in the order they came.
    std::vector<std::uint32_t> advancedInfos;
    std::vector<int> states;
    std::vector<int> pauses;
    int clears = 0;
    // (agent, polling, release) in order.
    std::vector<std::tuple<std::wstring, bool, bool>> pollingStatus;
    // (server id, task, editable).
    std::vector<std::tuple<std::uint16_t, CUUID, bool>> sheets;
    bool followsStoredPauseFlag = false;
    // Without a value, GetAgentClockDifference reports that the difference is not known.
    std::optional<std::int64_t> clockDifference;
    // The events-log lines about agents: "agent: text".
    std::vector<std::wstring> agentLines;
};

// The pane getters return null, so whatever the list tells its panes has to go through the hooks
// below.
class CTestRunningView : public CVDeployTasksRunningView
{
public:
    // One pointer serves all views of the class, so only one fixture can use it at a time.
    static inline SRunningViewLinks* links = nullptr;

protected:
    // Accepts a null links, as HasDetailsPane and LogAgentLine do. The other hooks that use the
    // pointer need it to be set.
    CFMFCStatusBar* GetStatusBar() override { return links ? links->statusBar : nullptr; }
    CVDeployTasksRunningViewFilter* GetAgentsPane() override { return nullptr; }
    CVDeployTasksRunningViewDetails* GetDetailsPane() override { return nullptr; }
    bool HasDetailsPane() override { return links && links->hasDetails; }
    void TellPollingStatus(CVDeployTasksRunningViewFilter*, const std::wstring& agentName, bool polling,
                           bool release) override
    {
        links->pollingStatus.emplace_back(agentName, polling, release);
    }
    bool DetailsShowsTask(const std::wstring& agentName, std::uint32_t tid) override
    {
        // Both parts are compared, because two agents can have tasks with the same thread id.
        return links->shownTid == tid && links->shownAgent == agentName;
    }
    void DetailsSet(const CRowDeployTaskRunning& row) override
    {
        links->shownAgent = row.GetAgentName();
        links->shownTid = row.GetThreadId();
    }
    void DetailsClear() override
    {
        // Counted as well, so a test can tell a pane that was cleared from one that never showed a
        // task.
        ++links->clears;
        links->shownAgent.clear();
        links->shownTid = 0;
    }
    void DetailsOnAdvancedInfo(const CRowDeployAgent::STaskAdvancedInfoEx& info) override
    {
        links->advancedInfos.push_back(info.threadId);
    }
    void DetailsOnStateChanged(int state) override { links->states.push_back(state); }
    void DetailsOnPausedChanged(int pauseReason) override { links->pauses.push_back(pauseReason); }
    void ShowTaskPropertySheet(std::uint16_t serverId, const CUUID& taskUUID, bool editable) override
    {
        links->sheets.emplace_back(serverId, taskUUID, editable);
    }
    bool GetAgentClockDifference(const std::wstring&, std::int64_t& difference) override
    {
        if (!links->clockDifference)
            return false;
        difference = *links->clockDifference;
        return true;
    }
    bool AgentFollowsStoredPauseFlag(const std::wstring&) override { return links->followsStoredPauseFlag; }
    void LogAgentLine(const std::wstring& agentName, const std::wstring& text) override
    {
        if (links)
            links->agentLines.push_back(agentName + L": " + text);
    }
};

// Adds nothing but the view's type, through which GetViewTyped returns a CTestRunningView.
class CTestRunningFrame : public CVFrameWnd<CTestRunningView>
{
};

class RunningViewFixture : public kez::tasks::test::DeploySheetFixture
{
protected:
    void SetUp() override
    {
        DeploySheetFixture::SetUp();
        // A failed ASSERT leaves only the base's own SetUp, so its outcome is checked here before
        // the engine and the admin connection are used.
        if (HasFatalFailure())
            return;
        // Set before Create, because creating the frame also creates the view, whose hooks may ask
        // for the record at once.
        CTestRunningView::links = &links;
        runningFrame = new CTestRunningFrame;
        ASSERT_TRUE(runningFrame->Create(nullptr, L"Running", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 400), nullptr,
                                         nullptr, 0, nullptr));
        view = runningFrame->GetViewTyped();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(statusBar.Create(runningFrame, 0x56008202, 630));
        const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
        ASSERT_TRUE(statusBar.SetIndicators(indicators, 3));
        // Handed over only when the bar has its three panes, so the list never writes into a pane
        // that does not exist yet.
        links.statusBar = &statusBar;
        // Two files with content for the agent to copy.
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->AddContainer(admin, CUUID(), "run", 1, runFolder, error)) << error.GetText();
        ASSERT_TRUE(kez::test::agent::MakeFiles(*engine, admin, runFolder, 2, 4096, kTypeScene, "f", "scn", error))
            << error.GetText();
        kez::test::agent::WriteAgentSetup(agent.Folder(), {"Source"}, {"Source", "Target"}, kez::test::kAdminPassword,
                                          kez::test::kPort);
    }

    void TearDown() override
    {
        // TearDown also runs after a SetUp that failed early, so there may be no frame. As in MFC,
        // a frame ends with DestroyWindow and not with delete; the pointers are dropped because
        // they no longer lead anywhere.
        if (runningFrame)
            runningFrame->DestroyWindow();
        runningFrame = nullptr;
        view = nullptr;
        // Reset only after the window is gone, since the list can still call its hooks while it is
        // being destroyed.
        CTestRunningView::links = nullptr;
        if (agentStarted)
            agent.Stop();
        DeploySheetFixture::TearDown();
    }

    // The agent with its objects copied slowly (ms each), watched by the list.
    void StartAndWatch(int delayMs = 300)
    {
        ASSERT_TRUE(agent.Start({"--task-poll", "50", "--faults", "OBJECT=delay:" + std::to_string(delayMs)}))
            << agent.ErrorText();
        // Set right after the start, so that TearDown stops the process even if one of the
        // assertions below leaves this method early.
        agentStarted = true;
        ASSERT_TRUE(view->InitiatePollingOfOneDeployAgent(nullptr, Address(), L"Agent1"));
        // The polling thread may not be there yet or not running yet, so both are awaited;
        // FindPollingThread gives null in the first case.
        ASSERT_TRUE(RunUntil([&] {
            CVThreadGetActualInfoForRunningTasks* thread = view->FindPollingThread(L"Agent1");
            return thread && thread->IsRunning();
        }));
        // The agents pane subscribes the connection to the agent's events.
        ASSERT_TRUE(CDeployAgentTCPCommunication::Instance()->GetManager().Send(
            Address(), BuildCommandSetReceiveEvents(1, 1), CDeployAgentTCPCommunicationManager::kSendTimeoutMs));
    }

    ACE_INET_Addr Address() const { return ACE_INET_Addr(agent.TcpPort(), "127.0.0.1"); }

    static bool RunUntil(const std::function<bool()>& condition, int timeoutMs = 30000)
    {
        // Keeps the GUI loop running while it waits. A plain sleep would hold back the messages
        // that bring news to the list. Returns false when the time is up.
        return kez::ui::test::RunLoopUntil(condition, timeoutMs);
    }

    // A once-immediate task of the agent from Source to Target: the two files of the source
    // folder.
    CDBTask WriteAgentTask(const std::wstring& name = L"Deploy", const char* targetServer = "Target")
    {
        CVXMLDeployTaskCommand command;
        command.SourceServer = kez::test::agent::LocalServer("Source", kez::test::kPort);
        command.DestinationServers.emplace_back(kez::test::agent::LocalServer(targetServer, kez::test::kPort), CUUID(),
                                                L"/deploy/in", true);
        command.Options.CopyMode = SDeployTaskOptions::CopyModeCopyToTargetFolderOnly;
        command.DeployListFiles = {{1, runFolder}};
        CDBTask task;
        task.Name = name;
        CVDBConstants::DBERROR error;
        // Only EXPECT is possible in a method that returns a value: on an error the failure is
        // recorded and the task is returned all the same.
        EXPECT_TRUE(kez::test::agent::WriteDeployTask(*source, command, L"Agent1", task, error)) << error.GetText();
        return task;
    }

    // Reads the journal on the source server again and again until the task has an entry, and
    // returns an empty optional when RunUntil gives up. If several entries belong to the task, the
    // last one read wins, as the loop does not stop at the first.
    std::optional<kez::test::agent::SAgentJournalEntry> WaitForJournal(const CUUID& task)
    {
        std::optional<kez::test::agent::SAgentJournalEntry> found;
        RunUntil([&] {
            for (const auto& entry : kez::test::agent::DeployJournal(*source))
                if (entry.systemId == task)
                    found = entry;
            return found.has_value();
        });
        return found;
    }

    CRowDeployTaskRunning* RowAt(std::uint64_t index) const
    {
        // Null if the row is of another type, so callers should check the result before using it.
        return dynamic_cast<CRowDeployTaskRunning*>(view->GetList().GetRowAt(index));
    }
    std::size_t RowCount() const { return view->GetList().GetRowCount(); }
    std::wstring PaneText(int pane) const { return statusBar.GetPaneText(pane); }

    void Select(std::uint64_t index)
    {
        // Rows chosen earlier are dropped first, so that the given row ends up as the only
        // selected one.
        view->GetList().DeselectAllRows();
        view->GetList().SelectRowAt(index, true, false);
    }

    // A member, so each test begins with an empty record.
    SRunningViewLinks links;
    CTestRunningFrame* runningFrame = nullptr;
    CTestRunningView* view = nullptr;
    CFMFCStatusBar statusBar;
    kez::test::agent::AgentProcess agent;
    bool agentStarted = false;
    CUUID runFolder;
};

} // namespace kez::taskviews::test
