// The deploy-task views of the console (the main frame's running and finished windows, on the
// offscreen platform) against plain readers of the same sources, in the same run.
//
// Running tasks: 20 qzagent processes on 127.0.0.2 and up (--agents=N, KEZ_BENCH_DEPLOYVIEWS_AGENTS)
// keep 10 runs each (--runs=N per agent) going through the measured minute (--seconds=S): each
// task copies 5 to 15 of the copy source's 20 files with "OBJECT=delay:1000", a new task is
// written as each run ends, and every half second a run is paused and continued 300 ms later.
// Every task event an agent sends (600 to 604) is logged by the agent with its monotonic stamp.
// First a plain reader (one subscribed connection per agent, read on a thread) times each event
// from the stamp to its arrival; then the running view polls every agent, as the agents pane
// has it do for ticked agents, and each event is timed from the stamp until the list shows it
// (a row added or removed in the list's model, a row's total known, paused or continued as the
// row holds it once the GUI thread handled its posted messages; target: median under 100 ms), with the longest stall of
// the GUI thread (target 100 ms) and the console's CPU time over the minute (target under 10 % of one core; the
// benchmark's helper thread and its watch of the list left out).
//
// Finished tasks: 100,000 finished deploy tasks (--entries=N) in a server's journal, written
// with the deploy-task journal writer (made once and kept in the build tree): the finished
// view's search until its first rows were listed (target 300 ms) and until all were (target 1.5
// times the plain way: the view's SELECT enumerated with the journal reader over each Data
// text), the median of 3 searches (--searches=N).
//
// --smoke runs 2 agents with 2 runs each for 3 seconds and 1,000 entries and fails only when a
// measurement does not complete.

#include "DeployViewsConsole.h"
#include "DeployViewsFleet.h"
#include "DeployViewsJournal.h"

#include "support/BenchConsole.h"
#include "support/BenchConsoleServer.h"
#include "support/BenchCountedBoxes.h"
#include "support/BenchGuiMeters.h"
#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"
#include "support/BenchWindowWaits.h"

#include "base/platform/engine/core/EngineSettings.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/win/MessageBox.h"
#include "gui/taskviews/frames/DeployTaskViewsInstaller.h"

#include <QCoreApplication>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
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
using kez::bench::deployviews::CRunningModelWatch;
using kez::bench::deployviews::MatchSightings;
using kez::bench::deployviews::Sightings;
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
std::size_t g_searches = 3;
bool g_smoke = false;
bool g_missed = false;

using kez::bench::CCountedBoxes;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Report(const char* figure, double value, const char* unit, double scale, double target, const char* note)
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
    Sightings arrivals = receiver.TakeArrivals();
    const std::vector<double> delays = MatchSightings(events, arrivals, figures.unmatched);
    figures.events = events.size();
    figures.median = kez::bench::Median(delays);
    figures.longest = delays.empty() ? 0 : *std::max_element(delays.begin(), delays.end());
    return !delays.empty();
}

std::int64_t ProcessCpuMicroseconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto micros = [](const timeval& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1'000'000 + time.tv_usec;
    };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

// Serves the GUI thread for the time.
void Serve(double seconds)
{
    const auto start = Clock::now();
    kez::bench::WaitFor([&] { return Since(start) >= seconds; }, seconds + 1, 5);
}

struct SViewFigures
{
    std::size_t fewestRuns = 0;
    double meanRuns = 0;
    std::size_t events = 0;
    std::size_t unmatched = 0;
    std::map<int, std::size_t> unmatchedByCode;
    std::map<int, std::vector<double>> delaysByCode;
    double median = 0;
    double stall = 0;
    double cpuShare = 0;
};

