/*
 * Loads the backup lists of an earlier import in two long actions: one rebuilds the selection
 * tree, the other hands the files of 'FilesToImport' to the load balancer. In both, the
 * constructor stores the parameters and creates the window, OnInitDialog adds a progress bar if a
 * total is known and starts the worker, and Work does the loading. Work must call WorkEnded on
 * each way out. The import loader also raises the counters of the import dialog and updates its
 * labels as it goes.
 */
#include "gui/import/DlgLoadFromBackup.h"

#include "base/import2x/ArchiveContent.h"
#include "base/import2x/BackupLists.h"
#include "base/import2x/ImportRecords.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/import/DlgImport.h"
#include "gui/import/DlgImportIds.h"
#include "gui/import/LoadBalanceImportThread.h"
#include "gui/import/TreeFillerFromFile.h"

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>

namespace {

constexpr UINT kTimerMs = 500;

// The status bar with its progress bar "Progress:" over the whole pane; false when either
// cannot be made.
bool CreateProgress(CWnd& owner, std::unique_ptr<CStatusBarCtrl>& statusBar, CProgressBar& progress,
                    std::uint32_t total)
{
    // Held locally until it is created, so after a failure the owner's pointer stays empty and the
    // object is destroyed here.
    auto bar = std::make_unique<CStatusBarCtrl>();
    if (!bar->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, RECT{0, 0, 0, 0}, &owner,
                     kez::import::ids::IDC_STATUS_BAR))
        return false;
    // Handed over first because the progress bar needs the status bar as its parent.
    statusBar = std::move(bar);
    // The total is unsigned but the range takes an int, so it is capped: 3000000000 becomes
    // 2147483647 instead of a negative maximum.
    if (!progress.Create(L"Progress:", statusBar.get(), 0, 100,
                         static_cast<int>(std::min<std::uint32_t>(total, INT_MAX))))
        return false;
    progress.SetStep(1);
    return true;
}

} // namespace

// The block's form is the declared one, a reference.
CDlgLoadFilesToAnalyzeFromBackup::CDlgLoadFilesToAnalyzeFromBackup(
    CWnd* pParent, std::uint64_t actionCode,
    const SLoadFilesToAnalyzeParams& params) // NOLINT(modernize-pass-by-value)
    : CDlgCancelLongAction(pParent, actionCode), m_params(params)
{
    if (m_params.pTree == nullptr)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Loading the files to analyze needs a tree!", false);
    // Comes after m_params has been filled, since OnInitDialog reads the progress total from it.
    CreateLongActionWindow();
}

BOOL CDlgLoadFilesToAnalyzeFromBackup::OnInitDialog()
{
    PrepareLongAction(L"Loading files to analyze from backup file", L"Loading files to analyze... Please standby.");
    if (m_params.uiProgressTotal != 0) {
        // If the bar cannot be made, the worker is not started.
        if (!CreateProgress(*this, m_pStatusBar, m_progress, m_params.uiProgressTotal))
            return FALSE;
        // Connected before the worker starts, so the bar is in place when the filler first uses
        // m_info.
        m_info.SetProgressBar(&m_progress);
    }
    return StartWorkerAndTimer(kTimerMs, &CDlgLoadFilesToAnalyzeFromBackup::Work);
}

UINT CDlgLoadFilesToAnalyzeFromBackup::Work(LPVOID pDlg)
{
    auto* dialog = static_cast<CDlgLoadFilesToAnalyzeFromBackup*>(pDlg);
    // Read in place without a copy, so the parameters must stay unchanged while the worker runs.
    const SLoadFilesToAnalyzeParams& params = dialog->m_params;
    if (params.pTree == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"Loading the files to analyze needs a tree!", false);
    } else {
        CTreeFillerFromFile filler(params.iList, kez::utils::ToUtf8(params.strBaseFolder));
        const HTREEITEM parent = params.hParent;
        filler.Fill(*params.pTree, params.strFolderPath, &parent, params.ucChecked != 0, params.ucRecurse != 0,
                    dialog->GetCancelFlag(), &dialog->m_info);
    }
    dialog->WorkEnded();
    return 0;
}

CDlgLoadFilesToImportFromBackup::CDlgLoadFilesToImportFromBackup(CDlgImport* pParent, std::uint64_t actionCode,
                                                                 const SLoadFilesToImportParams& params)
    : CDlgCancelLongAction(pParent, actionCode), m_params(params)
{
    CreateLongActionWindow();
}

BOOL CDlgLoadFilesToImportFromBackup::OnInitDialog()
{
    PrepareLongAction(L"Loading files to import from backup file", L"Loading files to import... Please standby.");
    // A count not known yet (a crashed run) gives no bar either.
    if (m_params.uiProgressTotal != 0 && m_params.uiProgressTotal != g_uiImportCountNotKnown &&
        !CreateProgress(*this, m_pStatusBar, m_progress, m_params.uiProgressTotal))
        return FALSE;
    return StartWorkerAndTimer(kTimerMs, &CDlgLoadFilesToImportFromBackup::Work);
}

