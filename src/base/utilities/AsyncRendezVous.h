#pragma once

#include "base/utilities/SyncRendezVous.h"

#include <atomic>

namespace RendezVous {

// A rendezvous whose wait runs on a helper thread, which posts a message to a window when
// the group is done: wParam 1 when all ended, 0 when the time-out expired; lParam the
// message parameter given at construction. The window and the message may be changed
// between runs, by the owner's thread while no helper runs.
class CAsyncRendezVous : public CSyncRendezVous
{
public:
    CAsyncRendezVous(UINT uMessage, HWND hWnd, LPARAM lParam);
    // Sets the stop event and waits for the helper before anything it reads goes away.
    ~CAsyncRendezVous() override;

    // Starts the workers and the helper "CAsyncRendezVousHelperThread", and returns true
    // at once. A helper of an earlier call is waited for first.
    bool WaitForAllThreads(DWORD dwTimeoutMs) override;

    // The window may be given once it exists; a window gone by then gets no message.
    void SetWindow(HWND hWnd) { m_hWnd = hWnd; }
    HWND GetWindow() const { return m_hWnd; }
    void SetMessage(UINT uMessage) { m_uMessage = uMessage; }
    UINT GetMessage() const { return m_uMessage; }
    // Waits until the helper of the last start has posted and ended.
    void WaitForHelper() { DeleteHelper(); }
    CBaseThread* GetHelper() const { return m_pHelper; }

private:
    static unsigned HelperProc(void* pRecord);
    void DeleteHelper();

    std::atomic<HWND> m_hWnd;
    UINT m_uMessage;
    const LPARAM m_lParam;
    DWORD m_dwTimeoutMs = INFINITE;
    CBaseThread* m_pHelper = nullptr;
};

} // namespace RendezVous
