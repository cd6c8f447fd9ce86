// The archives window on the offscreen platform, in a small frame of 900 x 600 with its panes,
// toolbars and status bar around the content list:
//
// - a watched folder of N archives (default 2,000, --archives=N or KEZ_BENCH_PANE_ARCHIVES):
//   from FillTree until the tree, painted, shows every archive with its name, its size and its
//   image (target under 500 ms), against the library finding the same files and checking each
//   one in a plain loop; the longest gap of the GUI thread's event loop meanwhile (target under
//   100 ms). Then one header job per archive, queued in one loop as the tree queues each on a
//   selection, and measured apart: until every job has answered, against the library reading
//   the same headers in a loop, with the GUI thread's longest gap while they are queued and
//   while they answer (the tree hears them);
// - an archive of E entries (default 100,000, --entries=E or KEZ_BENCH_PANE_ENTRIES): from the
//   selection of its content-view item, with the job threads cold, until the content list has
//   its first rows (target within CVDBArchive::Load of the same archive, measured alone just
//   before, plus 100 ms); until the list first paints rows, and until every row is listed.
//
// The archives are written once by the archive library into the build tree's cache folder and
// kept for later runs. Each figure is the median of --runs=K runs (default 3).

#include "support/BenchGuiMeters.h"
#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"
#include "support/BenchWindowWaits.h"

#include "base/abstractdata/VJobMessage.h"
#include "base/abstractdata/VJobMessageArchiveGotHeader.h"
#include "base/archives/VArchivesInterface.h"
#include "base/archives/VJobArchiveGetHeader.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsArchivesGeneral.h"
#include "base/platform/kezarchive/KzaFile.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/utilities/FileSearcher.h"
#include "gui/archiveswindow/ArchivesFrame.h"
#include "gui/archiveswindow/ArchivesView.h"
#include "gui/archiveswindow/ArchivesViewFilter.h"
#include "gui/platform/ui/MessageEvent.h"
#include "gui/platform/ui/MessageEventTypes.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/WinApp.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

using NVArchivesViewFilterTreeItems::CItemDataArchive;
using NVArchivesViewFilterTreeItems::eKindArchive;
using NVArchivesViewFilterTreeItems::eKindContentView;
using Clock = std::chrono::steady_clock;

constexpr double kTargetTreeMs = 500;
constexpr double kTargetStallMs = 100;
constexpr double kTargetExtraMs = 100;
constexpr double kTimeoutSeconds = 300;
// The tree's display appendix bit of the size.
constexpr std::uint8_t kAppendixSize = 0x1;

std::size_t g_nArchives = 2000;
std::size_t g_nEntries = 100000;
std::size_t g_nRuns = 3;
bool g_failed = false;

double Ms(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

const char* Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

void Settle(double seconds)
{
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    kez::bench::WaitFor([&] { return Clock::now() >= end; }, seconds + 1);
}

// ---- The archives ----

CUUID EntryUuid(std::size_t n, std::uint8_t tag)
{
    std::array<std::uint8_t, 16> id{};
    for (std::size_t b = 0; b < 8; ++b)
        id[15 - b] = static_cast<std::uint8_t>((n + 1) >> (8 * b));
    id[0] = tag;
    return CUUID::FromBytes(id);
}

// An archive of one folder holding the files, written whole by the library.
bool WriteArchive(const std::filesystem::path& path, std::size_t files)
{
    kez::kza::ArchiveModel model;
    model.info.userName = "Administrator";
    model.users.push_back({1, "Administrator", 0});
    kez::kza::PathNameRecord folder;
    folder.uuid = EntryUuid(0, 0x51);
    folder.name = "Scenes";
    model.paths.push_back(folder);
    model.entryPoints.push_back(folder.uuid);
    model.files.resize(files);
    for (std::size_t i = 0; i < files; ++i) {
        kez::kza::FileHeaderRecord& file = model.files[i];
        file.uuid = EntryUuid(i, 0x42);
        file.type = 47;
        file.typeName = "Scene";
        file.size = 16 * 1024;
        file.owner = 1;
        file.usageCounter = 1;
        file.fileName = "file" + std::to_string(i) + ".dat";
        file.names.push_back({file.fileName, folder.uuid, 0});
    }
    kez::kza::KzaWriter writer;
    if (!writer.BeginNew(path.string(), "") || !writer.Commit(model, true)) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), writer.GetLastErrorText().c_str());
        return false;
    }
    return true;
}

