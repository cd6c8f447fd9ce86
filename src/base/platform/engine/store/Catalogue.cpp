/*
 * Turns a list of table descriptions into a database schema and reads it back. Creating and
 * extending check the list first, then issue the CREATE TABLE statements and write the matching
 * catalogue rows in one write transaction. Opening reads those rows, puts them through the same
 * checks, compares them with the real tables and then replaces the members. The lookups answer
 * from what the last successful Open read, so a Catalogue object sees tables added through the
 * static methods after another Open. Failures return false with the reason in the StoreError, and
 * leave the transaction without a commit.
 */
#include "base/platform/engine/store/Catalogue.h"

#include "base/platform/engine/store/SystemTables.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <set>
#include <unordered_set>

namespace kez::engine {

namespace {
constexpr std::string_view kSchemaTable = "rql_schema";
constexpr std::string_view kTablesTable = "rql_tables";
constexpr std::string_view kColumnsTable = "rql_columns";
// Names the catalogue and the engine's own tables use; no user table may take them.
constexpr std::string_view kReservedPrefixes[] = {"rql_", "engine_"};

// SQLite compares identifiers without regard to ASCII case, so two names that differ only so
// would be one table or column there.
std::string FoldName(std::string_view name)
{
    std::string folded(name);
    // Folds A to Z and leaves other bytes as they are, whatever the locale: "Users" and "USERS"
    // both give "users", while names that differ in the case of a non-ASCII letter stay different.
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return folded;
}

// For error messages. Names that go into SQL take the dialect's QuoteIdentifier instead.
std::string Quoted(std::string_view name)
{
    return "\"" + std::string(name) + "\"";
}

// index is the zero-based place of column in table.columns. code is the caller's verdict on a
// fault: misuse for a list handed in, damaged for one read from the database. The first fault
// found ends the check.
bool ValidateColumn(const CatalogueTable& table, const CatalogueColumn& column, std::size_t index,
                    const Dialect& dialect, StoreError& error, EStoreCode code)
{
    const std::string where = "column " + Quoted(column.name) + " of table " + Quoted(table.name);
    if (column.name.empty())
        return error.Set(code, "a column of table " + Quoted(table.name) + " has no name");
    if (column.uuid.IsNull())
        return error.Set(code, where + " has no UUID");
    // Positions count from 1 without gaps, in the order of the vector. Columns with the positions
    // 1 and 3 fail at index 1, where 2 is expected.
    if (column.position != static_cast<int>(index) + 1)
        return error.Set(code, where + " is at position " + std::to_string(column.position) + ", expected " +
                                   std::to_string(index + 1));
    // UserTableSql puts a column of this name in front of the table's own, so a second one would
    // clash. The constant is lower case already, so folding the column's name is enough to catch
    // "RowUUID" too.
    if (FoldName(column.name) == Catalogue::kRowUuidColumn)
        return error.Set(code, where + " has the name of the row UUID column");
    // The dialect decides which types exist: an empty type name could not be put into a CREATE
    // TABLE statement.
    if (dialect.ColumnType(column.type).empty())
        return error.Set(code, where + " has the unknown data type " + std::to_string(column.type));
    if (column.defaultValue) {
        // The default needs the column's own kind and a literal in this dialect. UserTableSql
        // relies on it, as it would write DEFAULT NULL for a value without a literal.
        if (column.defaultValue->Kind() != column.ValueKind() || !dialect.DefaultLiteral(*column.defaultValue))
            return error.Set(code, where + " has a default of another type");
    }
    return true;
}

// Checks the list on its own, without looking at the database. The creating methods run it before
// they begin a transaction, and Open runs it on what it has read, so both sides keep to the same
// rules.
bool ValidateTables(const std::vector<CatalogueTable>& tables, const Dialect& dialect, StoreError& error,
                    EStoreCode code)
{
    std::unordered_set<CUUID> tableUuids;
    std::unordered_set<CUUID> columnUuids;
    std::set<std::string> tableNames;
    for (const auto& table : tables) {
        if (table.name.empty())
            return error.Set(code, "a table has no name");
        // The folded name serves the prefix test and the test for duplicates, so "RQL_Notes" is
        // refused like "rql_notes", and "Users" next to "users" counts as a name used twice.
        const std::string folded = FoldName(table.name);
        for (std::string_view prefix : kReservedPrefixes)
            if (folded.starts_with(prefix))
                return error.Set(code, "the table name " + Quoted(table.name) + " is reserved for the engine");
        if (table.uuid.IsNull())
            return error.Set(code, "table " + Quoted(table.name) + " has no UUID");
        // insert reports in second whether the value was new, so one call both tests for a
        // duplicate and records the value for the tables that follow.
        if (!tableUuids.insert(table.uuid).second)
            return error.Set(code, "the table UUID of " + Quoted(table.name) + " is used twice");
        if (!tableNames.insert(folded).second)
            return error.Set(code, "the table name " + Quoted(table.name) + " is used twice");
        if (table.columns.empty())
            return error.Set(code, "table " + Quoted(table.name) + " has no columns");
        // Column names need to differ within their table, so this set starts afresh for each one,
        // while columnUuids spans the whole list.
        std::set<std::string> columnNames;
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            const CatalogueColumn& column = table.columns[i];
            if (!ValidateColumn(table, column, i, dialect, error, code))
                return false;
            // "RQL GET {column}.{row}" names a field by its column UUID alone.
            if (!columnUuids.insert(column.uuid).second)
                return error.Set(code, "the UUID of column " + Quoted(column.name) + " of table " + Quoted(table.name) +
                                           " is used twice");
            if (!columnNames.insert(FoldName(column.name)).second)
                return error.Set(code, "table " + Quoted(table.name) + " has two columns named " + Quoted(column.name));
        }
        // The column is optional, but when named it has to be one of this table's own. No foreign
        // key in rql_tables enforces that, so this check is what ties the two together.
        if (table.rowUuidColumn) {
            const CatalogueColumn* column = table.FindColumn(*table.rowUuidColumn);
            if (column == nullptr || column->type != KezDbDB::eDataTypeUUID || column->nullable)
                return error.Set(code, "the row UUID column of table " + Quoted(table.name) +
                                           " is not a required UUID column of it");
        }
    }
    return true;
}

// Writes a default as the text kept in rql_columns. The text does not say its kind;
// DefaultFromText gets that from the column's type when Open reads it back. Times are stored as
// their integer value.
std::string DefaultText(const StoreValue& value)
{
    switch (value.Kind()) {
    case EValueKind::int64:
    case EValueKind::time:
        return std::to_string(value.AsInt64());
    case EValueKind::real: {
        char buffer[64];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double, independent of the locale: 0.1 becomes "0.1". That takes far fewer than 64
        // characters. No terminating zero is written, so result.ptr marks the end.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.AsReal());
        return std::string(buffer, result.ptr);
    }
    case EValueKind::text:
        return value.AsText();
    default:
        return {};
    }
}

// The reverse of DefaultText for the given kind. value is assigned on success and left alone when
// the text does not fit the kind.
bool DefaultFromText(EValueKind kind, const std::string& text, StoreValue& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    switch (kind) {
    case EValueKind::int64:
    case EValueKind::time: {
        std::int64_t number = 0;
        const auto result = std::from_chars(begin, end, number);
        // The number has to use up the whole text: "12" passes, "12x" stops before the x and
        // fails, an empty text holds no number, and one too large for 64 bits sets ec.
        if (result.ec != std::errc() || result.ptr != end)
            return false;
        value = kind == EValueKind::time ? StoreValue::Time(CTimeVQZA(number)) : StoreValue::Int64(number);
        return true;
    }
    case EValueKind::real: {
        double number = 0;
        const auto result = std::from_chars(begin, end, number);
        if (result.ec != std::errc() || result.ptr != end)
            return false;
        value = StoreValue::Real(number);
        return true;
    }
    case EValueKind::text:
        value = StoreValue::Text(text);
        return true;
    default:
        return false;
    }
}

// Gives the statements in the order they have to run: rql_columns has a foreign key to rql_tables,
// so its table comes last.
std::vector<std::string> CatalogueTablesSql(const Dialect& d)
{
    const std::string uuid = d.ColumnType(KezDbDB::eDataTypeUUID);
    const std::string text = d.ColumnType(KezDbDB::eDataTypeText);
    const std::string integer = d.ColumnType(KezDbDB::eDataTypeInt64);
    const std::string options(d.TableOptions());
    const auto q = [&d](std::string_view name) { return d.QuoteIdentifier(name); };
    // Table positions are unique across the database, column positions and column names within
    // their table. The same column name may thus occur in many tables, while column_uuid, as the
    // primary key, may not repeat anywhere.
    return {
        "CREATE TABLE " + q(kSchemaTable) + " (" + q("version") + " " + integer + " NOT NULL)" + options,
        "CREATE TABLE " + q(kTablesTable) + " (" + q("table_uuid") + " " + uuid + " PRIMARY KEY NOT NULL, " +
            q("name") + " " + text + " NOT NULL UNIQUE, " + q("row_uuid_column") + " " + uuid + ", " + q("position") +
            " " + integer + " NOT NULL UNIQUE)" + options,
        "CREATE TABLE " + q(kColumnsTable) + " (" + q("column_uuid") + " " + uuid + " PRIMARY KEY NOT NULL, " +
            q("table_uuid") + " " + uuid + " NOT NULL REFERENCES " + q(kTablesTable) + " (" + q("table_uuid") +
            ") ON DELETE CASCADE, " + q("position") + " " + integer + " NOT NULL, " + q("name") + " " + text +
            " NOT NULL, " + q("type") + " " + integer + " NOT NULL, " + q("nullable") + " " + integer + " NOT NULL, " +
            q("default_value") + " " + text + ", UNIQUE (" + q("table_uuid") + ", " + q("position") + "), UNIQUE (" +
            q("table_uuid") + ", " + q("name") + "))" + options,
    };
}

// Builds the table with the row UUID column first and the others in vector order. Open compares
// the real columns with that same order, so a change here needs the same change there. A table T
// with one required column A comes out as T (rowuuid PRIMARY KEY NOT NULL, A NOT NULL), with the
// dialect's quoting and types added.
std::string UserTableSql(const CatalogueTable& table, const Dialect& d)
{
    std::string sql = "CREATE TABLE " + d.QuoteIdentifier(table.name) + " (" +
                      d.QuoteIdentifier(Catalogue::kRowUuidColumn) + " " + d.ColumnType(KezDbDB::eDataTypeUUID) +
                      " PRIMARY KEY NOT NULL";
    for (const auto& column : table.columns) {
        sql += ", " + d.QuoteIdentifier(column.name) + " " + d.ColumnType(column.type);
        if (!column.nullable)
            sql += " NOT NULL";
        if (column.defaultValue)
            sql += " DEFAULT " + d.DefaultLiteral(*column.defaultValue).value_or("NULL");
    }
    sql += ")";
    sql += d.TableOptions();
    return sql;
}

// The return value says whether the query worked and exists holds the answer, so look at exists
// only after true.
bool TableExists(ITransaction& transaction, const Dialect& dialect, std::string_view name, bool& exists,
                 StoreError& error)
{
    std::unique_ptr<IStatement> statement = transaction.Prepare(dialect.TableExistsQuery(), error);
    // Parameters are numbered from 1, unlike the result columns that Column reads, which start at
    // 0.
    if (!statement || !statement->Bind(1, StoreValue::Text(std::string(name)), error))
        return false;
    const EStepResult step = statement->Step(error);
    exists = step == EStepResult::row;
    return step != EStepResult::error;
}

// Runs statement once per row of parameters.
bool InsertRows(ITransaction& transaction, const std::string& sql, const std::vector<std::vector<StoreValue>>& rows,
                StoreError& error)
{
    // One prepared statement serves the whole list and is reset after each run, ready for the next
    // row's values. An empty list still prepares the statement but runs nothing.
    std::unique_ptr<IStatement> statement = transaction.Prepare(sql, error);
    if (!statement)
        return false;
    for (const auto& row : rows) {
        if (!statement->BindAll(row, error) || !statement->Run(error))
            return false;
        statement->Reset();
    }
    return true;
}

// Reads column index as kind; a value of another kind means the catalogue was written by
// something other than this code.
bool ReadField(const IStatement& statement, int index, EValueKind kind, bool nullable, StoreValue& value,
               StoreError& error)
{
    // error is both source and target here: the new text is put together from the old message
    // before Set is called.
    if (!statement.Column(index, kind, value, error))
        return error.Set(EStoreCode::damaged, "the catalogue holds a bad value: " + error.message);
    // A null can get through Column, so required fields are tested here. For a nullable field the
    // caller has to test IsNull before it uses the value.
    if (value.IsNull() && !nullable)
        return error.Set(EStoreCode::damaged, "the catalogue holds an empty " + statement.ColumnName(index));
    return true;
}
} // namespace

