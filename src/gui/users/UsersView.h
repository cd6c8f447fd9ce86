#pragma once

// The users list of the users window: the users of the toolbar's server (or of every
// server), optionally of one group, read from the servers' user caches in one fill and kept
// current from the servers' user-change notifications. It opens the user dialog for new,
// edited or viewed users and deletes users, handing the objects they own to another user
// first.

#include "base/abstractdata/RowDbUser.h"
#include "base/serverdata/VUsersEtcChangedReceiverWin.h"
#include "base/servers/VExecuteSessionThread.h"
#include "gui/controls/VListCtrl.h"
#include "gui/shell/panes/ViewWithFrameBase.h"
#include "gui/users/UsersEdit.h"
#include "gui/users/UsersIds.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CDlgWaitForActionLog;
class CUsersFrame;
class CVUsersToolBar;
class CFMFCStatusBar;
class CKezDbServer;
class CKezDbServerBase;
class CRowFiles;
class CVThreadDBSearchEx;
struct SProgressWindowHandle;

class CUsersView : public CVViewWithFrameSimpleBase<CUsersFrame>, public IVExecuteSessionThread, public IUsersEditParent
{
    DECLARE_DYNCREATE(CUsersView)

public:
    using SelectionByServer = std::map<std::uint16_t, std::vector<CRowDbUser*>>;

    // The error code and text of a user skipped after a cancelled hand-over.
    static constexpr int kSkippedByUser = -32656;

    // Posts every user change of the servers it is registered with to the view.
    class CVUserChangedReceiver : public IVUserChangedReceiverWin
    {
    public:
        explicit CVUserChangedReceiver(HWND& ownerWindow) : IVUserChangedReceiverWin(ownerWindow) {}
        // Users added, changed and deleted; logins and logouts change nothing the list shows.
        bool IsNotificationWanted(const std::uint16_t& /*serverId*/, const SVChangedUsersEtc::EOperation& operation,
                                  const std::uint16_t& /*id*/) override
        {
            return operation == SVChangedUsersEtc::eAdded || operation == SVChangedUsersEtc::eModified ||
                   operation == SVChangedUsersEtc::eDeleted;
        }
    };

    // Each object the set-owner action log changed; wParam and lParam are heap payloads.
    static UINT GetMessageIdOwnerSet();

    CUsersView();
    ~CUsersView() override;

    // ---- The list ----

    // Reads the list anew for the toolbar's server and group.
    void DoSearch();
    // Unregisters from the servers, empties the list and the status text.
    void DoClean();
    void UpdateStatusBar(CFMFCStatusBar* statusBar = nullptr, CVUsersToolBar* toolBar = nullptr);
    void ResetStatusBar();
    void HandlePreDetachServer(CKezDbServer* server);
    // Selects the server in the toolbar and, when it differs, the group, then searches.
    void ShowServerAndGroup(std::uint16_t serverId, std::uint16_t groupId);
    void LoadStateOfListControl(const std::wstring& registryPath);
    void SaveStateOfListControl(const std::wstring& registryPath);

    CVUsersToolBar* GetcpUsersToolBar();
    CFMFCStatusBar* GetpStatusBar();
    CVListCtrl& GetList() { return m_lcUsers; }
    // 0 nothing, 255 all servers, else the server the list shows.
    std::uint16_t GetServerId() const { return m_usServerId; }
    // A deletion runs (it pumps messages while it waits for searches and the action log).
    bool IsBusy() const { return m_bBusy || m_bDeleting; }
    // Ends a running wait for the set-owner action log; the view is going away.
    void RequestStop() { m_bStop = true; }

    // ---- Permissions ----

    static bool IsAdministratorOnServer(const CKezDbServerBase* server);
    bool CanCreateUser();
    bool CanEditSelectedUsers();
    bool CanDeleteSelectedUsers();
    // The selected rows by the server of their column 2; the number of servers.
    std::size_t GetSelectedRowsByServer(SelectionByServer& selection);

    // ---- Commands ----

    // mode 0: the selection; 1: a new user.
    void DoEdit(int mode);
    void DoCreateNewUser() { DoEdit(1); }
    void DoDelete();
    void DoDeleteUser() { DoDelete(); }
    // The popup of menu 727 that fits the selection, with its items' states; the caller owns
    // the menu. Null without the menu.
    std::unique_ptr<CMenu> PrepareContextMenu(CMenu*& popup);
    void DisplayContextMenu(CPoint point);
    void OnContextMenuCommands(UINT id);

