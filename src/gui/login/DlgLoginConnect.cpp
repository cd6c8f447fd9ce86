// The login dialog's road from a chosen server and user to a logged-in connection handed to
// the application: connect without login, reuse a logged-in server, log in, record.

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsGeneralTimeouts.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Text.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/PasswordScrambler.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/VComboBox.h"
#include "gui/login/DlgLogin.h"
#include "gui/login/LoginApp.h"
#include "gui/login/LoginText.h"
#include "gui/login/SecretText.h"
#include "gui/platform/ui/WaitCursor.h"

#include <QWidget>

using kez::login::TrimBlanks;

namespace {

constexpr std::uint32_t kNotificationMask = 1087;
constexpr const wchar_t* kNull = L"NULL";
// Library error of a login refused for its password, with its four details.
constexpr int kErrorLoginRefused = -32706;

const wchar_t* ServerTypeText(int type)
{
    switch (type) {
    case CDlgLogin::kServerTypeStandard:
        return L"Standard server";
    case CDlgLogin::kServerTypeMain:
        return L"Main server";
    case CDlgLogin::kServerTypeReplication:
        return L"Replication server";
    default:
        return L"??"
               L"?!";
    }
}

} // namespace

bool CDlgLogin::IsRegistered(const CKezDbServer* server)
{
    if (!server)
        return false;
    // Peeked: at exit the registry may be gone already, and then holds nothing.
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    if (!servers)
        return false;
    for (unsigned short id = 1; id < 255; ++id) {
        if (servers->GetServer(id) == server)
            return true;
    }
    return false;
}

void CDlgLogin::ReleaseConnection(CKezDbServer* server)
{
    if (server && server != m_pServer && !IsRegistered(server))
        delete server;
}

void CDlgLogin::SetCurrentServer(CKezDbServer* server)
{
    CKezDbServer* previous = m_pServer;
    m_pServer = server;
    if (previous != server)
        ReleaseConnection(previous);
}

CKezDbServer* CDlgLogin::NewConnection(const std::wstring& server, const std::wstring& namingService,
                                       std::uint16_t port, std::uint32_t priority, std::uint32_t mask)
{
    const auto failoverMs = CKezDbManagerOptions::GetInstance()->GetOptionsGeneralTimeouts()->CopyValue<unsigned int>(
                                COptionsGeneralTimeouts::idClusterFailoverTimeoutInSeconds) *
                            1000u;
    return new CKezDbServer(server, namingService, port, static_cast<CVDBConstants::eSessionPriority>(priority), kNull,
                            CVDBConstants::eAccessReadWrite, static_cast<CVDBConstants::eReceiveNotification>(mask),
                            kNull, failoverMs, true);
}

bool CDlgLogin::FindLoggedInServer(const std::wstring& namingService, const std::wstring& server, std::wstring* user,
                                   CKezDbServer** found)
{
    if (namingService.empty() || server.empty())
        return false;
    std::wstring fullName;
    CKezDbServerBase::BuildServerDisplayName(server, kez::win::UpperCase(namingService), fullName, true);
    CKezDbServer* connection = CKezDbServers::GetInstance()->GetServerByName(fullName);
    if (!connection)
        return false;
    if (user && !user->empty()) {
        if (connection->GetUserName() != *user)
            return false;
        const int type = connection->GetServerType();
        if ((type == kServerTypeMain || type == kServerTypeReplication) &&
            connection->GetUser().GetGroupID() == kAdministratorsGroup) {
            const bool checked = m_chkAsSysAdmin.GetCheck() == static_cast<int>(BST_CHECKED);
            const bool held = type == kServerTypeMain
                                  ? connection->IsLockedOnServer()
                                  : connection->GetSessionPriority() == CVDBConstants::ePrioritySystemAdministrator;
            if (checked != held)
                return false;
        }
    }
    SetStatusText(GetLoggedInStatusText(connection));
    if (user && user->empty())
        *user = connection->GetUserName();
    if (found)
        *found = connection;
    return true;
}

std::wstring CDlgLogin::GetLoggedInStatusText(CKezDbServer* server) const
{
    std::wstring text = L"Status: Logged in at server '" + CKezDbServerBase::GetDisplayName(server) + L"' as user '" +
                        server->GetUserName();
    const int type = server->GetServerType();
    if (type == kServerTypeMain && server->IsLockedOnServer())
        return text + L"' (locked on server)";
    if (type == kServerTypeReplication && server->GetSessionPriority() == CVDBConstants::ePrioritySystemAdministrator)
        return text + L"' (as SysDBA)";
    return text + L"'";
}

