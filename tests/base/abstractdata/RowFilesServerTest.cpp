/*
 * Runs CRowFiles::FillColumns, GetFolderLinks and GetKezDbServer against an embedded server that
 * is created anew for each test. The fixture logs in as administrator, stores one folder, one
 * project and one file, and registers its session as server 1, so that a row can find the session
 * by its server index. A test builds a row with deliberately stale values, passes a mask of wanted
 * flags, and then compares the set of column ids and the values with what SetUp stored. Files are
 * filled from one enumeration and containers by a direct query per group, so the two kinds differ
 * in what an empty or failed request returns.
 */
#include "base/abstractdata/FakeServerData.h"

#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowTestHelpers.h"
#include "base/abstractdata/ServerConnections.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using kez::test::kAdminPassword;
using kez::test::kPort;

// The one index the fake list below resolves; rows built with another index find no session.
constexpr unsigned short kServerIndex = 1;
constexpr std::uint16_t kTypeScene = 48;
// Stored with the scene file in SetUp and compared as text after the row has read it back.
constexpr const char* kOriginalChecksum = "0123456789abcdef0123456789abcdef";
// The fake list gives this text for server 1. GetFolderLinks uses it as the name of the row that
// stands for the server above a top-level folder.
const std::wstring kNameAndUser = L"Pool@LOCALHOST (Administrator)";

// An id that SetUp gives to no object. Asking the server for it sets found to false, which lets a
// test notice whether a call was made at all.
const CUUID& UnknownId()
{
    static const CUUID s_id("49DEE533-C6FB-4837-9841B0BF403E0C89");
    return s_id;
}

// The server list of the console: server 1 is the fixture's session.
class CFakeServerConnections : public KezAD::IServerConnections
{
public:
    // Registers itself globally on construction and clears the registration on destruction, so no
    // pointer to a dead list stays behind. Copying is deleted because the destructor of a copy
    // would clear the registration while the first object is still in use.
    explicit CFakeServerConnections(CKezDbI& db) : m_db(db) { KezAD::SetServerConnections(this); }
    ~CFakeServerConnections() override { KezAD::SetServerConnections(nullptr); }
    CFakeServerConnections(const CFakeServerConnections&) = delete;
    CFakeServerConnections& operator=(const CFakeServerConnections&) = delete;

    // The method is const but hands out a mutable session: m_db is a reference member, and
    // constness of the list does not extend to what it refers to.
    CKezDbI* GetServer(unsigned short serverIndex) const override
    {
        return serverIndex == kServerIndex ? &m_db : nullptr;
    }
    std::wstring GetNameAndUser(unsigned short serverIndex) const override
    {
        return serverIndex == kServerIndex ? kNameAndUser : std::wstring();
    }

private:
    // Not owned; the session must outlive this list.
    CKezDbI& m_db;
};

// Collects the ids into a set, so comparisons don't depend on the order in which a row received
// its columns.
std::set<unsigned int> ColumnIds(const CRowFiles& row)
{
    std::set<unsigned int> ids;
    for (std::size_t i = 0; i < row.GetColumnCount(); ++i)
        ids.insert(row.GetColumnIdAt(i));
    return ids;
}

// An embedded server holding
//   /Assets                      folder
//   /Assets/Show                 project
//   /Assets/Show/scene-link.scn  the file of own name "scene.scn" (type 48, 100 bytes, dates,
//                                checksums, one keyword), listed in Show under another name
// and the cache names of the administrator and the keyword.
class RowFilesServerTest : public ::testing::Test
{
protected:
    // The order matters: the server must exist before the session opens, and the login must
    // succeed before objects are added. Each step is an ASSERT because a fatal failure here keeps
    // the test body from running on a half-built tree.
    void SetUp() override
    {
        using namespace std::chrono_literals;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer({"LOCALHOST", "Pool", kPort, kAdminPassword}, error))
            << error.GetText();
        ASSERT_TRUE(m_db.OpenServerAny("Pool", "LOCALHOST", kPort));
        ASSERT_TRUE(m_db.Login("Administrator", kAdminPassword));
        // Narrowed to the width in which rows hold user ids, so that tests can compare it directly
        // with GetOwnerID and GetModifiedByID.
        m_admin = static_cast<unsigned short>(m_db.GetUser().GetID());

