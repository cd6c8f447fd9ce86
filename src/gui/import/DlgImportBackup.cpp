// Backup files of a run: Backup.bak and the lists of what is still to do.

#include "gui/import/DlgImport.h"

bool CDlgImport::CreateBackupFiles(const std::wstring& /*runFolder*/)
{
    return false;
}

bool CDlgImport::WriteAllToFilesToAnalyze()
{
    return false;
}

bool CDlgImport::MarkAsAnalyzedInFilesToAnalyze(const std::wstring& /*fullPath*/)
{
    return false;
}

void CDlgImport::CloseBackupFiles() {}
