/*
 * Builds the engine's tables in a new database and brings those of an older one up to date. Create
 * composes the statements through SchemaText, so that one list serves each dialect, and ends by
 * writing the server row whose schema_version steers Upgrade and ReadServer. Methods that take an
 * ITransaction work inside the caller's transaction and leave the commit to it, while those that
 * take the store open their own. The latter look in a read transaction first, and repeat the look
 * under the write transaction before they change anything. A false result means stop: the
 * StoreError tells why, and the transaction in progress is left uncommitted.
 */
#include "base/platform/engine/core/EngineSchema.h"

#include "base/platform/dbcommon/DataTypes.h"
#include "base/platform/engine/core/ChecksumRuns.h"
#include "base/platform/engine/core/EngineJournal.h"
#include "base/platform/engine/core/FilePool.h"
#include "base/platform/engine/core/JournalBackup.h"
#include "base/platform/engine/store/Catalogue.h"
#include "base/platform/engineapi/ObjectRecord.h"
#include "base/platform/win/Text.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace kez::engine {

// The initialisers run in the order in which the header declares the members, and bytes reads
// uuid, so uuid has to stay declared before bytes.
SchemaText::SchemaText(const Dialect& dialect)
    : integer(dialect.ColumnType(KezDbDB::eDataTypeInt64)), text(dialect.ColumnType(KezDbDB::eDataTypeText)),
      uuid(dialect.ColumnType(KezDbDB::eDataTypeUUID)),
      // The dialect knows no byte-string type of its own; SQLite keeps UUIDs as BLOB, so that is
      // the type a backend uses for raw bytes when its UUID type is binary.
      bytes(uuid == "BLOB" ? uuid : std::string("bytea")), options(dialect.TableOptions()),
      keyedOptions(dialect.KeyedTableOptions())
{
}

std::string SchemaText::Table(const std::string& name, const std::string& columns) const
{
    // The options follow the closing bracket directly, so a dialect that has some must bring its
    // own leading space.
    return "CREATE TABLE " + name + " (" + columns + ")" + options;
}

std::string SchemaText::KeyedTable(const std::string& name, const std::string& columns) const
{
    return "CREATE TABLE " + name + " (" + columns + ")" + keyedOptions;
}

std::string SchemaText::Column(const std::string& name, const std::string& type)
{
    // NOT NULL comes last so that callers can append further constraints: Column("id", integer) +
    // " PRIMARY KEY" gives the name, the type, then NOT NULL PRIMARY KEY.
    return name + " " + type + " NOT NULL";
}

namespace {

// The counts an object row keeps of the rows about it, so that a listing reads them with the
// row: the folder links that list it, the references it makes and those made to it. FilePool
// changes them with the rows they count.
const char* const kCountColumns[] = {"link_count", "reference_count", "referenced_count"};

std::string CountColumn(const char* name, const std::string& integer)
{
    // The default is what lets AddStoredCounts add the column to a table that already has rows,
    // since a NOT NULL column without one has no value for them. It also lets an INSERT leave the
    // count out.
    return SchemaText::Column(name, integer) + " DEFAULT 0";
}

// The count columns as one comma-separated piece for the CREATE TABLE of engine_objects. It walks
// the same array as AddStoredCounts, so a new server and an upgraded one get the same definitions.
std::string CountColumns(const std::string& integer)
{
    std::string columns;
    // The separator goes before a column once something is there, so the piece has no comma at
    // either end and the caller supplies those around it.
    for (const char* name : kCountColumns)
        columns += (columns.empty() ? "" : ", ") + CountColumn(name, integer);
    return columns;
}

// The object's keyword ids in their order, as FilePool::KeywordList writes them, so that a
// listing reads them with the row.
std::string KeywordListColumn(const std::string& text)
{
    // The empty default stands for an object without keywords. AddKeywordLists relies on it, as it
    // fills in only the objects that have keyword rows.
    return SchemaText::Column("keywords", text) + " DEFAULT ''";
}

} // namespace

