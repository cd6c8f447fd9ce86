/*
 * Shows each attached server as a root of a tree view, with its folders and projects loaded below
 * it level by level. An item owns its CRowFiles row through lParam and is filed in m_mapIndex by
 * server id and UUID, a root under the null UUID; the tree's delete notification unfiles the item
 * and frees the row. A selection change loads the container into the list view. Database changes
 * pass IsWanted, possibly off the user-interface thread, and are tested again before they touch
 * the tree. While m_bMovingItems is set, expansion, selection, deletion, change, health and timer
 * handlers do nothing to the items.
 */
#include "gui/explore/tree/ExploreViewServersAndFolders.h"

#include "gui/explore/ExploreAssignedAddOns.h"

#include "base/options/AutoLoginServersAccess.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/CaseFold.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/LabelEdit.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/explore/drops/DropTargetTcServersAndFolders.h"
#include "gui/explore/list/ExploreView.h"
#include "gui/explore/toolbars/ExploreToolBarServersAndFolders.h"
#include "gui/explore/tree/ExploreTreeSeams.h"
#include "gui/explore/tree/VCheckServerHealthThread.h"
#include "gui/login/AutoLoginServers.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <QCursor>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using SUpdateInDBEngine = CKezDbI::SUpdateInDBEngine;
using SNewMessageBase = IVUpdateInDBEngineReceiverWin::SNewMessageBase;
using SNewMessageFileFolderChanged = IVUpdateInDBEngineReceiverWin::SNewMessageFileFolderChanged;

// Like 0, this id stands for no server; IsTreeServerId refuses both.
constexpr std::uint16_t kNoServer = 255;

// Change codes the tree acts on.
constexpr std::uint32_t kFolderCreated = 100;
constexpr std::uint32_t kFolderRemoved = 101;
constexpr std::uint32_t kFolderMoved = 102;
constexpr std::uint32_t kFolderNameChanged = 103;
constexpr std::uint32_t kFolderPermissionChanged = 104;
constexpr std::uint32_t kFolderOwnerChanged = 125;
constexpr std::uint32_t kFolderExpirationDateChanged = 128;
constexpr std::uint32_t kFolderCreationDateChanged = 129;

// Folders and projects, with size and expiration time.
constexpr std::uint32_t kEnumRequest = 0xC00046;
constexpr int kEnumFoldersAndProjects = 3;

// The form's size in pixels: 112 x 286 dialog units of 8 point Tahoma.
constexpr int kFormWidth = 168;
constexpr int kFormHeight = 465;

// The commands of the tree's menus, the right-drag menu and the delete variants.
constexpr UINT kFirstTreeCommand = 32950;
// Both ends of a command range are inclusive, so 32950 and 32975 themselves reach the handlers.
constexpr UINT kLastTreeCommand = 32975;

// The ids a tree root can have: 1 to 254, and anything above 255 that fits 16 bits. The lookup,
// attach, selection and selection-change paths all rely on this test.
bool IsTreeServerId(std::uint16_t id)
{
    return id != 0 && id != kNoServer;
}

// Gives nullptr for an id that is no tree server, when there is no registry, or when the registry
// does not answer a server. Callers must test the result, because a root can still be in the tree
// after its server has gone.
CKezDbServer* FindConnectedServer(std::uint16_t id)
{
    if (!IsTreeServerId(id))
        return nullptr;
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    return servers ? servers->GetServer(id) : nullptr;
}

// Finds the id by the server's display name. It gives 0 for a null server or a missing registry,
// and 0 is refused by IsTreeServerId, so PostAttachServer needs no separate test for these cases.
std::uint16_t ServerIdOf(CKezDbServer* server)
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    if (!servers || !server)
        return 0;
    // Takes the registry's lock itself.
    return servers->GetServerIdByName(CKezDbServerBase::GetDisplayName(server));
}

// Whether the server is redirected, and the first field of its cluster state (0xFFFF when
// the client library gives none).
bool IsServerRedirected(const CKezDbI& server, std::uint16_t& firstField)
{
    CVDBConstants::CLUSTER_STATE state;
    // The three fields are preset to 0xFFFF so that a state the call leaves unfilled can be told
    // from a real one; RootImageOf then falls through to the plain server image.
    state.firstRole = static_cast<std::int16_t>(0xFFFF);
    state.secondRole = static_cast<std::int16_t>(0xFFFF);
    state.linkState = static_cast<std::int16_t>(0xFFFF);
    const bool redirected = server.IsRedirected(&state);
    firstField = static_cast<std::uint16_t>(state.firstRole);
    return redirected;
}

// Only 3 and 4 choose a redirected image. Any other value, including the 0xFFFF preset, gives the
// plain server image.
int RootImageOf(std::uint16_t firstField)
{
    if (firstField == 3)
        return CVExploreViewServersAndFolders::kImageServerRedirectedMain;
    if (firstField == 4)
        return CVExploreViewServersAndFolders::kImageServerRedirectedReplication;
    return CVExploreViewServersAndFolders::kImageServer;
}

// Orders rows by UUID alone. RefreshItem depends on this: it looks rows up with a key that carries
// nothing but the UUID, and two rows of the same object count as duplicates.
bool RowLess(const CRowFiles* a, const CRowFiles* b)
{
    return a->GetUUID() < b->GetUUID();
}

// The column can be present with an unset date, since EnumChildren adds it to every row it makes,
// so both tests are needed.
bool HasExpiration(const CRowFiles& row)
{
    return row.HasColumn(CRowFiles::eColExpirationDate) && row.GetExpirationDate().IsSet();
}

} // namespace

IMPLEMENT_DYNCREATE(CVExploreViewServersAndFolders, "CVExploreViewServersAndFolders", CView)

BEGIN_MESSAGE_MAP(CVExploreViewServersAndFolders, CResizableFormView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_NOTIFY(TVN_ITEMEXPANDING, CVExploreViewServersAndFolders::IDC_TC_SERVERS_AND_FOLDERS,
          &CVExploreViewServersAndFolders::OnItemExpandingTcServersAndFolders)
ON_NOTIFY(TVN_SELCHANGED, CVExploreViewServersAndFolders::IDC_TC_SERVERS_AND_FOLDERS,
          &CVExploreViewServersAndFolders::OnSelchangedTcServersAndFolders)
ON_NOTIFY(TVN_DELETEITEM, CVExploreViewServersAndFolders::IDC_TC_SERVERS_AND_FOLDERS,
          &CVExploreViewServersAndFolders::OnDeleteitemTcServersAndFolders)
ON_NOTIFY(NM_CLICK, CVExploreViewServersAndFolders::IDC_TC_SERVERS_AND_FOLDERS,
          &CVExploreViewServersAndFolders::OnClickTcServersFolders)
ON_NOTIFY(NM_RCLICK, CVExploreViewServersAndFolders::IDC_TC_SERVERS_AND_FOLDERS,
          &CVExploreViewServersAndFolders::OnRclickTcServersFolders)
ON_NOTIFY(TVN_BEGINLABELEDIT, CVExploreViewServersAndFolders::IDC_TC_SERVERS_AND_FOLDERS,
          &CVExploreViewServersAndFolders::OnBeginlabeleditTcServersFolders)
// Tree commands
ON_NOTIFY(TVN_ENDLABELEDIT, CVExploreViewServersAndFolders::IDC_TC_SERVERS_AND_FOLDERS,
          &CVExploreViewServersAndFolders::OnEndlabeleditTcServersFolders)
ON_NOTIFY(TVN_BEGINDRAG, CVExploreViewServersAndFolders::IDC_TC_SERVERS_AND_FOLDERS,
          &CVExploreViewServersAndFolders::OnBegindragTcServersFolders)
ON_NOTIFY(TVN_BEGINRDRAG, CVExploreViewServersAndFolders::IDC_TC_SERVERS_AND_FOLDERS,
          &CVExploreViewServersAndFolders::OnBeginrdragTcServersFolders)
ON_COMMAND_RANGE(kFirstTreeCommand, kLastTreeCommand, &CVExploreViewServersAndFolders::OnPopupTcServersAndFolders)
ON_COMMAND_RANGE(32935, 32938, &CVExploreViewServersAndFolders::OnPopupDelete)
ON_COMMAND_RANGE(32865, 32868, &CVExploreViewServersAndFolders::OnPopupTcServersAndFolders)
ON_COMMAND_RANGE(32930, 32934, &CVExploreViewServersAndFolders::OnPopupTcServersAndFoldersRightDrag)
ON_REGISTERED_MESSAGE(CLabelEdit::m_stcuiMessageIdEditLabel, &CVExploreViewServersAndFolders::OnEditLabel)
ON_UPDATE_COMMAND_UI_RANGE(kFirstTreeCommand, kLastTreeCommand, &CVExploreViewServersAndFolders::OnUpdateTreeCommand)
ON_UPDATE_COMMAND_UI_RANGE(32935, 32938, &CVExploreViewServersAndFolders::OnUpdateTreeCommand)
ON_UPDATE_COMMAND_UI_RANGE(32865, 32868, &CVExploreViewServersAndFolders::OnUpdateTreeCommand)
ON_UPDATE_COMMAND_UI_RANGE(32930, 32934, &CVExploreViewServersAndFolders::OnUpdateTreeCommand)
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CVExploreViewServersAndFolders::OnAttachServerMessage)
ON_REGISTERED_MESSAGE(IVUpdateInDBEngineReceiverWin::m_stcuiNewMessageId,
                      &CVExploreViewServersAndFolders::OnUpdateInDBEngine)
