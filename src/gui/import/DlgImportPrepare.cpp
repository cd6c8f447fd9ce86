// The preparation of a run: the checked part of the tree filled and collected, archives
// extracted, the load balancer created, configured and given the files to analyse, and
// the start of the run.

#include "base/abstractdata/ADPolicies.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/import/AnalyzeHandOverOrder.h"
#include "gui/import/DlgCancelLongAction.h"
#include "gui/import/DlgImport.h"
#include "gui/import/DlgLoadFromBackup.h"
#include "gui/import/ImportLogLines.h"
#include "gui/import/ImportThread.h"
#include "gui/import/LoadBalanceImportThread.h"
#include "gui/import/TreeFillerBase.h"
#include "gui/platform/ui/ProgressCtrl.h"
#include "gui/preferences/ApplicationFolders.h"

#include <algorithm>
#include <ctime>
#include <cwctype>
#include <filesystem>
#include <list>
#include <new>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Shown for each file that the load balancer refuses in HandOverFilesToAnalyze.
constexpr const wchar_t* kDuplicateMessage = L"Pre-Analysis: File exists at least twice in the archive!";
// Used for the log of the new run and for that of the resumed run, so the name must be the same in
// both run folders.
constexpr const wchar_t* kFontRefTransLog = L"FontRefTrans.log";
// Where the font-reference log of a resumed run lies, relative to its backup file.
constexpr const wchar_t* kBackupFileInRunFolder = L"Backup/Backup.bak";

// Index of a file code (0, 1, 2, 3, 4, 6) in the per-type lists and counts.
std::size_t ListIndexOfType(EImportFileType type)
{
    // The unknown type has code 6 but uses slot 5, which closes the gap in the six lists; codes 0
    // to 4 are their own slot. No range check is made, so folder and archive types must be
    // filtered out before.
    return type == eImportFileTypeUnknown ? 5 : static_cast<std::size_t>(type);
}

// Sets the working directory of the whole process, not just of this thread. If the change fails,
// the error is ignored and the old directory stays.
void RestoreCheckedStartupDirectory()
{
    const std::wstring startup = kez::preferences::GetApplicationFolders().GetStartupDirectory();
    if (startup.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return;
    }
    std::error_code error;
    std::filesystem::current_path(std::filesystem::path(startup), error);
}

// Missing options count as "no", so the user then has to start the resumed import by hand.
bool IsDoAutoStartResume()
{
    CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance();
    COptionsImportGeneral* general = options != nullptr ? options->GetOptionsImportGeneral() : nullptr;
    return general != nullptr && general->CopyValue<bool>(COptionsImportGeneral::idDoAutoStartResume);
}

// Converts character by character under the current C locale, so the length never changes.
std::wstring LowerCased(const std::wstring& text)
{
    std::wstring out = text;
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

} // namespace

// Starts the preparation and returns while it is still going on. Each long step runs in its own
// dialog, whose result message reaches OnDlgCancelLongActionOK or OnDlgCancelLongActionCanceled,
// and these call the next step.
void CDlgImport::DoImport()
{
    // The wait cursor doubles as a busy flag: while it exists, a step is under way. A load
    // balancer means that a run is still there, and without a source there is nothing to import.
    if (m_pLoadBalancer != nullptr || HasWaitCursor() || m_uiSourceKind == eImportSourceNone) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        return;
    }
    // Stays on beyond the end of this method. EndLongAction removes it when the dialog reports its
    // result; EndPreparationWithError does so if the dialog is never reached.
    CreateWaitCursor();
    m_bLogProblemsOnly = m_chkLogProblemsOnly.GetCheck() == BST_CHECKED;
    m_pbImport.EnableWindow(FALSE);

    bool ok = OpenLogFiles();
    // Only archives need a temporary folder, as their files must be extracted first. It is made
    // only after the logs could be opened.
    if (ok && IsArchiveSource(m_uiSourceKind)) {
        std::uint32_t error = 0;
        ok = CreateTempPath(&error);
    }
    if (!ok) {
        EndPreparationWithError();
        return;
    }
    m_tcFiles.Invalidate();
    // Paints the tree once more before its redrawing is turned off, so that it doesn't show a
    // half-drawn state while it is filled. Both FillTreeAfterStartOfImportOK and the cancel branch
    // of this action turn redrawing on again.
    m_tcFiles.UpdateWindow();
    m_tcFiles.SetRedraw(FALSE);
    SetStatusText(0, L"Loading selected files... Please standby.");

    const bool resume = IsResumeSource(m_uiSourceKind);
    SFillTreeRequest request;
    request.pTree = &m_tcFiles;
    request.hRoot = TVI_ROOT;
    request.strPath = m_strDataFolder;
    // A resumed run fills the tree from the backed-up list file, a new one from the folder; the
    // descriptor -1 stands for "no list".
    request.uiSource = resume ? 1 : 0;
    request.iListFile = resume ? m_iFileFilesToAnalyzeBackedUp : -1;
    // A count of zero and the marker for an unknown count both become 0. The marker must not get
    // through, because it would be taken for a real and huge number of files.
    request.uiProgressMax = resume && m_uiBackupToAnalyzeAll != 0 && m_uiBackupToAnalyzeAll != g_uiImportCountNotKnown
                                ? m_uiBackupToAnalyzeAll
                                : 0;
    request.uiArchiveMode = IsArchiveSource(m_uiSourceKind) ? 1 : 0;
    // Set before the dialog is created, because EndLongAction accepts a result only if its code
    // equals this one.
    m_uiLongActionCode = eLongActionLoadSelectedFiles;
    m_pLongActionDlg = new (std::nothrow) CDlgFillTree(this, eLongActionLoadSelectedFiles, request);
    if (m_pLongActionDlg == nullptr)
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", false);
}

