/*
 * Ties a worker to one server and lends it a database session for the length of a run.
 * BeginProcessing acquires the session from the shared pool and keeps it in m_pSession;
 * EndProcessing gives it back, and the destructor does so if one is still held. The static
 * functions look the server up by its id when called, so they also cope with a server that has
 * gone, and build the log names, window settings and messages from the result. DoStopThread asks a
 * run to stop, and WaitForThreadEnd waits until it has.
 */
#include "gui/actionlog/ActionLogWorkerBaseForOneSourceServer.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/platform/ui/UiThread.h"

#include <thread>

namespace {

// Two values stand for "no server", 0 and kNoServer, and both must be rejected before a lookup.
bool IsNoServer(std::uint16_t serverId)
{
    return serverId == 0 || serverId == CActionLogWorkerBase::kNoServer;
}

// Null when there is no server registry or it knows no name for the id. Callers also check for an
// empty name before using it.
const std::wstring* RegisteredName(std::uint16_t serverId)
{
    CKezDbServers* servers = CKezDbServers::GetInstance();
    return servers ? servers->GetServerName(serverId) : nullptr;
}

} // namespace

CActionLogWorkerBaseForOneSourceServer::CActionLogWorkerBaseForOneSourceServer(std::wstring workerName,
                                                                               std::wstring logSubFolder,
                                                                               std::wstring fileNamePart,
                                                                               std::uint16_t serverId,
                                                                               std::uint16_t clipboardFormat)
    : CActionLogWorkerBase(std::move(workerName), std::move(logSubFolder), std::move(fileNamePart), clipboardFormat),
      m_usServerId(serverId)
{
}

// The session is deliberately not taken over: two workers holding the same one would both return
// it to the pool.
CActionLogWorkerBaseForOneSourceServer::CActionLogWorkerBaseForOneSourceServer(
    const CActionLogWorkerBaseForOneSourceServer& other)
    : CActionLogWorkerBase(other), IVExecuteSessionThread(other), m_usServerId(other.m_usServerId)
{
}

CActionLogWorkerBaseForOneSourceServer::~CActionLogWorkerBaseForOneSourceServer()
{
    // The exchange empties the member and yields the old value in one step. Normally EndProcessing
    // has already done this, and the null session that results is simply accepted by
    // ReleaseExecuteSession.
    CKezDbServerBase* session = m_pSession.exchange(nullptr);
    ReleaseExecuteSession(session);
}

// Being connected means here that the registry still finds a server under this id; no request is
// sent to the server.
bool CActionLogWorkerBaseForOneSourceServer::IsServerConnected(std::uint16_t serverId)
{
    if (IsNoServer(serverId))
        return false;
    CKezDbServers* servers = CKezDbServers::GetInstance();
    return servers && servers->GetServer(serverId) != nullptr;
}

// The first name is a path with one folder level each for server and worker, the second the same
// parts as one flat name. Server "srv", worker "Import" and user "bob" give "srv\Import\bob" and
// "srv_Import_bob". The result is empty when the server is not found.
std::optional<std::pair<std::wstring, std::wstring>>
CActionLogWorkerBaseForOneSourceServer::GetServerLogNames(const std::wstring& workerName, std::uint16_t serverId)
{
    CKezDbServers* servers = CKezDbServers::GetInstance();
    const CKezDbServer* server = servers ? servers->GetServer(serverId) : nullptr;
    if (!server)
        return std::nullopt;
    const std::wstring serverName = server->GetServerNameForFileName();
    const std::wstring userName = server->GetUserNameForFileName();
    return std::make_pair(serverName + L"\\" + workerName + L"\\" + userName,
                          serverName + L"_" + workerName + L"_" + userName);
}

std::pair<std::wstring, std::wstring>
CActionLogWorkerBaseForOneSourceServer::GetLogNames(const std::wstring& workerName, std::uint16_t serverId)
{
    if (auto names = GetServerLogNames(workerName, serverId))
        return std::move(*names);
    return {L"unknown server\\" + workerName + L"\\unknown user", L"unknown server_" + workerName + L"_unknown user"};
}

CKezDbServer* CActionLogWorkerBaseForOneSourceServer::FindServer(std::uint16_t serverId)
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    return servers ? servers->GetServer(serverId) : nullptr;
}

