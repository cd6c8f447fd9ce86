#include "ServiceFixture.h"

#include "support/Wait.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using kez::engine::EngineError;
using kez::test::kAdminPassword;
using kez::test::ServiceFixture;
using DBERROR = CVDBConstants::DBERROR;

namespace {

// A clock that moves only when the case moves it.
class CFakeClock
{
public:
    kez::rpc::EngineService::Clock Function() const
    {
        return [seconds = m_seconds] {
            return std::chrono::steady_clock::time_point{} + std::chrono::seconds(seconds->load());
        };
    }
    void Advance(int seconds) { *m_seconds += seconds; }

private:
    std::shared_ptr<std::atomic<long>> m_seconds = std::make_shared<std::atomic<long>>(1000);
};

std::vector<int> DetailOf(const kez::rpc::Result& result)
{
    return {result.error().detail().begin(), result.error().detail().end()};
}

// An id no object has, the nth.
CUUID Unknown(std::uint32_t n)
{
    return CUUID(n, 0x4b45, 0x5a21, {0xfe, 0xed, 0, 0, 0, 0, 0, 1});
}

// The threads this process runs now.
std::size_t ThreadCount()
{
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        static_cast<void>(entry);
        ++count;
    }
    return count;
}

const std::vector<int> kThrottled{0, 1, 3, 1};
const std::vector<int> kWrongPassword{0, 1, 1, 2};

class ServiceLimitsTest : public ServiceFixture
{
protected:
    // The service with a fake clock and the limits adjust leaves.
    void Serve(const std::function<void(kez::rpc::SServiceLimits&)>& adjust = {},
               const std::string& listen = "127.0.0.1:0")
    {
        Restart(
            [&](kez::rpc::EngineService::SOptions& options) {
                options.clock = m_clock.Function();
                if (adjust)
                    adjust(options.limits);
            },
            listen);
    }

    static kez::rpc::Result Login(RawClient& client, const std::string& handle, const std::string& user,
                                  const std::string& password)
    {
        kez::rpc::LoginRequest request;
        request.set_session(handle);
        request.set_user_name(user);
        request.set_password(password);
        kez::rpc::UserReply reply;
        grpc::ClientContext context;
        client.Name(context);
        EXPECT_TRUE(client.stub->Login(&context, request, &reply).ok());
        return reply.result();
    }

    // Log lines that hold text.
    std::vector<std::string> LinesWith(const std::string& text)
    {
        std::vector<std::string> lines;
        for (const std::string& line : LogLines()) {
            if (line.find(text) != std::string::npos)
                lines.push_back(line);
        }
        return lines;
    }

    // Fails the login count times from client, alternately as an unknown user and with a wrong
    // password.
    void Fail(RawClient& client, const std::string& handle, int count)
    {
        for (int i = 0; i < count; ++i) {
            const kez::rpc::Result result = Login(client, handle, i % 2 == 0 ? "jane" : "nobody", "not it");
            EXPECT_FALSE(result.ok());
            EXPECT_EQ(result.error().code(), EngineError::errCantLogin);
            EXPECT_NE(DetailOf(result), kThrottled) << "failure " << i;
        }
    }

    // The client library's remote engine over the service, with a session of the Administrator.
    void ConnectAsAdministrator(std::shared_ptr<kez::engine::IServerEngine>& engine, kez::engine::SessionId& session)
    {
        DBERROR error;
        ASSERT_TRUE(kez::rpc::RemoteServerEngine::Connect(Endpoint(), kServer, kez::test::kPort, engine, error));
        ASSERT_TRUE(engine->OpenSession({}, session, error));
        kez::engine::UserRecord admin;
        ASSERT_TRUE(engine->Login(session, "Administrator", kAdminPassword, admin, error));
    }

    // One more event stream on client's connection.
    struct SStream
    {
        grpc::ClientContext context;
        std::unique_ptr<grpc::ClientReader<kez::rpc::Event>> events;
        std::string link;

