// Resuming an interrupted 2.x import from its backup file.
#include "base/import2x/BackupLists.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/ServerConnectionShell.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/controls/VFileDialog.h"
#include "gui/import/DlgCancelLongAction.h"
#include "gui/import/DlgImport.h"
#include "gui/import/DlgLoadFromBackup.h"
#include "gui/shell/startup/ModuleVersion.h"

#include <algorithm>
#include <cwchar>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// ReadBackupValue passes this section for every key it looks up, so callers name the key alone.
constexpr wchar_t kBackupSection[] = L"BackupInfos";

// Without an application object the value stays empty. The callers below cope with that: a count
// becomes 0, a flag counts as not set, a list path fails to open and a missing folder refuses the
// file.
std::wstring ReadBackupValue(const std::wstring& file, const wchar_t* key)
{
    std::wstring value;
    if (CKezDbManagerApp* app = GetKezDbManagerApp())
        app->GetStringFromIniFile(value, file, kBackupSection, key, L"", L"");
    return value;
}

// The C library's unsigned decimal conversion: an absent or unreadable value is 0.
std::uint32_t ReadBackupCount(const std::wstring& file, const wchar_t* key)
{
    const std::wstring value = ReadBackupValue(file, key);
    // Conversion stops at the first character that is no digit, so "12 files" gives 12.
    return static_cast<std::uint32_t>(std::wcstoul(value.c_str(), nullptr, 10));
}

