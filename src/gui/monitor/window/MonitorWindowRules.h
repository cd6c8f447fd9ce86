#pragma once

// The decisions of the monitor servers window and its overviews that depend on a record and
// the options alone: the order of the server list, the overview's title, the warning texts
// and colours, the scale of the activity graph and the cluster progress texts.

#include "base/monitor/DiskUsagePie.h"
#include "base/monitor/MonitorServerCheckInfo.h"
#include "base/platform/win/WinTypes.h"
#include "gui/platform/ui/ControlDefs.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kez::monitor {

// COLORREF values of the monitor windows.
constexpr COLORREF kMonitorOrange = 0x0083E9;
constexpr COLORREF kMonitorRed = 0x0000FF;
constexpr COLORREF kMonitorBlack = 0;
constexpr COLORREF kMonitorGrey = 0xAFAEAC;

// <0 when a is listed above b: the higher state first, then the display names compared
// without regard to case, ascending.
int CompareMonitoredServers(const SServerMonitorData& a, const SServerMonitorData& b);

// "Local server", "Standard server", "Main server", "Replication server" or
// "Unknown server type!".
std::wstring ServerTypeText(const SServerMonitorData& record);
// "Overview of server '<display name>' (<type text>)".
std::wstring OverviewTitle(const SServerMonitorData& record);

// Whether the overview shows the record: a server id and a disk limit.
bool HasMonitorData(const SServerMonitorData& record);

// The activity graph's maximum for a value, from x: 1 below 1, else the whole tens of x,
// at least 10, and 10 more while the value is still above that.
double ActivityMaximum(double x, double value);

// "<value with 2 decimals> %" and " used" (slice 1) or " free" (slice 2).
std::wstring DiskSlicePopupText(double id, double value);

// How a warning of one group shows: its level, blink colour and interval.
struct SWarning
{
    ELevel level = ELevel::eNormal;
    std::wstring text;
    COLORREF blinkColor = kMonitorBlack;
    UINT intervalMs = 0;
};

// The disk group: the warning and the colours of the "Free %:" and "Limit:" texts.
struct SDiskWarning
{
    SWarning warning;
    COLORREF freePercentColor = kMonitorBlack;
    COLORREF limitColor = kMonitorBlack;
};
SDiskWarning EvaluateDiskWarning(const SServerMonitorData& record, const SThresholds& thresholds);

// The memory group: the warning and the colour of the "Used %:" texts.
struct SMemoryWarning
{
    SWarning warning;
    COLORREF usedPercentColor = kMonitorBlack;
};
SMemoryWarning EvaluateMemoryWarning(const SServerMonitorData& record, const SThresholds& thresholds);

// The health group with the cluster's progress. previousOpenTransactions is the count of
// the refresh before (0: none seen); now the local clock and clockOffset the server's clock
// less it, both in seconds; refreshRate the current "RefreshRate" in seconds.
struct SHealthInput
{
    std::uint32_t previousOpenTransactions = 0;
    std::int64_t now = 0;
    std::int64_t clockOffset = 0;
    unsigned int refreshRate = 10;
};
struct SHealthWarning
{
    SWarning warning;
    // The caption after the title (" - Cluster rebuild: ~40s left"); none without progress.
    std::optional<std::wstring> captionSuffix;
    // The count the next refresh compares with.
    std::uint32_t nextOpenTransactions = 0;
};
SHealthWarning EvaluateHealthWarning(const SServerMonitorData& record, const SHealthInput& input);

// The options the windows read, the defaults without an options object.
SThresholds CurrentThresholds();
unsigned int CurrentRefreshRate();
unsigned int CurrentHistoryLength();

} // namespace kez::monitor
