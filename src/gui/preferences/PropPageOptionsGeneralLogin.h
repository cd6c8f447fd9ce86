#pragma once

#include "base/options/OptionsGeneralLogin.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"
#include "gui/preferences/PropPageOptionsBase.h"

#include <string>

class CAutoLoginServers;
class CMenu;

// "General::Login": the login port, auto-login and its password protection, and the
// servers for auto-login (order, which ones take part, removal and each server's text
// colour in the explorer). The auto-login password exists here only in its stored form;
// setting or checking it goes through the password prompts.
class CPropPageOptionsGeneralLogin : public CPropPageOptionsBase
{
public:
    enum : UINT
    {
        IDD = 510,
        IDC_GB_GENERAL = 2177,
        IDC_ST_PORT = 2178,
        IDC_ED_PORT = 2179,
        IDC_PB_PORT_DEFAULT = 2180,
        IDC_GB_AUTO_LOGIN = 2181,
        IDC_CB_USE_AUTO_LOGIN = 2182,
        IDC_CB_PROTECT_AUTO_LOGIN = 2183,
        IDC_PB_CHANGE_PASSWORD = 2184,
        IDC_CB_CONFIRM_AUTO_LOGIN = 2185,
        IDC_ST_SERVERS = 2186,
        IDC_LC_SERVERS = 2187,
        IDC_PB_SERVERS_TOP = 2188,
        IDC_PB_SERVERS_UP = 2189,
        IDC_PB_SERVERS_BOTTOM = 2190,
        IDC_PB_SERVERS_DOWN = 2191,
        IDC_CB_PRECHECK_AVAILABILITY = 2192,
        IDC_PB_SERVERS_REMOVE_ALL = 2193,
        IDC_PB_SERVERS_TEXT_COLOR = 2194,
        IDC_PB_SET_DEFAULTS = 2195,
        IDC_CB_AUTO_LOGIN_ANYTIME = 2196,
        IDC_CB_LOGOFF_ALL = 2197,
        IDC_CB_IP_TO_HOSTNAME = 2199,
        IDC_ST_NOTE = 2824,
        IDC_PB_NAMING_SERVICE_TRUST = 2856,
    };
    // The server list's context menu and its commands.
    enum : UINT
    {
        IDR_MENU_SERVERS = 456,
        ID_SERVERS_REMOVE_SELECTED = 33191,
        ID_SERVERS_REMOVE_ALL = 33192,
        ID_SERVERS_MOVE_TO_TOP = 33193,
        ID_SERVERS_MOVE_TO_BOTTOM = 33194,
        ID_SERVERS_MOVE_UP = 33195,
        ID_SERVERS_MOVE_DOWN = 33196,
        ID_SERVERS_TEXT_COLOR = 33197,
    };
    static constexpr UINT kTreeIcon = 454;
    // The list's notification codes: its checked count changed, Del pressed on a selection.
    static constexpr UINT kNotifyCheckedCount = static_cast<UINT>(-197);
    static constexpr UINT kNotifyDeleteKey = ID_SERVERS_REMOVE_SELECTED;
    static constexpr unsigned short kDefaultPort = 19396;
    static constexpr unsigned char kPasswordTries = 3;
    // The list's columns: the server rows' column ids.
    static constexpr int kColName = 2;
    static constexpr int kColType = 3;
    static constexpr int kColUser = 6;
    static constexpr int kColSysAdmin = 9;

    CPropPageOptionsGeneralLogin();
    ~CPropPageOptionsGeneralLogin() override;

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    bool OnValidate() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    const COptionsGeneralLogin& GetWorkingOptions() const { return m_options; }
    CVListCtrl& GetServerList() { return m_lcServers; }
    // The last stored-form password the page knows.
    const std::wstring& GetRememberedPassword() const { return m_strRememberedPassword; }
    bool IsClearPasswordsPending() const { return m_bClearPasswords; }
    bool IsOldPasswordVerified() const { return m_bOldPasswordVerified; }
    unsigned char GetTriesLeft() const { return m_ucTriesLeft; }

