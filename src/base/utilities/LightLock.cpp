#include "base/utilities/LightLock.h"

#include "base/platform/win/Kernel.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kSpins = 200;

void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

CVLightLock::CVLightLock()
{
    m_hEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m_hEvent)
        std::fprintf(stderr, "CVLightLock: the hand-over event cannot be created (error %u)\n",
                     static_cast<unsigned>(GetLastError()));
}

CVLightLock::~CVLightLock()
{
    if (m_hEvent)
        CloseHandle(m_hEvent);
}

void CVLightLock::Enter()
{
    // A lock held for a moment is taken by spinning while nobody waits: the event's hand-over
    // costs far more than the short sections this lock guards.
    for (int spin = 0; spin < kSpins; ++spin) {
        LONG expected = 0;
        if (m_lCount.load(std::memory_order_relaxed) == 0 &&
            m_lCount.compare_exchange_weak(expected, 1, std::memory_order_acq_rel, std::memory_order_relaxed))
            return;
        CpuRelax();
    }
    if (m_lCount.fetch_add(1, std::memory_order_acq_rel) + 1 > 1) {
        // Without the event a waiter could not be handed the lock; going on would let
        // two threads in, so a lock that could not be built ends the process here.
        if (!m_hEvent || WaitForSingleObject(m_hEvent, INFINITE) != WAIT_OBJECT_0) {
            std::fprintf(stderr, "CVLightLock: waiting for the lock failed\n");
            std::abort();
        }
    }
}

void CVLightLock::Leave()
{
    if (m_lCount.fetch_sub(1, std::memory_order_acq_rel) > 1)
        SetEvent(m_hEvent);
}
