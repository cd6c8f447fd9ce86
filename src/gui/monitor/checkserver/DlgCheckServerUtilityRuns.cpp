// The check-server utility's runs: starting, pausing and stopping the coordinator and the
// error-fixing thread, and every message of the threads and of the object search.

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/explore/search/VThreadDBSearchEx.h"
#include "gui/explore/search/VThreadDBSearchExMessages.h"
#include "gui/monitor/checkserver/DlgCheckServerUtility.h"
#include "gui/monitor/checkserver/threads/CheckServerEvents.h"
#include "gui/monitor/checkserver/threads/VThreadCheckServerCoordinator.h"
#include "gui/monitor/checkserver/threads/VThreadFixErrors.h"

#include <memory>

using namespace kez::checkserver;

namespace {

using C = CVThreadCheckServerCoordinator;

// Each label starts with a space because it is appended directly to the pass counter: pass 2 of 5
// with eEventReferencesStart gives "Pass 2/5 (References)". The file-open and checksum phases
// share one label, and an unlisted kind adds nothing to the caption.
const wchar_t* PhaseName(WPARAM kind)
{
    switch (kind) {
    case C::eEventFolderLinksStart:
        return L" (Folder links)";
    case C::eEventFileLinksStart:
        return L" (File links)";
    case C::eEventReferencesStart:
        return L" (References)";
    case C::eEventFoldersStart:
        return L" (Folders)";
    case C::eEventFileOpenStart:
    case C::eEventChecksumStart:
        return L" (File open)";
    case C::eEventTavikTotal:
        return L" (Tavik tables)";
    default:
        return L"";
    }
}

// Has to list the same kinds as PhaseName(). A kind added only there would never reach the caption
// code, and one added only here would advance the pass without showing a label.
bool IsPhaseStart(WPARAM kind)
{
    switch (kind) {
    case C::eEventFolderLinksStart:
    case C::eEventFileLinksStart:
    case C::eEventReferencesStart:
    case C::eEventFoldersStart:
    case C::eEventFileOpenStart:
    case C::eEventChecksumStart:
    case C::eEventTavikTotal:
        return true;
    default:
        return false;
    }
}

// For these kinds the event handler expects a row in the event's pRow and takes it over; an event
// of such a kind without a row is reported as a failed assertion.
bool IsErrorRow(WPARAM kind)
{
    switch (kind) {
    case C::eEventFolderLinkError:
    case C::eEventFileLinkError:
    case C::eEventReferenceError:
    case C::eEventFolderError:
    case C::eEventFileOpenError:
    case C::eEventChecksumError:
        return true;
    default:
        return false;
    }
}

// The progress bars work with int, while the threads count in 64 bits. A count of 3,000,000,000
// becomes 2,147,483,647 here, where a plain cast would give a negative range or position.
int ClampToInt(std::uint64_t value)
{
    return value > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(value);
}

// Does nothing for a null thread or one that is no longer running, so the finish handlers can call
// it without checking whether the thread has already ended by itself.
void StopThread(CVThreadBase* thread)
{
    if (thread && thread->IsRunning())
        thread->Stop(nullptr, 1);
}

} // namespace

// ---- Hand-shake ----

bool CDlgCheckServerUtility::WaitForPostingNextErrorMsg(HANDLE stopEvent)
{
    // Other half of the Signal() call in OnThreadCoordinatorEventMessage(): the waiting side is
    // held back until the dialog has picked up a message. Without a handshake object there is
    // nothing to wait on, so the call fails at once.
    if (!m_pHandshake) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    return m_pHandshake->Wait(stopEvent);
}

// ---- Threads ----

bool CDlgCheckServerUtility::IsCoordinatorThreadActive() const
{
    return m_pCoordinator && m_pCoordinator->IsRunning();
}

// m_bFixUnfinished is set by a successful start and cleared in
// HandleErrorFixingOnServerFinished(). A thread that has already ended therefore still counts as
// active until its last message is handled, which keeps a new run from refilling m_vecRowsToFix in
// between.
bool CDlgCheckServerUtility::IsFixErrorThreadActive() const
{
    return m_bFixUnfinished || (m_pFixThread && m_pFixThread->IsRunning());
}

