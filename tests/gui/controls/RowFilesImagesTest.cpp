/*
 * Tests how file rows get their icons from a connected server and how the results land in an image
 * list. The fixture starts an embedded server, logs in, and creates a folder holding one file. A
 * fake connection table maps one server index to that database, which is how a row finds its way
 * from its index to the server. Tests then ask rows for an icon and check three things together:
 * the returned index, the index stored in the row, and the number of entries in the image list.
 * The last test also compares the drawn pixels.
 */
#include "gui/controls/RowFilesImages.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/ServerConnections.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "gui/controls/ObjectIcon.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ImageList.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr unsigned short kServerIndex = 1;
constexpr std::uint16_t kTypeScene = 48;

const CUUID& UnknownId()
{
    static const CUUID s_id("49DEE533-C6FB-4837-9841B0BF403E0C89");
    return s_id;
}

// Registers itself as the global connection table for its lifetime and clears the entry when
// destroyed. Copying is disabled, because the table holds the address of this one object and a
// copy's destructor would unregister it.
class CFakeServerConnections : public KezAD::IServerConnections
{
public:
    explicit CFakeServerConnections(CKezDbI& db) : m_db(db) { KezAD::SetServerConnections(this); }
    ~CFakeServerConnections() override { KezAD::SetServerConnections(nullptr); }
    CFakeServerConnections(const CFakeServerConnections&) = delete;
    CFakeServerConnections& operator=(const CFakeServerConnections&) = delete;

    // Only index 1 leads to the database. Any other index gives null, which the rows must treat as
    // a server that is not connected.
    CKezDbI* GetServer(unsigned short serverIndex) const override
    {
        return serverIndex == kServerIndex ? &m_db : nullptr;
    }
    std::wstring GetNameAndUser(unsigned short) const override { return std::wstring(); }

private:
    CKezDbI& m_db;
};

// An embedded server with /Assets (folder) and /Assets/scene.scn (a file linked once).
class RowFilesImagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The image functions are installed before any row exists, so the rows created later can
        // reach the server path.
        kez::controls::InstallRowFileImages();
        CVDBConstants::DBERROR error;
        // The order matters: the server must run before it can be opened, the login comes before
        // anything is written, and the file needs the id of the folder.
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", "Pool", kez::test::TestServerRoot::kPort, kez::test::TestServerRoot::kAdminPassword}, error))
            << error.GetText();
        ASSERT_TRUE(m_db.OpenServerAny("Pool", "LOCALHOST", kez::test::TestServerRoot::kPort));
        ASSERT_TRUE(m_db.Login("Administrator", kez::test::TestServerRoot::kAdminPassword));
        m_assets = m_db.AddFolder(CUUID(), "Assets");
        ASSERT_FALSE(m_assets.IsNull());
        std::shared_ptr<kez::engine::IServerEngine> engine;
        kez::engine::SessionId session = 0;
        // The file is added through the engine itself, which needs the session that the logged-in
        // connection already has.
        ASSERT_TRUE(m_db.GetEngineSession(engine, session));
        kez::engine::NewFileRecord scene;
        scene.name = "scene.scn";
        scene.type = kTypeScene;
        scene.size = 100;
        std::vector<CUUID> files;
        ASSERT_TRUE(engine->AddFiles(session, m_assets, {scene}, files, error)) << error.GetText();
        ASSERT_EQ(files.size(), 1u);
        m_scene = files[0];
        ASSERT_TRUE(m_images.Create(16, 16, 0, 4, 4));
    }

    // Makes a row with an empty name and size 0; server, id and type are what the tests vary. No
    // icon is stored yet.
    std::unique_ptr<CRowFilesForVListCtrlI> Row(unsigned short server, const CUUID& uuid,
                                                unsigned short type = kTypeScene) const
    {
        return std::make_unique<CRowFilesForVListCtrlI>(server, uuid, L"", type, 0, false);
    }

    // Members are destroyed in reverse order, so the connection table is unregistered before the
    // database it refers to goes away, and the server root goes last.
    kez::test::TestServerRoot m_root{"naming"};
    CKezDbI m_db;
    CFakeServerConnections m_connections{m_db};
    CUUID m_assets;
    CUUID m_scene;
    CImageList m_images;
};

