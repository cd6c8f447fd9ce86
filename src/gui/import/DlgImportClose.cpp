/*
 * Brings an import run to its end and takes the dialog down. OnExitDone receives the stop reason,
 * writes the counts still left to the run's backup file and works out the result before it calls
 * ResetValues. OnCancel asks IsClosable first, then either cancels the run or goes straight to
 * FinalClose; a run stopped for closing reaches FinalClose through OnExitDone. FinalClose hands
 * the object to its host for freeing, so it has to be the last thing a caller does with the
 * dialog.
 */
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/utilities/ErrorReportUi.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/PersistentWaitCursor.h"
#include "gui/import/DlgCancelLongAction.h"
#include "gui/import/DlgImport.h"
#include "gui/import/ImportHelpers.h"
#include "gui/import/ImportLogLines.h"
#include "gui/import/LoadBalanceImportThread.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/AdminFrameState.h"
#include "gui/shell/seams/ShellSeams.h"

#include <ctime>
#include <string>

namespace ids = kez::import::ids;

namespace {

constexpr wchar_t kBackupInfos[] = L"BackupInfos";

// Counts 0, 1, 2, 3, 4, 6 and all at index 0 to 6; the import keys leave the unknowns out.
constexpr const wchar_t* kToAnalyzeKeys[] = {L"ToAnalyzeImages",     L"ToAnalyzeMaterials", L"ToAnalyzeFonts",
                                             L"ToAnalyzeGeometries", L"ToAnalyzeScenes",    L"ToAnalyzeUnknowns",
                                             L"ToAnalyzeAll"};
// Pairs a key with its counter because the position in the table is not the counter index: the
// sixth entry belongs to counter 6.
struct SImportKey
{
    int index;
    const wchar_t* key;
};
constexpr SImportKey kToImportKeys[] = {{0, L"ToImportImages"},     {1, L"ToImportMaterials"}, {2, L"ToImportFonts"},
                                        {3, L"ToImportGeometries"}, {4, L"ToImportScenes"},    {6, L"ToImportAll"}};

// Uses the same formatter as the estimated finish time of a run, so the final label keeps the form
// of the estimate it replaces.
std::wstring CurrentDateTime()
{
    return kez::import::FormatImportLabelDateTime(static_cast<std::int64_t>(std::time(nullptr)));
}

} // namespace

// ---- End of a run ----

