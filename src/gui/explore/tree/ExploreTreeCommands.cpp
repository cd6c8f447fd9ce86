// The servers-and-folders tree's commands: the context menu, the keys, label editing,
// delete, paste and the right-drop menu's commands.

#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/RowExternalFile.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/TextValidators.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/LabelEdit.h"
#include "gui/explore/ExploreOperations.h"
#include "gui/explore/list/ExploreView.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/login/AutoLoginServers.h"
#include "gui/login/DlgLogin.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/preferences/ServerTextColors.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainFrameForApp.h"
#include "gui/shell/frame/NotAvailable.h"
#include "gui/shell/seams/ShellSeams.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <map>
#include <memory>
#include <optional>

namespace {

using kez::explore::EExploreOperation;
using kez::explore::SExploreOperationRequest;

// Checks the range alone; ConnectedServer goes on to ask for the server itself. Id 0 falls
// outside, which matters because rows of items still being created carry it.
bool IsLoggedInServerId(std::uint16_t id)
{
    return id >= 1 && id <= 254;
}

// Leaves the joining of folder, name and extension to SFilePathParts, so that callers do not place
// separators themselves.
std::wstring FullPathOf(const CRowExternalFile& row)
{
    SFilePathParts parts;
    parts.m_Folder = row.GetDirectory();
    parts.m_Name = row.GetFileName();
    parts.m_Extension = row.GetExtension();
    return parts.GetFullPath();
}

} // namespace

// ---- Right drops ----

void CVExploreViewServersAndFolders::SetRightDragData(HTREEITEM target, const std::vector<CRowExternalFile*>& rows)
{
    // The previous drag's copies are freed first. If no rows were held, this also empties the
    // clipboard, so an object meant for this drag must be put there after the call.
    ClearRightDragData();
    const CRowFiles* targetRow = GetItemRow(target);
    // Without a target row both members stay empty, and the menu handler then returns at its first
    // test.
    if (!targetRow)
        return;
    // The target and the rows are copied because the menu command comes later, when the tree item
    // or the caller's rows may be gone. The view owns these copies until ClearRightDragData
    // deletes them.
    m_pRightDragTarget = new CRowFiles(*targetRow);
    for (const CRowExternalFile* row : rows)
        if (row)
            m_vecRightDragRows.push_back(new CRowExternalFile(*row));
}

void CVExploreViewServersAndFolders::ClearRightDragData()
{
    // Has to be read before the vector is cleared, as it decides below whether the clipboard is
    // emptied.
    const bool hadRows = !m_vecRightDragRows.empty();
    for (CRowExternalFile* row : m_vecRightDragRows)
        delete row;
    m_vecRightDragRows.clear();
    delete m_pRightDragTarget;
    m_pRightDragTarget = nullptr;
    // Without rows of its own the right drag left its object on the clipboard.
    if (!hadRows)
        ClipboardUtility::EmptyClipboard();
}

void CVExploreViewServersAndFolders::OnPopupTcServersAndFoldersRightDrag(UINT commandId)
{
    if (!m_pRightDragTarget)
        return;
    // Cancelling and a target without a valid server id end alike: the stored copies are dropped
    // and nothing is started.
    if (commandId == ID_TC_RDRAG_CANCEL || !IsLoggedInServerId(m_pRightDragTarget->GetServerIndex())) {
        ClearRightDragData();
        return;
    }
    // The link command with stored rows is the one case that starts an operation here; other
    // commands go straight to the clean-up at the end.
    if (commandId == ID_TC_RDRAG_LINK && !m_vecRightDragRows.empty()) {
        // The target goes first, so that nothing started from here sees it again.
        const std::unique_ptr<CRowFiles> target(m_pRightDragTarget);
        m_pRightDragTarget = nullptr;
        SExploreOperationRequest request;
        request.operation = EExploreOperation::eImportExternalFiles;
        request.serverId = target->GetServerIndex();
        request.targetServerId = target->GetServerIndex();
        request.targetFolder = target->GetUUID();
        request.parent = AfxGetMainWnd();
        // Rows and files are filled in step, so equal indexes mean the same file. The request
        // borrows the row pointers: the view still owns them and deletes them below, after
        // OpenOrReport has returned.
        for (CRowExternalFile* row : m_vecRightDragRows) {
            request.rows.push_back(row);
            request.files.push_back(FullPathOf(*row));
        }
        kez::explore::OpenOrReport(request);
    }
    ClearRightDragData();
}

// ---- Helpers of the menu and the commands ----

namespace {

using kez::explore::GetExploreOperations;
using kez::explore::OpenOrReport;
using View = CVExploreViewServersAndFolders;

constexpr WPARAM kVkF3 = 0x72;
// The text a root's properties row carries instead of an object's identifier.
constexpr const char* kServerRowUuid = "EEEEEEEE-EEEE-EEEE-EEEEEEEEEEEEEEEE";
// Folders and projects, for the name look-ups.
constexpr int kContainerMask = 3;

// Gives null for an id outside 1 to 254, when there is no server collection, or when the
// collection has no such server. Callers treat the three cases alike, so one null test is enough.
CKezDbServer* ConnectedServer(std::uint16_t id)
{
    if (!IsLoggedInServerId(id))
        return nullptr;
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    return servers ? servers->GetServer(id) : nullptr;
}

// An empty name means that the server is not connected; the auto login and text colour commands
// stop on it.
std::wstring DisplayNameOf(std::uint16_t id)
{
    CKezDbServer* server = ConnectedServer(id);
    return server ? CKezDbServerBase::GetDisplayName(server) : std::wstring();
}

int ErrorBox(const std::wstring& text)
{
    return ShowAppMessageBox(text.c_str(), L"Error", MB_OK | MB_ICONEXCLAMATION, 0);
}

bool Available(EExploreOperation operation)
{
    return GetExploreOperations().IsAvailable(operation);
}

void SetText(CMenu& menu, UINT id, const std::wstring& text)
{
    // ModifyMenu sets the entry's flags anew, so the greyed, disabled and checked bits are read
    // first and handed back. Without this a new text would enable a greyed entry. An entry already
    // deleted from the menu reports 0xFFFFFFFF and is left alone.
    const UINT state = menu.GetMenuState(id, MF_BYCOMMAND);
    if (state == 0xFFFFFFFF)
        return;
    menu.ModifyMenu(id, MF_BYCOMMAND | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), id, text.c_str());
}