bool Catalogue::CreateServerDatabase(IRelationalStore& store, StoreError& error)
{
    return CreateServerDatabase(store, SystemTables(), error);
}

namespace {
// The rows of rql_tables and rql_columns that describe table at position.
void AppendCatalogueRows(const CatalogueTable& table, std::int64_t position,
                         std::vector<std::vector<StoreValue>>& tableRows,
                         std::vector<std::vector<StoreValue>>& columnRows)
{
    // The values are bound by place, so their order has to match the column list of insertTable in
    // InsertCatalogueRows. A table without a row UUID column of its own stores null there.
    tableRows.push_back({StoreValue::Uuid(table.uuid), StoreValue::Text(table.name),
                         table.rowUuidColumn ? StoreValue::Uuid(*table.rowUuidColumn) : StoreValue::Null(),
                         StoreValue::Int64(position)});
    for (const auto& column : table.columns) {
        // Seven values in the order of insertColumn. A missing default is stored as null, which
        // keeps it apart from a default that is an empty text.
        columnRows.push_back(
            {StoreValue::Uuid(column.uuid), StoreValue::Uuid(table.uuid), StoreValue::Int64(column.position),
             StoreValue::Text(column.name), StoreValue::Int64(column.type), StoreValue::Int64(column.nullable ? 1 : 0),
             column.defaultValue ? StoreValue::Text(DefaultText(*column.defaultValue)) : StoreValue::Null()});
    }
}

bool InsertCatalogueRows(ITransaction& transaction, const Dialect& d,
                         const std::vector<std::vector<StoreValue>>& tableRows,
                         const std::vector<std::vector<StoreValue>>& columnRows, StoreError& error)
{
    const auto q = [&d](std::string_view name) { return d.QuoteIdentifier(name); };
    const auto p = [&d](int index) { return d.Placeholder(index); };
    const std::string insertTable = "INSERT INTO " + q(kTablesTable) + " (" + q("table_uuid") + ", " + q("name") +
                                    ", " + q("row_uuid_column") + ", " + q("position") + ") VALUES (" + p(1) + ", " +
                                    p(2) + ", " + p(3) + ", " + p(4) + ")";
    const std::string insertColumn = "INSERT INTO " + q(kColumnsTable) + " (" + q("column_uuid") + ", " +
                                     q("table_uuid") + ", " + q("position") + ", " + q("name") + ", " + q("type") +
                                     ", " + q("nullable") + ", " + q("default_value") + ") VALUES (" + p(1) + ", " +
                                     p(2) + ", " + p(3) + ", " + p(4) + ", " + p(5) + ", " + p(6) + ", " + p(7) + ")";
    // Table rows go first, because each column row refers to its table by foreign key.
    return InsertRows(transaction, insertTable, tableRows, error) &&
           InsertRows(transaction, insertColumn, columnRows, error);
}

// Whether the catalogue holds a row of that UUID in the UUID column of table.
bool CatalogueHolds(ITransaction& transaction, const Dialect& d, std::string_view table, std::string_view column,
                    const CUUID& uuid, bool& holds, StoreError& error)
{
    // Identifiers cannot be bound as parameters, so table and column are quoted into the text and
    // the UUID alone is bound. The row's content does not matter, just that there is one.
    std::unique_ptr<IStatement> statement = transaction.Prepare(
        "SELECT 1 FROM " + d.QuoteIdentifier(table) + " WHERE " + d.QuoteIdentifier(column) + " = " + d.Placeholder(1),
        error);
    if (!statement || !statement->Bind(1, StoreValue::Uuid(uuid), error))
        return false;
    const EStepResult step = statement->Step(error);
    holds = step == EStepResult::row;
    return step != EStepResult::error;
}

// Gives the position after the highest one in use. Positions 1, 2 and 5 give 6: gaps are not
// filled, so a new table sorts behind those already there.
bool ReadNextPosition(ITransaction& transaction, const Dialect& d, std::int64_t& next, StoreError& error)
{
    std::unique_ptr<IStatement> statement = transaction.Prepare(
        "SELECT MAX(" + d.QuoteIdentifier("position") + ") FROM " + d.QuoteIdentifier(kTablesTable), error);
    if (!statement)
        return false;
    const EStepResult step = statement->Step(error);
    if (step == EStepResult::error)
        return false;
    StoreValue value;
    if (step == EStepResult::row && !statement->Column(0, EValueKind::int64, value, error))
        return false;
    // MAX over an empty table yields one row holding null, which makes 1 the first position.
    next = value.IsNull() ? 1 : value.AsInt64() + 1;
    return true;
}
} // namespace

