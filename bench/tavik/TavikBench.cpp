// The Tavik import of a source of 100,000 data elements (--elements=N or
// KEZ_BENCH_TAVIK_ELEMENTS; with kinds, a link from each element to the next and sequences),
// written as a SQLite file and read through the SQLite ODBC driver, into an empty embedded
// server through IImporter (Init and Import on a lent session), against a plain loop in the
// same run: the source read through CTavikSource's readers and each row written to another
// empty server with the same "RQL REP" statement, one by one, through the client library.
// Target: the import at most 1.5 times the loop. The program fails when the target is missed,
// except with --smoke, which only checks that both complete and write the same rows.

#include "support/BenchHome.h"
#include "support/BenchOptions.h"

#include "base/abstractdata/DBFieldValue.h"
#include "base/platform/engine/core/EngineSettings.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/TavikTables.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBResult.h"
#include "base/platform/tavik/TavikImporter.h"
#include "base/platform/tavik/TavikSessions.h"
#include "base/platform/tavik/TavikSource.h"
#include "base/platform/tavik/TavikSourceWriter.h"
#include "base/utilities/TextConversion.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Both servers are created and opened on this port, and the import's destination string names it
// too; only the database name tells them apart.
constexpr std::uint16_t kPort = 19467;
constexpr double kTargetRatio = 1.5;

// Measure narrows this to std::int32_t for the source writer, so a size given on the command line
// has to fit that type.
std::size_t g_elements = 100000;
bool g_smoke = false;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Lends the one session the bench keeps.
class CLender : public kez::tavik::ISessionSource
{
public:
    explicit CLender(CKezDbI& session) : m_session(session) {}
    // Ignores the connection values, so the session handed to the constructor decides where the
    // import writes, not the destination string. Each call makes a new lease around the same
    // session, which therefore has to outlive the lender and its leases.
    std::unique_ptr<kez::tavik::ISessionLease> Acquire(const kez::tavik::SServerConnectionValues&,
                                                       const std::wstring&) override
    {
        return std::make_unique<kez::tavik::CBorrowedSession>(m_session);
    }

private:
    CKezDbI& m_session;
};

std::string Text(const std::string& utf8)
{
    return SDBFieldValue::QuoteText(utf8);
}

// Wraps the number of seconds in hash signs, so 86400 becomes #86400#.
std::string Time(std::int64_t seconds)
{
    return "#" + std::to_string(seconds) + "#";
}

// The columns come with their brackets and the table without them: columns "[A], [B]", table "T"
// and values "1, 2" end in "$ INSERT [A], [B] INTO [T] VALUES (1, 2)". Nothing is quoted here, so
// text values must have gone through Text first.
std::string Rep(const CUUID& row, const std::string& columns, const char* table, const std::string& values)
{
    return "RQL REP #0#, '', {" + row.ToString() + "} $ INSERT " + columns + " INTO [" + table + "] VALUES (" + values +
           ")";
}

