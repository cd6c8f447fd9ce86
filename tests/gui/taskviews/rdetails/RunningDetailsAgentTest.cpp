// The details pane fed from a qzagent that runs a real deploy task to two servers: the agent's
// running-task record, then its advanced information (answer 412) as the running view passes
// them on. The agent is KEZ_QZAGENT_BINARY.

#include "tools/AgentAnswers.h"
#include "tools/AgentTaskSupport.h"
#include "tools/QzAgentProcess.h"

#include "base/deploy/protocol/DeployAgentCommands.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/taskviews/agents/RowDeployAgentRecords.h"
#include "gui/taskviews/rdetails/RunningDetailsWindows.h"
#include "gui/taskviews/running/DeployTasksRunningViewDetails.h"
#include "support/TestServerRoot.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Details = CVDeployTasksRunningViewDetails;
using kez::test::kAdminPassword;
using kez::test::kPort;
using kez::test::agent::AgentConnection;
using kez::test::agent::AgentProcess;
using kez::test::agent::LocalServer;
using kez::test::agent::ReadAnswer;

// Runs a real deploy task on an agent process and checks what the details pane shows of it at each
// stage. SetUp creates three servers, a folder of files and the agent's settings, then the
// windows; the test starts the agent, stores the task and reads the agent's event lines until the
// run is deploying. It fills the pane from the started record, then twice from the advanced
// information asked for on a second connection. The view's clock is the member now, moved by hand,
// so elapsed times are exact although the run takes real time.
constexpr std::uint16_t kType = 48;
// The expected texts depend on this number: each destination has a total of 4, and the run over
// two destinations has 4 + 4 = 8. A change here needs the literals L"4" and L"8" in the test
// changed too.
constexpr std::size_t kFiles = 4;
const std::wstring kAgentName = L"Agent1";

class RunningDetailsAgentTest : public ::testing::Test, protected kez::taskviews::test::RunningDetailsWindows
{
protected:
    // The order matters: the servers must exist before a session can open on one, the container
    // gives m_folder its id before files go into it, and the agent's settings are written before
    // the test starts the agent.
    void SetUp() override
    {
        std::string failure;
        for (const char* server : {"Source", "Target", "Second"})
            ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(server, failure)) << failure;
        CVDBConstants::DBERROR error;
        kez::test::agent::SEngineSession source;
        ASSERT_TRUE(source.Open("Source", kAdminPassword, kPort, error)) << error.GetText();
        ASSERT_TRUE(source.engine->AddContainer(source.session, CUUID(), "files", 1, m_folder, error));
        ASSERT_TRUE(kez::test::agent::MakeFiles(*source.engine, source.session, m_folder, kFiles, 4096, kType, "a",
                                                "scn", error))
            << error.GetText();
        ASSERT_TRUE(m_source.OpenServerAny("Source", "LOCALHOST", kPort) &&
                    m_source.Login("Administrator", kAdminPassword));
        kez::test::agent::WriteAgentSetup(m_agent.Folder(), {"Source"}, {"Source", "Target", "Second"}, kAdminPassword,
                                          kPort);

        // Set before the view exists, because the view's clock reads this member.
        now = 1700000000;
        ASSERT_NO_FATAL_FAILURE(CreateWindows(false));
    }
    void TearDown() override { DestroyWindows(); }

    // A control that does not exist gives an empty text, so a wrong id shows up as a failed
    // comparison and not as a crash.
    std::wstring Text(UINT id) const
    {
        std::wstring text;
        if (CWnd* control = view->GetDlgItem(static_cast<int>(id)))
            control->GetWindowText(text);
        return text;
    }

    // The agent's advanced information of the run, as the running view hands it on.
    std::optional<CRowDeployAgent::STaskAdvancedInfoEx> AskAdvancedInfo(AgentConnection& commands,
                                                                        std::uint32_t threadId)
    {
        // Asks and waits on the given connection. An answer that cannot be read as 412 gives no
        // value, which the callers check before they use the statistics.
        const auto info = ReadAnswer<STaskAdvancedInfo>(commands.Ask(BuildCommandGetTaskAdvancedInfo(threadId)), 412,
                                                        eParamTaskAdvancedInfo);
        if (!info)
            return std::nullopt;
        return CRowDeployAgent::STaskAdvancedInfoEx(*info, kAgentName);
    }

    // Declared before the agent and the database connection, so it is destroyed after both of
    // them.
    kez::test::TestServerRoot m_root{"running-details"};
    AgentProcess m_agent;
    CKezDbI m_source;
    CUUID m_folder;
};

