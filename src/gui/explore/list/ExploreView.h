#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/serverdata/VUpdateInDBEngineReceiverWin.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/LabelEdit.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

class CCmdUI;
class CExploreListLoader;
class CMenu;
class CPersistentWaitCursor;
class CRow;
class CRowExternalFile;
class CRowFiles;
class CRowFilesForVListCtrlIIS;
class CVExploreToolBarFoldersAndFiles;
class CVListCtrlRowSync;

// The folders-and-files list: the right-hand view of the explore frame. It shows the
// projects, folders and files directly inside the container chosen in the tree. A load
// runs on a loader thread with a session borrowed from the execute pool; the rows reach
// the list in batches on the GUI thread. A refresh keeps its rows on the loader thread,
// which orders them, and brings the list in line with them by key in short steps of the
// GUI thread. GUI thread only, except the receiver's relevance test.
class CVExploreView : public CVViewWithFrameBase<CVExploreFrame>, public ClipboardUtility::CKezDropable
{
    DECLARE_DYNCREATE(CVExploreView)

public:
    static constexpr UINT IDD = 317;
    static constexpr UINT kListId = 1006;
    // The list's delete notification code.
    static constexpr UINT kNotifyDelete = 32935;
    // Type filters of the object-type combo: every type, folders and projects.
    static constexpr int kTypeFilterAll = 4;
    static constexpr int kTypeFilterContainers = 3;
    // Colours of a file row without content (size 0 or no checksum).
    static constexpr COLORREF kEmptyFileBackground = 0x9999FF;
    // The number of images of the large image list before file rows add their own.
    static constexpr int kLargeImagesFixed = 9;
    // Status text of a load whose enumeration failed part-way; the reason follows.
    static constexpr const wchar_t* kLoadIncomplete = L"The folder could not be read completely!";
    // The registry key of the column settings below a layout's path.
    static constexpr const wchar_t* kListSettingsKey = L"explore\\listcontrols\\main";

    // The view's receiver of the server's change notifications. Registered before every
    // full load; what arrives while a load runs is held and applied after it.
    class CVUpdateInDBEngineReceiver : public IVUpdateInDBEngineReceiverWin
    {
    public:
        CVUpdateInDBEngineReceiver(HWND& ownerWindow, CVExploreView* view);
        // The relevance test, on the distributor's thread.
        bool OnNotification(const std::uint16_t& serverId, const SUpdateInDBEngine& item) override;

    private:
        CVExploreView* m_pView;
    };

    CVExploreView();
    ~CVExploreView() override;

    // The list view of the frame; null without frame or view.
    static CVExploreView* GetFromFrame(CVExploreFrame* frame);

    // ---- What the tree calls ----

    // The loading entry: a full load of the container of the server (fromTree true, both
    // flags false, filters 4), or, from a forced reload, adding or removing projects and
    // folders or narrowing by type. A load still running is cancelled and waited for.
    void LoadInternal(std::uint16_t serverId, const CUUID& folder, bool fromTree, bool removeProjectsAndFolders,
                      bool addProjectsAndFolders, int newTypeFilter, int oldTypeFilter);
    // Reloads the shown container keeping and synchronising its rows. A load still running
    // is cancelled and the container loaded again in full.
    void ReloadCurrentFolder(bool removeProjectsAndFolders, bool addProjectsAndFolders, int newTypeFilter,
                             int oldTypeFilter);
    // Cancels the running load, if any, and waits for its thread; the rows it handed over
    // stay.
    void CancelLoad();
    // Unregisters the receiver, deletes the rows, zeroes the counts; nothing is shown.
    void Clear();
    // Before a server is detached: clears the list when it shows that server.
    void ClearServer(std::uint16_t serverId);
    // Selects the row of the object and scrolls it into view.
    void SelectObject(const CUUID& uuid);
    void SetFolderIsPlainFolder(bool plainFolder) { m_bFolderIsPlainFolder = plainFolder; }
    bool IsFolderPlainFolder() const { return m_bFolderIsPlainFolder; }
    // Selected after the next full load, then cleared.
    void SetObjectToSelect(const CUUID& uuid) { m_uuidObjectToSelect = uuid; }
    const CUUID& GetObjectToSelect() const { return m_uuidObjectToSelect; }
    std::uint16_t GetCurrentServer() const { return m_uiCurrentServer; }
    const CUUID& GetCurrentFolder() const { return m_uuidCurrentFolder; }
    // Whether a container is shown (a server and a folder other than the nothing-loaded one).
    bool IsAnythingLoaded() const;
    bool IsLoading() const { return m_bLoading; }
    // The server's text colour changed: the list takes it when it shows that server.
    void SetServerTextColor(std::uint16_t serverId, COLORREF color);
    COLORREF GetListTextColor() const;
    // The server index the type and user-name columns resolve names with.
    std::uint16_t GetColumnServerIndex() const;
    // The status text last written to pane 0 for the counts.
    const std::wstring& GetStatusText() const { return m_strStatusText; }

