#pragma once

class IVUpdateDistributor;

// Base of every receiver of a connection's notifications. The back reference names the
// distributor the receiver is registered with; the destructor does not unregister, so an
// owner unregisters its receiver before it destroys it.
class IVUpdateReceiver
{
public:
    IVUpdateReceiver() = default;
    IVUpdateReceiver(const IVUpdateReceiver&) = delete;
    IVUpdateReceiver& operator=(const IVUpdateReceiver&) = delete;
    virtual ~IVUpdateReceiver() = default;

    IVUpdateDistributor* GetDistributor() const noexcept { return m_pDistributor; }

private:
    friend class IVUpdateDistributor;
    // Written under the distributor's lock.
    IVUpdateDistributor* m_pDistributor = nullptr;
};
