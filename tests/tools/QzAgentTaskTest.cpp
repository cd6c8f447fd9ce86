// qzagent runs the deploy tasks of the servers it serves: it reads their rows and commands,
// copies through the client library, several tasks at once, tells the consoles with events 600
// to 604 (each logged with its monotonic stamp), takes the consoles' commands for each run, and
// leaves the journal entry that the console's readers read back. The agent is
// KEZ_QZAGENT_BINARY, the servers' checks KEZ_QZSERVER_BINARY.

#include "tools/AgentAnswers.h"
#include "tools/AgentTaskSupport.h"
#include "tools/QzAgentProcess.h"

#include "base/deploy/protocol/DeployAgentCommands.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "qzagent/AgentState.h"
#include "support/TestServerRoot.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using kez::test::kAdminPassword;
using kez::test::kPort;
using kez::test::agent::AgentConnection;
using kez::test::agent::AgentProcess;
using kez::test::agent::DeployJournal;
using kez::test::agent::LocalServer;
using kez::test::agent::ReadAnswer;
using kez::test::agent::SAgentJournalEntry;

// The type code given to every file created in SetUp and to the single file's entry in the
// command. The tests that tamper with a command look for this number in its text.
constexpr std::uint16_t kType = 48;
constexpr std::size_t kFileSize = 4096;

struct SFile
{
    std::string path;
    CCRC64 checksum;
};

