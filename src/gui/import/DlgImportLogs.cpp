// Import log files: the run folder, Info.txt, the three tab-separated logs and their rows.

#include "gui/import/DlgImport.h"

#include "base/import2x/ImportRows.h"
#include "base/import2x/ImportTexts.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Registry.h"
#include "base/platform/win/ShellExecute.h"
#include "base/platform/win/ShellFileOperation.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/PathFunctions.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/FolderDialog.h"
#include "gui/import/ImportHelpers.h"
#include "gui/import/ImportLogLines.h"
#include "gui/import/ImportThread.h"
#include "gui/platform/ui/WindowDefs.h"
#include "gui/preferences/ImportLogRoot.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace ids = kez::import::ids;

namespace {

// Follows symbolic links, because it uses stat. A missing path, a plain file and a path that can't
// be read all give false, so the caller can't tell them apart.
bool IsFolder(const std::wstring& path)
{
    struct stat status
    {
    };
    return ::stat(kez::utils::ToUtf8(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// How many runs may start within one second on one server and data folder.
constexpr unsigned kMaxRunFoldersPerSecond = 1000;

// Strips every trailing slash but keeps at least one character, so "/logs/run//" becomes
// "/logs/run" while the file system root "/" stays "/". An empty string comes back empty.
std::wstring WithoutTrailingSlashes(std::wstring path)
{
    while (path.size() > 1 && path.back() == L'/')
        path.pop_back();
    return path;
}

// Turns backslashes into forward slashes, so that a path from a folder dialog can be compared as
// text and handed to the POSIX calls here.
std::wstring Slashed(std::wstring path)
{
    for (wchar_t& c : path)
        if (c == L'\\')
            c = L'/';
    return path;
}

// Writes the whole buffer; a failed write is not reported (the row is added all the same).
void WriteLogBytes(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    // write may take only part of the buffer, so the loop goes on from the first byte not yet
    // written. With 100 bytes and a first write of 60, the second call gets the last 40.
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal that interrupts the call before any byte is written is no failure; the same
        // range is tried again.
        if (written < 0 && errno == EINTR)
            continue;
        // A result of 0 must end the loop as well: done would not grow and the loop would never
        // finish. The rest of the line is then dropped.
        if (written <= 0)
            return;
        done += static_cast<std::size_t>(written);
    }
}

void WriteToLog(int fd, const std::string& line)
{
    // A negative descriptor means that the file isn't open. The line is then dropped with a
    // report, and the caller goes on with its list row.
    if (fd < 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The log file is not open.", false);
        return;
    }
    WriteLogBytes(fd, line);
}

// The fields an engine thread gives a line and a row.
void FillThreadFields(kez::import::SImportLogFields& fields, const CImportThread* thread)
{
    // Without a thread only this flag is set; port, special and priority keep the defaults of the
    // struct, and hasThread tells readers not to use them.
    fields.hasThread = thread != nullptr;
    if (thread == nullptr)
        return;
    fields.port = thread->GetPort();
    fields.special = GetImportSpecial(thread->m_bBigFile, thread->m_bMediumFile, thread->m_bFont);
    fields.priority = thread->m_ucPriority;
}

// Collects the values that a log line and its list row share. The clock is read once here, so both
// carry the same time. A null level, size or type pointer becomes the matching null code, which
// later code tests instead of the pointer.
kez::import::SImportLogFields MakeFields(const std::wstring& file, const CImportThread* thread,
                                         const std::uint8_t* level, const std::uint32_t* size,
                                         const EImportFileType* type)
{
    __timeb64 now{};
    KezUtilities::GetCurrentTimeB(&now);
    kez::import::SImportLogFields fields;
    fields.seconds = now.time;
    fields.milliseconds = now.millitm;
    fields.file = file;
    fields.level = level != nullptr ? *level : g_ucImportNullCode;
    fields.size = size != nullptr ? *size : g_uiImportNullSize;
    fields.type = type != nullptr ? *type : eImportFileTypeNone;
    FillThreadFields(fields, thread);
    return fields;
}

// Callers pass the number of rows including the one just handled, that is the zero-based key plus
// one.
void SetCountLabel(CWnd* label, std::size_t count)
{
    KezUtilities::SetWindowTextNumber(static_cast<std::uint64_t>(count), label, std::wstring(), L"Count: ");
}

} // namespace

// Settles the root folder, makes a run folder of its own below it, then opens the logs and last
// the backup files. A false return can leave some of the files open and their descriptors in the
// members; DoImport answers it with EndPreparationWithError, which closes them.
bool CDlgImport::OpenLogFiles()
{
    if (m_uiSourceKind == eImportSourceNone) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No source of the import is set.", false);
        return false;
    }
    SetStatusText(0, L"Opening log files and backup files...");

    // The root: the option while it is a folder or can be made one, else the user's choice.
    CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance();
    COptionsImportGeneral* general = options != nullptr ? options->GetOptionsImportGeneral() : nullptr;
    std::wstring root =
        general != nullptr ? general->CopyValue<std::wstring>(COptionsImportGeneral::idLogBaseDir) : std::wstring();
    if (!root.empty()) {
        // The result of CreateDirectoryTree isn't used: the second IsFolder decides. A root that
        // still isn't a folder is emptied, which leads to the folder dialog below.
        if (!IsFolder(root))
            CreateDirectoryTree(std::wstring(), root);
        if (!IsFolder(root))
            root.clear();
    }
    if (root.empty()) {
        const kez::preferences::SImportLogRootProposal proposal = kez::preferences::ProposeImportLogRoot();
        CFolderDialog dialog(
            proposal.folder.c_str(),
            L"No root directory for log files and backup files is yet defined. Please select one now!");
        const bool chosen = dialog.DoModal() == IDOK;
        if (!chosen) {
            // Both ways of not using the proposed folder, cancelling and choosing another one,
            // hand the proposal to RemoveImportLogRootProposal. The cancel path returns without a
            // further message.
            kez::preferences::RemoveImportLogRootProposal(proposal);
            return false;
        }
        const std::wstring folder = WithoutTrailingSlashes(Slashed(dialog.GetFolderPath()));
        // Both sides are brought to forward slashes first; otherwise the same folder in two
        // spellings would count as a different choice.
        if (folder != Slashed(proposal.folder))
            kez::preferences::RemoveImportLogRootProposal(proposal);
        root = folder;
        if (general != nullptr) {
            // The options are changed through an edited copy that is handed back as a whole. A
            // non-null general implies a non-null options here, since it was obtained from it.
            COptionsImportGeneral edited(*general);
            edited.SetOptionValue<std::wstring>(COptionsImportGeneral::idLogBaseDir, root);
            options->SetOptionsImportGeneral(edited);
        }
    }

    // The run folder.
    const CKezDbServer* server = GetTargetServer();
    const std::wstring serverPart = server != nullptr ? server->GetServerNameForFileName() : L"unknown server";
    // Read once, so that all the names tried below share one time stamp.
    const std::int64_t now = CTimeVQZA::Now().GetTime();
    const std::wstring stamped =
        kez::import::GetRunFolderRelativePath(serverPart, m_strDataFolder, IsResumeSource(m_uiSourceKind), now);
    // Runs started within one second each make a folder of their own: the stamp, then the
    // stamp with "-2", "-3", ... The last folder is made here, so that no other run has it.
    std::wstring relative = stamped;
    const std::size_t slash = stamped.rfind(L'/');
    // Only the parents are made here, and they may exist already. The last part is left to mkdir,
    // which fails with EEXIST on an existing name and so shows whether this run was the one to
    // create it.
    bool made = CreateDirectoryTree(root, stamped.substr(0, slash)) == 0;
    // The number belongs to the next name, not to the one being tried. The first pass tries the
    // bare stamp; if that exists, "-2" is prepared and tried in the pass with number 3. After
    // "-1000" has failed too, number is 1001 and the loop gives up, so 1000 names are tried in
    // all.
    for (unsigned number = 2; made; ++number) {
        // Mode 0700 gives access to the owner alone.
        if (::mkdir(kez::utils::ToUtf8(kez::utils::CombinePath(root, relative)).c_str(), 0700) == 0)
            break;
        // Only an existing name is worth another try. Any other error, such as a missing right,
        // would hit each further name too and ends the loop at once.
        made = errno == EEXIST && number <= kMaxRunFoldersPerSecond;
        relative = stamped + L"-" + std::to_wstring(number);
    }
    // A file in the way is the user's business, not an internal error: the message only.
    if (!made) {
        const std::wstring text = L"The directory '" + stamped + L"' could not be created!";
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Assigned only when the folder exists. OpenLogFileWithAssociatedProgram takes an empty value
    // as a sign that no log has been written yet.
    m_strLogFolder = kez::utils::CombinePath(root, relative);

    // Info.txt of a resumed run.
    if (IsResumeSource(m_uiSourceKind)) {
        // This is only reported; Info.txt is written all the same, then with an empty file name.
        if (m_strSelectedBackupFile.empty())
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No backup file is selected.", false);
        int fd = kez::import::OpenImportRunFile(m_strLogFolder + L"/Info.txt", true);
        if (fd < 0)
            return false;
        WriteLogBytes(fd, kez::utils::ToUtf8(kez::import::GetResumeInfoText(m_strSelectedBackupFile)));
        CloseFile(fd);
    }

    // The logs.
    SetStatusText(1, L"All log files are at '" + m_strLogFolder + L"' (backup file: in subfolder 'Backup'!)");
    // Pairs each descriptor member with its file name, so that opening and the check for failure
    // are written once. The pointers refer to the members themselves, which the writers and
    // CloseLogFiles use later.
    const struct
    {
        int* fd;
        const wchar_t* name;
    } logs[] = {{&m_iFileCorrupt, L"/Corrupted.log"},
                {&m_iFileImported, L"/Imported.log"},
                {&m_iFileProcessed, L"/Processed.log"}};
    // The first failure ends the loop. Files opened before it stay open in their members until the
    // caller closes them.
    for (const auto& log : logs) {
        *log.fd = kez::import::OpenImportRunFile(m_strLogFolder + log.name, true);
        if (*log.fd < 0)
            return false;
    }
    // The headers have to be written before any row is added, and only after all three files are
    // open, because WriteToLog drops a line for a closed file.
    WriteToLogFileImported(kez::utils::ToUtf8(kez::import::GetImportedLogHeader()));
    WriteToLogFileCorrupt(kez::utils::ToUtf8(kez::import::GetCorruptLogHeader()));
    WriteToLogFileProcessed(kez::utils::ToUtf8(kez::import::GetProcessedLogHeader()));
    return CreateBackupFiles(m_strLogFolder);
}

// Serves both phases: a null level, or one holding the null code, marks a row of the analysis, any
// other level a row of the import. The log line is written before the list row is made, so the log
// has the entry even if the list refuses the row.
void CDlgImport::AddToLcCorrupt(const std::wstring& file, const std::wstring& error, CImportThread* thread,
                                const std::uint8_t* level, const std::uint32_t* size, const EImportFileType* type)
{
    const std::uint8_t levelValue = level != nullptr ? *level : g_ucImportNullCode;
    // An import row takes its result from the thread's job, so it can't do without the thread. An
    // analysis row can: HandOverFilesToAnalyze reports duplicates with no thread at all.
    if (levelValue != g_ucImportNullCode && thread == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A Corrupt row of the import phase needs its engine thread.",
                         false);
        return;
    }
    SImportRowReporter reporter;
    reporter.bHasThread = thread != nullptr;
    if (thread != nullptr) {
        // A thread has separate jobs for import and analysis, and the level decides whose result
        // the row color is based on. The job must still be attached to the thread at this point; a
        // missing one ends the call before anything is written.
        if (levelValue != g_ucImportNullCode) {
            if (thread->m_pFileToImport == nullptr) {
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The engine thread has no import job.", false);
                return;
            }
            reporter.iImportResult = thread->m_pFileToImport->iResult;
        } else {
            if (thread->m_pFileToAnalyze == nullptr) {
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The engine thread has no analysis job.", false);
                return;
            }
            reporter.iAnalysisResult = thread->m_pFileToAnalyze->iResult;
        }
    }
    // The composed text goes into both the log and the row, so that the two agree.
    const std::wstring text = kez::import::GetCorruptErrorText(error, thread ? thread->m_pFileToImport : nullptr);
    const kez::import::SImportLogFields fields = MakeFields(file, thread, level, size, type);
    WriteToLogFileCorrupt(kez::utils::ToUtf8(kez::import::ComposeCorruptLogLine(fields, text)));

    // The key is the row count before the insertion. With 41 rows present the new row gets key 41
    // and the label shows 42.
    const auto key = static_cast<unsigned long>(m_lcCorrupt.GetRowCount());
    auto* row = new CRowImportLogColorable(key, CTimeVQZA(fields.seconds), fields.type, fields.size, fields.level,
                                           fields.hasThread ? fields.port : g_usImportNullPort,
                                           fields.hasThread ? fields.special : g_ucImportNullCode,
                                           fields.hasThread ? fields.priority : g_ucImportNullCode);
    row->SetFile(file);
    row->SetInfo(text);
    ApplyImportCorruptRowColor(*row, fields.level, reporter);
    // A row that the list refuses still belongs to this method and has to be deleted here; an
    // accepted one is left to the list.
    if (!m_lcCorrupt.AddRow(row))
        delete row;
    SetCountLabel(GetDlgItem(ids::IDC_ST_CORRUPT_COUNT), key + 1);
}

// Unlike the other two lists, this one needs a thread, a job and a real level, since only an
// import that has run leads here. It also keeps the sums behind the two average labels.
void CDlgImport::AddToLcImported(SFileToImport* job, const std::wstring& uuid, CImportThread* thread,
                                 const std::uint8_t* level, const std::uint32_t* size, const EImportFileType* type)
{
    if (thread == nullptr || job == nullptr || level == nullptr || *level == g_ucImportNullCode) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"An Imported row needs its engine thread, job and level.", false);
        return;
    }
    // The file manager gets the full path, whereas the log gets the path without the temporary
    // prefix. The row keeps a pointer to this entry instead of a text of its own, so the entry
    // must outlive the row.
    const CFileManagerFile* entry = m_FileManagerImported.AddFile(job->strFile).first;
    std::wstring shown;
    RemoveTempPathPrefix(shown, job->strFile, true);
    const kez::import::SImportLogFields fields = MakeFields(shown, thread, level, size, type);
    const std::uint32_t duration = thread->m_uiLastDuration;
    WriteToLogFileImported(kez::utils::ToUtf8(kez::import::ComposeImportedLogLine(fields, duration, uuid)));

    const auto key = static_cast<unsigned long>(m_lcImported.GetRowCount());
    auto* row = new CRowImportLog(key, CTimeVQZA(fields.seconds), fields.type, fields.size, fields.level, fields.port,
                                  fields.special, fields.priority);
    if (entry != nullptr)
        row->SetFile(entry);
    row->SetDuration(duration);
    if (!m_lcImported.AddRow(row))
        delete row;
    SetCountLabel(GetDlgItem(ids::IDC_ST_IMPORTED_COUNT), key + 1);

    m_uiDurationSum += duration;
    // The null size is a marker and not a byte count; adding it would spoil the sum.
    if (fields.size != g_uiImportNullSize)
        m_ullSizeSum += fields.size;
    // The number of rows including this one, at least 1, so neither division below can be by zero.
    const std::uint64_t n = static_cast<std::uint64_t>(key) + 1;
    // The sum is in milliseconds, hence the factor 1000. Two files of 1500 and 2500 give 4000 / (2
    // * 1000), shown as 2.000 seconds.
    KezUtilities::SetWindowTextNumber(static_cast<double>(m_uiDurationSum) / (static_cast<double>(n) * 1000.0),
                                      GetDlgItem(ids::IDC_ST_AVERAGE_DURATION), L" sec's", 3, L"\u00D8 duration: ");
    if (CWnd* label = GetDlgItem(ids::IDC_ST_AVERAGE_SIZE))
        label->SetWindowTextW(
            (L"\u00D8 size: " + KezUtilities::FormatByteSize(static_cast<std::int64_t>(m_ullSizeSum / n))).c_str());
}