// The running window polling every agent: each event's delay from its stamp until the list
// shows it, the longest GUI stall and the console's CPU share over the measured time.
bool MeasureRunningView(kez::bench::CBenchConsole& console, CAgentFleet& fleet, std::size_t runs, SViewFigures& f)
{
    auto* frame = kez::bench::deployviews::ShowDeployTaskWindow<CVDeployTasksRunningFrame>(
        *console.MainFrame(), console.MainFrame()->GetDeployTasksRunningPane());
    if (frame == nullptr) {
        std::fprintf(stderr, "no running deploy-tasks window\n");
        return false;
    }
    CVDeployTasksRunningView& view = *frame->GetViewMain();
    CRunningModelWatch watch(view);
    if (!watch.Watching()) {
        std::fprintf(stderr, "the running list has no model\n");
        return false;
    }
    if (!kez::bench::deployviews::PollFleet(*frame, fleet))
        return false;
    // The runs going already come with the agents' lists.
    if (!kez::bench::WaitFor([&] { return watch.Rows() >= runs * 9 / 10; }, 60, 5)) {
        std::fprintf(stderr, "the running list shows %zu of %zu runs\n", watch.Rows(), runs);
        view.DoClean();
        return false;
    }
    Serve(1);
    fleet.TakeEvents();
    watch.TakeSeen();
    // 20 ms ticks: fine enough for the 100 ms target, and few enough wakes to leave the
    // console's CPU share its own.
    kez::bench::CStallWatch stalls(20);
    const std::int64_t cpuBefore = ProcessCpuMicroseconds() - fleet.HelperCpuMicroseconds() - watch.CpuMicroseconds();
    const auto start = Clock::now();
    stalls.Start();
    f.fewestRuns = fleet.Running();
    std::size_t samples = 0;
    std::size_t sum = 0;
    auto nextSample = start;
    kez::bench::WaitFor(
        [&] {
            if (Clock::now() >= nextSample) {
                nextSample += 100ms;
                const std::size_t running = fleet.Running();
                f.fewestRuns = std::min(f.fewestRuns, running);
                sum += running;
                ++samples;
            }
            return Since(start) >= static_cast<double>(g_seconds);
        },
        // The loop is woken for the samples only: the measured console's loop has no such timer.
        static_cast<double>(g_seconds) + 1, 100);
    f.meanRuns = samples > 0 ? static_cast<double>(sum) / static_cast<double>(samples) : 0;
    f.stall = stalls.Split();
    stalls.Stop();
    const double elapsed = Since(start);
    const std::int64_t cpuAfter = ProcessCpuMicroseconds() - fleet.HelperCpuMicroseconds() - watch.CpuMicroseconds();
    f.cpuShare = static_cast<double>(cpuAfter - cpuBefore) / 1e6 / elapsed;
    std::vector<SStampedEvent> events = fleet.TakeEvents();
    // The last events of the time on their way into the list.
    Serve(0.5);
    Sightings seen = watch.TakeSeen();
    const std::vector<double> delays = MatchSightings(events, seen, f.unmatched, &f.unmatchedByCode, &f.delaysByCode);
    f.events = events.size();
    f.median = kez::bench::Median(delays);
    view.DoClean();
    Serve(0.2);
    return !delays.empty();
}

