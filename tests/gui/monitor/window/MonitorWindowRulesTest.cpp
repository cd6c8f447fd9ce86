/*
 * Checks the rules behind the monitor window table by table: the order of servers, titles, the
 * activity scale, pie slices and the warnings for disk, memory and health. A test typically builds
 * a record with Disk or Record, overrides the fields its rule depends on and compares the result
 * with the row. The warnings are judged against default thresholds where the rule takes any. The
 * tests share no state, so a row can be added or changed on its own.
 */
#include "gui/monitor/window/MonitorWindowRules.h"

#include "MonitorRecords.h"
#include "base/utilities/FormatUtilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kez::monitor;
using kez::monitor::test::Disk;
using kez::monitor::test::Record;

// The higher state comes first whatever the names: "zeta" in state 2 precedes "alpha" in state 1.
// Names decide only between equal states, and without case, so "alpha" precedes "Beta" and
// "Same@h" equals "same@H".
TEST(MonitorWindowRulesTest, ServersSortByStateThenNameWithoutCase)
{
    struct Case
    {
        int stateA;
        const wchar_t* nameA;
        int stateB;
        const wchar_t* nameB;
        int expected; // sign of the comparison
    };
    const std::vector<Case> cases = {
        {2, L"zeta@h", 1, L"alpha@h", -1}, {0, L"alpha@h", 1, L"zeta@h", 1}, {1, L"alpha@h", 1, L"Beta@h", -1},
        {0, L"beta@h", 0, L"Alpha@h", 1},  {0, L"Same@h", 0, L"same@H", 0},  {2, L"a@h", 0, L"B@h", -1},
    };
    for (const Case& c : cases) {
        SServerMonitorData a = Record(1, c.nameA);
        SServerMonitorData b = Record(2, c.nameB);
        a.nOverallState = c.stateA;
        b.nOverallState = c.stateB;
        const int result = CompareMonitoredServers(a, b);
        // Only the sign is part of the contract, so any result is reduced to -1, 0 or 1; a result
        // of 7 gives 1 - 0 = 1.
        EXPECT_EQ((result > 0) - (result < 0), c.expected) << c.nameA << L" vs " << c.nameB;
    }
}

// The host matters only for type 1, where "localhost" makes it local and another host standard;
// type 2 remains the main server even on "localhost". Types outside 1 to 3, here 0 and 7, still
// get a title.
TEST(MonitorWindowRulesTest, TitlesNameTheServerType)
{
    struct Case
    {
        std::uint32_t type;
        const wchar_t* host;
        const wchar_t* expected;
    };
    const std::vector<Case> cases = {
        {1, L"localhost", L"Overview of server 'Studio@x' (Local server)"},
        {1, L"render01", L"Overview of server 'Studio@x' (Standard server)"},
        {2, L"localhost", L"Overview of server 'Studio@x' (Main server)"},
        {3, L"render01", L"Overview of server 'Studio@x' (Replication server)"},
        {0, L"localhost", L"Overview of server 'Studio@x' (Unknown server type!)"},
        {7, L"render01", L"Overview of server 'Studio@x' (Unknown server type!)"},
    };
    for (const Case& c : cases) {
        SServerMonitorData record(1, L"Studio@x", c.type, c.host, true);
        EXPECT_EQ(OverviewTitle(record), c.expected) << c.type << L" " << c.host;
    }
}

