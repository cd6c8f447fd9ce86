/*
 * Drives the engine's object search against a small fixed tree and checks which records come back,
 * in what order and with what content. SetUp builds the tree partly through engine calls and
 * partly by writing rows straight into the server's database, and the tests share the ids it keeps
 * in the fixture. The table-driven tests give each case a fresh SearchFilter, let a lambda set the
 * criteria, and compare the records collected by the search callback with the expected ones. Other
 * tests create folders larger than FilePool::kBatch so that a search has to cross batch borders.
 * The base fixture must be set up before the engine is used here, and the database handle is
 * closed before the base is torn down.
 */
#include "base/platform/engine/EngineErrorText.h"
#include "base/platform/engine/core/FilePool.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/SearchFilter.h"
#include "support/EngineFixture.h"
#include "support/ServerDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace kez::engine;
using namespace std::chrono_literals;
using DBERROR = CVDBConstants::DBERROR;
using Names = std::multiset<std::string>;

namespace {

constexpr const char* kServer = "Search";
constexpr std::uint16_t kScene = 48;
constexpr std::uint16_t kImage = 49;
constexpr std::uint16_t kGeom = 50;
// The group that artist is put into. The "owner group" case passes the same value as owner, so the
// two must stay equal.
constexpr int kUserGroup = 2;

// The tree every case searches:
//   /Assets                      folder
//   /Assets/Show                 project
//   /Assets/Show/scene.scn       48, 100 bytes, created 1000, modified 2000, "Wood", checked out by the user
//   /Assets/Show/Wood.png        49, 200 bytes, created 3000, modified 4000, "Wood" "Oak", expires 5000
//   /Assets/Show/car.geo         50, 5000 bytes, "Oak", owned by the user, rights 0x333
//   /Assets/Cars                 folder
//   /Assets/Cars/Car Red.png     49, 300 bytes; also listed in /Empty as "red.png"
//   /Empty                       folder
//   /data                        project of every new server
// References: scene.scn uses Wood.png and car.geo; Car Red.png uses Wood.png.
class SearchTest : public kez::test::EngineFixture
{
protected:
    SearchTest() : EngineFixture(kServer, "search test", "search") {}