        ~SStream()
        {
            context.TryCancel();
            if (events)
                events->Finish();
        }
    };
    static std::unique_ptr<SStream> AttachOn(RawClient& client, grpc::Status& refusal)
    {
        auto stream = std::make_unique<SStream>();
        kez::rpc::AttachRequest request;
        request.set_protocol_version(1);
        stream->events = client.stub->Attach(&stream->context, request);
        kez::rpc::Event first;
        if (stream->events->Read(&first)) {
            stream->link = first.attached();
            return stream;
        }
        refusal = stream->events->Finish();
        stream->events.reset();
        return nullptr;
    }

    // A connection of its own to host, not attached yet.
    std::unique_ptr<RawClient> Connection(const std::string& host = "127.0.0.1")
    {
        auto client = std::make_unique<RawClient>();
        grpc::SslCredentialsOptions ssl;
        ssl.pem_root_certs = m_pair.certificatePem;
        grpc::ChannelArguments arguments;
        arguments.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
        arguments.SetSslTargetNameOverride("127.0.0.1");
        client->channel =
            grpc::CreateCustomChannel(host + ":" + std::to_string(m_host.Port()), grpc::SslCredentials(ssl), arguments);
        client->stub = kez::rpc::Engine::NewStub(client->channel);
        return client;
    }

    static kez::rpc::OpenSessionReply OpenOn(RawClient& connection, const std::string& link)
    {
        kez::rpc::OpenSessionRequest request;
        request.set_link(link);
        request.set_server(kServer);
        request.set_port(kez::test::kPort);
        request.set_protocol_version(1);
        kez::rpc::OpenSessionReply reply;
        grpc::ClientContext context;
        context.AddMetadata(kez::rpc::EngineService::kLinkMetadata, link);
        EXPECT_TRUE(connection.stub->OpenSession(&context, request, &reply).ok());
        return reply;
    }

    CFakeClock m_clock;
};

// The failures that lock an address out; its logins are refused, the right password too,
// without reaching the engine, until the lockout ends; the lockout is logged once.
TEST_F(ServiceLimitsTest, FailedLoginsLockTheAddressOutForTheLockout)
{
    ASSERT_NO_FATAL_FAILURE(Serve());
    const auto client = Attach();
    const std::string handle = client->Open();
    Fail(*client, handle, 4);
    EXPECT_TRUE(LinesWith("refused for").empty());
    Fail(*client, handle, 1);
    EXPECT_EQ(LinesWith("refused for"),
              std::vector<std::string>{"logins from 127.0.0.1 refused for 30 s after 5 failures"});
    const std::size_t reached = LinesWith("login of").size();
    EXPECT_EQ(reached, 5u);

    const auto other = Attach();
    const std::string otherHandle = other->Open();
    for (const int step : {0, 10, 19}) {
        m_clock.Advance(step);
        for (const auto& [connection, session] : {std::pair{client.get(), handle}, {other.get(), otherHandle}}) {
            const kez::rpc::Result result = Login(*connection, session, "jane", kJanePassword);
            EXPECT_FALSE(result.ok());
            EXPECT_EQ(result.error().code(), EngineError::errCantLogin);
            EXPECT_EQ(DetailOf(result), kThrottled);
            EXPECT_EQ(result.error().text(),
                      "failed to login to server: too many failed logins from this address; try again later");
        }
    }
    EXPECT_EQ(LinesWith("login of").size(), reached) << "a refused login reached the engine";

    m_clock.Advance(1); // 30 s after the lockout began
    const kez::rpc::Result result = Login(*client, handle, "jane", kJanePassword);
    EXPECT_TRUE(result.ok()) << result.error().text();
    EXPECT_EQ(LinesWith("refused for").size(), 1u);
    for (const std::string& line : LogLines()) {
        EXPECT_EQ(line.find("not it"), std::string::npos) << line;
        EXPECT_EQ(line.find(kJanePassword), std::string::npos) << line;
    }
}

