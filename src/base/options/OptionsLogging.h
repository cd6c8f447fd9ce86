#pragma once

// The events log: "\options\logging\general".

#include "base/options/OptionsRegistryBased.h"

class COptionsLogging : public COptionsRegistryBased
{
public:
    // Folder of the events log (and of the difference log); empty writes no events log.
    static constexpr unsigned int idLogDir = 1;
    // File name of the events log; empty means g_szDefaultLogFile.
    static constexpr unsigned int idLogFile = 2;
    static constexpr unsigned int idWriteLog = 3;
    // Kept and written with the set; nothing reads them.
    static constexpr unsigned int idLoggingMode = 4;
    static constexpr unsigned int idMaxEntries = 5;

    static constexpr wchar_t g_szDefaultLogFile[] = L"Kez QZ Manager - Events.log";

    // LogDir defaults to the "LogFiles" folder of the per-user data folder, created when
    // missing, or the empty text when it cannot be.
    explicit COptionsLogging(HKEY rootKey);
    ~COptionsLogging() override;
};
