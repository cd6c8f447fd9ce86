#pragma once

// Member definitions of CVQZServerNotificationReceiverDistributorBase<T>.

#include "base/platform/win/Kernel.h"

#include <utility>

template <class T>
CVQZServerNotificationReceiverDistributorBase<T>::CVQZServerNotificationReceiverDistributorBase(
    const std::uint16_t& serverId, const DBVERSION& serverVersion, const std::string& threadName)
    : m_strThreadName(threadName), m_nServerId(serverId), m_serverVersion(serverVersion)
{
}

template <class T> CVQZServerNotificationReceiverDistributorBase<T>::~CVQZServerNotificationReceiverDistributorBase()
{
    StopAndJoin();
}

template <class T> bool CVQZServerNotificationReceiverDistributorBase<T>::AddNotification(const T& item)
{
    if (m_bStop.load())
        return false;
    if (!EnsureWorker(&WorkerThreadProc, this))
        return false;
    CVLightLockGuard guard(m_inputLock);
    m_inputQueue.Append(item);
    SetEvent(m_hWakeUp);
    return true;
}

template <class T> unsigned CVQZServerNotificationReceiverDistributorBase<T>::WorkerThreadProc(void* distributor)
{
    if (distributor == nullptr)
        return 11;
    auto* self = static_cast<CVQZServerNotificationReceiverDistributorBase<T>*>(distributor);
    self->WorkerLoop();
    return 0;
}

template <class T> void CVQZServerNotificationReceiverDistributorBase<T>::WorkerLoop()
{
    NameWorkerThread(m_strThreadName);
    while (!m_bStop.load()) {
        if (WaitForSingleObject(m_hWakeUp, INFINITE) != WAIT_OBJECT_0)
            continue;
        if (m_bStop.load())
            return;
        KezUtilities::Queue<T> batch;
        {
            CVLightLockGuard guard(m_inputLock);
            batch.Swap(m_inputQueue);
            ResetEvent(m_hWakeUp);
        }
        // An item nobody can want is dropped alone; the items after it still go on.
        bool appended = false;
        while (!batch.IsEmpty() && !m_bStop.load()) {
            if (HasActiveReceivers(batch.Front()))
                appended = AppendToOutput(batch.Front()) || appended;
            batch.Pop();
        }
        if (appended)
            WakeUserInterface();
    }
}

template <class T> bool CVQZServerNotificationReceiverDistributorBase<T>::AppendToOutput(const T& item)
{
    if (m_hOutputMutex == nullptr) {
        // Created owned, so the first append needs no wait.
        HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
        if (mutex == nullptr)
            return false;
        m_hOutputMutex = mutex;
        m_outputQueue.Append(item);
        ReleaseMutex(mutex);
        return true;
    }
    const DWORD wait = WaitForSingleObject(m_hOutputMutex, INFINITE);
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED_0)
        return false;
    m_outputQueue.Append(item);
    ReleaseMutex(m_hOutputMutex);
    return true;
}

template <class T>
bool CVQZServerNotificationReceiverDistributorBase<T>::AddReceiver(IVUpdateDistributor* set, IVUpdateReceiver* receiver,
                                                                   bool active, std::size_t* activeCount)
{
    if (m_nServerId == 0 || set == nullptr)
        return false;
    std::size_t count = 0;
    const bool added = set->AddReceiver(receiver, active, &count);
    if (receiver != nullptr && activeCount != nullptr)
        *activeCount = count;
    if (!added)
        return false;
    if (count == 1)
        OnActivityChanged(set, true);
    return true;
}

template <class T>
bool CVQZServerNotificationReceiverDistributorBase<T>::RemoveReceiver(IVUpdateDistributor* set,
                                                                      IVUpdateReceiver* receiver,
                                                                      std::size_t* activeCount)
{
    if (m_nServerId == 0 || set == nullptr)
        return false;
    std::size_t count = 0;
    const bool removed = set->RemoveReceiver(receiver, &count);
    if (activeCount != nullptr)
        *activeCount = count;
    if (!removed)
        return false;
    if (count != 0 || IsWanted(set))
        return true;
    OnActivityChanged(set, false);
    if (m_hOutputMutex != nullptr) {
        const DWORD wait = WaitForSingleObject(m_hOutputMutex, INFINITE);
        if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED_0) {
            m_outputQueue.Clear();
            ReleaseMutex(m_hOutputMutex);
        }
    }
    return true;
}

template <class T> bool CVQZServerNotificationReceiverDistributorBase<T>::ProcessOneNotificationOnIdle(unsigned)
{
    if (m_bStop.load() || m_hOutputMutex == nullptr)
        return false;
    const DWORD wait = WaitForSingleObject(m_hOutputMutex, 0);
    if (wait == WAIT_TIMEOUT)
        return true;
    if (wait == WAIT_ABANDONED_0)
        ReleaseMutex(m_hOutputMutex);
    if (wait != WAIT_OBJECT_0)
        return false;

    // Drops the front item and answers whether more wait.
    auto drop = [this]() {
        if (!m_outputQueue.IsEmpty())
            m_outputQueue.Pop();
        const bool more = !m_outputQueue.IsEmpty();
        ReleaseMutex(m_hOutputMutex);
        return more;
    };

    if (m_outputQueue.IsEmpty()) {
        ReleaseMutex(m_hOutputMutex);
        return false;
    }
    const T& front = m_outputQueue.Front();
    ReceiverMap receivers;
    if (!GetReceivers(front, receivers) || receivers.empty())
        return drop();
    bool wanted = false;
    for (auto& [base, active] : receivers) {
        if (!active)
            continue;
        auto* receiver = dynamic_cast<Receiver*>(base);
        if (receiver == nullptr)
            return drop();
        if (receiver->OnNotification(m_nServerId, front))
            wanted = true;
        else
            active = false;
    }
    if (!wanted)
        return drop();

    CKezDbServerBase* session = nullptr;
    std::wstring text;
    if (GetProcessingText(front, text)) {
        std::uint32_t result = 0;
        session = AcquireSessionForProcessing(text, &result);
        if (session == nullptr) {
            if (result != 1)
                m_outputQueue.Pop();
            const bool more = !m_outputQueue.IsEmpty();
            ReleaseMutex(m_hOutputMutex);
            return more;
        }
    }

    T item(std::move(m_outputQueue.Front()));
    m_outputQueue.Pop();
    const bool more = !m_outputQueue.IsEmpty();
    ProcessNotification(item, receivers, session, GetSessionPool());
    ReleaseMutex(m_hOutputMutex);
    if (session != nullptr)
        ReleaseSession(session);
    return more;
}

template <class T>
CKezDbServerBase* CVQZServerNotificationReceiverDistributorBase<T>::AcquireSessionForProcessing(
    const std::wstring& text, std::uint32_t* result)
{
    return AcquireSession(text, m_nServerId, result);
}

template <class T> std::size_t CVQZServerNotificationReceiverDistributorBase<T>::GetInputQueueSize()
{
    CVLightLockGuard guard(m_inputLock);
    return m_inputQueue.Size();
}

template <class T> std::size_t CVQZServerNotificationReceiverDistributorBase<T>::GetOutputQueueSize()
{
    if (m_hOutputMutex == nullptr)
        return 0;
    const DWORD wait = WaitForSingleObject(m_hOutputMutex, INFINITE);
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED_0)
        return 0;
    const std::size_t size = m_outputQueue.Size();
    ReleaseMutex(m_hOutputMutex);
    return size;
}
