/*
 * Moves templates, template groups and the add-ons of objects between their C++ forms and their
 * table rows, and appends a notification to the caller's list for the row changes it makes. The
 * writers for groups and add-ons read the stored set, compare it with the wanted one and touch
 * only the rows that differ. An add-on is spread over two tables that share a row UUID, so both
 * are written and deleted together. Everything runs in the caller's transaction and nothing here
 * commits: a false result can follow statements that already ran and notes already added, so
 * neither may be used after it.
 */
#include "base/platform/engine/core/AddonStore.h"

#include "base/platform/dbcommon/VQZAddonEnums.h"
#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/platform/win/Uuid.h"

#include <map>

namespace kez::engine {

namespace {
// UpdateTemplate pairs these names by index with its array of changed flags, so both must list the
// same columns in the same order.
const char* const kTemplateColumns[] = {"Name",       "SortID",     "StageID", "TypeID",
                                        "ModifiedBy", "ModifiedAt", "Data",    "GroupID"};

// A null id is stored as SQL NULL, not as a UUID of zeros. The search for ungrouped templates in
// WriteGroups depends on it, since it takes a GroupID that is not NULL to name a group.
StoreValue OptionalUuid(const CUUID& id)
{
    if (id.IsNull())
        return StoreValue::Null();
    return StoreValue::Uuid(id);
}

// A column of the catalogue's tables, whose names keep their case (a backend may fold the case
// of names that are not quoted).
std::string Q(const Dialect& d, const char* name)
{
    return d.QuoteIdentifier(name);
}

// Any status of UuidCreate other than RPC_S_OK gives the null id, which the caller has to test for
// before using it as a row key.
CUUID NewRowUuid()
{
    UUID fresh{};
    if (UuidCreate(&fresh) != RPC_S_OK)
        return {};
    return CUUID(fresh);
}
} // namespace

// The result of the lookup is dereferenced without a test, so name must be one of the system
// tables.
const CatalogueTable& AddonStore::Table(const char* name) const
{
    // The system tables are part of every server's catalogue (Catalogue::Open checks them).
    return *m_catalogue.FindTableByName(name);
}

// An unknown column gives the null UUID and no error, whereas the table must exist.
CUUID AddonStore::ColumnId(const char* table, const char* column) const
{
    const CatalogueColumn* found = Table(table).FindColumnByName(column);
    return found != nullptr ? found->uuid : CUUID();
}

// Without a column the notification carries a null column id, the form used for new and deleted
// rows. Updates name one column per note. Each note also carries the session the store was made
// for.
void AddonStore::Note(Notes& notes, int kind, const char* table, const CUUID& row, const char* column) const
{
    notes.push_back(Notification::Update(kind, Table(table).uuid, column != nullptr ? ColumnId(table, column) : CUUID(),
                                         row, m_origin));
}

// The columns are copied before the XML is written, so after a false result row is already partly
// overwritten and its data must not be used.
bool AddonStore::MakeTemplateRow(const CVQZTemplate& source, STemplateRow& row)
{
    row.id = source.GetID();
    row.name = source.GetName();
    row.sortId = source.GetSortID();
    row.stage = source.GetStage();
    row.type = source.GetType();
    row.modifiedBy = source.GetValues().GetModifiedBy();
    row.modifiedAt = source.GetValues().GetModifiedAt().GetTime();
    row.group = source.GetGroupID();
    return CVQZAddonXML::GetTemplateXML(source, row.data, false) == NVQZAddons::eErrorSuccess;
}

// The columns go in through the constructor, then the XML is read into the same object. The work
// is done on a local template, so target keeps its old value when the XML cannot be read. SortID
// is narrowed to 32 bits and ModifiedBy to 16, so only values in those ranges come back unchanged.
bool AddonStore::ReadTemplateRow(const STemplateRow& row, CVQZTemplate& target)
{
    CVQZTemplate read(row.id, row.name, static_cast<std::int32_t>(row.sortId),
                      static_cast<NVQZAddons::EVStage>(row.stage), static_cast<NVQZAddons::EVTemplateType>(row.type),
                      CTimeVQZA(row.modifiedAt), static_cast<std::int16_t>(row.modifiedBy), std::string(), row.group,
                      false, false, CVQZTemplateData());
    if (CVQZAddonXML::GetTemplate(read, row.data, false, false, nullptr) != NVQZAddons::eErrorSuccess)
        return false;
    target = std::move(read);
    return true;
}

// The row is emptied first and filled only when the query delivers one, so callers must look at
// row as well as at the result. WriteGroups does so and skips an id whose row is empty.
bool AddonStore::ReadTemplate(ITransaction& transaction, const CUUID& id, std::optional<STemplateRow>& row,
                              StoreError& error) const
{
    row.reset();
    const Dialect& d = m_sql.GetDialect();
    const std::string sql = "SELECT " + Q(d, "Name") + ", " + Q(d, "SortID") + ", " + Q(d, "StageID") + ", " +
                            Q(d, "TypeID") + ", " + Q(d, "ModifiedBy") + ", " + Q(d, "ModifiedAt") + ", " +
                            Q(d, "Data") + ", " + Q(d, "GroupID") + " FROM " + d.QuoteIdentifier(kTemplateTable) +
                            " WHERE " + d.QuoteIdentifier(Catalogue::kRowUuidColumn) + " = ?1";
    return m_sql.ReadRow(transaction, sql, {StoreValue::Uuid(id)}, error, [&](const IStatement& statement) {
        STemplateRow read;
        read.id = id;
        // The indexes 0 to 7 follow the order of the SELECT list above; a column added there in
        // the middle shifts the later ones.
        read.name = EngineSql::Text(statement, 0);
        read.sortId = EngineSql::Int(statement, 1);
        read.stage = EngineSql::Int(statement, 2);
        read.type = EngineSql::Int(statement, 3);
        read.modifiedBy = EngineSql::Int(statement, 4);
        read.modifiedAt = EngineSql::Int(statement, 5);
        read.data = EngineSql::Text(statement, 6);
        read.group = EngineSql::Uuid(statement, 7);
        row = std::move(read);
        return true;
    });
}

// The template named by except is left out of the count, so saving a template under the name it
// already has does not find itself. On failure taken is not assigned.
bool AddonStore::TemplateNameTaken(ITransaction& transaction, const std::string& name, const CUUID& except, bool& taken,
                                   StoreError& error) const
{
    const Dialect& d = m_sql.GetDialect();
    std::int64_t count = 0;
    bool found = false;
    if (!m_sql.ReadInt(transaction,
                       "SELECT COUNT(*) FROM " + d.QuoteIdentifier(kTemplateTable) + " WHERE " + Q(d, "Name") +
                           " = ?1 AND " + d.QuoteIdentifier(Catalogue::kRowUuidColumn) + " <> ?2",
                       {StoreValue::Text(name), StoreValue::Uuid(except)}, count, found, error))
        return false;
    taken = count > 0;
    return true;
}

// The row UUID is the template's own id, not a fresh one. A new row gets a single note without a
// column, however many columns it fills, and AdvancedInfo starts as NULL.
bool AddonStore::InsertTemplate(ITransaction& transaction, const STemplateRow& row, Notes& notes,
                                StoreError& error) const
{
    const Dialect& d = m_sql.GetDialect();
    const std::string sql = "INSERT INTO " + d.QuoteIdentifier(kTemplateTable) + " (" +
                            d.QuoteIdentifier(Catalogue::kRowUuidColumn) + ", " + Q(d, "Name") + ", " + Q(d, "SortID") +
                            ", " + Q(d, "StageID") + ", " + Q(d, "TypeID") + ", " + Q(d, "ModifiedBy") + ", " +
                            Q(d, "ModifiedAt") + ", " + Q(d, "Data") + ", " + Q(d, "GroupID") + ", " +
                            Q(d, "AdvancedInfo") +
                            ") "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, NULL)";
    if (!m_sql.Run(transaction, sql,
                   {StoreValue::Uuid(row.id), StoreValue::Text(row.name), StoreValue::Int64(row.sortId),
                    StoreValue::Int64(row.stage), StoreValue::Int64(row.type), StoreValue::Int64(row.modifiedBy),
                    StoreValue::Time(CTimeVQZA(row.modifiedAt)), StoreValue::Text(row.data), OptionalUuid(row.group)},
                   error))
        return false;
    Note(notes, Notification::kRowNew, kTemplateTable, row.id);
    return true;
}

