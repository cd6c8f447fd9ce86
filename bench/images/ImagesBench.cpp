// The image workers of the console on the offscreen platform, against the library work they
// cannot do without, in the same run, on an embedded server made for the run:
//
// - compression: 400 uncompressed RGBA images of 512 x 512 (--images=N or KEZ_BENCH_IMAGES;
//   about 21 s of the library's work a run) compressed to DXT5 by the compression window, from
//   its action button until the last entry is done, against libsquish alone compressing the same
//   pixels with the same flags and the same mipmap levels in a plain loop (target at most 1.3
//   times);
// - import: 1,000 PNG files of 256 KiB (--files=N or KEZ_BENCH_IMAGE_FILES) imported without
//   compression by the import window of external files, from its action button until the last
//   entry is done, against decoding the same files and one CreateFileWithContent per file
//   through the client library in a plain loop (target at most 1.5 times);
// - the GUI thread's longest stall during each run (reported).
//
// Every run makes fresh images and files, so each run does the whole work. Runs from --runs=K
// (default 3), each figure the median of the runs. The program fails when a target is missed,
// except with --smoke, which only checks that every measurement completes.

#include "support/BenchConsole.h"
#include "support/BenchConsoleServer.h"
#include "support/BenchGuiMeters.h"
#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"
#include "support/BenchWindowWaits.h"

#include "base/abstractdata/RowExternalFile.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/imaging/ImageImporter.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ActionLogWorkerImageCompressRowFiles.h"
#include "gui/actionlog/ActionLogWorkerImportExternalFiles.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/PreparationDialogs.h"
#include "gui/platform/ui/IdleDriver.h"
#include "gui/preparation/DlgImageCompressPrep.h"
#include "gui/preparation/DlgImportExternalFiles.h"
#include "gui/preparation/PreparationDialogsOfApp.h"

#include <png.h>
#include <squish.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using kez::bench::WaitFor;
using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kPort = 19415;
constexpr const char* kServerName = "Images";
constexpr std::uint16_t kTypeImage = 49;
constexpr std::uint32_t kSide = 512;
// 256 x 256 pixels of noise make a PNG of about 256 KiB.
constexpr std::uint32_t kFileSide = 256;
constexpr unsigned long kModeDXT5 = 3;
// The compression dialog's controls: the mode list and "Set...".
constexpr int kIdModeList = 2174;
constexpr int kIdSet = 1313;
// The import dialog's compression list and its Import button.
constexpr int kIdCompressionList = 3069;

constexpr double kTargetCompress = 1.3;
constexpr double kTargetImport = 1.5;
constexpr double kTimeout = 1800;

std::size_t g_images = 400;
std::size_t g_files = 1000;
std::size_t g_runs = 3;
bool g_smoke = false;
bool g_missed = false;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Report(const char* figure, double value, double base, double ratio)
{
    const bool met = value <= ratio * base;
    g_missed = g_missed || !met;
    std::printf("  %-52s %10.1f ms  (baseline %.1f ms: %.2fx; target <= %.2fx)  %s\n", figure, value * 1e3, base * 1e3,
                base > 0 ? value / base : 0, ratio, met ? "met" : "MISSED");
}

void ReportPlain(const char* figure, double seconds)
{
    std::printf("  %-52s %10.1f ms\n", figure, seconds * 1e3);
}

// ---- Pixels ----

// An image with smooth colours, some noise and a full alpha ramp, different for each seed.
std::vector<std::uint8_t> MakePixels(std::uint32_t side, std::uint32_t seed, bool noise)
{
    std::vector<std::uint8_t> pixels(std::size_t(side) * side * 4);
    std::mt19937 random(seed);
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) {
            std::uint8_t* p = &pixels[(std::size_t(y) * side + x) * 4];
            if (noise) {
                const std::uint32_t r = random();
                std::memcpy(p, &r, 4);
                continue;
            }
            p[0] = static_cast<std::uint8_t>(x + seed);
            p[1] = static_cast<std::uint8_t>(y * 2 + (random() & 15));
            p[2] = static_cast<std::uint8_t>((x ^ y) + seed * 7);
            p[3] = static_cast<std::uint8_t>((x + y) / 4);
        }
    return pixels;
}

