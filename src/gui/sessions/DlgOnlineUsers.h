#pragma once

// "Active sessions": the sessions of one logged-in server with its start texts, the session
// limit, the shutdown task and a message to every session; in the shutdown mode the same
// window shuts the server down. Modeless, at most one (managed window 289). It follows logins
// and logouts; the list refreshes on a timer of the GUI thread.

#include "base/abstractdata/DBTask.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezdbi/VDBRow.h"
#include "gui/controls/CbServer.h"
#include "gui/controls/ComboBoxRet.h"
#include "gui/controls/KezDbServerListForCbServer.h"
#include "gui/controls/VListCtrl.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/RichEditCtrl.h"
#include "gui/platform/ui/SliderCtrl.h"
#include "gui/platform/ui/Static.h"
#include "gui/users/ShutdownTaskSettings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CKezDbServer;
class CKezDbServerBase;
class CMenu;
class CRowKezDbSession;
class CStatusBarCtrl;

class CDlgOnlineUsers : public CResizableDialog, public CKezDbServerListForCbServer, public IVWindowManaged
{
public:
    static constexpr UINT IDD = 289;
    static constexpr UINT kCommandActiveSessions = 33011;
    static constexpr UINT kCommandShutdown = 33020;

    enum EControl : int
    {
        IDC_ST_SERVER = 1316,
        IDC_CB_SERVER = 1171,
        IDC_ST_RUNNING_SINCE = 1346,
        IDC_ST_STARTED_AT = 1347,
        IDC_ST_REFRESH = 1317,
        IDC_SL_REFRESH = 1318,
        IDC_ST_REFRESH_MIN = 1320,
        IDC_ST_REFRESH_MAX = 1321,
        IDC_ST_INTERVAL = 1322,
        IDC_ST_SESSIONS = 1319,
        IDC_LC_SESSIONS = 1315,
        IDC_CH_GROUPS = 1496,
        IDC_CB_RECIPIENT = 1497,
        IDC_ST_IP = 1504,
        IDC_ED_IP = 1498,
        IDC_ST_MODULE = 1505,
        IDC_ED_MODULE = 1499,
        IDC_ST_SESSION = 1506,
        IDC_ED_SESSION = 1500,
        IDC_CB_COMMAND_MODE = 3397,
        IDC_CB_COMMAND = 1495,
        IDC_PB_SEND_COMMAND = 113,
        IDC_CH_SHOW_ANSWER = 3398,
        IDC_ST_LIMIT = 1323,
        IDC_ST_LIMIT_TEXT = 1328,
        IDC_PB_LIMIT = 116,
        IDC_ST_TASK = 1326,
        IDC_ST_TASK_TEXT = 3214,
        IDC_PB_TASK = 118,
        IDC_ST_MESSAGE = 1324,
        IDC_RE_MESSAGE = 1335,
        IDC_PB_SEND_MESSAGE = 110,
        IDC_STATUS_BAR = 103,
    };

    // Commands of the list's context menu (menu 698) and of the command modes (menu 806).
    static constexpr UINT ID_SESSIONS_DISCONNECT = 33594;
    static constexpr UINT ID_SESSIONS_HISTORY = 33595;
    static constexpr UINT ID_SESSIONS_MONITOR = 33675;
    static constexpr UINT ID_MODE_COMMAND = 33643;
    static constexpr UINT ID_MODE_DBI = 33644;
    static constexpr UINT ID_MODE_KEZ = 33645;
    static constexpr UINT ID_MODE_SESSION = 33646;

    static constexpr UINT_PTR kRefreshTimer = 1;
    static constexpr UINT_PTR kCountdownTimer = 2;
    static constexpr int kNotRead = -999;
    static constexpr int kTransactionsNotAsked = -50;
    static constexpr int kTransactionsUnknown = -100;
    static constexpr std::size_t kMaxCommandHistory = 20;

    // Colours of the limit and task texts.
    static constexpr COLORREF kRed = 0x0000FF;
    static constexpr COLORREF kOrange = 0x0083E9;
    static constexpr COLORREF kGreen = 0x008D2D;
    static constexpr COLORREF kDefaultColor = 0xFF000000;

    // One entry of the list as read: the server's session record and its transaction count
    // (kTransactionsNotAsked, kTransactionsUnknown or the count).
    struct ONLINE_USERINFO
    {
        CVDBAdmin::ONLINEUSER user;
        int transactionCount = kTransactionsNotAsked;
    };

    // Opens the window in the mode of the command (shutdown exactly for 33020), or switches
    // and brings up the open one; a null parent stands for the main window.
    static void Display(CWnd* parent, UINT command);
    // The open window, or null.
    static CDlgOnlineUsers* GetOpen();

    ~CDlgOnlineUsers() override;

