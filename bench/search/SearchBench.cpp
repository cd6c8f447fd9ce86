// The explorer's search of two embedded servers at once on the offscreen platform, against the
// client library's own time for the same two searches in the same run. The servers hold
// 1,000,000 and 200,000 files (the synthetic tree of the server tool, made once and kept in the
// build tree between runs, shared with the other benchmarks that only read them); the name
// pattern matches the files whose index ends in 7, a tenth of them.
//
// The library's time: both searches with the same filter one after the other on a session of
// each server (Start, IsDone polled, EnumResult until it hands over nothing).
//
// The console's search: the explorer's search form with both servers in its list (handed to it
// as a login does), the search toolbar set to a name search of the pattern, then the form's
// search request; it runs one search thread per server into the combined result view. Figures and
// targets: the first paint of the slower server's rows within 300 ms after its search ended
// (the post of that server's first rows message, which its thread sends once it saw the search
// done and built the first batch); all results shown (every server's end handled and the list
// holding every row found) within 1.5 times the library's time plus 200 ms; the longest
// GUI-thread stall while the results arrive under 100 ms; the allocator's bytes per result row.
//
// Then the same through the engine service (`qzserver serve` of the same servers, over TLS on
// loopback): the console and the library both go over the network, with the same figures.
//
// Sizes from --large=N and --small=N (KEZ_BENCH_SEARCH_LARGE, KEZ_BENCH_SEARCH_SMALL); runs
// from --runs=K (default 2, the best counts).

#include "gui/shell/FakeMainFrame.h"
#include "support/BenchConsole.h"
#include "support/BenchGuiMeters.h"
#include "support/BenchHome.h"
#include "support/BenchOptions.h"
#include "support/BenchService.h"
#include "support/BenchSyntheticServer.h"
#include "support/BenchWindowWaits.h"

#include "app/Startup.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/kezdbi/VDBSearchEx.h"
#include "base/platform/kezrpc/EngineConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbServerList.h"
#include "gui/explore/search/ExploreSearchPanes.h"
#include "gui/explore/search/ExploreToolBarSearch.h"
#include "gui/explore/search/ExploreViewSearch.h"
#include "gui/explore/search/ExploreViewSearchResultMain.h"
#include "gui/explore/search/VThreadDBSearchExMessages.h"
#include "gui/platform/ui/MessageEvent.h"
#include "gui/platform/ui/MessageEventTypes.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/frame/ExplorePanes.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kPort = kez::bench::kSyntheticPort;
constexpr std::uint32_t kLoginMask = 0x43F;
constexpr const char* kProject = kez::bench::kSyntheticProject;
// "<stem>_<8-digit index><ext>": the index's last digit is 7.
constexpr const char* kPattern = "*_???????7.*";
constexpr double kTargetFirstRows = 0.300;
constexpr double kTargetRatio = 1.5;
constexpr double kTargetSlack = 0.200;
constexpr double kTargetStall = 0.100;

std::size_t g_large = 1000000;
std::size_t g_small = 200000;
std::size_t g_runs = 2;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The synthetic files of a server the pattern matches: the indexes below files ending in 7.
std::size_t ExpectedMatches(std::size_t files)
{
    return (files + 2) / 10;
}

// Serves the GUI thread as its event loop does, sleeping until an event comes (a 5 ms timer
// wakes it at the latest), so the loop does not compete with the search threads.
bool WaitFor(const std::function<bool()>& done, double seconds)
{
    return kez::bench::WaitFor(done, seconds, 5);
}

