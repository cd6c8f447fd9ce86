// The session windows on the offscreen platform:
//
// - 200 sessions of 20 other processes on one server (this program run again as a child, 10
//   sessions each), watched by an administrator in the online sessions window: from its open
//   until its list holds every session and has painted (target 300 ms); with its refresh at
//   1 s, each log-out and log-in of another process until the list shows it (target: the next
//   tick, 1 s plus 100 ms); one refresh against the client library's list of the online
//   sessions alone (target 1.5 times); the GUI thread's longest stall in each (target 100 ms);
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
//   out I     ok ID         session I logs out and closes; ID its session id
//   in I      ok ID         session I is opened and logged in again; ID its session id
//
// It ends when its input ends, so it never outlives the bench.

#include "support/BenchConsole.h"
#include "support/BenchConsoleServer.h"
#include "support/BenchGuiMeters.h"
#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"
#include "support/BenchWindowWaits.h"
#include "support/MessageBoxResponder.h"
#include "support/PeerProcess.h"

#include "base/abstractdata/RowKezDbSession.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezrpc/Certificates.h"
#include "base/platform/net/UdpSearch.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/IdleDriver.h"
#include "gui/sessions/DlgOnlineUsers.h"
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

using kez::bench::CEventTimes;
using kez::bench::CloseWindow;
using kez::bench::WaitFor;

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

// The message boxes that came up while a window was measured: each is a fault of the window
// (nobody answers them in the program), so any counts as a missed figure.
void ReportMessageBoxes(kez::test::MessageBoxResponder& boxes)
{
    for (const auto& box : boxes.Boxes())
        std::fprintf(stderr, "a message box came up: %ls\n", box.text.c_str());
    const std::size_t count = boxes.Count();
    g_missed = g_missed || count != 0;
    std::printf("  %-52s %10zu     (target 0)  %s\n", "message boxes shown", count, count == 0 ? "met" : "MISSED");
    boxes.Clear();
}

