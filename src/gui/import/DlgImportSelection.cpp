// Source selection and the check tree of the import dialog: choosing a data folder, a folder
// with archives or single archives, the temporary folder of an archive import, the tree's
// three-state check boxes and its lazy expansion.

#include "gui/import/DlgImport.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/platform/win/Registry.h"
#include "base/utilities/FolderCleanup.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/PathFunctions.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/FolderDialog.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/VFileDialog.h"
#include "gui/import/DlgCancelLongAction.h"
#include "gui/import/ImportHelpers.h"
#include "gui/import/TreeFillerFromDisk.h"
#include "gui/import/TreeFillerFromFile.h"
#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/platform/ui/WinApp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cwctype>
#include <new>

using kez::utils::ToUtf8;

namespace {

constexpr wchar_t kStatusFromDisk[] = L"Creation of tree structure from disk...";
constexpr wchar_t kStatusFromBackup[] = L"Creation of tree structure from backup file...";
constexpr wchar_t kStatusFromArchive[] = L"Creation of tree structure from archive...";
// These are indexes into the tree's state images, which count from 1; index 0 means an item
// without a box.
constexpr UINT kStateUnchecked = 1;
constexpr UINT kStateChecked = 2;
constexpr UINT kStatePartial = 3;
constexpr DWORD kFolderDialogFlags = 0x0088100C;
constexpr DWORD kArchiveDialogFlags = 0x0088120C;

// Without an application object the result is empty, which the callers treat like a folder that
// was never remembered.
std::wstring ReadGeneralValue(const wchar_t* entry)
{
    std::wstring value;
    if (CKezDbManagerApp* app = KezApp())
        app->GetStringFromRegistry(value, kGeneralSection, entry, L"", L"");
    return value;
}

void WriteGeneralValue(const wchar_t* entry, const std::wstring& value)
{
    if (CKezDbManagerApp* app = KezApp())
        app->WriteStringToRegistry(kGeneralSection, entry, value, L"");
}

// '\' to '/', trailing '/' removed; a folder made only of '/' stays as it is.
std::wstring NormaliseFolder(const std::wstring& folder)
{
    std::wstring result = folder;
    for (wchar_t& c : result)
        if (c == L'\\')
            c = L'/';
    // Text made only of '/' has to return here, or the loop below would strip it to nothing and
    // GetDataDir would take it for no choice. "C:\data\" becomes "C:/data", while "/" stays "/".
    if (result.find_first_not_of(L'/') == std::wstring::npos)
        return result;
    while (!result.empty() && result.back() == L'/')
        result.pop_back();
    return result;
}

void ShowTopmost(const std::wstring& text)
{
    ShowAppMessageBox(text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST, 0);
}

// Turns an errno value into the Win32 code that CreateTempPath hands to its caller. Values without
// a case of their own come out as access denied.
DWORD Win32ErrorOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOSPC:
        return ERROR_DISK_FULL;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

// A real folder of this user, not a link to one.
bool IsOwnFolder(const std::wstring& path)
{
    struct stat info
    {
    };
    // lstat looks at the link itself, not at its target, so a symbolic link fails the S_ISDIR test
    // even when it leads to a folder. A path that cannot be read counts as not ours.
    return ::lstat(ToUtf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

// The item data holds a pointer to the item's record. A null pointer marks the placeholder child
// of an item that has not been filled yet.
const STreeItemData* DataOf(const CVTreeCtrlEx& tree, HTREEITEM item)
{
    return reinterpret_cast<const STreeItemData*>(tree.GetItemData(item));
}

UINT StateOf(const CVTreeCtrlEx& tree, HTREEITEM item)
{
    // Reverses INDEXTOSTATEIMAGEMASK: 0x1000 gives 1, 0x3000 gives 3.
    return (tree.GetItemState(item, TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK) >> 12;
}

void SetState(CVTreeCtrlEx& tree, HTREEITEM item, UINT state)
{
    tree.SetItemState(item, INDEXTOSTATEIMAGEMASK(state), TVIS_STATEIMAGEMASK);
}

// Checked or partly checked.
bool IsChecked(const CVTreeCtrlEx& tree, HTREEITEM item)
{
    const UINT state = StateOf(tree, item);
    return state == kStateChecked || state == kStatePartial;
}

// Reaches only items that are in the tree now. Children added later by lazy expansion take their
// state from their parent at that time.
void SetStateOfDescendants(CVTreeCtrlEx& tree, HTREEITEM item, UINT state)
{
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
        SetState(tree, child, state);
        SetStateOfDescendants(tree, child, state);
    }
}

// Folders first, then by the lower-cased full path, code unit by code unit.
int CompareTreeItems(LPARAM lParam1, LPARAM lParam2, LPARAM)
{
    const auto* first = reinterpret_cast<const STreeItemData*>(lParam1);
    const auto* second = reinterpret_cast<const STreeItemData*>(lParam2);
    // Items without a record sort before those with one, and two of them compare equal, so the
    // order stays consistent for the sort.
    if (!first || !second)
        return first ? 1 : (second ? -1 : 0);
    const bool firstFolder = first->ucType == eImportFileTypeFolder;
    const bool secondFolder = second->ucType == eImportFileTypeFolder;
    if (firstFolder != secondFolder)
        return firstFolder ? -1 : 1;
    return Lowered(first->strPath).compare(Lowered(second->strPath));
}

std::wstring WithoutExtension(const std::wstring& path)
{
    const std::size_t dot = path.rfind(L'.');
    const std::size_t slash = path.rfind(L'/');
    // A dot before the last '/' belongs to a folder name: "/a.b/file" stays whole, while
    // "/a/x.obx" becomes "/a/x".
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

} // namespace

// ---- Choosing a source ----

std::wstring CDlgImport::GetEngineDataFolder()
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\[talmo]\\kez|engine", 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return {};
    wchar_t buffer[260] = {};
    DWORD type = 0;
    // One character is held back, because a registry string need not end in a zero; the zeroed
    // buffer then supplies it. A longer value makes the query fail, and the result is empty.
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    const LSTATUS status = ::RegQueryValueExW(key, L"Path", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    ::RegCloseKey(key);
    // Only a plain string is accepted. An expandable one could hold variables that nothing here
    // replaces.
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return {};
    std::wstring path(buffer, wcsnlen(buffer, 259));
    // The engine program's file name goes.
    const std::size_t slash = path.rfind(L'\\');
    // With "C:\Kez\engine.exe" as the value, this leaves "C:\Kez" and the result is "C:\Kez\data".
    path.erase(slash == std::wstring::npos ? 0 : slash);
    return path + L"\\data";
}

void CDlgImport::StartTreeFromDisk(std::uint32_t sourceKind, bool archiveMode, bool checked,
                                   const std::set<std::wstring>& names)
{
    // Callers must have set m_strDataFolder, which becomes the folder to read. The wait cursor
    // made here is still there on return, as the long action takes over the filling.
    if (m_pWaitCursor)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"A wait cursor exists already.", false);
    CreateWaitCursor();
    InitializeAll(false, true);
    m_uiSourceKind = sourceKind;
    SetStatusText(0, kStatusFromDisk);
    SLoadFolderFileStructureRequest request;
    request.pTree = &m_tcFiles;
    request.strFolder = m_strDataFolder;
    request.hParent = TVI_ROOT;
    request.bArchiveMode = archiveMode;
    request.bChecked = checked;
    // Only the first level is asked for; deeper folders are filled by OnItemexpandingTcFiles when
    // the user opens them.
    request.bRecurse = false;
    request.setNames = names;
    m_uiLongActionCode = eLongActionCreateTree;
    // The pointer is kept in the member so that DoCancel can reach the running action. If memory
    // runs out it stays null and the failure is reported.
    m_pLongActionDlg = new (std::nothrow) CDlgLoadFolderFileStructure(this, eLongActionCreateTree, request);
    if (!m_pLongActionDlg)
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"Out of memory", false);
}

// The controls are locked before the folder dialog opens. When nothing was chosen they come back,
// but without any data folder the tree and the import button go off again, as there is nothing to
// import. After a choice they stay locked while StartTreeFromDisk goes on.
void CDlgImport::ChooseDirectory(bool bWithArchives)
{
    EnableTree(false);
    DeactivateAllChilds();
    if (!GetDataDir(bWithArchives)) {
        ActivateAllChilds();
        if (m_strDataFolder.empty()) {
            EnableTree(false);
            m_pbImport.EnableWindow(FALSE);
        }
        return;
    }
    StartTreeFromDisk(bWithArchives ? eImportSourceFolderWithArchives : eImportSourceDataFolder, bWithArchives, false,
                      {});
}

// Returns true only with a new, non-empty m_strDataFolder; after a cancel or an empty choice the
// former folder stays. The two kinds of source remember their last folder under separate registry
// entries, and only the data folder falls back to the engine's own.
bool CDlgImport::GetDataDir(bool bWithArchives)
{
    const std::wstring kept = m_strDataFolder;
    const wchar_t* entry = bWithArchives ? L"LRU-ArchivePath" : L"LRU-ImportPath";
    std::wstring start = ReadGeneralValue(entry);
    if (start.empty() && !bWithArchives)
        start = GetEngineDataFolder();
    const wchar_t* title = bWithArchives ? L"Select a folder with one or more kez 2.x archives to import from"
                                         : L"Select a kez 2.x data folder to import from";
    CFolderDialog dialog(start.empty() ? nullptr : start.c_str(), title, kFolderDialogFlags);
    // The toolkit's dialogs leave the process's current folder alone.
    if (dialog.DoModal() != IDOK)
        return false;
    const std::wstring chosen = dialog.GetFolderPath();
    // The registry gets the path as the dialog gave it, the member the normalised form with '/' as
    // separator.
    if (!chosen.empty())
        WriteGeneralValue(entry, chosen);
    m_strDataFolder = NormaliseFolder(chosen);
    if (m_strDataFolder.empty()) {
        m_strDataFolder = kept;
        return false;
    }
    return true;
}

void CDlgImport::OnFileOpen()
{
    ChooseDirectory(false);
}

void CDlgImport::OnFileSelectDirWithArchive()
{
    ChooseDirectory(true);
}

void CDlgImport::OnFileSelectedArchives()
{
    EnableTree(false);
    DeactivateAllChilds();
    const std::wstring kept = m_strDataFolder;
    // Puts the dialog back to how it was before the command, and every early return below goes
    // through it. The return statements must stay next to the calls, since the lambda cannot leave
    // the method itself.
    const auto nothingChosen = [this, &kept] {
        ActivateAllChilds();
        m_strDataFolder = kept;
        if (m_strDataFolder.empty()) {
            EnableTree(false);
            m_pbImport.EnableWindow(FALSE);
        }
    };

    std::wstring start = ReadGeneralValue(L"LRU-SelectedArchivesPath");
    if (start.empty())
        start = ReadGeneralValue(L"LRU-ArchivePath");
    CVFileDialog dialog(TRUE, L"obx", nullptr, kArchiveDialogFlags, L"Kez 2.x archive (*.obx)|*.obx||", nullptr, 0,
                        TRUE);
    int limit = 0;
    // Tries the largest selection first and settles for less when the buffer cannot be had. If
    // 1000 fails and 100 works, the limit is 100 and a selection of 101 archives is refused below.
    for (const int files : {1000, 100, 20}) {
        if (CVFileDialog::SetMultiSelectBufferSize(&dialog, files)) {
            limit = files;
            break;
        }
    }
    if (limit == 0) {
        ShowAppMessageBox(L"Sorry,\nbecause of low memory it is not possible to select Kez 2.x archives right now.",
                          nullptr, MB_OK, 0);
        nothingChosen();
        return;
    }
    // The dialog gets only a pointer into the string, so start must not change or go away before
    // DoModal has returned.
    if (!start.empty())
        dialog.m_ofn.lpstrInitialDir = start.c_str();
    dialog.m_ofn.lpstrTitle = L"Select one or more Kez 2.x archives";
    if (dialog.DoModal() != IDOK) {
        // The toolkit's dialog reports no error of its own: a cancel.
        nothingChosen();
        return;
    }
    std::vector<std::wstring> paths;
    CVFileDialog::GetSelectedPaths(&dialog, paths);
    if (paths.size() > static_cast<std::size_t>(limit)) {
        // The results are not limited by the buffer here; the limit still holds.
        const std::wstring text = L"You must not select more than " +
                                  KezUtilities::FormatNumber(static_cast<std::int64_t>(limit)) + L" Kez 2.x archives!";
        ShowAppMessageBox(text.c_str(), nullptr, MB_OK, 0);
        nothingChosen();
        return;
    }
    // Every path names a file of one folder.
    std::wstring folder;
    std::set<std::wstring> names;
    for (const std::wstring& path : paths) {
        // Both separators are accepted here, because the paths are not normalised until the folder
        // is stored.
        const std::size_t slash = path.find_last_of(L"/\\");
        if (slash == std::wstring::npos)
            continue;
        const std::wstring pathFolder = path.substr(0, slash);
        // The first usable path sets the folder; paths from another folder or with no file name
        // are left out. "/d/a.obx" and "/d/b.obx" give the folder "/d" and the names "a.obx" and
        // "b.obx", and the set drops duplicates.
        if (folder.empty())
            folder = pathFolder;
        if (pathFolder != folder || slash + 1 == path.size())
            continue;
        names.insert(path.substr(slash + 1));
    }
    if (folder.empty() || names.empty()) {
        nothingChosen();
        return;
    }
    WriteGeneralValue(L"LRU-SelectedArchivesPath", folder);
    m_strDataFolder = NormaliseFolder(folder);

    // The items start out checked, because the user has just picked these archives one by one;
    // ChooseDirectory starts with clear boxes.
    StartTreeFromDisk(eImportSourceSelectedArchives, true, true, names);
}

// ---- The temporary folder ----

bool CDlgImport::CreateTempPath(std::uint32_t* error)
{
    if (!m_strTempFolder.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The temporary folder exists already.", false);
    CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance();
    COptionsImportGeneral* general = options ? options->GetOptionsImportGeneral() : nullptr;
    const std::wstring base =
        general ? general->CopyValue<std::wstring>(COptionsImportGeneral::idTempBaseDir) : std::wstring();
    if (base.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The import option TempBaseDir is empty.", false);
        return false;
    }
    // The base folder comes from the options and is created with its parents if needed; a result
    // of 0 means success.
    if (CreateDirectoryTree(L"", base) != 0) {
        ShowTopmost(L"The temporary path\n'" + base + L"'\ncould not be created!");
        return false;
    }
    // A base folder that was there before may still lack rights. Testing it here gives the user a
    // message that names the permissions instead of a general failure further down.
    if (::access(ToUtf8(base).c_str(), R_OK | W_OK) != 0) {
        ShowTopmost(L"Read and/or write permissions are missing for the temporary path\n'" + base + L"'!");
        return false;
    }
    const std::wstring temp = Kez26Utilities::CombinePath(base, L"kezimport");
    const std::string narrow = ToUtf8(temp);
    // Only failures of the "kezimport" folder itself go through here and fill *error; the returns
    // above leave it untouched. The member is cleared, so that a failed call does not leave an
    // older path behind.
    const auto fail = [&](int code, bool message) {
        if (error)
            *error = Win32ErrorOf(code);
        if (message)
            ShowTopmost(L"The temporary path\n'" + temp + L"'\ncould not be created!");
        m_strTempFolder.clear();
        return false;
    };
    // mkdir creates the folder or reports EEXIST in a single step, so no separate test for
    // existence can go stale in between. Mode 0700 gives access to the owner alone.
    if (::mkdir(narrow.c_str(), 0700) != 0) {
        // errno has to be read before any other call can overwrite it.
        if (errno != EEXIST)
            return fail(errno, true);
        // A folder left by an earlier run: deleted with its content and made anew, or used
        // as it is when it cannot be deleted, as long as it is a folder of ours.
        if (kez::utils::RemoveDirectoryRecursively(temp)) {
            // This failure shows no message of its own; the caller learns of it through the return
            // value and *error.
            if (::mkdir(narrow.c_str(), 0700) != 0)
                return fail(errno, false);
        } else if (!IsOwnFolder(temp)) {
            // What is in the way is a plain file, a link or another user's folder. It is not used,
            // and *error becomes ERROR_ALREADY_EXISTS.
            return fail(EEXIST, true);
        }
    }
    // Set only on success, so a non-empty m_strTempFolder means that the folder is ready;
    // GetTempPath relies on this.
    m_strTempFolder = temp;
    WriteGeneralValue(L"LRU-TempPath", m_strTempFolder);
    return true;
}

// The reference is to the member itself and follows later changes of it. Before CreateTempPath has
// succeeded, the call is reported and the result is empty.
const std::wstring& CDlgImport::GetTempPath() const
{
    if (m_strTempFolder.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"Please call 'CDlgImport::CreateTempPath()' first!", false);
    return m_strTempFolder;
}

void CDlgImport::RemoveTempPathPrefix(std::wstring& out, const std::wstring& path, bool bPrefixRequired) const
{
    // Without a temporary prefix, paths pass through unchanged, whatever bPrefixRequired says.
    if (m_nTempPrefixLength == 0 || m_strTempPrefix.empty()) {
        out = path;
        return;
    }
    // With the prefix "/tmp/kezimport/", the path "/tmp/kezimport/a/b.x" becomes "a/b.x". A path
    // shorter than the prefix simply does not match.
    if (path.compare(0, m_strTempPrefix.size(), m_strTempPrefix) == 0) {
        out = path.substr(m_strTempPrefix.size());
        return;
    }
    // The flag only adds a report; out receives the full path in both cases, so the caller always
    // has a value to work with.
    if (bPrefixRequired) {
        const std::wstring message = L"The path '" + path + L"' is not below the temporary folder.";
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, message.c_str(), false);
    }
    out = path;
}

// ---- Check boxes ----

void CDlgImport::CheckAllSubItems(HTREEITEM hItem, bool bCheck)
{
    if (!hItem) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No tree item to check.", false);
        return;
    }
    // The enabled state and the wait cursor are restored only if this call changed them, so a
    // caller that has already locked the tree or shows its own cursor keeps both.
    const bool wasEnabled = m_tcFiles.IsWindowEnabled() != FALSE;
    if (wasEnabled)
        EnableTree(false);
    const bool ownCursor = m_pWaitCursor == nullptr;
    if (ownCursor)
        CreateWaitCursor();

