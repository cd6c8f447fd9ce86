#include "base/utilities/OSVersionInfo.h"

#include "base/utilities/LightLock.h"

#include <atomic>

namespace {

CVLightLock& ClassLock()
{
    static CVLightLock lock;
    return lock;
}

std::atomic<CVOSVersionInfo::VersionQuery> g_query{&CVOSVersionInfo::QuerySystemVersion};

} // namespace

CVOSVersionInfo::CVOSVersionInfo()
{
    Read();
}

BOOL CVOSVersionInfo::QuerySystemVersion(OSVERSIONINFOEXW* record)
{
    if (!record ||
        (record->dwOSVersionInfoSize != kOSVersionInfoExSize && record->dwOSVersionInfoSize != kOSVersionInfoSize))
        return FALSE;
    const DWORD size = record->dwOSVersionInfoSize;
    *record = OSVERSIONINFOEXW{};
    record->dwOSVersionInfoSize = size;
    record->dwMajorVersion = 10;
    record->dwMinorVersion = 0;
    record->dwBuildNumber = 0;
    record->dwPlatformId = VER_PLATFORM_WIN32_NT;
    if (size == kOSVersionInfoExSize)
        record->wProductType = VER_NT_WORKSTATION;
    return TRUE;
}

CVOSVersionInfo::VersionQuery CVOSVersionInfo::SetVersionQuery(VersionQuery query)
{
    return g_query.exchange(query ? query : &QuerySystemVersion);
}

void CVOSVersionInfo::Read()
{
    CVLightLockGuard guard(ClassLock());
    const VersionQuery query = g_query.load();

    OSVERSIONINFOEXW record{};
    record.dwOSVersionInfoSize = kOSVersionInfoExSize;
    if (query(&record)) {
        m_record = record;
        m_bExtendedRead = true;
        m_bRead = true;
        return;
    }

    record = OSVERSIONINFOEXW{};
    record.dwOSVersionInfoSize = kOSVersionInfoSize;
    if (query(&record)) {
        if (m_bExtendedRead) {
            record.wServicePackMajor = m_record.wServicePackMajor;
            record.wServicePackMinor = m_record.wServicePackMinor;
            record.wSuiteMask = m_record.wSuiteMask;
            record.wProductType = m_record.wProductType;
        }
        m_record = record;
        m_bRead = true;
        return;
    }

    if (!m_bExtendedRead && !m_bRead) {
        m_record = OSVERSIONINFOEXW{};
        m_record.dwMajorVersion = 4;
        m_record.dwMinorVersion = 0;
        m_record.dwBuildNumber = 0;
        m_record.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    }
}
