// `qzserver serve` as a process of its own: consoles in other processes through it, and what
// happens when it or one of them is killed or stopped.

#include "base/platform/engine/core/Notification.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezrpc/Certificates.h"
#include "base/platform/kezrpc/RemoteServerEngine.h"
#include "support/PeerProcess.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using kez::engine::EngineError;
using kez::engine::Notification;
using kez::test::PeerProcess;
using kez::test::Words;

namespace {

// Starts a serve process on a loopback port and tests it from outside, with sessions of the test
// process and with console processes that connect through it. The fixture creates the server and a
// certificate, then starts the serve and reads its port from the first line it prints; tests that
// need other options end that process and start another. Notifications reach the test through a
// recording sink, which it polls until a deadline because they arrive at no fixed moment. The
// failures are real ones: processes are killed or stopped by signals, and the tests check what
// clients hear and what the server has kept.
constexpr const char* kServer = "Served";
constexpr auto kDeadline = 20s;

// Keeps what the engine reports so that a test can ask for it later. Changes may come in while the
// test thread is asking, so the list is guarded by the mutex and the loss counter is atomic.
class RecordingSink final : public kez::engine::INotificationSink
{
public:
    void OnChanged(std::int16_t id, int kind, std::uint32_t flags) override
    {
        std::lock_guard lock(m_mutex);
        m_changes.push_back({id, kind, flags});
    }
    // Counts instead of setting a flag, so a test can ask for exactly one report of the loss.
    void OnConnectionLost() override { ++m_lost; }

    // Looks through everything recorded so far, so a change that came before the question is found
    // too. All three values must be equal; a change that carries further flags besides the wanted
    // one doesn't match.
    bool Heard(std::int16_t id, int kind, std::uint32_t flags)
    {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_changes.begin(), m_changes.end(), [&](const SChange& change) {
            return change.id == id && change.kind == kind && change.flags == flags;
        });
    }
    int Lost() const { return m_lost.load(); }

private:
    struct SChange
    {
        std::int16_t id;
        int kind;
        std::uint32_t flags;
    };
    std::mutex m_mutex;
    std::vector<SChange> m_changes;
    std::atomic<int> m_lost{0};
};