// The plain loop: every row of the source read and REP-written in copy order.
bool Loop(const std::wstring& connection, CKezDbI& session, std::int64_t& rows)
{
    namespace t = kez::tavik;
    t::CTavikSource source;
    std::wstring error;
    if (source.Open(connection, error) != TalmoQZImporterWrapper::eImportReady) {
        std::fprintf(stderr, "the source cannot be opened: %s\n", kez::utils::WideToUtf8(error).c_str());
        return false;
    }
    CVDBEngine engine(&session);
    bool ok = true;
    // Shared by the four readers below. A failure is kept in ok as well as returned, so the loop's
    // result does not depend on what a reader makes of the answer. The count includes a statement
    // that failed, which does not show in the report because main prints the rows only after a
    // complete run.
    const auto write = [&](const std::string& statement) {
        if (engine.ExecuteRQLStatement(statement.c_str()) == -1) {
            std::fprintf(stderr, "a write failed: %s\n", session.GetLastErrorStr().c_str());
            ok = false;
        }
        ++rows;
        return ok;
    };
    // Collects over all four reads; a single skipped row fails the loop at the end, since the two
    // sides would no longer be measured on the full source.
    std::vector<t::SSkippedRow> skipped;
    // The order of the names in these column lists has to match the order in which the callbacks
    // below join their values.
    const std::string kindColumns = std::string("[") + t::ElementKind::kKindID + "], [" + t::ElementKind::kName +
                                    "], [" + t::ElementKind::kDescription + "]";
    const std::string elementColumns = std::string("[") + t::DataElement::kElementID + "], [" +
                                       t::DataElement::kKindID + "], [" + t::DataElement::kName + "], [" +
                                       t::DataElement::kIsLibrary + "], [" + t::DataElement::kCreated + "], [" +
                                       t::DataElement::kModified + "], [" + t::DataElement::kContent + "]";
    const std::string linkColumns = std::string("[") + t::ElementLink::kParentID + "], [" + t::ElementLink::kChildID +
                                    "], [" + t::ElementLink::kPosition + "]";
    const std::string sequenceColumns = std::string("[") + t::Sequence::kName + "], [" + t::Sequence::kValue + "]";
    // The reads are chained, so the first one that fails keeps the later ones from starting.
    const bool read =
        source.ReadKinds(
            [&](const t::SElementKind& kind) {
                // The row's UUID comes from the kind's id, not from a random generator, so the
                // same source row is addressed by the same UUID in each run. A missing description
                // is written as NULL, which keeps it apart from an empty text.
                return write(Rep(t::RowUuidOfKind(kind.id), kindColumns, t::ElementKind::kTable,
                                 std::to_string(kind.id) + ", " + Text(kind.name) + ", " +
                                     (kind.description ? Text(*kind.description) : std::string("NULL"))));
            },
            skipped, error) &&
        source.ReadElements(
            false,
            [&](const t::SDataElement& element) {
                return write(Rep(t::RowUuidOfElement(element.id), elementColumns, t::DataElement::kTable,
                                 std::to_string(element.id) + ", " + std::to_string(element.kind) + ", " +
                                     Text(element.name) + ", " + (element.library ? "1" : "0") + ", " +
                                     Time(element.created) + ", " + Time(element.modified) + ", " +
                                     (element.content ? Text(*element.content) : std::string("NULL"))));
            },
            skipped, error) &&
        source.ReadLinks(
            false,
            [&](const t::SElementLink& link) {
                // A link has no id of its own here; its UUID is derived from the parent and child
                // together.
                return write(Rep(t::RowUuidOfLink(link.parent, link.child), linkColumns, t::ElementLink::kTable,
                                 std::to_string(link.parent) + ", " + std::to_string(link.child) + ", " +
                                     std::to_string(link.position)));
            },
            skipped, error) &&
        source.ReadSequences(
            [&](const t::SSequence& sequence) {
                return write(Rep(t::RowUuidOfSequence(sequence.name), sequenceColumns, t::Sequence::kTable,
                                 Text(sequence.name) + ", " + std::to_string(sequence.value)));
            },
            skipped, error);
    if (!read)
        std::fprintf(stderr, "the source cannot be read: %s\n", kez::utils::WideToUtf8(error).c_str());
    // Three separate conditions: the source was read to its end, no write failed, and no row was
    // left out.
    return read && ok && skipped.empty();
}

