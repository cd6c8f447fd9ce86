#include "base/options/OptionsMonitorDisplay.h"

#include "base/utilities/RegistryAccess.h"

COptionsMonitorDisplay::COptionsMonitorDisplay(HKEY rootKey)
    : COptionsRegistryBased(GetRegistryRootKeyPath() + L"\\options\\monitor\\display", rootKey)
{
    AddOption<unsigned char>(idRefreshRate, L"RefreshRate", 10);
    AddOption<unsigned short>(idHistoryLength, L"HistoryLength", 200);
    AddOption<unsigned char>(idPixelOffsetPerRefresh, L"PixelOffsetPerRefresh", 1);
}

COptionsMonitorDisplay::~COptionsMonitorDisplay() = default;
