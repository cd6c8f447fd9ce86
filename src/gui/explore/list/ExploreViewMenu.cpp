/*
 * Builds and shows the list's context menu and carries out its commands. Each showing loads a
 * fresh menu, adjusts it to the server, folder, selection and clipboard, and tracks it; the chosen
 * command ends in one handler that either acts directly or fills a request and passes it to
 * OpenOrReport. One table of commands and operations serves both for greying and for dispatch. The
 * handler repeats many of the menu's conditions, since keys reach it too. At the end, a pair of
 * message handlers remembers the selection while references are being replaced and restores it
 * afterwards.
 */
#include "gui/explore/list/ExploreView.h"

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/RowFilesForVListCtrlHelper.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"
#include "gui/explore/ExploreOperations.h"
#include "gui/explore/list/ExploreListMenu.h"
#include "gui/explore/toolbars/ExploreToolBarFoldersAndFiles.h"
#include "gui/explore/toolbars/ExploreToolBarsBase.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/NotAvailable.h"
#include "gui/shell/seams/ShellSeams.h"

#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "gui/controls/ContainerType.h"
#include "gui/explore/list/RowValues.h"

#include <QCursor>

#include <algorithm>
#include <optional>

// Windows gives the same number to everyone who registers the same text, so this string is the
// link between sender and receiver. Changing it on one side alone would silently cut the two
// apart.
const UINT CVExploreView::m_stcuiMessageReplaceReferencesStarting =
    ::RegisterWindowMessageW(L"CActionLogWorkerReplaceReferencesRowFiles::m_stcuiMessageIdModelessPreparationStarting");
const UINT CVExploreView::m_stcuiMessageReplaceReferencesFinished =
    ::RegisterWindowMessageW(L"CActionLogWorkerReplaceReferencesRowFiles::m_stcuiMessageIdModelessPreparationFinished");

namespace lm = kez::explore::listmenu;
using kez::explore::EExploreOperation;

namespace {

// The group number a user must have for 'Replace references' and 'Restore'; both compare for
// equality.
constexpr int kAdministratorsGroup = 1;

// The bitmaps of the menu's items by command.
constexpr std::pair<UINT, UINT> kItemBitmaps[] = {
    {lm::kNewProject, 181},  {lm::kNewFolder, 180}, {lm::kArchive, 701},           {lm::kRemoveKeywords, 349},
    {lm::kAddKeywords, 350}, {lm::kUnlock, 351},    {lm::kCheckIn, 352},           {lm::kCheckOut, 353},
    {lm::kDelete, 354},      {lm::kLock, 355},      {lm::kReplaceReferences, 356}, {lm::kSetOwner, 357},
    {lm::kSetAccess, 358},
};

// The commands that hand the selection to a worker, and the worker's operation.
constexpr std::pair<UINT, EExploreOperation> kWorkerCommands[] = {
    {lm::kSetOwner, EExploreOperation::eSetOwner},
    {lm::kSetAccess, EExploreOperation::eSetAccess},
    {lm::kSetExpirationDate, EExploreOperation::eSetExpirationDate},
    {lm::kCompressImages, EExploreOperation::eCompressImages},
    {lm::kSetCreationDate, EExploreOperation::eSetCreationDate},
    {lm::kResave, EExploreOperation::eResave},
    {lm::kAddKeywords, EExploreOperation::eAssignKeywords},
    {lm::kRemoveKeywords, EExploreOperation::eUnassignKeywords},
    {lm::kReplaceReferences, EExploreOperation::eReplaceReferences},
    {lm::kCheckIn, EExploreOperation::eCheckIn},
    {lm::kCheckOut, EExploreOperation::eCheckOut},
    {lm::kLock, EExploreOperation::eLock},
    {lm::kUnlock, EExploreOperation::eUnlock},
    {lm::kRestore, EExploreOperation::eRestore},
    {lm::kDeploy, EExploreOperation::eDeployDirectCopy},
    {lm::kDeployTask, EExploreOperation::eDeployTask},
    {lm::kDelete, EExploreOperation::eDelete},
    {lm::kDeleteEverywhereElse, EExploreOperation::eDeleteEverywhereElse},
    {lm::kDeletePhysically, EExploreOperation::eDeletePhysically},
    {lm::kDeleteWithAllReferences, EExploreOperation::eDeleteWithAllReferences},
};

// Commands without an entry give no operation and so do nothing in the handler's last step. Some
// entries, such as adding keywords or restoring, are also handled by a case of their own; for
// those the table matters only for greying.
std::optional<EExploreOperation> WorkerOperation(UINT id)
{
    for (const auto& [command, operation] : kWorkerCommands)
        if (command == id)
            return operation;
    return std::nullopt;
}

// Greying is one-way while the menu is built: after the first steps no rule enables an item again,
// so rules can be added without undoing an earlier one.
void Grey(CMenu& menu, UINT id)
{
    menu.EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
}

void Retitle(CMenu& menu, UINT id, const std::wstring& text)
{
    // GetMenuState answers with all bits set when the item does not exist. That has to be caught
    // before the masking below, which would otherwise read it as greyed, disabled and checked at
    // once.
    const UINT state = menu.GetMenuState(id, MF_BYCOMMAND);
    if (state == 0xFFFFFFFF)
        return;
    // ModifyMenu replaces the item's flags along with its text, so the old state is passed in
    // again. Without it, changing the title of a greyed item would make it available.
    menu.ModifyMenu(id, MF_BYCOMMAND | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), id, text.c_str());
}