// Runs the table statements, then the creators of the other table groups, then inserts the server
// row. The names are created without an existence check, so the database must not hold these
// tables yet. createdMs is in milliseconds, unlike the createdSeconds of CreateStandardContent.
bool EngineSchema::Create(ITransaction& transaction, const EngineSql& sql, const std::string& serverName,
                          std::uint16_t port, std::int64_t createdMs, StoreError& error)
{
    const SchemaText schema(sql.GetDialect());
    const std::string &integer = schema.integer, &text = schema.text, &uuid = schema.uuid, &bytes = schema.bytes;
    const auto table = [&schema](const std::string& name, const std::string& columns) {
        return schema.Table(name, columns);
    };
    // Tables of small rows found by their key alone: where the dialect allows, one tree in key
    // order, with no row id beside the key's own index.
    const auto keyed = [&schema](const std::string& name, const std::string& columns) {
        return schema.KeyedTable(name, columns);
    };
    const auto col = &SchemaText::Column;
    // The order matters: engine_groups stands before engine_users, which references it, and an
    // index stands after its table. The unique index on (object, position) also carries
    // RecomputeNameKeys, which addresses a single link by that pair. A column added here needs a
    // step for existing servers too, as AddLaterColumns has for disk_limit.
    const std::vector<std::string> statements = {
        table("engine_server", col("id", integer) + " PRIMARY KEY, " + col("schema_version", integer) + ", " +
                                   col("name", text) + ", " + col("port", integer) + ", " + col("created", integer) +
                                   ", " + col("session_limit", integer) + ", " + col("next_session", integer) + ", " +
                                   col("next_notification", integer) + ", " + col("disk_limit", integer) +
                                   " DEFAULT 0"),
        table("engine_groups", col("id", integer) + " PRIMARY KEY, " + col("name", text) + " UNIQUE, " +
                                   col("rights", integer) + ", " + col("active", integer)),
        table("engine_users",
              col("id", integer) + " PRIMARY KEY, " + col("name", text) + " UNIQUE, " + col("full_name", text) + ", " +
                  col("rights", integer) + ", " + col("group_id", integer) + " REFERENCES engine_groups (id), " +
                  col("active", integer) + ", " + col("password_hash", text) + ", " + col("password_sealed", text)),
        table("engine_keywords", col("id", integer) + " PRIMARY KEY, " + col("name", text) + " UNIQUE"),
        table("engine_object_types", col("id", integer) + " PRIMARY KEY, " + col("name", text)),
        table("engine_sessions",
              col("id", integer) + " PRIMARY KEY, " + col("user_id", integer) + ", " + col("host", text) + ", " +
                  col("pid", integer) + ", " + col("address", text) + ", " + col("app_name", text) + ", " +
                  col("app_version", text) + ", " + col("extra_info", text) + ", " + col("priority", integer) + ", " +
                  col("access", integer) + ", " + col("mask", integer) + ", " + col("state", integer) + ", " +
                  col("login_time", integer) + ", " + col("last_activity", integer) + ", " + col("heartbeat", integer) +
                  ", " + col("open_files", integer) + ", " + col("locked_files", integer) + ", " +
                  col("read_position", integer) + " DEFAULT 0, " + col("connection_id", integer) + " DEFAULT 0"),
        table("engine_notifications",
              col("seq", integer) + " PRIMARY KEY, " + col("created", integer) + ", " + col("category", integer) +
                  ", " + col("kind", integer) + ", " + col("object_id", integer) + ", " + col("flags", integer) + ", " +
                  col("origin", integer) + ", " + col("text", text) + ", " + col("sender", text) + ", " +
                  col("first", uuid) + ", " + col("second", uuid) + ", " + col("third", uuid)),
        table("engine_objects",
              col("uuid", uuid) + " PRIMARY KEY, " + col("type", integer) + ", " + col("name", text) + ", " +
                  col("size", integer) + ", " + col("created", integer) + ", " + col("modified", integer) + ", " +
                  col("expires", integer) + ", " + col("owner", integer) + ", " + col("modified_by", integer) + ", " +
                  col("checked_out_by", integer) + ", " + col("locked_by", integer) + ", " + col("rights", integer) +
                  ", " + col("crc_lo", integer) + ", " + col("crc_hi", integer) + ", " +
                  col("original_checksum", text) + ", " + col("defect", integer) + ", " + CountColumns(integer) + ", " +
                  KeywordListColumn(text) + ", " + col("checksum_recent", integer) + " DEFAULT 0"),
        // name_key is the case-folded link name: sibling names are unique without regard to case,
        // and children are listed in its order. container copies the object's kind, so walking
        // a tree reads only the container links.
        kSettledChecksumIndex,
        table("engine_links", col("folder", uuid) + ", " + col("object", uuid) + ", " + col("name", text) + ", " +
                                  col("name_key", text) + ", " + col("position", integer) + ", " +
                                  col("container", integer)),
        "CREATE UNIQUE INDEX engine_links_children ON engine_links (folder, name_key)",
        "CREATE INDEX engine_links_containers ON engine_links (folder, name_key) WHERE container = 1",
        "CREATE UNIQUE INDEX engine_links_of_object ON engine_links (object, position)",
        keyed("engine_object_keywords", col("object", uuid) + ", " + col("position", integer) + ", " +
                                            col("keyword", integer) + ", PRIMARY KEY (object, position)"),
        "CREATE INDEX engine_object_keywords_keyword ON engine_object_keywords (keyword, object)",
        keyed("engine_references",
              col("object", uuid) + ", " + col("referenced", uuid) + ", PRIMARY KEY (object, referenced)"),
        "CREATE INDEX engine_references_referenced ON engine_references (referenced)",
        table("engine_content", col("object", uuid) + ", " + col("unit", integer) + ", " + col("chunk", integer) +
                                    ", " + col("data", bytes) + ", PRIMARY KEY (object, unit, chunk)"),
    };
    // The first failure ends the run with the earlier statements still pending in the caller's
    // transaction, which therefore must not be committed after a false result.
    for (const auto& statement : statements) {
        if (!sql.Run(transaction, statement, {}, error))
            return false;
    }
    if (!CreateContentTables(transaction, sql, error) || !CreateVersionTables(transaction, sql, error) ||
        !CreateAddonTables(transaction, sql, error) || !ChecksumRuns::Create(transaction, sql, error))
        return false;
    // The row gets id 1, by which Upgrade and ReadServer look it up. Both id counters start at 1,
    // and disk_limit is not named, so it takes its default of 0. Writing kVersion marks the tables
    // as current, so Upgrade finds none of its versioned steps due.
    return sql.Run(transaction,
                   "INSERT INTO engine_server (id, schema_version, name, port, created, session_limit, next_session, "
                   "next_notification) VALUES (1, ?1, ?2, ?3, ?4, ?5, 1, 1)",
                   {StoreValue::Int64(kVersion), StoreValue::Text(serverName), StoreValue::Int64(port),
                    StoreValue::Int64(createdMs), StoreValue::Int64(kDefaultSessionLimit)},
                   error);
}

