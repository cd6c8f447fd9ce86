#include "gui/monitor/pollers/MonitorServerCheckThread.h"

#include "base/monitor/MonitorServerCheckInfo.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsMonitorWarnings.h"
#include "base/platform/engine/core/DiskSpace.h"
#include "base/platform/win/Messages.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "gui/shell/StudioServerFixture.h"
#include "support/GatedWindowTarget.h"
#include "support/RecordingWindowTarget.h"
#include "support/TestServerRoot.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using kez::test::RecordingWindowTarget;
using W = COptionsMonitorWarnings;

using CGatedTarget = kez::test::GatedWindowTarget;

// The owner as the monitor servers tree keeps its pollers: one per server id, stopped without
// waiting, then waited for and deleted.
class CRecordingOwner : public IMonitorServerCheckThreadOwner
{
public:
    ~CRecordingOwner() override
    {
        for (auto& [id, poller] : pollers)
            poller->Stop(nullptr, 1);
    }
    bool StopMonitorServerCheckThread(std::uint16_t serverId) override
    {
        calls.push_back("stop " + std::to_string(serverId));
        auto it = pollers.find(serverId);
        if (it == pollers.end())
            return false;
        stopAnswered = it->second->Stop(nullptr, 1);
        if (gate != nullptr)
            gateOpenWhenStopReturned = gate->IsOpen();
        return true;
    }
    bool RemoveMonitoredServer(std::uint16_t serverId) override
    {
        calls.push_back("remove " + std::to_string(serverId));
        auto it = pollers.find(serverId);
        if (it != pollers.end()) {
            WaitForSingleObject(it->second->GetThreadHandle(), INFINITE);
            pollers.erase(it);
        }
        return true;
    }

    std::map<std::uint16_t, std::unique_ptr<CMonitorServerCheckThread>> pollers;
    std::vector<std::string> calls;
    CGatedTarget* gate = nullptr;
    bool stopAnswered = false;
    bool gateOpenWhenStopReturned = true;
};

class MonitorPollersTest : public kez::test::StudioServerTest
{
protected:
    MonitorPollersTest() : StudioServerTest("monitor pollers test") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStudio());
        ASSERT_NO_FATAL_FAILURE(AttachConsole());
        ASSERT_NO_FATAL_FAILURE(UseTarget(std::make_shared<RecordingWindowTarget>()));
        ASSERT_TRUE(kez::monitor::MakeHead(serverId, head));
        m_saved = kez::monitor::SThresholds::From(Warnings());
    }
    void TearDown() override
    {
        owner.reset();
        if (m_window != nullptr)
            kez::win::DestroyWindowHandle(m_window);
        const auto u8 = [](double v) { return static_cast<unsigned char>(v); };
        Warnings().SetOptionValue<unsigned char>(W::idDiskFreePercentageWarning, u8(m_saved.diskFreeWarning));
        Warnings().SetOptionValue<unsigned char>(W::idDiskFreePercentageEmergency, u8(m_saved.diskFreeEmergency));
        Warnings().SetOptionValue<unsigned char>(W::idMemoryUsedPercentageWarning, u8(m_saved.memoryUsedWarning));
        Warnings().SetOptionValue<unsigned char>(W::idMemoryUsedPercentageEmergency, u8(m_saved.memoryUsedEmergency));
        StudioServerTest::TearDown();
    }

    void UseTarget(std::shared_ptr<RecordingWindowTarget> target)
    {
        if (m_window != nullptr)
            kez::win::DestroyWindowHandle(m_window);
        m_target = std::move(target);
        m_window = kez::win::CreateWindowHandle(m_target);
        ASSERT_NE(m_window, nullptr);
    }
    static W& Warnings() { return *CKezDbManagerOptions::Instance()->GetOptionsMonitorWarnings(); }

    std::unique_ptr<CMonitorServerCheckThread> MakePoller(std::uint16_t id, HWND target, ULONGLONG intervalMs)
    {
        SServerMonitorData forServer = SServerMonitorData::HeadOf(head);
        forServer.nServerId = id;
        return std::make_unique<CMonitorServerCheckThread>(forServer, owner.get(), target, intervalMs, 0, nullptr, 3,
                                                           0);
    }
    bool WaitForPosts(std::size_t count)
    {
        return kez::test::WaitUntil([&] { return m_target->PendingCount() >= count; });
    }
    static const SServerMonitorData& RecordOf(const MSG& msg)
    {
        return *reinterpret_cast<const SServerMonitorData*>(msg.wParam);
    }
    void SetDiskLimit(std::int64_t megabytes)
    {
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->SetDiskLimit(admin, megabytes, error)) << error.GetText();
    }

    std::unique_ptr<CRecordingOwner> owner = std::make_unique<CRecordingOwner>();
    std::shared_ptr<RecordingWindowTarget> m_target;
    HWND m_window = nullptr;
    SServerMonitorData head;
    kez::monitor::SThresholds m_saved;
};

