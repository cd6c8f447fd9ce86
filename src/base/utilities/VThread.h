#pragma once

#include "base/platform/win/Kernel.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/VThreadBase.h"
#include "base/utilities/VThreadManager.h"
#include "base/utilities/VThreadStopper.h"

#include <string>

// The data part of nearly every thread: nothing.
struct CVThreadDataEmpty
{
};

// A thread object with a stopper (CVThreadStopper<bool>, <void*> or <ACE_SOCK_Stream>),
// a data part and a light lock for the derived class's own shared state.
template <class Data, class Stopper, class Manager = CVThreadManager> class CVThread : public CVThreadBase
{
public:
    CVThread(Manager* pManager, int iPriorityLevel, DWORD dwStackSize, const std::string& strName, bool bCreatePauseAck,
             bool bSelfDeleting)
        : CVThreadBase(pManager, iPriorityLevel, dwStackSize, strName, bCreatePauseAck, bSelfDeleting)
    {
    }

    // A running thread without manager that does not delete itself is asked to stop
    // (reason 1) and waited for up to 300000 ms. Derived classes whose body uses their
    // own members stop it in their own destructor first.
    ~CVThread() override
    {
        if (GetManager() == nullptr && !IsSelfDeleting() && IsRunning()) {
            Sleep(0);
            if (Stopper::kAlwaysStopOnDestruction || !IsStopRequested(nullptr))
                Stop(nullptr, 1);
            WaitForSingleObject(GetThreadHandle(), 300000);
        }
    }

    bool Stop(DWORD* pdwExitCode, BYTE byReason) override
    {
        if (pdwExitCode != nullptr)
            *pdwExitCode = 0;
        m_byStopReason = byReason;
        if (GetThreadHandle() == nullptr)
            return true;
        RequestStop();
        OnStopRequested();
        if (GetManager() != nullptr)
            return true;
        const DWORD dwTimeoutMs = GetStopTimeoutMs();
        if (dwTimeoutMs == 0)
            return true;
        if (WaitForSingleObject(GetThreadHandle(), dwTimeoutMs) == WAIT_TIMEOUT) {
            OnStopTimedOut();
            return false;
        }
        if (pdwExitCode != nullptr)
            GetExitCodeThread(GetThreadHandle(), pdwExitCode);
        return true;
    }

    bool IsStopRequested(BYTE* pbyReason) override
    {
        if (!m_stopper.IsSet())
            return false;
        if (pbyReason != nullptr)
            *pbyReason = m_byStopReason;
        return true;
    }

    bool PrepareStart() override
    {
        m_byStopReason = 0;
        if (!m_stopper.Reset())
            return false;
        return CanStart();
    }

    Manager* GetTypedManager() const { return static_cast<Manager*>(GetManager()); }

protected:
    void SetStopper() override { m_stopper.Set(); }

    CVLightLock m_lock;
    Data m_data;
    Stopper m_stopper;
};
