// Adding archives and folders to the archive tree, switching the watched state of folders,
// removing archives and folders from the view and the checks that they still exist.

#include "gui/archiveswindow/ArchivesViewFilter.h"

#include "base/archives/VArchivesInterface.h"
#include "base/archives/VDirectoryWatcher.h"
#include "base/archives/VQZMArchive.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsArchivesGeneral.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/FileSearcher.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/archiveswindow/ArchiveFileNames.h"
#include "gui/controls/FolderDialog.h"
#include "gui/controls/VFileDialog.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/preferences/ApplicationFolders.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using NVArchivesViewFilterTreeItems::CItemDataArchive;
using NVArchivesViewFilterTreeItems::eKindArchive;
using NVArchivesViewFilterTreeItems::eKindDirectory;
namespace Names = NVArchiveFileNames;

// The numbers of files the dialog's name buffer is reserved for, tried in turn.
constexpr int kDialogFileCounts[] = {1000, 100, 20};

// Callers read through this pointer. A change is made on a copy, which is then handed to
// SetOptionsArchivesGeneral as a whole, as in AddWatchedFolderWithDialog and SwitchWatchedFolder.
COptionsArchivesGeneral* GeneralOptions()
{
    return CKezDbManagerOptions::Instance()->GetOptionsArchivesGeneral();
}

bool OptionSet(unsigned int id)
{
    return GeneralOptions()->GetValue<bool>(id);
}

// The working folder goes back to where the application started after every dialog.
void RestoreStartupDirectory()
{
    const std::wstring startup = kez::preferences::GetApplicationFolders().GetStartupDirectory();
    if (startup.empty())
        return;
    // With an error code the call does not throw. If the startup folder is gone, the working
    // folder stays as it is.
    std::error_code error;
    std::filesystem::current_path(std::filesystem::path(startup), error);
}

// Equality is derived from the ordering: two folders are the same when neither sorts before the
// other. Whatever differences WatchedFolderLess ignores are therefore ignored here too.
bool SameFolder(const std::wstring& a, const std::wstring& b)
{
    const COptionsArchivesGeneral::WatchedFolderLess less;
    return !less(a, b) && !less(b, a);
}

// A file of a folder's search and the library's reply to it.
struct SFoundCandidate
{
    // folder and found are filled during the search, reply and archive later by CheckCandidates.
    // Until that has run, archive is false and the entry would not be added.
    std::wstring folder;
    CFileFound found;
    int reply = 0;
    bool archive = false;
};

// Collects and does no checking, so the search is finished before the first archive is opened. The
// user pointer must be the candidates vector that AddArchivesOfFolder passes to Search, because
// the cast cannot verify it.
bool OnArchiveFound(const std::wstring& folder, const SFileSearcher::SFoundFile& file, void* user, bool* /*stop*/)
{
    static_cast<std::vector<SFoundCandidate>*>(user)->push_back({folder, CFileFound::FromSearch(file)});
    return true;
}

