// The embedded server, each part timed against a baseline in the same run:
//   change to callback  a keyword added in another process (the peer program) until this
//                       process hears it, against one added by a second session of this process;
//                       median and p90 of M changes
//   EnumTree            the files of one folder of N files through the engine, against one SELECT
//                       of the same fields (keywords and counts included) from a plain SQLite
//                       table holding the same rows, the two in turns
//   AddFiles            N new files through the engine, against plain SQLite inserts of the
//                       same rows in transactions of the same size; the means of the iterations
//
// N comes from --files=N or KEZ_BENCH_FILES (default 100,000), M from --changes=M or
// KEZ_BENCH_CHANGES (default 200), the iterations of each benchmark from --iterations=K or
// KEZ_BENCH_ITERATIONS (default 3). The servers live in a temporary folder removed at the end.
// --benchmark_filter=ChangeToCallback runs the change to callback pair alone.

#include "support/BenchGrowth.h"
#include "support/BenchKeywordWatcher.h"
#include "support/BenchOptions.h"

#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBKeywordTable.h"
#include "support/PeerProcess.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kez::engine::EnumTreeQuery;
using kez::engine::IServerEngine;
using kez::engine::NewFileRecord;
using kez::engine::ObjectRecord;
using kez::engine::ServerConnector;
using kez::engine::SessionId;
using DBERROR = CVDBConstants::DBERROR;

// The server is created under this name and password, and the watcher, the writer and the peer
// process log in with the same two.
constexpr const char* kServer = "Bench";
constexpr const char* kPassword = "bench secret";
// The lowest of the five types that MakeFiles hands out, 7 to 11.
constexpr std::uint16_t kFileType = 7;
// Files per AddFiles call and per baseline transaction: an import's batch.
constexpr std::size_t kChunk = 5000;
// EnumTree and AddFiles at most this many times the baseline.
constexpr double kEnumTarget = 1.2;
// Judged on the means of the iterations, while the EnumTree limit is judged on the medians of its
// turns.
constexpr double kAddTarget = 1.5;

std::size_t g_nFiles = 100000;
std::size_t g_nChanges = 200;
int g_nIterations = 3;
// Set in main once the temporary folder exists; the plain database is created below it, and main
// removes the whole folder at the end.
std::filesystem::path g_root;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The count is taken by reference because main passes what remains of the arguments on to the
// benchmark library.
void ReadSettings(int& argc, char** argv)
{
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(argc, argv,
                                {SSizeOption{"--files=", "KEZ_BENCH_FILES", [](std::size_t n) { g_nFiles = n; }},
                                 SSizeOption{"--changes=", "KEZ_BENCH_CHANGES", [](std::size_t n) { g_nChanges = n; }},
                                 SSizeOption{"--iterations=", "KEZ_BENCH_ITERATIONS",
                                             [](std::size_t n) { g_nIterations = static_cast<int>(n); }}});
}

// What each benchmark measured, for the summary: seconds per iteration and extra figures.
std::map<std::string, double> g_seconds;
std::map<std::string, std::string> g_unavailable;
// Slot 0 is the change made in the other process, slot 1 the one made in this process. Each
// iteration overwrites its slot, so the summary shows the last one.
double g_medianMs[2] = {0, 0};
double g_p90Ms[2] = {0, 0};
// Seconds of each EnumTree iteration: the engine, the baseline.
std::vector<double> g_enumSeconds[2];

// Takes a copy because it sorts. An even count gives the mean of the two middle values, so 1, 2,
// 4, 9 give 3. An empty list, as when a filter left the benchmark out, gives 0.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The engine and an Administrator's session on it, for the file-pool parts.
struct SServer
{
    std::shared_ptr<IServerEngine> engine;
    SessionId session = 0;
};
// Filled by OpenServer and used by the benchmarks that go to the engine directly; main closes the
// session before it lets go of the engine.
SServer g_server;

bool OpenServer(std::string& failure)
{
    DBERROR error;
    // The server has to exist before Connect can find it. The && and || chains stop at the first
    // step that fails, so the error text is that step's.
    if (!ServerConnector::CreateServer({"LOCALHOST", kServer, 19396, kPassword}, error) ||
        !ServerConnector::Connect("LOCALHOST", kServer, 19396, g_server.engine, error)) {
        failure = error.GetText();
        return false;
    }
    kez::engine::SessionOpenRequest request;
    request.appName = "bench";
    kez::engine::UserRecord user;
    // Login works on the session that OpenSession has just filled in, hence the order.
    if (!g_server.engine->OpenSession(request, g_server.session, error) ||
        !g_server.engine->Login(g_server.session, "Administrator", kPassword, user, error)) {
        failure = error.GetText();
        return false;
    }
    return true;
}

