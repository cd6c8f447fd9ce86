// The staged close of the main frame: the questions, the three waiting stages on the
// close timers and the final stage.

#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/ErrorReportUi.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/Ole.h"
#include "gui/platform/ui/WinAppEx.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/seams/ServerWorkSeams.h"
#include "gui/shell/seams/ShellSeams.h"
#include "gui/shell/startup/StartupLogin.h"

using namespace kez::shell;
using namespace ClipboardUtility;

namespace {

constexpr unsigned short kAnyServer = 255;
// Clipboard objects up to this many items may outlive the program: they are rendered at once.
constexpr std::uint64_t kClipboardItemsKeptAtExit = 1000;
// MB_DEFBUTTON2 makes No the default, so a stray Enter keeps the program running. The Ctrl+Q
// question does without it, since a key press was its cause.
constexpr UINT kQuestionAtExit = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TOPMOST;

// The managed windows asked first whether they may close now, in this order.
constexpr unsigned kAskedAtExit[] = {IDW_MANAGED_ADDONS, IDW_MANAGED_SERVER_DIFF, IDW_MANAGED_TAVIK_DIFF};

// Replication and local servers count too, as none of the filters is set. Without a registry
// instance the answer is false.
bool IsAnyServerLoggedIn()
{
    const CKezDbServers* servers = CKezDbServers::PeekInstance();
    return servers && servers->GetNumberOfServers(/*skipReplication=*/false, /*administratorsOnly=*/false,
                                                  /*skipLocal=*/false) > 0;
}

// Only Yes counts as consent; every other result of the box stops the close.
bool Ask(const std::wstring& text, UINT type)
{
    return ShowAppMessageBox(text.c_str(), nullptr, type, 0) == IDYES;
}

void Tell(const std::wstring& text)
{
    ShowAppMessageBox(text.c_str(), nullptr, MB_OK, 0);
}

std::wstring CancelFirstText(const wchar_t* what, const std::wstring& name)
{
    return std::wstring(L"You are ") + what +
           L" currently!\nPlease cancel this one first or wait until it's finished\nand then try again to exit '" +
           name + L"'.";
}

} // namespace

const UINT CMainFrame::m_stcuiFinalCloseStage = ::RegisterWindowMessageW(L"CMainFrame::FinalCloseStage");

namespace kez::shell {

// Without an installed error reporter the program counts as running normally, and the close then
// asks and waits as usual.
bool IsApplicationAborting()
{
    KezDebug::IErrorReportUi* ui = KezDebug::GetErrorReportUi();
    return ui && ui->IsFatalErrorReported();
}

} // namespace kez::shell

// With count 2 and kind 3 the text starts "There are currently 2 archive copy resp. move
// operations in progress."; with count 1 and kind 2 it is "There is currently 1 archive move
// operation in progress."
std::wstring CMainFrame::BuildArchiveOperationsText(int count, int kind, bool canAbort, const std::wstring& name)
{
    const bool one = count == 1;
    std::wstring text = L"There " + std::wstring(one ? L"is" : L"are") + L" currently " + std::to_wstring(count) +
                        L" archive " + (kind == 1 || kind == 3 ? L"copy" : L"move") +
                        (kind == 3 ? L" resp. move" : L"") + L" operation" + (one ? L"" : L"s") + L" in progress.";
    const wchar_t* these = one ? L"this operation" : L"those operations";
    if (canAbort)
        return text + L"\n\nDo you nevertheless want to exit the " + name + L" ?\n\nNote:\nIf you exit now " + these +
               L" will get aborted.\n\n";
    return text + L"\n\nYou cannot exit the " + name + L" right now,\nbecause this would possibly lead to " +
           (one ? L"a " : L"") + L"corrupt archive file" + (one ? L"" : L"s") + L".\n\nNote:\nYou may want to cancel " +
           these + L" first and then exit the " + name + L".";
}