bool Catalogue::AddTables(IRelationalStore& store, const std::vector<CatalogueTable>& tables, StoreError& error)
{
    const Dialect& d = store.GetDialect();
    // A list that contradicts itself is reported before a transaction is begun. Clashes with what
    // the database holds are found further down.
    if (!ValidateTables(tables, d, error, EStoreCode::misuse))
        return false;
    // Another process may open the server at the same time: the write transaction decides.
    std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::write, error);
    if (!transaction)
        return false;
    std::int64_t position = 0;
    if (!ReadNextPosition(*transaction, d, position, error))
        return false;
    // The catalogue rows are gathered here and inserted after the loop, so the lookups in the loop
    // see the catalogue as it was before this call. Duplicates within the list itself have been
    // refused by ValidateTables.
    std::vector<std::vector<StoreValue>> tableRows;
    std::vector<std::vector<StoreValue>> columnRows;
    for (const CatalogueTable& table : tables) {
        bool holds = false;
        if (!CatalogueHolds(*transaction, d, kTablesTable, "table_uuid", table.uuid, holds, error))
            return false;
        // The UUID alone decides. A table the catalogue has already is left as it is, even when
        // the list gives it another name or other columns.
        if (holds)
            continue;
        bool exists = false;
        // This asks the database and not the catalogue, so it finds a table described under
        // another UUID as well as one the catalogue knows nothing about.
        if (!TableExists(*transaction, d, table.name, exists, error))
            return false;
        if (exists)
            return error.Set(EStoreCode::damaged, "the database holds a table " + Quoted(table.name) +
                                                      " the catalogue does not describe as such");
        // FindColumn looks a column up by its UUID without naming a table, so the UUID has to be
        // new to the whole catalogue and not just to this table.
        for (const CatalogueColumn& column : table.columns) {
            if (!CatalogueHolds(*transaction, d, kColumnsTable, "column_uuid", column.uuid, holds, error))
                return false;
            if (holds)
                return error.Set(EStoreCode::damaged, "the UUID of column " + Quoted(column.name) + " of table " +
                                                          Quoted(table.name) + " belongs to another table");
        }
        if (!transaction->Execute(UserTableSql(table, d), {}, error))
            return false;
        // The number moves on for added tables only. With positions 1 to 3 taken and a list of one
        // known and two missing tables, the missing ones get 4 and 5.
        AppendCatalogueRows(table, position++, tableRows, columnRows);
    }
    // Nothing was missing and nothing has been written, so the transaction can be dropped and the
    // call still succeeds.
    if (tableRows.empty()) {
        transaction->Rollback();
        return true;
    }
    return InsertCatalogueRows(*transaction, d, tableRows, columnRows, error) && transaction->Commit(error);
}

