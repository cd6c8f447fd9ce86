#include "base/serverdata/VQZServerMessageReceiverDistributor.h"

#include "base/serverdata/ReceiverCalls.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"

CVQZServerMessageReceiverDistributor::CVQZServerMessageReceiverDistributor(const std::uint16_t& serverId,
                                                                           const DBVERSION& serverVersion)
    : CVQZServerNotificationReceiverDistributorBaseSimple(serverId, serverVersion,
                                                          kThreadNamePrefix + std::to_string(serverId))
{
}

CVQZServerMessageReceiverDistributor::~CVQZServerMessageReceiverDistributor()
{
    StopWorker();
}

bool CVQZServerMessageReceiverDistributor::GetProcessingText(const SPara&, std::wstring& text)
{
    text.clear();
    return false;
}

bool CVQZServerMessageReceiverDistributor::ProcessNotification(const SPara& item, ReceiverMap& receivers,
                                                               CKezDbServerBase*&, CVExecuteSessions*)
{
    const std::uint16_t& serverId = GetServerId();
    KezServerData::CallReceiversVisibleFirst<IVMessageReceiver>(
        receivers, [&](IVMessageReceiver& r) { r.OnMessageReceived(serverId, item); });
    return true;
}

void CVQZServerMessageReceiverDistributor::OnActivityChanged(IVUpdateDistributor* set, bool active)
{
    if (set == nullptr)
        return;
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    CKezDbServer* server = servers ? servers->GetServer(GetServerId()) : nullptr;
    if (server == nullptr)
        return;
    server->Activate(static_cast<CKezDbIMessageReceiver*>(this), active);
}

void CVQZServerMessageReceiverDistributor::OnNotification(const SPara& item)
{
    AddNotification(item);
}
