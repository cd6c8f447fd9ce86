#pragma once

// Import of 2.x data: "\options\import\general".
//
// TempBaseDir is stored as g_szSystemTempPathMarker while it equals the user's temporary
// folder, so the stored setting follows that folder; the options object converts it
// when it loads the set and when it stores an edited copy.

#include "base/options/OptionsRegistryBased.h"

#include <string>

class COptionsImportGeneral : public COptionsRegistryBased
{
public:
    // Root of the log and backup files of an import.
    static constexpr unsigned int idLogBaseDir = 1;
    // Where 2.x archives are unpacked for an import.
    static constexpr unsigned int idTempBaseDir = 2;
    static constexpr unsigned int idDoAutoStartResume = 3;
    static constexpr unsigned int idKezImportExe = 4;
    // Server folder that 2.x data is imported into by default.
    static constexpr unsigned int idImportDir = 5;
    // 0 low, 5 medium, 6 high; any other stored value is handed on unchanged.
    static constexpr unsigned int idImageQuality = 6;
    static constexpr unsigned int idDoJustUseImportDir = 7;
    static constexpr unsigned int idDoWarnMeAboutImportDir = 8;
    static constexpr unsigned int idDoWarnMeAboutExpertSettings = 9;
    // The port of the analysis engine; the import engines listen on the ports above it.
    // No options page shows it.
    static constexpr unsigned int idEngineBasePort = 10;

    static constexpr wchar_t g_szSystemTempPathMarker[] = L"SystemTempPath";

    // The folder defaults are the user's temporary folder at the time of construction.
    // When it cannot be made they are its place in the cache folder, and that is
    // reported; never a folder shared with other users.
    explicit COptionsImportGeneral(HKEY rootKey);
    ~COptionsImportGeneral() override;

    // The user's private temporary folder without trailing separators; empty when none
    // can be had.
    static std::wstring GetSystemTempPath();
};
