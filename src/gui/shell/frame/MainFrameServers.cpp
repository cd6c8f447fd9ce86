// The main frame's side of logged-in servers: attach, detach, log off and the checks that
// decide whether a server may be logged out from or shut down now.

#include "base/platform/win/MessageBox.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/LightLock.h"
#include "gui/controls/KezDbServerList.h"
#include "gui/controls/ProgressWindow.h"
#include "gui/controls/WindowsManager.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/ServerLogoutTexts.h"
#include "gui/shell/seams/ChatWindowSeam.h"
#include "gui/shell/seams/FeatureWindows.h"
#include "gui/shell/seams/JournalWindowSeam.h"
#include "gui/shell/seams/ServerWorkSeams.h"
#include "gui/shell/seams/ShellSeams.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/shell/startup/StartupLogin.h"

#include <QIcon>

using namespace kez::shell;

namespace {

// Together with 0 this value stands for no server; IsValidServerId refuses both.
constexpr unsigned short kNoServer = 255;
// The Shutdown command of the Server menu.
constexpr UINT kShutdownCommand = 33020;

// One step of the attach sequence: the managed window and the flag handed on with its notice.
struct SManagedAttach
{
    unsigned windowId;
    bool flag;
};

// The managed windows told of a new server, in this order, with the flag each gets.
constexpr SManagedAttach kAttachOrder[] = {
    {IDW_MANAGED_ALERTS, false},       {IDW_MANAGED_VR_STUDIO_SETUPS, false}, {IDW_MANAGED_SERVER_DIFF, true},
    {IDW_MANAGED_TAVIK_DIFF, true},    {IDW_MANAGED_ADDONS, false},           {IDW_MANAGED_TERMINALS, true},
    {IDW_MANAGED_KEYWORDS, true},      {IDW_MANAGED_DUPLICATES, false},       {IDW_MANAGED_OBJECT_TYPES, true},
    {IDW_MANAGED_CHECK_SERVER, false}, {IDW_MANAGED_SEARCH_BY_UUID, true},    {IDW_MANAGED_GROUPS, false},
    {IDW_MANAGED_USERS, false},
};

// The managed windows a server is taken from, in this order.
constexpr unsigned kDetachOrder[] = {
    IDW_MANAGED_ALERTS,         IDW_MANAGED_VR_STUDIO_SETUPS,
    IDW_MANAGED_SERVER_DIFF,    IDW_MANAGED_TAVIK_DIFF,
    IDW_MANAGED_ADDONS,         IDW_MANAGED_TERMINALS,
    IDW_MANAGED_ONLINE_USERS,   IDW_MANAGED_KEYWORDS,
    IDW_MANAGED_DUPLICATES,     IDW_MANAGED_OBJECT_TYPES,
    IDW_MANAGED_SEARCH_BY_UUID, IDW_MANAGED_CHECK_SERVER,
    IDW_MANAGED_GROUPS,         IDW_MANAGED_USERS,
};

// Gathers the pools that exist at the moment, so callers can loop without null tests. The list is
// built on each call and not kept, as a pool may be absent at one time and present at another.
std::vector<CVExecuteSessions*> SessionPools()
{
    std::vector<CVExecuteSessions*> pools;
    for (CVExecuteSessions* pool : {KezServers::GetExecuteSessions(), KezServers::GetWorkSessions()})
        if (pool)
            pools.push_back(pool);
    return pools;
}

bool IsValidServerId(const unsigned short* serverId)
{
    return serverId && *serverId != 0 && *serverId != kNoServer;
}

} // namespace

// Sorted by display name, which is also what the exclusion sets are matched against. If two
// connections shared a name, only the first one met would be listed, because emplace does not
// overwrite.
std::map<std::wstring, unsigned short> CMainFrame::GetLoggedInServers()
{
    std::map<std::wstring, unsigned short> servers;
    for (const auto& [id, server] : CKezDbServers::GetConnectedServers())
        servers.emplace(CKezDbServerBase::GetDisplayName(server), id);
    return servers;
}