// The watched folder of N archives below the cache, made when missing; a folder made to the
// end is renamed into place, so a broken run leaves none behind.
std::filesystem::path EnsureWatchedFolder()
{
    const std::filesystem::path cache(KEZ_BENCH_CACHE_DIR);
    const std::filesystem::path folder = cache / ("watched-" + std::to_string(g_nArchives));
    if (std::filesystem::is_directory(folder))
        return folder;
    const std::filesystem::path making = cache / ("making-" + std::to_string(g_nArchives));
    std::error_code error;
    std::filesystem::remove_all(making, error);
    std::filesystem::create_directories(making);
    for (std::size_t i = 0; i < g_nArchives; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Archive%05zu.kza", i);
        if (!WriteArchive(making / name, 1 + i % 8))
            return {};
    }
    std::filesystem::rename(making, folder, error);
    return error ? std::filesystem::path() : folder;
}

std::filesystem::path EnsureLargeArchive()
{
    const std::filesystem::path cache(KEZ_BENCH_CACHE_DIR);
    const std::filesystem::path folder = cache / "large";
    const std::filesystem::path path = folder / ("Entries" + std::to_string(g_nEntries) + ".kza");
    if (std::filesystem::is_regular_file(path))
        return path;
    std::filesystem::create_directories(folder);
    return WriteArchive(path, g_nEntries) ? path : std::filesystem::path();
}

// ---- The window ----

// What the tree's job answers showed; the bench reads it between runs.
struct SAnswers
{
    std::size_t headersDone = 0;
    std::size_t headersRead = 0;
    std::optional<Clock::time_point> firstRows;
};

// Delivers the archive job messages of the tree itself, noting what each was and when the
// content list first holds rows once one has been handled.
class CJobAnswerWatch : public QObject
{
public:
    CJobAnswerWatch(HWND tree, CVArchivesView* content, SAnswers& answers)
        : m_type(kez::ui::MessageEventTypes::ForMessage(CVArchivesInterface::m_stcuiMessage)), m_tree(tree),
          m_content(content), m_answers(answers)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~CJobAnswerWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    CJobAnswerWatch(const CJobAnswerWatch&) = delete;
    CJobAnswerWatch& operator=(const CJobAnswerWatch&) = delete;

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != m_type)
            return false;
        const MSG& msg = static_cast<kez::ui::MessageEvent*>(event)->Message();
        if (msg.hwnd != m_tree || msg.message != CVArchivesInterface::m_stcuiMessage)
            return false;
        const auto* message = reinterpret_cast<const CVJobMessage*>(msg.wParam);
        const bool header = message && message->m_uiJobType == CVJobArchiveGetHeader::kJobType;
        const bool done = header && message->m_uiMessageType == kMessageFinished;
        const bool read = header && message->m_uiMessageType == CVJobMessageArchiveGotHeader::kMessageType;
        object->event(event);
        m_answers.headersDone += done ? 1 : 0;
        m_answers.headersRead += read ? 1 : 0;
        if (!m_answers.firstRows && m_content->GetList().GetItemCount() > 0)
            m_answers.firstRows = Clock::now();
        return true;
    }

private:
    static constexpr std::uint32_t kMessageFinished = 0;

    QEvent::Type m_type;
    HWND m_tree;
    CVArchivesView* m_content;
    SAnswers& m_answers;
};

