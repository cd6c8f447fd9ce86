/*
 * Runs the login page: the TCP port, auto login with its optional password protection, the ordered
 * list of auto-login servers and some related switches. Options are edited in the working copy
 * m_options, while the list control itself holds the edited servers; both are compared with what
 * is in force to decide whether the page is modified. OnValidate checks the port and the
 * protection, and asks for the old password when a stored protection is to be removed. Its verdict
 * is kept in m_bOldPasswordVerified and m_bClearPasswords, which OnApply acts on before it stores
 * the options and hands the servers to the login dialog.
 */
#include "gui/preferences/PropPageOptionsGeneralLogin.h"

#include "base/abstractdata/AD.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/ServerNames.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/PasswordScrambler.h"
#include "base/utilities/RegistryUtility.h"
#include "base/utilities/TextConversion.h"
#include "gui/login/AutoLoginServers.h"
#include "gui/login/DlgLogin.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/HeaderCtrl.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/preferences/AutoLoginPasswordPrompts.h"
#include "gui/preferences/DlgNamingServiceTrust.h"
#include "gui/preferences/ListButtons.h"
#include "gui/preferences/LoginDialogServers.h"
#include "gui/preferences/OptionsPageHelpers.h"
#include "gui/preferences/PropSheetOptions.h"
#include "gui/preferences/ServerTextColors.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include <set>