ON_REGISTERED_MESSAGE(CVCheckServerHealthThread::m_stcuiMessage,
                      &CVExploreViewServersAndFolders::OnCheckServerHealthMessage)
ON_WM_TIMER()
END_MESSAGE_MAP()

CVExploreViewServersAndFolders::CVExploreViewServersAndFolders()
    : CVViewWithNoScrollbarsWithMasterFrameBase(IDD), CKezDbServerList(true, true), m_updateReceiver(m_hWnd, this),
      m_uiThread(std::this_thread::get_id())
{
}

CVExploreViewServersAndFolders::~CVExploreViewServersAndFolders() = default;

// ---- Creation and destruction ----

int CVExploreViewServersAndFolders::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CResizableFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The constructor may have run on another thread than the one that creates the window. The
    // window's messages arrive on the creating thread, so IsUiThread has to compare with this one.
    m_uiThread = std::this_thread::get_id();
    // TVS_EDITLABELS is what makes the control send the label-edit notifications in the message
    // map. TVS_SHOWSELALWAYS keeps the current folder visible while the list has the focus.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                        TVS_EDITLABELS | TVS_SHOWSELALWAYS | TVS_TRACKSELECT;
    const RECT rect{0, 0, kFormWidth, kFormHeight};
    // The tree is created in code with the size the form has before any resizing. Answering -1
    // makes the creation of the view's own window fail, so no later method meets a view without
    // its tree.
    if (!m_TcServersAndFolders.Create(L"SysTreeView32", nullptr, style, rect, this, IDC_TC_SERVERS_AND_FOLDERS))
        return -1;
    return 0;
}

void CVExploreViewServersAndFolders::OnInitialUpdate()
{
    CVViewWithNoScrollbarsWithMasterFrameBase::OnInitialUpdate();
    // A tree made without the application (a frame on its own) has no icons.
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        m_TcServersAndFolders.SetImageList(app->GetCImageListOfTreeIcons(), TVSIL_NORMAL);
    // Ties the tree to both corners, so it grows and shrinks with the form.
    AddAnchor(&m_TcServersAndFolders, TOP_LEFT, BOTTOM_RIGHT);
    // The tree keeps a copy of the prototype.
    const CVDropTargetTcServersAndFolders prototype;
    m_bDropTargetRegistered = RegisterDropTarget(&m_TcServersAndFolders, prototype);
    // A failed registration is reported but not fatal: the tree goes on working without being a
    // drop target, and OnDestroy skips the revocation.
    if (!m_bDropTargetRegistered)
        AfxMessageBox(L"CVExploreViewServersAndFolders::OnInitDialog: m_TcServersAndFolders could not be "
                      L"registered as a valid drop-target!");
}

// Takes the tree down while the control still exists, as WM_DESTROY reaches a parent before its
// child windows are destroyed. The rows are freed by the TVN_DELETEITEM handler, so the items must
// be deleted before the base class finishes the destruction.
void CVExploreViewServersAndFolders::OnDestroy()
{
    if (m_bDropTargetRegistered)
        RevokeDropTarget(&m_TcServersAndFolders);
    m_bDropTargetRegistered = false;
    // The servers are detached before the tree is emptied, so that receivers, health threads, list
    // and address bar are dealt with while the roots can still be found.
    DetachAllServers();
    // Whatever is left (servers gone from the registry meanwhile) goes with its rows.
    m_TcServersAndFolders.DeleteAllItems();
    // Deals with receivers that no detach has removed. The loop runs over a copy, so it does not
    // depend on the member staying unchanged during the calls.
    for (std::uint16_t id : std::set<std::uint16_t>(m_setReceiverServers))
        if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp())
            app->RemoveUpdateInDBEngineReceiver(id, &m_updateReceiver);
    m_setReceiverServers.clear();
    CResizableFormView::OnDestroy();
}

// ---- Attaching and detaching ----

LRESULT CVExploreViewServersAndFolders::OnAttachServerMessage(WPARAM wParam, LPARAM lParam)
{
    return OnMsgAttachServer(wParam, lParam);
}

// Attaches a server in this order: root item, change receiver, health thread, blink timer. The
// root comes first because changes and health results are applied through the index, which finds
// nothing before the root is filed. False means that there was no server or no usable id.
bool CVExploreViewServersAndFolders::PostAttachServer(CKezDbServer* server, bool select)
{
    if (!server)
        return false;
    const std::uint16_t id = ServerIdOf(server);
    if (!IsTreeServerId(id))
        return false;
    AddServerRoot(id, select);
    // The set records for which servers the receiver is registered, so attaching a server again
    // does not register it twice. An id enters the set only when the registration succeeded; after
    // a failure the next attach tries again.
    if (m_setReceiverServers.count(id) == 0) {
        CKezDbManagerShellApp* app = GetKezDbManagerShellApp();
        if (app && app->AddUpdateInDBEngineReceiver(id, &m_updateReceiver, true, nullptr, true))
            m_setReceiverServers.insert(id);
    }
    // The health display (its thread's messages and the blink timer) comes with the thread.
    kez::explore::GetTreeHealthThreads().Start(id, m_hWnd);
    // Setting a timer with an id already in use on the window replaces it, so one timer serves all
    // servers however many are attached.
    SetTimer(kBlinkTimer, kBlinkMs);
    return true;
}

// Undoes PostAttachServer, stopping the sources of messages first and deleting the items last.
// Whether another server should be selected or all are being detached makes no difference here, so
// both flags are ignored.
bool CVExploreViewServersAndFolders::PreDetachServer(CKezDbServer* server, bool /*selectOther*/, bool /*detachingAll*/)
{
    if (!server)
        return false;
    const std::uint16_t id = ServerIdOf(server);
    // The erase tells whether the receiver was registered at all, so a server whose registration
    // failed is not removed from the application.
    if (m_setReceiverServers.erase(id) != 0)
        if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp())
            app->RemoveUpdateInDBEngineReceiver(id, &m_updateReceiver);
    kez::explore::GetTreeHealthThreads().StopAndRemove(id);
    const bool shown = id == m_usCurrentServer;
    // The current server and folder are reset before the items go. OnDeleteitemTcServersAndFolders
    // then has nothing to adjust for them, and a selection change that the deletion causes starts
    // from an empty state.
    if (shown) {
        m_usCurrentServer = 0;
        m_uuidCurrentFolder.Clear();
    }
    ClearServerInList(id);
    if (auto* addresses = CVExploreToolBarServersAndFolders::Get(GetExploreFrame()))
        addresses->RemoveServerAddresses(id);
    // Deleting the root deletes the whole subtree, with one delete notification for each item, and
    // that handler unfiles and frees every row. Redrawing is off meanwhile, so a large server does
    // not flicker away item by item.
    if (HTREEITEM root = GetItemOfServerAndUUID(id, CUUID())) {
        m_TcServersAndFolders.SetRedraw(FALSE);
        m_TcServersAndFolders.DeleteItem(root);
        m_TcServersAndFolders.SetRedraw(TRUE);
        m_TcServersAndFolders.Invalidate(TRUE);
    }
    // Items filed without a root (none normally) must not outlive the server.
    std::vector<HTREEITEM> left;
    {
        // The handles are only collected under the lock and deleted after it is released.
        // DeleteItem leads to UnfileItem, which takes the same non-recursive mutex and erases from
        // the map being walked, so deleting inside this loop would deadlock.
        std::lock_guard<std::mutex> guard(m_indexLock);
        auto found = m_mapIndex.find(id);
        if (found != m_mapIndex.end())
            for (const auto& entry : found->second)
                left.push_back(entry.second);
    }
    for (HTREEITEM item : left)
        m_TcServersAndFolders.DeleteItem(item);
    return true;
}