void CMainFrame::AttachServer(unsigned short* serverId, CKezDbServer* server, bool unattended)
{
    // These four tests only report. The decision falls after them: an id of 255 is reported and
    // then ends the call, while a missing login dialog is reported and the attach goes on.
    if (!server)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (!serverId || *serverId == 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (serverId && *serverId == kNoServer)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (!GetStartupLogin().HasLoginDialog())
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    if (!server || !IsValidServerId(serverId))
        return;

    // Sessions left over under this id belong to an earlier connection.
    for (CVExecuteSessions* pool : SessionPools())
        pool->RemoveSessionsOfServer(*serverId, true);
    // The server's data is attached before the first window is told the id, so a window that
    // reacts at once already finds it.
    KezServerData::AttachServer(*server, *serverId);
    m_properties.AttachServerToPropertySheets(*serverId);
    AttachServerToExplorer(*serverId);
    GetMonitorServersFrame().AttachServer(*serverId);
    AttachServerToDeployTaskWindows(*serverId);
    // The journal window's combos gain the server; in its feed mode its receivers follow.
    if (CWnd* journal = m_pJournalPane ? m_pJournalPane->GetJournalFrame() : nullptr)
        GetJournalWindow().AttachServer(journal, *serverId);
    // Posted like the explorer's, and selected in the chat's tree.
    if (CWnd* chat = m_pChatPane ? m_pChatPane->GetChatFrame() : nullptr)
        GetChatWindow().PostMsgAttachServer(chat, *serverId, true);

    // The online users window is left out of the table because it needs the separate treatment
    // below.
    for (const SManagedAttach& window : kAttachOrder)
        CVWindowsManager::NotifyServerAttached(&window.windowId, serverId, window.flag);
    const unsigned onlineUsers = IDW_MANAGED_ONLINE_USERS;
    // An open online users window is just told of the server. Only when it is not open does an
    // unattended login go on to the shutdown command.
    if (CVWindowsManager::FindManagedWindow(&onlineUsers))
        CVWindowsManager::NotifyServerAttached(&onlineUsers, serverId, false);
    else if (unattended)
        OpenShutdownUnattended();
}

void CMainFrame::OpenShutdownUnattended()
{
    if (GetFeatureWindows().IsAvailable(kShutdownCommand)) {
        // Posted instead of called, so the attach finishes before the command runs.
        PostMessage(WM_COMMAND, kShutdownCommand, 0);
        return;
    }
    // Nobody is there to close a box: the explorer's status line says it.
    if (m_pExploreFrame && m_pExploreFrame->GetStatusBar().GetSafeHwnd())
        m_pExploreFrame->GetStatusBar().SetPaneText(0, GetFeatureWindowNotAvailableText(kShutdownCommand).c_str(),
                                                    TRUE);
}

// Takes the server out of everything that refers to it, in a fixed order: session threads, login
// dialog, windows, archive transfers, sessions and last the server's data. The object itself stays
// registered and alive; unregistering and deleting it is left to the callers.
void CMainFrame::DetachServer(CKezDbServer* server, bool tellLoginDialog, bool noServerAccess)
{
    if (!server) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    CKezDbServers* servers = CKezDbServers::Instance();
    // The id is found through the registered name, so this has to run before UnregisterServer.
    const unsigned short id = servers->GetServerIdByName(CKezDbServerBase::GetDisplayName(server));
    if (!IsValidServerId(&id))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    IStartupLogin& login = GetStartupLogin();
    if (!login.HasLoginDialog() || !AfxGetMainWnd())
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);

    // Threads that hold sessions of the server end before anything of it goes.
    for (CVExecuteSessions* pool : SessionPools())
        pool->StopSessionHolders(id);
    if (tellLoginDialog)
        login.OnServerDetached(server);
    // Without a valid id the explorer, the panes and the property sheets are skipped, as they know
    // the server by its id only.
    if (IsValidServerId(&id)) {
        m_properties.DetachServerFromPropertySheets(id);
        DetachServerFromExplorer(id);
        GetMonitorServersFrame().DetachServer(id);
        GetTavikImportSheet().OnDetachServer(id);
        DetachServerFromDeployTaskWindows(id);
        if (CWnd* journal = m_pJournalPane ? m_pJournalPane->GetJournalFrame() : nullptr)
            GetJournalWindow().DetachServer(journal, id);
        if (CWnd* chat = m_pChatPane ? m_pChatPane->GetChatFrame() : nullptr)
            GetChatWindow().DetachServer(chat, id);
    }
    for (unsigned windowId : kDetachOrder)
        CVWindowsManager::NotifyServerDetached(&windowId, &id, true);
    GetArchiveTransfers().DropServer(id);
    // Second pass over the pools: the first one only stopped the threads that held sessions. The
    // sessions themselves go now, after the windows have let go of the server.
    for (CVExecuteSessions* pool : SessionPools())
        pool->RemoveSessionsOfServer(id, noServerAccess);
    // The data goes last, the reverse of AttachServer where it comes first, so windows can still
    // use it while they detach.
    if (IsValidServerId(&id))
        KezServerData::DetachServer(*server, id);
}

