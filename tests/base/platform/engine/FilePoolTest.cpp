/*
 * Drives the engine's file pool against a live server through its public calls, and checks what it
 * stored through a second connection of its own, opened straight on the server's database. Most
 * tests build a small tree under the data project, change it as the administrator, then compare
 * listings, notifications, counts or the integrity check with what the change should leave. The
 * upgrade tests write an older state with SQL, set the schema version back and connect again,
 * since opening a server is what brings it up to date. The fixture remembers the last notification
 * read, so a test discards the notes of its preparation before the step it measures.
 */
#include "base/platform/engine/core/FilePool.h"
#include "base/platform/engine/ChecksumRunsState.h"
#include "base/platform/engine/EngineErrorText.h"
#include "base/platform/engine/core/ChecksumRuns.h"
#include "base/platform/engine/core/EngineSchema.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/Notification.h"
#include "base/platform/engine/core/NotificationLog.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/win/Text.h"
#include "support/EngineFixture.h"
#include "support/PgCluster.h"
#include "support/ServerDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace kez::engine;
using namespace std::chrono_literals;
using DBERROR = CVDBConstants::DBERROR;

namespace {

// Given to the fixture's constructor and to each later Connect; the names must agree, or reopening
// would ask for another server than the one whose rows the test has just changed.
constexpr const char* kFilePoolServer = "Pool";
constexpr const char* kFilePoolUserPassword = "user secret";
// The two file types used throughout, different so that a type filter has something to leave out.
// Container types are 1 and 2, and AddContainer refuses 49.
constexpr std::uint16_t kFilePoolImage = 49;
constexpr std::uint16_t kGeom = 50;

// A file made without content: empty, with the checksum of no content, unless it declares a size.
NewFileRecord File(const std::string& name, std::uint16_t type = kFilePoolImage, std::uint64_t size = 0,
                   std::vector<std::int16_t> keywords = {})
{
    NewFileRecord file;
    file.name = name;
    file.type = type;
    file.size = size;
    // A file that declares a size keeps the record's default checksum. As no content is stored for
    // it, the integrity check reports it as a file without content, which is why the tests that
    // expect an empty fault list make their files with size 0.
    if (size == 0)
        file.checksum = CCRC64(1, 1);
    file.keywords = std::move(keywords);
    return file;
}

// The files one after the other, for AddFilesFrom; given counts those handed out.
IServerEngine::NewFileSource Source(const std::vector<NewFileRecord>& files, std::size_t& given)
{
    // Both arguments are captured by reference, so the list and the counter must outlive the
    // source. The end is told by returning false with the record left alone. The counter is not
    // reset here: a second source over the same counter goes on where the first one stopped, so
    // callers set it to 0 for a new pass.
    return [&files, &given](NewFileRecord& record) {
        if (given == files.size())
            return false;
        record = files[given++];
        return true;
    };
}

// A notification cut down to what a test can predict: its kind and up to three identifiers. The
// sequence number is left out, so that an expected list can be written as literals, where an empty
// pair of braces stands for an identifier the kind doesn't use.
struct SNote
{
    int kind;
    CUUID first;
    CUUID second;
    CUUID third;
    bool operator==(const SNote&) const = default;
};

// GoogleTest finds this by the type's namespace and prints notes with it when two lists differ;
// without it a mismatch would show raw bytes.
std::ostream& operator<<(std::ostream& out, const SNote& note)
{
    return out << note.kind << " (" << note.first.ToString() << ", " << note.second.ToString() << ", "
               << note.third.ToString() << ")";
}

// The fixture of nearly all the tests here. It adds to the engine fixture a connection that goes
// round the engine, helpers that make objects and fail the test with the engine's error text, and
// readers for the notification log and the stored counts.
class FilePoolTest : public kez::test::EngineFixture
{
protected:
    FilePoolTest() : EngineFixture(kFilePoolServer, "pool test", "pool") {}

    void SetUp() override
    {
        // The base must have made the server before its folder can be opened below. A fatal
        // assertion leaves just the function it stands in, so the wrapper is what stops this SetUp
        // too when the base one has failed.
        ASSERT_NO_FATAL_FAILURE(EngineFixture::SetUp());
        StoreError storeError;
        ASSERT_TRUE(m_log.Open(ServerFolder(), storeError)) << storeError.message;
        // Taken last, so that what the log held before the test began isn't handed out by the
        // first TakeNotes.
        m_seen = LastSequence();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the test's own connection goes first, then the
        // base fixture takes down what it made.
        m_log.Close();
        EngineFixture::TearDown();
    }

    // The server row's schema version; 0 when it cannot be read.
    std::int64_t SchemaVersion()
    {
        std::int64_t version = 0;
        StoreError storeError;
        auto transaction = m_log.Begin(ETransactionKind::read, storeError);
        bool found = false;
        // The test of the pointer comes first, so a Begin that failed is reported with its message
        // rather than dereferenced. The helpers that return a value use the EXPECT macros because
        // the ASSERT ones can stand only in functions returning void.
        EXPECT_TRUE(transaction && EngineSql(m_log.GetDialect())
                                       .ReadInt(*transaction, "SELECT schema_version FROM engine_server WHERE id = 1",
                                                {}, version, found, storeError))
            << storeError.message;
        return version;
    }

    // Opens a session without a login. Such a session counts as nobody: the rights test uses one
    // to show that even reading a path is refused with errAccessDenied.
    SessionId Open()
    {
        SessionOpenRequest request;
        request.appName = "pool test";
        SessionId session = 0;
        DBERROR error;
        EXPECT_TRUE(m_engine->OpenSession(request, session, error)) << Describe(error);
        return session;
    }

    // Opens a session of its own for every call, so two users in one test have two sessions. A
    // failed login is recorded as a test failure, yet the session is still returned, and later
    // calls on it may then fail as well.
    SessionId Login(const std::string& name, const std::string& password)
    {
        const SessionId session = Open();
        UserRecord user;
        DBERROR error;
        EXPECT_TRUE(m_engine->Login(session, name, password, user, error)) << Describe(error);
        return session;
    }

    // A user of group 2, logged in on a session of its own.
    SessionId LoginNewUser(const std::string& name)
    {
        int id = 0;
        DBERROR error;
        // Users made here all land in group 2. The rights test needs that: joe may rename jane's
        // folder because the two share a group.
        EXPECT_TRUE(
            m_engine->AddUser(m_admin, UserRecord{0, name, name, 0, 2, {}, true}, kFilePoolUserPassword, id, error))
            << Describe(error);
        return Login(name, kFilePoolUserPassword);
    }

    // Type 1 makes a folder and type 2 a project. A session of 0 stands for the administrator, so
    // whatever is made without naming one belongs to him, which matters to the tests about rights.
    CUUID AddContainer(const CUUID& parent, const std::string& name, std::uint16_t type = 1, SessionId session = 0)
    {
        CUUID uuid;
        DBERROR error;
        EXPECT_TRUE(m_engine->AddContainer(session ? session : m_admin, parent, name, type, uuid, error))
            << name << ": " << Describe(error);
        return uuid;
    }

    CUUID AddFile(const CUUID& folder, const std::string& name, std::uint16_t type = kFilePoolImage,
                  std::uint64_t size = 0)
    {
        std::vector<CUUID> uuids;
        DBERROR error;
        const NewFileRecord file = File(name, type, size);
        EXPECT_TRUE(m_engine->AddFiles(m_admin, folder, {file}, uuids, error)) << name << ": " << Describe(error);
        // A refused call gives back no identifiers, and calling front on an empty vector is
        // undefined, so the null identifier is returned then. The failure itself is already
        // recorded by the expectation above.
        return uuids.empty() ? CUUID() : uuids.front();
    }

    // Lists a file in one more folder, with the rows written as the engine keeps them.
    void AddSecondLink(const CUUID& folder, const CUUID& file, const std::string& name)
    {
        StoreError error;
        auto transaction = m_log.Begin(ETransactionKind::write, error);
        ASSERT_TRUE(transaction) << error.message;
        const EngineSql sql(m_log.GetDialect());
        // Written past the engine, so no notification is logged for it; the notification test
        // expects none for this step. The name goes in twice, as given and as its key, because
        // look-ups and the order of a listing go by the key.
        ASSERT_TRUE(sql.Run(*transaction,
                            "INSERT INTO engine_links (folder, object, name, name_key, position, container) "
                            "VALUES (?1, ?2, ?3, ?4, 1, 0)",
                            {StoreValue::Uuid(folder), StoreValue::Uuid(file), StoreValue::Text(name),
                             StoreValue::Text(FilePool::NameKey(name))},
                            error))
            << error.message;
        // The file's stored link count must rise in the same transaction as the new row. Left as
        // it was, it would differ from the number of link rows, which both DriftedCounts and the
        // engine's integrity check report.
        ASSERT_TRUE(FilePool(sql).AddLinkCount(*transaction, file, 1, error)) << error.message;
        ASSERT_TRUE(transaction->Commit(error)) << error.message;
    }

    // Collects a whole listing. The count starts at -1 so that a call which doesn't set it is
    // noticed, and it must equal the number of records the visitor was given. A session of 0
    // stands for the administrator.
    std::vector<ObjectRecord> Enum(const EnumTreeQuery& query, SessionId session = 0)
    {
        std::vector<ObjectRecord> records;
        int count = -1;
        DBERROR error;
        EXPECT_TRUE(m_engine->EnumTree(
            session ? session : m_admin, query,
            [&](const ObjectRecord& record) {
                records.push_back(record);
                return true;
            },
            count, error))
            << Describe(error);
        EXPECT_EQ(count, static_cast<int>(records.size()));
        return records;
    }

    // Gives entries as "folder path|link name", such as "/data/Folder1|x1", or "/|data" at the top
    // level. Being a set, it hides both order and repeats, so a test that cares about either
    // compares sizes too or keeps a vector of its own.
    static std::set<std::string> Listed(const std::vector<ObjectRecord>& records)
    {
        std::set<std::string> listed;
        for (const auto& record : records)
            listed.insert(record.folderPath + "|" + record.linkName);
        return listed;
    }

    std::int64_t LastSequence()
    {
        StoreError error;
        auto transaction = m_log.Begin(ETransactionKind::read, error);
        const EngineSql sql(m_log.GetDialect());
        std::int64_t sequence = 0;
        EXPECT_TRUE(transaction && NotificationLog(sql).LastSequence(*transaction, sequence, error)) << error.message;
        return sequence;
    }

    // The file-pool notifications written since the last call, in log order, read from the
    // server's log itself so that no dispatcher timing is involved.
    std::vector<SNote> TakeNotes()
    {
        std::vector<SNote> notes;
        StoreError error;
        auto transaction = m_log.Begin(ETransactionKind::read, error);
        EXPECT_TRUE(transaction) << error.message;
        const EngineSql sql(m_log.GetDialect());
        const NotificationLog log(sql);
        // The log is read page by page: ReadAfter sets the flag while further entries follow. The
        // loop doesn't start when no transaction could be opened, which leaves the list empty
        // after the failure recorded above.
        for (bool more = transaction != nullptr; more;) {
            std::vector<Notification> entries;
            EXPECT_TRUE(log.ReadAfter(*transaction, m_seen, entries, more, error)) << error.message;
            for (const Notification& entry : entries) {
                // Moved on for each entry, including those filtered out below, so that the next
                // page and the next call go on behind it and no entry is read twice.
                m_seen = entry.sequence;
                // Lets through updates of kind 100 and up, the ones about containers and files.
                // Adding a keyword leaves nothing here: the notification test adds "Blue" between
                // its files and the first list it checks, and still expects four notes.
                if (entry.category == Notification::ECategory::update && entry.kind >= 100)
                    notes.push_back({entry.kind, entry.first, entry.second, entry.third});
            }
        }
        return notes;
    }

    // The objects whose stored link or reference counts differ from their rows; -1 when the
    // columns cannot be read.
    std::int64_t DriftedCounts()
    {
        StoreError error;
        auto transaction = m_log.Begin(ETransactionKind::read, error);
        // Stays -1 when the read fails, so a failure can't pass for "no drift". The statement
        // compares three stored numbers with counted rows: links to the object, references it
        // makes and references made to it. When a refers to b and c, a must hold 2 in
        // reference_count and b must hold 1 in referenced_count.
        std::int64_t drifted = -1;
        bool found = false;
        EXPECT_TRUE(transaction &&
                    EngineSql(m_log.GetDialect())
                        .ReadInt(*transaction,
                                 "SELECT COUNT(*) FROM engine_objects o WHERE o.link_count <> (SELECT COUNT(*) FROM "
                                 "engine_links l WHERE l.object = o.uuid) OR o.reference_count <> (SELECT COUNT(*) "
                                 "FROM engine_references r WHERE r.object = o.uuid) OR o.referenced_count <> (SELECT "
                                 "COUNT(*) FROM engine_references r WHERE r.referenced = o.uuid)",
                                 {}, drifted, found, error))
            << error.message;
        return drifted;
    }

    // The engine's own integrity check, one text for each finding. An empty list means its stored
    // copies agree with the rows, so the tests call it after a change to learn whether the change
    // kept every copy in step.
    std::vector<std::string> Faults()
    {
        std::vector<std::string> faults;
        DBERROR error;
        EXPECT_TRUE(m_engine->CheckIntegrity(m_admin, faults, error)) << Describe(error);
        return faults;
    }

    // Reopens the server, as a new process would.
    void Reopen()
    {
        // The engine is let go before Connect, so that the server is really opened again; opening
        // is when an older schema version is brought up to date. The test's own connection stays
        // open meanwhile and sees the upgraded tables afterwards.
        m_engine.reset();
        DBERROR error;
        ASSERT_TRUE(ServerConnector::Connect("LOCALHOST", kFilePoolServer, kez::test::kPort, m_engine, error))
            << Describe(error);
        // The former session belonged to the engine just released, so the administrator logs in
        // again and the tests go on using the same member.
        m_admin = Login("Administrator", kAdminPassword);
    }

