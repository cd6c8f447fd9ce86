/*
 * Checks how the toolbar's object type combo is filled and how the chosen type survives a refill.
 * The first group uses a CTypesToolBar, whose type table, offer flag and change log the test
 * controls directly. The second runs the real folders-and-files toolbar against the type table of
 * an embedded server. In both, new types or a new server are set first and FillObjectTypes is then
 * called to rebuild the entries. The "ALL" entry carries the value 4, which is also the type the
 * toolbar falls back to.
 */
#include "gui/explore/toolbars/ToolBarObjectTypesAndViewType.h"
#include "base/serverdata/ServerDataTestSupport.h"
#include "base/serverdata/VQZServersData.h"
#include "gui/explore/toolbars/ExploreToolBarFoldersAndFiles.h"
#include "gui/shell/frame/ExplorePanes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::wstring, DWORD_PTR>>;
using Change = std::pair<std::uint16_t, std::uint16_t>;

// Copies text and item data in display order, so one comparison covers content, ids and sorting.
Entries EntriesOf(const CVToolBarComboBoxButtonObjectTypes& combo)
{
    Entries entries;
    for (int i = 0; i < static_cast<int>(combo.GetCount()); ++i)
        entries.emplace_back(combo.GetItem(i), combo.GetItemData(i));
    return entries;
}

// Offers the types it is given and records the changes it is told.
class CTypesToolBar : public CVToolBarObjectTypesAndViewType
{
public:
    bool FillTypes(CVToolBarComboBoxButtonObjectTypes& combo) override
    {
        for (const auto& [id, name] : types)
            combo.AddSortedItem(name.c_str(), id);
        // False means that there is nothing to offer at all, which overrides the entries just
        // added: the combo ends up empty, without even "ALL".
        return offer;
    }
    void OnObjectTypeChanged(std::uint16_t newType, std::uint16_t oldType) override
    {
        changes.emplace_back(newType, oldType);
    }

    // Chooses the entry of the type as the user does.
    void Choose(std::uint16_t type)
    {
        CVToolBarComboBoxButtonObjectTypes* combo = GetObjectTypeComboButton();
        for (int i = 0; i < static_cast<int>(combo->GetCount()); ++i) {
            if (combo->GetItemData(i) == type)
                combo->SelectItem(i, FALSE);
        }
        OnSelChangeObjectType();
    }

    std::map<std::uint16_t, std::wstring> types;
    bool offer = true;
    std::vector<Change> changes;
};

class ToolBarObjectTypesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(toolBar.LoadToolBar(618, 0, 0, TRUE));
        ASSERT_NE(toolBar.GetObjectTypeComboButton(), nullptr);
    }
    CVToolBarComboBoxButtonObjectTypes& Combo() { return *toolBar.GetObjectTypeComboButton(); }

    CTypesToolBar toolBar;
};

TEST_F(ToolBarObjectTypesTest, AllStaysFirstAndTheTypesFollowSorted)
{
    EXPECT_EQ(Combo().GetCount(), 0) << "empty until the first fill";
    toolBar.types = {{60, L"Zebra"}, {10, L"AAA"}, {30, L"mid"}};
    toolBar.FillObjectTypes();
    // The expected order ignores case: a case-sensitive sort would put "Zebra" before "mid", as
    // capitals have lower codes. "ALL" stands before "AAA" although it would sort after it.
    EXPECT_EQ(EntriesOf(Combo()), (Entries{{L"ALL", 4}, {L"AAA", 10}, {L"mid", 30}, {L"Zebra", 60}}));
    EXPECT_EQ(Combo().GetCurSel(), 0);
    EXPECT_EQ(toolBar.GetObjectType(), 4);
    EXPECT_TRUE(toolBar.HasObjectTypeChoice());
    // The first fill selects "ALL" without reporting it as a change.
    EXPECT_TRUE(toolBar.changes.empty());
}

