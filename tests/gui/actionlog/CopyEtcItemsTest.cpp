#include "base/platform/kezdbi/FilePoolFixture.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "gui/actionlog/ActionLogCopyEtcItems.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kez::actionlog::test {
namespace {

// Beside the pool's tree: /Empty/other, and /Empty/wood.png and /Empty/wood.png(1) of other
// types than the image, so that a copy of the image into /Empty needs the counter 2.
class CopyEtcItemsTest : public kez::test::FilePoolFixture
{
protected:
    void SetUp() override
    {
        FilePoolFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_db.GetEngineSession(m_engine, m_session));
        m_other = AddFile(m_empty, "other", 300);
        AddFile(m_empty, "wood.png", 300);
        AddFile(m_empty, "wood.png(1)", 301);
    }

    CUUID AddFile(const CUUID& folder, const std::string& name, std::uint16_t type)
    {
        kez::engine::NewFileRecord record;
        record.name = name;
        record.type = type;
        record.size = 10;
        std::vector<CUUID> made;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(m_engine->AddFiles(m_session, folder, {record}, made, error)) << error.GetText();
        return made.empty() ? CUUID() : made.front();
    }

    SCopyEtcItem Item(const CUUID& uuid, const CUUID& source, const CUUID& target)
    {
        SCopyEtcItem item;
        item.uuid = uuid;
        item.name = m_db.GetName(source, uuid);
        if (item.name.empty())
            item.name = m_db.GetName(uuid);
        item.type = m_db.GetTypeEx(uuid);
        item.sourceFolder = source;
        item.targetFolder = target;
        return item;
    }

    std::vector<CUUID> References(const CUUID& uuid)
    {
        std::vector<CUUID> found;
        CVDBFile(&m_db).EnumReferences(
            uuid,
            [&](const char*, const VDBFD* record, void*) {
                found.push_back(record->uuid);
                return true;
            },
            nullptr, CKezDbI::eRequestName);
        return found;
    }

    std::shared_ptr<kez::engine::IServerEngine> m_engine;
    kez::engine::SessionId m_session = 0;
    CUUID m_other;
};

TEST_F(CopyEtcItemsTest, UniqueNameCountsOverEveryType)
{
    EXPECT_EQ(MakeUniqueTargetName(m_db, m_empty, "scene.scn"), "scene.scn");
    // "other" is taken by a file of type 300, and a folder name clashes with a file's.
    EXPECT_EQ(MakeUniqueTargetName(m_db, m_empty, "other"), "other(1)");
    m_db.AddFolder(m_empty, "wood.png(2)");
    EXPECT_EQ(MakeUniqueTargetName(m_db, m_empty, "wood.png"), "wood.png(3)");
}

