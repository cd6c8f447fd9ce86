/*
 * Runs the login form as a chain of choices, from host to server to user to password, where a
 * change in one step rebuilds the steps after it. ShowDialog leads through an optional wait to
 * SearchAndSelect; SelectServer connects, fills the user list and passes on to SelectUser, which
 * prepares the password field and the Login button. The handlers share the chosen names, the
 * connection in m_pServer and m_nPort, where 0 means hidden, -1 a show that still needs its setup
 * and a positive value a form ready for use. While m_bLoginRunning is set, the selection handlers
 * leave these choices alone.
 */
#include "gui/login/DlgLogin.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsGeneralLogin.h"
#include "base/platform/kezdbi/VDBGroupTable.h"
#include "base/platform/kezdbi/VDBUserTable.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Text.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/PasswordScrambler.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/SpecialComboBox.h"
#include "gui/controls/VComboBox.h"
#include "gui/login/LoginApp.h"
#include "gui/login/LoginText.h"
#include "gui/login/SecretText.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WinApp.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>

using kez::login::TrimBlanks;

namespace {

// The dialog that the static functions serve, or null; SetLoginDialog exchanges it.
std::atomic<CDlgLogin*> g_pLoginDialog{nullptr};

// The dialog's menu bar: one item that opens the Preferences.
const kez::ui::MenuTemplate& LoginMenu()
{
    static const kez::ui::MenuTemplate menu = {
        kez::ui::MenuItem(CDlgLogin::ID_PREFERENCES, L"&Preferences..."),
    };
    return menu;
}

void RegisterLoginMenu()
{
    // The template is registered once; a later dialog finds it under the same ID.
    if (!kez::ui::FindMenuTemplate(CDlgLogin::IDR_MENU_LOGIN))
        kez::ui::RegisterMenuTemplate(CDlgLogin::IDR_MENU_LOGIN, LoginMenu());
}

constexpr int kDialogWidth = 295;
constexpr int kDialogHeight = 158;

} // namespace

BEGIN_MESSAGE_MAP(CDlgLogin, CDialog)
ON_WM_CREATE()
ON_CONTROL(CBN_SELCHANGE, CDlgLogin::IDC_CB_NAMING_SERVICE, &CDlgLogin::OnSelChangeNamingService)
ON_CONTROL(CBN_KILLFOCUS, CDlgLogin::IDC_CB_NAMING_SERVICE, &CDlgLogin::OnKillFocusNamingService)
ON_CONTROL(CBN_SELCHANGE, CDlgLogin::IDC_CB_SERVER, &CDlgLogin::OnSelChangeServer)
ON_CONTROL(CBN_SELCHANGE, CDlgLogin::IDC_CB_USER, &CDlgLogin::OnSelChangeUser)
ON_COMMAND(CDlgLogin::IDC_PB_LOGIN, &CDlgLogin::OnLogin)
ON_COMMAND(CDlgLogin::ID_PREFERENCES, &CDlgLogin::OnPreferences)
END_MESSAGE_MAP()

CDlgLogin::CDlgLogin(const SLoginCommandLine& parameters, CWnd* pParent)
    : CDialog(IDD, pParent), m_loginParameters(parameters)
{
    m_strCaption = L"Login";
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    m_dwExStyle = WS_EX_APPWINDOW;
    m_rcInitial = DialogUnitsToPixels(0, 0, kDialogWidth, kDialogHeight);
    // ShowDialog turns this 0 into -1 and so takes the first-show path with its optional wait.
    m_nPort = 0;
    m_nServerType = kServerTypeStandard;
    m_bFirstHide = true;
    kez::login::GetKezDbManagerApp().ClearCurrentServer();
    m_autoLoginServers.Read();
}

CDlgLogin::~CDlgLogin()
{
    // Both have to end before the members of the dialog are torn down.
    StopLoginJob();
    JoinLocalServerProbe();
    *m_alive = false;
    WipePassword();
    // A dialog created later may have taken this place already, and its entry must not be cleared.
    if (g_pLoginDialog.load() == this)
        SetLoginDialog(nullptr);
    // A registered connection is in use outside the dialog and must survive it; an unregistered
    // one is the dialog's own to delete.
    if (m_pServer && !IsRegistered(m_pServer))
        delete m_pServer;
    m_pServer = nullptr;
}

BOOL CDlgLogin::Create(CWnd* pParentWnd)
{
    if (!CDialog::Create(IDD, pParentWnd))
        return FALSE;
    // Published after the window exists, so that GetLoginDialog does not hand out a dialog whose
    // creation failed.
    SetLoginDialog(this);
    return TRUE;
}

CDlgLogin* CDlgLogin::GetLoginDialog()
{
    return g_pLoginDialog.load();
}

void CDlgLogin::SetLoginDialog(CDlgLogin* dialog)
{
    // The exchange yields the replaced dialog in one step. Its server list is uninstalled just
    // when it is still the installed one, so a list that another owner put there stays.
    CDlgLogin* previous = g_pLoginDialog.exchange(dialog);
    if (previous == dialog)
        return;
    // The option sets check names against the list of the dialog that exists.
    if (previous && CAutoLoginServersAccess::GetInstalled() == &previous->m_autoLoginServers.GetAccess())
        CAutoLoginServersAccess::Install(nullptr);
    if (dialog)
        CAutoLoginServersAccess::Install(&dialog->m_autoLoginServers.GetAccess());
}

