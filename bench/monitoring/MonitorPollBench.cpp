// The monitor pollers' cost to the console, on the offscreen platform: N logged-in servers
// (default 20), each polled once a second by its own CMonitorServerCheckThread into one window
// of the GUI thread, which rates every record as the monitor servers window does, for S
// seconds (default 10).
//
// The servers run in a `qzserver serve` process of their own, reached through the engine
// service on loopback, so the console process's CPU time (getrusage of this process: user plus
// system, over the measured seconds, against one core) is the pollers', the client library's
// and the GUI thread's alone, never the engine's. The service's own CPU time is printed beside
// it. Targets: the console below 5 % of one core; no GUI stall over 100 ms (a 10 ms timer of the
// GUI thread, measured by how late it fires); every server's record each second.
//
// Sizes from --servers=N and --seconds=S (KEZ_BENCH_MONITOR_SERVERS, KEZ_BENCH_MONITOR_SECONDS);
// --smoke runs 3 servers for 2 seconds. Missed targets are printed as MISSED; the program fails
// only when it cannot measure.

#include "support/BenchConsole.h"
#include "support/BenchConsoleServer.h"
#include "support/BenchHome.h"
#include "support/BenchOptions.h"
#include "support/BenchService.h"

#include "base/monitor/MonitorServerCheckInfo.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezrpc/EngineConnector.h"
#include "gui/monitor/pollers/MonitorServerCheckThread.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Wnd.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint16_t kPort = 19407;
constexpr double kTargetCpuPercent = 5.0;
constexpr double kTargetStallMs = 100.0;
constexpr ULONGLONG kIntervalMs = 1000;

std::size_t g_servers = 20;
std::size_t g_seconds = 10;
bool g_smoke = false;

std::string ServerName(std::size_t index)
{
    const std::string number = std::to_string(index + 1);
    return "Poll" + std::string(number.size() < 2 ? 2 - number.size() : 0, '0') + number;
}

bool EnsureServer(const std::string& name, const std::string& password)
{
    CVDBConstants::DBERROR error;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    if (kez::engine::ServerConnector::Connect("LOCALHOST", name, kPort, engine, error) ||
        kez::engine::ServerConnector::CreateServer({"LOCALHOST", name, kPort, password}, error))
        return true;
    std::fprintf(stderr, "no server %s: %s\n", name.c_str(), error.GetText().c_str());
    return false;
}

// CPU seconds (user plus system) of this process.
double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU seconds of another process of this user, from /proc; 0 when unreadable.
double ProcessCpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The records' window: takes each record, rates it and counts it per server.
class CRecordsWindow : public CWnd
{
public:
    std::map<std::uint16_t, std::size_t> counts;
    std::size_t total = 0;

protected:
    LRESULT OnCheckDone(WPARAM wParam, LPARAM)
    {
        std::unique_ptr<SServerMonitorData> record(reinterpret_cast<SServerMonitorData*>(wParam));
        CalculateMonitorState(*record);
        ++counts[record->nServerId];
        ++total;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecordsWindow, CWnd)
ON_REGISTERED_MESSAGE(CMonitorServerCheckThread::g_uiCheckDone, &CRecordsWindow::OnCheckDone)
END_MESSAGE_MAP()

// How late a 10 ms timer of the GUI thread fires at worst.
class CLatenessWatch
{
public:
    CLatenessWatch()
    {
        m_timer.setInterval(kIntervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_worstNs = std::max(m_worstNs, now - m_lastNs - kIntervalMs * 1000000LL);
            m_lastNs = now;
        });
    }
    void Start()
    {
        m_clock.start();
        m_lastNs = 0;
        m_worstNs = 0;
        m_timer.start();
    }
    double WorstMs() const { return static_cast<double>(m_worstNs) / 1e6; }

private:
    static constexpr int kIntervalMs = 10;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_worstNs = 0;
};