// Every call with a thread writes a log line, but only bAddRow adds a row. The count label
// therefore counts the rows of the list, not the lines in the log.
void CDlgImport::AddToLcProcessed(const std::wstring& file, const std::wstring& message, CImportThread* thread,
                                  const std::uint8_t* level, const std::uint32_t* size, const EImportFileType* type,
                                  bool bAddRow)
{
    if (thread == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A Processed row needs its engine thread.", false);
        return;
    }
    const kez::import::SImportLogFields fields = MakeFields(file, thread, level, size, type);
    WriteToLogFileProcessed(kez::utils::ToUtf8(kez::import::ComposeProcessedLogLine(fields, message)));
    if (!bAddRow)
        return;
    const auto key = static_cast<unsigned long>(m_lcProcessed.GetRowCount());
    auto* row = new CRowImportLog(key, CTimeVQZA(fields.seconds), fields.type, fields.size, fields.level, fields.port,
                                  fields.special, fields.priority);
    row->SetFile(file);
    row->SetInfo(message);
    if (!m_lcProcessed.AddRow(row))
        delete row;
    SetCountLabel(GetDlgItem(ids::IDC_ST_PROCESSED_COUNT), key + 1);
}

void CDlgImport::WriteToLogFileImported(const std::string& line)
{
    WriteToLog(m_iFileImported, line);
}