// Inserts the root, loads its first level and selects it or just lists it in the address bar. It
// does nothing when the server is no longer registered.
void CVExploreViewServersAndFolders::AddServerRoot(std::uint16_t serverId, bool select)
{
    CKezDbServer* server = FindConnectedServer(serverId);
    if (!server)
        return;
    m_TcServersAndFolders.SetRedraw(FALSE);
    // The first server in an empty tree is selected even if the caller did not ask for it, so the
    // list has something to show.
    if (!select && m_TcServersAndFolders.GetCount() == 0)
        select = true;
    const bool hasChildren = server->ExistSubFolderProject(CUUID(), -1);
    HTREEITEM root = InsertTreeItem(TVI_ROOT, serverId, CUUID(), CKezDbServerBase::GetDisplayName(server),
                                    CRowFiles::kTypeProject, hasChildren, false);
    // The first level is loaded before expanding, so the expansion finds its children in place.
    // From SetRedraw(FALSE) to SetRedraw(TRUE) there is no return; one added here would leave the
    // tree frozen.
    if (root) {
        RefreshItemCompletely(root, true, false);
        if (select)
            m_TcServersAndFolders.Expand(root, TVE_EXPAND);
    }
    m_TcServersAndFolders.SetRedraw(TRUE);
    if (!root)
        return;
    // With a selection the address is added by the selection-change handler, so only the
    // unselected case adds it here, without making it the current one.
    if (select) {
        SelectFolderOrProject(serverId, CUUID(), nullptr, CUUID());
    } else if (auto* addresses = CVExploreToolBarServersAndFolders::Get(GetExploreFrame())) {
        addresses->AddAddress(server, CUUID(), false);
    }
}

// ---- Items ----

void CVExploreViewServersAndFolders::FileItem(std::uint16_t serverId, const CUUID& uuid, HTREEITEM item)
{
    // The guard is needed although items change on the user-interface thread only: IsWanted reads
    // the index from other threads.
    std::lock_guard<std::mutex> guard(m_indexLock);
    m_mapIndex[serverId][uuid] = item;
}

// Takes the item out of the index only if it is still the one filed. This handles the delete
// notification for an item that another has replaced.
void CVExploreViewServersAndFolders::UnfileItem(std::uint16_t serverId, const CUUID& uuid, HTREEITEM item)
{
    std::lock_guard<std::mutex> guard(m_indexLock);
    auto server = m_mapIndex.find(serverId);
    if (server == m_mapIndex.end())
        return;
    auto found = server->second.find(uuid);
    // A newer item of the same object stays filed.
    if (found != server->second.end() && found->second == item)
        server->second.erase(found);
    // A server's map is dropped with its last item, so GetIndexedServerCount counts just the
    // servers that have items.
    if (server->second.empty())
        m_mapIndex.erase(server);
}

// Gives nullptr when the object is not loaded in the tree, which does not mean that it is missing
// on the server. The null UUID gives the server's root. It takes m_indexLock itself, so it must
// not be called with that lock held.
HTREEITEM CVExploreViewServersAndFolders::GetItemOfServerAndUUID(std::uint16_t serverId, const CUUID& uuid) const
{
    std::lock_guard<std::mutex> guard(m_indexLock);
    auto server = m_mapIndex.find(serverId);
    if (server == m_mapIndex.end())
        return nullptr;
    auto found = server->second.find(uuid);
    return found != server->second.end() ? found->second : nullptr;
}

std::size_t CVExploreViewServersAndFolders::GetIndexedServerCount() const
{
    std::lock_guard<std::mutex> guard(m_indexLock);
    return m_mapIndex.size();
}

std::size_t CVExploreViewServersAndFolders::GetIndexedItemCount(std::uint16_t serverId) const
{
    std::lock_guard<std::mutex> guard(m_indexLock);
    auto server = m_mapIndex.find(serverId);
    return server != m_mapIndex.end() ? server->second.size() : 0;
}

// The row stays owned by the item: the pointer is valid until the item is deleted and must not be
// freed by the caller. Null and TVI_ROOT are accepted, so the results of GetParentItem and HitTest
// can be passed in unchecked.
CRowFiles* CVExploreViewServersAndFolders::GetItemRow(HTREEITEM item) const
{
    if (!item || item == TVI_ROOT)
        return nullptr;
    return reinterpret_cast<CRowFiles*>(m_TcServersAndFolders.GetItemData(item));
}

// Makes the row, inserts the item as the parent's last child and files it. An item already filed
// for the same object is deleted, so an object has one item at a time. Sorting is left to the
// caller, which can insert many items and sort once. It gives nullptr when the control refuses the
// item.
HTREEITEM CVExploreViewServersAndFolders::InsertTreeItem(HTREEITEM parent, std::uint16_t serverId, const CUUID& uuid,
                                                         const std::wstring& name, unsigned short type,
                                                         bool hasChildren, bool hasExpiration)
{
    // The unique_ptr holds the row until the control has taken the item, so a failed insertion
    // frees it.
    auto row = std::make_unique<CRowFiles>(serverId, uuid, name, type, 0, false);
    // The date 1 only marks the row as expiring, which is all HasExpiration looks at here; the
    // true date is not passed in. ApplyChangedObject writes a real date when a change brings one.
    if (hasExpiration)
        row->SetOrAddExpirationDate(CTimeVQZA(1));

    TVINSERTSTRUCT insert;
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    insert.item.cChildren = hasChildren ? 1 : 0;
    insert.item.lParam = reinterpret_cast<LPARAM>(row.get());

    std::wstring text;
    bool redirected = false;
    // Everything but a server's root takes this branch. Folder and project images lie in pairs,
    // with the selected one directly after the normal one, and the expiring pairs sit at a fixed
    // offset.
    if (!uuid.IsNull() || serverId == 0) {
        text = name;
        int image = type == CRowFiles::kTypeFolder ? kImageFolder : kImageProject;
        if (hasExpiration)
            image += kImageExpirationOffset;
        insert.item.iImage = image;
        insert.item.iSelectedImage = image + 1;
    } else {
        std::uint16_t firstField = 0xFFFF;
        if (CKezDbServer* server = FindConnectedServer(serverId))
            redirected = IsServerRedirected(*server, firstField);
        insert.item.iImage = RootImageOf(firstField);
        insert.item.iSelectedImage = insert.item.iImage;
        // The id in front tells servers with similar names apart: id 3 with the name Main shows as
        // "3 - Main". The row keeps the plain name.
        text = std::to_wstring(serverId) + L" - " + name;
    }
    // The control gets a pointer into text, so text has to live until InsertItem returns.
    insert.item.pszText = text.data();

    HTREEITEM item = m_TcServersAndFolders.InsertItem(&insert);
    if (!item)
        return nullptr;
    // From here the item owns the row, and OnDeleteitemTcServersAndFolders deletes it.
    row.release();

    if (CAutoLoginServersAccess::GetInstalled())
        m_TcServersAndFolders.SetItemColor(item, GetServerTextColor(serverId));

    // The old item must be looked up before the new one is filed, or the lookup would find the new
    // item and delete it. Deleting the old one also unfiles it, and the new handle is then entered
    // under the same key.
    if (HTREEITEM old = GetItemOfServerAndUUID(serverId, uuid))
        DeleteItemWithChildrenAdaptForParent(old);
    FileItem(serverId, uuid, item);

    // This has to follow FileItem, because ChangeRedirectedIndicator finds the root through the
    // index.
    if (redirected)
        ChangeRedirectedIndicator(FindConnectedServer(serverId));
    return item;
}

// Looks the server up in the auto-login list and gives the colour of its entry. It gives 0, which
// is black, when the server is not connected, there is no list, no key can be formed or no entry
// matches.
COLORREF CVExploreViewServersAndFolders::GetServerTextColor(std::uint16_t serverId)
{
    CKezDbServer* server = FindConnectedServer(serverId);
    const CAutoLoginServersAccess* list = CAutoLoginServersAccess::GetInstalled();
    if (!server || !list)
        return 0;
    // The names are compared through the keys that GetKey forms from them, on both sides, and not
    // as they are displayed.
    std::wstring key;
    if (!CAutoLoginServers::GetKey(CKezDbServerBase::GetDisplayName(server), key, false))
        return 0;
    COLORREF color = 0;
    bool found = false;
    // The callback returns nothing and so cannot end the walk; found makes the first matching
    // entry win.
    list->ForEachServer([&](const CRowServer& row) {
        std::wstring rowKey;
        if (!found && CAutoLoginServers::GetKey(row.GetServer(), rowKey, false) && rowKey == key) {
            color = static_cast<COLORREF>(CAutoLoginServers::GetTextColor(row));
            found = true;
        }
    });
    return color;
}

