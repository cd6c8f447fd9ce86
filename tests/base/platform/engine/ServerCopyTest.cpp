/*
 * Tests copying a whole server with ServerConnector::CopyServer and judges the result mostly
 * through the engine interface of both servers. Fill() gives the source its contents, Holdings()
 * reduces a server to comparable strings, and Open() connects to a copy and logs in, so a
 * comparison works on two independently read sets of facts. The remaining tests cover refused
 * requests, a copy that fails at the last moment, copies taken during writing, and copies of
 * copies. Servers live as entries of a naming folder, and NamingEntries() lists that folder to
 * show what an operation left there.
 */
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezrpc/EngineConnector.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace kez::engine;
using DBERROR = CVDBConstants::DBERROR;
using kez::test::TestServerRoot;

namespace {

constexpr const char* kSource = "Source";
constexpr const char* kTarget = "Target";
constexpr const char* kUserPassword = "alice secret";
constexpr std::uint16_t kServerCopyImage = 49;
// Passed one after another to GetServerChecksum. Both servers are asked in this order, so the
// checksum lists compare position by position.
constexpr std::array<int, 5> kChecksumRequests = {0, 16, 32, 48, 64};

// Reads the file byte for byte in binary mode. A file that cannot be opened gives an empty string
// and no error, so two unreadable files would compare as equal.
std::string FileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a server holds, as a copy must repeat it: every object by UUID with its path, size,
// checksum and keywords, the users and groups, the rows of a catalogue table, the server
// checksums.
struct SHoldings
{
    // Keyed by UUID, so the order in which the engine enumerates objects has no influence on the
    // comparison.
    std::map<std::string, std::string> objects; // UUID -> path, size, checksum, keywords
    // This list and the ones below keep the order in which the engine returned the entries, so a
    // copy has to repeat that order as well.
    std::vector<std::string> users;
    std::vector<std::string> groups;
    std::vector<std::string> applications; // row UUID and name
    std::vector<CCRC64> checksums;
    // Compares member by member. One differing path, id, name, row or checksum makes two servers
    // unequal.
    bool operator==(const SHoldings&) const = default;
};

// Runs with kSource as the server of the base fixture; Engine() and m_admin therefore stand for
// the source, while the tests reach each copy through a connection of their own.
class ServerCopyTest : public kez::test::EngineFixture
{
protected:
    ServerCopyTest() : EngineFixture(kSource, "copy test", "copy") {}

    // Fills the source with an object of each kind a copy carries.
    void Fill()
    {
        // An ASSERT in a helper leaves only the helper. Tests therefore call Fill() inside
        // ASSERT_NO_FATAL_FAILURE, or they would go on with a half-filled source.
        DBERROR error;
        CUUID folder;
        ASSERT_TRUE(Engine().AddContainer(m_admin, m_data, "Scenes", ObjectRecord::kTypeFolder, folder, error))
            << TestServerRoot::Describe(error);
        // Receives the number AddKeyword gives to "Forest"; SetObjectKeywords below attaches the
        // keyword to the file by that number, so the keyword has to exist first.
        std::int16_t keyword = 0;
        ASSERT_TRUE(Engine().AddKeyword(m_admin, "Forest", keyword, error)) << TestServerRoot::Describe(error);
        NewFileRecord file;
        file.name = "tree.png";
        file.type = kServerCopyImage;
        std::vector<CUUID> uuids;
        ASSERT_TRUE(Engine().AddFiles(m_admin, folder, {file}, uuids, error)) << TestServerRoot::Describe(error);
        ASSERT_EQ(uuids.size(), 1U);
        // Kept in the fixture because WriteContent needs it here and the copy test later looks up
        // the same UUID in the copy.
        m_file = uuids.front();
        const std::string content(300000, 'x');
        std::size_t offset = 0;
        ASSERT_TRUE(Engine().WriteContent(
            m_admin, m_file,
            [&](void* buffer, std::size_t size) {
                // The engine pulls the content: each call hands over at most size bytes and
                // returns how many it wrote. With a buffer of 65536 bytes, four calls fill it
                // completely, the fifth delivers the remaining 37856, and any further call returns
                // 0. The offset lives outside the lambda, so it carries over from call to call.
                const std::size_t n = std::min(size, content.size() - offset);
                std::copy_n(content.data() + offset, n, static_cast<char*>(buffer));
                offset += n;
                return static_cast<long>(n);
            },
            error))
            << TestServerRoot::Describe(error);
        ASSERT_TRUE(Engine().SetObjectKeywords(m_admin, m_file, {keyword}, error)) << TestServerRoot::Describe(error);
        // The group comes before the user because alice's record carries the group id that
        // AddGroup returns. The record holds that id as a signed int, hence the cast.
        unsigned group = 0;
        ASSERT_TRUE(Engine().AddGroup(m_admin, GroupRecord{0, "Artists", 0, true}, group, error))
            << TestServerRoot::Describe(error);
        int user = 0;
        ASSERT_TRUE(Engine().AddUser(m_admin, UserRecord{0, "alice", "Alice", 0, static_cast<int>(group), {}, true},
                                     kUserPassword, user, error))
            << TestServerRoot::Describe(error);
        RqlResult result;
        // The copy test recognises this row by the ending " Copied app" in the text Holdings()
        // builds, so the name here and the one there have to stay the same.
        ASSERT_TRUE(Engine().ExecuteRql(m_admin,
                                        "INSERT [ApplicationID],Name INTO [sys_Application] VALUES "
                                        "({0C3E1A52-6D1B-4A7E-9B2C5E4F3A2D1C0B},'Copied app')",
                                        result, error))
            << TestServerRoot::Describe(error);
    }