// Gives null unless the tool bar also has a window, so a result that is not null can be sent
// messages straight away.
CMFCToolBar* CMainFrame::GetQuickSearchToolBar() const
{
    CMFCToolBar* toolBar = CVExploreDockablePanesManager::GetToolBar(
        CVExploreFrame::GetExplorePanesManager(m_pExploreFrame), IDT_EXPLORE_QUICK_SEARCH);
    return toolBar && toolBar->GetSafeHwnd() ? toolBar : nullptr;
}

void CMainFrame::AttachServerToExplorer(unsigned short serverId)
{
    // Posted: each window attaches the server when it takes the message.
    if (CWnd* tree = CVExploreFrame::GetViewServersAndFolders(m_pExploreFrame); tree && tree->GetSafeHwnd())
        CKezDbServerList::PostMsgAttachServer(tree->GetSafeHwnd(), serverId, false);
    if (HWND form = GetExploreSearch().GetSearchFormWindow())
        CKezDbServerList::PostMsgAttachServer(form, serverId, false);
    if (CMFCToolBar* quickSearch = GetQuickSearchToolBar(); quickSearch && quickSearch->GetSafeHwnd())
        CKezDbServerList::PostMsgAttachServer(quickSearch->GetSafeHwnd(), serverId, false);
}

void CMainFrame::DetachServerFromExplorer(unsigned short serverId)
{
    // At once: no window may still refer to the connection when it is deleted.
    if (auto* tree = dynamic_cast<CKezDbServerList*>(CVExploreFrame::GetViewServersAndFolders(m_pExploreFrame)))
        tree->DetachServer(serverId, true);
    GetExploreSearch().DropServer(serverId);
    // The cast gives null both for a missing tool bar and for one that is no server list, so
    // either case is skipped.
    if (auto* quickSearch = dynamic_cast<CKezDbServerList*>(GetQuickSearchToolBar()))
        quickSearch->DetachServer(serverId, true);
}

void CMainFrame::AttachServerToDeployTaskWindows(unsigned short serverId) const
{
    // Posted to the finished and scheduled windows' server lists, as to the explorer's.
    for (CVDeployTasksDockablePaneBase* pane : GetDeployTaskPanes()) {
        // A pane that has not been shown yet has no feature window and is passed over here; so is
        // one that holds the notice frame.
        if (CWnd* frame = pane ? pane->GetDeployTaskFrame() : nullptr)
            kez::shell::GetDeployTaskWindows().AttachServer(frame, serverId);
    }
}

