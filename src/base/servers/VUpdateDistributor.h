#pragma once

// Base of every distributor: the registered receivers, each with its active flag, ordered
// by address. Every operation holds the lock only while it reads or changes the map, so a
// receiver may register or unregister receivers (itself too) while it is being notified.

#include "base/servers/VUpdateReceiver.h"
#include "base/utilities/LightLock.h"

#include <cstddef>
#include <map>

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

private:
    ReceiverMap m_receivers;
    std::size_t m_activeCount = 0;
    CVLightLock m_lock;
};
