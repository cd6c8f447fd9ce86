#pragma once

#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezrpc/RpcRecords.h"
#include "base/platform/kezrpc/ServeConfig.h"

#include "kez_engine.grpc.pb.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kez::rpc {

// The servers (name and port) of a naming service of this machine's naming root.
bool ListServersOf(std::string_view namingService, std::vector<std::pair<std::string, std::uint16_t>>& servers,
                   CVDBConstants::DBERROR& error);

// Serves engines over the protocol. A connection first attaches (its event stream); the
// sessions it opens are bound to that connection: a handle is 128 random bits, and a handle
// used on another connection, guessed or replayed, fails with errSessionNotActive. When the
// event stream ends (the client went, its channel broke, or it read its events too slowly),
// the connection's sessions end on the server with their logged-out notices. A connection
// (of TCP, one peer address and port) may attach limits.attaches event streams, and one
// address limits.addressAttaches; its sessions, streams, queued events and spooled uploads are
// counted over all of its event streams. An event stream holds no thread while it waits for
// events (it is served by gRPC's callback API; every other call is synchronous). The engine's
// own rules hold for every call: the service only passes calls on, for the session a handle
// names, and fills in what the client must not claim (its address).
class EngineService final : public Engine::WithCallbackMethod_Attach<Engine::Service>
{
public:
    using DBERROR = CVDBConstants::DBERROR;
    using Opener = std::function<bool(const std::string& server, std::uint16_t port,
                                      std::shared_ptr<engine::IServerEngine>& engine, DBERROR& error)>;
    using Lister = std::function<bool(std::vector<std::pair<std::string, std::uint16_t>>& servers, DBERROR& error)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    struct SOptions
    {
        // Opens a server by name and port; by default one of this process's default naming
        // service (ServerConnector).
        Opener open;
        // Lists the servers served; by default those of the default naming service.
        Lister list;
        // Events, and their bytes, a connection may have queued before its event stream is cut
        // off (one event always fits into an empty queue).
        std::size_t maxQueuedEvents = 65536;
        std::uint64_t maxQueuedBytes = std::uint64_t{16} << 20;
        // The other serves of a server, in the order its clients try them once this one is lost
        // (OpenServer's answer tells them, and gives a server that has any as the main server,
        // type 2); none by default, and none for a server whose data this process alone holds.
        std::function<std::vector<std::pair<std::string, std::uint16_t>>(const std::string& server)> failoverPeers;
        // Where uploads are spooled (a private folder is made in it) and how large one may be.
        std::filesystem::path spoolFolder;
        std::uint64_t maxUploadBytes = std::uint64_t{8} << 30;
        // Bytes the uploads of one connection may hold spooled at once.
        std::uint64_t maxConnectionSpoolBytes = std::uint64_t{8} << 30;
        // Records served per message of an enumeration.
        std::size_t batch = 2048;
        // Login throttling and the bounds of requests, sessions and streams.
        SServiceLimits limits;
        // The time of login throttling; the steady clock by default.
        Clock clock;
        // Addresses whose failed logins are remembered at most; the oldest that are not locked
        // out are forgotten first. While every one remembered is locked out (or has a login
        // under way), the logins of an address not remembered are refused as throttled.
        std::size_t maxLoginAddresses = 4096;
        // One line per connection, login, refusal and lost connection; never a password or a
        // handle. Empty for none.
        std::function<void(const std::string& line)> log;
        // Called where a call reaches a point tests wait for, on the call's thread:
        // "add-files" once AddFilesFrom's write holds its first file. Empty for none.
        std::function<void(std::string_view point)> trace;
    };

    // A version the service speaks; OpenSession of another fails.
    static constexpr std::uint32_t kProtocolVersion = 1;
    // Every call after Attach names its connection's link in this metadata entry.
    static constexpr const char* kLinkMetadata = "kez-link-bin";

    explicit EngineService(SOptions options);
    ~EngineService() override;
    EngineService(const EngineService&) = delete;
    EngineService& operator=(const EngineService&) = delete;

