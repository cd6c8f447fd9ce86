/*
 * Writes and merges the sorted checksum runs through SQL and builds the query parts that search
 * them. Add sorts a batch, picks the run of level 0 to write into, updates the run list and then
 * merges full levels upward; ReadRuns and Arms turn the run list into the parts of a search. The
 * entry tables and the run list must change in the same transaction, since searches and triggers
 * reach entries through the listed runs. A store failure ends a function with false, and none of
 * them undoes the statements that ran before it.
 */
#include "base/platform/engine/core/ChecksumRuns.h"

#include "base/platform/engine/core/EngineSchema.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace kez::engine {

namespace {

// Entries to an insert statement: its text stays short, and a batch of any size needs two.
constexpr std::size_t kRowsPerInsert = 64;
// Values of its own each entry binds (type, checksum, object, size); the run is ?1, shared.
constexpr int kEntryValues = 5;

// With two rows the values are (?1, ?2 to ?6) and (?1, ?7 to ?11), so the values of entry row
// start at parameter 2 + 5 * row. WriteEntries computes the same numbers when it binds; a change
// of the columns has to be made in both, and in kEntryValues.
std::string InsertText(const EngineSql& sql, std::size_t rows)
{
    std::string text(sql.GetDialect().BatchInsert());
    text += " INTO " + ChecksumRuns::Table(0) + " (run, type, crc_hi, crc_lo, object, size) VALUES ";
    int next = 2;
    for (std::size_t row = 0; row < rows; ++row) {
        text += row == 0 ? "(?1" : ", (?1";
        for (int value = 0; value < kEntryValues; ++value)
            text += ", ?" + std::to_string(next++);
        text += ')';
    }
    return sql.Translate(text);
}

// Prepares the full-size statement once and keeps it for the later rounds, with a separate
// statement for a shorter last round. 150 entries make two rounds of 64 on the same statement and
// one of 22 on its own.
bool WriteEntries(ITransaction& transaction, const EngineSql& sql, std::int64_t run,
                  const std::vector<ChecksumRuns::SEntry>& entries, StoreError& error)
{
    std::unique_ptr<IStatement> full;
    for (std::size_t first = 0; first < entries.size(); first += kRowsPerInsert) {
        const std::size_t rows = std::min(kRowsPerInsert, entries.size() - first);
        std::unique_ptr<IStatement> tail;
        if (rows == kRowsPerInsert && !full)
            full = transaction.Prepare(InsertText(sql, rows), error);
        else if (rows != kRowsPerInsert)
            tail = transaction.Prepare(InsertText(sql, rows), error);
        IStatement* statement = rows == kRowsPerInsert ? full.get() : tail.get();
        if (statement == nullptr)
            return false;
        // The full-size statement may have run in an earlier round, so it is reset before new
        // values are bound.
        statement->Reset();
        if (!statement->BindInt64(1, run, error))
            return false;
        for (std::size_t row = 0; row < rows; ++row) {
            const ChecksumRuns::SEntry& entry = entries[first + row];
            const int v = static_cast<int>(2 + row * kEntryValues);
            if (!statement->BindInt64(v, entry.type, error) || !statement->BindInt64(v + 1, entry.crcHi, error) ||
                !statement->BindInt64(v + 2, entry.crcLo, error) || !statement->BindUuid(v + 3, entry.object, error) ||
                !statement->BindInt64(v + 4, entry.size, error))
                return false;
        }
        if (!statement->Run(error))
            return false;
    }
    return true;
}

// The number is one above the highest run listed at any level, or 1 while the list is empty. The
// run has to be in the run list before the next call, or the same number is given again.
bool NextRun(ITransaction& transaction, const EngineSql& sql, std::int64_t& run, StoreError& error)
{
    bool found = false;
    return sql.ReadInt(transaction, std::string("SELECT COALESCE(MAX(run), 0) + 1 FROM ") + ChecksumRuns::kRunList, {},
                       run, found, error);
}

// The runs of level in run order, each with the files written into it.
bool LevelRuns(ITransaction& transaction, const EngineSql& sql, int level,
               std::vector<std::pair<std::int64_t, std::int64_t>>& runs, StoreError& error)
{
    runs.clear();
    // The list has a row for each type in a run, so the files are summed over the types: 40 files
    // of one type and 60 of another make one pair with 100.
    std::unique_ptr<IStatement> s = sql.Query(transaction,
                                              std::string("SELECT run, SUM(files) FROM ") + ChecksumRuns::kRunList +
                                                  " WHERE level = ?1 GROUP BY run ORDER BY run",
                                              {StoreValue::Int64(level)}, error);
    return s && s->ForEachRow(error, [&](const IStatement& row) {
        runs.emplace_back(EngineSql::Int(row, 0), EngineSql::Int(row, 1));
        return true;
    });
}

// The runs' parameters "?first, ?first+1, ..." for an IN list.
std::string RunParameters(std::size_t runs, int first)
{
    // Three runs with first = 2 give "?2, ?3, ?4". MergeLevel uses first = 2 where ?1 is the new
    // run, and first = 1 where only the merged runs are bound.
    std::string list;
    for (std::size_t i = 0; i < runs; ++i)
        list += (i == 0 ? "?" : ", ?") + std::to_string(first + static_cast<int>(i));
    return list;
}

// Writes the runs of level as one new run of target (the next level, or the last level itself),
// read in step so that the new run is written in its order, and takes them out of level.
bool MergeLevel(ITransaction& transaction, const EngineSql& sql, int level, int target,
                const std::vector<std::pair<std::int64_t, std::int64_t>>& runs, StoreError& error)
{
    // The new number is above those of the merged runs. In the last level, where source and target
    // are the same table, this keeps the new entries apart from the old ones, and the deletes
    // below leave them alone.
    std::int64_t merged = 0;
    if (!NextRun(transaction, sql, merged, error))
        return false;
    const std::string from = ChecksumRuns::Table(level);
    // ?1 the new run, the merged ones after it.
    std::vector<StoreValue> values = {StoreValue::Int64(merged)};
    std::string insert = "INSERT INTO " + ChecksumRuns::Table(target) + " (run, type, crc_hi, crc_lo, object, size) ";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // Each run is a part of its own with run fixed, so its entries can be read in the order of
        // the key and the ORDER BY only has to interleave the parts.
        insert += std::string(i == 0 ? "" : " UNION ALL ") + "SELECT ?1, type, crc_hi, crc_lo, object, size FROM " +
                  from + " WHERE run = ?" + std::to_string(i + 2);
        values.push_back(StoreValue::Int64(runs[i].first));
    }
    // By position: a compound's columns are named by its first part.
    insert += " ORDER BY 2, 3, 4, 5";
    // The deletes do not mention the new run, so their values leave it out and their parameters
    // count from 1.
    const std::vector<StoreValue> merging(values.begin() + 1, values.end());
    const std::string list = ChecksumRuns::kRunList;
    const std::string levelText = std::to_string(level);
    // A level below the last is emptied whole, which a store does without visiting its entries.
    const bool last = target == level;
    // The order matters: entries are copied before their sources are deleted, and the new run's
    // list rows are summed from the old ones, which therefore go last. Two runs with 30 and 50
    // files of a type become one row with 80. Emptying the whole table below the last level relies
    // on runs holding every listed run of that level, as LevelRuns returns them.
    return sql.Run(transaction, insert, values, error) &&
           sql.Run(transaction,
                   "INSERT INTO " + list + " (level, run, type, files) SELECT " + std::to_string(target) +
                       ", ?1, type, SUM(files) FROM " + list + " WHERE level = " + levelText + " AND run IN (" +
                       RunParameters(runs.size(), 2) + ") GROUP BY type",
                   values, error) &&
           sql.Run(transaction,
                   last ? "DELETE FROM " + from + " WHERE run IN (" + RunParameters(runs.size(), 1) + ")"
                        : "DELETE FROM " + from,
                   last ? merging : std::vector<StoreValue>{}, error) &&
           sql.Run(transaction,
                   "DELETE FROM " + list + " WHERE level = " + levelText + " AND run IN (" +
                       RunParameters(runs.size(), 1) + ")",
                   merging, error);
}