    // The test's connection to the server's database, beside the one the engine uses. What is
    // written through it is neither checked nor logged by the engine, which is how the tests make
    // old or damaged states.
    kez::test::ServerDatabase m_log;
    // Sequence number of the last notification handed out or skipped; TakeNotes reads on from
    // here.
    std::int64_t m_seen = 0;
};

// Identifiers order as they were made, by any of the three ways to make them and within one
// millisecond too (thousands are made in one), and carry the version 7 layout.
TEST(FilePoolUuids, IdentifiersOrderAsTheyWereMade)
{
    std::vector<CUUID> made;
    FilePool::UuidMaker maker;
    ASSERT_TRUE(maker.Ready());
    // Each round makes four identifiers: one alone, two in a batch and one from the maker, 12000
    // in all. Mixing the ways within a round shows that they share one order and don't each keep
    // an order of their own.
    for (int round = 0; round < 3000; ++round) {
        made.push_back(FilePool::NewUuid());
        for (const CUUID& uuid : FilePool::NewUuids(2))
            made.push_back(uuid);
        made.push_back(maker.Next());
    }
    // Comparing neighbours strictly is enough: if each is smaller than the next, the whole list is
    // ordered and no identifier occurs twice.
    for (std::size_t i = 1; i < made.size(); ++i)
        ASSERT_LT(made[i - 1], made[i]) << "identifier " << i;
    for (const CUUID& uuid : made) {
        const auto bytes = uuid.ToBytes();
        // The version stands in the upper four bits of byte 6. The variant is the upper two bits
        // of byte 8, binary 10: a byte from 0x80 to 0xBF shifted right by six gives 2.
        ASSERT_EQ(bytes[6] >> 4, 7);
        ASSERT_EQ(bytes[8] >> 6, 2);
    }
}

TEST_F(FilePoolTest, NewServerHoldsTheDataProject)
{
    ObjectRecord data;
    DBERROR error;
    ASSERT_TRUE(Engine().GetObject(m_admin, m_data, CUUID(), data, error)) << Describe(error);
    EXPECT_EQ(data.type, ObjectRecord::kTypeProject);
    EXPECT_EQ(data.name, "data");
    EXPECT_EQ(data.owner, 1);
    EXPECT_EQ(data.folderPath, "/");
    EXPECT_TRUE(data.folder.IsNull());
    EXPECT_EQ(data.size, 0u);
    // Starts as some other identifier, so the check for null below holds only if the call really
    // cleared it. A project at the top level has no parent, and asking for one is no error.
    CUUID parent(1);
    ASSERT_TRUE(Engine().GetParent(m_admin, m_data, parent, error));
    EXPECT_TRUE(parent.IsNull());
}

TEST_F(FilePoolTest, PathsResolveBackToTheirObjects)
{
    const CUUID a = AddContainer(m_data, "Alpha");
    const CUUID b = AddContainer(a, "Beta", 2);
    const CUUID file = AddFile(b, "scene.kz", kFilePoolImage);
    struct SCase
    {
        std::string path;
        int mask;
        CUUID expected; // null: not found
    };
    // The mask says which kinds may be found. 1 takes folders, 2 projects and 3 both, so Beta, a
    // project, is found with 2 and not with 1. 7 and -1 take files as well. A file type takes
    // files of that type: with 49 the scene is found, with 50 it isn't. The last six paths are
    // malformed or lead nowhere.
    const std::vector<SCase> cases = {
        {"/data", 3, m_data},
        {"/data/", 3, m_data},
        {"/DATA/alpha", 3, a},
        {"/data/Alpha/Beta/", -1, b},
        {"/data/Alpha/Beta/scene.kz", 7, file},
        {"/data/Alpha/Beta/SCENE.KZ", -1, file},
        {"/data/Alpha/Beta/scene.kz", kFilePoolImage, file},
        {"/data/Alpha/Beta/scene.kz", kGeom, CUUID()},
        {"/data/Alpha/Beta/scene.kz", 3, CUUID()},
        {"/data/Alpha/Beta", 2, b},
        {"/data/Alpha/Beta", 1, CUUID()},
        {"/data/Alpha/Beta/scene.kz/x", -1, CUUID()},
        {"/data//Alpha", 3, CUUID()},
        {"data/Alpha", 3, CUUID()},
        {"/nothing", 3, CUUID()},
        {"", 3, CUUID()},
    };
    for (const SCase& c : cases) {
        // Both results start with the wrong answer, so a path that isn't found must actively set
        // the flag to false and the identifier to null.
        CUUID uuid(5);
        bool found = true;
        DBERROR error;
        // A path that names nothing, or is badly formed like one with a doubled slash, still makes
        // the call succeed; the answer lies in the flag. A false return would mean that the
        // look-up itself failed.
        ASSERT_TRUE(Engine().ResolvePath(m_admin, c.path, c.mask, uuid, found, error)) << c.path;
        EXPECT_EQ(found, !c.expected.IsNull()) << c.path << " mask " << c.mask;
        EXPECT_EQ(uuid, c.expected) << c.path << " mask " << c.mask;
    }
    // The way back: the path the engine builds for an object must carry the names as they were
    // given and lead to the same object again with any kind allowed.
    for (const auto& [uuid, path] : std::vector<std::pair<CUUID, std::string>>{
             {m_data, "/data"}, {a, "/data/Alpha"}, {b, "/data/Alpha/Beta"}, {file, "/data/Alpha/Beta/scene.kz"}}) {
        std::string got;
        DBERROR error;
        ASSERT_TRUE(Engine().GetPath(m_admin, uuid, got, error));
        EXPECT_EQ(got, path);
        CUUID back;
        bool found = false;
        ASSERT_TRUE(Engine().ResolvePath(m_admin, got, -1, back, found, error));
        EXPECT_EQ(back, uuid) << path;
    }
    CUUID child;
    bool found = false;
    DBERROR error;
    // A child is looked up by its folded name, so other capitals still reach the file.
    ASSERT_TRUE(Engine().FindChild(m_admin, b, "Scene.KZ", kFilePoolImage, child, found, error));
    EXPECT_TRUE(found);
    EXPECT_EQ(child, file);
    std::string path;
    // An identifier nobody has is an error here, unlike an unknown path above, and no partial path
    // is left in the result.
    EXPECT_FALSE(Engine().GetPath(m_admin, CUUID(77), path, error));
    EXPECT_TRUE(path.empty());
}

TEST_F(FilePoolTest, BadAndTakenNamesAreRefused)
{
    const CUUID folder = AddContainer(m_data, "Folder");
    AddFile(folder, "Élan");
    struct SCase
    {
        std::string name;
        bool valid;
    };
    // The length limit is tested on both sides: 255 letters pass and 256 do not. The two broken
    // byte sequences stand for text that isn't valid UTF-8, the second being a longer spelling of
    // the slash that a careless decoder would let through.
    const std::vector<SCase> cases = {
        {"", false},
        {"a/b", false},
        {"a:b", false},
        {"a*b", false},
        {"tab\there", false},
        {"\xC3", false},     // cut short
        {"\xC0\xAF", false}, // overlong '/'
        {std::string(256, 'n'), false},
        {std::string(255, 'n'), true},
        {"Ünïcode name", true},
    };
    // Each name goes through the bare check and then through both calls that create something, so
    // that none of the three can be laxer than the others. Containers are made in the folder and
    // files in the data project, because siblings share one set of names and a valid name would
    // otherwise collide with itself.
    for (const SCase& c : cases) {
        EXPECT_EQ(FilePool::IsValidName(c.name), c.valid) << c.name;
        CUUID uuid;
        DBERROR error;
        EXPECT_EQ(Engine().AddContainer(m_admin, folder, c.name, 1, uuid, error), c.valid) << c.name;
        if (!c.valid) {
            EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument) << c.name;
        }
        std::vector<CUUID> uuids;
        EXPECT_EQ(Engine().AddFiles(m_admin, m_data, {File(c.name)}, uuids, error), c.valid) << c.name;
    }
    // Names are compared by their fold, also beyond ASCII: "Élan" is a file, and a container
    // "élan" or "ÉLAN" beside it is still refused, so files and containers draw on the same names.
    const std::vector<std::pair<CUUID, std::string>> taken = {
        {m_data, "FOLDER"}, {m_data, "folder"}, {folder, "élan"}, {folder, "ÉLAN"}};
    for (const auto& [parent, name] : taken) {
        CUUID uuid;
        DBERROR error;
        EXPECT_FALSE(Engine().AddContainer(m_admin, parent, name, 1, uuid, error)) << name;
        EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument) << name;
    }
    CUUID uuid;
    DBERROR error;
    // 49 is a file type, and a container can't be made with it even though the name is free.
    EXPECT_FALSE(Engine().AddContainer(m_admin, m_data, "Folder3", 49, uuid, error));
    EXPECT_FALSE(Engine().Rename(m_admin, folder, "a|b", error));
}

// A server of the narrower fold, which left "Ÿ" and "µ" as they are: "ÿ" and "Ÿ" were two
// sibling names there, and "ſtar" was keyed "ſtar". The old state is written with SQL: the
// version, the old keys, and the creation times that decide which sibling keeps its key.
TEST_F(FilePoolTest, ANarrowFoldServerGetsTheConsolesFoldAndKeepsCollidingNames)
{
    if (kez::test::IsPgEngineRun())
        GTEST_SKIP() << "servers kept in PostgreSQL are made with the console's fold; only SQLite files made before "
                        "it are upgraded (their interim keys are no UTF-8, which PostgreSQL texts cannot hold)";
    // The engine as it runs now takes ÿ and Ÿ for the same name and would refuse the second. The
    // file is therefore made under a placeholder name and gets its real one by SQL below.
    const CUUID folder = AddContainer(m_data, "Folder");
    const CUUID small = AddFile(folder, "\xC3\xBF");      // ÿ
    const CUUID capital = AddFile(folder, "placeholder"); // becomes Ÿ
    const CUUID star = AddFile(folder, "\xC5\xBFtar");    // ſtar
    {
        StoreError error;
        auto transaction = m_log.Begin(ETransactionKind::write, error);
        ASSERT_TRUE(transaction) << error.message;
        const EngineSql sql(m_log.GetDialect());
        // An assertion that fails inside a lambda leaves the lambda alone, so the statements after
        // it still run; the failure is recorded with the statement's text.
        const auto run = [&](const char* statement, std::vector<StoreValue> values) {
            ASSERT_TRUE(sql.Run(*transaction, statement, values, error)) << statement << ": " << error.message;
        };
        // The name is kept both in the link row and in the object row, so the two are set
        // together. The key exists in the link row alone, and the creation time in the object row.
        const auto setLink = [&](const CUUID& object, const std::string& name, const std::string& key,
                                 std::int64_t created) {
            run("UPDATE engine_links SET name = ?2, name_key = ?3 WHERE object = ?1",
                {StoreValue::Uuid(object), StoreValue::Text(name), StoreValue::Text(key)});
            run("UPDATE engine_objects SET name = ?2, created = ?3 WHERE uuid = ?1",
                {StoreValue::Uuid(object), StoreValue::Text(name), StoreValue::Int64(created)});
        };
        // Creation times 1 and 2 make ÿ the older of the pair, so it keeps the plain key while Ÿ
        // has to give way. The third file has no rival, and its key is simply folded anew.
        setLink(small, "\xC3\xBF", "\xC3\xBF", 1);
        setLink(capital, "\xC5\xB8", "\xC5\xB8", 2);
        setLink(star, "\xC5\xBFtar", "\xC5\xBFtar", 3);
        run("UPDATE engine_server SET schema_version = ?1 WHERE id = 1",
            {StoreValue::Int64(EngineSchema::kNarrowFoldVersion)});
        ASSERT_TRUE(transaction->Commit(error)) << error.message;
    }

    std::vector<std::string> reports;
    // Set before connecting, because the collisions are reported while the server is being opened.
    // The texts arrive as views and are copied into strings; the hook refers to a local list, so
    // it is taken away again right after the connection.
    kez::win::SetFoldCollisionHook([&](std::string_view, std::string_view kept, std::string_view other) {
        reports.push_back(std::string(kept) + "|" + std::string(other));
    });
    m_engine.reset();
    DBERROR error;
    ASSERT_TRUE(ServerConnector::Connect("LOCALHOST", kFilePoolServer, kez::test::kPort, m_engine, error))
        << Describe(error);
    kez::win::SetFoldCollisionHook(nullptr);
    m_admin = Login("Administrator", kAdminPassword);
    // One report, with the name that keeps its key first. "ſtar" collides with nothing and must
    // not turn up.
    EXPECT_EQ(reports, std::vector<std::string>{"\xC3\xBF|\xC5\xB8"});

    EXPECT_EQ(SchemaVersion(), EngineSchema::kVersion);

    // Both rows stay; a look-up by either spelling reaches the older one.
    EnumTreeQuery query;
    query.parent = folder;
    EXPECT_EQ(Listed(Enum(query)),
              (std::set<std::string>{"/data/Folder|\xC3\xBF", "/data/Folder|\xC5\xB8", "/data/Folder|\xC5\xBFtar"}));
    struct SCase
    {
        std::string path;
        CUUID expected;
    };
    // Either spelling of the pair leads to the older file. The third file is now reached as "STAR"
    // too, since its new key is that of "star", which the old key didn't allow.
    const std::vector<SCase> cases = {
        {"/data/Folder/\xC5\xB8", small},
        {"/data/Folder/\xC3\xBF", small},
        {"/data/Folder/STAR", star},
        {"/data/Folder/\xC5\xBFTAR", star},
    };
    for (const SCase& c : cases) {
        CUUID uuid;
        bool found = false;
        ASSERT_TRUE(Engine().ResolvePath(m_admin, c.path, -1, uuid, found, error)) << c.path;
        EXPECT_TRUE(found) << c.path;
        EXPECT_EQ(uuid, c.expected) << c.path;
    }
    std::vector<CUUID> uuids;
    // The new key also guards the name: "Star" folds to the key "ſtar" now has, so adding it is
    // refused as taken.
    EXPECT_FALSE(Engine().AddFiles(m_admin, folder, {File("Star")}, uuids, error));
    EXPECT_EQ(error.GetCode(), EngineError::errInvalidArgument);

    // A case-insensitive pattern takes both spellings of the colliding pair.
    query.pattern = "\xC5\xB8";
    query.ignoreCase = true;
    EXPECT_EQ(Listed(Enum(query)), (std::set<std::string>{"/data/Folder|\xC3\xBF", "/data/Folder|\xC5\xB8"}));
}

// A listing goes on after the stored key of a page's last row: a name the upgrade kept under
// its key and a suffix folds to the key of its older sibling, so going on after the name's
// fold would list it again.
TEST_F(FilePoolTest, AListingPageEndingOnAKeptCollidingNameListsItOnce)
{
    if (kez::test::IsPgEngineRun())
        GTEST_SKIP() << "only SQLite files made before the console's fold keep colliding names";
    const CUUID folder = AddContainer(m_data, "Folder");
    std::vector<NewFileRecord> files;
    // Exactly one page of files, so that the renamed row below is the last of its page, the one
    // whose key decides where the next page starts. Five digits with leading zeros make key order
    // equal to the order of adding.
    for (std::size_t i = 0; i < FilePool::kBatch; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%05zu", i);
        files.push_back(File(name));
    }
    std::vector<CUUID> added;
    DBERROR error;
    ASSERT_TRUE(Engine().AddFiles(m_admin, folder, files, added, error)) << Describe(error);
    ASSERT_EQ(added.size(), FilePool::kBatch);
    // The last file becomes the younger of two names that fold alike, as the upgrade keeps it.
    const std::string older = files[FilePool::kBatch - 2].name;
    // The last file is given the name of the one before it with a capital F, so the two fold to
    // one key.
    std::string younger = older;
    younger[0] = 'F';
    {
        StoreError storeError;
        auto transaction = m_log.Begin(ETransactionKind::write, storeError);
        ASSERT_TRUE(transaction) << storeError.message;
        // The stored key is the older sibling's key with a 0xFF byte and "1" behind it. It sorts
        // straight after that sibling and stays last in the folder. As 0xFF doesn't occur in
        // UTF-8, such a key can't be the plain key of a valid name.
        ASSERT_TRUE(EngineSql(m_log.GetDialect())
                        .Run(*transaction, "UPDATE engine_links SET name = ?2, name_key = ?3 WHERE object = ?1",
                             {StoreValue::Uuid(added.back()), StoreValue::Text(younger),
                              StoreValue::Text(FilePool::NameKey(older) + "\xFF" + "1")},
                             storeError))
            << storeError.message;
        ASSERT_TRUE(transaction->Commit(storeError)) << storeError.message;
    }
    EnumTreeQuery query;
    query.parent = folder;
    const std::vector<ObjectRecord> records = Enum(query);
    // The number of records rises if the last row is listed twice, and the number of distinct
    // entries falls if one is lost; both must equal the batch size.
    EXPECT_EQ(records.size(), FilePool::kBatch);
    EXPECT_EQ(Listed(records).size(), FilePool::kBatch);
}

