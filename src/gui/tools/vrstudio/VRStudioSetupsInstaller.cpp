/*
 * Ties the menu command ID_EXTRA_VR_STUDIO_SETUP to the setups frame through a handler in the
 * caller's table, and unties it by setting an empty handler under the same id.
 */
#include "gui/tools/vrstudio/VRStudioSetupsInstaller.h"

#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/seams/FeatureWindowsTable.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsFrame.h"

namespace kez::vrstudio {

void InstallVRStudioSetupsWindow(kez::shell::CFeatureWindowsTable& table)
{
    table.Set(ID_EXTRA_VR_STUDIO_SETUP, [](const kez::shell::SFeatureWindowRequest& request) {
        CKezVRStudioSetupsFrame::Display(request.parent);
        // Judged by whether a frame is open after Display.
        return CKezVRStudioSetupsFrame::FindOpen() != nullptr;
    });
}

void RemoveVRStudioSetupsWindow(kez::shell::CFeatureWindowsTable& table)
{
    table.Set(ID_EXTRA_VR_STUDIO_SETUP, {});
}

} // namespace kez::vrstudio