// A logged-in connection to one server, registered and attached as a login does.
class CServer
{
public:
    explicit CServer(CVExploreViewSearch& form) : m_form(form) {}
    bool Open(std::size_t files, const std::string& password)
    {
        m_files = files;
        m_connection = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        const std::wstring name = kez::utils::FromUtf8(kez::bench::SyntheticServerName(files));
        if (!m_connection->OpenServerAny(name, L"LOCALHOST", kPort) ||
            !m_connection->DoLogin(L"Administrator", kez::utils::FromUtf8(password))) {
            std::fprintf(stderr, "no login on %ls\n", name.c_str());
            m_connection.reset();
            return false;
        }
        m_id = CKezDbServers::Instance()->RegisterServer(m_connection.get());
        if (m_id == 0 || !KezServerData::AttachServer(*m_connection, m_id)) {
            std::fprintf(stderr, "%ls could not be registered\n", name.c_str());
            Close();
            return false;
        }
        m_attached = true;
        return true;
    }
    void Close()
    {
        if (!m_connection)
            return;
        if (m_id != 0) {
            // As a logout: the form stops the server's search and drops its row first.
            m_form.RemoveServer(m_id);
            for (CVExecuteSessions* pool : {KezServers::GetExecuteSessions(), KezServers::GetWorkSessions()})
                if (pool)
                    pool->RemoveSessionsOfServer(m_id, false);
            if (m_attached)
                KezServerData::DetachServer(*m_connection, m_id);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(m_connection.get()));
        }
        m_connection.reset();
        m_id = 0;
        m_attached = false;
    }
    ~CServer() { Close(); }

    CKezDbServer& Connection() { return *m_connection; }
    std::uint16_t Id() const { return m_id; }
    std::size_t Files() const { return m_files; }

private:
    CVExploreViewSearch& m_form;
    std::unique_ptr<CKezDbServer> m_connection;
    std::uint16_t m_id = 0;
    std::size_t m_files = 0;
    bool m_attached = false;
};

CVDBSearchEx::FILTER NameFilter()
{
    CVDBSearchEx::FILTER filter;
    filter.searchText = kPattern;
    return filter;
}

bool CountRecord(const char*, const VDBFD* record, void* userData)
{
    if (record)
        ++*static_cast<std::size_t*>(userData);
    return true;
}

// The library alone: one server's search on its login connection, the records handed over.
struct SLibrarySearch
{
    double search = 0; // Start to IsDone
    double total = 0;  // Start to the last record handed over
    std::size_t found = 0;
};
bool LibrarySearch(CKezDbServer& connection, std::uint32_t request, SLibrarySearch& result)
{
    CVDBSearchEx search(connection);
    search.SetFilter(NameFilter());
    const auto start = Clock::now();
    if (!search.Start()) {
        std::fprintf(stderr, "the library's search did not start (%d)\n", search.GetLastError());
        return false;
    }
    while (!search.IsDone())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    result.search = Since(start);
    result.found = 0;
    while (search.EnumResult(&CountRecord, &result.found, request) > 0) {
    }
    result.total = Since(start);
    return search.Status(nullptr) >= 0;
}

// What the GUI thread sees of one run of the console's search: per server the post time of its
// first rows message (its thread posts it as soon as it saw the search done and built the first
// batch), the first paint of the combined list after those rows were handed to the view, and its
// end; and when everything was shown.
class CSearchWatch : public QObject
{
public:
    struct SServer
    {
        bool rowsSeen = false;
        // The thread's post of the first rows message.
        Clock::time_point firstRowsPosted;
        // The list's item count when that message was handed to the view.
        int itemsBefore = 0;
        bool painted = false;
        Clock::time_point firstPaint;
        std::size_t rows = 0;
        int finished = 0;
    };

