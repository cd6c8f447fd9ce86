// "Set owner" of a whole project of an embedded server in the console on the offscreen
// platform, against the client-library work it cannot do without in the same run. The project
// holds 100,000 objects (folders of files made with the synthetic tree of the server tool, kept
// in the build tree between runs; --objects=N or KEZ_BENCH_BATCH_OBJECTS). Each start of the
// program works on a copy of that server, removed when it ends, so that the history of the owner
// changes does not pile up in the cached one. The project is handed to the set-owner worker as a
// list's selection; its owner dialog gets the other owner with "Apply to all subfolders and
// objects".
//
// - the preparation: the owner dialog from "Set..." until its walk has ended, against the
//   client library's recursive tree enumeration of the project with the same request,
//   collecting the same fields into plain structs (target at most 1.5 times);
// - the run: the action-log window processing every prepared entry, from its action button
//   until the last is done, against the same owner changes by the client library in a plain
//   loop on the work-pool session that the window borrows (target at most 1.5 times);
// - the GUI thread's longest stall during the preparation, while the entries are added and
//   during the run, in the worst run (target 100 ms).
//
// Each run gives the objects a new owner twice, once through the console and once through the
// loop (second in even runs, first in odd ones), so every run changes every object. Idle processing hands the server's
// change notifications to the console's data as the program's loop does. Runs from --runs=K (default 3), each time
// figure the median of the runs. The program fails when a target is missed, except with --smoke, which only checks that
// every measurement completes.

#include "support/BenchConsole.h"
#include "support/BenchConsoleServer.h"
#include "support/BenchGuiMeters.h"
#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"
#include "support/BenchRunCopy.h"
#include "support/BenchSyntheticServer.h"
#include "support/BenchWindowWaits.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/UserRecord.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ActionLogWorkerSetOwnerRowFiles.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/PreparationDialogs.h"
#include "gui/platform/ui/IdleDriver.h"
#include "gui/preparation/DlgOwner.h"
#include "gui/preparation/PreparationDialogsOfApp.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using kez::bench::WaitFor;

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kPort = 19407;
constexpr const char* kProject = "Synthetic";
// The second owner of the runs; the objects are made by the Administrator.
constexpr const char* kOwnerName = "batch_owner";
// Files per folder of the project.
constexpr std::uint64_t kPerFolder = 999;
// The owner dialog's walk asks for type, name, UUID, size, owner and folder links with it.
constexpr std::uint32_t kOwnerRequest = 0x10016;
constexpr std::uint16_t kTypeFolder = 1;
constexpr std::uint16_t kTypeProject = 2;

constexpr double kTargetRatio = 1.5;
constexpr double kTargetStall = 0.100;
constexpr double kTimeout = 900;

std::size_t g_objects = 100000;
std::size_t g_runs = 3;
bool g_smoke = false;
bool g_missed = false;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string ServerName()
{
    return "Batch" + std::to_string(g_objects);
}

// The project's folders and files add up to the objects asked for.
std::uint64_t FilesOfProject()
{
    const std::uint64_t folders = (g_objects + kPerFolder) / (kPerFolder + 1);
    return g_objects > folders ? g_objects - folders : 1;
}

bool EnsureServer(const std::string& password)
{
    return kez::bench::EnsureBenchServer(
        ServerName(), kPort, password, kProject,
        [&](kez::engine::IServerEngine& engine, kez::engine::SessionId session, CVDBConstants::DBERROR& error) {
            kez::qzserver::SyntheticTree::SResult result;
            if (!kez::qzserver::SyntheticTree::Build(engine, session, kProject, FilesOfProject(), kPerFolder, {},
                                                     result, error))
                return false;
            std::fprintf(stderr, "made %llu files in %llu folders in %.1f s\n",
                         static_cast<unsigned long long>(result.files), static_cast<unsigned long long>(result.folders),
                         result.seconds);
            return true;
        });
}