    // What the folders-and-files toolbar shows: projects and folders, and the type filter.
    bool IsShowingProjectsAndFolders();
    int GetToolbarTypeFilter();
    // Recounts the rows after a change added or removed one and updates the status text.
    void CountShownRows();

    // Whether a change names the shown container or one of its rows.
    bool ConcernsShownRows(const IVUpdateInDBEngineReceiverWin::SNewMessageBase& change) const;

    // ---- Updates from server notifications ----

    // Whether a change of the server concerns the list. On the user-interface thread it reads
    // the shown container, the toolbar and the rows; elsewhere only the guarded server and
    // container the receiver was registered for, and leaves the rest to the handler, which
    // asks again before it applies the change.
    bool IsWanted(std::uint16_t serverId, const CKezDbI::SUpdateInDBEngine& item);
    // The row whose unique key is the object's; null when the list has none.
    CRowFilesForVListCtrlIIS* FindRowOfObject(const CUUID& uuid) const;
    // The row's object is gone: the row goes with the others reported within a short pause,
    // in one removal (a large delete reports its objects one by one).
    void QueueRowRemoval(const CRowFilesForVListCtrlIIS& row);
    // Removes the queued rows now; any other change, a load and a clearing come after them.
    void RemoveQueuedRows();
    // Marks the changed cells of the row (none for a new row) and sorts again when one of them
    // is a sort key and mayResort; otherwise redraws the cells.
    void UpdateRowColumns(const std::vector<unsigned int>& changed, CRowFilesForVListCtrlIIS& row, bool isNew,
                          bool mayResort);

    // ---- What the toolbars and the frame call ----

    // Report view and icon view.
    void SwitchView();
    bool IsIconView() const;
    // The column layout and view mode under the layout's registry path.
    void LoadListSettings(const std::wstring& layoutPath);
    void SaveListSettings(const std::wstring& layoutPath);

    // ---- Status and counts ----

    void UpdateStatusText();
    // "0 objects", "1 folder", "3 objects (1 project, 2 files)".
    static void FormatObjectCountText(std::wstring& text, std::uint64_t projects, std::uint64_t folders,
                                      std::uint64_t files);
    std::uint64_t GetProjectCount() const { return m_ui64Projects; }
    std::uint64_t GetFolderCount() const { return m_ui64Folders; }
    std::uint64_t GetFileCount() const { return m_ui64Files; }
    std::uint64_t GetExpectedCount() const { return m_ui64ExpectedCount; }
    // The request flags of the displayed columns and the five always wanted.
    std::uint32_t GetFilePoolRequestByActuallyDisplayedColumns() const;

    // How long the GUI thread spent in the last load's closing phases, in seconds: the
    // final sort, and the longest step of a refresh's key synchronisation with the number
    // of its steps.
    struct SLoadPhaseTimes
    {
        double sort = 0;
        double keySync = 0;
        std::size_t keySyncSteps = 0;
    };
    // The most a step of a refresh's key synchronisation works before the GUI thread
    // serves its other events.
    static constexpr std::chrono::microseconds kKeySyncStep{4000};
    const SLoadPhaseTimes& GetLastLoadPhaseTimes() const { return m_lastPhaseTimes; }

    CVListCtrl& GetListCtrl() { return m_LcFoldersAndFiles; }
    CImageList& GetLargeImageList() { return m_ilLarge; }

    // ---- Context menu and its commands; rename and create in the list ----