// Consoles of one computer log in at once: the attempts beyond the count still open wait for
// room rather than being refused.
TEST_F(ServiceLimitsTest, LoginsAtOnceFromOneAddressAllGoThrough)
{
    ASSERT_NO_FATAL_FAILURE(Serve([](kez::rpc::SServiceLimits& limits) { limits.loginFailures = 2; }));
    constexpr int kConsoles = 12;
    std::vector<std::unique_ptr<RawClient>> clients;
    std::vector<std::string> handles;
    for (int i = 0; i < kConsoles; ++i) {
        clients.push_back(Attach());
        handles.push_back(clients.back()->Open());
    }
    std::vector<kez::rpc::Result> results(kConsoles);
    std::vector<std::thread> logins;
    for (int i = 0; i < kConsoles; ++i)
        logins.emplace_back([&, i] { results[i] = Login(*clients[i], handles[i], "jane", kJanePassword); });
    for (std::thread& login : logins)
        login.join();
    for (int i = 0; i < kConsoles; ++i)
        EXPECT_TRUE(results[i].ok()) << i << ": " << results[i].error().text();
    EXPECT_TRUE(LinesWith("refused for").empty());
}

// Only failures within the window count, whatever succeeded between them; the configured
// counts and times hold.
TEST_F(ServiceLimitsTest, OnlyFailuresWithinTheWindowLock)
{
    ASSERT_NO_FATAL_FAILURE(Serve([](kez::rpc::SServiceLimits& limits) {
        limits.loginFailures = 3;
        limits.loginWindow = std::chrono::seconds(10);
        limits.loginLockout = std::chrono::seconds(5);
    }));
    const auto client = Attach();
    const std::string handle = client->Open();
    Fail(*client, handle, 1);
    m_clock.Advance(5);
    Fail(*client, handle, 1);
    m_clock.Advance(5); // the first failure leaves the window
    Fail(*client, handle, 1);
    EXPECT_TRUE(LinesWith("refused for").empty());
    // A success forgives nothing: the next failure is the third within the window.
    const kez::rpc::Result right = Login(*client, handle, "jane", kJanePassword);
    ASSERT_TRUE(right.ok()) << right.error().text();
    kez::rpc::SessionRequest logout;
    logout.set_session(handle);
    kez::rpc::ResultReply loggedOut;
    grpc::ClientContext context;
    client->Name(context);
    ASSERT_TRUE(client->stub->Logout(&context, logout, &loggedOut).ok());
    Fail(*client, handle, 1);
    EXPECT_EQ(LinesWith("refused for"),
              std::vector<std::string>{"logins from 127.0.0.1 refused for 5 s after 3 failures"});
    m_clock.Advance(4);
    EXPECT_EQ(DetailOf(Login(*client, handle, "jane", kJanePassword)), kThrottled);
    m_clock.Advance(1);
    EXPECT_TRUE(Login(*client, handle, "jane", kJanePassword).ok());
}

// A lockout is the address's own: another address logs in meanwhile.
TEST_F(ServiceLimitsTest, AnotherAddressIsNotLockedOut)
{
    ASSERT_NO_FATAL_FAILURE(Serve({}, "[::]:0"));
    const auto v4 = Attach(true, "127.0.0.1");
    const auto v6 = Attach(true, "[::1]");
    ASSERT_FALSE(v4->link.empty());
    ASSERT_FALSE(v6->link.empty());
    const std::string v4Handle = v4->Open();
    const std::string v6Handle = v6->Open();
    Fail(*v4, v4Handle, 5);
    EXPECT_EQ(DetailOf(Login(*v4, v4Handle, "jane", kJanePassword)), kThrottled);
    const kez::rpc::Result result = Login(*v6, v6Handle, "jane", kJanePassword);
    EXPECT_TRUE(result.ok()) << result.error().text();
    EXPECT_EQ(LinesWith("refused for").size(), 1u);
}

// The addresses remembered are bounded: a new one makes the oldest be forgotten.
TEST_F(ServiceLimitsTest, TheOldestAddressIsForgottenForANewOne)
{
    ASSERT_NO_FATAL_FAILURE(Restart(
        [&](kez::rpc::EngineService::SOptions& options) {
            options.clock = m_clock.Function();
            options.maxLoginAddresses = 1;
        },
        "[::]:0"));
    const auto v4 = Attach(true, "127.0.0.1");
    const auto v6 = Attach(true, "[::1]");
    const std::string v4Handle = v4->Open();
    const std::string v6Handle = v6->Open();
    Fail(*v4, v4Handle, 4);
    m_clock.Advance(1);
    Fail(*v6, v6Handle, 1);
    // The four failures of the first address are gone: one more does not lock it out.
    Fail(*v4, v4Handle, 1);
    EXPECT_TRUE(LinesWith("refused for").empty());
    EXPECT_TRUE(Login(*v4, v4Handle, "jane", kJanePassword).ok());
}

