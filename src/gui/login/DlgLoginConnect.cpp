// The login dialog's road from a chosen server and user to a logged-in connection handed to
// the application: connect without login, reuse a logged-in server, log in, record.

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsGeneralTimeouts.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Text.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/PasswordScrambler.h"
#include "base/utilities/ProcessUtilities.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/VComboBox.h"
#include "gui/login/DlgLogin.h"
#include "gui/login/LoginApp.h"
#include "gui/login/LoginText.h"
#include "gui/login/SecretText.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/WaitCursor.h"

#include <QWidget>

#include <algorithm>
#include <thread>

using kez::login::TrimBlanks;

namespace {

// Connect and the re-creation in Login pass the same mask, so a connection re-created for the
// administrator box has the mask of the one it replaces. The local server probe passes 0 instead.
constexpr std::uint32_t kNotificationMask = 1087;
constexpr const wchar_t* kNull = L"NULL";
// Library error of a login refused for its password, with its four details.
constexpr int kErrorLoginRefused = -32706;
// Sessions made for the execute pool before the hand-over: one for the caches' loads and two
// for the borrows of the main frame's windows as they attach the server.
constexpr int kSpareSessions = 3;
constexpr const wchar_t* kSpareSessionModule = L"CDlgLogin::RunLoginJob: made at login";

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
        // Split in two because compilers that still honour trigraphs read a question mark pair
        // followed by an exclamation mark as a single other character; adjacent literals are
        // joined only after that step.
        return L"??"
               L"?!";
    }
}

} // namespace

// Compares addresses and never follows the pointer, so Login may ask it about a connection that
// the main frame may have let go meanwhile.
bool CDlgLogin::IsRegistered(const CKezDbServer* server)
{
    if (!server)
        return false;
    // Peeked: at exit the registry may be gone already, and then holds nothing.
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    if (!servers)
        return false;
    // Walks the ids 1 to 254. The id 0 is no server, which RunLoginJob relies on when it starts
    // with serverId at 0.
    for (unsigned short id = 1; id < 255; ++id) {
        if (servers->GetServer(id) == server)
            return true;
    }
    return false;
}

// Asks m_pServer, so a connection being replaced must already be out of that member when this is
// called; otherwise it counts as current and null comes back.
CKezDbServer* CDlgLogin::ConnectionToRelease(CKezDbServer* server) const
{
    return server && server != m_pServer && !IsRegistered(server) ? server : nullptr;
}

void CDlgLogin::ReleaseConnection(CKezDbServer* server)
{
    delete ConnectionToRelease(server);
}

// Runs on the GUI thread, while the deletion is left to the caller. Swapping in the connection
// that is already current yields null, so it is not deleted under the dialog.
CKezDbServer* CDlgLogin::SwapCurrentServer(CKezDbServer* server)
{
    CKezDbServer* previous = m_pServer;
    // Set before ConnectionToRelease is asked, because that call refuses to give up the current
    // connection.
    m_pServer = server;
    return previous != server ? ConnectionToRelease(previous) : nullptr;
}

// Deletes on the calling thread. The login job takes SwapCurrentServer instead, so that the end of
// the old session does not hold up the GUI thread.
void CDlgLogin::SetCurrentServer(CKezDbServer* server)
{
    delete SwapCurrentServer(server);
}

// Callers that pass empty names and port 0 get a connection object that they open themselves
// afterwards. Construction can throw an int, which the callers catch.
CKezDbServer* CDlgLogin::NewConnection(const std::wstring& server, const std::wstring& namingService,
                                       std::uint16_t port, std::uint32_t priority, std::uint32_t mask)
{
    // The option is kept in seconds and the constructor gets milliseconds: 30 becomes 30000.
    const auto failoverMs = CKezDbManagerOptions::GetInstance()->GetOptionsGeneralTimeouts()->CopyValue<unsigned int>(
                                COptionsGeneralTimeouts::idClusterFailoverTimeoutInSeconds) *
                            1000u;
    return new CKezDbServer(server, namingService, port, static_cast<CVDBConstants::eSessionPriority>(priority), kNull,
                            CVDBConstants::eAccessReadWrite, static_cast<CVDBConstants::eReceiveNotification>(mask),
                            kNull, failoverMs, true);
}

// Yields an empty host for no connection and for one that is not redirected; OpenAt and
// NewConnectionAt then take the ordinary way through the naming service.
CDlgLogin::SServe CDlgLogin::ServeOf(const CKezDbServer* connection)
{
    if (!connection || !connection->IsRedirected())
        return {};
    return {connection->GetActualNameServerName(), connection->GetActualPortNumber()};
}

