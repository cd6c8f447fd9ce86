#pragma once

// The explorer's archive operations: the export window for the chosen objects, the import
// window for a server or folder, and the import worker for objects out of an archive or a
// whole archive. Every other operation goes on to the operations installed before. Beside
// them the archive transfers the main frame asks before a logout, a shutdown or the loss of
// a server.

#include "gui/explore/ExploreOperations.h"
#include "gui/shell/seams/ServerWorkSeams.h"

namespace kez::archiveswindow {

class CArchiveTransferOperations : public kez::explore::IExploreOperations
{
public:
    // next answers the operations that are not the archives' (not owned; never null).
    explicit CArchiveTransferOperations(kez::explore::IExploreOperations& next) : m_next(next) {}

    bool IsAvailable(kez::explore::EExploreOperation operation) override;
    bool Open(const kez::explore::SExploreOperationRequest& request) override;

private:
    kez::explore::IExploreOperations& m_next;
};

class CArchiveTransfers : public kez::shell::IArchiveTransfers
{
public:
    // Both show the running frames they count.
    bool IsArchiveImportRunning(unsigned short serverId) override;
    bool IsArchiveExportRunning(unsigned short serverId) override;
    void DropServer(unsigned short serverId) override;
};

// Installs both, the operations over those installed now (once: installing again over
// itself changes nothing). Call after the action-log operations are installed.
void InstallArchiveTransfers();

} // namespace kez::archiveswindow
