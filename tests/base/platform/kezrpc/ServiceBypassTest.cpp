// A client of the bare protocol can do no more than the console: sessions are bound to their
// connection, the engine's rules hold, and what the client must not claim is the service's.

#include "ServiceFixture.h"

#include "base/platform/engine/core/Notification.h"

#include <openssl/rand.h>

#include <algorithm>
#include <functional>
#include <thread>

using kez::engine::EngineError;
using kez::test::ServiceFixture;

namespace {

using RawClient = ServiceFixture::RawClient;

// GetUsers with a handle: the engine's error code, 0 when it was served.
int UsersCode(RawClient& client, const std::string& handle)
{
    kez::rpc::SessionRequest request;
    request.set_session(handle);
    kez::rpc::UsersReply reply;
    grpc::ClientContext context;
    client.Name(context);
    EXPECT_TRUE(client.stub->GetUsers(&context, request, &reply).ok());
    return reply.result().ok() ? 0 : reply.result().error().code();
}

class ServiceBypassTest : public ServiceFixture
{
};

TEST_F(ServiceBypassTest, AHandleServesOnlyTheConnectionThatOpenedIt)
{
    auto owner = Attach();
    auto other = Attach();
    const std::string handle = owner->Open("Administrator", kez::test::kAdminPassword);
    std::string guessed(16, '\0');
    ASSERT_EQ(RAND_bytes(reinterpret_cast<unsigned char*>(guessed.data()), 16), 1);
    const std::string closed = owner->Open("Administrator", kez::test::kAdminPassword);
    {
        kez::rpc::CloseSessionRequest request;
        request.set_session(closed);
        request.set_end_on_server(true);
        kez::rpc::ResultReply reply;
        grpc::ClientContext context;
        owner->Name(context);
        ASSERT_TRUE(owner->stub->CloseSession(&context, request, &reply).ok());
        ASSERT_TRUE(reply.result().ok());
    }
    struct Case
    {
        const char* what;
        RawClient* client;
        std::string handle;
        int code;
    };
    const std::vector<Case> cases = {
        {"its own connection", owner.get(), handle, 0},
        {"another connection", other.get(), handle, EngineError::errSessionNotActive},
        {"a guessed handle", owner.get(), guessed, EngineError::errSessionNotActive},
        {"a replayed closed handle", owner.get(), closed, EngineError::errSessionNotActive},
        {"an empty handle", owner.get(), std::string(), EngineError::errSessionNotActive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UsersCode(*c.client, c.handle), c.code);
    }
}

TEST_F(ServiceBypassTest, ASessionOpensOnlyOnItsOwnAttachedConnection)
{
    auto owner = Attach();
    auto other = Attach();
    struct Case
    {
        const char* what;
        std::string link;
        std::uint32_t version;
        int code;
    };
    const std::vector<Case> cases = {
        {"its own link", other->link, 1, 0},
        {"another connection's link", owner->link, 1, EngineError::errSessionNotActive},
        {"no link", std::string(), 1, EngineError::errSessionNotActive},
        {"another protocol version", other->link, 99, EngineError::errNotSupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kez::rpc::OpenSessionRequest request;
        request.set_link(c.link);
        request.set_server(kServer);
        request.set_port(kez::test::kPort);
        request.set_protocol_version(c.version);
        kez::rpc::OpenSessionReply reply;
        grpc::ClientContext context;
        other->Name(context);
        ASSERT_TRUE(other->stub->OpenSession(&context, request, &reply).ok());
        EXPECT_EQ(reply.result().ok() ? 0 : reply.result().error().code(), c.code);
    }
}

TEST_F(ServiceBypassTest, AnAdministratorCallAsAUserIsRefusedAsEmbedded)
{
    auto client = Attach();
    const std::string handle = client->Open("jane", kJanePassword);
    // The same call on the engine itself, for jane.
    kez::engine::SessionId jane = 0;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(m_embedded->OpenSession({}, jane, error));
    kez::engine::UserRecord user;
    ASSERT_TRUE(m_embedded->Login(jane, "jane", kJanePassword, user, error));
    std::string password;
    CVDBConstants::DBERROR embedded;
    ASSERT_FALSE(m_embedded->ReadUserPassword(jane, 1, password, embedded));
    m_embedded->CloseSession(jane, true);

    kez::rpc::Int32Request request;
    request.set_session(handle);
    request.set_value(1);
    kez::rpc::TextReply reply;
    grpc::ClientContext context;
    client->Name(context);
    ASSERT_TRUE(client->stub->ReadUserPassword(&context, request, &reply).ok());
    ASSERT_FALSE(reply.result().ok());
    EXPECT_EQ(reply.result().error().code(), embedded.GetCode());
    EXPECT_EQ(reply.result().error().text(), embedded.GetText());
    EXPECT_TRUE(reply.text().empty());
}

TEST_F(ServiceBypassTest, TheSenderAndTheSocketAddressAreTheServicesNotTheClients)
{
    auto admin = Attach();
    auto jane = Attach();
    const std::string adminHandle = admin->Open("Administrator", kez::test::kAdminPassword);
    const std::string janeHandle = jane->Open("jane", kJanePassword);
    {
        kez::rpc::SubscribeRequest request;
        request.set_session(adminHandle);
        request.set_subscribe(true);
        kez::rpc::ResultReply reply;
        grpc::ClientContext context;
        admin->Name(context);
        ASSERT_TRUE(admin->stub->Subscribe(&context, request, &reply).ok());
        ASSERT_TRUE(reply.result().ok());
    }
    {
        kez::rpc::SendMessageRequest request;
        request.set_session(janeHandle);
        request.set_text("Server shutdown in progress!!!");
        request.set_id(1);
        kez::rpc::ResultReply reply;
        grpc::ClientContext context;
        jane->Name(context);
        ASSERT_TRUE(jane->stub->SendMessage(&context, request, &reply).ok());
        ASSERT_TRUE(reply.result().ok()) << reply.result().error().text();
    }
    kez::rpc::Event event;
    do {
        ASSERT_TRUE(admin->events->Read(&event));
    } while (event.kind_case() != kez::rpc::Event::kMessage);
    EXPECT_EQ(event.session(), adminHandle);
    EXPECT_EQ(event.message().sender(), "jane");
    EXPECT_FALSE(event.message().from_server());

    kez::rpc::SessionRequest request;
    request.set_session(adminHandle);
    kez::rpc::SessionsReply reply;
    grpc::ClientContext context;
    admin->Name(context);
    ASSERT_TRUE(admin->stub->ListSessions(&context, request, &reply).ok());
    ASSERT_TRUE(reply.result().ok());
    const auto janes = std::count_if(reply.sessions().begin(), reply.sessions().end(), [&](const auto& session) {
        return session.user_id() == m_janeId && session.address() == "127.0.0.1";
    });
    EXPECT_EQ(janes, 1);
}

TEST_F(ServiceBypassTest, PlainTcpAgainstTheTlsServiceFailsBeforeAnyCall)
{
    auto plain = Attach(false);
    kez::rpc::ListServersRequest request;
    kez::rpc::ListServersReply reply;
    grpc::ClientContext context;
    plain->Name(context);
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(5));
    EXPECT_FALSE(plain->stub->ListServers(&context, request, &reply).ok());
    EXPECT_EQ(reply.servers_size(), 0);
    EXPECT_EQ(m_host.Service()->ConnectionCount(), 0U);
}

TEST_F(ServiceBypassTest, TheLogNamesLoginsAndRefusalsButNoSecret)
{
    auto client = Attach();
    const std::string handle = client->Open("jane", kJanePassword);
    kez::rpc::LoginRequest wrong;
    wrong.set_session(client->Open());
    wrong.set_user_name("jane");
    wrong.set_password("not jane's password");
    kez::rpc::UserReply reply;
    grpc::ClientContext context;
    client->Name(context);
    ASSERT_TRUE(client->stub->Login(&context, wrong, &reply).ok());
    ASSERT_FALSE(reply.result().ok());

    const std::vector<std::string> lines = LogLines();
    const auto logins = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("login of 'jane' from 127.0.0.1");
    });
    EXPECT_EQ(logins, 2);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("refused") != std::string::npos; }));
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find(kJanePassword), std::string::npos);
        EXPECT_EQ(line.find("not jane's password"), std::string::npos);
        EXPECT_EQ(line.find(handle), std::string::npos);
        EXPECT_EQ(line.find(client->link), std::string::npos);
    }
}

} // namespace
