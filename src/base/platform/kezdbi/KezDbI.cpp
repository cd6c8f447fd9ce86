/*
 * Runs one client session on a server: opening, login, settings, last error, messages, and the
 * callbacks the engine makes through the sink. Opening stores an engine pointer and a session
 * number under m_mutex; login, which needs an open session, adds the user and the credentials for
 * a later re-login. Type queries, messages and commands copy pointer and number out through
 * GetEngineSession and run without the lock, while the login calls hold it. The last error has its
 * own mutex, so it can be set with m_mutex held.
 */
#include "base/platform/kezdbi/KezDbI.h"

#include "base/platform/kezdbi/KezDbIFailover.h"
#include "base/platform/kezrpc/EngineConnector.h"

#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/Notification.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/engineapi/SessionOpenRequest.h"
#include "base/platform/kezdbi/EngineCall.h"
#include "base/platform/kezdbi/EngineRecords.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <utility>

using kez::engine::EngineError;
using kez::engine::IServerEngine;
using kez::engine::SessionId;

namespace {
// Seconds, for the whole process. These copies serve the getters; the values that take effect are
// set by the two Apply functions below. fini puts the same two numbers back.
std::atomic<std::uint32_t> g_communicationTimeout{30};
std::atomic<std::uint32_t> g_openTimeout{15};

// The version of this library; the engine it ships with reports the same.
const DBVERSION kClientVersion(2, 5, 0, 0, false);

struct SFeature
{
    CKezDbI::EFeature feature;
    DBVERSION firstVersion;
    // Whether the calls the feature stands for are built; Supports answers false until then.
    bool built;
};

// Supports takes the first row that matches, and a feature without a row counts as unsupported.
// With these rows a 2.3.0 server supports add-ons, a 2.2.2 server does not, and the realtime
// deploy tasks stay unsupported at any version because built is false.
const std::array<SFeature, 17> kFeatures = {{
    // Deploy tasks are stored and run by the deploy agents, which keep their journal.
    {CKezDbI::eFeatureDeployTaskTarget, DBVERSION(2, 2, 0, 0, false), true},
    {CKezDbI::eFeatureEnhancedLogging, DBVERSION(2, 2, 0, 0, false), true},
    {CKezDbI::eFeatureRealtimeDeployTasks, DBVERSION(2, 2, 1, 0, false), false},
    {CKezDbI::eFeatureAddons, DBVERSION(2, 3, 0, 0, false), true},
    {CKezDbI::eFeatureVRStudioSetups, DBVERSION(2, 4, 0, 0, false), true},
    {CKezDbI::eFeatureFreeTextSearch, DBVERSION(2, 2, 0, 0, false), true},
    {CKezDbI::eFeatureCheckServer, DBVERSION(2, 2, 2, 0, false), true},
    {CKezDbI::eFeatureServerChecksum, DBVERSION(2, 2, 2, 0, false), true},
    {CKezDbI::eFeatureAgentServerVersion, DBVERSION(2, 3, 0, 0, false), false},
    {CKezDbI::eFeatureSessionTransactionCount, DBVERSION(2, 2, 2, 0, false), true},
    {CKezDbI::eFeatureSessionCommands, DBVERSION(2, 2, 2, 0, false), true},
    {CKezDbI::eFeatureMonitorSessions, DBVERSION(2, 2, 2, 0, false), true},
    {CKezDbI::eFeatureOriginalFileChecksum, DBVERSION(2, 3, 1, 0, false), true},
    {CKezDbI::eFeatureExpirationDate, DBVERSION(2, 3, 1, 0, false), true},
    {CKezDbI::eFeatureMultiTypeSearch, DBVERSION(2, 4, 0, 0, false), true},
    {CKezDbI::eFeatureServerTypeExclusion, DBVERSION(2, 4, 0, 0, false), true},
    // The Tavik tables are in every server's catalogue and RQL GET TVK CHECKSUM reads them.
    {CKezDbI::eFeatureTavik, DBVERSION(2, 4, 1, 0, false), true},
}};

void ApplyCommunicationTimeout(std::uint32_t seconds)
{
    // The settings are read, changed in one field and written back, so that the other fields keep
    // their values. One number bounds both the engine's busy wait and the remote calls.
    kez::engine::EngineSettings settings = kez::engine::ServerConnector::GetSettings();
    settings.busyTimeout = std::chrono::seconds(seconds);
    kez::engine::ServerConnector::SetSettings(settings);
    kez::rpc::SRemoteTimeouts timeouts = kez::rpc::GetRemoteTimeouts();
    timeouts.callTimeout = std::chrono::seconds(seconds);
    kez::rpc::SetRemoteTimeouts(timeouts);
}

void ApplyOpenTimeout(std::uint32_t seconds)
{
    kez::rpc::SRemoteTimeouts timeouts = kez::rpc::GetRemoteTimeouts();
    timeouts.openTimeout = std::chrono::seconds(seconds);
    kez::rpc::SetRemoteTimeouts(timeouts);
}
} // namespace