TEST_F(RunningDetailsAgentTest, ShowsTheProgressOfARealRunPerDestinationServer)
{
    AgentConnection events;
    AgentConnection commands;
    // The delay keeps the run going while two reports are asked for; the second must show more
    // copied files than the first.
    ASSERT_TRUE(m_agent.StartAndOpen(events, {"--task-poll", "100", "--faults", "OBJECT=delay:300"}));
    ASSERT_TRUE(m_agent.Open(commands));
    ASSERT_EQ(events.Ask("207 1"), std::optional<std::string>("205 0"));

    CVXMLDeployTaskCommand command;
    command.SourceServer = LocalServer("Source", kPort);
    // This order is the order of the server lines checked below, Target first and Second after it.
    for (const char* target : {"Target", "Second"})
        command.DestinationServers.emplace_back(LocalServer(target, kPort), CUUID(), L"/deployed", true);
    command.Options.CopyMode = SDeployTaskOptions::CopyModeCopyToTargetFolderOnly;
    command.DeployListFiles = {{1, m_folder}};
    CDBTask task;
    task.Name = L"Nightly";
    CVDBConstants::DBERROR error;
    // Storing the task is enough to get it run: no start command is sent, the agent finds it by
    // its own polling.
    ASSERT_TRUE(kez::test::agent::WriteDeployTask(m_source, command, kAgentName, task, error)) << error.GetText();

    // Started (600), then deploying its objects (601).
    std::optional<SRunningTask> started;
    // Lines other than 600 are skipped. Each read has its own limit of 60 seconds, and a read that
    // yields nothing fails the test instead of looping on.
    while (!started) {
        const std::optional<std::string> line = events.Read(60s);
        ASSERT_TRUE(line.has_value());
        started = ReadAnswer<SRunningTask>(line, 600, eParamRunningTask);
    }
    ASSERT_EQ(started->taskUUID, task.TaskID);
    for (bool deploying = false; !deploying;) {
        const std::optional<std::string> line = events.Read(60s);
        ASSERT_TRUE(line.has_value());
        deploying = ReadAnswer<STaskDeployStarted>(line, 601, eParamTaskDeployStarted).has_value();
    }

    SRunningTaskDetails shown;
    shown.agentName = kAgentName;
    shown.threadId = started->threadId;
    shown.taskUUID = started->taskUUID;
    // Taken from the view's clock and not from the agent's record, so the running time is exactly
    // 5 seconds.
    shown.started = now - 5;
    shown.type = started->taskType;
    shown.state = 2;
    shown.name = started->name;
    shown.sourceServer = started->sourceServerBeforeAt + L"@" + started->sourceServerAfterAt;
    shown.owner = started->owner;
    view->Set(shown);
    EXPECT_EQ(Text(Details::kIdName), L"Nightly");
    EXPECT_EQ(Text(Details::kIdRunningSince), L"5s");

    // The first report makes one line per destination, in the agent's order.
    const auto first = AskAdvancedInfo(commands, started->threadId);
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(first->destinationStats.size(), 2u);
    view->OnAdvancedInfo(*first);
    EXPECT_EQ(Text(Details::kIdFirstServerLine), L"Target:");
    EXPECT_EQ(Text(Details::kIdFirstServerLine + 7), L"Second:");
    // The pane's overall count must be the sum over the destinations, so the loop adds up what
    // each line shows.
    std::int64_t done = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        const SDestinationServerStats& stats = first->destinationStats[i];
        const UINT line = Details::kIdFirstServerLine + 7 * static_cast<UINT>(i);
        EXPECT_EQ(Text(line + Details::eLineProcessed), KezUtilities::FormatNumber(stats.counter1));
        EXPECT_EQ(Text(line + Details::eLineTotal), L"4");
        done += stats.counter1;
    }
    EXPECT_EQ(Text(Details::kIdProcessed), KezUtilities::FormatNumber(done));
    EXPECT_EQ(Text(Details::kIdTotal), L"8");

    // Once the run has copied more, the next report gives an estimate (or the end).
    std::optional<CRowDeployAgent::STaskAdvancedInfoEx> later;
    ASSERT_TRUE(kez::test::WaitUntil(
        [&] {
            later = AskAdvancedInfo(commands, started->threadId);
            return later && later->destinationStats.size() == 2 &&
                   later->destinationStats[0].counter1 > first->destinationStats[0].counter1;
        },
        60s));
    // Without this step both reports would carry the same time, and no rate can be formed from
    // zero elapsed seconds.
    now += 10;
    view->OnAdvancedInfo(*later);
    const std::wstring timeLeft = Text(Details::kIdFirstServerLine + Details::eLineTimeLeft);
    // Both results are right, depending on how far the real run got: an estimate starts with "~ ",
    // while a destination with all its files copied reads as finished.
    EXPECT_TRUE(timeLeft.rfind(L"~ ", 0) == 0 || timeLeft == L"Copying finished") << kez::utils::ToUtf8(timeLeft);
    EXPECT_EQ(Text(Details::kIdFirstServerLine + Details::eLineProcessed),
              KezUtilities::FormatNumber(later->destinationStats[0].counter1));

    // The run ends (602); the view empties the pane.
    for (bool finished = false; !finished;) {
        const std::optional<std::string> line = events.Read(60s);
        ASSERT_TRUE(line.has_value());
        const auto end = ReadAnswer<STaskFinished>(line, 602, eParamTaskFinished);
        // Only the end of this run counts; a 602 with another thread id is read past.
        finished = end && end->threadId == started->threadId;
    }
    // Called by hand, because the events are read by the test here and not by a running view that
    // would pass them on.
    view->Clear();
    EXPECT_TRUE(view->GetServerLineNames().empty());
    EXPECT_EQ(m_agent.Stop(), 0);
}

} // namespace
