/*
 * Searches the journal for finished deploy tasks on a worker thread and hands the rows to a window
 * in batches. DoProcessing runs the statement, OnRow turns each valid result row into a list row
 * and gathers it, PostRows sends the batch, and PostOwned passes ownership of the message to the
 * receiver. The manager records which session a server's thread runs on and returns it to the pool
 * when the search has finished. The engine must be gone before the finishing message is posted,
 * because that message is the signal to release the session.
 */
#include "gui/taskviews/finished/ThreadSearchFinishedDeployTasks.h"

#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/taskviews/finished/RowJournalDeployTaskFinished.h"

#include <new>
#include <utility>
#include <vector>

namespace kez::taskviews {

namespace {

// The text as UTF-8 with its single quotes doubled.
std::string PatternLiteral(const std::wstring& text)
{
    // Only the quotes are changed, so O'Neil becomes O''Neil and stays inside its literal; the
    // user's wildcards pass through as typed.
    std::string pattern = kez::utils::ToUtf8(text);
    CUserTablesUtilities::EscapeSingleQuotes(pattern);
    return pattern;
}

} // namespace

std::string BuildSearchFinishedDeployTasksStatement(const SFinishedDeployTasksSearchCriteria& criteria)
{
    using C = SFinishedDeployTasksSearchCriteria;
    // Whatever the outcome filter, at least one level remains, so the WHERE clause is never left
    // empty.
    std::vector<short> levels;
    if (criteria.m_eOutcome != C::eOutcomeOnlyUnsuccessful)
        levels.push_back(CRowJournalDeployTaskFinished::kAlertLevelSuccess);
    if (criteria.m_eOutcome != C::eOutcomeOnlySuccessful)
        levels.push_back(CRowJournalDeployTaskFinished::kAlertLevelFailure);

    const std::string application = "{" + GetDeployAgentsApplicationId().ToString(CUUID::uuidFmt) + "}";
    std::string condition;
    // AND binds tighter than OR, so each level's clause has to repeat the time, pattern and
    // application conditions; stated once, they would restrict only one of the levels. With both
    // outcomes and no other filter the result is level 10 AND application OR level 20 AND
    // application.
    for (const short level : levels) {
        if (!condition.empty())
            condition += " OR ";
        condition += "[sys_Journal].[AlertLevel] = " + std::to_string(level);
        if (criteria.m_timeFrom.IsSet())
            condition += " AND [sys_Journal].[Date] >= " + CUserTablesUtilities::TimeToRQLLiteral(criteria.m_timeFrom);
        if (criteria.m_timeTo.IsSet())
            condition += " AND [sys_Journal].[Date] <= " + CUserTablesUtilities::TimeToRQLLiteral(criteria.m_timeTo);
        if (!criteria.m_strLike.empty())
            condition += " AND [sys_Journal].[Data] RQLLIKE '" + PatternLiteral(criteria.m_strLike) + "'";
        if (!criteria.m_strUnlike.empty())
            condition += " AND [sys_Journal].[Data] NOT RQLLIKE '" + PatternLiteral(criteria.m_strUnlike) + "'";
        condition += " AND [sys_Journal].[ApplicationID] = " + application;
    }
    return "SELECT [sys_Journal].[Date], [sys_Journal].[ApplicationID], [sys_Journal].[AlertLevel], "
           "[sys_Journal].[SystemID], [sys_Journal].[Data] FROM [sys_Journal] WHERE " +
           condition;
}

} // namespace kez::taskviews

// ---- The thread ----

const UINT CVThreadSearchFinishedDeployTasks::m_stcuiMessage =
    kez::win::RegisterWindowMessageOwned<CVThreadSearchFinishedDeployTasks::SMessageSimple>(
        L"CVThreadSearchFinishedDeployTasks::m_stcuiMessage", kez::win::EParamOwner::WParam);

CVThreadSearchFinishedDeployTasks::CVThreadSearchFinishedDeployTasks(CVThreadManager* manager, HWND receiver,
                                                                     CKezDbServerBase* session, std::uint16_t serverId,
                                                                     std::string statement,
                                                                     const std::wstring* serverName)
    : CVThread(manager, 3, 0, "SearchFinishedDeployTasks-" + std::to_string(serverId), false, false),
      m_hReceiver(receiver), m_pEngine(session ? std::make_unique<CVDBEngine>(session) : nullptr),
      m_usServerId(serverId), m_strStatement(std::move(statement)), m_pServerName(serverName)
{
    // Bad arguments are only reported; the thread object is still built. A null session is not
    // reported here but leaves the engine empty, which DoProcessing handles.
    if (receiver == nullptr || serverId == 0 || serverId == 255 || serverName == nullptr)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
}