    // The item's own state is what the control's toggle moves on from: 1 to checked, 3
    // to clear. Higher up, the ancestors below count with their new states.
    SetState(m_tcFiles, hItem, bCheck ? kStateUnchecked : kStatePartial);
    // Goes from the item up to the root, so every level is judged by the state its child has just
    // received. The item itself is skipped, because its box still holds the value from before the
    // toggle.
    for (HTREEITEM parent = m_tcFiles.GetParentItem(hItem); parent; parent = m_tcFiles.GetParentItem(parent)) {
        bool allChecked = true;
        bool anyChecked = false;
        for (HTREEITEM child = m_tcFiles.GetChildItem(parent); child; child = m_tcFiles.GetNextSiblingItem(child)) {
            if (child == hItem)
                continue;
            const UINT state = StateOf(m_tcFiles, child);
            allChecked = allChecked && state == kStateChecked;
            anyChecked = anyChecked || state == kStateChecked || state == kStatePartial;
        }
        // A checked item makes its parent at least partly checked: 2 if all the siblings are
        // checked or there are none, otherwise 3. A cleared item means the parent can be at most
        // partly checked: 3 if a sibling has any check, otherwise 1.
        if (bCheck)
            SetState(m_tcFiles, parent, allChecked ? kStateChecked : kStatePartial);
        else
            SetState(m_tcFiles, parent, anyChecked ? kStatePartial : kStateUnchecked);
    }
    // The descendants get their final state directly, since the control toggles only the item that
    // was clicked or selected.
    SetStateOfDescendants(m_tcFiles, hItem, bCheck ? kStateChecked : kStateUnchecked);

