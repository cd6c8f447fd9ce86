#pragma once

// Object types added, modified or deleted.

#include "base/servers/ChangePara.h"
#include "base/servers/VTypedUpdateDistributor.h"

class CKezDbITypeChangedReceiver : public IVUpdateReceiver
{
public:
    // On the client library's thread: return quickly and do no window work.
    virtual void OnNotification(const SChangePara& para) = 0;
};

class CKezDbITypeChangedDistributor : public TVTypedUpdateDistributor<CKezDbITypeChangedReceiver, SChangePara>
{
public:
    virtual bool IsRegistered(CKezDbITypeChangedReceiver* receiver, bool* active = nullptr)
    {
        return IsRegisteredImpl(receiver, active);
    }
};
