#pragma once

// The auto-login dialog: lists the servers enabled for auto-login (from the auto-login
// server list or from a login profile), checks in the background which of them can be
// reached, lets the user choose, checks the auto-login password, switches the login
// profile and logs in to the chosen servers one after the other on a worker job.

#include "base/abstractdata/RowServer.h"
#include "base/utilities/AsyncRendezVous.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/LinkCtrl.h"
#include "gui/platform/ui/ProgressBar.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Static.h"
#include "gui/platform/ui/StatusBarCtrl.h"

#include <QSizeGrip>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

class CAutoLoginServers;
class CKezDbServer;
class CPersistentWaitCursor;

class CDlgAutoLogin : public CResizableDialog
{
public:
    enum
    {
        IDD = 511
    };
    // Controls of the dialog.
    static constexpr int IDC_CB_USE_LOGIN_PROFILE = 2200;
    static constexpr int IDC_CB_LOGIN_PROFILE = 2201;
    static constexpr int IDC_ED_PASSWORD = 2202;
    static constexpr int IDC_ST_PASSWORD = 2203;
    static constexpr int IDC_LC_SERVERS = 2204;
    static constexpr int IDC_SL_TOGGLE_ALL = 3048;
    static constexpr int IDC_SL_TOGGLE_STANDARD = 3049;
    static constexpr int IDC_SL_TOGGLE_MAIN = 3050;
    static constexpr int IDC_SL_TOGGLE_REPLICATION = 3051;
    static constexpr int IDC_STATUS_BAR = 0xE801;
    // The context menu of the list and its commands.
    static constexpr UINT IDR_MENU_AUTO_LOGIN = 728;
    static constexpr UINT ID_REMOVE_SELECTED = 33637;
    static constexpr UINT ID_TEXT_COLOR_IN_EXPLORER = 33639;
    // The list's notifications.
    static constexpr UINT kNotifyDeleteKey = 0x8365;
    static constexpr UINT kNotifyCheckedCountChanged = static_cast<UINT>(-197);

    // Whole-row backgrounds of rows the availability check unchecked.
    static constexpr unsigned long kColorAlreadyLoggedIn = 0x3FFFFF;
    static constexpr unsigned long kColorNotUsable = 0xBFFFFF;
    // The list's own column, beside the server row's.
    static constexpr unsigned int eColInfo = 10;

    // Small images of the rows.
    enum EImage : int
    {
        eImageNotTried = 0,
        eImageLoggedIn = 1,
        eImageFailed = 2,
    };

    // Reason codes of LoginToServer.
    enum ELoginFailure : int
    {
        eLoginOk = 0,
        eInvalidServerName = 1,
        eOutOfMemory = 2,
        eServerNotFound = 3,
        eLoginRefused = 4,
        eNotAdded = 5,
    };

    // Told about a connection LoginToServer makes: once the server opened (before the
    // login) and once the login succeeded. Both run on the job's thread.
    class CVSuccessfullLoginHandlerBase
    {
    public:
        virtual ~CVSuccessfullLoginHandlerBase() = default;
        virtual void OnServerOpened(CKezDbServer* server) {}
        virtual void OnLoggedIn(CKezDbServer* server) {}
        // The user id to log in with once the server opened: an entry stored without one
        // has it looked up by OnServerOpened.
        virtual unsigned short GetUserIdForLogin(unsigned short given) const { return given; }
    };

    // Brings a row's auto-login entry up to date with what the server and the login tell.
    class CVSuccessfullLoginHandler : public CVSuccessfullLoginHandlerBase
    {
    public:
        CVSuccessfullLoginHandler(CRowServerCheckableIS* row, CAutoLoginServers* servers)
            : m_pRow(row), m_pAutoLoginServers(servers)
        {
        }
        void OnServerOpened(CKezDbServer* server) override;
        void OnLoggedIn(CKezDbServer* server) override;
        unsigned short GetUserIdForLogin(unsigned short given) const override;

    private:
        void StoreRow();

        CRowServerCheckableIS* m_pRow;
        CAutoLoginServers* m_pAutoLoginServers;
    };

