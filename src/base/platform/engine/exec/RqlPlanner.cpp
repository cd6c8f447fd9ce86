#include "base/platform/engine/exec/RqlPlanner.h"

#include "base/platform/engine/exec/RqlError.h"
#include "base/platform/engineapi/TavikTables.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <variant>

namespace kez::engine {

namespace {
using DBERROR = CVDBConstants::DBERROR;

// Used only in a discarded branch, which clang does not count as a use.
template <class> [[maybe_unused]] constexpr bool kAlwaysFalse = false;

std::string Bracketed(const std::string& name)
{
    return "[" + name + "]";
}

const char* TypeName(KezDbDB::EDataType type) noexcept
{
    switch (type) {
    case KezDbDB::eDataTypeShort:
        return "16-bit integer";
    case KezDbDB::eDataTypeLong:
        return "32-bit integer";
    case KezDbDB::eDataTypeFloat:
        return "float";
    case KezDbDB::eDataTypeDouble:
        return "double";
    case KezDbDB::eDataTypeText:
    case KezDbDB::eDataTypeText2:
        return "text";
    case KezDbDB::eDataTypeUUID:
        return "UUID";
    case KezDbDB::eDataTypeTime:
        return "time";
    case KezDbDB::eDataTypeInt64:
        return "64-bit integer";
    case KezDbDB::eDataTypeNull:
        break;
    }
    return "unknown";
}

const char* LiteralName(rql::Literal::Kind kind) noexcept
{
    switch (kind) {
    case rql::Literal::Kind::Null:
        return "NULL";
    case rql::Literal::Kind::Integer:
        return "an integer";
    case rql::Literal::Kind::Decimal:
        return "a decimal";
    case rql::Literal::Kind::Text:
        return "a text";
    case rql::Literal::Kind::Uuid:
        return "a UUID";
    case rql::Literal::Kind::Time:
        return "a time";
    }
    return "a value";
}

bool Fail(DBERROR& error, RqlError::EReason reason, std::string text)
{
    return RqlError::Fail(error, RqlError::errRQLEngineError, reason, std::move(text));
}

bool IntegerRange(KezDbDB::EDataType type, std::int64_t& low, std::int64_t& high) noexcept
{
    switch (type) {
    case KezDbDB::eDataTypeShort:
        low = std::numeric_limits<std::int16_t>::min();
        high = std::numeric_limits<std::int16_t>::max();
        return true;
    case KezDbDB::eDataTypeLong:
        low = std::numeric_limits<std::int32_t>::min();
        high = std::numeric_limits<std::int32_t>::max();
        return true;
    case KezDbDB::eDataTypeInt64:
        low = std::numeric_limits<std::int64_t>::min();
        high = std::numeric_limits<std::int64_t>::max();
        return true;
    default:
        return false;
    }
}
} // namespace

bool RqlPlanner::Plan(const rql::Statement& statement, RqlPlan& plan, DBERROR& error) const
{
    plan = RqlPlan{};
    return std::visit(
        [&](const auto& node) -> bool {
            using T = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<T, rql::SelectStatement>) {
                return PlanSelect(node, plan, error);
            } else if constexpr (std::is_same_v<T, rql::InsertStatement>) {
                return PlanInsert(node, plan, error);
            } else if constexpr (std::is_same_v<T, rql::UpdateStatement>) {
                return PlanUpdate(node, plan, error);
            } else if constexpr (std::is_same_v<T, rql::DeleteStatement>) {
                return PlanDelete(node, plan, error);
            } else if constexpr (std::is_same_v<T, rql::RqlGetRow>) {
                plan.kind = RqlPlan::EKind::getRow;
                plan.resultKind = RqlResult::EKind::getRow;
                plan.row = node.row;
                return true;
            } else if constexpr (std::is_same_v<T, rql::RqlGetField>) {
                if (!PlanFieldCommand(node.column, node.row, plan, error))
                    return false;
                plan.kind = RqlPlan::EKind::select;
                plan.resultKind = RqlResult::EKind::getField;
                plan.output.push_back({0, plan.tables[0]->FindColumn(node.column)});
                return true;
            } else if constexpr (std::is_same_v<T, rql::RqlSet>) {
                if (!PlanFieldCommand(node.column, node.row, plan, error))
                    return false;
                plan.kind = RqlPlan::EKind::update;
                plan.resultKind = RqlResult::EKind::setField;
                AddAllColumns(plan, 0);
                return PlanAssignment(*plan.tables[0], *plan.tables[0]->FindColumn(node.column), node.value, plan,
                                      error);
            } else if constexpr (std::is_same_v<T, rql::RqlDel>) {
                if (!PlanFieldCommand(node.column, node.row, plan, error))
                    return false;
                plan.kind = RqlPlan::EKind::remove;
                plan.resultKind = RqlResult::EKind::delRow;
                AddAllColumns(plan, 0);
                return true;
            } else if constexpr (std::is_same_v<T, rql::RqlRep>) {
                // A copy of a row from another server: an INSERT that keeps the row's UUID. The
                // time and text of the copy are not kept.
                if (!PlanInsert(node.insert, plan, error))
                    return false;
                if (node.row.IsNull())
                    return Fail(error, RqlError::invalid, "RQL REP needs the row's UUID");
                if (plan.rowUuidFrom && plan.assignments.at(*plan.rowUuidFrom).value.AsUuid() != node.row)
                    return Fail(error, RqlError::invalid, "the row of RQL REP is not the row its INSERT gives");
                plan.givenRowUuid = node.row;
                return true;
            } else if constexpr (std::is_same_v<T, rql::RqlStopDeleteNotifications> ||
                                 std::is_same_v<T, rql::RqlRunAllNotifications>) {
                // Holding back notifications is the session's business, not the executor's.
                return Fail(error, RqlError::notSupported, "notification holding is not run by the executor");
            } else if constexpr (std::is_same_v<T, rql::RqlGetTvkChecksum>) {
                plan.kind = RqlPlan::EKind::tavikChecksum;
                plan.resultKind = RqlResult::EKind::select;
                for (const std::string_view name : kez::tavik::DataTableNames()) {
                    const CatalogueTable* table = m_catalogue.FindTableByName(name);
                    if (table == nullptr)
                        return Fail(error, RqlError::notSupported, "this server holds no Tavik tables");
                    plan.tables.push_back(table);
                }
                return true;
            } else {
                static_assert(kAlwaysFalse<T>, "a statement kind is not planned");
            }
        },
        statement);
}

