// The console's journal window (the main frame's journal pane on the offscreen platform)
// against the client library alone, in the same run.
//
// Search: a server of 1,000,000 generated journal entries (--entries=N,
// KEZ_BENCH_JOURNALWINDOW_ENTRIES; the engine's bulk insert, over 30 days, two applications
// and five levels; made once and kept in the build tree). The filter pane chooses one alert
// (the server's application at the information level) and one day; the search starts as the
// toolbar's command starts it. Timed until the list shows its first rows (target 300 ms) and
// until the search ended with every row listed (target 1.5 times the window's SELECT
// enumerated through the client library alone, as the fill thread enumerates it), the median
// of 3 searches (--searches=N) each followed by the plain enumeration.
//
// Feed: the window in its feed mode with the server attached; another process (this program
// started again as the feed writer) writes 10,000 entries (--feed=N) at 1,000 a second
// (--rate=N) through the client library. Each entry's delay from the moment before its write
// until the list holds it (median, target 100 ms), the entries never listed, and the longest
// stall of the GUI thread meanwhile (target 100 ms). --writer-in-process writes them from a
// thread of this program instead. Standard error traces the view's queue and the listed
// entries each second, and the time of the idle passes.
//
// --smoke runs 20,000 entries, one search and 300 feed entries and fails only when a
// measurement does not complete.

#include "JournalWindowServer.h"

#include "support/BenchConsole.h"
#include "support/BenchConsoleServer.h"
#include "support/BenchCountedBoxes.h"
#include "support/BenchGuiMeters.h"
#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"
#include "support/BenchWindowWaits.h"
#include "support/PeerProcess.h"

#include "base/abstractdata/RowSysAlert.h"
#include "base/journal/JournalRow.h"
#include "base/platform/engine/core/EngineSettings.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/win/MessageBox.h"
#include "gui/journalwin/filter/JournalFilterCriteria.h"
#include "gui/journalwin/filter/JournalViewFilter.h"
#include "gui/journalwin/frame/JournalFrame.h"
#include "gui/journalwin/view/JournalView.h"
#include "gui/platform/ui/IdleDriver.h"
#include "gui/platform/ui/WinThread.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainFramePanes.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QTableView>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace jw = kez::bench::journalwindow;

constexpr std::uint16_t kPort = 19399;
constexpr double kTargetFirstRows = 0.300;
constexpr double kTargetAllRatio = 1.5;
constexpr double kTargetFeedMedian = 0.100;
constexpr double kTargetStall = 0.100;
// The searched day: the tenth before the journal's end.
constexpr std::int64_t kSearchedDay = jw::kJournalEnd - 10 * 86400;

std::size_t g_entries = 1000000;
std::size_t g_searches = 3;
std::size_t g_feed = 10000;
std::size_t g_rate = 1000;
bool g_smoke = false;
// The feed written by a thread of this process instead of another process.
bool g_writerInProcess = false;
bool g_missed = false;

using kez::bench::CCountedBoxes;

// The application's idle processing as the console runs it: the application's own (the
// servers' notifications among it), then the journal window's feed. The benchmark's
// application holds a stand-in main window, so the journal pane's frame is asked here.
class CConsoleIdle : public CWinThread
{
public:
    CConsoleIdle(CWinApp& app, CMainFrame& frame) : m_app(app), m_frame(frame) {}
    BOOL OnIdle(LONG count) override
    {
        const auto start = Clock::now();
        const bool more = m_app.OnIdle(count) != FALSE;
        const auto middle = Clock::now();
        const bool feed = m_frame.ProcessJournalOnIdle(count);
        SPass& pass = count == 0 ? m_first : m_later;
        ++pass.calls;
        pass.app += middle - start;
        pass.journal += Clock::now() - middle;
        return more || feed ? TRUE : FALSE;
    }

    // The idle calls with count 0 (the update-UI pass among them) and the later ones, with the
    // time in the application's part and in the journal window's.
    struct SPass
    {
        std::size_t calls = 0;
        Clock::duration app{};
        Clock::duration journal{};
    };
    void Reset() { m_first = m_later = {}; }
    const SPass& First() const { return m_first; }
    const SPass& Later() const { return m_later; }

private:
    CWinApp& m_app;
    CMainFrame& m_frame;
    SPass m_first;
    SPass m_later;
};