    // Ends every connection: its event stream ends and its sessions end on the server. The
    // service answers nothing afterwards.
    void Shutdown();
    // Ends every connection that holds a session of the server, as Shutdown ends them all: its
    // clients then go to another serve of it. why is logged.
    void EndConnectionsOf(const std::string& server, const char* why);
    // Connections attached now (for tests and the log).
    std::size_t ConnectionCount() const;

    // The address of a peer as gRPC names it ("ipv4:10.0.0.5:41234", "ipv6:[::1]:5",
    // "unix:..."), without its port; "127.0.0.1" for a local socket.
    static std::string PeerAddress(const std::string& peer);

    // The connection's event stream: its first event names its link, the others are those of
    // its sessions. It ends when the client goes, when the connection's events are not read in
    // time (RESOURCE_EXHAUSTED) and when the service ends the connection.
    grpc::ServerWriteReactor<Event>* Attach(grpc::CallbackServerContext* context,
                                            const AttachRequest* request) override;
    grpc::Status ListServers(grpc::ServerContext* context, const ListServersRequest* request,
                             ListServersReply* reply) override;
    grpc::Status OpenServer(grpc::ServerContext* context, const OpenServerRequest* request,
                            OpenServerReply* reply) override;

    // Sessions, messages and commands (EngineService.cpp).
    grpc::Status OpenSession(grpc::ServerContext* context, const OpenSessionRequest* request,
                             OpenSessionReply* reply) override;
    grpc::Status CloseSession(grpc::ServerContext* context, const CloseSessionRequest* request,
                              ResultReply* reply) override;
    grpc::Status Login(grpc::ServerContext* context, const LoginRequest* request, UserReply* reply) override;
    grpc::Status Logout(grpc::ServerContext* context, const SessionRequest* request, ResultReply* reply) override;
    grpc::Status IsSessionActive(grpc::ServerContext* context, const SessionRequest* request,
                                 BoolReply* reply) override;
    grpc::Status SetNotificationMask(grpc::ServerContext* context, const UInt32Request* request,
                                     ResultReply* reply) override;
    grpc::Status SetSessionState(grpc::ServerContext* context, const UInt32Request* request,
                                 ResultReply* reply) override;
    grpc::Status SetAppInfo(grpc::ServerContext* context, const AppInfoRequest* request, ResultReply* reply) override;
    grpc::Status ListSessions(grpc::ServerContext* context, const SessionRequest* request,
                              SessionsReply* reply) override;
    grpc::Status DisconnectSession(grpc::ServerContext* context, const TargetSessionRequest* request,
                                   ResultReply* reply) override;
    grpc::Status GetSessionLimit(grpc::ServerContext* context, const SessionRequest* request,
                                 Int32Reply* reply) override;
    grpc::Status SetSessionLimit(grpc::ServerContext* context, const Int32Request* request,
                                 ResultReply* reply) override;
    grpc::Status GetServerTimes(grpc::ServerContext* context, const SessionRequest* request,
                                ServerTimesReply* reply) override;
    grpc::Status SendMessage(grpc::ServerContext* context, const SendMessageRequest* request,
                             ResultReply* reply) override;
    grpc::Status SendGroupMessage(grpc::ServerContext* context, const SendMessageRequest* request,
                                  ResultReply* reply) override;
    grpc::Status SendCommand(grpc::ServerContext* context, const SendCommandRequest* request,
                             ResultReply* reply) override;
    grpc::Status SendSessionCommand(grpc::ServerContext* context, const TargetSessionRequest* request,
                                    ResultReply* reply) override;
    grpc::Status AnswerCommand(grpc::ServerContext* context, const AnswerCommandRequest* request,
                               ResultReply* reply) override;
    grpc::Status Shutdown(grpc::ServerContext* context, const SessionRequest* request, ResultReply* reply) override;
    // The caller, with the rights Shutdown asks, ends this serve's connections that hold
    // sessions of its server, its own among them; the other serves and the data go on.
    grpc::Status EmergencyShutdown(grpc::ServerContext* context, const SessionRequest* request,
                                   ResultReply* reply) override;
    grpc::Status ReadDataStorePassword(grpc::ServerContext* context, const SessionRequest* request,
                                       TextReply* reply) override;
    grpc::Status Subscribe(grpc::ServerContext* context, const SubscribeRequest* request, ResultReply* reply) override;

