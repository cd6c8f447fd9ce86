/*
 * Tests CVDBAdmin, which lists the sessions on a server and disconnects them, against a real
 * embedded server. The fixture creates the server in a temporary naming folder, keeps an
 * administrator logged in and adds one ordinary user. Each test opens further connections from the
 * administrator's, wraps a connection in a CVDBAdmin and checks the returned list. Errors are read
 * from the wrapped connection, not from the CVDBAdmin. The further connections are locals, so they
 * are gone before TearDown closes the administrator's.
 */
#include "platform/kezdbi/VDBAdmin.h"
#include "platform/kezdbi/KezDbI.h"
#include "platform/kezdbi/engine/core/ServerConnector.h"
#include "platform/kezdbi/engine/core/ServerEngine.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using kez::engine::EngineSettings;
using kez::engine::IServerEngine;
using kez::engine::ServerConnector;
using kez::engine::SessionId;
using DBERROR = CVDBConstants::DBERROR;

namespace {

constexpr const char* kServer = "Studio";
constexpr const char* kAdminPassword = "admin secret";
constexpr const char* kUserPassword = "user secret";

class VDBAdminTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* previous = std::getenv("KEZ_NAMING_ROOT");
        m_previousRoot = previous ? previous : "";
        ::setenv("KEZ_NAMING_ROOT", kez::test::TestEnvironment::MakeTempDir("naming").c_str(), 1);
        // Settings are in place before CreateServer, so the server starts with the short periods
        // and the low iteration count.
        EngineSettings settings;
        settings.heartbeatPeriod = 50ms;
        settings.sessionExpiry = 250ms;
        settings.passwordIterations = 1000;
        ServerConnector::SetSettings(settings);
        DBERROR error;
        ASSERT_TRUE(ServerConnector::CreateServer({"LOCALHOST", kServer, 19396, kAdminPassword}, error))
            << error.GetText();
        // Access and notifications are left to the constructor's defaults; the list test expects
        // them back as read-write and 0.
        m_admin = std::make_unique<CKezDbI>(nullptr, nullptr, 0, CKezDbI::ePrioritySystemAdministrator);
        m_admin->SetAppInfo("Kez QZ Manager execute 1", DBVERSION(3, 1, 0, 0, false), nullptr);
        ASSERT_TRUE(m_admin->OpenServerAny(kServer, "LOCALHOST", 19396));
        ASSERT_TRUE(m_admin->Login("Administrator", kAdminPassword));
        std::shared_ptr<IServerEngine> engine;
        SessionId session = 0;
        ASSERT_TRUE(m_admin->GetEngineSession(engine, session));
        int id = 0;
        // The record asks for id 2, the user id the list test expects for this user.
        ASSERT_TRUE(engine->AddUser(session, {2, "jane", "Jane Doe", 0, 2, {}, true}, kUserPassword, id, error));
    }
    void TearDown() override
    {
        // The connection closes first, while the naming root and the settings are still the ones
        // it was opened under.
        m_admin.reset();
        ::setenv("KEZ_NAMING_ROOT", m_previousRoot.c_str(), 1);
        ServerConnector::SetSettings(EngineSettings{});
    }

    // Gives the entry of a session, or null when it is not listed. The pointer goes into the given
    // vector, so it is invalid once that vector is filled again.
    static const CVDBAdmin::ONLINEUSER* Find(const std::vector<CVDBAdmin::ONLINEUSER>& users, int sessionId)
    {
        for (const auto& user : users) {
            if (user.sessionId == sessionId)
                return &user;
        }
        return nullptr;
    }

    std::unique_ptr<CKezDbI> m_admin;
    std::string m_previousRoot;
};

