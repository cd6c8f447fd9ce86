/*
 * Runs the availability property page against one or two test servers and checks the row it shows
 * for the other server, its menu commands and what those commands do. A test stores a file through
 * the engines, opens a sheet on it with Open, then reads the page's list, header or menu. The same
 * object exists on both servers when the id returned by the first MakeFile is passed to the
 * second. Navigation and direct copy go through replaceable hooks: SetUp installs the navigation
 * recorder, tests that need copying install the copy recorder themselves, and TearDown puts the
 * previous hooks back.
 */
#include "gui/properties/DlgPropPageAvailability.h"

#include "PropertiesFixture.h"
#include "base/platform/engineapi/ContentUnits.h"
#include "base/serverdata/VQZServerData.h"
#include "base/serverdata/VQZServersData.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/Menu.h"
#include "gui/properties/DlgPropPageAvailabilityCopy.h"
#include "gui/properties/PropPageObjectNavigation.h"
#include "gui/properties/RowAvailability.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace kez::properties::test {
namespace {

// What the pages asked of the navigation: the properties of (server, object).
class CRecordingNavigation : public IPropPageObjectNavigation
{
public:
    HWND ShowProperties(CWnd*, unsigned short serverId, const CUUID& uuid, const std::wstring& name,
                        unsigned short type, std::uint64_t) override
    {
        opened.push_back({serverId, uuid, name, type});
        // No window is made, so a test can tell that the command ran only from the entry in
        // opened.
        return nullptr;
    }
    bool SelectInExplorer(unsigned short serverId, const CUUID& folder, const CUUID& object) override
    {
        selected.push_back({serverId, folder, object});
        return true;
    }
    struct SOpened
    {
        unsigned short serverId;
        CUUID uuid;
        std::wstring name;
        unsigned short type;
    };
    struct SSelected
    {
        unsigned short serverId;
        CUUID folder;
        CUUID object;
    };
    std::vector<SOpened> opened;
    std::vector<SSelected> selected;
};

// Stands in for the direct copy: it reports itself available, moves no data and notes each request
// with its direction.
class CRecordingCopy : public IAvailabilityDirectCopy
{
public:
    bool IsAvailable() const override { return true; }
    bool Copy(unsigned short source, const std::vector<const CRowFiles*>& rows, unsigned short target, CWnd*) override
    {
        // Only the first row is noted, by server and id rather than by pointer, so the entry stays
        // readable after the page's rows are gone. An empty row list gives server 0 and a default
        // id, which then fails the test's comparison instead of reading past an empty vector.
        copies.push_back({source, target,
                          rows.empty() ? static_cast<unsigned short>(0) : rows.front()->GetServerIndex(),
                          rows.empty() ? CUUID() : rows.front()->GetUUID()});
        return true;
    }
    struct SCopy
    {
        unsigned short source;
        unsigned short target;
        unsigned short rowServer;
        CUUID uuid;
    };
    std::vector<SCopy> copies;
};

// Makes a unit of plain bytes without attributes. The content is handed out through a reader
// callback that the engine calls for as much as it wants.
engine::NewUnit RawUnit(const std::string& text)
{
    engine::NewUnit unit;
    unit.header.size = text.size();
    // Data and position are shared pointers because the reader outlives this function and may be
    // copied; copies then continue from one common position.
    auto data = std::make_shared<std::string>(text);
    auto offset = std::make_shared<std::size_t>(0);
    unit.reader = [data, offset](void* buffer, std::size_t size) -> long {
        // Clamping to what is left makes the reader return 0 at the end. "frame 1" has 7 bytes, so
        // reads of 4 give 4, 3 and then 0.
        const std::size_t n = std::min(size, data->size() - *offset);
        std::copy_n(data->data() + *offset, n, static_cast<char*>(buffer));
        *offset += n;
        return static_cast<long>(n);
    };
    return unit;
}

// A second server "Annex" logged in beside "Studio", both as the Administrator.
class AvailabilityTest : public PropertiesAnnexFixture
{
protected:
    void SetUp() override
    {
        PropertiesFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The old hook is kept for TearDown. The recorder is a member of this fixture, so the hook
        // must not keep pointing at it once the test is over.
        previousNavigation = SetPropPageObjectNavigation(&navigation);
        if (!withAnnex)
            return;
        StartAnnex("properties test");
    }