    // Users, groups, keywords and object types (EngineServiceDirectory.cpp).
    grpc::Status GetUsers(grpc::ServerContext* context, const SessionRequest* request, UsersReply* reply) override;
    grpc::Status GetUser(grpc::ServerContext* context, const Int32Request* request, UserReply* reply) override;
    grpc::Status FindUser(grpc::ServerContext* context, const TextRequest* request, UserReply* reply) override;
    grpc::Status AddUser(grpc::ServerContext* context, const AddUserRequest* request, Int32Reply* reply) override;
    grpc::Status UpdateUser(grpc::ServerContext* context, const UpdateUserRequest* request,
                            ResultReply* reply) override;
    grpc::Status DeleteUser(grpc::ServerContext* context, const Int32Request* request, ResultReply* reply) override;
    grpc::Status SetUserPassword(grpc::ServerContext* context, const SetUserPasswordRequest* request,
                                 ResultReply* reply) override;
    grpc::Status ReadUserPassword(grpc::ServerContext* context, const Int32Request* request, TextReply* reply) override;
    grpc::Status GetGroups(grpc::ServerContext* context, const SessionRequest* request, GroupsReply* reply) override;
    grpc::Status GetGroup(grpc::ServerContext* context, const Int32Request* request, GroupReply* reply) override;
    grpc::Status AddGroup(grpc::ServerContext* context, const GroupRequest* request, Int32Reply* reply) override;
    grpc::Status UpdateGroup(grpc::ServerContext* context, const GroupRequest* request, ResultReply* reply) override;
    grpc::Status DeleteGroup(grpc::ServerContext* context, const Int32Request* request, ResultReply* reply) override;
    grpc::Status GetKeywords(grpc::ServerContext* context, const TextRequest* request, KeywordsReply* reply) override;
    grpc::Status GetKeyword(grpc::ServerContext* context, const Int32Request* request, KeywordReply* reply) override;
    grpc::Status GetObjectKeywords(grpc::ServerContext* context, const ObjectRequest* request,
                                   KeywordsReply* reply) override;
    grpc::Status FindKeyword(grpc::ServerContext* context, const TextRequest* request, KeywordReply* reply) override;
    grpc::Status AddKeyword(grpc::ServerContext* context, const TextRequest* request, Int32Reply* reply) override;
    grpc::Status RenameKeyword(grpc::ServerContext* context, const KeywordRequest* request,
                               ResultReply* reply) override;
    grpc::Status DeleteKeyword(grpc::ServerContext* context, const Int32Request* request, ResultReply* reply) override;
    grpc::Status GetObjectTypes(grpc::ServerContext* context, const SessionRequest* request,
                                ObjectTypesReply* reply) override;
    grpc::Status WriteObjectType(grpc::ServerContext* context, const ObjectTypeRequest* request,
                                 ResultReply* reply) override;
    grpc::Status DeleteObjectType(grpc::ServerContext* context, const Int32Request* request,
                                  ResultReply* reply) override;