void Enable(CMenu& menu, UINT id, bool enable)
{
    menu.EnableMenuItem(id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

// The menu's bitmaps by map key: a server root's variant of an entry has its key + 1000.
const std::map<UINT, CBitmap>& MenuBitmaps()
{
    static const std::pair<UINT, UINT> kBitmaps[] = {
        {View::ID_TC_NEW_PROJECT, 181},    {View::ID_TC_NEW_FOLDER, 180}, {View::ID_TC_ARCHIVE, 701},
        {View::ID_TC_ARCHIVE + 1000, 702}, {View::ID_TC_PROPERTIES, 708}, {View::ID_TC_PROPERTIES + 1000, 709},
        {View::ID_TC_DELETE, 354},         {View::ID_TC_OWNER, 357},      {View::ID_TC_ACCESS, 358},
    };
    // Made once on the GUI thread; a bitmap that cannot be made is left out.
    static const std::map<UINT, CBitmap> bitmaps = [] {
        std::map<UINT, CBitmap> made;
        for (const auto& [key, resource] : kBitmaps) {
            CBitmap bitmap;
            if (bitmap.CreateFromPixmap(kez::ui::LoadBitmapPixmap(resource)))
                made[key] = bitmap;
        }
        return made;
    }();
    return bitmaps;
}

void SetBitmap(CMenu& menu, UINT id, UINT key)
{
    // The menu is given the addresses of bitmaps inside the static map. They stay valid because
    // the map lives until the program ends and is not changed after it is made. A key without a
    // bitmap leaves the entry plain.
    const auto& bitmaps = MenuBitmaps();
    if (const auto found = bitmaps.find(key); found != bitmaps.end())
        menu.SetMenuItemBitmaps(id, MF_BYCOMMAND, &found->second, &found->second);
}

// The position of the entry that is or holds the command, searched from the last one down.
int FindMenuItemPosition(const CMenu& menu, UINT id)
{
    // For a command inside a sub-menu the result is the position of that sub-menu in this menu,
    // not the position inside it. In the freshly loaded tree menu the new folder command gives 5,
    // the place of "New". Deleting at the returned position would therefore remove the whole
    // sub-menu.
    for (int pos = menu.GetMenuItemCount() - 1; pos >= 0; --pos) {
        if (menu.GetMenuItemID(pos) == id)
            return pos;
        if (CMenu* sub = menu.GetSubMenu(pos); sub && FindMenuItemPosition(*sub, id) >= 0)
            return pos;
    }
    return -1;
}

void DeleteWithSeparatorBefore(CMenu& menu, UINT id)
{
    const int pos = FindMenuItemPosition(menu, id);
    if (pos < 0)
        return;
    // The entry goes first, which leaves the position before it unchanged. An id of 0 marks a
    // separator, so an ordinary neighbour stays.
    menu.DeleteMenu(static_cast<UINT>(pos), MF_BYPOSITION);
    if (pos > 0 && menu.GetMenuItemID(pos - 1) == 0)
        menu.DeleteMenu(static_cast<UINT>(pos - 1), MF_BYPOSITION);
}

bool ExistingFile(const std::wstring& path, std::wstring* fileName)
{
    SFilePathParts parts;
    // An empty path, one that cannot be split and one without an existing file all give false. The
    // file name is written on success alone, and callers that need no name pass null.
    if (path.empty() || !parts.SetFullPath(path, true, nullptr) || !parts.Exists(nullptr))
        return false;
    if (fileName)
        *fileName = parts.GetFileName();
    return true;
}

// The first archive of a "KezArchives" object on the clipboard, when its file exists.
bool ArchiveOnClipboard(std::wstring& path, std::wstring& fileName)
{
    COleDataObject data;
    ClipboardUtility::CClipboardKezArchives archives;
    if (!data.AttachClipboard() || !ClipboardUtility::ReadKezObjectFromClipboard(data, archives, true) ||
        archives.GetRows().empty())
        return false;
    // The clipboard object hands out rows of a general type; a first row that is no external file
    // counts as no archive.
    const auto* row = dynamic_cast<const CRowExternalFile*>(archives.GetRows().front());
    if (!row)
        return false;
    // The path is written before the file is looked for, so it may hold a value even when the
    // result is false.
    path = FullPathOf(*row);
    return ExistingFile(path, &fileName);
}

// The header of a "KezFiles" object on the clipboard; false without one or without objects.
bool KezFilesHeaderOnClipboard(ClipboardUtility::CClipboardKezFiles& header)
{
    // Reads the header alone, which is enough to word the menu entry or to refuse a paste.
    // PasteOnItem reads the rows later, once the header has passed its checks.
    COleDataObject data;
    return data.AttachClipboard() && ClipboardUtility::ReadKezObjectHeaderFromClipboard(data, header, true) &&
           header.GetCount() > 0;
}

// The copy worker's operation for the clipboard mode; none for a mode that names none.
std::optional<EExploreOperation> OperationOfClipboardMode(DWORD mode, bool sameServer)
{
    switch (mode) {
    case ClipboardUtility::kOperationMove:
        return EExploreOperation::eMove;
    case ClipboardUtility::kOperationDuplicate:
        // Duplicating within one server is a different operation from copying to another one: mode
        // duplicate from server 1 to server 1 gives eDuplicate, from 1 to 2 eDeployDirectCopy.
        return sameServer ? EExploreOperation::eDuplicate : EExploreOperation::eDeployDirectCopy;
    case ClipboardUtility::kOperationLink:
        return EExploreOperation::eLink;
    default:
        return std::nullopt;
    }
}

std::uint16_t SourceServerOf(const std::wstring& source)
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    // An unknown name ends as 0, an id that no connected server has, so callers can test for it
    // directly.
    std::uint16_t id = 0;
    if (!servers || !servers->GetServerByName(source, &id))
        return 0;
    return id;
}

// The paste entry's text and its operation; none when the entry goes.
struct SPasteEntry
{
    std::wstring text;
    // When empty, the entry keeps its text but is greyed. When PasteEntryFor returns no entry at
    // all, the menu item is deleted.
    std::optional<EExploreOperation> operation;
};

std::optional<SPasteEntry> PasteEntryFor(const CRowFiles& row, bool root)
{
    using ClipboardUtility::IsFormatOnClipboard;
    // This format takes precedence: every path in the block returns, so archives and dropped files
    // are not looked at while it is on the clipboard.
    if (IsFormatOnClipboard(ClipboardUtility::GetFormatKezFiles())) {
        ClipboardUtility::CClipboardKezFiles header;
        if (!KezFilesHeaderOnClipboard(header))
            return std::nullopt;
        // For an archive the header's source text is the path of the archive file; otherwise it is
        // the name of the source server.
        if (header.IsArchive()) {
            std::wstring fileName;
            if (!ExistingFile(header.GetSourceText(), &fileName))
                return std::nullopt;
            return SPasteEntry{L"&Paste (Import from archive '" + fileName + L"')...\tCtrl+V",
                               EExploreOperation::eArchiveImport};
        }
        // A server root is offered imports from archives, but no objects from this format.
        if (root)
            return std::nullopt;
        const std::uint16_t source = SourceServerOf(header.GetSourceText());
        if (!ConnectedServer(source))
            return std::nullopt;
        // Equality is judged by display name and decides between "Duplicate" and "Copy here" as
        // well as between their operations.
        const bool sameServer = DisplayNameOf(row.GetServerIndex()) == DisplayNameOf(source);
        const auto operation = OperationOfClipboardMode(header.GetOperationCode(), sameServer);
        // The entry does not refuse a move or link from another server; PasteOnItem answers that
        // with a message. The mode none has a text of its own but no operation, so it shows up
        // greyed.
        switch (header.GetOperationCode()) {
        case ClipboardUtility::kOperationNone:
            return SPasteEntry{L"&Paste here...\tCtrl+V", operation};
        case ClipboardUtility::kOperationMove:
            return SPasteEntry{L"&Move here...\tCtrl+V", operation};
        case ClipboardUtility::kOperationDuplicate:
            return SPasteEntry{sameServer ? L"&Duplicate here...\tCtrl+V" : L"&Copy here (DDC!)...\tCtrl+V", operation};
        case ClipboardUtility::kOperationLink:
            return SPasteEntry{L"&Link here...\tCtrl+V", operation};
        default:
            return SPasteEntry{L"Mo&ve here...\tCtrl+V", operation};
        }
    }
    if (IsFormatOnClipboard(ClipboardUtility::GetFormatKezArchives())) {
        std::wstring path;
        std::wstring fileName;
        if (!ArchiveOnClipboard(path, fileName))
            return std::nullopt;
        return SPasteEntry{L"&Paste (Import archive '" + fileName + L"')...\tCtrl+V",
                           EExploreOperation::eArchiveImport};
    }
    // Files from the file system need a project or folder to go into, so a root gets no entry for
    // them.
    if (IsFormatOnClipboard(CF_HDROP) && !root)
        return SPasteEntry{L"&Paste (Import here)...\tCtrl+V", EExploreOperation::eImportExternalFiles};
    return std::nullopt;
}

std::wstring KindOf(const CRowFiles& row)
{
    // Whatever is not a project is called a folder in the messages.
    return row.GetType() == CRowFiles::kTypeProject ? L"project" : L"folder";
}

std::string NameForServer(const std::wstring& text)
{
    return kez::utils::WideToNarrow(text);
}

} // namespace

// ---- The context menu ----

