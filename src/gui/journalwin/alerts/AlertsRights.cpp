/*
 * Answers, from the state of a given connection, whether its session may read alerts, administer
 * them or import them.
 */
#include "gui/journalwin/alerts/AlertsRights.h"

#include "base/servers/KezDbServerBase.h"
#include "gui/journalwin/alerts/AlertsIds.h"

namespace kez::alerts {

bool MayReadAlerts(const CKezDbServerBase& server)
{
    // The priority matters for a deploy-replication server alone, and there it must equal 2048
    // exactly; a higher value fails too.
    return !server.IsDeployReplicationServer() || server.GetSessionPriority() == kPrioritySysAdmin;
}

bool IsAdministrator(const CKezDbServerBase& server)
{
    return server.GetUser().GetGroupID() == kAdministratorsGroup;
}

const DBVERSION& MinimumImportVersion()
{
    static const DBVERSION version(2, 2, 1, 0, false);
    return version;
}

bool HasImportVersion(const CKezDbServerBase& server)
{
    return MinimumImportVersion() <= server.GetServerVersion(false);
}

} // namespace kez::alerts