TEST_F(MonitorPollersTest, TheFirstRecordComesAtOnceWithTheHeadAndTheSampleNotEvaluated)
{
    auto poller = MakePoller(serverId, m_window, 60000);
    EXPECT_EQ(poller->GetName(), "MonitorServerCheck-" + std::to_string(serverId));
    EXPECT_EQ(poller->GetStopTimeoutMs(), 0u);
    EXPECT_TRUE(poller->CanStopThread());
    ASSERT_TRUE(poller->Start(nullptr));
    ASSERT_TRUE(WaitForPosts(1));
    EXPECT_TRUE(poller->Stop(nullptr, 1));
    WaitForSingleObject(poller->GetThreadHandle(), INFINITE);

    const auto pending = m_target->Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].message, CMonitorServerCheckThread::g_uiCheckDone);
    EXPECT_EQ(pending[0].lParam, 0);
    const SServerMonitorData& record = RecordOf(pending[0]);
    EXPECT_EQ(record.nServerId, serverId);
    EXPECT_EQ(record.strDisplayName, head.strDisplayName);
    EXPECT_EQ(record.strHostName, L"localhost");
    EXPECT_EQ(record.eServerType, head.eServerType);
    EXPECT_TRUE(record.bAdministrator);
    EXPECT_EQ(record.nOverallState, SServerMonitorData::kStateNotEvaluated);
    EXPECT_GT(record.GetDiskTotalMB(), 0);
    EXPECT_GT(record.GetMemoryTotalMB(), 0);
    EXPECT_GE(record.GetActiveSessions(), 1);
    // A standalone server: the cluster values are never asked for.
    EXPECT_FALSE(record.bClusterMember);
    EXPECT_TRUE(record.bClusterConnected);
    EXPECT_EQ(record.nOpenTransactions, 0);
    EXPECT_EQ(record.tSwitchbackWaitStart, 0);
    // The poller's head does not follow later changes of the record it was made from.
    EXPECT_EQ(poller->GetHead().strDisplayName, head.strDisplayName);
}