void CDlgCheckServerUtility::StopCoordinatorThread()
{
    StopThread(m_pCoordinator.get());
}

void CDlgCheckServerUtility::StopFixErrorThread()
{
    StopThread(m_pFixThread.get());
}

// Builds the coordinator but does not start it; OnCheck() does that once the dialog is reset.
// Returns false, leaving any earlier coordinator in place, when no single server is selected or
// the user declines the load warning.
bool CDlgCheckServerUtility::CreateCoordinatorThread()
{
    if (IsCoordinatorThreadActive())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    const std::uint16_t selected = GetCurrentServer();
    if (selected == 0 || selected == CCbServerBase::kAllServers) {
        ShowAppMessageBox(L"The server must be connected for fixing operations!\nPlease log-in first into the given "
                          L"server and try again.",
                          L"Server not connected!", MB_OK | MB_ICONEXCLAMATION, 0);
        return false;
    }
    PrepareCbCheckFoldersAccordingToDBVersion();
    if (ShowAppMessageBox(L"Note:\n\n"
                          L"Checking the database stresses the server and therefore should not be performed at "
                          L"critical times.\n"
                          L"Also be aware that the check routine may take a long time (depending on the database "
                          L"size and the check options you selected.)\n\n"
                          L"You may though pause or cancel the server check at any time.\n\n"
                          L"Are you sure you want to check this server now?",
                          L"Server check: Server load and time consumption", MB_YESNO | MB_ICONINFORMATION, 0) != IDYES)
        return false;
    RefreshNumOfErrorShow(true);
    // The old coordinator is destroyed before the new one is built. A plain assignment would
    // construct the new object first, so both would exist for a moment.
    m_pCoordinator.reset();
    m_pCoordinator = std::make_unique<CVThreadCheckServerCoordinator>(selected, this, GetOptionBits());
    m_pCoordinator->SetWindowHandle(GetSafeHwnd());
    return true;
}

// The thread gets the bare pointer, so the vector behind rows must stay alive and unchanged until
// the run has ended; null means there are no rows to fix. m_bFixingTavik is read here and must be
// set before the call. The server is the one remembered by OnCheck(), not the current selection in
// the combo box.
bool CDlgCheckServerUtility::CreateFixErrorThread(Rows* rows)
{
    if (IsFixErrorThreadActive())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    m_pFixThread.reset();
    m_pFixThread = std::make_unique<CVThreadFixErrors>(m_usServerUnderCheck, rows, m_bFixingTavik);
    m_pFixThread->SetWindowHandle(GetSafeHwnd());
    // The thread shares the list's own row lock, the same one the event handler takes when it
    // reads a processed row's columns.
    m_pFixThread->SetRowLock(&m_lcObjects.GetRowLock());
    return true;
}

// ---- Check ----