// Called by Connect on the GUI thread while the replaced connection still exists, as its host and
// port are read from it.
CDlgLogin::SServe CDlgLogin::ServeOfReplaced(const CKezDbServer* replaced) const
{
    if (m_strServer.empty() || m_strNamingService.empty())
        return {};
    const std::wstring namingService = kez::win::UpperCase(m_strNamingService);
    std::wstring fullName;
    CKezDbServerBase::BuildServerDisplayName(m_strServer, namingService, fullName, true);
    // A logged-in connection settles the answer alone: when it is not redirected the result is an
    // empty host, and replaced is not consulted.
    if (const CKezDbServer* loggedIn = CKezDbServers::GetInstance()->GetServerByName(fullName))
        return ServeOf(loggedIn);
    // The replaced connection may belong to the server chosen before this one, whose serve says
    // nothing about the new choice, so both names must match.
    if (replaced && replaced->GetServerName() == m_strServer && replaced->GetHost() == namingService)
        return ServeOf(replaced);
    return {};
}

// Both ways pass the dialog's own server, naming service and port; the serve only adds where to
// start. On false the error stays in the connection, so the caller must read it before deleting
// the object.
bool CDlgLogin::OpenAt(CKezDbServer& connection, const SServe& serve) const
{
    const auto port = static_cast<std::uint16_t>(m_nPort);
    if (serve.host.empty())
        return connection.OpenServerAny(m_strServer, m_strNamingService, port);
    return connection.OpenServerAt(m_strServer, m_strNamingService, port, serve.host, serve.port);
}

CKezDbServer* CDlgLogin::NewConnectionAt(const SServe& serve, std::uint32_t priority, std::uint32_t mask)
{
    if (serve.host.empty())
        return NewConnection(m_strServer, m_strNamingService, static_cast<std::uint16_t>(m_nPort), priority, mask);
    // Made unopened and then opened at the serve, since the constructor takes no serve. The
    // unique_ptr frees it on failure, after the error value to throw has been taken from it.
    std::unique_ptr<CKezDbServer> connection(NewConnection(L"", L"", 0, priority, mask));
    if (!OpenAt(*connection, serve))
        throw connection->GetLastError();
    return connection.release();
}

// The user argument selects the test. Null accepts a login of any user, an empty text accepts any
// and receives the name, and a filled text must match the logged-in user. It reads a check box and
// writes the status line, so it belongs on the GUI thread. On false, the status line and both
// outputs are left as they were.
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
        // For an administrator on a main or replication server, the same name is not enough: the
        // check box must agree with how the session is held. With the box checked and a main
        // server session that is not locked, the result is false, so Login goes on to replace that
        // session.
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
    // A hit always changes the status line, even for callers that want only the connection.
    // FinishLoginJob calls this for that effect alone.
    SetStatusText(GetLoggedInStatusText(connection));
    if (user && user->empty())
        *user = connection->GetUserName();
    if (found)
        *found = connection;
    return true;
}

// The text is built without its closing quote, and each return adds the quote together with the
// state, if there is one to tell.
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