void CMainFrame::DetachServerFromDeployTaskWindows(unsigned short serverId) const
{
    for (CVDeployTasksDockablePaneBase* pane : GetDeployTaskPanes()) {
        // Both a missing pane and a pane without a feature window count as nothing to detach from.
        if (CWnd* frame = pane ? pane->GetDeployTaskFrame() : nullptr)
            kez::shell::GetDeployTaskWindows().DetachServer(frame, serverId);
    }
}

// Detaches and unregisters the server and makes the first remaining one current. The object is
// still alive on return, and the caller deletes it; LogOffServer makes one more call on it before
// doing so. Returns the new current server, not the one passed in.
CKezDbServer* CMainFrame::DisconnectServer(CKezDbServer* server, bool noServerAccess)
{
    if (!server)
        return nullptr;
    // Must come before UnregisterServer, as DetachServer looks the id up by the registered name.
    DetachServer(server, true, noServerAccess);
    CKezDbServers* servers = CKezDbServers::Instance();
    servers->UnregisterServer(CKezDbServerBase::GetDisplayName(server));
    // Asked only after the unregistering, so that the server on its way out is not picked as the
    // current one.
    CKezDbServer* first = servers->GetFirstServer();
    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp())
        app->SetCurrentServer(first);
    return first;
}

// Returns true only if the server was really logged off. Every false comes before the first
// change, so a refusal leaves the connection as it was.
bool CMainFrame::LogOffServer(const unsigned short* serverId, bool ask, bool checkBusy)
{
    if (!IsValidServerId(serverId))
        return false;
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(*serverId);
    if (!server)
        return false;
    const std::wstring name = CKezDbServerBase::GetDisplayName(server);
    // Shows the reason to the user itself, so the caller need not report a refusal again.
    if (checkBusy && CanLogoutOrShutdown(serverId, name, true, false, std::wstring()) != eLogoutPossible)
        return false;
    if (ask) {
        const std::wstring question = L"Are you sure you want to log off from server '" + name + L"'?";
        if (ShowAppMessageBox(question.c_str(), nullptr, MB_YESNO | MB_DEFBUTTON2, 0) != IDYES)
            return false;
    }
    DisconnectServer(server, false);
    // Needs the object, so it stands between the disconnect and the delete.
    server->NoteOwnLogout();
    delete server;
    return true;
}

// Returns the first reason found, so the order of the tests decides which one the user reads when
// several apply. A shutdown passes over archive transfers and action log work: a running export
// gives eLogoutArchiveExport for a logout, but does not stop a shutdown.
int CMainFrame::GetLogoutBlock(unsigned short serverId, bool shutdown)
{
    if (GetServerImports().IsImportRunningOnServer(serverId))
        return eLogoutImportRunning;
    if (GetAddOnAssignments().IsAssigningOnServer(serverId))
        return eLogoutAddOnsAssigned;
    IArchiveTransfers& archives = GetArchiveTransfers();
    if (!shutdown && archives.IsArchiveImportRunning(serverId))
        return eLogoutArchiveImport;
    if (!shutdown && archives.IsArchiveExportRunning(serverId))
        return eLogoutArchiveExport;
    // Sessions held by threads that can be stopped do not count: the detach stops them.
    for (CVExecuteSessions* pool : SessionPools()) {
        if (pool->IsAnySessionInUse(serverId, nullptr, true, CVExecuteSessions::eInUseNotStoppable))
            return eLogoutSessionsBorrowed;
    }
    // From here on the tests concern a logout only.
    if (shutdown)
        return eLogoutPossible;
    IActionLogWork& actionLogs = GetActionLogWork();
    if (actionLogs.IsDirectDeployCopyRunning(serverId))
        return eLogoutDirectDeployCopy;
    if (actionLogs.IsLockRunning(serverId))
        return eLogoutLocking;
    if (actionLogs.IsUnlockRunning(serverId))
        return eLogoutUnlocking;
    return eLogoutPossible;
}

