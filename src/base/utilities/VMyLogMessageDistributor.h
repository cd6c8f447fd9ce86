#pragma once

#include "base/platform/win/WinTypes.h"
#include "base/utilities/LogMessageDistributor.h"

// The application's log-message distributor: sends each message object to its window
// under m_stcuiLogMessage, the object as wParam; the window's handler deletes it.
class CVMyLogMessageDistributor : public CVLogMessageDistributor
{
public:
    // Registered under "CVMyLogMessageDistributor::m_stcuiLogMessage" while static objects
    // are constructed, with wParam declared as an owned CVLogMessageBase.
    static const UINT m_stcuiLogMessage;

    explicit CVMyLogMessageDistributor(HWND window) : m_hWnd(window) {}

    // Tries up to 3 times, 1000 ms apart, while the window belongs to another thread and
    // its queue is full; a message that was not delivered is deleted.
    bool Distribute(CVLogMessageBase* message) override;
    CVLogMessageDistributor* Clone() const override { return new CVMyLogMessageDistributor(m_hWnd); }

    HWND GetWindow() const { return m_hWnd; }

private:
    HWND m_hWnd;
};
