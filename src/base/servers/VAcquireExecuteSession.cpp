#include "base/servers/VAcquireExecuteSession.h"

#include "base/servers/SessionPools.h"

CVAcquireExecuteSession::CVAcquireExecuteSession() : CVAcquireSessionBase(KezServers::GetExecuteSessions()) {}

CVAcquireExecuteSession::CVAcquireExecuteSession(std::uint16_t serverId, const std::wstring& module,
                                                 IVExecuteSessionThread* holder, bool clearState, CKezDbServer** server)
    : CVAcquireSessionBase(KezServers::GetExecuteSessions())
{
    AcquireSilently(serverId, module, holder, clearState, server);
}

CVAcquireExecuteSession::CVAcquireExecuteSession(const std::wstring& module, std::uint16_t serverId,
                                                 IVExecuteSessionThread* holder, const std::wstring& serverGoneText,
                                                 const std::wstring& noSessionText, bool clearState,
                                                 CKezDbServer** server)
    : CVAcquireSessionBase(KezServers::GetExecuteSessions())
{
    Acquire(module, serverId, holder, serverGoneText, noSessionText, clearState, server);
}
