// File rows against plain structs holding the same data: build, clone, sort by name (as
// the lists sort rows) and destroy, each timed against its baseline in the same run, and the heap bytes each
// row costs as the allocator counts them.
//
// N comes from --rows=N or KEZ_BENCH_ROWS (default 1,000,000); the iterations of each
// benchmark from --iterations=K or KEZ_BENCH_ITERATIONS (default 3).

#include "support/BenchOptions.h"
#include "support/BenchServerNames.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowSortColumn.h"
#include "base/abstractdata/ServerDataNames.h"
#include "base/utilities/CaseFold.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Both settings are read once by main before any data is made. Sources() takes its size from
// g_nRows on its first call, so a later change would leave the data at the old size.
std::size_t g_nRows = 1000000;
int g_nIterations = 3;

constexpr unsigned short kServer = kez::bench::kBenchServer;
constexpr unsigned short kFirstFileType = kez::bench::kBenchFirstFileType;
constexpr unsigned short kFileTypes = kez::bench::kBenchFileTypes;
constexpr unsigned short kUsers = 50;

// What the server delivers for one object.
struct SSource
{
    CUUID id;
    std::wstring name;
    unsigned short type;
    std::uint64_t size;
    std::int64_t modified;
    unsigned short modifiedBy;
    std::int64_t created;
    unsigned short owner;
    unsigned short rights;
    CCRC64 checksum;
    unsigned int folderLinks;
};

// The baseline: the same columns in a plain struct, cached names as pointers.
struct SPlainFile
{
    CUUID id;
    std::wstring name;
    unsigned short type;
    // The names are pointers to shared text that the struct does not own, so copying an SPlainFile
    // copies one string, its own name, and three pointers.
    const ADpMT<std::wstring>* typeName;
    std::uint64_t size;
    std::int64_t modified;
    unsigned short modifiedBy;
    const ADpMT<std::wstring>* modifiedByName;
    std::int64_t created;
    unsigned short owner;
    const ADpMT<std::wstring>* ownerName;
    unsigned short rights;
    CCRC64 checksum;
    unsigned int folderLinks;
};

const kez::bench::CBenchServerNames& Names()
{
    static const kez::bench::CBenchServerNames s_names(kUsers);
    return s_names;
}

// Names in a shuffled order and mixed case, a few folders and projects among them.
const std::vector<SSource>& Sources()
{
    // The lambda runs on the first call only, and every benchmark then reads the same vector. The
    // fixed seed repeats the same data from run to run, so rows and baseline always work on equal
    // input.
    static const std::vector<SSource> s_sources = [] {
        std::vector<SSource> sources;
        sources.reserve(g_nRows);
        std::vector<std::uint32_t> order(g_nRows);
        for (std::size_t i = 0; i < g_nRows; ++i)
            order[i] = static_cast<std::uint32_t>(i);
        std::mt19937 random(20240611);
        std::shuffle(order.begin(), order.end(), random);
        for (std::size_t i = 0; i < g_nRows; ++i) {
            const std::uint32_t n = order[i];
            const std::uint32_t pick = random() % 100;
            // A pick of 0 to 2 makes a folder, 3 a project and 4 to 99 a file type, about 3, 1 and
            // 96 percent. File types cycle with n: n = kFileTypes gives kFirstFileType again.
            const unsigned short type = pick < 3   ? CRowFiles::kTypeFolder
                                        : pick < 4 ? CRowFiles::kTypeProject
                                                   : static_cast<unsigned short>(kFirstFileType + n % kFileTypes);
            wchar_t name[32];
            // Every third index gets a capital: 3 gives "File_0000003.dat" and 4 gives
            // "file_0000004.dat". A comparison that regards case would put all the capitals first,
            // so the sort has to fold case to get the order right. Even a ten-digit index needs
            // only 20 characters with the terminator, well inside the buffer.
            std::swprintf(name, std::size(name), L"%ls_%07u.dat", (n % 3) ? L"file" : L"File", n);
            const std::uint8_t bytes[8] = {static_cast<std::uint8_t>(n),
                                           static_cast<std::uint8_t>(n >> 8),
                                           static_cast<std::uint8_t>(n >> 16),
                                           0,
                                           0,
                                           0,
                                           0,
                                           1};
            // The values follow the field order of SSource, since this is aggregate
            // initialization. The multiplier is odd, so the product modulo 2^32 differs for each n
            // and no two ids are equal: 1 gives 2654435761 and 2 wraps to 1013904226. Creation
            // times end below 1610000000 and modification times start at 1700000000, so no object
            // is modified before it was created. User numbers run from 1 to kUsers.
            sources.push_back({CUUID(n * 2654435761u, 0x1234, 0x5678, bytes), name, type, random() % 100000000ull,
                               1700000000 + static_cast<std::int64_t>(random() % 10000000),
                               static_cast<unsigned short>(1 + random() % kUsers),
                               1600000000 + static_cast<std::int64_t>(random() % 10000000),
                               static_cast<unsigned short>(1 + random() % kUsers), 0x0222,
                               CCRC64(static_cast<std::uint32_t>(random()), static_cast<std::uint32_t>(random())),
                               static_cast<unsigned int>(1 + random() % 3)});
        }
        return sources;
    }();
    return s_sources;
}

