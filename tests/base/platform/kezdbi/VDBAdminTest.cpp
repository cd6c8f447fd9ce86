#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "support/EventRecorder.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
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

using kez::test::kAdminPassword;
using kez::test::kPort;

constexpr const char* kServer = "Studio";
constexpr const char* kUserPassword = "user secret";

class VDBAdminTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DBERROR error;
        ASSERT_TRUE(ServerConnector::CreateServer({"LOCALHOST", kServer, kPort, kAdminPassword}, error))
            << error.GetText();
        m_admin = std::make_unique<CKezDbI>(nullptr, nullptr, 0, CKezDbI::ePrioritySystemAdministrator);
        m_admin->SetAppInfo("Kez QZ Manager execute 1", DBVERSION(3, 1, 0, 0, false), nullptr);
        ASSERT_TRUE(m_admin->OpenServerAny(kServer, "LOCALHOST", kPort));
        ASSERT_TRUE(m_admin->Login("Administrator", kAdminPassword));
        std::shared_ptr<IServerEngine> engine;
        SessionId session = 0;
        ASSERT_TRUE(m_admin->GetEngineSession(engine, session));
        int id = 0;
        ASSERT_TRUE(engine->AddUser(session, {2, "jane", "Jane Doe", 0, 2, {}, true}, kUserPassword, id, error));
    }
    void TearDown() override { m_admin.reset(); }

    static const CVDBAdmin::ONLINEUSER* Find(const std::vector<CVDBAdmin::ONLINEUSER>& users, int sessionId)
    {
        for (const auto& user : users) {
            if (user.sessionId == sessionId)
                return &user;
        }
        return nullptr;
    }

    std::unique_ptr<CKezDbI> m_admin;
    kez::test::TestServerRoot m_root{"naming"};
};

TEST_F(VDBAdminTest, OnlineUsersListEverySessionWithServerTimes)
{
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
    std::vector<CVDBAdmin::ONLINEUSER> users(3);
    ASSERT_TRUE(admin.GetOnlineUser(&start, &now, &users)) << jane.GetLastErrorStr();
    const std::int64_t after = std::time(nullptr);
    EXPECT_GT(start, 0);
    EXPECT_LE(start, now);
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    ASSERT_EQ(users.size(), 2u);
    // A user sees who is online, but the details of other users' sessions only an administrator.
    const CVDBAdmin::ONLINEUSER* other = Find(users, m_admin->GetSessionID());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->userId, 1);
    EXPECT_EQ(other->application, "");
    EXPECT_EQ(other->hostAddress, "");
    EXPECT_EQ(other->loginTime, 0);
    std::vector<CVDBAdmin::ONLINEUSER> detailed;
    ASSERT_TRUE(CVDBAdmin(m_admin.get()).GetOnlineUser(&start, &now, &detailed)) << m_admin->GetLastErrorStr();
    ASSERT_EQ(detailed.size(), 2u);

    struct SCase
    {
        const CKezDbI* session;
        int userId;
        const char* application;
        std::uint32_t priority;
        std::uint32_t notifications;
    };
    const std::vector<SCase> cases = {
        {m_admin.get(), 1, "Kez QZ Manager execute 1", CKezDbI::ePrioritySystemAdministrator, 0},
        {&jane, 2, "Kez QZ Manager", CKezDbI::ePriorityHigh, 0x43F},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.application);
        const CVDBAdmin::ONLINEUSER* user = Find(detailed, c.session->GetSessionID());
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
    EXPECT_TRUE(admin.GetOnlineUser(&start, nullptr, nullptr));

    // A session not logged in sees the list too; an unopened one fails with an empty list.
    CKezDbI anonymous;
    ASSERT_TRUE(anonymous.openServer(m_admin.get()));
    EXPECT_TRUE(CVDBAdmin(&anonymous).GetOnlineUser(&again));
    EXPECT_EQ(again.size(), 3u);
    CKezDbI unopened;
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
    CKezDbI target;
    ASSERT_TRUE(target.openServer(m_admin.get()));

    EXPECT_FALSE(CVDBAdmin(&jane).DisconnectSession(target.GetSessionID()));
    EXPECT_EQ(jane.GetLastError(), -32752);
    CVDBAdmin admin(m_admin.get());
    EXPECT_FALSE(admin.DisconnectSession(9999));
    EXPECT_EQ(m_admin->GetLastError(), -32765);
    ASSERT_TRUE(admin.DisconnectSession(target.GetSessionID())) << m_admin->GetLastErrorStr();
    std::vector<CVDBAdmin::ONLINEUSER> users;
    ASSERT_TRUE(admin.GetOnlineUser(&users));
    EXPECT_EQ(Find(users, target.GetSessionID()), nullptr);
    EXPECT_NE(Find(users, jane.GetSessionID()), nullptr);
}

