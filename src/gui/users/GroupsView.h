#pragma once

#include "base/abstractdata/RowDbGroup.h"
#include "base/serverdata/VUsersEtcChangedReceiverWin.h"
#include "gui/controls/VListCtrl.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CGroupsFrame;
class CVGroupsToolBar;
class CFMFCStatusBar;
class CKezDbServer;
class CKezDbServerBase;
class CMenu;

// The client of the groups window: one row per group of the server chosen in the
// toolbar's combo, or of every server in it. Filled by DoSearch, kept current from the
// servers' group notifications, emptied by DoClean. Creating, editing and viewing open the
// group properties dialog, which writes to the server itself; deleting is done here.
class CGroupsView : public CVViewWithFrameSimpleBase<CGroupsFrame>
{
public:
    using GroupsByServer = std::map<unsigned short, std::vector<const CRowDbGroup*>>;

    static constexpr UINT IDD = 800;
    static constexpr UINT IDC_LC_GROUPS = 3283;
    static constexpr UINT kContextMenuId = 726;
    static constexpr UINT kIdEdit = 33624;
    static constexpr UINT kIdNew = 33625;
    static constexpr UINT kIdDelete = 33626;
    static constexpr unsigned kModeEdit = 0;
    static constexpr unsigned kModeNew = 1;
    static constexpr unsigned kModeView = 2;
    static constexpr std::size_t kListedNames = 10;

    // A group to delete, copied out of the list so that notifications handled while a
    // question is open cannot take it away.
    struct SGroupToDelete
    {
        unsigned short id = 0;
        std::wstring name;
    };

    CGroupsView();
    ~CGroupsView() override;

    void OnInitialUpdate() override;

    void DoSearch();
    void DoClean();
    void UpdateStatusBar(CFMFCStatusBar* statusBar = nullptr);
    void ResetStatusBar();
    CVGroupsToolBar* GetcpGroupsToolBar();
    CFMFCStatusBar* GetpStatusBar();

    void DoEdit(unsigned mode);
    bool DoCreateNewGroup();
    void DoDelete();
    bool DoDeleteGroup();
    bool DeleteGroupsOnServer(unsigned short serverId, std::vector<SGroupToDelete> groups);
    void HandlePreDetachServer(CKezDbServer* server);

    void LoadStateOfListControl(const std::wstring& path);
    void SaveStateOfListControl(const std::wstring& path);

    void DisplayContextMenu(CPoint point, bool screen);
    // Loads menu 726 into menu and answers the popup for the selection, with its items'
    // states set; null when the menu cannot be loaded.
    CMenu* PrepareContextMenu(CMenu& menu);
    void OnContextMenuCommands(UINT id);

    static bool IsAdminOn(const CKezDbServerBase* server);
    bool CanCreateGroup();
    bool CanDeleteSelected();
    bool CanEditSelected();
    bool IsSelectionOnOneServer();
    std::size_t GetSelectedGroupsByServer(GroupsByServer& groups);

    // 0 nothing shown, 255 every server of the combo, else the one server shown.
    std::uint16_t GetShownServerId() const { return m_usShownServerId; }
    std::size_t GetSelectedCount() const;
    CVListCtrl* GetListCtrl() { return m_list.GetSafeHwnd() ? &m_list : nullptr; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    virtual void OnInitDialog();

    void OnDblclkLcGroups(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRclickLcGroups(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCommandRange(UINT id);
    LRESULT OnGroupAdded(WPARAM wParam, LPARAM lParam);
    LRESULT OnGroupModified(WPARAM wParam, LPARAM lParam);
    LRESULT OnGroupDeleted(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    class CVGroupChangedReceiver : public IVGroupChangedReceiverWin
    {
    public:
        explicit CVGroupChangedReceiver(HWND& owner) : IVGroupChangedReceiverWin(owner) {}
        bool IsNotificationWanted(const std::uint16_t&, const SVChangedUsersEtc::EOperation&,
                                  const std::uint16_t&) override
        {
            return true;
        }
    };

    // The registered name of the server; null when it has none.
    static const std::wstring* ServerName(std::uint16_t serverId);
    static std::uint16_t RowServerId(const CRow& row);
    // The toolbar's current server when it is a connected one; null for 0 and 255.
    CKezDbServer* GetToolBarServer();
    void RemoveReceiverFrom(std::uint16_t serverId);

    CVGroupChangedReceiver m_receiver;
    CVListCtrl m_list;
    std::uint16_t m_usShownServerId = 0;
    bool m_bInitialised = false;
};
