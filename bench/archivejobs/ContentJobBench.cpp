// The content job of an archive of E entries (default 100,000, --content-entries=E or
// KEZ_BENCH_CONTENT_ENTRIES) in one folder, every column asked for: the time from the job's
// start to its first batch of rows, with the archive loaded already (target under 100 ms)
// and from cold, when the job loads it (target within the time of CVDBArchive::Load of the
// same archive, measured in the same run, plus 100 ms). For the whole content and for the
// folder's tree on the calling thread, and for the whole content queued to the job manager;
// each figure is the median of five runs.

#include "ArchiveJobsBench.h"

#include "base/abstractdata/ArchiveJobHandle.h"
#include "base/abstractdata/ArchiveJobMessage.h"
#include "base/abstractdata/VJobMessageArchiveGotContent.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/archives/VArchivesInterface.h"
#include "base/archives/VJobArchiveGetContent.h"
#include "base/platform/kezarchive/KzaFile.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/win/Messages.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTargetWarmMs = 100;
constexpr double kTargetColdExtraMs = 100;
constexpr int kRuns = 5;
constexpr std::uint32_t kLevelContent = 3;

std::size_t g_nEntries = 100000;

const kez::bench::SArchiveJobsOption g_entriesOption({"--content-entries=", "KEZ_BENCH_CONTENT_ENTRIES",
                                                      [](std::size_t n) { g_nEntries = n; }});

const CUUID kFolder(std::string("49DEE533-C6FB-4837-9841B0BF403E0C89"));

// An archive of E file entries in one folder, without content, with quick info.
bool WriteEntries(const std::string& path)
{
    kez::kza::ArchiveModel model;
    model.info.userName = "Administrator";
    kez::kza::PathNameRecord folder;
    folder.uuid = kFolder;
    folder.name = "Bench";
    model.paths.push_back(folder);
    model.users.push_back({1, "Administrator", 0});
    model.files.resize(g_nEntries);
    for (std::size_t i = 0; i < g_nEntries; ++i) {
        kez::kza::FileHeaderRecord& file = model.files[i];
        std::array<std::uint8_t, 16> id{};
        for (std::size_t b = 0; b < 8; ++b)
            id[15 - b] = static_cast<std::uint8_t>((i + 1) >> (8 * b));
        id[0] = 0x42;
        file.uuid = CUUID::FromBytes(id);
        file.type = 47;
        file.typeName = "Scene";
        file.size = 16 * 1024;
        file.owner = 1;
        file.usageCounter = 1;
        file.fileName = "file" + std::to_string(i) + ".dat";
        file.names.push_back({file.fileName, folder.uuid, 0});
    }
    model.entryPoints.push_back(kFolder);
    kez::kza::KzaWriter writer;
    if (!writer.BeginNew(path, "") || !writer.Commit(model, true)) {
        std::fprintf(stderr, "no entries archive: %s\n", writer.GetLastErrorText().c_str());
        return false;
    }
    return true;
}

// The handle of one archive file: level 3 is the whole content, as the job threads load it.
class CBenchHandle : public IArchiveJobHandle
{
public:
    explicit CBenchHandle(const std::string& path) { m_archive.SetFileName(path); }

    bool LoadToLevel(int level, bool force) override
    {
        if (!force && m_iLevel >= level)
            return true;
        const std::string name = m_archive.GetFileName();
        m_iLevel = m_archive.Load(name.c_str(), CVDBArchive::eModeContent) ? static_cast<int>(kLevelContent) : 0;
        return m_iLevel >= level;
    }
    bool ReOpenArchive(std::uint32_t) override { return false; }
    bool Unload() override
    {
        m_iLevel = 0;
        return true;
    }
    int GetLoadLevel() const override { return m_iLevel; }
    CVDBArchive& GetArchive() override { return m_archive; }

private:
    CVDBArchive m_archive;
    int m_iLevel = 0;
};

class CBenchOwner : public CVThreadJobsBase
{
public:
    explicit CBenchOwner(IArchiveJobHandle* handle) : m_pHandle(handle) {}
    UINT GetMessageId() const override { return KezAD::GetArchiveJobMessage(); }
    bool ShouldStopJob() override { return false; }
    CVJobArchive* GetCurrentJob() const override { return m_pCurrent; }
    IArchiveJobHandle* GetArchiveHandle() const override { return m_pHandle; }
    void Run(CVJobArchive* job)
    {
        m_pCurrent = job;
        RunJob(job);
        m_pCurrent = nullptr;
        DeleteJobWithUserData(job);
    }

private:
    IArchiveJobHandle* m_pHandle;
    CVJobArchive* m_pCurrent = nullptr;
};

