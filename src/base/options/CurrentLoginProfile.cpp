#include "base/options/CurrentLoginProfile.h"

#include "base/utilities/LightLock.h"

#include <atomic>

namespace {

CVLightLock& ProfileNameLock()
{
    static CVLightLock lock;
    return lock;
}

std::wstring& ProfileName()
{
    static std::wstring name;
    return name;
}

std::atomic<bool> g_bProfileChanged{false};

} // namespace

bool GetCurrentLoginProfileName(std::wstring& name)
{
    CVLightLockGuard guard(ProfileNameLock());
    name = ProfileName();
    return !name.empty();
}

void SetCurrentLoginProfileName(const std::wstring& name)
{
    CVLightLockGuard guard(ProfileNameLock());
    ProfileName() = name;
}

bool IsCurrentLoginProfileChanged()
{
    return g_bProfileChanged.load();
}

void SetCurrentLoginProfileChanged(bool changed)
{
    g_bProfileChanged.store(changed);
}
