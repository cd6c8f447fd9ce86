// The engine service (`qzserver serve`, over TLS on loopback) against the embedded engine in
// the same run; the embedded and the remote measurements take turns. Figures and targets:
//   EnumTree            the files of one folder of N files, median of K: remote at most 1.3x
//                       the embedded time
//   GetObject           C single calls, p50 and p99 of both side by side: remote p50 under
//                       0.5 ms
//   change to callback  a keyword added by one console (a peer process) until another hears
//                       it, from the writer's return, M changes: through the service (writer and
//                       listener each on a connection of its own) the median at most the
//                       embedded engine's cross-process median plus 2 ms
//   service memory      the resident memory of a fresh service with S consoles connected, each
//                       a process with a connection of its own and 21 sessions logged in (its
//                       login session and its pools'); no target
//
// N from --files=N or KEZ_BENCH_FILES (default 1,000,000), C from --calls=C (KEZ_BENCH_CALLS,
// 10,000), M from --changes=M (KEZ_BENCH_CHANGES, 200), K from --iterations=K
// (KEZ_BENCH_ITERATIONS, 5), S from --consoles=S (KEZ_BENCH_CONSOLES, 20). The server is made
// with the engine's bulk AddFiles in a temporary folder removed at the end.

#include "support/BenchEngineSide.h"
#include "support/BenchKeywordChanges.h"
#include "support/BenchKeywordWatcher.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"
#include "support/BenchService.h"

#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezrpc/EngineConnector.h"
#include "base/platform/kezrpc/RemoteServerEngine.h"
#include "support/PeerProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kez::engine::EnumTreeQuery;
using kez::engine::NewFileRecord;
using kez::engine::ObjectRecord;
using kez::engine::ServerConnector;
using kez::test::PeerProcess;
using DBERROR = CVDBConstants::DBERROR;
using Clock = std::chrono::steady_clock;
using kez::bench::EnumTreeMs;
using kez::bench::Ms;
using kez::bench::Percentile;
using kez::bench::RandomPassword;
using kez::bench::Verdict;
using SSide = kez::bench::SEngineSide;

constexpr const char* kServer = "Bench";
constexpr std::uint16_t kPort = 19396;
// The naming service this process reaches the engine service through.
constexpr const char* kServiceNaming = "benchservice";
constexpr std::uint16_t kFileType = 7;
constexpr std::size_t kChunk = 5000;
// Run passes this to no one; the peers of the memory measurement get it as text after --mask,
// while the writers of the change benchmark get 0.
constexpr std::uint32_t kConsoleMask = 0x43F;
// Handed to each console as --pool. The report adds one for the login session, so the default 20
// consoles stand for 20 * 21 = 420 sessions.
constexpr long long kPoolSessions = 20;

constexpr double kTargetEnumRatio = 1.3;
constexpr double kTargetGetObjectMs = 0.5;
constexpr double kTargetChangeExtraMs = 2.0;

// The settings and the two values below are shared by all the measurements instead of being passed
// along. ReadSettings may replace the numbers, and main fills g_root and g_password, all before
// Run reads them.
std::size_t g_nFiles = 1000000;
std::size_t g_nCalls = 10000;
std::size_t g_nChanges = 200;
std::size_t g_nIterations = 5;
std::size_t g_nConsoles = 20;
std::filesystem::path g_root;
std::string g_password;

// The server ---------------------------------------------------------------------------------------

std::vector<NewFileRecord> MakeFiles(std::size_t first, std::size_t count)
{
    std::vector<NewFileRecord> files(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = first + k;
        NewFileRecord& file = files[k];
        // Adding 10000000 and dropping the first digit pads the number with zeros: i = 42 gives
        // 10000042, then "file-0000042". The names stay distinct while i is below 10,000,000.
        file.name = "file-" + std::to_string(10000000 + i).substr(1);
        // Types run through 7 to 11 in turn, so i = 13 gets 7 + 3 = 10.
        file.type = static_cast<std::uint16_t>(kFileType + i % 5);
        // Sizes spread over 1024 to 66559 bytes without a random source, so each run makes the
        // same folder: i = 10 gives 79190 % 65536 = 13654, plus 1024 is 14678.
        file.size = 1024 + (i * 7919) % 65536;
        file.created = 1700000000 + static_cast<std::int64_t>(i);
        file.modified = file.created + 60;
        // The first word is the product cut to its low 32 bits. The second is i itself, which
        // keeps the pairs different from file to file for any i that fits 32 bits.
        file.checksum = CCRC64(static_cast<std::uint32_t>(i * 2654435761u), static_cast<std::uint32_t>(i));
    }
    return files;
}

