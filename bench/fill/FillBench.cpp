// Filling a server with the server tool's generated tree (AddFilesFrom, folders of 10,000
// files), at N, 10 N and 100 N files, against plain SQLite inserts of the same rows into one
// table in transactions of the same size. Each fill runs in a child process of its own, so that
// its peak resident memory is its own; the figures at N and 10 N are medians of R runs, the
// engine's at 100 N one run (it takes half a minute; the baseline is not run there).
//
// N comes from --files=N or KEZ_BENCH_FILES (default 100,000), R from --runs=R or
// KEZ_BENCH_RUNS (default 3); --no-100n leaves the largest size out (the smoke run). The
// servers live in temporary folders removed at the end. Targets: at least 200,000 files/s at
// 10 N; at 100 N at least 0.8 times the files/s at N, and peak memory at most 1.2 times that
// at N (at 10 N when 100 N is left out).

#include "support/BenchGrowth.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"

#include "FileTypes.h"
#include "SyntheticTree.h"

#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/ServerEngine.h"

#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using kez::engine::IServerEngine;
using kez::engine::NewFileRecord;
using kez::engine::ServerConnector;
using kez::engine::SessionId;
using kez::qzserver::SyntheticTree;
using DBERROR = CVDBConstants::DBERROR;

constexpr const char* kPassword = "bench secret";
constexpr std::uint64_t kPerFolder = 10000;
constexpr double kTargetRate = 200000;
constexpr double kTargetLargestRate = 0.8;
constexpr double kTargetMemory = 1.2;

std::size_t g_nFiles = 100000;
std::size_t g_nRuns = 3;
bool g_bLargest = true;

// The engine: a new server, an Administrator's session, the generated tree.
bool FillEngine(const std::filesystem::path& root, std::uint64_t files, double& seconds)
{
    ::setenv("KEZ_NAMING_ROOT", root.c_str(), 1);
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    ServerConnector::SetSettings(settings);
    DBERROR error;
    std::shared_ptr<IServerEngine> engine;
    if (!ServerConnector::CreateServer({"LOCALHOST", "Fill", 19397, kPassword}, error) ||
        !ServerConnector::Connect("LOCALHOST", "Fill", 19397, engine, error)) {
        std::fprintf(stderr, "no server: %s\n", error.GetText().c_str());
        return false;
    }
    kez::engine::SessionOpenRequest request;
    request.appName = "bench";
    SessionId session = 0;
    kez::engine::UserRecord user;
    if (!engine->OpenSession(request, session, error) ||
        !engine->Login(session, "Administrator", kPassword, user, error)) {
        std::fprintf(stderr, "no session: %s\n", error.GetText().c_str());
        return false;
    }
    SyntheticTree::SResult result;
    const bool ok = SyntheticTree::Build(*engine, session, "Synthetic", files, kPerFolder, {}, result, error);
    if (!ok)
        std::fprintf(stderr, "fill stopped after %llu files: %s\n", static_cast<unsigned long long>(result.files),
                     error.GetText().c_str());
    seconds = result.seconds;
    engine->CloseSession(session, true);
    return ok && result.files == files;
}

bool Exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The baseline: the same records into one plain table, a transaction per folder.
bool FillPlain(const std::filesystem::path& root, std::uint64_t files, double& seconds)
{
    sqlite3* db = nullptr;
    if (sqlite3_open((root / "plain.db").c_str(), &db) != SQLITE_OK)
        return false;
    bool ok = Exec(db, "PRAGMA journal_mode = WAL") &&
              Exec(db, "CREATE TABLE files (id INTEGER PRIMARY KEY, folder INTEGER, name TEXT, type INTEGER, "
                       "size INTEGER, created INTEGER, modified INTEGER, crc_lo INTEGER, crc_hi INTEGER)");
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO files VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)", -1, &insert,
                                  nullptr) == SQLITE_OK;
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t index = 0; ok && index < files;) {
        const std::uint64_t end = std::min(files, index + kPerFolder);
        ok = Exec(db, "BEGIN");
        for (; ok && index < end; ++index) {
            const NewFileRecord file = SyntheticTree::MakeFile(index);
            sqlite3_reset(insert);
            sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(index + 1));
            sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(index / kPerFolder));
            sqlite3_bind_text(insert, 3, file.name.data(), static_cast<int>(file.name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 4, file.type);
            sqlite3_bind_int64(insert, 5, static_cast<sqlite3_int64>(file.size));
            sqlite3_bind_int64(insert, 6, file.created);
            sqlite3_bind_int64(insert, 7, file.modified);
            sqlite3_bind_int64(insert, 8, file.checksum[0]);
            sqlite3_bind_int64(insert, 9, file.checksum[1]);
            ok = sqlite3_step(insert) == SQLITE_DONE;
        }
        ok = ok && Exec(db, "COMMIT");
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return ok;
}

struct SRun
{
    double seconds = 0;
    double peakMb = 0;
};

