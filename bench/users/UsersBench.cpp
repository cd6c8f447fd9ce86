// The user administration windows on the offscreen platform, against the work they cannot do
// without in the same run, on a server of 10,000 users in 200 groups, 5,000 keywords and
// 1,000,000 files of 10 keywords each in folders of 1,000 (generated once and kept in the build
// tree between runs, the server check's benchmark reads it too: support/BenchUsersServer.h):
//
// - the users window of all servers, from the moment it becomes visible until its list holds
//   every user and has painted (target 300 ms);
// - 1,000 user changes made by another engine session, from the first change until the last
//   one shows in the users window's list, against the console's own chain delivering them to a
//   receiver of the server's data without any window (target 1.5 times);
// - the keyword window with object counts, from its open until its list holds every keyword and
//   has painted, against the client library's keyword list with counts (target 1.5 times);
// - the GUI thread's longest stall in each (target 100 ms).
//
// The client library's own delivery of the changes to a session receiving user changes is
// printed beside them. Idle processing drives the console's notification chain, as in the
// program's own event loop.
//
// Sizes from --users=N, --groups=N, --keywords=N, --files=N and --changes=N (KEZ_BENCH_USERS_*);
// runs from --runs=K (default 3), each figure the median of the runs. The program fails when a
// target is missed, except with --smoke (1,000 users in 20 groups, 500 keywords, 1,000 files),
// which only checks that every measurement completes.

#include "support/BenchConsole.h"
#include "support/BenchConsoleServer.h"
#include "support/BenchGuiMeters.h"
#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"
#include "support/BenchUsersServer.h"
#include "support/BenchWindowWaits.h"

#include "base/abstractdata/RowDbUser.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBKeywordTable.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/serverdata/ServerReceivers.h"
#include "base/serverdata/VQZServerChangedUsersEtcReceiverDistributor.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/CbServerBase.h"
#include "gui/platform/ui/IdleDriver.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/users/DlgKeyWords.h"
#include "gui/users/UsersFrame.h"
#include "gui/users/UsersToolBar.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <pthread.h>

#include <algorithm>
#include <atomic>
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

using kez::bench::CEventTimes;
using kez::bench::CloseWindow;
using kez::bench::WaitFor;

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kPort = kez::bench::kUsersPort;

constexpr double kTargetUsersFill = 0.300;
constexpr double kTargetRatio = 1.5;
constexpr double kTargetStall = 0.100;
constexpr double kTimeout = 300;

kez::qzserver::SyntheticUsers::SSizes g_sizes = kez::bench::UsersServerSizes(false);
std::size_t g_changes = 1000;
std::size_t g_runs = 3;
bool g_smoke = false;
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
    return kez::bench::UsersServerName(g_sizes);
}

// A second server of no content but its Administrator: the users window offers all servers
// only while two are logged in.
std::string SecondServerName()
{
    return "UsersSecond";
}

bool EnsureSecondServer(const std::string& password)
{
    CVDBConstants::DBERROR error;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    const std::string name = SecondServerName();
    if (kez::engine::ServerConnector::Connect("LOCALHOST", name, kPort, engine, error) ||
        kez::engine::ServerConnector::CreateServer({"LOCALHOST", name, kPort, password}, error))
        return true;
    std::fprintf(stderr, "no server %s: %s\n", name.c_str(), error.GetText().c_str());
    return false;
}

void Report(const char* figure, double value, double target, const char* baselineName, double baseline)
{
    const bool met = value <= target;
    g_missed = g_missed || !met;
    if (baselineName)
        std::printf("  %-52s %10.1f ms  (%s %.1f ms; target <= %.1f ms)  %s\n", figure, value * 1e3, baselineName,
                    baseline * 1e3, target * 1e3, met ? "met" : "MISSED");
    else
        std::printf("  %-52s %10.1f ms  (target <= %.1f ms)  %s\n", figure, value * 1e3, target * 1e3,
                    met ? "met" : "MISSED");
}

