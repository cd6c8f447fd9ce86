// Whatever a client sends the engine service must be refused or served, never crash, hang or
// leak. Once per process an engine service is served in-process (no sockets) over a server of
// a temporary naming root, with one connection attached and three sessions open on it: a
// plain user's, the Administrator's and one not logged in. Each input is one call of that
// connection:
//   [method index in the Engine service][flags][request bytes]
// (support/RequestRecorder.h: the flags, and the client-streaming calls' framing). The bytes go
// to the service as they are, for it to decode; only when a flag asks for the connection's own
// handle, link or server are they parsed, those fields set, and the message written again (bytes
// that do not parse go as they are). Every kind of call is made, streams included, through the
// generic stub, each with a deadline and a bounded number of messages read.
// Left out: Shutdown (it ends the server for every later input) and the calls that would lock
// the harness out for good: deleting or changing the Administrator, deleting the
// Administrators' or Users' group, disconnecting the harness's own embedded session. What the
// other calls may undo (the plain user, the session limit, the sessions themselves) is put back
// after each call that can undo it.
// The corpus holds a few requests of each method recorded from the remote suites (the recorder
// says how) and some made by hand: empty ones, huge lengths, wrong wire types, deep nesting.
#include "base/platform/engine/core/EngineSettings.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezrpc/EngineService.h"
#include "support/RequestRecorder.h"

#include "kez_engine.grpc.pb.h"
#include "kez_engine.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/grpcpp.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {
namespace flags = kez::test::request_flags;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::MethodDescriptor;
using google::protobuf::ServiceDescriptor;

constexpr const char* kServer = "Fuzzed";
constexpr std::uint16_t kPort = 19396;
constexpr const char* kAdminPassword = "admin secret";
constexpr const char* kUserPassword = "jane's secret";
constexpr int kAdministratorId = 1;
constexpr unsigned kUsersGroup = 2;
constexpr int kMaxReads = 256;
constexpr auto kDeadline = std::chrono::seconds(2);
// More server threads than calls ever run at once, and a poll longer than any fuzzing run.
constexpr int kMaxServerThreads = 64;
constexpr int kServerPollMs = 24 * 60 * 60 * 1000;

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "service fuzz harness: %s\n", what);
        std::abort();
    }
}

const ServiceDescriptor& EngineDescriptor()
{
    static const ServiceDescriptor* service =
        kez::rpc::AttachRequest::descriptor()->file()->FindServiceByName("Engine");
    return *service;
}

const FieldDescriptor* Field(const Message& message, const char* name, FieldDescriptor::CppType type)
{
    const FieldDescriptor* field = message.GetDescriptor()->FindFieldByName(name);
    return field != nullptr && !field->is_repeated() && field->cpp_type() == type ? field : nullptr;
}

// The messages of a call: one, or for a client stream each after its length as a varint (a tail
// that is no whole frame goes as the last message).
std::vector<std::string> SplitMessages(std::string_view rest, bool clientStreaming)
{
    if (!clientStreaming)
        return {std::string(rest)};
    std::vector<std::string> messages;
    while (!rest.empty() && messages.size() < 64) {
        std::uint64_t length = 0;
        std::size_t used = 0;
        bool whole = false;
        for (int shift = 0; used < rest.size() && shift < 64; shift += 7) {
            const auto byte = static_cast<unsigned char>(rest[used++]);
            length |= std::uint64_t{byte & 0x7Fu} << shift;
            if ((byte & 0x80) == 0) {
                whole = true;
                break;
            }
        }
        if (!whole || length > rest.size() - used) {
            messages.emplace_back(rest);
            break;
        }
        messages.emplace_back(rest.substr(used, length));
        rest.remove_prefix(used + length);
    }
    return messages;
}

