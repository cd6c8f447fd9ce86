// Run control of the import dialog: the checks before a run, pause and continue, cancel,
// the stop request to the load balancer and the end of an import.

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServerBase.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/import/DlgCancelLongAction.h"
#include "gui/import/DlgImport.h"
#include "gui/import/DlgInput.h"
#include "gui/import/LoadBalanceImportThread.h"
#include "gui/platform/ui/ThreadSuspension.h"
#include "gui/platform/ui/WindowDefs.h"
#include "gui/preferences/ApplicationFolders.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace {

// When GetCurrentServer() returns this value, OnPbImport does not ask for a target server and ends
// with the same message as for a server that is gone.
constexpr std::uint16_t kNoServer = 255;
// The result lists' column that the rows keep their order by while a run goes on.
constexpr std::int32_t kOrderColumnId = 1;

// Sets the process's current folder back to the startup folder. Errors go into the error_code, so
// a folder that no longer exists neither throws nor stops the caller. An empty startup path leaves
// the current folder alone.
void RestoreStartupDirectory()
{
    const std::wstring startup = kez::preferences::GetApplicationFolders().GetStartupDirectory();
    if (startup.empty())
        return;
    std::error_code error;
    std::filesystem::current_path(std::filesystem::path(startup), error);
}

// A missing options object or a missing general page counts as "no", so the user is then asked
// through CDlgInput.
bool IsDoJustUseImportDir()
{
    CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance();
    COptionsImportGeneral* general = options != nullptr ? options->GetOptionsImportGeneral() : nullptr;
    return general != nullptr && general->CopyValue<bool>(COptionsImportGeneral::idDoJustUseImportDir);
}

// The balancer's thread has ended (or never ran): its object may be forgotten.
bool HasThreadEnded(const CLoadBalanceImportThread& balancer)
{
    // The timeout of 0 makes this a poll: it tells the thread's state at once and does not block
    // the window.
    return balancer.m_hThread == nullptr || ::WaitForSingleObject(balancer.m_hThread, 0) == WAIT_OBJECT_0;
}

} // namespace

// The menu and the tree are locked only after the last possible return, so a refused check or a
// cancelled input dialog leaves them usable.
void CDlgImport::OnPbImport()
{
    if (m_uiInstanceCount < 1) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        return;
    }
    CKezDbServer* server = GetCurrentServer() != kNoServer ? GetTargetServer() : nullptr;
    if (server == nullptr) {
        ::AfxMessageBox(L"Sorry:\nThe slected server is not available anymore!'");
        return;
    }
    if (server->GetServerType() == CKezDbI::eServerTypeReplication) {
        const std::wstring text = L"Attention: The server '" + CKezDbServerBase::GetDisplayName(server) +
                                  L"' selected to import to is a replication server!\nIt is not allowed to "
                                  L"import to a replication server.\nPlease select another server.";
        ::AfxMessageBox(text.c_str());
        return;
    }
    // A resumed import is not asked for files or a target folder: the tree may be without checks,
    // but m_strTargetFolder must be set already.
    const bool resume = IsResumeSource(m_uiSourceKind);
    if (!resume && !IsAnyTopLevelItemChecked()) {
        ShowAppMessageBox(L"Please select the files you want to import in the Selection-Tree on the left side of "
                          L"the window.",
                          L"Hint", MB_OK | MB_ICONINFORMATION, 0);
        return;
    }
    // Only the verdicts of this check and the next decide here; the two numbers stay local and are
    // not handed to DoImport().
    std::uint32_t restartCount = 0;
    if (!IsRestartCountValid(&restartCount, true))
        return;
    std::uint32_t timeoutSeconds = 0;
    if (!IsTimeoutSecondsValid(&timeoutSeconds, true))
        return;
    if (resume) {
        if (m_strTargetFolder.empty()) {
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
            return;
        }
    } else if (!IsDoJustUseImportDir()) {
        CDlgInput input(&m_strTargetFolder, &m_uiDoConvertToLowercase, &m_uiDoTryToImportExternalReferences, this);
        if (input.DoModal() != IDOK)
            return;
    }
    // The run keeps the server's names: its results are recorded under them even when
    // the server goes away meanwhile.
    m_strServerHost = server->GetHost();
    m_strServerName = server->GetServerName();
    DeactivateMenu();
    InitializeAll(true, false);
    EnableTree(false);
    DoImport();
}

