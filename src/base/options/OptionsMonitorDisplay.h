#pragma once

// Display of the server monitor: "\options\monitor\display".

#include "base/options/OptionsRegistryBased.h"

class COptionsMonitorDisplay : public COptionsRegistryBased
{
public:
    // Seconds between two polls of the monitoring thread.
    static constexpr unsigned int idRefreshRate = 1;
    // Samples kept in the history graphs.
    static constexpr unsigned int idHistoryLength = 2;
    static constexpr unsigned int idPixelOffsetPerRefresh = 3;

    explicit COptionsMonitorDisplay(HKEY rootKey);
    ~COptionsMonitorDisplay() override;
};
