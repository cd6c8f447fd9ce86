#pragma once

#include "base/platform/win/WinTypes.h"
#include "base/servers/VExecuteSessionThread.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class CRowKeyword;
class CVAcquireExecuteSession;

// One read of a server's keywords with their object counts on a thread of its own, with a
// session borrowed from the execute pool and given back when the read ends. The target
// window hears of the end, a cancelled one too, through one posted message and takes the
// rows on its thread. The
// loader never waits for the target, so the target may wait for the loader.
class CKeywordListLoader : public IVExecuteSessionThread
{
public:
    CKeywordListLoader(HWND target, UINT message, WPARAM loadNumber);
    // Cancels, waits for the thread and deletes the rows not taken.
    ~CKeywordListLoader() override;
    CKeywordListLoader(const CKeywordListLoader&) = delete;
    CKeywordListLoader& operator=(const CKeywordListLoader&) = delete;

    // Takes the borrowed session and starts the thread; false without session or thread.
    bool Start(std::unique_ptr<CVAcquireExecuteSession> session);
    // The rows read are dropped; the read itself ends when the server answers.
    void Cancel();
    bool IsCancelled() const { return m_bCancel.load(); }
    // Waits for the thread; on the GUI thread the wait serves pending cross-thread sends.
    void Wait();
    bool HasEnded() const;
    // The rows of an ended read that was not cancelled (the caller owns them); empty before.
    std::deque<CRowKeyword*> TakeRows();
    WPARAM GetLoadNumber() const { return m_wpLoadNumber; }

    // The pool may ask a holder to stop, as at a logout.
    bool CanStopThread() override { return true; }
    void DoStopThread() override { Cancel(); }
    void WaitForThreadEnd() override { Wait(); }

private:
    void Run();

    const HWND m_hTarget;
    const UINT m_uiMessage;
    const WPARAM m_wpLoadNumber;
    std::unique_ptr<CVAcquireExecuteSession> m_pSession;
    std::thread m_thread;
    HANDLE m_hEnded = nullptr;
    std::atomic<bool> m_bCancel{false};

    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::deque<CRowKeyword*> m_rows;
    bool m_bEnded = false;
};
