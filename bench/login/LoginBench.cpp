// Logging in through the login dialog of the started console: from showing it for the
// demo server (which connects) and pressing Login until the server's caches are loaded,
// against the same connect, login and cache loads in a plain loop in the same run. The
// longest stall of the GUI thread during the dialog's logins is printed beside them, with its
// target.
#include "DemoServer.h"
#include "app/Startup.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/TextConversion.h"
#include "gui/login/DlgLogin.h"
#include "gui/login/LoginApp.h"
#include "gui/platform/ui/Edit.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "support/BenchOptions.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Server creation, the dialog and the plain loop all use this port, so both benchmarks reach the
// same server.
constexpr std::uint16_t kPort = 19396;
// Upper bound for the dialog's mean time divided by the plain loop's. The mean must also stay
// under kTargetSeconds.
constexpr double kTargetRatio = 1.5;
constexpr double kTargetSeconds = 1.0;
constexpr double kStallTargetSeconds = 0.1;
constexpr std::uint32_t kLoginMask = 0x43F;
const wchar_t kServer[] = L"Demo";
// The demo user make run logs in as.
const wchar_t kUser[] = L"anna";

// Iterations of each benchmark: by default five dialog logins, then five plain ones.
std::size_t g_logins = 5;
std::string g_password;
std::filesystem::path g_home;

// A private home for everything the run writes; removed at the end.
bool MakeHome()
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array, and it holds
    // the real path afterwards.
    char pattern[] = "/tmp/kez-bench-login-XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    g_home = pattern;
    const std::pair<const char*, const char*> folders[] = {
        {"XDG_DATA_HOME", "data"},      {"XDG_CONFIG_HOME", "config"},        {"XDG_CACHE_HOME", "cache"},
        {"XDG_RUNTIME_DIR", "runtime"}, {"KEZ_LOCAL_MACHINE_DIR", "machine"}, {"KEZ_NAMING_ROOT", "naming"},
    };
    ::setenv("HOME", g_home.c_str(), 1);
    // The environment has to be in place before the server, Qt and the application start, which is
    // why main calls this function before any of them.
    for (const auto& [name, folder] : folders) {
        std::filesystem::create_directories(g_home / folder);
        ::setenv(name, (g_home / folder).c_str(), 1);
    }
    // The XDG rules ask for a runtime directory that only its owner can use. Of the settings
    // below, the Qt platform is not overwritten, so a caller can still choose another one.
    std::filesystem::permissions(g_home / "runtime", std::filesystem::perms::owner_all);
    ::setenv("KEZ_KEY_STORE", "file", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return true;
}

// A random password of this run only; it is never printed.
std::string MakePassword()
{
    std::random_device device;
    std::string password;
    const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // sizeof counts the closing zero byte, so one is taken off: the index runs from 0 to 35.
    for (int i = 0; i < 24; ++i)
        password += digits[device() % (sizeof digits - 1)];
    return password;
}

// Creates the server, then logs in to it as Administrator to fill it with demo data. It must run
// after MakePassword, whose result becomes the server's password.
bool MakeDemoServer()
{
    CVDBConstants::DBERROR error;
    if (!kez::engine::ServerConnector::CreateServer({"LOCALHOST", "Demo", kPort, g_password}, error))
        return false;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    if (!kez::engine::ServerConnector::Connect("LOCALHOST", "Demo", kPort, engine, error))
        return false;
    kez::engine::SessionId session = 0;
    kez::engine::SessionOpenRequest request;
    request.appName = "bench";
    kez::engine::UserRecord user;
    if (!engine->OpenSession(request, session, error) ||
        !engine->Login(session, "Administrator", g_password, user, error))
        return false;
    kez::qzserver::DemoServer::SSummary summary;
    std::string step;
    // The result is kept rather than returned at once, so the session is closed whether or not the
    // filling worked.
    const bool filled = kez::qzserver::DemoServer::Fill(*engine, session, g_password, summary, step, error);
    engine->CloseSession(session, true);
    return filled;
}

// Takes the first registered server and looks its id up by display name. The callers read 0 as
// "nobody is logged in".
unsigned short DemoServerId()
{
    CKezDbServer* first = CKezDbServers::Instance()->GetFirstServer();
    return first ? CKezDbServers::Instance()->GetServerIdByName(CKezDbServerBase::GetDisplayName(first)) : 0;
}