// Merges each level that holds its fan-in of runs, from level 0 up; level 0 once its newest run,
// the one batches write into, is full.
bool MergeFullLevels(ITransaction& transaction, const EngineSql& sql, const ChecksumRuns::SShape& shape,
                     StoreError& error)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;
    for (int level = 0; level < ChecksumRuns::kLevels; ++level) {
        // At least 2, since merging a single run would only copy it. With a fan-in of 0 an empty
        // level 0 would also pass the size test below and read the back of an empty vector.
        const std::size_t fanIn = std::max<std::size_t>(2, level == 0 ? shape.firstFanIn : shape.fanIn);
        if (!LevelRuns(transaction, sql, level, runs, error))
            return false;
        // The walk ends at the first level that is not full, because a higher level gains a run
        // only from the merge just below it. With a firstFanIn of 4 and runFiles of 1000, four
        // runs whose newest has 600 files wait until that one reaches 1000.
        if (runs.size() < fanIn || (level == 0 && runs.back().second < shape.runFiles))
            return true;
        // Level 4 goes into level 5, and level 5 into itself: its runs become one, and the walk
        // ends there.
        const int target = std::min(level + 1, ChecksumRuns::kLevels - 1);
        if (!MergeLevel(transaction, sql, level, target, runs, error))
            return false;
        if (target == level)
            return true;
    }
    return true;
}