    // Takes engine and session as parameters, so that source and copy go through exactly the same
    // reading. Since it returns a value it can only use EXPECT: a failing call is recorded and the
    // reading continues with whatever was filled in.
    static SHoldings Holdings(IServerEngine& engine, SessionId admin)
    {
        SHoldings holdings;
        DBERROR error;
        EnumTreeQuery query;
        // The enumeration sets no parent and has to go below the first level: the copy test
        // expects to find m_file, which lies in a folder under m_data.
        query.depth = -1;
        int count = 0;
        std::vector<CUUID> uuids;
        EXPECT_TRUE(engine.EnumTree(
            admin, query,
            [&](const ObjectRecord& object) {
                // Only collects UUIDs; the detailed queries start after EnumTree has returned, so
                // no engine call is made from inside its callback.
                uuids.push_back(object.uuid);
                return true;
            },
            count, error))
            << TestServerRoot::Describe(error);
        for (const CUUID& uuid : uuids) {
            ObjectRecord object;
            std::string path;
            std::vector<KeywordRecord> keywords;
            EXPECT_TRUE(engine.GetObject(admin, uuid, CUUID(), object, error)) << TestServerRoot::Describe(error);
            EXPECT_TRUE(engine.GetPath(admin, uuid, path, error)) << TestServerRoot::Describe(error);
            EXPECT_TRUE(engine.GetObjectKeywords(admin, uuid, keywords, error)) << TestServerRoot::Describe(error);
            // For the file made by Fill() the text is its path, then 300000, then the checksum as
            // a decimal number, and finally the keyword Forest from the loop below. A deviation in
            // one of them shows up in the failure message as readable text.
            std::string text =
                path + " " + std::to_string(object.size) + " " + std::to_string(object.checksum.ToUInt64());
            for (const KeywordRecord& keyword : keywords)
                text += " " + keyword.name;
            // An object reported more than once, for instance through several folder links, still
            // takes a single entry.
            holdings.objects[uuid.ToString_8_4_4_16()] = text;
        }
        // Ids are part of the text for users and groups. A copy that renumbered them would fail,
        // even with all names intact.
        std::vector<UserRecord> users;
        EXPECT_TRUE(engine.GetUsers(admin, users, error)) << TestServerRoot::Describe(error);
        for (const UserRecord& user : users)
            holdings.users.push_back(std::to_string(user.id) + " " + user.name + " " + std::to_string(user.groupId));
        std::vector<GroupRecord> groups;
        EXPECT_TRUE(engine.GetGroups(admin, groups, error)) << TestServerRoot::Describe(error);
        for (const GroupRecord& group : groups)
            holdings.groups.push_back(std::to_string(group.id) + " " + group.name);
        RqlResult rows;
        EXPECT_TRUE(engine.ExecuteRql(admin, "SELECT [Name] FROM [sys_Application]", rows, error))
            << TestServerRoot::Describe(error);
        // The query selects only the name; the UUID of the row comes from FieldRowUuid. A copy
        // that inserted the rows again under new UUIDs would therefore not match.
        for (std::size_t i = 0; i < rows.rows.size(); ++i)
            holdings.applications.push_back(rows.FieldRowUuid(i, 0).ToString_8_4_4_16() + " " +
                                            rows.rows[i].values.at(0).AsText());
        for (const int request : kChecksumRequests) {
            CCRC64 checksum;
            EXPECT_TRUE(engine.GetServerChecksum(admin, request, checksum, error)) << TestServerRoot::Describe(error);
            holdings.checksums.push_back(checksum);
        }
        return holdings;
    }

