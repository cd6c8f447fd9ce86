#pragma once

// The modeless login dialog: pick a naming service (found, remembered or typed), one of its
// servers and one of that server's users, type the password and log in. The application
// makes one at start-up and keeps it until it closes; the dialog is shown on demand and
// hidden, never closed, after a login or when the user closes it. It owns the auto-login
// server list, which the rest of the program reaches through GetLoginDialog().
//
// The searches and the connect of a chosen server run on the GUI thread under the wait
// cursor. The Login button's login (connect, login, hand-over, the name caches' loads) runs
// on a job thread while the dialog's controls are disabled and its status line tells the
// steps; every step that touches a window, the dialog's state or the application runs on
// the GUI thread through a blocking call.
//
// The password is held in plain text only by the password field and, for the moment of
// the login, m_strPassword, which is wiped as soon as the login is over or the dialog hides;
// a password the auto-login list keeps is decrypted into the field just before it is shown.

#include "gui/login/AutoLoginServers.h"
#include "gui/login/LoginCommandLine.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/DialogMenuBar.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Static.h"
#include "gui/platform/ui/StatusBarCtrl.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CKezDbServer;
class CKezDbServerBase;
class CVComboBox;
class CWaitCursor;
class QTimer;

class CDlgLogin : public CDialog
{
public:
    enum
    {
        IDD = 104
    };
    // The dialog's menu bar and its one command.
    static constexpr UINT IDR_MENU_LOGIN = 242;
    static constexpr UINT ID_PREFERENCES = 32825;
    static constexpr UINT IDB_LOGIN = 130;

    // Control ids of the template.
    static constexpr int IDC_STATUSBAR = 103;
    static constexpr int IDC_PB_LOGIN = 1006;
    static constexpr int IDC_EDT_PASSWORD = 1004;
    static constexpr int IDC_CB_USER = 1009;
    static constexpr int IDC_CB_SERVER = 1282;
    static constexpr int IDC_CB_NAMING_SERVICE = 1283;
    static constexpr int IDC_STC_CLIENT_VERSION = 1195;
    static constexpr int IDC_STC_SERVER_VERSION = 1196;
    static constexpr int IDC_GRP_USER = 1310;
    static constexpr int IDC_STC_SERVER_TYPE = 2059;
    static constexpr int IDC_CHK_AS_SYSADMIN = 2058;
    static constexpr int IDC_CHK_AUTO_LOGIN = 2211;

    // Server types the client library reports.
    static constexpr int kServerTypeStandard = 1;
    static constexpr int kServerTypeMain = 2;
    static constexpr int kServerTypeReplication = 3;
    // The administrators' group.
    static constexpr int kAdministratorsGroup = 1;
    static constexpr std::uint16_t kDefaultPort = 19396;

    // What ConnectOrReuse found.
    enum EConnectResult
    {
        eConnectFailed = 0,
        eConnected = 1,
        eAlreadyLoggedIn = 2,
    };

    // Made with new: the window deletes the object when it is destroyed (CloseOnExit).
    CDlgLogin(const SLoginCommandLine& parameters, CWnd* pParent);
    ~CDlgLogin() override;

    using CDialog::Create;
    // Makes the hidden modeless window and makes this the application's login dialog.
    BOOL Create(CWnd* pParentWnd);

    // The application's login dialog: set when it is made, cleared by CloseOnExit; null
    // before and after.
    static CDlgLogin* GetLoginDialog();
    static void SetLoginDialog(CDlgLogin* dialog);
    // The login dialog's auto-login list, null without a dialog.
    static CAutoLoginServers* GetAutoLoginServersOfApp();

    // Shows the dialog and starts the searches.
    void ShowDialog();
    // Presets and shows. A port of 0 takes the dialog's port (the default without one).
    void ShowDialogFor(const std::wstring& namingService, const std::wstring& server, const std::wstring& user,
                       int port);
    void ShowDialogFor(const std::wstring& namingService, int port, const std::wstring& server);
    // Shows the application's login dialog preset to the server on host (upper-cased,
    // trimmed) at port; false without a login dialog.
    static bool OpenForServer(const std::wstring& host, int port, const std::wstring& server);
    // The main frame detached this server.
    void OnServerDetached(CKezDbServer* server);
    // The application closes: drops the connection the dialog owns and destroys the window.
    void CloseOnExit();

    CAutoLoginServers& GetAutoLoginServers() { return m_autoLoginServers; }
    bool IsFirstHide() const { return m_bFirstHide; }
    // The application ran the deferred start-up windows itself.
    void ClearFirstHide() { m_bFirstHide = false; }

