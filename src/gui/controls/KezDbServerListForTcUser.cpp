#include "gui/controls/KezDbServerListForTcUser.h"

#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"

CKezDbServerListForTcUser::CKezDbServerListForTcUser(CTreeCtrl* tree, bool doCallOnPostAttachServer,
                                                     bool doCallOnPreDetachServer, bool onlineOnly,
                                                     bool removeEmptyGroups, bool removeEmptyServers,
                                                     bool doCallOnAfterChangingServer,
                                                     bool doCallOnBeforeChangingServer)
    : CKezDbServerListForControlsBase(true, true, doCallOnPostAttachServer, doCallOnPreDetachServer),
      CTcUserBase(tree, onlineOnly, removeEmptyGroups, removeEmptyServers, doCallOnAfterChangingServer,
                  doCallOnBeforeChangingServer)
{
}

CKezDbServerListForTcUser::~CKezDbServerListForTcUser() = default;

bool CKezDbServerListForTcUser::PostAttachServer(CKezDbServer* server, bool select)
{
    KEZ_FUNCTION_TRACE(L"CKezDbServerListForTcUser::PostAttachServer");
    if (server == nullptr || !the_bDoCallPostAttachServer) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return true;
    }
    if (DoesAtLeastOneServerItemExist())
        select = false;
    const std::uint16_t serverId = FindServerId(server);
    if (serverId == 0) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        return false;
    }
    const ServerNames names(server->GetServerName(), CKezDbServers::GetInstance()->GetNameAndUser(serverId));
    AddServerToTc(serverId, names, select);
    if (the_bDoCallOnPostAttachServer)
        OnPostAttachServer(server);
    return true;
}

bool CKezDbServerListForTcUser::PreDetachServer(CKezDbServer* server, bool selectOther, bool /*detachingAll*/)
{
    KEZ_FUNCTION_TRACE(L"CKezDbServerListForTcUser::PreDetachServer");
    if (server == nullptr || !the_bDoCallPreDetachServer) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return true;
    }
    const std::uint16_t serverId = FindServerId(server);
    const std::uint16_t current = GetCurrentServer() == 255 ? 0 : GetCurrentServer();
    selectOther = selectOther && serverId == current;
    if (serverId == 0) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        return false;
    }
    RemoveServerFromTc(serverId, selectOther);
    if (the_bDoCallOnPreDetachServer)
        OnPreDetachServer(server);
    return true;
}
