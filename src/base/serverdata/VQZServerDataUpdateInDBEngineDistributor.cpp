#include "base/serverdata/VQZServerDataUpdateInDBEngineDistributor.h"

void CVQZServerDataUpdateInDBEngineDistributor::DistributeAdded(const std::uint16_t& serverId, const CRow& fullRow)
{
    ReceiverMap receivers;
    GetReceivers(receivers);
    for (const auto& [receiver, active] : receivers) {
        if (active)
            NotifyAdded(receiver, serverId, fullRow);
    }
}

void CVQZServerDataUpdateInDBEngineDistributor::DistributeDeleted(const std::uint16_t& serverId,
                                                                  const CVRowBaseForPrimaryKey& key,
                                                                  const CRow& fullRow)
{
    ReceiverMap receivers;
    GetReceivers(receivers);
    for (const auto& [receiver, active] : receivers) {
        if (active)
            NotifyDeleted(receiver, serverId, key, fullRow);
    }
}

void CVQZServerDataUpdateInDBEngineDistributor::DistributeUpdated(const std::uint16_t& serverId,
                                                                  const CVRowBaseForPrimaryKey& key,
                                                                  const CRow& fullRow, std::uint32_t columnId)
{
    ReceiverMap receivers;
    GetReceivers(receivers);
    for (const auto& [receiver, active] : receivers) {
        if (active)
            NotifyUpdated(receiver, serverId, key, fullRow, columnId);
    }
}