    // The copy's engine (embedded or through the engine service, as the run is) with a session
    // logged in as userName.
    std::shared_ptr<IServerEngine> Open(const std::string& server, const std::string& userName,
                                        const std::string& password, SessionId& session)
    {
        std::shared_ptr<IServerEngine> engine;
        DBERROR error;
        EXPECT_TRUE(kez::rpc::EngineConnector::Connect("LOCALHOST", server, kPort, engine, error))
            << TestServerRoot::Describe(error);
        // Null is returned only when there is no connection. A failed session or login is recorded
        // as a test failure, yet the engine is still handed back, so callers check the pointer
        // before they use it.
        if (!engine)
            return nullptr;
        // The session has to exist before Login, which binds the user to it. The caller owns the
        // session number and closes it when done.
        EXPECT_TRUE(engine->OpenSession({}, session, error)) << TestServerRoot::Describe(error);
        UserRecord user;
        EXPECT_TRUE(engine->Login(session, userName, password, user, error)) << TestServerRoot::Describe(error);
        return engine;
    }

    // The entries of the naming folder, staging folders included.
    std::vector<std::string> NamingEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_root.Path() / "LOCALHOST"))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives no particular order. Sorting makes two listings comparable and
        // lets a test state the expected entries as a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Set by Fill(); a test that does not call it finds a default UUID here.
    CUUID m_file;
};