// Change to callback ---------------------------------------------------------------------------

using CWatcher = kez::bench::CKeywordWatcher;
using kez::bench::MonotonicNs;

// The keyword change of one process; answers the id and when it was committed.
using Change = bool (*)(const std::string& name, short& id, std::int64_t& committed, std::string& failure);

// Both pointers are borrowed from locals of main, which sets them before the benchmarks run and
// clears them before those locals go out of scope.
CKezDbI* g_writer = nullptr;
kez::test::PeerProcess* g_peer = nullptr;
// Goes up with each iteration of either change benchmark, so a keyword name such as "change-2-17"
// is not used twice in a run.
int g_changeRound = 0;

// An id of 0 means the keyword was not added. The failure text is filled in either way and has a
// meaning only when the answer is false.
bool ChangeHere(const std::string& name, short& id, std::int64_t& committed, std::string& failure)
{
    id = CVDBKeywordTable(g_writer).Add(name.c_str());
    // Read after Add has returned, so the moment lies at or after the commit and the callback may
    // already have run.
    committed = MonotonicNs();
    failure = g_writer->GetLastErrorStr();
    return id != 0;
}

// The request is one line and so is the answer: "ok 312 5000" means keyword 312, committed at
// moment 5000. The moment is read from the answer and not taken here, so the answer's own way back
// does not count in the delay.
bool ChangeInPeer(const std::string& name, short& id, std::int64_t& committed, std::string& failure)
{
    std::string answer;
    if (!g_peer->WriteLine("keyword add " + name) || !g_peer->ReadLine(answer, 10s)) {
        failure = "the peer does not answer";
        return false;
    }
    std::istringstream words(answer);
    std::string ok;
    long long n = 0;
    // An answer of another form, or one that does not begin with "ok", is passed on whole as the
    // reason for the failure.
    if (!(words >> ok >> n >> committed) || ok != "ok") {
        failure = answer;
        return false;
    }
    id = static_cast<short>(n);
    return true;
}

// One iteration makes g_nChanges changes strictly one after another: the next starts only when the
// callback of the last has arrived, so changes do not queue up and lengthen each other's delay.
// The slot says where the summary finds the figures.
void RunChanges(benchmark::State& state, CWatcher& watcher, Change change, int slot)
{
    for (auto _ : state) {
        std::vector<double> delays;
        delays.reserve(g_nChanges);
        const int round = ++g_changeRound;
        for (std::size_t i = 0; i < g_nChanges; ++i) {
            short id = 0;
            std::int64_t committed = 0;
            std::string failure;
            if (!change("change-" + std::to_string(round) + "-" + std::to_string(i), id, committed, failure)) {
                state.SkipWithError(failure.c_str());
                return;
            }
            // The watcher is asked for the id that the change answered, so callbacks are matched
            // by keyword; 0 stands for one that did not come.
            const std::int64_t arrived = watcher.WaitFor(id);
            if (arrived == 0) {
                state.SkipWithError("a change was never heard");
                return;
            }
            // The callback may come before the writer reads its clock; that counts as no delay.
            delays.push_back(std::max<std::int64_t>(arrived - committed, 0) / 1e6);
        }
        std::sort(delays.begin(), delays.end());
        // The two figures are picked by rank from the sorted delays: with 200 changes the median
        // is element 100 and p90 is element 180, counted from 0.
        const double median = delays[delays.size() / 2];
        const double p90 = delays[std::min(delays.size() - 1, delays.size() * 9 / 10)];
        g_medianMs[slot] = median;
        g_p90Ms[slot] = p90;
        state.counters["median_ms"] = median;
        state.counters["p90_ms"] = p90;
        // The library wants seconds and the delays are in milliseconds. The time reported for an
        // iteration is thus the median delay of one change, not the duration of the whole round.
        state.SetIterationTime(median / 1000);
    }
}

// One watcher serves both change benchmarks, so the two differ only in where the keyword is added.
// It is created and logged in by main before they run.
std::unique_ptr<CWatcher> g_watcher;

void BM_ChangeToCallbackOtherProcess(benchmark::State& state)
{
    RunChanges(state, *g_watcher, ChangeInPeer, 0);
}

void BM_ChangeToCallbackSameProcess(benchmark::State& state)
{
    RunChanges(state, *g_watcher, ChangeHere, 1);
}

// EnumTree and AddFiles --------------------------------------------------------------------------