CConsoleIdle* g_idle = nullptr;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Report(const char* figure, double value, const char* unit, double scale, double target, const char* note)
{
    const bool met = value <= target;
    g_missed = g_missed || !met;
    std::printf("  %-50s %10.1f %s  (target < %.1f %s%s%s)  %s\n", figure, value * scale, unit, target * scale, unit,
                note ? "; " : "", note ? note : "", met ? "met" : "MISSED");
}

void Show(const char* figure, double value, const char* unit, double scale)
{
    std::printf("  %-50s %10.1f %s\n", figure, value * scale, unit);
}

double ThreadCpuSeconds()
{
    timespec used{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

void Serve(double seconds)
{
    const auto start = Clock::now();
    kez::bench::WaitFor([&] { return Since(start) >= seconds; }, seconds + 1, 5);
}

// Shows the journal pane and serves the loop until its window is made and active.
CVJournalFrame* ShowJournalWindow(CMainFrame& main)
{
    CVJournalDockablePane* pane = main.GetJournalPane();
    if (pane == nullptr)
        return nullptr;
    pane->ShowPane(TRUE, FALSE, FALSE);
    CVJournalFrame* frame = nullptr;
    kez::bench::WaitFor(
        [&] {
            main.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
            frame = dynamic_cast<CVJournalFrame*>(pane->GetJournalFrame());
            return frame != nullptr && frame->GetViewMain() != nullptr && frame->GetViewFilter() != nullptr &&
                   frame->IsActive();
        },
        20, 10);
    return frame != nullptr && frame->IsActive() ? frame : nullptr;
}

SYSTEMTIME LocalTimeOf(std::int64_t seconds)
{
    const time_t time = static_cast<time_t>(seconds);
    tm local{};
    ::localtime_r(&time, &local);
    SYSTEMTIME system{};
    system.wYear = static_cast<WORD>(local.tm_year + 1900);
    system.wMonth = static_cast<WORD>(local.tm_mon + 1);
    system.wDay = static_cast<WORD>(local.tm_mday);
    system.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    system.wHour = static_cast<WORD>(local.tm_hour);
    system.wMinute = static_cast<WORD>(local.tm_min);
    system.wSecond = static_cast<WORD>(local.tm_sec);
    return system;
}

// The filter pane on the server: the one alert ticked and the day, as a user chooses them.
bool ChooseSearchFilter(CVJournalFrame& window, std::uint16_t serverId)
{
    CVJournalViewFilter& filter = *window.GetViewFilter();
    window.OnServerAttached(serverId);
    Serve(0.2);
    filter.SelectServer(serverId);
    filter.OnSelchangeCbServer();
    CVListCtrl& alerts = filter.GetAlertsList();
    if (!kez::bench::WaitFor([&] { return filter.GetServerId() == serverId && alerts.GetRowCount() >= 5; }, 20, 5)) {
        std::fprintf(stderr, "the filter pane lists %zu alerts of server %u\n", alerts.GetRowCount(),
                     static_cast<unsigned>(filter.GetServerId()));
        return false;
    }
    filter.GetFilterByAlertsCheck().SetCheck(BST_CHECKED);
    filter.OnClickedCbFilterBySelectedAlerts();
    alerts.DeselectAllRows();
    const CUUID application(kez::engine::EngineJournal::kServerApplicationId);
    for (std::uint64_t i = 0; i < alerts.GetRowCount(); ++i) {
        const auto* row = dynamic_cast<const CRowSysAlert*>(alerts.GetRowAt(i));
        if (row && row->GetApplicationID() == application &&
            row->GetLevel() == kez::engine::EngineJournal::kInformation)
            alerts.SelectRowAt(i, false, false);
    }
    // The first date, then the range, whose second picker starts at the first date.
    const SYSTEMTIME from = LocalTimeOf(kSearchedDay);
    const SYSTEMTIME until = LocalTimeOf(kSearchedDay + 86400);
    filter.GetDateCombo().SetCurSel(static_cast<int>(CVJournalViewFilter::eDateFrom));
    filter.OnSelchangeCbDate();
    filter.GetDateFrom().SetTime(&from);
    filter.GetDateCombo().SetCurSel(static_cast<int>(CVJournalViewFilter::eDateBetween));
    filter.OnSelchangeCbDate();
    filter.GetDateTo().SetTime(&until);
    Serve(0.1);
    const SJournalFilterValues values = filter.GetFilterValues();
    if (values.m_vecAlertKeys.size() != 1 || values.m_i64From == 0 || values.m_i64Until <= values.m_i64From) {
        std::fprintf(stderr, "the filter pane gives %zu alerts and the dates %lld to %lld\n",
                     values.m_vecAlertKeys.size(), static_cast<long long>(values.m_i64From),
                     static_cast<long long>(values.m_i64Until));
        return false;
    }
    std::fprintf(stderr, "searching %lld to %lld\n", static_cast<long long>(values.m_i64From),
                 static_cast<long long>(values.m_i64Until));
    return true;
}

// The window's statement, made from the filter pane's values as the view makes it.
bool WindowStatement(CVJournalViewFilter& filter, bool withData, std::string& statement)
{
    const SJournalFilterValues values = filter.GetFilterValues();
    kez::journalwin::SJournalSearchCriteria criteria;
    for (const SAlertKey& key : values.m_vecAlertKeys)
        criteria.m_vecAlertKeys.push_back({key.ApplicationID, key.Level});
    criteria.m_strSystemId = values.m_strSystemId;
    criteria.m_llFrom = values.m_i64From;
    criteria.m_llUntil = values.m_i64Until;
    criteria.m_strLike = values.m_strLike;
    criteria.m_strUnlike = values.m_strUnlike;
    criteria.m_strApplicationId = values.m_strApplicationId;
    return kez::journalwin::BuildJournalSearchStatement(criteria, withData, statement);
}

struct SSearchFigures
{
    double first = 0;
    double all = 0;
    double plainFirst = 0;
    double plainAll = 0;
    double stall = 0;
    std::size_t rows = 0;
};

// The window's search until its first rows were listed and until it ended, each followed by
// the plain enumeration of the same statement; the medians.
bool MeasureSearch(CVJournalFrame& window, std::uint16_t serverId, CKezDbServer& plainSession, SSearchFigures& f)
{
    if (!ChooseSearchFilter(window, serverId))
        return false;
    CVJournalView& view = *window.GetViewMain();
    CVJournalFrameInner* inner = window.GetFrameInner();
    QAbstractItemModel* model = view.GetList().View() ? view.GetList().View()->model() : nullptr;
    if (model == nullptr || inner == nullptr) {
        std::fprintf(stderr, "the journal list has no model\n");
        return false;
    }
    std::vector<double> firsts;
    std::vector<double> alls;
    std::vector<double> plainFirsts;
    std::vector<double> plainAlls;
    kez::bench::CStallWatch stalls;
    for (std::size_t run = 0; run < g_searches; ++run) {
        view.ClearList();
        Serve(0.2);
        Clock::time_point start = Clock::now();
        std::optional<double> firstRows;
        const QMetaObject::Connection inserted =
            QObject::connect(model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int, int) {
                if (!firstRows)
                    firstRows = Since(start);
            });
        stalls.Start();
        start = Clock::now();
        inner->OnCommandStartOrCancelSearch();
        const bool done =
            view.IsSearchRunning() && kez::bench::WaitFor([&] { return !view.IsSearchRunning(); }, 600, 5);
        const double whole = Since(start);
        f.stall = std::max(f.stall, stalls.Split());
        stalls.Stop();
        QObject::disconnect(inserted);
        const std::size_t listed = view.GetList().GetRowCount();
        std::string statement;
        jw::SPlainSearch plain;
        if (!done || !firstRows || !WindowStatement(*window.GetViewFilter(), view.IsDataRead(), statement) ||
            !jw::PlainJournalSearch(plainSession, statement, plain)) {
            std::fprintf(stderr, "the search did not complete (%zu rows listed)\n", listed);
            return false;
        }
        if (listed != plain.rows || listed == 0) {
            std::fprintf(stderr, "the window listed %zu rows, the plain enumeration read %zu\n", listed, plain.rows);
            return false;
        }
        std::fprintf(stderr, "search %zu: %zu rows, first rows %.1f ms, all %.1f ms; plain %.1f ms\n", run + 1, listed,
                     *firstRows * 1e3, whole * 1e3, plain.all * 1e3);
        f.rows = listed;
        firsts.push_back(*firstRows);
        alls.push_back(whole);
        plainFirsts.push_back(plain.firstRow);
        plainAlls.push_back(plain.all);
    }
    view.ClearList();
    f.first = kez::bench::Median(firsts);
    f.all = kez::bench::Median(alls);
    f.plainFirst = kez::bench::Median(plainFirsts);
    f.plainAll = kez::bench::Median(plainAlls);
    return true;
}

// When each feed entry was first held by the list: the list's model's signals and every
// turn of the loop look at the rows on top that were not seen before (the feed puts the
// newest on top).
class CFeedWatch
{
public:
    CFeedWatch(CVJournalView& view, std::size_t entries) : m_view(view), m_seen(entries, -1)
    {
        for (std::size_t n = 0; n < entries; ++n)
            m_numbers.emplace(jw::FeedSystemId(static_cast<std::uint32_t>(n)), n);
        if (QAbstractItemModel* model = view.GetList().View() ? view.GetList().View()->model() : nullptr) {
            const auto look = [this] { Look(); };
            m_connections.push_back(QObject::connect(model, &QAbstractItemModel::rowsInserted, look));
            m_connections.push_back(QObject::connect(model, &QAbstractItemModel::modelReset, look));
            m_connections.push_back(QObject::connect(model, &QAbstractItemModel::layoutChanged, look));
        }
    }
    ~CFeedWatch()
    {
        for (const QMetaObject::Connection& connection : m_connections)
            QObject::disconnect(connection);
    }
    CFeedWatch(const CFeedWatch&) = delete;
    CFeedWatch& operator=(const CFeedWatch&) = delete;

    bool Watching() const { return !m_connections.empty(); }

    void Look()
    {
        const std::int64_t now = jw::MonotonicMicroseconds();
        CVListCtrl& list = m_view.GetList();
        for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
            const auto* row = dynamic_cast<const CJournalRow*>(list.GetRowAt(i));
            const auto* id = row ? dynamic_cast<const AD<CUUID>*>(row->FindValue(CJournalRow::eColSystemID)) : nullptr;
            if (id == nullptr || id->IsNull())
                continue;
            const auto found = m_numbers.find(*id->Get());
            if (found == m_numbers.end())
                continue;
            // The rows below were there at the last look.
            if (m_seen[found->second] >= 0)
                break;
            m_seen[found->second] = now;
            ++m_count;
        }
    }
    std::size_t Count() const { return m_count; }
    const std::vector<std::int64_t>& Seen() const { return m_seen; }

private:
    CVJournalView& m_view;
    std::map<CUUID, std::size_t> m_numbers;
    std::vector<std::int64_t> m_seen;
    std::size_t m_count = 0;
    std::vector<QMetaObject::Connection> m_connections;
};

