// A server folder of N files of 16 KiB of partly compressible content (default 10,000,
// --files=N or KEZ_BENCH_FILES) exported into a new archive through the archive export window
// and that archive imported into an empty server through the archive import window, on the
// offscreen platform, against the archive library's own export (Create, Add, Save) and restore
// (Load, Restore) of the same folder and archive in the same run. Each import goes into a new
// server of its own. The window runs are timed from the window's creation, which starts its
// thread at once, until the thread's finished message has been handled (its finishing step
// tells the end in a message box, answered at once); the export's analysis is not part of it.
// Beside them `tar -czf` and `tar -xzf` of the same files in a local folder (no target).
//
// Targets: each window run at most 1.2 times the library's, and the GUI thread never stalls
// over 100 ms during either window run. Each time is the median of --runs=K runs (default 3,
// KEZ_BENCH_RUNS), each ratio the median of the runs' ratios; the library and the window take
// turns going first. Beside them, without target, the GUI thread's processor time during each
// window run and the progress messages it handled. Every archive and import is checked: N
// files with their sizes, and the content of a sample of the imported files. Everything lives in a private home below
// /tmp, removed at the end.

#include "gui/shell/FakeMainFrame.h"
#include "support/BenchArchiveFiles.h"
#include "support/BenchConsoleServer.h"
#include "support/BenchGuiMeters.h"
#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"
#include "support/BenchWindowWaits.h"

#include "app/Startup.h"
#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/RowFiles.h"
#include "base/archives/VQZMArchiveUpdateReceiverWin.h"
#include "base/archives/VThreadArchiveImport.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezarchive/VArchiveDB.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/TextConversion.h"
#include "gui/archiveswindow/transfer/VFrameArchiveExport.h"
#include "gui/archiveswindow/transfer/VFrameArchiveImport.h"
#include "gui/platform/ui/MessageEventTypes.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <QApplication>
#include <QEvent>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

using kez::engine::IServerEngine;
using kez::engine::ServerConnector;
using kez::engine::SessionId;
using DBERROR = CVDBConstants::DBERROR;
using Clock = std::chrono::steady_clock;

constexpr const char* kSourceServer = "FlowSource";
constexpr std::uint16_t kSourcePort = 19431;
// The target servers of the imports, one new server for each: this port and the next ones.
constexpr std::uint16_t kTargetPort = 19432;
constexpr const char* kDataPath = "/data";
constexpr const char* kFolderName = "Bench";
constexpr std::uint16_t kFileType = 47;
constexpr std::size_t kFileSize = 16 * 1024;
constexpr double kTargetRatio = 1.2;
constexpr double kTargetStallMs = 100;
constexpr double kTimeoutSeconds = 600;
// Every this many files of an import is read back and compared.
constexpr std::size_t kContentSample = 97;
std::size_t g_nFiles = 10000;
std::size_t g_nRuns = 3;
std::string g_password;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

const char* Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

std::string FileName(std::size_t index)
{
    return "file" + std::to_string(index) + ".dat";
}

std::vector<std::uint8_t> Content(std::size_t index)
{
    return kez::bench::ArchiveFileContent(index, kFileSize);
}

bool Run(const std::vector<std::string>& args)
{
    return kez::bench::RunProgram(args);
}

// ---- The servers ----

// An administrator's engine session on one of the bench's servers, made when missing.
class CEngineSession
{
public:
    CEngineSession(const char* server, std::uint16_t port)
    {
        if (!ServerConnector::Connect("LOCALHOST", server, port, m_engine, m_error) &&
            (!ServerConnector::CreateServer({"LOCALHOST", server, port, g_password}, m_error) ||
             !ServerConnector::Connect("LOCALHOST", server, port, m_engine, m_error)))
            return;
        kez::engine::SessionOpenRequest request;
        request.appName = "bench";
        kez::engine::UserRecord user;
        m_open = m_engine->OpenSession(request, m_session, m_error) &&
                 m_engine->Login(m_session, "Administrator", g_password, user, m_error);
    }
    ~CEngineSession()
    {
        if (m_engine && m_session)
            m_engine->CloseSession(m_session, true);
    }
    CEngineSession(const CEngineSession&) = delete;
    CEngineSession& operator=(const CEngineSession&) = delete;

