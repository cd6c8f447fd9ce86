// The session windows on the offscreen platform:
//
// - 200 sessions of 20 other processes on one server (this program run again as a child, 10
//   sessions each): the client library's list of the online sessions, the baseline of the
//   online sessions window;
// - the terminal search: 20 `qzserver terminal` processes, each on its own loopback address and
//   all on one UDP port, found by the terminals window from the start of its refresh until its
//   list holds every one (target: the search's receive time-out plus 100 ms).
//
// Sizes from --processes=N, --sessions=N (per process) and --terminals=N
// (KEZ_BENCH_SESSIONS_*); runs from --runs=K (default 3), each figure the median of the runs.
// The program fails when a target is missed, except with --smoke, which only checks that every
// measurement completes.
//
// A child (--child SERVER PORT INDEX) reads the password from its first input line, opens and
// logs in its sessions, writes "ready" and then answers each command with one line:
//
//   out I     ok            session I logs out and closes
//   in I      ok ID         session I is opened and logged in again; ID its session id
//
// It ends when its input ends, so it never outlives the bench.

#include "support/BenchConsole.h"
#include "support/BenchConsoleServer.h"
#include "support/BenchGuiMeters.h"
#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"
#include "support/PeerProcess.h"

#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezrpc/Certificates.h"
#include "base/platform/net/UdpSearch.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/IdleDriver.h"
#include "gui/sessions/DlgTerminals.h"
#include "gui/sessions/DlgTerminalsSearch.h"
#include "gui/shell/frame/MainFrame.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::uint16_t kPort = 19406;
constexpr const char* kServerName = "Sessions";

constexpr double kTargetMargin = 0.100;
constexpr double kTimeout = 120;

std::size_t g_processes = 20;
std::size_t g_perProcess = 10;
std::size_t g_terminals = 20;
std::size_t g_runs = 3;
bool g_smoke = false;
bool g_missed = false;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Report(const char* figure, double value, double target, const char* baselineName, double baseline)
{
    const bool met = value <= target;
    g_missed = g_missed || !met;
    if (baselineName)
        std::printf("  %-52s %10.1f ms  (%s %.1f ms; target <= %.1f ms)  %s\n", figure, value * 1e3, baselineName,
                    baseline * 1e3, target * 1e3, met ? "met" : "MISSED");
    else
        std::printf("  %-52s %10.1f ms  (target <= %.1f ms)  %s\n", figure, value * 1e3, target * 1e3,
                    met ? "met" : "MISSED");
}

void ReportBaseline(const char* figure, double seconds)
{
    std::printf("  %-52s %10.1f ms  (baseline)\n", figure, seconds * 1e3);
}

