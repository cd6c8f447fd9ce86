#pragma once

// Base of every distributor: the registered receivers, each with its active flag, ordered
// by address. Every operation holds the lock only while it reads or changes the map, so a
// receiver may register or unregister receivers (itself too) while it is being notified.
// A receiver once removed is called by no walk of BeginWalk's after RemoveReceiver returns, so
// that it may be destroyed then: RemoveReceiver waits for the walks other threads began before
// it; a walk on its own thread (a receiver that removes itself or another) it does not wait for.

#include "base/servers/VUpdateReceiver.h"
#include "base/utilities/LightLock.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

class IVUpdateDistributor
{
public:
    using ReceiverMap = std::map<IVUpdateReceiver*, bool>;

    IVUpdateDistributor() = default;
    IVUpdateDistributor(const IVUpdateDistributor&) = delete;
    IVUpdateDistributor& operator=(const IVUpdateDistributor&) = delete;
    virtual ~IVUpdateDistributor() = default;

    // Inserts a receiver not yet present; the active count is reported also when nothing was
    // inserted. False for null (then nothing is reported) and for one already present.
    bool AddReceiver(IVUpdateReceiver* receiver, bool active, std::size_t* activeCount = nullptr);
    bool RemoveReceiver(IVUpdateReceiver* receiver, std::size_t* activeCount = nullptr);
    // The flag is reported only for a receiver that is present.
    bool IsReceiverRegistered(IVUpdateReceiver* receiver, bool* active = nullptr);
    // True only when the flag changed; the count is reported in every case.
    bool SetReceiverActive(IVUpdateReceiver* receiver, bool active, std::size_t* activeCount = nullptr);
    std::size_t GetNumberOfReceivers();
    std::size_t GetNumberOfActiveReceivers();
    // Replaces receivers by a copy of the map.
    bool GetReceivers(ReceiverMap& receivers);

protected:
    // A walk over the receivers: the copy of the map it calls, and its number for EndWalk.
    std::uint64_t BeginWalk(ReceiverMap& receivers);
    void EndWalk(std::uint64_t walk);

private:
    // Held before m_lock: the walks under way, each with its thread, by number.
    std::mutex m_walkMutex;
    std::condition_variable m_walkEnded;
    std::map<std::uint64_t, std::thread::id> m_walks;
    std::uint64_t m_nextWalk = 1;
    ReceiverMap m_receivers;
    std::size_t m_activeCount = 0;
    CVLightLock m_lock;
};
