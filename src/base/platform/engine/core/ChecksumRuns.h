#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/engine/core/EngineSql.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kez::engine {

// The checksums of the files that batches add (AddFiles, AddFilesFrom), kept beside
// engine_objects in sorted runs on a store whose commits write whole pages
// (Dialect::CommitsWholePages). A random checksum put into one large index dirties a page of it
// for nearly every file of a large batch, and moving a small index into a large one rewrites the
// large one whole; either way each batch wrote more the larger the server grew. A run is a
// stretch of one of the tables engine_checksums_<level>, its files in checksum order within each
// type. A batch's files go into the newest run of level 0 while it holds fewer than runFiles
// files, into a new run after: the pages of that run are few, and a batch writes them all. Once
// level 0 holds firstFanIn runs, or a level above it fanIn, they are read in step and written as
// one run of the next level, in order, and the level is emptied: each file is written once a
// level, a handful of times whatever the size of the server. The last level merges its own runs
// the same way; it is reached after runFiles * firstFanIn * fanIn^(kLevels - 2) files.
//
// engine_objects.checksum_recent tells where a file's checksum is sought: 0 in the settled index
// (EngineSchema::kSettledChecksumIndex), which every other write keeps, 1 in the runs, which a
// batch sets for the files it puts there. Triggers keep the runs to what the rows say: a row of the
// runs that is deleted takes its entry with it, and one whose type, size or checksum changes
// leaves the runs for the settled index. Each search reads the settled index and the runs that
// hold the type (Arms).
//
// An entry keeps the file's size too, so that the totals of a type read the runs alone.
// engine_checksum_runs lists the runs: for each level and run, the types in it and the files of
// each written there (deletions do not count down).
class ChecksumRuns
{
public:
    // One file's entry, as a batch wrote it.
    struct SEntry
    {
        std::int64_t type = 0;
        std::int64_t crcHi = 0;
        std::int64_t crcLo = 0;
        CUUID object;
        std::int64_t size = 0;
    };
    // How many files a run of level 0 takes, how many runs of level 0 make one of level 1 and how
    // many of each level above one of the next (EngineSettings gives the engine's).
    struct SShape
    {
        std::int64_t runFiles = 0;
        std::size_t firstFanIn = 0;
        std::size_t fanIn = 0;
    };
    // A run of the run list, with the types of it that a search asked for.
    struct SRun
    {
        int level = 0;
        std::int64_t run = 0;
        std::vector<std::int64_t> types;
    };

    static constexpr int kLevels = 6;
    static constexpr const char* kRunList = "engine_checksum_runs";
    // The triggers that keep the runs to the rows.
    static constexpr const char* kDeletedTrigger = "engine_objects_checksum_deleted";
    static constexpr const char* kChangedTrigger = "engine_objects_checksum_changed";

    // "engine_checksums_<level>".
    static std::string Table(int level);
    // Whether batches keep their files' checksums in runs on a store of this dialect; elsewhere
    // every file is in the settled index and the runs stay empty.
    static bool Kept(const Dialect& dialect) { return dialect.CommitsWholePages(); }

    // The tables, the run list and, where runs are kept, the triggers (part of EngineSchema::Create).
    static bool Create(ITransaction& transaction, const EngineSql& sql, StoreError& error);
    // For a server without the run list, whose batches kept their checksums in the recent index
    // of engine_objects (EngineSchema::kRecentChecksumIndexVersion) or in the settled one: Create,
    // then the files of the recent index (rows with checksum_recent = 1) into one run of level 0
    // where runs are kept, into the settled index elsewhere, and that index dropped. Runs in the
    // upgrade's write transaction; a server with the run list is left as it is.
    static bool AddToServer(ITransaction& transaction, const EngineSql& sql, StoreError& error);

    // Puts the entries (in any order; they are sorted here) into the runs, then merges the levels
    // that fill; entries is empty once they are in. Runs in the write transaction of the batch that wrote the entries'
    // files with checksum_recent = 1.
    static bool Add(ITransaction& transaction, const EngineSql& sql, std::vector<SEntry>& entries, const SShape& shape,
                    StoreError& error);

    // The runs that hold files of type, or of any type when type is negative, by level and run,
    // each with those types.
    static bool ReadRuns(ITransaction& transaction, const EngineSql& sql, std::int64_t type, std::vector<SRun>& runs,
                         StoreError& error);
    // The parts of a query that read the runs, after the part that reads the settled index: for
    // each run, " UNION ALL " and arm(table, condition), where condition selects the run's entries
    // of its types under alias ("c.run = ?n AND c.type IN (?m, ...)"), the entries of one run
    // sought by their key. The values of the parameters are appended to values, whose size
    // numbers them. One part a run: a compound of parts that each seek a list of runs takes far
    // longer, in SQLite, once it has more than three of them.
    static std::string
    Arms(const std::vector<SRun>& runs, std::string_view alias, std::vector<StoreValue>& values,
         const std::function<std::string(const std::string& table, const std::string& condition)>& arm);
};

} // namespace kez::engine