class CHarness
{
public:
    CHarness()
    {
        char pattern[] = "/tmp/kez-fuzz-service.XXXXXX";
        const char* made = ::mkdtemp(pattern);
        Check(made != nullptr, "no temporary folder");
        m_root = made;
        ::setenv("KEZ_NAMING_ROOT", m_root.c_str(), 1);
        kez::engine::EngineSettings settings;
        settings.heartbeatPeriod = std::chrono::milliseconds(50);
        settings.sessionExpiry = std::chrono::milliseconds(30000);
        settings.passwordIterations = 1000;
        kez::engine::ServerConnector::SetSettings(settings);

        CVDBConstants::DBERROR error;
        Check(kez::engine::ServerConnector::CreateServer({"LOCALHOST", kServer, kPort, kAdminPassword}, error),
              "no server");
        Check(kez::engine::ServerConnector::Connect("LOCALHOST", kServer, kPort, m_embedded, error), "no engine");
        Check(m_embedded->OpenSession({}, m_embeddedAdmin, error), "no embedded session");
        kez::engine::UserRecord admin;
        Check(m_embedded->Login(m_embeddedAdmin, "Administrator", kAdminPassword, admin, error), "no embedded login");
        Check(m_embedded->AddUser(m_embeddedAdmin, Jane(0), kUserPassword, m_janeId, error), "no plain user");
        Check(m_embedded->GetSessionLimit(m_embeddedAdmin, m_sessionLimit, error), "no session limit");

        kez::rpc::EngineService::SOptions options;
        options.spoolFolder = m_root / "spool";
        std::filesystem::create_directories(options.spoolFolder);
        options.maxUploadBytes = 4096;
        options.batch = 16;
        m_service = std::make_unique<kez::rpc::EngineService>(std::move(options));
        grpc::ServerBuilder builder;
        builder.RegisterService(m_service.get());
        // The server's workers only grow in number, to as many calls as ran at once, and all end
        // with the server: none ends (after an idle poll, or as a poller too many) while an input
        // runs, leaving its thread's memory behind that input.
        builder.SetSyncServerOption(grpc::ServerBuilder::SyncServerOption::NUM_CQS, 1);
        builder.SetSyncServerOption(grpc::ServerBuilder::SyncServerOption::MIN_POLLERS, 1);
        builder.SetSyncServerOption(grpc::ServerBuilder::SyncServerOption::MAX_POLLERS, kMaxServerThreads);
        builder.SetSyncServerOption(grpc::ServerBuilder::SyncServerOption::CQ_TIMEOUT_MSEC, kServerPollMs);
        m_server = builder.BuildAndStart();
        Check(m_server != nullptr, "no in-process server");
        m_channel = m_server->InProcessChannel(grpc::ChannelArguments());
        m_stub = kez::rpc::Engine::NewStub(m_channel);
        m_generic = std::make_unique<grpc::GenericStub>(m_channel);
        Attach();
        Restore(false);
    }

    ~CHarness()
    {
        Detach();
        m_service->Shutdown();
        m_server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(5));
        m_server->Wait();
        m_generic.reset();
        m_stub.reset();
        m_channel.reset();
        m_server.reset();
        m_service.reset();
        m_embedded->CloseSession(m_embeddedAdmin, true);
        m_embedded.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    CHarness(const CHarness&) = delete;
    CHarness& operator=(const CHarness&) = delete;

    void Run(const std::uint8_t* data, std::size_t size)
    {
        if (size < 2)
            return;
        const ServiceDescriptor& service = EngineDescriptor();
        const MethodDescriptor& method = *service.method(data[0] % service.method_count());
        const std::uint8_t flags = data[1];
        const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
        if (method.name() == "Shutdown")
            return;
        std::vector<std::string> messages = SplitMessages(rest, method.client_streaming());
        bool fresh = false;
        for (std::string& message : messages)
            if (!Prepare(method, flags, message, fresh))
                return;
        Call(service, method, flags, messages);
        if (Undoes(method.name()))
            Restore(true);
        else if (fresh)
            Renew(m_fresh, {}, {});
    }

private:
    static kez::engine::UserRecord Jane(int id) { return {id, "jane", "Jane Doe", 0, kUsersGroup, {}, true}; }

    // Calls after which the plain user, the session limit or the harness's sessions may need
    // putting back.
    static bool Undoes(const std::string& method)
    {
        static const std::set<std::string> undoing = {
            "CloseSession", "Login",           "Logout",      "DisconnectSession", "SetSessionLimit", "UpdateUser",
            "DeleteUser",   "SetUserPassword", "DeleteGroup", "UpdateGroup",       "SetSessionState"};
        return undoing.contains(method);
    }

    // Puts the connection's own values in where the flags ask; false for a call left out.
    // fresh tells that the session not logged in was named.
    bool Prepare(const MethodDescriptor& method, std::uint8_t flags, std::string& bytes, bool& fresh) const
    {
        const Message* prototype =
            google::protobuf::MessageFactory::generated_factory()->GetPrototype(method.input_type());
        std::unique_ptr<Message> message(prototype->New());
        if (!message->ParseFromString(bytes))
            return true;
        if (LocksOut(method.name(), *message))
            return false;
        if ((flags & (flags::kSessionHandle | flags::kLinkField | flags::kServedServer)) == 0)
            return true;
        const auto* reflection = message->GetReflection();
        if (const auto* field = Field(*message, "session", FieldDescriptor::CPPTYPE_STRING);
            field != nullptr && (flags & flags::kSessionHandle) != 0) {
            fresh = fresh || (flags & flags::kFreshSession) != 0;
            reflection->SetString(message.get(), field,
                                  (flags & flags::kFreshSession) != 0   ? m_fresh
                                  : (flags & flags::kAdminSession) != 0 ? m_admin
                                                                        : m_user);
        }
        if (const auto* field = Field(*message, "link", FieldDescriptor::CPPTYPE_STRING);
            field != nullptr && (flags & flags::kLinkField) != 0)
            reflection->SetString(message.get(), field, m_link);
        if ((flags & flags::kServedServer) != 0) {
            if (const auto* field = Field(*message, "server", FieldDescriptor::CPPTYPE_STRING))
                reflection->SetString(message.get(), field, kServer);
            if (const auto* field = Field(*message, "port", FieldDescriptor::CPPTYPE_UINT32))
                reflection->SetUInt32(message.get(), field, kPort);
        }
        bytes = message->SerializeAsString();
        return true;
    }

