// Connections that go, break or cannot be made, on both sides of the service.

#include "ServiceFixture.h"

#include "base/platform/engine/core/Notification.h"
#include "base/platform/kezrpc/EngineService.h"
#include "support/Wait.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

using kez::engine::EngineError;
using kez::engine::Notification;
using kez::test::ServiceFixture;

namespace {

class RecordingSink final : public kez::engine::INotificationSink
{
public:
    void OnChanged(std::int16_t id, int kind, std::uint32_t flags) override
    {
        std::lock_guard lock(m_mutex);
        m_changes.push_back({id, kind, flags});
    }
    void OnConnectionLost() override { ++m_lost; }

    bool Heard(std::int16_t id, int kind, std::uint32_t flags)
    {
        std::lock_guard lock(m_mutex);
        for (const auto& change : m_changes)
            if (change.id == id && change.kind == kind && change.flags == flags)
                return true;
        return false;
    }
    int Lost() const { return m_lost.load(); }

private:
    struct SChange
    {
        std::int16_t id;
        int kind;
        std::uint32_t flags;
    };
    std::mutex m_mutex;
    std::vector<SChange> m_changes;
    std::atomic<int> m_lost{0};
};

class ServiceConnectionTest : public ServiceFixture
{
protected:
    bool JaneOnline()
    {
        std::vector<kez::engine::SessionRecord> sessions;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(m_embedded->ListSessions(m_admin, sessions, error));
        return std::any_of(sessions.begin(), sessions.end(),
                           [&](const auto& session) { return session.userId == m_janeId; });
    }
};

TEST_F(ServiceConnectionTest, AClientThatGoesLosesItsSessionsWithTheirLogoutNotices)
{
    RecordingSink sink;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(m_embedded->SetNotificationMask(m_admin, 0xFFFFFFFF, error));
    m_embedded->Subscribe(m_admin, &sink);
    {
        auto client = Attach();
        client->Open("jane", kJanePassword);
        ASSERT_TRUE(JaneOnline());
    }
    EXPECT_TRUE(kez::test::WaitUntil([&] { return !JaneOnline(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(kez::test::WaitUntil(
        [&] {
            return sink.Heard(static_cast<std::int16_t>(m_janeId), Notification::kUserChanged,
                              Notification::kLoggedOut);
        },
        std::chrono::seconds(20)));
    m_embedded->Unsubscribe(m_admin);
}

// A client that reads no events is cut off once its connection holds as many events, or as
// many bytes of them, as the service queues: its stream ends with the reason, its sessions end,
// and it may attach again; a client that reads goes on.
TEST_F(ServiceConnectionTest, AClientThatReadsNoEventsIsCutOffAlone)
{
    struct SCase
    {
        const char* what;
        std::size_t events;
        std::uint64_t bytes;
    };
    const std::vector<SCase> cases{
        {"by their count", 8, std::uint64_t{1} << 40},
        {"by their bytes", 1u << 20, std::uint64_t{1} << 20},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Restart([&](kez::rpc::EngineService::SOptions& options) {
            options.maxQueuedEvents = c.events;
            options.maxQueuedBytes = c.bytes;
        }));
        auto slow = Attach();
        auto reader = Attach();
        const std::string slowHandle = slow->Open("jane", kJanePassword);
        const std::string readerHandle = reader->Open("Administrator", kez::test::kAdminPassword);
        slow->Subscribe(slowHandle);
        reader->Subscribe(readerHandle);
        std::atomic<int> heard{0};
        std::thread reading([&] {
            kez::rpc::Event event;
            while (reader->events->Read(&event))
                if (event.kind_case() == kez::rpc::Event::kMessage)
                    ++heard;
        });
        // More than the connection and its socket buffer, so that writes to the slow client
        // wait. Each message waits until the reader has it: a reader starved by a busy machine
        // would otherwise fill its own queue and be cut off too.
        constexpr int kMessages = 400;
        const std::string text(64 * 1024, 'x');
        CVDBConstants::DBERROR error;
        for (int i = 0; i < kMessages; ++i) {
            ASSERT_TRUE(m_embedded->SendGroupMessage(m_admin, text, -1, error)) << error.GetText();
            ASSERT_TRUE(kez::test::WaitUntil([&] { return heard.load() > i; }, std::chrono::seconds(20))) << i;
        }

        const bool cutOff = kez::test::WaitUntil([&] { return !JaneOnline(); }, std::chrono::seconds(20));
        EXPECT_TRUE(kez::test::WaitUntil([&] { return heard.load() == kMessages; }, std::chrono::seconds(20)));
        EXPECT_TRUE(reader->IsActive(readerHandle));
        EXPECT_FALSE(slow->IsActive(slowHandle));
        reader->attachContext.TryCancel();
        reading.join();
        ASSERT_TRUE(cutOff);
        kez::rpc::Event event;
        while (slow->events->Read(&event)) {
        }
        const grpc::Status status = slow->events->Finish();
        EXPECT_EQ(status.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);
        EXPECT_EQ(status.error_message(), "events were not read in time");
        slow->events.reset();

        // The connection attaches again, and its sessions are served.
        grpc::ClientContext again;
        kez::rpc::AttachRequest request;
        request.set_protocol_version(1);
        const auto events = slow->stub->Attach(&again, request);
        kez::rpc::Event first;
        ASSERT_TRUE(events->Read(&first));
        slow->link = first.attached();
        EXPECT_TRUE(slow->IsActive(slow->Open("jane", kJanePassword)));
        again.TryCancel();
        events->Finish();
    }
}

// However an event stream ends, its connection's sessions end with it, the end is logged once
// with its reason, and the client's stream ends with a status that tells why.
TEST_F(ServiceConnectionTest, AnEventStreamEndsOnceWithItsReason)
{
    struct SCase
    {
        const char* why;
        std::function<void(RawClient&)> end;
        grpc::StatusCode status;
    };
    const std::vector<SCase> cases{
        {"the client went", [](RawClient& client) { client.attachContext.TryCancel(); }, grpc::StatusCode::CANCELLED},
        {"the service stops", [this](RawClient&) { m_host.Stop(); }, grpc::StatusCode::CANCELLED},
        {"the server moves", [this](RawClient&) { m_host.Service()->EndConnectionsOf(kServer, "the server moves"); },
         grpc::StatusCode::CANCELLED},
        // The client reads nothing: its events fill the socket and then the queue.
        {"its events were not read in time",
         [this](RawClient&) {
             const std::string text(64 * 1024, 'x');
             CVDBConstants::DBERROR error;
             for (int i = 0; i < 2000 && JaneOnline(); ++i)
                 ASSERT_TRUE(m_embedded->SendGroupMessage(m_admin, text, -1, error)) << error.GetText();
         },
         grpc::StatusCode::RESOURCE_EXHAUSTED},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_NO_FATAL_FAILURE(
            Restart([](kez::rpc::EngineService::SOptions& options) { options.maxQueuedEvents = 16; }));
        const std::size_t logged = LogLines().size();
        auto client = Attach();
        client->Subscribe(client->Open("jane", kJanePassword));
        ASSERT_TRUE(JaneOnline());
        ASSERT_NO_FATAL_FAILURE(c.end(*client));
        EXPECT_TRUE(kez::test::WaitUntil([&] { return !JaneOnline(); }));
        kez::rpc::Event event;
        while (client->events->Read(&event)) {
        }
        const grpc::Status status = client->events->Finish();
        client->events.reset();
        EXPECT_EQ(status.error_code(), c.status) << status.error_message();
        if (m_host.Service() != nullptr) {
            EXPECT_TRUE(kez::test::WaitUntil([&] { return m_host.Service()->ConnectionCount() == 0; }));
        }
        const std::string line = std::string("connection from 127.0.0.1 ended (") + c.why + "), 1 session(s) closed";
        EXPECT_TRUE(kez::test::WaitUntil([&] {
            const auto lines = LogLines();
            return std::find(lines.begin() + logged, lines.end(), line) != lines.end();
        }));
        std::vector<std::string> ends;
        const auto lines = LogLines();
        std::copy_if(lines.begin() + logged, lines.end(), std::back_inserter(ends),
                     [](const std::string& text) { return text.find(" ended (") != std::string::npos; });
        EXPECT_EQ(ends, std::vector<std::string>{line});
    }
}

TEST_F(ServiceConnectionTest, AStoppedServiceLosesTheClientsSessionsOnce)
{
    std::shared_ptr<kez::engine::IServerEngine> engine;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(kez::rpc::RemoteServerEngine::Connect(Endpoint(), kServer, kez::test::kPort, engine, error))
        << error.GetText();
    kez::engine::SessionId session = 0;
    ASSERT_TRUE(engine->OpenSession({}, session, error));
    kez::engine::UserRecord user;
    ASSERT_TRUE(engine->Login(session, "jane", kJanePassword, user, error));
    EXPECT_EQ(user.id, m_janeId);
    RecordingSink sink;
    engine->Subscribe(session, &sink);

    m_host.Stop();
    EXPECT_TRUE(kez::test::WaitUntil([&] { return sink.Lost() > 0; }, std::chrono::seconds(20)));
    std::vector<kez::engine::UserRecord> users;
    EXPECT_FALSE(engine->GetUsers(session, users, error));
    EXPECT_EQ(error.GetCode(), EngineError::errSessionNotActive);
    EXPECT_FALSE(engine->IsSessionActive(session));
    engine->Unsubscribe(session);
    engine->CloseSession(session, true);
    EXPECT_EQ(sink.Lost(), 1);
}

TEST_F(ServiceConnectionTest, AnEndpointThatDoesNotServeIsUnreachable)
{
    const std::uint16_t port = m_host.Port();
    m_host.Stop();
    kez::rpc::SEndpoint silent = Endpoint();
    silent.port = port;
    kez::rpc::SEndpoint unknown = Endpoint();
    unknown.host = "no-such-host.invalid";
    kez::rpc::SEndpoint untrusted = Endpoint();
    struct Case
    {
        const char* what;
        kez::rpc::SEndpoint endpoint;
        bool restart;
        std::string roots;
    };
    kez::rpc::SCertificatePair other;
    std::string problem;
    ASSERT_TRUE(kez::rpc::MakeSelfSigned({"localhost", "127.0.0.1"}, 2, other, problem)) << problem;
    for (const Case& c : std::vector<Case>{{"nothing listens", silent, false, {}},
                                           {"a name that does not resolve", unknown, false, {}},
                                           {"an untrusted certificate", untrusted, true, other.certificatePem}}) {
        SCOPED_TRACE(c.what);
        kez::rpc::SEndpoint endpoint = c.endpoint;
        if (c.restart) {
            kez::rpc::ServiceHost::SOptions options;
            options.listen = "127.0.0.1:0";
            options.certificatePem = m_pair.certificatePem;
            options.privateKeyPem = m_pair.privateKeyPem;
            ASSERT_TRUE(m_host.Start(std::move(options), problem)) << problem;
            endpoint.port = m_host.Port();
            endpoint.rootCertificates = c.roots;
        }
        std::shared_ptr<kez::engine::IServerEngine> engine;
        CVDBConstants::DBERROR error;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(kez::rpc::RemoteServerEngine::Connect(endpoint, kServer, kez::test::kPort, engine, error));
        EXPECT_EQ(error.GetCode(), EngineError::errNamingServiceUnreachable) << error.GetText();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        if (c.restart) {
            EXPECT_EQ(m_host.Service()->ConnectionCount(), 0U);
        }
    }
}

TEST_F(ServiceConnectionTest, AnUnknownServerOrPortIsRefusedAsEmbedded)
{
    struct Case
    {
        const char* what;
        std::string server;
        std::uint16_t port;
    };
    for (const Case& c :
         std::vector<Case>{{"unknown server", "Nobody", kez::test::kPort}, {"other port", kServer, 19400}}) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<kez::engine::IServerEngine> embedded;
        CVDBConstants::DBERROR expected;
        ASSERT_FALSE(kez::engine::ServerConnector::Connect("LOCALHOST", c.server, c.port, embedded, expected));
        std::shared_ptr<kez::engine::IServerEngine> engine;
        CVDBConstants::DBERROR error;
        EXPECT_FALSE(kez::rpc::RemoteServerEngine::Connect(Endpoint(), c.server, c.port, engine, error));
        EXPECT_EQ(error.GetCode(), expected.GetCode());
        EXPECT_EQ(error.GetText(), expected.GetText());
    }
}

TEST(ServicePeerAddressTest, NamesTheSocketsAddressWithoutItsPort)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ipv4:10.0.0.5:41234", "10.0.0.5"}, {"ipv6:[::1]:5000", "::1"},
        {"ipv6:%5B::1%5D:5000", "::1"},      {"ipv6:[fe80::1%25eth0]:80", "fe80::1%eth0"},
        {"unix:/run/kez.sock", "127.0.0.1"}, {"unix:", "127.0.0.1"},
    };
    for (const auto& [peer, address] : cases)
        EXPECT_EQ(kez::rpc::EngineService::PeerAddress(peer), address) << peer;
}

} // namespace