// GrantReader withholds exactly what is listed here and grants the rest, so a new column that
// readers must not see has to be entered under its table's name. The list is built on the first
// call and lives until the program ends, so the reference stays valid.
const std::vector<std::pair<std::string, std::vector<std::string>>>& EngineSchema::SecretColumns()
{
    static const std::vector<std::pair<std::string, std::vector<std::string>>> columns = {
        {"engine_users", {"password_hash", "password_sealed"}},
    };
    return columns;
}

// Grants broadly first and then narrows the tables of SecretColumns: SELECT on the whole schema,
// and for such a table a REVOKE followed by a GRANT of its other columns. PostgreSQL applies the
// schema-wide grant to the tables that exist at that moment, so this has to run after they are
// created, and again for tables made later.
bool EngineSchema::GrantReader(ITransaction& transaction, const EngineSql& sql, const std::string& schema,
                               const std::string& role, StoreError& error)
{
    std::int64_t roles = 0;
    bool found = false;
    if (!sql.ReadInt(transaction, "SELECT COUNT(*) FROM pg_roles WHERE rolname = ?1", {StoreValue::Text(role)}, roles,
                     found, error))
        return false;
    // A GRANT to a role that does not exist is an error in PostgreSQL and would spoil the whole
    // transaction, so the missing role is found by a count beforehand and treated as success.
    if (roles == 0)
        return true;
    const Dialect& dialect = sql.GetDialect();
    // The names are needed in two forms: quoted where they become part of a statement's text, and
    // plain where they are bound as values to compare with the catalogue's rows.
    const std::string quotedSchema = dialect.QuoteIdentifier(schema);
    const std::string quotedRole = dialect.QuoteIdentifier(role);
    if (!sql.Run(transaction, "GRANT USAGE ON SCHEMA " + quotedSchema + " TO " + quotedRole, {}, error) ||
        !sql.Run(transaction, "GRANT SELECT ON ALL TABLES IN SCHEMA " + quotedSchema + " TO " + quotedRole, {}, error))
        return false;
    // The column names are read from the database rather than from a list in the code, so the
    // grant matches the table as it stands, including columns that an upgrade appended.
    for (const auto& [table, secrets] : SecretColumns()) {
        std::unique_ptr<IStatement> columns =
            sql.Query(transaction,
                      "SELECT column_name::text FROM information_schema.columns WHERE table_schema = ?1 AND "
                      "table_name = ?2 ORDER BY ordinal_position",
                      {StoreValue::Text(schema), StoreValue::Text(table)}, error);
        if (!columns)
            return false;
        std::string readable;
        bool any = false;
        // Kept outside the loop, because after it the value tells a finished result from a failed
        // one. A failure must not pass for a short column list.
        EStepResult step = EStepResult::done;
        while ((step = columns->Step(error)) == EStepResult::row) {
            const std::string column = EngineSql::Text(*columns, 0);
            any = true;
            // For engine_users as Create makes it, the list becomes id, name, full_name, rights,
            // group_id and active, each quoted; password_hash and password_sealed are passed over.
            if (std::find(secrets.begin(), secrets.end(), column) == secrets.end())
                readable += (readable.empty() ? "" : ", ") + dialect.QuoteIdentifier(column);
        }
        if (step == EStepResult::error)
            return false;
        // No columns means that the schema has no such table, and a REVOKE on it would fail.
        if (!any)
            continue;
        // Taking back the table's SELECT takes back that of its columns too.
        const std::string quotedTable = quotedSchema + "." + dialect.QuoteIdentifier(table);
        // The REVOKE has to come first: run after the column grant, it would take that away again.
        // With an empty list the GRANT is left out, since an empty pair of brackets is no valid
        // column list, and the role then keeps no SELECT on the table.
        if (!sql.Run(transaction, "REVOKE SELECT ON " + quotedTable + " FROM " + quotedRole, {}, error) ||
            (!readable.empty() &&
             !sql.Run(transaction, "GRANT SELECT (" + readable + ") ON " + quotedTable + " TO " + quotedRole, {},
                      error)))
            return false;
    }
    return true;
}

