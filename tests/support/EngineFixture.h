#pragma once

// Only for test programs that link the client library.

#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezrpc/EngineConnector.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace kez::test {

// A new server of the default naming service in a naming root of the case's own, its engine
// connected through the client library's connector (embedded, or through the engine service in a
// remote run), the administrator logged in on a session of its own and the "/data" project
// of every new server resolved. Members a case adds are destroyed before the engine and the
// root.
class EngineFixture : public ::testing::Test
{
protected:
    static constexpr const char* kAdminPassword = TestServerRoot::kAdminPassword;
    static constexpr std::uint16_t kPort = TestServerRoot::kPort;

    // appName names the administrator's session; label names the naming root's folder.
    explicit EngineFixture(std::string server, std::string appName = "engine test", const std::string& label = "naming")
        : m_root(label), m_server(std::move(server)), m_appName(std::move(appName))
    {
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MakeServer());
        ASSERT_NO_FATAL_FAILURE(ConnectAsAdministrator());
    }
    void TearDown() override { m_engine.reset(); }

    // The two steps of SetUp, for a case that does something in between.
    void MakeServer()
    {
        std::string failure;
        ASSERT_TRUE(TestServerRoot::CreateServer(m_server, failure)) << failure;
    }
    void ConnectAsAdministrator()
    {
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::rpc::EngineConnector::Connect("LOCALHOST", m_server, kPort, m_engine, error))
            << TestServerRoot::Describe(error);
        kez::engine::SessionOpenRequest request;
        request.appName = m_appName;
        ASSERT_TRUE(m_engine->OpenSession(request, m_admin, error)) << TestServerRoot::Describe(error);
        kez::engine::UserRecord user;
        ASSERT_TRUE(m_engine->Login(m_admin, "Administrator", kAdminPassword, user, error))
            << TestServerRoot::Describe(error);
        bool found = false;
        ASSERT_TRUE(m_engine->ResolvePath(m_admin, "/data", 3, m_data, found, error))
            << TestServerRoot::Describe(error);
        ASSERT_TRUE(found);
    }

    kez::engine::IServerEngine& Engine() { return *m_engine; }
    const std::string& ServerName() const { return m_server; }
    std::filesystem::path ServerFolder() const { return m_root.ServerFolder(m_server); }

    TestServerRoot m_root;
    std::shared_ptr<kez::engine::IServerEngine> m_engine;
    kez::engine::SessionId m_admin = 0;
    CUUID m_data;

private:
    std::string m_server;
    std::string m_appName;
};

} // namespace kez::test