    bool IsOpen() const { return m_open; }
    IServerEngine& Engine() { return *m_engine; }
    SessionId Id() const { return m_session; }
    std::string Error() const { return m_error.GetText(); }
    DBERROR& LastError() { return m_error; }

    // The UUID of the server path; null when it is not there.
    CUUID Find(const std::string& path)
    {
        CUUID uuid;
        bool found = false;
        return m_engine->ResolvePath(m_session, path, -1, uuid, found, m_error) && found ? uuid : CUUID();
    }

private:
    std::shared_ptr<IServerEngine> m_engine;
    SessionId m_session = 0;
    DBERROR m_error;
    bool m_open = false;
};

std::string FolderPath()
{
    return std::string(kDataPath) + "/" + kFolderName;
}

// The source server's folder of N files below "/data", and the same files in a local folder.
bool Prepare(const std::filesystem::path& local, CUUID& folder)
{
    CEngineSession admin(kSourceServer, kSourcePort);
    const CUUID data = admin.IsOpen() ? admin.Find(kDataPath) : CUUID();
    if (data.IsNull() || !admin.Engine().AddContainer(admin.Id(), data, kFolderName, 1, folder, admin.LastError())) {
        std::fprintf(stderr, "no source folder: %s\n", admin.Error().c_str());
        return false;
    }
    std::vector<kez::engine::NewFileRecord> records(g_nFiles);
    for (std::size_t i = 0; i < g_nFiles; ++i) {
        records[i].name = FileName(i);
        records[i].type = kFileType;
    }
    std::vector<CUUID> uuids;
    if (!admin.Engine().AddFiles(admin.Id(), folder, records, uuids, admin.LastError()) || uuids.size() != g_nFiles) {
        std::fprintf(stderr, "no files: %s\n", admin.Error().c_str());
        return false;
    }
    std::filesystem::create_directories(local);
    for (std::size_t i = 0; i < g_nFiles; ++i) {
        const std::vector<std::uint8_t> bytes = Content(i);
        std::size_t offset = 0;
        const auto reader = [&](void* buffer, std::size_t size) -> long {
            const std::size_t n = std::min(size, bytes.size() - offset);
            std::memcpy(buffer, bytes.data() + offset, n);
            offset += n;
            return static_cast<long>(n);
        };
        if (!admin.Engine().WriteContent(admin.Id(), uuids[i], reader, admin.LastError())) {
            std::fprintf(stderr, "no content: %s\n", admin.Error().c_str());
            return false;
        }
        std::ofstream out(local / records[i].name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return true;
}

// An empty server for one import: its name and port.
struct STarget
{
    std::string name;
    std::uint16_t port = 0;
};

// Makes the new target server.
bool MakeTarget(const STarget& target)
{
    CEngineSession admin(target.name.c_str(), target.port);
    if (!admin.IsOpen())
        std::fprintf(stderr, "no target server %s: %s\n", target.name.c_str(), admin.Error().c_str());
    return admin.IsOpen();
}

// Removes a target server once its import has been checked, for the disk's sake; one that
// the engine still holds stays until the end.
void DropTarget(const STarget& target)
{
    DBERROR error;
    ServerConnector::RemoveServer("LOCALHOST", target.name, error);
}

// Whether the target server holds the N files below the folder, each with its size, and a
// sample of them with their content.
bool CheckImport(const STarget& target, const char* what)
{
    CEngineSession admin(target.name.c_str(), target.port);
    const CUUID folder = admin.IsOpen() ? admin.Find(FolderPath()) : CUUID();
    if (folder.IsNull()) {
        std::fprintf(stderr, "%s: no %s on the target\n", what, FolderPath().c_str());
        return false;
    }
    kez::engine::EnumTreeQuery query;
    query.parent = folder;
    query.selector = kez::engine::EnumTreeQuery::kFiles;
    std::vector<kez::engine::ObjectRecord> files;
    int count = 0;
    if (!admin.Engine().EnumTree(
            admin.Id(), query,
            [&](const kez::engine::ObjectRecord& record) {
                files.push_back(record);
                return true;
            },
            count, admin.LastError())) {
        std::fprintf(stderr, "%s: cannot list the target: %s\n", what, admin.Error().c_str());
        return false;
    }
    std::vector<bool> seen(g_nFiles, false);
    std::size_t sized = 0;
    for (const kez::engine::ObjectRecord& file : files) {
        std::size_t index = 0;
        if (std::sscanf(file.name.c_str(), "file%zu.dat", &index) != 1 || index >= g_nFiles || seen[index] ||
            FileName(index) != file.name)
            continue;
        seen[index] = true;
        sized += file.size == kFileSize ? 1 : 0;
        if (index % kContentSample != 0)
            continue;
        std::vector<std::uint8_t> bytes;
        const bool read = admin.Engine().ReadContent(
            admin.Id(), file.uuid,
            [&](const void* data, std::size_t size) {
                const auto* begin = static_cast<const std::uint8_t*>(data);
                bytes.insert(bytes.end(), begin, begin + size);
                return true;
            },
            admin.LastError());
        if (!read || bytes != Content(index)) {
            std::fprintf(stderr, "%s: %s came back %s\n", what, file.name.c_str(), read ? "changed" : "unreadable");
            return false;
        }
    }
    const std::size_t named = static_cast<std::size_t>(std::count(seen.begin(), seen.end(), true));
    if (files.size() != g_nFiles || named != g_nFiles || sized != g_nFiles) {
        std::fprintf(stderr, "%s: the target holds %zu files, %zu of the names, %zu of %zu bytes; %zu expected\n", what,
                     files.size(), named, sized, kFileSize, g_nFiles);
        return false;
    }
    return true;
}

// Whether the archive holds the N files with their sizes.
bool CheckArchive(const std::filesystem::path& path, const char* what)
{
    CVDBArchive archive;
    archive.SetFileName(path.string());
    if (!archive.Load(path.c_str(), CVDBArchive::eModeContent)) {
        std::fprintf(stderr, "%s: the archive does not load: %s\n", what, archive.GetLastErrorStr().c_str());
        return false;
    }
    std::size_t sized = 0;
    for (const CAFileHeader* header : archive.GetContent())
        sized += header->GetSize() == kFileSize ? 1 : 0;
    if (archive.GetContent().size() != g_nFiles || sized != g_nFiles) {
        std::fprintf(stderr, "%s: the archive holds %zu files, %zu of %zu bytes; %zu expected\n", what,
                     archive.GetContent().size(), sized, kFileSize, g_nFiles);
        return false;
    }
    return true;
}

// ---- The library ----

// A session of the library on one of the servers, as the archive threads' worker sessions are.
class CLibrarySession
{
public:
    CLibrarySession(const char* server, std::uint16_t port) : m_db(m_prototype)
    {
        m_open = m_db.OpenServerAny(server, "LOCALHOST", port) && m_db.Login("Administrator", g_password.c_str());
        if (!m_open)
            std::fprintf(stderr, "no library session on %s: %s\n", server, m_db.GetLastErrorStr().c_str());
    }
    bool IsOpen() const { return m_open; }
    CVArchiveDB& DB() { return m_db; }

private:
    CKezDbI m_prototype;
    CVArchiveDB m_db;
    bool m_open = false;
};

// Exports the folder into path as the export thread does: root "/data", then Create, Add with
// everything below, Save. Seconds of the export.
bool LibraryExport(const CUUID& folder, const std::filesystem::path& path, double& seconds)
{
    CLibrarySession session(kSourceServer, kSourcePort);
    if (!session.IsOpen())
        return false;
    CVDBArchive archive(&session.DB());
    const Clock::time_point start = Clock::now();
    const CUUID root = session.DB().GetUuidFast(kDataPath, -1);
    session.DB().SetRoot(root);
    session.DB().GetOriginalRoot() = root;
    const bool ok = archive.SetServerExt(&session.DB()) && archive.Create(path.c_str(), 0) &&
                    archive.Add(folder, true) && archive.Save(path.c_str());
    seconds = Seconds(start);
    if (!ok)
        std::fprintf(stderr, "library export failed: %s\n", archive.GetLastErrorStr().c_str());
    return ok;
}

// Restores the whole archive into the target server as the import thread does: its mode
// word, Load, the archive's root, Restore of "/". Seconds of the import.
bool LibraryImport(const STarget& target, const std::filesystem::path& path, double& seconds)
{
    CLibrarySession session(target.name.c_str(), target.port);
    if (!session.IsOpen())
        return false;
    CVDBArchive archive(&session.DB());
    const Clock::time_point start = Clock::now();
    archive.SetMode(CVThreadArchiveImport::ImportMode(archive.GetMode(), false));
    bool ok = archive.SetServerExt(&session.DB()) && archive.Load(path.c_str(), 0);
    if (ok) {
        const std::string root = archive.GetRoot();
        session.DB().SetRoot(root.c_str());
        archive.DB()->GetOriginalRoot() = session.DB().GetUuidFast(root.c_str(), -1);
        ok = archive.Restore("/") >= 0;
    }
    seconds = Seconds(start);
    if (!ok)
        std::fprintf(stderr, "library import failed: %s\n", archive.GetLastErrorStr().c_str());
    return ok;
}

// ---- The windows ----

void Settle(double seconds)
{
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    kez::bench::WaitFor([&] { return Clock::now() >= end; }, seconds + 1, 5);
}

// Answers every message box with its default button and keeps its text and time.
class CBoxWatch : public kez::win::IMessageBoxPresenter
{
public:
    int Present(const kez::win::MessageBoxRequest& request) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_boxes.push_back({request.text, Clock::now()});
        return kez::win::DefaultMessageBoxAnswer(request.type);
    }
    // The time of the first box since from whose text is one of texts.
    std::optional<std::pair<std::wstring, Clock::time_point>> Find(std::size_t from,
                                                                   const std::vector<std::wstring>& texts)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (std::size_t i = from; i < m_boxes.size(); ++i)
            if (std::find(texts.begin(), texts.end(), m_boxes[i].first) != texts.end())
                return m_boxes[i];
        return std::nullopt;
    }
    std::size_t Count()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_boxes.size();
    }
    void PrintFrom(std::size_t from)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (std::size_t i = from; i < m_boxes.size(); ++i)
            std::fprintf(stderr, "  box: %ls\n", m_boxes[i].first.c_str());
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<std::wstring, Clock::time_point>> m_boxes;
};