// Works in three steps: look for a logged-in connection on the GUI thread, connect on the calling
// thread if there is neither that nor an own connection, then fill the version and type labels on
// the GUI thread. On any result but eConnectFailed, m_pServer is the connection found or made.
CDlgLogin::EConnectResult CDlgLogin::ConnectOrReuse(bool showLoggedInMessage)
{
    // Stays at failed when the job is stopped and OnUiThread skips the block below, so a skipped
    // lookup is not taken for a result.
    EConnectResult result = eConnectFailed;
    bool ownConnection = false;
    // A session's end writes to the server: a dropped connection goes where the caller runs.
    CKezDbServer* dropped = nullptr;
    OnUiThread([&] {
        // A copy, because the lookup fills an empty user with the logged-in name and m_strUser
        // must not change here.
        std::wstring user = m_strUser;
        CKezDbServer* found = nullptr;
        // Provisional: it says only that no logged-in connection matched. Whether Connect still
        // has to run is decided by ownConnection.
        result = eConnected;
        if (FindLoggedInServer(m_strNamingService, m_strServer, &user, &found)) {
            SetControlEnabled(m_edtPassword, false);
            // From here m_pServer may be a connection that the registry holds, which the dialog
            // uses but must not delete.
            dropped = SwapCurrentServer(found);
            if (showLoggedInMessage) {
                std::wstring text =
                    L"You are already logged in at server '" + DisplayName() + L"' as user '" + m_strUser + L"'";
                if (found->GetHost() != m_strNamingService)
                    text += L"\n(via '" + CKezDbServerBase::GetDisplayName(found) + L"')";
                text += L".";
                AfxMessageBox(text.c_str(), MB_OK);
            }
            result = eAlreadyLoggedIn;
        } else {
            // The dialog's own connection to this server, not logged in yet. A logged-in one
            // belongs to the main frame and is never logged in again under another user.
            ownConnection = m_pServer && !IsRegistered(m_pServer) && !m_strServer.empty() &&
                            !m_strNamingService.empty() && m_pServer->GetServerName() == m_strServer &&
                            m_pServer->GetHost() == m_strNamingService;
        }
    });
    delete dropped;
    if (result == eConnectFailed || IsLoginStopped())
        return eConnectFailed;
    // An own connection to the chosen server is kept and not opened again, so a connection made
    // when the server was chosen serves the Login button too.
    if (result == eConnected && !ownConnection && !Connect(true))
        return eConnectFailed;

    CKezDbServer* server = m_pServer;
    if (!server)
        return eConnectFailed;
    const int type = server->GetServerType();
    OnUiThread([&] {
        m_stcClientVersion.SetWindowTextW(
            (L"Client version: " + kez::utils::FromUtf8(server->GetClientVersion().ToString(true))).c_str());
        m_stcClientVersion.ShowWindow(SW_SHOW);
        m_stcServerVersion.SetWindowTextW(
            (L"Kez Quozen version: " + kez::utils::FromUtf8(server->GetServerVersion().ToString(true))).c_str());
        m_stcServerVersion.ShowWindow(SW_SHOW);
        SetStatusText(result == eAlreadyLoggedIn ? GetLoggedInStatusText(server)
                                                 : L"Status: Connected to server '" + DisplayName() + L"'.");
        // Set before the probe starts, because the probe's answer is shown only while this is
        // still the standard type.
        m_nServerType = type;
        m_stcServerType.SetWindowTextW(ServerTypeText(type));
        m_stcServerType.ShowWindow(SW_SHOW);
        if (type == kServerTypeStandard)
            StartLocalServerProbe();
    });
    return IsLoginStopped() ? eConnectFailed : result;
}

// Runs on the GUI thread and waits there for a former probe to end before it starts the next one.
void CDlgLogin::StartLocalServerProbe()
{
    // Assigning to a std::thread that is still joinable ends the program, so the former thread is
    // joined first even if it has finished its work.
    JoinLocalServerProbe();
    // Counted before the host test, so that choosing a server on another host also voids an answer
    // still queued for the former one.
    const unsigned probe = ++m_nLocalProbe;
    if (!CKezDbServers::IsLocalHost(m_strNamingService))
        return;
    // The thread works on copies of the names and the port, as the members may change on the GUI
    // thread while it connects.
    m_localProbe = std::thread(
        [this, probe, alive = m_alive, namingService = m_strNamingService, server = m_strServer, port = m_nPort] {
            kez::utils::SetThreadName(::GetCurrentThreadId(), "Local server probe");
            if (!IsLocalServer(namingService, server, port))
                return;
            // Posted rather than called and waited for: JoinLocalServerProbe blocks the GUI
            // thread, and a probe waiting for that thread would never end.
            kez::ui::PostToUiThread([this, probe, alive] {
                // The alive flag is tested first because the other two tests read members of a
                // dialog that may be gone. If probe 4 has started when the answer of probe 3
                // arrives, the numbers differ and the answer is dropped.
                if (*alive && probe == m_nLocalProbe && m_nServerType == kServerTypeStandard)
                    m_stcServerType.SetWindowTextW(L"Local server");
            });
        });
}

void CDlgLogin::JoinLocalServerProbe()
{
    if (m_localProbe.joinable())
        m_localProbe.join();
}

