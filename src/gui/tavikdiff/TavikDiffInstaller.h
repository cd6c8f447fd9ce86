#pragma once

// The Tavik differences window in the running console: the main menu's "&Differences..." of
// the "&Tavik" popup opens it, and the server checksum page drives it through the Tavik
// comparison seam.

namespace kez::shell {
class CFeatureWindowsTable;
}

namespace kez::tavikdiff {

// The menu command and the page seam; again is harmless.
void InstallTavikDiffWindow(kez::shell::CFeatureWindowsTable& table);
void RemoveTavikDiffWindow(kez::shell::CFeatureWindowsTable& table);

} // namespace kez::tavikdiff
