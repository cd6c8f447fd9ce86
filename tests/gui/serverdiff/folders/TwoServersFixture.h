#pragma once

// Two servers of the default naming service with the same objects under the same UUIDs: the
// fixture's server "DiffLeft" and "DiffRight", copied from it once a case has filled the left
// one. Engine sessions of the Administrator on both (admin, rightAdmin) change them behind the
// compared sessions' backs; left and right are client-library sessions of the Administrator,
// embedded or through the engine service as the run asks.

#include "base/platform/kezdbi/KezDbI.h"
#include "support/EngineFixture.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kez::serverdiff::test {

class TwoServersFixture : public kez::test::EngineFixture
{
protected:
    TwoServersFixture() : EngineFixture("DiffLeft", "server diff test") {}

    void TearDown() override
    {
        left.reset();
        right.reset();
        m_rightEngine.reset();
        EngineFixture::TearDown();
    }

    // Copies the left server to the right one and opens both compared sessions.
    void CopyAndOpen()
    {
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CopyServer("DiffLeft", "DiffRight", failure)) << failure;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::rpc::EngineConnector::Connect("LOCALHOST", "DiffRight", kPort, m_rightEngine, error))
            << kez::test::TestServerRoot::Describe(error);
        kez::engine::SessionOpenRequest request;
        request.appName = "server diff test";
        ASSERT_TRUE(m_rightEngine->OpenSession(request, m_rightAdmin, error));
        kez::engine::UserRecord user;
        ASSERT_TRUE(m_rightEngine->Login(m_rightAdmin, "Administrator", kAdminPassword, user, error));
        left = Open("DiffLeft");
        right = Open("DiffRight");
        ASSERT_TRUE(left && right);
    }

    static std::unique_ptr<CKezDbI> Open(const char* server)
    {
        auto session = std::make_unique<CKezDbI>();
        EXPECT_TRUE(session->OpenServerAny(server, "LOCALHOST", kPort))
            << kez::test::TestServerRoot::Describe(*session);
        EXPECT_TRUE(session->Login("Administrator", kAdminPassword)) << kez::test::TestServerRoot::Describe(*session);
        return session;
    }

    CUUID AddContainer(kez::engine::IServerEngine& engine, kez::engine::SessionId session, const CUUID& parent,
                       const char* name, std::uint16_t type = 1)
    {
        CUUID uuid;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine.AddContainer(session, parent, name, type, uuid, error)) << error.GetText();
        return uuid;
    }

    kez::engine::IServerEngine& RightEngine() { return *m_rightEngine; }

    std::unique_ptr<CKezDbI> left;
    std::unique_ptr<CKezDbI> right;
    kez::engine::SessionId m_rightAdmin = 0;

private:
    std::shared_ptr<kez::engine::IServerEngine> m_rightEngine;
};

} // namespace kez::serverdiff::test