        // A null parent puts the folder at the top level; the parent-only test relies on this when
        // it expects the server itself as the parent.
        m_assets = m_db.AddFolder(CUUID(), "Assets");
        m_show = m_db.AddProject(m_assets, "Show");
        ASSERT_FALSE(m_assets.IsNull());
        ASSERT_FALSE(m_show.IsNull());

        // Keywords and complete file records are added through the engine interface, which needs
        // the session number with each call.
        std::shared_ptr<kez::engine::IServerEngine> engine;
        kez::engine::SessionId session = 0;
        ASSERT_TRUE(m_db.GetEngineSession(engine, session));
        ASSERT_TRUE(engine->AddKeyword(session, "Wood", m_keyword, error)) << error.GetText();
        // Each value differs from the default a fresh row has, so a check on the filled row can't
        // pass without the server's answer.
        kez::engine::NewFileRecord scene;
        scene.name = "scene.scn";
        scene.type = kTypeScene;
        scene.size = 100;
        scene.created = 1000;
        scene.modified = 2000;
        scene.checksum = CCRC64(1, 2);
        scene.originalChecksum = kOriginalChecksum;
        // Takes the id that AddKeyword has just written to m_keyword, so the keyword has to be
        // created first.
        scene.keywords = {m_keyword};
        std::vector<CUUID> files;
        ASSERT_TRUE(engine->AddFiles(session, m_show, {scene}, files, error)) << error.GetText();
        // One record in must give one id out; files[0] is read next and would be out of range on
        // an empty result.
        ASSERT_EQ(files.size(), 1u);
        m_scene = files[0];
        // Renames the entry inside Show only. From here the file's own name "scene.scn" and its
        // link name "scene-link.scn" differ, which lets the tests tell which of the two a query
        // used.
        ASSERT_TRUE(m_db.SetName(m_show, m_scene, "scene-link.scn"));

        // Rows refer to names held in this cache instead of storing them. Without these two
        // entries the owner, modifier and keyword checks would find null references although the
        // ids are right.
        m_names.AddUser(kServerIndex, m_admin, L"Administrator");
        m_names.AddKeyword(kServerIndex, static_cast<unsigned short>(m_keyword), L"Wood");
    }

    void TearDown() override {}

    // A file row as a list creates it: a name and type, no size.
    CRowFiles SceneRow() const { return CRowFiles(kServerIndex, m_scene, L"old", kTypeScene, 0, false); }

    // Declared before m_connections, which keeps a reference to it. Members are destroyed in
    // reverse order, so the list is unregistered before the session goes away.
    CKezDbI m_db;
    kez::test::CFakeServerDataNames m_names;
    CFakeServerConnections m_connections{m_db};
    unsigned short m_admin = 0;
    CUUID m_assets;
    CUUID m_show;
    CUUID m_scene;
    // Signed as the engine returns it; the name cache takes the same id as unsigned short, hence
    // the cast in SetUp.
    std::int16_t m_keyword = 0;
    kez::test::TestServerRoot m_root{"naming"};
};

TEST_F(RowFilesServerTest, GetKezDbServerGivesTheSessionOfConnectedIndexesOnly)
{
    struct SCase
    {
        unsigned short serverIndex;
        bool connected;
    };
    // Index 1 must give the fixture's session; 0, 2 and 255 must give null and not some other
    // session.
    for (const SCase& c : std::vector<SCase>{{kServerIndex, true}, {0, false}, {2, false}, {255, false}}) {
        const CRowFiles row(c.serverIndex, m_scene, L"scene", kTypeScene, 0, false);
        EXPECT_EQ(row.GetKezDbServer(), c.connected ? &m_db : nullptr) << c.serverIndex;
    }
    // With no list registered even index 1 resolves to null. The list is put back afterwards so
    // the fixture is torn down in the state it was set up in.
    KezAD::SetServerConnections(nullptr);
    EXPECT_EQ(SceneRow().GetKezDbServer(), nullptr);
    KezAD::SetServerConnections(&m_connections);
}