void ReportBaseline(const char* figure, double seconds)
{
    std::printf("  %-52s %10.1f ms  (baseline)\n", figure, seconds * 1e3);
}

// ---- The client library ----

// A session that counts the user changes it is told of.
class CUserChangeCounter : public CKezDbI
{
public:
    CUserChangeCounter() : CKezDbI(nullptr, nullptr, 0, ePriorityHigh, eAccessReadWrite, eReceiveUserChng) {}
    ~CUserChangeCounter() override { EndCallbacks(); }

    std::atomic<std::size_t> changes{0};

protected:
    void OnChanged(short, int, unsigned) override { ++changes; }
};

bool Login(CKezDbI& session, const std::string& password)
{
    if (session.OpenServerAny(ServerName().c_str(), "LOCALHOST", kPort) &&
        session.Login("Administrator", password.c_str()))
        return true;
    std::fprintf(stderr, "no login: %s\n", session.GetLastErrorStr().c_str());
    return false;
}

// The median time of the keyword list with object counts for all keywords; negative when it
// failed or came short.
double MeasureKeywordList(const std::string& password)
{
    CKezDbI session;
    if (!Login(session, password))
        return -1;
    std::vector<double> times;
    for (std::size_t run = 0; run < g_runs; ++run) {
        std::uint64_t counted = 0;
        const auto start = Clock::now();
        const int listed = CVDBKeywordTable(&session).EnumKeyword(
            [](const CVKeywordCBInfo* keyword, void* data) {
                *static_cast<std::uint64_t*>(data) += keyword ? keyword->GetObjectCount() : 0;
                return true;
            },
            "*", &counted);
        times.push_back(Since(start));
        if (listed < static_cast<int>(g_sizes.keywords) || counted < g_sizes.files * g_sizes.keywordsPerFile) {
            std::fprintf(stderr, "the keyword list is short: %d keywords, %llu uses\n", listed,
                         static_cast<unsigned long long>(counted));
            return -1;
        }
    }
    return kez::bench::Median(times);
}

// Another engine session changing the full names of the generated users, on a thread of its
// own so that the GUI thread keeps serving its loop meanwhile.
class CWriter
{
public:
    ~CWriter()
    {
        Join();
        if (m_engine && m_session)
            m_engine->CloseSession(m_session, true);
    }

    bool Open(const std::string& password)
    {
        CVDBConstants::DBERROR error;
        kez::engine::SessionOpenRequest request;
        request.appName = "bench writer";
        kez::engine::UserRecord admin;
        if (!kez::engine::ServerConnector::Connect("LOCALHOST", ServerName(), kPort, m_engine, error) ||
            !m_engine->OpenSession(request, m_session, error) ||
            !m_engine->Login(m_session, "Administrator", password, admin, error) ||
            !m_engine->GetUsers(m_session, m_users, error)) {
            std::fprintf(stderr, "no writer: %s\n", error.GetText().c_str());
            return false;
        }
        m_all = m_users.size();
        // Only the generated users change.
        std::erase_if(m_users, [](const kez::engine::UserRecord& user) { return !user.name.starts_with("user_"); });
        if (m_users.size() < g_changes) {
            std::fprintf(stderr, "%zu generated users, %zu changes wanted\n", m_users.size(), g_changes);
            return false;
        }
        m_users.resize(g_changes);
        return true;
    }

    // Every user on the server.
    std::size_t AllUsers() const { return m_all; }
    const std::vector<kez::engine::UserRecord>& Changed() const { return m_users; }
    static std::string FullName(std::size_t round, std::size_t index)
    {
        return "Changed " + std::to_string(round) + " " + std::to_string(index);
    }

