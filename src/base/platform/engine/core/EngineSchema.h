#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engine/store/RelationalStore.h"
#include "base/platform/engineapi/ObjectTypeRecord.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kez::engine {

// The engine's own tables beside the RQL catalogue. Their names begin with "engine_", which
// no system table uses:
//   engine_server         one row: name, port, creation time, session and disk limits, id counters
//   engine_groups         the directory's groups
//   engine_users          users with their password hash and sealed password copy
//   engine_keywords       keywords
//   engine_object_types   object types
//   engine_sessions       online sessions of every process, with host, process id, heartbeat
//   engine_notifications  the notification log every process follows
//   engine_objects        objects of the file pool: folders, projects, files
//   engine_links          the folders that list each object, with the name used there
//   engine_object_keywords, engine_references, engine_content  per-object lists and content
//   engine_units, engine_unit_attributes   the unit table of each file's content
//   engine_version_tags, engine_history, engine_pictures   version tag, history, icon and preview
//   engine_content_versions, engine_version_units, engine_version_unit_attributes,
//   engine_version_chunks   the earlier contents kept of each file (ContentVersions)
//   engine_addon_values  the template and values of each add-on of an object (AddonStore)
// Column types and table text of the engine's tables in one dialect.
struct SchemaText
{
    explicit SchemaText(const Dialect& dialect);

    // "CREATE TABLE name (columns)" with the dialect's table options.
    std::string Table(const std::string& name, const std::string& columns) const;
    // The same with the dialect's options for a table found only by its primary key.
    std::string KeyedTable(const std::string& name, const std::string& columns) const;
    // A column that is NOT NULL.
    static std::string Column(const std::string& name, const std::string& type);

    std::string integer;
    std::string text;
    std::string uuid;
    std::string bytes;
    std::string options;
    std::string keyedOptions;
};

class EngineSchema
{
public:
    static constexpr std::int64_t kVersion = 9;
    // Version 8 kept the checksums of batches' files in a second index of engine_objects
    // (kRecentChecksumIndexName) and had no checksum runs; they are made when it is opened, with
    // the files of that index in them (ChecksumRuns::AddToServer).
    static constexpr std::int64_t kRecentChecksumIndexVersion = 8;
    // Version 7 kept no keyword list in engine_objects; it is filled in when it is opened.
    static constexpr std::int64_t kNoKeywordListVersion = 7;
    // Version 6 kept no link and reference counts in engine_objects; they are filled in when it
    // is opened.
    static constexpr std::int64_t kNoStoredCountsVersion = 6;
    // Version 5 had no type rows for folders and projects; they are added when it is opened.
    static constexpr std::int64_t kNoContainerTypesVersion = 5;
    // Version 4 kept a file's content as one unit without a unit table; such a server is
    // upgraded when it is opened: its content becomes unit 0, raw.
    static constexpr std::int64_t kSingleUnitVersion = 4;
    // Version 3 folded the name keys of engine_links by a narrower rule (ASCII, Latin-1,
    // Latin Extended-A, Greek and Cyrillic capitals only); such a server is upgraded when it
    // is opened.
    static constexpr std::int64_t kNarrowFoldVersion = 3;
    // "System default" of the session limit: no limit of the server's own.
    static constexpr int kDefaultSessionLimit = -2;

    // The system task of "sys_Scheduler_Task" that backs up the journal; consoles find it by
    // this TaskID and edit only its start time and interval.
    static constexpr const char* kJournalBackupTaskId = "1764F3A5-D25A-45AF-A4FF0C90E3BA9219";
    static constexpr const char* kJournalBackupTaskName = "Journal backup";
    // Once a day, in seconds (a positive interval of the scheduler counts seconds).
    static constexpr std::int32_t kJournalBackupInterval = 86400;

    // The files of one type and checksum, in checksum order within the type: the searches for
    // duplicated content seek them instead of reading and sorting every file of the type. The
    // settled index holds the files whose engine_objects.checksum_recent is 0: every file but
    // those that batches (AddFiles) added with a checksum on a store whose commits write whole
    // pages; ChecksumRuns keeps those (checksum_recent 1) beside the table.
    static constexpr const char* kSettledChecksumIndexName = "engine_objects_settled_checksums";
    static constexpr const char* kSettledChecksumIndex =
        "CREATE INDEX engine_objects_settled_checksums ON "
        "engine_objects (type, crc_hi, crc_lo) WHERE checksum_recent = 0";
    // The index of the files of batches of kRecentChecksumIndexVersion (checksum_recent = 1), merged
    // into the settled one every so many files; dropped when such a server is opened.
    static constexpr const char* kRecentChecksumIndexName = "engine_objects_recent_checksums";
    // The one index of all files that servers made before the settled one had; dropped when that
    // is made.
    static constexpr const char* kSingleChecksumIndexName = "engine_objects_checksums";
    // The settled index for a server made before it, whatever its version, in a write transaction
    // of its own when missing (the single index goes then); Upgrade runs it.
    static bool AddChecksumIndexes(IRelationalStore& store, const EngineSql& sql, StoreError& error);

