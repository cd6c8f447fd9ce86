/*
 * Checks the life of a CKezDbI session on a server made for each test: opening, login and logout,
 * error details, settings, the list of online sessions, callbacks, and the user, group, keyword
 * and type tables. A session is first opened, which is enough for reading many things and for
 * opening further sessions from it, and then logged in, which writing needs. SetUp leaves a server
 * with the Administrator as user 1 and jane as user 2, and the tests count on these ids. Callbacks
 * come in on another thread, so RecordingSession stores them under a mutex for the test to wait
 * on.
 */
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBGroupTable.h"
#include "base/platform/kezdbi/VDBKeywordTable.h"
#include "base/platform/kezdbi/VDBUserTable.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using kez::engine::EngineSettings;
using kez::engine::IServerEngine;
using kez::engine::ServerConnector;
using kez::engine::SessionId;
using kez::engine::SessionRecord;
using DBERROR = CVDBConstants::DBERROR;
using Detail = CVDBConstants::DBERROR::Detail;

namespace {

using kez::test::kAdminPassword;
using kez::test::kPort;

constexpr const char* kKezDbISessionServer = "Studio";
constexpr const char* kUserPassword = "jane's secret";
// The login connection's mask: messages, user, group, keyword and type changes, current layout.
constexpr std::uint32_t kLoginMask = 0x43F;

// Gives the code, the four detail numbers and the text in one line, for example -32706 [0,1,1,2]
// followed by the text after a wrong password.
std::string Describe(const CKezDbI& session)
{
    const DBERROR error = session.GetLastErrorDetail();
    return std::to_string(error.GetCode()) + " [" + std::to_string(error[1]) + "," + std::to_string(error[2]) + "," +
           std::to_string(error[3]) + "," + std::to_string(error[4]) + "] " + error.GetText();
}

// A session that records its callbacks; OnChanged can be held up to show that destruction
// waits for it.
class RecordingSession : public CKezDbI
{
public:
    struct SChange
    {
        // For a login this is the id of the user and for a keyword change that of the keyword;
        // which of them it is depends on kind, 16 or 18 in these tests.
        short id;
        int kind;
        unsigned flags;
        // Compares all three fields, which is what std::find in WaitFor relies on.
        bool operator==(const SChange&) const = default;
    };

    explicit RecordingSession(std::uint32_t mask)
        : CKezDbI(nullptr, nullptr, 0, ePriorityHigh, eAccessReadWrite, static_cast<eReceiveNotification>(mask))
    {
    }
    // Callbacks have to end here, while the overrides and the members they use still exist. By the
    // time the base destructor runs, the mutex and the vector are already gone.
    ~RecordingSession() override { EndCallbacks(); }

    // Looks through everything recorded since the session was made and removes nothing, so a
    // change that came before the call counts too. With a timeout of 0 it just looks at what is
    // there now.
    bool WaitFor(const SChange& change, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock lock(m_mutex);
        return m_signal.wait_for(
            lock, timeout, [&] { return std::find(m_changes.begin(), m_changes.end(), change) != m_changes.end(); });
    }
    bool WaitForLost(std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock lock(m_mutex);
        // The predicate is tested before waiting, so a loss that was reported earlier is not
        // missed.
        return m_signal.wait_for(lock, timeout, [&] { return m_lost; });
    }

    // Read on the callback's thread without the mutex, so it has to be set before anything can
    // trigger a callback.
    std::function<void()> m_hold;

protected:
    void OnChanged(short id, int kind, unsigned flags) override
    {
        // Called before the mutex is taken, so a callback that is held up does not block a test in
        // WaitFor.
        if (m_hold)
            m_hold();
        {
            std::lock_guard lock(m_mutex);
            m_changes.push_back({id, kind, flags});
        }
        // Notified after the mutex is released, so the woken thread can take it at once.
        m_signal.notify_all();
    }
    void OnConnectionLost() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_lost = true;
        }
        m_signal.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::vector<SChange> m_changes;
    bool m_lost = false;
};

// Each test gets a server of its own, so users, keywords and types added by one are not seen by
// the next.
class KezDbISessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root.emplace("naming", SessionExpiry());
        DBERROR error;
        ASSERT_TRUE(ServerConnector::CreateServer({"LOCALHOST", kKezDbISessionServer, kPort, kAdminPassword}, error))
            << error.GetText();

        // "jane" (id 2) in group "Users" (2), made through the engine until the user table exists.
        CKezDbI admin;
        // This session ends with SetUp, so it is not among the online sessions that a test looks
        // at.
        ASSERT_TRUE(admin.OpenServerAny(kKezDbISessionServer, "LOCALHOST", kPort)) << Describe(admin);
        ASSERT_TRUE(admin.Login("Administrator", kAdminPassword)) << Describe(admin);
        std::shared_ptr<IServerEngine> engine;
        SessionId session = 0;
        ASSERT_TRUE(admin.GetEngineSession(engine, session));
        int id = 0;
        // The leading 0 leaves the id to the server. The Administrator has 1, so jane gets 2, the
        // number used for her in logins, passwords and callbacks.
        ASSERT_TRUE(engine->AddUser(session, {0, "jane", "Jane Doe", 0, 2, {}, true}, kUserPassword, id, error));
    }
    // Called from SetUp and not from a constructor, where a derived fixture's override would not
    // be reached yet.
    virtual std::chrono::milliseconds SessionExpiry() const { return kez::test::kSessionExpiry; }

    // Asks through the engine of the given session, which has to be open but need not be logged
    // in. A failed request fails the test and returns what was filled in until then.
    static std::vector<SessionRecord> OnlineSessions(const CKezDbI& session)
    {
        std::shared_ptr<IServerEngine> engine;
        SessionId id = 0;
        std::vector<SessionRecord> sessions;
        DBERROR error;
        EXPECT_TRUE(session.GetEngineSession(engine, id));
        // The check for engine comes first, so a session that is not open gives a failed
        // expectation and not a null pointer access.
        EXPECT_TRUE(engine && engine->ListSessions(id, sessions, error)) << error.GetText();
        return sessions;
    }

    // Empty when the session is not in the list, so a test can check presence and absence with the
    // same call.
    static std::optional<SessionRecord> FindOnline(const CKezDbI& watcher, int sessionId)
    {
        for (const SessionRecord& record : OnlineSessions(watcher)) {
            if (record.id == sessionId)
                return record;
        }
        return std::nullopt;
    }

    // Made in SetUp, since a derived fixture chooses the expiry.
    std::optional<kez::test::TestServerRoot> m_root;
};

