/*
 * Keeps the tree of servers, groups and users that can receive a message, and carries messages in
 * both directions. Notifications arrive as registered window messages whose WPARAM is a heap
 * record; the handlers take it over and update the tree or, for a chat message, pass a composed
 * line to the CVChatFrame. Attaching a server registers this view's three receivers for it, and
 * detaching it or destroying the view removes them. Tree items carry an STreeNodeData, freed in
 * OnDeleteItem, and SendChatMessage reads the selected one to choose the receivers and sends
 * through a pooled session.
 */
#include "gui/tools/chat/ChatViewServersAndUsers.h"

#include "base/abstractdata/RowDbGroup.h"
#include "base/abstractdata/RowDbUser.h"
#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/DialogSize.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Resources.h"
#include "gui/shell/frame/DesktopAlerts.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/tools/chat/ChatFrame.h"
#include "gui/tools/chat/ChatLines.h"
#include "gui/tools/chat/ChatMainFrame.h"
#include "gui/tools/chat/ChatView.h"
#include "gui/tools/chat/ChatViewLayout.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <memory>
#include <new>
#include <vector>

IMPLEMENT_DYNCREATE(CVChatViewServersAndUsers, "CVChatViewServersAndUsers", CView)

namespace {

using ServersAndUsersView = CVChatViewServersAndUsers;

const bool g_serversAndUsersTemplateSize =
    RegisterDialogSize(ServersAndUsersView::IDD,
                       SIZE{ServersAndUsersView::kTemplateWidth, ServersAndUsersView::kTemplateHeight}) != FALSE;

template <class T> unsigned short ColumnOr0(const T& row, int column)
{
    // The keyword template is required because the type of row depends on T; without it the '<'
    // would be read as a comparison.
    return row.template GetColumn<unsigned short>(column);
}

// Case-insensitive, as the tree's own sorting compares texts.
bool LessNoCase(const std::wstring& a, const std::wstring& b)
{
    // Compares character by character in lower case, so "anna" comes before "Bert", although 'B'
    // has the smaller code. If one text is the beginning of the other, the shorter comes first.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
        return std::towlower(static_cast<wint_t>(x)) < std::towlower(static_cast<wint_t>(y));
    });
}

// The tree's sort hands over the data of two items, not their texts, so the texts are looked up in
// the map that SortChildrenByText passes through lParamSort.
int CompareByText(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    const auto& texts = *reinterpret_cast<const std::map<LPARAM, std::wstring>*>(lParamSort);
    const auto a = texts.find(lParam1);
    const auto b = texts.find(lParam2);
    // An item without an entry counts as equal to its neighbour, so the sort has no reason to move
    // it.
    if (a == texts.end() || b == texts.end())
        return 0;
    // Two less-than tests make the three-way answer: "Anna" and "anna" are less in neither
    // direction and give 0.
    if (LessNoCase(a->second, b->second))
        return -1;
    return LessNoCase(b->second, a->second) ? 1 : 0;
}

// The heap record a registered message carries, owned from here on; a record of another
// type is reported and none is answered.
template <class Record> std::unique_ptr<Record> TakeRecord(WPARAM wParam)
{
    // The WPARAM has to be the address of the CDynamicCastEnabler base. The dynamic_cast below
    // starts from that type and finds out which record was really sent.
    auto* base = reinterpret_cast<CDynamicCastEnabler*>(wParam);
    std::unique_ptr<Record> record(dynamic_cast<Record*>(base));
    if (!record)
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
    return record;
}

} // namespace

BEGIN_MESSAGE_MAP(CVChatViewServersAndUsers, CResizableFormView)
ON_WM_CREATE()
ON_WM_GETMINMAXINFO()
ON_WM_DESTROY()
ON_NOTIFY(TVN_SELCHANGED, CVChatViewServersAndUsers::IDC_TC_SERVERS_AND_USERS,
          &CVChatViewServersAndUsers::OnSelchangedTcServersAndUsers)