// The caller owns the returned row. The rows are held as raw pointers throughout, and DestroyRows
// is what deletes them.
CRowFiles* MakeRow(const SSource& s)
{
    auto* row = new CRowFiles(kServer, s.id, s.name, s.type, s.size, true);
    row->AddDateModified(CTimeVQZA(s.modified));
    row->AddModifiedBy(s.modifiedBy, true);
    row->AddDateCreated(CTimeVQZA(s.created));
    row->AddOwnedBy(s.owner, true);
    row->AddAccessRights(s.rights);
    row->AddChecksum(s.checksum);
    row->AddFolderLinks(s.folderLinks);
    return row;
}

// The type and user names are looked up here, so their cost is part of the baseline's build time.
// The initializers are positional and must stay in the field order of SPlainFile.
SPlainFile MakePlain(const SSource& s)
{
    const KezAD::IServerDataNames* names = KezAD::GetServerDataNames();
    return {s.id,
            s.name,
            s.type,
            names->GetpTypeName(kServer, s.type),
            s.size,
            s.modified,
            s.modifiedBy,
            names->GetpUserName(kServer, s.modifiedBy),
            s.created,
            s.owner,
            names->GetpUserName(kServer, s.owner),
            s.rights,
            s.checksum,
            s.folderLinks};
}

void BuildRows(std::vector<CRowFiles*>& rows)
{
    // Reserving for the rows to come keeps regrowth of the vector out of the timing. The existing
    // size is added because the rows are appended to whatever the caller already holds.
    rows.reserve(rows.size() + Sources().size());
    for (const SSource& s : Sources())
        rows.push_back(MakeRow(s));
}

void BuildPlain(std::vector<SPlainFile>& plain)
{
    plain.reserve(plain.size() + Sources().size());
    for (const SSource& s : Sources())
        plain.push_back(MakePlain(s));
}

// Deletes the rows and empties the vector, so no dangling pointers stay behind. clear() keeps the
// capacity; the pointer array itself goes with the vector.
void DestroyRows(std::vector<CRowFiles*>& rows)
{
    for (CRowFiles* row : rows)
        delete row;
    rows.clear();
}

// The folder list's name column: projects, folders, then objects, each by name without
// regard to case; the baseline applies the same rule to its fields.
const ADLesser<CTextWithUShort, ADLesserDataCaseRegarding>& NameLesser()
{
    static const ADLesser<CTextWithUShort, ADLesserDataCaseRegarding> s_lesser{ADLesserDataCaseRegarding(true)};
    return s_lesser;
}

// Compares through the same column, lesser and null rule that BM_SortRows hands to the sort, so it
// can check that sort's result.
bool RowLess(const CRowFiles* a, const CRowFiles* b)
{
    return KezAD::IsLess(a->FindValue(CRowFiles::eColName), b->FindValue(CRowFiles::eColName), NameLesser(),
                         KezAD::GetGlobalDefaultNullLesser());
}

bool PlainLess(const SPlainFile& a, const SPlainFile& b)
{
    // The rank decides first and names are compared only within one rank, so a folder and a file
    // never reach the text comparison. Equal names give false, as std::sort requires of a strict
    // ordering.
    const int ra = KezAD::GetObjectTypeRank(a.type);
    const int rb = KezAD::GetObjectTypeRank(b.type);
    if (ra != rb)
        return ra < rb;
    return kez::utils::CompareNoCase(a.name, b.name) < 0;
}

// Rows kept for the clone and sort benchmarks, built once outside the timings.
std::vector<CRowFiles*>& StandingRows()
{
    // Built on the first call, which the benchmarks make ahead of their loops. The vector frees
    // only its pointers, so main has to pass it to DestroyRows.
    static std::vector<CRowFiles*> s_rows = [] {
        std::vector<CRowFiles*> rows;
        BuildRows(rows);
        return rows;
    }();
    return s_rows;
}
const std::vector<SPlainFile>& StandingPlain()
{
    static const std::vector<SPlainFile> s_plain = [] {
        std::vector<SPlainFile> plain;
        BuildPlain(plain);
        return plain;
    }();
    return s_plain;
}

