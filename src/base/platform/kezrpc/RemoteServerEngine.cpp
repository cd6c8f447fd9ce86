#include "base/platform/kezrpc/RemoteServerEngine.h"

#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezrpc/EngineService.h"

namespace kez::rpc {

using engine::EngineError;

namespace {
std::mutex g_enginesMutex;
// By endpoint target and server name; an engine whose channel was lost is replaced.
std::map<std::string, std::weak_ptr<RemoteServerEngine>> g_engines;
} // namespace

bool RemoteServerEngine::Connect(const SEndpoint& endpoint, const std::string& serverName, std::uint16_t port,
                                 std::shared_ptr<engine::IServerEngine>& engine, DBERROR& error,
                                 std::chrono::system_clock::time_point deadline, const SEndpoint* home)
{
    std::shared_ptr<RemoteChannel> channel = RemoteChannel::Get(endpoint, error, deadline);
    if (!channel)
        return false;
    // Reached away from its naming service's own serve, a server is another engine: its type
    // and partner differ.
    const std::string key = endpoint.Target() + '\n' + endpoint.serverName + '\n' + serverName + '\n' +
                            std::to_string(port) + '\n' + endpoint.rootCertificates + '\n' +
                            (home != nullptr ? home->Target() : std::string());
    {
        std::lock_guard lock(g_enginesMutex);
        if (auto found = g_engines[key].lock(); found && found->m_channel == channel) {
            engine = std::move(found);
            return true;
        }
    }
    OpenServerRequest request;
    request.set_server(serverName);
    request.set_port(port);
    OpenServerReply reply;
    grpc::ClientContext context;
    channel->Prepare(context);
    const grpc::Status status = channel->Stub().OpenServer(&context, request, &reply);
    if (!status.ok())
        return RemoteChannel::Failed(status, error);
    if (!Outcome(reply.result(), error))
        return false;
    std::vector<std::pair<std::string, std::uint16_t>> peers;
    for (const auto& peer : reply.failover()) {
        if (!peer.host().empty() && peer.port() != 0 && peer.port() <= 0xFFFF)
            peers.emplace_back(peer.host(), static_cast<std::uint16_t>(peer.port()));
    }
    // The main server of a cluster (its serve names others), reached at another serve than the
    // naming service's own, is the replication server.
    int type = reply.type();
    if (type == CVDBConstants::eServerTypeMain && home != nullptr)
        type = CVDBConstants::eServerTypeReplication;
    std::shared_ptr<RemoteServerEngine> made(new RemoteServerEngine(
        channel, reply.name(), static_cast<std::uint16_t>(reply.port()), FromProto(reply.version()), type));
    made->m_peers = std::move(peers);
    if (type == CVDBConstants::eServerTypeReplication && home != nullptr)
        made->m_home = {home->host, home->port};
    std::lock_guard lock(g_enginesMutex);
    auto& slot = g_engines[key];
    if (auto found = slot.lock(); found && found->m_channel == channel) {
        engine = std::move(found);
        return true;
    }
    slot = made;
    engine = std::move(made);
    return true;
}

RemoteServerEngine::RemoteServerEngine(std::shared_ptr<RemoteChannel> channel, std::string name, std::uint16_t port,
                                       DBVERSION version, int type)
    : m_channel(std::move(channel)), m_name(std::move(name)), m_port(port), m_version(version), m_type(type)
{
}

RemoteServerEngine::~RemoteServerEngine()
{
    std::map<SessionId, std::string> handles;
    {
        std::lock_guard lock(m_mutex);
        handles.swap(m_handles);
    }
    // Sessions nobody closed are forgotten here; their rows expire on the server.
    for (const auto& [id, handle] : handles)
        Close(handle, false);
}

void RemoteServerEngine::Close(const std::string& handle, bool endOnServer) const
{
    m_channel->ForgetSession(handle);
    if (m_channel->IsLost())
        return;
    CloseSessionRequest request;
    request.set_session(handle);
    request.set_end_on_server(endOnServer);
    ResultReply reply;
    grpc::ClientContext context;
    m_channel->Prepare(context);
    m_channel->Stub().CloseSession(&context, request, &reply);
}

bool RemoteServerEngine::Handle(SessionId session, std::string& handle, DBERROR& error) const
{
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_handles.find(session);
        if (found != m_handles.end() && !m_channel->IsLost()) {
            handle = found->second;
            return true;
        }
    }
    return EngineError::Fail(error, EngineError::errSessionNotActive,
                             m_channel->IsLost() ? "session not active: the connection to the server is lost"
                                                 : "session not active: the session is not open");
}

