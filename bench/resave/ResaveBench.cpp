// The re-save worker of the console on the offscreen platform against the protocol and library
// work it cannot do without, in the same run, with the stand-in renderer and an embedded server
// made for the run:
//
// - worker: 1,000 objects (--objects=N or KEZ_BENCH_RESAVE) re-saved by the re-save window,
//   from its action button until the last entry is done;
// - loop: the same objects, each with the commands the worker sends for it (the start check,
//   register, external mode, status, version, location, save, close, one connection per
//   operation) and the read-back of its version tag through the client library, in a plain
//   loop (target at most 1.5 times).
//
// The worker's pause before registering is set to 0 on both sides: at 200 ms per object it
// would dominate both. Runs from --runs=K (default 3), each figure the median of the runs. The
// program fails when the target is missed, except with --smoke, which only checks that every
// measurement completes.

#include "support/BenchConsole.h"
#include "support/BenchConsoleServer.h"
#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"
#include "support/BenchWindowWaits.h"

#include "base/abstractdata/RowFiles.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsKezGeneral.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/kezdbi/VersionTag.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/KezRenderer.h"
#include "base/utilities/SocketACEed.h"
#include "gui/actionlog/ActionLogWorkerKezResave.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/KezRendererCommands.h"
#include "gui/actionlog/PreparationDialogs.h"
#include "gui/platform/ui/IdleDriver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this variable. CRenderer copies the environment from
// it for its child process.
extern char** environ;

namespace {

using kez::bench::WaitFor;
using Clock = std::chrono::steady_clock;

// The port of the database server. The renderer listens on another one, chosen by FreePort at run
// time.
constexpr std::uint16_t kPort = 19421;
constexpr const char* kServerName = "Resave";
constexpr std::uint16_t kTypeScene = 48;
constexpr double kTarget = 1.5;
constexpr double kTimeout = 1800;

std::size_t g_objects = 1000;
std::size_t g_runs = 3;
// Changes only the exit code for a missed target; the measurements run in the same way.
bool g_smoke = false;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The address is zeroed, so bind asks for port 0 and the system picks an unused one, which
// getsockname then reads back. The socket never listens and is closed here, so that the renderer
// can bind the port itself.
std::uint16_t FreePort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// The stand-in renderer on its own port, ended with the object.
class CRenderer
{
public:
    // Starts the program with a copy of this environment in which the port is the only
    // QZPEER_RENDERER_ setting, so that values from the calling shell cannot change the run. True
    // means that the process was started, not that it answers yet; main waits for that separately.
    bool Start(std::uint16_t port)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            // 16 is the length of the prefix with its closing underscore, so any variable that
            // begins with it is dropped.
            if (std::strncmp(*e, "QZPEER_RENDERER_", 16) != 0)
                env.emplace_back(*e);
        }
        env.push_back("QZPEER_RENDERER_PORT=" + std::to_string(port));
        // The pointers lead into the strings of env, so they are collected only after the last
        // push_back: a growing vector would move the strings and leave them dangling. The list
        // must end with a null pointer.
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = KEZ_BENCH_RENDERER_EXE;
        char* argv[] = {program.data(), nullptr};
        // Its log lines are not the benchmark's.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = ::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            // After a failed spawn the content of the pid is unspecified. Zero tells the
            // destructor that there is no child.
            m_pid = 0;
            return false;
        }
        return true;
    }
    // Waits for the child after the signal, so that no zombie is left and the port is free again.
    // The test for a positive pid matters, because kill with 0 would signal the benchmark's own
    // process group.
    ~CRenderer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }

private:
    pid_t m_pid = 0;
};

// Hands the prepared rows over at once, as the dialog does when nothing is to be added.
class CImmediateDialogs : public kez::actionlog::CNoPreparationDialogs
{
public:
    bool IsAvailable() const override { return true; }
    // The finished message is posted, not sent, so the parent handles it from its message queue
    // after this call has returned, with forceResave already set.
    bool CreateKezResave(CWnd* parent, const UINT* finishedMessage, std::vector<CRowFiles*>*, bool,
                         bool* forceResave) override
    {
        *forceResave = true;
        ::PostMessageW(parent->GetSafeHwnd(), *finishedMessage, 1, 0);
        return true;
    }
};