    // The file pool's single calls (EngineServicePool.cpp).
    grpc::Status GetObject(grpc::ServerContext* context, const ObjectRequest* request, ObjectReply* reply) override;
    grpc::Status GetPath(grpc::ServerContext* context, const ObjectRequest* request, TextReply* reply) override;
    grpc::Status FindChild(grpc::ServerContext* context, const ObjectRequest* request, UuidReply* reply) override;
    grpc::Status ResolvePath(grpc::ServerContext* context, const ObjectRequest* request, UuidReply* reply) override;
    grpc::Status AddContainer(grpc::ServerContext* context, const ObjectRequest* request, UuidReply* reply) override;
    grpc::Status AddFiles(grpc::ServerContext* context, const AddFilesRequest* request, UuidsReply* reply) override;
    grpc::Status Rename(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply) override;
    grpc::Status RenameLink(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply) override;
    grpc::Status MoveContainer(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply) override;
    grpc::Status MoveFile(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply) override;
    grpc::Status GetParent(grpc::ServerContext* context, const ObjectRequest* request, UuidReply* reply) override;
    grpc::Status HasSubContainer(grpc::ServerContext* context, const ObjectRequest* request, BoolReply* reply) override;
    grpc::Status CountFiles(grpc::ServerContext* context, const ObjectRequest* request, Int32Reply* reply) override;
    grpc::Status Remove(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply) override;
    grpc::Status Kill(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply) override;
    grpc::Status SetObjectKeywords(grpc::ServerContext* context, const UuidListRequest* request,
                                   ResultReply* reply) override;
    grpc::Status SetReferences(grpc::ServerContext* context, const UuidListRequest* request,
                               ResultReply* reply) override;
    grpc::Status SetHold(grpc::ServerContext* context, const HoldRequest* request, ResultReply* reply) override;
    grpc::Status Duplicate(grpc::ServerContext* context, const DuplicateRequest* request, UuidReply* reply) override;
    grpc::Status ReplaceReference(grpc::ServerContext* context, const ReplaceReferenceRequest* request,
                                  ResultReply* reply) override;
    grpc::Status CheckIntegrity(grpc::ServerContext* context, const SessionRequest* request,
                                LinesReply* reply) override;
    grpc::Status SetRights(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply) override;
    grpc::Status SetOwner(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply) override;
    grpc::Status SetDate(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply) override;
    grpc::Status AddLink(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply) override;
    grpc::Status DescribeRqlTable(grpc::ServerContext* context, const ObjectRequest* request,
                                  DescribeTableReply* reply) override;
    grpc::Status GetChecksum(grpc::ServerContext* context, const ObjectRequest* request, ChecksumReply* reply) override;
    grpc::Status NextDuplicate(grpc::ServerContext* context, const NextDuplicateRequest* request,
                               UuidReply* reply) override;
    grpc::Status RestoreFile(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply) override;
    grpc::Status ReplaceFile(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply) override;

    // Enumerations, the search, deletion and RQL: the streams (EngineServiceStreams.cpp).
    grpc::Status EnumTree(grpc::ServerContext* context, const EnumTreeRequest* request,
                          grpc::ServerWriter<ObjectBatch>* writer) override;
    grpc::Status EnumObjects(grpc::ServerContext* context, const UuidListRequest* request,
                             grpc::ServerWriter<ObjectBatch>* writer) override;
    grpc::Status EnumByKeyword(grpc::ServerContext* context, const ObjectRequest* request,
                               grpc::ServerWriter<ObjectBatch>* writer) override;
    grpc::Status EnumFolderLinks(grpc::ServerContext* context, const ObjectRequest* request,
                                 grpc::ServerWriter<ObjectBatch>* writer) override;
    grpc::Status EnumReferences(grpc::ServerContext* context, const ObjectRequest* request,
                                grpc::ServerWriter<ObjectBatch>* writer) override;
    grpc::Status EnumFileLinks(grpc::ServerContext* context, const ObjectRequest* request,
                               grpc::ServerWriter<ObjectBatch>* writer) override;
    grpc::Status Search(grpc::ServerContext* context, const SearchRequest* request,
                        grpc::ServerWriter<ObjectBatch>* writer) override;
    grpc::Status DeleteItems(grpc::ServerContext* context,
                             grpc::ServerReaderWriter<DeleteItemsReply, DeleteItemsRequest>* stream) override;
    grpc::Status ExecuteRql(grpc::ServerContext* context, const RqlRequest* request,
                            grpc::ServerWriter<RqlReply>* writer) override;

