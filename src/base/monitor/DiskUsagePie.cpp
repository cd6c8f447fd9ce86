/*
 * Turns a record's disk figures into two slices that add up to 100.
 */
#include "base/monitor/DiskUsagePie.h"

namespace kez::monitor {

SPieSlices DiskPieSlices(const SServerMonitorData& record)
{
    const double total = record.GetDiskTotalMB();
    // With 100 MB free of 2000 this is 100 / 20 = 5, so Free goes first.
    const double free = total == 0 ? 0.0 : record.GetDiskFreeMB() / (total / 100.0);
    const SPieSlice freeSlice{kSliceFree, free, kSliceFreeColor, L"Free"};
    const SPieSlice usedSlice{kSliceUsed, 100.0 - free, kSliceUsedColor, L"Used"};
    if (free < 6.0)
        return {freeSlice, usedSlice};
    return {usedSlice, freeSlice};
}

} // namespace kez::monitor