// Process-wide ----------------------------------------------------------------------------------

int CKezDbI::init(std::uint32_t communicationTimeoutSeconds, std::uint32_t openTimeoutSeconds)
{
    SetGlobalTimeout(communicationTimeoutSeconds);
    SetOpenServerTimeout(openTimeoutSeconds);
    return 0;
}

// Puts the default timeouts back. Open sessions are not closed here.
void CKezDbI::fini()
{
    g_communicationTimeout = 30;
    g_openTimeout = 15;
    ApplyCommunicationTimeout(30);
    ApplyOpenTimeout(15);
}

bool CKezDbI::SetGlobalTimeout(std::uint32_t seconds)
{
    // 0 is refused before anything is stored, so the getter and the applied value stay in step.
    if (seconds == 0)
        return false;
    g_communicationTimeout = seconds;
    ApplyCommunicationTimeout(seconds);
    return true;
}

bool CKezDbI::SetOpenServerTimeout(std::uint32_t seconds)
{
    if (seconds == 0)
        return false;
    g_openTimeout = seconds;
    ApplyOpenTimeout(seconds);
    return true;
}

void CKezDbI::SetNamingServiceTrust(NamingServiceTrust trust)
{
    kez::rpc::EngineConnector::SetTrust(std::move(trust));
}

bool CKezDbI::HasNamingServiceTrust()
{
    return kez::rpc::EngineConnector::HasTrust();
}

std::uint32_t CKezDbI::GetGlobalTimeout()
{
    return g_communicationTimeout;
}

std::uint32_t CKezDbI::GetOpenServerTimeout()
{
    return g_openTimeout;
}

bool CKezDbI::Supports(const DBVERSION& version, EFeature feature, CSupportInfo* info)
{
    for (const SFeature& entry : kFeatures) {
        if (entry.feature != feature)
            continue;
        // Filled in even when the answer is no, so a caller can tell which server version would be
        // needed.
        if (info != nullptr)
            info->SetFirstVersion(entry.firstVersion);
        // An empty version, as a closed session gives, supports nothing.
        return entry.built && !version.IsEmpty() && version >= entry.firstVersion;
    }
    if (info != nullptr)
        info->SetFirstVersion(DBVERSION());
    return false;
}

// Construction ----------------------------------------------------------------------------------

CKezDbI::CKezDbI(const char* name, const char* host, std::uint16_t port, eSessionPriority priority,
                 eSessionAccess access, eReceiveNotification mask, bool flag, std::uint32_t failSafeMs,
                 std::uint32_t furtherValue)
    : m_priority(priority), m_access(access), m_mask(mask), m_flag(flag), m_failSafeMs(failSafeMs),
      m_furtherValue(furtherValue), m_failover(std::make_unique<SFailover>())
{
    // A failed opening does not throw: the object is left closed, with the reason in the last
    // error. Without a name or a host it starts closed, to be opened later.
    if (name != nullptr && *name != '\0' && host != nullptr && *host != '\0')
        OpenServerAny(name, host, port);
}

// Copies the settings only. The engine, session, login and credentials stay behind, so the copy
// starts closed; openServer can then open it on the same engine as the original.
CKezDbI::CKezDbI(const CKezDbI& other) : CVDBConstants(other), m_failover(std::make_unique<SFailover>())
{
    std::lock_guard lock(other.m_mutex);
    m_priority = other.m_priority;
    m_access = other.m_access;
    m_mask = other.m_mask;
    m_flag = other.m_flag;
    m_failSafeMs = other.m_failSafeMs;
    m_furtherValue = other.m_furtherValue;
    m_state = other.m_state;
    m_bufferSize = other.m_bufferSize;
    m_lockedOnServer = other.m_lockedOnServer;
    m_appName = other.m_appName;
    m_appVersion = other.m_appVersion;
    m_extraInfo = other.m_extraInfo;
}

CKezDbI::~CKezDbI()
{
    // By now the parts of a derived class are gone; EndCallbacks lets such a class stop the
    // callbacks before its own members go.
    Close();
}

