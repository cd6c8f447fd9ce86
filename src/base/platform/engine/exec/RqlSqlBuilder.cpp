#include "base/platform/engine/exec/RqlSqlBuilder.h"

#include "base/platform/engine/store/Catalogue.h"

#include <utility>

namespace kez::engine {

namespace {
const char* OperatorText(rql::CompareOp op) noexcept
{
    switch (op) {
    case rql::CompareOp::Equal:
        return " = ";
    case rql::CompareOp::NotEqual:
        return " <> ";
    case rql::CompareOp::Less:
        return " < ";
    case rql::CompareOp::Greater:
        return " > ";
    case rql::CompareOp::LessEqual:
        return " <= ";
    case rql::CompareOp::GreaterEqual:
        return " >= ";
    }
    return " = ";
}
} // namespace

bool RqlSqlBuilder::Select(const RqlPlan& plan, SQuery& query, std::string& problem) const
{
    query = {};
    std::string& sql = query.sql;
    sql = "SELECT ";
    for (std::size_t source = 0; source < plan.tables.size(); ++source) {
        if (source > 0)
            sql += ", ";
        sql += RowUuidExpression(source);
    }
    for (const auto& column : plan.output)
        sql += ", " + Expression(column);
    sql += " FROM ";
    for (std::size_t source = 0; source < plan.tables.size(); ++source) {
        if (source > 0)
            sql += ", ";
        sql += m_dialect.QuoteIdentifier(plan.tables[source]->name) + " AS " + Alias(source);
    }
    if (!plan.row && plan.where.empty())
        return true;
    sql += " WHERE ";
    if (plan.row) {
        sql += RowUuidExpression(0) + " = " + NextPlaceholder(query, StoreValue::Uuid(*plan.row));
        if (plan.where.empty())
            return true;
        sql += " AND ";
    }
    sql += "(";
    for (std::size_t c = 0; c < plan.where.size(); ++c) {
        if (c > 0)
            sql += " OR ";
        sql += "(";
        for (std::size_t p = 0; p < plan.where[c].size(); ++p) {
            if (p > 0)
                sql += " AND ";
            if (!AppendPredicate(plan.where[c][p], query, problem))
                return false;
        }
        sql += ")";
    }
    sql += ")";
    return true;
}

std::string RqlSqlBuilder::InsertRow(const CatalogueTable& table) const
{
    std::string sql = "INSERT INTO " + m_dialect.QuoteIdentifier(table.name) + " (" +
                      m_dialect.QuoteIdentifier(Catalogue::kRowUuidColumn);
    for (const auto& column : table.columns)
        sql += ", " + m_dialect.QuoteIdentifier(column.name);
    sql += ") VALUES (" + m_dialect.Placeholder(1);
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        sql += ", " + m_dialect.Placeholder(static_cast<int>(i) + 2);
    sql += ")";
    return sql;
}

std::string RqlSqlBuilder::UpdateRow(const CatalogueTable& table,
                                     const std::vector<const CatalogueColumn*>& columns) const
{
    std::string sql = "UPDATE " + m_dialect.QuoteIdentifier(table.name) + " SET ";
    int index = 1;
    for (const CatalogueColumn* column : columns) {
        if (index > 1)
            sql += ", ";
        sql += m_dialect.QuoteIdentifier(column->name) + " = " + m_dialect.Placeholder(index++);
    }
    sql += " WHERE " + m_dialect.QuoteIdentifier(Catalogue::kRowUuidColumn) + " = " + m_dialect.Placeholder(index);
    return sql;
}

std::string RqlSqlBuilder::DeleteRow(const CatalogueTable& table) const
{
    return "DELETE FROM " + m_dialect.QuoteIdentifier(table.name) + " WHERE " +
           m_dialect.QuoteIdentifier(Catalogue::kRowUuidColumn) + " = " + m_dialect.Placeholder(1);
}

std::string RqlSqlBuilder::Alias(std::size_t source) const
{
    return m_dialect.QuoteIdentifier("t" + std::to_string(source));
}

std::string RqlSqlBuilder::Expression(const RqlPlan::SColumn& column) const
{
    return Alias(column.source) + "." + m_dialect.QuoteIdentifier(column.column->name);
}

std::string RqlSqlBuilder::RowUuidExpression(std::size_t source) const
{
    return Alias(source) + "." + m_dialect.QuoteIdentifier(Catalogue::kRowUuidColumn);
}

bool RqlSqlBuilder::AppendPredicate(const RqlPlan::SPredicate& predicate, SQuery& query, std::string& problem) const
{
    using Kind = RqlPlan::SPredicate::EKind;
    const std::string column = Expression(predicate.column);
    switch (predicate.kind) {
    case Kind::compare:
        query.sql += column + OperatorText(predicate.op);
        query.sql +=
            predicate.otherColumn ? Expression(*predicate.otherColumn) : NextPlaceholder(query, predicate.value);
        return true;
    case Kind::match:
    case Kind::notMatch: {
        const std::optional<std::string> pattern = m_dialect.TranslatePattern(predicate.pattern);
        if (!pattern) {
            problem = "the pattern '" + predicate.pattern + "' is malformed";
            return false;
        }
        const std::string placeholder = NextPlaceholder(query, StoreValue::Text(*pattern));
        query.sql += "(" + m_dialect.PatternMatch(column, placeholder, predicate.kind == Kind::notMatch) + ")";
        return true;
    }
    case Kind::isNull:
        query.sql += column + " IS NULL";
        return true;
    case Kind::isNotNull:
        query.sql += column + " IS NOT NULL";
        return true;
    }
    problem = "unknown predicate";
    return false;
}

std::string RqlSqlBuilder::NextPlaceholder(SQuery& query, StoreValue value) const
{
    query.parameters.push_back(std::move(value));
    return m_dialect.Placeholder(static_cast<int>(query.parameters.size()));
}

} // namespace kez::engine