// A trigger's statement that deletes the entry of the row OLD from the runs of level.
std::string DeleteOldEntry(int level)
{
    // The subquery supplies run, the first column of the key, so that with the other four columns
    // the entry is sought by its full key in each run that lists the type. The closing "; " lets
    // the statements follow one another in a trigger's body.
    return "DELETE FROM " + ChecksumRuns::Table(level) + " WHERE run IN (SELECT run FROM " + ChecksumRuns::kRunList +
           " WHERE level = " + std::to_string(level) +
           " AND type = OLD.type) AND type = OLD.type AND crc_hi = OLD.crc_hi AND crc_lo = OLD.crc_lo AND "
           "object = OLD.uuid; ";
}

// A row of engine_objects does not tell which level its entry is in, and merges move it, so the
// triggers try every level.
std::string OldEntries()
{
    std::string statements;
    for (int level = 0; level < ChecksumRuns::kLevels; ++level)
        statements += DeleteOldEntry(level);
    return statements;
}

} // namespace

std::string ChecksumRuns::Table(int level)
{
    return "engine_checksums_" + std::to_string(level);
}

bool ChecksumRuns::Create(ITransaction& transaction, const EngineSql& sql, StoreError& error)
{
    const SchemaText schema(sql.GetDialect());
    const auto col = &SchemaText::Column;
    std::vector<std::string> statements;
    // Six level tables, the run list and up to two triggers.
    statements.reserve(kLevels + 3);
    for (int level = 0; level < kLevels; ++level) {
        // The order of the key columns carries the design: run first makes a run one stretch of
        // the table, and type next lets Arms seek the types within it. The sort in Add and the
        // ORDER BY in MergeLevel follow the same order and have to change with it.
        statements.push_back(
            schema.KeyedTable(Table(level), col("run", schema.integer) + ", " + col("type", schema.integer) + ", " +
                                                col("crc_hi", schema.integer) + ", " + col("crc_lo", schema.integer) +
                                                ", " + col("object", schema.uuid) + ", " + col("size", schema.integer) +
                                                ", PRIMARY KEY (run, type, crc_hi, crc_lo, object)"));
    }
    statements.push_back(schema.KeyedTable(kRunList, col("level", schema.integer) + ", " + col("run", schema.integer) +
                                                         ", " + col("type", schema.integer) + ", " +
                                                         col("files", schema.integer) +
                                                         ", PRIMARY KEY (level, run, type)"));
    if (Kept(sql.GetDialect())) {
        // The WHEN clause spares rows kept in the settled index the deletes on all levels.
        statements.push_back(std::string("CREATE TRIGGER ") + kDeletedTrigger +
                             " AFTER DELETE ON engine_objects FOR EACH ROW WHEN OLD.checksum_recent = 1 BEGIN " +
                             OldEntries() + "END");
        // IS NOT treats null as a value, so a change from or to null counts, where <> would yield
        // null and not fire. The entry is deleted by the OLD values, the key it was written under.
        // The update inside sets only checksum_recent, which is not among the watched columns, so
        // it does not fire this trigger again.
        statements.push_back(std::string("CREATE TRIGGER ") + kChangedTrigger +
                             " AFTER UPDATE OF type, size, crc_lo, crc_hi ON engine_objects FOR EACH ROW WHEN "
                             "OLD.checksum_recent = 1 AND (NEW.type IS NOT OLD.type OR NEW.size IS NOT OLD.size OR "
                             "NEW.crc_lo IS NOT OLD.crc_lo OR NEW.crc_hi IS NOT OLD.crc_hi) BEGIN " +
                             OldEntries() + "UPDATE engine_objects SET checksum_recent = 0 WHERE uuid = OLD.uuid; END");
    }
    for (const std::string& statement : statements) {
        if (!sql.Run(transaction, statement, {}, error))
            return false;
    }
    return true;
}

