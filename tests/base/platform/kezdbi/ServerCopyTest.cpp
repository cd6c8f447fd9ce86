// CVDBFile::ServerCopy between two servers, each reached embedded or through an engine service
// of this process.

#include "base/platform/engineapi/BytesUnit.h"
#include "base/platform/engineapi/ContentUnits.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/kezdbi/VDBUserTable.h"
#include "base/platform/kezrpc/Certificates.h"
#include "base/platform/kezrpc/EngineConnector.h"
#include "base/platform/kezrpc/ServiceHost.h"
#include "support/PeerProcess.h"
#include "support/ServerDamage.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using kez::engine::HistoryRecord;
using kez::engine::IServerEngine;
using kez::engine::NewFileWithContent;
using kez::engine::ObjectRecord;
using kez::engine::PictureRecord;
using kez::engine::SessionId;
using kez::engine::UnitHeader;
using kez::engine::VersionTagRecord;

namespace {

// Both servers are created once per test in SetUp, and a new pairing only opens new sessions on
// them. What one pairing wrote is still there for the next, so the looping tests put the pairing's
// name or number into their folder names.
constexpr const char* kSourceServer = "Source";
constexpr const char* kTargetServer = "Target";
// A naming service whose servers this process serves through its own engine service.
constexpr const char* kServedNaming = "relay.test";
// The type given to the files made here and passed to ServerCopy as well; kType + 1 serves as a
// type that differs from it.
constexpr std::uint16_t kType = 48;

// An engine service of this process on loopback, serving the default naming service's servers.
class CLoopbackService
{
public:
    // Makes a certificate, starts the host with it, then registers the route that leads
    // kServedNaming to the port the host got. On failure it returns false with the reason in
    // problem and leaves no route behind.
    bool Start(std::string& problem)
    {
        kez::rpc::SCertificatePair pair;
        if (!kez::rpc::MakeSelfSigned({"localhost", "127.0.0.1"}, 2, pair, problem))
            return false;
        kez::rpc::ServiceHost::SOptions options;
        // Port 0 lets the system choose a free port, so test processes running side by side don't
        // collide; Port() tells the chosen one once the host has started.
        options.listen = "127.0.0.1:0";
        options.certificatePem = pair.certificatePem;
        options.privateKeyPem = pair.privateKeyPem;
        // The failure limit is raised to the largest value of its type, so that failed logins in a
        // test can't add up to it.
        options.service.limits.loginFailures = std::numeric_limits<std::uint32_t>::max();
        if (!m_host.Start(std::move(options), problem))
            return false;
        // The options were moved into the host but had taken copies of the pair's strings, so the
        // pair can still be read here.
        m_pem = pair.certificatePem;
        kez::rpc::SEndpoint endpoint;
        endpoint.host = "127.0.0.1";
        endpoint.port = m_host.Port();
        // A self-signed certificate is its own root: the client can verify the service only if it
        // is handed this very certificate.
        endpoint.rootCertificates = m_pem;
        // Registered last, so that the name never leads to a host that failed to start.
        kez::rpc::EngineConnector::SetRoute(kServedNaming, endpoint);
        return true;
    }
    ~CLoopbackService()
    {
        // The route goes first, so that no session is sent to a host that is already stopping.
        // This also runs when Start failed or was not called.
        kez::rpc::EngineConnector::SetRoute(kServedNaming, std::nullopt);
        m_host.Stop();
    }
    std::uint16_t Port() const { return m_host.Port(); }
    const std::string& Pem() const { return m_pem; }

private:
    kez::rpc::ServiceHost m_host;
    std::string m_pem;
};

// Repeatable content: byte i is seed * 31 + i * 7 modulo 256, so seed 2 gives 62, 69, 76 and so
// on. The same seed and size give the same bytes, hence the same checksum; two different seeds
// differ at each position, because 31 is odd.
std::vector<std::uint8_t> Bytes(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed * 31 + i * 7);
    return bytes;
}

// Everything a copy must carry, read from one server.
struct SObjectImage
{
    // A null uuid in here marks an object the server doesn't have; the other members are then
    // empty too.
    ObjectRecord record;
    std::vector<UnitHeader> units;
    // Runs parallel to units: bytes[i] is the content of units[i].
    std::vector<std::vector<std::uint8_t>> bytes;
    std::optional<VersionTagRecord> tag;
    std::vector<HistoryRecord> history;
    std::optional<PictureRecord> icon;
    std::optional<PictureRecord> preview;
    // Names instead of the ids in the record, since an id is looked up on the server it came from
    // and need not be the same on the other one.
    std::set<std::string> keywords;
    // A set, so that the order in which a server lists the references doesn't matter when two
    // images are compared.
    std::set<CUUID> references;
    // Left out of ExpectSameObject, because a copy usually lies elsewhere; tests that care about
    // the place check it themselves.
    std::string path;
};