// Uses only its arguments and no state of the dialog, which is what lets it run beside the GUI
// thread.
bool CDlgLogin::IsLocalServer(const std::wstring& namingService, const std::wstring& server, int port)
{
    if (!CKezDbServers::IsLocalHost(namingService))
        return false;
    std::wstring host = kez::win::UpperCase(namingService);
    CKezDbServerBase::ResolveHostAddress(namingService, &host);
    // When the resolved name still means the local host, the computer's name takes its place; a
    // connection through a local host name would also succeed for a server that only this computer
    // reaches, and so decide nothing.
    if (CKezDbServers::IsLocalHost(host))
        host = kez::win::UpperCase(GetLocalComputerName());
    std::unique_ptr<CKezDbServer> probe;
    try {
        probe.reset(NewConnection(L"", L"", 0, CVDBConstants::ePriorityHigh, 0));
    } catch (int) {
        // Without a connection object nothing was tested, and the label keeps the standard server
        // text.
        return false;
    }
    // Reached through the computer's own name it is a server of the network; otherwise only
    // this computer reaches it.
    return !probe->OpenServerAny(server, host, static_cast<std::uint16_t>(port));
}

// Opens a new connection and makes it the current one, without a login. The waiting part runs on
// the calling thread, and the parts that touch the dialog go through OnUiThread. After a failed
// attempt m_pServer stays null.
bool CDlgLogin::Connect(bool interactive)
{
    const std::wstring name = DisplayName();
    CKezDbServer* previous = nullptr;
    SServe serve;
    OnUiThread([&] {
        SetStatusText(L"Status: Connecting to server '" + name + L"'...");
        // Taken out of m_pServer first, so that ConnectionToRelease no longer sees it as current.
        // The serve is read in the same step, before anything can delete the connection.
        previous = m_pServer;
        m_pServer = nullptr;
        serve = ServeOfReplaced(previous);
    });
    // Runs on the GUI thread, as the lookup tells the status line; the connection to drop is
    // deleted where the caller runs.
    CKezDbServer* dropped = nullptr;
    // Must run inside OnUiThread, with the deletion of dropped following outside it. If the
    // previous connection is itself the logged-in one it is kept, and the lookup leaves its
    // logged-in text in the status line.
    auto releasePrevious = [&] {
        if (!interactive || !previous)
            return;
        CKezDbServer* loggedIn = nullptr;
        if (!FindLoggedInServer(previous->GetHost(), previous->GetServerName(), nullptr, &loggedIn) ||
            loggedIn != previous)
            dropped = ConnectionToRelease(previous);
    };
    auto fail = [&](const std::wstring& message, bool showMessage) {
        OnUiThread([&] {
            SetStatusText(L"Status: Connection to server '" + name + L"' failed.");
            if (showMessage)
                AppMessageBox(message, L"Error", MB_OK | MB_ICONEXCLAMATION);
            releasePrevious();
        });
        delete dropped;
        return false;
    };

    CKezDbServer* connection = nullptr;
    try {
        // Constructed unopened so that a failed open leaves an object to read the error text from;
        // a constructor that throws leaves none.
        connection = NewConnection(L"", L"", 0, CVDBConstants::ePriorityHigh, kNotificationMask);
    } catch (int) {
        connection = nullptr;
    }
    if (!connection)
        return fail(L"An unknown error occurred while\nconnecting to server '" + name + L"'.", interactive);
    if (!OpenAt(*connection, serve)) {
        // The text comes out of the connection, so it is fetched before the delete that follows.
        const std::wstring text =
            interactive ? CKezDbServerBase::GetErrorStringFromLastDBERROR(connection, false) : std::wstring();
        delete connection;
        return fail(text, interactive);
    }
    // Stays false when the job is stopped and the block is skipped. The new connection then has no
    // owner, so it is deleted below and false is returned.
    bool taken = false;
    OnUiThread([&] {
        SetStatusText(L"Status: Connected to server '" + name + L"'.");
        m_pServer = connection;
        taken = true;
        releasePrevious();
    });
    delete dropped;
    if (!taken)
        delete connection;
    return taken;
}