TEST_F(MonitorPollersTest, EachTickPostsOneRecordUntilTheStop)
{
    auto poller = MakePoller(serverId, m_window, 20);
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(poller->Start(nullptr));
    ASSERT_TRUE(WaitForPosts(4));
    EXPECT_TRUE(poller->Stop(nullptr, 1));
    WaitForSingleObject(poller->GetThreadHandle(), INFINITE);
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    const std::size_t posted = m_target->PendingCount();
    // The first at once, then one per interval: never more than the time allows.
    EXPECT_LE(posted, static_cast<std::size_t>(elapsed / std::chrono::milliseconds(20)) + 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(m_target->PendingCount(), posted);
    for (const MSG& msg : m_target->Pending())
        EXPECT_EQ(RecordOf(msg).nServerId, serverId);
}

TEST_F(MonitorPollersTest, WithoutASessionNothingIsPostedAndWithoutATargetTheThreadEnds)
{
    auto unknown = MakePoller(static_cast<std::uint16_t>(serverId + 1), m_window, 2);
    ASSERT_TRUE(unknown->Start(nullptr));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // It keeps trying, tick after tick.
    EXPECT_TRUE(unknown->IsRunning());
    EXPECT_EQ(m_target->PendingCount(), 0u);

    auto untargeted = MakePoller(serverId, nullptr, 2);
    ASSERT_TRUE(untargeted->Start(nullptr));
    EXPECT_TRUE(kez::test::WaitUntil([&] { return !untargeted->IsRunning(); }));
    EXPECT_EQ(m_target->PendingCount(), 0u);

    // A refused post leaves nothing behind (the leak checker sees a record that is).
    m_target->FailNextPosts(1000, ERROR_INVALID_WINDOW_HANDLE);
    auto refused = MakePoller(serverId, m_window, 1);
    ASSERT_TRUE(refused->Start(nullptr));
    EXPECT_TRUE(kez::test::WaitUntil([&] { return m_target->Calls().size() >= 3; }));
    EXPECT_TRUE(refused->Stop(nullptr, 1));
    WaitForSingleObject(refused->GetThreadHandle(), INFINITE);
    EXPECT_EQ(m_target->PendingCount(), 0u);
}

TEST_F(MonitorPollersTest, AServerWhoseDiskFillsTurnsWarningThenEmergency)
{
    // The default disk thresholds; memory the machine's own figure cannot cross.
    Warnings().SetOptionValue<unsigned char>(W::idMemoryUsedPercentageWarning, 101);
    Warnings().SetOptionValue<unsigned char>(W::idMemoryUsedPercentageEmergency, 102);
    std::atomic<std::int64_t> freeMB{50000};
    kez::engine::DiskSpace::SetReader([&](const std::filesystem::path&, std::int64_t& free, std::int64_t& total) {
        free = freeMB.load();
        total = 100000;
        return true;
    });
    struct SRestoreReader
    {
        ~SRestoreReader() { kez::engine::DiskSpace::SetReader({}); }
    } restoreReader;

    auto poller = MakePoller(serverId, m_window, 10);
    ASSERT_TRUE(poller->Start(nullptr));
    struct Step
    {
        const char* what;
        std::int64_t freeMB, limitMB;
        std::int32_t state;
    };
    // The disk fills step by step; then the server's limit comes close.
    const std::vector<Step> steps = {
        {"half the disk free", 50000, 0, 0},
        {"exactly 10 % free", 10000, 0, 0},
        {"9 % free", 9000, 0, 1},
        {"6 % free", 6000, 0, 1},
        {"4 % free", 4000, 0, 2},
        {"28 % free, 140 % of the limit", 48000, 20000, 1},
        {"22 % free, 110 % of the limit", 42000, 20000, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_NO_FATAL_FAILURE(SetDiskLimit(step.limitMB));
        freeMB = step.freeMB;
        std::int32_t state = -5;
        EXPECT_TRUE(kez::test::WaitUntil([&] {
            const auto pending = m_target->Pending();
            for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
                SServerMonitorData record = RecordOf(*it);
                if (record.monitoringData.DiskFreeGrossMB == step.freeMB && record.GetDiskLimitMB() == step.limitMB) {
                    state = CalculateMonitorState(record);
                    return true;
                }
            }
            return false;
        }));
        EXPECT_EQ(state, step.state);
        m_target->RemovePosted(0);
    }
}

TEST_F(MonitorPollersTest, ThePoolTakingTheSessionsBackStopsAndRemovesThroughTheOwner)
{
    auto gated = std::make_shared<CGatedTarget>();
    ASSERT_NO_FATAL_FAILURE(UseTarget(gated));
    owner->gate = gated.get();
    // Whatever fails below, the held tick is let go before the owner waits for it.
    struct SOpenAtEnd
    {
        CGatedTarget& target;
        ~SOpenAtEnd() { target.Open(); }
    } openAtEnd{*gated};
    owner->pollers.emplace(serverId, MakePoller(serverId, m_window, 60000));
    ASSERT_TRUE(owner->pollers.at(serverId)->Start(nullptr));
    ASSERT_TRUE(gated->WaitForAPost());
    CVExecuteSessions* pool = KezServers::GetExecuteSessions();
    ASSERT_NE(pool, nullptr);
    EXPECT_TRUE(pool->IsAnySessionInUse(serverId, nullptr, true, CVExecuteSessions::eInUseStoppable));

    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gated->Open();
    });
    pool->StopSessionHolders(serverId);
    opener.join();

    EXPECT_EQ(owner->calls,
              (std::vector<std::string>{"stop " + std::to_string(serverId), "remove " + std::to_string(serverId)}));
    // The stop request came back while the tick still held its session.
    EXPECT_TRUE(owner->stopAnswered);
    EXPECT_FALSE(owner->gateOpenWhenStopReturned);
    EXPECT_TRUE(owner->pollers.empty());
    EXPECT_FALSE(pool->IsAnySessionInUse(serverId, nullptr, true, CVExecuteSessions::eInUseAll));
    // The tick in progress finished with its post.
    EXPECT_EQ(gated->PendingCount(), 1u);
}

TEST_F(MonitorPollersTest, WithoutAnOwnerThePollerStopsAndWaitsForItself)
{
    auto gated = std::make_shared<CGatedTarget>();
    ASSERT_NO_FATAL_FAILURE(UseTarget(gated));
    struct SOpenAtEnd
    {
        CGatedTarget& target;
        ~SOpenAtEnd() { target.Open(); }
    } openAtEnd{*gated};
    owner.reset();
    auto poller = MakePoller(serverId, m_window, 60000);
    ASSERT_TRUE(poller->Start(nullptr));
    ASSERT_TRUE(gated->WaitForAPost());
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gated->Open();
    });
    KezServers::GetExecuteSessions()->StopSessionHolders(serverId);
    opener.join();
    // Back from the pool only once the thread has ended and the session is free.
    EXPECT_FALSE(poller->IsRunning());
    EXPECT_FALSE(
        KezServers::GetExecuteSessions()->IsAnySessionInUse(serverId, nullptr, true, CVExecuteSessions::eInUseAll));
    EXPECT_EQ(gated->PendingCount(), 1u);
}

} // namespace
