#pragma once

// The ids of the users window: its toolbar, status bar, commands, list, menu and keys.

#include "base/platform/win/WinTypes.h"

namespace kez::users {

constexpr UINT kUsersToolBarId = 551;
constexpr UINT kUsersToolBarResource = 726;
constexpr UINT kUsersStatusBarId = 550;

// Toolbar items.
constexpr UINT ID_USERS_SERVER = 33629;
constexpr UINT ID_USERS_GROUP = 33630;
constexpr UINT ID_USERS_EDIT = 33631;
constexpr UINT ID_USERS_NEW = 33632;
constexpr UINT ID_USERS_DELETE = 33647;

// Commands of the view (context menu and frame keys).
constexpr UINT ID_USERS_VIEW_EDIT = 33633;
constexpr UINT ID_USERS_VIEW_NEW = 33634;
constexpr UINT ID_USERS_VIEW_DELETE = 33635;

constexpr UINT kUsersMenu = 727;
constexpr UINT kUsersViewTemplate = 802;
constexpr UINT kUsersListId = 3330;

// The administrators group and the Administrator.
constexpr unsigned short kAdministratorsGroup = 1;
constexpr unsigned short kAdministratorUser = 1;

} // namespace kez::users
