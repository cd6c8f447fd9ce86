/*
 * Runs one executor action at a time on a worker thread and reports to the owner window with
 * posted messages. StartDifferences and StartDeploy put the action and its table into members that
 * DoProcessing reads on the thread, and they refuse to do so during a run. Execute builds the
 * result, CheckResult turns a failed call into an exception, and DoProcessing posts a Done message
 * in either case. Payloads travel as raw pointers in lParam, and ownership goes with the message.
 */
#include "gui/tavikdiff/VTavikDiffThread.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/TextConversion.h"
#include "gui/tavikdiff/TavikDiffDefs.h"

#include <utility>

using namespace KezQZTavikDiff;
using namespace kez::tavikdiff;

namespace {

// The executor's result when a connection is missing.
constexpr int kNotInitialised = -9999;

// A null payload becomes an lParam of 0, which is what Done carries after locking, unlocking or
// deploying.
LPARAM DonePayloadParam(std::unique_ptr<STavikDiffDonePayload> payload)
{
    return reinterpret_cast<LPARAM>(payload.release());
}

} // namespace

CVTavikDiffThread::CVTavikDiffThread(HWND owner, const std::wstring& logFile, CKezDbI* first, CKezDbI* second)
    : CVThread(nullptr, 3, 0, "CVThread", false, false), m_hOwner(owner), m_pFirst(first), m_pSecond(second),
      m_executor(&CVTavikDiffThread::ProgressCallback, kez::utils::ToUtf8(logFile), this)
{
}

CVTavikDiffThread::~CVTavikDiffThread()
{
    // The run uses the executor and the members: it ends before they go.
    if (IsRunning()) {
        Stop(nullptr, 1);
        // The wait has no time limit, so the destructor blocks until the thread has ended.
        WaitForSingleObject(GetThreadHandle(), INFINITE);
    }
}

bool CVTavikDiffThread::StartDifferences(const CUUID* tableId, const std::wstring* tableName, bool differencesOnly)
{
    if (IsRunning())
        return false;
    // No table id means a comparison of the whole databases; differencesOnly has no effect then.
    if (tableId == nullptr) {
        m_tableId = CUUID();
        m_strTableName.clear();
        return StartAction(eActionCompare);
    }
    m_tableId = *tableId;
    if (tableName != nullptr)
        m_strTableName = *tableName;
    return StartAction(differencesOnly ? eActionDifferences : eActionAllEntries);
}

bool CVTavikDiffThread::StartDeploy(const CUUID* tableId)
{
    if (IsRunning())
        return false;
    if (tableId == nullptr) {
        m_tableId = CUUID();
        return StartAction(eActionDeployAll);
    }
    m_tableId = *tableId;
    return StartAction(eActionDeployTable);
}

bool CVTavikDiffThread::StartAction(std::int32_t action)
{
    // Stored before Start, because the new thread reads it at once.
    m_iAction = action;
    int result = 0;
    return Start(&result);
}

void CVTavikDiffThread::CancelExecution()
{
    // The reason sets a cancel apart from other stops; OnStopRequested and GetStopTimeoutMs both
    // test for it.
    Stop(nullptr, kCancelReason);
}

DWORD CVTavikDiffThread::GetStopTimeoutMs()
{
    BYTE reason = 0;
    // After a cancel the executor did not accept, there is no time to wait for. An accepted cancel
    // or a stop for another reason gets the full timeout.
    if (IsStopRequested(&reason) && reason == kCancelReason && !m_bCancelAccepted)
        return 0;
    return kStopTimeoutMs;
}

void CVTavikDiffThread::OnStopRequested()
{
    BYTE reason = 0;
    // The executor is asked to cancel for this reason alone, and its answer is kept for
    // GetStopTimeoutMs.
    if (IsStopRequested(&reason) && reason == kCancelReason)
        m_bCancelAccepted = m_executor.Cancel();
}

DWORD CVTavikDiffThread::DoProcessing()
{
    // Cleared for each run, so an accepted cancel of the previous one does not count again.
    m_bCancelAccepted = false;
    const std::int32_t action = m_iAction;
    try {
        std::unique_ptr<STavikDiffDonePayload> report = Execute(action);
        Post(GetTavikDiffMsgDone(), static_cast<WPARAM>(action), DonePayloadParam(std::move(report)));
        return 0;
    } catch (const CExecuteException& error) {
        ReportFailure(action, error);
    } catch (...) {
        // No exception leaves the thread function: one of another type is reported with the code
        // -1 and a fixed text.
        ReportFailure(action, CExecuteException(-1, 0, L"unknown exception"));
    }
    return static_cast<DWORD>(-1);
}

