#pragma once

#include "platform/kezdbi/DBVersion.h"
#include "platform/kezdbi/UUID.h"
#include "platform/kezdbi/VDBConstants.h"
#include "platform/kezdbi/VDBUser.h"
#include "platform/kezdbi/engine/core/NotificationSink.h"
#include "platform/kezdbi/engine/core/SessionRecord.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace kez::engine {
class IServerEngine;
}

// A session of the client library with one server: opened through a naming service (or from
// another open session), then logged in. Every call on one session is serialised by the
// session; the callbacks (OnChanged, OnConnectionLost) come on the library's own threads,
// never on the thread of a call.
//
// A session may be copied while it is not open: the copy takes its settings and application
// information and is never open itself, whatever the state of the original.
//
// Failing calls answer false (or their failure value) and leave the reason in the last error
// (GetLastError, GetLastErrorDetail, GetLastErrorStr); a successful call leaves it as it was.
class CKezDbI : public CVDBConstants
{
public:
    enum eSessionPriority : std::uint32_t
    {
        ePriorityHigh = 1,
        ePriorityNormal = 2,
        ePriorityLow = 4,
        ePrioritySYSTEM = 1024,
        ePrioritySystemAdministrator = 2048,
    };

    enum eSessionAccess : std::uint32_t
    {
        eAccessReadOnly = 1,
        eAccessReadWrite = 2,
        eAccessReadOnlyReplicated = 273,
        eAccessReadWriteReplicated = 275,
    };

    // Bits of the notification mask.
    enum eReceiveNotification : std::uint32_t
    {
        eReceiveNone = 0,
        eReceiveServerMsg = 0x1,
        eReceiveUserMsg = 0x2,
        eReceiveUserChng = 0x4,
        eReceiveGroupChng = 0x8,
        eReceiveKeyWChng = 0x10,
        eReceiveTypeChng = 0x20,
        eReceiveFileChng = 0x40,
        eReceiveFolderChng = 0x80,
        eReceiveDoCommand = 0x100,
        eReceiveUpdateInDBEngine = 0x200,
        eReceiveUpdateInDBEngineEx = 0x400,
        eReceiveAll = 0x80000000,
    };

    enum EServerType : int
    {
        eServerTypeNone = 0,
        eServerTypeStandard = 1,
        eServerTypeMain = 2,
        eServerTypeReplication = 3,
    };

    enum EFeature : int
    {
        eFeatureDeployTaskTarget = 0,
        eFeatureEnhancedLogging = 1,
        eFeatureRealtimeDeployTasks = 2,
        eFeatureAddons = 4,
        eFeatureVRStudioSetups = 5,
        eFeatureFreeTextSearch = 6,
        eFeatureCheckServer = 7,
        eFeatureServerChecksum = 8,
        eFeatureAgentServerVersion = 9,
        eFeatureSessionTransactionCount = 10,
        eFeatureSessionCommands = 11,
        eFeatureMonitorSessions = 16,
        eFeatureOriginalFileChecksum = 20,
        eFeatureExpirationDate = 21,
        eFeatureMultiTypeSearch = 22,
        eFeatureServerTypeExclusion = 23,
        eFeatureTavik = 25,
    };

    // What Supports tells about a feature: the first server version that has it.
    class CSupportInfo
    {
    public:
        const DBVERSION& GetFirstVersion() const noexcept { return m_firstVersion; }
        void SetFirstVersion(const DBVERSION& version) noexcept { m_firstVersion = version; }

    private:
        DBVERSION m_firstVersion;
    };

    // The deploy partner of a server; an empty host means none.
    struct SDeployPartnerInfo
    {
        std::string serverName;
        std::string host;
        std::uint16_t namingServicePort = 0;
    };

    // The record of OnUpdateInDBEngine, copied by value into queues and window messages.
    struct SUpdateInDBEngine
    {
        CUUID first;
        CUUID second;
        CUUID third;
        std::uint32_t kind = 0;
    };