bool MeasureRunning(kez::bench::CBenchConsole& console, const std::filesystem::path& home, const std::string& password)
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
    std::printf("  %-50s %10zu     (mean %.1f)\n", "plain reader: fewest runs going meanwhile", plain.fewestRuns,
                plain.meanRuns);
    std::printf("  %-50s %10zu     (%zu not seen)\n", "plain reader: task events 600-604", plain.events,
                plain.unmatched);
    Show("plain reader: median delay from the agent's stamp", plain.median, "ms", 1e3);
    Show("plain reader: longest delay", plain.longest, "ms", 1e3);

    // The console logged in to the tasks' source, as an operator's would be.
    kez::bench::CBenchConsoleServer source;
    if (!source.Open(console.App(), fleet.SourceName(), kPort, password))
        return false;
    SViewFigures view;
    if (!MeasureRunningView(console, fleet, runs, view))
        return false;
    std::printf("  %-50s %10zu     (mean %.1f)\n", "running view: fewest runs going meanwhile", view.fewestRuns,
                view.meanRuns);
    std::string notSeen;
    for (const auto& [code, count] : view.unmatchedByCode)
        notSeen += (notSeen.empty() ? ": " : ", ") + std::to_string(count) + " of " + std::to_string(code);
    std::printf("  %-50s %10zu     (%zu not seen in the list%s)\n", "running view: task events 600-604", view.events,
                view.unmatched, notSeen.c_str());
    Report("running view: median delay until the list shows it", view.median, "ms", 1e3, kTargetEventMedian,
           "plain reader's above");
    std::string byCode;
    for (const auto& [code, delays] : view.delaysByCode) {
        char text[64];
        std::snprintf(text, sizeof text, "%s%d: %.1f ms", byCode.empty() ? "" : ", ", code,
                      kez::bench::Median(delays) * 1e3);
        byCode += text;
    }
    std::printf("  %-50s %s\n", "running view: median delay by event", byCode.c_str());
    Report("running view: longest GUI stall", view.stall, "ms", 1e3, kTargetStall, nullptr);
    Report("running view: console CPU, share of one core", view.cpuShare, "%", 1e2, kTargetCpuShare,
           "the benchmark's helper thread and watch left out");
    std::printf("  %-50s %10zu\n", "tasks written", fleet.TasksWritten());
    return true;
}

// The finished window's search of the journal server: until its first rows were listed and
// until every row was, the median of the searches.
bool MeasureFinishedView(kez::bench::CBenchConsole& console, std::uint16_t serverId, double& first, double& all)
{
    auto* frame = kez::bench::deployviews::ShowDeployTaskWindow<CVDeployTasksFinishedFrame>(
        *console.MainFrame(), console.MainFrame()->GetDeployTasksFinishedPane());
    if (frame == nullptr || frame->GetViewFilter() == nullptr) {
        std::fprintf(stderr, "no finished deploy-tasks window\n");
        return false;
    }
    // The journal's server chosen in the filter pane, as a user chooses it.
    CVDeployTasksFinishedViewFilter& filter = *frame->GetViewFilter();
    if (filter.GetAttachedServers().count(serverId) == 0)
        filter.AttachServer(serverId, true);
    filter.SetToNewServer(serverId);
    Serve(0.2);
    if (filter.GetServerId() != serverId) {
        std::fprintf(stderr, "the finished window's filter does not choose the journal's server\n");
        return false;
    }
    CVDeployTasksFinishedView& view = *frame->GetViewMain();
    QAbstractItemModel* model = view.GetList().View() ? view.GetList().View()->model() : nullptr;
    if (model == nullptr) {
        std::fprintf(stderr, "the finished list has no model\n");
        return false;
    }
    std::vector<double> firsts;
    std::vector<double> alls;
    for (std::size_t run = 0; run < g_searches; ++run) {
        view.DoClean();
        Serve(0.2);
        Clock::time_point start = Clock::now();
        std::optional<double> firstRows;
        const QMetaObject::Connection inserted =
            QObject::connect(model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int, int) {
                if (!firstRows)
                    firstRows = Since(start);
            });
        start = Clock::now();
        view.DoSearch();
        const bool done =
            view.IsSearchRunning() && kez::bench::WaitFor([&] { return !view.IsSearchRunning(); }, 600, 5);
        const double whole = Since(start);
        QObject::disconnect(inserted);
        if (!done || !firstRows || view.GetList().GetRowCount() != g_entries) {
            std::fprintf(stderr, "the finished view listed %zu of %zu rows\n", view.GetList().GetRowCount(), g_entries);
            return false;
        }
        std::fprintf(stderr, "search %zu: first rows %.1f ms, all %.1f ms\n", run + 1, *firstRows * 1e3, whole * 1e3);
        firsts.push_back(*firstRows);
        alls.push_back(whole);
    }
    view.DoClean();
    first = kez::bench::Median(firsts);
    all = kez::bench::Median(alls);
    return true;
}