    // ---- Deletion ----

    // False when the whole command must stop.
    bool DeleteUsersOnServer(std::uint16_t serverId, std::vector<CRowDbUser*> rows);
    // Whether the user owns an object of the server; false without a connection.
    bool IsObjectOwner(const CKezDbServerBase* connection, const CRowDbUser* row);
    bool StartOwnerSearch(std::uint16_t serverId, const CRowDbUser* row);
    // Shows the progress window ("Search objects belonging to ...") for the row, or the user
    // in general without one; hides it for show false.
    void ShowOwnerSearchProgress(bool show, const CRowDbUser* row);
    // The owner searches' progress window, once opened; null before.
    SProgressWindowHandle* GetOwnerSearchProgress() const { return m_pProgress; }
    // The notice shown while a hand-over waits and the view is focused; null when none.
    CDlgWaitForActionLog* GetWaitDialog() const { return m_pWaitDialog.get(); }
    // Pumps messages until the set-owner action log reports its end; false when the wait was
    // abandoned.
    bool WaitForActionLog();

    // IUsersEditParent: the server a new user is made on; 0 while all servers are shown.
    std::uint16_t GetShownServerId() const override { return m_usServerId == 255 ? 0 : m_usServerId; }

    // IVExecuteSessionThread
    bool CanStopThread() override { return true; }
    void DoStopThread() override { WaitForThreadEnd(); }
    void WaitForThreadEnd() override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitialUpdate() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    BOOL OnInitDialog();
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnSetFocus(CWnd* pOldWnd);
    void OnDblclkLcUsers(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRclickLcUsers(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCommandEdit() { OnContextMenuCommands(kez::users::ID_USERS_VIEW_EDIT); }
    void OnCommandNew() { OnContextMenuCommands(kez::users::ID_USERS_VIEW_NEW); }
    void OnCommandDelete() { OnContextMenuCommands(kez::users::ID_USERS_VIEW_DELETE); }
    LRESULT OnUserAdded(WPARAM wParam, LPARAM lParam);
    LRESULT OnUserModified(WPARAM wParam, LPARAM lParam);
    LRESULT OnUserDeleted(WPARAM wParam, LPARAM lParam);
    LRESULT OnOwnerSearchRows(WPARAM wParam, LPARAM lParam);
    LRESULT OnOwnerSearchFinished(WPARAM wParam, LPARAM lParam);
    // The search's progress and count, which the view does not show: their records are freed.
    LRESULT OnOwnerSearchProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnActionLogDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnOwnerSet(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void DefineColumns();
    void RegisterReceiver(std::uint16_t serverId);
    void UnregisterReceiver(std::uint16_t serverId);
    // The server id of a row's column 2; 0 when the server is unknown.
    static std::uint16_t ServerIdOfRow(const CRow& row);
    // Hands the objects of the row (and, for the replacement of all, of the later rows) to
    // newOwner; false when the wait was abandoned.
    bool HandOver(std::uint16_t serverId, const std::vector<CRowDbUser*>& rows, std::size_t index, int newOwner,
                  bool forAll);
    void EndActionLogWait();
    void DestroyWaitDialog();
    // Every owner search of a hand-over has ended: the set-owner log for what they found,
    // or the end of the wait when they found nothing.
    void OnOwnerSearchesEnded();

    std::set<CRowFiles*> m_setFoundFiles;
    std::set<unsigned> m_setSearchedOwners;
    unsigned m_uiReplacementOwner = 0;
    std::uint16_t m_usOwnerSearchServer = 0;
    bool m_bActionLogDone = false;
    bool m_bBusy = false;
    bool m_bDeleting = false;
    bool m_bCancelled = false;
    bool m_bStop = false;
    int m_iPendingSearches = 0;
    // While a hand-over starts its searches, the ends of those already done wait for the rest.
    bool m_bStartingSearches = false;
    std::set<std::uint16_t> m_setRegistered;
    std::unique_ptr<CDlgWaitForActionLog> m_pWaitDialog;
    SProgressWindowHandle* m_pProgress = nullptr;
    CVUserChangedReceiver m_receiver;
    CVListCtrl m_lcUsers;
    std::uint16_t m_usServerId = 0;
};
