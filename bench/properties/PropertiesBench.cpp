// The properties sheet's General page on the offscreen platform, opened as the main frame opens
// it (the properties dispatcher, with the pages it picks), against the client library's time for
// the same server work in the same run. The server holds one folder of 1,000,000 files (the
// synthetic tree of the server tool, made once and kept in the build tree between runs, shared
// with the other benchmarks that only read it).
//
// The folder: the sheet of the folder's row, timed from the start of the open to the General
// page's first paint (target 300 ms) and to the end of its count of the folder's content (target
// 1.5 times the library's time), with the longest GUI-thread stall from the open to the count's
// end (target 100 ms). The library's time: the search the page runs, on a session of the same
// execute pool: the free-text filter "$freetext$*" started recursively under the folder, polled
// as the page polls it, then EnumResult with the page's request into a callback that counts
// nothing.
//
// The selection: the sheet of the first 1,000 files of the folder, timed from the start of the
// open until the page has painted and its count is complete (target 1 s and 1.5 times the
// library's time); the library's time: EnumTree of the selection's UUIDs with the same request.
//
// Sizes from --files=N and --selected=N (KEZ_BENCH_PROPERTIES_FILES, _SELECTED); runs from
// --runs=K (KEZ_BENCH_PROPERTIES_RUNS, default 3), each figure the median of the runs. The
// program fails when a target is missed, except with --smoke, which only checks that every
// measurement completes. --selection-only leaves the folder out: its search grows with the
// square of the folder's size on the embedded engine, and takes many minutes at full size.

#include "support/BenchConsole.h"
#include "support/BenchConsoleServer.h"
#include "support/BenchGuiMeters.h"
#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"
#include "support/BenchSyntheticServer.h"
#include "support/BenchWindowWaits.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/kezdbi/VDBSearchEx.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/TextConversion.h"
#include "gui/properties/DlgPropPageGeneral.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/shell/frame/MainFrame.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using kez::bench::WaitFor;

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kPort = kez::bench::kSyntheticPort;
constexpr const char* kProject = kez::bench::kSyntheticProject;
constexpr const char* kFolder = "batch_000001";
// What the page asks of its search's results: UUID, type and size.
constexpr std::uint32_t kResultRequest = 0x400044;
// The page's polling of its search: a stop check every 10 ms, the status every 250 ms.
constexpr int kStopCheckMs = 10;
constexpr int kPollMs = 250;
// The listing that makes the selection's rows: UUID, name, type and size.
constexpr std::uint32_t kListRequest = 0x1B;

constexpr double kTargetFirstPaint = 0.300;
constexpr double kTargetRatio = 1.5;
constexpr double kTargetStall = 0.100;
constexpr double kTargetSelection = 1.0;
// The longest wait for one count: a search under a large folder may take minutes.
constexpr double kCountTimeout = 3600;

std::size_t g_files = 1000000;
std::size_t g_selected = 1000;
std::size_t g_runs = 3;
bool g_smoke = false;
bool g_selectionOnly = false;
bool g_missed = false;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Between(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

std::string ServerName()
{
    return kez::bench::SyntheticServerName(g_files);
}

bool Ignore(const char*, const VDBFD*, void*)
{
    return true;
}

// The first paint event of a widget or any of its children after Arm. Paints before the widget
// is known (while the open still runs) are kept and matched once it is.
class CFirstPaintWatch : public QObject
{
public:
    CFirstPaintWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~CFirstPaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    void Arm()
    {
        m_early.clear();
        m_widget = nullptr;
        m_painted = false;
        m_armed = true;
    }
    void SetWidget(QWidget* widget)
    {
        m_widget = widget;
        for (const auto& [painted, at] : m_early) {
            if (!painted.isNull() && IsOurs(painted.data())) {
                m_painted = true;
                m_firstPaint = at;
                break;
            }
        }
        m_early.clear();
    }
    bool Painted() const { return m_painted; }
    Clock::time_point FirstPaint() const { return m_firstPaint; }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !m_armed || m_painted || !object->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(object);
        if (!m_widget) {
            m_early.emplace_back(widget, Clock::now());
        } else if (IsOurs(widget)) {
            m_painted = true;
            m_firstPaint = Clock::now();
        }
        return false;
    }

private:
    bool IsOurs(QWidget* widget) const { return widget == m_widget || m_widget->isAncestorOf(widget); }

    bool m_armed = false;
    QPointer<QWidget> m_widget;
    std::vector<std::pair<QPointer<QWidget>, Clock::time_point>> m_early;
    bool m_painted = false;
    Clock::time_point m_firstPaint;
};

