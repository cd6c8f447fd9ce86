#pragma once

// The client of the alerts window: the rows of the server table "sys_Alert" of the toolbar's
// server, all or those of the toolbar's application. Filled by DoSearch, kept current from
// the server's row notifications, emptied by DoClean; the counts and the replication-server
// warning go to the frame's status bar. The commands configure the selected alerts (the
// alert editor), export them and import alerts (through the installed alerts exchange).

#include "base/abstractdata/ADPolicies.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/serverdata/VUpdateInDBEngineReceiverWin.h"
#include "gui/controls/StatusBarWarningPane.h"
#include "gui/controls/VListCtrl.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

class CAlertsFrame;
class CFMFCStatusBar;
class CKezDbServer;
class CMenu;
class CRowSysAlert;
class CVAlertsToolBar;

// Minutes as weeks, days, hours and minutes: "1 day + 1 hour + 10 minutes".
struct ADTexterDataAsWeeksDaysHoursMinutes
{
    std::wstring& GetText(std::wstring& out, const long& minutes) const;
};
using ADTexterAsWeeksDaysHoursMinutes = ADTexter<long, ADTexterDataAsWeeksDaysHoursMinutes>;

class CAlertsView : public CVViewWithFrameSimpleBase<CAlertsFrame>, public IVUpdateInDBEngineReceiverWin
{
    DECLARE_DYNCREATE(CAlertsView)

public:
    static constexpr const wchar_t* kListName = L"listcontrols\\main";
    static constexpr int kWarningNone = 0;
    static constexpr int kWarningReplication = 1;

    CAlertsView();
    ~CAlertsView() override;

    void OnInitialUpdate() override;

    // ---- Operations of the frame and the toolbar ----

    void DoSearch();
    void DoClean();
    // Opens the editor for the selected alerts; nothing unless CanConfigure.
    void DoConfigure();
    // Through the installed alerts exchange; false without one or when it did nothing.
    bool DoExport();
    bool DoImport();

    void DisplayContextMenu(CPoint point, bool screen);
    // Loads menu 453 into menu and answers its popup with the items' texts and states set
    // for the selection; null when the menu cannot be loaded.
    CMenu* PrepareContextMenu(CMenu& menu);
    void OnContextMenuCommands(UINT id);

    void LoadStateOfListControl(const std::wstring& key);
    void SaveStateOfListControl(const std::wstring& key);

    // ---- Rights ----

    bool CanConfigure();
    bool CanImport();
    bool CanExport();
    bool HasServerImportVersion();

    // ---- Links and rows ----

    CVAlertsToolBar* GetpAlertsToolBar();
    CFMFCStatusBar* GetpAlertsStatusBar();
    // The toolbar's connected server; null without a toolbar or for id 255.
    CKezDbServer* GetpServer();

    bool SelectApplicationByNameInToolBar(const std::wstring& name, std::wstring* previous = nullptr);
    bool AddApplicationIfItDoesNotExistInToolBar(const std::wstring& name, const CUUID& application);
    void AddToSetOfMailProposals(const std::wstring& recipients);
    CRowSysAlert* GetpRowSysAlertByUniqueKey(const CUUID& application, short level);
    // Column 7, the proposals and the toolbar's application entry of a row entering the list.
    void CompleteRow(CRowSysAlert& row);

    // ---- Warning indicator ----

    void SetStatusBarWarning(int state, CFMFCStatusBar* statusBar);
    void ResetStatusBarWarning(CFMFCStatusBar* statusBar);
    void ResetStatusBar();
    void OnDblclkStatusBarWarning();

    // ---- Receiver ----

    // Row notifications of the shown server's "sys_Alert"; runs on the server's thread, so it
    // does not look at the list (the window's handlers do).
    bool OnNotification(const std::uint16_t& serverId, const SUpdateInDBEngine& item) override;
    bool IsVisible() override { return false; }

    LRESULT OnMessageIdRowNew(WPARAM wParam, LPARAM lParam);
    LRESULT OnMessageIdRowUpdate(WPARAM wParam, LPARAM lParam);
    LRESULT OnMessageIdRowDelete(WPARAM wParam, LPARAM lParam);

    // ---- State ----

    std::uint16_t GetServerId() const { return m_usServerId; }
    const std::wstring& GetServerName() const { return m_strServerName; }
    const std::wstring& GetServerHost() const { return m_strServerHost; }
    int GetWarningState() const { return m_iWarningState; }
    bool IsBlinking() const { return m_warningPane.IsBlinking(); }
    const std::set<std::wstring>& GetMailProposals() const { return m_setMailProposals; }
    std::set<std::wstring>& GetMailProposals() { return m_setMailProposals; }
    CVListCtrl* GetListCtrl() { return m_list.GetSafeHwnd() ? &m_list : nullptr; }
    std::size_t GetSelectedCount() const;
    // The application filter of the toolbar's combo; null UUID for "any".
    CUUID GetApplicationFilter();

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    virtual void OnInitDialog();
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    void OnRclickLcAlerts(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkLcAlerts(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCommandRange(UINT id);

    DECLARE_MESSAGE_MAP()

private:
    void SetCountText(std::uint64_t count, const CUUID& filter, bool pluralForOne, const std::wstring& displayName);
    bool IsListed(const CUUID& row) const;

    CVListCtrl m_list;
    std::set<std::wstring> m_setMailProposals;
    std::atomic<std::uint16_t> m_usServerId{0};
    std::wstring m_strServerName;
    std::wstring m_strServerHost;
    std::wstring m_strDisplayName;
    int m_iWarningState = kWarningNone;
    bool m_bInitialised = false;
    CStatusBarWarningPane m_warningPane;
};
