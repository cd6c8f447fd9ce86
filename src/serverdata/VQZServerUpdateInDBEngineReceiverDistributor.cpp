#include "serverdata/VQZServerUpdateInDBEngineReceiverDistributor.h"

const CUUID g_uuidUnknownFolder("FFFFFFFF-FFFF-FFFF-FFFFFFFFFFFFFFFF");

CVQZServerUpdateInDBEngineReceiverDistributor::CVQZServerUpdateInDBEngineReceiverDistributor(
    const std::uint16_t& serverId, const DBVERSION& serverVersion)
    : CVQZServerNotificationReceiverDistributorBaseSimple(serverId, serverVersion,
                                                          kThreadNamePrefix + std::to_string(serverId))
{
}

CVQZServerUpdateInDBEngineReceiverDistributor::~CVQZServerUpdateInDBEngineReceiverDistributor()
{
    StopWorker();
}
