/*
 * Connects a client process to a server's engine service over TLS and passes the server's events
 * to the sinks of its sessions. RemoteChannel::Get shares one live channel per endpoint and trust
 * setting; a new one is connected by Start, which opens the Attach stream, keeps the link it is
 * given for the metadata of later calls and starts a thread that reads events. That thread
 * delivers each event through CallSink and, when the stream ends, tells the sessions that the
 * connection is lost. The session table and the lost flag are shared between that thread and the
 * callers under m_mutex, while sinks are called without it.
 */
#include "base/platform/kezrpc/RemoteChannel.h"

#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezrpc/Certificates.h"
#include "base/platform/kezrpc/EngineService.h"
#include "base/platform/kezrpc/RpcRecords.h"

#include <grpcpp/security/credentials.h>
#include <grpcpp/security/tls_certificate_verifier.h>
#include <grpcpp/security/tls_credentials_options.h>

#include <netdb.h>
#include <sys/socket.h>

namespace kez::rpc {

using engine::EngineError;
using engine::INotificationSink;

namespace {
// 64 MiB, or 67108864 bytes, for either direction. gRPC ends a call with a larger message as
// RESOURCE_EXHAUSTED, which Failed reports as an invalid argument.
constexpr int kMaxMessageBytes = 64 * 1024 * 1024;

std::mutex g_timeoutMutex;
SRemoteTimeouts g_timeouts;

// One slot per endpoint: making its channel waits for the server, so each endpoint has a lock
// of its own rather than all of them sharing one.
struct SSlot
{
    // Held while a channel is looked up and started, so that two callers for one endpoint do not
    // open two connections.
    std::mutex mutex;
    // Weak, so that the table does not keep a connection open once its last user has let go.
    std::weak_ptr<RemoteChannel> channel;
};
// Guards the map alone and is released before a slot's own lock is taken, so a slow server holds
// up only callers of its own endpoint.
std::mutex g_slotsMutex;
std::map<std::string, std::shared_ptr<SSlot>> g_slots;

// The channel whose sink is being called on this thread, null outside such a call. The deleter in
// Get uses it to tell whether it runs on the thread the destructor would join.
thread_local const RemoteChannel* t_deliveringFor = nullptr;

using grpc::experimental::ExternalCertificateVerifier;
using grpc::experimental::TlsCustomVerificationCheckRequest;

// A string_ref need not end in a null character, so the text is copied by its length.
std::string PeerFingerprint(const TlsCustomVerificationCheckRequest& request)
{
    const grpc::string_ref pem = request.peer_cert();
    return FingerprintHex(std::string(pem.data(), pem.size()));
}

// Admits exactly the server whose certificate has the pinned fingerprint.
class PinnedVerifier final : public ExternalCertificateVerifier
{
public:
    explicit PinnedVerifier(std::string pinnedSha256) : m_pinnedSha256(std::move(pinnedSha256)) {}

    bool Verify(TlsCustomVerificationCheckRequest* request, std::function<void(grpc::Status)>,
                grpc::Status* syncStatus) override
    {
        // An empty fingerprint is refused on its own account, so it could not match even an empty
        // pin.
        const std::string seen = PeerFingerprint(*request);
        *syncStatus =
            !seen.empty() && seen == m_pinnedSha256
                ? grpc::Status::OK
                : grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "the server's certificate is not the one pinned");
        // True tells gRPC that the check was decided synchronously: the result is in syncStatus
        // and the callback is not used, which leaves Cancel with nothing to do.
        return true;
    }
    void Cancel(TlsCustomVerificationCheckRequest*) override {}

private:
    const std::string m_pinnedSha256;
};

// The fingerprint a server showed in a handshake.
struct SSeenCertificate
{
    std::mutex mutex;
    std::string fingerprint;
};

// Keeps the fingerprint of the server's certificate and refuses the server, so that a channel
// made with it never carries a call.
class RecordingVerifier final : public ExternalCertificateVerifier
{
public:
    explicit RecordingVerifier(std::shared_ptr<SSeenCertificate> seen) : m_seen(std::move(seen)) {}