    // stored password: the stored form of the auto-login password; tries: how many wrong
    // entries end the dialog.
    CDlgAutoLogin(CWnd* pParent, bool bPasswordRequired, const std::wstring& strStoredPassword,
                  bool bStartAutomatically, unsigned char ucTries);
    ~CDlgAutoLogin() override;

    // The registered message of the job runner, "CDlgAutoLogin::m_stcuiThreadFinished".
    static const UINT m_stcuiThreadFinished;

    // The list the dialog works on; by default the application's login dialog's (null
    // when there is none).
    void SetAutoLoginServers(CAutoLoginServers* servers) { m_pAutoLoginServers = servers; }
    CAutoLoginServers* GetAutoLoginServers() const;

    // Opens and logs in to one server ("name@naming service") and hands the connection to
    // the application, which owns it then; null with the reason otherwise. The stored
    // password is decrypted only for the login and wiped right after.
    static CKezDbServer* LoginToServer(const std::wstring& strServer, unsigned short usPort, unsigned short usUserId,
                                       const std::wstring& strStoredPassword, bool bSysAdminOnReplication,
                                       bool bLockOnMain, int* pReason, std::wstring* pDetail,
                                       CVSuccessfullLoginHandlerBase* pHandler);
    // The connected server of a server text (host normalised), or null.
    static CKezDbServer* FindLoggedInServer(const std::wstring& strServer, std::wstring* pDisplayName,
                                            std::wstring* pUserName);
    // As FindLoggedInServer, trying every name of the server's host.
    static CKezDbServer* FindLoggedInServerByHostAliases(const std::wstring& strServer, std::wstring* pDisplayName,
                                                         std::wstring* pUserName);
    // The text of a LoginToServer failure, after "Failed to login - Reason: ".
    static std::wstring GetLoginFailureText(int reason, const std::wstring& detail);