// Serves the GUI thread as its event loop does (a 1 ms timer wakes it at the latest) until done
// answers true; false after the time-out.
bool WaitFor(const std::function<bool()>& done, double seconds)
{
    QTimer wake;
    wake.start(1);
    const auto start = Clock::now();
    while (!done()) {
        if (Since(start) > seconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Destroys the window and serves the loop until its widget is gone.
bool CloseWindow(CWnd& window)
{
    QPointer<QWidget> gone(window.GetWidget());
    window.DestroyWindow();
    return WaitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return gone.isNull();
        },
        10);
}

bool EnsureServer(const std::string& password)
{
    CVDBConstants::DBERROR error;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    if (kez::engine::ServerConnector::Connect("LOCALHOST", kServerName, kPort, engine, error) ||
        kez::engine::ServerConnector::CreateServer({"LOCALHOST", kServerName, kPort, password}, error))
        return true;
    std::fprintf(stderr, "no server %s: %s\n", kServerName, error.GetText().c_str());
    return false;
}

// A session of the client library logged in as the Administrator; null, with the reason on
// standard error, when it cannot be had.
std::unique_ptr<CKezDbI> OpenSession(const std::string& server, std::uint16_t port, const std::string& password,
                                     const std::string& application)
{
    auto session = std::make_unique<CKezDbI>();
    session->SetAppInfo(application.c_str(), DBVERSION(1, 0, 0, 0, false), "");
    if (session->OpenServerAny(server.c_str(), "LOCALHOST", port) && session->Login("Administrator", password.c_str()))
        return session;
    std::fprintf(stderr, "no session on %s: %s\n", server.c_str(), session->GetLastErrorStr().c_str());
    return nullptr;
}

// ---- The child ----

int ChildMain(const std::string& server, std::uint16_t port, const std::string& index)
{
    std::string password;
    if (!std::getline(std::cin, password))
        return 1;
    const std::string application = "bench sessions " + index;
    std::vector<std::unique_ptr<CKezDbI>> sessions;
    for (std::size_t i = 0; i < g_perProcess; ++i) {
        sessions.push_back(OpenSession(server, port, password, application));
        if (!sessions.back()) {
            std::printf("failed\n");
            return 1;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
        char command[8] = {};
        std::size_t which = 0;
        if (std::sscanf(line.c_str(), "%7s %zu", command, &which) != 2 || which >= sessions.size()) {
            std::printf("error unknown command\n");
        } else if (std::strcmp(command, "out") == 0 && sessions[which]) {
            sessions[which]->Logout();
            sessions[which].reset();
            std::printf("ok\n");
        } else if (std::strcmp(command, "in") == 0 && !sessions[which]) {
            sessions[which] = OpenSession(server, port, password, application);
            if (sessions[which])
                std::printf("ok %d\n", sessions[which]->GetSessionID());
            else
                std::printf("error no session\n");
        } else {
            std::printf("error not now\n");
        }
        std::fflush(stdout);
    }
    return 0;
}

// The children, each with its sessions logged in.
class CSessionProcesses
{
public:
    bool Start(const char* program, const std::string& password)
    {
        for (std::size_t i = 0; i < g_processes; ++i) {
            m_children.push_back(std::make_unique<kez::test::PeerProcess>());
            if (!m_children.back()->Start({program, "--child", kServerName, std::to_string(kPort), std::to_string(i),
                                           "--sessions=" + std::to_string(g_perProcess)}) ||
                !m_children.back()->WriteLine(password)) {
                std::fprintf(stderr, "child %zu did not start\n", i);
                return false;
            }
        }
        // They log in side by side.
        for (std::size_t i = 0; i < m_children.size(); ++i) {
            std::string line;
            if (!m_children[i]->ReadLine(line, 60s) || line != "ready") {
                std::fprintf(stderr, "child %zu is not ready: %s\n", i, line.c_str());
                return false;
            }
        }
        return true;
    }

    // One command of a child and its answer; false unless the answer is "ok...".
    bool Command(std::size_t child, const std::string& command, std::string& answer)
    {
        if (!m_children[child]->WriteLine(command) || !m_children[child]->ReadLine(answer, 30s) ||
            !answer.starts_with("ok")) {
            std::fprintf(stderr, "child %zu: %s answered %s\n", child, command.c_str(), answer.c_str());
            return false;
        }
        return true;
    }

    std::size_t Count() const { return m_children.size(); }

    void Stop()
    {
        for (auto& child : m_children)
            child->CloseInput();
        for (auto& child : m_children)
            child->Wait();
        m_children.clear();
    }
    ~CSessionProcesses() { Stop(); }

private:
    std::vector<std::unique_ptr<kez::test::PeerProcess>> m_children;
};

// The sessions the server lists that the children hold.
std::size_t ChildSessions(const std::vector<CVDBAdmin::ONLINEUSER>& users)
{
    return static_cast<std::size_t>(std::count_if(users.begin(), users.end(), [](const CVDBAdmin::ONLINEUSER& user) {
        return user.application.starts_with("bench sessions ");
    }));
}

// The median time of the client library's list of the online sessions with the server's
// times, as the window's refresh reads it; negative when it failed or came short.
double MeasureOnlineList(CKezDbI& session, std::size_t expected)
{
    CVDBAdmin admin(&session);
    std::vector<double> times;
    for (std::size_t run = 0; run < std::max<std::size_t>(g_runs, 10); ++run) {
        std::int64_t started = 0;
        std::int64_t now = 0;
        std::vector<CVDBAdmin::ONLINEUSER> users;
        const auto start = Clock::now();
        const bool ok = admin.GetOnlineUser(&started, &now, &users);
        times.push_back(Since(start));
        if (!ok || ChildSessions(users) != expected) {
            std::fprintf(stderr, "the online list is short: %zu of %zu sessions of the children (%s)\n",
                         ChildSessions(users), expected, ok ? "read" : session.GetLastErrorStr().c_str());
            return -1;
        }
    }
    return kez::bench::Median(times);
}

// ---- The terminals ----

// The terminals, each listening on its own loopback address 127.0.0.(2 + i), and on
// 127.0.0.1 at the same port since the search asks a terminal at the address its answer came
// from; all on one UDP port, or each on a port of its own.
class CTerminals
{
public:
    ~CTerminals() { Stop(); }

    bool Start(const std::filesystem::path& folder, std::uint16_t sharedUdpPort)
    {
        std::string problem;
        kez::rpc::SCertificatePair pair;
        const std::filesystem::path certificate = folder / "serve.crt";
        const std::filesystem::path key = folder / "serve.key";
        if (!std::filesystem::exists(certificate) &&
            (!kez::rpc::MakeSelfSigned({"localhost", "127.0.0.1"}, 2, pair, problem) ||
             !kez::rpc::WritePair(pair, certificate, key, problem))) {
            std::fprintf(stderr, "no certificate for the terminals: %s\n", problem.c_str());
            return false;
        }
        const char* root = std::getenv("KEZ_NAMING_ROOT");
        for (std::size_t i = 0; i < g_terminals; ++i) {
            const std::string address = "127.0.0." + std::to_string(2 + i);
            const std::uint16_t tcp = FreePort(SOCK_STREAM);
            const std::uint16_t udp = sharedUdpPort ? sharedUdpPort : FreePort(SOCK_DGRAM);
            const std::filesystem::path config = folder / ("terminal" + std::to_string(i) + ".conf");
            {
                const mode_t old = ::umask(077);
                std::ofstream(config, std::ios::trunc)
                    << "root = " << (root ? root : "") << "\nserver = " << kServerName << "\nhost = " << address
                    << "\nlisten = " << address << ":" << tcp << "\nlisten = 127.0.0.1:" << tcp
                    << "\nserve.listen = " << address << ":0\nserve.cert = " << certificate.string()
                    << "\nserve.key = " << key.string() << "\n";
                ::umask(old);
            }
            m_processes.push_back(std::make_unique<kez::test::PeerProcess>());
            const std::string log = (folder / ("terminal" + std::to_string(i) + ".log")).string();
            std::string line;
            if (tcp == 0 || udp == 0 ||
                !m_processes.back()->Start(
                    {KEZ_QZSERVER, "terminal", "--config", config.string(), "--udp", std::to_string(udp)}, {}, log) ||
                !m_processes.back()->ReadLine(line, 20s) || !line.starts_with("listening ")) {
                std::ifstream in(log);
                std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                std::fprintf(stderr, "terminal %zu did not start: %s\n", i, text.c_str());
                return false;
            }
            m_udpPorts.push_back(udp);
        }
        return true;
    }

    void Stop()
    {
        for (auto& process : m_processes)
            if (process->Signal(SIGTERM))
                process->Wait();
        m_processes.clear();
        m_udpPorts.clear();
    }

    // The loopback broadcast address on each port the terminals search-answer on, once each.
    std::vector<sockaddr_in> Targets() const
    {
        std::vector<std::uint16_t> ports = m_udpPorts;
        std::sort(ports.begin(), ports.end());
        ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
        std::vector<sockaddr_in> targets;
        for (const std::uint16_t port : ports)
            targets.push_back(kez::net::Ipv4Address(0x7FFFFFFFu, port));
        return targets;
    }

    // A port of the kind that is free on every address now.
    static std::uint16_t FreePort(int type)
    {
        const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
        sockaddr_in address = kez::net::Ipv4Address(INADDR_ANY, 0);
        socklen_t length = sizeof address;
        const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        if (fd >= 0)
            ::close(fd);
        return ok ? ntohs(address.sin_port) : 0;
    }

private:
    std::vector<std::unique_ptr<kez::test::PeerProcess>> m_processes;
    std::vector<std::uint16_t> m_udpPorts;
};

CDlgTerminals* OpenTerminalsWindow(CMainFrame& mainFrame)
{
    static const unsigned windowId = CDlgTerminals::IDD;
    CDlgTerminals::Display(&mainFrame);
    return dynamic_cast<CDlgTerminals*>(CVWindowsManager::FindManagedWindow(&windowId));
}

// From the start of each refresh of the terminals window until its list holds every terminal,
// the search sent to the terminals' ports on the loopback broadcast address only. A list that
// stays short once the search is over is a missed target, not a failure.
bool MeasureTerminalSearch(CMainFrame& mainFrame, const CTerminals& terminals, std::uint16_t udpPort, const char* title)
{
    {
        CRegistryUtilityCU settings(GetRegistryRootKeyPath() + CDlgTerminals::kSettingsKey);
        settings.WriteInt(L"PortUDP", udpPort, false, false);
    }
    const std::vector<sockaddr_in> targets = terminals.Targets();
    kez::net::SetBroadcastTargets([targets](std::uint16_t) { return targets; });
    std::vector<double> times, stall;
    std::vector<std::size_t> listed;
    CDlgTerminals* window = nullptr;
    double timeout = 0;
    bool ok = true;
    for (std::size_t run = 0; run < g_runs + 1; ++run) {
        kez::bench::CStallWatch stalls;
        stalls.Start();
        const auto start = Clock::now();
        // The first run opens the window, whose opening refreshes; the others refresh the open one.
        if (!window)
            window = OpenTerminalsWindow(mainFrame);
        else
            window->OnPbRefresh();
        if (!window) {
            std::fprintf(stderr, "the terminals window did not open\n");
            stalls.Stop();
            ok = false;
            break;
        }
        timeout = window->GetSettings().receiveTimeoutMs / 1000.0;
        // The search ends within its time-out and the slowest exchange; a little more is given.
        const double longest = timeout +
                               (CDlgTerminalsSearch::kConnectTimeoutMs + CDlgTerminalsSearch::kRequestTimeoutMs +
                                CDlgTerminalsSearch::kReplyTimeoutMs) /
                                   1000.0 +
                               1.0;
        const bool full =
            WaitFor([&] { return !window->IsSearching() && window->GetList().GetRowCount() >= g_terminals; }, longest);
        const double took = Since(start);
        stall.push_back(stalls.Split());
        stalls.Stop();
        const std::size_t rows = window->GetList().GetRowCount();
        if (!full)
            std::fprintf(stderr, "the terminals window lists %zu of %zu terminals\n", rows, g_terminals);
        // The opening run includes the window's making: kept apart.
        if (run == 0) {
            std::fprintf(stderr, "terminals window opened and searched in %.1f ms\n", took * 1e3);
            continue;
        }
        times.push_back(full ? took : kTimeout);
        listed.push_back(rows);
        std::fprintf(stderr, "terminal search run %zu: %.1f ms, %zu rows, stall %.1f ms\n", run, took * 1e3, rows,
                     stall.back() * 1e3);
    }
    if (window && !CloseWindow(*window)) {
        std::fprintf(stderr, "the terminals window did not close\n");
        ok = false;
    }
    kez::net::SetBroadcastTargets({});
    if (!ok)
        return false;
    using kez::bench::Median;
    std::printf("\nterminal search, %zu terminals on loopback %s, median of %zu runs:\n", g_terminals, title, g_runs);
    ReportBaseline("receive time-out of the search", timeout);
    const std::size_t fewest = *std::min_element(listed.begin(), listed.end());
    if (fewest < g_terminals) {
        g_missed = true;
        std::printf("  %-52s %10zu of %zu  MISSED\n", "terminals listed", fewest, g_terminals);
    } else {
        Report("refresh until every terminal listed", Median(times), timeout + kTargetMargin, "time-out", timeout);
    }
    std::printf("  %-52s %10.1f ms  (the search waits away from the GUI thread)\n", "longest GUI stall",
                Median(stall) * 1e3);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int kept = 1;
    bool child = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0)
            g_smoke = true;
        else if (std::strcmp(argv[i], "--child") == 0)
            child = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--processes=", "KEZ_BENCH_SESSIONS_PROCESSES", [](std::size_t n) { g_processes = n; }},
         SSizeOption{"--sessions=", "KEZ_BENCH_SESSIONS_SESSIONS", [](std::size_t n) { g_perProcess = n; }},
         SSizeOption{"--terminals=", "KEZ_BENCH_SESSIONS_TERMINALS", [](std::size_t n) { g_terminals = n; }},
         SSizeOption{"--runs=", "KEZ_BENCH_SESSIONS_RUNS", [](std::size_t n) { g_runs = n; }}});
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    if (child) {
        if (argc != 4)
            return 2;
        return ChildMain(argv[1], static_cast<std::uint16_t>(std::strtoul(argv[2], nullptr, 10)), argv[3]);
    }
    // At most 253 further loopback addresses.
    g_terminals = std::min<std::size_t>(g_terminals, 253);
    const std::filesystem::path home = kez::bench::MakeBenchHome("sessions", KEZ_BENCH_CACHE_DIR);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    const std::size_t sessions = g_processes * g_perProcess;
    bool ok = EnsureServer(password);
    std::printf("session windows against their baselines\n");
    {
        CSessionProcesses children;
        std::unique_ptr<CKezDbI> own = ok ? OpenSession(kServerName, kPort, password, "bench") : nullptr;
        ok = own && children.Start(argv[0], password);
        const double online = ok ? MeasureOnlineList(*own, sessions) : -1;
        ok = ok && online >= 0;
        if (ok) {
            std::printf("\n%zu sessions of %zu other processes, median of %zu calls:\n", sessions, g_processes,
                        std::max<std::size_t>(g_runs, 10));
            ReportBaseline("online sessions of the client library", online);
        }
        children.Stop();
    }
    if (ok) {
        kez::bench::CBenchConsole console(argv[0]);
        ok = console.Start();
        kez::ui::IdleDriver idle(&console.App());
        const std::uint16_t udpPort = CTerminals::FreePort(SOCK_DGRAM);
        ok = ok && udpPort != 0;
        {
            CTerminals terminals;
            ok = ok && terminals.Start(home, udpPort) &&
                 MeasureTerminalSearch(*console.MainFrame(), terminals, udpPort, "on one UDP port");
        }
        // The same with a UDP port each: every answer then comes from a sender of its own.
        {
            CTerminals terminals;
            ok = ok && terminals.Start(home, 0) &&
                 MeasureTerminalSearch(*console.MainFrame(), terminals, udpPort, "on a UDP port each");
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (!ok) {
        std::fprintf(stderr, "the measurements did not complete\n");
        return 1;
    }
    if (g_missed && g_smoke)
        std::printf("(a smoke run: missed targets do not fail it)\n");
    return g_missed && !g_smoke ? 1 : 0;
}