    void Start(std::size_t round)
    {
        Join();
        m_failed = false;
        m_thread = std::thread([this, round] {
            pthread_setname_np(pthread_self(), "bench-writer");
            CVDBConstants::DBERROR error;
            for (std::size_t i = 0; i < m_users.size(); ++i) {
                kez::engine::UserRecord user = m_users[i];
                user.fullName = FullName(round, i);
                if (!m_engine->UpdateUser(m_session, user, nullptr, error)) {
                    std::fprintf(stderr, "a user change failed: %s\n", error.GetText().c_str());
                    m_failed = true;
                    return;
                }
            }
        });
    }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool Failed() const { return m_failed; }

private:
    std::shared_ptr<kez::engine::IServerEngine> m_engine;
    kez::engine::SessionId m_session = 0;
    std::vector<kez::engine::UserRecord> m_users;
    std::size_t m_all = 0;
    std::thread m_thread;
    std::atomic<bool> m_failed{false};
};

// The median time of the library's delivery of the changes to a session receiving user
// changes; negative when it failed.
double MeasureLibraryDelivery(const std::string& password, CWriter& writer, std::size_t& round)
{
    CUserChangeCounter receiver;
    if (!Login(receiver, password))
        return -1;
    std::vector<double> times;
    for (std::size_t run = 0; run < g_runs; ++run) {
        const std::size_t before = receiver.changes;
        const auto start = Clock::now();
        writer.Start(round++);
        while (receiver.changes < before + g_changes && !writer.Failed() && Since(start) < kTimeout)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        times.push_back(Since(start));
        writer.Join();
        if (receiver.changes < before + g_changes) {
            std::fprintf(stderr, "only %zu of %zu user changes arrived\n", receiver.changes - before, g_changes);
            return -1;
        }
    }
    return kez::bench::Median(times);
}

// ---- The console ----

// The console's login of a server.
using CServer = kez::bench::CBenchConsoleServer;

// A receiver of the server's data without a window: the end of the console's chain before
// any window, counting the modified users it is handed.
class CChainReceiver : public IVUserChangedReceiver
{
public:
    bool IsNotificationWanted(const std::uint16_t&, const SVChangedUsersEtc::EOperation& operation,
                              const std::uint16_t&) override
    {
        return operation == SVChangedUsersEtc::eModified;
    }
    void OnModified(const std::uint16_t&, const CRowDbUser&) override { ++modified; }

    std::size_t modified = 0;
};

struct SWindowRun
{
    double shown = 0; // from the open call to the window's show
    double filled = 0;
    double painted = 0; // the figure: from the show (or open) to the first paint after the fill
    double stall = 0;
};

// The users window of all servers, opened as the menu opens it, until its list holds every
// user and has painted; the frame stays open for the caller to close.
bool OpenUsersWindow(CMainFrame& mainFrame, std::size_t users, SWindowRun& run, CUsersFrame*& frame)
{
    CEventTimes shows(QEvent::Show);
    CEventTimes paints(QEvent::Paint);
    kez::bench::CStallWatch stalls;
    shows.Arm();
    paints.Arm();
    stalls.Start();
    const auto start = Clock::now();
    frame = CUsersFrame::Display(&mainFrame);
    CVUsersToolBar* toolBar = frame ? frame->GetUsersToolBar() : nullptr;
    CUsersView* view = frame ? frame->GetViewTyped() : nullptr;
    // The window fills on the main frame's next idle pass, with what its server combo shows.
    if (!toolBar || !view || !toolBar->SelectServer(CCbServerBase::kAllServers)) {
        std::fprintf(stderr, "the users window did not open with all servers\n");
        stalls.Stop();
        return false;
    }
    Clock::time_point shown;
    if (!shows.First(frame->GetWidget(), start, shown)) {
        std::fprintf(stderr, "the users window was not shown\n");
        stalls.Stop();
        return false;
    }
    QWidget* list = view->GetList().GetWidget();
    Clock::time_point filled, painted;
    bool full = false;
    const bool ok = WaitFor(
        [&] {
            if (!full && frame->IsLive() && view->GetList().GetRowCount() >= users) {
                full = true;
                filled = Clock::now();
            }
            return full && paints.First(list, filled, painted);
        },
        kTimeout);
    run.stall = stalls.Split();
    stalls.Stop();
    if (!ok) {
        std::fprintf(stderr, "the users window %s (%zu of %zu users)\n", full ? "was never painted" : "did not fill",
                     view->GetList().GetRowCount(), users);
        return false;
    }
    run.shown = Between(start, shown);
    run.filled = Between(shown, filled);
    run.painted = Between(shown, painted);
    return true;
}