RqlPlan RqlPlanner::RowOf(const CatalogueTable& table, const CUUID& row)
{
    RqlPlan plan;
    plan.kind = RqlPlan::EKind::select;
    plan.resultKind = RqlResult::EKind::getRow;
    plan.tables.push_back(&table);
    AddAllColumns(plan, 0);
    plan.row = row;
    return plan;
}

bool RqlPlanner::PlanSelect(const rql::SelectStatement& select, RqlPlan& plan, DBERROR& error) const
{
    plan.kind = RqlPlan::EKind::select;
    plan.resultKind = RqlResult::EKind::select;
    for (const auto& ref : select.tables) {
        const CatalogueTable* table = nullptr;
        if (!ResolveTable(ref, table, error))
            return false;
        for (const CatalogueTable* other : plan.tables) {
            // RQL has no aliases, so a table named twice could not be told from itself.
            if (other == table)
                return Fail(error, RqlError::invalid, "table " + Bracketed(ref.name) + " stands twice in FROM");
        }
        plan.tables.push_back(table);
    }
    if (select.allColumns) {
        for (std::size_t source = 0; source < plan.tables.size(); ++source)
            AddAllColumns(plan, source);
    } else {
        for (const auto& ref : select.columns) {
            RqlPlan::SColumn column;
            if (!ResolveColumn(ref, plan, column, error))
                return false;
            plan.output.push_back(column);
        }
    }
    return PlanCondition(select.where, plan, error);
}