namespace {

using kez::preferences::CreatePageControl;
using Login = COptionsGeneralLogin;

const wchar_t kChangePassword[] = L"Change password...";
const wchar_t kSetPassword[] = L"Set password...";
const wchar_t kNoValidPassword[] = L"You did not yet specify a valid password!";

// The set in force, as opposed to the page's m_options. It changes when OnApply stores the working
// copy, so code that needs the old protection has to read it before that point.
COptionsGeneralLogin& StoredLogin()
{
    return *CKezDbManagerOptions::Instance()->GetOptionsGeneralLogin();
}

// The text after each tab only displays a shortcut. The Ctrl combinations are handled in
// PreTranslateMessage and Del arrives as a notification from the list, so a changed key must be
// changed there too. The ids must stay between the remove-selected and text-color ids, because the
// message map routes them to OnPopupLcServers as one range.
kez::ui::MenuTemplate ServersMenu()
{
    using kez::ui::MenuItem;
    using kez::ui::MenuSeparator;
    using Page = CPropPageOptionsGeneralLogin;
    return {kez::ui::MenuPopup(L"Servers",
                               {
                                   MenuItem(Page::ID_SERVERS_REMOVE_SELECTED, L"&Remove selected\tDel"),
                                   MenuItem(Page::ID_SERVERS_REMOVE_ALL, L"Remove &all\tShift+Ctrl+A"),
                                   MenuSeparator(),
                                   MenuItem(Page::ID_SERVERS_MOVE_TO_TOP, L"Move to &top\tCtrl+1"),
                                   MenuItem(Page::ID_SERVERS_MOVE_UP, L"Move &up\tCtrl+2"),
                                   MenuItem(Page::ID_SERVERS_MOVE_DOWN, L"Move &down\tCtrl+3"),
                                   MenuItem(Page::ID_SERVERS_MOVE_TO_BOTTOM, L"Move to &bottom\tCtrl+4"),
                                   MenuSeparator(),
                                   MenuItem(Page::ID_SERVERS_TEXT_COLOR, L"Text &color in explorer...\tShift+Ctrl+C"),
                               })};
}

// The initializer of a function-local static runs once, so creating the page again does not
// register the menu a second time. The cast to void keeps the otherwise unread variable from
// causing a warning.
void RegisterServersMenu()
{
    static const bool registered = [] {
        kez::ui::RegisterMenuTemplate(CPropPageOptionsGeneralLogin::IDR_MENU_SERVERS, ServersMenu());
        return true;
    }();
    (void)registered;
}

// The columns share one way of turning values into text and of ordering them; they differ in id,
// title, width and whether the user may remove them.
SVListCtrlColumn MakeColumn(int id, const wchar_t* title, std::uint32_t width, bool removable)
{
    const SVListCtrlColumnADInfo text(KezAD::GetPlainTexter(), KezAD::GetGlobalDefaultNullTexter(), L"N/A");
    const SVListCtrlColumnNullInfo order(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
    return SVListCtrlColumn(id, title, width, SVListCtrlColumn::kAlignLeft, removable, text, order,
                            /*ownTextColor=*/false, 0, /*ownBackgroundColor=*/false, 0, /*shadeAsSortColumn=*/true,
                            /*shadeAlternateRows=*/true, /*sortable=*/true);
}

} // namespace

BEGIN_MESSAGE_MAP(CPropPageOptionsGeneralLogin, CPropPageOptionsBase)
ON_CONTROL(EN_CHANGE, CPropPageOptionsGeneralLogin::IDC_ED_PORT, &CPropPageOptionsGeneralLogin::OnEnChangeEdPortTCP)
ON_COMMAND(CPropPageOptionsGeneralLogin::IDC_PB_PORT_DEFAULT,
           &CPropPageOptionsGeneralLogin::OnBnClickedPbPortTCPSetDefault)
ON_COMMAND(CPropPageOptionsGeneralLogin::IDC_CB_USE_AUTO_LOGIN,
           &CPropPageOptionsGeneralLogin::OnBnClickedCbUseAutoLogin)
ON_COMMAND(CPropPageOptionsGeneralLogin::IDC_CB_PROTECT_AUTO_LOGIN,
           &CPropPageOptionsGeneralLogin::OnBnClickedCbProtectAutoLogin)
ON_COMMAND(CPropPageOptionsGeneralLogin::IDC_PB_CHANGE_PASSWORD,
           &CPropPageOptionsGeneralLogin::OnBnClickedPbChangePassword)
ON_COMMAND(CPropPageOptionsGeneralLogin::IDC_CB_CONFIRM_AUTO_LOGIN,
           &CPropPageOptionsGeneralLogin::OnBnClickedCbConfirmAutoLogin)
ON_COMMAND(CPropPageOptionsGeneralLogin::IDC_CB_PRECHECK_AVAILABILITY,
           &CPropPageOptionsGeneralLogin::OnBnClickedCbPrecheckAvailability)
ON_COMMAND(CPropPageOptionsGeneralLogin::IDC_CB_AUTO_LOGIN_ANYTIME,
           &CPropPageOptionsGeneralLogin::OnBnClickedCbEnableAutoLoginAnytime)
ON_COMMAND(CPropPageOptionsGeneralLogin::IDC_CB_LOGOFF_ALL, &CPropPageOptionsGeneralLogin::OnBnClickedCbEnableLogoffAll)
ON_COMMAND(CPropPageOptionsGeneralLogin::IDC_CB_IP_TO_HOSTNAME, &CPropPageOptionsGeneralLogin::OnBnClickedCbIP2Hostname)
ON_COMMAND(CPropPageOptionsGeneralLogin::IDC_PB_NAMING_SERVICE_TRUST,
           &CPropPageOptionsGeneralLogin::OnBnClickedPbNamingServiceTrust)
ON_COMMAND(CPropPageOptionsGeneralLogin::IDC_PB_SERVERS_UP, &CPropPageOptionsGeneralLogin::OnBnClickedPbServersMoveUp)
ON_COMMAND(CPropPageOptionsGeneralLogin::IDC_PB_SERVERS_TOP,
           &CPropPageOptionsGeneralLogin::OnBnClickedPbServersMoveToTop)
ON_COMMAND(CPropPageOptionsGeneralLogin::IDC_PB_SERVERS_DOWN,
           &CPropPageOptionsGeneralLogin::OnBnClickedPbServersMoveDown)
ON_COMMAND(CPropPageOptionsGeneralLogin::IDC_PB_SERVERS_BOTTOM,
           &CPropPageOptionsGeneralLogin::OnBnClickedPbServersMoveToBottom)
ON_COMMAND(CPropPageOptionsGeneralLogin::IDC_PB_SERVERS_REMOVE_ALL,
           &CPropPageOptionsGeneralLogin::OnBnClickedPbServersRemoveAll)
ON_COMMAND(CPropPageOptionsGeneralLogin::IDC_PB_SERVERS_TEXT_COLOR,
           &CPropPageOptionsGeneralLogin::OnBnClickedPbServersSetTextColor)
ON_NOTIFY(NM_CLICK, CPropPageOptionsGeneralLogin::IDC_LC_SERVERS, &CPropPageOptionsGeneralLogin::OnClickLcServers)
ON_NOTIFY(NM_RCLICK, CPropPageOptionsGeneralLogin::IDC_LC_SERVERS, &CPropPageOptionsGeneralLogin::OnRclickLcServers)
// The list names the row whose check changed in the id field.
ON_NOTIFY_RANGE(CPropPageOptionsGeneralLogin::kNotifyCheckedCount, 0, 0xFFFFFFFF,
                &CPropPageOptionsGeneralLogin::OnCheckedCountChangedLcServers)
ON_NOTIFY(CPropPageOptionsGeneralLogin::kNotifyDeleteKey, CPropPageOptionsGeneralLogin::IDC_LC_SERVERS,
          &CPropPageOptionsGeneralLogin::OnRemoveSelectedFromLcServers)
ON_COMMAND_RANGE(CPropPageOptionsGeneralLogin::ID_SERVERS_REMOVE_SELECTED,
                 CPropPageOptionsGeneralLogin::ID_SERVERS_TEXT_COLOR, &CPropPageOptionsGeneralLogin::OnPopupLcServers)
END_MESSAGE_MAP()

CPropPageOptionsGeneralLogin::CPropPageOptionsGeneralLogin() : CPropPageOptionsBase(IDD, L"General::Login", kTreeIcon)
{
    m_rcInitial = ::DialogUnitsToPixels(0, 0, 300, 250);
    // Has to happen before BuildContextMenu loads the menu by its id.
    RegisterServersMenu();
}

CPropPageOptionsGeneralLogin::~CPropPageOptionsGeneralLogin() = default;

void CPropPageOptionsGeneralLogin::CreateControls()
{
    constexpr DWORD kCheck = WS_TABSTOP;
    constexpr DWORD kPush = WS_TABSTOP;
    CreatePageControl(m_gbGeneral, *this, L"Button", L"General", 0, IDC_GB_GENERAL, 7, 4, 286, 28);
    CreatePageControl(m_stPort, *this, L"Static", L"TCP Port used for Logins:", SS_LEFT, IDC_ST_PORT, 14, 16, 90, 8);
    CreatePageControl(m_edPort, *this, L"Edit", L"", WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL, IDC_ED_PORT,
                      106, 14, 40, 12);
    CreatePageControl(m_pbPortDefault, *this, L"Button", L"Set default", kPush, IDC_PB_PORT_DEFAULT, 150, 13, 50, 14);
    CreatePageControl(m_pbNamingServiceTrust, *this, L"Button", L"Server trust...", kPush, IDC_PB_NAMING_SERVICE_TRUST,
                      210, 13, 76, 14);
    CreatePageControl(m_gbAutoLogin, *this, L"Button", L"Auto login", 0, IDC_GB_AUTO_LOGIN, 7, 36, 286, 176);
    CreatePageControl(m_cbUseAutoLogin, *this, L"Button", L"Use Auto login", kCheck, IDC_CB_USE_AUTO_LOGIN, 14, 48, 120,
                      10);
    CreatePageControl(m_cbProtectAutoLogin, *this, L"Button", L"Protect Auto login with password", kCheck,
                      IDC_CB_PROTECT_AUTO_LOGIN, 14, 60, 140, 10);
    CreatePageControl(m_pbChangePassword, *this, L"Button", kSetPassword, kPush, IDC_PB_CHANGE_PASSWORD, 160, 58, 70,
                      14);
    CreatePageControl(m_cbConfirmAutoLogin, *this, L"Button", L"Confirm Auto login", kCheck, IDC_CB_CONFIRM_AUTO_LOGIN,
                      14, 72, 120, 10);
    CreatePageControl(m_stServers, *this, L"Static", L"Servers for Auto login:", SS_LEFT, IDC_ST_SERVERS, 14, 86, 120,
                      8);
    // With LVS_OWNERDATA the control asks for row contents instead of storing them.
    // LVS_SHOWSELALWAYS keeps the selection visible when the focus goes to the move buttons, so
    // the user still sees which rows a click will move.
    CreatePageControl(m_lcServers, *this, L"SysListView32", L"",
                      WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, IDC_LC_SERVERS, 14, 96,
                      272, 60);
    CreatePageControl(m_pbUp, *this, L"Button", L"&Up", kPush, IDC_PB_SERVERS_UP, 14, 160, 30, 14);
    CreatePageControl(m_pbTop, *this, L"Button", L"&Top", kPush, IDC_PB_SERVERS_TOP, 46, 160, 30, 14);
    CreatePageControl(m_pbDown, *this, L"Button", L"&Dn.", kPush, IDC_PB_SERVERS_DOWN, 78, 160, 30, 14);
    CreatePageControl(m_pbBottom, *this, L"Button", L"&Bot.", kPush, IDC_PB_SERVERS_BOTTOM, 110, 160, 30, 14);
    CreatePageControl(m_stNote, *this, L"Static",
                      L"Note: Use buttons to the left to change Auto login order. Use context menu in the list of "
                      L"servers for more options!",
                      SS_LEFT, IDC_ST_NOTE, 146, 160, 140, 24);
    CreatePageControl(m_cbPrecheckAvailability, *this, L"Button", L"Precheck availability of servers before login",
                      kCheck, IDC_CB_PRECHECK_AVAILABILITY, 14, 186, 200, 10);
    CreatePageControl(m_cbAutoLoginAnytime, *this, L"Button",
                      L"Enable 'Login to multiple servers' using Auto login at any time", kCheck,
                      IDC_CB_AUTO_LOGIN_ANYTIME, 14, 198, 260, 10);
    CreatePageControl(m_pbRemoveAll, *this, L"Button", L"&E", kPush, IDC_PB_SERVERS_REMOVE_ALL, 240, 186, 10, 10);
    CreatePageControl(m_pbTextColor, *this, L"Button", L"&C", kPush, IDC_PB_SERVERS_TEXT_COLOR, 252, 186, 10, 10);
    // These two buttons stay out of sight; the same actions are reached through the context menu
    // and through Shift+Ctrl+A and Shift+Ctrl+C.
    m_pbRemoveAll.ShowWindow(SW_HIDE);
    m_pbTextColor.ShowWindow(SW_HIDE);
    CreatePageControl(m_cbLogoffAll, *this, L"Button", L"Enable 'Logout from all servers'", kCheck, IDC_CB_LOGOFF_ALL,
                      7, 218, 200, 10);
    CreatePageControl(m_cbIP2Hostname, *this, L"Button", L"After login by IP: show hostname instead of IP address",
                      kCheck, IDC_CB_IP_TO_HOSTNAME, 7, 230, 240, 10);
    CreatePageControl(m_pbSetDefaults, *this, L"Button", L"Set defaults", kPush, IDC_PB_SET_DEFAULTS, 236, 234, 57, 14);
    // Nothing is selected yet, so there is nothing to move. ReactOnSelchangeLcServers sets these
    // buttons again after clicks, check changes, moves and removals.
    for (CButton* move : {&m_pbUp, &m_pbTop, &m_pbDown, &m_pbBottom})
        move->EnableWindow(FALSE);
}

void CPropPageOptionsGeneralLogin::DefineColumns()
{
    m_lcServers.SetExtendedStyle(m_lcServers.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_HEADERDRAGDROP |
                                 LVS_EX_FULLROWSELECT);
    CVListCtrl::ColumnDefinitions columns;
    columns.emplace_back(kColName, MakeColumn(kColName, L"Name", 190, false));
    columns.emplace_back(kColType, MakeColumn(kColType, L"Type", 70, true));
    columns.emplace_back(kColUser, MakeColumn(kColUser, L"User", SVListCtrlColumn::kWidthFill, true));
    columns.emplace_back(kColSysAdmin, MakeColumn(kColSysAdmin, L"SysA", 40, true));
    // The columns must be in place before OnInitDialog fills in the rows.
    m_lcServers.SetColumns(columns);
    m_lcServers.DisplayAllColumns();
    m_lcServers.SetUniqueKeyMode(0);
    // The order of the rows is the order of the auto login, which the user sets with the move
    // buttons; sorting by a header click would overwrite it.
    m_lcServers.SetSortOnHeaderClick(false);
    // Both codes must match the message map entries, or check changes and the Delete key would no
    // longer reach the page.
    m_lcServers.SetNotifyCheckCountChanged(kNotifyCheckedCount);
    m_lcServers.SetNotifyDeleteKey(kNotifyDeleteKey);
}

// GetRows hands over newly made rows. A row that the list accepts belongs to the list from then
// on; one that it turns down is deleted here, as nothing else would free it.
void CPropPageOptionsGeneralLogin::FillServerList(const CAutoLoginServers& servers)
{
    std::vector<CRowServerCheckable*> rows;
    servers.GetRows(rows, false);
    for (CRowServerCheckable* row : rows) {
        if (!m_lcServers.AddRow(row))
            delete row;
    }
}

BOOL CPropPageOptionsGeneralLogin::OnInitDialog()
{
    CreateControls();
    CPropPageOptionsBase::OnInitDialog();
    DefineColumns();
    // The list starts from the servers of the login dialog, the same object that
    // UpdateModifiedState compares with and OnApply writes to. Without it the error is reported
    // and the page opens with an empty list.
    if (CAutoLoginServers* servers = kez::preferences::GetLoginDialogServers())
        FillServerList(*servers);
    else
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Failed Assertion", true);

    for (UINT id : {IDC_GB_GENERAL, IDC_ST_SERVERS})
        AddAnchor(id, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_PB_NAMING_SERVICE_TRUST, TOP_RIGHT);
    for (UINT id : {IDC_ST_PORT, IDC_ED_PORT, IDC_PB_PORT_DEFAULT, IDC_CB_USE_AUTO_LOGIN, IDC_CB_PROTECT_AUTO_LOGIN,
                    IDC_PB_CHANGE_PASSWORD, IDC_CB_CONFIRM_AUTO_LOGIN})
        AddAnchor(id, TOP_LEFT);
    for (UINT id : {IDC_GB_AUTO_LOGIN, IDC_LC_SERVERS})
        AddAnchor(id, TOP_LEFT, BOTTOM_RIGHT);
    for (UINT id : {IDC_PB_SERVERS_UP, IDC_PB_SERVERS_TOP, IDC_PB_SERVERS_DOWN, IDC_PB_SERVERS_BOTTOM,
                    IDC_CB_PRECHECK_AVAILABILITY, IDC_CB_AUTO_LOGIN_ANYTIME, IDC_CB_LOGOFF_ALL, IDC_CB_IP_TO_HOSTNAME})
        AddAnchor(id, BOTTOM_LEFT);
    AddAnchor(IDC_ST_NOTE, BOTTOM_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_PB_SET_DEFAULTS, BOTTOM_RIGHT);

    m_options = StoredLogin();
    // Kept apart from the working copy, so that clearing and setting the protection box again
    // brings the password back without asking for it. OnBnClickedPbChangePassword and OnApply keep
    // it current.
    m_strRememberedPassword = m_options.GetValue<std::wstring>(Login::idAutoLoginPassword);
    m_pbSetDefaults.ShowWindow(SW_HIDE);
    DisplayOptions();
    return TRUE;
}

void CPropPageOptionsGeneralLogin::DoDataExchange(CDataExchange* pDX)
{
    CPropPageOptionsBase::DoDataExchange(pDX);
}

// Reads the leading digits of the field and yields 0 to 0x10000, the latter meaning "too large".
// An empty field gives 0 and "80x" gives 80. For "70000" the value runs through 7, 70, 700 and
// 7000 to 70000, which exceeds 65535, so 0x10000 is returned. Leaving at that point also keeps a
// long row of digits from overflowing.
unsigned long CPropPageOptionsGeneralLogin::ReadPort() const
{
    std::wstring text;
    m_edPort.GetWindowText(text);
    unsigned long value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        value = value * 10 + static_cast<unsigned long>(c - L'0');
        // Past the largest port it stays past it.
        if (value > 0xFFFFu)
            return 0x10000u;
    }
    return value;
}

