#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBKeywordTable.h"
#include "support/PeerProcess.h"
#include "support/ServerStoreAccess.h"
#include "support/ShutdownTaskRql.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using kez::engine::EngineSettings;
using kez::engine::ServerConnector;
using kez::test::PeerProcess;
using kez::test::Words;
using DBERROR = CVDBConstants::DBERROR;

namespace {

// Long, so that a busy machine delaying a renewal does not move the task lease: a killed holder
// on this host is replaced at once, not at its expiry.
constexpr const char* kLeaseExpiry = "3000";

using kez::test::kAdminPassword;
using kez::test::kPort;

constexpr const char* kServer = "Shared";
constexpr std::uint32_t kMask = 0x3F;
constexpr auto kDeadline = 10s;

// This process's own session: it records what reaches it from the other process.
class WatchingSession : public CKezDbI
{
public:
    struct SChange
    {
        short id;
        int kind;
        unsigned flags;
        bool operator==(const SChange&) const = default;
    };
    struct SMessage
    {
        std::string text;
        std::string sender;
        bool operator==(const SMessage&) const = default;
    };

    WatchingSession()
        : CKezDbI(nullptr, nullptr, 0, ePriorityHigh, eAccessReadWrite, static_cast<eReceiveNotification>(kMask))
    {
    }
    ~WatchingSession() override { EndCallbacks(); }

    bool WaitFor(const SChange& change)
    {
        std::unique_lock lock(m_mutex);
        return m_signal.wait_for(
            lock, kDeadline, [&] { return std::find(m_changes.begin(), m_changes.end(), change) != m_changes.end(); });
    }
    bool WaitFor(const SMessage& message)
    {
        std::unique_lock lock(m_mutex);
        return m_signal.wait_for(lock, kDeadline, [&] {
            return std::find(m_messages.begin(), m_messages.end(), message) != m_messages.end();
        });
    }

protected:
    void OnChanged(short id, int kind, unsigned flags) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_changes.push_back({id, kind, flags});
        }
        m_signal.notify_all();
    }
    void OnMessage(const char* message, const char* sender) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_messages.push_back({message ? message : "", sender ? sender : ""});
        }
        m_signal.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::vector<SChange> m_changes;
    std::vector<SMessage> m_messages;
};

// A server in a naming root of the case's own, this process logged in as the Administrator,
// and peers (other processes) started on the same server.
class MultiProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DBERROR error;
        ASSERT_TRUE(ServerConnector::CreateServer({"LOCALHOST", kServer, kPort, kAdminPassword}, error))
            << error.GetText();
        m_main = Login();
        ASSERT_TRUE(m_main);
    }
    void TearDown() override { m_main.reset(); }

    static std::unique_ptr<WatchingSession> Login()
    {
        auto session = std::make_unique<WatchingSession>();
        session->SetAppInfo("multi-process test", DBVERSION(), "");
        EXPECT_TRUE(session->OpenServerAny(kServer, "LOCALHOST", kPort)) << session->GetLastErrorStr();
        EXPECT_TRUE(session->Login("Administrator", kAdminPassword)) << session->GetLastErrorStr();
        return session->IsValid() ? std::move(session) : nullptr;
    }

    // The peer's session id once it is logged in, 0 when it failed.
    int StartPeer(PeerProcess& peer, const std::string& app, const std::vector<std::string>& options = {})
    {
        std::vector<std::string> argv = {KEZ_DB_PEER,
                                         "--root",
                                         m_root.Path().string(),
                                         "--server",
                                         kServer,
                                         "--app",
                                         app,
                                         "--heartbeat",
                                         "50",
                                         "--expiry",
                                         std::to_string(kez::test::kSessionExpiry.count()),
                                         "--lease",
                                         "50",
                                         "--lease-expiry",
                                         kLeaseExpiry};
        argv.insert(argv.end(), options.begin(), options.end());
        if (!peer.Start(argv))
            return 0;
        std::string line;
        if (!peer.WriteLine(kAdminPassword) || !peer.ReadLine(line, kDeadline))
            return 0;
        const auto words = Words(line);
        EXPECT_EQ(words.size(), 3u) << line;
        if (words.size() != 3 || words[0] != "ready")
            return 0;
        EXPECT_EQ(std::atoll(words[2].c_str()), peer.Pid());
        return std::atoi(words[1].c_str());
    }

    static std::string Ask(PeerProcess& peer, const std::string& command) { return peer.Ask(command, kDeadline); }

    std::vector<CVDBAdmin::ONLINEUSER> Online(const CKezDbI& session)
    {
        std::vector<CVDBAdmin::ONLINEUSER> users;
        EXPECT_TRUE(CVDBAdmin(&session).GetOnlineUser(&users)) << session.GetLastErrorStr();
        return users;
    }

    bool IsOnline(const CKezDbI& session, int id)
    {
        const auto users = Online(session);
        return std::any_of(users.begin(), users.end(), [&](const auto& user) { return user.sessionId == id; });
    }

    std::filesystem::path ServerFolder() const { return m_root.Path() / "LOCALHOST" / kServer; }

    kez::test::TestServerRoot m_root{"naming"};
    std::unique_ptr<WatchingSession> m_main;
};

