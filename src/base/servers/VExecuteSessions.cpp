/*
 * Lends logged-in database sessions per server and takes them back. Acquire first drops free
 * sessions whose connection is lost, then lends the first free one, and otherwise logs in a new
 * one if the limit and the caller allow it. m_mapSessions holds each pooled session with its
 * record, while m_mapBorrowed indexes the lent ones. A session's entry there and its record's free
 * event must change together under the lock, because some methods read the one and some the other.
 */
#include "base/servers/VExecuteSessions.h"

#include "base/platform/win/Kernel.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/VExecuteSessionRecord.h"
#include "base/servers/VExecuteSessionThread.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"

#include <algorithm>
#include <memory>
#include <new>

using kez::utils::FromUtf8;
using kez::utils::ToUtf8;

namespace {

constexpr std::uint32_t kStateBit = 1;
constexpr std::uint32_t kMinimumHistoryDepth = 2;

void WriteResult(std::uint32_t* result, std::uint32_t value)
{
    if (result != nullptr)
        *result = value;
}

// The state is written to the server only when it changes: the write waits for the store's
// writer, which a long write of another session may hold, and most borrows change nothing.
void SetStateBit(CKezDbServerBase& session, bool set)
{
    const std::uint32_t state = session.GetSessionState();
    // Only bit 0 changes: state 5 becomes 4 when the bit is cleared, and 4 becomes 5 when it is
    // set.
    const std::uint32_t wanted = set ? state | kStateBit : state & ~kStateBit;
    if (wanted != state)
        session.SetSessionState(wanted);
}

} // namespace

// With the history on, a depth of 0 or 1 is raised to 2 and 1000 stays 1000. With it off the depth
// is 1 and growth marks are disabled, so no borrow moves to the kept entries.
CVExecuteSessions::CVExecuteSessions(std::uint32_t maxSessions, bool history, const std::wstring& name,
                                     std::uint32_t depth, std::uint8_t markOnGrowth)
    : CTimerEnabler(ToUtf8(name)), m_strName(name), m_nMaxSessions(maxSessions),
      m_nHistoryDepth(history ? std::max(depth, kMinimumHistoryDepth) : 1), m_bMarkOnGrowth(history ? markOnGrowth : 0)
{
    AddTimer(kTimerId, kTimerIntervalMs, false, kTimerIntervalMs);
}

CVExecuteSessions::~CVExecuteSessions()
{
    // The timer's action reads the maps: it must be over before they go.
    RemoveAllTimersAndWait();
    // Taken only after the wait above: OnTimer takes this lock too, so waiting for it with the
    // lock held could block both threads.
    CVLightLockGuard guard(m_lock);
    while (!m_mapSessions.empty()) {
        const std::uint16_t serverId = m_mapSessions.begin()->first;
        RemoveSessionsLocked(serverId, false);
        const auto it = m_mapSessions.find(serverId);
        if (it == m_mapSessions.end())
            continue;
        // Only borrowed sessions are left: their borrowers keep them, the records go.
        for (SessionPair& pair : it->second)
            delete pair.second;
        m_mapSessions.erase(it);
    }
    m_mapBorrowed.clear();
}

