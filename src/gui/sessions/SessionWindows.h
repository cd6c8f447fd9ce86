#pragma once

// The main menu's session windows: the online sessions (also in their shutdown mode) and the
// terminals.

namespace kez::shell {
class CFeatureWindowsTable;
}

namespace kez::sessions {

void AddSessionWindows(kez::shell::CFeatureWindowsTable& table);

} // namespace kez::sessions
