// Uploads reach the engine only whole: the service spools each into a file of its own, refuses
// one past its limit or out of order, lets a failed source fail the write as embedded, and writes
// nothing for one the client abandons. Downloads answer as embedded.

#include "ServiceFixture.h"

#include "support/Wait.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

using kez::engine::EngineError;
using kez::engine::kContentChunkSize;
using kez::test::ServiceFixture;
using DBERROR = CVDBConstants::DBERROR;

namespace {

constexpr std::uint16_t kImage = 49;
constexpr std::size_t kChunk = kContentChunkSize;
// The limit of the service under test: two chunks and a little.
constexpr std::uint64_t kLimit = 2 * kChunk + 100;

std::string Describe(const DBERROR& error)
{
    return std::to_string(error.GetCode()) + " " + error.GetText();
}

std::vector<std::uint8_t> Pattern(std::size_t size, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t state = seed;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

// Hands out bytes in pieces of at most step; from failAt on answers -1, or throws with throws.
struct SSource
{
    std::vector<std::uint8_t> bytes;
    std::size_t failAt = SIZE_MAX;
    bool throws = false;
    std::size_t step = 100000;

    kez::engine::ContentReader Reader() const
    {
        return [*this, position = std::size_t{0}](void* buffer, std::size_t size) mutable -> long {
            if (position >= failAt) {
                if (throws)
                    throw std::runtime_error("the source broke");
                return -1;
            }
            const std::size_t n = std::min({size, step, bytes.size() - position, failAt - position});
            if (n != 0)
                std::memcpy(buffer, bytes.data() + position, n);
            position += n;
            return static_cast<long>(n);
        };
    }
};

class ContentUploadTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_spool = m_root.Path() / "spool";
        std::filesystem::create_directories(m_spool);
        ASSERT_NO_FATAL_FAILURE(Serve(m_spool));
        DBERROR error;
        bool found = false;
        ASSERT_TRUE(m_embedded->ResolvePath(m_admin, "/data", 3, m_data, found, error)) << Describe(error);
        ASSERT_TRUE(found);
        m_original = Pattern(kChunk + 7, 1);
        m_file = NewFile("kept", m_original);
        m_before = Object(m_file);
    }

    void TearDown() override
    {
        if (m_remote)
            m_remote->CloseSession(m_session, true);
        m_remote.reset();
        m_limited.Stop();
        ServiceFixture::TearDown();
    }

    // A service of the case's own with the limit kLimit, spooling into spool and at most
    // connectionSpool bytes for one connection, and the Administrator logged in through it.
    void Serve(const std::filesystem::path& spool, std::uint64_t connectionSpool = std::uint64_t{8} << 30)
    {
        if (m_remote)
            m_remote->CloseSession(m_session, true);
        m_remote.reset();
        m_limited.Stop();
        kez::rpc::ServiceHost::SOptions options;
        options.listen = "127.0.0.1:0";
        options.certificatePem = m_pair.certificatePem;
        options.privateKeyPem = m_pair.privateKeyPem;
        options.service.spoolFolder = spool;
        options.service.maxUploadBytes = kLimit;
        options.service.maxConnectionSpoolBytes = connectionSpool;
        options.service.log = [this](const std::string& line) {
            std::lock_guard lock(m_linesMutex);
            m_lines.push_back(line);
        };
        std::string problem;
        ASSERT_TRUE(m_limited.Start(std::move(options), problem)) << problem;
        kez::rpc::SEndpoint endpoint = Endpoint();
        endpoint.port = m_limited.Port();
        DBERROR error;
        ASSERT_TRUE(kez::rpc::RemoteServerEngine::Connect(endpoint, kServer, kez::test::kPort, m_remote, error))
            << Describe(error);
        ASSERT_TRUE(m_remote->OpenSession({}, m_session, error));
        kez::engine::UserRecord user;
        ASSERT_TRUE(m_remote->Login(m_session, "Administrator", kez::test::kAdminPassword, user, error))
            << Describe(error);
    }