// Creates the server, opens the embedded engine on it and logs in, then fills a single folder
// under the root. The engine and session in embedded stay open for the measurements, and folder is
// what both sides list later. On false, failure holds the text of the step that stopped it.
bool MakeServer(SSide& embedded, CUUID& folder, std::string& failure)
{
    DBERROR error;
    if (!ServerConnector::CreateServer({"LOCALHOST", kServer, kPort, g_password}, error) ||
        !ServerConnector::Connect("LOCALHOST", kServer, kPort, embedded.engine, error)) {
        failure = error.GetText();
        return false;
    }
    if (!embedded.Login(g_password, failure))
        return false;
    if (!embedded.engine->AddContainer(embedded.session, CUUID(), "enum", ObjectRecord::kTypeFolder, folder, error)) {
        failure = error.GetText();
        return false;
    }
    std::vector<CUUID> uuids;
    // Only one batch of records is in memory at a time. The last batch is cut to what remains:
    // 12,000 files go in as 5000, 5000 and 2000. With no files the loop does not run and the
    // folder stays empty.
    for (std::size_t first = 0; first < g_nFiles; first += kChunk) {
        if (!embedded.engine->AddFiles(embedded.session, folder, MakeFiles(first, std::min(kChunk, g_nFiles - first)),
                                       uuids, error)) {
            failure = error.GetText();
            return false;
        }
    }
    return true;
}

// EnumTree -----------------------------------------------------------------------------------------

bool MeasureEnumTree(SSide sides[2], const CUUID& folder, std::vector<double> ms[2], std::string& failure)
{
    // One untimed listing each, so that both processes read the folder from a warm cache.
    for (int s = 0; s < 2; ++s)
        if (EnumTreeMs(sides[s], folder, g_nFiles, failure) < 0)
            return false;
    for (std::size_t i = 0; i < g_nIterations; ++i) {
        for (int k = 0; k < 2; ++k) {
            // The side that goes first changes with each round: embedded then remote for i = 0,
            // remote then embedded for i = 1. Were the order fixed, one side would regularly
            // profit from caches the other had just filled.
            const int s = (static_cast<int>(i) + k) % 2;
            const double t = EnumTreeMs(sides[s], folder, g_nFiles, failure);
            // A negative time is the mark of a failed listing, with the reason already in failure.
            // It must not reach ms, where it would pull the median down.
            if (t < 0)
                return false;
            ms[s].push_back(t);
        }
    }
    return true;
}

// GetObject ----------------------------------------------------------------------------------------

bool SampleFiles(SSide& side, const CUUID& folder, std::vector<CUUID>& uuids, std::string& failure)
{
    EnumTreeQuery query;
    query.parent = folder;
    query.selector = EnumTreeQuery::kFiles;
    // Spreads the sample over the whole folder: 1,000,000 files and 10,000 calls give a step of
    // 100, so files 0, 100, 200 and so on are taken. With 500 files the division gives 0, and the
    // lower bound of 1 takes every file.
    const std::size_t step = std::max<std::size_t>(1, g_nFiles / g_nCalls);
    std::size_t i = 0;
    int count = 0;
    DBERROR error;
    const bool ok = side.engine->EnumTree(
        side.session, query,
        [&](const ObjectRecord& record) {
            if (i++ % step == 0)
                uuids.push_back(record.uuid);
            return true;
        },
        count, error);
    // An empty sample counts as a failure although the listing succeeded, because MeasureGetObject
    // takes an index modulo the size of this list.
    if (!ok || uuids.empty()) {
        failure = ok ? "no files to get" : error.GetText();
        return false;
    }
    return true;
}