    explicit CSearchWatch(CVListCtrl& list)
        : m_list(list), m_rowsType(kez::ui::MessageEventTypes::ForMessage(SDBSearchExMessages::m_stcuiAddRowFiles)),
          m_finishedType(kez::ui::MessageEventTypes::ForMessage(SDBSearchExMessages::m_stcuiFinished))
    {
        QCoreApplication::instance()->installEventFilter(this);
        if (QAbstractItemView* view = list.View())
            m_viewport = view->viewport();
    }
    ~CSearchWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    void Arm(std::vector<std::uint16_t> servers, std::size_t expected)
    {
        m_servers.clear();
        for (std::uint16_t id : servers)
            m_servers[id] = SServer();
        m_expected = expected;
        m_start = Clock::now();
        m_allShown = -1;
    }
    const SServer& Server(std::uint16_t id) const { return m_servers.at(id); }
    // Since Arm; -1 until every server's end was handled and the list holds every row found.
    double AllShown() const { return m_allShown; }
    void Check()
    {
        if (m_allShown >= 0)
            return;
        for (const auto& [id, server] : m_servers)
            if (server.finished == 0)
                return;
        if (static_cast<std::size_t>(m_list.GetItemCount()) == m_expected)
            m_allShown = Since(m_start);
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (object == m_viewport)
                OnPaint();
            return false;
        }
        if (event->type() != m_rowsType && event->type() != m_finishedType)
            return false;
        auto* message = dynamic_cast<kez::ui::MessageEvent*>(event);
        if (!message)
            return false;
        const MSG& msg = message->Message();
        const auto it = m_servers.find(static_cast<std::uint16_t>(msg.wParam));
        if (it == m_servers.end())
            return false;
        SServer& server = it->second;
        if (msg.message == SDBSearchExMessages::m_stcuiAddRowFiles) {
            if (!server.rowsSeen) {
                server.rowsSeen = true;
                // The post's tick count, on the clock of GetTickCount.
                const DWORD ago = GetTickCount() - msg.time;
                server.firstRowsPosted = Clock::now() - std::chrono::milliseconds(ago);
                server.itemsBefore = m_list.GetItemCount();
            }
            if (const auto* rows = reinterpret_cast<const CVMessageDBSearchExRowFiles*>(msg.lParam))
                server.rows += rows->m_vecRows.size();
        } else {
            ++server.finished;
        }
        // After the view handled the message.
        QTimer::singleShot(0, this, [this] { Check(); });
        return false;
    }

private:
    void OnPaint()
    {
        const int items = m_list.GetItemCount();
        for (auto& [id, server] : m_servers) {
            if (server.rowsSeen && !server.painted && items > server.itemsBefore) {
                server.painted = true;
                server.firstPaint = Clock::now();
            }
        }
    }

    CVListCtrl& m_list;
    const QEvent::Type m_rowsType;
    const QEvent::Type m_finishedType;
    QObject* m_viewport = nullptr;
    std::map<std::uint16_t, SServer> m_servers;
    std::size_t m_expected = 0;
    Clock::time_point m_start;
    double m_allShown = -1;
};

// The search form of the explorer's search pane, searching by name as a user starts it: the
// search toolbar's type and text, then the form's search request.
class CFormSearch
{
public:
    CFormSearch(CVExploreViewSearch& form, CVExploreToolBarSearch& toolBar) : m_form(form), m_toolBar(toolBar) {}

    CVExploreViewSearch& Form() { return m_form; }
    // The console's login hands each server to the form by a posted message.
    bool Attach(const std::vector<CServer*>& servers)
    {
        for (CServer* server : servers)
            if (!CKezDbServerList::PostMsgAttachServer(m_form.GetSafeHwnd(), server->Id(), false))
                return false;
        return WaitFor([&] { return ServersListed() == servers.size(); }, 10);
    }
    // The servers of the form's list a search would run on.
    std::size_t ServersListed() const
    {
        bool freeText = false;
        std::uint16_t formServerId = 0;
        bool checkedOnly = false;
        int rows = 0;
        const int count = m_form.CountServersToSearch(&freeText, &formServerId, &checkedOnly, &rows, true);
        return count == rows ? static_cast<std::size_t>(count) : 0;
    }
    // The toolbar's type and text.
    bool Prepare()
    {
        if (!m_toolBar.SetSearchType(false))
            return false;
        m_form.OnSearchTypeChanged();
        m_toolBar.SetSearchText(kez::utils::FromUtf8(kPattern));
        return !m_form.IsFreeTextSearch() && m_form.GetSearchText() == kez::utils::FromUtf8(kPattern);
    }
    // Whether the form's search run reaches the explore frame around its pane.
    bool CanRun() { return m_form.GetMasterFrame() != nullptr; }
    bool Start()
    {
        m_form.RequestSearch();
        return m_form.IsSearchRunning();
    }
    bool IsRunning() const { return m_form.IsSearchRunning(); }
    void End() {}

private:
    CVExploreViewSearch& m_form;
    CVExploreToolBarSearch& m_toolBar;
};

