#pragma once

#include "base/platform/dbcommon/VDBConstants.h"

#include <cstdint>
#include <string>
#include <vector>

class CKezDbI;

// Administration of the server of a session. Reading (the online sessions, the session limits,
// transaction counts and the server's state) is open to every session, since the status views
// show it to every operator; changing the server and GetSpecialInfo need an administrator
// (group 1), which the server checks itself (errAccessDenied otherwise). Failures leave their
// reason in the session's last error.
class CVDBAdmin : public CVDBConstants
{
public:
    // One online session of the server, of this or of any other process.
    struct ONLINEUSER
    {
        int sessionId = 0;
        int userId = 0; // 16 bits used; 0 while the session is not logged in
        std::uint32_t openFiles = 0;
        std::uint32_t lockedFiles = 0;
        std::int64_t loginTime = 0;    // server time, seconds since 1970; 0 before the login
        std::int64_t lastActivity = 0; // server time, seconds since 1970
        std::string hostAddress;       // the client machine's address
        std::string application;       // as the session announced it with SetAppInfo
        std::uint32_t priority = 0;
        std::uint32_t access = 0;
        std::uint32_t notifications = 0; // the session's notification mask
    };

    explicit CVDBAdmin(const CKezDbI* session) : m_session(session) {}
    virtual ~CVDBAdmin() = default;

    // The session this object was built on.
    virtual const CKezDbI* GetConnection() const;

    // The server's start and current time (seconds since 1970) and its online sessions; any of
    // the three may be null. users is emptied first, also on failure.
    bool GetOnlineUser(std::int64_t* startTime, std::int64_t* currentTime, std::vector<ONLINEUSER>* users) const;
    bool GetOnlineUser(std::vector<ONLINEUSER>* users) const;

    // Ends another session; a session of this process is lost at once, one of another process
    // at its next heartbeat.
    bool DisconnectSession(int sessionId);

    // How many sessions may log in: 0 to kMaxSessionLimit, kSessionLimitSystemDefault,
    // kSessionLimitNoNewSessions or kSessionLimitNoNewExceptDeploy; kSessionLimitNotAvailable
    // when the server cannot be asked.
    int GetSessionLimit() const;
    // The maximum the system default stands for. This server has none (the default admits any
    // number of sessions), so it answers kSessionLimitNotAvailable.
    int GetDefaultSessionLimit() const;
    bool SetSessionLimit(int limit);

    // Sends "Server shutdown in progress!!!" from "Server" to every session, then ends every
    // session of the server in every process, this one's included (each hears OnConnectionLost).
    // The next session opened finds the server started again. The flags mean nothing here.
    bool Shutdown(bool orderly = true, bool flag = false);
    // Only a replication server has one: false on a standard server.
    bool EmergencyShutdown();

    // A secret of the server, for an administrator: request eSpecialInfoUserPassword with
    // SpecialInfoParameter(user id) answers that user's password; eSpecialInfoDataStorePassword
    // answers false on a data store without a password of its own. On success *answer holds a
    // NUL-terminated text that the caller owns and releases with FreeSpecialInfo, which wipes
    // it; on failure *answer is null. The answer is never logged.
    bool GetSpecialInfo(std::uint16_t request, std::uint16_t parameter, char** answer) const;
    static void FreeSpecialInfo(char* answer) noexcept;

    // Open transactions of a session: 0 while it waits between calls, always so on this server,
    // which runs each call in a transaction of its own. -1 for an unknown session, with
    // *failed set when given.
    int GetSessionTransactionCount(int sessionId, bool* failed = nullptr) const;
    // Open transactions of the server, -1 when it cannot be asked; the flags (a cluster's main
    // role, a recovery running) are false on a standard server.
    int GetServerState(bool& clusterMain, bool& recovering) const;
    bool IsClusterConnected() const { return false; }
    // Seconds since 1970 at which a cluster began waiting for its main server; 0 for none.
    int GetClusterWaitingForSwitchbackStartTime() const { return 0; }

private:
    const CKezDbI* m_session;
};