CAutoLoginServers* CDlgLogin::GetAutoLoginServersOfApp()
{
    CDlgLogin* dialog = GetLoginDialog();
    // The list is a member of the dialog, so the pointer must not be kept beyond the dialog's
    // life.
    return dialog ? &dialog->m_autoLoginServers : nullptr;
}

int CDlgLogin::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // The order matters: the menu bar is created from the registered template, and CreateControls
    // needs the height of the bar.
    RegisterLoginMenu();
    m_menuBar.Create(*this, IDR_MENU_LOGIN);
    CreateControls();
    return 0;
}

void CDlgLogin::CreateControls()
{
    const int top = m_menuBar.GetHeight();
    // Moves a rectangle down by the menu height without changing its size: with a menu of 20
    // pixels, top 30 and bottom 44 become 50 and 64.
    auto at = [top](int x, int y, int cx, int cy) {
        RECT rect = DialogUnitsToPixels(x, y, cx, cy);
        rect.top += top;
        rect.bottom += top;
        return rect;
    };
    auto label = [&](CStatic& control, const wchar_t* text, DWORD style, int x, int y, int cx, int cy) {
        control.Create(L"Static", text, WS_CHILD | WS_VISIBLE | style, at(x, y, cx, cy), this, static_cast<UINT>(-1));
    };

    m_grpConnection.Create(L"Static", L"", WS_CHILD | WS_VISIBLE | SS_ETCHEDFRAME, at(7, 7, 200, 62), this,
                           static_cast<UINT>(-1));
    label(m_stcConnection, L"Connection", SS_LEFT, 12, 3, 50, 8);
    label(m_stcHost, L"&Host:", SS_LEFT, 14, 20, 42, 8);
    // The host can be typed as well as picked, unlike the server and the user, which are plain
    // lists. That is why the host also has handling for lost focus and for Enter.
    m_cbNamingService = std::make_unique<CVComboBox>();
    m_cbNamingService->Create(L"ComboBox", nullptr,
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | CBS_OWNERDRAWVARIABLE |
                                  CBS_HASSTRINGS | CBS_AUTOHSCROLL,
                              at(58, 18, 142, 100), this, IDC_CB_NAMING_SERVICE);
    label(m_stcServer, L"&Server:", SS_LEFT, 14, 36, 42, 8);
    m_cbServer.Create(L"ComboBox", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT,
                      at(58, 34, 142, 100), this, IDC_CB_SERVER);
    label(m_stcServerTypeLabel, L"Type:", SS_LEFT, 14, 52, 42, 8);
    m_stcServerType.Create(L"Static", L"Replication server", WS_CHILD | WS_VISIBLE | SS_LEFT, at(58, 52, 142, 8), this,
                           IDC_STC_SERVER_TYPE);

    m_grpUser.Create(L"Static", L"", WS_CHILD | WS_VISIBLE | SS_ETCHEDFRAME, at(7, 74, 200, 60), this, IDC_GRP_USER);
    label(m_stcUserGroup, L"User", SS_LEFT, 12, 70, 30, 8);
    label(m_stcName, L"&Name:", SS_LEFT, 14, 86, 42, 8);
    m_cbUser.Create(L"ComboBox", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT,
                    at(58, 84, 142, 100), this, IDC_CB_USER);
    label(m_stcPassword, L"Pass&word:", SS_LEFT, 14, 102, 42, 8);
    m_edtPassword.Create(L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL,
                         at(58, 100, 142, 12), this, IDC_EDT_PASSWORD);
    // Both check boxes are created without WS_VISIBLE. FillUserList shows the Auto login box, and
    // SelectUser shows the administrator box where it applies.
    m_chkAsSysAdmin.Create(L"Button", L"As &system administrator", WS_CHILD | WS_TABSTOP, at(14, 118, 88, 10), this,
                           IDC_CHK_AS_SYSADMIN);
    m_chkAutoLogin.Create(L"Button", L"&Enable for Auto login", WS_CHILD | WS_TABSTOP, at(104, 118, 100, 10), this,
                          IDC_CHK_AUTO_LOGIN);

    const RECT pictureFrame = at(214, 7, 74, 58);
    m_stcBitmap.Create(L"Static", L"", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE, pictureFrame, this,
                       static_cast<UINT>(-1));
    // The picture drawn at the size of its frame, not a small icon in its corner.
    const int pictureSide = std::min(pictureFrame.right - pictureFrame.left, pictureFrame.bottom - pictureFrame.top);
    if (m_bmpLogin.CreateFromPixmap(kez::ui::LoadIconPixmap(IDB_LOGIN, pictureSide, pictureSide)))
        m_stcBitmap.SetBitmap(m_bmpLogin);
    m_stcServerVersion.Create(L"Static", L"Quozen Version:", WS_CHILD | SS_LEFT, at(214, 74, 78, 16), this,
                              IDC_STC_SERVER_VERSION);
    m_stcClientVersion.Create(L"Static", L"Client Version:", WS_CHILD | WS_VISIBLE | SS_LEFT, at(214, 92, 78, 16), this,
                              IDC_STC_CLIENT_VERSION);
    m_btnClose.Create(L"Button", L"Close", WS_CHILD | WS_TABSTOP, at(214, 100, 74, 14), this, IDCANCEL);
    // Starts disabled; SelectUser enables it once a user is chosen.
    m_btnLogin.Create(L"Button", L"&Login", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED, at(214, 118, 74, 14),
                      this, IDC_PB_LOGIN);

    m_pStatusBar = std::make_unique<CStatusBarCtrl>();
    m_pStatusBar->Create(WS_CHILD | WS_VISIBLE, at(0, kDialogHeight - 12, kDialogWidth, 12), this, IDC_STATUSBAR);
    SetDefID(IDC_PB_LOGIN);
}

