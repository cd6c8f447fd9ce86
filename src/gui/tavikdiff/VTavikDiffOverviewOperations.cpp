// The overview view's operations: the dedicated connections, lock and unlock, comparing,
// table details, deploying, progress, completion, cancelling and closing.

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTexterDataAsTimeSpan.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsLogging.h"
#include "base/platform/win/Clock.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/ProgressWindow.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/tavikdiff/VTavikDiffFrame.h"
#include "gui/tavikdiff/VTavikDiffOverviewView.h"
#include "gui/tavikdiff/VTavikDiffThread.h"

#include <QIcon>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <memory>

namespace {

constexpr std::uint32_t kWaitSeconds = 60;
constexpr int kProgressDelayMs = 2000;
constexpr std::uint32_t kPrioritySystemAdministrator = 2048;
// The kind of an error row of the events log.
constexpr unsigned kLogError = 8;

std::wstring DisplayNameOf(const CKezDbI* connection)
{
    return CKezDbServerBase::GetDisplayName(dynamic_cast<const CKezDbServerBase*>(connection));
}

const wchar_t* SideText(bool left)
{
    return left ? L"left" : L"right";
}

int ToBarValue(std::uint64_t value)
{
    // Bar positions are plain ints. A value such as 3000000000 is cut to INT_MAX instead of
    // turning negative.
    return static_cast<int>(std::min<std::uint64_t>(value, INT_MAX));
}

ADTexterDataLocaleDateTime LocalDateTime()
{
    return {
        /*withSeconds=*/true, /*dateForm=*/false,          /*timeFirst=*/false,        L" ", L"", L"",
        /*withMinutes=*/true, /*useUserDatePattern=*/true, /*useUserTimePattern=*/true};
}

// A plain box: the framework's box would add an icon.
void ShowPlainBox(HWND owner, const std::wstring& text)
{
    MessageBoxW(owner, text.c_str(), kez::win::GetApplicationCaption().c_str(), MB_OK);
}

} // namespace

// ---- Log file and connections ----

namespace {

std::wstring LogFileOfOptions()
{
    // The folder falls back to the current directory if the options are missing or name none. A
    // separator is added just when needed: D:/logs and D:/logs/ both give D:/logs/TavikDiff.log.
    std::wstring folder;
    if (CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance())
        if (const COptionsLogging* logging = options->GetOptionsLogging())
            folder = logging->CopyValue<std::wstring>(COptionsLogging::idLogDir);
    if (folder.empty())
        folder = L"./";
    if (folder.back() != L'/' && folder.back() != L'\\')
        folder += L'/';
    return folder + L"TavikDiff.log";
}

} // namespace

void CVTavikDiffOverviewView::InitLogFilePath()
{
    m_strLogFile = LogFileOfOptions();
}

const std::wstring& CVTavikDiffOverviewView::GetLogFilePath() const
{
    // Filled on first use, so the path is also available to a caller that comes before
    // InitLogFilePath.
    if (m_strLogFile.empty())
        m_strLogFile = LogFileOfOptions();
    return m_strLogFile;
}

CKezDbI* CVTavikDiffOverviewView::GetDedicatedConnection(std::uint16_t serverId) const
{
    // The returned pointer is borrowed: m_connections owns the session, and the pointer is valid
    // until that entry is reset or removed.
    const auto found = m_connections.find(serverId);
    return found == m_connections.end() ? nullptr : found->second.get();
}

CVTavikDiffFrame* CVTavikDiffOverviewView::OwnFrame() const
{
    CVTavikDiffFrame* frame = FindFrame();
    // Without any, the failed check is reported.
    return frame != nullptr ? frame : CVTavikDiffFrame::GetFrame(true);
}

bool CVTavikDiffOverviewView::OwnsConnection(const CKezDbI* connection) const
{
    // Compares addresses without touching the object behind them, so it may be asked about a
    // pointer whose connection was deleted in the meantime. Stored pointers such as m_pLockedLeft
    // are tested this way before use.
    if (connection == nullptr)
        return false;
    return std::any_of(m_connections.begin(), m_connections.end(),
                       [connection](const auto& entry) { return entry.second.get() == connection; });
}

CKezDbServerBase* CVTavikDiffOverviewView::CreateDedicatedConnection(CKezDbServer& server, std::uint32_t& result)
{
    return CVExecuteSessions::CreateNewSession(&server, GetApplicationName() + L" tavik diff", true, &result, nullptr,
                                               false, false);
}

