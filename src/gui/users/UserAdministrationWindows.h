#pragma once

// The main menu's user administration windows: users (also filtered by a group of a
// server), groups, keywords and object types.

namespace kez::shell {
class CFeatureWindowsTable;
}

namespace kez::users {

void AddUserAdministrationWindows(kez::shell::CFeatureWindowsTable& table);

} // namespace kez::users