// Writes all eight columns whether or not they changed, to the row of before.id; after.id is not
// looked at. Since the notes come from comparing the two arguments, before has to be the row as it
// is stored, or the notes would not match what changed. Equal rows still run the UPDATE but add no
// note.
bool AddonStore::UpdateTemplate(ITransaction& transaction, const STemplateRow& before, const STemplateRow& after,
                                Notes& notes, StoreError& error) const
{
    const bool changed[] = {before.name != after.name,
                            before.sortId != after.sortId,
                            before.stage != after.stage,
                            before.type != after.type,
                            before.modifiedBy != after.modifiedBy,
                            before.modifiedAt != after.modifiedAt,
                            before.data != after.data,
                            before.group != after.group};
    const Dialect& d = m_sql.GetDialect();
    const std::string sql = "UPDATE " + d.QuoteIdentifier(kTemplateTable) + " SET " + Q(d, "Name") + " = ?2, " +
                            Q(d, "SortID") + " = ?3, " + Q(d, "StageID") + " = ?4, " + Q(d, "TypeID") + " = ?5, " +
                            Q(d, "ModifiedBy") + " = ?6, " + Q(d, "ModifiedAt") + " = ?7, " + Q(d, "Data") + " = ?8, " +
                            Q(d, "GroupID") + " = ?9 WHERE " + d.QuoteIdentifier(Catalogue::kRowUuidColumn) + " = ?1";
    if (!m_sql.Run(transaction, sql,
                   {StoreValue::Uuid(before.id), StoreValue::Text(after.name), StoreValue::Int64(after.sortId),
                    StoreValue::Int64(after.stage), StoreValue::Int64(after.type), StoreValue::Int64(after.modifiedBy),
                    StoreValue::Time(CTimeVQZA(after.modifiedAt)), StoreValue::Text(after.data),
                    OptionalUuid(after.group)},
                   error))
        return false;
    // One note per changed column: ungrouping a template whose XML is rewritten as well sets
    // changed[6] and changed[7], which gives one note for Data and one for GroupID.
    for (std::size_t i = 0; i < std::size(kTemplateColumns); ++i) {
        if (changed[i])
            Note(notes, Notification::kRowUpdate, kTemplateTable, before.id, kTemplateColumns[i]);
    }
    return true;
}