// CreateStandardContent inserts the whole list, AddContainerTypes only the entries that
// IsContainerType accepts. A file type added here therefore does not reach an older server through
// AddContainerTypes. The ids become primary keys and must not repeat.
const std::vector<ObjectTypeRecord>& EngineSchema::StandardObjectTypes()
{
    static const std::vector<ObjectTypeRecord> types = {
        {ObjectRecord::kTypeFolder, "Folder"},
        {ObjectRecord::kTypeProject, "Project"},
        {47, "MATERIAL"},
        {48, "SCENE"},
        {49, "IMAGE"},
        {50, "GEOM"},
        {51, "FONT"},
        {148, "BASE_FONT"},
        {167, "SHARED_MEMORY_MAP"},
        {195, "AUDIO_CLIP"},
        {212, "MATERIAL_ADVANCED"},
        {248, "VIDEO_CLIP"},
        {256, "SUBSTANCE"},
        {274, "MATERIAL_DEFINITION"},
        {314, "FUSION_SHADER"},
    };
    return types;
}

// Works in two stages: it adds the columns that are missing, then recounts for the whole table.
// Since the UPDATE sets the counts from the rows instead of adding to them, a second run gives the
// same result.
bool EngineSchema::AddStoredCounts(ITransaction& transaction, const EngineSql& sql, StoreError& error)
{
    const std::string integer = sql.GetDialect().ColumnType(KezDbDB::eDataTypeInt64);
    for (const char* column : kCountColumns) {
        // Checked column by column, so a table that has some of the three gets just the rest.
        bool exists = false;
        if (!sql.ColumnExists(transaction, "engine_objects", column, exists, error))
            return false;
        if (exists)
            continue;
        if (!sql.Run(transaction, "ALTER TABLE engine_objects ADD COLUMN " + CountColumn(column, integer), {}, error))
            return false;
    }
    // COUNT yields 0 rather than NULL where nothing matches, which the NOT NULL columns need. An
    // object with two link rows that references three others and is referenced by none gets 2, 3
    // and 0.
    return sql.Run(transaction,
                   "UPDATE engine_objects SET "
                   "link_count = (SELECT COUNT(*) FROM engine_links l WHERE l.object = engine_objects.uuid), "
                   "reference_count = (SELECT COUNT(*) FROM engine_references r WHERE r.object = engine_objects.uuid), "
                   "referenced_count = (SELECT COUNT(*) FROM engine_references r "
                   "WHERE r.referenced = engine_objects.uuid)",
                   {}, error);
}

// Fills the list with the expression from FilePool::KeywordListOf, so that the format is defined
// in one place. The UPDATE runs even when the column was there already.
bool EngineSchema::AddKeywordLists(ITransaction& transaction, const EngineSql& sql, StoreError& error)
{
    bool exists = false;
    if (!sql.ColumnExists(transaction, "engine_objects", "keywords", exists, error))
        return false;
    if (!exists && !sql.Run(transaction,
                            "ALTER TABLE engine_objects ADD COLUMN " +
                                KeywordListColumn(sql.GetDialect().ColumnType(KezDbDB::eDataTypeText)),
                            {}, error))
        return false;
    // The WHERE clause spares the objects without keyword rows: a freshly added column already
    // holds the empty list for them.
    return sql.Run(
        transaction,
        "UPDATE engine_objects SET keywords = " + FilePool::KeywordListOf(sql.GetDialect(), "engine_objects.uuid") +
            " WHERE uuid IN (SELECT object FROM engine_object_keywords)",
        {}, error);
}

bool EngineSchema::AddContainerTypes(ITransaction& transaction, const EngineSql& sql, StoreError& error)
{
    for (const ObjectTypeRecord& type : StandardObjectTypes()) {
        // File types are skipped, so this leaves their rows as they are, whether present or not.
        if (!ObjectRecord::IsContainerType(static_cast<std::uint16_t>(type.id)))
            continue;
        // An id that already has a row keeps it with its name, and the statement then inserts
        // nothing and still succeeds. A plain INSERT would fail there on the primary key.
        if (!sql.Run(transaction,
                     "INSERT INTO engine_object_types (id, name) SELECT ?1, ?2 WHERE NOT EXISTS "
                     "(SELECT 1 FROM engine_object_types WHERE id = ?1)",
                     {StoreValue::Int64(type.id), StoreValue::Text(type.name)}, error))
            return false;
    }
    return true;
}

