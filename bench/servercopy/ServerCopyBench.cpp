// The direct copy of the files of one folder (10,000 of 16 KiB by default, --files=N or
// KEZ_BENCH_SERVERCOPY_FILES) from one embedded server to another through the copy worker's
// action-log window on the offscreen platform, against the calls the window makes per entry
// (the target folder's path, CVDBFile::ServerCopy and both checksums) in a plain loop on
// connections of the same kind. Each copy goes to a new target server, removed afterwards; the
// source is made once and kept in the build tree between runs. The analysis dialog is played
// by the bench: it hands the rows back on the loop's next turn, so adding the entries is the
// worker's and the window's own work.
// The window is timed from its action button to the end of its run.
//
// The same again for the same number of files (--served-files=N or
// KEZ_BENCH_SERVERCOPY_SERVED_FILES) with every server reached through `qzserver serve` of the
// same naming root (over TLS on loopback) instead of embedded.
//
// Figures, for each: the window's time over the loop's (target at most 1.5x), the time the
// window adds per entry, and the longest GUI-thread stall while the entries are added and
// during the run (target 100 ms).

#include "gui/shell/FakeMainFrame.h"
#include "support/BenchGuiMeters.h"
#include "support/BenchHome.h"
#include "support/BenchOptions.h"
#include "support/BenchServerCopy.h"
#include "support/BenchService.h"
#include "support/BenchWindowWaits.h"

#include "app/Startup.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezrpc/EngineConnector.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/actionlog/ActionLogWorkerCopyEtcRowFiles.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/PreparationDialogs.h"
#include "gui/actionlog/ServerCopyOptions.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kPort = 19398;
constexpr double kTargetRatio = 1.5;
constexpr double kTargetStall = 0.100;

std::size_t g_files = 10000;
// The served pass copies the first of them: its calls cross the loopback, so all of them would
// take the bench past its few minutes.
std::size_t g_servedFiles = 10000;
std::filesystem::path g_home;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string SourceName()
{
    return kez::bench::CopySourceName(g_files);
}

bool WaitFor(const std::function<bool()>& done, double seconds)
{
    return kez::bench::WaitFor(done, seconds, 5);
}

// The analysis: one object per row, the options as the bench sets them, reported at once.
class CPlayedAnalysis : public kez::actionlog::IPreparationDialogs
{
public:
    bool CreateOwner(CWnd*, const UINT*, const std::wstring&, const std::uint16_t*, std::uint16_t*,
                     std::vector<CRowFiles*>*, bool) override
    {
        return false;
    }
    bool CreateSetAccess(CWnd*, const UINT*, const std::wstring&, const CAccessRightsTable&, CAccessRightsTable*,
                         std::vector<CRowFiles*>*, bool) override
    {
        return false;
    }
    bool CreateCreateDate(CWnd*, const UINT*, SCreateDateSettings*, std::vector<CRowFiles*>*, bool) override
    {
        return false;
    }
    bool CreateExpirationDate(CWnd*, const UINT*, const std::wstring&, std::int64_t*, std::vector<CRowFiles*>*,
                              bool) override
    {
        return false;
    }
    bool CreatePrepareServerCopy(CWnd* parent, const UINT* message, std::vector<CRowFiles*>* prepared,
                                 const std::uint16_t*, SServerCopyOptions* options, const CUUID*) override
    {
        options->structureMode = CVDBConstants::eServerCopyToTargetFolderOnly;
        options->overwrite = false;
        options->overwriteReferences = false;
        options->useSourceOwner = false;
        for (CRowFiles* row : *prepared)
            row->AddColumn<unsigned>(CActionLogWorkerCopyEtcRowFiles::kColObjects, 1);
        // A dialog reports from its analysis thread some time after it was made, not within
        // the same turn of the loop as the window's opening.
        const HWND window = parent->GetSafeHwnd();
        const UINT id = *message;
        QTimer::singleShot(0, [window, id] { ::PostMessageW(window, id, 1, 0); });
        return true;
    }
};

