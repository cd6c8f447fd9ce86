// Archives against tar: exporting N files of 16 KiB of partly compressible content from an
// embedded server into a new archive, then loading it and reading every file back, against
// `tar -czf` and `tar -xzf` of the same files in a local folder, in the same run. Also the
// time to load the header and tables of an archive of E entries with quick info.
//
// N comes from --files=N or KEZ_BENCH_FILES (default 10,000), E from --entries=E or
// KEZ_BENCH_ENTRIES (default 100,000). Everything lives in a temporary folder removed at the end.
// Targets: export at least 0.8 times tar's throughput, reading back at least tar's, and the
// table load of E entries under 200 ms.

#include "support/BenchArchiveFiles.h"
#include "support/BenchOptions.h"

#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezarchive/ADBFile.h"
#include "base/platform/kezarchive/KzaFile.h"
#include "base/platform/kezarchive/VArchiveDB.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/kezdbi/KezDbI.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using kez::engine::IServerEngine;
using kez::engine::NewFileRecord;
using kez::engine::ServerConnector;
using kez::engine::SessionId;
using DBERROR = CVDBConstants::DBERROR;
using Clock = std::chrono::steady_clock;

constexpr const char* kServer = "Archive";
constexpr const char* kPassword = "bench secret";
constexpr std::uint16_t kPort = 19398;
// Every file has exactly this size, so g_nFiles * kFileSize gives the total for both the
// throughput and the check in ReadBack.
constexpr std::size_t kFileSize = 16 * 1024;
// The first two targets are ratios of tar's time to ours, where higher is better: 0.8 lets the
// export take 1.25 times as long as tar. The third is a limit in milliseconds, where lower is
// better.
constexpr double kTargetExport = 0.8;
constexpr double kTargetRead = 1.0;
constexpr double kTargetLoadMs = 200;

std::size_t g_nFiles = 10000;
std::size_t g_nEntries = 100000;

// The steady clock does not follow changes of the system time, so an interval cannot come out
// negative.
double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

std::vector<std::uint8_t> Content(std::size_t index)
{
    return kez::bench::ArchiveFileContent(index, kFileSize);
}

bool Run(const std::vector<std::string>& args)
{
    return kez::bench::RunProgram(args);
}

