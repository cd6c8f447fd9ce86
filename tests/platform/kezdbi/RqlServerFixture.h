/*
 * Starts a server in a naming folder of its own and gives the tests two logged-in connections.
 * SetUp redirects KEZ_NAMING_ROOT and installs short timings before it creates the server, then
 * logs the administrator in, adds the second user through the engine and opens that user's
 * connection from the administrator's. TearDown puts back the naming root and the default engine
 * settings, both of which are process-wide.
 */
#pragma once

#include "platform/kezdbi/KezDbI.h"
#include "platform/kezdbi/engine/core/ServerConnector.h"
#include "platform/kezdbi/engine/core/ServerEngine.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace kez::test {

// A fresh embedded server "Rql" with the Administrator (1) and "jane" (2, group "Users"), and
// both logged in on sessions of their own.
class RqlServerFixture : public ::testing::Test
{
protected:
    static constexpr const char* kServer = "Rql";
    static constexpr const char* kAdminPassword = "admin secret";
    static constexpr const char* kUserPassword = "jane's secret";
    static constexpr std::uint16_t kPort = 19396;

    void SetUp() override
    {
        using namespace std::chrono_literals;
        const char* previous = std::getenv("KEZ_NAMING_ROOT");
        m_previousRoot = previous ? previous : "";
        ::setenv("KEZ_NAMING_ROOT", TestEnvironment::MakeTempDir("naming").c_str(), 1);
        kez::engine::EngineSettings settings;
        // Short periods let a test see a session expire without a long wait; five heartbeats fit
        // into one expiry.
        settings.heartbeatPeriod = 50ms;
        settings.sessionExpiry = 250ms;
        settings.passwordIterations = 1000;
        kez::engine::ServerConnector::SetSettings(settings);
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer({"LOCALHOST", kServer, kPort, kAdminPassword}, error))
            << error.GetText();
        ASSERT_TRUE(m_admin.OpenServerAny(kServer, "LOCALHOST", kPort)) << m_admin.GetLastErrorStr();
        ASSERT_TRUE(m_admin.Login("Administrator", kAdminPassword)) << m_admin.GetLastErrorStr();
        std::shared_ptr<kez::engine::IServerEngine> engine;
        kez::engine::SessionId session = 0;
        // Users are added on the engine itself, under the administrator's session id, so the login
        // above has to come first.
        ASSERT_TRUE(m_admin.GetEngineSession(engine, session));
        int id = 0;
        ASSERT_TRUE(engine->AddUser(session, {0, "jane", "Jane Doe", 0, 2, {}, true}, kUserPassword, id, error))
            << error.GetText();
        // The record goes in with id 0 and the engine hands back the id it gave; tests may rely on
        // 2.
        ASSERT_EQ(id, 2);
        ASSERT_TRUE(m_jane.openServer(&m_admin));
        ASSERT_TRUE(m_jane.Login("jane", kUserPassword)) << m_jane.GetLastErrorStr();
    }

    void TearDown() override
    {
        ::setenv("KEZ_NAMING_ROOT", m_previousRoot.c_str(), 1);
        kez::engine::ServerConnector::SetSettings(kez::engine::EngineSettings{});
    }

    // Puts the code, the details 1 to 4 and the text of the last error into one string, so one
    // comparison covers them all.
    static std::string Describe(const CKezDbI& session)
    {
        const CVDBConstants::DBERROR error = session.GetLastErrorDetail();
        return std::to_string(error.GetCode()) + " [" + std::to_string(error[1]) + "," + std::to_string(error[2]) +
               "," + std::to_string(error[3]) + "," + std::to_string(error[4]) + "] " + error.GetText();
    }

    std::string m_previousRoot;
    CKezDbI m_admin;
    CKezDbI m_jane;
};

} // namespace kez::test
