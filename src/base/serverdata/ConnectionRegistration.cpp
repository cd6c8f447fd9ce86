#include "base/serverdata/ConnectionRegistration.h"

#include "base/serverdata/VQZServerChangedUsersEtcReceiverDistributor.h"
#include "base/serverdata/VQZServerMessageReceiverDistributor.h"
#include "base/serverdata/VQZServerUpdateInDBEngineReceiverDistributor.h"
#include "base/servers/KezDbServer.h"

namespace KezServerData {

namespace {

bool HasActive(IVUpdateDistributor* set)
{
    return set->GetNumberOfActiveReceivers() != 0;
}

} // namespace

bool RegisterWithConnection(CKezDbServer& connection, const SServerDistributors& distributors)
{
    if (distributors.updateInDBEngine == nullptr || distributors.changedUsersEtc == nullptr ||
        distributors.message == nullptr)
        return false;
    auto& update = *distributors.updateInDBEngine;
    auto& changes = *distributors.changedUsersEtc;
    auto& message = *distributors.message;
    bool ok =
        connection.Register(static_cast<CKezDbIUpdateInDBEngineReceiver*>(&update), HasActive(update.GetReceiverSet()));
    ok =
        connection.Register(static_cast<CKezDbIUserChangedReceiver*>(&changes), HasActive(changes.GetUsersSet())) && ok;
    ok = connection.Register(static_cast<CKezDbIGroupChangedReceiver*>(&changes), HasActive(changes.GetGroupsSet())) &&
         ok;
    ok =
        connection.Register(static_cast<CKezDbITypeChangedReceiver*>(&changes), HasActive(changes.GetTypesSet())) && ok;
    ok = connection.Register(static_cast<CKezDbIKeywChangedReceiver*>(&changes), HasActive(changes.GetKeywordsSet())) &&
         ok;
    ok = connection.Register(static_cast<CKezDbIMessageReceiver*>(&message), HasActive(message.GetReceiverSet())) && ok;
    return ok;
}

void UnregisterFromConnection(CKezDbServer& connection, const SServerDistributors& distributors)
{
    if (distributors.updateInDBEngine != nullptr)
        connection.UnRegisterUpdateInDBEngineReceiver(distributors.updateInDBEngine, nullptr, false);
    if (CVQZServerChangedUsersEtcReceiverDistributor* changes = distributors.changedUsersEtc) {
        connection.UnRegisterUserChangedReceiver(changes, nullptr, false);
        connection.UnRegisterGroupChangedReceiver(changes, nullptr, false);
        connection.UnRegisterTypeChangedReceiver(changes, nullptr, false);
        connection.UnRegisterKeywChangedReceiver(changes, nullptr, false);
    }
    if (distributors.message != nullptr)
        connection.UnRegisterMessageReceiver(distributors.message, nullptr, false);
}

} // namespace KezServerData