    bool Verify(TlsCustomVerificationCheckRequest* request, std::function<void(grpc::Status)>,
                grpc::Status* syncStatus) override
    {
        const std::string fingerprint = PeerFingerprint(*request);
        {
            // Handshakes run on gRPC's threads while ServerFingerprint reads the value on its
            // caller's, hence the lock.
            std::lock_guard lock(m_seen->mutex);
            m_seen->fingerprint = fingerprint;
        }
        *syncStatus = grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "only the certificate was asked for");
        return true;
    }
    void Cancel(TlsCustomVerificationCheckRequest*) override {}

private:
    const std::shared_ptr<SSeenCertificate> m_seen;
};

// TLS whose server is judged by the verifier alone: neither authorities nor the name of the
// target or of a call are checked.
std::shared_ptr<grpc::ChannelCredentials>
VerifierCredentials(std::shared_ptr<grpc::experimental::CertificateVerifier> verifier)
{
    grpc::experimental::TlsChannelCredentialsOptions options;
    options.set_verify_server_certs(false);
    options.set_check_call_host(false);
    options.set_certificate_verifier(std::move(verifier));
    return grpc::experimental::TlsCredentials(options);
}

// The arguments are fixed when a channel is created, so later changes to the time-outs do not
// reach it.
grpc::ChannelArguments ChannelArguments(const SEndpoint& endpoint, const SRemoteTimeouts& timeouts)
{
    grpc::ChannelArguments arguments;
    const int keepalive = static_cast<int>(timeouts.keepalive.count());
    arguments.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, keepalive);
    arguments.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, keepalive);
    // Pings go on without a call in progress and, with the limit of 0 below, without any number of
    // them being too many between data. A dead connection is thus noticed on an idle channel too.
    arguments.SetInt(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
    arguments.SetInt(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
    arguments.SetMaxReceiveMessageSize(kMaxMessageBytes);
    arguments.SetMaxSendMessageSize(kMaxMessageBytes);
    // A connection of its own: sessions are bound to it, so it is never shared with another
    // channel of the process.
    arguments.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
    // The name replaces the host from the target in the TLS handshake, for a server reached under
    // an address its certificate does not name.
    if (!endpoint.serverName.empty())
        arguments.SetSslTargetNameOverride(endpoint.serverName);
    return arguments;
}

// The fingerprint (FingerprintHex) of the certificate the server at the endpoint shows in a
// TLS handshake; empty when no handshake gets that far by the deadline.
std::string ServerFingerprint(const SEndpoint& endpoint, const SRemoteTimeouts& timeouts,
                              std::chrono::system_clock::time_point deadline)
{
    // Shared with the verifier, which gRPC may keep beyond this function.
    auto seen = std::make_shared<SSeenCertificate>();
    const auto channel = grpc::CreateCustomChannel(
        endpoint.Target(), VerifierCredentials(ExternalCertificateVerifier::Create<RecordingVerifier>(seen)),
        ChannelArguments(endpoint, timeouts));
    for (;;) {
        // Passing true makes an idle channel start connecting. The recording verifier refuses
        // every server, so a completed handshake shows up as TRANSIENT_FAILURE, with the
        // fingerprint already stored.
        const grpc_connectivity_state state = channel->GetState(true);
        if (state == GRPC_CHANNEL_READY || state == GRPC_CHANNEL_TRANSIENT_FAILURE || state == GRPC_CHANNEL_SHUTDOWN ||
            !channel->WaitForStateChange(state, deadline))
            break;
    }
    std::lock_guard lock(seen->mutex);
    return seen->fingerprint;
}
} // namespace

// Builds the address gRPC connects to. A Unix socket is returned as it is, without the port. A
// bare IPv6 address gets brackets, so "::1" with port 5000 becomes "[::1]:5000", while "[::1]" is
// not bracketed twice.
std::string SEndpoint::Target() const
{
    if (host.starts_with("unix:"))
        return host;
    if (host.find(':') != std::string::npos && !host.starts_with('['))
        return "[" + host + "]:" + std::to_string(port);
    return host + ":" + std::to_string(port);
}

// Takes effect for channels created afterwards; the values are copied whole under the lock.
void SetRemoteTimeouts(const SRemoteTimeouts& timeouts)
{
    std::lock_guard lock(g_timeoutMutex);
    g_timeouts = timeouts;
}

SRemoteTimeouts GetRemoteTimeouts()
{
    std::lock_guard lock(g_timeoutMutex);
    return g_timeouts;
}