    // Content: uploads are spooled before the engine's write (EngineServiceContent.cpp).
    grpc::Status AddFilesFrom(grpc::ServerContext* context, grpc::ServerReader<UploadPart>* reader,
                              UploadReply* reply) override;
    grpc::Status WriteContent(grpc::ServerContext* context, grpc::ServerReader<UploadPart>* reader,
                              UploadReply* reply) override;
    grpc::Status ReadContent(grpc::ServerContext* context, const ReadRequest* request,
                             grpc::ServerWriter<Chunk>* writer) override;
    grpc::Status GetUnits(grpc::ServerContext* context, const ReadRequest* request, UnitsReply* reply) override;
    grpc::Status ReadUnit(grpc::ServerContext* context, const ReadRequest* request,
                          grpc::ServerWriter<Chunk>* writer) override;
    grpc::Status ReadUnitBytes(grpc::ServerContext* context, const ReadRequest* request, BytesReply* reply) override;
    grpc::Status WriteUnits(grpc::ServerContext* context, grpc::ServerReader<UploadPart>* reader,
                            UploadReply* reply) override;
    grpc::Status ReadFileForCopy(grpc::ServerContext* context, const FileForCopyRequest* request,
                                 FileForCopyReply* reply) override;
    grpc::Status GetVersionTag(grpc::ServerContext* context, const ReadRequest* request,
                               VersionTagReply* reply) override;
    grpc::Status GetHistory(grpc::ServerContext* context, const ReadRequest* request, HistoryReply* reply) override;
    grpc::Status GetPicture(grpc::ServerContext* context, const PictureRequest* request, PictureReply* reply) override;
    grpc::Status SetPicture(grpc::ServerContext* context, const PictureRequest* request, ResultReply* reply) override;
    grpc::Status CreateFileWithContent(grpc::ServerContext* context, grpc::ServerReader<UploadPart>* reader,
                                       UploadReply* reply) override;

    // The server's state (EngineServiceStatus.cpp).
    grpc::Status GetMonitoringData(grpc::ServerContext* context, const SessionRequest* request,
                                   MonitoringReply* reply) override;
    grpc::Status SetDiskLimit(grpc::ServerContext* context, const Int64Request* request, ResultReply* reply) override;
    grpc::Status GetClusterState(grpc::ServerContext* context, const SessionRequest* request,
                                 ClusterStateReply* reply) override;
    grpc::Status GetObjectTotals(grpc::ServerContext* context, const Int32Request* request,
                                 ObjectTotalsReply* reply) override;
    grpc::Status GetServerChecksum(grpc::ServerContext* context, const Int32Request* request,
                                   ChecksumReply* reply) override;
    grpc::Status GetCallCounters(grpc::ServerContext* context, const CallCountersRequest* request,
                                 CallCountersReply* reply) override;
    grpc::Status NextDuplicateChecksum(grpc::ServerContext* context, const NextDuplicateChecksumRequest* request,
                                       NextDuplicateChecksumReply* reply) override;

    // Add-ons (EngineServiceAddons.cpp).
    grpc::Status GetAddons(grpc::ServerContext* context, const ObjectRequest* request, TextReply* reply) override;
    grpc::Status UpdateAddons(grpc::ServerContext* context, const AddonsRequest* request, ResultReply* reply) override;
    grpc::Status AddAddonTemplate(grpc::ServerContext* context, const TextRequest* request, TextReply* reply) override;
    grpc::Status UpdateAddonTemplate(grpc::ServerContext* context, const TextRequest* request,
                                     ResultReply* reply) override;
    grpc::Status RemoveAddonTemplate(grpc::ServerContext* context, const ObjectRequest* request,
                                     ResultReply* reply) override;
    grpc::Status UpdateAddonGroups(grpc::ServerContext* context, const AddonGroupsRequest* request,
                                   ResultReply* reply) override;
    grpc::Status GetAddonAssignments(grpc::ServerContext* context, const AddonAssignmentsRequest* request,
                                     AddonAssignmentsReply* reply) override;

private:
    struct SConnection;
    struct SLink;
    struct SSession;
    class CSink;
    class CAttach;

    // A streaming call's place among those of its connection, given back when it ends.
    class CStreamSlot
    {
    public:
        CStreamSlot(const EngineService& service, const grpc::ServerContext& context);
        ~CStreamSlot();
        CStreamSlot(const CStreamSlot&) = delete;
        CStreamSlot& operator=(const CStreamSlot&) = delete;
        // False, with the refusal, when the connection ran as many streams as it may.
        bool Taken(DBERROR& error) const;
        // What the connection's uploads hold spooled now; null for a call of no connection.
        std::atomic<std::uint64_t>* Spooled() const;