// Gives each test its own servers, a set of source files and an agent that is set up but not yet
// started. Each test chooses the agent's options and decides whether tasks are written before or
// after the start.
class QzAgentTaskTest : public ::testing::Test
{
protected:
    // Builds the source tree: a0 to a3.scn in /proj/files, b0 and b1.jpg in /proj/files/sub, and
    // c0.jpg in /other. A command for the folder and the single file therefore covers 4 + 2 + 1 =
    // 7 objects, the count that most tests expect.
    void SetUp() override
    {
        std::string failure;
        for (const char* server : {"Source", "Target", "Second"})
            ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(server, failure)) << failure;
        CVDBConstants::DBERROR error;
        kez::test::agent::SEngineSession source;
        ASSERT_TRUE(source.Open("Source", kAdminPassword, kPort, error)) << error.GetText();
        CUUID project;
        ASSERT_TRUE(source.engine->AddContainer(source.session, CUUID(), "proj", 2, project, error));
        // The folder's UUID lands in m_folder, which Command later puts in the deploy list.
        ASSERT_TRUE(source.engine->AddContainer(source.session, project, "files", 1, m_folder, error));
        CUUID sub;
        ASSERT_TRUE(source.engine->AddContainer(source.session, m_folder, "sub", 1, sub, error));
        CUUID other;
        ASSERT_TRUE(source.engine->AddContainer(source.session, CUUID(), "other", 1, other, error));
        ASSERT_TRUE(kez::test::agent::MakeFiles(*source.engine, source.session, m_folder, 4, kFileSize, kType, "a",
                                                "scn", error));
        ASSERT_TRUE(
            kez::test::agent::MakeFiles(*source.engine, source.session, sub, 2, kFileSize, kType, "b", "jpg", error));
        ASSERT_TRUE(
            kez::test::agent::MakeFiles(*source.engine, source.session, other, 1, kFileSize, kType, "c", "jpg", error));
        // This session stays open for the whole test. Tasks are written and the journal is read
        // through it.
        ASSERT_TRUE(Login(m_source, "Source"));
        // The single file lies outside /proj, so that it reaches a target only through its own
        // entry and not through the folder's.
        m_single = m_source.GetUuid(other, "c0.jpg");
        ASSERT_FALSE(m_single.IsNull());
        // The first list names the server whose tasks the agent runs, the second the servers it
        // can log in to. The agent reads its setup from this folder, so it must be written before
        // the agent starts.
        kez::test::agent::WriteAgentSetup(m_agent.Folder(), {"Source"}, {"Source", "Target", "Second"}, kAdminPassword,
                                          kPort);
    }

    static bool Login(CKezDbI& session, const char* server)
    {
        return session.OpenServerAny(server, "LOCALHOST", kPort) && session.Login("Administrator", kAdminPassword);
    }

    // A deploy task of the agent: from Source to the targets, into folder.
    CVXMLDeployTaskCommand Command(const std::vector<std::string>& targets,
                                   const std::wstring& folder = L"/deployed/here") const
    {
        CVXMLDeployTaskCommand command;
        command.SourceServer = LocalServer("Source", kPort);
        for (const std::string& target : targets)
            command.DestinationServers.emplace_back(LocalServer(target, kPort), CUUID(), folder, true);
        // This mode puts every file directly in the target folder, without its source path:
        // /proj/files/sub/b0.jpg arrives as /deployed/here/b0.jpg.
        command.Options.CopyMode = SDeployTaskOptions::CopyModeCopyToTargetFolderOnly;
        // Type 1 marks the entry as a folder, whose content is deployed with its subfolders unless
        // a test turns that off. The other entry names one file by its own type.
        command.DeployListFiles = {{1, m_folder}, {kType, m_single}};
        return command;
    }

    // Stores the command as a task row on Source and returns the task with the TaskID by which the
    // tests follow it. A failed write is reported but does not end the test, since a function that
    // returns a value cannot use ASSERT.
    CDBTask Write(const CVXMLDeployTaskCommand& command, const std::wstring& host = L"Agent1")
    {
        CDBTask task;
        task.Name = L"Deploy";
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(kez::test::agent::WriteDeployTask(m_source, command, host, task, error)) << error.GetText();
        return task;
    }

    // Reads the console's lines until the event with the code for the thread id (any with 0)
    // comes; nullopt when none came in time.
    static std::optional<std::string> WaitEvent(AgentConnection& console, int code, std::uint32_t threadId = 0)
    {
        // The space belongs to the prefix, so that the code has to match as a whole.
        const std::string prefix = std::to_string(code) + " ";
        for (;;) {
            // The 60 seconds count for each line, not for the whole wait. Lines that do not match
            // are consumed and gone, so callers have to wait for events in the order in which they
            // arrive.
            std::optional<std::string> line = console.Read(60s);
            if (!line ||
                (line->rfind(prefix, 0) == 0 && (threadId == 0 || std::stoul(line->substr(prefix.size())) == threadId)))
                return line;
        }
    }

    // The thread id of the run that event 600 lists for the task, once it comes.
    static std::uint32_t WaitStarted(AgentConnection& console, const CUUID& task)
    {
        for (;;) {
            // A timeout and an unreadable record both come out as nullopt, and the caller gets 0,
            // which the tests treat as no run. Start events of other tasks are skipped and are
            // lost to later waits.
            const std::optional<SRunningTask> started =
                ReadAnswer<SRunningTask>(WaitEvent(console, 600), 600, eParamRunningTask);
            if (!started)
                return 0;
            if (started->taskUUID == task)
                return started->threadId;
        }
    }

    // Changes just the pause flag of the stored task. The row is read first, and a task that
    // cannot be read is not updated.
    bool StorePaused(const CUUID& task, bool paused)
    {
        CDBTask::CPaused flag(task);
        if (!flag.Read(&m_source))
            return false;
        flag.Paused = paused ? 1 : 0;
        return flag.Update(&m_source);
    }

    // The journal entry of the task, once the agent left one.
    std::optional<SAgentJournalEntry> WaitForJournal(const CUUID& task, std::chrono::seconds wait = 60s)
    {
        // Stays empty until an entry with the task's id appears, and is returned empty when the
        // time runs out. If the journal holds several entries for the task, the last one listed
        // wins.
        std::optional<SAgentJournalEntry> found;
        kez::test::WaitUntil(
            [&] {
                for (const SAgentJournalEntry& entry : DeployJournal(m_source))
                    if (entry.systemId == task)
                        found = entry;
                return found.has_value();
            },
            wait);
        return found;
    }

    // Every file below the folder of the server, by path.
    static std::map<std::string, CCRC64> Files(const char* server, const std::string& folder)
    {
        // An empty map can mean an empty folder, a missing folder or a failed login. Each call
        // opens its own session, so the listing does not depend on the state of m_source.
        std::map<std::string, CCRC64> files;
        CKezDbI session;
        if (!Login(session, server))
            return files;
        // The root has no folder UUID to look up. The null UUID stands for it, and for any other
        // folder a null UUID means that it does not exist.
        const CUUID top = folder == "/" ? CUUID() : session.GetUuidFolder(folder.c_str());
        if (folder != "/" && top.IsNull())
            return files;
        std::vector<std::pair<std::string, CUUID>> found;
        session.EnumTree(
            top,
            [&found](const char* path, const VDBFD* record, void*) {
                // The root's path is already a slash, so it is dropped before the name is added.
                // Otherwise a file there would be listed as //name.
                found.emplace_back((std::string(path) == "/" ? std::string() : std::string(path)) + "/" + record->name,
                                   record->uuid);
                return true;
            },
            nullptr, CKezDbI::eRequestName | CKezDbI::eRequestType, 4, -1, nullptr);
        // The checksums are fetched after the enumeration has ended, in a second pass over the
        // collected UUIDs.
        for (const auto& [path, uuid] : found)
            files[path] = CVDBFile(&session).GetCheckSum(uuid);
        return files;
    }

    // Reduces the paths to bare names, so that trees with different layouts can be compared. Two
    // files of the same name would collapse into one entry; the names made in SetUp all differ.
    static std::map<std::string, CCRC64> Checksums(const std::map<std::string, CCRC64>& files)
    {
        std::map<std::string, CCRC64> byName;
        for (const auto& [path, sum] : files)
            byName[path.substr(path.rfind('/') + 1)] = sum;
        return byName;
    }

    // Runs the server binary's check command on the server and counts exit status 0 as sound. The
    // password goes in through standard input, and the output goes to a file in the temporary
    // folder.
    static bool Sound(const char* server)
    {
        const std::filesystem::path folder = kez::test::TestEnvironment::MakeTempDir("check");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the shell opens it.
        std::ofstream(folder / "in") << kAdminPassword << "\n";
        const std::string command = std::string(KEZ_QZSERVER_BINARY) + " check " + server + " < " +
                                    (folder / "in").string() + " > " + (folder / "out").string() + " 2>&1";
        return std::system(command.c_str()) == 0;
    }

    // Members are destroyed in reverse order: the session goes first, then the agent, and the
    // server root last. Keep the root declared ahead of those that use its servers.
    kez::test::TestServerRoot m_root{"agent-tasks"};
    AgentProcess m_agent;
    CKezDbI m_source;
    CUUID m_folder;
    CUUID m_single;
};

