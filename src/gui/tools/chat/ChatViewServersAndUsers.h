#pragma once

// The chat's left pane: a tree of the attached servers, under each the groups with logged-in
// users and those users, and "Global Message" on top once a server is attached. The selected
// item is the receiver of the next message. Messages that reach the console become history
// lines of the chat view; a server that announces its shutdown is disconnected.

#include "base/serverdata/VMessageReceiverWin.h"
#include "base/serverdata/VUsersEtcChangedReceiverWin.h"
#include "gui/controls/KezDbServerListForTcUser.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/MinMaxInfo.h"
#include "gui/platform/ui/ResizableFormView.h"
#include "gui/platform/ui/Static.h"

#include <cstdint>
#include <set>
#include <string>

class CKezDbServer;
class CVChatFrame;

class CVChatViewServersAndUsers : public CResizableFormView, public CKezDbServerListForTcUser
{
    DECLARE_DYNCREATE(CVChatViewServersAndUsers)

public:
    enum : UINT
    {
        IDD = 400,
        IDC_ST_SERVERS_AND_USERS = 1614,
        IDC_ST_LINE = 1627,
        IDC_TC_SERVERS_AND_USERS = 1007,
        IDI_USER = 184,
        IDI_GROUP = 185,
        IDI_SERVER = 186,
        IDI_GLOBAL_MESSAGE = 222,
    };
    static constexpr int kTemplateWidth = 185;
    static constexpr int kTemplateHeight = 97;
    static constexpr std::uint32_t kKindGlobal = 0;
    static constexpr int kImageGlobal = 3;
    static constexpr const wchar_t* kGlobalMessage = L"Global Message";

    static constexpr const wchar_t* kPurposeServer =
        L"CVChatViewServersAndUsers::SendChatMessage: SendGroupMessage to all groups on one server";
    static constexpr const wchar_t* kPurposeGroup =
        L"CVChatViewServersAndUsers::SendChatMessage: SendGroupMessage to one group on one server";
    static constexpr const wchar_t* kPurposeUser =
        L"CVChatViewServersAndUsers::SendChatMessage: SendMessage to one user on one server";
    static constexpr const wchar_t* kPurposeGlobal =
        L"CVChatViewServersAndUsers::SendChatMessage: SendGroupMessage to all groups on all servers";

    CVChatViewServersAndUsers();
    ~CVChatViewServersAndUsers() override;

    void OnInitialUpdate() override;

    // To the receiver selected in the tree; true when every transmission succeeded.
    bool SendChatMessage(const std::wstring& text);

    // The record of an item; null (reported) for a null item or one without a record.
    STreeNodeData* GetNodeData(HTREEITEM item) const;

    LRESULT OnAttachServerMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnMessageReceived(WPARAM wParam, LPARAM lParam);
    LRESULT OnUserLoggedIn(WPARAM wParam, LPARAM lParam);
    LRESULT OnUserLoggedOut(WPARAM wParam, LPARAM lParam);
    LRESULT OnUserModified(WPARAM wParam, LPARAM lParam);
    LRESULT OnGroupModified(WPARAM wParam, LPARAM lParam);

    CVTreeCtrl& GetTree() { return m_tcServersAndUsers; }
    CVChatFrame* GetChatFrame() const { return m_pChatFrame; }

protected:
    STreeNodeData* CreateTreeNodeData(std::uint16_t serverId, std::uint32_t kind, const ServerNames* names,
                                      const CRowDbGroup* group, const CRowDbUser* user) override;
    bool OnPostAttachServer(CKezDbServer* server) override;
    bool OnPreDetachServer(CKezDbServer* server) override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // The form template's size, from the first update on.
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    void OnDestroy();
    void OnSelchangedTcServersAndUsers(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

private:
    class CVMessageReceiver : public IVMessageReceiverWin
    {
    public:
        explicit CVMessageReceiver(HWND& owner) : IVMessageReceiverWin(owner) {}
        bool OnNotification(const std::uint16_t&, const SPara&) override { return true; }
    };
    class CVUserChangedReceiver : public IVUserChangedReceiverWin
    {
    public:
        explicit CVUserChangedReceiver(HWND& owner) : IVUserChangedReceiverWin(owner) {}
        bool IsNotificationWanted(const std::uint16_t&, const SVChangedUsersEtc::EOperation& operation,
                                  const std::uint16_t&) override
        {
            return operation == SVChangedUsersEtc::eModified || operation == SVChangedUsersEtc::eLoggedIn ||
                   operation == SVChangedUsersEtc::eLoggedOut;
        }
    };
    class CVGroupChangedReceiver : public IVGroupChangedReceiverWin
    {
    public:
        explicit CVGroupChangedReceiver(HWND& owner) : IVGroupChangedReceiverWin(owner) {}
        bool IsNotificationWanted(const std::uint16_t&, const SVChangedUsersEtc::EOperation& operation,
                                  const std::uint16_t&) override
        {
            return operation == SVChangedUsersEtc::eModified;
        }
    };

    // Sends on one server's borrowed session; false after the failure's box was shown.
    bool SendToServer(std::uint16_t serverId, std::uint32_t kind, const STreeNodeData& record,
                      const std::wstring& text);
    void RegisterReceivers(std::uint16_t serverId);
    void UnregisterReceivers(std::uint16_t serverId);
    void SortChildrenByText(HTREEITEM parent);
    void EnableChatInput(bool enable);

    CVTreeCtrl m_tcServersAndUsers;
    CImageList m_images;
    CVChatFrame* m_pChatFrame = nullptr;
    CSize m_minTrackSize{0, 0};
    CVMessageReceiver m_messageReceiver;
    CVUserChangedReceiver m_userChangedReceiver;
    CVGroupChangedReceiver m_groupChangedReceiver;
    CStatic m_stServersAndUsers;
    CStatic m_stLine;
};
