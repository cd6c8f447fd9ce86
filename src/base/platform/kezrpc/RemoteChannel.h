#pragma once

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engineapi/NotificationSink.h"

#include "kez_engine.grpc.pb.h"

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kez::rpc {

// Where a channel goes and how it trusts the server.
struct SEndpoint
{
    // A host name or address, or "unix:PATH" for a Unix socket of this computer (then the port
    // is not used and the certificate must carry "localhost", unless serverName says otherwise).
    std::string host;
    std::uint16_t port = 0;
    // PEM certificates of the authorities whose servers are trusted; empty: the system's.
    std::string rootCertificates;
    // The name the server's certificate must carry, when it is not the host itself.
    std::string serverName;
    // When not empty, the SHA-256 fingerprint (64 lower-case hex digits) of the one certificate
    // trusted; then neither authorities nor names are checked.
    std::string pinnedSha256;

    std::string Target() const;
};

// Process-wide time-outs of the remote engines (CKezDbI::init): opening waits at most
// openTimeout for the server; a lost server is noticed within two keepalive periods.
struct SRemoteTimeouts
{
    std::chrono::milliseconds openTimeout{15000};
    std::chrono::milliseconds callTimeout{30000};
    std::chrono::milliseconds keepalive{1000};
};
void SetRemoteTimeouts(const SRemoteTimeouts& timeouts);
SRemoteTimeouts GetRemoteTimeouts();

// The connection of this process to one endpoint, shared by its remote engines: one gRPC
// channel, attached through its event stream, whose events reach the sinks of the sessions
// they name on the channel's own thread. When the stream ends, every session of the channel
// hears OnConnectionLost once and each later call fails with errSessionNotActive.
class RemoteChannel
{
public:
    using DBERROR = CVDBConstants::DBERROR;

    // The channel to the endpoint, made and attached when there is none or the last one was
    // lost. Fails with errNamingServiceUnreachable when the server does not answer within the
    // open time-out or its certificate is not trusted; then the text names the certificate's
    // fingerprint as a pin takes it ("sha256:<hex>"), when the server showed one. A deadline
    // before the open time-out's end waits less.
    static std::shared_ptr<RemoteChannel> Get(const SEndpoint& endpoint, DBERROR& error,
                                              std::chrono::system_clock::time_point deadline = {});

    ~RemoteChannel();
    RemoteChannel(const RemoteChannel&) = delete;
    RemoteChannel& operator=(const RemoteChannel&) = delete;

    Engine::Stub& Stub() noexcept { return *m_stub; }
    const std::string& Link() const noexcept { return m_link; }
    const SEndpoint& Endpoint() const noexcept { return m_endpoint; }
    bool IsLost() const;

    // The sink that hears the events of a session handle; null stops delivery. Setting null
    // returns when no call of the old sink runs, unless it is made from that call.
    void SetSink(const std::string& handle, engine::INotificationSink* sink);
    // The handle is known to the channel from its opening until it is forgotten; a handle
    // forgotten hears nothing, not even the loss of the channel.
    void AddSession(const std::string& handle);
    void ForgetSession(const std::string& handle);

    // The failure of a call that did not reach the server, or whose stream broke.
    static bool Failed(const grpc::Status& status, DBERROR& error);
    // The call's context: waits for the channel at most the call time-out when it is not ready.
    void Prepare(grpc::ClientContext& context) const;

private:
    struct SSessionSink
    {
        engine::INotificationSink* sink = nullptr;
        int calls = 0;
        std::thread::id caller;
        bool lostHeard = false;
    };

    explicit RemoteChannel(SEndpoint endpoint);
    bool Start(DBERROR& error, std::chrono::system_clock::time_point deadline);
    void Run();
    void Deliver(const Event& event);
    void DeliverLost();
    // Runs call on the session's sink, counted, so that SetSink(null) can wait for it.
    template <class Call> void CallSink(const std::string& handle, Call&& call);

    SEndpoint m_endpoint;
    std::shared_ptr<grpc::Channel> m_channel;
    std::unique_ptr<Engine::Stub> m_stub;
    std::string m_link;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, SSessionSink> m_sessions;
    bool m_lost = false;
    bool m_started = false;
    grpc::ClientContext m_attachContext;
    std::unique_ptr<grpc::ClientReader<Event>> m_events;
    std::thread m_thread;
};

} // namespace kez::rpc