CKezDbServerBase* CVExecuteSessions::Acquire(const std::wstring& module, std::uint16_t serverId, bool clearState,
                                             CKezDbServer* source, IVExecuteSessionThread* holder,
                                             std::uint32_t* result, CVDBConstants::DBERROR* error, bool mayCreate,
                                             std::uint32_t tryLimit)
{
    KEZ_FUNCTION_TRACE(L"CVExecuteSessions::Acquire");
    CVLightLockGuard guard(m_lock);
    auto found = m_mapSessions.find(serverId);
    if (found != m_mapSessions.end()) {
        // Runs before the limit is checked, so lost sessions use up no places: with a maximum of 2
        // and one of two sessions free but lost, one remains and a new one may be made.
        DropLostSessionsLocked(found->second);
        if (found->second.empty()) {
            // An emptied list counts as an unknown server, so the first-session branch below
            // applies again. The iterator is reset because erase invalidates it.
            m_mapSessions.erase(found);
            found = m_mapSessions.end();
        }
    }

    if (found == m_mapSessions.end()) {
        // The list stays local until the login has worked, so a failed first session leaves no
        // empty entry in the map. Nothing is marked, since no busy session forced this creation.
        std::vector<SessionPair> sessions;
        CKezDbServerBase* session =
            CreateSessionLocked(sessions, module, clearState, source, holder, result, error, false);
        if (session != nullptr)
            m_mapSessions.emplace(serverId, std::move(sessions));
        return session;
    }

    std::vector<SessionPair>& sessions = found->second;
    const bool mark = mayCreate && m_bMarkOnGrowth != 0;
    // Busy records are only collected during the walk. If a free session turns up later the pool
    // does not grow, and none of them may be marked.
    std::vector<CVExecuteSessionRecord*> busy;
    std::uint32_t position = 0;
    for (SessionPair& pair : sessions) {
        // Positions count from 1: without mayCreate, a tryLimit of 2 gives up when the second
        // session is busy even if a third is free, while a tryLimit of 0 matches no position and
        // lets the walk reach the end.
        ++position;
        CVExecuteSessionRecord* record = pair.second;
        if (record == nullptr)
            return nullptr;
        if (record->IsFree()) {
            record->MarkBorrowed(module);
            // Overwritten even with null, because Release leaves the previous borrower's holder in
            // the record.
            record->SetHolder(holder);
            m_mapBorrowed[pair.first] = record;
            // The previous borrower may have used the other state, so it is settled anew for each
            // borrow: clearState true clears the bit, false sets it.
            SetStateBit(*pair.first, !clearState);
            return pair.first;
        }
        if (!mayCreate && position == tryLimit) {
            WriteResult(result, eResultNoFreeSession);
            return nullptr;
        }
        if (mark)
            busy.push_back(record);
    }

    // With a maximum of 3, three busy sessions end here; with a maximum of 0 a fourth would be
    // logged in.
    if (!mayCreate || (m_nMaxSessions != 0 && sessions.size() >= m_nMaxSessions)) {
        WriteResult(result, eResultNoFreeSession);
        return nullptr;
    }
    // The borrows that made the pool grow stay explainable after they leave the recent ones.
    for (CVExecuteSessionRecord* record : busy)
        record->GetHistory().MarkNewestKept();
    return CreateSessionLocked(sessions, module, clearState, source, holder, result, error, mark);
}

CKezDbServerBase* CVExecuteSessions::CreateSessionLocked(std::vector<SessionPair>& sessions, const std::wstring& module,
                                                         bool clearState, CKezDbServer* source,
                                                         IVExecuteSessionThread* holder, std::uint32_t* result,
                                                         CVDBConstants::DBERROR* error, bool mark)
{
    // The number is the current count plus one, not a lasting identity: a pool named "Work" with
    // two sessions names the next "Work 3", and uses that name again if one of the three is
    // dropped first.
    const std::wstring appName = m_strName + L" " + std::to_wstring(sessions.size() + 1);
    // clearState goes in as keepState. CreateNewSession sets the state bit only when that is
    // false, so a new session ends up in the same state as a reused one.
    CKezDbServerBase* session = CreateNewSession(source, appName, clearState, result, error, false, false);
    if (session == nullptr)
        return nullptr;
    // Owns the record until both containers hold it. They store plain pointers, so from then on
    // the pool has to delete it, as DeleteSession does.
    std::unique_ptr<CVExecuteSessionRecord> record;
    try {
        record = CVExecuteSessionRecord::Create(m_nHistoryDepth, holder, module);
        if (record != nullptr) {
            // The borrow that needed the new session is marked along with the busy ones.
            if (mark)
                record->GetHistory().MarkNewestKept();
            sessions.emplace_back(session, record.get());
            m_mapBorrowed[session] = record.get();
        }
    } catch (const std::bad_alloc&) {
        // The list may have taken the pair before the map insertion ran out of memory. It must
        // leave again, because its record and session are deleted below.
        if (!sessions.empty() && sessions.back().first == session)
            sessions.pop_back();
        record.reset();
    }
    // Also reached when the free event could not be created, which callers see as out of memory
    // too.
    if (record == nullptr) {
        delete session;
        WriteResult(result, eResultOutOfMemory);
        return nullptr;
    }
    record.release();
    return session;
}

