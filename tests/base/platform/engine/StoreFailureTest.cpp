// A server kept in PostgreSQL whose database can no longer be written: with a time-out its
// sessions end and the engine names the server, so that a serve sends their clients elsewhere;
// without one they wait for the database.

#include "base/platform/engine/core/EmbeddedServerEngine.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engine/store/StoreRegistry.h"
#include "support/EventRecorder.h"
#include "support/PgCluster.h"
#include "support/RemoteEngine.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace kez::engine;
using namespace std::chrono_literals;
using DBERROR = CVDBConstants::DBERROR;
using kez::test::PgCluster;
using kez::test::TestServerRoot;

namespace {

constexpr const char* kEntry = "failing";

// What a session hears: "lost" and "error CODE: DETAIL".
class RecordingSink final : public INotificationSink
{
public:
    void OnChanged(std::int16_t, int, std::uint32_t) override {}
    void OnConnectionLost() override { m_events.Add("lost"); }
    void OnError(int code, const std::string& detail) override
    {
        m_events.Add("error " + std::to_string(code) + ": " + detail);
    }

    kez::test::EventRecorder m_events;
};

// The servers the engines named through onStoreFailure, in order.
class FailureRecorder
{
public:
    void Add(const std::string& server)
    {
        std::lock_guard lock(m_mutex);
        m_servers.push_back(server);
    }
    std::vector<std::string> Servers() const
    {
        std::lock_guard lock(m_mutex);
        return m_servers;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_servers;
};

// Servers kept in a cluster of the case's own, which the case stops under them.
class StoreFailureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!PgCluster::BinDir())
            GTEST_SKIP() << "PostgreSQL is not installed";
        // The engines are opened here, on a cluster of the case's own, whatever the run.
        if (kez::test::IsRemoteEngineRun() || kez::test::IsPgEngineRun())
            GTEST_SKIP() << "runs in the program's plain run";
        std::string problem;
        ASSERT_TRUE(m_cluster.Start(kez::test::TestEnvironment::MakeTempDir("store-failure-cluster"), problem))
            << problem;
        ASSERT_TRUE(m_cluster.CreateDatabase("failing", problem)) << problem;
        m_newServerStore = StoreRegistry::NewServerStore();
        StoreRegistry::SetPgEntries({{kEntry, m_cluster.Connection("failing")}});
        StoreRegistry::SetNewServerStore(std::string("pg:") + kEntry);
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        StoreRegistry::SetPgEntries({});
        StoreRegistry::SetNewServerStore(m_newServerStore);
    }

    // A new server opened with the test root's settings and timeout, and a session of it
    // subscribed to sink.
    std::unique_ptr<EmbeddedServerEngine> Open(const std::string& server, std::chrono::milliseconds timeout,
                                               RecordingSink& sink)
    {
        std::string failure;
        EXPECT_TRUE(TestServerRoot::CreateServer(server, failure)) << failure;
        EngineSettings settings = ServerConnector::GetSettings();
        settings.storeFailureTimeout = timeout;
        settings.onStoreFailure = [this](const std::string& name) { m_failures.Add(name); };
        DBERROR error;
        std::unique_ptr<EmbeddedServerEngine> engine =
            EmbeddedServerEngine::Open(m_root.ServerFolder(server), settings, error);
        EXPECT_TRUE(engine) << TestServerRoot::Describe(error);
        if (!engine)
            return nullptr;
        SessionId session = 0;
        EXPECT_TRUE(engine->OpenSession({}, session, error)) << TestServerRoot::Describe(error);
        engine->Subscribe(session, &sink);
        return engine;
    }

    static bool Heard(const RecordingSink& sink, const std::string& prefix)
    {
        const std::vector<std::string> events = sink.m_events.Events();
        return std::any_of(events.begin(), events.end(),
                           [&](const std::string& event) { return event.rfind(prefix, 0) == 0; });
    }

    const TestServerRoot m_root{"store-failure"};
    PgCluster m_cluster;
    std::string m_newServerStore;
    FailureRecorder m_failures;
};

TEST_F(StoreFailureTest, AnUnwritableDatabaseEndsTheSessionsOnlyOfAServerWithATimeOut)
{
    constexpr auto kTimeout = 300ms;
    RecordingSink endingSink;
    RecordingSink waitingSink;
    const std::unique_ptr<EmbeddedServerEngine> ending = Open("Ending", kTimeout, endingSink);
    const std::unique_ptr<EmbeddedServerEngine> waiting = Open("Waiting", 0ms, waitingSink);
    ASSERT_TRUE(ending && waiting);

    m_cluster.Stop();
    ASSERT_TRUE(endingSink.m_events.WaitFor("lost", kez::test::kWaitLimit));
    EXPECT_TRUE(Heard(endingSink, "error 501: the server's database cannot be written: "))
        << ::testing::PrintToString(endingSink.m_events.Events());
    ASSERT_TRUE(kez::test::WaitUntil([&] { return !m_failures.Servers().empty(); }));

    // Several more failed beats end nothing more, and the server without a time-out waits on.
    std::this_thread::sleep_for(4 * kTimeout);
    EXPECT_EQ(m_failures.Servers(), std::vector<std::string>{"Ending"});
    EXPECT_FALSE(Heard(waitingSink, "lost")) << ::testing::PrintToString(waitingSink.m_events.Events());
    EXPECT_FALSE(Heard(waitingSink, "error 501")) << ::testing::PrintToString(waitingSink.m_events.Events());
    EXPECT_TRUE(Heard(waitingSink, "error 405: the session's heartbeat could not be written"))
        << ::testing::PrintToString(waitingSink.m_events.Events());
}

} // namespace