// Runs the GUI thread's event loop, which sleeps between events, as the console's does.
void RunEvents(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

void Report(const char* figure, double value, const char* unit, const char* relation, double target, bool met)
{
    std::printf("  %-52s %10.2f %-4s (target %s %.1f %s)  %s\n", figure, value, unit, relation, target, unit,
                met ? "met" : "MISSED");
}

bool Measure(kez::bench::CBenchConsole& console, const std::string& password, pid_t servicePid)
{
    std::vector<std::unique_ptr<kez::bench::CBenchConsoleServer>> servers;
    for (std::size_t i = 0; i < g_servers; ++i) {
        servers.push_back(std::make_unique<kez::bench::CBenchConsoleServer>());
        if (!servers.back()->Open(console.App(), ServerName(i), kPort, password))
            return false;
    }
    CRecordsWindow window;
    if (!window.CreateEx(0, L"Monitor", L"Monitor", WS_OVERLAPPED, CRect(0, 0, 200, 200), nullptr, 0)) {
        std::fprintf(stderr, "no window for the records\n");
        return false;
    }
    std::vector<std::unique_ptr<CMonitorServerCheckThread>> pollers;
    for (const auto& server : servers) {
        SServerMonitorData head;
        if (!kez::monitor::MakeHead(server->Id(), head)) {
            std::fprintf(stderr, "no head for server %u\n", server->Id());
            return false;
        }
        pollers.push_back(
            std::make_unique<CMonitorServerCheckThread>(head, nullptr, window.m_hWnd, kIntervalMs, 0, nullptr, 3, 0));
        if (!pollers.back()->Start(nullptr)) {
            std::fprintf(stderr, "a poller did not start\n");
            return false;
        }
    }
    // Every poller's first tick (the session it makes) before the measured seconds.
    QElapsedTimer warmUp;
    warmUp.start();
    while (window.counts.size() < servers.size() && warmUp.elapsed() < 30000)
        RunEvents(0.05);
    if (window.counts.size() < servers.size()) {
        std::fprintf(stderr, "only %zu of %zu servers answered\n", window.counts.size(), servers.size());
        return false;
    }
    RunEvents(0.5);

    CLatenessWatch watch;
    const std::size_t recordsBefore = window.total;
    const double cpuBefore = ProcessCpuSeconds();
    const double serviceBefore = ProcessCpuSeconds(servicePid);
    QElapsedTimer wall;
    wall.start();
    watch.Start();
    RunEvents(static_cast<double>(g_seconds));
    const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    const double service = ProcessCpuSeconds(servicePid) - serviceBefore;
    const std::size_t records = window.total - recordsBefore;

    for (auto& poller : pollers)
        poller->Stop(nullptr, 1);
    pollers.clear();
    window.DestroyWindow();

    const double cpuPercent = 100.0 * cpu / seconds;
    const double expected = static_cast<double>(servers.size()) * seconds * 1000.0 / kIntervalMs;
    const double share = expected > 0 ? 100.0 * static_cast<double>(records) / expected : 0;
    std::printf("\n%zu servers polled every %llu ms for %.1f s (servers in a qzserver serve process):\n",
                servers.size(), static_cast<unsigned long long>(kIntervalMs), seconds);
    Report("console CPU (getrusage, user + system) / one core", cpuPercent, "%", "<", kTargetCpuPercent,
           cpuPercent < kTargetCpuPercent);
    Report("longest GUI stall (lateness of a 10 ms timer)", watch.WorstMs(), "ms", "<", kTargetStallMs,
           watch.WorstMs() < kTargetStallMs);
    // A record a second per server, less the tick that may straddle the end.
    Report("records taken / one per server and second", share, "%", ">=", 100.0 * (1.0 - 1.0 / std::max(1.0, seconds)),
           share >= 100.0 * (1.0 - 1.0 / std::max(1.0, seconds)));
    std::printf("  %-52s %10.2f %%    (not the console's)\n", "engine service CPU / one core",
                100.0 * service / seconds);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    g_smoke = kez::bench::TakeFlag(argc, argv, "--smoke");
    if (g_smoke) {
        g_servers = 3;
        g_seconds = 2;
    }
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--servers=", "KEZ_BENCH_MONITOR_SERVERS", [](std::size_t n) { g_servers = n; }},
         SSizeOption{"--seconds=", "KEZ_BENCH_MONITOR_SECONDS", [](std::size_t n) { g_seconds = n; }}});
    const std::filesystem::path home = kez::bench::MakeBenchHome("monitoring", KEZ_BENCH_CACHE_DIR);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    for (std::size_t i = 0; i < g_servers; ++i)
        if (!EnsureServer(ServerName(i), password))
            return 1;

    bool ok = false;
    {
        kez::bench::CBenchService service;
        std::string problem;
        if (!service.Start(std::filesystem::path(KEZ_BENCH_CACHE_DIR) / "naming", home / "service", problem)) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            return 1;
        }
        kez::rpc::EngineConnector::SetRoute("LOCALHOST", service.Endpoint());
        {
            kez::bench::CBenchConsole console(argv[0]);
            ok = console.Start() && Measure(console, password, service.Pid());
        }
        kez::rpc::EngineConnector::SetRoute("LOCALHOST", std::nullopt);
    }
    if (g_smoke)
        std::printf("(a smoke run: the figures are not the benchmark's)\n");
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (!ok)
        std::fprintf(stderr, "the measurement did not complete\n");
    return ok ? 0 : 1;
}
