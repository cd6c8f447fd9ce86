/*
 * Runs the Tavik import wizard: a property sheet that owns three pages and one worker thread
 * object. A check run creates the thread object, and later import and deletion runs reuse it with
 * a new mode. The worker reports through registered window messages, which the sheet unpacks and
 * passes to the page for the current job; OnDone ends a run and resets the shared state.
 * m_bRunning, m_bFinished and m_bStarted decide which buttons are usable. Teardown goes from
 * OnDestroy through CleanUp to PostNcDestroy, which deletes the sheet, so a sheet that has had a
 * window must live on the heap.
 */
#include "gui/import/TavikImportSheet.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/ErrorReportUi.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/LightLock.h"
#include "gui/controls/CbServerBase.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/KezDbServerList.h"
#include "gui/controls/ProgressWindow.h"
#include "gui/import/VTavikImportThread.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/PropertyPage.h"
#include "gui/platform/ui/PropertySheetDefs.h"
#include "gui/platform/ui/SystemMenu.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/seams/ShellSeams.h"

#include <QIcon>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>

using namespace TalmoQZImporterWrapper;

namespace {

constexpr wchar_t kApplicationName[] = L"Kez QZ Tavik Import";
constexpr DWORD kProgressDelayMs = 2000;

int AskApp(const std::wstring& text, LPCWSTR caption, UINT type)
{
    return ShowAppMessageBox(text.c_str(), caption, type, 0);
}

} // namespace

// The registered messages bring the worker's results into the sheet's window procedure, so the
// page methods they call run on the window's thread and not on the worker.
BEGIN_MESSAGE_MAP(CTavikImportSheet, CResizableSheet)
ON_REGISTERED_MESSAGE(CVTavikImportThread::ms_msgDone, &CTavikImportSheet::OnDone)
ON_REGISTERED_MESSAGE(CVTavikImportThread::ms_msgHistoryInfo, &CTavikImportSheet::OnHistoryInfo)
ON_REGISTERED_MESSAGE(CVTavikImportThread::ms_msgLog, &CTavikImportSheet::OnLog)
ON_REGISTERED_MESSAGE(CVTavikImportThread::ms_msgProgress, &CTavikImportSheet::OnImportProgress)
ON_REGISTERED_MESSAGE(CVTavikImportThread::ms_msgStatus, &CTavikImportSheet::OnStatus)
ON_REGISTERED_MESSAGE(CVTavikImportThread::ms_msgTargetInfo, &CTavikImportSheet::OnTargetInfo)
ON_REGISTERED_MESSAGE(CVTavikImportThread::ms_msgTotalCount, &CTavikImportSheet::OnTotalCount)
ON_REGISTERED_MESSAGE(CKezDbServerList::m_msgAttachServer, &CTavikImportSheet::OnAttachServer)
ON_COMMAND(ID_WIZFINISH, &CTavikImportSheet::OnFinishCommand)
ON_UPDATE_COMMAND_UI(ID_WIZBACK, &CTavikImportSheet::OnUpdateBack)
ON_UPDATE_COMMAND_UI(ID_WIZNEXT, &CTavikImportSheet::OnUpdateNext)
ON_UPDATE_COMMAND_UI(ID_WIZFINISH, &CTavikImportSheet::OnUpdateFinish)
ON_UPDATE_COMMAND_UI(IDCANCEL, &CTavikImportSheet::OnUpdateCancel)
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTavikImportSheet::CTavikImportSheet(CWnd* parent) : CResizableSheet(L"", nullptr, 0)
{
    // The result of CreateWizard is dropped here. A caller learns it by calling CreateWizard
    // again, which finds the window and returns whether an import mode is set.
    if (parent != nullptr)
        CreateWizard(parent);
}

CTavikImportSheet::~CTavikImportSheet()
{
    CleanUp();
}