std::unique_ptr<STavikDiffDonePayload> CVTavikDiffThread::Execute(std::int32_t action)
{
    if (m_pFirst == nullptr || m_pSecond == nullptr) {
        // CheckResult throws for this value, so the return below it is not reached.
        CheckResult(kNotInitialised);
        return nullptr;
    }
    switch (action) {
    case eActionLock:
        CheckResult(m_executor.LockDatabase(m_pFirst, m_pSecond));
        return nullptr;
    case eActionUnlock: {
        int result = m_executor.UnlockDatabase(m_pFirst, m_pSecond, false);
        // A failed unlock is tried once more with the last argument true, and the second result
        // alone decides.
        if (result != 0)
            result = m_executor.UnlockDatabase(m_pFirst, m_pSecond, true);
        CheckResult(result);
        return nullptr;
    }
    case eActionCompare: {
        DiffPair first;
        DiffPair second;
        // Checked before the report is built, so a failed comparison yields an exception and no
        // partial result. The first connection fills the left side, the second the right.
        CheckResult(m_executor.PerformTavikDiff(m_pFirst, m_pSecond, first, second));
        auto report = std::make_unique<STavikDiffResult>();
        report->action = action;
        report->leftTables = std::move(first.first);
        report->leftOverview = std::move(first.second);
        report->rightTables = std::move(second.first);
        report->rightOverview = std::move(second.second);
        return report;
    }
    case eActionAllEntries:
    case eActionDifferences: {
        CDBTableDetails first;
        CDBTableDetails second;
        CheckResult(
            m_executor.GetTableDetails(m_tableId, action == eActionDifferences, m_pFirst, m_pSecond, first, second));
        auto report = std::make_unique<STavikDiffResult>();
        report->action = action;
        report->tableId = m_tableId;
        report->tableName = m_strTableName;
        report->leftDetails = std::move(first);
        report->rightDetails = std::move(second);
        return report;
    }
    case eActionDeployAll:
        CheckResult(m_executor.DeployAllDifferences(m_pFirst, m_pSecond));
        return nullptr;
    case eActionDeployTable:
        CheckResult(m_executor.DeployTable(m_tableId, m_pFirst, m_pSecond));
        return nullptr;
    default:
        throw CExecuteException(-1, 0, L"ERROR: unknown action " + std::to_wstring(action));
    }
}

void CVTavikDiffThread::CheckResult(int result)
{
    if (result == 0)
        return;
    if (result == kNotInitialised)
        throw CExecuteException(kNotInitialised, 0, L"DB not properly initialized.");
    // The error text and state come from the executor's last error, so no other executor call may
    // come between the failing one and this.
    const std::pair<std::string, EErrorState> error = m_executor.GetLastError();
    throw CExecuteException(error.second, error.second, kez::utils::NarrowToWide(error.first));
}

void CVTavikDiffThread::ReportFailure(std::int32_t action, const CExecuteException& error) noexcept
{
    // Without memory for the line or the copy the Done message still goes, with what is there.
    std::unique_ptr<std::wstring> line;
    std::unique_ptr<STavikDiffDonePayload> copy;
    try {
        line = std::make_unique<std::wstring>(L"Error: import failed: " + error.m_message);
        auto failure = std::make_unique<CExecuteException>(error);
        failure->m_action = action;
        // Handed over when complete, so copy is either a full failure with its action or null.
        copy = std::move(failure);
    } catch (...) {
    }
    // The log line is posted before Done, so the owner gets the text first.
    if (line)
        Post(GetTavikDiffMsgLog(), 0, reinterpret_cast<LPARAM>(line.release()));
    // The wParam of -1 marks a failure; the action that failed is in the payload, if there is one.
    Post(GetTavikDiffMsgDone(), static_cast<WPARAM>(-1), DonePayloadParam(std::move(copy)));
}

void CVTavikDiffThread::ProgressCallback(const CProgress& progress, void* context)
{
    if (context == nullptr)
        return;
    static_cast<CVTavikDiffThread*>(context)->ReportProgress(progress);
}

void CVTavikDiffThread::ReportProgress(const CProgress& progress)
{
    if (m_hOwner == nullptr)
        return;
    Sleep(0);
    try {
        // The message is handled after this callback has returned, so it carries a copy and not
        // the executor's own object.
        auto copy = std::make_unique<CProgress>(progress);
        const bool cancelable = m_executor.IsCancelable();
        Post(GetTavikDiffMsgProgress(), cancelable ? 1 : 0, reinterpret_cast<LPARAM>(copy.release()));
    } catch (...) {
        // A progress step that cannot be reported is left out; the executor goes on.
    }
    Sleep(0);
}

// Repeats until the message is in the owner's queue, for example while that queue is full. If the
// window is missing or goes in the meantime, the message and its payload are given to
// DiscardMessage and the loop ends.
void CVTavikDiffThread::Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    for (;;) {
        if (m_hOwner == nullptr || !IsWindow(m_hOwner)) {
            kez::win::DiscardMessage(message, wParam, lParam);
            return;
        }
        if (PostMessageW(m_hOwner, message, wParam, lParam))
            return;
        Sleep(kPostRetryPauseMs);
    }
}