ON_NOTIFY(TVN_DELETEITEM, CVChatViewServersAndUsers::IDC_TC_SERVERS_AND_USERS, &CVChatViewServersAndUsers::OnDeleteItem)
ON_REGISTERED_MESSAGE(IVMessageReceiverWin::m_stcuiMessageIdMessageReceived,
                      &CVChatViewServersAndUsers::OnMessageReceived)
ON_REGISTERED_MESSAGE(IVUserChangedReceiverWin::m_stcuiMessageIdLoggedIn, &CVChatViewServersAndUsers::OnUserLoggedIn)
ON_REGISTERED_MESSAGE(IVUserChangedReceiverWin::m_stcuiMessageIdLoggedOut, &CVChatViewServersAndUsers::OnUserLoggedOut)
ON_REGISTERED_MESSAGE(IVUserChangedReceiverWin::m_stcuiMessageIdModified, &CVChatViewServersAndUsers::OnUserModified)
ON_REGISTERED_MESSAGE(IVGroupChangedReceiverWin::m_stcuiMessageIdModified, &CVChatViewServersAndUsers::OnGroupModified)
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CVChatViewServersAndUsers::OnAttachServerMessage)
END_MESSAGE_MAP()

CVChatViewServersAndUsers::CVChatViewServersAndUsers()
    : CResizableFormView(IDD),
      CKezDbServerListForTcUser(&m_tcServersAndUsers, true, true, true, true, true, false, false),
      m_messageReceiver(m_hWnd), m_userChangedReceiver(m_hWnd), m_groupChangedReceiver(m_hWnd)
{
    (void)g_serversAndUsersTemplateSize;
}

CVChatViewServersAndUsers::~CVChatViewServersAndUsers() = default;

int CVChatViewServersAndUsers::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CResizableFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The frame is the way to the right pane and the input box. If it is missing, that is reported
    // and creation goes on, which is why the later uses test m_pChatFrame.
    const auto* context = lpCreateStruct ? static_cast<const CCreateContext*>(lpCreateStruct->lpCreateParams) : nullptr;
    m_pChatFrame = context ? dynamic_cast<CVChatFrame*>(context->m_pCurrentFrame) : nullptr;
    if (!m_pChatFrame)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);

    CSize form;
    GetDialogSizeInPixels(IDD, form);
    const int width = form.cx - 2 * kMargin;
    if (!m_stServersAndUsers.Create(L"Static", L"Servers, groups and users:", WS_CHILD | WS_VISIBLE,
                                    RECT{kMargin, kMargin, kMargin + width, kMargin + kLabelHeight}, this,
                                    IDC_ST_SERVERS_AND_USERS) ||
        !m_stLine.Create(L"Static", L"", WS_CHILD | WS_VISIBLE | SS_SUNKEN,
                         RECT{kMargin, kMargin + kLabelHeight, kMargin + width, kMargin + kLabelHeight + 2}, this,
                         IDC_ST_LINE))
        return -1;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES |
                        TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP | TVS_TRACKSELECT | TVS_FULLROWSELECT;
    // The line starts at 4 + 16 = 20 and is 2 high, so the tree at 24 begins 2 pixels below it.
    const int top = kMargin + kLabelHeight + 4;
    if (!m_tcServersAndUsers.Create(L"SysTreeView32", L"", style,
                                    RECT{kMargin, top, kMargin + width, form.cy - kMargin}, this,
                                    IDC_TC_SERVERS_AND_USERS))
        return -1;
    m_images.Create(16, 16, ILC_COLOR32, 1, 1);
    // Images are numbered in the order they are added, so this order has to agree with the image
    // indexes the tree items are inserted with. A new icon belongs at the end.
    for (UINT icon : {UINT{IDI_SERVER}, UINT{IDI_GROUP}, UINT{IDI_USER}, UINT{IDI_GLOBAL_MESSAGE}})
        m_images.AddDeferred([icon] { return kez::ui::LoadIconPixmap(icon, 16, 16); });
    m_tcServersAndUsers.SetImageList(&m_images, TVSIL_NORMAL);
    return 0;
}

