// The files comparison of the server diff window on the offscreen platform against a plain
// comparison of the same two servers in the same run.
//
// The servers: one of N files (--files=N or KEZ_BENCH_SERVERDIFF_FILES, default 1,000,000) made
// by the synthetic tree, and its copy (the server copy, every object under the same UUID) in
// which every hundredth file was renamed afterwards. The first is kept in the build tree
// between runs, shared with the other benchmarks that only read such a folder; the copy is
// made for each run and removed after it.
//
// The window: both servers logged in, chosen as the sides, the files tab selected, timed from
// "Diff selected" to the end of the run, with the longest gap of a 5 ms timer of the GUI thread
// meanwhile (target 100 ms). The baseline: both servers searched whole through CVDBSearchEx at
// the same time, every record into a plain struct, the left ones into a std::map by UUID, each
// right one looked up there and compared field by field. Targets: the window under 10 s and at
// most 1.5 times the baseline; its peak resident memory at most 1.5 times the baseline's. Each
// is measured in a child process of its own (this program again with --child=...), as the
// growth of the peak resident set over the resident set before the measured part (the peak is
// reset then through /proc/self/clear_refs).
//
// Every figure is printed with its target and "met" or "MISSED"; the program fails only when a
// measurement cannot run.

#include "support/BenchConsole.h"
#include "support/BenchConsoleServer.h"
#include "support/BenchCountedBoxes.h"
#include "support/BenchGuiMeters.h"
#include "support/BenchHome.h"
#include "support/BenchOptions.h"
#include "support/BenchRunCopy.h"
#include "support/BenchSyntheticServer.h"

#include "base/abstractdata/RowFilesForVListCtrlHelper.h"
#include "base/platform/engine/core/EngineSettings.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/VDBSearchEx.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/TextConversion.h"
#include "gui/serverdiff/ServerDiffOptionsView.h"
#include "gui/serverdiff/ServerDiffTypeBaseFrame.h"
#include "gui/serverdiff/ServerDiffTypeBaseView.h"
#include "gui/serverdiff/window/ServerDiffFrame.h"
#include "gui/serverdiff/window/ServerDiffView.h"

#include <QCoreApplication>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kPort = kez::bench::kSyntheticPort;
constexpr const char* kProject = kez::bench::kSyntheticProject;
constexpr std::size_t kChangeEvery = 100;
constexpr double kTargetSeconds = 10.0;
constexpr double kTargetRatio = 1.5;
constexpr double kTargetMemoryRatio = 1.5;
constexpr double kTargetStall = 0.100;

std::size_t g_files = 1000000;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string LeftName(std::size_t files)
{
    return kez::bench::SyntheticServerName(files);
}

// The run's copy of the left server, which MakeRightServer makes.
std::string RightName(std::size_t files)
{
    return kez::bench::CBenchRunCopy::NameOf(LeftName(files));
}

// ---- The resident set ----

std::size_t StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::stoul(line.substr(length));
    return 0;
}

// The resident set now, in bytes, with the peak reset to it.
std::size_t ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    return StatusKiB("VmRSS:") * 1024;
}

std::size_t PeakSince(std::size_t before)
{
    const std::size_t peak = StatusKiB("VmHWM:") * 1024;
    return peak > before ? peak - before : 0;
}

// ---- The servers ----

std::unique_ptr<CKezDbServer> LogIn(const std::string& name, const std::string& password)
{
    auto connection = std::make_unique<CKezDbServer>(
        L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
        static_cast<CKezDbI::eReceiveNotification>(kez::bench::CBenchConsoleServer::kLoginMask), L"NULL", 15000, true);
    if (!connection->OpenServerAny(kez::utils::FromUtf8(name), L"LOCALHOST", kPort) ||
        !connection->DoLogin(L"Administrator", kez::utils::FromUtf8(password))) {
        std::fprintf(stderr, "no login on %s\n", name.c_str());
        return nullptr;
    }
    return connection;
}

