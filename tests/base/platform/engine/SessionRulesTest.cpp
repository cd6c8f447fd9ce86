// The engine's rules for logins and the session list: the session limit, who sees whose
// details, and a shutdown that keeps every committed change.

#include "base/platform/engine/core/Notification.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/SessionLimits.h"
#include "support/EngineFixture.h"
#include "support/EventRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace kez::engine;
using namespace std::chrono_literals;
using DBERROR = CVDBConstants::DBERROR;
using kez::test::TestServerRoot;

namespace {

// SetUp gives jane this password. The first test also compares against it to tell a refusal by the
// limit from a refusal for a wrong password.
constexpr const char* kSessionRulesUserPassword = "user secret";

// What a session hears, in order: "message <sender>: <text>" and "lost".
class EventSink : public INotificationSink
{
public:
    // Change notifications are dropped, so a test can compare the whole recorded list without
    // entries for data changes.
    void OnChanged(std::int16_t, int, std::uint32_t) override {}
    void OnMessage(const std::string& text, const std::string& sender, bool fromServer) override
    {
        // Server messages get their own prefix: text "Bye" from sender "Server" is recorded as
        // "server Server: Bye", while the same text from a user's session starts with "message ".
        m_events.Add((fromServer ? "server " : "message ") + sender + ": " + text);
    }
    void OnConnectionLost() override { m_events.Add("lost"); }

    // Waits for the event instead of assuming it has arrived by the time the engine call returns.
    // The timeout keeps a missing event from hanging the test run.
    bool WaitForLost(std::chrono::milliseconds timeout = 10s) { return m_events.WaitFor("lost", timeout); }
    std::vector<std::string> Events() const { return m_events.Events(); }

private:
    kez::test::EventRecorder m_events;
};

// Each test starts with the administrator's session m_admin and a second user, jane, so every
// count of sessions has to include m_admin.
class SessionRulesTest : public kez::test::EngineFixture
{
protected:
    SessionRulesTest() : EngineFixture("Rules") {}

    void SetUp() override
    {
        // The base set-up has to run first, because AddUser below needs the running engine and
        // m_admin.
        EngineFixture::SetUp();
        DBERROR error;
        int id = 0;
        ASSERT_TRUE(
            Engine().AddUser(m_admin, {0, "jane", "Jane Doe", 0, 2, {}, true}, kSessionRulesUserPassword, id, error))
            << TestServerRoot::Describe(error);
    }

    // Opens a session without logging in. It returns a value, so it can only use EXPECT: the
    // ASSERT macros need a void function. After a failure the test therefore carries on with
    // whatever id it got.
    SessionId Open(const std::string& appName = "rules test", std::uint32_t mask = 0)
    {
        SessionOpenRequest request;
        request.appName = appName;
        request.notificationMask = mask;
        SessionId session = 0;
        DBERROR error;
        EXPECT_TRUE(Engine().OpenSession(request, session, error)) << TestServerRoot::Describe(error);
        return session;
    }

    // Leaves the verdict to the caller, because several tests expect the login to fail and then
    // look at the error.
    bool Login(SessionId session, const std::string& user, const std::string& password, DBERROR& error)
    {
        UserRecord record;
        return Engine().Login(session, user, password, record, error);
    }

    // The mask is handed over when the session opens, before the login, so a test that wants
    // notifications has to pass it here.
    SessionId LoggedIn(const std::string& user, const std::string& password, std::uint32_t mask = 0)
    {
        const SessionId session = Open("rules test", mask);
        DBERROR error;
        EXPECT_TRUE(Login(session, user, password, error)) << TestServerRoot::Describe(error);
        return session;
    }

