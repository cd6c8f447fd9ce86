#pragma once

#include "base/platform/engine/store/Dialect.h"

namespace kez::engine {

// SQLite: "double-quoted" identifiers, numbered "?N" placeholders, STRICT tables, UUIDs as
// 16-byte blobs, RQL patterns as GLOB patterns, REP as INSERT ... ON CONFLICT DO UPDATE.
class SqliteDialect final : public Dialect
{
public:
    std::string_view Name() const override { return "sqlite"; }
    std::string QuoteIdentifier(std::string_view name) const override;
    std::string Placeholder(int index) const override;
    std::string ColumnType(KezDbDB::EDataType type) const override;
    std::string_view TableOptions() const override { return " STRICT"; }
    std::string_view KeyedTableOptions() const override { return " STRICT, WITHOUT ROWID"; }
    std::optional<std::string> DefaultLiteral(const StoreValue& value) const override;
    std::string TableExistsQuery() const override;
    std::string IndexExistsQuery() const override;
    std::string ColumnExistsQuery() const override;
    std::optional<std::string> TranslatePattern(std::string_view rqlPattern) const override;
    std::string PatternMatch(std::string_view expression, std::string_view placeholder, bool negated) const override;
    // OR FAIL: no statement journal, which a many-row insert with unique keys would need.
    std::string_view BatchInsert() const override { return "INSERT OR FAIL"; }
    // CROSS JOIN is an inner join that the planner never reorders.
    std::string_view OrderedJoin() const override { return "CROSS JOIN"; }
    // group_concat follows the scan order, which callers give through their index.
    std::string GroupConcat(std::string_view expression, std::string_view orderBy) const override;
    std::optional<std::string> IntegrityCheckQuery() const override { return std::string("PRAGMA integrity_check"); }
    std::optional<std::string> StoreSizeQuery() const override { return std::nullopt; }
    bool CommitsWholePages() const override { return true; }
};

} // namespace kez::engine