    CUUID NewFile(const std::string& name, const std::vector<std::uint8_t>& content)
    {
        DBERROR error;
        kez::engine::NewFileRecord record;
        record.name = name;
        record.type = kImage;
        std::vector<CUUID> uuids;
        EXPECT_TRUE(m_embedded->AddFiles(m_admin, m_data, {record}, uuids, error)) << Describe(error);
        if (uuids.size() != 1)
            return CUUID();
        EXPECT_TRUE(m_embedded->WriteContent(m_admin, uuids.front(), SSource{content}.Reader(), error))
            << Describe(error);
        return uuids.front();
    }

    kez::engine::ObjectRecord Object(const CUUID& uuid)
    {
        DBERROR error;
        kez::engine::ObjectRecord object;
        EXPECT_TRUE(m_embedded->GetObject(m_admin, uuid, CUUID(), object, error)) << Describe(error);
        return object;
    }

    std::vector<std::uint8_t> Content(const CUUID& uuid)
    {
        DBERROR error;
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(m_embedded->ReadContent(
            m_admin, uuid,
            [&](const void* data, std::size_t size) {
                const auto* p = static_cast<const std::uint8_t*>(data);
                bytes.insert(bytes.end(), p, p + size);
                return true;
            },
            error))
            << Describe(error);
        return bytes;
    }

    // The file is as SetUp made it: no write reached the engine.
    void ExpectKept()
    {
        EXPECT_EQ(Object(m_file), m_before);
        EXPECT_TRUE(Content(m_file) == m_original);
    }

    bool HasFile(const std::string& name)
    {
        DBERROR error;
        CUUID uuid;
        bool found = false;
        EXPECT_TRUE(m_embedded->FindChild(m_admin, m_data, name, 0xFFFF, uuid, found, error)) << Describe(error);
        return found;
    }

    // Waits until the service logs a line with text.
    bool Logged(const std::string& text)
    {
        return kez::test::WaitUntil([&] {
            std::lock_guard lock(m_linesMutex);
            return std::any_of(m_lines.begin(), m_lines.end(),
                               [&](const std::string& line) { return line.find(text) != std::string::npos; });
        });
    }

    // Lines logged that are line.
    std::size_t CountLogged(const std::string& line)
    {
        std::lock_guard lock(m_linesMutex);
        return static_cast<std::size_t>(std::count(m_lines.begin(), m_lines.end(), line));
    }

    // The bytes the service holds spooled now: the sizes of the files open in this process
    // under the spool folder (the service runs here; its spools are unlinked).
    std::uint64_t SpooledBytes() const
    {
        std::uint64_t bytes = 0;
        std::error_code ec;
        const std::string folder = m_spool.string() + "/";
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            std::error_code linkError;
            const std::string target = std::filesystem::read_symlink(entry.path(), linkError).string();
            struct stat status
            {
            };
            if (!linkError && target.starts_with(folder) && ::stat(entry.path().c_str(), &status) == 0)
                bytes += static_cast<std::uint64_t>(status.st_size);
        }
        return bytes;
    }

    // A connection of the bare protocol to the service under test.
    std::unique_ptr<RawClient> RawAdministrator()
    {
        auto client = std::make_unique<RawClient>();
        grpc::SslCredentialsOptions ssl;
        ssl.pem_root_certs = m_pair.certificatePem;
        grpc::ChannelArguments arguments;
        arguments.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
        client->channel = grpc::CreateCustomChannel("127.0.0.1:" + std::to_string(m_limited.Port()),
                                                    grpc::SslCredentials(ssl), arguments);
        client->stub = kez::rpc::Engine::NewStub(client->channel);
        kez::rpc::AttachRequest request;
        request.set_protocol_version(1);
        client->events = client->stub->Attach(&client->attachContext, request);
        kez::rpc::Event first;
        EXPECT_TRUE(client->events->Read(&first));
        client->link = first.attached();
        return client;
    }

    std::filesystem::path m_spool;
    kez::rpc::ServiceHost m_limited;
    std::shared_ptr<kez::engine::IServerEngine> m_remote;
    kez::engine::SessionId m_session = 0;
    CUUID m_data;
    CUUID m_file;
    std::vector<std::uint8_t> m_original;
    kez::engine::ObjectRecord m_before;