// Defined here because the header only forward-declares CVDBEngine, and the unique_ptr member
// needs the complete type to delete it.
CVThreadSearchFinishedDeployTasks::~CVThreadSearchFinishedDeployTasks() = default;

// Takes ownership in every case: after the call the message belongs to the receiver or has been
// deleted, so the caller must not touch it again. Null is accepted, which lets callers pass the
// result of a nothrow new directly.
bool CVThreadSearchFinishedDeployTasks::PostOwned(SMessageSimple* message, ECode code)
{
    if (message == nullptr)
        return false;
    // A full queue is waited out: the view drains it on its own thread. A receiver that is
    // gone, or a stop, ends the retries (the view that stops the search may be the one not
    // draining its queue).
    while (!PostMessageW(m_hReceiver, m_stcuiMessage, reinterpret_cast<WPARAM>(message), code)) {
        // The error code is read first, before IsStopRequested can make calls that change it. The
        // stop is checked only after a failed post, so even a stopped search tries to post its
        // message once.
        if (GetLastError() != ERROR_NOT_ENOUGH_QUOTA || IsStopRequested(nullptr)) {
            delete message;
            return false;
        }
        Sleep(500);
    }
    return true;
}

DWORD CVThreadSearchFinishedDeployTasks::DoProcessing()
{
    if (!m_pEngine) {
        // The receiver still gets the finishing message, so it can return the session and end its
        // wait for this server.
        PostOwned(new (std::nothrow) SMessageSimple(m_usServerId), eCodeSearchFinished);
        return 1;
    }
    PostOwned(new (std::nothrow) SMessageSimple(m_usServerId), eCodeSearchStarted);
    const std::uint16_t rowsPerCall = 10;
    m_pEngine->ExecuteRQLStatementAndEnumDBRow(m_strStatement.c_str(), &CVThreadSearchFinishedDeployTasks::OnRow, this,
                                               rowsPerCall, CUserTablesUtilities::kStatementTimeoutMs, nullptr, nullptr,
                                               false, false);
    // The receiver returns the session to the pool on the finishing message, so the engine working
    // on that session must be destroyed before it is posted.
    m_pEngine.reset();
    // Sends the last, partly filled batch. With 700 rows arriving quickly, OnRow posts 64 and then
    // 512, and the remaining 124 go out here. A batch marked as out of memory also leaves this
    // way.
    if (!IsStopRequested(nullptr))
        PostRows();
    m_pBatch.reset();
    PostOwned(new (std::nothrow) SMessageSimple(m_usServerId), eCodeSearchFinished);
    return 0;
}

bool CVThreadSearchFinishedDeployTasks::PostRows()
{
    // A batch without rows is still sent when it carries the out-of-memory mark, since that is how
    // the receiver learns that the search ended early.
    if (!m_pBatch || (m_pBatch->m_vecRows.empty() && !m_pBatch->m_bOutOfMemory))
        return true;
    // Taken before the post, so time spent waiting on a full queue counts towards the next
    // interval.
    m_tLastPost = std::chrono::steady_clock::now();
    ++m_uiBatchesPosted;
    // release leaves m_pBatch null, which makes OnRow start a new batch with the next row.
    return PostOwned(m_pBatch.release(), eCodeRows);
}

bool CVThreadSearchFinishedDeployTasks::OnRow(const CVDBRow* row, void* data)
{
    auto* self = static_cast<CVThreadSearchFinishedDeployTasks*>(data);
    if (self == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return false;
    }
    if (self->IsStopRequested(nullptr))
        return false;
    // A row that is not valid is skipped without ending the enumeration, and it does not count as
    // the first row either.
    if (row == nullptr || row->GetEState() != CVDBRow::kStateValid)
        return true;
    if (self->m_bFirstRow) {
        self->m_bFirstRow = false;
        // The result's columns are the same for every row.
        self->m_ResultInfo = self->m_pEngine->GetDBResultInfo();
        // Starts the interval at the first row; otherwise the default time point would count as
        // the last post and could send the first batch with a single row.
        self->m_tLastPost = std::chrono::steady_clock::now();
        auto* total =
            new (std::nothrow) SMessageTotalNumberOfRows(self->m_usServerId, self->m_ResultInfo.GetNoOfDBRows());
        if (total == nullptr)
            return false;
        self->PostOwned(total, eCodeTotalNumberOfRows);
    }
    if (!self->m_pBatch) {
        self->m_pBatch.reset(new (std::nothrow) SMessageRows(self->m_usServerId));
        if (!self->m_pBatch)
            return false;
        // The capacity equals the limit tested below, so adding rows never reallocates the vector.
        self->m_pBatch->m_vecRows.reserve(self->m_uiBatchesPosted == 0 ? kFirstBatchRows : kBatchRows);
    }
    SFoundRow found;
    // The row is built without the view's pools because they are not this thread's to change; the
    // texts meant for them travel beside the row in m_Texts.
    found.m_pRow.reset(new (std::nothrow) CRowJournalDeployTaskFinished(
        self->m_usServerId, self->m_pServerName, *row, self->m_ResultInfo, found.m_Texts, &self->m_Names));
    if (!found.m_pRow) {
        // The batch is kept, and DoProcessing posts it with the rows gathered so far once the
        // enumeration has ended.
        self->m_pBatch->m_bOutOfMemory = true;
        return false;
    }
    std::vector<SFoundRow>& rows = self->m_pBatch->m_vecRows;
    rows.push_back(std::move(found));
    const std::size_t limit = self->m_uiBatchesPosted == 0 ? kFirstBatchRows : kBatchRows;
    // The time is checked only when a row arrives. Ten rows gathered 50 ms after the last post go
    // out at once, but if the server then pauses, waiting rows stay here until the next row or the
    // end of the result.
    if (rows.size() < limit && std::chrono::steady_clock::now() - self->m_tLastPost < kBatchInterval)
        return true;
    // A failed post returns false and ends the enumeration, as nobody would receive further rows.
    return self->PostRows();
}