// Deleting an id that has no row succeeds without a note. The add-ons made from the template stay;
// DeleteAddonsOfTemplate removes those.
bool AddonStore::DeleteTemplate(ITransaction& transaction, const CUUID& id, Notes& notes, StoreError& error) const
{
    const Dialect& d = m_sql.GetDialect();
    std::int64_t changed = 0;
    if (!m_sql.Run(transaction,
                   "DELETE FROM " + d.QuoteIdentifier(kTemplateTable) + " WHERE " +
                       d.QuoteIdentifier(Catalogue::kRowUuidColumn) + " = ?1",
                   {StoreValue::Uuid(id)}, error, &changed))
        return false;
    if (changed > 0)
        Note(notes, Notification::kRowDelete, kTemplateTable, id);
    return true;
}

// The query sets no order, so callers must not rely on one. If reading breaks off, groups may hold
// the part read so far.
bool AddonStore::ReadGroups(ITransaction& transaction, std::vector<CVQZTemplateGroup>& groups, StoreError& error) const
{
    groups.clear();
    const Dialect& d = m_sql.GetDialect();
    std::unique_ptr<IStatement> statement =
        m_sql.Query(transaction,
                    "SELECT " + d.QuoteIdentifier(Catalogue::kRowUuidColumn) + ", " + Q(d, "GroupName") + ", " +
                        Q(d, "GroupSortID") + ", " + Q(d, "ParentID") + " FROM " + d.QuoteIdentifier(kGroupTable),
                    {}, error);
    return statement && statement->ForEachRow(error, [&](const IStatement& row) {
        groups.emplace_back(EngineSql::Uuid(row, 0), EngineSql::Text(row, 1),
                            static_cast<std::int32_t>(EngineSql::Int(row, 2)), EngineSql::Uuid(row, 3));
        return true;
    });
}