// A session that records, in order, the messages it hears and the loss of its connection.
class RecordingSession : public CKezDbI
{
public:
    RecordingSession()
        : CKezDbI(nullptr, nullptr, 0, ePriorityHigh, eAccessReadWrite, static_cast<eReceiveNotification>(0x43F))
    {
    }
    ~RecordingSession() override { EndCallbacks(); }

    bool WaitForLoss(std::chrono::milliseconds timeout = 10s) { return m_events.WaitForLast("lost", timeout); }
    std::vector<std::string> Events() const { return m_events.Events(); }

protected:
    void OnMessage(const char* message, const char* sender) override
    {
        m_events.Add(std::string(sender) + ": " + message);
    }
    void OnConnectionLost() override { m_events.Add("lost"); }

private:
    kez::test::EventRecorder m_events;
};

TEST_F(VDBAdminTest, AdministrationIsRefusedToAPlainUser)
{
    CKezDbI jane;
    ASSERT_TRUE(jane.openServer(m_admin.get()));
    ASSERT_TRUE(jane.Login("jane", kUserPassword));
    CVDBAdmin admin(&jane);
    struct SCase
    {
        const char* name;
        std::function<bool()> call;
    };
    char* answer = nullptr;
    const std::vector<SCase> cases = {
        {"SetSessionLimit", [&] { return admin.SetSessionLimit(5); }},
        {"Shutdown", [&] { return admin.Shutdown(true, false); }},
        {"DisconnectSession", [&] { return admin.DisconnectSession(m_admin->GetSessionID()); }},
        {"GetSpecialInfo user password",
         [&] {
             return admin.GetSpecialInfo(CVDBConstants::eSpecialInfoUserPassword,
                                         CVDBConstants::SpecialInfoParameter(1), &answer);
         }},
        {"GetSpecialInfo data store password",
         [&] {
             return admin.GetSpecialInfo(CVDBConstants::eSpecialInfoDataStorePassword,
                                         CVDBConstants::SpecialInfoParameter(2), &answer);
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        jane.ClearLastError();
        EXPECT_FALSE(c.call());
        EXPECT_EQ(jane.GetLastError(), -32752);
        EXPECT_EQ(answer, nullptr);
    }
    // Nothing of it took effect: the limit is the default and both sessions are alive.
    EXPECT_EQ(admin.GetSessionLimit(), CVDBConstants::kSessionLimitSystemDefault);
    EXPECT_TRUE(jane.IsValid());
    EXPECT_TRUE(m_admin->IsValid());
}

TEST_F(VDBAdminTest, SessionLimitIsReadByEveryoneAndSetByAnAdministrator)
{
    CKezDbI jane;
    ASSERT_TRUE(jane.openServer(m_admin.get()));
    ASSERT_TRUE(jane.Login("jane", kUserPassword));
    CVDBAdmin admin(m_admin.get());
    const CVDBAdmin reader(&jane);
    EXPECT_EQ(reader.GetSessionLimit(), -2);
    EXPECT_EQ(reader.GetDefaultSessionLimit(), -999);

    struct SCase
    {
        int limit;
        bool accepted;
    };
    const std::vector<SCase> cases = {{0, true},  {799, true},  {-1, true},  {-3, true},
                                      {-2, true}, {800, false}, {-4, false}, {-999, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.limit);
        const int before = reader.GetSessionLimit();
        EXPECT_EQ(admin.SetSessionLimit(c.limit), c.accepted);
        EXPECT_EQ(reader.GetSessionLimit(), c.accepted ? c.limit : before);
        if (!c.accepted) {
            EXPECT_EQ(m_admin->GetLastError(), -32765);
        }
    }

    CKezDbI unopened;
    EXPECT_EQ(CVDBAdmin(&unopened).GetSessionLimit(), -999);
    EXPECT_EQ(CVDBAdmin(nullptr).GetSessionLimit(), -999);
    EXPECT_FALSE(CVDBAdmin(&unopened).SetSessionLimit(5));
}

TEST_F(VDBAdminTest, SpecialInfoAnswersAUsersPasswordToAnAdministrator)
{
    CVDBAdmin admin(m_admin.get());
    struct SCase
    {
        const char* name;
        std::uint16_t request;
        std::uint16_t parameter;
        const char* expected; // null: refused
    };
    const std::vector<SCase> cases = {
        {"jane", CVDBConstants::eSpecialInfoUserPassword, CVDBConstants::SpecialInfoParameter(2), kUserPassword},
        {"Administrator", CVDBConstants::eSpecialInfoUserPassword, CVDBConstants::SpecialInfoParameter(1),
         kAdminPassword},
        {"no such user", CVDBConstants::eSpecialInfoUserPassword, CVDBConstants::SpecialInfoParameter(77), nullptr},
        {"data store of SQLite", CVDBConstants::eSpecialInfoDataStorePassword, CVDBConstants::SpecialInfoParameter(1),
         nullptr},
        {"unknown request", 0x7777, 0, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        char* answer = reinterpret_cast<char*>(&admin); // must be reset, also on failure
        const bool done = admin.GetSpecialInfo(c.request, c.parameter, &answer);
        EXPECT_EQ(done, c.expected != nullptr);
        if (c.expected != nullptr) {
            ASSERT_NE(answer, nullptr);
            EXPECT_STREQ(answer, c.expected);
        } else {
            EXPECT_EQ(answer, nullptr);
            EXPECT_NE(m_admin->GetLastError(), 0);
        }
        CVDBAdmin::FreeSpecialInfo(answer);
    }
    // The parameter wraps around 16 bits.
    EXPECT_EQ(CVDBConstants::SpecialInfoUserId(CVDBConstants::SpecialInfoParameter(2)), 2);
    EXPECT_EQ(CVDBConstants::SpecialInfoParameter(CVDBConstants::kSpecialInfoBase + 1), 0xFFFF);
    EXPECT_FALSE(admin.GetSpecialInfo(CVDBConstants::eSpecialInfoUserPassword, 0, nullptr));
    CVDBAdmin::FreeSpecialInfo(nullptr);
}

TEST_F(VDBAdminTest, StateOfAStandardServer)
{
    CKezDbI jane;
    ASSERT_TRUE(jane.openServer(m_admin.get()));
    const CVDBAdmin admin(&jane);
    bool failed = true;
    EXPECT_EQ(admin.GetSessionTransactionCount(m_admin->GetSessionID(), &failed), 0);
    EXPECT_FALSE(failed);
    EXPECT_EQ(admin.GetSessionTransactionCount(jane.GetSessionID()), 0);
    EXPECT_EQ(admin.GetSessionTransactionCount(9999, &failed), -1);
    EXPECT_TRUE(failed);
    EXPECT_EQ(jane.GetLastError(), -32765);

    bool clusterMain = true;
    bool recovering = true;
    EXPECT_EQ(admin.GetServerState(clusterMain, recovering), 0);
    EXPECT_FALSE(clusterMain);
    EXPECT_FALSE(recovering);
    EXPECT_FALSE(admin.IsClusterConnected());
    EXPECT_EQ(admin.GetClusterWaitingForSwitchbackStartTime(), 0);
    EXPECT_FALSE(CVDBAdmin(m_admin.get()).EmergencyShutdown());

    CKezDbI unopened;
    EXPECT_EQ(CVDBAdmin(&unopened).GetServerState(clusterMain, recovering), -1);
    EXPECT_EQ(CVDBAdmin(&unopened).GetSessionTransactionCount(1, &failed), -1);
    EXPECT_TRUE(failed);
}

TEST_F(VDBAdminTest, ShutdownWarnsThenEndsEverySessionAndTheServerOpensAgain)
{
    RecordingSession jane;
    ASSERT_TRUE(jane.openServer(m_admin.get()));
    ASSERT_TRUE(jane.Login("jane", kUserPassword));
    RecordingSession anonymous;
    ASSERT_TRUE(anonymous.openServer(m_admin.get()));
    std::int64_t startBefore = 0;
    ASSERT_TRUE(CVDBAdmin(&jane).GetOnlineUser(&startBefore, nullptr, nullptr));

    ASSERT_TRUE(CVDBAdmin(m_admin.get()).Shutdown(true, false)) << m_admin->GetLastErrorStr();
    for (RecordingSession* session : {&jane, &anonymous}) {
        ASSERT_TRUE(session->WaitForLoss());
        // The notice comes first, so a console can tell a shutdown from a lost network.
        EXPECT_EQ(session->Events(), (std::vector<std::string>{"Server: Server shutdown in progress!!!", "lost"}));
        EXPECT_FALSE(session->IsValid());
    }
    EXPECT_FALSE(m_admin->IsValid());
    EXPECT_FALSE(CVDBAdmin(&jane).GetOnlineUser(&startBefore, nullptr, nullptr));

    CKezDbI again;
    ASSERT_TRUE(again.OpenServerAny(kServer, "LOCALHOST", kPort)) << again.GetLastErrorStr();
    ASSERT_TRUE(again.Login("jane", kUserPassword)) << again.GetLastErrorStr();
    std::int64_t startAfter = 0;
    std::vector<CVDBAdmin::ONLINEUSER> users;
    ASSERT_TRUE(CVDBAdmin(&again).GetOnlineUser(&startAfter, nullptr, &users));
    EXPECT_GE(startAfter, startBefore);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].sessionId, again.GetSessionID());
}

} // namespace
