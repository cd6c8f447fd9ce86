/*
 * Runs a server engine through its public calls, from naming services and logins to rights,
 * directory records, notifications and sessions of other processes. The fixture builds a fresh
 * naming root with one server for a test, connects on first use and hands out session ids that the
 * calls take. A recording sink gathers what the engine reports through callbacks, so tests wait on
 * it or compare its list. For sessions of a second process the test program starts itself again,
 * filtered to one test that reads its orders from the environment. Settings and the naming root
 * are process-wide, so they are set before a server is created or connected and put back
 * afterwards.
 */
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/Notification.h"
#include "base/platform/engine/core/PasswordHash.h"
#include "base/platform/engine/core/Rights.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engine/core/ServerStore.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/RqlResult.h"
#include "base/platform/kezrpc/EngineConnector.h"
#include "support/PgCluster.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace kez::engine;
using namespace std::chrono_literals;
using DBERROR = CVDBConstants::DBERROR;
using Detail = CVDBConstants::DBERROR::Detail;

namespace {

using kez::test::kAdminPassword;
using kez::test::kPort;

// Also the name of the server's folder below the naming service, see ServerFolder.
constexpr const char* kEngineServer = "Test";
constexpr const char* kEngineUserPassword = "user secret";
// These three variables carry the orders from ChildProcess to the test EngineChildProcess.Run.
// Without the root variable that test skips itself, so an ordinary run of the whole program passes
// over it.
constexpr const char* kChildRootVariable = "KEZ_ENGINE_CHILD_NAMING_ROOT";
constexpr const char* kChildHostVariable = "KEZ_ENGINE_CHILD_HOST";
constexpr const char* kChildFdVariable = "KEZ_ENGINE_CHILD_FD";

// Fields not set here keep the defaults of EngineSettings. The low iteration count matters because
// nearly every test logs in at least once and so pays for the password hash.
EngineSettings FastSettings()
{
    EngineSettings settings;
    settings.heartbeatPeriod = 50ms;
    settings.sessionExpiry = kez::test::kSessionExpiry;
    settings.passwordIterations = 1000;
    return settings;
}

// The four numbers of a detail are read at indexes 1 to 4, not from 0. They are printed in
// brackets between code and text, so a failed login with detail {0, 1, 1, 2} shows as "[0,1,1,2]"
// after its code.
std::string DescribeWithDetail(const DBERROR& error)
{
    const Detail& d = error.GetDetail();
    return std::to_string(error.GetCode()) + " [" + std::to_string(d[1]) + "," + std::to_string(d[2]) + "," +
           std::to_string(d[3]) + "," + std::to_string(d[4]) + "] " + error.GetText();
}

// Records what a session hears and lets a test wait for it.
class RecordingSink : public INotificationSink
{
public:
    // The defaulted comparison covers all three fields, so WaitFor and the list comparisons match
    // a change only when id, kind and flags agree.
    struct SChange
    {
        std::int16_t id;
        int kind;
        std::uint32_t flags;
        bool operator==(const SChange&) const = default;
    };

    // The lock covers just the append. It is released before waiters are woken and before the
    // test's hook runs, so a hook that blocks does not stop another thread from calling Changes or
    // WaitFor.
    void OnChanged(std::int16_t id, int kind, std::uint32_t flags) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_changes.push_back({id, kind, flags});
        }
        m_changed.notify_all();
        // The hook runs on the thread that delivers the notification, which lets a test hold a
        // delivery open for as long as it likes.
        if (m_onChanged)
            m_onChanged();
    }
    void OnConnectionLost() override
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_lost;
        }
        m_changed.notify_all();
    }

    // Searches everything heard since the sink was made, so a change that came before the call
    // satisfies it at once and none can be missed between an action and the wait. It says nothing
    // about order or repeats; tests that care compare Changes. Returns false when the time runs
    // out.
    bool WaitFor(const SChange& change, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(
            lock, timeout, [&] { return std::find(m_changes.begin(), m_changes.end(), change) != m_changes.end(); });
    }
    // The count is kept, not reset, so a loss reported before the call also returns true
    // immediately.
    bool WaitForLost(std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_lost > 0; });
    }
    // Returns a copy made under the lock, so the caller can walk it while further changes arrive.
    std::vector<SChange> Changes()
    {
        std::lock_guard lock(m_mutex);
        return m_changes;
    }

    // Read without the lock, so it is set before Subscribe and changed only after Unsubscribe has
    // returned, when no callback can be running.
    std::function<void()> m_onChanged;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<SChange> m_changes;
    int m_lost = 0;
};

// Each case gets a naming root of its own, so servers and engines never carry over.
class EngineTest : public ::testing::Test
{
protected:
    // The order matters: the naming root and the settings must be in place before CreateServer
    // uses them. A failed ASSERT here makes the framework skip the test body, while TearDown still
    // runs.
    void SetUp() override
    {
        const char* previous = std::getenv("KEZ_NAMING_ROOT");
        m_previousRoot = previous ? previous : "";
        m_root = kez::test::TestEnvironment::MakeTempDir("naming");
        ::setenv("KEZ_NAMING_ROOT", m_root.c_str(), 1);
        // Goes through the virtual Settings, so a derived fixture's values already apply to the
        // server made below.
        ServerConnector::SetSettings(Settings());
        DBERROR error;
        ASSERT_TRUE(ServerConnector::CreateServer({"LOCALHOST", kEngineServer, kPort, kAdminPassword}, error))
            << DescribeWithDetail(error);
    }
    void TearDown() override
    {
        // The engine goes first, while the naming root and settings it was opened under still
        // stand.
        m_engine.reset();
        ::setenv("KEZ_NAMING_ROOT", m_previousRoot.c_str(), 1);
        ServerConnector::SetSettings(EngineSettings{});
    }

    // Override this to run a whole fixture under other timings. SetUp calls it after construction
    // is complete, so the override is the one that takes effect.
    virtual EngineSettings Settings() const { return FastSettings(); }

    // The file in a server's folder that holds its database, or names its schema on PostgreSQL.
    static std::string StoreFile()
    {
        return std::string(kez::test::IsPgEngineRun() ? SServerStore::kStoreFile : NamingService::kDatabaseFile);
    }

    // Connects on the first call and keeps the handle for the rest of the test. After
    // m_engine.reset() the next call connects anew, which is how a test reopens the server under
    // changed settings.
    IServerEngine& Engine()
    {
        if (!m_engine) {
            DBERROR error;
            EXPECT_TRUE(kez::rpc::EngineConnector::Connect("LOCALHOST", kEngineServer, kPort, m_engine, error))
                << DescribeWithDetail(error);
        }
        return *m_engine;
    }

    // The session is open but not logged in. With the default mask of 0 it hears no notifications.
    // EXPECT is used here and in the other helpers that return a value, because a fatal ASSERT
    // works only in functions returning void.
    SessionId Open(std::uint32_t mask = 0)
    {
        SessionOpenRequest request;
        request.appName = "engine test";
        request.notificationMask = mask;
        SessionId session = 0;
        DBERROR error;
        EXPECT_TRUE(Engine().OpenSession(request, session, error)) << DescribeWithDetail(error);
        return session;
    }

    // Opens a new session on each call, so a test can hold several logins of the same user side by
    // side.
    SessionId LoginAdministrator(std::uint32_t mask = 0)
    {
        const SessionId session = Open(mask);
        UserRecord user;
        DBERROR error;
        EXPECT_TRUE(Engine().Login(session, "Administrator", kAdminPassword, user, error)) << DescribeWithDetail(error);
        return session;
    }

    // A normal user "jane" of group 2, logged in on a session of its own.
    SessionId LoginUser()
    {
        // The administrator's session serves only to add the user and is closed again, so it does
        // not count among the sessions of the test. On a new server jane gets id 2, after the
        // Administrator's 1, and the rights tests rely on that. Call this once per test, as a
        // second jane is refused.
        const SessionId admin = LoginAdministrator();
        int id = 0;
        DBERROR error;
        // Id 0 lets the engine choose the id; the group name is left empty because the group id
        // decides the group.
        UserRecord jane{0, "jane", "Jane Doe", 0, 2, {}, true};
        EXPECT_TRUE(Engine().AddUser(admin, jane, kEngineUserPassword, id, error)) << DescribeWithDetail(error);
        Engine().CloseSession(admin, true);
        const SessionId session = Open();
        UserRecord user;
        EXPECT_TRUE(Engine().Login(session, "jane", kEngineUserPassword, user, error)) << DescribeWithDetail(error);
        return session;
    }