    // The state, as the dialog's handlers leave it.
    const std::wstring& GetNamingService() const { return m_strNamingService; }
    const std::wstring& GetServer() const { return m_strServer; }
    const std::wstring& GetUser() const { return m_strUser; }
    int GetUserGroupId() const { return m_nUserGroupId; }
    int GetPort() const { return m_nPort; }
    int GetServerType() const { return m_nServerType; }
    CKezDbServer* GetCurrentServer() const { return m_pServer; }
    std::wstring GetStatusText() const;
    // Whether the password field holds a text, without handing it out.
    bool HasPasswordText() const;
    // Whether a login of the Login button still runs on its job.
    bool IsLoginRunning() const { return m_bLoginRunning; }

    // Registry texts of the remembered values.
    static constexpr const wchar_t* kLruSectionGeneral = L"settings\\general\\login\\general";
    static constexpr const wchar_t* kLruSectionNamingService = L"settings\\general\\login\\ns\\";
    static constexpr const wchar_t* kLruNamingService = L"LRU-NameServer";
    static constexpr const wchar_t* kLruServer = L"LRU-Server";
    static constexpr const wchar_t* kLruUser = L"LRU-User_";

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void PostNcDestroy() override;
    BOOL OnInitDialog() override;
    void OnCancel() override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSelChangeNamingService();
    void OnKillFocusNamingService();
    void OnSelChangeServer();
    void OnSelChangeUser();
    void OnLogin();
    void OnPreferences();

    DECLARE_MESSAGE_MAP()

private:
    // Form and state.
    void CreateControls();
    void ResetControls(bool keepNamingServices);
    void SetStatusText(const std::wstring& text);
    void InitNamingServiceAndPort();
    void LoadLastNamingService();
    void LoadDefaultPort();
    void SelectServer();
    void FillUserList();
    void SelectUser();
    void FocusPassword();
    void WipePassword();
    // The first show: the command line's wait counts down from a timer, then the form
    // gets its port and naming service and the searches start.
    void StartFirstShowWait();
    void OnFirstShowWaitTick();
    void StopFirstShowWait();
    void FinishFirstShow();
    void SearchAndSelect();
    void SetWaitStatus();

    // Discovery.
    void SearchNamingServices();
    void SearchServers(bool interactive);

    // Connecting and logging in.
    bool FindLoggedInServer(const std::wstring& namingService, const std::wstring& server, std::wstring* user,
                            CKezDbServer** found);
    std::wstring GetLoggedInStatusText(CKezDbServer* server) const;
    EConnectResult ConnectOrReuse(bool showLoggedInMessage);
    bool Connect(bool interactive);
    bool Login(bool& replacedPrevious);
    bool CheckInput();
    // Whether only this computer reaches the server: a connection through the computer's own
    // name fails. It connects, so it runs on a thread of its own (StartLocalServerProbe).
    bool IsLocalServer(const std::wstring& namingService, const std::wstring& server, int port);
    // On the GUI thread: the server type label says "Local server" once the probe finds it so,
    // unless another server was shown meanwhile.
    void StartLocalServerProbe();
    void JoinLocalServerProbe();
    void RecordLogin(CKezDbServer& server, const std::wstring& namingServiceText);

    // The login job. Start disables the controls and starts the thread, Run is the thread,
    // Finish runs on the GUI thread at its end and gives the controls back.
    void StartLoginJob(const std::wstring& namingServiceText);
    void RunLoginJob(const std::wstring& namingServiceText);
    void FinishLoginJob(bool handedOver, const std::wstring& namingServiceText);
    // Logged-in sessions of the server for the execute pool; none without a pool.
    std::vector<std::unique_ptr<CKezDbServerBase>> MakeSpareSessions(const CKezDbServer& server) const;
    // Waits for the job's thread; nothing when none was started.
    void JoinLoginJob();
    // Lets a running job end without handing anything over and waits for its thread.
    void StopLoginJob();
    bool IsLoginStopped() const { return m_bStopLogin.load(); }
    // Runs fn on the GUI thread, at once there; skipped once the job is stopped.
    void OnUiThread(const std::function<void()>& fn);
    // Enables or disables; while the job runs, the state it gives back instead.
    void SetControlEnabled(CWnd& control, bool enabled);

