#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/engine/rql/SyntaxTree.h"
#include "base/platform/engineapi/CatalogueColumn.h"
#include "base/platform/engineapi/CatalogueTable.h"
#include "base/platform/engineapi/RqlResult.h"
#include "base/platform/engineapi/StoreValue.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kez::engine {

// One RQL statement resolved against the catalogue and checked: every name is a catalogue table
// or column, every value a StoreValue of its column's kind. Nothing in it depends on a backend;
// RqlSqlBuilder turns it into the statements of one. It points into the Catalogue it was made
// from, which must outlive it.
struct RqlPlan
{
    enum class EKind
    {
        select, // also RQL GET {column}.{row}
        insert,
        update,        // also RQL SET
        remove,        // also RQL DEL
        getRow,        // RQL GET {row}: the table is found when it runs
        tavikChecksum, // RQL GET TVK CHECKSUM over tables, the Tavik data tables in copy order
    };

    // A column of tables[source].
    struct SColumn
    {
        std::size_t source = 0;
        const CatalogueColumn* column = nullptr;
    };

    // NULL never satisfies a comparison or a pattern, negated or not, as in SQL.
    struct SPredicate
    {
        enum class EKind
        {
            compare,
            match,    // LIKE and RQLLIKE
            notMatch, // NOT RQLLIKE
            isNull,
            isNotNull,
        };

        EKind kind = EKind::compare;
        rql::CompareOp op = rql::CompareOp::Equal;
        SColumn column;
        StoreValue value;                   // compare with a value
        std::optional<SColumn> otherColumn; // compare with another column instead
        std::string pattern;                // match and notMatch: an rql::LikePattern
    };

    using SConjunction = std::vector<SPredicate>;

    struct SAssignment
    {
        const CatalogueColumn* column = nullptr;
        StoreValue value;
    };

    EKind kind = EKind::select;
    RqlResult::EKind resultKind = RqlResult::EKind::none;
    std::vector<const CatalogueTable*> tables; // FROM order; the one table of a write
    // select: the result columns; update and remove: every column of the table, read as it was.
    std::vector<SColumn> output;
    // Conjunctions joined by OR; none matches every row.
    std::vector<SConjunction> where;
    // Only the row of this UUID (the RQL commands), besides where.
    std::optional<CUUID> row;
    // insert: every column of the table in position order; update: the SET list.
    std::vector<SAssignment> assignments;
    // insert: the assignment whose value is the row's UUID (the task id of a task), if any;
    // otherwise the row gets a new UUID, which the assignment fillWithRowUuid, if any, takes too.
    std::optional<std::size_t> rowUuidFrom;
    std::optional<std::size_t> fillWithRowUuid;
    // insert of RQL REP: the row's UUID as the copy gives it; rowUuidFrom, if any, holds it too.
    std::optional<CUUID> givenRowUuid;
};

} // namespace kez::engine