    // The layout is naming root, then naming service, then server name, so the fixture's server
    // lies in LOCALHOST/Test.
    std::filesystem::path ServerFolder() const { return m_root / "LOCALHOST" / kEngineServer; }

    std::filesystem::path m_root;
    std::string m_previousRoot;
    // Empty until Engine() is first called. Tests that need the server unheld reset it themselves.
    std::shared_ptr<IServerEngine> m_engine;
};

// Naming services and servers ------------------------------------------------------------------

TEST_F(EngineTest, ConnectFindsServersByNamingServicePortAndName)
{
    struct SCase
    {
        const char* namingService;
        const char* server;
        std::uint16_t port;
        int code; // 0: connects
    };
    // The naming service matches without regard to case and under its loopback address, while the
    // server name must match exactly: "test" does not find "Test". Path-like names must fail even
    // where the path exists: from the LOCALHOST folder, "../LOCALHOST/Test" leads to the very
    // server the first row opens. A wrong port is reported like a missing server.
    const std::vector<SCase> cases = {
        {"LOCALHOST", kEngineServer, kPort, 0},
        {"localhost", kEngineServer, kPort, 0},
        {"127.0.0.1", kEngineServer, kPort, 0},
        {"OTHERHOST", kEngineServer, kPort, EngineError::errNamingServiceUnreachable},
        {"../LOCALHOST", kEngineServer, kPort, EngineError::errNamingServiceUnreachable},
        {"LOCALHOST", "Missing", kPort, EngineError::errCantOpenRead},
        {"LOCALHOST", "test", kPort, EngineError::errCantOpenRead},
        {"LOCALHOST", "../LOCALHOST/Test", kPort, EngineError::errCantOpenRead},
        {"LOCALHOST", "", kPort, EngineError::errCantOpenRead},
        {"LOCALHOST", kEngineServer, 19397, EngineError::errCantOpenRead},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.namingService) + " / " + c.server + " : " + std::to_string(c.port));
        std::shared_ptr<IServerEngine> engine;
        DBERROR error;
        const bool connected = ServerConnector::Connect(c.namingService, c.server, c.port, engine, error);
        EXPECT_EQ(connected, c.code == 0) << DescribeWithDetail(error);
        if (c.code != 0) {
            EXPECT_EQ(error.GetCode(), c.code) << DescribeWithDetail(error);
        } else {
            // The name reported is the server's own, whichever alias of the naming service was
            // used to reach it.
            EXPECT_EQ(engine->GetServerName(), kEngineServer);
        }
    }
}

// Two connections made under different names of the same host must end at one embedded engine. The
// engines behind the handles are compared, not the handles, which need not be the same object.
TEST_F(EngineTest, SessionsOfOneServerShareOneEngine)
{
    std::shared_ptr<IServerEngine> first;
    std::shared_ptr<IServerEngine> second;
    DBERROR error;
    ASSERT_TRUE(ServerConnector::Connect("LOCALHOST", kEngineServer, kPort, first, error));
    ASSERT_TRUE(ServerConnector::Connect("127.0.0.1", kEngineServer, kPort, second, error));
    // Checked first because two null results would also compare equal in the next line.
    ASSERT_NE(ServerConnector::EmbeddedOf(first.get()), nullptr);
    EXPECT_EQ(ServerConnector::EmbeddedOf(first.get()), ServerConnector::EmbeddedOf(second.get()));
    EXPECT_EQ(first->GetServerType(), 1);
    EXPECT_GE(first->GetServerVersion(), DBVERSION(2, 4, 1, 0, false));
}

TEST_F(EngineTest, CreateServerRefusesBadNamesAndExistingServers)
{
    struct SCase
    {
        const char* namingService;
        const char* server;
        std::string password;
    };
    // The last password is "@@" with 192 hex digits, an even number, so PasswordHash::IsStoredForm
    // recognises it as a stored form.
    const std::vector<SCase> cases = {
        {"LOCALHOST", kEngineServer, "x"}, // exists
        {"LOCALHOST", "", "x"},            // no name
        {"LOCALHOST", ".hidden", "x"},     // the engine's own temporary folders begin with '.'
        {"LOCALHOST", "a/b", "x"},         // a path, not a name
        {"LOCALHOST", "..", "x"},
        {"../escape", "Other", "x"},
        {"LOCALHOST", "Other", "@@" + std::string(192, 'a')}, // a stored form is no password
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.namingService) + " / " + c.server);
        DBERROR error;
        // Only refusal and a set error are required; the rows do not fix which code is given.
        EXPECT_FALSE(ServerConnector::CreateServer({c.namingService, c.server, kPort, c.password}, error));
        EXPECT_TRUE(error.IsError());
    }
    // Nothing was left behind: no half-made server, no temporary folder.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_root / "LOCALHOST"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{kEngineServer});
    EXPECT_FALSE(std::filesystem::exists(m_root / "escape"));
}

// Refusal must leave the server intact: while a handle is held the store file is still there after
// the failed call. Only when the last handle is gone does the same call succeed and the folder
// vanish.
TEST_F(EngineTest, RemoveServerTakesAServerAwayOnceNoEngineHoldsIt)
{
    DBERROR error;
    std::shared_ptr<IServerEngine> engine;
    ASSERT_TRUE(ServerConnector::Connect("LOCALHOST", kEngineServer, kPort, engine, error))
        << DescribeWithDetail(error);
    EXPECT_FALSE(ServerConnector::RemoveServer("LOCALHOST", kEngineServer, error));
    EXPECT_EQ(error.GetCode(), EngineError::errCantDeleteFolder) << DescribeWithDetail(error);
    EXPECT_TRUE(std::filesystem::exists(ServerFolder() / StoreFile()));

    // Paths, links and unknown names name no server.
    std::filesystem::create_directory_symlink(ServerFolder(), m_root / "LOCALHOST" / "Link");
    for (const char* name : {"Link", "..", "", "Missing", "a/b"}) {
        SCOPED_TRACE(name);
        // The error is cleared for each name, so a code left by the name before cannot satisfy the
        // check.
        error = DBERROR();
        EXPECT_FALSE(ServerConnector::RemoveServer("LOCALHOST", name, error));
        EXPECT_EQ(error.GetCode(), EngineError::errCantOpenRead) << DescribeWithDetail(error);
    }
    EXPECT_FALSE(ServerConnector::RemoveServer("NOWHERE", kEngineServer, error));
    EXPECT_EQ(error.GetCode(), EngineError::errNamingServiceUnreachable) << DescribeWithDetail(error);

    // Drops the only handle of this test; the fixture's m_engine was never connected here, so
    // nothing else holds the server.
    engine.reset();
    EXPECT_TRUE(ServerConnector::RemoveServer("127.0.0.1", kEngineServer, error)) << DescribeWithDetail(error);
    EXPECT_FALSE(std::filesystem::exists(ServerFolder()));
    EXPECT_FALSE(ServerConnector::Connect("LOCALHOST", kEngineServer, kPort, engine, error));
}

TEST_F(EngineTest, NewServerHoldsNoPasswordInClearAndKeepsItsKeyPrivate)
{
    // The mask 07777 keeps the permission bits with setuid, setgid and sticky, and strips the file
    // type. A regular file with mode 0100600 thus yields 0600, and any extra bit would show in the
    // comparison.
    const auto mode = [](const std::filesystem::path& path) {
        struct stat info
        {
        };
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    };
    EXPECT_EQ(mode(ServerFolder() / "server.key"), 0600u);
    EXPECT_EQ(mode(ServerFolder() / StoreFile()), 0600u);
    EXPECT_EQ(std::filesystem::file_size(ServerFolder() / "server.key"), 32u);

    // Set a second password, then look for both texts in every file of the server.
    const SessionId admin = LoginAdministrator();
    int id = 0;
    DBERROR error;
    ASSERT_TRUE(Engine().AddUser(admin, {0, "jane", "", 0, 2, {}, true}, kEngineUserPassword, id, error));
    Engine().CloseSession(admin, true);
    // The engine is released before the files are read, so the scan sees what the server leaves on
    // disk, not a state in the middle of its work.
    m_engine.reset();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ServerFolder())) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // Reads the file as raw bytes, zeros included, and the search below works on its full
        // length. The extra parentheses around the first iterator keep the line from being parsed
        // as a function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(kAdminPassword), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find(kEngineUserPassword), std::string::npos) << entry.path();
    }
}

