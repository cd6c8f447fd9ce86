// The deploy-task views against plain readers of the same sources, in the same run.
//
// Running tasks: 20 qzagent processes on 127.0.0.2 and up (--agents=N, KEZ_BENCH_DEPLOYVIEWS_AGENTS)
// keep 10 runs each (--runs=N per agent) going through the measured minute (--seconds=S): each
// task copies 5 to 15 of the copy source's 20 files with "OBJECT=delay:1000", a new task is
// written as each run ends, and every half second a run is paused and continued 300 ms later.
// Every task event an agent sends (600 to 604) is logged by the agent with its monotonic stamp;
// its delay runs from that stamp until a plain reader of the agent's connections had the event
// (the baseline), and until the running view's list model showed it (target: median under
// 100 ms), with the longest stall of the view's GUI thread (target 100 ms) and the console's
// CPU time over the minute (target under 10 % of one core; the benchmark's own helper threads
// left out).
//
// Finished tasks: 100,000 finished deploy tasks (--entries=N) in a server's journal, written
// with the deploy-task journal writer (made once and kept in the build tree): the finished
// view's search until its first rows were listed (target 300 ms) and until all were (target 1.5
// times the plain way: the view's SELECT enumerated with the journal reader over each Data text).
//
// --smoke runs 2 agents with 2 runs each for 3 seconds and 1,000 entries and fails only when a
// measurement does not complete.

#include "DeployViewsFleet.h"
#include "DeployViewsJournal.h"

#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"

#include "base/platform/engine/core/EngineSettings.h"
#include "base/platform/engine/core/ServerConnector.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using kez::bench::deployviews::CAgentFleet;
using kez::bench::deployviews::CPlainEventReceiver;
using kez::bench::deployviews::SStampedEvent;

constexpr std::uint16_t kPort = 19398;
constexpr double kTargetEventMedian = 0.100;
constexpr double kTargetStall = 0.100;
constexpr double kTargetCpuShare = 0.10;
constexpr double kTargetFirstRows = 0.300;
constexpr double kTargetAllRatio = 1.5;

std::size_t g_agents = 20;
std::size_t g_runsPerAgent = 10;
std::size_t g_seconds = 60;
std::size_t g_entries = 100000;
bool g_smoke = false;
bool g_missed = false;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

[[maybe_unused]] void Report(const char* figure, double value, const char* unit, double scale, double target,
                             const char* note)
{
    const bool met = value <= target;
    g_missed = g_missed || !met;
    std::printf("  %-50s %10.1f %s  (target < %.1f %s%s%s)  %s\n", figure, value * scale, unit, target * scale, unit,
                note ? "; " : "", note ? note : "", met ? "met" : "MISSED");
}

void Show(const char* figure, double value, const char* unit, double scale)
{
    std::printf("  %-50s %10.1f %s\n", figure, value * scale, unit);
}

// Each stamped event matched with the first arrival of the same (agent, code, TID) at or after
// its stamp: the delays in seconds; unmatched counts those without one.
std::vector<double> MatchArrivals(const std::vector<SStampedEvent>& events, CPlainEventReceiver::Arrivals& arrivals,
                                  std::size_t& unmatched)
{
    std::vector<double> delays;
    unmatched = 0;
    for (const SStampedEvent& event : events) {
        auto found = arrivals.find({event.agent, event.code, event.threadId});
        if (found != arrivals.end())
            while (!found->second.empty() && found->second.front() < event.stamp)
                found->second.pop_front();
        if (found == arrivals.end() || found->second.empty()) {
            ++unmatched;
            continue;
        }
        delays.push_back(static_cast<double>(found->second.front() - event.stamp) / 1e6);
        found->second.pop_front();
    }
    return delays;
}