// Looking at the root items is enough, because CheckAllSubItems carries a change up through the
// ancestors: one checked file deep down shows as 3 at the root.
bool CDlgImport::IsAnyTopLevelItemChecked() const
{
    for (HTREEITEM item = m_tcFiles.GetRootItem(); item != nullptr; item = m_tcFiles.GetNextSiblingItem(item)) {
        if (IsTreeItemChecked(item))
            return true;
    }
    return false;
}

bool CDlgImport::IsTreeItemChecked(HTREEITEM item) const
{
    // The index of the check box image starts at bit 12, so 0x2000 gives 2 (checked) and 0x3000
    // gives 3 (partly checked).
    const UINT image = (m_tcFiles.GetItemState(item, TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK) >> 12;
    return image == 2 || image == 3;
}

// One button serves both ways and m_bPaused picks the branch. m_tPauseStart has to agree with it:
// 0 while running, the start time during a pause. A mismatch is reported and nothing changes.
void CDlgImport::OnPbSuspendResume()
{
    if (!m_bPaused) {
        if (m_tPauseStart != 0) {
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
            return;
        }
        m_tPauseStart = static_cast<std::int64_t>(std::time(nullptr));
        // The lists are the user's while the run rests: painted as usual.
        HoldRunDisplay(false);
        EnableListSorting(true);
        if (m_pLoadBalancer != nullptr)
            kez::ui::SuspendThread(*m_pLoadBalancer);
        SetStatusText(0, L"Import paused...");
        m_pbPause.SetWindowTextW(L"Continue");
        // Cancel is off during a pause. A stop that arrives by another way is still possible,
        // since StopLoadBalancerWithReason resumes the thread first.
        m_pbCancel.EnableWindow(FALSE);
        m_bPaused = true;
        return;
    }
    if (m_tPauseStart == 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        return;
    }
    EnableListSorting(false);
    // The user may have sorted by other columns during the pause. The rows go back to their
    // running order before the balancer continues, and the sort key is taken out again afterwards.
    for (CVListCtrl* list : {&m_lcCorrupt, &m_lcProcessed, &m_lcImported}) {
        list->DeselectAllRows();
        list->ClearSortKeys();
        list->SortByColumn(kOrderColumnId, true, false, false, true);
        list->RemoveSortKey(kOrderColumnId, false);
    }
    SetStatusText(0, L"Importing (continued)... Please standby.");
    HoldRunDisplay(true);
    m_bPaused = false;
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    // The time comes from the wall clock, which can be set back. A pause from 1000 to 1060 adds 60
    // seconds; with the clock at 990 on continuing, nothing is added.
    if (now < m_tPauseStart) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    } else {
        m_tPausedSeconds += now - m_tPauseStart;
    }
    m_tPauseStart = 0;
    // The thread resumes only after the lists, the pause flag and the pause time are settled, so
    // it does not run against a half-ended pause.
    if (m_pLoadBalancer != nullptr)
        kez::ui::ResumeThread(*m_pLoadBalancer);
    m_pbPause.SetWindowTextW(L"Pause");
    m_pbCancel.EnableWindow(TRUE);
}

void CDlgImport::OnPbCancel()
{
    const int answer = ShowAppMessageBox(
        L"Do you really want to cancel the currently running import?\n\nInfo if you decide to cancel:\nBecause we "
        L"let the actual working threads finish what they have begun,\nthis may take a while.\nPlease stay patient "
        L"in that case!",
        L"Cancel", 0x1134, 0);
    if (answer == IDYES)
        DoCancel(false, false);
}

void CDlgImport::OnFileResumeImport()
{
    if (HasWaitCursor()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        return;
    }
    if (LoadBackupFile())
        RestoreStartupDirectory();
}

