#include "gui/sessions/SessionWindows.h"

#include "gui/sessions/DlgOnlineUsers.h"
#include "gui/sessions/DlgTerminals.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/seams/FeatureWindowsTable.h"

namespace kez::sessions {

using kez::shell::SFeatureWindowRequest;

void AddSessionWindows(kez::shell::CFeatureWindowsTable& table)
{
    for (UINT command : {static_cast<UINT>(ID_VIEW_ACTIVE_SESSIONS), static_cast<UINT>(ID_SERVER_SHUTDOWN)}) {
        table.Set(command, [command](const SFeatureWindowRequest& request) {
            CDlgOnlineUsers::Display(request.parent, command);
            return CDlgOnlineUsers::GetOpen() != nullptr;
        });
    }
    table.Set(ID_SERVER_TERMINALS, [](const SFeatureWindowRequest& request) {
        CDlgTerminals::Display(request.parent);
        return true;
    });
}

} // namespace kez::sessions