bool ChecksumRuns::AddToServer(ITransaction& transaction, const EngineSql& sql, StoreError& error)
{
    // A server that has the run list has its runs already.
    bool listed = false;
    if (!sql.TableExists(transaction, kRunList, listed, error))
        return false;
    if (listed)
        return true;
    if (!Create(transaction, sql, error))
        return false;
    if (Kept(sql.GetDialect())) {
        // All recent rows go into one run, whatever their number; if they reach runFiles, the next
        // Add opens a new run beside it. With no recent rows GROUP BY yields no group, and no run
        // is listed.
        std::int64_t run = 0;
        if (!NextRun(transaction, sql, run, error) ||
            !sql.Run(transaction,
                     "INSERT INTO " + Table(0) +
                         " (run, type, crc_hi, crc_lo, object, size) SELECT ?1, type, crc_hi, crc_lo, uuid, size "
                         "FROM engine_objects WHERE checksum_recent = 1 ORDER BY type, crc_hi, crc_lo, uuid",
                     {StoreValue::Int64(run)}, error) ||
            !sql.Run(transaction,
                     std::string("INSERT INTO ") + kRunList +
                         " (level, run, type, files) SELECT 0, ?1, type, COUNT(*) FROM engine_objects "
                         "WHERE checksum_recent = 1 GROUP BY type",
                     {StoreValue::Int64(run)}, error))
            return false;
    } else if (!sql.Run(transaction, "UPDATE engine_objects SET checksum_recent = 0 WHERE checksum_recent = 1", {},
                        error)) {
        return false;
    }
    // The index goes last, after the rows have been moved by their checksum_recent; a server that
    // never had it has nothing to drop.
    bool recent = false;
    return sql.IndexExists(transaction, EngineSchema::kRecentChecksumIndexName, recent, error) &&
           (!recent ||
            sql.Run(transaction, std::string("DROP INDEX ") + EngineSchema::kRecentChecksumIndexName, {}, error));
}