// The console's search of the two servers: the form's run, started as the search toolbar starts
// it.
class CConsoleSearch
{
public:
    explicit CConsoleSearch(CFormSearch& form) : m_form(form) {}

    CFormSearch& Form() { return m_form; }
    bool Prepare() { return m_form.Prepare(); }
    bool Start(const std::vector<CServer*>&) { return m_form.CanRun() && m_form.Start(); }
    bool IsRunning() const { return m_form.IsRunning(); }
    void End() {}

private:
    CFormSearch& m_form;
};

struct SConsoleFigures
{
    // The first paint of the slower server's rows after the end of its search.
    double firstRows = 1e9;
    // From the start to the end of the slower server's search.
    double slowerEnd = 0;
    double allShown = 1e9;
    double startCall = 0;
    double stall = 0;
    double bytesPerRow = 0;
    std::size_t rows = 0;
};

struct SFigures
{
    double library = 1e9;
    // Per server of the library's best run.
    SLibrarySearch libraryLarge;
    SLibrarySearch librarySmall;
    SConsoleFigures console;
};

bool MeasureConsole(CConsoleSearch& search, CVExploreViewSearchResultMain& view, CServer& large, CServer& small,
                    SConsoleFigures& figures)
{
    CVListCtrl& list = view.GetListCtrl();
    CSearchWatch watch(list);
    kez::bench::CStallWatch stalls;
    const std::size_t expected = ExpectedMatches(large.Files()) + ExpectedMatches(small.Files());
    if (!search.Prepare()) {
        std::fprintf(stderr, "the search toolbar did not take the name search\n");
        return false;
    }
    // The last run's rows go before the heap is read.
    view.ResetResults(false);
    QCoreApplication::processEvents();
    malloc_trim(0);
    const std::size_t heapBefore = kez::bench::HeapInUse();

    watch.Arm({large.Id(), small.Id()}, expected);
    const auto start = Clock::now();
    bool ok = search.Start({&large, &small});
    figures.startCall = Since(start);
    stalls.Start();
    ok = ok && WaitFor(
                   [&] {
                       watch.Check();
                       return watch.AllShown() >= 0 && !search.IsRunning();
                   },
                   600);
    const double stall = stalls.Split();
    stalls.Stop();
    search.End();
    if (!ok) {
        std::fprintf(stderr, "the console showed %d of %zu rows\n", list.GetItemCount(), expected);
        return false;
    }
    figures.rows = static_cast<std::size_t>(list.GetItemCount());
    const auto& first = watch.Server(large.Id());
    const auto& second = watch.Server(small.Id());
    const auto& slower = second.firstRowsPosted > first.firstRowsPosted ? second : first;
    // A few rows may all be in before the list paints again.
    if (!WaitFor([&] { return slower.painted; }, 10)) {
        std::fprintf(stderr, "the slower server's rows were never painted\n");
        return false;
    }
    const double firstRows = std::chrono::duration<double>(slower.firstPaint - slower.firstRowsPosted).count();
    if (firstRows < figures.firstRows) {
        figures.firstRows = firstRows;
        figures.slowerEnd = std::chrono::duration<double>(slower.firstRowsPosted - start).count();
    }
    figures.allShown = std::min(figures.allShown, watch.AllShown());
    figures.stall = std::max(figures.stall, stall);
    const double bytesPerRow = static_cast<double>(kez::bench::HeapInUse() - heapBefore) /
                               static_cast<double>(std::max<std::size_t>(1, figures.rows));
    figures.bytesPerRow = figures.bytesPerRow > 0 ? std::min(figures.bytesPerRow, bytesPerRow) : bytesPerRow;
    return first.rows == ExpectedMatches(large.Files()) && second.rows == ExpectedMatches(small.Files());
}