LRESULT CDlgImport::OnExitDone(WPARAM wParam, LPARAM lParam)
{
    if (lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Unexpected parameter of the exit message.", false);
    const auto reason = static_cast<std::uint32_t>(wParam);
    HoldRunDisplay(false);

    // If either options object is missing, the target folder keeps its present value.
    if (CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance())
        if (COptionsImportGeneral* general = options->GetOptionsImportGeneral())
            m_strTargetFolder = general->CopyValue<std::wstring>(COptionsImportGeneral::idImportDir);
    m_bAnalyzing = false;
    m_bImporting = false;
    m_tStartTime = 0;
    m_uiDurationSum = 0;
    m_ullSizeSum = 0;
    m_tPausedSeconds = 0;
    m_tPauseStart = 0;
    RemoveTempFolder();

    // The remaining counts of the backup file of this run. Without a recorded backup file
    // (a run that ended before it wrote one) there is nothing to update.
    CKezDbManagerApp* app = KezApp();
    // Stays empty without an app or a recorded file; storeResult below tests it for the same
    // reason.
    std::wstring backupFile;
    if (app != nullptr)
        app->GetLastImportBackupFile(backupFile, m_strServerHost, m_strServerName);
    if (app != nullptr && !backupFile.empty()) {
        std::wstring toAnalyzeAll;
        app->GetStringFromIniFile(toAnalyzeAll, backupFile, kBackupInfos, L"ToAnalyzeAll", L"", L"");
        // The not-known mark means that OnAnalyzeDone has not written its counts yet, so they are
        // written here. After a completed analysis the counts in the file stand.
        if (toAnalyzeAll == std::to_wstring(g_uiImportCountNotKnown)) {
            for (int i = 0; i < 7; ++i) {
                // A failed file is counted as analyzed too, so adding the failures puts it back
                // among the files left: 10 to analyze, 6 analyzed, 1 of them failed gives 5.
                const std::uint32_t left = m_auiToAnalyze[i] - m_auiAnalyzed[i] + m_auiAnalyzeFailed[i];
                app->WriteStringToIniFile(backupFile, kBackupInfos, kToAnalyzeKeys[i], std::to_wstring(left), L"");
            }
        }
        // Unlike the analysis counts, these are written whether or not the analysis was completed,
        // since imports go on after it.
        for (const SImportKey& key : kToImportKeys) {
            const std::uint32_t left =
                m_auiToImport[key.index] - m_auiImported[key.index] + m_auiImportFailed[key.index];
            app->WriteStringToIniFile(backupFile, kBackupInfos, key.key, std::to_wstring(left), L"");
        }
    }

    // A file whose import failed ends without an Imported row.
    const bool errors = static_cast<std::uint64_t>(m_auiImported[6]) != m_lcImported.GetRowCount();
    // Stores the result once for the server alone and, when the run has a backup file, a second
    // time with that file.
    const auto storeResult = [&](EImportResult result) {
        if (app == nullptr)
            return;
        app->SetLastImportResult(m_strServerHost, m_strServerName, result);
        if (!backupFile.empty())
            app->SetLastImportResult(m_strServerHost, m_strServerName, result, &backupFile);
    };
    // The logs are flushed before they are closed, and the flush counter starts the next run at 0.
    // ResetValues may run here because the counts left and the error flag were taken from the
    // counters beforehand.
    const auto endRun = [this]() {
        ForgetEndedLoadBalancer();
        m_uiImportsSinceFlush = 0;
        FlushLogFilesToDisk();
        CloseLogAndBackupFiles();
        ResetValues();
        ActivateMenu();
    };

    switch (reason) {
    case eImportStopSaveSelectionFailed:
    case eImportStopPrepareArchivesFailed:
    case eImportStopLoadFilesToImportCanceled:
    case eImportStopExtractFilesToImportCanceled:
        // These stops store no result and write no finish time; the run is just wound up.
        DeleteWaitCursor();
        endRun();
        return 0;
    case eImportStopClosing:
        ForgetEndedLoadBalancer();
        // Has to come before FinalClose, because the server host and name are members of the
        // dialog that FinalClose gives away. endRun is not used on this path: FinalClose closes
        // the log and backup files itself.
        storeResult(errors ? eImportResultCanceledWithErrors : eImportResultCanceledWithoutErrors);
        FinalClose();
        return 0;
    case eImportStopFinished:
    case eImportStopCanceled:
    case eImportStopError:
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"Unknown stop reason of the import.", false);
        return 0;
    }

    SetItemText(ids::IDC_ST_TIME_LEFT, L"Time left: " + KezUtilities::FormatDuration(0, false, true));
    const std::wstring now = CurrentDateTime();
    // The error stop keeps this value, so an aborted run is stored as canceled with errors
    // whatever the counts say.
    EImportResult result = eImportResultCanceledWithErrors;
    if (reason == eImportStopFinished) {
        SetItemText(ids::IDC_ST_FINISHED, L"Finished: " + now);
        SetStatusText(0, errors ? L"Import done with errors." : L"Import done without errors.");
        result = errors ? eImportResultFinishedWithErrors : eImportResultFinishedWithoutErrors;
    } else if (reason == eImportStopCanceled) {
        SetItemText(ids::IDC_ST_FINISHED, L"Canceled: " + now);
        SetStatusText(0,
                      errors ? L"Import canceled. (with errors so far)" : L"Import canceled. (without errors so far)");
        result = errors ? eImportResultCanceledWithErrors : eImportResultCanceledWithoutErrors;
    } else {
        SetItemText(ids::IDC_ST_FINISHED, L"Aborted: " + now);
        SetStatusText(0, L"Import aborted due to error.");
    }
    storeResult(result);
    endRun();
    if (m_bExpertMode) {
        m_cbInstances.EnableWindow(TRUE);
        m_pbApplyRestart.EnableWindow(FALSE);
        m_pbApplyTimeout.EnableWindow(FALSE);
    }
    UpdateOverwriteCheckBox();
    EnableTree(true);
    m_pbImport.EnableWindow(TRUE);
    // Removed before the message box, which blocks until it is answered and would otherwise leave
    // the wait cursor up.
    DeleteWaitCursor();
    if (reason == eImportStopFinished) {
        if (errors)
            ShowAppMessageBox(L"Import finished!\n\nThere was at least one error.\nPlease check the log-files for "
                              L"details.",
                              nullptr, MB_OK | MB_TOPMOST, 0);
        else
            ShowAppMessageBox(L"Import finished successfully!", nullptr, MB_OK | MB_ICONINFORMATION | MB_TOPMOST, 0);
    }
    return 0;
}

