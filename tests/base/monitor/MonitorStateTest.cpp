#include "base/monitor/MonitorDataBytes.h"
#include "base/monitor/MonitorServerCheckInfo.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RecordingErrorReportUi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using kez::monitor::SThresholds;

struct SStateCase
{
    const char* what;
    std::int32_t totalMB, freeMB, limitMB, memoryUsed;
    std::uint8_t recommended = 0, necessary = 0;
    std::int32_t openTransactions = 0;
    std::int64_t waitStart = 0;
    std::int32_t state = 0;
};

SServerMonitorData RecordOf(const SStateCase& c)
{
    SServerMonitorData data(4, L"Studio@HOST", 1, L"host", true);
    Put(data, 0, c.recommended);
    Put(data, 1, c.necessary);
    Put(data, 32, c.totalMB);
    Put(data, 36, c.freeMB);
    Put(data, 40, c.limitMB);
    Put(data, 44, c.memoryUsed);
    if (c.openTransactions != 0 || c.waitStart != 0)
        data.bClusterMember = true;
    data.nOpenTransactions = c.openTransactions;
    data.tSwitchbackWaitStart = c.waitStart;
    return data;
}

void ExpectStates(const std::vector<SStateCase>& cases, const SThresholds& thresholds)
{
    for (const SStateCase& c : cases) {
        SCOPED_TRACE(c.what);
        SServerMonitorData data = RecordOf(c);
        EXPECT_EQ(CalculateMonitorState(data, thresholds), c.state);
        EXPECT_EQ(data.nOverallState, c.state);
    }
}

class MonitorPollersState : public ::testing::Test
{
protected:
    void SetUp() override { KezDebug::GetRecordingErrorReportUi().Reset(); }
};

TEST_F(MonitorPollersState, RatingsWithTheDefaultThresholds)
{
    const std::vector<SStateCase> cases = {
        {"all fine", 10000, 5000, 1000, 50},
        {"no sample: all zero", 0, 0, 0, 0},
        {"free exactly 10 % of the size", 10000, 1000, 0, 0},
        {"free below 10 % of the size", 10000, 999, 0, 0, 0, 0, 0, 0, 1},
        {"free exactly 5 % of the size", 10000, 500, 0, 0, 0, 0, 0, 0, 1},
        {"free below 5 % of the size", 10000, 499, 0, 0, 0, 0, 0, 0, 2},
        {"free exactly 150 % of the limit", 10000, 1500, 1000, 0},
        {"free below 150 % of the limit", 10000, 1400, 1000, 0, 0, 0, 0, 0, 1},
        {"free exactly 125 % of the limit", 10000, 1250, 1000, 0, 0, 0, 0, 0, 1},
        {"free below 125 % of the limit", 10000, 1200, 1000, 0, 0, 0, 0, 0, 2},
        {"memory 89 %", 10000, 5000, 0, 89},
        {"memory exactly 90 %", 10000, 5000, 0, 90, 0, 0, 0, 0, 1},
        {"memory 94 %", 10000, 5000, 0, 94, 0, 0, 0, 0, 1},
        {"memory exactly 95 %", 10000, 5000, 0, 95, 0, 0, 0, 0, 2},
        {"restart necessary, all else fine", 10000, 5000, 0, 10, 0, 1, 0, 0, 2},
        {"restart recommended alone", 10000, 5000, 0, 10, 1, 0, 0, 0, 1},
        {"open transactions", 10000, 5000, 0, 10, 0, 0, 3, 0, 1},
        {"waiting for the switch-back", 10000, 5000, 0, 10, 0, 0, 0, 1700000000, 1},
        {"disk warning and restart necessary", 10000, 900, 0, 10, 0, 1, 0, 0, 2},
        {"disk warning and memory emergency", 10000, 900, 0, 96, 0, 0, 0, 0, 2},
    };
    ExpectStates(cases, SThresholds());
}

TEST_F(MonitorPollersState, EmergencyThresholdsCountOnlyPastTheWarning)
{
    SThresholds inverted;
    inverted.diskFreeWarning = 5;
    inverted.diskFreeEmergency = 10;
    inverted.diskNearLimitWarning = 125;
    inverted.diskNearLimitEmergency = 150;
    inverted.memoryUsedWarning = 95;
    inverted.memoryUsedEmergency = 90;
    const std::vector<SStateCase> cases = {
        {"free 7 % of the size", 10000, 700, 0, 0},
        {"free 4 % of the size", 10000, 400, 0, 0, 0, 0, 0, 0, 2},
        {"free 140 % of the limit", 10000, 1400, 1000, 0},
        {"free 120 % of the limit", 10000, 1200, 1000, 0, 0, 0, 0, 0, 2},
        {"memory 92 %", 10000, 5000, 0, 92},
        {"memory 96 %", 10000, 5000, 0, 96, 0, 0, 0, 0, 2},
    };
    ExpectStates(cases, inverted);
}

TEST_F(MonitorPollersState, AServerThatDoesNotAnswerIsAnEmergency)
{
    SServerMonitorData data = RecordOf({"fine figures", 10000, 5000, 0, 50});
    data.bNotAnswering = true;
    EXPECT_EQ(CalculateMonitorState(data, SThresholds()), 2);
}

TEST_F(MonitorPollersState, StateIsNotEvaluatedUntilCalculated)
{
    auto& reports = KezDebug::GetRecordingErrorReportUi();
    SServerMonitorData data(4, L"Studio@HOST", 1, L"host", true);
    EXPECT_EQ(data.nOverallState, SServerMonitorData::kStateNotEvaluated);
    EXPECT_EQ(data.GetState(), SServerMonitorData::kStateNotEvaluated);
    ASSERT_EQ(reports.GetReportCount(), 1u);
    EXPECT_EQ(reports.GetLastReport().report.kind, KezDebug::eFailedAssertion);

    reports.Reset();
    Put(data, 44, std::int32_t{91});
    EXPECT_EQ(CalculateMonitorState(data), 1);
    EXPECT_EQ(data.GetState(), 1);
    EXPECT_EQ(reports.GetReportCount(), 0u);
    // A new record from the head is not evaluated again.
    EXPECT_EQ(SServerMonitorData::HeadOf(data).nOverallState, SServerMonitorData::kStateNotEvaluated);
}

} // namespace