// Takes back a start that failed in DoImport before the first long dialog was created. It may run
// when only some of the files are open, and it gives the menu, the tree and the import button back
// to the user. The wait cursor goes last, so the dialog counts as busy until everything is
// restored.
void CDlgImport::EndPreparationWithError()
{
    if (IsResumeSource(m_uiSourceKind))
        CloseBackupFilesBackedUp();
    CloseLogFiles();
    CloseBackupFiles();
    SetStatusText(0, L"Import terminated due to error.");
    ResetValues();
    ActivateMenu();
    EnableTree(true);
    if (m_bExpertMode)
        m_cbInstances.EnableWindow(TRUE);
    m_pbImport.EnableWindow(TRUE);
    m_pbImport.SetFocus();
    DeleteWaitCursor();
}

// The common end of a long action, whether it succeeded or was cancelled. It removes the wait
// cursor and the dialog object even when the code turns out to be wrong. A true result means that
// the caller may act on the message.
bool CDlgImport::EndLongAction(WPARAM code, bool bDialogExists)
{
    if (!HasWaitCursor()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
    } else {
        DeleteWaitCursor();
    }
    // Steps that fail without a dialog post their result themselves, so there is nothing to delete
    // for them.
    if (bDialogExists) {
        if (m_pLongActionDlg == nullptr) {
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        } else {
            delete m_pLongActionDlg;
            m_pLongActionDlg = nullptr;
        }
    }
    // A message for another action than the current one must not trigger a next step. The stored
    // code is reset here too, so a later message can't match it by chance.
    if (code != m_uiLongActionCode) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        m_uiLongActionCode = eLongActionNone;
        return false;
    }
    m_uiLongActionCode = eLongActionNone;
    return true;
}

// Chooses the next step after a finished dialog. EndLongAction runs first because the step methods
// refuse to work while the wait cursor is on.
LRESULT CDlgImport::OnDlgCancelLongActionOK(WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    if (!EndLongAction(wParam, true))
        return 0;
    switch (wParam) {
    case eLongActionCreateTree:
        if (IsResumeSource(m_uiSourceKind)) {
            // With automatic resume the import is started at once, and the return leaves out the
            // code below that would enable the menu.
            if (IsDoAutoStartResume()) {
                ActivateAllChilds();
                OnPbImport();
                return 0;
            }
            SetStatusText(0, L"Ready to resume import from backup file.");
        } else if (IsArchiveSource(m_uiSourceKind)) {
            SetStatusText(0, L"Ready to select archives to import.");
        } else {
            SetStatusText(0, L"Ready to select directories/files to import.");
        }
        ActivateMenu();
        ActivateAllChilds();
        break;
    case eLongActionLoadSelectedFiles:
        FillTreeAfterStartOfImportOK();
        break;
    case eLongActionExtractFilesToAnalyze:
        ExtractFilesToAnalyzeFromArchiveOK();
        break;
    case eLongActionLoadFilesToImport:
        if (!IsResumeSource(m_uiSourceKind)) {
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
            break;
        }
        LoadFilesToImportFromBackupOK();
        break;
    case eLongActionExtractFilesToImport:
        // Files to import are extracted only when archives are resumed, and only after
        // ExtractFilesToAnalyzeFromArchiveOK has created the load balancer.
        if (m_uiSourceKind != eImportSourceResumeArchives || m_pLoadBalancer == nullptr) {
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
            break;
        }
        // The map from files to archives was needed for the extraction only, so it is emptied
        // before the run starts.
        ClearArchiveMap();
        ExtractFilesToImportFromArchiveOK();
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        break;
    }
    return 0;
}