// A server of the version before folders and projects had type rows gets them when opened;
// a name an operator gave either id stays.
TEST_F(FilePoolTest, AServerWithoutContainerTypesGetsThemWhenOpened)
{
    // Two rounds over the same server: first both type rows are missing, then id 2 carries an
    // operator's own name. The second round starts from the server the first one upgraded, so the
    // rows are deleted again.
    for (const char* kept : {"", "Binder"}) {
        SCOPED_TRACE(kept);
        {
            StoreError error;
            auto transaction = m_log.Begin(ETransactionKind::write, error);
            ASSERT_TRUE(transaction) << error.message;
            EngineSql sql(m_log.GetDialect());
            ASSERT_TRUE(sql.Run(*transaction, "DELETE FROM engine_object_types WHERE id IN (1, 2)", {}, error));
            if (*kept != 0) {
                ASSERT_TRUE(sql.Run(*transaction, "INSERT INTO engine_object_types (id, name) VALUES (2, ?1)",
                                    {StoreValue::Text(kept)}, error));
            }
            // Setting the version back is what makes the next opening run the upgrade; with the
            // current version left in place, the deleted rows would be an unexplained gap in an
            // up-to-date server.
            ASSERT_TRUE(sql.Run(*transaction, "UPDATE engine_server SET schema_version = ?1 WHERE id = 1",
                                {StoreValue::Int64(EngineSchema::kNoContainerTypesVersion)}, error));
            ASSERT_TRUE(transaction->Commit(error)) << error.message;
        }
        m_engine.reset();
        DBERROR error;
        ASSERT_TRUE(ServerConnector::Connect("LOCALHOST", kFilePoolServer, kez::test::kPort, m_engine, error))
            << Describe(error);
        m_admin = Login("Administrator", kAdminPassword);
        std::vector<ObjectTypeRecord> types;
        ASSERT_TRUE(Engine().GetObjectTypes(m_admin, types, error));
        // Further types may follow, so at least two are asked for. The expected first two entries
        // also show that the list starts with ids 1 and 2 in that order.
        ASSERT_GE(types.size(), 2u);
        EXPECT_EQ(types[0], (ObjectTypeRecord{1, "Folder"}));
        EXPECT_EQ(types[1], (ObjectTypeRecord{2, *kept != 0 ? kept : "Project"}));
        EXPECT_EQ(SchemaVersion(), EngineSchema::kVersion);
    }
}

// The link and reference counts an object row keeps follow every change of links and
// references, and a listing reports them.
TEST_F(FilePoolTest, StoredLinkAndReferenceCountsFollowEveryChange)
{
    const CUUID f = AddContainer(m_data, "F");
    const CUUID g = AddContainer(m_data, "G");
    const CUUID a = AddFile(f, "a");
    const CUUID b = AddFile(f, "b");
    const CUUID c = AddFile(f, "c");
    const CUUID d = AddFile(f, "d");
    const CUUID h = AddContainer(m_data, "H");
    AddFile(h, "in h");
    CUUID copy;
    NewFileWithContent withContent;
    withContent.folder = f;
    withContent.name = "e";
    withContent.type = kFilePoolImage;
    // The file made later with content refers to c, so that creating a file and its references in
    // one call is among the changes whose counts are checked.
    withContent.references = {c};
    CreatedFile created;
    std::vector<IServerEngine::DeleteFailure> failures;
    int deleted = 0;
    // One change and the counts expected on one object afterwards. The steps build on each other,
    // so moving or dropping one changes the numbers of those after it. A step that changes nothing
    // looks at another object touched by the step before.
    struct SStep
    {
        const char* name;
        std::function<bool(DBERROR&)> change;
        CUUID object; // whose listed counts are checked, through its first folder
        std::uint32_t links, references, referencedBy;
    };
    // Worked through: a refers to b and c; the replacement puts d in the place of c; the copy in G
    // refers to b and d as well, so b is referred to twice. Moving b keeps its numbers. Deleting d
    // leaves a with one reference, and killing a leaves b with the copy's. File e then refers to
    // c, and deleting G takes b and the copy away without touching that.
    const std::vector<SStep> steps = {
        {"add", [](DBERROR&) { return true; }, a, 1, 0, 0},
        {"link", [&](DBERROR& e) { return Engine().AddLink(m_admin, a, g, "a2", e); }, a, 2, 0, 0},
        {"refer",
         [&](DBERROR& e) {
             return Engine().SetReferences(m_admin, a, {b, c}, e);
         },
         a, 2, 2, 0},
        {"referred to", [](DBERROR&) { return true; }, b, 1, 0, 1},
        {"replace", [&](DBERROR& e) { return Engine().ReplaceReference(m_admin, a, d, c, e); }, d, 1, 0, 1},
        {"copy", [&](DBERROR& e) { return Engine().Duplicate(m_admin, f, a, g, "copy", copy, e); }, b, 1, 0, 2},
        {"move", [&](DBERROR& e) { return Engine().MoveFile(m_admin, b, f, g, e); }, b, 1, 0, 2},
        {"remove a link", [&](DBERROR& e) { return Engine().Remove(m_admin, a, g, e); }, a, 1, 2, 0},
        {"delete a referenced file", [&](DBERROR& e) { return Engine().Remove(m_admin, d, CUUID(), e); }, a, 1, 1, 0},
        {"kill a referencing file", [&](DBERROR& e) { return Engine().Kill(m_admin, a, e); }, b, 1, 0, 1},
        {"create with content",
         [&](DBERROR& e) { return Engine().CreateFileWithContent(m_admin, withContent, created, e); }, c, 1, 0, 1},
        {"move a folder", [&](DBERROR& e) { return Engine().MoveContainer(m_admin, h, f, e); }, h, 1, 0, 0},
        {"delete a folder",
         [&](DBERROR& e) { return Engine().DeleteItems(m_admin, {g}, nullptr, failures, deleted, e); }, c, 1, 0, 1},
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.name);
        DBERROR error;
        ASSERT_TRUE(step.change(error)) << Describe(error);
        // Checked twice on purpose: once by the test's own count of the rows and once by the
        // engine's integrity check, so a mistake in one of them can't hide a wrong stored number.
        EXPECT_EQ(DriftedCounts(), 0);
        EXPECT_EQ(Faults(), std::vector<std::string>{});
        ObjectRecord record;
        ASSERT_TRUE(Engine().GetObject(m_admin, step.object, CUUID(), record, error)) << Describe(error);
        EXPECT_EQ(record.folderLinkCount, step.links);
        EXPECT_EQ(record.referenceCount, step.references);
        EXPECT_EQ(record.fileLinkCount, step.referencedBy);
    }
    EXPECT_TRUE(failures.empty());

    // A count changed behind the engine's back is a fault.
    {
        // The damage is written past the engine: c has one link, and its row now says 5. The
        // integrity check must name exactly that object.
        StoreError error;
        auto transaction = m_log.Begin(ETransactionKind::write, error);
        ASSERT_TRUE(transaction) << error.message;
        ASSERT_TRUE(EngineSql(m_log.GetDialect())
                        .Run(*transaction, "UPDATE engine_objects SET link_count = 5 WHERE uuid = ?1",
                             {StoreValue::Uuid(c)}, error))
            << error.message;
        ASSERT_TRUE(transaction->Commit(error)) << error.message;
    }
    EXPECT_EQ(Faults(),
              std::vector<std::string>{"link or reference counts that differ from the rows: " + c.ToString()});
}

// A server of the version before the object rows kept their counts gets them, filled from its
// rows, when opened; later changes keep them.
TEST_F(FilePoolTest, AServerWithoutStoredCountsGetsThemWhenOpened)
{
    const CUUID f = AddContainer(m_data, "F");
    const CUUID a = AddFile(f, "a");
    const CUUID b = AddFile(f, "b");
    DBERROR error;
    ASSERT_TRUE(Engine().SetReferences(m_admin, a, {b}, error)) << Describe(error);
    {
        StoreError storeError;
        auto transaction = m_log.Begin(ETransactionKind::write, storeError);
        ASSERT_TRUE(transaction) << storeError.message;
        const EngineSql sql(m_log.GetDialect());
        // Dropping the three columns gives the table the shape it had before. The version is then
        // set to the one that lacked them, and both go into one commit so that the server is never
        // seen half way.
        for (const char* statement : {"ALTER TABLE engine_objects DROP COLUMN link_count",
                                      "ALTER TABLE engine_objects DROP COLUMN reference_count",
                                      "ALTER TABLE engine_objects DROP COLUMN referenced_count"})
            ASSERT_TRUE(sql.Run(*transaction, statement, {}, storeError)) << statement << ": " << storeError.message;
        ASSERT_TRUE(sql.Run(*transaction, "UPDATE engine_server SET schema_version = ?1 WHERE id = 1",
                            {StoreValue::Int64(EngineSchema::kNoStoredCountsVersion)}, storeError));
        ASSERT_TRUE(transaction->Commit(storeError)) << storeError.message;
    }
    ASSERT_NO_FATAL_FAILURE(Reopen());
    EXPECT_EQ(SchemaVersion(), EngineSchema::kVersion);
    // Zero shows that the upgrade filled the columns from the link and reference rows; columns
    // left at a default would differ for the files and containers made above.
    EXPECT_EQ(DriftedCounts(), 0);
    ASSERT_TRUE(Engine().AddLink(m_admin, b, m_data, "b2", error)) << Describe(error);
    EXPECT_EQ(DriftedCounts(), 0);
    EXPECT_EQ(Faults(), std::vector<std::string>{});
    ObjectRecord record;
    ASSERT_TRUE(Engine().GetObject(m_admin, b, CUUID(), record, error)) << Describe(error);
    // Listed in F and now in the data project, so 2 links; a refers to it, so fileLinkCount is 1.
    // That field reports the references made to the file and not its folders, which
    // folderLinkCount counts.
    EXPECT_EQ(record.folderLinkCount, 2u);
    EXPECT_EQ(record.fileLinkCount, 1u);
}

// The keyword list an object row keeps follows every write of keywords, and a listing reports
// it in the keywords' order.
TEST_F(FilePoolTest, TheStoredKeywordListFollowsEveryKeywordWrite)
{
    std::int16_t red = 0, green = 0, blue = 0;
    DBERROR error;
    ASSERT_TRUE(Engine().AddKeyword(m_admin, "Red", red, error));
    ASSERT_TRUE(Engine().AddKeyword(m_admin, "Green", green, error));
    ASSERT_TRUE(Engine().AddKeyword(m_admin, "Blue", blue, error));
    const CUUID f = AddContainer(m_data, "F");
    std::vector<CUUID> added;
    ASSERT_TRUE(Engine().AddFiles(
        m_admin, f, {File("a", kFilePoolImage, 0, {green, red}), File("b", kFilePoolImage, 0, {blue})}, added, error))
        << Describe(error);
    ASSERT_EQ(added.size(), 2u);
    const CUUID a = added[0];
    const CUUID b = added[1];
    CUUID copy;
    NewFileWithContent withContent;
    withContent.folder = f;
    withContent.name = "c";
    withContent.type = kFilePoolImage;
    withContent.keywords = {red, blue, green};
    CreatedFile created;
    // Reads every file's keywords back through a listing, which reports the list kept in the
    // object row. The map is keyed by link name, so the expected values don't depend on the order
    // of the listing, while the order of the keywords within a file does count.
    const auto listed = [&] {
        std::map<std::string, std::vector<std::int16_t>> keywords;
        EnumTreeQuery query;
        query.parent = f;
        int count = 0;
        DBERROR failure;
        EXPECT_TRUE(Engine().EnumTree(
            m_admin, query,
            [&](const ObjectRecord& record) {
                keywords[record.linkName] = record.keywords;
                return true;
            },
            count, failure))
            << Describe(failure);
        return keywords;
    };
    using Lists = std::map<std::string, std::vector<std::int16_t>>;
    struct SStep
    {
        const char* name;
        std::function<bool(DBERROR&)> change;
        Lists expected;
    };
    // Each step states the lists of the whole folder, so a write that touches a neighbour's list
    // is noticed too. The order given is kept: {green, red} stays so and isn't sorted. Deleting
    // red takes it out of b, of its copy and of c, where {red, blue, green} becomes {blue, green}.
    const std::vector<SStep> steps = {
        {"add", [](DBERROR&) { return true; }, {{"a", {green, red}}, {"b", {blue}}}},
        {"set",
         [&](DBERROR& e) {
             return Engine().SetObjectKeywords(m_admin, b, {red, green}, e);
         },
         {{"a", {green, red}}, {"b", {red, green}}}},
        {"clear",
         [&](DBERROR& e) { return Engine().SetObjectKeywords(m_admin, a, {}, e); },
         {{"a", {}}, {"b", {red, green}}}},
        {"copy",
         [&](DBERROR& e) { return Engine().Duplicate(m_admin, f, b, f, "copy", copy, e); },
         {{"a", {}}, {"b", {red, green}}, {"copy", {red, green}}}},
        {"create with content",
         [&](DBERROR& e) { return Engine().CreateFileWithContent(m_admin, withContent, created, e); },
         {{"a", {}}, {"b", {red, green}}, {"c", {red, blue, green}}, {"copy", {red, green}}}},
        {"delete a keyword",
         [&](DBERROR& e) { return Engine().DeleteKeyword(m_admin, red, e); },
         {{"a", {}}, {"b", {green}}, {"c", {blue, green}}, {"copy", {green}}}},
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(step.change(error)) << Describe(error);
        EXPECT_EQ(listed(), step.expected);
        EXPECT_EQ(Faults(), std::vector<std::string>{});
    }

    // A list changed behind the engine's back is a fault.
    {
        // At this point b still carries green, so an emptied list differs from its keyword rows
        // and must be reported for b alone.
        StoreError storeError;
        auto transaction = m_log.Begin(ETransactionKind::write, storeError);
        ASSERT_TRUE(transaction) << storeError.message;
        ASSERT_TRUE(EngineSql(m_log.GetDialect())
                        .Run(*transaction, "UPDATE engine_objects SET keywords = '' WHERE uuid = ?1",
                             {StoreValue::Uuid(b)}, storeError))
            << storeError.message;
        ASSERT_TRUE(transaction->Commit(storeError)) << storeError.message;
    }
    EXPECT_EQ(Faults(), std::vector<std::string>{"keyword list that differs from the rows: " + b.ToString()});
}