struct SFigures
{
    std::size_t entries = 0;
    double library = 0;
    double window = 0;
    double addStall = 0;
    double runStall = 0;
    std::uint64_t failed = 0;
};

bool Measure(CKezDbManagerShellApp& app, const kez::test::FakeMainFrame::Record& record, const std::string& password,
             std::size_t count, SFigures& f)
{
    // The loop and the window copy to servers of their own: a target that holds a file's UUID
    // already would keep it rather than copy it again.
    const std::string loopName = "CopyLoop" + std::to_string(::getpid());
    const std::string targetName = "CopyTo" + std::to_string(::getpid());
    CVDBConstants::DBERROR error;
    for (const std::string& name : {loopName, targetName}) {
        if (!kez::engine::ServerConnector::CreateServer({"LOCALHOST", name, kPort, password}, error)) {
            std::fprintf(stderr, "no target server: %s\n", error.GetText().c_str());
            return false;
        }
    }
    std::unique_ptr<CKezDbServer> source = kez::bench::LogInCopyServer(SourceName(), kPort, password);
    std::unique_ptr<CKezDbServer> loopTarget = kez::bench::LogInCopyServer(loopName, kPort, password);
    std::unique_ptr<CKezDbServer> target = kez::bench::LogInCopyServer(targetName, kPort, password);
    if (!source || !loopTarget || !target)
        return false;
    std::uint16_t ids[2] = {};
    for (int i = 0; i < 2; ++i) {
        CKezDbServer* connection = i == 0 ? source.get() : target.get();
        if (!app.AddToAvailableServers(connection, false) || record.attached.empty()) {
            std::fprintf(stderr, "the server could not be added\n");
            return false;
        }
        ids[i] = record.attached.back();
    }
    std::vector<CRowFiles> files;
    if (!kez::bench::CollectCopyFiles(*source, ids[0], g_files, files))
        return false;
    if (count < files.size())
        files.erase(files.begin() + static_cast<std::ptrdiff_t>(count), files.end());
    const CUUID loopFolder = loopTarget->AddFolder(CUUID(), "loop");
    const CUUID windowFolder = target->AddFolder(CUUID(), "window");
    if (loopFolder.IsNull() || windowFolder.IsNull())
        return false;

    // The calls the window makes per entry, on the same connections.
    const auto start = Clock::now();
    bool ok = kez::bench::LibraryServerCopy(*source, *loopTarget, loopFolder, files);
    f.library = Since(start);
    if (!ok)
        return false;
    WaitFor([] { return false; }, 1.0);

    std::vector<CRow*> rows;
    for (CRowFiles& row : files)
        rows.push_back(&row);
    CPlayedAnalysis analysis;
    kez::actionlog::IPreparationDialogs* previous = kez::actionlog::SetPreparationDialogs(&analysis);
    kez::bench::CStallWatch stalls;
    stalls.Start();
    CDlgActionLog* window = CActionLogWorkerCopyEtcRowFiles::OpenActionLog(
        ids[0], rows, ids[1], windowFolder, kez::actionlog::eCopyEtcDuplicate, nullptr, false, nullptr);
    ok = window != nullptr &&
         WaitFor([&] { return window->GetEntryCount() == files.size() && !window->IsAddingEntries(); }, 600);
    f.addStall = stalls.Split();
    stalls.Stop();
    if (ok) {
        f.entries = window->GetEntryCount();
        WaitFor([] { return false; }, 0.05);
        kez::bench::CStallWatch runStalls;
        runStalls.Start();
        const auto run = Clock::now();
        window->OnAction();
        ok = WaitFor(
            [&] {
                return !window->IsRunning() && window->GetProcessedTotal() == f.entries &&
                       window->GetCancelButton().IsWindowEnabled();
            },
            900);
        f.window = Since(run);
        f.runStall = runStalls.Split();
        runStalls.Stop();
        f.failed = window->GetFailedTotal();
        if (f.failed != 0)
            std::fprintf(stderr, "first failure: %ls\n",
                         window->GetEntryAt(0)->GetText(CDlgActionLog::eColInfo).c_str());
    }
    if (window)
        window->DestroyWindow();
    WaitFor([] { return false; }, 0.05);
    kez::actionlog::SetPreparationDialogs(previous);
    for (CKezDbServer* connection : {source.get(), target.get()})
        CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection));
    // The targets go with their copies.
    target.reset();
    loopTarget.reset();
    WaitFor([] { return false; }, 0.05);
    for (const std::string& name : {loopName, targetName})
        if (!kez::engine::ServerConnector::RemoveServer("LOCALHOST", name, error))
            std::fprintf(stderr, "the target server %s stays: %s\n", name.c_str(), error.GetText().c_str());
    return ok && f.failed == 0;
}

} // namespace