void CVChatViewServersAndUsers::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    // Both extents are 0 until OnInitialUpdate stores the form's size; up to then no minimum is
    // imposed here.
    if (m_minTrackSize.cx > 0 && m_minTrackSize.cy > 0)
        lpMMI->ptMinTrackSize = POINT{m_minTrackSize.cx, m_minTrackSize.cy};
}

void CVChatViewServersAndUsers::OnInitialUpdate()
{
    CResizableFormView::OnInitialUpdate();
    CSize form;
    GetDialogSizeInPixels(IDD, form);
    // The tree takes up all the growth, the line grows in width, and the label keeps its place and
    // size.
    kez::ui::AnchorAtLayoutSize(*this, form, [this] {
        AddAnchor(IDC_ST_SERVERS_AND_USERS, TOP_LEFT, TOP_LEFT);
        AddAnchor(IDC_ST_LINE, TOP_LEFT, TOP_RIGHT);
        AddAnchor(IDC_TC_SERVERS_AND_USERS, TOP_LEFT, BOTTOM_RIGHT);
    });
    m_minTrackSize = form;
    SetScaleToFitSize(form);
}

// Runs while the child windows still exist, as a parent gets WM_DESTROY before its children, so
// the tree can still be emptied item by item and its records freed.
void CVChatViewServersAndUsers::OnDestroy()
{
    CResizableFormView::OnDestroy();
    // The application holds pointers to this view's receivers, so they are withdrawn for each
    // attached server while the list of servers is still complete; DetachAllServers comes after
    // that.
    for (std::uint16_t serverId : GetAttachedServers())
        UnregisterReceivers(serverId);
    DetachAllServers();
    // The items go before the image list they draw from. Each deletion reports TVN_DELETEITEM, and
    // OnDeleteItem frees the record.
    m_tcServersAndUsers.DeleteAllItems();
    m_images.DeleteImageList();
}

STreeNodeData* CVChatViewServersAndUsers::GetNodeData(HTREEITEM item) const
{
    // No item and an item without a record are treated alike: reported, and null is answered.
    STreeNodeData* record = item ? RecordOf(m_tcServersAndUsers, item) : nullptr;
    if (!record)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    return record;
}

// Makes the record for one tree item. The argument that fits the kind has to be given and the
// other two left null: names for a server, group for a group, user for a user. A mismatch is
// reported but still yields a record, whose ids are filled in as far as the fitting row is there.
// The caller receives a raw pointer and hands it to the item, whose deletion frees it.
STreeNodeData* CVChatViewServersAndUsers::CreateTreeNodeData(std::uint16_t serverId, std::uint32_t kind,
                                                             const ServerNames* names, const CRowDbGroup* group,
                                                             const CRowDbUser* user)
{
    // The nothrow form answers null when memory runs out, so the failure can be reported here
    // instead of being thrown through the tree code.
    auto* record = new (std::nothrow) STreeNodeData;
    if (!record) {
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", true);
        return nullptr;
    }
    record->server = serverId;
    record->kind = kind;
    switch (kind) {
    case eKindServer:
        if (!names || group || user)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        break;
    case eKindGroup:
        if (names || !group || user)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        if (group)
            record->groupId = ColumnOr0(*group, CRowDbGroup::eColId);
        break;
    case eKindUser:
        if (names || group || !user)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        if (user) {
            // A user's record names the group too: user 17 of group 3 gets groupId 3 and userId
            // 17. Sending tells the two apart by kind, not by which ids are set.
            record->groupId = ColumnOr0(*user, CRowDbUser::eColGroupId);
            record->userId = ColumnOr0(*user, CRowDbUser::eColId);
        }
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        break;
    }
    return record;
}

// The server's id comes in the WPARAM, cut to 16 bits, and a flag for AttachServer in the LPARAM.
// The answer is 0 for success and 1 for failure, an id of 0 included.
LRESULT CVChatViewServersAndUsers::OnAttachServerMessage(WPARAM wParam, LPARAM lParam)
{
    const auto serverId = static_cast<std::uint16_t>(wParam);
    if (serverId == 0)
        return 1;
    return AttachServer(serverId, lParam != 0) ? 0 : 1;
}