private:
    std::mutex m_linesMutex;
    std::vector<std::string> m_lines;
};

kez::engine::NewUnit Unit(const SSource& source, std::uint8_t flag = 0)
{
    kez::engine::NewUnit unit;
    unit.header.flag = flag;
    unit.reader = source.Reader();
    return unit;
}

TEST_F(ContentUploadTest, AnUploadPastTheLimitIsRefusedAndWritesNothing)
{
    const SSource past{Pattern(kLimit + 1, 2)};
    const SSource half{Pattern(kLimit / 2 + 1, 3)};
    struct Case
    {
        const char* what;
        std::function<bool(DBERROR&)> call;
    };
    const std::vector<Case> cases = {
        {"content one byte past it",
         [&](DBERROR& error) { return m_remote->WriteContent(m_session, m_file, past.Reader(), error); }},
        {"units past it together",
         [&](DBERROR& error) {
             return m_remote->WriteUnits(m_session, m_file, {Unit(half), Unit(half)}, std::nullopt, {}, error);
         }},
        {"a new file past it",
         [&](DBERROR& error) {
             kez::engine::NewFileWithContent file;
             file.folder = m_data;
             file.name = "too large";
             file.type = kImage;
             file.units.push_back(Unit(past));
             kez::engine::CreatedFile created;
             return m_remote->CreateFileWithContent(m_session, file, created, error);
         }},
        {"files past it",
         [&](DBERROR& error) {
             int left = 3;
             const auto next = [&](kez::engine::NewFileRecord& record) {
                 record.name = "added " + std::to_string(left);
                 record.type = kImage;
                 record.originalChecksum.assign(kLimit / 2, 'a');
                 return left-- > 0;
             };
             std::vector<CUUID> uuids;
             return m_remote->AddFilesFrom(m_session, m_data, next, uuids, error);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DBERROR error;
        EXPECT_FALSE(c.call(error));
        EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument) << Describe(error);
        EXPECT_NE(error.GetText().find("larger than the server takes"), std::string::npos) << Describe(error);
        ExpectKept();
    }
    EXPECT_FALSE(HasFile("too large"));
    EXPECT_FALSE(HasFile("added 1"));
    EXPECT_TRUE(Logged("refused an upload from 127.0.0.1: the upload is larger"));

    // Up to the limit, the upload is written.
    const std::vector<std::uint8_t> full = Pattern(kLimit, 4);
    DBERROR error;
    ASSERT_TRUE(m_remote->WriteContent(m_session, m_file, SSource{full}.Reader(), error)) << Describe(error);
    EXPECT_TRUE(Content(m_file) == full);
    // Nothing is left in the spool folder: the private folders are gone, the files unnamed.
    EXPECT_TRUE(std::filesystem::is_empty(m_spool));
}

TEST_F(ContentUploadTest, AFailedSourceFailsTheWriteAsEmbedded)
{
    const CUUID twin = NewFile("twin", m_original);
    const std::vector<std::uint8_t> other = Pattern(kChunk + kChunk / 2, 5);
    const SSource whole{Pattern(1000, 6)};
    const SSource failsLate{other, kChunk + 10};
    const SSource failsAtOnce{other, 0};
    // The same call made on a file of the given engine's session.
    using Write = std::function<bool(kez::engine::IServerEngine&, kez::engine::SessionId, const CUUID&, DBERROR&)>;
    struct Case
    {
        const char* what;
        Write write;
    };
    const std::vector<Case> cases = {
        {"content that fails after a chunk",
         [&](kez::engine::IServerEngine& engine, kez::engine::SessionId session, const CUUID& file, DBERROR& error) {
             return engine.WriteContent(session, file, failsLate.Reader(), error);
         }},
        {"the second of three units fails at once",
         [&](kez::engine::IServerEngine& engine, kez::engine::SessionId session, const CUUID& file, DBERROR& error) {
             return engine.WriteUnits(session, file, {Unit(whole), Unit(failsAtOnce), Unit(whole)}, std::nullopt, {},
                                      error);
         }},
        {"a unit after the failed one has a header the engine refuses",
         [&](kez::engine::IServerEngine& engine, kez::engine::SessionId session, const CUUID& file, DBERROR& error) {
             return engine.WriteUnits(session, file, {Unit(failsLate), Unit(whole, 1)}, std::nullopt, {}, error);
         }},
        {"a new file whose unit fails",
         [&](kez::engine::IServerEngine& engine, kez::engine::SessionId session, const CUUID&, DBERROR& error) {
             kez::engine::NewFileWithContent file;
             file.folder = m_data;
             file.name = "failed";
             file.type = kImage;
             file.units = {Unit(whole), Unit(failsLate)};
             kez::engine::CreatedFile created;
             return engine.CreateFileWithContent(session, file, created, error);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DBERROR embedded;
        EXPECT_FALSE(c.write(*m_embedded, m_admin, twin, embedded));
        DBERROR remote;
        EXPECT_FALSE(c.write(*m_remote, m_session, m_file, remote));
        EXPECT_EQ(remote.GetCode(), embedded.GetCode()) << Describe(remote);
        EXPECT_EQ(remote.GetText(), embedded.GetText());
        EXPECT_EQ(remote.GetDetail(), embedded.GetDetail());
        ExpectKept();
        EXPECT_TRUE(Content(twin) == m_original);
    }
    EXPECT_FALSE(HasFile("failed"));
}

// A raw upload: its parts in order, the last one repeated.
struct SRawUpload
{
    std::unique_ptr<grpc::ClientWriter<kez::rpc::UploadPart>> (kez::rpc::Engine::Stub::*method)(grpc::ClientContext*,
                                                                                                kez::rpc::UploadReply*);
    std::vector<kez::rpc::UploadPart> parts;
    int repeatLast = 1;
};

kez::rpc::UploadPart Data(std::size_t size, bool failed = false)
{
    kez::rpc::UploadPart part;
    part.set_data(std::string(size, 'x'));
    part.set_failed(failed);
    return part;
}

kez::rpc::UploadPart Done()
{
    kez::rpc::UploadPart part;
    part.set_done(true);
    return part;
}

TEST_F(ContentUploadTest, AnUploadThatBreaksThePartOrderIsRefused)
{
    auto client = RawAdministrator();
    const std::string handle = client->Open("Administrator", kez::test::kAdminPassword);
    kez::rpc::UploadPart content;
    content.set_session(handle);
    content.mutable_write_content()->set_file(kez::rpc::ToBytes(m_file));
    kez::rpc::UploadPart units;
    units.set_session(handle);
    units.mutable_write_units()->set_file(kez::rpc::ToBytes(m_file));
    kez::rpc::UploadPart files;
    files.set_session(handle);
    files.mutable_add_files()->set_folder(kez::rpc::ToBytes(m_data));
    kez::rpc::UploadPart unitStart;
    unitStart.set_unit_start(true);
    kez::rpc::UploadPart manyFiles;
    manyFiles.mutable_files()->Reserve(2048);
    for (int i = 0; i < 2048; ++i)
        manyFiles.add_files();
    kez::rpc::UploadPart someFiles;
    someFiles.add_files()->set_name("listed");

    using Stub = kez::rpc::Engine::Stub;
    struct Case
    {
        const char* what;
        SRawUpload upload;
        const char* refusal;
    };
    const std::vector<Case> cases = {
        {"no head", {&Stub::WriteContent, {Data(10), Done()}}, "does not begin with the head of its call"},
        {"another call's head", {&Stub::WriteContent, {units, Done()}}, "does not begin with the head of its call"},
        {"a second head", {&Stub::WriteContent, {content, content, Done()}}, "only the first part"},
        {"a unit header in content", {&Stub::WriteContent, {content, unitStart, Done()}}, "one unit without a header"},
        {"content before its unit's header", {&Stub::WriteUnits, {units, Data(10), Done()}}, "before the header"},
        {"content after its source failed",
         {&Stub::WriteContent, {content, Data(10, true), Data(10), Done()}},
         "follows the failure"},
        {"files in a content upload", {&Stub::WriteContent, {content, someFiles, Done()}}, "carries files"},
        {"a part after the last", {&Stub::WriteContent, {content, Data(10), Done(), Data(10)}}, "after its last part"},
        {"no last part", {&Stub::WriteContent, {content, Data(10)}}, "ended before its last part"},
        {"no last part of files", {&Stub::AddFilesFrom, {files, someFiles}}, "ended before its last part"},
        {"more files than an upload adds", {&Stub::AddFilesFrom, {files, manyFiles}, 489}, "at most 1000000 files"},
    };
    int count = 0;
    DBERROR error;
    ASSERT_TRUE(m_embedded->CountFiles(m_admin, m_data, 0, count, error)) << Describe(error);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grpc::ClientContext context;
        client->Name(context);
        kez::rpc::UploadReply reply;
        auto writer = (client->stub.get()->*c.upload.method)(&context, &reply);
        bool open = true;
        for (std::size_t i = 0; open && i < c.upload.parts.size(); ++i) {
            const int times = i + 1 == c.upload.parts.size() ? c.upload.repeatLast : 1;
            for (int n = 0; open && n < times; ++n)
                open = writer->Write(c.upload.parts[i]);
        }
        if (open)
            writer->WritesDone();
        ASSERT_TRUE(writer->Finish().ok());
        ASSERT_FALSE(reply.result().ok());
        EXPECT_EQ(reply.result().error().code(), EngineError::errInvalidArgument);
        EXPECT_NE(reply.result().error().text().find(c.refusal), std::string::npos) << reply.result().error().text();
        ExpectKept();
    }
    int after = 0;
    ASSERT_TRUE(m_embedded->CountFiles(m_admin, m_data, 0, after, error)) << Describe(error);
    EXPECT_EQ(after, count);
}

TEST_F(ContentUploadTest, AnAbandonedUploadWritesNothing)
{
    const SSource breaks{Pattern(2 * kChunk, 7), kChunk + 5, true};
    struct Case
    {
        const char* what;
        std::function<void()> abandon;
    };
    const std::vector<Case> cases = {
        {"the remote engine's source throws",
         [&] {
             DBERROR error;
             EXPECT_THROW(m_remote->WriteContent(m_session, m_file, breaks.Reader(), error), std::runtime_error);
         }},
        {"a raw client cancels",
         [&] {
             auto client = RawAdministrator();
             kez::rpc::UploadPart head;
             head.set_session(client->Open("Administrator", kez::test::kAdminPassword));
             head.mutable_write_content()->set_file(kez::rpc::ToBytes(m_file));
             grpc::ClientContext context;
             client->Name(context);
             kez::rpc::UploadReply reply;
             auto writer = client->stub->WriteContent(&context, &reply);
             ASSERT_TRUE(writer->Write(head));
             ASSERT_TRUE(writer->Write(Data(kChunk)));
             context.TryCancel();
             EXPECT_FALSE(writer->Finish().ok());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Serve(m_spool));
        c.abandon();
        // A stopped service runs none of its calls any more: whatever the upload did is done.
        m_limited.Stop();
        ExpectKept();
    }
    // The remote engine goes on after an upload it abandoned.
    ASSERT_NO_FATAL_FAILURE(Serve(m_spool));
    DBERROR error;
    EXPECT_THROW(m_remote->WriteContent(m_session, m_file, breaks.Reader(), error), std::runtime_error);
    const std::vector<std::uint8_t> next = Pattern(100, 8);
    ASSERT_TRUE(m_remote->WriteContent(m_session, m_file, SSource{next}.Reader(), error)) << Describe(error);
    EXPECT_TRUE(Content(m_file) == next);
}

TEST_F(ContentUploadTest, ASpoolThatCannotBeMadeFailsTheUploadAndKeepsTheContent)
{
    ASSERT_NO_FATAL_FAILURE(Serve(m_root.Path() / "no such folder"));
    DBERROR error;
    EXPECT_FALSE(m_remote->WriteContent(m_session, m_file, SSource{Pattern(100, 9)}.Reader(), error));
    EXPECT_EQ(error.GetCode(), EngineError::errCantOpenCreate) << Describe(error);
    EXPECT_EQ(error.GetText().find(m_root.Path().string()), std::string::npos) << "no server path is told";
    ExpectKept();
    // An upload without bytes needs no spool.
    ASSERT_TRUE(m_remote->WriteContent(m_session, m_file, SSource{}.Reader(), error)) << Describe(error);
    EXPECT_TRUE(Content(m_file).empty());
}

TEST_F(ContentUploadTest, DownloadsAnswerAsEmbedded)
{
    // More than one request of ReadUnitBytes holds.
    const std::size_t size = 9 * 1024 * 1024 + 5;
    const std::vector<std::uint8_t> large = Pattern(size, 10);
    DBERROR error;
    ASSERT_TRUE(m_embedded->WriteContent(m_admin, m_file, SSource{large}.Reader(), error)) << Describe(error);
    struct Read
    {
        const char* what;
        std::uint32_t unit;
        std::uint64_t offset;
        std::size_t maxBytes;
    };
    for (const Read& r : std::vector<Read>{{"all of it from an offset", 0, 3, SIZE_MAX},
                                           {"exactly two requests' worth", 0, 0, 8 * 1024 * 1024},
                                           {"fewer at its end", 0, size - 2, 10 * 1024 * 1024},
                                           {"none past it", 0, size + 1, 5 * 1024 * 1024},
                                           {"none asked", 0, 0, 0},
                                           {"no such unit", 7, 0, 100}}) {
        SCOPED_TRACE(r.what);
        std::vector<std::uint8_t> embedded{1};
        DBERROR embeddedError;
        const bool embeddedOk =
            m_embedded->ReadUnitBytes(m_admin, m_file, r.unit, r.offset, r.maxBytes, embedded, embeddedError);
        std::vector<std::uint8_t> remote{1};
        DBERROR remoteError;
        EXPECT_EQ(m_remote->ReadUnitBytes(m_session, m_file, r.unit, r.offset, r.maxBytes, remote, remoteError),
                  embeddedOk);
        EXPECT_TRUE(remote == embedded) << remote.size() << " bytes, not " << embedded.size();
        EXPECT_EQ(remoteError.GetCode(), embeddedError.GetCode()) << Describe(remoteError);
        EXPECT_EQ(remoteError.GetText(), embeddedError.GetText());
    }

    // A sink's false ends the read well, with the error untouched, and the next call is served.
    using ReadCall = std::function<bool(kez::engine::IServerEngine&, kez::engine::SessionId,
                                        const kez::engine::ContentSink&, DBERROR&)>;
    struct Stop
    {
        const char* what;
        ReadCall read;
    };
    for (const Stop& s : std::vector<Stop>{
             {"content", [&](kez::engine::IServerEngine&engine, kez::engine::SessionId session,
                             const kez::engine::ContentSink&sink,
                             DBERROR&failure) { return engine.ReadContent(session, m_file, sink, failure); }},
             {"a unit", [&](kez::engine::IServerEngine&engine, kez::engine::SessionId session,
                            const kez::engine::ContentSink&sink,
                            DBERROR&failure) { return engine.ReadUnit(session, m_file, 0, sink, failure); }}}) {
        SCOPED_TRACE(s.what);
        for (const bool remote : {false, true}) {
            SCOPED_TRACE(remote ? "remote" : "embedded");
            int calls = 0;
            DBERROR failure;
            EngineError::Fail(failure, EngineError::errDatabaseError, "left as it was");
            EXPECT_TRUE(s.read(
                remote ? *m_remote : *m_embedded, remote ? m_session : m_admin,
                [&](const void*, std::size_t) { return ++calls < 2; }, failure));
            EXPECT_EQ(calls, 2);
            EXPECT_EQ(failure.GetCode(), EngineError::errDatabaseError);
            EXPECT_EQ(failure.GetText(), "left as it was");
        }
        std::vector<kez::engine::UnitHeader> units;
        EXPECT_TRUE(m_remote->GetUnits(m_session, m_file, units, error)) << Describe(error);
    }
}

// The first part of a raw upload of method: its head, naming handle's session.
kez::rpc::UploadPart HeadOf(const SRawUpload& upload, const std::string& handle, const CUUID& file, const CUUID& folder)
{
    using Stub = kez::rpc::Engine::Stub;
    kez::rpc::UploadPart head;
    head.set_session(handle);
    if (upload.method == &Stub::WriteContent)
        head.mutable_write_content()->set_file(kez::rpc::ToBytes(file));
    else if (upload.method == &Stub::WriteUnits)
        head.mutable_write_units()->set_file(kez::rpc::ToBytes(file));
    else if (upload.method == &Stub::CreateFileWithContent) {
        head.mutable_create_file()->set_folder(kez::rpc::ToBytes(folder));
        head.mutable_create_file()->set_name("not logged in");
        head.mutable_create_file()->set_type(kImage);
    } else
        head.mutable_add_files()->set_folder(kez::rpc::ToBytes(folder));
    return head;
}

// A session that is not logged in, or no longer, uploads nothing: the upload is refused at its
// first part, as the engine refuses the write, before anything is spooled.
TEST_F(ContentUploadTest, AnUploadOfASessionNotLoggedInIsRefusedAtItsFirstPart)
{
    auto client = RawAdministrator();
    const std::string never = client->Open();
    const std::string loggedOut = client->Open("Administrator", kez::test::kAdminPassword);
    {
        kez::rpc::SessionRequest logout;
        logout.set_session(loggedOut);
        kez::rpc::ResultReply reply;
        grpc::ClientContext context;
        client->Name(context);
        ASSERT_TRUE(client->stub->Logout(&context, logout, &reply).ok());
        ASSERT_TRUE(reply.result().ok()) << reply.result().error().text();
    }
    // What the engine answers such a session.
    kez::engine::SessionId plain = 0;
    DBERROR embedded;
    ASSERT_TRUE(m_embedded->OpenSession({}, plain, embedded));
    EXPECT_FALSE(m_embedded->WriteContent(plain, m_file, SSource{Pattern(10, 11)}.Reader(), embedded));
    m_embedded->CloseSession(plain, true);

    using Stub = kez::rpc::Engine::Stub;
    kez::rpc::UploadPart unitStart;
    unitStart.set_unit_start(true);
    kez::rpc::UploadPart someFiles;
    someFiles.add_files()->set_name("listed");
    struct SCase
    {
        const char* what;
        SRawUpload upload;
    };
    const std::vector<SCase> cases{
        {"content", {&Stub::WriteContent, {Data(kChunk), Data(kChunk)}}},
        {"units", {&Stub::WriteUnits, {unitStart, Data(kChunk)}}},
        {"a new file", {&Stub::CreateFileWithContent, {unitStart, Data(kChunk)}}},
        {"files", {&Stub::AddFilesFrom, {someFiles, someFiles}}},
    };
    std::size_t refusals = 0;
    for (const SCase& c : cases) {
        for (const auto& [how, handle] : {std::pair{"never logged in", never}, {"logged out", loggedOut}}) {
            SCOPED_TRACE(std::string(c.what) + ", " + how);
            grpc::ClientContext context;
            client->Name(context);
            kez::rpc::UploadReply reply;
            auto writer = (client->stub.get()->*c.upload.method)(&context, &reply);
            bool open = writer->Write(HeadOf(c.upload, handle, m_file, m_data));
            // Refused while the upload is still open, before its other parts come.
            ++refusals;
            ASSERT_TRUE(kez::test::WaitUntil(
                [&] { return CountLogged("refused an upload from 127.0.0.1: " + embedded.GetText()) == refusals; }));
            for (std::size_t i = 0; open && i < c.upload.parts.size(); ++i)
                open = writer->Write(c.upload.parts[i]);
            if (open)
                writer->WritesDone();
            ASSERT_TRUE(writer->Finish().ok());
            EXPECT_FALSE(reply.result().ok());
            EXPECT_EQ(reply.result().error().code(), embedded.GetCode()) << reply.result().error().text();
            EXPECT_EQ(reply.result().error().text(), embedded.GetText());
            ExpectKept();
        }
    }
    EXPECT_FALSE(HasFile("not logged in"));
    EXPECT_FALSE(HasFile("listed"));
}

// The uploads of one connection hold at most the connection's share of the spool at once;
// another connection has its own, and a finished upload gives its bytes back.
TEST_F(ContentUploadTest, TheUploadsOfAConnectionSpoolAtMostItsShare)
{
    ASSERT_NO_FATAL_FAILURE(Serve(m_spool, kLimit));
    auto client = RawAdministrator();
    const std::string handle = client->Open("Administrator", kez::test::kAdminPassword);
    kez::rpc::UploadPart head;
    head.set_session(handle);
    head.mutable_write_content()->set_file(kez::rpc::ToBytes(m_file));
    // Content the share takes once, but not twice.
    const std::size_t size = kLimit / 2 + 1;
    const auto upload = [&](RawClient& connection, std::vector<kez::rpc::UploadPart> parts) {
        grpc::ClientContext context;
        connection.Name(context);
        kez::rpc::UploadReply reply;
        auto writer = connection.stub->WriteContent(&context, &reply);
        bool open = true;
        for (std::size_t i = 0; open && i < parts.size(); ++i)
            open = writer->Write(parts[i]);
        if (open)
            writer->WritesDone();
        EXPECT_TRUE(writer->Finish().ok());
        return reply.result();
    };

    // An upload that holds its bytes, unfinished.
    grpc::ClientContext holding;
    client->Name(holding);
    kez::rpc::UploadReply held;
    auto holder = client->stub->WriteContent(&holding, &held);
    ASSERT_TRUE(holder->Write(head));
    ASSERT_TRUE(holder->Write(Data(size)));
    // Another of the connection is refused once the held one's bytes are counted, which they
    // are before they are spooled.
    ASSERT_TRUE(kez::test::WaitUntil([&] { return SpooledBytes() >= size; }));
    const kez::rpc::Result refused = upload(*client, {head, Data(size), Done()});
    EXPECT_EQ(refused.error().code(), EngineError::errInvalidArgument);
    EXPECT_EQ(refused.error().text(), "the connection's uploads hold as many bytes as the server keeps for one (" +
                                          std::to_string(kLimit) + " bytes)");
    auto other = RawAdministrator();
    const kez::rpc::Result elsewhere =
        upload(*other, {HeadOf({&kez::rpc::Engine::Stub::WriteContent, {}},
                               other->Open("Administrator", kez::test::kAdminPassword), m_file, m_data),
                        Data(size), Done()});
    EXPECT_TRUE(elsewhere.ok()) << elsewhere.error().text();

    ASSERT_TRUE(holder->Write(Done()));
    holder->WritesDone();
    ASSERT_TRUE(holder->Finish().ok());
    EXPECT_TRUE(held.result().ok()) << held.result().error().text();
    const kez::rpc::Result after = upload(*client, {head, Data(size), Done()});
    EXPECT_TRUE(after.ok()) << after.error().text();
}

} // namespace