TEST_F(ToolBarObjectTypesTest, TheChosenTypeStaysWhileOfferedAndFallsBackToAllOtherwise)
{
    toolBar.types = {{10, L"Image"}, {20, L"Video"}};
    toolBar.FillObjectTypes();
    toolBar.Choose(20);
    EXPECT_EQ(toolBar.GetObjectType(), 20);
    EXPECT_EQ(toolBar.GetPreviousObjectType(), 4);
    EXPECT_EQ(toolBar.changes, (std::vector<Change>{{20, 4}}));

    // The entry already chosen, or another one of the same type, changes nothing.
    toolBar.Choose(20);
    EXPECT_EQ(toolBar.changes.size(), 1u);

    // Refilled with the type still there: it stays selected, untold.
    toolBar.types = {{20, L"Video"}, {30, L"Sound"}};
    toolBar.FillObjectTypes();
    EXPECT_EQ(toolBar.GetObjectType(), 20);
    // Index -1 asks for the entry currently selected.
    EXPECT_STREQ(Combo().GetItem(-1), L"Video");
    EXPECT_EQ(toolBar.changes.size(), 1u);

    // A server without the type: "ALL" is selected and the change is told.
    toolBar.types = {{10, L"Image"}};
    toolBar.FillObjectTypes();
    EXPECT_EQ(toolBar.GetObjectType(), 4);
    EXPECT_EQ(toolBar.GetPreviousObjectType(), 20);
    EXPECT_EQ(Combo().GetCurSel(), 0);
    EXPECT_EQ(toolBar.changes, (std::vector<Change>{{20, 4}, {4, 20}}));
}