// Login ------------------------------------------------------------------------------------------

TEST_F(EngineTest, LoginResults)
{
    {
        // Prepares three accounts with the same password: jane is active, idle is inactive
        // herself, and paused is active but belongs to an inactive group. The administrator's
        // session is closed before the cases run.
        const SessionId admin = LoginAdministrator();
        DBERROR error;
        int id = 0;
        ASSERT_TRUE(Engine().AddUser(admin, {0, "jane", "", 0, 2, {}, true}, kEngineUserPassword, id, error));
        ASSERT_TRUE(Engine().AddUser(admin, {0, "idle", "", 0, 2, {}, false}, kEngineUserPassword, id, error));
        unsigned group = 0;
        ASSERT_TRUE(Engine().AddGroup(admin, {0, "Paused", 0, false}, group, error));
        ASSERT_TRUE(Engine().AddUser(admin, {0, "paused", "", 0, static_cast<int>(group), {}, true},
                                     kEngineUserPassword, id, error));
        Engine().CloseSession(admin, true);
    }
    struct SCase
    {
        const char* what;
        std::string user;
        std::string password;
        int code;
        Detail detail;
    };
    // The last number of the detail gives the reason: 1 for an unknown name, 2 for a wrong
    // password, 3 for an inactive user or group. User names are compared with regard to case, so
    // "Jane" is unknown. A stored form given as the password counts as any wrong password,
    // whatever its length.
    const std::vector<SCase> cases = {
        {"right password", "jane", kEngineUserPassword, 0, {}},
        {"wrong password", "jane", "wrong", EngineError::errCantLogin, {0, 1, 1, 2}},
        {"empty password", "jane", "", EngineError::errCantLogin, {0, 1, 1, 2}},
        {"stored form", "jane", "@@" + std::string(192, '0'), EngineError::errCantLogin, {0, 1, 1, 2}},
        {"old stored form", "jane", "@@" + std::string(134, 'f'), EngineError::errCantLogin, {0, 1, 1, 2}},
        {"unknown user", "nobody", kEngineUserPassword, EngineError::errCantLogin, {0, 1, 1, 1}},
        {"name case differs", "Jane", kEngineUserPassword, EngineError::errCantLogin, {0, 1, 1, 1}},
        {"inactive user", "idle", kEngineUserPassword, EngineError::errCantLogin, {0, 1, 1, 3}},
        {"inactive group", "paused", kEngineUserPassword, EngineError::errCantLogin, {0, 1, 1, 3}},
        // The inactive user's password is checked first, so a wrong one says only that.
        {"inactive user, wrong password", "idle", "wrong", EngineError::errCantLogin, {0, 1, 1, 2}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a session of its own, because a session already logged in is refused
        // with errAlreadyLoggedIn, whatever the password.
        const SessionId session = Open();
        UserRecord user;
        DBERROR error;
        const bool ok = Engine().Login(session, c.user, c.password, user, error);
        EXPECT_EQ(ok, c.code == 0) << DescribeWithDetail(error);
        if (c.code != 0) {
            EXPECT_EQ(error.GetCode(), c.code);
            EXPECT_EQ(error.GetDetail(), c.detail) << DescribeWithDetail(error);
        } else {
            EXPECT_EQ(user.name, c.user);
            // The group name comes back filled in, although the user was added with only the group
            // id 2.
            EXPECT_EQ(user.groupName, "Users");
        }
        Engine().CloseSession(session, true);
    }
}

// Walks one session through its states: open, logged in, logged out, logged in again, closed. Each
// step that does not fit the current state has its own code, so the order of the calls is what is
// being tested.
TEST_F(EngineTest, LoginByIdTwiceAndLogout)
{
    const SessionId session = Open();
    UserRecord user;
    DBERROR error;
    ASSERT_TRUE(Engine().Login(session, 1, kAdminPassword, user, error)) << DescribeWithDetail(error);
    EXPECT_EQ(user.name, "Administrator");
    EXPECT_EQ(user.groupId, 1);

    // Even the right user and password are refused while the session is logged in.
    EXPECT_FALSE(Engine().Login(session, 1, kAdminPassword, user, error));
    EXPECT_EQ(error.GetCode(), EngineError::errAlreadyLoggedIn);

    ASSERT_TRUE(Engine().Logout(session, error));
    EXPECT_FALSE(Engine().Logout(session, error));
    EXPECT_EQ(error.GetCode(), EngineError::errCantLogoff);
    // A logged-out session stays open and may log in again.
    EXPECT_TRUE(Engine().Login(session, "Administrator", kAdminPassword, user, error)) << DescribeWithDetail(error);

    Engine().CloseSession(session, true);
    // Closing is final: the id is no longer accepted, unlike after a logout.
    EXPECT_FALSE(Engine().Login(session, 1, kAdminPassword, user, error));
    EXPECT_EQ(error.GetCode(), EngineError::errSessionNotActive);
}

// The administrator's session stays logged in throughout, so each case starts with exactly one
// login. That session also lifts or tightens the limit when new logins are refused, since the
// limit does not touch sessions already logged in.
TEST_F(EngineTest, SessionLimitGatesNewLogins)
{
    const SessionId admin = LoginAdministrator();
    DBERROR error;
    int limit = 0;
    ASSERT_TRUE(Engine().GetSessionLimit(admin, limit, error));
    // A new server reports -2, a value under which the first case below admits a further login.
    EXPECT_EQ(limit, -2);
    // A value outside the accepted range is refused as an argument, not trimmed.
    EXPECT_FALSE(Engine().SetSessionLimit(admin, 800, error));
    EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument);

    struct SCase
    {
        int limit;
        bool loginAllowed; // with one session logged in already
    };
    // The new login would be the second one. With a limit of 2 it fits, with 1 it does not. Of the
    // negative values, -2 admits it while -1 and -3 refuse it.
    for (const SCase c : {SCase{-2, true}, SCase{2, true}, SCase{1, false}, SCase{-1, false}, SCase{-3, false}}) {
        SCOPED_TRACE(c.limit);
        ASSERT_TRUE(Engine().SetSessionLimit(admin, c.limit, error)) << DescribeWithDetail(error);
        // Opening is not gated, so the session is made under every limit and only the login is
        // refused.
        const SessionId session = Open();
        UserRecord user;
        EXPECT_EQ(Engine().Login(session, "Administrator", kAdminPassword, user, error), c.loginAllowed)
            << DescribeWithDetail(error);
        if (!c.loginAllowed) {
            EXPECT_EQ(error.GetDetail(), Detail(0, 1, 2, 1));
        }
        // Closing brings the number of logins back to one for the next case.
        Engine().CloseSession(session, true);
    }
}

// Rights ---------------------------------------------------------------------------------------

class EngineRightsTest : public EngineTest
{
};