    // The steps depend on each other: the user and the keywords come first because files and
    // updates need their ids, then the folders from the top down because a child needs its
    // parent's UUID, then the files, and last the links and references between objects that must
    // already exist.
    void SetUp() override
    {
        // A failing ASSERT leaves only the function it stands in. The wrapper makes SetUp stop too
        // when the base fails, since the lines below need its m_engine and m_admin.
        ASSERT_NO_FATAL_FAILURE(EngineFixture::SetUp());
        DBERROR error;
        ASSERT_TRUE(m_engine->AddUser(m_admin, UserRecord{0, "artist", "artist", 0, kUserGroup, {}, true}, "secret",
                                      m_user, error))
            << Describe(error);
        StoreError storeError;
        // Opens the test's own handle on the server's database, beside the engine. The direct
        // writes below and the reads in the whole-server test go through it.
        ASSERT_TRUE(m_log.Open(ServerFolder(), storeError)) << storeError.message;

        ASSERT_TRUE(m_engine->AddKeyword(m_admin, "Wood", m_wood, error)) << Describe(error);
        ASSERT_TRUE(m_engine->AddKeyword(m_admin, "Oak", m_oak, error)) << Describe(error);
        // A null parent puts a folder at the top level, so Assets and Empty become siblings of
        // data.
        m_assets = AddContainer(CUUID(), "Assets", ObjectRecord::kTypeFolder);
        m_show = AddContainer(m_assets, "Show", ObjectRecord::kTypeProject);
        m_cars = AddContainer(m_assets, "Cars", ObjectRecord::kTypeFolder);
        m_empty = AddContainer(CUUID(), "Empty", ObjectRecord::kTypeFolder);
        std::vector<CUUID> files;
        ASSERT_TRUE(m_engine->AddFiles(m_admin, m_show,
                                       {File("scene.scn", kScene, 100, 1000, 2000, {m_wood}),
                                        File("Wood.png", kImage, 200, 3000, 4000, {m_wood, m_oak}),
                                        File("car.geo", kGeom, 5000, 0, 0, {m_oak})},
                                       files, error))
            << Describe(error);
        ASSERT_EQ(files.size(), 3u);
        // Relies on the UUIDs coming back in the order of the request: 0 is scene.scn, 1 is
        // Wood.png, 2 is car.geo. Reordering the records above means reordering these lines.
        m_scene = files[0];
        m_woodImage = files[1];
        m_geom = files[2];
        ASSERT_TRUE(m_engine->AddFiles(m_admin, m_cars, {File("Car Red.png", kImage, 300, 0, 0, {})}, files, error))
            << Describe(error);
        // The vector still held three UUIDs from the call before, so a size of 1 also shows that
        // AddFiles replaced them and that files[0] is Car Red.png.
        ASSERT_EQ(files.size(), 1u);
        m_red = files[0];

        // The numbers in the placeholders give the place in the parameter list, not in the
        // statement: ?1 is the UUID although it is written last.
        Sql("UPDATE engine_objects SET checked_out_by = ?2 WHERE uuid = ?1",
            {StoreValue::Uuid(m_scene), StoreValue::Int64(m_user)});
        Sql("UPDATE engine_objects SET expires = 5000 WHERE uuid = ?1", {StoreValue::Uuid(m_woodImage)});
        // 819 is 0x333, which contains the bit 0x200 that the "world write bit" case asks for. The
        // new owner also takes car.geo out of the free text result for the Administrator.
        Sql("UPDATE engine_objects SET owner = ?2, rights = 819 WHERE uuid = ?1",
            {StoreValue::Uuid(m_geom), StoreValue::Int64(m_user)});
        // Position 1 puts this link behind the one in /Assets/Cars. Searches over the whole server
        // therefore report the object as "Car Red.png", and only a search inside /Empty reports it
        // as "red.png".
        Sql("INSERT INTO engine_links (folder, object, name, name_key, position, container) "
            "VALUES (?1, ?2, 'red.png', 'red.png', 1, 0)",
            {StoreValue::Uuid(m_empty), StoreValue::Uuid(m_red)});
        auto transaction = m_log.Begin(ETransactionKind::write, storeError);
        ASSERT_TRUE(transaction) << storeError.message;
        const EngineSql sql(m_log.GetDialect());
        const FilePool pool(sql);
        // Brings the stored count in step with the link row inserted above: one link from AddFiles
        // plus 1 gives the folderLinkCount of 2 that a later test expects.
        ASSERT_TRUE(pool.AddLinkCount(*transaction, m_red, 1, storeError)) << storeError.message;
        // In each pair the first object uses the second. Wood.png is used by two files and car.geo
        // by one, so asking for both references finds scene.scn alone, while asking for either
        // also finds Car Red.png.
        for (const auto& [from, to] :
             std::vector<std::pair<CUUID, CUUID>>{{m_scene, m_woodImage}, {m_scene, m_geom}, {m_red, m_woodImage}})
            ASSERT_TRUE(pool.InsertReference(*transaction, from, to, storeError)) << storeError.message;
        ASSERT_TRUE(transaction->Commit(storeError)) << storeError.message;
    }

    void TearDown() override
    {
        m_log.Close();
        EngineFixture::TearDown();
    }

    // Sets just the fields passed in and leaves the others at their defaults. The whole-server
    // test adds keywords and checksums to the returned record itself.
    static NewFileRecord File(const std::string& name, std::uint16_t type, std::uint64_t size, std::int64_t created,
                              std::int64_t modified, std::vector<std::int16_t> keywords)
    {
        NewFileRecord file;
        file.name = name;
        file.type = type;
        file.size = size;
        file.created = created;
        file.modified = modified;
        file.keywords = std::move(keywords);
        return file;
    }

    // Opens a session but does not log in, which is the state BadRequestsFail needs. It checks
    // with EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    SessionId Open()
    {
        SessionOpenRequest request;
        request.appName = "search test";
        SessionId session = 0;
        DBERROR error;
        EXPECT_TRUE(m_engine->OpenSession(request, session, error)) << Describe(error);
        return session;
    }

    // A failure is recorded but does not stop the caller, which then goes on with whatever UUID
    // the call left, a null one at the start.
    CUUID AddContainer(const CUUID& parent, const std::string& name, std::uint16_t type)
    {
        CUUID uuid;
        DBERROR error;
        EXPECT_TRUE(m_engine->AddContainer(m_admin, parent, name, type, uuid, error))
            << name << ": " << Describe(error);
        return uuid;
    }

    // Writes rows no call of the engine writes yet, as the engine keeps them.
    void Sql(const std::string& statement, const std::vector<StoreValue>& parameters)
    {
        StoreError error;
        // Each call is a write transaction of its own, committed before it returns, so the next
        // engine call can see the change. If the statement fails, the ASSERT returns before the
        // commit.
        auto transaction = m_log.Begin(ETransactionKind::write, error);
        ASSERT_TRUE(transaction) << error.message;
        const EngineSql sql(m_log.GetDialect());
        ASSERT_TRUE(sql.Run(*transaction, statement, parameters, error)) << statement << ": " << error.message;
        ASSERT_TRUE(transaction->Commit(error)) << error.message;
    }

