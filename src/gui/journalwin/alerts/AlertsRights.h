#pragma once

// What the alerts window asks of a connection before it reads or changes alerts.

#include "base/platform/dbcommon/DBVersion.h"

class CKezDbServer;
class CKezDbServerBase;

namespace kez::alerts {

// A deploy-replication server shows its alerts only to a session of the system
// administrator's priority; every other server to every session.
bool MayReadAlerts(const CKezDbServerBase& server);
// The logged-in user is a member of the administrators group.
bool IsAdministrator(const CKezDbServerBase& server);
// The oldest server version that imports alerts.
const DBVERSION& MinimumImportVersion();
bool HasImportVersion(const CKezDbServerBase& server);

} // namespace kez::alerts
