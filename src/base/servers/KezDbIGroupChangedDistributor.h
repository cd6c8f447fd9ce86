#pragma once

// Groups added, modified or deleted.

#include "base/servers/ChangePara.h"
#include "base/servers/VTypedUpdateDistributor.h"

class CKezDbIGroupChangedReceiver : public IVUpdateReceiver
{
public:
    // On the client library's thread: return quickly and do no window work.
    virtual void OnNotification(const SChangePara& para) = 0;
};

class CKezDbIGroupChangedDistributor : public TVTypedUpdateDistributor<CKezDbIGroupChangedReceiver, SChangePara>
{
public:
    virtual bool IsRegistered(CKezDbIGroupChangedReceiver* receiver, bool* active = nullptr)
    {
        return IsRegisteredImpl(receiver, active);
    }
};