// Looks at the set in force, not at the working copy: this is the protection that the old password
// has to unlock, whatever the check boxes show now.
bool CPropPageOptionsGeneralLogin::IsStoredProtected()
{
    const COptionsGeneralLogin& stored = StoredLogin();
    return stored.GetValue<bool>(Login::idAutoLoginEnable) && stored.IsAutoLoginPasswordSet();
}

void CPropPageOptionsGeneralLogin::DisplayOptions()
{
    // Setting the port text can reach OnEnChangeEdPortTCP. The flag keeps that handler from
    // judging the modified state while the other controls still show older values.
    m_bDisplaying = true;
    m_edPort.SetWindowText(
        std::to_wstring(static_cast<unsigned>(m_options.GetValue<unsigned short>(Login::idPortTCP))).c_str());
    m_pbPortDefault.EnableWindow(ReadPort() != kDefaultPort ? TRUE : FALSE);

    const bool enabled = m_options.GetValue<bool>(Login::idAutoLoginEnable);
    // A password counts as protection only together with auto login, so with auto login off the
    // box is shown unchecked.
    const bool isProtected = enabled && m_options.IsAutoLoginPasswordSet();
    m_cbUseAutoLogin.SetCheck(enabled ? BST_CHECKED : BST_UNCHECKED);
    m_cbProtectAutoLogin.SetCheck(isProtected ? BST_CHECKED : BST_UNCHECKED);
    m_cbProtectAutoLogin.EnableWindow(enabled ? TRUE : FALSE);
    m_pbChangePassword.SetWindowTextW(isProtected ? kChangePassword : kSetPassword);
    m_pbChangePassword.EnableWindow(isProtected ? TRUE : FALSE);
    // Reads the protection box that was set just above, so that line has to come first.
    // Confirmation is offered for an auto login that is on and not protected by a password.
    m_cbConfirmAutoLogin.EnableWindow(enabled && !IsProtectChecked() ? TRUE : FALSE);
    m_cbConfirmAutoLogin.SetCheck(m_options.GetValue<bool>(Login::idAutoLoginConfirm) ? BST_CHECKED : BST_UNCHECKED);
    m_cbPrecheckAvailability.SetCheck(m_options.GetValue<bool>(Login::idAutoLoginCheckAvailability) ? BST_CHECKED
                                                                                                    : BST_UNCHECKED);
    m_cbAutoLoginAnytime.SetCheck(m_options.GetValue<bool>(Login::idEnableAutoLoginAnytime) ? BST_CHECKED
                                                                                            : BST_UNCHECKED);
    m_cbPrecheckAvailability.EnableWindow(enabled ? TRUE : FALSE);
    m_cbAutoLoginAnytime.EnableWindow(enabled ? TRUE : FALSE);
    m_cbLogoffAll.SetCheck(m_options.GetValue<bool>(Login::idEnableLogoffAll) ? BST_CHECKED : BST_UNCHECKED);
    m_cbIP2Hostname.SetCheck(m_options.GetValue<bool>(Login::idIP2Hostname) ? BST_CHECKED : BST_UNCHECKED);
    m_bDisplaying = false;
    // Judged once every control shows the options, so a protected auto-login opens clean.
    UpdateModifiedState();
}