    // The list's context menu; its items are the commands below.
    static constexpr UINT kMenuContext = 384;
    // Builds the context menu for the current selection and tracks it. The point is in
    // screen coordinates from the mouse, else in list coordinates.
    void DisplayContextMenu(CPoint point, bool fromMouse);
    // Sets the items of the menu's popup (submenu 0 of menu 384) for the current state:
    // checks, greying, texts, the default item and the items removed.
    void PrepareContextMenu(CMenu& popup);
    // Runs a command of the context menu; also what the keys and the single-command
    // entries call.
    void OnPopupLcFoldersAndFiles(UINT id);
    // The keyword worker for the selection from the item, with the keywords or none.
    void DoAssignKeywords(int item, const std::vector<CRow*>& keywords = {});
    // Removes the corrupt file of the row after asking (administrators only).
    void DoForcedRemoveCorruptFile(int item);
    void DoRestore(int item);
    // While a replace-references preparation runs, the menu offers no command on the
    // selection; its end brings the list back to the folder and rows it started from.
    bool IsReplaceReferencesPreparationRunning() const { return m_bReplaceReferencesPending; }

    // A placeholder row for a new project or folder with a proposed name, open for editing;
    // the object is made when the edit ends with Enter.
    void NewFolderOrProject(bool project);
    // The proposed name of a new project or folder: "New_Project", "New_Folder", then
    // "New_Folder(1)" and so on while the current container holds that name.
    std::wstring ProposeNewName(bool project);
    // Opens the label edit on the one selected row; false unless exactly one is selected.
    bool EditLabelOfSelection();
    // A row of a project or folder with the columns a container row shows; server 0 and the
    // null UUID make a placeholder.
    static std::unique_ptr<CRowFilesForVListCtrlIIS>
    CreateRowForFolderOrProject(std::uint16_t serverId, bool project, const std::wstring& name, const CUUID& uuid);
    // Set when a label edit ended with Enter (and when the view loses the focus), so that
    // the Enter that ended it is not taken as a command too.
    bool GetEnterEndedEdit() const { return m_bEnterEndedEdit; }
    void SetEnterEndedEdit(bool ended) { m_bEnterEndedEdit = ended; }
    bool IsReEditPending() const { return m_bReEditPending; }

    // The replace-references worker's preparation dialog opened and closed.
    static const UINT m_stcuiMessageReplaceReferencesStarting;
    static const UINT m_stcuiMessageReplaceReferencesFinished;

    // The message a loader posts when rows wait for the list; wParam the load's number.
    static const UINT m_stcuiMessageRowsReady;

    // ---- Keyboard, clipboard, drags, paste, delete and the right-drop commands ----