TEST_F(EngineRightsTest, AdministrationNeedsGroupOne)
{
    // Each call on a session, against the rows of a server where "jane" (id 2) exists.
    struct SCase
    {
        const char* operation;
        bool user;        // allowed to a logged-in user of group 2
        bool notLoggedIn; // allowed to an open session without login
        std::function<bool(IServerEngine&, SessionId, DBERROR&)> call;
    };
    int next = 0;
    // Gives every call a new name, "user3" then "group4" and so on. Each operation runs for three
    // callers, and a repeated name would make a later call fail as a duplicate instead of showing
    // the caller's rights.
    const auto fresh = [&next](const char* prefix) { return std::string(prefix) + std::to_string(++next); };
    const std::vector<SCase> cases = {
        {"GetUsers", true, true,
         [](IServerEngine& e, SessionId s, DBERROR& err) {
             std::vector<UserRecord> users;
             return e.GetUsers(s, users, err);
         }},
        {"GetGroups", true, true,
         [](IServerEngine& e, SessionId s, DBERROR& err) {
             std::vector<GroupRecord> groups;
             return e.GetGroups(s, groups, err);
         }},
        {"ListSessions", true, true,
         [](IServerEngine& e, SessionId s, DBERROR& err) {
             std::vector<SessionRecord> sessions;
             return e.ListSessions(s, sessions, err);
         }},
        {"AddKeyword", true, false,
         [&](IServerEngine& e, SessionId s, DBERROR& err) {
             std::int16_t id = 0;
             return e.AddKeyword(s, fresh("keyword"), id, err);
         }},
        {"SetUserPassword own", true, false,
         [](IServerEngine& e, SessionId s, DBERROR& err) {
             // The new password equals the current one, so the row can run for several callers and
             // leaves jane's password as the later ReadUserPassword row expects it.
             return e.SetUserPassword(s, 2, kEngineUserPassword, kEngineUserPassword, err);
         }},
        {"AddUser", false, false,
         [&](IServerEngine& e, SessionId s, DBERROR& err) {
             int id = 0;
             return e.AddUser(s, {0, fresh("user"), "", 0, 2, {}, true}, "pw", id, err);
         }},
        {"UpdateUser", false, false,
         [](IServerEngine& e, SessionId s, DBERROR& err) {
             // Writes back the values jane already has, and the null password leaves hers in
             // force, so later rows still find the same user.
             return e.UpdateUser(s, {2, "jane", "Jane Doe", 0, 2, {}, true}, nullptr, err);
         }},
        {"DeleteUser", false, false,
         [&](IServerEngine& e, SessionId s, DBERROR& err) {
             // A user made for the case, so an allowed call has something to delete.
             int id = 0;
             DBERROR ignored;
             e.AddUser(s, {0, fresh("doomed"), "", 0, 2, {}, true}, "pw", id, ignored);
             // A caller without rights cannot add the user either, so its id stays 0 and the call
             // falls back to id 3. What counts then is the refusal with errAccessDenied.
             return e.DeleteUser(s, id == 0 ? 3 : id, err);
         }},
        {"SetUserPassword other", false, false,
         [](IServerEngine& e, SessionId s, DBERROR& err) {
             return e.SetUserPassword(s, 1, kAdminPassword, kAdminPassword, err);
         }},
        {"ReadUserPassword", false, false,
         [](IServerEngine& e, SessionId s, DBERROR& err) {
             std::string password;
             // A successful read is not enough: the text must be jane's password in clear. The
             // comparison is skipped when the read fails, so the error reaches the check
             // unchanged.
             return e.ReadUserPassword(s, 2, password, err) && password == kEngineUserPassword;
         }},
        {"AddGroup", false, false,
         [&](IServerEngine& e, SessionId s, DBERROR& err) {
             unsigned id = 0;
             return e.AddGroup(s, {0, fresh("group"), 0, true}, id, err);
         }},
        {"UpdateGroup", false, false,
         [](IServerEngine& e, SessionId s, DBERROR& err) {
             // Writes the group's existing values, so jane and her group stay as they were.
             return e.UpdateGroup(s, {2, "Users", 0, true}, err);
         }},
        {"WriteObjectType", false, false,
         [](IServerEngine& e, SessionId s, DBERROR& err) {
             return e.WriteObjectType(s, {10, "Scene"}, err);
         }},
        {"SetSessionLimit", false, false,
         [](IServerEngine& e, SessionId s, DBERROR& err) { return e.SetSessionLimit(s, -2, err); }},
        {"DisconnectSession", false, false,
         [](IServerEngine& e, SessionId s, DBERROR& err) {
             // Opens a session to be ended for each caller, so an allowed call never ends one of
             // the three sessions the loop goes on using.
             SessionId victim = 0;
             DBERROR ignored;
             e.OpenSession({}, victim, ignored);
             return e.DisconnectSession(s, victim, err);
         }},
    };

    // LoginUser comes first, so that jane is the first user added and gets the id 2 the rows use.
    const SessionId user = LoginUser();
    const SessionId admin = LoginAdministrator();
    const SessionId anonymous = Open();
    for (const SCase& c : cases) {
        struct SCaller
        {
            const char* who;
            SessionId session;
            bool allowed;
        };
        // The administrator is allowed in every row and so proves that the call itself works. A
        // refusal of the other two then comes from their rights, which the code errAccessDenied
        // confirms.
        for (const SCaller& caller : {SCaller{"administrator", admin, true}, SCaller{"user", user, c.user},
                                      SCaller{"not logged in", anonymous, c.notLoggedIn}}) {
            SCOPED_TRACE(std::string(c.operation) + " as " + caller.who);
            DBERROR error;
            EXPECT_EQ(c.call(Engine(), caller.session, error), caller.allowed) << DescribeWithDetail(error);
            if (!caller.allowed) {
                EXPECT_EQ(error.GetCode(), EngineError::errAccessDenied) << DescribeWithDetail(error);
            }
        }
    }
}

// Checks the rule itself without a server or session, including operations that the engine test
// above does not call, such as shutdown.
TEST(RightsTable, GroupOneAloneAdministers)
{
    const Rights::Caller admin{true, 1, 1};
    const Rights::Caller user{true, 2, 2};
    const Rights::Caller anonymous{};
    // Membership of group one without a login must give no more than an anonymous caller gets,
    // which is why the loop compares this caller with c.anonymous.
    const Rights::Caller groupOneNotLoggedIn{false, 0, 1};
    struct SCase
    {
        Rights::EOperation operation;
        bool user;
        bool anonymous;
    };
    using Op = Rights::EOperation;
    for (const SCase c : {SCase{Op::read, true, true}, SCase{Op::writeKeyword, true, false},
                          SCase{Op::changeOwnPassword, true, false}, SCase{Op::writeUser, false, false},
                          SCase{Op::writeGroup, false, false}, SCase{Op::writeObjectType, false, false},
                          SCase{Op::setSessionLimit, false, false}, SCase{Op::disconnectSession, false, false},
                          SCase{Op::shutdown, false, false}, SCase{Op::readCredential, false, false}}) {
        SCOPED_TRACE(static_cast<int>(c.operation));
        EXPECT_TRUE(Rights::IsAllowed(c.operation, admin));
        EXPECT_EQ(Rights::IsAllowed(c.operation, user), c.user);
        EXPECT_EQ(Rights::IsAllowed(c.operation, anonymous), c.anonymous);
        EXPECT_EQ(Rights::IsAllowed(c.operation, groupOneNotLoggedIn), c.anonymous);
    }
}

// Both sessions stay logged in while jane moves from group 2 to group 1 and back. Her rights must
// follow each move on her next call, so nothing about them may be kept from the time of login.
TEST_F(EngineRightsTest, RightsFollowTheDirectoryNotTheLogin)
{
    const SessionId user = LoginUser();
    const SessionId admin = LoginAdministrator();
    DBERROR error;
    ASSERT_TRUE(Engine().UpdateUser(admin, {2, "jane", "", 0, 1, {}, true}, nullptr, error))
        << DescribeWithDetail(error);
    unsigned id = 0;
    EXPECT_TRUE(Engine().AddGroup(user, {0, "Promoted", 0, true}, id, error)) << DescribeWithDetail(error);
    ASSERT_TRUE(Engine().UpdateUser(admin, {2, "jane", "", 0, 2, {}, true}, nullptr, error));
    // The group named here is never made, since the move back to group 2 already counts.
    EXPECT_FALSE(Engine().AddGroup(user, {0, "Demoted", 0, true}, id, error));
    EXPECT_EQ(error.GetCode(), EngineError::errAccessDenied);
}

// Directory ------------------------------------------------------------------------------------

