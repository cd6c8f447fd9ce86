#include "base/serverdata/ServerReceivers.h"

#include "base/serverdata/VQZServerData.h"
#include "base/serverdata/VQZServersData.h"

namespace KezServerData {

namespace {

// Calls use with the distributor and set of the server's data; false when there is none.
template <class Use> bool WithSet(EReceiverSet which, const unsigned short* serverId, Use use)
{
    CVQZServersData* registry = GetServersData();
    if (registry == nullptr || serverId == nullptr)
        return false;
    CVQZServerData* data = registry->GetServerData(*serverId);
    if (data == nullptr || data == registry->GetServerData(0))
        return false;
    switch (which) {
    case EReceiverSet::UpdateInDBEngine:
        return use(data->m_UpdateInDBEngineDistributor, data->m_UpdateInDBEngineDistributor.GetReceiverSet());
    case EReceiverSet::UserChanged:
        return use(data->m_ChangedUsersEtcDistributor, data->m_ChangedUsersEtcDistributor.GetUsersSet());
    case EReceiverSet::GroupChanged:
        return use(data->m_ChangedUsersEtcDistributor, data->m_ChangedUsersEtcDistributor.GetGroupsSet());
    case EReceiverSet::KeywChanged:
        return use(data->m_ChangedUsersEtcDistributor, data->m_ChangedUsersEtcDistributor.GetKeywordsSet());
    case EReceiverSet::TypeChanged:
        return use(data->m_ChangedUsersEtcDistributor, data->m_ChangedUsersEtcDistributor.GetTypesSet());
    case EReceiverSet::Message:
        return use(data->m_MessageDistributor, data->m_MessageDistributor.GetReceiverSet());
    }
    return false;
}

} // namespace

bool AddReceiver(EReceiverSet set, const unsigned short* serverId, IVUpdateReceiver* receiver, bool active,
                 std::size_t* activeCount, bool checkRegistered)
{
    return WithSet(set, serverId, [&](auto& distributor, IVUpdateDistributor* receivers) {
        if (checkRegistered && receivers->IsReceiverRegistered(receiver))
            return true;
        return distributor.AddReceiver(receivers, receiver, active, activeCount);
    });
}

bool RemoveReceiver(EReceiverSet set, const unsigned short* serverId, IVUpdateReceiver* receiver,
                    std::size_t* activeCount)
{
    return WithSet(set, serverId, [&](auto& distributor, IVUpdateDistributor* receivers) {
        return distributor.RemoveReceiver(receivers, receiver, activeCount);
    });
}

} // namespace KezServerData