bool RemoteServerEngine::Outcome(const Result& result, DBERROR& error)
{
    if (result.ok())
        return true;
    error = FromProto(result.error());
    if (!error.IsError())
        EngineError::Fail(error, EngineError::errDatabaseError, "the server gave no reason for the failure");
    return false;
}

std::size_t RemoteServerEngine::RequestLimit() const
{
    const std::uint64_t said = m_maxRequest.load();
    return said != 0 ? static_cast<std::size_t>(said) : std::size_t{1} << 20;
}

bool RemoteServerEngine::Fits(const google::protobuf::Message& request, DBERROR& error) const
{
    const std::uint64_t limit = m_maxRequest.load();
    if (limit == 0 || request.ByteSizeLong() <= limit)
        return true;
    return EngineError::Fail(error, EngineError::errInvalidArgument,
                             "the request is larger than the server takes (" + std::to_string(limit) + " bytes)");
}

// Sessions ----------------------------------------------------------------------------------

bool RemoteServerEngine::OpenSession(const engine::SessionOpenRequest& open, SessionId& session, DBERROR& error)
{
    if (m_channel->IsLost())
        return EngineError::Fail(error, EngineError::errSessionNotActive,
                                 "session not active: the connection to the server is lost");
    OpenSessionRequest request;
    request.set_link(m_channel->Link());
    request.set_server(m_name);
    request.set_port(m_port);
    request.set_app_name(open.appName);
    ToProto(open.appVersion, *request.mutable_app_version());
    request.set_extra_info(open.extraInfo);
    request.set_priority(open.priority);
    request.set_access(open.access);
    request.set_notification_mask(open.notificationMask);
    request.set_state(open.state);
    request.set_protocol_version(EngineService::kProtocolVersion);
    if (open.connectionOf != 0) {
        std::lock_guard lock(m_mutex);
        const auto found = m_handles.find(open.connectionOf);
        if (found == m_handles.end())
            return EngineError::Fail(error, EngineError::errSessionNotActive,
                                     "session not active: the session to join is not open");
        request.set_connection_of(found->second);
    }
    OpenSessionReply reply;
    grpc::ClientContext context;
    m_channel->Prepare(context);
    const grpc::Status status = m_channel->Stub().OpenSession(&context, request, &reply);
    if (!status.ok())
        return RemoteChannel::Failed(status, error);
    if (!Outcome(reply.result(), error))
        return false;
    if (reply.max_request_bytes() != 0)
        m_maxRequest = reply.max_request_bytes();
    if (reply.max_rql_bytes() != 0)
        m_maxRql = reply.max_rql_bytes();
    m_channel->AddSession(reply.session());
    {
        std::lock_guard lock(m_mutex);
        m_handles[reply.id()] = reply.session();
    }
    session = reply.id();
    return true;
}

void RemoteServerEngine::CloseSession(SessionId session, bool endOnServer)
{
    std::string handle;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_handles.find(session);
        if (found == m_handles.end())
            return;
        handle = std::move(found->second);
        m_handles.erase(found);
    }
    Close(handle, endOnServer);
}

