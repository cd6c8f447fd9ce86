#pragma once

// The Tavik differences window's worker: runs one action of the diff executor (compare, the
// entries of one table, deploy, lock, unlock) on the window's own two connections and posts
// what it reports to the owner window as registered messages (TavikDiffDefs.h) whose heap
// payloads the receiver deletes.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/tavik/TavikDiffExecutor.h"
#include "base/utilities/VThread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class CKezDbI;

// What the Done message carries: a result or an error. A Done message that is never
// delivered has its payload deleted through this base, whichever of the two it is; the
// payload's address is its base's address (the base is the only one and comes first).
struct STavikDiffDonePayload
{
    STavikDiffDonePayload() = default;
    STavikDiffDonePayload(const STavikDiffDonePayload&) = default;
    STavikDiffDonePayload(STavikDiffDonePayload&&) = default;
    STavikDiffDonePayload& operator=(const STavikDiffDonePayload&) = default;
    STavikDiffDonePayload& operator=(STavikDiffDonePayload&&) = default;
    virtual ~STavikDiffDonePayload() = default;
};

// The result of a comparison (action 3) or of a details request (4, 5).
struct STavikDiffResult : STavikDiffDonePayload
{
    std::int32_t action = 0;
    CUUID tableId;
    std::wstring tableName;
    KezQZTavikDiff::TableMap leftTables;
    KezQZTavikDiff::OverviewMap leftOverview;
    KezQZTavikDiff::TableMap rightTables;
    KezQZTavikDiff::OverviewMap rightOverview;
    KezQZTavikDiff::CDBTableDetails leftDetails;
    KezQZTavikDiff::CDBTableDetails rightDetails;
};

// The error of a failed run.
class CExecuteException : public STavikDiffDonePayload
{
public:
    CExecuteException() = default;
    CExecuteException(std::int32_t code, std::int32_t state, std::wstring message)
        : m_code(code), m_state(state), m_message(std::move(message))
    {
    }

    std::int32_t m_code = -1;
    std::int32_t m_state = 0;
    std::int32_t m_action = 0;
    std::wstring m_message;
};

class CVTavikDiffThread : public CVThread<CVThreadDataEmpty, CVThreadStopper<bool>, CVThreadManager>
{
public:
    enum EAction : std::int32_t
    {
        eActionLock = 1,
        eActionUnlock = 2,
        eActionCompare = 3,
        eActionAllEntries = 4,
        eActionDifferences = 5,
        eActionDeployAll = 6,
        eActionDeployTable = 7,
    };
    // The stop reason that cancels the executor.
    static constexpr unsigned char kCancelReason = 99;
    static constexpr DWORD kStopTimeoutMs = 10000;

    CVTavikDiffThread(HWND owner, const std::wstring& logFile, CKezDbI* first, CKezDbI* second);
    ~CVTavikDiffThread() override;

    // Null table id: compare (3); else the table's entries, differences only (5) or all (4).
    // False, changing nothing, while a run is still going.
    bool StartDifferences(const CUUID* tableId, const std::wstring* tableName, bool differencesOnly);
    // Null table id: deploy all differences (6); else that table (7). False as above.
    bool StartDeploy(const CUUID* tableId);
    // Asks the thread to stop with the cancel reason; the executor's answer is kept.
    void CancelExecution();
    // What the executor answered to the last cancel request of this run.
    bool IsCancelAccepted() const { return m_bCancelAccepted; }

    std::int32_t GetAction() const { return m_iAction; }
    void SetAction(std::int32_t action) { m_iAction = action; }
    const CUUID& GetTableId() const { return m_tableId; }
    const std::wstring& GetTableName() const { return m_strTableName; }
    KezQZTavikDiff::CTavikDiffExecutor& GetExecutor() { return m_executor; }

    static void ProgressCallback(const KezQZTavikDiff::CProgress& progress, void* context);
    // A cancel the executor refused does not wait: the run goes on to its end, and the window
    // stays responsive meanwhile.
    DWORD GetStopTimeoutMs() override;

protected:
    DWORD DoProcessing() override;
    void OnStopRequested() override;

private:
    // A post that fails is repeated while the owner window exists; once it is gone the
    // payload is deleted.
    static constexpr DWORD kPostRetryPauseMs = 1;

    bool StartAction(std::int32_t action);
    // Calls the executor for the action; the report (null for actions without one), or
    // throws CExecuteException.
    std::unique_ptr<STavikDiffDonePayload> Execute(std::int32_t action);
    void CheckResult(int result);
    void ReportFailure(std::int32_t action, const CExecuteException& error) noexcept;
    void ReportProgress(const KezQZTavikDiff::CProgress& progress);
    void Post(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hOwner = nullptr;
    CKezDbI* m_pFirst = nullptr;
    CKezDbI* m_pSecond = nullptr;
    KezQZTavikDiff::CTavikDiffExecutor m_executor;
    std::int32_t m_iAction = 0;
    CUUID m_tableId;
    std::wstring m_strTableName;
    // Written by the stopping thread, cleared by the run.
    std::atomic<bool> m_bCancelAccepted{false};
};
