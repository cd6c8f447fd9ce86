// ReestablishConnection: a logged-in session that was ended on its server, or whose connection
// went, is opened and logged in again on the same server with its own settings; everything
// else is answered as it stands or refused.

#include "JaneServer.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "support/FailoverServices.h"
#include "support/TestServerRoot.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using kez::engine::EngineError;
using kez::engine::IServerEngine;
using kez::engine::SessionId;
using kez::engine::SessionRecord;
using kez::test::kAdminPassword;
using kez::test::kPort;
using DBERROR = CVDBConstants::DBERROR;

namespace {

using kez::test::jane::kJaneId;
using kez::test::jane::kServer;
using kez::test::jane::kUserPassword;
// Messages and user changes.
constexpr std::uint32_t kReestablishConnectionMask = 0x5;
// The value is given to SetSessionState before the server is opened and looked for in the server's
// record after the second login, so a session state lost on the way back would show.
constexpr std::uint32_t kState = 0x10;

// A session that counts the losses it hears.
class CountingSession : public CKezDbI
{
public:
    // The base is built with eReceiveNone, so a notification mask found on the server later can
    // come from a SetReceiveNotification call but not from construction. Priority and access are
    // fixed here and compared with the server's record after the session is logged in again.
    CountingSession() : CKezDbI(nullptr, nullptr, 0, ePriorityHigh, eAccessReadWrite, eReceiveNone, true, 0) {}
    // EndCallbacks is called while m_lost still exists and OnConnectionLost still resolves to this
    // class. Once the base destructor runs, both are gone.
    ~CountingSession() override { EndCallbacks(); }
    int Lost() const { return m_lost.load(); }

protected:
    void OnConnectionLost() override { ++m_lost; }

private:
    // Atomic, because the count may be raised on another thread while a WaitUntil condition polls
    // it through Lost().
    std::atomic<int> m_lost{0};
};

// Whether the server answers the session's calls.
::testing::AssertionResult Served(const CKezDbI& session)
{
    // A path lookup serves as the probe: a null id for /data is taken as no answer, and the
    // failure then carries the description of the session that was asked.
    if (!session.GetUuidFolder("/data").IsNull())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << kez::test::TestServerRoot::Describe(session);
}

// The helpers act through m_admin's engine session rather than through the session under test, so
// they can end that session and still ask the server about it afterwards.
class ReestablishConnectionTest : public kez::test::jane::CJaneServerTest
{
protected:
    // Ends the session on the server, as an administrator's disconnect does.
    ::testing::AssertionResult Disconnect(const CKezDbI& victim)
    {
        std::shared_ptr<IServerEngine> engine;
        SessionId session = 0;
        DBERROR error;
        // The order of the two conditions matters: engine is filled by GetEngineSession, and the
        // || keeps it from being dereferenced when that call fails.
        if (!m_admin.GetEngineSession(engine, session) ||
            !engine->DisconnectSession(session, victim.GetSessionID(), error))
            return ::testing::AssertionFailure() << error.GetText();
        return ::testing::AssertionSuccess();
    }

