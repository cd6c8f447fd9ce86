/*
 * Describes the context menu of the search-result lists as a template in code and registers it
 * with the window layer under kMenuResource. The items carry the command ids from the header,
 * while the deploy-task submenu, which has no id, is found by its position. The template is built
 * when RegisterContextMenu first runs.
 */
#include "gui/explore/search/SearchResultMenu.h"

#include "gui/platform/ui/MenuTemplate.h"

namespace kez::search::resultmenu {

namespace {

using kez::ui::MenuItem;
using kez::ui::MenuPopup;
using kez::ui::MenuSeparator;
using kez::ui::MenuTemplate;

// The outer popup is the single top-level entry and so becomes submenu 0. Separators count as
// positions: icons 0, separator 1, link 2, duplicate 3, separator 4, deploy 5, separator 6,
// deploy-task submenu 7. Adding or removing an entry above that submenu therefore means changing
// kPositionCreateDeployTask too. The text after a tab shows a shortcut but does not bind the key.
MenuTemplate MakeContextMenu()
{
    return {MenuPopup(L"Popup Explore LcSearchResult",
                      {
                          MenuItem(kShowAsIcons, L"Show as &icons"),
                          MenuSeparator(),
                          MenuItem(kLink, L"&Link (Create shortcut)...\tCtrl+Y"),
                          MenuItem(kDuplicate, L"&Duplicate (Copy)...\tCtrl+C"),
                          MenuSeparator(),
                          MenuItem(kDeploy, L"Deplo&y...\tCtrl+D"),
                          MenuSeparator(),
                          MenuPopup(L"Create deploy &task",
                                    {
                                        MenuItem(kDeployTaskOfSelection, L"containing the selected objects..."),
                                        MenuItem(kDeployTaskOfCriteria, L"containing the search criteria..."),
                                    }),
                          MenuSeparator(),
                          MenuItem(kSetOwner, L"Set &owner..."),
                          MenuItem(kSetAccess, L"Set &access..."),
                          MenuItem(kSetExpirationDate, L"Set &expiration date..."),
                          MenuItem(kSetCreationDate, L"Set &creation/modification date..."),
                          MenuItem(kResave, L"Re-save &with kez..."),
                          MenuSeparator(),
                          MenuItem(kAddKeywords, L"Add &keywords..."),
                          MenuItem(kRemoveKeywords, L"Remove ke&ywords..."),
                          MenuSeparator(),
                          MenuItem(kReplaceReferences, L"Replace re&ferences..."),
                          MenuItem(kCompressImages, L"Compress images..."),
                          MenuSeparator(),
                          MenuItem(kCheckOut, L"Check ou&t..."),
                          MenuItem(kCheckIn, L"Check &in..."),
                          MenuSeparator(),
                          MenuItem(kLock, L"&Lock..."),
                          MenuItem(kUnlock, L"&Unlock..."),
                          MenuSeparator(),
                          MenuItem(kDelete, L"&Delete...\tDel"),
                          MenuItem(kRemoveCorrupt, L"&Remove corrupt..."),
                          MenuSeparator(),
                          MenuItem(kRestore, L"&Verify/restore..."),
                          MenuSeparator(),
                          MenuItem(kOpenInExplorer, L"Open in e&xplorer"),
                          MenuSeparator(),
                          MenuItem(kProperties, L"&Properties..."),
                      })};
}

} // namespace

void RegisterContextMenu()
{
    // A function-local static is initialised once, even when several threads arrive together. A
    // registration that returned false is therefore not tried again. The cast to void keeps the
    // unused result from causing a warning.
    static const bool registered = kez::ui::RegisterMenuTemplate(kMenuResource, MakeContextMenu());
    (void)registered;
}

} // namespace kez::search::resultmenu