// A password change checks the current password as a login does: its wrong guesses count.
TEST_F(ServiceLimitsTest, WrongCurrentPasswordsOfAPasswordChangeCount)
{
    ASSERT_NO_FATAL_FAILURE(Serve());
    const auto client = Attach();
    const std::string handle = client->Open("jane", kJanePassword);
    const auto change = [&] {
        kez::rpc::SetUserPasswordRequest request;
        request.set_session(handle);
        request.set_id(m_janeId);
        request.set_new_password("another secret");
        request.set_current_password("not it");
        kez::rpc::ResultReply reply;
        grpc::ClientContext context;
        client->Name(context);
        EXPECT_TRUE(client->stub->SetUserPassword(&context, request, &reply).ok());
        return reply.result();
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(change().error().code(), EngineError::errCantSetUserPassWord);
    const kez::rpc::Result refused = change();
    EXPECT_EQ(refused.error().code(), EngineError::errCantSetUserPassWord);
    EXPECT_EQ(DetailOf(refused), kThrottled);
    const auto other = Attach();
    EXPECT_EQ(DetailOf(Login(*other, other->Open(), "jane", kJanePassword)), kThrottled);
}

// A request larger than the server takes: refused by the transport, a clear error through the
// client library, which checks what it sends against what the server said.
TEST_F(ServiceLimitsTest, RequestsLargerThanTheServerTakesAreRefused)
{
    const auto client = Attach();
    const std::string handle = client->Open("Administrator", kAdminPassword);
    kez::rpc::AddFilesRequest request;
    request.set_session(handle);
    for (int i = 0; i < 2000; ++i)
        request.add_files()->set_name(std::string(600, 'a') + std::to_string(i));
    ASSERT_GT(request.ByteSizeLong(), std::size_t{1} << 20);
    kez::rpc::UuidsReply reply;
    grpc::ClientContext context;
    client->Name(context);
    const grpc::Status status = client->stub->AddFiles(&context, request, &reply);
    EXPECT_EQ(status.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);
    DBERROR error;
    EXPECT_FALSE(kez::rpc::RemoteChannel::Failed(status, error));
    EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument);
    EXPECT_NE(error.GetText().find("larger"), std::string::npos) << error.GetText();

    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    ASSERT_NO_FATAL_FAILURE(ConnectAsAdministrator(engine, session));
    // Replacing a file's references is one change; it is not split.
    const std::vector<CUUID> references(70000, Unknown(1));
    EXPECT_FALSE(engine->SetReferences(session, Unknown(2), references, error));
    EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument);
    EXPECT_EQ(error.GetText(), "the request is larger than the server takes (1048576 bytes)");
    EXPECT_TRUE(engine->IsSessionActive(session));
    engine->CloseSession(session, true);
}

// Lists of files and objects beyond one message's size travel in parts, as one call.
TEST_F(ServiceLimitsTest, LongListsTravelInParts)
{
    DBERROR error;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    ASSERT_NO_FATAL_FAILURE(ConnectAsAdministrator(engine, session));
    CUUID folder;
    ASSERT_TRUE(engine->AddContainer(session, CUUID(), "bulk", 1, folder, error)) << error.GetText();

    constexpr int kFiles = 12000;
    std::vector<kez::engine::NewFileRecord> files(kFiles);
    for (int i = 0; i < kFiles; ++i) {
        files[i].name = std::string(100, 'f') + std::to_string(i);
        files[i].type = 49;
    }
    std::vector<CUUID> uuids;
    ASSERT_TRUE(engine->AddFiles(session, folder, files, uuids, error)) << error.GetText();
    ASSERT_EQ(uuids.size(), static_cast<std::size_t>(kFiles));

    // Each object once, in the list's order, unknown ones skipped, across the parts.
    std::vector<CUUID> listed = uuids;
    for (std::uint32_t i = 0; i < 10000; ++i)
        listed.push_back(Unknown(i));
    listed.insert(listed.end(), uuids.begin(), uuids.end());
    std::vector<CUUID> seen;
    int count = 0;
    ASSERT_TRUE(engine->EnumObjects(
        session, listed,
        [&](const kez::engine::ObjectRecord& object) {
            seen.push_back(object.uuid);
            return true;
        },
        count, error))
        << error.GetText();
    EXPECT_EQ(count, kFiles);
    EXPECT_EQ(seen, uuids);
    // A visitor's false ends the call within a later part.
    seen.clear();
    ASSERT_TRUE(engine->EnumObjects(
        session, listed,
        [&](const kez::engine::ObjectRecord& object) {
            seen.push_back(object.uuid);
            return seen.size() < 5;
        },
        count, error));
    EXPECT_EQ(seen.size(), 5u);
    engine->CloseSession(session, true);
}

