#include "gui/users/UserAdministrationWindows.h"

#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/seams/FeatureWindowsTable.h"
#include "gui/users/DlgKeyWords.h"
#include "gui/users/DlgTypes.h"
#include "gui/users/GroupsFrame.h"
#include "gui/users/UsersFrame.h"

namespace kez::users {

using kez::shell::SFeatureWindowRequest;

void AddUserAdministrationWindows(kez::shell::CFeatureWindowsTable& table)
{
    table.Set(ID_TOOLS_USERS, [](const SFeatureWindowRequest& request) {
        if (request.filtered)
            return CUsersFrame::DisplayFiltered(request.groupId, request.serverId, request.parent) != nullptr;
        return CUsersFrame::Display(request.parent) != nullptr;
    });
    table.Set(ID_TOOLS_GROUPS, [](const SFeatureWindowRequest& request) {
        CGroupsFrame::Display(request.parent);
        return true;
    });
    table.Set(ID_TOOLS_KEYWORDS,
              [](const SFeatureWindowRequest& request) { return CDlgKeyWords::Display(request.parent) != nullptr; });
    table.Set(ID_VIEW_OBJECT_TYPES,
              [](const SFeatureWindowRequest& request) { return CDlgTypes::Display(request.parent) != nullptr; });
}

} // namespace kez::users
