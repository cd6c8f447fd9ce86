#pragma once

// What a server connection needs of the application: the main window's events log and the
// application's version. The application installs its implementation at start-up; until
// then log rows are dropped and the version is empty. Tests install fakes.

#include "base/platform/dbcommon/DBVersion.h"

class CRowLog;

class IServerConnectionShell
{
public:
    virtual ~IServerConnectionShell() = default;

    // Takes the row in every case (the main window deletes it); false when it was not queued.
    // Called on any thread, the client library's included: must not block.
    virtual bool SendLogRowToMainFrame(CRowLog* row) = 0;
    virtual DBVERSION GetApplicationVersion() const = 0;
};

namespace KezServers {

// Not owned; it must outlive every connection. Returns the one it replaces.
IServerConnectionShell* SetServerConnectionShell(IServerConnectionShell* shell);
IServerConnectionShell* GetServerConnectionShell();

// Hands the row to the installed shell, or deletes it when there is none.
bool SendLogRowToMainFrame(CRowLog* row);

} // namespace KezServers