void CKezDbI::Close()
{
    StopFailover();
    std::shared_ptr<IServerEngine> engine;
    SessionId session = 0;
    bool endOnServer = true;
    {
        std::lock_guard lock(m_mutex);
        // Swapping under the lock lets only one caller end the session: a second Close finds no
        // engine. Calls that hold their own pointer keep the engine alive until they return.
        engine.swap(m_engine);
        session = m_session;
        endOnServer = !m_noServerAccessOnDestruction;
        m_session = 0;
        m_loggedIn = false;
        m_user = CVDBUser();
        m_deployInfo.reset();
        WipeCredentials();
    }
    // Outside the lock: a callback that is running may be waiting for it.
    if (engine)
        engine->CloseSession(session, endOnServer);
    m_notifyHold.Stop();
}

// Stops the callbacks but leaves the session open and logged in: the engine is copied, not swapped
// out as in Close.
void CKezDbI::EndCallbacks()
{
    StopFailover();
    std::shared_ptr<IServerEngine> engine;
    SessionId session = 0;
    {
        std::lock_guard lock(m_mutex);
        engine = m_engine;
        session = m_session;
    }
    if (engine)
        engine->Unsubscribe(session);
    m_notifyHold.Stop();
}

void CKezDbI::CSink::OnChanged(std::int16_t id, int kind, std::uint32_t flags)
{
    CKezDbI& owner = m_owner;
    owner.OnEvent();
    // The lambda holds its own copies of the values, so it does not depend on this call's
    // arguments when m_notifyHold runs it. OnEvent is called outside the hold, at once.
    owner.m_notifyHold.Deliver([&owner, id, kind, flags] { owner.OnChanged(id, kind, flags); });
}

void CKezDbI::CSink::OnUpdateInDBEngine(const CUUID& first, const CUUID& second, const CUUID& third, std::uint32_t kind)
{
    CKezDbI& owner = m_owner;
    const SUpdateInDBEngine update{first, second, third, kind};
    owner.OnEvent();
    owner.m_notifyHold.Deliver([&owner, update] { owner.OnUpdateInDBEngine(update); });
}

void CKezDbI::CSink::OnMessage(const std::string& text, const std::string& sender, bool fromServer)
{
    m_owner.OnEvent();
    m_owner.OnMessage(text.c_str(), fromServer ? kez::engine::Notification::kServerSender : sender.c_str());
}

void CKezDbI::CSink::OnConnectionLost()
{
    // When a failover begins, the loss is not reported here; OnConnectionLost is called only when
    // none does.
    if (m_owner.BeginFailover())
        return;
    m_owner.OnConnectionLost();
}

void CKezDbI::CSink::OnError(int code, const std::string& detail)
{
    // Code 501 keeps its number, and every other code is reported as 405.
    const std::string server = m_owner.GetActualServerName();
    // Literal formats: the connection reads the number from the format itself.
    if (code == 501)
        m_owner.OnError("[501] %s: %s", server.c_str(), detail.c_str());
    else
        m_owner.OnError("[405] %s: %s", server.c_str(), detail.c_str());
}

void CKezDbI::CSink::OnDoCommand(const std::string& command, const std::string& sender, std::uint64_t commandId)
{
    m_owner.OnEvent();
    std::string answer;
    // A command the handler does not take still gets an answer, the fixed kUnknownCommandAnswer.
    if (!m_owner.OnDoCommand(command.c_str(), sender.c_str(), answer))
        answer = kUnknownCommandAnswer;
    std::shared_ptr<IServerEngine> engine;
    SessionId session = 0;
    // Asked only after the handler has run, since the session may have been closed or replaced
    // meanwhile.
    if (!m_owner.GetEngineSession(engine, session))
        return;
    // An answer that cannot be sent is dropped, as one whose sender has gone.
    DBERROR ignored;
    engine->AnswerCommand(session, commandId, answer, ignored);
}

void CKezDbI::CSink::OnCommandAnswer(const std::string& sender, const std::string& answer)
{
    m_owner.OnEvent();
    m_owner.OnCommandAnswer(sender.c_str(), answer.c_str());
}

// Errors ----------------------------------------------------------------------------------------

bool CKezDbI::Fail(int code, const std::string& text) const
{
    // The result is false in every case, so that a caller can refuse and return in one statement.
    // Only m_errorMutex is taken, so m_mutex may be held by the caller.
    SetLastError(DBERROR(code, {}, text));
    return false;
}

bool CKezDbI::NamesObject(const CUUID& uuid) const
{
    // The null UUID stands for the top level, which calls on a single object cannot take.
    if (!uuid.IsNull())
        return true;
    return Fail(EngineError::errInvalidArgument, "invalid argument to function: the top level is no object");
}

void CKezDbI::SetLastError(const DBERROR& error) const
{
    // The calls below record failures but do not clear an older error when they succeed, so a
    // caller should look at the call's own result first and at the last error only after a
    // failure.
    std::lock_guard lock(m_errorMutex);
    m_lastError = error;
}

