/*
 * Enters two openers in the feature window table, one per command id; each brings up its dialog
 * for the request's parent and then takes success from GetOpen, so a dialog that failed to build
 * counts as not opened.
 */
#include "gui/monitor/duplicates/DuplicatesWindowsInstaller.h"

#include "gui/monitor/duplicates/DlgDuplicates.h"
#include "gui/monitor/uuid/DlgSearchByUUID.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/seams/FeatureWindowsTable.h"

namespace kez::monitor {

void AddDuplicatesWindows(kez::shell::CFeatureWindowsTable& table)
{
    table.Set(ID_VIEW_DUPLICATES, [](const kez::shell::SFeatureWindowRequest& request) {
        CDlgDuplicates::Display(request.parent);
        return CDlgDuplicates::GetOpen() != nullptr;
    });
    table.Set(ID_TOOLS_SEARCH_BY_UUID, [](const kez::shell::SFeatureWindowRequest& request) {
        CDlgSearchByUUID::Display(request.parent);
        return CDlgSearchByUUID::GetOpen() != nullptr;
    });
}

} // namespace kez::monitor
