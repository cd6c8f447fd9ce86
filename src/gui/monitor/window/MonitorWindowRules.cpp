/*
 * Turns one server record, the thresholds and the options into what the monitor windows show: list
 * order, titles, warning texts, colours and blink intervals. The three Evaluate functions work
 * alike: they return a default result when nothing is wrong, otherwise they choose a level and
 * build the warning through one shared helper. No state is kept here; the cluster's progress needs
 * the count of the previous refresh, which the caller passes in and gets back renewed for the next
 * call.
 */
#include "gui/monitor/window/MonitorWindowRules.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsMonitorDisplay.h"
#include "base/utilities/CaseFold.h"
#include "base/utilities/FormatUtilities.h"

#include <cmath>
#include <cstdio>
#include <iterator>

namespace kez::monitor {

namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

// The overloads exist so that the argument type matches the conversion: a %f format must come with
// a double, a %d format with an int. The text has to fit 64 characters including the terminator.
std::wstring Printf(const wchar_t* format, double value)
{
    wchar_t buffer[64] = {};
    std::swprintf(buffer, std::size(buffer), format, value);
    return buffer;
}

std::wstring Printf(const wchar_t* format, int value)
{
    wchar_t buffer[64] = {};
    std::swprintf(buffer, std::size(buffer), format, value);
    return buffer;
}

SWarning WarningOf(ELevel level, std::wstring text)
{
    const bool emergency = level == ELevel::eEmergency;
    return SWarning{level, std::move(text), emergency ? kMonitorRed : kMonitorOrange, emergency ? 500U : 1000U};
}

// Null when no options object exists; the callers below then fall back to their own defaults.
COptionsMonitorDisplay* DisplayOptions()
{
    CKezDbManagerOptions* options = CKezDbManagerOptions::PeekInstance();
    return options ? options->GetOptionsMonitorDisplay() : nullptr;
}

} // namespace

int CompareMonitoredServers(const SServerMonitorData& a, const SServerMonitorData& b)
{
    const int stateA = a.GetState();
    const int stateB = b.GetState();
    if (stateA != stateB)
        return stateA > stateB ? -1 : 1;
    return kez::utils::CompareNoCase(a.strDisplayName, b.strDisplayName);
}

std::wstring ServerTypeText(const SServerMonitorData& record)
{
    switch (record.eServerType) {
    case 1:
        // The comparison is exact and case-sensitive, so any other spelling of the local host
        // counts as a standard server.
        return record.strHostName == L"localhost" ? L"Local server" : L"Standard server";
    case 2:
        return L"Main server";
    case 3:
        return L"Replication server";
    default:
        return L"Unknown server type!";
    }
}

std::wstring OverviewTitle(const SServerMonitorData& record)
{
    return L"Overview of server '" + record.strDisplayName + L"' (" + ServerTypeText(record) + L")";
}

// A server that does not answer passes without any disk figures, so that its warning can still be
// shown. A record with id 0 never passes.
bool HasMonitorData(const SServerMonitorData& record)
{
    // A server without a disk limit still has a disk: the limit alone tells no sample apart.
    return record.nServerId != 0 &&
           (record.bNotAnswering || record.GetDiskTotalMB() != 0 || record.GetDiskLimitMB() != 0);
}

// For x = 37 the whole tens are 30; a value of 35 lies above that and gives 40, a value of 25
// leaves 30. For x = 4 the floor gives 0, which is raised to 10. Below 1 the value is not looked
// at.
double ActivityMaximum(double x, double value)
{
    if (x < 1.0)
        return 1.0;
    double maximum = std::floor(x / 10.0) * 10.0;
    if (maximum < 10.0)
        maximum = 10.0;
    if (value > maximum)
        maximum += 10.0;
    return maximum;
}

std::wstring DiskSlicePopupText(double id, double value)
{
    const wchar_t* suffix = L"";
    if (id == kSliceUsed)
        suffix = L" used";
    else if (id == kSliceFree)
        suffix = L" free";
    return KezUtilities::FormatNumber(value, 2) + L" %" + suffix;
}

SDiskWarning EvaluateDiskWarning(const SServerMonitorData& record, const SThresholds& t)
{
    // One percent of the total and of the limit, so that multiplying by a threshold in percent
    // gives megabytes: a total of 200000 and a threshold of 10 give 20000.
    const double total = record.GetDiskTotalMB() / 100.0;
    const double limit = record.GetDiskLimitMB() / 100.0;
    const double free = record.GetDiskFreeMB();
    const double gross = record.GetDiskFreeQuotedMB();
    SDiskWarning result;
    // With a limit of 0 the second comparison is against 0, so a server without a limit is judged
    // by its total alone.
    if (free >= t.diskFreeWarning * total && free >= t.diskNearLimitWarning * limit)
        return result;
    // Either emergency threshold is enough for the whole group, while the two colours below are
    // each decided by their own threshold.
    const ELevel level = (t.diskFreeEmergency * total > free || t.diskNearLimitEmergency * limit > free)
                             ? ELevel::eEmergency
                             : ELevel::eWarning;
    std::wstring message;
    std::optional<double> available;
    if (free < t.diskFreeWarning * total) {
        result.freePercentColor = free < t.diskFreeEmergency * total ? kMonitorRed : kMonitorOrange;
        message = Printf(L"Less than %d%% free!",
                         static_cast<int>(level == ELevel::eEmergency ? t.diskFreeEmergency : t.diskFreeWarning));
        available = gross - record.GetDiskLimitMB();
    }
    if (free < t.diskNearLimitWarning * limit) {
        result.limitColor = free < t.diskNearLimitEmergency * limit ? kMonitorRed : kMonitorOrange;
        // Above the total's emergency threshold, the level may come from the limit alone and the
        // text so far would quote the wrong percentage, so the measured one replaces it. As total
        // is already one percent, a quoted free space of 4500 with a total of 1000 reads 4.5%. The
        // zero check prevents a division by zero.
        if (free >= t.diskFreeEmergency * total)
            message = Printf(L"Less than %.1f%% free!", total == 0 ? 0.0 : gross / total);
        available = gross - record.GetDiskLimitMB();
    }
    // Replaces whatever text was built before, and leaves out the available amount.
    if (record.GetDiskLimitMB() >= free)
        message = L"Server limit reached!";
    else if (available && *available > 0)
        message +=
            L"\n(Only " + KezUtilities::FormatByteSize(static_cast<std::int64_t>(*available) * kMiB) + L" available)";
    result.warning = WarningOf(level, std::move(message));
    return result;
}

