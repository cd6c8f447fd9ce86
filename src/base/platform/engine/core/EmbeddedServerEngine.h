#pragma once

#include "base/platform/dbcommon/VQZTemplate.h"
#include "base/platform/engine/core/CallCounters.h"
#include "base/platform/engine/core/Directory.h"
#include "base/platform/engine/core/EngineJournal.h"
#include "base/platform/engine/core/EngineSettings.h"
#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engine/core/FilePool.h"
#include "base/platform/engine/core/Notification.h"
#include "base/platform/engine/core/NotificationHub.h"
#include "base/platform/engine/core/NotificationLog.h"
#include "base/platform/engine/core/Rights.h"
#include "base/platform/engine/core/ServerKey.h"
#include "base/platform/engine/core/ServerStore.h"
#include "base/platform/engine/core/SessionManager.h"
#include "base/platform/engine/core/TaskRunner.h"
#include "base/platform/engine/exec/RqlExecutor.h"
#include "base/platform/engine/store/Catalogue.h"
#include "base/platform/engineapi/ServerEngine.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kez::engine {

// The server engine inside the console's process, over the server's database: a SQLite file in
// its folder or a schema of a PostgreSQL database (SServerStore). Several processes may have the
// same server open: they share the database, its session table and its notification log, and
// each runs a dispatcher and a heartbeat thread of its own.
class EmbeddedServerEngine final : public IServerEngine
{
public:
    // At or above every version the console compares with, so no adaptation to older servers
    // applies.
    static const DBVERSION& ServerVersion();
    static constexpr int kServerType = 1;
    static constexpr int kAdministratorId = 1;
    // What a user's sealed password is bound to.
    static std::string SealContext(int userId);

    // Makes the database and key file of a new server in folder (which must exist and be
    // empty): the RQL catalogue, the engine's tables, the groups "Administrators" (1) and
    // "Users" (2) and the user "Administrator" (1) with the given password. The database goes
    // where SServerStore::ForNewServer says: a SQLite file in folder, or a new schema named by
    // the store file written into folder. A failure leaves no schema behind.
    static bool CreateDatabase(const std::filesystem::path& folder, const std::string& serverName, std::uint16_t port,
                               const std::string& administratorPassword, const EngineSettings& settings,
                               DBERROR& error);
    static std::unique_ptr<EmbeddedServerEngine> Open(const std::filesystem::path& folder,
                                                      const EngineSettings& settings, DBERROR& error);

    ~EmbeddedServerEngine() override;
    EmbeddedServerEngine(const EmbeddedServerEngine&) = delete;
    EmbeddedServerEngine& operator=(const EmbeddedServerEngine&) = delete;

    const std::filesystem::path& GetFolder() const noexcept { return m_folder; }
    const Catalogue& GetCatalogue() const noexcept { return m_catalogue; }
    const std::string& GetHostName() const noexcept { return m_sessions.HostName(); }
    // What the connector's counting engines count the calls of this engine's sessions into.
    CallCounters& Counters() noexcept { return m_callCounters; }

    // Appends the entries to the journal as they are, in one transaction, for tests and
    // benchmarks of a large journal; for administrators only. Without row notifications: a
    // console sees them at its next read.
    bool AppendJournalEntries(SessionId session, const std::vector<EngineJournal::SEntry>& entries, DBERROR& error);

    const std::string& GetServerName() const override { return m_serverName; }
    std::uint16_t GetPort() const override { return m_port; }
    DBVERSION GetServerVersion() const override { return ServerVersion(); }
    int GetServerType() const override { return kServerType; }