namespace {

// Turns the result of reading the list into a message; null stands for success, which lets the
// caller test and store it in one condition.
const wchar_t* ReadFailureText(kez::import2x::EBackupListRead read)
{
    using kez::import2x::EBackupListRead;
    switch (read) {
    case EBackupListRead::eOk:
        return nullptr;
    case EBackupListRead::eSeekFailed:
        return L"Error while trying to move to the beginning of the file 'FilesToImport'!";
    case EBackupListRead::eLengthUnknown:
        return L"Error retrieving the lenght of the file 'FilesToImport'!";
    case EBackupListRead::eEmpty:
        return L"Error: The file 'FilesToImport' is empty!";
    case EBackupListRead::eTooLarge:
        return L"Error: The file 'FilesToImport' is too large!";
    case EBackupListRead::eReadFailed:
        return L"Could not read from file Import-File!";
    case EBackupListRead::eNothingRead:
        return L"Tried to read at the EOF of the Import-File!";
    }
    // Reached only by a value outside the listed ones; it gets the same text as a failed read.
    return L"Could not read from file Import-File!";
}

// Cuts at the last separator of either kind: 'data\a/b.txt' gives 'b.txt'. A path without a
// separator comes back whole, and one that ends in a separator gives an empty name.
std::wstring FileNameOf(const std::wstring& path)
{
    const std::size_t cut = path.find_last_of(L"/\\");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

} // namespace

UINT CDlgLoadFilesToImportFromBackup::Work(LPVOID pDlg)
{
    auto* dialog = static_cast<CDlgLoadFilesToImportFromBackup*>(pDlg);
    // The cast relies on the constructor, which accepts only a CDlgImport as parent.
    auto* import = static_cast<CDlgImport*>(dialog->m_pParent);
    CLoadBalanceImportThread* balancer = import->GetLoadBalancer();
    const bool archives = import->GetSourceKind() == eImportSourceResumeArchives;
    // The temporary folder is needed only for archives, where the files are taken from there; a
    // folder run uses the listed paths themselves.
    const std::wstring tempFolder = archives ? import->GetTempPath() : std::wstring();
    const std::wstring& dataFolder = import->GetDataFolder();

    std::string content;
    if (const wchar_t* failure = ReadFailureText(kez::import2x::ReadBackupList(dialog->m_params.iList, content))) {
        AfxMessageBox(failure);
        dialog->WorkEnded();
        return 0;
    }
    if (balancer == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"Loading the files to import needs a load balancer!", false);
        dialog->WorkEnded();
        return 0;
    }

    std::size_t refused = 0;
    kez::import2x::CBackupListLines lines(content);
    std::string_view line;
    kez::import2x::SImportListLine entry;
    // Cancel is tested before the next line is taken, so entries already handed to the balancer
    // stay there.
    while (!dialog->IsCancelRequested() && lines.Next(line)) {
        if (!kez::import2x::ParseFilesToImportLine(line, entry)) {
            // A bad line does not end the load; it is counted for the message at the end.
            ++refused;
            continue;
        }
        SFileToImport record;
        record.uiSize = entry.uiSize;
        record.eType = static_cast<EImportFileType>(entry.ucType);
        record.ucLevel = entry.ucLevel;
        // The path is checked before it is joined to any folder. Only entries not yet done are
        // entered in the map of archive files, because the test of bDone stops the condition
        // before the call; if that call fails, the line is refused as well.
        if (archives) {
            // Relative to the temporary folder, below the archive's own folder there.
            if (!Kez26Utilities::IsConfinedRelativePath(entry.strPath) ||
                (!entry.bDone &&
                 !import->AddArchiveFileToTemporaryMapOfArchiveFilesToArchives(dataFolder + L"/" + entry.strPath))) {
                ++refused;
                continue;
            }
            // Windows does not allow a colon in file names, so 'a:b/c.txt' becomes 'a_b/c.txt'
            // below the temporary folder. This must follow the map call above, which needs the
            // path as listed.
            std::replace(entry.strPath.begin(), entry.strPath.end(), L':', L'_');
            record.strFile = tempFolder + L"/" + entry.strPath;
        } else {
            // A folder run lists full paths; only those below the data folder are taken.
            std::wstring relative;
            // Only the result of the check matters here; the record keeps the full path and the
            // relative one is dropped.
            if (!kez::import2x::GetConfinedPathBelow(entry.strPath, dataFolder, relative)) {
                ++refused;
                continue;
            }
            record.strFile = entry.strPath;
        }
        // Finished files are passed to the balancer too, but they do not raise the counters or
        // move the bar. An entry the balancer turns down is left out in the same way and is not
        // added to refused.
        if (!balancer->AddToListOfFilesToImport(record, entry.bDone) || entry.bDone)
            continue;

        // Index 0 to 4 of the counters are the types 0 to 4, index 6 all; a file of unknown
        // type (6) counts in the total only.
        std::uint32_t* counters = import->m_auiToImport;
        // The bound also protects the index into kImportRows. A file of type 3 raises counters 3
        // and 6, one of type 6 only counter 6.
        if (entry.ucType <= eImportFileTypeScene) {
            const std::uint32_t count = ++counters[entry.ucType];
            if (CWnd* label = import->GetDlgItem(kez::import::ids::kImportRows[entry.ucType].total))
                label->SetWindowTextW(std::to_wstring(static_cast<int>(count)).c_str());
        }
        const std::uint32_t all = ++counters[6];
        if (CWnd* label = import->GetDlgItem(kez::import::ids::kImportRows[kez::import::ids::kImportTotalRow].total))
            label->SetWindowTextW(std::to_wstring(static_cast<int>(all)).c_str());
        dialog->m_stStatus.SetWindowTextW((L"Loaded: " + FileNameOf(record.strFile)).c_str());
        // Without a total no status bar was made, and the progress control must not be stepped.
        if (dialog->m_pStatusBar)
            dialog->m_progress.StepIt();
    }
    // Skipped lines are reported once for the whole list, also after a cancel.
    if (refused != 0)
        AfxMessageBox(
            (std::to_wstring(refused) + L" line(s) of the file 'FilesToImport' could not be read and were skipped!")
                .c_str());
    dialog->WorkEnded();
    return 0;
}