CDlgLogin::EConnectResult CDlgLogin::ConnectOrReuse(bool showLoggedInMessage)
{
    std::wstring user = m_strUser;
    CKezDbServer* found = nullptr;
    EConnectResult result = eConnected;
    if (FindLoggedInServer(m_strNamingService, m_strServer, &user, &found)) {
        m_edtPassword.EnableWindow(FALSE);
        SetCurrentServer(found);
        if (showLoggedInMessage) {
            std::wstring text =
                L"You are already logged in at server '" + DisplayName() + L"' as user '" + m_strUser + L"'";
            if (found->GetHost() != m_strNamingService)
                text += L"\n(via '" + CKezDbServerBase::GetDisplayName(found) + L"')";
            text += L".";
            AfxMessageBox(text.c_str(), MB_OK);
        }
        result = eAlreadyLoggedIn;
    } else if (m_pServer && !IsRegistered(m_pServer) && !m_strServer.empty() && !m_strNamingService.empty() &&
               m_pServer->GetServerName() == m_strServer && m_pServer->GetHost() == m_strNamingService) {
        // The dialog's own connection to this server, not logged in yet. A logged-in one
        // belongs to the main frame and is never logged in again under another user.
    } else if (!Connect(true)) {
        return eConnectFailed;
    }

    m_stcClientVersion.SetWindowTextW(
        (L"Client version: " + kez::utils::FromUtf8(m_pServer->GetClientVersion().ToString(true))).c_str());
    m_stcClientVersion.ShowWindow(SW_SHOW);
    m_stcServerVersion.SetWindowTextW(
        (L"Kez Quozen version: " + kez::utils::FromUtf8(m_pServer->GetServerVersion().ToString(true))).c_str());
    m_stcServerVersion.ShowWindow(SW_SHOW);
    SetStatusText(result == eAlreadyLoggedIn ? GetLoggedInStatusText(m_pServer)
                                             : L"Status: Connected to server '" + DisplayName() + L"'.");

    m_nServerType = m_pServer->GetServerType();
    const wchar_t* typeText = ServerTypeText(m_nServerType);
    if (m_nServerType == kServerTypeStandard && IsLocalServer())
        typeText = L"Local server";
    m_stcServerType.SetWindowTextW(typeText);
    m_stcServerType.ShowWindow(SW_SHOW);
    return result;
}

bool CDlgLogin::IsLocalServer()
{
    if (!CKezDbServers::IsLocalHost(m_strNamingService))
        return false;
    std::wstring host = kez::win::UpperCase(m_strNamingService);
    CKezDbServerBase::ResolveHostAddress(m_strNamingService, &host);
    if (CKezDbServers::IsLocalHost(host))
        host = kez::win::UpperCase(GetLocalComputerName());
    std::unique_ptr<CKezDbServer> probe;
    try {
        probe.reset(NewConnection(L"", L"", 0, CVDBConstants::ePriorityHigh, 0));
    } catch (int) {
        return false;
    }
    // Reached through the computer's own name it is a server of the network; otherwise only
    // this computer reaches it.
    return !probe->OpenServerAny(m_strServer, host, static_cast<std::uint16_t>(m_nPort));
}

bool CDlgLogin::Connect(bool interactive)
{
    const std::wstring name = DisplayName();
    SetStatusText(L"Status: Connecting to server '" + name + L"'...");
    CKezDbServer* previous = m_pServer;
    m_pServer = nullptr;
    auto releasePrevious = [&] {
        if (!interactive || !previous)
            return;
        CKezDbServer* loggedIn = nullptr;
        if (!FindLoggedInServer(previous->GetHost(), previous->GetServerName(), nullptr, &loggedIn) ||
            loggedIn != previous)
            ReleaseConnection(previous);
    };

    CKezDbServer* connection = nullptr;
    try {
        connection = NewConnection(L"", L"", 0, CVDBConstants::ePriorityHigh, kNotificationMask);
    } catch (int) {
        connection = nullptr;
    }
    if (!connection) {
        SetStatusText(L"Status: Connection to server '" + name + L"' failed.");
        if (interactive)
            AppMessageBox(L"An unknown error occurred while\nconnecting to server '" + name + L"'.", L"Error",
                          MB_OK | MB_ICONEXCLAMATION);
        releasePrevious();
        return false;
    }
    if (!connection->OpenServerAny(m_strServer, m_strNamingService, static_cast<std::uint16_t>(m_nPort))) {
        SetStatusText(L"Status: Connection to server '" + name + L"' failed.");
        if (interactive)
            AppMessageBox(CKezDbServerBase::GetErrorStringFromLastDBERROR(connection, false), L"Error",
                          MB_OK | MB_ICONEXCLAMATION);
        delete connection;
        releasePrevious();
        return false;
    }
    SetStatusText(L"Status: Connected to server '" + name + L"'.");
    m_pServer = connection;
    releasePrevious();
    return true;
}

