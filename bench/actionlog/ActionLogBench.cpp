// Check-out and then check-in of the files of one folder of an embedded server in the
// action-log windows of the check-out and check-in workers on the offscreen platform, against the same client-library
// calls (CVDBFile::CheckOut, CheckIn) in a plain loop on the work-pool session that the windows' runs borrow. The
// window is timed from its action button to the end of its run; adding the entries is not timed. The folder (10,000
// files by default, --files=N or KEZ_BENCH_ACTIONLOG_FILES) is made once with the synthetic tree of the server tool and
// kept in the build tree between runs; each start of the program works on a copy of that server, removed when it ends,
// so that the versions and history the runs add do not pile up in the cached one.
//
// Figures: the window's time over the library's (target at most 1.5x), the time the window
// adds per entry, the longest GUI-thread stall during the runs (target 100 ms), the
// allocator's bytes per entry, and the window's growth during the runs beside the bytes of
// the texts its entries got (the heap's growth less what SQLite took for the embedded server's
// caches meanwhile, printed beside it).
//
// Then a delete of as many files, all selected in the folders-and-files list of an explorer,
// through "Delete..." (the delete worker's window for the selection, folder links), while the
// application's idle processing hands the server's notifications to the list as the program's
// loop does. The files are made for the run in a folder of their own. Figures: the run's time,
// the longest GUI-thread stall from the action button until the list is empty (target 100 ms),
// and how long after the run's end the list is empty (target 1 s).

#include "gui/shell/FakeMainFrame.h"
#include "support/BenchHome.h"
#include "support/BenchOptions.h"
#include "support/BenchRunCopy.h"
#include "support/BenchSyntheticServer.h"
#include "support/BenchWindowWaits.h"

#include "app/Startup.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ActionLogDeleteItems.h"
#include "gui/actionlog/ActionLogWorkerDeleteRowFiles.h"
#include "gui/actionlog/ActionLogWorkersFileHolds.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/explore/list/ExploreView.h"
#include "gui/platform/ui/IdleDriver.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <malloc.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kPort = 19397;
constexpr std::uint32_t kLoginMask = 0x43F;
constexpr double kTargetRatio = 1.5;
constexpr double kTargetStall = 0.100;
constexpr double kTargetListAfterRun = 1.0;
constexpr const char* kProject = "Synthetic";
// Request of the enumeration: UUID, name, type and size.
constexpr std::uint32_t kRequest = 0x1B;
// The files made for the delete: scenes.
constexpr std::uint16_t kDeleteType = 48;

std::size_t g_files = 10000;
std::filesystem::path g_home;
// The server the runs work on: this start's copy of the cached one.
std::string g_server;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::string ServerName()
{
    return "Check" + std::to_string(g_files);
}