TEST_F(EngineTest, DirectoryWritesReportTheConsolesDetailTuples)
{
    const SessionId admin = LoginAdministrator();
    DBERROR error;
    int userId = 0;
    ASSERT_TRUE(Engine().AddUser(admin, {0, "jane", "", 0, 2, {}, true}, kEngineUserPassword, userId, error));

    struct SCase
    {
        const char* what;
        std::function<bool(DBERROR&)> call;
        int code;
        Detail detail;
    };
    // Rows with four numbers fix the exact detail; rows with {} expect an empty one. Group 2
    // cannot go because jane belongs to it, and group 1 cannot go at all. The name "server" is
    // refused in lower case too. Every call must fail, so the rows leave the directory unchanged
    // and do not depend on their order.
    const std::vector<SCase> cases = {
        {"update a missing user",
         [&](DBERROR& e) {
             return Engine().UpdateUser(admin, {77, "ghost", "", 0, 2, {}, true}, nullptr, e);
         },
         EngineError::errCantGetUserID,
         {4, 5, 3, 9}},
        {"update a missing group",
         [&](DBERROR& e) {
             return Engine().UpdateGroup(admin, {77, "Ghosts", 0, true}, e);
         },
         EngineError::errCantGetGroupID,
         {20, 6, 2, 13}},
        {"delete a group with members",
         [&](DBERROR& e) { return Engine().DeleteGroup(admin, 2, e); },
         EngineError::errCantDeleteGroup,
         {30, 6, 10, 22}},
        {"delete the administrators' group",
         [&](DBERROR& e) { return Engine().DeleteGroup(admin, 1, e); },
         EngineError::errCantDeleteGroup,
         {}},
        {"add a user named Server",
         [&](DBERROR& e) {
             int id = 0;
             return Engine().AddUser(admin, {0, "server", "", 0, 2, {}, true}, "pw", id, e);
         },
         EngineError::errCantAddUser,
         {}},
        {"add a user with a blank in the name",
         [&](DBERROR& e) {
             int id = 0;
             return Engine().AddUser(admin, {0, "jane doe", "", 0, 2, {}, true}, "pw", id, e);
         },
         EngineError::errCantAddUser,
         {}},
        {"add a user of a missing group",
         [&](DBERROR& e) {
             int id = 0;
             return Engine().AddUser(admin, {0, "lost", "", 0, 9, {}, true}, "pw", id, e);
         },
         EngineError::errCantAddUser,
         {}},
        {"add a second jane",
         [&](DBERROR& e) {
             int id = 0;
             return Engine().AddUser(admin, {0, "jane", "", 0, 2, {}, true}, "pw", id, e);
         },
         EngineError::errCantAddUser,
         {}},
        {"add a user under a taken id",
         [&](DBERROR& e) {
             int id = 0;
             return Engine().AddUser(admin, {1, "other", "", 0, 2, {}, true}, "pw", id, e);
         },
         EngineError::errCantAddUser,
         {}},
        {"add a user with a stored password",
         [&](DBERROR& e) {
             int id = 0;
             return Engine().AddUser(admin, {0, "other", "", 0, 2, {}, true}, "@@" + std::string(192, '1'), id, e);
         },
         EngineError::errCantAddUser,
         {}},
        {"rename a user onto another's name",
         [&](DBERROR& e) {
             return Engine().UpdateUser(admin, {userId, "Administrator", "", 0, 2, {}, true}, nullptr, e);
         },
         EngineError::errCantSetUserNickName,
         {}},
        {"set the own password with a wrong current one",
         [&](DBERROR& e) { return Engine().SetUserPassword(admin, 1, "new", "wrong", e); },
         EngineError::errCantSetUserPassWord, EngineError::PasswordChangeWrongCurrent()},
        {"delete a missing user",
         [&](DBERROR& e) { return Engine().DeleteUser(admin, 77, e); },
         EngineError::errCantDeleteUser,
         {}},
        {"add a second group Users",
         [&](DBERROR& e) {
             unsigned id = 0;
             return Engine().AddGroup(admin, {0, "Users", 0, true}, id, e);
         },
         EngineError::errCantAddGroup,
         {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh error per row keeps the code and detail of the row before from passing as this
        // one's.
        DBERROR e;
        EXPECT_FALSE(c.call(e));
        EXPECT_EQ(e.GetCode(), c.code) << DescribeWithDetail(e);
        EXPECT_EQ(e.GetDetail(), c.detail) << DescribeWithDetail(e);
    }
}

TEST_F(EngineTest, UsersAndGroupsRoundTrip)
{
    const SessionId admin = LoginAdministrator();
    DBERROR error;
    unsigned groupId = 0;
    ASSERT_TRUE(Engine().AddGroup(admin, {0, "Artists", 7, true}, groupId, error));
    // The server starts with groups 1 and 2, so the first one added gets 3.
    EXPECT_EQ(groupId, 3u);
    int userId = 0;
    ASSERT_TRUE(Engine().AddUser(admin, {40, "jane", "Jane Doe", 5, static_cast<int>(groupId), {}, true},
                                 kEngineUserPassword, userId, error));
    EXPECT_EQ(userId, 40); // the id given is kept

    UserRecord user;
    ASSERT_TRUE(Engine().GetUser(admin, 40, user, error));
    // The record was added with an empty group name; reading it back must supply "Artists" from
    // the group id.
    EXPECT_EQ(user, (UserRecord{40, "jane", "Jane Doe", 5, static_cast<int>(groupId), "Artists", true}));
    ASSERT_TRUE(Engine().FindUser(admin, "jane", user, error));
    EXPECT_EQ(user.id, 40);

    const std::string newPassword = "brand new";
    // A password given by pointer replaces the old one along with the other fields, whereas a null
    // pointer elsewhere leaves it alone. The same call moves the user to group 2, which leaves the
    // new group without members.
    ASSERT_TRUE(Engine().UpdateUser(admin, {40, "jane2", "J.", 6, 2, {}, false}, &newPassword, error));
    ASSERT_TRUE(Engine().GetUser(admin, 40, user, error));
    EXPECT_EQ(user, (UserRecord{40, "jane2", "J.", 6, 2, "Users", false}));
    std::string password;
    ASSERT_TRUE(Engine().ReadUserPassword(admin, 40, password, error));
    EXPECT_EQ(password, newPassword);
    // The current password is the one set through UpdateUser, so this also proves that the
    // replacement took effect.
    ASSERT_TRUE(Engine().SetUserPassword(admin, 40, "third", newPassword, error)) << DescribeWithDetail(error);
    ASSERT_TRUE(Engine().ReadUserPassword(admin, 40, password, error));
    EXPECT_EQ(password, "third");

    std::vector<UserRecord> users;
    ASSERT_TRUE(Engine().GetUsers(admin, users, error));
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].name, "Administrator");

    ASSERT_TRUE(Engine().DeleteUser(admin, 40, error));
    // Works because the group has no members any more; a group with members is refused.
    ASSERT_TRUE(Engine().DeleteGroup(admin, groupId, error));
    std::vector<GroupRecord> groups;
    ASSERT_TRUE(Engine().GetGroups(admin, groups, error));
    // After the deletions the groups are again those a new server starts with.
    EXPECT_EQ(groups, (std::vector<GroupRecord>{{1, "Administrators", 0, true}, {2, "Users", 0, true}}));
    EXPECT_FALSE(Engine().GetUser(admin, 40, user, error));
    EXPECT_EQ(error.GetCode(), EngineError::errCantGetUserID);
}