// The right server: the run's copy of the left one (removed with `copy`) with every hundredth
// file renamed.
bool MakeRightServer(kez::bench::CBenchRunCopy& copy, const std::string& password)
{
    if (!copy.Make(LeftName(g_files), kPort))
        return false;
    const std::string& right = copy.Name();
    std::unique_ptr<CKezDbServer> connection = LogIn(right, password);
    if (!connection)
        return false;
    const CUUID project = connection->GetUuidFolder((std::string("/") + kProject).c_str());
    // Each file with the path of its folder; a rename changes the name its folder lists it by.
    std::vector<std::pair<CUUID, std::string>> files;
    files.reserve(g_files);
    connection->EnumTree(
        project,
        +[](const char* path, const VDBFD* record, void* into) {
            if (record)
                static_cast<std::vector<std::pair<CUUID, std::string>>*>(into)->emplace_back(record->uuid,
                                                                                             path ? path : "");
            return true;
        },
        &files, eRequestType, 4, -1);
    if (files.size() != g_files) {
        std::fprintf(stderr, "the copy holds %zu files, not %zu\n", files.size(), g_files);
        return false;
    }
    std::map<std::string, CUUID> folders;
    for (std::size_t i = 0; i < files.size(); i += kChangeEvery) {
        auto [uuid, path] = files[i];
        auto folder = folders.find(path);
        if (folder == folders.end())
            folder = folders.emplace(path, connection->GetUuidFolder(path.c_str())).first;
        if (folder->second.IsNull() ||
            !connection->SetName(folder->second, uuid, L"changed" + std::to_wstring(i) + L".scn")) {
            std::fprintf(stderr, "a file could not be renamed\n");
            return false;
        }
    }
    return true;
}

// ---- The baseline ----

struct SPlainFile
{
    CUUID uuid;
    std::string name;
    std::uint16_t type = 0;
    std::uint64_t size = 0;
    std::int64_t created = 0;
    std::int64_t modified = 0;
    std::int64_t expiration = 0;
    std::uint32_t owner = 0;
    std::uint32_t modifiedBy = 0;
    std::uint32_t checkedOutBy = 0;
    std::uint32_t lockedBy = 0;
    std::uint16_t rights = 0;
    std::vector<std::uint16_t> keywords;
    std::uint32_t folderLinks = 0;
    std::uint32_t fileLinks = 0;
    std::uint32_t references = 0;
    CCRC64 checksum;
    CVOFChecksum original;

    bool operator==(const SPlainFile& other) const
    {
        return name == other.name && type == other.type && size == other.size && created == other.created &&
               modified == other.modified && expiration == other.expiration && owner == other.owner &&
               modifiedBy == other.modifiedBy && checkedOutBy == other.checkedOutBy && lockedBy == other.lockedBy &&
               rights == other.rights && keywords == other.keywords && folderLinks == other.folderLinks &&
               fileLinks == other.fileLinks && references == other.references && checksum == other.checksum &&
               original == other.original;
    }
};

// What the window's left list asks for with every column shown.
std::uint32_t FullRequest()
{
    std::set<unsigned int> columns;
    for (unsigned int id = 1; id <= 24; ++id)
        columns.insert(id);
    return CRowFilesForVListCtrlHelper::GetFilePoolRequestFromColumns(columns, nullptr, nullptr);
}