    // Whether a call would take away what every later input needs.
    bool LocksOut(const std::string& method, const Message& message) const
    {
        const auto int32 = [&](const char* name) -> std::optional<std::int32_t> {
            const auto* field = Field(message, name, FieldDescriptor::CPPTYPE_INT32);
            if (field == nullptr)
                return std::nullopt;
            return message.GetReflection()->GetInt32(message, field);
        };
        if (method == "DeleteUser" || method == "SetUserPassword")
            return int32(method == "DeleteUser" ? "value" : "id") == kAdministratorId;
        if (method == "UpdateUser")
            return static_cast<const kez::rpc::UpdateUserRequest&>(message).user().id() == kAdministratorId;
        if (method == "DeleteGroup") {
            const auto id = int32("value");
            return id && (static_cast<unsigned>(*id) == 1u || static_cast<unsigned>(*id) == kUsersGroup);
        }
        if (method == "DisconnectSession")
            return int32("target") == static_cast<std::int32_t>(m_embeddedAdmin);
        return false;
    }

    // Writes the messages (then ends the client's side) while reading the replies, as a
    // client of a conversation must: the in-process transport hands a message over only when the
    // other side reads.
    void Call(const ServiceDescriptor& service, const MethodDescriptor& method, std::uint8_t flags,
              const std::vector<std::string>& messages)
    {
        grpc::ClientContext context;
        context.set_deadline(std::chrono::system_clock::now() + kDeadline);
        if ((flags & flags::kLinkMetadata) != 0)
            context.AddMetadata(kez::rpc::EngineService::kLinkMetadata, m_link);
        grpc::CompletionQueue queue;
        const std::string path = "/" + service.full_name() + "/" + method.name();
        auto call = m_generic->PrepareCall(&context, path, &queue);
        Check(call != nullptr, "no call");
        int started = 0;
        int wrote = 0;
        int read = 0;
        int finished = 0;
        void* tag = nullptr;
        bool ok = false;
        call->StartCall(&started);
        Check(queue.Next(&tag, &ok) && tag == &started, "call not started");
        if (ok) {
            // An event stream stays open: its first event is enough.
            const int maxReads = method.name() == "Attach" ? 1 : kMaxReads;
            std::size_t next = 0;
            bool writing = true;
            bool reading = true;
            int reads = 0;
            grpc::ByteBuffer reply;
            const auto write = [&] {
                if (next < messages.size()) {
                    grpc::Slice slice(messages[next].data(), messages[next].size());
                    ++next;
                    call->Write(grpc::ByteBuffer(&slice, 1), &wrote);
                } else {
                    next = messages.size() + 1;
                    call->WritesDone(&wrote);
                }
            };
            write();
            call->Read(&reply, &read);
            while (writing || reading) {
                Check(queue.Next(&tag, &ok), "completion queue shut down");
                if (tag == &wrote) {
                    if (ok && next <= messages.size())
                        write();
                    else
                        writing = false;
                } else {
                    Check(tag == &read, "unexpected completion");
                    if (ok && ++reads < maxReads) {
                        call->Read(&reply, &read);
                    } else {
                        reading = false;
                        // Ends a write the service will never take.
                        context.TryCancel();
                    }
                }
            }
        }
        grpc::Status status;
        call->Finish(&status, &finished);
        Check(queue.Next(&tag, &ok) && tag == &finished, "call not finished");
        if (status.error_code() == grpc::StatusCode::DEADLINE_EXCEEDED && method.name() != "Attach")
            std::fprintf(stderr, "service fuzz harness: %s ran into its deadline\n", method.name().c_str());
        queue.Shutdown();
        while (queue.Next(&tag, &ok)) {
        }
    }