// An lParam of 0 says that a dialog sent the message and must be deleted; the messages this class
// posts itself carry 1. What has to be undone depends on how far the preparation got: up to the
// extraction of the files to analyze no load balancer exists, after that it has to be stopped.
LRESULT CDlgImport::OnDlgCancelLongActionCanceled(WPARAM wParam, LPARAM lParam)
{
    if (!EndLongAction(wParam, lParam == 0))
        return 0;
    switch (wParam) {
    case eLongActionCreateTree:
        InitializeAll(false, true);
        SetStatusText(0, L"Creation of tree structure aborted!");
        break;
    case eLongActionLoadSelectedFiles:
        SetStatusText(0, L"Loading selected files aborted!");
        // DoImport turned redrawing off for this action; without this call the tree would stay
        // frozen after the cancel.
        m_tcFiles.SetRedraw(TRUE);
        m_tcFiles.Invalidate();
        m_tcFiles.UpdateWindow();
        ActivateMenu();
        ActivateAllChilds();
        break;
    case eLongActionExtractFilesToAnalyze:
        if (!IsArchiveSource(m_uiSourceKind)) {
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
            break;
        }
        SetStatusText(0, L"Extracting files to analyze aborted!");
        ActivateMenu();
        ActivateAllChilds();
        break;
    // Neither action has a dialog. Both codes come from messages posted in
    // ExtractFilesToAnalyzeFromArchiveOK, when the load balancer is already running.
    case eLongActionSaveSelection:
    case eLongActionPrepareArchives:
        SetStatusText(0, L"Error!");
        StopLoadBalancerWithReason(wParam == eLongActionSaveSelection ? eImportStopSaveSelectionFailed
                                                                      : eImportStopPrepareArchivesFailed);
        break;
    case eLongActionLoadFilesToImport: {
        if (!IsResumeSource(m_uiSourceKind) || m_pLoadBalancer == nullptr) {
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
            break;
        }
        // The files lie in the folder that is deleted next, so they are closed first. The run has
        // imported nothing yet, and its folder goes with all its contents; an error while deleting
        // is ignored.
        CloseLogAndBackupFiles();
        if (!m_strLogFolder.empty()) {
            std::error_code error;
            fs::remove_all(fs::path(m_strLogFolder), error);
        }
        SetStatusText(0, L"Loading files to import aborted!");
        StopLoadBalancerWithReason(eImportStopLoadFilesToImportCanceled);
        break;
    }
    case eLongActionExtractFilesToImport:
        if (m_uiSourceKind != eImportSourceResumeArchives || m_pLoadBalancer == nullptr) {
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
            break;
        }
        SetStatusText(0, L"Extracting files to import aborted!");
        // As after a successful extraction, the map is no longer needed and is emptied before the
        // load balancer is told to stop.
        ClearArchiveMap();
        StopLoadBalancerWithReason(eImportStopExtractFilesToImportCanceled);
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", false);
        break;
    }
    return 0;
}