// The source stays open (and, in a remote run, served) while it is copied.
TEST_F(ServerCopyTest, CopyHoldsTheSameObjectsUnderTheSameUuids)
{
    ASSERT_NO_FATAL_FAILURE(Fill());
    std::string failure;
    ASSERT_TRUE(TestServerRoot::CopyServer(kSource, kTarget, failure)) << failure;

    SessionId admin = 0;
    std::shared_ptr<IServerEngine> copy = Open(kTarget, "Administrator", kAdminPassword, admin);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetServerName(), kTarget);
    EXPECT_EQ(copy->GetPort(), kPort);
    // Both servers are read after the copy, while both are open. Nothing may be written to either
    // between the copy and this point, or the comparison would report the later change.
    const SHoldings source = Holdings(Engine(), m_admin);
    const SHoldings target = Holdings(*copy, admin);
    // Proves that Holdings() really saw what Fill() made. Two empty results would be equal too and
    // would pass the comparison below.
    EXPECT_TRUE(source.objects.count(m_file.ToString_8_4_4_16()));
    EXPECT_TRUE(std::any_of(source.applications.begin(), source.applications.end(),
                            [](const std::string& row) { return row.ends_with(" Copied app"); }));
    EXPECT_EQ(target, source);

    // Holdings() compares the checksum in the object record; the checks from here on ask for the
    // file's checksum separately and read all its bytes, so the content itself is compared and not
    // only its description.
    DBERROR error;
    CCRC64 sourceChecksum;
    CCRC64 targetChecksum;
    ASSERT_TRUE(Engine().GetChecksum(m_admin, m_file, sourceChecksum, error)) << TestServerRoot::Describe(error);
    ASSERT_TRUE(copy->GetChecksum(admin, m_file, targetChecksum, error)) << TestServerRoot::Describe(error);
    EXPECT_EQ(targetChecksum, sourceChecksum);
    std::string content;
    ASSERT_TRUE(copy->ReadContent(
        admin, m_file,
        [&](const void* data, std::size_t size) {
            // Content arrives in pieces of a size the engine chooses, so they are appended in
            // order; returning true asks for the next one.
            content.append(static_cast<const char*>(data), size);
            return true;
        },
        error))
        << TestServerRoot::Describe(error);
    EXPECT_EQ(content, std::string(300000, 'x'));

    std::vector<std::string> faults;
    ASSERT_TRUE(copy->CheckIntegrity(admin, faults, error)) << TestServerRoot::Describe(error);
    // The message after the expectation is evaluated only when it fails, that is when the list has
    // an entry, so front() is not called on an empty vector.
    EXPECT_TRUE(faults.empty()) << faults.front();

    // The source's online sessions stay behind: the copy lists only its own.
    std::vector<SessionRecord> sessions;
    ASSERT_TRUE(copy->ListSessions(admin, sessions, error)) << TestServerRoot::Describe(error);
    // The one session is the administrator's, opened above. This has to be checked before alice
    // logs in, which would make it two.
    EXPECT_EQ(sessions.size(), 1U);

    // The same user logs in with the same password, and the sealed copy an administrator reads
    // back opens under the copy's own key.
    SessionId alice = 0;
    // Only the session number is kept, and the connection returned by Open() is dropped at once.
    // The session is closed at the end through the administrator's connection to the same server.
    ASSERT_TRUE(Open(kTarget, "alice", kUserPassword, alice));
    UserRecord aliceRecord;
    ASSERT_TRUE(copy->FindUser(admin, "alice", aliceRecord, error)) << TestServerRoot::Describe(error);
    std::string password;
    ASSERT_TRUE(copy->ReadUserPassword(admin, aliceRecord.id, password, error)) << TestServerRoot::Describe(error);
    EXPECT_EQ(password, kUserPassword);
    const std::filesystem::path targetFolder = m_root.ServerFolder(kTarget);
    // The passwords are equal while the key files differ, so the sealed password cannot simply
    // have been carried over under the source's key.
    EXPECT_NE(FileText(targetFolder / NamingService::kKeyFile), FileText(ServerFolder() / NamingService::kKeyFile));
    // Masking with perms::all keeps the nine read, write and execute bits. Equality with 0600
    // demands that the owner can read and write, and that group and others have no access at all.
    EXPECT_EQ(std::filesystem::status(targetFolder / NamingService::kKeyFile).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // The two servers go their own ways afterwards.
    CUUID added;
    ASSERT_TRUE(copy->AddContainer(admin, CUUID(), "Only in the copy", ObjectRecord::kTypeProject, added, error))
        << TestServerRoot::Describe(error);
    ObjectRecord object;
    // The UUID was created after the copy, so the source must not know it. If both engines worked
    // on the same files, this lookup would succeed.
    EXPECT_FALSE(Engine().GetObject(m_admin, added, CUUID(), object, error));
    copy->CloseSession(alice, true);
    copy->CloseSession(admin, true);
}

// Runs requests that have to be refused and checks each for its error code and for an unchanged
// naming folder. Staging folders are listed there too, so a half-made copy would be noticed.
TEST_F(ServerCopyTest, RefusalsLeaveNothingBehind)
{
    std::string failure;
    ASSERT_TRUE(TestServerRoot::CreateServer("Existing", failure)) << failure;
    // Taken after "Existing" was created, so that this server belongs to the expected state.
    const std::vector<std::string> before = NamingEntries();

    struct SCase
    {
        const char* label;
        std::string naming;
        std::string source;
        std::uint16_t port;
        std::string targetNaming;
        std::string target;
        int code;
    };
    // The codes tell which end failed: a source that cannot be found gives errCantOpenRead, a
    // target name that is taken or not allowed gives errCantOpenCreate, and a naming service that
    // cannot be used, at either end, gives errNamingServiceUnreachable. The right source name with
    // a different port counts as not found.
    const SCase cases[] = {
        {"target exists", "LOCALHOST", kSource, kPort, "", "Existing", EngineError::errCantOpenCreate},
        {"target is the source", "LOCALHOST", kSource, kPort, "", kSource, EngineError::errCantOpenCreate},
        {"source missing", "LOCALHOST", "Missing", kPort, "", kTarget, EngineError::errCantOpenRead},
        {"source at another port", "LOCALHOST", kSource, 20000, "", kTarget, EngineError::errCantOpenRead},
        {"naming service missing", "NOWHERE", kSource, kPort, "", kTarget, EngineError::errNamingServiceUnreachable},
        {"target name empty", "LOCALHOST", kSource, kPort, "", "", EngineError::errCantOpenCreate},
        {"target name with a slash", "LOCALHOST", kSource, kPort, "", "a/b", EngineError::errCantOpenCreate},
        {"target name dot-dot", "LOCALHOST", kSource, kPort, "", "..", EngineError::errCantOpenCreate},
        {"target naming service invalid", "LOCALHOST", kSource, kPort, "bad/host", kTarget,
         EngineError::errNamingServiceUnreachable},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        ServerConnector::SCopyRequest request;
        request.namingService = c.naming;
        request.sourceName = c.source;
        request.sourcePort = c.port;
        request.targetNamingService = c.targetNaming;
        request.targetName = c.target;
        // Fresh for each case, so a code left over from the previous refusal cannot satisfy the
        // check.
        DBERROR error;
        EXPECT_FALSE(ServerConnector::CopyServer(request, error));
        EXPECT_EQ(error.GetCode(), c.code) << TestServerRoot::Describe(error);
        EXPECT_EQ(NamingEntries(), before);
    }
}

