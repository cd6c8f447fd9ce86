#pragma once

#include "gui/controls/KezDbServerList.h"
#include "gui/controls/VListCtrl.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Static.h"

#include <cstdint>
#include <string>

class CRowTerminal;

// "Terminals": the terminals of the network, found by a UDP broadcast and asked over TCP for
// the state of their server and naming service, one row each. From the list the user logs in
// to a terminal's server, starts a server or a naming service on it and changes the search's
// settings. The rows keep a connection to their terminal, through which later state reports
// arrive. Modeless, at most one (managed window 382); the object deletes itself with its
// window. The search runs while the window waits with its controls disabled.
class CDlgTerminals : public CResizableDialog, public CKezDbServerList, public IVWindowManaged
{
public:
    static constexpr UINT IDD = IDW_MANAGED_TERMINALS;
    static constexpr UINT IDR_MENU_TERMINALS = 383;
    static constexpr int IDC_PB_START_SERVER = 1041;
    static constexpr int IDC_PB_LOGIN = 1042;
    static constexpr int IDC_PB_START_NAMING_SERVICE = 1043;
    static constexpr int IDC_PB_REFRESH = 1044;
    static constexpr int IDC_PB_ADVANCED_OPTIONS = 1045;
    static constexpr int IDC_LC_TERMINALS = 1538;
    static constexpr int IDC_ST_TERMINALS = 1588;
    static constexpr int IDC_CB_SINGLE_USER = 1590;
    static constexpr int IDC_ST_STATUS = 1800;
    static constexpr UINT ID_TERMINALS_REFRESH = 32880;
    static constexpr UINT ID_TERMINALS_LOGIN = 32881;
    static constexpr UINT ID_TERMINALS_START_SERVER = 32882;
    static constexpr UINT ID_TERMINALS_START_NAMING_SERVICE = 32883;

    static constexpr std::uint32_t kDefaultPortUDP = 19394;
    static constexpr std::uint32_t kDefaultReceiveTimeoutMs = 500;
    static constexpr int kConnectTimeoutMs = 1000;
    static constexpr int kSendTimeoutMs = 2000;
    static constexpr const wchar_t* kSettingsKey = L"\\options\\terminals\\general";
    static constexpr const wchar_t* kLayoutKey = L"settings\\terminals\\layout\\";

    // The search's settings, in this order.
    struct SSettings
    {
        std::uint32_t receiveTimeoutMs = kDefaultReceiveTimeoutMs;
        std::uint32_t portUDP = kDefaultPortUDP;
    };

    // Brings the open window forward (restored when minimised) or makes one owned by parent
    // (null: the application's main window).
    static void Display(CWnd* parent = nullptr);

    ~CDlgTerminals() override;

    // True when host is "localhost" (any case) and the terminal is not this computer.
    static bool IsSingleUserServerOnOtherMachine(const std::wstring& serverHost, const std::wstring& terminalName);
    // Whether a logged-in server of the application has the name (exactly) and the host
    // (any case); the port is not compared.
    static bool ExistsServerInSetOfGlobalServers(const std::wstring& server, const std::wstring& host);

    // IVWindowManaged
    bool OnServerAttached(const HWND* windowHandleLocation, const unsigned short* serverHandle, bool flag) override;
    bool OnServerDetached(const unsigned short* serverHandle, bool flag) override;
    void OnMainFrameActivated() override {}
    bool CanCloseOnExit() override { return true; }
    bool IsOpenForCommand(const unsigned*) override { return true; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void OnPbRefresh();
    void OnPbLogin();
    void OnPbStartServer();
    void OnPbStartNamingService();
    void OnPbAdvancedOptions();
    void OnCbDoShowSingleUserServersOnOtherMachines();
    void OnPopupLcTerminals(UINT nID);
    // The context menu's item states for the current selection.
    void PrepareContextMenu(CMenu& popup) const;

    CVListCtrl& GetList() { return m_lcTerminals; }
    CCheckButton& GetSingleUserCheck() { return m_cbSingleUser; }
    const SSettings& GetSettings() const { return m_settings; }
    std::uint32_t GetFoundCount() const { return m_uiFound; }
    std::wstring GetStatusText() const;
    bool IsSearching() const { return m_bSearching; }
    CRowTerminal* GetTerminalAt(std::size_t index) const;

protected:
    explicit CDlgTerminals(CWnd* parent);

    // CKezDbServerList
    bool PostAttachServer(CKezDbServer* server, bool select) override;
    bool PreDetachServer(CKezDbServer* server, bool selectOther, bool detachingAll) override;

    void DoBroadcastForRunningTerminals();
    void UpdateFoundTerminalsText();
    void DisplayContextMenu(const POINT* at);
    // Opens a start command on every selected row; server: the server's, else the naming
    // service's.
    void StartOnSelectedRows(bool server);
    void UpdateLoggedInState(CKezDbServer* server, bool attached);
    // The row of a message, when it is still one of the list's rows.
    CRowTerminal* FindRow(WPARAM row) const;

    LRESULT OnAttachServerMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnHostResolved(WPARAM wParam, LPARAM lParam);
    LRESULT OnServerMainInfo(WPARAM wParam, LPARAM lParam);
    LRESULT OnNamingServiceMainInfo(WPARAM wParam, LPARAM lParam);
    LRESULT OnRowTerminalRedrawRowBecauseConnectionInfoHasChanged(WPARAM wParam, LPARAM lParam);
    void OnRclickLcTerminals(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkLcTerminals(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCancel() override;
    void OnDestroy();
    void PostNcDestroy() override;

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void DefineColumns();
    void LoadSettings();
    void EnableControls(bool enable);
    bool IsIdle() const;
    void Warn(const std::wstring& text) const;

    SSettings m_settings;
    std::uint32_t m_uiFound = 0;
    bool m_bSearching = false;
    bool m_bDeleteWithWindow = false;
    CMenu m_menu;
    CImageList m_images;
    CStatic m_stTerminals;
    CCheckButton m_cbSingleUser;
    CVListCtrl m_lcTerminals;
    CStatic m_stStatus;
    CButton m_pbRefresh;
    CButton m_pbLogin;
    CButton m_pbStartServer;
    CButton m_pbStartNamingService;
    CButton m_pbAdvancedOptions;
    CButton m_pbClose;
};
