#include "base/platform/engineapi/RqlResult.h"

namespace kez::engine {

bool RqlResult::HasRowSet() const noexcept
{
    return kind == EKind::select || kind == EKind::getRow || kind == EKind::getField;
}

const CUUID& RqlResult::FieldRowUuid(std::size_t row, std::size_t column) const
{
    return rows.at(row).rowUuids.at(columns.at(column).source);
}

void RqlResult::Clear()
{
    kind = EKind::none;
    columns.clear();
    rows.clear();
    isJoin = false;
    changedRows.clear();
}

} // namespace kez::engine