// Returns the endpoint's live channel or starts a new one; null means that Start failed and filled
// in the error.
std::shared_ptr<RemoteChannel> RemoteChannel::Get(const SEndpoint& endpoint, DBERROR& error,
                                                  std::chrono::system_clock::time_point deadline)
{
    // The trust settings are part of the key, so a caller with another pin or other root
    // certificates never gets a channel admitted under different ones. The line breaks keep
    // neighbouring parts from running together.
    const std::string key = endpoint.Target() + '\n' + endpoint.serverName + '\n' + endpoint.pinnedSha256 + '\n' +
                            endpoint.rootCertificates;
    std::shared_ptr<SSlot> slot;
    {
        std::lock_guard lock(g_slotsMutex);
        auto& found = g_slots[key];
        if (!found)
            found = std::make_shared<SSlot>();
        slot = found;
    }
    std::lock_guard lock(slot->mutex);
    // A lost channel is not revived: the slot gets a new one, while holders of the old one keep it
    // until they let go.
    if (auto channel = slot->channel.lock(); channel && !channel->IsLost())
        return channel;
    // The last user may let go of a channel on the channel's own thread, which its destructor
    // joins; such a channel is destroyed on a thread of its own.
    std::shared_ptr<RemoteChannel> channel(new RemoteChannel(endpoint), [](RemoteChannel* gone) {
        if (t_deliveringFor != gone) {
            delete gone;
            return;
        }
        std::thread([gone] { delete gone; }).detach();
    });
    if (!channel->Start(error, deadline))
        return nullptr;
    // Stored only after a successful start, so no other caller can pick up a channel that is not
    // attached.
    slot->channel = channel;
    return channel;
}

RemoteChannel::RemoteChannel(SEndpoint endpoint) : m_endpoint(std::move(endpoint))
{
    std::shared_ptr<grpc::ChannelCredentials> credentials;
    // A pin replaces the usual check altogether: the root certificates are then ignored. Without a
    // pin, empty root certificates mean gRPC's default roots.
    if (!m_endpoint.pinnedSha256.empty()) {
        credentials = VerifierCredentials(ExternalCertificateVerifier::Create<PinnedVerifier>(m_endpoint.pinnedSha256));
    } else {
        grpc::SslCredentialsOptions ssl;
        ssl.pem_root_certs = m_endpoint.rootCertificates;
        credentials = grpc::SslCredentials(ssl);
    }
    m_channel =
        grpc::CreateCustomChannel(m_endpoint.Target(), credentials, ChannelArguments(m_endpoint, GetRemoteTimeouts()));
    m_stub = Engine::NewStub(m_channel);
}

RemoteChannel::~RemoteChannel()
{
    // Cancelling makes the blocked Read in Run return false, without which the join would wait for
    // the server. Run still calls DeliverLost before it ends, so sessions left in the table hear
    // of the loss during destruction.
    m_attachContext.TryCancel();
    if (m_thread.joinable())
        m_thread.join();
}