// As in TemplateNameTaken, a missing row is an answer and not an error: exists becomes false and
// the result is true.
bool AddonStore::GroupExists(ITransaction& transaction, const CUUID& id, bool& exists, StoreError& error) const
{
    const Dialect& d = m_sql.GetDialect();
    std::int64_t count = 0;
    bool found = false;
    if (!m_sql.ReadInt(transaction,
                       "SELECT COUNT(*) FROM " + d.QuoteIdentifier(kGroupTable) + " WHERE " +
                           d.QuoteIdentifier(Catalogue::kRowUuidColumn) + " = ?1",
                       {StoreValue::Uuid(id)}, count, found, error))
        return false;
    exists = count > 0;
    return true;
}

// Works on the difference by id. With A and B stored and B and C wanted, A is deleted, B is
// updated if it differs, and C is inserted. Templates are handled last, when the group table has
// its final content. Parent ids are written as given, without a check that the parent is among the
// groups.
bool AddonStore::WriteGroups(ITransaction& transaction, const std::vector<CVQZTemplateGroup>& groups, Notes& notes,
                             StoreError& error) const
{
    std::vector<CVQZTemplateGroup> stored;
    if (!ReadGroups(transaction, stored, error))
        return false;
    std::map<CUUID, CVQZTemplateGroup> wanted;
    // When an id occurs twice, emplace keeps the first group and drops the later one, so no row
    // key is inserted twice.
    for (const CVQZTemplateGroup& group : groups)
        wanted.emplace(group.GetID(), group);
    const Dialect& d = m_sql.GetDialect();
    const std::string table = d.QuoteIdentifier(kGroupTable);
    const std::string key = d.QuoteIdentifier(Catalogue::kRowUuidColumn);

    for (const CVQZTemplateGroup& old : stored) {
        const auto it = wanted.find(old.GetID());
        if (it == wanted.end()) {
            if (!m_sql.Run(transaction, "DELETE FROM " + table + " WHERE " + key + " = ?1",
                           {StoreValue::Uuid(old.GetID())}, error))
                return false;
            Note(notes, Notification::kRowDelete, kGroupTable, old.GetID());
            continue;
        }
        const CVQZTemplateGroup& now = it->second;
        if (!(now == old)) {
            if (!m_sql.Run(transaction,
                           "UPDATE " + table + " SET " + Q(d, "GroupName") + " = ?2, " + Q(d, "GroupSortID") +
                               " = ?3, " + Q(d, "ParentID") + " = ?4 WHERE " + key + " = ?1",
                           {StoreValue::Uuid(old.GetID()), StoreValue::Text(now.GetName()),
                            StoreValue::Int64(now.GetSortID()), OptionalUuid(now.GetParentID())},
                           error))
                return false;
            // The UPDATE sets all three columns, but only those whose value differs are noted.
            if (now.GetName() != old.GetName())
                Note(notes, Notification::kRowUpdate, kGroupTable, old.GetID(), "GroupName");
            if (now.GetSortID() != old.GetSortID())
                Note(notes, Notification::kRowUpdate, kGroupTable, old.GetID(), "GroupSortID");
            if (now.GetParentID() != old.GetParentID())
                Note(notes, Notification::kRowUpdate, kGroupTable, old.GetID(), "ParentID");
        }
        // What is left in the map after the loop has no stored row and is inserted below. The
        // erase comes last because now refers to the entry it destroys.
        wanted.erase(it);
    }
    for (const auto& [id, group] : wanted) {
        // ?1 is used twice: the row UUID and the GroupID column hold the same id.
        if (!m_sql.Run(transaction,
                       "INSERT INTO " + table + " (" + key + ", " + Q(d, "GroupID") + ", " + Q(d, "GroupName") + ", " +
                           Q(d, "GroupSortID") + ", " + Q(d, "ParentID") + ") VALUES (?1, ?1, ?2, ?3, ?4)",
                       {StoreValue::Uuid(id), StoreValue::Text(group.GetName()), StoreValue::Int64(group.GetSortID()),
                        OptionalUuid(group.GetParentID())},
                       error))
            return false;
        Note(notes, Notification::kRowNew, kGroupTable, id);
    }

    // Templates of groups that went are ungrouped.
    std::vector<CUUID> orphans;
    {
        // Finds any template whose group has no row, also one left from earlier, not only those of
        // groups deleted above. It runs after the inserts, so a template that names a group just
        // added keeps it. The ids are collected first and the block ends the statement, so the
        // table is not updated while it is still being read.
        std::unique_ptr<IStatement> statement = m_sql.Query(
            transaction,
            "SELECT " + d.QuoteIdentifier(Catalogue::kRowUuidColumn) + " FROM " + d.QuoteIdentifier(kTemplateTable) +
                " t WHERE " + Q(d, "GroupID") + " IS NOT NULL AND NOT EXISTS " + "(SELECT 1 FROM " + table +
                " g WHERE g." + key + " = t." + Q(d, "GroupID") + ")",
            {}, error);
        if (!statement || !statement->ForEachRow(error, [&](const IStatement& row) {
                orphans.push_back(EngineSql::Uuid(row, 0));
                return true;
            }))
            return false;
    }
    for (const CUUID& id : orphans) {
        std::optional<STemplateRow> before;
        if (!ReadTemplate(transaction, id, before, error))
            return false;
        if (!before)
            continue;
        // The full stored row is the starting point because UpdateTemplate writes every column;
        // one left at its default here would overwrite the stored value.
        STemplateRow after = *before;
        after.group = CUUID();
        // A template whose XML no longer reads keeps it; the column is what the consoles group by.
        CVQZTemplate read;
        if (ReadTemplateRow(*before, read)) {
            read.GetValues().SetGroupID(CUUID());
            STemplateRow written;
            // Only the XML is taken from written. The other columns keep their stored 64-bit
            // values instead of those that passed through the narrower types of the template.
            if (MakeTemplateRow(read, written))
                after.data = written.data;
        }
        if (!UpdateTemplate(transaction, *before, after, notes, error))
            return false;
    }
    return true;
}