TEST_F(KezDbISessionTest, OpenAndLoginReportTheConsolesErrorCodes)
{
    struct SCase
    {
        const char* what;
        const char* namingService;
        const char* server;
        std::uint16_t port;
        int openCode; // 0: opens
        std::string user;
        std::string password;
        int loginCode; // 0: logs in
        Detail detail;
    };
    // Shaped like a stored password, this text is expected to give the same code and detail as a
    // wrong guess: what is stored cannot be used to log in.
    const std::string storedForm = "@@" + std::string(192, 'c');
    // The last detail number tells the two login failures apart: 2 for a known user with a wrong
    // password, 1 for a name the server does not know. The code is -32706 for both.
    const std::vector<SCase> cases = {
        {"administrator", "LOCALHOST", kKezDbISessionServer, kPort, 0, "Administrator", kAdminPassword, 0, {}},
        {"user through 127.0.0.1", "127.0.0.1", kKezDbISessionServer, kPort, 0, "jane", kUserPassword, 0, {}},
        {"wrong password", "LOCALHOST", kKezDbISessionServer, kPort, 0, "jane", "guess", -32706, {0, 1, 1, 2}},
        {"stored form of the right password",
         "LOCALHOST",
         kKezDbISessionServer,
         kPort,
         0,
         "jane",
         storedForm,
         -32706,
         {0, 1, 1, 2}},
        {"unknown user", "LOCALHOST", kKezDbISessionServer, kPort, 0, "joe", kUserPassword, -32706, {0, 1, 1, 1}},
        {"unknown server", "LOCALHOST", "Nowhere", kPort, -32703, {}, {}, 0, {}},
        {"missing naming service", "FARAWAY", kKezDbISessionServer, kPort, -32662, {}, {}, 0, {}},
        {"the computer's own name is no alias", "KEZ-TEST-MACHINE", kKezDbISessionServer, kPort, -32662, {}, {}, 0, {}},
        {"port of another server", "LOCALHOST", kKezDbISessionServer, 19397, -32703, {}, {}, 0, {}},
        {"no port", "LOCALHOST", kKezDbISessionServer, 0, -32765, {}, {}, 0, {}},
        {"no server name", "LOCALHOST", "", kPort, -32765, {}, {}, 0, {}},
        {"no naming service", "", kKezDbISessionServer, kPort, -32765, {}, {}, 0, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CKezDbI session;
        const bool opened = session.OpenServerAny(c.server, c.namingService, c.port);
        // Fatal, because the steps after it would log in on a session in a state the case does not
        // expect.
        ASSERT_EQ(opened, c.openCode == 0) << Describe(session);
        if (!opened) {
            EXPECT_EQ(session.GetLastError(), c.openCode) << Describe(session);
            EXPECT_FALSE(session.GetLastErrorStr().empty());
            EXPECT_FALSE(session.IsOpen());
            // Cases that do not open carry no user or password, so there is no login to try.
            continue;
        }
        const bool loggedIn = session.Login(c.user.c_str(), c.password.c_str(), false);
        EXPECT_EQ(loggedIn, c.loginCode == 0) << Describe(session);
        // IsValid follows the login and not the connection: after a refused login the session is
        // open but not valid.
        EXPECT_EQ(session.IsValid(), loggedIn);
        if (loggedIn) {
            EXPECT_STREQ(session.GetUser().GetName(), c.user.c_str());
        } else {
            EXPECT_EQ(session.GetLastError(), c.loginCode);
            EXPECT_EQ(session.GetLastErrorDetail().GetDetail(), c.detail) << Describe(session);
            EXPECT_FALSE(session.GetUser().IsValid());
        }
    }
}

TEST_F(KezDbISessionTest, LoginByIdLogoutAndLoginAgain)
{
    CKezDbI session;
    EXPECT_FALSE(session.Login(1, kAdminPassword));
    // 54 is the answer when a session that is not open is used; the tests for pool sessions and
    // for the directory tables expect it too.
    EXPECT_EQ(session.GetLastError(), 54);

    ASSERT_TRUE(session.OpenServerAny(kKezDbISessionServer, "LOCALHOST", kPort));
    // An open session refuses to be opened again, and the refusal leaves the first connection
    // usable for the login below.
    EXPECT_FALSE(session.OpenServerAny(kKezDbISessionServer, "LOCALHOST", kPort));
    EXPECT_EQ(session.GetLastError(), -32765);
    EXPECT_FALSE(session.IsValid());
    ASSERT_TRUE(session.Login(2, kUserPassword)) << Describe(session);
    const CVDBUser& user = session.GetUser();
    EXPECT_EQ(user.GetID(), 2);
    EXPECT_STREQ(user.GetName(), "jane");
    EXPECT_STREQ(user.GetFullName(), "Jane Doe");
    EXPECT_EQ(user.GetGroupID(), 2);
    EXPECT_STREQ(user.GetGroupName(), "Users");
    EXPECT_TRUE(user.IsActive());

    // A session that is logged in takes no second login, not even for the same user; a logout has
    // to come first.
    EXPECT_FALSE(session.Login("jane", kUserPassword));
    EXPECT_EQ(session.GetLastError(), -32753);
    ASSERT_TRUE(session.Logout());
    EXPECT_FALSE(session.IsValid());
    EXPECT_FALSE(session.GetUser().IsValid());
    // Logging out twice is an error, but the connection itself stays open, which makes the new
    // login below possible.
    EXPECT_FALSE(session.Logout());
    EXPECT_EQ(session.GetLastError(), -32705);
    // Logging the same connection in again, as the login dialog does with a previous session.
    EXPECT_TRUE(session.Login("Administrator", kAdminPassword)) << Describe(session);
    EXPECT_TRUE(session.IsValid());
}

TEST_F(KezDbISessionTest, LastErrorStaysUntilClearedAndGivesItsDetailByKind)
{
    CKezDbI session;
    ASSERT_TRUE(session.OpenServerAny(kKezDbISessionServer, "LOCALHOST", kPort));
    EXPECT_EQ(session.GetLastError(), 0);
    ASSERT_FALSE(session.Login("jane", "guess"));
    // Kinds 1 to 4 give the detail numbers in order, here 0, 1, 1, 2 for the wrong password. Kinds
    // 0 and 5 lie outside and give 0.
    for (const auto& [kind, value] : std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {3, 1}, {4, 2}, {0, 0}, {5, 0}})
        EXPECT_EQ(session.GetLastError(kind), value) << kind;
    // A successful call leaves the record; callers clear it when they need to.
    ASSERT_TRUE(session.Login("jane", kUserPassword));
    EXPECT_EQ(session.GetLastError(), -32706);
    session.ClearLastError();
    EXPECT_EQ(session.GetLastError(), 0);
    EXPECT_TRUE(session.GetLastErrorStr().empty());
}

