/*
 * Builds the CREATE statements of the content, version and add-on tables with the column types of
 * the current dialect and runs them through EngineSql. The Create functions and UpgradeContent
 * work inside the caller's transaction and leave the commit to the caller. AddVersionTables and
 * AddAddonTables go through AddTablesOnce instead, which opens its own transactions, creates the
 * group when its probe table is absent, and commits. One table stands for its whole group there,
 * which holds because the group is committed together.
 */
#include "base/platform/dbcommon/DataTypes.h"
#include "base/platform/engine/core/EngineSchema.h"

#include <string>
#include <vector>

// The tables of content units and what goes with them, kept apart from the rest of the schema.
//   engine_units            (object, unit): flag, fragments, size, tokens; data units are numbered
//                           from 0 as in engine_content; the version unit is never stored
//   engine_unit_attributes  (object, unit, position): the unit's attribute texts
//   engine_version_tags     (object): the version tag; a text is missing when its has_ column is 0
//   engine_history          (object, position): the stored history, oldest first
//   engine_pictures         (object, kind): icon (0) and preview (1)

namespace kez::engine {

namespace {

// Every primary key here starts with object, so the rows of one object can be found by the front
// of the key. Where position is part of the key, a second row for the same place is refused.
std::vector<std::string> ContentTableStatements(const EngineSql& sql)
{
    const SchemaText schema(sql.GetDialect());
    // These refer into schema, so it has to live until the list below is built; the returned
    // strings own their text.
    const std::string &integer = schema.integer, &text = schema.text, &uuid = schema.uuid, &bytes = schema.bytes;
    const auto table = [&schema](const std::string& name, const std::string& columns) {
        return schema.Table(name, columns);
    };
    const auto col = &SchemaText::Column;
    return {
        table("engine_units", col("object", uuid) + ", " + col("unit", integer) + ", " + col("flag", integer) + ", " +
                                  col("fragments", integer) + ", " + col("size", integer) + ", " +
                                  col("tokens", integer) + ", PRIMARY KEY (object, unit)"),
        table("engine_unit_attributes", col("object", uuid) + ", " + col("unit", integer) + ", " +
                                            col("position", integer) + ", " + col("text", text) +
                                            ", PRIMARY KEY (object, unit, position)"),
        table("engine_version_tags", col("object", uuid) + " PRIMARY KEY, " + col("has_app_name", integer) + ", " +
                                         col("app_name", text) + ", " + col("app_version", text) + ", " +
                                         col("dbi_version", text) + ", " + col("has_sys_name", integer) + ", " +
                                         col("sys_name", text) + ", " + col("sys_version", text) + ", " +
                                         col("has_extra", integer) + ", " + col("extra", text)),
        table("engine_history", col("object", uuid) + ", " + col("position", integer) + ", " + col("time", integer) +
                                    ", " + col("serial0", integer) + ", " + col("serial1", integer) + ", " +
                                    col("user_id", integer) + ", " + col("changes", integer) + ", " +
                                    col("extra", text) + ", PRIMARY KEY (object, position)"),
        table("engine_pictures", col("object", uuid) + ", " + col("kind", integer) + ", " + col("width", integer) +
                                     ", " + col("height", integer) + ", " + col("bits", integer) + ", " +
                                     col("pixels", bytes) + ", PRIMARY KEY (object, kind)"),
    };
}

} // namespace

// Stops at the first statement that fails. The caller must not commit after false: engine_units is
// made first, and once it is there UpgradeContent takes the other four tables as present too.
bool EngineSchema::CreateContentTables(ITransaction& transaction, const EngineSql& sql, StoreError& error)
{
    for (const std::string& statement : ContentTableStatements(sql)) {
        if (!sql.Run(transaction, statement, {}, error))
            return false;
    }
    return true;
}

// Gives objects stored before engine_units existed their row in it, computed from engine_content.
// An object of 150000 bytes with three chunk rows for unit 0 gets unit 0, flag 0, fragments 3,
// size 150000, tokens 0. An object without chunks of unit 0 gets no row. NOT EXISTS leaves out
// objects that already have any unit row, so running this again adds nothing for them and never
// overwrites their values.
bool EngineSchema::UpgradeContent(ITransaction& transaction, const EngineSql& sql, StoreError& error)
{
    bool exists = false;
    if (!sql.TableExists(transaction, "engine_units", exists, error))
        return false;
    // The INSERT below runs whether or not the tables were just made, so objects still lacking
    // unit rows are also filled in on a database that already has the tables.
    if (!exists && !CreateContentTables(transaction, sql, error))
        return false;
    // The old content: unit 0 of the file, as many chunks as stored, the file's size.
    return sql.Run(transaction,
                   "INSERT INTO engine_units (object, unit, flag, fragments, size, tokens) "
                   "SELECT c.object, 0, 0, COUNT(*), o.size, 0 FROM engine_content c "
                   "JOIN engine_objects o ON o.uuid = c.object WHERE c.unit = 0 AND NOT EXISTS "
                   "(SELECT 1 FROM engine_units u WHERE u.object = c.object) GROUP BY c.object, o.size",
                   {}, error);
}

} // namespace kez::engine

