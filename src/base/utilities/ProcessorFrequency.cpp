/*
 * Keeps the counter frequency in a global atomic that the constructor fills, outside the object,
 * so that it outlives the singleton.
 */
#include "base/utilities/ProcessorFrequency.h"

#include "base/platform/win/Kernel.h"

#include <atomic>

namespace {

std::atomic<LONGLONG> g_llFrequency{0};

} // namespace

CProcessorFrequency::CProcessorFrequency()
{
    LARGE_INTEGER frequency{};
    // A failed query stores 1, which keeps divisions by the frequency valid.
    g_llFrequency.store(QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0 ? frequency.QuadPart : 1);
}

LONGLONG CProcessorFrequency::GetFrequency()
{
    GetInstance();
    return g_llFrequency.load();
}

LONGLONG CProcessorFrequency::GetFrequencyValue()
{
    return g_llFrequency.load();
}

bool CProcessorFrequency::ReadCounter(LONGLONG& ticks)
{
    const DWORD_PTR previous = SetThreadAffinityMask(GetCurrentThread(), 1);
    LARGE_INTEGER counter{};
    const BOOL ok = QueryPerformanceCounter(&counter);
    // A previous mask of 0 means pinning failed, so there is nothing to restore.
    if (previous != 0)
        SetThreadAffinityMask(GetCurrentThread(), previous);
    if (!ok)
        return false;
    ticks = counter.QuadPart;
    return true;
}