bool MeasureUsersWindow(CMainFrame& mainFrame, std::size_t users)
{
    std::vector<double> shown, filled, painted, stall;
    for (std::size_t run = 0; run < g_runs; ++run) {
        SWindowRun open;
        CUsersFrame* frame = nullptr;
        const bool ok = OpenUsersWindow(mainFrame, users, open, frame);
        if (frame && !CloseWindow(*frame)) {
            std::fprintf(stderr, "the users window did not close\n");
            return false;
        }
        if (!ok)
            return false;
        shown.push_back(open.shown);
        filled.push_back(open.filled);
        painted.push_back(open.painted);
        stall.push_back(open.stall);
        std::fprintf(stderr, "users window run %zu: shown %.1f ms, filled %.1f ms, painted %.1f ms, stall %.1f ms\n",
                     run + 1, open.shown * 1e3, open.filled * 1e3, open.painted * 1e3, open.stall * 1e3);
    }
    using kez::bench::Median;
    std::printf("\nusers window of all servers, %zu users, median of %zu runs:\n", users, g_runs);
    std::printf("  %-52s %10.1f ms\n", "open call until shown", Median(shown) * 1e3);
    std::printf("  %-52s %10.1f ms\n", "shown until every user listed", Median(filled) * 1e3);
    Report("shown until filled and painted", Median(painted), kTargetUsersFill, nullptr, 0);
    Report("longest GUI stall from open to paint", Median(stall), kTargetStall, "worst run",
           *std::max_element(stall.begin(), stall.end()));
    return true;
}

