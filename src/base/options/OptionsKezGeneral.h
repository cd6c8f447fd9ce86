#pragma once

// The graphics renderer: "\options\kez\general". KezExe holds the renderer program, or
// the placeholder g_szKezExeDefault for the path the renderer's installation recorded
// in the local machine's tree.
//
// The path is only stored and handed on here; whoever runs the renderer starts it from
// an argument vector, never through a shell.

#include "base/options/OptionsRegistryBased.h"

#include <string>

class COptionsKezGeneral : public COptionsRegistryBased
{
public:
    // TCP port of the renderer's text protocol.
    static constexpr unsigned int idPort = 1;
    static constexpr unsigned int idKezExe = 2;

    static constexpr wchar_t g_szKezExeDefault[] = L"[default]";
    // The renderer's installation entry below HKEY_LOCAL_MACHINE; the brackets belong to
    // the key name.
    static constexpr wchar_t g_szInstallationKey[] = L"SOFTWARE\\[talmo]\\kez3";
    static constexpr wchar_t g_szInstallationPathValueName[] = L"Path";

    explicit COptionsKezGeneral(HKEY rootKey);
    ~COptionsKezGeneral() override;

    // Case-sensitive: "[Default]" is a program name like any other.
    bool IsKezExeDefault() const;
    // In memory only.
    void SetKezExeDefault();
    // The installation entry's path; empty, after the registry accessor's error box, when
    // it cannot be read.
    static std::wstring GetKezExeFromRegistry();
    // With resolveDefault, the placeholder is replaced by the installation entry's path;
    // otherwise the stored text, the placeholder included.
    std::wstring GetKezExe(bool resolveDefault) const;
};