// Returns true only if the window exists and the connect page has settled on an import mode. False
// can therefore leave a live window behind, which the caller has to destroy.
bool CTavikImportSheet::CreateWizard(CWnd* parent)
{
    if (CKezDbServers::GetConnectedServers().empty()) {
        if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
            app->MessageImportNotPossible();
        else
            AfxMessageBox(L"Import not possible!\nReason: You are not connected to any server where import is allowed.",
                          MB_OK, 0);
        return false;
    }
    // Made already (by the constructor with a parent).
    if (GetSafeHwnd() != nullptr)
        return m_pgConnect.GetImportMode() != CTavikImportPgConnect::eModeNone;
    // The help flags are cleared on the sheet and on two of the pages before Create, because the
    // window is built from these structures.
    m_psh.dwFlags &= ~PSH_HASHELP;
    m_pgConnect.m_psp.dwFlags &= ~PSP_HASHELP;
    m_pgWork.m_psp.dwFlags &= ~PSP_HASHELP;
    // Pages are added once, so another attempt after a failed Create does not add them a second
    // time.
    if (GetPageCount() == 0) {
        AddPage(&m_pgConnect);
        AddPage(&m_pgWork);
        AddPage(&m_pgDelete);
    }
    SetWizardMode();
    m_bFinished = false;
    if (!Create(parent, kCreateStyle, 0))
        return false;
    return GetSafeHwnd() != nullptr && m_pgConnect.GetImportMode() != CTavikImportPgConnect::eModeNone;
}

// Returns 0 when the page, its combo box or a selection is absent. Callers need no check of their
// own: GetDestinationConnectionString turns 0 into an empty string, which they report as a
// failure.
std::uint16_t CTavikImportSheet::GetDestinationServerId()
{
    if (m_pgConnect.GetSafeHwnd() == nullptr)
        return 0;
    CCbServerI* box = m_pgConnect.GetComboBox();
    if (box == nullptr)
        return 0;
    const int selection = box->GetCurSel();
    if (selection < 0)
        return 0;
    return box->GetServerOfItem(selection);
}

std::wstring CTavikImportSheet::GetDestinationConnectionString(std::uint16_t serverId)
{
    // The importer borrows a console session for the server it names (TavikSessions.h): the
    // text names the server and the user only and never carries the password.
    if (serverId == 0 || serverId == 255)
        return {};
    // The lock is held until the string is complete, because the server pointer comes from a slot
    // of the shared table and is read several times below.
    CVLightLockGuard guard(CKezDbServers::GetLock());
    CKezDbServer* server = CKezDbServers::GetTable().GetSlot(serverId);
    if (server == nullptr || !server->IsOpen())
        return {};
    const auto port = static_cast<std::uint16_t>(server->GetActualPortNumber() & 0xFFFFu);
    return L"Server=" + server->GetHost() + L";Port=" + std::to_wstring(port) + L";User Id=" + server->GetUserName() +
           L";Database=" + server->GetServerName() + L";";
}

SImporterSettingsNative CTavikImportSheet::NewSettings() const
{
    SImporterSettingsNative settings(kApplicationName);
    settings.bOnlyLibraryElements = m_pgConnect.IsOnlyLibraryElements();
    return settings;
}

// Starts the check run. True means only that the thread was started; the outcome arrives later in
// OnDone, which hands it to the connect page. With destinationOnly no source connection is read,
// so a missing source cannot make the call fail.
bool CTavikImportSheet::Import(bool destinationOnly)
{
    m_pgWork.GetWarnings().clear();
    SImporterSettingsNative settings = NewSettings();
    if (!destinationOnly) {
        settings.iSourceKind = eSourceDatabase;
        if (!m_pgConnect.GetConnectionString(settings.strSourceConnection))
            return false;
    } else {
        settings.iSourceKind = eSourceNone;
    }
    settings.strDestinationConnection = GetDestinationConnectionString(GetDestinationServerId());
    if (settings.strDestinationConnection.empty()) {
        AfxMessageBox(L"Failed import: current QZ not avialable!\n", MB_OK, 0);
        // Resets the verified destination to 0, so an earlier successful check does not stay in
        // force for a server that can no longer be reached.
        m_pgConnect.SetVerifiedDestination(0);
        return false;
    }
    settings.strLogFolder = m_strLogDirectory;
    m_strLastConnectionStrings = settings.strSourceConnection + settings.strDestinationConnection;

    m_uiMode = CVTavikImportThread::eModeCheck;
    // A check always gets a fresh thread object. The wait may end with the old thread still
    // running if the user declines to wait longer; ReleaseThread then lets it go on by itself, so
    // replacing the pointer is possible in both cases.
    if (m_pImportThread != nullptr) {
        WaitForImportThread(kWaitSeconds);
        ReleaseThread();
    }
    m_pImportThread = new CVTavikImportThread(this, settings, m_pgConnect.IsRetryForced(), m_uiMode);
    ShowProgress(L"Checking connection...", kProgressDelayMs);
    m_bRunning = m_pImportThread->Start(nullptr);
    return m_bRunning;
}