    private:
        const EngineService& m_service;
        std::shared_ptr<SLink> m_link;
        bool m_refused = false;
    };

    // The failed logins of one address: their times within the window, the lockout's end and
    // the attempts the engine answers now.
    struct SLoginRecord
    {
        std::deque<std::chrono::steady_clock::time_point> failures;
        std::chrono::steady_clock::time_point lockedUntil{};
        std::chrono::steady_clock::time_point last{};
        std::size_t pending = 0;
        // Attempts waiting for room among the pending ones.
        std::size_t waiting = 0;
    };
    // How long an attempt waits for room among its address's pending ones.
    static constexpr std::chrono::seconds kLoginRoomWait{10};
    // Admits a login attempt of the address, or refuses it (with code, as a login or a password
    // change refuses) while the address is locked out or has as many attempts pending as it
    // may still fail. An admitted attempt ends with EndLoginAttempt.
    bool BeginLoginAttempt(const std::string& address, int code, DBERROR& error);
    void EndLoginAttempt(const std::string& address, bool failed);
    // Under m_loginMutex: forgets addresses that have nothing left to remember, then the oldest
    // that are not locked out, until there is room for another or none is left to forget.
    void TrimLoginRecords(std::chrono::steady_clock::time_point now);

    // The engine and session a handle names on this connection.
    struct SBound
    {
        std::shared_ptr<engine::IServerEngine> engine;
        engine::SessionId id = 0;
    };
    // Whether a call came over the link's connection: the same peer and the link's id.
    static bool OnConnection(const grpc::ServerContext& context, const SLink& link);
    // The open session of this connection the handle names; null for none.
    std::shared_ptr<SSession> Find(const grpc::ServerContext& context, const std::string& handle) const;
    // False, with errSessionNotActive, for a handle that names no open session of this
    // connection.
    bool Bind(const grpc::ServerContext& context, const std::string& handle, SBound& bound, DBERROR& error) const;
    // Bind for an upload: the session must be logged in as well, or the upload is refused at
    // its first part, before anything is spooled.
    bool BindLoggedIn(const grpc::ServerContext& context, const std::string& handle, SBound& bound,
                      DBERROR& error) const;

    // A call that names its session: runs call(engine, session, error) for the bound session
    // and puts its outcome into the reply's result.
    template <class Request, class Reply, class Call>
    grpc::Status Unary(const grpc::ServerContext& context, const Request& request, Reply& reply, Call&& call) const
    {
        SBound bound;
        DBERROR error;
        const bool ok = Bind(context, request.session(), bound, error) && call(*bound.engine, bound.id, error);
        SetResult(ok, error, *reply.mutable_result());
        return grpc::Status::OK;
    }

    // An enumeration streamed in batches: run(engine, session, visit, count, error) is the
    // engine's call; a visitor of it answers false once the client has gone or cancelled.
    using EnumerationCall = std::function<bool(engine::IServerEngine&, engine::SessionId,
                                               const engine::IServerEngine::ObjectVisitor&, int&, DBERROR&)>;
    grpc::Status Enumerate(grpc::ServerContext& context, const std::string& handle,
                           grpc::ServerWriter<ObjectBatch>& writer, const EnumerationCall& run) const;

    void Log(const std::string& line) const;
    void EndLink(const std::shared_ptr<SLink>& link, const char* why);
    // Ends every session of the server at this service, each told it is lost on its server;
    // their connections stay for their clients' other sessions.
    void EndSessionsOf(const std::string& server);
    static std::string RandomBytes(std::size_t count);

    SOptions m_options;
    mutable std::mutex m_mutex;
    bool m_shutdown = false;
    std::map<std::string, std::shared_ptr<SLink>> m_links;             // by link id
    std::map<std::string, std::shared_ptr<SSession>> m_sessions;       // by handle
    std::map<std::string, std::shared_ptr<SConnection>> m_connections; // by peer, or link for a local socket
    std::map<std::string, std::size_t> m_addressAttaches;              // event streams by address
    std::mutex m_loginMutex;
    std::condition_variable m_loginChanged;
    std::map<std::string, SLoginRecord> m_logins; // by address
};

} // namespace kez::rpc