// The changes through the console's chain without a window, then into the users window's
// list, run after run.
bool MeasureUserChangesInConsole(CMainFrame& mainFrame, CServer& server, CWriter& writer, std::size_t listed,
                                 double library, std::size_t& round)
{
    std::vector<double> chain, window, stall;
    const std::wstring* serverName = CKezDbServers::Instance()->GetServerName(server.Id());
    const auto& changed = writer.Changed();
    for (std::size_t run = 0; run < g_runs; ++run) {
        {
            CChainReceiver receiver;
            std::uint16_t id = server.Id();
            if (!KezServerData::AddReceiver(KezServerData::EReceiverSet::UserChanged, &id, &receiver, true, nullptr,
                                            true)) {
                std::fprintf(stderr, "the chain's receiver could not be added\n");
                return false;
            }
            const auto start = Clock::now();
            writer.Start(round++);
            const bool ok = WaitFor([&] { return receiver.modified >= g_changes || writer.Failed(); }, kTimeout) &&
                            !writer.Failed();
            chain.push_back(Since(start));
            writer.Join();
            KezServerData::RemoveReceiver(KezServerData::EReceiverSet::UserChanged, &id, &receiver, nullptr);
            if (!ok) {
                std::fprintf(stderr, "the chain delivered %zu of %zu changes\n", receiver.modified, g_changes);
                return false;
            }
        }

        SWindowRun open;
        CUsersFrame* frame = nullptr;
        bool ok = OpenUsersWindow(mainFrame, listed, open, frame);
        CVListCtrl* list = ok ? &frame->GetViewTyped()->GetList() : nullptr;
        // The changes arrive in order: the last one in the list means all have come.
        const CRowDbUser lastKey(static_cast<unsigned short>(changed.back().id), serverName);
        CRowForVListCtrl* last = list ? list->FindMatchingRow(lastKey) : nullptr;
        if (ok && !last) {
            std::fprintf(stderr, "the users window lacks the last changed user\n");
            ok = false;
        }
        if (ok) {
            const std::size_t current = round++;
            const std::wstring lastName = kez::utils::FromUtf8(CWriter::FullName(current, changed.size() - 1));
            kez::bench::CStallWatch stalls;
            stalls.Start();
            const auto start = Clock::now();
            writer.Start(current);
            ok = WaitFor(
                     [&] {
                         return writer.Failed() || last->GetColumn<std::wstring>(CRowDbUser::eColFullName) == lastName;
                     },
                     kTimeout) &&
                 !writer.Failed();
            window.push_back(Since(start));
            stall.push_back(stalls.Split());
            stalls.Stop();
            writer.Join();
            std::size_t shown = 0;
            for (std::size_t i = 0; ok && i < changed.size(); ++i) {
                const CRowDbUser key(static_cast<unsigned short>(changed[i].id), serverName);
                const CRowForVListCtrl* row = list->FindMatchingRow(key);
                shown += row && row->GetColumn<std::wstring>(CRowDbUser::eColFullName) ==
                                    kez::utils::FromUtf8(CWriter::FullName(current, i));
            }
            if (ok && shown != changed.size()) {
                std::fprintf(stderr, "the users window shows %zu of %zu changes\n", shown, changed.size());
                ok = false;
            } else if (!ok) {
                std::fprintf(stderr, "the changes did not reach the users window\n");
            }
        }
        if (frame && !CloseWindow(*frame)) {
            std::fprintf(stderr, "the users window did not close\n");
            return false;
        }
        if (!ok)
            return false;
        std::fprintf(stderr, "changes run %zu: chain %.1f ms, window %.1f ms, stall %.1f ms\n", run + 1,
                     chain.back() * 1e3, window.back() * 1e3, stall.back() * 1e3);
    }
    using kez::bench::Median;
    const double base = Median(chain);
    std::printf("\n%zu user changes of another session, median of %zu runs:\n", g_changes, g_runs);
    std::printf("  %-52s %10.1f ms\n", "client library session receiving user changes", library * 1e3);
    std::printf("  %-52s %10.1f ms\n", "console's chain to a receiver without window", base * 1e3);
    Report("in the users window's list", Median(window), kTargetRatio * base, "chain", base);
    std::printf("  %-52s %10.2fx\n", "window / chain", base > 0 ? Median(window) / base : 0);
    Report("longest GUI stall while they arrive", Median(stall), kTargetStall, "worst run",
           *std::max_element(stall.begin(), stall.end()));
    return true;
}