// The console's login of a server.
using CServer = kez::bench::CBenchConsoleServer;

// The library alone: the page's search of the folder, run and polled as the page runs it, on a
// session of the execute pool the page borrows from. The seconds from Start to the last
// EnumResult; negative when it failed.
double LibraryCount(std::uint16_t serverId, const CUUID& folder)
{
    CVAcquireExecuteSession acquire(serverId, L"bench", nullptr);
    CKezDbServerBase* session = acquire.GetSession();
    if (!session) {
        std::fprintf(stderr, "no session of the execute pool\n");
        return -1;
    }
    if (!session->Supports(CVDBConstants::eFeatureFreeTextSearch)) {
        std::fprintf(stderr, "the server has no free-text search\n");
        return -1;
    }
    CVDBSearchEx search(*session);
    CVDBSearchEx::FILTER filter;
    filter.searchText = "$freetext$*";
    const auto start = Clock::now();
    search.SetFilter(filter);
    if (!search.Start(folder, true)) {
        std::fprintf(stderr, "the library's search did not start (%d)\n", search.GetLastError());
        return -1;
    }
    int waited = 0;
    while (!search.IsDone()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kStopCheckMs));
        waited += kStopCheckMs;
        if (waited >= kPollMs) {
            waited = 0;
            search.Status(nullptr);
        }
    }
    while (search.EnumResult(&Ignore, nullptr, kResultRequest) >= 1) {
    }
    return Since(start);
}

// The library alone: the listed objects of the selection, each once.
double LibraryList(CKezDbServer& connection, const std::vector<CUUID>& uuids)
{
    const auto start = Clock::now();
    const int listed = connection.EnumTree(uuids, &Ignore, nullptr, kResultRequest);
    const double seconds = Since(start);
    if (listed != static_cast<int>(uuids.size())) {
        std::fprintf(stderr, "the library listed %d of %zu objects\n", listed, uuids.size());
        return -1;
    }
    return seconds;
}

// One open of the sheet as the main frame opens it, until its General page painted and its count
// completed, then the sheet closed again.
struct SOpen
{
    double firstPaint = 0; // from the start of the open
    double countEnd = 0;   // from the start of the open
    double openCall = 0;   // the dispatcher's call
    double stall = 0;      // from the open to the count's end
    CDlgPropPageGeneral::SCountState state;
};

bool OpenSheet(CMainFrame& mainFrame, const std::vector<CRowFiles*>& rows, SOpen& open)
{
    CFirstPaintWatch paints;
    kez::bench::CStallWatch stalls;
    paints.Arm();
    stalls.Start();
    const auto start = Clock::now();
    IPropertySheetWindow* window = mainFrame.ShowPropertiesOfSelection(&mainFrame, rows);
    open.openCall = Since(start);
    auto* sheet = window ? dynamic_cast<CDlgPropertySheet*>(window->GetWnd()) : nullptr;
    auto* page = sheet ? dynamic_cast<CDlgPropPageGeneral*>(sheet->GetPage(0)) : nullptr;
    if (!page || !page->GetWidget()) {
        std::fprintf(stderr, "the sheet did not open with its General page\n");
        stalls.Stop();
        return false;
    }
    paints.SetWidget(page->GetWidget());
    Clock::time_point countEnd;
    bool counted = false;
    const bool ok = WaitFor(
        [&] {
            if (!counted && page->IsCountComplete()) {
                counted = true;
                countEnd = Clock::now();
            }
            return counted && paints.Painted();
        },
        kCountTimeout);
    open.stall = stalls.Split();
    stalls.Stop();
    if (!ok)
        std::fprintf(stderr, "the page %s\n", counted ? "was never painted" : "did not finish its count");
    open.firstPaint = Between(start, paints.FirstPaint());
    open.countEnd = Between(start, countEnd);
    open.state = page->GetCountState();

    QPointer<QWidget> gone(sheet->GetWidget());
    sheet->DestroyWindow();
    // Outside an event loop's exec the sheet's deferred deletion waits for this.
    const auto closed = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return gone.isNull();
    };
    if (!WaitFor(closed, 10)) {
        std::fprintf(stderr, "the sheet did not close\n");
        return false;
    }
    return ok;
}

