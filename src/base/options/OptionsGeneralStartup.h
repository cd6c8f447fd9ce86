#pragma once

// The windows opened at start-up: "\options\general\startup". Its ids start at 101.

#include "base/options/OptionsRegistryBased.h"

class COptionsGeneralStartup : public COptionsRegistryBased
{
public:
    // When set, exactly the windows open at the last exit reopen and the others are not read.
    static constexpr unsigned int idDoAutoOpenAllLastOpenedWindows = 101;
    static constexpr unsigned int idDoAutoOpenMonitorServers = 102;
    static constexpr unsigned int idDoAutoOpenMonitorServersOnlyIfLastOpened = 103;
    static constexpr unsigned int idDoAutoOpenActiveSessions = 104;
    static constexpr unsigned int idDoAutoOpenActiveSessionsOnlyIfLastOpened = 105;
    static constexpr unsigned int idDoAutoOpenTerminals = 106;
    static constexpr unsigned int idDoAutoOpenTerminalsOnlyIfLastOpened = 107;

    explicit COptionsGeneralStartup(HKEY rootKey);
    ~COptionsGeneralStartup() override;
};
