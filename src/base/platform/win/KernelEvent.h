#pragma once

#include "base/platform/win/KernelObject.h"

namespace kez::win {

// A manual-reset event stays signalled until reset and releases every waiter; an
// auto-reset event releases one wait and resets in the same step.
class KernelEvent : public KernelObject
{
public:
    KernelEvent(bool manualReset, bool initialState);

    // With KernelLock held.
    void Set();
    void Reset();

    bool IsSignalledFor(DWORD threadId) const override;
    AcquireResult Acquire(DWORD threadId) override;
    bool SignalForHandoff(DWORD threadId, DWORD& error) override;

private:
    const bool m_manualReset;
    bool m_signalled;
};

} // namespace kez::win