bool CVChatViewServersAndUsers::OnPostAttachServer(CKezDbServer* server)
{
    // The list already holds the new server when this hook runs, so a size of 1 means it is the
    // first. The item for messages to all servers is then added at the top, once for the whole
    // tree.
    if (GetAttachedServers().size() == 1) {
        auto* record = new (std::nothrow) STreeNodeData;
        if (!record) {
            KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", true);
        } else {
            record->server = 0;
            record->kind = kKindGlobal;
            HTREEITEM global =
                m_tcServersAndUsers.InsertItem(kGlobalMessage, kImageGlobal, kImageGlobal, TVI_ROOT, TVI_FIRST);
            if (global) {
                // From here on the item owns the record. It is set before the item is selected,
                // because the selection handler reads the record to decide whether the input box
                // is enabled.
                m_tcServersAndUsers.SetItemData(global, reinterpret_cast<DWORD_PTR>(record));
                m_tcServersAndUsers.SelectItem(global);
            } else {
                // Without an item there will be no TVN_DELETEITEM to free the record, so it is
                // freed here.
                delete record;
            }
        }
    }
    // The hook is given the connection alone; the id is found through its display name.
    const std::uint16_t serverId =
        CKezDbServers::Instance()->GetServerIdByName(CKezDbServerBase::GetDisplayName(server));
    // A server whose online users could not be read, or that has none, has no item: the
    // tree drops a server left without groups. That is no fault; its users come as they log in.
    if (HTREEITEM item = GetHTREEITEM(serverId, 0, 0))
        m_tcServersAndUsers.Expand(item, TVE_EXPAND);
    // Done even if the server has no item yet, since it is the login notices that will bring its
    // users into the tree.
    RegisterReceivers(serverId);
    return true;
}

bool CVChatViewServersAndUsers::OnPreDetachServer(CKezDbServer* server)
{
    const std::uint16_t serverId = FindServerId(server);
    // Notifications for this server are stopped before its part of the tree goes.
    UnregisterReceivers(serverId);
    // The list still holds the server while its hook runs.
    if (GetAttachedServers().size() <= 1) {
        // With the last server the item for messages to all servers has to go as well. No receiver
        // is left, so the input box is disabled.
        m_tcServersAndUsers.DeleteAllItems();
        if (!m_pChatFrame)
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
        EnableChatInput(false);
    }
    return true;
}

// The application is given the addresses of three members of this view, one for each sort of
// notification. UnregisterReceivers has to withdraw the same three before the view goes, so a
// receiver added here needs its counterpart there. Without an application, or for id 0, both do
// nothing.
void CVChatViewServersAndUsers::RegisterReceivers(std::uint16_t serverId)
{
    CKezDbManagerShellApp* app = GetKezDbManagerShellApp();
    if (!app || serverId == 0)
        return;
    app->AddMessageReceiver(serverId, &m_messageReceiver, true);
    app->AddUserChangedReceiver(serverId, &m_userChangedReceiver, true);
    app->AddGroupChangedReceiver(serverId, &m_groupChangedReceiver, true);
}

void CVChatViewServersAndUsers::UnregisterReceivers(std::uint16_t serverId)
{
    CKezDbManagerShellApp* app = GetKezDbManagerShellApp();
    if (!app || serverId == 0)
        return;
    app->RemoveMessageReceiver(serverId, &m_messageReceiver);
    app->RemoveUserChangedReceiver(serverId, &m_userChangedReceiver);
    app->RemoveGroupChangedReceiver(serverId, &m_groupChangedReceiver);
}

void CVChatViewServersAndUsers::EnableChatInput(bool enable)
{
    // The frame may have lost its window while the panes are still being taken down.
    if (m_pChatFrame && m_pChatFrame->GetSafeHwnd())
        m_pChatFrame->EnableChatInput(enable);
}