// A deletion's list may come in several messages.
TEST_F(ServiceLimitsTest, ADeletionsListComesInParts)
{
    DBERROR error;
    std::vector<CUUID> folders(2);
    for (std::size_t i = 0; i < folders.size(); ++i)
        ASSERT_TRUE(m_embedded->AddContainer(m_admin, CUUID(), "part " + std::to_string(i), 1, folders[i], error));
    const auto client = Attach();
    const std::string handle = client->Open("Administrator", kAdminPassword);
    grpc::ClientContext context;
    client->Name(context);
    const auto stream = client->stub->DeleteItems(&context);
    for (std::size_t i = 0; i < folders.size(); ++i) {
        kez::rpc::DeleteItemsRequest part;
        if (i == 0)
            part.set_session(handle);
        part.add_uuids(kez::rpc::ToBytes(folders[i]));
        part.set_more(i + 1 < folders.size());
        ASSERT_TRUE(stream->Write(part));
    }
    kez::rpc::DeleteItemsReply reply;
    while (stream->Read(&reply) && !reply.done()) {
        if (reply.asked()) {
            ASSERT_TRUE(stream->Write(kez::rpc::DeleteItemsRequest()));
        }
    }
    stream->WritesDone();
    EXPECT_TRUE(stream->Finish().ok());
    EXPECT_TRUE(reply.result().ok()) << reply.result().error().text();
    EXPECT_EQ(reply.deleted(), 2);
}

// An RQL statement longer than the server takes is refused before the engine reads it.
TEST_F(ServiceLimitsTest, RqlLongerThanTheServerTakesIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(Serve([](kez::rpc::SServiceLimits& limits) { limits.rql = 64; }));
    const auto client = Attach();
    const std::string handle = client->Open("Administrator", kAdminPassword);
    for (const std::size_t length : {64, 65}) {
        kez::rpc::RqlRequest request;
        request.set_session(handle);
        request.set_statement("SELECT" + std::string(length - 6, ' '));
        grpc::ClientContext context;
        client->Name(context);
        const auto stream = client->stub->ExecuteRql(&context, request);
        kez::rpc::RqlReply reply;
        kez::rpc::RqlReply last;
        while (stream->Read(&reply))
            last = reply;
        EXPECT_TRUE(stream->Finish().ok());
        ASSERT_TRUE(last.done());
        const bool refused =
            last.result().error().text() == "the RQL statement is longer than the server takes (64 bytes)";
        EXPECT_EQ(refused, length > 64) << last.result().error().text();
        if (refused) {
            EXPECT_EQ(last.result().error().code(), EngineError::errInvalidArgument);
        }
    }
}

// A connection opens as many sessions as the server takes; others and a closed one's place
// stay open.
TEST_F(ServiceLimitsTest, SessionsBeyondTheConnectionsLimitAreRefused)
{
    ASSERT_NO_FATAL_FAILURE(Serve([](kez::rpc::SServiceLimits& limits) { limits.sessions = 2; }));
    const auto client = Attach();
    const auto open = [](RawClient& connection) {
        kez::rpc::OpenSessionRequest request;
        request.set_link(connection.link);
        request.set_server(kServer);
        request.set_port(kez::test::kPort);
        request.set_protocol_version(1);
        kez::rpc::OpenSessionReply reply;
        grpc::ClientContext context;
        connection.Name(context);
        EXPECT_TRUE(connection.stub->OpenSession(&context, request, &reply).ok());
        return reply;
    };
    const kez::rpc::OpenSessionReply first = open(*client);
    EXPECT_TRUE(first.result().ok());
    EXPECT_EQ(first.max_request_bytes(), 1048576u);
    EXPECT_TRUE(open(*client).result().ok());
    const kez::rpc::OpenSessionReply third = open(*client);
    EXPECT_FALSE(third.result().ok());
    EXPECT_EQ(third.result().error().code(), EngineError::errCantOpenCreate);
    EXPECT_EQ(third.result().error().text(),
              "cannot open a session: the connection has 2 sessions open, as many as the server takes");
    EXPECT_TRUE(open(*Attach()).result().ok());

    kez::rpc::CloseSessionRequest close;
    close.set_session(first.session());
    close.set_end_on_server(true);
    kez::rpc::ResultReply closed;
    grpc::ClientContext context;
    client->Name(context);
    ASSERT_TRUE(client->stub->CloseSession(&context, close, &closed).ok());
    EXPECT_TRUE(open(*client).result().ok());
}

