#pragma once

#include "base/platform/engine/exec/RqlPlan.h"
#include "base/platform/engine/store/Dialect.h"
#include "base/platform/engineapi/CatalogueColumn.h"
#include "base/platform/engineapi/CatalogueTable.h"
#include "base/platform/engineapi/StoreValue.h"

#include <string>
#include <vector>

namespace kez::engine {

// Turns plans into the SQL of one backend. Identifiers come from the catalogue and are quoted by
// the Dialect; every value of a plan becomes a bound parameter, so nothing a statement carries
// can change what the SQL does. The tables of a statement are named by the aliases t0, t1, ...
// in FROM order.
class RqlSqlBuilder
{
public:
    struct SQuery
    {
        std::string sql;
        std::vector<StoreValue> parameters;
    };

    explicit RqlSqlBuilder(const Dialect& dialect) noexcept : m_dialect(dialect) {}

    // The rows of a select, update or remove plan: the row UUID of each table in FROM order,
    // then the output columns. Fails, with problem set, only for a pattern the dialect cannot
    // translate.
    bool Select(const RqlPlan& plan, SQuery& query, std::string& problem) const;
    // Parameters: the row UUID, then every column of the table in position order.
    std::string InsertRow(const CatalogueTable& table) const;
    // Parameters: the values of columns in that order, then the row UUID.
    std::string UpdateRow(const CatalogueTable& table, const std::vector<const CatalogueColumn*>& columns) const;
    // Parameter: the row UUID.
    std::string DeleteRow(const CatalogueTable& table) const;

private:
    std::string Alias(std::size_t source) const;
    std::string Expression(const RqlPlan::SColumn& column) const;
    std::string RowUuidExpression(std::size_t source) const;
    bool AppendPredicate(const RqlPlan::SPredicate& predicate, SQuery& query, std::string& problem) const;
    std::string NextPlaceholder(SQuery& query, StoreValue value) const;

    const Dialect& m_dialect;
};

} // namespace kez::engine
