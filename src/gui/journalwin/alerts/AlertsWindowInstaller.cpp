/*
 * Registers the alerts window in the table of feature windows: the stored handler shows the window
 * and answers whether one is open afterwards.
 */
#include "gui/journalwin/alerts/AlertsWindowInstaller.h"

#include "gui/journalwin/alerts/AlertsFrame.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/seams/FeatureWindowsTable.h"

namespace kez::alerts {

void AddAlertsWindow(kez::shell::CFeatureWindowsTable& table)
{
    table.Set(ID_SERVER_ALERTS, [](const kez::shell::SFeatureWindowRequest& request) {
        CAlertsFrame::Display(request.parent);
        return CAlertsFrame::FindOpen() != nullptr;
    });
}

} // namespace kez::alerts