bool MeasureKeywordWindow(CMainFrame& mainFrame, double library)
{
    std::vector<double> painted, filled, stall;
    for (std::size_t run = 0; run < g_runs; ++run) {
        CEventTimes paints(QEvent::Paint);
        kez::bench::CStallWatch stalls;
        paints.Arm();
        stalls.Start();
        const auto start = Clock::now();
        CDlgKeyWords* window = CDlgKeyWords::Display(&mainFrame);
        if (!window) {
            std::fprintf(stderr, "the keyword window did not open\n");
            stalls.Stop();
            return false;
        }
        CVListCtrl& list = window->GetKeywordList();
        Clock::time_point full, paint;
        bool isFull = false;
        const bool ok = WaitFor(
            [&] {
                if (!isFull && list.GetRowCount() >= g_sizes.keywords) {
                    isFull = true;
                    full = Clock::now();
                }
                return isFull && paints.First(list.GetWidget(), full, paint);
            },
            kTimeout);
        stall.push_back(stalls.Split());
        stalls.Stop();
        const std::size_t rows = list.GetRowCount();
        if (!CloseWindow(*window)) {
            std::fprintf(stderr, "the keyword window did not close\n");
            return false;
        }
        if (!ok) {
            std::fprintf(stderr, "the keyword window %s (%zu of %zu keywords)\n",
                         isFull ? "was never painted" : "did not fill", rows, g_sizes.keywords);
            return false;
        }
        filled.push_back(Between(start, full));
        painted.push_back(Between(start, paint));
        std::fprintf(stderr, "keyword window run %zu: filled %.1f ms, painted %.1f ms, stall %.1f ms\n", run + 1,
                     filled.back() * 1e3, painted.back() * 1e3, stall.back() * 1e3);
    }
    using kez::bench::Median;
    std::printf("\nkeyword window with object counts, %zu keywords, median of %zu runs:\n", g_sizes.keywords, g_runs);
    std::printf("  %-52s %10.1f ms\n", "open until every keyword listed", Median(filled) * 1e3);
    Report("open until filled and painted", Median(painted), kTargetRatio * library, "library", library);
    std::printf("  %-52s %10.2fx\n", "window / library", library > 0 ? Median(painted) / library : 0);
    Report("longest GUI stall from open to paint", Median(stall), kTargetStall, "worst run",
           *std::max_element(stall.begin(), stall.end()));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    g_smoke = kez::bench::TakeFlag(argc, argv, "--smoke");
    g_sizes = kez::bench::UsersServerSizes(g_smoke);
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--users=", "KEZ_BENCH_USERS_USERS", [](std::size_t n) { g_sizes.users = n; }},
         SSizeOption{"--groups=", "KEZ_BENCH_USERS_GROUPS", [](std::size_t n) { g_sizes.groups = n; }},
         SSizeOption{"--keywords=", "KEZ_BENCH_USERS_KEYWORDS", [](std::size_t n) { g_sizes.keywords = n; }},
         SSizeOption{"--files=", "KEZ_BENCH_USERS_FILES", [](std::size_t n) { g_sizes.files = n; }},
         SSizeOption{"--changes=", "KEZ_BENCH_USERS_CHANGES", [](std::size_t n) { g_changes = n; }},
         SSizeOption{"--runs=", "KEZ_BENCH_USERS_RUNS", [](std::size_t n) { g_runs = n; }}});
    g_changes = std::max<std::size_t>(1, std::min<std::size_t>(g_changes, g_sizes.users));
    g_runs = std::max<std::size_t>(1, g_runs);
    const std::filesystem::path home = kez::bench::MakeBenchHome("users", KEZ_BENCH_CACHE_DIR);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    bool ok = kez::bench::EnsureUsersServer(g_sizes, password) && EnsureSecondServer(password);
    std::size_t round = 0;
    {
        CWriter writer;
        ok = ok && writer.Open(password);
        const double keywords = ok ? MeasureKeywordList(password) : -1;
        const double library = keywords >= 0 ? MeasureLibraryDelivery(password, writer, round) : -1;
        ok = ok && keywords >= 0 && library >= 0;
        std::printf("user administration windows against their baselines\n");
        if (ok) {
            ReportBaseline("keyword list with object counts (library)", keywords);
            kez::bench::CBenchConsole console(argv[0]);
            ok = console.Start();
            // The idle processing of the program's event loop, which drives the chain.
            kez::ui::IdleDriver idle(&console.App());
            CServer server;
            CServer second;
            // The big server last: the last login is the console's current server, which the
            // keyword window shows.
            ok = ok && second.Open(console.App(), SecondServerName(), kPort, password, true);
            ok = ok && server.Open(console.App(), ServerName(), kPort, password, true);
            // Every user of the big server and the second's Administrator.
            const std::size_t listed = writer.AllUsers() + 1;
            ok = ok && MeasureUsersWindow(*console.MainFrame(), listed);
            ok = ok && MeasureUserChangesInConsole(*console.MainFrame(), server, writer, listed, library, round);
            ok = ok && MeasureKeywordWindow(*console.MainFrame(), keywords);
            second.Close();
            server.Close();
        }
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
