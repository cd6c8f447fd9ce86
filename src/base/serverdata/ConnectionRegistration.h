#pragma once

// The registrations between a server's connection and its three distributors, as attaching
// and detaching a server make them: each connection-side receiver is registered with the
// connection's distributor of its kind, active when its receiver set already has an active
// receiver; detaching unregisters the same six.

class CKezDbServer;
class CVQZServerChangedUsersEtcReceiverDistributor;
class CVQZServerMessageReceiverDistributor;
class CVQZServerUpdateInDBEngineReceiverDistributor;

namespace KezServerData {

struct SServerDistributors
{
    CVQZServerUpdateInDBEngineReceiverDistributor* updateInDBEngine = nullptr;
    CVQZServerChangedUsersEtcReceiverDistributor* changedUsersEtc = nullptr;
    CVQZServerMessageReceiverDistributor* message = nullptr;
};

// False when a distributor is missing or a registration was refused (the others are made).
bool RegisterWithConnection(CKezDbServer& connection, const SServerDistributors& distributors);
// The connection's subscriptions follow (no kind's mask bits are kept).
void UnregisterFromConnection(CKezDbServer& connection, const SServerDistributors& distributors);

} // namespace KezServerData
