/*
 * Holds the fixed table that maps menu commands to the ids of managed windows, and offers it for
 * reading or installs it into CVWindowsManager. Several commands may lead to one window:
 * ID_SERVER_SHUTDOWN and ID_VIEW_ACTIVE_SESSIONS both name IDW_MANAGED_ONLINE_USERS, so a window
 * id does not identify a single command.
 */
#include "gui/shell/frame/ManagedWindowCommands.h"

#include "gui/shell/frame/MainMenuCommandIds.h"

namespace kez::shell {

namespace {

// In the order the registry's table is filled.
constexpr SManagedWindowCommand kManagedWindowCommands[] = {
    {ID_VIEW_DUPLICATES, IDW_MANAGED_DUPLICATES},
    {ID_VIEW_OBJECT_TYPES, IDW_MANAGED_OBJECT_TYPES},
    {ID_SERVER_SHUTDOWN, IDW_MANAGED_ONLINE_USERS},
    {ID_VIEW_ACTIVE_SESSIONS, IDW_MANAGED_ONLINE_USERS},
    {ID_IMPORT_PREFERENCES, IDW_MANAGED_PREFERENCES},
    {ID_TOOLS_PREFERENCES, IDW_MANAGED_PREFERENCES},
    {ID_SERVER_TERMINALS, IDW_MANAGED_TERMINALS},
    {ID_TOOLS_KEYWORDS, IDW_MANAGED_KEYWORDS},
    {ID_TOOLS_SEARCH_BY_UUID, IDW_MANAGED_SEARCH_BY_UUID},
    {ID_SERVER_CHECK, IDW_MANAGED_CHECK_SERVER},
    {ID_EXTRA_VR_STUDIO_SETUP, IDW_MANAGED_VR_STUDIO_SETUPS},
    {ID_SERVER_ALERTS, IDW_MANAGED_ALERTS},
    {ID_TOOLS_USERS, IDW_MANAGED_USERS},
    {ID_TOOLS_GROUPS, IDW_MANAGED_GROUPS},
    {ID_SERVER_DIFFERENCES, IDW_MANAGED_SERVER_DIFF},
    {ID_TAVIK_DIFFERENCES, IDW_MANAGED_TAVIK_DIFF},
    {ID_TOOLS_USER_TABLES, IDW_MANAGED_USER_TABLES},
    {ID_TOOLS_ADDONS, IDW_MANAGED_ADDONS},
};

} // namespace

// The span views a constant array with static storage, so it stays valid for the whole run.
std::span<const SManagedWindowCommand> GetManagedWindowCommands()
{
    return kManagedWindowCommands;
}

void InstallManagedWindowCommands()
{
    CVWindowsManager::SetCommandTable(kManagedWindowCommands);
}

} // namespace kez::shell
