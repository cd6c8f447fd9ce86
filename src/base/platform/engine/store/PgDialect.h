#pragma once

#include "base/platform/engine/store/Dialect.h"

namespace kez::engine {

// PostgreSQL's SQL. Integers of every catalogue type are BIGINT (SQLite keeps 64 bits in any
// integer column, and the engine relies on it), reals DOUBLE PRECISION, texts TEXT, UUIDs and
// byte strings BYTEA. RQL patterns become anchored POSIX regular expressions matched with "~",
// which compares code points, as the engine's own matcher does. Placeholders are "$N"; the
// store also takes the engine's "?N" and rewrites them when it prepares a statement.
class PgDialect final : public Dialect
{
public:
    std::string_view Name() const override { return "postgresql"; }
    std::string QuoteIdentifier(std::string_view name) const override;
    std::string Placeholder(int index) const override;
    std::string ColumnType(KezDbDB::EDataType type) const override;
    std::string_view TableOptions() const override { return {}; }
    std::optional<std::string> DefaultLiteral(const StoreValue& value) const override;
    std::string TableExistsQuery() const override;
    std::string IndexExistsQuery() const override;
    std::string ColumnExistsQuery() const override;
    std::optional<std::string> TranslatePattern(std::string_view rqlPattern) const override;
    std::string PatternMatch(std::string_view expression, std::string_view placeholder, bool negated) const override;
    std::string_view BatchInsert() const override { return "INSERT"; }
    // The planner orders the joins itself (CROSS JOIN takes no ON here).
    std::string_view OrderedJoin() const override { return "JOIN"; }
    std::string GroupConcat(std::string_view expression, std::string_view orderBy) const override;
    std::optional<std::string> IntegrityCheckQuery() const override { return std::nullopt; }
    // The tables of the current schema with their indexes and out-of-line values.
    std::optional<std::string> StoreSizeQuery() const override;
};

} // namespace kez::engine