// The inner join returns an add-on only when both of its rows exist. The checksum is the stored
// one, not computed from the values, which lets WriteAddons see whether the column will change.
bool AddonStore::ReadAddons(ITransaction& transaction, const CUUID& object, std::vector<SAddonRow>& addons,
                            StoreError& error) const
{
    addons.clear();
    const Dialect& d = m_sql.GetDialect();
    std::unique_ptr<IStatement> statement =
        m_sql.Query(transaction,
                    "SELECT v.row, v.template, v.data, a." + Q(d, "Data") + " FROM engine_addon_values v JOIN " +
                        d.QuoteIdentifier(kAddonTable) + " a ON a." + d.QuoteIdentifier(Catalogue::kRowUuidColumn) +
                        " = v.row WHERE v.object = ?1 ORDER BY v.template",
                    {StoreValue::Uuid(object)}, error);
    return statement && statement->ForEachRow(error, [&](const IStatement& row) {
        SAddonRow read;
        read.row = EngineSql::Uuid(row, 0);
        read.templateId = EngineSql::Uuid(row, 1);
        read.values = EngineSql::Text(row, 2);
        read.checksum = EngineSql::Int(row, 3);
        addons.push_back(std::move(read));
        return true;
    });
}

// Deletes each id from both tables. The note depends on the "sys_AddOn" count alone, because
// engine_addon_values is not announced: an id found only there goes without a note. An empty list
// succeeds and does nothing.
bool AddonStore::DeleteAddonRows(ITransaction& transaction, const std::vector<CUUID>& rows, Notes& notes,
                                 StoreError& error) const
{
    const Dialect& d = m_sql.GetDialect();
    for (const CUUID& row : rows) {
        std::int64_t changed = 0;
        if (!m_sql.Run(transaction, "DELETE FROM engine_addon_values WHERE row = ?1", {StoreValue::Uuid(row)}, error) ||
            !m_sql.Run(transaction,
                       "DELETE FROM " + d.QuoteIdentifier(kAddonTable) + " WHERE " +
                           d.QuoteIdentifier(Catalogue::kRowUuidColumn) + " = ?1",
                       {StoreValue::Uuid(row)}, error, &changed))
            return false;
        if (changed > 0)
            Note(notes, Notification::kRowDelete, kAddonTable, row);
    }
    return true;
}