void CDlgLogin::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BOOL CDlgLogin::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CKezDbManagerApp* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    ResetControls(false);
    return TRUE;
}

void CDlgLogin::PostNcDestroy()
{
    // The application made the dialog on the heap and left it to its window.
    delete this;
}

std::wstring CDlgLogin::GetStatusText() const
{
    // There is no bar before CreateControls and after CloseOnExit; the text is empty then.
    if (m_pStatusBar && m_pStatusBar->GetSafeHwnd())
        return m_pStatusBar->GetText(0);
    return std::wstring();
}

void CDlgLogin::SetStatusText(const std::wstring& text)
{
    if (m_pStatusBar && m_pStatusBar->GetSafeHwnd()) {
        m_pStatusBar->SetText(text.c_str(), 0, 0);
        // Painted at once, so that the text shows even when a long call follows before further
        // messages are handled.
        m_pStatusBar->UpdateWindow();
    }
}

bool CDlgLogin::HasPasswordText() const
{
    return m_edtPassword.GetSafeHwnd() && m_edtPassword.GetWindowTextLength() > 0;
}

void CDlgLogin::WipePassword()
{
    kez::login::WipeText(m_strPassword);
}

std::wstring CDlgLogin::DisplayName() const
{
    std::wstring text;
    CKezDbServerBase::BuildServerDisplayName(m_strServer, m_strNamingService, text, true);
    return text;
}

int CDlgLogin::AppMessageBox(const std::wstring& text, const std::wstring& caption, UINT type) const
{
    return ShowAppMessageBox(text.c_str(), caption.c_str(), type, 0);
}

std::wstring CDlgLogin::ReadLru(const std::wstring& section, const std::wstring& entry,
                                const std::wstring& suffix) const
{
    // The suffix separates values of the same entry: SelectServer reads the last user from the
    // host's section with the server as suffix, so a user is remembered per host and server. A
    // missing value gives an empty string without an error report.
    CRegistryUtilityCU key(GetRegistryRootKeyPath() + L"\\" + section);
    return key.GetString(CKezDbManagerApp::GetRegistryValueName(entry, suffix), L"", /*reportErrors=*/false,
                         /*reportOpenErrors=*/false, /*mustNotBeEmpty=*/false);
}

void CDlgLogin::WriteLru(const std::wstring& section, const std::wstring& entry, const std::wstring& value,
                         const std::wstring& suffix) const
{
    CRegistryUtilityCU key(GetRegistryRootKeyPath() + L"\\" + section);
    key.WriteString(CKezDbManagerApp::GetRegistryValueName(entry, suffix), value, false, false);
}

void CDlgLogin::ShowDialog()
{
    ShowWindow(SW_SHOW);
    if (QWidget* widget = GetWidget()) {
        widget->raise();
        widget->activateWindow();
    }
    // A running login keeps the form as it is.
    if (m_bLoginRunning)
        return;
    // A hidden dialog has 0 here, which becomes -1, the mark of a show that still needs its setup.
    // A port set beforehand, as ShowDialogFor does, skips the wait and the setup and goes straight
    // to the search.
    if (m_nPort == 0)
        m_nPort = -1;
    if (m_nPort != -1) {
        // A wait from an earlier show may still be counting, and its end would run the setup over
        // the host and port just given.
        StopFirstShowWait();
    } else {
        // Shown again while the wait counts: the count goes on.
        if (m_waitTimer && m_waitTimer->isActive())
            return;
        ResetControls(false);
        RedrawWindow();
        if (m_loginParameters.nWaitSeconds > 0) {
            StartFirstShowWait();
            return;
        }
        FinishFirstShow();
    }
    SearchAndSelect();
}