// Meant to run once per database: the plain INSERTs hit the primary key of engine_object_types
// when an id is there already, and the false result stops before the backup task is added.
bool EngineSchema::CreateStandardContent(ITransaction& transaction, const EngineSql& sql, int ownerId,
                                         std::int64_t createdSeconds, StoreError& error)
{
    for (const ObjectTypeRecord& type : StandardObjectTypes()) {
        if (!sql.Run(transaction, "INSERT INTO engine_object_types (id, name) VALUES (?1, ?2)",
                     {StoreValue::Int64(type.id), StoreValue::Text(type.name)}, error))
            return false;
    }
    return InsertJournalBackupTask(transaction, sql, ownerId, createdSeconds, error);
}

bool EngineSchema::InsertJournalBackupTask(ITransaction& transaction, const EngineSql& sql, int ownerId,
                                           std::int64_t createdSeconds, StoreError& error)
{
    constexpr std::int64_t kDay = 86400;
    // The division drops the time of day, and adding 1 moves on to the next midnight. For 100000
    // it gives 100000 / 86400 = 1, then 2 * 86400 = 172800. A time exactly at midnight moves on by
    // a whole day: 86400 also gives 172800, so the first run lies after the creation time.
    const std::int64_t firstRun = (createdSeconds / kDay + 1) * kDay;
    const Dialect& d = sql.GetDialect();
    const auto q = [&d](std::string_view name) { return d.QuoteIdentifier(name); };
    // The row UUID of a task is its TaskID. No end time: the task recurs for ever. It is a task
    // of the server's application, which the engine's task runner runs.
    const std::string insert = "INSERT INTO " + q("sys_Scheduler_Task") + " (" + q(Catalogue::kRowUuidColumn) + ", " +
                               q("TaskID") + ", " + q("StartDateTime") + ", " + q("EndDateTime") + ", " +
                               q("Interval") + ", " + q("CreationDate") + ", " + q("ModificationDate") + ", " +
                               q("OwnerID") + ", " + q("Note") + ", " + q("ApplicationID") + ", " + q("Host") + ", " +
                               q("Name") + ", " + q("Paused") + ", " + q("Cleanup") + ", " + q("Command") +
                               ") VALUES (?1, ?1, ?2, NULL, ?3, ?4, ?4, ?5, NULL, ?6, ?7, ?8, 0, 0, ?9)";
    // The values are bound by number, and two are used twice: ?1 fills the row UUID and the
    // TaskID, ?4 both the creation and the modification date. Adding a column means keeping the
    // numbers in the text in step with this list.
    return sql.Run(transaction, insert,
                   {StoreValue::Uuid(CUUID(kJournalBackupTaskId)), StoreValue::Time(CTimeVQZA(firstRun)),
                    StoreValue::Int64(kJournalBackupInterval), StoreValue::Time(CTimeVQZA(createdSeconds)),
                    StoreValue::Int64(ownerId), StoreValue::Uuid(CUUID(EngineJournal::kServerApplicationId)),
                    StoreValue::Text("localhost"), StoreValue::Text(kJournalBackupTaskName),
                    StoreValue::Text(JournalBackup::DefaultCommand())},
                   error);
}