    // Once per process before any other use, and once at its end. The communication time-out
    // bounds how long a call waits for the server's database (engines opened afterwards);
    // the open time-out is kept for opening. init answers 0.
    static int init(std::uint32_t communicationTimeoutSeconds, std::uint32_t openTimeoutSeconds);
    static void fini();
    // 0 is refused.
    static bool SetGlobalTimeout(std::uint32_t seconds);
    static bool SetOpenServerTimeout(std::uint32_t seconds);
    static std::uint32_t GetGlobalTimeout();
    static std::uint32_t GetOpenServerTimeout();

    // Whether a server of that version has the feature: true exactly for the features whose
    // calls this library has, on a server at or above the feature's first version. info, when
    // given, receives that first version (also for an empty version, and for a feature not
    // built yet); an unknown feature leaves it empty.
    static bool Supports(const DBVERSION& version, EFeature feature, CSupportInfo* info);

    // With a name and a host, the session is opened at once (OpenServerAny); GetLastError tells
    // whether that failed. The flag and the last value are kept and mean nothing to this library.
    explicit CKezDbI(const char* name = nullptr, const char* host = nullptr, std::uint16_t port = 0,
                     eSessionPriority priority = ePriorityHigh, eSessionAccess access = eAccessReadWrite,
                     eReceiveNotification mask = eReceiveNone, bool flag = true, std::uint32_t failSafeMs = 0,
                     std::uint32_t furtherValue = 1000);
    CKezDbI(const CKezDbI& other);
    CKezDbI& operator=(const CKezDbI&) = delete;
    // Ends the session on the server, unless SetNoServerAccessOnDestruction was called; returns
    // only when no callback of this session runs, and none starts afterwards.
    virtual ~CKezDbI();

    // Settings.
    void SetNoServerAccessOnDestruction() noexcept;
    void SetAppInfo(const char* appName, const DBVERSION& appVersion, const char* extraInfo);
    std::string GetAppName() const;
    DBVERSION GetAppVersion() const;
    std::string GetExtraInfo() const;
    bool SetBufferSize(std::uint32_t bytes, bool flag);
    std::uint32_t GetBufferSize() const;
    std::uint32_t GetReceiveNotification() const;
    // Takes effect at once, also for notifications already on their way.
    bool SetReceiveNotification(std::uint32_t mask);
    std::uint32_t GetSessionState() const;
    bool SetSessionState(std::uint32_t state);
    std::uint32_t GetSessionPriority() const;
    std::uint32_t GetSessionAccess() const;
    std::uint32_t GetFailSafeTimoutInMSecs() const;
    bool IsLockedOnServer() const;
    void LockOnServer(bool lock);

    // Opening and login. The name, the naming-service host and a port other than 0 are
    // needed; an open session is not opened again.
    bool OpenServerAny(const char* serverName, const char* namingService, std::uint16_t port);
    // A further session to the server of another open session, with this session's settings.
    bool openServer(const CKezDbI* other);
    bool IsOpen() const;
    // The plain password only: a text in the console's stored form fails like a wrong password.
    bool Login(const char* userName, const char* password, bool flag = false);
    bool Login(int userId, const char* password, bool flag = false);
    bool Logout();
    // Logged in, and the session is still alive on the server.
    bool IsValid() const;
    // The logged-in user; invalid while nobody is logged in.
    const CVDBUser& GetUser() const;
    CVDBUser& GetUser();

    // Identity and versions; none while the session is not open.
    std::uint64_t Session() const;
    int GetSessionID() const;
    DBVERSION GetServerVersion(bool flag = false) const;
    DBVERSION GetClientVersion(bool flag1 = false, bool flag2 = false) const;
    EServerType GetServerType() const;
    bool Supports(EFeature feature, CSupportInfo* info = nullptr) const;
    bool Supports(EFeature feature, bool flag, CSupportInfo* info) const;
    std::string GetActualServerName() const;
    std::string GetActualNameServerName() const;
    std::uint32_t GetActualPortNumber() const;
    // Whether the session was reached through that naming service ("LOCALHOST" and "127.0.0.1"
    // are one).
    bool IsNameServer(const char* namingService) const;

