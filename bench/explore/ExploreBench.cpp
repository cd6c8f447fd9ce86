// The folders-and-files list opening a folder of an embedded server on the offscreen
// platform, against the client library's own time for the same folder in the same run
// (GetFileCount and the two EnumTree calls the list makes, with the same request, into the
// library's records, no rows built). Two folders: 100,000 and 1,000,000 files, made once
// with the synthetic tree of the server tool and kept in the build tree between runs, shared
// with the other benchmarks that only read them.
//
// Figures and targets: the first rows (tree selection to the first paint that holds a page
// of rows) within 200 ms whatever the size; all rows (complete, sorted, selected) within
// twice the library's time; the longest GUI-thread stall of the load (the rows arriving, the
// final sort's steps on the GUI thread, the selection) under 100 ms, and the longest of each
// later phase (the final sort, the key synchronisation of a refresh) printed with its phase; the longest GUI-thread
// stall of a whole refresh (rows arriving, key synchronisation and sort) under 100 ms; the allocator's bytes per row at
// most 480, with the row benchmark's figure (the same file rows as bench/rows builds) and resident memory beside it.
//
// Then the large folder again through the engine service (`qzserver serve` of the same servers,
// over TLS on loopback): the list and the library's time both go over the network, with the
// same figures and targets.
//
// Sizes from --small=N and --large=N (KEZ_BENCH_EXPLORE_SMALL, KEZ_BENCH_EXPLORE_LARGE);
// runs per size from --runs=K (default 2, the best counts).

#include "gui/shell/FakeMainFrame.h"
#include "support/BenchConsole.h"
#include "support/BenchGrowth.h"
#include "support/BenchGuiMeters.h"
#include "support/BenchHome.h"
#include "support/BenchOptions.h"
#include "support/BenchService.h"
#include "support/BenchSyntheticServer.h"

#include "app/Startup.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezrpc/EngineConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/TextConversion.h"
#include "gui/explore/list/ExploreView.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <QApplication>
#include <QEvent>
#include <QTableView>

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using kez::bench::CStallWatch;
using kez::bench::HeapInUse;
using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kPort = kez::bench::kSyntheticPort;
constexpr std::uint32_t kLoginMask = 0x43F;
constexpr double kTargetFirstRows = 0.200;
constexpr double kTargetRatio = 2.0;
constexpr double kTargetStall = 0.100;
constexpr double kTargetBytesPerRow = 480.0;
constexpr const char* kProject = kez::bench::kSyntheticProject;

std::size_t g_small = 100000;
std::size_t g_large = 1000000;
std::size_t g_runs = 2;
std::filesystem::path g_home;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double ResidentMiB()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Counts the library's records and notes when the first arrived; nothing is built from them.
struct SCounted
{
    std::uint64_t records = 0;
    Clock::time_point start;
    double first = -1;
};
bool CountRecord(const char*, const VDBFD* record, void* userData)
{
    auto* counted = static_cast<SCounted*>(userData);
    if (record && counted->records++ == 0 && counted->first < 0)
        counted->first = Since(counted->start);
    return true;
}

// Notes the first paint of the list's view once it holds a page of rows.
class CFirstPaint : public QObject
{
public:
    CFirstPaint(CVListCtrl& list) : m_list(list) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            const int page = std::max(1, m_list.GetCountPerPage());
            if (m_list.GetItemCount() >= page) {
                m_painted = true;
                m_seconds = Since(m_start);
            }
        }
        return false;
    }
    void Arm()
    {
        m_painted = false;
        m_seconds = 0;
        m_start = Clock::now();
    }
    bool Painted() const { return m_painted; }
    double Seconds() const { return m_seconds; }

private:
    CVListCtrl& m_list;
    Clock::time_point m_start;
    bool m_painted = false;
    double m_seconds = 0;
};

struct SFigures
{
    double library = 1e9;
    // The library's first record after the start of its calls.
    double libraryFirst = 1e9;
    double firstRows = 1e9;
    double allRows = 1e9;
    double enumerationStall = 0;
    double sort = 0;
    double sortStall = 0;
    double refresh = 0;
    double refreshStall = 0;
    double keySync = 0;
    std::size_t keySyncSteps = 0;
    double bytesPerRow = 0;
    double residentMiB = 0;
    std::size_t rows = 0;
};

// The bytes per row of the row benchmark: file rows with its seven columns.
double RowBenchBytesPerRow(std::size_t count)
{
    std::vector<CRowFiles*> rows;
    rows.reserve(count);
    const std::size_t before = HeapInUse();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t bytes[8] = {static_cast<std::uint8_t>(i),
                                       static_cast<std::uint8_t>(i >> 8),
                                       static_cast<std::uint8_t>(i >> 16),
                                       0,
                                       0,
                                       0,
                                       0,
                                       1};
        wchar_t name[32];
        std::swprintf(name, std::size(name), L"file_%07zu.dat", i);
        auto* row = new CRowFiles(1, CUUID(static_cast<std::uint32_t>(i * 2654435761u), 0x1234, 0x5678, bytes), name,
                                  static_cast<unsigned short>(7 + i % 6), i * 37, true);
        row->AddDateModified(CTimeVQZA(1700000000 + static_cast<std::int64_t>(i)));
        row->AddModifiedBy(static_cast<unsigned short>(1 + i % 5), true);
        row->AddDateCreated(CTimeVQZA(1600000000 + static_cast<std::int64_t>(i)));
        row->AddOwnedBy(static_cast<unsigned short>(1 + i % 5), true);
        row->AddAccessRights(0x0222);
        row->AddChecksum(CCRC64(static_cast<std::uint32_t>(i), 7));
        row->AddFolderLinks(1);
        rows.push_back(row);
    }
    const double perRow = static_cast<double>(HeapInUse() - before) / static_cast<double>(count);
    for (CRowFiles* row : rows)
        delete row;
    return perRow;
}

