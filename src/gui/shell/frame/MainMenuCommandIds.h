#pragma once

#include "base/platform/win/WinTypes.h"

// The commands of the main frame's menu bar. The numbers are fixed: key handling, the
// windows manager's command table and saved layouts refer to them.

// "&Server"
constexpr UINT ID_SERVER_LOGIN = 33013;
constexpr UINT ID_SERVER_LOGOUT = 33014;
// The items of the "Log&in" and "Log&out" popups that replace the two above while the
// login options ask for them.
constexpr UINT ID_SERVER_LOGIN_ONE = 33015;
constexpr UINT ID_SERVER_LOGIN_MULTIPLE = 33016;
constexpr UINT ID_SERVER_LOGOUT_ONE = 33017;
constexpr UINT ID_SERVER_LOGOUT_ALL = 33018;
constexpr UINT ID_SERVER_TERMINALS = 33019;
constexpr UINT ID_SERVER_SHUTDOWN = 33020;
constexpr UINT ID_SERVER_CHECK = 33619;
constexpr UINT ID_SERVER_DIFFERENCES = 33138;
constexpr UINT ID_SERVER_JOURNAL = 33140;
constexpr UINT ID_SERVER_ALERTS = 33141;
constexpr UINT ID_SERVER_EXIT = 33026;

// "&Server", "&Import"
constexpr UINT ID_IMPORT_DATA = 33021;
constexpr UINT ID_IMPORT_ARCHIVES = 33022;
constexpr UINT ID_IMPORT_SELECTED_ARCHIVES = 33023;
constexpr UINT ID_IMPORT_RESUME = 33024;
constexpr UINT ID_IMPORT_PREFERENCES = 33025;

// "&View", "&Toolbars": each id is also the id of the tool bar it toggles.
constexpr UINT ID_VIEW_TOOLBAR_MAIN = 33700;
constexpr UINT ID_VIEW_TOOLBAR_SERVERS_AND_FOLDERS = 33701;
constexpr UINT ID_VIEW_TOOLBAR_FOLDERS_AND_FILES = 33702;
constexpr UINT ID_VIEW_TOOLBAR_QUICK_SEARCH = 33703;
constexpr UINT ID_VIEW_TOOLBAR_LAYOUT = 33704;

// "&View", "&Panels"
constexpr UINT ID_VIEW_PANEL_SERVERS_AND_FOLDERS = 33710;
constexpr UINT ID_VIEW_PANEL_SEARCH = 33711;
constexpr UINT ID_VIEW_PANEL_ADDONS = 33712;
constexpr UINT ID_VIEW_PANEL_PREVIEW = 33713;

// "&View"
constexpr UINT ID_VIEW_ARCHIVES = 33009;
constexpr UINT ID_VIEW_CHAT = 33010;
constexpr UINT ID_VIEW_LOGGING_PANEL = 33721;
constexpr UINT ID_VIEW_DUPLICATES = 32814;
constexpr UINT ID_VIEW_OBJECT_TYPES = 33012;
constexpr UINT ID_VIEW_ACTIVE_SESSIONS = 33011;
constexpr UINT ID_VIEW_REFRESH_EXPLORER = 32980;

// "&View", "&Layouts". The load list's items take the ids from the first on, one per
// layout; the layout manager keeps at most 20, and one handler serves the whole range.
constexpr UINT ID_LAYOUT_LOAD_FIRST = 33451;
constexpr UINT ID_LAYOUT_LOAD_LAST = 33471;
constexpr UINT ID_LAYOUT_SAVE = 33491;
constexpr UINT ID_LAYOUT_SAVE_AS = 33492;
constexpr UINT ID_LAYOUT_LOCK = 33493;
constexpr UINT ID_LAYOUT_MAINTAIN = 33494;

// "&Tools"
constexpr UINT ID_TOOLS_MONITOR_SERVERS = 33008;
constexpr UINT ID_TOOLS_USERS = 33627;
constexpr UINT ID_TOOLS_GROUPS = 33628;
constexpr UINT ID_TOOLS_KEYWORDS = 33007;
constexpr UINT ID_TOOLS_ADDONS = 33071;
constexpr UINT ID_TOOLS_USER_TABLES = 33070;
constexpr UINT ID_TOOLS_RUNNING_DEPLOY_TASKS = 33321;
constexpr UINT ID_TOOLS_SCHEDULED_DEPLOY_TASKS = 33322;
constexpr UINT ID_TOOLS_FINISHED_DEPLOY_TASKS = 33323;
constexpr UINT ID_TOOLS_SEARCH_BY_UUID = 33006;
constexpr UINT ID_TOOLS_CONFIGURE_DEPLOY_AGENT = 33362;
constexpr UINT ID_TOOLS_EXPORT_SETTINGS = 33613;
constexpr UINT ID_TOOLS_IMPORT_SETTINGS = 33614;
constexpr UINT ID_TOOLS_PREFERENCES = 32993;

// "&Extra"
constexpr UINT ID_EXTRA_VR_STUDIO_SETUP = 33502;

// "&Tavik"
constexpr UINT ID_TAVIK_DIFFERENCES = 33139;
constexpr UINT ID_TAVIK_CREATE_DEPLOY_TASK = 2463;
constexpr UINT ID_TAVIK_IMPORT = 33027;

// "&Info"
constexpr UINT ID_INFO_ABOUT = 33618;
constexpr UINT ID_INFO_HELP = 33571;
