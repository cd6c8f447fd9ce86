#pragma once

#include "base/monitor/MonitorServerCheckInfo.h"

#include <cstddef>
#include <cstring>

// Writes value into the monitoring bytes of data at offset, as the server lays them out.
template <class T> void Put(SServerMonitorData& data, std::size_t offset, T value)
{
    std::memcpy(reinterpret_cast<unsigned char*>(&data.monitoringData) + offset, &value, sizeof value);
}