void SetItemBitmaps(CMenu& menu)
{
    // The items keep copies of the pictures, so no bitmap outlives the menu's showing.
    for (const auto& [command, resource] : kItemBitmaps) {
        CBitmap bitmap;
        // A picture that cannot be loaded just leaves its item without one.
        if (bitmap.CreateFromPixmap(kez::ui::LoadBitmapPixmap(resource)))
            menu.SetMenuItemBitmaps(command, MF_BYCOMMAND, &bitmap, &bitmap);
    }
}

bool IsOperationAvailable(EExploreOperation operation)
{
    return kez::explore::GetExploreOperations().IsAvailable(operation);
}

// Tells which operation a paste would start, so that its availability can be checked before the
// item is offered. Both archive forms lead to the same import, and an empty offer has no
// operation.
std::optional<EExploreOperation> PasteOperation(const CVExploreView::SPasteOffer& offer)
{
    switch (offer.kind) {
    case CVExploreView::EPasteKind::eFiles:
        // The worker's mode follows the header; all three are copy-worker modes.
        return EExploreOperation::eDuplicate;
    case CVExploreView::EPasteKind::eFilesFromArchive:
    case CVExploreView::EPasteKind::eArchive:
        return EExploreOperation::eArchiveImport;
    case CVExploreView::EPasteKind::eExternalFiles:
        return EExploreOperation::eImportExternalFiles;
    case CVExploreView::EPasteKind::eNone:
        break;
    }
    return std::nullopt;
}

} // namespace

// ---- Building the menu ----