TEST_F(QzAgentTaskTest, RunsATaskTellsTheConsoleAndLeavesItsJournalEntry)
{
    AgentConnection console;
    ASSERT_TRUE(m_agent.StartAndOpen(console, {"--task-poll", "100"}));
    // Switches on the events for this connection. The answer has to be in before the task is
    // written, or the start event could pass unseen.
    ASSERT_EQ(console.Ask("207 1"), std::optional<std::string>("205 0"));
    const CDBTask task = Write(Command({"Target"}));

    // Started, deploying seven objects, finished.
    std::vector<std::string> events;
    // Collects every line up to the end of the run. The check for empty comes first because back()
    // needs an element.
    while (events.empty() || events.back().rfind("602 ", 0) != 0) {
        const std::optional<std::string> line = console.Read(60s);
        ASSERT_TRUE(line.has_value()) << "events so far: " << events.size();
        events.push_back(*line);
    }
    // Exactly three lines are allowed, so an event sent twice fails here as well.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].rfind("600 ", 0), 0u) << events[0];
    EXPECT_NE(events[0].find(task.TaskID.ToString()), std::string::npos) << events[0];
    EXPECT_EQ(events[1].rfind("601 ", 0), 0u) << events[1];
    EXPECT_NE(events[1].find(",7,"), std::string::npos) << events[1];
    // The end event carries the same status 2 that the journal entry shows below.
    EXPECT_NE(events[2].find(",2"), std::string::npos) << events[2];

    const std::optional<SAgentJournalEntry> journal = WaitForJournal(task.TaskID);
    ASSERT_TRUE(journal.has_value());
    const SDeployTaskFinishedData& summary = journal->entry.summary;
    // A successful run is logged at level 10. The other tests expect 20 for runs that end with
    // problems or are refused.
    EXPECT_EQ(journal->alertLevel, 10);
    EXPECT_EQ(summary.taskId, task.TaskID);
    EXPECT_EQ(summary.taskStatus, 2) << kez::utils::ToUtf8(summary.text);
    EXPECT_EQ(summary.filesProcessed, 7);
    // Seven files of 4096 bytes make 28672.
    EXPECT_EQ(summary.bytesProcessedSuccess, static_cast<std::int64_t>(7 * kFileSize));
    EXPECT_EQ(summary.bytesProcessedNoSuccess, 0);
    EXPECT_EQ(summary.taskName, L"Deploy");
    EXPECT_EQ(summary.host, L"Agent1");
    EXPECT_EQ(summary.sourceServer, L"Source@LOCALHOST");
    EXPECT_EQ(summary.taskOwner, L"Administrator");
    EXPECT_LE(summary.startTime, summary.endTime);
    EXPECT_TRUE(journal->entry.unsuccessfulFiles.empty());

    // Every file, the subfolder's too, in the target folder with the source's content.
    const std::map<std::string, CCRC64> copied = Files("Target", "/deployed/here");
    // This lists only the six files below /proj/files. The seventh copy comes from /other and is
    // checked by name after the loop.
    const std::map<std::string, CCRC64> sources = Checksums(Files("Source", "/proj/files"));
    ASSERT_EQ(copied.size(), 7u);
    for (const auto& [name, sum] : sources) {
        ASSERT_EQ(copied.count("/deployed/here/" + name), 1u) << name;
        EXPECT_EQ(copied.at("/deployed/here/" + name), sum) << name;
    }
    EXPECT_EQ(copied.count("/deployed/here/c0.jpg"), 1u);

    // A once task with cleanup goes after its run.
    EXPECT_TRUE(kez::test::WaitUntil(
        [&] {
            CDBTask read;
            read.TaskID = task.TaskID;
            CVDBConstants::DBERROR error;
            // A failed read alone is not enough. Only the error that says the task does not exist
            // proves that the row is gone, and not that the read failed for some other reason.
            return !CDBTask::ReadTask(&m_source, read, error) && CDBTask::IsTaskDoesNotExistError(error);
        },
        20s));
    EXPECT_EQ(m_agent.Stop(), 0);
}

