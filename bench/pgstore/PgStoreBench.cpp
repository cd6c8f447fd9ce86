// The engine's store on PostgreSQL against SQLite, both behind one `qzserver serve` reached on
// its Unix socket, in one run: two servers of the same content, one in a SQLite database in its
// folder and one in a schema of a PostgreSQL cluster made for the run. Both keep every commit
// on disk: SQLite's connections run with synchronous FULL in WAL mode (the run reads it back),
// the cluster keeps PostgreSQL's defaults (fsync on, synchronous_commit on). The two sides take
// turns. Figures and targets:
//   EnumTree            the files of one folder of N files, median of K: PostgreSQL at most 1.5x
//                       SQLite's time
//   AddFiles            C single calls of one file each, their total: PostgreSQL at most 1.5x
//   change to callback  a keyword added by one console (a peer process) until another console
//                       hears it, from the writer's return, M changes: PostgreSQL's median at
//                       most SQLite's plus 3 ms
//
// N from --files=N or KEZ_BENCH_FILES (default 1,000,000), C from --calls=C (KEZ_BENCH_CALLS,
// 10,000), M from --changes=M (KEZ_BENCH_CHANGES, 200), K from --iterations=K
// (KEZ_BENCH_ITERATIONS, 5). With --analyze the cluster gathers its planner statistics
// (ANALYZE) once the servers are filled, as an operator would after a bulk import; without it
// they are what the store gathered after its large writes and autovacuum since. Without
// PostgreSQL installed it measures
// nothing and says so.

#include "support/BenchEngineSide.h"
#include "support/BenchKeywordChanges.h"
#include "support/BenchKeywordWatcher.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"

#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engine/store/SqliteStore.h"
#include "base/platform/engine/store/StoreRegistry.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezrpc/Certificates.h"
#include "base/platform/kezrpc/EngineConnector.h"
#include "base/platform/kezrpc/RemoteServerEngine.h"
#include "support/PeerProcess.h"
#include "support/PgCluster.h"
#include "tools/PgServeSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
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

constexpr std::uint16_t kPort = 19396;
// The naming service the consoles reach serve through.
constexpr const char* kServiceNaming = "benchservice";
constexpr const char* kEntry = "bench";
constexpr const char* kDatabase = "bench";
constexpr std::uint16_t kFileType = 7;
constexpr std::size_t kChunk = 5000;

constexpr double kTargetEnumRatio = 1.5;
constexpr double kTargetAddRatio = 1.5;
constexpr double kTargetChangeExtraMs = 3.0;

// The two sides, in the order of every array below.
constexpr int kSqlite = 0;
constexpr int kPg = 1;
constexpr const char* kServers[2] = {"BenchSqlite", "BenchPg"};
constexpr const char* kSideNames[2] = {"SQLite", "PostgreSQL"};

std::size_t g_nFiles = 1000000;
std::size_t g_nCalls = 10000;
std::size_t g_nChanges = 200;
std::size_t g_nIterations = 5;
bool g_analyze = false;
std::filesystem::path g_root;
std::string g_password;

double Sum(const std::vector<double>& values)
{
    double sum = 0;
    for (const double value : values)
        sum += value;
    return sum;
}

// The folders of one server: the listed one of N files and the one the single calls fill.
struct SFolders
{
    CUUID listed;
    CUUID single;
};

// The servers ---------------------------------------------------------------------------------------

std::vector<NewFileRecord> MakeFiles(std::size_t first, std::size_t count)
{
    std::vector<NewFileRecord> files(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = first + k;
        NewFileRecord& file = files[k];
        file.name = "file-" + std::to_string(100000000 + i).substr(1);
        file.type = static_cast<std::uint16_t>(kFileType + i % 5);
        file.size = 1024 + (i * 7919) % 65536;
        file.created = 1700000000 + static_cast<std::int64_t>(i);
        file.modified = file.created + 60;
        file.checksum = CCRC64(static_cast<std::uint32_t>(i * 2654435761u), static_cast<std::uint32_t>(i));
    }
    return files;
}