namespace {

using kez::ui::MenuItem;
using kez::ui::MenuPopup;
using kez::ui::MenuSeparator;

kez::ui::MenuTemplate MakeTreeMenu()
{
    return {MenuPopup(
        L"Popup Explore TcServersAndFolders",
        {
            MenuItem(View::ID_TC_OPEN, L"&Open"),
            MenuItem(View::ID_TC_EXPAND, L"&Expand"),
            MenuItem(View::ID_TC_EXPAND_COMPLETELY, L"E&xpand completely"),
            MenuItem(View::ID_TC_COLLAPSE_COMPLETELY, L"&Collapse completely"),
            MenuSeparator(),
            MenuPopup(L"&New", {MenuItem(View::ID_TC_NEW_PROJECT, L"&Project\tCtrl+1"),
                                MenuItem(View::ID_TC_NEW_FOLDER, L"&Folder\tCtrl+2")}),
            MenuItem(View::ID_TC_RENAME, L"&Rename\tCtrl+R / F2"),
            MenuItem(View::ID_TC_SEARCH, L"&Search...\tCtrl+S / Ctrl+F /  F3"),
            MenuSeparator(),
            MenuItem(View::ID_TC_MOVE_THIS, L"&Move this\tCtrl+X"),
            MenuItem(View::ID_TC_PASTE, L"Mo&ve here...\tCtrl+V"),
            MenuSeparator(),
            MenuItem(View::ID_TC_DEPLOY, L"Deplo&y...\tCtrl+D"),
            MenuItem(View::ID_TC_DEPLOY_TASK, L"Create deploy &task...\tCtrl+Z"),
            MenuItem(View::ID_TC_ARCHIVE, L"Export to arc&hive...\tShift+Ctrl+A"),
            MenuSeparator(),
            MenuItem(View::ID_TC_OWNER, L"Set o&wner..."),
            MenuItem(View::ID_TC_ACCESS, L"Set &access..."),
            MenuItem(View::ID_TC_SET_EXPIRATION_DATE, L"Set &expiration date..."),
            MenuItem(View::ID_TC_SET_CREATION_DATE, L"Set &creation/modification date..."),
            MenuItem(View::ID_TC_RESAVE, L"Re-save &with kez..."),
            MenuItem(View::ID_TC_COMPRESS_IMAGES, L"Compress images..."),
            MenuSeparator(),
            MenuItem(View::ID_TC_DELETE, L"&Delete...\tDel"),
            MenuPopup(L"De&lete extended",
                      {MenuItem(View::ID_TC_DELETE_EVERYWHERE_ELSE, L"Delete &everywhere else...\tCtrl+Del"),
                       MenuItem(View::ID_TC_DELETE_PHYSICALLY, L"Delete &physically (all folderlinks)...\tShift+Del"),
                       MenuItem(View::ID_TC_DELETE_ALL_REFERENCES,
                                L"Delete physically with &all references...\tShift+Ctrl+Del")}),
            MenuSeparator(),
            MenuItem(View::ID_TC_LOWERCASE, L"Convert this and all below to 'Lowercase'..."),
            MenuSeparator(),
            MenuItem(View::ID_TC_PROPERTIES, L"&Properties..."),
        })};
}

// Registered while the program's static objects are set up, before any view can ask for the menu.
// BuildPopupMenu tests the registration before it loads the template.
const kez::ui::CMenuTemplateRegistrar g_treeMenu(View::IDR_POPUP_TC_SERVERS_AND_FOLDERS, MakeTreeMenu());

} // namespace

