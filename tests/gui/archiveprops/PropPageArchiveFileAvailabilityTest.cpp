/*
 * Checks a property page that compares an archived file with the object of the same UUID on two
 * servers. A test creates the object with MakeFile, passes the checksum the server returned to
 * WriteArchive, and hands the archive path to Open, which builds the sheet, loads the file
 * properties if wanted and refreshes the page. The results are read from the page's list, text
 * fields and context menu. The helpers share the fixture's object UUID, so it has to be set before
 * they run. Commands on the page end in a recording navigation object that the fixture installs
 * and later replaces.
 */
#include "gui/archiveprops/PropPageArchiveFileAvailability.h"

#include "ArchiveFileTestSheet.h"

#include "base/platform/engineapi/ContentUnits.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/platform/ui/Menu.h"
#include "gui/properties/PropPageObjectNavigation.h"
#include "gui/properties/PropertiesFixture.h"
#include "gui/properties/RowAvailability.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>

namespace kez::archiveprops::test {
namespace {

const CUUID kFile("A0000000-0000-0000-0000000000000001");

// Takes the place of the application's navigation, so that a command on the page leaves an entry
// here and opens no window. ShowProperties returns null for that reason.
class CRecordingNavigation : public kez::properties::IPropPageObjectNavigation
{
public:
    HWND ShowProperties(CWnd*, unsigned short serverId, const CUUID& uuid, const std::wstring& name, unsigned short,
                        std::uint64_t) override
    {
        opened.push_back({serverId, uuid, name});
        return nullptr;
    }
    bool SelectInExplorer(unsigned short serverId, const CUUID&, const CUUID& object) override
    {
        // Only the server and the selected object are kept; the UUID between them is dropped, so
        // tests can't check it here.
        selected.emplace_back(serverId, object);
        return true;
    }
    struct SOpened
    {
        unsigned short serverId;
        CUUID uuid;
        std::wstring name;
    };
    std::vector<SOpened> opened;
    std::vector<std::pair<unsigned short, CUUID>> selected;
};

// The console logged in to "Studio" and "Annex"; the object of an archive is looked for on
// both.
class AvailabilityPageTest : public kez::properties::test::PropertiesAnnexFixture
{
protected:
    void SetUp() override
    {
        PropertiesFixture::SetUp();
        // A fatal failure inside the base SetUp only leaves that function, so it has to be looked
        // up here before the rest builds on the session.
        if (HasFatalFailure())
            return;
        // The recorder is a member of the fixture and dies with it, so the earlier pointer is kept
        // and put back in TearDown.
        previousNavigation = kez::properties::SetPropPageObjectNavigation(&navigation);
        StartAnnex("archive pages test");
        dir = kez::test::TestEnvironment::MakeTempDir("availability");
    }

    void TearDown() override
    {
        // The sheet goes first, while the recorder is still installed and both servers still run.
        // A test that has closed its sheet sets the pointer to null, so that it isn't closed
        // twice.
        if (sheet)
            sheet->Close();
        kez::properties::SetPropPageObjectNavigation(previousNavigation);
        StopAnnex();
        PropertiesFixture::TearDown();
    }

