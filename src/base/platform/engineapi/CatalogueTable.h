#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/engineapi/CatalogueColumn.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kez::engine {

// One user table as the catalogue describes it. Besides its columns every row has a row UUID
// of its own, kept in a column that is none of these.
struct CatalogueTable
{
    CUUID uuid;
    std::string name;
    // The column whose value is also the row's UUID (the task id of the scheduler's tasks,
    // which the console addresses by it); none when the engine makes a fresh one per row.
    std::optional<CUUID> rowUuidColumn;
    std::vector<CatalogueColumn> columns; // in position order

    const CatalogueColumn* FindColumn(const CUUID& columnUuid) const noexcept;
    // Exact name, as RQL names columns.
    const CatalogueColumn* FindColumnByName(std::string_view columnName) const noexcept;
};

} // namespace kez::engine