// Asks both sides for the same file in each round and times every call singly, so the percentiles
// compare like with like. A list shorter than the number of calls is gone through again from its
// start. ms[0] receives the embedded times and ms[1] the remote ones, g_nCalls of each.
bool MeasureGetObject(SSide sides[2], const CUUID& folder, const std::vector<CUUID>& uuids, std::vector<double> ms[2],
                      std::string& failure)
{
    // The first rounds run through the same loop but are not recorded: 10,000 calls mean 10,100
    // rounds and 10,000 figures per side. Below 100 calls the warm-up shrinks to the number of
    // calls.
    const std::size_t warmUp = std::min<std::size_t>(100, g_nCalls);
    for (std::size_t i = 0; i < g_nCalls + warmUp; ++i) {
        const CUUID& uuid = uuids[i % uuids.size()];
        for (int k = 0; k < 2; ++k) {
            const int s = (static_cast<int>(i) + k) % 2;
            ObjectRecord object;
            DBERROR error;
            // The record and the error are constructed before the clock starts, and the answer is
            // checked after it stops, so the time covers the call alone.
            const auto start = Clock::now();
            const bool ok = sides[s].engine->GetObject(sides[s].session, uuid, folder, object, error);
            const double t = Ms(start, Clock::now());
            // A fast answer with the wrong record would be a worthless figure, so a successful
            // call must also return the uuid that was asked for.
            if (!ok || object.uuid != uuid) {
                failure = ok ? "another object answered" : error.GetText();
                return false;
            }
            if (i >= warmUp)
                ms[s].push_back(t);
        }
    }
    return true;
}

// Change to callback -------------------------------------------------------------------------------

using CWatcher = kez::bench::CKeywordWatcher;
using kez::bench::MonotonicNs;
using kez::bench::PeerReady;
using kez::bench::StopPeer;

// A peer program given the Administrator's password; PeerReady waits for its login.
bool StartPeer(PeerProcess& peer, const std::vector<std::string>& extra)
{
    // The password travels as a line written to the peer and not as an argument, since arguments
    // show up in the system's process list. True means that the peer was started and given the
    // line, not that it has logged in, which lets a caller start several peers before waiting for
    // the first.
    std::vector<std::string> argv = {KEZ_DB_PEER, "--root", g_root.string(), "--server", kServer};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return peer.Start(argv) && peer.WriteLine(g_password);
}

// Service memory -----------------------------------------------------------------------------------

struct SMemory
{
    // Resident memory before the first console is started, the base from which the cost per
    // console is worked out.
    double idleMiB = 0;
    double consolesMiB = 0;
    // Stays 0 when the question to the first console goes unanswered; that does not fail the
    // measurement.
    std::size_t online = 0;
};

