#pragma once

#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezrpc/RemoteChannel.h"
#include "base/platform/kezrpc/RpcRecords.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kez::rpc {

// A server of `qzserver serve`, reached over its endpoint's channel; the engine's calls as the
// embedded engine answers them, with the same errors. A visitor runs on the calling thread as
// batches arrive, may call the engine again, and cancels the stream when it answers false.
// Uploads (content, units, new files) are sent whole before the server writes them.
class RemoteServerEngine final : public engine::IServerEngine
{
public:
    using SessionId = engine::SessionId;
    // The engine's records; several of the protocol's messages in this namespace share their
    // names.
    using CatalogueTable = engine::CatalogueTable;
    using ContentReader = engine::ContentReader;
    using ContentSink = engine::ContentSink;
    using ContentWriteOptions = engine::ContentWriteOptions;
    using CreatedFile = engine::CreatedFile;
    using EnumTreeQuery = engine::EnumTreeQuery;
    using GroupRecord = engine::GroupRecord;
    using HistoryRecord = engine::HistoryRecord;
    using INotificationSink = engine::INotificationSink;
    using KeywordRecord = engine::KeywordRecord;
    using NewFileRecord = engine::NewFileRecord;
    using NewFileWithContent = engine::NewFileWithContent;
    using NewUnit = engine::NewUnit;
    using ObjectRecord = engine::ObjectRecord;
    using ObjectTypeRecord = engine::ObjectTypeRecord;
    using PictureRecord = engine::PictureRecord;
    using RqlResult = engine::RqlResult;
    using SearchFilter = engine::SearchFilter;
    using SessionOpenRequest = engine::SessionOpenRequest;
    using SessionRecord = engine::SessionRecord;
    using UnitHeader = engine::UnitHeader;
    using UserRecord = engine::UserRecord;
    using VersionTagRecord = engine::VersionTagRecord;

    // One engine per endpoint and server in a process, shared by every session that opens it.
    // Fails with errNamingServiceUnreachable when the endpoint does not answer and with
    // errCantOpenRead for an unknown server or a port other than the server's.
    // A deadline before the open time-out's end waits less for the endpoint. home, when given,
    // is the naming service's own serve and endpoint another one: a main server (type 2, a
    // server whose serve names other serves of it) is then the replication server (type 3),
    // with home as its partner.
    static bool Connect(const SEndpoint& endpoint, const std::string& serverName, std::uint16_t port,
                        std::shared_ptr<engine::IServerEngine>& engine, DBERROR& error,
                        std::chrono::system_clock::time_point deadline = {}, const SEndpoint* home = nullptr);

    // The server's other serves (host and port) as its serve told them when it was opened.
    const std::vector<std::pair<std::string, std::uint16_t>>& FailoverPeers() const noexcept { return m_peers; }
    // Whether the connection to the serve was lost: every session of it is gone.
    bool IsConnectionLost() const { return m_channel->IsLost(); }

    ~RemoteServerEngine() override;

    const std::string& GetServerName() const override { return m_name; }
    std::uint16_t GetPort() const override { return m_port; }
    DBVERSION GetServerVersion() const override { return m_version; }
    int GetServerType() const override { return m_type; }

    using engine::IServerEngine::EnumObjects;
    using engine::IServerEngine::WriteContent;

    // Sessions, messages and commands (RemoteServerEngine.cpp).
    bool OpenSession(const engine::SessionOpenRequest& request, SessionId& session, DBERROR& error) override;
    void CloseSession(SessionId session, bool endOnServer) override;
    bool Login(SessionId session, const std::string& userName, const std::string& password, engine::UserRecord& user,
               DBERROR& error) override;
    bool Login(SessionId session, int userId, const std::string& password, engine::UserRecord& user,
               DBERROR& error) override;
    bool Logout(SessionId session, DBERROR& error) override;
    bool IsSessionActive(SessionId session) const override;
    bool SetNotificationMask(SessionId session, std::uint32_t mask, DBERROR& error) override;
    bool SetSessionState(SessionId session, std::uint32_t state, DBERROR& error) override;
    bool SetAppInfo(SessionId session, const std::string& appName, const DBVERSION& appVersion,
                    const std::string& extraInfo, DBERROR& error) override;
    bool ListSessions(SessionId session, std::vector<engine::SessionRecord>& sessions, DBERROR& error) override;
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
    void Subscribe(SessionId session, engine::INotificationSink* sink) override;
    void Unsubscribe(SessionId session) override;

