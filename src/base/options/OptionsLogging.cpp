/*
 * Registers the events log settings; the default folder is looked up, and created if need be, each
 * time a set is constructed, not when it is loaded.
 */
#include "base/options/OptionsLogging.h"

#include "base/utilities/LocalFolders.h"
#include "base/utilities/RegistryAccess.h"

namespace {

std::wstring DefaultLogDir()
{
    std::wstring folder;
    // Clearing guarantees the empty text on failure, whatever the call left in the variable.
    if (!GetLogFilesFolder(folder))
        folder.clear();
    return folder;
}

} // namespace

COptionsLogging::COptionsLogging(HKEY rootKey)
    : COptionsRegistryBased(GetRegistryRootKeyPath() + L"\\options\\logging\\general", rootKey)
{
    AddOption<std::wstring>(idLogDir, L"LogDir", DefaultLogDir());
    AddOption<std::wstring>(idLogFile, L"LogFile", g_szDefaultLogFile);
    AddOption<bool>(idWriteLog, L"WriteLog", true);
    AddOption<unsigned int>(idLoggingMode, L"LoggingMode", 15);
    AddOption<unsigned int>(idMaxEntries, L"MaxEntries", 2000);
}

COptionsLogging::~COptionsLogging() = default;
