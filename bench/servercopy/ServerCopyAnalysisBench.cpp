// The analysis of a copy to another server in the console on the offscreen platform, against
// the client-library calls it cannot do without, in the same run. The source server holds a
// project of 100,000 files (folders of files made with the synthetic tree of the server tool;
// --objects=N or KEZ_BENCH_SERVERCOPY_OBJECTS) and a library folder of one object per hundred
// files, two of which every fourth file references; the target server holds a copy of every
// object under the same UUID (other content), about a hundred of them locked. Both are kept in the
// build tree between runs.
//
// - the analysis: the copy preparation dialog for the project, from its creation until its
//   analysis has ended and every tree item and warning is shown ("Continue...");
// - against the plain loop of its calls on the sessions it borrows: the recursive file walk of
//   the project, the enumeration of the files found, one reference walk per file, and the
//   enumeration of every object on the target (target at most 1.5 times);
// - for comparison, the analysis on a display that shows nothing (no target).
//
// Runs from --runs=K (default 5) give the medians. The program fails when the target is missed,
// except with --smoke, which only checks that every measurement completes.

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
#include "base/platform/engineapi/ContentUnits.h"
#include "base/platform/engineapi/ObjectRecord.h"
#include "base/platform/engineapi/UserRecord.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessionThread.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ServerCopyOptions.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/IdleDriver.h"
#include "gui/preparation/DlgPrepareServerCopy.h"
#include "gui/preparation/ServerCopyAnalysis.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using kez::bench::WaitFor;
using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kPort = 19413;
constexpr const char* kProject = "Synthetic";
constexpr const char* kLibrary = "Library";
constexpr const char* kCopies = "Copies";
// Made last: a server without it is rebuilt.
constexpr const char* kReady = "Ready";
constexpr std::uint64_t kPerFolder = 999;
constexpr std::size_t kLocked = 100;
constexpr std::uint16_t kTypeFolder = 1;
constexpr std::uint16_t kTypeProject = 2;

using CAnalysis = kez::preparation::CServerCopyAnalysis;

constexpr double kTargetRatio = 1.5;
constexpr double kTargetStall = 0.100;
constexpr double kTimeout = 600;

std::size_t g_objects = 100000;
std::size_t g_runs = 5;
bool g_smoke = false;
bool g_missed = false;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string SourceName()
{
    return "CopySource" + std::to_string(g_objects);
}
std::string TargetName()
{
    return "CopyTarget" + std::to_string(g_objects);
}
std::size_t LibrarySize()
{
    return std::max<std::size_t>(10, g_objects / 100);
}

// The library objects that the i-th file references (every fourth file).
std::array<std::size_t, 2> ReferencedBy(std::size_t i)
{
    return {i % LibrarySize(), (i * 7 + 3) % LibrarySize()};
}

// The distinct library objects that some file references.
std::size_t ReferencedLibrary()
{
    std::set<std::size_t> met;
    for (std::size_t i = 0; i < g_objects; i += 4)
        for (std::size_t j : ReferencedBy(i))
            met.insert(j);
    return met.size();
}

// ---- The servers ----

struct SEngine
{
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    ~SEngine()
    {
        if (engine && session)
            engine->CloseSession(session, true);
    }
};

bool Connect(const std::string& name, const std::string& password, SEngine& out, CVDBConstants::DBERROR& error)
{
    kez::engine::SessionOpenRequest request;
    request.appName = "bench";
    kez::engine::UserRecord admin;
    return kez::engine::ServerConnector::Connect("LOCALHOST", name, kPort, out.engine, error) &&
           out.engine->OpenSession(request, out.session, error) &&
           out.engine->Login(out.session, "Administrator", password, admin, error);
}

bool FindTop(kez::engine::IServerEngine& engine, kez::engine::SessionId session, const char* name, CUUID& uuid,
             CVDBConstants::DBERROR& error)
{
    bool found = false;
    return engine.FindChild(session, CUUID(), name, -1, uuid, found, error) && found;
}

// Every file below the container, in the server's order.
bool FilesBelow(kez::engine::IServerEngine& engine, kez::engine::SessionId session, const CUUID& container,
                std::vector<kez::engine::ObjectRecord>& files, CVDBConstants::DBERROR& error)
{
    kez::engine::EnumTreeQuery query;
    query.parent = container;
    query.selector = kez::engine::EnumTreeQuery::kFiles;
    query.depth = -1;
    int count = 0;
    return engine.EnumTree(
        session, query,
        [&](const kez::engine::ObjectRecord& object) {
            files.push_back(object);
            return true;
        },
        count, error);
}

