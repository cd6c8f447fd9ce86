#pragma once

#include "base/platform/win/WinTypes.h"
#include "base/utilities/Singleton.h"

// The operating system's extended version record. The two sizes are the platform's
// record sizes, which callers put into dwOSVersionInfoSize to choose the form.
struct OSVERSIONINFOEXW
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};

constexpr DWORD kOSVersionInfoExSize = 284;
constexpr DWORD kOSVersionInfoSize = 276;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;

// The operating system's version, read once. This system reports 10.0, so every
// "version 6 or later" branch of the console takes its modern path.
class CVOSVersionInfo : public kez::utils::TSingleton<CVOSVersionInfo, 5, CVOSVersionInfo>
{
public:
    // Fills the record for the size it names; FALSE when it cannot.
    using VersionQuery = BOOL (*)(OSVERSIONINFOEXW* record);

    CVOSVersionInfo();
    ~CVOSVersionInfo() override = default;

    const OSVERSIONINFOEXW& GetRecord() const { return m_record; }
    DWORD GetMajorVersion() const { return m_record.dwMajorVersion; }
    DWORD GetMinorVersion() const { return m_record.dwMinorVersion; }
    bool IsExtendedRecordRead() const { return m_bExtendedRead; }
    bool IsRecordRead() const { return m_bRead; }

    // The system's answer: major 10, minor 0, build 0, NT platform, workstation.
    static BOOL QuerySystemVersion(OSVERSIONINFOEXW* record);
    // Replaces the query the constructor uses; returns the previous one.
    static VersionQuery SetVersionQuery(VersionQuery query);

private:
    void Read();

    OSVERSIONINFOEXW m_record{};
    bool m_bExtendedRead = false;
    bool m_bRead = false;
};
