#pragma once

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engine/exec/RqlPlan.h"
#include "base/platform/engine/rql/SyntaxTree.h"
#include "base/platform/engine/store/Catalogue.h"

namespace kez::engine {

// Turns a syntax tree into an RqlPlan against one catalogue. Names resolve case-sensitively:
// tables by name, a bare column in whichever table of the statement holds it (it must be
// exactly one), a qualified column "[table].[column]" in that table, which must stand in the
// statement; the RQL commands name columns by UUID, a column UUID naming its table too.
//
// Values are checked against the catalogue's column types:
//   16-, 32- and 64-bit integers  an integer literal, within the column's range when stored
//   float, double                 a decimal or integer literal
//   text                          a text literal ('' is the empty text)
//   UUID                          "{...}"
//   time                          "#...#"
//   NULL                          stored only into a column that allows it; never compared
//                                 (IS NULL and IS NOT NULL test for it)
// A column compares with another column of the same value kind only; LIKE and RQLLIKE apply
// to text columns only.
//
// An INSERT gives every column left out its default, or NULL where the column allows it. The
// row's UUID is the value of the table's row-UUID column (the task id of a task); a table without
// one gets a new UUID per row. A row-UUID column, or a first column that is a required UUID (the
// key of a group, an application, an add-on), left out of an INSERT takes the new row's UUID,
// so that the row's key and its UUID agree; any other required column must be given. The
// row-UUID column of a row cannot be changed by UPDATE or RQL SET, since it is the row's UUID.
class RqlPlanner
{
public:
    using DBERROR = CVDBConstants::DBERROR;

    explicit RqlPlanner(const Catalogue& catalogue) noexcept : m_catalogue(catalogue) {}

    // False with error filled (RqlError) when the statement cannot be run as it stands.
    bool Plan(const rql::Statement& statement, RqlPlan& plan, DBERROR& error) const;

    // The whole row of table with that UUID, every column in catalogue order.
    static RqlPlan RowOf(const CatalogueTable& table, const CUUID& row);

private:
    bool PlanSelect(const rql::SelectStatement& select, RqlPlan& plan, DBERROR& error) const;
    bool PlanInsert(const rql::InsertStatement& insert, RqlPlan& plan, DBERROR& error) const;
    bool PlanUpdate(const rql::UpdateStatement& update, RqlPlan& plan, DBERROR& error) const;
    bool PlanDelete(const rql::DeleteStatement& remove, RqlPlan& plan, DBERROR& error) const;
    bool PlanFieldCommand(const CUUID& column, const CUUID& row, RqlPlan& plan, DBERROR& error) const;
    bool ResolveTable(const rql::TableRef& ref, const CatalogueTable*& table, DBERROR& error) const;

    static bool ResolveColumn(const rql::ColumnRef& ref, const RqlPlan& plan, RqlPlan::SColumn& column, DBERROR& error);
    static bool PlanCondition(const std::optional<rql::Condition>& condition, RqlPlan& plan, DBERROR& error);
    static bool PlanPredicate(const rql::Predicate& predicate, const RqlPlan& plan, RqlPlan::SPredicate& out,
                              DBERROR& error);
    static bool PlanAssignment(const CatalogueTable& table, const CatalogueColumn& column, const rql::Literal& value,
                               RqlPlan& plan, DBERROR& error);
    static void AddAllColumns(RqlPlan& plan, std::size_t source);
    // A value to store into column, or one to compare it with.
    static bool ToValue(const rql::Literal& literal, const CatalogueColumn& column, bool stored, StoreValue& value,
                        DBERROR& error);

    const Catalogue& m_catalogue;
};

} // namespace kez::engine
