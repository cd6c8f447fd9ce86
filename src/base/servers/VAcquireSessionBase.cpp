/*
 * Resolves server ids through the CKezDbServers singleton, asking it anew each time.
 */
#include "base/servers/VAcquireSessionBase.h"

#include "base/servers/KezDbServers.h"

CKezDbServer* CVAcquireSessionBase::FindServer(std::uint16_t serverId)
{
    return CKezDbServers::GetInstance()->GetServer(serverId);
}