void SetWatchedFolders(const std::vector<std::wstring>& folders)
{
    COptionsArchivesGeneral options(*CKezDbManagerOptions::GetInstance()->GetOptionsArchivesGeneral());
    options.m_setWatchedFolders.clear();
    for (const std::wstring& folder : folders)
        options.m_setWatchedFolders.insert(folder);
    options.SetOptionValue<bool>(COptionsArchivesGeneral::idDoDisplayEmptyWatchedFolders, false);
    options.SetOptionValue<bool>(COptionsArchivesGeneral::idDoDisplayNotExistingWatchedFolders, false);
    CKezDbManagerOptions::GetInstance()->SetOptionsArchivesGeneral(options);
}

// The archives window, shown and switched on (which fills its tree), with its tree and
// content list.
class CWindow
{
public:
    CWindow() : m_paints(QEvent::Paint)
    {
        m_frame = new CVArchivesFrame;
        if (!m_frame->Create(nullptr, L"Archives", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600), nullptr, nullptr, 0,
                             nullptr)) {
            m_frame = nullptr;
            return;
        }
        m_frame->ShowWindow(SW_SHOW);
        m_frame->SetActive(true);
        m_view = m_frame->GetViewFilter();
        m_content = m_frame->GetContentView();
        if (m_view && m_content)
            m_watch = std::make_unique<CJobAnswerWatch>(m_view->GetSafeHwnd(), m_content, m_answers);
        Settle(0.2);
    }
    ~CWindow()
    {
        m_watch.reset();
        if (!m_frame)
            return;
        QPointer<QWidget> gone(m_frame->GetWidget());
        m_frame->DestroyWindow();
        // The tab group of the tree and the search pane is deleted on the loop's next turn,
        // before the frame's widget goes.
        QCoreApplication::processEvents();
        kez::bench::WaitFor(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return gone.isNull();
            },
            10);
    }
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    bool Ready() const { return m_watch != nullptr; }
    CVArchivesViewFilter& Tree() { return *m_view; }
    CVArchivesView& Content() { return *m_content; }
    SAnswers& Answers() { return m_answers; }
    kez::bench::CEventTimes& Paints() { return m_paints; }

private:
    SAnswers m_answers;
    kez::bench::CEventTimes m_paints;
    CVArchivesFrame* m_frame = nullptr;
    CVArchivesViewFilter* m_view = nullptr;
    CVArchivesView* m_content = nullptr;
    std::unique_ptr<CJobAnswerWatch> m_watch;
};

// The first paint of the widget at or after from, served up to a second for it.
std::optional<Clock::time_point> FirstPaint(kez::bench::CEventTimes& paints, QWidget* widget, Clock::time_point from)
{
    Clock::time_point at;
    if (kez::bench::WaitFor([&] { return paints.First(widget, from, at); }, 1.0))
        return at;
    return std::nullopt;
}

// ---- The watched folder ----

struct SFound
{
    std::size_t archives = 0;
};

bool CheckFound(const std::wstring& folder, const SFileSearcher::SFoundFile& file, void* user, bool* /*stop*/)
{
    const std::filesystem::path path = std::filesystem::path(folder) / file.name;
    if (CVDBArchive::IsArchive(path.c_str()))
        ++static_cast<SFound*>(user)->archives;
    return true;
}

// The library's part of the fill: finding the archive files and checking each.
double LibraryFindMs(const std::filesystem::path& folder, std::size_t& archives)
{
    SFileSearcher::SSearchCriteria files;
    files.directory = SFileSearcher::eMustNotHave;
    SFound found;
    const Clock::time_point start = Clock::now();
    SFileSearcher::Search(folder.wstring(), &CheckFound, &found, L"*.kza", nullptr, nullptr, &files);
    const double ms = Ms(Clock::now() - start);
    archives = found.archives;
    return ms;
}

// The library reading every header in a loop, as the job threads do for a header job.
double LibraryHeadersMs(const std::vector<std::filesystem::path>& archives, std::size_t& read)
{
    read = 0;
    const Clock::time_point start = Clock::now();
    for (const std::filesystem::path& path : archives) {
        CVDBArchive archive;
        archive.SetFileName(path.string());
        read += archive.Load(path.c_str(), CVDBArchive::eModeHeader) ? 1 : 0;
    }
    return Ms(Clock::now() - start);
}