// Starts the real import, or a run on the destination alone when the mode is not delete and
// import. Settings are built anew from the pages rather than kept from the check, so changes made
// since then count.
bool CTavikImportSheet::Import()
{
    SImporterSettingsNative settings = NewSettings();
    settings.strDestinationConnection = GetDestinationConnectionString(GetDestinationServerId());
    if (settings.strDestinationConnection.empty()) {
        AfxMessageBox(L"Import failed: current QZ not avialable!\n", MB_OK, 0);
        return false;
    }
    settings.strLogFolder = m_strLogDirectory;
    if (m_pgConnect.GetImportMode() == CTavikImportPgConnect::eModeDeleteAndImport) {
        settings.iSourceKind = eSourceDatabase;
        if (!m_pgConnect.GetConnectionString(settings.strSourceConnection)) {
            AfxMessageBox(L"Import failed: oracle connection string not valid!\n", MB_OK, 0);
            return false;
        }
    } else {
        settings.iSourceKind = eSourceNone;
    }
    m_uiMode = CVTavikImportThread::eModeImport;
    if (m_pImportThread == nullptr) {
        m_pImportThread = new CVTavikImportThread(this, settings, m_pgConnect.IsRetryForced(), m_uiMode);
    } else {
        // The thread object left by the check is reused, so the new settings and mode must be in
        // place before Start.
        m_pImportThread->m_settings = settings;
        m_pImportThread->m_uiMode = m_uiMode;
    }
    m_bRunning = m_pImportThread->Start(nullptr);
    if (m_bRunning) {
        // Closing is blocked for the import only, not for a check or a deletion. OnDone lifts the
        // block again, while m_bStarted stays set and keeps Cancel greyed after the run.
        m_bCloseEnabled = false;
        kez::ui::EnableSystemMenuItem(*this, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        m_bStarted = true;
    }
    return m_bRunning;
}

// Needs the thread object of an earlier check and returns false without one. The settings of the
// previous run stay in it; only the mode and the three deletion parameters are replaced.
bool CTavikImportSheet::ExecuteDataElementDeletion(std::int32_t age, EVDataElementKind kind, bool flag)
{
    m_pgWork.GetWarnings().clear();
    if (m_pImportThread == nullptr)
        return false;
    ShowProgress(L"Deleting old tavik elements...", kProgressDelayMs);
    m_uiMode = CVTavikImportThread::eModeDeletion;
    m_pImportThread->m_uiMode = m_uiMode;
    m_pImportThread->m_iAge = age;
    m_pImportThread->m_eKind = kind;
    m_pImportThread->m_bDeletionFlag = flag;
    m_bRunning = m_pImportThread->Start(nullptr);
    return m_bRunning;
}

// Unlike the other jobs this one runs on the calling thread and blocks until the importer has
// counted.
std::int64_t CTavikImportSheet::GetDataElementCountBeforeTime(std::int64_t age, EVDataElementKind kind)
{
    ShowProgress(L"Get data elements count...", kProgressDelayMs);
    const std::int64_t count = CVTavikImportThread::GetImporter(this).GetTavikDataElementCountBeforeTime(age, kind);
    HideProgress();
    return count;
}

bool CTavikImportSheet::ShowProgress(const std::wstring& text, DWORD delayMs, bool show)
{
    if (!show)
        return HideProgress();
    const int delay = static_cast<int>(delayMs);
    // The window is opened once and then only shown and hidden; CleanUp closes it. Later calls
    // therefore reuse the handle and just set a new text.
    if (m_hProgress == nullptr)
        m_hProgress = reinterpret_cast<HANDLE>(OpenProgressWindow(L"Progress", this, 0, false, delay, QIcon(), false));
    else
        ShowProgressWindow(Progress(), L"Progress", 0, delay, false);
    if (m_hProgress == nullptr)
        return false;
    SetProgressText(Progress(), text.empty() ? std::wstring(L"Processing") : text);
    return true;
}

bool CTavikImportSheet::HideProgress()
{
    return m_hProgress != nullptr && HideProgressWindow(Progress());
}

// Waits in rounds of the given length, so 5 means 5000 ms before the user is asked whether to go
// on. Zero waits without limit and never asks. False is returned only when the user gives up, and
// the thread may then still be running; having no thread counts as done.
bool CTavikImportSheet::WaitForImportThread(DWORD seconds)
{
    if (m_pImportThread == nullptr || m_pImportThread->GetThreadHandle() == nullptr)
        return true;
    for (;;) {
        const DWORD wait = seconds == 0 ? INFINITE : seconds * 1000;
        if (WaitForSingleObject(m_pImportThread->GetThreadHandle(), wait) != WAIT_TIMEOUT || seconds == 0)
            return true;
        const std::wstring text =
            L"Tavik importer did not terminate in time.\nWait another " + std::to_wstring(seconds) + L" seconds?";
        if (AfxMessageBox(text.c_str(), MB_RETRYCANCEL | MB_ICONINFORMATION, 0) != IDRETRY)
            return false;
    }
}

// True means the caller may close. The stopped flag is set after a confirmed abort or a reported
// fatal error, and stays false when nothing runs or the user answers No.
bool CTavikImportSheet::CanClose(bool* stopped)
{
    if (stopped != nullptr)
        *stopped = false;
    if (KezDebug::IErrorReportUi* ui = KezDebug::GetErrorReportUi(); ui != nullptr && ui->IsFatalErrorReported()) {
        if (stopped != nullptr)
            *stopped = true;
        return true;
    }
    if (!m_bRunning)
        return true;
    if (AskApp(L"A tavik import is currently running and has not yet finished!\n\nDo you really want to abort the "
               L"import?",
               L"Abort", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2 | MB_SYSTEMMODAL) != IDYES)
        return false;
    // The import is stopped only for callers that pass the flag. With a null pointer the question
    // is still asked, but a Yes leaves the run going.
    if (stopped != nullptr) {
        *stopped = true;
        m_pgWork.StopImport();
    }
    return true;
}

// The work page is told only while it is the active page; the connect page is told each time, even
// when the sheet has no window.
bool CTavikImportSheet::OnDetachServer(std::uint16_t serverId, bool flag)
{
    if (GetSafeHwnd() != nullptr && GetActivePage() == &m_pgWork)
        m_pgWork.OnDetachServer(serverId);
    m_pgConnect.DetachServer(serverId, flag);
    return true;
}

bool CTavikImportSheet::IsRunningByThread() const
{
    return m_pImportThread != nullptr && m_bRunning;
}

void CTavikImportSheet::UpdateButtons()
{
    if (GetSafeHwnd() != nullptr)
        UpdateDialogControls(this, FALSE);
}

// A failed import locks Back, except in delete mode, where the user can still move between the
// pages. OnUpdateNext applies the same rule.
void CTavikImportSheet::OnUpdateBack(CCmdUI* pCmdUI)
{
    const bool failed = m_pgWork.IsFailed() && m_pgConnect.GetImportMode() != CTavikImportPgConnect::eModeDelete;
    pCmdUI->Enable(!failed && !IsRunningByThread() && GetActivePage() != &m_pgConnect);
}

void CTavikImportSheet::OnUpdateNext(CCmdUI* pCmdUI)
{
    const bool failed = m_pgWork.IsFailed() && m_pgConnect.GetImportMode() != CTavikImportPgConnect::eModeDelete;
    pCmdUI->Enable(!failed && !IsRunningByThread());
}

void CTavikImportSheet::OnUpdateFinish(CCmdUI* pCmdUI)
{
    // Before an import the button reads "Import..." or "Clean..." and also needs m_bStartAllowed.
    // During a run, a check included, it reads "Finish" but is greyed. After the import
    // m_bFinished makes it a usable "Finish", and a failure turns it into "Close".
    const bool enabled = !IsRunningByThread() && (!m_bRunning || m_bFinished || m_pgWork.IsAborted());
    if (m_pgWork.IsFailed()) {
        pCmdUI->Enable(enabled);
        pCmdUI->SetText(L"Close");
    } else if (!m_bFinished && !IsRunningByThread()) {
        pCmdUI->Enable(enabled && m_bStartAllowed);
        pCmdUI->SetText(m_pgConnect.GetImportMode() != CTavikImportPgConnect::eModeDelete ? L"Import..." : L"Clean...");
    } else {
        pCmdUI->Enable(enabled);
        pCmdUI->SetText(L"Finish");
    }
}

// Cancel is usable during a run that has neither failed nor been aborted, since it is then the way
// to stop it. Otherwise it is usable only until the first import has started.
void CTavikImportSheet::OnUpdateCancel(CCmdUI* pCmdUI)
{
    if (!m_pgWork.IsFailed() && !m_pgWork.IsAborted() && m_bRunning)
        pCmdUI->Enable(TRUE);
    else
        pCmdUI->Enable(m_bStarted ? FALSE : TRUE);
}

LRESULT CTavikImportSheet::OnDone(WPARAM wParam, LPARAM lParam)
{
    // The message can arrive while the worker is still on its way out, so its end is awaited
    // before the running state is reset and the thread object may be started again.
    WaitForImportThread(kWaitSeconds);
    m_bRunning = false;
    // Nothing runs any more: the close box closes the wizard again.
    if (!m_bCloseEnabled) {
        m_bCloseEnabled = true;
        kez::ui::EnableSystemMenuItem(*this, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    }
    // wParam tells which job ended. Any value other than deletion or check counts as the end of an
    // import, and only that sets m_bFinished.
    if (wParam == kTavikDoneDeletion) {
        m_pgDelete.RecountOutdatedElements();
    } else if (wParam == kTavikDoneCheck) {
        if (!m_pgConnect.OnVerifyResult(static_cast<int>(lParam))) {
            HideProgress();
            return 0;
        }
    } else {
        m_bFinished = true;
        m_pgWork.OnImportDone();
    }
    // In idle mode OnImportProgress forwards nothing, so a late progress message no longer reaches
    // a page.
    m_uiMode = CVTavikImportThread::eModeIdle;
    HideProgress();
    return 0;
}

LRESULT CTavikImportSheet::OnHistoryInfo(WPARAM wParam, LPARAM)
{
    // The sender gives up the object whose address travels in the message. The unique_ptr frees it
    // on every path; the other handlers that receive a pointer do the same.
    std::unique_ptr<STavikHistoryInfo> info(reinterpret_cast<STavikHistoryInfo*>(wParam));
    if (!info)
        return 0;
    m_pgConnect.SetImportHistory(info->history);
    m_listSourceTables = info->sourceTables;
    m_listTargetTables = info->targetTables;
    return 0;
}

LRESULT CTavikImportSheet::OnLog(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lParam));
    if (text)
        m_pgWork.AddLogRow(*text, static_cast<int>(wParam));
    return 0;
}