    void TearDown() override
    {
        // previousCopy stays null in tests that install no recorder, so this call leaves no copy
        // installed for them.
        SetAvailabilityDirectCopy(previousCopy);
        SetPropPageObjectNavigation(previousNavigation);
        // The second server is stopped before the base fixture takes down the first one, the
        // reverse of the order in SetUp.
        StopAnnex();
        PropertiesFixture::TearDown();
    }

    // Creates a one-unit scene file and returns the id the server reports. With the default uuid
    // the caller learns the id only from the result; with a given uuid the file becomes that
    // object's counterpart on another server. A failure is reported but does not stop the test.
    static CUUID MakeFile(kez::engine::IServerEngine& server, kez::engine::SessionId session, const CUUID& in,
                          const std::string& content, const CUUID& uuid = CUUID(), const char* name = "scene.kzs")
    {
        engine::NewFileWithContent file;
        file.folder = in;
        file.name = name;
        file.type = kTypeScene;
        file.uuid = uuid;
        file.modified = 1700000000;
        file.units.push_back(RawUnit(content));
        engine::CreatedFile created;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(server.CreateFileWithContent(session, file, created, error)) << error.GetText();
        return created.uuid;
    }

    // Opens a sheet with just the availability page for the object, or returns null when the sheet
    // does not open or its first page is another type.
    CDlgPropPageAvailability* Open(const CUUID& uuid)
    {
        // The sheet gets a raw pointer, so the row is a member that outlives this call. A second
        // Open destroys the previous row, which is why a test must close the first sheet before it
        // opens another.
        row = Row(uuid, L"scene.kzs");
        // Date and modifier are set on the row by hand; user 1 is the one the header test expects
        // to read as Administrator.
        row->SetOrAddDateModified(CTimeVQZA(1700000000));
        row->SetOrAddModifiedBy(1, false);
        CDlgPropertySheet* sheet = OpenSheet({row.get()}, {EPropertyPage::eAvailability});
        return sheet ? dynamic_cast<CDlgPropPageAvailability*>(sheet->GetPage(0)) : nullptr;
    }

    // Returns the list's single row. Any other count is a non-fatal failure and gives null, so
    // callers check the result with ASSERT before they use it.
    CRowAvailability* OnlyRow(CDlgPropPageAvailability& page)
    {
        EXPECT_EQ(page.GetList().GetRowCount(), 1u);
        return page.GetList().GetRowCount() == 1 ? dynamic_cast<CRowAvailability*>(page.GetList().GetRowAt(0))
                                                 : nullptr;
    }

