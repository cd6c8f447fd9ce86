#include "FilePoolFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using kez::test::FilePoolFixture;

namespace {

const CUUID kMissing("0BADF00D-0000-4000-8000000000000001");

struct SSeen
{
    std::string path;
    CUUID uuid;
    std::string name;
    std::uint16_t type = 0;
    std::uint32_t mask = 0;
};

bool Collect(const char* path, const VDBFD* record, void* userData)
{
    auto* seen = static_cast<std::vector<SSeen>*>(userData);
    seen->push_back({path ? path : "", record->uuid, record->name, record->type, record->mask});
    return true;
}

std::set<std::string> Names(const std::vector<SSeen>& seen)
{
    std::set<std::string> names;
    for (const SSeen& s : seen)
        names.insert(s.name);
    return names;
}

} // namespace

class FilePoolSessionTest : public FilePoolFixture
{
};

TEST_F(FilePoolSessionTest, TypesNamesAndPaths)
{
    struct SCase
    {
        const char* what;
        CUUID uuid;
        std::uint16_t typeEx;
        unsigned type;
        std::string name;
        std::string path;
        CUUID parent;
    };
    const std::vector<SCase> cases = {
        {"folder", m_assets, 1, 1, "Assets", "/Assets", CUUID()},
        {"project", m_show, 2, 2, "Show", "/Assets/Show", m_assets},
        {"file", m_image, kTypeImage, 1, "wood.png", "/Assets/Show/wood.png", m_show},
        {"no object", kMissing, 0, 0, "", "", CUUID()},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_db.ClearLastError();
        EXPECT_EQ(m_db.GetTypeEx(c.uuid), c.typeEx);
        EXPECT_EQ(m_db.GetType(c.uuid), c.type);
        EXPECT_EQ(m_db.GetName(c.uuid), c.name);
        EXPECT_EQ(m_db.GetPathName(c.uuid, false), c.path);
        EXPECT_EQ(m_db.GetParentFolder(c.uuid, true), c.parent);
        // A null parent is told from a failure by the last error.
        EXPECT_EQ(m_db.GetLastError() != 0, c.typeEx == 0) << Describe(m_db);
    }
    EXPECT_EQ(m_db.GetName(m_show, m_image), "wood.png");
    EXPECT_EQ(m_db.GetName(m_assets, m_image), "");
}

TEST_F(FilePoolSessionTest, LookUpByNameAndPath)
{
    struct SCase
    {
        const char* what;
        std::function<CUUID()> call;
        CUUID expected;
    };
    CUUID out;
    const std::vector<SCase> cases = {
        {"child container", [&] { return m_db.GetUuid(m_assets, "Show", 3, &out); }, m_show},
        {"child of any type", [&] { return m_db.GetUuid(m_show, "wood.png", -1, nullptr); }, m_image},
        {"child of its file type", [&] { return m_db.GetUuid(m_show, "wood.png", kTypeImage, nullptr); }, m_image},
        {"child of another type", [&] { return m_db.GetUuid(m_show, "wood.png", kTypeScene, nullptr); }, CUUID()},
        {"file is no container", [&] { return m_db.GetUuid(m_show, "wood.png", 3, nullptr); }, CUUID()},
        {"top-level child", [&] { return m_db.GetUuid(CUUID(), "Empty", 3, nullptr); }, m_empty},
        {"path of a file", [&] { return m_db.GetUuidFast("/Assets/Show/scene.scn", 7); }, m_scene},
        {"path with trailing slash", [&] { return m_db.GetUuidFolder("/Assets/Show/"); }, m_show},
        {"file path as folder", [&] { return m_db.GetUuidFolder("/Assets/Show/scene.scn"); }, CUUID()},
        {"missing path", [&] { return m_db.GetUuidFast("/Assets/None", -1); }, CUUID()},
        {"relative path", [&] { return m_db.GetUuidFast("Assets", -1); }, CUUID()},
        {"null path", [&] { return m_db.GetUuidFast(nullptr, -1); }, CUUID()},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.expected);
    }
    EXPECT_EQ(out, m_show);
}