    bool OpenSession(const SessionOpenRequest& request, SessionId& session, DBERROR& error) override;
    void CloseSession(SessionId session, bool endOnServer) override;
    bool Login(SessionId session, const std::string& userName, const std::string& password, UserRecord& user,
               DBERROR& error) override;
    bool Login(SessionId session, int userId, const std::string& password, UserRecord& user, DBERROR& error) override;
    bool Logout(SessionId session, DBERROR& error) override;
    bool IsSessionActive(SessionId session) const override;
    bool SetNotificationMask(SessionId session, std::uint32_t mask, DBERROR& error) override;
    bool SetSessionState(SessionId session, std::uint32_t state, DBERROR& error) override;
    bool SetAppInfo(SessionId session, const std::string& appName, const DBVERSION& appVersion,
                    const std::string& extraInfo, DBERROR& error) override;
    bool ListSessions(SessionId session, std::vector<SessionRecord>& sessions, DBERROR& error) override;
    bool DisconnectSession(SessionId session, SessionId target, DBERROR& error) override;
    bool GetSessionLimit(SessionId session, int& limit, DBERROR& error) override;
    bool SetSessionLimit(SessionId session, int limit, DBERROR& error) override;
    bool GetServerTimes(SessionId session, std::int64_t& startTime, std::int64_t& currentTime, DBERROR& error) override;
    bool SendMessage(SessionId session, const std::string& text, int userId, DBERROR& error) override;
    bool SendGroupMessage(SessionId session, const std::string& text, int groupId, DBERROR& error) override;
    // A notice of the server itself ("Server shutdown in progress!!!", ...) to every session whose
    // mask has the server-message bit, or only to those of a group. Only these carry the server
    // flag; no call made for a session can send one.
    bool SendServerMessage(const std::string& text, int groupId, DBERROR& error);
    bool SendCommand(SessionId session, const std::string& text, const std::string& module, const std::string& address,
                     int id, bool useGroups, DBERROR& error) override;
    bool SendSessionCommand(SessionId session, SessionId target, const std::string& text, DBERROR& error) override;
    bool AnswerCommand(SessionId session, std::uint64_t commandId, const std::string& answer, DBERROR& error) override;
    bool Shutdown(SessionId session, DBERROR& error) override;
    bool EmergencyShutdown(SessionId session, DBERROR& error) override;
    // On a server kept in PostgreSQL, the password of the entry's read-only role
    // (SServerStore::kReadOnlyPrefix) when the entry has one; never the engine's own.
    bool ReadDataStorePassword(SessionId session, std::string& password, DBERROR& error) override;
    void Subscribe(SessionId session, INotificationSink* sink) override;
    void Unsubscribe(SessionId session) override;

    bool GetUsers(SessionId session, std::vector<UserRecord>& users, DBERROR& error) override;
    bool GetUser(SessionId session, int id, UserRecord& user, DBERROR& error) override;
    bool FindUser(SessionId session, const std::string& name, UserRecord& user, DBERROR& error) override;
    bool AddUser(SessionId session, const UserRecord& user, const std::string& password, int& newId,
                 DBERROR& error) override;
    bool UpdateUser(SessionId session, const UserRecord& user, const std::string* password, DBERROR& error) override;
    bool DeleteUser(SessionId session, int id, DBERROR& error) override;
    bool SetUserPassword(SessionId session, int id, const std::string& newPassword, const std::string& currentPassword,
                         DBERROR& error) override;
    bool ReadUserPassword(SessionId session, int id, std::string& password, DBERROR& error) override;

    bool GetGroups(SessionId session, std::vector<GroupRecord>& groups, DBERROR& error) override;
    bool GetGroup(SessionId session, unsigned id, GroupRecord& group, DBERROR& error) override;
    bool AddGroup(SessionId session, const GroupRecord& group, unsigned& newId, DBERROR& error) override;
    bool UpdateGroup(SessionId session, const GroupRecord& group, DBERROR& error) override;
    bool DeleteGroup(SessionId session, unsigned id, DBERROR& error) override;

    bool GetKeywords(SessionId session, const std::string& pattern, std::vector<KeywordRecord>& keywords,
                     DBERROR& error) override;
    bool GetKeyword(SessionId session, std::int16_t id, KeywordRecord& keyword, DBERROR& error) override;
    bool FindKeyword(SessionId session, const std::string& name, KeywordRecord& keyword, DBERROR& error) override;
    bool AddKeyword(SessionId session, const std::string& name, std::int16_t& newId, DBERROR& error) override;
    bool RenameKeyword(SessionId session, std::int16_t id, const std::string& name, DBERROR& error) override;
    bool DeleteKeyword(SessionId session, std::int16_t id, DBERROR& error) override;

    bool GetObjectTypes(SessionId session, std::vector<ObjectTypeRecord>& types, DBERROR& error) override;
    bool WriteObjectType(SessionId session, const ObjectTypeRecord& type, DBERROR& error) override;
    bool DeleteObjectType(SessionId session, int id, DBERROR& error) override;

