#pragma once

#include "base/abstractdata/RowDbUser.h"

#include <cstdint>

namespace kez::users {

// The user id of a user row (column 1); a shared 0 when the column is missing.
const unsigned short& GetUserID(const CRowDbUser& row);
// The id of the server a user or group row belongs to: its column 2 (the server's full name)
// looked up in the registry of servers; 0 when the column is missing or the name unknown.
std::uint16_t GetServerID(const CRowDbBasePrimaryKey& row);

} // namespace kez::users