TEST_F(QzAgentTaskTest, TaskKindsAndOrders)
{
    // One kind of command: how the usual command is changed, where it goes and how it must end.
    // The expected paths are everything on the target server from its root, not just what this
    // case adds.
    struct SCase
    {
        const char* name;
        std::function<void(CVXMLDeployTaskCommand&)> change;
        const char* target;
        std::int32_t status;
        std::set<std::string> expected; // paths on the target
        const wchar_t* message = nullptr;
    };
    // The order matters for the cases that share a server. The last one expects c0.jpg on Third
    // because the case before it copied that file there, and it must add nothing.
    const SCase cases[] = {
        {"search-based, rebuilding the original structure",
         [](CVXMLDeployTaskCommand& command) {
             // The file list is emptied and the pattern alone selects. The *.jpg files are c0, b0
             // and b1, and with the original structure they keep their source paths, so
             // /deployed/here does not appear.
             command.Options.DeployMode = SDeployTaskOptions::DeployModeSearchBased;
             command.Options.CopyMode = SDeployTaskOptions::CopyModeRebuildOriginalStructure;
             command.DeployListFiles.clear();
             SDeployTaskSearchEntry entry;
             entry.Name = L"*.jpg";
             command.DeployListSearch = {entry};
         },
         "Target",
         2,
         {"/other/c0.jpg", "/proj/files/sub/b0.jpg", "/proj/files/sub/b1.jpg"}},
        {"files of the folder alone, under the target folder, servers by servers",
         [](CVXMLDeployTaskCommand& command) {
             // Without subfolders b0 and b1 stay behind. The source path is appended to the target
             // folder, so a0.scn ends at /deployed/here/proj/files/a0.scn.
             command.Options.IncludeSubFolders = false;
             command.Options.CopyMode = SDeployTaskOptions::CopyModeRebuildStructureUnderTargetFolder;
             command.Options.CopyBehaviour = SDeployTaskOptions::ProcessingSequenceServersFiles;
             command.DeployListFiles = {{1, command.DeployListFiles.front().id}};
         },
         "Second",
         2,
         {"/deployed/here/proj/files/a0.scn", "/deployed/here/proj/files/a1.scn", "/deployed/here/proj/files/a2.scn",
          "/deployed/here/proj/files/a3.scn"}},
        {"an object the source no longer holds is told",
         [](CVXMLDeployTaskCommand& command) {
             // An invented UUID comes first and the real single file second. The file still has to
             // be copied, so a missing object must not end the run: it gives status 3 and one
             // error message.
             command.DeployListFiles = {{kType, CUUID("11111111-2222-3333-4444555566667777")},
                                        command.DeployListFiles.back()};
         },
         "Third",
         3,
         {"/deployed/here/c0.jpg"},
         L"does not exist on the source server"},
        {"a Tavik data sync alone copies no files",
         [](CVXMLDeployTaskCommand& command) {
             // Nothing is left to copy, and the run must still end with status 2 rather than fail
             // for lack of files.
             command.DeployListFiles.clear();
             command.Options.SynchTavikData = 1;
         },
         "Third",
         2,
         {"/deployed/here/c0.jpg"}},
    };
    std::string failure;
    ASSERT_TRUE(kez::test::TestServerRoot::CreateServer("Third", failure)) << failure;
    // Replaces the setup from SetUp so that Third can be a target too. This has to come before
    // Start.
    kez::test::agent::WriteAgentSetup(m_agent.Folder(), {"Source"}, {"Source", "Target", "Second", "Third"},
                                      kAdminPassword, kPort);
    ASSERT_TRUE(m_agent.Start({"--task-poll", "100"})) << m_agent.ErrorText();
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        CVXMLDeployTaskCommand command = Command({test.target});
        test.change(command);
        const CDBTask task = Write(command);
        // Waiting for the entry keeps the cases apart: a task has ended before the next one is
        // written and the target is listed.
        const std::optional<SAgentJournalEntry> journal = WaitForJournal(task.TaskID);
        ASSERT_TRUE(journal.has_value());
        EXPECT_EQ(journal->entry.summary.taskStatus, test.status) << kez::utils::ToUtf8(journal->entry.summary.text);
        // Only status 2 counts as success, so the case with the missing object is logged at the
        // higher level.
        EXPECT_EQ(journal->alertLevel, test.status == 2 ? 10 : 20);
        if (test.message != nullptr) {
            ASSERT_EQ(journal->entry.errorMessages.size(), 1u);
            EXPECT_NE(journal->entry.errorMessages.front().message.find(test.message), std::wstring::npos);
        }
        std::set<std::string> paths;
        for (const auto& [path, sum] : Files(test.target, "/"))
            paths.insert(path);
        EXPECT_EQ(paths, test.expected);
    }
}

TEST_F(QzAgentTaskTest, RunsNoTaskForAServerItDoesNotServe)
{
    ASSERT_TRUE(m_agent.Start({"--task-poll", "100"})) << m_agent.ErrorText();
    // Another agent's task stays untouched; a task whose source is another server is not run
    // but told in the journal; a target without credentials fails the task.
    const CDBTask foreign = Write(Command({"Target"}), L"Agent2");
    // The row is stored on Source like the others, but the command inside names Second as its
    // source.
    CVXMLDeployTaskCommand elsewhere = Command({"Target"});
    elsewhere.SourceServer = LocalServer("Second", kPort);
    const CDBTask wrongSource = Write(elsewhere);
    // This name is not in the agent's list of servers with credentials. The run does begin and
    // ends with status 17, unlike the refused one, which gets 45.
    const CDBTask unknownTarget = Write(Command({"Nowhere"}));

    const std::optional<SAgentJournalEntry> refused = WaitForJournal(wrongSource.TaskID);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->entry.summary.taskStatus, 45);
    EXPECT_EQ(refused->alertLevel, 20);
    const std::optional<SAgentJournalEntry> failed = WaitForJournal(unknownTarget.TaskID);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->entry.summary.taskStatus, 17);
    ASSERT_FALSE(failed->entry.errorMessages.empty());
    EXPECT_NE(failed->entry.errorMessages.front().message.find(L"no credentials"), std::wstring::npos);
    // The other agent's task and the one with the wrong source both aim at this folder, so a
    // single file here would mean that one of them was run.
    EXPECT_TRUE(Files("Target", "/deployed/here").empty());

    // Several passes later the other agent's task is still there, unrun.
    EXPECT_TRUE(m_agent.WaitLogged("tasks: " + unknownTarget.TaskID.ToString() +
                                   " ended with status 17, 0 copies, 1 problems"));
    // At a poll value of 100, half a second leaves room for further passes that could pick up the
    // foreign task.
    std::this_thread::sleep_for(500ms);
    CDBTask read;
    read.TaskID = foreign.TaskID;
    CVDBConstants::DBERROR error;
    // A once task with cleanup disappears after its run, so a row that can still be read is
    // evidence that it was not run. The journal is searched as well.
    EXPECT_TRUE(CDBTask::ReadTask(&m_source, read, error)) << error.GetText();
    for (const SAgentJournalEntry& entry : DeployJournal(m_source))
        EXPECT_NE(entry.systemId, foreign.TaskID);
    EXPECT_EQ(m_agent.Stop(), 0);
}