// Makes the server in the store given ("" for SQLite) with this process's engine and fills it.
bool MakeServer(const std::string& server, const std::string& store, SFolders& folders, std::string& failure)
{
    kez::engine::StoreRegistry::SetNewServerStore(store);
    DBERROR error;
    SSide side;
    const bool created = ServerConnector::CreateServer({"LOCALHOST", server, kPort, g_password}, error) &&
                         ServerConnector::Connect("LOCALHOST", server, kPort, side.engine, error);
    kez::engine::StoreRegistry::SetNewServerStore("");
    if (!created) {
        failure = error.GetText();
        return false;
    }
    if (!side.Login(g_password, failure))
        return false;
    bool ok =
        side.engine->AddContainer(side.session, CUUID(), "enum", ObjectRecord::kTypeFolder, folders.listed, error) &&
        side.engine->AddContainer(side.session, CUUID(), "single", ObjectRecord::kTypeFolder, folders.single, error);
    std::vector<CUUID> uuids;
    for (std::size_t first = 0; ok && first < g_nFiles; first += kChunk)
        ok = side.engine->AddFiles(side.session, folders.listed, MakeFiles(first, std::min(kChunk, g_nFiles - first)),
                                   uuids, error);
    if (!ok)
        failure = error.GetText();
    side.Close();
    return ok;
}

// What the two stores keep on disk at each commit, as their connections see it.
std::string SqliteDurability(const std::filesystem::path& database)
{
    kez::engine::SqliteStore store;
    kez::engine::StoreError error;
    if (!store.Open(database.string(), kez::engine::EOpenMode::openExisting, error))
        return "unknown (" + error.message + ")";
    // The pragmas read as statements that may write: a write transaction, never committed.
    auto transaction = store.Begin(kez::engine::ETransactionKind::write, error);
    std::string text;
    for (const char* pragma : {"journal_mode", "synchronous"}) {
        auto statement = transaction ? transaction->Prepare(std::string("PRAGMA ") + pragma, error) : nullptr;
        if (!statement || statement->Step(error) != kez::engine::EStepResult::row)
            return "unknown (" + error.message + ")";
        const kez::engine::StoreValue value = statement->ColumnValue(0);
        std::string shown = value.AsText();
        if (std::string(pragma) == "synchronous") {
            const char* names[] = {"OFF", "NORMAL", "FULL", "EXTRA"};
            const std::int64_t level = value.AsInt64();
            shown = level >= 0 && level < 4 ? names[level] : std::to_string(level);
        }
        text += (text.empty() ? "" : ", ") + std::string(pragma) + " " + shown;
    }
    return text;
}

std::string PgDurability(const kez::test::PgCluster& cluster)
{
    kez::test::CPgSession session;
    std::string problem;
    if (!session.Open(cluster.Connection(kDatabase), problem))
        return "unknown (" + problem + ")";
    std::string text;
    for (const char* setting : {"fsync", "synchronous_commit", "full_page_writes"}) {
        std::optional<std::string> value;
        if (!session.Value("SELECT current_setting($1)", {setting}, value, problem) || !value)
            return "unknown (" + problem + ")";
        text += (text.empty() ? "" : ", ") + std::string(setting) + " " + *value;
    }
    return text;
}

// The service --------------------------------------------------------------------------------------

// `qzserver serve` of the run's root with the cluster's entry in its configuration, on a
// loopback port and a Unix socket; the consoles use the socket.
class CSocketService
{
public:
    ~CSocketService() { Stop(); }

    bool Start(const std::filesystem::path& config, std::string& problem)
    {
        const std::filesystem::path folder = g_root / "service";
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
        m_certificateFile = folder / "service.crt";
        const std::filesystem::path key = folder / "service.key";
        kez::rpc::SCertificatePair pair;
        if (!kez::rpc::MakeSelfSigned({"localhost", "127.0.0.1"}, 2, pair, problem) ||
            !kez::rpc::WritePair(pair, m_certificateFile, key, problem))
            return false;
        m_socket = folder / "serve.sock";
        const std::filesystem::path log = folder / "service.log";
        std::string line;
        if (!m_process.Start({KEZ_QZSERVER, "serve", "--root", g_root.string(), "--listen", "127.0.0.1:0", "--unix",
                              m_socket.string(), "--cert", m_certificateFile.string(), "--key", key.string(),
                              "--config", config.string()},
                             {}, log.string()) ||
            !m_process.ReadLine(line, 60s) || !line.starts_with("listening ")) {
            m_process.Kill();
            std::ifstream in(log);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            problem = "qzserver serve did not start: " + text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
            return false;
        }
        m_endpoint.host = "unix:" + m_socket.string();
        m_endpoint.rootCertificates = std::move(pair.certificatePem);
        return true;
    }

    void Stop()
    {
        if (m_process.Signal(SIGTERM))
            m_process.Wait();
    }