using CClock = std::chrono::steady_clock;

double Seconds(CClock::time_point start)
{
    return std::chrono::duration<double>(CClock::now() - start).count();
}

void BM_BuildRows(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<CRowFiles*> rows;
        const auto start = CClock::now();
        BuildRows(rows);
        state.SetIterationTime(Seconds(start));
        // The time is already set, so deleting the rows does not count as building.
        DestroyRows(rows);
    }
}

void BM_BuildPlain(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<SPlainFile> plain;
        const auto start = CClock::now();
        BuildPlain(plain);
        state.SetIterationTime(Seconds(start));
        benchmark::DoNotOptimize(plain.data());
    }
}

void BM_CloneRows(benchmark::State& state)
{
    // Fetched before the loop, so that the first call's build of the standing rows stays out of
    // the clone times.
    const std::vector<CRowFiles*>& source = StandingRows();
    for (auto _ : state) {
        std::vector<CRowFiles*> clones;
        const auto start = CClock::now();
        // The reservation is inside the timing because the baseline's vector copy also allocates
        // its storage there.
        clones.reserve(source.size());
        for (const CRowFiles* row : source)
            clones.push_back(static_cast<CRowFiles*>(row->Clone()));
        state.SetIterationTime(Seconds(start));
        DestroyRows(clones);
    }
}

void BM_ClonePlain(benchmark::State& state)
{
    const std::vector<SPlainFile>& source = StandingPlain();
    for (auto _ : state) {
        const auto start = CClock::now();
        std::vector<SPlainFile> copy(source);
        state.SetIterationTime(Seconds(start));
        benchmark::DoNotOptimize(copy.data());
    }
}

void BM_SortRows(benchmark::State& state)
{
    const std::vector<CRowFiles*>& source = StandingRows();
    for (auto _ : state) {
        // Copies the pointers only. Each iteration thus starts from the shuffled order, and the
        // standing rows stay unsorted for the next one.
        std::vector<CRowFiles*> rows(source);
        const auto start = CClock::now();
        KezAD::SortRowsByColumn(rows, CRowFiles::eColName, NameLesser(), KezAD::GetGlobalDefaultNullLesser());
        state.SetIterationTime(Seconds(start));
        benchmark::DoNotOptimize(rows.data());
        // The list's sort of rows gives the order of the column's lesser.
        if (!std::is_sorted(rows.begin(), rows.end(), RowLess))
            state.SkipWithError("rows out of the name order");
    }
}

void BM_SortPlain(benchmark::State& state)
{
    const std::vector<SPlainFile>& source = StandingPlain();
    for (auto _ : state) {
        // A full copy made before the clock starts, since sorting the standing structs in place
        // would hand later iterations sorted input.
        std::vector<SPlainFile> plain(source);
        const auto start = CClock::now();
        std::sort(plain.begin(), plain.end(), PlainLess);
        state.SetIterationTime(Seconds(start));
        benchmark::DoNotOptimize(plain.data());
    }
}

void BM_DestroyRows(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<CRowFiles*> rows;
        BuildRows(rows);
        const auto start = CClock::now();
        DestroyRows(rows);
        state.SetIterationTime(Seconds(start));
    }
}

void BM_DestroyPlain(benchmark::State& state)
{
    for (auto _ : state) {
        // Held by pointer so that reset() can destroy the vector at a chosen point, between the
        // two clock readings, instead of at the end of the scope.
        auto plain = std::make_unique<std::vector<SPlainFile>>();
        BuildPlain(*plain);
        const auto start = CClock::now();
        plain.reset();
        state.SetIterationTime(Seconds(start));
    }
}

// Heap bytes in use, small chunks and mapped blocks, as the allocator counts them.
std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // Large blocks, such as the array of a long vector, may be mapped on their own and are then
    // missing from uordblks, so both counts are needed.
    return info.uordblks + info.hblkhd;
}

struct SFootprint
{
    double rowBytes;
    double plainBytes;
};

SFootprint MeasureFootprint()
{
    SFootprint footprint{};
    {
        // The list's pointer to each row counts with the row.
        std::vector<CRowFiles*> rows;
        // Sources() must have been called by now; otherwise its own memory would be counted as
        // part of the rows.
        const std::size_t before = HeapInUse();
        BuildRows(rows);
        footprint.rowBytes = static_cast<double>(HeapInUse() - before) / static_cast<double>(rows.size());
        DestroyRows(rows);
    }
    {
        // A block of its own, entered after the rows and their vector are gone, so the second
        // reading starts without them. The figure covers the struct and the heap text of its name.
        std::vector<SPlainFile> plain;
        const std::size_t before = HeapInUse();
        BuildPlain(plain);
        footprint.plainBytes = static_cast<double>(HeapInUse() - before) / static_cast<double>(plain.size());
    }
    return footprint;
}

