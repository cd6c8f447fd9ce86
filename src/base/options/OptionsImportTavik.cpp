#include "base/options/OptionsImportTavik.h"

#include "base/platform/singles/ApplicationName.h"
#include "base/platform/singles/OSPath.h"
#include "base/utilities/RegistryAccess.h"

COptionsImportTavik::COptionsImportTavik(HKEY rootKey)
    : COptionsRegistryBased(GetRegistryRootKeyPath() + L"\\options\\import\\tavik", rootKey)
{
    AddOption<std::wstring>(idLogBaseDir, L"LogBaseDir", GetDefaultLogBaseDir());
    AddOption<std::wstring>(idHost, L"Host", std::wstring());
    AddOption<std::wstring>(idProtocol, L"Protocol", g_szDefaultProtocol);
    AddOption<std::wstring>(idService, L"Service", g_szDefaultService);
    AddOption<unsigned int>(idPort, L"Port", g_nDefaultPort);
    AddOption<std::wstring>(idUser, L"User", std::wstring());
    AddOption<std::wstring>(idPwd, L"Pwd", std::wstring());
    AddOption<std::wstring>(idConnString, L"ConnString", std::wstring());
    AddOption<bool>(idUseConnString, L"UseConnString", false);
}

COptionsImportTavik::~COptionsImportTavik() = default;

std::wstring COptionsImportTavik::GetDefaultLogBaseDir()
{
    KezSingles::OSPath* path = KezSingles::Get_WindowsPath();
    path->SetAppName(GetApplicationName(false), std::wstring());
    return PickLogBaseDir(path->Get_LOCALAPPDATA(), path->Get_APPDATA());
}

std::wstring COptionsImportTavik::PickLogBaseDir(const std::wstring& localFolder, const std::wstring& roamingFolder)
{
    return localFolder.empty() ? roamingFolder : localFolder;
}