TEST_F(QzAgentTaskTest, RefusesACommandWithAValueItsFieldCannotTakeAndSaysWhy)
{
    ASSERT_TRUE(m_agent.Start({"--task-poll", "100"})) << m_agent.ErrorText();
    // The single file's type code, written as values that once wrapped into it.
    const std::wstring written = L" t=\"" + std::to_wstring(kType) + L"\"";
    std::vector<CDBTask> tasks;
    // The values are 48 - 65536 = -65488 and 48 + 65536 = 65584. Cut to 16 bits, both become 48
    // again, so a reader that only truncates would accept them and deploy the file.
    for (const std::wstring& wrapped : {std::to_wstring(kType - 65536), std::to_wstring(kType + 65536)}) {
        // The command is written properly first and then altered in its text, so the wrong number
        // is the only thing that can cause the refusal.
        CVXMLDeployTaskCommandIO io(std::wstring(), Command({"Target"}));
        io.Write();
        std::wstring text = io.GetText();
        const std::size_t at = text.find(written);
        // Guards the replacement below, which needs a valid position. The search text includes the
        // quotes, so the folder's entry with type 1 does not match.
        ASSERT_NE(at, std::wstring::npos);
        text.replace(at, written.size(), L" t=\"" + wrapped + L"\"");
        // The reference points into the vector, so the stored element itself receives the TaskID
        // that the second loop needs. It is valid until the next element is added, which happens
        // in the next round.
        CDBTask& task = tasks.emplace_back();
        task.Name = L"Deploy";
        task.Command = text;
        task.Host = L"Agent1";
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(CDBTask::WriteTask(&m_source, task, error)) << error.GetText();
    }
    for (const CDBTask& task : tasks) {
        const std::optional<SAgentJournalEntry> journal = WaitForJournal(task.TaskID);
        ASSERT_TRUE(journal.has_value());
        EXPECT_EQ(journal->entry.summary.taskStatus, 45);
        EXPECT_EQ(journal->alertLevel, 20);
        const std::wstring& text = journal->entry.summary.text;
        // The message has to name the attribute and the accepted range, so that whoever wrote the
        // task can find the wrong value.
        EXPECT_NE(text.find(L"'t'"), std::wstring::npos) << kez::utils::ToUtf8(text);
        EXPECT_NE(text.find(L"no whole number from 0 to 65535"), std::wstring::npos) << kez::utils::ToUtf8(text);
    }
    // Only the single file's entry is wrong, yet the folder's six files must not arrive either.
    EXPECT_TRUE(Files("Target", "/deployed/here").empty()) << "no part of a refused task is deployed";
    EXPECT_EQ(m_agent.Stop(), 0);
}

TEST_F(QzAgentTaskTest, AKilledRunLeavesSoundServersAndTheNextAgentCompletesIt)
{
    // The delay per object stretches the run, so that it can be killed between the second and the
    // seventh copy.
    ASSERT_TRUE(m_agent.Start({"--task-poll", "100", "--faults", "OBJECT=delay:150"})) << m_agent.ErrorText();
    const CDBTask task = Write(Command({"Target"}));
    ASSERT_TRUE(kez::test::WaitUntil([] { return Files("Target", "/deployed/here").size() >= 2; }, 60s));
    m_agent.Process().Kill();
    // Counted after the kill. With all seven there, the run would have been over and the test
    // would prove nothing about an interrupted one.
    const std::size_t before = Files("Target", "/deployed/here").size();
    EXPECT_LT(before, 7u);
    EXPECT_TRUE(Sound("Source"));
    EXPECT_TRUE(Sound("Target"));
    // The agent writes the entry at the end of a run, so a killed run leaves none. The task row is
    // still there for the next agent.
    EXPECT_TRUE(DeployJournal(m_source).empty());

    ASSERT_TRUE(m_agent.Start({"--task-poll", "100"})) << m_agent.ErrorText();
    const std::optional<SAgentJournalEntry> journal = WaitForJournal(task.TaskID);
    ASSERT_TRUE(journal.has_value());
    EXPECT_EQ(journal->entry.summary.taskStatus, 2) << kez::utils::ToUtf8(journal->entry.summary.text);
    // The new run deals with all seven objects, including those that the killed run had already
    // copied.
    EXPECT_EQ(journal->entry.summary.filesProcessed, 7);
    EXPECT_EQ(Files("Target", "/deployed/here").size(), 7u);
    std::map<std::string, CCRC64> sources = Checksums(Files("Source", "/proj/files"));
    // The folder and /other together hold the seven sources. merge moves over entries whose name
    // is not yet present, and since the names differ, it moves them all.
    sources.merge(Checksums(Files("Source", "/other")));
    EXPECT_EQ(Checksums(Files("Target", "/deployed/here")), sources);
    EXPECT_EQ(m_agent.Stop(), 0);
    EXPECT_TRUE(Sound("Source"));
    EXPECT_TRUE(Sound("Target"));
}

