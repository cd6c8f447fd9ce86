#include "base/monitor/MonitorServerCheckInfo.h"
#include "base/monitor/MonitorDataBytes.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RecordingErrorReportUi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using kez::monitor::ELevel;
using kez::monitor::SThresholds;

SServerMonitorData Disk(std::int32_t totalMB, std::int32_t freeMB, std::int32_t limitMB)
{
    SServerMonitorData data(3, L"Studio@HOST", 1, L"host", true);
    Put(data, 32, totalMB);
    Put(data, 36, freeMB);
    Put(data, 40, limitMB);
    return data;
}

class MonitorServerCheckInfoTest : public ::testing::Test
{
protected:
    void SetUp() override { Reports().Reset(); }
    static KezDebug::CRecordingErrorReportUi& Reports() { return KezDebug::GetRecordingErrorReportUi(); }
};

TEST_F(MonitorServerCheckInfoTest, HeadConstructionClearsTheSampleAndCopiesHeadAlone)
{
    SServerMonitorData data(7, L"Studio@HOST", 2, L"host", true);
    EXPECT_EQ(data.nServerId, 7);
    EXPECT_EQ(data.strDisplayName, L"Studio@HOST");
    EXPECT_EQ(data.eServerType, 2u);
    EXPECT_EQ(data.strHostName, L"host");
    EXPECT_TRUE(data.bAdministrator);
    const unsigned char zero[72] = {};
    EXPECT_EQ(std::memcmp(&data.monitoringData, zero, sizeof zero), 0);
    EXPECT_FALSE(data.bClusterMember);
    EXPECT_TRUE(data.bClusterConnected);
    EXPECT_EQ(data.nOpenTransactions, 0);
    EXPECT_EQ(data.tSwitchbackWaitStart, 0);
    EXPECT_EQ(data.nOverallState, SServerMonitorData::kStateNotEvaluated);

    Put(data, 44, std::int32_t{80});
    data.bClusterMember = true;
    data.nOpenTransactions = 4;
    const SServerMonitorData head = SServerMonitorData::HeadOf(data);
    EXPECT_EQ(head.strDisplayName, L"Studio@HOST");
    EXPECT_EQ(head.GetMemoryUsedPercent(), 0);
    EXPECT_FALSE(head.bClusterMember);
    EXPECT_EQ(head.nOpenTransactions, 0);

    SServerMonitorData copy;
    copy = data;
    EXPECT_EQ(copy.GetMemoryUsedPercent(), 80);
    EXPECT_EQ(copy.nOpenTransactions, 4);
    EXPECT_EQ(copy.strHostName, L"host");
}

TEST_F(MonitorServerCheckInfoTest, FiguresAreReadAtTheirOffsets)
{
    SServerMonitorData data;
    Put(data, 0, std::uint8_t{1});
    Put(data, 4, std::int32_t{11});
    Put(data, 8, std::int32_t{12});
    Put(data, 12, std::int32_t{13});
    Put(data, 16, std::int32_t{14});
    Put(data, 20, std::int32_t{15});
    Put(data, 28, std::int32_t{16});
    Put(data, 48, std::int32_t{17});
    Put(data, 52, std::int32_t{18});
    Put(data, 64, std::uint64_t{1} << 40);
    EXPECT_TRUE(data.IsRestartRecommended());
    EXPECT_FALSE(data.IsRestartNecessary());
    EXPECT_EQ(data.GetActiveSessions(), 11);
    EXPECT_EQ(data.GetDeadlocks(), 12);
    EXPECT_EQ(data.GetFileOpens(), 13);
    EXPECT_EQ(data.GetFiles(), 14);
    EXPECT_EQ(data.GetFilesInMemory(), 15);
    EXPECT_EQ(data.GetDiskFreeQuotedMB(), 16);
    EXPECT_EQ(data.GetMemoryTotalMB(), 17);
    EXPECT_EQ(data.GetMemoryFreeMB(), 18);
    EXPECT_EQ(data.GetCalls(), std::uint64_t{1} << 40);
}

