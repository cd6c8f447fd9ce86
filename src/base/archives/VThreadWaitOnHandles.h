#pragma once

#include "base/utilities/VThread.h"

#include <string>

class CVWaitOnHandles;

// The waiting thread of a CVWaitOnHandles: waits on the owner's whole handle list and
// hands commands and signalled handles to the owner.
class CVThreadWaitOnHandles : public CVThread<CVThreadDataEmpty, CVThreadStopper<void*>, CVThreadManager>
{
public:
    // Exit codes besides a failed wait's system error code.
    enum EExitCode : DWORD
    {
        eExitNormal = 0,
        eExitIndexVanished = 2,
        eExitRefused = 3,
        eExitUnexpectedWait = 4,
    };

    CVThreadWaitOnHandles(CVWaitOnHandles* pOwner, const std::string& strName);
    ~CVThreadWaitOnHandles() override;

    DWORD DoProcessing() override;
    bool CanDeleteItself() override { return true; }

    HANDLE GetStopEvent() const { return m_stopper.GetEvent(); }

private:
    // Hands every signalled watched handle from the last index down to the one above
    // wAbove to the owner; false (with the exit code set) ends the thread.
    bool DispatchSignaledHandles(DWORD dwAbove, DWORD& dwResult);
    // Gives one index to the owner; false (with the exit code set) ends the thread.
    bool DispatchIndex(DWORD dwIndex, DWORD& dwResult);
    void RequestOwnStop() { RequestStop(); }

    CVWaitOnHandles* const m_pOwner;
};