TEST_F(EngineTest, KeywordsAndObjectTypes)
{
    const SessionId admin = LoginAdministrator();
    DBERROR error;
    // These names are in no alphabetical order, so the results below show that keywords come back
    // in the order they were added.
    for (const char* name : {"News", "Sport", "Weather", "Newsroom"}) {
        std::int16_t id = 0;
        ASSERT_TRUE(Engine().AddKeyword(admin, name, id, error)) << DescribeWithDetail(error);
    }
    std::int16_t id = 0;
    EXPECT_FALSE(Engine().AddKeyword(admin, "News", id, error));
    EXPECT_EQ(error.GetCode(), EngineError::errCantAddKeyword);

    struct SCase
    {
        std::string pattern;
        std::vector<std::string> names;
    };
    // An empty pattern selects everything, as "*" does. Without a star the whole name must match:
    // "News" finds only that keyword, "News*" also finds "Newsroom". Brackets match one character
    // out of a set, so "[SW]*" finds "Sport" and "Weather".
    const std::vector<SCase> cases = {
        {"*", {"News", "Sport", "Weather", "Newsroom"}},
        {"", {"News", "Sport", "Weather", "Newsroom"}},
        {"News", {"News"}},
        {"News*", {"News", "Newsroom"}},
        {"[SW]*", {"Sport", "Weather"}},
        // Without regard to case, as names match.
        {"news", {"News"}},
        {"NEWS*", {"News", "Newsroom"}},
        {"[sw]*", {"Sport", "Weather"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::vector<KeywordRecord> keywords;
        ASSERT_TRUE(Engine().GetKeywords(admin, c.pattern, keywords, error));
        std::vector<std::string> names;
        for (const auto& keyword : keywords)
            names.push_back(keyword.name);
        EXPECT_EQ(names, c.names);
    }
    std::vector<KeywordRecord> keywords;
    // A bracket left open is an error of the caller, not a pattern without matches.
    EXPECT_FALSE(Engine().GetKeywords(admin, "[unclosed", keywords, error));
    EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument);

    KeywordRecord keyword;
    ASSERT_TRUE(Engine().FindKeyword(admin, "Sport", keyword, error));
    // Refused because "News" is taken; the keyword keeps its name and the next rename starts from
    // it.
    EXPECT_FALSE(Engine().RenameKeyword(admin, keyword.id, "News", error));
    ASSERT_TRUE(Engine().RenameKeyword(admin, keyword.id, "Sports", error));
    ASSERT_TRUE(Engine().GetKeyword(admin, keyword.id, keyword, error));
    EXPECT_EQ(keyword.name, "Sports");
    ASSERT_TRUE(Engine().DeleteKeyword(admin, keyword.id, error));
    EXPECT_FALSE(Engine().DeleteKeyword(admin, keyword.id, error));
    EXPECT_EQ(error.GetCode(), EngineError::errCantDeleteKeyword);

    // A new server already knows folders, projects and the standard file types, all above 12.
    std::vector<ObjectTypeRecord> expected;
    ASSERT_TRUE(Engine().GetObjectTypes(admin, expected, error));
    // The list comes sorted by id, so this is the first type behind the place where 12 belongs.
    const auto above =
        std::find_if(expected.begin(), expected.end(), [](const ObjectTypeRecord& t) { return t.id > 12; });
    // Proves that 12 is still free: every type before that place has an id of at most 2. The new
    // record is then put into the expected list exactly where sorting by id will show it.
    ASSERT_TRUE(std::all_of(expected.begin(), above, [](const ObjectTypeRecord& t) { return t.id <= 2; }));
    expected.insert(above, {12, "Picture"});
    // Writing the same id twice adds the type and then renames it, so one record named "Picture"
    // must remain.
    ASSERT_TRUE(Engine().WriteObjectType(admin, {12, "Image"}, error));
    ASSERT_TRUE(Engine().WriteObjectType(admin, {12, "Picture"}, error));
    std::vector<ObjectTypeRecord> types;
    ASSERT_TRUE(Engine().GetObjectTypes(admin, types, error));
    EXPECT_EQ(types, expected);
    ASSERT_TRUE(Engine().DeleteObjectType(admin, 12, error));
    EXPECT_FALSE(Engine().DeleteObjectType(admin, 12, error));
}

TEST(PasswordHashTest, VerifiesOnlyTheRightPasswordAndRefusesDamagedText)
{
    PasswordHash hash;
    // The password is given as UTF-8, with the two bytes C3 A4 for one letter, so a form without
    // the accent must not verify.
    ASSERT_TRUE(PasswordHash::Make("p\xC3\xA4ss", 1000, hash));
    EXPECT_TRUE(hash.Verify("p\xC3\xA4ss"));
    EXPECT_FALSE(hash.Verify("pass"));
    PasswordHash parsed;
    // The text form alone must be enough to verify a password later, without the object it came
    // from.
    ASSERT_TRUE(PasswordHash::Parse(hash.ToText(), parsed));
    EXPECT_TRUE(parsed.Verify("p\xC3\xA4ss"));

    const std::string text = hash.ToText();
    // The text has four parts split by "$": the method, the iterations, the salt and 128 hex
    // digits, the 64 bytes of SHA-512. Each entry breaks one rule: no text, zero iterations, far
    // too many, another method, a hash one byte short, a trailing separator and an empty salt.
    for (const std::string& bad :
         {std::string(), "pbkdf2-sha512$0$00$" + std::string(128, '0'),
          "pbkdf2-sha512$99999999$00$" + std::string(128, '0'), "pbkdf2-sha1$1000$00$" + std::string(128, '0'),
          text.substr(0, text.size() - 2), text + "$", "pbkdf2-sha512$1000$$" + std::string(128, '0')}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(PasswordHash::Parse(bad, parsed));
    }
}

TEST(PasswordHashTest, StoredFormsAreTheConsolesEnvelope)
{
    struct SCase
    {
        std::string text;
        bool stored;
    };
    // A stored form is "@@" or "##" followed by at least one pair of hex digits in either case.
    // "##0a" and "@@AB" qualify. "@@" has no digits, "@@0" half a pair, "@@0g" a letter outside
    // hex, and "@#00" mixes the two marks.
    for (const SCase& c : {SCase{"@@" + std::string(192, 'a'), true}, SCase{"@@" + std::string(134, '0'), true},
                           SCase{"##0a", true}, SCase{"@@AB", true}, SCase{"@@", false}, SCase{"@@0", false},
                           SCase{"@#00", false}, SCase{"@@0g", false}, SCase{"secret", false}, SCase{"", false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PasswordHash::IsStoredForm(c.text), c.stored);
    }
}

// Notifications within one process -------------------------------------------------------------

TEST_F(EngineTest, ChangesReachSessionsWhoseMaskSelectsThem)
{
    // The sinks are local and the engine keeps pointers to them, so each session is unsubscribed
    // before the test ends.
    RecordingSink all;
    RecordingSink usersOnly;
    RecordingSink none;
    // Bit 0x4 selects changes of users and bit 0x10 those of keywords. 0x3C is 0x4, 0x8, 0x10 and
    // 0x20 together, so this session hears both.
    const SessionId allSession = LoginAdministrator(0x3C);
    const SessionId usersSession = Open(0x4);
    const SessionId noneSession = Open(0);
    Engine().Subscribe(allSession, &all);
    Engine().Subscribe(usersSession, &usersOnly);
    Engine().Subscribe(noneSession, &none);

    DBERROR error;
    int userId = 0;
    std::int16_t keywordId = 0;
    ASSERT_TRUE(Engine().AddUser(allSession, {0, "jane", "", 0, 2, {}, true}, kEngineUserPassword, userId, error));
    ASSERT_TRUE(Engine().AddKeyword(allSession, "News", keywordId, error));
    // Jane's own session has mask 0; her login and logout are still reported to the others, since
    // the listener's mask decides, not that of the session that caused the change.
    const SessionId janeSession = Open();
    UserRecord jane;
    ASSERT_TRUE(Engine().Login(janeSession, "jane", kEngineUserPassword, jane, error));
    ASSERT_TRUE(Engine().Logout(janeSession, error));

    const std::vector<RecordingSink::SChange> userChanges = {
        {static_cast<std::int16_t>(userId), Notification::kUserChanged, Notification::kAdded},
        {static_cast<std::int16_t>(userId), Notification::kUserChanged, Notification::kLoggedIn},
        {static_cast<std::int16_t>(userId), Notification::kUserChanged, Notification::kLoggedOut},
    };
    for (const auto& change : userChanges) {
        EXPECT_TRUE(all.WaitFor(change));
        EXPECT_TRUE(usersOnly.WaitFor(change));
    }
    EXPECT_TRUE(all.WaitFor({keywordId, Notification::kKeywordChanged, Notification::kAdded}));

    // The mask takes effect at once; a session with mask 0 hears nothing.
    ASSERT_TRUE(Engine().SetNotificationMask(usersSession, 0, error));
    // Neither this keyword nor the deletion of jane may reach the session whose mask is now 0.
    ASSERT_TRUE(Engine().AddKeyword(allSession, "Sport", keywordId, error));
    ASSERT_TRUE(Engine().DeleteUser(allSession, userId, error));
    // Once the deletion has arrived here, the server has sent out everything this test causes, so
    // the lists of the other sinks can be judged.
    EXPECT_TRUE(all.WaitFor({static_cast<std::int16_t>(userId), Notification::kUserChanged, Notification::kDeleted}));
    Engine().Unsubscribe(usersSession);
    Engine().Unsubscribe(noneSession);
    // Compares the whole list, so a repeated, extra or reordered change fails too. It is read
    // after Unsubscribe, when no more can be added.
    EXPECT_EQ(usersOnly.Changes(), userChanges);
    EXPECT_TRUE(none.Changes().empty());
    // Every notification of one server arrives in commit order.
    const auto changes = all.Changes();
    ASSERT_GE(changes.size(), 5u);
    EXPECT_EQ(changes.front(), userChanges.front());
    EXPECT_EQ(changes.back(), (RecordingSink::SChange{static_cast<std::int16_t>(userId), Notification::kUserChanged,
                                                      Notification::kDeleted}));
    Engine().Unsubscribe(allSession);
}

// Holds a callback open on purpose and calls Unsubscribe meanwhile. If Unsubscribe returned early,
// callbackDone would still be false, and a caller could destroy its sink under a running callback.
TEST_F(EngineTest, UnsubscribeWaitsForTheRunningCallback)
{
    RecordingSink sink;
    std::atomic<bool> inCallback{false};
    std::atomic<bool> callbackDone{false};
    std::mutex gateMutex;
    std::condition_variable gate;
    bool release = false;
    sink.m_onChanged = [&] {
        inCallback = true;
        std::unique_lock lock(gateMutex);
        // The time limit lets the callback end even when the release never comes, so a failing
        // test does not hang.
        gate.wait_for(lock, 10s, [&] { return release; });
        callbackDone = true;
    };
    const SessionId session = LoginAdministrator(0x10);
    Engine().Subscribe(session, &sink);
    DBERROR error;
    std::int16_t id = 0;
    ASSERT_TRUE(Engine().AddKeyword(session, "News", id, error));
    // Waits up to 1000 times 10 ms, ten seconds in all, for the callback to begin. The check after
    // it comes before the thread is started, so a failure there does not leave a thread unjoined.
    for (int i = 0; i < 1000 && !inCallback; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(inCallback);

    // A second thread has to open the gate, because this one is about to block in Unsubscribe. The
    // delay of 100 ms makes it likely that Unsubscribe is already waiting by then.
    std::thread releaser([&] {
        std::this_thread::sleep_for(100ms);
        {
            std::lock_guard lock(gateMutex);
            release = true;
        }
        gate.notify_all();
    });
    Engine().Unsubscribe(session);
    EXPECT_TRUE(callbackDone);
    releaser.join();

    // Nothing arrives after Unsubscribe returned.
    sink.m_onChanged = nullptr;
    ASSERT_TRUE(Engine().AddKeyword(session, "Sport", id, error));
    std::this_thread::sleep_for(100ms);
    // The one change is the first keyword, heard before Unsubscribe.
    EXPECT_EQ(sink.Changes().size(), 1u);
}

TEST_F(EngineTest, DisconnectedSessionIsLostAndLoggedOut)
{
    RecordingSink watcher;
    RecordingSink victimSink;
    const SessionId admin = LoginAdministrator(0x4);
    Engine().Subscribe(admin, &watcher);
    // The victim is the same user as the watcher in another session, so the watcher is told of a
    // logout of user 1 although its own login goes on.
    const SessionId victim = LoginAdministrator();
    Engine().Subscribe(victim, &victimSink);

    DBERROR error;
    ASSERT_TRUE(Engine().DisconnectSession(admin, victim, error)) << DescribeWithDetail(error);
    EXPECT_TRUE(victimSink.WaitForLost());
    EXPECT_FALSE(Engine().IsSessionActive(victim));
    EXPECT_TRUE(watcher.WaitFor({1, Notification::kUserChanged, Notification::kLoggedOut}));
    std::vector<UserRecord> users;
    // The disconnected id behaves like a closed one: calls on it fail, and it cannot be
    // disconnected a second time.
    EXPECT_FALSE(Engine().GetUsers(victim, users, error));
    EXPECT_EQ(error.GetCode(), EngineError::errSessionNotActive);
    EXPECT_FALSE(Engine().DisconnectSession(admin, victim, error));
    Engine().Unsubscribe(admin);
    Engine().Unsubscribe(victim);
}

// A console's sessions of one server share its connection: disconnecting its first session ends
// all of them and no other connection's; disconnecting another ends that one alone.
TEST_F(EngineTest, DisconnectEndsEverySessionOfTheConnection)
{
    const SessionId admin = LoginAdministrator();
    // Opens a session on the connection of the given one and logs it in. Any open session of a
    // connection may be named, not just its first.
    const auto join = [&](SessionId of) {
        SessionOpenRequest request;
        request.appName = "engine test";
        request.connectionOf = of;
        SessionId session = 0;
        DBERROR error;
        EXPECT_TRUE(Engine().OpenSession(request, session, error)) << DescribeWithDetail(error);
        UserRecord user;
        EXPECT_TRUE(Engine().Login(session, "Administrator", kAdminPassword, user, error)) << DescribeWithDetail(error);
        return session;
    };
    struct SCase
    {
        const char* what;
        std::size_t target;      // index into the connection: 0 its first session
        // Ending index 0 ends all three sessions; ending index 2 leaves 0 and 1 alive.
        std::vector<bool> ended; // per session of the connection
    };
    for (const SCase& c :
         {SCase{"the first session", 0, {true, true, true}}, SCase{"a joined session", 2, {false, false, true}}}) {
        SCOPED_TRACE(c.what);
        const SessionId main = LoginAdministrator();
        // A session that joins a joined one is of the same connection.
        const SessionId second = join(main);
        const std::vector<SessionId> connection = {main, second, join(second)};
        const SessionId other = LoginAdministrator();
        // The sink cannot be copied or moved because of its mutex, so the vector is built at its
        // full size and never grows. The addresses given to Subscribe thus stay valid.
        std::vector<RecordingSink> sinks(connection.size());
        for (std::size_t i = 0; i < connection.size(); ++i)
            Engine().Subscribe(connection[i], &sinks[i]);

        DBERROR error;
        ASSERT_TRUE(Engine().DisconnectSession(admin, connection[c.target], error)) << DescribeWithDetail(error);
        // Waits on the session that was named; the others are checked through their state and the
        // list of sessions.
        ASSERT_TRUE(sinks[c.target].WaitForLost());
        std::vector<SessionRecord> listed;
        ASSERT_TRUE(Engine().ListSessions(admin, listed, error)) << DescribeWithDetail(error);
        for (std::size_t i = 0; i < connection.size(); ++i) {
            // The state of the session and the list the administrator sees must agree, for the
            // ended sessions and for the ones left.
            EXPECT_EQ(Engine().IsSessionActive(connection[i]), !c.ended[i]) << i;
            const bool shown = std::any_of(listed.begin(), listed.end(),
                                           [&](const SessionRecord& r) { return r.id == connection[i]; });
            EXPECT_EQ(shown, !c.ended[i]) << i;
        }
        // A session opened without connectionOf has a connection of its own and must survive both
        // cases.
        EXPECT_TRUE(Engine().IsSessionActive(other));
        EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const SessionRecord& r) { return r.id == other; }));
        for (const SessionId session : connection) {
            // The sinks die with this round of the loop, so every session is unsubscribed, ended
            // or not. Closing the survivors keeps them out of the next case.
            Engine().Unsubscribe(session);
            Engine().CloseSession(session, true);
        }
    }

    // Only an open session can be joined.
    SessionOpenRequest request;
    // An id that no session of this test has; joining it must fail instead of opening a separate
    // connection.
    request.connectionOf = 999999;
    SessionId session = 0;
    DBERROR error;
    EXPECT_FALSE(Engine().OpenSession(request, session, error));
    EXPECT_EQ(error.GetCode(), EngineError::errSessionNotActive) << DescribeWithDetail(error);
}