int CKezDbI::GetLastError() const
{
    std::lock_guard lock(m_errorMutex);
    return m_lastError.GetCode();
}

int CKezDbI::GetLastError(int kind) const
{
    std::lock_guard lock(m_errorMutex);
    // Kinds outside 1 to 4 give 0 and never reach the index.
    return kind >= 1 && kind <= 4 ? m_lastError[kind] : 0;
}

CVDBConstants::DBERROR CKezDbI::GetLastErrorDetail() const
{
    std::lock_guard lock(m_errorMutex);
    return m_lastError;
}

std::string CKezDbI::GetLastErrorStr() const
{
    std::lock_guard lock(m_errorMutex);
    return m_lastError.GetText();
}

void CKezDbI::ClearLastError()
{
    std::lock_guard lock(m_errorMutex);
    m_lastError.Clear();
}

// Settings --------------------------------------------------------------------------------------

void CKezDbI::SetNoServerAccessOnDestruction() noexcept
{
    std::lock_guard lock(m_mutex);
    // Read by Close, which then tells the engine not to end the session on the server.
    m_noServerAccessOnDestruction = true;
}

void CKezDbI::SetAppInfo(const char* appName, const DBVERSION& appVersion, const char* extraInfo)
{
    std::lock_guard lock(m_mutex);
    // The values are kept while the session is closed too, and OpenRequest sends them at the
    // opening. If the server refuses them on an open session, they stay set here and the error is
    // recorded.
    m_appName = appName ? appName : "";
    m_appVersion = appVersion;
    m_extraInfo = extraInfo ? extraInfo : "";
    if (!m_engine)
        return;
    DBERROR error;
    if (!m_engine->SetAppInfo(m_session, m_appName, m_appVersion, m_extraInfo, error))
        SetLastError(error);
}

std::string CKezDbI::GetAppName() const
{
    std::lock_guard lock(m_mutex);
    return m_appName;
}

DBVERSION CKezDbI::GetAppVersion() const
{
    std::lock_guard lock(m_mutex);
    return m_appVersion;
}

std::string CKezDbI::GetExtraInfo() const
{
    std::lock_guard lock(m_mutex);
    return m_extraInfo;
}

bool CKezDbI::SetBufferSize(std::uint32_t bytes, bool flag)
{
    std::lock_guard lock(m_mutex);
    m_bufferSize = bytes;
    return true;
}

std::uint32_t CKezDbI::GetBufferSize() const
{
    std::lock_guard lock(m_mutex);
    return m_bufferSize;
}

std::uint32_t CKezDbI::GetReceiveNotification() const
{
    std::lock_guard lock(m_mutex);
    return m_mask;
}

bool CKezDbI::SetReceiveNotification(std::uint32_t mask)
{
    std::lock_guard lock(m_mutex);
    // The mask is stored before the server is asked and stays when the server refuses it; a
    // session opened later by this object starts with it. While closed, storing it is all there is
    // to do.
    m_mask = mask;
    if (!m_engine)
        return true;
    DBERROR error;
    if (!m_engine->SetNotificationMask(m_session, mask, error)) {
        SetLastError(error);
        return false;
    }
    return true;
}

std::uint32_t CKezDbI::GetSessionState() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

bool CKezDbI::SetSessionState(std::uint32_t state)
{
    std::lock_guard lock(m_mutex);
    m_state = state;
    if (!m_engine)
        return true;
    DBERROR error;
    if (!m_engine->SetSessionState(m_session, state, error)) {
        SetLastError(error);
        return false;
    }
    return true;
}

std::uint32_t CKezDbI::GetSessionPriority() const
{
    std::lock_guard lock(m_mutex);
    return m_priority;
}

std::uint32_t CKezDbI::GetSessionAccess() const
{
    std::lock_guard lock(m_mutex);
    return m_access;
}

std::uint32_t CKezDbI::GetFailSafeTimoutInMSecs() const
{
    std::lock_guard lock(m_mutex);
    return m_failSafeMs;
}

bool CKezDbI::IsLockedOnServer() const
{
    std::lock_guard lock(m_mutex);
    return m_lockedOnServer;
}

void CKezDbI::LockOnServer(bool lock)
{
    std::lock_guard guard(m_mutex);
    m_lockedOnServer = lock;
}

// Opening and login -----------------------------------------------------------------------------

