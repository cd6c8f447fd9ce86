#include "base/options/OptionsMonitorWarnings.h"

#include "base/utilities/RegistryAccess.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr unsigned char g_nDiskFreeWarningDefault = 10;
constexpr unsigned char g_nDiskFreeEmergencyDefault = 5;
constexpr unsigned short g_nDiskNearLimitWarningDefault = 150;
constexpr unsigned short g_nDiskNearLimitEmergencyDefault = 125;
constexpr unsigned char g_nMemoryUsedWarningDefault = 90;
constexpr unsigned char g_nMemoryUsedEmergencyDefault = 95;

template <class T> bool IsOneOf(T value, std::initializer_list<T> allowed)
{
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

} // namespace

COptionsMonitorWarnings::COptionsMonitorWarnings(HKEY rootKey)
    : COptionsRegistryBased(GetRegistryRootKeyPath() + L"\\options\\monitor\\warnings", rootKey)
{
    AddOption<unsigned char>(idDiskFreePercentageWarning, L"DiskFreePercentageWarning", g_nDiskFreeWarningDefault);
    AddOption<unsigned char>(idDiskFreePercentageEmergency, L"DiskFreePercentageEmergency",
                             g_nDiskFreeEmergencyDefault);
    AddOption<unsigned short>(idDiskNearLimitWarning, L"DiskNearLimitWarning", g_nDiskNearLimitWarningDefault);
    AddOption<unsigned short>(idDiskNearLimitEmergency, L"DiskNearLimitEmergency", g_nDiskNearLimitEmergencyDefault);
    AddOption<unsigned char>(idMemoryUsedPercentageWarning, L"MemoryUsedPercentageWarning",
                             g_nMemoryUsedWarningDefault);
    AddOption<unsigned char>(idMemoryUsedPercentageEmergency, L"MemoryUsedPercentageEmergency",
                             g_nMemoryUsedEmergencyDefault);
}

COptionsMonitorWarnings::~COptionsMonitorWarnings() = default;

bool COptionsMonitorWarnings::CorrectValues()
{
    using UC = unsigned char;
    using US = unsigned short;
    bool corrected = false;

    const UC diskFreeWarning = GetValue<UC>(idDiskFreePercentageWarning);
    const UC diskFreeEmergency = GetValue<UC>(idDiskFreePercentageEmergency);
    if (!IsOneOf<UC>(diskFreeWarning, {10, 20, 30, 40, 50}) || !IsOneOf<UC>(diskFreeEmergency, {5, 10, 20, 30, 40}) ||
        diskFreeWarning <= diskFreeEmergency) {
        SetOptionValue<UC>(idDiskFreePercentageWarning, g_nDiskFreeWarningDefault);
        SetOptionValue<UC>(idDiskFreePercentageEmergency, g_nDiskFreeEmergencyDefault);
        corrected = true;
    }

    const US nearLimitWarning = GetValue<US>(idDiskNearLimitWarning);
    const US nearLimitEmergency = GetValue<US>(idDiskNearLimitEmergency);
    if (!IsOneOf<US>(nearLimitWarning, {125, 150, 250, 500, 750}) ||
        !IsOneOf<US>(nearLimitEmergency, {110, 125, 150, 250, 500}) || nearLimitWarning <= nearLimitEmergency) {
        SetOptionValue<US>(idDiskNearLimitWarning, g_nDiskNearLimitWarningDefault);
        SetOptionValue<US>(idDiskNearLimitEmergency, g_nDiskNearLimitEmergencyDefault);
        corrected = true;
    }

    const UC memoryWarning = GetValue<UC>(idMemoryUsedPercentageWarning);
    const UC memoryEmergency = GetValue<UC>(idMemoryUsedPercentageEmergency);
    if (!IsOneOf<UC>(memoryWarning, {50, 60, 70, 80, 85, 90}) ||
        !IsOneOf<UC>(memoryEmergency, {60, 70, 80, 85, 90, 95}) || memoryWarning >= memoryEmergency) {
        SetOptionValue<UC>(idMemoryUsedPercentageWarning, g_nMemoryUsedWarningDefault);
        SetOptionValue<UC>(idMemoryUsedPercentageEmergency, g_nMemoryUsedEmergencyDefault);
        corrected = true;
    }

    if (corrected)
        LockAndWrite(nullptr);
    return corrected;
}