CKezDbServerBase* CVExecuteSessions::CreateNewSession(const CKezDbServerBase* source, const std::wstring& appName,
                                                      bool keepState, std::uint32_t* result,
                                                      CVDBConstants::DBERROR* error, bool priority, bool access)
{
    KEZ_FUNCTION_TRACE(L"CVExecuteSessions::CreateNewSession");
    if (source == nullptr) {
        WriteResult(result, eResultOpenFailed);
        return nullptr;
    }
    // System administrator priority is taken over from the source or forced by the flag; every
    // other source priority becomes ePriorityHigh.
    const bool system = priority || source->GetSessionPriority() == CVDBConstants::ePrioritySystemAdministrator;
    std::unique_ptr<CKezDbServerBase> session;
    try {
        session = std::make_unique<CKezDbServerBase>(
            L"", L"", 0, system ? CVDBConstants::ePrioritySystemAdministrator : CVDBConstants::ePriorityHigh, appName,
            access ? CVDBConstants::eAccessReadOnly : CVDBConstants::eAccessReadWrite, CVDBConstants::eReceiveNone,
            L"NULL", source->GetFailSafeTimoutInMSecs(), true);
    } catch (const std::bad_alloc&) {
        WriteResult(result, eResultOutOfMemory);
        return nullptr;
    }
    // The bit is clear during open and login in either case, and is set only after both have
    // worked, unless keepState is true.
    SetStateBit(*session, false);
    session->LockOnServer(source->IsLockedOnServer());
    std::uint32_t failure = 0;
    if (!session->OpenServerLike(*source))
        failure = eResultOpenFailed;
    else if (!session->DoLogin(source->GetUserName(), source->GetPassword()))
        failure = eResultLoginFailed;
    // The error must be copied before the return, which destroys the session it is read from.
    if (failure != 0) {
        if (error != nullptr)
            *error = session->GetLastErrorDetail();
        WriteResult(result, failure);
        return nullptr;
    }
    if (!keepState)
        SetStateBit(*session, true);
    return session.release();
}

void CVExecuteSessions::DropLostSessionsLocked(std::vector<SessionPair>& sessions)
{
    // A free session whose connection is gone would fail every call of its next borrower;
    // the pool makes a fresh one instead.
    std::vector<SessionPair> kept;
    // Reserved up front so that push_back cannot run out of memory halfway, when some pairs are
    // already deleted and nulled.
    kept.reserve(sessions.size());
    for (SessionPair& pair : sessions) {
        // The order of the tests matters: a borrowed session is kept without asking IsValid,
        // because it belongs to its borrower even when its connection is lost.
        if (pair.second == nullptr || !pair.second->IsFree() || pair.first->IsValid())
            kept.push_back(pair);
        else
            DeleteSession(pair, true);
    }
    sessions.swap(kept);
}