// Colours the root by its present redirection state, with the redirected colour taking precedence
// over the server's own text colour. The root's image is left as it was chosen at insertion. False
// means that the server or its root could not be found.
bool CVExploreViewServersAndFolders::ChangeRedirectedIndicator(CKezDbServer* server)
{
    if (!server)
        return false;
    const std::uint16_t id = ServerIdOf(server);
    if (id == 0)
        return false;
    HTREEITEM root = GetItemOfServerAndUUID(id, CUUID());
    if (!root)
        return false;
    std::uint16_t firstField = 0xFFFF;
    const COLORREF color = IsServerRedirected(*server, firstField) ? kRedirectedColor : GetServerTextColor(id);
    m_TcServersAndFolders.SetItemColor(root, color);
    m_TcServersAndFolders.Invalidate(TRUE);
    m_TcServersAndFolders.UpdateWindow();
    return true;
}

// Searches the top level for the server's root and colours its whole subtree. An item there
// without a row, or with a UUID that is not null, breaks the rule that roots are servers; it is
// reported and passed over.
void CVExploreViewServersAndFolders::SetColorOfServerItems(std::uint16_t serverId, COLORREF color, bool redraw)
{
    for (HTREEITEM item = m_TcServersAndFolders.GetRootItem(); item;
         item = m_TcServersAndFolders.GetNextSiblingItem(item)) {
        const CRowFiles* row = GetItemRow(item);
        if (!row || !row->GetUUID().IsNull()) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            continue;
        }
        if (row->GetServerIndex() == serverId) {
            SetColorOfItemAndChildren(item, color, redraw);
            return;
        }
    }
}

void CVExploreViewServersAndFolders::SetColorOfItemAndChildren(HTREEITEM item, COLORREF color, bool redraw)
{
    if (!item)
        return;
    m_TcServersAndFolders.SetItemColor(item, color);
    HTREEITEM current = nullptr;
    while (HTREEITEM next = CVTreeCtrlEx::GetNextItemInSubtree(m_TcServersAndFolders, item, current, true))
        m_TcServersAndFolders.SetItemColor(next, color);
    // The repaint is done once after the whole subtree has been coloured. A caller that colours
    // several servers can pass false and repaint itself.
    if (redraw) {
        m_TcServersAndFolders.Invalidate(TRUE);
        m_TcServersAndFolders.UpdateWindow();
    }
}

// The tree's sort callback; both parameters are the row pointers stored in the items. An item
// without a row sorts first. Names are compared without regard to case, so "Docs" and "docs" are
// equal here and their UUIDs decide, which keeps the order the same from one sort to the next.
int CVExploreViewServersAndFolders::CompareFolderRowsByName(LPARAM lParam1, LPARAM lParam2, LPARAM)
{
    const auto* a = reinterpret_cast<const CRowFiles*>(lParam1);
    const auto* b = reinterpret_cast<const CRowFiles*>(lParam2);
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    const std::wstring na = kez::utils::CaseFold(a->GetName().GetText());
    const std::wstring nb = kez::utils::CaseFold(b->GetName().GetText());
    if (na != nb)
        return na < nb ? -1 : 1;
    if (a->GetUUID() != b->GetUUID())
        return a->GetUUID() < b->GetUUID() ? -1 : 1;
    return 0;
}

void CVExploreViewServersAndFolders::DoSortChildrenOfItemOfTcServersAndFolders(HTREEITEM item)
{
    TVSORTCB sort;
    sort.hParent = item;
    sort.lpfnCompare = &CompareFolderRowsByName;
    m_TcServersAndFolders.SortChildrenCB(&sort);
}

// Takes the expand button away when the server reports nothing below the item; it never adds one.
// Without a session the answer is unknown and the button stays. A null item is accepted, which
// happens when a root was deleted and there is no parent.
void CVExploreViewServersAndFolders::CheckAndSetHasChildren(HTREEITEM item)
{
    const CRowFiles* row = GetItemRow(item);
    if (!row)
        return;
    bool hasChildren = true;
    {
        // The inner block gives the session back before the tree is touched.
        CVAcquireExecuteSession session(
            row->GetServerIndex(), L"CVExploreViewServersAndFolders::CheckAndSetHasChildren: ExistSubFolderProject",
            nullptr);
        if (!session.GetSession())
            return;
        hasChildren = session.GetSession()->ExistSubFolderProject(row->GetUUID(), -1);
    }
    if (!hasChildren)
        CVTreeCtrlEx::SetItemHasChildren(m_TcServersAndFolders, item, false);
}

void CVExploreViewServersAndFolders::DeleteItemWithChildrenAdaptForParent(HTREEITEM item)
{
    if (!item)
        return;
    // The parent has to be read first, because the handle is invalid once the item is deleted.
    HTREEITEM parent = m_TcServersAndFolders.GetParentItem(item);
    m_TcServersAndFolders.DeleteItem(item);
    CheckAndSetHasChildren(parent);
}

// ---- Loading ----

int CVExploreViewServersAndFolders::EnumChildren(CKezDbI& session, const CUUID& parent, std::uint16_t serverId,
                                                 RowSet& rows)
{
    const CKezDbI::EnumTreeFunction callback = [&rows, serverId](const char*, const VDBFD* record, void*) {
        if (!record)
            return true;
        auto row = std::make_unique<CRowFiles>(serverId, record->uuid, kez::utils::Utf8ToWide(record->name),
                                               record->type, record->size, false);
        // An expiration counts only if the record says the field is present and its value is at
        // least 1. A record with the flag set and the value 0 gets an unset date, as one without
        // the flag does.
        const bool expires = (record->mask & VDBFD::ePresentDateExpiration) != 0 && record->dateExpiration >= 1;
        row->SetOrAddExpirationDate(CTimeVQZA(expires ? record->dateExpiration : 0));
        // If the set already has a row with this UUID, the insertion fails and the unique_ptr
        // frees the duplicate. Only an accepted row is released to the set.
        if (rows.insert(row.get()).second)
            row.release();
        return true;
    };
    return session.EnumTree(parent, callback, nullptr, kEnumRequest, kEnumFoldersAndProjects, 0, nullptr);
}

// Brings the loaded children of item in line with the server: items no longer there are deleted,
// new ones inserted, the others kept with their subtrees and expansion. The answer is whether any
// child is left; it is false too when the enumeration fails or a child has no row.
bool CVExploreViewServersAndFolders::RefreshItem(HTREEITEM item, const CUUID& uuid, CKezDbServerBase* server,
                                                 std::uint16_t serverId, bool sort)
{
    RowSet rows(&RowLess);
    // Frees the rows on every way out. It is declared after rows and so destroyed before it, while
    // the set still exists. InsertTreeItem makes its own row for each item, so nothing in the tree
    // refers to these.
    struct SFree
    {
        RowSet& rows;
        ~SFree()
        {
            for (CRowFiles* row : rows)
                delete row;
        }
    } freeRows{rows};
    if (!server || EnumChildren(*server, uuid, serverId, rows) == -1)
        return false;

    bool changed = false;
    int count = 0;
    // Vanished children are noted and deleted after the walk, since GetNextSiblingItem needs a
    // handle that is still valid.
    std::vector<HTREEITEM> gone;
    for (HTREEITEM child = m_TcServersAndFolders.GetChildItem(item); child;
         child = m_TcServersAndFolders.GetNextSiblingItem(child)) {
        const CRowFiles* row = GetItemRow(child);
        if (!row)
            return false;
        ++count;
        // A key for the lookup only: RowLess compares UUIDs, so name, type and size can stay
        // empty.
        CRowFiles key(serverId, row->GetUUID(), std::wstring(), 0, 0, false);
        auto found = rows.find(&key);
        if (found == rows.end()) {
            gone.push_back(child);
            changed = true;
        } else if ((*found)->GetName().GetText() != row->GetName().GetText()) {
            changed = true;
        }
    }
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
        m_TcServersAndFolders.DeleteItem(*it);
        --count;
    }
    for (const CRowFiles* row : rows) {
        // An object that already has an item is left in place, wherever in this server's tree it
        // is. Inserting it again would delete that item and its loaded subtree.
        if (GetItemOfServerAndUUID(serverId, row->GetUUID()))
            continue;
        if (InsertTreeItem(item, serverId, row->GetUUID(), row->GetName().GetText(), row->GetType(),
                           row->GetSizeAndType().m_ui64Size > 0, HasExpiration(*row))) {
            ++count;
            changed = true;
        }
    }
    // Inserted items were appended at the end, so a change needs a sort. For example, children A
    // and C with a new B stand as A, C, B until here.
    if ((changed || sort) && count != 0)
        DoSortChildrenOfItemOfTcServersAndFolders(item);
    return count > 0;
}

