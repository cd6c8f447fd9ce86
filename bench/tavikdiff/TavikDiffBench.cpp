// The Tavik comparison of two embedded servers whose four data tables hold 100,000 entries
// each (--entries=N or KEZ_BENCH_TAVIKDIFF_ENTRIES; mostly data elements, with kinds, links and
// sequences), 1% of them differing (missing on one side or the other, or changed), through
// CTavikDiffExecutor::PerformTavikDiff, against a plain loop in the same run: the same SELECT
// of each table on both servers through the client library and the entries paired by row
// UUID in a hash map. Targets: the comparison under 5 s and at most 1.5 times the loop. The
// program fails when a target is missed, except with --smoke, which only checks that both
// complete and find the same differences.

#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"

#include "base/platform/engine/core/EngineSettings.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/TavikTables.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBRow.h"
#include "base/platform/tavik/TavikDiffExecutor.h"
#include "base/platform/tavik/TavikImporter.h"
#include "base/platform/tavik/TavikServerTables.h"
#include "base/platform/tavik/TavikSessions.h"
#include "base/platform/tavik/TavikSourceWriter.h"
#include "base/platform/win/Text.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace t = kez::tavik;

constexpr std::uint16_t kPort = 19468;
constexpr double kTargetSeconds = 5.0;
constexpr double kTargetRatio = 1.5;
constexpr std::int32_t kKinds = 16;
constexpr std::int32_t kSequences = 8;
// One element in kLinkEvery is the parent of a link.
constexpr std::int32_t kLinkEvery = 5;

std::size_t g_entries = 100000;
std::size_t g_runs = 3;
bool g_smoke = false;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Lends the one session the bench keeps.
class CLender : public t::ISessionSource
{
public:
    explicit CLender(CKezDbI& session) : m_session(session) {}
    std::unique_ptr<t::ISessionLease> Acquire(const t::SServerConnectionValues&, const std::wstring&) override
    {
        return std::make_unique<t::CBorrowedSession>(m_session);
    }

private:
    CKezDbI& m_session;
};

// The SELECT of each compared table, as the comparison reads it.
const std::vector<std::string>& Selects()
{
    static const std::vector<std::string> selects = {
        std::string("SELECT [") + t::ElementKind::kKindID + "],[" + t::ElementKind::kName + "],[" +
            t::ElementKind::kDescription + "] FROM [" + t::ElementKind::kTable + "]",
        std::string("SELECT [") + t::DataElement::kElementID + "],[" + t::DataElement::kKindID + "],[" +
            t::DataElement::kName + "],[" + t::DataElement::kIsLibrary + "],[" + t::DataElement::kCreated + "],[" +
            t::DataElement::kModified + "],[" + t::DataElement::kContent + "] FROM [" + t::DataElement::kTable + "]",
        std::string("SELECT [") + t::ElementLink::kParentID + "],[" + t::ElementLink::kChildID + "],[" +
            t::ElementLink::kPosition + "] FROM [" + t::ElementLink::kTable + "]",
        std::string("SELECT [") + t::Sequence::kName + "],[" + t::Sequence::kValue + "] FROM [" + t::Sequence::kTable +
            "]",
    };
    return selects;
}

// The elements the bench changes on the second server: dropped there, changed there, and added
// there only. Spread over the whole table.
struct SChanges
{
    std::vector<std::int32_t> dropped;
    std::vector<std::int32_t> changed;
    std::vector<std::int32_t> added;
    std::vector<std::pair<std::int32_t, std::int32_t>> droppedLinks;

    std::size_t Size() const { return dropped.size() + changed.size() + added.size() + droppedLinks.size() + 2; }
};

SChanges PlanChanges(std::int32_t elements, std::size_t entries)
{
    SChanges changes;
    // 1% of the entries in all: a kind and a sequence changed, a few links dropped, the rest
    // elements dropped, changed and added in equal parts.
    const std::size_t total = std::max<std::size_t>(entries / 100, 8);
    const std::size_t links = std::max<std::size_t>(total / 20, 1);
    const std::size_t each = (total - links - 2) / 3;
    const std::int32_t step = std::max<std::int32_t>(3, elements / static_cast<std::int32_t>(each + 1));
    for (std::size_t i = 0; i < each; ++i) {
        const auto base = 1 + static_cast<std::int32_t>(i) * step;
        changes.dropped.push_back(base + 1);
        changes.changed.push_back(base + 2);
        changes.added.push_back(elements + 1 + static_cast<std::int32_t>(i));
    }
    for (std::size_t i = 0; i < links; ++i) {
        const auto parent = kLinkEvery * (1 + static_cast<std::int32_t>(i) *
                                                  (elements / kLinkEvery / static_cast<std::int32_t>(links + 1)));
        changes.droppedLinks.emplace_back(parent, parent + 1);
    }
    return changes;
}

