#pragma once

// The search of finished deploy tasks in a server's "sys_Journal": the statement built from the
// filter's criteria, one worker thread per searched server that enumerates the result, builds
// the rows and posts them to the view in batches, its messages, and the manager that keeps the
// session borrowed for each server's search.

#include "base/options/DynamicCastEnabler.h"
#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/kezdbi/VDBResultInfo.h"
#include "base/platform/kezdbi/VDBRow.h"
#include "base/platform/win/WinTypes.h"
#include "base/utilities/VThread.h"
#include "base/utilities/VThreadManager.h"
#include "base/utilities/VThreadStopper.h"
#include "gui/taskviews/finished/RowJournalDeployTaskFinished.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CKezDbServerBase;
class CVDBEngine;
class CVExecuteSessions;

namespace kez::taskviews {

// What the finished-tasks filter selects.
struct SFinishedDeployTasksSearchCriteria
{
    enum EOutcome
    {
        eOutcomeBoth = 0,
        eOutcomeOnlyUnsuccessful = 1,
        eOutcomeOnlySuccessful = 2,
    };

    EOutcome m_eOutcome = eOutcomeBoth;
    // Seconds since 1970; 0 sets no bound.
    CTimeVQZA m_timeFrom;
    CTimeVQZA m_timeTo;
    // RQLLIKE patterns on "Data" as the user typed them; empty sets no condition.
    std::wstring m_strLike;
    std::wstring m_strUnlike;
};

// "SELECT [sys_Journal].[Date], ... FROM [sys_Journal] WHERE " and one clause per alert level
// (10, then 20) joined by " OR ", each with all the other conditions; the pattern texts are
// UTF-8 with their single quotes doubled.
std::string BuildSearchFinishedDeployTasksStatement(const SFinishedDeployTasksSearchCriteria& criteria);

} // namespace kez::taskviews

class CVThreadSearchFinishedDeployTasks : public CVThread<CVThreadDataEmpty, CVThreadStopper<bool>, CVThreadManager>
{
public:
    enum ECode : LPARAM
    {
        eCodeSearchStarted = 1,
        eCodeTotalNumberOfRows = 2,
        eCodeRows = 3,
        eCodeSearchFinished = 4,
    };

    // A batch goes out when it holds this many rows (the first one sooner, so that the first
    // page shows early), or once kBatchInterval has passed since the last one went.
    static constexpr std::size_t kFirstBatchRows = 64;
    static constexpr std::size_t kBatchRows = 512;
    static constexpr std::chrono::milliseconds kBatchInterval{50};

    // Message objects travel in wParam, the code in lParam; the receiver deletes them.
    struct SMessageSimple : public CDynamicCastEnabler
    {
        explicit SMessageSimple(std::uint16_t serverId) : m_usServerId(serverId) {}
        std::uint16_t m_usServerId;
    };
    struct SMessageTotalNumberOfRows : public SMessageSimple
    {
        SMessageTotalNumberOfRows(std::uint16_t serverId, std::uint32_t total)
            : SMessageSimple(serverId), m_ulTotal(total)
        {
        }
        std::uint32_t m_ulTotal;
    };
    // One found row, built on the thread; its pooled columns wait for the view's pools.
    struct SFoundRow
    {
        std::unique_ptr<CRowJournalDeployTaskFinished> m_pRow;
        SFinishedTaskPooledTexts m_Texts;
    };
    // Rows in the order of the result; the rows the receiver does not take are deleted with it.
    struct SMessageRows : public SMessageSimple
    {
        explicit SMessageRows(std::uint16_t serverId) : SMessageSimple(serverId) {}
        std::vector<SFoundRow> m_vecRows;
        // The next row could not be built for want of memory: the search ended early.
        bool m_bOutOfMemory = false;
    };

    // "CVThreadSearchFinishedDeployTasks::m_stcuiMessage", its wParam owned by the receiver.
    static const UINT m_stcuiMessage;

    // The engine is made on the borrowed session; serverName is not copied.
    CVThreadSearchFinishedDeployTasks(CVThreadManager* manager, HWND receiver, CKezDbServerBase* session,
                                      std::uint16_t serverId, std::string statement, const std::wstring* serverName);
    ~CVThreadSearchFinishedDeployTasks() override;

    // Posts 1, the total with the first valid row (2), the valid rows in batches (3) and 4; 1
    // without an engine (only 4 is posted). Rows not yet posted when a stop comes are dropped.
    DWORD DoProcessing() override;
    // The enumeration's callback; data is the thread. Builds the row into the batch and posts
    // the batch when it is due. False ends the enumeration.
    static bool OnRow(const CVDBRow* row, void* data);
    // Posts the rows gathered so far (nothing when there are none and memory did not run out).
    bool PostRows();

    std::uint16_t GetServerId() const { return m_usServerId; }
    const std::string& GetStatement() const { return m_strStatement; }

private:
    bool PostOwned(SMessageSimple* message, ECode code);

    HWND m_hReceiver;
    std::unique_ptr<CVDBEngine> m_pEngine;
    std::uint16_t m_usServerId;
    std::string m_strStatement;
    const std::wstring* m_pServerName;
    bool m_bFirstRow = true;
    CVDBResultInfo m_ResultInfo;
    // The names every row refers to, looked up once per search.
    CJournalRowNames m_Names;
    std::unique_ptr<SMessageRows> m_pBatch;
    std::size_t m_uiBatchesPosted = 0;
    std::chrono::steady_clock::time_point m_tLastPost;
};

// One search thread and one borrowed session per searched server. The sessions are kept and
// released on the thread that owns the manager.
class CVThreadManagerSearchFinishedDeployTasks : public CVThreadManager
{
public:
    // Sessions go back to this pool (not owned); null for the application's execute pool.
    explicit CVThreadManagerSearchFinishedDeployTasks(CVExecuteSessions* pool = nullptr);
    // Stops the remaining threads, then releases the recorded sessions no thread still uses.
    ~CVThreadManagerSearchFinishedDeployTasks() override;

    // Starts the server's thread on the session and records the session; false (thread
    // deleted, nothing recorded) when it cannot start. A server already recorded is reported
    // and keeps its old entry.
    bool StartSearch(std::uint16_t serverId, CKezDbServerBase* session, HWND receiver, const std::string& statement,
                     const std::wstring* serverName);
    // On code 4: the server's session back to the pool; false for an unknown server or a
    // failed release (the entry is forgotten all the same).
    bool OnSearchFinished(std::uint16_t serverId);
    // Asks the server's thread to stop and waits for it.
    void StopSearch(std::uint16_t serverId);
    void ReleaseAllSessions();

    bool IsSearching(std::uint16_t serverId) const { return m_mapSessions.contains(serverId); }
    bool IsEmpty() const { return m_mapSessions.empty(); }

private:
    CVExecuteSessions* GetPool() const;

    struct SEntry
    {
        CKezDbServerBase* m_pSession = nullptr;
        DWORD m_dwThreadId = 0;
    };

    CVExecuteSessions* m_pPool;
    std::map<std::uint16_t, SEntry> m_mapSessions;
};