// Sends one command and waits for its reply. True speaks only for the exchange: a refusal by the
// renderer stands in the reply, and callers who care must give that to FindCommandError.
bool Exchange(CSocketACEed& socket, const std::string& command, std::string& reply)
{
    return socket.SendAndReceive(1, command, &reply, 600000, 60000, 60000);
}

// One object as the worker does it, in a plain loop.
bool ResavePlain(std::uint16_t port, CKezDbServerBase& session, const CUUID& uuid)
{
    std::string reply;
    {
        // The blocks are there for the sockets: each closes its connection at the end of its
        // block, which gives every operation a connection of its own.
        CSocketACEed socket;
        socket.SetPort(port);
        if (!Exchange(socket, "1 MAIN VERSION", reply))
            return false;
    }
    {
        CSocketACEed socket;
        socket.SetPort(port);
        if (!Exchange(socket, "1 ONAIR REGISTER", reply) || !Exchange(socket, "1 SWITCH_EXTERNAL HIDDEN", reply) ||
            !Exchange(socket, "1 DATABASE STATUS", reply))
            return false;
        // The parsed values are not used further, but a reply that cannot be parsed ends the
        // object as a failure, and the parsing is part of the time the loop is charged with.
        std::string status, user, server, host;
        std::uint32_t port32 = 0;
        if (!kez::renderer::ParseKezDatabaseStatus(reply, status, user, server, host, port32))
            return false;
        // The version is asked on a second connection while the registered one is still open.
        CSocketACEed version;
        version.SetPort(port);
        DBVERSION parsed;
        if (!Exchange(version, "1 MAIN VERSION", reply) || !kez::renderer::ParseKezVersion(reply, parsed))
            return false;
    }
    const std::string text = uuid.ToFullString(CUUID::uuidFmt);
    {
        CSocketACEed socket;
        socket.SetPort(port);
        if (!Exchange(socket, "1 " + text + "*LOCATION_PATH GET", reply))
            return false;
        // The save and the close must name the place of the object, which only this reply
        // supplies. Without a pool in it there is nothing to address, so the object fails.
        const std::optional<std::string> pool = kez::renderer::ParseLocationPool(reply);
        if (!pool)
            return false;
        const std::string cut = kez::renderer::CutPool(*pool);
        if (!Exchange(socket, "1 " + cut + " SAVE " + text, reply) || kez::renderer::FindCommandError(reply) ||
            !Exchange(socket, "1 " + cut + " CLOSE " + text, reply))
            return false;
    }
    // Opens the object again through the client library, with 0 as success, and checks that its
    // tag names the renderer's application, so a save that left no such tag fails the loop. The
    // name may be null and is tested before a string is made from it.
    CVDBFile file(&session);
    if (file.Open(uuid, 4096, -1, nullptr, 0) != 0)
        return false;
    const CVersionTag tag = file.GetVersion();
    file.Close();
    return tag.GetAppName() && std::string(tag.GetAppName()) == kez::renderer::kApplicationName;
}