// The title ends with the server's display name and "')", so titlePrefix has to bring the matching
// "('" itself. A prefix "Import ('" and a server shown as "srv" give "Import ('srv')". The server
// pointer passed on for the name may be null.
SActionLogParams CActionLogWorkerBaseForOneSourceServer::MakeServerWindowParams(std::wstring progressCaption,
                                                                                const std::wstring& titlePrefix,
                                                                                std::wstring actionButtonText,
                                                                                std::uint32_t iconId,
                                                                                std::uint16_t serverId)
{
    std::wstring title = titlePrefix + CKezDbServerBase::GetDisplayName(FindServer(serverId)) + L"')";
    return SActionLogParams(std::move(progressCaption), std::move(title), std::move(actionButtonText), iconId,
                            /*actionIsDefault=*/true, /*iconForWindow=*/false, /*iconInDialog=*/true,
                            /*writeLogFile=*/false, /*reuse=*/true, /*showReuseOptions=*/true, /*skipDuplicates=*/true,
                            /*closeIfNoProblems=*/false, /*warnNotInserted=*/true, /*showWarnNotInserted=*/true,
                            /*createHidden=*/true, /*statusColumn=*/false, /*noRemove=*/false, /*acceptDrops=*/true,
                            /*offerRetry=*/false, /*startImmediately=*/false, /*showWhenFilled=*/true);
}

// Falls back to the number when no name is registered, so id 7 reads "the server with server
// handle '7'".
std::wstring CActionLogWorkerBaseForOneSourceServer::GetServerGoneText(std::uint16_t serverId)
{
    if (const std::wstring* name = RegisteredName(serverId); name && !name->empty())
        return L"Sorry,\nthe server '" + *name + L"' is not available anymore!";
    return L"Sorry,\nthe server with server handle '" + std::to_wstring(serverId) + L"' is not available anymore!";
}

std::wstring CActionLogWorkerBaseForOneSourceServer::GetAcquireErrorText(std::uint32_t errorKind,
                                                                         std::uint16_t serverId,
                                                                         const CVDBConstants::DBERROR& error)
{
    // The cases mix the pool's result codes with this class's own eAcquire values. They share one
    // number range and must stay distinct, as duplicate case labels do not compile.
    switch (errorKind) {
    case CVExecuteSessions::eResultNoFreeSession:
        return L"Sorry,\nthere is no free session available at the moment.\n\nPlease try again later!";
    case CVExecuteSessions::eResultOutOfMemory:
        return L"Sorry,\nthere is not enough memory available at the moment.\n\nClose some programs and then try "
               L"again!";
    case CVExecuteSessions::eResultOpenFailed:
    case CVExecuteSessions::eResultLoginFailed: {
        std::wstring text = L"Sorry,\na needed session required for doing this job could not be created, because an "
                            L"error occured while connecting to server ";
        // Each branch opens the quote and the line after them closes it, so a change to one has to
        // keep the pair intact.
        if (const std::wstring* name = RegisteredName(serverId); name && !name->empty())
            text += L"'" + *name;
        else
            text += L"with server handle '" + std::to_wstring(serverId);
        text += L"'.";
        // The database error matters only for a failed open or login. Code 0 means there are no
        // details to show, and the text says so.
        if (error.GetCode() != 0)
            text += L"\nThe following error occured:\n" + CKezDbServerBase::GetErrorString(error, false, false);
        else
            text += L"\nUnfortunately no more details for this error are known.";
        return text;
    }
    case eAcquireServerGone:
        return GetServerGoneText(serverId);
    case eAcquireInvalidServer:
        return L"Sorry,\na severe error occurred.\n\nAn invalid server handle was used to acquire a new session!";
    default:
        return L"Sorry,\na severe error occurred.\n\nUnfortunately the type of error is unknown!";
    }
}