TEST_F(VDBAdminTest, OnlineUsersListEverySessionWithServerTimes)
{
    // Taken before and after the call, these two local times must enclose the server's "now". They
    // count whole seconds, so equal values are allowed.
    const std::int64_t before = std::time(nullptr);
    CKezDbI jane(nullptr, nullptr, 0, CKezDbI::ePriorityHigh, CKezDbI::eAccessReadWrite,
                 static_cast<CKezDbI::eReceiveNotification>(0x43F));
    jane.SetAppInfo("Kez QZ Manager", DBVERSION(3, 1, 0, 0, false), nullptr);
    ASSERT_TRUE(jane.openServer(m_admin.get()));
    ASSERT_TRUE(jane.Login("jane", kUserPassword));

    // Open to every session, not only to administrators.
    const CVDBAdmin admin(&jane);
    EXPECT_EQ(admin.GetConnection(), &jane);
    std::int64_t start = 0;
    std::int64_t now = 0;
    // Starts with three blank entries: a size of 2 after the call shows that the list is replaced,
    // not appended to.
    std::vector<CVDBAdmin::ONLINEUSER> users(3);
    ASSERT_TRUE(admin.GetOnlineUser(&start, &now, &users)) << jane.GetLastErrorStr();
    const std::int64_t after = std::time(nullptr);
    EXPECT_GT(start, 0);
    EXPECT_LE(start, now);
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    ASSERT_EQ(users.size(), 2u);

    struct SCase
    {
        const CKezDbI* session;
        int userId;
        const char* application;
        std::uint32_t priority;
        std::uint32_t notifications;
    };
    // What each connection gave at its construction and in SetAppInfo must come back unchanged in
    // its own entry, found by session id.
    const std::vector<SCase> cases = {
        {m_admin.get(), 1, "Kez QZ Manager execute 1", CKezDbI::ePrioritySystemAdministrator, 0},
        {&jane, 2, "Kez QZ Manager", CKezDbI::ePriorityHigh, 0x43F},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.application);
        const CVDBAdmin::ONLINEUSER* user = Find(users, c.session->GetSessionID());
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->userId, c.userId);
        EXPECT_EQ(user->application, c.application);
        EXPECT_EQ(user->priority, c.priority);
        EXPECT_EQ(user->access, static_cast<std::uint32_t>(CKezDbI::eAccessReadWrite));
        EXPECT_EQ(user->notifications, c.notifications);
        EXPECT_EQ(user->hostAddress, "127.0.0.1");
        EXPECT_GE(user->loginTime, start);
        EXPECT_LE(user->loginTime, now);
    }

    // The short form, and null pointers where nothing is wanted.
    std::vector<CVDBAdmin::ONLINEUSER> again;
    EXPECT_TRUE(CVDBAdmin(m_admin.get()).GetOnlineUser(&again));
    EXPECT_EQ(again.size(), 2u);
    // Each output is optional; here only the start time is asked for.
    EXPECT_TRUE(admin.GetOnlineUser(&start, nullptr, nullptr));

    // A session not logged in sees the list too; an unopened one fails with an empty list.
    CKezDbI anonymous;
    ASSERT_TRUE(anonymous.openServer(m_admin.get()));
    EXPECT_TRUE(CVDBAdmin(&anonymous).GetOnlineUser(&again));
    // The administrator, the logged-in user and this session without a login make three.
    EXPECT_EQ(again.size(), 3u);
    CKezDbI unopened;
    // The list still holds three entries from the call before, so the empty result shows that a
    // failed call clears it.
    EXPECT_FALSE(CVDBAdmin(&unopened).GetOnlineUser(&start, &now, &again));
    EXPECT_TRUE(again.empty());
    EXPECT_EQ(unopened.GetLastError(), 54);
    EXPECT_FALSE(CVDBAdmin(nullptr).GetOnlineUser(&again));
}

TEST_F(VDBAdminTest, DisconnectNeedsAnAdministrator)
{
    CKezDbI jane;
    ASSERT_TRUE(jane.openServer(m_admin.get()));
    ASSERT_TRUE(jane.Login("jane", kUserPassword));
    // Opened but never logged in, which is enough to have a session id that can be disconnected.
    CKezDbI target;
    ASSERT_TRUE(target.openServer(m_admin.get()));

    // The refusal must leave the target connected, since the administrator disconnects the same
    // session further down.
    EXPECT_FALSE(CVDBAdmin(&jane).DisconnectSession(target.GetSessionID()));
    EXPECT_EQ(jane.GetLastError(), -32752);
    CVDBAdmin admin(m_admin.get());
    // An unknown session id is an error with a code of its own, not a silent success.
    EXPECT_FALSE(admin.DisconnectSession(9999));
    EXPECT_EQ(m_admin->GetLastError(), -32765);
    ASSERT_TRUE(admin.DisconnectSession(target.GetSessionID())) << m_admin->GetLastErrorStr();
    std::vector<CVDBAdmin::ONLINEUSER> users;
    ASSERT_TRUE(admin.GetOnlineUser(&users));
    EXPECT_EQ(Find(users, target.GetSessionID()), nullptr);
    // Only the target goes; the other user's session stays listed.
    EXPECT_NE(Find(users, jane.GetSessionID()), nullptr);
}

} // namespace