    // Each command item's grey state in the context menu, in the order from, to, explorer,
    // properties.
    static std::vector<bool> Greyed(CDlgPropPageAvailability& page, UINT* defaultItem = nullptr)
    {
        CMenu menu;
        EXPECT_TRUE(page.BuildContextMenu(menu));
        CMenu* popup = menu.GetSubMenu(0);
        std::vector<bool> greyed;
        for (UINT id : {CDlgPropPageAvailability::ID_DDC_FROM, CDlgPropPageAvailability::ID_DDC_TO,
                        CDlgPropPageAvailability::ID_OPEN_IN_EXPLORER, CDlgPropPageAvailability::ID_PROPERTIES})
            greyed.push_back((popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0);
        // The argument 0 asks for the default item's command id rather than its position, so
        // callers can compare it with the ID_ constants.
        if (defaultItem)
            *defaultItem = popup->GetDefaultItem(0);
        return greyed;
    }

    // Read by SetUp, so a derived fixture has to change it before it calls SetUp of this class.
    bool withAnnex = true;
    std::unique_ptr<CRowFiles> row;
    CRecordingNavigation navigation;
    CRecordingCopy copy;
    IPropPageObjectNavigation* previousNavigation = nullptr;
    IAvailabilityDirectCopy* previousCopy = nullptr;
};

// How the copy on the other server compares, and what the row and its menu then offer.
struct SCompareCase
{
    const char* name;
    std::optional<std::string> annexContent; // none: the object is not on Annex
    CRowAvailability::EState state;
    std::vector<bool> greyed; // from, to, explorer, properties
    bool propertiesDefault;
};

TEST_F(AvailabilityTest, EachServerRowTellsHowItsCopyCompares)
{
    // Equal content leaves nothing to copy, so both directions are grey. Different content allows
    // both. A missing object can only be sent to Annex, and there is nothing there to show in the
    // explorer or the properties.
    const SCompareCase cases[] = {
        {"same content", std::string("frame 1"), CRowAvailability::eStateSame, {true, true, false, false}, true},
        {"other content",
         std::string("frame 2"),
         CRowAvailability::eStateDifferent,
         {false, false, false, false},
         true},
        {"missing", std::nullopt, CRowAvailability::eStateMissing, {true, false, true, true}, false},
    };
    // Installed before the first page opens; without a copy both directions would be grey in every
    // case.
    previousCopy = SetAvailabilityDirectCopy(&copy);
    for (const SCompareCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Files of earlier cases stay in the folder, so each case uses its own name and gets a new
        // object.
        const CUUID uuid = MakeFile(*engine, admin, folder, "frame 1", CUUID(), c.name);
        if (c.annexContent)
            MakeFile(*annexEngine, annexAdmin, annexFolder, *c.annexContent, uuid, c.name);
        CDlgPropPageAvailability* page = Open(uuid);
        ASSERT_NE(page, nullptr);
        CRowAvailability* found = OnlyRow(*page);
        ASSERT_NE(found, nullptr);
        // The single row belongs to Annex; the server the object was opened from gets no row of
        // its own.
        EXPECT_EQ(found->GetServerId(), annexId);
        EXPECT_EQ(found->GetServerName(), CKezDbServerBase::GetDisplayName(annex.get()));
        EXPECT_EQ(found->GetState(), c.state);
        EXPECT_EQ(found->HasChecksum(), c.annexContent.has_value());
        EXPECT_EQ(found->GetName(), c.annexContent ? Wide(c.name) : L"");
        EXPECT_EQ(page->GetChecksumText(), KezUtilities::CRC64ToString(Object(uuid).checksum));

        // The commands act on the selected row, so without this step every item would be grey.
        ASSERT_TRUE(page->GetList().SelectRowAt(0, true, false));
        UINT defaultItem = 0;
        EXPECT_EQ(Greyed(*page, &defaultItem), c.greyed);
        EXPECT_EQ(defaultItem == CDlgPropPageAvailability::ID_PROPERTIES, c.propertiesDefault);

        // The copy goes only where the menu offers it.
        copy.copies.clear();
        // Both commands are called directly, past the menu, to show that they check for themselves
        // whether they apply.
        page->DoDDCFrom(-1);
        page->DoDDCTo(-1);
        std::vector<std::pair<unsigned short, unsigned short>> directions;
        for (const auto& made : copy.copies) {
            directions.emplace_back(made.source, made.target);
            EXPECT_EQ(made.uuid, uuid);
            // The row handed to the copy must come from the source server, so copying to Annex
            // passes the local object and copying from it passes the Annex one.
            EXPECT_EQ(made.rowServer, made.source);
        }
        // Derived from the grey flags in the order of the calls above. "other content" expects
        // Annex to Studio, then Studio to Annex; "missing" expects only the second; "same content"
        // expects none.
        std::vector<std::pair<unsigned short, unsigned short>> expected;
        if (!c.greyed[0])
            expected.emplace_back(annexId, serverId);
        if (!c.greyed[1])
            expected.emplace_back(serverId, annexId);
        EXPECT_EQ(directions, expected);

        navigation.opened.clear();
        page->DoProperties(-1);
        // Fatal on a wrong count because the checks below call front(), which needs an entry.
        ASSERT_EQ(navigation.opened.size(), c.propertiesDefault ? 1u : 0u);
        if (c.propertiesDefault) {
            EXPECT_EQ(navigation.opened.front().serverId, annexId);
            EXPECT_EQ(navigation.opened.front().uuid, uuid);
            EXPECT_EQ(navigation.opened.front().type, kTypeScene);
        }
        // The sheet has to be gone before the next round, since Open replaces the row it was
        // given.
        page->GetPropertySheet()->DestroyWindow();
        ASSERT_TRUE(IsSheetClosed());
    }
}

TEST_F(AvailabilityTest, WithoutAnInstalledCopyBothCopyCommandsAreGreyed)
{
    const CUUID uuid = MakeFile(*engine, admin, folder, "frame 1");
    // The contents differ, a case that offers both directions when a copy is installed, so the
    // missing copy is the only reason left for the grey items.
    MakeFile(*annexEngine, annexAdmin, annexFolder, "frame 2", uuid);
    CDlgPropPageAvailability* page = Open(uuid);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->GetList().SelectRowAt(0, true, false));
    EXPECT_EQ(Greyed(*page), (std::vector<bool>{true, true, false, false}));
    // Asked anyway, the copy says that it is not there.
    boxes.Clear();
    page->DoDDCTo(-1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find(L"not available"), std::wstring::npos);
}

TEST_F(AvailabilityTest, NoSelectionGreysEveryCommand)
{
    const CUUID uuid = MakeFile(*engine, admin, folder, "frame 1");
    MakeFile(*annexEngine, annexAdmin, annexFolder, "frame 1", uuid);
    // With a copy installed and the object present on Annex, the missing selection alone has to
    // grey the commands.
    previousCopy = SetAvailabilityDirectCopy(&copy);
    CDlgPropPageAvailability* page = Open(uuid);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Greyed(*page), (std::vector<bool>{true, true, true, true}));
    page->DoProperties(-1);
    EXPECT_TRUE(navigation.opened.empty());
}