// Read-only, and only a regular file: the path comes from the backup file, and a pipe or a
// device would block or never end.
int OpenListForReading(const std::wstring& path)
{
    // An empty path is what a missing list key yields; it ends here as an ordinary failed open.
    if (path.empty())
        return -1;
    // O_NONBLOCK lets the open of a pipe return without waiting for a writer, O_NOCTTY keeps a
    // terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of
    // programs started later.
    const int fd = ::open(kez::utils::ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat info
    {
    };
    // The check runs on the open descriptor, not on the path, so it judges the very file that will
    // be read even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    // Non-blocking mode was needed for the open alone. It is cleared so that later reads behave as
    // plain blocking reads; if the flags can't be queried, the descriptor is still handed out.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// Resetting to -1 makes a second call harmless and keeps a stale number from closing a descriptor
// that was reused since. A negative value is also how the members say that no list is open.
void CloseDescriptor(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Missing options count as a yes: without them a resume that has nothing left to analyze starts by
// itself.
bool IsAutoStartResume()
{
    CKezDbManagerOptions* options = CKezDbManagerOptions::Instance();
    COptionsImportGeneral* general = options ? options->GetOptionsImportGeneral() : nullptr;
    return general == nullptr || general->CopyValue<bool>(COptionsImportGeneral::idDoAutoStartResume);
}

// The application's version as the connections know it, else the build's.
DBVERSION ApplicationVersion()
{
    if (const IServerConnectionShell* shell = KezServers::GetServerConnectionShell()) {
        const DBVERSION version = shell->GetApplicationVersion();
        // An empty version from the connection shell is treated like no shell at all, and the
        // build's version is used.
        if (!version.IsEmpty())
            return version;
    }
    return kez::shell::GetProgramVersion();
}

// Backup files are readable from 4.0.4.0 on; a build numbered below that reads those of
// its own version, which are the only ones it can have written.
DBVERSION OldestReadableVersion(const DBVERSION& application)
{
    return std::min(DBVERSION(4, 0, 4, 0, false), application);
}

std::wstring VersionText(const DBVERSION& version)
{
    return kez::utils::FromUtf8(version.ToString(true));
}

} // namespace

// Works in stages: choose the file, check version, counts and folders, open the lists, and only
// then overwrite the run's settings. Returns false on cancel or refusal. True means the resume
// goes on, either in the tree-loading dialog or, with nothing left to analyze, directly towards
// the import.
bool CDlgImport::LoadBackupFile()
{
    // An existing wait cursor marks another long step as still under way, so a second load is
    // refused before anything is changed.
    if (m_pWaitCursor != nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"A wait cursor exists already!", false);
        return false;
    }
    CKezDbManagerApp* app = GetKezDbManagerApp();
    CKezDbServer* server = GetTargetServer();
    // The server may have gone since the menu was enabled: that is no programming error.
    if (server == nullptr || app == nullptr) {
        if (app != nullptr)
            app->MessageImportNotPossible();
        return false;
    }
    const std::wstring namingService = server->GetHost();
    const std::wstring serverName = server->GetServerName();

    std::wstring lastBackup;
    // The last backup is looked up per host and server name and preselected in the file dialog.
    app->GetLastImportBackupFile(lastBackup, namingService, serverName);
    CVFileDialog dialog(TRUE, L"bak", lastBackup.c_str(),
                        OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER |
                            OFN_ENABLESIZING,
                        L"Backup File (Backup.bak)|Backup.bak||", this);
    dialog.SetFileNameBufferSize(1048);
    dialog.m_ofn.lpstrTitle = L"Please select the backup file";
    if (dialog.DoModal() != IDOK)
        return false;
    // Set after the dialog was confirmed, so a cancel keeps the earlier selection.
    m_strSelectedBackupFile = dialog.GetPathName();
    const std::wstring backup = m_strSelectedBackupFile;

    CreateWaitCursor();
    SetStatusText(0, L"Loading the backup file... Please standby.");
    // Common exit for a refused file. It forgets the resumed file and removes the wait cursor
    // before the message box opens, and its false lets callers write "return fail(...)". It
    // doesn't close the list descriptors; a caller that has already opened one must do that first.
    const auto fail = [this](const wchar_t* status, const std::wstring& message, const wchar_t* caption, UINT type) {
        m_strResumedBackupFile.clear();
        DeleteWaitCursor();
        SetStatusText(0, status);
        ShowAppMessageBox(message.c_str(), caption, type, 0);
        return false;
    };

    // Version.
    const DBVERSION version(kez::utils::ToUtf8(ReadBackupValue(backup, L"Version")));
    const DBVERSION application = ApplicationVersion();
    const DBVERSION oldest = OldestReadableVersion(application);
    // Tested before the range, since an empty version would otherwise be reported as too old or
    // too new instead of as undeterminable.
    if (version.IsEmpty())
        return fail(L"Invalid version of backup file!",
                    L"Sorry,\nthe version of the selected backup file could not be determined.\nIt therefore cannot "
                    L"be used.",
                    L"Error", MB_ICONERROR);
    if (version < oldest || version > application) {
        const std::wstring message =
            std::wstring(version < oldest
                             ? L"Sorry,\nthe selected backup file was created with a previous version of the "
                             : L"Sorry,\nthe selected backup file was created with a newer version of the ") +
            GetApplicationName() + L" (" + VersionText(version) +
            L").\nIts format cannot be read by the actual version (" + VersionText(application) +
            L").\nIt therefore cannot be used!";
        return fail(L"Invalid version of backup file!", message, L"Error", MB_ICONERROR);
    }

    // Counts and result. A file that claims an orderly end but lacks its counts is read as
    // one of a crashed run: it is outside input, not a broken promise of this program.
    m_strResumedBackupFile = backup;
    m_uiBackupToAnalyzeAll = ReadBackupCount(backup, L"ToAnalyzeAll");
    // The import count stays "not known" unless the run ended in order; a crashed run's count is
    // not read at all.
    m_uiBackupToImportAll = g_uiImportCountNotKnown;
    unsigned result = app->GetLastImportResult(namingService, serverName, &backup);
    if (result != eImportResultCrashed && m_uiBackupToAnalyzeAll == g_uiImportCountNotKnown)
        result = eImportResultCrashed;
    bool showAnalyzeCounts = false;
    bool showImportCounts = false;
    if (result != eImportResultCrashed) {
        m_uiBackupToImportAll = ReadBackupCount(backup, L"ToImportAll");
        // Asked for an orderly end only. A crashed run with nothing left to analyze goes on,
        // because its import list may still hold files.
        if (m_uiBackupToAnalyzeAll == 0 && m_uiBackupToImportAll == 0) {
            return fail(L"Backup file contains nothing to import!",
                        L"There is nothing left to import!\nAll files have been imported during the last import!",
                        L"Information", MB_ICONINFORMATION);
        }
        showAnalyzeCounts = m_uiBackupToAnalyzeAll != 0;
        showImportCounts = m_uiBackupToImportAll != 0 && m_uiBackupToImportAll != g_uiImportCountNotKnown;
    } else {
        // The import totals stay hidden here, as showImportCounts keeps its false; the analysis
        // totals appear if the count is known and not 0.
        showAnalyzeCounts = m_uiBackupToAnalyzeAll != 0 && m_uiBackupToAnalyzeAll != g_uiImportCountNotKnown;
    }
    // The comparison is exact: "True" or "1" makes this a folder import. The other flags below are
    // read the same way.
    const bool archives = ReadBackupValue(backup, L"IsArchives") == L"true";
    // A run cannot go on without its folders; the start of the run would take a missing
    // target folder for a broken promise of this program.
    const std::wstring dataFolder = ReadBackupValue(backup, L"DataDirectory");
    const std::wstring targetFolder = ReadBackupValue(backup, L"ImportFolder");
    if (dataFolder.empty() || targetFolder.empty()) {
        return fail(L"Invalid backup file!",
                    L"Sorry,\nthe selected backup file names no data folder or no target folder.\nIt therefore "
                    L"cannot be used.",
                    L"Error", MB_ICONERROR);
    }

    // The lists, read-only.
    CloseBackupFilesBackedUp();
    if (archives) {
        m_iFileArchivesToAnalyzeBackedUp = OpenListForReading(ReadBackupValue(backup, L"ArchivesToAnalyze"));
        // No close is needed on this failure: all three descriptors were closed just before, and
        // this one is -1.
        if (m_iFileArchivesToAnalyzeBackedUp < 0)
            return fail(L"Error on opening the archive backup file!", L"Error on opening the archive backup file!",
                        nullptr, 0);
    }
    // This list and the import list must open whatever the counts say. An empty regular file is
    // good enough here, a missing one is not.
    m_iFileFilesToAnalyzeBackedUp = OpenListForReading(ReadBackupValue(backup, L"FilesToAnalyze"));
    if (m_iFileFilesToAnalyzeBackedUp < 0) {
        CloseBackupFilesBackedUp();
        return fail(L"Error on opening the analyze backup file!", L"Error on opening the analyze backup file!", nullptr,
                    0);
    }
    m_iFileFilesToImportBackedUp = OpenListForReading(ReadBackupValue(backup, L"FilesToImport"));
    if (m_iFileFilesToImportBackedUp < 0) {
        CloseBackupFilesBackedUp();
        return fail(L"Error on opening the import backup file!", L"Error on opening the import backup file!", nullptr,
                    0);
    }

    // The run's settings.
    InitializeAll(false, false);
    // The settings follow InitializeAll so that its resets can't undo them. The list descriptors
    // and backup counts, however, were set before it and are used after it, so
    // InitializeAll(false, false) must leave them alone.
    m_uiSourceKind = archives ? eImportSourceResumeArchives : eImportSourceResumeFolder;
    m_strDataFolder = dataFolder;
    m_strTargetFolder = targetFolder;
    const bool overwrite = ReadBackupValue(backup, L"DoOverwriteExistingFiles") == L"true";
    m_chkOverwrite.SetCheck(overwrite ? static_cast<int>(BST_CHECKED) : static_cast<int>(BST_UNCHECKED));
    m_uiDoConvertToLowercase = ReadBackupValue(backup, L"DoConvertToLowercase") == L"true" ? 1 : 0;
    m_uiDoTryToImportExternalReferences =
        ReadBackupValue(backup, L"DoTryToImportExternalReferences") == L"true" ? 1 : 0;

    if (showAnalyzeCounts) {
        // The order must match the rows of kAnalyzeRows: entry 3, the geometries, fills row 3. The
        // total row is not summed from these but comes from ToAnalyzeAll.
        static constexpr const wchar_t* kKeys[6] = {L"ToAnalyzeImages", L"ToAnalyzeMaterials",
                                                    L"ToAnalyzeFonts",  L"ToAnalyzeGeometries",
                                                    L"ToAnalyzeScenes", L"ToAnalyzeUnknowns"};
        for (int i = 0; i < 6; ++i)
            KezUtilities::SetWindowTextNumber(static_cast<std::uint64_t>(ReadBackupCount(backup, kKeys[i])),
                                              GetDlgItem(kez::import::ids::kAnalyzeRows[i].total));
        KezUtilities::SetWindowTextNumber(
            static_cast<std::uint64_t>(m_uiBackupToAnalyzeAll),
            GetDlgItem(kez::import::ids::kAnalyzeRows[kez::import::ids::kAnalyzeTotalRow].total));
    }
    if (showImportCounts) {
        // Five keys in the row order of kImportRows; unlike the analysis there is no entry for
        // unknown files.
        static constexpr const wchar_t* kKeys[5] = {L"ToImportImages", L"ToImportMaterials", L"ToImportFonts",
                                                    L"ToImportGeometries", L"ToImportScenes"};
        for (int i = 0; i < 5; ++i)
            KezUtilities::SetWindowTextNumber(static_cast<std::uint64_t>(ReadBackupCount(backup, kKeys[i])),
                                              GetDlgItem(kez::import::ids::kImportRows[i].total));
        KezUtilities::SetWindowTextNumber(
            static_cast<std::uint64_t>(m_uiBackupToImportAll),
            GetDlgItem(kez::import::ids::kImportRows[kez::import::ids::kImportTotalRow].total));
    }
    m_pbImport.SetWindowTextW(L"Resume Import");

    if (m_uiBackupToAnalyzeAll != 0) {
        SLoadFilesToAnalyzeParams params;
        params.pTree = &m_tcFiles;
        // An archive resume builds its tree from the archive list, a folder resume from the file
        // list.
        params.iList = archives ? m_iFileArchivesToAnalyzeBackedUp : m_iFileFilesToAnalyzeBackedUp;
        params.uiProgressTotal = 0;
        params.strBaseFolder = m_strDataFolder;
        params.strFolderPath = m_strDataFolder;
        params.hParent = TVI_ROOT;
        params.ucChecked = 1;
        params.ucRecurse = archives ? 1 : 0;
        m_uiLongActionCode = eLongActionCreateTree;
        // The nothrow form makes the null test below meaningful; a plain new would throw instead.
        m_pLongActionDlg = new (std::nothrow) CDlgLoadFilesToAnalyzeFromBackup(this, eLongActionCreateTree, params);
        if (m_pLongActionDlg == nullptr)
            KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"Out of memory", false);
        return true;
    }

    // Nothing is left to analyze, so no tree is loaded and the import can start from here, at once
    // or by the user's button.
    DeleteWaitCursor();
    if (IsAutoStartResume()) {
        ActivateAllChilds();
        OnPbImport();
        return true;
    }
    SetStatusText(0, L"Ready to resume import from backup file.");
    ActivateMenu();
    ActivateAllChilds();
    // After an orderly end the remaining import count was read, so the text is definite; after a
    // crash it can only say "most probably".
    ShowAppMessageBox(result != eImportResultCrashed
                          ? L"There are no files left for analysis.\nBut there are files left for import!\nPlease "
                            L"press 'Resume import' now to retry to import all those remaining files!"
                          : L"There are no files left for analysis.\nBut there are most probably files left for "
                            L"import!\nPlease press 'Resume import' now to retry to import all those remaining files!",
                      L"Information", MB_ICONINFORMATION, 0);
    return true;
}

