/*
 * Builds a single insert-or-update statement, leaving quoting and parameter syntax to
 * QuoteIdentifier and Placeholder.
 */
#include "base/platform/engine/store/Dialect.h"

namespace kez::engine {

std::string Dialect::Upsert(std::string_view table, std::string_view keyColumn,
                            const std::vector<std::string>& columns) const
{
    const std::string key = QuoteIdentifier(keyColumn);
    std::string sql = "INSERT INTO " + QuoteIdentifier(table) + " (" + key;
    for (const auto& column : columns)
        sql += ", " + QuoteIdentifier(column);
    sql += ") VALUES (" + Placeholder(1);
    // Parameter 1 is the key, so columns[0] takes 2 and columns[1] takes 3; values have to be
    // bound in that order.
    for (std::size_t i = 0; i < columns.size(); ++i)
        sql += ", " + Placeholder(static_cast<int>(i) + 2);
    sql += ") ON CONFLICT (" + key + ") DO ";
    // With the key alone there is nothing to update, and an existing row stays unchanged.
    if (columns.empty())
        return sql + "NOTHING";
    sql += "UPDATE SET ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string column = QuoteIdentifier(columns[i]);
        if (i > 0)
            sql += ", ";
        sql += column + " = EXCLUDED." + column;
    }
    return sql;
}

} // namespace kez::engine