bool Catalogue::CreateServerDatabase(IRelationalStore& store, const std::vector<CatalogueTable>& tables,
                                     StoreError& error)
{
    const Dialect& d = store.GetDialect();
    if (!ValidateTables(tables, d, error, EStoreCode::misuse))
        return false;
    std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::write, error);
    if (!transaction)
        return false;

    // The views point into the constants and into tables, both of which outlive this vector.
    std::vector<std::string_view> names = {kSchemaTable, kTablesTable, kColumnsTable};
    for (const auto& table : tables)
        names.push_back(table.name);
    // Looking for all the names before the first CREATE TABLE turns a clash into alreadyExists
    // with the table's name, rather than a failed statement halfway through.
    for (const std::string_view name : names) {
        bool exists = false;
        if (!TableExists(*transaction, d, name, exists, error))
            return false;
        if (exists)
            return error.Set(EStoreCode::alreadyExists, "the database holds a table " + Quoted(name) + " already");
    }

    for (const auto& sql : CatalogueTablesSql(d)) {
        if (!transaction->Execute(sql, {}, error))
            return false;
    }
    std::vector<std::vector<StoreValue>> tableRows;
    std::vector<std::vector<StoreValue>> columnRows;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const CatalogueTable& table = tables[t];
        if (!transaction->Execute(UserTableSql(table, d), {}, error))
            return false;
        // Positions start at 1 here as in ReadNextPosition, so tables added later carry on the
        // same count.
        AppendCatalogueRows(table, static_cast<std::int64_t>(t) + 1, tableRows, columnRows);
    }
    const std::string insertVersion = "INSERT INTO " + d.QuoteIdentifier(kSchemaTable) + " (" +
                                      d.QuoteIdentifier("version") + ") VALUES (" + d.Placeholder(1) + ")";
    // The version row is written in the same transaction as the tables, so a committed database
    // has both. Open reads that row before anything else in the catalogue.
    if (!InsertCatalogueRows(*transaction, d, tableRows, columnRows, error) ||
        !transaction->Execute(insertVersion, {StoreValue::Int64(kSchemaVersion)}, error))
        return false;
    return transaction->Commit(error);
}