// A copy that fails once it is complete (here a server of the same name made meanwhile) is
// removed; the one made meanwhile is kept.
TEST_F(ServerCopyTest, CopyThatFailsAtTheLastStepIsRemoved)
{
    // Filled by the hook with the folder in which the copy was being built, and used after the
    // failure to check that this folder is gone.
    std::filesystem::path staged;
    ServerConnector::SetCreationHook([&](const std::filesystem::path& folder) {
        staged = folder;
        std::string failure;
        // The hook removes itself before it creates the other server, so that this creation cannot
        // run it a second time.
        ServerConnector::SetCreationHook({});
        EXPECT_TRUE(TestServerRoot::CreateServer(kTarget, failure)) << failure;
    });
    std::string failure;
    EXPECT_FALSE(TestServerRoot::CopyServer(kSource, kTarget, failure));
    // Needed when the hook was not reached: it refers to the local variable staged and must not
    // outlive this test.
    ServerConnector::SetCreationHook({});
    EXPECT_NE(failure.find(std::to_string(EngineError::errCantOpenCreate)), std::string::npos) << failure;
    // Shows that the hook ran. Without a recorded path, the check that the folder no longer exists
    // would prove nothing.
    ASSERT_FALSE(staged.empty());
    EXPECT_FALSE(std::filesystem::exists(staged));
    EXPECT_EQ(NamingEntries(), (std::vector<std::string>{kSource, kTarget}));
    // The server in place is the one made meanwhile: it holds no copy of the source.
    SessionId admin = 0;
    std::shared_ptr<IServerEngine> target = Open(kTarget, "Administrator", kAdminPassword, admin);
    ASSERT_TRUE(target);
    DBERROR error;
    UserRecord user;
    EXPECT_TRUE(target->FindUser(admin, "Administrator", user, error)) << TestServerRoot::Describe(error);
    target->CloseSession(admin, true);
}