// Collects the checked files of the now complete tree. Sources without archives go straight on to
// the load balancer; archives first go through the extraction dialog.
void CDlgImport::FillTreeAfterStartOfImportOK()
{
    if (HasWaitCursor()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        return;
    }
    CreateWaitCursor();
    SetStatusText(0, L"Preparing data to import... Please standby.");
    m_tcFiles.SetRedraw(TRUE);
    m_tcFiles.Invalidate();
    m_tcFiles.UpdateWindow();

    // Depth first in tree order; an unchecked item is skipped with its subtree.
    std::vector<HTREEITEM> pending;
    for (HTREEITEM item = m_tcFiles.GetRootItem(); item != nullptr; item = m_tcFiles.GetNextSiblingItem(item))
        pending.push_back(item);
    // The vector is used as a stack, whose last entry is taken first. Root items A, B, C are
    // therefore stored as C, B, A, and A comes out first.
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        const HTREEITEM item = pending.back();
        pending.pop_back();
        // Children are pushed only when their parent is handled, so skipping an item here leaves
        // out all that lies below it.
        if (!IsTreeItemChecked(item))
            continue;
        const auto* data = reinterpret_cast<const STreeItemData*>(m_tcFiles.GetItemData(item));
        if (data == nullptr) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
            continue;
        }
        // An archive adds no file here and its children aren't visited; the extraction dialog
        // below gets the whole tree and deals with the archives.
        if (data->ucType == eImportFileTypeArchive)
            continue;
        if (data->ucType == eImportFileTypeFolder) {
            std::vector<HTREEITEM> children;
            for (HTREEITEM child = m_tcFiles.GetChildItem(item); child != nullptr;
                 child = m_tcFiles.GetNextSiblingItem(child))
                children.push_back(child);
            // Pushed in reverse for the same reason as the root items: with children A1 and A2, A1
            // ends up on top and is handled before A2 and before the siblings of A.
            pending.insert(pending.end(), children.rbegin(), children.rend());
            continue;
        }
        AddFileToAnalyze(static_cast<EImportFileType>(data->ucType), FileInfo{data->strPath, data->uiSize});
    }

    if (!IsArchiveSource(m_uiSourceKind)) {
        // The next step takes an existing wait cursor as a sign of work in progress and would
        // refuse to run, so it has to go before the call.
        DeleteWaitCursor();
        ExtractFilesToAnalyzeFromArchiveOK();
        return;
    }
    SetStatusText(0, L"Extracting files to analyze... Please standby.");
    SExtractFilesFromArchiveRequest request;
    request.pTree = &m_tcFiles;
    request.bResume = m_uiSourceKind == eImportSourceResumeArchives;
    request.strSourceFolder = m_strDataFolder;
    m_uiLongActionCode = eLongActionExtractFilesToAnalyze;
    m_pLongActionDlg = new (std::nothrow) CDlgExtractFilesFromArchive(this, eLongActionExtractFilesToAnalyze, request);
    if (m_pLongActionDlg == nullptr)
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", false);
}