void CDlgCheckServerUtility::OnCheck()
{
    // The button doubles as Cancel while a check runs. This branch only requests the stop and
    // resets the buttons; the progress bar and the window title are dealt with in
    // HandleCheckServerFinished() when the run's last event arrives.
    if (IsCoordinatorThreadActive()) {
        StopCoordinatorThread();
        m_pbCheck.SetWindowText(L"Check");
        m_pbCheckPause.SetWindowText(L"Pause");
        m_pbCheckPause.ShowWindow(SW_HIDE);
        EnableControls();
        return;
    }
    // Copies the state of the controls into the members first, so that the options handed to the
    // coordinator are the ones now on screen.
    UpdateData(TRUE);
    if (!CreateCoordinatorThread())
        return;
    // No phase start equals this value, so the first one to arrive is recognised as a new phase
    // and as the first of the run.
    m_lastPhase = static_cast<WPARAM>(-1);
    m_iCurrentPass = 1;
    // A preliminary total for the caption; the value of eEventSearchOver replaces it later.
    m_iPasses = CountPasses();
    m_pcCheck.SetWindowText((L"Pass 1/" + std::to_wstring(m_iPasses) + L" (File integrity) - preparing...").c_str());
    m_pcCheck.SetRange32(0, 100);
    m_pcCheck.SetPos(0);
    m_pcCheck.SetMarqueeOptions(12);
    // The number of objects is not known yet, so the bar runs as a marquee until
    // OnThreadDBSearchExDone() supplies a range.
    m_pcCheck.SetMarquee(TRUE, 50);
    m_pcCheck.SetShowPercent(false);
    m_pcCheck.ShowWindow(SW_SHOW);
    // Results of the previous run are dropped, and sorting by header click stays off while rows
    // are being added. HandleCheckServerFinished() turns it on again for m_lcObjects if that list
    // has rows.
    for (CVListCtrl* list : {&m_lcObjects, &m_lcTavik}) {
        list->ClearSortKeys();
        list->SetSortOnHeaderClick(false);
        list->DeleteAllRows(true, true);
    }
    m_iRepairedListed = 0;
    m_bTavikCleanedUp = false;
    m_cbServer.EnableWindow(FALSE);
    SetInfoText(L"");
    RefreshNumOfErrorShow(true);
    // Kept for the repair, which has to work on the server the listed errors came from.
    m_usServerUnderCheck = GetCurrentServer();
    SetWindowText((L"Checking server '" + ServerDisplayName(m_usServerUnderCheck) + L"'").c_str());
    m_pbCheck.SetWindowText(L"Cancel");
    m_pbCheckPause.SetWindowText(L"Pause");
    m_pbCheckPause.ShowWindow(SW_SHOW);
    int result = 0;
    // Started after the lists and counters are cleared, so the run's first results cannot be wiped
    // by this reset.
    m_pCoordinator->Start(&result);
    EnableControls();
}

// A non-zero pause code means the thread is paused. The caption names what the next click will do,
// not the current state: after pausing it reads "Continue".
void CDlgCheckServerUtility::SetPauseButton(CButton& button, CVThreadBase* thread)
{
    if (!thread) {
        button.SetWindowText(L"Continue");
        return;
    }
    if (thread->GetPauseCode() != 0) {
        thread->Continue(nullptr);
        button.SetWindowText(L"Pause");
    } else {
        thread->Pause(nullptr, 1);
        button.SetWindowText(L"Continue");
    }
}

void CDlgCheckServerUtility::OnCheckPauseContinue()
{
    SetPauseButton(m_pbCheckPause, m_pCoordinator.get());
}

void CDlgCheckServerUtility::OnFixPauseContinue()
{
    SetPauseButton(m_pbFixPause, m_pFixThread.get());
}