bool Measure(CConsoleSearch& search, CVExploreViewSearchResultMain& view, CServer& large, CServer& small,
             SFigures& figures)
{
    bool keywordCount = false;
    bool keywordNames = false;
    bool parentFolder = false;
    const std::uint32_t* viewRequest = view.GetFilePoolRequest(&keywordCount, &keywordNames, &parentFolder);
    // What the threads ask of the library for the view's columns.
    std::uint32_t request = (viewRequest ? *viewRequest : 0) | eRequestName | eRequestType | eRequestFolderLinks;
    if (keywordCount || keywordNames)
        request |= eRequestKeywords;
    for (std::size_t run = 0; run < g_runs; ++run) {
        SLibrarySearch first;
        SLibrarySearch second;
        const auto start = Clock::now();
        if (!LibrarySearch(large.Connection(), request, first) || !LibrarySearch(small.Connection(), request, second))
            return false;
        const double library = Since(start);
        if (first.found != ExpectedMatches(large.Files()) || second.found != ExpectedMatches(small.Files())) {
            std::fprintf(stderr, "the pattern found %zu and %zu files, not %zu and %zu\n", first.found, second.found,
                         ExpectedMatches(large.Files()), ExpectedMatches(small.Files()));
            return false;
        }
        if (library < figures.library) {
            figures.library = library;
            figures.libraryLarge = first;
            figures.librarySmall = second;
        }
        if (!MeasureConsole(search, view, large, small, figures.console))
            return false;
    }
    return true;
}

void Report(const char* figure, double value, const char* unit, double target, const char* baselineName,
            double baseline)
{
    std::printf("  %-44s %10.1f%s  (%s %.1f%s; target <= %.1f%s)  %s\n", figure, value, unit, baselineName, baseline,
                unit, target, unit, value <= target ? "met" : "MISSED");
}

void PrintLibrary(const char* name, std::size_t files, const SLibrarySearch& search)
{
    std::printf("  %-44s %10.1f ms  (search %.1f ms; %zu of %zu files, %.1f %%)\n", name, search.total * 1e3,
                search.search * 1e3, search.found, files,
                files > 0 ? 100.0 * static_cast<double>(search.found) / static_cast<double>(files) : 0.0);
}

void Print(const char* how, const CServer& large, const CServer& small, const SFigures& f)
{
    const SConsoleFigures& c = f.console;
    std::printf("\nname search \"%s\" of %zu and %zu files%s (%zu rows):\n", kPattern, large.Files(), small.Files(),
                how, c.rows);
    PrintLibrary("library, larger server", large.Files(), f.libraryLarge);
    PrintLibrary("library, smaller server", small.Files(), f.librarySmall);
    std::printf("  %-44s %10.1f ms\n", "library, both one after the other", f.library * 1e3);
    Report("first rows after the slower search ended", c.firstRows * 1e3, " ms", kTargetFirstRows * 1e3,
           "slower search ended at", c.slowerEnd * 1e3);
    Report("all results shown", c.allShown * 1e3, " ms", (kTargetRatio * f.library + kTargetSlack) * 1e3, "library",
           f.library * 1e3);
    std::printf("  %-44s %10.2fx\n", "all results / library", f.library > 0 ? c.allShown / f.library : 0);
    Report("longest GUI stall while results arrive", c.stall * 1e3, " ms", kTargetStall * 1e3, "start call",
           c.startCall * 1e3);
    std::printf("  %-44s %10.1f B\n", "allocator bytes per result row", c.bytesPerRow);
}

