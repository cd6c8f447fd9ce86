/*
 * Checks the property page that lists the duplicates of a file, meaning other files with the same
 * checksum, whatever their type. The tests store files through the fixture's engine, open a sheet
 * that holds just this page and read its tree: the object at the root, a node for each type below
 * it, and the duplicates below those. Opening a duplicate's properties goes through a replaceable
 * navigation interface, so a recorder is put in its place and its entries are compared with the
 * stored file.
 */
#include "gui/properties/DlgPropPageDuplicates.h"

#include "PropertiesFixture.h"
#include "base/serverdata/VQZServersData.h"
#include "gui/platform/ui/Menu.h"
#include "gui/properties/PropPageObjectNavigation.h"
#include "gui/properties/PropertyPageMakers.h"

namespace kez::properties::test {
namespace {

// Keeps the arguments of each request and opens no window, so the null handle it returns is the
// whole answer the page gets.
class RecordingNavigation : public IPropPageObjectNavigation
{
public:
    HWND ShowProperties(CWnd*, unsigned short serverId, const CUUID& uuid, const std::wstring& name,
                        unsigned short type, std::uint64_t size) override
    {
        opened.push_back({serverId, uuid, name, type, size});
        return nullptr;
    }
    struct SOpened
    {
        unsigned short serverId;
        CUUID uuid;
        std::wstring name;
        unsigned short type;
        std::uint64_t size;
    };
    std::vector<SOpened> opened;
};

class DuplicatesTest : public PropertiesFixture
{
protected:
    static constexpr std::uint16_t kTypeImage = 49;

    // The checksum is handed in, not computed from contents, so two calls with the same value are
    // enough to make duplicates. A refused add is reported as a test failure and gives a default
    // CUUID, so the calling test runs on.
    CUUID AddWithChecksum(const std::string& name, std::uint16_t type, const CCRC64& checksum)
    {
        kez::engine::NewFileRecord file;
        file.name = name;
        file.type = type;
        file.size = 10;
        file.checksum = checksum;
        CVDBConstants::DBERROR error;
        std::vector<CUUID> uuids;
        EXPECT_TRUE(engine->AddFiles(admin, folder, {file}, uuids, error)) << error.GetText();
        return uuids.empty() ? CUUID() : uuids.front();
    }

    // Gives null when no sheet opens or its first page is of another class, so callers assert on
    // the result before using it. The sheet is handed a raw pointer, which is why the row lives in
    // the fixture and not in this function.
    CDlgPropPageDuplicates* Open(const CUUID& uuid, const std::wstring& name)
    {
        row = Row(uuid, name);
        CDlgPropertySheet* sheet = OpenSheet({row.get()}, {EPropertyPage::eDuplicates});
        return sheet ? dynamic_cast<CDlgPropPageDuplicates*>(sheet->GetPage(0)) : nullptr;
    }

    static std::vector<std::wstring> Children(CTreeCtrl& tree, HTREEITEM item)
    {
        std::vector<std::wstring> texts;
        for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
            texts.push_back(tree.GetItemText(child));
        return texts;
    }