LRESULT CTavikImportSheet::OnImportProgress(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<IImporter::SProgressData> data(reinterpret_cast<IImporter::SProgressData*>(lParam));
    if (!data)
        return 0;
    if (m_uiMode == CVTavikImportThread::eModeImport)
        m_pgWork.OnProgress(static_cast<int>(wParam), *data);
    else if (m_uiMode == CVTavikImportThread::eModeDeletion)
        m_pgDelete.OnDeleteProgress(static_cast<int>(wParam), new IImporter::SProgressData(*data));
    return 0;
}

LRESULT CTavikImportSheet::OnStatus(WPARAM wParam, LPARAM)
{
    m_pgWork.OnStatus(static_cast<int>(wParam));
    return 0;
}

LRESULT CTavikImportSheet::OnTargetInfo(WPARAM wParam, LPARAM)
{
    std::unique_ptr<TableList> tables(reinterpret_cast<TableList*>(wParam));
    if (tables)
        m_pgWork.OnTargetInfo(*tables);
    return 0;
}

LRESULT CTavikImportSheet::OnTotalCount(WPARAM wParam, LPARAM lParam)
{
    // The 64-bit total comes in two halves, the high one in wParam. With wParam 1 and lParam 5 the
    // total is 4294967296 + 5 = 4294967301. Masking lParam matters because it is signed: a low
    // half with its top bit set would otherwise extend its sign over the high half.
    const std::uint64_t total =
        (static_cast<std::uint64_t>(wParam & 0xFFFFFFFFu) << 32) | (static_cast<std::uint64_t>(lParam) & 0xFFFFFFFFu);
    m_pgWork.OnTotalCount(static_cast<std::int64_t>(total));
    return 0;
}