bool CDlgLogin::Login(bool& replacedPrevious)
{
    replacedPrevious = false;
    if (ConnectOrReuse(true) != eConnected || !m_pServer)
        return false;

    CKezDbServer* previous = nullptr;
    FindLoggedInServer(m_strNamingService, m_strServer, nullptr, &previous);
    if (previous == m_pServer)
        previous = nullptr;
    // Taken before the logout, which forgets the user.
    const std::wstring previousUser = previous ? previous->GetUserName() : std::wstring();
    if (previous && !previous->Logout()) {
        AfxMessageBox((L"The logout from Kez Quozen '" + CKezDbServerBase::GetDisplayName(previous) + L"' failed." +
                       L"\n\nThe following error occurred:\n\n" +
                       CKezDbServerBase::GetErrorStringFromLastDBERROR(previous, false))
                          .c_str(),
                      MB_OK | MB_ICONERROR);
        return false;
    }

    if (m_chkAsSysAdmin.IsWindowVisible()) {
        const std::wstring prefix = L"Connection to Kez Quozen '" + DisplayName() + L"' failed.";
        const std::uint32_t priority = m_chkAsSysAdmin.GetCheck() == static_cast<int>(BST_CHECKED)
                                           ? CVDBConstants::ePrioritySystemAdministrator
                                           : CVDBConstants::ePriorityHigh;
        CKezDbServer* recreated = nullptr;
        try {
            recreated = NewConnection(m_strServer, m_strNamingService, static_cast<std::uint16_t>(m_nPort), priority,
                                      kNotificationMask);
        } catch (int) {
            AfxMessageBox((prefix + L"\n\nThe following error occurred:\n\n" +
                           CKezDbServerBase::GetErrorStringFromLastDBERROR(m_pServer, false))
                              .c_str(),
                          MB_OK | MB_ICONERROR);
            SetCurrentServer(nullptr);
            return false;
        }
        if (!recreated) {
            AfxMessageBox((prefix + L"\n\nAn unknown error occurred.").c_str(), MB_OK | MB_ICONERROR);
            return false;
        }
        SetCurrentServer(recreated);
        m_strNamingService = kez::utils::FromUtf8(m_pServer->GetActualNameServerName());
    }

    const std::wstring prefix = L"The login to Kez Quozen '" + DisplayName() + L"' failed.";
    bool loggedIn = false;
    bool threw = false;
    try {
        loggedIn = m_pServer->DoLogin(m_strUser, m_strPassword);
    } catch (...) {
        threw = true;
    }
    if (!loggedIn) {
        const CVDBConstants::DBERROR error = m_pServer->GetLastErrorDetail();
        std::wstring text;
        if (!threw && m_pServer->GetLastError() == kErrorLoginRefused && error[1] == 0 && error[2] == 1 &&
            error[3] == 1 && error[4] == 2)
            text = prefix + L"\n\nIt seems the password you entered for user '" + m_strUser +
                   L"' is incorrect.\nEnsure that you enter it correctly.\nIf the problem continues, please contact "
                   L"your Administrator.";
        else
            text = prefix + L"\n\nThe following error occurred:\n\n" +
                   CKezDbServerBase::GetErrorStringFromLastDBERROR(m_pServer, false);
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
        if (previous) {
            // The server stays logged in for its former user.
            previous->DoLogin(previousUser, previous->GetPassword());
            SetCurrentServer(previous);
        } else {
            SetCurrentServer(nullptr);
        }
        FocusPassword();
        return false;
    }

    if (previous) {
        const std::wstring previousName = CKezDbServerBase::GetDisplayName(previous);
        kez::login::GetKezDbManagerApp().DetachServer(previous, 0);
        CKezDbServers::GetInstance()->UnregisterServer(previousName);
        if (previous != m_pServer)
            delete previous;
        replacedPrevious = true;
    }
    return true;
}