TEST_F(CopyEtcItemsTest, LinkMoveAndDuplicateOneEntry)
{
    struct Case
    {
        const char* label;
        std::function<SItemOutcome()> run;
        bool ok;
        bool done;
        std::wstring info;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"link", [&] { return LinkItem(m_db, Item(m_scene, m_show, m_empty)); }, true, true, L"Linked successfully!",
         [&] {
             EXPECT_EQ(m_db.GetName(m_empty, m_scene), "scene.scn");
             EXPECT_EQ(m_db.GetName(m_show, m_scene), "scene.scn");
         }},
        {"link renamed", [&] { return LinkItem(m_db, Item(m_image, m_show, m_empty)); }, true, true,
         L"Linked successfully! (Renamed to 'wood.png(2)')",
         [&] { EXPECT_EQ(m_db.GetName(m_empty, m_image), "wood.png(2)"); }},
        {"link again",
         [&] { return LinkItem(m_db, Item(m_scene, m_show, m_empty)); },
         false,
         false,
         L"Link NOT successful! (Reason: A link to this file (named 'scene.scn') does already exist in 'Empty')",
         {}},
        {"link into the root", [&] { return LinkItem(m_db, Item(m_scene, m_show, CUUID())); }, false, false,
         L"Link NOT successful! (Reason: It is not possible to link a file into the root directory of a server)",
         [&] { EXPECT_TRUE(m_db.GetUuid(CUUID(), "scene.scn").IsNull()); }},
        {"move without a source",
         [&] {
             SCopyEtcItem item = Item(m_other, CUUID(), m_assets);
             item.folderLinkCount = 1;
             return MoveItem(m_db, item);
         },
         false,
         false,
         L"Move NOT successful! (Reason: Not clear from which source folder the move should be accomplished!)",
         {}},
        {"move a file", [&] { return MoveItem(m_db, Item(m_other, m_empty, m_assets)); }, true, true,
         L"Moved successfully!",
         [&] {
             EXPECT_EQ(m_db.GetName(m_assets, m_other), "other");
             EXPECT_TRUE(m_db.GetName(m_empty, m_other).empty());
         }},
        {"move to where it is listed",
         [&] { return MoveItem(m_db, Item(m_other, m_empty, m_assets)); },
         false,
         false,
         L"Move NOT successful! (Reason: The file named 'other' is already linked to 'Assets'!)",
         {}},
        {"move a project", [&] { return MoveItem(m_db, Item(m_show, m_assets, m_empty)); }, true, true,
         L"Moved successfully!", [&] { EXPECT_EQ(m_db.GetPathName(m_show), "/Empty/Show"); }},
        {"move a folder onto its name",
         [&] {
             m_db.AddFolder(m_assets, "Show");
             return MoveItem(m_db, Item(m_show, m_empty, m_assets));
         },
         false, false, L"Move NOT successful! (Reason: A folder/project named 'Show' does already exist in 'Assets'!)",
         [&] { EXPECT_EQ(m_db.GetPathName(m_show), "/Empty/Show"); }},
        {"duplicate beside the original",
         [&] {
             SDuplicateMaps maps;
             return DuplicateItem(m_db, Item(m_scene, m_show, m_show), false, maps);
         },
         true, true, L"Duplicated successfully! (Renamed to 'scene.scn(1)')",
         [&] {
             const CUUID copy = m_db.GetUuid(m_show, "scene.scn(1)");
             ASSERT_FALSE(copy.IsNull());
             EXPECT_NE(copy, m_scene);
             EXPECT_EQ(m_db.GetTypeEx(copy), kTypeScene);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const SItemOutcome outcome = c.run();
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(outcome.done, c.done);
        EXPECT_EQ(outcome.info, c.info);
        EXPECT_EQ(outcome.errorCode.empty(), c.ok || outcome.errorCode.empty());
        if (c.check)
            c.check();
    }
}

TEST_F(CopyEtcItemsTest, RefusedMoveCarriesTheErrorCode)
{
    std::unique_ptr<CKezDbI> user = LoginUser("mover");
    ASSERT_TRUE(CVDBFile(&m_db).Lock(m_image)) << Describe(m_db);
    const SItemOutcome outcome = MoveItem(*user, Item(m_image, m_show, m_assets));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.info.rfind(L"Move NOT successful! (Reason: ", 0), 0u) << outcome.info;
    EXPECT_FALSE(outcome.errorCode.empty());
    EXPECT_EQ(m_db.GetName(m_show, m_image), "wood.png");
}

TEST_F(CopyEtcItemsTest, DuplicatesWithReferencesReferToEachOther)
{
    for (const bool referrerFirst : {true, false}) {
        SCOPED_TRACE(referrerFirst ? "scene first" : "image first");
        const CUUID target = m_db.AddFolder(CUUID(), referrerFirst ? "First" : "Second");
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(m_engine->SetReferences(m_session, m_scene, {m_image}, error)) << error.GetText();
        SDuplicateMaps maps;
        const std::vector<CUUID> order = referrerFirst ? std::vector{m_scene, m_image} : std::vector{m_image, m_scene};
        for (const CUUID& uuid : order) {
            const SItemOutcome outcome = DuplicateItem(m_db, Item(uuid, m_show, target), true, maps);
            EXPECT_TRUE(outcome.ok) << outcome.info;
            EXPECT_EQ(outcome.info, L"Duplicated successfully!");
        }
        ASSERT_EQ(maps.duplicates.size(), 2u);
        EXPECT_TRUE(maps.pendingReferences.empty());
        EXPECT_EQ(References(maps.duplicates[m_scene]), std::vector{maps.duplicates[m_image]});
        EXPECT_EQ(References(m_scene), std::vector{m_image});
    }
}

TEST_F(CopyEtcItemsTest, ModeTextsAndFlags)
{
    const std::vector<std::tuple<std::uint32_t, std::wstring, std::uint32_t>> table = {
        {eCopyEtcNone, L"", 0},
        {eCopyEtcLink, L"Link", 1},
        {eCopyEtcMove, L"Move", 2},
        {eCopyEtcDuplicate, L"Duplicate", 4},
        {eCopyEtcDuplicateAllReferences, L"Duplicate with references", 32},
        {eCopyEtcAsk, L"", 0},
    };
    for (const auto& [mode, text, flag] : table) {
        EXPECT_EQ(GetCopyEtcActionText(mode), text) << mode;
        EXPECT_EQ(GetCopyEtcOperationFlag(mode), flag) << mode;
    }
}

} // namespace
} // namespace kez::actionlog::test