void CPropPageOptionsGeneralLogin::UpdateModifiedState()
{
    // Handlers can run without a window, and then there is no page state to set.
    if (!m_hWnd)
        return;
    // Protection as the check boxes show it against the working options: a protection
    // checked without a password yet is a change to apply (and refuse).
    const bool protectionShown = IsUseChecked() && IsProtectChecked();
    const bool protectionHeld =
        m_options.GetValue<bool>(Login::idAutoLoginEnable) && m_options.IsAutoLoginPasswordSet();
    // The second test catches what the options alone cannot show: with protection checked and no
    // password given, shown is true and held is false, so the page counts as modified although the
    // two option sets may be equal.
    bool modified = m_options != StoredLogin() || protectionShown != protectionHeld;
    if (!modified) {
        // The rows are collected and compared only when the options gave no difference. Without a
        // login dialog to compare with, a list that has any row counts as changed.
        const CAutoLoginServers shown(m_lcServers);
        const CAutoLoginServers* dialog = kez::preferences::GetLoginDialogServers();
        modified = dialog ? shown != *dialog : shown.GetCount() > 0;
    }
    SetModified(modified ? TRUE : FALSE);
}

void CPropPageOptionsGeneralLogin::OnEnChangeEdPortTCP()
{
    // For a typed 70000 ReadPort returns 65536 and the option receives 0. That is why OnValidate
    // reads the field again instead of the option: it can then tell "too large" from a real 0.
    const unsigned long port = ReadPort();
    m_pbPortDefault.EnableWindow(port != kDefaultPort ? TRUE : FALSE);
    // A value past the largest port is kept out of the option; validation refuses it.
    m_options.SetOptionValue<unsigned short>(Login::idPortTCP, port > 0xFFFFu ? 0 : static_cast<unsigned short>(port));
    if (!m_bDisplaying)
        UpdateModifiedState();
}

void CPropPageOptionsGeneralLogin::OnBnClickedPbPortTCPSetDefault()
{
    m_options.SetOptionValue<unsigned short>(Login::idPortTCP, kDefaultPort);
    m_edPort.SetWindowText(std::to_wstring(kDefaultPort).c_str());
    UpdateModifiedState();
}

// The state is worked out from a full comparison rather than simply set, so clicking a box twice
// leaves the page unmodified if nothing else was changed.
void CPropPageOptionsGeneralLogin::StoreCheck(const CCheckButton& check, unsigned int optionId)
{
    m_options.SetOptionValue<bool>(optionId, check.GetCheck() == BST_CHECKED);
    UpdateModifiedState();
}

void CPropPageOptionsGeneralLogin::OnBnClickedCbConfirmAutoLogin()
{
    StoreCheck(m_cbConfirmAutoLogin, Login::idAutoLoginConfirm);
}

