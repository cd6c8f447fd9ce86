// Weak stand-ins for the tree's adding, removing and file operations, so that the tree's
// tests link on their own; the library's definitions replace them wherever they are
// linked. AddArchive, AddFolder and the removals do the least the tree's tests need.

#include "gui/archiveswindow/ArchivesViewFilter.h"

#include "base/archives/VQZMArchive.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/utilities/FileSearcher.h"

#include <sys/stat.h>

#include <filesystem>

// A weak definition gives way to an ordinary one of the same name at link time instead of clashing
// with it.
#define KEZ_STAND_IN __attribute__((weak))

namespace {

// Fills found from the file's stat data, following links, and accepts regular files only. On
// false, found is left as it came.
bool Found(const std::wstring& path, CFileFound& found)
{
    struct stat info = {};
    if (::stat(std::filesystem::path(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    found.m_uiAttributes = (info.st_mode & S_IWUSR) ? 0 : CFileFound::kAttributeReadOnly;
    // stat as used here carries no creation time, so the time of the last write serves for both.
    found.m_i64TimeCreate = info.st_mtime;
    found.m_i64TimeAccess = info.st_atime;
    found.m_i64TimeWrite = info.st_mtime;
    found.m_i64Size = info.st_size;
    found.m_strName = std::filesystem::path(path).filename().wstring();
    return true;
}

} // namespace

KEZ_STAND_IN bool CVArchivesViewFilter::AddArchive(const SFilePathParts& archive, bool remember)
{
    // The extension is held without its dot; AddFolder has to put one in front before comparing
    // with a filesystem path.
    if (archive.m_Extension != g_strArchiveExtension)
        return false;
    bool optionsOnly = false;
    // An archive of a watched folder is not added singly. It is refused, unless optionsOnly comes
    // back set: then the whole folder is listed as watched and selected, and remember plays no
    // part.
    if (IsInWatchedFolder(archive.m_Folder, &optionsOnly, nullptr)) {
        if (!optionsOnly)
            return false;
        AddFolder(archive.m_Folder, true, true, false);
        return true;
    }
    CFileFound found;
    if (!Found(archive.GetFullPath(), found))
        return false;
    AddFoundArchive(archive.m_Folder, found, false, remember, nullptr, false);
    return true;
}

KEZ_STAND_IN void CVArchivesViewFilter::AddFolder(const std::wstring& folder, bool select, bool watched,
                                                  bool folderChange)
{
    // The pending selection is set only while the archives are being added, so AddFoundArchive
    // runs with it in place; it is cleared again after the loop.
    if (select)
        m_strPendingSelection = folder;
    std::error_code error;
    // With the error code passed in, a missing or unreadable folder gives an empty iteration
    // instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension().wstring() != L"." + g_strArchiveExtension)
            continue;
        CFileFound found;
        // The stand-in lists links as well: the tree must refuse what leaves the folder.
        struct stat info = {};
        // lstat describes a link itself, not its target. An entry that vanished since the listing
        // is skipped.
        if (::lstat(entry.path().c_str(), &info) != 0)
            continue;
        found.m_i64Size = info.st_size;
        found.m_i64TimeWrite = found.m_i64TimeCreate = info.st_mtime;
        found.m_i64TimeAccess = info.st_atime;
        found.m_strName = entry.path().filename().wstring();
        AddFoundArchive(folder, found, watched, false, nullptr, folderChange);
    }
    if (select)
        m_strPendingSelection.clear();
}

KEZ_STAND_IN std::size_t CVArchivesViewFilter::CollectArchiveItems(const std::wstring& folder, ArchiveItemList& items,
                                                                   bool onlyMissing)
{
    // The list is replaced, not extended, so an unknown folder leaves it empty and the result is
    // 0.
    items.clear();
    HTREEITEM folderItem = FindFolderItem(folder);
    const auto archives = m_mapArchives.find(folderItem);
    if (!folderItem || archives == m_mapArchives.end())
        return 0;
    for (const auto& [name, item] : archives->second) {
        auto* data = static_cast<CItemDataArchive*>(GetItemData(item));
        const SFilePathParts parts(folder, data->m_strName, true);
        // With onlyMissing, an archive is collected only when its file is no longer on disk.
        if (!onlyMissing || !std::filesystem::exists(parts.GetFullPath()))
            items.emplace_back(item, parts);
    }
    return items.size();
}

// Takes the archives out first and the folder after them, once its map entry is empty. The result
// tells whether at least one tree item was deleted, not whether the folder went.
KEZ_STAND_IN bool CVArchivesViewFilter::RemoveArchiveItems(const ArchiveItemList& items, HTREEITEM folderItem,
                                                           bool watched, bool /*missing*/)
{
    bool any = false;
    for (const auto& [item, parts] : items) {
        m_mapArchives[folderItem].erase(parts.m_Name);
        // Archives of a watched folder come from the folder's listing, so only those of other
        // folders are forgotten as displayed.
        if (!watched)
            ForgetDisplayedArchive(parts.GetFullPath());
        any = m_tree.DeleteItem(item) || any;
    }
    // Indexing creates an entry when there is none, so a call with an empty list also removes a
    // folder that holds no archives.
    if (m_mapArchives[folderItem].empty()) {
        m_mapArchives.erase(folderItem);
        RemoveFolderItem(folderItem, m_tree.GetItemText(folderItem), watched, false);
    }
    return any;
}

KEZ_STAND_IN bool CVArchivesViewFilter::RemoveArchiveItem(HTREEITEM archiveItem, bool watched,
                                                          const SFilePathParts& archive)
{
    // Folders are the root items of the tree, so the root above the archive is its folder.
    return RemoveArchiveItems({{archiveItem, archive}}, GetRootItemOf(archiveItem), watched, false);
}

KEZ_STAND_IN bool CVArchivesViewFilter::RemoveFolderItem(HTREEITEM folderItem, const std::wstring& folder, bool watched,
                                                         bool /*missing*/)
{
    // The option is read only for watched folders. A kept folder stays in the tree without its
    // expand button, and the call still returns true.
    const bool keep = watched && CKezDbManagerOptions::GetInstance()->GetOptionsArchivesGeneral()->CopyValue<bool>(
                                     COptionsArchivesGeneral::idDoDisplayEmptyWatchedFolders);
    if (keep) {
        SetItemChildrenButton(folderItem, false);
        return true;
    }
    // The map is keyed by the folder's path. Callers here pass the item's text, so that text has
    // to be the bare path.
    m_mapFolders.erase(folder);
    return m_tree.DeleteItem(folderItem);
}

KEZ_STAND_IN bool CVArchivesViewFilter::RemoveFolder(HTREEITEM folderItem, bool watched, bool missing)
{
    return RemoveFolderItem(folderItem, m_tree.GetItemText(folderItem), watched, missing);
}

KEZ_STAND_IN bool CVArchivesViewFilter::CheckArchiveExists(HTREEITEM, const SFilePathParts& archive, HTREEITEM, bool)
{
    // This and the folder check below only ask the disk; they change nothing in the tree.
    return std::filesystem::exists(archive.GetFullPath());
}

KEZ_STAND_IN bool CVArchivesViewFilter::CheckFolderExists(HTREEITEM, const std::wstring& folder, bool)
{
    return std::filesystem::is_directory(folder);
}

KEZ_STAND_IN void CVArchivesViewFilter::AddArchivesWithDialog(HTREEITEM) {}
KEZ_STAND_IN void CVArchivesViewFilter::ToggleWatchedFolder(HTREEITEM, const std::wstring&) {}
// From here on the operations do nothing, and those with a result return false.
KEZ_STAND_IN bool CVArchivesViewFilter::StartFileOperation(const SFilePathParts&, const SFilePathParts&, bool)
{
    return false;
}
KEZ_STAND_IN bool CVArchivesViewFilter::DeleteItem(HTREEITEM, bool)
{
    return false;
}
KEZ_STAND_IN bool CVArchivesViewFilter::BeginRenameArchive(HTREEITEM)
{
    return false;
}
KEZ_STAND_IN bool CVArchivesViewFilter::EndLabelEdit(NMTVDISPINFOW*, LRESULT*)
{
    return false;
}
KEZ_STAND_IN bool CVArchivesViewFilter::CopyOrDragItem(HTREEITEM, int, bool)
{
    return false;
}
KEZ_STAND_IN bool CVArchivesViewFilter::PasteIntoArchive(HTREEITEM)
{
    return false;
}
