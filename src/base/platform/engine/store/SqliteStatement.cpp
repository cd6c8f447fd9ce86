/*
 * Wraps a prepared SQLite statement so that callers can bind parameters, step through rows and
 * read columns with failures reported through StoreError. The statement handle is borrowed from
 * the transaction's connection and goes back there through Detach, either when the wrapper is
 * destroyed or when the transaction ends first. A caller binds, calls Step until it reports done,
 * then uses Reset before the next run. The flag m_hasRow ties the parts together: Step sets it,
 * and the column readers refuse or return a default value while it is false.
 */
#include "base/platform/engine/store/SqliteStatement.h"

#include "base/platform/engine/store/SqliteTransaction.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace kez::engine {

namespace {
const char* StorageName(int type) noexcept
{
    switch (type) {
    case SQLITE_INTEGER:
        return "an integer";
    case SQLITE_FLOAT:
        return "a real";
    case SQLITE_TEXT:
        return "a text";
    case SQLITE_BLOB:
        return "a blob";
    default:
        return "null";
    }
}

// The text is fetched before its size, because sqlite3_column_text may convert the value to UTF-8
// and the byte count must describe the converted form. Passing the size explicitly keeps embedded
// NUL characters: a stored "a", NUL, "b" comes back as three characters, not one.
std::string TextOf(sqlite3_stmt* statement, int index)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
    const int size = sqlite3_column_bytes(statement, index);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

// Copies the bytes out, since SQLite's pointer lasts only until the next step or reset. SQLite
// returns a null pointer for a blob of length zero, which becomes an empty vector here.
StoreValue::Bytes ColumnBlob(sqlite3_stmt* statement, int index)
{
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, index));
    const int size = sqlite3_column_bytes(statement, index);
    return data ? StoreValue::Bytes(data, data + size) : StoreValue::Bytes();
}
} // namespace

SqliteStatement::SqliteStatement(SqliteTransaction& transaction, std::string sql, sqlite3_stmt* statement)
    : m_transaction(&transaction), m_sql(std::move(sql)), m_statement(statement)
{
}

// Forget takes this object off the transaction's list first, so the transaction keeps no pointer
// to a destroyed statement. When the transaction ended earlier, Detach has already cleared
// m_transaction and nothing is left to do.
SqliteStatement::~SqliteStatement()
{
    if (m_transaction != nullptr) {
        m_transaction->Forget(this);
        Detach();
    }
}

// Must run while the transaction still has its connection, because the handle is returned through
// it; SqliteTransaction::End therefore detaches statements before it releases the connection.
// Clearing both pointers makes a second call harmless and turns later calls into misuse errors or
// default results.
void SqliteStatement::Detach() noexcept
{
    if (m_transaction != nullptr && m_statement != nullptr)
        m_transaction->Connection()->GiveBack(m_sql, m_statement);
    m_transaction = nullptr;
    m_statement = nullptr;
    m_hasRow = false;
}

bool SqliteStatement::CheckAttached(StoreError& error) const
{
    if (m_statement == nullptr)
        return error.Set(EStoreCode::misuse, "the statement's transaction has ended");
    return true;
}

// Columns count from 0, unlike parameters: with three columns, 0 to 2 pass and 3 is refused. The
// row check matters because SQLite's column functions give undefined results when no row is
// current.
bool SqliteStatement::CheckColumn(int index, StoreError& error) const
{
    if (!CheckAttached(error))
        return false;
    if (!m_hasRow)
        return error.Set(EStoreCode::misuse, "no current row");
    if (index < 0 || index >= sqlite3_column_count(m_statement))
        return error.Set(EStoreCode::misuse, "no column " + std::to_string(index));
    return true;
}

int SqliteStatement::ParameterCount() const
{
    return m_statement ? sqlite3_bind_parameter_count(m_statement) : 0;
}

