// The result lists and the progress of a run.

#include "gui/import/DlgImport.h"

void CDlgImport::PrepareLcCorrupt() {}
void CDlgImport::PrepareLcImported() {}
void CDlgImport::PrepareLcProcessed() {}
void CDlgImport::AddFileToAnalyze(EImportFileType /*type*/, const FileInfo& /*file*/) {}

LRESULT CDlgImport::OnDisplayStartOfAnalyzeOfOneFile(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    return 0;
}

LRESULT CDlgImport::OnDisplayEndOfAnalyzeOfOneFile(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    return 0;
}

LRESULT CDlgImport::OnDisplayStartOfImportOfOneFile(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    return 0;
}

LRESULT CDlgImport::OnDisplayEndOfImportOfOneFile(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    return 0;
}

LRESULT CDlgImport::OnAnalyzeDone(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    return 0;
}

void CDlgImport::EnableListSorting(bool /*bEnable*/) {}
