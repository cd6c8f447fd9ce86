#pragma once

// The main menu's duplicates finder and search by UUID as feature windows of their commands.

namespace kez::shell {
class CFeatureWindowsTable;
}

namespace kez::monitor {

void AddDuplicatesWindows(kez::shell::CFeatureWindowsTable& table);

} // namespace kez::monitor
