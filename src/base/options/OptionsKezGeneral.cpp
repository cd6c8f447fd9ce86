#include "base/options/OptionsKezGeneral.h"

#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityLM.h"

COptionsKezGeneral::COptionsKezGeneral(HKEY rootKey)
    : COptionsRegistryBased(GetRegistryRootKeyPath() + L"\\options\\kez\\general", rootKey)
{
    AddOption<unsigned short>(idPort, L"Port", 6100);
    AddOption<std::wstring>(idKezExe, L"KezExe", g_szKezExeDefault);
}

COptionsKezGeneral::~COptionsKezGeneral() = default;

bool COptionsKezGeneral::IsKezExeDefault() const
{
    return GetOptionString(idKezExe) == g_szKezExeDefault;
}

void COptionsKezGeneral::SetKezExeDefault()
{
    SetOptionValue<std::wstring>(idKezExe, g_szKezExeDefault);
}

std::wstring COptionsKezGeneral::GetKezExeFromRegistry()
{
    CRegistryUtilityLM registry(g_szInstallationKey);
    return registry.GetString(g_szInstallationPathValueName, std::wstring(), /*reportErrors=*/true,
                              /*reportOpenErrors=*/true, /*mustNotBeEmpty=*/false);
}

std::wstring COptionsKezGeneral::GetKezExe(bool resolveDefault) const
{
    if (resolveDefault && IsKezExeDefault())
        return GetKezExeFromRegistry();
    return GetOptionString(idKezExe);
}