    if (ownCursor)
        DeleteWaitCursor();
    if (wasEnabled)
        EnableTree(true);
}

void CDlgImport::OnClickTcFiles(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    *pResult = 0;
    // The notification brings no position, so it is taken from the cursor and turned into the
    // tree's client coordinates, which HitTest expects.
    POINT point{0, 0};
    GetCursorPos(&point);
    m_tcFiles.ScreenToClient(&point);
    UINT flags = 0;
    HTREEITEM item = m_tcFiles.HitTest(CPoint(point.x, point.y), &flags);
    if (!item)
        return;
    if (flags & TVHT_ONITEMSTATEICON) {
        // The control has toggled a clicked box already when the click is told: checked now
        // was a check, clear now an uncheck (of a checked or partly checked box).
        const bool check = StateOf(m_tcFiles, item) == kStateChecked;
        // CheckAllSubItems leaves the item at 1 or 3, ready for a toggle. That toggle has already
        // happened here, so the final state is set right after the call.
        CheckAllSubItems(item, check);
        SetState(m_tcFiles, item, check ? kStateChecked : kStateUnchecked);
    } else if (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) {
        // A click on the icon or the text does not toggle the box, so the state read here is still
        // the old one: clear becomes checked, checked or partly checked becomes clear.
        const bool check = !IsChecked(m_tcFiles, item);
        CheckAllSubItems(item, check);
        SetState(m_tcFiles, item, check ? kStateChecked : kStateUnchecked);
    }
}