// While a connection runs as many streaming calls as the server takes, another is refused at
// once; its place is free again when one ends.
TEST_F(ServiceLimitsTest, StreamsBeyondTheConnectionsLimitAreRefused)
{
    ASSERT_NO_FATAL_FAILURE(Serve([](kez::rpc::SServiceLimits& limits) { limits.streams = 1; }));
    DBERROR error;
    CUUID folder;
    ASSERT_TRUE(m_embedded->AddContainer(m_admin, CUUID(), "held", 1, folder, error));
    const auto client = Attach();
    const std::string handle = client->Open("Administrator", kAdminPassword);

    // A deletion that waits for its answer holds the connection's one stream.
    grpc::ClientContext deleting;
    client->Name(deleting);
    const auto deletion = client->stub->DeleteItems(&deleting);
    kez::rpc::DeleteItemsRequest first;
    first.set_session(handle);
    first.add_uuids(kez::rpc::ToBytes(folder));
    ASSERT_TRUE(deletion->Write(first));
    kez::rpc::DeleteItemsReply asked;
    ASSERT_TRUE(deletion->Read(&asked));
    ASSERT_TRUE(asked.asked());

    const auto enumerate = [&](RawClient& connection, const std::string& session) {
        kez::rpc::EnumTreeRequest request;
        request.set_session(session);
        request.mutable_query()->set_parent(kez::rpc::ToBytes(folder));
        request.mutable_query()->set_depth(1);
        request.mutable_query()->set_selector(-1);
        grpc::ClientContext context;
        connection.Name(context);
        const auto stream = connection.stub->EnumTree(&context, request);
        kez::rpc::ObjectBatch batch;
        kez::rpc::ObjectBatch last;
        while (stream->Read(&batch))
            last = batch;
        EXPECT_TRUE(stream->Finish().ok());
        EXPECT_TRUE(last.done());
        return last.result();
    };
    const kez::rpc::Result refused = enumerate(*client, handle);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code(), EngineError::errInvalidArgument);
    EXPECT_EQ(refused.error().text(),
              "the connection runs 1 streaming calls already, as many as the server takes at once");
    const auto other = Attach();
    EXPECT_TRUE(enumerate(*other, other->Open("Administrator", kAdminPassword)).ok());

    kez::rpc::DeleteItemsRequest stop;
    stop.set_stop(true);
    ASSERT_TRUE(deletion->Write(stop));
    kez::rpc::DeleteItemsReply reply;
    while (deletion->Read(&reply) && !reply.done()) {
    }
    deletion->WritesDone();
    EXPECT_TRUE(deletion->Finish().ok());
    EXPECT_TRUE(enumerate(*client, handle).ok());
}