bool CKezDbI::OpenServerAny(const char* serverName, const char* namingService, std::uint16_t port)
{
    if (serverName == nullptr || *serverName == '\0' || namingService == nullptr || *namingService == '\0' || port == 0)
        return Fail(EngineError::errInvalidArgument, "invalid argument to function: a server name, a naming "
                                                     "service and a port are needed");
    // Traced before the lock is taken, so that a trace handler can call this session's methods.
    OnTraceMessage("[100] opening %s.%s:%u", serverName, namingService, static_cast<unsigned>(port));
    std::lock_guard lock(m_mutex);
    if (m_engine)
        return Fail(EngineError::errInvalidArgument, "invalid argument to function: the session is open already");
    std::shared_ptr<IServerEngine> engine;
    DBERROR error;
    // The server's endpoints come with the connection and are stored only once the session is
    // open, for a later failover.
    std::vector<kez::rpc::SEndpoint> endpoints;
    if (!kez::rpc::EngineConnector::Connect(namingService, serverName, port, engine, error, &endpoints)) {
        SetLastError(error);
        return false;
    }
    if (!OpenOn(engine, serverName, namingService, port))
        return false;
    SetEndpoints(std::move(endpoints));
    return true;
}

bool CKezDbI::openServer(const CKezDbI* other, bool sameConnection)
{
    if (other == nullptr || other == this)
        return Fail(EngineError::errInvalidArgument, "invalid argument to function: no other session");
    std::shared_ptr<IServerEngine> engine;
    std::string serverName;
    std::string namingService;
    std::uint16_t port = 0;
    SessionId joined = 0;
    {
        // The other session's lock is released before this one's is taken, so two sessions opening
        // on each other cannot block one another.
        std::lock_guard lock(other->m_mutex);
        engine = other->m_engine;
        joined = other->m_session;
        serverName = other->m_serverName;
        namingService = other->m_namingService;
        port = other->m_port;
    }
    // A session that the server has ended still has an engine, so the pointer alone is not enough.
    if (!engine || !engine->IsSessionActive(other->GetSessionID()))
        return Fail(EngineError::errSessionNotActive, "session not active: the other session is not open");
    std::lock_guard lock(m_mutex);
    if (m_engine)
        return Fail(EngineError::errInvalidArgument, "invalid argument to function: the session is open already");
    // With sameConnection the other session's number goes into the request; otherwise 0 names no
    // session to join. The settings sent are this object's own, and a login is still needed.
    if (!OpenOn(engine, serverName, namingService, port, sameConnection ? joined : 0))
        return false;
    SetEndpointsOf(*other);
    return true;
}

bool CKezDbI::OpenServerAt(const char* serverName, const char* namingService, std::uint16_t port, const char* serveHost,
                           std::uint32_t servePort)
{
    if (serverName == nullptr || *serverName == '\0' || namingService == nullptr || *namingService == '\0' ||
        port == 0 || serveHost == nullptr || *serveHost == '\0' || servePort == 0 || servePort > 0xFFFF)
        return Fail(EngineError::errInvalidArgument, "invalid argument to function: a server name, a naming "
                                                     "service, a port and a serve are needed");
    // The naming service's own address needs no choice of serve and takes the ordinary way.
    if (kez::engine::NamingService::IsSame(serveHost, namingService) && servePort == port)
        return OpenServerAny(serverName, namingService, port);
    std::vector<kez::rpc::SEndpoint> endpoints;
    DBERROR error;
    if (!kez::rpc::EngineConnector::Endpoints(namingService, serverName, port, endpoints, error)) {
        SetLastError(error);
        return false;
    }
    const auto serve = std::find_if(endpoints.begin(), endpoints.end(), [&](const kez::rpc::SEndpoint& endpoint) {
        return endpoint.host == serveHost && endpoint.port == servePort;
    });
    if (serve == endpoints.end())
        return Fail(EngineError::errCantOpenRead, "cannot open the server '" + std::string(serverName) +
                                                      "': it has no serve at " + serveHost + ":" +
                                                      std::to_string(servePort));
    // Entry 0 is opened the ordinary way. With two entries, asking for the second gives index 1,
    // so ConnectAt is used and both current and partner become 1.
    const std::size_t index = static_cast<std::size_t>(serve - endpoints.begin());
    if (index == 0)
        return OpenServerAny(serverName, namingService, port);
    OnTraceMessage("[100] opening %s.%s:%u", serverName, namingService, static_cast<unsigned>(port));
    std::lock_guard lock(m_mutex);
    if (m_engine)
        return Fail(EngineError::errInvalidArgument, "invalid argument to function: the session is open already");
    std::shared_ptr<IServerEngine> engine;
    if (!kez::rpc::EngineConnector::ConnectAt(namingService, *serve, serverName, port, {}, engine, error)) {
        SetLastError(error);
        return false;
    }
    if (!OpenOn(engine, serverName, namingService, port))
        return false;
    SetEndpoints(std::move(endpoints));
    // As after a move there from the naming service's own serve.
    m_failover->current = index;
    m_failover->partner = index;
    return true;
}