    // Collects the records in found, which is emptied first so that a caller can reuse one vector.
    // A session of 0 stands for m_admin. The count reported by the engine must equal the number of
    // callbacks; this is checked for failed searches too, where BadRequestsFail expects no record
    // at all.
    bool Search(const SearchFilter& filter, std::vector<ObjectRecord>& found, DBERROR& error, SessionId session = 0)
    {
        found.clear();
        int count = 0;
        const bool ok = m_engine->Search(
            session ? session : m_admin, filter,
            [&](const ObjectRecord& object) {
                found.push_back(object);
                return true;
            },
            count, error);
        EXPECT_EQ(count, static_cast<int>(found.size()));
        return ok;
    }

    // Reduces a search to the link names of its hits. The result is a multiset, so the order does
    // not matter, but an object delivered twice makes the comparison fail.
    Names Find(const SearchFilter& filter)
    {
        std::vector<ObjectRecord> found;
        DBERROR error;
        EXPECT_TRUE(Search(filter, found, error)) << Describe(error);
        Names names;
        for (const ObjectRecord& object : found)
            names.insert(object.linkName);
        return names;
    }

    kez::test::ServerDatabase m_log;
    int m_user = 0;
    std::int16_t m_wood = 0;
    std::int16_t m_oak = 0;
    CUUID m_assets, m_show, m_cars, m_empty;
    CUUID m_scene, m_woodImage, m_geom, m_red;
};

// Link names as a search of the whole server reports them. Each object stands here once, so the
// second link of Car Red.png adds no entry. The whole-server test also uses the sizes of both
// sets, so a new object in SetUp has to be added here.
const Names kContainers = {"Assets", "Show", "Cars", "Empty", "data"};
const Names kFiles = {"scene.scn", "Wood.png", "car.geo", "Car Red.png"};

// Adds the counts of both multisets: a name present in a and in b would be expected twice.
Names Union(const Names& a, const Names& b)
{
    Names all = a;
    all.insert(b.begin(), b.end());
    return all;
}

// Each case changes one or a few fields of a default filter, so it also shows that the untouched
// fields do not narrow the result. The first case sets nothing and must find the whole tree.
TEST_F(SearchTest, FiltersFindTheirObjects)
{
    struct SCase
    {
        const char* what;
        std::function<void(SearchFilter&)> set;
        Names expected;
    };
    const Names everything = Union(kContainers, kFiles);
    // A plain pattern has to fit the whole link name, in any case: "car" finds nothing, while
    // "[c-d]ar*" finds Cars, car.geo and Car Red.png. Free text is looked for inside names, paths
    // and keywords, but a nickname must match completely. "$FREETEXT$*" is not the marker, so it
    // is an ordinary pattern that no name in the tree fits.
    const std::vector<SCase> cases = {
        {"no criterion: every object once", [](SearchFilter&) {}, everything},
        {"name pattern, any case", [](SearchFilter& f) { f.text = "*.PNG"; }, {"Wood.png", "Car Red.png"}},
        {"name pattern is whole-name", [](SearchFilter& f) { f.text = "car"; }, {}},
        {"name pattern with set", [](SearchFilter& f) { f.text = "[c-d]ar*"; }, {"car.geo", "Car Red.png", "Cars"}},
        {"escaped wildcard is literal", [](SearchFilter& f) { f.text = "Wood\\*"; }, {}},
        {"free text in keyword names", [](SearchFilter& f) { f.text = "$freetext$oAk"; }, {"Wood.png", "car.geo"}},
        {"free text in folder paths, objects only",
         [](SearchFilter& f) { f.text = "$freetext$TreeViewOnly$show"; },
         {"Show", "scene.scn", "Wood.png", "car.geo"}},
        {"free text in names", [](SearchFilter& f) { f.text = "$freetext$red"; }, {"Car Red.png"}},
        {"free text is an owner's nickname, any case",
         [](SearchFilter& f) { f.text = "$freetext$ARTIST"; },
         {"car.geo"}},
        {"free text matches a nickname only whole", [](SearchFilter& f) { f.text = "$freetext$artis"; }, {}},
        {"free text of the Administrator finds what it owns",
         [](SearchFilter& f) { f.text = "$freetext$TreeViewOnly$administrator"; },
         Union(kContainers, {"scene.scn", "Wood.png", "Car Red.png"})},
        {"free text star finds everything", [](SearchFilter& f) { f.text = "$freetext$*"; }, everything},
        {"free text markers are case-sensitive", [](SearchFilter& f) { f.text = "$FREETEXT$*"; }, {}},
        {"add-ons only finds no object without add-ons", [](SearchFilter& f) { f.text = "$freetext$AddOnOnly$*"; }, {}},
        {"one included type", [](SearchFilter& f) { f.includedTypes = {kImage}; }, {"Wood.png", "Car Red.png"}},
        {"two included types",
         [](SearchFilter& f) {
             f.includedTypes = {kImage, kGeom};
         },
         {"Wood.png", "Car Red.png", "car.geo"}},
        {"a pseudo type means any type",
         [](SearchFilter& f) {
             // One such type in the list lifts the whole restriction: although kImage is listed as
             // well, the folders and the other files are found too.
             f.includedTypes = {5, kImage};
         },
         everything},
        {"excluded containers",
         [](SearchFilter& f) {
             // Together these two values cover folders and projects, so just the four files
             // remain.
             f.excludedTypes = {1, 2};
         },
         kFiles},
        {"included and excluded",
         [](SearchFilter& f) {
             // Exclusion wins over inclusion: kImage is in both lists, so the images drop out and
             // scene.scn is left.
             f.includedTypes = {kImage, kScene};
             f.excludedTypes = {kImage};
         },
         {"scene.scn"}},
        {"all keywords",
         [&](SearchFilter& f) {
             // The connector 1 requires every keyword listed. Wood.png is the one file that
             // carries both.
             f.keywords = {{1, m_wood}, {1, m_oak}};
         },
         {"Wood.png"}},
        {"any keyword",
         [&](SearchFilter& f) {
             // With the connector 0 one of the keywords is enough, so scene.scn with Wood and
             // car.geo with Oak match as well. Wood.png fits both and is still found once.
             f.keywords = {{0, m_wood}, {0, m_oak}};
         },
         {"scene.scn", "Wood.png", "car.geo"}},
        {"one keyword",
         [&](SearchFilter& f) {
             f.keywords = {{1, m_oak}};
         },
         {"Wood.png", "car.geo"}},
        {"world write bit", [](SearchFilter& f) { f.accessMask = 0x200; }, {"car.geo", "data"}},
        {"owner", [&](SearchFilter& f) { f.owner = static_cast<std::uint16_t>(m_user); }, {"car.geo"}},
        {"owner group",
         [](SearchFilter& f) {
             // useGroups makes owner a group id instead of a user id. car.geo matches because its
             // owner, artist, belongs to this group.
             f.owner = kUserGroup;
             f.useGroups = true;
         },
         {"car.geo"}},
        {"checked out by",
         [&](SearchFilter& f) { f.checkedOutBy = static_cast<std::uint16_t>(m_user); },
         {"scene.scn"}},
        {"created from until",
         [](SearchFilter& f) {
             // The lower bound is inclusive and the upper one exclusive: scene.scn, created at
             // 1000, is in, and Wood.png, created at 3000, is out.
             f.createdFrom = 1000;
             f.createdUntil = 3000;
         },
         {"scene.scn"}},
        {"modified until is exclusive",
         [](SearchFilter& f) {
             f.modifiedFrom = 2000;
             f.modifiedUntil = 4000;
         },
         {"scene.scn"}},
        {"expiration set", [](SearchFilter& f) { f.expirationFrom = 1; }, {"Wood.png"}},
        {"size between",
         [](SearchFilter& f) {
             // Unlike the end of a time range, sizeAtMost is inclusive: Car Red.png with exactly
             // 300 bytes matches, as does Wood.png with 200, while scene.scn with 100 is too
             // small.
             f.sizeAtLeast = 150;
             f.sizeAtMost = 300;
         },
         {"Wood.png", "Car Red.png"}},
        {"size at least", [](SearchFilter& f) { f.sizeAtLeast = 1000; }, {"car.geo"}},
        {"uses",
         [&](SearchFilter& f) {
             // With the default direction the filter names the object being used, and the hits are
             // the files that use it.
             f.references = {{1, m_woodImage}};
         },
         {"scene.scn", "Car Red.png"}},
        {"uses all",
         [&](SearchFilter& f) {
             f.references = {{1, m_woodImage}, {1, m_geom}};
         },
         {"scene.scn"}},
        {"uses any",
         [&](SearchFilter& f) {
             f.references = {{0, m_woodImage}, {0, m_geom}};
         },
         {"scene.scn", "Car Red.png"}},
        {"used by",
         [&](SearchFilter& f) {
             // The reverse direction: the filter names the user, scene.scn, and the hits are the
             // two files it refers to.
             f.references = {{1, m_scene}};
             f.referenceDirection = SearchFilter::eDirectionUsedBy;
         },
         {"Wood.png", "car.geo"}},
        {"direct children",
         [&](SearchFilter& f) {
             // recursive has to be switched off here; the next case leaves it at its default and
             // gets the whole subtree. In both, the folder itself is not among the hits.
             f.folder = m_assets;
             f.recursive = false;
         },
         {"Show", "Cars"}},
        {"whole subtree",
         [&](SearchFilter& f) { f.folder = m_assets; },
         {"Show", "Cars", "scene.scn", "Wood.png", "car.geo", "Car Red.png"}},
        {"top level only", [](SearchFilter& f) { f.recursive = false; }, {"Assets", "Empty", "data"}},
        {"through a second link",
         [&](SearchFilter& f) {
             // Shows that the link's name is what the pattern is held against: "RED.*" does not
             // fit the object's own name, Car Red.png, but it fits the link red.png in /Empty.
             f.folder = m_empty;
             f.text = "RED.*";
         },
         {"red.png"}},
        {"criteria combine",
         [&](SearchFilter& f) {
             // Inside Show the pattern alone would match Wood.png and car.geo, as both contain an
             // "o". The type then leaves Wood.png.
             f.folder = m_show;
             f.text = "*o*";
             f.includedTypes = {kImage};
         },
         {"Wood.png"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SearchFilter filter;
        c.set(filter);
        EXPECT_EQ(Find(filter), c.expected);
    }
}

// Looks for the same object twice, first without a folder and then through /Empty. The folder
// fields and linkName must follow the link that led to it, while uuid and name stay those of the
// object.
TEST_F(SearchTest, RecordsCarryTheFolderTheyWereFoundIn)
{
    SearchFilter filter;
    filter.text = "*red*";
    std::vector<ObjectRecord> found;
    DBERROR error;
    ASSERT_TRUE(Search(filter, found, error)) << Describe(error);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].folderPath, "/Assets/Cars");
    EXPECT_EQ(found[0].folder, m_cars);
    EXPECT_EQ(found[0].folderLinkCount, 2u);

    // The text "*red*" stays in the filter and fits both link names, so the folder alone decides
    // which link is reported.
    filter.folder = m_empty;
    ASSERT_TRUE(Search(filter, found, error)) << Describe(error);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].uuid, m_red);
    EXPECT_EQ(found[0].folderPath, "/Empty");
    EXPECT_EQ(found[0].linkName, "red.png");
    EXPECT_EQ(found[0].name, "Car Red.png");
}