bool CVExploreViewServersAndFolders::BuildPopupMenu(CMenu& menu)
{
    // Loads the full template and then cuts it down to the context item: first the bitmaps, then
    // the root's or the object's entries, paste, the expand entries and last the default entry.
    // The caller must have set m_hContextItem. On false the menu may be half adapted and must not
    // be shown.
    HTREEITEM item = m_hContextItem;
    CRowFiles* row = GetItemRow(item);
    if (!item || !row || !g_treeMenu.IsRegistered() || !menu.LoadMenu(IDR_POPUP_TC_SERVERS_AND_FOLDERS))
        return false;
    // The template wraps its entries in one outer popup, so the entries to adapt are in sub-menu
    // 0.
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return false;
    CMenu& m = *popup;
    // A null UUID marks a server root. An item whose name is still being typed has a null UUID
    // too, but its server id is 0, and the label edit handlers tell the two apart by that.
    const bool root = row->GetUUID().IsNull();
    const std::uint16_t serverId = row->GetServerIndex();
    const std::wstring displayName = DisplayNameOf(serverId);

    SetBitmap(m, ID_TC_NEW_PROJECT, ID_TC_NEW_PROJECT);
    SetBitmap(m, ID_TC_NEW_FOLDER, ID_TC_NEW_FOLDER);
    if (root) {
        SetBitmap(m, ID_TC_ARCHIVE, ID_TC_ARCHIVE + 1000);
        // The properties of a degraded server carry its health: 1 warning, 2 alarm.
        const unsigned short health = row->HasColumn(kColHealthState) ? row->GetColumn<unsigned short>(kColHealthState)
                                                                      : static_cast<unsigned short>(0xFFFF);
        // Without the health column the value is 0xFFFF, which matches neither case and leaves the
        // entry without a bitmap.
        if (health == 1)
            SetBitmap(m, ID_TC_PROPERTIES, ID_TC_PROPERTIES);
        else if (health == 2)
            SetBitmap(m, ID_TC_PROPERTIES, ID_TC_PROPERTIES + 1000);
    } else {
        for (UINT id : {ID_TC_ARCHIVE, ID_TC_DELETE, ID_TC_OWNER, ID_TC_ACCESS})
            SetBitmap(m, id, id);
    }

    // In the loaded template the entry is at 26 between separators at 25 and 27. Removing it
    // together with the one before leaves a single separator above the properties.
    DeleteWithSeparatorBefore(m, ID_TC_LOWERCASE);
    std::wstring searchName;
    if (root) {
        // These commands need an object. They go by command id, which does not depend on what was
        // removed before.
        for (UINT id : {ID_TC_COMPRESS_IMAGES, ID_TC_SET_CREATION_DATE, ID_TC_SET_EXPIRATION_DATE, ID_TC_RESAVE})
            m.DeleteMenu(id, MF_BYCOMMAND);
        Enable(m, ID_TC_DEPLOY, false);
        // From here the root reuses object commands with another meaning: archive becomes import,
        // deploy task the server check, owner the auto login, access the text colour and delete
        // the logout. OnPopupTcServersAndFolders and OnPopupDelete branch on the root in the same
        // way, so a change here needs the matching change there.
        SetText(m, ID_TC_ARCHIVE, L"Import from &archive...\tShift+Ctrl+A");
        Enable(m, ID_TC_ARCHIVE, Available(EExploreOperation::eArchiveImport));
        SetText(m, ID_TC_DEPLOY_TASK, L"&Check server '" + displayName + L"'...");
        Enable(m, ID_TC_DEPLOY_TASK, Available(EExploreOperation::eCheckServer));
        CAutoLoginServers* autoLogin = GetAutoLoginServers();
        if (!autoLogin)
            return false;
        // A server without an entry reads as not enabled and gets the "Enable" text.
        const CRowServerCheckable* entry = autoLogin->Find(displayName);
        SetText(m, ID_TC_OWNER,
                (entry && entry->IsChecked() ? L"&Disable server '" : L"&Enable server '") + displayName +
                    L"' for Auto login...");
        SetText(m, ID_TC_ACCESS, L"&Set text color for server '" + displayName + L"'...");
        SetText(m, ID_TC_DELETE, L"&Logout from server '" + displayName + L"'...");
        // The log-off has no extended variants: the separator before it and the sub-menu go.
        const int pos = FindMenuItemPosition(m, ID_TC_DELETE);
        // The extended sub-menu directly follows the delete entry. Working from the higher
        // position down keeps pos valid: with the entry at 19, the sub-menu at 20 goes first and
        // then the separator at 18. The other order would shift the sub-menu and delete the wrong
        // neighbour.
        if (pos >= 0 && m.GetSubMenu(pos + 1))
            m.DeleteMenu(static_cast<UINT>(pos + 1), MF_BYPOSITION);
        if (pos > 0 && m.GetMenuItemID(pos - 1) == 0)
            m.DeleteMenu(static_cast<UINT>(pos - 1), MF_BYPOSITION);
        Enable(m, ID_TC_MOVE_THIS, false);
        Enable(m, ID_TC_RENAME, false);
        searchName = displayName;
    } else {
        // Two conditions have to hold: the server allows some kind of deploy task and the
        // operation itself is available.
        Enable(m, ID_TC_DEPLOY_TASK,
               CVExploreFrame::CanAnyKindOfDeployTaskBeCreated(serverId, true) &&
                   Available(EExploreOperation::eDeployTask));
        CKezDbServers* servers = CKezDbServers::PeekInstance();
        // A direct copy needs a target besides the source, hence at least two servers; replication
        // servers are not counted. The deploy command repeats this test.
        Enable(m, ID_TC_DEPLOY,
               servers &&
                   servers->GetNumberOfServers(/*skipReplication=*/true, /*administratorsOnly=*/false,
                                               /*skipLocal=*/false) >= 2 &&
                   Available(EExploreOperation::eDeployDirectCopy));
        Enable(m, ID_TC_OWNER, Available(EExploreOperation::eSetOwner));
        Enable(m, ID_TC_ACCESS, Available(EExploreOperation::eSetAccess));
        Enable(m, ID_TC_PROPERTIES, true);
        Enable(m, ID_TC_DELETE, Available(EExploreOperation::eDelete));
        Enable(m, ID_TC_DELETE_EVERYWHERE_ELSE, Available(EExploreOperation::eDeleteEverywhereElse));
        Enable(m, ID_TC_DELETE_PHYSICALLY, Available(EExploreOperation::eDeletePhysically));
        Enable(m, ID_TC_DELETE_ALL_REFERENCES, Available(EExploreOperation::eDeleteWithAllReferences));
        Enable(m, ID_TC_SET_EXPIRATION_DATE, Available(EExploreOperation::eSetExpirationDate));
        Enable(m, ID_TC_SET_CREATION_DATE, Available(EExploreOperation::eSetCreationDate));
        Enable(m, ID_TC_RESAVE, Available(EExploreOperation::eResave));
        Enable(m, ID_TC_COMPRESS_IMAGES, Available(EExploreOperation::eCompressImages));
        Enable(m, ID_TC_MOVE_THIS, true);
        Enable(m, ID_TC_RENAME, true);
        // The parent decides about the export, because IsArchiveExportable is told whether the
        // object lies directly below a server root. Without a parent row no menu is built.
        const CRowFiles* parentRow = GetItemRow(m_TcServersAndFolders.GetParentItem(item));
        if (!parentRow)
            return false;
        Enable(m, ID_TC_ARCHIVE,
               kez::explore::IsArchiveExportable(*row, parentRow->GetUUID().IsNull()) &&
                   Available(EExploreOperation::eArchiveExport));
        searchName = row->GetName().GetText();
    }
    // Both branches have set the name by now: the server's display name for a root, the object's
    // own name otherwise.
    SetText(m, ID_TC_SEARCH, L"Search in '" + searchName + L"'...\tCtrl+S / Ctrl+F / F3");
    Enable(m, ID_TC_SEARCH, kez::shell::GetExploreSearch().HasSearchForm());

    // The clipboard is examined each time the menu is built, and PasteOnItem examines it again, as
    // it can change while the menu is open.
    if (const auto paste = PasteEntryFor(*row, root)) {
        SetText(m, ID_TC_PASTE, paste->text);
        Enable(m, ID_TC_PASTE, paste->operation && Available(*paste->operation));
    } else {
        m.DeleteMenu(ID_TC_PASTE, MF_BYCOMMAND);
    }

    // No project inside a folder.
    if (row->GetType() == CRowFiles::kTypeFolder)
        Enable(m, ID_TC_NEW_PROJECT, false);

    // Three states follow: open, closed with a button, and without children. The same command id
    // serves expanding and collapsing; the handler looks at the item's state again and not at the
    // text.
    const bool expanded = (m_TcServersAndFolders.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    const bool hasButton = m_TcServersAndFolders.ItemHasChildren(item) != FALSE;
    UINT defaultId = 0;
    if (expanded) {
        SetText(m, ID_TC_EXPAND, L"Collaps&e");
        defaultId = ID_TC_EXPAND;
        Enable(m, ID_TC_EXPAND, true);
        Enable(m, ID_TC_COLLAPSE_COMPLETELY, true);
    } else if (hasButton) {
        SetText(m, ID_TC_EXPAND, L"&Expand");
        defaultId = ID_TC_EXPAND;
        Enable(m, ID_TC_EXPAND, true);
        Enable(m, ID_TC_EXPAND_COMPLETELY, true);
        // A closed item can still have children loaded earlier, and then there is something to
        // collapse completely.
        Enable(m, ID_TC_COLLAPSE_COMPLETELY, m_TcServersAndFolders.GetChildItem(item) != nullptr);
    } else {
        SetText(m, ID_TC_EXPAND, L"&Expand");
        // With nothing to expand, opening the item is the default action, unless the item is
        // selected already.
        defaultId = ID_TC_OPEN;
        for (UINT id : {ID_TC_EXPAND, ID_TC_EXPAND_COMPLETELY, ID_TC_COLLAPSE_COMPLETELY})
            Enable(m, id, false);
    }
    const bool selected = item == m_TcServersAndFolders.GetSelectedItem();
    Enable(m, ID_TC_OPEN, !selected);
    // The open entry has just been greyed, so it cannot stay the default. For a selected item
    // without children defaultId goes from ID_TC_OPEN to 0, and 0xFFFFFFFF then sets no default at
    // all.
    if (selected && defaultId == ID_TC_OPEN)
        defaultId = 0;
    m.SetDefaultItem(defaultId ? defaultId : 0xFFFFFFFF);
    return true;
}

void CVExploreViewServersAndFolders::ShowPopupMenu(POINT clientPoint)
{
    CMenu menu;
    if (!BuildPopupMenu(menu))
        return;
    // The point is relative to the tree control, while the menu is tracked in screen coordinates.
    // Its commands go to this view.
    CPoint screen(clientPoint);
    m_TcServersAndFolders.ClientToScreen(&screen);
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void CVExploreViewServersAndFolders::OnUpdateTreeCommand(CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    // A menu item keeps the state the menu was built with; a command chosen from it (posted,
    // so it arrives without a menu) is let through, and its handler checks its item again.
    if (pCmdUI->m_pMenu) {
        const UINT state = pCmdUI->m_pMenu->GetMenuState(pCmdUI->m_nIndex, MF_BYPOSITION);
        // An index without an entry reports 0xFFFFFFFF and is disabled; otherwise the entry keeps
        // the state it was given when the menu was built.
        pCmdUI->Enable(state != 0xFFFFFFFF && (state & (MF_GRAYED | MF_DISABLED)) == 0);
        return;
    }
    pCmdUI->Enable(TRUE);
}

// ---- Commands ----

void CVExploreViewServersAndFolders::OnPopupTcServersAndFolders(UINT commandId)
{
    // Serves the menu as well as the keys, so each case tests its conditions again instead of
    // relying on greyed entries. The item comes from m_hContextItem, which callers must set
    // beforehand.
    HTREEITEM item = m_hContextItem;
    CRowFiles* row = GetItemRow(item);
    // Ids outside this range are dropped before the switch, so a new command handled here needs an
    // id within it. The delete commands have their own handler, OnPopupDelete.
    if (!item || !row || commandId < ID_TC_SET_EXPIRATION_DATE || commandId > ID_TC_ARCHIVE)
        return;
    const bool root = row->GetUUID().IsNull();
    const std::uint16_t serverId = row->GetServerIndex();
    SExploreOperationRequest request;
    request.serverId = serverId;
    // This is the row of the tree item itself, not a copy, so the item must not be deleted before
    // the request is used.
    request.rows.push_back(row);
    request.parent = AfxGetMainWnd();
    // The request is captured by reference: what a case changes in it before calling open is part
    // of the operation.
    const auto open = [&request](EExploreOperation operation) {
        request.operation = operation;
        OpenOrReport(request);
    };
    // Selecting an item that is selected already brings no selection change. Clearing the
    // selection first makes the second call a real one.
    const auto reselect = [this, item] {
        m_TcServersAndFolders.SelectItem(nullptr);
        m_TcServersAndFolders.SelectItem(item);
    };

    switch (commandId) {
    case ID_TC_OPEN:
        m_TcServersAndFolders.SelectItem(item);
        break;
    case ID_TC_EXPAND:
        if ((m_TcServersAndFolders.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) == 0) {
            ExpandItem(item, false, true);
        } else {
            m_TcServersAndFolders.Expand(item, TVE_COLLAPSE);
            reselect();
        }
        break;
    case ID_TC_EXPAND_COMPLETELY:
        ExpandItem(item, true, true);
        break;
    case ID_TC_COLLAPSE_COMPLETELY:
        // The loaded children go; the button stays, so opening loads them again.
        m_TcServersAndFolders.Expand(item, TVE_COLLAPSE);
        // Each deletion brings the next child to the front, so asking for the first child until
        // none is left empties the item.
        while (HTREEITEM child = m_TcServersAndFolders.GetChildItem(item))
            m_TcServersAndFolders.DeleteItem(child);
        CVTreeCtrlEx::SetItemHasChildren(m_TcServersAndFolders, item, true);
        reselect();
        break;
    case ID_TC_SET_EXPIRATION_DATE:
        if (!root)
            open(EExploreOperation::eSetExpirationDate);
        break;
    case ID_TC_COMPRESS_IMAGES:
        if (!root)
            open(EExploreOperation::eCompressImages);
        break;
    case ID_TC_SET_CREATION_DATE:
        if (!root)
            open(EExploreOperation::eSetCreationDate);
        break;
    case ID_TC_RESAVE:
        if (!root)
            open(EExploreOperation::eResave);
        break;
    case ID_TC_OWNER:
        // On a root this id stands for the auto login entry of the menu, and the access command
        // below for the text colour.
        if (root)
            ToggleAutoLogin(serverId);
        else
            open(EExploreOperation::eSetOwner);
        break;
    case ID_TC_ACCESS:
        if (root)
            ChooseServerTextColor(serverId);
        else
            open(EExploreOperation::eSetAccess);
        break;
    case ID_TC_PROPERTIES: {
        bool shown = false;
        if (root) {
            // A root's own row has a null UUID, so a stand-alone row with the server's marker text
            // and name is passed instead. It lives on the stack and ends with this block.
            CRowFiles server(serverId, CUUID(kServerRowUuid), row->GetName().GetText(), 0, 0, false);
            shown = ShowPropertiesOfRow(server);
        } else {
            shown = ShowPropertiesOfRow(*row);
        }
        if (!shown)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No explore frame for the properties", true);
        break;
    }
    case ID_TC_MOVE_THIS:
        if (!root)
            PutItemOnClipboardForMoving(item);
        break;
    case ID_TC_PASTE:
        PasteOnItem(item);
        break;
    case ID_TC_DEPLOY: {
        CKezDbServers* servers = CKezDbServers::PeekInstance();
        // Ctrl+D gets here without the menu, so the menu's conditions are tested again: an object
        // and at least two servers.
        if (root || !servers ||
            servers->GetNumberOfServers(/*skipReplication=*/true, /*administratorsOnly=*/false, /*skipLocal=*/false) <
                2)
            break;
        // The targets are chosen in the copy's own window.
        request.targetServerId = 0;
        open(EExploreOperation::eDeployDirectCopy);
        break;
    }
    case ID_TC_DEPLOY_TASK:
        if (root) {
            // The check concerns the server as a whole: serverId names it and the root's row is
            // taken out of the request.
            request.rows.clear();
            open(EExploreOperation::eCheckServer);
        } else if (CVExploreFrame::CanAnyKindOfDeployTaskBeCreated(serverId, true)) {
            request.parent = this;
            open(EExploreOperation::eDeployTask);
        }
        break;
    case ID_TC_RENAME:
        m_TcServersAndFolders.EditLabel(item);
        break;
    case ID_TC_SEARCH:
        // Ctrl+F, Ctrl+S and F3 arrive here even when the menu entry would be greyed; then the
        // user is told instead.
        if (!kez::shell::GetExploreSearch().HasSearchForm()) {
            kez::shell::ReportNotAvailable(L"Search");
            break;
        }
        SearchInFolder(serverId, root ? CUUID() : row->GetUUID());
        break;
    case ID_TC_NEW_PROJECT:
    case ID_TC_NEW_FOLDER:
        NewFolderOrProject(commandId == ID_TC_NEW_PROJECT);
        break;
    case ID_TC_ARCHIVE: {
        RECT rect{};
        // The request gets the upper right corner of the item's label in screen coordinates. If
        // the item has no visible rectangle, the position keeps its initial value.
        if (m_TcServersAndFolders.GetItemRect(item, &rect, TRUE)) {
            CPoint corner(rect.right, rect.top);
            m_TcServersAndFolders.ClientToScreen(&corner);
            request.position = corner;
        }
        request.parent = nullptr;
        // One command, two directions: on a root an archive is imported into that server, on an
        // object the object is exported, provided its parent row exists and the export is allowed.
        if (root) {
            request.rows.clear();
            request.targetServerId = serverId;
            open(EExploreOperation::eArchiveImport);
        } else if (const CRowFiles* parentRow = GetItemRow(m_TcServersAndFolders.GetParentItem(item));
                   parentRow && kez::explore::IsArchiveExportable(*row, parentRow->GetUUID().IsNull())) {
            request.proposedName = row->GetName().GetText();
            open(EExploreOperation::eArchiveExport);
        }
        break;
    }
    default:
        break;
    }
}

void CVExploreViewServersAndFolders::OnPopupDelete(UINT commandId)
{
    CRowFiles* row = GetItemRow(m_hContextItem);
    if (!row)
        return;
    // The plain delete needs no assignment in the switch. An id that is none of the four returns
    // before anything is started.
    EExploreOperation operation = EExploreOperation::eDelete;
    switch (commandId) {
    case ID_TC_DELETE:
        break;
    case ID_TC_DELETE_EVERYWHERE_ELSE:
        operation = EExploreOperation::eDeleteEverywhereElse;
        break;
    case ID_TC_DELETE_PHYSICALLY:
        operation = EExploreOperation::eDeletePhysically;
        break;
    case ID_TC_DELETE_ALL_REFERENCES:
        operation = EExploreOperation::eDeleteWithAllReferences;
        break;
    default:
        return;
    }
    // On a root deleting means logging off. The Delete key does not lead here, because
    // PreTranslateMessage calls this handler for objects alone; the logout comes from the menu
    // entry.
    if (row->GetUUID().IsNull()) {
        LogOffServer(row->GetServerIndex());
        return;
    }
    SExploreOperationRequest request;
    request.operation = operation;
    request.serverId = row->GetServerIndex();
    request.rows.push_back(row);
    request.parent = AfxGetMainWnd();
    OpenOrReport(request);
}

bool CVExploreViewServersAndFolders::PutItemOnClipboardForMoving(HTREEITEM item)
{
    // Nothing is moved yet: the object goes to the clipboard in move mode, and PasteOnItem later
    // turns that mode into eMove. A server root cannot be moved and gives false.
    const CRowFiles* row = GetItemRow(item);
    if (!row || row->GetUUID().IsNull())
        return false;
    return ClipboardUtility::CopyOrDragTreeItemRowFiles(m_TcServersAndFolders, item, ClipboardUtility::kOperationMove,
                                                        false);
}

void CVExploreViewServersAndFolders::ToggleAutoLogin(std::uint16_t serverId)
{
    CAutoLoginServers* autoLogin = GetAutoLoginServers();
    // The auto login list is searched by display name, so a server that is no longer connected,
    // with its empty name, ends the command.
    const std::wstring name = DisplayNameOf(serverId);
    if (!autoLogin || name.empty())
        return;
    const CRowServerCheckable* entry = autoLogin->Find(name);
    const bool enabled = entry && entry->IsChecked();
    const std::wstring question =
        (enabled ? L"Are you sure you want to disable server '" : L"Are you sure you want to enable server '") + name +
        L"' for Auto login?";
    // The second button, No, is the default, so a quick Return changes nothing.
    if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // A server without an entry has nothing to switch.
    if (entry && autoLogin->SetChecked(name, !enabled))
        autoLogin->Write();
}

void CVExploreViewServersAndFolders::ChooseServerTextColor(std::uint16_t serverId)
{
    CAutoLoginServers* autoLogin = GetAutoLoginServers();
    const std::wstring name = DisplayNameOf(serverId);
    if (!autoLogin || name.empty())
        return;
    CRowServerCheckable* entry = autoLogin->Find(name);
    // Without an entry 0 stands for the old colour, so choosing 0 then counts as no change.
    const unsigned long oldColor = entry ? CAutoLoginServers::GetTextColor(*entry) : 0;
    unsigned long color = oldColor;
    // The dialog takes the current colour and puts the chosen one in the same variable. Cancelling
    // or choosing the same colour ends here, before anything is written or repainted.
    if (!kez::preferences::ChooseColor(this, color) || color == oldColor)
        return;
    // A server without an entry keeps no colour beyond this session.
    if (entry) {
        CAutoLoginServers::SetTextColor(*entry, color);
        autoLogin->Write();
    }
    // The tree items and the list of the same frame get the colour whether or not an entry exists
    // to store it. The list may be missing and is then passed over.
    SetColorOfServerItems(serverId, static_cast<COLORREF>(color), true);
    if (CVExploreView* list = CVExploreView::GetFromFrame(GetExploreFrame()))
        list->SetServerTextColor(serverId, static_cast<COLORREF>(color));
}

// ---- Paste ----

void CVExploreViewServersAndFolders::PasteOnItem(HTREEITEM item)
{
    // Tries the clipboard formats in a fixed order, objects first, then dropped files, then
    // archives. A format that is present decides the outcome: even when its content is refused,
    // the later ones are not tried.
    CRowFiles* row = GetItemRow(item);
    if (!row || !ConnectedServer(row->GetServerIndex()))
        return;
    const std::uint16_t target = row->GetServerIndex();
    const bool root = row->GetUUID().IsNull();
    SExploreOperationRequest request;
    // Source and target start out equal, which suits the imports. Pasting objects replaces
    // serverId with the source server further down.
    request.serverId = target;
    request.targetServerId = target;
    request.targetFolder = row->GetUUID();
    request.parent = AfxGetMainWnd();

    using ClipboardUtility::IsFormatOnClipboard;
    if (IsFormatOnClipboard(ClipboardUtility::GetFormatKezFiles())) {
        ClipboardUtility::CClipboardKezFiles header;
        if (!KezFilesHeaderOnClipboard(header))
            return;
        // Declared outside the lambda so that the object is still there when OpenOrReport runs
        // with the rows taken from it.
        ClipboardUtility::CClipboardKezFiles whole;
        COleDataObject data;
        // The full read is put off until the header has passed its checks, so a refused paste does
        // not fetch the rows.
        const auto readWhole = [&] {
            return data.AttachClipboard() && ClipboardUtility::ReadFromClipboard(data, whole, true) &&
                   !whole.GetRows().empty();
        };
        if (header.IsArchive()) {
            // The file is looked for again, as it may have been removed since it was copied.
            if (!readWhole() || !ExistingFile(whole.GetSourceText(), nullptr))
                return;
            request.operation = EExploreOperation::eArchiveImport;
            request.rows = whole.GetRows();
            request.archiveFile = whole.GetSourceText();
            request.parent = this;
            OpenOrReport(request);
            return;
        }
        const std::uint16_t source = SourceServerOf(header.GetSourceText());
        // Refuses an unknown source, whose id is 0, and pasting onto the root of the very server
        // the objects come from.
        if (source == 0 || (root && source == target))
            return;
        if (source != target && !ConnectedServer(source))
            return;
        const bool sameServer = source == target;
        const auto operation = OperationOfClipboardMode(header.GetOperationCode(), sameServer);
        // Within one server each mode that names an operation may go on; between servers only
        // duplicating may. With source 1, target 2 and mode duplicate the request becomes
        // eDeployDirectCopy with serverId 1 and targetServerId 2, while a move or link reaches the
        // message below.
        if (sameServer || header.GetOperationCode() == ClipboardUtility::kOperationDuplicate) {
            // A clipboard mode that names no operation starts nothing.
            if (!operation || !readWhole())
                return;
            request.operation = *operation;
            // The rows belong to the source server; the target stays in targetServerId and
            // targetFolder.
            request.serverId = source;
            request.rows = whole.GetRows();
            OpenOrReport(request);
            return;
        }
        AfxMessageBox(header.GetCount() == 1 ? L"The file on the clipboard is from another server.\nIt is not "
                                               L"possible to link or move files from one server to another."
                                             : L"The files on the clipboard are from another server.\nIt is not "
                                               L"possible to link or move files from one server to another.",
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (IsFormatOnClipboard(CF_HDROP)) {
        // A root is refused here as in the menu, since Ctrl+V does not go through the menu.
        if (root)
            return;
        COleDataObject data;
        // Stays alive until after OpenOrReport, because the request points at its rows.
        ClipboardUtility::CClipboardExternalFiles files;
        if (!data.AttachClipboard() || !ClipboardUtility::ReadFromClipboard(data, files, true) ||
            files.GetRows().empty())
            return;
        request.operation = EExploreOperation::eImportExternalFiles;
        // Rows and paths are added in pairs, so both vectors have the same order and length.
        for (CRowExternalFile* file : files.GetRows()) {
            request.rows.push_back(file);
            request.files.push_back(FullPathOf(*file));
        }
        OpenOrReport(request);
        return;
    }
    if (IsFormatOnClipboard(ClipboardUtility::GetFormatKezArchives())) {
        std::wstring path;
        std::wstring fileName;
        // The check that the file exists is part of this call. Unlike dropped files, an archive
        // may be pasted on a root; the target folder is then the null UUID.
        if (!ArchiveOnClipboard(path, fileName))
            return;
        request.operation = EExploreOperation::eArchiveImport;
        request.archiveFile = path;
        request.parent = this;
        OpenOrReport(request);
    }
}

// ---- Drags out of the tree ----

void CVExploreViewServersAndFolders::OnBegindragTcServersFolders(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // The dragged item is taken from the notification and not from the selection, because a drag
    // can begin on an item that is not selected. Items without a row are not dragged.
    const auto* info = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    if (info && GetItemRow(info->itemNew.hItem))
        ClipboardUtility::CopyOrDragTreeItemRowFiles(m_TcServersAndFolders, info->itemNew.hItem,
                                                     ClipboardUtility::kOperationNone, true);
}

void CVExploreViewServersAndFolders::OnBeginrdragTcServersFolders(NMHDR* pNMHDR, LRESULT* pResult)
{
    // The right button starts the same drag with the same mode; the button makes no difference to
    // the data.
    OnBegindragTcServersFolders(pNMHDR, pResult);
}

// ---- New folders and projects, label editing ----

void CVExploreViewServersAndFolders::NewFolderOrProject(bool project)
{
    // Creates nothing on the server yet. It finds a free name, inserts a temporary item and opens
    // its label for editing. EndLabelEdit later either removes that item or passes it to
    // CreateObject.
    HTREEITEM item = m_hContextItem;
    const CRowFiles* row = GetItemRow(item);
    if (!item || !row)
        return;
    // Ctrl+1 comes here without the menu, where the entry would be greyed, so the rule is tested
    // again with a message.
    if (project && row->GetType() == CRowFiles::kTypeFolder) {
        AfxMessageBox(L"It is not allowed to create a project within a folder.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CKezDbServer* server = ConnectedServer(row->GetServerIndex());
    if (!server)
        return;
    const std::wstring base = project ? L"New_Project" : L"New_Folder";
    std::wstring name = base;
    // The look-ups end at the first free name; a bound keeps a server that answers every
    // name as taken from holding the console here.
    constexpr int kMaxTries = 10000;
    for (int counter = 1; counter <= kMaxTries; ++counter) {
        // A null UUID means that neither a folder nor a project of this name exists below the
        // item.
        if (server->GetUuid(row->GetUUID(), NameForServer(name).c_str(), kContainerMask, nullptr).IsNull())
            break;
        // Built from the base each time: New_Folder, New_Folder(1), New_Folder(2). Appending to
        // the previous name would give New_Folder(1)(2). The name left after the last try is not
        // looked up here, but CreateObject asks the server again before it creates anything.
        name = base + L"(" + std::to_wstring(counter) + L")";
    }
    // Server id 0 together with the null UUID marks the item as temporary. The label handlers
    // recognise it by the id, so a real item must never be inserted with 0.
    HTREEITEM temporary = InsertTreeItem(item, 0, CUUID(), name,
                                         project ? CRowFiles::kTypeProject : CRowFiles::kTypeFolder, false, false);
    if (!temporary)
        return;
    // The first child needs the parent to show as having children before it is expanded; the new
    // label is then visible when its edit begins.
    if (!m_TcServersAndFolders.ItemHasChildren(item))
        CVTreeCtrlEx::SetItemHasChildren(m_TcServersAndFolders, item, true);
    if ((m_TcServersAndFolders.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) == 0)
        ExpandItem(item, false, true);
    m_TcServersAndFolders.EditLabel(temporary);
}

void CVExploreViewServersAndFolders::OnBeginlabeleditTcServersFolders(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* info = reinterpret_cast<const NMTVDISPINFO*>(pNMHDR);
    // Both a root and a temporary item have a null UUID. The server id separates them: 0 may be
    // edited, any other id with a null UUID is a root and the edit is refused with result 1.
    const CRowFiles* row = info ? GetItemRow(info->item.hItem) : nullptr;
    // A server root's label is not editable.
    if (!row || (row->GetUUID().IsNull() && row->GetServerIndex() != 0)) {
        *pResult = 1;
        return;
    }
    // Every edit starts unconfirmed; Return sets the flag in PreTranslateMessage.
    m_bLabelEditReturn = false;
    *pResult = 0;
}

void CVExploreViewServersAndFolders::OnEndlabeleditTcServersFolders(NMHDR* pNMHDR, LRESULT* pResult)
{
    // The tree never takes the text itself: the handler sets the items' texts.
    *pResult = 0;
    const auto* info = reinterpret_cast<const NMTVDISPINFO*>(pNMHDR);
    if (!info)
        return;
    // The flag is taken and cleared before EndLabelEdit, which can show messages and ask for
    // another edit. A Return from this edit thus cannot confirm the next one.
    const bool withReturn = m_bLabelEditReturn;
    m_bLabelEditReturn = false;
    // A null text means the edit was cancelled. An emptied label is different: it arrives as an
    // empty string and gets its own message.
    if (info->item.pszText) {
        // The text belongs to the edit that is ending, and the item itself may be deleted while
        // the name is still needed, so a copy is passed on.
        const std::wstring text(info->item.pszText);
        EndLabelEdit(info->item.hItem, &text, withReturn);
    } else {
        EndLabelEdit(info->item.hItem, nullptr, false);
    }
}

LRESULT CVExploreViewServersAndFolders::OnEditLabel(WPARAM wParam, LPARAM)
{
    auto item = reinterpret_cast<HTREEITEM>(wParam);
    // The item may have gone while the message waited.
    if (item && GetItemRow(item))
        m_TcServersAndFolders.EditLabel(item);
    return 0;
}

void CVExploreViewServersAndFolders::RestartLabelEdit(HTREEITEM item)
{
    // Posted rather than called, because the current edit is still ending when this runs.
    // OnEditLabel opens the label again once the tree has finished.
    PostMessage(CLabelEdit::m_stcuiMessageIdEditLabel, reinterpret_cast<WPARAM>(item), 0);
}

// True means refused: the message has been shown and a new edit is on its way, so the caller must
// stop there.
bool CVExploreViewServersAndFolders::RefuseInvalidName(HTREEITEM item, const std::wstring& text)
{
    std::wstring corrected;
    if (kez::utils::IsValidDbName(text, CVDBConstants::eValidateName, &corrected, nullptr, nullptr, L'_'))
        return false;
    // The tree does not take over the typed text by itself. It is set here so that the user sees
    // it behind the message, and the corrected name replaces it afterwards as the proposal for the
    // next edit.
    m_TcServersAndFolders.SetItemText(item, text.c_str());
    ErrorBox(L"This is not a valid name for the Database!\nA corrected version of the name you entered will be "
             L"proposed now!\n(All invalid characters will be replaced by '_'!)");
    m_TcServersAndFolders.SetItemText(item, corrected.c_str());
    RestartLabelEdit(item);
    return true;
}

void CVExploreViewServersAndFolders::EndLabelEdit(HTREEITEM item, const std::wstring* text, bool withReturn)
{
    CRowFiles* row = GetItemRow(item);
    if (!row)
        return;
    // Taken once at the start, since it decides between removing and restoring, and later between
    // creating and renaming.
    const bool temporary = row->GetServerIndex() == 0;
    // Return is required: clicking elsewhere ends the edit with a text but without the flag, and
    // the text is discarded. A temporary item then disappears, an existing one shows its old name
    // again.
    if (!text || !withReturn) {
        if (temporary)
            DeleteItemWithChildrenAdaptForParent(item);
        else
            m_TcServersAndFolders.SetItemText(item, row->GetName().GetText().c_str());
        return;
    }
    // An unchanged name must stop here, because RenameObject would find the object itself under
    // that name and report it as taken. A temporary item goes on, as accepting the proposed name
    // is how it gets created.
    if (!temporary && *text == row->GetName().GetText()) {
        m_TcServersAndFolders.SetItemText(item, text->c_str());
        return;
    }
    // Tested before the validity check, so that an empty name gets its own message and no
    // corrected proposal.
    if (text->empty()) {
        m_TcServersAndFolders.SetItemText(item, L"");
        ErrorBox(L"The name must not be empty!");
        RestartLabelEdit(item);
        return;
    }
    if (RefuseInvalidName(item, *text))
        return;
    if (temporary)
        CreateObject(item, *row, *text);
    else
        RenameObject(item, *row, *text);
}

void CVExploreViewServersAndFolders::RenameObject(HTREEITEM item, CRowFiles& row, const std::wstring& text)
{
    CKezDbServer* server = ConnectedServer(row.GetServerIndex());
    if (!server) {
        ErrorBox(L"The server is not available anymore!\nRenaming is not possible therefore.");
        m_TcServersAndFolders.SetItemText(item, row.GetName().GetText().c_str());
        return;
    }
    const CRowFiles* parentRow = GetItemRow(m_TcServersAndFolders.GetParentItem(item));
    // Without a parent row the null UUID stands for the parent in the look-up.
    const CUUID parent = parentRow ? parentRow->GetUUID() : CUUID();
    // The server is asked and not the tree, whose children may be incomplete. Folders and projects
    // share their names, so a project blocks a folder of the same name. The typed text stays in
    // the label for another try.
    if (!server->GetUuid(parent, NameForServer(text).c_str(), kContainerMask, nullptr).IsNull()) {
        m_TcServersAndFolders.SetItemText(item, text.c_str());
        ErrorBox(L"The " + KindOf(row) + L" could not be renamed!\nA folder/project '" + text +
                 L"' already exists in the current " + (parentRow ? KindOf(*parentRow) : std::wstring(L"folder")) +
                 L"!\n\nPlease try with another name.");
        RestartLabelEdit(item);
        return;
    }
    CUUID uuid = row.GetUUID();
    // After a failure on the server the old name is put back and no new edit is started, unlike
    // after a name clash.
    if (!server->SetName(uuid, text)) {
        ErrorBox(L"The folder/project could not be renamed!\n\nError:\n" +
                 CKezDbServerBase::GetErrorStringFromLastDBERROR(server, false));
        m_TcServersAndFolders.SetItemText(item, row.GetName().GetText().c_str());
        return;
    }
    // Row, label and order change only after the server has accepted the name, so the tree does
    // not show a name that was refused.
    row.SetName(text);
    m_TcServersAndFolders.SetItemText(item, text.c_str());
    DoSortChildrenOfItemOfTcServersAndFolders(m_TcServersAndFolders.GetParentItem(item));
    // The server's notification of this rename finds the row renamed already, so the
    // addresses are brought up to date here.
    ReactOnFolderChanged(true, row.GetServerIndex(), uuid);
}

void CVExploreViewServersAndFolders::CreateObject(HTREEITEM item, CRowFiles& row, const std::wstring& text)
{
    HTREEITEM parentItem = m_TcServersAndFolders.GetParentItem(item);
    const CRowFiles* parentRow = GetItemRow(parentItem);
    // The temporary row has server id 0, so the server is found through the parent's row.
    CKezDbServer* server = parentRow ? ConnectedServer(parentRow->GetServerIndex()) : nullptr;
    if (!server) {
        // The temporary item has nothing behind it on the server, so it is removed whenever no
        // further try follows. A name clash keeps it for the next edit.
        DeleteItemWithChildrenAdaptForParent(item);
        ErrorBox(L"The server is not available anymore!\nCreating a new project/folder is not possible therefore.");
        return;
    }
    const std::uint16_t serverId = parentRow->GetServerIndex();
    const CUUID parent = parentRow->GetUUID();
    const std::string name = NameForServer(text);
    // Asked again even if the name was free when it was proposed: the user may have typed another
    // one, or somebody may have taken it meanwhile.
    if (!server->GetUuid(parent, name.c_str(), kContainerMask, nullptr).IsNull()) {
        m_TcServersAndFolders.SetItemText(item, text.c_str());
        ErrorBox(L"The " + KindOf(row) + L" could not be created!\nA folder/project '" + text +
                 L"' already exists in the current " + KindOf(*parentRow) + L"\n\nPlease try with another name.");
        RestartLabelEdit(item);
        return;
    }
    // Read now, because the item this row belongs to is deleted further down while its kind is
    // still needed for the insertion.
    const bool project = row.GetType() == CRowFiles::kTypeProject;
    const CUUID created = project ? server->AddProject(parent, name.c_str(), false, nullptr, nullptr, 0)
                                  : server->AddFolder(parent, name.c_str(), false, nullptr, nullptr);
    // A null UUID is the sign of failure for both calls; the reason is then taken from the
    // server's last error.
    if (created.IsNull()) {
        DeleteItemWithChildrenAdaptForParent(item);
        ErrorBox(L"The folder/project could not be created!\n\nError:\n" +
                 CKezDbServerBase::GetErrorStringFromLastDBERROR(server, false));
        return;
    }
    // Drawing is off while the temporary item is replaced, so the gap does not flicker. A return
    // added before the matching call below would leave the tree without redrawing.
    m_TcServersAndFolders.SetRedraw(FALSE);
    // The temporary item is replaced and not altered: the new one carries the real server id and
    // UUID, so later edits treat it as an existing object.
    m_TcServersAndFolders.DeleteItem(item);
    HTREEITEM inserted = InsertTreeItem(parentItem, serverId, created, text,
                                        project ? CRowFiles::kTypeProject : CRowFiles::kTypeFolder, false, false);
    if (inserted)
        m_TcServersAndFolders.SelectItem(inserted);
    DoSortChildrenOfItemOfTcServersAndFolders(parentItem);
    m_TcServersAndFolders.SetRedraw(TRUE);
}

// ---- Keys ----

bool CVExploreViewServersAndFolders::IsKeyDown(int virtualKey) const
{
    // A pressed key sets the high bit, which makes the value negative. The low bit merely tells
    // the toggle state, so a result of 1 means not pressed.
    return GetKeyState(virtualKey) < 0;
}

BOOL CVExploreViewServersAndFolders::PreTranslateMessage(MSG* pMsg)
{
    const auto base = [this, pMsg] { return CVViewWithNoScrollbarsWithMasterFrameBase::PreTranslateMessage(pMsg); };
    // Key presses alone are of interest. Keys held with Alt, and F10, arrive as WM_SYSKEYDOWN, so
    // both messages are let in.
    if (!pMsg || (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN))
        return base();
    const WPARAM key = pMsg->wParam;
    const bool ctrl = IsKeyDown(static_cast<int>(VK_CONTROL));
    const bool shift = IsKeyDown(static_cast<int>(VK_SHIFT));
    const bool alt = IsKeyDown(static_cast<int>(VK_MENU));
    // Some shortcuts below apply only when the key was sent to the tree control itself; others
    // work without that.
    const bool treeFocus = pMsg->hwnd == m_TcServersAndFolders.GetSafeHwnd();
    HTREEITEM selected = m_TcServersAndFolders.GetSelectedItem();
    const CRowFiles* row = GetItemRow(selected);
    const bool root = row && row->GetUUID().IsNull();

    // Must come before the shortcuts: while a label is edited, Delete or Ctrl+V belong to the text
    // and not to the tree item.
    if (m_TcServersAndFolders.IsEditing()) {
        // Return and Escape end the edit here, before a form's dialog keys can take them;
        // only Return confirms it.
        if (pMsg->message != WM_KEYDOWN || (key != VK_RETURN && key != VK_ESCAPE))
            return base();
        // Set before the edit is ended, because ending it calls the end-label handler at once, and
        // that handler reads the flag.
        m_bLabelEditReturn = key == VK_RETURN;
        m_TcServersAndFolders.EndEditLabelNow(key == VK_ESCAPE ? TRUE : FALSE);
        return TRUE;
    }
    // Shift+F10 comes as a system key, the menu key as an ordinary one; both open the context menu
    // for the selected item.
    if ((key == VK_F10 && shift && pMsg->message == WM_SYSKEYDOWN) ||
        (key == VK_APPS && !alt && pMsg->message == WM_KEYDOWN)) {
        if (!treeFocus || !selected)
            return base();
        // Takes the place of the right-clicked item, which BuildPopupMenu and the command handlers
        // read.
        m_hContextItem = selected;
        m_TcServersAndFolders.EnsureVisible(selected);
        RECT rect{};
        m_TcServersAndFolders.GetItemRect(selected, &rect, TRUE);
        // Opens just inside the label's upper right corner: with right 120 and top 40 the point is
        // (116, 44).
        ShowPopupMenu(POINT{rect.right - 4, rect.top + 4});
        return TRUE;
    }
    // Of the remaining system keys only Alt+Delete goes on; the others are left to the base class.
    if (pMsg->message != WM_KEYDOWN && !(key == VK_DELETE && alt))
        return base();
    // Does not ask for the tree's focus. The key is used up even on a root or without a selection,
    // where nothing is deleted.
    if (key == VK_DELETE) {
        if (row && !root) {
            m_hContextItem = selected;
            UINT id = ID_TC_DELETE;
            // Ctrl deletes everywhere else, Shift physically, both together with all references,
            // and neither is the plain delete. With Alt held the plain delete is used whatever
            // else is pressed.
            if (!alt)
                id = ctrl ? (shift ? ID_TC_DELETE_ALL_REFERENCES : ID_TC_DELETE_EVERYWHERE_ELSE)
                          : (shift ? ID_TC_DELETE_PHYSICALLY : ID_TC_DELETE);
            OnPopupDelete(id);
        }
        return TRUE;
    }
    // The handler works on m_hContextItem, which may still hold an earlier right-clicked item, so
    // the selection is stored there first.
    const auto command = [this, selected](UINT id) {
        m_hContextItem = selected;
        OnPopupTcServersAndFolders(id);
        return TRUE;
    };
    // Letter keys have the code of their capital letter, so 'R' matches without regard to upper or
    // lower case. A root is left to the base class, as its label cannot be edited.
    if (treeFocus && !alt && !shift && (key == VK_F2 || (ctrl && key == 'R'))) {
        if (!row || root)
            return base();
        m_hContextItem = selected;
        m_TcServersAndFolders.EditLabel(selected);
        return TRUE;
    }
    if (treeFocus && !alt && !shift && ctrl && (key == '1' || key == '2'))
        return command(key == '1' ? ID_TC_NEW_PROJECT : ID_TC_NEW_FOLDER);
    // Shift is not tested, so Ctrl+A and Shift+Ctrl+A both reach the archive command.
    if (treeFocus && !alt && ctrl && key == 'A')
        return command(ID_TC_ARCHIVE);
    if (treeFocus && !alt && !shift && ctrl && key == 'V') {
        PasteOnItem(selected);
        return TRUE;
    }
    // All three keys do the same: they put the item on the clipboard in move mode.
    if (treeFocus && !alt && !shift && ctrl && (key == 'X' || key == 'C' || key == 'Y')) {
        if (!row || root)
            return base();
        PutItemOnClipboardForMoving(selected);
        return TRUE;
    }
    // From here on the shortcuts no longer ask for the tree's focus and act on its selected item.
    if (ctrl && !shift && !alt && key == 'D')
        return command(ID_TC_DEPLOY);
    if ((ctrl && (key == 'F' || key == 'S')) || (key == kVkF3 && !ctrl && !shift && !alt))
        return command(ID_TC_SEARCH);
    if (ctrl && !shift && !alt && key == 'Z') {
        // On a root the key is used up without effect, so the server check that shares this
        // command id is started from the menu only.
        if (!root)
            command(ID_TC_DEPLOY_TASK);
        return TRUE;
    }
    return base();
}

// ---- What the commands call around the tree ----

CAutoLoginServers* CVExploreViewServersAndFolders::GetAutoLoginServers()
{
    return CDlgLogin::GetAutoLoginServersOfApp();
}

void CVExploreViewServersAndFolders::SearchInFolder(std::uint16_t serverId, const CUUID& folder)
{
    // The main frame gets addresses of this call's parameters, valid until the call returns.
    // Without such a frame the search is dropped silently.
    if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        main->SearchInFolder(&serverId, &folder);
}

bool CVExploreViewServersAndFolders::ShowPropertiesOfRow(CRowFiles& row)
{
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CVExploreFrame* frame = main ? main->GetExploreFrame() : nullptr;
    // Tells the caller that nothing could be shown; the properties command reports this as a
    // failed assertion.
    if (!frame)
        return false;
    main->ShowPropertiesOfRow(frame, &row);
    return true;
}

bool CVExploreViewServersAndFolders::LogOffServer(std::uint16_t serverId)
{
    // Gives false when there is no application object or main frame, and otherwise the frame's own
    // answer. The id is passed by address, valid for this call.
    CKezDbManagerShellApp* app = GetKezDbManagerShellApp();
    kez::shell::IMainFrameForApp* main = app ? app->GetMainFrame() : nullptr;
    return main && main->LogOffServer(&serverId, true, true);
}