// With force, the children are loaded whatever the state of the item. Without it, an item that is
// neither loaded nor expanded only has its expand button set right, so a refresh of the tree does
// not load branches nobody has opened.
void CVExploreViewServersAndFolders::RefreshItemCompletely(HTREEITEM item, bool force, bool sort)
{
    const CRowFiles* row = GetItemRow(item);
    if (!row)
        return;
    const std::uint16_t serverId = row->GetServerIndex();
    CKezDbServer* server = FindConnectedServer(serverId);
    if (!server)
        return;
    const CUUID uuid = row->GetUUID();
    // Read before the refresh, which may itself add the first child and so change the answer.
    const bool loaded = m_TcServersAndFolders.GetChildItem(item) != nullptr;
    const bool expanded = (m_TcServersAndFolders.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    if (!force && !loaded && !expanded) {
        const bool hasChildren = server->ExistSubFolderProject(uuid, -1);
        CVTreeCtrlEx::SetItemHasChildren(m_TcServersAndFolders, item, hasChildren);
        if (!hasChildren)
            m_TcServersAndFolders.Expand(item, TVE_COLLAPSE);
        return;
    }
    if (RefreshItem(item, uuid, server, serverId, sort)) {
        if (!loaded && force)
            CVTreeCtrlEx::SetItemHasChildren(m_TcServersAndFolders, item, true);
    } else if (m_TcServersAndFolders.GetChildItem(item) == nullptr) {
        CVTreeCtrlEx::SetItemHasChildren(m_TcServersAndFolders, item, false);
        m_TcServersAndFolders.Expand(item, TVE_COLLAPSE);
    }
}

// Without completely, this loads and opens one level; with it, the whole subtree. It returns early
// for an item that is already expanded, has no button or, unless forced, already has its children
// in the tree.
void CVExploreViewServersAndFolders::ExpandItem(HTREEITEM item, bool completely, bool force)
{
    if (!item)
        return;
    CPersistentWaitCursor wait;
    // Being expanded ends only the one-level case: below an expanded item there may still be
    // closed branches for the complete one.
    const bool expanded = (m_TcServersAndFolders.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    if (!completely && expanded)
        return;
    if (!m_TcServersAndFolders.ItemHasChildren(item))
        return;
    if (!force && m_TcServersAndFolders.GetChildItem(item))
        return;
    m_TcServersAndFolders.SetRedraw(FALSE);
    if (!completely) {
        if (!force)
            RefreshItemCompletely(item, true, false);
        m_TcServersAndFolders.Expand(item, TVE_EXPAND);
    } else {
        RefreshIntern(item);
    }
    m_TcServersAndFolders.SetRedraw(TRUE);
}

// Opens the item and everything below it, depth first, loading each level that is not there yet.
// Every unloaded container costs a query to the server, so this can take long on a large tree.
void CVExploreViewServersAndFolders::RefreshIntern(HTREEITEM item)
{
    if (!item)
        return;
    if (m_TcServersAndFolders.ItemHasChildren(item) && !m_TcServersAndFolders.GetChildItem(item))
        RefreshItemCompletely(item, true, false);
    m_TcServersAndFolders.Expand(item, TVE_EXPAND);
    for (HTREEITEM child = m_TcServersAndFolders.GetChildItem(item); child;
         child = m_TcServersAndFolders.GetNextSiblingItem(child))
        RefreshIntern(child);
}

void CVExploreViewServersAndFolders::Refresh()
{
    for (HTREEITEM root = m_TcServersAndFolders.GetRootItem(); root;
         root = m_TcServersAndFolders.GetNextSiblingItem(root))
        RefreshRecursive(root);
}

// The item is refreshed and sorted before its children are walked. Refreshing a child changes only
// what is below that child, so its handle is still good for finding the next sibling.
void CVExploreViewServersAndFolders::RefreshRecursive(HTREEITEM item)
{
    RefreshItemCompletely(item, false, true);
    for (HTREEITEM child = m_TcServersAndFolders.GetChildItem(item); child;
         child = m_TcServersAndFolders.GetNextSiblingItem(child))
        RefreshRecursive(child);
}

// ---- Selection ----

CVExploreFrame* CVExploreViewServersAndFolders::GetExploreFrame()
{
    return GetMasterFrame();
}

// Makes the folder current and has the object selected in the list. A folder not yet in the tree
// is reached by climbing its parents on the server up to an item that is loaded, then expanding
// down again. notFound, if given, is set when the folder cannot be reached; other failures only
// answer false.
bool CVExploreViewServersAndFolders::SelectFolderOrProject(std::uint16_t serverId, const CUUID& folder, bool* notFound,
                                                           const CUUID& objectToSelect)
{
    if (!IsTreeServerId(serverId))
        return false;
    if (notFound)
        *notFound = false;
    // The folder is already shown, so no selection change would come to load the list; only the
    // object in it is selected.
    if (serverId == m_usCurrentServer && folder == m_uuidCurrentFolder && GetItemOfServerAndUUID(serverId, folder))
        return SelectObjectInList(objectToSelect);
    CKezDbServer* server = FindConnectedServer(serverId);
    if (!server) {
        KEZ_REPORT_ERROR(KezDebug::eGeneralError, L"The server is not connected.", true);
        return false;
    }
    // This must be set before SelectItem: the selection-change notification arrives during that
    // call, and its handler reads the member and clears it.
    m_uuidObjectToSelect = objectToSelect;

    if (HTREEITEM item = GetItemOfServerAndUUID(serverId, folder)) {
        HTREEITEM parent = m_TcServersAndFolders.GetParentItem(item);
        if (parent && !(m_TcServersAndFolders.GetItemState(parent, TVIS_EXPANDED) & TVIS_EXPANDED))
            m_TcServersAndFolders.Expand(parent, TVE_EXPAND);
        m_TcServersAndFolders.SelectItem(item);
        return true;
    }

    // Holds the folder and its unloaded ancestors, deepest first. With C in B in A at the top
    // level and only the root loaded, it becomes C, B, A; the root's refresh then brings A,
    // expanding A brings B, and expanding B brings C.
    std::vector<CUUID> climbed{folder};
    CUUID uuid = folder;
    // A cycle of parents can never end the climb: the depth of a real path is bounded.
    constexpr std::size_t kMaxDepth = 10000;
    while (climbed.size() <= kMaxDepth) {
        const CUUID parent = server->GetParentFolder(uuid, true);
        if (parent.IsNull()) {
            // The top level: its item is the root, filed under the null UUID.
            HTREEITEM root = GetItemOfServerAndUUID(serverId, CUUID());
            // A null parent can mean a folder at the top level or one the server does not know. A
            // name that is not empty tells that it exists.
            const bool exists = root && !server->GetName(uuid).empty();
            if (!exists) {
                if (notFound)
                    *notFound = true;
                // The pending object is dropped on failure; otherwise the next selection the user
                // makes would try to select it in a different folder.
                m_uuidObjectToSelect.Clear();
                return false;
            }
            RefreshItemCompletely(root, true, false);
            break;
        }
        if (HTREEITEM parentItem = GetItemOfServerAndUUID(serverId, parent)) {
            // The nearest loaded ancestor is read again, because the child sought may be newer
            // than its loaded children.
            RefreshItemCompletely(parentItem, true, false);
            break;
        }
        climbed.push_back(parent);
        uuid = parent;
    }
    // The climb ended by its limit and not by a break, so no loaded ancestor was found.
    if (climbed.size() > kMaxDepth) {
        m_uuidObjectToSelect.Clear();
        return false;
    }
    // From the top down: each expansion loads the next level.
    for (auto it = climbed.rbegin(); it != climbed.rend(); ++it) {
        // A level that did not load ends the descent; the lookup of the target below then reports
        // the failure.
        HTREEITEM item = GetItemOfServerAndUUID(serverId, *it);
        if (!item)
            break;
        // The folder itself is selected but not opened, so only its ancestors are expanded.
        if (*it != folder)
            m_TcServersAndFolders.Expand(item, TVE_EXPAND);
    }
    HTREEITEM target = GetItemOfServerAndUUID(serverId, folder);
    if (!target) {
        if (notFound)
            *notFound = true;
        m_uuidObjectToSelect.Clear();
        return false;
    }
    if (HTREEITEM parent = m_TcServersAndFolders.GetParentItem(target))
        m_TcServersAndFolders.Expand(parent, TVE_EXPAND);
    m_TcServersAndFolders.SelectItem(target);
    return true;
}

// The null UUID as current folder means a server root, which has no parent to go to.
void CVExploreViewServersAndFolders::SelectParentFolder()
{
    HTREEITEM selected = m_TcServersAndFolders.GetSelectedItem();
    if (!selected || m_uuidCurrentFolder.IsNull())
        return;
    const CRowFiles* parentRow = GetItemRow(m_TcServersAndFolders.GetParentItem(selected));
    if (!parentRow)
        return;
    SelectFolderOrProject(parentRow->GetServerIndex(), parentRow->GetUUID(), nullptr, CUUID());
}

// The name comes from the row, so a root gives the plain server name without the id shown in the
// tree. On failure name is left empty. With expected given, another selected object is reported as
// an error and answered with false.
bool CVExploreViewServersAndFolders::GetNameOfSelectedItem(std::wstring& name, const CUUID* expected)
{
    name.clear();
    const CRowFiles* row = GetItemRow(m_TcServersAndFolders.GetSelectedItem());
    if (!row)
        return false;
    if (expected && *expected != row->GetUUID()) {
        KEZ_REPORT_ERROR(KezDebug::eGeneralError, L"The selected item is not the expected object.", true);
        return false;
    }
    name = row->GetName().GetText();
    return true;
}

void CVExploreViewServersAndFolders::OnItemExpandingTcServersAndFolders(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* tree = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    if (m_bMovingItems || !tree || tree->action != TVE_EXPAND)
        return;
    // The children are loaded during this notification, that is, before the control opens the
    // item.
    ExpandItem(tree->itemNew.hItem, false, false);
}

// The point where every selection arrives, by mouse, keyboard or SelectFolderOrProject. It records
// the current server and folder, adds the address, loads missing children and fills the list. An
// item without a usable server id leaves the state unchanged.
void CVExploreViewServersAndFolders::OnSelchangedTcServersAndFolders(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* tree = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    if (m_bMovingItems || !tree || !tree->itemNew.hItem)
        return;
    // While the application closes or logs off, the selection can still change as items go;
    // loading a container then would only start needless work.
    if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        if (main->IsCloseInProgress() || main->IsLogOffInProgress())
            return;
    HTREEITEM item = tree->itemNew.hItem;
    const CRowFiles* row = GetItemRow(item);
    if (!row || !IsTreeServerId(row->GetServerIndex()))
        return;
    m_usCurrentServer = row->GetServerIndex();
    m_uuidCurrentFolder = row->GetUUID();
    if (auto* addresses = CVExploreToolBarServersAndFolders::Get(GetExploreFrame()))
        addresses->AddAddress(FindConnectedServer(m_usCurrentServer), m_uuidCurrentFolder, true);

    // Children are fetched on selection too, so the item's button is right before the user expands
    // it. The short query comes first and its session is given back before the children are
    // loaded.
    if (!m_TcServersAndFolders.GetChildItem(item)) {
        bool hasChildren = false;
        {
            CVAcquireExecuteSession session(
                m_usCurrentServer,
                L"CVExploreViewServersAndFolders::OnSelchangedTcServersAndFolders: CKezDbI::ExistSubFolderProject",
                nullptr);
            if (session.GetSession())
                hasChildren = session.GetSession()->ExistSubFolderProject(m_uuidCurrentFolder, -1);
        }
        if (hasChildren)
            RefreshItemCompletely(item, true, false);
    }
    // The container's add-ons, unless an object of it is to be selected (the list shows that one).
    if (!m_uuidCurrentFolder.IsNull() && m_uuidObjectToSelect.IsNull())
        ShowRowInAddOnsPane(*row);
    // The object is copied and the member cleared before the load, so the request serves one
    // selection only and a nested selection does not see it.
    const CUUID object = m_uuidObjectToSelect;
    m_uuidObjectToSelect.Clear();
    LoadContainerInList(m_usCurrentServer, m_uuidCurrentFolder, row->GetType() == CRowFiles::kTypeFolder, object);
}

// The one place where an item's row is freed. The control sends this for each item of a deleted
// subtree, so the index, the current folder, the context item and the add-ons pane are all cleared
// of the item here, and the row goes last.
void CVExploreViewServersAndFolders::OnDeleteitemTcServersAndFolders(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* tree = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    // A moved subtree's rows go with the items copied to the new place.
    if (!tree || m_bMovingItems)
        return;
    auto* row = reinterpret_cast<CRowFiles*>(tree->itemOld.lParam);
    if (!row)
        return;
    const std::uint16_t serverId = row->GetServerIndex();
    const CUUID uuid = row->GetUUID();
    UnfileItem(serverId, uuid, tree->itemOld.hItem);
    if (m_usCurrentServer != 0 && serverId == m_usCurrentServer) {
        if (uuid.IsNull())
            m_usCurrentServer = 0;
        else if (uuid == m_uuidCurrentFolder)
            m_uuidCurrentFolder.Clear();
    }
    // The item of an open context menu can be deleted by a change notification; without this, a
    // later command would use a dead handle.
    if (m_hContextItem == tree->itemOld.hItem)
        m_hContextItem = nullptr;
    RemoveFromAddOnsPane(serverId, uuid);
    delete row;
}

void CVExploreViewServersAndFolders::OnClickTcServersFolders(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    const QPoint cursor = QCursor::pos();
    CPoint client(cursor.x(), cursor.y());
    m_TcServersAndFolders.ScreenToClient(&client);
    ShowAddOnsOfClickedItem(m_TcServersAndFolders.HitTest(client));
}

// A click on the item already selected brings no selection change, so the add-ons pane is brought
// back to the container here. For any other item, and for a server root, nothing is done.
void CVExploreViewServersAndFolders::ShowAddOnsOfClickedItem(HTREEITEM item)
{
    const CRowFiles* row = GetItemRow(item);
    if (!row || m_uuidCurrentFolder.IsNull() || row->GetUUID() != m_uuidCurrentFolder)
        return;
    if (!ShowRowInAddOnsPane(*row))
        KEZ_REPORT_ERROR(KezDebug::eGeneralError, L"", true);
}

bool CVExploreViewServersAndFolders::ShowRowInAddOnsPane(const CRowFiles& row)
{
    CVExploreFrame* frame = GetExploreFrame();
    if (!frame)
        return false;
    kez::explore::GetAssignedAddOnsView().ShowAddOnsOfRow(frame, row, std::wstring());
    return true;
}

void CVExploreViewServersAndFolders::RemoveFromAddOnsPane(std::uint16_t serverId, const CUUID& uuid)
{
    if (CVExploreFrame* frame = GetExploreFrame())
        kez::explore::GetAssignedAddOnsView().RemoveObject(frame, serverId, uuid);
}

void CVExploreViewServersAndFolders::OnRclickTcServersFolders(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    const QPoint cursor = QCursor::pos();
    CPoint client(cursor.x(), cursor.y());
    m_TcServersAndFolders.ScreenToClient(&client);
    // The item under the cursor is remembered for the menu and need not be the selected one. A
    // click beside the items sets it to null and shows no menu.
    m_hContextItem = m_TcServersAndFolders.HitTest(client);
    if (m_hContextItem)
        ShowPopupMenu(client);
}

// ---- The list's side ----

bool CVExploreViewServersAndFolders::LoadContainerInList(std::uint16_t serverId, const CUUID& folder, bool plainFolder,
                                                         const CUUID& objectToSelect)
{
    CVExploreView* list = CVExploreView::GetFromFrame(GetExploreFrame());
    if (!list)
        return false;
    // The folder kind and the object to select are handed over before LoadInternal, so that they
    // are in place when the load runs.
    list->SetFolderIsPlainFolder(plainFolder);
    list->SetObjectToSelect(objectToSelect);
    list->LoadInternal(serverId, folder, /*fromTree=*/true, /*removeProjectsAndFolders=*/false,
                       /*addProjectsAndFolders=*/false, 4, 4);
    return true;
}

void CVExploreViewServersAndFolders::ClearServerInList(std::uint16_t serverId)
{
    if (CVExploreView* list = CVExploreView::GetFromFrame(GetExploreFrame()))
        list->ClearServer(serverId);
}

bool CVExploreViewServersAndFolders::SelectObjectInList(const CUUID& object)
{
    CVExploreView* list = CVExploreView::GetFromFrame(GetExploreFrame());
    if (!list)
        return false;
    list->SelectObject(object);
    return true;
}

// Passes a change on to the address bar, which needs the server object as well as the UUID. The
// session is taken for the whole call; without one the address bar is left as it is.
void CVExploreViewServersAndFolders::ReactOnFolderChanged(bool renamed, std::uint16_t serverId, const CUUID& uuid)
{
    auto* addresses = CVExploreToolBarServersAndFolders::Get(GetExploreFrame());
    if (!addresses)
        return;
    CKezDbServer* server = nullptr;
    CVAcquireExecuteSession session(serverId,
                                    renamed ? L"CVExploreViewServersAndFolders::OnUpdateInDBEngine: "
                                              L"CVExploreFrame::ReactOnFolderRenamed"
                                            : L"CVExploreViewServersAndFolders::OnUpdateInDBEngine: "
                                              L"CVExploreFrame::ReactOnFolderDeleted",
                                    nullptr, false, &server);
    if (!session.GetSession() || !server)
        return;
    if (renamed)
        addresses->ReactOnFolderRenamed(server, uuid);
    else
        addresses->ReactOnFolderDeleted(server, uuid);
}

// ---- Change notifications ----

bool CVExploreViewServersAndFolders::CVUpdateInDBEngineReceiver::OnNotification(const std::uint16_t& serverId,
                                                                                const SUpdateInDBEngine& item)
{
    // Asked for each change before it is posted as a message, possibly on another thread. A
    // receiver without a view wants nothing.
    return m_pView && m_pView->IsWanted(serverId, item);
}

HTREEITEM CVExploreViewServersAndFolders::GetParentItemOfChange(std::uint16_t serverId, const CUUID& parent,
                                                                const CUUID& object) const
{
    // The top level comes as the null UUID or as the object's own; both name the root.
    if (parent == object)
        return GetItemOfServerAndUUID(serverId, CUUID());
    return GetItemOfServerAndUUID(serverId, parent);
}

// Decides whether a change matters to the loaded part of the tree. It runs twice, as the filter in
// OnNotification and again in OnUpdateInDBEngine, because the tree can change between the two. On
// the user-interface thread it can also act: a collapsed parent gets its expand button here.
bool CVExploreViewServersAndFolders::IsWanted(std::uint16_t serverId, const SUpdateInDBEngine& item)
{
    const std::uint32_t code = item.kind;
    if (code < 100 || code > 129)
        return false;
    CUUID object;
    CUUID parent;
    // The UUID fields differ by code. Creation and removal have the parent first and the object
    // second; a move has the new parent second and the object third; the other changes have the
    // object first.
    switch (code) {
    case kFolderCreated:
    case kFolderRemoved:
        object = item.second;
        parent = item.first;
        break;
    case kFolderMoved:
        object = item.third;
        break;
    case kFolderNameChanged:
    case kFolderPermissionChanged:
    case kFolderCreationDateChanged:
        object = item.first;
        parent = item.second;
        break;
    default:
        object = item.first;
        break;
    }
    if (object.IsNull())
        return false;
    // Away from the user-interface thread only the index is read, under its guard; the
    // handler repeats the test with the items' state.
    const bool ui = IsUiThread();
    switch (code) {
    case kFolderCreated: {
        HTREEITEM parentItem = GetParentItemOfChange(serverId, parent, object);
        if (!parentItem)
            return true;
        // The expansion state may be read on the user-interface thread only, so elsewhere the
        // change is let through for the second test.
        if (!ui)
            return true;
        if (m_TcServersAndFolders.GetItemState(parentItem, TVIS_EXPANDED) & TVIS_EXPANDED)
            return GetItemOfServerAndUUID(serverId, object) == nullptr;
        // Under a collapsed parent no item is inserted; the button is enough to show that there is
        // something below.
        CVTreeCtrlEx::SetItemHasChildren(m_TcServersAndFolders, parentItem, true);
        return false;
    }
    case kFolderRemoved:
        // When the named parent is not loaded, the removal still matters if the object's own item
        // is in the tree.
        if (!parent.IsNull() && !GetParentItemOfChange(serverId, parent, object))
            return GetItemOfServerAndUUID(serverId, object) != nullptr;
        return true;
    case kFolderMoved:
        // Both the object and its new parent must be loaded, since the move takes the one item and
        // puts it under the other.
        return GetItemOfServerAndUUID(serverId, object) && GetItemOfServerAndUUID(serverId, item.second);
    case kFolderNameChanged:
    case kFolderExpirationDateChanged:
    case kFolderPermissionChanged:
    case kFolderOwnerChanged: {
        HTREEITEM objectItem = GetItemOfServerAndUUID(serverId, object);
        if (!objectItem)
            return false;
        // Name and expiration show in the tree itself, so they are wanted for any loaded item.
        // Access rights and owner are not displayed here; they matter only if the row already
        // carries that column.
        if (code == kFolderNameChanged || code == kFolderExpirationDateChanged || !ui)
            return true;
        const CRowFiles* row = GetItemRow(objectItem);
        if (!row)
            return false;
        return row->HasColumn(code == kFolderPermissionChanged ? CRowFiles::eColAccessRights : CRowFiles::eColOwner);
    }
    case kFolderCreationDateChanged:
        return GetItemOfServerAndUUID(serverId, object) != nullptr;
    default:
        return false;
    }
}

// Receives a change as an object whose pointer travels in wParam. The change is tested again and
// then applied by its event and code; a combination not listed below is dropped.
LRESULT CVExploreViewServersAndFolders::OnUpdateInDBEngine(WPARAM wParam, LPARAM lParam)
{
    auto* base = reinterpret_cast<CDynamicCastEnabler*>(wParam);
    if (!base || lParam != 0)
        return 0;
    auto* message = dynamic_cast<SNewMessageBase*>(base);
    if (!message)
        return 0;
    // The handler owns the message from here, so each later return frees it.
    const std::unique_ptr<SNewMessageBase> owned(message);
    if (m_bMovingItems || !IsWanted(message->serverId, message->para))
        return 0;
    const std::uint32_t code = message->para.kind;
    auto* withRow = dynamic_cast<SNewMessageFileFolderChanged*>(message);
    if (message->event == SNewMessageBase::eNew && code == kFolderCreated && withRow)
        ApplyNewObject(*withRow);
    else if (message->event == SNewMessageBase::eChanged && withRow)
        ApplyChangedObject(*withRow);
    else if (message->event == SNewMessageBase::eRemoved && code == kFolderRemoved)
        ApplyRemovedObject(*message);
    else if (message->event == SNewMessageBase::eRemoved && code == kFolderMoved)
        ApplyMovedObject(*message);
    return 0;
}

void CVExploreViewServersAndFolders::ApplyNewObject(const SNewMessageFileFolderChanged& message)
{
    const std::uint16_t serverId = message.serverId;
    const CUUID& object = message.para.second;
    HTREEITEM parent = GetParentItemOfChange(serverId, message.para.first, object);
    // The object may have come into the tree already through a refresh; inserting it again would
    // throw away its loaded subtree.
    if (!parent || GetItemOfServerAndUUID(serverId, object))
        return;
    const CRowFiles& row = message.row;
    // A moved folder arrives as a creation too, with what is below it.
    const bool hasChildren = row.HasColumn(CRowFiles::eColSizeAndType) && row.GetSizeAndType().m_ui64Size > 0;
    if (InsertTreeItem(parent, serverId, object, row.GetName().GetText(),
                       row.HasColumn(CRowFiles::eColType) ? row.GetType() : CRowFiles::kTypeFolder, hasChildren,
                       HasExpiration(row)))
        DoSortChildrenOfItemOfTcServersAndFolders(parent);
}

// Updates the row, and the item where the change is visible. Values are taken from the message's
// row only if it has the column; for the expiration date, a missing column means that the date was
// removed.
void CVExploreViewServersAndFolders::ApplyChangedObject(const SNewMessageFileFolderChanged& message)
{
    HTREEITEM item = GetItemOfServerAndUUID(message.serverId, message.para.first);
    CRowFiles* row = GetItemRow(item);
    if (!row)
        return;
    const CRowFiles& changed = message.row;
    switch (message.para.kind) {
    case kFolderNameChanged: {
        bool renamed = false;
        // SetName reports through renamed whether the name differed. An unchanged name ends here,
        // without a new sort or a call to the address bar.
        row->SetName(changed.GetName().GetText(), &renamed);
        if (!renamed)
            return;
        m_TcServersAndFolders.SetItemText(item, row->GetName().GetText().c_str());
        if (HTREEITEM parent = m_TcServersAndFolders.GetParentItem(item))
            DoSortChildrenOfItemOfTcServersAndFolders(parent);
        ReactOnFolderChanged(true, message.serverId, message.para.first);
        break;
    }
    case kFolderPermissionChanged:
        if (changed.HasColumn(CRowFiles::eColAccessRights))
            row->SetOrAddAccessRights(changed.GetAccessRights());
        break;
    case kFolderOwnerChanged:
        if (changed.HasColumn(CRowFiles::eColOwner))
            row->SetOwnedBy(changed.GetOwnerID(), false);
        break;
    case kFolderCreationDateChanged:
        if (changed.HasColumn(CRowFiles::eColDateCreated))
            row->SetOrAddDateCreated(changed.GetDateCreated());
        break;
    case kFolderExpirationDateChanged: {
        const CTimeVQZA date =
            changed.HasColumn(CRowFiles::eColExpirationDate) ? changed.GetExpirationDate() : CTimeVQZA(0);
        row->SetOrAddExpirationDate(date);
        int image = 0;
        int selected = 0;
        // The image is changed relative to the present one, so the item keeps its kind. If it
        // already has the right form, switched is false and the control is not touched.
        if (!m_TcServersAndFolders.GetItemImage(item, image, selected))
            return;
        const bool switched = date.IsSet() ? AddExpirationToImage(image) : RemoveExpirationFromImage(image);
        if (switched)
            m_TcServersAndFolders.SetItemImage(item, image, image + 1);
        break;
    }
    default:
        break;
    }
}

// Handles an object that is in the tree and one that never was. For the latter there is no item to
// delete, but its parent may have lost its last child and with it the expand button.
void CVExploreViewServersAndFolders::ApplyRemovedObject(const SNewMessageBase& message)
{
    const std::uint16_t serverId = message.serverId;
    const CUUID& object = message.para.second;
    const CUUID& parent = message.para.first;
    if (HTREEITEM item = GetItemOfServerAndUUID(serverId, object)) {
        // After a move the item may sit under its new parent already: only an item under
        // the parent the removal names goes.
        const CRowFiles* parentRow = GetItemRow(m_TcServersAndFolders.GetParentItem(item));
        const bool underNamedParent =
            parent == object || !parentRow || parentRow->GetUUID() == parent || parent == g_uuidUnknownFolder;
        if (underNamedParent) {
            DeleteItemWithChildrenAdaptForParent(item);
            return;
        }
        // The item stays under its new parent; only the old parent's button is checked.
        if (HTREEITEM oldParent = GetParentItemOfChange(serverId, parent, object))
            CheckAndSetHasChildren(oldParent);
        return;
    }
    if (parent.IsNull())
        return;
    if (HTREEITEM parentItem = GetParentItemOfChange(serverId, parent, object)) {
        CheckAndSetHasChildren(parentItem);
        ReactOnFolderChanged(false, serverId, parent);
    }
}

// Moves an item by deleting it and inserting a new one below the new parent. The loaded subtree is
// not carried over; the button stays, and expanding the item loads its children again.
void CVExploreViewServersAndFolders::ApplyMovedObject(const SNewMessageBase& message)
{
    const std::uint16_t serverId = message.serverId;
    HTREEITEM item = GetItemOfServerAndUUID(serverId, message.para.third);
    HTREEITEM newParent = GetItemOfServerAndUUID(serverId, message.para.second);
    const CRowFiles* row = GetItemRow(item);
    if (!row || !newParent)
        return;
    // An object moved below itself would lose its own subtree.
    for (HTREEITEM up = newParent; up; up = m_TcServersAndFolders.GetParentItem(up))
        if (up == item)
            return;
    // Deleting the item frees its row, so the row is copied and the button's state read
    // beforehand.
    const CRowFiles copy(*row);
    const bool hadButton = m_TcServersAndFolders.ItemHasChildren(item) != FALSE;
    DeleteItemWithChildrenAdaptForParent(item);
    if (InsertTreeItem(newParent, serverId, copy.GetUUID(), copy.GetName().GetText(), copy.GetType(), hadButton,
                       HasExpiration(copy))) {
        if (!m_TcServersAndFolders.ItemHasChildren(newParent))
            CVTreeCtrlEx::SetItemHasChildren(m_TcServersAndFolders, newParent, true);
        DoSortChildrenOfItemOfTcServersAndFolders(newParent);
    }
}

// ---- Images ----

bool CVExploreViewServersAndFolders::HasExpirationImage(int image)
{
    if (image >= 6 && image <= 29)
        return image % 12 <= 5;
    if (image >= 40 && image <= 151)
        return image % 8 >= 4;
    return false;
}

// Moves a plain image to the same place in the expiring group: 6 becomes 12, 40 becomes 44. False
// means that image is unchanged, being already expiring or outside both ranges.
bool CVExploreViewServersAndFolders::AddExpirationToImage(int& image)
{
    if (HasExpirationImage(image))
        return false;
    if (image >= 6 && image <= 29) {
        image += 6;
        return true;
    }
    if (image >= 40 && image <= 151) {
        image += 4;
        return true;
    }
    return false;
}

bool CVExploreViewServersAndFolders::RemoveExpirationFromImage(int& image)
{
    if (!HasExpirationImage(image))
        return false;
    // The reverse step, 12 back to 6 and 44 back to 40. Only expiring images get here, so the test
    // against 29 is enough to tell the two ranges apart.
    image -= (image <= 29) ? 6 : 4;
    return true;
}

// ---- Health display ----

UINT CVExploreViewServersAndFolders::GetOverlayState(int healthState)
{
    switch (healthState) {
    case CVCheckServerHealthThread::eWarning:
        return INDEXTOOVERLAYMASK(2);
    case CVCheckServerHealthThread::eAlarm:
        return INDEXTOOVERLAYMASK(3);
    default:
        return 0;
    }
}

// Takes over the result of a health check and shows its overlay on the server's root. The state is
// kept in a column of the root's row, where OnTimer reads it.
LRESULT CVExploreViewServersAndFolders::OnCheckServerHealthMessage(WPARAM wParam, LPARAM lParam)
{
    auto* object = reinterpret_cast<CVCheckServerHealthThread::SMessage*>(wParam);
    if (!object) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The health message carries no object.", true);
        return 0;
    }
    // The message is owned from here on, so it is freed for the kinds that are ignored as well.
    std::unique_ptr<CVCheckServerHealthThread::SMessage> message(object);
    if (lParam != CVCheckServerHealthThread::kCheckDone)
        return 0;
    const auto* done = dynamic_cast<const CVCheckServerHealthThread::SMessageCheckDone*>(message.get());
    if (!done) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The health message is not a check result.", true);
        return 0;
    }
    if (m_bMovingItems)
        return 0;
    HTREEITEM root = GetItemOfServerAndUUID(done->usServerId, CUUID());
    CRowFiles* row = GetItemRow(root);
    if (!row)
        return 0;
    const auto state = static_cast<unsigned short>(done->iHealthState);
    // An unchanged state leaves the overlay alone; setting it again at each check would disturb
    // the blinking.
    if (row->HasColumn(kColHealthState) && row->GetColumn<unsigned short>(kColHealthState) == state)
        return 0;
    row->SetOrAddColumn(kColHealthState, state);
    m_TcServersAndFolders.SetItemState(root, GetOverlayState(done->iHealthState), TVIS_OVERLAYMASK);
    return 0;
}

