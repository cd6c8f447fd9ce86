// The 2.x import of the load balancer on the offscreen platform against the same commands
// spread over the engines by hand, in the same run, with the stand-in import engine and an
// embedded server made for the run.
//
// The data: a 2.x data folder of 2,000 files (--files=N or KEZ_BENCH_IMPORT2X_FILES): images,
// materials referencing images, fonts, geometries referencing materials, scenes referencing
// geometries and a font, so the references run three deep and the import has three levels.
//
// - balancer: every file analysed and imported by CLoadBalanceImportThread with 4 import
//   engines, driven by a window on the GUI thread that acknowledges every display message at
//   once; timed from the start message to "import done", with the longest stall of the GUI
//   thread meanwhile (target 100 ms);
// - plain: the same engines started by hand (CImportThread::CreateKezEngineProcess and the
//   log-in commands), ANALYZE_2X of every geometry and scene on the analysis engine, then per
//   level the IMPORT_2X commands spread over the 4 import engines by 4 threads pulling from
//   one queue, each level finished before the next (target: the balancer at most 1.5 times).
//
// Both start their engines within the time and import into fresh target folders of the same
// server. Runs from --runs=K (default 3), each figure the median of the runs. The program
// fails when a target is missed, except with --smoke, which only checks that every
// measurement completes.

#include "import2x/Import2xRun.h"
#include "support/BenchConsole.h"
#include "support/BenchConsoleServer.h"
#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"
#include "support/LoopbackPorts.h"

#include "base/import2x/ImportEngineAnswers.h"
#include "base/import2x/ImportEngineWire.h"
#include "base/import2x/ImportRecords.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/win/Kernel.h"
#include "base/utilities/PasswordScrambler.h"
#include "base/utilities/SocketACEed.h"
#include "base/utilities/TextConversion.h"
#include "gui/import/ImportThread.h"
#include "gui/platform/ui/IdleDriver.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using kez::bench::import2x::Clock;
using kez::bench::import2x::SBalancerFigures;
using kez::bench::import2x::SDataFile;
using kez::bench::import2x::Since;

// The server is created on this port, the console opens it there, and the connect command of the
// import engines names it too.
constexpr std::uint16_t kServerPort = 19461;
constexpr const char* kServerName = "Import2x";
constexpr unsigned kImportEngines = 4;
// The limit for one engine answer, 600 s. The plain side waits this long for the answer to a
// command and the balancer gets the same limit in seconds, so neither side gives up on a slow file
// sooner than the other.
constexpr unsigned kAnswerWaitMs = 600000;
constexpr unsigned kExchangeWaitMs = 60000;
constexpr double kTargetRatio = 1.5;
constexpr double kTargetStall = 0.100;
// In seconds, and given to the balancer run only; the plain side is bounded by its limits per
// exchange.
constexpr double kRunTimeout = 1800;

// The defaults, which main overwrites from the options and then raises to their lower bounds
// before anything reads them.
std::size_t g_files = 2000;
std::size_t g_runs = 3;
bool g_smoke = false;

// ---- The plain side ----

struct SEngineSettings
{
    // The three commands are built once and sent unchanged by every engine that needs them. The
    // connect and dbPathSet commands go to import engines only; an analysis engine gets just
    // initImport.
    std::wstring path;
    std::string initImport;
    std::string connect;
    std::string dbPathSet;
};

// One engine started and logged in as an engine thread does it, stopped with its disconnect
// and exit commands.
class CPlainEngine
{
public:
    CPlainEngine() = default;
    CPlainEngine(const CPlainEngine&) = delete;
    CPlainEngine& operator=(const CPlainEngine&) = delete;
    ~CPlainEngine() { Stop(); }