TEST_F(KezDbISessionTest, IdentityAndVersions)
{
    // A session that was never opened answers with neutral values, 0 or empty, so callers can ask
    // without checking first.
    CKezDbI closed;
    EXPECT_EQ(closed.GetServerType(), CKezDbI::eServerTypeNone);
    EXPECT_TRUE(closed.GetServerVersion(false).IsEmpty());
    EXPECT_EQ(closed.GetSessionID(), 0);
    EXPECT_EQ(closed.Session(), 0u);
    EXPECT_EQ(closed.GetActualPortNumber(), 0u);
    EXPECT_FALSE(closed.IsNameServer("LOCALHOST"));

    CKezDbI session;
    ASSERT_TRUE(session.OpenServerAny(kKezDbISessionServer, "LOCALHOST", kPort));
    // Before login, as the login dialog reads them.
    EXPECT_EQ(session.GetServerType(), CKezDbI::eServerTypeStandard);
    EXPECT_FALSE(session.GetClientVersion(false, false).IsEmpty());
    EXPECT_NE(session.GetSessionID(), 0);
    EXPECT_NE(session.Session(), 0u);
    EXPECT_EQ(session.GetActualServerName(), kKezDbISessionServer);
    EXPECT_EQ(session.GetActualNameServerName(), "LOCALHOST");
    EXPECT_EQ(session.GetActualPortNumber(), unsigned{kPort});
    // The name is matched without regard to case, and the loopback address counts as the same
    // naming service.
    for (const char* alias : {"LOCALHOST", "localhost", "127.0.0.1"})
        EXPECT_TRUE(session.IsNameServer(alias)) << alias;
    EXPECT_FALSE(session.IsNameServer("OTHER"));
    EXPECT_FALSE(session.IsDeployReplicationServer());
    EXPECT_TRUE(session.GetDeployPartnerInfo().host.empty());

    // Every version the console compares a server with: none may take an old-server path.
    const DBVERSION version = session.GetServerVersion(false);
    for (const DBVERSION& threshold :
         {DBVERSION(2, 1, 0, 0, false), DBVERSION(2, 2, 0, 0, false), DBVERSION(2, 2, 1, 0, false),
          DBVERSION(2, 2, 2, 0, false), DBVERSION(2, 3, 1, 0, false), DBVERSION(2, 4, 1, 0, false)}) {
        EXPECT_FALSE(version < threshold) << threshold.ToString();
    }
    EXPECT_NE(version.ToUnsignedLong(), 0xFFFFFFFFu);
}

// Runs each feature through both forms of the question, that of the open session and the static
// one for a given version. known means that the feature has a first version, built that this
// server supports it; the numbers 3 and 99 are neither.
TEST_F(KezDbISessionTest, SupportsAnswersOnlyForFeaturesThatAreBuilt)
{
    CKezDbI session;
    ASSERT_TRUE(session.OpenServerAny(kKezDbISessionServer, "LOCALHOST", kPort));
    struct SCase
    {
        CKezDbI::EFeature feature;
        bool known;
        bool built;
    };
    const std::vector<SCase> cases = {
        {CKezDbI::eFeatureDeployTaskTarget, true, true},
        {CKezDbI::eFeatureEnhancedLogging, true, true},
        {CKezDbI::eFeatureAddons, true, true},
        {CKezDbI::eFeatureVRStudioSetups, true, true},
        {CKezDbI::eFeatureFreeTextSearch, true, true},
        {CKezDbI::eFeatureMultiTypeSearch, true, true},
        {CKezDbI::eFeatureOriginalFileChecksum, true, true},
        {CKezDbI::eFeatureExpirationDate, true, true},
        {CKezDbI::eFeatureServerTypeExclusion, true, true},
        {CKezDbI::eFeatureCheckServer, true, true},
        {CKezDbI::eFeatureServerChecksum, true, true},
        {CKezDbI::eFeatureSessionTransactionCount, true, true},
        {CKezDbI::eFeatureSessionCommands, true, true},
        {CKezDbI::eFeatureMonitorSessions, true, true},
        {CKezDbI::eFeatureTavik, true, true},
        {static_cast<CKezDbI::EFeature>(3), false, false},
        {static_cast<CKezDbI::EFeature>(99), false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.feature));
        CKezDbI::CSupportInfo info;
        EXPECT_EQ(session.Supports(c.feature, &info), c.built);
        EXPECT_EQ(session.Supports(c.feature, true, nullptr), c.built);
        // Filled in even though the answer for an empty version is false, so a caller can still
        // name the version that is needed.
        CKezDbI::CSupportInfo first;
        // An empty version supports nothing.
        EXPECT_FALSE(CKezDbI::Supports(DBVERSION(), c.feature, &first));
        EXPECT_EQ(first.GetFirstVersion().IsEmpty(), !c.known);
        if (c.known) {
            // The first version is one the server reaches, so a built feature will be supported.
            EXPECT_FALSE(session.GetServerVersion(false) < first.GetFirstVersion());
        }
    }
}