// A server of the case's own naming root, served by a `qzserver serve` process on loopback.
class ServeProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string failure;
        // The server has to be in the root before any client asks the serve for it. The root
        // itself is a member and so exists before SetUp runs.
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(kServer, failure)) << failure;
        const std::filesystem::path folder = kez::test::TestEnvironment::MakeTempDir("serve-pair");
        m_certificate = folder / "server.pem";
        m_key = folder / "server.key";
        kez::rpc::SCertificatePair pair;
        std::string problem;
        ASSERT_TRUE(kez::rpc::MakeSelfSigned({"localhost", "127.0.0.1"}, 2, pair, problem)) << problem;
        ASSERT_TRUE(kez::rpc::WritePair(pair, m_certificate, m_key, problem)) << problem;
        // The certificate is self-signed, so the same text serves as the root by which clients
        // verify it.
        m_pem = pair.certificatePem;
        // A fatal assertion inside StartServe only leaves StartServe. The macro passes the failure
        // on, so that no test runs without a serve.
        ASSERT_NO_FATAL_FAILURE(StartServe());
    }

    // Can be called again once the previous process has ended; the server and the certificate stay
    // the same. Each start listens on a new port, so clients must connect anew afterwards.
    void StartServe(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> argv = {
            KEZ_QZSERVER_BINARY,    "serve", "--root",      m_root.Path().string(), "--listen", "127.0.0.1:0", "--cert",
            m_certificate.string(), "--key", m_key.string()};
        // The extra options go at the end, after the complete set that every start needs.
        argv.insert(argv.end(), extra.begin(), extra.end());
        ASSERT_TRUE(m_serve.Start(argv));
        std::string line;
        // The line is printed once the serve listens, so waiting for it replaces a sleep. If the
        // process ends without printing it, the read fails.
        ASSERT_TRUE(m_serve.ReadLine(line, kDeadline));
        const auto words = Words(line);
        ASSERT_EQ(words.size(), 2u) << line;
        ASSERT_EQ(words[0], "listening") << line;
        // The serve was given port 0 and names the port it got: "listening 40123" sets 40123. A
        // text that isn't a number gives 0 and fails the next check.
        m_port = static_cast<std::uint16_t>(std::atoi(words[1].c_str()));
        ASSERT_NE(m_port, 0);
    }

    // Built on each call, so it follows the port of the latest start.
    kez::rpc::SEndpoint Endpoint() const
    {
        kez::rpc::SEndpoint endpoint;
        endpoint.host = "127.0.0.1";
        endpoint.port = m_port;
        endpoint.rootCertificates = m_pem;
        return endpoint;
    }

    // A session of this process through the service, logged in as the Administrator.
    kez::engine::SessionId Open(std::shared_ptr<kez::engine::IServerEngine>& engine)
    {
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(kez::rpc::RemoteServerEngine::Connect(Endpoint(), kServer, kez::test::kPort, engine, error))
            << error.GetText();
        // The expectation above doesn't end the function, so a failed connection has to be caught
        // here before the pointer is used.
        if (!engine)
            return 0;
        kez::engine::SessionOpenRequest request;
        // All 32 bits are set, so the mask leaves out no kind of change the tests wait for.
        request.notificationMask = 0xFFFFFFFF;
        kez::engine::SessionId session = 0;
        EXPECT_TRUE(engine->OpenSession(request, session, error)) << error.GetText();
        kez::engine::UserRecord user;
        EXPECT_TRUE(engine->Login(session, "Administrator", kez::test::kAdminPassword, user, error)) << error.GetText();
        // A failed login is recorded as a test failure, yet the session id is still returned. A
        // caller's check against 0 therefore covers the connection and the opening, not the login.
        return session;
    }

    // A console process of its own through the service; its session id.
    int StartPeer(PeerProcess& peer, const std::string& app)
    {
        // The console shares the fixture's root but is told to go through the serve, whose
        // certificate it gets as the authority.
        if (!peer.Start({KEZ_DB_PEER, "--root", m_root.Path().string(), "--server", kServer, "--naming", "studio",
                         "--app", app, "--serve", "127.0.0.1:" + std::to_string(m_port), "--ca",
                         m_certificate.string()}))
            return 0;
        std::string line;
        if (!peer.WriteLine(kez::test::kAdminPassword) || !peer.ReadLine(line, kDeadline))
            return 0;
        const auto words = Words(line);
        EXPECT_EQ(words.size(), 3u) << line;
        if (words.size() != 3 || words[0] != "ready")
            return 0;
        // The second word of the answer is the session id, so "ready 7 x" gives 7; 0 stands for
        // failure.
        return std::atoi(words[1].c_str());
    }

    static std::string Ask(PeerProcess& peer, const std::string& command) { return peer.Ask(command, kDeadline); }

    kez::test::TestServerRoot m_root{"serve-root"};
    std::filesystem::path m_certificate;
    std::filesystem::path m_key;
    std::string m_pem;
    PeerProcess m_serve;
    std::uint16_t m_port = 0;
};

TEST_F(ServeProcessTest, ConsolesInTwoProcessesSeeEachOthersSessionsChangesAndMessages)
{
    PeerProcess first;
    PeerProcess second;
    // The order matters: both consoles must be logged in before the first asks who is online, or
    // the second's session could be absent from the list.
    const int firstSession = StartPeer(first, "first");
    const int secondSession = StartPeer(second, "second");
    ASSERT_NE(firstSession, 0);
    ASSERT_NE(secondSession, 0);

    const auto online = Words(Ask(first, "online"));
    ASSERT_FALSE(online.empty());
    EXPECT_EQ(online[0], "ok");
    EXPECT_NE(std::find(online.begin(), online.end(), std::to_string(secondSession)), online.end());

    const auto added = Words(Ask(second, "keyword add through-serve"));
    ASSERT_EQ(added.size(), 3u);
    ASSERT_EQ(added[0], "ok");
    const auto changed = Words(Ask(first, "wait-changed " + std::to_string(Notification::kKeywordChanged) + " 10000"));
    ASSERT_GE(changed.size(), 3u);
    EXPECT_EQ(changed[0], "changed");
    // The second console's answer has the keyword's id as its second word, the change heard by the
    // first as its third. Comparing them shows that it was this keyword and not some other change.
    EXPECT_EQ(changed[2], added[1]);

    EXPECT_EQ(Ask(first, "message hello from the first"), "ok");
    EXPECT_EQ(Ask(second, "wait-message 10000"), "message Administrator hello from the first");
    EXPECT_EQ(Ask(first, "quit"), "ok");
    EXPECT_EQ(Ask(second, "quit"), "ok");
}