bool MeasureBoth(const char* how, CConsoleSearch& search, CVExploreViewSearchResultMain& view,
                 const std::string& password)
{
    CServer large(search.Form().Form());
    CServer small(search.Form().Form());
    if (!large.Open(g_large, password) || !small.Open(g_small, password))
        return false;
    if (!search.Form().Attach({&large, &small})) {
        std::fprintf(stderr, "the search form lists %zu of the 2 servers\n", search.Form().ServersListed());
        return false;
    }
    SFigures figures;
    if (!Measure(search, view, large, small, figures)) {
        std::fprintf(stderr, "the searches%s did not complete\n", how);
        return false;
    }
    Print(how, large, small, figures);
    view.ResetResults(false);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(argc, argv,
                                {SSizeOption{"--large=", "KEZ_BENCH_SEARCH_LARGE", [](std::size_t n) { g_large = n; }},
                                 SSizeOption{"--small=", "KEZ_BENCH_SEARCH_SMALL", [](std::size_t n) { g_small = n; }},
                                 SSizeOption{"--runs=", "KEZ_BENCH_SEARCH_RUNS", [](std::size_t n) { g_runs = n; }}});
    const std::filesystem::path home = kez::bench::MakeBenchHome("search", KEZ_BENCH_CACHE_DIR);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    for (std::size_t files : {g_large, g_small})
        if (!kez::bench::EnsureSyntheticServer(kez::bench::SyntheticServerName(files), kPort, password, kProject,
                                               files))
            return 1;

    bool ok = false;
    {
        kez::bench::CBenchConsole console(argv[0]);
        ok = console.Start();
        CMainFrame* mainFrame = console.MainFrame();
        CVExploreFrame* frame = ok ? mainFrame->GetExploreFrame() : nullptr;
        CVExploreViewSearchResultMain* view = frame ? kez::explore::GetSearchResultMainView(frame) : nullptr;
        if (ok && !view) {
            std::fprintf(stderr, "no combined search result view\n");
            ok = false;
        }
        CVExploreViewSearch* form = view ? CVExploreViewSearch::MakeInExploreFrame(frame) : nullptr;
        CVExploreToolBarSearch* toolBar = form ? form->GetSearchToolBar() : nullptr;
        if (view && !toolBar) {
            std::fprintf(stderr, "no search form with its toolbar\n");
            ok = false;
        }
        std::unique_ptr<CFormSearch> formSearch;
        std::unique_ptr<CConsoleSearch> search;
        if (toolBar) {
            formSearch = std::make_unique<CFormSearch>(*form, *toolBar);
            search = std::make_unique<CConsoleSearch>(*formSearch);
            if (!formSearch->CanRun()) {
                std::fprintf(stderr, "the search form does not reach its explore frame\n");
                ok = false;
            }
        }

        std::printf("explorer's search of two servers against the client library, best of %zu runs\n", g_runs);
        std::printf("  the search starts from the search toolbar through the search form\n");
        ok = ok && MeasureBoth("", *search, *view, password);
        if (ok) {
            // The same servers with this process's naming service routed to the engine service.
            kez::bench::CBenchService service;
            std::string problem;
            ok = service.Start(std::filesystem::path(KEZ_BENCH_CACHE_DIR) / "naming", home / "service", problem);
            if (ok) {
                kez::rpc::EngineConnector::SetRoute("LOCALHOST", service.Endpoint());
                ok = MeasureBoth(" through the engine service", *search, *view, password);
                kez::rpc::EngineConnector::SetRoute("LOCALHOST", std::nullopt);
            } else {
                std::fprintf(stderr, "%s\n", problem.c_str());
            }
        }

        search.reset();
        formSearch.reset();
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return ok ? 0 : 1;
}