// A server of the version before the object rows kept their keyword lists gets them, filled
// from its rows, when opened.
TEST_F(FilePoolTest, AServerWithoutStoredKeywordListsGetsThemWhenOpened)
{
    std::int16_t red = 0, green = 0;
    DBERROR error;
    ASSERT_TRUE(Engine().AddKeyword(m_admin, "Red", red, error));
    ASSERT_TRUE(Engine().AddKeyword(m_admin, "Green", green, error));
    const CUUID f = AddContainer(m_data, "F");
    const CUUID a = AddFile(f, "a");
    const CUUID b = AddFile(f, "b");
    ASSERT_TRUE(Engine().SetObjectKeywords(m_admin, a, {green, red}, error)) << Describe(error);
    {
        StoreError storeError;
        auto transaction = m_log.Begin(ETransactionKind::write, storeError);
        ASSERT_TRUE(transaction) << storeError.message;
        const EngineSql sql(m_log.GetDialect());
        // Here the keyword rows stay and just the list derived from them goes, so the upgrade has
        // everything it needs to build the column again.
        ASSERT_TRUE(sql.Run(*transaction, "ALTER TABLE engine_objects DROP COLUMN keywords", {}, storeError))
            << storeError.message;
        ASSERT_TRUE(sql.Run(*transaction, "UPDATE engine_server SET schema_version = ?1 WHERE id = 1",
                            {StoreValue::Int64(EngineSchema::kNoKeywordListVersion)}, storeError));
        ASSERT_TRUE(transaction->Commit(storeError)) << storeError.message;
    }
    ASSERT_NO_FATAL_FAILURE(Reopen());
    EXPECT_EQ(SchemaVersion(), EngineSchema::kVersion);
    EXPECT_EQ(Faults(), std::vector<std::string>{});
    // The file with keywords must get them back in their order, green before red, and the one
    // without any must end with an empty list and not with an error.
    for (const auto& [uuid, expected] :
         std::vector<std::pair<CUUID, std::vector<std::int16_t>>>{{a, {green, red}}, {b, {}}}) {
        ObjectRecord record;
        ASSERT_TRUE(Engine().GetObject(m_admin, uuid, CUUID(), record, error)) << Describe(error);
        EXPECT_EQ(record.keywords, expected);
    }
}

// A server made before the settled checksum index, with the single one of before or none, gets
// it when opened, and the walk in checksum order seeks it and the runs rather than read every
// file of the type.
TEST_F(FilePoolTest, AServerWithoutTheChecksumIndexGetsItWhenOpened)
{
    const EngineSql sql(m_log.GetDialect());
    const auto indexed = [&](const char* name) {
        StoreError storeError;
        auto transaction = m_log.Begin(ETransactionKind::read, storeError);
        bool found = false;
        EXPECT_TRUE(transaction && sql.IndexExists(*transaction, name, found, storeError)) << storeError.message;
        return found;
    };
    // Presence of the settled, the recent and the single checksum index, in that order. An
    // up-to-date server has just the first, on a new server and on an upgraded one alike.
    const auto indexes = [&] {
        return std::vector<bool>{indexed(EngineSchema::kSettledChecksumIndexName),
                                 indexed(EngineSchema::kRecentChecksumIndexName),
                                 indexed(EngineSchema::kSingleChecksumIndexName)};
    };
    const std::vector<bool> current = {true, false, false};
    EXPECT_EQ(indexes(), current) << "a new server";
    // Both older states end in the same one: with the single index the upgrade has to drop it and
    // build the settled index, without any it has just to build.
    for (const bool single : {true, false}) {
        SCOPED_TRACE(single ? "the single index of before" : "no index");
        {
            StoreError storeError;
            auto transaction = m_log.Begin(ETransactionKind::write, storeError);
            ASSERT_TRUE(transaction) << storeError.message;
            ASSERT_TRUE(sql.Run(*transaction, std::string("DROP INDEX ") + EngineSchema::kSettledChecksumIndexName, {},
                                storeError))
                << storeError.message;
            if (single) {
                ASSERT_TRUE(sql.Run(*transaction,
                                    "CREATE INDEX engine_objects_checksums ON engine_objects (type, crc_hi, crc_lo)",
                                    {}, storeError))
                    << storeError.message;
            }
            ASSERT_TRUE(transaction->Commit(storeError)) << storeError.message;
        }
        // Makes sure that the old state was really reached; if the settled index were still there,
        // the check after reopening would prove nothing.
        ASSERT_EQ(indexes(), (std::vector<bool>{false, false, single}));
        ASSERT_NO_FATAL_FAILURE(Reopen());
        EXPECT_EQ(indexes(), current) << "an older server once opened";
    }

    // The walk in checksum order is served by the settled index and each run's key.
    StoreError storeError;
    const bool pg = kez::test::IsPgEngineRun();
    // PostgreSQL scans a table this small whole unless told not to; the index must still serve.
    // The setting needs a transaction that may change something; it is rolled back.
    auto transaction = m_log.Begin(pg ? ETransactionKind::write : ETransactionKind::read, storeError);
    ASSERT_TRUE(transaction) << storeError.message;
    if (pg) {
        ASSERT_TRUE(sql.Run(*transaction, "SET LOCAL enable_seqscan = off", {}, storeError)) << storeError.message;
    }
    std::string plan;
    // The condition for one run: the run and the type are fixed and the checksum is compared as a
    // pair. A pair goes on after the last checksum correctly: after (1, 22) come (1, 23) and also
    // (2, 0), which two separate comparisons would not give.
    const std::string run = " WHERE run = ?4 AND type = ?1 AND (crc_hi, crc_lo) > (?2, ?3)";
    auto statement = sql.Query(
        *transaction,
        std::string(pg ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") +
            "SELECT * FROM (SELECT crc_hi, crc_lo FROM engine_objects WHERE type = ?1 AND (crc_hi, crc_lo) > (?2, ?3) "
            "AND checksum_recent = 0 UNION ALL SELECT crc_hi, crc_lo FROM " +
            ChecksumRuns::Table(0) + run + " UNION ALL SELECT crc_hi, crc_lo FROM " + ChecksumRuns::Table(2) + run +
            ") f ORDER BY crc_hi, crc_lo",
        {StoreValue::Int64(kFilePoolImage), StoreValue::Int64(0), StoreValue::Int64(0), StoreValue::Int64(1)},
        storeError);
    ASSERT_TRUE(statement) << storeError.message;
    ASSERT_TRUE(statement->ForEachRow(storeError, [&](const IStatement& row) {
        // SQLite gives the plan's text in the fourth column of its EXPLAIN QUERY PLAN rows;
        // PostgreSQL gives one column of text. The rows are joined so that the checks below can
        // search them as one string.
        plan += EngineSql::Text(row, pg ? 0 : 3) + "\n";
        return true;
    })) << storeError.message;
    EXPECT_NE(plan.find(pg ? std::string("using ") + EngineSchema::kSettledChecksumIndexName
                           : std::string("USING INDEX ") + EngineSchema::kSettledChecksumIndexName),
              std::string::npos)
        << plan;
    // Both levels named in the query must be entered by their primary key. For SQLite the word
    // SEARCH matters: a plan that read the whole table would say SCAN.
    for (const int level : {0, 2}) {
        EXPECT_NE(plan.find(pg ? "using " + ChecksumRuns::Table(level) + "_pkey"
                               : "SEARCH " + ChecksumRuns::Table(level) + " USING PRIMARY KEY"),
                  std::string::npos)
            << plan;
    }
    // SQLite merges them in their order; PostgreSQL sorts what the scans read.
    if (!pg) {
        // SQLite names a temporary B-tree in the plan when it has to sort. Its absence shows that
        // the three ordered sources are merged, so that a walk can stop early without having read
        // them whole.
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
    }
}

// A server of the version before the checksum runs (EngineSchema::kRecentChecksumIndexVersion)
// kept the checksums of batches' files in a second index of engine_objects: opened, it gets the
// runs (the tables, the run list and, where runs are kept, the triggers) with the files of that
// index in one run, or in the settled index where runs are not kept, and loses that index; the
// searches answer as before, and batches go on into the runs.
TEST_F(FilePoolTest, AServerOfTheRecentChecksumIndexGetsTheChecksumRunsWhenOpened)
{
    const EngineSql sql(m_log.GetDialect());
    // Whether this store keeps runs decides many of the numbers below, so the test asks once and
    // states both expectations beside each other.
    const bool kept = ChecksumRuns::Kept(m_log.GetDialect());
    // Makes a checksum whose two halves both depend on the number: 11 gives (0, 11), 22 gives (1,
    // 22) and 33 gives (2, 33). Each file declares 100 bytes, which makes the totals easy to
    // follow.
    const auto file = [](const std::string& name, std::uint16_t type, std::uint32_t crc) {
        NewFileRecord record = File(name, type, 100);
        record.checksum = CCRC64(crc >> 4, crc);
        return record;
    };
    const CUUID folder = AddContainer(m_data, "Batches");
    std::vector<CUUID> batch;
    DBERROR error;
    ASSERT_TRUE(Engine().AddFiles(m_admin, folder,
                                  {file("a1", kFilePoolImage, 11), file("a2", kFilePoolImage, 11),
                                   file("b1", kFilePoolImage, 22), file("c1", kGeom, 11), file("c2", kGeom, 11),
                                   file("d1", kFilePoolImage, 33)},
                                  batch, error))
        << Describe(error);
    std::vector<CUUID> uuids;
    // A file of the settled index with the checksum of a1, and one of no content.
    ASSERT_TRUE(Engine().AddFiles(m_admin, folder, {File("empty")}, uuids, error)) << Describe(error);
    const CUUID settled = AddFile(folder, "a3", kFilePoolImage, 100);
    {
        StoreError storeError;
        auto transaction = m_log.Begin(ETransactionKind::write, storeError);
        ASSERT_TRUE(transaction) << storeError.message;
        // Gives a3 the checksum (0, 11) of a1 and a2 and marks it as not recent. One group of
        // equal files is thereby split between the settled index and the runs, and a search has to
        // join the two.
        ASSERT_TRUE(sql.Run(*transaction,
                            "UPDATE engine_objects SET crc_hi = ?2, crc_lo = ?3, checksum_recent = 0 WHERE uuid = ?1",
                            {StoreValue::Uuid(settled), StoreValue::Int64(0), StoreValue::Int64(11)}, storeError))
            << storeError.message;
        ASSERT_TRUE(transaction->Commit(storeError)) << storeError.message;
    }

    // What the searches answer, by checksum and type.
    const auto answers = [&] {
        std::vector<std::string> lines;
        for (const int type : {-1, static_cast<int>(kFilePoolImage), static_cast<int>(kGeom)}) {
            for (const std::uint32_t crc : {11u, 22u, 33u}) {
                std::string line = std::to_string(type) + "/" + std::to_string(crc) + ":";
                CUUID cursor;
                // The cursor is the last file found and is passed back in to get the next; the
                // walk ends when nothing further is found. The call succeeds then too, so the flag
                // and not the return value ends the loop.
                for (bool found = true; found;) {
                    EXPECT_TRUE(
                        Engine().NextDuplicate(m_admin, CCRC64(crc >> 4, crc), type, CUUID(), cursor, found, error))
                        << Describe(error);
                    if (found)
                        line += " " + cursor.ToString();
                }
                lines.push_back(line);
            }
            // The walk and the totals are asked for single types, so the round over all types ends
            // here.
            if (type == -1)
                continue;
            std::string walked = std::to_string(type) + " walks";
            CCRC64 checksum;
            for (bool found = true; found;) {
                EXPECT_TRUE(Engine().NextDuplicateChecksum(m_admin, type, checksum, found, error)) << Describe(error);
                if (found)
                    walked += " " + std::to_string(checksum.ToUInt64());
            }
            ObjectTotalsRecord totals;
            EXPECT_TRUE(Engine().GetObjectTotals(m_admin, type, totals, error)) << Describe(error);
            lines.push_back(walked + ", " + std::to_string(totals.count) + " files of " + std::to_string(totals.bytes) +
                            " bytes");
        }
        return lines;
    };
    const std::vector<std::string> before = answers();
    // Fixes one line by hand, so that the comparison isn't between two equally wrong lists. Five
    // files of 100 bytes make 500, the empty one is the sixth, and 11 is the one checksum of that
    // type with more than one file.
    EXPECT_NE(std::find(before.begin(), before.end(), "49 walks 11, 6 files of 500 bytes"), before.end())
        << "a1, a2, a3, b1, d1 and the empty one";
    const std::vector<std::string> faults = Faults();

    // The server as that version left it: its batches' files (and, where runs are not kept,
    // a few as a version of it that kept them there made them) in the recent index, no runs.
    {
        StoreError storeError;
        auto transaction = m_log.Begin(ETransactionKind::write, storeError);
        ASSERT_TRUE(transaction) << storeError.message;
        std::vector<std::string> statements;
        // The triggers exist just where runs are kept; dropping them elsewhere would fail and end
        // the test.
        if (kept) {
            statements.push_back(std::string("DROP TRIGGER ") + ChecksumRuns::kDeletedTrigger);
            statements.push_back(std::string("DROP TRIGGER ") + ChecksumRuns::kChangedTrigger);
        }
        for (int level = 0; level < ChecksumRuns::kLevels; ++level)
            statements.push_back("DROP TABLE " + ChecksumRuns::Table(level));
        statements.push_back(std::string("DROP TABLE ") + ChecksumRuns::kRunList);
        statements.push_back("CREATE INDEX engine_objects_recent_checksums ON engine_objects (type, crc_hi, crc_lo) "
                             "WHERE checksum_recent = 1");
        statements.push_back("ALTER TABLE engine_server ADD COLUMN recent_checksums " +
                             m_log.GetDialect().ColumnType(KezDbDB::eDataTypeInt64) + " NOT NULL DEFAULT 0");
        // The old version kept the number of recent files in the server row, in the column added
        // just before. The count is taken from the rows, so marking files as recent has to come
        // first.
        statements.push_back("UPDATE engine_server SET schema_version = 8, recent_checksums = (SELECT COUNT(*) FROM "
                             "engine_objects WHERE checksum_recent = 1) WHERE id = 1");
        // Where runs are not kept, the batch left no file marked as recent. Three of the six, a1,
        // b1 and d1, are marked by hand so that the upgrade has something to move into the settled
        // index.
        for (const std::size_t i : {0u, 2u, 5u}) {
            ASSERT_TRUE(kept || sql.Run(*transaction, "UPDATE engine_objects SET checksum_recent = 1 WHERE uuid = ?1",
                                        {StoreValue::Uuid(batch[i])}, storeError))
                << storeError.message;
        }
        for (const std::string& statement : statements)
            ASSERT_TRUE(sql.Run(*transaction, statement, {}, storeError)) << statement << ": " << storeError.message;
        ASSERT_TRUE(transaction->Commit(storeError)) << storeError.message;
    }
    const auto recent = [&] {
        StoreError storeError;
        auto transaction = m_log.Begin(ETransactionKind::read, storeError);
        std::int64_t count = -1;
        bool found = false;
        EXPECT_TRUE(transaction &&
                    sql.ReadInt(*transaction, "SELECT COUNT(*) FROM engine_objects WHERE checksum_recent = 1", {},
                                count, found, storeError))
            << storeError.message;
        return count;
    };
    // Six are the files of the batch; the empty file and a3 were added singly or marked as
    // settled. Three are those marked above.
    ASSERT_EQ(recent(), kept ? 6 : 3);

    ASSERT_NO_FATAL_FAILURE(Reopen());
    EXPECT_EQ(SchemaVersion(), EngineSchema::kVersion);
    {
        StoreError storeError;
        auto transaction = m_log.Begin(ETransactionKind::read, storeError);
        ASSERT_TRUE(transaction) << storeError.message;
        bool index = true;
        bool list = false;
        ASSERT_TRUE(sql.IndexExists(*transaction, EngineSchema::kRecentChecksumIndexName, index, storeError));
        ASSERT_TRUE(sql.TableExists(*transaction, ChecksumRuns::kRunList, list, storeError));
        EXPECT_FALSE(index);
        EXPECT_TRUE(list);
    }
    // With runs the six files keep their mark, because the runs now hold them. Without runs the
    // mark is cleared, which puts the files into the settled index.
    EXPECT_EQ(recent(), kept ? 6 : 0);
    // One run on level 0: the upgrade gathers all files of the old index in a single run and
    // doesn't make one for each batch or type.
    const std::map<int, std::int64_t> oneRun = {{0, 1}};
    EXPECT_EQ(kez::test::RunsByLevel(m_log), (kept ? oneRun : std::map<int, std::int64_t>()));
    EXPECT_EQ(kez::test::RunsAtOddsWithFiles(m_log), 0);
    EXPECT_EQ(answers(), before);
    EXPECT_EQ(Faults(), faults);

    // Batches go on into the runs, and files of the runs deleted leave them.
    ASSERT_TRUE(Engine().AddFiles(m_admin, folder, {file("a4", kFilePoolImage, 11), file("e1", kFilePoolImage, 44)},
                                  uuids, error))
        << Describe(error);
    // The two new files join the runs and make eight. Deleting them must bring the number back to
    // six and leave the runs matching the files, and the answers to the searches are then those
    // from before the upgrade.
    EXPECT_EQ(recent(), kept ? 8 : 0);
    std::vector<IServerEngine::DeleteFailure> failures;
    int deleted = 0;
    ASSERT_TRUE(Engine().DeleteItems(m_admin, uuids, nullptr, failures, deleted, error)) << Describe(error);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(recent(), kept ? 6 : 0);
    EXPECT_EQ(kez::test::RunsAtOddsWithFiles(m_log), 0);
    EXPECT_EQ(answers(), before);
}

// /data
//   Folder1            x1 (image), y1 (geom), Folder2 { x2 (image) }
//   Project1           z1 (image)
//   top (image)
class FilePoolTreeTest : public FilePoolTest
{
protected:
    void SetUp() override
    {
        // The base comes first, as it opens the server and the log. Just x1 and y1 declare sizes,
        // 100 and 200, so that a record's size can be told from a default.
        FilePoolTest::SetUp();
        m_folder1 = AddContainer(m_data, "Folder1");
        m_folder2 = AddContainer(m_folder1, "Folder2");
        m_project1 = AddContainer(m_data, "Project1", 2);
        m_x1 = AddFile(m_folder1, "x1", kFilePoolImage, 100);
        m_y1 = AddFile(m_folder1, "y1", kGeom, 200);
        m_x2 = AddFile(m_folder2, "x2", kFilePoolImage);
        m_z1 = AddFile(m_project1, "z1", kFilePoolImage);
        m_top = AddFile(m_data, "top", kFilePoolImage);
        // Throws away the notes of building the tree; a test then sees only those of its own
        // steps.
        TakeNotes();
    }

    CUUID m_folder1, m_folder2, m_project1, m_x1, m_y1, m_x2, m_z1, m_top;
};

TEST_F(FilePoolTreeTest, SelectorAndDepth)
{
    const std::string d = "/data|", f1 = "/data/Folder1|", f2 = "/data/Folder1/Folder2|", p1 = "/data/Project1|";
    struct SCase
    {
        int selector;
        int depth;
        std::set<std::string> expected;
    };
    // Depth 0 lists the parent's own entries, 1 goes one level further down and -1 has no limit; a
    // depth beyond the tree, like 5, is no error. A file type as selector gives files of that type
    // and still goes down through containers, so y1 is found inside Folder1.
    const std::vector<SCase> cases = {
        {EnumTreeQuery::kEverything, 0, {d + "Folder1", d + "Project1", d + "top"}},
        {EnumTreeQuery::kFolders, 0, {d + "Folder1"}},
        {EnumTreeQuery::kProjects, 0, {d + "Project1"}},
        {EnumTreeQuery::kContainers, 0, {d + "Folder1", d + "Project1"}},
        {EnumTreeQuery::kFiles, 0, {d + "top"}},
        {EnumTreeQuery::kFiles, 1, {d + "top", f1 + "x1", f1 + "y1", p1 + "z1"}},
        {EnumTreeQuery::kFiles, -1, {d + "top", f1 + "x1", f1 + "y1", p1 + "z1", f2 + "x2"}},
        {EnumTreeQuery::kContainers, -1, {d + "Folder1", d + "Project1", f1 + "Folder2"}},
        {EnumTreeQuery::kFolders, 5, {d + "Folder1", f1 + "Folder2"}},
        {kGeom, -1, {f1 + "y1"}},
        {kFilePoolImage, 1, {d + "top", f1 + "x1", p1 + "z1"}},
        {EnumTreeQuery::kEverything,
         -1,
         {d + "Folder1", d + "Project1", d + "top", f1 + "x1", f1 + "y1", f1 + "Folder2", p1 + "z1", f2 + "x2"}},
    };
    for (const SCase& c : cases) {
        EnumTreeQuery query;
        query.parent = m_data;
        query.selector = c.selector;
        query.depth = c.depth;
        EXPECT_EQ(Listed(Enum(query)), c.expected) << "selector " << c.selector << " depth " << c.depth;
    }

    // Without a parent the listing starts above the projects, where the data project itself is an
    // entry.
    EnumTreeQuery top;
    top.selector = EnumTreeQuery::kContainers;
    EXPECT_EQ(Listed(Enum(top)), std::set<std::string>{"/|data"});
}

TEST_F(FilePoolTreeTest, RecordsCarryTheirFieldsAndContainerSizesCountChildren)
{
    EnumTreeQuery query;
    query.parent = m_data;
    query.depth = -1;
    for (const ObjectRecord& record : Enum(query)) {
        if (record.uuid == m_folder1) {
            // A container's size counts its direct entries: x1, y1 and Folder2 make 3. File x2
            // lies one level deeper and doesn't count, nor do the bytes the files declare.
            EXPECT_EQ(record.size, 3u);
            EXPECT_EQ(record.folder, m_data);
        } else if (record.uuid == m_y1) {
            EXPECT_EQ(record.size, 200u);
            EXPECT_EQ(record.type, kGeom);
            EXPECT_EQ(record.folder, m_folder1);
            EXPECT_EQ(record.owner, 1);
            EXPECT_EQ(record.folderLinkCount, 1u);
            EXPECT_NE(record.created, 0);
        }
    }
    ObjectRecord data;
    DBERROR error;
    ASSERT_TRUE(Engine().GetObject(m_admin, m_data, CUUID(), data, error));
    EXPECT_EQ(data.size, 3u);
    bool has = false;
    ASSERT_TRUE(Engine().HasSubContainer(m_admin, m_folder1, has, error));
    EXPECT_TRUE(has);
    ASSERT_TRUE(Engine().HasSubContainer(m_admin, m_folder2, has, error));
    EXPECT_FALSE(has);
    int count = -1;
    // Type 0 counts files of any type, directly in the folder: x1 and y1 give 2. Neither Folder2
    // nor the file in it is counted.
    ASSERT_TRUE(Engine().CountFiles(m_admin, m_folder1, 0, count, error));
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(Engine().CountFiles(m_admin, m_folder1, kGeom, count, error));
    EXPECT_EQ(count, 1);
}

TEST_F(FilePoolTreeTest, PatternsMatchTheListedName)
{
    struct SCase
    {
        std::string pattern;
        std::set<std::string> expected;
    };
    // A pattern is held against the link name and not against the path, and it doesn't prune the
    // descent: "x*" matches neither Folder1 nor Folder2, yet x1 and x2 inside them are found.
    const std::vector<SCase> cases = {
        {"x*", {"/data/Folder1|x1", "/data/Folder1/Folder2|x2"}},
        {"[xy]1", {"/data/Folder1|x1", "/data/Folder1|y1"}},
        {"?1", {"/data/Folder1|x1", "/data/Folder1|y1", "/data/Project1|z1"}},
        {"X1", {}}, // patterns compare case-sensitively
    };
    for (const SCase& c : cases) {
        EnumTreeQuery query;
        query.parent = m_data;
        query.depth = -1;
        query.pattern = c.pattern;
        EXPECT_EQ(Listed(Enum(query)), c.expected) << c.pattern;
    }
    EnumTreeQuery bad;
    bad.parent = m_data;
    // An unclosed bracket is refused as a whole and not taken as a literal character.
    bad.pattern = "[x";
    int count = 0;
    DBERROR error;
    EXPECT_FALSE(Engine().EnumTree(
        m_admin, bad, [](const ObjectRecord&) { return true; }, count, error));
}

TEST_F(FilePoolTest, LargeFolderIsListedInBatchesToAVisitorThatCallsTheEngine)
{
    const CUUID folder = AddContainer(m_data, "Big");
    std::vector<NewFileRecord> files;
    // Two full batches and a short third one, so the listing crosses two page ends and finishes
    // inside a page. Starting the numbers at 100000 keeps them equally long, so that sorting by
    // name is sorting by number.
    const int total = static_cast<int>(FilePool::kBatch) * 2 + 17;
    for (int i = 0; i < total; ++i)
        files.push_back(File("file" + std::to_string(100000 + i), kFilePoolImage, static_cast<std::uint64_t>(i)));
    std::vector<CUUID> uuids;
    DBERROR error;
    ASSERT_TRUE(Engine().AddFiles(m_admin, folder, files, uuids, error)) << Describe(error);
    ASSERT_EQ(uuids.size(), files.size());
    EXPECT_EQ(std::set<CUUID>(uuids.begin(), uuids.end()).size(), uuids.size());

    EnumTreeQuery query;
    query.parent = folder;
    std::vector<std::string> names;
    int count = 0;
    ASSERT_TRUE(Engine().EnumTree(
        m_admin, query,
        [&](const ObjectRecord& record) {
            names.push_back(record.linkName);
            // Calls the engine again from inside its own listing. This must work without blocking
            // or disturbing the pages still to come, so a listing may not hold anything that
            // GetPath needs while it calls its visitor.
            if (names.size() % 1000 == 0) {
                std::string path;
                DBERROR inner;
                EXPECT_TRUE(Engine().GetPath(m_admin, record.uuid, path, inner)) << Describe(inner);
                EXPECT_EQ(path, "/data/Big/" + record.linkName);
            }
            return true;
        },
        count, error))
        << Describe(error);
    EXPECT_EQ(count, total);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());

    // The visitor says no at the third record. That record was already delivered and is counted,
    // so the count is 3, and stopping early still makes the call succeed.
    int seen = 0;
    ASSERT_TRUE(Engine().EnumTree(
        m_admin, query, [&](const ObjectRecord&) { return ++seen < 3; }, count, error));
    EXPECT_EQ(count, 3);
}