// Collects each benchmark's time per iteration for the ratios, and prints as usual.
class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Aggregates such as means are left out. The accumulated time is the sum over all
            // iterations, so 900 ms in 3 iterations is stored as 300 ms. The key is the bare
            // function name, without the suffixes the library adds for iterations and manual time.
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_times[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Divides the rows' time by the baseline's: 300 ms against 150 ms gives 2. The result is 0 if
    // either benchmark has no stored time, as when a filter left it out, or if the baseline's time
    // is not positive.
    double Ratio(const std::string& operation) const
    {
        auto rows = m_times.find("BM_" + operation + "Rows");
        auto plain = m_times.find("BM_" + operation + "Plain");
        if (rows == m_times.end() || plain == m_times.end() || plain->second <= 0)
            return 0;
        return rows->second / plain->second;
    }

private:
    std::map<std::string, double> m_times;
};

void ReadSettings(int& argc, char** argv)
{
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(argc, argv,
                                {SSizeOption{"--rows=", "KEZ_BENCH_ROWS", [](std::size_t n) { g_nRows = n; }},
                                 SSizeOption{"--iterations=", "KEZ_BENCH_ITERATIONS",
                                             [](std::size_t n) { g_nIterations = static_cast<int>(n); }}});
}

} // namespace

int main(int argc, char** argv)
{
    // The library takes its own flags out of argv first; an argument still unrecognized after
    // ReadSettings ends the program with 1.
    benchmark::Initialize(&argc, argv);
    ReadSettings(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // Makes the shared names and source data now, after the settings are known, so that their cost
    // falls into neither the footprint nor the first timed build.
    Names();
    Sources();
    const SFootprint footprint = MeasureFootprint();

    using CFunction = void (*)(benchmark::State&);
    // Ratio() puts these names together from "BM_", the operation and "Rows" or "Plain", so a
    // renamed entry would lose its ratio.
    const std::pair<const char*, CFunction> benchmarks[] = {
        {"BM_BuildRows", BM_BuildRows},     {"BM_BuildPlain", BM_BuildPlain},     {"BM_CloneRows", BM_CloneRows},
        {"BM_ClonePlain", BM_ClonePlain},   {"BM_SortRows", BM_SortRows},         {"BM_SortPlain", BM_SortPlain},
        {"BM_DestroyRows", BM_DestroyRows}, {"BM_DestroyPlain", BM_DestroyPlain},
    };
    // Manual time makes the library use what each function passes to SetIterationTime, which
    // leaves setup, cleanup and the order check out. The fixed iteration count keeps it from
    // choosing its own number of repeats over a million rows.
    for (const auto& [name, function] : benchmarks)
        benchmark::RegisterBenchmark(name, function)
            ->UseManualTime()
            ->Iterations(g_nIterations)
            ->Unit(benchmark::kMillisecond);

    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    DestroyRows(StandingRows());

    std::printf("\nrows/baseline, N = %zu: build %.2fx, clone %.2fx, sort %.2fx, destroy %.2fx\n", g_nRows,
                reporter.Ratio("Build"), reporter.Ratio("Clone"), reporter.Ratio("Sort"), reporter.Ratio("Destroy"));
    // These are the sizes of the objects alone; memory they allocate shows only in the footprint.
    std::printf("sizeof CRowFiles %zu, SPlainFile %zu\n", sizeof(CRowFiles), sizeof(SPlainFile));
    // Each figure against its target; the baseline is what the plain structs give.
    const auto report = [](const char* figure, double value, const char* unit, double target, double baseline) {
        std::printf("target: %-24s %8.2f%s (target <= %.2f%s, baseline %.2f%s) %s\n", figure, value, unit, target, unit,
                    baseline, unit, value <= target ? "met" : "MISSED");
    };
    report("heap bytes per row", footprint.rowBytes, " B", 400, footprint.plainBytes);
    // The ratios are already divided by the plain structs' time, so their baseline is 1.
    report("build", reporter.Ratio("Build"), "x", 3, 1);
    report("clone", reporter.Ratio("Clone"), "x", 3, 1);
    report("sort by rank, then name", reporter.Ratio("Sort"), "x", 1.5, 1);
    benchmark::Shutdown();
    return 0;
}