TEST_F(QzAgentTaskTest, AConsoleStopsARunningTask)
{
    AgentConnection console;
    ASSERT_TRUE(m_agent.StartAndOpen(console, {"--task-poll", "100", "--faults", "OBJECT=delay:200"}));
    ASSERT_EQ(console.Ask("207 1"), std::optional<std::string>("205 0"));
    const CDBTask task = Write(Command({"Target"}));
    std::optional<std::string> started;
    // Waits for the start event before sending the stop, because a command for a run that does not
    // exist yet would be answered as unknown.
    while (!started || started->rfind("600 ", 0) != 0) {
        started = console.Read(60s);
        ASSERT_TRUE(started.has_value());
    }
    // A freshly started agent gives this id to its first run, and only one task has been written,
    // so the id need not be read from the event.
    const std::string threadId = std::to_string(kez::qzagent::CAgentState::kFirstRunThreadId);
    // The 0 after the thread id means that the command was accepted. An unknown run is answered
    // with 1.
    ASSERT_EQ(console.Ask("210 " + threadId), std::optional<std::string>("210 " + threadId + ",0"));
    const std::optional<SAgentJournalEntry> journal = WaitForJournal(task.TaskID);
    ASSERT_TRUE(journal.has_value());
    // A stopped run leaves a journal entry too, with status 35 and the number of files it got
    // through.
    EXPECT_EQ(journal->entry.summary.taskStatus, 35);
    EXPECT_LT(journal->entry.summary.filesProcessed, 7);
    EXPECT_EQ(m_agent.Stop(), 0);
}

TEST_F(QzAgentTaskTest, RunsDueTasksAtOnceAndStampsEachEventItSends)
{
    AgentConnection events;
    AgentConnection commands;
    ASSERT_TRUE(m_agent.StartAndOpen(events, {"--task-poll", "100", "--faults", "OBJECT=delay:300"}));
    // The first connection receives the events and the second only asks questions, so the answers
    // do not mix with events. The log check at the end relies on the events connection being the
    // first one opened.
    ASSERT_TRUE(m_agent.Open(commands));
    ASSERT_EQ(events.Ask("207 1"), std::optional<std::string>("205 0"));
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Microseconds from seconds and nanoseconds: 12 s and 345678900 ns give 12345678. It is taken
    // before any task is written, so no event of these runs can carry an earlier stamp.
    const std::int64_t before = static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;

    // The first task deploys to two servers.
    std::vector<CDBTask> tasks;
    for (int i = 0; i < 3; ++i)
        tasks.push_back(
            Write(Command(i == 0 ? std::vector<std::string>{"Target", "Second"} : std::vector<std::string>{"Target"},
                          L"/deployed/t" + std::to_wstring(i))));
    // All three start and know their objects before any ends.
    std::map<std::uint32_t, CUUID> runs;
    std::set<std::uint32_t> deploying;
    std::vector<std::string> received;
    while (runs.size() < 3 || deploying.size() < 3) {
        const std::optional<std::string> line = events.Read(60s);
        ASSERT_TRUE(line.has_value()) << runs.size() << " runs started";
        received.push_back(*line);
        // An end event at this point would mean that the runs went one after the other, or that
        // the delay was too short for them to overlap.
        ASSERT_NE(line->rfind("602 ", 0), 0u) << "a run ended before all started";
        // Every line is tried as both kinds of event. ReadAnswer gives nothing for a line that is
        // not of the wanted code, so each line fills at most one of the two collections.
        if (const auto started = ReadAnswer<SRunningTask>(line, 600, eParamRunningTask))
            runs[started->threadId] = started->taskUUID;
        if (const auto total = ReadAnswer<STaskDeployStarted>(line, 601, eParamTaskDeployStarted))
            deploying.insert(total->threadId);
    }
    std::set<CUUID> uuids;
    // Compared as a set, because nothing fixes which task gets which thread id.
    for (const auto& [threadId, uuid] : runs)
        uuids.insert(uuid);
    EXPECT_EQ(uuids, (std::set<CUUID>{tasks[0].TaskID, tasks[1].TaskID, tasks[2].TaskID}));

    // The queries list every run.
    const auto listed =
        ReadAnswer<CVecOfRunningTasks>(commands.Ask(BuildCommandGetRunningTasks()), 406, eParamVecOfRunningTasks);
    ASSERT_TRUE(listed.has_value());
    std::map<std::uint32_t, CUUID> listedRuns;
    for (const SRunningTask& task : *listed) {
        listedRuns[task.threadId] = task.taskUUID;
        // The task's owner, and copying once its objects are known.
        EXPECT_EQ(task.owner, L"Administrator");
        EXPECT_EQ(task.taskState, 2);
    }
    // The answer to the query and the events have to agree on every pair of thread id and task,
    // with no run missing and none added.
    EXPECT_EQ(listedRuns, runs);
    const auto positions = ReadAnswer<CVecOfTaskPositionBase>(
        commands.Ask(BuildCommandGetAllRunningTasksCurrentPosition()), 409, eParamVecOfTaskPositionBase);
    ASSERT_TRUE(positions.has_value());
    std::set<std::uint32_t> positioned;
    for (const STaskPositionBase& position : *positions) {
        positioned.insert(position.threadId);
        EXPECT_EQ(position.taskState, 2);
    }
    EXPECT_EQ(positioned.size(), 3u);
    for (const auto& [threadId, uuid] : runs) {
        EXPECT_EQ(positioned.count(threadId), 1u);
        const auto info = ReadAnswer<STaskAdvancedInfo>(commands.Ask(BuildCommandGetTaskAdvancedInfo(threadId)), 412,
                                                        eParamTaskAdvancedInfo);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->threadId, threadId);
        EXPECT_EQ(info->uuid, uuid);
        // Per destination server: the copies done and those to do.
        std::vector<std::wstring> servers;
        for (const SDestinationServerStats& stats : info->destinationStats) {
            servers.push_back(stats.serverName);
            // The runs are still copying, so the number done can be anything up to the total of 7.
            EXPECT_LE(stats.counter1, 7);
            EXPECT_EQ(stats.counter2, 7);
        }
        // Each destination has its own counters, and the servers must be listed in the order in
        // which the command names them.
        const std::vector<std::wstring> expected = uuid == tasks[0].TaskID
                                                       ? std::vector<std::wstring>{L"Target", L"Second"}
                                                       : std::vector<std::wstring>{L"Target"};
        EXPECT_EQ(servers, expected);
    }

    std::set<std::uint32_t> ended;
    while (ended.size() < 3) {
        const std::optional<std::string> line = events.Read(60s);
        ASSERT_TRUE(line.has_value()) << ended.size() << " runs ended";
        received.push_back(*line);
        if (const auto finished = ReadAnswer<STaskFinished>(line, 602, eParamTaskFinished)) {
            // An end event must belong to one of the three runs seen starting. The set makes the
            // loop wait for three different runs.
            EXPECT_EQ(runs.count(finished->threadId), 1u);
            ended.insert(finished->threadId);
        }
    }
    for (const CDBTask& task : tasks) {
        const std::optional<SAgentJournalEntry> journal = WaitForJournal(task.TaskID);
        ASSERT_TRUE(journal.has_value());
        EXPECT_EQ(journal->entry.summary.taskStatus, 2) << kez::utils::ToUtf8(journal->entry.summary.text);
        // The first task copies its 7 objects to two servers, which counts as 14.
        EXPECT_EQ(journal->entry.summary.filesProcessed, task.TaskID == tasks[0].TaskID ? 14 : 7);
    }
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const std::int64_t after = static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;

    // One stamped line per event the events console received, none for the other console.
    std::vector<std::string> expected;
    // Cuts an event down to its code and thread id. The search for the first non-digit starts
    // behind the code and the space, so 601 1001,500,0 becomes 601 1001. A line that ends after
    // the id is kept whole.
    for (const std::string& line : received)
        expected.push_back(line.substr(0, line.find_first_not_of("0123456789", 4)));
    std::sort(expected.begin(), expected.end());
    const std::regex pattern(R"(tcp (\d+) event (60[0-4]) tid (\d+) monotonic_us (\d+))");
    std::vector<std::string> stamped;
    kez::test::WaitUntil(
        [&] {
            // Each attempt goes through the log again from the start, so the results of the
            // previous attempt have to go or lines would count twice.
            stamped.clear();
            for (const std::string& line : m_agent.LogLines()) {
                std::smatch match;
                if (!std::regex_match(line, match, pattern))
                    continue;
                const std::int64_t stamp = std::stoll(match[4].str());
                // Only the first connection asked for events, so a stamp with any other connection
                // number means that an event went to a console that did not want it.
                EXPECT_EQ(match[1].str(), "1") << line;
                EXPECT_GE(stamp, before) << line;
                EXPECT_LE(stamp, after) << line;
                stamped.push_back(match[2].str() + " " + match[3].str());
            }
            return stamped.size() >= expected.size();
        },
        10s);
    // Both lists are sorted, so the comparison is about which events were stamped and how often,
    // not about their order in the log.
    std::sort(stamped.begin(), stamped.end());
    EXPECT_EQ(stamped, expected);
    EXPECT_EQ(m_agent.Stop(), 0);
}

