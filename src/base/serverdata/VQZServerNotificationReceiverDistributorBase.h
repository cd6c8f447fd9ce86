#pragma once

// The template of the per-server receiver-distributors. A notification travels in three
// stages: the connection-side receiver appends it to the input queue on the client
// library's thread (AddNotification); the distributor's worker thread moves each batch to
// the output queue, dropping what no receiver can want; the user-interface thread's idle
// pass takes at most one item per call (ProcessOneNotificationOnIdle), asks the receivers
// whether they want it, borrows a session when the item needs look-ups, and hands it on.
//
// The idle pass only tries the output mutex and never blocks. The mutex is re-entrant, so a
// receiver's handler may remove receivers (and so clear the output queue) while it runs.

#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/win/WinTypes.h"
#include "base/serverdata/Queue.h"
#include "base/serverdata/VQZServerNotificationReceiver.h"
#include "base/servers/VUpdateDistributor.h"
#include "base/utilities/LightLock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class CKezDbServerBase;
class CVExecuteSessions;

namespace KezServerData {

// The result codes of AcquireSessionForProcessing besides the pool's own (1: the server's
// session is busy, the item waits for the next idle pass).
constexpr std::uint32_t kResultNoServer = 1000;
constexpr std::uint32_t kResultReplicationWithoutPriority = 1001;

// The worker thread's requested stack size.
constexpr unsigned kWorkerStackSize = 2048;

// The parts of the template that do not depend on the item type.
class CVNotificationQueueThread
{
public:
    CVNotificationQueueThread(const CVNotificationQueueThread&) = delete;
    CVNotificationQueueThread& operator=(const CVNotificationQueueThread&) = delete;

protected:
    CVNotificationQueueThread() = default;
    ~CVNotificationQueueThread() = default;

    // Makes the event and starts the worker on first use; false when either fails.
    bool EnsureWorker(unsigned (*proc)(void*), void* argument);
    // Sets the stop flag, wakes the worker and joins it, then closes the handles; safe to
    // call again.
    void StopAndJoin();

    // 1 in the borrower's result code: the server's one session is busy.
    static CKezDbServerBase* AcquireSession(const std::wstring& text, std::uint16_t serverId, std::uint32_t* result);
    static void ReleaseSession(CKezDbServerBase*& session);
    static CVExecuteSessions* GetSessionPool();
    // Names the calling worker thread.
    static void NameWorkerThread(const std::string& name);
    // Restarts the user-interface thread's idle processing, which takes the output queue's
    // items: a message to the main window, since an item that arrives while the thread waits
    // for input would otherwise wait for the next key or mouse move.
    static void WakeUserInterface();

    // Written once by the worker, read by the user-interface thread.
    std::atomic<HANDLE> m_hOutputMutex{nullptr};
    std::atomic<HANDLE> m_hThread{nullptr};
    std::atomic<HANDLE> m_hWakeUp{nullptr};
    std::atomic<bool> m_bStop{false};
    // Guards the creation of the event and the thread against callbacks of several threads.
    CVLightLock m_startLock;
};

} // namespace KezServerData

template <class T>
class CVQZServerNotificationReceiverDistributorBase : protected KezServerData::CVNotificationQueueThread
{
public:
    using Item = T;
    using Receiver = IVQZServerNotificationReceiver<T>;
    using ReceiverMap = IVUpdateDistributor::ReceiverMap;

    // Creates no thread, event or mutex.
    CVQZServerNotificationReceiverDistributorBase(const std::uint16_t& serverId, const DBVERSION& serverVersion,
                                                  const std::string& threadName);
    // Stops and joins the worker; items still queued are destroyed unprocessed. Final classes
    // call StopWorker first in their own destructors, since the worker calls their
    // HasActiveReceivers.
    virtual ~CVQZServerNotificationReceiverDistributorBase();

    // Callback thread: appends a copy and wakes the worker. False while stopping, or when the
    // event or the worker cannot be made; the notification is lost then.
    bool AddNotification(const T& item);

    // The worker's procedure; 11 for a null argument.
    static unsigned WorkerThreadProc(void* distributor);

