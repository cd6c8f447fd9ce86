// Loading the header and tables of a ".kza" archive of N file entries (each with one name, one
// unit of one chunk, two keywords and a history entry), with quick info and without, against
// the baseline of reading the same file's bytes into memory. Figures are medians of R loads.
//
// N comes from --files=N or KEZ_BENCH_FILES (default 100,000), R from --runs=R or
// KEZ_BENCH_RUNS (default 5). The archive lives in a temporary folder removed at the end.
// Target: the load with quick info of 100,000 entries in under 200 ms.

#include "support/BenchOptions.h"

#include "base/platform/kezarchive/KzaFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace kez::kza;

// Both counts are read by code throughout the benchmark, so main replaces these defaults before it
// writes the archive or times anything.
std::size_t g_nFiles = 100000;
std::size_t g_nRuns = 5;
constexpr double kTargetMs = 200;

// The number fills the first field and its low 16 bits end the tail. The salt keeps equal numbers
// apart: folder 5 (salt 1) and file 5 (salt 2) differ only in the first tail byte.
CUUID MakeUuid(std::uint32_t n, std::uint8_t salt)
{
    const std::uint8_t tail[8] = {salt, 1, 2, 3, 4, 5, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    return CUUID(n, 0x1234, 0x4321, tail);
}

bool WriteArchive(const std::string& path, std::size_t files)
{
    ArchiveModel model;
    model.info.userName = "bench";
    // The ids 257, 300, 301 and 1 declared here are the ones each file record below refers to as
    // owner, keywords and type, so change them together.
    model.users = {{257, "bench", 0}};
    model.keywords = {{300, "alpha", 0}, {301, "beta", 0}};
    model.fileTypes = {{1, "Picture"}};
    // One folder per 1000 files plus one, so the index i / 1000 used below stays in range: 1,500
    // files give 2 folders and indices 0 and 1, while 100,000 give 101, the last left without
    // files.
    const std::size_t folders = files / 1000 + 1;
    for (std::size_t f = 0; f < folders; ++f) {
        // This reference hides the path parameter inside the loop only; BeginNew below gets the
        // archive's path again.
        PathNameRecord& path = model.paths.emplace_back();
        path.uuid = MakeUuid(static_cast<std::uint32_t>(f), 1);
        path.name = "Folder " + std::to_string(f);
    }
    KzaWriter writer;
    if (!writer.BeginNew(path, {}))
        return false;
    std::vector<std::uint8_t> data(300);
    model.files.reserve(files);
    for (std::size_t i = 0; i < files; ++i) {
        // The reference is good only until model.files grows again, and nothing else is added to
        // that list within the iteration.
        FileHeaderRecord& file = model.files.emplace_back();
        file.uuid = MakeUuid(static_cast<std::uint32_t>(i), 2);
        file.type = 1;
        file.typeName = "Picture";
        file.size = 300;
        file.fileName = "picture-" + std::to_string(i) + ".tif";
        file.owner = 257;
        file.keywords = {300, 301};
        file.created = 1700000000 + static_cast<std::int64_t>(i);
        file.modified = file.created;
        file.history = {{file.created, {1, 2}, 257, 1, ""}};
        // The name is tied to its folder by UUID, not by index: file 2500 lies in "Folder 2".
        file.names = {{file.fileName, model.paths[i / 1000].uuid, 0}};
        UnitRecord& unit = file.units.emplace_back();
        unit.id = 1;
        unit.name = "VERSION";
        unit.flag = 1;
        // File 0 starts with the bytes 0, 7, 14 and file 1 with 31, 38, 45. Files whose numbers
        // lie 256 apart hold the same bytes, since only the low byte is kept.
        for (std::size_t b = 0; b < data.size(); ++b)
            data[b] = static_cast<std::uint8_t>((i * 31 + b * 7) & 0xFF);
        std::size_t offset = 0;
        // The writer pulls the data through this callback, which hands out at most what is left of
        // the 300 bytes and then answers 0. The offset belongs to one file, so each unit starts
        // from the first byte.
        const bool stored = writer.AppendUnitData(unit, [&](void* buffer, std::size_t size) -> long {
            const std::size_t part = std::min(size, data.size() - offset);
            std::memcpy(buffer, data.data() + offset, part);
            offset += part;
            return static_cast<long>(part);
        });
        if (!stored)
            return false;
    }
    // The model is handed over last, when the data of every unit has been appended.
    return writer.Commit(model, true);
}

// Each call opens the archive anew and fills an empty model, so opening counts in the time, while
// freeing the model does not: the time is taken before the locals are destroyed. A wrong number of
// files counts as a failure, reported as -1.
double LoadMs(const std::string& path, bool quick, std::size_t files)
{
    const auto start = std::chrono::steady_clock::now();
    KzaFile file;
    ArchiveModel model;
    if (!file.Open(path, KzaFile::Access::Read) || !file.ReadModel(model, quick) || model.files.size() != files) {
        std::fprintf(stderr, "load failed: %s\n", file.GetLastErrorText().c_str());
        return -1;
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double ReadBytesMs(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::vector<char> bytes(std::filesystem::file_size(path));
    std::size_t done = 0;
    // read may deliver fewer bytes than asked for, so the loop carries on from the offset reached.
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One negative value from the measure ends the series and is passed on as -1. With an even number
// of runs the upper of the two middle values is taken: of 4 sorted values, the third.
template <class Measure> double Median(Measure&& measure)
{
    std::vector<double> values;
    for (std::size_t i = 0; i < g_nRuns; ++i) {
        const double value = measure();
        if (value < 0)
            return -1;
        values.push_back(value);
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(argc, argv,
                                {SSizeOption{"--files=", "KEZ_BENCH_FILES", [](std::size_t n) { g_nFiles = n; }},
                                 SSizeOption{"--runs=", "KEZ_BENCH_RUNS", [](std::size_t n) { g_nRuns = n; }}});
    // An argument still here after ReadSizeOptions is one this program does not know.
    if (argc > 1) {
        std::fprintf(stderr, "usage: %s [--files=N] [--runs=R]\n", argv[0]);
        return 1;
    }
    // mkdtemp writes the final name over the X's in place, so it needs the string's own buffer,
    // and the archive's path can be built only afterwards.
    std::string root = (std::filesystem::temp_directory_path() / "kez-kza-XXXXXX").string();
    if (::mkdtemp(root.data()) == nullptr)
        return 1;
    const std::string path = root + "/bench.kza";
    int result = 1;
    if (WriteArchive(path, g_nFiles)) {
        ::sync(); // the new file's write-back is not part of the loads
        const double baseline = Median([&] { return ReadBytesMs(path); });
        const double full = Median([&] { return LoadMs(path, false, g_nFiles); });
        const double quick = Median([&] { return LoadMs(path, true, g_nFiles); });
        if (baseline >= 0 && quick >= 0 && full >= 0) {
            std::printf("archive of %zu entries, %.1f MB, medians of %zu loads\n", g_nFiles,
                        static_cast<double>(std::filesystem::file_size(path)) / 1e6, g_nRuns);
            std::printf("load with quick info %.1f ms, full load %.1f ms, baseline (reading the bytes) %.1f ms\n",
                        quick, full, baseline);
            // The time is scaled linearly to 100,000 entries, so that the target can be judged for
            // any N: 300 ms for 200,000 entries count as 150 ms, which meets it.
            const double scaled = quick * 100000.0 / static_cast<double>(g_nFiles);
            std::printf("target: quick-info load of 100,000 entries under %.0f ms: %.1f ms%s %s\n", kTargetMs, scaled,
                        g_nFiles == 100000 ? "" : " (scaled)", scaled < kTargetMs ? "met" : "MISSED");
            // Success means that all three figures were measured; a missed target is printed but
            // does not change the exit code.
            result = 0;
        }
    } else {
        std::fprintf(stderr, "writing the archive failed\n");
    }
    // With an error code the removal does not throw, so a failed cleanup leaves the result as it
    // is.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return result;
}