void CPropPageOptionsGeneralLogin::OnBnClickedCbPrecheckAvailability()
{
    StoreCheck(m_cbPrecheckAvailability, Login::idAutoLoginCheckAvailability);
}

void CPropPageOptionsGeneralLogin::OnBnClickedCbEnableAutoLoginAnytime()
{
    StoreCheck(m_cbAutoLoginAnytime, Login::idEnableAutoLoginAnytime);
}

void CPropPageOptionsGeneralLogin::OnBnClickedCbEnableLogoffAll()
{
    StoreCheck(m_cbLogoffAll, Login::idEnableLogoffAll);
}

void CPropPageOptionsGeneralLogin::OnBnClickedCbIP2Hostname()
{
    StoreCheck(m_cbIP2Hostname, Login::idIP2Hostname);
}

void CPropPageOptionsGeneralLogin::OnBnClickedPbNamingServiceTrust()
{
    CDlgNamingServiceTrust dialog(this);
    // The dialog's result is not used here, and neither the working copy nor the modified state is
    // touched, so what is done in it does not wait for this page's Apply.
    dialog.DoModal();
}

void CPropPageOptionsGeneralLogin::OnBnClickedCbUseAutoLogin()
{
    const bool enabled = IsUseChecked();
    m_options.SetOptionValue<bool>(Login::idAutoLoginEnable, enabled);
    // Switching auto login off takes the password out of the working copy, but the protection box
    // keeps its check and the remembered password stays. Switching it on again therefore restores
    // the protection as it was.
    if (enabled && IsProtectChecked())
        m_options.SetOptionValue<std::wstring>(Login::idAutoLoginPassword, m_strRememberedPassword);
    else
        m_options.ResetAutoLoginPassword();
    m_cbProtectAutoLogin.EnableWindow(enabled ? TRUE : FALSE);
    m_pbChangePassword.EnableWindow(enabled && m_options.IsAutoLoginPasswordSet() ? TRUE : FALSE);
    m_cbConfirmAutoLogin.EnableWindow(enabled && !IsProtectChecked() ? TRUE : FALSE);
    m_cbPrecheckAvailability.EnableWindow(enabled ? TRUE : FALSE);
    m_cbAutoLoginAnytime.EnableWindow(enabled ? TRUE : FALSE);
    UpdateModifiedState();
}

void CPropPageOptionsGeneralLogin::OnBnClickedCbProtectAutoLogin()
{
    // Clearing the box resets the password in the working copy only. Setting it again restores the
    // remembered one; if there is none, the password stays unset, the button for entering one
    // becomes available, and OnValidate refuses the page until that has been done.
    if (!IsProtectChecked())
        m_options.ResetAutoLoginPassword();
    else if (!m_strRememberedPassword.empty())
        m_options.SetOptionValue<std::wstring>(Login::idAutoLoginPassword, m_strRememberedPassword);
    const bool enabled = m_options.GetValue<bool>(Login::idAutoLoginEnable);
    m_pbChangePassword.EnableWindow(enabled && IsProtectChecked() ? TRUE : FALSE);
    m_cbConfirmAutoLogin.EnableWindow(enabled && !IsProtectChecked() ? TRUE : FALSE);
    UpdateModifiedState();
}

void CPropPageOptionsGeneralLogin::OnBnClickedPbChangePassword()
{
    const std::string current = kez::utils::ToUtf8(m_options.GetValue<std::wstring>(Login::idAutoLoginPassword));
    // The working password has to be in scrambled form before any prompt appears; other text ends
    // the action with the error message and leaves the options as they are.
    if (!PasswordScrambler::IsScrambled(current.c_str())) {
        AfxMessageBox(L"Someone tried to manipulate the password for Auto login!", MB_OK | MB_ICONERROR);
        return;
    }
    // Selects the title, "Change" or "Set", and is passed to the prompt together with the current
    // password.
    const bool isSet = m_options.IsAutoLoginPasswordSet();
    std::string newStored;
    const bool accepted = kez::preferences::GetAutoLoginPasswordPrompts().AskNewPassword(
        this, current, isSet, isSet ? L"Change password for 'Auto login'" : L"Set password for 'Auto login'",
        kPasswordTries, newStored);
    // Only a stored form is ever kept.
    if (accepted && PasswordScrambler::IsEncryptedForm(newStored.c_str())) {
        // The remembered copy and the option are replaced together; otherwise clearing and setting
        // the protection box later would bring back the previous password.
        m_strRememberedPassword = kez::utils::FromUtf8(newStored);
        m_options.SetOptionValue<std::wstring>(Login::idAutoLoginPassword, m_strRememberedPassword);
        m_pbChangePassword.SetWindowTextW(kChangePassword);
    }
    UpdateModifiedState();
}

void CPropPageOptionsGeneralLogin::ReactOnSelchangeLcServers()
{
    kez::preferences::EnableMoveButtons(m_lcServers, m_pbTop, m_pbUp, m_pbDown, m_pbBottom);
}

// Passes the rows to the sheet right after a move or removal, without waiting for Apply, so that
// the sheet's auto-login servers match this list. Outside a Preferences sheet there is nobody to
// tell.
void CPropPageOptionsGeneralLogin::ReactOnLcServersChange()
{
    if (CPropSheetOptions* sheet = GetOptionsSheet())
        sheet->SetAutoLoginServers(m_lcServers);
}

void CPropPageOptionsGeneralLogin::OnClickLcServers(NMHDR*, LRESULT* pResult)
{
    ReactOnSelchangeLcServers();
    if (pResult)
        *pResult = 0;
}

void CPropPageOptionsGeneralLogin::OnRclickLcServers(NMHDR*, LRESULT* pResult)
{
    const QPoint cursor = QCursor::pos();
    // The cursor position is already in screen coordinates, hence the true, which skips the
    // conversion from list coordinates.
    DisplayContextMenu(CPoint(cursor.x(), cursor.y()), true);
    if (pResult)
        *pResult = 0;
}

void CPropPageOptionsGeneralLogin::OnCheckedCountChangedLcServers(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    // The message map entry accepts this code with any id, because the id carries a row. The
    // sending window is therefore the one sign that the notification comes from this list.
    if (!pNMHDR || pNMHDR->hwndFrom != m_lcServers.GetSafeHwnd())
        return;
    ReactOnSelchangeLcServers();
    UpdateModifiedState();
    if (pResult)
        *pResult = 0;
}

void CPropPageOptionsGeneralLogin::OnRemoveSelectedFromLcServers(NMHDR*, LRESULT* pResult)
{
    RemoveServers(false);
    if (pResult)
        *pResult = 0;
}

