// The duplicates finder on the offscreen platform: on a server of 1,000,000 files of which 1 %
// are copies (pairs of one checksum, spread over two types; made once and kept in the build
// tree between runs), the finder's search, from the window's opening until its status bar says
// it is done with every copy in the tree, takes at most 1.5 times the plain loop of the same
// client calls in the same run: per type the duplicated checksums, per checksum the group's
// objects and their records.
//
// Size from --files=N (KEZ_BENCH_DUPLICATES_FILES), runs from --runs=K (default 3), each figure
// the median of the runs. A missed target is reported, not failed; only a failure to run is.

#include "support/BenchConsole.h"
#include "support/BenchConsoleServer.h"
#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"
#include "support/BenchSyntheticServer.h"

#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/serverdata/VQZServersData.h"
#include "gui/monitor/duplicates/DlgDuplicates.h"
#include "gui/platform/ui/StatusBarCtrl.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::uint16_t kPort = 19441;
constexpr const char* kMarker = "duplicates-made";
constexpr double kTarget = 1.5;
constexpr std::uint16_t kTypes[] = {48, 49};
constexpr std::size_t kBatch = 10000;

std::size_t g_files = 1000000;
std::size_t g_runs = 3;

std::string ServerName()
{
    return "Duplicates" + std::to_string(g_files);
}

// Every hundredth file is a copy: files 2k and 2k + 1 of the first files / 100 share a
// checksum; every other file has one of its own.
bool BuildServer(kez::engine::IServerEngine& engine, kez::engine::SessionId session, CVDBConstants::DBERROR& error)
{
    CUUID folder;
    if (!engine.AddContainer(session, CUUID(), "Files", 1, folder, error))
        return false;
    const std::size_t copies = g_files / 100;
    std::vector<kez::engine::NewFileRecord> batch;
    std::vector<CUUID> uuids;
    for (std::size_t n = 0; n < g_files; ++n) {
        kez::engine::NewFileRecord file;
        file.name = "file" + std::to_string(n) + ".dat";
        const std::size_t key = n < copies ? n / 2 : n;
        file.type = kTypes[key % 2];
        file.size = 1000 + n % 1000;
        file.created = 1600000000 + static_cast<std::int64_t>(n);
        file.checksum = CCRC64(static_cast<unsigned>(key >> 20) + 7, static_cast<unsigned>(key) * 2654435761u + 3);
        batch.push_back(std::move(file));
        if (batch.size() == kBatch || n + 1 == g_files) {
            uuids.clear();
            if (!engine.AddFiles(session, folder, batch, uuids, error))
                return false;
            batch.clear();
        }
    }
    CUUID marker;
    return engine.AddContainer(session, CUUID(), kMarker, 1, marker, error);
}

// The same calls as the finder's thread, with nothing shown: the work no finder can skip.
double MeasureBaseline(const CKezDbI& db, const std::map<std::uint16_t, std::wstring>& types, std::size_t& found)
{
    QElapsedTimer timer;
    timer.start();
    found = 0;
    const CVDBAdmin admin(&db);
    const CVDBFile file(&db);
    const std::uint32_t request = CDlgDuplicates::kGroupRequest;
    for (const auto& entry : types) {
        const std::uint16_t type = entry.first;
        CCRC64 checksum(0, 0);
        while (admin.GetNextDuplicate(type, checksum) > 0) {
            CUUID uuid;
            if (!file.GetNextDuplicate(checksum, type, uuid))
                continue;
            const CUUID first = uuid;
            CUUID other;
            if (!file.GetNextDuplicate(first, other, false))
                continue;
            std::vector<CUUID> group{first};
            while (file.GetNextDuplicate(checksum, type, uuid))
                group.push_back(uuid);
            std::vector<VDBFD> records;
            db.EnumTree(
                group,
                [&records](const char*, const VDBFD* data, void*) {
                    records.push_back(*data);
                    return true;
                },
                nullptr, request, 0, nullptr, -1);
            found += records.size();
        }
    }
    return timer.nsecsElapsed() / 1e9;
}

