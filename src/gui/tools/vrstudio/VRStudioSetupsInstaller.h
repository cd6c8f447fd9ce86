#pragma once

// The VR studio setups window as the main menu's feature window of "Kez VR Studio Setup...".

namespace kez::shell {
class CFeatureWindowsTable;
}

namespace kez::vrstudio {

void InstallVRStudioSetupsWindow(kez::shell::CFeatureWindowsTable& table);
void RemoveVRStudioSetupsWindow(kez::shell::CFeatureWindowsTable& table);

} // namespace kez::vrstudio
