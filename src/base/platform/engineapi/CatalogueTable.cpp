/*
 * Finds a table's column by walking the list in order; the first match wins and null means none.
 */
#include "base/platform/engineapi/CatalogueTable.h"

namespace kez::engine {

const CatalogueColumn* CatalogueTable::FindColumn(const CUUID& columnUuid) const noexcept
{
    for (const auto& column : columns) {
        // The result points into columns, so changing that vector can invalidate it.
        if (column.uuid == columnUuid)
            return &column;
    }
    return nullptr;
}

const CatalogueColumn* CatalogueTable::FindColumnByName(std::string_view columnName) const noexcept
{
    for (const auto& column : columns) {
        if (column.name == columnName)
            return &column;
    }
    return nullptr;
}

} // namespace kez::engine