// Returns 0 when the server was attached or the page has no window, and 1 otherwise. Id 0 attaches
// nothing and merely refreshes the controls.
LRESULT CTavikImportSheet::OnAttachServer(WPARAM wParam, LPARAM lParam)
{
    if (m_pgConnect.GetSafeHwnd() == nullptr)
        return 0;
    const auto serverId = static_cast<std::uint16_t>(wParam);
    LRESULT result = 1;
    if (serverId != 0)
        result = m_pgConnect.AttachServer(serverId, lParam != 0) ? 0 : 1;
    m_pgConnect.UpdateControls();
    return result;
}

void CTavikImportSheet::OnClose()
{
    // The greyed Close entry of the system menu.
    if (!m_bCloseEnabled)
        return;
    // Once an import ran Cancel is greyed; the close box still ends the wizard.
    const CWnd* cancel = GetDlgItem(IDCANCEL);
    if (m_bStarted && !IsRunningByThread() && cancel && !cancel->IsWindowEnabled()) {
        EndDialog(IDCANCEL);
        if (GetSafeHwnd() != nullptr && !IsWindowVisible())
            DestroyLater();
        return;
    }
    CResizableSheet::OnClose();
}

void CTavikImportSheet::OnCancel()
{
    CResizableSheet::OnCancel();
    // A page can refuse to close, and the sheet then stays visible. Being hidden is thus the sign
    // that the wizard has really ended and its window can go.
    if (GetSafeHwnd() != nullptr && !IsWindowVisible())
        DestroyLater();
}

