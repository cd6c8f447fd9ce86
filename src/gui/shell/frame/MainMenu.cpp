/*
 * Builds the main frame's menu bar as one table of nested popups, items and separators, and
 * registers it under the frame's resource id while static objects are being constructed.
 * MakeMainMenu produces the table, MainMenu keeps the single instance, and the registrar object
 * receives that instance together with kMainFrameResourceId. The two exported functions read the
 * same pair: one hands out the table, the other asks the registrar whether the id was taken. No
 * command is handled here; an item carries just an id from MainMenuCommandIds.h and its text.
 */
#include "gui/shell/frame/MainMenuTemplate.h"

#include "gui/shell/frame/MainFrameForApp.h"
#include "gui/shell/frame/MainMenuCommandIds.h"

namespace kez::shell {

namespace {

using kez::ui::MenuItem;
using kez::ui::MenuPopup;
using kez::ui::MenuSeparator;
using kez::ui::MenuTemplate;

// Returns the whole bar by value, one top-level MenuPopup per menu, in the order shown from left
// to right. By the Windows menu convention, "&" marks the mnemonic letter and the text after "\t"
// is the right-hand column that names the keys. That column is text only: changing "Ctrl+G / F7"
// here changes what the user reads, not which key triggers ID_SERVER_LOGIN, so the key handling
// has to be changed along with it.
MenuTemplate MakeMainMenu()
{
    // Popups are given a text but no command id, so code that reaches one through
    // CMenu::GetSubMenu has to count positions; adding, moving or removing an entry, separators
    // included, shifts those after it. The single item under "&Load layout" is a placeholder
    // holding ID_LAYOUT_LOAD_FIRST. Layout items take ids upwards from there, so the third layout
    // gets 33451 + 2 = 33453, and 20 layouts end at 33470, still inside the range that closes with
    // ID_LAYOUT_LOAD_LAST (33471).
    return {
        MenuPopup(
            L"&Server",
            {
                MenuItem(ID_SERVER_LOGIN, L"Log&in...\tCtrl+G / F7"),
                MenuItem(ID_SERVER_LOGOUT, L"Log&out...\tCtrl+O / F8"),
                MenuSeparator(),
                MenuItem(ID_SERVER_TERMINALS, L"&Terminals...\tCtrl+T / F9"),
                MenuSeparator(),
                MenuItem(ID_SERVER_SHUTDOWN, L"&Shutdown...\tCtrl+W / F10"),
                MenuSeparator(),
                MenuItem(ID_SERVER_CHECK, L"&Check..."),
                MenuSeparator(),
                MenuPopup(L"&Import",
                          {
                              MenuItem(ID_IMPORT_DATA, L"Kez 2.x &data...\tCtrl+F1"),
                              MenuSeparator(),
                              MenuItem(ID_IMPORT_ARCHIVES, L"Kez 2.x ar&chive(s)...\tCtrl+F2"),
                              MenuItem(ID_IMPORT_SELECTED_ARCHIVES, L"Manually selected Kez 2.x archi&ve(s)\tCtrl+F3"),
                              MenuSeparator(),
                              MenuItem(ID_IMPORT_RESUME, L"&Resume from canceled or crashed import...\tCtrl+F4"),
                              MenuSeparator(),
                              MenuItem(ID_IMPORT_PREFERENCES, L"Edit &preferences...\tCtrl+P / Ctrl+F8"),
                          }),
                MenuSeparator(),
                MenuItem(ID_SERVER_DIFFERENCES, L"&Differences...\tShift+Ctrl+F5"),
                MenuSeparator(),
                MenuItem(ID_SERVER_JOURNAL, L"Administer &journal entries...\tShift+Ctrl+F6"),
                MenuItem(ID_SERVER_ALERTS, L"Configure &alerts...\tShift+Ctrl+F7"),
                MenuSeparator(),
                MenuItem(ID_SERVER_EXIT, L"E&xit\tCtrl+Q"),
            }),
        MenuPopup(L"&View",
                  {
                      MenuPopup(L"&Toolbars",
                                {
                                    MenuItem(ID_VIEW_TOOLBAR_MAIN, L"&Main"),
                                    MenuItem(ID_VIEW_TOOLBAR_SERVERS_AND_FOLDERS, L"&Servers and folders"),
                                    MenuItem(ID_VIEW_TOOLBAR_FOLDERS_AND_FILES, L"&Folders and files"),
                                    MenuItem(ID_VIEW_TOOLBAR_QUICK_SEARCH, L"&Quick search"),
                                    MenuItem(ID_VIEW_TOOLBAR_LAYOUT, L"&Layout"),
                                }),
                      MenuPopup(L"&Panels",
                                {
                                    MenuItem(ID_VIEW_PANEL_SERVERS_AND_FOLDERS, L"&Servers and folders"),
                                    MenuItem(ID_VIEW_PANEL_SEARCH, L"&Search"),
                                    MenuItem(ID_VIEW_PANEL_ADDONS, L"&Add-ons"),
                                    MenuItem(ID_VIEW_PANEL_PREVIEW, L"&Preview"),
                                }),
                      MenuSeparator(),
                      MenuItem(ID_VIEW_ARCHIVES, L"&Archives"),
                      MenuSeparator(),
                      MenuItem(ID_VIEW_CHAT, L"&Messages (Chat)\tCtrl+H / F6"),
                      MenuItem(ID_VIEW_LOGGING_PANEL, L"&Logging panel"),
                      MenuSeparator(),
                      MenuItem(ID_VIEW_DUPLICATES, L"&Duplicates...\tCtrl+N / Ctrl+F5"),
                      MenuItem(ID_VIEW_OBJECT_TYPES, L"&Object types...\tCtrl+B / Ctrl+F6"),
                      MenuSeparator(),
                      MenuItem(ID_VIEW_ACTIVE_SESSIONS, L"Active &sessions...\tCtrl+E / Ctrl+F7"),
                      MenuSeparator(),
                      MenuPopup(L"&Layouts",
                                {
                                    MenuPopup(L"&Load layout",
                                              {
                                                  MenuItem(ID_LAYOUT_LOAD_FIRST, L"Insert loadable layouts here!"),
                                              }),
                                    MenuItem(ID_LAYOUT_SAVE, L"&Save current layout"),
                                    MenuItem(ID_LAYOUT_SAVE_AS, L"Save current layout &as..."),
                                    MenuItem(ID_LAYOUT_LOCK, L"&Lock/Unlock current layout"),
                                    MenuItem(ID_LAYOUT_MAINTAIN, L"&Maintain layouts..."),
                                }),
                      MenuSeparator(),
                      MenuItem(ID_VIEW_REFRESH_EXPLORER, L"&Refresh explorer\tF5"),
                  }),
        MenuPopup(
            L"&Tools",
            {
                MenuItem(ID_TOOLS_MONITOR_SERVERS, L"&Monitor servers...\tCtrl+M / F4"),
                MenuSeparator(),
                MenuPopup(L"Administer &users and groups",
                          {
                              MenuItem(ID_TOOLS_USERS, L"Administer &users...\tCtrl+U / Ctrl+F9"),
                              MenuItem(ID_TOOLS_GROUPS, L"Administer &groups..."),
                          }),
                MenuItem(ID_TOOLS_KEYWORDS, L"Administer &keywords...\tCtrl+K / Ctrl+F10"),
                MenuItem(ID_TOOLS_ADDONS, L"Administer &add-ons...\tShift+Ctrl+F8"),
                MenuItem(ID_TOOLS_USER_TABLES, L"Administer user defined &tables...\tShift+Ctrl+F1"),
                MenuPopup(L"Administer &tasks",
                          {
                              MenuItem(ID_TOOLS_RUNNING_DEPLOY_TASKS, L"&Running deploy tasks\tShift+Ctrl+F2"),
                              MenuItem(ID_TOOLS_SCHEDULED_DEPLOY_TASKS, L"&Scheduled deploy tasks\tShift+Ctrl+F3"),
                              MenuItem(ID_TOOLS_FINISHED_DEPLOY_TASKS, L"&Finished deploy tasks\tShift+Ctrl+F4"),
                          }),
                MenuSeparator(),
                MenuItem(ID_TOOLS_SEARCH_BY_UUID, L"Search by UU&ID...\tCtrl+F11"),
                MenuSeparator(),
                MenuItem(ID_TOOLS_CONFIGURE_DEPLOY_AGENT, L"Configure deploy agent..."),
                MenuSeparator(),
                MenuItem(ID_TOOLS_EXPORT_SETTINGS, L"Export settings (incl. layouts) to file..."),
                MenuItem(ID_TOOLS_IMPORT_SETTINGS, L"Import settings (incl. layouts) from file..."),
                MenuSeparator(),
                MenuItem(ID_TOOLS_PREFERENCES, L"Edit &preferences...\tCtrl+P / Ctrl+F8"),
            }),
        MenuPopup(L"&Extra",
                  {
                      MenuItem(ID_EXTRA_VR_STUDIO_SETUP, L"Kez VR Studio Setup..."),
                  }),
        MenuPopup(L"&Tavik",
                  {
                      MenuItem(ID_TAVIK_DIFFERENCES, L"&Differences..."),
                      MenuItem(ID_TAVIK_CREATE_DEPLOY_TASK, L"&Create Tavik deploy task..."),
                      MenuSeparator(),
                      MenuItem(ID_TAVIK_IMPORT, L"&Import..."),
                  }),
        MenuPopup(L"&Info",
                  {
                      MenuItem(ID_INFO_ABOUT, L"&About..."),
                      MenuSeparator(),
                      MenuItem(ID_INFO_HELP, L"&Help\tF1"),
                  }),
    };
}

// Goes through a function rather than a namespace-scope object so that the table is built on first
// use. A caller in another source file that runs during static initialisation therefore still gets
// a complete table, whatever order the files are initialised in.
const MenuTemplate& MainMenu()
{
    // Built once, and the language makes that first initialisation thread-safe. Later calls return
    // the same object, so references to it stay valid until static objects are destroyed.
    static const MenuTemplate menu = MakeMainMenu();
    return menu;
}

// Constructing this object is what registers the menu, so it happens before anything asks for the
// resource by id in normal running. Its argument calls MainMenu(), which means the table is
// finished before the registrar is; static objects are destroyed in reverse order, so the
// registrar goes first and the table outlives it.
const kez::ui::CMenuTemplateRegistrar s_mainMenuRegistrar(kMainFrameResourceId, MainMenu());

} // namespace

// Gives the same instance that was handed to the registrar, not a second build of the table.
const kez::ui::MenuTemplate& GetMainMenuTemplate()
{
    return MainMenu();
}

// Reads the result the registrar holds from its construction, so ask after static initialisation
// is over. The reference to s_mainMenuRegistrar from an exported function also ties callers to
// this source file, which a linker could otherwise leave out of a static library.
bool IsMainMenuRegistered()
{
    return s_mainMenuRegistrar.IsRegistered();
}

} // namespace kez::shell