struct SWindowRun
{
    double seconds = 0;
    double stallMs = 0;
    // The GUI thread's processor time during the run, and the library's progress messages
    // that reached the window.
    double guiCpuSeconds = 0;
    std::size_t updates = 0;
};

double ThreadCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Counts the progress messages of the archive library that the GUI thread receives.
class CUpdateCount : public QObject
{
public:
    CUpdateCount()
        : m_type(
              kez::ui::MessageEventTypes::ForMessage(IVQZMArchiveUpdateReceiverWinDistributor::m_stcuiMessageOnUpdate))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~CUpdateCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    CUpdateCount(const CUpdateCount&) = delete;
    CUpdateCount& operator=(const CUpdateCount&) = delete;

    bool eventFilter(QObject* /*object*/, QEvent* event) override
    {
        m_count += event->type() == m_type ? 1 : 0;
        return false;
    }
    std::size_t Count() const { return m_count; }

private:
    QEvent::Type m_type;
    std::size_t m_count = 0;
};

// Serves the loop from the window's creation until its finishing step has shown the box of
// success (or of failure), then until the window has gone.
bool RunWindow(CWnd* frame, Clock::time_point start, double cpuStart, const CUpdateCount& updates, CBoxWatch& boxes,
               std::size_t boxesBefore, const wchar_t* success, const wchar_t* failure, kez::bench::CStallWatch& stalls,
               SWindowRun& run)
{
    if (!frame) {
        stalls.Stop();
        std::fprintf(stderr, "the window was not created\n");
        return false;
    }
    const HWND hwnd = frame->GetSafeHwnd();
    std::optional<std::pair<std::wstring, Clock::time_point>> end;
    const bool ended = kez::bench::WaitFor(
        [&] {
            end = boxes.Find(boxesBefore, {success, failure});
            return end.has_value();
        },
        kTimeoutSeconds);
    run.stallMs = stalls.Split() * 1e3;
    stalls.Stop();
    run.guiCpuSeconds = ThreadCpuSeconds() - cpuStart;
    run.updates = updates.Count();
    if (!ended || end->first != success) {
        std::fprintf(stderr, "the window's run %s\n", ended ? "failed" : "did not end");
        boxes.PrintFrom(boxesBefore);
        if (::IsWindow(hwnd))
            frame->DestroyWindow();
        return false;
    }
    run.seconds = std::chrono::duration<double>(end->second - start).count();
    // A run that succeeded closes its window.
    const bool closed = kez::bench::WaitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !::IsWindow(hwnd);
        },
        10);
    if (!closed)
        std::fprintf(stderr, "the window stayed open after its run\n");
    return closed;
}

