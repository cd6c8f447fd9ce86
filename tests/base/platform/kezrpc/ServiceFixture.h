#pragma once

#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezrpc/Certificates.h"
#include "base/platform/kezrpc/RemoteServerEngine.h"
#include "base/platform/kezrpc/ServiceHost.h"
#include "support/TestServerRoot.h"

#include "kez_engine.grpc.pb.h"

#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kez::test {

// A server of the case's own naming root served over TLS on loopback by an engine service in
// this process, with a user "jane" besides the Administrator, and what a client of the bare
// protocol needs: each RawClient is a connection of its own.
class ServiceFixture : public ::testing::Test
{
protected:
    static constexpr const char* kServer = "Served";
    static constexpr const char* kJanePassword = "jane's secret";

    void SetUp() override
    {
        std::string failure;
        ASSERT_TRUE(TestServerRoot::CreateServer(kServer, failure)) << failure;
        std::string problem;
        ASSERT_TRUE(kez::rpc::MakeSelfSigned({"localhost", "127.0.0.1"}, 2, m_pair, problem)) << problem;
        kez::rpc::ServiceHost::SOptions options;
        options.listen = "127.0.0.1:0";
        options.certificatePem = m_pair.certificatePem;
        options.privateKeyPem = m_pair.privateKeyPem;
        options.service.log = [this](const std::string& line) {
            std::lock_guard lock(m_logMutex);
            m_log.push_back(line);
        };
        ASSERT_TRUE(m_host.Start(std::move(options), problem)) << problem;

        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", kServer, kPort, m_embedded, error))
            << TestServerRoot::Describe(error);
        ASSERT_TRUE(m_embedded->OpenSession({}, m_admin, error));
        kez::engine::UserRecord admin;
        ASSERT_TRUE(m_embedded->Login(m_admin, "Administrator", kAdminPassword, admin, error));
        kez::engine::UserRecord jane{0, "jane", "Jane Doe", 0, 2, {}, true};
        ASSERT_TRUE(m_embedded->AddUser(m_admin, jane, kJanePassword, m_janeId, error))
            << TestServerRoot::Describe(error);
    }

    void TearDown() override
    {
        m_host.Stop();
        if (m_embedded)
            m_embedded->CloseSession(m_admin, true);
        m_embedded.reset();
    }

    // The service again, on a new port (of listen), with other options; the log goes on.
    void Restart(const std::function<void(kez::rpc::EngineService::SOptions&)>& adjust,
                 const std::string& listen = "127.0.0.1:0")
    {
        m_host.Stop();
        kez::rpc::ServiceHost::SOptions options;
        options.listen = listen;
        options.certificatePem = m_pair.certificatePem;
        options.privateKeyPem = m_pair.privateKeyPem;
        options.service.log = [this](const std::string& line) {
            std::lock_guard lock(m_logMutex);
            m_log.push_back(line);
        };
        adjust(options.service);
        std::string problem;
        ASSERT_TRUE(m_host.Start(std::move(options), problem)) << problem;
    }

    kez::rpc::SEndpoint Endpoint() const
    {
        kez::rpc::SEndpoint endpoint;
        endpoint.host = "127.0.0.1";
        endpoint.port = m_host.Port();
        endpoint.rootCertificates = m_pair.certificatePem;
        return endpoint;
    }

    std::vector<std::string> LogLines()
    {
        std::lock_guard lock(m_logMutex);
        return m_log;
    }

public:
    // A connection speaking the bare protocol, as a client built from the generated stub.
    struct RawClient
    {
        std::shared_ptr<grpc::Channel> channel;
        std::unique_ptr<kez::rpc::Engine::Stub> stub;
        grpc::ClientContext attachContext;
        std::unique_ptr<grpc::ClientReader<kez::rpc::Event>> events;
        std::string link;

        ~RawClient()
        {
            attachContext.TryCancel();
            if (events)
                events->Finish();
        }

        // Names the connection's link in a call, as every call after Attach must.
        void Name(grpc::ClientContext& context) const
        {
            if (!link.empty())
                context.AddMetadata(kez::rpc::EngineService::kLinkMetadata, link);
        }

        // Opens a session of the served server and, with a user, logs it in; the handle.
        std::string Open(const std::string& user = {}, const std::string& password = {})
        {
            kez::rpc::OpenSessionRequest request;
            request.set_link(link);
            request.set_server(kServer);
            request.set_port(kPort);
            request.set_protocol_version(1);
            request.set_notification_mask(0xFFFFFFFF);
            kez::rpc::OpenSessionReply reply;
            grpc::ClientContext context;
            Name(context);
            EXPECT_TRUE(stub->OpenSession(&context, request, &reply).ok());
            EXPECT_TRUE(reply.result().ok()) << reply.result().error().text();
            if (!user.empty()) {
                kez::rpc::LoginRequest login;
                login.set_session(reply.session());
                login.set_user_name(user);
                login.set_password(password);
                kez::rpc::UserReply logged;
                grpc::ClientContext loginContext;
                Name(loginContext);
                EXPECT_TRUE(stub->Login(&loginContext, login, &logged).ok());
                EXPECT_TRUE(logged.result().ok()) << logged.result().error().text();
            }
            return reply.session();
        }

        void Subscribe(const std::string& handle)
        {
            kez::rpc::SubscribeRequest request;
            request.set_session(handle);
            request.set_subscribe(true);
            kez::rpc::ResultReply reply;
            grpc::ClientContext context;
            Name(context);
            EXPECT_TRUE(stub->Subscribe(&context, request, &reply).ok());
            EXPECT_TRUE(reply.result().ok());
        }

        bool IsActive(const std::string& handle)
        {
            kez::rpc::SessionRequest request;
            request.set_session(handle);
            kez::rpc::BoolReply reply;
            grpc::ClientContext context;
            Name(context);
            return stub->IsSessionActive(&context, request, &reply).ok() && reply.result().ok() && reply.value();
        }
    };

protected:
    // A raw client of its own connection, attached; host is the service's address ("[::1]"
    // is served when the service listens on every address).
    std::unique_ptr<RawClient> Attach(bool tls = true, const std::string& host = "127.0.0.1")
    {
        auto client = std::make_unique<RawClient>();
        grpc::SslCredentialsOptions ssl;
        ssl.pem_root_certs = m_pair.certificatePem;
        grpc::ChannelArguments arguments;
        arguments.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
        // The certificate names 127.0.0.1, whatever host is.
        arguments.SetSslTargetNameOverride("127.0.0.1");
        client->channel =
            grpc::CreateCustomChannel(host + ":" + std::to_string(m_host.Port()),
                                      tls ? grpc::SslCredentials(ssl) : grpc::InsecureChannelCredentials(), arguments);
        client->stub = kez::rpc::Engine::NewStub(client->channel);
        if (!tls)
            return client;
        kez::rpc::AttachRequest request;
        request.set_protocol_version(1);
        client->events = client->stub->Attach(&client->attachContext, request);
        kez::rpc::Event first;
        EXPECT_TRUE(client->events->Read(&first));
        client->link = first.attached();
        return client;
    }

    TestServerRoot m_root{"served"};
    kez::rpc::SCertificatePair m_pair;
    kez::rpc::ServiceHost m_host;
    std::shared_ptr<kez::engine::IServerEngine> m_embedded;
    kez::engine::SessionId m_admin = 0;
    int m_janeId = 0;

private:
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};

} // namespace kez::test