// Looks in a read transaction, and opens a write transaction only when something is to be done, so
// a current server is not held up by the write lock. At most one of the two repairs applies, since
// an old row is also a row that is not missing.
bool EngineSchema::AddJournalBackupTask(IRelationalStore& store, const EngineSql& sql, int ownerId, StoreError& error)
{
    const Dialect& d = sql.GetDialect();
    const auto q = [&d](std::string_view name) { return d.QuoteIdentifier(name); };
    const std::string count = "SELECT COUNT(*) FROM " + q("sys_Scheduler_Task") + " WHERE " + q("TaskID") + " = ?1";
    // A row that an earlier engine made, for no application and without a command, becomes the
    // task the runner runs; a row edited since keeps what it holds.
    const std::string legacy = " AND " + q("ApplicationID") + " = ?2 AND " + q("Command") + " = ''";
    // The count alone uses ?1, and the legacy condition adds ?2. The UPDATE further down begins
    // its own values at ?3, so that it can append the same condition with the same numbers.
    const std::vector<StoreValue> parameters{StoreValue::Uuid(CUUID(kJournalBackupTaskId)), StoreValue::Uuid(CUUID())};
    // Sets both flags anew from the transaction it is given, so the second call replaces what the
    // first one found.
    const auto needed = [&](ITransaction& transaction, bool& missing, bool& old) {
        std::int64_t rows = 0;
        std::int64_t oldRows = 0;
        bool found = false;
        if (!sql.ReadInt(transaction, count, {parameters[0]}, rows, found, error) ||
            !sql.ReadInt(transaction, count + legacy, parameters, oldRows, found, error))
            return false;
        missing = rows == 0;
        old = oldRows != 0;
        return true;
    };
    bool missing = false;
    bool old = false;
    {
        // The block ends the read transaction before the write transaction is begun.
        std::unique_ptr<ITransaction> reading = store.Begin(ETransactionKind::read, error);
        if (!reading || !needed(*reading, missing, old))
            return false;
    }
    if (!missing && !old)
        return true;
    std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::write, error);
    // Asked again because another process may have added or converted the row between the two
    // transactions. Inserting on the strength of the first answer could then make a second task.
    if (!transaction || !needed(*transaction, missing, old))
        return false;
    // The current time takes the place of the server's creation time, so the first run falls on
    // the coming midnight and not on one long past.
    if (missing && !InsertJournalBackupTask(*transaction, sql, ownerId, CTimeVQZA::Now().GetTime(), error))
        return false;
    // The legacy condition is repeated in the WHERE clause, so only a row still without
    // application and command is changed. Start time, interval, owner and name are not in the SET
    // list and stay as they were.
    if (old && !sql.Run(*transaction,
                        "UPDATE " + q("sys_Scheduler_Task") + " SET " + q("ApplicationID") + " = ?3, " + q("Host") +
                            " = 'localhost', " + q("Command") + " = ?4 WHERE " + q("TaskID") + " = ?1" + legacy,
                        {parameters[0], parameters[1], StoreValue::Uuid(CUUID(EngineJournal::kServerApplicationId)),
                         StoreValue::Text(JournalBackup::DefaultCommand())},
                        error))
        return false;
    // Also reached when the second look found nothing left to do; the commit then closes a
    // transaction without changes.
    return transaction->Commit(error);
}

// Works in three stages: it reads the links, works out the new keys in memory, then writes those
// that changed. Collisions are settled before the first write, so the unique index on (folder,
// name_key) is not what detects them.
bool EngineSchema::RecomputeNameKeys(ITransaction& transaction, const EngineSql& sql, const std::string& location,
                                     StoreError& error)
{
    struct SLinkRow
    {
        CUUID folder;
        CUUID object;
        std::int64_t position = 0;
        std::string name;
        std::string oldKey;
        std::string newKey;
    };
    // The rows are collected first and the statement is closed with the block, so the updates
    // below do not change a table that is still being read.
    std::vector<SLinkRow> rows;
    {
        // The order decides who wins a collision: the link visited first keeps the plain key.
        // Object and position break ties between equal creation times, so the result does not
        // depend on the order of storage. The LEFT JOIN keeps links whose object has no row, so
        // their keys are recomputed as well.
        std::unique_ptr<IStatement> s =
            sql.Query(transaction,
                      "SELECT l.folder, l.object, l.position, l.name, l.name_key FROM engine_links l "
                      "LEFT JOIN engine_objects o ON o.uuid = l.object ORDER BY o.created, l.object, l.position",
                      {}, error);
        if (!s)
            return false;
        for (;;) {
            const EStepResult step = s->Step(error);
            if (step == EStepResult::error)
                return false;
            if (step != EStepResult::row)
                break;
            rows.push_back({EngineSql::Uuid(*s, 0),
                            EngineSql::Uuid(*s, 1),
                            EngineSql::Int(*s, 2),
                            EngineSql::Text(*s, 3),
                            EngineSql::Text(*s, 4),
                            {}});
        }
    }
    // (folder, key) -> the name that holds it.
    std::map<std::pair<std::string, std::string>, std::string> taken;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SLinkRow& row = rows[i];
        row.newKey = FilePool::NameKey(row.name);
        // emplace leaves an existing entry alone, so the iterator leads to the link visited
        // earlier, whose name goes into the report. The folder is part of the key because equal
        // names matter only among siblings.
        const auto [it, inserted] = taken.emplace(std::make_pair(row.folder.ToString(), row.newKey), row.name);
        if (!inserted) {
            kez::win::ReportFoldCollision(location, it->second, row.name);
            // The row number makes the key unique even when several siblings collide. If rows 2, 5
            // and 9 of a folder all fold to "abc", row 2 keeps "abc", row 5 gets "abc", 0xFF, "5",
            // and row 9 gets "abc", 0xFF, "9".
            row.newKey += '\xFF';
            row.newKey += std::to_string(i);
        }
    }
    // Through a key of 0xFE and the row's number first, so that no update meets a key that
    // another row still holds.
    const char* const update = "UPDATE engine_links SET name_key = ?1 WHERE object = ?2 AND position = ?3";
    // One pass would not do: if row 1 is to take the key that row 4 gives up later, the unique
    // index would refuse the first update. After pass 0 the changing rows hold temporary keys and
    // their old ones are free, so pass 1 can write the final keys in the same order.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const SLinkRow& row = rows[i];
            // Unchanged rows are left out of both passes. Their keys cannot be in the way, since
            // the new keys are already distinct within a folder and these rows hold theirs.
            if (row.newKey == row.oldKey)
                continue;
            // Row 7 passes through the byte 0xFE followed by "7". The number i is the row's index
            // in both passes, so the temporary keys differ from one another.
            const std::string key = pass == 0 ? '\xFE' + std::to_string(i) : row.newKey;
            if (!sql.Run(transaction, update,
                         {StoreValue::Text(key), StoreValue::Uuid(row.object), StoreValue::Int64(row.position)}, error))
                return false;
        }
    }
    return true;
}