// Each wanted flag on a file fills its own columns from one enumeration; the expiration date
// (10) comes with every request of a row that lacks it.
TEST_F(RowFilesServerTest, EachWantedFlagFillsItsColumnsOfAFile)
{
    // admin: the id of the logged-in administrator.
    using Check = bool (*)(const CRowFiles&, unsigned short admin);
    // The field added lists just the columns beyond the basic set {1, 2, 3, 5, 10}. The checks are
    // plain function pointers, so their lambdas can't capture, and the administrator's id is
    // passed as an argument instead.
    struct SCase
    {
        const char* name;
        unsigned int wanted;
        std::set<unsigned int> added;
        Check check;
    };
    // Flags for values the constructor already put in the row (size, name, type) and for the
    // expiration date add no column of their own. The owner flag 0x8 adds 11 and 12, so that row
    // must end with {1, 2, 3, 5, 10, 11, 12}.
    const std::vector<SCase> cases = {
        {"size",
         0x1,
         {},
         [](const CRowFiles& r, unsigned short) {
             // The row starts with size 0, so 100 can only have come from the server.
             return r.GetSizeAndType().m_ui64Size == 100 && r.GetSizeAndType().m_usTypeId == kTypeScene;
         }},
        {"name",
         0x2,
         {},
         [](const CRowFiles& r, unsigned short) {
             return r.GetName().GetText() == L"scene-link.scn" && r.GetName().GetUShort() == kTypeScene;
         }},
        {"access rights", 0x4, {17}, [](const CRowFiles& r, unsigned short) { return r.HasAccessRights(); }},
        {"owner",
         0x8,
         {11, 12},
         [](const CRowFiles& r, unsigned short admin) {
             // The id comes from the server, the name from the cache filled in SetUp; a non-null
             // reference shows that the two were joined.
             return r.GetOwnerID() == admin && Referenced(r, CRowFiles::eColOwnerName) != nullptr;
         }},
        {"modified by",
         0x10,
         {7, 8},
         [](const CRowFiles& r, unsigned short admin) {
             return r.GetModifiedByID() == admin && Referenced(r, CRowFiles::eColModifiedByName) != nullptr;
         }},
        {"date created",
         0x20,
         {9},
         [](const CRowFiles& r, unsigned short) { return r.GetDateCreated().GetTime() == 1000; }},
        {"date modified",
         0x40,
         {6},
         [](const CRowFiles& r, unsigned short) { return r.GetDateModified().GetTime() == 2000; }},
        {"checked out by",
         0x80,
         {13, 14},
         [](const CRowFiles& r, unsigned short) { return r.GetCheckedOutByValue() != nullptr; }},
        {"locked by",
         0x100,
         {15, 16},
         [](const CRowFiles& r, unsigned short) { return r.GetLockedByValue() != nullptr; }},
        {"keyword count",
         0x200,
         {18, 19},
         [](const CRowFiles& r, unsigned short) {
             return r.GetColumn<unsigned int>(CRowFiles::eColKeywordCount) == 1;
         }},
        {"folder links", 0x400, {20}, [](const CRowFiles& r, unsigned short) { return r.GetFolderLinkCount() == 1; }},
        {"file links", 0x800, {21}, [](const CRowFiles& r, unsigned short) { return r.HasFileLinks(); }},
        {"references", 0x1000, {22}, [](const CRowFiles& r, unsigned short) { return r.HasReferences(); }},
        {"keywords",
         0x2000,
         {18, 19},
         [](const CRowFiles& r, unsigned short) {
             // The keyword count flag 0x200 and the keywords flag 0x2000 fill the same pair,
             // columns 18 and 19. The list holds pointers into the name cache, so the entry is
             // tested for null before its text is read.
             const CNameReferenceList& keywords = r.GetColumn<CNameReferenceList>(CRowFiles::eColKeywords);
             return keywords.size() == 1 && keywords[0] && *keywords[0]->Get() == L"Wood";
         }},
        {"checksum", 0x4000, {23}, [](const CRowFiles& r, unsigned short) { return r.GetChecksum() == CCRC64(1, 2); }},
        {"expiration date",
         0x8000,
         {},
         [](const CRowFiles& r, unsigned short) { return r.GetExpirationDate().GetTime() == 0; }},
        {"original file checksum",
         0x10000,
         {24},
         [](const CRowFiles& r, unsigned short) {
             return r.GetColumn<CVOFChecksum>(CRowFiles::eColOriginalFileChecksum).ToString(false) == kOriginalChecksum;
         }},
        {"type",
         0x20000,
         {},
         [](const CRowFiles& r, unsigned short) {
             // A type request changes the type column and the type tag inside the name, but leaves
             // the name's text alone.
             return r.GetType() == kTypeScene && r.GetName().GetUShort() == kTypeScene &&
                    r.GetName().GetText() == L"old";
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built with another type, so that only a type request can set the server's.
        CRowFiles row(kServerIndex, m_scene, L"old", c.wanted == 0x20000 ? 7 : kTypeScene, 0, false);
        bool found = false;
        EXPECT_TRUE(row.FillColumns(&m_db, c.wanted, false, &found));
        EXPECT_TRUE(found);
        // Columns 1, 2, 3 and 5 come from the constructor; 4 is absent because the row was built
        // without a type name; 10 is the expiration date that is fetched along.
        std::set<unsigned int> expected{1, 2, 3, 5, 10};
        expected.insert(c.added.begin(), c.added.end());
        EXPECT_EQ(ColumnIds(row), expected);
        EXPECT_TRUE(c.check(row, m_admin));
        // Just the name flag may replace the text. Under each other flag a changed name would mean
        // that the enumeration wrote more than was asked for.
        if (c.wanted != 0x2) {
            EXPECT_EQ(row.GetName().GetText(), L"old");
        }
    }
}

TEST_F(RowFilesServerTest, EveryFlagAtOnceFillsTheWholeFileRow)
{
    CRowFiles row = SceneRow();
    bool found = false;
    // 0x3FFFF sets all eighteen flags from 0x1 to 0x20000 in one request. Column 4 still stays
    // away, since no flag asks for the type name.
    ASSERT_TRUE(row.FillColumns(&m_db, 0x3FFFF, false, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(ColumnIds(row), (std::set<unsigned int>{1,  2,  3,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                      14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}));
    EXPECT_EQ(row.GetName().GetText(), L"scene-link.scn");
    EXPECT_EQ(row.GetSizeAndType().m_ui64Size, 100u);
}

// With onlyMissing, what the row holds is not asked for; a request that stays empty makes no
// server call (an unknown object then still counts as found).
TEST_F(RowFilesServerTest, OnlyMissingSkipsWhatTheRowHolds)
{
    // Cases that expect no server call use eUnknown: a call would set found to false, so found
    // staying true proves that nothing was asked.
    enum EObject
    {
        eScene,
        eUnknown
    };
    struct SCase
    {
        const char* name;
        EObject object;
        unsigned int wanted;
        // Puts values into the row before the request; these are what onlyMissing must respect.
        void (*prepare)(CRowFiles&);
        bool result;
        bool found;
        std::set<unsigned int> columns;
    };
    // Flag 0x400 asks for the folder links, and the expiration date is added to a request when the
    // row lacks it. Both must be held before the request becomes empty.
    const auto withLinksAndExpiration = [](CRowFiles& r) {
        r.AddFolderLinks(5);
        r.AddExpirationDate(CTimeVQZA(77));
    };
    // Each case that holds its wanted columns and the expiration date expects result false with
    // found true: nothing was filled, but nothing was missing on the server either. Keyword count
    // and keyword list count as held only together, so the count alone still leads to a call.
    const std::vector<SCase> cases = {
        {"held folder links and expiration: no call",
         eUnknown,
         0x400,
         withLinksAndExpiration,
         false,
         true,
         {1, 2, 3, 5, 10, 20}},
        {"held folder links, no expiration: asks for it",
         eScene,
         0x400,
         [](CRowFiles& r) { r.AddFolderLinks(5); },
         true,
         true,
         {1, 2, 3, 5, 10, 20}},
        {"size is never asked",
         eUnknown,
         0x1,
         [](CRowFiles& r) { r.AddExpirationDate(CTimeVQZA(77)); },
         false,
         true,
         {1, 2, 3, 5, 10}},
        {"held rights",
         eUnknown,
         0x4,
         [](CRowFiles& r) {
             r.AddAccessRights(99);
             r.AddExpirationDate(CTimeVQZA(77));
         },
         false,
         true,
         {1, 2, 3, 5, 10, 17}},
        {"held keyword pair",
         eUnknown,
         0x2200,
         [](CRowFiles& r) {
             r.AddKeywordCount(4);
             r.SetOrAddKeywords({});
             r.AddExpirationDate(CTimeVQZA(77));
         },
         false,
         true,
         {1, 2, 3, 5, 10, 18, 19}},
        {"keyword count alone still asks",
         eScene,
         0x200,
         [](CRowFiles& r) {
             r.AddKeywordCount(4);
             r.AddExpirationDate(CTimeVQZA(77));
         },
         true,
         true,
         {1, 2, 3, 5, 10, 18, 19}},
        {"a missing column is asked",
         eScene,
         0x40,
         [](CRowFiles& r) { r.AddExpirationDate(CTimeVQZA(77)); },
         true,
         true,
         {1, 2, 3, 5, 6, 10}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRowFiles row(kServerIndex, c.object == eScene ? m_scene : UnknownId(), L"old", kTypeScene, 0, false);
        c.prepare(row);
        // Starts as the opposite of what is expected, so the value checked below must have been
        // written by FillColumns.
        bool found = false;
        EXPECT_EQ(row.FillColumns(&m_db, c.wanted, true, &found), c.result);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(ColumnIds(row), c.columns);
    }
}

TEST_F(RowFilesServerTest, HeldValuesStayWithOnlyMissingAndAreReplacedWithout)
{
    // 0x44 joins the rights flag 0x4 and the modified date flag 0x40. The row holds 99 and 5 for
    // them: with onlyMissing both stay, without it the date becomes the stored 2000 and the rights
    // something other than 99.
    for (const bool onlyMissing : {true, false}) {
        CRowFiles row = SceneRow();
        row.AddAccessRights(99);
        row.AddDateModified(CTimeVQZA(5));
        row.FillColumns(&m_db, 0x44, onlyMissing, nullptr);
        EXPECT_EQ(row.GetAccessRights() == 99, onlyMissing);
        EXPECT_EQ(row.GetDateModified().GetTime(), onlyMissing ? 5 : 2000);
        EXPECT_EQ(row.GetExpirationDate().GetTime(), 0);
        // A missing date also reads as 0, so presence is tested separately to show that the
        // server's 0 was really stored.
        EXPECT_TRUE(row.HasColumn(CRowFiles::eColExpirationDate));
    }
}

// The name of a row listed in a folder is the link's name and needs no enumeration; without
// the folder the enumeration gives the name its first folder lists it under.
TEST_F(RowFilesServerTest, NameComesFromTheFolderLinkWhenTheRowKnowsItsFolder)
{
    struct SCase
    {
        const char* name;
        bool withFolder;
        bool onlyMissing;
        const wchar_t* expected;
    };
    for (const SCase& c : std::vector<SCase>{{"link name", true, true, L"scene-link.scn"},
                                             {"link name, all", true, false, L"scene-link.scn"},
                                             {"enumerated name", false, true, L"scene-link.scn"}}) {
        SCOPED_TRACE(c.name);
        CRowFiles row = SceneRow();
        // The expiration date is held, so with onlyMissing the name is the one thing left to get.
        row.AddExpirationDate(CTimeVQZA(77));
        // Knowing the folder lets the row ask for the name of its link there. The row without a
        // folder must reach the same text through the enumeration.
        if (c.withFolder)
            row.AddFolderUUID(m_show);
        EXPECT_TRUE(row.FillColumns(&m_db, 0x2, c.onlyMissing, nullptr));
        EXPECT_EQ(row.GetName().GetText(), c.expected);
        EXPECT_EQ(row.GetName().GetUShort(), kTypeScene);
    }
}

TEST_F(RowFilesServerTest, NameThatNoLinkGivesIsAskedFromTheEnumeration)
{
    // The folder does not list the object: the link gives no name, so the enumeration is
    // asked, and it does not know the object either.
    CRowFiles row(kServerIndex, UnknownId(), L"old", kTypeScene, 0, false);
    // Keeps the expiration date out of the request, so the enumeration can have been asked for no
    // reason but the name.
    row.AddExpirationDate(CTimeVQZA(77));
    row.AddFolderUUID(m_show);
    // Set to true first, because the expected outcome is that the failed enumeration resets it.
    bool found = true;
    EXPECT_FALSE(row.FillColumns(&m_db, 0x2, true, &found));
    EXPECT_FALSE(found);
    EXPECT_EQ(row.GetName().GetText(), L"old");
}

TEST_F(RowFilesServerTest, RowOfTypeZeroAlwaysAsksForTheType)
{
    // Type 0 means the row doesn't know its type. The mask 0x40 asks just for the modified date,
    // yet type 48 must arrive too, both in its column and as the tag of the name.
    CRowFiles row(kServerIndex, m_scene, L"scene", 0, 0, false);
    EXPECT_TRUE(row.FillColumns(&m_db, 0x40, false, nullptr));
    EXPECT_EQ(row.GetType(), kTypeScene);
    EXPECT_EQ(row.GetName().GetUShort(), kTypeScene);
    EXPECT_EQ(row.GetDateModified().GetTime(), 2000);
}

TEST_F(RowFilesServerTest, ObjectTheServerDoesNotDeliverIsNotFoundAndKeepsItsColumns)
{
    struct SCase
    {
        const char* name;
        bool withSession;
        unsigned short type;
    };
    // File types go through the enumeration and container types through direct queries, so each
    // failure is tried on both paths, with a session that doesn't know the id and with no session
    // at all.
    for (const SCase& c : std::vector<SCase>{{"unknown file", true, kTypeScene},
                                             {"unknown container", true, CRowFiles::kTypeFolder},
                                             {"no session, file", false, kTypeScene},
                                             {"no session, container", false, CRowFiles::kTypeProject}}) {
        SCOPED_TRACE(c.name);
        CRowFiles row(kServerIndex, UnknownId(), L"old", c.type, 3, false);
        row.AddAccessRights(4);
        // Taken after the rights were added. The later comparison shows that a failed request
        // removes nothing and adds nothing, not even the expiration column.
        const std::set<unsigned int> before = ColumnIds(row);
        bool found = true;
        // 0x20006 asks for type, name and rights. The name and rights are values the row already
        // holds, and they must survive the failure although onlyMissing is false.
        EXPECT_FALSE(row.FillColumns(c.withSession ? &m_db : nullptr, 0x20006, false, &found));
        EXPECT_FALSE(found);
        EXPECT_EQ(ColumnIds(row), before);
        EXPECT_EQ(row.GetName().GetText(), L"old");
        EXPECT_EQ(row.GetAccessRights(), 4);
    }
}

TEST_F(RowFilesServerTest, ContainerIsAskedDirectlyPerWantedGroup)
{
    for (const CUUID* uuid : {&m_assets, &m_show}) {
        // Compares addresses: the loop runs over pointers to the two fixture members, so identity
        // tells the folder from the project.
        const bool isFolder = uuid == &m_assets;
        // Built with the wrong type and name: only the direct queries can correct them.
        CRowFiles row(kServerIndex, *uuid, L"old", isFolder ? CRowFiles::kTypeFolder : CRowFiles::kTypeProject, 0,
                      false);
        bool found = false;
        EXPECT_TRUE(row.FillColumns(&m_db, 0x3FFFF, false, &found));
        EXPECT_TRUE(found);
        EXPECT_EQ(row.GetName().GetText(), isFolder ? L"Assets" : L"Show");
        EXPECT_EQ(row.GetType(), isFolder ? CRowFiles::kTypeFolder : CRowFiles::kTypeProject);
        EXPECT_EQ(row.GetOwnerID(), m_admin);
        EXPECT_NE(Referenced(row, CRowFiles::eColOwnerName), nullptr);
        // The server sets this date when the folder or project is created, so a test can't know
        // its exact value.
        EXPECT_GT(row.GetDateCreated().GetTime(), 0);
        // Groups without a direct query stay away; the size keeps what the row had.
        EXPECT_EQ(ColumnIds(row), (std::set<unsigned int>{1, 2, 3, 5, 9, 10, 11, 12, 17}));
        EXPECT_EQ(row.GetSizeAndType().m_ui64Size, 0u);
    }
}

TEST_F(RowFilesServerTest, ContainerColumnsHoldTheValuesTheServerKeeps)
{
    // Gives the project values of its own, so the checks can tell a value read from the server
    // from a default.
    ASSERT_TRUE(m_db.SetAccessRights(m_show, 0x0123));
    ASSERT_TRUE(m_db.SetDate(m_show, 5000, CVDBConstants::eFileDateCreated));
    ASSERT_TRUE(m_db.SetDate(m_show, 9000, CVDBConstants::eFileDateExpiration));
    struct SCase
    {
        const char* name;
        unsigned int wanted;
        std::set<unsigned int> columns;
    };
    // 0x28028 is type 0x20000, expiration 0x8000, created 0x20 and owner 0x8. Unlike a file row, a
    // container gets the expiration date just when its flag is set, so the case with rights alone
    // must not show column 10.
    for (const SCase& c : std::vector<SCase>{{"every column", 0x3FFFF, {1, 2, 3, 5, 9, 10, 11, 12, 17}},
                                             {"rights alone", 0x4, {1, 2, 3, 5, 17}},
                                             {"dates, owner and type", 0x28028, {1, 2, 3, 5, 9, 10, 11, 12}}}) {
        SCOPED_TRACE(c.name);
        // Show is a project, but the row claims to be a folder. The claim is corrected when the
        // type is requested and stays when only the rights are.
        CRowFiles row(kServerIndex, m_show, L"old", CRowFiles::kTypeFolder, 0, false);
        bool found = false;
        EXPECT_TRUE(row.FillColumns(&m_db, c.wanted, false, &found));
        EXPECT_TRUE(found);
        EXPECT_EQ(ColumnIds(row), c.columns);
        if (c.columns.contains(CRowFiles::eColAccessRights)) {
            EXPECT_EQ(row.GetAccessRights(), 0x0123);
        }
        // Both cases that ask for the created date also ask for expiration, owner and type, so
        // this column stands for the whole group.
        if (c.columns.contains(CRowFiles::eColDateCreated)) {
            EXPECT_EQ(row.GetDateCreated().GetTime(), 5000);
            EXPECT_EQ(row.GetExpirationDate().GetTime(), 9000);
            EXPECT_EQ(row.GetOwnerID(), m_admin);
            EXPECT_EQ(row.GetType(), CRowFiles::kTypeProject);
        } else {
            EXPECT_EQ(row.GetType(), CRowFiles::kTypeFolder);
        }
    }
}

TEST_F(RowFilesServerTest, ContainerWithOnlyMissingAsksNothingItHolds)
{
    struct SCase
    {
        const char* name;
        unsigned int wanted;
        bool onlyMissing;
        const wchar_t* expectedName;
        // Zero stands for "no longer 99": the folder's actual rights are not fixed by the test,
        // just that the held value was replaced.
        unsigned short expectedRights;
    };
    // A held name or right is passed over with onlyMissing and replaced without it. Folder links
    // have no direct query, so asking for them alone changes nothing in either mode.
    for (const SCase& c : std::vector<SCase>{{"folder links alone: nothing to ask", 0x400, false, L"old", 99},
                                             {"name skipped with onlyMissing", 0x2, true, L"old", 99},
                                             {"held rights skipped", 0x4, true, L"old", 99},
                                             {"name and rights without onlyMissing", 0x6, false, L"Assets", 0}}) {
        SCOPED_TRACE(c.name);
        CRowFiles row(kServerIndex, m_assets, L"old", CRowFiles::kTypeFolder, 0, false);
        row.AddAccessRights(99);
        bool found = false;
        // A container reports success even when there was nothing to ask, while a file row returns
        // false for an empty request.
        EXPECT_TRUE(row.FillColumns(&m_db, c.wanted, c.onlyMissing, &found));
        EXPECT_TRUE(found);
        EXPECT_EQ(row.GetName().GetText(), c.expectedName);
        if (c.expectedRights != 0) {
            EXPECT_EQ(row.GetAccessRights(), c.expectedRights);
        } else {
            EXPECT_NE(row.GetAccessRights(), 99);
        }
    }
    // No query at all: also an unknown container counts as found.
    CRowFiles unknown(kServerIndex, UnknownId(), L"old", CRowFiles::kTypeFolder, 0, false);
    bool found = false;
    EXPECT_TRUE(unknown.FillColumns(&m_db, 0x400, false, &found));
    EXPECT_TRUE(found);
}

TEST_F(RowFilesServerTest, FolderLinksListTheFoldersOfTheObject)
{
    struct SCase
    {
        const char* name;
        CRowFiles::SFolderLinksOptions options;
        std::size_t rows;
    };
    // The scene is listed in one folder, so a query gives one row or none. The name filter is
    // compared with the link name, exactly and with regard to case, so neither the file's own name
    // nor "Scene-Link.scn" matches.
    const std::vector<SCase> cases = {
        {"all", {}, 1},
        {"first only", {true, L"", false}, 1},
        {"matching link name", {false, L"scene-link.scn", false}, 1},
        {"own name is no link name", {false, L"scene.scn", false}, 0},
        {"link name differs in case", {false, L"Scene-Link.scn", false}, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A leftover row is in the vector on purpose: the result must replace the contents, or the
        // size would be one too high.
        std::vector<CRowFiles> out{SceneRow()};
        EXPECT_EQ(CRowFiles::GetFolderLinks(kServerIndex, m_scene, out, c.options), c.rows);
        // Fatal, because the first element is read below.
        ASSERT_EQ(out.size(), c.rows);
        if (c.rows == 0)
            continue;
        const CRowFiles& link = out[0];
        EXPECT_EQ(link.GetServerIndex(), kServerIndex);
        EXPECT_EQ(link.GetUUID(), m_show);
        EXPECT_EQ(link.GetName().GetText(), L"Show");
        EXPECT_EQ(link.GetType(), CRowFiles::kTypeProject);
        EXPECT_EQ(link.GetSizeAndType().m_ui64Size, 1u); // the project's one child
        EXPECT_FALSE(link.HasTypeName());
    }
}

TEST_F(RowFilesServerTest, ParentOnlyGivesTheParentOrTheServerAtTheTop)
{
    struct SCase
    {
        const char* name;
        const CUUID* object;
        CUUID expectedUuid;
        std::wstring expectedName;
        unsigned short expectedType;
    };
    // Walks one level up from each object. Above the top-level folder there is no container, so
    // the row carries a null id, the server's name and user text, and the project type.
    const std::vector<SCase> cases = {
        {"file in a project", &m_scene, m_show, L"Show", CRowFiles::kTypeProject},
        {"project in a folder", &m_show, m_assets, L"Assets", CRowFiles::kTypeFolder},
        {"folder at the top", &m_assets, CUUID(), kNameAndUser, CRowFiles::kTypeProject},
    };
    CRowFiles::SFolderLinksOptions options;
    options.parentOnly = true;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CRowFiles> out;
        ASSERT_EQ(CRowFiles::GetFolderLinks(kServerIndex, *c.object, out, options), 1u);
        EXPECT_EQ(out[0].GetUUID(), c.expectedUuid);
        EXPECT_EQ(out[0].GetName().GetText(), c.expectedName);
        EXPECT_EQ(out[0].GetType(), c.expectedType);
        // Parent rows carry size 0, while the rows of the full folder list carry the number of
        // children.
        EXPECT_EQ(out[0].GetSizeAndType().m_ui64Size, 0u);
        EXPECT_FALSE(out[0].HasTypeName());
    }
}

TEST_F(RowFilesServerTest, FolderLinksGiveNothingWithoutServerOrObject)
{
    struct SCase
    {
        const char* name;
        unsigned short serverIndex;
        bool unknownObject;
        bool parentOnly;
    };
    // The first three cases fail because the index has no session, the last two because the server
    // doesn't know the object. The parent query is a path of its own and is therefore tried with
    // both kinds of failure.
    const std::vector<SCase> cases = {
        {"server index 0", 0, false, false},
        {"server not connected", 2, false, false},
        {"server 255", 255, false, true},
        {"unknown object", kServerIndex, true, false},
        {"unknown object, parent", kServerIndex, true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRowFiles::SFolderLinksOptions options;
        options.parentOnly = c.parentOnly;
        // A stale error of an earlier call must not count against the parent query.
        m_db.GetName(UnknownId());
        // The output must be emptied on the failing paths too, so that a caller never sees rows of
        // an earlier query.
        std::vector<CRowFiles> out{SceneRow()};
        EXPECT_EQ(CRowFiles::GetFolderLinks(c.serverIndex, c.unknownObject ? UnknownId() : m_scene, out, options), 0u);
        EXPECT_TRUE(out.empty());
    }
}

} // namespace