bool RemoteServerEngine::Login(SessionId session, const std::string& userName, const std::string& password,
                               engine::UserRecord& user, DBERROR& error)
{
    LoginRequest request;
    request.set_user_name(userName);
    request.set_password(password);
    UserReply reply;
    if (!Call(&Engine::Stub::Login, session, request, reply, error))
        return false;
    FromProto(reply.user(), user);
    return true;
}

bool RemoteServerEngine::Login(SessionId session, int userId, const std::string& password, engine::UserRecord& user,
                               DBERROR& error)
{
    LoginRequest request;
    request.set_user_id(userId);
    request.set_password(password);
    UserReply reply;
    if (!Call(&Engine::Stub::Login, session, request, reply, error))
        return false;
    FromProto(reply.user(), user);
    return true;
}

bool RemoteServerEngine::Logout(SessionId session, DBERROR& error)
{
    SessionRequest request;
    ResultReply reply;
    return Call(&Engine::Stub::Logout, session, request, reply, error);
}

bool RemoteServerEngine::IsSessionActive(SessionId session) const
{
    SessionRequest request;
    BoolReply reply;
    DBERROR error;
    return Call(&Engine::Stub::IsSessionActive, session, request, reply, error) && reply.value();
}

bool RemoteServerEngine::SetNotificationMask(SessionId session, std::uint32_t mask, DBERROR& error)
{
    UInt32Request request;
    request.set_value(mask);
    ResultReply reply;
    return Call(&Engine::Stub::SetNotificationMask, session, request, reply, error);
}

bool RemoteServerEngine::SetSessionState(SessionId session, std::uint32_t state, DBERROR& error)
{
    UInt32Request request;
    request.set_value(state);
    ResultReply reply;
    return Call(&Engine::Stub::SetSessionState, session, request, reply, error);
}

bool RemoteServerEngine::SetAppInfo(SessionId session, const std::string& appName, const DBVERSION& appVersion,
                                    const std::string& extraInfo, DBERROR& error)
{
    AppInfoRequest request;
    request.set_app_name(appName);
    ToProto(appVersion, *request.mutable_app_version());
    request.set_extra_info(extraInfo);
    ResultReply reply;
    return Call(&Engine::Stub::SetAppInfo, session, request, reply, error);
}

bool RemoteServerEngine::ListSessions(SessionId session, std::vector<engine::SessionRecord>& sessions, DBERROR& error)
{
    SessionRequest request;
    SessionsReply reply;
    if (!Call(&Engine::Stub::ListSessions, session, request, reply, error))
        return false;
    sessions.clear();
    sessions.reserve(static_cast<std::size_t>(reply.sessions_size()));
    for (const Session& record : reply.sessions())
        FromProto(record, sessions.emplace_back());
    return true;
}

bool RemoteServerEngine::DisconnectSession(SessionId session, SessionId target, DBERROR& error)
{
    TargetSessionRequest request;
    request.set_target(target);
    ResultReply reply;
    return Call(&Engine::Stub::DisconnectSession, session, request, reply, error);
}

bool RemoteServerEngine::GetSessionLimit(SessionId session, int& limit, DBERROR& error)
{
    SessionRequest request;
    Int32Reply reply;
    if (!Call(&Engine::Stub::GetSessionLimit, session, request, reply, error))
        return false;
    limit = reply.value();
    return true;
}

bool RemoteServerEngine::SetSessionLimit(SessionId session, int limit, DBERROR& error)
{
    Int32Request request;
    request.set_value(limit);
    ResultReply reply;
    return Call(&Engine::Stub::SetSessionLimit, session, request, reply, error);
}

bool RemoteServerEngine::GetServerTimes(SessionId session, std::int64_t& startTime, std::int64_t& currentTime,
                                        DBERROR& error)
{
    SessionRequest request;
    ServerTimesReply reply;
    if (!Call(&Engine::Stub::GetServerTimes, session, request, reply, error))
        return false;
    startTime = reply.start_time();
    currentTime = reply.current_time();
    return true;
}