    // The object types every new server knows, in id order: folders, projects and the
    // standard file types.
    static const std::vector<ObjectTypeRecord>& StandardObjectTypes();
    // Adds link_count, reference_count and referenced_count to engine_objects where missing and
    // fills them from the rows.
    static bool AddStoredCounts(ITransaction& transaction, const EngineSql& sql, StoreError& error);
    // Adds the keyword list to engine_objects where missing and fills it from the rows.
    static bool AddKeywordLists(ITransaction& transaction, const EngineSql& sql, StoreError& error);
    // Adds the type rows of folders and projects where an id has none.
    static bool AddContainerTypes(ITransaction& transaction, const EngineSql& sql, StoreError& error);

    static bool Create(ITransaction& transaction, const EngineSql& sql, const std::string& serverName,
                       std::uint16_t port, std::int64_t createdMs, StoreError& error);
    // What a new server holds beside its tables: the standard object types and the journal
    // backup task (InsertJournalBackupTask). Runs after Create and after the catalogue made
    // "sys_Scheduler_Task".
    static bool CreateStandardContent(ITransaction& transaction, const EngineSql& sql, int ownerId,
                                      std::int64_t createdSeconds, StoreError& error);
    // The journal backup task of the server's application with the default command
    // (JournalBackup), owned by ownerId, first due at the midnight (UTC) after createdSeconds.
    static bool InsertJournalBackupTask(ITransaction& transaction, const EngineSql& sql, int ownerId,
                                        std::int64_t createdSeconds, StoreError& error);
    // For a server made before: the journal backup task when its row is missing, or the task of
    // a row an earlier engine made (no application, no command), in one write transaction when
    // either is needed.
    static bool AddJournalBackupTask(IRelationalStore& store, const EngineSql& sql, int ownerId, StoreError& error);
    // The tables of content units, version tags, history and pictures (part of Create).
    static bool CreateContentTables(ITransaction& transaction, const EngineSql& sql, StoreError& error);
    // The tables of the earlier contents of files (part of Create). Duplicate searches read the
    // checksums without an index of their own: one over random checksums made filling a large
    // server three times slower.
    static bool CreateVersionTables(ITransaction& transaction, const EngineSql& sql, StoreError& error);
    // Runs create in a write transaction of its own unless the table probe is there already.
    static bool AddTablesOnce(IRelationalStore& store, const EngineSql& sql, std::string_view probe,
                              const std::function<bool(ITransaction&)>& create, StoreError& error);
    // The table of add-on values (part of Create).
    static bool CreateAddonTables(ITransaction& transaction, const EngineSql& sql, StoreError& error);
    // CreateAddonTables for a server made before it, whatever its version; Upgrade runs it.
    static bool AddAddonTables(IRelationalStore& store, const EngineSql& sql, StoreError& error);
    // CreateVersionTables for a server made before them, whatever its version; Upgrade runs it.
    static bool AddVersionTables(IRelationalStore& store, const EngineSql& sql, StoreError& error);
    // Brings a server of kSingleUnitVersion to kVersion: the tables of CreateContentTables,
    // where missing, and a raw unit 0 for every file whose content has no unit row.
    static bool UpgradeContent(ITransaction& transaction, const EngineSql& sql, StoreError& error);
    // Brings a server of kNarrowFoldVersion, kSingleUnitVersion, kNoContainerTypesVersion,
    // kNoStoredCountsVersion, kNoKeywordListVersion or kRecentChecksumIndexVersion to kVersion in
    // one write transaction: ChecksumRuns::AddToServer, before it AddKeywordLists for the older
    // five, AddStoredCounts for the older four, AddContainerTypes for the older three,
    // UpgradeContent for the older two, and for kNarrowFoldVersion first the name keys. Every name
    // key is recomputed (FilePool::NameKey). Links are visited by their object's creation
    // time, oldest first; a link whose new key an older sibling already holds keeps its row
    // and its name under its key followed by the byte 0xFF and a number, which no well-formed
    // name folds to (so the unique index holds and a look-up by name reaches the older one),
    // and the pair is reported (kez::win::ReportFoldCollision). A server of any other version
    // is left as it is. location names the server in reports.
    static bool Upgrade(IRelationalStore& store, const EngineSql& sql, const std::string& location, StoreError& error);
    // Recomputes the name keys in the write transaction in progress, as Upgrade does.
    static bool RecomputeNameKeys(ITransaction& transaction, const EngineSql& sql, const std::string& location,
                                  StoreError& error);
    // The columns of the engine's tables that nobody but the engine reads, table by table: a
    // user's password hash and sealed password copy.
    static const std::vector<std::pair<std::string, std::vector<std::string>>>& SecretColumns();
    // On PostgreSQL, in the write transaction in progress: lets role read every table of schema
    // but the secret columns. The role gets USAGE on the schema and SELECT on each table; of a
    // table with secret columns only SELECT of its other columns, whatever the role held there
    // before (a table-wide SELECT, one of default privileges say, is taken back). Nothing when
    // the role does not exist. The engine's own role owns the schema's tables.
    static bool GrantReader(ITransaction& transaction, const EngineSql& sql, const std::string& schema,
                            const std::string& role, StoreError& error);
    // Reads the server row of an existing database; wrongVersion when there is none or it is
    // of a schema version Upgrade neither writes nor brings up to date.
    static bool ReadServer(ITransaction& transaction, const EngineSql& sql, std::string& serverName,
                           std::uint16_t& port, std::int64_t& createdMs, StoreError& error);
};

} // namespace kez::engine