// Parameters count from 1, as in SQLite, so index 0 is refused. Only binding failures from SQLite
// itself go through the connection's Fail; a wrong index is reported as misuse without touching
// the statement.
bool SqliteStatement::Bind(int index, const StoreValue& value, StoreError& error)
{
    if (!CheckAttached(error))
        return false;
    if (index < 1 || index > sqlite3_bind_parameter_count(m_statement))
        return error.Set(EStoreCode::misuse, "no parameter " + std::to_string(index));
    int rc = SQLITE_OK;
    switch (value.Kind()) {
    case EValueKind::null:
        rc = sqlite3_bind_null(m_statement, index);
        break;
    // A time is stored as a plain integer, so the database does not record that it was a time.
    // Column must be asked for the time kind to turn it back into one.
    case EValueKind::int64:
    case EValueKind::time:
        rc = sqlite3_bind_int64(m_statement, index, value.AsInt64());
        break;
    case EValueKind::real:
        rc = sqlite3_bind_double(m_statement, index, value.AsReal());
        break;
    case EValueKind::text: {
        const std::string& text = value.AsText();
        // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller may change or
        // destroy the value before Step.
        rc = sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    // The bytes live only to the end of this block, long before Step reads them, so the copy
    // requested by SQLITE_TRANSIENT is essential here.
    case EValueKind::uuid: {
        const StoreValue::UuidBytes bytes = StoreValue::ToBytes(value.AsUuid());
        rc = sqlite3_bind_blob(m_statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    case EValueKind::blob: {
        const StoreValue::Bytes& bytes = value.AsBlob();
        // A null data pointer would bind NULL, not an empty blob.
        if (bytes.empty())
            rc = sqlite3_bind_zeroblob(m_statement, index, 0);
        else
            rc = sqlite3_bind_blob64(m_statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        return m_transaction->Connection()->Fail(rc, "bind", error);
    return true;
}

bool SqliteStatement::CheckParameter(int index, StoreError& error) const
{
    if (!CheckAttached(error))
        return false;
    if (index < 1 || index > sqlite3_bind_parameter_count(m_statement))
        return error.Set(EStoreCode::misuse, "no parameter " + std::to_string(index));
    return true;
}

// Turns the result code of a bind call into the method's result, so the typed binders can chain it
// after CheckParameter.
bool SqliteStatement::Bound(int rc, StoreError& error) const
{
    return rc == SQLITE_OK || m_transaction->Connection()->Fail(rc, "bind", error);
}

bool SqliteStatement::BindInt64(int index, std::int64_t value, StoreError& error)
{
    // The && order matters: sqlite3_bind_int64 is evaluated only once CheckParameter has proved
    // that the statement is attached and the index is in range.
    return CheckParameter(index, error) && Bound(sqlite3_bind_int64(m_statement, index, value), error);
}

bool SqliteStatement::BindText(int index, std::string_view value, StoreError& error)
{
    // A null pointer would bind NULL, not an empty text.
    const char* data = value.data() != nullptr ? value.data() : "";
    return CheckParameter(index, error) &&
           Bound(sqlite3_bind_text64(m_statement, index, data, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8), error);
}

bool SqliteStatement::BindUuid(int index, const CUUID& value, StoreError& error)
{
    if (!CheckParameter(index, error))
        return false;
    const StoreValue::UuidBytes bytes = StoreValue::ToBytes(value);
    return Bound(sqlite3_bind_blob(m_statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT),
                 error);
}

// Reports a row, the end, or an error. Anything but a row clears m_hasRow, so values of the
// previous row cannot be read after the last step.
EStepResult SqliteStatement::Step(StoreError& error)
{
    if (!CheckAttached(error))
        return EStepResult::error;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) {
        m_hasRow = true;
        return EStepResult::row;
    }
    m_hasRow = false;
    if (rc == SQLITE_DONE) {
        // SQLite's change counter belongs to the connection and is not cleared by a SELECT.
        // Without the read-only test, a SELECT run after an UPDATE of 3 rows would report 3
        // changed rows; with it, it reports 0.
        m_changedRows = sqlite3_stmt_readonly(m_statement) ? 0 : sqlite3_changes64(sqlite3_db_handle(m_statement));
        return EStepResult::done;
    }
    // The failure is recorded before the reset, so the error is taken from the step itself. The
    // reset then ends the failed run while the bindings stay in place.
    m_transaction->Connection()->Fail(rc, "step", error);
    sqlite3_reset(m_statement);
    return EStepResult::error;
}

// Makes the statement ready to run again; bound values survive until ClearBindings or a new bind.
// The code from sqlite3_reset is dropped because it repeats the failure of the last step, which
// Step has already reported.
void SqliteStatement::Reset()
{
    if (m_statement != nullptr)
        sqlite3_reset(m_statement);
    m_hasRow = false;
}

void SqliteStatement::ClearBindings()
{
    if (m_statement != nullptr)
        sqlite3_clear_bindings(m_statement);
}

int SqliteStatement::ColumnCount() const
{
    return m_statement ? sqlite3_column_count(m_statement) : 0;
}

// Needs no current row, so names can be read before the first Step. A detached statement or a bad
// index gives an empty string.
std::string SqliteStatement::ColumnName(int index) const
{
    if (m_statement == nullptr || index < 0 || index >= sqlite3_column_count(m_statement))
        return {};
    const char* name = sqlite3_column_name(m_statement, index);
    return name ? name : "";
}

// Chooses the kind from what SQLite stored, not from what was bound: a uuid comes back as a blob
// and a time as an int64. Use Column where the kind matters. A bad index or a missing row looks
// the same as a stored NULL, since the error is discarded.
StoreValue SqliteStatement::ColumnValue(int index) const
{
    StoreError ignored;
    if (!CheckColumn(index, ignored))
        return {};
    switch (sqlite3_column_type(m_statement, index)) {
    case SQLITE_INTEGER:
        return StoreValue::Int64(sqlite3_column_int64(m_statement, index));
    case SQLITE_FLOAT:
        return StoreValue::Real(sqlite3_column_double(m_statement, index));
    case SQLITE_TEXT:
        return StoreValue::Text(TextOf(m_statement, index));
    case SQLITE_BLOB:
        return StoreValue::Blob(ColumnBlob(m_statement, index));
    default:
        return {};
    }
}

bool SqliteStatement::HasColumn(int index) const noexcept
{
    return m_statement != nullptr && m_hasRow && index >= 0 && index < sqlite3_column_count(m_statement);
}

// The typed readers here skip error reporting and do not convert. A stored real 7.0 or text "7"
// gives 0, the same as NULL, so use Column where the difference matters.
std::int64_t SqliteStatement::ColumnInt64(int index) const
{
    return HasColumn(index) && sqlite3_column_type(m_statement, index) == SQLITE_INTEGER
               ? sqlite3_column_int64(m_statement, index)
               : 0;
}

// Writes into the caller's string so that its buffer can be reused from row to row. NULL, another
// storage type and a missing row all leave it empty, so no text of the previous row remains.
void SqliteStatement::ColumnText(int index, std::string& text) const
{
    const char* data = nullptr;
    if (HasColumn(index) && sqlite3_column_type(m_statement, index) == SQLITE_TEXT)
        data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, index));
    if (data == nullptr) {
        text.clear();
        return;
    }
    text.assign(data, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, index)));
}

CUUID SqliteStatement::ColumnUuid(int index) const
{
    // The length must match exactly: a blob of 15 or 17 bytes yields a default CUUID, not a partly
    // filled one.
    if (!HasColumn(index) || sqlite3_column_type(m_statement, index) != SQLITE_BLOB ||
        sqlite3_column_bytes(m_statement, index) != 16)
        return CUUID();
    StoreValue::UuidBytes bytes{};
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_statement, index));
    std::copy(data, data + bytes.size(), bytes.begin());
    return StoreValue::FromBytes(bytes);
}