void CDlgLogin::StartFirstShowWait()
{
    // The count starts at 1 and a tick raises it before the test: with 3 wait seconds the status
    // shows 1, 2 and 3, and the third tick finds 4 > 3 and ends the wait.
    m_nWaitSecond = 1;
    SetWaitStatus();
    // The timer and its connection are made once and reused, as a second connection would count
    // two steps per tick. The dialog owns the timer, so the captured this stays valid for it.
    if (!m_waitTimer) {
        m_waitTimer = std::make_unique<QTimer>();
        m_waitTimer->setInterval(1000);
        QObject::connect(m_waitTimer.get(), &QTimer::timeout, [this] { OnFirstShowWaitTick(); });
    }
    m_waitTimer->start();
}

void CDlgLogin::OnFirstShowWaitTick()
{
    if (++m_nWaitSecond <= m_loginParameters.nWaitSeconds) {
        SetWaitStatus();
        return;
    }
    // Stopped before the search, because SearchAndSelect can open a message box, whose message
    // loop would let the timer tick again.
    StopFirstShowWait();
    FinishFirstShow();
    SearchAndSelect();
}

void CDlgLogin::StopFirstShowWait()
{
    if (m_waitTimer)
        m_waitTimer->stop();
    m_nWaitSecond = 0;
}

void CDlgLogin::SetWaitStatus()
{
    wchar_t text[96];
    // swprintf takes the buffer size in characters, not bytes, hence the division.
    std::swprintf(text, sizeof text / sizeof text[0], L"Status: Initializing...(%d)... please wait.", m_nWaitSecond);
    SetStatusText(text);
}

void CDlgLogin::FinishFirstShow()
{
    // A positive port ends the first-show state. InitNamingServiceAndPort then replaces this
    // default by the preset port or the one from the options.
    m_nPort = kDefaultPort;
    SetStatusText(L"Status: Not connected to any server.");
    std::wstring clientVersion;
    if (CKezDbServer* current = kez::login::GetKezDbManagerApp().GetCurrentServer())
        clientVersion = L"Client version: " + kez::utils::FromUtf8(current->GetClientVersion().ToString(true));
    m_stcClientVersion.SetWindowTextW(clientVersion.c_str());
    InitNamingServiceAndPort();
}

void CDlgLogin::SearchAndSelect()
{
    SearchNamingServices();

    m_strNamingService = TrimBlanks(m_strNamingService);
    if (m_strNamingService.empty()) {
        // Without a host to go on with, the user is asked to type one if the list is empty, or
        // gets the list opened to pick from.
        if (m_cbNamingService->GetCount() == 0) {
            AfxMessageBox(L"No naming service could be found on the local network.\nIf you know the IP address of a "
                          L"naming service,\nyou may enter it manually.\nOtherwise just quit the login dialog.",
                          MB_OK);
            kez::login::FocusWindow(*m_cbNamingService);
        } else {
            m_cbNamingService->ShowDropDown(TRUE);
        }
        return;
    }
    m_strServer = TrimBlanks(m_strServer);
    if (!m_strServer.empty())
        FindLoggedInServer(m_strNamingService, m_strServer, nullptr, nullptr);
    // A host that is missing from the list is shown as typed text instead, and the search for its
    // servers goes on in the same way.
    const int index = ComboBoxFindStringExactCS(m_cbNamingService.get(), m_strNamingService.c_str(), true);
    if (index >= 0)
        m_cbNamingService->SetCurSel(index);
    else
        m_cbNamingService->SetWindowTextW(m_strNamingService.c_str());
    m_cbNamingService->UpdateWindow();
    SearchServers(true);

    // A disabled password field leaves nothing to type, as for a user who is logged in already, so
    // Login gets the focus if it is enabled. Text in the field while m_strPassword is empty, such
    // as a stored password filled in by SelectUser, leaves the focus where it is.
    if (!m_edtPassword.IsWindowEnabled()) {
        if (m_btnLogin.IsWindowEnabled())
            kez::login::FocusWindow(m_btnLogin);
    } else if (!(m_strPassword.empty() && HasPasswordText())) {
        FocusPassword();
    }
    SetDefID(IDC_PB_LOGIN);
}

void CDlgLogin::ShowDialogFor(const std::wstring& namingService, const std::wstring& server, const std::wstring& user,
                              int port)
{
    if (m_bLoginRunning) {
        ShowDialog();
        return;
    }
    // A port of 0 asks for the one in use: an m_nPort of 4000 is kept, while 0 or -1 gives
    // kDefaultPort.
    if (port == 0)
        port = m_nPort > 0 ? m_nPort : kDefaultPort;
    m_strNamingService = kez::win::UpperCase(TrimBlanks(namingService));
    // The server and the user wait in m_loginParameters until the form gets that far; SelectServer
    // takes the user from there and clears it.
    m_loginParameters.strServer = TrimBlanks(server);
    m_loginParameters.strUser = user;
    m_loginParameters.nPort = port;
    m_nPort = port;
    ShowDialog();
}

void CDlgLogin::ShowDialogFor(const std::wstring& namingService, int port, const std::wstring& server)
{
    if (m_bLoginRunning) {
        ShowDialog();
        return;
    }
    m_strNamingService = kez::win::UpperCase(TrimBlanks(namingService));
    m_loginParameters.strServer = TrimBlanks(server);
    // Unlike the other overload, this one takes the port as given and leaves a user that was
    // preset earlier in place.
    m_loginParameters.nPort = port;
    m_nPort = port;
    ShowDialog();
}