TEST_F(FilePoolSessionTest, SizesDatesRightsAndCounts)
{
    EXPECT_EQ(m_db.GetFileSize(m_scene), 100u);
    EXPECT_EQ(m_db.GetFileSize(m_show), 2u); // a container's size counts its children
    EXPECT_EQ(m_db.GetDate(m_scene, CVDBConstants::eFileDateCreated), 1000);
    EXPECT_EQ(m_db.GetDate(m_scene, CVDBConstants::eFileDateModified), 2000);
    EXPECT_EQ(m_db.GetDate(m_scene, CVDBConstants::eFileDateExpiration), 0);
    m_db.ClearLastError();
    EXPECT_EQ(m_db.GetDate(m_scene, static_cast<CVDBConstants::eFileDate>(2)), 0);
    EXPECT_NE(m_db.GetLastError(), 0);
    EXPECT_NE(m_db.GetAccessRights(m_assets), 0);
    EXPECT_EQ(m_db.GetFileCount(m_show), 2);
    EXPECT_EQ(m_db.GetFileCount(m_show, kTypeImage), 1);
    EXPECT_EQ(m_db.GetFileCount(m_empty), 0);
    EXPECT_TRUE(m_db.ExistSubFolderProject(CUUID(), -1));
    EXPECT_TRUE(m_db.ExistSubFolderProject(m_assets, -1));
    EXPECT_FALSE(m_db.ExistSubFolderProject(m_show, -1));
}