// Each request must fail with its own error code and without a single callback. A file given as
// the folder is answered like a folder that does not exist.
TEST_F(SearchTest, BadRequestsFail)
{
    struct SCase
    {
        const char* what;
        std::function<void(SearchFilter&)> set;
        int code;
        bool loggedIn;
    };
    const std::vector<SCase> cases = {
        {"unclosed set", [](SearchFilter& f) { f.text = "[abc"; }, EngineError::errInvalidArgument, true},
        {"trailing escape", [](SearchFilter& f) { f.text = "abc\\"; }, EngineError::errInvalidArgument, true},
        {"a file as folder", [&](SearchFilter& f) { f.folder = m_scene; }, EngineError::errCantOpenRead, true},
        {"an unknown folder",
         [](SearchFilter& f) {
             f.folder = CUUID(GUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}});
         },
         EngineError::errCantOpenRead, true},
        {"not logged in", [](SearchFilter&) {}, EngineError::errAccessDenied, false},
    };
    // One session without a login is enough for the table; a case picks it by setting loggedIn to
    // false.
    const SessionId anonymous = Open();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SearchFilter filter;
        c.set(filter);
        std::vector<ObjectRecord> found;
        DBERROR error;
        EXPECT_FALSE(Search(filter, found, error, c.loggedIn ? m_admin : anonymous));
        EXPECT_EQ(error.GetCode(), c.code) << Describe(error);
        EXPECT_TRUE(found.empty());
    }
}