    bool OnServerAttached(const HWND* windowHandleLocation, const unsigned short* serverHandle, bool flag) override;
    bool OnServerDetached(const unsigned short* serverHandle, bool flag) override;
    void OnMainFrameActivated() override {}
    bool CanCloseOnExit() override { return true; }
    bool IsOpenForCommand(const unsigned* command) override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // ---- Mode, title, timers ----
    bool IsForServerShutdown() const { return m_bShutdownMode; }
    void SetIsForServerShutdown(bool shutdown);
    void SetMainWindowText();
    void OnTimer(UINT_PTR id);
    bool IsRefreshRunning() const { return m_refreshTimer != 0; }
    bool IsCountdownRunning() const { return m_countdownTimer != 0; }
    unsigned GetRefreshInterval() const { return m_uiRefreshInterval; }
    // The slider's position as the interval; restarts the refresh with it.
    void OnSliderPositionChanged();
    bool IsPooledMode() const { return m_bPooledMode; }
    void SetPooledMode(bool pooled) { m_bPooledMode = pooled; }

    // ---- The list ----
    void PrepareTable(bool sessions, bool admin);
    void RefreshList();
    void ClearList(const std::wstring& statusText);
    CRowKezDbSession* CreateRowByONLINE_USERINFO(std::uint16_t serverId, const ONLINE_USERINFO& info,
                                                 std::int64_t serverNow) const;
    bool IsShowingFullTable() const;
    // The entries read at the server time now into the list: rows of gone sessions leave, rows
    // of new ones are built and inserted, kept rows take the changed values in place; sorts again
    // when the order can have changed.
    void SyncSessionRows(std::uint16_t serverId, const std::vector<ONLINE_USERINFO>& entries, std::int64_t now);
    // The context menu as it would show now; false when none shows.
    bool PrepareContextMenu(CMenu& menu);

    // ---- Messages, commands, disconnects ----
    void OnChangeMessage();
    bool CanSendMessage();
    void UpdateSendMessageButton();
    void OnPbSendMessage();
    void OnBnClickedPbSendCommand();
    void OnCbUseGroups();
    void OnClickLcOnlineUsers();
    void OnContextMenuCommands(UINT id);
    void OnShowSessionMonitor();
    void LoadCommandHistory();
    void SaveCommandHistory();
    void AddCommandToHistory();
    void FillCommandModes();
    bool CanSendCommand();
    UINT GetCommandMode() const { return m_uiCommandMode; }
    void SetCommandMode(UINT mode);
    // The text a command is sent with: the mode's prefix and the command text.
    static std::wstring BuildCommandText(UINT mode, bool showAnswer, const std::wstring& command);

    // ---- Session limit, shutdown task, shutdown ----
    void ReadLimitAndTask();
    void SetSessionLimitDescription();
    void SetShutdownTaskDescription();
    void ShowShutdownControls(bool show);
    void OnPbModifySessionLimit();
    void OnPbModifyShutdownTask();
    void CountdownStep();
    void OnOK() override;
    int GetSessionLimit() const { return m_iSessionLimit; }
    int GetDefaultSessionLimit() const { return m_iDefaultSessionLimit; }
    const CDBTask& GetShutdownTask() const { return m_task; }
    // A fresh task record as every server change leaves it.
    static CDBTask MakeNewShutdownTask();
    // What the shutdown task dialog opens with: the read task's schedule, or for none a paused
    // daily task once at the next local midnight.
    static SShutdownTaskSettings MakeShutdownTaskSettings(const CDBTask* task);
    // The chosen schedule into the record to write; false for a mode or interval it cannot hold.
    static bool BuildShutdownTask(const SShutdownTaskSettings& settings, CDBTask& task);
    // The task row's text when the task could not be read, and the reason a write failed with:
    // the server's text, with its codes only when one of them is not zero.
    static std::wstring TaskReadFailureText(const CVDBConstants::DBERROR& error);
    static std::wstring TaskWriteFailureReason(const CVDBConstants::DBERROR& error);

    // ---- Controls, for tests and the parts ----
    CVListCtrl& GetList() { return m_lcSessions; }
    CCbServer& GetServerCombo() { return m_cbServer; }
    CStatusBarCtrl* GetStatusBar() const { return m_pStatusBar.get(); }
    CRichEditCtrl& GetMessageField() { return m_reMessage; }
    CButton& GetSendMessageButton() { return m_pbSendMessage; }
    CButton& GetOkButton() { return m_pbOk; }
    CButton& GetCloseButton() { return m_pbClose; }
    CButton& GetLimitButton() { return m_pbLimit; }
    CButton& GetTaskButton() { return m_pbTask; }
    CColorCtrl<CStatic>& GetLimitText() { return m_stLimitText; }
    CColorCtrl<CStatic>& GetTaskText() { return m_stTaskText; }
    CSliderCtrl& GetSlider() { return m_slRefresh; }
    CComboBox& GetCommandCombo() { return m_cbCommand; }
    CComboBox& GetCommandModeCombo() { return m_cbCommandMode; }
    CComboBox& GetRecipientCombo() { return m_cbRecipient; }
    CEdit& GetModuleEdit() { return m_edModule; }
    CEdit& GetSessionEdit() { return m_edSession; }
    CCheckButton& GetShowAnswerCheck() { return m_chShowAnswer; }
    CCheckButton& GetGroupsCheck() { return m_chGroups; }
    std::wstring GetControlText(int id) const;
    // The default button as the window's Return would press it.
    UINT GetDefaultButton() const { return m_defaultButton; }

