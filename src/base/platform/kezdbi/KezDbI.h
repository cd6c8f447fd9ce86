#pragma once

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engineapi/ContentUnits.h"
#include "base/platform/engineapi/ContentWriteOptions.h"
#include "base/platform/engineapi/NotificationSink.h"
#include "base/platform/engineapi/ServerStateRecords.h"
#include "base/platform/engineapi/SessionRecord.h"
#include "base/platform/kezdbi/DeleteFileInfo.h"
#include "base/platform/kezdbi/NotifyHold.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/kezdbi/VDBUser.h"
#include "base/platform/kezdbi/VKeyword.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kez::engine {
class IServerEngine;
struct SessionOpenRequest;
} // namespace kez::engine
namespace kez::rpc {
struct SEndpoint;
}

// What OnServerChanged tells: the session moved to another serve of its server or back, no
// serve took it within the fail-safe time-out, or it stayed where it was, being locked on its
// server.
enum ESrvChng : std::uint32_t
{
    eSrvChngNone = 0,
    eSrvChngSwitched = 1,
    eSrvChngFailed = 2,
    eSrvChngIgnored = 3,
};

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
    // eSessionPriority, eSessionAccess, eReceiveNotification, EServerType and EFeature are
    // CVDBConstants'.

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
    // How the servers of a naming service on the network are trusted: for a host, the PEM
    // certificates of its authorities (empty for the system's) or the SHA-256 fingerprint (64
    // lower-case hex digits) of the one certificate pinned for it, or false with the reason.
    // Installed at start-up; without one, the system's authorities.
    using NamingServiceTrust =
        std::function<bool(const std::string& host, std::string& pem, std::string& pinnedSha256, std::string& problem)>;
    static void SetNamingServiceTrust(NamingServiceTrust trust);
    static bool HasNamingServiceTrust();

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
    // With sameConnection it joins the other's connection (a console's pool session beside its
    // main session): a disconnect of the connection's first session ends it too.
    bool openServer(const CKezDbI* other, bool sameConnection = false);
    // Opens the server as OpenServerAny does, but at its serve of that host and port (what
    // GetActualNameServerName and GetActualPortNumber tell of a session on it): away from the
    // naming service's own serve, the replication server with that serve as partner, as a
    // session that moved there. A serve the server does not name fails as errCantOpenRead.
    bool OpenServerAt(const char* serverName, const char* namingService, std::uint16_t port, const char* serveHost,
                      std::uint32_t servePort);
    bool IsOpen() const;
    // The plain password only: a text in the console's stored form fails like a wrong password.
    bool Login(const char* userName, const char* password, bool flag = false);
    bool Login(int userId, const char* password, bool flag = false);
    bool Logout();
    // Logged in, and the session is still alive on the server.
    bool IsValid() const;
    // The naming-service port callers pass to ReestablishConnection.
    static constexpr std::uint16_t kDefaultNamingServicePort = 19396;
    // Makes a session that was logged in and is no longer valid (disconnected, expired, its
    // connection lost) usable again: a new session on the same server, over a new connection
    // when the old one was lost, logged in again with what the last login kept, with this
    // session's settings. A valid session answers true at once and stays as it is; a session
    // never opened, or not logged in, fails. A host and a server name, when given, must be the
    // session's own (the port then its port too); the flag means nothing to this library.
    bool ReestablishConnection(const char* host = nullptr, const char* serverName = nullptr,
                               std::uint16_t port = kDefaultNamingServicePort, bool flag = false);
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
    // While the session runs on another serve of its server, the actual naming service and
    // port are that serve's.
    //
    // Whether the session was reached through that naming service ("LOCALHOST" and "127.0.0.1"
    // are one).
    bool IsNameServer(const char* namingService) const;

    // The object-type table: the next type id above previous (start with 0), 0 after the last
    // or on failure; the name of a type, empty when there is none.
    int GetNextFileType(int previous) const;
    std::string GetFileType(int id) const;

    // File pool. Names are UTF-8; the null UUID is the top level. A failing call answers the
    // failure value given with it and leaves the reason in the last error.
    //
    // The root is this session's own: the archive work reads it to know where it starts.
    // Paths and enumerations are always taken from the top level, whatever the root.
    using EFilePoolRequest = ::EFilePoolRequest;
    using enum ::EFilePoolRequest;
    // Delete flags; callers pass 0.
    enum eDeleteRefFlags : int
    {
        eDeleteRefNone = 0,
    };
    // Called on the calling thread, inside the enumeration; false ends it. The path is the
    // object's folder ("/" at the top level).
    using EnumTreeCallback = bool (*)(const char* folderPath, const VDBFD* record, void* userData);
    using EnumTreeFunction = std::function<bool(const char* folderPath, const VDBFD* record, void* userData)>;

    // 1 folder, 2 project, another value a file type; 0 for no object.
    std::uint16_t GetTypeEx(const GUID& uuid) const;
    // 0 no object, 2 project, 1 anything else.
    unsigned GetType(const GUID& uuid) const;
    // The own name, or the name under which folder lists the object; empty for none.
    std::string GetName(const GUID& uuid) const;
    std::string GetName(const GUID& folder, const GUID& uuid) const;
    // "/a/b/c"; empty when the object has no path.
    std::string GetPathName(const GUID& uuid, bool flag = false) const;
    bool SetName(const GUID& folder, CUUID& uuid, const char* name);
    bool SetName(CUUID& uuid, const char* name);
    // Null for an object at the top level, and on failure (with a last error).
    CUUID GetParentFolder(const GUID& uuid, bool flag = true) const;
    bool ExistSubFolderProject(const GUID& uuid, int depth = -1) const;
    // mask: 3 any folder or project, -1 or 7 any object, another value that file type. Null
    // for none; out, when given, receives the result as well.
    CUUID GetUuid(const GUID& parent, const char* name, int mask = -1, CUUID* out = nullptr) const;
    CUUID GetUuidFast(const char* path, int mask = 7) const;
    // A folder or project by its path.
    CUUID GetUuidFolder(const char* path) const;
    CUUID GetRoot() const;
    // A folder or project; null (or a null or "/" path) restores the top level.
    bool SetRoot(const GUID& uuid);
    bool SetRoot(const char* path);
    CUUID AddFolder(const GUID& parent, const char* name, bool flag = false, const void* reserved1 = nullptr,
                    const void* reserved2 = nullptr);
    CUUID AddProject(const GUID& parent, const char* name, bool flag = false, const void* reserved1 = nullptr,
                     const void* reserved2 = nullptr, int reserved3 = 0);
    // Files directly in the folder (typeFilter 0: any type); negative on failure.
    int GetFileCount(const GUID& folder, int typeFilter = 0) const;
    std::uint64_t GetFileSize(const GUID& uuid) const;
    // Seconds since 1970; 0 for none and on failure.
    std::int64_t GetDate(const GUID& uuid, eFileDate kind) const;
    // kind 0 creation, 1 modification, 4 expiration (0 = none).
    bool SetDate(const GUID& uuid, std::int64_t seconds, eFileDate kind);
    // 0 with a last error on failure.
    std::uint16_t GetAccessRights(const GUID& uuid) const;
    // Rights: bits 0x333 only. Failure text "Access rights could not be set! (Reason: ...".
    bool SetAccessRights(const GUID& uuid, std::uint32_t rights);
    // Lists the object (a file) in one more folder under name.
    bool WriteFolderLinkEx(const GUID& uuid, const GUID& folder, const char* name);
    // Moves a folder or project, with everything below it, into target (null: the top level);
    // never into itself or below it, and only where its name is free.
    bool MoveFolder(const GUID& uuid, const GUID& target);
    // Moves a file from source to target under the name source lists it by; 0 on failure.
    int MoveFileW(const GUID& uuid, const GUID& source, const GUID& target);
    // With a folder (not null) removes the object from it; without, deletes the object. 0 on
    // failure. Each first asks OnDeleteFile, on the calling thread.
    int DeleteFileW(const GUID& uuid, const GUID& folder, int flags = eDeleteRefNone);
    int DeleteFileW(const GUID& uuid, std::nullptr_t folder, int flags = eDeleteRefNone);
    int DeleteFileW(const char* path, int flags = eDeleteRefNone);
    // Removes an object whatever its state (administrators only); 0 on success.
    int KillFile(const GUID& uuid);
    // One object DeleteItems left: its path (its UUID's text when it has none), the reason, and
    // the error that kept it.
    struct SDeleteFailure
    {
        std::string item;
        std::string reason;
        DBERROR error;
    };
    // Asked before each object; false stops the deletion where it is.
    using DeleteContinueCallback = bool (*)(void* context);
    // Deletes the objects, a folder or project with everything below it, one object at a time
    // and each for good (a file also listed outside a deleted container only loses its links
    // inside it). An object the user may not write, or that another user holds, stays, and so do
    // the containers above it; each such object adds a record to failed. The last error is
    // cleared first, so afterwards it tells only of this call. The number of objects deleted,
    // -1 when the call could not work at all.
    int DeleteItems(const std::vector<CUUID>& uuids, std::vector<SDeleteFailure>& failed,
                    DeleteContinueCallback shouldContinue, void* context);
    // DeleteFileW under the name the checks use: without a folder, deletes the object. 0 on
    // failure.
    int DeleteFileI(const GUID& uuid, const GUID* folder = nullptr, int flags = eDeleteRefNone);
    // Deletes a folder or project with everything below it, as DeleteItems does, asking
    // shouldContinue (when given) before each object; a file is refused. The flag means nothing
    // here. Non-zero when the container is gone.
    int DeleteFolder(const GUID& uuid, bool flag = false, DeleteContinueCallback shouldContinue = nullptr,
                     void* context = nullptr);
    // A copy of a file (content, attributes, keywords, references) listed in target under name,
    // which must be free there; source names the folder that lists the original (null: its first
    // folder). The copy's UUID, null on failure.
    CUUID Duplicate(const GUID& source, const GUID& uuid, const GUID& target, const char* name);
    // A copy listed in the same folder as the original.
    CUUID Duplicate(const GUID& folder, const GUID& uuid, const char* name);
    // The file then references replacement where it referenced original: -32765 when both are
    // one, -32755 when it references replacement already, -32754 when it does not reference
    // original.
    bool ReplaceReference(const GUID& file, const GUID& replacement, const GUID& original);
    // The object then carries exactly these keywords (at most 20).
    bool SetKeywords(const GUID& uuid, const std::vector<int>& ids);
    // The keywords the object carries, in the order the server keeps them (none for a folder
    // or a project): their number, or -1 with the last error set and the list emptied.
    int GetKeywords(const GUID& uuid, std::vector<CVKeyword>& keywords) const;
    int GetKeywords(const GUID& uuid, std::vector<int>& ids) const;

    // Restores from an archive, each one engine transaction: the content of an existing file
    // replaced by these units (its version tag with it); a new file made whole with its
    // content, attributes, history, pictures and references; a file's references set anew.
    bool WriteUnits(const GUID& file, const std::vector<kez::engine::NewUnit>& units,
                    const std::optional<kez::engine::VersionTagRecord>& versionTag,
                    const kez::engine::ContentWriteOptions& options);
    bool CreateFileWithContent(const kez::engine::NewFileWithContent& file, kez::engine::CreatedFile& created);
    bool SetReferences(const GUID& file, const std::vector<CUUID>& references);
    // Checksums of file content; each needs the read bit on the file. The checksum stored with
    // the content; the null checksum on failure.
    CCRC64 GetCheckSum(const GUID& uuid) const;
    // Told, while CalcCheckSum reads, the bytes read so far and the file's size; false stops it.
    using CheckSumProgressCallback = bool (*)(std::uint64_t done, std::uint64_t total, void* context);
    // The checksum of the file's content as it reads now, computed here from the bytes as the
    // server computes it on a write (empty content gives (1, 1)), into checksum: 0, or the error
    // code (checksum then null). Content that does not add up to the file's size fails, and so
    // does a file marked defect.
    int CalcCheckSum(const GUID& uuid, CCRC64& checksum, CheckSumProgressCallback progress = nullptr,
                     void* context = nullptr) const;
    // Verifies a file against its checksum and brings a damaged one back to the newest earlier
    // content of it that matches (the server keeps a few): 0 when the file is sound or was
    // restored, else the error code (-32670 for a damaged file without such content, -32765 for
    // a folder or project). With the content, in one change, it drops the file's links to missing
    // folders and objects and its references to missing objects. Needs the write bit on the file.
    int RestoreFile(const GUID& uuid);
    // Overwrites the content of target with that of source, another file of this server, in
    // one change of target's data (its earlier content stays restorable). Needs the write bit on
    // target, the read bit on source, and that no other user holds target.
    bool ReplaceFile(const GUID& source, const GUID& target);

    // Below a folder: selector 0 everything, 1 folders, 2 projects, 3 both, 4 files, above 7 the
    // files of that type; depth 0 the children, -1 the whole subtree; pattern a name pattern
    // ('*' and '?') or null. The number of records reported, -1 on failure.
    int EnumTree(const GUID& parent, EnumTreeCallback callback, void* userData, std::uint32_t request, int selector = 0,
                 int depth = 0, const char* pattern = nullptr) const;
    int EnumTree(const GUID& parent, const EnumTreeFunction& callback, void* userData, std::uint32_t request,
                 int selector = 0, int depth = 0, const char* pattern = nullptr) const;
    // The listed objects, each once; unknown ones are skipped. Each record carries the size too.
    int EnumTree(const std::vector<CUUID>& uuids, EnumTreeCallback callback, void* userData, std::uint32_t request,
                 int unused1 = 0, const char* unused2 = nullptr, int unused3 = -1) const;
    int EnumTree(const std::vector<CUUID>& uuids, const EnumTreeFunction& callback, void* userData,
                 std::uint32_t request, int unused1 = 0, const char* unused2 = nullptr, int unused3 = -1) const;
    // Every object carrying the keyword.
    int EnumTree(int keywordId, EnumTreeCallback callback, void* userData, std::uint32_t request, int unused = 0) const;
    int EnumTree(int keywordId, const EnumTreeFunction& callback, void* userData, std::uint32_t request,
                 int unused = 0) const;

    // Deploy pairing and cluster. The connection keeps what the server last told of its place in
    // a cluster: FillServerDeployInfo asks again (false, with a last error, when it cannot); the
    // questions below ask once when nothing is kept yet and otherwise answer what is kept,
    // without touching the last error. A standalone server has the role 0 ("Localhost") and no
    // partner.
    bool FillServerDeployInfo();
    CLUSTER_STATE ClusterState() const;
    // An empty host means none.
    SDeployPartnerInfo GetDeployPartnerInfo() const;
    bool IsDeployReplicationServer() const;
    bool IsDeployMainServer() const;
    // Whether other is connected to this server's deploy partner.
    bool IsDeployPartner(const CKezDbI* other) const;
    // A server whose serve names other serves of it (the same data) has those as its partners:
    // GetDeployPartnerInfo then tells the one the session last moved to or from (the first other
    // before any move), and the session is redirected while it runs on another serve than its
    // naming service's own. state, when given, is left as the caller preset it.
    bool IsRedirected(CLUSTER_STATE* state = nullptr) const;
    bool IsRedirectedToDeployPartner() const;

    // The last error: the leading code, or with a kind from 1 to 4 that detail code.
    int GetLastError() const;
    int GetLastError(int kind) const;
    DBERROR GetLastErrorDetail() const;
    std::string GetLastErrorStr() const;
    void ClearLastError();

    // What a session answers to a command its OnDoCommand leaves unanswered: the library itself
    // knows no commands.
    static constexpr const char* kUnknownCommandAnswer = "unknown command";

    // Text messages (UTF-8) from the logged-in user; a null text is refused. They reach the
    // addressed sessions whose mask has eReceiveUserMsg, through OnMessage. To every session of
    // the server (group -1) or of the users of one group:
    bool SendGroupMessage(const char* text, int groupId);
    // To every session of one user; the flag means nothing to this library.
    bool SendMessage(const char* text, int userId, bool flag = false);

    // Commands (UTF-8) from the logged-in user to the sessions whose mask has eReceiveDoCommand:
    // those of the module (application name) and IP address given (null or empty: any), and of
    // one user, or with useGroups of one group's users (-1: anyone); or to one session. Each
    // addressed session answers through this session's OnCommandAnswer.
    bool SendCommand(const char* text, const char* module, const char* address, int id, bool useGroups);
    bool SendCommand(int sessionId, const char* text, const char* unused);

    // RQL and update notifications. RQL statements run through CVDBEngine on this session; the
    // rows they change reach every session whose mask has eReceiveUpdateInDBEngine, this one
    // included, through OnUpdateInDBEngine. While delayed, this session's OnChanged and
    // OnUpdateInDBEngine calls are held back and come, in their order, when the delay ends; a
    // session that ends while delayed drops them.
    bool SetNotifyDelayed(bool delayed);
    bool IsNotifyDelayed() const;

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
    // A command for this session, from the sending user: true with the answer to send back.
    // This default answers nothing, and the library then answers kUnknownCommandAnswer.
    virtual bool OnDoCommand(const char* command, const char* sender, std::string& answer) { return false; }
    // The answer of a session to a command this session sent; sender is the answering user's name.
    virtual void OnCommandAnswer(const char* sender, const char* answer) {}
    virtual void OnUpdateInDBEngine(const SUpdateInDBEngine& update) {}
    // A failure of the library's own work for this session, as a printf format and its
    // arguments; the text begins with its number in square brackets. "[405] %s: %s" (the
    // notification log or the heartbeat failed) and "[501] %s: %s" (the server's database is
    // gone) take the server's name and the detail.
    virtual void OnError(const char* format, ...) __attribute__((format(printf, 2, 3))) {}
    // Failover. When the connection to the serve of a server that has other serves is lost, the
    // library opens the session again on another of them (the naming service's own first when
    // the session ran elsewhere, the one it ran on last), round after round until the fail-safe
    // time-out, and logs in again as before with the
    // password it keeps for that from login to logout. Calls made meanwhile wait for it. Then
    // OnFailover(1) and OnServerChanged(eSrvChngSwitched); without a serve in time
    // OnServerChanged(eSrvChngFailed) and OnConnectionLost. A session locked on its server does
    // not move: OnServerChanged(eSrvChngIgnored) and OnConnectionLost. A session lost on its
    // server alone (disconnected, expired) stays lost.
    virtual bool OnFailover(int mode) { return true; }
    virtual void OnServerChanged(ESrvChng change) {}
    // The check of the serve a failover reached, before the session moves there: the server's
    // name and the naming service (or host) the session is to run on, asked while the session
    // still tells where it ran. The owner answers 0 when it takes that for the server it had, 2
    // for another one; the session moves either way.
    virtual int OnCheckServer(const char* serverName, const char* namingServiceName) { return 0; }
    // Asked by DeleteFileW on the calling thread, once per call, before anything is deleted.
    // Default and Delete let the delete go on; Skip and Cancel keep the object, and the call then
    // fails with errCantDeleteFile.
    virtual eOnDeleteFile OnDeleteFile(const DELETEFILEINFO* info) { return eOnDeleteFileDefault; }
    // Once for every notification the server sends this session (a change, an update, a
    // message, a command or its answer), as it arrives and before it is handed on (or held).
    virtual void OnEvent() {}
    // The library's steps on the session's connection, as a printf format and its arguments;
    // the text begins with its number in square brackets: "[100] opening %s.%s:%u" (server,
    // naming service, port), "[110] failover: trying %s:%u for %s" (serve, its port, server),
    // "[120] re-established on %s.%s:%u" (server, naming service, port). No credential is in
    // any of them. Called outside the session's locks.
    virtual void OnTraceMessage(const char* format, ...) __attribute__((format(printf, 2, 3))) {}
    void EndCallbacks();