namespace {

// Adds an integer column with a default of 0 to a table of a server made before it had one.
bool AddIntColumn(IRelationalStore& store, const EngineSql& sql, const std::string& table, const std::string& column,
                  StoreError& error)
{
    bool exists = false;
    {
        // The transaction ends with this block, on the early return too, so the write transaction
        // below does not start while the read is open.
        std::unique_ptr<ITransaction> reading = store.Begin(ETransactionKind::read, error);
        if (!reading || !sql.ColumnExists(*reading, table, column, exists, error))
            return false;
        if (exists)
            return true;
    }
    std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::write, error);
    // The column may have appeared since the read, through another process opening the same
    // server, and adding it twice would fail.
    if (!transaction || !sql.ColumnExists(*transaction, table, column, exists, error))
        return false;
    if (exists)
        return true;
    // The default gives existing rows their value, which NOT NULL demands. Table and column go
    // into the text unquoted, so callers must pass plain names, as AddLaterColumns does with its
    // literals.
    return sql.Run(*transaction,
                   "ALTER TABLE " + table + " ADD COLUMN " + column + " " +
                       sql.GetDialect().ColumnType(KezDbDB::eDataTypeInt64) + " NOT NULL DEFAULT 0",
                   {}, error) &&
           transaction->Commit(error);
}

// Servers made before the sessions kept their read position of the notification log get the
// column; their sessions start at 0 and write their position with their first heartbeat.
// Servers made before they had a disk limit get one of 0 (none). Sessions of servers made
// before they kept their connection get 0: each is a connection of its own.
bool AddLaterColumns(IRelationalStore& store, const EngineSql& sql, StoreError& error)
{
    // A call that finds its column missing commits it by itself, so after a failure the earlier
    // columns stay and the next opening goes on from there. The 0 in checksum_recent puts existing
    // files within the condition of the settled index, which is why the column has to be there
    // before AddChecksumIndexes runs.
    return AddIntColumn(store, sql, "engine_sessions", "read_position", error) &&
           AddIntColumn(store, sql, "engine_server", "disk_limit", error) &&
           AddIntColumn(store, sql, "engine_sessions", "connection_id", error) &&
           AddIntColumn(store, sql, "engine_objects", "checksum_recent", error);
}

} // namespace

// Leaves the settled index in place and the single one gone, whichever of the two it finds. It
// needs engine_objects.checksum_recent, which the settled index names in its condition.
bool EngineSchema::AddChecksumIndexes(IRelationalStore& store, const EngineSql& sql, StoreError& error)
{
    // The settled one there and the single one gone: nothing to do.
    const auto current = [&](ITransaction& transaction, bool& settled, bool& single) {
        return sql.IndexExists(transaction, kSettledChecksumIndexName, settled, error) &&
               sql.IndexExists(transaction, kSingleChecksumIndexName, single, error);
    };
    bool settled = false;
    bool single = false;
    {
        std::unique_ptr<ITransaction> reading = store.Begin(ETransactionKind::read, error);
        if (!reading || !current(*reading, settled, single))
            return false;
        if (settled && !single)
            return true;
    }
    std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::write, error);
    if (!transaction || !current(*transaction, settled, single))
        return false;
    if (settled && !single)
        return true;
    // Each part is skipped when its goal is already met: with neither index there it only creates,
    // with both it only drops, and with just the single one it does both. Creating and dropping
    // share one transaction, so no committed state lacks both.
    return (settled || sql.Run(*transaction, kSettledChecksumIndex, {}, error)) &&
           (!single || sql.Run(*transaction, std::string("DROP INDEX ") + kSingleChecksumIndexName, {}, error)) &&
           transaction->Commit(error);
}