// The common ground of the tests. SetUp makes two servers and a service, OpenPair opens a session
// on each, MakeFile fills the source, Copy runs ServerCopy, and Image reads an object back through
// the engine interface for comparison. OpenPair has to come before the other helpers, which use
// the sessions and engines it sets.
class ServerCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string failure;
        // A fatal failure in SetUp keeps googletest from running the test body, so tests can rely
        // on both servers and the service being there.
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(kSourceServer, failure)) << failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(kTargetServer, failure)) << failure;
        ASSERT_TRUE(m_service.Start(failure)) << failure;
    }

    // A session of the administrator or a user, embedded or through the service.
    std::unique_ptr<CKezDbI> Open(const char* server, bool served, const char* user = "Administrator",
                                  const char* password = kez::test::kAdminPassword)
    {
        // The checks here are EXPECT because ASSERT compiles only in functions returning void. The
        // session is therefore handed back even when opening or login failed, with the failure
        // already recorded.
        auto session = std::make_unique<CKezDbI>();
        session->SetAppInfo("relay test", DBVERSION(), "");
        // The naming service alone decides the way taken: kServedNaming is routed to the loopback
        // service, LOCALHOST opens the server embedded in this process.
        EXPECT_TRUE(session->OpenServerAny(server, served ? kServedNaming : "LOCALHOST", kez::test::kPort))
            << Describe(*session);
        EXPECT_TRUE(session->Login(user, password)) << Describe(*session);
        return session;
    }

    // Can be called again within a test to change the pairing: the sessions are replaced and the
    // engine handles and session ids fetched anew, so none of them may be kept across the call.
    // Callers wrap it in ASSERT_NO_FATAL_FAILURE, because an ASSERT in here ends just this
    // function and not the test.
    void OpenPair(bool sourceServed, bool targetServed)
    {
        m_source = Open(kSourceServer, sourceServed);
        m_target = Open(kTargetServer, targetServed);
        ASSERT_TRUE(m_source->GetEngineSession(m_sourceEngine, m_sourceSession));
        ASSERT_TRUE(m_target->GetEngineSession(m_targetEngine, m_targetSession));
    }

    static std::string Describe(const CKezDbI& session)
    {
        return std::to_string(session.GetLastError()) + " " + session.GetLastErrorStr();
    }

    // Walks the path from the root, a null parent, and creates the folders that are missing. For
    // "/Lib/Sub" the first round takes "Lib" from positions 1 to 3 and moves start to 5; the
    // second finds no further slash, takes "Sub" up to the size of 8, and start 9 ends the loop.
    // The path has to begin with a slash and must not end with one, or an empty name would be
    // looked up.
    CUUID Folder(CKezDbI& db, const std::string& path)
    {
        CUUID parent;
        std::size_t start = 1;
        while (start <= path.size()) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            const std::string name = path.substr(start, end - start);
            // A folder already there is reused, so files can be added to one folder by repeated
            // calls with the same path.
            CUUID child = db.GetUuid(parent, name.c_str(), 3);
            if (child.IsNull())
                child = db.AddFolder(parent, name.c_str());
            EXPECT_FALSE(child.IsNull()) << Describe(db);
            parent = child;
            start = end + 1;
        }
        return parent;
    }

    // A file of the source with two units, a version tag, history, pictures and keywords.
    CUUID MakeFile(const std::string& folder, const std::string& name, std::uint8_t seed,
                   const std::vector<CUUID>& references = {}, std::size_t size = 3000)
    {
        // The file is described completely first and created by one engine call, so a failure
        // shows up in a single place. What varies with the seed lets a mix-up of two files be
        // noticed.
        NewFileWithContent file;
        file.folder = Folder(*m_source, folder);
        file.name = name;
        file.type = kType;
        file.rights = 0x331;
        // Small fixed times that lie far before the present. ExpectSameObject relies on it: a copy
        // dated now must have a later creation time than its source.
        file.created = 1'000'000 + seed;
        file.modified = 2'000'000 + seed;
        file.originalChecksum = "00112233445566778899aabbccddeeff";
        // A keyword can be added to a server just once, so each is looked up first. The first file
        // made creates both, and later files pick up the ids found.
        for (const char* keyword : {"Wood", "Stone"}) {
            std::int16_t id = 0;
            CVDBConstants::DBERROR error;
            kez::engine::KeywordRecord found;
            if (m_sourceEngine->FindKeyword(m_sourceSession, keyword, found, error))
                id = found.id;
            else
                EXPECT_TRUE(m_sourceEngine->AddKeyword(m_sourceSession, keyword, id, error)) << error.GetText();
            file.keywords.push_back(id);
        }
        auto first = std::make_shared<std::vector<std::uint8_t>>(Bytes(size, seed));
        // A second unit of another length and content, so that swapped or merged units are
        // noticed: 3000 bytes give 3000 / 3 + 1 = 1001. The added one keeps this unit from being
        // empty for very small sizes.
        auto second = std::make_shared<std::vector<std::uint8_t>>(Bytes(size / 3 + 1, seed + 1));
        for (const auto& bytes : {first, second}) {
            // The text names the unit's length, so the two units of a default file carry part=3000
            // and part=1001.
            file.units.push_back(kez::engine::MakeBytesUnit(bytes, {"part=" + std::to_string(bytes->size())}));
        }
        VersionTagRecord tag;
        tag.appName = "Modeller";
        tag.appVersion = DBVERSION(std::string("3.1.4.15"));
        tag.extra = "seed=" + std::to_string(seed);
        file.versionTag = tag;
        HistoryRecord entry;
        // Lies between the created and modified times above. The entry stands for history older
        // than the copy, which has to come through in front of what the copy adds.
        entry.time = 1'500'000;
        entry.userId = 1;
        entry.changes = 0x1;
        entry.extra = "earlier";
        file.history = {entry};
        PictureRecord picture;
        picture.width = 2;
        picture.height = 2;
        picture.bitsPerPixel = 24;
        // 2 x 2 pixels of 24 bits need 2 * 2 * 3 = 12 bytes.
        picture.pixels = Bytes(12, seed);
        file.icon = picture;
        // Other pixels than the icon's, so that an icon stored as the preview, or the reverse,
        // fails the comparison.
        picture.pixels = Bytes(12, seed + 2);
        file.preview = picture;
        file.references = references;
        kez::engine::CreatedFile created;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(m_sourceEngine->CreateFileWithContent(m_sourceSession, file, created, error)) << error.GetText();
        return created.uuid;
    }

    // Sets references after creation. A cycle needs this, because a file's UUID is known only once
    // it has been made, so the last link can't be given to MakeFile.
    void SetReferences(const CUUID& file, const std::vector<CUUID>& references)
    {
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(m_sourceEngine->SetReferences(m_sourceSession, file, references, error)) << error.GetText();
    }

    // A file of the target's own in folder: one unit of bytes.
    CUUID TargetFile(const std::string& folder, const std::string& name, std::uint16_t type, std::uint8_t seed)
    {
        // Rights, dates, tag, pictures and keywords are left unset on purpose of the comparison:
        // whatever of them is found after an overwrite must have come from the source.
        NewFileWithContent file;
        file.folder = Folder(*m_target, folder);
        file.name = name;
        file.type = type;
        file.units.push_back(kez::engine::MakeBytesUnit(std::make_shared<std::vector<std::uint8_t>>(Bytes(700, seed))));
        kez::engine::CreatedFile created;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(m_targetEngine->CreateFileWithContent(m_targetSession, file, created, error)) << error.GetText();
        return created.uuid;
    }

    // The object as one side holds it; record.uuid null when it has none.
    static SObjectImage Image(IServerEngine& engine, SessionId session, const CUUID& uuid)
    {
        // Reads the object piece by piece through separate engine calls. Only a failing GetObject
        // ends this early, with an empty image; a later call that fails leaves its member empty,
        // which then shows as a difference from the other side.
        SObjectImage image;
        CVDBConstants::DBERROR error;
        if (!engine.GetObject(session, uuid, {}, image.record, error))
            return {};
        engine.GetPath(session, uuid, image.path, error);
        // The data units: the version unit is made from the tag and the history.
        engine.GetUnits(session, uuid, image.units, error);
        std::erase_if(image.units, [](const UnitHeader& unit) { return unit.flag != 0; });
        // The index runs over the filtered list but is used to address the units on the server.
        // This holds as long as the data units are numbered before the units with a flag.
        for (std::uint32_t unit = 0; unit < image.units.size(); ++unit) {
            std::vector<std::uint8_t> bytes;
            engine.ReadUnitBytes(session, uuid, unit, 0, 8 << 20, bytes, error);
            image.bytes.push_back(std::move(bytes));
        }
        engine.GetVersionTag(session, uuid, image.tag, error);
        engine.GetHistory(session, uuid, image.history, error);
        engine.GetPicture(session, uuid, PictureRecord::eIcon, image.icon, error);
        engine.GetPicture(session, uuid, PictureRecord::ePreview, image.preview, error);
        for (const std::int16_t id : image.record.keywords) {
            kez::engine::KeywordRecord keyword;
            engine.GetKeyword(session, id, keyword, error);
            image.keywords.insert(keyword.name);
        }
        // The call wants a counter, but the set filled by the callback is what the image uses.
        int count = 0;
        engine.EnumReferences(
            session, uuid,
            [&image](const ObjectRecord& object) {
                image.references.insert(object.uuid);
                return true;
            },
            count, error);
        return image;
    }
    SObjectImage SourceImage(const CUUID& uuid) { return Image(*m_sourceEngine, m_sourceSession, uuid); }
    SObjectImage TargetImage(const CUUID& uuid) { return Image(*m_targetEngine, m_targetSession, uuid); }

    // The copy carries the source's content and attributes; dates and owner as asked.
    static void ExpectSameObject(const SObjectImage& source, const SObjectImage& copy, bool keepDates)
    {
        // Without the object the comparisons below would only pile up follow-up failures, so a
        // missing copy ends the check here.
        ASSERT_FALSE(copy.record.uuid.IsNull()) << source.path << " was not copied";
        // The check is meant for copies that kept the source's UUID. Where an object of the target
        // was overwritten under its own UUID, neither this nor the references would match, so that
        // test compares the fields itself.
        EXPECT_EQ(copy.record.uuid, source.record.uuid);
        EXPECT_EQ(copy.record.type, source.record.type);
        EXPECT_EQ(copy.record.size, source.record.size);
        EXPECT_EQ(copy.record.checksum, source.record.checksum);
        EXPECT_EQ(copy.record.rights, source.record.rights);
        EXPECT_EQ(copy.record.originalChecksum, source.record.originalChecksum);
        EXPECT_EQ(copy.units, source.units);
        EXPECT_TRUE(copy.bytes == source.bytes);
        EXPECT_EQ(copy.tag, source.tag);
        // The copy adds one history entry of its own after those of the source, so n entries
        // become n + 1. The size must be established first, because std::equal below reads as many
        // entries from the copy as the source has.
        ASSERT_EQ(copy.history.size(), source.history.size() + 1);
        EXPECT_TRUE(std::equal(source.history.begin(), source.history.end(), copy.history.begin()));
        EXPECT_EQ(copy.icon, source.icon);
        EXPECT_EQ(copy.preview, source.preview);
        EXPECT_EQ(copy.keywords, source.keywords);
        EXPECT_EQ(copy.references, source.references);
        if (keepDates) {
            EXPECT_EQ(copy.record.created, source.record.created);
            EXPECT_EQ(copy.record.modified, source.record.modified);
        } else {
            // The source's time is near 1,000,000, so a copy dated at the time of copying is
            // always later.
            EXPECT_GT(copy.record.created, source.record.created);
        }
    }

    // The arguments of ServerCopy that the tests vary. The defaults, written as {} by callers,
    // overwrite nothing, keep neither dates nor owner, and put main object and references together
    // in the target folder.
    struct SCall
    {
        bool overwrite = false;
        // Separate from overwrite, which concerns the object asked for; this one concerns the
        // objects it references.
        bool overwriteReferences = false;
        bool useSourceOwner = false;
        bool keepDates = false;
        CVDBConstants::EServerCopyMode mode = CVDBConstants::eServerCopyToTargetFolderOnly;
        CVDBFile::ServerCopyCallback progress = nullptr;
        void* progressData = nullptr;
        CVDBFile::ServerCopyCallback confirm = nullptr;
        void* confirmData = nullptr;
    };

    // ServerCopy as the copy worker calls it.
    CUUID Copy(CKezDbI& target, const CUUID& uuid, const std::string& targetPath, std::map<CUUID, CUUID>& copied,
               const SCall& call, CVDBConstants::SC_QZAddons* addons = nullptr)
    {
        // The copy is run by a file object of the target session and pulls from the source
        // session. The object lives for one call only, which is why its error is saved below.
        CVDBFile file(&target);
        // Fresh for each call and passed only when owners are to be kept. The copied map, in
        // contrast, belongs to the caller and carries what was copied from one call to the next.
        std::set<std::int32_t> owners;
        std::map<std::int32_t, CVDBFile::SServerCopyUser> users;
        const CUUID copy = file.ServerCopy(
            m_source.get(), uuid, targetPath, call.mode, kType, 0, CCRC64(0, 0), -1, -1, call.overwrite,
            call.overwriteReferences, call.useSourceOwner, true, true, true, call.progress, call.progressData, &copied,
            false, call.useSourceOwner ? &owners : nullptr, call.useSourceOwner ? &users : nullptr, nullptr, nullptr,
            addons, true, CUUID(), nullptr, CUUID(), CUUID(), CUUID(), call.keepDates, call.keepDates, false,
            call.confirm, call.confirmData);
        // Taken before the file object goes. The tests look at this error as well as at the one of
        // the target session.
        m_lastFileError = file.GetLastErrorDetail();
        return copy;
    }

    int CountOnTarget(const std::string& folder)
    {
        // A missing folder gives -1 and an empty one 0, so a test can tell whether a failed copy
        // also took away the folder.
        const CUUID uuid = m_target->GetUuidFast(folder.c_str(), 3);
        return uuid.IsNull() ? -1 : m_target->GetFileCount(uuid);
    }

    std::vector<std::string> Faults(IServerEngine& engine, SessionId session)
    {
        // An empty list means the check ran and found nothing. If the check itself can't run, the
        // EXPECT fails, so its empty list can't pass as a good result.
        std::vector<std::string> faults;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine.CheckIntegrity(session, faults, error)) << error.GetText();
        return faults;
    }

    // The order of these members matters: they are destroyed from last to first, so engines and
    // sessions go before the service they may run through, and the service before the directory
    // holding the servers.
    kez::test::TestServerRoot m_root{"relay"};
    CLoopbackService m_service;
    std::unique_ptr<CKezDbI> m_source;
    std::unique_ptr<CKezDbI> m_target;
    // Engine and session id belong to the CKezDbI sessions above and are fetched from them by
    // OpenPair. They let a test reach the server below CKezDbI.
    std::shared_ptr<IServerEngine> m_sourceEngine;
    std::shared_ptr<IServerEngine> m_targetEngine;
    SessionId m_sourceSession = 0;
    SessionId m_targetSession = 0;
    CVDBConstants::DBERROR m_lastFileError;
};