// Matches add-ons by template id, so one that stays keeps its row UUID; the row and checksum
// fields of the given add-ons are ignored. An empty list removes all the add-ons that ReadAddons
// finds for the object.
bool AddonStore::WriteAddons(ITransaction& transaction, const CUUID& object, const std::vector<SAddonRow>& addons,
                             Notes& notes, StoreError& error) const
{
    std::vector<SAddonRow> stored;
    if (!ReadAddons(transaction, object, stored, error))
        return false;
    std::map<CUUID, const SAddonRow*> wanted;
    // The map points into addons, which must stay unchanged during the call. Of two entries for
    // one template the first counts.
    for (const SAddonRow& addon : addons)
        wanted.emplace(addon.templateId, &addon);
    const Dialect& d = m_sql.GetDialect();
    const std::string table = d.QuoteIdentifier(kAddonTable);
    const std::string key = d.QuoteIdentifier(Catalogue::kRowUuidColumn);

    std::vector<CUUID> gone;
    for (const SAddonRow& old : stored) {
        const auto it = wanted.find(old.templateId);
        // Matched templates leave the map below, so a second stored row for the same template also
        // ends up here and is deleted, which keeps one add-on per template.
        if (it == wanted.end()) {
            gone.push_back(old.row);
            continue;
        }
        const SAddonRow& now = *it->second;
        if (now.values != old.values) {
            const std::int64_t checksum = Checksum(now.values);
            if (!m_sql.Run(transaction, "UPDATE engine_addon_values SET data = ?2 WHERE row = ?1",
                           {StoreValue::Uuid(old.row), StoreValue::Text(now.values)}, error) ||
                !m_sql.Run(transaction, "UPDATE " + table + " SET " + Q(d, "Data") + " = ?2 WHERE " + key + " = ?1",
                           {StoreValue::Uuid(old.row), StoreValue::Int64(checksum)}, error))
                return false;
            // The "sys_AddOn" column holds only the checksum, so the note follows the checksum and
            // not the text of the values.
            if (checksum != old.checksum)
                Note(notes, Notification::kRowUpdate, kAddonTable, old.row, "Data");
        }
        wanted.erase(it);
    }
    if (!DeleteAddonRows(transaction, gone, notes, error))
        return false;
    for (const auto& [templateId, addon] : wanted) {
        const CUUID row = NewRowUuid();
        // The id is the only link between the two rows inserted below, so a null one ends the
        // write before either is made.
        if (row.IsNull())
            return error.Set(EStoreCode::error, "no UUID could be made for an add-on");
        if (!m_sql.Run(transaction,
                       "INSERT INTO " + table + " (" + key + ", " + Q(d, "SystemID") + ", " + Q(d, "Data") +
                           ") VALUES (?1, ?2, ?3)",
                       {StoreValue::Uuid(row), StoreValue::Uuid(object), StoreValue::Int64(Checksum(addon->values))},
                       error) ||
            !m_sql.Run(transaction,
                       "INSERT INTO engine_addon_values (row, object, template, data) VALUES (?1, ?2, ?3, ?4)",
                       {StoreValue::Uuid(row), StoreValue::Uuid(object), StoreValue::Uuid(templateId),
                        StoreValue::Text(addon->values)},
                       error))
            return false;
        Note(notes, Notification::kRowNew, kAddonTable, row);
    }
    return true;
}