SMemoryWarning EvaluateMemoryWarning(const SServerMonitorData& record, const SThresholds& t)
{
    SMemoryWarning result;
    // The thresholds are cut to whole percents, as the usage is one. With thresholds of 80 and 90,
    // a usage of 85 gives an orange warning that quotes 80.
    const int used = record.GetMemoryUsedPercent();
    if (used < static_cast<int>(t.memoryUsedWarning))
        return result;
    const bool emergency = used >= static_cast<int>(t.memoryUsedEmergency);
    const ELevel level = emergency ? ELevel::eEmergency : ELevel::eWarning;
    result.usedPercentColor = emergency ? kMonitorRed : kMonitorOrange;
    result.warning =
        WarningOf(level, Printf(L"More than %d%% used!",
                                static_cast<int>(emergency ? t.memoryUsedEmergency : t.memoryUsedWarning)));
    return result;
}

SHealthWarning EvaluateHealthWarning(const SServerMonitorData& record, const SHealthInput& input)
{
    SHealthWarning result;
    // Nothing else in the record is judged then. The next count stays 0, so progress after the
    // server's return begins again without an estimate.
    if (record.bNotAnswering) {
        result.warning = WarningOf(ELevel::eEmergency, L"Server not answering!");
        return result;
    }
    const bool necessary = record.IsRestartNecessary();
    const bool recommended = record.IsRestartRecommended();
    const auto open = static_cast<std::uint32_t>(record.nOpenTransactions);
    // Progress means open transactions or, with none left, a started wait for the switchback.
    const bool progress = record.nOpenTransactions != 0 || record.tSwitchbackWaitStart != 0;
    if (!necessary && !recommended && !progress)
        return result;
    if (necessary)
        result.warning = WarningOf(ELevel::eEmergency, L"Restart necessary!");
    else if (recommended)
        result.warning = WarningOf(ELevel::eWarning, L"Restart recommended!");
    if (!progress)
        return result;

    const std::wstring phase = record.bClusterConnected ? L"Cluster rebuild" : L"Cluster recovery";
    std::wstring suffix = L" - " + phase;
    const std::uint32_t previous = input.previousOpenTransactions;
    if (open != 0 && previous == 0) {
        suffix += L": Calculating time left...";
    } else if (open != 0 && open < previous) {
        // The count's fall since the last refresh is taken as the speed: from 500 to 300 at a
        // refresh of 10 seconds leaves 300 * 10 / 200 = 15 seconds. The branch condition keeps the
        // divisor above zero, and the 64-bit product cannot overflow.
        const std::uint64_t left = (std::uint64_t{open} * input.refreshRate) / (previous - open);
        suffix += L": ~" + KezUtilities::FormatDuration(left, false, true) + L" left";
    } else if (open != 0) {
        // The count stood still or grew, so there is no speed to estimate from.
        suffix += L": Recalculating time left...";
    } else {
        // The start is compared with the server's clock: now 1000, offset 20 and start 960 give 60
        // seconds. A negative result is shown as 0, since the unsigned cast would turn it into a
        // huge duration.
        const std::int64_t running = input.now + input.clockOffset - record.tSwitchbackWaitStart;
        suffix += L" running since: " +
                  KezUtilities::FormatDuration(static_cast<std::uint64_t>(running > 0 ? running : 0), false, true);
    }
    result.captionSuffix = suffix;
    // A restart warning keeps its place; the cluster phase then appears only in the caption.
    if (!necessary && !recommended)
        result.warning = WarningOf(ELevel::eWarning, phase + L"!");
    // Has to come back as previousOpenTransactions at the next refresh, or the estimate never gets
    // past calculating.
    result.nextOpenTransactions = open;
    return result;
}

SThresholds CurrentThresholds()
{
    return SThresholds::Current();
}

unsigned int CurrentRefreshRate()
{
    COptionsMonitorDisplay* display = DisplayOptions();
    return display ? display->GetValue<unsigned char>(COptionsMonitorDisplay::idRefreshRate) : 10U;
}

unsigned int CurrentHistoryLength()
{
    COptionsMonitorDisplay* display = DisplayOptions();
    return display ? display->GetValue<unsigned short>(COptionsMonitorDisplay::idHistoryLength) : 200U;
}

} // namespace kez::monitor