// One way of reaching the two servers; name serves the trace of a failure and, in one test, the
// folder and file names.
struct SPairing
{
    const char* name;
    bool sourceServed;
    bool targetServed;
};

// Tests compute a row's number as &pairing - kPairings to number folders and seeds. Their loops
// must therefore take the row by reference, as a copy would have an address outside this array.
constexpr SPairing kPairings[] = {
    {"embedded to embedded", false, false},
    {"embedded to served", false, true},
    {"served to embedded", true, false},
};

// Records what the progress callback is told and can stop the copy. An instance is passed as
// progressData and has to outlive the Copy call.
struct SProgress
{
    std::vector<std::string> names;
    std::size_t stopAfter = 0; // 0: never
    static bool Note(const CVDBFile::SServerCopyInfo& object, void* data)
    {
        auto* self = static_cast<SProgress*>(data);
        self->names.push_back(object.name);
        // The name just added already counts. With stopAfter 1 the first call compares 1 < 1 and
        // says stop; with 3 the first two calls go on and the third stops.
        return self->stopAfter == 0 || self->names.size() < self->stopAfter;
    }
};

// Runs the full comparison for each pairing, on a graph in which one object is referenced twice,
// then copies a second file with the same map.
TEST_F(ServerCopyTest, ACopyCarriesTheObjectAndEverythingItReferences)
{
    for (const SPairing& pairing : kPairings) {
        SCOPED_TRACE(pairing.name);
        ASSERT_NO_FATAL_FAILURE(OpenPair(pairing.sourceServed, pairing.targetServed));
        const std::string folder = std::string("/Dest ") + pairing.name;
        // The rows get 0, 10 and 20, and the files add 1 to 4, so no two files across the pairings
        // share a seed.
        const std::uint8_t seed = static_cast<std::uint8_t>(&pairing - kPairings) * 10;
        // main -> texture -> grain, and main -> grain; big enough to be read a chunk at a time.
        const CUUID grain = MakeFile("/Lib", "grain " + std::string(pairing.name), seed + 1);
        // The 17 bytes beyond five full chunks make the last read a short one, so a reader that
        // handled only whole chunks would lose them.
        const CUUID texture = MakeFile("/Lib/Sub", "texture " + std::string(pairing.name), seed + 2, {grain},
                                       5 * kez::engine::kContentChunkSize + 17);
        const CUUID main = MakeFile("/Src", "main " + std::string(pairing.name), seed + 3, {texture, grain});

        // Maps the UUID on the source to the one on the target. ServerCopy fills it, and the
        // second copy below is given it again.
        std::map<CUUID, CUUID> copied;
        SProgress progress;
        CVDBConstants::SC_QZAddons addons;
        SCall call;
        call.keepDates = true;
        call.progress = &SProgress::Note;
        call.progressData = &progress;
        const CUUID copy = Copy(*m_target, main, folder + "/main.bin", copied, call, &addons);
        ASSERT_EQ(copy, main) << Describe(*m_target);
        EXPECT_EQ(addons.status, 1);
        // grain is reached through both texture and main but must be copied once: three entries
        // here and three progress calls below.
        EXPECT_EQ(copied, (std::map<CUUID, CUUID>{{main, main}, {texture, texture}, {grain, grain}}));
        EXPECT_EQ(progress.names.size(), 3u);
        // The main object comes last, after the objects it references. The name reported is the
        // one from the target path, since the source calls it "main " and the pairing's name.
        EXPECT_EQ(progress.names.back(), "main.bin");
        for (const CUUID& uuid : {main, texture, grain})
            ExpectSameObject(SourceImage(uuid), TargetImage(uuid), true);
        EXPECT_EQ(TargetImage(main).path, folder + "/main.bin");
        // The main object takes its name from the target path, while a reference keeps its own.
        // grain leaves /Lib and lands next to the main object, as the default mode asks.
        EXPECT_EQ(TargetImage(grain).path, folder + "/grain " + std::string(pairing.name));
        EXPECT_EQ(m_target->GetCheckSum(main), m_source->GetCheckSum(main));
        // The checksum is asked for through the session above and through a file object here; both
        // ways have to agree with the source.
        CVDBFile checksum(m_target.get());
        EXPECT_EQ(checksum.GetCheckSum(texture), m_source->GetCheckSum(texture));

        // Without the date flags the copy is dated now; what copied holds is not asked again.
        const CUUID other = MakeFile("/Src", "other " + std::string(pairing.name), seed + 4, {grain});
        progress.names.clear();
        call.keepDates = false;
        ASSERT_EQ(Copy(*m_target, other, folder + "/other.bin", copied, call), other) << Describe(*m_target);
        // grain is referenced by this file too but is already in copied, so the callback hears of
        // other.bin alone.
        EXPECT_EQ(progress.names, std::vector<std::string>{"other.bin"});
        ExpectSameObject(SourceImage(other), TargetImage(other), false);
        EXPECT_TRUE(Faults(*m_sourceEngine, m_sourceSession).empty());
        EXPECT_TRUE(Faults(*m_targetEngine, m_targetSession).empty());
    }
}