bool IsDone(CDlgDuplicates& dialog)
{
    const std::wstring status = dialog.GetStatusBar() ? dialog.GetStatusBar()->GetText(0) : std::wstring();
    const std::wstring done = L" ...done!";
    return status.size() >= done.size() && status.compare(status.size() - done.size(), done.size(), done) == 0;
}

double MeasureFinder(std::size_t expected)
{
    QElapsedTimer timer;
    timer.start();
    CDlgDuplicates::Display(nullptr);
    CDlgDuplicates* dialog = CDlgDuplicates::GetOpen();
    if (!dialog)
        return -1;
    while (!IsDone(*dialog) && timer.elapsed() < 3600 * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double seconds = timer.nsecsElapsed() / 1e9;
    // The files in the tree: the items two levels below the types.
    std::size_t shown = 0;
    CVTreeCtrlEx& tree = dialog->GetTree();
    for (HTREEITEM type = tree.GetRootItem(); type; type = tree.GetNextSiblingItem(type))
        for (HTREEITEM group = tree.GetChildItem(type); group; group = tree.GetNextSiblingItem(group))
            for (HTREEITEM file = tree.GetChildItem(group); file; file = tree.GetNextSiblingItem(file))
                ++shown;
    const bool done = IsDone(*dialog);
    dialog->DestroyWindow();
    QCoreApplication::processEvents();
    if (!done || shown != expected) {
        std::fprintf(stderr, "the finder showed %zu copies, not %zu\n", shown, expected);
        return -1;
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--files=", "KEZ_BENCH_DUPLICATES_FILES", [](std::size_t n) { g_files = n; }},
         SSizeOption{"--runs=", "KEZ_BENCH_DUPLICATES_RUNS", [](std::size_t n) { g_runs = n; }}});
    const std::filesystem::path home = kez::bench::MakeBenchHome("duplicates", KEZ_BENCH_CACHE_DIR);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    bool ok = kez::bench::EnsureBenchServer(
        ServerName(), kPort, password, kMarker,
        [](kez::engine::IServerEngine& engine, kez::engine::SessionId session, CVDBConstants::DBERROR& error) {
            return BuildServer(engine, session, error);
        });
    bool missed = false;
    {
        kez::bench::CBenchConsole console(argv[0]);
        ok = ok && console.Start();
        kez::bench::CBenchConsoleServer server;
        ok = ok && server.Open(console.App(), ServerName(), kPort, password);
        std::vector<double> finders;
        std::vector<double> baselines;
        if (ok) {
            std::map<std::uint16_t, std::wstring> types;
            CVQZServersData::GetTypeNames(server.Id(), &types);
            types.erase(1);
            types.erase(2);
            const std::size_t expected = g_files / 100 / 2 * 2;
            for (std::size_t run = 0; ok && run < g_runs; ++run) {
                std::size_t found = 0;
                baselines.push_back(MeasureBaseline(server.Connection(), types, found));
                if (found != expected) {
                    std::fprintf(stderr, "the plain loop found %zu copies, not %zu\n", found, expected);
                    ok = false;
                    break;
                }
                finders.push_back(MeasureFinder(expected));
                ok = finders.back() >= 0;
            }
        }
        if (ok) {
            const double finder = kez::bench::Median(finders);
            const double baseline = kez::bench::Median(baselines);
            const double ratio = baseline > 0 ? finder / baseline : 0.0;
            missed = ratio > kTarget;
            std::printf("duplicates finder over %zu files, 1 %% of them copies\n", g_files);
            std::printf("  %-40s %10.1f ms\n", "finder until done", finder * 1e3);
            std::printf("  %-40s %10.1f ms  (baseline)\n", "plain loop of the same client calls", baseline * 1e3);
            std::printf("  %-40s %10.2f     (target <= %.2f)  %s\n", "ratio", ratio, kTarget,
                        missed ? "MISSED" : "met");
        }
        server.Close();
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (!ok) {
        std::fprintf(stderr, "the measurements did not complete\n");
        return 1;
    }
    return 0;
}