TEST_F(RowFilesImagesTest, ServerRowGetsItsIconFromTheServerOnce)
{
    auto row = Row(kServerIndex, m_scene);
    // The row starts without an icon, so this call asks the server, adds one entry to the image
    // list, stores its index and fills in the folder link count.
    const int image = row->GetImage(&m_images, nullptr);
    EXPECT_GE(image, 0);
    EXPECT_EQ(m_images.GetImageCount(), 1);
    EXPECT_EQ(row->CImageable::GetImage(), image);
    EXPECT_EQ(row->GetFolderLinkCount(), 1u);
    EXPECT_EQ(row->GetImage(&m_images, nullptr), image);
    EXPECT_EQ(m_images.GetImageCount(), 1) << "a determined icon is not asked for again";
}

TEST_F(RowFilesImagesTest, RecomputeReplacesTheEntryInPlace)
{
    auto row = Row(kServerIndex, m_scene);
    const int image = row->GetImage(&m_images, nullptr);
    ASSERT_GE(image, 0);
    row->SetRecomputeImage(true);
    // The flag forces a new request, but the new picture takes the old slot: same index, still one
    // entry. Success also clears the flag, so the next call uses the stored index again.
    EXPECT_EQ(row->GetImage(&m_images, nullptr), image);
    EXPECT_FALSE(row->IsRecomputeImage());
    EXPECT_EQ(m_images.GetImageCount(), 1);
}

TEST_F(RowFilesImagesTest, RowsTheServerPathCannotServe)
{
    struct SCase
    {
        const char* name;
        unsigned short server;
        bool known;
        unsigned short type;
        bool recompute;
        int expected;
        int storedAfter;
    };
    // Each row starts with index 3 stored. Folders and projects answer 0 but keep the 3. Without a
    // usable server, 3 is both answered and kept. An unknown object overwrites it with 0, unless a
    // recompute was asked for; then the old 3 survives.
    const std::vector<SCase> cases = {
        {"folder: never asked", kServerIndex, true, CRowFiles::kTypeFolder, false, 0, 3},
        {"project: never asked", kServerIndex, true, CRowFiles::kTypeProject, false, 0, 3},
        {"server not connected keeps its index", 7, true, kTypeScene, false, 3, 3},
        {"server 255 keeps its index", CRowFiles::kNoServer, true, kTypeScene, false, 3, 3},
        {"archive index keeps its index", 0, true, kTypeScene, false, 3, 3},
        {"unknown object: no icon", kServerIndex, false, kTypeScene, false, 0, 0},
        {"unknown object with recompute: index kept", kServerIndex, false, kTypeScene, true, 3, 3},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto row = Row(c.server, c.known ? m_scene : UnknownId(), c.type);
        row->SetImage(3);
        row->SetRecomputeImage(c.recompute);
        EXPECT_EQ(CRowFiles::GetImageFromServer(*row, &m_images, nullptr), c.expected);
        EXPECT_EQ(row->CImageable::GetImage(), c.storedAfter);
        // The flag has to be off afterwards even when the lookup failed, so a row with an unknown
        // object does not stay marked.
        EXPECT_FALSE(row->IsRecomputeImage());
        // Without an image list there is nowhere to put an icon, so the answer is 0 whatever index
        // is stored.
        EXPECT_EQ(CRowFiles::GetImageFromServer(*row, nullptr, nullptr), 0);
        EXPECT_EQ(m_images.GetImageCount(), 0);
    }
    // Neither a server row nor an archive row with a path: nothing to compute.
    auto noServer = Row(CRowFiles::kNoServer, m_scene);
    EXPECT_EQ(noServer->ComputeImage(&m_images, nullptr), 0);
    auto noPath = Row(0, m_scene);
    EXPECT_EQ(noPath->ComputeImage(&m_images, nullptr), 0);
    EXPECT_EQ(noPath->ComputeImage(nullptr, nullptr), 0);
}