// Connects, logs out a former user's connection to the same server, re-creates the connection if
// the administrator box is shown, logs in, and only then detaches the former connection. On true,
// m_pServer is logged in but not yet registered; RunLoginJob hands it over. A stop at any stage
// makes it return false.
bool CDlgLogin::Login(bool& replacedPrevious)
{
    replacedPrevious = false;
    // An already matching login ends here too: ConnectOrReuse has told the user, and there is
    // nothing new to hand over.
    if (ConnectOrReuse(true) != eConnected || !m_pServer)
        return false;

    // The same server logged in under another user is replaced. That connection belongs to
    // the main frame, so everything done with it runs on the GUI thread.
    CKezDbServer* previous = nullptr;
    std::wstring previousUser;
    bool loggedOut = false;
    bool sysAdminBox = false;
    bool asSysAdmin = false;
    SServe serve;
    OnUiThread([&] {
        // No user is given, so this finds the connection whoever is logged in. A match in user and
        // administrator state has already been sorted out by ConnectOrReuse; what is left differs
        // in one of them.
        FindLoggedInServer(m_strNamingService, m_strServer, nullptr, &previous);
        if (previous == m_pServer)
            previous = nullptr;
        // Taken before the logout, which forgets the user.
        previousUser = previous ? previous->GetUserName() : std::wstring();
        if (previous && !previous->Logout()) {
            AfxMessageBox((L"The logout from Kez Quozen '" + CKezDbServerBase::GetDisplayName(previous) + L"' failed." +
                           L"\n\nThe following error occurred:\n\n" +
                           CKezDbServerBase::GetErrorStringFromLastDBERROR(previous, false))
                              .c_str(),
                          MB_OK | MB_ICONERROR);
            // Leaves loggedOut false, which ends the login below while the former connection
            // remains registered.
            return;
        }
        // Also true when there was nobody to log out; it means that the login may go on. A skipped
        // block leaves it false.
        loggedOut = true;
        sysAdminBox = m_chkAsSysAdmin.IsWindowVisible() != FALSE;
        asSysAdmin = m_chkAsSysAdmin.GetCheck() == static_cast<int>(BST_CHECKED);
        // The connection re-created starts where the current one runs.
        serve = ServeOf(m_pServer);
    });
    if (!loggedOut || IsLoginStopped())
        return false;

    // The priority is a constructor argument, and Connect always uses the high one, so the
    // connection is made anew. This happens with the box unchecked as well, then with high
    // priority again.
    if (sysAdminBox) {
        const std::wstring prefix = L"Connection to Kez Quozen '" + DisplayName() + L"' failed.";
        const std::uint32_t priority =
            asSysAdmin ? CVDBConstants::ePrioritySystemAdministrator : CVDBConstants::ePriorityHigh;
        CKezDbServer* recreated = nullptr;
        try {
            recreated = NewConnectionAt(serve, priority, kNotificationMask);
        } catch (int) {
            CKezDbServer* dropped = nullptr;
            OnUiThread([&] {
                AfxMessageBox((prefix + L"\n\nThe following error occurred:\n\n" +
                               CKezDbServerBase::GetErrorStringFromLastDBERROR(m_pServer, false))
                                  .c_str(),
                              MB_OK | MB_ICONERROR);
                dropped = SwapCurrentServer(nullptr);
            });
            delete dropped;
            return false;
        }
        if (!recreated) {
            OnUiThread(
                [&] { AfxMessageBox((prefix + L"\n\nAn unknown error occurred.").c_str(), MB_OK | MB_ICONERROR); });
            return false;
        }
        CKezDbServer* dropped = nullptr;
        OnUiThread([&] {
            dropped = SwapCurrentServer(recreated);
            // Away from its naming service's own serve the connection is still reached through
            // that naming service; the actual name is then the serve's host.
            if (!m_pServer->IsRedirected())
                m_strNamingService = kez::utils::FromUtf8(m_pServer->GetActualNameServerName());
        });
        delete dropped;
        // The swap is skipped when the job is stopped. The re-created connection then belongs to
        // nobody and is deleted here, while m_pServer keeps the old one.
        if (m_pServer != recreated) {
            delete recreated;
            return false;
        }
    }

    const std::wstring prefix = L"The login to Kez Quozen '" + DisplayName() + L"' failed.";
    bool loggedIn = false;
    bool threw = false;
    try {
        loggedIn = m_pServer->DoLogin(m_strUser, m_strPassword);
    } catch (...) {
        // A throw takes the same path as a false return, except that the wrong password text is
        // ruled out.
        threw = true;
    }
    if (!loggedIn) {
        const CVDBConstants::DBERROR error = m_pServer->GetLastErrorDetail();
        std::wstring text;
        // Only error -32706 with the details 0, 1, 1, 2 is reported as a wrong password. The same
        // error with, say, 0, 1, 1, 3 gets the library's own text.
        if (!threw && m_pServer->GetLastError() == kErrorLoginRefused && error[1] == 0 && error[2] == 1 &&
            error[3] == 1 && error[4] == 2)
            text = prefix + L"\n\nIt seems the password you entered for user '" + m_strUser +
                   L"' is incorrect.\nEnsure that you enter it correctly.\nIf the problem continues, please contact "
                   L"your Administrator.";
        else
            text = prefix + L"\n\nThe following error occurred:\n\n" +
                   CKezDbServerBase::GetErrorStringFromLastDBERROR(m_pServer, false);
        CKezDbServer* dropped = nullptr;
        OnUiThread([&] {
            AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
            // The server stays logged in for its former user, unless the main frame let it go
            // meanwhile.
            if (previous && IsRegistered(previous)) {
                // Undoes the logout made above, with the user name saved before it. The former
                // connection becomes current again, and the one whose login failed comes back in
                // dropped.
                previous->DoLogin(previousUser, previous->GetPassword());
                dropped = SwapCurrentServer(previous);
            } else {
                dropped = SwapCurrentServer(nullptr);
            }
            FocusPassword();
        });
        delete dropped;
        return false;
    }
    if (IsLoginStopped())
        return false;

    // Left until the new login has succeeded, since a failure needs the former connection to go
    // back to. It leaves the registry before RunLoginJob hands over the new connection to the same
    // server.
    if (previous) {
        CKezDbServer* detached = nullptr;
        OnUiThread([&] {
            if (!IsRegistered(previous))
                return;
            // Read while the connection is still attached; the registry entry is then removed by
            // this name.
            const std::wstring previousName = CKezDbServerBase::GetDisplayName(previous);
            kez::login::GetKezDbManagerApp().DetachServer(previous, 0);
            CKezDbServers::GetInstance()->UnregisterServer(previousName);
            if (previous != m_pServer)
                detached = previous;
            replacedPrevious = true;
        });
        // Deleted on the job's thread, after the main frame and the registry have both let go of
        // it. When the block found it unregistered, detached is null and nothing is deleted.
        delete detached;
    }
    return !IsLoginStopped();
}

