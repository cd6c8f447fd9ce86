/*
 * Keeps one flag that Set raises and Reset lowers; Acquire also lowers it for an auto-reset event.
 */
#include "base/platform/win/KernelEvent.h"

namespace kez::win {

KernelEvent::KernelEvent(bool manualReset, bool initialState)
    : KernelObject(ObjectKind::Event), m_manualReset(manualReset), m_signalled(initialState)
{
}

void KernelEvent::Set()
{
    m_signalled = true;
    WakeWaiters();
}

void KernelEvent::Reset()
{
    m_signalled = false;
}

bool KernelEvent::IsSignalledFor(DWORD threadId) const
{
    return m_signalled;
}

AcquireResult KernelEvent::Acquire(DWORD threadId)
{
    if (!m_manualReset)
        m_signalled = false;
    return AcquireResult::Acquired;
}

bool KernelEvent::SignalForHandoff(DWORD threadId, DWORD& error)
{
    // An event has no owner, so threadId and error go unused and this cannot fail.
    Set();
    return true;
}

} // namespace kez::win