// The references run a to c, c to b and b to a, so following them from a leads back to a. The copy
// has to end, make each object once and still set the link that closes the circle.
TEST_F(ServerCopyTest, AReferenceCycleIsCopiedWhole)
{
    ASSERT_NO_FATAL_FAILURE(OpenPair(false, true));
    const CUUID a = MakeFile("/Src", "a.bin", 1);
    const CUUID b = MakeFile("/Src", "b.bin", 2, {a});
    const CUUID c = MakeFile("/Src", "c.bin", 3, {b});
    // a is made first, before c exists, so its reference can only be set afterwards.
    ASSERT_NO_FATAL_FAILURE(SetReferences(a, {c}));
    std::map<CUUID, CUUID> copied;
    ASSERT_EQ(Copy(*m_target, a, "/Dest/a.bin", copied, {}), a) << Describe(*m_target);
    EXPECT_EQ(copied.size(), 3u);
    for (const CUUID& uuid : {a, b, c})
        EXPECT_EQ(TargetImage(uuid).references, SourceImage(uuid).references);
    EXPECT_EQ(CountOnTarget("/Dest"), 3);
    EXPECT_TRUE(Faults(*m_targetEngine, m_targetSession).empty());
}

// Copies two files, changes both at the source and copies again under four settings. Since the
// target still holds the same UUIDs, the flags and the confirm callback decide whether new content
// replaces the old.
TEST_F(ServerCopyTest, AnObjectThereAlreadyIsKeptOrOverwrittenAsAsked)
{
    ASSERT_NO_FATAL_FAILURE(OpenPair(true, false));
    const CUUID part = MakeFile("/Src", "part.bin", 1);
    const CUUID main = MakeFile("/Src", "main.bin", 2, {part});
    std::map<CUUID, CUUID> copied;
    ASSERT_EQ(Copy(*m_target, main, "/Dest/main.bin", copied, {}), main) << Describe(*m_target);
    const SObjectImage first = TargetImage(main);

    // The source changes; the copy is asked for again with fresh maps.
    CVDBConstants::DBERROR error;
    for (const CUUID& uuid : {main, part}) {
        const auto bytes = std::make_shared<std::vector<std::uint8_t>>(Bytes(500, 99));
        // Shared, so that the position is kept even if the callback is copied. With 500 bytes a
        // request for more than that returns 500, and the next one returns 0, which marks the end.
        auto offset = std::make_shared<std::size_t>(0);
        ASSERT_TRUE(m_sourceEngine->WriteContent(
            m_sourceSession, uuid,
            [bytes, offset](void* buffer, std::size_t want) -> long {
                const std::size_t count = std::min(want, bytes->size() - *offset);
                std::memcpy(buffer, bytes->data() + *offset, count);
                *offset += count;
                return static_cast<long>(count);
            },
            error))
            << error.GetText();
    }
    struct SCase
    {
        const char* name;
        bool overwrite;
        bool overwriteReferences;
        bool confirmAnswer;
        bool mainReplaced;
        bool partReplaced;
    };
    // The order counts, as the target carries over from row to row. The first two must leave both
    // objects stale, the third replaces main only, and part is still old there because no earlier
    // row replaced it.
    const SCase cases[] = {
        {"kept", false, false, true, false, false},
        {"declined", true, true, false, false, false},
        {"main only", true, false, true, true, false},
        {"both", true, true, true, true, true},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Answers the confirm callback with a fixed reply and counts how often it was asked.
        struct SConfirm
        {
            bool answer;
            int asked = 0;
            static bool Ask(const CVDBFile::SServerCopyInfo&, void* data)
            {
                auto* self = static_cast<SConfirm*>(data);
                ++self->asked;
                return self->answer;
            }
        } confirm{test.confirmAnswer};
        // A fresh map for each row: entries from an earlier copy would make ServerCopy take the
        // objects as done and not look at the flags.
        std::map<CUUID, CUUID> again;
        SProgress progress;
        SCall call;
        call.overwrite = test.overwrite;
        call.overwriteReferences = test.overwriteReferences;
        call.progress = &SProgress::Note;
        call.progressData = &progress;
        call.confirm = &SConfirm::Ask;
        call.confirmData = &confirm;
        ASSERT_EQ(Copy(*m_target, main, "/Dest/main.bin", again, call), main) << Describe(*m_target);
        // The progress callback and the map cover both objects in each row, even where they are
        // kept or the overwrite is declined.
        EXPECT_EQ(progress.names.size(), 2u);
        EXPECT_EQ(again.size(), 2u);
        // Confirmation is asked only for objects whose overwrite flag is set: 0 times for "kept",
        // 2 for "declined", 1 for "main only" and 2 for "both".
        EXPECT_EQ(confirm.asked, int(test.overwrite) + int(test.overwriteReferences));
        EXPECT_EQ(TargetImage(main).record.checksum == SourceImage(main).record.checksum, test.mainReplaced);
        EXPECT_EQ(TargetImage(part).record.checksum == SourceImage(part).record.checksum, test.partReplaced);
        EXPECT_EQ(CountOnTarget("/Dest"), 2);
        EXPECT_EQ(TargetImage(main).references, std::set<CUUID>{part});
    }
    // By now main was replaced, so its checksum has to differ from that of the first copy. This
    // guards against source content that did not really change.
    EXPECT_NE(first.record.checksum, TargetImage(main).record.checksum);
    EXPECT_TRUE(Faults(*m_targetEngine, m_targetSession).empty());
}