// Sessions of other processes ------------------------------------------------------------------

// A second process that opens the server of the parent's naming root, logs in as the
// Administrator, reports its session id through a pipe and waits to be killed.
class ChildProcess
{
public:
    // Starts this same executable with one test selected and the write end of a pipe as its
    // descriptor 3. An empty host leaves the child on this host, another name makes it pose as one
    // elsewhere. When a step fails no child exists and m_pid stays -1, which makes Kill do
    // nothing.
    ChildProcess(const std::filesystem::path& namingRoot, const std::string& host)
    {
        int fds[2];
        // Both ends close on exec, so the child does not inherit them. The copy made on descriptor
        // 3 below does not carry that flag and is the one that survives.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        m_read = fds[0];
        const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
        std::vector<std::string> env;
        // The child gets the whole environment of this process, with the three orders added at the
        // end.
        for (char** e = environ; *e != nullptr; ++e)
            env.emplace_back(*e);
        env.push_back(std::string(kChildRootVariable) + "=" + namingRoot.string());
        env.push_back(std::string(kChildHostVariable) + "=" + host);
        env.push_back(std::string(kChildFdVariable) + "=3");
        // The pointers are collected only when the list of texts is complete, since adding another
        // could move the texts. Both arrays end with a null pointer, as posix_spawn requires.
        std::vector<char*> envp;
        for (auto& text : env)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        std::string filter = "--gtest_filter=EngineChildProcess.Run";
        std::vector<char*> argv = {const_cast<char*>(exe.c_str()), filter.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        // The child's test output goes nowhere, so it does not mix with that of this run.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const int rc = ::posix_spawn(&m_pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0)
            m_pid = -1;
    }
    ~ChildProcess()
    {
        // A child still running when the test ends, even after a failed ASSERT, is killed and
        // collected here.
        Kill();
        if (m_read >= 0)
            ::close(m_read);
    }

    // The child's session id once it reported it is logged in; 0 when it failed.
    SessionId WaitReady()
    {
        // Reads byte by byte up to the line end. The parent has closed its own write end, so a
        // child that dies without a report ends the read as well, not leaving it waiting. "ready
        // 17" gives 17, the number after the six characters of "ready "; any other text gives 0.
        std::string line;
        char c = 0;
        while (::read(m_read, &c, 1) == 1 && c != '\n')
            line.push_back(c);
        return line.starts_with("ready ") ? std::atoi(line.c_str() + 6) : 0;
    }

    pid_t Pid() const noexcept { return m_pid; }

    // SIGKILL leaves the child no chance to log out or close its session, which is the situation
    // the tests need. Waiting for it also removes the zombie, whose process id would otherwise
    // still exist. A second call does nothing, so a test may kill early and leave the rest to the
    // destructor.
    void Kill()
    {
        // Guards more than a missing child: kill with -1 would signal every process this user may
        // reach.
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_read = -1;
};

// Does not use the fixture, which would make a naming root and server of its own; the child must
// open those of its parent.
TEST(EngineChildProcess, Run)
{
    const char* root = std::getenv(kChildRootVariable);
    if (root == nullptr)
        GTEST_SKIP() << "runs only as the child of a session test";
    ::setenv("KEZ_NAMING_ROOT", root, 1);
    EngineSettings settings = FastSettings();
    settings.hostName = std::getenv(kChildHostVariable) ? std::getenv(kChildHostVariable) : "";
    // Set before Connect, so the session is recorded under the host name the parent chose.
    ServerConnector::SetSettings(settings);
    const int fd = std::atoi(std::getenv(kChildFdVariable));
    std::shared_ptr<IServerEngine> engine;
    DBERROR error;
    SessionId session = 0;
    UserRecord user;
    SessionOpenRequest request;
    request.appName = "child";
    std::string report = "failed " + DescribeWithDetail(error) + "\n";
    // The steps stop at the first failure, and the report says "ready" only when all three
    // succeeded, so the parent knows that the login is complete when it reads the id.
    if (ServerConnector::Connect("LOCALHOST", kEngineServer, kPort, engine, error) &&
        engine->OpenSession(request, session, error) &&
        engine->Login(session, "Administrator", kAdminPassword, user, error))
        report = "ready " + std::to_string(session) + "\n";
    ASSERT_EQ(::write(fd, report.data(), report.size()), static_cast<ssize_t>(report.size()));
    // Killed by the parent; the time-out only ends a child whose parent died first.
    std::this_thread::sleep_for(60s);
}

class EngineProcessTest : public EngineTest
{
protected:
    // A long expiry, so only the process-id rule can remove a session during the test.
    EngineSettings Settings() const override
    {
        EngineSettings settings = FastSettings();
        // With 50 ms heartbeats and an expiry of a minute, a session that vanishes within moments
        // cannot have gone by age.
        settings.sessionExpiry = 60s;
        return settings;
    }

    // Reads the list anew on each call, so it shows the state at that moment. An empty result
    // means the session is not listed, which is how the tests recognise that it was dropped.
    std::optional<SessionRecord> FindSession(SessionId watcher, SessionId id)
    {
        std::vector<SessionRecord> sessions;
        DBERROR error;
        EXPECT_TRUE(Engine().ListSessions(watcher, sessions, error)) << DescribeWithDetail(error);
        for (const auto& session : sessions) {
            if (session.id == id)
                return session;
        }
        return std::nullopt;
    }
};

TEST_F(EngineProcessTest, SessionOfADeadProcessOfThisHostIsDroppedAtOnce)
{
    RecordingSink sink;
    // An administrator, who sees the details of other users' sessions.
    const SessionId watcher = LoginAdministrator(0x4);
    Engine().Subscribe(watcher, &sink);

    // The empty host name makes the child a process of this host, so its process id can be checked
    // here.
    ChildProcess child(m_root, "");
    const SessionId childSession = child.WaitReady();
    ASSERT_NE(childSession, 0);
    // The child's login reaches this process through the server's notification log.
    EXPECT_TRUE(sink.WaitFor({1, Notification::kUserChanged, Notification::kLoggedIn}));
    const auto seen = FindSession(watcher, childSession);
    ASSERT_TRUE(seen);
    // The recorded id must be that of the spawned process, since the engine judges the session by
    // it.
    EXPECT_EQ(seen->processId, child.Pid());
    EXPECT_EQ(seen->userId, 1);
    EXPECT_EQ(seen->appName, "child");

    child.Kill();
    // There is no waiting here: the child is dead and collected when Kill returns, so the very
    // next list must be without its session.
    EXPECT_FALSE(FindSession(watcher, childSession));
    EXPECT_TRUE(sink.WaitFor({1, Notification::kUserChanged, Notification::kLoggedOut}));
    Engine().Unsubscribe(watcher);

    // The end is journaled with the sweep that found it.
    RqlResult journal;
    DBERROR error;
    ASSERT_TRUE(Engine().ExecuteRql(
        watcher, "SELECT [sys_Journal].[AlertLevel], [sys_Journal].[Data] FROM [sys_Journal]", journal, error))
        << DescribeWithDetail(error);
    // The text names the session by the id the child reported, so an entry about another session
    // does not match.
    const std::string ended = "The session of user 'Administrator' ended: its program stopped answering (session " +
                              std::to_string(childSession) + ").";
    EXPECT_TRUE(std::any_of(journal.rows.begin(), journal.rows.end(), [&](const auto& row) {
        // The values follow the order of the SELECT: first the alert level, then the text. Other
        // journal entries may stand beside the one looked for.
        return row.values[0].AsInt64() == 800 && row.values[1].AsText() == ended;
    })) << ended;
}

TEST_F(EngineProcessTest, SessionOfAnotherHostLastsUntilItsHeartbeatExpires)
{
    // The child runs on this machine but records another host name, so its session must be treated
    // as one from elsewhere.
    ChildProcess child(m_root, "ELSEWHERE");
    const SessionId childSession = child.WaitReady();
    ASSERT_NE(childSession, 0);
    const SessionId watcher = LoginAdministrator();
    ASSERT_TRUE(FindSession(watcher, childSession));
    child.Kill();
    // Its process id means nothing here, so it stays...
    const auto stale = FindSession(watcher, childSession);
    ASSERT_TRUE(stale);
    // The session is still listed after the process died, under the host name the child gave.
    EXPECT_EQ(stale->host, "ELSEWHERE");
    Engine().CloseSession(watcher, true);
    // The engine is let go before the settings change, so the next Engine() call opens the server
    // under the new expiry.
    m_engine.reset();

    // ...until its heartbeat is older than the expiry, a short one here.
    EngineSettings shortExpiry = FastSettings();
    // Ten heartbeats of 50 ms fit into this time, so the watcher's own session stays fresh while
    // the dead child's grows old.
    shortExpiry.sessionExpiry = 500ms;
    ServerConnector::SetSettings(shortExpiry);
    // An open session without login is enough to list sessions.
    const SessionId fastWatcher = Open();
    bool gone = false;
    // Asks up to 200 times with 50 ms between, about ten seconds, and stops as soon as the session
    // is gone. The moment of expiry is not exact, so a fixed wait would be either slow or
    // unreliable.
    for (int i = 0; i < 200 && !gone; ++i) {
        gone = !FindSession(fastWatcher, childSession);
        if (!gone)
            std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(gone);
}

} // namespace