TEST_F(MonitorServerCheckInfoTest, DiskLevels)
{
    struct Case
    {
        const char* what;
        std::int32_t total, free, limit;
        ELevel level;
    };
    // Defaults 10/5 percent of total, 150/125 percent of the limit.
    const std::vector<Case> cases = {
        {"plenty", 1000, 500, 0, ELevel::eNormal},
        {"free exactly 10% of total", 1000, 100, 0, ELevel::eNormal},
        {"one MiB below 10%", 1000, 99, 0, ELevel::eWarning},
        {"free exactly 5% of total", 1000, 50, 0, ELevel::eWarning},
        {"below 5% of total", 1000, 49, 0, ELevel::eEmergency},
        {"limit 0 passes any free space", 1000, 200, 0, ELevel::eNormal},
        {"free exactly 150% of the limit", 10000, 1500, 1000, ELevel::eNormal},
        {"below 150% of the limit", 10000, 1499, 1000, ELevel::eWarning},
        {"exactly 125% of the limit", 10000, 1250, 1000, ELevel::eWarning},
        {"below 125% of the limit", 10000, 1249, 1000, ELevel::eEmergency},
        {"total 0, free 0, no limit", 0, 0, 0, ELevel::eNormal},
        {"total 0 with a limit above free", 0, 10, 100, ELevel::eEmergency},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kez::monitor::EvaluateDisk(Disk(c.total, c.free, c.limit), SThresholds()), c.level);
    }
    SThresholds loose;
    loose.diskFreeWarning = 40;
    loose.diskFreeEmergency = 30;
    EXPECT_EQ(kez::monitor::EvaluateDisk(Disk(1000, 350, 0), loose), ELevel::eWarning);
}

TEST_F(MonitorServerCheckInfoTest, MemoryLevels)
{
    struct Case
    {
        std::int32_t used;
        ELevel level;
    };
    const std::vector<Case> cases = {
        {0, ELevel::eNormal},   {89, ELevel::eNormal},    {90, ELevel::eWarning},
        {94, ELevel::eWarning}, {95, ELevel::eEmergency}, {100, ELevel::eEmergency},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.used);
        SServerMonitorData data;
        Put(data, 44, c.used);
        EXPECT_EQ(kez::monitor::EvaluateMemory(data, SThresholds()), c.level);
    }
}

TEST_F(MonitorServerCheckInfoTest, HealthLevelsAndTheClusterPrecondition)
{
    struct Case
    {
        const char* what;
        std::uint8_t recommended, necessary;
        bool member;
        std::int32_t open;
        std::int64_t waitStart;
        ELevel level;
        std::size_t reports;
    };
    const std::vector<Case> cases = {
        {"nothing", 0, 0, false, 0, 0, ELevel::eNormal, 0},
        {"restart recommended", 1, 0, false, 0, 0, ELevel::eWarning, 0},
        {"restart necessary", 0, 1, false, 0, 0, ELevel::eEmergency, 0},
        {"both restart flags", 1, 1, false, 0, 0, ELevel::eEmergency, 0},
        {"member with open transactions", 0, 0, true, 2, 0, ELevel::eWarning, 0},
        {"member waiting for switch-back", 0, 0, true, 0, 1700000000, ELevel::eWarning, 0},
        {"open transactions without cluster", 0, 0, false, 2, 0, ELevel::eWarning, 1},
        {"waiting without cluster", 0, 0, false, 0, 5, ELevel::eWarning, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reports().Reset();
        SServerMonitorData data;
        Put(data, 0, c.recommended);
        Put(data, 1, c.necessary);
        data.bClusterMember = c.member;
        data.nOpenTransactions = c.open;
        data.tSwitchbackWaitStart = c.waitStart;
        EXPECT_EQ(kez::monitor::EvaluateHealth(data), c.level);
        ASSERT_EQ(Reports().GetReportCount(), c.reports);
        if (c.reports) {
            EXPECT_EQ(Reports().GetLastReport().report.kind, KezDebug::eFailedPrecondition);
            EXPECT_TRUE(Reports().GetLastReport().report.continuable);
        }
    }
}

TEST_F(MonitorServerCheckInfoTest, LampsOfTheLevels)
{
    struct Case
    {
        ELevel level;
        unsigned color, mode;
    };
    const std::vector<Case> cases = {{ELevel::eNormal, 16, 1}, {ELevel::eWarning, 32, 0}, {ELevel::eEmergency, 0, 0}};
    for (const Case& c : cases) {
        const kez::monitor::SLedState led = kez::monitor::LedOf(c.level);
        EXPECT_EQ(led.color, c.color);
        EXPECT_EQ(led.mode, c.mode);
    }
    EXPECT_EQ(kez::monitor::kLedNoData.color, 48u);
    EXPECT_EQ(kez::monitor::kLedNoData.mode, 2u);
}

TEST_F(MonitorServerCheckInfoTest, NoConnectedServerLeavesTheRecordAlone)
{
    SServerMonitorData data(9, L"kept", 1, L"h", false);
    EXPECT_FALSE(kez::monitor::Fill(0, L"Owner", data));
    EXPECT_FALSE(kez::monitor::Fill(42, L"Owner", data));
    EXPECT_EQ(data.nServerId, 9);
    EXPECT_EQ(data.strDisplayName, L"kept");
    EXPECT_EQ(kez::monitor::ActivityText(L"CDlgPropPageServerGeneral"),
              L"Server properties: CDlgPropPageServerGeneral::GetMonitorServerCheckInfo");
}

} // namespace
