// Backup files of a run: Backup.bak and the lists of what is still to do.

#include "gui/import/DlgImport.h"

#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/import/ImportHelpers.h"
#include "gui/import/ImportLogLines.h"
#include "gui/import/TreeFillerBase.h"
#include "gui/shell/startup/ModuleVersion.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Marks wait in m_vecPendingMarks until ten have gathered, which spares a seek, write and sync per
// file. Up to nine analysed files can therefore still lack their mark on disk if the process dies.
constexpr std::size_t kMarksPerBatch = 10;
constexpr UINT kTreeUnchecked = 1;

// Repeats the write until the whole string is out, since one call may take only part of it. After
// a failure some leading bytes can already be in the file. An empty string succeeds without
// touching fd.
bool WriteBackupBytes(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes sets no error, so errno gets a value here for callers that put it
        // into their message.
        if (written == 0)
            errno = EIO;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Each mark replaces one byte in place, so the file keeps its length and the offsets of other
// lines stay valid. The position then returns to the end, where the next line belongs.
void WriteMarks(int fd, const std::vector<std::int32_t>& offsets)
{
    for (const std::int32_t offset : offsets)
        if (::lseek(fd, offset, SEEK_SET) == offset)
            WriteBackupBytes(fd, "*");
    ::lseek(fd, 0, SEEK_END);
}

// Says why a line of a list to analyse could not be written; false, so that the run stops.
bool ReportListWriteFailure(const wchar_t* list, int error)
{
    const std::wstring text = std::wstring(L"The line could not be written to ") + list + L": " +
                              kez::utils::FromUtf8(std::strerror(error)) + L"\nThe import is stopped.";
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

const wchar_t* Flag(bool value)
{
    return value ? L"true" : L"false";
}

// Checked or partly checked.
bool IsChecked(const CTreeCtrl& tree, HTREEITEM item)
{
    // The state image index sits in bits 12 to 15: 0x2000 gives 2, which is above 1 and counts as
    // checked. An item without a state image gives 0 and counts as unchecked.
    return (tree.GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) > kTreeUnchecked;
}

} // namespace

// Makes the files that WriteAllToFilesToAnalyze fills afterwards, so it has to succeed first. On
// failure the lists already opened stay open in their members until CloseBackupFiles. The run
// folder must exist, because mkdir makes only the last level; its result is not needed, as a
// missing folder shows when Backup.bak is opened.
bool CDlgImport::CreateBackupFiles(const std::wstring& runFolder)
{
    const std::wstring folder = runFolder + L"/Backup";
    ::mkdir(kez::utils::ToUtf8(folder).c_str(), 0700);

    // Backup.bak begins as UTF-16LE text with its byte-order mark; the profile functions fill it.
    const std::wstring backup = folder + L"/Backup.bak";
    int fd = kez::import::OpenImportRunFile(backup, true);
    if (fd < 0)
        return false;
    const bool marked = WriteBackupBytes(fd, "\xFF\xFE");
    // Closed before the settings are written, because WriteStringToIniFile works on the file by
    // its path.
    CloseFile(fd);
    if (!marked)
        return false;

    const std::wstring filesToAnalyze = folder + L"/FilesToAnalyze.bak";
    const std::wstring archivesToAnalyze = folder + L"/ArchivesToAnalyze.bak";
    const std::wstring filesToImport = folder + L"/FilesToImport.bak";
    const bool archives = IsArchiveSource(m_uiSourceKind);
    m_iFileFilesToAnalyze = kez::import::OpenImportRunFile(filesToAnalyze, true);
    if (m_iFileFilesToAnalyze < 0)
        return false;
    if (archives) {
        m_iFileArchivesToAnalyze = kez::import::OpenImportRunFile(archivesToAnalyze, true);
        if (m_iFileArchivesToAnalyze < 0)
            return false;
    }
    m_iFileFilesToImport = kez::import::OpenImportRunFile(filesToImport, true);
    if (m_iFileFilesToImport < 0)
        return false;

    CKezDbServer* server = GetTargetServer();
    CKezDbManagerApp* app = GetKezDbManagerApp();
    if (server == nullptr || app == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The import has no target server.", false);
        return false;
    }
    // The result is stored as crashed in advance, together with the path of Backup.bak. If the
    // process dies before another result replaces it, this entry remains and points to the backup.
    app->SetLastImportResult(server->GetHost(), server->GetServerName(), eImportResultCrashed, &backup);

    const std::wstring unknown = std::to_wstring(g_uiImportCountNotKnown);
    std::vector<std::pair<const wchar_t*, std::wstring>> keys = {
        {L"Version", kez::utils::FromUtf8(kez::shell::GetProgramVersion().ToString(false))},
        {L"DataDirectory", m_strDataFolder},
        {L"ImportFolder", m_strTargetFolder},
        {L"FilesToAnalyze", filesToAnalyze},
        {L"FilesToImport", filesToImport},
    };
    if (archives) {
        keys.emplace_back(L"IsArchives", L"true");
        keys.emplace_back(L"ArchivesToAnalyze", archivesToAnalyze);
    }
    const bool overwrite = m_chkOverwrite.GetSafeHwnd() != nullptr && m_chkOverwrite.GetCheck() == BST_CHECKED;
    keys.emplace_back(L"DoOverwriteExistingFiles", Flag(overwrite));
    keys.emplace_back(L"DoConvertToLowercase", Flag(m_uiDoConvertToLowercase != 0));
    keys.emplace_back(L"DoTryToImportExternalReferences", Flag(m_uiDoTryToImportExternalReferences != 0));
    // Neither total is known yet, so both keys start with the "not known" number rather than with
    // 0, which would read as a real count.
    keys.emplace_back(L"ToAnalyzeAll", unknown);
    keys.emplace_back(L"ToImportAll", unknown);
    for (const auto& [key, value] : keys)
        if (!app->WriteStringToIniFile(backup, L"BackupInfos", key, value, std::wstring()))
            return false;
    return true;
}

// Writes a line for each gathered file and remembers where its mark goes; for an archive source it
// then lists the checked archives of the tree.
bool CDlgImport::WriteAllToFilesToAnalyze()
{
    // One line per path, in path order; the first list that holds a path gives its type.
    std::map<FileInfo, EImportFileType> files;
    for (std::size_t i = 0; i < 6; ++i)
        for (const FileInfo& file : m_avecFilesToAnalyze[i])
            files.emplace(file, g_aeImportFileCodes[i]);

    const bool archives = IsArchiveSource(m_uiSourceKind);
    // With an empty temporary folder the cut below would be 1, and each line would hold nearly the
    // full path instead of a relative one.
    if (archives && !files.empty() && m_strTempFolder.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The temporary folder is not known.", false);
        return false;
    }
    // The extra 1 drops the separator: for the folder "/data" the cut is 6, and "/data/a/b"
    // becomes "a/b". Extracted files lie below the temporary folder, others below the data folder.
    const std::size_t cut = (archives ? m_strTempFolder.size() : m_strDataFolder.size()) + 1;
    for (const auto& [file, type] : files) {
        const std::wstring relative = file.path.size() > cut ? file.path.substr(cut) : std::wstring();
        const std::string line = kez::utils::ToUtf8(
            kez::import::ComposeFilesToAnalyzeLine(relative, file.size, static_cast<std::uint32_t>(type)));
        // A line that is not there would make a resumed run skip its file for good.
        if (!WriteBackupBytes(m_iFileFilesToAnalyze, line))
            return ReportListWriteFailure(L"FilesToAnalyze.bak", errno);
        // Right after the write the position is the end of the line. The mark belongs on the third
        // byte from there, so a line ending at position 40 gets offset 37. A failed lseek gives -1
        // and is caught by the range check.
        const off_t position = m_iFileFilesToAnalyze >= 0 ? ::lseek(m_iFileFilesToAnalyze, 0, SEEK_CUR) : -1;
        // The offsets are kept as 32-bit numbers.
        if (position <= 3 || position - 3 > INT32_MAX)
            return false;
        // The key is the full path, not the relative one in the line, because
        // MarkAsAnalyzedInFilesToAnalyze looks it up that way.
        m_mapMarkOffsets[file.path] = static_cast<std::int32_t>(position - 3);
    }
    if (!archives)
        return true;

    if (m_iFileArchivesToAnalyze < 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"ArchivesToAnalyze.bak is not open.", false);
        return false;
    }
    // Archives are named relative to the data folder, unlike the files extracted from them.
    const std::size_t dataCut = m_strDataFolder.size() + 1;
    // Pre-order: below an item only when it is a checked folder.
    std::vector<HTREEITEM> pending;
    for (HTREEITEM item = m_tcFiles.GetChildItem(TVI_ROOT); item; item = m_tcFiles.GetNextSiblingItem(item))
        pending.push_back(item);
    // The stack is popped from its end, so the top-level items are reversed to come out in tree
    // order. Children are pushed in reverse for the same reason.
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        const HTREEITEM item = pending.back();
        pending.pop_back();
        // Skipping an unchecked item leaves out its whole subtree, as its children are not pushed.
        if (!IsChecked(m_tcFiles, item))
            continue;
        const auto* data = reinterpret_cast<const STreeItemData*>(m_tcFiles.GetItemData(item));
        if (data != nullptr && data->ucType == eImportFileTypeFolder) {
            std::vector<HTREEITEM> children;
            for (HTREEITEM child = m_tcFiles.GetChildItem(item); child; child = m_tcFiles.GetNextSiblingItem(child))
                children.push_back(child);
            pending.insert(pending.end(), children.rbegin(), children.rend());
            continue;
        }
        if (data == nullptr) {
            // Folder items of a source root may carry no data; an archive always does.
            continue;
        }
        if (data->ucType != eImportFileTypeArchive)
            continue;
        // Works on a copy, so the item's own path keeps its backslashes. The replacement does not
        // change the length, so dataCut still fits.
        std::wstring path = data->strPath;
        for (wchar_t& c : path)
            if (c == L'\\')
                c = L'/';
        const std::wstring relative = path.size() > dataCut ? path.substr(dataCut) : std::wstring();
        // The size is written as 0, and no mark offset is kept: marks go into FilesToAnalyze.bak
        // only.
        if (!WriteBackupBytes(m_iFileArchivesToAnalyze, kez::utils::ToUtf8(kez::import::ComposeFilesToAnalyzeLine(
                                                            relative, 0, eImportFileTypeArchive))))
            return ReportListWriteFailure(L"ArchivesToAnalyze.bak", errno);
    }
    return true;
}

