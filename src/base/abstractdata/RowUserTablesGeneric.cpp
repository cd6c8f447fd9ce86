/*
 * Turns a table description with lists of columns, values and conditions into SELECT, INSERT,
 * UPDATE and DELETE text, and loads a row's columns from database fields. Each non-empty clause
 * brings its own leading space, so the statement builders only join the pieces. A clause is
 * assembled in a local string and moved to out at the end, so a refused clause leaves out empty.
 * Values arrive as literal text and are checked against the column's type before they are written;
 * a wrong type or a refused literal makes the builder return false.
 */
#include "base/abstractdata/RowUserTablesGeneric.h"

#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/dbcommon/DataTypes.h"
#include "base/platform/kezdbi/VDBColumnInfo.h"
#include "base/platform/kezdbi/VDBField.h"
#include "base/utilities/TextConversion.h"

#include <cstddef>

namespace {

constexpr std::uint32_t kMaxOperator = eUserTableOperatorIsNotNull;
// Indexed by the operator code, so the order must follow the operator enum and a new operator
// needs its text here. The comparison texts end in a space because the literal follows directly;
// the two null tests take no literal.
constexpr const char* kOperatorTexts[] = {"= ", "<> ", "< ", "> ", "<= ", ">= ", "LIKE ", "IS NULL", "IS NOT NULL"};

const char* const kEmptyText = "''";

// Literals come from callers as text; one that is not a single literal of the column's type
// would change what the statement does, so it is refused rather than written.
bool IsLiteralOfType(const std::string& literal, std::uint32_t dataType)
{
    // The bare word NULL passes for each type; other text is left to IsRQLLiteralOfType.
    return literal == "NULL" || CUserTablesUtilities::IsRQLLiteralOfType(literal, dataType);
}

// The checks SET, VALUES and WHERE share for a value of a non-zero data type.
bool IsValueAllowed(const SUserTableColumnDescription& column, std::uint32_t dataType, const std::string& literal)
{
    // The types must be equal, no conversion is tried. The null type would not match an ordinary
    // column, which is why SET and VALUES write NULL before they get here.
    if (dataType != column.m_uiDataType)
        return false;
    // Quoted empty text is a value for text columns only.
    if (literal == kEmptyText && dataType != KezDbDB::eDataTypeText)
        return false;
    return IsLiteralOfType(literal, dataType);
}

std::string NameOf(const SUserTableColumnDescription& column)
{
    return kez::utils::ToUtf8(column.m_strName);
}

std::string BracketedTable(const SUserTableDescription& table)
{
    return "[" + kez::utils::ToUtf8(table.m_strName) + "]";
}

} // namespace

// ---- CRowUserTablesGenericPrimaryKey ----

const CRowUserTablesGenericPrimaryKey::CKey& CRowUserTablesGenericPrimaryKey::GetKey()
{
    static const CKey s_key;
    return s_key;
}

CRowUserTablesGenericPrimaryKey::CRowUserTablesGenericPrimaryKey(const CUUID& row)
{
    AddColumn<CUUID>(kColumnIdRowUUID, row);
}

CRowUserTablesGenericPrimaryKey::~CRowUserTablesGenericPrimaryKey() = default;

// ---- CRowUserTablesGeneric ----

CRowUserTablesGeneric::CRowUserTablesGeneric(const CUUID& row) : CRowUserTablesGenericPrimaryKey(row) {}

CRowUserTablesGeneric::~CRowUserTablesGeneric() = default;

void CRowUserTablesGeneric::SetColumnsFromFields(const std::vector<CVDBField>& fields,
                                                 const std::vector<CVDBColumnInfo>& columns)
{
    CUserTablesUtilities::SetColumnsInRowFromRAZFields(this, fields, columns);
}