struct SFeedFigures
{
    std::size_t written = 0;
    double writeSeconds = 0;
    std::size_t notSeen = 0;
    double median = 0;
    double p90 = 0;
    double longest = 0;
    double stall = 0;
};

// The filter pane back to no criteria, so that the feed lists every new entry.
void ClearFilter(CVJournalViewFilter& filter)
{
    filter.GetFilterByAlertsCheck().SetCheck(BST_UNCHECKED);
    filter.OnClickedCbFilterBySelectedAlerts();
    filter.GetDateCombo().SetCurSel(static_cast<int>(CVJournalViewFilter::eDateAnytime));
    filter.OnSelchangeCbDate();
}

bool MeasureFeed(CVJournalFrame& window, std::uint16_t serverId, const std::string& serverName,
                 const std::string& password, const std::filesystem::path& home, SFeedFigures& f)
{
    ClearFilter(*window.GetViewFilter());
    window.DoToggleBetweenNormalAndRSSFeedMode();
    Serve(0.2);
    const std::vector<std::uint16_t>& attached = window.GetAttachedServers();
    if (!window.IsFeedMode() || std::find(attached.begin(), attached.end(), serverId) == attached.end()) {
        std::fprintf(stderr, "the feed mode does not watch the server\n");
        return false;
    }
    CVJournalView& view = *window.GetViewMain();
    CFeedWatch watch(view, g_feed);
    if (!watch.Watching()) {
        std::fprintf(stderr, "the journal list has no model\n");
        return false;
    }
    const std::string stampFile = (home / "feed-stamps.txt").string();
    std::error_code ignored;
    std::filesystem::remove(stampFile, ignored);
    kez::test::PeerProcess writer;
    std::unique_ptr<CKezDbServer> writerHere;
    std::thread writerThread;
    std::size_t writtenHere = 0;
    double secondsHere = 0;
    std::string line;
    if (g_writerInProcess) {
        writerHere = jw::OpenFeedWriter(serverName, kPort, password);
        if (!writerHere)
            return false;
    } else if (!writer.Start({"/proc/self/exe", "--feed-writer", serverName, std::to_string(kPort),
                              std::to_string(g_feed), std::to_string(g_rate), stampFile}) ||
               !writer.ReadLine(line, 60s) || line != "ready") {
        std::fprintf(stderr, "the feed writer did not start\n");
        return false;
    }
    kez::bench::CStallWatch stalls;
    stalls.Start();
    if (g_idle)
        g_idle->Reset();
    const double cpuBefore = ThreadCpuSeconds();
    if (writerHere)
        writerThread =
            std::thread([&] { secondsHere = jw::WriteFeed(*writerHere, g_feed, g_rate, stampFile, writtenHere); });
    else
        writer.WriteLine("go");
    // The writer puts its stamp file in place when it is through.
    const double budget = static_cast<double>(g_feed) / static_cast<double>(g_rate) * 3 + 30;
    auto nextLook = Clock::now();
    bool through = false;
    const auto feedStart = Clock::now();
    auto nextTrace = feedStart + 1s;
    kez::bench::WaitFor(
        [&] {
            watch.Look();
            if (Clock::now() >= nextTrace) {
                nextTrace += 1s;
                std::fprintf(stderr, "feed %.0f s: %zu queued in the view, %zu listed\n", Since(feedStart),
                             view.GetPendingRows().size(), watch.Count());
            }
            if (Clock::now() >= nextLook) {
                nextLook = Clock::now() + 50ms;
                std::error_code ignored;
                through = std::filesystem::exists(stampFile, ignored);
            }
            return through;
        },
        budget, 5);
    std::optional<std::string> done;
    if (writerThread.joinable()) {
        writerThread.join();
        done = "done " + std::to_string(writtenHere) + " " + std::to_string(secondsHere);
    } else if (through && writer.ReadLine(line, 10s) && line.starts_with("done ")) {
        done = line;
    }
    // The last entries on their way into the list.
    const auto end = Clock::now();
    kez::bench::WaitFor(
        [&] {
            watch.Look();
            return watch.Count() >= g_feed || Since(end) > 2;
        },
        3, 5);
    f.stall = stalls.Split();
    stalls.Stop();
    if (g_idle) {
        const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
        const CConsoleIdle::SPass& first = g_idle->First();
        const CConsoleIdle::SPass& later = g_idle->Later();
        std::fprintf(stderr,
                     "GUI thread over %.1f s: %.0f ms of CPU; idle: %zu first calls (application %.0f ms, journal "
                     "%.0f ms), %zu later calls (application %.0f ms, journal %.0f ms)\n",
                     Since(feedStart), (ThreadCpuSeconds() - cpuBefore) * 1e3, first.calls, ms(first.app),
                     ms(first.journal), later.calls, ms(later.app), ms(later.journal));
    }
    if (!g_writerInProcess)
        writer.Wait();
    if (!done) {
        std::fprintf(stderr, "the feed writer did not finish\n");
        return false;
    }
    std::sscanf(done->c_str(), "done %zu %lf", &f.written, &f.writeSeconds);
    const std::vector<std::int64_t> stamps = jw::ReadStamps(stampFile);
    std::vector<double> delays;
    for (std::size_t n = 0; n < stamps.size() && n < g_feed; ++n) {
        if (stamps[n] < 0)
            continue;
        if (watch.Seen()[n] < 0) {
            ++f.notSeen;
            continue;
        }
        delays.push_back(static_cast<double>(watch.Seen()[n] - stamps[n]) / 1e6);
    }
    f.notSeen += g_feed - std::min(g_feed, stamps.size());
    f.median = kez::bench::Median(delays);
    if (!delays.empty()) {
        std::sort(delays.begin(), delays.end());
        f.p90 = delays[delays.size() * 9 / 10];
        f.longest = delays.back();
    }
    window.DoToggleBetweenNormalAndRSSFeedMode();
    Serve(0.2);
    return !delays.empty();
}