TEST_F(MultiProcessTest, EachProcessSeesTheOthersSession)
{
    PeerProcess peer;
    const int peerSession = StartPeer(peer, "peer one");
    ASSERT_NE(peerSession, 0);

    const auto users = Online(*m_main);
    const auto seen =
        std::find_if(users.begin(), users.end(), [&](const auto& u) { return u.sessionId == peerSession; });
    ASSERT_NE(seen, users.end());
    EXPECT_EQ(seen->userId, 1);
    EXPECT_EQ(seen->application, "peer one");
    EXPECT_EQ(seen->notifications, kMask);
    // The peer's login reaches this process as a user change.
    EXPECT_TRUE(m_main->WaitFor({1, 16, 0}));

    const auto listed = Words(Ask(peer, "online"));
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed[0], "ok");
    EXPECT_NE(std::find(listed.begin(), listed.end(), std::to_string(m_main->GetSessionID())), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), std::to_string(peerSession)), listed.end());

    // An orderly end removes the row and is heard as a logout.
    EXPECT_EQ(Ask(peer, "quit"), "ok");
    const int status = peer.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(m_main->WaitFor({1, 16, 0x1}));
    EXPECT_FALSE(IsOnline(*m_main, peerSession));
}

// A loaded machine may leave a live process without a heartbeat for seconds: the other
// process must not take its session for gone.
TEST_F(MultiProcessTest, APeerThatStallsForSecondsStaysOnline)
{
    PeerProcess peer;
    const int peerSession = StartPeer(peer, "stalled peer");
    ASSERT_NE(peerSession, 0);

    ASSERT_EQ(::kill(peer.Pid(), SIGSTOP), 0);
    std::this_thread::sleep_for(2500ms);
    const bool online = IsOnline(*m_main, peerSession);
    ASSERT_EQ(::kill(peer.Pid(), SIGCONT), 0);
    EXPECT_TRUE(online);

    const auto listed = Words(Ask(peer, "online"));
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed[0], "ok");
    EXPECT_NE(std::find(listed.begin(), listed.end(), std::to_string(peerSession)), listed.end());
    EXPECT_EQ(Ask(peer, "quit"), "ok");
    peer.Wait();
}

TEST_F(MultiProcessTest, AChangeInOneProcessReachesTheOther)
{
    PeerProcess peer;
    ASSERT_NE(StartPeer(peer, "peer"), 0);

    struct SCase
    {
        const char* command;
        int kind;
        unsigned flags;
    };
    const SCase cases[] = {
        {"keyword add Sport", 18, 0x100},
        {"keyword add Travel and Leisure", 18, 0x100},
        {"user add jane 2 jane's secret", 16, 0x100},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.command);
        const auto answer = Words(Ask(peer, c.command));
        ASSERT_GE(answer.size(), 2u);
        ASSERT_EQ(answer[0], "ok");
        const short id = static_cast<short>(std::atoi(answer[1].c_str()));
        EXPECT_TRUE(m_main->WaitFor({id, c.kind, c.flags}));
    }

    // ...and the other way round.
    const std::int16_t id = CVDBKeywordTable(m_main.get()).Add("Weather");
    ASSERT_NE(id, 0) << m_main->GetLastErrorStr();
    const auto heard = Words(Ask(peer, "wait-changed 18"));
    ASSERT_EQ(heard.size(), 5u);
    EXPECT_EQ(heard[0], "changed");
    // The peer's own keywords come first: every session hears its own writes too.
    std::set<std::string> ids = {heard[2]};
    for (int i = 0; i < 2 && ids.count(std::to_string(id)) == 0; ++i) {
        const auto next = Words(Ask(peer, "wait-changed 18"));
        ASSERT_EQ(next.size(), 5u);
        ids.insert(next[2]);
    }
    EXPECT_EQ(ids.count(std::to_string(id)), 1u);
}

