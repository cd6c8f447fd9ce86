#include "servers/VAcquireSessionBase.h"

#include "servers/KezDbServers.h"

CKezDbServer* CVAcquireSessionBase::FindServer(std::uint16_t serverId)
{
    return CKezDbServers::GetInstance()->GetServer(serverId);
}