// Builds the request from the stored settings, for a first opening and for ReestablishConnection
// alike, so a renewed session starts with the settings in force. The members are read without
// locking: the caller holds m_mutex.
kez::engine::SessionOpenRequest CKezDbI::OpenRequest() const
{
    kez::engine::SessionOpenRequest request;
    request.appName = m_appName;
    request.appVersion = m_appVersion;
    request.extraInfo = m_extraInfo;
    request.priority = m_priority;
    request.access = m_access;
    request.notificationMask = m_mask;
    request.state = m_state;
    return request;
}

bool CKezDbI::OpenOn(const std::shared_ptr<IServerEngine>& engine, const std::string& serverName,
                     const std::string& namingService, std::uint16_t port, SessionId connectionOf)
{
    SessionId session = 0;
    DBERROR error;
    kez::engine::SessionOpenRequest request = OpenRequest();
    request.connectionOf = connectionOf;
    if (!engine->OpenSession(request, session, error)) {
        SetLastError(error);
        return false;
    }
    // Members change only after the server has taken the session, so a failure leaves the object
    // closed. The sink is subscribed last, when a callback can find engine and session in place.
    m_engine = engine;
    m_session = session;
    m_serverName = serverName;
    m_namingService = namingService;
    m_port = port;
    m_engine->Subscribe(session, &m_sink);
    return true;
}

bool CKezDbI::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    // Stays true when the server has ended the session or the login is missing; IsValid tests
    // those too.
    return m_engine != nullptr;
}

// Shared by both Login calls. The function passed in runs with m_mutex held and talks to the
// server; the user and the logged-in mark are stored only when it succeeds.
bool CKezDbI::LoginWith(const std::function<bool(IServerEngine&, SessionId, DBERROR&, CVDBUser&)>& login)
{
    std::unique_lock lock(m_mutex);
    // m_engine is read only after this wait, as a failover may put another in its place.
    AwaitFailover(lock);
    if (!m_engine)
        return Fail(EngineError::errSessionNotActive, "session not active: the session is not open");
    // A second login is refused only while the server still has the session active.
    if (m_loggedIn && m_engine->IsSessionActive(m_session))
        return Fail(EngineError::errAlreadyLoggedIn, "Attempt to login twice");
    DBERROR error;
    CVDBUser user;
    if (!login(*m_engine, m_session, error, user)) {
        SetLastError(error);
        return false;
    }
    m_user = user;
    m_loggedIn = true;
    return true;
}

bool CKezDbI::Login(const char* userName, const char* password, bool flag)
{
    const std::string name = userName ? userName : "";
    const std::string plain = password ? password : "";
    return LoginWith([&](IServerEngine& engine, SessionId session, DBERROR& error, CVDBUser& user) {
        kez::engine::UserRecord record;
        if (!engine.Login(session, name, plain, record, error))
            return false;
        user = CEngineRecords::ToUser(record);
        // Kept only once the server has accepted them, and under the lock LoginWith holds.
        // ReestablishConnection logs in with them again.
        KeepCredentials(false, 0, name, plain);
        return true;
    });
}

bool CKezDbI::Login(int userId, const char* password, bool flag)
{
    const std::string plain = password ? password : "";
    return LoginWith([&](IServerEngine& engine, SessionId session, DBERROR& error, CVDBUser& user) {
        kez::engine::UserRecord record;
        if (!engine.Login(session, userId, plain, record, error))
            return false;
        user = CEngineRecords::ToUser(record);
        // Marked as a login by number, so that a re-login uses the number and not a name.
        KeepCredentials(true, userId, {}, plain);
        return true;
    });
}

bool CKezDbI::Logout()
{
    std::unique_lock lock(m_mutex);
    AwaitFailover(lock);
    if (!m_engine)
        return Fail(EngineError::errSessionNotActive, "session not active: the session is not open");
    // Wiped before the server is asked: even when the logout fails, ReestablishConnection finds no
    // credentials and refuses.
    WipeCredentials();
    DBERROR error;
    if (!m_engine->Logout(m_session, error)) {
        SetLastError(error);
        return false;
    }
    m_loggedIn = false;
    m_user = CVDBUser();
    return true;
}

bool CKezDbI::IsValid() const
{
    std::lock_guard lock(m_mutex);
    // The last test asks the engine, so the answer can change without a call on this object, for
    // example when the server ends the session.
    return m_engine && m_loggedIn && m_engine->IsSessionActive(m_session);
}