namespace kez::engine {

namespace {

// The unit and attribute tables repeat the columns of their engine_units and
// engine_unit_attributes counterparts with version added to the key, so one object can keep rows
// for several versions side by side. A column added to one of a pair probably concerns the other.
std::vector<std::string> VersionTableStatements(const EngineSql& sql)
{
    const SchemaText schema(sql.GetDialect());
    const std::string &integer = schema.integer, &text = schema.text, &uuid = schema.uuid, &bytes = schema.bytes;
    const auto table = [&schema](const std::string& name, const std::string& columns) {
        return schema.Table(name, columns);
    };
    const auto col = &SchemaText::Column;
    // The two columns that open all four tables. The text ends with a separator, so the next
    // column is appended directly.
    const std::string key = col("object", uuid) + ", " + col("version", integer) + ", ";
    return {
        table("engine_content_versions", key + col("size", integer) + ", " + col("crc_lo", integer) + ", " +
                                             col("crc_hi", integer) + ", " + col("original_checksum", text) + ", " +
                                             col("modified", integer) + ", " + col("modified_by", integer) +
                                             ", PRIMARY KEY (object, version)"),
        table("engine_version_units", key + col("unit", integer) + ", " + col("flag", integer) + ", " +
                                          col("fragments", integer) + ", " + col("size", integer) + ", " +
                                          col("tokens", integer) + ", PRIMARY KEY (object, version, unit)"),
        table("engine_version_unit_attributes", key + col("unit", integer) + ", " + col("position", integer) + ", " +
                                                    col("text", text) +
                                                    ", PRIMARY KEY (object, version, unit, position)"),
        table("engine_version_chunks", key + col("unit", integer) + ", " + col("chunk", integer) + ", " +
                                           col("data", bytes) + ", PRIMARY KEY (object, version, unit, chunk)"),
    };
}

} // namespace

// As with the content tables, a failure must not be followed by a commit: engine_content_versions
// comes first in the list and is the table AddVersionTables probes, so a partly made group would
// pass for a complete one.
bool EngineSchema::CreateVersionTables(ITransaction& transaction, const EngineSql& sql, StoreError& error)
{
    for (const std::string& statement : VersionTableStatements(sql)) {
        if (!sql.Run(transaction, statement, {}, error))
            return false;
    }
    return true;
}

// Looks for probe twice, in a read transaction and again in a write transaction, and calls create
// only if both find nothing. The probe has to be a table that create makes; otherwise create would
// run again at each call.
bool EngineSchema::AddTablesOnce(IRelationalStore& store, const EngineSql& sql, std::string_view probe,
                                 const std::function<bool(ITransaction&)>& create, StoreError& error)
{
    // The braces below destroy the read transaction before the write one begins, so this call
    // never holds both at once.
    bool found = false;
    {
        // Read first, so that opening a server that has them never waits for the write lock.
        std::unique_ptr<ITransaction> reading = store.Begin(ETransactionKind::read, error);
        if (!reading || !sql.TableExists(*reading, probe, found, error))
            return false;
        if (found)
            return true;
    }
    // Another process may have made them in between.
    std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::write, error);
    // When two processes both found nothing above, the one that gets to write second sees the
    // first one's tables here and leaves without creating them again.
    if (!transaction || !sql.TableExists(*transaction, probe, found, error))
        return false;
    if (found)
        return true;
    // The commit is reached only if create succeeded, so a group that failed halfway is not
    // committed.
    return create(*transaction) && transaction->Commit(error);
}

// The table comes first because both indexes are built on it. The index statements have no IF NOT
// EXISTS, so a second run on the same database fails; AddAddonTables guards against that with its
// probe.
bool EngineSchema::CreateAddonTables(ITransaction& transaction, const EngineSql& sql, StoreError& error)
{
    const SchemaText schema(sql.GetDialect());
    const auto col = &SchemaText::Column;
    // row: the row UUID of the add-on's "sys_AddOn" row.
    return sql.Run(transaction,
                   schema.Table("engine_addon_values",
                                col("row", schema.uuid) + " PRIMARY KEY, " + col("object", schema.uuid) + ", " +
                                    col("template", schema.uuid) + ", " + col("data", schema.text)),
                   {}, error) &&
           sql.Run(transaction, "CREATE INDEX engine_addon_values_object ON engine_addon_values (object)", {}, error) &&
           sql.Run(transaction, "CREATE INDEX engine_addon_values_template ON engine_addon_values (template)", {},
                   error);
}

// The lambda captures by reference, which is enough because AddTablesOnce calls it before
// returning. Failures of create and of the probing land in the same error.
bool EngineSchema::AddAddonTables(IRelationalStore& store, const EngineSql& sql, StoreError& error)
{
    return AddTablesOnce(
        store, sql, "engine_addon_values",
        [&](ITransaction& transaction) { return CreateAddonTables(transaction, sql, error); }, error);
}

bool EngineSchema::AddVersionTables(IRelationalStore& store, const EngineSql& sql, StoreError& error)
{
    return AddTablesOnce(
        store, sql, "engine_content_versions",
        [&](ITransaction& transaction) { return CreateVersionTables(transaction, sql, error); }, error);
}

} // namespace kez::engine