void CVChatViewServersAndUsers::OnSelchangedTcServersAndUsers(NMHDR*, LRESULT* pResult)
{
    // OnSelChanged answers the selected item's record. Null means there is no receiver, and the
    // input box is disabled.
    const STreeNodeData* record = OnSelChanged();
    if (!m_pChatFrame)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    EnableChatInput(record != nullptr);
    if (pResult)
        *pResult = 0;
}

void CVChatViewServersAndUsers::OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult)
{
    // The tree reports an item's data in itemOld when the item goes, whether one by one or through
    // DeleteAllItems. The record is freed here, so a pointer taken from an item must not be kept
    // beyond the item's life.
    if (auto* notice = reinterpret_cast<NMTREEVIEW*>(pNMHDR))
        delete reinterpret_cast<STreeNodeData*>(notice->itemOld.lParam);
    if (pResult)
        *pResult = 0;
}

// Sorts the direct children of parent; deeper levels keep their order. The texts are collected
// once beforehand, keyed by the item data, which is the address of the item's own record and so
// tells items with equal texts apart.
void CVChatViewServersAndUsers::SortChildrenByText(HTREEITEM parent)
{
    std::map<LPARAM, std::wstring> texts;
    for (HTREEITEM child = m_tcServersAndUsers.GetChildItem(parent); child;
         child = m_tcServersAndUsers.GetNextSiblingItem(child))
        texts[static_cast<LPARAM>(m_tcServersAndUsers.GetItemData(child))] = m_tcServersAndUsers.GetItemText(child);
    TVSORTCB sort{};
    sort.hParent = parent;
    sort.lpfnCompare = &CompareByText;
    // A pointer to a local is enough, because SortChildrenCB calls the comparison before it
    // returns.
    sort.lParam = reinterpret_cast<LPARAM>(&texts);
    m_tcServersAndUsers.SortChildrenCB(&sort);
}

// Adds a user who has logged in. The record is owned by the local pointer and freed on each way
// out.
LRESULT CVChatViewServersAndUsers::OnUserLoggedIn(WPARAM wParam, LPARAM)
{
    const auto record = TakeRecord<IVUserChangedReceiverWin::SMessageUser>(wParam);
    if (!record)
        return 0;
    const std::uint16_t userId = ColumnOr0(record->row, CRowDbUser::eColId);
    // The receiver is asked again on arrival, since the message was sent earlier. One it does not
    // want is reported and changes nothing.
    if (!m_userChangedReceiver.IsNotificationWanted(record->serverId, SVChangedUsersEtc::eLoggedIn, userId)) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return 0;
    }
    // Just the group the user landed in is sorted again. If no item comes back, there is nothing
    // to sort.
    if (HTREEITEM item = AddUserToTc(record->serverId, record->row))
        SortChildrenByText(m_tcServersAndUsers.GetParentItem(item));
    return 0;
}

LRESULT CVChatViewServersAndUsers::OnUserLoggedOut(WPARAM wParam, LPARAM)
{
    const auto record = TakeRecord<IVUserChangedReceiverWin::SMessageUserPK>(wParam);
    if (!record)
        return 0;
    // A logout carries the user's key alone, not a whole row, hence the other record type.
    const auto userId = static_cast<std::uint16_t>(record->row.GetUserID());
    if (!m_userChangedReceiver.IsNotificationWanted(record->serverId, SVChangedUsersEtc::eLoggedOut, userId)) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return 0;
    }
    RemoveUserFromTc(record->serverId, userId);
    return 0;
}

LRESULT CVChatViewServersAndUsers::OnUserModified(WPARAM wParam, LPARAM)
{
    const auto record = TakeRecord<IVUserChangedReceiverWin::SMessageUser>(wParam);
    if (!record)
        return 0;
    const std::uint16_t userId = ColumnOr0(record->row, CRowDbUser::eColId);
    if (!m_userChangedReceiver.IsNotificationWanted(record->serverId, SVChangedUsersEtc::eModified, userId)) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return 0;
    }
    // Looked up by user id with 0 for the group. A changed user who has no item in the tree is
    // passed over.
    if (HTREEITEM item = GetHTREEITEM(record->serverId, 0, userId))
        m_tcServersAndUsers.SetItemText(item, record->row.GetColumn<std::wstring>(CRowDbUser::eColName).c_str());
    return 0;
}

