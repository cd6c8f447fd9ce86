#include "base/serverdata/VQZServerDataChangedUsersEtcDistributor.h"

void CVQZServerDataChangedUsersEtcDistributor::DistributeAdded(const std::uint16_t& serverId, const CRow& loadedRow)
{
    ReceiverMap receivers;
    GetReceivers(receivers);
    for (const auto& [receiver, active] : receivers) {
        if (active)
            NotifyAdded(receiver, serverId, loadedRow);
    }
}

void CVQZServerDataChangedUsersEtcDistributor::DistributeDeleted(const std::uint16_t& serverId,
                                                                 const CVRowBaseForPrimaryKey& key,
                                                                 const CVRowBaseForData* removed)
{
    ReceiverMap receivers;
    GetReceivers(receivers);
    for (const auto& [receiver, active] : receivers) {
        if (active)
            NotifyDeleted(receiver, serverId, key, removed);
    }
}

void CVQZServerDataChangedUsersEtcDistributor::DistributeUpdated(const std::uint16_t& serverId,
                                                                 const CVRowBaseForPrimaryKey& key,
                                                                 const CRow& loadedRow, const std::set<int>& changed)
{
    ReceiverMap receivers;
    GetReceivers(receivers);
    for (const auto& [receiver, active] : receivers) {
        if (active)
            NotifyUpdated(receiver, serverId, key, loadedRow, changed);
    }
}