    const kez::rpc::SEndpoint& Endpoint() const noexcept { return m_endpoint; }
    // The peer program takes ADDR:PORT; a Unix socket's address uses no port.
    std::string PeerAddress() const { return m_endpoint.host + ":1"; }
    const std::filesystem::path& CertificateFile() const noexcept { return m_certificateFile; }
    pid_t Pid() const noexcept { return m_process.Pid(); }

private:
    PeerProcess m_process;
    kez::rpc::SEndpoint m_endpoint;
    std::filesystem::path m_certificateFile;
    std::filesystem::path m_socket;
};

// EnumTree -----------------------------------------------------------------------------------------

bool MeasureEnumTree(SSide sides[2], const SFolders folders[2], std::vector<double> ms[2], std::string& failure)
{
    // One untimed listing each, so that both stores read the folder from a warm cache.
    for (int s = 0; s < 2; ++s)
        if (EnumTreeMs(sides[s], folders[s].listed, g_nFiles, failure) < 0)
            return false;
    for (std::size_t i = 0; i < g_nIterations; ++i) {
        for (int k = 0; k < 2; ++k) {
            const int s = (static_cast<int>(i) + k) % 2;
            const double t = EnumTreeMs(sides[s], folders[s].listed, g_nFiles, failure);
            if (t < 0)
                return false;
            ms[s].push_back(t);
        }
    }
    return true;
}

// AddFiles -----------------------------------------------------------------------------------------

