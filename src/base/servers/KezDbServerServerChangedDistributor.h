#pragma once

// A login connection moved to another server.

#include "base/servers/ServerChangedPara.h"
#include "base/servers/VTypedUpdateDistributor.h"

class CKezDbServerServerChangedReceiver : public IVUpdateReceiver
{
public:
    // On the client library's thread: return quickly and do no window work.
    virtual void OnNotification(const SServerChangedPara& para) = 0;
};

class CKezDbServerServerChangedDistributor
    : public TVTypedUpdateDistributor<CKezDbServerServerChangedReceiver, SServerChangedPara>
{
};
