/*
 * Paces the check thread against the window: each passed wait uses up one signal, so at most one
 * report is outstanding.
 */
#include "gui/monitor/checkserver/threads/CheckServerDialogLink.h"

#include "base/platform/win/Kernel.h"

std::atomic<std::uint32_t> CCheckServerHandShake::s_uiWaits{0};

CCheckServerHandShake::CCheckServerHandShake() : m_hEvent(CreateEventW(nullptr, FALSE, TRUE, nullptr)) {}

CCheckServerHandShake::~CCheckServerHandShake()
{
    Close();
}

void CCheckServerHandShake::Signal()
{
    if (m_hEvent != nullptr)
        SetEvent(m_hEvent);
}

bool CCheckServerHandShake::Wait(HANDLE stopEvent)
{
    if (m_hEvent == nullptr)
        return false;
    // fetch_add gives the old count, hence the + 1: after 90 earlier waits this one is number 91
    // and sleeps. The stop event is not watched during the sleep.
    const std::uint32_t count = s_uiWaits.fetch_add(1) + 1;
    if (count % kPauseEvery == 0)
        Sleep(kPauseMs);
    if (stopEvent == nullptr)
        return WaitForSingleObject(m_hEvent, INFINITE) == WAIT_OBJECT_0;
    // The stop comes first, so that a stop and an answer at once end the wait as a stop.
    const HANDLE objects[2] = {stopEvent, m_hEvent};
    // Index 1 is the window's answer; a stop or a failed wait gives false.
    return WaitForMultipleObjects(2, objects, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
}

void CCheckServerHandShake::Close()
{
    if (m_hEvent != nullptr)
        CloseHandle(m_hEvent);
    m_hEvent = nullptr;
}

std::uint32_t CCheckServerHandShake::GetWaitCount() noexcept
{
    return s_uiWaits.load();
}
