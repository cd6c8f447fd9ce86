#pragma once

// Monitoring records as a poll would give them, for the monitor window's tests.

#include "base/monitor/MonitorServerCheckInfo.h"

#include <cstdint>
#include <string>

namespace kez::monitor::test {

// A standard server's head.
inline SServerMonitorData Record(std::uint16_t serverId, const std::wstring& displayName)
{
    return SServerMonitorData(serverId, displayName, 1, L"render01", true);
}

// A record with the disk figures in MB and a healthy rest: half of 8 GB of memory used.
inline SServerMonitorData Disk(int totalMB, int freeMB, int grossFreeMB, int limitMB, std::uint16_t serverId = 1,
                               const std::wstring& displayName = L"Studio@render01")
{
    SServerMonitorData record = Record(serverId, displayName);
    CVDBAdmin::MONITORING_DATA_EX& data = record.monitoringData;
    data.DiskTotalMB = totalMB;
    data.DiskFreeMB = freeMB;
    data.DiskFreeGrossMB = grossFreeMB;
    data.DiskLimitMB = limitMB;
    data.MemoryTotalMB = 8192;
    data.MemoryFreeMB = 4096;
    data.MemoryUsedPercent = 50;
    return record;
}

} // namespace kez::monitor::test