std::vector<NewFileRecord> MakeFiles(std::size_t count, const std::string& prefix)
{
    // The records depend only on count and prefix, so two calls with the same arguments give equal
    // lists; that is how the engine and the plain table come to hold the same rows.
    std::vector<NewFileRecord> files(count);
    for (std::size_t i = 0; i < count; ++i) {
        NewFileRecord& file = files[i];
        // Adding 1000000 and dropping the first digit pads the number to six digits: 42 becomes
        // "000042". Names therefore sort in number order and are distinct for counts up to a
        // million.
        file.name = prefix + std::to_string(1000000 + i).substr(1);
        file.type = static_cast<std::uint16_t>(kFileType + i % 5);
        // Spreads the sizes over 1024 to 66559 bytes without random numbers, so that runs are
        // comparable.
        file.size = 1024 + (i * 7919) % 65536;
        file.created = 1700000000 + static_cast<std::int64_t>(i);
        file.modified = file.created + 60;
        // The second word is the file's number, so no two files of a list share a checksum; the
        // first is the same number scattered over 32 bits by a multiplication that wraps.
        file.checksum = CCRC64(static_cast<std::uint32_t>(i * 2654435761u), static_cast<std::uint32_t>(i));
    }
    return files;
}

// Sends the files in batches of kChunk, the last one shorter: 12,000 files go as 5000, 5000 and
// 2000. The first batch that fails ends the work, and nothing here takes back the ones before it.
bool AddFilesToEngine(const CUUID& folder, const std::vector<NewFileRecord>& files, std::string& failure)
{
    DBERROR error;
    std::vector<CUUID> uuids;
    for (std::size_t first = 0; first < files.size(); first += kChunk) {
        // AddFiles takes a whole vector, so each batch is copied out first; in the AddFiles
        // benchmarks this copy falls within the engine's time.
        const std::vector<NewFileRecord> chunk(files.begin() + static_cast<std::ptrdiff_t>(first),
                                               files.begin() +
                                                   static_cast<std::ptrdiff_t>(std::min(files.size(), first + kChunk)));
        if (!g_server.engine->AddFiles(g_server.session, folder, chunk, uuids, error)) {
            failure = error.GetText();
            return false;
        }
    }
    return true;
}

bool NewFolder(const std::string& name, CUUID& folder, std::string& failure)
{
    DBERROR error;
    // The container is asked for under a default CUUID as its parent, so the folders made here do
    // not lie within each other.
    if (g_server.engine->AddContainer(g_server.session, CUUID(), name, ObjectRecord::kTypeFolder, folder, error))
        return true;
    failure = error.GetText();
    return false;
}

// Keyword ids from their comma-separated text, as the engine's rows carry them.
std::vector<std::int16_t> ParseKeywords(const char* text)
{
    // A null or empty text gives no ids, and "300,301" gives 300 and 301.
    std::vector<std::int16_t> ids;
    while (text != nullptr && *text != 0) {
        char* end = nullptr;
        ids.push_back(static_cast<std::int16_t>(std::strtol(text, &end, 10)));
        // strtol leaves end at the start when it finds no number; without this exit the loop would
        // stay at the same character for ever.
        if (end == text)
            break;
        text = *end == ',' ? end + 1 : end;
    }
    return ids;
}

// The baseline: the fields of ObjectRecord in one plain table, keyed as a folder listing, with
// the keywords and the counts the engine keeps elsewhere or works out stored as plain values.
class CPlainStore
{
public:
    // The statements are finalized before the close, since sqlite3_close refuses a connection that
    // still has some. Both calls accept null, so a store that was never opened, or only in part,
    // is covered. The one store is a global, so this runs after main has returned.
    ~CPlainStore()
    {
        for (sqlite3_stmt* statement : {m_insert, m_select})
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }

    // The steps depend on their order: the statements can be prepared only once the tables exist.
    // The first failure ends the chain, and what was opened until then is left to the destructor.
    bool Open(const std::filesystem::path& path)
    {
        if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK)
            return false;
        // With foreign keys on, each link insert looks up its object, so Add has to write the
        // object first. The key on folder and link_name lets the SELECT find a folder's rows
        // already in the order it asks for. Of an object's columns only the first six and the two
        // checksum words are bound; the others are constants, such as owner 1 and one folder link.
        return Exec("PRAGMA journal_mode = WAL") && Exec("PRAGMA foreign_keys = ON") &&
               Exec("CREATE TABLE objects(uuid BLOB PRIMARY KEY, type INTEGER, name TEXT, size INTEGER, created "
                    "INTEGER, modified INTEGER, expiration INTEGER, owner INTEGER, modified_by INTEGER, "
                    "checked_out_by INTEGER, locked_by INTEGER, rights INTEGER, crc_lo INTEGER, crc_hi INTEGER, "
                    "ofc_md5 TEXT, defect INTEGER, keywords TEXT, reference_count INTEGER, file_link_count INTEGER, "
                    "folder_link_count INTEGER)") &&
               Exec("CREATE TABLE folder_links(folder BLOB, object BLOB REFERENCES objects(uuid), link_name TEXT, "
                    "PRIMARY KEY(folder, link_name))") &&
               Prepare("INSERT INTO objects VALUES(?1, ?2, ?3, ?4, ?5, ?6, 0, 1, 1, 0, 0, 0x3FF, ?7, ?8, '', 0, '', 0, "
                       "0, 1)",
                       m_insert) &&
               Prepare("SELECT o.uuid, o.type, o.name, l.link_name, o.size, o.created, o.modified, o.expiration, "
                       "o.owner, o.modified_by, o.checked_out_by, o.locked_by, o.rights, o.crc_lo, o.crc_hi, "
                       "o.ofc_md5, o.defect, o.keywords, o.reference_count, o.file_link_count, o.folder_link_count, "
                       "l.folder "
                       "FROM folder_links l JOIN objects o ON o.uuid = l.object WHERE l.folder = ?1 "
                       "ORDER BY l.link_name",
                       m_select);
    }

    // The serial belongs to the caller and keeps growing over all calls, which keeps the objects'
    // keys unique in the table. Each batch is a transaction of its own, so a failure undoes the
    // current batch and leaves earlier ones in place.
    bool Add(const CUUID& folder, const std::vector<NewFileRecord>& files, std::uint64_t& serial)
    {
        sqlite3_stmt* link = nullptr;
        if (!Prepare("INSERT INTO folder_links VALUES(?1, ?2, ?3)", link))
            return false;
        bool ok = true;
        for (std::size_t first = 0; ok && first < files.size(); first += kChunk) {
            // IMMEDIATE takes the write lock at the start of the batch instead of at its first
            // insert.
            ok = Exec("BEGIN IMMEDIATE");
            for (std::size_t i = first; ok && i < std::min(files.size(), first + kChunk); ++i) {
                const NewFileRecord& file = files[i];
                // Ascending keys, as the engine's time-ordered UUIDs are.
                std::uint8_t uuid[16] = {};
                // Written with the highest byte first, so that comparing the blobs byte by byte
                // follows the numbers: 258 ends the first half as 1, 2. The other eight bytes stay
                // zero.
                const std::uint64_t n = ++serial;
                for (int k = 0; k < 8; ++k)
                    uuid[k] = static_cast<std::uint8_t>(n >> (56 - 8 * k));
                // SQLITE_TRANSIENT makes SQLite copy the value at once, so the binding does not
                // depend on the local buffer.
                sqlite3_bind_blob(m_insert, 1, uuid, 16, SQLITE_TRANSIENT);
                sqlite3_bind_int(m_insert, 2, file.type);
                sqlite3_bind_text(m_insert, 3, file.name.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(m_insert, 4, static_cast<sqlite3_int64>(file.size));
                sqlite3_bind_int64(m_insert, 5, file.created);
                sqlite3_bind_int64(m_insert, 6, file.modified);
                sqlite3_bind_int64(m_insert, 7, file.checksum[0]);
                sqlite3_bind_int64(m_insert, 8, file.checksum[1]);
                sqlite3_bind_blob(link, 1, &folder.GetGUID(), 16, SQLITE_TRANSIENT);
                sqlite3_bind_blob(link, 2, uuid, 16, SQLITE_TRANSIENT);
                sqlite3_bind_text(link, 3, file.name.c_str(), -1, SQLITE_TRANSIENT);
                // The object goes in before the link that refers to it, and if it fails the link
                // is not tried. A name already present in the folder violates the link table's key
                // and fails the batch.
                ok = sqlite3_step(m_insert) == SQLITE_DONE && sqlite3_step(link) == SQLITE_DONE;
                // A statement must be reset before it can be bound and run again. The old bindings
                // survive a reset, but the next file overwrites every one of them.
                sqlite3_reset(m_insert);
                sqlite3_reset(link);
            }
            // The trailing ok matters: a ROLLBACK that succeeds must not turn a failed batch into
            // a success. The loop condition then ends the work.
            ok = Exec(ok ? "COMMIT" : "ROLLBACK") && ok;
        }
        sqlite3_finalize(link);
        return ok;
    }

    // The same records the engine reports, handed to the same visitor.
    bool Enumerate(const CUUID& folder, const IServerEngine::ObjectVisitor& visit, int& count)
    {
        // Counts the records handed to the visitor, including the one at which it asks to stop.
        // The statement is prepared once in Open and used again by each call.
        count = 0;
        sqlite3_bind_blob(m_select, 1, &folder.GetGUID(), 16, SQLITE_TRANSIENT);
        // The explicit transaction spans the whole listing, so all rows come from one state of the
        // database.
        bool ok = Exec("BEGIN");
        int rc = SQLITE_ROW;
        while (ok && (rc = sqlite3_step(m_select)) == SQLITE_ROW) {
            ObjectRecord record;
            GUID guid{};
            // The column's memory belongs to SQLite and lasts only until the next step, so the 16
            // bytes are copied out. The same local is used again below for the folder.
            std::memcpy(&guid, sqlite3_column_blob(m_select, 0), sizeof guid);
            record.uuid = CUUID(guid);
            record.type = static_cast<std::uint16_t>(sqlite3_column_int(m_select, 1));
            // Building a string needs a pointer that is not null. Add writes a value into every
            // text column, so none of them yields NULL; a column that may be empty in that sense
            // would need a check here.
            record.name = reinterpret_cast<const char*>(sqlite3_column_text(m_select, 2));
            record.linkName = reinterpret_cast<const char*>(sqlite3_column_text(m_select, 3));
            // The indices follow the SELECT's column list, in which the folder comes last, at 21.
            // Inserting a column there shifts the numbers used here.
            std::memcpy(&guid, sqlite3_column_blob(m_select, 21), sizeof guid);
            record.folder = CUUID(guid);
            // The plain table stores no path, so every record gets the same constant one.
            record.folderPath = "/enum";
            record.size = static_cast<std::uint64_t>(sqlite3_column_int64(m_select, 4));
            record.created = sqlite3_column_int64(m_select, 5);
            record.modified = sqlite3_column_int64(m_select, 6);
            record.expiration = sqlite3_column_int64(m_select, 7);
            record.owner = sqlite3_column_int(m_select, 8);
            record.modifiedBy = sqlite3_column_int(m_select, 9);
            record.checkedOutBy = sqlite3_column_int(m_select, 10);
            record.lockedBy = sqlite3_column_int(m_select, 11);
            record.rights = static_cast<std::uint16_t>(sqlite3_column_int(m_select, 12));
            // Column 14 is crc_hi and column 13 crc_lo, so the constructor receives the high word
            // first.
            record.checksum = CCRC64(static_cast<std::uint32_t>(sqlite3_column_int64(m_select, 14)),
                                     static_cast<std::uint32_t>(sqlite3_column_int64(m_select, 13)));
            record.originalChecksum = reinterpret_cast<const char*>(sqlite3_column_text(m_select, 15));
            record.defect = sqlite3_column_int(m_select, 16) != 0;
            record.keywords = ParseKeywords(reinterpret_cast<const char*>(sqlite3_column_text(m_select, 17)));
            record.referenceCount = static_cast<std::uint32_t>(sqlite3_column_int(m_select, 18));
            record.fileLinkCount = static_cast<std::uint32_t>(sqlite3_column_int(m_select, 19));
            record.folderLinkCount = static_cast<std::uint32_t>(sqlite3_column_int(m_select, 20));
            ++count;
            // A visitor that answers false ends the listing early. That is no error: rc is still
            // SQLITE_ROW then.
            if (!visit(record))
                break;
        }
        // Ends the read before the COMMIT and makes the statement ready for the next call.
        sqlite3_reset(m_select);
        // COMMIT stands first so that it is carried out even when the listing went wrong.
        return Exec("COMMIT") && ok && rc != SQLITE_ERROR;
    }

private:
    bool Exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    bool Prepare(const char* sql, sqlite3_stmt*& statement)
    {
        return sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK;
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    sqlite3_stmt* m_select = nullptr;
};

CPlainStore g_plain;
// The two folders hold the same files, this one in the engine and the next in the plain table;
// PrepareFilePool fills both.
CUUID g_enumFolder;
CUUID g_plainFolder;
// The number of the last key given out in the plain table, shared by the preparation and the
// AddFiles baseline so that their keys do not collide.
std::uint64_t g_plainSerial = 0;
// Shared by all the AddFiles benchmarks, so that each iteration, whichever benchmark it belongs
// to, gets a folder of its own.
int g_addRound = 0;

// What a folder listing does with each record: looks at the fields a row shows.
bool Consume(const ObjectRecord& record)
{
    // The sum has no use of its own. Passing it to DoNotOptimize keeps the compiler from dropping
    // the reads, and both sides pay the same for them.
    std::uint64_t sum = record.size + static_cast<std::uint64_t>(record.modified) + record.name.size() +
                        record.linkName.size() + record.type;
    benchmark::DoNotOptimize(sum);
    return true;
}

// The engine and the baseline take turns in each iteration, so that a change of the machine's
// state in the run weighs on both sides alike; the iteration's time is the engine's.
void BM_EnumTree(benchmark::State& state)
{
    // The query names the parent folder and asks for files only; it stays the same for all turns.
    EnumTreeQuery query;
    query.parent = g_enumFolder;
    query.selector = EnumTreeQuery::kFiles;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int count = 0;
        DBERROR error;
        const bool ok = g_server.engine->EnumTree(g_server.session, query, Consume, count, error);
        const double engine = Seconds(start);
        // A time counts only if the whole folder was listed. The AddFiles benchmarks write to
        // other folders, so the number stays N throughout.
        if (!ok || static_cast<std::size_t>(count) != g_nFiles) {
            state.SkipWithError(ok ? "the engine listed another number of files" : error.GetText().c_str());
            return;
        }
        start = std::chrono::steady_clock::now();
        count = 0;
        const bool plainOk = g_plain.Enumerate(g_plainFolder, Consume, count);
        const double plain = Seconds(start);
        if (!plainOk || static_cast<std::size_t>(count) != g_nFiles) {
            state.SkipWithError("the plain table listed another number of files");
            return;
        }
        // Only the engine's time goes to the library as the iteration's time; the baseline's
        // appears beside it as a counter.
        state.SetIterationTime(engine);
        state.counters["baseline_ms"] = plain * 1000;
        g_enumSeconds[0].push_back(engine);
        g_enumSeconds[1].push_back(plain);
        // These keep the last turn only, while g_enumSeconds collects them all. The summary's
        // first EnumTree ratio is therefore of the last turn and the later one of the medians, and
        // the two may differ.
        g_seconds["EnumTreeEngine"] = engine;
        g_seconds["EnumTreePlain"] = plain;
    }
}