// The longest gap between two ticks of a 5 ms timer of the GUI thread.
class CStallWatch
{
public:
    // A tick can only arrive when the GUI thread handles events. If something blocks the thread
    // for 80 ms, the next tick comes about 80 ms after the last one, and that gap is the stall. An
    // idle thread still shows gaps of about 5 ms.
    CStallWatch()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    // The clock and m_last restart together, while m_longest is kept, so the result is the maximum
    // over all the logins and not just the last.
    void Start()
    {
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void Stop()
    {
        m_timer.stop();
        // Counts the open gap since the last tick too: with a tick at 900 ms and a stop at 960 ms,
        // these 60 ms would otherwise be lost.
        m_longest = std::max(m_longest, m_clock.nsecsElapsed() - m_last);
    }
    double LongestSeconds() const { return static_cast<double>(m_longest) / 1e9; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Benchmark functions receive only their State, so main hands them its watch through this pointer,
// which is valid only while the benchmarks run.
CStallWatch* g_stalls = nullptr;
// The dialog's two phases, summed over its logins: showing it (which connects) and Login
// until the caches are loaded.
double g_showSeconds = 0;
double g_okSeconds = 0;
std::size_t g_dialogLogins = 0;

void BM_LoginDialog(benchmark::State& state)
{
    CDlgLogin* dialog = CDlgLogin::GetLoginDialog();
    if (!dialog) {
        state.SkipWithError("no login dialog");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        g_stalls->Start();
        dialog->ShowDialogFor(L"LOCALHOST", kServer, kUser, kPort);
        // The cast gives null both for a missing control and for one of another type.
        auto* password = dynamic_cast<CEdit*>(dialog->GetDlgItem(CDlgLogin::IDC_EDT_PASSWORD));
        if (!password) {
            state.SkipWithError("no password field");
            return;
        }
        password->SetWindowText(kez::utils::FromUtf8(g_password).c_str());
        // Login answers only an active dialog, as a click gives it.
        if (QWidget* widget = dialog->GetWidget()) {
            widget->activateWindow();
            QApplication::setActiveWindow(widget);
            // The limit of 100 rounds keeps a widget that never becomes active from hanging the
            // run. This wait counts towards the showing phase.
            for (int i = 0; i < 100 && !widget->isActiveWindow(); ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        const auto ok = std::chrono::steady_clock::now();
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgLogin::IDC_PB_LOGIN, 0), 0);
        // The login runs on its job while the GUI thread turns.
        while (dialog->IsLoginRunning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const unsigned short id = DemoServerId();
        // The end of the login job does not say whether it succeeded. An id and loaded caches do,
        // and with id 0 the load is not tried.
        const bool loaded = id != 0 && KezServerData::LoadNameCaches(id);
        QCoreApplication::processEvents();
        g_stalls->Stop();
        const auto end = std::chrono::steady_clock::now();
        // The benchmark uses manual time, so this value is what gets reported. The log-off below
        // comes after the end mark and is not measured.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        g_showSeconds += std::chrono::duration<double>(ok - start).count();
        g_okSeconds += std::chrono::duration<double>(end - ok).count();
        ++g_dialogLogins;
        if (!loaded) {
            state.SkipWithError("the dialog did not log in");
            return;
        }
        // Logs off after every pass, so that the next one has to connect and log in again.
        kez::login::GetKezDbManagerApp().LogOffServer(id, false, false);
    }
}

void BM_PlainLoop(benchmark::State& state)
{
    const std::string password = g_password;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The registry is given a raw pointer to this object, so it must be unregistered before
        // the end of the loop body destroys it.
        auto connection = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        bool ok = connection->OpenServerAny(kServer, L"LOCALHOST", kPort) &&
                  connection->DoLogin(kUser, kez::utils::FromUtf8(password));
        const unsigned short id = ok ? CKezDbServers::Instance()->RegisterServer(connection.get()) : 0;
        // From here ok covers the whole chain: a failed connect or login leaves id at 0, and
        // neither attach nor load is tried.
        ok = id != 0 && KezServerData::AttachServer(*connection, id) && KezServerData::LoadNameCaches(id);
        // Set before the clean-up, which is thus left out of the time, as the log-off is in the
        // dialog's benchmark.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Tests id and not ok: a connection that was registered but failed to attach or load must
        // be taken out as well.
        if (id != 0) {
            // As a log-off does: the server's pooled sessions go with it.
            for (CVExecuteSessions* pool : {KezServers::GetExecuteSessions(), KezServers::GetWorkSessions()})
                if (pool)
                    pool->RemoveSessionsOfServer(id, false);
            KezServerData::DetachServer(*connection, id);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
        }
        if (!ok) {
            state.SkipWithError("the plain login failed");
            return;
        }
    }
}

// Prints the usual console table and also keeps the mean seconds of both benchmarks for main's
// verdict.
class CFigureReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // A run that failed leaves its figure at 0.
            if (run.error_occurred || run.iterations == 0)
                continue;
            // With manual time this total is the sum of the reported iteration times: 1.5 s over 5
            // iterations gives 0.3 s.
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            // Searches for a part of the name because the library appends suffixes such as the
            // iteration count.
            if (run.benchmark_name().find("LoginDialog") != std::string::npos)
                dialogSeconds = seconds;
            else if (run.benchmark_name().find("PlainLoop") != std::string::npos)
                plainSeconds = seconds;
        }
    }
    double dialogSeconds = 0;
    double plainSeconds = 0;
};

} // namespace