// The longest gap between two ticks of a 5 ms timer of the GUI thread.
class CStallWatch
{
public:
    CStallWatch()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    }
    void Start()
    {
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void Stop()
    {
        Tick();
        m_timer.stop();
    }
    double Longest() const { return static_cast<double>(m_longest) / 1e9; }

private:
    void Tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Serves the GUI thread as its event loop does, sleeping until an event comes (a 5 ms timer
// wakes it at the latest), so the run's thread does not compete with a spinning loop.
bool WaitFor(const std::function<bool()>& done, double seconds)
{
    return kez::bench::WaitFor(done, seconds, 5);
}

struct SFigures
{
    double library = 0;
    double window = 0;
    double stall = 0;
    double bytesPerEntry = 0;
    double growth = 0;
    // What the embedded server's SQLite caches took meanwhile, left out of the growth.
    double storeGrowth = 0;
    double textBytes = 0;
    std::size_t entries = 0;
    std::uint64_t failed = 0;
};

bool RunWindow(std::uint16_t serverId, bool checkOut, const std::vector<CRow*>& rows, CStallWatch& stalls, SFigures& f)
{
    malloc_trim(0);
    const std::size_t beforeAdd = HeapInUse();
    CDlgActionLog* window =
        checkOut ? CActionLogWorkerCheckOutRowFiles::OpenActionLog(serverId, rows, nullptr, false, nullptr)
                 : CActionLogWorkerCheckInRowFiles::OpenActionLog(serverId, rows, nullptr, false, nullptr);
    // The window adds large lists in slices on later turns of the loop.
    if (!window || !WaitFor([&] { return !window->IsAddingEntries(); }, 600))
        return false;
    const std::size_t entries = window->GetEntryCount();
    f.entries = entries;
    f.bytesPerEntry = std::max(f.bytesPerEntry, static_cast<double>(HeapInUse() - beforeAdd) /
                                                    static_cast<double>(std::max<std::size_t>(1, entries)));
    WaitFor([] { return false; }, 0.05);

    const std::size_t beforeRun = HeapInUse();
    const sqlite3_int64 storeBefore = sqlite3_memory_used();
    stalls.Start();
    const auto start = Clock::now();
    window->OnAction();
    const bool ended = WaitFor(
        [&] {
            return !window->IsRunning() && window->GetProcessedTotal() == entries &&
                   window->GetCancelButton().IsWindowEnabled();
        },
        600);
    f.window += Since(start);
    stalls.Stop();
    f.stall = std::max(f.stall, stalls.Longest());
    // The server's change notifications of the run wait in the GUI thread's queue; they are
    // the server's, not the window's, so they are handled before the heap is read.
    WaitFor([] { return false; }, 0.2);
    const double store = static_cast<double>(sqlite3_memory_used() - storeBefore);
    f.storeGrowth += store;
    f.growth += static_cast<double>(HeapInUse()) - static_cast<double>(beforeRun) - store;
    f.failed += window->GetFailedTotal();
    for (std::size_t i = 0; i < entries; ++i) {
        const CDlgActionLog::CRowForActionLog* entry = window->GetEntryAt(i);
        f.textBytes += static_cast<double>(
            (entry->GetText(CDlgActionLog::eColInfo).size() + entry->GetText(CDlgActionLog::eColErrorCode).size()) *
            sizeof(wchar_t));
    }
    window->DestroyWindow();
    WaitFor([] { return false; }, 0.05);
    return ended;
}

struct SDeleteFigures
{
    std::size_t entries = 0;
    double run = 0;
    double stall = 0;
    double listAfterRun = 0;
};

// An administrator's session on the bench's server, beside the console's.
class CAdminSession
{
public:
    explicit CAdminSession(const std::string& password)
    {
        kez::engine::SessionOpenRequest request;
        request.appName = "bench";
        kez::engine::UserRecord user;
        if (!kez::engine::ServerConnector::Connect("LOCALHOST", g_server, kPort, m_engine, error) ||
            !m_engine->OpenSession(request, m_session, error) ||
            !m_engine->Login(m_session, "Administrator", password, user, error))
            std::fprintf(stderr, "no engine session: %s\n", error.GetText().c_str());
        else
            m_open = true;
    }
    ~CAdminSession()
    {
        if (m_engine && m_session)
            m_engine->CloseSession(m_session, true);
    }
    CAdminSession(const CAdminSession&) = delete;
    CAdminSession& operator=(const CAdminSession&) = delete;

    bool IsOpen() const { return m_open; }
    kez::engine::IServerEngine& Engine() { return *m_engine; }
    kez::engine::SessionId Id() const { return m_session; }
    CVDBConstants::DBERROR error;

private:
    std::shared_ptr<kez::engine::IServerEngine> m_engine;
    kez::engine::SessionId m_session = 0;
    bool m_open = false;
};

// The files to delete, in a new folder at the top level; its UUID, null on failure.
CUUID MakeFilesToDelete(CAdminSession& admin)
{
    CUUID folder;
    const std::string name =
        "Delete " + std::to_string(::getpid()) + "-" + std::to_string(Clock::now().time_since_epoch().count());
    std::vector<kez::engine::NewFileRecord> files(g_files);
    for (std::size_t i = 0; i < g_files; ++i) {
        files[i].name = "d" + std::to_string(100000000 + i).substr(1) + ".scn";
        files[i].type = kDeleteType;
        files[i].size = 1000 + i;
    }
    std::vector<CUUID> made;
    if (!admin.Engine().AddContainer(admin.Id(), CUUID(), name, 1, folder, admin.error) ||
        !admin.Engine().AddFiles(admin.Id(), folder, files, made, admin.error) || made.size() != g_files) {
        std::fprintf(stderr, "no files to delete: %s\n", admin.error.GetText().c_str());
        return CUUID();
    }
    return folder;
}

// The files all selected in the explorer's list, deleted through the delete worker's window.
bool MeasureDelete(CKezDbManagerShellApp& app, CVExploreView& view, CKezDbServer& connection, std::uint16_t serverId,
                   const std::string& password, SDeleteFigures& f)
{
    CAdminSession admin(password);
    const CUUID folder = admin.IsOpen() ? MakeFilesToDelete(admin) : CUUID();
    if (folder.IsNull())
        return false;
    // The server's notifications reach the list through the server's data, handed on by the
    // application's idle processing as its loop runs it.
    if (!KezServerData::AttachServer(connection, serverId)) {
        std::fprintf(stderr, "the server's data could not be attached\n");
        return false;
    }
    kez::ui::IdleDriver idle(&app);
    CVListCtrl& list = view.GetListCtrl();
    view.LoadInternal(serverId, folder, true, false, false, 4, 4);
    bool ok = WaitFor([&] { return !view.IsLoading(); }, 120) && list.GetRowCount() == g_files;
    CDlgActionLog* window = nullptr;
    if (ok) {
        list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
        window = CActionLogWorkerDeleteRowFiles::OpenActionLogForSelection(serverId, &list, -1, nullptr, false, nullptr,
                                                                           kez::actionlog::eDeleteFolderLinks);
        ok = window != nullptr && WaitFor([&] { return !window->IsAddingEntries(); }, 600) &&
             window->GetEntryCount() == g_files;
    }
    if (ok) {
        f.entries = window->GetEntryCount();
        WaitFor([] { return false; }, 0.05);
        CStallWatch stalls;
        stalls.Start();
        const auto start = Clock::now();
        window->OnAction();
        ok = WaitFor(
            [&] {
                return !window->IsRunning() && window->GetProcessedTotal() == f.entries &&
                       window->GetCancelButton().IsWindowEnabled();
            },
            600);
        f.run = Since(start);
        const auto end = Clock::now();
        ok = ok && WaitFor([&] { return list.GetRowCount() == 0; }, 600);
        f.listAfterRun = Since(end);
        stalls.Stop();
        f.stall = stalls.Longest();
        ok = ok && window->GetFailedTotal() == 0;
    }
    if (window)
        window->DestroyWindow();
    view.ClearServer(serverId);
    WaitFor([] { return false; }, 0.05);
    KezServerData::DetachServer(connection, serverId);
    admin.Engine().Remove(admin.Id(), folder, CUUID(), admin.error);
    return ok;
}

bool Measure(CKezDbManagerShellApp& app, const kez::test::FakeMainFrame::Record& record, const std::string& password,
             SFigures& f, SDeleteFigures& deletes)
{
    auto connection =
        std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                       static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
    const std::wstring name = kez::utils::FromUtf8(g_server);
    if (!connection->OpenServerAny(name, L"LOCALHOST", kPort) ||
        !connection->DoLogin(L"Administrator", kez::utils::FromUtf8(password))) {
        std::fprintf(stderr, "no login on %ls\n", name.c_str());
        return false;
    }
    if (!app.AddToAvailableServers(connection.get(), false) || record.attached.empty() || record.attached.back() == 0) {
        std::fprintf(stderr, "the server could not be added\n");
        return false;
    }
    const std::uint16_t serverId = record.attached.back();
    const CUUID folder = connection->GetUuidFolder((std::string("/") + kProject + "/batch_000001").c_str());
    if (folder.IsNull())
        return false;
    std::vector<CRowFiles> files;
    files.reserve(g_files);
    struct SCollect
    {
        std::uint16_t serverId;
        std::vector<CRowFiles>& files;
    } collected{serverId, files};
    const auto collect = [](const char*, const VDBFD* record, void* userData) {
        auto* into = static_cast<SCollect*>(userData);
        if (record)
            into->files.emplace_back(into->serverId, record->uuid, kez::utils::FromUtf8(record->name), record->type,
                                     record->size, false);
        return true;
    };
    if (connection->EnumTree(folder, +collect, &collected, kRequest, 4, 0, nullptr) < 0 || files.size() != g_files) {
        std::fprintf(stderr, "the folder holds %zu files, not %zu\n", files.size(), g_files);
        return false;
    }

    // The library alone, on a session of the work pool as the workers borrow it: made here, so
    // the windows' runs borrow this same session again.
    CVExecuteSessions* pool = KezServers::GetWorkSessions();
    CKezDbServerBase* session = pool ? pool->Acquire(L"bench", serverId, false, connection.get(), nullptr, nullptr,
                                                     nullptr, true, CVExecuteSessions::kNoTryLimit)
                                     : nullptr;
    if (!session) {
        std::fprintf(stderr, "no session of the work pool\n");
        return false;
    }
    const auto start = Clock::now();
    bool ok = true;
    for (bool checkOut : {true, false}) {
        for (const CRowFiles& row : files) {
            CVDBFile file(session);
            ok = (checkOut ? file.CheckOut(row.GetUUID()) : file.CheckIn(row.GetUUID())) && ok;
        }
    }
    f.library = Since(start);
    pool->Release(&session);
    if (!ok) {
        std::fprintf(stderr, "the library's check-out or check-in failed\n");
        return false;
    }

    // The notifications of the loop's changes reach the GUI thread before the windows run.
    WaitFor([] { return false; }, 2.0);

    std::vector<CRow*> rows;
    for (CRowFiles& row : files)
        rows.push_back(&row);
    CStallWatch stalls;
    ok = RunWindow(serverId, true, rows, stalls, f) && RunWindow(serverId, false, rows, stalls, f) && f.failed == 0;

    // The explorer sits in a main frame of its own beside the stand-in main window; it goes
    // after the server, which a main frame that goes would log off.
    auto* mainFrame = new CMainFrame;
    CVExploreView* view = nullptr;
    if (mainFrame->LoadMainFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        mainFrame->MoveWindow(0, 0, 1280, 900);
        mainFrame->ShowWindow(SW_SHOW);
        view = CVExploreView::GetFromFrame(mainFrame->GetExploreFrame());
    }
    if (ok && (!view || !MeasureDelete(app, *view, *connection, serverId, password, deletes))) {
        std::fprintf(stderr, "the delete did not complete\n");
        ok = false;
    }
    CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
    if (mainFrame->GetSafeHwnd())
        mainFrame->DestroyWindow();
    WaitFor([] { return false; }, 0.05);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv, {SSizeOption{"--files=", "KEZ_BENCH_ACTIONLOG_FILES", [](std::size_t n) { g_files = n; }}});
    g_home = kez::bench::MakeBenchHome("actionlog", KEZ_BENCH_CACHE_DIR);
    if (g_home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    kez::bench::CBenchRunCopy copy;
    if (!kez::bench::EnsureSyntheticServer(ServerName(), kPort, password, kProject, g_files) ||
        !copy.Make(ServerName(), kPort))
        return 1;
    g_server = copy.Name();

    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    auto app = std::make_unique<CKezDbManagerShellApp>();
    app->AttachToUiThread();
    kez::app::InstallSeams(*app);
    kez::test::FakeMainFrame::Record record;
    const kez::shell::MainFrameFactory previousFactory =
        kez::shell::SetMainFrameFactory([&record]() -> std::unique_ptr<kez::shell::IMainFrameForApp> {
            return std::make_unique<kez::test::FakeMainFrame>(record);
        });
    if (!app->InitInstance()) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }

    SFigures f;
    SDeleteFigures deletes;
    const bool ok = Measure(*app, record, password, f, deletes);
    if (ok) {
        const double entries = static_cast<double>(std::max<std::size_t>(1, f.entries));
        const double ratio = f.library > 0 ? f.window / f.library : 0;
        std::printf("check-out then check-in of %zu files in an action-log window against the client library\n",
                    f.entries);
        std::printf("  %-44s %10.1f ms  (library %.1f ms)\n", "window runs (action button to end of run)",
                    f.window * 1e3, f.library * 1e3);
        std::printf("  %-44s %10.2fx  (target <= %.1fx)  %s\n", "window / library", ratio, kTargetRatio,
                    ratio <= kTargetRatio ? "met" : "MISSED");
        std::printf("  %-44s %10.1f us\n", "time the window adds per entry",
                    (f.window - f.library) / (2.0 * entries) * 1e6);
        std::printf("  %-44s %10.1f ms  (target <= %.1f ms)  %s\n", "longest GUI stall during the runs", f.stall * 1e3,
                    kTargetStall * 1e3, f.stall <= kTargetStall ? "met" : "MISSED");
        std::printf("  %-44s %10.1f B\n", "allocator bytes per entry", f.bytesPerEntry);
        std::printf("  %-44s %10.1f KiB  (target <= entries' texts %.1f KiB)  %s\n", "window's growth during the runs",
                    f.growth / 1024.0, f.textBytes / 1024.0, f.growth <= f.textBytes ? "met" : "MISSED");
        std::printf("  %-44s %10.1f KiB  (the server's, left out of the growth)\n",
                    "embedded server's SQLite caches meanwhile", f.storeGrowth / 1024.0);
        std::printf("delete of %zu files selected in the folders-and-files list (\"Delete...\")\n", deletes.entries);
        std::printf("  %-44s %10.1f ms\n", "delete run (action button to end of run)", deletes.run * 1e3);
        std::printf("  %-44s %10.1f ms  (target <= %.1f ms)  %s\n", "longest GUI stall until the list is empty",
                    deletes.stall * 1e3, kTargetStall * 1e3, deletes.stall <= kTargetStall ? "met" : "MISSED");
        std::printf("  %-44s %10.1f ms  (target <= %.1f ms)  %s\n", "list empty after the run's end",
                    deletes.listAfterRun * 1e3, kTargetListAfterRun * 1e3,
                    deletes.listAfterRun <= kTargetListAfterRun ? "met" : "MISSED");
    } else {
        std::fprintf(stderr, "the runs did not complete\n");
    }

    if (app->m_pMainWnd)
        app->m_pMainWnd->DestroyWindow();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app->ExitInstance();
    kez::app::RemoveSeams();
    app.reset();
    kez::shell::SetMainFrameFactory(previousFactory);
    copy.Remove();
    std::error_code ignored;
    std::filesystem::remove_all(g_home, ignored);
    return ok ? 0 : 1;
}
