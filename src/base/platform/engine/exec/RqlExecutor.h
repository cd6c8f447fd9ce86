#pragma once

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engine/exec/RowNotification.h"
#include "base/platform/engine/exec/RqlHooks.h"
#include "base/platform/engine/exec/RqlPlan.h"
#include "base/platform/engine/exec/RqlPlanner.h"
#include "base/platform/engine/exec/RqlSqlBuilder.h"
#include "base/platform/engine/rql/SyntaxTree.h"
#include "base/platform/engine/store/Catalogue.h"
#include "base/platform/engine/store/RelationalStore.h"
#include "base/platform/engineapi/RqlResult.h"

#include <string_view>
#include <vector>

namespace kez::engine {

enum class ERqlOutcome
{
    done,  // the result holds what the statement delivered or changed
    noRow, // an UPDATE, DELETE or RQL command found no row; error holds detail 4 = 100
    failed,
};

// Runs RQL statements over the user tables of one server database: parse, plan against the
// catalogue, translate through the store's dialect, run in one transaction per statement.
// Reads run in a read transaction, writes in a write transaction that is committed only when
// every row of the statement was written; a failure anywhere changes nothing.
//
//   SELECT           the rows of the tables, none being no failure
//   INSERT           one row; its UUID is in result.changedRows
//   UPDATE, DELETE   every row the condition selects (all without one); noRow when none
//   RQL GET {row}    the whole row of that UUID in whichever table holds it; noRow when none
//   RQL GET {c}.{r}  the one field; noRow when the row is not in the column's table
//   RQL SET, DEL     that one row of the column's table; noRow when it is not there
//   RQL REP          INSERT with the given row UUID; a row of that UUID in the table is replaced
//                    in place (an update of the columns that differ, notified as such)
//   RQL GET TVK CHECKSUM  one row of one 64-bit integer field "Checksum": the CRC-64 of the
//                    Tavik data tables in copy order, each as its name, its row count and its rows
//                    in row UUID order (row UUID, then each value as its kind and a payload of
//                    fixed byte order). Equal rows give equal checksums on every server and engine;
//                    empty tables give a fixed value. Never 0 (a CRC of 0 is given as 1).
// The notification holding commands fail as not supported.
//
// The executor keeps no state between statements and may run on any number of threads at once;
// a thread that has a transaction of its own open on the store cannot run a statement.
class RqlExecutor
{
public:
    using DBERROR = CVDBConstants::DBERROR;

    // Both must outlive the executor; the catalogue must be the store's own.
    RqlExecutor(IRelationalStore& store, const Catalogue& catalogue) noexcept;

    // statement: UTF-8 text. result is replaced; after noRow or failed it holds no rows.
    ERqlOutcome Execute(std::string_view statement, RqlResult& result, DBERROR& error,
                        const RqlHooks& hooks = {}) const;
    ERqlOutcome Execute(const rql::Statement& statement, RqlResult& result, DBERROR& error,
                        const RqlHooks& hooks = {}) const;
    ERqlOutcome Run(const RqlPlan& plan, RqlResult& result, DBERROR& error, const RqlHooks& hooks = {}) const;

private:
    ERqlOutcome RunSelect(const RqlPlan& plan, RqlResult& result, DBERROR& error, const RqlHooks& hooks) const;
    ERqlOutcome RunGetRow(const RqlPlan& plan, RqlResult& result, DBERROR& error, const RqlHooks& hooks) const;
    ERqlOutcome RunTavikChecksum(const RqlPlan& plan, RqlResult& result, DBERROR& error, const RqlHooks& hooks) const;
    ERqlOutcome RunInsert(const RqlPlan& plan, RqlResult& result, DBERROR& error, const RqlHooks& hooks) const;
    ERqlOutcome RunReplace(ITransaction& transaction, const CatalogueTable& table,
                           const std::vector<StoreValue>& before, const std::vector<StoreValue>& after,
                           const CUUID& row, RqlResult& result, DBERROR& error, const RqlHooks& hooks) const;
    ERqlOutcome RunUpdateOrRemove(const RqlPlan& plan, RqlResult& result, DBERROR& error, const RqlHooks& hooks) const;

    bool ReadRows(ITransaction& transaction, const RqlPlan& plan, std::vector<RqlResult::SRow>& rows,
                  DBERROR& error) const;
    bool Commit(ITransaction& transaction, const std::vector<RowNotification>& notifications, DBERROR& error,
                const RqlHooks& hooks) const;
    static void FillColumns(const RqlPlan& plan, RqlResult& result);

    IRelationalStore& m_store;
    const Catalogue& m_catalogue;
    const RqlPlanner m_planner;
    const RqlSqlBuilder m_builder;
};

} // namespace kez::engine
