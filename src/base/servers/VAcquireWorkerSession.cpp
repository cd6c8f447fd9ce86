/*
 * Ties the scoped borrow to the pool from KezServers::GetWorkSessions(), fetched once at
 * construction and kept for the object's life.
 */
#include "base/servers/VAcquireWorkerSession.h"

#include "base/servers/SessionPools.h"

CVAcquireWorkerSession::CVAcquireWorkerSession() : CVAcquireSessionBase(KezServers::GetWorkSessions()) {}

CVAcquireWorkerSession::CVAcquireWorkerSession(std::uint16_t serverId, const std::wstring& module,
                                               IVExecuteSessionThread* holder, bool clearState, CKezDbServer** server)
    : CVAcquireSessionBase(KezServers::GetWorkSessions())
{
    // Borrowing waits for the constructor body, when FindServer already resolves to the
    // CVAcquireSessionBase override. The result is dropped, so callers test GetSession() for null.
    AcquireSilently(serverId, module, holder, clearState, server);
}

CVAcquireWorkerSession::CVAcquireWorkerSession(const std::wstring& module, std::uint16_t serverId,
                                               IVExecuteSessionThread* holder, const std::wstring& serverGoneText,
                                               const std::wstring& noSessionText, bool clearState,
                                               CKezDbServer** server)
    : CVAcquireSessionBase(KezServers::GetWorkSessions())
{
    Acquire(module, serverId, holder, serverGoneText, noSessionText, clearState, server);
}