TEST_F(KezDbISessionTest, TimeOutsRefuseZero)
{
    EXPECT_EQ(CKezDbI::init(30, 15), 0);
    // A refused 0 must not change the value, so 30 from init has to be still there.
    EXPECT_FALSE(CKezDbI::SetGlobalTimeout(0));
    EXPECT_FALSE(CKezDbI::SetOpenServerTimeout(0));
    EXPECT_EQ(CKezDbI::GetGlobalTimeout(), 30u);
    EXPECT_TRUE(CKezDbI::SetGlobalTimeout(45));
    EXPECT_TRUE(CKezDbI::SetOpenServerTimeout(20));
    EXPECT_EQ(CKezDbI::GetGlobalTimeout(), 45u);
    EXPECT_EQ(CKezDbI::GetOpenServerTimeout(), 20u);
    // The time-out also reaches the engine's connector, where 45 becomes a busy time-out of 45
    // seconds.
    EXPECT_EQ(ServerConnector::GetSettings().busyTimeout, 45s);
    // The time-outs are static and shared by the whole process, so they are put back before the
    // next test; the global one is 30 again.
    CKezDbI::fini();
    EXPECT_EQ(CKezDbI::GetGlobalTimeout(), 30u);
}

TEST_F(KezDbISessionTest, SettingsAndTheirCopies)
{
    // The settings are made before the session is opened, so they have to be kept in the session
    // and handed to the server on opening.
    CKezDbI login(nullptr, nullptr, 0, CKezDbI::ePrioritySystemAdministrator, CKezDbI::eAccessReadWrite,
                  static_cast<CKezDbI::eReceiveNotification>(kLoginMask), true, 15000, 1000);
    login.SetAppInfo("Kez QZ Manager", DBVERSION(3, 1, 0, 7, false), "extra");
    login.SetSessionState(0x10);
    login.LockOnServer(true);
    EXPECT_EQ(login.GetSessionPriority(), 2048u);
    EXPECT_EQ(login.GetSessionAccess(), 2u);
    EXPECT_EQ(login.GetReceiveNotification(), kLoginMask);
    EXPECT_EQ(login.GetFailSafeTimoutInMSecs(), 15000u);
    EXPECT_TRUE(login.SetBufferSize(204800, false));
    EXPECT_EQ(login.GetBufferSize(), 204800u);

    // A copy of an unopened session: what a derived archive session is built from.
    const CKezDbI copy(login);
    EXPECT_EQ(copy.GetSessionPriority(), 2048u);
    EXPECT_EQ(copy.GetReceiveNotification(), kLoginMask);
    EXPECT_EQ(copy.GetFailSafeTimoutInMSecs(), 15000u);
    EXPECT_EQ(copy.GetAppName(), "Kez QZ Manager");
    EXPECT_EQ(copy.GetAppVersion(), DBVERSION(3, 1, 0, 7, false));
    EXPECT_EQ(copy.GetExtraInfo(), "extra");
    EXPECT_EQ(copy.GetSessionState(), 0x10u);
    EXPECT_TRUE(copy.IsLockedOnServer());

    ASSERT_TRUE(login.OpenServerAny(kKezDbISessionServer, "LOCALHOST", kPort));
    // The session finds itself in the online list, which shows that the settings made before
    // opening have reached the server.
    const auto seen = FindOnline(login, login.GetSessionID());
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->appName, "Kez QZ Manager");
    EXPECT_EQ(seen->appVersion, DBVERSION(3, 1, 0, 7, false));
    EXPECT_EQ(seen->priority, 2048u);
    EXPECT_EQ(seen->notificationMask, kLoginMask);
    EXPECT_EQ(seen->state, 0x10u);

    // Renaming an open session (archive import and export do) shows in the list at once.
    login.SetAppInfo("Kez QZ Manager archive import", DBVERSION(3, 1, 0, 7, false), nullptr);
    // On an open session the setters return whether the change went through, and the row read next
    // has to show it without a new login.
    ASSERT_TRUE(login.SetReceiveNotification(0));
    ASSERT_TRUE(login.SetSessionState(0x1000));
    const auto renamed = FindOnline(login, login.GetSessionID());
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->appName, "Kez QZ Manager archive import");
    EXPECT_EQ(renamed->notificationMask, 0u);
    EXPECT_EQ(renamed->state, 0x1000u);

    // A copy of an open session is a new, unopened session.
    const CKezDbI copyOfOpen(login);
    // Settings are copied but the connection is not. Two objects on one session would both end it
    // when they are destroyed.
    EXPECT_FALSE(copyOfOpen.IsOpen());
    EXPECT_EQ(copyOfOpen.GetSessionID(), 0);
}