// The archive items below the folder item that show name, size and an archive image.
std::size_t ShownArchiveItems(CVArchivesViewFilter& tree, HTREEITEM folderItem,
                              std::vector<std::filesystem::path>* paths)
{
    CVTreeCtrl& control = tree.GetTree();
    const std::wstring folder = folderItem ? control.GetItemText(folderItem) : std::wstring();
    std::size_t shown = 0;
    for (HTREEITEM item = folderItem ? control.GetChildItem(folderItem) : nullptr; item;
         item = control.GetNextSiblingItem(item)) {
        auto* data = tree.GetItemData(item);
        if (!data || data->m_uiKind != eKindArchive)
            continue;
        const auto& archive = *static_cast<CItemDataArchive*>(data);
        int image = -1;
        int selected = -1;
        control.GetItemImage(item, image, selected);
        const bool withSize = !CVArchivesViewFilter::BuildAppendix(archive, kAppendixSize).empty();
        if (withSize && control.GetItemText(item) == tree.BuildArchiveItemText(archive, kAppendixSize) &&
            image >= CVArchivesViewFilter::kImageArchive && image <= CVArchivesViewFilter::kImageArchivePwd)
            ++shown;
        if (paths)
            paths->push_back(std::filesystem::path(folder) / archive.m_strName);
    }
    return shown;
}

struct STreeFigures
{
    std::vector<double> shown, fill, stall, library, queue, queueStall, headers, headerStall, libraryHeaders;
};

bool MeasureTreeRun(CWindow& window, const std::filesystem::path& folder, STreeFigures& f)
{
    CVArchivesViewFilter& tree = window.Tree();
    CVArchivesInterface& door = *CVArchivesInterface::GetInstance();
    door.Shutdown();
    if (tree.GetTree().GetRootItem())
        tree.ClearTree();
    Settle(0.2);

    std::size_t found = 0;
    f.library.push_back(LibraryFindMs(folder, found));
    if (found != g_nArchives) {
        std::fprintf(stderr, "the library finds %zu archives of %zu\n", found, g_nArchives);
        return false;
    }
    Settle(0.1);

    kez::bench::CStallWatch stalls;
    QWidget* widget = tree.GetTree().GetWidget();
    window.Paints().Arm();
    stalls.Start();
    const Clock::time_point start = Clock::now();
    tree.FillTree();
    const Clock::time_point filled = Clock::now();
    const std::optional<Clock::time_point> painted = FirstPaint(window.Paints(), widget, filled);
    f.stall.push_back(stalls.Split() * 1e3);
    f.fill.push_back(Ms(filled - start));
    HTREEITEM folderItem = tree.FindFolderItem(folder.wstring());
    if (!folderItem)
        folderItem = tree.GetTree().GetRootItem();
    std::vector<std::filesystem::path> paths;
    const std::size_t shown = ShownArchiveItems(tree, folderItem, &paths);
    if (!painted || shown != g_nArchives) {
        std::fprintf(stderr, "the tree shows %zu archives of %zu%s\n", shown, g_nArchives,
                     painted ? "" : ", and was not painted");
        stalls.Stop();
        return false;
    }
    f.shown.push_back(Ms(*painted - start));

    // One header job per archive, answered to the tree.
    SAnswers& answers = window.Answers();
    answers.headersDone = answers.headersRead = 0;
    const Clock::time_point queued = Clock::now();
    for (const std::filesystem::path& path : paths) {
        const CVJobArchiveGetHeader job(SFilePathParts(path.parent_path().wstring(), path.filename().wstring(), true),
                                        tree.GetSafeHwnd());
        if (!door.AddJob(&job)) {
            std::fprintf(stderr, "the job manager refused a header job\n");
            stalls.Stop();
            return false;
        }
    }
    f.queue.push_back(Ms(Clock::now() - queued));
    f.queueStall.push_back(stalls.Split() * 1e3);
    const bool answered = kez::bench::WaitFor([&] { return answers.headersDone >= paths.size(); }, kTimeoutSeconds);
    f.headers.push_back(Ms(Clock::now() - queued));
    f.headerStall.push_back(stalls.Split() * 1e3);
    stalls.Stop();
    if (!answered || answers.headersRead != paths.size()) {
        std::fprintf(stderr, "%zu of %zu header jobs answered, %zu with a header\n", answers.headersDone, paths.size(),
                     answers.headersRead);
        return false;
    }
    Settle(0.1);
    std::size_t read = 0;
    f.libraryHeaders.push_back(LibraryHeadersMs(paths, read));
    if (read != paths.size()) {
        std::fprintf(stderr, "the library reads %zu headers of %zu\n", read, paths.size());
        return false;
    }
    std::fprintf(stderr,
                 "tree run: shown %.1f ms (FillTree %.1f ms, stall %.1f ms); headers queued in %.1f ms, all answered "
                 "after %.1f ms (stall %.1f ms)\n",
                 f.shown.back(), f.fill.back(), f.stall.back(), f.queue.back(), f.headers.back(), f.headerStall.back());
    return true;
}