void Report(const char* figure, double value, const char* unit, double target, const char* baselineName,
            double baseline)
{
    const bool met = value <= target;
    g_missed = g_missed || !met;
    if (baselineName)
        std::printf("  %-44s %10.1f%s  (%s %.1f%s; target <= %.1f%s)  %s\n", figure, value, unit, baselineName,
                    baseline, unit, target, unit, met ? "met" : "MISSED");
    else
        std::printf("  %-44s %10.1f%s  (target <= %.1f%s)  %s\n", figure, value, unit, target, unit,
                    met ? "met" : "MISSED");
}

bool MeasureFolder(CMainFrame& mainFrame, CServer& server, const CUUID& folder)
{
    CRowFiles row(server.Id(), folder, kez::utils::FromUtf8(kFolder), CRowFiles::kTypeFolder, 0, false);
    std::vector<double> library, firstPaint, countEnd, stall, openCall;
    for (std::size_t run = 0; run < g_runs; ++run) {
        const double count = LibraryCount(server.Id(), folder);
        if (count < 0)
            return false;
        library.push_back(count);
        SOpen open;
        if (!OpenSheet(mainFrame, {&row}, open))
            return false;
        if (open.state.aborted || open.state.files != g_files) {
            std::fprintf(stderr, "the page counted %u files of %zu%s\n", open.state.files, g_files,
                         open.state.aborted ? " (aborted)" : "");
            return false;
        }
        firstPaint.push_back(open.firstPaint);
        countEnd.push_back(open.countEnd);
        stall.push_back(open.stall);
        openCall.push_back(open.openCall);
        std::fprintf(stderr, "folder run %zu: library %.1f ms, first paint %.1f ms, count %.1f ms, stall %.1f ms\n",
                     run + 1, count * 1e3, open.firstPaint * 1e3, open.countEnd * 1e3, open.stall * 1e3);
    }
    using kez::bench::Median;
    const double lib = Median(library);
    std::printf("\nsheet of a folder of %zu files, median of %zu runs:\n", g_files, g_runs);
    std::printf("  %-44s %10.1f ms\n", "library, the page's search without counting", lib * 1e3);
    Report("General page first painted", Median(firstPaint) * 1e3, " ms", kTargetFirstPaint * 1e3, "open call",
           Median(openCall) * 1e3);
    Report("count complete", Median(countEnd) * 1e3, " ms", kTargetRatio * lib * 1e3, "library", lib * 1e3);
    std::printf("  %-44s %10.2fx\n", "count / library", lib > 0 ? Median(countEnd) / lib : 0);
    Report("longest GUI stall from open to count's end", Median(stall) * 1e3, " ms", kTargetStall * 1e3, "worst run",
           *std::max_element(stall.begin(), stall.end()) * 1e3);
    return true;
}