    bool GetObject(SessionId session, const CUUID& uuid, const CUUID& folder, ObjectRecord& object,
                   DBERROR& error) override;
    bool GetPath(SessionId session, const CUUID& uuid, std::string& path, DBERROR& error) override;
    bool FindChild(SessionId session, const CUUID& parent, const std::string& name, int mask, CUUID& uuid, bool& found,
                   DBERROR& error) override;
    bool ResolvePath(SessionId session, const std::string& path, int mask, CUUID& uuid, bool& found,
                     DBERROR& error) override;
    bool AddContainer(SessionId session, const CUUID& parent, const std::string& name, std::uint16_t type, CUUID& uuid,
                      DBERROR& error) override;
    bool AddContainerWithUuid(SessionId session, const CUUID& parent, const std::string& name, std::uint16_t type,
                              const CUUID& uuid, DBERROR& error) override;
    bool AddFiles(SessionId session, const CUUID& folder, const std::vector<NewFileRecord>& files,
                  std::vector<CUUID>& uuids, DBERROR& error) override;
    bool AddFilesFrom(SessionId session, const CUUID& folder, const NewFileSource& next, std::vector<CUUID>& uuids,
                      DBERROR& error) override;
    bool Rename(SessionId session, const CUUID& uuid, const std::string& name, DBERROR& error) override;
    bool RenameLink(SessionId session, const CUUID& folder, const CUUID& uuid, const std::string& name,
                    DBERROR& error) override;
    bool MoveContainer(SessionId session, const CUUID& uuid, const CUUID& target, DBERROR& error) override;
    bool MoveFile(SessionId session, const CUUID& uuid, const CUUID& source, const CUUID& target,
                  DBERROR& error) override;
    bool GetParent(SessionId session, const CUUID& uuid, CUUID& parent, DBERROR& error) override;
    bool HasSubContainer(SessionId session, const CUUID& parent, bool& has, DBERROR& error) override;
    bool CountFiles(SessionId session, const CUUID& folder, int typeFilter, int& count, DBERROR& error) override;
    bool Remove(SessionId session, const CUUID& uuid, const CUUID& folder, DBERROR& error) override;
    bool Kill(SessionId session, const CUUID& uuid, DBERROR& error) override;
    bool SetObjectKeywords(SessionId session, const CUUID& uuid, const std::vector<std::int16_t>& keywords,
                           DBERROR& error) override;
    bool GetObjectKeywords(SessionId session, const CUUID& uuid, std::vector<KeywordRecord>& keywords,
                           DBERROR& error) override;
    bool EnumTree(SessionId session, const EnumTreeQuery& query, const ObjectVisitor& visit, int& count,
                  DBERROR& error) override;
    bool EnumObjects(SessionId session, const std::vector<CUUID>& uuids, bool withIcons, const ObjectVisitor& visit,
                     int& count, DBERROR& error) override;
    using IServerEngine::EnumObjects;
    bool EnumByKeyword(SessionId session, std::int16_t keyword, const ObjectVisitor& visit, int& count,
                       DBERROR& error) override;
    bool EnumFolderLinks(SessionId session, const CUUID& uuid, const ObjectVisitor& visit, int& count,
                         DBERROR& error) override;

    bool ExecuteRql(SessionId session, std::string_view statement, RqlResult& result, DBERROR& error) override;
    bool DescribeRqlTable(SessionId session, const CUUID& tableOrColumn, CatalogueTable& table,
                          DBERROR& error) override;