    // The object-type table: the next type id above previous (start with 0), 0 after the last
    // or on failure; the name of a type, empty when there is none.
    int GetNextFileType(int previous) const;
    std::string GetFileType(int id) const;

    // A standard server has no deploy partner.
    bool IsDeployReplicationServer() const { return false; }
    bool IsDeployMainServer() const { return false; }
    bool IsDeployPartner(const CKezDbI* other) const { return false; }
    bool IsRedirectedToDeployPartner() const { return false; }
    SDeployPartnerInfo GetDeployPartnerInfo() const { return {}; }

    // The last error: the leading code, or with a kind from 1 to 4 that detail code.
    int GetLastError() const;
    int GetLastError(int kind) const;
    DBERROR GetLastErrorDetail() const;
    std::string GetLastErrorStr() const;
    void ClearLastError();

    // Text messages (UTF-8) from the logged-in user; a null text is refused. They reach the
    // addressed sessions whose mask has eReceiveUserMsg, through OnMessage. To every session of
    // the server (group -1) or of the users of one group:
    bool SendGroupMessage(const char* text, int groupId);
    // To every session of one user; the flag means nothing to this library.
    bool SendMessage(const char* text, int userId, bool flag = false);

    // For the library's table and administration classes built on a session: the engine and
    // session id (false while not open), and the way their failures reach the last error.
    bool GetEngineSession(std::shared_ptr<kez::engine::IServerEngine>& engine, kez::engine::SessionId& session) const;
    void SetLastError(const DBERROR& error) const;

protected:
    // Callbacks, on the library's threads. A derived class whose callbacks use its own members
    // calls EndCallbacks in its destructor, so that none runs while those members go away.
    virtual void OnChanged(short id, int kind, unsigned flags) {}
    // A message for this session; the sender is the sending user's name, or exactly "Server" for
    // a notice of the server itself (no user can be named so).
    virtual void OnMessage(const char* message, const char* sender) {}
    virtual void OnConnectionLost() {}
    void EndCallbacks();

private:
    class CSink final : public kez::engine::INotificationSink
    {
    public:
        explicit CSink(CKezDbI& owner) : m_owner(owner) {}
        void OnChanged(std::int16_t id, int kind, std::uint32_t flags) override;
        void OnMessage(const std::string& text, const std::string& sender, bool fromServer) override;
        void OnConnectionLost() override;

    private:
        CKezDbI& m_owner;
    };

    bool Fail(int code, const std::string& text) const;
    bool OpenOn(const std::shared_ptr<kez::engine::IServerEngine>& engine, const std::string& serverName,
                const std::string& namingService, std::uint16_t port);
    bool LoginWith(
        const std::function<bool(kez::engine::IServerEngine&, kez::engine::SessionId, DBERROR&, CVDBUser&)>& login);
    void Close();

    mutable std::mutex m_mutex;
    std::uint32_t m_priority;
    std::uint32_t m_access;
    std::uint32_t m_mask;
    bool m_flag;
    std::uint32_t m_failSafeMs;
    std::uint32_t m_furtherValue;
    std::uint32_t m_state = 0;
    std::uint32_t m_bufferSize = 51200;
    bool m_lockedOnServer = false;
    bool m_noServerAccessOnDestruction = false;
    std::string m_appName;
    DBVERSION m_appVersion;
    std::string m_extraInfo;

    std::shared_ptr<kez::engine::IServerEngine> m_engine;
    kez::engine::SessionId m_session = 0;
    std::string m_serverName;
    std::string m_namingService;
    std::uint16_t m_port = 0;
    bool m_loggedIn = false;
    CVDBUser m_user;

    mutable std::mutex m_errorMutex;
    mutable DBERROR m_lastError;

    CSink m_sink{*this};
};
