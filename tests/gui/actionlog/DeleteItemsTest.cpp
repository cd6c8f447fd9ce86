#include "base/platform/kezdbi/FilePoolFixture.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "gui/actionlog/ActionLogDeleteItems.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace kez::actionlog::test {
namespace {

// The pool's tree, with the scene also linked into /Empty and into /Other, and the scene
// referencing the image.
class DeleteItemsTest : public kez::test::FilePoolFixture
{
protected:
    void SetUp() override
    {
        FilePoolFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_db.GetEngineSession(m_engine, m_session));
        m_otherFolder = m_db.AddFolder(CUUID(), "Other");
        ASSERT_TRUE(m_db.WriteFolderLinkEx(m_scene, m_empty, "scene.scn")) << Describe(m_db);
        ASSERT_TRUE(m_db.WriteFolderLinkEx(m_scene, m_otherFolder, "scene.scn")) << Describe(m_db);
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(m_engine->SetReferences(m_session, m_scene, {m_image}, error)) << error.GetText();
    }

    SDeleteItem Item(const CUUID& uuid, const CUUID& folder = CUUID())
    {
        SDeleteItem item;
        item.uuid = uuid;
        item.name = m_db.GetName(uuid);
        item.type = m_db.GetTypeEx(uuid);
        item.folder = folder;
        return item;
    }

    static std::vector<std::pair<CUUID, CUUID>> Entries(const std::vector<SDeleteItem>& items)
    {
        std::vector<std::pair<CUUID, CUUID>> entries;
        for (const SDeleteItem& item : items)
            entries.emplace_back(item.uuid, item.folder);
        return entries;
    }

    int LinkCount(const CUUID& uuid)
    {
        return CVDBFile(&m_db).EnumFolderLinks(
            uuid, CKezDbI::EnumTreeFunction([](const char*, const VDBFD*, void*) { return true; }), nullptr,
            CKezDbI::eRequestNone);
    }

    std::shared_ptr<kez::engine::IServerEngine> m_engine;
    kez::engine::SessionId m_session = 0;
    CUUID m_otherFolder;
};

using Entry = std::pair<CUUID, CUUID>;