    using IServerEngine::WriteContent;
    bool WriteContent(SessionId session, const CUUID& file, const ContentReader& reader,
                      const ContentWriteOptions& options, DBERROR& error) override;
    bool ReadContent(SessionId session, const CUUID& file, const ContentSink& sink, DBERROR& error) override;
    bool GetUnits(SessionId session, const CUUID& file, std::vector<UnitHeader>& units, DBERROR& error) override;
    bool ReadUnit(SessionId session, const CUUID& file, std::uint32_t unit, const ContentSink& sink,
                  DBERROR& error) override;
    bool ReadUnitBytes(SessionId session, const CUUID& file, std::uint32_t unit, std::uint64_t offset,
                       std::size_t maxBytes, std::vector<std::uint8_t>& bytes, DBERROR& error) override;
    bool WriteUnits(SessionId session, const CUUID& file, const std::vector<NewUnit>& units,
                    const std::optional<VersionTagRecord>& versionTag, const ContentWriteOptions& options,
                    DBERROR& error) override;
    bool ReadFileForCopy(SessionId session, const CUUID& file, std::uint64_t maxDataBytes, FileForCopy& copy,
                         DBERROR& error) override;
    bool GetVersionTag(SessionId session, const CUUID& file, std::optional<VersionTagRecord>& tag,
                       DBERROR& error) override;
    bool GetHistory(SessionId session, const CUUID& object, std::vector<HistoryRecord>& history,
                    DBERROR& error) override;
    bool GetPicture(SessionId session, const CUUID& file, PictureRecord::EKind kind,
                    std::optional<PictureRecord>& picture, DBERROR& error) override;
    bool SetPicture(SessionId session, const CUUID& file, PictureRecord::EKind kind,
                    const std::optional<PictureRecord>& picture, DBERROR& error) override;
    bool EnumReferences(SessionId session, const CUUID& uuid, const ObjectVisitor& visit, int& count,
                        DBERROR& error) override;
    bool EnumFileLinks(SessionId session, const CUUID& uuid, const ObjectVisitor& visit, int& count,
                       DBERROR& error) override;
    bool SetReferences(SessionId session, const CUUID& uuid, const std::vector<CUUID>& references,
                       DBERROR& error) override;
    bool SetRights(SessionId session, const CUUID& uuid, std::uint16_t rights, DBERROR& error) override;
    bool SetOwner(SessionId session, const CUUID& uuid, int owner, DBERROR& error) override;
    bool SetDate(SessionId session, const CUUID& uuid, int kind, std::int64_t value, DBERROR& error) override;
    bool AddLink(SessionId session, const CUUID& uuid, const CUUID& folder, const std::string& name,
                 DBERROR& error) override;
    bool CreateFileWithContent(SessionId session, const NewFileWithContent& file, CreatedFile& created,
                               DBERROR& error) override;
    bool Search(SessionId session, const SearchFilter& filter, const ObjectVisitor& visit, int& count,
                DBERROR& error) override;
    bool SetHold(SessionId session, const CUUID& file, EHold kind, bool take, DBERROR& error) override;
    bool Duplicate(SessionId session, const CUUID& source, const CUUID& uuid, const CUUID& target,
                   const std::string& name, CUUID& copy, DBERROR& error) override;
    bool ReplaceReference(SessionId session, const CUUID& file, const CUUID& replacement, const CUUID& original,
                          DBERROR& error) override;
    bool ReplaceFile(SessionId session, const CUUID& source, const CUUID& target, DBERROR& error) override;
    bool DeleteItems(SessionId session, const std::vector<CUUID>& uuids, const ContinueCheck& shouldContinue,
                     std::vector<DeleteFailure>& failures, int& deleted, DBERROR& error) override;
    bool CheckIntegrity(SessionId session, std::vector<std::string>& faults, DBERROR& error) override;
    bool GetChecksum(SessionId session, const CUUID& file, CCRC64& checksum, DBERROR& error) override;
    bool NextDuplicate(SessionId session, const CCRC64& checksum, int type, const CUUID& exclude, CUUID& cursor,
                       bool& found, DBERROR& error) override;
    bool RestoreFile(SessionId session, const CUUID& file, DBERROR& error) override;

    // The server's state (EmbeddedServerEngineStatus.cpp).
    bool GetMonitoringData(SessionId session, MonitoringRecord& data, DBERROR& error) override;
    bool GetCallCounters(SessionId session, SessionId target, std::vector<CallCounterRecord>& counters,
                         DBERROR& error) override;
    bool NextDuplicateChecksum(SessionId session, int type, CCRC64& checksum, bool& found, DBERROR& error) override;
    bool SetDiskLimit(SessionId session, std::int64_t megabytes, DBERROR& error) override;
    bool GetClusterState(SessionId session, ClusterRecord& state, DBERROR& error) override;
    bool GetObjectTotals(SessionId session, int type, ObjectTotalsRecord& totals, DBERROR& error) override;
    bool GetServerChecksum(SessionId session, int request, CCRC64& checksum, DBERROR& error) override;