void CTavikImportSheet::OnFinishCommand()
{
    CPropertySheet::OnWizFinish();
    if (GetSafeHwnd() != nullptr && !IsWindowVisible())
        DestroyLater();
}

// Destroying the window ends in "delete this", which must not happen while one of the sheet's own
// handlers is still on the stack. The timer defers it to the event loop, and the handle is looked
// up again there, since the sheet may be gone by then.
void CTavikImportSheet::DestroyLater()
{
    QTimer::singleShot(0, GetWidget(), [hwnd = GetSafeHwnd()] {
        if (CWnd* sheet = CWnd::FromHandlePermanent(hwnd))
            sheet->DestroyWindow();
    });
}

void CTavikImportSheet::OnDestroy()
{
    WaitForImportThread(kWaitSeconds);
    // Settings are saved before the base class handles the destruction, while the page still has
    // its window.
    if (m_pgConnect.GetSafeHwnd() != nullptr)
        m_pgConnect.SaveSettings();
    m_bFinished = true;
    CleanUp();
    CResizableSheet::OnDestroy();
}

// OnDestroy has normally released the thread already, and ReleaseThread does nothing on a null
// pointer. The application's pointer is cleared only if it names this sheet, so another wizard is
// not forgotten by mistake.
void CTavikImportSheet::PostNcDestroy()
{
    WaitForImportThread(kWaitSeconds);
    ReleaseThread();
    HideProgress();
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()); app && app->GetTavikImportWizard() == this)
        app->ClearTavikImportWizard();
    delete this;
}

// Gives up the thread object in one of two ways: a running thread that accepts SetSelfDeleting
// keeps it, otherwise it is deleted here. The member is cleared first, so the sheet cannot use the
// object afterwards.
void CTavikImportSheet::ReleaseThread()
{
    CVTavikImportThread* thread = m_pImportThread;
    m_pImportThread = nullptr;
    if (thread == nullptr)
        return;
    // A thread that still runs goes on by itself and posts to a window that no longer takes it.
    if (thread->IsRunning() && thread->SetSelfDeleting())
        return;
    delete thread;
}