// The object is not on Annex here; the header describes the object itself and does not depend on a
// counterpart.
TEST_F(AvailabilityTest, HeaderShowsTheObjectsDateModifierAndChecksum)
{
    const CUUID uuid = MakeFile(*engine, admin, folder, "frame 1");
    CDlgPropPageAvailability* page = Open(uuid);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->GetModifiedText().empty());
    EXPECT_NE(page->GetModifiedText(), L"N/A");
    EXPECT_EQ(page->GetModifiedByText(), L"Administrator");
    EXPECT_EQ(page->GetChecksumText(), KezUtilities::CRC64ToString(Object(uuid).checksum));
    EXPECT_TRUE(page->IsRefreshEnabled());
    EXPECT_EQ(page->GetImages().GetImageCount(), 3);
}

// The page registers for user changes per server, and only once the object has been found there.
// The test goes from missing to found to closed and watches the registration at each step.
TEST_F(AvailabilityTest, FollowsTheUserCacheOfServersHoldingTheObjectOnly)
{
    const CUUID uuid = MakeFile(*engine, admin, folder, "frame 1");
    CDlgPropPageAvailability* page = Open(uuid);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->GetRegisteredServers().empty());

    // Found on a refresh, the server's cache is followed; a later refresh that misses it
    // keeps the registration, which the page still leaves when it goes.
    MakeFile(*annexEngine, annexAdmin, annexFolder, "frame 1", uuid);
    page->DoRefresh();
    EXPECT_EQ(page->GetRegisteredServers(), std::vector<unsigned short>{annexId});
    ASSERT_NE(OnlyRow(*page), nullptr);
    EXPECT_EQ(OnlyRow(*page)->GetState(), CRowAvailability::eStateSame);
    // Refreshing again must not add the server a second time; the list still holds annexId once.
    page->DoRefresh();
    EXPECT_EQ(page->GetRegisteredServers(), std::vector<unsigned short>{annexId});
    EXPECT_TRUE(page->WantsNameChange(annexId, CVRowDbUserPrimaryKey(1)));

    CVQZServerData* data = KezServerData::GetServersData()->GetServerData(annexId);
    CVQZServerDataUsersUpdateReceiver probe;
    // Reads the number of active receivers by adding a probe and removing it at once. The probe
    // affects both readings alike, so the difference between them comes from the page.
    const auto activeWithProbe = [&] {
        std::size_t active = 0;
        EXPECT_TRUE(data->m_Users.AddReceiver(&probe, true, &active));
        EXPECT_TRUE(data->m_Users.RemoveReceiver(&probe));
        return active;
    };
    const std::size_t whileOpen = activeWithProbe();
    page->GetPropertySheet()->DestroyWindow();
    ASSERT_TRUE(IsSheetClosed());
    // One receiver fewer after closing means the page took itself out of the cache and left no
    // pointer to a destroyed page behind.
    EXPECT_EQ(activeWithProbe(), whileOpen - 1);
}

class AvailabilityAloneTest : public AvailabilityTest
{
protected:
    void SetUp() override
    {
        // Set first because the base SetUp decides by this flag whether to start Annex. TearDown
        // still calls StopAnnex, although it was not started.
        withAnnex = false;
        AvailabilityTest::SetUp();
    }
};

// With no other server to compare with, the list is empty and the menu can still be built, with
// every command grey.
TEST_F(AvailabilityAloneTest, LoggedInToOneServerTheListStaysEmpty)
{
    const CUUID uuid = MakeFile(*engine, admin, folder, "frame 1");
    CDlgPropPageAvailability* page = Open(uuid);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetList().GetRowCount(), 0u);
    EXPECT_EQ(Greyed(*page), (std::vector<bool>{true, true, true, true}));
}

} // namespace
} // namespace kez::properties::test
