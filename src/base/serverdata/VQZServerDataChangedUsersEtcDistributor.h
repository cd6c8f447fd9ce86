#pragma once

// The own receivers of a users, groups, keywords or types cache: windows that want its
// additions, deletions and changed columns. Each cache class offers a change to one receiver
// through its Notify operations, which ask the receiver's filters first.

#include "base/servers/VUpdateDistributor.h"

#include <cstdint>
#include <set>

class CRow;
class CVRowBaseForData;
class CVRowBaseForPrimaryKey;

class CVQZServerDataChangedUsersEtcDistributor : public IVUpdateDistributor
{
public:
    ~CVQZServerDataChangedUsersEtcDistributor() override = default;

    // changed: the column numbers of the loaded row (3 name, 4 active, 5 rights, 6 full name,
    // 7 group id) whose cached value changed.
    virtual void NotifyUpdated(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                               const CVRowBaseForPrimaryKey& key, const CRow& loadedRow,
                               const std::set<int>& changed) = 0;
    virtual void NotifyDeleted(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                               const CVRowBaseForPrimaryKey& key, const CVRowBaseForData* removed) = 0;
    virtual void NotifyAdded(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CRow& loadedRow) = 0;

    void DistributeAdded(const std::uint16_t& serverId, const CRow& loadedRow);
    void DistributeDeleted(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                           const CVRowBaseForData* removed);
    void DistributeUpdated(const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key, const CRow& loadedRow,
                           const std::set<int>& changed);
};