// The next level: each pixel the mean of a 2 x 2 box of the level above (clamped at its edge).
std::vector<std::uint8_t> HalfLevel(const std::vector<std::uint8_t>& pixels, std::uint32_t width, std::uint32_t height,
                                    std::uint32_t& halfWidth, std::uint32_t& halfHeight)
{
    halfWidth = std::max<std::uint32_t>(1, width / 2);
    halfHeight = std::max<std::uint32_t>(1, height / 2);
    std::vector<std::uint8_t> half(std::size_t(halfWidth) * halfHeight * 4);
    for (std::uint32_t y = 0; y < halfHeight; ++y)
        for (std::uint32_t x = 0; x < halfWidth; ++x)
            for (int c = 0; c < 4; ++c) {
                unsigned sum = 0;
                for (std::uint32_t dy = 0; dy < 2; ++dy)
                    for (std::uint32_t dx = 0; dx < 2; ++dx) {
                        const std::uint32_t sx = std::min(width - 1, x * 2 + dx);
                        const std::uint32_t sy = std::min(height - 1, y * 2 + dy);
                        sum += pixels[(std::size_t(sy) * width + sx) * 4 + c];
                    }
                half[(std::size_t(y) * halfWidth + x) * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
    return half;
}

// Every level of an image, level 0 first, down to 1 x 1.
struct SLevel
{
    std::uint32_t width, height;
    std::vector<std::uint8_t> pixels;
};
std::vector<SLevel> MakeLevels(std::vector<std::uint8_t> pixels, std::uint32_t side)
{
    std::vector<SLevel> levels;
    levels.push_back({side, side, std::move(pixels)});
    while (levels.back().width > 1 || levels.back().height > 1) {
        const SLevel& above = levels.back();
        SLevel next;
        next.pixels = HalfLevel(above.pixels, above.width, above.height, next.width, next.height);
        levels.push_back(std::move(next));
    }
    return levels;
}

// The stored layout of an uncompressed image (ImageImporter.h).
std::vector<std::string> Rgba8Attributes(std::uint32_t width, std::uint32_t height, const char* alpha,
                                         const char* source)
{
    return {"kez-image=1",
            "format=rgba8",
            "level=0",
            "width=" + std::to_string(width),
            "height=" + std::to_string(height),
            "levels=1",
            std::string("alpha=") + alpha,
            std::string("source=") + source};
}

kez::engine::ContentReader ReaderOf(const std::vector<std::uint8_t>& bytes)
{
    auto offset = std::make_shared<std::size_t>(0);
    return [&bytes, offset](void* buffer, std::size_t size) -> long {
        const std::size_t n = std::min(size, bytes.size() - *offset);
        std::memcpy(buffer, bytes.data() + *offset, n);
        *offset += n;
        return static_cast<long>(n);
    };
}

bool CreateImage(CKezDbI& session, const CUUID& folder, const std::string& name, const std::vector<std::uint8_t>& rgba,
                 std::uint32_t width, std::uint32_t height, const char* alpha, const char* source, CUUID* made)
{
    kez::engine::NewFileWithContent file;
    file.folder = folder;
    file.name = name;
    file.type = kTypeImage;
    kez::engine::NewUnit unit;
    unit.header.size = rgba.size();
    unit.header.attributes = Rgba8Attributes(width, height, alpha, source);
    unit.reader = ReaderOf(rgba);
    file.units.push_back(std::move(unit));
    kez::engine::CreatedFile created;
    if (!session.CreateFileWithContent(file, created))
        return false;
    if (made)
        *made = created.uuid;
    return true;
}

// ---- PNG files ----

bool WritePng(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgba, std::uint32_t side)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = side;
    image.height = side;
    image.format = PNG_FORMAT_RGBA;
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

bool ReadFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool DecodePng(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& rgba, std::uint32_t& width,
               std::uint32_t& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    width = image.width;
    height = image.height;
    rgba.resize(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// ---- The console ----

using CServer = kez::bench::CBenchConsoleServer;

void Settle(double seconds)
{
    WaitFor([] { return false; }, seconds, 5);
}

// The application's dialogs, keeping the two image dialogs last made.
class CRecordingDialogs : public kez::preparation::CPreparationDialogsOfApp
{
public:
    bool CreateImageCompress(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                             std::vector<CRowFiles*>* prepared, bool suppressRecursion) override
    {
        auto* dialog = new CDlgImgComprPrep(parent, finishedMessage, singleItemName, prepared, suppressRecursion);
        if (!dialog->IsCreated()) {
            delete dialog;
            return false;
        }
        compress = dialog;
        return true;
    }
    bool CreateImportExternalFiles(CWnd* parent, const UINT* finishedMessage,
                                   CActionLogWorkerImportExternalFiles* worker, const std::uint16_t& serverId) override
    {
        auto* dialog = new CDlgImportExternalFiles(parent, finishedMessage, worker, serverId);
        if (!dialog->IsCreated()) {
            delete dialog;
            return false;
        }
        import = dialog;
        return true;
    }
    CDlgImgComprPrep* compress = nullptr;
    CDlgImportExternalFiles* import = nullptr;
};

// Selects the entry of a drop-down list with this item data and tells its dialog.
bool Choose(CWnd& dialog, int id, DWORD_PTR data)
{
    auto* list = static_cast<CComboBox*>(dialog.GetDlgItem(id));
    if (!list)
        return false;
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetItemData(i) == data) {
            list->SetCurSel(i);
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list->m_hWnd));
            return true;
        }
    return false;
}

void Click(CWnd& dialog, int id)
{
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

struct SRun
{
    double run = 0;
    double stall = 0;
};

// The window's run from its action button until every entry is done, without a failure.
bool RunWindow(CDlgActionLog& window, std::size_t expected, SRun& run)
{
    if (!WaitFor([&] { return window.GetEntryCount() >= expected; }, kTimeout, 5) ||
        window.GetEntryCount() != expected) {
        std::fprintf(stderr, "the window holds %zu entries, not %zu\n", window.GetEntryCount(), expected);
        return false;
    }
    Settle(0.05);
    kez::bench::CStallWatch stalls;
    stalls.Start();
    const auto start = Clock::now();
    window.OnAction();
    const bool ended = WaitFor(
        [&] {
            return !window.IsRunning() && window.GetProcessedTotal() == expected &&
                   window.GetCancelButton().IsWindowEnabled();
        },
        kTimeout, 5);
    run.run = Since(start);
    run.stall = stalls.Split();
    stalls.Stop();
    if (!ended) {
        std::fprintf(stderr, "the window's run did not end (%zu of %zu entries)\n",
                     static_cast<std::size_t>(window.GetProcessedTotal()), expected);
        return false;
    }
    if (window.GetFailedTotal() != 0) {
        std::fprintf(stderr, "the window failed on %llu of %zu entries\n",
                     static_cast<unsigned long long>(window.GetFailedTotal()), expected);
        return false;
    }
    return true;
}

// The compression window for the images, DXT5 chosen in its dialog.
bool RunCompression(std::uint16_t serverId, const std::vector<CUUID>& images, CRecordingDialogs& dialogs, SRun& run)
{
    std::vector<std::unique_ptr<CRowFiles>> rows;
    std::vector<CRow*> selection;
    for (std::size_t i = 0; i < images.size(); ++i) {
        rows.push_back(std::make_unique<CRowFiles>(serverId, images[i], L"image" + std::to_wstring(i), kTypeImage,
                                                   std::uint64_t(kSide) * kSide * 4, false));
        selection.push_back(rows.back().get());
    }
    dialogs.compress = nullptr;
    CDlgActionLog* window =
        CActionLogWorkerImageCompressRowFiles::OpenActionLog(serverId, selection, nullptr, true, nullptr, false);
    CDlgImgComprPrep* dialog = dialogs.compress;
    if (!window || !dialog) {
        std::fprintf(stderr, "the compression window or its dialog did not open\n");
        if (window)
            window->DestroyWindow();
        return false;
    }
    if (!Choose(*dialog, kIdModeList, kModeDXT5)) {
        std::fprintf(stderr, "the compression dialog does not offer DXT5\n");
        window->DestroyWindow();
        return false;
    }
    Click(*dialog, kIdSet);
    const bool ok = RunWindow(*window, images.size(), run);
    window->DestroyWindow();
    Settle(0.05);
    return ok;
}

// The import window for the folder of files, without compression.
bool RunImport(std::uint16_t serverId, const CUUID& target, const std::filesystem::path& folder, std::size_t files,
               CRecordingDialogs& dialogs, SRun& run)
{
    dialogs.import = nullptr;
    CRowExternalFile source(kez::utils::FromUtf8(folder.string()));
    CDlgActionLog* window =
        CActionLogWorkerImportExternalFiles::OpenActionLog(serverId, target, {&source}, nullptr, true);
    CDlgImportExternalFiles* dialog = dialogs.import;
    if (!window || !dialog) {
        std::fprintf(stderr, "the import window or its dialog did not open\n");
        if (window)
            window->DestroyWindow();
        return false;
    }
    CWnd* import = dialog->GetDlgItem(IDOK);
    if (!import || !WaitFor([&] { return import->IsWindowEnabled(); }, kTimeout, 5) ||
        !Choose(*dialog, kIdCompressionList, 0)) {
        std::fprintf(stderr, "the import dialog did not find the files\n");
        window->DestroyWindow();
        return false;
    }
    Click(*dialog, IDOK);
    const bool ok = RunWindow(*window, files, run);
    window->DestroyWindow();
    Settle(0.05);
    return ok;
}

struct SFigures
{
    std::vector<double> squish, compress, compressStall, baseline, import, importStall;
};

CKezDbServerBase* Borrow(CServer& server)
{
    CVExecuteSessions* pool = KezServers::GetWorkSessions();
    return pool ? pool->Acquire(L"bench", server.Id(), false, &server.Connection(), nullptr, nullptr, nullptr, true,
                                CVExecuteSessions::kNoTryLimit)
                : nullptr;
}

void GiveBack(CKezDbServerBase*& session)
{
    if (CVExecuteSessions* pool = KezServers::GetWorkSessions())
        pool->Release(&session);
}

bool MeasureRuns(CServer& server, const std::filesystem::path& home, CRecordingDialogs& dialogs, SFigures& f)
{
    const std::uint16_t serverId = server.Id();
    for (std::size_t round = 0; round < g_runs; ++round) {
        CKezDbServerBase* session = Borrow(server);
        if (!session) {
            std::fprintf(stderr, "no session of the work pool\n");
            return false;
        }
        // Fresh images in a folder of this run.
        const std::string tag = "run" + std::to_string(round + 1);
        const CUUID compressFolder = session->AddFolder(CUUID(), ("compress-" + tag).c_str());
        const CUUID importFolder = session->AddFolder(CUUID(), ("import-" + tag).c_str());
        const CUUID baselineFolder = session->AddFolder(CUUID(), ("baseline-" + tag).c_str());
        if (compressFolder.IsNull() || importFolder.IsNull() || baselineFolder.IsNull()) {
            std::fprintf(stderr, "no folders: %s\n", session->GetLastErrorStr().c_str());
            GiveBack(session);
            return false;
        }
        std::vector<CUUID> images;
        for (std::size_t i = 0; i < g_images; ++i) {
            const std::uint32_t seed = static_cast<std::uint32_t>(round * g_images + i);
            std::vector<std::uint8_t> pixels = MakePixels(kSide, seed, false);
            CUUID made;
            if (!CreateImage(*session, compressFolder, "image" + std::to_string(i), pixels, kSide, kSide, "full", "png",
                             &made)) {
                std::fprintf(stderr, "no image: %s\n", session->GetLastErrorStr().c_str());
                GiveBack(session);
                return false;
            }
            images.push_back(made);
        }
        // The PNG files, and the library's loop over a copy of them.
        const std::filesystem::path files = home / ("files-" + tag);
        std::filesystem::create_directories(files);
        for (std::size_t i = 0; i < g_files; ++i)
            if (!WritePng(files / ("file" + std::to_string(i) + ".png"),
                          MakePixels(kFileSide, static_cast<std::uint32_t>(round * g_files + i), true), kFileSide)) {
                std::fprintf(stderr, "no PNG file\n");
                GiveBack(session);
                return false;
            }
        GiveBack(session);
        Settle(g_smoke ? 0.2 : 2.0);

        // The library alone, just before the window: every level of the same pixels, the flags of
        // the worker's DXT5 at its quality (0). On a thread of its own, as the window's worker
        // compresses on its own: the library's threads belong to the thread that calls it, and
        // while a pool of them stays idle beside another the runtime makes the busy ones sleep
        // between the library's steps instead of waiting awake.
        double squishSeconds = 0;
        std::thread([&] {
            for (std::size_t i = 0; i < g_images; ++i) {
                const std::uint32_t seed = static_cast<std::uint32_t>(round * g_images + i);
                const std::vector<SLevel> levels = MakeLevels(MakePixels(kSide, seed, false), kSide);
                const int flags = squish::kDxt5 | squish::kColourClusterFit;
                const auto start = Clock::now();
                for (const SLevel& level : levels) {
                    std::vector<std::uint8_t> blocks(static_cast<std::size_t>(squish::GetStorageRequirements(
                        static_cast<int>(level.width), static_cast<int>(level.height), flags)));
                    squish::CompressImage(level.pixels.data(), static_cast<int>(level.width),
                                          static_cast<int>(level.height), blocks.data(), flags);
                }
                squishSeconds += Since(start);
            }
        }).join();
        Settle(g_smoke ? 0.2 : 2.0);

        SRun compress, import;
        if (!RunCompression(serverId, images, dialogs, compress))
            return false;
        Settle(g_smoke ? 0.2 : 2.0);
        // The library's loop just before the window, so that both meet the machine alike.
        session = Borrow(server);
        if (!session) {
            std::fprintf(stderr, "no session of the work pool\n");
            return false;
        }
        Settle(0.2);
        const auto loopStart = Clock::now();
        for (std::size_t i = 0; i < g_files; ++i) {
            std::vector<std::uint8_t> bytes, rgba;
            std::uint32_t width = 0, height = 0;
            if (!ReadFile(files / ("file" + std::to_string(i) + ".png"), bytes) ||
                !DecodePng(bytes, rgba, width, height) ||
                !CreateImage(*session, baselineFolder, "file" + std::to_string(i) + ".png", rgba, width, height, "full",
                             "png", nullptr)) {
                std::fprintf(stderr, "the library's import loop failed: %s\n", session->GetLastErrorStr().c_str());
                GiveBack(session);
                return false;
            }
        }
        const double baseline = Since(loopStart);
        GiveBack(session);
        Settle(g_smoke ? 0.2 : 2.0);

        if (!RunImport(serverId, importFolder, files, g_files, dialogs, import))
            return false;
        std::error_code ignored;
        std::filesystem::remove_all(files, ignored);

        f.squish.push_back(squishSeconds);
        f.compress.push_back(compress.run);
        f.compressStall.push_back(compress.stall);
        f.baseline.push_back(baseline);
        f.import.push_back(import.run);
        f.importStall.push_back(import.stall);
        std::fprintf(stderr,
                     "run %zu: libsquish %.1f ms, compression window %.1f ms (stall %.1f ms); library import %.1f ms, "
                     "import window %.1f ms (stall %.1f ms)\n",
                     round + 1, squishSeconds * 1e3, compress.run * 1e3, compress.stall * 1e3, baseline * 1e3,
                     import.run * 1e3, import.stall * 1e3);
        Settle(g_smoke ? 0.2 : 2.0);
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
    std::printf("\n%zu images of %u x %u to DXT5, and %zu PNG files of %u x %u imported, median of %zu runs:\n",
                g_images, kSide, kSide, g_files, kFileSide, kFileSide, g_runs);
    Report("compression window's run (against libsquish alone)", Median(f.compress), Median(f.squish), kTargetCompress);
    Report("import window's run (against decode + create loop)", Median(f.import), Median(f.baseline), kTargetImport);
    ReportPlain("longest GUI stall during the compression", Worst(f.compressStall));
    ReportPlain("longest GUI stall during the import", Worst(f.importStall));
}

} // namespace

int main(int argc, char** argv)
{
    g_smoke = kez::bench::TakeFlag(argc, argv, "--smoke");
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(argc, argv,
                                {SSizeOption{"--images=", "KEZ_BENCH_IMAGES", [](std::size_t n) { g_images = n; }},
                                 SSizeOption{"--files=", "KEZ_BENCH_IMAGE_FILES", [](std::size_t n) { g_files = n; }},
                                 SSizeOption{"--runs=", "KEZ_BENCH_IMAGES_RUNS", [](std::size_t n) { g_runs = n; }}});
    g_images = std::max<std::size_t>(1, g_images);
    g_files = std::max<std::size_t>(1, g_files);
    g_runs = std::max<std::size_t>(1, g_runs);
    // The server lives in a folder of the run's own: its images are made afresh and go with it.
    std::string pattern = "/tmp/kez-bench-images-servers-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make the servers' folder\n");
        return 1;
    }
    const std::filesystem::path cache = pattern;
    const std::filesystem::path home = kez::bench::MakeBenchHome("images", cache);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(cache);
    CVDBConstants::DBERROR error;
    bool ok = kez::engine::ServerConnector::CreateServer({"LOCALHOST", kServerName, kPort, password}, error);
    if (!ok)
        std::fprintf(stderr, "no server: %s\n", error.GetText().c_str());
    SFigures figures;
    if (ok) {
        kez::bench::CBenchConsole console(argv[0]);
        ok = console.Start();
        kez::ui::IdleDriver idle(&console.App());
        CServer server;
        ok = ok && server.Open(console.App(), kServerName, kPort, password, true);
        CRecordingDialogs dialogs;
        kez::actionlog::IPreparationDialogs* previous = kez::actionlog::SetPreparationDialogs(&dialogs);
        ok = ok && MeasureRuns(server, home, dialogs, figures);
        kez::actionlog::SetPreparationDialogs(previous);
        server.Close();
    }
    if (ok)
        ReportFigures(figures);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    std::filesystem::remove_all(cache, ignored);
    if (!ok) {
        std::fprintf(stderr, "the measurements did not complete\n");
        return 1;
    }
    if (g_missed && g_smoke)
        std::printf("(a smoke run: missed targets do not fail it)\n");
    return g_missed && !g_smoke ? 1 : 0;
}