// ---- Closing ----

bool CDlgImport::IsClosable(CDlgImport* pDlg, bool* abort)
{
    // Without a flag the caller could not learn that a run must be stopped, so only a missing
    // dialog counts as closable.
    if (abort == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No abort flag to set.", false);
        return pDlg == nullptr;
    }
    *abort = false;
    // After a fatal error the user is not asked: closing is granted and the abort flag is set.
    if (KezDebug::IErrorReportUi* ui = KezDebug::GetErrorReportUi(); ui != nullptr && ui->IsFatalErrorReported()) {
        *abort = true;
        return true;
    }
    // An open long action counts as running just like an analysis or an import. With none of them
    // the flag stays false and the caller may close at once.
    if (pDlg == nullptr || (pDlg->m_pLongActionDlg == nullptr && !pDlg->m_bAnalyzing && !pDlg->m_bImporting))
        return true;
    // The second button, No, is the default, so pressing Enter keeps the import running. Any
    // answer but Yes returns false with the abort flag still false.
    if (ShowAppMessageBox(L"The import is currently running and has not yet finished!\n\nDo you really want to abort "
                          L"the import?\n\nInfo if you decide to abort:\nBecause we let the actual working threads "
                          L"finish what they have begun,\nthis may take a while.\nPlease stay patient in that case!",
                          L"Abort", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_SYSTEMMODAL, 0) != IDYES)
        return false;
    *abort = true;
    // The dialog cannot be null here, as that case returned above. The wait cursor set up next is
    // deleted by OnExitDone or FinalClose.
    pDlg->SetStatusText(0, L"Aborting the import...");
    pDlg->CreateWaitCursor();
    return true;
}

// A refusal leaves everything as it was. FinalClose is called directly only when IsClosable found
// nothing to stop.
void CDlgImport::OnCancel()
{
    bool abort = false;
    if (!IsClosable(this, &abort))
        return;
    if (abort)
        DoCancel(true, true);
    else
        FinalClose();
}

void CDlgImport::FinalClose()
{
    HoldRunDisplay(false);
    // The placement is stored while the window still exists and is visible, before it is hidden.
    kez::shell::StoreWindowPlacementOf(*this, kPlacementKey);
    ShowWindow(SW_HIDE);
    DetachAllServers();
    DeleteWaitCursor();
    if (m_tcFiles.GetSafeHwnd()) {
        // The tree lets go of its items and its image list before that list is deleted below, so
        // it never refers to a deleted one.
        m_tcFiles.DeleteAllItems();
        m_tcFiles.SetImageList(nullptr, TVSIL_NORMAL);
    }
    m_ilTree.DeleteImageList();
    FreeDataStructs();
    if (m_pStatusBar) {
        m_pStatusBar->DestroyWindow();
        m_pStatusBar.reset();
    }
    CloseLogFiles();
    CloseBackupFiles();
    CloseBackupFilesBackedUp();
    // The main frame's free routine frees this object; nothing of it is touched afterwards.
    kez::shell::GetImportDialogHost().FreeImportDialog();
}

void CDlgImport::FreeDlg()
{
    CDlgImport* dialog = s_pApplicationDialog;
    if (dialog == nullptr)
        return;
    // The window is destroyed while the object is still whole, so its handlers can run during the
    // destruction. A further call finds the pointer cleared and returns.
    if (dialog->GetSafeHwnd())
        dialog->DestroyWindow();
    delete dialog;
    s_pApplicationDialog = nullptr;
}

// Requests no stop by itself; it clears the wait for busy engines. Once a stop is under way,
// EnterDisplay then drops the import messages as well as the analysis ones.
void CDlgImport::StopLoadBalancer(CDlgImport* pDlg)
{
    if (pDlg != nullptr && pDlg->m_pLoadBalancer != nullptr)
        pDlg->m_pLoadBalancer->m_bWaitForEnginesOnStop = false;
}