    // Add-ons (EmbeddedServerEngineAddons.cpp).
    bool GetAddons(SessionId session, const CUUID& object, std::string& addonsXml, DBERROR& error) override;
    bool UpdateAddons(SessionId session, const CUUID& object, const std::string& addonsXml, DBERROR& error) override;
    bool AddAddonTemplate(SessionId session, const std::string& templateXml, std::string& stored,
                          DBERROR& error) override;
    bool UpdateAddonTemplate(SessionId session, const std::string& templateXml, DBERROR& error) override;
    bool RemoveAddonTemplate(SessionId session, const CUUID& id, DBERROR& error) override;
    bool UpdateAddonGroups(SessionId session, const std::vector<CVQZTemplateGroup>& groups, DBERROR& error) override;
    bool GetAddonAssignments(SessionId session, const CUUID& templateId, std::uint32_t& count,
                             std::vector<CUUID>* objects, DBERROR& error) override;

private:
    // AddContainer, with the UUID kept unless it is null.
    bool MakeContainer(SessionId session, const CUUID& parent, const std::string& name, std::uint16_t type,
                       const CUUID& kept, CUUID& uuid, DBERROR& error);
    using Notes = std::vector<Notification>;
    using WriteBody = std::function<bool(ITransaction&, Notes&, StoreError&, DBERROR&)>;
    using ReadBody = std::function<bool(ITransaction&, StoreError&, DBERROR&)>;
    using AuthorizedBody = std::function<bool(ITransaction&, const Rights::Caller&, Notes&, StoreError&, DBERROR&)>;
    using ObjectBody =
        std::function<bool(ITransaction&, Notes&, Rights::Caller&, const FilePool::SAccess&, StoreError&, DBERROR&)>;

    // store: open, the store the server's folder names.
    EmbeddedServerEngine(const std::filesystem::path& folder, const EngineSettings& settings,
                         std::unique_ptr<IRelationalStore> store, SServerStore described);