KezAD::ADBase* CRowUserTablesGeneric::SetValueFromField(std::uint32_t columnId, const CVDBFieldBase& field,
                                                        bool* changed)
{
    // Cleared before the lookup, so that a caller reads false and not an old value when the column
    // is unknown.
    if (changed)
        *changed = false;
    // The call is virtual, so the derived row's own table decides which ids exist; an id it lacks
    // gives null and leaves the row alone.
    const SUserTableDescription& table = GetTableDescription();
    const auto found = table.m_mapColumns.find(columnId);
    if (found == table.m_mapColumns.end())
        return nullptr;
    const SUserTableColumnDescription& column = found->second;
    const CVDBColumnInfo info(CUUID(), static_cast<KezDbDB::EDataType>(column.m_uiDataType), nullptr, CUUID(), nullptr);
    return CUserTablesUtilities::SetColumnInRowFromRAZField(this, field, info, columnId, &column, changed);
}

// ---- Builders ----

bool CRowUserTablesGeneric::BuildColumnList(std::string& out, const SUserTableDescription& table,
                                            const std::vector<std::uint32_t>& columnIds)
{
    out.clear();
    // An empty list selects all columns. BuildColumnListOfValues returns false for an empty list,
    // so an insert never gets the star.
    if (columnIds.empty()) {
        out = " *";
        return true;
    }
    std::string list = " ";
    for (std::size_t i = 0; i < columnIds.size(); ++i) {
        const SUserTableColumnDescription& column = table.GetColumn(columnIds[i]);
        // A description without a name counts as an unknown column and refuses the whole list.
        if (column.m_strName.empty())
            return false;
        // Only the first name is bracketed; the server reads the rest bare.
        if (i == 0)
            list += "[" + NameOf(column) + "]";
        else
            list += "," + NameOf(column);
    }
    out = std::move(list);
    return true;
}

bool CRowUserTablesGeneric::BuildColumnListOfValues(std::string& out, const SUserTableDescription& table,
                                                    const std::vector<SUserTableColumnValue>& values)
{
    out.clear();
    if (values.empty())
        return false;
    // The ids keep the order of values, which is also the order BuildValuesClause writes, so names
    // and values stay paired in the INSERT.
    std::vector<std::uint32_t> ids;
    ids.reserve(values.size());
    for (const SUserTableColumnValue& value : values)
        ids.push_back(value.m_uiColumnId);
    return BuildColumnList(out, table, ids);
}

bool CRowUserTablesGeneric::BuildWhereClause(std::string& out, const SUserTableDescription& table,
                                             const std::vector<SUserTableCondition>& conditions)
{
    out.clear();
    // No conditions is a success with empty text; an UPDATE or DELETE built from it covers every
    // row of the table.
    if (conditions.empty())
        return true;
    std::string clause = " WHERE ";
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        const SUserTableCondition& condition = conditions[i];
        const SUserTableColumnDescription& column = table.GetColumn(condition.m_uiColumnId);
        if (column.m_strName.empty())
            return false;
        // Conditions are joined flat, without parentheses, so the grouping of AND and OR is left
        // to the server. The first condition's m_bConjunction is not read.
        if (i > 0)
            clause += condition.m_bConjunction ? " AND " : " OR ";
        clause += NameOf(column) + " ";
        // Must come before the code is used as an index into kOperatorTexts.
        if (condition.m_uiOperator > kMaxOperator)
            return false;
        clause += kOperatorTexts[condition.m_uiOperator];
        if (condition.m_uiOperator == eUserTableOperatorIsNull ||
            condition.m_uiOperator == eUserTableOperatorIsNotNull) {
            // A null test needs a column that allows null and a condition of the null type; its
            // literal is ignored.
            if (!column.m_bNullAllowed || condition.m_uiDataType != KezDbDB::eDataTypeNull)
                return false;
            continue;
        }
        if (!IsValueAllowed(column, condition.m_uiDataType, condition.m_strLiteral))
            return false;
        clause += condition.m_strLiteral;
    }
    out = std::move(clause);
    return true;
}