// Queues the mark of one analysed file and writes the queue when it is full. An unknown path is
// reported but still answers true, so the caller carries on.
bool CDlgImport::MarkAsAnalyzedInFilesToAnalyze(const std::wstring& fullPath)
{
    const auto found = m_mapMarkOffsets.find(fullPath);
    if (found == m_mapMarkOffsets.end()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The file is not in the list of files to analyse.", false);
        return true;
    }
    m_vecPendingMarks.push_back(found->second);
    // Each file is marked once; a second call for the same path ends in the error report above.
    m_mapMarkOffsets.erase(found);
    if (m_vecPendingMarks.size() >= kMarksPerBatch) {
        if (m_iFileFilesToAnalyze >= 0) {
            // The sync after the batch puts the marks on disk, so that they also outlast a failure
            // of the system.
            WriteMarks(m_iFileFilesToAnalyze, m_vecPendingMarks);
            ::fsync(m_iFileFilesToAnalyze);
        }
        m_vecPendingMarks.clear();
    }
    return true;
}

// Writes the marks of the last, incomplete batch before the list is closed; without this up to
// nine analysed files would stay unmarked after an orderly end.
void CDlgImport::CloseBackupFiles()
{
    if (m_iFileFilesToAnalyze >= 0) {
        WriteMarks(m_iFileFilesToAnalyze, m_vecPendingMarks);
        // The offsets fit this file only. Left in the queue, they would put marks into wrong
        // places of the next run's list.
        m_vecPendingMarks.clear();
        CloseFile(m_iFileFilesToAnalyze);
    }
    CloseFile(m_iFileArchivesToAnalyze);
    CloseFile(m_iFileFilesToImport);
}
