// Import log files: the run folder, Info.txt, the three tab-separated logs and their rows.

#include "gui/import/DlgImport.h"

bool CDlgImport::OpenLogFiles()
{
    return false;
}

void CDlgImport::AddToLcCorrupt(const std::wstring& /*file*/, const std::wstring& /*error*/, CImportThread* /*thread*/,
                                const std::uint8_t* /*level*/, const std::uint32_t* /*size*/,
                                const EImportFileType* /*type*/)
{
}

void CDlgImport::AddToLcImported(SFileToImport* /*job*/, const std::wstring& /*uuid*/, CImportThread* /*thread*/,
                                 const std::uint8_t* /*level*/, const std::uint32_t* /*size*/,
                                 const EImportFileType* /*type*/)
{
}

void CDlgImport::AddToLcProcessed(const std::wstring& /*file*/, const std::wstring& /*message*/,
                                  CImportThread* /*thread*/, const std::uint8_t* /*level*/,
                                  const std::uint32_t* /*size*/, const EImportFileType* /*type*/, bool /*bAddRow*/)
{
}

void CDlgImport::WriteToLogFileImported(const std::string& /*line*/) {}
void CDlgImport::WriteToLogFileCorrupt(const std::string& /*line*/) {}
void CDlgImport::WriteToLogFileProcessed(const std::string& /*line*/) {}
void CDlgImport::FlushLogFilesToDisk() {}
void CDlgImport::CloseLogFiles() {}
void CDlgImport::CloseLogAndBackupFiles() {}
void CDlgImport::OpenLogFileWithAssociatedProgram(int /*which*/) {}

bool CDlgImport::IsExcelInstalled()
{
    return false;
}
