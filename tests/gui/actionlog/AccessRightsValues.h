#pragma once

#include "gui/actionlog/AccessRightsTable.h"

#include <array>

namespace kez::actionlog::test {

using Values = std::array<int, 3>; // user, group, world

// The table's first column: the rights of the user, the group and the world.
inline Values ValuesOf(const CAccessRightsTable& table)
{
    return {table.Get(0, 0), table.Get(1, 0), table.Get(2, 0)};
}

} // namespace kez::actionlog::test