    // Shows the working options in the controls.
    void DisplayOptions();
    // Removes the selected servers, or all; a server a login profile uses is asked about.
    void RemoveServers(bool all);
    void ChooseTextColorOfSelectedServer();
    // The context menu of the server list, greyed as the list and the move buttons allow;
    // false when it cannot be made.
    bool BuildContextMenu(CMenu& menu);
    void DisplayContextMenu(CPoint point, bool screen);

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnEnChangeEdPortTCP();
    void OnBnClickedPbPortTCPSetDefault();
    void OnBnClickedCbUseAutoLogin();
    void OnBnClickedCbProtectAutoLogin();
    void OnBnClickedPbChangePassword();
    void OnBnClickedCbConfirmAutoLogin();
    void OnBnClickedCbPrecheckAvailability();
    void OnBnClickedCbEnableAutoLoginAnytime();
    void OnBnClickedCbEnableLogoffAll();
    void OnBnClickedCbIP2Hostname();
    // How the servers of each naming service on the network are trusted, in a dialog of its
    // own that stores what it reads at once.
    void OnBnClickedPbNamingServiceTrust();
    void OnBnClickedPbServersMoveUp();
    void OnBnClickedPbServersMoveToTop();
    void OnBnClickedPbServersMoveDown();
    void OnBnClickedPbServersMoveToBottom();
    void OnBnClickedPbServersRemoveAll();
    void OnBnClickedPbServersSetTextColor();
    void OnClickLcServers(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRclickLcServers(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCheckedCountChangedLcServers(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    void OnRemoveSelectedFromLcServers(NMHDR* pNMHDR, LRESULT* pResult);
    void OnPopupLcServers(UINT nID);

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void DefineColumns();
    void FillServerList(const CAutoLoginServers& servers);
    void StoreCheck(const CCheckButton& check, unsigned int optionId);
    bool IsProtectChecked() const { return m_cbProtectAutoLogin.GetCheck() == BST_CHECKED; }
    bool IsUseChecked() const { return m_cbUseAutoLogin.GetCheck() == BST_CHECKED; }
    // The port edit's text as a number; no digits give 0.
    unsigned long ReadPort() const;
    // Whether the stored set has auto-login protected by a password.
    static bool IsStoredProtected();
    // The modified state: the working options differ from the stored ones, the protection
    // the check boxes show from the working options', or the server list from the login
    // dialog's.
    void UpdateModifiedState();
    void ReactOnSelchangeLcServers();
    void ReactOnLcServersChange();
    void MoveServers(bool (CVListCtrl::*move)());
    void RecolorConnectedServers(const CAutoLoginServers& servers, const CAutoLoginServers& shown);

    COptionsGeneralLogin m_options;
    std::wstring m_strRememberedPassword;
    bool m_bClearPasswords = false;
    bool m_bOldPasswordVerified = false;
    unsigned char m_ucTriesLeft = kPasswordTries;
    // The page fills its controls; their notifications change nothing then.
    bool m_bDisplaying = false;

    kez::preferences::CGroupBox m_gbGeneral;
    kez::preferences::CGroupBox m_gbAutoLogin;
    CStatic m_stPort;
    CStatic m_stServers;
    CStatic m_stNote;
    CEdit m_edPort;
    CButton m_pbPortDefault;
    CButton m_pbNamingServiceTrust;
    CCheckButton m_cbUseAutoLogin;
    CCheckButton m_cbProtectAutoLogin;
    CButton m_pbChangePassword;
    CCheckButton m_cbConfirmAutoLogin;
    CVListCtrl m_lcServers{true};
    CButton m_pbUp;
    CButton m_pbTop;
    CButton m_pbDown;
    CButton m_pbBottom;
    CCheckButton m_cbPrecheckAvailability;
    CButton m_pbRemoveAll;
    CButton m_pbTextColor;
    CButton m_pbSetDefaults;
    CCheckButton m_cbAutoLoginAnytime;
    CCheckButton m_cbLogoffAll;
    CCheckButton m_cbIP2Hostname;
};