TEST_F(QzAgentTaskTest, CommandsActOnTheRunTheyName)
{
    AgentConnection events;
    AgentConnection commands;
    ASSERT_TRUE(m_agent.StartAndOpen(events, {"--task-poll", "100", "--faults", "OBJECT=delay:300"}));
    ASSERT_TRUE(m_agent.Open(commands));
    ASSERT_EQ(events.Ask("207 1"), std::optional<std::string>("205 0"));
    const CDBTask first = Write(Command({"Target"}, L"/deployed/first"));
    // The first run has to be seen starting before the second task is written. That ties the ids a
    // and b to their tasks without relying on the order in which the agent picks them up.
    const std::uint32_t a = WaitStarted(events, first.TaskID);
    // The two runs copy the same objects, which keep their UUIDs: each goes to a server of its own.
    const CDBTask second = Write(Command({"Second"}, L"/deployed/second"));
    const std::uint32_t b = WaitStarted(events, second.TaskID);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    const std::string ta = std::to_string(a);
    const std::string tb = std::to_string(b);

    // A command sent on one connection, its expected answer there, and the event that must follow
    // on the other connection. An event of 0 means that none is waited for.
    struct SStep
    {
        const char* name;
        std::string command;
        std::string answer;
        int event;
        std::uint32_t threadId;
        std::string logged; // a log line the step leaves, if any
    };
    // The steps build on one another. The first run is paused while the second is restarted, then
    // continued, restarted and finally stopped. A restart keeps the thread id, so a new event 600
    // with the same id is expected.
    const SStep steps[] = {
        {"pause the first", BuildCommandPauseTask(a, 1), "208 " + ta + ",0", 603, a, {}},
        {"restart the second by thread id", BuildCommandRestartTaskByThreadID(b, 1), "224 " + tb + ",0", 600, b,
         "tasks: " + second.TaskID.ToString() + " restarted as " + tb},
        {"continue the first", BuildCommandContinueTask(a, 1), "209 " + ta + ",0", 604, a, {}},
        {"restart the first by task id", BuildCommandRestartTaskByTaskID(first.TaskID, 1),
         "225 " + first.TaskID.ToString() + ",0", 600, a, "tasks: " + first.TaskID.ToString() + " restarted as " + ta},
        {"stop the first", BuildCommandStopTask(a, 1), "210 " + ta + ",0", 602, a, {}},
        {"an unknown run", BuildCommandPauseTask(7, 1), "208 7,1", 0, 0, {}},
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(commands.Ask(step.command), std::optional<std::string>(step.answer));
        if (step.event != 0) {
            // This reads past other runs' events until the wanted one appears, so each step leaves
            // the stream just behind its own event.
            EXPECT_TRUE(WaitEvent(events, step.event, step.threadId).has_value());
        }
        if (!step.logged.empty()) {
            EXPECT_TRUE(m_agent.WaitLogged(step.logged));
        }
    }
    // The restarted run starts over: it tells its total again and copies every object once more.
    ASSERT_TRUE(WaitEvent(events, 602, b).has_value());
    const std::optional<SAgentJournalEntry> stopped = WaitForJournal(first.TaskID);
    ASSERT_TRUE(stopped.has_value());
    EXPECT_EQ(stopped->entry.summary.taskStatus, 35);
    const std::optional<SAgentJournalEntry> restarted = WaitForJournal(second.TaskID);
    ASSERT_TRUE(restarted.has_value());
    EXPECT_EQ(restarted->entry.summary.taskStatus, 2) << kez::utils::ToUtf8(restarted->entry.summary.text);
    // Seven and not more: copies made before the restart do not count towards the total of the new
    // run.
    EXPECT_EQ(restarted->entry.summary.filesProcessed, 7);
    // The last object's write may be seen a moment after the journal entry.
    EXPECT_TRUE(kez::test::WaitUntil([&] { return Files("Second", "/deployed/second").size() == 7u; }))
        << Files("Second", "/deployed/second").size();
    EXPECT_EQ(m_agent.Stop(), 0);
}