bool WindowExport(std::uint16_t serverId, const CUUID& folder, const std::filesystem::path& path, CBoxWatch& boxes,
                  SWindowRun& run)
{
    const CRowFiles row(serverId, folder, kez::utils::FromUtf8(kFolderName), 1, 0, false);
    const std::vector<const CRowFiles*> objects{&row};
    const SFilePathParts target(path.parent_path().wstring(), path.filename().wstring(), true);
    const std::size_t before = boxes.Count();
    const CUpdateCount updates;
    kez::bench::CStallWatch stalls;
    stalls.Start();
    const double cpuStart = ThreadCpuSeconds();
    const Clock::time_point start = Clock::now();
    CWnd* frame = CVFrameArchiveExport::CreateFrameArchiveExport(serverId, objects, target, nullptr, true,
                                                                 POINT{20, 20}, SIZE{600, 240});
    return RunWindow(frame, start, cpuStart, updates, boxes, before, L"Export to archive finished successfully!",
                     L"Export to archive failed!", stalls, run);
}

// The target logged in by the console, as a login hands it, for the run of the window.
bool WindowImport(CKezDbManagerShellApp& app, const STarget& target, const std::filesystem::path& path,
                  CBoxWatch& boxes, SWindowRun& run)
{
    kez::bench::CBenchConsoleServer server;
    if (!server.Open(app, target.name, target.port, g_password))
        return false;
    Settle(0.1);
    const std::vector<SFilePathParts> paths{
        SFilePathParts(path.parent_path().wstring(), path.filename().wstring(), true)};
    const std::size_t before = boxes.Count();
    const CUpdateCount updates;
    kez::bench::CStallWatch stalls;
    stalls.Start();
    const double cpuStart = ThreadCpuSeconds();
    const Clock::time_point start = Clock::now();
    CWnd* frame = CVFrameArchiveImport::CreateFrameArchiveImport(server.Id(), CUUID(), paths, nullptr, true,
                                                                 POINT{20, 20}, SIZE{600, 250});
    return RunWindow(frame, start, cpuStart, updates, boxes, before, L"Import from archive finished successfully!",
                     L"Import from archive failed!", stalls, run);
}