LRESULT CVChatViewServersAndUsers::OnGroupModified(WPARAM wParam, LPARAM)
{
    const auto record = TakeRecord<IVGroupChangedReceiverWin::SMessageGroup>(wParam);
    if (!record)
        return 0;
    const std::uint16_t groupId = ColumnOr0(record->row, CRowDbGroup::eColId);
    if (!m_groupChangedReceiver.IsNotificationWanted(record->serverId, SVChangedUsersEtc::eModified, groupId)) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return 0;
    }
    // With 0 for the user the lookup finds the group's own item. A group without one is passed
    // over.
    if (HTREEITEM item = GetHTREEITEM(record->serverId, groupId, 0))
        m_tcServersAndUsers.SetItemText(item, record->row.GetColumn<std::wstring>(CRowDbGroup::eColName).c_str());
    return 0;
}

// Turns one received message into a history line and an alert. Ordinary messages are queued with
// their alert; a notice of the server is shown at once, and its shutdown notice also disconnects
// the server. The record is read completely and freed before any of this reaches the frame.
LRESULT CVChatViewServersAndUsers::OnMessageReceived(WPARAM wParam, LPARAM lParam)
{
    if (!m_pChatFrame)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    auto* base = reinterpret_cast<CDynamicCastEnabler*>(wParam);
    if (!base || lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    std::unique_ptr<IVMessageReceiverWin::SMessageMessageReceived> record(
        dynamic_cast<IVMessageReceiverWin::SMessageMessageReceived*>(base));
    if (!record) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return 0;
    }
    const IVMessageReceiverWin::SPara& para = record->para;
    // The receiver decides whether the message is to be shown; if not, the record is freed on
    // return.
    if (!m_messageReceiver.OnNotification(record->serverId, para))
        return 0;

    const bool notice = kez::chat::IsServerNotice(para.sender);
    bool disconnect = false;
    std::wstring disconnectLine;
    CKezDbServer* server = nullptr;
    // Three things have to hold: the sender is the server itself, the text is exactly the shutdown
    // notice, and the server is still attached. The same words from a user remain an ordinary
    // line.
    if (notice && para.message == kez::chat::kShutdownNotice && IsServerAttached(record->serverId)) {
        disconnect = true;
        // Composed now, because it needs the server's name from the record, which is gone by the
        // time the line is shown.
        disconnectLine = kez::chat::ComposeDisconnectLine(CTimeVQZA::Now().GetTime(), GetApplicationName(false),
                                                          para.serverDisplayName);
        // The record's handle is compared, never followed: the connection may be gone.
        server = CKezDbServers::Instance()->GetServer(record->serverId);
        // The id may by now stand for another connection than the one the notice came from. In
        // that case nothing is disconnected, though the line is still shown.
        if (!para.server || server != para.server) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            server = nullptr;
        }
    }
    const std::wstring line =
        kez::chat::ComposeReceivedLine(para.received, para.serverDisplayName, para.sender, para.message);
    // Copied out, because para refers into the record freed on the next line.
    const std::int64_t delivered = para.deliveredNs;
    record.reset();

    kez::chat::IChatMainFrame& mainFrame = kez::chat::GetChatMainFrame();
    int alert = kDesktopAlertServerMessage;
    if (!notice) {
        CVChatView* chat = m_pChatFrame ? m_pChatFrame->GetChatView() : nullptr;
        // No alert if the user is already at it: the pane is visible and the input box has the
        // focus. With either missing the alert is raised, and a server notice raises one in any
        // case.
        alert = mainFrame.IsChatPaneVisible() && chat && chat->HasInputFocus() ? 0 : kDesktopAlertChatMessage;
    }
    if (!m_pChatFrame)
        return 0;
    // Ordinary lines are appended in batches; a notice goes at once.
    if (!notice) {
        m_pChatFrame->QueueChatMessage(line, delivered, alert);
        return 0;
    }
    // The right pane appends its waiting lines first, so the notice stands after the messages that
    // came before it.
    m_pChatFrame->DisplayChatMessage(line);
    mainFrame.ShowMessageAlert(alert);
    if (disconnect) {
        // DisconnectServer deletes the connection, so server must not be used after this call. It
        // is null if the handles differed above.
        if (server)
            mainFrame.DisconnectServer(server);
        m_pChatFrame->DisplayChatMessage(disconnectLine);
        MessageBeep(MB_ICONEXCLAMATION);
    }
    return 0;
}