LRESULT CDlgCheckServerUtility::OnThreadCoordinatorEventMessage(WPARAM wParam, LPARAM lParam)
{
    // Takes ownership of the event before anything else, so each return path below frees it.
    std::unique_ptr<SCheckServerEvent> event(reinterpret_cast<SCheckServerEvent*>(lParam));
    // Signalled ahead of the checks below, so the waiting side is released even when the message
    // is then rejected or carries no row.
    if (m_pHandshake)
        m_pHandshake->Signal();
    if (wParam == 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (wParam > C::eEventNoSession)
        return 1;
    const std::uint64_t value = event ? event->ullValue : 0;
    if (wParam == C::eEventSearchOver) {
        m_iPasses = ClampToInt(value);
    } else if (IsPhaseStart(wParam)) {
        // A repeated start of the same phase refreshes the caption and range but does not count as
        // another pass.
        if (wParam != m_lastPhase) {
            // Pass 1 is normally the file integrity search, so the first phase after it is pass 2.
            // With that option off, the first phase is itself pass 1: folder links then file links
            // show as 1 and 2, instead of 2 and 3.
            const bool firstWithoutIntegrity =
                m_lastPhase == static_cast<WPARAM>(-1) && GetOptionValue(eOptFileIntegrity) != 1;
            if (!firstWithoutIntegrity)
                ++m_iCurrentPass;
        }
        m_lastPhase = wParam;
        m_pcCheck.SetWindowText(
            (L"Pass " + std::to_wstring(m_iCurrentPass) + L"/" + std::to_wstring(m_iPasses) + PhaseName(wParam))
                .c_str());
        // For a phase start the value is the upper end of the bar; for eEventObjectDone it is the
        // absolute position, not an increment.
        m_pcCheck.SetRange32(0, ClampToInt(value));
        m_pcCheck.SetPos(0);
    } else if (wParam == C::eEventObjectDone) {
        m_pcCheck.SetPos(ClampToInt(value));
    } else if (IsErrorRow(wParam)) {
        // Released from the event because the row must outlive it: the event is deleted when this
        // handler returns, while the row goes into the list.
        CRowFilesForVListCtrlCoIS* row = event ? event->pRow.release() : nullptr;
        if (!row) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            return 0;
        }
        AddCheckRow(row, wParam, true);
        bool present = false;
        // Both the column and its value may be absent; such a row is counted under kind 0.
        const AD<int>* kind = row->GetColumnHolder<int>(kColKindOfCheck);
        present = kind && kind->Get();
        IncrementNumOfErrors(present ? *kind->Get() : 0);
    } else if (wParam == C::eEventTavikErrors) {
        if (event && event->pTavikRows) {
            const auto& rows = *event->pTavikRows;
            FillTavikErrorList(rows);
            // One row of the table is not counted as an error, so 5 rows give 4 errors. The empty
            // case is handled separately because size() is unsigned and subtracting from 0 would
            // wrap around.
            m_counters[eCounterTavikTable] = rows.empty() ? 0 : static_cast<std::int32_t>(rows.size() - 1);
            RefreshNumOfErrorShow(false);
        }
    } else if (wParam == C::eEventRunOver || wParam == C::eEventNoSession) {
        BYTE reason = 0;
        // Asked before HandleCheckServerFinished(), which itself stops a thread that is still
        // running and would blur the difference between a canceled and a completed run. A non-zero
        // value ends the run as canceled even without a stop request.
        const bool canceled = m_pCoordinator && m_pCoordinator->IsStopRequested(&reason);
        HandleCheckServerFinished(canceled || value != 0);
    }
    return 0;
}

LRESULT CDlgCheckServerUtility::OnThreadDBSearchExDone(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<CVMessageDBSearchExProgressInfo> result(reinterpret_cast<CVMessageDBSearchExProgressInfo*>(lParam));
    const int passes = CountPasses();
    // The two valid messages are told apart by both parameters: non-zero with a result is the file
    // search, zero without one is the Tavik check. Other combinations change nothing, and the
    // result is still freed.
    if (wParam != 0 && result) {
        m_pcCheck.SetWindowText((L"Pass 1/" + std::to_wstring(passes) + L" (File integrity)").c_str());
    } else if (wParam == 0 && !result) {
        m_pcCheck.SetWindowText((L"Pass 1/" + std::to_wstring(passes) + L" (Tavik data integrity)").c_str());
    } else {
        return 0;
    }
    m_pcCheck.SetMarquee(FALSE, 50);
    m_pcCheck.SetShowPercent(true);
    if (result)
        m_pcCheck.SetRange32(0, result->m_iValue);
    return 0;
}

LRESULT CDlgCheckServerUtility::OnThreadDBSearchExAddRowFiles(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<CVMessageDBSearchExRowFiles> batch(reinterpret_cast<CVMessageDBSearchExRowFiles*>(lParam));
    if (!batch)
        return 0;
    // With wParam 0 the batch is not inspected, only disposed of below.
    if (wParam != 0) {
        const std::size_t before = m_lcObjects.GetRowCount();
        // A false return from InspectSearchRow() ends the inspection of the whole batch, not just
        // of this row.
        for (CRowFilesForVListCtrlIIS* row : batch->m_vecRows)
            if (row && !InspectSearchRow(*row))
                break;
        // The item count is set once per batch and only if rows were added; LVSICF_NOINVALIDATEALL
        // avoids repainting the whole list each time.
        if (m_lcObjects.GetRowCount() != before)
            m_lcObjects.SetItemCountEx(static_cast<int>(m_lcObjects.GetRowCount()), LVSICF_NOINVALIDATEALL);
        // As long as the marquee runs there is no range to measure against. Afterwards the bar
        // moves by the full batch size, including rows that were null or skipped.
        if (!m_pcCheck.GetMarquee())
            m_pcCheck.SetPos(m_pcCheck.GetPos() + static_cast<int>(batch->m_vecRows.size()));
    }
    // The search rows end here, so InspectSearchRow() must copy what it wants to keep rather than
    // hold on to the row.
    batch->DeleteRows();
    return 0;
}