// From x = 1 on, the rows fit x rounded down to a ten, plus one ten if the value lies above that.
// For x = 35.0 this gives 30, enough for 20.0, while 34.0 needs 40. Below x = 1 the maximum is
// 1.0, so it is never zero for an empty graph.
TEST(MonitorWindowRulesTest, ActivityMaximumRoundsToTens)
{
    struct Case
    {
        double x;
        double value;
        double expected;
    };
    const std::vector<Case> cases = {
        {0.0, 0.0, 1.0},    {0.99, 0.5, 1.0},   {1.0, 0.5, 10.0},   {9.9, 9.5, 10.0},      {10.3, 10.0, 10.0},
        {10.3, 10.2, 20.0}, {35.0, 20.0, 30.0}, {35.0, 34.0, 40.0}, {129.9, 119.0, 120.0}, {129.9, 125.8, 130.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ActivityMaximum(c.x, c.value), c.expected) << c.x << " " << c.value;
}

TEST(MonitorWindowRulesTest, PieAddsTheFreeSliceFirstBelowSixPercent)
{
    struct Case
    {
        int totalMB;
        int freeMB;
        double firstId;
        double firstValue;
    };
    // 59 of 1,000 MB is 5.9 % and puts the free slice first; 60 MB is exactly 6 %, no longer below
    // the bound, so the used slice leads with 94. A disk of size 0 must not lead to a division by
    // zero: its free slice is 0.
    const std::vector<Case> cases = {
        {1000, 59, kSliceFree, 5.9}, {1000, 60, kSliceUsed, 94.0}, {1000, 0, kSliceFree, 0.0}, {0, 0, kSliceFree, 0.0}};
    for (const Case& c : cases) {
        const SPieSlices slices = DiskPieSlices(Disk(c.totalMB, c.freeMB, c.freeMB, 1));
        EXPECT_EQ(slices.first.id, c.firstId) << c.freeMB;
        EXPECT_NEAR(slices.first.value, c.firstValue, 1e-9) << c.freeMB;
        // The second slice is checked only through the sum, so for the disk of size 0 it must be
        // the full 100.
        EXPECT_NEAR(slices.first.value + slices.second.value, 100.0, 1e-9);
        EXPECT_EQ(slices.first.color, c.firstId == kSliceFree ? kMonitorGrey : kMonitorOrange);
    }
    // The percentage is rounded to two decimals, 37.456 to 37.46. An id that is neither slice gets
    // the bare percentage.
    EXPECT_EQ(DiskSlicePopupText(kSliceUsed, 62.5), L"62.50 % used");
    EXPECT_EQ(DiskSlicePopupText(kSliceFree, 37.456), L"37.46 % free");
    EXPECT_EQ(DiskSlicePopupText(3.0, 10.0), L"10.00 %");
}

// Two checks run side by side: free space against the disk's size, and free space against the
// server's limit. Each colours its own figure, and the text and level come from the one that
// matters more.
TEST(MonitorWindowRulesTest, DiskWarningsNameTheLevelAndTheLimit)
{
    const std::wstring mb200 = KezUtilities::FormatByteSize(std::int64_t{200} << 20);
    struct Case
    {
        const char* name;
        // All in MB. The percentages are taken from free, while the space shown as available is
        // gross less limit: 700 - 500 = 200 in the first warning row.
        int total, free, gross, limit;
        ELevel level;
        std::wstring text;
        COLORREF freeColor;
        COLORREF limitColor;
    };
    // With free 800, gross 500 and limit 500 nothing is available, yet the limit does not count as
    // reached, because free is still 160 % of it; only the second line of the text goes. In "limit
    // reached" free equals the limit, and at 9 % of the disk it also turns the free figure orange,
    // though the text speaks of the limit alone.
    const std::vector<Case> cases = {
        {"plenty", 10000, 5000, 5000, 500, ELevel::eNormal, L"", kMonitorBlack, kMonitorBlack},
        // Below 10 % of the size, above 5 % and above 150 % of the limit.
        {"free warning", 10000, 800, 700, 500, ELevel::eWarning,
         L"Less than 10% free!\n(Only " + mb200 + L" available)", kMonitorOrange, kMonitorBlack},
        {"free warning, nothing available", 10000, 800, 500, 500, ELevel::eWarning, L"Less than 10% free!",
         kMonitorOrange, kMonitorBlack},
        {"free emergency", 10000, 450, 450, 100, ELevel::eEmergency,
         L"Less than 5% free!\n(Only " + KezUtilities::FormatByteSize(std::int64_t{350} << 20) + L" available)",
         kMonitorRed, kMonitorBlack},
        // 1,400 MB against a limit of 1,000 MB: below 150 %, above 125 %.
        {"near limit warning", 10000, 1400, 1400, 1000, ELevel::eWarning,
         L"Less than 14.0% free!\n(Only " + KezUtilities::FormatByteSize(std::int64_t{400} << 20) + L" available)",
         kMonitorBlack, kMonitorOrange},
        {"near limit emergency", 10000, 1200, 1200, 1000, ELevel::eEmergency,
         L"Less than 12.0% free!\n(Only " + mb200 + L" available)", kMonitorBlack, kMonitorRed},
        {"limit reached", 10000, 900, 900, 900, ELevel::eEmergency, L"Server limit reached!", kMonitorOrange,
         kMonitorRed},
        {"limit above free", 10000, 300, 300, 400, ELevel::eEmergency, L"Server limit reached!", kMonitorRed,
         kMonitorRed},
    };
    for (const Case& c : cases) {
        const SDiskWarning warning = EvaluateDiskWarning(Disk(c.total, c.free, c.gross, c.limit), SThresholds());
        EXPECT_EQ(warning.warning.level, c.level) << c.name;
        EXPECT_EQ(warning.warning.text, c.text) << c.name;
        EXPECT_EQ(warning.freePercentColor, c.freeColor) << c.name;
        EXPECT_EQ(warning.limitColor, c.limitColor) << c.name;
        // The rows state no blinking for the normal level, so colour and interval are checked for
        // the other two only.
        if (c.level != ELevel::eNormal) {
            const bool emergency = c.level == ELevel::eEmergency;
            EXPECT_EQ(warning.warning.blinkColor, emergency ? kMonitorRed : kMonitorOrange) << c.name;
            EXPECT_EQ(warning.warning.intervalMs, emergency ? 500U : 1000U) << c.name;
        }
    }
}

// Unlike the disk limits, which must be undercut, these are met by the value itself: 90 already
// warns and 95 is already an emergency. The text names the limit and not the use, so 94 still
// reads "More than 90%".
TEST(MonitorWindowRulesTest, MemoryWarningsIncludeTheirThresholds)
{
    struct Case
    {
        int used;
        ELevel level;
        const wchar_t* text;
        COLORREF color;
    };
    const std::vector<Case> cases = {{89, ELevel::eNormal, L"", kMonitorBlack},
                                     {90, ELevel::eWarning, L"More than 90% used!", kMonitorOrange},
                                     {94, ELevel::eWarning, L"More than 90% used!", kMonitorOrange},
                                     {95, ELevel::eEmergency, L"More than 95% used!", kMonitorRed},
                                     {100, ELevel::eEmergency, L"More than 95% used!", kMonitorRed}};
    for (const Case& c : cases) {
        SServerMonitorData record = Disk(10000, 5000, 5000, 500);
        record.monitoringData.MemoryUsedPercent = c.used;
        const SMemoryWarning warning = EvaluateMemoryWarning(record, SThresholds());
        EXPECT_EQ(warning.warning.level, c.level) << c.used;
        EXPECT_EQ(warning.warning.text, c.text) << c.used;
        EXPECT_EQ(warning.usedPercentColor, c.color) << c.used;
    }
}

// Each row is one refresh: the count of the previous refresh goes in, and the count to remember
// for the next comes out. A necessary restart outranks a recommended one, and either outranks the
// cluster's text, but the caption still shows the cluster's progress.
TEST(MonitorWindowRulesTest, HealthTextsFollowRestartsAndTheClusterProgress)
{
    struct Case
    {
        const char* name;
        bool necessary, recommended, connected;
        std::int32_t open;
        std::uint32_t previous;
        std::int64_t switchback;
        ELevel level;
        const wchar_t* text;
        const wchar_t* caption; // null: no cluster progress
        std::uint32_t next;
    };
    // now 10,000 with the server's clock 100 s ahead.
    const std::vector<Case> cases = {
        {"healthy", false, false, true, 0, 500, 0, ELevel::eNormal, L"", nullptr, 0},
        {"restart necessary", true, true, true, 0, 0, 0, ELevel::eEmergency, L"Restart necessary!", nullptr, 0},
        {"restart recommended", false, true, true, 0, 0, 0, ELevel::eWarning, L"Restart recommended!", nullptr, 0},
        {"first count", false, false, true, 1000, 0, 0, ELevel::eWarning, L"Cluster rebuild!",
         L" - Cluster rebuild: Calculating time left...", 1000},
        {"falling count", false, false, true, 800, 1000, 0, ELevel::eWarning, L"Cluster rebuild!",
         L" - Cluster rebuild: ~40s left", 800},
        {"rising count", false, false, false, 1200, 1000, 0, ELevel::eWarning, L"Cluster recovery!",
         L" - Cluster recovery: Recalculating time left...", 1200},
        {"switch-back wait", false, false, true, 0, 0, 10100 - 3725, ELevel::eWarning, L"Cluster rebuild!",
         L" - Cluster rebuild running since: 1h, 2m, 5s", 0},
        {"restart keeps its text", false, true, true, 800, 1000, 0, ELevel::eWarning, L"Restart recommended!",
         L" - Cluster rebuild: ~40s left", 800},
    };
    for (const Case& c : cases) {
        SServerMonitorData record = Disk(10000, 5000, 5000, 500);
        record.monitoringData.RestartNecessary = c.necessary ? 1 : 0;
        record.monitoringData.RestartRecommended = c.recommended ? 1 : 0;
        // A row belongs to a cluster only if it has open transactions or a switch-back time, so
        // the healthy and plain restart rows expect no caption.
        record.bClusterMember = c.open != 0 || c.switchback != 0;
        record.bClusterConnected = c.connected;
        record.nOpenTransactions = c.open;
        record.tSwitchbackWaitStart = c.switchback;
        SHealthInput input;
        // The time left needs a fall since the last refresh: from 1,000 to 800 in 10 s is 20 per
        // second, so 800 take 40 s. With no previous count, or with a higher count than before,
        // there is no rate to divide by and the caption says it is calculating or recalculating.
        input.previousOpenTransactions = c.previous;
        input.now = 10000;
        // The switch-back time is on the server's clock, where it is now 10,000 + 100 = 10,100. A
        // start at 10,100 - 3,725 thus gives 3,725 s, or 1h, 2m, 5s; without the offset it would
        // be 100 s short.
        input.clockOffset = 100;
        input.refreshRate = 10;
        const SHealthWarning health = EvaluateHealthWarning(record, input);
        EXPECT_EQ(health.warning.level, c.level) << c.name;
        EXPECT_EQ(health.warning.text, c.text) << c.name;
        EXPECT_EQ(health.captionSuffix.has_value(), c.caption != nullptr) << c.name;
        // A failed EXPECT does not end the test, so the suffix is read only if it exists.
        if (c.caption && health.captionSuffix) {
            EXPECT_EQ(*health.captionSuffix, c.caption) << c.name;
        }
        EXPECT_EQ(health.nextOpenTransactions, c.next) << c.name;
    }
}

// Server id 0 has no data even with a disk size filled in. Otherwise a disk size is enough, with
// or without a limit, and a server that does not answer counts although all its sizes are 0.
TEST(MonitorWindowRulesTest, ARecordHasDataOnceTheServerAnsweredOrFailedTo)
{
    struct Case
    {
        const char* name;
        std::uint16_t serverId;
        std::int32_t totalMB, limitMB;
        bool notAnswering;
        bool hasData;
    };
    const std::vector<Case> cases = {
        {"no server", 0, 10000, 500, false, false},
        {"nothing read yet", 4, 0, 0, false, false},
        {"a disk with a limit", 4, 10000, 500, false, true},
        {"a disk without a limit", 4, 10000, 0, false, true},
        {"not answering", 4, 0, 0, true, true},
    };
    for (const Case& c : cases) {
        SServerMonitorData record = Disk(c.totalMB, c.totalMB / 2, c.totalMB / 2, c.limitMB);
        record.nServerId = c.serverId;
        record.bNotAnswering = c.notAnswering;
        EXPECT_EQ(HasMonitorData(record), c.hasData) << c.name;
    }
}

// Both conditions are set at once. The result must be the emergency and not the warning of the
// recommended restart, and without cluster data there is no caption.
TEST(MonitorWindowRulesTest, AServerThatDoesNotAnswerSaysSoBeforeAnyRestart)
{
    SServerMonitorData record = Disk(10000, 5000, 5000, 500);
    record.monitoringData.RestartRecommended = 1;
    record.bNotAnswering = true;
    const SHealthWarning health = EvaluateHealthWarning(record, SHealthInput{});
    EXPECT_EQ(health.warning.level, ELevel::eEmergency);
    EXPECT_EQ(health.warning.text, L"Server not answering!");
    EXPECT_FALSE(health.captionSuffix.has_value());
}

} // namespace