// Serves until every agent has its runs, or the time-out.
bool WaitForRuns(const CAgentFleet& fleet, std::size_t runs, double seconds)
{
    const auto start = Clock::now();
    while (fleet.Running() < runs) {
        if (Since(start) > seconds) {
            std::fprintf(stderr, "%zu of %zu runs started\n", fleet.Running(), runs);
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

struct SRunningFigures
{
    std::size_t events = 0;
    std::size_t unmatched = 0;
    double median = 0;
    double longest = 0;
    std::size_t fewestRuns = 0;
    double meanRuns = 0;
};

// The plain reader's delays over the measured time, with the fewest runs seen meanwhile.
bool MeasurePlainReader(CAgentFleet& fleet, SRunningFigures& figures)
{
    CPlainEventReceiver receiver(fleet);
    if (!receiver.Start())
        return false;
    fleet.TakeEvents();
    receiver.TakeArrivals();
    figures.fewestRuns = fleet.Running();
    const auto start = Clock::now();
    std::size_t samples = 0;
    std::size_t sum = 0;
    while (Since(start) < static_cast<double>(g_seconds)) {
        std::this_thread::sleep_for(100ms);
        const std::size_t running = fleet.Running();
        figures.fewestRuns = std::min(figures.fewestRuns, running);
        sum += running;
        ++samples;
    }
    figures.meanRuns = samples > 0 ? static_cast<double>(sum) / static_cast<double>(samples) : 0;
    // The last events on their way.
    std::this_thread::sleep_for(300ms);
    receiver.Stop();
    std::this_thread::sleep_for(100ms);
    const std::vector<SStampedEvent> events = fleet.TakeEvents();
    CPlainEventReceiver::Arrivals arrivals = receiver.TakeArrivals();
    const std::vector<double> delays = MatchArrivals(events, arrivals, figures.unmatched);
    figures.events = events.size();
    figures.median = kez::bench::Median(delays);
    figures.longest = delays.empty() ? 0 : *std::max_element(delays.begin(), delays.end());
    return !delays.empty();
}

bool MeasureRunning(const std::filesystem::path& home, const std::string& password)
{
    kez::bench::deployviews::SFleetSettings settings;
    settings.agents = g_agents;
    settings.runsPerAgent = g_runsPerAgent;
    settings.port = kPort;
    if (g_smoke)
        settings.delay = 300ms;
    CAgentFleet fleet(settings, home, password);
    const std::size_t runs = g_agents * g_runsPerAgent;
    if (!fleet.Start() || !WaitForRuns(fleet, runs, 120))
        return false;
    std::printf("\n%zu agents keeping %zu runs (%zu to %zu objects each, %lld ms before each object), %zu s "
                "measured:\n",
                g_agents, runs, settings.objects / 4, settings.objects / 4 + settings.objects / 2,
                static_cast<long long>(settings.delay.count()), g_seconds);
    SRunningFigures plain;
    if (!MeasurePlainReader(fleet, plain)) {
        std::fprintf(stderr, "the plain reader had no events\n");
        return false;
    }
    std::printf("  %-50s %10zu     (%zu not seen)\n", "task events 600-604 sent", plain.events, plain.unmatched);
    std::printf("  %-50s %10zu     (mean %.1f)\n", "fewest runs going meanwhile", plain.fewestRuns, plain.meanRuns);
    Show("plain reader: median delay from the agent's stamp", plain.median, "ms", 1e3);
    Show("plain reader: longest delay", plain.longest, "ms", 1e3);
    std::printf("  %-50s %s\n", "running view", "not measured: the running view is not built into this bench yet");
    std::printf("  %-50s %zu\n", "tasks written", fleet.TasksWritten());
    return true;
}

bool MeasureFinished(const std::string& password)
{
    if (!kez::bench::deployviews::EnsureJournalServer(g_entries, kPort, password))
        return false;
    std::unique_ptr<CKezDbServer> session =
        kez::bench::LogInCopyServer(kez::bench::deployviews::JournalServerName(g_entries), kPort, password);
    kez::bench::deployviews::SPlainSearch plain;
    if (!session || !kez::bench::deployviews::PlainJournalSearch(*session, plain))
        return false;
    std::printf("\n%zu finished deploy tasks in a server's journal:\n", g_entries);
    std::printf("  %-50s %10zu     (%zu unreadable)\n", "rows", plain.rows, plain.unreadable);
    Show("plain SELECT and reader loop: first row", plain.firstRow, "ms", 1e3);
    Show("plain SELECT and reader loop: all rows", plain.all, "ms", 1e3);
    std::printf("  %-50s %s\n", "finished view", "not measured: the finished view is not built into this bench yet");
    return plain.rows == g_entries && plain.unreadable == 0;
}

} // namespace

int main(int argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0)
            g_smoke = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (g_smoke) {
        g_agents = 2;
        g_runsPerAgent = 2;
        g_seconds = 3;
        g_entries = 1000;
    }
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--agents=", "KEZ_BENCH_DEPLOYVIEWS_AGENTS",
                     [](std::size_t n) { g_agents = std::min<std::size_t>(n, 200); }},
         SSizeOption{"--runs=", "KEZ_BENCH_DEPLOYVIEWS_RUNS", [](std::size_t n) { g_runsPerAgent = n; }},
         SSizeOption{"--seconds=", "KEZ_BENCH_DEPLOYVIEWS_SECONDS", [](std::size_t n) { g_seconds = n; }},
         SSizeOption{"--entries=", "KEZ_BENCH_DEPLOYVIEWS_ENTRIES", [](std::size_t n) { g_entries = n; }}});
    const std::filesystem::path home = kez::bench::MakeBenchHome("deployviews", KEZ_BENCH_CACHE_DIR);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    std::printf("deploy-task views against plain readers\n");
    std::fflush(stdout);
    const bool ok = MeasureRunning(home, password) && MeasureFinished(password);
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