    // A failed ASSERT only leaves this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
    // to stop the test as well.
    void SetLimit(int limit)
    {
        DBERROR error;
        ASSERT_TRUE(Engine().SetSessionLimit(m_admin, limit, error)) << TestServerRoot::Describe(error);
    }
};

TEST_F(SessionRulesTest, DeployAgentsOnlyAdmitsTheDeployAgentsApplicationAlone)
{
    ASSERT_NO_FATAL_FAILURE(SetLimit(SessionLimits::kDeployAgentsOnly));
    struct SCase
    {
        const char* appName;
        const char* password;
        bool admitted;
    };
    // The cases below keep plain pointers into this string, so it has to outlive the loop.
    const std::string agent(kDeployAgentApplication);
    for (const SCase& c :
         {SCase{agent.c_str(), kSessionRulesUserPassword, true},
          SCase{"Kez QZ Manager", kSessionRulesUserPassword, false},
          SCase{"kez qz deploy", kSessionRulesUserPassword, false}, SCase{"", kSessionRulesUserPassword, false},
          // The name is a claim only: the password is checked all the same.
          SCase{agent.c_str(), "wrong", false}}) {
        SCOPED_TRACE(std::string(c.appName) + " / " + c.password);
        const SessionId session = Open(c.appName);
        DBERROR error;
        EXPECT_EQ(Login(session, "jane", c.password, error), c.admitted) << TestServerRoot::Describe(error);
        // The wrong password case is left out here: it only has to be refused, whichever error is
        // given. Both passwords are compared as strings, since comparing the pointers would not
        // compare the text.
        if (!c.admitted && std::string(c.password) == kSessionRulesUserPassword) {
            EXPECT_EQ(error.GetCode(), EngineError::errCantLogin);
            EXPECT_NE(std::string(error.GetText()).find("no new sessions allowed"), std::string::npos)
                << error.GetText();
        }
        Engine().CloseSession(session, true);
    }
    // An application name announced after the session opened counts as well.
    const SessionId late = Open("something else");
    DBERROR error;
    // The name has to be announced before the login, which is where the limit is applied. This
    // session opened under a name that would be refused.
    ASSERT_TRUE(Engine().SetAppInfo(late, agent, DBVERSION(), "", error)) << TestServerRoot::Describe(error);
    EXPECT_TRUE(Login(late, "jane", kSessionRulesUserPassword, error)) << TestServerRoot::Describe(error);
}

TEST_F(SessionRulesTest, ALimitBelowTheSessionsOnlineOnlyRefusesNewLogins)
{
    // Both logins have to come before the limit is set. With m_admin that makes three logged-in
    // sessions against a limit of 1.
    const SessionId first = LoggedIn("jane", kSessionRulesUserPassword);
    const SessionId second = LoggedIn("Administrator", kAdminPassword);
    ASSERT_NO_FATAL_FAILURE(SetLimit(1));

    // Nobody is disconnected: each session works on, the administrator who set it included.
    for (const SessionId session : {m_admin, first, second}) {
        SCOPED_TRACE(session);
        EXPECT_TRUE(Engine().IsSessionActive(session));
        std::vector<UserRecord> users;
        DBERROR error;
        // A real request shows that the session still works, beyond merely being reported as
        // active.
        EXPECT_TRUE(Engine().GetUsers(session, users, error)) << TestServerRoot::Describe(error);
    }
    std::vector<SessionRecord> sessions;
    DBERROR error;
    ASSERT_TRUE(Engine().ListSessions(m_admin, sessions, error)) << TestServerRoot::Describe(error);
    // A userId of 0 marks a session that has not logged in. The three counted are m_admin, first
    // and second.
    EXPECT_EQ(std::count_if(sessions.begin(), sessions.end(), [](const SessionRecord& s) { return s.userId != 0; }), 3);

    // Opening succeeds even above the limit; only the login is refused. The session stays open and
    // is used again below.
    const SessionId refused = Open();
    EXPECT_FALSE(Login(refused, "jane", kSessionRulesUserPassword, error));
    EXPECT_NE(std::string(error.GetText()).find("no new sessions allowed"), std::string::npos) << error.GetText();
    // The administrator can lift it again; then the login goes through.
    ASSERT_NO_FATAL_FAILURE(SetLimit(SessionLimits::kSystemDefault));
    EXPECT_TRUE(Login(refused, "jane", kSessionRulesUserPassword, error)) << TestServerRoot::Describe(error);
}

TEST_F(SessionRulesTest, OnlyAdministratorsSeeTheDetailsOfOtherUsersSessions)
{
    const SessionId jane = LoggedIn("jane", kSessionRulesUserPassword);
    const SessionId janeAgain = LoggedIn("jane", kSessionRulesUserPassword);
    const SessionId anonymous = Open("anonymous app");

    struct SCase
    {
        const char* who;
        SessionId caller;
        // Jane's list holds both of her sessions, because details are shown per user. The
        // anonymous session has no user to match and sees only its own.
        std::vector<SessionId> detailed; // the sessions listed with their details
    };
    const SCase cases[] = {
        {"administrator", m_admin, {m_admin, jane, janeAgain, anonymous}},
        {"user", jane, {jane, janeAgain}},
        {"not logged in", anonymous, {anonymous}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.who);
        std::vector<SessionRecord> sessions;
        DBERROR error;
        ASSERT_TRUE(Engine().ListSessions(c.caller, sessions, error)) << TestServerRoot::Describe(error);
        // Everybody sees every session and who it is.
        ASSERT_EQ(sessions.size(), 4u);
        for (const SessionRecord& record : sessions) {
            SCOPED_TRACE(record.id);
            const bool detailed = std::find(c.detailed.begin(), c.detailed.end(), record.id) != c.detailed.end();
            // The user id is checked for every caller, detailed or not: 0 without a login, 1 for
            // the administrator, 2 for jane.
            EXPECT_EQ(record.userId, record.id == anonymous ? 0 : record.id == m_admin ? 1 : 2);
            // Comparing with the flag checks both directions: details must be present where
            // allowed and blank elsewhere.
            EXPECT_EQ(!record.appName.empty(), detailed) << record.appName;
            EXPECT_EQ(record.lastActivity != 0, detailed);
            EXPECT_EQ(!record.address.empty(), detailed) << record.address;
            // Open sets no host or process id, so these fields are only checked where they must be
            // hidden.
            if (!detailed) {
                EXPECT_TRUE(record.host.empty()) << record.host;
                EXPECT_EQ(record.processId, 0);
                EXPECT_EQ(record.notificationMask, 0u);
            }
        }
    }
}

TEST_F(SessionRulesTest, OnlyAdministratorsShutTheServerDown)
{
    const SessionId jane = LoggedIn("jane", kSessionRulesUserPassword);
    const SessionId anonymous = Open();
    for (const SessionId caller : {jane, anonymous}) {
        SCOPED_TRACE(caller);
        DBERROR error;
        EXPECT_FALSE(Engine().Shutdown(caller, error));
        EXPECT_EQ(error.GetCode(), EngineError::errAccessDenied) << TestServerRoot::Describe(error);
    }
    // A refused shutdown must leave every session running, including those of the callers.
    for (const SessionId session : {m_admin, jane, anonymous})
        EXPECT_TRUE(Engine().IsSessionActive(session)) << session;
}

TEST_F(SessionRulesTest, AShutdownTellsEverySessionAndKeepsWhatWasCommitted)
{
    EventSink janeSink;
    EventSink anonymousSink;
    // One session is logged in and one is not, and both ask for server messages, so the warning is
    // shown to reach sessions without a user too.
    const SessionId jane = LoggedIn("jane", kSessionRulesUserPassword, CVDBConstants::eReceiveServerMsg);
    const SessionId anonymous = Open("anonymous app", CVDBConstants::eReceiveServerMsg);
    // The sinks have to be subscribed before the shutdown to hear it, and they stay alive until
    // they are unsubscribed below.
    Engine().Subscribe(jane, &janeSink);
    Engine().Subscribe(anonymous, &anonymousSink);

    // Committed just before the shutdown.
    DBERROR error;
    std::int16_t keyword = 0;
    ASSERT_TRUE(Engine().AddKeyword(jane, "Committed at the last moment", keyword, error))
        << TestServerRoot::Describe(error);
    ASSERT_TRUE(Engine().Shutdown(m_admin, error)) << TestServerRoot::Describe(error);
    for (EventSink* sink : {&janeSink, &anonymousSink}) {
        // "lost" is expected last, so waiting for it first means the warning is already recorded
        // when the list is compared.
        ASSERT_TRUE(sink->WaitForLost());
        // The exact comparison also checks the order and that the warning comes only once.
        EXPECT_EQ(sink->Events(), (std::vector<std::string>{"server Server: Server shutdown in progress!!!", "lost"}));
    }
    Engine().Unsubscribe(jane);
    Engine().Unsubscribe(anonymous);
    // The administrator's own session ends too, although it asked for the shutdown.
    for (const SessionId session : {m_admin, jane, anonymous})
        EXPECT_FALSE(Engine().IsSessionActive(session)) << session;

    // The server opens again with the change.
    m_engine.reset();
    // The old sessions are gone, so a new administrator login is needed before m_admin can be used
    // again.
    ASSERT_NO_FATAL_FAILURE(ConnectAsAdministrator());
    KeywordRecord found;
    ASSERT_TRUE(Engine().FindKeyword(m_admin, "Committed at the last moment", found, error))
        << TestServerRoot::Describe(error);
    // The keyword must come back under the id it was given before the restart, not just under its
    // name.
    EXPECT_EQ(found.id, keyword);
}

} // namespace