int main(int argc, char** argv)
{
    // Must come before the registrations below, which copy g_logins.
    kez::bench::ReadSizeOptions(argc, argv, {{"--logins=", "KEZ_BENCH_LOGINS", [](std::size_t n) { g_logins = n; }}});
    if (!MakeHome()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    g_password = MakePassword();
    if (!MakeDemoServer()) {
        std::fprintf(stderr, "cannot make the demo server\n");
        return 1;
    }

    // Qt sees only the program name, and the benchmark options stay in argv for the library.
    // QApplication keeps references to both variables, so they must outlive it.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    auto app = std::make_unique<CKezDbManagerShellApp>();
    app->AttachToUiThread();
    kez::app::InstallSeams(*app);
    if (!app->InitInstance()) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }
    // The dialog's broadcast search waits "ReceiveUDPTimeout" for answers from the network
    // (500 ms by default), a wait the setting chooses and no work of the login: the figures
    // measure the login with a search that waits for none.
    {
        CRegistryUtilityCU terminals(GetRegistryRootKeyPath() + L"\\options\\terminals\\general");
        terminals.WriteInt(L"ReceiveUDPTimeout", 0, false, false);
    }

    // Built after QApplication, because its timer needs the GUI thread's event handling.
    CStallWatch stalls;
    g_stalls = &stalls;

    // The fixed count stops the library from choosing its own number of iterations.
    benchmark::RegisterBenchmark("BM_LoginDialog", BM_LoginDialog)
        ->UseManualTime()
        ->Iterations(static_cast<benchmark::IterationCount>(g_logins))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PlainLoop", BM_PlainLoop)
        ->UseManualTime()
        ->Iterations(static_cast<benchmark::IterationCount>(g_logins))
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    CFigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double ratio = reporter.plainSeconds > 0 ? reporter.dialogSeconds / reporter.plainSeconds : 0;
    // With a plain mean of 200 ms, a dialog mean of 280 ms gives 1.4 and meets the target, while
    // 320 ms gives 1.6 and misses it. A dialog figure of 0 means no valid run and never counts as
    // met.
    const bool met = reporter.dialogSeconds > 0 && ratio <= kTargetRatio && reporter.dialogSeconds < kTargetSeconds;
    std::printf("login through the dialog until the caches are loaded: %.1f ms (plain connect, login and loads: "
                "%.1f ms), ratio %.2f (target at most %.1f and under %.0f s): %s\n",
                reporter.dialogSeconds * 1e3, reporter.plainSeconds * 1e3, ratio, kTargetRatio, kTargetSeconds,
                met ? "met" : "MISSED");
    if (g_dialogLogins > 0)
        std::printf("of which showing the dialog (connecting): %.1f ms, Login until the caches are loaded: %.1f ms\n",
                    g_showSeconds / static_cast<double>(g_dialogLogins) * 1e3,
                    g_okSeconds / static_cast<double>(g_dialogLogins) * 1e3);
    // Without any dialog login the stall would be 0, so the verdict below also asks for at least
    // one.
    const double stall = stalls.LongestSeconds();
    std::printf("longest GUI-thread stall during the dialog's logins: %.1f ms (target under %.0f ms): %s\n",
                stall * 1e3, kStallTargetSeconds * 1e3,
                g_dialogLogins > 0 && stall < kStallTargetSeconds ? "met" : "MISSED");

    g_stalls = nullptr;
    app->m_pMainWnd->DestroyWindow();
    // The frame's end posts the last of its own deletions: run them before the application goes.
    QCoreApplication::processEvents();
    // processEvents does not deliver deferred deletions here, so they are sent explicitly while
    // the application object still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app->ExitInstance();
    kez::app::RemoveSeams();
    app.reset();
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing at the end of the run.
    std::filesystem::remove_all(g_home, ignored);
    // A missed target shows only in the printed text. The exit code 1 above is for a failed
    // set-up.
    return 0;
}
