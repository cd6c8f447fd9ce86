/*
 * Registers the opener of the add-ons command, which displays the frame and then reports whether
 * an open frame can be found.
 */
#include "gui/addons/AddOnsWindowInstaller.h"

#include "gui/addons/VAddOnsFrame.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/seams/FeatureWindowsTable.h"

namespace kez::addons {

void AddAddOnsWindow(kez::shell::CFeatureWindowsTable& table)
{
    table.Set(ID_TOOLS_ADDONS, [](const kez::shell::SFeatureWindowRequest& request) {
        CVAddOnsFrame::Display(request.parent);
        return CVAddOnsFrame::FindOpen() != nullptr;
    });
}

} // namespace kez::addons