// Covers a full read over several batches and the two ways to stop early: the callback returning
// false, which acts at once, and filter.proceed, which acts between batches. Search returns true
// in both cases, as ending early is not an error.
TEST_F(SearchTest, ManyResultsArriveInBatchesAndCanBeEnded)
{
    const CUUID bulk = AddContainer(CUUID(), "Bulk", ObjectRecord::kTypeFolder);
    // Two full batches and a rest of 5, so a third, partly filled batch is needed. Taking the size
    // from kBatch keeps this true when the batch size changes.
    constexpr int kCount = static_cast<int>(FilePool::kBatch) * 2 + 5;
    std::vector<NewFileRecord> files;
    for (int i = 0; i < kCount; ++i)
        files.push_back(File("item" + std::to_string(i) + ".png", kImage, 1, 0, 0, {}));
    std::vector<CUUID> uuids;
    DBERROR error;
    ASSERT_TRUE(m_engine->AddFiles(m_admin, bulk, files, uuids, error)) << Describe(error);

    SearchFilter filter;
    filter.folder = bulk;
    filter.text = "item*";
    std::vector<ObjectRecord> found;
    ASSERT_TRUE(Search(filter, found, error)) << Describe(error);
    ASSERT_EQ(found.size(), static_cast<std::size_t>(kCount));
    // The right number of hits could still hide one object read twice and another missed at a
    // batch border; distinct UUIDs rule that out.
    std::set<CUUID> unique;
    for (const ObjectRecord& object : found)
        unique.insert(object.uuid);
    EXPECT_EQ(unique.size(), found.size());

    int count = 0;
    int visited = 0;
    // The tenth call returns false, since 10 < 10 does not hold. The record passed to that call
    // still counts, so both numbers are 10 and not 9.
    ASSERT_TRUE(m_engine->Search(
        m_admin, filter, [&](const ObjectRecord&) { return ++visited < 10; }, count, error));
    EXPECT_EQ(visited, 10);
    EXPECT_EQ(count, 10);

    // Asked between batches: a search that may not go on ends after its first one.
    int batches = 0;
    // The first question raises batches to 1, and 1 < 1 is false, so the search gets no second
    // batch.
    filter.proceed = [&] { return ++batches < 1; };
    // The earlier part left visited at 10, so it has to start again from 0.
    visited = 0;
    ASSERT_TRUE(m_engine->Search(
        m_admin, filter,
        [&](const ObjectRecord&) {
            ++visited;
            return true;
        },
        count, error));
    EXPECT_EQ(visited, static_cast<int>(FilePool::kBatch));
}

