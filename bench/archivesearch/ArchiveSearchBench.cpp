// A free-text search by a name pattern over N archives (default 20, --archives=N or
// KEZ_BENCH_ARCHIVES) of M entries each (default 50,000, --entries=M or KEZ_BENCH_ENTRIES),
// one in a hundred of them a hit, through the archives window's search pane on the offscreen
// platform: the archives shown in the archive tree, the text entered in the search toolbar and
// the search started as the toolbar starts it, until the last job's finished message has been
// handled. Against it the archive library's own search of the same archives in the same run:
// each archive loaded (Load) and searched (FreeTextSearch) one after the other.
//
// Targets: the first found objects reach the result list within 300 ms of the start, and the
// whole search takes at most 1.5 times the library's. Each figure is the median of --runs=K
// runs (default 3, KEZ_BENCH_RUNS); the job threads are stopped between the runs, so every run
// loads its archives anew. Every run is checked: all hits listed. Everything lives in a
// private home below /tmp, removed at the end.

#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"

#include "base/abstractdata/FilePathParts.h"
#include "base/archives/VArchivesInterface.h"
#include "base/platform/kezarchive/KzaModel.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/win/MessageBox.h"
#include "gui/archiveswindow/ArchivesFrame.h"
#include "gui/archiveswindow/ArchivesPanes.h"
#include "gui/archiveswindow/ArchivesViewFilter.h"
#include "gui/archiveswindow/search/ArchivesFrameSearch.h"
#include "gui/archiveswindow/search/ArchivesToolBarSearch.h"
#include "gui/archiveswindow/search/ArchivesViewSearch.h"
#include "gui/archiveswindow/search/ArchivesViewSearchResult.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/WinApp.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTargetFirstMs = 300;
constexpr double kTargetRatio = 1.5;
constexpr std::size_t kHitEvery = 100;
constexpr const char* kPattern = "match";
std::size_t g_nArchives = 20;
std::size_t g_nEntries = 50000;
std::size_t g_nRuns = 3;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

const char* Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

std::size_t Hits()
{
    return g_nArchives * ((g_nEntries + kHitEvery - 1) / kHitEvery);
}

// One folder with M files, every hundredth named after the pattern.
bool WriteArchive(const std::filesystem::path& path)
{
    kez::kza::ArchiveModel model;
    kez::kza::PathNameRecord folder;
    folder.uuid = CUUID(7);
    folder.type = 1;
    folder.name = "Shots";
    folder.rights = 0x1FF;
    model.paths.push_back(folder);
    model.files.reserve(g_nEntries);
    for (std::size_t i = 0; i < g_nEntries; ++i) {
        kez::kza::FileHeaderRecord file;
        file.uuid = CUUID(static_cast<std::uint32_t>(1000 + i));
        file.type = 47;
        file.typeName = "Text";
        file.fileName =
            (i % kHitEvery == 0 ? std::string(kPattern) : std::string("frame")) + std::to_string(i) + ".dat";
        file.size = 4096;
        file.rights = 0x3F;
        file.names = {{file.fileName, folder.uuid, 0}};
        model.files.push_back(std::move(file));
    }
    CVDBArchive archive;
    return archive.LoadModel(std::move(model)) && archive.Save(path.c_str());
}

// The library: each archive loaded and searched in turn; the hits counted.
double LibrarySearch(const std::vector<std::filesystem::path>& archives, std::size_t& hits)
{
    hits = 0;
    const Clock::time_point start = Clock::now();
    for (const std::filesystem::path& path : archives) {
        CVDBArchive archive;
        archive.SetFileName(path.string());
        if (!archive.Load(path.c_str(), CVDBArchive::eModeContent))
            continue;
        const int found = archive.FreeTextSearch(
            kPattern, [](CAFileNameBase*, void*) { return true; }, nullptr);
        hits += found > 0 ? static_cast<std::size_t>(found) : 0;
    }
    return Seconds(start);
}

// Runs the event loop until the condition holds or ten minutes have passed.
bool RunUntil(const std::function<bool()>& condition)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    check.start(1);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}

struct SWindowRun
{
    double first = 0;
    double whole = 0;
    std::size_t rows = 0;
};

