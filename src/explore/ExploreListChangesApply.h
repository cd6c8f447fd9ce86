#pragma once

#include "explore/ExploreListChanges.h"

#include <cstdint>

namespace kez::explore {

// The background of a cell whose value a server change replaced.
inline constexpr unsigned long kChangedCellBackground = 0x7FFFFF;

// Which UUID of a change record names the object and which its parent.
struct SChangeTarget
{
    CUUID object;
    CUUID parent;
};
SChangeTarget GetChangeTarget(const CKezDbI::SUpdateInDBEngine& change);

// Applies the changes row by row: new rows, removals, new names and replaced content are
// applied in place and the changed cells marked; any other change of the shown container
// reloads it.
IExploreListChanges& GetRowListChanges();

} // namespace kez::explore
