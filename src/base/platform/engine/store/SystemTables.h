#pragma once

#include "base/platform/engineapi/CatalogueTable.h"

#include <vector>

namespace kez::engine {

// The user tables every server holds from its creation, with the table and column UUIDs the
// console's rows look their fields up by, the Tavik tables last. A new server's catalogue is made
// from this list; opening a server adds those its catalogue lacks (Catalogue::AddTables).
const std::vector<CatalogueTable>& SystemTables();

} // namespace kez::engine
