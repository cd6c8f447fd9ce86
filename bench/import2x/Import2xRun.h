#pragma once

// The 2.x data and the load balancer's run of the import benchmarks: a data folder whose
// references run three deep, and the whole run of CLoadBalanceImportThread with the stand-in
// engines, driven by a scripted dialog on the GUI thread. Needs src and tests on the include
// path, kez_import, kez_testsupport_vorn and Qt's widgets and test library.

#include "gui/import/ImportRunHost.h"
#include "support/BenchGuiMeters.h"
#include "support/BenchHome.h"
#include "support/BenchWindowWaits.h"
#include "support/Vorn2xWriter.h"

#include "base/import2x/ImportRecords.h"
#include "gui/import/ImportThread.h"
#include "gui/import/LoadBalanceImportThread.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <list>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace kez::bench::import2x {

using Clock = std::chrono::steady_clock;

// The run's folder below /tmp and a private home; the engines' environment cleared of
// their settings and fault rules, and their lines, which they write to the standard output
// they inherit, sent away: figuresOut is the benchmark's own standard output. False with a
// message when any of it cannot be done.
inline bool PrepareRun(const char* name, std::filesystem::path& folder, std::filesystem::path& home, int& figuresOut)
{
    std::string pattern = std::string("/tmp/kez-bench-") + name + "-run-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make the run's folder\n");
        return false;
    }
    folder = pattern;
    home = kez::bench::MakeBenchHome(name, folder);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return false;
    }
    for (const char* variable : {"QZPEER_IMPORT_FAULTS", "QZPEER_IMPORT_LOG", "QZPEER_IMPORT_SCHEDULE"})
        ::unsetenv(variable);
    std::fflush(stdout);
    figuresOut = ::dup(STDOUT_FILENO);
    const int discard = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (figuresOut < 0 || discard < 0 || ::dup2(discard, STDOUT_FILENO) < 0) {
        std::fprintf(stderr, "cannot set the engines' output aside\n");
        return false;
    }
    ::close(discard);
    return true;
}

inline double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- The data ----

struct SDataFile
{
    std::wstring path;
    std::uint32_t size = 0;
    EImportFileType type = eImportFileTypeUnknown;
};

// The data folder below root: 40 % images, 20 % materials, 2 % fonts, 23 % geometries, the
// rest scenes; sizes vary from about 200 bytes to 6 KB. Images, materials and fonts are
// referenced by geometries and scenes, geometries by scenes. Empty when a file could not be
// written.
inline std::vector<SDataFile> MakeData(const std::filesystem::path& root, std::size_t files)
{
    const std::size_t images = std::max<std::size_t>(1, files * 40 / 100);
    const std::size_t materials = std::max<std::size_t>(1, files * 20 / 100);
    const std::size_t fonts = std::max<std::size_t>(1, files * 2 / 100);
    const std::size_t geometries = std::max<std::size_t>(1, files * 23 / 100);
    const std::size_t scenes =
        std::max<std::size_t>(1, files - std::min(files, images + materials + fonts + geometries));
    const auto inside = [](const char* stem, std::size_t i) {
        return "set" + std::to_string(i % 8) + "/" + stem + std::to_string(i);
    };
    std::vector<kez::test::SDataFolderEntry> entries;
    std::vector<EImportFileType> types;
    const auto add = [&](const char* folder, EImportFileType type, const std::string& path,
                         std::vector<std::string> references) {
        entries.push_back(
            {std::string(folder) + "/" + path, std::move(references), 200 + entries.size() * 7919 % 6000});
        types.push_back(type);
    };
    for (std::size_t i = 0; i < images; ++i)
        add("image", eImportFileTypeImage, inside("img", i), {});
    for (std::size_t i = 0; i < materials; ++i)
        add("material", eImportFileTypeMaterial, inside("mat", i),
            {"image*" + inside("img", 2 * i % images), "image*" + inside("img", (2 * i + 1) % images)});
    for (std::size_t i = 0; i < fonts; ++i)
        add("font", eImportFileTypeFont, inside("font", i), {});
    for (std::size_t i = 0; i < geometries; ++i)
        add("geom", eImportFileTypeGeometry, inside("geo", i),
            {"material*" + inside("mat", i % materials), "material*" + inside("mat", (i + materials / 2) % materials)});
    for (std::size_t i = 0; i < scenes; ++i)
        add("scene", eImportFileTypeScene, inside("scn", i),
            {"geom*" + inside("geo", 3 * i % geometries), "geom*" + inside("geo", (3 * i + 1) % geometries),
             "geom*" + inside("geo", (3 * i + 2) % geometries), "font*" + inside("font", i % fonts),
             "BUILT_IN*light/default"});
    const std::vector<std::filesystem::path> paths = kez::test::MakeDataFolder(root, entries);
    std::vector<SDataFile> data;
    if (paths.size() != entries.size())
        return data;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::error_code error;
        const auto size = std::filesystem::file_size(paths[i], error);
        if (error)
            return {};
        data.push_back({paths[i].wstring(), static_cast<std::uint32_t>(size), types[i]});
    }
    return data;
}