// Reached from both OnDestroy and the destructor; the flag lets only the first call do the work.
void CTavikImportSheet::CleanUp()
{
    if (m_bCleanedUp)
        return;
    m_bCleanedUp = true;
    m_pgConnect.DetachAllServers();
    if (m_hProgress != nullptr) {
        CloseProgressWindow(Progress());
        m_hProgress = nullptr;
    }
    bool importerInUse = false;
    if (m_pImportThread != nullptr) {
        m_pImportThread->Stop(nullptr, 1);
        WaitForImportThread(kWaitSeconds);
        // Has to be read before ReleaseThread, which clears the pointer and may delete the object.
        // It is true when the wait above was given up.
        importerInUse = m_pImportThread->IsRunning();
        ReleaseThread();
    }
    // A thread left running keeps the importer it uses; the next wizard makes a new one.
    if (importerInUse)
        CVTavikImportThread::AbandonImporter();
    else
        CVTavikImportThread::DestroyImporter();
}

// Keeps one wizard for the application. An existing one is brought to the front; if it is
// registered but has no window, the call fails rather than making a second.
bool CKezDbManagerApp::OpenTavikImportWizard()
{
    if (m_pTavikImportWizard != nullptr) {
        if (m_pTavikImportWizard->GetSafeHwnd() != nullptr) {
            m_pTavikImportWizard->ShowWindow(SW_SHOW);
            if (QWidget* widget = m_pTavikImportWizard->GetWidget()) {
                widget->raise();
                widget->activateWindow();
            }
            return true;
        }
        return false;
    }
    auto* wizard = new CTavikImportSheet();
    m_pTavikImportWizard = wizard;
    if (!wizard->CreateWizard(AfxGetMainWnd())) {
        // Cleared before the wizard goes away, so the application never holds a dead pointer. With
        // a window, DestroyWindow leads to PostNcDestroy, which deletes the object, and a delete
        // here would be a second one; without a window nobody else frees it.
        m_pTavikImportWizard = nullptr;
        if (wizard->GetSafeHwnd() != nullptr)
            wizard->DestroyWindow();
        else
            delete wizard;
        return false;
    }
    return true;
}

namespace kez::import {

namespace {

// Yields a wizard only while it has a window, so the callers below treat one being built or torn
// down as absent.
CTavikImportSheet* OpenWizard()
{
    auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp());
    CTavikImportSheet* wizard = app != nullptr ? app->GetTavikImportWizard() : nullptr;
    return wizard != nullptr && wizard->GetSafeHwnd() != nullptr ? wizard : nullptr;
}

class CTavikImportSheetSeam : public kez::shell::ITavikImportSheet
{
public:
    bool HasSheet() override { return OpenWizard() != nullptr; }
    bool IsSheetClosable(bool* asked) override
    {
        CTavikImportSheet* wizard = OpenWizard();
        if (wizard == nullptr) {
            if (asked != nullptr)
                *asked = false;
            return true;
        }
        // The shell's flag receives CanClose's stopped value, so despite its name it stays false
        // when the user was asked and answered No.
        return wizard->CanClose(asked);
    }
    void OnDetachServer(std::uint16_t serverId) override
    {
        if (CTavikImportSheet* wizard = OpenWizard())
            wizard->OnDetachServer(serverId, true);
    }
};

CTavikImportSheetSeam g_seam;

} // namespace

// Covers check and deletion runs as well as imports, since m_bRunning is set for each. With server
// 3 selected and a run active, 3 and 255 give true and 4 gives false: 255 matches whatever server
// is selected.
bool IsTavikImportRunningOnServer(std::uint16_t serverId)
{
    CTavikImportSheet* wizard = OpenWizard();
    if (wizard == nullptr || !wizard->m_bRunning)
        return false;
    return serverId == 255 || wizard->GetDestinationServerId() == serverId;
}

bool OpenTavikImportWizardOfApp()
{
    auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp());
    return app != nullptr && app->OpenTavikImportWizard();
}

kez::shell::ITavikImportSheet& GetTavikImportSheetSeam()
{
    return g_seam;
}

} // namespace kez::import