// The AddFiles figures are the mean of the iterations: the engine merges the runs of its
// batches' checksums once a level of them fills (ChecksumRuns), so that one iteration may hold a
// merge and the next none; the mean counts them at their share. Unchecked: the same files
// without a checksum, which the engine keeps no checksum entry to seek for (what the checksum
// entries cost, beside the baseline that keeps none).
void AddFilesThroughEngine(benchmark::State& state, const char* name, bool checksums)
{
    // Built once, outside the timed part, and used again by each iteration.
    std::vector<NewFileRecord> files = MakeFiles(g_nFiles, "new-");
    if (!checksums) {
        for (NewFileRecord& file : files)
            file.checksum = CCRC64();
    }
    double total = 0;
    int rounds = 0;
    for (auto _ : state) {
        CUUID folder;
        std::string failure;
        // Every iteration adds files of the same names, so each gets a new folder in which they
        // meet no earlier ones. Creating it is left out of the time.
        if (!NewFolder("add-" + std::to_string(++g_addRound), folder, failure)) {
            state.SkipWithError(failure.c_str());
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool ok = AddFilesToEngine(folder, files, failure);
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        if (!ok) {
            state.SkipWithError(failure.c_str());
            return;
        }
        total += seconds;
        // A running mean, brought up to date in each iteration: 2 s and then 4 s leave 2 and then
        // 3.
        g_seconds[name] = total / static_cast<double>(++rounds);
        state.counters["files_per_s"] = static_cast<double>(g_nFiles) / g_seconds[name];
    }
}

void BM_AddFilesEngine(benchmark::State& state)
{
    AddFilesThroughEngine(state, "AddFilesEngine", true);
}

void BM_AddFilesUnchecked(benchmark::State& state)
{
    AddFilesThroughEngine(state, "AddFilesUnchecked", false);
}

void BM_AddFilesPlain(benchmark::State& state)
{
    const std::vector<NewFileRecord> files = MakeFiles(g_nFiles, "new-");
    double total = 0;
    int rounds = 0;
    for (auto _ : state) {
        std::uint8_t bytes[8] = {};
        // The round makes the folder's UUID unique, and 0xADD in the second field keeps it apart
        // from g_plainFolder, which has 0xE0 there. No folder row is needed, because the link
        // table's folder column refers to no other table.
        const CUUID folder(static_cast<std::uint32_t>(++g_addRound), 0xADD, 0, bytes);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = g_plain.Add(folder, files, g_plainSerial);
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        if (!ok) {
            state.SkipWithError("plain inserts failed");
            return;
        }
        total += seconds;
        g_seconds["AddFilesPlain"] = total / static_cast<double>(++rounds);
        state.counters["files_per_s"] = static_cast<double>(g_nFiles) / g_seconds["AddFilesPlain"];
    }
}

// The folder of N files for EnumTree, in the engine and in the plain table; false with the
// engine's reason while its file pool cannot do it.
bool PrepareFilePool(std::string& failure)
{
    // The engine comes first, so that if it fails no plain table is created. On failure main
    // leaves out the EnumTree and AddFiles benchmarks and still runs the change pair.
    if (!NewFolder("enum", g_enumFolder, failure) ||
        !AddFilesToEngine(g_enumFolder, MakeFiles(g_nFiles, "file-"), failure))
        return false;
    std::uint8_t bytes[8] = {};
    g_plainFolder = CUUID(0xE0u, 0xE0, 0, bytes);
    // Made from the same count and prefix as the engine's files, so names, types, sizes, dates and
    // checksums agree on both sides.
    if (!g_plain.Open(g_root / "plain.db") ||
        !g_plain.Add(g_plainFolder, MakeFiles(g_nFiles, "file-"), g_plainSerial)) {
        failure = "the plain SQLite table could not be filled";
        return false;
    }
    return true;
}

double Ratio(const char* engine, const char* plain)
{
    // find leaves the map as it is, where [] would add an entry for a name that was not measured.
    // The answer is 0 when either side is missing, for example filtered out, and the targets below
    // accept only ratios above 0.
    const auto a = g_seconds.find(engine);
    const auto b = g_seconds.find(plain);
    return a == g_seconds.end() || b == g_seconds.end() || b->second <= 0 ? 0 : a->second / b->second;
}

} // namespace

