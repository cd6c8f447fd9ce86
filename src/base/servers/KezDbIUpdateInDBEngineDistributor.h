#pragma once

// Rows, tables, columns, files and folders changed in the server's database engine; each
// receiver gets the connection's own copy of the library's record.

#include "base/platform/kezdbi/KezDbI.h"
#include "base/servers/VTypedUpdateDistributor.h"

class CKezDbIUpdateInDBEngineReceiver : public IVUpdateReceiver
{
public:
    // On the client library's thread: return quickly and do no window work.
    virtual void OnNotification(const CKezDbI::SUpdateInDBEngine& para) = 0;
};

class CKezDbIUpdateInDBEngineDistributor
    : public TVTypedUpdateDistributor<CKezDbIUpdateInDBEngineReceiver, CKezDbI::SUpdateInDBEngine>
{
public:
    virtual bool IsRegistered(CKezDbIUpdateInDBEngineReceiver* receiver, bool* active = nullptr)
    {
        return IsRegisteredImpl(receiver, active);
    }
};
