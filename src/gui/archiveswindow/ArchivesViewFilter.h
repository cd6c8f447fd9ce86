#pragma once

#include "base/abstractdata/FilePathParts.h"
#include "base/archives/FilePathPartsOrder.h"
#include "base/platform/dbcommon/UUID.h"
#include "gui/archiveswindow/ArchivesFilterTreeItems.h"
#include "gui/controls/KezDragDrop.h"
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
class CMenu;
class CVJobMessage;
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

    // Values out of range read as their defaults.
    void Load();
    void Save() const;
    // Each writes one value; false when the registry refused it.
    static bool WriteSortOrder(std::uint32_t order);
    static bool WriteSortDescending(bool descending);
    static bool WriteDisplayAppendix(std::uint8_t appendix);

    // "\settings\archives\general" below the program's root.
    static std::wstring GetKey();
    // <0, 0 or >0 as a sorts before, with or after b.
    int Compare(const CFileFound& a, const CFileFound& b) const;
};

// The archive tree of the archives window (form 890, tree control 3640): folders on disk at
// the root, the archive files shown in them, and each archive's views and folders. UI thread.
class CVArchivesViewFilter : public CVViewWithNoScrollbarsWithMasterFrameBase<CVArchivesFrame, CVArchivesView>,
                             public ClipboardUtility::CKezDropable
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
    // The library's check of a found file (any thread); true for an archive, in use or not.
    static bool CheckArchiveFile(const std::wstring& folder, const CFileFound& found, int& reply);
    // As AddFoundArchive, for a file the library has already checked (its reply).
    bool AddCheckedArchive(const std::wstring& folder, const CFileFound& found, int reply, bool watched, bool remember,
                           HTREEITEM* folderItem, bool folderChange);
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
    // The password of the archive's header: there is none to read back, the header keeps
    // only what checks a password; always false with an empty password.
    bool GetArchivePasswordOf(HTREEITEM item, CVPWD& password);
    bool IsArchiveDisplayed(const SFilePathParts& archive) const;
    bool IsInWatchedFolder(const std::wstring& folder, bool* watchedInOptionsOnly = nullptr,
                           HTREEITEM* folderItem = nullptr);
    std::wstring BuildArchiveItemText(const CItemDataArchive& data, std::uint8_t displayAppendix) const;
    // " (" + the shown values + ")", empty for none.
    static std::wstring BuildAppendix(const CFileFound& file, std::uint8_t displayAppendix);
    void SortArchiveItems(HTREEITEM folderItem);
    void RefreshArchiveTexts(HTREEITEM folderItem);
    bool InsertArchiveViewItems(HTREEITEM archiveItem, bool empty, HTREEITEM* folderViewItem = nullptr);
    HTREEITEM InsertArchiveFolderItem(HTREEITEM parent, const CRowFiles& row, bool children);
    void ShowHierarchy(const CVJobMessageArchiveGotHierarchy& hierarchy, const std::wstring& pendingSelection);
    void SetArchiveState(HTREEITEM archiveItem, bool loading, bool failed, bool inaccessible, bool mirror);
    // The search pane's view, found once and kept until it says it goes.
    CVArchivesViewSearch* GetSearchView();
    void ForgetSearchView(const CVArchivesViewSearch* view);
    void ResetDetails();
    void GetDisplayedArchivesIn(const std::wstring& folder,
                                std::set<SFilePathParts, SFilePathPartsOrder>& archives) const;
    void StartSearch(HTREEITEM item, bool all);
    // The item a search applies to (for none, the selected item's): an archive item or a
    // present folder item.
    HTREEITEM GetSearchScopeItem(HTREEITEM item);
    const SArchivesViewSettings& GetSettings() const { return m_settings; }

    // Registry forms of the displayed set and of the collapsed marks.
    void LoadDisplayedArchives();
    void RemoveStaleCollapsedMarks(const std::set<std::wstring>& shownFolders);
    static std::wstring GetDisplayedKey();
    static std::wstring GetCollapsedKey();
    // A path as a key name ('\' becomes '/') and back (paths here use '/', so unchanged).
    static std::wstring PathToKeyName(const std::wstring& path);
    static std::wstring KeyNameToPath(const std::wstring& name);

    // The overlay of an item (0 to 15) and its change.
    UINT GetItemOverlay(HTREEITEM item) const;
    void SetItemOverlay(HTREEITEM item, UINT overlay);
    // Sets or clears the expand button.
    void SetItemChildrenButton(HTREEITEM item, bool children);
    void DeleteChildItems(HTREEITEM item);
    // The archive image: loaded or not, with the password state of the stored header.
    // With firstCheck an image already in that state is left alone. True when it changed.
    bool SetArchiveImage(HTREEITEM archiveItem, bool loaded, bool firstCheck);
    static bool IsLoadedImage(int image) { return image == kImageArchiveLoaded || image == kImageArchiveLoadedPwd; }

    // The archive the content and details show.
    HTREEITEM GetCurrentArchiveItem() const { return m_hCurrentArchiveItem; }
    HTREEITEM GetCurrentViewItem() const { return m_hCurrentViewItem; }
    const std::vector<std::wstring>& GetMissingFolders() const { return m_vecMissingFolders; }
    const std::set<SFilePathParts, SFilePathPartsOrder>& GetDisplayedSet() const { return m_setDisplayed; }
    CVDirectoryWatcher* GetWatcher() const { return m_pWatcher.get(); }
    bool IsUpdating() const { return m_bUpdating; }

    // Images of the tree's image list.
    enum EImage : int
    {
        kImageFolderMissing = 0,
        kImageFolder = 1,
        kImageArchive = 2,
        kImageArchiveLoaded = 3,
        kImageArchiveLoadedPwd = 4,
        kImageArchivePwd = 5,
        kImageContentView = 6,
        kImageEntryPointView = 7,
        kImageFolderView = 8,
        kImageArchiveFolder = 9,
        kImageArchiveProject = 10,
    };
    // Overlays: a watched folder; a read-only or inaccessible, a damaged, a loading archive.
    enum EOverlay : UINT
    {
        kOverlayWatched = 1,
        kOverlayReadOnly = 2,
        kOverlayDamaged = 3,
        kOverlayLoading = 4,
    };
    static constexpr UINT_PTR kTimerMissingFolders = 1;
    static constexpr UINT kMissingFoldersPeriodMs = 3000;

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
    static constexpr UINT kContextMenuId = 910;
    enum ECommand : UINT
    {
        ID_NEW_ARCHIVE = 33740,
        ID_ADD_ARCHIVE = 33741,
        ID_REMOVE_FROM_VIEW = 33742,
        ID_RENAME = 33743,
        ID_OPEN = 33744,
        ID_CLOSE = 33745,
        ID_SEARCH_IN = 33746,
        ID_SEARCH_ALL = 33747,
        ID_CUT = 33748,
        ID_COPY = 33749,
        ID_PASTE = 33750,
        ID_IMPORT = 33751,
        ID_SORT_NAME = 33752, // to 33756: SortOrder 1 to 5
        ID_SORT_DESCENDING = 33757,
        ID_DISPLAY_SIZE = 33758, // to 33761: DisplayAppendix bits 1, 2, 4, 8
        ID_COMPRESS = 33762,
        ID_COMPARE = 33763,
        ID_DELETE = 33764,
        ID_ADD_WATCHED_FOLDER = 33765,
        ID_TOGGLE_WATCHED = 33766,
        ID_PROPERTIES = 33767,
        ID_OPEN_FOLDER = 33768,
        ID_PREFERENCES = 33769,
        ID_APPLY_PASSWORD = 33770,
        ID_RESET_PASSWORD = 33771,
    };
    // "CVDirectoryWatcher::m_stcuiMessage" and "CVFrameArchiveExport::m_stcuiMessage".
    static const UINT m_stcuiFolderChangedMessage;
    static const UINT m_stcuiNewArchiveMessage;
    static const UINT m_stcuiFileOperationFinishedMessage;

    bool OnSelectItem(HTREEITEM item, bool childrenOnly);
    void ExecuteCommand(UINT command, HTREEITEM item, bool shift);
    void ShowContextMenu();
    // The archive's property sheet, or the archive-file sheet of a folder or project item.
    void ShowProperties(HTREEITEM item);
    // The context menu for the stored context item, as it would be tracked.
    bool BuildContextMenu(CMenu& menu);
    void SetContextItem(HTREEITEM item) { m_hContextItem = item; }
    bool IsMenuPending() const { return m_bMenuPending; }
    // The sort and display commands; false when the value is unchanged or cannot be written.
    bool ChangeSortOrder(std::uint32_t order);
    bool ChangeSortDescending();
    bool ToggleDisplayAppendix(std::uint8_t bit);

    // --- Job results, passwords and folder changes.
    void SelectInArchive(const std::wstring& archivePath, const CUUID& object, const CUUID& folder);
    bool SelectFolderByUUID(HTREEITEM parent, const CUUID& folder);
    // "Apply password" for the archive at or above the item.
    void ApplyPassword(HTREEITEM item);
    // The progress text of a notification: repeated texts get growing dots.
    static std::wstring BuildProgressText(const std::wstring& text);

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnInitialUpdate() override;
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult);
    void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnEditLabel(WPARAM wParam, LPARAM lParam);
    LRESULT OnArchiveJobMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnFileOperationFinished(WPARAM wParam, LPARAM lParam);
    LRESULT OnNewArchiveCreated(WPARAM wParam, LPARAM lParam);
    LRESULT OnFolderChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

