#pragma once

#include "base/platform/win/Kernel.h"
#include "base/platform/win/WinTypes.h"

#include <atomic>

// How a CVThread learns of a stop request. Each kind has Set (request the stop), Reset
// (before a start; false refuses the start) and IsSet, and says whether the destructor of
// a running thread object always calls Stop.
template <class T> class CVThreadStopper;

// A flag.
template <> class CVThreadStopper<bool>
{
public:
    static constexpr bool kAlwaysStopOnDestruction = false;

    void Set() { m_bStop = true; }
    bool Reset()
    {
        m_bStop = false;
        return true;
    }
    bool IsSet() const { return m_bStop; }

private:
    std::atomic<bool> m_bStop{false};
};

// A manual-reset event that the body can wait on together with its own objects. The
// derived class's constructor creates it (Create); it is closed with the stopper unless
// closed before.
template <> class CVThreadStopper<void*>
{
public:
    static constexpr bool kAlwaysStopOnDestruction = false;

    CVThreadStopper() = default;
    ~CVThreadStopper() { Close(); }
    CVThreadStopper(const CVThreadStopper&) = delete;
    CVThreadStopper& operator=(const CVThreadStopper&) = delete;

    bool Create()
    {
        if (m_hEvent == nullptr)
            m_hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        return m_hEvent != nullptr;
    }
    void Close()
    {
        if (m_hEvent != nullptr)
            CloseHandle(m_hEvent);
        m_hEvent = nullptr;
    }
    HANDLE GetEvent() const { return m_hEvent; }

    void Set()
    {
        if (m_hEvent != nullptr)
            SetEvent(m_hEvent);
    }
    bool Reset() { return m_hEvent != nullptr && ResetEvent(m_hEvent) != FALSE; }
    bool IsSet() const { return m_hEvent != nullptr && WaitForSingleObject(m_hEvent, 0) == WAIT_OBJECT_0; }

private:
    HANDLE m_hEvent = nullptr;
};
