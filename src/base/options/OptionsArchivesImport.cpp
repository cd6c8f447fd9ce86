#include "base/options/OptionsArchivesImport.h"

#include "base/utilities/RegistryAccess.h"

COptionsArchivesImport::COptionsArchivesImport(HKEY rootKey)
    : COptionsRegistryBased(GetRegistryRootKeyPath() + L"\\options\\archives\\import", rootKey)
{
    AddOption<int>(idDefaultImportMode, L"DefaultImportMode", g_nImportModeRebuildOriginalStructure);
    AddOption<int>(idDefaultOverwriteMode, L"DefaultOverwriteMode", g_nOverwriteModeOverwrite);
    AddOption<bool>(idDefaultOverwriteByName, L"DefaultOverwriteByName", false);
    AddOption<bool>(idDefaultForceLinkNameCreation, L"DefaultForceLinkNameCreation", true);
    AddOption<bool>(idDefaultTryContinueAfterError, L"DefaultTryContinueAfterError", false);
    AddOption<bool>(idDefaultKeepOldNames, L"DefaultKeepOldNames", false);
    AddOption<bool>(idDefaultKeepCreateDate, L"DefaultKeepCreateDate", true);
    AddOption<bool>(idDefaultKeepModifyDate, L"DefaultKeepModifyDate", true);
    AddOption<bool>(idDefaultKeepFileOwner, L"DefaultKeepFileOwner", true);
    AddOption<bool>(idDefaultKeepAccessRights, L"DefaultKeepAccessRights", true);
    AddOption<bool>(idDefaultImportAddOns, L"DefaultImportAddOns", true);
    AddOption<bool>(idDefaultImportKeywords, L"DefaultImportKeywords", true);
}

COptionsArchivesImport::~COptionsArchivesImport() = default;

const wchar_t* COptionsArchivesImport::GetImportModeText(int importMode)
{
    switch (importMode) {
    case g_nImportModeCopyToTargetFolderOnly:
        return L"Copy to target folder only";
    case g_nImportModeRebuildOriginalStructure:
        return L"Rebuild original structure";
    case g_nImportModeRebuildStructureUnderTargetFolder:
        return L"Rebuild structure under target folder";
    default:
        return g_szUnknownMode;
    }
}

const wchar_t* COptionsArchivesImport::GetOverwriteModeText(int overwriteMode)
{
    switch (overwriteMode) {
    case g_nOverwriteModeOverwrite:
        return L"Overwrite";
    case g_nOverwriteModeDuplicate:
        return L"Duplicate";
    case g_nOverwriteModeSkip:
        return L"Skip";
    case g_nOverwriteModeInteractive:
        return L"Interactive";
    default:
        return g_szUnknownMode;
    }
}