bool CVTavikDiffOverviewView::ConnectServer(bool left)
{
    // References to the members of the chosen side. The server id is overwritten at once from the
    // list, even if a later step fails; the connection is assigned only on success and otherwise
    // keeps its earlier value.
    CCbServer& list = left ? m_cbLeft : m_cbRight;
    std::uint16_t& serverId = left ? m_uiLeftServerId : m_uiRightServerId;
    CKezDbI*& connection = left ? m_pLeftConnection : m_pRightConnection;
    const std::wstring side = SideText(left);

    const int selected = list.GetSafeHwnd() ? list.GetCurSel() : -1;
    serverId = selected < 0 ? 0 : list.GetServerOfItem(selected);
    if (serverId == 0) {
        // The progress window is hidden before each box on the failing paths, so callers needn't
        // hide it after a false result.
        HideProgress();
        ShowPlainBox(GetSafeHwnd(), L"Server " + side + L": No server selected!");
        return false;
    }
    CKezDbServers* servers = CKezDbServers::GetInstance();
    CKezDbServer* server = servers ? servers->GetServer(serverId) : nullptr;
    // The list may still show a server that has gone since it was filled, so the id alone is not
    // enough. The name is used in the text if it is still known, otherwise the number.
    if (server == nullptr) {
        HideProgress();
        const std::wstring* name = servers ? servers->GetServerName(serverId) : nullptr;
        const std::wstring which =
            name ? L"' " + *name : L" with server handle '" + std::to_wstring(static_cast<unsigned>(serverId));
        ShowPlainBox(GetSafeHwnd(), L"Server " + side + L": The server " + which + L"' is not avaialable anymore!");
        return false;
    }
    // Applies to deploy replication servers alone; other servers are not tested for the session's
    // priority here.
    if (IsDeployReplicationServerOf(*server) && GetSessionPriorityOf(*server) != kPrioritySystemAdministrator) {
        HideProgress();
        ShowPlainBox(GetSafeHwnd(), L"Please log in as system administrator on the replication server '" +
                                        CKezDbServerBase::GetDisplayName(server) +
                                        L"'\nto be able to find the differences!");
        return false;
    }
    // One dedicated session per server is kept and used again, so going back to an earlier
    // selection opens no new one. If both sides name the same server, they share it.
    if (CKezDbI* existing = GetDedicatedConnection(serverId)) {
        connection = existing;
        return true;
    }
    std::uint32_t result = 0;
    CKezDbServerBase* created = CreateDedicatedConnection(*server, result);
    if (created == nullptr) {
        HideProgress();
        std::wstring text;
        // The result code is read only when no session came back, and it just selects the text to
        // show.
        switch (result) {
        case CVExecuteSessions::eResultOutOfMemory:
            text = L"Out of memory: Connection to " + side + L" server could not be established!";
            break;
        case CVExecuteSessions::eResultOpenFailed:
            text = L"Failed to connect to " + side + L" server!";
            break;
        case CVExecuteSessions::eResultLoginFailed:
            text = L"Failed to login to " + side + L" server!";
            break;
        default:
            text = L"Unknown error: Connection to " + side + L" server could not be established!";
            break;
        }
        ShowPlainBox(GetSafeHwnd(), text);
        return false;
    }
    // The map owns the session from here on, and the side's member is a plain alias. Replacing or
    // erasing the entry invalidates that alias, which is why users test it with OwnsConnection.
    m_connections[serverId].reset(created);
    connection = created;
    return true;
}

// ---- Lock and unlock ----

bool CVTavikDiffOverviewView::LockDatabase(bool lock)
{
    // Asking for the state that already holds succeeds at once. This comes before the test for a
    // running operation, so such a call succeeds during one as well.
    if (lock == m_bDatabaseLocked)
        return true;
    if (m_bOperationRunning)
        return false;
    if (!lock) {
        // Unlocking needs only the locked pair. A connection that went with its server has
        // ended its session, and with it the lock.
        if (!OwnsConnection(m_pLockedLeft) || !OwnsConnection(m_pLockedRight)) {
            m_bDatabaseLocked = false;
            m_tLocked = 0;
            m_pLockedLeft = nullptr;
            m_pLockedRight = nullptr;
            UpdateCommandState();
            return true;
        }
    } else if (!ConnectServer(true) || !ConnectServer(false)) {
        return false;
    }

    auto executor =
        std::make_unique<KezQZTavikDiff::CTavikDiffExecutor>(nullptr, kez::utils::ToUtf8(GetLogFilePath()), nullptr);
    // The flag is set although the work runs on this thread: the message boxes in LockBoth
    // dispatch messages, and a command arriving then must find the view busy.
    m_bOperationRunning = true;
    m_bCancelRequested = false;
    UpdateCommandState();
    ShowProgress(lock ? L"Lock database" : L"Unlock database");

    bool success = false;
    if (!lock) {
        success = executor->UnlockDatabase(m_pLockedLeft, m_pLockedRight, false) == 0;
    } else {
        success = LockBoth(*executor);
    }
    // A failed call leaves the earlier lock state as it was. The locked pair is remembered apart
    // from the current connections, so that the unlock goes to the same two servers even after
    // another selection.
    if (success) {
        m_bDatabaseLocked = lock;
        if (lock) {
            m_tLocked = Now();
            m_pLockedLeft = m_pLeftConnection;
            m_pLockedRight = m_pRightConnection;
        } else {
            m_tLocked = 0;
            m_pLockedLeft = nullptr;
            m_pLockedRight = nullptr;
        }
    }
    HideProgress();
    m_bOperationRunning = false;
    UpdateCommandState();
    return success;
}