void CDlgImport::OnKeydownTcFiles(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* key = reinterpret_cast<const NMTVKEYDOWN*>(pNMHDR);
    // Other keys do not change a box. Space on a partly checked item clears it, just as a click on
    // its text does.
    if (!key || key->wVKey != VK_SPACE)
        return;
    // The control toggles the box after this: 1 to checked, 3 to clear.
    if (HTREEITEM item = m_tcFiles.GetSelectedItem())
        CheckAllSubItems(item, !IsChecked(m_tcFiles, item));
}

// ---- Lazy expansion ----

void CDlgImport::OnItemexpandingTcFiles(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* notify = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    HTREEITEM item = notify->itemNew.hItem;
    // An item that is open already is about to be closed or needs no filling.
    if (!item || (m_tcFiles.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED))
        return;
    auto* data = reinterpret_cast<STreeItemData*>(m_tcFiles.GetItemData(item));
    if (!data) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A tree item without its record.", false);
        return;
    }
    // Filling happens once per item; closing and reopening it uses the children already there.
    if (data->bFilled)
        return;
    // The placeholder is what makes an unfilled item expandable at all, so an item that gets here
    // without a child is reported and left alone.
    HTREEITEM first = m_tcFiles.GetChildItem(item);
    if (!first) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A tree item to fill without its placeholder.", false);
        return;
    }
    const bool ownCursor = m_pWaitCursor == nullptr;
    if (ownCursor)
        CreateWaitCursor();
    // If the first child has a record, the children are real ones and are only sorted. Otherwise
    // the placeholder goes and the source kind decides where the content comes from.
    if (!DataOf(m_tcFiles, first)) {
        m_tcFiles.DeleteItem(first);
        // The new children take over the item's check; a partly checked item counts as checked.
        const bool checked = IsChecked(m_tcFiles, item);
        const HTREEITEM parent = item;
        const bool resume = IsResumeSource(m_uiSourceKind);
        // For a resumed import the content comes from the backed-up file list, not from the
        // archive itself.
        if (data->ucType == eImportFileTypeArchive && m_uiSourceKind == eImportSourceResumeArchives) {
            SetStatusText(0, kStatusFromBackup);
            CTreeFillerFromFile filler(m_iFileFilesToAnalyzeBackedUp, ToUtf8(m_strDataFolder));
            filler.Fill(m_tcFiles, WithoutExtension(data->strPath), &parent, checked, true, nullptr, nullptr);
        } else if (data->ucType == eImportFileTypeArchive) {
            if (m_uiSourceKind != eImportSourceFolderWithArchives && m_uiSourceKind != eImportSourceSelectedArchives)
                KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"An archive item of no archive source.", false);
            SetStatusText(0, kStatusFromArchive);
            // Carries the tree, the parent item and the check state to the callback. It is a local
            // object, so it is valid only during the GetArchiveContentInfo call. With the archive
            // "/d/x.obx", its entries appear below the path "/d/x".
            CUserDataForCallbackForGetArchiveContentInfo userData(this, WithoutExtension(data->strPath));
            userData.m_pTree = &m_tcFiles;
            userData.m_hParent = item;
            userData.m_bChecked = checked;
            Kez26Utilities::GetArchiveContentInfo(data->strPath, &CDlgImport::CallbackForGetArchiveContentInfo, nullptr,
                                                  &userData);
        } else if (data->ucType != eImportFileTypeFolder) {
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"A tree item of an unexpected type to fill.", false);
        } else if (resume) {
            SetStatusText(0, kStatusFromBackup);
            CTreeFillerFromFile filler(m_iFileFilesToAnalyzeBackedUp, ToUtf8(m_strDataFolder));
            filler.Fill(m_tcFiles, data->strPath, &parent, checked, true, nullptr, nullptr);
        } else {
            if (m_uiSourceKind < eImportSourceDataFolder || m_uiSourceKind > eImportSourceSelectedArchives)
                KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"A folder item of no known source.", false);
            SetStatusText(0, kStatusFromDisk);
            CTreeFillerFromDisk filler(m_uiSourceKind == eImportSourceFolderWithArchives, {});
            filler.Fill(m_tcFiles, data->strPath, &parent, checked, false, nullptr, nullptr);
        }
    }
    // Whatever order the source delivered, the direct children end up with folders first and then
    // by path.
    TVSORTCB sort;
    sort.hParent = item;
    sort.lpfnCompare = &CompareTreeItems;
    m_tcFiles.SortChildrenCB(&sort);
    // Set even when the source yielded nothing, so an empty folder or archive is not read again on
    // the next opening.
    data->bFilled = true;
    if (ownCursor)
        DeleteWaitCursor();
    // The control opens the item once this returns.
}