const char* Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// A server with one folder of N files, and the same files in a local folder.
bool Prepare(const std::filesystem::path& root, CUUID& folder)
{
    // On success folder holds the UUID that Export needs, and the local copy for tar lies in
    // "local" below root.
    DBERROR error;
    std::shared_ptr<IServerEngine> engine;
    if (!ServerConnector::CreateServer({"LOCALHOST", kServer, kPort, kPassword}, error) ||
        !ServerConnector::Connect("LOCALHOST", kServer, kPort, engine, error)) {
        std::fprintf(stderr, "no server: %s\n", error.GetText().c_str());
        return false;
    }
    kez::engine::SessionOpenRequest request;
    request.appName = "bench";
    SessionId session = 0;
    kez::engine::UserRecord user;
    if (!engine->OpenSession(request, session, error) ||
        !engine->Login(session, "Administrator", kPassword, user, error) ||
        !engine->AddContainer(session, CUUID(), "Bench", 1, folder, error)) {
        std::fprintf(stderr, "no folder: %s\n", error.GetText().c_str());
        return false;
    }
    // The records are still needed after AddFiles, because the local files take their names from
    // them.
    std::vector<NewFileRecord> records(g_nFiles);
    for (std::size_t i = 0; i < g_nFiles; ++i) {
        records[i].name = "file" + std::to_string(i) + ".dat";
        records[i].type = 47;
    }
    std::vector<CUUID> uuids;
    // All files are created in one call and get their content one by one below. That loop relies
    // on uuids[i] belonging to records[i].
    if (!engine->AddFiles(session, folder, records, uuids, error)) {
        std::fprintf(stderr, "no files: %s\n", error.GetText().c_str());
        return false;
    }
    const std::filesystem::path local = root / "local";
    std::filesystem::create_directories(local);
    for (std::size_t i = 0; i < g_nFiles; ++i) {
        // Only one file's bytes are in memory at a time, so memory for content does not grow with
        // N.
        const std::vector<std::uint8_t> bytes = Content(i);
        std::size_t offset = 0;
        // Hands out the next piece on each call and 0 once the bytes are used up. With a buffer of
        // 10,000 bytes the 16,384 bytes go out as 10,000, then 6,384, then 0. The offset starts
        // anew for each file.
        const auto reader = [&](void* buffer, std::size_t size) -> long {
            const std::size_t n = std::min(size, bytes.size() - offset);
            std::memcpy(buffer, bytes.data() + offset, n);
            offset += n;
            return static_cast<long>(n);
        };
        if (!engine->WriteContent(session, uuids[i], reader, error)) {
            std::fprintf(stderr, "no content: %s\n", error.GetText().c_str());
            return false;
        }
        // The same bytes go to disk, so tar and the archive work on equal data.
        std::ofstream out(local / records[i].name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Export opens a session of its own, so this one is finished first.
    engine->CloseSession(session, true);
    return true;
}

// Exports the folder into path; seconds of Create, Add and Save.
bool Export(const CUUID& folder, const std::string& path, double& seconds)
{
    CKezDbI prototype;
    CVArchiveDB db(prototype);
    // Opening and login come before the clock starts and are not part of the export time.
    if (!db.OpenServerAny(kServer, "LOCALHOST", kPort) || !db.Login("Administrator", kPassword)) {
        std::fprintf(stderr, "no session: %s\n", db.GetLastErrorStr().c_str());
        return false;
    }
    CVDBArchive archive(&db);
    const Clock::time_point start = Clock::now();
    // The steps depend on each other in this order, and the first failure skips the rest; the
    // archive then holds the error text printed below.
    const bool ok = archive.SetServerExt(&db) && archive.Create(path.c_str(), 0) && archive.Add(folder, true) &&
                    archive.Save(path.c_str());
    seconds = Seconds(start);
    if (!ok)
        std::fprintf(stderr, "export failed: %s\n", archive.GetLastErrorStr().c_str());
    return ok;
}

// Loads the archive and reads every unit of every file; seconds and bytes read.
bool ReadBack(const std::string& path, double& seconds, std::uint64_t& bytes)
{
    // No database is attached here: the files are read from the archive alone.
    CVDBArchive archive;
    archive.SetFileName(path);
    const Clock::time_point start = Clock::now();
    if (!archive.Load(path.c_str(), CVDBArchive::eModeOpenFile | CVDBArchive::eModeContent)) {
        std::fprintf(stderr, "load failed: %s\n", archive.GetLastErrorStr().c_str());
        return false;
    }
    bytes = 0;
    std::uint64_t content = 0;
    // Goes from each file header through its units, and through each unit chunk by chunk. Any
    // failure ends the whole measurement, so a partial read never yields a time.
    for (CAFileHeader* header : archive.GetContent()) {
        CADBFile file;
        if (!file.Open(header, true)) {
            std::fprintf(stderr, "cannot open %s: %d\n", header->GetFileName().c_str(), file.GetLastError());
            return false;
        }
        for (std::size_t unit = 0; unit < header->GetUnitCount(); ++unit) {
            const CAFileUnitHeader* unitHeader = header->GetUnitHeader(unit);
            if (file.Seek(unitHeader, 0, false) == -1) {
                std::fprintf(stderr, "cannot seek %s: %d\n", header->GetFileName().c_str(), file.GetLastError());
                return false;
            }
            file.ReadForTokens(false);
            // The number of chunks is not asked for beforehand: a result of 0 ends the unit and a
            // negative one is an error.
            for (std::size_t chunk = 0;; ++chunk) {
                const long n = file.ARRawRead(unitHeader, chunk);
                if (n < 0) {
                    std::fprintf(stderr, "cannot read %s: %d\n", header->GetFileName().c_str(), file.GetLastError());
                    return false;
                }
                if (n == 0)
                    break;
                // Two totals are kept: bytes takes in every unit, content leaves out the version
                // units, since only the rest can add up to the size of the source files.
                bytes += static_cast<std::uint64_t>(n);
                if (!unitHeader->IsVersionUnit())
                    content += static_cast<std::uint64_t>(n);
            }
        }
    }
    seconds = Seconds(start);
    // With the default N this must be 10,000 * 16,384 = 163,840,000 bytes. A short read would
    // otherwise look like a fast one. The time was taken just before, so the check is not in it.
    if (content != g_nFiles * kFileSize) {
        std::fprintf(stderr, "the archive holds %llu bytes of content, not %zu\n",
                     static_cast<unsigned long long>(content), g_nFiles * kFileSize);
        return false;
    }
    return true;
}

// An archive of E file entries in one folder, without content, with quick info.
bool WriteEntries(const std::string& path)
{
    // The tables are built in memory and written directly, without a server, so E can be large at
    // little cost.
    kez::kza::ArchiveModel model;
    model.info.userName = "Administrator";
    model.info.serverName = kServer;
    kez::kza::PathNameRecord folder;
    folder.uuid = CUUID(std::string("49DEE533-C6FB-4837-9841B0BF403E0C89"));
    folder.name = "Bench";
    model.paths.push_back(folder);
    // Sized once up front, so the reference taken in the loop stays valid while the entry is
    // filled.
    model.files.resize(g_nEntries);
    for (std::size_t i = 0; i < g_nEntries; ++i) {
        kez::kza::FileHeaderRecord& file = model.files[i];
        // Gives every entry its own id. The number i + 1 goes into the last eight bytes, lowest
        // byte last: for i = 255 it is 256, so id[14] is 1 and id[15] is 0. The fixed first byte
        // lies outside the counter's bytes and cannot disturb it.
        std::array<std::uint8_t, 16> id{};
        for (std::size_t b = 0; b < 8; ++b)
            id[15 - b] = static_cast<std::uint8_t>((i + 1) >> (8 * b));
        id[0] = 0x42;
        file.uuid = CUUID::FromBytes(id);
        file.type = 47;
        file.size = kFileSize;
        file.fileName = "file" + std::to_string(i) + ".dat";
        // The name refers to its folder by UUID, so that folder has to be in model.paths as well.
        file.names.push_back({file.fileName, folder.uuid, 0});
    }
    kez::kza::KzaWriter writer;
    if (!writer.BeginNew(path, "") || !writer.Commit(model, true)) {
        std::fprintf(stderr, "no entries archive: %s\n", writer.GetLastErrorText().c_str());
        return false;
    }
    return true;
}

} // namespace

// The exit code tells whether the measurements completed: a missed target is printed as MISSED but
// still gives 0.
int main(int argc, char** argv)
{
    kez::bench::ReadSizeOptions(argc, argv,
                                {{"--files=", "KEZ_BENCH_FILES", [](std::size_t n) { g_nFiles = n; }},
                                 {"--entries=", "KEZ_BENCH_ENTRIES", [](std::size_t n) { g_nEntries = n; }}});
    std::string rootText = (std::filesystem::temp_directory_path() / "kez-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so rootText must be a writable string
    // and is turned into a path only afterwards.
    if (::mkdtemp(rootText.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path root = rootText;
    ::setenv("KEZ_NAMING_ROOT", root.c_str(), 1);
    // Set before Prepare, so that making the server and every later login run with it.
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    ServerConnector::SetSettings(settings);

    // Stays 1 until the export, the read-back and both tar runs have succeeded.
    int rc = 1;
    CUUID folder;
    const std::string archive = (root / "bench.kza").string();
    const std::string tarball = (root / "bench.tar.gz").string();
    const std::filesystem::path unpacked = root / "unpacked";
    double exportSeconds = 0, readSeconds = 0, tarSeconds = 0, untarSeconds = 0;
    std::uint64_t readBytes = 0;
    if (Prepare(root, folder) && Export(folder, archive, exportSeconds) && ReadBack(archive, readSeconds, readBytes)) {
        Clock::time_point start = Clock::now();
        // With -C the names are stored relative to the local folder, so unpacking puts the files
        // directly into the target folder.
        const bool packed = Run({"tar", "-czf", tarball, "-C", (root / "local").string(), "."});
        tarSeconds = Seconds(start);
        // tar does not create the folder given to -C, so it has to exist; it is made before the
        // clock is restarted.
        std::filesystem::create_directories(unpacked);
        start = Clock::now();
        const bool unpackedOk = Run({"tar", "-xzf", tarball, "-C", unpacked.string()});
        untarSeconds = Seconds(start);
        if (packed && unpackedOk) {
            // The size of the source files, not of the packed archive, is the basis of every MB/s
            // figure: 10,000 files make 156.25 MB.
            const double mb = static_cast<double>(g_nFiles * kFileSize) / (1024.0 * 1024.0);
            // Both sides handle the same amount of data, so the ratio of times is the ratio of
            // throughputs: tar at 5 s against an export at 4 s gives 1.25.
            const double exportRatio = tarSeconds / exportSeconds;
            const double readRatio = untarSeconds / readSeconds;
            std::printf("export   %zu files: %8.1f MB/s (tar -czf %8.1f MB/s), archive %.1f MB, tar.gz %.1f MB\n",
                        g_nFiles, mb / exportSeconds, mb / tarSeconds,
                        static_cast<double>(std::filesystem::file_size(archive)) / (1024.0 * 1024.0),
                        static_cast<double>(std::filesystem::file_size(tarball)) / (1024.0 * 1024.0));
            std::printf("read     %zu files: %8.1f MB/s (tar -xzf %8.1f MB/s)\n", g_nFiles, mb / readSeconds,
                        mb / untarSeconds);
            std::printf("target: export at least %.1fx tar's throughput: %.2fx %s\n", kTargetExport, exportRatio,
                        Verdict(exportRatio >= kTargetExport));
            std::printf("target: read back at least %.1fx tar's throughput: %.2fx %s\n", kTargetRead, readRatio,
                        Verdict(readRatio >= kTargetRead));
            rc = 0;
        } else {
            std::fprintf(stderr, "tar failed\n");
        }
    }

    const std::string entries = (root / "entries.kza").string();
    // Runs only after the first part succeeded; otherwise the else branch leaves the exit code at
    // 1.
    if (rc == 0 && WriteEntries(entries)) {
        // The median of five loads: one load alone swings with what the machine does meanwhile.
        constexpr int kLoads = 5;
        std::vector<double> times;
        bool ok = true;
        std::size_t loadedEntries = 0;
        std::string failure;
        for (int load = 0; load < kLoads && ok; ++load) {
            // A new object for each load, so none finds tables already loaded by the one before.
            CVDBArchive loaded;
            loaded.SetFileName(entries);
            const Clock::time_point start = Clock::now();
            ok = loaded.Load(entries.c_str(), CVDBArchive::eModeHeader | CVDBArchive::eModeQuickInfo);
            // The time is added even for a failed load, which then ends the loop; so there is at
            // least one value when the median is taken.
            times.push_back(Seconds(start) * 1000.0);
            loadedEntries = loaded.GetNumberEntries();
            if (!ok)
                failure = loaded.GetLastErrorStr();
        }
        std::sort(times.begin(), times.end());
        // Of five sorted times this is index 2, the third.
        const double ms = times[times.size() / 2];
        // The count is compared too, so a load that succeeds with too few entries does not pass as
        // a fast one.
        if (ok && loadedEntries == g_nEntries) {
            std::printf("target: load header and tables of %zu entries with quick info under %.0f ms: %.1f ms %s\n",
                        g_nEntries, kTargetLoadMs, ms, Verdict(ms < kTargetLoadMs));
        } else {
            std::fprintf(stderr, "entries load failed: %s\n", failure.c_str());
            rc = 1;
        }
    } else {
        rc = 1;
    }
    // Removes the archives, the tarball and both local copies, whether or not the measurements
    // succeeded.
    std::filesystem::remove_all(root);
    return rc;
}