// A receiver that notes when the first rows arrive and counts them all; it frees what it
// is given.
class CFirstRowsTarget : public kez::win::IWindowTarget
{
public:
    DWORD Post(const MSG& msg) override
    {
        auto* message = reinterpret_cast<CVJobMessage*>(msg.wParam);
        if (auto* rows = dynamic_cast<CVJobMessageArchiveGotContent*>(message)) {
            const std::lock_guard<std::mutex> guard(m_mutex);
            if (!m_firstRows)
                m_firstRows = Clock::now();
            m_nRows += rows->m_vecRows.size();
            rows->ClearRows();
        } else if (message && message->m_uiMessageType == kJobFinishedType) {
            const std::lock_guard<std::mutex> guard(m_mutex);
            m_bFinished = true;
            m_finished.notify_all();
        }
        delete message;
        return ERROR_SUCCESS;
    }
    DWORD SendNotify(const MSG& msg) override { return Post(msg); }
    bool Dispatch(const MSG&, LRESULT&) override { return false; }
    bool SendAndWait(const MSG&, LRESULT&) override { return false; }
    std::size_t RemovePosted(UINT) override { return 0; }
    void Detached() override {}

    void Reset()
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        m_firstRows.reset();
        m_nRows = 0;
        m_bFinished = false;
    }
    // Waits for the job thread's message that the job ended; false after the time-out.
    bool WaitFinished(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_finished.wait_for(lock, timeout, [this] { return m_bFinished; });
    }
    std::optional<Clock::time_point> FirstRows() const
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        return m_firstRows;
    }
    std::size_t Rows() const
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        return m_nRows;
    }

private:
    static constexpr std::uint32_t kJobFinishedType = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_finished;
    std::optional<Clock::time_point> m_firstRows;
    std::size_t m_nRows = 0;
    bool m_bFinished = false;
};

