#include "base/platform/engine/rql/SyntaxTree.h"

namespace kez::engine::rql {
namespace {

std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out.push_back('\'');
        out.push_back(c);
    }
    out.push_back('\'');
    return out;
}

std::string Braced(const CUUID& uuid)
{
    return uuid.ToFullString(CUUID::uuidFmt);
}

std::string ToText(const ColumnRef& column)
{
    if (column.table.empty())
        return "[" + column.column + "]";
    return "[" + column.table + "].[" + column.column + "]";
}

std::string ToText(const TableRef& table)
{
    return "[" + table.name + "]";
}

const char* OperatorText(CompareOp op)
{
    switch (op) {
    case CompareOp::Equal:
        return "=";
    case CompareOp::NotEqual:
        return "<>";
    case CompareOp::Less:
        return "<";
    case CompareOp::Greater:
        return ">";
    case CompareOp::LessEqual:
        return "<=";
    case CompareOp::GreaterEqual:
        return ">=";
    }
    return "?";
}

std::string ToText(const Predicate& predicate)
{
    const std::string column = ToText(predicate.column);
    const std::string value = predicate.value ? ToText(*predicate.value) : std::string();
    switch (predicate.kind) {
    case Predicate::Kind::Compare:
        return std::string("(") + OperatorText(predicate.op) + " " + column + " " +
               (predicate.otherColumn ? ToText(*predicate.otherColumn) : value) + ")";
    case Predicate::Kind::Like:
        return "(like " + column + " " + value + ")";
    case Predicate::Kind::RqlLike:
        return "(rqllike " + column + " " + value + ")";
    case Predicate::Kind::NotRqlLike:
        return "(not-rqllike " + column + " " + value + ")";
    case Predicate::Kind::IsNull:
        return "(is-null " + column + ")";
    case Predicate::Kind::IsNotNull:
        return "(is-not-null " + column + ")";
    }
    return "(?)";
}

std::string ToText(const Conjunction& conjunction)
{
    if (conjunction.predicates.size() == 1)
        return ToText(conjunction.predicates.front());
    std::string out = "(and";
    for (const auto& predicate : conjunction.predicates)
        out += " " + ToText(predicate);
    return out + ")";
}

std::string WhereText(const std::optional<Condition>& where)
{
    return where ? " (where " + ToText(*where) + ")" : std::string();
}

std::string ColumnsText(const std::vector<ColumnRef>& columns)
{
    std::string out = "(";
    for (std::size_t i = 0; i < columns.size(); ++i)
        out += (i ? " " : "") + ToText(columns[i]);
    return out + ")";
}

std::string ToText(const InsertStatement& insert)
{
    std::string out = "(insert " + ColumnsText(insert.columns) + " (into " + ToText(insert.table) + ") (values";
    for (const auto& value : insert.values)
        out += " " + ToText(value);
    return out + "))";
}

std::string ToText(const SelectStatement& select)
{
    std::string out = "(select " + (select.allColumns ? std::string("*") : ColumnsText(select.columns)) + " (from";
    for (const auto& table : select.tables)
        out += " " + ToText(table);
    return out + ")" + WhereText(select.where) + ")";
}

std::string ToText(const UpdateStatement& update)
{
    std::string out = "(update " + ToText(update.table) + " (set";
    for (const auto& assignment : update.assignments)
        out += " (= " + ToText(assignment.column) + " " + ToText(assignment.value) + ")";
    return out + ")" + WhereText(update.where) + ")";
}

std::string ToText(const DeleteStatement& del)
{
    return "(delete " + ToText(del.table) + WhereText(del.where) + ")";
}

std::string ToText(const RqlGetRow& get)
{
    return "(rql-get-row " + Braced(get.row) + ")";
}

std::string ToText(const RqlGetField& get)
{
    return "(rql-get-field " + Braced(get.column) + " " + Braced(get.row) + ")";
}

std::string ToText(const RqlSet& set)
{
    return "(rql-set " + Braced(set.column) + " " + Braced(set.row) + " " + ToText(set.value) + ")";
}

std::string ToText(const RqlDel& del)
{
    return "(rql-del " + Braced(del.column) + " " + Braced(del.row) + ")";
}

std::string ToText(const RqlRep& rep)
{
    return "(rql-rep #" + std::to_string(rep.time) + "# " + Quoted(rep.text) + " " + Braced(rep.row) + " " +
           ToText(rep.insert) + ")";
}

std::string ToText(const RqlStopDeleteNotifications&)
{
    return "(rql-stop-my-delete-notifications)";
}

std::string ToText(const RqlRunAllNotifications&)
{
    return "(rql-run-all-my-notifications)";
}

std::string ToText(const RqlGetTvkChecksum&)
{
    return "(rql-get-tvk-checksum)";
}

} // namespace

std::string ToText(const Literal& literal)
{
    switch (literal.kind) {
    case Literal::Kind::Null:
        return "NULL";
    case Literal::Kind::Integer:
        return std::to_string(literal.integer);
    case Literal::Kind::Decimal:
        return literal.text;
    case Literal::Kind::Text:
        return Quoted(literal.text);
    case Literal::Kind::Uuid:
        return Braced(literal.uuid);
    case Literal::Kind::Time:
        return "#" + std::to_string(literal.integer) + "#";
    }
    return "?";
}

std::string ToText(const Condition& condition)
{
    if (condition.conjunctions.size() == 1)
        return ToText(condition.conjunctions.front());
    std::string out = "(or";
    for (const auto& conjunction : condition.conjunctions)
        out += " " + ToText(conjunction);
    return out + ")";
}

std::string ToText(const Statement& statement)
{
    return std::visit([](const auto& node) { return ToText(node); }, statement);
}

} // namespace kez::engine::rql
