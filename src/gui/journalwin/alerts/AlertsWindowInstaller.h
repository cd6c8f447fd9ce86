#pragma once

// The alerts window as the main menu's feature window of its command, and the alerts
// exchange its Export and Import commands run.

namespace kez::shell {
class CFeatureWindowsTable;
}

namespace kez::alerts {

void AddAlertsWindow(kez::shell::CFeatureWindowsTable& table);

} // namespace kez::alerts
