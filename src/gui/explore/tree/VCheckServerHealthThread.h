#pragma once

// The per-server health check: a named thread that asks the server's health once a period
// (the first time at once) and posts each result to a window as
// CVCheckServerHealthThread::m_stcuiMessage. The thread only posts; stopping wakes it at
// once, and the owner joins it.

#include "base/options/DynamicCastEnabler.h"
#include "base/platform/win/WinTypes.h"
#include "gui/explore/tree/ExploreTreeSeams.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kez::explore {

// What a check asks of the server. The default answers healthy.
class IServerHealthCheck
{
public:
    virtual ~IServerHealthCheck() = default;
    // One of CVCheckServerHealthThread's health states; any thread.
    virtual int CheckServerHealth(std::uint16_t serverId) = 0;
};
IServerHealthCheck* SetServerHealthCheck(IServerHealthCheck* p);
IServerHealthCheck& GetServerHealthCheck();

} // namespace kez::explore

class CVCheckServerHealthThread
{
public:
    enum EHealthState
    {
        eNotDetermined = -1,
        eHealthy = 0,
        eWarning = 1,
        eAlarm = 2,
    };

    // The object in wParam; lParam says which kind (kCheckDone for SMessageCheckDone).
    // The receiving window deletes it.
    struct SMessage : public CDynamicCastEnabler
    {
    };
    struct SMessageCheckDone : public SMessage
    {
        std::uint16_t usServerId = 0;
        int iHealthState = eNotDetermined;
    };
    static constexpr LPARAM kCheckDone = 1;
    static const UINT m_stcuiMessage;

    static constexpr DWORD kPeriodMs = 60000;

    CVCheckServerHealthThread(std::uint16_t serverId, HWND receiver, DWORD periodMs = kPeriodMs,
                              DWORD firstDelayMs = 0);
    CVCheckServerHealthThread(const CVCheckServerHealthThread&) = delete;
    CVCheckServerHealthThread& operator=(const CVCheckServerHealthThread&) = delete;
    // Stops and joins a thread still running.
    ~CVCheckServerHealthThread();

    // False when already started or the thread could not be created.
    bool Start();
    // Asks the thread to end; does not wait.
    void Stop();
    // Waits for the thread's end; at once when it never ran.
    void WaitForThreadEnd();

    std::uint16_t GetServerId() const { return m_usServerId; }
    const std::string& GetName() const { return m_strName; }
    bool IsRunning() const { return m_thread.joinable(); }

private:
    void Run();

    const std::uint16_t m_usServerId;
    const HWND m_hReceiver;
    const DWORD m_dwPeriodMs;
    const DWORD m_dwFirstDelayMs;
    const std::string m_strName;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bStop = false;
    std::thread m_thread;
};

// The tree's set of health threads: at most one per server, owned by the set.
class CVCheckServerHealthThreads : public kez::explore::ITreeHealthThreads
{
public:
    CVCheckServerHealthThreads() = default;
    ~CVCheckServerHealthThreads() override;

    bool Start(std::uint16_t serverId, HWND treeWindow) override;
    bool StopAndRemove(std::uint16_t serverId) override;

    // Asks the server's thread to end without waiting; false when there is none.
    bool Stop(std::uint16_t serverId);
    // Waits for the server's thread, then removes and deletes it; false when there is none.
    bool Remove(std::uint16_t serverId);
    bool Contains(std::uint16_t serverId) const { return m_threads.count(serverId) != 0; }

private:
    std::map<std::uint16_t, std::unique_ptr<CVCheckServerHealthThread>> m_threads;
};