// Uses a service of its own with its own folder, so that memory left over from the timed work is
// not counted. The idle figure has to be read before the first console starts, and the second
// figure while all of them are still connected.
bool MeasureServiceMemory(SMemory& memory, std::string& failure)
{
    kez::bench::CBenchService service;
    if (!service.Start(g_root, g_root / "memory-service", failure))
        return false;
    memory.idleMiB = service.ResidentMiB();
    std::vector<std::unique_ptr<PeerProcess>> consoles;
    std::string ready;
    // The mask becomes "0x43F". Any 32-bit value fits the buffer: two characters of prefix, at
    // most eight digits and the terminator make 11.
    char mask[16];
    std::snprintf(mask, sizeof mask, "0x%X", kConsoleMask);
    // All consoles are started before any is waited for, so their logins overlap instead of
    // running one after another.
    for (std::size_t i = 0; i < g_nConsoles; ++i) {
        consoles.push_back(std::make_unique<PeerProcess>());
        if (!StartPeer(*consoles.back(),
                       {"--serve", service.Address(), "--ca", service.CertificateFile().string(), "--mask", mask,
                        "--app", "console-" + std::to_string(i), "--pool", std::to_string(kPoolSessions)})) {
            failure = "a console did not start";
            return false;
        }
    }
    // After the first failure the loop skips the waits but does not return, which keeps the first
    // message and lets the loop at the end stop every console.
    bool ok = true;
    for (auto& console : consoles) {
        if (ok && !PeerReady(*console, ready)) {
            failure = "a console did not log in: " + ready;
            ok = false;
        }
    }
    // The sessions the server has online, each console's among them.
    std::string answer;
    if (ok && consoles.front()->WriteLine("online") && consoles.front()->ReadLine(answer, 30s) &&
        answer.starts_with("ok")) {
        // The two letters of "ok" are cut off and the remaining words counted, so an answer of "ok
        // 4 5 9" gives 3.
        std::istringstream words(answer.substr(2));
        for (std::string id; words >> id;)
            ++memory.online;
    }
    // The service settles after the logins: its resident memory once it no longer grows.
    if (ok) {
        // Reads every 100 ms and ends at the first reading that is not above the one before: 80,
        // 85, 85 MiB ends after three. The 20 rounds limit the wait to about two seconds if the
        // memory keeps growing.
        double last = 0;
        for (int i = 0; i < 20; ++i) {
            ::usleep(100000);
            const double now = service.ResidentMiB();
            if (now <= last)
                break;
            last = now;
        }
        memory.consolesMiB = service.ResidentMiB();
    }
    // Only now may the consoles go: stopping them earlier would take their connections out of the
    // figure just read.
    for (auto& console : consoles)
        StopPeer(*console);
    return ok;
}

// Main refuses whatever arguments are still in argv after this call, so a new option has to be
// entered in this list to be accepted.
void ReadSettings(int& argc, char** argv)
{
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--files=", "KEZ_BENCH_FILES", [](std::size_t n) { g_nFiles = n; }},
         SSizeOption{"--calls=", "KEZ_BENCH_CALLS", [](std::size_t n) { g_nCalls = n; }},
         SSizeOption{"--changes=", "KEZ_BENCH_CHANGES", [](std::size_t n) { g_nChanges = n; }},
         SSizeOption{"--iterations=", "KEZ_BENCH_ITERATIONS", [](std::size_t n) { g_nIterations = n; }},
         SSizeOption{"--consoles=", "KEZ_BENCH_CONSOLES", [](std::size_t n) { g_nConsoles = n; }}});
}

