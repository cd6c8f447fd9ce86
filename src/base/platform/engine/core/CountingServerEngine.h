#pragma once

#include "base/platform/engine/core/CallCounters.h"
#include "base/platform/engineapi/ServerEngine.h"

#include <memory>

namespace kez::engine {

// An engine that counts every call made through it, by kind and outcome, into the counters of
// the engine it forwards to; the server's connector hands these out, so every session's calls
// are counted once, in the process that serves them.
class CountingServerEngine final : public IServerEngine
{
public:
    CountingServerEngine(std::shared_ptr<IServerEngine> inner, CallCounters& counters);

    IServerEngine& Inner() const noexcept { return *m_inner; }

    using IServerEngine::EnumObjects;
    using IServerEngine::WriteContent;

    const std::string& GetServerName() const override;
    std::uint16_t GetPort() const override;
    DBVERSION GetServerVersion() const override;
    int GetServerType() const override;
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
    bool SendCommand(SessionId session, const std::string& text, const std::string& module, const std::string& address,
                     int id, bool useGroups, DBERROR& error) override;
    bool SendSessionCommand(SessionId session, SessionId target, const std::string& text, DBERROR& error) override;
    bool AnswerCommand(SessionId session, std::uint64_t commandId, const std::string& answer, DBERROR& error) override;
    bool Shutdown(SessionId session, DBERROR& error) override;
    bool EmergencyShutdown(SessionId session, DBERROR& error) override;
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
    bool EnumByKeyword(SessionId session, std::int16_t keyword, const ObjectVisitor& visit, int& count,
                       DBERROR& error) override;
    bool EnumFolderLinks(SessionId session, const CUUID& uuid, const ObjectVisitor& visit, int& count,
                         DBERROR& error) override;
    bool ExecuteRql(SessionId session, std::string_view statement, RqlResult& result, DBERROR& error) override;
    bool DescribeRqlTable(SessionId session, const CUUID& tableOrColumn, CatalogueTable& table,
                          DBERROR& error) override;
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
    bool SetHold(SessionId session, const CUUID& file, EHold kind, bool take, DBERROR& error) override;
    bool Duplicate(SessionId session, const CUUID& source, const CUUID& uuid, const CUUID& target,
                   const std::string& name, CUUID& copy, DBERROR& error) override;
    bool ReplaceFile(SessionId session, const CUUID& source, const CUUID& target, DBERROR& error) override;
    bool ReplaceReference(SessionId session, const CUUID& file, const CUUID& replacement, const CUUID& original,
                          DBERROR& error) override;
    bool DeleteItems(SessionId session, const std::vector<CUUID>& uuids, const ContinueCheck& shouldContinue,
                     std::vector<DeleteFailure>& failures, int& deleted, DBERROR& error) override;
    bool CheckIntegrity(SessionId session, std::vector<std::string>& faults, DBERROR& error) override;
    bool SetRights(SessionId session, const CUUID& uuid, std::uint16_t rights, DBERROR& error) override;
    bool SetOwner(SessionId session, const CUUID& uuid, int owner, DBERROR& error) override;
    bool SetDate(SessionId session, const CUUID& uuid, int kind, std::int64_t value, DBERROR& error) override;
    bool AddLink(SessionId session, const CUUID& uuid, const CUUID& folder, const std::string& name,
                 DBERROR& error) override;
    bool CreateFileWithContent(SessionId session, const NewFileWithContent& file, CreatedFile& created,
                               DBERROR& error) override;
    bool Search(SessionId session, const SearchFilter& filter, const ObjectVisitor& visit, int& count,
                DBERROR& error) override;
    bool GetChecksum(SessionId session, const CUUID& file, CCRC64& checksum, DBERROR& error) override;
    bool NextDuplicate(SessionId session, const CCRC64& checksum, int type, const CUUID& exclude, CUUID& cursor,
                       bool& found, DBERROR& error) override;
    bool RestoreFile(SessionId session, const CUUID& file, DBERROR& error) override;
    bool GetMonitoringData(SessionId session, MonitoringRecord& data, DBERROR& error) override;
    bool GetCallCounters(SessionId session, SessionId target, std::vector<CallCounterRecord>& counters,
                         DBERROR& error) override;
    bool NextDuplicateChecksum(SessionId session, int type, CCRC64& checksum, bool& found, DBERROR& error) override;
    bool SetDiskLimit(SessionId session, std::int64_t megabytes, DBERROR& error) override;
    bool GetClusterState(SessionId session, ClusterRecord& state, DBERROR& error) override;
    bool GetObjectTotals(SessionId session, int type, ObjectTotalsRecord& totals, DBERROR& error) override;
    bool GetServerChecksum(SessionId session, int request, CCRC64& checksum, DBERROR& error) override;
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
    std::shared_ptr<IServerEngine> m_inner;
    CallCounters& m_counters;
};

} // namespace kez::engine
