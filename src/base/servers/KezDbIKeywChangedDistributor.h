#pragma once

// Keywords added, modified or deleted.

#include "base/servers/ChangePara.h"
#include "base/servers/VTypedUpdateDistributor.h"

class CKezDbIKeywChangedReceiver : public IVUpdateReceiver
{
public:
    // On the client library's thread: return quickly and do no window work.
    virtual void OnNotification(const SChangePara& para) = 0;
};

class CKezDbIKeywChangedDistributor : public TVTypedUpdateDistributor<CKezDbIKeywChangedReceiver, SChangePara>
{
public:
    virtual bool IsRegistered(CKezDbIKeywChangedReceiver* receiver, bool* active = nullptr)
    {
        return IsRegisteredImpl(receiver, active);
    }
};