// Sends the text to whatever is selected in the tree. The right pane clears its input box on true
// and keeps the text on false, so false has to stand for each failure.
bool CVChatViewServersAndUsers::SendChatMessage(const std::wstring& text)
{
    HTREEITEM selected = m_tcServersAndUsers.GetSelectedItem();
    // With nothing selected the user gets a hint, and the text stays in the input box.
    const STreeNodeData* record = selected ? RecordOf(m_tcServersAndUsers, selected) : nullptr;
    if (!record) {
        ShowAppMessageBox(L"Select a Receiver for your message !", L"Hint", MB_ICONINFORMATION, 0);
        return false;
    }
    switch (record->kind) {
    case eKindServer:
    case eKindGroup:
    case eKindUser: {
        // The receiver's server is the list's current one, and the selected record supplies the
        // group or user id. No current server despite a selected item is an inconsistency and is
        // reported.
        const std::uint16_t serverId = GetCurrentServer();
        if (serverId == 0) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            return false;
        }
        return SendToServer(serverId, record->kind, *record, text);
    }
    case kKindGlobal: {
        bool all = true;
        for (const auto& [serverId, server] : CKezDbServers::GetConnectedServers())
            all = SendToServer(serverId, kKindGlobal, *record, text) && all;
        return all;
    }
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
}

// Sends to one server through a session borrowed from the pool for the length of the call. The
// failures to get a session and to send are told to the user here, so callers just pass the result
// on.
bool CVChatViewServersAndUsers::SendToServer(std::uint16_t serverId, std::uint32_t kind, const STreeNodeData& record,
                                             const std::wstring& text)
{
    const wchar_t* purpose = kind == eKindServer  ? kPurposeServer
                             : kind == eKindGroup ? kPurposeGroup
                             : kind == eKindUser  ? kPurposeUser
                                                  : kPurposeGlobal;
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(serverId);
    CVExecuteSessions* pool = KezServers::GetExecuteSessions();
    std::uint32_t result = 0;
    CVDBConstants::DBERROR error;
    // A missing server or pool leaves the session null, just as a failed Acquire does, and all
    // three end in the same message.
    CKezDbServerBase* session = server && pool ? pool->Acquire(purpose, serverId, false, server, nullptr, &result,
                                                               &error, true, CVExecuteSessions::kNoTryLimit)
                                               : nullptr;
    if (!session) {
        ShowAppMessageBox(L"Transmission failed, because no free session could be acquired!", L"Error",
                          MB_ICONEXCLAMATION, 0);
        return false;
    }
    // The text travels as the call's data; it is never part of a statement.
    const std::string utf8 = kez::utils::WideToUtf8(text);
    bool sent = false;
    if (kind == eKindUser)
        sent = session->SendMessage(utf8.c_str(), record.userId, false);
    else
        sent = session->SendGroupMessage(utf8.c_str(), kind == eKindGroup ? record.groupId : -1);
    // The session goes back whether or not sending worked, and before the message box below, so
    // that it is not held while the user reads. Release has to succeed and set the pointer to
    // null; anything else is reported.
    if (!pool->Release(&session) || session)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (!sent)
        ShowAppMessageBox(L"Transmission failed.", L"Error", MB_ICONEXCLAMATION, 0);
    return sent;
}