// Runs one import through the lent session. The session source is a process-wide setting, so it is
// swapped in for the call and the former one is put back.
bool Import(const std::wstring& connection, const std::string& server, CKezDbI& session)
{
    CLender lender(session);
    // Has to precede Init, so that Init and Import both find the lender. It is undone before the
    // outcome is checked, so the failure path too leaves no pointer to this local object behind.
    kez::tavik::ISessionSource* previous = kez::tavik::SetSessionSource(&lender);
    TalmoQZImporterWrapper::SImporterSettingsNative settings(L"bench import");
    // Carries no password: the lender hands out a session that is already logged in and does not
    // look at these values.
    settings.strDestinationConnection = L"Server=localhost;Port=" + std::to_wstring(kPort) +
                                        L";User Id=Administrator;Database=" + kez::utils::FromUtf8(server) + L";";
    settings.strSourceConnection = connection;
    settings.iSourceKind = TalmoQZImporterWrapper::eSourceDatabase;
    TalmoQZImporterWrapper::IImporter importer({}, nullptr);
    const TalmoQZImporterWrapper::EImportTestError ready = importer.Init(settings, false);
    // Import runs only after a successful Init; -1 stands for not run and is caught below like an
    // import that failed. An answer of 0 passes here, and the row counts in Measure then catch an
    // empty result.
    const int imported = ready == TalmoQZImporterWrapper::eImportReady ? importer.Import() : -1;
    kez::tavik::SetSessionSource(previous);
    if (ready != TalmoQZImporterWrapper::eImportReady || imported < 0) {
        std::fprintf(stderr, "the import failed: Init %d, Import %d\n", static_cast<int>(ready), imported);
        return false;
    }
    return true;
}

// Fetches the whole table to count it, which is costly for a large one, so it is called outside
// the timed parts. Answers -1 when the query fails.
std::int64_t Count(const CKezDbI& session, std::string_view table)
{
    CVDBEngine engine(&session);
    CVDBResult rows;
    const std::string select = "SELECT * FROM [" + std::string(table) + "]";
    return engine.ExecuteRQLStatementAndGetDBResult(select.c_str(), rows) == -1
               ? -1
               : static_cast<std::int64_t>(rows.size());
}

// Both times are in seconds. The row count comes from the loop alone and serves for both per-row
// figures.
struct SFigures
{
    double import = 0;
    double loop = 0;
    std::int64_t rows = 0;
};

