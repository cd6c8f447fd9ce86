// A deploy task copying the files of one folder (10,000 of 16 KiB by default, --files=N or
// KEZ_BENCH_DEPLOYTASK_FILES) from one embedded server to another, run by a qzagent process of
// the same naming root, against the client library's copy loop (the target folder's path,
// CVDBFile::ServerCopy and both checksums per file) in this process. Each copy goes to a new
// target server, removed afterwards; the source is made once and kept in the build tree between
// runs (every run leaves its journal entry on it).
//
// The agent is timed from writing the task's row on the source until its journal entry is there,
// so its task poll (every kTaskPollMs) is included. Figures: the agent's time over the loop's
// (target at most 1.5x), and the time per object of each, the agent's counted from the moment it
// reported the task started.

#include "support/BenchHome.h"
#include "support/BenchOptions.h"
#include "support/BenchServerCopy.h"

#include "base/abstractdata/DBTask.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/engine/core/EngineSettings.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/servers/KezDbServer.h"
#include "support/PeerProcess.h"
#include "tools/AgentTaskSupport.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::uint16_t kPort = 19398;
constexpr double kTargetRatio = 1.5;
constexpr const char* kTaskPollMs = "20";
// The agent's name: the tasks of an earlier run that broke off are removed by it.
constexpr const wchar_t* kAgentName = L"BenchDeployAgent";
constexpr auto kRunDeadline = 900s;
constexpr double kStartDeadline = 60;

std::size_t g_files = 10000;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct SFigures
{
    double loop = 0;
    double agent = 0;
    // From the row's writing until the agent said it started the task.
    double agentStart = 0;
};

// The tasks of the bench's agent left on the source by a run that did not end.
void RemoveLeftTasks(const CKezDbI& source)
{
    std::vector<CDBTask> tasks;
    CVDBConstants::DBERROR error;
    if (!CDBTask::ReadTasks(&source, CDBTask::DeployTaskApplicationID(), tasks, error))
        return;
    for (const CDBTask& task : tasks)
        if (task.Host == kAgentName && !CDBTask::DeleteTask(&source, task.TaskID, error))
            std::fprintf(stderr, "an earlier task stays: %s\n", error.GetText().c_str());
}

// qzagent serving the source, with the logins of the source and the target; running once it
// printed its "listening" line.
bool StartAgent(kez::test::PeerProcess& agent, const std::filesystem::path& folder, const std::string& source,
                const std::string& target, const std::string& password)
{
    kez::test::agent::WriteAgentSetup(folder, {source}, {source, target}, password, kPort);
    const std::vector<std::string> argv = {KEZ_QZAGENT,
                                           "--config",
                                           (folder / "DeployAgentConfig.cfg").string(),
                                           "--credentials",
                                           (folder / "credentials").string(),
                                           "--bind",
                                           "127.0.0.1",
                                           "--tcp-port",
                                           "0",
                                           "--udp-port",
                                           "0",
                                           "--name",
                                           kez::utils::WideToUtf8(kAgentName),
                                           "--task-poll",
                                           kTaskPollMs};
    if (!agent.Start(argv, {}, (folder / "agent.err").string()))
        return false;
    for (std::string line; agent.ReadLine(line, 20s);)
        if (line.rfind("listening tcp=", 0) == 0)
            return true;
    std::fprintf(stderr, "qzagent did not start (see %s)\n", (folder / "agent.err").c_str());
    return false;
}

// Writes the task and waits for its journal entry, reading the agent's log lines meanwhile.
std::optional<kez::test::agent::SAgentJournalEntry> RunTask(kez::test::PeerProcess& agent, const CKezDbI& source,
                                                            const std::string& sourceName, const std::string& target,
                                                            SFigures& f)
{
    CVXMLDeployTaskCommand command;
    command.SourceServer = kez::test::agent::LocalServer(sourceName, kPort);
    command.DestinationServers.emplace_back(kez::test::agent::LocalServer(target, kPort), CUUID(), L"/agent", true);
    command.Options.CopyMode = SDeployTaskOptions::CopyModeCopyToTargetFolderOnly;
    command.DeployListFiles = {{1, source.GetUuidFolder(kez::bench::kCopyFolder)}};
    CDBTask task;
    task.Name = L"Deploy";
    CVDBConstants::DBERROR error;
    const auto start = Clock::now();
    if (!kez::test::agent::WriteDeployTask(source, command, kAgentName, task, error)) {
        std::fprintf(stderr, "the task cannot be written: %s\n", error.GetText().c_str());
        return std::nullopt;
    }
    const std::string id = task.TaskID.ToString();
    const std::string started = "tasks: " + id + " \"";
    const std::string ended = "tasks: " + id + " ended";
    const double deadline = std::chrono::duration<double>(kRunDeadline).count();
    for (std::string line;;) {
        const auto read = Clock::now();
        if (agent.ReadLine(line, 1s)) {
            if (line.rfind(started, 0) == 0 && line.find("\" started as ") != std::string::npos)
                f.agentStart = Since(start);
            else if (line.rfind(ended, 0) == 0)
                break;
            else
                std::fprintf(stderr, "qzagent: %s\n", line.c_str());
            continue;
        }
        // Its output ended, or it did not take up the task in time, or did not end it.
        if (Since(read) < 0.5 || (f.agentStart == 0 && Since(start) > kStartDeadline) || Since(start) > deadline) {
            std::fprintf(stderr, "the agent did not run the task\n");
            return std::nullopt;
        }
    }
    // The entry follows the log line.
    while (Since(start) < deadline) {
        for (const kez::test::agent::SAgentJournalEntry& entry : kez::test::agent::DeployJournal(source))
            if (entry.systemId == task.TaskID) {
                f.agent = Since(start);
                return entry;
            }
        std::this_thread::sleep_for(1ms);
    }
    std::fprintf(stderr, "no journal entry of the task\n");
    return std::nullopt;
}