TEST_F(QzAgentTaskTest, FollowsTheStoredPauseFlagAndStartsAStoredTaskWhenAsked)
{
    const CDBTask held = Write(Command({"Target"}, L"/deployed/held"));
    // The flag is stored before the agent starts, so the agent never sees this task unpaused and
    // does not start it by itself.
    ASSERT_TRUE(StorePaused(held.TaskID, true));
    AgentConnection events;
    AgentConnection commands;
    ASSERT_TRUE(m_agent.StartAndOpen(events, {"--task-poll", "100", "--faults", "OBJECT=delay:300"}));
    ASSERT_TRUE(m_agent.Open(commands));
    ASSERT_EQ(events.Ask("207 1"), std::optional<std::string>("205 0"));
    const CDBTask running = Write(Command({"Target"}, L"/deployed/running"));
    const std::uint32_t threadId = WaitStarted(events, running.TaskID);
    ASSERT_NE(threadId, 0u);

    // The stored flag pauses and continues the run.
    ASSERT_TRUE(StorePaused(running.TaskID, true));
    // The event must also tell the new state, not only the thread id. It has to be read before the
    // flag is cleared again, or the two changes could fall between two polls.
    EXPECT_EQ(ReadAnswer<SEventTaskPaused>(WaitEvent(events, 603, threadId), 603, eParamEventTaskPaused),
              SEventTaskPaused(threadId, eDeployAgentPaused));
    ASSERT_TRUE(StorePaused(running.TaskID, false));
    EXPECT_TRUE(WaitEvent(events, 604, threadId).has_value());

    // A paused stored task runs when a console starts it; a task the agent does not know is refused.
    EXPECT_EQ(ReadAnswer<STaskRestartedByTaskID>(commands.Ask(BuildCommandRestartTaskByTaskID(held.TaskID, 1)), 225,
                                                 eParamTaskRestartedByTaskID),
              STaskRestartedByTaskID(held.TaskID, 0));
    // The start event confirms that the accepted command really led to a run of the paused task.
    const std::uint32_t started = WaitStarted(events, held.TaskID);
    ASSERT_NE(started, 0u);
    // A UUID that belongs to no stored task. The answer repeats it with 1, where an accepted one
    // has 0.
    const CUUID unknown("11111111-2222-3333-4444555566667777");
    EXPECT_EQ(ReadAnswer<STaskRestartedByTaskID>(commands.Ask(BuildCommandRestartTaskByTaskID(unknown, 1)), 225,
                                                 eParamTaskRestartedByTaskID),
              STaskRestartedByTaskID(unknown, 1));
    // The test never clears the stored flag of the held task, yet its run has to finish with
    // status 2, so a console's start outweighs the flag.
    for (const CDBTask& task : {held, running}) {
        const std::optional<SAgentJournalEntry> journal = WaitForJournal(task.TaskID);
        ASSERT_TRUE(journal.has_value());
        EXPECT_EQ(journal->entry.summary.taskStatus, 2) << kez::utils::ToUtf8(journal->entry.summary.text);
    }
    EXPECT_EQ(m_agent.Stop(), 0);
}

} // namespace