    // The file with the content on the server, under the archived object's UUID.
    CCRC64 MakeFile(kez::engine::IServerEngine& server, kez::engine::SessionId session, const CUUID& in,
                    const std::string& content)
    {
        engine::NewFileWithContent file;
        file.folder = in;
        file.name = "scene" + std::to_string(count++) + ".kzs";
        file.type = kTypeScene;
        // Using the same UUID on each server is what makes the two files count as one object for
        // the page.
        file.uuid = object;
        engine::NewUnit unit;
        unit.header.size = content.size();
        auto data = std::make_shared<std::string>(content);
        // The data and the read position are held by shared pointers, so copies of the lambda go
        // on from the same place. With "frame 1" and a buffer of 4 bytes the calls return 4, 3 and
        // then 0, which ends the unit.
        auto offset = std::make_shared<std::size_t>(0);
        unit.reader = [data, offset](void* buffer, std::size_t size) -> long {
            const std::size_t n = std::min(size, data->size() - *offset);
            std::copy_n(data->data() + *offset, n, static_cast<char*>(buffer));
            *offset += n;
            return static_cast<long>(n);
        };
        file.units.push_back(std::move(unit));
        engine::CreatedFile created;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(server.CreateFileWithContent(session, file, created, error)) << error.GetText();
        // The checksum is read back from the server and not worked out here, so an archive written
        // with it matches what the server reports.
        kez::engine::ObjectRecord record;
        EXPECT_TRUE(server.GetObject(session, object, CUUID(), record, error)) << error.GetText();
        return record.checksum;
    }

    // An archive holding the file with the checksum, last changed by user 2 ("ada").
    std::string WriteArchive(const CCRC64& checksum, std::uint32_t modifiedBy = 2)
    {
        kez::test::ArchiveContent content;
        // User 2 is the only one the archive knows; any other modifiedBy leads to an ID without a
        // name.
        content.model.users = {{2, "ada", 0}};
        auto file = kez::test::FileRecord(object, kTypeScene, "scene.kzs", 7, CUUID());
        file.checksum = checksum;
        file.modifiedBy = modifiedBy;
        file.history = {{1700000300, {0, 0}, modifiedBy, 0x200, ""}};
        content.model.files = {file};
        const std::string path = (dir / ("a" + std::to_string(count++) + ".kza")).string();
        EXPECT_TRUE(content.Write(path));
        return path;
    }

    // Returns null if the sheet's first page is missing or of another type, so callers assert on
    // it before use. With loadProperties false the page has only the row to work with.
    CVPropPageArchiveFileAvailability* Open(const std::string& path, bool loadProperties = true)
    {
        const CRowFiles row(0, object, L"scene.kzs", kTypeScene, 7, false);
        sheet = new CTestArchiveFileSheet(row, path);
        EXPECT_TRUE(sheet->Open({&NewArchiveFilePageAvailability}));
        if (loadProperties) {
            EXPECT_TRUE(sheet->LoadFileProp());
        }
        auto* page = dynamic_cast<CVPropPageArchiveFileAvailability*>(sheet->GetPage(0));
        // Refreshing by direct call lets the tests read the list as soon as Open returns.
        if (page)
            page->DoRefresh();
        return page;
    }

    // The state of each server's rows.
    static std::map<unsigned short, std::vector<CRowAvailability::EState>>
    States(CVPropPageArchiveFileAvailability& page)
    {
        // The states are collected in a vector for each server, so a row listed twice shows up as
        // a second entry instead of overwriting the first.
        std::map<unsigned short, std::vector<CRowAvailability::EState>> states;
        CVListCtrl& list = page.GetControls().list;
        for (std::uint64_t i = 0; i < list.GetRowCount(); ++i)
            if (auto* row = dynamic_cast<CRowAvailability*>(list.GetRowAt(i)))
                states[row->GetServerId()].push_back(row->GetState());
        return states;
    }
    // The index of the server's first row, or -1 if it has none.
    static int RowOf(CVPropPageArchiveFileAvailability& page, unsigned short serverId)
    {
        CVListCtrl& list = page.GetControls().list;
        for (std::uint64_t i = 0; i < list.GetRowCount(); ++i)
            if (auto* row = dynamic_cast<CRowAvailability*>(list.GetRowAt(i)); row && row->GetServerId() == serverId)
                return static_cast<int>(i);
        return -1;
    }
    // The menu's items in order ("-" a separator), "*" marking a grey one, and its default.
    static std::vector<std::wstring> MenuItems(CVPropPageArchiveFileAvailability& page, UINT& defaultItem)
    {
        CMenu menu;
        EXPECT_TRUE(page.BuildContextMenu(menu));
        // The commands sit in the popup at position 0 of the built menu, not in the menu itself.
        CMenu* popup = menu.GetSubMenu(0);
        std::vector<std::wstring> items;
        for (int i = 0; popup && i < popup->GetMenuItemCount(); ++i) {
            // A separator has the ID 0, which keeps the "-" set below.
            const UINT id = popup->GetMenuItemID(i);
            std::wstring text = L"-";
            if (id != 0) {
                popup->GetMenuString(id, text, MF_BYCOMMAND);
                if (popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED)
                    text += L"*";
            }
            items.push_back(text);
        }
        // The default item is reported by its command ID, so it can be compared with the page's
        // command constants.
        defaultItem = popup ? popup->GetDefaultItem(0) : 0;
        return items;
    }
    static std::wstring Text(const CWnd& wnd)
    {
        std::wstring text;
        wnd.GetWindowText(text);
        return text;
    }