// The project, the library and the references of every fourth file to two library objects.
bool BuildSource(kez::engine::IServerEngine& engine, kez::engine::SessionId session, CVDBConstants::DBERROR& error)
{
    const auto start = Clock::now();
    kez::qzserver::SyntheticTree::SResult result;
    if (!kez::qzserver::SyntheticTree::Build(engine, session, kProject, g_objects, kPerFolder, {}, result, error))
        return false;
    CUUID library;
    if (!engine.AddContainer(session, CUUID(), kLibrary, kTypeFolder, library, error))
        return false;
    std::vector<kez::engine::NewFileRecord> records;
    for (std::size_t i = 0; i < LibrarySize(); ++i) {
        kez::engine::NewFileRecord record = kez::qzserver::SyntheticTree::MakeFile(g_objects + i);
        record.name = "lib" + std::to_string(i);
        records.push_back(record);
    }
    std::vector<CUUID> libraryUuids;
    if (!engine.AddFiles(session, library, records, libraryUuids, error))
        return false;
    CUUID project;
    std::vector<kez::engine::ObjectRecord> files;
    if (!FindTop(engine, session, kProject, project, error) || !FilesBelow(engine, session, project, files, error))
        return false;
    for (std::size_t i = 0; i < files.size(); i += 4) {
        const auto [a, b] = ReferencedBy(i);
        if (!engine.SetReferences(session, files[i].uuid, {libraryUuids.at(a), libraryUuids.at(b)}, error))
            return false;
    }
    CUUID ready;
    if (!engine.AddContainer(session, CUUID(), kReady, kTypeFolder, ready, error))
        return false;
    std::fprintf(stderr, "made %zu files and %zu library objects in %.1f s\n", files.size(), libraryUuids.size(),
                 Since(start));
    return true;
}

// A copy of every object of the source under its UUID, without content; some locked.
bool BuildTarget(kez::engine::IServerEngine& engine, kez::engine::SessionId session, const std::string& password,
                 CVDBConstants::DBERROR& error)
{
    const auto start = Clock::now();
    SEngine source;
    CUUID project;
    CUUID library;
    std::vector<kez::engine::ObjectRecord> objects;
    if (!Connect(SourceName(), password, source, error) ||
        !FindTop(*source.engine, source.session, kProject, project, error) ||
        !FindTop(*source.engine, source.session, kLibrary, library, error) ||
        !FilesBelow(*source.engine, source.session, project, objects, error) ||
        !FilesBelow(*source.engine, source.session, library, objects, error))
        return false;
    CUUID copies;
    if (!engine.AddContainer(session, CUUID(), kCopies, kTypeFolder, copies, error))
        return false;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        kez::engine::NewFileWithContent file;
        file.folder = copies;
        file.name = "o" + std::to_string(i);
        file.type = objects[i].type;
        file.uuid = objects[i].uuid;
        kez::engine::CreatedFile created;
        if (!engine.CreateFileWithContent(session, file, created, error))
            return false;
        if (i % (objects.size() / kLocked + 1) == 0 &&
            !engine.SetHold(session, file.uuid, kez::engine::IServerEngine::EHold::lock, true, error))
            return false;
    }
    CUUID ready;
    if (!engine.AddContainer(session, CUUID(), kReady, kTypeFolder, ready, error))
        return false;
    std::fprintf(stderr, "made %zu copies in %.1f s\n", objects.size(), Since(start));
    return true;
}

bool EnsureServers(const std::string& password)
{
    return kez::bench::EnsureBenchServer(SourceName(), kPort, password, kReady, &BuildSource) &&
           kez::bench::EnsureBenchServer(
               TargetName(), kPort, password, kReady,
               [&](kez::engine::IServerEngine& engine, kez::engine::SessionId session, CVDBConstants::DBERROR& error) {
                   return BuildTarget(engine, session, password, error);
               });
}

// ---- The plain loop ----

struct SRow
{
    CUUID uuid;
    std::wstring name;
    std::uint16_t type = 0;
    std::uint64_t size = 0;
    std::string folder;
};
struct SEntry
{
    CUUID uuid;
    CCRC64 checksum;
    std::wstring name;
    std::uint16_t type = 0;
    std::uint64_t size = 0;
    std::uint32_t references = 0;
};
struct SHeld
{
    CUUID uuid;
    CCRC64 checksum;
    std::uint32_t checkedOutBy = 0;
    std::uint32_t lockedBy = 0;
};
struct SLoop
{
    std::vector<SRow> rows;
    std::vector<SEntry> mains;
    std::vector<SEntry> references;
    std::vector<SHeld> targets;
};