bool Enumerate(CVDBSearchEx& search, std::vector<SPlainFile>& files)
{
    const std::uint32_t request = FullRequest();
    const auto collect = [](const char*, const VDBFD* record, void* into) {
        SPlainFile file;
        file.uuid = record->uuid;
        file.name = record->name;
        file.type = record->type;
        file.size = record->size;
        file.created = record->dateCreated;
        file.modified = record->dateModified;
        file.expiration = record->dateExpiration;
        file.owner = record->owner;
        file.modifiedBy = record->modifiedBy;
        file.checkedOutBy = record->checkedOutBy;
        file.lockedBy = record->lockedBy;
        file.rights = record->accessRights;
        file.keywords = record->keywords;
        file.folderLinks = record->folderLinks;
        file.fileLinks = record->fileLinks;
        file.references = record->references;
        file.checksum = record->checksum;
        file.original = record->GetOriginalFileCheckSum();
        static_cast<std::vector<SPlainFile>*>(into)->push_back(std::move(file));
        return true;
    };
    for (;;) {
        const bool done = search.IsDone();
        const int handed = search.EnumResult(+collect, &files, request);
        if (handed < 0)
            return false;
        if (handed == 0) {
            if (done)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

int RunBaseline(const std::string& password)
{
    std::unique_ptr<CKezDbServer> left = LogIn(LeftName(g_files), password);
    std::unique_ptr<CKezDbServer> right = LogIn(RightName(g_files), password);
    if (!left || !right)
        return 1;
    const std::size_t before = ResetPeak();
    const auto start = Clock::now();
    std::size_t differences = 0;
    {
        CVDBSearchEx leftSearch(left.get());
        CVDBSearchEx rightSearch(right.get());
        std::vector<SPlainFile> leftFiles;
        std::vector<SPlainFile> rightFiles;
        if (!leftSearch.Start() || !rightSearch.Start() || !Enumerate(leftSearch, leftFiles) ||
            !Enumerate(rightSearch, rightFiles)) {
            std::fprintf(stderr, "the baseline's searches failed\n");
            return 1;
        }
        std::map<CUUID, SPlainFile> byUuid;
        for (SPlainFile& file : leftFiles)
            byUuid.emplace(file.uuid, std::move(file));
        leftFiles.clear();
        for (const SPlainFile& file : rightFiles) {
            const auto found = byUuid.find(file.uuid);
            if (found == byUuid.end()) {
                ++differences;
                continue;
            }
            if (!(found->second == file))
                ++differences;
            byUuid.erase(found);
        }
        differences += byUuid.size();
    }
    const double seconds = Seconds(start);
    std::printf("seconds=%.6f memory=%zu rows=%zu\n", seconds, PeakSince(before), differences);
    return 0;
}

// ---- The window ----

bool ServeUntil(const std::function<bool()>& condition, double timeoutSeconds)
{
    const auto start = Clock::now();
    while (!condition()) {
        if (Seconds(start) > timeoutSeconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

int RunWindow(char* program, const std::string& password)
{
    kez::bench::CBenchConsole console(program);
    auto presenter = std::make_shared<kez::bench::CCountedBoxes>();
    const auto previous = kez::win::SetMessageBoxPresenter(presenter);
    int result = 1;
    if (console.Start()) {
        kez::bench::CBenchConsoleServer left;
        kez::bench::CBenchConsoleServer right;
        if (left.Open(console.App(), LeftName(g_files), kPort, password) &&
            right.Open(console.App(), RightName(g_files), kPort, password)) {
            CServerDiffFrame::Display(console.MainFrame());
            CServerDiffFrame* frame = CServerDiffFrame::FindOpen();
            CServerDiffOptionsView* options = frame ? frame->GetOptionsView() : nullptr;
            CServerDiffView* view = frame ? frame->GetServerDiffView() : nullptr;
            if (options && view && options->setServerHandle(left.Id(), 0) && options->setServerHandle(right.Id(), 1)) {
                view->OnSelchangeTabCtrl(kez::serverdiff::eKindFiles);
                ServeUntil([] { return false; }, 0.2);
                CServerDiffTypeBaseFrame* kind = view->GetpKindFrame(kez::serverdiff::eKindFiles);
                kez::bench::CStallWatch stall;
                const std::size_t before = ResetPeak();
                stall.Start();
                const auto start = Clock::now();
                frame->DoDiffSelected();
                const bool ended = ServeUntil([frame] { return !frame->IsDiffBusy(); }, 600);
                const double seconds = Seconds(start);
                const double longest = stall.Split();
                stall.Stop();
                const std::size_t memory = PeakSince(before);
                const std::size_t rows = kind && kind->GetLeftView() ? kind->GetLeftView()->GetList().GetRowCount() : 0;
                if (ended && kind) {
                    std::printf("seconds=%.6f memory=%zu rows=%zu stall=%.6f\n", seconds, memory, rows, longest);
                    result = 0;
                } else {
                    std::fprintf(stderr, "the comparison did not end\n");
                }
            } else {
                std::fprintf(stderr, "the server diff window did not take the sides\n");
            }
            if (frame)
                frame->DestroyWindow();
            QCoreApplication::processEvents();
        }
    }
    if (presenter->Count() != 0)
        std::fprintf(stderr, "%d message boxes were shown\n", presenter->Count());
    kez::win::SetMessageBoxPresenter(previous);
    return result;
}

// ---- The parent ----

struct SChildFigures
{
    bool ok = false;
    double seconds = 0;
    std::size_t memory = 0;
    std::size_t rows = 0;
    double stall = 0;
};

// Runs this program again for one measurement and reads its figures from its output.
SChildFigures RunChild(const char* program, const char* mode)
{
    SChildFigures figures;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return figures;
    const std::string files = "--files=" + std::to_string(g_files);
    const std::string child = std::string("--child=") + mode;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execl("/proc/self/exe", program, files.c_str(), child.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string output;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return figures;
    const std::size_t line = output.rfind("seconds=");
    if (line == std::string::npos)
        return figures;
    figures.ok = std::sscanf(output.c_str() + line, "seconds=%lf memory=%zu rows=%zu stall=%lf", &figures.seconds,
                             &figures.memory, &figures.rows, &figures.stall) >= 3;
    return figures;
}

void Report(const char* figure, double value, const char* unit, double target, const char* note)
{
    std::printf("  %-52s %10.2f %s  (target %s %.2f %s%s%s)  %s\n", figure, value, unit, "<=", target, unit,
                note ? "; " : "", note ? note : "", value <= target ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv, {SSizeOption{"--files=", "KEZ_BENCH_SERVERDIFF_FILES", [](std::size_t n) { g_files = n; }}});
    std::string mode;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--child=", 8) == 0)
            mode = argv[i] + 8;

    const std::filesystem::path home = kez::bench::MakeBenchHome("serverdiff", KEZ_BENCH_CACHE_DIR);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);

    int result = 0;
    if (mode == "baseline") {
        result = RunBaseline(password);
    } else if (mode == "window") {
        result = RunWindow(argv[0], password);
    } else {
        const auto made = Clock::now();
        kez::bench::CBenchRunCopy copy;
        if (!kez::bench::EnsureSyntheticServer(LeftName(g_files), kPort, password, kProject, g_files) ||
            !MakeRightServer(copy, password)) {
            std::error_code ignored;
            std::filesystem::remove_all(home, ignored);
            return 1;
        }
        std::printf("files comparison of two servers of %zu files, every %zuth renamed on the right "
                    "(servers ready in %.1f s)\n",
                    g_files, kChangeEvery, Seconds(made));
        std::fflush(stdout);
        const SChildFigures baseline = RunChild(argv[0], "baseline");
        const SChildFigures window = RunChild(argv[0], "window");
        if (!baseline.ok || !window.ok) {
            std::fprintf(stderr, "the %s did not complete\n", !baseline.ok ? "baseline" : "window's comparison");
            result = 1;
        } else {
            const double ratio = baseline.seconds > 0 ? window.seconds / baseline.seconds : 0;
            const double memoryRatio =
                baseline.memory > 0 ? static_cast<double>(window.memory) / static_cast<double>(baseline.memory) : 0;
            std::printf("  %-52s %10.2f s   (%zu differences)\n", "baseline: CVDBSearchEx, plain structs, std::map",
                        baseline.seconds, baseline.rows);
            Report("window: Diff selected to the end of the run", window.seconds, "s", kTargetSeconds, nullptr);
            std::printf("  %-52s %10zu rows\n", "window: rows listed", window.rows);
            Report("window / baseline", ratio, "x", kTargetRatio, nullptr);
            std::printf("  %-52s %10.1f MiB (baseline %.1f MiB)\n", "peak resident growth, child process each",
                        static_cast<double>(window.memory) / 1048576.0,
                        static_cast<double>(baseline.memory) / 1048576.0);
            Report("peak resident growth, window / baseline", memoryRatio, "x", kTargetMemoryRatio, nullptr);
            Report("longest GUI-thread stall during the run", window.stall * 1e3, "ms", kTargetStall * 1e3, nullptr);
            if (window.rows != baseline.rows)
                std::printf("  (the window lists %zu rows, the baseline counts %zu differences)\n", window.rows,
                            baseline.rows);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
