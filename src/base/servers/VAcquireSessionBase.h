/*
 * Supplies the server lookup that the scoped session borrow leaves abstract; the pool comes from
 * derived classes.
 */
#pragma once

#include "base/servers/VAcquireExecuteSessionBase.h"

// Finds servers in the server registry.
class CVAcquireSessionBase : public CVAcquireExecuteSessionBase
{
public:
    CKezDbServer* FindServer(std::uint16_t serverId) override;

protected:
    explicit CVAcquireSessionBase(CVExecuteSessions* pool) : CVAcquireExecuteSessionBase(pool) {}
};