bool RemoteServerEngine::SendMessage(SessionId session, const std::string& text, int userId, DBERROR& error)
{
    SendMessageRequest request;
    request.set_text(text);
    request.set_id(userId);
    ResultReply reply;
    return Call(&Engine::Stub::SendMessage, session, request, reply, error);
}

bool RemoteServerEngine::SendGroupMessage(SessionId session, const std::string& text, int groupId, DBERROR& error)
{
    SendMessageRequest request;
    request.set_text(text);
    request.set_id(groupId);
    ResultReply reply;
    return Call(&Engine::Stub::SendGroupMessage, session, request, reply, error);
}

bool RemoteServerEngine::SendCommand(SessionId session, const std::string& text, const std::string& module,
                                     const std::string& address, int id, bool useGroups, DBERROR& error)
{
    SendCommandRequest request;
    request.set_text(text);
    request.set_module(module);
    request.set_address(address);
    request.set_id(id);
    request.set_use_groups(useGroups);
    ResultReply reply;
    return Call(&Engine::Stub::SendCommand, session, request, reply, error);
}

bool RemoteServerEngine::SendSessionCommand(SessionId session, SessionId target, const std::string& text,
                                            DBERROR& error)
{
    TargetSessionRequest request;
    request.set_target(target);
    request.set_text(text);
    ResultReply reply;
    return Call(&Engine::Stub::SendSessionCommand, session, request, reply, error);
}

bool RemoteServerEngine::AnswerCommand(SessionId session, std::uint64_t commandId, const std::string& answer,
                                       DBERROR& error)
{
    AnswerCommandRequest request;
    request.set_command_id(commandId);
    request.set_answer(answer);
    ResultReply reply;
    return Call(&Engine::Stub::AnswerCommand, session, request, reply, error);
}

bool RemoteServerEngine::Shutdown(SessionId session, DBERROR& error)
{
    SessionRequest request;
    ResultReply reply;
    return Call(&Engine::Stub::Shutdown, session, request, reply, error);
}

bool RemoteServerEngine::EmergencyShutdown(SessionId session, DBERROR& error)
{
    // At the naming service's own serve the server is the main one: its shutdown is Shutdown.
    if (m_type != CVDBConstants::eServerTypeReplication)
        return EngineError::Fail(error, EngineError::errInvalidArgument,
                                 "invalid argument to function: only a replication server has an emergency shutdown");
    SessionRequest request;
    ResultReply reply;
    return Call(&Engine::Stub::EmergencyShutdown, session, request, reply, error);
}

bool RemoteServerEngine::ReadDataStorePassword(SessionId session, std::string& password, DBERROR& error)
{
    SessionRequest request;
    TextReply reply;
    if (!Call(&Engine::Stub::ReadDataStorePassword, session, request, reply, error))
        return false;
    password = reply.text();
    return true;
}

void RemoteServerEngine::Subscribe(SessionId session, engine::INotificationSink* sink)
{
    std::string handle;
    DBERROR error;
    if (!Handle(session, handle, error))
        return;
    m_channel->SetSink(handle, sink);
    SubscribeRequest request;
    request.set_subscribe(true);
    ResultReply reply;
    Call(&Engine::Stub::Subscribe, session, request, reply, error);
}

void RemoteServerEngine::Unsubscribe(SessionId session)
{
    std::string handle;
    DBERROR error;
    if (!Handle(session, handle, error)) {
        // A lost channel still stops its delivery.
        std::lock_guard lock(m_mutex);
        const auto found = m_handles.find(session);
        if (found == m_handles.end())
            return;
        handle = found->second;
    } else {
        SubscribeRequest request;
        request.set_subscribe(false);
        ResultReply reply;
        Call(&Engine::Stub::Subscribe, session, request, reply, error);
    }
    m_channel->SetSink(handle, nullptr);
}

} // namespace kez::rpc