// Opened at the serve a session of the server tells it runs on, a session is one of its own
// on that server, with its own settings; at a serve the server does not name it is not opened.
TEST_F(KezDbISessionTest, ASessionOpensAtTheServeAnotherOneRunsOn)
{
    CKezDbI login;
    ASSERT_TRUE(login.OpenServerAny(kKezDbISessionServer, "LOCALHOST", kPort)) << Describe(login);
    ASSERT_TRUE(login.Login("jane", kUserPassword)) << Describe(login);

    CKezDbI beside(nullptr, nullptr, 0, CKezDbI::ePrioritySystemAdministrator);
    // The serve is taken from what the running session reports about itself. The two sessions have
    // the same server type, name and port afterwards, but ids of their own.
    ASSERT_TRUE(beside.OpenServerAt(kKezDbISessionServer, "LOCALHOST", kPort, login.GetActualNameServerName().c_str(),
                                    login.GetActualPortNumber()))
        << Describe(beside);
    EXPECT_EQ(beside.GetServerType(), login.GetServerType());
    EXPECT_EQ(beside.GetActualServerName(), kKezDbISessionServer);
    EXPECT_EQ(beside.GetActualNameServerName(), "LOCALHOST");
    EXPECT_EQ(beside.GetActualPortNumber(), unsigned{kPort});
    EXPECT_FALSE(beside.IsRedirected());
    EXPECT_NE(beside.GetSessionID(), login.GetSessionID());
    ASSERT_TRUE(beside.Login("Administrator", kAdminPassword)) << Describe(beside);
    const auto row = FindOnline(beside, beside.GetSessionID());
    ASSERT_TRUE(row);
    // The priority was given to this session's constructor, so the row shows that nothing was
    // taken over from the login session beside it.
    EXPECT_EQ(row->priority, unsigned{CKezDbI::ePrioritySystemAdministrator});
    // Logged in as the Administrator while the other session belongs to jane, so the logins are
    // separate too.
    EXPECT_EQ(row->userId, 1);
    EXPECT_FALSE(beside.OpenServerAt(kKezDbISessionServer, "LOCALHOST", kPort, "LOCALHOST", kPort)) << "open already";

    CKezDbI elsewhere;
    // Server, naming service and port are right and only the serve is one the server does not
    // name, so the refusal must come from that.
    EXPECT_FALSE(elsewhere.OpenServerAt(kKezDbISessionServer, "LOCALHOST", kPort, "192.0.2.1", kPort));
    EXPECT_EQ(elsewhere.GetLastError(), kez::engine::EngineError::errCantOpenRead);
    EXPECT_FALSE(elsewhere.IsOpen());
}

TEST_F(KezDbISessionTest, PoolSessionsOpenFromTheLoginAndSeeEachOtherOnline)
{
    CKezDbI login(nullptr, nullptr, 0, CKezDbI::ePriorityHigh, CKezDbI::eAccessReadWrite,
                  static_cast<CKezDbI::eReceiveNotification>(kLoginMask));
    login.SetAppInfo("Kez QZ Manager", DBVERSION(3, 1, 0, 0, false), nullptr);
    ASSERT_TRUE(login.OpenServerAny(kKezDbISessionServer, "LOCALHOST", kPort));
    ASSERT_TRUE(login.Login("jane", kUserPassword));

    CKezDbI pool;
    pool.SetAppInfo("Kez QZ Manager execute 1", DBVERSION(3, 1, 0, 0, false), nullptr);
    // Neither a null session nor one that is not open can say where to connect, and pool is still
    // unopened after both calls.
    EXPECT_FALSE(pool.openServer(nullptr));
    CKezDbI unopened;
    EXPECT_FALSE(pool.openServer(&unopened));
    EXPECT_EQ(pool.GetLastError(), 54);
    // Takes server, naming service and port from the other session but gets an id of its own. The
    // login does not come along and has to be made separately.
    ASSERT_TRUE(pool.openServer(&login)) << Describe(pool);
    EXPECT_EQ(pool.GetActualServerName(), kKezDbISessionServer);
    EXPECT_EQ(pool.GetActualNameServerName(), "LOCALHOST");
    EXPECT_EQ(pool.GetActualPortNumber(), unsigned{kPort});
    EXPECT_NE(pool.GetSessionID(), login.GetSessionID());
    // Pools log in with the connection's plain password.
    ASSERT_TRUE(pool.Login("jane", kUserPassword)) << Describe(pool);

    // Each of the two has to see both rows, its own and the other's, with the same content.
    for (const CKezDbI* watcher : {&login, &pool}) {
        const auto loginRow = FindOnline(*watcher, login.GetSessionID());
        const auto poolRow = FindOnline(*watcher, pool.GetSessionID());
        ASSERT_TRUE(loginRow && poolRow);
        EXPECT_EQ(loginRow->appName, "Kez QZ Manager");
        EXPECT_EQ(poolRow->appName, "Kez QZ Manager execute 1");
        EXPECT_EQ(loginRow->userId, 2);
        EXPECT_EQ(poolRow->userId, 2);
        // Both sessions live in this test process, so the process id is shared while the session
        // ids differ.
        EXPECT_EQ(poolRow->processId, loginRow->processId);
    }
    // Ending a session takes it off the list; the others stay.
    int goneId = 0;
    {
        // A copy of an open session starts unopened, so it needs openServer before it has an id.
        CKezDbI gone(pool);
        ASSERT_TRUE(gone.openServer(&login));
        // Kept outside the block, because the id is needed after the session has been destroyed.
        goneId = gone.GetSessionID();
        EXPECT_TRUE(FindOnline(login, goneId));
    }
    EXPECT_FALSE(FindOnline(login, goneId));
    EXPECT_TRUE(FindOnline(login, pool.GetSessionID()));
}