// Large folders listed with their pages read one after another on the calling thread (1) or on
// reader threads (3), whatever the server's store would choose.
class ListingReadersTest : public FilePoolTest, public ::testing::WithParamInterface<std::size_t>
{
protected:
    ListingReadersTest()
    {
        // Set in the constructor, so that it stands before SetUp runs. The present settings are
        // read first and written back with a single field changed, which leaves the others as they
        // were.
        EngineSettings settings = ServerConnector::GetSettings();
        settings.listingReaders = GetParam();
        ServerConnector::SetSettings(settings);
    }

    // What a listing gave: "folder path|name" in the order visited.
    std::vector<std::string> Rows(const EnumTreeQuery& query)
    {
        // Keeps the order of the visits, unlike Listed, because the order across page ends is what
        // these tests are about.
        std::vector<std::string> rows;
        for (const ObjectRecord& record : Enum(query))
            rows.push_back(record.folderPath + "|" + record.linkName);
        return rows;
    }
};

TEST_P(ListingReadersTest, LargeFoldersListTheirEntriesInKeyOrderAcrossPageEnds)
{
    constexpr std::size_t kBatch = FilePool::kBatch;
    // "Big": two batches and a half of files, every 500th of another type, sub-folders in each
    // batch (one holding a file), and a link whose object is gone, which the page of its key
    // counts but lists nothing for; "Even": exactly three batches of files, so that pages hold a
    // whole batch and the last of them ends at the last key.
    struct SEntry
    {
        std::string name;
        bool folder = false;
        std::uint16_t type = kFilePoolImage;
    };
    const CUUID big = AddContainer(m_data, "Big");
    const CUUID even = AddContainer(m_data, "Even");
    std::vector<SEntry> bigEntries;
    std::vector<NewFileRecord> files;
    for (std::size_t i = 0; i < 2 * kBatch + kBatch / 2; ++i) {
        const std::uint16_t type = i % 500 == 7 ? kGeom : kFilePoolImage;
        bigEntries.push_back({"file" + std::to_string(100000 + i), false, type});
        files.push_back(File(bigEntries.back().name, type));
    }
    std::vector<CUUID> uuids;
    DBERROR error;
    ASSERT_TRUE(Engine().AddFiles(m_admin, big, files, uuids, error)) << Describe(error);
    CUUID holder;
    // A folder's name is that of a file with an x behind it, so "file100100x" sorts between
    // "file100100" and "file100101" and not at the end. The first folder also holds a file, which
    // the subtree case needs.
    for (const std::size_t at : {std::size_t{100}, kBatch + 200, 2 * kBatch + 300}) {
        bigEntries.push_back({"file" + std::to_string(100000 + at) + "x", true});
        const CUUID folder = AddContainer(big, bigEntries.back().name);
        if (holder.IsNull())
            holder = folder;
    }
    AddFile(holder, "inner");
    {
        StoreError storeError;
        auto transaction = m_log.Begin(ETransactionKind::write, storeError);
        ASSERT_TRUE(transaction) << storeError.message;
        // A link row to an identifier that no object has. It takes a place in a page but gives no
        // record, so a reader that took a page with too few records for the last one would stop
        // too early.
        ASSERT_TRUE(EngineSql(m_log.GetDialect())
                        .Run(*transaction,
                             "INSERT INTO engine_links (folder, object, name, name_key, position, container) "
                             "VALUES (?1, ?2, 'file110000y', 'file110000y', 0, 0)",
                             {StoreValue::Uuid(big), StoreValue::Uuid(FilePool::NewUuid())}, storeError))
            << storeError.message;
        ASSERT_TRUE(transaction->Commit(storeError)) << storeError.message;
    }
    // The listing goes by folded name, so the expected entries are sorted by the same key; this
    // moves the folders from the end of the list to their places between the files.
    std::sort(bigEntries.begin(), bigEntries.end(),
              [](const SEntry& a, const SEntry& b) { return FilePool::NameKey(a.name) < FilePool::NameKey(b.name); });
    files.clear();
    std::vector<std::string> evenRows;
    for (std::size_t i = 0; i < 3 * kBatch; ++i) {
        files.push_back(File("even" + std::to_string(100000 + i)));
        evenRows.push_back("/data/Even|" + files.back().name);
    }
    ASSERT_TRUE(Engine().AddFiles(m_admin, even, files, uuids, error)) << Describe(error);

    // Builds the expected rows from the sorted entries that a case wants. With the subtree, the
    // nested file comes after all entries of the folder itself, because a listing finishes one
    // folder before it goes into the next level.
    const auto expected = [&](const std::function<bool(const SEntry&)>& listed, bool subtree = false) {
        std::vector<std::string> rows;
        for (const SEntry& entry : bigEntries) {
            if (listed(entry))
                rows.push_back("/data/Big|" + entry.name);
        }
        if (subtree)
            rows.push_back("/data/Big/file100100x|inner");
        return rows;
    };
    struct SCase
    {
        const char* what;
        CUUID parent;
        int selector;
        int depth;
        std::string pattern;
        bool withIcons;
        std::vector<std::string> rows;
    };
    const std::vector<SCase> cases = {
        {"everything", big, EnumTreeQuery::kEverything, 0, "", false, expected([](const SEntry&) { return true; })},
        {"files", big, EnumTreeQuery::kFiles, 0, "", true, expected([](const SEntry& e) { return !e.folder; })},
        {"one file type", big, kGeom, 0, "", false,
         expected([](const SEntry& e) { return !e.folder && e.type == kGeom; })},
        {"containers", big, EnumTreeQuery::kContainers, 0, "", false,
         expected([](const SEntry& e) { return e.folder; })},
        {"pattern", big, EnumTreeQuery::kEverything, 0, "file11*", false,
         expected([](const SEntry& e) { return e.name.starts_with("file11"); })},
        {"subtree", big, EnumTreeQuery::kEverything, -1, "", false, expected([](const SEntry&) { return true; }, true)},
        {"three batches exactly", even, EnumTreeQuery::kEverything, 0, "", false, evenRows},
    };
    for (const SCase& c : cases) {
        EnumTreeQuery query;
        query.parent = c.parent;
        query.selector = c.selector;
        query.depth = c.depth;
        query.pattern = c.pattern;
        query.withIcons = c.withIcons;
        EXPECT_EQ(Rows(query), c.rows) << c.what;
    }

    // A visitor that stops in a page read ahead stops the listing there.
    EnumTreeQuery query;
    query.parent = big;
    // One and a half batches: the visitor stops in the middle of the second page, at a time when
    // readers may already have fetched later ones. None of those may reach the visitor or the
    // count.
    const int stopAt = static_cast<int>(kBatch + kBatch / 2);
    int seen = 0;
    int count = 0;
    ASSERT_TRUE(Engine().EnumTree(
        m_admin, query, [&](const ObjectRecord&) { return ++seen < stopAt; }, count, error))
        << Describe(error);
    EXPECT_EQ(count, stopAt);
}

