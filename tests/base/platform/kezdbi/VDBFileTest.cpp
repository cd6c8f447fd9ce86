/*
 * Checks what a CVDBFile tells about an object, both one it has opened and one named by its uuid
 * in the call. One object serves several files in turn, as a new Open replaces the one before.
 * Failures are looked for in the file object's own last error, which works even without a session.
 */
#include "base/platform/kezdbi/VDBFile.h"
#include "FilePoolFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kez::test::FilePoolFixture;

namespace {

const CUUID kMissing("0BADF00D-0000-4000-8000000000000002");

struct SLink
{
    std::string path;
    CUUID uuid;
    std::string name;
    std::uint16_t type = 0;
    std::uint64_t size = 0;
};

// userData must point to a vector of SLink. The fields are copied, so the test can look at them
// after the enumeration, and a null path is stored as empty text. Returning true lets the
// enumeration go on.
bool CollectLink(const char* path, const VDBFD* record, void* userData)
{
    static_cast<std::vector<SLink>*>(userData)->push_back(
        {path ? path : "", record->uuid, record->name, record->type, record->size});
    return true;
}

} // namespace

class VDBFileTest : public FilePoolFixture
{
};

TEST_F(VDBFileTest, OpenTellsWhatTheObjectIs)
{
    CVDBFile file(&m_db);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetName(), "");
    ASSERT_EQ(file.Open(m_scene, CVDBFile::eOpenRead, -1, nullptr, 0), 0) << Describe(m_db);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.IsReadable());
    EXPECT_EQ(file.GetName(), "scene.scn");
    // With a folder given, the name is that of the link in this folder. m_assets does not list the
    // scene directly, so the answer is empty.
    EXPECT_EQ(file.GetName(m_show), "scene.scn");
    EXPECT_EQ(file.GetName(m_assets), "");
    EXPECT_EQ(file.GetType(), kTypeScene);
    EXPECT_EQ(file.GetFileSize(), 100u);
    EXPECT_EQ(file.GetOwner(), m_db.GetUser().GetID());

    // Opening another object closes the first.
    ASSERT_EQ(file.Open(m_image), 0);
    EXPECT_EQ(file.GetName(), "wood.png");
    // Close with a uuid works only for the object that is open. The wrong one is refused and
    // leaves the file open, as the successful close after it shows.
    EXPECT_NE(file.Close(m_scene, false), 0);
    EXPECT_EQ(file.Close(m_image, false), 0);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetType(), 0);
    EXPECT_NE(file.Close(nullptr, false), 0);
}

TEST_F(VDBFileTest, FailedOpenLeavesTheLocalError)
{
    CKezDbI closed;
    struct SCase
    {
        const char* what;
        const CKezDbI* session;
        CUUID uuid;
        int code;
    };
    // The last two cases have no working session to hold an error, so the code must be kept in the
    // file object as well as returned.
    const std::vector<SCase> cases = {
        {"gone", &m_db, kMissing, -32717},
        {"top level", &m_db, CUUID(), -32765},
        {"session not open", &closed, m_scene, 54},
        {"no session", nullptr, m_scene, -32757},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CVDBFile file(c.session);
        EXPECT_EQ(file.Open(c.uuid, 4096, -1, nullptr, 0), c.code);
        EXPECT_EQ(file.GetLastError(), c.code);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_FALSE(file.IsReadable());
    }
}

TEST_F(VDBFileTest, OwnerOfAContainerWithoutOpening)
{
    CVDBFile file(&m_db);
    EXPECT_EQ(file.GetOwner(m_show), m_db.GetUser().GetID());
    // 0 means that no owner could be found, and the reason is left in the session.
    EXPECT_EQ(file.GetOwner(kMissing), 0);
    EXPECT_NE(m_db.GetLastError(), 0);
}

TEST_F(VDBFileTest, EnumFolderLinksReportsEachFolderWithItsPathOnRequest)
{
    CVDBFile file(&m_db);
    struct SCase
    {
        const char* what;
        std::uint32_t request;
        std::string path;
    };
    // Both masks deliver the same folder record and differ only in the path: the first gives the
    // path of the folder that contains Show, the second that of Show itself.
    const std::vector<SCase> cases = {
        {"record of the folder", 0x400046, "/Assets"},
        {"with its own path", 0x80006, "/Assets/Show"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SLink> links;
        EXPECT_EQ(file.EnumFolderLinks(m_image, &CollectLink, &links, c.request), 1) << Describe(m_db);
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0].uuid, m_show);
        EXPECT_EQ(links[0].name, "Show");
        EXPECT_EQ(links[0].type, 2);
        EXPECT_EQ(links[0].path, c.path);
    }
    std::vector<SLink> links;
    // A null object or a null callback is an error, -1, which differs from 0 for nothing found.
    EXPECT_EQ(file.EnumFolderLinks(CUUID(), &CollectLink, &links, 6), -1);
    EXPECT_EQ(file.EnumFolderLinks(m_image, CKezDbI::EnumTreeCallback(nullptr), nullptr, 6), -1);
    EXPECT_TRUE(links.empty());
}
