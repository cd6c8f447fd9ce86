#pragma once

// The explorer's left-hand view: one root per attached server and, below each, the server's
// folders and projects (never files), loaded only when a node opens, is selected through
// SelectFolderOrProject or is refreshed. Selecting a node makes the folders-and-files list
// show that container. The view follows the folder changes other sessions make through its
// update receiver.
//
// The main frame attaches a server by posting CKezDbServerList::m_msgAttachServer to the
// view's window and detaches one by calling CKezDbServerList::DetachServer on the window
// CVExploreFrame::GetViewServersAndFolders gives.

#include "base/abstractdata/RowFiles.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/serverdata/VUpdateInDBEngineReceiverWin.h"
#include "gui/controls/KezDbServerList.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/panes/FrameWndBase.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class CAutoLoginServers;
class CKezDbI;
class CKezDbServer;
class CKezDbServerBase;
class CMenu;
class CRowExternalFile;
class CVExploreView;

class CVExploreViewServersAndFolders : public CVViewWithNoScrollbarsWithMasterFrameBase<CVExploreFrame, CVExploreView>,
                                       public CKezDbServerList,
                                       public ClipboardUtility::CKezDropable
{
    DECLARE_DYNCREATE(CVExploreViewServersAndFolders)

public:
    static constexpr UINT IDD = 131;
    static constexpr UINT IDC_TC_SERVERS_AND_FOLDERS = 1002;

    // Images of the application's tree icon list.
    static constexpr int kImageServer = 0;
    static constexpr int kImageServerRedirectedMain = 1;
    static constexpr int kImageServerRedirectedReplication = 2;
    static constexpr int kImageFolder = 6;
    static constexpr int kImageProject = 18;
    static constexpr int kImageExpirationOffset = 6;
    // The text colour of a root whose server is redirected to its partner.
    static constexpr COLORREF kRedirectedColor = RGB(153, 0, 0);

    // The update receiver: says which folder changes concern the tree and posts them to
    // the tree's window.
    class CVUpdateInDBEngineReceiver : public IVUpdateInDBEngineReceiverWin
    {
    public:
        CVUpdateInDBEngineReceiver(HWND& ownerWindow, CVExploreViewServersAndFolders* view)
            : IVUpdateInDBEngineReceiverWin(ownerWindow), m_pView(view)
        {
        }
        ~CVUpdateInDBEngineReceiver() override = default;

        // The relevance test; any thread.
        bool OnNotification(const std::uint16_t& serverId, const SUpdateInDBEngine& item) override;

    private:
        CVExploreViewServersAndFolders* m_pView;
    };

    CVExploreViewServersAndFolders();
    ~CVExploreViewServersAndFolders() override;

    // ---- What the list, the address bar and other windows call ----

    // Shows the container (the null UUID: the server's root) in the tree and the list,
    // opening its path; the list then selects objectToSelect (null: nothing). notFound,
    // when given, becomes true when the container is not on the server any more. True when
    // the container is or becomes selected.
    bool SelectFolderOrProject(std::uint16_t serverId, const CUUID& folder, bool* notFound,
                               const CUUID& objectToSelect);
    // Selects the parent of the selected container; nothing for a server root or no selection.
    void SelectParentFolder();
    // The server and container the list shows; 0 and the null UUID for none or a root.
    std::uint16_t GetCurrentServer() const { return m_usCurrentServer; }
    const CUUID& GetCurrentFolder() const { return m_uuidCurrentFolder; }
    // The selected item's name; false without selection or when expected differs (reported).
    bool GetNameOfSelectedItem(std::wstring& name, const CUUID* expected);
    // A click on the item of the current container shows its add-ons again.
    void ShowAddOnsOfClickedItem(HTREEITEM item);
    // Refreshes every loaded node and checks the buttons of the others.
    void Refresh();
    // The server's text colour from the auto-login list; 0 when the server is not
    // connected or has no entry.
    static COLORREF GetServerTextColor(std::uint16_t serverId);
    // The master frame, or null.
    CVExploreFrame* GetExploreFrame();
    // The order of folder and project items whose data are file rows: by name, case
    // folded, ties by UUID. A comparison of TVSORTCB.
    static int CompareFolderRowsByName(LPARAM lParam1, LPARAM lParam2, LPARAM);

    // ---- Items ----

    // The item of the object (a server's root under the null UUID); null when none.
    HTREEITEM GetItemOfServerAndUUID(std::uint16_t serverId, const CUUID& uuid) const;
    // The item's row, null for none.
    CRowFiles* GetItemRow(HTREEITEM item) const;
    // Sets the root's colour: the redirected colour while the server is redirected, else
    // its own. False when the server or its root is not there.
    bool ChangeRedirectedIndicator(CKezDbServer* server);
    // Failover notices: the root's colour as above and its image from the connection's
    // present cluster state, which a failover or the return from one changes. False when the
    // server or its root is not there.
    bool MarkServerRedirection(CKezDbServer* server);
    // The root image of a connection's cluster state: 1 or 2 while redirected, else 0.
    static int GetRootImageOfServer(const CKezDbI& server);
    void ExpandItem(HTREEITEM item, bool completely, bool force);
    void RefreshItemCompletely(HTREEITEM item, bool force, bool sort);
    // Switches the item's button off when nothing is below it on the server.
    void CheckAndSetHasChildren(HTREEITEM item);
    void DeleteItemWithChildrenAdaptForParent(HTREEITEM item);
    void SetColorOfServerItems(std::uint16_t serverId, COLORREF color, bool redraw);
    void SetColorOfItemAndChildren(HTREEITEM item, COLORREF color, bool redraw);
    void DoSortChildrenOfItemOfTcServersAndFolders(HTREEITEM item);
    HTREEITEM InsertTreeItem(HTREEITEM parent, std::uint16_t serverId, const CUUID& uuid, const std::wstring& name,
                             unsigned short type, bool hasChildren, bool hasExpiration);

    CVTreeCtrlEx& GetTreeCtrl() { return m_TcServersAndFolders; }
    // The number of servers with items in the index, and of the items of one server.
    std::size_t GetIndexedServerCount() const;
    std::size_t GetIndexedItemCount(std::uint16_t serverId) const;
    // While a server root is moved with its subtree, the handlers leave the tree alone.
    void SetMovingItems(bool moving) { m_bMovingItems = moving; }

    // The tree's folder and project images with and without expiration: 6..29 and the file
    // types' blocks of eight from 40 to 151; other indices are left alone (false).
    static bool HasExpirationImage(int image);
    static bool AddExpirationToImage(int& image);
    static bool RemoveExpirationFromImage(int& image);

    // The handler of IVUpdateInDBEngineReceiverWin::m_stcuiNewMessageId; always 0.
    LRESULT OnUpdateInDBEngine(WPARAM wParam, LPARAM lParam);
    LRESULT OnAttachServerMessage(WPARAM wParam, LPARAM lParam);

    // ---- Health display ----

    // The root's row keeps its server's health state here (-1 as 65535).
    static constexpr unsigned int kColHealthState = 17;
    // The blink of degraded roots' overlays.
    static constexpr UINT_PTR kBlinkTimer = 1;
    static constexpr UINT kBlinkMs = 500;
    // The overlay state (mask TVIS_OVERLAYMASK) of a health state: overlay image 2 for a
    // warning, 3 for an alarm, none otherwise.
    static UINT GetOverlayState(int healthState);
    // The handler of CVCheckServerHealthThread::m_stcuiMessage; deletes the message, 0.
    LRESULT OnCheckServerHealthMessage(WPARAM wParam, LPARAM lParam);
    // Timer 1 shows or hides the overlays of all degraded roots together.
    void OnTimer(UINT_PTR id);

    // ---- Drops: the roots' order ----

    // Moves the server's root with its subtree before the target root when it lies below
    // it, else after it; the selection and the index follow. False when either root is
    // missing or the target is no root.
    bool MoveServerRoot(std::uint16_t serverId, HTREEITEM targetRoot);

    // ---- Tree commands: context menu, keys, label editing, delete, paste, right drops ----

    // The context menu (its sub-menu 0) and the right-drop menu shared with other drop targets.
    static constexpr UINT IDR_POPUP_TC_SERVERS_AND_FOLDERS = 385;
    static constexpr UINT IDR_POPUP_RIGHT_DRAG = 386;
    enum ETreeCommand : UINT
    {
        ID_TC_SET_EXPIRATION_DATE = 32865,
        ID_TC_COMPRESS_IMAGES = 32866,
        ID_TC_SET_CREATION_DATE = 32867,
        ID_TC_RESAVE = 32868,
        ID_TC_RDRAG_LINK = 32930, // "Import here..." for external files
        ID_TC_RDRAG_MOVE = 32931,
        ID_TC_RDRAG_DUPLICATE = 32932,
        ID_TC_RDRAG_DUPLICATE_REFERENCES = 32933,
        ID_TC_RDRAG_CANCEL = 32934,
        ID_TC_DELETE = 32935,
        ID_TC_DELETE_EVERYWHERE_ELSE = 32936,
        ID_TC_DELETE_PHYSICALLY = 32937,
        ID_TC_DELETE_ALL_REFERENCES = 32938,
        ID_TC_OPEN = 32950,
        ID_TC_EXPAND = 32951,
        ID_TC_EXPAND_COMPLETELY = 32952,
        ID_TC_COLLAPSE_COMPLETELY = 32953,
        ID_TC_OWNER = 32954,  // a server root: auto-login on or off
        ID_TC_ACCESS = 32955, // a server root: its text colour
        ID_TC_PROPERTIES = 32956,
        ID_TC_MOVE_THIS = 32958,
        ID_TC_PASTE = 32959,
        ID_TC_DEPLOY = 32960,
        ID_TC_DEPLOY_TASK = 32961, // a server root: the server check
        ID_TC_RENAME = 32962,
        ID_TC_SEARCH = 32963,
        ID_TC_LOWERCASE = 32964, // never shown
        ID_TC_NEW_PROJECT = 32965,
        ID_TC_NEW_FOLDER = 32966,
        ID_TC_ARCHIVE = 32967, // a server root: archive import
    };
    // The item the commands act on: the item right-clicked, or the selected item for a key.
    HTREEITEM GetContextItem() const { return m_hContextItem; }
    void SetContextItem(HTREEITEM item) { m_hContextItem = item; }
    // Builds the context menu for the context item into menu (a new popup); false when no
    // menu is to be shown (no item, no row, no template, no auto-login list for a root).
    bool BuildPopupMenu(CMenu& menu);
    // Builds and tracks the context menu at the point (client coordinates of the tree).
    void ShowPopupMenu(POINT clientPoint);
    // The commands of menu 385 and 32865-32868 on the context item.
    void OnPopupTcServersAndFolders(UINT commandId);
    // 32935 delete, 32936 everywhere else, 32937 physically, 32938 with all references; a
    // server root is logged off instead.
    void OnPopupDelete(UINT commandId);
    // Pastes the clipboard's objects, archive or external files into the item's folder.
    void PasteOnItem(HTREEITEM item);
    // The commands 32930-32934 of the right-drop menu, on the stored right-drop data.
    void OnPopupTcServersAndFoldersRightDrag(UINT commandId);
    // Stores copies of the dropped external files and of the target item's row until the
    // right-drop menu's command arrives; replaces what was stored.
    void SetRightDragData(HTREEITEM target, const std::vector<CRowExternalFile*>& rows);
    // Deletes the stored rows and target; with no rows stored, empties the clipboard.
    void ClearRightDragData();
    bool HasRightDragData() const { return m_pRightDragTarget != nullptr; }
    const std::vector<CRowExternalFile*>& GetRightDragRows() const { return m_vecRightDragRows; }
    // The tree's keys (context menu, rename, new, delete, clipboard, search, deploy).
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // CLabelEdit::m_stcuiMessageIdEditLabel: edits the label of the item in wParam again.
    LRESULT OnEditLabel(WPARAM wParam, LPARAM lParam);
    // The end of a label edit: text is null when the editor was closed without taking it,
    // withReturn whether Return ended it. Renames the item's object or creates the new
    // folder or project of a temporary item (server id 0); a refused or clashing name keeps
    // the text in the item and edits it again.
    void EndLabelEdit(HTREEITEM item, const std::wstring* text, bool withReturn);

protected:
    // CKezDbServerList
    bool PostAttachServer(CKezDbServer* server, bool select) override;
    bool PreDetachServer(CKezDbServer* server, bool selectOther, bool detachingAll) override;

    // The list's side: load the container, clear a server's rows, select an object.
    virtual bool LoadContainerInList(std::uint16_t serverId, const CUUID& folder, bool plainFolder,
                                     const CUUID& objectToSelect);
    virtual void ClearServerInList(std::uint16_t serverId);
    virtual bool SelectObjectInList(const CUUID& object);
    // The explore frame's add-ons pane: shows the row's add-ons (false without explore frame),
    // or drops what it shows of a deleted object.
    virtual bool ShowRowInAddOnsPane(const CRowFiles& row);
    virtual void RemoveFromAddOnsPane(std::uint16_t serverId, const CUUID& uuid);
    // Tells the explore frame's address bar that a folder was renamed or removed.
    virtual void ReactOnFolderChanged(bool renamed, std::uint16_t serverId, const CUUID& uuid);
    // The enumeration of one container's folders and projects; -1 on failure.
    virtual int EnumChildren(CKezDbI& session, const CUUID& parent, std::uint16_t serverId,
                             std::set<CRowFiles*, bool (*)(const CRowFiles*, const CRowFiles*)>& rows);

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnInitialUpdate() override;
    void OnDestroy();

    void OnItemExpandingTcServersAndFolders(NMHDR* pNMHDR, LRESULT* pResult);
    void OnSelchangedTcServersAndFolders(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteitemTcServersAndFolders(NMHDR* pNMHDR, LRESULT* pResult);
    void OnClickTcServersFolders(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRclickTcServersFolders(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBeginlabeleditTcServersFolders(NMHDR* pNMHDR, LRESULT* pResult);
    // Tree commands: the end of a label edit, and the menus' update handler, which keeps
    // the state the menu was built with.
    void OnEndlabeleditTcServersFolders(NMHDR* pNMHDR, LRESULT* pResult);
    // Drags of an item out of the tree, with either button.
    void OnBegindragTcServersFolders(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBeginrdragTcServersFolders(NMHDR* pNMHDR, LRESULT* pResult);
    void OnUpdateTreeCommand(CCmdUI* pCmdUI);
    // What the commands call on the windows around the tree.
    virtual CAutoLoginServers* GetAutoLoginServers();
    virtual void SearchInFolder(std::uint16_t serverId, const CUUID& folder);
    // False without an explore frame.
    virtual bool ShowPropertiesOfRow(CRowFiles& row);
    virtual bool LogOffServer(std::uint16_t serverId);
    // Whether the key is held now (Shift, Control, Alt).
    virtual bool IsKeyDown(int virtualKey) const;

    DECLARE_MESSAGE_MAP()

private:
    using RowSet = std::set<CRowFiles*, bool (*)(const CRowFiles*, const CRowFiles*)>;

    void AddServerRoot(std::uint16_t serverId, bool select);
    bool RefreshItem(HTREEITEM item, const CUUID& uuid, CKezDbServerBase* server, std::uint16_t serverId, bool sort);
    void RefreshIntern(HTREEITEM item);
    void RefreshRecursive(HTREEITEM item);
    // The relevance test; on the user-interface thread it also switches a collapsed
    // parent's button on for a new child.
    bool IsWanted(std::uint16_t serverId, const CKezDbI::SUpdateInDBEngine& item);
    bool IsUiThread() const { return std::this_thread::get_id() == m_uiThread; }
    void FileItem(std::uint16_t serverId, const CUUID& uuid, HTREEITEM item);
    void UnfileItem(std::uint16_t serverId, const CUUID& uuid, HTREEITEM item);
    void ApplyNewObject(const IVUpdateInDBEngineReceiverWin::SNewMessageFileFolderChanged& message);
    void ApplyChangedObject(const IVUpdateInDBEngineReceiverWin::SNewMessageFileFolderChanged& message);
    void ApplyRemovedObject(const IVUpdateInDBEngineReceiverWin::SNewMessageBase& message);
    void ApplyMovedObject(const IVUpdateInDBEngineReceiverWin::SNewMessageBase& message);
    // The parent item a change names: the server's root for the top level.
    HTREEITEM GetParentItemOfChange(std::uint16_t serverId, const CUUID& parent, const CUUID& object) const;

    CVUpdateInDBEngineReceiver m_updateReceiver;
    // Servers the receiver is registered with.
    std::set<std::uint16_t> m_setReceiverServers;
    std::uint16_t m_usCurrentServer = 0;
    CUUID m_uuidCurrentFolder;
    // Every item by server and object; a root under the null UUID. Changed on the
    // user-interface thread under m_indexLock, which the relevance test takes too.
    std::map<std::uint16_t, std::map<CUUID, HTREEITEM>> m_mapIndex;
    mutable std::mutex m_indexLock;
    HTREEITEM m_hContextItem = nullptr;
    CUUID m_uuidObjectToSelect;
    bool m_bMovingItems = false;
    bool m_bDropTargetRegistered = false;
    std::thread::id m_uiThread;
    CVTreeCtrlEx m_TcServersAndFolders;

    // Tree commands' helpers and state.
    void NewFolderOrProject(bool project);
    void RenameObject(HTREEITEM item, CRowFiles& row, const std::wstring& text);
    void CreateObject(HTREEITEM item, CRowFiles& row, const std::wstring& text);
    // Shows the name check's message and the corrected text, and edits again; false when
    // the text passes.
    bool RefuseInvalidName(HTREEITEM item, const std::wstring& text);
    void RestartLabelEdit(HTREEITEM item);
    void ToggleAutoLogin(std::uint16_t serverId);
    void ChooseServerTextColor(std::uint16_t serverId);
    // Puts the item's row on the clipboard for moving; false for a root or no row.
    bool PutItemOnClipboardForMoving(HTREEITEM item);

    std::vector<CRowExternalFile*> m_vecRightDragRows;
    CRowFiles* m_pRightDragTarget = nullptr;
    // Set when Return ends the label edit; cleared when one begins.
    bool m_bLabelEditReturn = false;
};