bool CDlgLogin::CheckInput()
{
    m_cbUser.GetWindowText(m_strUser);
    if (m_strUser.empty()) {
        AppMessageBox(L"Please select a user first", L"Hint", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    WipePassword();
    m_edtPassword.GetWindowText(m_strPassword);
    std::string narrow = kez::utils::ToUtf8(m_strPassword);
    const bool stored = PasswordScrambler::IsScrambled(narrow.c_str());
    kez::login::WipeText(narrow);
    if (stored) {
        AppMessageBox(L"Sorry mate!\nThis was a nice try, but you must not enter a encrypted password!", L"Error",
                      MB_OK | MB_ICONERROR);
        WipePassword();
        m_edtPassword.SetWindowText(L"");
        kez::login::FocusWindow(m_edtPassword);
        return false;
    }
    return true;
}

void CDlgLogin::OnLogin()
{
    QWidget* widget = GetWidget();
    if (!widget || !widget->isActiveWindow() || !m_btnLogin.IsWindowEnabled())
        return;
    m_btnLogin.EnableWindow(FALSE);
    CWaitCursor wait;
    // The plain password lives only for this login.
    kez::login::CWipeOnScopeExit<std::wstring> wipe(m_strPassword);

    std::wstring namingServiceText;
    const int selected = m_cbNamingService->GetCurSel();
    if (selected != CB_ERR)
        m_cbNamingService->GetLBText(selected, namingServiceText);
    else
        m_cbNamingService->GetWindowText(namingServiceText);
    namingServiceText = TrimBlanks(kez::win::UpperCase(namingServiceText));
    if (namingServiceText != m_strNamingService) {
        m_btnLogin.EnableWindow(TRUE);
        OnKillFocusNamingService();
        return;
    }

    bool replaced = false;
    if (!CheckInput() || !Login(replaced)) {
        m_btnLogin.EnableWindow(TRUE);
        return;
    }

    m_edtPassword.EnableWindow(FALSE);
    int refusal = kez::login::ILoginApp::kRefusedGeneral;
    if (!kez::login::GetKezDbManagerApp().AddToAvailableServers(m_pServer, m_loginParameters.bOpenShutdown, &refusal)) {
        m_btnLogin.EnableWindow(TRUE);
        return;
    }

    m_strNamingService = TrimBlanks(m_strNamingService);
    m_strServer = TrimBlanks(m_strServer);
    RecordLogin(*m_pServer, namingServiceText);

    if (!m_strUser.empty()) {
        std::wstring user = m_strUser;
        FindLoggedInServer(m_strNamingService, m_strServer, &user, nullptr);
    }
    m_btnLogin.EnableWindow(TRUE);
    OnCancel();
    m_loginParameters.bOpenShutdown = false;
}

void CDlgLogin::RecordLogin(CKezDbServer& server, const std::wstring& namingServiceText)
{
    WriteLru(kLruSectionGeneral, kLruNamingService, m_strNamingService, L"");
    const std::wstring section = kLruSectionNamingService + m_strNamingService;
    WriteLru(section, kLruServer, m_strServer, L"");
    WriteLru(section, kLruUser, server.GetUserName(), m_strServer);

    std::wstring serverText;
    CKezDbServerBase::BuildServerDisplayName(m_strServer, namingServiceText, serverText, true);
    // The stored form only; the plain copy made for it is wiped at once.
    std::string plain = kez::utils::ToUtf8(server.GetPassword());
    const std::wstring stored = kez::utils::FromUtf8(PasswordScrambler::ToStoredForm(plain.c_str()));
    kez::login::WipeText(plain);

    CRowServerCheckable entry(CRowServer(serverText, static_cast<unsigned char>(server.GetServerType()),
                                         server.GetServerVersion(),
                                         static_cast<unsigned short>(server.GetUser().GetID()), server.GetUserName(),
                                         stored, m_chkAsSysAdmin.GetCheck() == static_cast<int>(BST_CHECKED), 0),
                              m_chkAutoLogin.GetCheck() == static_cast<int>(BST_CHECKED));
    if (const CRowServerCheckable* existing = m_autoLoginServers.Find(CKezDbServerBase::GetDisplayName(&server))) {
        const unsigned long color = CAutoLoginServers::GetTextColor(*existing);
        if (color != 0)
            CAutoLoginServers::SetTextColor(entry, color);
    }
    m_autoLoginServers.Add(entry);
    m_autoLoginServers.Write();
}