// An object counts only if it still has a row in engine_objects and its add-on has both rows.
// DISTINCT names it once even if several rows match.
bool AddonStore::ReadAssignedObjects(ITransaction& transaction, const CUUID& templateId, std::vector<CUUID>& objects,
                                     StoreError& error) const
{
    objects.clear();
    const Dialect& d = m_sql.GetDialect();
    std::unique_ptr<IStatement> statement =
        m_sql.Query(transaction,
                    "SELECT DISTINCT v.object FROM engine_addon_values v JOIN " + d.QuoteIdentifier(kAddonTable) +
                        " a ON a." + d.QuoteIdentifier(Catalogue::kRowUuidColumn) +
                        " = v.row JOIN engine_objects o ON o.uuid = v.object WHERE v.template = ?1 ORDER BY v.object",
                    {StoreValue::Uuid(templateId)}, error);
    return statement && statement->ForEachRow(error, [&](const IStatement& row) {
        objects.push_back(EngineSql::Uuid(row, 0));
        return true;
    });
}

// Reads engine_addon_values alone, without the joins of ReadAssignedObjects, so the add-ons of
// objects that no longer exist are found too. Having none is a success.
bool AddonStore::DeleteAddonsOfTemplate(ITransaction& transaction, const CUUID& templateId, Notes& notes,
                                        StoreError& error) const
{
    std::vector<CUUID> rows;
    std::unique_ptr<IStatement> statement = m_sql.Query(
        transaction, "SELECT row FROM engine_addon_values WHERE template = ?1", {StoreValue::Uuid(templateId)}, error);
    if (!statement || !statement->ForEachRow(error, [&](const IStatement& row) {
            rows.push_back(EngineSql::Uuid(row, 0));
            return true;
        }))
        return false;
    // Ends the query before rows are deleted from the table it reads.
    statement.reset();
    return DeleteAddonRows(transaction, rows, notes, error);
}

// The hash wraps at 32 bits and the top bit is then cleared: "a" hashes to 0xE40C292C, which is
// returned as 0x640C292C. Stored checksums are compared with new ones, so a change to the method
// would make unchanged values look different.
std::int64_t AddonStore::Checksum(const std::string& values)
{
    // FNV-1a, 32 bits.
    std::uint32_t hash = 2166136261U;
    for (const char c : values) {
        // The cast keeps a byte from 0x80 up from being sign-extended where char is signed, which
        // would also flip the upper 24 bits and make the result depend on the platform.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619U;
    }
    return static_cast<std::int64_t>(hash & 0x7FFFFFFFU);
}

// Takes the id as a 64-bit number, so it can be tested before it is cast to EVStage;
// ReadTemplateRow casts without a test. A stage added to the enumeration counts as unknown until
// it is listed here.
bool AddonStore::IsKnownStage(std::int64_t stage)
{
    using namespace NVQZAddons;
    switch (stage) {
    case eStageRetired:
    case eStageDraft:
    case eStageImported:
    case eStageCopied:
    case eStageFromArchive:
    case eStagePublished:
        return true;
    default:
        return false;
    }
}

} // namespace kez::engine