void CDlgImport::CallbackForGetArchiveContentInfo(const Kez26Utilities::SArchiveObjectInfo& info,
                                                  Kez26Utilities::SArchiveWriteControl* /*control*/,
                                                  Kez26Utilities::CCallbackUserData* userData)
{
    // User data of another type, or without a tree, gives the callback nowhere to insert, so the
    // entry is ignored.
    auto* data = dynamic_cast<CUserDataForCallbackForGetArchiveContentInfo*>(userData);
    if (!data || !data->m_pTree)
        return;
    std::wstring entry = info.strRelativePath;
    for (wchar_t& c : entry)
        if (c == L'\\')
            c = L'/';
    // Names inside an archive are outside input: only paths that stay below the item.
    if (!Kez26Utilities::IsConfinedRelativePath(entry))
        return;
    HTREEITEM parent = data->m_hParent;
    // Creates the folders on the way to the entry where they are missing. For "a/b/c.x" the loop
    // handles "a" and then "a/b". The map is keyed by the whole relative path, so "a/b" and "c/b"
    // stay separate while later entries below "a" reuse its item.
    for (std::size_t slash = entry.find(L'/'); slash != std::wstring::npos; slash = entry.find(L'/', slash + 1)) {
        const std::wstring folder = entry.substr(0, slash);
        auto found = data->m_mapFolders.find(folder);
        if (found == data->m_mapFolders.end()) {
            const std::size_t start = folder.rfind(L'/');
            const std::wstring name = start == std::wstring::npos ? folder : folder.substr(start + 1);
            HTREEITEM item = CTreeFillerBase::InsertFolderItem(
                *data->m_pTree, parent, data->m_strBasePath + L"/" + folder, name, data->m_bChecked, false, nullptr);
            // Without its folder item the entry has no correct place in the tree, so it is left
            // out rather than put further up.
            if (!item)
                return;
            found = data->m_mapFolders.emplace(folder, item).first;
        }
        parent = found->second;
    }
    // The parent is now the innermost folder, or the archive's own item for an entry without a
    // '/'.
    const std::size_t last = entry.rfind(L'/');
    const std::wstring name = last == std::wstring::npos ? entry : entry.substr(last + 1);
    // The kind is read from the archive. Values outside the range from image to scene are shown as
    // unknown, which also keeps the narrowing to one byte from turning a large number into a valid
    // type.
    const std::uint8_t type = info.iKind >= eImportFileTypeImage && info.iKind <= eImportFileTypeScene
                                  ? static_cast<std::uint8_t>(info.iKind)
                                  : static_cast<std::uint8_t>(eImportFileTypeUnknown);
    CTreeFillerBase::InsertFileItem(*data->m_pTree, parent, data->m_strBasePath + L"/" + entry, name, type,
                                    info.uiFileSize, data->m_bChecked, false, nullptr);
}

void CDlgImport::OnDeleteitemTcFiles(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // The tree owns the records, and this is where they are freed, whether one item or a whole
    // branch is removed. A placeholder has a null pointer here, for which delete does nothing.
    const auto* notify = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    delete reinterpret_cast<STreeItemData*>(notify->itemOld.lParam);
}