TEST_F(KezDbISessionTest, LoginsAndLogoutsReachSubscribedSessions)
{
    RecordingSession watcher(kLoginMask);
    // With a mask of 0 this session is sent no changes; it is there to show that jane's login
    // passes it by.
    RecordingSession deaf(0);
    ASSERT_TRUE(watcher.OpenServerAny(kKezDbISessionServer, "LOCALHOST", kPort));
    ASSERT_TRUE(deaf.OpenServerAny(kKezDbISessionServer, "LOCALHOST", kPort));
    {
        CKezDbI jane;
        // The watcher is open but not logged in, which is enough to open another session from it
        // and to hear of logins.
        ASSERT_TRUE(jane.openServer(&watcher));
        ASSERT_TRUE(jane.Login("jane", kUserPassword));
        // Id 2 is jane and 16 the kind for logins, with the flags 0 for a login and 1 for a
        // logout.
        EXPECT_TRUE(watcher.WaitFor({2, 16, 0x0}));
    }
    // Ending a logged-in session is a logout.
    EXPECT_TRUE(watcher.WaitFor({2, 16, 0x1}));

    // Subscribes only after jane has come and gone, so from here on it hears logins but cannot
    // have recorded hers.
    deaf.SetReceiveNotification(0x4);
    CKezDbI admin;
    ASSERT_TRUE(admin.openServer(&watcher));
    ASSERT_TRUE(admin.Login("Administrator", kAdminPassword));
    // Waiting for this later login first gives anything sent earlier time to arrive. The check for
    // jane's login can then look once, without waiting.
    EXPECT_TRUE(deaf.WaitFor({1, 16, 0x0}));
    EXPECT_FALSE(deaf.WaitFor({2, 16, 0x0}, 0ms));
}

TEST_F(KezDbISessionTest, DestructionWaitsForARunningCallback)
{
    auto watcher = std::make_unique<RecordingSession>(0x4);
    ASSERT_TRUE(watcher->OpenServerAny(kKezDbISessionServer, "LOCALHOST", kPort));
    // Atomic because the callback's thread sets them while the test's thread reads them.
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    // Set before jane logs in, as her login is what triggers the callback. The pause of 200 ms
    // keeps it running while the watcher is destroyed.
    watcher->m_hold = [&] {
        entered = true;
        std::this_thread::sleep_for(200ms);
        finished = true;
    };
    CKezDbI jane;
    ASSERT_TRUE(jane.openServer(watcher.get()));
    ASSERT_TRUE(jane.Login("jane", kUserPassword));
    // Waits up to 1000 times 5 ms, about 5 seconds. The session must not be destroyed before the
    // callback has begun, or there would be nothing to wait for.
    for (int i = 0; i < 1000 && !entered; ++i)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(entered);
    watcher.reset();
    // Can only be true if the destructor waited, since the callback sets it at its very end.
    EXPECT_TRUE(finished);
}

TEST_F(KezDbISessionTest, DisconnectedSessionHearsConnectionLostAndIsNoLongerValid)
{
    // A mask of 0 keeps changes away but not the loss of the connection, which is reported all the
    // same.
    RecordingSession victim(0);
    ASSERT_TRUE(victim.OpenServerAny(kKezDbISessionServer, "LOCALHOST", kPort));
    ASSERT_TRUE(victim.Login("jane", kUserPassword));
    CKezDbI admin;
    ASSERT_TRUE(admin.openServer(&victim));
    ASSERT_TRUE(admin.Login("Administrator", kAdminPassword));
    std::shared_ptr<IServerEngine> engine;
    SessionId session = 0;
    ASSERT_TRUE(admin.GetEngineSession(engine, session));
    DBERROR error;
    // The session is named by its id in the online list. The Administrator does this from a
    // session of his own, which stays connected.
    ASSERT_TRUE(engine->DisconnectSession(session, victim.GetSessionID(), error)) << error.GetText();
    // The notice is waited for first, as it comes on another thread, and only then is the state
    // checked.
    EXPECT_TRUE(victim.WaitForLost());
    EXPECT_FALSE(victim.IsValid());
    EXPECT_FALSE(FindOnline(admin, victim.GetSessionID()));
}

// Same server and users with a much longer session expiry, so a row that nobody ends is still
// there when the test looks for it.
class KezDbISessionWithoutExpiryTest : public KezDbISessionTest
{
protected:
    std::chrono::milliseconds SessionExpiry() const override { return 60s; }
};

TEST_F(KezDbISessionWithoutExpiryTest, NoServerAccessOnDestructionLeavesTheRowToExpire)
{
    CKezDbI watcher;
    ASSERT_TRUE(watcher.OpenServerAny(kKezDbISessionServer, "LOCALHOST", kPort));
    int left = 0;
    int ended = 0;
    {
        CKezDbI pool;
        ASSERT_TRUE(pool.openServer(&watcher));
        // The destructor then leaves the server alone, and the row stays until it expires. The
        // session beside it ends in the usual way for comparison.
        pool.SetNoServerAccessOnDestruction();
        // Both ids are taken while the sessions exist, because the rows are looked up after the
        // block has destroyed them.
        left = pool.GetSessionID();
        CKezDbI normal;
        ASSERT_TRUE(normal.openServer(&watcher));
        ended = normal.GetSessionID();
    }
    EXPECT_FALSE(FindOnline(watcher, ended));
    // This process lives on, so only the heartbeat's expiry can end the row it left.
    EXPECT_TRUE(FindOnline(watcher, left));
}

// The directory tables on a session ----------------------------------------------------------