int CMainFrame::CanLogoutOrShutdown(const unsigned short* serverId, const std::wstring& serverName, bool showMessage,
                                    bool shutdown, const std::wstring& openingText)
{
    // A null id is turned into 255, so the checks run with the value that stands for no server.
    const int code = GetLogoutBlock(serverId ? *serverId : kNoServer, shutdown);
    if (showMessage && code != eLogoutPossible) {
        // An opening text from the caller replaces the standard one; the reason for the code is
        // added in both cases. The code is returned whether or not a message was shown.
        const std::wstring text = (openingText.empty() ? BuildCannotLogoutOpening(serverName, shutdown) : openingText) +
                                  GetLogoutBlockText(code);
        ShowAppMessageBox(text.c_str(), L"Info", MB_ICONINFORMATION, 0);
    }
    return code;
}

// A silent check that stops at the first server that is blocked. With no server logged in, or with
// all of them excluded, the answer is true.
bool CMainFrame::CanLogoutFromAllServers(const std::set<std::wstring>* excludedNames)
{
    for (const auto& [name, id] : GetLoggedInServers()) {
        if (excludedNames && excludedNames->count(name))
            continue;
        if (GetLogoutBlock(id, false) != eLogoutPossible)
            return false;
    }
    return true;
}

// Sorts the servers into those that can be logged off and those that are refused, asks at most
// once, then works through the first group. With A free, B importing and C excluded, possible
// holds A, refused holds B, and C appears in neither. Without ask, refused servers are left logged
// in with no message.
void CMainFrame::LogoutFromServers(bool ask, const std::set<std::wstring>* excludedNames)
{
    // A copy of the list, needed because every logoff below takes a server out of the registry it
    // was built from.
    const std::map<std::wstring, unsigned short> servers = GetLoggedInServers();
    std::map<std::wstring, unsigned short> possible;
    std::map<std::wstring, int> refused;
    for (const auto& [name, id] : servers) {
        if (excludedNames && excludedNames->count(name))
            continue;
        if (const int code = GetLogoutBlock(id, false); code != eLogoutPossible)
            refused.emplace(name, code);
        else
            possible.emplace(name, id);
    }

    if (ask) {
        if (servers.empty()) {
            ShowAppMessageBox(L"You are not logged in to any server where you could logout.", nullptr, MB_OK, 0);
            return;
        }
        // MB_DEFBUTTON2 makes No the default, so pressing Enter by reflex logs nobody off.
        constexpr UINT kQuestion = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
        if (!refused.empty()) {
            const std::wstring text = BuildRefusedLogoutsText(refused, !possible.empty());
            // With nothing left to log off there is nothing to ask, so the reasons are shown with
            // an OK button only. If some servers can still go, the same text becomes a question
            // about those.
            if (possible.empty()) {
                ShowAppMessageBox(text.c_str(), nullptr, MB_OK, 0);
                return;
            }
            if (ShowAppMessageBox(text.c_str(), nullptr, kQuestion, 0) != IDYES)
                return;
        } else {
            // A null set and an empty one both mean that no server is excluded, so both get the
            // question about all servers.
            const wchar_t* question = excludedNames && !excludedNames->empty()
                                          ? L"Are you sure you want to logout from specified servers?"
                                          : L"Are you sure you want to logout from all servers?";
            if (ShowAppMessageBox(question, nullptr, kQuestion, 0) != IDYES)
                return;
        }
    }
    // Empty when all servers were excluded or, without ask, refused; returning here avoids a
    // progress window with no steps.
    if (possible.empty())
        return;

    // Stays set for the whole loop and is cleared only after the progress window has closed. A new
    // early return in between would have to clear it too.
    m_bLogOffInProgress = true;
    const std::wstring caption = ::GetApplicationName(false) + L" - Log off from servers...";
    SProgressWindowHandle* progress =
        OpenProgressWindow(caption, this, static_cast<UINT>(possible.size()), false, 0, QIcon(), true);
    for (const auto& [name, id] : possible) {
        SetProgressText(progress, L"Log off from server '" + name + L"'...");
        // Checked for work again, since some may have started while the question was open. Such a
        // server shows its reason and stays logged in, and the loop goes on with the next one.
        LogOffServer(&id, false, true);
        StepProgress(progress);
    }
    if (progress)
        CloseProgressWindow(progress);
    m_bLogOffInProgress = false;
}