// On null, errorKind tells why: the checks here set it themselves, and otherwise the pool receives
// its address, as it does that of error. The caller passes it on to GetAcquireErrorText. A session
// that is returned has to go back through ReleaseExecuteSession.
CKezDbServerBase* CActionLogWorkerBaseForOneSourceServer::AcquireExecuteSession(std::uint32_t& errorKind,
                                                                                CVDBConstants::DBERROR& error)
{
    if (IsNoServer(m_usServerId)) {
        errorKind = eAcquireInvalidServer;
        return nullptr;
    }
    CKezDbServers* servers = CKezDbServers::GetInstance();
    CKezDbServer* server = servers ? servers->GetServer(m_usServerId) : nullptr;
    if (!server) {
        errorKind = eAcquireServerGone;
        return nullptr;
    }
    CVExecuteSessions* pool = KezServers::GetWorkSessions();
    // Without a pool the failure is reported as "no free session", so the user is told to try
    // again later.
    if (!pool) {
        errorKind = CVExecuteSessions::eResultNoFreeSession;
        return nullptr;
    }
    std::wstring purpose = L"ActionLog: ";
    // The caption makes the purpose text specific to the window; without a window the purpose is
    // just "ActionLog: ".
    if (CDlgActionLog* window = GetWindow())
        purpose += window->GetParams().m_strProgressCaption;
    return pool->Acquire(purpose, m_usServerId, false, server, this, &errorKind, &error, true,
                         CVExecuteSessions::kNoTryLimit);
}

// A null session counts as released and gives true, so callers need not check first. Without a
// pool the result is false and the caller's pointer is left as it was.
bool CActionLogWorkerBaseForOneSourceServer::ReleaseExecuteSession(CKezDbServerBase*& session)
{
    if (!session)
        return true;
    CVExecuteSessions* pool = KezServers::GetWorkSessions();
    if (!pool)
        return false;
    return pool->Release(&session);
}

bool CActionLogWorkerBaseForOneSourceServer::BeginProcessing()
{
    if (!NeedsWorkerSession())
        return true;
    // A session still held means the previous run was not closed by EndProcessing. Storing a new
    // one over it would lose the pointer, and the old session could not be returned to the pool.
    if (m_pSession.load()) {
        AfxMessageBox(L"Sorry,\na severe internal error occurred.", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    std::uint32_t errorKind = 0;
    CVDBConstants::DBERROR error;
    CKezDbServerBase* session = AcquireExecuteSession(errorKind, error);
    if (!session) {
        // Running out of sessions or memory is shown as a plain message; the other failures get
        // the information icon.
        const bool noIcon =
            errorKind == CVExecuteSessions::eResultNoFreeSession || errorKind == CVExecuteSessions::eResultOutOfMemory;
        AfxMessageBox(GetAcquireErrorText(errorKind, m_usServerId, error).c_str(),
                      noIcon ? MB_OK : MB_OK | MB_ICONINFORMATION);
        return false;
    }
    m_pSession = session;
    return true;
}

void CActionLogWorkerBaseForOneSourceServer::EndProcessing()
{
    // This must answer as it did in BeginProcessing; if it turned false during a run, the session
    // would stay out of the pool until the destructor runs.
    if (!NeedsWorkerSession())
        return;
    // The member is emptied before the release, so other threads reading it no longer find a
    // session that is being given back, and a repeated call releases nothing twice.
    CKezDbServerBase* session = m_pSession.exchange(nullptr);
    ReleaseExecuteSession(session);
}

bool CActionLogWorkerBaseForOneSourceServer::IsSameSource(const CActionLogWorkerBase* other) const
{
    // A null worker or one of another kind fails the cast and gives false. Only the server ids are
    // compared, not names or other settings.
    const auto* worker = dynamic_cast<const CActionLogWorkerBaseForOneSourceServer*>(other);
    return worker && worker->m_usServerId == m_usServerId;
}

// This only requests the abort and returns at once; the run may go on for a while, which is why
// WaitForThreadEnd exists. Without a window or a run there is nothing to stop.
void CActionLogWorkerBaseForOneSourceServer::DoStopThread()
{
    CDlgActionLog* window = GetWindow();
    if (window && window->IsRunning())
        window->AbortRun(kAbortReasonServerGone);
}

void CActionLogWorkerBaseForOneSourceServer::WaitForThreadEnd()
{
    CDlgActionLog* window = GetWindow();
    if (!window)
        return;
    // The GUI thread must not enter the sleeping loop below: while it slept, it could not handle
    // the timer that ends the run, and the loop would wait for something it blocks itself. The
    // window does the waiting there instead. Other threads poll every 10 ms, so they notice the
    // end with about that much delay.
    if (kez::ui::IsUiThread()) {
        window->WaitForProcessingEnd();
        return;
    }
    // Off the GUI thread the end-of-run timer gives the session back.
    while (window->IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