bool RunSql(const std::filesystem::path& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK;
    char* message = nullptr;
    ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok)
        std::fprintf(stderr, "the source cannot be changed: %s\n", message != nullptr ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    sqlite3_close(db);
    return ok;
}

bool Import(const std::filesystem::path& file, const std::string& server, CKezDbI& session)
{
    CLender lender(session);
    t::ISessionSource* previous = t::SetSessionSource(&lender);
    TalmoQZImporterWrapper::SImporterSettingsNative settings(L"bench import");
    settings.strDestinationConnection = L"Server=localhost;Port=" + std::to_wstring(kPort) +
                                        L";User Id=Administrator;Database=" + kez::win::Utf8ToWide(server) + L";";
    settings.strSourceConnection = t::SqliteOdbcConnection(file);
    settings.iSourceKind = TalmoQZImporterWrapper::eSourceDatabase;
    TalmoQZImporterWrapper::IImporter importer({}, nullptr);
    const TalmoQZImporterWrapper::EImportTestError ready = importer.Init(settings, false);
    const int imported = ready == TalmoQZImporterWrapper::eImportReady ? importer.Import() : -1;
    t::SetSessionSource(previous);
    if (ready != TalmoQZImporterWrapper::eImportReady || imported < 0) {
        std::fprintf(stderr, "the import failed: Init %d, Import %d\n", static_cast<int>(ready), imported);
        return false;
    }
    return true;
}

// The second server's differences, written through the client library.
bool ApplyChanges(CKezDbI& session, const SChanges& changes, std::int64_t newest)
{
    t::CServerTables tables(session);
    bool ok = true;
    for (std::int32_t id : changes.dropped)
        ok = ok && tables.Delete(t::DataElement::kElementIDUuid, t::RowUuidOfElement(id));
    for (const auto& [parent, child] : changes.droppedLinks)
        ok = ok && tables.Delete(t::ElementLink::kParentIDUuid, t::RowUuidOfLink(parent, child));
    for (std::int32_t id : changes.changed) {
        t::SDataElement element;
        element.id = id;
        element.kind = 1 + id % kKinds;
        element.name = "Changed element " + std::to_string(id);
        element.created = newest - 86400;
        element.modified = newest;
        element.content = "changed on the second server";
        ok = ok && tables.Write(element);
    }
    for (std::int32_t id : changes.added) {
        t::SDataElement element;
        element.id = id;
        element.kind = 1 + id % kKinds;
        element.name = "Added element " + std::to_string(id);
        element.created = newest;
        element.modified = newest;
        ok = ok && tables.Write(element);
    }
    ok = ok && tables.Write(t::SElementKind{kKinds, "Renamed kind", std::string("changed")});
    ok = ok && tables.Write(t::SSequence{"SEQ_1", 1234567});
    if (!ok)
        std::fprintf(stderr, "the differences cannot be written: %s\n", kez::win::WideToUtf8(tables.Error()).c_str());
    return ok;
}

// What one side's comparison found, table by table in the order of Selects(): the first
// server's entries, and the entries missing on either side or held otherwise (each changed
// entry counts once per side).
struct SFound
{
    std::vector<std::size_t> entries;
    std::vector<std::size_t> differing;
};