TEST_F(KezDbISessionTest, LoginDialogReadsUsersAndGroupsBeforeLogin)
{
    CKezDbI session;
    ASSERT_TRUE(session.OpenServerAny(kKezDbISessionServer, "LOCALHOST", kPort));
    const std::vector<CVDBUser> users = CVDBUserTable(&session).GetList(true);
    ASSERT_EQ(users.size(), 2u);
    CVDBUser administrator(1, "Administrator", 0, 1, "Administrator", true);
    // Users read from the server carry the name of their group, so the expected user is given it
    // before the comparison.
    administrator.SetGroupName("Administrators");
    EXPECT_EQ(users[0], administrator);
    EXPECT_STREQ(users[1].GetName(), "jane");
    const std::vector<CVDBGroup> groups = CVDBGroupTable(&session).GetList();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], CVDBGroup("Administrators", 1, 0, true));
    EXPECT_EQ(groups[1], CVDBGroup("Users", 2, 0, true));
    EXPECT_EQ(CVDBUserTable(&session).GetUserID("jane"), 2);
    // An unknown name gives 0, which is no user's id, and an unknown id gives a user or group that
    // is not valid.
    EXPECT_EQ(CVDBUserTable(&session).GetUserID("joe"), 0);
    EXPECT_FALSE(CVDBUserTable(&session).Get(9).IsValid());
    EXPECT_FALSE(CVDBGroupTable(&session).Get(9).IsValid());

    CKezDbI closed;
    // An empty list can mean a failure, so the last error of the session has to be asked. With a
    // null session there is none to ask, and the list is just empty.
    EXPECT_TRUE(CVDBUserTable(&closed).GetList(false).empty());
    EXPECT_EQ(closed.GetLastError(), 54);
    EXPECT_TRUE(CVDBUserTable(nullptr).GetList(false).empty());
}

TEST_F(KezDbISessionTest, DirectoryWritesThroughTheTables)
{
    CKezDbI admin;
    ASSERT_TRUE(admin.OpenServerAny(kKezDbISessionServer, "LOCALHOST", kPort));
    ASSERT_TRUE(admin.Login("Administrator", kAdminPassword));
    CKezDbI jane;
    ASSERT_TRUE(jane.openServer(&admin));
    ASSERT_TRUE(jane.Login("jane", kUserPassword));
    CVDBUserTable users(&admin);
    CVDBGroupTable groups(&admin);

    // The id given is kept, as a copy of users between servers needs.
    EXPECT_EQ(users.Add("max", "max's secret", 3, 2, "Max Mustermann", true, 20), 20);
    // An id of 0 lets the server choose: 1 and 2 are taken by Administrators and Users, so the new
    // group gets 3.
    EXPECT_EQ(groups.Add(0, "Artists", 0, true), 3u);
    CVDBUser max = users.Get(20);
    EXPECT_STREQ(max.GetFullName(), "Max Mustermann");
    // Moves max from group 2 to the new group, which later makes the attempt to delete group 3
    // fail because it has a member.
    max.SetGroup(3);
    max.SetFullName("Max M.");
    EXPECT_TRUE(users.Update(max, nullptr));
    EXPECT_STREQ(users.Get(20).GetGroupName(), "Artists");
    // 0 is success here, while Add above answers the new id and uses 0 for a failure.
    EXPECT_EQ(users.SetNewPassword(20, "renewed", "max's secret"), 0);
    CKezDbI maxSession;
    ASSERT_TRUE(maxSession.openServer(&admin));
    EXPECT_TRUE(maxSession.Login("max", "renewed")) << Describe(maxSession);

    struct SCase
    {
        const char* what;
        CKezDbI* session;
        std::function<bool()> call; // true when the call failed as it should
        int code;
        Detail detail;
    };
    // Each call reports its failure in its own way, as false, as 0 or as a code, so the lambdas
    // turn it into one bool. Code and detail are then compared with the last error of the session
    // that made the call.
    const std::vector<SCase> cases = {
        {"update a user that is gone",
         &admin,
         [&] { return !users.Update(CVDBUser(77, "ghost", 0, 2, nullptr, true), nullptr); },
         -32714,
         {4, 5, 3, 9}},
        {"update a group that is gone",
         &admin,
         [&] { return !groups.Update(CVDBGroup("Ghosts", 77, 0, true)); },
         -32734,
         {20, 6, 2, 13}},
        {"delete a group with members", &admin, [&] { return !groups.Delete(3); }, -32744, {30, 6, 10, 22}},
        {"a user adds a user",
         &jane,
         [&] { return CVDBUserTable(&jane).Add(CVDBUser(0, "sneaky", 0, 1, nullptr, true), "pw") == 0; },
         -32752,
         {}},
        {"a user adds a group", &jane, [&] { return CVDBGroupTable(&jane).Add(0, "Mine", 0, true) == 0; }, -32752, {}},
        {"a user sets another's password",
         &jane,
         [&] {
             const int result = CVDBUserTable(&jane).SetNewPassword(1, "x", kAdminPassword);
             // The result has two kinds of failure. Changing another user's password must fail for
             // lack of rights and not because the current password was wrong.
             return result != 0 && result != CVDBUserTable::kWrongCurrentPassword;
         },
         -32752,
         {}},
        {"a wrong current password",
         &jane,
         [&] { return CVDBUserTable(&jane).SetNewPassword(2, "x", "guess") == CVDBUserTable::kWrongCurrentPassword; },
         -32673,
         {4, 5, 4, 2}},
        {"a user id beyond 16 bits",
         &admin,
         [&] { return users.Add("wide", "pw", 0, 2, nullptr, true, 70000) == 0; },
         -32748,
         {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The sessions are shared by several cases, so an old code must not pass for the result of
        // this one.
        c.session->ClearLastError();
        EXPECT_TRUE(c.call());
        EXPECT_EQ(c.session->GetLastError(), c.code) << Describe(*c.session);
        EXPECT_EQ(c.session->GetLastErrorDetail().GetDetail(), c.detail) << Describe(*c.session);
    }
    // A user changes the own password; an administrator sets it without knowing it.
    EXPECT_EQ(CVDBUserTable(&jane).SetNewPassword(2, "jane's new secret", kUserPassword), 0) << Describe(jane);
    // A null current password means that it is not known, which the administrator's session may
    // leave out. It works although jane is logged in.
    EXPECT_EQ(users.SetNewPassword(2, "set for jane", nullptr), 0) << Describe(admin);
    CKezDbI janeAgain;
    ASSERT_TRUE(janeAgain.openServer(&admin));
    EXPECT_TRUE(janeAgain.Login("jane", "set for jane")) << Describe(janeAgain);
    // The user goes although maxSession is still logged in, and the second attempt fails because
    // nothing is left to delete.
    EXPECT_TRUE(users.Delete(20));
    EXPECT_FALSE(users.Delete(20));
}

TEST_F(KezDbISessionTest, KeywordTableAndItsNotifications)
{
    RecordingSession admin(kLoginMask);
    ASSERT_TRUE(admin.OpenServerAny(kKezDbISessionServer, "LOCALHOST", kPort));
    ASSERT_TRUE(admin.Login("Administrator", kAdminPassword));
    CVDBKeywordTable keywords(&admin);
    std::vector<std::int16_t> ids;
    for (const char* name : {"News", "Sport", "Newsroom"})
        ids.push_back(keywords.Add(name, 0));
    // The ids count up from 1 in the order of adding. A name that exists already gives 0 and uses
    // up nothing.
    EXPECT_EQ(ids, (std::vector<std::int16_t>{1, 2, 3}));
    EXPECT_EQ(keywords.Add("News", 0), 0);
    // 18 is the kind for keywords. Its flags are 0x100 for an added, 0x400 for a renamed and 0x200
    // for a deleted one.
    EXPECT_TRUE(admin.WaitFor({3, 18, 0x100}));

    EXPECT_EQ(keywords.Get("Sport").GetId(), 2);
    // Names are matched with regard to case, so this finds nothing although "Sport" exists.
    EXPECT_FALSE(keywords.Get("sport").IsValid());
    EXPECT_EQ(keywords.Get(3).GetName(), "Newsroom");
    // The pattern fits "News" and "Newsroom" but not "Sport"; a null pattern lists all three.
    EXPECT_EQ(keywords.GetList("News*").size(), 2u);
    EXPECT_EQ(keywords.GetList(nullptr).size(), 3u);

    std::vector<std::string> seen;
    // Captures nothing, so it can be passed as a plain function, and the vector comes in through
    // data. It returns true after "News" and false after "Sport", which stops the walk before
    // "Newsroom".
    const auto collect = [](const CVKeywordCBInfo* info, void* data) {
        auto* names = static_cast<std::vector<std::string>*>(data);
        names->push_back(info->GetName());
        EXPECT_EQ(info->GetObjectCount(), 0u);
        return names->size() < 2;
    };
    // Counts the keywords handed to the callback, including the one at which it stopped, so 2 of
    // 3.
    EXPECT_EQ(keywords.EnumKeyword(collect, "*", &seen), 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"News", "Sport"}));
    EXPECT_EQ(keywords.EnumKeyword(nullptr, "*", nullptr), -1);
    // -1 for a pattern that is not well formed, as for a missing callback, sets a failure apart
    // from a walk that finds nothing.
    EXPECT_EQ(keywords.EnumKeyword(collect, "[", &seen), -1);

    EXPECT_TRUE(keywords.Set(2, "Sports"));
    EXPECT_TRUE(admin.WaitFor({2, 18, 0x400}));
    EXPECT_TRUE(keywords.Delete(2));
    EXPECT_TRUE(admin.WaitFor({2, 18, 0x200}));
    // The keyword is gone after the first call, so the second one fails with an error of its own.
    EXPECT_FALSE(keywords.Delete(2));
    EXPECT_EQ(admin.GetLastError(), -32743);

    // A session that is open but not logged in reads keywords and writes none.
    CKezDbI reader;
    ASSERT_TRUE(reader.openServer(&admin));
    // Two of the three keywords are left after the deletion above.
    EXPECT_EQ(CVDBKeywordTable(&reader).GetList("*").size(), 2u);
    EXPECT_EQ(CVDBKeywordTable(&reader).Add("Weather"), 0);
    EXPECT_EQ(reader.GetLastError(), -32752);
}