// A server copied while served, with a console of the service logged in, holds what that
// console wrote, none of its sessions, and is served as well.
TEST_F(ServeProcessTest, ACopyOfAServedServerIsServedToo)
{
    std::shared_ptr<kez::engine::IServerEngine> source;
    const kez::engine::SessionId session = Open(source);
    ASSERT_NE(session, 0u);
    CVDBConstants::DBERROR error;
    std::int16_t keyword = 0;
    // Written just before the copy and with the session still open, so the copy has to include
    // recent data of a server in use.
    ASSERT_TRUE(source->AddKeyword(session, "written through serve", keyword, error)) << error.GetText();

    std::string failure;
    ASSERT_TRUE(kez::test::TestServerRoot::CopyServer(kServer, "Copied", failure)) << failure;

    std::shared_ptr<kez::engine::IServerEngine> copy;
    // The running serve is asked for the new name without a restart, so it must find servers added
    // after it started.
    ASSERT_TRUE(kez::rpc::RemoteServerEngine::Connect(Endpoint(), "Copied", kez::test::kPort, copy, error))
        << error.GetText();
    kez::engine::SessionId copySession = 0;
    ASSERT_TRUE(copy->OpenSession({}, copySession, error)) << error.GetText();
    kez::engine::UserRecord user;
    ASSERT_TRUE(copy->Login(copySession, "Administrator", kez::test::kAdminPassword, user, error)) << error.GetText();
    EXPECT_EQ(copy->GetServerName(), "Copied");
    kez::engine::KeywordRecord found;
    ASSERT_TRUE(copy->FindKeyword(copySession, "written through serve", found, error)) << error.GetText();
    // The id is compared, not just the name, because a copy must keep the ids that other records
    // may refer to.
    EXPECT_EQ(found.id, keyword);
    std::vector<kez::engine::SessionRecord> sessions;
    ASSERT_TRUE(copy->ListSessions(copySession, sessions, error)) << error.GetText();
    // The one session is the copy's own. The source's session is still open at this point, so a
    // second entry would mean that it had been copied along.
    EXPECT_EQ(sessions.size(), 1u);
    copy->CloseSession(copySession, true);
    source->CloseSession(session, true);
}

TEST_F(ServeProcessTest, AKilledPeerIsHeardLoggingOut)
{
    std::shared_ptr<kez::engine::IServerEngine> engine;
    const kez::engine::SessionId session = Open(engine);
    ASSERT_NE(session, 0);
    RecordingSink sink;
    // Subscribed before the peer starts, so its logout can't come before the sink is in place.
    engine->Subscribe(session, &sink);
    PeerProcess peer;
    const int peerSession = StartPeer(peer, "doomed");
    ASSERT_NE(peerSession, 0);

    // SIGKILL leaves the peer no chance to log out, so the serve has to notice the lost connection
    // and end the session itself.
    const int status = peer.Kill();
    // Makes sure that the signal ended the peer. Had it exited earlier on its own, the test would
    // prove nothing about a kill.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(kez::test::WaitUntil(
        [&] { return sink.Heard(1, Notification::kUserChanged, Notification::kLoggedOut); }, kDeadline));
    // The session's removal is polled for separately, so the test doesn't depend on whether it
    // comes before or after the notification. A failed listing counts as not yet.
    EXPECT_TRUE(kez::test::WaitUntil(
        [&] {
            std::vector<kez::engine::SessionRecord> sessions;
            CVDBConstants::DBERROR error;
            return engine->ListSessions(session, sessions, error) &&
                   std::none_of(sessions.begin(), sessions.end(),
                                [&](const auto& record) { return record.id == peerSession; });
        },
        kDeadline));
    // The sink is a local object, so the engine must let go of it before the test returns.
    engine->Unsubscribe(session);
    engine->CloseSession(session, true);
}