// ---- The runs ----

struct SFigures
{
    std::vector<double> libraryExport, windowExport, exportStall, libraryImport, windowImport, importStall;
    std::vector<double> exportGuiCpu, importGuiCpu;
    std::size_t exportUpdates = 0, importUpdates = 0;
    double tar = 0, untar = 0;
    double archiveMb = 0, tarballMb = 0;
};

double FileMb(const std::filesystem::path& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0.0 : static_cast<double>(size) / (1024.0 * 1024.0);
}

bool Measure(CKezDbManagerShellApp& app, std::uint16_t sourceId, const CUUID& folder, const std::filesystem::path& root,
             CBoxWatch& boxes, SFigures& f)
{
    const std::filesystem::path archives = root / "archives";
    std::filesystem::create_directories(archives);
    std::error_code ignored;
    for (std::size_t run = 0; run < g_nRuns; ++run) {
        const bool libraryFirst = run % 2 == 0;
        const std::filesystem::path libraryArchive = archives / ("library" + std::to_string(run) + ".kza");
        const std::filesystem::path windowArchive = archives / ("window" + std::to_string(run) + ".kza");

        double library = 0;
        SWindowRun window;
        for (int turn = 0; turn < 2; ++turn) {
            Settle(0.1);
            const bool ok = (turn == 0) == libraryFirst ? LibraryExport(folder, libraryArchive, library)
                                                        : WindowExport(sourceId, folder, windowArchive, boxes, window);
            if (!ok)
                return false;
        }
        if (!CheckArchive(libraryArchive, "library export") || !CheckArchive(windowArchive, "window export"))
            return false;
        f.libraryExport.push_back(library);
        f.windowExport.push_back(window.seconds);
        f.exportStall.push_back(window.stallMs);
        f.exportGuiCpu.push_back(window.guiCpuSeconds);
        f.exportUpdates = window.updates;
        f.archiveMb = FileMb(windowArchive);
        std::filesystem::remove(libraryArchive, ignored);

        for (int turn = 0; turn < 2; ++turn) {
            const bool libraryTurn = (turn == 0) == libraryFirst;
            const STarget target{"FlowTarget" + std::to_string(2 * run + turn),
                                 static_cast<std::uint16_t>(kTargetPort + 2 * run + turn)};
            if (!MakeTarget(target))
                return false;
            Settle(0.1);
            const bool ok = libraryTurn ? LibraryImport(target, windowArchive, library)
                                        : WindowImport(app, target, windowArchive, boxes, window);
            if (!ok || !CheckImport(target, libraryTurn ? "library import" : "window import"))
                return false;
            DropTarget(target);
        }
        f.libraryImport.push_back(library);
        f.windowImport.push_back(window.seconds);
        f.importStall.push_back(window.stallMs);
        f.importGuiCpu.push_back(window.guiCpuSeconds);
        f.importUpdates = window.updates;
        std::filesystem::remove(windowArchive, ignored);
        std::fprintf(stderr,
                     "run %zu: export library %.1f ms, window %.1f ms (stall %.1f ms); import library %.1f ms, "
                     "window %.1f ms (stall %.1f ms)\n",
                     run + 1, f.libraryExport.back() * 1e3, f.windowExport.back() * 1e3, f.exportStall.back(),
                     f.libraryImport.back() * 1e3, f.windowImport.back() * 1e3, f.importStall.back());
    }
    const std::filesystem::path tarball = root / "bench.tar.gz";
    const std::filesystem::path unpacked = root / "unpacked";
    std::filesystem::create_directories(unpacked);
    Clock::time_point start = Clock::now();
    const bool packed = Run({"tar", "-czf", tarball.string(), "-C", (root / "local").string(), "."});
    f.tar = Seconds(start);
    start = Clock::now();
    const bool unpackedOk = packed && Run({"tar", "-xzf", tarball.string(), "-C", unpacked.string()});
    f.untar = Seconds(start);
    f.tarballMb = FileMb(tarball);
    std::filesystem::remove_all(unpacked, ignored);
    std::filesystem::remove(tarball, ignored);
    if (!unpackedOk)
        std::fprintf(stderr, "tar failed\n");
    return unpackedOk;
}

