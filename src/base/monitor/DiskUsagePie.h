#pragma once

// The two slices of a server's disk pie, in the order they are added: below 6 % free the
// Free slice comes first, so that the thin slice is drawn where its label stays readable.

#include "base/monitor/MonitorServerCheckInfo.h"

namespace kez::monitor {

struct SPieSlice
{
    double id = 0.0;
    double value = 0.0;
    // COLORREF, 0x00BBGGRR.
    unsigned int color = 0;
    const wchar_t* label = L"";
};

constexpr double kSliceUsed = 1.0;
constexpr double kSliceFree = 2.0;
constexpr unsigned int kSliceUsedColor = 0x0083E9;
constexpr unsigned int kSliceFreeColor = 0xAFAEAC;

struct SPieSlices
{
    SPieSlice first;
    SPieSlice second;
};

// Percentages of the disk's size; a size of 0 counts as nothing free.
SPieSlices DiskPieSlices(const SServerMonitorData& record);

} // namespace kez::monitor