// The strict reader: the stored type must fit the requested kind, or the call fails with
// typeMismatch and leaves value unchanged.
bool SqliteStatement::Column(int index, EValueKind kind, StoreValue& value, StoreError& error) const
{
    if (!CheckColumn(index, error))
        return false;
    const int type = sqlite3_column_type(m_statement, index);
    // NULL is accepted for every kind, so callers must check for it before they use the value as
    // the kind they asked for.
    if (type == SQLITE_NULL) {
        value = StoreValue::Null();
        return true;
    }
    switch (kind) {
    case EValueKind::int64:
        if (type == SQLITE_INTEGER) {
            value = StoreValue::Int64(sqlite3_column_int64(m_statement, index));
            return true;
        }
        break;
    case EValueKind::time:
        if (type == SQLITE_INTEGER) {
            value = StoreValue::Time(CTimeVQZA(sqlite3_column_int64(m_statement, index)));
            return true;
        }
        break;
    case EValueKind::real:
        // Integers widen to real, so a stored 3 reads as 3.0, though beyond 2^53 the result may be
        // rounded. The reverse is refused: a stored 3.0 requested as int64 is a mismatch.
        if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) {
            value = StoreValue::Real(sqlite3_column_double(m_statement, index));
            return true;
        }
        break;
    case EValueKind::text:
        if (type == SQLITE_TEXT) {
            value = StoreValue::Text(TextOf(m_statement, index));
            return true;
        }
        break;
    case EValueKind::uuid:
        if (type == SQLITE_BLOB && sqlite3_column_bytes(m_statement, index) == 16) {
            StoreValue::UuidBytes bytes{};
            const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_statement, index));
            std::copy(data, data + bytes.size(), bytes.begin());
            value = StoreValue::Uuid(StoreValue::FromBytes(bytes));
            return true;
        }
        break;
    case EValueKind::blob:
        if (type == SQLITE_BLOB) {
            value = StoreValue::Blob(ColumnBlob(m_statement, index));
            return true;
        }
        break;
    // A stored NULL has returned above, so asking for the null kind here means that the column
    // holds something else.
    case EValueKind::null:
        break;
    }
    const std::string name = ColumnName(index);
    std::string message = "column " + std::to_string(index) + " (" + name + ") holds " + StorageName(type);
    // The size explains a uuid mismatch, where the storage type alone looks right: a 12-byte blob
    // gives "holds a blob of 12 bytes, not a value of kind" and the kind's name.
    if (type == SQLITE_BLOB)
        message += " of " + std::to_string(sqlite3_column_bytes(m_statement, index)) + " bytes";
    message += ", not a value of kind ";
    message += ValueKindName(kind);
    return error.Set(EStoreCode::typeMismatch, std::move(message));
}

} // namespace kez::engine
