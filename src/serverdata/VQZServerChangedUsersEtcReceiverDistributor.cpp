/*
 * Turns the flags of a change record into an operation and lets each kind of receiver decide
 * whether it wants it. The OnNotification methods differ only in whether they accept logins and
 * logouts, which the user receiver alone does. The distributor names its worker thread after the
 * server id and stops it on destruction.
 */
#include "serverdata/VQZServerChangedUsersEtcReceiverDistributor.h"

CVQZServerChangedUsersEtcReceiverDistributor::CVQZServerChangedUsersEtcReceiverDistributor(
    const std::uint16_t& serverId, const DBVERSION& serverVersion)
    : CVQZServerNotificationReceiverDistributorBase(serverId, serverVersion,
                                                    kThreadNamePrefix + std::to_string(serverId))
{
}

CVQZServerChangedUsersEtcReceiverDistributor::~CVQZServerChangedUsersEtcReceiverDistributor()
{
    // Stopped while this object is still whole, because after this body the derived part is gone.
    StopWorker();
}

// Compares the whole flags value, so anything but exactly one of the five constants is refused. A
// refused login still writes op while unknown flags leave it alone, so op counts only when the
// answer is true.
bool GetChangedUsersEtcOperation(const SVChangedUsersEtc& item, bool withLogins, SVChangedUsersEtc::EOperation& op)
{
    switch (item.nFlags) {
    case SVChangedUsersEtc::kFlagsAdded:
        op = SVChangedUsersEtc::eAdded;
        return true;
    case SVChangedUsersEtc::kFlagsModified:
        op = SVChangedUsersEtc::eModified;
        return true;
    case SVChangedUsersEtc::kFlagsDeleted:
        op = SVChangedUsersEtc::eDeleted;
        return true;
    case SVChangedUsersEtc::kFlagsLoggedIn:
        op = SVChangedUsersEtc::eLoggedIn;
        return withLogins;
    case SVChangedUsersEtc::kFlagsLoggedOut:
        op = SVChangedUsersEtc::eLoggedOut;
        return withLogins;
    default:
        return false;
    }
}

bool IVUserChangedReceiver::OnNotification(const std::uint16_t& serverId, const SVChangedUsersEtc& item)
{
    SVChangedUsersEtc::EOperation op{};
    // The order matters: op is meaningful only once the left side has answered true.
    return GetChangedUsersEtcOperation(item, true, op) && IsNotificationWanted(serverId, op, item.nId);
}

bool IVGroupChangedReceiver::OnNotification(const std::uint16_t& serverId, const SVChangedUsersEtc& item)
{
    SVChangedUsersEtc::EOperation op{};
    // A login or logout ends the expression here, and IsNotificationWanted is not asked.
    return GetChangedUsersEtcOperation(item, false, op) && IsNotificationWanted(serverId, op, item.nId);
}

bool IVKeywChangedReceiver::OnNotification(const std::uint16_t& serverId, const SVChangedUsersEtc& item)
{
    SVChangedUsersEtc::EOperation op{};
    return GetChangedUsersEtcOperation(item, false, op) && IsNotificationWanted(serverId, op, item.nId);
}

bool IVTypeChangedReceiver::OnNotification(const std::uint16_t& serverId, const SVChangedUsersEtc& item)
{
    SVChangedUsersEtc::EOperation op{};
    return GetChangedUsersEtcOperation(item, false, op) && IsNotificationWanted(serverId, op, item.nId);
}