// Works in two parts: additions that are checked by looking for the table, column or index itself,
// then steps chosen by the stored version number. The second part shares one write transaction
// with the update of that number.
bool EngineSchema::Upgrade(IRelationalStore& store, const EngineSql& sql, const std::string& location,
                           StoreError& error)
{
    // The version of the server row, 0 when there is none (ReadServer tells then).
    const auto versionIn = [&](ITransaction& transaction, std::int64_t& version) {
        // Set anew on each call, as the lambda runs twice on the same variable and must not leave
        // the first reading in it.
        version = 0;
        bool found = false;
        // The table is looked for first, because selecting from one that is not there would be an
        // error, whereas a database without a server is left for ReadServer to judge.
        if (!sql.TableExists(transaction, "engine_server", found, error))
            return false;
        if (!found)
            return true;
        return sql.ReadInt(transaction, "SELECT schema_version FROM engine_server WHERE id = 1", {}, version, found,
                           error);
    };
    std::int64_t version = 0;
    {
        // Read first, so that opening a current server never waits for the write lock.
        std::unique_ptr<ITransaction> reading = store.Begin(ETransactionKind::read, error);
        if (!reading || !versionIn(*reading, version))
            return false;
    }
    // These run for a server already at kVersion too, since their additions do not show in the
    // version number. They come before the versioned steps, so those find the later columns in
    // place, and they commit on their own, so they remain when a later step fails.
    if (version != 0 && (!AddLaterColumns(store, sql, error) || !AddVersionTables(store, sql, error) ||
                         !AddAddonTables(store, sql, error) || !AddChecksumIndexes(store, sql, error)))
        return false;
    // True for 3 to 8. A current server (9), a missing one (0) and numbers outside that range get
    // no versioned step.
    const auto upgradable = [](std::int64_t v) { return v >= kNarrowFoldVersion && v < kVersion; };
    if (!upgradable(version))
        return true;
    // Another process may have upgraded it in between.
    std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::write, error);
    // The version is read again under the write transaction, and the steps below go by this second
    // value.
    if (!transaction || !versionIn(*transaction, version))
        return false;
    if (!upgradable(version))
        return true;
    // The steps are cumulative and run oldest first. Each later comparison names the version after
    // the last one that needs the step, so "< kNoStoredCountsVersion" (6) covers 3, 4 and 5. A
    // server of version 6 skips the first three and gets the stored counts, the keyword lists and
    // the checksum runs; one of version 3 gets the lot.
    if (version == kNarrowFoldVersion && !RecomputeNameKeys(*transaction, sql, location, error))
        return false;
    if (version < kNoContainerTypesVersion && !UpgradeContent(*transaction, sql, error))
        return false;
    if (version < kNoStoredCountsVersion && !AddContainerTypes(*transaction, sql, error))
        return false;
    if (version < kNoKeywordListVersion && !AddStoredCounts(*transaction, sql, error))
        return false;
    if (version < kRecentChecksumIndexVersion && !AddKeywordLists(*transaction, sql, error))
        return false;
    // The new number is written last and commits together with the steps, so a server whose
    // upgrade failed keeps its old number and is taken up again at the next opening.
    return ChecksumRuns::AddToServer(*transaction, sql, error) &&
           sql.Run(*transaction, "UPDATE engine_server SET schema_version = ?1 WHERE id = 1",
                   {StoreValue::Int64(kVersion)}, error) &&
           transaction->Commit(error);
}

// Checks the row before it hands anything out: serverName, port and createdMs are assigned only
// after the last check, so on failure the caller's values are unchanged.
bool EngineSchema::ReadServer(ITransaction& transaction, const EngineSql& sql, std::string& serverName,
                              std::uint16_t& port, std::int64_t& createdMs, StoreError& error)
{
    bool exists = false;
    if (!sql.TableExists(transaction, "engine_server", exists, error))
        return false;
    if (!exists)
        return error.Set(EStoreCode::wrongVersion, "the database is no server of this engine");
    std::unique_ptr<IStatement> statement =
        sql.Query(transaction, "SELECT schema_version, name, port, created FROM engine_server WHERE id = 1", {}, error);
    if (!statement)
        return false;
    const EStepResult step = statement->Step(error);
    if (step == EStepResult::error)
        return false;
    // An engine_server table without row 1 counts as damage, unlike a missing table, which means
    // that the database belongs to something else.
    if (step != EStepResult::row)
        return error.Set(EStoreCode::damaged, "the server row is missing");
    // Older servers differ in what Upgrade brings up to date.
    const std::int64_t version = EngineSql::Int(*statement, 0);
    // Accepts 3 to 9, so a server can be read before Upgrade has run as well as after it. The four
    // columns selected here must therefore exist in each of those versions.
    if (version < kNarrowFoldVersion || version > kVersion)
        return error.Set(EStoreCode::wrongVersion, "the server was made by another version of the engine");
    const std::int64_t storedPort = EngineSql::Int(*statement, 2);
    // The range is checked on the 64-bit value, because the cast below would hide an error: 65536
    // would turn into 0 and 65537 into port 1.
    if (storedPort <= 0 || storedPort > 65535)
        return error.Set(EStoreCode::damaged, "the server row holds a bad port");
    serverName = EngineSql::Text(*statement, 1);
    port = static_cast<std::uint16_t>(storedPort);
    createdMs = EngineSql::Int(*statement, 3);
    return true;
}

} // namespace kez::engine
