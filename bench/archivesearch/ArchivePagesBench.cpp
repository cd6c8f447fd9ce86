// The Integrity check and Segments pages of an archive's property sheet, filled for an archive
// of N entries (default 100,000, --entries=N or KEZ_BENCH_ENTRIES), on the offscreen platform,
// against the archive library's own Load, GetMissingReferences and GetSegments of the same
// archive in a plain loop in the same run, on a fresh thread as the sheet's job has one. Every
// 50th file refers to an object the archive lacks, under two path names. A sheet run is timed
// from the sheet's creation (which queues its segment job) until both pages show everything:
// it opens on the Integrity check page and turns to the Segments page once the segment table
// is in. The job threads are ended between runs, so every run loads the archive afresh, as
// the library loop does.
//
// Target: a sheet run at most 1.2 times the library's. Each time is the median of --runs=K
// runs (default 7, KEZ_BENCH_RUNS), the ratio the median of the runs' ratios; the library and
// the sheet take turns going first. Every run is checked: rows, missing objects and files.

#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"

#include "base/archives/VArchivesInterface.h"
#include "base/platform/kezarchive/KzaFile.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/win/Messages.h"
#include "gui/archiveprops/PropSheetArchive.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/WinApp.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTargetRatio = 1.2;
constexpr std::size_t kMissingEvery = 50;

std::size_t g_nEntries = 100000;
std::size_t g_nRuns = 7;

const char* Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

CUUID EntryUuid(std::size_t n, std::uint8_t tag)
{
    std::array<std::uint8_t, 16> id{};
    for (std::size_t b = 0; b < 8; ++b)
        id[15 - b] = static_cast<std::uint8_t>((n + 1) >> (8 * b));
    id[0] = tag;
    return CUUID::FromBytes(id);
}

// Two folders; every file is in the first, every 50th also in the second and refers to an
// object of its own that the archive lacks.
bool WriteArchive(const std::filesystem::path& path)
{
    kez::kza::ArchiveModel model;
    model.info.userName = "Administrator";
    model.users.push_back({1, "Administrator", 0});
    kez::kza::PathNameRecord scenes;
    scenes.uuid = EntryUuid(0, 0x51);
    scenes.name = "Scenes";
    kez::kza::PathNameRecord shared = scenes;
    shared.uuid = EntryUuid(1, 0x51);
    shared.name = "Shared";
    model.paths = {scenes, shared};
    model.entryPoints = {scenes.uuid, shared.uuid};
    model.files.resize(g_nEntries);
    for (std::size_t i = 0; i < g_nEntries; ++i) {
        kez::kza::FileHeaderRecord& file = model.files[i];
        file.uuid = EntryUuid(i, 0x42);
        file.type = 47;
        file.typeName = "Scene";
        file.size = 16 * 1024;
        file.owner = 1;
        file.fileName = "file" + std::to_string(i) + ".dat";
        file.names.push_back({file.fileName, scenes.uuid, 0});
        if (i % kMissingEvery == 0) {
            file.names.push_back({"shared " + file.fileName, shared.uuid, 0});
            kez::kza::ReferenceRecord missing;
            missing.uuid = EntryUuid(i, 0x99);
            missing.type = 47;
            file.references.push_back(missing);
        }
    }
    kez::kza::KzaWriter writer;
    if (!writer.BeginNew(path.string(), "") || !writer.Commit(model, true)) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), writer.GetLastErrorText().c_str());
        return false;
    }
    return true;
}