    // User-interface thread. False for server id 0 (nothing changes) and for a receiver
    // already registered (or, on removal, not registered). The first active receiver of a set
    // switches the set on at the connection; removing the last one switches it off and
    // empties the output queue, unless IsWanted says another set still needs the distributor.
    bool AddReceiver(IVUpdateDistributor* set, IVUpdateReceiver* receiver, bool active,
                     std::size_t* activeCount = nullptr);
    bool RemoveReceiver(IVUpdateDistributor* set, IVUpdateReceiver* receiver, std::size_t* activeCount = nullptr);

    // User-interface thread: handles at most one item. True asks to be called again (the
    // mutex was busy or items remain).
    bool ProcessOneNotificationOnIdle(unsigned idleCount);

    // A session of the server from the application's execute pool, lent under the text, or
    // null with the code: 1000 no connected server, 1001 a replication server without
    // priority 0x800, else the pool's.
    CKezDbServerBase* AcquireSessionForProcessing(const std::wstring& text, std::uint32_t* result);

    // The receiver set the item belongs to, copied; false, with receivers empty, when none.
    virtual bool GetReceivers(const T& item, ReceiverMap& receivers) = 0;
    // Whether the item may go to the output queue.
    virtual bool HasActiveReceivers(const T& item) = 0;
    // Whether another set of the distributor still needs it while set has no active receiver.
    virtual bool IsWanted(IVUpdateDistributor* set) = 0;
    // Empties text, then names the look-ups the item needs; true when a session is needed.
    virtual bool GetProcessingText(const T& item, std::wstring& text) = 0;
    // Completes the item with look-ups on the session (null when none was borrowed) and calls
    // the active receivers of the copy. May give the session back early, which nulls it.
    virtual bool ProcessNotification(const T& item, ReceiverMap& receivers, CKezDbServerBase*& session,
                                     CVExecuteSessions* pool) = 0;
    // Switches the connection-side receiver for the set on or off at the server connection.
    virtual void OnActivityChanged(IVUpdateDistributor* set, bool active) = 0;

    const std::uint16_t& GetServerId() const noexcept { return m_nServerId; }
    const DBVERSION& GetServerVersion() const noexcept { return m_serverVersion; }
    const std::string& GetThreadName() const noexcept { return m_strThreadName; }
    bool HasWorkerThread() const noexcept { return m_hThread != nullptr; }
    std::size_t GetInputQueueSize();
    // Waits for the output mutex; not for the idle pass.
    std::size_t GetOutputQueueSize();

protected:
    void StopWorker() { StopAndJoin(); }

private:
    void WorkerLoop();
    // Takes the output mutex; false when the item could not be queued.
    bool AppendToOutput(const T& item);

    KezUtilities::Queue<T> m_inputQueue;
    CVLightLock m_inputLock;
    KezUtilities::Queue<T> m_outputQueue;
    const std::string m_strThreadName;
    const std::uint16_t m_nServerId;
    const DBVERSION m_serverVersion;
};

// The distributors with a single receiver set, which is the IVUpdateDistributor base.
// R is the connection-side receiver interface the final class implements.
template <class T, class R>
class CVQZServerNotificationReceiverDistributorBaseSimple : public CVQZServerNotificationReceiverDistributorBase<T>,
                                                            public R,
                                                            public IVUpdateDistributor
{
public:
    using Base = CVQZServerNotificationReceiverDistributorBase<T>;
    using typename Base::ReceiverMap;

    CVQZServerNotificationReceiverDistributorBaseSimple(const std::uint16_t& serverId, const DBVERSION& serverVersion,
                                                        const std::string& threadName)
        : Base(serverId, serverVersion, threadName)
    {
    }
    // The worker is joined before the receiver set goes.
    ~CVQZServerNotificationReceiverDistributorBaseSimple() override { Base::StopWorker(); }

    using Base::AddReceiver;
    using Base::RemoveReceiver;
    using IVUpdateDistributor::AddReceiver;
    using IVUpdateDistributor::GetReceivers;
    using IVUpdateDistributor::RemoveReceiver;

    // The distributor's one receiver set.
    IVUpdateDistributor* GetReceiverSet() noexcept { return this; }
    bool GetReceivers(const T& item, ReceiverMap& receivers) override
    {
        IVUpdateDistributor::GetReceivers(receivers);
        return true;
    }
    bool HasActiveReceivers(const T& item) override { return GetNumberOfActiveReceivers() != 0; }
    bool IsWanted(IVUpdateDistributor* set) override { return false; }
};

#include "base/serverdata/VQZServerNotificationReceiverDistributorBase.inl"