bool RqlPlanner::PlanInsert(const rql::InsertStatement& insert, RqlPlan& plan, DBERROR& error) const
{
    plan.kind = RqlPlan::EKind::insert;
    plan.resultKind = RqlResult::EKind::insert;
    const CatalogueTable* table = nullptr;
    if (!ResolveTable(insert.table, table, error))
        return false;
    plan.tables.push_back(table);
    if (insert.columns.size() != insert.values.size())
        return Fail(error, RqlError::invalid, "the INSERT has as many values as columns");

    std::vector<const rql::Literal*> given(table->columns.size(), nullptr);
    for (std::size_t i = 0; i < insert.columns.size(); ++i) {
        RqlPlan::SColumn column;
        if (!ResolveColumn(insert.columns[i], plan, column, error))
            return false;
        const auto position = static_cast<std::size_t>(column.column->position - 1);
        if (given[position] != nullptr)
            return Fail(error, RqlError::invalid, "column " + Bracketed(column.column->name) + " is given twice");
        given[position] = &insert.values[i];
    }

    for (std::size_t i = 0; i < table->columns.size(); ++i) {
        const CatalogueColumn& column = table->columns[i];
        const bool isRowUuidColumn = table->rowUuidColumn && *table->rowUuidColumn == column.uuid;
        RqlPlan::SAssignment assignment{&column, StoreValue::Null()};
        if (given[i] != nullptr) {
            if (!ToValue(*given[i], column, true, assignment.value, error))
                return false;
            if (isRowUuidColumn)
                plan.rowUuidFrom = i;
        } else if (column.defaultValue) {
            assignment.value = *column.defaultValue;
        } else if (column.nullable) {
            assignment.value = StoreValue::Null();
        } else if (isRowUuidColumn) {
            plan.fillWithRowUuid = i;
        } else {
            return Fail(error, RqlError::nullNotAllowed,
                        "column " + Bracketed(column.name) + " of table " + Bracketed(table->name) + " needs a value");
        }
        plan.assignments.push_back(std::move(assignment));
    }
    return true;
}

bool RqlPlanner::PlanUpdate(const rql::UpdateStatement& update, RqlPlan& plan, DBERROR& error) const
{
    plan.kind = RqlPlan::EKind::update;
    plan.resultKind = RqlResult::EKind::update;
    const CatalogueTable* table = nullptr;
    if (!ResolveTable(update.table, table, error))
        return false;
    plan.tables.push_back(table);
    AddAllColumns(plan, 0);
    for (const auto& assignment : update.assignments) {
        RqlPlan::SColumn column;
        if (!ResolveColumn(assignment.column, plan, column, error) ||
            !PlanAssignment(*table, *column.column, assignment.value, plan, error))
            return false;
    }
    return PlanCondition(update.where, plan, error);
}

bool RqlPlanner::PlanDelete(const rql::DeleteStatement& remove, RqlPlan& plan, DBERROR& error) const
{
    plan.kind = RqlPlan::EKind::remove;
    plan.resultKind = RqlResult::EKind::remove;
    const CatalogueTable* table = nullptr;
    if (!ResolveTable(remove.table, table, error))
        return false;
    plan.tables.push_back(table);
    AddAllColumns(plan, 0);
    return PlanCondition(remove.where, plan, error);
}

bool RqlPlanner::PlanFieldCommand(const CUUID& column, const CUUID& row, RqlPlan& plan, DBERROR& error) const
{
    const Catalogue::SColumnRef ref = m_catalogue.FindColumn(column);
    if (ref.table == nullptr || ref.column == nullptr)
        return Fail(error, RqlError::unknownColumn, "no column has the UUID " + column.ToFullString());
    plan.tables.push_back(ref.table);
    plan.row = row;
    return true;
}

bool RqlPlanner::ResolveTable(const rql::TableRef& ref, const CatalogueTable*& table, DBERROR& error) const
{
    table = m_catalogue.FindTableByName(ref.name);
    if (table == nullptr)
        return Fail(error, RqlError::unknownTable, "unknown table " + Bracketed(ref.name));
    return true;
}