bool CRowUserTablesGeneric::BuildSetClause(std::string& out, const SUserTableDescription& table,
                                           const std::vector<SUserTableColumnValue>& values)
{
    out.clear();
    if (values.empty())
        return false;
    std::string clause = " SET ";
    for (std::size_t i = 0; i < values.size(); ++i) {
        const SUserTableColumnValue& value = values[i];
        const SUserTableColumnDescription& column = table.GetColumn(value.m_uiColumnId);
        if (column.m_strName.empty())
            return false;
        if (i > 0)
            clause += ",";
        clause += NameOf(column) + " = ";
        // Written from the type alone, so whatever m_strLiteral holds is ignored.
        if (value.m_uiDataType == KezDbDB::eDataTypeNull) {
            clause += "NULL";
            continue;
        }
        if (!IsValueAllowed(column, value.m_uiDataType, value.m_strLiteral))
            return false;
        clause += value.m_strLiteral;
    }
    out = std::move(clause);
    return true;
}

bool CRowUserTablesGeneric::BuildValuesClause(std::string& out, const SUserTableDescription& table,
                                              const std::vector<SUserTableColumnValue>& values)
{
    out.clear();
    if (values.empty())
        return false;
    std::string clause = " VALUES (";
    for (std::size_t i = 0; i < values.size(); ++i) {
        const SUserTableColumnValue& value = values[i];
        if (i > 0)
            clause += ",";
        if (value.m_uiDataType == KezDbDB::eDataTypeNull) {
            clause += "NULL";
            continue;
        }
        // The column's name is not checked here; in an INSERT, BuildColumnListOfValues has already
        // refused a column without one.
        if (!IsValueAllowed(table.GetColumn(value.m_uiColumnId), value.m_uiDataType, value.m_strLiteral))
            return false;
        clause += value.m_strLiteral;
    }
    out = std::move(clause) + ")";
    return true;
}

bool CRowUserTablesGeneric::BuildSelectStatement(std::string& out, const SUserTableDescription& table,
                                                 const std::vector<std::uint32_t>& columnIds,
                                                 const std::vector<SUserTableCondition>& conditions)
{
    out.clear();
    std::string columns;
    if (!BuildColumnList(columns, table, columnIds))
        return false;
    // For sys_Scheduler_Exception, ids 1 and 4 and no conditions, the result is "SELECT
    // [TaskID],Interval FROM [sys_Scheduler_Exception]".
    out = "SELECT" + columns + " FROM " + BracketedTable(table);
    std::string where;
    if (!BuildWhereClause(where, table, conditions))
        return false;
    out += where;
    return true;
}

bool CRowUserTablesGeneric::BuildInsertStatement(std::string& out, const SUserTableDescription& table,
                                                 const std::vector<SUserTableColumnValue>& values)
{
    out.clear();
    std::string columns;
    std::string valuesClause;
    if (!BuildColumnListOfValues(columns, table, values) || !BuildValuesClause(valuesClause, table, values))
        return false;
    // The column list goes before INTO, directly after the verb, and the VALUES part closes the
    // statement.
    out = "INSERT" + columns + " INTO " + BracketedTable(table) + valuesClause;
    return true;
}

bool CRowUserTablesGeneric::BuildUpdateStatement(std::string& out, const SUserTableDescription& table,
                                                 const std::vector<SUserTableColumnValue>& values,
                                                 const std::vector<SUserTableCondition>& conditions)
{
    out.clear();
    std::string set;
    std::string where;
    // An empty value list fails in BuildSetClause, while an empty condition list passes.
    if (!BuildSetClause(set, table, values) || !BuildWhereClause(where, table, conditions))
        return false;
    out = "UPDATE " + BracketedTable(table) + set + where;
    return true;
}

bool CRowUserTablesGeneric::BuildDeleteStatement(std::string& out, const SUserTableDescription& table,
                                                 const std::vector<SUserTableCondition>& conditions)
{
    out.clear();
    std::string where;
    // The result must be checked: a refused condition leaves where empty, and going on with it
    // would delete every row.
    if (!BuildWhereClause(where, table, conditions))
        return false;
    out = "DELETE FROM " + BracketedTable(table) + where;
    return true;
}