bool MeasureAddFiles(SSide sides[2], const SFolders folders[2], std::vector<double> ms[2], std::string& failure)
{
    const std::size_t warmUp = std::min<std::size_t>(20, g_nCalls);
    for (std::size_t i = 0; i < g_nCalls + warmUp; ++i) {
        const std::vector<NewFileRecord> file = MakeFiles(i, 1);
        for (int k = 0; k < 2; ++k) {
            const int s = (static_cast<int>(i) + k) % 2;
            std::vector<CUUID> uuids;
            DBERROR error;
            const auto start = Clock::now();
            const bool ok = sides[s].engine->AddFiles(sides[s].session, folders[s].single, file, uuids, error);
            const double t = Ms(start, Clock::now());
            if (!ok || uuids.size() != 1) {
                failure = ok ? "another number of files added" : error.GetText();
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

bool StartWriter(PeerProcess& peer, const CSocketService& service, const char* server)
{
    return peer.Start({KEZ_DB_PEER, "--root", g_root.string(), "--server", server, "--naming", kServiceNaming, "--mask",
                       "0", "--serve", service.PeerAddress(), "--ca", service.CertificateFile().string()}) &&
           peer.WriteLine(g_password);
}

// Stop signals ------------------------------------------------------------------------------------

// What a stop signal would leave behind: the cluster (whose processes run as another user) and
// the service, while they run.
std::atomic<kez::test::PgCluster*> g_cluster{nullptr};
std::atomic<CSocketService*> g_service{nullptr};
int g_signalPipe[2] = {-1, -1};

// Held by the stop signal's cleanup from its start until the process ends, so that no object
// it stops is destroyed meanwhile.
std::mutex g_stopMutex;

// Holds object in slot for the life of this, declared just after the object (so that it goes
// first: once a stop signal came, the object stays until the process ends).
template <class T> struct SRegistered
{
    SRegistered(std::atomic<T*>& slot, T* object) : m_slot(slot) { m_slot = object; }
    ~SRegistered()
    {
        std::lock_guard lock(g_stopMutex);
        m_slot = nullptr;
    }
    SRegistered(const SRegistered&) = delete;
    SRegistered& operator=(const SRegistered&) = delete;

    std::atomic<T*>& m_slot;
};

extern "C" void OnStopSignal(int signal)
{
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM stop the service and the cluster, remove the run's folder and end the
// process, from a thread of their own (the handler only tells it).
void WatchStopSignals()
{
    if (::pipe2(g_signalPipe, O_CLOEXEC) != 0)
        return;
    struct sigaction action
    {
    };
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    std::thread([] {
        unsigned char signal = 0;
        while (::read(g_signalPipe[0], &signal, 1) < 0 && errno == EINTR) {
        }
        g_stopMutex.lock();
        if (CSocketService* service = g_service.load())
            service->Stop();
        if (kez::test::PgCluster* cluster = g_cluster.load())
            cluster->Stop();
        std::error_code ignored;
        std::filesystem::remove_all(g_root, ignored);
        std::_Exit(128 + signal);
    }).detach();
}

void ReadSettings(int& argc, char** argv)
{
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--files=", "KEZ_BENCH_FILES", [](std::size_t n) { g_nFiles = n; }},
         SSizeOption{"--calls=", "KEZ_BENCH_CALLS", [](std::size_t n) { g_nCalls = n; }},
         SSizeOption{"--changes=", "KEZ_BENCH_CHANGES", [](std::size_t n) { g_nChanges = n; }},
         SSizeOption{"--iterations=", "KEZ_BENCH_ITERATIONS", [](std::size_t n) { g_nIterations = n; }}});
}

int Run()
{
    if (!kez::test::PgCluster::BinDir()) {
        std::printf("PostgreSQL is not installed: nothing measured\n");
        return 0;
    }
    std::string failure;
    kez::test::PgCluster cluster;
    const SRegistered<kez::test::PgCluster> registeredCluster(g_cluster, &cluster);
    if (!cluster.Start(g_root / "cluster", failure, true) || !cluster.CreateDatabase(kDatabase, failure)) {
        std::fprintf(stderr, "no PostgreSQL cluster: %s\n", failure.c_str());
        return 1;
    }
    const std::filesystem::path config = g_root / "serve.conf";
    if (!kez::test::WritePgServeConfig(config, kEntry, cluster.Connection(kDatabase), failure)) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    kez::engine::StoreRegistry::SetPgEntries({{kEntry, cluster.Connection(kDatabase)}});

    SFolders folders[2];
    const std::string stores[2] = {"", std::string("pg:") + kEntry};
    for (int s = 0; s < 2; ++s) {
        std::fprintf(stderr, "making %zu files on %s...\n", g_nFiles, kSideNames[s]);
        if (!MakeServer(kServers[s], stores[s], folders[s], failure)) {
            std::fprintf(stderr, "no %s server: %s\n", kSideNames[s], failure.c_str());
            return 1;
        }
    }
    if (g_analyze) {
        kez::test::CPgSession session;
        if (!session.Open(cluster.Connection(kDatabase), failure) || !session.Execute("ANALYZE", failure)) {
            std::fprintf(stderr, "ANALYZE failed: %s\n", failure.c_str());
            return 1;
        }
    }
    const std::string durability[2] = {
        SqliteDurability(g_root / "LOCALHOST" / kServers[kSqlite] / kez::engine::NamingService::kDatabaseFile),
        PgDurability(cluster)};

    CSocketService service;
    const SRegistered<CSocketService> registeredService(g_service, &service);
    if (!service.Start(config, failure)) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    SSide sides[2];
    for (int s = 0; s < 2; ++s) {
        DBERROR error;
        if (!kez::rpc::RemoteServerEngine::Connect(service.Endpoint(), kServers[s], kPort, sides[s].engine, error)) {
            std::fprintf(stderr, "no %s engine: %s\n", kSideNames[s], error.GetText().c_str());
            return 1;
        }
        if (!sides[s].Login(g_password, failure)) {
            std::fprintf(stderr, "no %s session: %s\n", kSideNames[s], failure.c_str());
            return 1;
        }
    }
    kez::rpc::EngineConnector::SetRoute(kServiceNaming, service.Endpoint());
    std::printf("qzserver serve (process %d) on its Unix socket, the two stores in turns\n",
                static_cast<int>(service.Pid()));
    for (int s = 0; s < 2; ++s)
        std::printf("  %-12s %s\n", kSideNames[s], durability[s].c_str());
    std::printf("  %-12s %s\n", "",
                g_analyze ? "planner statistics gathered after the fill (--analyze)"
                          : "planner statistics as the store and autovacuum left them");

    std::vector<double> enumMs[2];
    if (!MeasureEnumTree(sides, folders, enumMs, failure)) {
        std::fprintf(stderr, "EnumTree failed: %s\n", failure.c_str());
        return 1;
    }
    const double enumMedian[2] = {kez::bench::Median(enumMs[kSqlite]), kez::bench::Median(enumMs[kPg])};
    const double enumRatio = enumMedian[kSqlite] > 0 ? enumMedian[kPg] / enumMedian[kSqlite] : 0;
    std::printf("\nEnumTree, folder of %zu files, medians of %zu:\n", g_nFiles, g_nIterations);
    std::printf("  %-44s %10.1f ms  (SQLite %.1f ms, %.2fx; target <= %.2fx)  %s\n", "PostgreSQL EnumTree",
                enumMedian[kPg], enumMedian[kSqlite], enumRatio, kTargetEnumRatio,
                Verdict(enumRatio > 0 && enumRatio <= kTargetEnumRatio));
    std::printf("  %-44s %10.0f      (SQLite %.0f)\n", "records per second, PostgreSQL",
                enumMedian[kPg] > 0 ? static_cast<double>(g_nFiles) * 1e3 / enumMedian[kPg] : 0,
                enumMedian[kSqlite] > 0 ? static_cast<double>(g_nFiles) * 1e3 / enumMedian[kSqlite] : 0);

    std::vector<double> addMs[2];
    if (!MeasureAddFiles(sides, folders, addMs, failure)) {
        std::fprintf(stderr, "AddFiles failed: %s\n", failure.c_str());
        return 1;
    }
    const double addTotal[2] = {Sum(addMs[kSqlite]), Sum(addMs[kPg])};
    const double addRatio = addTotal[kSqlite] > 0 ? addTotal[kPg] / addTotal[kSqlite] : 0;
    std::printf("\nAddFiles, %zu single calls each:\n", g_nCalls);
    std::printf("  %-44s %10s  %10s\n", "", "PostgreSQL", "SQLite");
    std::printf("  %-44s %7.3f ms  %7.3f ms\n", "p50", Percentile(addMs[kPg], 0.5), Percentile(addMs[kSqlite], 0.5));
    std::printf("  %-44s %7.3f ms  %7.3f ms\n", "p99", Percentile(addMs[kPg], 0.99), Percentile(addMs[kSqlite], 0.99));
    std::printf("  %-44s %10.1f ms  (SQLite %.1f ms, %.2fx; target <= %.2fx)  %s\n", "PostgreSQL, all calls",
                addTotal[kPg], addTotal[kSqlite], addRatio, kTargetAddRatio,
                Verdict(addRatio > 0 && addRatio <= kTargetAddRatio));

    int rc = 0;
    {
        CWatcher listeners[2];
        PeerProcess writers[2];
        std::string ready[2];
        bool sessions = true;
        for (int s = 0; s < 2 && sessions; ++s)
            sessions = StartWriter(writers[s], service, kServers[s]) &&
                       listeners[s].OpenServerAny(kServers[s], kServiceNaming, kPort) &&
                       listeners[s].Login("Administrator", g_password.c_str()) &&
                       kez::bench::PeerReady(writers[s], ready[s]);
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
        for (PeerProcess& writer : writers)
            kez::bench::StopPeer(writer);
        if (rc == 0) {
            const double median[2] = {Percentile(changeMs[kSqlite], 0.5), Percentile(changeMs[kPg], 0.5)};
            const double p90[2] = {Percentile(changeMs[kSqlite], 0.9), Percentile(changeMs[kPg], 0.9)};
            std::printf("\nchange to callback, %zu changes each, from the writer's return:\n", g_nChanges);
            std::printf("  %-44s %10s  %10s\n", "", "PostgreSQL", "SQLite");
            std::printf("  %-44s %7.2f ms  %7.2f ms\n", "median", median[kPg], median[kSqlite]);
            std::printf("  %-44s %7.2f ms  %7.2f ms\n", "p90", p90[kPg], p90[kSqlite]);
            std::printf("  %-44s %10zu  %10zu\n", "callbacks before the writer's return", early[kPg], early[kSqlite]);
            std::printf("  %-44s %10.2f ms  (SQLite %.2f ms; target <= %.2f ms)  %s\n", "PostgreSQL median",
                        median[kPg], median[kSqlite], median[kSqlite] + kTargetChangeExtraMs,
                        Verdict(median[kPg] <= median[kSqlite] + kTargetChangeExtraMs));
        }
    }
    for (SSide& side : sides)
        side.Close();
    kez::rpc::EngineConnector::SetRoute(kServiceNaming, std::nullopt);
    service.Stop();
    kez::engine::StoreRegistry::SetPgEntries({});
    return rc;
}

} // namespace

int main(int argc, char** argv)
{
    ReadSettings(argc, argv);
    g_analyze = kez::bench::TakeFlag(argc, argv, "--analyze");
    for (int i = 1; i < argc; ++i) {
        std::fprintf(stderr, "unknown argument %s\n", argv[i]);
        return 2;
    }
    // Short, so that the Unix socket's path stays within its limit.
    std::string rootText = "/tmp/kzbpg-XXXXXX";
    if (::mkdtemp(rootText.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    g_root = rootText;
    ::setenv("KEZ_NAMING_ROOT", g_root.c_str(), 1);
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    ServerConnector::SetSettings(settings);
    g_password = RandomPassword();
    WatchStopSignals();

    const int rc = Run();
    std::error_code ignored;
    std::filesystem::remove_all(g_root, ignored);
    return rc;
}