TEST_F(RowFilesImagesTest, BitmapOnlyRequests)
{
    auto row = Row(kServerIndex, m_scene);
    CBitmap bitmap;
    // The return value tells success (1) or failure (0); it is not an image index.
    EXPECT_EQ(row->GetSmallImage(&bitmap), 1);
    EXPECT_TRUE(bitmap.IsCreated());
    EXPECT_EQ(row->CImageable::GetImage(), -1) << "without an image list the row keeps its index";
    EXPECT_EQ(row->GetSmallImage(nullptr), 0);

    CBitmap both;
    // One request serves both targets: the icon enters the list and the bitmap is filled. With
    // neither target given, the answer is 0.
    const int image = row->ComputeImageAndBitmap(&m_images, &both, nullptr);
    EXPECT_GE(image, 0);
    EXPECT_TRUE(both.IsCreated());
    EXPECT_EQ(m_images.GetImageCount(), 1);
    EXPECT_EQ(row->ComputeImageAndBitmap(nullptr, nullptr, nullptr), 0);

    // Index 0 together with a path sends the row down the archive branch instead of the server
    // branch.
    auto archiveRow = Row(0, m_scene);
    const std::wstring path = L"/nowhere/pack.kza";
    archiveRow->SetPathReference(&path);
    CBitmap none;
    EXPECT_EQ(archiveRow->GetSmallImage(&none), 0);
    EXPECT_EQ(archiveRow->ComputeImageAndBitmap(&m_images, &none, nullptr), 0) << "archive icons come without bitmap";
    EXPECT_FALSE(none.IsCreated());
}

TEST_F(RowFilesImagesTest, TheStoredIconIsDrawnWithTheLinkAndExpiryMarks)
{
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    ASSERT_TRUE(m_db.GetEngineSession(engine, session));
    kez::engine::PictureRecord stored;
    stored.width = 16;
    stored.height = 16;
    stored.bitsPerPixel = 24;
    // Three bytes for each of the 256 pixels make 768 bytes, matching 16 by 16 at 24 bits. The
    // same bytes go to the server and into the local icon, so both drawings start from one source.
    for (int i = 0; i < 16 * 16; ++i)
        stored.pixels.insert(stored.pixels.end(), {30, 160, 90});
    CVPBM icon;
    ASSERT_TRUE(icon.Set(16, 16, 24, stored.pixels));
    const CUUID other = m_db.AddFolder(CUUID(), "Other");
    ASSERT_FALSE(other.IsNull());

    struct SCase
    {
        const char* name;
        bool withIcon;
        bool secondLink;
        bool expires;
    };
    const std::vector<SCase> cases = {
        {"kind icon, no marks", false, false, false},     {"stored icon, no marks", true, false, false},
        {"stored icon, linked twice", true, true, false}, {"stored icon, linked twice, expiring", true, true, true},
        {"kind icon, expiring", false, true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CVDBConstants::DBERROR error;
        // An empty optional removes the stored icon left by an earlier case, so the row falls back
        // to the icon of its file type.
        ASSERT_TRUE(engine->SetPicture(session, m_scene, kez::engine::PictureRecord::eIcon,
                                       c.withIcon ? std::optional(stored) : std::nullopt, error));
        // The cases share one file, so its links carry over. The name of the file in the second
        // folder shows whether it is linked there; a link is added only when missing and removed
        // only when present. The third case adds it and the last two reuse it.
        const bool linked = !m_db.GetName(other, m_scene).empty();
        if (c.secondLink && !linked) {
            ASSERT_TRUE(m_db.WriteFolderLinkEx(m_scene, other, "scene.scn"));
        }
        if (!c.secondLink && linked) {
            ASSERT_NE(m_db.DeleteFileW(m_scene, other), 0);
        }
        // The date is written in each case, with 0 for no expiry, so that no mark is left over.
        ASSERT_TRUE(m_db.SetDate(m_scene, c.expires ? 1740787200 : 0, CVDBConstants::eFileDateExpiration));

        // A new list for each case makes a count of 1 mean that this case drew exactly one icon.
        CImageList images;
        ASSERT_TRUE(images.Create(16, 16, 0, 4, 4));
        auto row = Row(kServerIndex, m_scene);
        const int image = row->GetImage(&images, nullptr);
        ASSERT_GE(image, 0);
        ASSERT_EQ(images.GetImageCount(), 1) << "the icon is drawn once";
        KezObjectIcon::SMarks marks;
        marks.multiLinked = c.secondLink;
        marks.expires = c.expires;
        // The expected picture comes from drawing the local icon with the marks of the case; a
        // null icon selects the type's own. Converting to the same pixel format makes the
        // comparison one of pixels rather than of storage layout.
        const QImage expected = KezObjectIcon::Draw(c.withIcon ? &icon : nullptr, kTypeScene, marks, 16, 16).toImage();
        EXPECT_EQ(images.GetImage(image).toImage().convertToFormat(expected.format()), expected);
        EXPECT_EQ(row->GetFolderLinkCount(), c.secondLink ? 2u : 1u);
    }
}

} // namespace