LRESULT CDlgCheckServerUtility::OnThreadDBSearchExFinished(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    // lParam packs the kind of ending together with an error number, while wParam is the key under
    // which the start error's text is fetched.
    const auto code = static_cast<std::uint32_t>(lParam);
    if (SearchFinishedKind(code) == eSearchFinishedStartFailed) {
        // Nothing was searched, so nothing was checked: the run ends as stopped with the
        // reason, never as a server without errors.
        std::wstring reason =
            kez::utils::FromUtf8(kez::search::TakeSearchStartError(static_cast<std::uint16_t>(wParam)));
        if (reason.empty())
            reason = L"Error " + std::to_wstring(SearchFinishedError(code));
        // OnCheck() acts as Cancel only while the coordinator is active; called when idle it would
        // start a new check, hence the test.
        if (IsCoordinatorThreadActive())
            OnCheck();
        const std::wstring text = L"The search for the objects to check could not be started:\n" + reason;
        ShowAppMessageBox(text.c_str(), L"Server check", MB_OK | MB_ICONEXCLAMATION, 0);
        return 0;
    }
    if (!m_pCoordinator)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    else
        m_pCoordinator->SetAllUUIDsAdded();
    // The button is enabled again only if the selected server has a display name.
    if (!ServerDisplayName(GetCurrentServer()).empty())
        m_pbCheck.EnableWindow(TRUE);
    EnableControls();
    return 0;
}

void CDlgCheckServerUtility::HandleCheckServerFinished(bool canceled)
{
    if (!m_pCoordinator)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    // The last event can arrive while the thread is still winding down; if it has already ended,
    // this does nothing.
    StopCoordinatorThread();
    m_pbCheck.SetWindowText(L"Check");
    m_pbCheckPause.ShowWindow(SW_HIDE);
    m_pcCheck.ShowWindow(SW_HIDE);
    m_pcCheck.SetMarquee(FALSE, 50);
    m_pcCheck.SetWindowText(L"");
    m_pcCheck.SetRange32(0, 0);
    EnDisableCbServer();
    if (m_bInitialised)
        PrepareCbCheckFoldersAccordingToDBVersion();
    EnableControls();
    if (m_lcObjects.GetRowCount() > 0)
        m_lcObjects.SetSortOnHeaderClick(true);
    if (HasFixableErrors(3))
        ChooseTab();
    // Without a display name the title leaves out the quoted part, giving "Check server finished"
    // instead of empty quotes.
    const std::wstring name = ServerDisplayName(GetCurrentServer());
    const wchar_t* end = canceled ? L"canceled" : L"finished";
    if (!name.empty())
        SetWindowText((L"Check server '" + name + L"' " + end).c_str());
    else
        SetWindowText((std::wstring(L"Check server ") + end).c_str());
}

// ---- Repair ----

