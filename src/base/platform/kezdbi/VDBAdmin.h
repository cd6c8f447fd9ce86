#pragma once

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/VDBConstants.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CKezDbI;

// Administration of the server of a session. Reading (the online sessions, the session limits,
// transaction counts and the server's state) is open to every session, since the status views
// show it to every operator; changing the server, GetSpecialInfo and GetServerChecksum need an administrator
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
    // Ends this serve's sessions of the server, the main server and its sessions go on; as
    // Shutdown, administrators only. Only a replication server has one: false on another.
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
    // Open transactions of the server, -1 when it cannot be asked. clusterMain tells whether the
    // server holds the main role of a cluster, recovering whether its link to its partner is
    // recovering; both false on a standalone server.
    int GetServerState(bool& clusterMain, bool& recovering) const;
    // Whether the server's cluster link is connected; false for a standalone server and when
    // the server cannot be asked.
    bool IsClusterConnected() const;
    // Seconds since 1970 at which a cluster began waiting for its main server; 0 for none and
    // when the server cannot be asked.
    int GetClusterWaitingForSwitchbackStartTime() const;

    // One sample of the server's monitoring figures, a plain record of 72 bytes as laid out
    // below, which callers zero ({} or memset). Sizes are in MiB (saturated at the i32 maximum);
    // DiskFreeMB is DiskFreeGrossMB less the disk limit, never below 0.
    struct MONITORING_DATA_EX
    {
        std::uint8_t RestartRecommended;
        std::uint8_t RestartNecessary;
        std::uint8_t Unused1[2];
        std::int32_t ActiveSessions;
        std::int32_t Deadlocks;
        std::int32_t FileOpens;
        std::int32_t Files;
        std::int32_t FilesInMemory;
        std::int32_t Unused2;
        std::int32_t DiskFreeGrossMB;
        std::int32_t DiskTotalMB;
        std::int32_t DiskFreeMB;
        std::int32_t DiskLimitMB;
        std::int32_t MemoryUsedPercent;
        std::int32_t MemoryTotalMB;
        std::int32_t MemoryFreeMB;
        std::uint8_t Unused3[8];
        std::uint64_t Calls; // calls of sessions the server served since it started
    };

    // Fills *data for a logged-in session; false (data untouched) on failure or a null data.
    bool GetMonitoringDataEx(MONITORING_DATA_EX* data) const;

    // The calls of one kind (function id, EngineCallKind's ids; 0 = an empty entry) since the
    // server started: T of every session, C of the session asked for; returns are the calls that
    // succeeded. Saturated at the u32 maximum.
    struct FUNCTION_COUNTER
    {
        std::uint32_t id;
        std::uint32_t tCalls;
        std::uint32_t cCalls;
        std::uint32_t tReturns;
        std::uint32_t cReturns;
    };
    struct MONITORING_DATA
    {
        int Logins; // logins since the server started
        int ActiveSessions;
        int UsedFileHandles; // of the serving process
        int LockedFiles;
        int FilesOpened; // since the server started
        int CurrentlyOpenedFiles;
        std::vector<FUNCTION_COUNTER> Functions; // one per kind, in id order
    };
    // Administrators only: the server's counters, the C counters those of session (an online
    // session's id; 0 = all, the C counters then equal the T ones). False on failure, data
    // then untouched.
    bool GetMonitoringData(MONITORING_DATA& data, int session) const;

    // The next checksum after checksum (0 before the first call of a type), in ascending order,
    // that at least two files of type carry which the session may read: above 0 when checksum
    // now holds it, 0 when none is left (checksum untouched), below 0 on failure.
    int GetNextDuplicate(int type, CCRC64& checksum) const;

    // Objects of one type (1 folders, 2 projects, 0 every type) on the whole server, each once
    // however many folders list it: their number, negative on failure; *inMemory, when given,
    // receives how many the server keeps in memory (none).
    int GetTotalFiles(int type, int* inMemory = nullptr) const;
    // Their size in KiB, rounded up and saturated below kTotalFileSizeFailed, which stands for
    // a failure.
    static constexpr std::uint32_t kTotalFileSizeFailed = 0xFFFFFFFF;
    std::uint32_t GetTotalFileSize(int type) const;

    // Administrators only: a checksum over the server's content. request 0 everything, 16 the
    // folder structure, 32 the folder structure with the files' data, 48 the files' data
    // alone, 64 the file references. The last error is cleared first; a failure answers a null
    // checksum and always leaves a non-zero detail in the last error.
    CCRC64 GetServerChecksum(int request) const;

private:
    const CKezDbI* m_session;
};

static_assert(sizeof(CVDBAdmin::MONITORING_DATA_EX) == 72);
static_assert(offsetof(CVDBAdmin::MONITORING_DATA_EX, ActiveSessions) == 4);
static_assert(offsetof(CVDBAdmin::MONITORING_DATA_EX, DiskFreeGrossMB) == 28);
static_assert(offsetof(CVDBAdmin::MONITORING_DATA_EX, DiskFreeMB) == 36);
static_assert(offsetof(CVDBAdmin::MONITORING_DATA_EX, MemoryFreeMB) == 52);
static_assert(offsetof(CVDBAdmin::MONITORING_DATA_EX, Calls) == 64);