// The id of the runs' second owner, made on the server `name` when missing; 0 when it cannot be
// had.
int EnsureOwner(const std::string& name, const std::string& password)
{
    CVDBConstants::DBERROR error;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionOpenRequest request;
    request.appName = "bench";
    kez::engine::SessionId session = 0;
    kez::engine::UserRecord admin;
    if (!kez::engine::ServerConnector::Connect("LOCALHOST", name, kPort, engine, error) ||
        !engine->OpenSession(request, session, error) ||
        !engine->Login(session, "Administrator", password, admin, error)) {
        std::fprintf(stderr, "no session on %s: %s\n", name.c_str(), error.GetText().c_str());
        return 0;
    }
    kez::engine::UserRecord owner;
    int id = 0;
    if (engine->FindUser(session, kOwnerName, owner, error))
        id = owner.id;
    else if (!engine->AddUser(session, {0, kOwnerName, "Batch owner", 0, admin.groupId, {}, true}, password, id, error))
        std::fprintf(stderr, "no user %s: %s\n", kOwnerName, error.GetText().c_str());
    engine->CloseSession(session, true);
    return id;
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

void ReportRatio(const char* figure, double value, double base)
{
    std::printf("  %-52s %10.2fx\n", figure, base > 0 ? value / base : 0);
}

// ---- The client library ----

// One object as the walk collects it.
struct SObject
{
    CUUID uuid;
    std::wstring name;
    std::uint16_t type = 0;
    std::uint64_t size = 0;
    std::uint32_t owner = 0;
    std::uint32_t folderLinks = 0;
};

struct SWalk
{
    const CKezDbI* session;
    std::vector<SObject>* objects;
    bool failed = false;
};

// Depth first, a folder's subtree before the folder, one enumeration per folder or project.
bool CollectObject(const char*, const VDBFD* record, void* data)
{
    auto* walk = static_cast<SWalk*>(data);
    if (!record)
        return true;
    if (record->type == kTypeFolder || record->type == kTypeProject) {
        SWalk below{walk->session, walk->objects};
        walk->session->EnumTree(record->uuid, &CollectObject, &below, kOwnerRequest, 0, 0, nullptr);
        if (below.failed) {
            walk->failed = true;
            return false;
        }
    }
    walk->objects->push_back({record->uuid, kez::utils::FromUtf8(record->name), record->type, record->size,
                              record->owner, record->folderLinks});
    return true;
}

// The project's objects by the recursive walk on the session; negative when it failed.
double WalkProject(const CKezDbI& session, const CUUID& project, std::vector<SObject>& objects)
{
    objects.clear();
    SWalk walk{&session, &objects};
    const auto start = Clock::now();
    const int listed = session.EnumTree(project, &CollectObject, &walk, kOwnerRequest, 0, 0, nullptr);
    const double seconds = Since(start);
    if (listed < 0 || walk.failed) {
        std::fprintf(stderr, "the walk of the project failed\n");
        return -1;
    }
    return seconds;
}

// The owner set on the project and every object in it, one call per object; negative when a
// call failed.
double SetOwnerInLoop(CKezDbServerBase& session, const CUUID& project, const std::vector<SObject>& objects, int owner)
{
    bool ok = true;
    const auto start = Clock::now();
    {
        CVDBFile file(&session);
        ok = file.SetOwner(owner, project) && ok;
    }
    for (const SObject& object : objects) {
        CVDBFile file(&session);
        ok = file.SetOwner(owner, object.uuid) && ok;
    }
    const double seconds = Since(start);
    if (!ok) {
        std::fprintf(stderr, "the library's owner change failed: %s\n", session.GetLastErrorStr().c_str());
        return -1;
    }
    return seconds;
}

// ---- The console ----

using CServer = kez::bench::CBenchConsoleServer;

// The server's notifications of a phase's changes reach the GUI thread before the next one.
void Settle(double seconds)
{
    WaitFor([] { return false; }, seconds, 5);
}

// The application's dialogs, keeping the owner dialog last made.
class CRecordingDialogs : public kez::preparation::CPreparationDialogsOfApp
{
public:
    bool CreateOwner(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                     const std::uint16_t* currentOwner, std::uint16_t* ownerOut, std::vector<CRowFiles*>* prepared,
                     bool suppressRecursion) override
    {
        auto* dialog =
            new CDlgOwner(parent, finishedMessage, singleItemName, currentOwner, ownerOut, prepared, suppressRecursion);
        if (!dialog->IsCreated()) {
            delete dialog;
            return false;
        }
        last = dialog;
        return true;
    }
    CDlgOwner* last = nullptr;
};

struct SRun
{
    std::size_t entries = 0;
    double prepare = 0;
    double prepareStall = 0;
    double add = 0;
    double addStall = 0;
    double run = 0;
    double runStall = 0;
};

bool ChooseOwner(CDlgOwner& dialog, int owner)
{
    CComboBox& list = dialog.GetOwnerList();
    for (int i = 0; i < list.GetCount(); ++i) {
        if (static_cast<int>(list.GetItemData(i)) == owner) {
            list.SetCurSel(i);
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgOwner::IDC_CB_OWNER, CBN_SELCHANGE),
                               reinterpret_cast<LPARAM>(list.m_hWnd));
            return dialog.GetStartButton().IsWindowEnabled();
        }
    }
    return false;
}