TEST_F(ServeProcessTest, AStoppedServiceIsLostWithinFiveKeepalivePeriods)
{
    std::shared_ptr<kez::engine::IServerEngine> engine;
    const kez::engine::SessionId session = Open(engine);
    ASSERT_NE(session, 0);
    RecordingSink sink;
    engine->Subscribe(session, &sink);
    // A stopped process keeps its sockets open and the system still accepts data for it, so no
    // connection error appears. Only the missing answers to keepalives can reveal the loss.
    ASSERT_TRUE(m_serve.Signal(SIGSTOP));
    EXPECT_TRUE(kez::test::WaitUntil([&] { return sink.Lost() == 1; }, 5s));
    CVDBConstants::DBERROR error;
    std::vector<kez::engine::UserRecord> users;
    // After the loss a call must fail with the session's error instead of waiting for a process
    // that doesn't answer.
    EXPECT_FALSE(engine->GetUsers(session, users, error));
    EXPECT_EQ(error.GetCode(), EngineError::errSessionNotActive);
    engine->Unsubscribe(session);
    engine->CloseSession(session, true);
    // SIGKILL also ends a stopped process, while SIGTERM would stay pending until it was
    // continued.
    m_serve.Kill();
}

TEST_F(ServeProcessTest, AServiceKilledInsideABatchKeepsNoneOfItAndServesAgain)
{
    m_serve.Kill();
    // With this option the serve halts inside the adding of files and prints a line about it,
    // which gives the test a fixed point for the kill.
    ASSERT_NO_FATAL_FAILURE(StartServe({"--stop-at", "add-files"}));
    std::shared_ptr<kez::engine::IServerEngine> engine;
    const kez::engine::SessionId writer = Open(engine);
    const kez::engine::SessionId watcher = Open(engine);
    ASSERT_NE(writer, 0);
    ASSERT_NE(watcher, 0);
    RecordingSink writerSink;
    RecordingSink watcherSink;
    engine->Subscribe(writer, &writerSink);
    engine->Subscribe(watcher, &watcherSink);
    CVDBConstants::DBERROR error;
    CUUID folder;
    // The folder is added in a call of its own before the batch, so it outlives the kill and its
    // files can be counted afterwards.
    ASSERT_TRUE(engine->AddContainer(writer, CUUID(), "Batch", kez::engine::ObjectRecord::kTypeProject, folder, error))
        << error.GetText();

    constexpr int kFiles = 10000;
    // Starts as true, so the check for false below holds only if the call really returned a
    // failure.
    std::atomic<bool> added{true};
    CVDBConstants::DBERROR addError;
    // The call blocks until the batch has succeeded or failed, so it needs a thread of its own
    // while this one waits for the serve's line and kills it.
    std::thread batch([&] {
        int next = 0;
        std::vector<CUUID> uuids;
        added = engine->AddFilesFrom(
            writer, folder,
            [&](kez::engine::NewFileRecord& record) {
                // Returning false ends the batch. The names run from file-0 to file-9999, and the
                // call after the last one finds next at 10000.
                if (next == kFiles)
                    return false;
                // Cleared first, so that nothing left in the record from the previous file is
                // carried into this one.
                record = {};
                record.name = "file-" + std::to_string(next++);
                record.type = 20;
                return true;
            },
            uuids, addError);
    });
    // Killed at the point it reported, with the batch's write open, never after a sleep.
    std::string line;
    ASSERT_TRUE(m_serve.ReadLine(line, kDeadline));
    EXPECT_EQ(line, "stopped add-files");
    const int status = m_serve.Kill();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Joined before the error is read, because the thread writes to it without a lock.
    batch.join();
    EXPECT_FALSE(added);
    EXPECT_EQ(addError.GetCode(), EngineError::errSessionNotActive) << addError.GetText();
    // Each subscriber must hear of the loss once, the one with a call under way as well as the
    // idle one.
    EXPECT_TRUE(kez::test::WaitUntil([&] { return writerSink.Lost() == 1 && watcherSink.Lost() == 1; }, kDeadline));
    engine->Unsubscribe(writer);
    engine->Unsubscribe(watcher);
    engine->CloseSession(writer, true);
    engine->CloseSession(watcher, true);
    // This connection led to the killed process and its port, so it is dropped before a new one is
    // made.
    engine.reset();

    // Served again: the stale sessions are gone, login works and nothing of the batch is there.
    ASSERT_NO_FATAL_FAILURE(StartServe());
    const kez::engine::SessionId again = Open(engine);
    ASSERT_NE(again, 0);
    std::vector<kez::engine::SessionRecord> sessions;
    ASSERT_TRUE(engine->ListSessions(again, sessions, error)) << error.GetText();
    // The killed serve couldn't close the two sessions it held. If they had been left in the
    // store, the list would show three instead of one.
    EXPECT_EQ(sessions.size(), 1u);
    // Starts at -1, a value no count can have, so the 0 expected below must come from the call.
    int count = -1;
    ASSERT_TRUE(engine->CountFiles(again, folder, 0, count, error)) << error.GetText();
    EXPECT_EQ(count, 0);
    kez::engine::NewFileRecord after;
    after.name = "after";
    after.type = 20;
    std::vector<CUUID> uuids;
    // An unfinished write left behind by the killed process could still block new ones, so one
    // more file is added to show that the folder takes writes.
    ASSERT_TRUE(engine->AddFiles(again, folder, {after}, uuids, error)) << error.GetText();
    engine->CloseSession(again, true);
}

} // namespace