bool CDlgLogin::OpenForServer(const std::wstring& host, int port, const std::wstring& server)
{
    CDlgLogin* dialog = GetLoginDialog();
    // False tells the caller that there is no dialog window that could be shown.
    if (!dialog || !dialog->GetSafeHwnd())
        return false;
    dialog->ShowDialogFor(host, port, server);
    return true;
}

void CDlgLogin::InitNamingServiceAndPort()
{
    // The presets serve one time: they are cleared on use, so the next first show falls back to
    // the last host and to the port from the options.
    const std::wstring preset = TrimBlanks(m_loginParameters.strNamingService);
    if (!preset.empty()) {
        m_strNamingService = preset;
        m_loginParameters.strNamingService.clear();
    } else {
        LoadLastNamingService();
    }
    if (m_loginParameters.nPort != -1) {
        m_nPort = m_loginParameters.nPort;
        m_loginParameters.nPort = -1;
    } else {
        LoadDefaultPort();
    }
}

void CDlgLogin::LoadLastNamingService()
{
    const std::wstring last = ReadLru(kLruSectionGeneral, kLruNamingService, L"");
    // An address without a name is left as it is.
    std::wstring shown = kez::win::UpperCase(last);
    CKezDbServerBase::ResolveHostAddress(last, &shown);
    m_strNamingService = TrimBlanks(shown);
}

void CDlgLogin::LoadDefaultPort()
{
    m_nPort = CKezDbManagerOptions::GetInstance()->GetOptionsGeneralLogin()->CopyValue<unsigned short>(
        COptionsGeneralLogin::idPortTCP);
}

void CDlgLogin::ResetControls(bool keepNamingServices)
{
    // With keepNamingServices the host list and its text stay, for the case where just the parts
    // below the host are out of date. The password field is emptied either way, while the chosen
    // names in the members are left to the caller.
    if (!keepNamingServices && m_cbNamingService) {
        m_cbNamingService->ResetContent();
        m_cbNamingService->SetWindowTextW(L"");
        m_cbNamingService->EnableWindow(FALSE);
        m_cbNamingService->UpdateWindow();
    }
    m_cbServer.ResetContent();
    m_cbServer.EnableWindow(FALSE);
    m_cbServer.UpdateWindow();
    for (CStatic* field : {&m_stcServerType, &m_stcServerVersion, &m_stcClientVersion}) {
        field->SetWindowTextW(L"");
        field->ShowWindow(SW_HIDE);
    }
    m_cbUser.ResetContent();
    m_cbUser.EnableWindow(FALSE);
    m_cbUser.UpdateWindow();
    m_edtPassword.SetWindowText(L"");
    m_edtPassword.EnableWindow(FALSE);
    m_edtPassword.UpdateWindow();
    m_chkAsSysAdmin.ShowWindow(SW_HIDE);
    m_chkAutoLogin.ShowWindow(SW_HIDE);
    m_btnLogin.EnableWindow(FALSE);
    SetStatusText(L"");
}

void CDlgLogin::OnCancel()
{
    // The dialog stays until a running login has ended; a successful one hides it then.
    if (m_bLoginRunning)
        return;
    StopFirstShowWait();
    WipePassword();
    m_edtPassword.SetWindowText(L"");
    m_chkAsSysAdmin.SetCheck(BST_UNCHECKED);
    m_chkAutoLogin.SetCheck(BST_UNCHECKED);
    m_nUserGroupId = 0;
    // Makes the next ShowDialog run the first-show setup again. The window is hidden, not
    // destroyed, so the password, the check boxes and the group have to be reset here by hand.
    m_nPort = 0;
    ShowWindow(SW_HIDE);

    kez::login::ILoginApp& app = kez::login::GetKezDbManagerApp();
    // The first-hide flag drops just when there is a main window, so a cancel before that leaves
    // the startup windows to be restored at a later hide.
    if (app.GetMainWindow()) {
        if (m_bFirstHide)
            app.RestoreStartupWindows();
        app.FocusServersAndFoldersView();
        m_bFirstHide = false;
    }
}

