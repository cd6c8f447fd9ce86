/*
 * Registers the renderer's port and program, and turns the stored program text into a path on
 * request. The placeholder is kept as stored and resolved at each call, so a renderer installed
 * later at another place is found without a change to the options.
 */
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
    // The accessor's own reports are switched off here, so that the results below can decide which
    // failures are shown.
    const std::wstring path = registry.GetString(g_szInstallationPathValueName, std::wstring(), /*reportErrors=*/false,
                                                 /*reportOpenErrors=*/false, /*mustNotBeEmpty=*/false);
    // No installation entry means no renderer is installed, which the callers say in their own
    // words; any other failure to read it is reported.
    const LONG open = registry.GetOpenResult();
    const LONG read = registry.GetLastResult();
    // The read result counts only once the key has opened. A missing key and a missing value are
    // both silent, while a denied access is shown.
    const bool missing = open == ERROR_FILE_NOT_FOUND || (open == ERROR_SUCCESS && read == ERROR_FILE_NOT_FOUND);
    if (!missing && (open != ERROR_SUCCESS || read != ERROR_SUCCESS))
        registry.DisplayError();
    return path;
}

std::wstring COptionsKezGeneral::GetKezExe(bool resolveDefault) const
{
    if (resolveDefault && IsKezExeDefault())
        return GetKezExeFromRegistry();
    return GetOptionString(idKezExe);
}