// Event streams are bounded per connection and per address, before any login: one more is
// refused at once with the reason, and its place is free again once one ends.
TEST_F(ServiceLimitsTest, AttachesBeyondTheConnectionsOrTheAddresssLimitAreRefused)
{
    struct SCase
    {
        const char* what;
        std::size_t attaches;
        std::size_t address;
        bool oneConnection;
        const char* refusal;
    };
    const std::vector<SCase> cases{
        {"on one connection", 3, 100, true, "the connection has 3 event streams attached, as many as the server takes"},
        {"from one address", 100, 3, false, "the address has 3 event streams attached, as many as the server takes"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Serve(
            [&](kez::rpc::SServiceLimits& limits) {
                limits.attaches = c.attaches;
                limits.addressAttaches = c.address;
            },
            "[::]:0"));
        const std::size_t logged = LinesWith("refused a connection from 127.0.0.1: ").size();
        const auto first = Connection();
        std::vector<std::unique_ptr<RawClient>> others;
        const auto next = [&](grpc::Status& refusal) {
            if (c.oneConnection)
                return AttachOn(*first, refusal);
            others.push_back(Connection());
            return AttachOn(*others.back(), refusal);
        };
        std::vector<std::unique_ptr<SStream>> streams;
        grpc::Status refusal;
        for (int i = 0; i < 3; ++i) {
            streams.push_back(next(refusal));
            ASSERT_TRUE(streams.back()) << i << ": " << refusal.error_message();
        }
        EXPECT_EQ(m_host.Service()->ConnectionCount(), 3u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(next(refusal));
            EXPECT_EQ(refusal.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);
            EXPECT_EQ(refusal.error_message(), c.refusal);
        }
        EXPECT_EQ(LinesWith("refused a connection from 127.0.0.1: ").size(), logged + 2);
        EXPECT_EQ(m_host.Service()->ConnectionCount(), 3u);

        streams.front().reset();
        ASSERT_TRUE(kez::test::WaitUntil([&] { return m_host.Service()->ConnectionCount() == 2; }));
        streams.push_back(next(refusal));
        EXPECT_TRUE(streams.back()) << refusal.error_message();
        // Another address is not held back by this one.
        const auto v6 = Connection("[::1]");
        EXPECT_TRUE(AttachOn(*v6, refusal)) << refusal.error_message();
    }
}

// An event stream that waits for its events holds no thread of the service: many of them, from
// both loopback addresses, leave the process with as many threads as a few did, and each still carries
// its events.
TEST_F(ServiceLimitsTest, WaitingEventStreamsHoldNoThreadEach)
{
    const std::vector<std::string> hosts{"127.0.0.1", "[::1]"};
    constexpr std::size_t kConnections = 10; // of each address
    constexpr std::size_t kStreams = 10;     // of each connection
    const std::size_t total = hosts.size() * kConnections * kStreams;
    ASSERT_NO_FATAL_FAILURE(Serve(
        [&](kez::rpc::SServiceLimits& limits) {
            limits.attaches = kStreams;
            limits.addressAttaches = kConnections * kStreams;
        },
        "[::]:0"));
    struct SConnection
    {
        std::unique_ptr<RawClient> client;
        std::vector<std::unique_ptr<SStream>> streams;
    };
    std::vector<SConnection> connections;
    const auto attach = [&](SConnection& connection) {
        grpc::Status refusal;
        connection.streams.push_back(AttachOn(*connection.client, refusal));
        ASSERT_TRUE(connection.streams.back()) << refusal.error_message();
    };
    // Whether a message to everyone reaches a session of jane opened on the stream.
    int sent = 0;
    const auto carries = [&](RawClient& client, SStream& stream) {
        client.link = stream.link;
        client.Subscribe(client.Open("jane", kJanePassword));
        const std::string text = "message " + std::to_string(++sent);
        std::atomic<bool> heard{false};
        std::thread reading([&] {
            kez::rpc::Event event;
            while (!heard && stream.events->Read(&event))
                heard = event.kind_case() == kez::rpc::Event::kMessage && event.message().text() == text;
        });
        DBERROR error;
        EXPECT_TRUE(m_embedded->SendGroupMessage(m_admin, text, -1, error)) << error.GetText();
        const bool reached = kez::test::WaitUntil([&] { return heard.load(); });
        if (!reached)
            stream.context.TryCancel();
        reading.join();
        return reached;
    };

    // A stream of each address first, carrying an event: what a service runs with any at all.
    for (const std::string& host : hosts) {
        connections.push_back({Connection(host), {}});
        ASSERT_NO_FATAL_FAILURE(attach(connections.back()));
        EXPECT_TRUE(carries(*connections.back().client, *connections.back().streams.back())) << host;
    }
    const std::size_t few = ThreadCount();
    for (std::size_t i = 0; i < hosts.size() * kConnections; ++i) {
        if (i >= connections.size())
            connections.push_back({Connection(hosts[i % hosts.size()]), {}});
        while (connections[i].streams.size() < kStreams)
            ASSERT_NO_FATAL_FAILURE(attach(connections[i]));
    }
    ASSERT_EQ(m_host.Service()->ConnectionCount(), total);
    const std::size_t many = ThreadCount();
    EXPECT_LT(many, few + total / 4) << few << " threads with " << hosts.size() << " event streams, " << many
                                     << " with " << total;
    // The last stream of each connection still carries its events.
    for (SConnection& connection : connections)
        EXPECT_TRUE(carries(*connection.client, *connection.streams.back()));
    connections.clear();
    EXPECT_TRUE(kez::test::WaitUntil([&] { return m_host.Service()->ConnectionCount() == 0; }));
}