BOOL CDlgLogin::PreTranslateMessage(MSG* pMsg)
{
    // Lets a plain Enter in the host field start the server search while Login is still disabled.
    // GetKeyState is negative for a held key, so the >= 0 tests rule out Shift, Ctrl and Alt.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && GetKeyState(static_cast<int>(VK_SHIFT)) >= 0 &&
        GetKeyState(static_cast<int>(VK_CONTROL)) >= 0 && GetKeyState(static_cast<int>(VK_MENU)) >= 0 &&
        !m_btnLogin.IsWindowEnabled() && m_cbNamingService) {
        if (!m_bNamingServiceEditLookedUp) {
            // Set before the lookup, so that a failed one is not repeated with each key; the focus
            // test below works without the handle.
            m_bNamingServiceEditLookedUp = true;
            COMBOBOXINFO info;
            if (m_cbNamingService->GetComboBoxInfo(&info))
                m_hwndNamingServiceEdit = info.hwndItem;
        }
        // The key comes with the edit's handle through the translation walk, or with the
        // dialog's own from the dialog's key handling while the edit has the focus.
        QWidget* edit = m_cbNamingService->EditPart();
        const bool inEdit = (m_hwndNamingServiceEdit && pMsg->hwnd == m_hwndNamingServiceEdit) ||
                            (pMsg->hwnd == m_hWnd && edit && edit->hasFocus());
        if (inEdit) {
            std::wstring text;
            m_cbNamingService->GetWindowText(text);
            if (!text.empty())
                text = TrimBlanks(kez::win::UpperCase(text));
            // Compared after trimming and in upper case: with HOST1 as the current host, typing
            // host1 with a blank behind it is no change, and the key goes on to the base class.
            if (text != m_strNamingService) {
                OnKillFocusNamingService();
                return TRUE;
            }
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CDlgLogin::OnKillFocusNamingService()
{
    QWidget* widget = GetWidget();
    // Focus that leaves the dialog for another window does not count as the end of typing, and a
    // text picked from the list is left to OnSelChangeNamingService. Without a positive port the
    // form is not set up yet.
    if (m_bLoginRunning || m_nPort <= 0 || !IsWindowVisible() || !widget || !widget->isActiveWindow() ||
        m_cbNamingService->GetCurSel() != CB_ERR)
        return;
    std::wstring text;
    m_cbNamingService->GetWindowText(text);
    if (!text.empty()) {
        text = kez::win::UpperCase(text);
        const std::wstring trimmed = TrimBlanks(text);
        if (trimmed != text)
            m_cbNamingService->SetWindowTextW(trimmed.c_str());
        text = trimmed;
    }
    if (text == m_strNamingService)
        return;
    const int index = ComboBoxFindStringExactCS(m_cbNamingService.get(), text.c_str(), false);
    if (index >= 0)
        m_cbNamingService->SetCurSel(index);
    // Stored before the search, which takes no host argument; the next loss of focus then sees no
    // change and does not search again.
    m_strNamingService = text;
    SearchServers(true);
}

void CDlgLogin::OnSelChangeNamingService()
{
    if (m_bLoginRunning)
        return;
    const int index = m_cbNamingService->GetCurSel();
    if (index == CB_ERR)
        return;
    std::wstring text;
    // Read from the list by index, because at CBN_SELCHANGE the edit part may still hold the old
    // text.
    m_cbNamingService->GetLBText(index, text);
    text = kez::win::UpperCase(text);
    const std::wstring trimmed = TrimBlanks(text);
    if (trimmed != text)
        m_cbNamingService->SetWindowTextW(trimmed.c_str());
    if (trimmed == m_strNamingService)
        return;
    // The servers and users shown belong to the old host and have to go before the new search.
    ResetControls(true);
    m_strNamingService = trimmed;
    SearchServers(true);
}

void CDlgLogin::OnSelChangeServer()
{
    if (m_bLoginRunning)
        return;
    const int index = m_cbServer.GetCurSel();
    if (index == CB_ERR)
        return;
    std::wstring text;
    m_cbServer.GetLBText(index, text);
    text = TrimBlanks(text);
    // Picking the same server again is ignored while its users are listed. After a failed
    // connection the user list is disabled, so the same pick tries once more.
    if (text == m_strServer && m_cbUser.IsWindowEnabled() && m_cbUser.GetCount() > 0)
        return;
    m_strServer = text;
    SelectServer();
    if (m_edtPassword.IsWindowEnabled())
        FocusPassword();
}

void CDlgLogin::OnSelChangeUser()
{
    if (m_bLoginRunning)
        return;
    const int index = m_cbUser.GetCurSel();
    if (index == CB_ERR)
        return;
    std::wstring text;
    m_cbUser.GetLBText(index, text);
    if (text == m_strUser)
        return;
    m_strUser = text;
    // The group ID comes from the item data set by FillUserList. It has to be in place before
    // SelectUser, which tests it for the administrator box.
    m_nUserGroupId = static_cast<int>(m_cbUser.GetItemData(index));
    SelectUser();
}

void CDlgLogin::OnPreferences()
{
    if (m_bLoginRunning)
        return;
    kez::login::GetKezDbManagerApp().DisplayPreferences(0);
    // The port option may have been changed in the Preferences.
    LoadDefaultPort();
}

void CDlgLogin::FocusPassword()
{
    // The field is disabled while the login runs: its end gives the focus.
    if (m_bLoginRunning) {
        m_bFocusPasswordAfterLogin = true;
        return;
    }
    // With the whole text selected, typing replaces what is there.
    m_edtPassword.SetSel(0, -1);
    kez::login::FocusWindow(m_edtPassword);
}

void CDlgLogin::SelectServer()
{
    m_cbServer.UpdateWindow();
    const EConnectResult result = ConnectOrReuse(false);
    if (result == eConnectFailed) {
        m_cbUser.EnableWindow(FALSE);
        m_edtPassword.EnableWindow(FALSE);
        m_btnLogin.EnableWindow(FALSE);
        return;
    }
    // For a server that is logged in already, the registry supplies the connection if the dialog
    // has none. A user list that is filled already is kept together with its selection.
    if (result == eAlreadyLoggedIn) {
        if (!m_pServer) {
            CKezDbServer* found = CKezDbServers::GetInstance()->GetServerByName(DisplayName());
            SetCurrentServer(found);
        }
        if (!m_pServer || m_cbUser.GetCount() > 0)
            return;
        FillUserList();
    } else {
        if (!m_pServer)
            return;
        FillUserList();
    }

    m_cbUser.EnableWindow(TRUE);
    m_cbUser.UpdateWindow();
    std::wstring preferred;
    // A user given by the caller goes first and is used once; otherwise the last user for this
    // host and server is tried. If that name is not in the list, the number of users decides: a
    // single one is taken at once, several open the list.
    if (!m_loginParameters.strUser.empty()) {
        preferred = m_loginParameters.strUser;
        m_loginParameters.strUser.clear();
    } else {
        preferred = ReadLru(kLruSectionNamingService + m_strNamingService, kLruUser, m_strServer);
    }
    const int found = ComboBoxFindStringExactCS(&m_cbUser, preferred.c_str(), false);
    if (!preferred.empty() && found >= 0) {
        m_cbUser.SetCurSel(found);
        m_strUser = preferred;
        m_nUserGroupId = static_cast<int>(m_cbUser.GetItemData(found));
        SelectUser();
        return;
    }
    const int count = m_cbUser.GetCount();
    if (count <= 0) {
        m_strUser.clear();
        m_nUserGroupId = 0;
    } else if (count == 1) {
        m_cbUser.SetCurSel(0);
        m_cbUser.GetLBText(0, m_strUser);
        m_nUserGroupId = static_cast<int>(m_cbUser.GetItemData(0));
        SelectUser();
    } else {
        const int current = m_strUser.empty() ? -1 : ComboBoxFindStringExactCS(&m_cbUser, m_strUser.c_str(), false);
        if (current >= 0) {
            m_cbUser.SetCurSel(current);
            m_nUserGroupId = static_cast<int>(m_cbUser.GetItemData(current));
            SelectUser();
        }
        m_cbUser.ShowDropDown(TRUE);
        // The user's next pick is always a change.
        m_strUser.clear();
        m_nUserGroupId = 0;
    }
}

void CDlgLogin::FillUserList()
{
    if (!m_pServer)
        return;
    // What depends on the user is locked while the tables are read. SelectServer enables the list
    // afterwards, and SelectUser the Login button.
    m_cbUser.ResetContent();
    m_cbUser.EnableWindow(FALSE);
    m_cbUser.UpdateWindow();
    m_edtPassword.EnableWindow(FALSE);
    m_edtPassword.UpdateWindow();
    m_chkAsSysAdmin.ShowWindow(SW_HIDE);
    m_chkAutoLogin.ShowWindow(SW_HIDE);
    m_btnLogin.EnableWindow(FALSE);

    // Both tables are read once and joined here. A user is offered when it is valid and active and
    // its group is found, valid and active too; an active user in an inactive group is left out.
    const std::vector<CVDBUser> users = CVDBUserTable(m_pServer).GetList(true);
    const std::vector<CVDBGroup> groups = CVDBGroupTable(m_pServer).GetList();
    for (const CVDBUser& user : users) {
        if (!user.IsValid() || !user.IsActive())
            continue;
        const CVDBGroup* group = nullptr;
        for (const CVDBGroup& candidate : groups) {
            if (static_cast<int>(candidate.GetID()) == user.GetGroupID()) {
                group = &candidate;
                break;
            }
        }
        if (!group || !group->IsValid() || !group->IsActive())
            continue;
        const std::wstring name = kez::utils::FromUtf8(user.GetName() ? user.GetName() : "");
        // Every user the server keeps is listed, whatever today's name rules say.
        if (name.empty())
            continue;
        // The list is sorted, so the returned index is the entry's place. The group ID attached
        // there is read back by SelectServer and OnSelChangeUser.
        const int index = m_cbUser.AddString(name.c_str());
        if (index >= 0)
            m_cbUser.SetItemData(index, static_cast<DWORD_PTR>(user.GetGroupID()));
    }
    m_chkAutoLogin.ShowWindow(SW_SHOW);
}

void CDlgLogin::SelectUser()
{
    m_cbUser.UpdateWindow();
    m_btnLogin.EnableWindow(TRUE);
    SetDefID(IDC_PB_LOGIN);

    std::wstring entryKey;
    CKezDbServerBase::BuildServerDisplayName(m_strServer, m_strNamingService, entryKey, true);
    // Null when the auto-login list has no entry for this server, so the uses below test it first.
    const CRowServerCheckable* entry = m_autoLoginServers.Find(entryKey);

    CKezDbServer* loggedIn = nullptr;
    FindLoggedInServer(m_strNamingService, m_strServer, nullptr, &loggedIn);
    // The box is offered for members of the administrators group on a replication server. The
    // priority of a running session outranks the stored entry; with neither, the box is unchecked.
    if (m_nUserGroupId == kAdministratorsGroup && m_pServer && m_pServer->GetServerType() == kServerTypeReplication) {
        bool asSysAdmin = entry && CAutoLoginServers::GetAsSysAdmin(*entry);
        if (loggedIn)
            asSysAdmin = loggedIn->GetSessionPriority() == CVDBConstants::ePrioritySystemAdministrator;
        m_chkAsSysAdmin.SetCheck(asSysAdmin ? BST_CHECKED : BST_UNCHECKED);
        m_chkAsSysAdmin.SetWindowTextW(L"As &system administrator");
        m_chkAsSysAdmin.ShowWindow(SW_SHOW);
    } else {
        m_chkAsSysAdmin.SetCheck(BST_UNCHECKED);
        m_chkAsSysAdmin.ShowWindow(SW_HIDE);
    }

    const COptionsGeneralLogin* options = CKezDbManagerOptions::GetInstance()->GetOptionsGeneralLogin();
    // A stored password is filled in when the entry names the chosen user, auto login is enabled,
    // no separate auto-login password is set and the entry holds a real password, not the value
    // that stands for none.
    const bool fillStored = entry && CAutoLoginServers::GetUserName(*entry) == m_strUser &&
                            options->CopyValue<bool>(COptionsGeneralLogin::idAutoLoginEnable) &&
                            !options->IsAutoLoginPasswordSet() &&
                            CAutoLoginServers::GetPassword(*entry) != COptionsGeneralLogin::GetNoPasswordValue();
    auto fillStoredPassword = [&] {
        // Decrypted into the field only, just before it is shown; the copies go at once.
        std::string stored =
            PasswordScrambler::ToStoredForm(kez::utils::ToUtf8(CAutoLoginServers::GetPassword(*entry)).c_str());
        std::string plain = PasswordScrambler::Convert(stored.c_str(), PasswordScrambler::g_iToPassword);
        std::wstring wide = kez::utils::FromUtf8(plain);
        m_edtPassword.SetWindowText(wide.c_str());
        kez::login::WipeText(plain);
        kez::login::WipeText(wide);
    };

    // A copy, because the call takes a pointer to a string it could change, and m_strUser has to
    // stay as chosen.
    std::wstring user = m_strUser;
    if (!user.empty() && FindLoggedInServer(m_strNamingService, m_strServer, &user, nullptr)) {
        if (fillStored)
            fillStoredPassword();
        // This user is logged in already, so there is no password to type.
        m_edtPassword.EnableWindow(FALSE);
    } else {
        m_edtPassword.EnableWindow(TRUE);
        if (fillStored) {
            fillStoredPassword();
            // With the password filled in, the focus goes to Login, so that Enter is enough.
            kez::login::FocusWindow(m_btnLogin);
        } else {
            m_edtPassword.SetWindowText(L"");
            FocusPassword();
        }
    }
    m_chkAutoLogin.SetCheck(entry && entry->IsChecked() ? BST_CHECKED : BST_UNCHECKED);
}

void CDlgLogin::OnServerDetached(CKezDbServer* server)
{
    // A running login checks the servers it uses on the GUI thread itself.
    if (!server || m_bLoginRunning)
        return;
    m_strNamingService = TrimBlanks(m_strNamingService);
    // A server of another host does not concern the form, nor does, by the next test, a server
    // other than the connected one.
    if (!server->IsNameServer(kez::utils::ToUtf8(m_strNamingService).c_str()))
        return;
    if (m_pServer && CKezDbServerBase::GetDisplayName(m_pServer) != CKezDbServerBase::GetDisplayName(server))
        return;
    if (!m_pServer) {
        if (IsWindowVisible() && m_nPort > 0) {
            // Without a connection of its own the form rebuilds the server list and then handles
            // the selection as if the user had just made it.
            SearchServers(false);
            OnSelChangeServer();
        }
        return;
    }
    // The detached connection belongs to the main frame; the dialog only forgets it.
    m_pServer = nullptr;
    if (!IsWindowVisible() || m_nPort <= 0)
        return;
    // Connects afresh for the same choice. On success the password field is enabled again, since
    // it is locked for a user who is logged in; on failure the host is kept and the rest is
    // cleared.
    if (!Connect(false))
        ResetControls(true);
    else
        m_edtPassword.EnableWindow(TRUE);
}

void CDlgLogin::CloseOnExit()
{
    // Stopped first, before the connection is deleted below.
    StopLoginJob();
    StopFirstShowWait();
    WipePassword();
    if (m_pServer && !IsRegistered(m_pServer))
        delete m_pServer;
    // Set to null so that the destructor does not delete the connection a second time.
    m_pServer = nullptr;
    if (m_pStatusBar) {
        m_pStatusBar->DestroyWindow();
        m_pStatusBar.reset();
    }
    // Has to come before DestroyWindow, which ends in PostNcDestroy and deletes this object; no
    // member may be touched after that call.
    SetLoginDialog(nullptr);
    DestroyWindow();
}
