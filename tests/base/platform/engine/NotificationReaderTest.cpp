// A dispatcher that falls behind the notification log: the log keeps what this process has not
// read yet, and a reader the log was pruned beyond loses its connection instead of missing
// notifications.

#include "base/platform/engine/core/Notification.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace kez::engine;
using namespace std::chrono_literals;
using DBERROR = CVDBConstants::DBERROR;

namespace {

constexpr const char* kNotificationReaderServer = "Reader";
// Only the reader's login passes this mask. The writer logs in with 0.
constexpr std::uint32_t kKeywordMask = 0x3F;

// Holds the dispatcher in its first call until released, and records what follows.
class CStallingSink : public INotificationSink
{
public:
    // Runs on the dispatcher's thread. Other kinds return before anything is recorded, so they
    // neither hold the dispatcher nor count towards WaitForIds.
    void OnChanged(std::int16_t id, int kind, std::uint32_t) override
    {
        std::unique_lock lock(m_mutex);
        if (kind != Notification::kKeywordChanged)
            return;
        m_ids.push_back(id);
        m_changed.notify_all();
        // The size is 1 only at the first keyword change. Its id is stored and announced before
        // the wait, so WaitForIds(1) can succeed while the dispatcher is held here. The wait gives
        // up the mutex, which lets the test thread call Ids and Release meanwhile.
        if (m_ids.size() == 1)
            m_changed.wait(lock, [&] { return m_released; });
    }
    void OnConnectionLost() override
    {
        std::lock_guard lock(m_mutex);
        ++m_lost;
        m_changed.notify_all();
    }
    void OnError(int code, const std::string& detail) override
    {
        std::lock_guard lock(m_mutex);
        m_errors.push_back(std::to_string(code) + " " + detail);
    }

    // False when 20 seconds pass with fewer than count ids. The count is a minimum, so tests
    // compare Ids or its size afterwards to rule out extra ones.
    bool WaitForIds(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 20s, [&] { return m_ids.size() >= count; });
    }
    bool WaitForLost()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 20s, [&] { return m_lost > 0; });
    }
    // The flag stays set, so a second call, as in TearDown after a test's own, changes nothing.
    void Release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    std::vector<std::int16_t> Ids()
    {
        std::lock_guard lock(m_mutex);
        return m_ids;
    }
    int Lost()
    {
        std::lock_guard lock(m_mutex);
        return m_lost;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::int16_t> m_ids;
    bool m_released = false;
    int m_lost = 0;
    std::vector<std::string> m_errors;
};

class NotificationReaderTest : public ::testing::Test
{
protected:
    // A failed ASSERT here returns from Start only, which is why the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    void Start(std::int64_t cap)
    {
        EngineSettings settings;
        // LetHeartbeatsPass sleeps ten times this period.
        settings.heartbeatPeriod = 20ms;
        settings.sessionExpiry = 60s;
        settings.passwordIterations = 1000;
        // Every entry is old at once: only the read positions and the cap keep entries.
        settings.notificationRetention = 0ms;
        settings.notificationLogCap = cap;
        ServerConnector::SetSettings(settings);
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(kNotificationReaderServer, failure)) << failure;
        DBERROR error;
        ASSERT_TRUE(
            ServerConnector::Connect("LOCALHOST", kNotificationReaderServer, kez::test::kPort, m_engine, error));
        m_reader = Login(kKeywordMask);
        m_writer = Login(0);
        m_engine->Subscribe(m_reader, &m_sink);
    }
    void TearDown() override
    {
        // The wait in OnChanged has no time limit. A test that failed before its own Release would
        // otherwise leave the dispatcher held there.
        m_sink.Release();
        // Null when Start failed before it connected.
        if (m_engine) {
            m_engine->Unsubscribe(m_reader);
            m_engine.reset();
        }
    }
    SessionId Login(std::uint32_t mask)
    {
        SessionOpenRequest request;
        request.appName = "reader test";
        request.notificationMask = mask;
        SessionId session = 0;
        DBERROR error;
        UserRecord user;
        // Login runs only when the session was opened. A failure is recorded, but the test goes on
        // with whatever id it has.
        EXPECT_TRUE(m_engine->OpenSession(request, session, error) &&
                    m_engine->Login(session, "Administrator", kez::test::kAdminPassword, user, error));
        return session;
    }
    std::int16_t AddKeyword(const std::string& name)
    {
        std::int16_t id = 0;
        DBERROR error;
        EXPECT_TRUE(m_engine->AddKeyword(m_writer, name, id, error));
        return id;
    }
    // Several heartbeats, each of which prunes the log.
    static void LetHeartbeatsPass() { std::this_thread::sleep_for(200ms); }

    kez::test::TestServerRoot m_root{"reader"};
    std::shared_ptr<IServerEngine> m_engine;
    // Declared after the engine and so destroyed before it. TearDown therefore has to unsubscribe
    // the sink while it still exists.
    CStallingSink m_sink;
    SessionId m_reader = 0;
    SessionId m_writer = 0;
};

TEST_F(NotificationReaderTest, ALateReaderStillGetsEveryEntryItHasNotRead)
{
    // The cap is far above the 21 entries written, so it is the reader's position alone that keeps
    // them.
    ASSERT_NO_FATAL_FAILURE(Start(1000000));
    std::vector<std::int16_t> ids{AddKeyword("first")};
    ASSERT_TRUE(m_sink.WaitForIds(1));
    // The dispatcher is held in its call; meanwhile entries are written and the heartbeats prune.
    for (int i = 0; i < 20; ++i)
        ids.push_back(AddKeyword("later " + std::to_string(i)));
    LetHeartbeatsPass();
    m_sink.Release();
    ASSERT_TRUE(m_sink.WaitForIds(ids.size()));
    // Equality covers order, gaps and repeats: 21 ids, each once, as they were added.
    EXPECT_EQ(m_sink.Ids(), ids);
    EXPECT_EQ(m_sink.Lost(), 0);
}

TEST_F(NotificationReaderTest, AReaderBehindTheCapLosesItsConnection)
{
    // The held reader has 20 entries unread against a cap of 5, so the pruning passes its
    // position.
    ASSERT_NO_FATAL_FAILURE(Start(5));
    AddKeyword("first");
    ASSERT_TRUE(m_sink.WaitForIds(1));
    for (int i = 0; i < 20; ++i)
        AddKeyword("later " + std::to_string(i));
    LetHeartbeatsPass();
    m_sink.Release();
    ASSERT_TRUE(m_sink.WaitForLost());
    // Nothing of what it missed is delivered as if nothing were missing.
    EXPECT_EQ(m_sink.Ids().size(), 1u);
}

} // namespace
