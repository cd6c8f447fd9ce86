#pragma once

// Warning and emergency thresholds of the server monitor: "\options\monitor\warnings".
// Each pair (1/2, 3/4, 5/6) is valid when both values are among the values the
// monitor-warnings page offers and the warning comes before the emergency: a higher
// free-space percentage, a lower memory-use percentage.

#include "base/options/OptionsRegistryBased.h"

class COptionsMonitorWarnings : public COptionsRegistryBased
{
public:
    // Percent of the disk size that is free.
    static constexpr unsigned int idDiskFreePercentageWarning = 1;
    static constexpr unsigned int idDiskFreePercentageEmergency = 2;
    // Percent of the server's own free-space limit.
    static constexpr unsigned int idDiskNearLimitWarning = 3;
    static constexpr unsigned int idDiskNearLimitEmergency = 4;
    // Percent of the server's memory in use.
    static constexpr unsigned int idMemoryUsedPercentageWarning = 5;
    static constexpr unsigned int idMemoryUsedPercentageEmergency = 6;

    explicit COptionsMonitorWarnings(HKEY rootKey);
    ~COptionsMonitorWarnings() override;

    // Puts every invalid pair back to its defaults, both values even when only one is
    // invalid, and then writes the whole set; true when it wrote. Takes the set's lock
    // for the write only.
    bool CorrectValues();
};