    // Users, groups, keywords and object types (RemoteServerEngineDirectory.cpp).
    bool GetUsers(SessionId session, std::vector<engine::UserRecord>& users, DBERROR& error) override;
    bool GetUser(SessionId session, int id, engine::UserRecord& user, DBERROR& error) override;
    bool FindUser(SessionId session, const std::string& name, engine::UserRecord& user, DBERROR& error) override;
    bool AddUser(SessionId session, const engine::UserRecord& user, const std::string& password, int& newId,
                 DBERROR& error) override;
    bool UpdateUser(SessionId session, const engine::UserRecord& user, const std::string* password,
                    DBERROR& error) override;
    bool DeleteUser(SessionId session, int id, DBERROR& error) override;
    bool SetUserPassword(SessionId session, int id, const std::string& newPassword, const std::string& currentPassword,
                         DBERROR& error) override;
    bool ReadUserPassword(SessionId session, int id, std::string& password, DBERROR& error) override;
    bool GetGroups(SessionId session, std::vector<engine::GroupRecord>& groups, DBERROR& error) override;
    bool GetGroup(SessionId session, unsigned id, engine::GroupRecord& group, DBERROR& error) override;
    bool AddGroup(SessionId session, const engine::GroupRecord& group, unsigned& newId, DBERROR& error) override;
    bool UpdateGroup(SessionId session, const engine::GroupRecord& group, DBERROR& error) override;
    bool DeleteGroup(SessionId session, unsigned id, DBERROR& error) override;
    bool GetKeywords(SessionId session, const std::string& pattern, std::vector<engine::KeywordRecord>& keywords,
                     DBERROR& error) override;
    bool GetKeyword(SessionId session, std::int16_t id, engine::KeywordRecord& keyword, DBERROR& error) override;
    bool GetObjectKeywords(SessionId session, const CUUID& uuid, std::vector<engine::KeywordRecord>& keywords,
                           DBERROR& error) override;
    bool FindKeyword(SessionId session, const std::string& name, engine::KeywordRecord& keyword,
                     DBERROR& error) override;
    bool AddKeyword(SessionId session, const std::string& name, std::int16_t& newId, DBERROR& error) override;
    bool RenameKeyword(SessionId session, std::int16_t id, const std::string& name, DBERROR& error) override;
    bool DeleteKeyword(SessionId session, std::int16_t id, DBERROR& error) override;
    bool GetObjectTypes(SessionId session, std::vector<engine::ObjectTypeRecord>& types, DBERROR& error) override;
    bool WriteObjectType(SessionId session, const engine::ObjectTypeRecord& type, DBERROR& error) override;
    bool DeleteObjectType(SessionId session, int id, DBERROR& error) override;