// ---- The load balancer's run ----

struct SBalancerSettings
{
    unsigned engines = 4;
    std::uint16_t basePort = 0;
    std::uint16_t serverId = 0;
    std::uint32_t answerTimeoutSeconds = 600;
    double runTimeoutSeconds = 1800;
    // The period of the stall watch's ticks and of the waits' wakes, in ms: the resolution of
    // the stalls measured, and wakes of the loop that a real dialog would not have.
    int tickMs = 5;
};

struct SBalancerFigures
{
    double total = 0;
    double stall = 0;
    std::size_t imported = 0;
};

// Every file analysed and imported by the load balancer into the server's target folder,
// with its logs below logs; timed from the start message to "import done", with the longest
// stall of the GUI thread meanwhile. False, with the reason on standard error, when the run
// did not end or a file failed.
inline bool RunBalancer(const std::vector<SDataFile>& data, const SBalancerSettings& settings,
                        const std::filesystem::path& logs, const std::wstring& targetFolder, SBalancerFigures& figures)
{
    std::filesystem::create_directories(logs);
    const std::filesystem::path list = logs / "FilesToImport.bak";
    const int listFile = ::open(list.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (listFile < 0) {
        std::fprintf(stderr, "no list file\n");
        return false;
    }
    // The dialog's part: the settings and the files to analyse, then the start message; every
    // display message is acknowledged at once and the run stopped when the import is done.
    kez::import::test::CImportRunHost host;
    CLoadBalanceImportThread* balancer = host.MakeBalancer();
    if (!balancer) {
        std::fprintf(stderr, "the balancer did not start\n");
        ::close(listFile);
        return false;
    }
    g_uiMaxImportEngines = settings.engines;
    balancer->m_uiNumberOfImportThreads = settings.engines;
    balancer->m_usBasePort = settings.basePort;
    balancer->m_usServerId = settings.serverId;
    balancer->m_strTargetFolder = targetFolder;
    balancer->m_strFontRefTransLog = (logs / "FontRefTrans.log").wstring();
    balancer->m_strEnginePath = CImportThread::GetImportEnginePath();
    balancer->m_strLogFolder = logs.wstring();
    balancer->m_uiTimeoutSeconds = settings.answerTimeoutSeconds;
    balancer->m_iFileFilesToImport = listFile;
    std::map<EImportFileType, std::list<FileInfo>> byType;
    for (const SDataFile& file : data)
        byType[file.type].push_back({file.path, file.size});
    bool ok = true;
    for (const auto& [type, files] : byType) {
        std::list<FileInfo> refused;
        ok = balancer->AddToListOfFilesToAnalyze(files, type, &refused) && refused.empty() && ok;
    }
    CStallWatch stall(settings.tickMs);
    const auto start = Clock::now();
    stall.Start();
    if (ok)
        host.Start();
    ok = ok &&
         WaitFor([&] { return host.importDone || host.startupFailed; }, settings.runTimeoutSeconds, settings.tickMs) &&
         host.importDone;
    figures.total = Since(start);
    figures.stall = stall.Split();
    stall.Stop();
    if (!host.importDone)
        host.Stop(g_nImportStopFinished);
    // The balancer deletes itself when its thread ends.
    if (!WaitFor([&] { return host.exited; }, 120, settings.tickMs)) {
        std::fprintf(stderr, "the balancer did not end\n");
        ok = false;
    }
    ::close(listFile);
    const kez::import::test::CImportRunHost::SImported* firstFailure = nullptr;
    for (const kez::import::test::CImportRunHost::SImported& file : host.imported) {
        if (file.result == 0)
            ++figures.imported;
        else if (!firstFailure)
            firstFailure = &file;
    }
    if (firstFailure) {
        std::fprintf(stderr, "the first failed import: %ls: %d %ls\n", firstFailure->file.c_str(), firstFailure->result,
                     firstFailure->uuid.c_str());
        ok = false;
    }
    if (!ok)
        std::fprintf(stderr, "the balancer's run failed (%zu of %zu imported%s)\n", figures.imported,
                     host.imported.size(), host.startupFailed ? ", an engine did not start" : "");
    return ok;
}

} // namespace kez::bench::import2x