    // logIn (the log-ins of all engines, one at a time) is held from the first connection on.
    bool Start(const SEngineSettings& settings, std::uint16_t port, bool analysis, std::mutex& logIn)
    {
        // Kept for Stop, which must know whether this engine ever logged in to the server and so
        // needs a disconnect command.
        m_analysis = analysis;
        m_socket.SetPort(port);
        // The process starts before the lock is taken, so several engines can come up at the same
        // time and only their log-ins queue behind each other.
        if (CImportThread::CreateKezEngineProcess(settings.path, port, false, analysis, CImportThread::kEngineWaitMs,
                                                  &m_process) != CImportThread::kEngineStarted) {
            std::fprintf(stderr, "the engine on port %u did not start\n", port);
            return false;
        }
        const std::lock_guard lock(logIn);
        bool connected = false;
        // The loop ends at the first connection that succeeds, or gives up after 60 attempts.
        for (int attempt = 0; attempt < 60 && !connected; ++attempt)
            connected = m_socket.Connect(1000);
        std::string answer;
        // Each step runs only if the one before succeeded, in the order init, connect, database
        // path. An analysis engine is ready after the first, as it works without the server.
        bool ok = connected && Exchange(kez::import2x::kIdInitImport, settings.initImport, answer);
        if (ok && !analysis)
            ok = Exchange(kez::import2x::kIdConnect, settings.connect, answer) &&
                 kez::import2x::ReadConnectAnswer(answer) == 0 &&
                 Exchange(kez::import2x::kIdDbPathSet, settings.dbPathSet, answer);
        if (!ok)
            std::fprintf(stderr, "the engine on port %u did not log in\n", port);
        return ok;
    }

    // Returns whether the exchange itself worked; an error reported by the engine is inside the
    // answer and is for the caller to read. Only the wait for the answer can be changed, as Stop
    // does to avoid waiting ten minutes for an engine that no longer responds.
    bool Exchange(int id, const std::string& command, std::string& answer, unsigned receiveMs = kAnswerWaitMs)
    {
        return m_socket.SendAndReceive(static_cast<unsigned>(id), command, &answer, receiveMs, kExchangeWaitMs,
                                       kExchangeWaitMs);
    }

    void Stop()
    {
        // Makes a second call harmless, as the handle is cleared at the end. The destructor can
        // therefore always call Stop.
        if (!m_process)
            return;
        // The answers and results of the closing commands are ignored: whatever they bring, the
        // process is waited for below and ended by force if need be.
        std::string answer;
        if (!m_analysis)
            Exchange(kez::import2x::kIdDisconnect, kez::import2x::BuildDisconnectCommand(), answer, kExchangeWaitMs);
        Exchange(kez::import2x::kIdExit, kez::import2x::BuildExitCommand(), answer, kExchangeWaitMs);
        m_socket.Close();
        // The engine gets 30 s to leave by itself. After a forced end the wait has no limit, so
        // the process is gone before Stop returns and the next run can start engines on the same
        // ports.
        if (::WaitForSingleObject(m_process, 30000) != WAIT_OBJECT_0) {
            ::TerminateProcess(m_process, 0);
            ::WaitForSingleObject(m_process, INFINITE);
        }
        ::CloseHandle(m_process);
        m_process = nullptr;
    }

private:
    // Owned by this object; null means that there is no process to stop.
    HANDLE m_process = nullptr;
    CSocketACEed m_socket;
    bool m_analysis = false;
};

// Times are in seconds; main turns them into milliseconds for printing. The total runs from before
// the first engine start to the end of the last level, so it covers the three phases.
struct SPlainFigures
{
    double start = 0;
    double analysis = 0;
    double import = 0;
    double total = 0;
    std::size_t imported = 0;
};