bool RqlPlanner::ResolveColumn(const rql::ColumnRef& ref, const RqlPlan& plan, RqlPlan::SColumn& column, DBERROR& error)
{
    column = {};
    if (!ref.table.empty()) {
        for (std::size_t source = 0; source < plan.tables.size(); ++source) {
            const CatalogueTable& table = *plan.tables[source];
            if (table.name != ref.table)
                continue;
            const CatalogueColumn* found = table.FindColumnByName(ref.column);
            if (found == nullptr)
                return Fail(error, RqlError::unknownColumn,
                            "unknown column " + Bracketed(ref.column) + " of table " + Bracketed(ref.table));
            column = {source, found};
            return true;
        }
        return Fail(error, RqlError::unknownTable, "table " + Bracketed(ref.table) + " is not one of the statement");
    }
    for (std::size_t source = 0; source < plan.tables.size(); ++source) {
        const CatalogueColumn* found = plan.tables[source]->FindColumnByName(ref.column);
        if (found == nullptr)
            continue;
        if (column.column != nullptr)
            return Fail(error, RqlError::invalid,
                        "column " + Bracketed(ref.column) + " is ambiguous; name it with its table");
        column = {source, found};
    }
    if (column.column == nullptr) {
        std::string text = "unknown column " + Bracketed(ref.column);
        if (plan.tables.size() == 1)
            text += " of table " + Bracketed(plan.tables[0]->name);
        return Fail(error, RqlError::unknownColumn, std::move(text));
    }
    return true;
}

bool RqlPlanner::PlanCondition(const std::optional<rql::Condition>& condition, RqlPlan& plan, DBERROR& error)
{
    if (!condition)
        return true;
    for (const auto& conjunction : condition->conjunctions) {
        RqlPlan::SConjunction planned;
        for (const auto& predicate : conjunction.predicates) {
            RqlPlan::SPredicate out;
            if (!PlanPredicate(predicate, plan, out, error))
                return false;
            planned.push_back(std::move(out));
        }
        plan.where.push_back(std::move(planned));
    }
    return true;
}

bool RqlPlanner::PlanPredicate(const rql::Predicate& predicate, const RqlPlan& plan, RqlPlan::SPredicate& out,
                               DBERROR& error)
{
    if (!ResolveColumn(predicate.column, plan, out.column, error))
        return false;
    const CatalogueColumn& column = *out.column.column;
    switch (predicate.kind) {
    case rql::Predicate::Kind::Compare:
        out.kind = RqlPlan::SPredicate::EKind::compare;
        out.op = predicate.op;
        if (predicate.otherColumn) {
            RqlPlan::SColumn other;
            if (!ResolveColumn(*predicate.otherColumn, plan, other, error))
                return false;
            if (other.column->ValueKind() != column.ValueKind())
                return Fail(error, RqlError::typeMismatch,
                            "column " + Bracketed(column.name) + " of type " + TypeName(column.type) +
                                " cannot be compared with column " + Bracketed(other.column->name) + " of type " +
                                TypeName(other.column->type));
            out.otherColumn = other;
            return true;
        }
        if (!predicate.value)
            return Fail(error, RqlError::invalid, "a comparison of " + Bracketed(column.name) + " has no value");
        return ToValue(*predicate.value, column, false, out.value, error);
    case rql::Predicate::Kind::Like:
    case rql::Predicate::Kind::RqlLike:
    case rql::Predicate::Kind::NotRqlLike:
        if (column.ValueKind() != EValueKind::text)
            return Fail(error, RqlError::typeMismatch,
                        "column " + Bracketed(column.name) + " of type " + TypeName(column.type) +
                            " cannot be matched with a pattern");
        if (!predicate.value || predicate.value->kind != rql::Literal::Kind::Text)
            return Fail(error, RqlError::typeMismatch, "a pattern is a text literal");
        out.kind = predicate.kind == rql::Predicate::Kind::NotRqlLike ? RqlPlan::SPredicate::EKind::notMatch
                                                                      : RqlPlan::SPredicate::EKind::match;
        out.pattern = predicate.value->text;
        return true;
    case rql::Predicate::Kind::IsNull:
        out.kind = RqlPlan::SPredicate::EKind::isNull;
        return true;
    case rql::Predicate::Kind::IsNotNull:
        out.kind = RqlPlan::SPredicate::EKind::isNotNull;
        return true;
    }
    return Fail(error, RqlError::invalid, "unknown predicate");
}