// The limits of a configuration file hold; a file others could change is refused before
// anything is served.
TEST_F(ServeProcessTest, ServesWithTheLimitsOfItsConfigurationFile)
{
    // SetUp has already started a serve without a configuration. It is ended and waited for, so
    // that the same process object can be started again.
    ASSERT_TRUE(m_serve.Signal(SIGTERM));
    m_serve.Wait();
    const std::filesystem::path folder = kez::test::TestEnvironment::MakeTempDir("serve-config");
    const std::filesystem::path config = folder / "serve.conf";
    {
        std::ofstream(config) << "# one session a connection\nlimit.sessions = 1\n";
    }
    // Mode 0644 lets the group and others read the file. The mode is the only thing changed before
    // the second start, so it alone accounts for the refusal.
    ASSERT_EQ(::chmod(config.c_str(), 0644), 0);
    std::vector<std::string> argv = {KEZ_QZSERVER_BINARY,
                                     "serve",
                                     "--root",
                                     m_root.Path().string(),
                                     "--listen",
                                     "127.0.0.1:0",
                                     "--cert",
                                     m_certificate.string(),
                                     "--key",
                                     m_key.string(),
                                     "--config",
                                     config.string()};
    PeerProcess refused;
    ASSERT_TRUE(refused.Start(argv));
    std::string line;
    // The serve would print its listening line here, so a failed read shows that it ended before
    // it served anything.
    EXPECT_FALSE(refused.ReadLine(line, kDeadline)) << line;
    const int status = refused.Wait();
    // Checks for a normal exit with status 1, which tells a deliberate refusal from a crash by a
    // signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;

    ASSERT_EQ(::chmod(config.c_str(), 0600), 0);
    ASSERT_NO_FATAL_FAILURE(StartServe({"--config", config.string()}));
    std::shared_ptr<kez::engine::IServerEngine> engine;
    const kez::engine::SessionId session = Open(engine);
    ASSERT_NE(session, 0);
    kez::engine::SessionId second = 0;
    CVDBConstants::DBERROR error;
    // The limit is counted for each connection, so the second session is asked for on the same
    // engine as the first. With the limit at 1 and one session open, it must be refused.
    EXPECT_FALSE(engine->OpenSession({}, second, error));
    EXPECT_EQ(error.GetCode(), EngineError::errCantOpenCreate);
    // The number in the text is the configured limit, which shows that the value was read from the
    // file.
    EXPECT_EQ(error.GetText(),
              "cannot open a session: the connection has 1 sessions open, as many as the server takes");
    engine->CloseSession(session, true);
    m_serve.Kill();
}
