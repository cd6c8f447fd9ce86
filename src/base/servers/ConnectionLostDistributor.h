#pragma once

// A session of the server lost its connection.

#include "base/servers/ConnectionLostPara.h"
#include "base/servers/VTypedUpdateDistributor.h"

class CConnectionLostReceiver : public IVUpdateReceiver
{
public:
    // On the client library's thread: return quickly and do no window work.
    virtual void OnNotification(const SConnectionLostPara& para) = 0;
};

class CConnectionLostDistributor : public TVTypedUpdateDistributor<CConnectionLostReceiver, SConnectionLostPara>
{
public:
    virtual bool IsRegistered(CConnectionLostReceiver* receiver, bool* active = nullptr)
    {
        return IsRegisteredImpl(receiver, active);
    }
};