private:
    class CSink final : public kez::engine::INotificationSink
    {
    public:
        explicit CSink(CKezDbI& owner) : m_owner(owner) {}
        void OnChanged(std::int16_t id, int kind, std::uint32_t flags) override;
        void OnMessage(const std::string& text, const std::string& sender, bool fromServer) override;
        void OnConnectionLost() override;
        void OnError(int code, const std::string& detail) override;
        void OnDoCommand(const std::string& command, const std::string& sender, std::uint64_t commandId) override;
        void OnCommandAnswer(const std::string& sender, const std::string& answer) override;
        void OnUpdateInDBEngine(const CUUID& first, const CUUID& second, const CUUID& third,
                                std::uint32_t kind) override;

    private:
        CKezDbI& m_owner;
    };

    struct SFailover; // KezDbIFailover.h

    bool Fail(int code, const std::string& text) const;
    // Whether uuid names an object; the top level does not, and fails as an invalid argument.
    bool NamesObject(const CUUID& uuid) const;
    // DeleteFileW, once the object is known; path as the caller named it, or empty.
    int DeleteObject(const CUUID& uuid, const CUUID& folder, int flags, const std::string& path);
    // AddFolder and AddProject: a container of that type.
    CUUID AddContainer(const GUID& parent, const char* name, std::uint16_t type);
    // Under m_mutex: what opening this session asks of a server.
    kez::engine::SessionOpenRequest OpenRequest() const;
    // connectionOf: the session whose connection the new one joins, 0 for one of its own.
    bool OpenOn(const std::shared_ptr<kez::engine::IServerEngine>& engine, const std::string& serverName,
                const std::string& namingService, std::uint16_t port, kez::engine::SessionId connectionOf = 0);
    bool LoginWith(
        const std::function<bool(kez::engine::IServerEngine&, kez::engine::SessionId, DBERROR&, CVDBUser&)>& login);
    void Close();
    // The server's cluster record into the kept deploy information; false with error when the
    // server cannot be asked.
    bool FetchDeployInfo(DBERROR& error) const;
    // The kept record, asked for first when there is none.
    kez::engine::ClusterRecord DeployInfo() const;
    // Failover (KezDbIFailover.cpp). Under m_mutex: the server's serves for a session just
    // opened through its naming service, or opened from other (which runs where other does),
    // and the credentials kept for a login that succeeded.
    void SetEndpoints(std::vector<kez::rpc::SEndpoint> endpoints);
    void SetEndpointsOf(const CKezDbI& other);
    void KeepCredentials(bool byId, int userId, const std::string& userName, const std::string& password);
    void WipeCredentials();
    // From the sink, when the session is lost: whether a failover takes the loss over.
    bool BeginFailover();
    void RunFailovers();
    void RunFailover(const std::shared_ptr<kez::engine::IServerEngine>& lost, kez::engine::SessionId lostSession);
    // Ends a failover that runs and the thread of failovers (not from that thread itself).
    void StopFailover();
    // Under m_mutex (held by lock): waits while a failover runs, at most until its end.
    void AwaitFailover(std::unique_lock<std::mutex>& lock) const;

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
    CUUID m_root;
    // What FetchDeployInfo last received; none after a close.
    mutable std::optional<kez::engine::ClusterRecord> m_deployInfo;
    std::unique_ptr<SFailover> m_failover;

    mutable std::mutex m_errorMutex;
    mutable DBERROR m_lastError;

    CNotifyHold m_notifyHold;
    CSink m_sink{*this};
};