TEST_F(MultiProcessTest, MessagesGoBothWays)
{
    PeerProcess peer;
    ASSERT_NE(StartPeer(peer, "peer"), 0);

    EXPECT_EQ(Ask(peer, "message hello from the peer"), "ok");
    EXPECT_TRUE(m_main->WaitFor(WatchingSession::SMessage{"hello from the peer", "Administrator"}));

    // The peer hears its own group message first.
    EXPECT_EQ(Ask(peer, "wait-message"), "message Administrator hello from the peer");
    ASSERT_TRUE(m_main->SendGroupMessage("hello from the test", -1)) << m_main->GetLastErrorStr();
    EXPECT_EQ(Ask(peer, "wait-message"), "message Administrator hello from the test");
}

TEST_F(MultiProcessTest, AProcessKilledInABatchLeavesTheServerConsistent)
{
    PeerProcess peer;
    const int peerSession = StartPeer(peer, "batch peer");
    ASSERT_NE(peerSession, 0);
    ASSERT_TRUE(peer.WriteLine("batch 1000"));

    // Killed well inside the batch, at a point it reported through the pipe, never after a
    // sleep.
    std::vector<short> committed;
    std::string line;
    while (committed.size() < 50 && peer.ReadLine(line, kDeadline)) {
        const auto words = Words(line);
        ASSERT_EQ(words.size(), 2u) << line;
        ASSERT_EQ(words[0], "committed") << line;
        committed.push_back(static_cast<short>(std::atoi(words[1].c_str())));
    }
    ASSERT_EQ(committed.size(), 50u);
    const int status = peer.Kill();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Lines it wrote before it died are still in the pipe.
    while (peer.ReadLine(line, kDeadline)) {
        const auto words = Words(line);
        ASSERT_EQ(words.size(), 2u) << line;
        ASSERT_EQ(words[0], "committed") << "the batch ended before the kill: " << line;
        committed.push_back(static_cast<short>(std::atoi(words[1].c_str())));
    }
    ASSERT_LT(committed.size(), 1000u);

    // A session of this host whose process is gone goes at once, without waiting for the
    // heartbeat to expire, and is heard as a logout.
    EXPECT_FALSE(IsOnline(*m_main, peerSession));
    EXPECT_TRUE(m_main->WaitFor({1, 16, 0x1}));

    // Reopen: the last session of this process lets the engine close.
    m_main.reset();
    {
        std::string failure;
        const auto store = kez::test::OpenServerDatabase(ServerFolder(), failure);
        ASSERT_TRUE(store) << failure;
        // The backend's own check of its database, where it has one (PostgreSQL checks its
        // pages itself).
        if (const auto query = store->GetDialect().IntegrityCheckQuery()) {
            kez::engine::StoreError storeError;
            auto transaction = store->Begin(kez::engine::ETransactionKind::read, storeError);
            ASSERT_TRUE(transaction);
            auto check = transaction->Prepare(*query, storeError);
            ASSERT_TRUE(check);
            ASSERT_EQ(check->Step(storeError), kez::engine::EStepResult::row);
            EXPECT_EQ(check->ColumnValue(0).AsText(), "ok");
        }
    }
    m_main = Login();
    ASSERT_TRUE(m_main);
    EXPECT_FALSE(IsOnline(*m_main, peerSession));

    const CVDBKeywordTable table(m_main.get());
    const std::vector<CVKeyword> keywords = table.GetList("*");
    std::map<std::string, short> byName;
    std::set<short> ids;
    for (const CVKeyword& keyword : keywords) {
        EXPECT_TRUE(ids.insert(keyword.GetId()).second) << "id twice: " << keyword.GetId();
        EXPECT_TRUE(byName.emplace(keyword.GetName(), keyword.GetId()).second) << "name twice: " << keyword.GetName();
    }
    // Every keyword it reported is there under its own name, found by id and by name...
    for (std::size_t i = 0; i < committed.size(); ++i) {
        const std::string name = "batch-" + std::to_string(i);
        SCOPED_TRACE(name);
        EXPECT_EQ(table.Get(committed[i]).GetName(), name);
        EXPECT_EQ(table.Get(name.c_str()).GetId(), committed[i]);
    }
    // ...and of the batch there is nothing else but, at most, the one it committed but could
    // not report any more.
    std::size_t batch = 0;
    for (const auto& [name, id] : byName)
        batch += name.starts_with("batch-") ? 1 : 0;
    EXPECT_GE(batch, committed.size());
    EXPECT_LE(batch, committed.size() + 1);
    for (std::size_t i = 0; i < batch; ++i)
        EXPECT_EQ(byName.count("batch-" + std::to_string(i)), 1u) << i;

    // The server takes writes again.
    EXPECT_NE(CVDBKeywordTable(m_main.get()).Add("after the kill"), 0) << m_main->GetLastErrorStr();
}