bool CKezDbI::ReestablishConnection(const char* host, const char* serverName, std::uint16_t port, bool flag)
{
    std::unique_lock lock(m_mutex);
    AwaitFailover(lock);
    if (!m_engine)
        return Fail(EngineError::errSessionNotActive, "session not active: the session is not open");
    // A null or empty host means the same one, and the port is then not compared: a null host with
    // another port passes.
    const bool otherHost = host != nullptr && *host != '\0' &&
                           (!kez::engine::NamingService::IsSame(host, m_namingService) || port != m_port);
    const bool otherServer = serverName != nullptr && *serverName != '\0' && m_serverName != serverName;
    if (otherHost || otherServer)
        return Fail(EngineError::errInvalidArgument,
                    "invalid argument to function: a session is re-established on its own server only");
    if (m_loggedIn && m_engine->IsSessionActive(m_session))
        return true;
    const SFailover& failover = *m_failover;
    // m_loggedIn outlives a session the server has ended, so it tells that there was a login to
    // repeat.
    if (!m_loggedIn || !failover.haveCredentials)
        return Fail(EngineError::errSessionNotActive, "session not active: the session is not logged in");

    // A lost connection is made anew through the naming service; otherwise the server that
    // ended the session takes the new one.
    std::shared_ptr<IServerEngine> engine = m_engine;
    std::vector<kez::rpc::SEndpoint> endpoints;
    const bool reconnect = kez::rpc::EngineConnector::IsConnectionLost(*engine);
    DBERROR error;
    if (reconnect &&
        !kez::rpc::EngineConnector::Connect(m_namingService, m_serverName, m_port, engine, error, &endpoints)) {
        SetLastError(error);
        return false;
    }
    SessionId session = 0;
    // The new session is opened and logged in while the members still name the old one, so a
    // failure on the way leaves them unchanged.
    if (!engine->OpenSession(OpenRequest(), session, error)) {
        SetLastError(error);
        return false;
    }
    engine->Subscribe(session, &m_sink);
    kez::engine::UserRecord user;
    const bool in = failover.loggedInById ? engine->Login(session, failover.userId, failover.password, user, error)
                                          : engine->Login(session, failover.userName, failover.password, user, error);
    if (!in) {
        // Unsubscribe comes after the lock is released, as a callback of the new session may be
        // waiting for it.
        lock.unlock();
        engine->Unsubscribe(session);
        engine->CloseSession(session, true);
        SetLastError(error);
        return false;
    }
    // From here the object uses the new session. Deploy information kept from the old one is
    // dropped, and the endpoints change only if a new connection brought a list.
    const std::shared_ptr<IServerEngine> old = std::exchange(m_engine, engine);
    const SessionId oldSession = std::exchange(m_session, session);
    m_user = CEngineRecords::ToUser(user);
    m_deployInfo.reset();
    if (reconnect)
        SetEndpoints(std::move(endpoints));
    const std::string reachedServer = m_serverName;
    const std::string reachedNamingService = m_namingService;
    const unsigned reachedPort = m_port;
    lock.unlock();
    // Outside the lock: a callback of the old session that is running may be waiting for it.
    old->Unsubscribe(oldSession);
    // The old session is no longer active at this point, so false tells the engine not to end it
    // on the server.
    old->CloseSession(oldSession, false);
    OnTraceMessage("[120] re-established on %s.%s:%u", reachedServer.c_str(), reachedNamingService.c_str(),
                   reachedPort);
    return true;
}

const CVDBUser& CKezDbI::GetUser() const
{
    // A reference to the member, not a copy: Close, Logout and a new login change what it shows.
    return m_user;
}

CVDBUser& CKezDbI::GetUser()
{
    return m_user;
}

// Identity --------------------------------------------------------------------------------------

std::uint64_t CKezDbI::Session() const
{
    std::lock_guard lock(m_mutex);
    // The object's address serves as a number that is non-zero while open; it is not the server's
    // session number, which GetSessionID gives.
    return m_engine ? reinterpret_cast<std::uintptr_t>(this) : 0;
}

int CKezDbI::GetSessionID() const
{
    std::lock_guard lock(m_mutex);
    return m_engine ? m_session : 0;
}

DBVERSION CKezDbI::GetServerVersion(bool flag) const
{
    std::lock_guard lock(m_mutex);
    return m_engine ? m_engine->GetServerVersion() : DBVERSION();
}

DBVERSION CKezDbI::GetClientVersion(bool flag1, bool flag2) const
{
    return kClientVersion;
}

CKezDbI::EServerType CKezDbI::GetServerType() const
{
    std::lock_guard lock(m_mutex);
    // A plain cast, so the numbers of EServerType must match those the engine uses.
    return m_engine ? static_cast<EServerType>(m_engine->GetServerType()) : eServerTypeNone;
}

bool CKezDbI::Supports(EFeature feature, CSupportInfo* info) const
{
    return Supports(GetServerVersion(false), feature, info);
}