TEST_F(DeleteItemsTest, CollectsByMode)
{
    struct Case
    {
        const char* label;
        std::vector<SDeleteItem> selected;
        EDeleteMode mode;
        std::vector<Entry> expected;
    };
    const std::vector<Case> cases = {
        {"everywhere else of a listed file",
         {Item(m_scene, m_show)},
         eDeleteEverywhereElse,
         {{m_scene, m_empty}, {m_scene, m_otherFolder}}},
        {"everywhere else of a file without folder",
         {Item(m_scene)},
         eDeleteEverywhereElse,
         {{m_scene, m_show}, {m_scene, m_empty}, {m_scene, m_otherFolder}}},
        {"everywhere else of a folder",
         {Item(m_assets)},
         eDeleteEverywhereElse,
         {{m_scene, m_empty}, {m_scene, m_otherFolder}}},
        {"everywhere else of a file listed once", {Item(m_image, m_show)}, eDeleteEverywhereElse, {}},
        {"physically, a folder and its contents",
         {Item(m_assets)},
         eDeletePhysically,
         {{m_scene, CUUID()}, {m_image, CUUID()}, {m_assets, CUUID()}, {m_show, CUUID()}}},
        {"physically, an object twice and with its folder",
         {Item(m_image, m_show), Item(m_show), Item(m_image, m_show)},
         eDeletePhysically,
         {{m_scene, CUUID()}, {m_image, CUUID()}, {m_show, CUUID()}}},
        {"with all references",
         {Item(m_scene, m_empty)},
         eDeleteWithAllReferences,
         {{m_scene, CUUID()}, {m_image, CUUID()}}},
        {"with all references, the referenced first",
         {Item(m_image), Item(m_scene)},
         eDeleteWithAllReferences,
         {{m_scene, CUUID()}, {m_image, CUUID()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CDeleteCollector collector(m_db);
        std::vector<SDeleteItem> items;
        if (c.mode == eDeleteEverywhereElse) {
            items = collector.CollectEverywhereElse(c.selected);
        } else {
            items = collector.CollectComplete(c.selected, c.mode == eDeleteWithAllReferences);
            SortByDeleteRank(items);
        }
        auto entries = Entries(items);
        if (c.mode == eDeleteEverywhereElse)
            std::sort(entries.begin(), entries.end());
        auto expected = c.expected;
        if (c.mode == eDeleteEverywhereElse)
            std::sort(expected.begin(), expected.end());
        EXPECT_EQ(entries, expected);
    }
}

TEST_F(DeleteItemsTest, RanksPutScenesFirstAndProjectsLast)
{
    std::vector<SDeleteItem> items;
    for (const std::uint16_t type : {2, 1, 0, 999, 167, 148, 51, 195, 248, 49, 314, 274, 256, 212, 47, 50, 48}) {
        SDeleteItem item;
        item.type = type;
        items.push_back(item);
    }
    SortByDeleteRank(items);
    std::vector<std::uint16_t> order;
    for (const SDeleteItem& item : items)
        order.push_back(item.type);
    EXPECT_EQ(order,
              (std::vector<std::uint16_t>{48, 50, 47, 212, 256, 274, 314, 49, 248, 195, 51, 148, 167, 0, 999, 1, 2}));
    EXPECT_STREQ(GetDeleteModeText(0), L"Delete folder-links");
    EXPECT_STREQ(GetDeleteModeText(1), L"Delete physically");
    EXPECT_STREQ(GetDeleteModeText(2), L"Delete with all references");
    EXPECT_STREQ(GetDeleteModeText(3), L"Delete folder-links (everywhere else)");
    EXPECT_STREQ(GetDeleteModeText(7), L"Delete folder-links");
}

TEST_F(DeleteItemsTest, DeletesOneEntryByKind)
{
    struct Case
    {
        const char* label;
        SDeleteItem item;
        EDeleteMode mode;
        bool ok;
        bool deleted;
        std::wstring info;
        int sceneLinks; // -1: the scene is gone
    };
    const std::vector<Case> cases = {
        {"a link", Item(m_scene, m_otherFolder), eDeleteEverywhereElse, true, false, L"File deleted successfully", 2},
        {"the same link again", Item(m_scene, m_otherFolder), eDeleteFolderLinks, false, false, L"", 2},
        {"a file physically", Item(m_image), eDeletePhysically, true, true, L"File deleted successfully", 2},
        {"a file that is gone", Item(m_image), eDeleteFolderLinks, true, false,
         L"File could not be deleted! (Reason: It did not exist anymore)", 2},
        {"a project", Item(m_show), eDeletePhysically, true, true, L"Project deleted successfully", 1},
        // The scene goes with its last link.
        {"a folder", Item(m_empty), eDeleteFolderLinks, true, true, L"Folder deleted successfully", -1},
    };
    SDeleteContext context;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        context.mode = c.mode;
        const SDeleteOutcome outcome = DeleteItem(m_db, c.item, context);
        EXPECT_EQ(outcome.ok, c.ok) << outcome.info;
        EXPECT_EQ(outcome.deleted, c.deleted);
        if (c.ok)
            EXPECT_EQ(outcome.info, c.info);
        else
            EXPECT_EQ(outcome.info.rfind(L"File could not be deleted! (Reason: ", 0), 0u) << outcome.info;
        EXPECT_EQ(outcome.ok, outcome.errorCode.empty());
        EXPECT_FALSE(outcome.endRun);
        EXPECT_EQ(LinkCount(m_scene), c.sceneLinks);
    }
}

TEST_F(DeleteItemsTest, AsksBeforeDeletingSeveralLinks)
{
    struct Case
    {
        const char* label;
        unsigned lastAnswer;
        unsigned answer;
        bool asked;
        bool ok;
        bool endRun;
        std::wstring info;
        int links; // -1: the scene is gone
        unsigned lastAnswerAfter;
    };
    const std::vector<Case> cases = {
        {"cancel", eAnswerNo, eAnswerCancel, true, false, true, L"File was not deleted! (Reason: Canceled by user)", 3,
         eAnswerNo},
        {"no", eAnswerNo, eAnswerNo, true, false, false,
         L"File was not deleted! (Reason: User decided not to delete because it links into more than one folder)", 3,
         eAnswerNo},
        {"no to all before", eAnswerNoToAll, eAnswerYes, false, false, false,
         L"File was not deleted! (Reason: User decided not to delete because it links into more than one folder)", 3,
         eAnswerNoToAll},
        {"yes to all", eAnswerNo, eAnswerYesToAll, true, true, false, L"Deleted successfully!", -1, eAnswerYesToAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SDeleteContext context;
        context.mode = eDeleteFolderLinks;
        context.lastAnswer = c.lastAnswer;
        bool asked = false;
        context.ask = [&](const std::string& name) {
            asked = true;
            EXPECT_EQ(name, "scene.scn");
            return c.answer;
        };
        const SDeleteOutcome outcome = DeleteItem(m_db, Item(m_scene), context);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(outcome.endRun, c.endRun);
        EXPECT_EQ(outcome.deleted, c.ok);
        EXPECT_EQ(outcome.info, c.info);
        EXPECT_EQ(LinkCount(m_scene), c.links);
        EXPECT_EQ(context.lastAnswer, c.lastAnswerAfter);
    }
}

TEST_F(DeleteItemsTest, RefusedDeleteSucceedsOnRetry)
{
    std::unique_ptr<CKezDbI> user = LoginUser("holder");
    ASSERT_TRUE(CVDBFile(&m_db).Lock(m_image)) << Describe(m_db);
    SDeleteContext context;
    context.mode = eDeletePhysically;
    // Another user holds the image: the file and the project above it stay.
    for (const SDeleteItem& item : {Item(m_image), Item(m_show)}) {
        const SDeleteOutcome refused = DeleteItem(*user, item, context);
        EXPECT_FALSE(refused.ok);
        EXPECT_FALSE(refused.errorCode.empty());
    }
    EXPECT_EQ(m_db.GetTypeEx(m_image), kTypeImage);
    EXPECT_EQ(m_db.GetTypeEx(m_show), 2);

    ASSERT_TRUE(CVDBFile(&m_db).Unlock(m_image)) << Describe(m_db);
    for (const SDeleteItem& item : {Item(m_image), Item(m_show)}) {
        const SDeleteOutcome retried = DeleteItem(m_db, item, context);
        EXPECT_TRUE(retried.ok) << retried.info;
        EXPECT_TRUE(retried.deleted);
    }
    EXPECT_EQ(m_db.GetTypeEx(m_image), 0);
    EXPECT_EQ(m_db.GetTypeEx(m_show), 0);
}

} // namespace
} // namespace kez::actionlog::test