    // The right-drag menu's commands and the delete variants.
    static constexpr UINT kCmdLinkHere = 32930;
    static constexpr UINT kCmdMoveHere = 32931;
    static constexpr UINT kCmdDuplicateHere = 32932;
    static constexpr UINT kCmdDuplicateWithReferencesHere = 32933;
    static constexpr UINT kCmdCancelDrop = 32934;
    static constexpr UINT kCmdDelete = 32935;
    static constexpr UINT kCmdDeleteEverywhereElse = 32936;
    static constexpr UINT kCmdDeletePhysically = 32937;
    static constexpr UINT kCmdDeleteWithAllReferences = 32938;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Puts the selected rows on the clipboard as "KezFiles" with the header (1 cut, 2 copy,
    // 3 link), each stamped with the current folder as its source folder; false when
    // nothing was put (no server object, no selection).
    bool PutSelectionOnClipboard(DWORD header);
    // Starts a drag of the selection (header 0); a right-button drag leaves the rows on
    // the clipboard for the drop menu.
    void BeginDragSelection(bool rightButton);
    // Pastes the clipboard into the current folder (command 32910, Ctrl+V).
    void DoPaste();
    // What a paste would do now, for the context menu's paste item.
    enum class EPasteKind
    {
        eNone,
        eFiles,            // "KezFiles" of a connected server
        eFilesFromArchive, // "KezFiles" out of an existing archive
        eArchive,          // "KezArchives" whose first archive exists
        eExternalFiles,    // CF_HDROP outside the root
    };
    struct SPasteOffer
    {
        EPasteKind kind = EPasteKind::eNone;
        // The archive's file name with its extension, for the two archive kinds.
        std::wstring archiveFileName;
    };
    SPasteOffer GetPasteOffer();
    // The delete commands 32935 to 32938 (0: the list's own Del notification).
    void DoDelete(UINT commandId);
    // The right-drag menu's commands 32930 to 32934.
    void OnPopupLcFoldersAndFilesRightDrag(UINT commandId);
    // Replaces the pending drop with clones of the dropped entries and remembers the
    // drop-highlighted item (-1: none); the right-drop commands consume them.
    void SetPendingExternalFiles(std::span<CRowExternalFile* const> files, int dropIndex);
    // Deletes the pending rows and forgets the drop item; without pending rows empties the
    // clipboard, which a right-button drag of server objects left filled.
    void ClearPendingDrop();
    std::size_t GetPendingDropCount() const { return m_vecPendingDrop.size(); }
    // The selection text of the status bar's pane 1: "1 object selected", "1,234 objects
    // selected", empty without selection.
    const std::wstring& GetSelectionText() const { return m_strSelectionText; }
    int GetPendingDropIndex() const { return m_iPendingDropIndex; }
    // Imports the external files into the folder (the current server 1 to 254 only).
    void ImportExternalFiles(std::span<CRow* const> entries, const CUUID& targetFolder);
    // A left-button drop of external files: into the folder or project under the point (list
    // coordinates), else into the current folder; nothing on an item without a row.
    void ImportExternalFilesAtPoint(std::span<CRowExternalFile* const> entries, CPoint point);

protected:
    void OnInitialUpdate() override;
    virtual BOOL OnInitDialog();

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnTimer(UINT_PTR id);
    LRESULT OnRowsReady(WPARAM wParam, LPARAM lParam);
    LRESULT OnUpdateInDBEngine(WPARAM wParam, LPARAM lParam);
    // Keyboard, clipboard, drags, delete and selection of the list.
    void OnDblclkLcFoldersAndFiles(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBegindragLcFoldersAndFiles(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBeginrdragLcFoldersAndFiles(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemchangedLcFoldersAndFiles(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteFromLcFoldersAndFiles(NMHDR* pNMHDR, LRESULT* pResult);
    void OnKillFocus(CWnd* pNewWnd);
    // Context menu, label editing and the replace-references hand-off.
    void OnRclickLcFoldersAndFiles(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBeginlabeleditLcFoldersAndFiles(NMHDR* pNMHDR, LRESULT* pResult);
    void OnEndlabeleditLcFoldersAndFiles(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnEditLabel(WPARAM wParam, LPARAM lParam);
    LRESULT OnReplaceReferencesModelessPreparationStarting(WPARAM wParam, LPARAM lParam);
    LRESULT OnDlgReplaceReferencesClosed(WPARAM wParam, LPARAM lParam);
    void OnPopupCommand(UINT id);
    void OnUpdatePopupCommand(CCmdUI* pCmdUI);
    void OnCreateDeployTask();

    DECLARE_MESSAGE_MAP()

private:
    CVExploreFrame* GetExploreFrame();
    CVExploreToolBarFoldersAndFiles* GetFoldersAndFilesToolBar();
    void DefineColumns();
    void BuildLargeImageList();
    void SetServerIndexOfColumns(std::uint16_t serverIndex);
    void TellObjectTypeServer(std::uint16_t serverId);
    CFMFCStatusBar* GetStatusBar();
    void SetStatusPaneText(int pane, const std::wstring& text);
    static std::wstring GetListSettingsPath(const std::wstring& layoutPath);
    // Starts a loader: a full load (count, containers when shown, files) or the
    // containers alone for a forced reload that adds them.
    void StartLoad(std::uint16_t serverId, CUUID folder, bool fullLoad, bool containers);
    void RemoveRows(bool removeContainers, int effectiveFilter);
    // Takes the rows the loader handed over; finishes the load once it has ended.
    void TakeRows();
    // One step of a refresh's key synchronisation; the next is posted, the last finishes
    // the load.
    void ContinueKeySync();
    // The end of a load after its final sort: the counts, the progress, the held changes.
    void CompleteLoad(bool failed, const std::string& failure);
    // The list's sort on a thread of its own has ended: the rows take its order, the load ends.
    void FinishBackgroundSort();
    // A failed enumeration keeps the rows a refresh had and says so in the status bar.
    void FinishLoad(bool enumerated, bool failed, int countResult, const std::string& failure);
    void RecountRows();
    bool IsReceiverServer(std::uint16_t serverId) const;
    void ApplyHeldChanges();
    void RegisterReceiver();
    void UnregisterReceiver();

    CVExploreFrame* m_pExploreFrame = nullptr;
    CVListCtrl m_LcFoldersAndFiles;
    CVUpdateInDBEngineReceiver m_receiver;
    std::uint16_t m_uiCurrentServer = 0;
    CUUID m_uuidCurrentFolder;
    bool m_bFolderIsPlainFolder = false;
    CUUID m_uuidObjectToSelect;
    std::uint32_t m_uiRequest = 0;
    std::uint64_t m_ui64ExpectedCount = 0;
    std::uint64_t m_ui64Projects = 0;
    std::uint64_t m_ui64Folders = 0;
    std::uint64_t m_ui64Files = 0;
    CImageList m_ilLarge;
    bool m_bReloadForced = false;
    CVListCtrl::SyncRows m_mapSync;
    std::recursive_mutex m_csLoad;
    bool m_bLoading = false;
    COLORREF m_crText = 0;
    COLORREF m_crDefaultText = 0;
    std::wstring m_strStatusText;

    // The running load: its loader, its number (posts of another number are ignored) and
    // its kind.
    std::unique_ptr<CExploreListLoader> m_pLoader;
    // A refresh's key synchronisation after its loader has ended; whether the loader
    // ordered the rows, and whether the counts are to be made again from the rows.
    std::unique_ptr<CVListCtrlRowSync> m_pSync;
    // The load that waits for the end of its background sort, and how its enumeration ended.
    struct SSortEnd
    {
        bool awaited = false;
        bool failed = false;
        std::string failure;
    };
    SSortEnd m_sortEnd;
    // The last one while it gives its memory back on a thread of its own.
    std::unique_ptr<CVListCtrlRowSync> m_pSyncReleasing;
    bool m_bSyncSorted = false;
    bool m_bSyncRecount = false;
    std::uint64_t m_ui64LoadNumber = 0;
    bool m_bLoadForced = false;
    bool m_bLoadAdds = false;
    bool m_bLoadFull = false;
    std::uint64_t m_ui64Progress = 0;
    bool m_bProgressShown = false;
    std::unique_ptr<CPersistentWaitCursor> m_pWaitCursor;
    SLoadPhaseTimes m_lastPhaseTimes;

    // The server the receiver is registered with, read by its relevance test.
    mutable std::mutex m_csReceiverState;
    std::uint16_t m_uiReceiverServer = 0;
    // The container the receiver was registered for, beside the server.
    CUUID m_uuidReceiverFolder;
    // Changes that arrived while a load ran; applied after it.
    std::vector<std::unique_ptr<IVUpdateInDBEngineReceiverWin::SNewMessageBase>> m_vecHeldChanges;
    // The keys of rows whose objects are gone, removed together when the timer fires.
    static constexpr UINT_PTR kTimerRemoveRows = 1;
    static constexpr UINT kRemoveRowsDelayMs = 50;
    std::set<std::wstring> m_setQueuedRemovals;
    bool m_bRemovalTimerSet = false;

    // Keyboard, clipboard and right-drop state.
    bool ListHasFocus(HWND target) const;
    void OpenContextMenuFromKeyboard();
    std::vector<std::unique_ptr<CRow>> m_vecPendingDrop;
    int m_iPendingDropIndex = -1;
    std::wstring m_strSelectionText;
    // Context menu and label editing.
    bool m_bTrackingContextMenu = false;
    CLabelEdit m_LabelEdit;
    std::wstring m_strPreviousName;
    bool m_bReEditPending = false;
    bool m_bEnterEndedEdit = false;
    std::uint16_t m_uiLabelEditServer = 0;
    CUUID m_uuidLabelEdit;
    // Where a replace-references preparation started: the rows' keys, server and folder.
    bool m_bReplaceReferencesPending = false;
    std::set<std::wstring> m_setReplaceReferencesKeys;
    std::uint16_t m_uiReplaceReferencesServer = 0;
    CUUID m_uuidReplaceReferencesFolder;
    // The remembered rows are selected once the list has loaded their folder again.
    bool m_bSelectRememberedAfterLoad = false;
    bool IsCorruptFile(CRowFiles& row);
    std::wstring GetShownContainerName();
    void OpenArchiveFrame(int item);
    void SelectRememberedRowsAfterLoad();
    bool StartLabelEdit(int item);
    // The item of the row being edited (server and UUID, kept when the edit began), near
    // hint; -1 when that row has gone meanwhile.
    int FindLabelEditItem(int hint) const;
    void ReopenLabelEdit(int item);
    void DeletePlaceholder(int item);
    void RedrawRow(int item);
    void MarkRenamedRow(CRowFilesForVListCtrlIIS& row);
    // Each answers whether the edit is to be opened again.
    bool EndRename(CRowFilesForVListCtrlIIS& row, int item, const std::wstring& text);
    bool EndCreate(CRowFilesForVListCtrlIIS& row, int item, const std::wstring& text);
};