// Here the target holds objects with the wanted names but other UUIDs, so the clash is found by
// name and not by UUID.
TEST_F(ServerCopyTest, ATakenNameIsOverwrittenWhenAskedAndRefusedOtherwise)
{
    for (const SPairing& pairing : kPairings) {
        SCOPED_TRACE(pairing.name);
        ASSERT_NO_FATAL_FAILURE(OpenPair(pairing.sourceServed, pairing.targetServed));
        const std::string n = std::to_string(&pairing - kPairings);
        const std::uint8_t seed = static_cast<std::uint8_t>(&pairing - kPairings) * 10;
        const CUUID part = MakeFile("/Lib" + n, "part.bin", seed + 1);
        const CUUID font = MakeFile("/Src" + n, "font.bin", seed + 2, {part});
        // The target holds objects of those names of its own: other UUIDs, other content.
        const std::string dest = "/Dest" + n;
        const CUUID theirs = TargetFile(dest, "font.bin", kType, seed + 5);
        const CUUID theirPart = TargetFile(dest, "part.bin", kType, seed + 6);
        // Kept to show after each refusal that the target's own file was not touched.
        const CCRC64 theirSum = TargetImage(theirs).record.checksum;
        struct SCase
        {
            const char* name;
            bool overwrite;
            bool overwriteReferences;
            bool copies;
        };
        // Each name needs its own flag, and one that stays taken makes the whole call fail. The
        // row that succeeds comes last, because it changes the objects the refusals are tested on.
        const SCase cases[] = {
            {"neither overwritten", false, false, false},
            {"the reference's name stays taken", true, false, false},
            {"the main object's name stays taken", false, true, false},
            {"both overwritten", true, true, true},
        };
        for (const SCase& test : cases) {
            SCOPED_TRACE(test.name);
            std::map<CUUID, CUUID> copied;
            SCall call;
            call.overwrite = test.overwrite;
            call.overwriteReferences = test.overwriteReferences;
            call.keepDates = true;
            const CUUID copy = Copy(*m_target, font, dest + "/font.bin", copied, call);
            EXPECT_EQ(CountOnTarget(dest), 2);
            // Type 0 means the server has no object of that UUID. The source's UUIDs must not
            // appear on the target in any row: they are either refused or replaced by those
            // already there.
            EXPECT_EQ(m_target->GetTypeEx(font), 0);
            EXPECT_EQ(m_target->GetTypeEx(part), 0);
            if (!test.copies) {
                EXPECT_TRUE(copy.IsNull());
                EXPECT_EQ(m_lastFileError.GetDetail(), kez::engine::EngineError::NameTaken());
                EXPECT_EQ(copied.count(font), 0u);
                EXPECT_EQ(TargetImage(theirs).record.checksum, theirSum);
                continue;
            }
            // The objects there keep their UUIDs and take the source's content and attributes.
            ASSERT_EQ(copy, theirs) << Describe(*m_target);
            // The map leads to the UUIDs in use on the target, which differ from the source's this
            // time. Later copies need this to point their references at the right objects.
            EXPECT_EQ(copied, (std::map<CUUID, CUUID>{{font, theirs}, {part, theirPart}}));
            for (const auto& [source, target] : copied) {
                const SObjectImage from = SourceImage(source);
                const SObjectImage to = TargetImage(target);
                EXPECT_EQ(to.record.checksum, from.record.checksum);
                EXPECT_EQ(to.record.rights, from.record.rights);
                EXPECT_EQ(to.record.created, from.record.created);
                EXPECT_TRUE(to.bytes == from.bytes);
                EXPECT_EQ(to.tag, from.tag);
                EXPECT_EQ(to.icon, from.icon);
                EXPECT_EQ(to.keywords, from.keywords);
            }
            // The source's font references part, but on the target the reference has to be
            // translated to theirPart.
            EXPECT_EQ(TargetImage(theirs).references, std::set<CUUID>{theirPart});
            EXPECT_EQ(TargetImage(theirs).path, dest + "/font.bin");
        }

        // A name held by an object of another kind is refused, overwrite or not.
        const CUUID box = MakeFile("/Src" + n, "box.bin", seed + 3);
        const CUUID sign = MakeFile("/Src" + n, "sign.bin", seed + 4);
        // A folder bearing the name the file box.bin would need; sign.bin below meets a file of
        // another type instead.
        const CUUID folder = Folder(*m_target, dest + "/box.bin");
        const CUUID other = TargetFile(dest, "sign.bin", kType + 1, seed + 7);
        for (const auto& [source, there] : {std::pair{box, folder}, std::pair{sign, other}}) {
            std::map<CUUID, CUUID> copied;
            SCall call;
            call.overwrite = call.overwriteReferences = true;
            // The source's own name is used at the target, so that each file runs into the object
            // prepared for it.
            EXPECT_TRUE(Copy(*m_target, source, dest + "/" + m_source->GetName(source), copied, call).IsNull());
            EXPECT_NE(m_lastFileError.GetCode(), 0);
            EXPECT_EQ(m_target->GetTypeEx(source), 0);
            // The object in the way still exists and kept its type.
            EXPECT_EQ(m_target->GetTypeEx(there), TargetImage(there).record.type);
            EXPECT_NE(m_target->GetTypeEx(there), 0);
        }
        // font.bin, part.bin and sign.bin; the folder named box.bin is not counted as a file.
        EXPECT_EQ(CountOnTarget(dest), 3);
        EXPECT_TRUE(Faults(*m_targetEngine, m_targetSession).empty());
    }
}