// Records the new run's own backup file, so that a further interruption resumes from this run and
// not from the older file. Then an archive resume starts the extraction dialog, while a folder
// resume moves on directly.
void CDlgImport::LoadFilesToImportFromBackupOK()
{
    if (m_pWaitCursor != nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"A wait cursor exists already!", false);
        return;
    }
    CreateWaitCursor();
    // The run's names were taken from the server when the run started, so the run's backup
    // is recorded even when the server has gone meanwhile.
    const std::wstring backup = m_strLogFolder + L"/Backup/Backup.bak";
    if (CKezDbManagerApp* app = GetKezDbManagerApp(); app != nullptr && !m_strServerName.empty())
        app->SetLastImportBackupFile(m_strServerHost, m_strServerName, backup);

    if (m_uiSourceKind != eImportSourceResumeArchives) {
        DeleteWaitCursor();
        ExtractFilesToImportFromArchiveOK();
        return;
    }
    SetStatusText(0, L"Extracting files to import... Please standby.");
    SExtractFilesToImportFromArchiveRequest request;
    // The request holds the address of the member map, not a copy, so the map must stay in place
    // for as long as the request is used.
    request.pArchives = &m_mapArchives;
    request.pTempFolder = &GetTempPath();
    // Counted in characters without any added separator: "/data/in" gives 8.
    request.nSourceFolderLength = m_strDataFolder.size();
    m_uiLongActionCode = eLongActionExtractFilesToImport;
    m_pLongActionDlg =
        new (std::nothrow) CDlgExtractFilesToImportFromArchive(this, eLongActionExtractFilesToImport, request);
    if (m_pLongActionDlg == nullptr)
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"Out of memory", false);
}