// ---- The manager ----

CVThreadManagerSearchFinishedDeployTasks::CVThreadManagerSearchFinishedDeployTasks(CVExecuteSessions* pool)
    : m_pPool(pool)
{
}

CVThreadManagerSearchFinishedDeployTasks::~CVThreadManagerSearchFinishedDeployTasks()
{
    // The threads run on the sessions: a session goes back only once no thread runs on it;
    // one still in use after the stop time-out stays borrowed.
    StopAllThreads(1);
    // Clearing the map without a release leaves the sessions out of the pool, where another user
    // could otherwise borrow one that a thread is still using.
    if (AreThreadsRunning())
        m_mapSessions.clear();
    else
        ReleaseAllSessions();
}

CVExecuteSessions* CVThreadManagerSearchFinishedDeployTasks::GetPool() const
{
    // Looked up on each use and possibly null, so callers test the result.
    return m_pPool ? m_pPool : KezServers::GetExecuteSessions();
}

bool CVThreadManagerSearchFinishedDeployTasks::StartSearch(std::uint16_t serverId, CKezDbServerBase* session,
                                                           HWND receiver, const std::string& statement,
                                                           const std::wstring* serverName)
{
    // The statement is copied into the thread, but the server name is kept as a pointer and must
    // outlive it.
    auto* thread =
        new (std::nothrow) CVThreadSearchFinishedDeployTasks(this, receiver, session, serverId, statement, serverName);
    if (thread == nullptr)
        return false;
    const DWORD threadId = StartThread(thread, false);
    if (threadId == 0) {
        // The thread never ran, and the session was not recorded, so it remains the caller's to
        // return.
        RemoveAndDeleteThread(thread);
        return false;
    }
    if (m_mapSessions.contains(serverId)) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return true;
    }
    // The thread may already have finished by now. Its finishing message still finds this entry if
    // the receiver's window belongs to the calling thread, because that thread handles the message
    // only after returning from here.
    m_mapSessions[serverId] = SEntry{session, threadId};
    return true;
}

bool CVThreadManagerSearchFinishedDeployTasks::OnSearchFinished(std::uint16_t serverId)
{
    const auto found = m_mapSessions.find(serverId);
    if (found == m_mapSessions.end()) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
    // Copied out first, because erasing the entry invalidates the iterator.
    CKezDbServerBase* session = found->second.m_pSession;
    m_mapSessions.erase(found);
    CVExecuteSessions* pool = GetPool();
    if (pool == nullptr || !pool->Release(&session)) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
    return true;
}

// The entry stays in the map; the session is released later by OnSearchFinished or
// ReleaseAllSessions. An unknown server is ignored.
void CVThreadManagerSearchFinishedDeployTasks::StopSearch(std::uint16_t serverId)
{
    const auto found = m_mapSessions.find(serverId);
    if (found != m_mapSessions.end())
        StopThread(found->second.m_dwThreadId, nullptr, 1, true);
}

// Does not check for running threads, so the caller must make sure they have ended, as the
// destructor does. Without a pool the entries are simply forgotten.
void CVThreadManagerSearchFinishedDeployTasks::ReleaseAllSessions()
{
    CVExecuteSessions* pool = GetPool();
    for (auto& [serverId, entry] : m_mapSessions) {
        if (pool != nullptr)
            pool->Release(&entry.m_pSession);
    }
    m_mapSessions.clear();
}