bool ChecksumRuns::Add(ITransaction& transaction, const EngineSql& sql, std::vector<SEntry>& entries,
                       const SShape& shape, StoreError& error)
{
    // An empty batch returns before the merge step too, so it leaves the levels as they are.
    if (entries.empty())
        return true;
    // In the order of the tables' key, so that each entry goes next to the one before.
    std::sort(entries.begin(), entries.end(), [](const SEntry& a, const SEntry& b) {
        // The object decides only between entries of equal type and checksum, compared by the
        // bytes that ToBytes gives.
        return std::tie(a.type, a.crcHi, a.crcLo) != std::tie(b.type, b.crcHi, b.crcLo)
                   ? std::tie(a.type, a.crcHi, a.crcLo) < std::tie(b.type, b.crcHi, b.crcLo)
                   : StoreValue::ToBytes(a.object) < StoreValue::ToBytes(b.object);
    });
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;
    if (!LevelRuns(transaction, sql, 0, runs, error))
        return false;
    std::int64_t run = 0;
    // A batch is not split over runs, so a run may grow past runFiles. With runFiles of 1000 and
    // 999 files in the newest run, a batch of 500 brings it to 1499, and the batch after that
    // starts a new run.
    if (!runs.empty() && runs.back().second < shape.runFiles)
        run = runs.back().first;
    else if (!NextRun(transaction, sql, run, error))
        return false;
    if (!WriteEntries(transaction, sql, run, entries, error))
        return false;
    // The run list keeps its counts by type, so the batch is counted the same way. Where the run
    // already lists a type the insert adds to its row: 40 files listed and 25 new ones make 65.
    std::map<std::int64_t, std::int64_t> files;
    for (const SEntry& entry : entries)
        ++files[entry.type];
    for (const auto& [type, count] : files) {
        if (!sql.Run(transaction,
                     std::string("INSERT INTO ") + kRunList +
                         " (level, run, type, files) VALUES (0, ?1, ?2, ?3) ON CONFLICT (level, run, type) DO UPDATE "
                         "SET files = " +
                         kRunList + ".files + EXCLUDED.files",
                     {StoreValue::Int64(run), StoreValue::Int64(type), StoreValue::Int64(count)}, error))
            return false;
    }
    // Comes after the list update, since the merge judges by the run list how many runs a level
    // has and how full the newest is.
    if (!MergeFullLevels(transaction, sql, shape, error))
        return false;
    // Reached only on success; after a failure the caller still has the entries, now possibly in
    // sorted order.
    entries.clear();
    return true;
}

bool ChecksumRuns::ReadRuns(ITransaction& transaction, const EngineSql& sql, std::int64_t type, std::vector<SRun>& runs,
                            StoreError& error)
{
    runs.clear();
    std::unique_ptr<IStatement> s =
        sql.Query(transaction,
                  std::string("SELECT level, run, type FROM ") + kRunList +
                      (type < 0 ? std::string() : " WHERE type = ?1") + " ORDER BY level, run, type",
                  type < 0 ? std::vector<StoreValue>{} : std::vector<StoreValue>{StoreValue::Int64(type)}, error);
    return s && s->ForEachRow(error, [&](const IStatement& row) {
        const int level = static_cast<int>(EngineSql::Int(row, 0));
        const std::int64_t run = EngineSql::Int(row, 1);
        // Rows are ordered by level and run, so the types of one run are adjacent and a change of
        // either value starts the next run. Rows (0, 5, 1), (0, 5, 2) and (1, 3, 1) give run 5
        // with types 1 and 2, then run 3 with type 1.
        if (runs.empty() || runs.back().level != level || runs.back().run != run)
            runs.push_back({level, run, {}});
        runs.back().types.push_back(EngineSql::Int(row, 2));
        return true;
    });
}

std::string
ChecksumRuns::Arms(const std::vector<SRun>& runs, std::string_view alias, std::vector<StoreValue>& values,
                   const std::function<std::string(const std::string& table, const std::string& condition)>& arm)
{
    const std::string a(alias);
    // Numbers a parameter by its place in values, so the values of the query's earlier parts must
    // already be there, in order. With two present, run 5 with types 1 and 2 under alias c gives
    // "c.run = ?3 AND c.type IN (?4, ?5)".
    const auto next = [&values](std::int64_t value) {
        values.push_back(StoreValue::Int64(value));
        return "?" + std::to_string(values.size());
    };
    std::string arms;
    for (const SRun& run : runs) {
        std::string condition = a;
        condition += ".run = ";
        condition += next(run.run);
        condition += " AND ";
        condition += a;
        condition += ".type IN (";
        // Expects at least one type in a run, or the list would be empty; ReadRuns adds a type to
        // each run as it creates it.
        for (std::size_t i = 0; i < run.types.size(); ++i) {
            if (i != 0)
                condition += ", ";
            condition += next(run.types[i]);
        }
        arms += " UNION ALL " + arm(Table(run.level), condition + ")");
    }
    // Empty when there are no runs, which leaves the query with its settled part alone.
    return arms;
}

} // namespace kez::engine