void CDlgImport::WriteToLogFileCorrupt(const std::string& line)
{
    WriteToLog(m_iFileCorrupt, line);
}

void CDlgImport::WriteToLogFileProcessed(const std::string& line)
{
    WriteToLog(m_iFileProcessed, line);
}

// Asks the system to put what was written so far on disk. The files stay open for further lines,
// and those that aren't open are skipped.
void CDlgImport::FlushLogFilesToDisk()
{
    for (const int fd : {m_iFileProcessed, m_iFileCorrupt, m_iFileImported})
        if (fd >= 0)
            ::fsync(fd);
}

void CDlgImport::CloseLogFiles()
{
    CloseFile(m_iFileCorrupt);
    CloseFile(m_iFileImported);
    CloseFile(m_iFileProcessed);
}

void CDlgImport::CloseLogAndBackupFiles()
{
    CloseLogFiles();
    CloseBackupFiles();
}

// The number selects the log: 1 for imported, 2 for processed, 3 for corrupt files. With Excel
// registered a copy is opened instead of the log, so that the program showing it doesn't work on
// the file the run writes to.
void CDlgImport::OpenLogFileWithAssociatedProgram(int which)
{
    if (m_strLogFolder.empty()) {
        AfxMessageBox(L"There is no log file written so far.\nTry later after you have started the import.",
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    const wchar_t* name = nullptr;
    CWnd* button = nullptr;
    switch (which) {
    case 1:
        name = L"Imported.log";
        button = &m_pbOpenLogImported;
        break;
    case 2:
        name = L"Processed.log";
        button = &m_pbOpenLogProcessed;
        break;
    case 3:
        name = L"Corrupted.log";
        button = &m_pbOpenLogCorrupt;
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"No such log file.", false);
        return;
    }
    // The button may have no window yet. Where it has one, it stays disabled during the copy and
    // the start of the program, so that a second click can't begin the same work again.
    const bool hasButton = button->GetSafeHwnd() != nullptr;
    if (hasButton)
        button->EnableWindow(FALSE);

    std::wstring path = m_strLogFolder + L"/" + name;
    if (IsExcelInstalled()) {
        // The copy replaces an older one as a whole; the log itself opens when it fails.
        const std::wstring copy = kez::import::GetSpreadsheetCopyPath(path);
        // SHFileOperationW reads a list of names that ends with two null characters. The one added
        // here and the terminator from c_str make up that pair; without it the call would read
        // past the end of the string.
        const std::wstring from = path + L'\0';
        const std::wstring to = copy + L'\0';
        SHFILEOPSTRUCTW operation{};
        operation.wFunc = FO_COPY;
        operation.pFrom = from.c_str();
        operation.pTo = to.c_str();
        // These flags suppress the questions, the progress window and the error messages of the
        // shell, so the return value alone tells whether the copy worked.
        operation.fFlags = FOF_MULTIDESTFILES | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
        if (SHFileOperationW(&operation) == 0)
            path = copy;
    }
    const HINSTANCE result = ShellExecuteW(GetSafeHwnd(), L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteW returns a number in the guise of a handle: values above 32 mean success, the
    // others are error codes.
    if (reinterpret_cast<INT_PTR>(result) <= 32)
        AfxMessageBox(L"An error occurred while trying to open the log file!", MB_OK | MB_ICONEXCLAMATION);

    if (hasButton)
        button->EnableWindow(TRUE);
}

bool CDlgImport::IsExcelInstalled()
{
    HKEY key = nullptr;
    // Looks for the registered file class instead of the program itself. The key is opened only to
    // see that it exists and is closed right away.
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Excel.CSV", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}
