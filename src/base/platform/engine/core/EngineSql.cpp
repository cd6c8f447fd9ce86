/*
 * Turns the engine's fixed statement texts into prepared, bound statements of the current backend
 * and reads their results. Query is the base: it translates the placeholders, prepares and binds,
 * and Run, ReadRow and the existence checks build on it. A false or null result means failure,
 * while a missing row is a success reported through found.
 */
#include "base/platform/engine/core/EngineSql.h"

namespace kez::engine {

// Replaces each "?" followed by digits with the dialect's placeholder for that number and copies
// everything else, including a "?" with no digit after it. Quotes are not recognised, so a literal
// in a statement must not contain such a sequence.
std::string EngineSql::Translate(std::string_view sql) const
{
    std::string text;
    text.reserve(sql.size());
    for (std::size_t i = 0; i < sql.size(); ++i) {
        if (sql[i] != '?' || i + 1 >= sql.size() || sql[i + 1] < '0' || sql[i + 1] > '9') {
            text.push_back(sql[i]);
            continue;
        }
        int index = 0;
        // Takes all the digits, so that "?12" gives 1, then 1 * 10 + 2 = 12, and not parameter 1
        // followed by a stray 2. It leaves i on the last digit, and the outer loop steps past it.
        while (i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9')
            index = index * 10 + (sql[++i] - '0');
        text += m_dialect.Placeholder(index);
    }
    return text;
}

std::unique_ptr<IStatement> EngineSql::Query(ITransaction& transaction, std::string_view sql,
                                             const std::vector<StoreValue>& parameters, StoreError& error) const
{
    std::unique_ptr<IStatement> statement = transaction.Prepare(Translate(sql), error);
    if (!statement || !statement->BindAll(parameters, error))
        return nullptr;
    return statement;
}

// On failure changed keeps its former value, so read it only after true.
bool EngineSql::Run(ITransaction& transaction, std::string_view sql, const std::vector<StoreValue>& parameters,
                    StoreError& error, std::int64_t* changed) const
{
    std::unique_ptr<IStatement> statement = Query(transaction, sql, parameters, error);
    if (!statement || !statement->Run(error))
        return false;
    if (changed != nullptr)
        *changed = statement->ChangedRows();
    return true;
}

bool EngineSql::ReadInt(ITransaction& transaction, std::string_view sql, const std::vector<StoreValue>& parameters,
                        std::int64_t& value, bool& found, StoreError& error) const
{
    // Set beforehand because ReadRow does not call the lambda when there is no row.
    found = false;
    value = 0;
    return ReadRow(transaction, sql, parameters, error, [&](const IStatement& row) {
        // A NULL counts as not found, as when MAX over an empty table returns one row holding
        // NULL.
        found = !row.ColumnValue(0).IsNull();
        value = found ? Int(row, 0) : 0;
        return true;
    });
}

bool EngineSql::TableExists(ITransaction& transaction, std::string_view table, bool& found, StoreError& error) const
{
    found = false;
    std::unique_ptr<IStatement> probe =
        Query(transaction, m_dialect.TableExistsQuery(), {StoreValue::Text(std::string(table))}, error);
    if (!probe)
        return false;
    // Any row means the table exists. An error also leaves found false, so check the return value
    // before trusting it.
    const EStepResult step = probe->Step(error);
    found = step == EStepResult::row;
    return step != EStepResult::error;
}

bool EngineSql::IndexExists(ITransaction& transaction, std::string_view index, bool& found, StoreError& error) const
{
    found = false;
    std::unique_ptr<IStatement> probe =
        Query(transaction, m_dialect.IndexExistsQuery(), {StoreValue::Text(std::string(index))}, error);
    if (!probe)
        return false;
    const EStepResult step = probe->Step(error);
    found = step == EStepResult::row;
    return step != EStepResult::error;
}

// The table is bound as the first parameter and the column as the second, the order the dialect's
// query must expect.
bool EngineSql::ColumnExists(ITransaction& transaction, std::string_view table, std::string_view column, bool& found,
                             StoreError& error) const
{
    found = false;
    std::unique_ptr<IStatement> probe =
        Query(transaction, m_dialect.ColumnExistsQuery(),
              {StoreValue::Text(std::string(table)), StoreValue::Text(std::string(column))}, error);
    if (!probe)
        return false;
    const EStepResult step = probe->Step(error);
    found = step == EStepResult::row;
    return step != EStepResult::error;
}

std::int64_t EngineSql::Int(const IStatement& statement, int column)
{
    return statement.ColumnInt64(column);
}

std::string EngineSql::Text(const IStatement& statement, int column)
{
    std::string text;
    statement.ColumnText(column, text);
    return text;
}

void EngineSql::Text(const IStatement& statement, int column, std::string& text)
{
    statement.ColumnText(column, text);
}

CUUID EngineSql::Uuid(const IStatement& statement, int column)
{
    // Read as a UUID: the untyped value of a stored UUID is a blob.
    return statement.ColumnUuid(column);
}

} // namespace kez::engine
