#include "serverdata/VQZServerMessageReceiverDistributor.h"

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
