#pragma once

// The own receivers of a cache over a server table (alerts, applications, add-on template
// groups and templates): views that want its row additions, changes and deletions. Each cache
// class offers a change to one receiver through its Notify operations, which ask the
// receiver's filter for that kind of change first.

#include "base/servers/VUpdateDistributor.h"

#include <cstdint>

class CRow;
class CVRowBaseForPrimaryKey;

class CVQZServerDataUpdateInDBEngineDistributor : public IVUpdateDistributor
{
public:
    ~CVQZServerDataUpdateInDBEngineDistributor() override = default;

    virtual void NotifyUpdated(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                               const CVRowBaseForPrimaryKey& key, const CRow& fullRow, std::uint32_t columnId) = 0;
    virtual void NotifyDeleted(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                               const CVRowBaseForPrimaryKey& key, const CRow& fullRow) = 0;
    virtual void NotifyAdded(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CRow& fullRow) = 0;

    // Each active receiver of a copy of the set, in the set's order, without a lock held.
    void DistributeAdded(const std::uint16_t& serverId, const CRow& fullRow);
    void DistributeDeleted(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key, const CRow& fullRow);
    void DistributeUpdated(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key, const CRow& fullRow,
                           std::uint32_t columnId);
};
