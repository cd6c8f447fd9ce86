#pragma once

// How the Tavik import wizard reaches the Tavik database and where it writes its logs:
// "\options\import\tavik". The set only keeps the values; the wizard validates them.
//
// Pwd and ConnString hold secrets in the console's encrypted stored form (SealSecret); the
// wizard writes Pwd and never reads it back, and opens ConnString when it loads.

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
    // The ODBC driver of the separate fields' connection text.
    static constexpr unsigned int idDriver = 10;

    static constexpr wchar_t g_szDefaultProtocol[] = L"TCP";
    static constexpr wchar_t g_szDefaultService[] = L"DADAZUV";
    static constexpr unsigned int g_nDefaultPort = 1521;
    static constexpr wchar_t g_szDefaultDriver[] = L"Oracle";

    // LogBaseDir defaults to the console's per-user local data folder (see
    // GetDefaultLogBaseDir) as it is at the time of construction.
    explicit COptionsImportTavik(HKEY rootKey);
    ~COptionsImportTavik() override;

    // The local data folder of the console's display name, or its roaming (configuration)
    // folder when no local one can be had; both end with '/'.
    static std::wstring GetDefaultLogBaseDir();
    // The choice itself: local unless it is empty.
    static std::wstring PickLogBaseDir(const std::wstring& localFolder, const std::wstring& roamingFolder);

    // The stored form of a secret of any length: one encrypted password form after another,
    // each holding a marker byte and up to 65 bytes of the UTF-8 text (never cut inside a
    // character). An empty text stays empty. Empty, with false, when no key can be had.
    static std::wstring SealSecret(const std::wstring& text, bool* sealed = nullptr);
    // The text of a sealed value. False, with an empty text, for a value this user's key
    // does not open or that is not in the sealed form; an empty value opens as empty.
    static bool OpenSecret(const std::wstring& stored, std::wstring& text);
};