TEST_F(MultiProcessTest, PeerAnswersBadCommandsWithAnError)
{
    PeerProcess peer;
    ASSERT_NE(StartPeer(peer, "peer"), 0);
    const char* const commands[] = {"frobnicate", "batch many", "user add nobody", "wait-changed"};
    for (const char* command : commands)
        EXPECT_TRUE(Ask(peer, command).starts_with("error ")) << command;
    // A keyword name that is already used fails on the server, and the peer says so.
    EXPECT_TRUE(Ask(peer, "keyword add Twice").starts_with("ok "));
    EXPECT_TRUE(Ask(peer, "keyword add Twice").starts_with("error "));
    // A wrong password ends the peer before it takes commands.
    PeerProcess stranger;
    ASSERT_TRUE(stranger.Start({KEZ_DB_PEER, "--root", m_root.Path().string(), "--server", kServer}));
    ASSERT_TRUE(stranger.WriteLine("not the password"));
    std::string line;
    ASSERT_TRUE(stranger.ReadLine(line, kDeadline));
    EXPECT_TRUE(line.starts_with("failed ")) << line;
    const int status = stranger.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

// Both processes poll the log only once a minute, far longer than the waits: a change heard
// before comes through the other process's wake after its commit.
class MultiProcessWakeTest : public MultiProcessTest
{
protected:
    static constexpr std::chrono::milliseconds kLongPoll = 60s;

    void SetUp() override
    {
        EngineSettings settings;
        settings.heartbeatPeriod = 50ms;
        settings.sessionExpiry = kez::test::kSessionExpiry;
        settings.passwordIterations = 1000;
        settings.notificationPoll = kLongPoll;
        ServerConnector::SetSettings(settings);
        MultiProcessTest::SetUp();
    }
};

TEST_F(MultiProcessWakeTest, AChangeReachesTheOtherProcessWithoutWaitingForThePoll)
{
    PeerProcess peer;
    ASSERT_NE(StartPeer(peer, "peer", {"--poll", std::to_string(kLongPoll.count())}), 0);

    for (const char* name : {"Sport", "Travel"}) {
        SCOPED_TRACE(name);
        const auto answer = Words(Ask(peer, std::string("keyword add ") + name));
        ASSERT_GE(answer.size(), 2u);
        ASSERT_EQ(answer[0], "ok");
        EXPECT_TRUE(m_main->WaitFor({static_cast<short>(std::atoi(answer[1].c_str())), 18, 0x100}));
    }

    // ...and the other way round; the peer hears its own keywords first.
    const std::int16_t id = CVDBKeywordTable(m_main.get()).Add("Weather");
    ASSERT_NE(id, 0) << m_main->GetLastErrorStr();
    bool heard = false;
    for (int i = 0; i < 3 && !heard; ++i) {
        const auto next = Words(Ask(peer, "wait-changed 18"));
        ASSERT_EQ(next.size(), 5u) << "no change within the wait";
        heard = next[2] == std::to_string(id);
    }
    EXPECT_TRUE(heard);
}

// The server's shutdown task, once at `at`, warning `lead` seconds before.
bool WriteShutdownTask(const CKezDbI& session, std::int64_t at, unsigned lead)
{
    const std::string statement = kez::test::ShutdownTaskStatement(at, lead);
    CVDBEngine engine(&session);
    return engine.ExecuteRQLStatement(statement.c_str()) != -1;
}

std::int64_t Now()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

// The process that holds the server's task lease, 0 for none.
std::int64_t LeaseHolder(const std::filesystem::path& folder)
{
    std::string failure;
    const auto store = kez::test::OpenServerDatabase(folder, failure);
    if (!store)
        return 0;
    kez::engine::StoreError error;
    auto transaction = store->Begin(kez::engine::ETransactionKind::read, error);
    auto statement =
        transaction ? transaction->Prepare("SELECT pid FROM engine_task_lease WHERE id = 1", error) : nullptr;
    if (!statement || statement->Step(error) != kez::engine::EStepResult::row)
        return 0;
    return statement->ColumnValue(0).AsInt64();
}

TEST_F(MultiProcessTest, AShutdownTaskEndsEveryPeersSessionAfterItsWarningOnce)
{
    PeerProcess first;
    PeerProcess second;
    ASSERT_NE(StartPeer(first, "first"), 0);
    ASSERT_NE(StartPeer(second, "second"), 0);
    ASSERT_TRUE(WriteShutdownTask(*m_main, Now() + 2, 1)) << m_main->GetLastErrorStr();

    for (PeerProcess* peer : {&first, &second}) {
        EXPECT_EQ(Ask(*peer, "wait-message 10000"), "message Server Scheduled server shutdown in 1 second");
        EXPECT_EQ(Ask(*peer, "wait-message 10000"), "message Server Server shutdown in progress!!!");
        EXPECT_EQ(Ask(*peer, "wait-lost 10000"), "lost");
        // Once: nothing more follows.
        EXPECT_EQ(Ask(*peer, "wait-message 300"), "timeout");
    }
    EXPECT_TRUE(m_main->WaitFor(WatchingSession::SMessage{"Server shutdown in progress!!!", "Server"}));
}

TEST_F(MultiProcessTest, AShutdownTaskRunsWhenItsLeaseHolderWasKilledBeforeItWasDue)
{
    // The peer opens its own server first, so it may hold the lease; this process's engine
    // closes and opens again after it, so the peer holds it.
    m_main.reset();
    PeerProcess holder;
    ASSERT_NE(StartPeer(holder, "holder"), 0);
    m_main = Login();
    ASSERT_TRUE(m_main);
    ASSERT_EQ(LeaseHolder(ServerFolder()), holder.Pid());
    PeerProcess survivor;
    ASSERT_NE(StartPeer(survivor, "survivor"), 0);
    ASSERT_TRUE(WriteShutdownTask(*m_main, Now() + 2, 1)) << m_main->GetLastErrorStr();

    // Killed at a point it reported: its answer to a command.
    EXPECT_TRUE(Ask(holder, "session").starts_with("ok "));
    const int status = holder.Kill();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_EQ(Ask(survivor, "wait-message 10000"), "message Server Scheduled server shutdown in 1 second");
    EXPECT_EQ(Ask(survivor, "wait-message 10000"), "message Server Server shutdown in progress!!!");
    EXPECT_EQ(Ask(survivor, "wait-lost 10000"), "lost");
    EXPECT_EQ(Ask(survivor, "wait-message 300"), "timeout");
    EXPECT_NE(LeaseHolder(ServerFolder()), holder.Pid());
}

TEST_F(MultiProcessTest, ADisconnectedPeerHearsItsLossAndTheOthersTheLogout)
{
    PeerProcess peer;
    const int peerSession = StartPeer(peer, "victim");
    ASSERT_NE(peerSession, 0);
    ASSERT_TRUE(CVDBAdmin(m_main.get()).DisconnectSession(peerSession)) << m_main->GetLastErrorStr();
    EXPECT_EQ(Ask(peer, "wait-lost 10000"), "lost");
    EXPECT_TRUE(m_main->WaitFor({1, 16, 0x1}));
    EXPECT_FALSE(IsOnline(*m_main, peerSession));
}

TEST_F(MultiProcessTest, TheSessionLimitRefusesAPeersLoginWithTheEnginesText)
{
    ASSERT_TRUE(CVDBAdmin(m_main.get()).SetSessionLimit(1)) << m_main->GetLastErrorStr();
    PeerProcess peer;
    ASSERT_TRUE(peer.Start({KEZ_DB_PEER, "--root", m_root.Path().string(), "--server", kServer}));
    ASSERT_TRUE(peer.WriteLine(kAdminPassword));
    std::string line;
    ASSERT_TRUE(peer.ReadLine(line, kDeadline));
    EXPECT_TRUE(line.starts_with("failed ")) << line;
    EXPECT_NE(line.find("no new sessions allowed"), std::string::npos) << line;
    const int status = peer.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    // This process's own session works on.
    EXPECT_TRUE(IsOnline(*m_main, m_main->GetSessionID()));
}

} // namespace
