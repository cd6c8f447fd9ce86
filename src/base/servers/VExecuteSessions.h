#pragma once

// A pool of further logged-in sessions per server, made from the connection the user logged
// in with. A request takes a free session of the server, creates one while the server has
// fewer than the maximum, or fails at once: nothing ever waits for a session. The pool owns
// its sessions and lends them by pointer; a borrowed session belongs to its borrower alone
// until it is released.
//
// One light lock guards everything, for the whole of each operation, the login of a new
// session included.

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/servers/ExecuteSessionHistory.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/TimerEnabler.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CKezDbServer;
class CKezDbServerBase;
class CVExecuteSessionRecord;
class IVExecuteSessionThread;

class CVExecuteSessions : public CTimerEnabler
{
public:
    // What Acquire and CreateNewSession write to the caller's result on failure; nothing is
    // written on success, so callers set it to 0 beforehand.
    static constexpr std::uint32_t eResultNoFreeSession = 1;
    static constexpr std::uint32_t eResultOutOfMemory = 2;
    static constexpr std::uint32_t eResultOpenFailed = 3;
    static constexpr std::uint32_t eResultLoginFailed = 4;

    // Modes of IsAnySessionInUse: borrowed sessions whose holder cannot be stopped (or that
    // have none), those whose holder can, or all.
    static constexpr std::uint32_t eInUseNotStoppable = 0;
    static constexpr std::uint32_t eInUseStoppable = 1;
    static constexpr std::uint32_t eInUseAll = 2;

    static constexpr DWORD kTimerId = 1;
    static constexpr DWORD kTimerIntervalMs = 60000;
    static constexpr std::uint32_t kNoTryLimit = 0xFFFFFFFF;

    using SessionPair = std::pair<CKezDbServerBase*, CVExecuteSessionRecord*>;

    // A maximum of 0 sets no limit. The depth and the mark flag count only with the history
    // switch on; off, each session keeps its newest borrow alone.
    CVExecuteSessions(std::uint32_t maxSessions, bool history, const std::wstring& name, std::uint32_t depth = 1000,
                      std::uint8_t markOnGrowth = 1);
    // Deletes the free sessions; sessions still borrowed are left to their borrowers.
    ~CVExecuteSessions() override;
    CVExecuteSessions(const CVExecuteSessions&) = delete;
    CVExecuteSessions& operator=(const CVExecuteSessions&) = delete;

    // A session of source's server for module, or null with the reason in result (and the
    // library's error for 3 and 4). The first session of a server is made whatever mayCreate
    // and the maximum say. A free session whose connection is gone is dropped, never lent.
    // Without mayCreate the walk gives up at the busy session at position tryLimit.
    CKezDbServerBase* Acquire(const std::wstring& module, std::uint16_t serverId, bool clearState, CKezDbServer* source,
                              IVExecuteSessionThread* holder, std::uint32_t* result, CVDBConstants::DBERROR* error,
                              bool mayCreate, std::uint32_t tryLimit);
    // False only for a null argument; otherwise the session (when borrowed here) is free
    // again and *session is null.
    bool Release(CKezDbServerBase** session);

    // A new session logged in with source's user and password, owned by the caller; null with
    // the reason in result. The password stays in memory, as the source keeps it.
    static CKezDbServerBase* CreateNewSession(const CKezDbServerBase* source, const std::wstring& appName,
                                              bool keepState, std::uint32_t* result, CVDBConstants::DBERROR* error,
                                              bool priority, bool access);

    // Pools a session CreateNewSession made for the server as a free one, so that a borrower
    // finds it made; the pool owns the session then (it is deleted when no record can be made).
    // Making sessions ahead keeps their logins off the thread that borrows them.
    bool AddFreeSession(std::uint16_t serverId, CKezDbServerBase* session, const std::wstring& module);
    // Deletes the server's free sessions; borrowed ones stay. noServerAccess: the server
    // connection is gone, so the sessions do not end themselves on the server.
    void RemoveSessionsOfServer(std::uint16_t serverId, bool noServerAccess);
    // Asks the stoppable holders of the server's borrowed sessions to stop and waits for each,
    // outside the lock (a stopping holder releases its session meanwhile).
    void StopSessionHolders(std::uint16_t serverId);
    // With modules, the newest module text of every counted session is appended (all of them
    // unless stopAtFirst); the answer is then true only when stopAtFirst found one.
    bool IsAnySessionInUse(std::uint16_t serverId, std::vector<std::wstring>* modules, bool stopAtFirst,
                           std::uint32_t mode);
    // By session id; serverId 0: every server, sessionId 0: every session.
    bool GetSessionHistory(std::map<int, SExecuteSessionHistory>& histories, std::uint16_t serverId, int sessionId);
    // Replaces users with one entry per pooled session of the server, free and borrowed: session
    // id, user id, host, application, priority, access and notification mask; the rest 0.
    void GetOnlineUsersOfServer(std::uint16_t serverId, std::vector<CVDBAdmin::ONLINEUSER>& users);
    void GetSessionInfos(std::uint16_t serverId, std::vector<CVDBAdmin::ONLINEUSER>& infos)
    {
        GetOnlineUsersOfServer(serverId, infos);
    }

    void OnTimer(const DWORD& dwTimerId) override;

    const std::wstring& GetName() const noexcept { return m_strName; }
    std::uint32_t GetMaxSessions() const noexcept { return m_nMaxSessions; }
    std::uint32_t GetHistoryDepth() const noexcept { return m_nHistoryDepth; }
    bool IsMarkOnGrowth() const noexcept { return m_bMarkOnGrowth != 0; }
    // Pooled sessions of the server, free and borrowed.
    std::size_t GetNumberOfSessions(std::uint16_t serverId);

private:
    CKezDbServerBase* CreateSessionLocked(std::vector<SessionPair>& sessions, const std::wstring& module,
                                          bool clearState, CKezDbServer* source, IVExecuteSessionThread* holder,
                                          std::uint32_t* result, CVDBConstants::DBERROR* error, bool mark);
    void DropLostSessionsLocked(std::vector<SessionPair>& sessions);
    void RemoveSessionsLocked(std::uint16_t serverId, bool noServerAccess);
    static void DeleteSession(SessionPair& pair, bool noServerAccess);

    std::map<std::uint16_t, std::vector<SessionPair>> m_mapSessions;
    std::map<CKezDbServerBase*, CVExecuteSessionRecord*> m_mapBorrowed;
    const std::wstring m_strName;
    const std::uint32_t m_nMaxSessions;
    const std::uint32_t m_nHistoryDepth;
    const std::uint8_t m_bMarkOnGrowth;
    CVLightLock m_lock;
};