void CDlgCheckServerUtility::OnFixAll()
{
    UpdateData(TRUE);
    if (GetOptionValue(eOptTavikTables) == 1 && !m_bTavikCleanedUp && m_lcTavik.GetRowCount() > 0 &&
        ::MessageBoxW(GetSafeHwnd(),
                      L"Warning:\nThis will delete all listed Tavik data.\nDo not proceed, if you plan to solve this "
                      L"issues manually with Tavik client applications.\n\nDelete this data anyway?",
                      nullptr, MB_YESNO | MB_ICONINFORMATION) != IDYES) {
        // Declining does not abort the repair. It switches off the Tavik option and shows that in
        // the dialog, so the other errors can still be fixed.
        SetOptionValue(eOptTavikTables, 0);
        UpdateData(FALSE);
    }
    // Remembered for HandleErrorFixingOnServerFinished(), which empties the Tavik list at the end
    // only when both options were on.
    m_bRemoveTavikRowsAtEnd = GetOptionValue(eOptTavikTables) == 1 && GetOptionValue(eOptAutoRemove) == 1;
    // While a repair runs the button means Cancel. m_vecRowsToFix is left alone here because the
    // thread may still be reading it; the finish handler clears it.
    if (IsFixErrorThreadActive()) {
        StopFixErrorThread();
        m_pbFixAll.SetWindowText(L"Fix all");
        m_pbFixPause.SetWindowText(L"Pause");
        m_pbFixPause.ShowWindow(SW_HIDE);
        PrepareCbCheckFoldersAccordingToDBVersion();
        EnableControls();
        return;
    }
    m_vecRowsToFix.clear();
    GetLCEntries(m_vecRowsToFix, false, false);
    if (!m_vecRowsToFix.empty())
        FilterOutAutomaticallyFixableAndNotFixedRows(m_vecRowsToFix, true);
    const bool tavikRows = !m_bTavikCleanedUp && m_lcTavik.GetRowCount() > 0;
    if (m_vecRowsToFix.empty() && !tavikRows) {
        EnableControls();
        return;
    }
    const bool fixTavik = GetOptionValue(eOptTavikTables) == 1 && tavikRows;
    // With file integrity off, null is passed in place of the rows, so FixEntries() either starts
    // a run for the Tavik data alone or returns without starting.
    FixEntries(GetOptionValue(eOptFileIntegrity) == 1 ? &m_vecRowsToFix : nullptr, fixTavik);
    EnableControls();
}

// Locks the controls, then starts the thread on rows, which must stay valid until
// HandleErrorFixingOnServerFinished(). Nothing is touched when there are neither rows nor Tavik
// data to fix.
void CDlgCheckServerUtility::FixEntries(Rows* rows, bool fixTavikData)
{
    if (!fixTavikData && (!rows || rows->empty()))
        return;
    m_pbCheck.EnableWindow(FALSE);
    m_lcObjects.EnableWindow(FALSE);
    m_pbFixAll.SetWindowText(L"Cancel");
    m_pbFixPause.SetWindowText(L"Pause");
    m_pbFixPause.ShowWindow(SW_SHOW);
    m_cbServer.EnableWindow(FALSE);
    m_pcFix.SetPos(0);
    m_pcFix.SetWindowText(L"");
    m_pcFix.SetMarquee(FALSE, 50);
    m_pcFix.SetShowPercent(true);
    // Sized for the rows; if Tavik progress follows, its own maximum replaces this range.
    m_pcFix.SetRange32(0, rows ? static_cast<int>(rows->size()) : 0);
    m_pcFix.ShowWindow(SW_SHOW);
    // Must be settled before CreateFixErrorThread(), which passes it to the thread's constructor.
    m_bFixingTavik = fixTavikData && !m_bTavikCleanedUp && m_lcTavik.GetRowCount() > 0;
    CreateFixErrorThread(rows);
    int result = 0;
    m_bFixUnfinished = m_pFixThread->Start(&result);
    // A thread that failed to start sends no finished message, so the finish handler is called
    // directly to unlock the controls disabled above.
    if (!m_bFixUnfinished) {
        HandleErrorFixingOnServerFinished();
        return;
    }
    EnableControls();
}

