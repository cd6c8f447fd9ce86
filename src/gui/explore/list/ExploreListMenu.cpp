/*
 * Describes the list's context menu as a template built in code and registers it under
 * kMenuResource. The command numbers come from the header, and the message map of CVExploreView
 * routes them by ranges, so an item with a number outside those ranges needs a map entry of its
 * own.
 */
#include "gui/explore/list/ExploreListMenu.h"

#include "gui/platform/ui/MenuTemplate.h"

namespace kez::explore::listmenu {

namespace {

using kez::ui::MenuItem;
using kez::ui::MenuPopup;
using kez::ui::MenuSeparator;
using kez::ui::MenuTemplate;

MenuTemplate MakeContextMenu()
{
    // The single outer popup is what makes the items sit in submenu 0. Positions count separators
    // too: the two show items are 0 and 1, a separator 2, Open 3, a separator 4 and New 5, which
    // is kPositionNew. An item added or removed above New must change that constant. The text
    // after a tab is only displayed and binds no key; MF_CHECKED is just the state the template
    // starts with.
    return {MenuPopup(
        L"Popup Explore LcFoldersAndFiles",
        {
            MenuItem(kShowAsIcons, L"Show as &icons"),
            MenuItem(kShowProjectsAndFolders, L"S&how projects/folders", MF_STRING | MF_CHECKED),
            MenuSeparator(),
            MenuItem(kOpen, L"&Open"),
            MenuSeparator(),
            MenuPopup(L"&New",
                      {
                          MenuItem(kNewProject, L"&Project\tCtrl+1"),
                          MenuItem(kNewFolder, L"&Folder\tCtrl+2"),
                      }),
            MenuItem(kRename, L"&Rename\tCtrl+R / F2"),
            MenuSeparator(),
            MenuItem(kSearch, L"&Search...\tCtrl+S / Ctrl+F / F3"),
            MenuSeparator(),
            MenuItem(kLink, L"&Link (Create shortcut)\tCtrl+Y"),
            MenuItem(kMove, L"&Move (Cut)\tCtrl+X"),
            MenuItem(kDuplicate, L"&Duplicate (Copy)\tCtrl+C"),
            MenuItem(kPaste, L"&Paste...\tCtrl+V"),
            MenuSeparator(),
            MenuItem(kDeploy, L"Deplo&y...\tCtrl+D"),
            MenuItem(kDeployTask, L"Create deploy &task...\tCtrl+Z"),
            MenuSeparator(),
            MenuItem(kArchive, L"Export to &archive...\tShift+Ctrl+A"),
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
            MenuPopup(
                L"De&lete extended",
                {
                    MenuItem(kDeleteEverywhereElse, L"Delete &everywhere else...\tCtrl+Del"),
                    MenuItem(kDeletePhysically, L"Delete &physically (all folderlinks)...\tShif+Del"),
                    MenuItem(kDeleteWithAllReferences, L"Delete physically with &all references...\tShift+Ctrl+Del"),
                }),
            MenuItem(kRemoveCorrupt, L"&Remove corrupt..."),
            MenuItem(kRestore, L"&Verify/restore..."),
            MenuSeparator(),
            MenuItem(kProperties, L"&Properties..."),
        })};
}

} // namespace

void RegisterContextMenu()
{
    // The initialiser of a local static runs on the first call only, also when several threads
    // call at once. The result is kept just to hang the call on; a false answer is not tried
    // again.
    static const bool registered = kez::ui::RegisterMenuTemplate(kMenuResource, MakeContextMenu());
    (void)registered;
}

} // namespace kez::explore::listmenu