int main(int argc, char** argv)
{
    // This program's own options have to be taken out first, or the check for unrecognized
    // arguments below would reject them.
    ReadSettings(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::string rootText = (std::filesystem::temp_directory_path() / "kez-bench-XXXXXX").string();
    if (::mkdtemp(rootText.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    g_root = rootText;
    ::setenv("KEZ_NAMING_ROOT", g_root.c_str(), 1);
    // The naming root and these settings are in place before OpenServer creates the server; the
    // peer process gets the same folder through its --root argument.
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    ServerConnector::SetSettings(settings);

    int rc = 0;
    {
        // The inner block ends the lives of the writer and the peer before the library is shut
        // down and the folder removed.
        std::string failure;
        if (!OpenServer(failure)) {
            std::fprintf(stderr, "no server: %s\n", failure.c_str());
            std::filesystem::remove_all(g_root);
            return 1;
        }
        g_watcher = std::make_unique<CWatcher>();
        CKezDbI writer;
        kez::test::PeerProcess peer;
        std::string ready;
        // The writer is opened from the watcher but logs in by itself, so changes in this process
        // come from a second session and not from the one that listens.
        const bool sessions = g_watcher->OpenServerAny(kServer, "LOCALHOST", 19396) &&
                              g_watcher->Login("Administrator", kPassword) && writer.openServer(g_watcher.get()) &&
                              writer.Login("Administrator", kPassword);
        // The password goes to the peer over its input and not on its command line. Waiting for
        // "ready" keeps the peer's start and login out of the first measured delay.
        const bool peerReady =
            peer.Start({KEZ_DB_PEER, "--root", g_root.string(), "--server", kServer, "--mask", "0"}) &&
            peer.WriteLine(kPassword) && peer.ReadLine(ready, 30s) && ready.starts_with("ready ");
        if (!sessions || !peerReady) {
            std::fprintf(stderr, "no sessions for the change benchmark: %s %s\n", g_watcher->GetLastErrorStr().c_str(),
                         ready.c_str());
            // Only noted here: the benchmarks are skipped, but the teardown at the end of the
            // block still runs.
            rc = 1;
        }
        g_writer = &writer;
        g_peer = &peer;

        // A file pool that cannot be filled does not fail the program: rc stays 0 and the change
        // benchmarks run alone.
        const bool filePool = rc == 0 && PrepareFilePool(failure);
        if (rc == 0 && !filePool)
            std::printf("EnumTree and AddFiles: not available (%s)\n", failure.c_str());

        using CFunction = void (*)(benchmark::State&);
        // The benchmarks run in the order of this list, so EnumTree is measured before the
        // AddFiles benchmarks make the engine's database grow.
        std::vector<std::pair<const char*, CFunction>> benchmarks = {
            {"BM_ChangeToCallbackOtherProcess", BM_ChangeToCallbackOtherProcess},
            {"BM_ChangeToCallbackSameProcess", BM_ChangeToCallbackSameProcess},
        };
        if (filePool) {
            benchmarks.insert(benchmarks.end(), {{"BM_EnumTree", BM_EnumTree},
                                                 {"BM_AddFilesEngine", BM_AddFilesEngine},
                                                 {"BM_AddFilesUnchecked", BM_AddFilesUnchecked},
                                                 {"BM_AddFilesPlain", BM_AddFilesPlain}});
        }
        if (rc == 0) {
            // Manual time makes the library report what each benchmark hands to SetIterationTime.
            // The fixed iteration count keeps it from choosing its own number of repetitions, each
            // of which would add another N files.
            for (const auto& [name, function] : benchmarks)
                benchmark::RegisterBenchmark(name, function)
                    ->UseManualTime()
                    ->Iterations(g_nIterations)
                    ->Unit(benchmark::kMillisecond);
            // The summary reads the globals that the benchmarks fill, so it can be printed only
            // after this call.
            benchmark::RunSpecifiedBenchmarks();

            std::printf("\nchange to callback, %zu changes: other process median %.2f ms, p90 %.2f ms; same process "
                        "median %.2f ms, p90 %.2f ms\n",
                        g_nChanges, g_medianMs[0], g_p90Ms[0], g_medianMs[1], g_p90Ms[1]);
            // Only the other process is held to the target; the figures of this process are there
            // for comparison.
            std::printf("target: median under 2 ms, p90 under 5 ms %s\n",
                        g_medianMs[0] < 2 && g_p90Ms[0] < 5 ? "met" : "MISSED");
            if (filePool) {
                // Turns the seconds kept for N files into files per second, with 0 for a benchmark
                // that was not measured.
                const auto rate = [](const char* name) {
                    const auto it = g_seconds.find(name);
                    return it == g_seconds.end() || it->second <= 0 ? 0.0 : static_cast<double>(g_nFiles) / it->second;
                };
                std::printf("engine/baseline, N = %zu: EnumTree %.2fx, AddFiles %.2fx (%.0f files/s, baseline %.0f "
                            "files/s)\n",
                            g_nFiles, Ratio("EnumTreeEngine", "EnumTreePlain"),
                            Ratio("AddFilesEngine", "AddFilesPlain"), rate("AddFilesEngine"), rate("AddFilesPlain"));
                // From here on EnumTree is judged by the medians over all its turns, which a
                // single slow turn hardly moves.
                const double engine = Median(g_enumSeconds[0]);
                const double plain = Median(g_enumSeconds[1]);
                const double ratio = plain > 0 ? engine / plain : 0;
                std::printf("EnumTree reads per file, on both sides: UUID, type, names, folder, size, dates, "
                            "holders, rights, checksums, defect, keywords, reference, file link and folder link "
                            "counts\n  engine: object row, folder link row, keyword rows; baseline: one object row "
                            "(keywords and counts as plain values), one link row\n");
                kez::bench::PrintGrowth("EnumTree, engine", g_nFiles, engine);
                if (const auto added = g_seconds.find("AddFilesEngine"); added != g_seconds.end())
                    kez::bench::PrintGrowth("AddFiles, engine", g_nFiles, added->second);
                // The ratio of the two running means as the last iteration left them. The check
                // for more than 0 keeps a part that was not measured from being reported as met.
                const double added = Ratio("AddFilesEngine", "AddFilesPlain");
                std::printf("AddFiles, N = %zu, means of the iterations: engine %.0f files/s, baseline %.0f files/s, "
                            "%.2fx; target at most %.1fx %s\n  without checksums (no checksum index entry, which "
                            "the baseline keeps none of): %.0f files/s, %.2fx\n",
                            g_nFiles, rate("AddFilesEngine"), rate("AddFilesPlain"), added, kAddTarget,
                            added > 0 && added <= kAddTarget ? "met" : "MISSED", rate("AddFilesUnchecked"),
                            Ratio("AddFilesUnchecked", "AddFilesPlain"));
                // With an engine median of 110 ms and a baseline of 100 ms the ratio is 1.10,
                // which is met; 130 ms would give 1.30 and miss.
                std::printf("EnumTree, N = %zu, medians of the turns: engine %.1f ms, baseline %.1f ms, %.2fx; target "
                            "at most %.1fx %s\n",
                            g_nFiles, engine * 1000, plain * 1000, ratio, kEnumTarget,
                            ratio > 0 && ratio <= kEnumTarget ? "met" : "MISSED");
            } else {
                std::printf("EnumTree and AddFiles: not available\n");
            }
        }
        // The order is from the users to the server: the peer is told to quit, the borrowed
        // pointers are cleared, the watcher goes, then the session is closed and the engine
        // released. The files are deleted only after that.
        peer.WriteLine("quit");
        g_writer = nullptr;
        g_peer = nullptr;
        g_watcher.reset();
        if (g_server.engine)
            g_server.engine->CloseSession(g_server.session, true);
        g_server.engine.reset();
    }
    benchmark::Shutdown();
    std::filesystem::remove_all(g_root);
    // Reports whether the sessions and the peer could be set up; missed targets show only in the
    // printed text.
    return rc;
}