bool CollectRow(const char* folder, const VDBFD* record, void* data)
{
    if (record)
        static_cast<SLoop*>(data)->rows.push_back(
            {record->uuid, kez::utils::NarrowToWide(record->name), record->type, record->size, folder ? folder : ""});
    return true;
}
SEntry EntryOf(const VDBFD& record)
{
    return {record.uuid, record.checksum, kez::utils::NarrowToWide(record.name),
            record.type, record.size,     record.references};
}
bool CollectMain(const char*, const VDBFD* record, void* data)
{
    if (record)
        static_cast<SLoop*>(data)->mains.push_back(EntryOf(*record));
    return true;
}
bool CollectReference(const char*, const VDBFD* record, void* data)
{
    if (record)
        static_cast<SLoop*>(data)->references.push_back(EntryOf(*record));
    return true;
}
bool CollectTarget(const char*, const VDBFD* record, void* data)
{
    if (record)
        static_cast<SLoop*>(data)->targets.push_back(
            {record->uuid, record->checksum, record->checkedOutBy, record->lockedBy});
    return true;
}

CKezDbServerBase* Borrow(std::uint16_t serverId, CKezDbServer& connection)
{
    CVExecuteSessions* pool = KezServers::GetExecuteSessions();
    return pool ? pool->Acquire(L"bench", serverId, false, &connection, nullptr, nullptr, nullptr, true,
                                CVExecuteSessions::kNoTryLimit)
                : nullptr;
}

// The analysis's calls in a plain loop, on sessions of the pool it borrows from; negative when
// no session could be had.
double RunLoop(kez::bench::CBenchConsoleServer& source, kez::bench::CBenchConsoleServer& target, const CUUID& project,
               SLoop& loop)
{
    loop = SLoop();
    CKezDbServerBase* from = Borrow(source.Id(), source.Connection());
    CKezDbServerBase* to = from ? Borrow(target.Id(), target.Connection()) : nullptr;
    double seconds = -1;
    if (to) {
        const auto start = Clock::now();
        from->EnumTree(project, &CollectRow, &loop, CAnalysis::kRequestFolderContent, 4, -1, nullptr);
        std::vector<CUUID> uuids;
        uuids.reserve(loop.rows.size());
        for (const SRow& row : loop.rows)
            uuids.push_back(row.uuid);
        from->EnumTree(uuids, &CollectMain, &loop, CAnalysis::kRequestMainObjects, 0, nullptr, -1);
        {
            CVDBFile reader(from);
            for (const SEntry& main : loop.mains)
                reader.EnumReferences(main.uuid, &CollectReference, &loop, CAnalysis::kRequestReferences, 0);
        }
        for (const SEntry& reference : loop.references)
            uuids.push_back(reference.uuid);
        to->EnumTree(uuids, &CollectTarget, &loop, CAnalysis::kRequestTargetObjects, 0, nullptr, -1);
        seconds = Since(start);
    }
    CVExecuteSessions* pool = KezServers::GetExecuteSessions();
    if (from)
        pool->Release(&from);
    if (to)
        pool->Release(&to);
    return seconds;
}

// ---- The dialog ----