bool WaitFor(const std::function<bool()>& done, double seconds)
{
    const auto start = Clock::now();
    while (!done()) {
        if (Since(start) > seconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool Measure(CVExploreView& view, std::size_t files, const std::string& password, SFigures& figures)
{
    auto connection =
        std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                       static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
    const std::wstring name = kez::utils::FromUtf8(kez::bench::SyntheticServerName(files));
    if (!connection->OpenServerAny(name, L"LOCALHOST", kPort) ||
        !connection->DoLogin(L"Administrator", kez::utils::FromUtf8(password))) {
        std::fprintf(stderr, "no login on %ls\n", name.c_str());
        return false;
    }
    const std::uint16_t id = CKezDbServers::Instance()->RegisterServer(connection.get());
    if (id == 0 || !KezServerData::AttachServer(*connection, id))
        return false;
    const CUUID folder = connection->GetUuidFolder((std::string("/") + kProject + "/batch_000001").c_str());
    bool ok = !folder.IsNull();

    CVListCtrl& list = view.GetListCtrl();
    CFirstPaint paint(list);
    QWidget* viewport = list.View() ? list.View()->viewport() : nullptr;
    if (viewport)
        viewport->installEventFilter(&paint);
    CStallWatch stalls;
    const std::uint32_t request = view.GetFilePoolRequestByActuallyDisplayedColumns();

    for (std::size_t run = 0; ok && run < g_runs; ++run) {
        // The library alone, on the connection the list borrows from.
        SCounted counted;
        auto start = Clock::now();
        counted.start = start;
        ok = connection->GetFileCount(folder) >= 0 &&
             connection->EnumTree(folder, &CountRecord, &counted, request, 3, 0, nullptr) >= 0 &&
             connection->EnumTree(folder, &CountRecord, &counted, request, 4, 0, nullptr) >= 0;
        figures.library = std::min(figures.library, Since(start));
        figures.libraryFirst = std::min(figures.libraryFirst, counted.first);
        const std::uint64_t records = counted.records;

        view.Clear();
        malloc_trim(0);
        const std::size_t heapBefore = HeapInUse();
        paint.Arm();
        stalls.Start();
        start = Clock::now();
        view.LoadInternal(id, folder, true, false, false, 4, 4);
        // The rows arrive; the loader has ended once the view starts its closing phase.
        ok = ok && WaitFor([&] { return !view.IsLoading(); }, 300);
        const double all = Since(start);
        const double stall = stalls.Split();
        stalls.Stop();
        figures.allRows = std::min(figures.allRows, all);
        if (paint.Painted())
            figures.firstRows = std::min(figures.firstRows, paint.Seconds());
        // The final sort's GUI-thread steps (reading the keys, putting the rows in order); the
        // load's longest stall counts every step, the sort's too.
        figures.sort = std::max(figures.sort, view.GetLastLoadPhaseTimes().sort);
        figures.sortStall = std::max(figures.sortStall, view.GetLastLoadPhaseTimes().sort);
        figures.enumerationStall = std::max(figures.enumerationStall, stall);
        figures.rows = list.GetRowCount();
        const double bytesPerRow =
            static_cast<double>(HeapInUse() - heapBefore) / static_cast<double>(std::max<std::size_t>(1, figures.rows));
        figures.bytesPerRow = figures.bytesPerRow > 0 ? std::min(figures.bytesPerRow, bytesPerRow) : bytesPerRow;
        figures.residentMiB = ResidentMiB();
        ok = ok && figures.rows == records;

        // A refresh keeps the rows and brings them in line by key.
        stalls.Start();
        start = Clock::now();
        view.ReloadCurrentFolder(false, false, 4, 4);
        ok = ok && WaitFor([&] { return !view.IsLoading(); }, 300);
        figures.refresh = std::max(figures.refresh, Since(start));
        // The refresh runs in GUI-thread steps between the timer's ticks: its longest gap is
        // its longest stall, whatever the phase.
        figures.refreshStall = std::max(figures.refreshStall, stalls.Split());
        stalls.Stop();
        figures.keySync = std::max(figures.keySync, view.GetLastLoadPhaseTimes().keySync);
        figures.keySyncSteps = std::max(figures.keySyncSteps, view.GetLastLoadPhaseTimes().keySyncSteps);
    }
    if (viewport)
        viewport->removeEventFilter(&paint);
    view.ClearServer(id);
    for (CVExecuteSessions* pool : {KezServers::GetExecuteSessions(), KezServers::GetWorkSessions()})
        if (pool)
            pool->RemoveSessionsOfServer(id, false);
    KezServerData::DetachServer(*connection, id);
    CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
    return ok;
}

void Report(const char* figure, double value, const char* unit, double target, const char* baselineName,
            double baseline)
{
    std::printf("  %-44s %10.1f%s  (%s %.1f%s; target <= %.1f%s)  %s\n", figure, value, unit, baselineName, baseline,
                unit, target, unit, value <= target ? "met" : "MISSED");
}

void Print(std::size_t files, const char* how, const SFigures& f, double rowBenchBytes)
{
    std::printf("\nfolder of %zu files%s (%zu rows):\n", files, how, f.rows);
    kez::bench::PrintGrowth((std::string("explore, all rows") + how).c_str(), files, f.allRows);
    Report("first rows (selection to a painted page)", f.firstRows * 1e3, " ms", kTargetFirstRows * 1e3,
           "library's first record", f.libraryFirst * 1e3);
    Report("all rows (complete, sorted, selected)", f.allRows * 1e3, " ms", kTargetRatio * f.library * 1e3, "library",
           f.library * 1e3);
    std::printf("  %-44s %10.2fx\n", "all rows / library", f.library > 0 ? f.allRows / f.library : 0);
    Report("longest GUI stall of the load, sort included", f.enumerationStall * 1e3, " ms", kTargetStall * 1e3,
           "target", kTargetStall * 1e3);
    std::printf("  %-44s %10.1f ms  (phase: final sort's GUI steps)\n", "longest GUI stall of the final sort",
                f.sortStall * 1e3);
    Report("longest GUI stall during a refresh", f.refreshStall * 1e3, " ms", kTargetStall * 1e3, "whole refresh",
           f.refresh * 1e3);
    std::printf("  %-44s %10.1f ms  (phase: key synchronisation, %zu steps)\n", "longest GUI step of the key sync",
                f.keySync * 1e3, f.keySyncSteps);
    Report("allocator bytes per row", f.bytesPerRow, " B", kTargetBytesPerRow, "row benchmark", rowBenchBytes);
    std::printf("  %-44s %10.2fx\n", "bytes per row / row benchmark",
                rowBenchBytes > 0 ? f.bytesPerRow / rowBenchBytes : 0);
    std::printf("  %-44s %10.1f MiB\n", "resident memory after the load", f.residentMiB);
}

} // namespace

int main(int argc, char** argv)
{
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(argc, argv,
                                {SSizeOption{"--small=", "KEZ_BENCH_EXPLORE_SMALL", [](std::size_t n) { g_small = n; }},
                                 SSizeOption{"--large=", "KEZ_BENCH_EXPLORE_LARGE", [](std::size_t n) { g_large = n; }},
                                 SSizeOption{"--runs=", "KEZ_BENCH_EXPLORE_RUNS", [](std::size_t n) { g_runs = n; }}});
    g_home = kez::bench::MakeBenchHome("explore", KEZ_BENCH_CACHE_DIR);
    if (g_home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    for (std::size_t files : {g_small, g_large})
        if (!kez::bench::EnsureSyntheticServer(kez::bench::SyntheticServerName(files), kPort, password, kProject,
                                               files))
            return 1;

    bool ok = false;
    {
        kez::bench::CBenchConsole console(argv[0]);
        if (!console.Start())
            return 1;
        CMainFrame* mainFrame = console.MainFrame();
        CVExploreView* view = CVExploreView::GetFromFrame(mainFrame->GetExploreFrame());
        ok = view != nullptr;
        if (!ok)
            std::fprintf(stderr, "no folders-and-files list\n");
        const double rowBenchBytes = RowBenchBytesPerRow(std::min<std::size_t>(g_small, 100000));

        std::printf("folders-and-files list against the client library, best of %zu runs\n", g_runs);
        for (std::size_t files : {g_small, g_large}) {
            if (!ok)
                break;
            SFigures figures;
            ok = Measure(*view, files, password, figures);
            if (ok)
                Print(files, "", figures, rowBenchBytes);
            else
                std::fprintf(stderr, "the folder of %zu files did not load\n", files);
        }
        if (ok) {
            // The same folder with this process's naming service routed to the engine service.
            kez::bench::CBenchService service;
            std::string problem;
            ok = service.Start(std::filesystem::path(KEZ_BENCH_CACHE_DIR) / "naming", g_home / "service", problem);
            if (ok) {
                kez::rpc::EngineConnector::SetRoute("LOCALHOST", service.Endpoint());
                SFigures figures;
                ok = Measure(*view, g_large, password, figures);
                kez::rpc::EngineConnector::SetRoute("LOCALHOST", std::nullopt);
                if (ok)
                    Print(g_large, " through the engine service", figures, rowBenchBytes);
                else
                    std::fprintf(stderr, "the folder of %zu files did not load through the engine service\n", g_large);
            } else {
                std::fprintf(stderr, "%s\n", problem.c_str());
            }
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(g_home, ignored);
    return ok ? 0 : 1;
}