// The baseline: both servers' tables read with the same SELECTs, then paired by row UUID in a
// plain loop.
bool Loop(CKezDbI& first, CKezDbI& second, SFound& found)
{
    found = {};
    for (const std::string& select : Selects()) {
        CVDBResult rows[2];
        CKezDbI* sessions[2] = {&first, &second};
        for (int side = 0; side < 2; ++side) {
            CVDBEngine engine(sessions[side]);
            if (engine.ExecuteRQLStatementAndGetDBResult(select.c_str(), rows[side]) == -1) {
                std::fprintf(stderr, "a read failed: %s\n", sessions[side]->GetLastErrorStr().c_str());
                return false;
            }
        }
        std::unordered_map<CUUID, const CVDBRow*> byRow;
        byRow.reserve(rows[0].size());
        for (const CVDBRow& row : rows[0])
            byRow.emplace(row.empty() ? CUUID() : row[0].GetUUIDRow(), &row);
        std::size_t paired = 0;
        std::size_t differing = 0;
        for (const CVDBRow& row : rows[1]) {
            const auto match = byRow.find(row.empty() ? CUUID() : row[0].GetUUIDRow());
            if (match == byRow.end()) {
                ++differing;
                continue;
            }
            ++paired;
            if (!(static_cast<const std::vector<CVDBField>&>(*match->second) ==
                  static_cast<const std::vector<CVDBField>&>(row)))
                differing += 2;
        }
        found.entries.push_back(rows[0].size());
        found.differing.push_back(differing + rows[0].size() - paired);
    }
    return true;
}

// PerformTavikDiff of both servers: the tables' entries, for the elements the differences of
// both sides' overviews, for the other tables 0 when they are equal, 1 otherwise.
bool Compare(KezQZTavikDiff::CTavikDiffExecutor& executor, CKezDbI& first, CKezDbI& second, SFound& found)
{
    found = {};
    KezQZTavikDiff::DiffPair one;
    KezQZTavikDiff::DiffPair other;
    if (executor.PerformTavikDiff(&first, &second, one, other) != 0) {
        std::fprintf(stderr, "the comparison failed: %s\n", executor.GetLastError().first.c_str());
        return false;
    }
    for (const auto& [id, name] : KezQZTavikDiff::ComparedTables()) {
        const KezQZTavikDiff::STavikTableInfo& table = one.first[id];
        found.entries.push_back(table.entries);
        if (id == CUUID(t::DataElement::kTableUuid))
            found.differing.push_back(
                static_cast<std::size_t>(one.second[KezQZTavikDiff::eTavikTotalItems].differences +
                                         other.second[KezQZTavikDiff::eTavikTotalItems].differences));
        else
            found.differing.push_back(table.equal ? 0 : 1);
    }
    return true;
}

// Whether the comparison and the loop found the same.
bool Agree(const SFound& compared, const SFound& looped)
{
    if (compared.entries != looped.entries || compared.differing.size() != looped.differing.size())
        return false;
    for (std::size_t i = 0; i < looped.differing.size(); ++i) {
        const bool elements = Selects()[i].find(t::DataElement::kTable) != std::string::npos;
        if (elements ? compared.differing[i] != looped.differing[i]
                     : (compared.differing[i] == 0) != (looped.differing[i] == 0))
            return false;
    }
    return true;
}