void Click(CDlgOwner& dialog, int id)
{
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

std::wstring TextOf(CWnd& window)
{
    std::wstring text;
    window.GetWindowText(text);
    return text;
}

// "Set owner" for the project selected in a list: the worker's window and owner dialog, the
// owner chosen with "Apply to all subfolders and objects", timed from "Set..." until the walk
// has ended ("Continue..."); then from "Continue..." until the window holds the entries; then
// the window's run from its action button until every entry is processed.
bool RunOwnerDialog(std::uint16_t serverId, const CUUID& project, int owner, std::size_t expected,
                    CRecordingDialogs& dialogs, SRun& run)
{
    // The row as a list holds it: without owner and folder links.
    CRowFiles row(serverId, project, kez::utils::FromUtf8(kProject), kTypeProject, 0, false);
    dialogs.last = nullptr;
    CDlgActionLog* window =
        CActionLogWorkerSetOwnerRowFiles::OpenActionLog(serverId, {&row}, nullptr, nullptr, false, nullptr, false);
    CDlgOwner* dialog = dialogs.last;
    if (!window || !dialog) {
        std::fprintf(stderr, "the set-owner window or its dialog did not open\n");
        if (window)
            window->DestroyWindow();
        return false;
    }
    bool ok = ChooseOwner(*dialog, owner);
    if (ok) {
        dialog->GetWalkCheck().SetCheck(BST_CHECKED);
        Click(*dialog, CDlgOwner::IDC_CB_APPLY_TO_SUBFOLDERS);
        ok = dialog->IsWalkOn() && !dialog->IsAutoContinueOn();
    }
    if (!ok) {
        std::fprintf(stderr, "the owner dialog does not offer the owner and the walk\n");
        window->DestroyWindow();
        return false;
    }
    Settle(0.05);

    kez::bench::CStallWatch stalls;
    stalls.Start();
    const auto start = Clock::now();
    Click(*dialog, CDlgOwner::IDC_PB_SET);
    ok = WaitFor([&] { return TextOf(dialog->GetStartButton()) == L"Continue..."; }, kTimeout, 5);
    run.prepare = Since(start);
    run.prepareStall = stalls.Split();
    if (!ok) {
        std::fprintf(stderr, "the owner dialog's walk did not end\n");
        stalls.Stop();
        window->DestroyWindow();
        return false;
    }
    const auto added = Clock::now();
    Click(*dialog, CDlgOwner::IDC_PB_SET);
    ok = WaitFor([&] { return window->GetEntryCount() >= expected; }, kTimeout, 5);
    run.add = Since(added);
    run.addStall = stalls.Split();
    stalls.Stop();
    run.entries = window->GetEntryCount();
    if (!ok || run.entries != expected) {
        std::fprintf(stderr, "the window holds %zu entries, not %zu\n", run.entries, expected);
        window->DestroyWindow();
        return false;
    }
    Settle(0.05);

    stalls.Start();
    const auto action = Clock::now();
    window->OnAction();
    const bool ended = WaitFor(
        [&] {
            return !window->IsRunning() && window->GetProcessedTotal() == run.entries &&
                   window->GetCancelButton().IsWindowEnabled();
        },
        kTimeout, 5);
    run.run = Since(action);
    run.runStall = stalls.Split();
    stalls.Stop();
    const std::uint64_t failed = window->GetFailedTotal();
    if (!ended)
        std::fprintf(stderr, "the window's run did not end (%zu of %zu entries)\n",
                     static_cast<std::size_t>(window->GetProcessedTotal()), run.entries);
    else if (failed != 0)
        std::fprintf(stderr, "the window failed on %llu of %zu entries\n", static_cast<unsigned long long>(failed),
                     run.entries);
    window->DestroyWindow();
    Settle(0.05);
    return ended && failed == 0;
}

struct SFigures
{
    std::vector<double> walk, loop, prepare, prepareStall, add, addStall, run, runStall;
    std::size_t objects = 0;
    std::size_t entries = 0;
};

bool MeasureRuns(CServer& server, int ownerB, CRecordingDialogs& dialogs, SFigures& f)
{
    CKezDbServer& connection = server.Connection();
    const CUUID project = connection.GetUuidFolder((std::string("/") + kProject).c_str());
    if (project.IsNull()) {
        std::fprintf(stderr, "no project %s\n", kProject);
        return false;
    }
    // The library works on a session of the work pool as the workers borrow it: made here, so
    // the windows' runs borrow this same session again.
    CVExecuteSessions* pool = KezServers::GetWorkSessions();
    const std::uint16_t serverId = server.Id();
    std::vector<SObject> objects;
    for (std::size_t round = 0; round < g_runs; ++round) {
        CKezDbServerBase* session = pool ? pool->Acquire(L"bench", serverId, false, &connection, nullptr, nullptr,
                                                         nullptr, true, CVExecuteSessions::kNoTryLimit)
                                         : nullptr;
        if (!session) {
            std::fprintf(stderr, "no session of the work pool\n");
            return false;
        }
        // A first walk brings the tree into the caches for the timed one and the dialog's.
        double walk = WalkProject(*session, project, objects);
        walk = walk < 0 ? walk : WalkProject(*session, project, objects);
        // A run cut short leaves objects with the other owner: they get the maker's back.
        const auto other = [&](const SObject& object) {
            return object.owner != kez::engine::UserRecord::kAdministrator;
        };
        if (walk >= 0 && std::any_of(objects.begin(), objects.end(), other)) {
            std::fprintf(stderr, "the objects get the Administrator back as their owner...\n");
            walk = SetOwnerInLoop(*session, project, objects, kez::engine::UserRecord::kAdministrator) < 0
                       ? -1
                       : WalkProject(*session, project, objects);
        }
        pool->Release(&session);
        if (walk < 0)
            return false;
        if (objects.size() != g_objects) {
            std::fprintf(stderr, "the project holds %zu objects, not %zu\n", objects.size(), g_objects);
            return false;
        }
        // Every object has the maker's owner, which the loop gives back after each run.
        const std::uint32_t ownerA = kez::engine::UserRecord::kAdministrator;
        f.objects = objects.size();

        // The loop goes second in even runs and first in odd ones, so that neither meets the
        // machine's other work at the same point of every run. Either way the console and the
        // loop each change every object, and the objects end with the maker's owner.
        const bool loopFirst = round % 2 == 1;
        const auto loopTo = [&](std::uint32_t owner) {
            CKezDbServerBase* borrowed = pool->Acquire(L"bench", serverId, false, &connection, nullptr, nullptr,
                                                       nullptr, true, CVExecuteSessions::kNoTryLimit);
            if (!borrowed) {
                std::fprintf(stderr, "no session of the work pool\n");
                return -1.0;
            }
            const double seconds = SetOwnerInLoop(*borrowed, project, objects, static_cast<int>(owner));
            pool->Release(&borrowed);
            Settle(g_smoke ? 0.2 : 2.0);
            return seconds;
        };
        double loop = loopFirst ? loopTo(static_cast<std::uint32_t>(ownerB)) : 0;
        if (loop < 0)
            return false;
        SRun run;
        // The project and every object in it.
        if (!RunOwnerDialog(serverId, project, loopFirst ? static_cast<int>(ownerA) : ownerB, objects.size() + 1,
                            dialogs, run))
            return false;
        f.entries = run.entries;
        Settle(g_smoke ? 0.2 : 2.0);
        if (!loopFirst)
            loop = loopTo(ownerA);
        if (loop < 0)
            return false;

        f.walk.push_back(walk);
        f.loop.push_back(loop);
        f.prepare.push_back(run.prepare);
        f.prepareStall.push_back(run.prepareStall);
        f.add.push_back(run.add);
        f.addStall.push_back(run.addStall);
        f.run.push_back(run.run);
        f.runStall.push_back(run.runStall);
        std::fprintf(stderr,
                     "run %zu: walk %.1f ms, preparation %.1f ms (stall %.1f ms), entries added %.1f ms (stall %.1f "
                     "ms), loop %.1f ms, window %.1f ms (stall %.1f ms)\n",
                     round + 1, walk * 1e3, run.prepare * 1e3, run.prepareStall * 1e3, run.add * 1e3,
                     run.addStall * 1e3, loop * 1e3, run.run * 1e3, run.runStall * 1e3);
    }
    return true;
}

double Worst(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void ReportFigures(const SFigures& f)
{
    using kez::bench::Median;
    const double walk = Median(f.walk);
    const double loop = Median(f.loop);
    std::printf("\nnew owner for a project of %zu objects (%zu entries), median of %zu runs:\n", f.objects, f.entries,
                g_runs);
    ReportBaseline("walk of the project (library, plain structs)", walk);
    Report("owner dialog's preparation (Set... to walk's end)", Median(f.prepare), kTargetRatio * walk, "walk", walk);
    ReportRatio("preparation / walk", Median(f.prepare), walk);
    std::printf("  %-52s %10.1f ms\n", "entries added (Continue... to the window's list)", Median(f.add) * 1e3);
    ReportBaseline("owner set on every object (library loop)", loop);
    Report("set-owner window's run of every entry", Median(f.run), kTargetRatio * loop, "loop", loop);
    ReportRatio("window / loop", Median(f.run), loop);
    // Never: the worst run counts.
    Report("longest GUI stall during the preparation", Worst(f.prepareStall), kTargetStall, "median",
           Median(f.prepareStall));
    Report("longest GUI stall while the entries are added", Worst(f.addStall), kTargetStall, "median",
           Median(f.addStall));
    Report("longest GUI stall while the window runs", Worst(f.runStall), kTargetStall, "median", Median(f.runStall));
}

} // namespace

int main(int argc, char** argv)
{
    g_smoke = kez::bench::TakeFlag(argc, argv, "--smoke");
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--objects=", "KEZ_BENCH_BATCH_OBJECTS", [](std::size_t n) { g_objects = n; }},
         SSizeOption{"--runs=", "KEZ_BENCH_BATCH_RUNS", [](std::size_t n) { g_runs = n; }}});
    g_objects = std::max<std::size_t>(2, g_objects);
    g_runs = std::max<std::size_t>(1, g_runs);
    const std::filesystem::path home = kez::bench::MakeBenchHome("batch", KEZ_BENCH_CACHE_DIR);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    kez::bench::CBenchRunCopy copy;
    bool ok = EnsureServer(password) && copy.Make(ServerName(), kPort);
    const int owner = ok ? EnsureOwner(copy.Name(), password) : 0;
    ok = ok && owner != 0;
    SFigures figures;
    if (ok) {
        kez::bench::CBenchConsole console(argv[0]);
        ok = console.Start();
        // The idle processing of the program's event loop, which hands on the notifications.
        kez::ui::IdleDriver idle(&console.App());
        CServer server;
        ok = ok && server.Open(console.App(), copy.Name(), kPort, password, true);
        // The application's dialogs, as start-up installs them, keeping the owner dialog.
        CRecordingDialogs dialogs;
        kez::actionlog::IPreparationDialogs* previous = kez::actionlog::SetPreparationDialogs(&dialogs);
        ok = ok && MeasureRuns(server, owner, dialogs, figures);
        kez::actionlog::SetPreparationDialogs(previous);
        server.Close();
    }
    copy.Remove();
    if (ok)
        ReportFigures(figures);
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
