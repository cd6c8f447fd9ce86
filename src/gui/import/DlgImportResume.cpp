// Resuming an interrupted 2.x import from its backup file.
#include "gui/import/DlgImport.h"

bool CDlgImport::LoadBackupFile()
{
    return false;
}

void CDlgImport::LoadFilesToImportFromBackupOK() {}

void CDlgImport::CloseBackupFilesBackedUp() {}

bool CDlgImport::PrepareTemporaryMapOfArchiveFilesToArchives()
{
    return false;
}

void CDlgImport::AddArchiveFileToTemporaryMapOfArchiveFilesToArchives(const std::wstring& path) {}