// Two ways to have no choice: FillTypes returns false, or it returns true without adding a type.
// The first empties the combo, the second leaves "ALL" alone, and a lone "ALL" does not count as a
// choice.
TEST_F(ToolBarObjectTypesTest, NothingToOfferLeavesTheComboEmptyAndDisabled)
{
    struct Case
    {
        const char* name;
        bool offer;
        std::map<std::uint16_t, std::wstring> types;
        Entries entries;
    };
    const Case cases[] = {
        {"no types at all", false, {{10, L"Image"}}, {}},
        {"no types but folders and projects", true, {}, {{L"ALL", 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a filled combo with a real choice, so the second fill has to take
        // entries away and not merely leave an empty combo empty.
        toolBar.types = {{10, L"Image"}, {20, L"Video"}};
        toolBar.offer = true;
        toolBar.FillObjectTypes();
        ASSERT_TRUE(toolBar.HasObjectTypeChoice());
        toolBar.types = c.types;
        toolBar.offer = c.offer;
        toolBar.FillObjectTypes();
        EXPECT_EQ(EntriesOf(Combo()), c.entries);
        EXPECT_EQ(Combo().GetCurSel(), c.entries.empty() ? -1 : 0);
        EXPECT_FALSE(toolBar.HasObjectTypeChoice());
    }
}

// With the button removed, a refill still resets the type from 10 to 4 and remembers 10 as the
// previous one. The single recorded change is the one from Choose, so the reset itself was not
// told.
TEST_F(ToolBarObjectTypesTest, WithoutItsComboTheTypeFallsBackToAllUntold)
{
    toolBar.types = {{10, L"Image"}};
    toolBar.FillObjectTypes();
    toolBar.Choose(10);
    ASSERT_TRUE(toolBar.RemoveButton(toolBar.CommandToIndex(ID_EXPLORE_OBJECT_TYPE)));
    toolBar.FillObjectTypes();
    EXPECT_EQ(toolBar.GetObjectType(), 4);
    EXPECT_EQ(toolBar.GetPreviousObjectType(), 10);
    EXPECT_EQ(toolBar.changes.size(), 1u);
    // Nothing to choose from either.
    toolBar.OnSelChangeObjectType();
    EXPECT_EQ(toolBar.GetObjectType(), 4);
}

// The folders-and-files toolbar over the type table of a logged-in server.
class FoldersAndFilesTypesTest : public kez::test::serverdata::ServerCachesFixture
{
protected:
    void SetUp() override
    {
        ServerCachesFixture::SetUp();
        // The type is written before the registry adds the server, so it is in the table whenever
        // the registry reads it. The macro is needed because an ASSERT inside the helper would not
        // stop SetUp.
        ASSERT_NO_FATAL_FAILURE(AddObjectType({10, "AAA"}));
        m_registry = std::make_unique<CVQZServersData>();
        m_previous = KezServerData::SetServersData(m_registry.get());
        ASSERT_TRUE(m_registry->AddServer(m_id, m_server->GetServerVersion(false), 42, 1));
        m_registry->AddServer(m_id, m_server->GetServerVersion(false), 42, 1);
        ASSERT_TRUE(toolBar.LoadToolBar(618, 0, 0, TRUE));
    }
    void TearDown() override
    {
        // The global pointer goes back to the earlier registry before this one is destroyed, so it
        // does not point at a freed object.
        KezServerData::SetServersData(m_previous);
        m_registry.reset();
        ServerCachesFixture::TearDown();
    }

    // Writes the type over a connection and session of its own, logged in as administrator,
    // separate from the fixture's m_server.
    void AddObjectType(const kez::engine::ObjectTypeRecord& type)
    {
        std::shared_ptr<kez::engine::IServerEngine> engine;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", kez::test::servers::kServer, kez::test::kPort,
                                                          engine, error));
        kez::engine::SessionOpenRequest request;
        request.appName = "types";
        kez::engine::SessionId session = 0;
        ASSERT_TRUE(engine->OpenSession(request, session, error));
        kez::engine::UserRecord user;
        ASSERT_TRUE(engine->Login(session, "Administrator", kez::test::kAdminPassword, user, error));
        ASSERT_TRUE(engine->WriteObjectType(session, type, error)) << error.GetText();
    }

    CVExploreToolBarFoldersAndFiles toolBar;
    std::unique_ptr<CVQZServersData> m_registry;
    CVQZServersData* m_previous = nullptr;
};

TEST_F(FoldersAndFilesTypesTest, TheComboOffersTheServersTypesAfterAll)
{
    CVToolBarComboBoxButtonObjectTypes* combo = toolBar.GetObjectTypeComboButton();
    ASSERT_NE(combo, nullptr);
    // SetServerId returns whether the server changed; the test then calls FillObjectTypes itself
    // to bring the entries up to date.
    EXPECT_TRUE(toolBar.SetServerId(m_id));
    EXPECT_FALSE(toolBar.SetServerId(m_id)) << "the same server again is no change";
    toolBar.FillObjectTypes();
    // Only "AAA" was added by the test, the other types come with the server. They are ordered by
    // name and not by id: AUDIO_CLIP with 195 stands before BASE_FONT with 148.
    EXPECT_EQ(EntriesOf(*combo), (Entries{{L"ALL", 4},
                                          {L"AAA", 10},
                                          {L"AUDIO_CLIP", 195},
                                          {L"BASE_FONT", 148},
                                          {L"FONT", 51},
                                          {L"FUSION_SHADER", 314},
                                          {L"GEOM", 50},
                                          {L"IMAGE", 49},
                                          {L"MATERIAL", 47},
                                          {L"MATERIAL_ADVANCED", 212},
                                          {L"MATERIAL_DEFINITION", 274},
                                          {L"SCENE", 48},
                                          {L"SHARED_MEMORY_MAP", 167},
                                          {L"SUBSTANCE", 256},
                                          {L"VIDEO_CLIP", 248}}));
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_TRUE(toolBar.HasObjectTypeChoice());

    // The list's server is detached: no types, nothing selected, no choice.
    EXPECT_TRUE(toolBar.SetServerId(0));
    toolBar.FillObjectTypes();
    EXPECT_EQ(combo->GetCount(), 0);
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_FALSE(toolBar.HasObjectTypeChoice());
}

} // namespace