void BM_WatchedFolderTree(benchmark::State& state)
{
    const std::filesystem::path folder = EnsureWatchedFolder();
    if (folder.empty()) {
        g_failed = true;
        state.SkipWithError("cannot write the archives");
        return;
    }
    SArchivesViewSettings::WriteDisplayAppendix(kAppendixSize);
    SetWatchedFolders({folder.wstring()});
    STreeFigures f;
    bool ok = true;
    {
        CWindow window;
        ok = window.Ready();
        if (!ok)
            std::fprintf(stderr, "the archives window did not open\n");
        for (std::size_t run = 0; ok && run < g_nRuns; ++run)
            ok = MeasureTreeRun(window, folder, f);
        CVArchivesInterface::GetInstance()->Shutdown();
    }
    SetWatchedFolders({});
    for (auto _ : state) {
        if (!ok) {
            g_failed = true;
            state.SkipWithError("the tree's measurement did not complete");
            break;
        }
        using kez::bench::Median;
        const double shown = Median(f.shown);
        const double stall = Median(f.stall);
        const double queueStall = Median(f.queueStall);
        const double headerStall = Median(f.headerStall);
        state.SetIterationTime(shown / 1000.0);
        state.counters["archives"] = static_cast<double>(g_nArchives);
        state.counters["shown_ms"] = shown;
        state.counters["stall_ms"] = stall;
        state.counters["headers_ms"] = Median(f.headers);
        std::printf("\narchive tree, watched folder of %zu archives, median of %zu runs:\n", g_nArchives, g_nRuns);
        std::printf("  %-46s %9.1f ms  (library finds and checks the files in %.1f ms; target < %.0f ms)  %s\n",
                    "items shown (FillTree to the painted tree)", shown, Median(f.library), kTargetTreeMs,
                    Verdict(shown < kTargetTreeMs));
        std::printf("  %-46s %9.1f ms\n", "FillTree's own call", Median(f.fill));
        std::printf("  %-46s %9.1f ms  (target < %.0f ms)  %s\n", "longest GUI stall until shown", stall,
                    kTargetStallMs, Verdict(stall < kTargetStallMs));
        std::printf("  %-46s %9.1f ms  (library reads the headers in %.1f ms)\n", "header jobs, until all answered",
                    Median(f.headers), Median(f.libraryHeaders));
        std::printf("  %-46s %9.1f ms  (one loop on the GUI thread)\n", "header jobs, queuing them all",
                    Median(f.queue));
        // The tree reads a header when its archive is selected; queuing them all at once is this
        // program's own loop, so its stall is shown without a target.
        std::printf("  %-46s %9.1f ms\n", "longest GUI stall while this loop queues", queueStall);
        std::printf("  %-46s %9.1f ms  (target < %.0f ms)  %s\n", "longest GUI stall while headers answer", headerStall,
                    kTargetStallMs, Verdict(headerStall < kTargetStallMs));
    }
}