bool RqlPlanner::PlanAssignment(const CatalogueTable& table, const CatalogueColumn& column, const rql::Literal& value,
                                RqlPlan& plan, DBERROR& error)
{
    if (table.rowUuidColumn && *table.rowUuidColumn == column.uuid)
        return Fail(error, RqlError::invalid,
                    "column " + Bracketed(column.name) + " holds the row's UUID and cannot be changed");
    for (const auto& assignment : plan.assignments) {
        if (assignment.column == &column)
            return Fail(error, RqlError::invalid, "column " + Bracketed(column.name) + " is given twice");
    }
    RqlPlan::SAssignment assignment{&column, StoreValue::Null()};
    if (!ToValue(value, column, true, assignment.value, error))
        return false;
    plan.assignments.push_back(std::move(assignment));
    return true;
}

void RqlPlanner::AddAllColumns(RqlPlan& plan, std::size_t source)
{
    for (const auto& column : plan.tables[source]->columns)
        plan.output.push_back({source, &column});
}

bool RqlPlanner::ToValue(const rql::Literal& literal, const CatalogueColumn& column, bool stored, StoreValue& value,
                         DBERROR& error)
{
    using Kind = rql::Literal::Kind;
    const std::string name = Bracketed(column.name);
    const auto mismatch = [&] {
        return Fail(error, RqlError::typeMismatch,
                    "column " + name + " of type " + TypeName(column.type) + " cannot take " +
                        LiteralName(literal.kind) + " literal");
    };
    if (literal.kind == Kind::Null) {
        if (!stored)
            return Fail(error, RqlError::typeMismatch, "column " + name + " is tested for NULL with IS NULL");
        if (!column.nullable)
            return Fail(error, RqlError::nullNotAllowed, "column " + name + " does not allow NULL");
        value = StoreValue::Null();
        return true;
    }
    switch (column.type) {
    case KezDbDB::eDataTypeShort:
    case KezDbDB::eDataTypeLong:
    case KezDbDB::eDataTypeInt64: {
        if (literal.kind != Kind::Integer)
            return mismatch();
        std::int64_t low = 0;
        std::int64_t high = 0;
        // A comparison may name any number: "Level < 100000" is true for every 16-bit level.
        if (stored && IntegerRange(column.type, low, high) && (literal.integer < low || literal.integer > high))
            return Fail(error, RqlError::typeMismatch,
                        "the value " + std::to_string(literal.integer) + " is out of the range of column " + name +
                            " of type " + TypeName(column.type));
        value = StoreValue::Int64(literal.integer);
        return true;
    }
    case KezDbDB::eDataTypeFloat:
    case KezDbDB::eDataTypeDouble: {
        double number = 0.0;
        if (literal.kind == Kind::Decimal)
            number = literal.decimal;
        else if (literal.kind == Kind::Integer)
            number = static_cast<double>(literal.integer);
        else
            return mismatch();
        if (!std::isfinite(number) ||
            (stored && column.type == KezDbDB::eDataTypeFloat && std::fabs(number) > static_cast<double>(FLT_MAX)))
            return Fail(error, RqlError::typeMismatch,
                        "the value is out of the range of column " + name + " of type " + TypeName(column.type));
        value = StoreValue::Real(number);
        return true;
    }
    case KezDbDB::eDataTypeText:
    case KezDbDB::eDataTypeText2:
        if (literal.kind != Kind::Text)
            return mismatch();
        value = StoreValue::Text(literal.text);
        return true;
    case KezDbDB::eDataTypeUUID:
        if (literal.kind != Kind::Uuid)
            return mismatch();
        value = StoreValue::Uuid(literal.uuid);
        return true;
    case KezDbDB::eDataTypeTime:
        if (literal.kind != Kind::Time)
            return mismatch();
        value = StoreValue::Time(CTimeVQZA(literal.integer));
        return true;
    case KezDbDB::eDataTypeNull:
        break;
    }
    return mismatch();
}

} // namespace kez::engine