TEST_F(KezDbISessionTest, ObjectTypesIterateInIdOrder)
{
    CKezDbI admin;
    ASSERT_TRUE(admin.OpenServerAny(kKezDbISessionServer, "LOCALHOST", kPort));
    ASSERT_TRUE(admin.Login("Administrator", kAdminPassword));
    // The first of the standard types of a new server: folders, then projects.
    EXPECT_EQ(admin.GetNextFileType(0), 1);
    EXPECT_EQ(admin.GetNextFileType(1), 2);
    // Answers the next id in use, not the next number, so it steps over the gap from 2 to 47.
    // Starting at 0 gives the first type, and 0 as the answer is the end.
    EXPECT_EQ(admin.GetNextFileType(2), 47);
    std::shared_ptr<IServerEngine> engine;
    SessionId session = 0;
    ASSERT_TRUE(admin.GetEngineSession(engine, session));
    DBERROR error;
    // Written as 40, 12, 3, so a walk in the order of writing would be noticed.
    for (const kez::engine::ObjectTypeRecord& type :
         {kez::engine::ObjectTypeRecord{40, "Font"}, {12, "Image"}, {3, "Scene"}})
        ASSERT_TRUE(engine->WriteObjectType(session, type, error)) << error.GetText();

    std::vector<std::pair<int, std::string>> seen;
    // Stops at 47, where the server's own types go on, so just the first two and the three new
    // ones are collected.
    for (int id = admin.GetNextFileType(0); id >= 1 && id < 47; id = admin.GetNextFileType(id))
        seen.emplace_back(id, admin.GetFileType(id));
    EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{
                        {1, "Folder"}, {2, "Project"}, {3, "Scene"}, {12, "Image"}, {40, "Font"}}));
    EXPECT_EQ(admin.GetNextFileType(40), 47);
    EXPECT_EQ(admin.GetFileType(314), "FUSION_SHADER");
    EXPECT_EQ(admin.GetNextFileType(314), 0);
    // An id without a type gives an empty name and not an error to handle.
    EXPECT_EQ(admin.GetFileType(5), "");
}

} // namespace