INSTANTIATE_TEST_SUITE_P(Readers, ListingReadersTest, ::testing::Values(std::size_t{1}, std::size_t{3}),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             // GoogleTest allows just letters, digits and underscores in such a
                             // name, and the names must differ; these give OneAfterAnother and
                             // Threads3.
                             return info.param == 1 ? std::string("OneAfterAnother")
                                                    : "Threads" + std::to_string(info.param);
                         });

// A large folder listed on two connections while it changes.
class SnapshotListingTest : public FilePoolTest
{
protected:
    SnapshotListingTest()
    {
        // Two readers even if the server's store would settle on another number, since pages read
        // on other connections are what this test is about.
        EngineSettings settings = ServerConnector::GetSettings();
        settings.listingReaders = 2;
        ServerConnector::SetSettings(settings);
    }
};

TEST_F(SnapshotListingTest, AFolderChangedDuringItsListingIsListedAsItsStartSawIt)
{
    if (!kez::test::IsPgEngineRun())
        GTEST_SKIP() << "only a store that shares its snapshots lists a folder's pages on other connections in one "
                        "(PostgreSQL, KEZ_TEST_ENGINE=pg)";
    // Five batches and a half: the first batch is read by the listing's own transaction, the
    // rest in five pages on the readers. When the first of those is handed on, at most three
    // more are read, so that the last page is read after the changes below.
    constexpr std::size_t kBatch = FilePool::kBatch;
    const auto name = [](std::size_t i) { return "file" + std::to_string(100000 + i); };
    const CUUID big = AddContainer(m_data, "Big");
    const CUUID other = AddContainer(m_data, "Other");
    std::vector<NewFileRecord> files;
    std::vector<std::string> before;
    for (std::size_t i = 0; i < 5 * kBatch + kBatch / 2; ++i) {
        files.push_back(File(name(i)));
        before.push_back(name(i));
    }
    std::vector<CUUID> uuids;
    DBERROR error;
    ASSERT_TRUE(Engine().AddFiles(m_admin, big, files, uuids, error)) << Describe(error);
    const CUUID movedIn = AddFile(other, name(45000) + "a");
    const std::size_t lastPage = 5 * kBatch;
    // Guards the numbers used below: the file moved in has to sort behind the fifth batch, which
    // puts it in the last page. A larger batch size would otherwise quietly make the test pass
    // without testing anything.
    ASSERT_GT(45000u, lastPage);

    // Made on the calling thread's connection when the first page read on the readers is
    // handed on: names of the first batch and of the last page swapped over, a file of the
    // last page moved out and one moved in.
    struct SChange
    {
        const char* what;
        std::function<bool(DBERROR&)> make;
        std::string gone;
        std::string added;
    };
    // Each change would show if a page were read from the present state. A name moved from the
    // first batch to the last page would be listed twice, the reverse move would make a file
    // vanish, the file moved out would be missing and the one moved in would be too many.
    const std::vector<SChange> changes = {
        {"a name of the first batch renamed into the last page",
         [&](DBERROR& e) { return Engine().RenameLink(m_admin, big, uuids[5], name(44000) + "a", e); }, name(5),
         name(44000) + "a"},
        {"a name of the last page renamed into the first batch",
         [&](DBERROR& e) { return Engine().RenameLink(m_admin, big, uuids[44001], name(6) + "a", e); }, name(44001),
         name(6) + "a"},
        {"a file of the last page moved out",
         [&](DBERROR& e) { return Engine().MoveFile(m_admin, uuids[44002], big, other, e); }, name(44002), ""},
        {"a file moved into the last page",
         [&](DBERROR& e) { return Engine().MoveFile(m_admin, movedIn, other, big, e); }, "", name(45000) + "a"},
    };
    std::vector<std::string> listed;
    int count = 0;
    EnumTreeQuery query;
    query.parent = big;
    ASSERT_TRUE(Engine().EnumTree(
        m_admin, query,
        [&](const ObjectRecord& record) {
            // The test comes before the record is added, so it holds once, at the first record
            // after the first batch. The changes are then made in the middle of the listing and on
            // the visitor's own thread.
            if (listed.size() == kBatch) {
                for (const SChange& change : changes) {
                    DBERROR changeError;
                    EXPECT_TRUE(change.make(changeError)) << change.what << ": " << Describe(changeError);
                }
            }
            listed.push_back(record.linkName);
            return true;
        },
        count, error))
        << Describe(error);
    // Every file once, whatever became of it since: no name more or less often than it was
    // there, and in key order.
    const auto surplus = [](const std::vector<std::string>& got, const std::vector<std::string>& wanted) {
        std::map<std::string, int> counts;
        for (const std::string& entry : got)
            ++counts[entry];
        for (const std::string& entry : wanted)
            --counts[entry];
        std::erase_if(counts, [](const auto& entry) { return entry.second == 0; });
        return counts;
    };
    EXPECT_EQ(surplus(listed, before), (std::map<std::string, int>{}));
    EXPECT_EQ(listed, before);

    // The changes were made: the next listing shows them.
    std::vector<std::string> after = before;
    // Carries the changes over to the expected names: the old name goes and the new one comes. A
    // file moved in has no old name, so nothing is removed for it; one moved out has no new one.
    for (const SChange& change : changes) {
        after.erase(std::remove(after.begin(), after.end(), change.gone), after.end());
        if (!change.added.empty())
            after.push_back(change.added);
    }
    // The names are lower-case ASCII with equally long numbers, so sorting the plain text gives
    // the order of the folded keys.
    std::sort(after.begin(), after.end());
    std::vector<std::string> relisted;
    for (const ObjectRecord& record : Enum(query))
        relisted.push_back(record.linkName);
    EXPECT_EQ(surplus(relisted, after), (std::map<std::string, int>{}));
    EXPECT_EQ(relisted, after);
}

TEST_F(FilePoolTest, AddFilesIsAllOrNothing)
{
    const CUUID folder = AddContainer(m_data, "Import");
    // The folder starts with one file, so "nothing was added" reads as a count of 1, and there is
    // a name that can be taken.
    AddFile(folder, "existing");
    TakeNotes();
    std::int16_t keyword = 0;
    DBERROR error;
    ASSERT_TRUE(Engine().AddKeyword(m_admin, "Red", keyword, error));
    struct SCase
    {
        const char* what;
        std::vector<NewFileRecord> files;
    };
    // In most cases a good file stands before the bad one, so a call that stored files until it
    // met the bad one would leave "a" behind and raise the count. The limit on keywords is probed
    // with 21.
    const std::vector<SCase> cases = {
        {"bad name in the middle", {File("a", kFilePoolImage), File("b/c", kFilePoolImage), File("d", kFilePoolImage)}},
        {"same name twice", {File("a", kFilePoolImage), File("A", kFilePoolImage)}},
        {"name taken", {File("a", kFilePoolImage), File("EXISTING", kFilePoolImage)}},
        {"no file type", {File("a", kFilePoolImage), File("b", 0)}},
        {"container type", {File("a", 1)}},
        {"unknown keyword", {File("a", kFilePoolImage, 0, {keyword}), File("b", kFilePoolImage, 0, {999})}},
        {"too many keywords", {File("a", kFilePoolImage, 0, std::vector<std::int16_t>(21, keyword))}},
    };
    for (const SCase& c : cases) {
        std::vector<CUUID> uuids;
        EXPECT_FALSE(Engine().AddFiles(m_admin, folder, c.files, uuids, error)) << c.what;
        EXPECT_TRUE(uuids.empty()) << c.what;
        // The same lists go through the streaming call, which can't look at all files beforehand
        // and has to take back what it has already stored.
        std::size_t given = 0;
        EXPECT_FALSE(Engine().AddFilesFrom(m_admin, folder, Source(c.files, given), uuids, error)) << c.what;
        EXPECT_TRUE(uuids.empty()) << c.what;
        int count = -1;
        ASSERT_TRUE(Engine().CountFiles(m_admin, folder, 0, count, error));
        EXPECT_EQ(count, 1) << c.what;
    }
    // A null folder and an unknown one are both refused: files need an existing container, and the
    // top level takes none.
    std::vector<CUUID> uuids;
    EXPECT_FALSE(Engine().AddFiles(m_admin, CUUID(), {File("a", kFilePoolImage)}, uuids, error));
    EXPECT_FALSE(Engine().AddFiles(m_admin, CUUID(1234), {File("a", kFilePoolImage)}, uuids, error));
    const std::vector<NewFileRecord> one = {File("a", kFilePoolImage)};
    std::size_t given = 0;
    EXPECT_FALSE(Engine().AddFilesFrom(m_admin, CUUID(), Source(one, given), uuids, error));
    EXPECT_FALSE(Engine().AddFilesFrom(m_admin, CUUID(1234), Source(one, given), uuids, error));
    // A refused call may leave no note either, or a console would be told of files that don't
    // exist.
    EXPECT_TRUE(TakeNotes().empty());
}

// More files than the notes held in memory at once: a refused last file undoes every one
// before it, and an accepted stream gives each file its note, in order.
TEST_F(FilePoolTest, AddFilesFromStoresTheFilesAsTheyComeWithTheirNotes)
{
    const CUUID folder = AddContainer(m_data, "Stream");
    TakeNotes();
    std::vector<NewFileRecord> files;
    for (int i = 0; i < 9000; ++i)
        files.push_back(File("f" + std::to_string(i), kFilePoolImage, static_cast<std::uint64_t>(i)));
    std::vector<CUUID> uuids;
    DBERROR error;
    std::vector<NewFileRecord> refused = files;
    // The name is already used by the eighteenth file, so the clash shows at the very end, when
    // the 9000 before it have been taken.
    refused.push_back(File("f17", kFilePoolImage));
    std::size_t given = 0;
    EXPECT_FALSE(Engine().AddFilesFrom(m_admin, folder, Source(refused, given), uuids, error));
    // The source was drained, so the refusal really came with the last file and not at an early
    // check.
    EXPECT_EQ(given, refused.size());
    int count = -1;
    ASSERT_TRUE(Engine().CountFiles(m_admin, folder, 0, count, error));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(TakeNotes().empty());

    given = 0;
    ASSERT_TRUE(Engine().AddFilesFrom(m_admin, folder, Source(files, given), uuids, error)) << Describe(error);
    ASSERT_EQ(uuids.size(), files.size());
    // Identifiers rise in the order in which the files came, so the result can be matched with the
    // input by position.
    EXPECT_TRUE(std::is_sorted(uuids.begin(), uuids.end()));
    ASSERT_TRUE(Engine().CountFiles(m_admin, folder, 0, count, error));
    EXPECT_EQ(count, static_cast<int>(files.size()));
    std::vector<SNote> expected;
    // Kind 106 carries the folder and then the new file. Comparing the whole list shows that the
    // notes follow the order of the files and that none is lost where the notes held in memory are
    // written out.
    for (const CUUID& uuid : uuids)
        expected.push_back({106, folder, uuid, {}});
    EXPECT_EQ(TakeNotes(), expected);
    ObjectRecord object;
    // The last file has its index as its size, 8999, so a shift between identifiers and files
    // would be seen here.
    ASSERT_TRUE(Engine().GetObject(m_admin, uuids[8999], folder, object, error)) << Describe(error);
    EXPECT_EQ(object.name, "f8999");
    EXPECT_EQ(object.size, 8999u);
}