// Uses kImportEngines + 1 ports: with basePort 20000 the analysis engine listens on 20000 and the
// import engines on 20001 to 20004. The engines are local objects, so every return, early or not,
// stops them.
bool RunPlain(const std::vector<SDataFile>& data, const SEngineSettings& settings, std::uint16_t basePort,
              SPlainFigures& figures)
{
    const auto begin = Clock::now();
    std::mutex logIn;
    CPlainEngine analysis;
    // Held by pointer because an engine can be neither copied nor moved, which a growing vector
    // would require.
    std::vector<std::unique_ptr<CPlainEngine>> engines;
    for (unsigned i = 0; i < kImportEngines; ++i)
        engines.push_back(std::make_unique<CPlainEngine>());
    // The import engines start side by side, as their threads start them.
    std::atomic<bool> started{true};
    {
        std::vector<std::thread> starters;
        // The index is captured by value, since the loop variable changes while the threads are
        // still starting.
        for (unsigned i = 0; i < kImportEngines; ++i)
            starters.emplace_back([&, i] {
                if (!engines[i]->Start(settings, static_cast<std::uint16_t>(basePort + 1 + i), false, logIn))
                    started = false;
            });
        // The analysis engine starts on this thread, beside the others, and takes its turn at the
        // same log-in lock.
        if (!analysis.Start(settings, basePort, true, logIn))
            started = false;
        // All threads are joined before the result is looked at, even after a failure: destroying
        // a std::thread that is still joinable ends the program, and the threads use the local
        // engines.
        for (std::thread& starter : starters)
            starter.join();
    }
    if (!started)
        return false;
    figures.start = Since(begin);

    const auto analysed = Clock::now();
    // Keyed by path, so a file referenced by several others is imported once. The first level
    // recorded for a path stays, because emplace leaves an existing entry alone.
    std::map<std::wstring, std::int32_t> levels;
    for (const SDataFile& file : data) {
        if (file.type != eImportFileTypeGeometry && file.type != eImportFileTypeScene)
            continue;
        std::string answer;
        const std::optional<std::string> command = kez::import2x::BuildAnalyzeCommand(file.path, true);
        // Without a command nothing is sent and exchanged is false, so the empty answer read on
        // the next line is never taken for a success.
        const bool exchanged = command && analysis.Exchange(kez::import2x::kIdAnalyze, *command, answer);
        const kez::import2x::SAnalysisAnswer read = kez::import2x::ReadAnalysisAnswer(answer);
        if (!exchanged || !read.fault.empty()) {
            std::fprintf(stderr, "the analysis of %ls failed\n", file.path.c_str());
            return false;
        }
        for (const kez::import2x::SAnalysisReference& reference : read.references)
            levels.emplace(reference.name, reference.level);
    }
    // Images, materials and fonts are level 0 without the engine.
    for (const SDataFile& file : data)
        levels.emplace(file.path, kez::import2x::kLevelLeaf);
    // The index is the level, and level 0 holds the files that must be imported first because
    // others refer to them.
    std::vector<std::vector<std::string>> queues;
    for (const auto& [path, level] : levels) {
        // Grows the list up to the level at hand: a path of level 2 arriving when only queue 0
        // exists makes the size 3. A level left without files costs one round of threads that end
        // at once.
        if (queues.size() <= static_cast<std::size_t>(level))
            queues.resize(static_cast<std::size_t>(level) + 1);
        const std::optional<std::string> command = kez::import2x::BuildImportCommand(path, false, true, true);
        if (!command)
            return false;
        queues[static_cast<std::size_t>(level)].push_back(*command);
    }
    // Building the import commands counts as analysis time, so the import figure holds the
    // exchanges and the worker threads only.
    figures.analysis = Since(analysed);

    const auto imported = Clock::now();
    std::atomic<std::size_t> done{0};
    std::atomic<bool> failed{false};
    for (const std::vector<std::string>& queue : queues) {
        // The shared counter hands each index to exactly one worker. With 5 commands and 4 workers
        // it ends at 9: five indexes served, then one past the end for each worker, which makes it
        // stop.
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> workers;
        for (unsigned i = 0; i < kImportEngines; ++i)
            workers.emplace_back([&, i] {
                // One answer per worker, as the workers run at the same time; each also keeps to
                // its own engine, so no socket is shared.
                std::string answer;
                for (std::size_t at; (at = next++) < queue.size();) {
                    if (engines[i]->Exchange(kez::import2x::kIdImport, queue[at], answer) &&
                        kez::import2x::ReadImportAnswer(answer).result == 0)
                        ++done;
                    else if (!failed.exchange(true))
                        std::fprintf(stderr, "the first failed import: %s\n", answer.c_str());
                }
            });
        // The barrier between levels. Without it a material could be imported while an image it
        // refers to is still on its way in another engine.
        for (std::thread& worker : workers)
            worker.join();
    }
    figures.import = Since(imported);
    // Taken while the engines still run; stopping them happens on return and is in none of the
    // figures.
    figures.total = Since(begin);
    figures.imported = done;
    // A failed import does not stop the workers, so the count tells how many files did get through
    // before the run is given up.
    if (failed)
        std::fprintf(stderr, "the plain import failed (%zu of %zu imported)\n", figures.imported, levels.size());
    return !failed;
}

// ---- The runs ----

