#pragma once

#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engine/store/StoreError.h"
#include "base/platform/engine/store/Transaction.h"

#include <string>
#include <vector>

namespace kez::engine {

// The server check's findings in the Tavik data tables, each "what: row UUID": a row whose
// UUID is not the one its key gives (kez::tavik::RowUuidOf...), and every row of a key that
// more than one row of its table holds. A server without such rows adds none.
bool CheckTavikRows(ITransaction& transaction, const EngineSql& sql, std::vector<std::string>& faults,
                    StoreError& error);

} // namespace kez::engine