// Common path of the four moves; the parameter is the list's own move method. Afterwards the
// buttons are set for the new position of the selection, the sheet receives the new order, and the
// modified state follows, since order is part of what the page stores.
void CPropPageOptionsGeneralLogin::MoveServers(bool (CVListCtrl::*move)())
{
    (m_lcServers.*move)();
    ReactOnSelchangeLcServers();
    ReactOnLcServersChange();
    UpdateModifiedState();
}

void CPropPageOptionsGeneralLogin::OnBnClickedPbServersMoveUp()
{
    MoveServers(&CVListCtrl::MoveSelectedUp);
}

void CPropPageOptionsGeneralLogin::OnBnClickedPbServersMoveToTop()
{
    MoveServers(&CVListCtrl::MoveSelectedToTop);
}

void CPropPageOptionsGeneralLogin::OnBnClickedPbServersMoveDown()
{
    MoveServers(&CVListCtrl::MoveSelectedDown);
}

void CPropPageOptionsGeneralLogin::OnBnClickedPbServersMoveToBottom()
{
    MoveServers(&CVListCtrl::MoveSelectedToBottom);
}

void CPropPageOptionsGeneralLogin::OnBnClickedPbServersRemoveAll()
{
    RemoveServers(true);
}

void CPropPageOptionsGeneralLogin::OnBnClickedPbServersSetTextColor()
{
    ChooseTextColorOfSelectedServer();
}

void CPropPageOptionsGeneralLogin::OnPopupLcServers(UINT nID)
{
    // Leads to the same methods as the buttons, so menu and buttons cannot drift apart. An id that
    // lies within the mapped range but has no case here is reported as an error.
    switch (nID) {
    case ID_SERVERS_REMOVE_SELECTED:
        RemoveServers(false);
        break;
    case ID_SERVERS_REMOVE_ALL:
        OnBnClickedPbServersRemoveAll();
        break;
    case ID_SERVERS_MOVE_TO_TOP:
        OnBnClickedPbServersMoveToTop();
        break;
    case ID_SERVERS_MOVE_UP:
        OnBnClickedPbServersMoveUp();
        break;
    case ID_SERVERS_MOVE_DOWN:
        OnBnClickedPbServersMoveDown();
        break;
    case ID_SERVERS_MOVE_TO_BOTTOM:
        OnBnClickedPbServersMoveToBottom();
        break;
    case ID_SERVERS_TEXT_COLOR:
        ChooseTextColorOfSelectedServer();
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"Invalid case value", true);
        break;
    }
}

// Removes the selected rows, or all of them by first selecting every row and then taking the same
// path. Drawing is off during a full removal, so the temporary selection does not flicker; each
// way out after that point has to switch it on again.
void CPropPageOptionsGeneralLogin::RemoveServers(bool all)
{
    if (all) {
        if (m_lcServers.GetRowCount() == 0)
            return;
        m_lcServers.SetRedraw(FALSE);
        for (std::uint64_t i = 0; i < m_lcServers.GetRowCount(); ++i)
            m_lcServers.SelectRowAt(i, false, false);
    }
    // Ends a full removal, both after the deletion and when the user declines. In the second case
    // the rows are still there, and the selection made above must not remain on them.
    const auto finishAll = [&] {
        if (all) {
            m_lcServers.DeselectAllRows();
            m_lcServers.SetRedraw(TRUE);
        }
    };
    if (!m_lcServers.HasSelection()) {
        if (all)
            m_lcServers.SetRedraw(TRUE);
        return;
    }

    COptionsLoginProfiles* profiles = nullptr;
    CPropSheetOptions* sheet = GetOptionsSheet();
    // Login profiles may name the servers about to go, so the profiles' working copy is checked
    // first. If the confirmation returns false, no row is deleted. Without a sheet or its profiles
    // the removal goes ahead without this question.
    if (sheet && sheet->GetLoginProfiles(&profiles) && profiles) {
        const kez::preferences::SProfileEntryKind kind{L"server", &COptionsLoginProfiles::SProfile::m_setServers,
                                                       &COptionsLoginProfiles::RemoveServer};
        // Tells the helper which server a row stands for; a row of another type gives null.
        const auto serverOf = [](const CRowForVListCtrl* row) -> const std::wstring* {
            const auto* server = dynamic_cast<const CRowServer*>(row);
            return server ? &server->GetServer() : nullptr;
        };
        if (!kez::preferences::ConfirmRemovalFromProfiles(*this, m_lcServers, *profiles, kind, serverOf)) {
            finishAll();
            return;
        }
    }
    m_lcServers.DeleteSelectedRows();
    finishAll();
    // Runs after the deletion, because the buttons, the sheet and the modified state are all
    // derived from the remaining rows.
    ReactOnSelchangeLcServers();
    ReactOnLcServersChange();
    UpdateModifiedState();
}

void CPropPageOptionsGeneralLogin::ChooseTextColorOfSelectedServer()
{
    // The color belongs to one server, so the action does nothing for an empty or a multiple
    // selection, also when it is started by its shortcut.
    if (m_lcServers.GetSelectedCount() != 1)
        return;
    CRowServerCheckable* row = nullptr;
    // The loop ends with the first selected row, and the test above has made sure that there is
    // just one.
    for (std::uint64_t i = 0; i < m_lcServers.GetRowCount() && !row; ++i) {
        if (!(m_lcServers.GetItemState(static_cast<int>(i), LVIS_SELECTED) & LVIS_SELECTED))
            continue;
        row = dynamic_cast<CRowServerCheckable*>(m_lcServers.GetRowAt(i));
        if (!row) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Failed Assertion", true);
            return;
        }
    }
    if (!row)
        return;
    // Passed by reference as the preselected color and overwritten with the choice. The new color
    // is kept in the row; servers that are already connected take it over in
    // RecolorConnectedServers when the page is applied.
    unsigned long color = CAutoLoginServers::GetTextColor(*row);
    if (!kez::preferences::ChooseColor(this, color))
        return;
    if (color != CAutoLoginServers::GetTextColor(*row)) {
        CAutoLoginServers::SetTextColor(*row, color);
        m_lcServers.RedrawRow(row, true);
    }
    UpdateModifiedState();
}