    // Finds the server's own record of a session by its id, or nullopt when the list holds none.
    // Tests use both answers: the new id must be listed and the old one must not.
    std::optional<SessionRecord> Online(int sessionId)
    {
        std::shared_ptr<IServerEngine> engine;
        SessionId session = 0;
        std::vector<SessionRecord> sessions;
        DBERROR error;
        EXPECT_TRUE(m_admin.GetEngineSession(engine, session));
        // The function returns a value, so the checks are EXPECT and not ASSERT, and the code runs
        // on after a failure. The test of engine before the call is what keeps a failed
        // GetEngineSession from ending in a null dereference.
        EXPECT_TRUE(engine && engine->ListSessions(session, sessions, error)) << error.GetText();
        for (const SessionRecord& record : sessions) {
            if (record.id == sessionId)
                return record;
        }
        return std::nullopt;
    }
};

// Each way of logging in runs the whole round: settings, open, login, loss, return, and a second
// loss. Login by name and login by id are separate cases because the session has to repeat
// whichever login it was given.
TEST_F(ReestablishConnectionTest, ADisconnectedSessionIsLoggedInAgainWithItsSettings)
{
    struct SCase
    {
        const char* what;
        std::function<bool(CKezDbI&)> login;
    };
    const std::vector<SCase> cases = {
        {"logged in by name", [](CKezDbI& s) { return s.Login("jane", kUserPassword); }},
        {"logged in by id", [](CKezDbI& s) { return s.Login(kJaneId, kUserPassword); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CountingSession session;
        session.SetAppInfo("reestablish", DBVERSION(1, 2, 3, 4, false), "detail");
        // State and mask are set before the open and not again after the return, so the values
        // found in the server's record at the end must have been carried over by
        // ReestablishConnection.
        ASSERT_TRUE(session.SetSessionState(kState));
        ASSERT_TRUE(session.SetReceiveNotification(kReestablishConnectionMask));
        ASSERT_TRUE(session.OpenServerAny(kServer, "LOCALHOST", kPort));
        ASSERT_TRUE(c.login(session)) << kez::test::TestServerRoot::Describe(session);
        // Taken while logged in, because the id serves twice below: the new session must differ
        // from it, and the server must no longer list it.
        const int before = session.GetSessionID();
        ASSERT_TRUE(Disconnect(session));
        // The loss may reach the session some time after the disconnect has returned, so the test
        // waits for the count before it looks at IsValid or tries to come back.
        ASSERT_TRUE(kez::test::WaitUntil([&] { return session.Lost() == 1; }));
        EXPECT_FALSE(session.IsValid());

        // Host and server are null, so the session has to find its way back from what it kept of
        // its first open.
        ASSERT_TRUE(session.ReestablishConnection(nullptr, nullptr, CKezDbI::kDefaultNamingServicePort, false))
            << kez::test::TestServerRoot::Describe(session);
        EXPECT_TRUE(session.IsValid());
        EXPECT_STREQ(session.GetUser().GetName(), "jane");
        EXPECT_EQ(session.GetUser().GetID(), kJaneId);
        EXPECT_NE(session.GetSessionID(), before);
        EXPECT_EQ(session.GetActualServerName(), kServer);
        EXPECT_TRUE(Served(session));
        const std::optional<SessionRecord> record = Online(session.GetSessionID());
        // An ASSERT, because the lines below dereference the optional.
        ASSERT_TRUE(record);
        EXPECT_EQ(record->userId, kJaneId);
        EXPECT_EQ(record->appName, "reestablish");
        EXPECT_EQ(record->appVersion, DBVERSION(1, 2, 3, 4, false));
        EXPECT_EQ(record->extraInfo, "detail");
        EXPECT_EQ(record->priority, CKezDbI::ePriorityHigh);
        EXPECT_EQ(record->access, CKezDbI::eAccessReadWrite);
        EXPECT_EQ(record->notificationMask, kReestablishConnectionMask);
        EXPECT_EQ(record->state, kState);
        EXPECT_FALSE(Online(before));

        // The new session's own loss reaches the session too.
        ASSERT_TRUE(Disconnect(session));
        // The count goes from 1 to 2: one for each disconnect, and none for the successful return
        // between them.
        EXPECT_TRUE(kez::test::WaitUntil([&] { return session.Lost() == 2; }));
        EXPECT_FALSE(session.IsValid());
    }
}

TEST_F(ReestablishConnectionTest, WhatCannotOrNeedNotBeReestablished)
{
    struct SCase
    {
        const char* what;
        // Brings the session into the state the case asks of it.
        std::function<bool(CKezDbI&)> prepare;
        const char* host;
        const char* server;
        std::uint16_t port;
        bool answer;
        int error;
        // True in every row: whether answered or refused, none of these calls may replace the
        // session.
        bool sameSession;
        bool valid;
    };
    const auto login = [](CKezDbI& s) {
        return s.OpenServerAny(kServer, "LOCALHOST", kPort) && s.Login("jane", kUserPassword);
    };
    const int kNotActive = EngineError::errSessionNotActive;
    const int kRefused = EngineError::errInvalidArgument;
    // The rows form three groups. A valid session asked for its own server answers true and sets
    // no error; "localhost" against the "LOCALHOST" it was opened with shows that the host's
    // letter case does not count. A session without a login is refused as not active. A valid
    // session asked for another server, host or port is refused as an invalid argument and stays
    // valid.
    const std::vector<SCase> cases = {
        {"valid", login, nullptr, nullptr, CKezDbI::kDefaultNamingServicePort, true, 0, true, true},
        {"valid, named by its own host and server", login, "localhost", kServer, kPort, true, 0, true, true},
        {"never opened", [](CKezDbI&) { return true; }, nullptr, nullptr, kPort, false, kNotActive, true, false},
        {"opened, never logged in", [](CKezDbI& s) { return s.OpenServerAny(kServer, "LOCALHOST", kPort); }, nullptr,
         nullptr, kPort, false, kNotActive, true, false},
        {"logged out", [&](CKezDbI& s) { return login(s) && s.Logout(); }, nullptr, nullptr, kPort, false, kNotActive,
         true, false},
        {"another server", login, nullptr, "Elsewhere", kPort, false, kRefused, true, true},
        {"another naming service", login, "OTHER.HOST", nullptr, kPort, false, kRefused, true, true},
        {"another port", login, "LOCALHOST", nullptr, kPort + 1, false, kRefused, true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CountingSession session;
        ASSERT_TRUE(c.prepare(session)) << kez::test::TestServerRoot::Describe(session);
        const int before = session.GetSessionID();
        // Cleared after prepare, so that the code compared below comes from ReestablishConnection;
        // the rows that succeed expect 0.
        session.ClearLastError();
        EXPECT_EQ(session.ReestablishConnection(c.host, c.server, c.port, false), c.answer);
        EXPECT_EQ(session.GetLastError(), c.error);
        EXPECT_EQ(session.GetSessionID() == before, c.sameSession);
        EXPECT_EQ(session.IsValid(), c.valid);
    }
}

// The password is changed on the server while the session is still logged in, so the one it logged
// in with no longer fits when it tries to return.
TEST_F(ReestablishConnectionTest, AFailedLoginLeavesTheSessionAsItWas)
{
    CountingSession session;
    ASSERT_TRUE(session.OpenServerAny(kServer, "LOCALHOST", kPort));
    ASSERT_TRUE(session.Login("jane", kUserPassword));
    const int before = session.GetSessionID();
    std::shared_ptr<IServerEngine> engine;
    SessionId admin = 0;
    ASSERT_TRUE(m_admin.GetEngineSession(engine, admin));
    DBERROR error;
    ASSERT_TRUE(engine->SetUserPassword(admin, kJaneId, "changed meanwhile", {}, error)) << error.GetText();
    // The disconnect follows the password change; the other way round, the session could be
    // brought back with the old password still in force.
    ASSERT_TRUE(Disconnect(session));
    ASSERT_TRUE(kez::test::WaitUntil([&] { return session.Lost() == 1; }));

    EXPECT_FALSE(session.ReestablishConnection());
    EXPECT_EQ(session.GetLastError(), EngineError::errCantLogin);
    // The session keeps the id of its lost login, although the attempt to replace it has failed.
    EXPECT_EQ(session.GetSessionID(), before);
    EXPECT_FALSE(session.IsValid());
    EXPECT_EQ(session.Lost(), 1) << "the session tried and given up is no loss of its own";
}

// The server of a naming service on the network, whose serve stops and comes back.
class ReestablishLostConnectionTest : public ::testing::Test
{
protected:
    static constexpr const char* kNamingService = "REESTABLISH.TEST";
    static constexpr auto kFirst = kez::test::CFailoverServices::eFirst;

    void SetUp() override
    {
        std::string problem;
        // The server is created before the services start, and a failure of either step ends SetUp
        // with its text.
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(kServer, problem)) << problem;
        ASSERT_TRUE(m_services.Start(kNamingService, problem)) << problem;
    }

    // Declared before m_services, so it is destroyed after it: the services are gone before the
    // root they were started over.
    kez::test::TestServerRoot m_root{"reestablish"};
    kez::test::CFailoverServices m_services;
};

TEST_F(ReestablishLostConnectionTest, ASessionWhoseServeCameBackIsLoggedInAgainOverANewConnection)
{
    // No fail-safe time-out: the session does not move to the other serve on its own.
    CountingSession session;
    ASSERT_TRUE(session.OpenServerAny(kServer, kNamingService, kPort)) << kez::test::TestServerRoot::Describe(session);
    ASSERT_TRUE(session.Login("Administrator", kAdminPassword));

    m_services.Stop(kFirst);
    ASSERT_TRUE(kez::test::WaitUntil([&] { return session.Lost() == 1; }));
    EXPECT_FALSE(session.IsValid());
    // The first attempt is made while the serve is stopped. It has to fail without spoiling the
    // later one, which uses the same session object and the same default arguments.
    EXPECT_FALSE(session.ReestablishConnection()) << "its serve is gone";
    EXPECT_EQ(session.GetLastError(), EngineError::errNamingServiceUnreachable);
    EXPECT_FALSE(session.IsValid());

    std::string problem;
    ASSERT_TRUE(m_services.Restart(kFirst, problem)) << problem;
    ASSERT_TRUE(session.ReestablishConnection()) << kez::test::TestServerRoot::Describe(session);
    EXPECT_TRUE(session.IsValid());
    EXPECT_STREQ(session.GetUser().GetName(), "Administrator");
    EXPECT_EQ(session.GetActualNameServerName(), kNamingService);
    EXPECT_EQ(session.GetActualPortNumber(), kPort);
    EXPECT_TRUE(Served(session));
    // Still 1: neither the failed attempt nor the successful one counts as a further loss.
    EXPECT_EQ(session.Lost(), 1);
}

} // namespace
