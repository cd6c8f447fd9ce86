#pragma once

#include "base/abstractdata/FilePathParts.h"
#include "base/archives/FilePathPartsOrder.h"
#include "base/platform/dbcommon/UUID.h"
#include "gui/archiveswindow/ArchivesFilterTreeItems.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/shell/panes/FrameWndBase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CVArchivesFrame;
class CVArchivesView;
class CVArchivesViewSearch;
class CVDirectoryWatcher;
class CVJobMessageArchiveGotHierarchy;
class CVPWD;
class CVThreadFileOperation;
class CRowFiles;
struct SArchiveProperties;

// The sort order and appendix of the archive items, under "\settings\archives\general".
struct SArchivesViewSettings
{
    std::uint32_t m_uiSortOrder = 1; // 1 name, 2 size, 3 last write, 4 last access, 5 creation
    bool m_bSortDescending = false;
    std::uint8_t m_ucDisplayAppendix = 0; // bit 0 size, 1 last write, 2 last access, 3 creation

    void Load();
    void Save() const;
};

// The archive tree of the archives window (form 890, tree control 3640): folders on disk at
// the root, the archive files shown in them, and each archive's views and folders. UI thread.
class CVArchivesViewFilter : public CVViewWithNoScrollbarsWithMasterFrameBase<CVArchivesFrame, CVArchivesView>
{
    DECLARE_DYNCREATE(CVArchivesViewFilter)

public:
    using CItemDataBase = NVArchivesViewFilterTreeItems::CItemDataBase;
    using CItemDataArchive = NVArchivesViewFilterTreeItems::CItemDataArchive;
    // An archive item with the split path of its file.
    using ArchiveItemList = std::vector<std::pair<HTREEITEM, SFilePathParts>>;

    static constexpr UINT kTemplateId = 890;
    static constexpr UINT kTreeId = 3640;

    CVArchivesViewFilter();
    ~CVArchivesViewFilter() override;

    CVTreeCtrl& GetTree() { return m_tree; }
    static CItemDataBase* GetItemData(CTreeCtrl& tree, HTREEITEM item);
    CItemDataBase* GetItemData(HTREEITEM item);

    // --- The tree model: items, maps, sort order, displayed archives, filling.
    void FillTree();
    void ClearTree();
    HTREEITEM InsertFolderItem(const std::wstring& folder, bool watched, bool missing);
    bool AddFoundArchive(const std::wstring& folder, const CFileFound& found, bool watched, bool remember,
                         HTREEITEM* folderItem = nullptr, bool folderChange = false);
    HTREEITEM InsertOrUpdateArchiveItem(HTREEITEM folderItem, const CFileFound& found, const std::wstring& folder,
                                        bool watched, bool remember);
    bool RememberDisplayedArchive(const std::wstring& archivePath);
    bool ForgetDisplayedArchive(const std::wstring& archivePath);
    bool MarkFolderCollapsed(const std::wstring& folder);
    bool UnmarkFolderCollapsed(const std::wstring& folder);
    bool IsFolderCollapsed(const std::wstring& folder);
    HTREEITEM FindFolderItem(const std::wstring& folder) const;
    HTREEITEM FindArchiveItem(HTREEITEM folderItem, const std::wstring& nameWithoutExtension) const;
    HTREEITEM FindArchiveItem(const SFilePathParts& archive) const;
    HTREEITEM GetRootItemOf(HTREEITEM item);
    HTREEITEM GetArchiveItemOf(HTREEITEM item);
    bool GetArchivePathOf(HTREEITEM item, SFilePathParts* archive = nullptr, std::wstring* fileName = nullptr);
    SArchiveProperties* GetArchivePropertiesOf(HTREEITEM item);
    // The password of the archive's header (D27: there is none to read back).
    bool GetArchivePasswordOf(HTREEITEM item, CVPWD& password);
    bool IsArchiveDisplayed(const SFilePathParts& archive) const;
    bool IsInWatchedFolder(const std::wstring& folder, bool* watchedInOptionsOnly = nullptr,
                           HTREEITEM* folderItem = nullptr);
    std::wstring BuildArchiveItemText(const CItemDataArchive& data, std::uint8_t displayAppendix) const;
    void SortArchiveItems(HTREEITEM folderItem);
    void RefreshArchiveTexts(HTREEITEM folderItem);
    void InsertArchiveViewItems(HTREEITEM archiveItem, bool empty, HTREEITEM* folderViewItem = nullptr);
    HTREEITEM InsertArchiveFolderItem(HTREEITEM parent, const CRowFiles& row, bool children);
    void ShowHierarchy(const CVJobMessageArchiveGotHierarchy& hierarchy, const std::wstring& pendingSelection);
    void SetArchiveState(HTREEITEM archiveItem, bool loading, bool failed, bool inaccessible, bool mirror);
    CVArchivesViewSearch* GetSearchView();
    void ResetDetails();
    void GetDisplayedArchivesIn(const std::wstring& folder,
                                std::set<SFilePathParts, SFilePathPartsOrder>& archives) const;
    void StartSearch(HTREEITEM item, bool all);
    // The item a search in the selection applies to: an archive item or a present folder item.
    HTREEITEM GetSearchScopeItem(HTREEITEM item);
    const SArchivesViewSettings& GetSettings() const { return m_settings; }