// Runs the measurements in order and returns the exit code. Index 0 is the embedded side and index
// 1 the remote one in every pair of arrays here. A missed target is only printed; the code becomes
// 1 when a step could not be carried out.
int Run()
{
    std::string failure;
    SSide sides[2]; // embedded, remote
    CUUID folder;
    std::fprintf(stderr, "making %zu files...\n", g_nFiles);
    if (!MakeServer(sides[0], folder, failure)) {
        std::fprintf(stderr, "no server: %s\n", failure.c_str());
        return 1;
    }
    kez::bench::CBenchService service;
    if (!service.Start(g_root, g_root / "service", failure)) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    DBERROR error;
    if (!kez::rpc::RemoteServerEngine::Connect(service.Endpoint(), kServer, kPort, sides[1].engine, error)) {
        std::fprintf(stderr, "no remote engine: %s\n", error.GetText().c_str());
        return 1;
    }
    if (!sides[1].Login(g_password, failure)) {
        std::fprintf(stderr, "no remote session: %s\n", failure.c_str());
        return 1;
    }
    // The remote engine above was given the endpoint directly, but the second listener opens its
    // server by naming service. This route leads that name to the service, so it must be set
    // before the listener opens.
    kez::rpc::EngineConnector::SetRoute(kServiceNaming, service.Endpoint());
    std::printf("qzserver serve (process %d) over TLS on loopback against the embedded engine, in turns\n",
                static_cast<int>(service.Pid()));

    int rc = 0;
    std::vector<double> enumMs[2];
    if (!MeasureEnumTree(sides, folder, enumMs, failure)) {
        std::fprintf(stderr, "EnumTree failed: %s\n", failure.c_str());
        return 1;
    }
    const double enumEmbedded = kez::bench::Median(enumMs[0]);
    const double enumRemote = kez::bench::Median(enumMs[1]);
    // A zero embedded median would make the division meaningless, so the ratio becomes 0, and the
    // verdict below demands more than 0. For example, 200 ms embedded and 250 ms remote give 1.25,
    // within 1.3.
    const double enumRatio = enumEmbedded > 0 ? enumRemote / enumEmbedded : 0;
    std::printf("\nEnumTree, folder of %zu files, medians of %zu:\n", g_nFiles, g_nIterations);
    std::printf("  %-44s %10.1f ms  (embedded %.1f ms, %.2fx; target <= %.2fx)  %s\n", "remote EnumTree", enumRemote,
                enumEmbedded, enumRatio, kTargetEnumRatio, Verdict(enumRatio > 0 && enumRatio <= kTargetEnumRatio));
    std::printf("  %-44s %10.0f      (embedded %.0f)\n", "records per second, remote",
                enumRemote > 0 ? static_cast<double>(g_nFiles) * 1e3 / enumRemote : 0,
                enumEmbedded > 0 ? static_cast<double>(g_nFiles) * 1e3 / enumEmbedded : 0);

    std::vector<CUUID> uuids;
    std::vector<double> getMs[2];
    if (!SampleFiles(sides[0], folder, uuids, failure) || !MeasureGetObject(sides, folder, uuids, getMs, failure)) {
        std::fprintf(stderr, "GetObject failed: %s\n", failure.c_str());
        return 1;
    }
    const double getP50[2] = {Percentile(getMs[0], 0.5), Percentile(getMs[1], 0.5)};
    const double getP99[2] = {Percentile(getMs[0], 0.99), Percentile(getMs[1], 0.99)};
    std::printf("\nGetObject, %zu calls each:\n", g_nCalls);
    // The columns show remote first, the reverse of the array order, hence index 1 before index 0
    // in the lines below.
    std::printf("  %-44s %10s  %10s\n", "", "remote", "embedded");
    std::printf("  %-44s %7.3f ms  %7.3f ms\n", "p50", getP50[1], getP50[0]);
    std::printf("  %-44s %7.3f ms  %7.3f ms\n", "p99", getP99[1], getP99[0]);
    std::printf("  %-44s %10.3f ms  (embedded %.3f ms; target < %.1f ms)  %s\n", "remote GetObject p50", getP50[1],
                getP50[0], kTargetGetObjectMs, Verdict(getP50[1] < kTargetGetObjectMs));

    {
        // Writer and listener with the same index form a pair: 0 works on the embedded engine, 1
        // through the service. The block ends the listeners' lifetime before the route is removed
        // and the service stopped further down.
        CWatcher listeners[2];
        PeerProcess writers[2];
        std::string ready[2];
        const bool started = StartPeer(writers[0], {"--mask", "0"}) &&
                             StartPeer(writers[1], {"--mask", "0", "--serve", service.Address(), "--ca",
                                                    service.CertificateFile().string()});
        const bool sessions = started && listeners[0].OpenServerAny(kServer, "LOCALHOST", kPort) &&
                              listeners[0].Login("Administrator", g_password.c_str()) &&
                              listeners[1].OpenServerAny(kServer, kServiceNaming, kPort) &&
                              listeners[1].Login("Administrator", g_password.c_str()) &&
                              PeerReady(writers[0], ready[0]) && PeerReady(writers[1], ready[1]);
        std::vector<double> changeMs[2];
        std::size_t early[2] = {0, 0};
        if (!sessions) {
            std::fprintf(stderr, "no sessions for the change benchmark: %s %s %s %s\n",
                         listeners[0].GetLastErrorStr().c_str(), listeners[1].GetLastErrorStr().c_str(),
                         ready[0].c_str(), ready[1].c_str());
            rc = 1;
        } else if (!kez::bench::MeasureKeywordChanges(writers, listeners, g_nChanges, changeMs, early, failure)) {
            std::fprintf(stderr, "change to callback failed: %s\n", failure.c_str());
            rc = 1;
        }
        // The writers are stopped before rc is looked at, so that a failed measurement does not
        // skip it.
        for (PeerProcess& writer : writers)
            StopPeer(writer);
        if (rc != 0)
            return rc;
        const double median[2] = {Percentile(changeMs[0], 0.5), Percentile(changeMs[1], 0.5)};
        const double p90[2] = {Percentile(changeMs[0], 0.9), Percentile(changeMs[1], 0.9)};
        std::printf("\nchange to callback, %zu changes each, from the writer's return:\n", g_nChanges);
        std::printf("  %-44s %10s  %10s\n", "", "remote", "embedded");
        std::printf("  %-44s %7.2f ms  %7.2f ms\n", "median", median[1], median[0]);
        std::printf("  %-44s %7.2f ms  %7.2f ms\n", "p90", p90[1], p90[0]);
        std::printf("  %-44s %10zu  %10zu\n", "callbacks before the writer's return", early[1], early[0]);
        // This target is a fixed addition, not a ratio: an embedded median of 1.20 ms allows the
        // remote one up to 3.20 ms.
        std::printf("  %-44s %10.2f ms  (embedded cross-process %.2f ms; target <= %.2f ms)  %s\n",
                    "remote median (writer, service, listener)", median[1], median[0], median[0] + kTargetChangeExtraMs,
                    Verdict(median[1] <= median[0] + kTargetChangeExtraMs));
    }
    // Has to be read while the service process still runs, so it comes before the closing steps.
    // The sides are closed and the route removed before the service they lead to is stopped.
    const double servedMiB = service.ResidentMiB();
    for (SSide& side : sides)
        side.Close();
    kez::rpc::EngineConnector::SetRoute(kServiceNaming, std::nullopt);
    service.Stop();

    SMemory memory;
    if (!MeasureServiceMemory(memory, failure)) {
        std::fprintf(stderr, "service memory: %s\n", failure.c_str());
        return 1;
    }
    std::printf("\nengine service memory (VmRSS):\n");
    // The cost of a console is the growth divided by their number: 40 MiB idle and 120 MiB with 20
    // consoles give 4.00 MiB each.
    std::printf(
        "  %-44s %10.1f MiB  (no console: %.1f MiB; %.2f MiB per console)\n",
        (std::to_string(g_nConsoles) + " consoles, " + std::to_string(kPoolSessions + 1) + " sessions each").c_str(),
        memory.consolesMiB, memory.idleMiB,
        g_nConsoles > 0 ? (memory.consolesMiB - memory.idleMiB) / static_cast<double>(g_nConsoles) : 0);
    std::printf("  %-44s %10zu\n", "sessions online on the server", memory.online);
    std::printf("  %-44s %10.1f MiB\n", "the measured service after its figures", servedMiB);
    return rc;
}

} // namespace

// Returns 2 for an unknown argument, before anything has been created on disk, 1 when the folder
// cannot be made, and otherwise the result of Run.
int main(int argc, char** argv)
{
    ReadSettings(argc, argv);
    for (int i = 1; i < argc; ++i) {
        std::fprintf(stderr, "unknown argument %s\n", argv[i]);
        return 2;
    }
    // mkdtemp writes the final name over the X characters in this buffer, so it needs a writable
    // string, and g_root can be taken from it only after the call.
    std::string rootText = (std::filesystem::temp_directory_path() / "kez-bench-remote-XXXXXX").string();
    if (::mkdtemp(rootText.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    g_root = rootText;
    ::setenv("KEZ_NAMING_ROOT", g_root.c_str(), 1);
    // These settings and the password must be in place before Run, which creates the server and
    // logs in with them.
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    ServerConnector::SetSettings(settings);
    g_password = RandomPassword();

    // The engines, the service and the listeners are locals of Run and are gone when it returns,
    // so the folder is removed after its users. A failed removal does not change the exit code.
    const int rc = Run();
    std::error_code ignored;
    std::filesystem::remove_all(g_root, ignored);
    return rc;
}
