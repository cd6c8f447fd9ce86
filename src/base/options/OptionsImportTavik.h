#pragma once

// How the Tavik import wizard reaches the Tavik database and where it writes its logs:
// "\options\import\tavik". The set only keeps the values; the wizard validates them.
//
// Pwd holds whatever stored form the wizard hands over (never read back into its
// connect page); the set itself neither protects nor reveals it.

#include "base/options/OptionsRegistryBased.h"

#include <string>

class COptionsImportTavik : public COptionsRegistryBased
{
public:
    // The wizard writes its logs to this folder followed by "LogFiles/".
    static constexpr unsigned int idLogBaseDir = 1;
    static constexpr unsigned int idHost = 2;
    static constexpr unsigned int idProtocol = 3;
    static constexpr unsigned int idService = 4;
    static constexpr unsigned int idPort = 5;
    static constexpr unsigned int idUser = 6;
    static constexpr unsigned int idPwd = 7;
    static constexpr unsigned int idConnString = 8;
    // True: the wizard connects with ConnString instead of the separate fields.
    static constexpr unsigned int idUseConnString = 9;

    static constexpr wchar_t g_szDefaultProtocol[] = L"TCP";
    static constexpr wchar_t g_szDefaultService[] = L"DADAZUV";
    static constexpr unsigned int g_nDefaultPort = 1521;

    // LogBaseDir defaults to the console's per-user local data folder (see
    // GetDefaultLogBaseDir) as it is at the time of construction.
    explicit COptionsImportTavik(HKEY rootKey);
    ~COptionsImportTavik() override;

    // The local data folder of the console's display name, or its roaming (configuration)
    // folder when no local one can be had; both end with '/'.
    static std::wstring GetDefaultLogBaseDir();
    // The choice itself: local unless it is empty.
    static std::wstring PickLogBaseDir(const std::wstring& localFolder, const std::wstring& roamingFolder);
};