// ---- The large archive ----

struct SContentFigures
{
    std::vector<double> load, firstRows, painted, allRows, stall;
};

// The time of CVDBArchive::Load of the whole content; -1 when it fails.
double LoadMs(const std::filesystem::path& path)
{
    CVDBArchive archive;
    archive.SetFileName(path.string());
    const Clock::time_point start = Clock::now();
    const bool ok = archive.Load(path.c_str(), CVDBArchive::eModeContent) && archive.GetNumberEntries() == g_nEntries;
    return ok ? Ms(Clock::now() - start) : -1;
}

HTREEITEM ContentViewItem(CVArchivesViewFilter& tree, HTREEITEM archiveItem)
{
    CVTreeCtrl& control = tree.GetTree();
    if (!control.GetChildItem(archiveItem))
        tree.InsertArchiveViewItems(archiveItem, false);
    for (HTREEITEM child = control.GetChildItem(archiveItem); child; child = control.GetNextSiblingItem(child))
        if (auto* data = tree.GetItemData(child); data && data->m_uiKind == eKindContentView)
            return child;
    return nullptr;
}

bool MeasureContentRun(CWindow& window, const std::filesystem::path& path, HTREEITEM folderItem, HTREEITEM contentItem,
                       SContentFigures& f)
{
    CVArchivesViewFilter& tree = window.Tree();
    CVListCtrl& list = window.Content().GetList();
    // Away from the archive, and the job threads without it.
    tree.GetTree().SelectItem(folderItem);
    Settle(0.2);
    CVArchivesInterface::GetInstance()->Shutdown();
    const double load = LoadMs(path);
    if (load < 0) {
        std::fprintf(stderr, "the library does not load %s\n", path.c_str());
        return false;
    }
    f.load.push_back(load);
    Settle(0.2);

    SAnswers& answers = window.Answers();
    answers.firstRows.reset();
    kez::bench::CStallWatch stalls;
    // A paint of the list with rows in it: the first may come within the handler that added
    // them, before the watch above sees the rows.
    window.Paints().ArmWhen([&list] { return list.GetItemCount() > 0; });
    stalls.Start();
    const Clock::time_point start = Clock::now();
    tree.GetTree().SelectItem(contentItem);
    const bool queued = tree.GetCurrentViewItem() == contentItem;
    const bool listed =
        queued &&
        kez::bench::WaitFor([&] { return tree.GetCurrentViewItem() == nullptr && list.GetRowCount() == g_nEntries; },
                            kTimeoutSeconds);
    const Clock::time_point all = Clock::now();
    f.stall.push_back(stalls.Split() * 1e3);
    stalls.Stop();
    if (!listed || !answers.firstRows) {
        std::fprintf(stderr, "the content list holds %zu rows of %zu%s\n", list.GetRowCount(), g_nEntries,
                     queued ? "" : " (no content job queued)");
        return false;
    }
    const std::optional<Clock::time_point> painted = FirstPaint(window.Paints(), list.GetWidget(), start);
    if (!painted) {
        std::fprintf(stderr, "the content list was not painted with its rows\n");
        return false;
    }
    f.firstRows.push_back(Ms(*answers.firstRows - start));
    f.painted.push_back(Ms(*painted - start));
    f.allRows.push_back(Ms(all - start));
    std::fprintf(stderr,
                 "content run: Load %.1f ms; first rows %.1f ms, painted %.1f ms, all %.1f ms (stall %.1f ms)\n", load,
                 f.firstRows.back(), f.painted.back(), f.allRows.back(), f.stall.back());
    return true;
}