    CTestArchiveFileSheet* sheet = nullptr;
    CRecordingNavigation navigation;
    kez::properties::IPropPageObjectNavigation* previousNavigation = nullptr;
    std::filesystem::path dir;
    // Numbers scene files and archives from one counter, so no name repeats within a test: the
    // first case makes scene0.kzs and a1.kza, the second scene2.kzs, scene3.kzs and a4.kza.
    int count = 0;
    // Read by MakeFile, WriteArchive and Open alike; changing it between them would make the
    // archive, the row and the servers speak of different objects.
    CUUID object = kFile;
};

TEST_F(AvailabilityPageTest, EachServerTellsHowItsObjectCompares)
{
    using State = CRowAvailability::EState;
    struct Case
    {
        const char* name;
        std::optional<std::string> annexContent; // none: not on Annex
        bool archivedLikeAnnex;                  // else like Studio
        State studio;
        std::optional<State> annex; // none: absent
    };
    // In the first case the archive carries Studio's checksum of "frame 1" and Annex has no file,
    // giving Same and Missing. In the second Annex holds "frame 2" and the archive carries that
    // checksum, so Studio is Different and Annex is Same.
    const Case cases[] = {
        {"same here, absent there", std::nullopt, false, State::eStateSame, std::nullopt},
        {"different here, same there", std::string("frame 2"), true, State::eStateDifferent, State::eStateSame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own UUID, 0xA1 and then 0xA2, because the files of the first case
        // stay on the servers while the second runs.
        object = CUUID(0xA1 + static_cast<std::uint32_t>(&c - cases));
        const CCRC64 studioChecksum = MakeFile(*engine, admin, folder, "frame 1");
        // Without a file on Annex this stays an empty checksum, which is not used, since that case
        // archives Studio's.
        const CCRC64 annexChecksum =
            c.annexContent ? MakeFile(*annexEngine, annexAdmin, annexFolder, *c.annexContent) : CCRC64();
        CVPropPageArchiveFileAvailability* page =
            Open(WriteArchive(c.archivedLikeAnnex ? annexChecksum : studioChecksum));
        ASSERT_NE(page, nullptr);
        const std::map<unsigned short, std::vector<State>> expected = {
            {serverId, {c.studio}}, {annexId, {c.annex.value_or(State::eStateMissing)}}};
        EXPECT_EQ(States(*page), expected);
        std::vector<unsigned short> followed = {serverId};
        if (c.annex)
            followed.push_back(annexId);
        // Sorted because nothing here fixes which of the two server IDs is the smaller.
        std::sort(followed.begin(), followed.end());
        EXPECT_EQ(page->GetFollowedServers(), followed) << "the caches of the servers that hold it";
        EXPECT_EQ(Text(page->GetControls().checksum),
                  KezUtilities::CRC64ToString(c.archivedLikeAnnex ? annexChecksum : studioChecksum));
        EXPECT_EQ(Text(page->GetControls().modifiedBy), L"ada");
        EXPECT_NE(Text(page->GetControls().modified), L"");

        // A found row: Properties is the default and opens that server's object.
        UINT defaultItem = 0;
        CVListCtrl& list = page->GetControls().list;
        ASSERT_TRUE(list.SelectRowAt(static_cast<std::uint64_t>(RowOf(*page, serverId)), true, false));
        EXPECT_EQ(MenuItems(*page, defaultItem),
                  (std::vector<std::wstring>{L"Open in &explorer", L"-", L"&Properties..."}));
        EXPECT_EQ(defaultItem, static_cast<UINT>(kez::properties::kIdAvailabilityProperties));
        page->OnProperties();
        ASSERT_EQ(navigation.opened.size(), 1u);
        EXPECT_EQ(navigation.opened.front().serverId, serverId);
        EXPECT_EQ(navigation.opened.front().uuid, object);
        page->OnOpenInExplorer();
        EXPECT_EQ(navigation.selected, (std::vector<std::pair<unsigned short, CUUID>>{{serverId, object}}));

        // An absent row offers nothing.
        if (!c.annex) {
            ASSERT_TRUE(list.SelectRowAt(static_cast<std::uint64_t>(RowOf(*page, annexId)), true, false));
            EXPECT_EQ(MenuItems(*page, defaultItem),
                      (std::vector<std::wstring>{L"Open in &explorer*", L"-", L"&Properties...*"}));
            // The size stays at the 1 left by the Studio row, so the command did nothing for the
            // missing object.
            page->OnProperties();
            EXPECT_EQ(navigation.opened.size(), 1u);
        }

        // A refresh rebuilds the list without repeating rows.
        page->DoRefresh();
        EXPECT_EQ(States(*page), expected);
        EXPECT_TRUE(page->GetControls().refresh.IsWindowEnabled());

        sheet->Close();
        sheet = nullptr;
        // The recorder lives as long as the fixture; without clearing it the next case would find
        // two opened entries where it expects one.
        navigation.opened.clear();
        navigation.selected.clear();
    }
}

TEST_F(AvailabilityPageTest, WithoutTheFilePropertiesTheRowIsAskedAlone)
{
    // A damaged archive answers nothing: the header keeps its texts, the servers are still
    // asked, and nothing matches a checksum the archive never gave.
    const std::string damaged = (dir / "damaged.kza").string();
    // The temporary stream is destroyed at the end of the statement, so the text is on disk before
    // the page opens the file.
    std::ofstream(damaged) << "no archive";
    // Studio does hold the object here. That is why its row is expected as Different, while Annex,
    // without the file, is Missing.
    MakeFile(*engine, admin, folder, "frame 1");
    CVPropPageArchiveFileAvailability* page = Open(damaged, false);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(sheet->LoadFileProp());
    EXPECT_EQ(Text(page->GetControls().modified), L"");
    EXPECT_EQ(Text(page->GetControls().checksum), L"N/A");
    EXPECT_EQ(States(*page),
              (std::map<unsigned short, std::vector<CRowAvailability::EState>>{
                  {serverId, {CRowAvailability::eStateDifferent}}, {annexId, {CRowAvailability::eStateMissing}}}));
    UINT defaultItem = 0;
    EXPECT_EQ(MenuItems(*page, defaultItem),
              (std::vector<std::wstring>{L"Open in &explorer*", L"-", L"&Properties...*"}))
        << "nothing selected";
}

TEST_F(AvailabilityPageTest, AModifierUnknownToTheArchiveShowsNA)
{
    // User 9 is not in the archive's user list. No server file is needed, as only the modifier's
    // text is checked.
    CVPropPageArchiveFileAvailability* page = Open(WriteArchive(CCRC64(), 9));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page->GetControls().modifiedBy), L"N/A");
}

} // namespace
} // namespace kez::archiveprops::test