// Runs once per object, since the attach context serves a single call; Get makes a new object for
// each attempt. The thread starts last, so a failed start leaves none to join.
bool RemoteChannel::Start(DBERROR& error, std::chrono::system_clock::time_point until)
{
    const SRemoteTimeouts timeouts = GetRemoteTimeouts();
    const auto unreachable = [&](const std::string& why) {
        return EngineError::Fail(error, EngineError::errNamingServiceUnreachable,
                                 "cannot reach the naming service '" + m_endpoint.host + "': " + why);
    };
    // A name that does not resolve fails at once rather than after the open time-out (a Unix
    // socket has no name to resolve).
    if (!m_endpoint.host.starts_with("unix:")) {
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        // getaddrinfo takes an IPv6 address without brackets, so "[::1]" is looked up as "::1".
        // Only success matters here: the addresses are freed and gRPC resolves the name again.
        const std::string host = m_endpoint.host.starts_with('[') && m_endpoint.host.ends_with(']')
                                     ? m_endpoint.host.substr(1, m_endpoint.host.size() - 2)
                                     : m_endpoint.host;
        const int resolved = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
        if (resolved != 0)
            return unreachable(std::string("the name does not resolve (") + ::gai_strerror(resolved) + ")");
        ::freeaddrinfo(found);
    }
    // A refused connection or a failed handshake fails at once too; a silent host after the
    // open time-out.
    const auto start = std::chrono::system_clock::now();
    auto deadline = start + timeouts.openTimeout;
    // A default time point means that the caller set no limit. Otherwise the earlier limit wins:
    // with an open time-out of 10 s and a caller's limit in 4 s, the wait ends after 4 s.
    if (until != std::chrono::system_clock::time_point{} && until < deadline)
        deadline = until;
    for (;;) {
        const grpc_connectivity_state state = m_channel->GetState(true);
        if (state == GRPC_CHANNEL_READY)
            break;
        if (state == GRPC_CHANNEL_TRANSIENT_FAILURE || state == GRPC_CHANNEL_SHUTDOWN) {
            // A server that completes a handshake has a certificate; when it is not the one
            // trusted, its fingerprint is what an administrator pins.
            const std::string seen = ServerFingerprint(m_endpoint, timeouts, deadline);
            // Without a pin any fingerprint seen leads here, as it differs from the empty string.
            // One equal to the pin means that something else failed, so the general message below
            // is used.
            if (!seen.empty() && seen != m_endpoint.pinnedSha256)
                return EngineError::Fail(error, EngineError::errNamingServiceUnreachable,
                                         "the certificate of the naming service '" + m_endpoint.host + "' (SHA-256 " +
                                             std::string(kPinPrefix) + seen +
                                             ") is not trusted: pin it in the login preferences, or name its "
                                             "authority's file there");
            return unreachable("no TLS connection to " + m_endpoint.Target() +
                               " (nothing listens there, or its certificate is not trusted)");
        }
        // The message rounds the wait up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2,
        // and 2000 ms stays 2.
        if (!m_channel->WaitForStateChange(state, deadline))
            return unreachable(
                "no answer at " + m_endpoint.Target() + " within " +
                std::to_string((std::chrono::duration_cast<std::chrono::milliseconds>(deadline - start).count() + 999) /
                               1000) +
                " s");
    }
    AttachRequest request;
    request.set_protocol_version(1);
    m_events = m_stub->Attach(&m_attachContext, request);
    Event first;
    // The first event has to be the attachment, because it carries the link that Prepare sends
    // with later calls. It is read here, before the thread exists, so the stream never has two
    // readers.
    if (!m_events->Read(&first) || first.kind_case() != Event::kAttached) {
        const grpc::Status status = m_events->Finish();
        m_events.reset();
        return unreachable(status.ok() ? std::string("the server did not attach") : status.error_message());
    }
    m_link = first.attached();
    m_started = true;
    m_thread = std::thread([this] { Run(); });
    return true;
}

bool RemoteChannel::IsLost() const
{
    std::lock_guard lock(m_mutex);
    return m_lost;
}

void RemoteChannel::Run()
{
    // One event object is reused for all reads, so a sink call must be over before the next read;
    // Deliver guarantees that by calling sinks on this thread.
    Event event;
    while (m_events->Read(&event))
        Deliver(event);
    m_events->Finish();
    DeliverLost();
}

// Calls the session's sink without holding m_mutex, so that the sink may itself call SetSink or
// ForgetSession. The call is counted beforehand, which lets SetSink wait for its end. An unknown
// handle or a session without a sink is skipped.
template <class Call> void RemoteChannel::CallSink(const std::string& handle, Call&& call)
{
    INotificationSink* sink = nullptr;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_sessions.find(handle);
        if (found == m_sessions.end() || found->second.sink == nullptr)
            return;
        sink = found->second.sink;
        ++found->second.calls;
        found->second.caller = std::this_thread::get_id();
    }
    t_deliveringFor = this;
    call(*sink);
    t_deliveringFor = nullptr;
    std::lock_guard lock(m_mutex);
    // Looked up again, since the session may have been forgotten during the call and an iterator
    // from before would then be invalid.
    const auto found = m_sessions.find(handle);
    if (found != m_sessions.end()) {
        --found->second.calls;
        found->second.caller = {};
    }
    // Wakes a SetSink that waits for the count to reach zero or for the entry to disappear.
    m_changed.notify_all();
}