    // For tests and the jobs: the controls and the state.
    CVListCtrl& GetServerList() { return m_lcServers; }
    CStatusBarCtrl& GetStatusBar() { return m_wndStatusBar; }
    CProgressBar* GetProgressBar() const { return m_pProgressBar.get(); }
    CButton& GetOkButton() { return m_pbOk; }
    CButton& GetCancelButton() { return m_pbCancel; }
    CLinkCtrl& GetToggleLink(int role);
    CEdit& GetPasswordEdit() { return m_edPassword; }
    CCheckButton& GetUseLoginProfileCheck() { return m_cbUseLoginProfile; }
    CComboBox& GetLoginProfileCombo() { return m_cbLoginProfile; }
    std::uint64_t GetErrorCount() const { return m_ullErrorCount; }
    bool IsListFilled() const { return m_bListFilled; }
    int GetProfileIndex() const { return m_iProfileIndex; }
    unsigned char GetTriesUsed() const { return m_ucTriesUsed; }
    bool GetStartAutomatically() const { return m_bStartAutomatically; }
    // The list row at an index, null for another type.
    CRowServerCheckableIS* GetServerRow(std::uint64_t index) const;

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnClose();
    void OnSize(UINT nType, int cx, int cy);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnContextMenuCommands(UINT nID);
    void OnRemoveSelectedFromLcServers(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBnClickedUseLoginProfile();
    void OnCbnSelchangeLoginProfile();
    void OnNMClickSlToggleAll(NMHDR* pNMHDR, LRESULT* pResult);
    void OnNMClickSlToggleStandard(NMHDR* pNMHDR, LRESULT* pResult);
    void OnNMClickSlToggleMain(NMHDR* pNMHDR, LRESULT* pResult);
    void OnNMClickSlToggleReplication(NMHDR* pNMHDR, LRESULT* pResult);
    void OnNumberOfCheckedServersChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCheckedCountNotify(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnThreadFinished(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

public:
    void StartAvailabilityCheck();
    bool UpdateLoginButtons(std::uint64_t index, bool fromToggle);
    void ToggleCheckedStateOfServers(unsigned char role);
    void DoRemoveSelectedFromLcServers(bool ask);
    void DoSetTextColor();
    void ShowToggleLinks(unsigned int standard, unsigned int main, unsigned int replication, bool afterCheck);
    void HideToggleLinks();
    void SetStatusBarParts(int width);

    // The job bodies, on the job's thread.
    static unsigned AvailabilityCheckThreadFunction(void* pThread);
    static unsigned AutoLoginThreadFunction(void* pThread);
    // The thread's name and dialog, then the job.
    static unsigned RunJobOnThread(void* pThread, unsigned (CDlgAutoLogin::*job)(HANDLE));
    // Each job is given its thread's stop event: the rendezvous itself is already gone from
    // the dialog while the destructor waits for the job.
    unsigned CheckAvailability(HANDLE stop);
    unsigned AutoLogin(HANDLE stop);
    CKezDbServer* LoginServerRow(CRowServerCheckableIS& row, unsigned short usPort, int& reason, std::wstring& detail);

private:
    // How one server of the availability check turned out.
    enum class EAvailability
    {
        eAvailable,
        eWrongName,
        eNoNamingService,
        eLoggedIn,
        eNotAvailable
    };
    struct SAvailabilityRun;

    // The phases of CheckAvailability. The rows to show: the selected profile's, else the
    // auto-login servers' (false when there are none).
    bool ReadAvailabilitySources(std::vector<std::unique_ptr<CRowServerCheckable>>& rows);
    // Shows the checked rows and counts them by role.
    void FillAvailabilityList(const std::vector<std::unique_ptr<CRowServerCheckable>>& rows, SAvailabilityRun& run);
    void BeginAvailabilityProgress(SAvailabilityRun& run);
    void CheckAvailabilityOfRow(SAvailabilityRun& run, std::uint64_t index);
    EAvailability FindAvailability(SAvailabilityRun& run, std::uint64_t index, CRowServerCheckableIS& row,
                                   const std::wstring& server, std::wstring& displayName);
    // Opens a session to the server; on success updates the row's type, version and user id
    // from it and stores the row when one of them changed.
    bool ProbeServer(SAvailabilityRun& run, CRowServerCheckableIS& row, const std::wstring& name,
                     const std::wstring& namingService);
    // Unchecks and marks a row that is not available, and advances the progress.
    void ShowAvailability(SAvailabilityRun& run, std::uint64_t index, CRowServerCheckableIS& row, EAvailability outcome,
                          const std::wstring& server, const std::wstring& displayName);
    void FinishAvailabilityCheck(SAvailabilityRun& run);

    void CreateControls();
    void StartLoginRun();
    void SetCheckedCountNotification(bool on);
    bool IsCheckStillRunning() const;
    bool IsProfileInUse() const;
    std::wstring GetSelectedProfileName() const;
    void SetDefaultButton(CButton& button, UINT nID);
    void ShowWhenFilled();
    void DeleteWaitCursor();
    bool CheckPassword();
    void SwitchProfileAndStart();
    int ShowError(const std::wstring& text, UINT nType);
    void MoveListTopToCombo();

    // Fields as given at construction.
    bool m_bPasswordRequired;
    std::wstring m_strStoredPassword;
    bool m_bStartAutomatically;
    unsigned char m_ucTriesUsed = 0;
    unsigned char m_ucTriesAllowed;

    // Ended first when the dialog goes, so a job still running never outlives the controls
    // it talks to.
    std::unique_ptr<RendezVous::CAsyncRendezVous> m_pRendezVous;
    CImageList m_ilSmall;
    std::uint64_t m_ullErrorCount = 0;
    std::unique_ptr<CProgressBar> m_pProgressBar;
    std::unique_ptr<CPersistentWaitCursor> m_pWaitCursor;
    std::wstring m_strLayoutKey = L"settings\\auto login\\layout\\";
    bool m_bListFilled = false;
    int m_iProfileIndex = -1;
    CAutoLoginServers* m_pAutoLoginServers = nullptr;

    CCheckButton m_cbUseLoginProfile;
    CComboBox m_cbLoginProfile;
    CVListCtrl m_lcServers;
    CLinkCtrl m_slToggleAll;
    CLinkCtrl m_slToggleStandard;
    CLinkCtrl m_slToggleMain;
    CLinkCtrl m_slToggleReplication;
    CStatic m_stPassword;
    CEdit m_edPassword;
    CButton m_pbOk;
    CButton m_pbCancel;
    CStatusBarCtrl m_wndStatusBar;
};