bool CPropPageOptionsGeneralLogin::BuildContextMenu(CMenu& menu)
{
    if (!menu.LoadMenu(IDR_MENU_SERVERS)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Failed Assertion", true);
        return false;
    }
    // The template's single top-level entry is the "Servers" popup, so the commands are found in
    // submenu 0.
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Failed Assertion", true);
        return false;
    }
    const auto gray = [popup](UINT id) { popup->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED); };
    const UINT selected = m_lcServers.GetSelectedCount();
    if (m_lcServers.GetRowCount() == 0) {
        gray(ID_SERVERS_REMOVE_ALL);
        gray(ID_SERVERS_TEXT_COLOR);
    }
    if (m_lcServers.GetRowCount() > 0 && selected == 0) {
        gray(ID_SERVERS_REMOVE_SELECTED);
        gray(ID_SERVERS_TEXT_COLOR);
    }
    if (selected > 1)
        gray(ID_SERVERS_TEXT_COLOR);
    // The move entries copy the enabled state of their buttons instead of working it out again, so
    // the menu is as current as the last call of ReactOnSelchangeLcServers.
    const std::pair<const CButton*, UINT> moves[] = {{&m_pbUp, ID_SERVERS_MOVE_UP},
                                                     {&m_pbTop, ID_SERVERS_MOVE_TO_TOP},
                                                     {&m_pbDown, ID_SERVERS_MOVE_DOWN},
                                                     {&m_pbBottom, ID_SERVERS_MOVE_TO_BOTTOM}};
    for (const auto& [button, id] : moves) {
        if (!button->IsWindowEnabled())
            gray(id);
    }
    return true;
}