// The library check opens each file and reads its header. A folder of many archives is
// checked on several threads while the tree waits for the replies, so filling the tree
// takes a fraction of the time the checks take one after another.
void CheckCandidates(std::vector<SFoundCandidate>& candidates)
{
    constexpr std::size_t kChecksPerThread = 64;
    constexpr std::size_t kMaxThreads = 8;
    // Each index is handed out once, so a candidate is written by a single thread and needs no
    // lock. The vector must not grow or shrink while the threads run, as they hold references into
    // it.
    std::atomic<std::size_t> next{0};
    const auto work = [&candidates, &next] {
        for (std::size_t i = next++; i < candidates.size(); i = next++) {
            SFoundCandidate& candidate = candidates[i];
            candidate.archive =
                CVArchivesViewFilter::CheckArchiveFile(candidate.folder, candidate.found, candidate.reply);
        }
    };
    // hardware_concurrency may return 0 when the number is not known. One thread is assumed then.
    const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
    // The division rounds up: 64 files give 127 / 64 = 1 thread, 65 give 128 / 64 = 2 and 200 give
    // 263 / 64 = 4, unless the cores or the limit of 8 allow fewer. No files give 0, which starts
    // no helper and lets work() return at once.
    const std::size_t threads =
        std::min({cores, kMaxThreads, (candidates.size() + kChecksPerThread - 1) / kChecksPerThread});
    std::vector<std::thread> helpers;
    try {
        // Counting starts at 1 because the calling thread is one of the threads and does its share
        // in work() below.
        for (std::size_t i = 1; i < threads; ++i)
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads: this one checks what the others do not.
    }
    work();
    // The helpers use next and candidates by reference, so all of them must have ended before this
    // function returns. Destroying a thread that was not joined would also end the program.
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace

// ---- Item states and small pieces ----

bool CVArchivesViewFilter::ShowsMissingImage(HTREEITEM item) const
{
    // The missing state of a folder is read from the image of its tree item, which
    // RemoveFolderItem sets. Changing that image elsewhere would change what CheckFolderExists and
    // ToggleWatchedFolder decide. A null item counts as not missing.
    int image = -1;
    int selected = -1;
    return item != nullptr && m_tree.GetItemImage(item, image, selected) && image == kImageFolderMissing;
}

bool CVArchivesViewFilter::IsOptionWatchedFolder(const std::wstring& folder) const
{
    return GeneralOptions()->m_setWatchedFolders.count(folder) != 0;
}

int CVArchivesViewFilter::ShowMessage(const std::wstring& text, UINT type)
{
    return MessageBoxW(GetSafeHwnd(), text.c_str(), kez::win::GetApplicationCaption().c_str(), type);
}

// Takes one entry out of the list that RemoveFolderItem fills, and stops the timer with the last
// one. A folder that is not listed changes nothing, not even the timer.
void CVArchivesViewFilter::ForgetMissingFolder(const std::wstring& folder)
{
    const auto it = std::find(m_vecMissingFolders.begin(), m_vecMissingFolders.end(), folder);
    if (it == m_vecMissingFolders.end())
        return;
    m_vecMissingFolders.erase(it);
    if (m_vecMissingFolders.empty() && m_bTimerRunning) {
        KillTimer(kTimerMissingFolders);
        m_bTimerRunning = false;
    }
}

// Works in three steps: search, check, add. The worker threads are gone before the last step, so
// the tree is changed from the calling thread alone. Replies are written in place, so archives are
// added in the order the search found them.
void CVArchivesViewFilter::AddArchivesOfFolder(const std::wstring& folder, bool watched, bool folderChange)
{
    SFileSearcher::SSearchCriteria criteria;
    // Leaves out directories, since a directory's name can match the archive pattern as well.
    criteria.directory = SFileSearcher::eMustNotHave;
    std::vector<SFoundCandidate> candidates;
    SFileSearcher::Search(folder, &OnArchiveFound, &candidates, L"*." + g_strArchiveExtension, nullptr, nullptr,
                          &criteria);
    CheckCandidates(candidates);
    for (const SFoundCandidate& candidate : candidates)
        if (candidate.archive)
            AddCheckedArchive(candidate.folder, candidate.found, candidate.reply, watched, false, nullptr,
                              folderChange);
}

// ---- Adding ----

bool CVArchivesViewFilter::AddArchive(const SFilePathParts& archive, bool remember)
{
    if (archive.m_Extension != g_strArchiveExtension)
        return false;
    bool optionsOnly = false;
    HTREEITEM folderItem = nullptr;
    // When the folder is watched according to the options only, the whole folder is added as
    // watched instead of this single file, and true is returned. The archive then comes in through
    // the folder's search.
    if (IsInWatchedFolder(archive.m_Folder, &optionsOnly, &folderItem)) {
        if (!optionsOnly)
            return false; // shown through its watched folder
        AddFolder(archive.m_Folder, true, true, false);
        return true;
    }
    CFileFound found;
    if (!Names::FindFile(archive, found))
        return false;
    // The archive is passed on as not watched, since its folder was ruled out as a watched one
    // above. The true returned afterwards means that the file was found; the outcome of this call
    // is not looked at.
    AddFoundArchive(archive.m_Folder, found, false, remember, nullptr, false);
    return true;
}

void CVArchivesViewFilter::AddFolder(const std::wstring& folder, bool select, bool watched, bool folderChange)
{
    // The pending selection is meant for the time of the adding below, so it is set before the
    // first item can appear and cleared when the archives are in.
    if (select)
        m_strPendingSelection = folder;
    // With this option on, the folder item is made before the search, so the folder is shown even
    // if no archive turns up. An item that is already there just gets the watched overlay.
    if (watched && OptionSet(COptionsArchivesGeneral::idDoDisplayEmptyWatchedFolders)) {
        const HTREEITEM item = FindFolderItem(folder);
        if (item == nullptr)
            InsertFolderItem(folder, true, false);
        else
            SetItemOverlay(item, kOverlayWatched);
    }
    AddArchivesOfFolder(folder, watched, folderChange);
    if (select)
        m_strPendingSelection.clear();
    // RemoveFolderItem is the counterpart that takes the folder out of the watcher, when the item
    // is really deleted.
    if (watched && m_pWatcher)
        m_pWatcher->AddFolder(folder, CVDirectoryWatcher::m_stcdwArchivesFilter);
}

void CVArchivesViewFilter::AddArchivesWithDialog(HTREEITEM item)
{
    CWaitCursor wait;
    std::wstring startFolder;
    // The dialog starts in the folder of the given item, unless that folder is watched. Adding
    // single archives from a watched folder that is already shown has no effect, because
    // AddArchive refuses them.
    if (item != nullptr) {
        const HTREEITEM root = GetRootItemOf(item);
        if (root != nullptr && !IsWatchedFolderItem(root))
            startFolder = m_tree.GetItemText(root);
    }
    const auto& watchedFolders = GeneralOptions()->m_setWatchedFolders;
    // The recent folders are asked only when the item gave no start folder and watched folders
    // exist. The loop does not stop at a match, so the last entry that is not watched decides: for
    // A, B, C with C watched it is B.
    if (startFolder.empty() && !watchedFolders.empty()) {
        std::vector<std::wstring> recent;
        GetArchiveFoldersFromLRU(recent, true, 10);
        for (const std::wstring& folder : recent) {
            const bool watchedFolder = std::any_of(watchedFolders.begin(), watchedFolders.end(),
                                                   [&](const std::wstring& w) { return SameFolder(w, folder); });
            if (!watchedFolder)
                startFolder = folder;
        }
    }

    CVFileDialog dialog(TRUE, L"kza", nullptr,
                        OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST |
                            OFN_FILEMUSTEXIST | OFN_SHAREAWARE | OFN_EXPLORER | OFN_ENABLESIZING,
                        L"Kez Archives (*.kza)|*.kza||", this);
    dialog.m_ofn.lpstrTitle = L"Please select the Kez archive(s) you want to add";
    // The dialog keeps a pointer into startFolder, so the string must stay alive and unchanged
    // until DoModal has returned. Null leaves the choice of folder to Windows.
    dialog.m_ofn.lpstrInitialDir = startFolder.empty() ? nullptr : startFolder.c_str();
    int fileCount = 0;
    // The first size that can be reserved is kept in fileCount, which is also the limit for the
    // selection further down.
    for (const int count : kDialogFileCounts) {
        if (CVFileDialog::SetMultiSelectBufferSize(&dialog, count)) {
            fileCount = count;
            break;
        }
    }
    if (fileCount == 0) {
        ShowMessage(L"Sorry,\nbecause of low memory it is not possible to add Kez archives right now.", MB_OK);
        return;
    }

    const INT_PTR answer = dialog.DoModal();
    // Done before the answer is looked at, so that a cancelled dialog puts the working folder back
    // too.
    RestoreStartupDirectory();
    if (answer != IDOK)
        return;
    std::vector<std::wstring> paths;
    CVFileDialog::GetSelectedPaths(&dialog, paths);
    // A selection above the limit is refused as a whole. With a limit of 100, 100 files are added,
    // while 101 give the message and none is added.
    if (paths.size() > static_cast<std::size_t>(fileCount)) {
        ShowMessage(L"You must not select more than " + KezUtilities::FormatNumber(fileCount) + L" Kez archives!",
                    MB_OK);
        return;
    }
    // Files of one dialog often share a folder, so this list enters each folder into the recent
    // folders once. A folder from which no archive was accepted is not entered.
    std::vector<std::wstring> addedFolders;
    for (const std::wstring& path : paths) {
        const SFilePathParts archive = Names::SplitSelectedPath(path);
        if (!AddArchive(archive, true))
            continue;
        if (std::find(addedFolders.begin(), addedFolders.end(), archive.m_Folder) == addedFolders.end()) {
            addedFolders.push_back(archive.m_Folder);
            AddArchiveFolderToLRU(archive.m_Folder);
        }
    }
}

void CVArchivesViewFilter::AddWatchedFolderWithDialog()
{
    CFolderDialog dialog(nullptr, L"Please select a folder containing Kez 3.x archives",
                         OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING);
    const INT_PTR answer = dialog.DoModal();
    RestoreStartupDirectory();
    if (answer != IDOK)
        return;
    const std::wstring folder = dialog.GetFolderPath();
    if (folder.empty() || !SFilePathParts::IsValidFolder(folder)) {
        ShowMessage(L"Sorry,\nthe selected folder is not a valid folder.\n\nYou may not select special folders like "
                    L"'Favorites' or any of the folders under 'Libraries' (e.g. 'Documents', 'Pictures' etc.) "
                    L"directly,\nbut instead you need to select a folder listed under those.",
                    MB_OK);
        return;
    }
    // A folder that is already in the options ends here, so the options are not written again and
    // the folder is not searched a second time.
    if (IsOptionWatchedFolder(folder)) {
        ShowMessage(L"This folder is already a watched folder.", MB_OK);
        return;
    }
    // The changed copy is stored before the folder is added to the tree, so the options already
    // list the folder while its archives come in.
    COptionsArchivesGeneral options(*GeneralOptions());
    options.m_setWatchedFolders.insert(folder);
    CKezDbManagerOptions::Instance()->SetOptionsArchivesGeneral(options);
    AddFolder(folder, false, true, false);
}

// ---- The watched state of a shown folder ----

void CVArchivesViewFilter::SwitchWatchedFolder(HTREEITEM folderItem, bool keepOptions)
{
    const CItemDataBase* data = GetItemData(folderItem);
    if (data == nullptr || data->m_uiKind != eKindDirectory)
        return;
    const std::wstring folder = m_tree.GetItemText(folderItem);
    if (!keepOptions) {
        COptionsArchivesGeneral options(*GeneralOptions());
        // The direction follows the state shown in the tree, so this must run before
        // ToggleWatchedFolder reverses it. If the options already agree, erase returns 0 or insert
        // reports false, and nothing is stored.
        const bool changed = IsWatchedFolderItem(folderItem) ? options.m_setWatchedFolders.erase(folder) != 0
                                                             : options.m_setWatchedFolders.insert(folder).second;
        if (changed)
            CKezDbManagerOptions::Instance()->SetOptionsArchivesGeneral(options);
    }
    ToggleWatchedFolder(folderItem, folder);
}

void CVArchivesViewFilter::ToggleWatchedFolder(HTREEITEM folderItem, const std::wstring& folder)
{
    if (folderItem == nullptr)
        return;
    // This switches to the opposite of the current state, so a second call undoes the first. A
    // caller that wants a certain state has to test IsWatchedFolderItem beforehand, as
    // ApplyWatchedFolderChanges does. The options are not touched here.
    const bool watched = !IsWatchedFolderItem(folderItem);
    SetItemOverlay(folderItem, watched ? static_cast<UINT>(kOverlayWatched) : 0u);
    const auto archives = m_mapArchives.find(folderItem);
    if (archives != m_mapArchives.end()) {
        // Archives of a watched folder are found by searching it, so their single entries are
        // dropped when watching begins. When it ends, each shown archive gets its own entry again.
        for (const auto& [name, archiveItem] : archives->second) {
            const auto* data = dynamic_cast<const CItemDataArchive*>(GetItemData(archiveItem));
            if (data == nullptr)
                continue;
            const std::wstring path = SFilePathParts(folder, data->m_strName, true).GetFullPath();
            if (watched)
                ForgetDisplayedArchive(path);
            else
                RememberDisplayedArchive(path);
        }
    }
    if (!watched) {
        // A missing folder stays in the tree because it is watched. Once it is not, watched =
        // false makes RemoveFolderItem skip both cases that keep the item, and the folder also
        // leaves the list behind the timer.
        if (ShowsMissingImage(folderItem)) {
            RemoveFolderItem(folderItem, folder, false, true);
            UnmarkFolderCollapsed(folder);
            ForgetMissingFolder(folder);
        }
        return;
    }
    // Until now the folder may have shown just a few archives added one by one. The search brings
    // in the others.
    AddArchivesOfFolder(folder, true, false);
}

void CVArchivesViewFilter::ApplyWatchedFolderChanges(const std::set<std::wstring>& added,
                                                     const std::set<std::wstring>& removed)
{
    for (const std::wstring& folder : removed) {
        const HTREEITEM item = FindFolderItem(folder);
        // An item that is already not watched must be left out, as toggling would make it watched
        // again.
        if (item != nullptr && IsWatchedFolderItem(item))
            ToggleWatchedFolder(item, folder);
    }
    for (const std::wstring& folder : added) {
        const HTREEITEM item = FindFolderItem(folder);
        if (item == nullptr) {
            AddFolder(folder, false, true, false);
            // AddFolder was called without selecting, in which case it does not clear the pending
            // selection itself.
            m_strPendingSelection.clear();
        } else if (!IsWatchedFolderItem(item)) {
            ToggleWatchedFolder(item, folder);
        }
    }
}

// ---- Removing ----

void CVArchivesViewFilter::RemoveArchiveFromView(const SFilePathParts& archive, bool notWatched, HTREEITEM folderItem)
{
    // The folder item is optional and is looked up by its path when null. If the folder or the
    // archive is not shown, the call ends without effect.
    if (folderItem == nullptr)
        folderItem = FindFolderItem(archive.m_Folder);
    if (folderItem == nullptr)
        return;
    const HTREEITEM archiveItem = FindArchiveItem(folderItem, archive.m_Name);
    if (archiveItem != nullptr)
        RemoveArchiveItem(archiveItem, !notWatched, archive);
}

bool CVArchivesViewFilter::RemoveArchiveItem(HTREEITEM archiveItem, bool watched, const SFilePathParts& archive)
{
    const HTREEITEM folderItem = GetRootItemOf(archiveItem);
    if (folderItem == nullptr)
        return false;
    // Works on a copy, so that a missing folder can be filled in from the text of the root item.
    SFilePathParts path = archive;
    if (path.m_Folder.empty())
        path.m_Folder = m_tree.GetItemText(folderItem);
    return RemoveArchiveItems({{archiveItem, path}}, folderItem, watched, false);
}

bool CVArchivesViewFilter::RemoveArchiveItems(const ArchiveItemList& items, HTREEITEM folderItem, bool watched,
                                              bool missing)
{
    if (folderItem == nullptr)
        return false;
    const std::wstring folder = m_tree.GetItemText(folderItem);
    bool removed = false;
    for (const auto& [item, given] : items) {
        // An item without archive data ends the loop rather than being skipped. Items removed
        // before it stay removed, and the result is then still true.
        const auto* data = dynamic_cast<const CItemDataArchive*>(GetItemData(item));
        if (data == nullptr)
            break;
        // own is what the tree item stands for, path what the caller asked for. A missing name or
        // extension is taken from own, but a complete one that differs ends the loop, so that a
        // stale item handle does not remove another archive.
        SFilePathParts own(folder, data->m_strName, true);
        SFilePathParts path = given;
        if (path.m_Folder.empty())
            path.m_Folder = folder;
        if (path.m_Name.empty() || path.m_Extension.empty()) {
            path.m_Name = own.m_Name;
            path.m_Extension = own.m_Extension;
        } else if (path.m_Name != own.m_Name || path.m_Extension != own.m_Extension) {
            break;
        }
        if (CVArchivesInterface* archives = CVArchivesInterface::Instance())
            archives->ForgetArchive(path);
        // Erasing while looping is possible because items is a separate list and not this map.
        // CollectArchiveItems makes such a copy for RemoveFolder.
        const auto map = m_mapArchives.find(folderItem);
        if (map != m_mapArchives.end())
            map->second.erase(path.m_Name);
        if (!watched)
            ForgetDisplayedArchive(path.GetFullPath());
        m_tree.DeleteItem(item);
        removed = true;
    }
    const auto map = m_mapArchives.find(folderItem);
    const bool empty = map == m_mapArchives.end() || map->second.empty();
    // The folder item is considered only after something was removed. For a folder without
    // archives this method does nothing, which is why RemoveFolder calls RemoveFolderItem directly
    // in that case.
    if (removed && empty) {
        if (map != m_mapArchives.end())
            m_mapArchives.erase(map);
        RemoveFolderItem(folderItem, folder, watched, missing);
    }
    return removed;
}

// Appends to items without clearing it, and returns how many were appended, not the size of the
// list. With onlyMissing, archives whose file still exists are passed over.
std::size_t CVArchivesViewFilter::CollectArchiveItems(const std::wstring& folder, ArchiveItemList& items,
                                                      bool onlyMissing)
{
    const HTREEITEM folderItem = FindFolderItem(folder);
    const auto map = folderItem == nullptr ? m_mapArchives.end() : m_mapArchives.find(folderItem);
    if (map == m_mapArchives.end())
        return 0;
    std::size_t count = 0;
    for (const auto& [name, item] : map->second) {
        const auto* data = dynamic_cast<const CItemDataArchive*>(GetItemData(item));
        if (data == nullptr)
            continue;
        SFilePathParts path(folder, data->m_strName, true);
        if (onlyMissing && Names::FileExists(path.GetFullPath()))
            continue;
        items.emplace_back(item, path);
        ++count;
    }
    return count;
}

bool CVArchivesViewFilter::RemoveFolder(HTREEITEM folderItem, bool watched, bool missing)
{
    if (folderItem == nullptr)
        return false;
    const std::wstring folder = m_tree.GetItemText(folderItem);
    ArchiveItemList items;
    bool result = false;
    if (CollectArchiveItems(folder, items, false) == 0) {
        result = RemoveFolderItem(folderItem, folder, watched, missing);
    } else {
        // The former value is put back instead of false, so a caller that had already set the flag
        // finds it still set.
        const bool updating = m_bUpdating;
        if (missing)
            m_bUpdating = true;
        result = RemoveArchiveItems(items, folderItem, watched, missing);
        m_bUpdating = updating;
    }
    // The result is also true when the folder item was kept as an empty or missing watched folder,
    // so it does not prove that the item is gone.
    if (result)
        UnmarkFolderCollapsed(folder);
    return result;
}

bool CVArchivesViewFilter::RemoveFolderItem(HTREEITEM folderItem, const std::wstring& folder, bool watched,
                                            bool missing)
{
    if (folderItem == nullptr)
        return false;
    // There are three outcomes: a missing watched folder can stay with the missing image, an
    // existing watched one can stay empty, and otherwise the item is deleted. A missing folder
    // never falls under the empty folders option: with the first option off it is deleted,
    // whatever the second says.
    if (watched && missing && OptionSet(COptionsArchivesGeneral::idDoDisplayNotExistingWatchedFolders)) {
        // A folder must be listed once only. ForgetMissingFolder erases a single entry, so a
        // duplicate would remain and keep the timer running.
        if (std::find(m_vecMissingFolders.begin(), m_vecMissingFolders.end(), folder) == m_vecMissingFolders.end())
            m_vecMissingFolders.push_back(folder);
        StartMissingFolderTimer();
        m_tree.SetItemImage(folderItem, kImageFolderMissing, kImageFolderMissing);
        SetItemChildrenButton(folderItem, false);
        return true;
    }
    if (watched && !missing && OptionSet(COptionsArchivesGeneral::idDoDisplayEmptyWatchedFolders)) {
        SetItemChildrenButton(folderItem, false);
        return true;
    }
    // The item must be the one registered for this folder. Otherwise nothing is deleted and false
    // is returned.
    const auto entry = m_mapFolders.find(folder);
    if (entry == m_mapFolders.end() || entry->second != folderItem)
        return false;
    // The entry is taken out before the tree deletes the item and put back if that fails, so map
    // and tree agree either way.
    m_mapFolders.erase(entry);
    if (!m_tree.DeleteItem(folderItem)) {
        m_mapFolders.emplace(folder, folderItem);
        return false;
    }
    // The handle is no longer valid for the tree here and serves merely as a key. Folders kept by
    // the cases above do not get this far and stay with the watcher.
    m_mapArchives.erase(folderItem);
    if (m_pWatcher)
        m_pWatcher->RemoveFolder(folder);
    return true;
}

// ---- Existence checks ----

bool CVArchivesViewFilter::CheckArchiveExists(HTREEITEM /*item*/, const SFilePathParts& archive, HTREEITEM folderItem,
                                              bool report)
{
    if (!SFilePathParts::IsValid(&archive, false))
        return false;
    if (Names::FileExists(archive.GetFullPath()))
        return true;
    // Without report this is a pure question that leaves the view as it is. With report, a lost
    // file removes one archive, while a lost folder is passed to OnFolderMissing and affects all
    // its archives.
    if (!report)
        return false;
    if (Names::FolderExists(archive.m_Folder)) {
        ShowMessage(L"The archive '" + archive.GetFileName() + L"' does not anymore exist in folder '" +
                        archive.m_Folder + L"'.\n\nTherefore it will now be removed from this view.",
                    MB_OK);
        RemoveArchiveFromView(archive, true, folderItem);
        return false;
    }
    OnFolderMissing(archive, folderItem, true);
    return false;
}

bool CVArchivesViewFilter::CheckFolderExists(HTREEITEM folderItem, const std::wstring& folder, bool report)
{
    if (!SFilePathParts::IsValidFolder(folder))
        return false;
    // A folder already shown as missing is answered without asking the disk, so the message and
    // the removal do not run again for it.
    if (ShowsMissingImage(folderItem))
        return false;
    if (Names::FolderExists(folder))
        return true;
    SFilePathParts path;
    path.m_Folder = folder;
    // Here report decides just about the message. Unlike in CheckArchiveExists, the missing folder
    // is handled in the view in either case.
    OnFolderMissing(path, folderItem, report);
    return false;
}

void CVArchivesViewFilter::OnFolderMissing(const SFilePathParts& archive, HTREEITEM folderItem, bool report)
{
    if (folderItem == nullptr)
        folderItem = FindFolderItem(archive.m_Folder);
    // Read before the removal, because RemoveFolder may delete the item. It also needs the state
    // to decide whether the folder stays as a missing one.
    const bool watched = IsWatchedFolderItem(folderItem);
    if (report) {
        const bool namesArchive =
            !SFilePathParts::IsInvalidName(archive.m_Name) && !SFilePathParts::IsInvalidExtension(archive.m_Extension);
        const std::wstring where =
            namesArchive ? L"' where the archive '" + archive.GetFileName() + L"' is located" : L"'";
        // The same condition lets RemoveFolderItem keep the folder, so the text then speaks of the
        // archives alone and not of the folder.
        const std::wstring what = watched && OptionSet(COptionsArchivesGeneral::idDoDisplayNotExistingWatchedFolders)
                                      ? L""
                                      : L"the whole folder as well as ";
        ShowMessage(L"The folder '" + archive.m_Folder + where + L" does not exist anymore." + L"\n\nTherfore " + what +
                        L"all archives on it will now be removed from this view.",
                    MB_OK);
    }
    RemoveFolder(folderItem, watched, true);
}
