#include "gui/sessions/SessionWindows.h"

#include "gui/sessions/DlgTerminals.h"
#include "gui/shell/frame/MainMenuIds.h"
#include "gui/shell/seams/FeatureWindowsTable.h"

namespace kez::sessions {

using kez::shell::SFeatureWindowRequest;

void AddSessionWindows(kez::shell::CFeatureWindowsTable& table)
{
    table.Set(ID_SERVER_TERMINALS, [](const SFeatureWindowRequest& request) {
        CDlgTerminals::Display(request.parent);
        return true;
    });
}

} // namespace kez::sessions