void RemoteChannel::Deliver(const Event& event)
{
    const std::string& handle = event.session();
    switch (event.kind_case()) {
    case Event::kChanged:
        CallSink(handle, [&](INotificationSink& sink) {
            sink.OnChanged(static_cast<std::int16_t>(event.changed().id()), event.changed().kind(),
                           event.changed().flags());
        });
        break;
    case Event::kMessage:
        CallSink(handle, [&](INotificationSink& sink) {
            sink.OnMessage(event.message().text(), event.message().sender(), event.message().from_server());
        });
        break;
    case Event::kUpdate:
        CallSink(handle, [&](INotificationSink& sink) {
            sink.OnUpdateInDBEngine(UuidFrom(event.update().first()), UuidFrom(event.update().second()),
                                    UuidFrom(event.update().third()), event.update().kind());
        });
        break;
    case Event::kDoCommand:
        CallSink(handle, [&](INotificationSink& sink) {
            sink.OnDoCommand(event.do_command().command(), event.do_command().sender(),
                             event.do_command().command_id());
        });
        break;
    case Event::kCommandAnswer:
        CallSink(handle, [&](INotificationSink& sink) {
            sink.OnCommandAnswer(event.command_answer().sender(), event.command_answer().answer());
        });
        break;
    case Event::kConnectionLost: {
        {
            // The flag is set under the lock before the sink is called, so a later end of the
            // stream does not report the same loss to this session again.
            std::lock_guard lock(m_mutex);
            const auto found = m_sessions.find(handle);
            if (found == m_sessions.end() || found->second.lostHeard)
                break;
            found->second.lostHeard = true;
        }
        CallSink(handle, [](INotificationSink& sink) { sink.OnConnectionLost(); });
        break;
    }
    case Event::kError:
        CallSink(handle, [&](INotificationSink& sink) { sink.OnError(event.error().code(), event.error().detail()); });
        break;
    default:
        break;
    }
}

// Marks the channel lost, which makes Get replace it, before any sink is told. The handles are
// collected first because CallSink takes m_mutex itself and a sink may change the table during the
// loop.
void RemoteChannel::DeliverLost()
{
    std::vector<std::string> handles;
    {
        std::lock_guard lock(m_mutex);
        m_lost = true;
        for (auto& [handle, entry] : m_sessions) {
            if (!entry.lostHeard) {
                entry.lostHeard = true;
                handles.push_back(handle);
            }
        }
    }
    for (const std::string& handle : handles)
        CallSink(handle, [](INotificationSink& sink) { sink.OnConnectionLost(); });
}

// Adding a handle that is already there changes nothing: try_emplace keeps the entry with its
// sink.
void RemoteChannel::AddSession(const std::string& handle)
{
    std::lock_guard lock(m_mutex);
    m_sessions.try_emplace(handle);
}

void RemoteChannel::SetSink(const std::string& handle, INotificationSink* sink)
{
    std::unique_lock lock(m_mutex);
    const auto found = m_sessions.find(handle);
    if (found == m_sessions.end())
        return;
    found->second.sink = sink;
    // After clearing a sink, the caller may destroy it once this returns, since a running call is
    // waited for. From inside the sink's own callback there is no wait, as it would wait for
    // itself. Setting another sink does not wait for a call to the previous one.
    if (sink == nullptr && found->second.caller != std::this_thread::get_id())
        m_changed.wait(lock, [&] {
            const auto entry = m_sessions.find(handle);
            return entry == m_sessions.end() || entry->second.calls == 0;
        });
}

void RemoteChannel::ForgetSession(const std::string& handle)
{
    // Clearing the sink first lets a running delivery finish before the entry with its call count
    // is erased.
    SetSink(handle, nullptr);
    std::lock_guard lock(m_mutex);
    m_sessions.erase(handle);
}

// Turns the status of a failed call into an engine error; it has no case for OK, so callers must
// check that first. Codes other than the two named, an expired deadline among them, are reported
// as a lost connection.
bool RemoteChannel::Failed(const grpc::Status& status, DBERROR& error)
{
    switch (status.error_code()) {
    case grpc::StatusCode::RESOURCE_EXHAUSTED:
        return EngineError::Fail(error, EngineError::errInvalidArgument,
                                 "the request or its answer is larger than the connection takes: " +
                                     status.error_message());
    case grpc::StatusCode::UNIMPLEMENTED:
        return EngineError::Fail(error, EngineError::errNotSupported,
                                 "the server does not offer this call: " + status.error_message());
    default:
        return EngineError::Fail(error, EngineError::errSessionNotActive,
                                 "session not active: the connection to the server is lost (" + status.error_message() +
                                     ")");
    }
}

void RemoteChannel::Prepare(grpc::ClientContext& context) const
{
    // A call on a broken connection fails at once instead of waiting for a reconnect. The link
    // below comes from Start, so a context is prepared only after that has succeeded.
    context.set_wait_for_ready(false);
    context.AddMetadata(EngineService::kLinkMetadata, m_link);
}

} // namespace kez::rpc
