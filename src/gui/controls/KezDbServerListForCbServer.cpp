#include "gui/controls/KezDbServerListForCbServer.h"

#include "base/utilities/KezDebug.h"

CKezDbServerListForCbServer::CKezDbServerListForCbServer(CCbServerI* comboBox, bool doCallOnPostAttachServer,
                                                         bool doCallOnPreDetachServer,
                                                         bool doCallOnBeforeChangingServer, bool supportAllServers)
    : CKezDbServerListForControlsBase(true, true, doCallOnPostAttachServer, doCallOnPreDetachServer),
      CCbServerBase(comboBox, this, true, doCallOnBeforeChangingServer, supportAllServers)
{
}

CKezDbServerListForCbServer::~CKezDbServerListForCbServer() = default;

bool CKezDbServerListForCbServer::PostAttachServer(CKezDbServer* server, bool select)
{
    KEZ_FUNCTION_TRACE(L"CKezDbServerListForCbServer::PostAttachServer");
    if (server == nullptr || !the_bDoCallPostAttachServer) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return true;
    }
    AddServerToCb(server, select);
    if (the_bDoCallOnPostAttachServer)
        OnPostAttachServer(server);
    return true;
}

bool CKezDbServerListForCbServer::PreDetachServer(CKezDbServer* server, bool selectOther, bool detachingAll)
{
    KEZ_FUNCTION_TRACE(L"CKezDbServerListForCbServer::PreDetachServer");
    if (server == nullptr || !the_bDoCallPreDetachServer) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return true;
    }
    if (the_bDoCallOnPreDetachServer)
        OnPreDetachServer(server);
    const std::uint16_t serverId = FindServerId(server);
    RemoveServerFromCb(serverId, !detachingAll && selectOther && serverId == GetCurrentServer(), detachingAll);
    OnPostRemoveServerFromCb(server);
    return true;
}