protected:
    // Where a new archive item goes below its parent.
    HTREEITEM FindArchiveInsertPosition(HTREEITEM parent, const CFileFound& file);
    void FillImageList();
    // Algorithm of a changed file: the item's record, text, sub-items and state.
    void UpdateArchiveItem(HTREEITEM item, CItemDataArchive& data, const CFileFound& found);
    // Shows the archive's details when its header is known; false without the pane.
    bool ShowArchiveDetails(const CFileFound& file, const SArchiveProperties& properties);
    void StartMissingFolderTimer();
    // The object types of the toolbar for the archive, emptied.
    void ClearObjectTypes();
    void ForEachFolderItem(bool resort, bool retext);
    void OpenInFileManager(HTREEITEM item);
    void PasteOnItem(HTREEITEM item);
    // The password dialogs: the current password when askCurrent, then the new one; false
    // when cancelled. Both texts are the caller's to wipe.
    virtual bool AskPasswords(bool askCurrent, std::wstring& current, std::wstring& entered);
    void HandleArchiveMessage(CVJobMessage* message);
    void OnFoundArchiveChanged(const std::wstring& folder);
    // Adds the archive item's mirror to the search pane, as it stands now.
    void MirrorArchiveItem(HTREEITEM item);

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
    bool m_bLabelEditing = false;

    // The archive whose content and details are shown, and the item being listed.
    HTREEITEM m_hCurrentArchiveItem = nullptr;
    HTREEITEM m_hCurrentViewItem = nullptr;
    SFilePathParts m_currentArchive;
    CFileFound m_currentArchiveFile;
    // The archive whose load progress the status line shows; empty when it shows none.
    std::wstring m_strProgressArchive;
    // The context menu's point (screen) and item; pending while it waits for a header.
    POINT m_ptContext{0, 0};
    HTREEITEM m_hContextItem = nullptr;
    bool m_bMenuPending = false;
    // The "Create new empty archive" window while it is open; not owned.
    HWND m_hWndNewArchive = nullptr;
    bool m_bClosing = false;
    bool m_bTimerRunning = false;

    // --- Adding, removing and changing archive files: the commands' own steps and state.
