/*
 * Tests a tree that shows what an archived file references and links to, and fetches the details
 * of an object only when its item is opened. The small archive made by LinkedFiles is written to
 * disk, the sheet answers the page's requests from it, and Lines turns a branch into text that can
 * be compared whole. Items are found by their texts with Path, so a changed count in a label also
 * changes the path to everything below it. Commands on the selected item are checked through what
 * the sheet and the properties recorder have noted.
 */
#include "gui/archiveprops/PropPageArchiveFileRefsAndLinks.h"

#include "ArchivePagesFixture.h"

#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/properties/PropPageObjectNavigation.h"

#include <gtest/gtest.h>

namespace kez::archiveprops::test {
namespace {

const CUUID kGone1("EE000000-0000-0000-0000000000000004");
const CUUID kGone2("EE000000-0000-0000-0000000000000005");
const CUUID kScenes("F0000000-0000-0000-0000000000000006");

// A (in "Scenes") references B, itself and two objects of unnamed types the archive does not
// hold, and links to B; B (in "Scenes") references C.
kez::test::ArchiveContent LinkedFiles()
{
    using kez::test::FileRecord;
    kez::test::ArchiveContent content;
    content.model.info.rootPath = "Root";
    // Types 77 and 78 of the two lost objects are left out on purpose: each then forms a MISSING
    // group of its own.
    content.model.fileTypes = {{5, "Text"}, {49, "Image"}};
    content.model.paths = {kez::test::FolderRecord(kScenes, 1, "Scenes", CUUID())};
    auto a = FileRecord(kA, 5, "a.txt", 100, kScenes);
    // The reference of A to itself puts the file's own item a second time into the tree, below the
    // root's.
    a.references = {Reference(kB, 49), Reference(kA, 5), Reference(kGone1, 77), Reference(kGone2, 78)};
    a.fileLinks = {kB};
    auto b = FileRecord(kB, 49, "b.img", 500, kScenes);
    b.references = {Reference(kC, 5)};
    content.model.files = {a, b, FileRecord(kC, 5, "c.txt", 50, CUUID())};
    return content;
}

class RefsAndLinksPageTest : public ArchivePagesTest
{
protected:
    CVPropPageArchiveFileRefsAndLinks* OpenPage(const std::string& path)
    {
        Open(path, kA, L"a.txt", 5, 100, {&NewArchiveFilePageRefsAndLinks});
        return FirstPage<CVPropPageArchiveFileRefsAndLinks>();
    }
    // The branch below item, one line per item: two blanks per depth, its text and image,
    // "+" for the children marker of an item without children.
    static std::wstring Lines(CVTreeCtrlEx& tree, HTREEITEM root)
    {
        std::wstring text;
        HTREEITEM current = nullptr;
        // The call moves current on by itself, so the loop needs no step of its own; it ends when
        // the branch has no further item.
        while (HTREEITEM item = CVTreeCtrlEx::GetNextItemInSubtree(tree, root, current, true)) {
            int depth = 0;
            // Counts the parents between the item and the root of the branch, which is not
            // counted. A c.txt below References and Text has depth 2 and gets four blanks.
            for (HTREEITEM up = tree.GetParentItem(item); up && up != root; up = tree.GetParentItem(up))
                ++depth;
            int image = 0;
            int selected = 0;
            tree.GetItemImage(item, image, selected);
            text += std::wstring(static_cast<std::size_t>(depth) * 2, L' ') + tree.GetItemText(item) + L" [" +
                    std::to_wstring(image) + L"]" +
                    (tree.ItemHasChildren(item) && !tree.GetChildItem(item) ? L" +" : L"") + L"\n";
        }
        return text;
    }
    static HTREEITEM Child(CVTreeCtrlEx& tree, HTREEITEM parent, const std::wstring& text)
    {
        // A null parent stands for the top level. With equal texts, as for the two MISSING groups,
        // the first one wins.
        for (HTREEITEM item = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); item;
             item = tree.GetNextSiblingItem(item))
            if (tree.GetItemText(item) == text)
                return item;
        return nullptr;
    }
    static HTREEITEM Path(CVTreeCtrlEx& tree, const std::vector<std::wstring>& texts)
    {
        HTREEITEM item = nullptr;
        for (const std::wstring& text : texts)
            if (!(item = Child(tree, item, text)))
                return nullptr;
        return item;
    }
    static void Expand(CVTreeCtrlEx& tree, HTREEITEM item)
    {
        // An open item has to be closed first, so that the expansion below is a new one.
        tree.Expand(item, TVE_COLLAPSE);
        tree.Expand(item, TVE_EXPAND);
    }
};

TEST_F(RefsAndLinksPageTest, FillsEachObjectOnDemandAndCopiesRepeats)
{
    CVPropPageArchiveFileRefsAndLinks* page = OpenPage(Write(LinkedFiles()));
    ASSERT_NE(page, nullptr);
    CVTreeCtrlEx& tree = page->GetTree();
    EXPECT_TRUE(page->GetRequestedObjects().empty()) << "the file properties come first";
    ASSERT_TRUE(sheet->LoadFileProp());
    // Loading the properties is what sends the first request, for the file itself.
    EXPECT_EQ(page->GetRequestedObjects(), std::set<CUUID>{kA});
    EXPECT_EQ(sheet->Answer(), 1);
    // The root shows no folder links of its own; unnamed types get a group each.
    EXPECT_EQ(Lines(tree, TVI_ROOT), L"a.txt [40]\n  References (4) [36]\n    Image (1) [64]\n      b.img [35] +\n"
                                     L"    MISSING (1) [0]\n      <missing> [44]\n    MISSING (1) [0]\n"
                                     L"      <missing> [44]\n    Text (1) [40]\n      a.txt [37] +\n"
                                     L"  File links (1) [35]\n    Image (1) [64]\n      b.img [35] +\n");

    // B is asked for when it is opened.
    const HTREEITEM referencedB = Path(tree, {L"a.txt", L"References (4)", L"Image (1)", L"b.img"});
    ASSERT_NE(referencedB, nullptr);
    Expand(tree, referencedB);
    // Objects stay in this set after their answer, so A is still listed. It tells what has ever
    // been asked for, while PendingRequests counts what is still open.
    EXPECT_EQ(page->GetRequestedObjects(), (std::set<CUUID>{kA, kB}));
    EXPECT_EQ(sheet->Answer(), 1);
    const std::wstring branchB = Lines(tree, referencedB);
    EXPECT_EQ(branchB, L"References (1) [36]\n  Text (1) [40]\n    c.txt [35] +\nFolder links (1) [34]\n"
                       L"  Root/Scenes (b.img) [34]\nFile links (0) [35]\n");

    // Opened again elsewhere, B's branch is copied; the file's own item gets its folder links
    // from the file properties.
    const HTREEITEM linkedB = Path(tree, {L"a.txt", L"File links (1)", L"Image (1)", L"b.img"});
    Expand(tree, linkedB);
    const HTREEITEM self = Path(tree, {L"a.txt", L"References (4)", L"Text (1)", L"a.txt"});
    Expand(tree, self);
    // B was fetched through the references and A for the root, so both branches are filled from
    // what the page already has.
    EXPECT_EQ(sheet->PendingRequests(), 0u) << "nothing asked twice";
    EXPECT_EQ(Lines(tree, linkedB), branchB);
    const std::wstring selfBranch = Lines(tree, self);
    EXPECT_EQ(selfBranch.rfind(L"References (4) [36]\n", 0), 0u);
    EXPECT_NE(selfBranch.find(L"    a.txt [37] +\nFolder links (1) [34]\n  Root/Scenes/ (a.txt) [34]\n"
                              L"File links (1) [35]\n"),
              std::wstring::npos)
        << Narrow(selfBranch);

    // A folder link selects B inside its folder; B itself is selected wherever it is.
    const HTREEITEM folderLink =
        Path(tree, {L"a.txt", L"References (4)", L"Image (1)", L"b.img", L"Folder links (1)", L"Root/Scenes (b.img)"});
    ASSERT_NE(folderLink, nullptr);
    EXPECT_TRUE(page->IsLeafObjectItem(folderLink));
    CMenu menu;
    ASSERT_TRUE(page->BuildContextMenu(menu, folderLink));
    std::wstring label;
    menu.GetSubMenu(0)->GetMenuString(kez::properties::kIdPopupProperties, label, MF_BYCOMMAND);
    EXPECT_EQ(label, L"&Properties of folder/project 'Scenes'...");
    EXPECT_EQ(menu.GetSubMenu(0)->GetDefaultItem(0), kez::properties::kIdPopupOpenInExplorer);
    // The root and a group heading stand for no object to act on, so no menu is built for them.
    for (const HTREEITEM none : {tree.GetRootItem(), Path(tree, {L"a.txt", L"References (4)"})}) {
        CMenu noMenu;
        EXPECT_FALSE(page->BuildContextMenu(noMenu, none));
    }
    tree.Expand(tree.GetParentItem(folderLink), TVE_EXPAND);
    // Both commands work on the tree's selection, so it has to be set before each pair of calls.
    tree.SelectItem(folderLink);
    page->OnSelectInArchivesView();
    page->OnProperties();
    tree.SelectItem(referencedB);
    page->OnSelectInArchivesView();
    page->OnProperties();
    // The folder link passes B together with its folder; the plain item passes B with a null
    // folder UUID.
    EXPECT_EQ(sheet->selected, (std::vector<std::pair<CUUID, CUUID>>{{kB, kScenes}, {kB, CUUID()}}));
    ASSERT_EQ(properties.opened.size(), 2u);
    EXPECT_EQ(properties.opened[0].uuid, kScenes);
    EXPECT_EQ(properties.opened[0].name, L"Scenes");
    // The folder is opened with type 1 and the file with type 0, so the type name is what tells
    // that the file is an image.
    EXPECT_EQ(properties.opened[0].type, 1);
    EXPECT_EQ(properties.opened[0].typeName, L"Folder");
    EXPECT_EQ(properties.opened[1].uuid, kB);
    EXPECT_EQ(properties.opened[1].name, L"b.img");
    EXPECT_EQ(properties.opened[1].type, 0);
    EXPECT_EQ(properties.opened[1].typeName, L"Image");
    EXPECT_EQ(properties.opened[1].title,
              L"Properties for 'b.img' in archive '" + sheet->GetArchivePath().GetFullPath() + L"'");

    // An object without a name is a leaf: opening it asks nothing.
    const HTREEITEM missing = Path(tree, {L"a.txt", L"References (4)", L"MISSING (1)", L"<missing>"});
    Expand(tree, missing);
    EXPECT_EQ(sheet->PendingRequests(), 0u);
}

TEST_F(RefsAndLinksPageTest, ADamagedArchiveShowsTheFileAlone)
{
    CVPropPageArchiveFileRefsAndLinks* page = OpenPage(WriteDamaged());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(sheet->LoadFileProp());
    // No request was sent, since the properties that would start one never arrived.
    EXPECT_EQ(sheet->Answer(), 0);
    EXPECT_EQ(Lines(page->GetTree(), TVI_ROOT), L"a.txt [40]\n");
}

} // namespace
} // namespace kez::archiveprops::test