// Opens a new re-save window for the rows, waits until it lists them all and only then starts the
// clock, so filling the window is not timed. The window gets plain pointers; the rows belong to
// Measure and outlive each run.
bool RunWorker(std::uint16_t serverId, const std::vector<std::unique_ptr<CRowFiles>>& rows, double& seconds)
{
    std::vector<CRow*> selection;
    for (const auto& row : rows)
        selection.push_back(row.get());
    CDlgActionLog* window =
        CActionLogWorkerKezResave::OpenActionLog(serverId, selection, nullptr, true, nullptr, false);
    if (!window || !WaitFor([&] { return window->GetEntryCount() == rows.size(); }, kTimeout, 5)) {
        std::fprintf(stderr, "the re-save window did not take the objects\n");
        return false;
    }
    const auto start = Clock::now();
    window->OnAction();
    // All three conditions are needed for the end: the worker has stopped, every row is counted as
    // processed and the Cancel button is enabled again. As there is at least one row, a window
    // that has processed nothing cannot pass for a finished one.
    const bool ended = WaitFor(
        [&] {
            return !window->IsRunning() && window->GetProcessedTotal() == rows.size() &&
                   window->GetCancelButton().IsWindowEnabled();
        },
        kTimeout, 1);
    seconds = Since(start);
    // Reaching the full count is not enough: a single failed object makes the run invalid, since
    // its time would not cover the same work as the plain loop.
    const bool ok = ended && window->GetFailedTotal() == 0;
    if (!ok)
        std::fprintf(stderr, "the re-save run failed (%llu of %zu processed, %llu failed)\n",
                     static_cast<unsigned long long>(window->GetProcessedTotal()), rows.size(),
                     static_cast<unsigned long long>(window->GetFailedTotal()));
    kez::bench::CloseWindow(*window);
    return ok;
}

// Connects the renderer to the server, creates the objects once and then measures both ways on
// them, run after run. The server must be open and the renderer answering. The results are set
// only when all runs have succeeded.
bool Measure(kez::bench::CBenchConsoleServer& server, std::uint16_t rendererPort, const std::string& password,
             double& worker, double& loop)
{
    CKezDbServerBase& session = server.Connection();
    // The renderer works on the server as the console's user.
    {
        CSocketACEed socket;
        socket.SetPort(rendererPort);
        std::string reply;
        const std::optional<std::string> connect =
            kez::renderer::BuildConnectCommand("Administrator", password, kServerName, "LOCALHOST", kPort);
        if (!connect || !Exchange(socket, *connect, reply) || kez::renderer::FindCommandError(reply)) {
            std::fprintf(stderr, "the renderer did not connect to the server\n");
            return false;
        }
    }
    const CUUID folder = session.AddFolder(CUUID(), "resave");
    if (folder == CUUID()) {
        std::fprintf(stderr, "no folder: %s\n", session.GetLastErrorStr().c_str());
        return false;
    }
    std::vector<std::unique_ptr<CRowFiles>> rows;
    std::vector<CUUID> uuids;
    // Creating the objects is not timed. Each goes into both lists, as a row for the window and as
    // a uuid for the plain loop, so both work on the same objects in the same order.
    for (std::size_t i = 0; i < g_objects; ++i) {
        kez::engine::NewFileWithContent file;
        file.name = "scene" + std::to_string(i) + ".scn";
        file.folder = folder;
        file.type = kTypeScene;
        kez::engine::CreatedFile created;
        if (!session.CreateFileWithContent(file, created)) {
            std::fprintf(stderr, "no object %zu: %s\n", i, session.GetLastErrorStr().c_str());
            return false;
        }
        uuids.push_back(created.uuid);
        rows.push_back(std::make_unique<CRowFiles>(server.Id(), created.uuid, kez::utils::FromUtf8(file.name),
                                                   kTypeScene, 0, false));
    }
    std::vector<double> workerRuns, loopRuns;
    // Each run measures the worker and then the loop, so a machine that slows down or speeds up
    // over time affects both medians alike.
    for (std::size_t run = 0; run < g_runs; ++run) {
        double seconds = 0;
        if (!RunWorker(server.Id(), rows, seconds))
            return false;
        workerRuns.push_back(seconds);
        const auto start = Clock::now();
        for (const CUUID& uuid : uuids) {
            if (!ResavePlain(rendererPort, session, uuid)) {
                std::fprintf(stderr, "the plain loop failed\n");
                return false;
            }
        }
        loopRuns.push_back(Since(start));
    }
    worker = kez::bench::Median(workerRuns);
    loop = kez::bench::Median(loopRuns);
    return true;
}

} // namespace