bool CVTavikDiffOverviewView::IsLockedByOther(KezQZTavikDiff::CTavikDiffExecutor& executor, CKezDbI* connection,
                                              bool& locked)
{
    // Asks again until the state is known or the user gives up. The result tells whether the state
    // could be read; the answer itself is in locked, which callers may use only after true.
    while (executor.IsLocked(connection, locked) != 0) {
        HideProgress();
        const std::wstring text = L"Error: failed to get locking state of '" + DisplayNameOf(connection) + L"'\nRetry?";
        if (AfxMessageBox(text.c_str(), MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return false;
        ShowProgress(L"Lock database");
    }
    return true;
}

bool CVTavikDiffOverviewView::LockBoth(KezQZTavikDiff::CTavikDiffExecutor& executor)
{
    CKezDbI* left = m_pLeftConnection;
    CKezDbI* right = m_pRightConnection;
    if (left == nullptr || right == nullptr)
        return false;
    bool leftLocked = false;
    bool rightLocked = false;
    // Both states are read before anything is asked or changed, so one question can cover both
    // servers.
    if (!IsLockedByOther(executor, left, leftLocked) || !IsLockedByOther(executor, right, rightLocked))
        return false;
    if (leftLocked || rightLocked) {
        HideProgress();
        const std::wstring ending = L"locked by another client.\nDo you want to force lock it and continue anyway?";
        const std::wstring text =
            leftLocked && rightLocked
                ? L"Both '" + DisplayNameOf(left) + L"' and '" + DisplayNameOf(right) + L"' are " + ending
                : L"Server '" + DisplayNameOf(leftLocked ? left : right) + L"' is " + ending;
        if (AfxMessageBox(text.c_str(), MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
        ShowProgress(L"Lock database");
        // Another client's lock is removed first with the force argument, for both servers, and
        // the normal lock follows. If the removal fails, nothing is locked by this view.
        if (executor.UnlockDatabase(left, right, true) != 0)
            return false;
    }
    return executor.LockDatabase(left, right) == 0;
}

void CVTavikDiffOverviewView::OnLockDatabase()
{
    // Toggles the lock. The second test looks at the state that results, so a failed lock or a
    // successful unlock starts no comparison.
    LockDatabase(!m_bDatabaseLocked);
    if (m_bDatabaseLocked && (!m_bDifferencesKnown || m_uiModificationCount != 0))
        OnCheckDifferences();
}

// ---- Comparing and table details ----

void CVTavikDiffOverviewView::OnCheckDifferences()
{
    // The same command starts a comparison and, during an operation that can be cancelled, offers
    // to cancel it. If it can't be cancelled, the command does nothing.
    if (m_bOperationRunning) {
        if (m_bCancellable)
            AskCancelOperation();
        return;
    }
    ShowProgress(L"Get differences");
    // Must come before ConnectServer, which overwrites the server ids: afterwards the receivers of
    // the previously selected servers could no longer be found.
    UnregisterSelectedReceivers();
    if (ConnectServer(true) && ConnectServer(false)) {
        // After a successful start the progress stays until OnMsgThreadDone hides it. Here it is
        // hidden only if no thread runs; a failed ConnectServer has hidden it already.
        if (!StartDifferences())
            HideProgress();
    }
}

void CVTavikDiffOverviewView::UnregisterSelectedReceivers()
{
    if (m_uiLeftServerId != 0)
        UnregisterServerReceivers(m_uiLeftServerId);
    if (m_uiRightServerId != 0)
        UnregisterServerReceivers(m_uiRightServerId);
}

void CVTavikDiffOverviewView::RegisterSelectedReceivers()
{
    // Called when a comparison is done, so that changes are counted from its result on. Id 0 means
    // that no server is selected on that side.
    if (m_uiLeftServerId != 0)
        RegisterServerReceivers(m_uiLeftServerId);
    if (m_uiRightServerId != 0)
        RegisterServerReceivers(m_uiRightServerId);
}

void CVTavikDiffOverviewView::PrepareOperation()
{
    // If an earlier operation still runs, it gets time to end, and it is told to cancel when the
    // user won't wait any longer. Only then is its thread object dropped.
    if (m_bOperationRunning && !WaitForDiffThread(kWaitSeconds) && m_pDiffThread)
        m_pDiffThread->CancelExecution();
    m_pDiffThread.reset();
    m_bCancelRequested = false;
    m_bOperationRunning = true;
    m_bCancellable = true;
    // Zero lets the first progress message of the new operation pass the limit of one bar update
    // per second.
    m_tLastProgressBarUpdate = 0;
    UpdateCommandState();
}

bool CVTavikDiffOverviewView::StartThread(CKezDbI* first, CKezDbI* second, const CUUID* tableId,
                                          const std::wstring* tableName, bool differencesOnly, bool deploy)
{
    m_pDiffThread = std::make_unique<CVTavikDiffThread>(GetSafeHwnd(), GetLogFilePath(), first, second);
    // For a deploy the first connection is the source and the second the target; for a comparison
    // they are left and right. A null table id compares the whole databases, and a given one
    // fetches that table's details.
    const bool started = deploy ? m_pDiffThread->StartDeploy(nullptr)
                                : m_pDiffThread->StartDifferences(tableId, tableName, differencesOnly);
    if (!started) {
        // Back to idle: nothing will report.
        m_pDiffThread.reset();
        m_bOperationRunning = false;
        m_bCancellable = true;
        m_strCurrentOperation.clear();
        UpdateCommandState();
    }
    return started;
}

bool CVTavikDiffOverviewView::StartDifferences()
{
    if (m_bOperationRunning)
        return false;
    // The members may still hold the address of a session that went with its server, so both are
    // checked against the map before a thread gets them.
    if (!OwnsConnection(m_pLeftConnection) || !OwnsConnection(m_pRightConnection))
        return false;
    PrepareOperation();
    UnregisterSelectedReceivers();
    return StartThread(m_pLeftConnection, m_pRightConnection, nullptr, nullptr, false, false);
}

bool CVTavikDiffOverviewView::StartTableDetails(const CUUID& tableId, const std::wstring& tableName,
                                                bool differencesOnly)
{
    if (!OwnsConnection(m_pLeftConnection) || !OwnsConnection(m_pRightConnection))
        return false;
    PrepareOperation();
    // Completes the question in AskCancelOperation, for example "Cancel getting differences of
    // table Orders?". OnMsgThreadDone clears it again.
    m_strCurrentOperation = L"getting differences of table " + tableName;
    return StartThread(m_pLeftConnection, m_pRightConnection, &tableId, &tableName, differencesOnly, false);
}

// ---- Deploying ----

void CVTavikDiffOverviewView::OnDeployLeftToRight()
{
    DeployAllDifferences(true);
}

void CVTavikDiffOverviewView::OnDeployRightToLeft()
{
    DeployAllDifferences(false);
}

void CVTavikDiffOverviewView::DeployAllDifferences(bool fromLeft)
{
    // Connections are made anew only if one of the two is gone. The direction is given by the
    // order of the arguments, so both buttons share this path.
    if (!OwnsConnection(m_pLeftConnection) || !OwnsConnection(m_pRightConnection)) {
        if (!ConnectServer(true) || !ConnectServer(false))
            return;
    }
    if (fromLeft)
        Deploy(m_pLeftConnection, m_pRightConnection);
    else
        Deploy(m_pRightConnection, m_pLeftConnection);
}

void CVTavikDiffOverviewView::Deploy(CKezDbI* from, CKezDbI* to)
{
    // Step -1 matches no reported step, so the first progress message starts the time measurement
    // for the new operation.
    m_tStepStart = 0;
    m_iCurrentStep = -1;
    if (from == nullptr || to == nullptr || from == to || m_bOperationRunning)
        return;
    const std::wstring question = L"Deploy all tables " + std::wstring(L"\nfrom server '") + DisplayNameOf(from) +
                                  L"'\nto server '" + DisplayNameOf(to) + L"'?";
    if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    // The direction is kept as a flag, because LockDatabase may put other sessions into the two
    // members, and the pointers passed in would then be out of date.
    const bool fromLeft = from == m_pLeftConnection;
    if (!m_bDatabaseLocked) {
        if (!LockDatabase(true))
            return;
        // Locking provides the connections of the current selection anew.
        from = fromLeft ? m_pLeftConnection : m_pRightConnection;
        to = fromLeft ? m_pRightConnection : m_pLeftConnection;
        // Results that are missing or have been overtaken by changes are renewed first. The deploy
        // then waits in m_bDeployAfterCompare and starts from OnMsgThreadDone.
        if (!m_bDifferencesKnown || m_uiModificationCount != 0) {
            // The deploy follows the comparison's results, while the database is still locked.
            m_bDeployAfterCompare = true;
            m_pDeployFrom = from;
            m_pDeployTo = to;
            OnCheckDifferences();
            // If the comparison didn't start, no completion will come to clear the flag, and a
            // later, unrelated comparison would set off the deploy.
            if (!m_bOperationRunning)
                m_bDeployAfterCompare = false;
            return;
        }
    }
    StartDeploy(from, to);
}

void CVTavikDiffOverviewView::StartDeploy(CKezDbI* from, CKezDbI* to)
{
    // PrepareOperation sets the running state before the thread exists, and StartThread takes it
    // back if the start fails.
    PrepareOperation();
    StartThread(from, to, nullptr, nullptr, false, true);
}

// ---- Cancelling, waiting, stopping ----

void CVTavikDiffOverviewView::AskCancelOperation()
{
    if (!m_bOperationRunning)
        return;
    if (m_strCurrentOperation.empty())
        m_strCurrentOperation = L"current operation";
    const std::wstring question = L"Cancel " + m_strCurrentOperation + L"?";
    // The operation can end while the question is open, so the state is tested again after the
    // answer. The cancelling itself is posted and handled in OnMsgThreadCancel.
    if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONWARNING) == IDYES && m_bOperationRunning)
        PostMessage(kez::tavikdiff::GetTavikDiffMsgCancel(), 0, 0);
}

LRESULT CVTavikDiffOverviewView::OnMsgThreadCancel(WPARAM, LPARAM)
{
    if (!m_bOperationRunning || !m_pDiffThread)
        return 0;
    m_pDiffThread->CancelExecution();
    // Accepting is up to the thread. If it refuses, the operation goes on and no further
    // cancelling is offered; if it accepts, the progress line will end with "Aborted".
    if (m_pDiffThread->IsCancelAccepted()) {
        m_bCancelRequested = true;
    } else {
        AfxMessageBox(L"This operation can not be aborted!", MB_OK);
        m_bCancellable = false;
        UpdateCommandState();
    }
    return 0;
}

bool CVTavikDiffOverviewView::WaitForDiffThread(std::uint32_t seconds)
{
    // True means that there is nothing left to wait for: no thread, no handle, or a wait that
    // ended other than by timeout. False means that the user declined to wait on.
    if (!m_pDiffThread || m_pDiffThread->GetThreadHandle() == nullptr)
        return true;
    for (;;) {
        // With 0 seconds the wait has no limit and the question below is not reached. With 60 it
        // comes up after 60000 milliseconds, and again after each further period.
        const DWORD wait = seconds == 0 ? INFINITE : seconds * 1000;
        if (WaitForSingleObject(m_pDiffThread->GetThreadHandle(), wait) != WAIT_TIMEOUT)
            return true;
        const std::wstring text =
            L"Tavik executor did not terminate in time.\nWait another " + std::to_wstring(seconds) + L" seconds?";
        if (AfxMessageBox(text.c_str(), MB_RETRYCANCEL | MB_ICONINFORMATION) != IDRETRY)
            return false;
    }
}

void CVTavikDiffOverviewView::StopOperation(bool cancel)
{
    if (!m_bOperationRunning)
        return;
    // With cancel set the thread is told before the wait, so it can end early; otherwise it first
    // gets the time to finish normally and is cancelled if the user stops waiting.
    if (cancel && m_pDiffThread)
        m_pDiffThread->CancelExecution();
    if (!WaitForDiffThread(kWaitSeconds) && m_pDiffThread)
        m_pDiffThread->CancelExecution();
    m_pDiffThread.reset();
    // A deploy that was to follow the comparison is dropped along with it.
    m_bDeployAfterCompare = false;
    m_bOperationRunning = false;
    m_bCancellable = true;
}

// ---- Progress ----

void CVTavikDiffOverviewView::ShowProgress(const std::wstring& text)
{
    // The window is created once and then reused, since HideProgress merely hides it; OnDestroy
    // closes it. An empty text becomes "Processing".
    if (m_pProgressWindow == nullptr)
        m_pProgressWindow = OpenProgressWindow(L"Progress", this, 0, false, kProgressDelayMs, QIcon(), false);
    else
        ShowProgressWindow(m_pProgressWindow, L"Progress", 0, kProgressDelayMs, false);
    if (m_pProgressWindow != nullptr)
        SetProgressText(m_pProgressWindow, text.empty() ? std::wstring(L"Processing") : text);
}

void CVTavikDiffOverviewView::HideProgress()
{
    if (m_pProgressWindow != nullptr)
        HideProgressWindow(m_pProgressWindow);
}

LRESULT CVTavikDiffOverviewView::OnMsgThreadProgress(WPARAM wParam, LPARAM lParam)
{
    // The message hands its progress object over, so it is freed here even if the controls no
    // longer exist and nothing can be shown.
    std::unique_ptr<KezQZTavikDiff::CProgress> progress(reinterpret_cast<KezQZTavikDiff::CProgress*>(lParam));
    // A zero wParam tells that the operation has passed the point where it can be cancelled. The
    // state changes once, so later messages of this kind don't update the commands again.
    if (wParam == 0 && m_bCancellable) {
        m_bCancellable = false;
        UpdateCommandState();
    }
    if (progress)
        UpdateProgress(*progress);
    return 0;
}

void CVTavikDiffOverviewView::UpdateProgress(const KezQZTavikDiff::CProgress& progress)
{
    const bool done = progress.GetCurrentAction() == "Done";
    if (!m_stStatus.GetSafeHwnd() || !m_progress.GetSafeHwnd())
        return;
    // The line's own state: the window may not be on screen.
    if ((m_stStatus.GetStyle() & WS_VISIBLE) == 0) {
        if (done)
            return;
        m_stStatus.ShowWindow(SW_SHOW);
        m_progress.ShowWindow(SW_SHOW);
    }
    const std::int64_t now = Now();
    // The time estimate covers the current step and not the whole operation, so its start is set
    // again when the step number changes.
    if (static_cast<std::int64_t>(progress.GetCurrentStep()) != m_iCurrentStep) {
        m_tStepStart = now;
        m_iCurrentStep = progress.GetCurrentStep();
    }

    const std::uint64_t value = progress.GetCurrentValue();
    std::wstring timeText;
    if (!done && !m_bCancelRequested) {
        if (progress.GetCurrentStep() != progress.GetMaxSteps())
            timeText = L"Step " + std::to_wstring(progress.GetCurrentStep()) + L" finished at: ";
        else
            timeText = L"Finished at: ";
        // Too little is done for a usable estimate, and this also keeps a value of zero out of the
        // division below. Clearing the end time forces a new estimate as soon as ten is reached.
        if (value < 10) {
            timeText += L"calculating...";
            m_tEstimatedEnd = 0;
        } else {
            if (now > m_tNextEstimation || m_tEstimatedEnd == 0) {
                const long double elapsed = static_cast<long double>(now - m_tStepStart);
                // Extrapolates from the part done: 25 of 100 after 10 seconds gives 10 * 100 / 25
                // = 40, so the step should end 40 seconds after its start, which is 30 seconds
                // from now.
                m_tEstimatedEnd =
                    static_cast<std::int64_t>(elapsed * static_cast<long double>(progress.GetCurrentMaxValue()) /
                                              static_cast<long double>(value)) +
                    m_tStepStart;
                // The estimate stands for about three seconds, so the displayed time doesn't jump
                // with each message.
                m_tNextEstimation = now + 3;
            }
            std::wstring end;
            ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime>(LocalDateTime())
                .GetData()
                .GetText(end, CTimeVQZA(m_tEstimatedEnd));
            timeText += L"~" + end;
            if (m_tEstimatedEnd > now) {
                std::wstring span;
                ADTexterDataAsTimeSpan().GetText(span, CTimeVQZA(m_tEstimatedEnd - now));
                timeText += L" (in " + span + L")";
            }
        }
    }

    int lower = 0;
    int upper = 0;
    m_progress.GetRange(lower, upper);
    // The value can exceed the reported maximum; the range then grows with it, so the position
    // stays inside the bar.
    int newUpper = ToBarValue(std::max(value, progress.GetCurrentMaxValue()));
    std::wstring stepText;
    std::wstring action = kez::utils::FromUtf8(progress.GetCurrentAction());
    if (!done) {
        wchar_t buffer[64];
        std::swprintf(buffer, 64, L" step %u of %u ", progress.GetCurrentStep(), progress.GetMaxSteps());
        stepText = buffer;
    } else {
        // The final message carries no values of its own, so the bar keeps its range and is filled
        // to the end, also after an abort.
        newUpper = upper;
        if (m_bCancelRequested)
            action = L"Aborted";
    }
    std::wstring status = action + stepText;
    if (!timeText.empty())
        status += L"     " + timeText;
    std::wstring shown;
    m_stStatus.GetWindowText(shown);
    // Written just when it differs, to avoid flicker from frequent messages.
    if (shown != status)
        m_stStatus.SetWindowTextW(status.c_str());

    // Limits the bar to one update per second, while the status line above follows each message.
    // The final one passes regardless, so the bar can't stay short of its end.
    if (!done && now - m_tLastProgressBarUpdate < 1)
        return;
    if (!done)
        m_tLastProgressBarUpdate = now;
    if (newUpper != upper || lower != 0)
        m_progress.SetRange32(0, newUpper);
    const int position = done ? newUpper : std::min(ToBarValue(value), newUpper);
    const int previous = m_progress.SetPos(position);
    if (previous != position && newUpper != 0) {
        // Adding one half rounds to the nearest whole: 1 of 3 gives 33 and 2 of 3 gives 67. The
        // test above keeps a zero range out of the division.
        const unsigned percent =
            done ? 100u : static_cast<unsigned>((static_cast<long double>(position) * 100.0L / newUpper) + 0.5L);
        wchar_t buffer[96];
        std::swprintf(buffer, 96, L"%u%%  (%d/%d)", percent, position, newUpper);
        m_progress.SetWindowTextW(buffer);
    }
}

LRESULT CVTavikDiffOverviewView::OnMsgThreadLog(WPARAM, LPARAM lParam)
{
    // The error itself reaches the user with the thread's end.
    delete reinterpret_cast<std::wstring*>(lParam);
    return 0;
}

// ---- Completion ----

LRESULT CVTavikDiffOverviewView::OnMsgThreadDone(WPARAM wParam, LPARAM lParam)
{
    // The payload is the view's whatever the action; a result or an error, through their base.
    std::unique_ptr<STavikDiffDonePayload> payload(reinterpret_cast<STavikDiffDonePayload*>(lParam));
    HideProgress();
    const auto action = static_cast<std::int32_t>(static_cast<std::intptr_t>(wParam));
    bool compareAfterDeploy = false;
    switch (action) {
    case CVTavikDiffThread::eActionCompare:
        // The receivers come back after the comparison, having been removed before it. The tables
        // they let through are set later, in OnDiffResult.
        m_bDifferencesKnown = true;
        RegisterSelectedReceivers();
        [[fallthrough]];
    case CVTavikDiffThread::eActionAllEntries:
    case CVTavikDiffThread::eActionDifferences: {
        auto* result = dynamic_cast<STavikDiffResult*>(payload.get());
        // The counters restart with a fresh result, so the modification texts describe changes
        // made after it.
        m_iResultState = eResultDiff;
        m_tFirstModification = 0;
        m_uiModificationCount = 0;
        UpdateModificationTexts();
        if (result)
            OnDiffResult(*result);
        break;
    }
    case CVTavikDiffThread::eActionDeployAll: {
        // Cleared before the common part below, because LockDatabase refuses to work while an
        // operation is marked as running, and the servers would then stay locked after the deploy.
        m_bOperationRunning = false;
        m_bDifferencesExist = false;
        if (CVTavikDiffFrame* frame = OwnFrame())
            frame->CloseAllDifferences();
        m_tFirstModification = 0;
        m_uiModificationCount = 0;
        m_bImportRunning = false;
        UpdateModificationTexts();
        UpdateCommandState();
        LockDatabase(false);
        m_iResultState = eResultDeployed;
        compareAfterDeploy = true;
        break;
    }
    case -1:
        // release hands the exception to ShowDiffError, which deletes it. A payload of another
        // type stays with the unique_ptr, and an unknown error is shown.
        if (dynamic_cast<CExecuteException*>(payload.get()) != nullptr)
            ShowDiffError(static_cast<CExecuteException*>(payload.release()));
        else
            ShowDiffError(nullptr);
        break;
    default:
        break;
    }

    // The view must be idle before the follow-up steps below, since StartDifferences returns at
    // once while an operation is marked as running.
    m_bOperationRunning = false;
    m_bCancellable = true;
    m_strCurrentOperation.clear();
    UpdateProgress(KezQZTavikDiff::CProgress("Done", 0, 0));
    if (m_progress.GetSafeHwnd())
        m_progress.RedrawWindow();
    PostMessage(kez::tavikdiff::GetTavikDiffMsgUpdateUI(), 0, 0);

    // The deployed servers are compared again, so that the tables show what the deploy left.
    // During closing no new thread is started.
    if (compareAfterDeploy && !m_bClosing) {
        ShowProgress(L"Updating differences");
        StartDifferences();
        HideProgress();
    } else if (action == CVTavikDiffThread::eActionCompare && m_bDeployAfterCompare) {
        m_bDeployAfterCompare = false;
        CKezDbI* from = m_pDeployFrom;
        CKezDbI* to = m_pDeployTo;
        // The request is consumed before it is checked, so a deploy that may not start now isn't
        // kept for a later comparison. The locals still hold the pair for the test.
        m_pDeployFrom = nullptr;
        m_pDeployTo = nullptr;
        // Only the pair this view still holds locked is deployed.
        const bool pairLocked =
            m_bDatabaseLocked && OwnsConnection(from) && OwnsConnection(to) &&
            ((from == m_pLockedLeft && to == m_pLockedRight) || (from == m_pLockedRight && to == m_pLockedLeft));
        if (pairLocked && !m_bClosing)
            StartDeploy(from, to);
    } else if (action != CVTavikDiffThread::eActionCompare) {
        // An error or another kind of result cancels the waiting deploy, which is meant to follow
        // a finished comparison only.
        m_bDeployAfterCompare = false;
    }
    return 0;
}

void CVTavikDiffOverviewView::OnDiffResult(const STavikDiffResult& result)
{
    CVTavikDiffFrame* frame = OwnFrame();
    if (frame == nullptr)
        return;
    // Details go to a tab and leave the overview alone. The steps below are for the result of a
    // whole comparison.
    if (result.action != CVTavikDiffThread::eActionCompare) {
        frame->ShowTableDetails(result);
        return;
    }
    // The receivers read the set on their threads: it is replaced under its lock.
    std::set<CUUID> watched;
    // The union of both sides, so that changes to a table which exists on one server alone are
    // noticed too.
    for (const auto& entry : result.leftTables)
        watched.insert(entry.first);
    for (const auto& entry : result.rightTables)
        watched.insert(entry.first);
    SetWatchedTables(watched);
    frame->FillTables(result.leftTables, result.rightTables);
    ShowOverview(result.leftOverview, result.rightOverview);
    const auto differs = [](const auto& entry) { return !entry.second.equal; };
    // One unequal table on either side is enough. Both maps are searched, because a table may be
    // listed on one side only.
    m_bDifferencesExist = std::any_of(result.leftTables.begin(), result.leftTables.end(), differs) ||
                          std::any_of(result.rightTables.begin(), result.rightTables.end(), differs);
    if (m_pbDeployRight.GetSafeHwnd())
        m_pbDeployRight.EnableWindow(TRUE);
    if (m_pbDeployLeft.GetSafeHwnd())
        m_pbDeployLeft.EnableWindow(TRUE);
    UpdateCommandState();
}

void CVTavikDiffOverviewView::ShowDiffError(CExecuteException* error)
{
    // Takes ownership, and null stands for an unknown error. The text is copied, so the exception
    // can be freed before the message box opens and waits for the user.
    std::unique_ptr<CExecuteException> owned(error);
    const std::wstring text = owned ? owned->m_message : std::wstring(L"execution failed with unknown error.");
    // An import that blocks the operation is recorded like a modification with the null UUID, so
    // the texts switch to their import form.
    if (owned && owned->m_state == KezQZTavikDiff::eErrorImportRunning) {
        m_bImportRunning = true;
        OnTableModified(CUUID());
    }
    owned.reset();
    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp())
        app->LogMessage(kLogError, text);
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
}

// ---- Closing ----

void CVTavikDiffOverviewView::OnDestroy()
{
    // The timer goes first, so it can't update controls during the teardown.
    KillTimer(kTimerId);
    m_uiTimer = 0;
    // The thread works on the connections of this view, so it is ended before DetachAllServers
    // runs below.
    if (m_bOperationRunning && !WaitForDiffThread(kWaitSeconds) && m_pDiffThread)
        m_pDiffThread->CancelExecution();
    m_pDiffThread.reset();
    // LockDatabase needs the view idle, and the unlock must come while the sessions still exist.
    // It also shows the progress window, so that window is closed afterwards.
    m_bOperationRunning = false;
    m_bDeployAfterCompare = false;
    if (m_bDatabaseLocked)
        LockDatabase(false);
    if (m_pProgressWindow != nullptr) {
        CloseProgressWindow(m_pProgressWindow);
        m_pProgressWindow = nullptr;
    }
    m_bClosing = true;
    // The ids of the selection and the connected servers are still needed to find the
    // distributors, so the receivers are removed before the servers are detached.
    UnregisterSelectedReceivers();
    DetachAllServers();
    CResizableFormView::OnDestroy();
}
