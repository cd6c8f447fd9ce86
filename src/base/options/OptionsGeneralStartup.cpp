/*
 * Registers the start-up switches with their value names and defaults; how they are read and
 * written is left to the base class.
 */
#include "base/options/OptionsGeneralStartup.h"

#include "base/utilities/RegistryAccess.h"

COptionsGeneralStartup::COptionsGeneralStartup(HKEY rootKey)
    : COptionsRegistryBased(GetRegistryRootKeyPath() + L"\\options\\general\\startup", rootKey)
{
    AddOption<bool>(idDoAutoOpenAllLastOpenedWindows, L"DoAutoOpenAllLastOpenedWindows", true);
    // Here and in the next two pairs the first switch starts off and its partner on, so turning on
    // the first alone leaves the "OnlyIfLastOpened" limit set.
    AddOption<bool>(idDoAutoOpenMonitorServers, L"DoAutoOpenMonitorServers", false);
    AddOption<bool>(idDoAutoOpenMonitorServersOnlyIfLastOpened, L"DoAutoOpenMonitorServersOnlyIfLastOpened", true);
    AddOption<bool>(idDoAutoOpenActiveSessions, L"DoAutoOpenActiveSessions", false);
    AddOption<bool>(idDoAutoOpenActiveSessionsOnlyIfLastOpened, L"DoAutoOpenActiveSessionsOnlyIfLastOpened", true);
    AddOption<bool>(idDoAutoOpenTerminals, L"DoAutoOpenTerminals", false);
    AddOption<bool>(idDoAutoOpenTerminalsOnlyIfLastOpened, L"DoAutoOpenTerminalsOnlyIfLastOpened", true);
}

COptionsGeneralStartup::~COptionsGeneralStartup() = default;