// Moves the user and the password from the fields into the members that the job reads. On false
// the caller wipes the password and gives the Login button back.
bool CDlgLogin::CheckInput()
{
    m_cbUser.GetWindowText(m_strUser);
    if (m_strUser.empty()) {
        AppMessageBox(L"Please select a user first", L"Hint", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // Wiped before it is refilled, as assigning a new text could leave the old one behind in
    // memory.
    WipePassword();
    m_edtPassword.GetWindowText(m_strPassword);
    std::string narrow = kez::utils::ToUtf8(m_strPassword);
    // Tells whether the field holds the scrambled form instead of a plain password. The narrow
    // copy made for the test is wiped before any message box can wait on the user.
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
    if (m_bLoginRunning || !widget || !widget->isActiveWindow() || !m_btnLogin.IsWindowEnabled())
        return;
    // Disabled at once, so a second click fails the test above. Each early return below enables it
    // again; after a started job FinishLoginJob does.
    m_btnLogin.EnableWindow(FALSE);

    std::wstring namingServiceText;
    const int selected = m_cbNamingService->GetCurSel();
    if (selected != CB_ERR)
        m_cbNamingService->GetLBText(selected, namingServiceText);
    else
        m_cbNamingService->GetWindowText(namingServiceText);
    namingServiceText = TrimBlanks(kez::win::UpperCase(namingServiceText));
    // The field holds a name the dialog has not taken over yet, so the server and user shown
    // belong to another naming service. With " host1 " in the field and HOST2 in the member, the
    // text becomes HOST1, the handler for a lost focus runs, and no login starts.
    if (namingServiceText != m_strNamingService) {
        m_btnLogin.EnableWindow(TRUE);
        OnKillFocusNamingService();
        return;
    }
    if (!CheckInput()) {
        WipePassword();
        m_btnLogin.EnableWindow(TRUE);
        return;
    }
    StartLoginJob(namingServiceText);
}

// Because the call blocks, fn may capture the caller's locals by reference. A stopped job skips fn
// without telling, so results must be preset to the value that means not done, as taken and
// loggedOut are. On the GUI thread itself fn runs regardless of a stop.
void CDlgLogin::OnUiThread(const std::function<void()>& fn)
{
    if (kez::ui::IsUiThread()) {
        fn();
        return;
    }
    // Checked again on the GUI thread: the stop may come while the call waits there.
    if (!IsLoginStopped())
        kez::ui::RunOnUiThread([&] {
            if (!IsLoginStopped())
                fn();
        });
}

// Needed wherever code may run during the job: enabling a control directly would open it to the
// user too early. RunLoginJob, for example, records false for the password field, and the field
// then stays disabled when FinishLoginJob gives the states back.
void CDlgLogin::SetControlEnabled(CWnd& control, bool enabled)
{
    const auto held = m_loginDisabled.find(&control);
    if (m_bLoginRunning && held != m_loginDisabled.end())
        held->second = enabled;
    else
        control.EnableWindow(enabled ? TRUE : FALSE);
}

// Runs on the GUI thread. The Login button is not in the list below, as OnLogin has already
// disabled it and FinishLoginJob handles it by itself.
void CDlgLogin::StartLoginJob(const std::wstring& namingServiceText)
{
    // A finished job's thread stays joinable until it is joined, and it must be before m_loginJob
    // is assigned again. This also closes its event handle.
    JoinLoginJob();
    m_bLoginRunning = true;
    m_bStopLogin = false;
    m_bFocusPasswordAfterLogin = false;
    m_loginWait = std::make_unique<CWaitCursor>();
    for (CWnd* control : {static_cast<CWnd*>(m_cbNamingService.get()), static_cast<CWnd*>(&m_cbServer),
                          static_cast<CWnd*>(&m_cbUser), static_cast<CWnd*>(&m_edtPassword),
                          static_cast<CWnd*>(&m_chkAsSysAdmin), static_cast<CWnd*>(&m_chkAutoLogin)}) {
        // The state is read before the control is disabled; in the other order each control would
        // be remembered as disabled.
        m_loginDisabled[control] = control->IsWindowEnabled() != FALSE;
        control->EnableWindow(FALSE);
    }
    m_hLoginJobEnded = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE ended = m_hLoginJobEnded;
    // The event handle and the text are copied into the thread: OnLogin's text is gone soon after
    // the start, and the handle need not be read from the member.
    m_loginJob = std::thread([this, ended, namingServiceText] {
        kez::utils::SetThreadName(::GetCurrentThreadId(), "Login");
        RunLoginJob(namingServiceText);
        ::SetEvent(ended);
    });
}

// After a successful login it makes the spare sessions, hands the connection and then the sessions
// over in one GUI call, and loads the name caches. FinishLoginJob follows on success and failure
// alike.
void CDlgLogin::RunLoginJob(const std::wstring& namingServiceText)
{
    bool replaced = false;
    bool handedOver = false;
    if (Login(replaced)) {
        std::vector<std::unique_ptr<CKezDbServerBase>> spares = MakeSpareSessions(*m_pServer);
        unsigned short serverId = 0;
        OnUiThread([&] {
            SetControlEnabled(m_edtPassword, false);
            int refusal = kez::login::ILoginApp::kRefusedGeneral;
            handedOver = kez::login::GetKezDbManagerApp().AddToAvailableServers(
                m_pServer, m_loginParameters.bOpenShutdown, &refusal);
            // The id stays 0 when the application refuses the connection or the block is skipped.
            // Then nothing is pooled, no caches are loaded, and the spare sessions are destroyed
            // with their vector.
            if (handedOver)
                serverId = CKezDbServers::GetInstance()->GetServerIdByName(CKezDbServerBase::GetDisplayName(m_pServer));
            // Pooled before the main frame's posted attach borrows a session.
            if (CVExecuteSessions* pool = KezServers::GetExecuteSessions(); pool && serverId != 0)
                for (auto& spare : spares)
                    pool->AddFreeSession(serverId, spare.release(), kSpareSessionModule);
        });
        // The new server's name caches load here rather than at the GUI thread's first look-up.
        if (serverId != 0 && !IsLoginStopped())
            KezServerData::LoadNameCaches(serverId);
    }
    // Skipped for a stopped job; StopLoginJob clears the running state in its place.
    OnUiThread([&] { FinishLoginJob(handedOver, namingServiceText); });
}

// Called on the job's thread after the login, because each spare session is created from the
// logged-in connection.
std::vector<std::unique_ptr<CKezDbServerBase>> CDlgLogin::MakeSpareSessions(const CKezDbServer& server) const
{
    // Sized before the threads start, so each one writes its own slot and the vector never moves
    // its elements; no lock is needed.
    std::vector<std::unique_ptr<CKezDbServerBase>> spares(kSpareSessions);
    CVExecuteSessions* pool = KezServers::GetExecuteSessions();
    if (!pool || IsLoginStopped())
        return {};
    // Each login takes its time in the key derivation: they run side by side.
    std::vector<std::thread> makers;
    for (int i = 0; i < kSpareSessions; ++i)
        makers.emplace_back([&, i] {
            std::uint32_t result = 0;
            CVDBConstants::DBERROR error;
            spares[i].reset(CVExecuteSessions::CreateNewSession(
                &server, pool->GetName() + L" " + std::to_wstring(i + 1), false, &result, &error, false, false));
        });
    // The threads refer to locals of this method, so all of them must end before the vector is
    // touched or returned.
    for (std::thread& maker : makers)
        maker.join();
    // A session that could not be made leaves a null slot. The login does not fail for it: with
    // one failure, two sessions are returned.
    spares.erase(std::remove(spares.begin(), spares.end(), nullptr), spares.end());
    return spares;
}

void CDlgLogin::FinishLoginJob(bool handedOver, const std::wstring& namingServiceText)
{
    // The plain password lives only for this login.
    kez::login::CWipeOnScopeExit<std::wstring> wipe(m_strPassword);
    // Cleared first, so that calls to SetControlEnabled from here on act on the controls and not
    // on the held states.
    m_bLoginRunning = false;
    for (const auto& [control, enabled] : m_loginDisabled)
        control->EnableWindow(enabled ? TRUE : FALSE);
    m_loginDisabled.clear();
    m_loginWait.reset();
    // The request may come from the job while the password field is still disabled, so the focus
    // is set only after the controls have their states back.
    if (m_bFocusPasswordAfterLogin) {
        m_bFocusPasswordAfterLogin = false;
        FocusPassword();
    }
    if (!handedOver) {
        m_btnLogin.EnableWindow(TRUE);
        return;
    }

    m_strNamingService = TrimBlanks(m_strNamingService);
    m_strServer = TrimBlanks(m_strServer);
    // Recorded while the check boxes and m_pServer still describe this login, before OnCancel
    // hides the dialog.
    RecordLogin(*m_pServer, namingServiceText);

    if (!m_strUser.empty()) {
        std::wstring user = m_strUser;
        // Called only to put the logged-in text in the status line. It gets a copy because the
        // argument can be written to.
        FindLoggedInServer(m_strNamingService, m_strServer, &user, nullptr);
    }
    m_btnLogin.EnableWindow(TRUE);
    OnCancel();
    // Reached only after a hand-over, so the option lasts through failed attempts and is not
    // applied to a later login.
    m_loginParameters.bOpenShutdown = false;
}

void CDlgLogin::JoinLoginJob()
{
    if (!m_loginJob.joinable())
        return;
    // The job may wait for a call onto this thread; the kernel wait serves it.
    ::WaitForSingleObject(m_hLoginJobEnded, INFINITE);
    // The job sets the event as its last act, after its last call to the GUI thread, so this plain
    // join cannot block on such a call.
    m_loginJob.join();
    ::CloseHandle(m_hLoginJobEnded);
    m_hLoginJobEnded = nullptr;
}

void CDlgLogin::StopLoginJob()
{
    if (!m_loginJob.joinable())
        return;
    // Raised before the wait, so that blocks still queued for the GUI thread are skipped, and
    // lowered only after the thread has ended, or the job could carry on with its hand-over.
    m_bStopLogin = true;
    JoinLoginJob();
    m_bStopLogin = false;
    // Whatever the job did not hand over stays the dialog's, to be dropped with it.
    m_bLoginRunning = false;
    // The held states are dropped, not given back: the controls stay disabled if FinishLoginJob
    // did not run.
    m_loginDisabled.clear();
    m_loginWait.reset();
    WipePassword();
}

// Remembers the login at three levels: the last naming service, the last server of that naming
// service and the last user of that server. For HOST1 and SALES, the section ending in HOST1 gets
// SALES as its server, and the user name is written there with SALES as the suffix.
void CDlgLogin::RecordLogin(CKezDbServer& server, const std::wstring& namingServiceText)
{
    WriteLru(kLruSectionGeneral, kLruNamingService, m_strNamingService, L"");
    const std::wstring section = kLruSectionNamingService + m_strNamingService;
    WriteLru(section, kLruServer, m_strServer, L"");
    WriteLru(section, kLruUser, server.GetUserName(), m_strServer);

    std::wstring serverText;
    // Built from the text the field held, because Login may have replaced m_strNamingService with
    // the actual name of the connection.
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
    // Looked up before the new entry is added, so that the text colour of an entry already listed
    // for this server carries over. A colour of 0 is not copied.
    if (const CRowServerCheckable* existing = m_autoLoginServers.Find(CKezDbServerBase::GetDisplayName(&server))) {
        const unsigned long color = CAutoLoginServers::GetTextColor(*existing);
        if (color != 0)
            CAutoLoginServers::SetTextColor(entry, color);
    }
    m_autoLoginServers.Add(entry);
    m_autoLoginServers.Write();
}
