#pragma once

#include "base/platform/engineapi/CatalogueTable.h"

#include <vector>

namespace kez::engine {

// The user tables every server holds from its creation, with the table and column UUIDs the
// console's rows look their fields up by. A new server's catalogue is made from this list.
const std::vector<CatalogueTable>& SystemTables();

} // namespace kez::engine
