#include "base/options/OptionsImportGeneral.h"

#include "base/platform/singles/KnownFolders.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/TextConversion.h"

COptionsImportGeneral::COptionsImportGeneral(HKEY rootKey)
    : COptionsRegistryBased(GetRegistryRootKeyPath() + L"\\options\\import\\general", rootKey)
{
    std::wstring tempPath = GetSystemTempPath();
    if (tempPath.empty()) {
        // Never a shared folder: others could plant names where an import unpacks. The
        // private folder's place is kept, so a later import tries to make it again.
        tempPath = kez::utils::FromUtf8(KezSingles::GetCachePrivateTempFolder().string());
        const std::wstring message = L"The private temporary folder \"" + tempPath + L"\" cannot be made.";
        KEZ_REPORT_ERROR(KezDebug::eGeneralError, message.c_str(), true);
    }
    AddOption<std::wstring>(idLogBaseDir, L"LogBaseDir", tempPath);
    AddOption<std::wstring>(idTempBaseDir, L"TempBaseDir", tempPath);
    AddOption<bool>(idDoAutoStartResume, L"DoAutoStartResume", true);
    AddOption<std::wstring>(idKezImportExe, L"KezImportExe", std::wstring());
    AddOption<std::wstring>(idImportDir, L"ImportDir", L"Kez_2x");
    AddOption<int>(idImageQuality, L"ImageQuality", 0);
    AddOption<bool>(idDoJustUseImportDir, L"DoJustUseImportDir", false);
    AddOption<bool>(idDoWarnMeAboutImportDir, L"DoWarnMeAboutImportDir", true);
    AddOption<bool>(idDoWarnMeAboutExpertSettings, L"DoWarnMeAboutExpertSettings", true);
    AddOption<unsigned int>(idEngineBasePort, L"EngineBasePort", 7000);
}

COptionsImportGeneral::~COptionsImportGeneral() = default;

std::wstring COptionsImportGeneral::GetSystemTempPath()
{
    // The shared system folder is not used: other users could plant names in it.
    std::wstring path = kez::utils::FromUtf8(KezSingles::GetPrivateTempFolder().string());
    while (!path.empty() && (path.back() == L'/' || path.back() == L'\\'))
        path.pop_back();
    return path;
}