void Print(const SFigures& f)
{
    using kez::bench::Median;
    const double mb = static_cast<double>(g_nFiles * kFileSize) / (1024.0 * 1024.0);
    const double libraryExport = Median(f.libraryExport);
    const double windowExport = Median(f.windowExport);
    const double libraryImport = Median(f.libraryImport);
    const double windowImport = Median(f.windowImport);
    // The ratio of each run's neighbouring pair, so a load that changes between runs weighs less.
    std::vector<double> exportRatios, importRatios;
    for (std::size_t run = 0; run < f.windowExport.size(); ++run) {
        exportRatios.push_back(f.windowExport[run] / f.libraryExport[run]);
        importRatios.push_back(f.windowImport[run] / f.libraryImport[run]);
    }
    const double exportRatio = Median(exportRatios);
    const double importRatio = Median(importRatios);
    const double exportStall = *std::max_element(f.exportStall.begin(), f.exportStall.end());
    const double importStall = *std::max_element(f.importStall.begin(), f.importStall.end());
    std::printf("archive export and import of %zu files of 16 KiB (%.1f MB), median of %zu runs:\n", g_nFiles, mb,
                g_nRuns);
    std::printf("  %-44s %9.1f ms  %7.1f MB/s  (archive %.1f MB)\n", "export, library (Create, Add, Save)",
                libraryExport * 1e3, mb / libraryExport, f.archiveMb);
    std::printf("  %-44s %9.1f ms  %7.1f MB/s\n", "export, archive export window", windowExport * 1e3,
                mb / windowExport);
    std::printf("  %-44s %9.1f ms  (%zu progress messages handled)\n", "export window, GUI thread's processor time",
                Median(f.exportGuiCpu) * 1e3, f.exportUpdates);
    std::printf("  %-44s %9.1f ms  %7.1f MB/s  (tar.gz %.1f MB; no target)\n", "export, tar -czf", f.tar * 1e3,
                mb / f.tar, f.tarballMb);
    std::printf("  %-44s %9.2fx  (target <= %.1fx)  %s\n", "export window / library (median of runs)", exportRatio,
                kTargetRatio, Verdict(exportRatio <= kTargetRatio));
    std::printf("  %-44s %9.1f ms  %7.1f MB/s\n", "import, library (Load, Restore)", libraryImport * 1e3,
                mb / libraryImport);
    std::printf("  %-44s %9.1f ms  %7.1f MB/s\n", "import, archive import window", windowImport * 1e3,
                mb / windowImport);
    std::printf("  %-44s %9.1f ms  (%zu progress messages handled)\n", "import window, GUI thread's processor time",
                Median(f.importGuiCpu) * 1e3, f.importUpdates);
    std::printf("  %-44s %9.1f ms  %7.1f MB/s  (no target)\n", "import, tar -xzf", f.untar * 1e3, mb / f.untar);
    std::printf("  %-44s %9.2fx  (target <= %.1fx)  %s\n", "import window / library (median of runs)", importRatio,
                kTargetRatio, Verdict(importRatio <= kTargetRatio));
    std::printf("  %-44s %9.1f ms  (target < %.0f ms)  %s\n", "longest GUI stall, export window runs", exportStall,
                kTargetStallMs, Verdict(exportStall < kTargetStallMs));
    std::printf("  %-44s %9.1f ms  (target < %.0f ms)  %s\n", "longest GUI stall, import window runs", importStall,
                kTargetStallMs, Verdict(importStall < kTargetStallMs));
}