void CPropPageOptionsGeneralLogin::DisplayContextMenu(CPoint point, bool screen)
{
    CMenu menu;
    if (!BuildContextMenu(menu))
        return;
    // TrackPopupMenu expects screen coordinates. A right click supplies them; the keyboard path in
    // PreTranslateMessage supplies a point inside the list, which is converted here.
    if (!screen)
        m_lcServers.ClientToScreen(&point);
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

// Handles the page's shortcuts before the controls see them. The context-menu keys count only
// while the list has the focus; the Ctrl combinations work wherever the focus is on the page.
// Returning TRUE consumes the key, and whatever is not handled goes to the base class.
BOOL CPropPageOptionsGeneralLogin::PreTranslateMessage(MSG* pMsg)
{
    // The focus can also sit on a widget inside the list, so descendants count as the list itself.
    const bool listHasFocus = m_lcServers.GetWidget() && QApplication::focusWidget() &&
                              (QApplication::focusWidget() == m_lcServers.GetWidget() ||
                               m_lcServers.GetWidget()->isAncestorOf(QApplication::focusWidget()));
    const bool alt = IsKeyDown(VK_MENU);
    const bool ctrl = IsKeyDown(VK_CONTROL);
    const bool shift = IsKeyDown(VK_SHIFT);
    // F10 is a system key and arrives as WM_SYSKEYDOWN, whereas the menu key arrives as an
    // ordinary WM_KEYDOWN.
    if (listHasFocus && ((pMsg->message == WM_SYSKEYDOWN && pMsg->wParam == VK_F10 && shift) ||
                         (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_APPS && !alt))) {
        // With nothing selected the menu opens just below the header: for a header 20 pixels high
        // the point is (4, 24).
        CPoint point(4, 4);
        if (m_lcServers.GetSelectedCount() == 0) {
            if (CHeaderCtrl* header = m_lcServers.GetHeaderCtrl()) {
                RECT rect{};
                header->GetWindowRect(&rect);
                point.y += rect.bottom - rect.top;
            }
        } else {
            for (std::uint64_t i = 0; i < m_lcServers.GetRowCount(); ++i) {
                if (m_lcServers.GetItemState(static_cast<int>(i), LVIS_SELECTED) & LVIS_SELECTED) {
                    // Scrolls first and measures afterwards, because scrolling moves the row's
                    // rectangle. The menu then opens 4 pixels inside the upper right corner of the
                    // first selected row's label.
                    m_lcServers.EnsureVisible(static_cast<int>(i), FALSE);
                    RECT label{};
                    m_lcServers.GetItemRect(static_cast<int>(i), &label, LVIR_LABEL);
                    point = CPoint(label.right - 4, label.top + 4);
                    break;
                }
            }
        }
        DisplayContextMenu(point, false);
        return TRUE;
    }
    if (pMsg->message != WM_KEYDOWN || !ctrl)
        return CPropPageOptionsBase::PreTranslateMessage(pMsg);
    const WPARAM key = pMsg->wParam;
    // Letter and digit keys have their uppercase ASCII codes as key codes, so they can be compared
    // with character constants. The key is consumed even if the action finds nothing to do.
    if (shift && !alt && (key == 'A' || key == 'C')) {
        if (key == 'A')
            RemoveServers(true);
        else
            ChooseTextColorOfSelectedServer();
        return TRUE;
    }
    // From here on Ctrl alone is held; combinations with Shift or Alt are left to the base class.
    if (shift || alt)
        return CPropPageOptionsBase::PreTranslateMessage(pMsg);
    switch (key) {
    case '1':
        OnBnClickedPbServersMoveToTop();
        return TRUE;
    case '2':
        OnBnClickedPbServersMoveUp();
        return TRUE;
    case '3':
        OnBnClickedPbServersMoveDown();
        return TRUE;
    case '4':
        OnBnClickedPbServersMoveToBottom();
        return TRUE;
    case 'L': {
        const COptionsInternal* internal = CKezDbManagerOptions::Instance()->GetOptionsInternal();
        // The shortcut exists only while this internal option is on; otherwise Ctrl+L is treated
        // like any other key.
        if (!internal->GetValue<bool>(COptionsInternal::idDoAllowLoginWithCtrlLFromPreferencesGeneralLogin))
            return CPropPageOptionsBase::PreTranslateMessage(pMsg);
        // Uses the first selected row and ignores further ones. The dialog opens only if the row's
        // name can be split into naming service and server; the key is consumed in any case.
        for (std::uint64_t i = 0; i < m_lcServers.GetRowCount(); ++i) {
            if (!(m_lcServers.GetItemState(static_cast<int>(i), LVIS_SELECTED) & LVIS_SELECTED))
                continue;
            auto* row = dynamic_cast<CRowServerCheckable*>(m_lcServers.GetRowAt(i));
            CDlgLogin* login = CDlgLogin::GetLoginDialog();
            std::wstring namingService;
            std::wstring server;
            if (row && login && SplitServerAtNamingService(row->GetServer(), namingService, server, false))
                login->ShowDialogFor(namingService, server, CAutoLoginServers::GetUserName(*row), 0);
            break;
        }
        return TRUE;
    }
    default:
        return CPropPageOptionsBase::PreTranslateMessage(pMsg);
    }
}

// Checks the port first, then the protection. Removing a protection that is in force takes the old
// password, and the outcome is kept in members, since the sheet validates the page and OnApply
// calls this method once more.
bool CPropPageOptionsGeneralLogin::OnValidate()
{
    if (!IsApplyEnabled())
        return true;
    const unsigned long port = ReadPort();
    if (port == 0)
        return RefuseInput(L"The TCP Port for Logins must not be 0!!", IDC_ED_PORT);
    // Beyond the largest port the value cannot be kept.
    if (port > 0xFFFFu)
        return RefuseInput(L"The TCP Port for Logins must not be greater than 65535!", IDC_ED_PORT);
    const bool enabled = m_options.GetValue<bool>(Login::idAutoLoginEnable);
    // Protection was checked but no password has been entered, so the focus goes to the button
    // that sets one.
    if (enabled && IsProtectChecked() && !m_options.IsAutoLoginPasswordSet())
        return RefuseInput(kNoValidPassword, IDC_PB_CHANGE_PASSWORD);
    // Auto login or its protection has been switched off on the page while the set in force is
    // still protected.
    if (!(IsProtectChecked() && IsUseChecked()) && IsStoredProtected()) {
        // The question has already been settled, either by the right password or by using up the
        // tries, so the second call from OnApply does not ask again.
        if (m_bClearPasswords || m_bOldPasswordVerified)
            return true;
        // Taken from the set in force, because unchecking the box has already reset the password
        // in the working copy.
        const std::string stored = kez::utils::ToUtf8(StoredLogin().GetValue<std::wstring>(Login::idAutoLoginPassword));
        unsigned char failed = 0;
        if (kez::preferences::GetAutoLoginPasswordPrompts().AskPassword(
                this, stored, L"Please enter the old password to revoke the password protection!", m_ucTriesLeft,
                failed)) {
            m_bOldPasswordVerified = true;
            return true;
        }
        // Failed tries add up over several attempts to apply: with three left and one failure, two
        // remain and the page is refused. The count goes back to its full value when an apply
        // completes.
        if (failed < m_ucTriesLeft) {
            m_ucTriesLeft = static_cast<unsigned char>(m_ucTriesLeft - failed);
            if (CPropertySheet* sheet = GetSheet())
                sheet->SetActivePage(this);
            return false;
        }
        // All tries are used up. The page is accepted and the protection may go, but OnApply then
        // clears the servers' passwords, so they do not become usable without the old password.
        m_bClearPasswords = true;
        return true;
    }
    // Protection that stays on needs a password that is set and also passes the option set's
    // validity test.
    if (IsProtectChecked() && IsUseChecked() &&
        !(m_options.IsAutoLoginPasswordSet() && m_options.IsAutoLoginPasswordValid()))
        return RefuseInput(kNoValidPassword, IDC_PB_CHANGE_PASSWORD);
    return true;
}

// Updates the color of servers that are connected now. servers is the new list and shown the one
// the login dialog still holds, so the call has to come before that one is overwritten.
void CPropPageOptionsGeneralLogin::RecolorConnectedServers(const CAutoLoginServers& servers,
                                                           const CAutoLoginServers& shown)
{
    kez::preferences::IServerTextColors* colors = kez::preferences::GetServerTextColors();
    CKezDbServers* connected = CKezDbServers::Instance();
    if (!colors || !connected)
        return;
    std::vector<CRowServerCheckable*> rows;
    servers.GetRows(rows, false);
    for (CRowServerCheckable* row : rows) {
        const std::wstring& server = row->GetServer();
        const unsigned short id = connected->GetServerIdByName(server);
        // An id of 0 means that the server is not among the connected ones.
        if (id != 0) {
            const CRowServerCheckable* before = const_cast<CAutoLoginServers&>(shown).Find(server);
            const unsigned long color = CAutoLoginServers::GetTextColor(*row);
            // A server that was not in the old list is compared with 0: added with color 0 it
            // causes no call, added with color 255 it is recolored.
            if (color != (before ? CAutoLoginServers::GetTextColor(*before) : 0))
                colors->SetServerTextColor(id, server, color);
        }
        // The rows were made by GetRows for this method and are handed to nobody else.
        delete row;
    }
}

BOOL CPropPageOptionsGeneralLogin::OnApply()
{
    if (!IsApplyEnabled())
        return TRUE;
    // Also covers an apply that was not preceded by the sheet's validation; FALSE tells the sheet
    // that nothing was stored.
    if (!OnValidate())
        return FALSE;
    // Must run before the options are stored, because IsStoredProtected still has to see the old
    // set. It drops the password if the protection box is clear, or if auto login is off while the
    // old set was protected.
    if (!IsProtectChecked() || (!(IsProtectChecked() && IsUseChecked()) && IsStoredProtected()))
        m_options.ResetAutoLoginPassword();
    CKezDbManagerOptions::Instance()->SetOptionsGeneralLogin(m_options);
    // When no password is left, the registry value itself is removed instead of relying on an
    // empty one.
    if (m_options.GetValue<std::wstring>(Login::idAutoLoginPassword).empty()) {
        CRegistryUtility key(m_options.GetKeyPath(), m_options.GetRootKey());
        key.Delete(L"AutoLoginPassword", false, false);
    }
    // From now on, setting the protection box again restores what was just stored, not a password
    // from before the apply.
    m_strRememberedPassword = m_options.GetValue<std::wstring>(Login::idAutoLoginPassword);

    CAutoLoginServers servers(m_lcServers);
    if (m_bClearPasswords) {
        // The passwords are cleared in the snapshot and the list is then rebuilt from it;
        // otherwise its rows would still carry the old ones into the next apply. Drawing is off
        // meanwhile so that the emptied list is not seen.
        servers.ClearPasswords();
        m_lcServers.SetRedraw(FALSE);
        m_lcServers.DeleteAllRows(false);
        FillServerList(servers);
        m_lcServers.SetRedraw(TRUE);
        m_lcServers.Invalidate();
    }
    // Writes the servers only if something changed. Recoloring comes before the assignment, since
    // it needs the old colors for comparison.
    if (CAutoLoginServers* dialog = kez::preferences::GetLoginDialogServers(); dialog && *dialog != servers) {
        RecolorConnectedServers(servers, *dialog);
        *dialog = servers;
        dialog->Write();
    }
    // Comes after both the options and the servers are in place, because it ends by judging the
    // modified state; any earlier, the page would still count as changed.
    DisplayOptions();
    if (m_bClearPasswords) {
        m_bClearPasswords = false;
        AfxMessageBox(L"For security reasons all the passwords for Auto login have been cleared.", MB_OK);
    }
    // The permission covered this one apply. If protection is set up and removed again later, the
    // old password is asked for anew, with the full number of tries.
    m_bOldPasswordVerified = false;
    m_ucTriesLeft = kPasswordTries;
    return TRUE;
}
