#pragma once

#include "base/platform/win/Kernel.h"
#include "base/platform/win/WinTypes.h"
#include "base/utilities/LightLock.h"

#include <string>
#include <vector>

class CVThreadWaitOnHandles;

// Gives an object a thread of its own that waits, in one call, on a list of kernel handles
// and calls the object back when one is signalled. The list changes only on that thread:
// other threads send commands, which it carries out between two waits while the sender is
// blocked. Index 0 of the list is the thread's stop event, index 1 the command event.
class CVWaitOnHandles
{
public:
    // Result codes of the base; derived classes use eResultFirstOwn and above.
    enum EResult : DWORD
    {
        eResultOk = 0,
        eResultNotInitialised = 2,
        eResultStopRequested = 3,
        eResultNotRunning = 4,
        eResultFirstOwn = 5,
    };

    static constexpr WORD m_stcwFirstWatchedIndex = 2;
    // Both events of the object count, so at most 60 handles are watched.
    static constexpr WORD m_stcwMaxHandles = 62;

    explicit CVWaitOnHandles(const std::string& strThreadName);
    CVWaitOnHandles(const CVWaitOnHandles&) = delete;
    CVWaitOnHandles& operator=(const CVWaitOnHandles&) = delete;
    virtual ~CVWaitOnHandles();

    bool Start();
    bool Stop();
    bool IsRunning() const;

    // The outcome of the last command.
    DWORD GetResult() const { return m_dwResult; }

protected:
    // On the starting thread, before the waiting thread starts; false cancels the start.
    virtual bool OnStart();
    // After the waiting thread was stopped through Stop.
    virtual void OnStopped();
    // On the waiting thread: carries out m_dwCommand and writes m_dwResult (0 on entry).
    virtual void OnCommand() = 0;
    // On the waiting thread, for a signalled watched handle; false ends the waiting thread.
    virtual bool OnHandleSignaled(WORD wIndex);

    // After the command's arguments and m_dwCommand are stored: runs the command on the
    // waiting thread and answers whether the result is 0. Never from the waiting thread.
    bool ExecuteCommand();

    // For the waiting thread (or while it does not run).
    bool AddHandle(HANDLE hHandle);
    bool RemoveHandle(HANDLE hHandle);
    const std::vector<HANDLE>& GetHandles() const { return m_vecHandles; }
    void ClearHandles() { m_vecHandles.clear(); }

    DWORD m_dwCommand = 0;
    DWORD m_dwResult = eResultOk;

private:
    friend class CVThreadWaitOnHandles;

    bool IsInitialised() const;

    HANDLE m_hCommandEvent = nullptr;
    HANDLE m_hDoneEvent = nullptr;
    CVLightLock m_CommandLock;
    CVThreadWaitOnHandles* m_pThread = nullptr;
    std::vector<HANDLE> m_vecHandles;
};