std::string RandomPassword()
{
    std::random_device device;
    const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string password;
    for (int i = 0; i < 24; ++i)
        password += digits[device() % (sizeof digits - 1)];
    return password;
}

} // namespace

int main(int argc, char** argv)
{
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(argc, argv,
                                {SSizeOption{"--files=", "KEZ_BENCH_FILES", [](std::size_t n) { g_nFiles = n; }},
                                 SSizeOption{"--runs=", "KEZ_BENCH_RUNS", [](std::size_t n) { g_nRuns = n; }}});
    std::string rootText = (std::filesystem::temp_directory_path() / "kez-bench-archiveflow-XXXXXX").string();
    if (::mkdtemp(rootText.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path root = rootText;
    // The home and the servers of this run, all below root.
    const std::filesystem::path home = kez::bench::MakeBenchHome("archiveflow", root);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        std::filesystem::remove_all(root);
        return 1;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    ServerConnector::SetSettings(settings);
    g_password = RandomPassword();

    bool ok = false;
    CUUID folder;
    ok = Prepare(root / "local", folder);

    SFigures f;
    if (ok) {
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
        ok = app->InitInstance();
        if (!ok)
            std::fprintf(stderr, "start-up failed\n");
        auto boxes = std::make_shared<CBoxWatch>();
        const auto previousBoxes = kez::win::SetMessageBoxPresenter(boxes);
        {
            kez::bench::CBenchConsoleServer source;
            ok = ok && source.Open(*app, kSourceServer, kSourcePort, g_password) &&
                 Measure(*app, source.Id(), folder, root, *boxes, f);
        }
        kez::win::SetMessageBoxPresenter(previousBoxes);
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app->ExitInstance();
        kez::app::RemoveSeams();
        app.reset();
        kez::shell::SetMainFrameFactory(previousFactory);
    }
    if (ok)
        Print(f);
    else
        std::fprintf(stderr, "the runs did not complete\n");
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    std::filesystem::remove_all(root, ignored);
    return ok ? 0 : 1;
}