bool Measure(const std::filesystem::path& home, const std::string& password, SFigures& f)
{
    // The loop and the agent copy to servers of their own: a target that holds a file's UUID
    // already would keep it rather than copy it again.
    const std::string sourceName = kez::bench::CopySourceName(g_files);
    const std::string loopName = "DeployLoop" + std::to_string(::getpid());
    const std::string agentName = "DeployTo" + std::to_string(::getpid());
    CVDBConstants::DBERROR error;
    for (const std::string& name : {loopName, agentName}) {
        if (!kez::engine::ServerConnector::CreateServer({"LOCALHOST", name, kPort, password}, error)) {
            std::fprintf(stderr, "no target server: %s\n", error.GetText().c_str());
            return false;
        }
    }
    bool ok = false;
    {
        std::unique_ptr<CKezDbServer> source = kez::bench::LogInCopyServer(sourceName, kPort, password);
        std::unique_ptr<CKezDbServer> loopTarget = kez::bench::LogInCopyServer(loopName, kPort, password);
        std::vector<CRowFiles> files;
        ok = source && loopTarget && kez::bench::CollectCopyFiles(*source, 0, g_files, files);
        const CUUID loopFolder = ok ? loopTarget->AddFolder(CUUID(), "loop") : CUUID();
        ok = ok && !loopFolder.IsNull();
        if (ok) {
            const auto start = Clock::now();
            ok = kez::bench::LibraryServerCopy(*source, *loopTarget, loopFolder, files);
            f.loop = Since(start);
        }
        loopTarget.reset();
        if (ok) {
            RemoveLeftTasks(*source);
            kez::test::PeerProcess agent;
            ok = StartAgent(agent, home / "agent", sourceName, agentName, password);
            const std::optional<kez::test::agent::SAgentJournalEntry> journal =
                ok ? RunTask(agent, *source, sourceName, agentName, f) : std::nullopt;
            if (journal) {
                const SDeployTaskFinishedData& summary = journal->entry.summary;
                ok = summary.taskStatus == 2 && summary.filesProcessed == static_cast<std::int32_t>(g_files);
                if (!ok)
                    std::fprintf(stderr, "the agent's run ended with status %d, %d of %zu files: %s\n",
                                 summary.taskStatus, summary.filesProcessed, g_files,
                                 kez::utils::WideToUtf8(summary.text).c_str());
            } else {
                ok = false;
            }
            agent.Signal(SIGTERM);
            agent.Wait();
        }
    }
    // The targets go with their copies.
    for (const std::string& name : {loopName, agentName})
        if (!kez::engine::ServerConnector::RemoveServer("LOCALHOST", name, error))
            std::fprintf(stderr, "the target server %s stays: %s\n", name.c_str(), error.GetText().c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    kez::bench::ReadSizeOptions(argc, argv,
                                {{"--files=", "KEZ_BENCH_DEPLOYTASK_FILES", [](std::size_t n) { g_files = n; }}});
    const std::filesystem::path home = kez::bench::MakeBenchHome("deploytask", KEZ_BENCH_CACHE_DIR);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    SFigures f;
    const bool ok = kez::bench::EnsureCopySource(g_files, kPort, password) && Measure(home, password, f);
    if (ok) {
        const double files = static_cast<double>(g_files);
        const double ratio = f.loop > 0 ? f.agent / f.loop : 0;
        const double agentPerObject = (f.agent - f.agentStart) / files;
        const double loopPerObject = f.loop / files;
        std::printf("deploy task copying %zu files of %zu KiB between two servers, run by qzagent, against the "
                    "client library's copy loop\n",
                    g_files, kez::bench::kCopyFileSize / 1024);
        std::printf("  %-44s %10.1f ms  (loop %.1f ms; with the agent's %s ms task poll: started after %.1f ms)\n",
                    "agent run (task row to journal entry)", f.agent * 1e3, f.loop * 1e3, kTaskPollMs,
                    f.agentStart * 1e3);
        std::printf("  %-44s %10.2fx  (target <= %.1fx)  %s\n", "agent / loop", ratio, kTargetRatio,
                    ratio <= kTargetRatio ? "met" : "MISSED");
        std::printf("  %-44s %10.1f us  (loop %.1f us; %.2fx)\n", "agent per object (from the task's start)",
                    agentPerObject * 1e6, loopPerObject * 1e6, loopPerObject > 0 ? agentPerObject / loopPerObject : 0);
    } else {
        std::fprintf(stderr, "the copies did not complete\n");
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return ok ? 0 : 1;
}