    // The current connection: a connection the server registry does not hold is the
    // dialog's own and is destroyed when it is replaced or dropped.
    void SetCurrentServer(CKezDbServer* server);
    void ReleaseConnection(CKezDbServer* server);
    // As SetCurrentServer, but the connection to drop is handed back (null for none) for the
    // caller to delete on its own thread.
    CKezDbServer* SwapCurrentServer(CKezDbServer* server);
    // server when it is the dialog's own and not the current one, else null.
    CKezDbServer* ConnectionToRelease(CKezDbServer* server) const;
    static bool IsRegistered(const CKezDbServer* server);
    CKezDbServer* NewConnection(const std::wstring& server, const std::wstring& namingService, std::uint16_t port,
                                std::uint32_t priority, std::uint32_t mask);
    // A serve of a server as a connection running on it tells it; an empty host is the naming
    // service's own.
    struct SServe
    {
        std::string host;
        std::uint32_t port = 0;
    };
    // The serve connection runs on (on the GUI thread; the connection may belong to the main
    // frame).
    static SServe ServeOf(const CKezDbServer* connection);
    // A new connection to the chosen server starts where the one it replaces runs: the
    // server's logged-in connection, else replaced when it is of the chosen server. A failover
    // may have moved it off its naming service's own serve.
    SServe ServeOfReplaced(const CKezDbServer* replaced) const;
    // Opens the chosen server at the serve given.
    bool OpenAt(CKezDbServer& connection, const SServe& serve) const;
    // A new connection to the chosen server, opened at the serve given; throws the library's
    // last error when that fails, as the constructor does.
    CKezDbServer* NewConnectionAt(const SServe& serve, std::uint32_t priority, std::uint32_t mask);

    std::wstring DisplayName() const;
    std::wstring ReadLru(const std::wstring& section, const std::wstring& entry, const std::wstring& suffix) const;
    void WriteLru(const std::wstring& section, const std::wstring& entry, const std::wstring& value,
                  const std::wstring& suffix) const;
    int AppMessageBox(const std::wstring& text, const std::wstring& caption, UINT type) const;

    std::wstring m_strNamingService;
    std::wstring m_strServer;
    std::wstring m_strUser;
    int m_nUserGroupId = 0;
    // Plain only from CheckInput to the end of the login.
    std::wstring m_strPassword;
    // 0 closed, -1 first show in progress, else the port.
    int m_nPort = 0;
    SLoginCommandLine m_loginParameters;
    CKezDbServer* m_pServer = nullptr;
    int m_nServerType = kServerTypeStandard;
    CAutoLoginServers m_autoLoginServers;
    bool m_bFirstHide = true;
    // The second of the first show's wait now shown; the timer runs while it counts.
    int m_nWaitSecond = 0;
    std::unique_ptr<QTimer> m_waitTimer;
    std::thread m_loginJob;
    std::thread m_localProbe;
    // Counts the probes started; a probe's answer counts only while it is the last one.
    unsigned m_nLocalProbe = 0;
    // False once the dialog is gone, for the answers still queued for the GUI thread.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Set by the job's thread as it ends.
    HANDLE m_hLoginJobEnded = nullptr;
    std::atomic<bool> m_bStopLogin{false};
    bool m_bLoginRunning = false;
    // Set when the job's end is to focus the password field.
    bool m_bFocusPasswordAfterLogin = false;
    // The controls the job disabled, with the state each gets back.
    std::map<CWnd*, bool> m_loginDisabled;
    std::unique_ptr<CWaitCursor> m_loginWait;
    // The edit part of the naming-service combo, looked up once.
    HWND m_hwndNamingServiceEdit = nullptr;
    bool m_bNamingServiceEditLookedUp = false;

    std::unique_ptr<CVComboBox> m_cbNamingService;
    CComboBox m_cbServer;
    CComboBox m_cbUser;
    CEdit m_edtPassword;
    CCheckButton m_chkAsSysAdmin;
    CCheckButton m_chkAutoLogin;
    CButton m_btnLogin;
    CButton m_btnClose;
    CStatic m_stcServerType;
    CStatic m_stcServerVersion;
    CStatic m_stcClientVersion;
    CStatic m_grpConnection;
    CStatic m_grpUser;
    CStatic m_stcConnection;
    CStatic m_stcUserGroup;
    CStatic m_stcHost;
    CStatic m_stcServer;
    CStatic m_stcServerTypeLabel;
    CStatic m_stcName;
    CStatic m_stcPassword;
    // Outlives the static that shows it.
    CBitmap m_bmpLogin;
    CStatic m_stcBitmap;
    // The status bar at the bottom, one part.
    std::unique_ptr<CStatusBarCtrl> m_pStatusBar;
    kez::ui::CDialogMenuBar m_menuBar;
};
