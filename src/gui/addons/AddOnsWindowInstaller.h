#pragma once

// The add-ons window as the main menu's feature window of its command.

namespace kez::shell {
class CFeatureWindowsTable;
}

namespace kez::addons {

void AddAddOnsWindow(kez::shell::CFeatureWindowsTable& table);

} // namespace kez::addons