// An object listed outside the scope first and twice inside it is found once, through its
// first link in the scope; so for a scope read in one batch and for one walked over several.
TEST_F(SearchTest, AnObjectListedTwiceIsFoundOnceThroughItsFirstLinkInTheScope)
{
    struct SCase
    {
        const char* what;
        int files;
        bool recursive;
        const char* folderName;
        const char* linkName;
    };
    // Just above one batch, so that the files alone do not fit into a single one. The cases with 3
    // files stand for the small scope.
    const int many = static_cast<int>(FilePool::kBatch) + 5;
    const std::vector<SCase> cases = {
        {"small, recursive", 3, true, "Sub", "second.png"},
        {"small, this folder only", 3, false, "Big", "third.png"},
        {"large, recursive", many, true, "Sub", "second.png"},
        {"large, this folder only", many, false, "Big", "third.png"},
    };
    int round = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The folders of earlier rounds stay in the tree, so each round gets its own top-level
        // name, Big0 to Big3.
        const std::string suffix = std::to_string(round++);
        const CUUID big = AddContainer(CUUID(), "Big" + suffix, ObjectRecord::kTypeFolder);
        const CUUID sub = AddContainer(big, "Sub", ObjectRecord::kTypeFolder);
        std::vector<NewFileRecord> files;
        for (int i = 0; i < c.files; ++i)
            files.push_back(File("item" + std::to_string(i) + ".png", kImage, 1, 0, 0, {}));
        std::vector<CUUID> uuids;
        DBERROR error;
        // The files go where the scope will see them: into Sub for a recursive search, directly
        // into Big when subfolders are not entered.
        ASSERT_TRUE(m_engine->AddFiles(m_admin, c.recursive ? sub : big, files, uuids, error)) << Describe(error);
        // m_red: /Assets/Cars at 0, /Empty at 1, then Sub at 2 and Big at 3.
        Sql("DELETE FROM engine_links WHERE object = ?1 AND position > 1", {StoreValue::Uuid(m_red)});
        // Sub comes before Big in link order. A recursive search of Big sees both links and must
        // take second.png at position 2. A search of Big alone does not reach into Sub, so
        // third.png at position 3 is the first link in its scope.
        Sql("INSERT INTO engine_links (folder, object, name, name_key, position, container) "
            "VALUES (?1, ?3, 'second.png', 'second.png', 2, 0), (?2, ?3, 'third.png', 'third.png', 3, 0)",
            {StoreValue::Uuid(sub), StoreValue::Uuid(big), StoreValue::Uuid(m_red)});

        SearchFilter filter;
        filter.folder = big;
        filter.recursive = c.recursive;
        filter.text = "$freetext$*";
        std::vector<ObjectRecord> found;
        ASSERT_TRUE(Search(filter, found, error)) << Describe(error);
        // The files, Sub and m_red once.
        const std::size_t expected = static_cast<std::size_t>(c.files) + 2;
        ASSERT_EQ(found.size(), expected);
        int reds = 0;
        for (std::size_t i = 0; i < found.size(); ++i) {
            // The strict comparison checks two things at once: the hits are in ascending UUID
            // order, and no UUID occurs twice in a row.
            if (i > 0) {
                EXPECT_LT(found[i - 1].uuid, found[i].uuid) << "at " << i;
            }
            if (found[i].uuid != m_red)
                continue;
            ++reds;
            EXPECT_EQ(found[i].linkName, c.linkName);
            // The folder must belong to the reported link: Sub for second.png, Big for third.png.
            // The name checked below stays the object's own.
            EXPECT_EQ(found[i].folder, std::string(c.folderName) == "Sub" ? sub : big);
            EXPECT_EQ(found[i].name, "Car Red.png");
        }
        EXPECT_EQ(reds, 1);
    }
}

} // namespace