int main(int argc, char** argv)
{
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--files=", "KEZ_BENCH_SERVERCOPY_FILES", [](std::size_t n) { g_files = n; }},
         SSizeOption{"--served-files=", "KEZ_BENCH_SERVERCOPY_SERVED_FILES",
                     [](std::size_t n) { g_servedFiles = n; }}});
    g_home = kez::bench::MakeBenchHome("servercopy", KEZ_BENCH_CACHE_DIR);
    if (g_home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    if (!kez::bench::EnsureCopySource(g_files, kPort, password))
        return 1;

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

    const auto print = [](const char* how, const SFigures& f) {
        const double entries = static_cast<double>(std::max<std::size_t>(1, f.entries));
        const double ratio = f.library > 0 ? f.window / f.library : 0;
        const double stall = std::max(f.addStall, f.runStall);
        std::printf("direct copy of %zu files of %zu KiB between two servers %s in the action-log window "
                    "against the client library\n",
                    f.entries, kez::bench::kCopyFileSize / 1024, how);
        std::printf("  %-44s %10.1f ms  (library %.1f ms)\n", "window run (action button to end of run)",
                    f.window * 1e3, f.library * 1e3);
        std::printf("  %-44s %10.2fx  (target <= %.1fx)  %s\n", "window / library", ratio, kTargetRatio,
                    ratio <= kTargetRatio ? "met" : "MISSED");
        std::printf("  %-44s %10.1f us\n", "time the window adds per entry", (f.window - f.library) / entries * 1e6);
        std::printf("  %-44s %10.1f ms  (adding %.1f ms, run %.1f ms; target <= %.1f ms)  %s\n", "longest GUI stall",
                    stall * 1e3, f.addStall * 1e3, f.runStall * 1e3, kTargetStall * 1e3,
                    stall <= kTargetStall ? "met" : "MISSED");
    };
    SFigures embedded;
    bool ok = Measure(*app, record, password, g_files, embedded);
    if (ok)
        print("embedded", embedded);
    else
        std::fprintf(stderr, "the embedded copies did not complete\n");
    // The same servers through the engine service of their naming root.
    kez::bench::CBenchService service;
    std::string problem;
    if (ok && !service.Start(KEZ_BENCH_CACHE_DIR "/naming", g_home / "service", problem)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        ok = false;
    }
    if (ok) {
        kez::rpc::EngineConnector::SetRoute("LOCALHOST", service.Endpoint());
        SFigures served;
        ok = Measure(*app, record, password, g_servedFiles, served);
        kez::rpc::EngineConnector::SetRoute("LOCALHOST", std::nullopt);
        if (ok)
            print("through qzserver serve", served);
        else
            std::fprintf(stderr, "the served copies did not complete\n");
    }

    if (app->m_pMainWnd)
        app->m_pMainWnd->DestroyWindow();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app->ExitInstance();
    kez::app::RemoveSeams();
    app.reset();
    kez::shell::SetMainFrameFactory(previousFactory);
    std::error_code ignored;
    std::filesystem::remove_all(g_home, ignored);
    return ok ? 0 : 1;
}