bool CKezDbI::Supports(EFeature feature, bool flag, CSupportInfo* info) const
{
    return Supports(feature, info);
}

std::string CKezDbI::GetActualServerName() const
{
    std::lock_guard lock(m_mutex);
    return m_engine ? m_serverName : std::string();
}

std::string CKezDbI::GetActualNameServerName() const
{
    std::lock_guard lock(m_mutex);
    if (!m_engine)
        return {};
    // Null while the session is on the naming service's own serve; otherwise the serve it was
    // opened at or moved to, whose host is given in place of the naming service.
    const kez::rpc::SEndpoint* elsewhere = m_failover->Elsewhere();
    return elsewhere != nullptr ? elsewhere->host : m_namingService;
}

std::uint32_t CKezDbI::GetActualPortNumber() const
{
    std::lock_guard lock(m_mutex);
    if (!m_engine)
        return 0;
    const kez::rpc::SEndpoint* elsewhere = m_failover->Elsewhere();
    return elsewhere != nullptr ? elsewhere->port : m_port;
}

bool CKezDbI::IsNameServer(const char* namingService) const
{
    std::lock_guard lock(m_mutex);
    return m_engine && namingService != nullptr && kez::engine::NamingService::IsSame(namingService, m_namingService);
}

int CKezDbI::GetNextFileType(int previous) const
{
    std::vector<kez::engine::ObjectTypeRecord> types;
    if (!CEngineCall::Run(this,
                          [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetObjectTypes(s, types, err); }))
        return 0;
    // The first larger number in list order is taken, so a walk from 0 meets every type only if
    // the engine lists them in ascending order. With 1, 3 and 7, a previous of 3 gives 7, and 7
    // gives 0. A failure gives 0 too, with the last error set.
    for (const auto& type : types) {
        if (type.id > previous)
            return type.id;
    }
    return 0;
}

std::string CKezDbI::GetFileType(int id) const
{
    std::vector<kez::engine::ObjectTypeRecord> types;
    if (!CEngineCall::Run(this,
                          [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetObjectTypes(s, types, err); }))
        return {};
    // An unknown number gives an empty string without an error; a failed call gives one too, but
    // sets the last error.
    for (const auto& type : types) {
        if (type.id == id)
            return type.name;
    }
    return {};
}

// Messages --------------------------------------------------------------------------------------

bool CKezDbI::SendGroupMessage(const char* text, int groupId)
{
    // Null is refused here; an empty text is passed on to the server.
    if (text == nullptr)
        return Fail(EngineError::errInvalidArgument, "invalid argument to function: no message text");
    const std::string message = text;
    return CEngineCall::Run(this, [&](IServerEngine& e, SessionId s, DBERROR& err) {
        return e.SendGroupMessage(s, message, groupId, err);
    });
}

bool CKezDbI::SendMessage(const char* text, int userId, bool flag)
{
    if (text == nullptr)
        return Fail(EngineError::errInvalidArgument, "invalid argument to function: no message text");
    const std::string message = text;
    return CEngineCall::Run(
        this, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.SendMessage(s, message, userId, err); });
}

bool CKezDbI::SendCommand(const char* text, const char* module, const char* address, int id, bool useGroups)
{
    if (text == nullptr)
        return Fail(EngineError::errInvalidArgument, "invalid argument to function: no command text");
    const std::string command = text;
    // Null module and address texts become empty ones, as a std::string cannot be made from null.
    const std::string moduleText = module != nullptr ? module : "";
    const std::string addressText = address != nullptr ? address : "";
    return CEngineCall::Run(this, [&](IServerEngine& e, SessionId s, DBERROR& err) {
        return e.SendCommand(s, command, moduleText, addressText, id, useGroups, err);
    });
}

bool CKezDbI::SendCommand(int sessionId, const char* text, const char* unused)
{
    if (text == nullptr)
        return Fail(EngineError::errInvalidArgument, "invalid argument to function: no command text");
    const std::string command = text;
    return CEngineCall::Run(this, [&](IServerEngine& e, SessionId s, DBERROR& err) {
        // Here s is this session and sessionId the one the command is meant for.
        return e.SendSessionCommand(s, sessionId, command, err);
    });
}

bool CKezDbI::GetEngineSession(std::shared_ptr<IServerEngine>& engine, SessionId& session) const
{
    std::unique_lock lock(m_mutex);
    AwaitFailover(lock);
    if (!m_engine)
        return Fail(EngineError::errSessionNotActive, "session not active: the session is not open");
    // Engine and number are read under one lock, so they belong together even if a failover swaps
    // them. The caller gets a shared pointer and works without m_mutex: Close can run meanwhile,
    // and the engine lives until the caller lets go.
    engine = m_engine;
    session = m_session;
    return true;
}