std::string Describe(const SFound& found)
{
    std::string text;
    for (std::size_t i = 0; i < found.entries.size(); ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(found.entries[i]) + " (" +
                std::to_string(i < found.differing.size() ? found.differing[i] : 0) + ")";
    return text;
}

struct SFigures
{
    std::vector<double> compare;
    std::vector<double> loop;
    SFound compared;
    SFound looped;
    std::size_t changes = 0;
};

bool Measure(const std::filesystem::path& home, const std::string& password, SFigures& f)
{
    // Elements and links (one from every kLinkEvery-th element to the next) fill what kinds and
    // sequences leave.
    const auto total = [](std::int32_t elements) {
        return static_cast<std::size_t>(kKinds + kSequences + elements + (elements - 1) / kLinkEvery);
    };
    std::int32_t elements = 10;
    while (total(elements + 1) <= g_entries)
        ++elements;
    const std::filesystem::path file = home / "tavik-source.sqlite";
    t::SSourceContent content;
    content.kinds = kKinds;
    content.elements = elements;
    content.linksPerElement = 1;
    content.sequences = kSequences;
    content.newest = 1700000000;
    std::wstring error;
    if (!t::WriteSqliteSource(file, content, error)) {
        std::fprintf(stderr, "the source cannot be written: %s\n", kez::win::WideToUtf8(error).c_str());
        return false;
    }
    if (!RunSql(file, "DELETE FROM TVK_ELEMENT_LINK WHERE PARENT_ID % " + std::to_string(kLinkEvery) + " <> 0"))
        return false;
    const SChanges changes = PlanChanges(elements, g_entries);
    f.changes = changes.Size();

    const std::string firstName = "TavikDiffFirst" + std::to_string(::getpid());
    const std::string secondName = "TavikDiffSecond" + std::to_string(::getpid());
    CVDBConstants::DBERROR dbError;
    if (!kez::engine::ServerConnector::CreateServer({"LOCALHOST", firstName, kPort, password}, dbError)) {
        std::fprintf(stderr, "no server: %s\n", dbError.GetText().c_str());
        return false;
    }
    bool ok = true;
    {
        CKezDbI first;
        CKezDbI second;
        ok = first.OpenServerAny(firstName.c_str(), "LOCALHOST", kPort) &&
             first.Login("Administrator", password.c_str());
        if (!ok)
            std::fprintf(stderr, "cannot log in to %s\n", firstName.c_str());
        ok = ok && Import(file, firstName, first);
        // The second server starts as a copy of the first, every row under the same UUID.
        kez::engine::ServerConnector::SCopyRequest copy;
        copy.sourceName = firstName;
        copy.sourcePort = kPort;
        copy.targetName = secondName;
        if (ok && !kez::engine::ServerConnector::CopyServer(copy, dbError)) {
            std::fprintf(stderr, "no copy: %s\n", dbError.GetText().c_str());
            ok = false;
        }
        ok = ok && second.OpenServerAny(secondName.c_str(), "LOCALHOST", kPort) &&
             second.Login("Administrator", password.c_str()) && ApplyChanges(second, changes, content.newest);
        KezQZTavikDiff::CTavikDiffExecutor executor(nullptr, {}, nullptr);
        // Interleaved, the loop first, so that neither profits from the other's warm caches
        // alone.
        for (std::size_t run = 0; ok && run < g_runs; ++run) {
            auto start = Clock::now();
            ok = Loop(first, second, f.looped);
            f.loop.push_back(Since(start));
            start = Clock::now();
            ok = ok && Compare(executor, first, second, f.compared);
            f.compare.push_back(Since(start));
        }
    }
    for (const std::string& name : {firstName, secondName})
        if (!kez::engine::ServerConnector::RemoveServer("LOCALHOST", name, dbError))
            std::fprintf(stderr, "the server %s stays: %s\n", name.c_str(), dbError.GetText().c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    g_smoke = kez::bench::TakeFlag(argc, argv, "--smoke");
    kez::bench::ReadSizeOptions(argc, argv,
                                {{"--entries=", "KEZ_BENCH_TAVIKDIFF_ENTRIES", [](std::size_t n) { g_entries = n; }},
                                 {"--runs=", "KEZ_BENCH_TAVIKDIFF_RUNS", [](std::size_t n) { g_runs = n; }}});
    const std::filesystem::path home = kez::bench::MakeBenchHome("tavikdiff", KEZ_BENCH_CACHE_DIR);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    SFigures f;
    bool ok = Measure(home, password, f);
    bool met = false;
    if (ok && !Agree(f.compared, f.looped)) {
        std::fprintf(stderr, "the comparison and the loop disagree: entries (differing) %s against %s\n",
                     Describe(f.compared).c_str(), Describe(f.looped).c_str());
        ok = false;
    }
    if (ok) {
        const double compare = kez::bench::Median(f.compare);
        const double loop = kez::bench::Median(f.loop);
        const double ratio = loop > 0 ? compare / loop : 0;
        met = compare < kTargetSeconds && ratio <= kTargetRatio;
        std::size_t entries = 0;
        for (std::size_t n : f.looped.entries)
            entries += n;
        std::printf("Tavik comparison of two servers of %zu entries each (%zu of them changed; entries (differing) "
                    "by table: %s), median of %zu runs, against reading both servers' tables and pairing the "
                    "entries by row UUID in a plain loop\n",
                    entries, f.changes, Describe(f.looped).c_str(), g_runs);
        std::printf("  %-34s %10.1f ms  (target < %.0f ms)  %s\n", "PerformTavikDiff", compare * 1e3,
                    kTargetSeconds * 1e3, compare < kTargetSeconds ? "met" : "MISSED");
        std::printf("  %-34s %10.1f ms\n", "loop (2 x SELECT + pairing)", loop * 1e3);
        std::printf("  %-34s %10.2fx  (target <= %.1fx)  %s\n", "comparison / loop", ratio, kTargetRatio,
                    ratio <= kTargetRatio ? "met" : "MISSED");
    } else {
        std::fprintf(stderr, "the measurements did not complete\n");
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return ok && (met || g_smoke) ? 0 : 1;
}
