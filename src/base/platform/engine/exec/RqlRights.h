#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engine/store/Transaction.h"
#include "base/platform/engineapi/CatalogueTable.h"
#include "base/platform/engineapi/StoreValue.h"

#include <vector>

namespace kez::engine {

// The rights check of RQL statements, supplied by the session that runs them. Without one the
// executor allows everything. A refusal fails the whole statement with errAccessDenied and
// changes nothing.
class IRqlRights
{
public:
    enum class EWrite
    {
        insert,
        update,
        remove,
    };

    // One row a write statement is about to change. Values are in catalogue column order.
    struct SRowWrite
    {
        EWrite kind = EWrite::insert;
        const CatalogueTable* table = nullptr;
        CUUID row;
        const std::vector<StoreValue>* before = nullptr; // update and remove: the row as stored
        const std::vector<StoreValue>* after = nullptr;  // insert and update: the row as it will be
    };

    virtual ~IRqlRights() = default;

    // Before a SELECT or RQL GET reads table.
    virtual bool MayRead(const CatalogueTable& table) = 0;
    // For each row of a write, inside its transaction and before anything is written.
    virtual bool MayWrite(const SRowWrite& write) = 0;
    // After MayWrite allowed the row, in the same transaction: whether the row is one the
    // table's own calls would write; may write the side rows those calls keep with it. A false
    // answer fills error and fails the whole statement.
    virtual bool CheckWrite(ITransaction& transaction, const SRowWrite& write, CVDBConstants::DBERROR& error)
    {
        return true;
    }
};

} // namespace kez::engine