// Lets the main object fail after its reference was already copied, in four ways, and checks that
// the target is taken back to where it was. A last part does the same for an overwrite.
TEST_F(ServerCopyTest, AFailedCopyLeavesNothingOnTheTarget)
{
    for (const SPairing& pairing : kPairings) {
        SCOPED_TRACE(pairing.name);
        ASSERT_NO_FATAL_FAILURE(OpenPair(pairing.sourceServed, pairing.targetServed));
        const std::string p = std::to_string(&pairing - kPairings);
        kez::test::ServerDamage damage(kSourceServer);
        // Each source: a file referencing a sound part, the file itself failing in its own way.
        struct SCase
        {
            const char* name;
            std::size_t size;
            // The stored checksum is made to disagree with the content, which the copy can notice
            // only once it has read the data.
            bool checksumDiffers;
            // The record states a size and a checksum, but no content is ever written for it.
            bool declaredWithoutContent;
            std::size_t stopAfter;
        };
        const SCase cases[] = {
            {"content that differs from its checksum", 3000, true, false, 0},
            {"content read a chunk at a time that differs from its checksum", 5 * kez::engine::kContentChunkSize + 17,
             true, false, 0},
            {"a checksum without content", 0, false, true, 0},
            {"a copy stopped after the first object", 3000, false, false, 1},
        };
        int index = 0;
        for (const SCase& test : cases) {
            SCOPED_TRACE(test.name);
            // Pairing and row, such as 0-1, give each case folders of its own. The target folders
            // are thus new each time, which the number of removed objects below depends on.
            const std::string n = p + "-" + std::to_string(++index);
            const CUUID part = MakeFile("/Lib" + n, "part.bin", static_cast<std::uint8_t>(index));
            CUUID main;
            if (test.declaredWithoutContent) {
                kez::engine::NewFileRecord record;
                record.name = "main.bin";
                record.type = kType;
                // Only the record is added: it claims 3000 bytes for which there is no unit.
                record.size = 3000;
                record.checksum = CCRC64(0x1234, 0x5678);
                std::vector<CUUID> uuids;
                CVDBConstants::DBERROR error;
                ASSERT_TRUE(
                    m_sourceEngine->AddFiles(m_sourceSession, Folder(*m_source, "/Src" + n), {record}, uuids, error))
                    << error.GetText();
                main = uuids.at(0);
                ASSERT_NO_FATAL_FAILURE(SetReferences(main, {part}));
            } else {
                // The seeds 101 and up keep the main files' content apart from that of the parts,
                // which use 1 to 4.
                main = MakeFile("/Src" + n, "main.bin", static_cast<std::uint8_t>(index + 100), {part}, test.size);
            }
            if (test.checksumDiffers) {
                // Done after the file is complete, since the damage concerns the checksum of the
                // content it has now.
                ASSERT_TRUE(damage.ChecksumDiffersFromContent(main)) << damage.Failure();
            }
            SProgress progress;
            progress.stopAfter = test.stopAfter;
            SCall call;
            call.progress = &SProgress::Note;
            call.progressData = &progress;
            std::map<CUUID, CUUID> copied;
            EXPECT_TRUE(Copy(*m_target, main, "/Fresh" + n + "/Deep/main.bin", copied, call).IsNull());
            EXPECT_NE(m_lastFileError.GetCode(), 0);
            // The part was made before the main object failed: it went again, with the folders.
            EXPECT_EQ(progress.names.size(), test.stopAfter == 0 ? 1u : test.stopAfter);
            const std::string text = m_target->GetLastErrorStr();
            // The part and the two folders made for the copy.
            EXPECT_NE(text.find("; the 3 objects copied before were removed again"), std::string::npos) << text;
            // Entries for objects that were removed again must not stay, or a rerun with the same
            // map would take them as copied.
            EXPECT_TRUE(copied.empty());
            EXPECT_EQ(m_target->GetTypeEx(part), 0);
            EXPECT_EQ(m_target->GetTypeEx(main), 0);
            // The topmost folder made for the copy is gone as well, and Deep with it.
            EXPECT_TRUE(m_target->GetUuidFast(("/Fresh" + n).c_str(), 3).IsNull());
        }

        // An object there stays as it was when its overwrite cannot be completed.
        const CUUID kept = MakeFile("/Src" + p + "-kept", "kept.bin", 77);
        std::map<CUUID, CUUID> copied;
        // This first copy is made while the file is still sound, so the target has a good version
        // that can be lost.
        ASSERT_EQ(Copy(*m_target, kept, "/Kept" + p + "/kept.bin", copied, {}), kept) << Describe(*m_target);
        const SObjectImage before = TargetImage(kept);
        const auto bytes = std::make_shared<std::vector<std::uint8_t>>(Bytes(900, 42));
        std::vector<kez::engine::NewUnit> units;
        units.push_back(kez::engine::MakeBytesUnit(bytes));
        CVDBConstants::DBERROR error;
        // Gives the source other content than the target holds. The damage follows after the
        // write, so that it is the new content whose checksum is wrong.
        ASSERT_TRUE(m_sourceEngine->WriteUnits(m_sourceSession, kept, units, std::nullopt, {}, error))
            << error.GetText();
        ASSERT_TRUE(damage.ChecksumDiffersFromContent(kept)) << damage.Failure();
        std::map<CUUID, CUUID> again;
        SCall call;
        call.overwrite = true;
        EXPECT_TRUE(Copy(*m_target, kept, "/Kept" + p + "/kept.bin", again, call).IsNull());
        const std::string text = m_target->GetLastErrorStr();
        // kept.bin has no references and its folder exists already, so nothing was made that would
        // have to be removed; the message differs from the one above accordingly.
        EXPECT_NE(text.find("nothing was copied"), std::string::npos) << text;
        const SObjectImage after = TargetImage(kept);
        EXPECT_EQ(after.record.checksum, before.record.checksum);
        EXPECT_TRUE(after.bytes == before.bytes);
        EXPECT_TRUE(Faults(*m_targetEngine, m_targetSession).empty());
    }
}

// Copies a file and its reference under each mode and compares the resulting paths.
TEST_F(ServerCopyTest, ObjectsArePlacedByTheMode)
{
    ASSERT_NO_FATAL_FAILURE(OpenPair(false, false));
    struct SCase
    {
        CVDBConstants::EServerCopyMode mode;
        const char* mainPath;
        const char* referencePath;
    };
    // The first row puts both into the target folder. The second uses the source's paths and
    // leaves /Dest2 aside. The third repeats the source's paths below the target folder, so
    // /Lib3/Sub becomes /Dest3/Deep/Lib3/Sub.
    const SCase cases[] = {
        {CVDBConstants::eServerCopyToTargetFolderOnly, "/Dest1/main.bin", "/Dest1/ref.bin"},
        {CVDBConstants::eServerCopyRebuildOriginalStructure, "/Src2/main.bin", "/Lib2/Sub/ref.bin"},
        {CVDBConstants::eServerCopyRebuildStructureUnderTarget, "/Dest3/Deep/Src3/main.bin",
         "/Dest3/Deep/Lib3/Sub/ref.bin"},
    };
    int index = 0;
    for (const SCase& test : cases) {
        // Counted up before use, so the folders made below carry the 1 to 3 written in the paths
        // of the table.
        ++index;
        SCOPED_TRACE(test.referencePath);
        const std::string n = std::to_string(index);
        const CUUID reference = MakeFile("/Lib" + n + "/Sub", "ref.bin", 1);
        // The source's name has the row's number, the target path doesn't: each mode has to take
        // the main object's name from the target path.
        const CUUID main = MakeFile("/Src" + n, "main" + n + ".bin", 2, {reference});
        const std::string target = index == 3 ? "/Dest3/Deep" : "/Dest" + n;
        std::map<CUUID, CUUID> copied;
        SCall call;
        call.mode = test.mode;
        ASSERT_EQ(Copy(*m_target, main, target + "/main.bin", copied, call), main) << Describe(*m_target);
        EXPECT_EQ(TargetImage(main).path, test.mainPath);
        EXPECT_EQ(TargetImage(reference).path, test.referencePath);
    }
}

// Folders and projects go through ServerCopy too. They keep their UUID unless a container of that
// name is already where they should go.
TEST_F(ServerCopyTest, AContainerKeepsItsUuidOrMeetsOneOfItsName)
{
    for (const SPairing& pairing : kPairings) {
        SCOPED_TRACE(pairing.name);
        ASSERT_NO_FATAL_FAILURE(OpenPair(pairing.sourceServed, pairing.targetServed));
        const std::string n = std::to_string(&pairing - kPairings);
        const CUUID box = Folder(*m_source, "/Box" + n);
        const CUUID show = m_source->AddProject(box, "Show");
        ASSERT_FALSE(show.IsNull()) << Describe(*m_source);
        std::map<CUUID, CUUID> copied;
        SCall call;
        call.keepDates = true;
        for (const CUUID& uuid : {box, show}) {
            const std::string path = "/Shelf" + n + "/" + m_source->GetName(uuid);
            ASSERT_EQ(Copy(*m_target, uuid, path, copied, call), uuid) << Describe(*m_target);
            EXPECT_EQ(m_target->GetTypeEx(uuid), m_source->GetTypeEx(uuid));
            EXPECT_EQ(m_target->GetPathName(uuid), path);
            EXPECT_EQ(TargetImage(uuid).record.created, SourceImage(uuid).record.created);
        }
        // Found again by its UUID wherever it is; one of the name where it goes is taken as is.
        std::map<CUUID, CUUID> again;
        EXPECT_EQ(Copy(*m_target, show, "/Elsewhere" + n + "/Show", again, {}), show);
        const CUUID crate = Folder(*m_source, "/Crate" + n);
        // A folder the target made itself: same name as crate, but its own UUID, which the copy
        // has to return and enter in the map.
        const CUUID named = Folder(*m_target, "/Named" + n + "/Crate");
        EXPECT_EQ(Copy(*m_target, crate, "/Named" + n + "/Crate", again, {}), named);
        EXPECT_EQ(again.at(crate), named);

        // The engine call itself: a UUID that is taken, and no UUID at all.
        CVDBConstants::DBERROR error;
        // show was copied above, so its UUID is taken on the target although the name and the
        // place are new.
        EXPECT_FALSE(m_targetEngine->AddContainerWithUuid(m_targetSession, CUUID(), "Again" + n, 1, show, error));
        EXPECT_EQ(error.GetCode(), kez::engine::EngineError::errCantAddFile);
        // Cleared, so that the code checked next can only come from the second call.
        error = CVDBConstants::DBERROR();
        EXPECT_FALSE(m_targetEngine->AddContainerWithUuid(m_targetSession, CUUID(), "None" + n, 1, CUUID(), error));
        EXPECT_EQ(error.GetCode(), kez::engine::EngineError::errInvalidArgument);
        // The refused call must not leave a container behind; the null parent means the root,
        // where it would have been.
        EXPECT_TRUE(m_target->GetUuid(CUUID(), ("Again" + n).c_str(), 3).IsNull());
        EXPECT_TRUE(Faults(*m_targetEngine, m_targetSession).empty());
    }
}