bool CVExecuteSessions::AddFreeSession(std::uint16_t serverId, CKezDbServerBase* session, const std::wstring& module)
{
    // Takes ownership at once, so each failing return deletes the session. Being declared before
    // the guard, it is destroyed after the lock is released.
    std::unique_ptr<CKezDbServerBase> owned(session);
    if (owned == nullptr)
        return false;
    std::unique_ptr<CVExecuteSessionRecord> record;
    try {
        record = CVExecuteSessionRecord::Create(m_nHistoryDepth, nullptr, module);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (record == nullptr)
        return false;
    // Create starts the record as borrowed, so its history begins with one finished borrow by
    // module. The event must be signaled before the pair enters the map without an entry in
    // m_mapBorrowed, or Acquire would take the session for busy.
    record->MarkFree();
    CVLightLockGuard guard(m_lock);
    try {
        m_mapSessions[serverId].emplace_back(owned.get(), record.get());
    } catch (const std::bad_alloc&) {
        return false;
    }
    owned.release();
    record.release();
    return true;
}

bool CVExecuteSessions::Release(CKezDbServerBase** session)
{
    if (session == nullptr)
        return false;
    CVLightLockGuard guard(m_lock);
    if (*session != nullptr) {
        // A session that is not lent out, such as one released before through another pointer, is
        // left alone; only the caller's pointer is cleared.
        const auto it = m_mapBorrowed.find(*session);
        if (it != m_mapBorrowed.end()) {
            CVExecuteSessionRecord* record = it->second;
            m_mapBorrowed.erase(it);
            record->MarkFree();
        }
    }
    *session = nullptr;
    return true;
}

void CVExecuteSessions::DeleteSession(SessionPair& pair, bool noServerAccess)
{
    // Has to come before the delete, since it governs what the destructor does.
    if (noServerAccess)
        pair.first->SetNoServerAccessOnDestruction();
    delete pair.first;
    delete pair.second;
    pair = {nullptr, nullptr};
}

void CVExecuteSessions::RemoveSessionsOfServer(std::uint16_t serverId, bool noServerAccess)
{
    CVLightLockGuard guard(m_lock);
    RemoveSessionsLocked(serverId, noServerAccess);
}

void CVExecuteSessions::RemoveSessionsLocked(std::uint16_t serverId, bool noServerAccess)
{
    const auto found = m_mapSessions.find(serverId);
    if (found == m_mapSessions.end())
        return;
    std::vector<SessionPair> kept;
    for (SessionPair& pair : found->second) {
        // Borrowed sessions keep their place under the server id, so a later Release makes them
        // free for lending again.
        if (m_mapBorrowed.contains(pair.first))
            kept.push_back(pair);
        else
            DeleteSession(pair, noServerAccess);
    }
    found->second.swap(kept);
    if (found->second.empty())
        m_mapSessions.erase(found);
}

void CVExecuteSessions::StopSessionHolders(std::uint16_t serverId)
{
    std::vector<IVExecuteSessionThread*> holders;
    {
        CVLightLockGuard guard(m_lock);
        const auto found = m_mapSessions.find(serverId);
        if (found == m_mapSessions.end())
            return;
        for (const SessionPair& pair : found->second) {
            IVExecuteSessionThread* holder = pair.second != nullptr ? pair.second->GetHolder() : nullptr;
            // A released record still names its last holder, so the event is tested as well;
            // otherwise a holder that has already given the session back would be stopped.
            if (holder != nullptr && !pair.second->IsFree() && holder->CanStopThread())
                holders.push_back(holder);
        }
    }
    // Each holder has ended before the next one is asked, so the waiting times add up.
    for (IVExecuteSessionThread* holder : holders) {
        holder->DoStopThread();
        holder->WaitForThreadEnd();
    }
}

bool CVExecuteSessions::IsAnySessionInUse(std::uint16_t serverId, std::vector<std::wstring>* modules, bool stopAtFirst,
                                          std::uint32_t mode)
{
    CVLightLockGuard guard(m_lock);
    const auto found = m_mapSessions.find(serverId);
    if (found == m_mapSessions.end())
        return false;
    for (const SessionPair& pair : found->second) {
        const auto borrowed = m_mapBorrowed.find(pair.first);
        if (borrowed == m_mapBorrowed.end())
            continue;
        IVExecuteSessionThread* holder = borrowed->second->GetHolder();
        bool counts = false;
        switch (mode) {
        case eInUseNotStoppable:
            // CanStopThread runs with the pool's lock held here, so an implementation must not
            // wait for a thread that needs this pool.
            counts = holder == nullptr || !holder->CanStopThread();
            break;
        case eInUseStoppable:
            counts = holder != nullptr && holder->CanStopThread();
            break;
        case eInUseAll:
            counts = true;
            break;
        default:
            break;
        }
        if (!counts)
            continue;
        if (modules == nullptr)
            return true;
        const SExecuteSessionHistoryEntry* newest = borrowed->second->GetHistory().GetNewest();
        modules->push_back(newest != nullptr && newest->module != nullptr ? *newest->module : std::wstring());
        if (stopAtFirst)
            return true;
    }
    return false;
}

namespace {

// Called for the recent entries and then for the kept ones, which gives one list from newest to
// oldest. With depth 2 and four marked borrows, recent holds 4, 3 and kept holds 2, 1, so the
// items read 4, 3, 2, 1.
void AppendItems(const std::deque<SExecuteSessionHistoryEntry>& entries, std::deque<SExecuteSessionHistoryItem>& items)
{
    for (const SExecuteSessionHistoryEntry& entry : entries)
        items.push_back({entry.module != nullptr ? *entry.module : std::wstring(), entry.threadId, entry.acquireTime,
                         entry.releaseTime, entry.kept});
}

} // namespace

bool CVExecuteSessions::GetSessionHistory(std::map<int, SExecuteSessionHistory>& histories, std::uint16_t serverId,
                                          int sessionId)
{
    // A session id is looked up only within a named server. This refusal comes before the clear,
    // so the caller's map stays as it was.
    if (sessionId != 0 && serverId == 0)
        return false;
    histories.clear();
    CVLightLockGuard guard(m_lock);
    // Holds one list for a named server or all lists for server 0, so a single loop serves both.
    // The pointers stay valid because the lock is held to the end.
    std::vector<const std::vector<SessionPair>*> visit;
    if (serverId != 0) {
        const auto found = m_mapSessions.find(serverId);
        if (found == m_mapSessions.end())
            return false;
        visit.push_back(&found->second);
    } else {
        for (const auto& [id, sessions] : m_mapSessions)
            visit.push_back(&sessions);
    }
    for (const std::vector<SessionPair>* sessions : visit) {
        for (const SessionPair& pair : *sessions) {
            if (pair.first == nullptr || pair.second == nullptr)
                return false;
            const int id = pair.first->GetSessionID();
            if (sessionId != 0 && id != sessionId)
                continue;
            const CVExecuteSessionHistory& history = pair.second->GetHistory();
            const SExecuteSessionHistoryEntry* newest = history.GetNewest();
            // A release time of 0 means the borrow is still running. Acquired at 500 and released
            // at 0 passes, while 500 and 400 contradict each other and fail the whole query.
            if (newest != nullptr && newest->releaseTime != 0 && newest->releaseTime < newest->acquireTime)
                return false;
            SExecuteSessionHistory result;
            const std::string appName = pair.first->GetAppName();
            result.appName = appName.empty() ? std::wstring(L"Unknown!") : FromUtf8(appName);
            AppendItems(history.GetRecent(), result.items);
            AppendItems(history.GetKept(), result.items);
            if (!result.items.empty())
                histories.emplace(id, std::move(result));
            if (sessionId != 0)
                return !histories.empty();
        }
    }
    return !histories.empty();
}

void CVExecuteSessions::GetOnlineUsersOfServer(std::uint16_t serverId, std::vector<CVDBAdmin::ONLINEUSER>& infos)
{
    infos.clear();
    CVLightLockGuard guard(m_lock);
    const auto found = m_mapSessions.find(serverId);
    if (found == m_mapSessions.end())
        return;
    for (const SessionPair& pair : found->second) {
        CVDBAdmin::ONLINEUSER info;
        info.sessionId = pair.first->GetSessionID();
        // Only the low 16 bits are reported: an id of 0x10005 appears as 5.
        info.userId = pair.first->GetUser().GetID() & 0xFFFF;
        info.hostAddress = ToUtf8(pair.first->GetHost());
        info.application = pair.first->GetAppName();
        info.priority = pair.first->GetSessionPriority();
        info.access = pair.first->GetSessionAccess();
        info.notifications = pair.first->GetReceiveNotification();
        infos.push_back(std::move(info));
    }
}

void CVExecuteSessions::OnTimer(const DWORD& dwTimerId)
{
    // What a periodic check of long borrows should report is not settled: it only looks.
    if (dwTimerId != kTimerId)
        return;
    CVLightLockGuard guard(m_lock);
    [[maybe_unused]] const std::int64_t now = CVExecuteSessionHistory::ReadCounter();
    for (const auto& [id, sessions] : m_mapSessions) {
        for (const SessionPair& pair : sessions) {
            if (pair.second == nullptr)
                return;
            [[maybe_unused]] const bool borrowed = !pair.second->IsFree();
        }
    }
}

std::size_t CVExecuteSessions::GetNumberOfSessions(std::uint16_t serverId)
{
    CVLightLockGuard guard(m_lock);
    // Uses find because operator[] would add an empty entry for a server that was merely asked
    // about.
    const auto found = m_mapSessions.find(serverId);
    return found != m_mapSessions.end() ? found->second.size() : 0;
}