bool MeasureSelection(CMainFrame& mainFrame, CServer& server, const CUUID& folder)
{
    std::vector<std::unique_ptr<CRowFiles>> files;
    struct SCollect
    {
        std::uint16_t serverId;
        std::size_t wanted;
        std::vector<std::unique_ptr<CRowFiles>>& files;
    } collected{server.Id(), g_selected, files};
    const auto collect = [](const char*, const VDBFD* record, void* userData) {
        auto* into = static_cast<SCollect*>(userData);
        if (record && into->files.size() < into->wanted)
            into->files.push_back(std::make_unique<CRowFiles>(
                into->serverId, record->uuid, kez::utils::FromUtf8(record->name), record->type, record->size, false));
        return into->files.size() < into->wanted;
    };
    server.Connection().EnumTree(folder, +collect, &collected, kListRequest, 4, 0, nullptr);
    if (files.size() != g_selected) {
        std::fprintf(stderr, "the folder gave %zu files, not %zu\n", files.size(), g_selected);
        return false;
    }
    std::vector<CRowFiles*> rows;
    std::vector<CUUID> uuids;
    for (const auto& file : files) {
        rows.push_back(file.get());
        uuids.push_back(file->GetUUID());
    }

    std::vector<double> library, shown, firstPaint, countEnd, stall;
    for (std::size_t run = 0; run < g_runs; ++run) {
        const double list = LibraryList(server.Connection(), uuids);
        if (list < 0)
            return false;
        library.push_back(list);
        SOpen open;
        if (!OpenSheet(mainFrame, rows, open))
            return false;
        if (open.state.aborted || open.state.files != g_selected) {
            std::fprintf(stderr, "the page counted %u files of %zu%s\n", open.state.files, g_selected,
                         open.state.aborted ? " (aborted)" : "");
            return false;
        }
        shown.push_back(std::max(open.firstPaint, open.countEnd));
        firstPaint.push_back(open.firstPaint);
        countEnd.push_back(open.countEnd);
        stall.push_back(open.stall);
    }
    using kez::bench::Median;
    const double lib = Median(library);
    const double open = Median(shown);
    std::printf("\nsheet of %zu selected files, median of %zu runs:\n", g_selected, g_runs);
    std::printf("  %-44s %10.1f ms\n", "library, EnumTree of the selection", lib * 1e3);
    std::printf("  %-44s %10.1f ms  (count complete at %.1f ms)\n", "General page first painted",
                Median(firstPaint) * 1e3, Median(countEnd) * 1e3);
    Report("open, painted and counted", open * 1e3, " ms", kTargetSelection * 1e3, nullptr, 0);
    Report("open, painted and counted, against library", open * 1e3, " ms", kTargetRatio * lib * 1e3, "library",
           lib * 1e3);
    std::printf("  %-44s %10.2fx\n", "open / library", lib > 0 ? open / lib : 0);
    std::printf("  %-44s %10.1f ms\n", "longest GUI stall from open to count's end", Median(stall) * 1e3);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0)
            g_smoke = true;
        else if (std::strcmp(argv[i], "--selection-only") == 0)
            g_selectionOnly = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--files=", "KEZ_BENCH_PROPERTIES_FILES", [](std::size_t n) { g_files = n; }},
         SSizeOption{"--selected=", "KEZ_BENCH_PROPERTIES_SELECTED", [](std::size_t n) { g_selected = n; }},
         SSizeOption{"--runs=", "KEZ_BENCH_PROPERTIES_RUNS", [](std::size_t n) { g_runs = n; }}});
    g_selected = std::min(g_selected, g_files);
    const std::filesystem::path home = kez::bench::MakeBenchHome("properties", KEZ_BENCH_CACHE_DIR);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    if (!kez::bench::EnsureSyntheticServer(ServerName(), kPort, password, kProject, g_files))
        return 1;

    bool ok = false;
    {
        kez::bench::CBenchConsole console(argv[0]);
        ok = console.Start();
        CServer server;
        ok = ok && server.Open(console.App(), ServerName(), kPort, password);
        const CUUID folder =
            ok ? server.Connection().GetUuidFolder((std::string("/") + kProject + "/" + kFolder).c_str()) : CUUID();
        if (ok && folder.IsNull()) {
            std::fprintf(stderr, "no folder %s\n", kFolder);
            ok = false;
        }
        std::printf("properties sheet's General page against the client library\n");
        ok = ok && (g_selectionOnly || MeasureFolder(*console.MainFrame(), server, folder));
        ok = ok && MeasureSelection(*console.MainFrame(), server, folder);
        server.Close();
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (!ok) {
        std::fprintf(stderr, "the measurements did not complete\n");
        return 1;
    }
    if (g_missed && g_smoke)
        std::printf("(a smoke run: missed targets do not fail it)\n");
    return g_missed && !g_smoke ? 1 : 0;
}
