/*
 * Answers Windows-style queries for processor count and memory on Linux, filling the caller's
 * structures from the scheduler affinity mask and sysconf. Both queries first take a copy of the
 * optional test figures, which a mutex guards, and turn to the system only when none are set. The
 * structures are reset before being filled, so a field not assigned here reads as zero or null.
 */
#include "base/platform/win/SystemInfo.h"

#include "base/platform/win/Kernel.h"

#include <mutex>
#include <thread>

#include <sched.h>
#include <unistd.h>

namespace {

std::mutex g_overrideLock;
std::optional<kez::win::SSystemFigures> g_override;

std::optional<kez::win::SSystemFigures> Override()
{
    const std::lock_guard<std::mutex> lock(g_overrideLock);
    return g_override;
}

DWORD CountProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the CPUs this process may run on, so one pinned to 2 of 16 gets 2. The fallback may
    // itself report 0, hence the final 1.
    if (::sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<DWORD>(count);
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? static_cast<DWORD>(hardware) : 1u;
}

std::uint64_t PageBytes(int name)
{
    const long pages = ::sysconf(name);
    const long page = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0)
        return 0;
    // Widened before multiplying: 4194304 pages of 4096 bytes give 17179869184, which a 32-bit
    // long could not hold.
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
}

} // namespace

void GetSystemInfo(SYSTEM_INFO* info)
{
    if (info == nullptr)
        return;
    *info = SYSTEM_INFO{};
    const long page = ::sysconf(_SC_PAGESIZE);
    info->dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096u;
    info->dwAllocationGranularity = 65536;
    const std::optional<kez::win::SSystemFigures> figures = Override();
    info->dwNumberOfProcessors = figures ? (figures->processors > 0 ? figures->processors : 1u) : CountProcessors();
    const DWORD bits = info->dwNumberOfProcessors;
    // Shifting by the full width of the type is undefined, so 64 or more processors take the
    // all-ones branch; 8 give 0xFF.
    info->dwActiveProcessorMask = bits >= sizeof(DWORD_PTR) * 8 ? ~DWORD_PTR{0} : ((DWORD_PTR{1} << bits) - 1);
}

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status)
{
    if (status == nullptr || status->dwLength != sizeof(MEMORYSTATUSEX)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Kept aside because the reset below zeroes dwLength.
    const DWORD length = status->dwLength;
    *status = MEMORYSTATUSEX{};
    status->dwLength = length;
    if (const std::optional<kez::win::SSystemFigures> figures = Override()) {
        status->ullTotalPhys = figures->physicalMemory;
        status->ullAvailPhys = figures->physicalMemory;
    } else {
        status->ullTotalPhys = PageBytes(_SC_PHYS_PAGES);
        status->ullAvailPhys = PageBytes(_SC_AVPHYS_PAGES);
    }
    // Guards the division and keeps the result within 0 to 100: 4 GiB available of 16 gives 100 -
    // 25 = 75.
    if (status->ullTotalPhys > 0 && status->ullAvailPhys <= status->ullTotalPhys)
        status->dwMemoryLoad = static_cast<DWORD>(100 - (status->ullAvailPhys * 100) / status->ullTotalPhys);
    status->ullTotalPageFile = status->ullTotalPhys;
    status->ullAvailPageFile = status->ullAvailPhys;
    status->ullTotalVirtual = std::uint64_t{1} << 47;
    status->ullAvailVirtual = status->ullTotalVirtual;
    return TRUE;
}

namespace kez::win {

void SetSystemFiguresForTests(std::optional<SSystemFigures> figures)
{
    const std::lock_guard<std::mutex> lock(g_overrideLock);
    g_override = figures;
}

} // namespace kez::win