double Ms(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct SFigures
{
    double loadMs = 0;
    double warmMs = 0;
    double coldMs = 0;
    std::size_t rows = 0;
    bool ok = true;
};

// Runs the job of that request once on handle; the time to its first rows, -1 without any.
double FirstRowsMs(CBenchHandle& handle, CFirstRowsTarget& target, HWND window, std::uint32_t mode, std::size_t& rows)
{
    target.Reset();
    std::vector<CUUID> folders;
    if (mode == CVJobArchiveGetContent::eModeTree)
        folders.push_back(kFolder);
    CBenchOwner owner(&handle);
    auto* job =
        new CVJobArchiveGetContent(SFilePathParts(L"/bench", L"content", L"kza"), mode, window, nullptr, false, folders,
                                   0, false, CVJobArchiveGetRowsBase::eColAll, false, false, std::wstring());
    const Clock::time_point start = Clock::now();
    owner.Run(job);
    rows = target.Rows();
    const std::optional<Clock::time_point> first = target.FirstRows();
    return first ? Ms(*first - start) : -1;
}

// The time of CVDBArchive::Load of the whole content; -1 when it fails.
double LoadMs(const std::string& path)
{
    CVDBArchive archive;
    archive.SetFileName(path);
    const Clock::time_point start = Clock::now();
    const bool ok = archive.Load(path.c_str(), CVDBArchive::eModeContent) && archive.GetNumberEntries() == g_nEntries;
    return ok ? Ms(Clock::now() - start) : -1;
}

// Each run loads the archive alone, then runs the job from cold and again with the archive
// loaded, so that the baseline and the cold job meet the same state of the machine.
SFigures Measure(const std::string& path, CFirstRowsTarget& target, HWND window, std::uint32_t mode)
{
    SFigures figures;
    std::vector<double> load;
    std::vector<double> warm;
    std::vector<double> cold;
    for (int run = 0; run < kRuns && figures.ok; ++run) {
        load.push_back(LoadMs(path));
        CBenchHandle handle(path);
        cold.push_back(FirstRowsMs(handle, target, window, mode, figures.rows));
        warm.push_back(FirstRowsMs(handle, target, window, mode, figures.rows));
        figures.ok = load.back() >= 0 && cold.back() >= 0 && warm.back() >= 0 && figures.rows == g_nEntries;
    }
    if (figures.ok) {
        figures.loadMs = Median(load);
        figures.warmMs = Median(warm);
        figures.coldMs = Median(cold);
    }
    return figures;
}

// The whole content through the job manager: from a manager that has not seen the archive
// (cold), then again while it keeps the archive loaded.
double ManagerFirstRowsMs(const std::string& path, CFirstRowsTarget& target, HWND window, std::size_t& rows)
{
    target.Reset();
    const std::filesystem::path file(path);
    const CVJobArchiveGetContent job(SFilePathParts(file.parent_path().wstring(), file.filename().wstring(), true),
                                     CVJobArchiveGetContent::eModeAll, window, nullptr, false, {}, 0, false,
                                     CVJobArchiveGetRowsBase::eColAll, false, false, std::wstring());
    const Clock::time_point start = Clock::now();
    if (!CVArchivesInterface::GetInstance()->AddJob(&job) || !target.WaitFinished(std::chrono::seconds(60)))
        return -1;
    rows = target.Rows();
    const std::optional<Clock::time_point> first = target.FirstRows();
    return first ? Ms(*first - start) : -1;
}

SFigures MeasureThroughManager(const std::string& path, CFirstRowsTarget& target, HWND window)
{
    CVArchivesInterface& door = *CVArchivesInterface::GetInstance();
    SFigures figures;
    std::vector<double> load;
    std::vector<double> warm;
    std::vector<double> cold;
    for (int run = 0; run < kRuns && figures.ok; ++run) {
        door.Shutdown();
        load.push_back(LoadMs(path));
        cold.push_back(ManagerFirstRowsMs(path, target, window, figures.rows));
        warm.push_back(ManagerFirstRowsMs(path, target, window, figures.rows));
        figures.ok = load.back() >= 0 && cold.back() >= 0 && warm.back() >= 0 && figures.rows == g_nEntries;
    }
    door.Shutdown();
    if (figures.ok) {
        figures.loadMs = Median(load);
        figures.warmMs = Median(warm);
        figures.coldMs = Median(cold);
    }
    return figures;
}

void Report(benchmark::State& state, const char* name, const std::string& key, const SFigures& figures)
{
    const double coldTarget = figures.loadMs + kTargetColdExtraMs;
    state.counters[key + "_load_ms"] = figures.loadMs;
    state.counters[key + "_warm_ms"] = figures.warmMs;
    state.counters[key + "_cold_ms"] = figures.coldMs;
    state.counters[key + "_cold_over_load"] = figures.coldMs / figures.loadMs;
    std::printf("content job, %s of %zu entries: first rows %.1f ms when loaded, target under %.0f ms %s; "
                "%.1f ms from cold, target within Load %.1f ms + %.0f ms = %.1f ms %s\n",
                name, g_nEntries, figures.warmMs, kTargetWarmMs, kez::bench::Verdict(figures.warmMs < kTargetWarmMs),
                figures.coldMs, figures.loadMs, kTargetColdExtraMs, coldTarget,
                kez::bench::Verdict(figures.coldMs <= coldTarget));
}

void BM_ContentJobFirstRows(benchmark::State& state)
{
    const std::string path = (kez::bench::ArchiveJobsRoot() / "content.kza").string();
    if (!WriteEntries(path)) {
        state.SkipWithError("cannot write the archive");
        return;
    }
    auto target = std::make_shared<CFirstRowsTarget>();
    HWND window = kez::win::CreateWindowHandle(target);
    const struct
    {
        const char* name;
        const char* key;
        std::uint32_t mode;
    } requests[] = {
        {"whole content", "all", CVJobArchiveGetContent::eModeAll},
        {"folder tree", "tree", CVJobArchiveGetContent::eModeTree},
    };
    for (auto _ : state) {
        state.counters["entries"] = static_cast<double>(g_nEntries);
        double slowest = 0;
        for (const auto& request : requests) {
            const SFigures figures = Measure(path, *target, window, request.mode);
            if (!figures.ok) {
                state.SkipWithError("the archive did not load or the job did not deliver every row");
                break;
            }
            Report(state, request.name, request.key, figures);
            slowest = std::max(slowest, figures.coldMs);
        }
        const SFigures managed = MeasureThroughManager(path, *target, window);
        if (!managed.ok) {
            state.SkipWithError("the job manager did not deliver every row");
            break;
        }
        Report(state, "whole content through the job manager", "manager", managed);
        slowest = std::max(slowest, managed.coldMs);
        state.SetIterationTime(slowest / 1000.0);
    }
    kez::win::DestroyWindowHandle(window);
}

BENCHMARK(BM_ContentJobFirstRows)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