// One fill in a child process: its time through a pipe, its peak resident memory from wait4.
bool RunChild(bool engine, std::uint64_t files, SRun& run)
{
    std::string rootText = (std::filesystem::temp_directory_path() / "kez-fill-XXXXXX").string();
    if (::mkdtemp(rootText.data()) == nullptr)
        return false;
    const std::filesystem::path root = rootText;
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        double seconds = 0;
        const bool ok = engine ? FillEngine(root, files, seconds) : FillPlain(root, files, seconds);
        if (ok)
            (void)!::write(fds[1], &seconds, sizeof seconds);
        std::fflush(nullptr);
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    double seconds = 0;
    const bool read = pid > 0 && ::read(fds[0], &seconds, sizeof seconds) == sizeof seconds;
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    const bool waited = pid > 0 && ::wait4(pid, &status, 0, &usage) == pid;
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    if (!read || !waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    run.seconds = seconds;
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    return true;
}

struct SFigures
{
    double rate = 0;
    double peakMb = 0;
};

bool Measure(bool engine, std::uint64_t files, SFigures& figures, std::size_t runs = g_nRuns)
{
    std::vector<double> rates;
    std::vector<double> peaks;
    for (std::size_t i = 0; i < runs; ++i) {
        SRun run;
        if (!RunChild(engine, files, run) || run.seconds <= 0)
            return false;
        rates.push_back(static_cast<double>(files) / run.seconds);
        peaks.push_back(run.peakMb);
    }
    figures = {kez::bench::Median(rates), kez::bench::Median(peaks)};
    std::printf("%-8s %10llu files: %9.0f files/s, peak RSS %7.1f MB\n", engine ? "engine" : "baseline",
                static_cast<unsigned long long>(files), figures.rate, figures.peakMb);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    using kez::bench::SSizeOption;
    g_bLargest = !kez::bench::TakeFlag(argc, argv, "--no-100n");
    kez::bench::ReadSizeOptions(argc, argv,
                                {SSizeOption{"--files=", "KEZ_BENCH_FILES", [](std::size_t n) { g_nFiles = n; }},
                                 SSizeOption{"--runs=", "KEZ_BENCH_RUNS", [](std::size_t n) { g_nRuns = n; }}});
    if (argc > 1) {
        std::fprintf(stderr, "usage: %s [--files=N] [--runs=R] [--no-100n]\n", argv[0]);
        return 1;
    }
    const std::uint64_t small = g_nFiles;
    const std::uint64_t large = g_nFiles * 10;
    const std::uint64_t largest = g_nFiles * 100;
    std::printf("fill of the generated tree, median of %zu runs, each in its own process\n", g_nRuns);
    SFigures engineSmall, engineLarge, plainSmall, plainLarge, engineLargest;
    if (!Measure(false, small, plainSmall) || !Measure(true, small, engineSmall) ||
        !Measure(false, large, plainLarge) || !Measure(true, large, engineLarge) ||
        (g_bLargest && !Measure(true, largest, engineLargest, 1))) {
        std::fprintf(stderr, "a fill failed\n");
        return 1;
    }
    kez::bench::PrintGrowth("generated fill, engine", small, static_cast<double>(small) / engineSmall.rate);
    kez::bench::PrintGrowth("generated fill, engine", large, static_cast<double>(large) / engineLarge.rate);
    if (g_bLargest)
        kez::bench::PrintGrowth("generated fill, engine", largest, static_cast<double>(largest) / engineLargest.rate);
    std::printf("engine/baseline: %.2fx the time at %llu files, %.2fx at %llu files\n",
                engineSmall.rate > 0 ? plainSmall.rate / engineSmall.rate : 0, static_cast<unsigned long long>(small),
                engineLarge.rate > 0 ? plainLarge.rate / engineLarge.rate : 0, static_cast<unsigned long long>(large));
    std::printf("target: at least %.0f files/s at %llu files: %.0f %s\n", kTargetRate,
                static_cast<unsigned long long>(large), engineLarge.rate,
                engineLarge.rate >= kTargetRate ? "met" : "MISSED");
    const std::uint64_t top = g_bLargest ? largest : large;
    const SFigures& topFigures = g_bLargest ? engineLargest : engineLarge;
    if (g_bLargest) {
        const double kept = engineSmall.rate > 0 ? engineLargest.rate / engineSmall.rate : 0;
        std::printf("target: files/s at %llu files at least %.1fx those at %llu files: %.2fx %s\n",
                    static_cast<unsigned long long>(largest), kTargetLargestRate,
                    static_cast<unsigned long long>(small), kept, kept >= kTargetLargestRate ? "met" : "MISSED");
    }
    const double memory = engineSmall.peakMb > 0 ? topFigures.peakMb / engineSmall.peakMb : 0;
    std::printf("target: peak RSS at %llu files at most %.1fx that at %llu files: %.2fx %s\n",
                static_cast<unsigned long long>(top), kTargetMemory, static_cast<unsigned long long>(small), memory,
                memory <= kTargetMemory ? "met" : "MISSED");
    return 0;
}