// Prepares private folders and a server, measures inside one block and cleans up after it. Returns
// 1 when a step fails, with or without --smoke, and also when the target is missed without it.
int main(int argc, char** argv)
{
    g_smoke = kez::bench::TakeFlag(argc, argv, "--smoke");
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(argc, argv,
                                {SSizeOption{"--objects=", "KEZ_BENCH_RESAVE", [](std::size_t n) { g_objects = n; }},
                                 SSizeOption{"--runs=", "KEZ_BENCH_RESAVE_RUNS", [](std::size_t n) { g_runs = n; }}});
    // Zero objects would give both sides nothing to time, and zero runs would leave the medians
    // without a value, so both are raised to 1.
    g_objects = std::max<std::size_t>(1, g_objects);
    g_runs = std::max<std::size_t>(1, g_runs);
    std::string pattern = "/tmp/kez-bench-resave-servers-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make the servers' folder\n");
        return 1;
    }
    const std::filesystem::path cache = pattern;
    const std::filesystem::path home = kez::bench::MakeBenchHome("resave", cache);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    // Set before the server is created and before anyone logs in to it.
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(cache);
    CVDBConstants::DBERROR error;
    bool ok = kez::engine::ServerConnector::CreateServer({"LOCALHOST", kServerName, kPort, password}, error);
    if (!ok)
        std::fprintf(stderr, "no server: %s\n", error.GetText().c_str());
    double worker = 0, loop = 0;
    if (ok) {
        kez::bench::CBenchConsole console(argv[0]);
        // From here ok carries the result along: a step runs only if those before it succeeded,
        // yet the code goes on to the end of the block, so the closing and the removal of the
        // folders are reached after a failure too.
        ok = console.Start();
        kez::ui::IdleDriver idle(&console.App());
        const std::uint16_t rendererPort = FreePort();
        CRenderer renderer;
        ok = ok && renderer.Start(rendererPort);
        COptionsKezGeneral* options = CKezDbManagerOptions::Instance()->GetOptionsKezGeneral();
        options->SetOptionValue<unsigned short>(COptionsKezGeneral::idPort, rendererPort);
        CActionLogWorkerKezResave::SetTimings(20, 30000, 0);
        // The renderer has only just been started and may not be listening yet. A new worker
        // object asks for its version at each try until one gets an answer.
        ok = ok && WaitFor(
                       [&] {
                           CActionLogWorkerKezResave probe(0);
                           return probe.GetKezVersion();
                       },
                       30, 20);
        kez::bench::CBenchConsoleServer server;
        ok = ok && server.Open(console.App(), kServerName, kPort, password, false);
        CImmediateDialogs dialogs;
        // The window reaches these dialogs through a pointer to a local object, so the previous
        // ones are put back before the block ends.
        kez::actionlog::IPreparationDialogs* previous = kez::actionlog::SetPreparationDialogs(&dialogs);
        ok = ok && Measure(server, rendererPort, password, worker, loop);
        kez::actionlog::SetPreparationDialogs(previous);
        server.Close();
    }
    // The block above has ended the renderer and the console by now, so the folders are no longer
    // in use. Errors in removing them are ignored.
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    std::filesystem::remove_all(cache, ignored);
    if (!ok) {
        std::fprintf(stderr, "the measurements did not complete\n");
        return 1;
    }
    // Multiplying avoids a division by a zero loop time. A loop of 40 s allows the worker 60 s, so
    // 50 s is met and printed as 1.25x.
    const bool met = worker <= kTarget * loop;
    std::printf("re-save of %zu objects, median of %zu runs\n", g_objects, g_runs);
    std::printf("  %-40s %10.1f ms  (plain loop %.1f ms: %.2fx; target <= %.2fx)  %s\n", "re-save window", worker * 1e3,
                loop * 1e3, loop > 0 ? worker / loop : 0, kTarget, met ? "met" : "MISSED");
    if (!met && g_smoke)
        std::printf("(a smoke run: missed targets do not fail it)\n");
    return !met && !g_smoke ? 1 : 0;
}
