#pragma once

// The computer's processor count and physical memory, in the platform's structures.

#include "base/platform/win/WinTypes.h"

#include <cstdint>
#include <optional>

struct SYSTEM_INFO
{
    WORD wProcessorArchitecture = 0;
    WORD wReserved = 0;
    DWORD dwPageSize = 0;
    LPVOID lpMinimumApplicationAddress = nullptr;
    LPVOID lpMaximumApplicationAddress = nullptr;
    DWORD_PTR dwActiveProcessorMask = 0;
    // The logical processors that this process may run on; at least 1.
    DWORD dwNumberOfProcessors = 0;
    DWORD dwProcessorType = 0;
    DWORD dwAllocationGranularity = 0;
    WORD wProcessorLevel = 0;
    WORD wProcessorRevision = 0;
};

struct MEMORYSTATUSEX
{
    // Must hold sizeof(MEMORYSTATUSEX) before the call.
    DWORD dwLength = 0;
    DWORD dwMemoryLoad = 0;
    std::uint64_t ullTotalPhys = 0;
    std::uint64_t ullAvailPhys = 0;
    std::uint64_t ullTotalPageFile = 0;
    std::uint64_t ullAvailPageFile = 0;
    std::uint64_t ullTotalVirtual = 0;
    std::uint64_t ullAvailVirtual = 0;
    std::uint64_t ullAvailExtendedVirtual = 0;
};

void GetSystemInfo(SYSTEM_INFO* info);
// FALSE (ERROR_INVALID_PARAMETER) for a null pointer or a wrong dwLength.
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);

namespace kez::win {

// Figures that stand for this computer's while set (tests); nullopt gives the real ones
// back. A processor count of 0 is taken as 1.
struct SSystemFigures
{
    std::uint32_t processors = 1;
    std::uint64_t physicalMemory = 0;
};
void SetSystemFiguresForTests(std::optional<SSystemFigures> figures);

} // namespace kez::win