// Files are written some rows to a statement: every count of files around those groups is
// stored whole with its counts, and a name used twice or taken refuses the whole call wherever
// in a group it stands.
TEST_F(FilePoolTest, AddedFilesAreStoredWholeAcrossTheirRowGroups)
{
    constexpr std::size_t group = FilePool::FileInserter::kBatchRows;
    const CUUID taken = AddContainer(m_data, "Taken");
    AddFile(taken, "existing");
    const auto files = [](std::size_t count) {
        std::vector<NewFileRecord> result;
        for (std::size_t i = 0; i < count; ++i)
            result.push_back(File("f" + std::to_string(i), kFilePoolImage, i));
        return result;
    };
    struct SCase
    {
        const char* what;
        std::size_t count;
        std::size_t renamed; // the file given the name "name", or count for none
        const char* name;
    };
    // The accepted counts lie on, just below and just above the end of a row group. In the refused
    // ones a single file gets a clashing name: "F0" folds to the name of the first file, and
    // "EXISTING" to the file already in the folder. The position decides whether the clash falls
    // into a full group or the short last one.
    const std::vector<SCase> cases = {
        {"one", 1, 1, ""},
        {"one short of a group", group - 1, group - 1, ""},
        {"a group", group, group, ""},
        {"a group and one", group + 1, group + 1, ""},
        {"two groups and one", 2 * group + 1, 2 * group + 1, ""},
        {"same name in the next group", group + 1, group, "F0"},
        {"same name in the last, partial group", group + 3, group + 2, "f64"},
        {"taken name ending a group", group, group - 1, "EXISTING"},
        {"taken name ending the last, partial group", group + 2, group + 1, "existing"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<NewFileRecord> batch = files(c.count);
        if (c.renamed < c.count)
            batch[c.renamed].name = c.name;
        const bool refused = c.renamed < c.count;
        for (const bool stream : {false, true}) {
            SCOPED_TRACE(stream ? "AddFilesFrom" : "AddFiles");
            // An accepted round gets a folder of its own, with a suffix for the stream so that the
            // two don't clash. A refused round uses the folder that holds one file, whose count
            // must stay 1.
            const CUUID folder = refused ? taken : AddContainer(m_data, std::string(c.what) + (stream ? " s" : ""));
            TakeNotes();
            std::vector<CUUID> uuids;
            std::size_t given = 0;
            DBERROR error;
            const bool added = stream ? Engine().AddFilesFrom(m_admin, folder, Source(batch, given), uuids, error)
                                      : Engine().AddFiles(m_admin, folder, batch, uuids, error);
            int count = -1;
            ASSERT_TRUE(Engine().CountFiles(m_admin, folder, 0, count, error)) << Describe(error);
            if (refused) {
                EXPECT_FALSE(added);
                // The detail must say that the name is taken. Inside a group the clash is met by a
                // statement of many rows, and its failure must still be told apart from any other
                // error of the store.
                EXPECT_EQ(error.GetDetail(), EngineError::NameTaken()) << Describe(error);
                EXPECT_TRUE(uuids.empty());
                EXPECT_EQ(count, 1);
                EXPECT_TRUE(TakeNotes().empty());
            } else {
                ASSERT_TRUE(added) << Describe(error);
                ASSERT_EQ(uuids.size(), c.count);
                EXPECT_EQ(count, static_cast<int>(c.count));
                EXPECT_EQ(TakeNotes().size(), c.count);
                // Steps of one less than a group look at the first file, the last of the first
                // group and then, step by step, at files further on. The size equals the index, so
                // rows mixed up within a group would show.
                for (std::size_t i = 0; i < c.count; i += group - 1) {
                    ObjectRecord object;
                    ASSERT_TRUE(Engine().GetObject(m_admin, uuids[i], folder, object, error)) << Describe(error);
                    EXPECT_EQ(object.name, batch[i].name);
                    EXPECT_EQ(object.size, i);
                    EXPECT_EQ(object.folderLinkCount, 1u);
                }
            }
            EXPECT_EQ(DriftedCounts(), 0);
        }
    }
    // The files declare sizes without content; nothing else is found.
    for (const std::string& fault : Faults())
        EXPECT_EQ(fault.rfind("file without content: /data/", 0), 0u) << fault;
}

// A stream of files stored in one bulk call and the same files added one call each give the
// same rows: objects, links, name keys and keywords, and a creation note per file in order.
TEST_F(FilePoolTest, BulkAndSingleAddsStoreTheSameRows)
{
    std::int16_t red = 0, blue = 0;
    DBERROR error;
    ASSERT_TRUE(Engine().AddKeyword(m_admin, "Red", red, error));
    ASSERT_TRUE(Engine().AddKeyword(m_admin, "Blue", blue, error));
    std::vector<NewFileRecord> files;
    const std::vector<std::string> names = {"Zebra.PNG", "apple", "\xc3\x84rger", "\xc5\xb8 upper", "mid dle"};
    // The remainders vary the fields independently. File 0 is "Zebra.PNG0" of type 50 with no
    // modification time and the original checksum "md5:0"; file 1 is "apple1" of type 49, modified
    // 60 seconds after its creation, with keyword red. File 3 carries blue and then red, and the
    // even ones carry none.
    for (int i = 0; i < 600; ++i) {
        NewFileRecord file = File(names[i % names.size()] + std::to_string(i), i % 3 ? kFilePoolImage : kGeom,
                                  static_cast<std::uint64_t>(i) * 1000003u);
        file.created = 1704067200 + i;
        file.modified = i % 4 ? file.created + 60 : 0;
        file.checksum = CCRC64(0x0123456789ABCDEFull + static_cast<std::uint64_t>(i));
        file.originalChecksum = i % 5 ? "" : "md5:" + std::to_string(i);
        if (i % 2)
            file.keywords = i % 4 == 1 ? std::vector<std::int16_t>{red} : std::vector<std::int16_t>{blue, red};
        files.push_back(file);
    }
    const CUUID bulk = AddContainer(m_data, "Bulk");
    const CUUID single = AddContainer(m_data, "Single");
    TakeNotes();
    std::size_t given = 0;
    std::vector<CUUID> bulkIds;
    ASSERT_TRUE(Engine().AddFilesFrom(m_admin, bulk, Source(files, given), bulkIds, error)) << Describe(error);
    std::vector<SNote> expected;
    for (const CUUID& uuid : bulkIds)
        expected.push_back({106, bulk, uuid, {}});
    EXPECT_EQ(TakeNotes(), expected);
    // The expected list is started again, as the single calls go into the other folder and each
    // gives one identifier and one note.
    expected.clear();
    for (const NewFileRecord& file : files) {
        std::vector<CUUID> one;
        ASSERT_TRUE(Engine().AddFiles(m_admin, single, {file}, one, error)) << Describe(error);
        ASSERT_EQ(one.size(), 1u);
        expected.push_back({106, single, one.front(), {}});
    }
    EXPECT_EQ(TakeNotes(), expected);

    // Every column but the identifier, in name-key order.
    const auto rows = [&](const CUUID& folder) {
        std::vector<std::string> result;
        StoreError storeError;
        auto transaction = m_log.Begin(ETransactionKind::read, storeError);
        const EngineSql sql(m_log.GetDialect());
        // The two databases spell the joining of a group differently, so the dialect supplies the
        // expression. Position and keyword are both in it, which makes a changed order visible.
        const std::string keywords = sql.GetDialect().GroupConcat("position || ':' || keyword", "position");
        auto statement =
            transaction
                ? sql.Query(*transaction,
                            "SELECT o.type || '|' || o.name || '|' || o.size || '|' || o.created || '|' || "
                            "o.modified || '|' || o.expires || '|' || o.owner || '|' || o.modified_by || '|' || "
                            "o.checked_out_by || '|' || o.locked_by || '|' || o.rights || '|' || o.crc_lo || '|' || "
                            "o.crc_hi || '|' || o.original_checksum || '|' || o.defect || '|' || l.name || '|' || "
                            "l.name_key || '|' || l.position || '|' || l.container || '|' || "
                            "(SELECT COUNT(*) FROM engine_links a WHERE a.object = o.uuid) || '|' || "
                            "COALESCE((SELECT " +
                                keywords +
                                " FROM (SELECT position, keyword FROM engine_object_keywords k WHERE k.object = "
                                "o.uuid ORDER BY position) AS ordered), '') || '|' || o.keywords "
                                "FROM engine_links l JOIN engine_objects o ON o.uuid = l.object WHERE l.folder = ?1 "
                                "ORDER BY l.name_key",
                            {StoreValue::Uuid(folder)}, storeError)
                : nullptr;
        EXPECT_TRUE(statement) << storeError.message;
        while (statement && statement->Step(storeError) == EStepResult::row)
            result.push_back(EngineSql::Text(*statement, 0));
        EXPECT_TRUE(storeError.IsOk()) << storeError.message;
        return result;
    };
    const std::vector<std::string> bulkRows = rows(bulk);
    // The number is checked first, as two empty results would be equal as well.
    EXPECT_EQ(bulkRows.size(), files.size());
    EXPECT_EQ(bulkRows, rows(single));
}

TEST_F(FilePoolTest, NotificationsNameTheirObjectsInTheConsolesOrder)
{
    const CUUID folder = AddContainer(m_data, "F");
    const CUUID other = AddContainer(m_data, "G");
    std::vector<CUUID> files;
    DBERROR error;
    ASSERT_TRUE(
        Engine().AddFiles(m_admin, folder, {File("one", kFilePoolImage), File("two", kFilePoolImage)}, files, error))
        << Describe(error);
    ASSERT_EQ(files.size(), 2u);
    std::int16_t keyword = 0;
    ASSERT_TRUE(Engine().AddKeyword(m_admin, "Blue", keyword, error));
    // Kind 100 names the parent and then the new container, 106 the folder and then the new file.
    // The notes stand in the order of the calls, and two files of one call in the order given.
    EXPECT_EQ(TakeNotes(), (std::vector<SNote>{{100, m_data, folder, {}},
                                               {100, m_data, other, {}},
                                               {106, folder, files[0], {}},
                                               {106, folder, files[1], {}}}));

    AddSecondLink(other, files[0], "one in G");
    ASSERT_TRUE(Engine().RenameLink(m_admin, other, files[0], "renamed link", error)) << Describe(error);
    ASSERT_TRUE(Engine().Rename(m_admin, files[0], "own name", error));
    ASSERT_TRUE(Engine().RenameLink(m_admin, m_data, folder, "F2", error)) << Describe(error);
    ASSERT_TRUE(Engine().Rename(m_admin, other, "G2", error));
    ASSERT_TRUE(Engine().SetObjectKeywords(m_admin, files[1], {keyword}, error));
    // A file has a name in each folder and one of its own: 111 tells of the first with folder and
    // file, 112 of the second with the file. A container gives 103 with itself first and then its
    // parent, whichever of the two calls renamed it.
    EXPECT_EQ(TakeNotes(), (std::vector<SNote>{{111, other, files[0], {}},
                                               {112, files[0], {}, {}},
                                               {103, folder, m_data, {}},
                                               {103, other, m_data, {}},
                                               {117, files[1], {}, {}}}));

    ObjectRecord inOther, inFolder;
    ASSERT_TRUE(Engine().GetObject(m_admin, files[0], other, inOther, error));
    ASSERT_TRUE(Engine().GetObject(m_admin, files[0], folder, inFolder, error));
    // The name in one folder changed, and the name in the other didn't; the file's own name is
    // apart from both. Its path shows the new name of the folder at once.
    EXPECT_EQ(inOther.linkName, "renamed link");
    EXPECT_EQ(inOther.folderPath, "/data/G2");
    EXPECT_EQ(inFolder.linkName, "one");
    EXPECT_EQ(inFolder.name, "own name");
    EXPECT_EQ(inFolder.folderLinkCount, 2u);

    // Out of one of two folders: only unlinked; out of the last: gone.
    ASSERT_TRUE(Engine().Remove(m_admin, files[0], other, error)) << Describe(error);
    ASSERT_TRUE(Engine().Remove(m_admin, files[0], folder, error)) << Describe(error);
    ASSERT_TRUE(Engine().Kill(m_admin, files[1], error));
    // Leaving one of two folders gives 107 with the third identifier null. Leaving the last one
    // names the file there again, which tells that it is gone. Kill gives 120 and names no folder.
    EXPECT_EQ(
        TakeNotes(),
        (std::vector<SNote>{{107, other, files[0], {}}, {107, folder, files[0], files[0]}, {120, files[1], {}, {}}}));
    EXPECT_FALSE(Engine().GetObject(m_admin, files[0], CUUID(), inFolder, error));
    EXPECT_FALSE(Engine().Kill(m_admin, files[1], error));
}

TEST_F(FilePoolTreeTest, RemovingAContainerDeletesItsTreeButKeepsFilesListedElsewhere)
{
    AddSecondLink(m_project1, m_y1, "y1 too");
    TakeNotes();
    DBERROR error;
    ASSERT_TRUE(Engine().Remove(m_admin, m_folder1, CUUID(), error)) << Describe(error);
    // The tree goes from the bottom up: the content of Folder2, then Folder2, then the files of
    // Folder1 and Folder1 last, so that no note speaks of something inside a container already
    // reported as gone. y1 is listed in Project1 as well, so it is merely unlinked, with 107.
    EXPECT_EQ(TakeNotes(), (std::vector<SNote>{{120, m_x2, {}, {}},
                                               {101, m_folder1, m_folder2, {}},
                                               {120, m_x1, {}, {}},
                                               {107, m_folder1, m_y1, {}},
                                               {101, m_data, m_folder1, {}}}));
    ObjectRecord y1;
    ASSERT_TRUE(Engine().GetObject(m_admin, m_y1, CUUID(), y1, error));
    // Without a folder in the call, the record now shows the folder that is left.
    EXPECT_EQ(y1.folder, m_project1);
    EXPECT_EQ(y1.folderPath, "/data/Project1");
    EXPECT_EQ(y1.folderLinkCount, 1u);
    for (const CUUID& gone : {m_folder1, m_folder2, m_x1, m_x2}) {
        ObjectRecord record;
        EXPECT_FALSE(Engine().GetObject(m_admin, gone, CUUID(), record, error));
    }
}

TEST_F(FilePoolTreeTest, KeywordsAndListedObjects)
{
    std::int16_t red = 0, green = 0;
    DBERROR error;
    ASSERT_TRUE(Engine().AddKeyword(m_admin, "Red", red, error));
    ASSERT_TRUE(Engine().AddKeyword(m_admin, "Green", green, error));
    ASSERT_TRUE(Engine().SetObjectKeywords(m_admin, m_x1, {green, red}, error));
    ASSERT_TRUE(Engine().SetObjectKeywords(m_admin, m_z1, {red}, error));
    // Four refusals: too many keywords, one named twice, one that doesn't exist and an object that
    // doesn't exist. The search for red below still finds z1, so the refused calls left its
    // keyword in place.
    EXPECT_FALSE(Engine().SetObjectKeywords(m_admin, m_z1, std::vector<std::int16_t>(21, red), error));
    EXPECT_FALSE(Engine().SetObjectKeywords(m_admin, m_z1, {red, red}, error));
    EXPECT_FALSE(Engine().SetObjectKeywords(m_admin, m_z1, {999}, error));
    EXPECT_FALSE(Engine().SetObjectKeywords(m_admin, CUUID(42), {red}, error));

    ObjectRecord x1;
    ASSERT_TRUE(Engine().GetObject(m_admin, m_x1, CUUID(), x1, error));
    EXPECT_EQ(x1.keywords, (std::vector<std::int16_t>{green, red}));

    std::set<CUUID> withRed;
    int count = 0;
    ASSERT_TRUE(Engine().EnumByKeyword(
        m_admin, red,
        [&](const ObjectRecord& record) {
            withRed.insert(record.uuid);
            EXPECT_FALSE(record.folderPath.empty());
            return true;
        },
        count, error));
    EXPECT_EQ(withRed, (std::set<CUUID>{m_x1, m_z1}));
    EXPECT_EQ(count, 2);

    std::vector<std::string> listed;
    // Records come in the order asked for. The unknown identifier is passed over without an error
    // and the repeated one is given once, so five identifiers make three records.
    ASSERT_TRUE(Engine().EnumObjects(
        m_admin, {m_z1, CUUID(99), m_x1, m_z1, m_folder2},
        [&](const ObjectRecord& record) {
            listed.push_back(record.folderPath + "|" + record.linkName);
            return true;
        },
        count, error));
    EXPECT_EQ(listed, (std::vector<std::string>{"/data/Project1|z1", "/data/Folder1|x1", "/data/Folder1|Folder2"}));
    EXPECT_EQ(count, 3);

    AddSecondLink(m_project1, m_x1, "x1 again");
    std::vector<CUUID> holders;
    // Turns the question round: the records are the folders that list the file, with the path each
    // of them lies in. That is why both show "/data".
    ASSERT_TRUE(Engine().EnumFolderLinks(
        m_admin, m_x1,
        [&](const ObjectRecord& record) {
            holders.push_back(record.uuid);
            EXPECT_EQ(record.folderPath, "/data");
            return true;
        },
        count, error));
    EXPECT_EQ(holders, (std::vector<CUUID>{m_folder1, m_project1}));
}

TEST_F(FilePoolTreeTest, KeywordsCountTheirObjectsAndADeletedOneLeavesThem)
{
    std::int16_t red = 0, green = 0;
    DBERROR error;
    ASSERT_TRUE(Engine().AddKeyword(m_admin, "Red", red, error));
    ASSERT_TRUE(Engine().AddKeyword(m_admin, "Green", green, error));
    ASSERT_TRUE(Engine().SetObjectKeywords(m_admin, m_x1, {green, red}, error));
    ASSERT_TRUE(Engine().SetObjectKeywords(m_admin, m_z1, {red}, error));
    std::vector<KeywordRecord> keywords;
    ASSERT_TRUE(Engine().GetKeywords(m_admin, "*", keywords, error));
    ASSERT_EQ(keywords.size(), 2u);
    // The count is the number of objects that carry the keyword: red is on x1 and z1, green on x1.
    EXPECT_EQ(keywords[0], (KeywordRecord{red, "Red", 2}));
    EXPECT_EQ(keywords[1], (KeywordRecord{green, "Green", 1}));

    TakeNotes();
    ASSERT_TRUE(Engine().DeleteKeyword(m_admin, red, error)) << Describe(error);
    std::vector<SNote> expected{{Notification::kFileKeywordChanged, m_x1, CUUID(), CUUID()},
                                {Notification::kFileKeywordChanged, m_z1, CUUID(), CUUID()}};
    // The notes of one deletion come in the order of the object identifiers, so the expected ones
    // are sorted the same way and don't rely on the order in which the tree was built.
    std::sort(expected.begin(), expected.end(), [](const SNote& a, const SNote& b) { return a.first < b.first; });
    EXPECT_EQ(TakeNotes(), expected);

    // A keyword that gets the freed id again is carried by nobody.
    std::int16_t blue = 0;
    ASSERT_TRUE(Engine().AddKeyword(m_admin, "Blue", blue, error));
    ObjectRecord x1, z1;
    ASSERT_TRUE(Engine().GetObject(m_admin, m_x1, CUUID(), x1, error));
    ASSERT_TRUE(Engine().GetObject(m_admin, m_z1, CUUID(), z1, error));
    EXPECT_EQ(x1.keywords, (std::vector<std::int16_t>{green}));
    EXPECT_TRUE(z1.keywords.empty());
    KeywordRecord record;
    ASSERT_TRUE(Engine().GetKeyword(m_admin, blue, record, error));
    EXPECT_EQ(record.objectCount, 0u);
}

TEST_F(FilePoolTest, RightsFollowTheWriteBitsOfTheCallersClass)
{
    const SessionId jane = LoginNewUser("jane");
    const SessionId joe = LoginNewUser("joe");
    const SessionId anonymous = Open();
    const CUUID adminFolder = AddContainer(m_data, "Admin only");
    const CUUID janeFolder = AddContainer(m_data, "Jane", 1, jane);
    ASSERT_FALSE(janeFolder.IsNull());
    int next = 0;
    // A new name for each call, so that a refusal can come from missing rights and not from a name
    // already taken.
    const auto fresh = [&next] { return "n" + std::to_string(++next); };
    struct SCase
    {
        const char* what;
        SessionId session;
        bool allowed;
        std::function<bool(SessionId, DBERROR&)> call;
    };
    // The parent is copied into the returned function, because the parameter is gone by the time
    // the function runs; what is captured by reference lives in the test itself.
    const auto addIn = [&](const CUUID& parent) {
        return [&, parent](SessionId s, DBERROR& e) {
            CUUID uuid;
            return Engine().AddContainer(s, parent, fresh(), 1, uuid, e);
        };
    };
    const auto renameOf = [&](const CUUID& uuid) {
        return [&, uuid](SessionId s, DBERROR& e) { return Engine().Rename(s, uuid, fresh(), e); };
    };
    const auto read = [&](SessionId s, DBERROR& e) {
        std::string path;
        return Engine().GetPath(s, m_data, path, e);
    };
    // The data project may be written by any user who is logged in, an administrator's folder may
    // not. Jane's folder may be written by her, by joe of the same group and by the administrator.
    // Killing stays refused even for the owner, and the top level is open to administrators alone.
    const std::vector<SCase> cases = {
        {"read, not logged in", anonymous, false, read},
        {"read, user", jane, true, read},
        {"create in /data (shared)", jane, true, addIn(m_data)},
        {"create at the top level, user", jane, false, addIn(CUUID())},
        {"create at the top level, administrator", m_admin, true, addIn(CUUID())},
        {"create, not logged in", anonymous, false, addIn(m_data)},
        {"create in an administrator's folder", jane, false, addIn(adminFolder)},
        {"rename an administrator's folder", jane, false, renameOf(adminFolder)},
        {"rename own folder", jane, true, renameOf(janeFolder)},
        {"rename a folder of the own group", joe, true, renameOf(janeFolder)},
        {"administrator renames a user's folder", m_admin, true, renameOf(janeFolder)},
        {"remove an administrator's folder", jane, false,
         [&](SessionId s, DBERROR& e) { return Engine().Remove(s, adminFolder, CUUID(), e); }},
        {"kill an administrator's folder", joe, false,
         [&](SessionId s, DBERROR& e) { return Engine().Kill(s, adminFolder, e); }},
        {"kill own folder, user", jane, false,
         [&](SessionId s, DBERROR& e) { return Engine().Kill(s, janeFolder, e); }},
    };
    for (const SCase& c : cases) {
        DBERROR error;
        EXPECT_EQ(c.call(c.session, error), c.allowed) << c.what << ": " << Describe(error);
        if (!c.allowed) {
            EXPECT_EQ(error.GetCode(), EngineError::errAccessDenied) << c.what;
        }
    }
}

// Each refusal of the file pool carries detail codes of its own, so that none reads as "no error".
TEST_F(FilePoolTest, RefusalsCarryTheirDetailCodes)
{
    const SessionId jane = LoginNewUser("jane");
    const CUUID adminFolder = AddContainer(m_data, "Admin only");
    const CUUID folder = AddContainer(m_data, "Folder");
    const CUUID file = AddFile(folder, "taken.png");
    // A well-formed identifier that no object has, so the call fails because the object is missing
    // and not because the identifier is null.
    const CUUID missing = FilePool::NewUuid();
    using EHold = IServerEngine::EHold;
    struct SCase
    {
        const char* what;
        std::function<bool(DBERROR&)> call;
        int code;
        EngineError::Detail detail;
    };
    // Several refusals share errInvalidArgument, so the code alone can't tell a bad name from a
    // taken one or from a file that isn't held; the detail has to. NotHeld is asked with false for
    // the check-out and with true for the lock.
    const std::vector<SCase> cases = {
        {"rename without the write bit", [&](DBERROR& e) { return Engine().Rename(jane, adminFolder, "n", e); },
         EngineError::errAccessDenied, EngineError::NoWriteRight()},
        {"rename a missing object", [&](DBERROR& e) { return Engine().Rename(m_admin, missing, "n", e); },
         EngineError::errCantOpenRead, EngineError::ObjectMissing()},
        {"rename to a bad name", [&](DBERROR& e) { return Engine().Rename(m_admin, folder, "a|b", e); },
         EngineError::errInvalidArgument, EngineError::NameNotValid()},
        {"add a taken name",
         [&](DBERROR& e) {
             CUUID uuid;
             return Engine().AddContainer(m_admin, m_data, "FOLDER", 1, uuid, e);
         },
         EngineError::errInvalidArgument, EngineError::NameTaken()},
        {"create at the top level as a user",
         [&](DBERROR& e) {
             CUUID uuid;
             return Engine().AddContainer(jane, CUUID(), "Mine", 2, uuid, e);
         },
         EngineError::errAccessDenied, EngineError::AdministratorsOnly()},
        {"check in a file not checked out",
         [&](DBERROR& e) { return Engine().SetHold(m_admin, file, EHold::checkOut, false, e); },
         EngineError::errInvalidArgument, EngineError::NotHeld(false)},
        {"unlock a file not locked", [&](DBERROR& e) { return Engine().SetHold(m_admin, file, EHold::lock, false, e); },
         EngineError::errInvalidArgument, EngineError::NotHeld(true)},
        {"lock a folder", [&](DBERROR& e) { return Engine().SetHold(m_admin, folder, EHold::lock, true, e); },
         EngineError::errInvalidArgument, EngineError::ContainerNotHeld()},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        DBERROR error;
        EXPECT_FALSE(c.call(error));
        EXPECT_EQ(error.GetCode(), c.code) << Describe(error);
        EXPECT_EQ(error.GetDetail(), c.detail) << Describe(error);
        // A detail of zero would read as success to a caller that looks at the detail alone.
        EXPECT_FALSE(error.GetDetail().IsZero()) << Describe(error);
    }
}

// Throughput of a million files in one folder; run by hand with --gtest_also_run_disabled_tests.
TEST_F(FilePoolTest, DISABLED_MillionFilesThroughput)
{
    const CUUID folder = AddContainer(m_data, "Million");
    // The number of files can be set from the environment for a shorter or longer run; without the
    // variable it is a million.
    const char* override = std::getenv("KEZ_POOL_BENCH_FILES");
    const int kFiles = override ? std::atoi(override) : 1000000;
    std::vector<NewFileRecord> files(kFiles);
    for (int i = 0; i < kFiles; ++i)
        files[i] = File("file" + std::to_string(i), kFilePoolImage, static_cast<std::uint64_t>(i));
    std::vector<CUUID> uuids;
    DBERROR error;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(Engine().AddFiles(m_admin, folder, files, uuids, error)) << Describe(error);
    const auto t1 = std::chrono::steady_clock::now();
    EnumTreeQuery query;
    query.parent = folder;
    query.selector = EnumTreeQuery::kFiles;
    int count = 0;
    // The sizes are added up so that the listing's records are really used, and so that the total
    // can be held against the plain read below.
    std::uint64_t sum = 0;
    ASSERT_TRUE(Engine().EnumTree(
        m_admin, query,
        [&](const ObjectRecord& record) {
            sum += record.size;
            return true;
        },
        count, error));
    const auto t2 = std::chrono::steady_clock::now();
    EXPECT_EQ(count, kFiles);

    // The same fields read by one plain statement into plain records.
    StoreError storeError;
    // The yardstick for the listing: the same rows read without the engine, so the ratio printed
    // at the end is what the engine adds on top of the database.
    auto transaction = m_log.Begin(ETransactionKind::read, storeError);
    ASSERT_TRUE(transaction);
    auto statement = transaction->Prepare(
        "SELECT o.uuid, o.type, o.name, o.size, o.created, o.modified, o.expires, o.owner, o.modified_by, "
        "o.checked_out_by, o.locked_by, o.rights, o.crc_lo, o.crc_hi, o.original_checksum, o.defect, "
        "(SELECT group_concat(k.keyword) FROM engine_object_keywords k WHERE k.object = o.uuid), "
        "(SELECT COUNT(*) FROM engine_references r WHERE r.object = o.uuid), "
        "(SELECT COUNT(*) FROM engine_references r WHERE r.referenced = o.uuid), "
        "(SELECT COUNT(*) FROM engine_links f WHERE f.object = o.uuid), l.folder, l.name "
        "FROM engine_links l JOIN engine_objects o ON o.uuid = l.object WHERE l.folder = ?1 ORDER BY l.name_key",
        storeError);
    ASSERT_TRUE(statement && statement->Bind(1, StoreValue::Uuid(folder), storeError));
    int plain = 0;
    std::uint64_t plainSum = 0;
    while (statement->Step(storeError) == EStepResult::row) {
        ObjectRecord record;
        StoreValue value;
        ASSERT_TRUE(statement->Column(0, EValueKind::uuid, value, storeError));
        record.uuid = value.AsUuid();
        record.type = static_cast<std::uint16_t>(EngineSql::Int(*statement, 1));
        record.name = EngineSql::Text(*statement, 2);
        record.size = static_cast<std::uint64_t>(EngineSql::Int(*statement, 3));
        // Columns 4 to 13 are the ten whole numbers from the creation time to the upper checksum
        // half. They are summed into one field just to have each of them fetched, as the listing
        // does; the sum itself means nothing.
        for (int column = 4; column < 14; ++column)
            record.created += EngineSql::Int(*statement, column);
        record.originalChecksum = EngineSql::Text(*statement, 14);
        record.folderLinkCount = static_cast<std::uint32_t>(EngineSql::Int(*statement, 19));
        ASSERT_TRUE(statement->Column(20, EValueKind::uuid, value, storeError));
        record.folder = value.AsUuid();
        record.linkName = EngineSql::Text(*statement, 21);
        plainSum += record.size;
        ++plain;
    }
    const auto t3 = std::chrono::steady_clock::now();
    EXPECT_EQ(plain, kFiles);
    // Equal totals show that both ways read the same files, without which the times couldn't be
    // compared.
    EXPECT_EQ(plainSum, sum);
    const auto ms = [](auto d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    // The divisors are at least 1, because a small run can take less than a millisecond and would
    // otherwise divide by zero. The ratio is the time of the listing over that of the plain read.
    std::printf("AddFiles: %lld ms (%.0f files/s); EnumTree: %lld ms; plain read: %lld ms; ratio %.2f\n",
                static_cast<long long>(ms(t1 - t0)), kFiles * 1000.0 / std::max<long long>(1, ms(t1 - t0)),
                static_cast<long long>(ms(t2 - t1)), static_cast<long long>(ms(t3 - t2)),
                static_cast<double>(ms(t2 - t1)) / std::max<long long>(1, ms(t3 - t2)));
}

} // namespace
