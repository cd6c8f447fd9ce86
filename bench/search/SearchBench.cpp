// The explorer's search of two embedded servers at once on the offscreen platform, against the
// client library's own time for the same two searches in the same run. The servers hold
// 1,000,000 and 200,000 files (the synthetic tree of the server tool, made once and kept in the
// build tree between runs); the name pattern matches the files whose index ends in 7, a tenth of
// them.
//
// The library's time: both searches with the same filter one after the other on a session of
// each server (Start, IsDone polled, EnumResult until it hands over nothing).
//
// Then the same through the engine service (`qzserver serve` of the same servers, over TLS on
// loopback): the console and the library both go over the network, with the same figures.
//
// Sizes from --large=N and --small=N (KEZ_BENCH_SEARCH_LARGE, KEZ_BENCH_SEARCH_SMALL); runs
// from --runs=K (default 2, the best counts).

#include "gui/shell/FakeMainFrame.h"
#include "support/BenchGuiMeters.h"
#include "support/BenchHome.h"
#include "support/BenchOptions.h"
#include "support/BenchService.h"
#include "support/BenchSyntheticServer.h"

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
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kPort = 19399;
constexpr std::uint32_t kLoginMask = 0x43F;
constexpr const char* kProject = "Synthetic";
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

std::string ServerName(std::size_t files)
{
    return "Search" + std::to_string(files);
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
    QTimer wake;
    wake.start(5);
    const auto start = Clock::now();
    while (!done()) {
        if (Since(start) > seconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A logged-in connection to one server, registered and attached as a login does.
class CServer
{
public:
    bool Open(std::size_t files, const std::string& password)
    {
        m_files = files;
        m_connection = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        const std::wstring name = kez::utils::FromUtf8(ServerName(files));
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

struct SFigures
{
    double library = 1e9;
    // Per server of the library's best run, the larger server first.
    SLibrarySearch libraryLarge;
    SLibrarySearch librarySmall;
};

// The records the console's threads ask for: what a result row always shows.
constexpr std::uint32_t kRequest = eRequestName | eRequestType | eRequestFolderLinks | eRequestSize |
                                   eRequestDateModified | eRequestModifiedBy | eRequestDateCreated | eRequestOwner |
                                   eRequestAccessRights | eRequestChecksum;

bool Measure(CServer& large, CServer& small, SFigures& figures)
{
    for (std::size_t run = 0; run < g_runs; ++run) {
        SLibrarySearch first;
        SLibrarySearch second;
        const auto start = Clock::now();
        if (!LibrarySearch(large.Connection(), kRequest, first) || !LibrarySearch(small.Connection(), kRequest, second))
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
    }
    return true;
}

void PrintLibrary(const char* name, std::size_t files, const SLibrarySearch& search)
{
    std::printf("  %-44s %10.1f ms  (search %.1f ms; %zu of %zu files, %.1f %%)\n", name, search.total * 1e3,
                search.search * 1e3, search.found, files,
                files > 0 ? 100.0 * static_cast<double>(search.found) / static_cast<double>(files) : 0.0);
}

void Print(const char* how, const CServer& large, const CServer& small, const SFigures& f)
{
    std::printf("\nname search \"%s\" of %zu and %zu files%s:\n", kPattern, large.Files(), small.Files(), how);
    PrintLibrary("library, larger server", large.Files(), f.libraryLarge);
    PrintLibrary("library, smaller server", small.Files(), f.librarySmall);
    std::printf("  %-44s %10.1f ms\n", "library, both one after the other", f.library * 1e3);
}

bool MeasureBoth(const char* how, const std::string& password)
{
    CServer large;
    CServer small;
    if (!large.Open(g_large, password) || !small.Open(g_small, password))
        return false;
    SFigures figures;
    if (!Measure(large, small, figures)) {
        std::fprintf(stderr, "the searches%s did not complete\n", how);
        return false;
    }
    Print(how, large, small, figures);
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
        if (!kez::bench::EnsureSyntheticServer(ServerName(files), kPort, password, kProject, files))
            return 1;

    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    auto app = std::make_unique<CKezDbManagerShellApp>();
    app->AttachToUiThread();
    kez::app::InstallSeams(*app);
    // The application runs with a stand-in main window; the explorer sits in a main frame of
    // its own, as the explorer's tests have it.
    kez::test::FakeMainFrame::Record record;
    const kez::shell::MainFrameFactory previousFactory =
        kez::shell::SetMainFrameFactory([&record]() -> std::unique_ptr<kez::shell::IMainFrameForApp> {
            return std::make_unique<kez::test::FakeMainFrame>(record);
        });
    if (!app->InitInstance()) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }
    auto* mainFrame = new CMainFrame;
    bool ok = mainFrame->LoadMainFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE);
    if (ok) {
        mainFrame->MoveWindow(0, 0, 1280, 900);
        mainFrame->ShowWindow(SW_SHOW);
        WaitFor([] { return false; }, 0.2);
    } else {
        std::fprintf(stderr, "no main frame\n");
    }

    std::printf("explorer's search of two servers against the client library, best of %zu runs\n", g_runs);
    ok = ok && MeasureBoth("", password);
    if (ok) {
        // The same servers with this process's naming service routed to the engine service.
        kez::bench::CBenchService service;
        std::string problem;
        ok = service.Start(std::filesystem::path(KEZ_BENCH_CACHE_DIR) / "naming", home / "service", problem);
        if (ok) {
            kez::rpc::EngineConnector::SetRoute("LOCALHOST", service.Endpoint());
            ok = MeasureBoth(" through the engine service", password);
            kez::rpc::EngineConnector::SetRoute("LOCALHOST", std::nullopt);
        } else {
            std::fprintf(stderr, "%s\n", problem.c_str());
        }
    }

    mainFrame->DestroyWindow();
    if (app->m_pMainWnd)
        app->m_pMainWnd->DestroyWindow();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app->ExitInstance();
    kez::app::RemoveSeams();
    app.reset();
    kez::shell::SetMainFrameFactory(previousFactory);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return ok ? 0 : 1;
}