// Goes through the ways a call can be refused or stopped, and checks that the reason is given and
// nothing stays behind.
TEST_F(ServerCopyTest, RefusalsAndStopsFailTheCallWithTheReason)
{
    ASSERT_NO_FATAL_FAILURE(OpenPair(false, true));
    const CUUID part = MakeFile("/Src", "part.bin", 1);
    const CUUID main = MakeFile("/Src", "main.bin", 2, {part});
    // Made beforehand by the administrator: jane then has a folder she may not write, and the
    // counts below are 0 for an empty folder rather than -1 for a missing one.
    Folder(*m_target, "/Dest");

    // A plain user may not write the administrator's folder.
    ASSERT_NE(CVDBUserTable(m_target.get()).Add("jane", "jane secret", 0, 2, "jane", true, 0), 0)
        << Describe(*m_target);
    const std::unique_ptr<CKezDbI> jane = Open(kTargetServer, true, "jane", "jane secret");
    std::map<CUUID, CUUID> copied;
    EXPECT_TRUE(Copy(*jane, main, "/Dest/main.bin", copied, {}).IsNull());
    // The reason has to be found at the session that ran the copy, jane's, and at the file object.
    EXPECT_EQ(jane->GetLastError(), kez::engine::EngineError::errAccessDenied);
    EXPECT_FALSE(jane->GetLastErrorStr().empty());
    EXPECT_EQ(m_lastFileError.GetCode(), kez::engine::EngineError::errAccessDenied);
    EXPECT_TRUE(copied.empty());
    EXPECT_EQ(CountOnTarget("/Dest"), 0);

    // A progress callback that says stop after the first object: the call fails, and the
    // object made goes again; a rerun completes the copy.
    SProgress progress;
    progress.stopAfter = 1;
    SCall call;
    call.progress = &SProgress::Note;
    call.progressData = &progress;
    EXPECT_TRUE(Copy(*m_target, main, "/Dest/main.bin", copied, call).IsNull());
    EXPECT_FALSE(m_target->GetLastErrorStr().empty());
    // Unlike folders made for a copy, /Dest existed before and therefore stays, empty.
    EXPECT_EQ(CountOnTarget("/Dest"), 0);
    // The same map is used again. This works because the failed call left no entry for the removed
    // part, which would otherwise be taken as copied.
    ASSERT_EQ(Copy(*m_target, main, "/Dest/main.bin", copied, {}), main) << Describe(*m_target);
    EXPECT_EQ(CountOnTarget("/Dest"), 2);

    // Bad arguments and a source that is not logged in.
    EXPECT_TRUE(Copy(*m_target, main, "no-path", copied, {}).IsNull());
    EXPECT_EQ(m_target->GetLastError(), kez::engine::EngineError::errInvalidArgument);
    // Never opened or logged in. ServerCopy is called directly below because Copy always takes
    // m_source as the source.
    CKezDbI closed;
    CVDBFile file(m_target.get());
    EXPECT_TRUE(file.ServerCopy(&closed, main, "/Dest/x.bin", CVDBConstants::eServerCopyToTargetFolderOnly, kType, 0,
                                CCRC64(), -1, -1, false, false, false, true, true, true, nullptr, nullptr, &copied,
                                false, nullptr, nullptr, nullptr, nullptr, nullptr, true, CUUID(), nullptr, CUUID(),
                                CUUID(), CUUID(), false, false, false, nullptr, nullptr)
                    .IsNull());
    EXPECT_FALSE(m_target->GetLastErrorStr().empty());

    // Never onto the source's own server.
    const std::unique_ptr<CKezDbI> again = Open(kSourceServer, false);
    EXPECT_TRUE(Copy(*again, main, "/Src/main.bin", copied, {}).IsNull());
    EXPECT_EQ(again->GetLastError(), kez::engine::EngineError::errInvalidArgument);
}

// Owners are matched by user name, as a user's id can differ between servers. ann exists on both,
// bob on the source only.
TEST_F(ServerCopyTest, TheSourceOwnerIsTheTargetUserOfTheSameName)
{
    ASSERT_NO_FATAL_FAILURE(OpenPair(false, false));
    const int sourceAnn = CVDBUserTable(m_source.get()).Add("ann", "ann secret", 0, 2, "ann", true, 0);
    const int sourceBob = CVDBUserTable(m_source.get()).Add("bob", "bob secret", 0, 2, "bob", true, 0);
    // Takes up an id on the target before ann is added, so that her id differs from the one on the
    // source. With equal ids, a copy that carried over the bare number would pass unnoticed; the
    // ASSERT_NE below makes sure of it.
    CVDBUserTable(m_target.get()).Add("filler", "filler secret", 0, 2, "filler", true, 0);
    const int targetAnn = CVDBUserTable(m_target.get()).Add("ann", "ann secret", 0, 2, "ann", true, 0);
    ASSERT_NE(sourceAnn, 0);
    ASSERT_NE(sourceBob, 0);
    ASSERT_NE(targetAnn, 0);
    ASSERT_NE(sourceAnn, targetAnn);
    const CUUID annFile = MakeFile("/Src", "ann.bin", 1);
    const CUUID bobFile = MakeFile("/Src", "bob.bin", 2);
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(m_sourceEngine->SetOwner(m_sourceSession, annFile, sourceAnn, error)) << error.GetText();
    ASSERT_TRUE(m_sourceEngine->SetOwner(m_sourceSession, bobFile, sourceBob, error)) << error.GetText();
    for (const bool useSourceOwner : {false, true}) {
        SCOPED_TRACE(useSourceOwner);
        const std::string folder = useSourceOwner ? "/Kept" : "/Mine";
        std::map<CUUID, CUUID> copied;
        SCall call;
        call.useSourceOwner = useSourceOwner;
        // The second pass finds both files on the target from the first one. Overwriting lets it
        // replace them, so that their owner is set again.
        call.overwrite = true;
        ASSERT_FALSE(Copy(*m_target, annFile, folder + "/ann.bin", copied, call).IsNull()) << Describe(*m_target);
        ASSERT_FALSE(Copy(*m_target, bobFile, folder + "/bob.bin", copied, call).IsNull()) << Describe(*m_target);
        const int admin = m_target->GetUser().GetID();
        EXPECT_EQ(TargetImage(annFile).record.owner, useSourceOwner ? targetAnn : admin);
        // The user who runs the copy owns bob's file in both passes: in the second, no user of
        // that name is found on the target.
        EXPECT_EQ(TargetImage(bobFile).record.owner, admin);
    }
}