void ReportBaseline(const char* figure, double seconds)
{
    std::printf("  %-52s %10.1f ms  (baseline)\n", figure, seconds * 1e3);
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

// The start of the application names of this run's children: sessions that children of an
// earlier run left behind may still be listed until the server notices they are gone.
const std::string& ChildPrefix()
{
    static const std::string prefix = "bench sessions " + std::to_string(::getpid()) + "-";
    return prefix;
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
            const int id = sessions[which]->GetSessionID();
            sessions[which]->Logout();
            sessions[which].reset();
            std::printf("ok %d\n", id);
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
            if (!m_children.back()->Start({program, "--child", kServerName, std::to_string(kPort),
                                           ChildPrefix().substr(std::strlen("bench sessions ")) + std::to_string(i),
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
        return user.application.starts_with(ChildPrefix());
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

// ---- The online sessions window ----

using CServer = kez::bench::CBenchConsoleServer;

constexpr double kTargetFill = 0.300;
constexpr double kTargetRatio = 1.5;
constexpr double kTargetStall = 0.100;
constexpr unsigned kRefreshSeconds = 1;

// The rows of the children's sessions in the window's list.
std::size_t ChildRows(CVListCtrl& list)
{
    static const std::wstring prefix = kez::utils::FromUtf8(ChildPrefix());
    std::size_t rows = 0;
    for (std::size_t i = 0; i < list.GetRowCount(); ++i) {
        const auto* row = dynamic_cast<const CRowKezDbSession*>(list.GetRowAt(i));
        rows += row && row->GetColumn<std::wstring>(CRowKezDbSession::eColApplication).starts_with(prefix);
    }
    return rows;
}

bool Lists(CVListCtrl& list, long sessionId)
{
    for (std::size_t i = 0; i < list.GetRowCount(); ++i) {
        const auto* row = dynamic_cast<const CRowKezDbSession*>(list.GetRowAt(i));
        if (row && row->GetSessionId() == sessionId)
            return true;
    }
    return false;
}

// From the open call until the list holds every session of the children and has painted, once
// per run. The first window stays open for whileOpen before it closes. A message box on a close
// is counted with the others and reported as missed.
bool MeasureOnlineWindowOpen(CMainFrame& mainFrame, std::size_t sessions, kez::test::MessageBoxResponder& boxes,
                             const std::function<bool(CDlgOnlineUsers&)>& whileOpen)
{
    std::vector<double> filled, painted, stall;
    for (std::size_t run = 0; run < g_runs; ++run) {
        CEventTimes paints(QEvent::Paint);
        kez::bench::CStallWatch stalls;
        paints.Arm();
        stalls.Start();
        const auto start = Clock::now();
        CDlgOnlineUsers::Display(&mainFrame, CDlgOnlineUsers::kCommandActiveSessions);
        CDlgOnlineUsers* window = CDlgOnlineUsers::GetOpen();
        if (!window) {
            std::fprintf(stderr, "the online sessions window did not open\n");
            stalls.Stop();
            return false;
        }
        CVListCtrl& list = window->GetList();
        Clock::time_point full, paint;
        bool isFull = false;
        const bool ok = WaitFor(
            [&] {
                if (!isFull && ChildRows(list) >= sessions) {
                    isFull = true;
                    full = Clock::now();
                }
                return isFull && paints.First(list.GetWidget(), full, paint);
            },
            30);
        stall.push_back(stalls.Split());
        stalls.Stop();
        const std::size_t rows = ChildRows(list);
        const bool more = ok && (run != 0 || whileOpen(*window));
        const std::size_t before = boxes.Count();
        if (!CloseWindow(*window)) {
            std::fprintf(stderr, "the online sessions window did not close\n");
            return false;
        }
        if (ok && !more)
            return false;
        if (!ok) {
            std::fprintf(stderr, "the online sessions window %s (%zu of %zu sessions)\n",
                         isFull ? "was never painted" : "did not fill", rows, sessions);
            return false;
        }
        filled.push_back(std::chrono::duration<double>(full - start).count());
        painted.push_back(std::chrono::duration<double>(paint - start).count());
        std::fprintf(stderr, "online window run %zu: filled %.1f ms, painted %.1f ms, stall %.1f ms\n", run + 1,
                     filled.back() * 1e3, painted.back() * 1e3, stall.back() * 1e3);
        if (boxes.Count() != before)
            std::fprintf(stderr, "closing the online sessions window raised a message box\n");
    }
    using kez::bench::Median;
    std::printf("\nonline sessions window, %zu sessions of other processes, median of %zu runs:\n", sessions,
                filled.size());
    std::printf("  %-52s %10.1f ms\n", "open until every session listed", Median(filled) * 1e3);
    Report("open until filled and painted", Median(painted), kTargetFill, nullptr, 0);
    Report("longest GUI stall from open to paint", Median(stall), kTargetStall, "worst run",
           *std::max_element(stall.begin(), stall.end()));
    return true;
}

// With the refresh at 1 s: log-outs and log-ins of the children until the list shows them, then
// refreshes of the unchanged list against the library's list alone, taken in turns.
bool MeasureOnlineWindowRefresh(CDlgOnlineUsers* window, CSessionProcesses& children, CKezDbI& own,
                                std::size_t sessions)
{
    window->GetSlider().SetPos(static_cast<int>(kRefreshSeconds));
    window->OnSliderPositionChanged();
    CVListCtrl& list = window->GetList();
    bool ok = window->GetRefreshInterval() == kRefreshSeconds && window->IsRefreshRunning();
    if (!ok)
        std::fprintf(stderr, "the refresh did not start at %u s\n", kRefreshSeconds);
    if (ok && !WaitFor([&] { return ChildRows(list) >= sessions; }, 30)) {
        std::fprintf(stderr, "the online sessions window lists %zu of %zu sessions\n", ChildRows(list), sessions);
        ok = false;
    }

    // Each change is made right after a tick, so that it waits a whole interval at worst.
    std::vector<double> shown;
    kez::bench::CStallWatch stalls;
    double changeStall = 0;
    stalls.Start();
    const std::size_t changes = std::min<std::size_t>(children.Count(), 2 * g_runs + 1);
    for (std::size_t change = 0; ok && change < changes; ++change) {
        const std::size_t child = change % children.Count();
        const std::size_t session = change % g_perProcess;
        std::string answer;
        int id = 0;
        for (const char* command : {"out", "in"}) {
            ok = children.Command(child, std::string(command) + " " + std::to_string(session), answer) &&
                 std::sscanf(answer.c_str(), "ok %d", &id) == 1;
            if (!ok)
                break;
            // The child's own work blocked this thread: only the wait for the window counts.
            static_cast<void>(stalls.Split());
            const auto asked = Clock::now();
            const bool gone = std::strcmp(command, "out") == 0;
            ok = WaitFor([&] { return Lists(list, id) != gone; }, 10 * kRefreshSeconds);
            if (!ok) {
                std::fprintf(stderr, "the %s of session %d did not show\n", gone ? "log-out" : "log-in", id);
                break;
            }
            shown.push_back(Since(asked));
            changeStall = std::max(changeStall, stalls.Split());
        }
    }
    stalls.Stop();

    std::vector<double> refresh, library;
    CVDBAdmin admin(&own);
    for (std::size_t run = 0; ok && run < std::max<std::size_t>(g_runs, 10); ++run) {
        std::int64_t started = 0;
        std::int64_t now = 0;
        std::vector<CVDBAdmin::ONLINEUSER> users;
        auto start = Clock::now();
        ok = admin.GetOnlineUser(&started, &now, &users);
        library.push_back(Since(start));
        start = Clock::now();
        window->RefreshList();
        refresh.push_back(Since(start));
        if (!ok || ChildRows(list) < sessions) {
            std::fprintf(stderr, "a refresh lists %zu of %zu sessions\n", ChildRows(list), sessions);
            ok = false;
        }
    }
    if (!ok)
        return false;
    using kez::bench::Median;
    const double base = Median(library);
    std::printf("\nonline sessions window refreshing every %u s, %zu sessions:\n", kRefreshSeconds, sessions);
    Report("log-out or log-in of another process until shown", *std::max_element(shown.begin(), shown.end()),
           kRefreshSeconds + kTargetMargin, "median", Median(shown));
    std::printf("  %-52s %10.1f ms\n", "online sessions of the client library", base * 1e3);
    Report("one refresh of the list", Median(refresh), kTargetRatio * base, "library", base);
    std::printf("  %-52s %10.2fx\n", "refresh / library", base > 0 ? Median(refresh) / base : 0);
    Report("longest GUI stall while sessions come and go", changeStall, kTargetStall, nullptr, 0);
    return true;
}

// ---- The terminals ----

// The terminals, each listening only on its own loopback address 127.0.0.(2 + i), which its
// answers to the search come from; all on one UDP port, or each on a port of its own.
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
                    << "\nlisten = " << address << ":" << tcp << "\nserve.listen = " << address
                    << ":0\nserve.cert = " << certificate.string() << "\nserve.key = " << key.string() << "\n";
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
    if (ok) {
        kez::bench::CBenchConsole console(argv[0]);
        ok = console.Start();
        // The idle processing of the program's event loop.
        kez::ui::IdleDriver idle(&console.App());
        // A box nobody answers would stop the run: each is answered with its default and told.
        kez::test::MessageBoxResponder boxes;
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
        if (ok)
            ReportMessageBoxes(boxes);
        // The online sessions window last: a fault on its close ends the console.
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
            CServer server;
            ok = ok && server.Open(console.App(), kServerName, kPort, password, true);
            ok = ok && MeasureOnlineWindowOpen(*console.MainFrame(), sessions, boxes, [&](CDlgOnlineUsers& window) {
                     return MeasureOnlineWindowRefresh(&window, children, *own, sessions);
                 });
            if (ok)
                ReportMessageBoxes(boxes);
            server.Close();
            children.Stop();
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