bool Measure(kez::bench::CBenchConsoleServer& server, const std::vector<SDataFile>& data,
             const std::filesystem::path& logs, const std::string& password, SBalancerFigures& balancer,
             SPlainFigures& plain)
{
    // Two blocks of five ports, ten in all: the balancer's begins at basePort and the plain side's
    // at basePort + 5, so the engines of the two sides never meet on a port.
    const std::uint16_t basePort = kez::test::FindFreePortRange(2 * (kImportEngines + 1));
    if (basePort == 0) {
        std::fprintf(stderr, "no free ports\n");
        return false;
    }
    const auto plainPort = static_cast<std::uint16_t>(basePort + kImportEngines + 1);
    CImportThread::SetBasePortForTests(basePort);
    SEngineSettings settings;
    settings.path = CImportThread::GetImportEnginePath();
    // Made here because the init command below names a log file in this folder.
    std::filesystem::create_directories(logs / "plain");
    const std::optional<std::string> initImport =
        kez::import2x::BuildInitImportCommand((logs / "plain" / "FontRefTrans.log").wstring());
    const std::optional<std::string> connect = kez::import2x::BuildConnectCommand(
        L"Administrator", PasswordScrambler::ToLegacyStoredForm(password.c_str(), PasswordScrambler::GetPeerSchedule()),
        kez::utils::FromUtf8(kServerName), L"LOCALHOST", kServerPort);
    if (!initImport || !connect)
        return false;
    settings.initImport = *initImport;
    settings.connect = *connect;
    kez::bench::import2x::SBalancerSettings balancerSettings;
    balancerSettings.engines = kImportEngines;
    balancerSettings.basePort = basePort;
    balancerSettings.serverId = server.Id();
    balancerSettings.answerTimeoutSeconds = kAnswerWaitMs / 1000;
    balancerSettings.runTimeoutSeconds = kRunTimeout;
    std::vector<SBalancerFigures> balancerRuns;
    std::vector<SPlainFigures> plainRuns;
    for (std::size_t run = 1; run <= g_runs; ++run) {
        // The sides take turns going first, as the server grows with every run.
        SBalancerFigures b;
        SPlainFigures p;
        // The only setting that changes between runs. A new target folder each time keeps a run
        // from finding files that an earlier one imported.
        settings.dbPathSet =
            kez::import2x::BuildDbPathSetCommand(L"Kez_2x_plain_" + std::to_wstring(run)).value_or(std::string());
        const auto balancerSide = [&] {
            return kez::bench::import2x::RunBalancer(data, balancerSettings, logs / ("balancer" + std::to_string(run)),
                                                     L"Kez_2x_balancer_" + std::to_wstring(run), b);
        };
        const auto plainSide = [&] { return RunPlain(data, settings, plainPort, p); };
        // Odd runs start with the balancer, even runs with the plain side. The || also skips the
        // second side when the first has failed.
        if (run % 2 == 1 ? !balancerSide() || !plainSide() : !plainSide() || !balancerSide())
            return false;
        // The times can be compared only if both sides did the same work, so a difference in the
        // count ends the measurement.
        if (b.imported != p.imported) {
            std::fprintf(stderr, "the balancer imported %zu files, the plain side %zu\n", b.imported, p.imported);
            return false;
        }
        balancerRuns.push_back(b);
        plainRuns.push_back(p);
    }
    // The field is a pointer to member, which lets one lambda serve both figure types.
    const auto median = [](const auto& runs, auto field) {
        std::vector<double> values;
        values.reserve(runs.size());
        for (const auto& run : runs)
            values.push_back(run.*field);
        return kez::bench::Median(values);
    };
    balancer.total = median(balancerRuns, &SBalancerFigures::total);
    // Needs at least one run, which main guarantees by raising g_runs to 1.
    balancer.imported = balancerRuns.back().imported;
    // The worst stall of all runs, not the median: a single long freeze of the GUI thread is
    // enough to miss the target.
    for (const SBalancerFigures& run : balancerRuns)
        balancer.stall = std::max(balancer.stall, run.stall);
    plain.total = median(plainRuns, &SPlainFigures::total);
    plain.start = median(plainRuns, &SPlainFigures::start);
    plain.analysis = median(plainRuns, &SPlainFigures::analysis);
    plain.import = median(plainRuns, &SPlainFigures::import);
    plain.imported = plainRuns.back().imported;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    g_smoke = kez::bench::TakeFlag(argc, argv, "--smoke");
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--files=", "KEZ_BENCH_IMPORT2X_FILES", [](std::size_t n) { g_files = n; }},
         SSizeOption{"--runs=", "KEZ_BENCH_IMPORT2X_RUNS", [](std::size_t n) { g_runs = n; }}});
    // Small values are raised, not refused: --files=5 gives 20 files and --runs=0 gives one run.
    g_files = std::max<std::size_t>(20, g_files);
    g_runs = std::max<std::size_t>(1, g_runs);
    std::filesystem::path folder;
    std::filesystem::path home;
    int figuresOut = -1;
    // Hands back in figuresOut the descriptor that becomes standard output again before the
    // figures are printed.
    if (!kez::bench::import2x::PrepareRun("import2x", folder, home, figuresOut))
        return 1;
    const std::vector<SDataFile> data = kez::bench::import2x::MakeData(folder / "data", g_files);
    kez::engine::EngineSettings engineSettings;
    engineSettings.passwordIterations = 1000;
    // In place before the server is created, so that the creation already runs with these
    // settings.
    kez::engine::ServerConnector::SetSettings(engineSettings);
    const std::string password = kez::bench::BenchCachePassword(folder);
    CVDBConstants::DBERROR error;
    // Carries the state through the whole set-up: each later step is tried only while it is true,
    // and the first failure leads to exit code 1 after the clean-up.
    bool ok = !data.empty();
    if (!ok)
        std::fprintf(stderr, "the data folder could not be made\n");
    ok = ok && kez::engine::ServerConnector::CreateServer({"LOCALHOST", kServerName, kServerPort, password}, error);
    // Skipped when the data is missing, as that failure has already been reported.
    if (!data.empty() && !ok)
        std::fprintf(stderr, "no server: %s\n", error.GetText().c_str());
    SBalancerFigures balancer;
    SPlainFigures plain;
    // The block ends the server connection, the idle driver and the console, in this order, before
    // the folders they work with are removed.
    if (ok) {
        kez::bench::CBenchConsole console(argv[0]);
        ok = console.Start();
        kez::ui::IdleDriver idle(&console.App());
        // Set before Measure, which asks CImportThread for the path of the engine to start.
        COptionsImportGeneral* options = CKezDbManagerOptions::Instance()->GetOptionsImportGeneral();
        options->SetOptionValue<std::wstring>(COptionsImportGeneral::idKezImportExe,
                                              kez::utils::FromUtf8(KEZ_BENCH_IMPORT_ENGINE_EXE));
        kez::bench::CBenchConsoleServer server;
        ok = ok && server.Open(console.App(), kServerName, kServerPort, password, false);
        ok = ok && Measure(server, data, folder / "logs", password, balancer, plain);
        // Reached after a failure too, so the server is closed while the console still exists.
        server.Close();
    }
    // A folder that cannot be removed does not change the result. The logs lie inside and go with
    // it, also after a failed run.
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    std::filesystem::remove_all(folder, ignored);
    // Text still in the buffer must leave through the old descriptor first; after the switch it
    // would end up among the figures.
    std::fflush(stdout);
    ::dup2(figuresOut, STDOUT_FILENO);
    ::close(figuresOut);
    // Comes before any look at the targets, so --smoke does not excuse a measurement that failed.
    if (!ok) {
        std::fprintf(stderr, "the measurements did not complete\n");
        return 1;
    }
    // Guards the division when there is no plain time. Otherwise 4.5 s against 3.0 s gives 1.50,
    // which still meets the target because the limit is inclusive.
    const double ratio = plain.total > 0 ? balancer.total / plain.total : 0;
    const bool ratioMet = ratio <= kTargetRatio;
    const bool stallMet = balancer.stall <= kTargetStall;
    std::printf("2.x import of %zu files (%zu imported) through %u engines, median of %zu runs\n", data.size(),
                balancer.imported, kImportEngines, g_runs);
    std::printf("  %-44s %10.1f ms  (start %.1f, analysis %.1f, import %.1f)\n", "plain: by hand, level by level",
                plain.total * 1e3, plain.start * 1e3, plain.analysis * 1e3, plain.import * 1e3);
    std::printf("  %-44s %10.1f ms  (%.2fx; target <= %.2fx)  %s\n", "balancer: start to import done",
                balancer.total * 1e3, ratio, kTargetRatio, ratioMet ? "met" : "MISSED");
    std::printf("  %-44s %10.1f ms  (target <= %.0f ms)  %s\n", "longest GUI-thread stall, worst run",
                balancer.stall * 1e3, kTargetStall * 1e3, stallMet ? "met" : "MISSED");
    const bool met = ratioMet && stallMet;
    if (!met && g_smoke)
        std::printf("(a smoke run: missed targets do not fail it)\n");
    // Missed targets give exit code 1 in a full run and 0 in a smoke run.
    return !met && !g_smoke ? 1 : 0;
}