    // CreateDatabase's filling of the new, open store.
    static bool FillNewDatabase(IRelationalStore& store, const std::filesystem::path& folder,
                                const std::string& serverName, std::uint16_t port,
                                const std::string& administratorPassword, const EngineSettings& settings,
                                const SServerStore& described, DBERROR& error);
    bool Load(DBERROR& error);
    // Lets the read-only role of the store's entry read the schema but no secret.
    bool GrantReadOnlyRole(StoreError& storeError);
    // The system tables a server made before them lacks, added and read into m_catalogue.
    bool AddMissingTables(StoreError& storeError);
    // The session must be open and not lost.
    bool CheckActive(SessionId session, DBERROR& error) const;
    // The caller as the directory has it now, inside the transaction of the call.
    bool ResolveCaller(ITransaction& transaction, SessionId session, Rights::Caller& caller, StoreError& storeError,
                       DBERROR& error) const;
    // ResolveCaller, and the caller's rights must allow the operation.
    bool Authorize(ITransaction& transaction, SessionId session, Rights::EOperation operation, Rights::Caller& caller,
                   StoreError& storeError, DBERROR& error) const;
    // Copies the stored content of file ids[0] to file ids[1]: its chunks, units with their
    // attributes, version tag and pictures; ids[1] gets the size and checksum of what it holds.
    bool CopyContentRows(ITransaction& transaction, const std::vector<StoreValue>& ids, StoreError& storeError) const;
    // The size and checksum of file ids[1] computed from its stored bytes, or those of ids[0]
    // when it has no content stored or its bytes do not make up its units.
    bool TakeCopiedSums(ITransaction& transaction, const std::vector<StoreValue>& ids, StoreError& storeError) const;
    // ResolveCaller, and the session must be logged in.
    bool ResolveLoggedIn(ITransaction& transaction, SessionId session, Rights::Caller& caller, StoreError& storeError,
                         DBERROR& error) const;
    // Inside a file-pool write: the caller, logged in, and the access record of uuid, which the
    // caller may change; containerOnly refuses a file.
    bool ResolveWriter(ITransaction& transaction, SessionId session, const CUUID& uuid, bool containerOnly,
                       Rights::Caller& caller, FilePool::SAccess& access, StoreError& storeError, DBERROR& error) const;
    // AddFilesFrom in a transaction of kind.
    bool StoreNewFiles(SessionId session, const CUUID& folder, const NewFileSource& next, ETransactionKind kind,
                       std::vector<CUUID>& uuids, DBERROR& error);
    // One write transaction: body, then its notifications, committed together.
    bool Write(SessionId session, DBERROR& error, const WriteBody& body);
    // Write in a transaction of kind (write or bulkWrite).
    bool Write(SessionId session, DBERROR& error, ETransactionKind kind, const WriteBody& body);
    // Write, with body run only when the caller, as the directory has it inside the
    // transaction, may do operation; the second form chooses the operation by the caller.
    bool AuthorizedWrite(SessionId session, Rights::EOperation operation, DBERROR& error, const AuthorizedBody& body);
    bool AuthorizedWrite(SessionId session, const std::function<Rights::EOperation(const Rights::Caller&)>& operation,
                         DBERROR& error, const AuthorizedBody& body);
    // Write, with body run only when ResolveWriter lets the caller change uuid; body gets the
    // caller and the access record of uuid.
    bool WriteObject(SessionId session, const CUUID& uuid, DBERROR& error, const ObjectBody& body);
    // WriteObject on a folder or project, in a transaction of kind.
    bool WriteContainer(SessionId session, const CUUID& folder, DBERROR& error, const ObjectBody& body,
                        ETransactionKind kind = ETransactionKind::write);
    // Both: ResolveWriter with containerOnly, then body.
    bool WriteResolved(SessionId session, const CUUID& uuid, bool containerOnly, ETransactionKind kind, DBERROR& error,
                       const ObjectBody& body);
    bool Read(SessionId session, DBERROR& error, const ReadBody& body);
    // Read, with body run only when the session is logged in.
    bool ReadLoggedIn(SessionId session, DBERROR& error, const ReadBody& body);
    // requested: the user as the caller named it, for the journal.
    bool LoginAs(SessionId session, const std::string& requested,
                 const std::function<bool(ITransaction&, std::optional<UserRecord>&, StoreError&)>& lookup,
                 const std::string& password, UserRecord& user, DBERROR& error);
    // CheckIntegrity's reading.
    bool ReadIntegrityFaults(SessionId session, std::vector<std::string>& faults, DBERROR& error);
    struct SStoredContent
    {
        std::uint64_t size = 0;
        CCRC64 checksum;
    };
    // Adds a fault for each file whose stored content does not give its size and checksum.
    bool CheckStoredContent(ITransaction& transaction, std::vector<std::string>& faults, StoreError& storeError) const;
    // A refused login's entry, in a transaction of its own.
    void JournalRefusedLogin(SessionId session, const std::string& name, const char* reason);
    // The check hash and the sealed copy of a new password for user id.
    bool MakeSecrets(int id, const std::string& password, Directory::SUserSecrets& secrets, DBERROR& error) const;
    // Opens a user's sealed password copy; false when it was altered or sealed under another key.
    bool OpenSealed(const Directory::SUserSecrets& secrets, int id, std::string& plain) const;
    // Adds a fault for each user whose sealed password copy does not open under the server's key.
    bool CheckSealedCopies(ITransaction& transaction, std::vector<std::string>& faults, StoreError& storeError) const;
    bool CheckPassword(ITransaction& transaction, int id, const std::string& password, bool& matches,
                       StoreError& storeError, DBERROR& error) const;

