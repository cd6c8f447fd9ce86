/*
 * Checks the references and links page of a file's sheet, from the parsing of a link entry's label
 * to the tree itself. Each page case first builds files, references and links through the engine
 * session, then opens the page, because the root's level is read on opening. Deeper levels are
 * read when an entry is expanded, and GetLevelsLoaded tells how many reads took place. The tree is
 * searched by exact item texts, so labels and their counts are part of what is checked.
 */
#include "gui/platform/ui/Resizable.h"
#include "gui/properties/DlgPropPageRefsAndLinks.h"

#include "base/serverdata/VQZServersData.h"
#include "gui/platform/ui/Menu.h"

#include "PropertiesFixture.h"

#include <string>
#include <vector>

namespace kez::properties::test {
namespace {

TEST(ExtractNameFromLinkItemText, TakesTheNameBetweenTheLastSeparatorAndTheLastParenthesis)
{
    struct SCase
    {
        std::wstring text;
        bool result;
        std::wstring name;
    };
    // In "work/Scenes/Sub (shot.scn)" the last " (" ends the name and the separator before it
    // starts it, which leaves "Sub". Without a separator the result is false, yet the name still
    // receives the text before the last " (", as "Scenes (x)" shows. With no " (" at all the whole
    // text comes back, slash included.
    const SCase cases[] = {
        {L"work/Scenes/Sub (shot.scn)", true, L"Sub"},
        {L"work\\Sub (a (b).scn)", true, L"Sub (a"}, // the last " (" counts
        {L"Scenes (x) (shot.scn)", false, L"Scenes (x)"},
        {L"a/b (c)/d (e)", true, L"d"},
        {L"no parenthesis/here", false, L"no parenthesis/here"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        // A starting value that no case expects, so a name left untouched would show up, also
        // where the result is false.
        std::wstring name = L"old";
        EXPECT_EQ(ExtractNameFromLinkItemText(c.text, name), c.result);
        EXPECT_EQ(name, c.name);
    }
}

class RefsAndLinksPageTest : public PropertiesFixture
{
protected:
    void References(const CUUID& from, const std::vector<CUUID>& to)
    {
        CVDBConstants::DBERROR error;
        // A failed ASSERT returns from this helper only; the calling case goes on and fails at its
        // own checks.
        ASSERT_TRUE(engine->SetReferences(admin, from, to, error)) << error.GetText();
    }

    // Gives null when the sheet did not open, when its first page has another class and when that
    // page has no window, so a case needs to check just the one pointer.
    CDlgPropPageRefsAndLinks* Open(const CUUID& uuid, const std::wstring& name)
    {
        row = Row(uuid, name);
        sheet = OpenSheet({row.get()}, {EPropertyPage::eRefsAndLinks});
        if (!sheet)
            return nullptr;
        auto* page = dynamic_cast<CDlgPropPageRefsAndLinks*>(sheet->GetPage(0));
        return page && page->GetSafeHwnd() ? page : nullptr;
    }

    // The texts of the item's children, in tree order.
    static std::vector<std::wstring> Children(const CTreeCtrl& tree, HTREEITEM item)
    {
        std::vector<std::wstring> texts;
        for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
            texts.push_back(tree.GetItemText(child));
        return texts;
    }
    // Compares the complete text, count included: finding "References (2)" also proves that there
    // are two.
    static HTREEITEM Child(const CTreeCtrl& tree, HTREEITEM item, const std::wstring& text)
    {
        for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
            if (tree.GetItemText(child) == text)
                return child;
        return nullptr;
    }
    static int Image(const CTreeCtrl& tree, HTREEITEM item)
    {
        // No valid image index, so an item whose image was not filled in cannot pass for image 0.
        int image = -1;
        int selected = -1;
        tree.GetItemImage(item, image, selected);
        return image;
    }
    // The label of a type group, made of the type's name on the console's server and the count,
    // for example "UNKNOWN (2)" when the server data has no name for the type.
    std::wstring TypeGroup(int count) const
    {
        std::wstring name = CVQZServersData::GetTypeName(serverId, kTypeScene);
        if (name.empty())
            name = L"UNKNOWN";
        return name + L" (" + std::to_wstring(count) + L")";
    }

    std::unique_ptr<CRowFiles> row;
    CDlgPropertySheet* sheet = nullptr;
};

// A wider page widens the header's values with the tree.
TEST_F(RefsAndLinksPageTest, TheHeaderValuesStretchWithThePage)
{
    CDlgPropPageRefsAndLinks* page = Open(AddFile("wide.scn"), L"wide.scn");
    ASSERT_NE(page, nullptr);
    ExpectHeaderStretchesWithPage(*page, page->m_TcLinks);
    // Equal widths after the resize show that the name field was stretched along with the UUID
    // field, not just the latter.
    EXPECT_EQ(kez::ui::GetRectInAncestor(page->m_header.stName, *page).Width(),
              CRect(kez::ui::GetRectInAncestor(page->m_header.edUUID, *page)).Width());
}

TEST_F(RefsAndLinksPageTest, AFileWithoutLinksShowsItsTwoEmptyCategories)
{
    const CUUID file = AddFile("alone.scn");
    CDlgPropPageRefsAndLinks* page = Open(file, L"alone.scn");
    ASSERT_NE(page, nullptr);
    const CTreeCtrl& tree = page->m_TcLinks;
    HTREEITEM root = tree.GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(tree.GetItemText(root), L"alone.scn");
    EXPECT_TRUE(tree.GetItemState(root, TVIS_EXPANDED));
    // The root gets no "Folder links" category although the file lies in "work"; the entries below
    // the root do get one.
    EXPECT_EQ(Children(tree, root), (std::vector<std::wstring>{L"References (0)", L"File links (0)"}));
    // Reading the root's own level on opening counts as the first load.
    EXPECT_EQ(page->GetLevelsLoaded(), 1);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(RefsAndLinksPageTest, ReferencesAreGroupedByTypeAndLoadedOneLevelAtATime)
{
    const CUUID a = AddFile("a.scn");
    const CUUID b = AddFile("b.scn");
    const CUUID c = AddFile("c.scn");
    // Set as c, b but listed below as b.scn, c.scn, so the tree does not keep the order given
    // here. Together with the reference from b back to a this also makes the cycle that the case
    // needs.
    References(a, {c, b});
    References(b, {a});
    CDlgPropPageRefsAndLinks* page = Open(a, L"a.scn");
    ASSERT_NE(page, nullptr);
    CVTreeCtrlEx& tree = page->m_TcLinks;
    HTREEITEM root = tree.GetRootItem();
    HTREEITEM references = Child(tree, root, L"References (2)");
    ASSERT_NE(references, nullptr);
    EXPECT_EQ(Image(tree, references), CDlgPropPageRefsAndLinks::kImageReferences);
    HTREEITEM group = Child(tree, references, TypeGroup(2));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Children(tree, group), (std::vector<std::wstring>{L"b.scn", L"c.scn"}));
    // a is referenced by b: a file link of the root.
    HTREEITEM fileLinks = Child(tree, root, L"File links (1)");
    ASSERT_NE(fileLinks, nullptr);

    // Opening b reads its level: all three categories, a among its references marked circular.
    HTREEITEM b1 = Child(tree, group, L"b.scn");
    // The entry has to announce children before its level is read, or there would be no way to
    // open it.
    ASSERT_TRUE(tree.ItemHasChildren(b1));
    ASSERT_TRUE(tree.Expand(b1, TVE_EXPAND));
    // One expand costs one read, which brings in all categories of b together.
    EXPECT_EQ(page->GetLevelsLoaded(), 2);
    EXPECT_EQ(Children(tree, b1),
              (std::vector<std::wstring>{L"References (1)", L"Folder links (1)", L"File links (1)"}));
    HTREEITEM circular =
        Child(tree, Child(tree, Child(tree, b1, L"References (1)"), TypeGroup(1)), L"a.scn (circular referenced)");
    ASSERT_NE(circular, nullptr);
    EXPECT_EQ(Image(tree, circular), CDlgPropPageRefsAndLinks::kImageSelf);
    EXPECT_EQ(tree.GetItemColor(circular), static_cast<DWORD>(RGB(255, 0, 0)));

    // Through a file link the same object is the file itself, but not circular.
    HTREEITEM linker = Child(tree, Child(tree, fileLinks, TypeGroup(1)), L"b.scn");
    ASSERT_NE(linker, nullptr);
    ASSERT_TRUE(tree.Expand(linker, TVE_EXPAND));
    HTREEITEM plain = Child(tree, Child(tree, Child(tree, linker, L"References (1)"), TypeGroup(1)), L"a.scn");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Image(tree, plain), CDlgPropPageRefsAndLinks::kImageSelf);
    EXPECT_EQ(tree.GetItemColor(plain), CVTreeCtrlEx::kNoColor);

    // Closing and opening again reads nothing more.
    const int loaded = page->GetLevelsLoaded();
    ASSERT_TRUE(tree.Expand(b1, TVE_COLLAPSE));
    ASSERT_TRUE(tree.Expand(b1, TVE_EXPAND));
    EXPECT_EQ(page->GetLevelsLoaded(), loaded);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(RefsAndLinksPageTest, AFolderLinkEntryNamesItsFolderAndOffersItsProperties)
{
    const CUUID scenes = AddContainer(folder, "Scenes", 1);
    // Made with type 2, unlike its parent; the menu text further down calls it a project.
    const CUUID sub = AddContainer(scenes, "Sub", 2);
    const CUUID a = AddFile("a.scn");
    const CUUID b = AddFile("b.scn");
    CVDBConstants::DBERROR error;
    // The link's name differs from the file's own, so the label shows which of the two is used.
    // The file now sits in two folders, "work" and "Sub", which is why "Folder links (2)" is
    // expected.
    ASSERT_TRUE(engine->AddLink(admin, b, sub, "b-in-sub.scn", error)) << error.GetText();
    References(a, {b});
    CDlgPropPageRefsAndLinks* page = Open(a, L"a.scn");
    ASSERT_NE(page, nullptr);
    CVTreeCtrlEx& tree = page->m_TcLinks;
    HTREEITEM root = tree.GetRootItem();
    HTREEITEM entry = Child(tree, Child(tree, Child(tree, root, L"References (1)"), TypeGroup(1)), L"b.scn");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(tree.Expand(entry, TVE_EXPAND));
    HTREEITEM folderLinks = Child(tree, entry, L"Folder links (2)");
    ASSERT_NE(folderLinks, nullptr);
    HTREEITEM link = Child(tree, folderLinks, L"work/Scenes/Sub (b-in-sub.scn)");
    ASSERT_NE(link, nullptr) << ::testing::PrintToString(Children(tree, folderLinks));
    // A folder link is a leaf: expanding goes on through files, not through folders.
    EXPECT_FALSE(tree.ItemHasChildren(link));
    EXPECT_TRUE(page->IsFolderLinkItem(link));
    EXPECT_FALSE(page->IsFolderLinkItem(entry));

    struct SCase
    {
        HTREEITEM item;
        bool menu;
        UINT defaultItem;
        std::wstring properties;
    };
    // Categories and type groups have no menu, and neither has the root. The value 0xFFFFFFFF
    // stands for a menu without a default item, which is what a file entry gets; a folder link
    // defaults to opening in the explorer.
    const SCase cases[] = {
        {root, false, 0, L""},
        {folderLinks, false, 0, L""},
        {Child(tree, Child(tree, root, L"References (1)"), TypeGroup(1)), false, 0, L""},
        {entry, true, 0xFFFFFFFF, L"&Properties..."},
        {link, true, CDlgPropPageRefsAndLinks::ID_POPUP_OPEN_IN_EXPLORER, L"&Properties of project 'Sub'..."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(tree.GetItemText(c.item));
        CMenu menu;
        CMenu* popup = nullptr;
        // The popup is used only after a true result; cases without a menu stop at the next check.
        ASSERT_EQ(page->PrepareContextMenu(c.item, menu, popup), c.menu);
        if (!c.menu)
            continue;
        EXPECT_EQ(popup->GetDefaultItem(0), c.defaultItem);
        std::wstring text;
        popup->GetMenuString(CDlgPropPageRefsAndLinks::ID_POPUP_PROPERTIES, text, MF_BYCOMMAND);
        EXPECT_EQ(text, c.properties);
    }
}

TEST_F(RefsAndLinksPageTest, AServerThatIsGoneIsSaidWhenAnEntryOpens)
{
    const CUUID a = AddFile("a.scn");
    const CUUID b = AddFile("b.scn");
    References(a, {b});
    CDlgPropPageRefsAndLinks* page = Open(a, L"a.scn");
    ASSERT_NE(page, nullptr);
    CVTreeCtrlEx& tree = page->m_TcLinks;
    HTREEITEM entry =
        Child(tree, Child(tree, Child(tree, tree.GetRootItem(), L"References (1)"), TypeGroup(1)), L"b.scn");
    ASSERT_NE(entry, nullptr);
    *sheet->m_vecRows.front() = CRowFiles(0, a, L"a.scn", kTypeScene, 10, false);
    // The row now carries server id 0, under which the read finds no server. The result of Expand
    // is not checked; what counts is that no child appears, no level is counted and a single
    // message is shown.
    tree.Expand(entry, TVE_EXPAND);
    EXPECT_EQ(tree.GetChildItem(entry), nullptr);
    EXPECT_EQ(page->GetLevelsLoaded(), 1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"The server is not available anymore!");
}

} // namespace
} // namespace kez::properties::test
