#pragma once

// Defaults of archive imports: "\options\archives\import", with the import and
// overwrite modes and the texts every window shows for them.

#include "base/options/OptionsRegistryBased.h"

class COptionsArchivesImport : public COptionsRegistryBased
{
public:
    static constexpr unsigned int idDefaultImportMode = 1;
    static constexpr unsigned int idDefaultOverwriteMode = 2;
    static constexpr unsigned int idDefaultOverwriteByName = 3;
    static constexpr unsigned int idDefaultForceLinkNameCreation = 4;
    static constexpr unsigned int idDefaultTryContinueAfterError = 5;
    static constexpr unsigned int idDefaultKeepOldNames = 6;
    static constexpr unsigned int idDefaultKeepCreateDate = 7;
    static constexpr unsigned int idDefaultKeepModifyDate = 8;
    static constexpr unsigned int idDefaultKeepFileOwner = 9;
    static constexpr unsigned int idDefaultKeepAccessRights = 10;
    static constexpr unsigned int idDefaultImportAddOns = 11;
    static constexpr unsigned int idDefaultImportKeywords = 12;

    static constexpr int g_nImportModeCopyToTargetFolderOnly = 1;
    static constexpr int g_nImportModeRebuildOriginalStructure = 2;
    static constexpr int g_nImportModeRebuildStructureUnderTargetFolder = 3;

    static constexpr int g_nOverwriteModeOverwrite = 1;
    static constexpr int g_nOverwriteModeDuplicate = 2;
    static constexpr int g_nOverwriteModeSkip = 3;
    static constexpr int g_nOverwriteModeInteractive = 4;

    static constexpr wchar_t g_szUnknownMode[] = L"Unknown";

    explicit COptionsArchivesImport(HKEY rootKey);
    ~COptionsArchivesImport() override;

    // g_szUnknownMode for a value that is no mode.
    static const wchar_t* GetImportModeText(int importMode);
    static const wchar_t* GetOverwriteModeText(int overwriteMode);
};