bool Measure(kez::bench::CBenchConsole& console, const std::filesystem::path& home, const std::string& password)
{
    const std::string name = jw::JournalServerName(g_entries);
    if (!jw::EnsureJournalServer(g_entries, kPort, password))
        return false;
    CVJournalFrame* window = ShowJournalWindow(*console.MainFrame());
    if (window == nullptr) {
        std::fprintf(stderr, "no journal window\n");
        return false;
    }
    std::unique_ptr<CKezDbServer> plainSession = kez::bench::LogInCopyServer(name, kPort, password);
    kez::bench::CBenchConsoleServer server;
    if (!plainSession || !server.Open(console.App(), name, kPort, password))
        return false;
    SSearchFigures search;
    if (!MeasureSearch(*window, server.Id(), *plainSession, search))
        return false;
    plainSession.reset();
    std::printf("\n%zu journal entries; one alert (the server's, information) on one day, %zu rows, median of %zu "
                "searches:\n",
                g_entries, search.rows, g_searches);
    Show("client library alone: first row", search.plainFirst, "ms", 1e3);
    Show("client library alone: all rows", search.plainAll, "ms", 1e3);
    Report("journal window: first rows listed", search.first, "ms", 1e3, kTargetFirstRows, nullptr);
    Report("journal window: all rows listed", search.all, "ms", 1e3, kTargetAllRatio * search.plainAll,
           "1.5x the library alone");
    const double ratio = search.plainAll > 0 ? search.all / search.plainAll : 0;
    g_missed = g_missed || ratio > kTargetAllRatio;
    std::printf("  %-50s %10.2fx  (target < %.1fx)  %s\n", "journal window / library alone", ratio, kTargetAllRatio,
                ratio <= kTargetAllRatio ? "met" : "MISSED");
    Show("journal window: longest GUI stall while searching", search.stall, "ms", 1e3);
    std::fflush(stdout);

    SFeedFigures feed;
    if (!MeasureFeed(*window, server.Id(), name, password, home, feed))
        return false;
    std::printf("\nfeed: %zu entries written by %s at %zu a second (%zu written in %.2f s):\n", g_feed,
                g_writerInProcess ? "a thread of the console" : "another process", g_rate, feed.written,
                feed.writeSeconds);
    std::printf("  %-50s %10zu\n", "entries never listed", feed.notSeen);
    Report("feed: median delay from the write until listed", feed.median, "ms", 1e3, kTargetFeedMedian, nullptr);
    Show("feed: 90th percentile delay", feed.p90, "ms", 1e3);
    Show("feed: longest delay", feed.longest, "ms", 1e3);
    Report("feed: longest GUI stall", feed.stall, "ms", 1e3, kTargetStall, nullptr);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 7 && std::strcmp(argv[1], "--feed-writer") == 0) {
        kez::engine::EngineSettings settings;
        settings.passwordIterations = 1000;
        kez::engine::ServerConnector::SetSettings(settings);
        std::size_t port = 0;
        std::size_t count = 0;
        std::size_t rate = 0;
        if (!kez::bench::ReadSize(argv[3], port) || !kez::bench::ReadSize(argv[4], count) ||
            !kez::bench::ReadSize(argv[5], rate))
            return 2;
        return jw::RunFeedWriter(argv[2], static_cast<std::uint16_t>(port),
                                 kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR), count, rate, argv[6]);
    }
    g_smoke = kez::bench::TakeFlag(argc, argv, "--smoke");
    g_writerInProcess = kez::bench::TakeFlag(argc, argv, "--writer-in-process");
    if (g_smoke) {
        g_entries = 20000;
        g_searches = 1;
        g_feed = 300;
    }
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--entries=", "KEZ_BENCH_JOURNALWINDOW_ENTRIES", [](std::size_t n) { g_entries = n; }},
         SSizeOption{"--searches=", "KEZ_BENCH_JOURNALWINDOW_SEARCHES", [](std::size_t n) { g_searches = n; }},
         SSizeOption{"--feed=", "KEZ_BENCH_JOURNALWINDOW_FEED", [](std::size_t n) { g_feed = n; }},
         SSizeOption{"--rate=", "KEZ_BENCH_JOURNALWINDOW_RATE", [](std::size_t n) { g_rate = n; }}});
    const std::filesystem::path home = kez::bench::MakeBenchHome("journalwindow", KEZ_BENCH_CACHE_DIR);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    bool ok = false;
    int boxes = 0;
    {
        kez::bench::CBenchConsole console(argv[0]);
        auto presenter = std::make_shared<CCountedBoxes>();
        const auto previous = kez::win::SetMessageBoxPresenter(presenter);
        std::printf("journal window against the client library\n");
        std::fflush(stdout);
        if (console.Start()) {
            CConsoleIdle idleThread(console.App(), *console.MainFrame());
            g_idle = &idleThread;
            kez::ui::IdleDriver idle(&idleThread);
            ok = Measure(console, home, password);
        }
        boxes = presenter->Count();
        kez::win::SetMessageBoxPresenter(previous);
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (!ok || boxes != 0) {
        std::fprintf(stderr, "the measurements did not complete\n");
        return 1;
    }
    if (g_missed && g_smoke)
        std::printf("(a smoke run: missed targets do not fail it)\n");
    return g_missed && !g_smoke ? 1 : 0;
}