// The whole server over several batches: every linked object once, in UUID order, each record
// with every field as the object's own read gives it (EnumObjects); an object without a link
// is not found. The criteria narrow the same list.
TEST_F(SearchTest, TheWholeServerIsFoundInUuidOrderWithEveryField)
{
    // The folder is one more linked object on the server, which is the final + 1 in the size check
    // further down.
    const CUUID bulk = AddContainer(CUUID(), "Bulk", ObjectRecord::kTypeFolder);
    constexpr int kCount = static_cast<int>(FilePool::kBatch) * 2 + 5;
    std::vector<NewFileRecord> files;
    // Varies the fields with different periods so that records mixed up between batches show. For
    // example, item5 is an image of 5 bytes created at 1005, with both keywords and an original
    // checksum, while item6 is a scene of 6 bytes with neither.
    for (int i = 0; i < kCount; ++i) {
        NewFileRecord file = File("item" + std::to_string(i) + (i % 2 != 0 ? ".png" : ".scn"),
                                  i % 2 != 0 ? kImage : kScene, static_cast<std::uint64_t>(i), 1000 + i, 2000 + i, {});
        if (i % 3 == 1)
            file.keywords = {m_wood};
        else if (i % 3 == 2)
            file.keywords = {m_oak, m_wood};
        file.checksum = CCRC64(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i * 7));
        if (i % 5 == 0)
            file.originalChecksum = "0123456789abcdef0123456789abcdef";
        files.push_back(std::move(file));
    }
    std::vector<CUUID> uuids;
    DBERROR error;
    ASSERT_TRUE(m_engine->AddFiles(m_admin, bulk, files, uuids, error)) << Describe(error);
    ASSERT_EQ(uuids.size(), static_cast<std::size_t>(kCount));
    // Leaves item7.png without a folder. The link row and the stored link count are changed
    // together so that they agree. By the rules above it is an image with the keyword Wood only.
    Sql("DELETE FROM engine_links WHERE object = ?1", {StoreValue::Uuid(uuids[7])});
    Sql("UPDATE engine_objects SET link_count = 0 WHERE uuid = ?1", {StoreValue::Uuid(uuids[7])});

    // Every linked object in the store's UUID order, as read one by one.
    std::vector<CUUID> order;
    {
        StoreError storeError;
        auto transaction = m_log.Begin(ETransactionKind::read, storeError);
        ASSERT_TRUE(transaction) << storeError.message;
        const EngineSql sql(m_log.GetDialect());
        // Lets the database do the ordering, as the expected list must follow the store's order of
        // UUIDs. EXISTS yields an object once even if it has several links, as Car Red.png has.
        auto s = sql.Query(*transaction,
                           "SELECT o.uuid FROM engine_objects o WHERE EXISTS "
                           "(SELECT 1 FROM engine_links l WHERE l.object = o.uuid) ORDER BY o.uuid",
                           {}, storeError);
        ASSERT_TRUE(s) << storeError.message;
        ASSERT_TRUE(s->ForEachRow(storeError, [&](const IStatement& row) {
            order.push_back(EngineSql::Uuid(row, 0));
            return true;
        })) << storeError.message;
    }
    // The created files less the unlinked one, the five containers, the four files from SetUp and
    // the folder Bulk.
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kCount) - 1 + kContainers.size() + kFiles.size() + 1);
    // Whether the store orders a before b.
    const auto Before = [&](const CUUID& a, const CUUID& b) {
        std::int64_t before = 0;
        bool found = false;
        StoreError storeError;
        auto transaction = m_log.Begin(ETransactionKind::read, storeError);
        const EngineSql sql(m_log.GetDialect());
        EXPECT_TRUE(transaction && sql.ReadInt(*transaction, "SELECT ?1 < ?2",
                                               {StoreValue::Uuid(a), StoreValue::Uuid(b)}, before, found, storeError))
            << storeError.message;
        return before != 0;
    };
    std::vector<ObjectRecord> all;
    int count = 0;
    // Reads the records by UUID, a different route from the search, so the two can be held against
    // each other field by field. The result is used in the order of the request.
    ASSERT_TRUE(m_engine->EnumObjects(
        m_admin, order,
        [&](const ObjectRecord& object) {
            all.push_back(object);
            return true;
        },
        count, error))
        << Describe(error);
    ASSERT_EQ(all.size(), order.size());
    // The object in no folder: its own record, without folder, path or folder link, in its place
    // of the UUID order.
    ObjectRecord unlinked;
    ASSERT_TRUE(m_engine->GetObject(m_admin, uuids[7], CUUID(), unlinked, error)) << Describe(error);
    EXPECT_EQ(unlinked.name, "item7.png");
    EXPECT_EQ(unlinked.linkName, unlinked.name);
    EXPECT_TRUE(unlinked.folder.IsNull());
    EXPECT_EQ(unlinked.folderPath, "");
    EXPECT_EQ(unlinked.folderLinkCount, 0u);
    // Starts at -1 so that the 0 expected below must have been written by the call. An object
    // without links succeeds with 0, while a UUID that belongs to no object makes the call fail.
    int links = -1;
    EXPECT_TRUE(m_engine->EnumFolderLinks(
        m_admin, uuids[7], [](const ObjectRecord&) { return true; }, links, error))
        << Describe(error);
    EXPECT_EQ(links, 0);
    EXPECT_FALSE(m_engine->EnumFolderLinks(
        m_admin, CUUID("{0BADF00D-0000-4000-8000-00000000DEAD}"), [](const ObjectRecord&) { return true; }, links,
        error));
    // Looks for the first record that sorts behind item7.png, or the end. The end is tested first
    // so that it is never dereferenced, and the loop must stop right after the insert because that
    // invalidates the iterator.
    for (auto place = all.begin();; ++place) {
        if (place == all.end() || Before(uuids[7], place->uuid)) {
            all.insert(place, unlinked);
            break;
        }
    }

    // Every case states its criterion twice: set puts it into the filter, and holds applies the
    // same rule to the records read one by one. Both have to be changed together.
    struct SCase
    {
        const char* what;
        std::function<void(SearchFilter&)> set;
        std::function<bool(const ObjectRecord&)> holds;
    };
    // The first case includes item7.png, which was added to the list above. It drops out of the
    // folder case because its folder is null, of the pattern case because of its name, and of the
    // last case because it lacks Oak.
    const std::vector<SCase> cases = {
        {"everything", [](SearchFilter&) {}, [](const ObjectRecord&) { return true; }},
        {"a folder's tree, which holds no object in no folder",
         [&](SearchFilter& f) {
             f.folder = bulk;
             f.recursive = true;
         },
         [&](const ObjectRecord& o) { return o.folder == bulk; }},
        {"a name pattern", [](SearchFilter& f) { f.text = "ITEM1*"; },
         [](const ObjectRecord& o) { return o.linkName.rfind("item1", 0) == 0; }},
        {"a type and a keyword",
         [&](SearchFilter& f) {
             // From the created files this leaves odd numbers with a remainder of 2 when divided
             // by 3, such as item5 and item11. Wood.png from SetUp fits as well.
             f.includedTypes = {kImage};
             f.keywords = {{SearchFilter::kConnectorAll, m_oak}};
         },
         [&](const ObjectRecord& o) {
             return o.type == kImage && std::find(o.keywords.begin(), o.keywords.end(), m_oak) != o.keywords.end();
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SearchFilter filter;
        c.set(filter);
        std::vector<ObjectRecord> found;
        ASSERT_TRUE(Search(filter, found, error)) << Describe(error);
        std::vector<ObjectRecord> expected;
        // copy_if keeps the order, so comparing index by index below checks the UUID order along
        // with the content.
        std::copy_if(all.begin(), all.end(), std::back_inserter(expected), c.holds);
        // Guards against a case that proves nothing: if its rule matched no record, an empty
        // search result would pass.
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t i = 0; i < found.size(); ++i)
            ASSERT_EQ(found[i], expected[i]) << "record " << i << ": " << found[i].linkName;
    }
}
