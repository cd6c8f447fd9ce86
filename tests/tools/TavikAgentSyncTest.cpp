// qzagent's Tavik data sync: a file-based task without objects and with "sync Tavik data"
// makes every target's Tavik tables the source's; a task with files does so after its copies.
// A target whose Tavik tables a live session locks is told in the journal and the log. The
// agent is KEZ_QZAGENT_BINARY.

#include "tools/AgentTaskSupport.h"
#include "tools/QzAgentProcess.h"

#include "base/platform/engineapi/TavikTables.h"
#include "support/TavikServerData.h"
#include "support/TestServerRoot.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace std::chrono_literals;

namespace {

using kez::test::kAdminPassword;
using kez::test::kPort;
using kez::test::agent::AgentProcess;
using kez::test::agent::DeployJournal;
using kez::test::agent::LocalServer;
using kez::test::agent::SAgentJournalEntry;
using kez::test::tavik::CountRows;

constexpr std::uint16_t kType = 48;

class TavikAgentSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string failure;
        for (const char* server : {"Source", "Target", "Second"})
            ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(server, failure)) << failure;
        CVDBConstants::DBERROR error;
        kez::test::agent::SEngineSession source;
        ASSERT_TRUE(source.Open("Source", kAdminPassword, kPort, error)) << error.GetText();
        ASSERT_TRUE(source.engine->AddContainer(source.session, CUUID(), "files", 1, m_folder, error));
        ASSERT_TRUE(
            kez::test::agent::MakeFiles(*source.engine, source.session, m_folder, 3, 1024, kType, "a", "scn", error));
        for (auto [session, name] : {std::pair{&m_source, "Source"}, {&m_target, "Target"}, {&m_second, "Second"}})
            ASSERT_TRUE(session->OpenServerAny(name, "LOCALHOST", kPort) &&
                        session->Login("Administrator", kAdminPassword))
                << name;
        kez::tavik::SSourceContent content;
        content.elements = 30;
        content.linksPerElement = 2;
        Fill(m_source, L"Source", content);
        // The second target holds older data of its own, partly to be replaced, partly deleted.
        content.elements = 40;
        content.kinds = 6;
        content.ageStep = 60;
        Fill(m_second, L"Second", content);
        kez::test::agent::WriteAgentSetup(m_agent.Folder(), {"Source"}, {"Source", "Target", "Second"}, kAdminPassword,
                                          kPort);
        ASSERT_TRUE(m_agent.Start({"--task-poll", "100"})) << m_agent.ErrorText();
    }

    static void Fill(CKezDbI& session, const std::wstring& server, const kez::tavik::SSourceContent& content)
    {
        kez::test::tavik::CScopedSessionSource lender(session);
        std::wstring error;
        ASSERT_TRUE(kez::test::tavik::ImportSource(kez::test::TestEnvironment::MakeTempDir("tavik-agent"), content,
                                                   kez::test::tavik::DestinationText(server, kPort), error))
            << kez::utils::ToUtf8(error);
    }

    // Every row of the four data tables (fields with their row UUIDs), by table and row UUID.
    static std::map<std::string, std::map<CUUID, CVDBRow>> TavikData(const CKezDbI& session)
    {
        std::map<std::string, std::map<CUUID, CVDBRow>> data;
        for (std::string_view table : kez::tavik::DataTableNames()) {
            CVDBEngine engine(&session);
            CVDBResult rows;
            const std::string select = "SELECT * FROM [" + std::string(table) + "]";
            EXPECT_NE(engine.ExecuteRQLStatementAndGetDBResult(select.c_str(), rows), -1) << select;
            std::map<CUUID, CVDBRow>& byRow = data[std::string(table)];
            for (CVDBRow& row : rows)
                if (!row.empty())
                    byRow[row.front().GetUUIDRow()] = std::move(row);
        }
        return data;
    }

    // A lock of the server's Tavik tables held by the session, which stays alive.
    static void Lock(const CKezDbI& session)
    {
        const std::string statement = std::string("INSERT [") + kez::tavik::Lock::kSessionID + "], [" +
                                      kez::tavik::Lock::kLockedAt + "], [" + kez::tavik::Lock::kHolder + "] INTO [" +
                                      kez::tavik::Lock::kTable + "] VALUES (" + std::to_string(session.GetSessionID()) +
                                      ", #" + std::to_string(std::time(nullptr)) + "#, 'test')";
        ASSERT_TRUE(kez::test::tavik::Execute(session, statement));
    }

    CVXMLDeployTaskCommand Command(const std::vector<std::string>& targets, bool withFiles) const
    {
        CVXMLDeployTaskCommand command;
        command.SourceServer = LocalServer("Source", kPort);
        for (const std::string& target : targets)
            command.DestinationServers.emplace_back(LocalServer(target, kPort), CUUID(), L"/deployed", true);
        command.Options.CopyMode = SDeployTaskOptions::CopyModeCopyToTargetFolderOnly;
        command.Options.SynchTavikData = 1;
        if (withFiles)
            command.DeployListFiles = {{1, m_folder}};
        return command;
    }

    // Writes the task and waits for its journal entry.
    std::optional<SAgentJournalEntry> Run(const CVXMLDeployTaskCommand& command)
    {
        CDBTask task;
        task.Name = L"Tavik";
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(kez::test::agent::WriteDeployTask(m_source, command, L"Agent1", task, error)) << error.GetText();
        std::optional<SAgentJournalEntry> found;
        kez::test::WaitUntil(
            [&] {
                for (const SAgentJournalEntry& entry : DeployJournal(m_source))
                    if (entry.systemId == task.TaskID)
                        found = entry;
                return found.has_value();
            },
            60s);
        return found;
    }

    std::string AgentLog() const
    {
        std::ifstream in(m_agent.Log());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    kez::test::TestServerRoot m_root{"tavik-agent-sync"};
    AgentProcess m_agent;
    CKezDbI m_source;
    CKezDbI m_target;
    CKezDbI m_second;
    CUUID m_folder;
};