// The first objection ends the questions with false, and the caller then leaves the
// close-in-progress flag unset, so the next attempt asks everything again. This function stops no
// work itself: a Yes only permits the later stages to do so.
bool CMainFrame::AskBeforeClose(bool byCtrlQ)
{
    const std::wstring name = ::GetApplicationName(false);
    if (byCtrlQ &&
        !Ask(L"You pressed 'Ctrl+Q'\nwhich is the shortcut to exit the " + name + L".\n\nDo you really want to do so?",
             MB_YESNO | MB_ICONQUESTION | MB_TOPMOST))
        return false;

    // A window that refuses has asked its own question.
    for (unsigned windowId : kAskedAtExit) {
        if (!CVWindowsManager::CanCloseOnExit(&windowId))
            return false;
    }

    bool asked = false;
    IImportDialogHost& importDialog = GetImportDialogHost();
    if (importDialog.GetImportDialog() && !importDialog.IsImportDialogClosable(&asked))
        return false;
    ITavikImportSheet& tavik = GetTavikImportSheet();
    if (tavik.HasSheet() && !tavik.IsSheetClosable(&asked))
        return false;

    // Import, export and deletion leave the user no choice: the box only informs and the close is
    // refused, whereas the work checked further down can be given up with a Yes.
    IArchiveTransfers& transfers = GetArchiveTransfers();
    if (transfers.IsArchiveImportRunning(kAnyServer)) {
        Tell(CancelFirstText(L"importing from an archive", name));
        return false;
    }
    if (transfers.IsArchiveExportRunning(kAnyServer)) {
        Tell(CancelFirstText(L"exporting to an archive", name));
        return false;
    }
    if (GetActionLogWork().IsArchiveDeletionRunning()) {
        Tell(CancelFirstText(L"deleting files from an archive", name));
        return false;
    }

    // An open monitor frame without a logged-in server raises no question; the final stage simply
    // removes it.
    if (GetMonitorServersFrame().GetFrame() && IsAnyServerLoggedIn() &&
        !Ask(L"You are currently monitoring servers.\n\nDo you nevertheless want to exit the " + name + L"?\n\n",
             kQuestionAtExit))
        return false;

    // Ctrl+Q has asked already; the assignment is stopped in stage 3.
    if (!byCtrlQ && GetAddOnAssignments().IsAssigningOnServer(kAnyServer) &&
        !Ask(L"You are currently applying add on assignments.\n\nDo you nevertheless want to exit the " + name +
                 L"?\n\n",
             kQuestionAtExit))
        return false;

    IArchiveFileOperations& operations = GetArchiveFileOperations();
    int kind = 0;
    // The call also fills kind, which picks the wording. Whether the operations can be aborted
    // decides between a question and a plain refusal.
    if (const int count = operations.GetRunningOperations(&kind); count > 0) {
        const bool canAbort = operations.CanAbortOperations();
        const std::wstring text = BuildArchiveOperationsText(count, kind, canAbort, name);
        if (!canAbort) {
            Tell(text);
            return false;
        }
        if (!Ask(text, kQuestionAtExit))
            return false;
    }
    return true;
}

// True means that a tick will come and the caller must return and wait, even if the running timer
// belongs to another stage: its tick enters CloseInStages from the top, where every stage is
// checked anew.
bool CMainFrame::StartCloseTimer(UINT_PTR id)
{
    // One close timer at a time; the one running resumes the close.
    if (m_closeTimerId != 0)
        return true;
    // On failure the caller goes on to the next stage without waiting, so a lack of timers cannot
    // block the exit.
    if (SetTimer(id, kCloseTimerElapse) == 0)
        return false;
    m_closeTimerId = id;
    return true;
}

// Entered by a close request and again by OnTimer after each wait; every pass starts at the top
// and falls through the stages that have nothing left to do. With the import dialog open and a
// search running, pass one posts WM_CLOSE and waits on timer 1, pass two skips the questions,
// stops the search and waits on timer 2, and pass three reaches the final stage.
void CMainFrame::CloseInStages(bool byCtrlQ)
{
    if (m_bFinalCloseStage)
        return;
    const bool aborting = IsApplicationAborting();
    if (aborting) {
        m_bCloseInProgress = true;
        // If posting fails and no earlier message is pending, control drops to the direct call at
        // the end; otherwise the pending message does the work and repeated requests return.
        if (!m_bFinalCloseStagePosted && PostMessage(m_stcuiFinalCloseStage)) {
            m_bFinalCloseStagePosted = true;
            return;
        }
        if (m_bFinalCloseStagePosted)
            return;
    } else {
        // The flag is set only after the questions have passed; from then on it keeps timer passes
        // and repeated close requests from asking again.
        if (!m_bCloseInProgress && !AskBeforeClose(byCtrlQ))
            return;
        m_bCloseInProgress = true;

        // The close is posted, so the dialog handles it from the message loop after this function
        // has returned; the timer then polls until the dialog is gone.
        if (CWnd* dialog = GetImportDialogHost().GetImportDialog(); dialog && dialog->GetSafeHwnd()) {
            dialog->PostMessage(WM_CLOSE);
            if (StartCloseTimer(kCloseTimerImport))
                return;
        }
        IExploreSearch& search = GetExploreSearch();
        if (search.IsSearchRunning()) {
            search.StopSearch();
            if (StartCloseTimer(kCloseTimerSearch))
                return;
        }
        IAddOnAssignments& addOns = GetAddOnAssignments();
        const bool assigning = addOns.IsAssigningOnServer(kAnyServer);
        if (assigning || addOns.IsFillRunning()) {
            if (assigning)
                addOns.StopAssignment();
            else
                addOns.StopFill();
            if (StartCloseTimer(kCloseTimerAddOns))
                return;
        }
    }
    RunFinalCloseStage(aborting);
}