bool MeasureFinished(kez::bench::CBenchConsole& console, const std::string& password)
{
    const std::string name = kez::bench::deployviews::JournalServerName(g_entries);
    if (!kez::bench::deployviews::EnsureJournalServer(g_entries, kPort, password))
        return false;
    std::unique_ptr<CKezDbServer> session = kez::bench::LogInCopyServer(name, kPort, password);
    std::vector<double> plainAll;
    kez::bench::deployviews::SPlainSearch plain;
    for (std::size_t run = 0; session && run < g_searches; ++run) {
        if (!kez::bench::deployviews::PlainJournalSearch(*session, plain) || plain.rows != g_entries ||
            plain.unreadable != 0) {
            std::fprintf(stderr, "the plain search read %zu rows, %zu unreadable\n", plain.rows, plain.unreadable);
            return false;
        }
        plainAll.push_back(plain.all);
    }
    session.reset();
    kez::bench::CBenchConsoleServer journal;
    if (!journal.Open(console.App(), name, kPort, password))
        return false;
    double first = 0;
    double all = 0;
    if (!MeasureFinishedView(console, journal.Id(), first, all))
        return false;
    const double baseline = kez::bench::Median(plainAll);
    std::printf("\n%zu finished deploy tasks in a server's journal, median of %zu searches:\n", g_entries, g_searches);
    Show("plain SELECT and reader loop: all rows", baseline, "ms", 1e3);
    Report("finished view: first rows listed", first, "ms", 1e3, kTargetFirstRows, nullptr);
    Report("finished view: all rows listed", all, "ms", 1e3, kTargetAllRatio * baseline, "1.5x the plain loop");
    std::printf("  %-50s %10.2fx  (target < %.1fx)\n", "finished view / plain loop", baseline > 0 ? all / baseline : 0,
                kTargetAllRatio);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    g_smoke = kez::bench::TakeFlag(argc, argv, "--smoke");
    if (g_smoke) {
        g_agents = 2;
        g_runsPerAgent = 2;
        g_seconds = 3;
        g_entries = 1000;
        g_searches = 1;
    }
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--agents=", "KEZ_BENCH_DEPLOYVIEWS_AGENTS",
                     [](std::size_t n) { g_agents = std::min<std::size_t>(n, 200); }},
         SSizeOption{"--runs=", "KEZ_BENCH_DEPLOYVIEWS_RUNS", [](std::size_t n) { g_runsPerAgent = n; }},
         SSizeOption{"--seconds=", "KEZ_BENCH_DEPLOYVIEWS_SECONDS", [](std::size_t n) { g_seconds = n; }},
         SSizeOption{"--entries=", "KEZ_BENCH_DEPLOYVIEWS_ENTRIES", [](std::size_t n) { g_entries = n; }},
         SSizeOption{"--searches=", "KEZ_BENCH_DEPLOYVIEWS_SEARCHES", [](std::size_t n) { g_searches = n; }}});
    const std::filesystem::path home = kez::bench::MakeBenchHome("deployviews", KEZ_BENCH_CACHE_DIR);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    bool ok = false;
    int boxes = 0;
    {
        kez::taskviews::InstallDeployTaskViews();
        kez::bench::CBenchConsole console(argv[0]);
        auto presenter = std::make_shared<CCountedBoxes>();
        const auto previous = kez::win::SetMessageBoxPresenter(presenter);
        std::printf("deploy-task views against plain readers\n");
        std::fflush(stdout);
        ok = console.Start() && MeasureRunning(console, home, password) && MeasureFinished(console, password);
        boxes = presenter->Count();
        kez::win::SetMessageBoxPresenter(previous);
    }
    kez::taskviews::RemoveDeployTaskViews();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (!ok || boxes != 0) {
        std::fprintf(stderr, "the measurements did not complete\n");
        return 1;
    }
    if (g_missed && g_smoke)
        std::printf("(a smoke run: missed targets do not fail it)\n");
    return g_missed && !g_smoke ? 1 : 0;
}
