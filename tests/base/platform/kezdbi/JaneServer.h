/*
 * Gives tests a running server with two accounts, by creating it, logging the administrator in,
 * and adding the second user through the engine session taken from that login.
 */
#pragma once

#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kez::test::jane {

inline constexpr const char* kServer = "Studio";
inline constexpr const char* kUserPassword = "jane's secret";
inline constexpr int kJaneId = 2;

// A server of the default naming service with "jane" (id 2) besides the administrator, who
// stays logged in on m_admin.
class CJaneServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string problem;
        ASSERT_TRUE(TestServerRoot::CreateServer(kServer, problem)) << problem;
        ASSERT_TRUE(m_admin.OpenServerAny(kServer, "LOCALHOST", kPort)) << TestServerRoot::Describe(m_admin);
        ASSERT_TRUE(m_admin.Login("Administrator", kAdminPassword));
        ASSERT_TRUE(m_admin.GetEngineSession(m_engine, m_session));
        CVDBConstants::DBERROR error;
        int id = 0;
        ASSERT_TRUE(m_engine->AddUser(m_session, {0, "jane", "Jane Doe", 0, 2, {}, true}, kUserPassword, id, error))
            << error.GetText();
        // Tests use kJaneId as a constant, so a server that numbers its users differently must
        // stop here.
        ASSERT_EQ(id, kJaneId);
    }

    // Declared first, so it is constructed before m_admin and the engine pointer and destroyed
    // after them.
    TestServerRoot m_root;
    CKezDbI m_admin;
    std::shared_ptr<kez::engine::IServerEngine> m_engine;
    kez::engine::SessionId m_session = 0;
};

} // namespace kez::test::jane