    void OnSelchangeServer();

    // Registry keys below the program's root (no leading backslash).
    static std::wstring GetListLayoutKey(bool shutdown);
    static std::wstring GetWindowStateKey();
    static std::wstring GetCommandHistoryKey();

protected:
    CDlgOnlineUsers(CWnd* parent, bool shutdown);

    void OnBeforeChangingServer() override;
    void OnAfterChangingServer() override;
    bool OnPreDetachServer(CKezDbServer* server) override;

    LRESULT OnAttachServerMessage(WPARAM wParam, LPARAM lParam);
    void OnCancel() override;
    void OnDestroy();
    void PostNcDestroy() override;
    void OnContextMenu(CWnd* window, CPoint point);
    void OnHScroll(UINT code, UINT position, CWnd* bar);
    void OnSliderCustomDraw(NMHDR* header, LRESULT* result);
    void OnListClick(NMHDR* header, LRESULT* result);
    void OnListDoubleClick(NMHDR* header, LRESULT* result);
    void OnSelchangeCommandMode();
    void OnEditchangeCommand();
    void OnSelchangeCommand();
    void OnContextCommand(UINT id);
    void OnUpdateCommandRow(CCmdUI* cmdUI);

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void DefineFullTable();
    void DefineInfoTable();
    void AddInfoRow(const std::wstring& text);
    void SetRunningSince(std::int64_t start, std::int64_t now);
    void SetStartedAt(std::int64_t start);
    void SetStatusText(int part, const std::wstring& text);
    void DisableMessageField(const std::wstring& text);
    void SetDefaultButton(CButton& button);
    void LabelOkButton(CKezDbServer* server);
    void StartRefreshTimer();
    void StopRefreshTimer();
    void StopCountdown();
    void UpdateCommandControls();
    void TakeCommandFields();
    void PutCommandFields();
    bool IsUserAdministrator(const CKezDbServerBase* server) const;
    CKezDbServer* CurrentServer() const;
    std::vector<ONLINE_USERINFO> ReadEntries(CKezDbServer* server, const CKezDbServerBase* session, bool admin,
                                             int transactions, std::int64_t& start, std::int64_t& now, bool& read);
    void MoveControls(const std::vector<int>& ids, int dy);
    void ForgetShownSessions() { m_shownSessions.clear(); }

    // What a row of the list was last made from, by session id; a row shown under another
    // pointer is brought up to date from a newly built row.
    struct SShownSession
    {
        const CRowKezDbSession* row = nullptr;
        ONLINE_USERINFO entry;
    };
    std::unordered_map<long, SShownSession> m_shownSessions;

    CStatic m_stServer;
    CCbServer m_cbServer;
    CStatic m_stRunningSince;
    CStatic m_stStartedAt;
    CStatic m_stRefresh;
    CSliderCtrl m_slRefresh;
    CStatic m_stRefreshMin;
    CStatic m_stRefreshMax;
    CStatic m_stInterval;
    CStatic m_stSessions;
    CVListCtrl m_lcSessions;
    CCheckButton m_chGroups;
    CComboBox m_cbRecipient;
    CStatic m_stIp;
    CEdit m_edIp;
    CStatic m_stModule;
    CEdit m_edModule;
    CStatic m_stSession;
    CEdit m_edSession;
    CComboBox m_cbCommandMode;
    CComboBoxRet m_cbCommand;
    CButton m_pbSendCommand;
    CCheckButton m_chShowAnswer;
    CStatic m_stLimit;
    CColorCtrl<CStatic> m_stLimitText;
    CButton m_pbLimit;
    CStatic m_stTask;
    CColorCtrl<CStatic> m_stTaskText;
    CButton m_pbTask;
    CStatic m_stMessage;
    CRichEditCtrl m_reMessage;
    CButton m_pbSendMessage;
    CButton m_pbOk;
    CButton m_pbClose;
    std::unique_ptr<CStatusBarCtrl> m_pStatusBar;

    UINT_PTR m_refreshTimer = 0;
    UINT_PTR m_countdownTimer = 0;
    unsigned m_uiRefreshInterval = 10;
    bool m_bShowCommandRow = false;
    bool m_bShutdownMode = false;
    bool m_bKeepStatusText = false;
    bool m_bPooledMode = false;
    bool m_bCreated = false;
    bool m_bChangingMessage = false;
    int m_iSessionLimit = kNotRead;
    int m_iDefaultSessionLimit = kNotRead;
    CDBTask m_task;
    CVDBRow m_taskRow;
    UINT m_defaultButton = IDCANCEL;

    // Values of the command row.
    UINT m_uiCommandMode = ID_MODE_COMMAND;
    std::wstring m_strCommand;
    std::wstring m_strModule;
    std::wstring m_strIpAddress;
    int m_iSessionId = 0;
    int m_iRecipient = 0;
    bool m_bUseGroups = false;
    bool m_bShowAnswer = true;
};