// bFinal stops with the closing reason and calls OnExitDone itself once no balancer is left;
// otherwise the reason is "canceled". bAbort without bFinal is reported and then handled as final.
void CDlgImport::DoCancel(bool bAbort, bool bFinal)
{
    if (bAbort && !bFinal) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        bFinal = true;
    }
    m_pbPause.EnableWindow(FALSE);
    m_pbCancel.EnableWindow(FALSE);
    const bool importEnabled = m_pbImport.IsWindowEnabled() != FALSE;
    // A cancel that is not final reaches the long action only while the import button is disabled.
    if (m_pLongActionDlg != nullptr && (bFinal || !importEnabled))
        m_pLongActionDlg->DoCancelStuff();
    if (m_pLoadBalancer != nullptr) {
        // A live thread is only asked to stop and its object stays. An ended one is forgotten,
        // which clears m_pLoadBalancer, so a final cancel gets to OnExitDone in this same call.
        if (!HasThreadEnded(*m_pLoadBalancer)) {
            if (bFinal) {
                StopLoadBalancerWithReason(eImportStopClosing);
            } else {
                SetStatusText(0, L"Canceling the import... Please standby.");
                StopLoadBalancerWithReason(eImportStopCanceled);
            }
        } else {
            ForgetEndedLoadBalancer();
        }
    }
    if (m_pLoadBalancer == nullptr && bFinal)
        OnExitDone(eImportStopClosing, 0);
}

LRESULT CDlgImport::OnImportDone(WPARAM wParam, LPARAM lParam)
{
    if (lParam != 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return 0;
    }
    ImportDone(static_cast<std::int32_t>(wParam));
    m_bStarted = false;
    return 0;
}

// OnExitDone runs here only when no balancer is left. With a live thread the stop is posted and
// the object kept; if a stop was posted earlier, nothing is sent a second time.
void CDlgImport::ImportDone(std::int32_t reason)
{
    m_pbPause.EnableWindow(FALSE);
    m_pbCancel.EnableWindow(FALSE);
    EnableListSorting(true);
    if (m_pLoadBalancer != nullptr && !m_bStopRequestPosted) {
        if (!HasThreadEnded(*m_pLoadBalancer)) {
            StopLoadBalancerWithReason(static_cast<std::uint32_t>(reason));
        } else {
            ForgetEndedLoadBalancer();
        }
    }
    if (m_pLoadBalancer == nullptr)
        OnExitDone(static_cast<WPARAM>(reason), 0);
}

void CDlgImport::StopLoadBalancerWithReason(std::uint32_t reason)
{
    if (m_pLoadBalancer == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        return;
    }
    // A suspended balancer could not take the request. The pause ends with it, so that
    // the next run starts unpaused.
    if (m_bPaused) {
        kez::ui::ResumeThread(*m_pLoadBalancer);
        // The running pause is booked as in OnPbSuspendResume, but a clock that went backwards is
        // passed over without a report.
        const auto now = static_cast<std::int64_t>(std::time(nullptr));
        if (m_tPauseStart != 0 && now >= m_tPauseStart)
            m_tPausedSeconds += now - m_tPauseStart;
        m_tPauseStart = 0;
        m_bPaused = false;
        m_pbPause.SetWindowTextW(L"Pause");
    }
    // ImportDone reads this flag to avoid posting a second stop; ForgetEndedLoadBalancer clears it
    // for the next run.
    m_bStopRequestPosted = true;
    m_pLoadBalancer->PostThreadMessage(WM_DESTROY, static_cast<WPARAM>(reason), 0);
}

void CDlgImport::ForgetEndedLoadBalancer()
{
    // The members are reset before the wait and the delete, so m_pLoadBalancer does not point to a
    // freed object at any time.
    CLoadBalanceImportThread* balancer = m_pLoadBalancer;
    m_pLoadBalancer = nullptr;
    m_bStopRequestPosted = false;
    if (balancer == nullptr)
        return;
    // Both callers here have seen the thread end, so the wait returns at once. It keeps the delete
    // from overtaking a thread that still uses the object.
    if (balancer->m_hThread != nullptr)
        ::WaitForSingleObject(balancer->m_hThread, INFINITE);
    delete balancer;
}