// The final stage may already have run between the posting and the arrival of this message, and it
// must not run twice.
LRESULT CMainFrame::OnFinalCloseStage(WPARAM, LPARAM)
{
    if (!m_bFinalCloseStage)
        RunFinalCloseStage(IsApplicationAborting());
    return 0;
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    // KillTimer does not remove a WM_TIMER already in the queue, so a late tick can arrive when
    // the stored id is 0 or belongs to another stage; it is dropped here.
    if (nIDEvent != m_closeTimerId || m_closeTimerId == 0)
        return;
    switch (nIDEvent) {
    case kCloseTimerImport:
        // Returning without KillTimer leaves the timer running, so the check repeats at the next
        // tick.
        if (GetImportDialogHost().GetImportDialog())
            return;
        break;
    case kCloseTimerSearch:
        if (GetExploreSearch().IsSearchRunning())
            return;
        break;
    case kCloseTimerAddOns: {
        IAddOnAssignments& addOns = GetAddOnAssignments();
        if (addOns.IsFillRunning() || addOns.IsAssigningOnServer(kAnyServer))
            return;
        break;
    }
    default:
        return;
    }
    KillTimer(m_closeTimerId);
    // The id must be cleared before the close resumes: StartCloseTimer would take a leftover id
    // for a running timer, and the next stage would wait for a tick that never comes.
    m_closeTimerId = 0;
    CloseInStages(false);
}

// The order matters: the clipboard needs the frame's window handle, and the layout is saved while
// the panes still exist, so both come before the frame is closed at the end. The flag set first
// turns away close requests that arrive during the teardown.
void CMainFrame::RunFinalCloseStage(bool aborting)
{
    m_bFinalCloseStage = true;
    m_bCloseInProgress = true;
    if (m_closeTimerId != 0) {
        KillTimer(m_closeTimerId);
        m_closeTimerId = 0;
    }
    ReleaseClipboardOnExit(aborting);
    ShowWindow(SW_HIDE);
    CloseManagedWindowsAtExit();

    if (CWinAppEx* app = AfxGetAppEx(); app && app->m_bSaveState) {
        SavePaneStates();
        SaveExplorerSettings();
    }
    if (GetMonitorServersFrame().GetFrame())
        GetMonitorServersFrame().RemoveFrame();
    GetStartupLogin().DestroyLoginDialog();
    // Managed windows still open would outlive the frame they belong to.
    for (const auto& [id, window] : CVWindowsManager::GetManagedWindows()) {
        // Each id is looked up again, and one that no longer has a window is passed over.
        if (CWnd* pWnd = CVWindowsManager::GetManagedWnd(&id))
            pWnd->DestroyWindow();
    }
    CFrameWndEx::OnClose();
}

void CMainFrame::ReleaseClipboardOnExit(bool aborting)
{
    COleDataObject data;
    if (!data.AttachClipboard())
        return;
    CClipboardKezFiles files;
    CClipboardKezKeywords keywords;
    CClipboardKezAddOnTemplates templates;
    bool found = false;
    std::uint64_t count = 0;
    for (CClipboardKezObjectBase* object :
         {static_cast<CClipboardKezObjectBase*>(&files), static_cast<CClipboardKezObjectBase*>(&keywords),
          static_cast<CClipboardKezObjectBase*>(&templates)}) {
        // The first kind whose header can be read supplies the count; the others are then not
        // tried.
        if (ReadKezObjectHeaderFromDataObject(data, *object, true)) {
            found = true;
            count = object->GetCount();
            break;
        }
    }
    // The hold on the clipboard's data object is given up before the clipboard is opened and
    // emptied below.
    data.Release();
    if (!found)
        return;
    // 1000 items stay on the clipboard, while 1001 go on to the instance check. After a fatal
    // error neither test applies and the objects found are removed at once.
    if (!aborting) {
        if (count <= kClipboardItemsKeptAtExit)
            return;
        // Another instance may still render it.
        int instances = 0;
        // If the processes cannot be counted, the clipboard is left alone, just as when a second
        // instance runs.
        if (!EvaluateRunningProcesses(&instances, nullptr, nullptr) || instances > 1)
            return;
    }
    if (::OpenClipboard(GetSafeHwnd())) {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
}