LRESULT CDlgCheckServerUtility::OnThreadErrorFixingEventMessage(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<SFixErrorsEvent> event(reinterpret_cast<SFixErrorsEvent*>(lParam));
    switch (wParam) {
    case CVThreadFixErrors::eEventRowProcessed: {
        // Only borrowed: the row belongs to m_lcObjects, and freeing the event must not free it.
        CRowFilesForVListCtrlCoIS* row = event ? event->pRow : nullptr;
        if (!row) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        } else {
            bool fixed = false;
            {
                // Held just for the column access and released before the list is searched and
                // redrawn.
                std::lock_guard<std::recursive_mutex> lock(m_lcObjects.GetRowLock());
                // A row without this column counts as not fixed, and the value is added so that
                // the column exists from now on.
                if (!row->HasColumn(kColFixed))
                    row->SetOrAddValue(kColFixed, AD<bool>(false));
                GetIsFixed(*row, fixed);
            }
            std::uint64_t index = 0;
            // Looked up by pointer because indexes shift as repaired rows are removed: once row 2
            // is deleted, the row that was at 7 is at 6.
            if (!m_lcObjects.FindRowIndexByPointer(row, index)) {
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            } else {
                m_lcObjects.RedrawItems(static_cast<int>(index), static_cast<int>(index));
                if (fixed) {
                    // Read before DeleteRowAt(), since kind points into the row that may be
                    // removed.
                    const AD<int>* kind = row->GetColumnHolder<int>(kColKindOfCheck);
                    DecrementNumOfErrors(kind && kind->Get() ? *kind->Get() : 0);
                    if (GetOptionValue(eOptAutoRemove) == 1)
                        m_lcObjects.DeleteRowAt(index, true, false);
                    else
                        ++m_iRepairedListed;
                }
            }
        }
        if (event) {
            m_pcFix.SetPos(ClampToInt(event->ullProcessed));
            m_pcFix.SetWindowText((L"Pass (Error fixing) - " + std::to_wstring(event->ullProcessed) + L" of " +
                                   std::to_wstring(event->ullTotal))
                                      .c_str());
        }
        // The thread waits for this after a processed row. It comes last, when the dialog has
        // finished with the row, and is also sent when the row was missing or not found, as the
        // repair would otherwise stall.
        if (m_pFixThread)
            m_pFixThread->SignalToContinueProcessing();
        break;
    }
    case CVThreadFixErrors::eEventFinished:
    // A missing session ends the repair just like a normal finish, so the controls are unlocked in
    // both cases.
    case CVThreadFixErrors::eEventNoSession:
        HandleErrorFixingOnServerFinished();
        break;
    case CVThreadFixErrors::eEventTavikProgress:
        if (event && event->progress) {
            const auto& progress = *event->progress;
            int lower = 0;
            int upper = 0;
            m_pcFix.GetRange(lower, upper);
            // The range is touched only when the maximum differs, which happens when the bar
            // switches over from counting rows.
            if (upper != progress.iMaximum)
                m_pcFix.SetRange32(0, static_cast<int>(progress.iMaximum));
            m_pcFix.SetPos(static_cast<int>(progress.iCurrent));
            m_pcFix.SetWindowText((L"Pass (Tavik integrity cleanup) - " + std::to_wstring(progress.iCurrent) + L" of " +
                                   std::to_wstring(progress.iMaximum))
                                      .c_str());
        }
        break;
    default:
        break;
    }
    return 0;
}

// Reached through the thread's last message or directly from FixEntries() when the start failed,
// so it cannot assume that any row was processed.
void CDlgCheckServerUtility::HandleErrorFixingOnServerFinished()
{
    if (!m_pFixThread)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    m_bFixUnfinished = false;
    StopFixErrorThread();
    // Cleared only after the thread has been told to stop, because it was given a pointer to this
    // vector.
    m_vecRowsToFix.clear();
    // Either branch marks the Tavik data as cleaned up, which keeps OnFixAll() from offering it
    // again until the next check resets the flag. m_bFixingTavik is needed for this decision and
    // is therefore reset afterwards.
    if (m_bRemoveTavikRowsAtEnd && m_bFixingTavik) {
        m_lcTavik.DeleteAllRows(true, true);
        m_bRemoveTavikRowsAtEnd = false;
        m_bTavikCleanedUp = true;
    } else if (m_bFixingTavik) {
        m_bTavikCleanedUp = true;
    }
    m_bFixingTavik = false;
    if (m_lcObjects.GetRowCount() > 0)
        m_lcObjects.EnableWindow(TRUE);
    m_pbCheck.EnableWindow(TRUE);
    m_pbFixAll.SetWindowText(L"Fix all");
    m_pbFixAll.EnableWindow(HasFixableErrors(3) ? TRUE : FALSE);
    m_pbFixPause.ShowWindow(SW_HIDE);
    m_pcFix.ShowWindow(SW_HIDE);
    EnDisableCbServer();
    ChooseTab();
    EnableControls();
}