void BM_OpenLargeArchive(benchmark::State& state)
{
    const std::filesystem::path path = EnsureLargeArchive();
    if (path.empty()) {
        g_failed = true;
        state.SkipWithError("cannot write the archive");
        return;
    }
    SetWatchedFolders({});
    SContentFigures f;
    bool ok = true;
    {
        CWindow window;
        ok = window.Ready();
        if (!ok)
            std::fprintf(stderr, "the archives window did not open\n");
        CVArchivesViewFilter* tree = ok ? &window.Tree() : nullptr;
        if (tree && tree->GetTree().GetRootItem())
            tree->ClearTree();
        if (tree)
            tree->FillTree();
        const SFilePathParts archive(path.parent_path().wstring(), path.filename().wstring(), true);
        ok = ok && tree->AddArchive(archive, false);
        const HTREEITEM archiveItem = ok ? tree->FindArchiveItem(archive) : nullptr;
        const HTREEITEM folderItem = archiveItem ? tree->GetRootItemOf(archiveItem) : nullptr;
        const HTREEITEM contentItem = archiveItem ? ContentViewItem(*tree, archiveItem) : nullptr;
        if (contentItem)
            tree->GetTree().Expand(archiveItem, TVE_EXPAND);
        ok = ok && folderItem && contentItem;
        if (window.Ready() && !ok)
            std::fprintf(stderr, "the tree shows no content view of the archive\n");
        for (std::size_t run = 0; ok && run < g_nRuns; ++run)
            ok = MeasureContentRun(window, path, folderItem, contentItem, f);
        CVArchivesInterface::GetInstance()->Shutdown();
    }
    for (auto _ : state) {
        if (!ok) {
            g_failed = true;
            state.SkipWithError("the content list's measurement did not complete");
            break;
        }
        using kez::bench::Median;
        const double load = Median(f.load);
        const double target = load + kTargetExtraMs;
        const double first = Median(f.firstRows);
        const double painted = Median(f.painted);
        state.SetIterationTime(first / 1000.0);
        state.counters["entries"] = static_cast<double>(g_nEntries);
        state.counters["load_ms"] = load;
        state.counters["first_rows_ms"] = first;
        state.counters["painted_ms"] = painted;
        std::printf("\ncontent list, archive of %zu entries from cold, median of %zu runs:\n", g_nEntries, g_nRuns);
        std::printf("  %-46s %9.1f ms\n", "CVDBArchive::Load alone (baseline)", load);
        std::printf("  %-46s %9.1f ms  (target <= Load + %.0f ms = %.1f ms)  %s\n",
                    "first rows in the list (selection to rows)", first, kTargetExtraMs, target,
                    Verdict(first <= target));
        std::printf("  %-46s %9.1f ms  (target <= %.1f ms)  %s\n", "first rows painted", painted, target,
                    Verdict(painted <= target));
        std::printf("  %-46s %9.1f ms\n", "every row listed (end of the fill)", Median(f.allRows));
        std::printf("  %-46s %9.1f ms\n", "longest GUI stall until every row is listed", Median(f.stall));
    }
}

BENCHMARK(BM_WatchedFolderTree)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLargeArchive)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--archives=", "KEZ_BENCH_PANE_ARCHIVES", [](std::size_t n) { g_nArchives = n; }},
         SSizeOption{"--entries=", "KEZ_BENCH_PANE_ENTRIES", [](std::size_t n) { g_nEntries = n; }},
         SSizeOption{"--runs=", "KEZ_BENCH_PANE_RUNS", [](std::size_t n) { g_nRuns = n; }}});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::filesystem::path home = kez::bench::MakeBenchHome("archivespane", KEZ_BENCH_CACHE_DIR);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    {
        int qtArgc = 1;
        char name[] = "bench_archivespane";
        char* qtArgv[] = {name, nullptr};
        QApplication application(qtArgc, qtArgv);
        kez::ui::InitializeUiThread();
        CWinApp app(L"archives pane bench");
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        CVArchivesInterface::GetInstance()->Shutdown();
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return g_failed ? 1 : 0;
}