// May be called with any of the three lists open or none; LoadBackupFile uses it before opening
// new lists and after a failed open.
void CDlgImport::CloseBackupFilesBackedUp()
{
    CloseDescriptor(m_iFileFilesToAnalyzeBackedUp);
    CloseDescriptor(m_iFileArchivesToAnalyzeBackedUp);
    CloseDescriptor(m_iFileFilesToImportBackedUp);
}

// Fills m_mapArchives from the archive list that LoadBackupFile opened. A list that can't be read
// gives a message and false; single unreadable lines are merely skipped and reported, and the
// result is still true.
bool CDlgImport::PrepareTemporaryMapOfArchiveFilesToArchives()
{
    if (m_uiSourceKind != eImportSourceResumeArchives || m_iFileArchivesToAnalyzeBackedUp < 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No archive list of a resumed archive import!", false);
        return false;
    }
    // Held until return, so other holders of this mutex don't see a half-filled map.
    // AddArchiveFileToTemporaryMapOfArchiveFilesToArchives takes the same non-recursive mutex and
    // must not be called from here.
    std::lock_guard<std::mutex> lock(m_mutexArchives);
    if (!m_mapArchives.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The archive map is not empty!", false);
        return false;
    }
    std::string content;
    const wchar_t* message = nullptr;
    // Success is recognized by message still being null. A new result value therefore needs its
    // own case, or it would pass as a list that was read.
    switch (kez::import2x::ReadBackupList(m_iFileArchivesToAnalyzeBackedUp, content)) {
    case kez::import2x::EBackupListRead::eOk:
        break;
    case kez::import2x::EBackupListRead::eSeekFailed:
        message = L"Error: lseek to start of file!";
        break;
    case kez::import2x::EBackupListRead::eLengthUnknown:
        message = L"Error retrieving the lenght of the file 'ArchivesToAnalyze'!";
        break;
    case kez::import2x::EBackupListRead::eEmpty:
        message = L"Error: The file 'ArchivesToAnalyze' is empty!";
        break;
    case kez::import2x::EBackupListRead::eTooLarge:
        message = L"Error: The file 'ArchivesToAnalyze' is too large!";
        break;
    case kez::import2x::EBackupListRead::eReadFailed:
        message = L"Could not read from file Analyze-File!";
        break;
    case kez::import2x::EBackupListRead::eNothingRead:
        message = L"Tried to read at the EOF of the Analyze-File!";
        break;
    }
    if (message != nullptr) {
        AfxMessageBox(message);
        return false;
    }
    const std::size_t refused = kez::import2x::AddArchivesFromList(content, m_strDataFolder, m_mapArchives);
    if (refused != 0)
        AfxMessageBox(
            (std::to_wstring(refused) + L" line(s) of the file 'ArchivesToAnalyze' could not be read and were skipped!")
                .c_str());
    return true;
}

// Files the path under the archive it belongs to; false means that no archive in the map matches.
// The map has to be filled by PrepareTemporaryMapOfArchiveFilesToArchives first.
bool CDlgImport::AddArchiveFileToTemporaryMapOfArchiveFilesToArchives(const std::wstring& path)
{
    // One lock spans lookup and insertion, so the archive found can't vanish in between.
    std::lock_guard<std::mutex> lock(m_mutexArchives);
    std::wstring archive;
    std::wstring name;
    if (!kez::import2x::FindArchiveOfFile(m_mapArchives, path, archive, name))
        return false;
    // Reached only after a successful lookup, because operator[] would create an entry for a name
    // that is not in the map.
    m_mapArchives[archive].insert(name);
    return true;
}