private:
    friend class CVArchivesViewFilterTestPeer;

    // The command "Add watched folder...": the folder dialog, the options, then AddFolder.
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

    bool IsWatchedFolderItem(HTREEITEM item) const
    {
        return item != nullptr && GetItemOverlay(item) == kOverlayWatched;
    }
    bool ShowsMissingImage(HTREEITEM item) const;
    // Puts every archive file of the folder (not its sub-folders) into the tree.
    void AddArchivesOfFolder(const std::wstring& folder, bool watched, bool folderChange);
    bool IsOptionWatchedFolder(const std::wstring& folder) const;
    void ForgetMissingFolder(const std::wstring& folder);
    int ShowMessage(const std::wstring& text, UINT type);
    // Posts the label-edit message for the item (editing starts again).
    void RestartLabelEdit(HTREEITEM item);
    bool CheckEditedArchiveName(HTREEITEM item, const std::wstring& name, std::wstring& folder);
    void EndNewArchiveEdit(HTREEITEM item, const wchar_t* text);
    void EndRenameEdit(HTREEITEM item, const wchar_t* text);
    // Deletes a placeholder or archive item with its entry in the archive map.
    void DeleteArchiveItemOnly(HTREEITEM item);

    // The selection before a placeholder was inserted, restored when creation fails.
    HTREEITEM m_hSelectionBeforeNewArchive = nullptr;
};