// Drops every connection without a question and without the busy check of LogOffServer. It repeats
// only the part of DetachServer that is needed when the windows are going away as well: the
// explorer, the sessions, the server's data and the login dialog.
void CMainFrame::DetachAllServers()
{
    // The pointers are copied first because each round unregisters a server, which would disturb a
    // loop over the registry itself.
    std::vector<CKezDbServer*> connections;
    for (const auto& [id, server] : CKezDbServers::GetConnectedServers())
        connections.push_back(server);
    if (connections.empty())
        return;
    const std::wstring caption = ::GetApplicationName(false) + L" - Disconnecting from servers...";
    SProgressWindowHandle* progress =
        OpenProgressWindow(caption, this, static_cast<UINT>(connections.size()), false, 0, QIcon(), true);
    CKezDbServers* servers = CKezDbServers::Instance();
    CKezDbManagerShellApp* app = GetKezDbManagerShellApp();
    IStartupLogin& login = GetStartupLogin();
    for (CKezDbServer* server : connections) {
        // Taken at the start of the round: the id lookup, the progress text and the unregistering
        // all need the name.
        const std::wstring name = CKezDbServerBase::GetDisplayName(server);
        SetProgressText(progress, L"Disconnecting from server '" + name + L"'...");
        if (app)
            app->SetCurrentServer(server);
        const unsigned short id = servers->GetServerIdByName(name);
        // Without a valid id the steps that go by id are skipped, but the connection is still
        // unregistered and deleted.
        if (IsValidServerId(&id)) {
            // The explorer's tree ends its health check of the server, whose thread would
            // otherwise go on taking sessions of the connection deleted below.
            DetachServerFromExplorer(id);
            for (CVExecuteSessions* pool : SessionPools())
                pool->RemoveSessionsOfServer(id, false);
            KezServerData::DetachServer(*server, id);
        }
        servers->UnregisterServer(name);
        // Cleared before the delete, so the application does not keep a pointer to a connection
        // that is gone.
        if (app)
            app->SetCurrentServer(nullptr);
        // Windows are not told, they go too; but a login dialog that outlives the frame must
        // not keep the connection.
        login.OnServerDetached(server);
        // Comes last in the round, when registry, application and login dialog have all been told
        // to let go of the pointer.
        delete server;
        StepProgress(progress);
    }
    if (progress)
        CloseProgressWindow(progress);
}

// The exclusion works by display name, so the connections to keep are turned into names first.
// With an empty set every logged-in server has to be free for the answer to be true.
bool CMainFrame::CanLogOffAllServersExcept(const std::set<CKezDbServer*>& keep)
{
    std::set<std::wstring> names;
    for (const CKezDbServer* server : keep)
        names.insert(CKezDbServerBase::GetDisplayName(server));
    return CanLogoutFromAllServers(&names);
}

// Uses the same names as the check above, so both leave out the same servers. With two connections
// to keep, the question speaks of the specified servers; with none, of all servers.
void CMainFrame::LogOffAllServersExcept(bool ask, const std::set<CKezDbServer*>& keep)
{
    std::set<std::wstring> names;
    for (const CKezDbServer* server : keep)
        names.insert(CKezDbServerBase::GetDisplayName(server));
    LogoutFromServers(ask, &names);
}