    // Writes a message to the log: the checks of the addressee, then the entry, in one transaction.
    bool PostMessage(SessionId session, const std::string& text, int kind, int id, bool fromServer, DBERROR& error);
    bool IsAddressed(SessionId session, const Notification& message);
    // The name of the caller who sends a message or command; fails with failureText when the
    // caller is no user any more.
    bool ReadSenderName(ITransaction& transaction, const Rights::Caller& caller, const char* failureText,
                        std::string& name, StoreError& storeError, DBERROR& failure) const;
    // Writes one command entry for each target, from the session's logged-in user.
    bool PostCommands(SessionId session, const std::string& text, const std::vector<SessionId>& targets,
                      DBERROR& error);
    bool PostCommandAnswer(SessionId answering, const Notification& command, const std::string& answer, DBERROR& error);
    // The notice and the shutdown entry that end every session of the server, in every process;
    // origin is the session that shuts it down, 0 for the server itself.
    bool AppendShutdown(ITransaction& transaction, Notes& notes, SessionId origin, StoreError& storeError) const;
    // The server's own tasks that the task runner runs.
    void AddTaskHandlers();
    // Ends this process's sessions that a shutdown entry covers.
    void EndSessionsForShutdown(const Notification& shutdown);

    // The unit table of a file as GetUnits reports it, with the bytes of its version unit.
    struct SUnitTable
    {
        std::vector<UnitHeader> units;
        std::size_t dataUnits = 0;
        std::optional<VersionTagRecord> tag;
        std::vector<std::uint8_t> versionBytes;
    };
    bool ReadUnitTable(ITransaction& transaction, const CUUID& file, SUnitTable& table, StoreError& storeError,
                       DBERROR& failure) const;
    // The version tag a content write of the session gives a file.
    bool SessionVersionTag(ITransaction& transaction, SessionId session, VersionTagRecord& tag,
                           StoreError& storeError) const;
    struct SStoredUnits
    {
        std::uint64_t size = 0;
        CCRC64 checksum;
        std::string originalChecksum;
    };
    // Replaces the data units of a file by units.
    bool StoreUnits(ITransaction& transaction, const CUUID& file, const std::vector<NewUnit>& units,
                    bool originalFromContent, SStoredUnits& stored, StoreError& storeError, DBERROR& failure) const;
    // Calls visit for each of records in turn, counting the calls; false once visit stopped.
    static bool VisitRecords(const std::vector<ObjectRecord>& records, const ObjectVisitor& visit, int& count);
    // The objects uuid references (referenced) or that reference it.
    bool EnumRelated(SessionId session, const CUUID& uuid, bool referenced, const ObjectVisitor& visit, int& count,
                     DBERROR& error);
    // Replaces the references of uuid; a missing object goes to missing, or without it fails.
    bool WriteReferences(ITransaction& transaction, const CUUID& uuid, const std::vector<CUUID>& references,
                         std::vector<CUUID>* missing, StoreError& storeError, DBERROR& failure) const;
    // A write of one attribute of an object the caller may write: body changes it and chooses
    // the notification kind; the history entry of change follows.
    using AttributeBody = std::function<bool(ITransaction&, bool container, int& kind, StoreError&, DBERROR&)>;
    bool WriteAttribute(SessionId session, const CUUID& uuid, std::uint32_t change, const AttributeBody& body,
                        DBERROR& error);

    // A template write of an administrator: the template read from templateXml (code: what reading
    // it answered), then body.
    using TemplateBody =
        std::function<bool(ITransaction&, const Rights::Caller&, CVQZTemplate&, Notes&, StoreError&, DBERROR&)>;
    bool WriteAddonTemplate(SessionId session, const std::string& templateXml, DBERROR& error,
                            const TemplateBody& body);

    static bool StoreFailure(const StoreError& storeError, DBERROR& error);
    // A text in the stored form is never taken for a password.
    static bool CheckPlainPassword(const std::string& password, int code, DBERROR& error);

    const std::filesystem::path m_folder;
    const EngineSettings m_settings;
    const SServerStore m_described;
    const std::unique_ptr<IRelationalStore> m_ownStore;
    IRelationalStore& m_store;
    Catalogue m_catalogue;
    EngineSql m_sql;
    Directory m_directory;
    NotificationLog m_log;
    ServerKey m_key;
    NotificationHub m_hub;
    SessionManager m_sessions;
    TaskRunner m_tasks;
    std::string m_serverName;
    std::uint16_t m_port = 0;
    std::atomic<std::int64_t> m_startTime{0};
    CallCounters m_callCounters;
    // Set by a shutdown; the next session opened starts the server again.
    std::atomic<bool> m_shutDown{false};
    // After m_store and m_catalogue, which it refers to.
    RqlExecutor m_rql{m_store, m_catalogue};
};

} // namespace kez::engine
