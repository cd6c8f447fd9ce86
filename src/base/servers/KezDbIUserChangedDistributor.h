#pragma once

// Users added, modified, deleted, logged in or out.

#include "base/servers/ChangePara.h"
#include "base/servers/VTypedUpdateDistributor.h"

class CKezDbIUserChangedReceiver : public IVUpdateReceiver
{
public:
    // On the client library's thread: return quickly and do no window work.
    virtual void OnNotification(const SChangePara& para) = 0;
};

class CKezDbIUserChangedDistributor : public TVTypedUpdateDistributor<CKezDbIUserChangedReceiver, SChangePara>
{
public:
    virtual bool IsRegistered(CKezDbIUserChangedReceiver* receiver, bool* active = nullptr)
    {
        return IsRegisteredImpl(receiver, active);
    }
};