// The search pane: the search started as the toolbar starts it, timed until the first rows
// are listed and until the search has ended.
bool WindowSearch(CVArchivesFrame& frame, SWindowRun& run)
{
    CVArchivesViewSearch* search = frame.GetSearchView();
    CVArchivesFrameSearch* searchFrame = frame.GetSearchFrame();
    CVArchivesToolBarSearch* toolBar = searchFrame ? searchFrame->GetSearchToolBar() : nullptr;
    CVArchivesDockablePaneSearchResultMain* pane = frame.GetSearchResultPane();
    CVArchivesViewSearchResultMain* results = pane ? pane->GetResultView() : nullptr;
    if (!search || !toolBar || !results || !toolBar->GetSearchTextBox())
        return false;
    toolBar->GetSearchTextBox()->GetComboBox()->SetWindowText(L"match");
    CVListCtrl& list = results->GetListCtrl();
    const Clock::time_point start = Clock::now();
    toolBar->StartSearch();
    if (!RunUntil([&] { return list.GetRowCount() > 0 || !search->IsSearching(); }))
        return false;
    run.first = Seconds(start);
    if (!RunUntil([&] { return !search->IsSearching(); }))
        return false;
    run.whole = Seconds(start);
    run.rows = list.GetRowCount();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--archives=", "KEZ_BENCH_ARCHIVES", [](std::size_t n) { g_nArchives = n; }},
         SSizeOption{"--entries=", "KEZ_BENCH_ENTRIES", [](std::size_t n) { g_nEntries = n; }},
         SSizeOption{"--runs=", "KEZ_BENCH_RUNS", [](std::size_t n) { g_nRuns = n; }}});
    std::string rootText = (std::filesystem::temp_directory_path() / "kez-bench-archivesearch-XXXXXX").string();
    if (::mkdtemp(rootText.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path root = rootText;
    const std::filesystem::path home = kez::bench::MakeBenchHome("archivesearch", root);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        std::filesystem::remove_all(root);
        return 1;
    }
    const std::filesystem::path folder = home / "archives";
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> archives;
    bool ok = true;
    for (std::size_t i = 0; i < g_nArchives && ok; ++i) {
        archives.push_back(folder / ("archive" + std::to_string(i) + ".kza"));
        ok = WriteArchive(archives.back());
    }
    if (!ok)
        std::fprintf(stderr, "cannot write the archives\n");

    std::vector<double> firsts;
    std::vector<double> wholes;
    std::vector<double> libraries;
    std::vector<double> ratios;
    if (ok) {
        int qtArgc = 1;
        char* qtArgv[] = {argv[0], nullptr};
        QApplication application(qtArgc, qtArgv);
        kez::ui::InitializeUiThread();
        CWinApp app(L"bench_archivesearch");
        auto* frame = new CVArchivesFrame;
        ok = frame->Create(nullptr, L"Archives", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1200, 800), nullptr, nullptr, 0,
                           nullptr) != FALSE;
        if (!ok)
            std::fprintf(stderr, "cannot make the archives window\n");
        if (ok) {
            frame->ShowWindow(SW_SHOW);
            frame->SetActive(true);
            CVArchivesViewFilter* tree = frame->GetViewFilter();
            for (const std::filesystem::path& path : archives)
                ok = ok && tree &&
                     tree->AddArchive(SFilePathParts(folder.wstring(), path.filename().wstring(), true), false);
            if (!ok)
                std::fprintf(stderr, "cannot show the archives\n");
        }
        for (std::size_t run = 0; run < g_nRuns && ok; ++run) {
            std::size_t libraryHits = 0;
            SWindowRun window;
            // The library and the window take turns going first.
            double library = 0;
            if (run % 2 == 0)
                library = LibrarySearch(archives, libraryHits);
            ok = WindowSearch(*frame, window);
            if (!ok)
                std::fprintf(stderr, "run %zu: the search pane did not search\n", run);
            if (run % 2 != 0)
                library = LibrarySearch(archives, libraryHits);
            if (CVArchivesInterface* door = CVArchivesInterface::PeekInstance())
                door->Shutdown();
            QCoreApplication::processEvents();
            if (ok && (window.rows != Hits() || libraryHits != Hits())) {
                std::fprintf(stderr, "run %zu: %zu rows listed, %zu found by the library, %zu expected\n", run,
                             window.rows, libraryHits, Hits());
                ok = false;
            }
            firsts.push_back(window.first * 1000);
            wholes.push_back(window.whole);
            libraries.push_back(library);
            ratios.push_back(library > 0 ? window.whole / library : 0);
        }
        frame->DestroyWindow();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (ok) {
        const double first = kez::bench::Median(firsts);
        const double ratio = kez::bench::Median(ratios);
        std::printf("archive search over %zu archives of %zu entries, %zu hits, median of %zu runs\n", g_nArchives,
                    g_nEntries, Hits(), g_nRuns);
        std::printf("  first results: %.1f ms (target < %.0f ms) %s\n", first, kTargetFirstMs,
                    Verdict(first < kTargetFirstMs));
        std::printf("  whole search: %.3f s, library: %.3f s, ratio %.2f (target <= %.1f) %s\n",
                    kez::bench::Median(wholes), kez::bench::Median(libraries), ratio, kTargetRatio,
                    Verdict(ratio <= kTargetRatio));
    } else {
        std::fprintf(stderr, "the runs did not complete\n");
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    std::filesystem::remove_all(root, ignored);
    return ok ? 0 : 1;
}