    void Attach()
    {
        kez::rpc::AttachRequest request;
        request.set_protocol_version(kez::rpc::EngineService::kProtocolVersion);
        m_attachContext = std::make_unique<grpc::ClientContext>();
        m_events = m_stub->Attach(m_attachContext.get(), request);
        kez::rpc::Event first;
        Check(m_events->Read(&first) && !first.attached().empty(), "not attached");
        m_link = first.attached();
        // Events are read all along, so the link never overflows.
        m_reader = std::thread([this] {
            kez::rpc::Event event;
            while (m_events->Read(&event)) {
            }
        });
    }

    void Detach()
    {
        m_attachContext->TryCancel();
        m_reader.join();
        m_events->Finish();
        m_events.reset();
    }

    // The plain user as made, the session limit as it was, and the three sessions open anew.
    void Restore(bool again)
    {
        CVDBConstants::DBERROR error;
        if (again) {
            kez::engine::UserRecord jane;
            if (m_embedded->GetUser(m_embeddedAdmin, m_janeId, jane, error)) {
                const std::string password = kUserPassword;
                m_embedded->UpdateUser(m_embeddedAdmin, Jane(m_janeId), &password, error);
            } else {
                int id = 0;
                if (m_embedded->AddUser(m_embeddedAdmin, Jane(0), kUserPassword, id, error))
                    m_janeId = id;
            }
            m_embedded->SetSessionLimit(m_embeddedAdmin, m_sessionLimit, error);
        }
        Renew(m_user, "jane", kUserPassword);
        Renew(m_admin, "Administrator", kAdminPassword);
        Renew(m_fresh, {}, {});
    }

    // A new session in place of handle's; logged in with a user.
    void Renew(std::string& handle, const std::string& user, const std::string& password)
    {
        if (!handle.empty())
            Close(handle);
        handle = Open(user, password);
    }

    template <class Request, class Reply>
    void Unary(grpc::Status (kez::rpc::Engine::Stub::*call)(grpc::ClientContext*, const Request&, Reply*),
               const Request& request, Reply& reply)
    {
        grpc::ClientContext context;
        context.set_deadline(std::chrono::system_clock::now() + kDeadline);
        context.AddMetadata(kez::rpc::EngineService::kLinkMetadata, m_link);
        (m_stub.get()->*call)(&context, request, &reply);
    }

    std::string Open(const std::string& user, const std::string& password)
    {
        kez::rpc::OpenSessionRequest request;
        request.set_link(m_link);
        request.set_server(kServer);
        request.set_port(kPort);
        request.set_protocol_version(kez::rpc::EngineService::kProtocolVersion);
        request.set_notification_mask(0xFFFFFFFF);
        kez::rpc::OpenSessionReply reply;
        Unary(&kez::rpc::Engine::Stub::OpenSession, request, reply);
        if (user.empty())
            return reply.session();
        kez::rpc::LoginRequest login;
        login.set_session(reply.session());
        login.set_user_name(user);
        login.set_password(password);
        kez::rpc::UserReply logged;
        Unary(&kez::rpc::Engine::Stub::Login, login, logged);
        kez::rpc::SubscribeRequest subscribe;
        subscribe.set_session(reply.session());
        subscribe.set_subscribe(true);
        kez::rpc::ResultReply subscribed;
        Unary(&kez::rpc::Engine::Stub::Subscribe, subscribe, subscribed);
        return reply.session();
    }

    void Close(const std::string& handle)
    {
        kez::rpc::CloseSessionRequest request;
        request.set_session(handle);
        request.set_end_on_server(true);
        kez::rpc::ResultReply reply;
        Unary(&kez::rpc::Engine::Stub::CloseSession, request, reply);
    }

    std::filesystem::path m_root;
    std::shared_ptr<kez::engine::IServerEngine> m_embedded;
    kez::engine::SessionId m_embeddedAdmin = 0;
    int m_janeId = 0;
    int m_sessionLimit = 0;
    std::unique_ptr<kez::rpc::EngineService> m_service;
    std::unique_ptr<grpc::Server> m_server;
    std::shared_ptr<grpc::Channel> m_channel;
    std::unique_ptr<kez::rpc::Engine::Stub> m_stub;
    std::unique_ptr<grpc::GenericStub> m_generic;
    std::unique_ptr<grpc::ClientContext> m_attachContext;
    std::unique_ptr<grpc::ClientReader<kez::rpc::Event>> m_events;
    std::thread m_reader;
    std::string m_link;
    std::string m_user;
    std::string m_admin;
    std::string m_fresh; // open, not logged in
};

CHarness* g_harness = nullptr;

CHarness& Harness()
{
    if (g_harness == nullptr) {
        g_harness = new CHarness;
        // Stopped before the libraries' own objects go at exit.
        std::atexit([] {
            delete g_harness;
            g_harness = nullptr;
        });
    }
    return *g_harness;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Harness().Run(data, size);
    return 0;
}