// Makes the overlays of servers in warning or alarm blink by switching them on and off at each
// tick.
void CVExploreViewServersAndFolders::OnTimer(UINT_PTR id)
{
    if (id != kBlinkTimer || m_bMovingItems)
        return;
    std::set<std::uint16_t> ids;
    {
        // The ids are copied under the registry's lock and the tree is worked on after its
        // release, so the lock is not held during calls into the control.
        CVLightLockGuard guard(CKezDbServers::GetLock());
        CKezDbServers::GetTable().GetServerIndexes(ids, 0);
    }
    bool decided = false;
    bool show = false;
    for (std::uint16_t serverId : ids) {
        HTREEITEM root = GetItemOfServerAndUUID(serverId, CUUID());
        CRowFiles* row = GetItemRow(root);
        if (!row || !row->HasColumn(kColHealthState))
            continue;
        // The state was stored as an unsigned short; the cast to short restores a negative one, so
        // that 65535 is read as -1.
        const int state = static_cast<short>(row->GetColumn<unsigned short>(kColHealthState));
        const UINT overlay = GetOverlayState(state);
        if (overlay == 0)
            continue;
        const bool showing = (m_TcServersAndFolders.GetItemState(root, TVIS_OVERLAYMASK) & TVIS_OVERLAYMASK) != 0;
        // The first blinking root sets the phase for all, which keeps them in step. If the first
        // shows its overlay and the second does not, both are hidden after this tick and both
        // appear at the next.
        if (!decided) {
            decided = true;
            show = !showing;
        }
        if (show && !showing)
            m_TcServersAndFolders.SetItemState(root, overlay, TVIS_OVERLAYMASK);
        else if (!show && showing)
            m_TcServersAndFolders.SetItemState(root, 0, TVIS_OVERLAYMASK);
    }
}
