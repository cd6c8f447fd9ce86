#pragma once

// The typed side shared by every distributor: registration through the receiver interface of
// its kind, and the distribution of one record to the active receivers.

#include "base/servers/VUpdateDistributor.h"

#include <cstddef>
#include <cstdint>

template <class TReceiver, class TRecord> class TVTypedUpdateDistributor : public IVUpdateDistributor
{
public:
    using Receiver = TReceiver;
    using Record = TRecord;

    virtual bool Register(TReceiver* receiver, bool active, std::size_t* activeCount = nullptr)
    {
        return AddReceiver(receiver, active, activeCount);
    }
    virtual bool UnRegister(TReceiver* receiver, std::size_t* activeCount = nullptr)
    {
        return RemoveReceiver(receiver, activeCount);
    }
    virtual bool Activate(TReceiver* receiver, bool active, std::size_t* activeCount = nullptr)
    {
        return SetReceiverActive(receiver, active, activeCount);
    }
    virtual void NotifyReceiver(TReceiver* receiver, const TRecord& record) { receiver->OnNotification(record); }

    // Receivers are called without the lock, from a copy of the map taken first: one that
    // unregisters meanwhile may still get this record, but UnRegister on another thread
    // returns only once this walk has ended. A receiver of another interface ends the walk,
    // so later receivers get nothing.
    void Distribute(const TRecord& record)
    {
        ReceiverMap receivers;
        const std::uint64_t walk = BeginWalk(receivers);
        struct SEnd
        {
            TVTypedUpdateDistributor* self;
            std::uint64_t walk;
            ~SEnd() { self->EndWalk(walk); }
        } end{this, walk};
        for (const auto& [base, active] : receivers) {
            TReceiver* receiver = dynamic_cast<TReceiver*>(base);
            if (receiver == nullptr)
                break;
            if (active)
                NotifyReceiver(receiver, record);
        }
    }

protected:
    bool IsRegisteredImpl(TReceiver* receiver, bool* active) { return IsReceiverRegistered(receiver, active); }
};
