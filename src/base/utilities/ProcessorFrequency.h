#pragma once

#include "base/platform/win/WinTypes.h"
#include "base/utilities/Singleton.h"

// The performance-counter frequency in ticks per second. The process-wide value is 0
// before the singleton exists and never 0 afterwards: 1 means no high-resolution
// counter, so users check for a value above 1 before they rely on the counter.
class CProcessorFrequency : public kez::utils::TSingleton<CProcessorFrequency, 5, CProcessorFrequency>
{
public:
    CProcessorFrequency();
    ~CProcessorFrequency() override = default;

    // The frequency, creating the singleton first when needed.
    static LONGLONG GetFrequency();
    // The process-wide value as it is (0 before the singleton was created); stays
    // readable after the singleton was destroyed.
    static LONGLONG GetFrequencyValue();

    // Reads the counter with the calling thread pinned to the first processor, the
    // previous affinity restored afterwards; false when the counter cannot be read.
    static bool ReadCounter(LONGLONG& ticks);
};