// A console process copies many objects to a target and is killed in the middle.
TEST_F(ServerCopyTest, ACopyKilledMidRunLeavesWholeObjectsAndARerunCompletesIt)
{
    // Another process does the copying and is killed, first with an embedded target and then
    // through the service. This process then checks the target and finishes the copy.
    for (const bool served : {false, true}) {
        SCOPED_TRACE(served ? "served target" : "embedded target");
        ASSERT_NO_FATAL_FAILURE(OpenPair(false, false));
        const std::string source = served ? "/Served" : "/Embedded";
        std::vector<CUUID> files;
        std::string command = "server-copy " + source;
        for (int i = 0; i < 40; ++i) {
            // Each file references the one made before it, so the 40 files form a chain; the first
            // has none yet.
            const CUUID previous = files.empty() ? CUUID() : files.back();
            files.push_back(MakeFile(source, "file" + std::to_string(i), static_cast<std::uint8_t>(i),
                                     previous.IsNull() ? std::vector<CUUID>{} : std::vector<CUUID>{previous}, 70000));
            command += " " + files.back().ToString();
        }
        // The first file references the last: one cycle through all of them.
        ASSERT_NO_FATAL_FAILURE(SetReferences(files.front(), {files.back()}));

        std::vector<std::string> argv = {KEZ_DB_PEER,   "--root",   m_root.Path().string(), "--server",
                                         kTargetServer, "--source", kSourceServer};
        const std::filesystem::path ca = kez::test::TestEnvironment::MakeTempDir("relay-ca") / "ca.pem";
        if (served) {
            // The peer needs the certificate to verify the service. The stream is a temporary that
            // closes at the end of the statement, so the file is complete before the peer starts.
            std::ofstream(ca) << m_service.Pem();
            argv.insert(argv.end(), {"--serve", "127.0.0.1:" + std::to_string(m_service.Port()), "--ca", ca.string()});
        }
        kez::test::PeerProcess peer;
        ASSERT_TRUE(peer.Start(argv));
        std::string line;
        // The password is the first line the peer reads; its "ready " reply has to be awaited
        // before the command is sent.
        ASSERT_TRUE(peer.WriteLine(kez::test::kAdminPassword));
        ASSERT_TRUE(peer.ReadLine(line, 20s));
        ASSERT_EQ(line.rfind("ready ", 0), 0u) << line;
        ASSERT_TRUE(peer.WriteLine(command));
        // Twelve reported copies are awaited before the kill, which gives the lower bound checked
        // below.
        for (int i = 0; i < 12; ++i) {
            ASSERT_TRUE(peer.ReadLine(line, 20s));
            ASSERT_EQ(line.rfind("copied ", 0), 0u) << line;
        }
        // SIGKILL can't be caught, so the peer has no chance to tidy up or finish an object.
        const int status = peer.Kill();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        EXPECT_TRUE(Faults(*m_sourceEngine, m_sourceSession).empty());
        EXPECT_TRUE(Faults(*m_targetEngine, m_targetSession).empty());
        const int made = CountOnTarget(source);
        EXPECT_GE(made, 12);
        // Shows that the kill did come in the middle; with all 40 there, the rerun would prove
        // nothing.
        EXPECT_LT(made, 40);
        // Whatever is there is whole.
        for (const CUUID& uuid : files) {
            // Files the killed run had not reached have type 0 and are skipped; for those present
            // the checksum has to match.
            if (m_target->GetTypeEx(uuid) != 0) {
                EXPECT_EQ(m_target->GetCheckSum(uuid), m_source->GetCheckSum(uuid));
            }
        }

        // Empty, as the peer's own map died with it. The rerun has to recognise the finished
        // objects on the target by itself.
        std::map<CUUID, CUUID> copied;
        for (const CUUID& uuid : files)
            ASSERT_EQ(Copy(*m_target, uuid, source + "/" + m_source->GetName(uuid), copied, {}), uuid)
                << Describe(*m_target);
        EXPECT_EQ(CountOnTarget(source), 40);
        for (const CUUID& uuid : files) {
            const SObjectImage copy = TargetImage(uuid);
            // References are compared only now, after the rerun, and include the link that closes
            // the cycle.
            EXPECT_EQ(copy.references, SourceImage(uuid).references);
            EXPECT_EQ(copy.record.checksum, SourceImage(uuid).record.checksum);
        }
        EXPECT_TRUE(Faults(*m_targetEngine, m_targetSession).empty());
    }
}

} // namespace

namespace {

// ReadFileForCopy returns in one call what Image gathers with many, so the image serves as the
// expected result, both embedded and through the service.
TEST_F(ServerCopyTest, OneCallReadsAFileForItsCopy)
{
    for (const bool served : {false, true}) {
        SCOPED_TRACE(served ? "served" : "embedded");
        ASSERT_NO_FATAL_FAILURE(OpenPair(served, false));
        const std::string n = served ? "1" : "0";
        const CUUID part = MakeFile("/Read" + n, "part.bin", 1);
        const CUUID file = MakeFile("/Read" + n, "file.bin", 2, {part}, 5000);
        const SObjectImage image = SourceImage(file);
        struct SCase
        {
            std::uint64_t maxDataBytes;
            bool withData;
        };
        // A limit far above the size, one exactly equal to it and one below. The second shows that
        // the limit is inclusive.
        for (const SCase test : {SCase{1 << 20, true}, SCase{image.record.size, true}, SCase{100, false}}) {
            SCOPED_TRACE(test.maxDataBytes);
            IServerEngine::FileForCopy copy;
            CVDBConstants::DBERROR error;
            ASSERT_TRUE(m_sourceEngine->ReadFileForCopy(m_sourceSession, file, test.maxDataBytes, copy, error))
                << error.GetText();
            EXPECT_EQ(copy.object, image.record);
            std::vector<UnitHeader> data = copy.units;
            // The call also returns the unit with a flag, which Image drops. It is filtered out
            // for the comparison and accounted for by the + 1 below.
            std::erase_if(data, [](const UnitHeader& unit) { return unit.flag != 0; });
            EXPECT_EQ(data, image.units);
            EXPECT_EQ(copy.units.size(), image.units.size() + 1);
            // The data comes whole or not at all: with a limit of 100 the list is empty and not
            // cut short, while the rest of the result is still complete.
            EXPECT_TRUE(copy.data == (test.withData ? image.bytes : std::vector<std::vector<std::uint8_t>>{}));
            EXPECT_EQ(copy.versionTag, image.tag);
            EXPECT_EQ(copy.history, image.history);
            EXPECT_EQ(copy.icon, image.icon);
            EXPECT_EQ(copy.preview, image.preview);
            ASSERT_EQ(copy.references.size(), 1u);
            EXPECT_EQ(copy.references[0].uuid, part);
        }
        // A folder is its object alone; an object that is not there fails.
        IServerEngine::FileForCopy copy;
        CVDBConstants::DBERROR error;
        const CUUID folder = m_source->GetUuidFast(("/Read" + n).c_str(), 3);
        // The limit plays no part here, since a folder has no units.
        ASSERT_TRUE(m_sourceEngine->ReadFileForCopy(m_sourceSession, folder, 1 << 20, copy, error)) << error.GetText();
        EXPECT_EQ(copy.object.type, 1);
        EXPECT_TRUE(copy.units.empty() && copy.history.empty() && copy.references.empty());
        // A UUID that no object of the source was given.
        EXPECT_FALSE(m_sourceEngine->ReadFileForCopy(m_sourceSession, CUUID("01234567-89AB-CDEF-0123-456789ABCDEF"),
                                                     1 << 20, copy, error));
        EXPECT_NE(error.GetCode(), 0);
    }
}

} // namespace