// Collects everything in local variables and assigns the members at the end, so a failed Open
// leaves the previous contents in place. The order of checks sets the error code: until the
// version is known to match, a store without the expected content is wrongVersion, after that it
// is damaged.
bool Catalogue::Open(IRelationalStore& store, StoreError& error)
{
    const Dialect& d = store.GetDialect();
    const auto q = [&d](std::string_view name) { return d.QuoteIdentifier(name); };
    std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::read, error);
    if (!transaction)
        return false;

    bool exists = false;
    if (!TableExists(*transaction, d, kSchemaTable, exists, error))
        return false;
    if (!exists)
        return error.Set(EStoreCode::wrongVersion, "the database is no server database (it has no schema version)");
    {
        // The block destroys the statement before the next query is prepared.
        std::unique_ptr<IStatement> statement =
            transaction->Prepare("SELECT " + q("version") + " FROM " + q(kSchemaTable), error);
        if (!statement)
            return false;
        std::vector<std::int64_t> versions;
        if (!statement->ForEachRow(error, [&](const IStatement& row) {
                StoreValue version;
                if (!row.Column(0, EValueKind::int64, version, error) || version.IsNull())
                    return error.Set(EStoreCode::wrongVersion, "the database's schema version is not a number");
                versions.push_back(version.AsInt64());
                return true;
            }))
            return false;
        // Exactly one row is valid. The test also has to come before front(), which needs a vector
        // that is not empty.
        if (versions.size() != 1)
            return error.Set(EStoreCode::wrongVersion,
                             "the database holds " + std::to_string(versions.size()) + " schema versions");
        // Older versions are refused like newer ones; nothing here converts a database.
        if (versions.front() != kSchemaVersion)
            return error.Set(EStoreCode::wrongVersion, "the database has schema version " +
                                                           std::to_string(versions.front()) + ", this program reads " +
                                                           std::to_string(kSchemaVersion));
    }
    for (const std::string_view name : {kTablesTable, kColumnsTable}) {
        if (!TableExists(*transaction, d, name, exists, error))
            return false;
        if (!exists)
            return error.Set(EStoreCode::damaged, "the database has no catalogue table " + Quoted(name));
    }

    std::vector<CatalogueTable> tables;
    // Holds indexes into tables rather than pointers, since the vector moves its elements as it
    // grows.
    std::unordered_map<CUUID, std::size_t> tableIndex;
    {
        std::unique_ptr<IStatement> statement =
            transaction->Prepare("SELECT " + q("table_uuid") + ", " + q("name") + ", " + q("row_uuid_column") +
                                     " FROM " + q(kTablesTable) + " ORDER BY " + q("position"),
                                 error);
        if (!statement)
            return false;
        if (!statement->ForEachRow(error, [&](const IStatement& row) {
                StoreValue uuid, name, rowColumn;
                // The numbers are the places in the SELECT list above, counted from 0.
                if (!ReadField(row, 0, EValueKind::uuid, false, uuid, error) ||
                    !ReadField(row, 1, EValueKind::text, false, name, error) ||
                    !ReadField(row, 2, EValueKind::uuid, true, rowColumn, error))
                    return false;
                CatalogueTable table;
                table.uuid = uuid.AsUuid();
                table.name = name.AsText();
                if (!rowColumn.IsNull())
                    table.rowUuidColumn = rowColumn.AsUuid();
                // size() is the index the table gets from the push_back below, and the UUID has to
                // be read before the table is moved away. For a repeated UUID emplace keeps the
                // first entry; ValidateTables then refuses the list.
                tableIndex.emplace(table.uuid, tables.size());
                tables.push_back(std::move(table));
                return true;
            }))
            return false;
    }
    {
        // Sorting by position alone mixes the tables: first the columns at position 1, then those
        // at 2, and so on. As each row is appended to its owner, every table still gets its own
        // columns in ascending order.
        std::unique_ptr<IStatement> statement =
            transaction->Prepare("SELECT " + q("column_uuid") + ", " + q("table_uuid") + ", " + q("position") + ", " +
                                     q("name") + ", " + q("type") + ", " + q("nullable") + ", " + q("default_value") +
                                     " FROM " + q(kColumnsTable) + " ORDER BY " + q("position"),
                                 error);
        if (!statement)
            return false;
        if (!statement->ForEachRow(error, [&](const IStatement& row) {
                StoreValue uuid, table, position, name, type, nullable, defaultText;
                if (!ReadField(row, 0, EValueKind::uuid, false, uuid, error) ||
                    !ReadField(row, 1, EValueKind::uuid, false, table, error) ||
                    !ReadField(row, 2, EValueKind::int64, false, position, error) ||
                    !ReadField(row, 3, EValueKind::text, false, name, error) ||
                    !ReadField(row, 4, EValueKind::int64, false, type, error) ||
                    !ReadField(row, 5, EValueKind::int64, false, nullable, error) ||
                    !ReadField(row, 6, EValueKind::text, true, defaultText, error))
                    return false;
                const auto owner = tableIndex.find(table.AsUuid());
                if (owner == tableIndex.end())
                    return error.Set(EStoreCode::damaged, "column " + Quoted(name.AsText()) + " belongs to no table");
                // Tested as a 64-bit number, before the cast below, so that a value outside the
                // enum's range does not become an EDataType. eDataTypeNull itself is refused,
                // eDataTypeInt64 is the last one accepted.
                if (type.AsInt64() <= KezDbDB::eDataTypeNull || type.AsInt64() > KezDbDB::eDataTypeInt64)
                    return error.Set(EStoreCode::damaged, "column " + Quoted(name.AsText()) + " has the unknown type " +
                                                              std::to_string(type.AsInt64()));
                CatalogueColumn column;
                column.uuid = uuid.AsUuid();
                // Clamping keeps a large number from wrapping into a plausible one: 4294967297
                // cast to a 32-bit int would be 1, but becomes 1048576 here. ValidateColumn then
                // refuses it, as it does -1, because neither matches the column's place.
                column.position = static_cast<int>(std::clamp<std::int64_t>(position.AsInt64(), -1, 1 << 20));
                column.name = name.AsText();
                column.type = static_cast<KezDbDB::EDataType>(type.AsInt64());
                column.nullable = nullable.AsInt64() != 0;
                if (!defaultText.IsNull()) {
                    StoreValue value;
                    // ValueKind needs the type, so this has to come after column.type is set.
                    if (!DefaultFromText(column.ValueKind(), defaultText.AsText(), value))
                        return error.Set(EStoreCode::damaged, "column " + Quoted(column.name) + " has a bad default");
                    column.defaultValue = std::move(value);
                }
                tables[owner->second].columns.push_back(std::move(column));
                return true;
            }))
            return false;
    }
    // Finds what the row-by-row reading cannot see, such as gaps in the positions, a name used
    // twice or a table without column rows.
    if (!ValidateTables(tables, d, error, EStoreCode::damaged))
        return false;

    // The catalogue is only worth trusting when every table it describes has exactly its
    // columns, in its order.
    for (const auto& table : tables) {
        // The query is prepared but not stepped: the column names are all that is wanted of it.
        std::unique_ptr<IStatement> statement =
            transaction->Prepare("SELECT * FROM " + q(table.name) + " LIMIT 0", error);
        if (!statement)
            return error.Set(EStoreCode::damaged, "table " + Quoted(table.name) + " cannot be read: " + error.message);
        std::vector<std::string> expected = {std::string(kRowUuidColumn)};
        for (const auto& column : table.columns)
            expected.push_back(column.name);
        std::vector<std::string> actual;
        for (int i = 0; i < statement->ColumnCount(); ++i)
            actual.push_back(statement->ColumnName(i));
        // Comparing the vectors covers the number of columns, their order and the exact spelling,
        // upper and lower case included.
        if (actual != expected)
            return error.Set(EStoreCode::damaged,
                             "table " + Quoted(table.name) + " does not have the columns of the catalogue");
    }
    // This transaction has only read, so there is nothing to commit.
    transaction->Rollback();

    // The three maps hold indexes into m_tables and have to be rebuilt along with it. Pointers
    // handed out by the Find methods before this point are no longer valid.
    m_tables = std::move(tables);
    m_tableByUuid.clear();
    m_tableByName.clear();
    m_columnByUuid.clear();
    for (std::size_t t = 0; t < m_tables.size(); ++t) {
        m_tableByUuid.emplace(m_tables[t].uuid, t);
        m_tableByName.emplace(m_tables[t].name, t);
        // The pair is table index, then column index: the third column of the first table is
        // stored as (0, 2).
        for (std::size_t c = 0; c < m_tables[t].columns.size(); ++c)
            m_columnByUuid.emplace(m_tables[t].columns[c].uuid, std::make_pair(t, c));
    }
    return true;
}

// The pointer leads into m_tables and holds until the next successful Open or the end of the
// Catalogue. An unknown UUID gives null, as does a lookup before the first Open.
const CatalogueTable* Catalogue::FindTable(const CUUID& tableUuid) const noexcept
{
    const auto found = m_tableByUuid.find(tableUuid);
    return found != m_tableByUuid.end() ? &m_tables[found->second] : nullptr;
}

const CatalogueTable* Catalogue::FindTableByName(std::string_view name) const noexcept
{
    // The map's std::less<> compares a string_view directly, so no temporary std::string is made
    // in this noexcept method. Case counts here: "users" does not find "Users", though
    // ValidateTables would not let both exist.
    const auto found = m_tableByName.find(name);
    return found != m_tableByName.end() ? &m_tables[found->second] : nullptr;
}

Catalogue::SColumnRef Catalogue::FindColumn(const CUUID& columnUuid) const noexcept
{
    const auto found = m_columnByUuid.find(columnUuid);
    // An unknown UUID gives a reference with both pointers null; otherwise both are set.
    if (found == m_columnByUuid.end())
        return {};
    const CatalogueTable& table = m_tables[found->second.first];
    return {&table, &table.columns[found->second.second]};
}

} // namespace kez::engine