void CVExploreView::DisplayContextMenu(CPoint point, bool fromMouse)
{
    // Done ahead of LoadMenu, which asks for the menu by its resource number.
    lm::RegisterContextMenu();
    CMenu menu;
    if (!menu.LoadMenu(lm::kMenuResource)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    // The popup belongs to menu, so it must not be used after DestroyMenu at the end.
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    // Works on the menu loaded a moment ago. Items it deletes or retitles are therefore back in
    // their first form at the next showing.
    PrepareContextMenu(*popup);
    // Only the keyboard hands in a point in the list's client coordinates; the right click passes
    // the cursor's screen position, which must not be converted a second time.
    if (!fromMouse && m_LcFoldersAndFiles.GetSafeHwnd())
        m_LcFoldersAndFiles.ClientToScreen(&point);
    // While the menu shows, the update walk keeps the states set above.
    m_bTrackingContextMenu = true;
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
    m_bTrackingContextMenu = false;
    menu.DestroyMenu();
}

// The rules run from general to specific: check marks and the New submenu, then the search text,
// then the items that depend on the selection, then paste, and last of all what cannot be started.
// The availability pass stands at the end because it depends on which form the archive and paste
// items have taken.
void CVExploreView::PrepareContextMenu(CMenu& popup)
{
    SetItemBitmaps(popup);
    // The toolbar may be absent. Then projects and folders count as shown and the icon view as
    // switched off.
    CVExploreToolBarFoldersAndFiles* toolBar = GetFoldersAndFilesToolBar();
    popup.CheckMenuItem(lm::kShowProjectsAndFolders,
                        MF_BYCOMMAND | (!toolBar || toolBar->IsShowProjectsAndFolders() ? MF_CHECKED : MF_UNCHECKED));
    popup.CheckMenuItem(lm::kShowAsIcons,
                        MF_BYCOMMAND | (toolBar && toolBar->IsIconView() ? MF_CHECKED : MF_UNCHECKED));

    const bool noServer = m_uiCurrentServer == 0;
    // The New submenu is addressed by its position. DeleteMenu can shift positions, so this and
    // the later greying of the same submenu both come before the deletions.
    popup.EnableMenuItem(lm::kPositionNew, MF_BYPOSITION | (noServer ? MF_GRAYED : MF_ENABLED));
    if (!noServer && m_bFolderIsPlainFolder)
        Grey(popup, lm::kNewProject);

    CVListCtrl& list = m_LcFoldersAndFiles;
    const UINT selected = list.GetSafeHwnd() ? list.GetSelectedCount() : 0;
    const int first = selected > 0 ? list.GetNextItem(-1, LVNI_SELECTED) : -1;
    // Stays null when nothing is selected or when the first selected item has no file row; the
    // uses below test for that.
    auto* firstRow = first >= 0 ? dynamic_cast<CRowFiles*>(list.GetRowAt(static_cast<std::uint64_t>(first))) : nullptr;
    const bool atRoot = m_uuidCurrentFolder.IsNull();
    const bool preparation = m_bReplaceReferencesPending;
    CKezDbServer* server = noServer ? nullptr : CKezDbServers::Instance()->GetServer(m_uiCurrentServer);

    // Search: in the one selected container, else in the shown one.
    const bool searchable = !noServer && IsAnythingLoaded();
    // The general title remains when there is nothing to search. Otherwise a single selected
    // container gives its name, as in "Search in 'Plans'...", then the server at the top level,
    // and else the shown container.
    std::wstring searchText = L"Search...";
    if (searchable) {
        std::wstring name;
        if (selected == 1 && firstRow && IsContainerType(firstRow->GetType()))
            name = firstRow->GetName().GetText();
        else if (atRoot)
            name = server ? CKezDbServerBase::GetDisplayName(server) : std::wstring();
        else
            name = GetShownContainerName();
        searchText = L"Search in '" + name + L"'...";
    }
    Retitle(popup, lm::kSearch, searchText + L"\tCtrl+S / Ctrl+F / F3");
    if (!searchable || !kez::shell::GetExploreSearch().HasSearchForm())
        Grey(popup, lm::kSearch);

    // Remembers that the archive item has been turned into an import, so that the availability
    // check near the end asks about the import and not the export.
    bool archiveImport = false;
    if (selected > 0 && !preparation) {
        const unsigned int kind = CRowFilesForVListCtrlHelper::GetSelectionType(list);
        const bool containersOnly = kind == CRowFilesForVListCtrlHelper::eSelectionFolders ||
                                    kind == CRowFilesForVListCtrlHelper::eSelectionProjects ||
                                    kind == CRowFilesForVListCtrlHelper::eSelectionFoldersAndProjects;
        std::vector<CRowFiles*> rows;
        CRowFilesForVListCtrlHelper::GetSelectedRowFiles(list, rows);
        // These commands work on files. They stay available as soon as the selection holds at
        // least one file, even if containers are selected as well.
        if (containersOnly) {
            for (UINT id : {lm::kAddKeywords, lm::kRemoveKeywords, lm::kReplaceReferences, lm::kCheckOut, lm::kCheckIn,
                            lm::kLock, lm::kUnlock, lm::kRestore})
                Grey(popup, id);
        } else {
            // The two flags answer different questions. Deleting everywhere else needs at least
            // one file with more than one link. The title "Delete here" needs each row to be a
            // file with a known link count other than one. Files with 2 and 3 links satisfy both;
            // files with 1 and 3 links satisfy only the first.
            bool anyLinkedElsewhere = false;
            bool allFilesLinkedOtherThanOnce = !rows.empty();
            for (const CRowFiles* row : rows) {
                const bool file = !IsContainerType(row->GetType());
                const bool hasLinks = HasValue(*row, CRowFiles::eColFolderLinks);
                // A link count that was not read is taken as 0, so such a file never counts as
                // linked elsewhere, and it also keeps the general delete title.
                const unsigned int links = hasLinks ? row->GetFolderLinkCount() : 0;
                anyLinkedElsewhere = anyLinkedElsewhere || (file && links > 1);
                allFilesLinkedOtherThanOnce = allFilesLinkedOtherThanOnce && file && hasLinks && links != 1;
            }
            if (!anyLinkedElsewhere)
                Grey(popup, lm::kDeleteEverywhereElse);
            if (allFilesLinkedOtherThanOnce)
                Retitle(popup, lm::kDelete, L"&Delete here...\tDel");
        }
        // An empty vector passes this test, so the archive item would stay available if no rows
        // came back for the selection.
        if (!std::all_of(rows.begin(), rows.end(),
                         [atRoot](const CRowFiles* row) { return kez::explore::IsArchiveExportable(*row, atRoot); }))
            Grey(popup, lm::kArchive);
        // A selection with a container in it cannot be linked. If it holds nothing but containers,
        // the duplicate command is shown as a copy.
        if (kind != CRowFilesForVListCtrlHelper::eSelectionFiles) {
            Grey(popup, lm::kLink);
            if (containersOnly)
                Retitle(popup, lm::kDuplicate, L"&Copy\tCtrl+C");
        }
        if (!CVExploreFrame::CanAnyKindOfDeployTaskBeCreated(m_uiCurrentServer, true))
            Grey(popup, lm::kDeployTask);
        // Copying to another server needs at least two of them; with only the current one logged
        // in the item is greyed. The command handler makes the same check again.
        if (CKezDbServers::Instance()->GetNumberOfServers(/*skipReplication=*/true, /*administratorsOnly=*/false,
                                                          /*skipLocal=*/false) < 2)
            Grey(popup, lm::kDeploy);
        // With one object selected the default item matches the double click: a container is
        // opened, a file shows its properties. With several selected there is no item to open or
        // rename.
        if (selected < 2) {
            if (containersOnly) {
                popup.SetDefaultItem(lm::kOpen);
            } else {
                Grey(popup, lm::kOpen);
                popup.SetDefaultItem(lm::kProperties);
            }
        } else {
            Grey(popup, lm::kRename);
            Grey(popup, lm::kOpen);
        }
    } else {
        if (selected == 0) {
            // Inside a folder there is nothing to archive without a selection. At the top level
            // the same item takes on a second meaning and imports an archive; OpenArchiveFrame
            // makes the same distinction when the command arrives.
            if (!atRoot) {
                Grey(popup, lm::kArchive);
            } else {
                Retitle(popup, lm::kArchive, L"Import from &archive...\tShift+Ctrl+A");
                archiveImport = true;
            }
        }
        // While a replacement of references is being prepared, creating and archiving are blocked
        // too, whatever is selected.
        if (preparation) {
            popup.EnableMenuItem(lm::kPositionNew, MF_BYPOSITION | MF_GRAYED);
            Grey(popup, lm::kArchive);
        }
        // The commands that need selected objects. Search, paste and the view switches are left
        // out on purpose, as they also work without a selection.
        for (UINT id : {lm::kOpen,
                        lm::kRename,
                        lm::kDuplicate,
                        lm::kMove,
                        lm::kLink,
                        lm::kDelete,
                        lm::kDeploy,
                        lm::kDeployTask,
                        lm::kSetOwner,
                        lm::kSetAccess,
                        lm::kSetCreationDate,
                        lm::kCompressImages,
                        lm::kSetExpirationDate,
                        lm::kResave,
                        lm::kAddKeywords,
                        lm::kRemoveKeywords,
                        lm::kReplaceReferences,
                        lm::kCheckOut,
                        lm::kCheckIn,
                        lm::kLock,
                        lm::kUnlock,
                        lm::kRestore,
                        lm::kProperties})
            Grey(popup, id);
        // This value is -1 as an unsigned number and means that the menu has no default item.
        popup.SetDefaultItem(0xFFFFFFFF);
    }

    // Remove corrupt: one file without content or checksum.
    if (!(selected == 1 && firstRow && IsCorruptFile(*firstRow)))
        popup.DeleteMenu(lm::kRemoveCorrupt, MF_BYCOMMAND);

    // Paste, in the form the clipboard asks for.
    SPasteOffer offer = noServer || preparation ? SPasteOffer{} : GetPasteOffer();
    // Server objects are pasted into a folder, never at the top level.
    if (offer.kind == EPasteKind::eFiles && atRoot)
        offer = SPasteOffer{};
    // Without a usable offer the item is removed, not greyed. Files from a server keep the title
    // the menu was loaded with, and the three imports say what will be imported.
    switch (offer.kind) {
    case EPasteKind::eNone:
        popup.DeleteMenu(lm::kPaste, MF_BYCOMMAND);
        break;
    case EPasteKind::eFiles:
        break;
    case EPasteKind::eFilesFromArchive:
        Retitle(popup, lm::kPaste, L"&Paste (Import from archive '" + offer.archiveFileName + L"')...\tCtrl+V");
        break;
    case EPasteKind::eArchive:
        Retitle(popup, lm::kPaste, L"&Paste (Import archive '" + offer.archiveFileName + L"')...\tCtrl+V");
        break;
    case EPasteKind::eExternalFiles:
        Retitle(popup, lm::kPaste, L"&Paste (Import)...\tCtrl+V");
        break;
    }

    // What this version cannot start is greyed whatever the selection.
    for (const auto& [command, operation] : kWorkerCommands)
        if (!IsOperationAvailable(operation))
            Grey(popup, command);
    // One menu item stands for two operations, and archiveImport tells which of them it currently
    // starts.
    if (!IsOperationAvailable(archiveImport ? EExploreOperation::eArchiveImport : EExploreOperation::eArchiveExport))
        Grey(popup, lm::kArchive);
    // An empty offer has no operation, so the item deleted above is not touched again.
    if (const std::optional<EExploreOperation> paste = PasteOperation(offer); paste && !IsOperationAvailable(*paste))
        Grey(popup, lm::kPaste);
}

// The checks run from cheap to costly: type, size, then the checksum, which may need a query to
// the server. Whenever the answer cannot be found out the result is false, so that a file is not
// offered for removal on a mere lack of data. The row is not const because the query fills in its
// columns.
bool CVExploreView::IsCorruptFile(CRowFiles& row)
{
    if (IsContainerType(row.GetType()))
        return false;
    if (row.GetSizeAndType().m_ui64Size == 0)
        return true;
    if (!row.HasChecksum()) {
        // The list may not have read the checksum: ask the server for the missing columns.
        CVAcquireExecuteSession session(m_uiCurrentServer, L"CVExploreView::DisplayContextMenu", nullptr);
        // No session means nothing is known about the checksum, which must not be taken for a
        // missing one.
        if (!session.GetSession())
            return false;
        bool found = false;
        if (!row.FillColumns(session.GetSession(), CRowFiles::eWantChecksum, true, &found) || !found)
            return false;
    }
    // Two conditions are needed: the checksum column must have been read, and it must be empty.
    // The first alone would hit sound files, the second alone files whose column was never loaded.
    return row.HasChecksum() && !HasValue(row, CRowFiles::eColChecksum);
}

std::wstring CVExploreView::GetShownContainerName()
{
    // The name in the tree is used only if the tree shows the same server and the same folder as
    // the list; the two can differ, and then the tree would supply the name of another node.
    auto* tree =
        dynamic_cast<CVExploreViewServersAndFolders*>(CVExploreFrame::GetViewServersAndFolders(GetExploreFrame()));
    std::wstring name;
    if (tree && tree->GetCurrentServer() == m_uiCurrentServer && tree->GetCurrentFolder() == m_uuidCurrentFolder &&
        tree->GetNameOfSelectedItem(name, &m_uuidCurrentFolder))
        return name;
    // The tree shows another node (or none): the container's own name.
    if (CKezDbServer* server = CKezDbServers::Instance()->GetServer(m_uiCurrentServer))
        return server->GetName(m_uuidCurrentFolder);
    // Callers have to cope with an empty name; OpenArchiveFrame, for one, gives up when it needs a
    // name for several objects.
    return std::wstring();
}

void CVExploreView::OnUpdatePopupCommand(CCmdUI* pCmdUI)
{
    // The menu's states are set when it is built; elsewhere the command's handler decides.
    if (m_bTrackingContextMenu && pCmdUI)
        pCmdUI->KeepMenuItemState();
}

void CVExploreView::OnRclickLcFoldersAndFiles(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    // The cursor position is already in screen coordinates, which the second argument of
    // DisplayContextMenu states.
    const QPoint cursor = QCursor::pos();
    DisplayContextMenu(CPoint(cursor.x(), cursor.y()), true);
}

// ---- Commands ----

void CVExploreView::OnPopupCommand(UINT id)
{
    OnPopupLcFoldersAndFiles(id);
}

// Keys come here as well as menu choices, so the greyed items of the menu are no protection and
// the conditions are tested again. The steps go from commands that need nothing, to those that
// need a server, to those that need a selection.
void CVExploreView::OnPopupLcFoldersAndFiles(UINT id)
{
    CVExploreToolBarFoldersAndFiles* toolBar = GetFoldersAndFilesToolBar();
    // Stands before the server check because the kind of view can be switched with no server
    // shown.
    if (id == lm::kShowAsIcons) {
        if (toolBar)
            toolBar->ToggleViewType();
        SwitchView();
        return;
    }
    if (m_uiCurrentServer == 0)
        return;
    if (id == lm::kShowProjectsAndFolders) {
        // Exactly one of the first two arguments below is true: switching the display on passes
        // false and true, switching it off true and false. Without a toolbar the containers count
        // as shown.
        const bool shown = toolBar ? toolBar->ToggleShowProjectsAndFolders() : true;
        ReloadCurrentFolder(!shown, shown, kTypeFilterAll, kTypeFilterAll);
        return;
    }

    CVListCtrl& list = m_LcFoldersAndFiles;
    // Stays -1 for the two New commands and for paste, which do not care what is selected. For the
    // others it becomes the first selected item or stays -1.
    int item = -1;
    if (id != lm::kNewProject && id != lm::kNewFolder && id != lm::kPaste)
        item = list.GetNextItem(-1, LVNI_SELECTED);
    const bool withoutSelection = id == lm::kSearch || id == lm::kDeployTask || id == lm::kArchive ||
                                  id == lm::kNewProject || id == lm::kNewFolder || id == lm::kPaste;
    // Deleting with nothing selected ends here, for example, while a search or a deploy task goes
    // on with item -1.
    if (item < 0 && !withoutSelection)
        return;
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(m_uiCurrentServer);
    // Search is the only command that gets past this with a null server, so the cases below may
    // use the pointer without testing it as long as they are not the search.
    if (!server && id != lm::kSearch)
        return;
    const UINT selected = list.GetSelectedCount();
    auto* firstRow = item >= 0 ? dynamic_cast<CRowFiles*>(list.GetRowAt(static_cast<std::uint64_t>(item))) : nullptr;

    // Filled in once for the commands that pass the selection on. The cases below change single
    // fields, and those that call a method of their own leave it unused.
    kez::explore::SExploreOperationRequest request;
    request.serverId = m_uiCurrentServer;
    request.list = &list;
    request.firstItem = item;
    request.parent = AfxGetMainWnd();

    switch (id) {
    case lm::kOpen: {
        if (selected != 1 || !firstRow) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            return;
        }
        // A file is quietly ignored here, whereas a wrong number of selected objects is reported
        // as an error above.
        if (!IsContainerType(firstRow->GetType()))
            return;
        if (auto* tree = dynamic_cast<CVExploreViewServersAndFolders*>(
                CVExploreFrame::GetViewServersAndFolders(GetExploreFrame())))
            tree->SelectFolderOrProject(m_uiCurrentServer, firstRow->GetUUID(), nullptr, CUUID());
        return;
    }
    case lm::kNewProject:
    case lm::kNewFolder:
        NewFolderOrProject(id == lm::kNewProject);
        return;
    case lm::kRename:
        if (selected != 1) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            return;
        }
        EditLabelOfSelection();
        return;
    case lm::kSearch: {
        // The same choice as for the title in the menu: one selected container is searched,
        // otherwise the shown folder.
        std::uint16_t searchServer = m_uiCurrentServer;
        CUUID folder = m_uuidCurrentFolder;
        if (selected == 1 && firstRow && IsContainerType(firstRow->GetType())) {
            searchServer = firstRow->GetServerIndex();
            folder = firstRow->GetUUID();
        }
        CMainFrame* main = kez::explore::GetMainFrameOfApp();
        if (!main || !kez::shell::GetExploreSearch().HasSearchForm()) {
            kez::shell::ReportNotAvailable(L"Search");
            return;
        }
        main->SearchInFolder(&searchServer, &folder);
        return;
    }
    case lm::kLink:
        // The plain numbers are the operation codes of the clipboard header: 3 for a link, 1 for a
        // move and 2 for a duplicate.
        PutSelectionOnClipboard(3);
        return;
    case lm::kMove:
        PutSelectionOnClipboard(1);
        return;
    case lm::kDuplicate:
        PutSelectionOnClipboard(2);
        return;
    case lm::kPaste:
        DoPaste();
        return;
    case lm::kDeploy:
        if (CKezDbServers::Instance()->GetNumberOfServers(/*skipReplication=*/true, /*administratorsOnly=*/false,
                                                          /*skipLocal=*/false) < 2)
            return;
        request.operation = EExploreOperation::eDeployDirectCopy;
        // Unlike a paste, this command does not know its target yet, so the number stays at 0.
        request.targetServerId = 0;
        kez::explore::OpenOrReport(request);
        return;
    case lm::kDeployTask:
        if (!CVExploreFrame::CanAnyKindOfDeployTaskBeCreated(m_uiCurrentServer, true))
            return;
        request.operation = EExploreOperation::eDeployTask;
        request.parent = this;
        // A deploy task can be created without a selection; then the list is taken out of the
        // request so that it does not come with an item of -1.
        if (item < 0)
            request.list = nullptr;
        kez::explore::OpenOrReport(request);
        return;
    case lm::kArchive:
        OpenArchiveFrame(item);
        return;
    case lm::kAddKeywords:
        DoAssignKeywords(item);
        return;
    case lm::kReplaceReferences:
        if (server->GetUser().GetGroupID() != kAdministratorsGroup) {
            AfxMessageBox(L"You have to log on as an Administrator to be able to use 'Replace references'!",
                          MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        request.operation = EExploreOperation::eReplaceReferences;
        // Names this view as the window to notify, so that the handlers at the end of the code can
        // remember the selection and bring it back.
        request.notifyWindow = m_hWnd;
        kez::explore::OpenOrReport(request);
        return;
    case lm::kRemoveCorrupt:
        // Only what the menu offers: a forced removal of a sound file would lose it.
        if (selected == 1 && firstRow && IsCorruptFile(*firstRow))
            DoForcedRemoveCorruptFile(item);
        return;
    case lm::kRestore:
        DoRestore(item);
        return;
    case lm::kProperties: {
        std::vector<CRowFiles*> rows;
        CRowFilesForVListCtrlHelper::GetSelectedRowFiles(list, rows);
        CMainFrame* main = kez::explore::GetMainFrameOfApp();
        if (!rows.empty() && main)
            main->ShowPropertiesOfSelection(AfxGetMainWnd(), rows);
        return;
    }
    default:
        break;
    }
    // What has no case of its own is looked up in the table; an unknown number does nothing.
    if (const std::optional<EExploreOperation> operation = WorkerOperation(id)) {
        request.operation = *operation;
        kez::explore::OpenOrReport(request);
    }
}

// Without a selected item this is the import at the top level, and inside a folder it does
// nothing. With one it is the export, whose rows are checked again at the top level because a
// shortcut does not pass through the menu.
void CVExploreView::OpenArchiveFrame(int item)
{
    CVListCtrl& list = m_LcFoldersAndFiles;
    const bool atRoot = m_uuidCurrentFolder.IsNull();
    kez::explore::SExploreOperationRequest request;
    request.serverId = m_uiCurrentServer;
    request.parent = AfxGetMainWnd();
    if (item < 0) {
        if (!atRoot)
            return;
        // The import frame for the server's root, at the top-right corner of the first item.
        request.operation = EExploreOperation::eArchiveImport;
        CRect bounds;
        // The position is set only when there is an item to take it from; an empty list leaves the
        // request's own value.
        if (list.GetItemCount() > 0 && list.GetItemRect(0, &bounds, LVIR_BOUNDS)) {
            list.ClientToScreen(&bounds);
            request.position = POINT{bounds.right, bounds.top};
        }
        kez::explore::OpenOrReport(request);
        return;
    }
    if (atRoot) {
        std::vector<CRowFiles*> rows;
        CRowFilesForVListCtrlHelper::GetSelectedRowFiles(list, rows);
        if (rows.empty() || !std::all_of(rows.begin(), rows.end(), [](const CRowFiles* row) {
                return kez::explore::IsArchiveExportable(*row, true);
            }))
            return;
    }
    const UINT selected = list.GetSelectedCount();
    // A single object lends the archive its own name. For several, the name of the shown container
    // is proposed, and without one no export is started.
    if (selected == 1) {
        if (const auto* row = dynamic_cast<const CRowFiles*>(list.GetRowAt(static_cast<std::uint64_t>(item))))
            request.proposedName = row->GetName().GetText();
    } else {
        request.proposedName = GetShownContainerName();
        if (request.proposedName.empty())
            return;
    }
    request.operation = EExploreOperation::eArchiveExport;
    request.list = &list;
    request.firstItem = item;
    // Beside the item after the first selected one, or the first selected one when it is
    // the last.
    const int anchor = item + 1 < list.GetItemCount() ? item + 1 : item;
    CRect icon;
    // With 10 items and the first selected one at 4, the frame is placed beside item 5; for item 9
    // there is no next one, so item 9 itself serves. The rectangle is turned into screen
    // coordinates before it is used.
    if (list.GetItemRect(anchor, &icon, LVIR_ICON)) {
        list.ClientToScreen(&icon);
        request.position = POINT{icon.right, icon.top};
    }
    kez::explore::OpenOrReport(request);
}

void CVExploreView::OnCreateDeployTask()
{
    // Carries no list and no rows, so the task starts empty whatever is selected.
    kez::explore::SExploreOperationRequest request;
    request.operation = EExploreOperation::eDeployTask;
    request.serverId = m_uiCurrentServer;
    request.parent = this;
    kez::explore::OpenOrReport(request);
}

// The menu calls this with the item alone; a caller that already knows the keywords can pass them
// in. The request keeps its own copy of the vector, but the rows it points at remain those of the
// caller.
void CVExploreView::DoAssignKeywords(int item, const std::vector<CRow*>& keywords)
{
    if (m_uiCurrentServer == 0 || item < 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
        return;
    }
    kez::explore::SExploreOperationRequest request;
    request.operation = EExploreOperation::eAssignKeywords;
    request.serverId = m_uiCurrentServer;
    request.list = &m_LcFoldersAndFiles;
    request.firstItem = item;
    request.keywords = keywords;
    request.parent = AfxGetMainWnd();
    kez::explore::OpenOrReport(request);
}

// Asks first, with No as the preselected button, then tries an ordinary deletion and falls back to
// KillFile if that fails. The list is not touched here.
void CVExploreView::DoForcedRemoveCorruptFile(int item)
{
    if (AfxMessageBox(L"Are you really sure you want to remove this corrupt file from the database?",
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    const auto* row =
        item >= 0 ? dynamic_cast<const CRowFiles*>(m_LcFoldersAndFiles.GetRowAt(static_cast<std::uint64_t>(item)))
                  : nullptr;
    if (!row || IsContainerType(row->GetType())) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    const std::uint16_t serverId = row->GetServerIndex();
    // The server is the one the row belongs to, checked against the same range of 1 to 254 that
    // the clipboard code uses.
    CKezDbServer* server = serverId >= 1 && serverId <= 254 ? CKezDbServers::Instance()->GetServer(serverId) : nullptr;
    if (!server) {
        AfxMessageBox(L"Sorry,\nthe server is not available anymore!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The row goes when the server reports the removal.
    const CUUID uuid = row->GetUUID();
    bool removed = server->DeleteFileWithCallback(uuid, CUUID(), CKezDbI::eDeleteRefNone, nullptr, nullptr) != 0;
    // The two calls report in opposite ways: the deletion above succeeds with a value other than
    // 0, this one with 0.
    if (!removed)
        removed = server->KillFile(uuid) == 0;
    if (removed)
        AfxMessageBox(L"The corrupt file has been successfully removed from the database!", MB_OK | MB_ICONINFORMATION);
    else
        AfxMessageBox(L"Sorry,\nthe corrupt file could not be removed from the database!", MB_OK | MB_ICONEXCLAMATION);
}

void CVExploreView::DoRestore(int item)
{
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(m_uiCurrentServer);
    if (!server) {
        AfxMessageBox(L"You are not anymore logged into the server...!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The same rule as for 'Replace references': the menu does not grey the item for other users,
    // they get this message instead.
    if (server->GetUser().GetGroupID() != kAdministratorsGroup) {
        AfxMessageBox(L"You have to log on as an Administrator to be able to use 'Restore'!",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    kez::explore::SExploreOperationRequest request;
    request.operation = EExploreOperation::eRestore;
    request.serverId = m_uiCurrentServer;
    request.list = &m_LcFoldersAndFiles;
    request.firstItem = item;
    request.parent = this;
    kez::explore::OpenOrReport(request);
}

// ---- The replace-references hand-off ----

LRESULT CVExploreView::OnReplaceReferencesModelessPreparationStarting(WPARAM, LPARAM)
{
    // A second start while one is pending is reported and ignored, since going on would overwrite
    // the selection remembered for the first. A missing server is reported as well, but the
    // selection is remembered all the same.
    if (m_bReplaceReferencesPending || !CKezDbServers::Instance()->GetServer(m_uiCurrentServer)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        if (m_bReplaceReferencesPending)
            return 0;
    }
    // Cancels a restoration still waiting for a load to end. Otherwise that load would use up the
    // keys collected just below.
    m_bSelectRememberedAfterLoad = false;
    m_setReplaceReferencesKeys.clear();
    // Keys are remembered and not item numbers, because a reload can put the rows in another
    // order.
    m_LcFoldersAndFiles.GetSelectedRowKeys(&m_setReplaceReferencesKeys, false);
    m_uiReplaceReferencesServer = m_uiCurrentServer;
    m_uuidReplaceReferencesFolder = m_uuidCurrentFolder;
    m_bReplaceReferencesPending = true;
    return 0;
}

LRESULT CVExploreView::OnDlgReplaceReferencesClosed(WPARAM, LPARAM)
{
    if (!m_bReplaceReferencesPending)
        return 0;
    // Reset at once, so that a second closing message ends at the check above and the context menu
    // offers its commands again.
    m_bReplaceReferencesPending = false;
    // If the user has gone to another folder in the meantime, the list first returns to the one
    // where the replacement began, as the remembered keys belong to that folder.
    if (m_uiReplaceReferencesServer != m_uiCurrentServer || m_uuidReplaceReferencesFolder != m_uuidCurrentFolder) {
        auto* tree =
            dynamic_cast<CVExploreViewServersAndFolders*>(CVExploreFrame::GetViewServersAndFolders(GetExploreFrame()));
        // Without the tree's node the list loads the folder itself.
        if (!tree ||
            !tree->SelectFolderOrProject(m_uiReplaceReferencesServer, m_uuidReplaceReferencesFolder, nullptr, CUUID()))
            LoadInternal(m_uiReplaceReferencesServer, m_uuidReplaceReferencesFolder, /*fromTree=*/true,
                         /*removeProjectsAndFolders=*/false, /*addProjectsAndFolders=*/false, kTypeFilterAll,
                         kTypeFilterAll);
    }
    // The folder's rows arrive on the loader's thread: they are selected when it ends.
    m_bSelectRememberedAfterLoad = true;
    if (!IsLoading())
        SelectRememberedRowsAfterLoad();
    return 0;
}

// May be called at the end of any load: the flag is used up first, so it acts once per closed
// replacement and otherwise does nothing.
void CVExploreView::SelectRememberedRowsAfterLoad()
{
    if (!m_bSelectRememberedAfterLoad)
        return;
    m_bSelectRememberedAfterLoad = false;
    // If the list has moved on to another folder or server by now, nothing is selected, but the
    // remembered keys are dropped all the same.
    if (m_uiReplaceReferencesServer == m_uiCurrentServer && m_uuidReplaceReferencesFolder == m_uuidCurrentFolder)
        m_LcFoldersAndFiles.SelectRowsByKey(m_setReplaceReferencesKeys, true, true);
    m_setReplaceReferencesKeys.clear();
    m_uiReplaceReferencesServer = 0;
    m_uuidReplaceReferencesFolder = CUUID();
}