// The session limit is the connection's, however many event streams it attached; another
// connection keeps its own.
TEST_F(ServiceLimitsTest, SessionsAreCountedOverAllEventStreamsOfAConnection)
{
    ASSERT_NO_FATAL_FAILURE(Serve([](kez::rpc::SServiceLimits& limits) { limits.sessions = 3; }));
    const auto client = Connection();
    grpc::Status refusal;
    std::vector<std::unique_ptr<SStream>> streams;
    for (int i = 0; i < 3; ++i) {
        streams.push_back(AttachOn(*client, refusal));
        ASSERT_TRUE(streams.back()) << refusal.error_message();
    }
    for (const auto& stream : streams)
        EXPECT_TRUE(OpenOn(*client, stream->link).result().ok());
    for (const auto& stream : streams) {
        const kez::rpc::OpenSessionReply refused = OpenOn(*client, stream->link);
        EXPECT_FALSE(refused.result().ok());
        EXPECT_EQ(refused.result().error().text(),
                  "cannot open a session: the connection has 3 sessions open, as many as the server takes");
    }
    const auto other = Attach();
    EXPECT_TRUE(OpenOn(*other, other->link).result().ok());

    // A stream that ends gives its sessions' places back.
    streams.back().reset();
    ASSERT_TRUE(kez::test::WaitUntil([&] { return m_host.Service()->ConnectionCount() == 3; }));
    EXPECT_TRUE(OpenOn(*client, streams.front()->link).result().ok());
    EXPECT_FALSE(OpenOn(*client, streams.front()->link).result().ok());
}

// A full table of addresses forgets no address that is locked out: it stays locked until its
// lockout ends, and while nothing can be forgotten a new address is refused as throttled.
TEST_F(ServiceLimitsTest, ALockedOutAddressStaysLockedWhenTheTableIsFull)
{
    ASSERT_NO_FATAL_FAILURE(Restart(
        [&](kez::rpc::EngineService::SOptions& options) {
            options.clock = m_clock.Function();
            options.maxLoginAddresses = 1;
        },
        "[::]:0"));
    const auto v4 = Attach(true, "127.0.0.1");
    const auto v6 = Attach(true, "[::1]");
    const std::string v4Handle = v4->Open();
    const std::string v6Handle = v6->Open();
    Fail(*v4, v4Handle, 5);
    ASSERT_EQ(LinesWith("refused for").size(), 1u);
    const std::size_t reached = LinesWith("login of").size();
    for (const int step : {0, 29}) {
        m_clock.Advance(step);
        // The new address is not remembered and does not reach the engine; the locked one
        // stays locked, the right password too.
        for (const auto& [connection, handle] : {std::pair{v6.get(), v6Handle}, {v4.get(), v4Handle}}) {
            EXPECT_EQ(DetailOf(Login(*connection, handle, "jane", kJanePassword)), kThrottled) << step;
            EXPECT_EQ(DetailOf(Login(*connection, handle, "jane", "not it")), kThrottled) << step;
        }
    }
    EXPECT_EQ(LinesWith("login of").size(), reached) << "a refused login reached the engine";
    m_clock.Advance(1); // the lockout ended: the old address may be forgotten
    EXPECT_TRUE(Login(*v6, v6Handle, "jane", kJanePassword).ok());
    EXPECT_TRUE(Login(*v4, v4Handle, "jane", kJanePassword).ok());
}

} // namespace