    // The file pool's single calls (RemoteServerEnginePool.cpp).
    bool GetObject(SessionId session, const CUUID& uuid, const CUUID& folder, engine::ObjectRecord& object,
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
    bool AddFiles(SessionId session, const CUUID& folder, const std::vector<engine::NewFileRecord>& files,
                  std::vector<CUUID>& uuids, DBERROR& error) override;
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
    bool DescribeRqlTable(SessionId session, const CUUID& tableOrColumn, engine::CatalogueTable& table,
                          DBERROR& error) override;
    bool SetReferences(SessionId session, const CUUID& uuid, const std::vector<CUUID>& references,
                       DBERROR& error) override;
    bool SetHold(SessionId session, const CUUID& file, EHold kind, bool take, DBERROR& error) override;
    bool Duplicate(SessionId session, const CUUID& source, const CUUID& uuid, const CUUID& target,
                   const std::string& name, CUUID& copy, DBERROR& error) override;
    bool ReplaceReference(SessionId session, const CUUID& file, const CUUID& replacement, const CUUID& original,
                          DBERROR& error) override;
    bool CheckIntegrity(SessionId session, std::vector<std::string>& faults, DBERROR& error) override;
    bool GetChecksum(SessionId session, const CUUID& file, CCRC64& checksum, DBERROR& error) override;
    bool NextDuplicate(SessionId session, const CCRC64& checksum, int type, const CUUID& exclude, CUUID& cursor,
                       bool& found, DBERROR& error) override;
    bool RestoreFile(SessionId session, const CUUID& file, DBERROR& error) override;
    bool ReplaceFile(SessionId session, const CUUID& source, const CUUID& target, DBERROR& error) override;
    bool SetRights(SessionId session, const CUUID& uuid, std::uint16_t rights, DBERROR& error) override;
    bool SetOwner(SessionId session, const CUUID& uuid, int owner, DBERROR& error) override;
    bool SetDate(SessionId session, const CUUID& uuid, int kind, std::int64_t value, DBERROR& error) override;
    bool AddLink(SessionId session, const CUUID& uuid, const CUUID& folder, const std::string& name,
                 DBERROR& error) override;

    // Enumerations, the search, deletion and RQL (RemoteServerEngineStreams.cpp).
    bool EnumTree(SessionId session, const engine::EnumTreeQuery& query, const ObjectVisitor& visit, int& count,
                  DBERROR& error) override;
    bool EnumObjects(SessionId session, const std::vector<CUUID>& uuids, bool withIcons, const ObjectVisitor& visit,
                     int& count, DBERROR& error) override;
    bool EnumByKeyword(SessionId session, std::int16_t keyword, const ObjectVisitor& visit, int& count,
                       DBERROR& error) override;
    bool EnumFolderLinks(SessionId session, const CUUID& uuid, const ObjectVisitor& visit, int& count,
                         DBERROR& error) override;
    bool ExecuteRql(SessionId session, std::string_view statement, engine::RqlResult& result, DBERROR& error) override;
    bool EnumReferences(SessionId session, const CUUID& uuid, const ObjectVisitor& visit, int& count,
                        DBERROR& error) override;
    bool EnumFileLinks(SessionId session, const CUUID& uuid, const ObjectVisitor& visit, int& count,
                       DBERROR& error) override;
    bool DeleteItems(SessionId session, const std::vector<CUUID>& uuids, const ContinueCheck& shouldContinue,
                     std::vector<DeleteFailure>& failures, int& deleted, DBERROR& error) override;
    bool Search(SessionId session, const engine::SearchFilter& filter, const ObjectVisitor& visit, int& count,
                DBERROR& error) override;

    // Content (RemoteServerEngineContent.cpp).
    bool AddFilesFrom(SessionId session, const CUUID& folder, const NewFileSource& next, std::vector<CUUID>& uuids,
                      DBERROR& error) override;
    bool WriteContent(SessionId session, const CUUID& file, const engine::ContentReader& reader,
                      const engine::ContentWriteOptions& options, DBERROR& error) override;
    bool ReadContent(SessionId session, const CUUID& file, const engine::ContentSink& sink, DBERROR& error) override;
    bool GetUnits(SessionId session, const CUUID& file, std::vector<engine::UnitHeader>& units,
                  DBERROR& error) override;
    bool ReadUnit(SessionId session, const CUUID& file, std::uint32_t unit, const engine::ContentSink& sink,
                  DBERROR& error) override;
    bool ReadUnitBytes(SessionId session, const CUUID& file, std::uint32_t unit, std::uint64_t offset,
                       std::size_t maxBytes, std::vector<std::uint8_t>& bytes, DBERROR& error) override;
    bool WriteUnits(SessionId session, const CUUID& file, const std::vector<engine::NewUnit>& units,
                    const std::optional<engine::VersionTagRecord>& versionTag,
                    const engine::ContentWriteOptions& options, DBERROR& error) override;
    bool ReadFileForCopy(SessionId session, const CUUID& file, std::uint64_t maxDataBytes, FileForCopy& copy,
                         DBERROR& error) override;
    bool GetVersionTag(SessionId session, const CUUID& file, std::optional<engine::VersionTagRecord>& tag,
                       DBERROR& error) override;
    bool GetHistory(SessionId session, const CUUID& object, std::vector<engine::HistoryRecord>& history,
                    DBERROR& error) override;
    bool GetPicture(SessionId session, const CUUID& file, engine::PictureRecord::EKind kind,
                    std::optional<engine::PictureRecord>& picture, DBERROR& error) override;
    bool SetPicture(SessionId session, const CUUID& file, engine::PictureRecord::EKind kind,
                    const std::optional<engine::PictureRecord>& picture, DBERROR& error) override;
    bool CreateFileWithContent(SessionId session, const engine::NewFileWithContent& file, engine::CreatedFile& created,
                               DBERROR& error) override;

    // The server's state (RemoteServerEngineStatus.cpp).
    bool GetMonitoringData(SessionId session, engine::MonitoringRecord& data, DBERROR& error) override;
    bool SetDiskLimit(SessionId session, std::int64_t megabytes, DBERROR& error) override;
    bool GetClusterState(SessionId session, engine::ClusterRecord& state, DBERROR& error) override;
    bool GetObjectTotals(SessionId session, int type, engine::ObjectTotalsRecord& totals, DBERROR& error) override;
    bool GetServerChecksum(SessionId session, int request, CCRC64& checksum, DBERROR& error) override;
    bool GetCallCounters(SessionId session, SessionId target, std::vector<engine::CallCounterRecord>& counters,
                         DBERROR& error) override;
    bool NextDuplicateChecksum(SessionId session, int type, CCRC64& checksum, bool& found, DBERROR& error) override;

    // Add-ons (RemoteServerEngineAddons.cpp).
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
    RemoteServerEngine(std::shared_ptr<RemoteChannel> channel, std::string name, std::uint16_t port, DBVERSION version,
                       int type);

    // The handle of one of this engine's sessions; false, with errSessionNotActive, for a
    // session it does not know or one whose channel was lost.
    bool Handle(SessionId session, std::string& handle, DBERROR& error) const;
    // Ends a session the engine no longer lists: its events stop, and the server closes it.
    void Close(const std::string& handle, bool endOnServer) const;
    // The reply's result as the call's outcome.
    static bool Outcome(const Result& result, DBERROR& error);
    // False, with errInvalidArgument, for a request larger than the server takes.
    bool Fits(const google::protobuf::Message& request, DBERROR& error) const;
    // The bytes a request may have on the server: what it said, 1 MiB before it said anything.
    std::size_t RequestLimit() const;

    // A call that names its session: sets the request's handle, makes the call and answers the
    // reply's result.
    template <class Request, class Reply>
    bool Call(grpc::Status (Engine::Stub::*method)(grpc::ClientContext*, const Request&, Reply*), SessionId session,
              Request& request, Reply& reply, DBERROR& error) const
    {
        std::string handle;
        if (!Handle(session, handle, error))
            return false;
        request.set_session(std::move(handle));
        if (!Fits(request, error))
            return false;
        grpc::ClientContext context;
        m_channel->Prepare(context);
        const grpc::Status status = (m_channel->Stub().*method)(&context, request, &reply);
        if (!status.ok())
            return RemoteChannel::Failed(status, error);
        return Outcome(reply.result(), error);
    }

    // An enumeration: visits the objects of each batch as it arrives; a visitor's false cancels
    // the stream and ends the call well. count is the number of objects visited. With proceed,
    // each time the server asks (a search between its batches) proceed answers whether to go on.
    using ObjectStream = std::unique_ptr<grpc::ClientReader<ObjectBatch>>;
    bool ReadObjects(grpc::ClientContext& context, ObjectStream stream, const ObjectVisitor& visit, int& count,
                     DBERROR& error, const std::function<bool()>& proceed = {}) const;
    template <class Request>
    bool Enumerate(ObjectStream (Engine::Stub::*method)(grpc::ClientContext*, const Request&), SessionId session,
                   Request& request, const ObjectVisitor& visit, int& count, DBERROR& error,
                   const std::function<bool()>& proceed = {}) const
    {
        count = 0;
        std::string handle;
        if (!Handle(session, handle, error))
            return false;
        request.set_session(std::move(handle));
        if (!Fits(request, error))
            return false;
        grpc::ClientContext context;
        m_channel->Prepare(context);
        return ReadObjects(context, (m_channel->Stub().*method)(&context, request), visit, count, error, proceed);
    }

    // ReadContent and ReadUnit (with a unit): the chunks of a download to the sink.
    using DownloadMethod = std::unique_ptr<grpc::ClientReader<Chunk>> (Engine::Stub::*)(grpc::ClientContext*,
                                                                                        const ReadRequest&);
    bool Download(DownloadMethod method, SessionId session, const CUUID& file, std::optional<std::uint32_t> unit,
                  const ContentSink& sink, DBERROR& error) const;

    const std::shared_ptr<RemoteChannel> m_channel;
    const std::string m_name;
    const std::uint16_t m_port;
    const DBVERSION m_version;
    const int m_type;
    std::vector<std::pair<std::string, std::uint16_t>> m_peers;
    // The naming service's own serve (host and port) of a replication server; empty otherwise.
    std::pair<std::string, std::uint16_t> m_home;

    // What the server said it takes (OpenSession); 0 before it said.
    std::atomic<std::uint64_t> m_maxRequest{0};
    std::atomic<std::uint64_t> m_maxRql{0};

    mutable std::mutex m_mutex;
    std::map<SessionId, std::string> m_handles;
};

} // namespace kez::rpc