// The dialog's parent, recording the finished message.
class CParent : public CDialog
{
public:
    CParent()
    {
        m_dwStyle = WS_POPUP;
        Create(0, nullptr);
    }
    ~CParent() override
    {
        if (GetSafeHwnd())
            DestroyWindow();
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kFinished) {
            finished = true;
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
    static const UINT kFinished;
    bool finished = false;
};
const UINT CParent::kFinished = ::RegisterWindowMessageW(L"ServerCopyAnalysisBench::Finished");

struct SAnalysis
{
    double seconds = 0;
    // Until the analysis thread had ended (the rest: the dialog showing what is queued).
    double thread = 0;
    std::uint64_t mains = 0;
    std::uint64_t referenced = 0;
    std::size_t warnings = 0;
    std::size_t treeItems = 0;
    // The longest gap of the GUI thread while the dialog analysed and showed.
    double stall = 0;
};

std::wstring TextOf(CWnd& window)
{
    std::wstring text;
    window.GetWindowText(text);
    return text;
}

// The dialog for the project, from its creation until it shows "Continue...".
bool RunDialog(std::uint16_t sourceId, std::uint16_t targetId, const CUUID& project, SAnalysis& out)
{
    CParent parent;
    std::vector<CRowFiles*> prepared{
        new CRowFiles(sourceId, project, kez::utils::FromUtf8(kProject), kTypeProject, 0, false)};
    SServerCopyOptions options;
    options.targetServerId = targetId;
    const CUUID targetFolder;
    kez::bench::CStallWatch stalls;
    stalls.Start();
    const auto start = Clock::now();
    auto* dialog =
        new CDlgPrepareServerCopy(&parent, &CParent::kFinished, &prepared, &sourceId, &options, &targetFolder);
    bool ok = dialog->IsCreated();
    ok = ok && WaitFor(
                   [&] {
                       if (out.thread == 0 && !dialog->IsAnalysisRunning())
                           out.thread = Since(start);
                       return !dialog->IsAnalysisRunning() && TextOf(dialog->GetOkButton()) == L"Continue..." &&
                              dialog->GetOkButton().IsWindowEnabled();
                   },
                   kTimeout, 5);
    out.seconds = Since(start);
    out.stall = stalls.Split();
    stalls.Stop();
    if (ok) {
        const CAnalysis* analysis = dialog->GetAnalysis();
        out.mains = analysis->GetMainCount();
        out.referenced = analysis->GetReferencedCount();
        out.warnings = dialog->GetWarnings().GetRowCount();
        out.treeItems = dialog->GetTree().GetCount();
    } else {
        std::fprintf(stderr, "the analysis did not end\n");
    }
    if (dialog->IsCreated() && dialog->GetSafeHwnd())
        dialog->OnCancel();
    ok = WaitFor([&] { return parent.finished; }, kTimeout, 5) && ok;
    for (CRowFiles* row : prepared)
        delete row;
    return ok;
}

// ---- The analysis alone ----

// Shows nothing: what the analysis costs without a window.
class CNoDisplay : public kez::preparation::IServerCopyAnalysisDisplay
{
public:
    void SetItemText(int, const std::wstring&) override {}
    void ShowItem(int, bool) override {}
    void SetProgressRange(int, std::uint64_t) override {}
    void SetProgressPos(int, std::uint64_t) override {}
    void StepProgress(int) override {}
    void EnableOk(bool) override {}
    void SetOkText(const std::wstring&) override {}
    HTREEITEM InsertTreeItem(HTREEITEM, const std::wstring&, int, NVServerCopyEtcAnalysis::CTreeEntrySource*) override
    {
        return reinterpret_cast<HTREEITEM>(++m_items);
    }
    void SetTreeItemColor(HTREEITEM, unsigned long) override {}
    void RedrawTree() override {}
    void AddWarningRow(std::unique_ptr<NVServerCopyEtcAnalysis::CRowWarning>) override {}
    void EnsureLastWarningVisible() override {}
    void Beep() override {}
    void TypeFilterChanged(const kez::preparation::STypeInfo&) override {}

private:
    std::size_t m_items = 0;
};

class CNoHolder : public IVExecuteSessionThread
{
public:
    void WaitForThreadEnd() override {}
};

// The analysis of the project on this thread, shown nowhere; negative when it did not finish.
double RunWithoutDisplay(std::uint16_t sourceId, std::uint16_t targetId, const CUUID& project)
{
    std::vector<CRowFiles*> prepared{
        new CRowFiles(sourceId, project, kez::utils::FromUtf8(kProject), kTypeProject, 0, false)};
    SServerCopyOptions options;
    options.targetServerId = targetId;
    const CUUID targetFolder;
    CNoDisplay display;
    CNoHolder holder;
    CAnalysis analysis(display, &prepared, &sourceId, &options, &targetFolder, false, &holder);
    const auto start = Clock::now();
    analysis.DoAnalyze();
    const double seconds = Since(start);
    for (CRowFiles* row : prepared)
        delete row;
    return analysis.GetOutcome() == CAnalysis::EOutcome::eFinished ? seconds : -1;
}

struct SFigures
{
    std::vector<double> loop, analysis, alone;
    double stall = 0;
    SAnalysis last;
    std::size_t rows = 0, references = 0, targets = 0;
};

bool MeasureRuns(kez::bench::CBenchConsoleServer& source, kez::bench::CBenchConsoleServer& target, SFigures& f)
{
    const CUUID project = source.Connection().GetUuidFolder((std::string("/") + kProject).c_str());
    if (project.IsNull()) {
        std::fprintf(stderr, "no project %s\n", kProject);
        return false;
    }
    SLoop loop;
    // A first loop brings both servers into the caches.
    if (RunLoop(source, target, project, loop) < 0) {
        std::fprintf(stderr, "no session of the pool\n");
        return false;
    }
    for (std::size_t round = 0; round < g_runs; ++round) {
        // The loop goes second in odd runs.
        const bool loopFirst = round % 2 == 0;
        double seconds = loopFirst ? RunLoop(source, target, project, loop) : 0;
        SAnalysis analysis;
        if (seconds < 0 || !RunDialog(source.Id(), target.Id(), project, analysis))
            return false;
        if (!loopFirst)
            seconds = RunLoop(source, target, project, loop);
        const double alone = seconds < 0 ? -1 : RunWithoutDisplay(source.Id(), target.Id(), project);
        if (seconds < 0 || alone < 0)
            return false;
        f.alone.push_back(alone);
        if (loop.rows.size() != g_objects || analysis.mains != g_objects ||
            analysis.referenced != ReferencedLibrary()) {
            std::fprintf(stderr, "%zu files walked, %llu main and %llu referenced objects analysed; not %zu and %zu\n",
                         loop.rows.size(), static_cast<unsigned long long>(analysis.mains),
                         static_cast<unsigned long long>(analysis.referenced), g_objects, ReferencedLibrary());
            return false;
        }
        f.loop.push_back(seconds);
        f.analysis.push_back(analysis.seconds);
        f.stall = std::max(f.stall, analysis.stall);
        f.last = analysis;
        f.rows = loop.rows.size();
        f.references = loop.references.size();
        f.targets = loop.targets.size();
        std::fprintf(stderr,
                     "run %zu: loop %.1f ms, analysis %.1f ms (its thread %.1f ms; %zu tree items, %zu warning rows), "
                     "without display %.1f ms\n",
                     round + 1, seconds * 1e3, analysis.seconds * 1e3, analysis.thread * 1e3, analysis.treeItems,
                     analysis.warnings, alone * 1e3);
    }
    return true;
}

void ReportFigures(const SFigures& f)
{
    using kez::bench::Median;
    const double loop = Median(f.loop);
    const double analysis = Median(f.analysis);
    std::printf("\ncopy analysis of %zu files (%zu references met, %zu objects on the target), median of %zu runs:\n",
                f.rows, f.references, f.targets, g_runs);
    std::printf("  %-52s %10.1f ms  (baseline)\n", "the calls in a plain loop (library)", loop * 1e3);
    const bool met = analysis <= kTargetRatio * loop;
    g_missed = g_missed || !met;
    std::printf("  %-52s %10.1f ms  (loop %.1f ms; target <= %.1f ms)  %s\n", "copy dialog's analysis to Continue...",
                analysis * 1e3, loop * 1e3, kTargetRatio * loop * 1e3, met ? "met" : "MISSED");
    std::printf("  %-52s %10.2fx\n", "analysis / loop", loop > 0 ? analysis / loop : 0);
    const double alone = Median(f.alone);
    std::printf("  %-52s %10.1f ms  (%.2fx the loop)\n", "the analysis alone, without a display", alone * 1e3,
                loop > 0 ? alone / loop : 0);
    const bool smooth = f.stall <= kTargetStall;
    g_missed = g_missed || !smooth;
    std::printf("  %-52s %10.1f ms  (target <= %.1f ms)  %s\n", "longest GUI stall of all runs", f.stall * 1e3,
                kTargetStall * 1e3, smooth ? "met" : "MISSED");
    std::printf("  %-52s %10zu\n", "tree items shown", f.last.treeItems);
    std::printf("  %-52s %10zu\n", "warning rows shown", f.last.warnings);
}

} // namespace

int main(int argc, char** argv)
{
    g_smoke = kez::bench::TakeFlag(argc, argv, "--smoke");
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--objects=", "KEZ_BENCH_SERVERCOPY_OBJECTS", [](std::size_t n) { g_objects = n; }},
         SSizeOption{"--runs=", "KEZ_BENCH_SERVERCOPY_RUNS", [](std::size_t n) { g_runs = n; }}});
    g_objects = std::max<std::size_t>(10, g_objects);
    g_runs = std::max<std::size_t>(1, g_runs);
    const std::filesystem::path home = kez::bench::MakeBenchHome("servercopy", KEZ_BENCH_CACHE_DIR);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    bool ok = EnsureServers(password);
    SFigures figures;
    if (ok) {
        kez::bench::CBenchConsole console(argv[0]);
        ok = console.Start();
        kez::ui::IdleDriver idle(&console.App());
        kez::bench::CBenchConsoleServer source;
        kez::bench::CBenchConsoleServer target;
        ok = ok && source.Open(console.App(), SourceName(), kPort, password, true) &&
             target.Open(console.App(), TargetName(), kPort, password, true);
        ok = ok && MeasureRuns(source, target, figures);
        target.Close();
        source.Close();
    }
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