bool WaitFor(const std::function<bool()>& done, double seconds)
{
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (!done()) {
        if (Clock::now() >= end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

struct SCounts
{
    std::size_t segments = 0;
    std::size_t missing = 0;
    std::size_t referrers = 0;
};

// Load, GetMissingReferences and GetSegments as the segment job calls them.
bool LibraryRun(const std::filesystem::path& path, double& seconds, SCounts& counts)
{
    const Clock::time_point start = Clock::now();
    CVDBArchive archive;
    if (!archive.Load(path.c_str(), CVDBArchive::eModeContent) || !archive.OpenFile(0)) {
        std::fprintf(stderr, "library: %s\n", archive.GetLastErrorStr().c_str());
        return false;
    }
    const auto missing = archive.GetMissingReferences();
    const auto segments = archive.GetSegments(true);
    archive.CloseFile();
    seconds = Seconds(Clock::now() - start);
    counts = {};
    for (const auto& [position, headers] : segments)
        counts.segments += headers.size();
    counts.missing = missing.size();
    for (const auto& [object, files] : missing)
        counts.referrers += files.size();
    return true;
}

std::size_t TreeItems(CTreeCtrl& tree, HTREEITEM parent, int depth)
{
    std::size_t n = 0;
    for (HTREEITEM item = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); item;
         item = tree.GetNextSiblingItem(item))
        n += depth == 0 ? 1 : TreeItems(tree, item, depth - 1);
    return n;
}

bool SheetRun(const std::filesystem::path& path, double& seconds, const SCounts& expected)
{
    const SFilePathParts parts(path.parent_path().wstring(), path.filename().wstring(), true);
    const Clock::time_point start = Clock::now();
    CVPropSheetArchive* sheet = CVPropSheetArchive::Open(parts, nullptr, CVPropSheetArchive::ePageIntegrityCheck);
    if (!sheet) {
        std::fprintf(stderr, "sheet: not opened\n");
        return false;
    }
    const HWND hwnd = sheet->GetSafeHwnd();
    const bool filled =
        WaitFor([&] { return sheet->HasFlag(CVPropSheetArchive::kGotSegments) || sheet->HasLoadFailed(); }, 600) &&
        sheet->SetActivePage(CVPropSheetArchive::ePageSegments) && sheet->GetSegmentsPage().IsFilled();
    seconds = Seconds(Clock::now() - start);
    bool ok = filled && !sheet->HasLoadFailed();
    if (ok) {
        CTreeCtrl& tree = sheet->GetIntegrityCheckPage().m_tree;
        const std::size_t rows = sheet->GetSegmentsPage().m_lcSegments.GetRowCount();
        const std::size_t missing = TreeItems(tree, nullptr, 0);
        const std::size_t referrers = TreeItems(tree, nullptr, 1);
        ok = rows >= expected.segments && missing == expected.missing && referrers == expected.referrers;
        if (!ok)
            std::fprintf(stderr, "sheet: %zu rows, %zu missing, %zu files; %zu, %zu and %zu expected\n", rows, missing,
                         referrers, expected.segments, expected.missing, expected.referrers);
    } else {
        std::fprintf(stderr, "sheet: not filled\n");
    }
    sheet->DestroyWindow();
    WaitFor([&] { return !::IsWindow(hwnd); }, 10);
    CVArchivesInterface::GetInstance()->Shutdown();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(argc, argv,
                                {SSizeOption{"--entries=", "KEZ_BENCH_ENTRIES", [](std::size_t n) { g_nEntries = n; }},
                                 SSizeOption{"--runs=", "KEZ_BENCH_RUNS", [](std::size_t n) { g_nRuns = n; }}});
    const std::filesystem::path home =
        kez::bench::MakeBenchHome("archivepages", std::filesystem::temp_directory_path());
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    const std::filesystem::path archive = home / "Entries.kza";
    bool ok = WriteArchive(archive);
    std::vector<double> library, sheet, ratios;
    if (ok) {
        int qtArgc = 1;
        char name[] = "bench_archivepages";
        char* qtArgv[] = {name, nullptr};
        QApplication application(qtArgc, qtArgv);
        kez::ui::InitializeUiThread();
        CWinApp app(L"archive pages bench");
        SCounts counts;
        double warm = 0;
        ok = LibraryRun(archive, warm, counts);
        for (std::size_t run = 0; ok && run < g_nRuns; ++run) {
            double lib = 0;
            double shown = 0;
            for (int turn = 0; ok && turn < 2; ++turn) {
                if (turn == static_cast<int>(run % 2)) {
                    // On a thread of its own, as the sheet's job runs on the archive's job thread.
                    std::thread worker([&] { ok = LibraryRun(archive, lib, counts); });
                    worker.join();
                } else {
                    ok = SheetRun(archive, shown, counts);
                }
            }
            if (ok) {
                library.push_back(lib);
                sheet.push_back(shown);
                ratios.push_back(shown / lib);
            }
        }
        CVArchivesInterface::GetInstance()->Shutdown();
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (!ok) {
        std::fprintf(stderr, "the runs did not complete\n");
        return 1;
    }
    const double ratio = kez::bench::Median(ratios);
    std::printf("archive property sheet of %zu entries (%zu missing objects), median of %zu runs:\n", g_nEntries,
                (g_nEntries + kMissingEvery - 1) / kMissingEvery, g_nRuns);
    std::printf("  %-52s %9.1f ms\n", "library (Load, GetMissingReferences, GetSegments)",
                kez::bench::Median(library) * 1e3);
    std::printf("  %-52s %9.1f ms\n", "sheet (Integrity check and Segments pages filled)",
                kez::bench::Median(sheet) * 1e3);
    std::printf("  %-52s %9.2fx  (target <= %.1fx)  %s\n", "sheet / library (median of runs)", ratio, kTargetRatio,
                Verdict(ratio <= kTargetRatio));
    return 0;
}