// Writes the source, creates the two servers, times the loop and the import, compares the tables
// and removes the servers. The figures are complete only when it answers true.
bool Measure(const std::filesystem::path& home, const std::string& password, SFigures& f)
{
    const std::filesystem::path file = home / "tavik-source.sqlite";
    kez::tavik::SSourceContent content;
    // Kinds and sequences stay small and fixed, so the elements and their links dominate the run
    // at the default size. None of the sizes is zero, because the comparison below treats an empty
    // table as a failure.
    content.kinds = 16;
    content.elements = static_cast<std::int32_t>(g_elements);
    content.linksPerElement = 1;
    content.sequences = 8;
    std::wstring error;
    if (!kez::tavik::WriteSqliteSource(file, content, error)) {
        std::fprintf(stderr, "the source cannot be written: %s\n", kez::utils::WideToUtf8(error).c_str());
        return false;
    }
    const std::wstring connection = kez::tavik::SqliteOdbcConnection(file);
    // The process id keeps the names of benchmarks running at the same time apart.
    const std::string importName = "TavikImport" + std::to_string(::getpid());
    const std::string loopName = "TavikLoop" + std::to_string(::getpid());
    CVDBConstants::DBERROR dbError;
    for (const std::string& name : {importName, loopName})
        if (!kez::engine::ServerConnector::CreateServer({"LOCALHOST", name, kPort, password}, dbError)) {
            std::fprintf(stderr, "no server: %s\n", dbError.GetText().c_str());
            return false;
        }
    bool ok = true;
    {
        // The sessions live in this inner block so that they are destroyed before RemoveServer is
        // called on their servers.
        CKezDbI importSession;
        CKezDbI loopSession;
        // Pairs of pointers, so the sessions themselves are opened and not copies. Once ok is
        // false the remaining opens and logins are skipped.
        for (auto [session, name] : {std::pair{&importSession, &importName}, {&loopSession, &loopName}})
            ok = ok && session->OpenServerAny(name->c_str(), "LOCALHOST", kPort) &&
                 session->Login("Administrator", password.c_str());
        if (!ok)
            std::fprintf(stderr, "cannot log in to the servers\n");
        // The loop first, so that the import does not profit from a warm source file alone.
        if (ok) {
            const auto start = Clock::now();
            // The time includes opening the source, as the import's time includes its Init.
            ok = Loop(connection, loopSession, f.rows);
            f.loop = Since(start);
        }
        if (ok) {
            const auto start = Clock::now();
            ok = Import(connection, importName, importSession);
            f.import = Since(start);
        }
        // Both wrote the same rows.
        for (std::string_view table : kez::tavik::DataTableNames()) {
            // Runs after both clocks have stopped. A failed count is -1 on either side; should
            // both fail they would be equal, and the test for a positive count still rejects them.
            // The first difference clears ok, so only one table is reported.
            const std::int64_t imported = Count(importSession, table);
            const std::int64_t looped = Count(loopSession, table);
            if (ok && (imported != looped || imported <= 0)) {
                std::fprintf(stderr, "%s: %lld rows imported, %lld written by the loop\n", std::string(table).c_str(),
                             static_cast<long long>(imported), static_cast<long long>(looped));
                ok = false;
            }
        }
    }
    // A server that cannot be removed is reported but does not change the result of the
    // measurement.
    for (const std::string& name : {importName, loopName})
        if (!kez::engine::ServerConnector::RemoveServer("LOCALHOST", name, dbError))
            std::fprintf(stderr, "the server %s stays: %s\n", name.c_str(), dbError.GetText().c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    kez::bench::ReadSizeOptions(argc, argv,
                                {{"--elements=", "KEZ_BENCH_TAVIK_ELEMENTS", [](std::size_t n) { g_elements = n; }}});
    // In this program the flag affects only the exit code; the number of elements still comes from
    // the size option.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--smoke") == 0)
            g_smoke = true;
    const std::filesystem::path home = kez::bench::MakeBenchHome("tavik", KEZ_BENCH_CACHE_DIR);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    // Handed over before Measure creates the servers, so the loop's and the import's server run
    // under the same settings.
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    SFigures f;
    const bool ok = Measure(home, password, f);
    bool met = false;
    if (ok) {
        // An import of 12 s against a loop of 10 s gives 1.2 and meets the target; 16 s gives 1.6
        // and misses it. The test for zero only guards the division.
        const double ratio = f.loop > 0 ? f.import / f.loop : 0;
        met = ratio <= kTargetRatio;
        std::printf("Tavik import of %zu data elements (%lld rows) from a SQLite source through ODBC into an empty "
                    "server, against reading the source and writing each row in a plain loop\n",
                    g_elements, static_cast<long long>(f.rows));
        // Seconds times 1e3 are milliseconds, and times 1e6 over the rows microseconds per row: 5
        // s for 200,000 rows print as 5000.0 ms and 25.0 us.
        std::printf("  %-34s %10.1f ms  (%.1f us per row)\n", "import (Init + Import)", f.import * 1e3,
                    f.rows > 0 ? f.import * 1e6 / static_cast<double>(f.rows) : 0);
        std::printf("  %-34s %10.1f ms  (%.1f us per row)\n", "loop (read + RQL REP per row)", f.loop * 1e3,
                    f.rows > 0 ? f.loop * 1e6 / static_cast<double>(f.rows) : 0);
        std::printf("  %-34s %10.2fx  (target <= %.1fx)  %s\n", "import / loop", ratio, kTargetRatio,
                    met ? "met" : "MISSED");
    } else {
        std::fprintf(stderr, "the measurements did not complete\n");
    }
    // The home goes on failure as well, and an error in removing it does not affect the exit code.
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    // A smoke run forgives a missed ratio but not an incomplete run or differing row counts, which
    // leave ok false.
    return ok && (met || g_smoke) ? 0 : 1;
}