// Copies made while another session keeps adding files in batches of one transaction each
// hold whole batches only, and are sound.
TEST_F(ServerCopyTest, CopiesOfAServerBeingWrittenHoldWholeTransactions)
{
    // Each AddFiles call adds this many files, so the count in a copy has to be a multiple of 40.
    // A count of 80 is two whole batches, while 57 would mean that a transaction was copied in
    // part.
    constexpr int kBatch = 40;
    DBERROR error;
    CUUID folder;
    ASSERT_TRUE(Engine().AddContainer(m_admin, m_data, "Batches", ObjectRecord::kTypeFolder, folder, error))
        << TestServerRoot::Describe(error);
    std::atomic<bool> stop{false};
    std::atomic<int> batches{0};
    std::atomic<bool> ended{false};
    // A plain string shared between threads. It is read only after the writer has set ended, which
    // follows the write to it, or after the join.
    std::string writeFailure;
    std::thread writer([&] {
        // The upper limit of 400 batches, or 16000 files, ends the writer even if nobody asks it
        // to stop.
        for (int batch = 0; !stop && batch < 400; ++batch) {
            std::vector<NewFileRecord> files(kBatch);
            for (int i = 0; i < kBatch; ++i) {
                files[i].name = "f" + std::to_string(batch) + "-" + std::to_string(i) + ".png";
                files[i].type = kServerCopyImage;
                files[i].checksum = CCRC64(1, 1); // empty
            }
            std::vector<CUUID> uuids;
            // The writer has its own error object, because the test thread uses the outer one at
            // the same time.
            DBERROR failure;
            if (!Engine().AddFiles(m_admin, folder, files, uuids, failure)) {
                writeFailure = TestServerRoot::Describe(failure);
                break;
            }
            ++batches;
        }
        // Reached after the last batch, a stop or a failure, so the waiting loop below cannot hang
        // on a writer that never completed a batch.
        ended = true;
    });
    // The writer always ends, so that no failure below leaves it running.
    struct SJoin
    {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~SJoin()
        {
            // A failing ASSERT returns from the test early. This object is declared after the
            // thread and so is destroyed before it; destroying a std::thread that is still
            // joinable would end the program. After the explicit join at the end of the test,
            // joinable() is false and nothing happens here.
            stop = true;
            if (thread.joinable())
                thread.join();
        }
    } join{stop, writer};
    // Copies start once writing has begun; a writer that failed at once leaves nothing to copy.
    while (batches == 0 && !ended)
        std::this_thread::yield();
    ASSERT_GT(batches.load(), 0) << writeFailure;
    for (int copy = 0; copy < 3; ++copy) {
        SCOPED_TRACE(copy);
        const std::string name = "Copy" + std::to_string(copy);
        std::string failure;
        ASSERT_TRUE(TestServerRoot::CopyServer(kSource, name, failure)) << failure;
        SessionId admin = 0;
        std::shared_ptr<IServerEngine> engine = Open(name, "Administrator", kAdminPassword, admin);
        ASSERT_TRUE(engine);
        int count = 0;
        // The folder's UUID comes from the source and is valid in the copy, because copies keep
        // UUIDs.
        ASSERT_TRUE(engine->CountFiles(admin, folder, 0, count, error)) << TestServerRoot::Describe(error);
        EXPECT_EQ(count % kBatch, 0) << count;
        std::vector<std::string> faults;
        ASSERT_TRUE(engine->CheckIntegrity(admin, faults, error)) << TestServerRoot::Describe(error);
        EXPECT_TRUE(faults.empty()) << faults.front();
        engine->CloseSession(admin, true);
    }
    // The join has to come before writeFailure is read, since the writer may still be in its last
    // batch when stop is set.
    stop = true;
    writer.join();
    EXPECT_TRUE(writeFailure.empty()) << writeFailure;
}

// Copies of a copy, and a copy into another naming service.
TEST_F(ServerCopyTest, CopyOfACopyAndIntoAnotherNamingService)
{
    ASSERT_NO_FATAL_FAILURE(Fill());
    std::string failure;
    ASSERT_TRUE(TestServerRoot::CopyServer(kSource, kTarget, failure)) << failure;
    ASSERT_TRUE(TestServerRoot::CopyServer(kTarget, "Third", failure)) << failure;
    SessionId admin = 0;
    std::shared_ptr<IServerEngine> third = Open("Third", "Administrator", kAdminPassword, admin);
    ASSERT_TRUE(third);
    // The third server is compared with the first, not with the one in between, so a loss in
    // either of the two steps is found.
    EXPECT_EQ(Holdings(*third, admin), Holdings(Engine(), m_admin));
    third->CloseSession(admin, true);

    // The target takes the same name as the source, which is refused within one naming service and
    // has to work in another one. Source naming service and port stay at the defaults of the
    // request.
    ServerConnector::SCopyRequest request;
    request.sourceName = kSource;
    request.targetNamingService = "OTHERHOST";
    request.targetName = kSource;
    DBERROR error;
    ASSERT_TRUE(ServerConnector::CopyServer(request, error)) << TestServerRoot::Describe(error);
    std::shared_ptr<IServerEngine> other;
    // Open() always connects to LOCALHOST, so this connection is made directly. No login follows,
    // as only the server's name is checked.
    ASSERT_TRUE(ServerConnector::Connect("OTHERHOST", kSource, kPort, other, error)) << TestServerRoot::Describe(error);
    EXPECT_EQ(other->GetServerName(), kSource);
}

} // namespace