// Creates the load balancer thread, saves the selection, configures the thread and hands the files
// to analyze over to it. The thread runs from early on, but the message that begins the analysis
// is posted only by ExtractFilesToImportFromArchiveOK. A resumed run first loads its remaining
// files to import through one more dialog.
void CDlgImport::ExtractFilesToAnalyzeFromArchiveOK()
{
    if (HasWaitCursor() || m_pLoadBalancer != nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        return;
    }
    CreateWaitCursor();

    auto* balancer = new (std::nothrow) CLoadBalanceImportThread;
    if (balancer == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", false);
        return;
    }
    // The dialog owns the object: it stays readable until the dialog has seen its end.
    balancer->m_bAutoDelete = FALSE;
    // Set before the thread starts, so that it never runs without its dialog.
    balancer->m_pDlgImport = this;
    if (AfxBeginThread(balancer, 0, 0, 0) == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", false);
        delete balancer;
        return;
    }
    // Stored only once the thread has started. From here on an abort has to go through
    // StopLoadBalancerWithReason, since deleting the object would pull it away from a running
    // thread.
    m_pLoadBalancer = balancer;
    m_bStopRequestPosted = false;
    UpdateOverwriteCheckBox();
    m_iInstanceDelta = 0;

    SetStatusText(0, L"Saving selection... Please standby.");
    if (!WriteAllToFilesToAnalyze()) {
        m_uiLongActionCode = eLongActionSaveSelection;
        // Posted instead of called, so that this method has ended before the cancel is handled.
        // The 1 says that no dialog exists, and the code is set just before so that EndLongAction
        // accepts the message. The wait cursor stays on, because EndLongAction removes it.
        PostMessage(GetLongActionCanceledMessage(), eLongActionSaveSelection, 1);
        return;
    }
    SetStatusText(0, L"Preparing import... Please standby.");
    RestoreCheckedStartupDirectory();

    if (GetCurrentServer() == 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
    // The thread is running already, but these settings are complete before the start message is
    // posted, so the analysis begins with all of them in place.
    balancer->m_uiNumberOfImportThreads = m_uiInstanceCount;
    balancer->m_usBasePort = CImportThread::GetBasePort();
    balancer->m_usServerId = GetCurrentServer();
    balancer->m_strTargetFolder = m_strTargetFolder;
    balancer->m_strFontRefTransLog = m_strLogFolder + L"/" + kFontRefTransLog;
    balancer->m_strLogFolder = m_strLogFolder;
    balancer->m_strEnginePath = CImportThread::GetImportEnginePath();
    balancer->m_iFileFilesToImport = m_iFileFilesToImport;
    balancer->m_bShowInstances = m_chkShowInstances.GetCheck() == BST_CHECKED;
    balancer->m_bDoOverwriteExistingFiles = m_chkOverwrite.GetCheck() == BST_CHECKED;
    balancer->m_bDoConvertToLowercase = m_uiDoConvertToLowercase != 0;
    balancer->m_bDoTryToImportExternalReferences = m_uiDoTryToImportExternalReferences != 0;

    if (IsResumeSource(m_uiSourceKind)) {
        if (m_strResumedBackupFile.empty()) {
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        } else if (const std::size_t at = m_strResumedBackupFile.rfind(kBackupFileInRunFolder);
                   at != std::wstring::npos) {
            // The cut keeps the slash before "Backup", so "/logs/run1/Backup/Backup.bak" leads to
            // "/logs/run1/FontRefTrans.log". The old log is copied into the new run folder, which
            // lets the new run go on from its entries. A missing log or a failed copy is ignored.
            const fs::path oldLog(m_strResumedBackupFile.substr(0, at) + kFontRefTransLog);
            std::error_code error;
            fs::copy_file(oldLog, fs::path(balancer->m_strFontRefTransLog), fs::copy_options::overwrite_existing,
                          error);
        }
    }

    // Emptied for every source, so that a run from a plain folder doesn't work with the prefix of
    // an earlier archive run.
    m_strTempPrefix.clear();
    m_nTempPrefixLength = 0;
    if (IsArchiveSource(m_uiSourceKind)) {
        std::error_code error;
        if (m_strTempFolder.empty() || !fs::is_directory(fs::path(m_strTempFolder), error))
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        // The slash is part of the prefix, so what is left after cutting it off is a relative
        // path. With "/tmp/a" the prefix is "/tmp/a/" and its length 7.
        m_strTempPrefix = m_strTempFolder + L"/";
        m_nTempPrefixLength = m_strTempPrefix.size();
        balancer->m_strRootFolder = LowerCased(m_strTempFolder);
    }
    // Both managers get their root before HandOverFilesToAnalyze adds the first file. For a source
    // without archives the root is empty.
    balancer->m_FileManagerOfFilesToAnalyze.SetRootPath(m_strTempPrefix);
    balancer->m_FileManagerOfFilesToImport.SetRootPath(m_strTempPrefix);

    std::uint32_t restartCount = 0;
    std::uint32_t timeoutSeconds = 0;
    if (!IsRestartCountValid(&restartCount, false) || !IsTimeoutSecondsValid(&timeoutSeconds, false))
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
    balancer->m_uiRestartCount = restartCount;
    balancer->m_uiTimeoutSeconds = timeoutSeconds;

    HandOverFilesToAnalyze();

    if (!HasWaitCursor())
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
    // Emptied only now, because HandOverFilesToAnalyze reads these lists by reference.
    for (std::vector<FileInfo>& files : m_avecFilesToAnalyze)
        files.clear();

    if (IsResumeSource(m_uiSourceKind)) {
        if (m_iFileFilesToImportBackedUp < 0) {
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
            return;
        }
        // Only files from archives have to be traced back to the archive they came from. A failure
        // is posted as a cancel without a dialog, in the same way as a failed saving of the
        // selection.
        if (m_uiSourceKind == eImportSourceResumeArchives && !PrepareTemporaryMapOfArchiveFilesToArchives()) {
            m_uiLongActionCode = eLongActionPrepareArchives;
            PostMessage(GetLongActionCanceledMessage(), eLongActionPrepareArchives, 1);
            return;
        }
        SetStatusText(0, L"Loading files to import... Please standby.");
        SLoadFilesToImportParams params;
        params.iList = m_iFileFilesToImportBackedUp;
        params.uiProgressTotal = m_uiBackupToImportAll;
        // The wait cursor from the start of this method stays on while the dialog works and is
        // removed when its result arrives.
        m_uiLongActionCode = eLongActionLoadFilesToImport;
        m_pLongActionDlg =
            new (std::nothrow) CDlgLoadFilesToImportFromBackup(this, eLongActionLoadFilesToImport, params);
        if (m_pLongActionDlg == nullptr)
            KEZ_REPORT_ERROR(KezDebug::eOutOfMemory, L"", false);
        return;
    }
    // A new import has no earlier list to load and goes on without a dialog, so there is no
    // EndLongAction to remove the wait cursor.
    DeleteWaitCursor();
    LoadFilesToImportFromBackupOK();
}

// Scenes, geometries and unknown files go over as whole lists, in that order. Images, materials
// and fonts follow one by one, in the mixed order that OrderImagesMaterialsFonts works out from
// their three counts. Each file that the load balancer refuses becomes a row in the Corrupt list.
void CDlgImport::HandOverFilesToAnalyze()
{
    CLoadBalanceImportThread* balancer = m_pLoadBalancer;
    const auto listed = [this](EImportFileType type) -> std::vector<FileInfo>& {
        return m_avecFilesToAnalyze[ListIndexOfType(type)];
    };
    // The null thread and null level make this a row of the analysis phase, the one kind that
    // AddToLcCorrupt accepts without a thread. The path is shown without the temporary folder,
    // which would mean nothing to the user.
    const auto refuse = [this](const FileInfo& file, EImportFileType type) {
        std::wstring shown;
        RemoveTempPathPrefix(shown, file.path, true);
        const std::uint32_t size = file.size;
        AddToLcCorrupt(shown, kDuplicateMessage, nullptr, nullptr, &size, &type);
    };
    for (const EImportFileType type : {eImportFileTypeScene, eImportFileTypeGeometry, eImportFileTypeUnknown}) {
        const std::vector<FileInfo>& files = listed(type);
        if (files.empty())
            continue;
        const std::list<FileInfo> all(files.begin(), files.end());
        std::list<FileInfo> refused;
        // The refused files are looked at only when the call returns false; the others of the same
        // list need no further work here.
        if (!balancer->AddToListOfFilesToAnalyze(all, type, &refused)) {
            for (const FileInfo& file : refused)
                refuse(file, type);
        }
    }
    const std::vector<FileInfo>& images = listed(eImportFileTypeImage);
    const std::vector<FileInfo>& materials = listed(eImportFileTypeMaterial);
    const std::vector<FileInfo>& fonts = listed(eImportFileTypeFont);
    for (const SHandOverStep& step : OrderImagesMaterialsFonts(images.size(), materials.size(), fonts.size())) {
        // The index counts within the list of the step's own type, so the order must be worked out
        // from the sizes of these same lists, and they must not change during the loop.
        const FileInfo& file = listed(step.eType)[step.nIndex];
        if (!balancer->AddToListOfFilesToAnalyze(file, step.eType))
            refuse(file, step.eType);
    }
}

// The last step of the preparation. It takes over the totals, ends the run early if there is
// nothing to do, resets the times and sums, and then tells the load balancer to begin.
void CDlgImport::ExtractFilesToImportFromArchiveOK()
{
    if (HasWaitCursor() || m_pLoadBalancer == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        return;
    }
    CreateWaitCursor();
    CLoadBalanceImportThread* balancer = m_pLoadBalancer;

    std::uint32_t total = 0;
    // The six slots follow ListIndexOfType and the seventh takes the sum: counts of 3, 0, 2, 0, 1
    // and 4 put 10 into slot 6, which is also the index of the total row in the dialog.
    for (std::size_t i = 0; i < 6; ++i) {
        m_auiToAnalyze[i] = balancer->m_auiNumberOfFilesToAnalyze[i];
        total += m_auiToAnalyze[i];
    }
    m_auiToAnalyze[6] = total;

    if (IsArchiveSource(m_uiSourceKind) && balancer->m_strRootFolder.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
    if ((m_uiSourceKind == eImportSourceFolderWithArchives || m_uiSourceKind == eImportSourceSelectedArchives) &&
        total == 0) {
        // The wait cursor is removed and the stop requested before the message box opens, because
        // the box blocks this method until the user closes it.
        DeleteWaitCursor();
        StopLoadBalancerWithReason(eImportStopError);
        ::AfxMessageBox(L"The selected file(s) within the archive(s) could NOT be extracted!\nNo files have been "
                        L"imported!\n\nPossible reasons:\n    - Writing to TEMP path is not possible?\n    - The "
                        L"selected file is not a valid kez 2.x archive?");
        return;
    }
    // A resumed run may have nothing left to analyze and still hold files that were analyzed but
    // not imported. Only when both are missing is there nothing to do.
    if (IsResumeSource(m_uiSourceKind) && total == 0 && !HasFilesToImport(*balancer)) {
        DeleteWaitCursor();
        StopLoadBalancerWithReason(eImportStopError);
        ::AfxMessageBox(L"There is nothing to import!\nAll files have been imported during the last import!",
                        MB_OK | MB_ICONINFORMATION);
        return;
    }

    if (GetTargetServer() == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
    } else if (CKezDbManagerApp* app = GetKezDbManagerApp()) {
        // Stored before the run begins. If the program dies before another result replaces it, the
        // server's last import is still on record as crashed.
        app->SetLastImportResult(m_strServerHost, m_strServerName, eImportResultCrashed);
    }

    SetStatusText(0, L"Importing... Please standby.");
    m_tStartTime = 0;
    m_tPausedSeconds = 0;
    m_tPauseStart = 0;
    // These sums feed the averages in AddToLcImported and must not carry anything over from an
    // earlier run.
    m_uiDurationSum = 0;
    m_ullSizeSum = 0;

    ShowAnalyzeTotals();
    // Rows are added to the lists all through the run, so sorting is switched off before the first
    // one arrives.
    EnableListSorting(false);
    m_bAnalyzing = true;
    m_bImporting = true;
    m_bStarted = true;

    m_tStartTime = static_cast<std::int64_t>(std::time(nullptr));
    if (CWnd* label = GetDlgItem(kez::import::ids::IDC_ST_STARTED))
        label->SetWindowTextW((L"Started: " + kez::import::FormatImportLabelDateTime(m_tStartTime)).c_str());

    // Its entries are the Imported list's rows: set while the list is empty.
    if (m_lcImported.GetRowCount() == 0) {
        m_FileManagerImported.Clear();
        // The same prefix as for the two managers of the load balancer, set before AddToLcImported
        // adds its first entry.
        m_FileManagerImported.SetRootPath(m_strTempPrefix);
    }

    SetStatusText(0, L"Starting the engines... Please standby.");
    // Posted after the totals, flags and start time are set, since from here on the load balancer
    // works at the same time as this dialog. The call returns without waiting for the engines.
    balancer->PostThreadMessage(GetLoadBalancerMessages().uiStartAnalyzeAndImport, 0, 0);
    m_pbPause.EnableWindow(TRUE);
    m_pbCancel.EnableWindow(TRUE);
    HoldRunDisplay(true);
    DeleteWaitCursor();
}

// The map is shared, so even emptying it needs the mutex. Callers must not hold it already,
// because a std::mutex can't be locked twice by one thread.
void CDlgImport::ClearArchiveMap()
{
    std::lock_guard<std::mutex> lock(m_mutexArchives);
    m_mapArchives.clear();
}

// True as soon as one level holds a file. The thread of the load balancer is running by now, so
// its levels are read under its own lock, which is released on return.
bool CDlgImport::HasFilesToImport(CLoadBalanceImportThread& balancer)
{
    CSingleLock lock(&balancer.m_csFilesToImport, TRUE);
    return std::ranges::any_of(balancer.m_vecLevels,
                               [](const CLoadBalanceImportThread::LevelSet& level) { return !level.empty(); });
}

// Writes the analysis totals and sets the ranges of the bars. The table rows and the slots of
// m_auiToAnalyze must have the same order, with the total last in both.
void CDlgImport::ShowAnalyzeTotals()
{
    using kez::import::ids::kAnalyzeRows;
    using kez::import::ids::kImportRows;
    for (std::size_t row = 0; row < 7; ++row) {
        if (CWnd* label = GetDlgItem(kAnalyzeRows[row].total))
            label->SetWindowTextW(KezUtilities::FormatNumber(m_auiToAnalyze[row]).c_str());
        // The cast gives null for a missing control as well as for one of another class; that row
        // then goes without a bar.
        if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(kAnalyzeRows[row].bar))) {
            bar->SetStep(1);
            bar->SetRange32(0, static_cast<int>(m_auiToAnalyze[row]));
        }
    }
    for (const auto& row : kImportRows) {
        if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(row.bar))) {
            bar->SetStep(1);
            // No import total is known from the analysis counts, so these bars start with an empty
            // range.
            bar->SetRange32(0, 0);
        }
    }
}