TEST_F(TavikAgentSyncTest, ATavikDataSyncTaskMakesEveryTargetHoldTheSourcesData)
{
    const auto expected = TavikData(m_source);
    ASSERT_GT(expected.at(kez::tavik::DataElement::kTable).size(), 0u);
    ASSERT_NE(TavikData(m_second), expected);

    const std::optional<SAgentJournalEntry> journal = Run(Command({"Target", "Second"}, false));
    ASSERT_TRUE(journal.has_value());
    const SDeployTaskFinishedData& summary = journal->entry.summary;
    EXPECT_EQ(summary.taskStatus, 2) << kez::utils::ToUtf8(summary.text);
    EXPECT_EQ(journal->alertLevel, 10);
    EXPECT_EQ(summary.text, L"Synchronised the Tavik data to 2 of 2 servers.");
    EXPECT_EQ(TavikData(m_target), expected);
    EXPECT_EQ(TavikData(m_second), expected);
    EXPECT_EQ(CountRows(m_target, "SELECT * FROM [tvk_DataElement]"),
              CountRows(m_source, "SELECT * FROM [tvk_DataElement]"));
    // No files went, and no target folder was made for them.
    EXPECT_TRUE(m_target.GetUuidFolder("/deployed").IsNull());
    const std::string log = AgentLog();
    EXPECT_NE(log.find("Tavik data synchronised to Target@LOCALHOST"), std::string::npos) << log;
    EXPECT_NE(log.find("Tavik data synchronised to Second@LOCALHOST"), std::string::npos) << log;
}

TEST_F(TavikAgentSyncTest, AFileTaskSynchronisesTheTavikDataAfterItsCopies)
{
    const std::optional<SAgentJournalEntry> journal = Run(Command({"Target"}, true));
    ASSERT_TRUE(journal.has_value());
    const SDeployTaskFinishedData& summary = journal->entry.summary;
    EXPECT_EQ(summary.taskStatus, 2) << kez::utils::ToUtf8(summary.text);
    EXPECT_EQ(summary.filesProcessed, 3);
    EXPECT_EQ(summary.text, L"Copied 3 of 3 objects to their servers. Synchronised the Tavik data to 1 of 1 servers.");
    EXPECT_FALSE(m_target.GetUuid(m_target.GetUuidFolder("/deployed"), "a0.scn").IsNull());
    EXPECT_EQ(TavikData(m_target), TavikData(m_source));
}

TEST_F(TavikAgentSyncTest, ALockedTargetIsToldAndTheOthersAreSynchronised)
{
    const struct
    {
        const char* name;
        bool lockSecond;
        std::int32_t status;
        const wchar_t* text;
    } cases[] = {
        {"one of two locked", false, 3, L"Synchronised the Tavik data to 1 of 2 servers."},
        {"both locked", true, 135, L"Synchronised the Tavik data to 0 of 2 servers."},
    };
    Lock(m_target);
    const auto before = TavikData(m_target);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lockSecond)
            Lock(m_second);
        const auto second = TavikData(m_second);
        const std::optional<SAgentJournalEntry> journal = Run(Command({"Target", "Second"}, false));
        ASSERT_TRUE(journal.has_value());
        EXPECT_EQ(journal->entry.summary.taskStatus, c.status) << kez::utils::ToUtf8(journal->entry.summary.text);
        EXPECT_EQ(journal->alertLevel, 20);
        EXPECT_EQ(journal->entry.summary.text, c.text);
        std::vector<std::wstring> messages;
        for (const auto& item : journal->entry.errorMessages)
            messages.push_back(item.message);
        ASSERT_EQ(messages.size(), c.lockSecond ? 2u : 1u);
        EXPECT_EQ(messages.front().rfind(L"The Tavik data cannot be synchronised to Target@LOCALHOST: ", 0), 0u)
            << kez::utils::ToUtf8(messages.front());
        EXPECT_EQ(TavikData(m_target), before) << "a locked target is not written";
        if (c.lockSecond)
            EXPECT_EQ(TavikData(m_second), second);
        else
            EXPECT_EQ(TavikData(m_second), TavikData(m_source));
    }
    EXPECT_NE(AgentLog().find("Tavik data not synchronised to Target@LOCALHOST"), std::string::npos);
}

} // namespace