    // --- Adding and removing archives and watched folders.
    bool AddArchive(const SFilePathParts& archive, bool remember);
    void AddFolder(const std::wstring& folder, bool select, bool watched, bool folderChange);
    void AddArchivesWithDialog(HTREEITEM item);
    void ToggleWatchedFolder(HTREEITEM folderItem, const std::wstring& folder);
    void ApplyWatchedFolderChanges(const std::set<std::wstring>& added, const std::set<std::wstring>& removed);
    void RemoveArchiveFromView(const SFilePathParts& archive, bool notWatched, HTREEITEM folderItem = nullptr);
    bool RemoveArchiveItem(HTREEITEM archiveItem, bool watched, const SFilePathParts& archive);
    bool RemoveArchiveItems(const ArchiveItemList& items, HTREEITEM folderItem, bool watched, bool missing);
    std::size_t CollectArchiveItems(const std::wstring& folder, ArchiveItemList& items, bool onlyMissing);
    bool RemoveFolder(HTREEITEM folderItem, bool watched, bool missing);
    bool RemoveFolderItem(HTREEITEM folderItem, const std::wstring& folder, bool watched, bool missing);
    bool CheckArchiveExists(HTREEITEM item, const SFilePathParts& archive, HTREEITEM folderItem, bool report);
    bool CheckFolderExists(HTREEITEM folderItem, const std::wstring& folder, bool report);

    // --- Creating, renaming, deleting, moving and copying archive files.
    bool StartFileOperation(const SFilePathParts& source, const SFilePathParts& target, bool copy);
    bool DeleteItem(HTREEITEM item, bool permanent);
    bool BeginRenameArchive(HTREEITEM item);
    bool EndLabelEdit(NMTVDISPINFOW* info, LRESULT* result);
    bool CopyOrDragItem(HTREEITEM item, int clipboardMode, bool drag);
    bool PasteIntoArchive(HTREEITEM item);
    int GetFileOperationCount(int* kind = nullptr) const;

    // --- The window: notifications, context menu and commands.
    bool OnSelectItem(HTREEITEM item, bool childrenOnly);
    void ExecuteCommand(UINT command, HTREEITEM item, bool shift);
    void ShowContextMenu();

    // --- Job results, passwords and folder changes.
    void SelectInArchive(const std::wstring& archivePath, const CUUID& object, const CUUID& folder);
    void SelectFolderByUUID(HTREEITEM parent, const CUUID& folder);

protected:
    CVTreeCtrl m_tree;
    CImageList m_images;
    SArchivesViewSettings m_settings;

    // Folder path (case-sensitive) to folder item; folder item to archive name (without
    // extension) to archive item.
    std::map<std::wstring, HTREEITEM> m_mapFolders;
    std::map<HTREEITEM, std::map<std::wstring, HTREEITEM>> m_mapArchives;
    std::set<SFilePathParts, SFilePathPartsOrder> m_setDisplayed;
    std::wstring m_strPendingSelection;
    std::vector<std::wstring> m_vecMissingFolders;
    std::unique_ptr<CVDirectoryWatcher> m_pWatcher;
    std::set<CVThreadFileOperation*> m_setFileOperations;
    bool m_bUpdating = false;
    CVArchivesViewSearch* m_pSearchView = nullptr;
    CUUID m_uuidPendingObject;

    // --- Adding, removing and changing archive files: helpers and state of these operations.
private:
    friend class CVArchivesViewFilterTestPeer;

    // Timer 1 checks the missing watched folders again.
    static constexpr UINT_PTR kMissingFoldersTimer = 1;
    static constexpr UINT kMissingFoldersTimerMs = 3000;

    // The command "Add watched folder...": the folder dialog, then AddFolder (Algorithm of
    // watching a folder).
    void AddWatchedFolderWithDialog();
    // The command that switches a shown folder's watched state: the options first (unless
    // keepOptions, Shift with the shortcut), then ToggleWatchedFolder.
    void SwitchWatchedFolder(HTREEITEM folderItem, bool keepOptions);
    // The command "New archive...": a proposed name from the single new-archive template,
    // or the seam of the frame that creates a new empty archive. True when a placeholder
    // is being named.
    bool NewArchive(HTREEITEM item);
    // A placeholder archive item in the item's folder, named after the proposal (made
    // unique), with label editing started on it.
    HTREEITEM InsertNewArchivePlaceholder(HTREEITEM item, const std::wstring& proposal);
    void OnFolderMissing(const SFilePathParts& archive, HTREEITEM folderItem, bool report);

    std::uint32_t GetOverlay(HTREEITEM item) const;
    void SetOverlay(HTREEITEM item, std::uint32_t overlay);
    bool IsWatchedFolderItem(HTREEITEM item) const { return item != nullptr && GetOverlay(item) == 1; }
    bool ShowsMissingImage(HTREEITEM item) const;
    // Puts every archive file of the folder (not its sub-folders) into the tree.
    void AddArchivesOfFolder(const std::wstring& folder, bool watched, bool folderChange);
    bool IsOptionWatchedFolder(const std::wstring& folder) const;
    void ForgetMissingFolder(const std::wstring& folder);
    int ShowMessage(const std::wstring& text, UINT type);
    // Posts the label-edit message for the item (editing starts again).
    void RestartLabelEdit(HTREEITEM item);
    void EndNewArchiveEdit(HTREEITEM item, const wchar_t* text);
    void EndRenameEdit(HTREEITEM item, const wchar_t* text);
    // Deletes a placeholder or archive item with its entry in the archive map.
    void DeleteArchiveItemOnly(HTREEITEM item);

    // The selection before a placeholder was inserted, restored when creation fails.
    HTREEITEM m_hSelectionBeforeNewArchive = nullptr;
};