    std::unique_ptr<CRowFiles> row;
    const CCRC64 shared{0x1234, 0x5678};
};

TEST_F(DuplicatesTest, DuplicatesAreGroupedByTypeWithTheirCount)
{
    const CUUID object = AddWithChecksum("object", kTypeScene, shared);
    const CUUID sameType = AddWithChecksum("copy", kTypeScene, shared);
    const CUUID image1 = AddWithChecksum("still 1", kTypeImage, shared);
    const CUUID image2 = AddWithChecksum("still 2", kTypeImage, shared);
    // Has the object's type but another checksum; if it counted, the scene node below would read 2
    // instead of 1.
    AddWithChecksum("other", kTypeScene, CCRC64(9, 9));
    EXPECT_TRUE(DoesAtLeastOneDuplicateExist(*Row(object, L"object")));

    RecordingNavigation navigation;
    // The setter hands back the navigation it replaces, which is put back once the menu command
    // has run.
    IPropPageObjectNavigation* previous = SetPropPageObjectNavigation(&navigation);
    CDlgPropPageDuplicates* page = Open(object, L"object");
    ASSERT_NE(page, nullptr);
    CVTreeCtrl& tree = page->GetTree();
    HTREEITEM root = tree.GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(tree.GetItemText(root), L"object");
    const std::wstring scene = CVQZServersData::GetTypeName(serverId, kTypeScene);
    const std::wstring image = CVQZServersData::GetTypeName(serverId, kTypeImage);
    // Four files share the checksum. Without the object itself that leaves one scene and two
    // images, hence the counts 1 and 2.
    EXPECT_EQ(Children(tree, root), (std::vector<std::wstring>{scene + L"(1)", image + L"(2)"}));
    HTREEITEM sceneNode = tree.GetChildItem(root);
    HTREEITEM imageNode = tree.GetNextSiblingItem(sceneNode);
    // The object itself is no duplicate of its own.
    EXPECT_EQ(Children(tree, sceneNode), std::vector<std::wstring>{L"copy"});
    EXPECT_EQ(Children(tree, imageNode).size(), 2u);
    ASSERT_NE(page->GetDuplicateOf(tree.GetChildItem(sceneNode)), nullptr);
    EXPECT_EQ(*page->GetDuplicateOf(tree.GetChildItem(sceneNode)), sameType);
    // The order of the two images is left open, so either uuid is accepted for each node.
    for (HTREEITEM item = tree.GetChildItem(imageNode); item; item = tree.GetNextSiblingItem(item)) {
        ASSERT_NE(page->GetDuplicateOf(item), nullptr);
        EXPECT_TRUE(*page->GetDuplicateOf(item) == image1 || *page->GetDuplicateOf(item) == image2);
    }

    // Only duplicates get the menu; its properties open the duplicate with the object's type.
    struct SMenuCase
    {
        const char* name;
        HTREEITEM item;
        bool menu;
    };
    // The root and the type nodes stand for no duplicate, so building the menu for them must
    // answer false.
    for (const SMenuCase& c : {SMenuCase{"root", root, false}, SMenuCase{"type node", sceneNode, false},
                               SMenuCase{"duplicate", tree.GetChildItem(sceneNode), true}}) {
        SCOPED_TRACE(c.name);
        CMenu menu;
        EXPECT_EQ(page->BuildContextMenu(menu, c.item), c.menu);
        if (c.menu) {
            EXPECT_EQ(menu.GetSubMenu(0)->GetDefaultItem(0), kIdPopupProperties);
        }
    }
    // The command takes no item, so the selection made here tells it which duplicate to open.
    tree.SelectItem(tree.GetChildItem(sceneNode));
    page->OnPopupProperties();
    SetPropPageObjectNavigation(previous);
    ASSERT_EQ(navigation.opened.size(), 1u);
    EXPECT_EQ(navigation.opened.front().serverId, serverId);
    EXPECT_EQ(navigation.opened.front().uuid, sameType);
    EXPECT_EQ(navigation.opened.front().name, L"copy");
    EXPECT_EQ(navigation.opened.front().type, kTypeScene);
}

TEST_F(DuplicatesTest, WithoutDuplicatesThePageIsNotOfferedAndShowsNothing)
{
    const CUUID object = AddWithChecksum("alone", kTypeScene, shared);
    AddWithChecksum("other", kTypeScene, CCRC64(9, 9));
    EXPECT_FALSE(DoesAtLeastOneDuplicateExist(*Row(object, L"alone")));
    // A null first argument is answered with false as well.
    EXPECT_FALSE(CDlgPropPageDuplicates::DoesAtLeastOneDuplicateExist(nullptr, object));
    // The sheet is told which page to show, so the page can be opened although it would not be
    // offered. Its tree then has no items at all, not even a root for the object.
    CDlgPropPageDuplicates* page = Open(object, L"alone");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTree().GetCount(), 0u);
}

} // namespace
} // namespace kez::properties::test