// Each failing call answers its failure value and leaves a last error.
TEST_F(FilePoolSessionTest, FailuresAnswerTheirValuesWithALastError)
{
    CKezDbI closed;
    CUUID missing = kMissing;
    struct SCase
    {
        const char* what;
        CKezDbI* session;
        std::function<bool()> failedAsItShould;
    };
    const std::vector<SCase> cases = {
        {"type of nothing", &m_db, [&] { return m_db.GetTypeEx(kMissing) == 0; }},
        {"name of the top level", &m_db, [&] { return m_db.GetName(CUUID()).empty(); }},
        {"parent of nothing", &m_db, [&] { return m_db.GetParentFolder(kMissing, true).IsNull(); }},
        {"size of nothing", &m_db, [&] { return m_db.GetFileSize(kMissing) == 0; }},
        {"rights of nothing", &m_db, [&] { return m_db.GetAccessRights(kMissing) == 0; }},
        {"date of nothing", &m_db, [&] { return m_db.GetDate(kMissing, CVDBConstants::eFileDateCreated) == 0; }},
        {"folder with a slash", &m_db, [&] { return m_db.AddFolder(m_assets, "a/b").IsNull(); }},
        {"project without a name", &m_db, [&] { return m_db.AddProject(m_assets, "").IsNull(); }},
        {"folder in nothing", &m_db, [&] { return m_db.AddFolder(kMissing, "x").IsNull(); }},
        {"rename to nothing", &m_db, [&] { return !m_db.SetName(missing, nullptr); }},
        {"rename nothing", &m_db, [&] { return !m_db.SetName(missing, "x"); }},
        {"delete the top level", &m_db, [&] { return m_db.DeleteFileW(CUUID(), nullptr, 0) == 0; }},
        {"delete nothing", &m_db, [&] { return m_db.DeleteFileW(kMissing, nullptr, 0) == 0; }},
        {"delete a missing path", &m_db, [&] { return m_db.DeleteFileW("/Assets/None", 0) == 0; }},
        {"delete the root path", &m_db, [&] { return m_db.DeleteFileW("/", 0) == 0; }},
        {"kill nothing", &m_db, [&] { return m_db.KillFile(CUUID()) != 0; }},
        {"21 keywords", &m_db, [&] { return !m_db.SetKeywords(m_image, std::vector<int>(21, m_keyword)); }},
        {"keyword id out of range", &m_db, [&] { return !m_db.SetKeywords(m_image, {0x10000}); }},
        {"enumeration without callback", &m_db,
         [&] { return m_db.EnumTree(m_show, CKezDbI::EnumTreeCallback(nullptr), nullptr, 6) == -1; }},
        {"root on a file", &m_db, [&] { return !m_db.SetRoot(m_image); }},
        {"root on a missing path", &m_db, [&] { return !m_db.SetRoot("/Assets/None"); }},
        {"closed session: type", &closed, [&] { return closed.GetTypeEx(m_show) == 0; }},
        {"closed session: enumeration", &closed,
         [&] { return closed.EnumTree(m_show, &Collect, nullptr, 6, 0, 0, nullptr) == -1; }},
        {"closed session: folder", &closed, [&] { return closed.AddFolder(CUUID(), "x").IsNull(); }},
        {"closed session: count", &closed, [&] { return closed.GetFileCount(m_show) < 0; }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.session->ClearLastError();
        EXPECT_TRUE(c.failedAsItShould());
        EXPECT_NE(c.session->GetLastError(), 0);
    }
    EXPECT_EQ(closed.GetLastError(), 54);
}

TEST_F(FilePoolSessionTest, RenameOwnNameAndLinkName)
{
    CUUID image = m_image;
    EXPECT_TRUE(m_db.SetName(m_show, image, "oak.png")) << Describe(m_db);
    EXPECT_EQ(m_db.GetName(m_show, m_image), "oak.png");
    EXPECT_EQ(m_db.GetUuid(m_show, "oak.png", -1, nullptr), m_image);
    CUUID show = m_show;
    EXPECT_TRUE(m_db.SetName(show, "Show 2")) << Describe(m_db);
    EXPECT_EQ(m_db.GetPathName(m_show, false), "/Assets/Show 2");
    m_db.ClearLastError();
    EXPECT_FALSE(m_db.SetName(show, "a/b"));
    EXPECT_NE(m_db.GetLastError(), 0);
    EXPECT_EQ(m_db.GetName(m_show), "Show 2");
}

TEST_F(FilePoolSessionTest, EnumTreeBelowAFolderBySelectorDepthAndPattern)
{
    struct SCase
    {
        const char* what;
        CUUID parent;
        int selector;
        int depth;
        const char* pattern;
        std::set<std::string> names;
    };
    const std::vector<SCase> cases = {
        {"top level children", CUUID(), 0, 0, nullptr, {"Assets", "Empty", "data"}},
        {"children", m_assets, 0, 0, nullptr, {"Show"}},
        {"whole subtree", m_assets, 0, -1, nullptr, {"Show", "scene.scn", "wood.png"}},
        {"containers", CUUID(), 3, -1, nullptr, {"Assets", "Show", "Empty", "data"}},
        {"folders", CUUID(), 1, -1, nullptr, {"Assets", "Empty"}},
        {"projects", CUUID(), 2, -1, nullptr, {"Show", "data"}},
        {"files", m_assets, 4, -1, nullptr, {"scene.scn", "wood.png"}},
        {"files of a type", m_assets, kTypeImage, -1, nullptr, {"wood.png"}},
        {"pattern", m_assets, 0, -1, "*.PNG", {"wood.png"}},
        {"pattern without match", m_assets, 0, -1, "x?z", {}},
        {"empty folder", m_empty, 0, -1, nullptr, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SSeen> seen;
        const int count = m_db.EnumTree(c.parent, &Collect, &seen, 0x400046, c.selector, c.depth, c.pattern);
        EXPECT_EQ(count, static_cast<int>(seen.size())) << Describe(m_db);
        EXPECT_EQ(Names(seen), c.names);
    }

    std::vector<SSeen> files;
    EXPECT_EQ(m_db.EnumTree(m_assets, &Collect, &files, 0x4, 4, -1, nullptr), 2);
    for (const SSeen& s : files) {
        EXPECT_EQ(s.path, "/Assets/Show");
        // The name comes only when asked; UUID and type as asked.
        EXPECT_TRUE(s.name.empty());
        EXPECT_EQ(s.mask, VDBFD::ePresentUuid | VDBFD::ePresentType);
    }
}

TEST_F(FilePoolSessionTest, EnumTreeStopsWhenTheCallbackSaysSo)
{
    int calls = 0;
    const CKezDbI::EnumTreeFunction stopAtOnce = [&](const char*, const VDBFD*, void*) {
        ++calls;
        return false;
    };
    EXPECT_EQ(m_db.EnumTree(m_assets, stopAtOnce, nullptr, 0x400046, 0, -1, nullptr), 1);
    EXPECT_EQ(calls, 1);
}

TEST_F(FilePoolSessionTest, EnumTreeOfListedObjectsFillsWhatIsAsked)
{
    VDBFD got;
    const CKezDbI::EnumTreeFunction keep = [&](const char*, const VDBFD* record, void*) {
        got = *record;
        return true;
    };
    EXPECT_EQ(m_db.EnumTree(std::vector<CUUID>{m_scene}, keep, nullptr, 0x4000C6), 1) << Describe(m_db);
    EXPECT_EQ(got.uuid, m_scene);
    EXPECT_EQ(got.name, "scene.scn");
    EXPECT_EQ(got.type, kTypeScene);
    EXPECT_EQ(got.size, 100u);
    EXPECT_EQ(got.checksum, CCRC64(1, 2));
    EXPECT_TRUE(got.Has(VDBFD::ePresentChecksum | VDBFD::ePresentSize | VDBFD::ePresentName));

    std::vector<SSeen> seen;
    EXPECT_EQ(m_db.EnumTree(std::vector<CUUID>{kMissing}, &Collect, &seen, 6), 0);
    EXPECT_EQ(m_db.EnumTree(std::vector<CUUID>{m_scene, kMissing, m_image}, &Collect, &seen, 6), 2);
    EXPECT_EQ(m_db.EnumTree(std::vector<CUUID>{}, &Collect, &seen, 6), 0);
}

TEST_F(FilePoolSessionTest, KeywordsAreSetExactlyAndEnumerated)
{
    std::vector<SSeen> seen;
    EXPECT_EQ(m_db.EnumTree(m_keyword, &Collect, &seen, 6), 1) << Describe(m_db);
    EXPECT_EQ(Names(seen), std::set<std::string>{"wood.png"});

    EXPECT_TRUE(m_db.SetKeywords(m_scene, {m_keyword})) << Describe(m_db);
    EXPECT_TRUE(m_db.SetKeywords(m_image, {})) << Describe(m_db);
    VDBFD got;
    const CKezDbI::EnumTreeFunction keep = [&](const char*, const VDBFD* record, void*) {
        got = *record;
        return true;
    };
    EXPECT_EQ(m_db.EnumTree(std::vector<CUUID>{m_scene}, keep, nullptr, 0x100), 1);
    EXPECT_EQ(got.GetKeywordIds(), std::vector<std::uint16_t>{static_cast<std::uint16_t>(m_keyword)});
    seen.clear();
    EXPECT_EQ(m_db.EnumTree(m_keyword, &Collect, &seen, 6), 1);
    EXPECT_EQ(Names(seen), std::set<std::string>{"scene.scn"});
}

// The root is the session's own and moves no path.
TEST_F(FilePoolSessionTest, RootIsPerSessionAndRebasesNothing)
{
    CKezDbI other;
    ASSERT_TRUE(other.openServer(&m_db));
    EXPECT_TRUE(m_db.GetRoot().IsNull());
    EXPECT_TRUE(m_db.SetRoot("/Assets/Show/")) << Describe(m_db);
    EXPECT_EQ(m_db.GetRoot(), m_show);
    EXPECT_TRUE(other.GetRoot().IsNull());
    EXPECT_EQ(m_db.GetPathName(m_image, false), "/Assets/Show/wood.png");
    EXPECT_EQ(m_db.GetUuidFast("/Empty", 3), m_empty);
    EXPECT_TRUE(m_db.SetRoot(m_assets));
    EXPECT_EQ(m_db.GetRoot(), m_assets);
    EXPECT_FALSE(m_db.SetRoot(m_image));
    EXPECT_EQ(m_db.GetRoot(), m_assets);
    EXPECT_TRUE(m_db.SetRoot(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(m_db.GetRoot().IsNull());
    EXPECT_TRUE(m_db.SetRoot(m_show));
    EXPECT_TRUE(m_db.SetRoot(CUUID()));
    EXPECT_TRUE(m_db.GetRoot().IsNull());
}

TEST_F(FilePoolSessionTest, DeleteFromAFolderByPathAndKill)
{
    EXPECT_NE(m_db.DeleteFileW(m_image, m_show, 0), 0) << Describe(m_db);
    EXPECT_EQ(m_db.GetTypeEx(m_image), 0);
    EXPECT_NE(m_db.DeleteFileW("/Assets/Show/scene.scn", 0), 0) << Describe(m_db);
    EXPECT_EQ(m_db.GetTypeEx(m_scene), 0);
    EXPECT_EQ(m_db.GetFileCount(m_show), 0);
    EXPECT_NE(m_db.DeleteFileW(m_assets, nullptr, 0), 0) << Describe(m_db);
    EXPECT_EQ(m_db.GetTypeEx(m_show), 0); // with everything below it
    EXPECT_EQ(m_db.KillFile(m_empty), 0) << Describe(m_db);
    EXPECT_EQ(m_db.GetTypeEx(m_empty), 0);
    std::vector<SSeen> seen;
    const int count = m_db.EnumTree(CUUID(), &Collect, &seen, 6, 0, -1, nullptr);
    EXPECT_EQ(count, static_cast<int>(seen.size()));
    EXPECT_EQ(Names(seen), std::set<std::string>{"data"});
}
