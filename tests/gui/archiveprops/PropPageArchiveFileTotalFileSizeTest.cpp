/*
 * Checks the page that adds up the size of an archived file and all it refers to. A case opens a
 * sheet with that one page and feeds it either from an archive on disk, where LoadFileProp asks
 * for the data and Answer delivers it, or by handing reference nodes straight to
 * OnReferenceChildren. The outcome is read back from the page's tree, flattened to indented text,
 * and from its total. Two rules are fixed here: an object counts once however often it is
 * referenced, and a reference cycle ends where it closes.
 */
#include "gui/archiveprops/PropPageArchiveFileTotalFileSize.h"

#include "ArchivePagesFixture.h"

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/properties/PropPageObjectNavigation.h"

#include <gtest/gtest.h>

namespace kez::archiveprops::test {
namespace {

const CUUID kD("D0000000-0000-0000-0000000000000004");
const CUUID kMissing("EE000000-0000-0000-0000000000000005");

// A references B, C and an object the archive does not hold; B references C and D; D
// references B again.
kez::test::ArchiveContent ReferencingFiles()
{
    using kez::test::FileRecord;
    kez::test::ArchiveContent content;
    auto a = FileRecord(kA, 5, "a.txt", 100, CUUID());
    // No record in the list of files has the uuid kMissing, so this reference leads nowhere; the
    // expected tree and total show no trace of it.
    a.references = {Reference(kB, 49), Reference(kC, 5), Reference(kMissing, 5)};
    auto b = FileRecord(kB, 49, "b.img", 500, CUUID());
    b.references = {Reference(kC, 5), Reference(kD, 49)};
    auto d = FileRecord(kD, 49, "d.img", 10, CUUID());
    d.references = {Reference(kB, 49)};
    content.model.files = {a, b, FileRecord(kC, 5, "c.txt", 50, CUUID()), d};
    return content;
}

std::wstring Sized(const std::wstring& name, const std::wstring& type, std::uint64_t size)
{
    return name + L" (" + type + L" - " + KezUtilities::FormatByteSize(static_cast<std::int64_t>(size)) + L")";
}

class TotalFileSizePageTest : public ArchivePagesTest
{
protected:
    CVPropPageArchiveFileTotalFileSize* OpenPage(const std::string& path)
    {
        Open(path, kA, L"a.txt", 5, 100, {&NewArchiveFilePageTotalFileSize});
        return FirstPage<CVPropPageArchiveFileTotalFileSize>();
    }
    // The tree, one line per item: two blanks per depth, its text, " [red]" for a repeat.
    static std::wstring Lines(CVTreeCtrlEx& tree)
    {
        std::wstring text;
        HTREEITEM current = nullptr;
        // The body does not assign current, so the walk moves on only because the call advances
        // it. Depth is counted by climbing the parents: the root has 0, its children 1 and so two
        // blanks.
        while (HTREEITEM item = CVTreeCtrlEx::GetNextItemInSubtree(tree, TVI_ROOT, current, true)) {
            int depth = 0;
            for (HTREEITEM up = tree.GetParentItem(item); up; up = tree.GetParentItem(up))
                ++depth;
            text += std::wstring(static_cast<std::size_t>(depth) * 2, L' ') + tree.GetItemText(item) +
                    (tree.GetItemColor(item) == kPropChangedColor ? L" [red]" : L"") + L"\n";
        }
        return text;
    }
    // Picks the entry by its item data, so a case does not depend on the order of the entries. If
    // none matches, the selection stays as it was. The cases call OnViewChange or OnSortChange
    // themselves afterwards to make the page react.
    static void Choose(CComboBox& combo, DWORD_PTR data)
    {
        for (int i = 0; i < combo.GetCount(); ++i)
            if (combo.GetItemData(i) == data)
                combo.SetCurSel(i);
    }
    // Returns the first item in tree order whose text starts with prefix, or null. Searching
    // backwards from position 0 can match only at the very start.
    static HTREEITEM Find(CVTreeCtrlEx& tree, const std::wstring& prefix)
    {
        HTREEITEM current = nullptr;
        while (HTREEITEM item = CVTreeCtrlEx::GetNextItemInSubtree(tree, TVI_ROOT, current, true))
            if (tree.GetItemText(item).rfind(prefix, 0) == 0)
                return item;
        return nullptr;
    }
};

TEST_F(TotalFileSizePageTest, CountsEachObjectOnceAndEndsCycles)
{
    CVPropPageArchiveFileTotalFileSize* page = OpenPage(Write(ReferencingFiles()));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(sheet->LoadFileProp());
    EXPECT_EQ(sheet->PendingRequests(), 1u);
    EXPECT_FALSE(sheet->RequestReferences(EArchiveFilePage::Content, kA)) << "only for the total size";
    EXPECT_EQ(sheet->Answer(), 1);

    CVTreeCtrlEx& tree = page->GetControls().tree;
    // B is reached from A and again from D, C from A and again from B, yet each adds its size
    // once, which gives 660.
    EXPECT_EQ(page->GetTotalSize(), 100u + 500u + 50u + 10u);
    std::wstring total;
    page->GetControls().total.GetWindowText(total);
    EXPECT_EQ(total, KezUtilities::FormatByteSize(660));
    // An object met again is red and without size; a reference back onto the path ends there.
    EXPECT_EQ(Lines(tree), Sized(L"a.txt", L"Text", 100) + L"\n  " + Sized(L"b.img", L"Image", 500) + L"\n    " +
                               Sized(L"c.txt", L"Text", 50) + L"\n    " + Sized(L"d.img", L"Image", 10) +
                               L"\n      b.img (Image) - circular reference [red]\n  c.txt (Text) [red]\n");

    // By size every object is listed once, largest first.
    Choose(page->GetControls().viewBy, 0);
    page->OnViewChange();
    // Item data 0 is the flat list: a.txt stays the root although b.img is larger, and the others
    // follow by falling size, 500, 50, 10. Its order is fixed, so the sort box is switched off.
    EXPECT_FALSE(page->GetControls().sortBy.IsWindowEnabled());
    EXPECT_EQ(Lines(tree), Sized(L"a.txt", L"Text", 100) + L"\n  " + Sized(L"b.img", L"Image", 500) + L"\n  " +
                               Sized(L"c.txt", L"Text", 50) + L"\n  " + Sized(L"d.img", L"Image", 10) + L"\n");
    EXPECT_EQ(page->GetTotalSize(), 660u);

    // The commands of a leaf: the sheet selects it, or opens its own sheet for it.
    Choose(page->GetControls().viewBy, 1);
    page->OnViewChange();
    // The prefix runs up to the dash before the size, so it finds the c.txt below b.img and not
    // the red repeat "c.txt (Text)".
    const HTREEITEM leaf = Find(tree, L"c.txt (Text - ");
    ASSERT_NE(leaf, nullptr);
    CMenu menu;
    ASSERT_TRUE(page->BuildContextMenu(menu, leaf));
    std::wstring selectText;
    menu.GetSubMenu(0)->GetMenuString(kez::properties::kIdPopupOpenInExplorer, selectText, MF_BYCOMMAND);
    EXPECT_EQ(selectText, L"Select in &archives view");
    EXPECT_EQ(menu.GetSubMenu(0)->GetDefaultItem(0), kez::properties::kIdPopupProperties);
    CMenu none;
    EXPECT_FALSE(page->BuildContextMenu(none, tree.GetRootItem())) << "the root gets no menu";
    // Both commands take no item and work on the tree's selection, so the leaf has to be selected
    // first.
    tree.SelectItem(leaf);
    page->OnSelectInArchivesView();
    ASSERT_EQ(sheet->selected.size(), 1u);
    EXPECT_EQ(sheet->selected.front(), std::make_pair(kC, CUUID()));
    page->OnProperties();
    ASSERT_EQ(properties.opened.size(), 1u);
    EXPECT_EQ(properties.opened.front().uuid, kC);
    EXPECT_EQ(properties.opened.front().name, L"c.txt");
    EXPECT_EQ(properties.opened.front().type, 0);
    EXPECT_EQ(properties.opened.front().typeName, L"Text");
    EXPECT_EQ(properties.opened.front().title,
              L"Properties for 'c.txt' in archive '" + sheet->GetArchivePath().GetFullPath() + L"'");
}

// Rows of reference nodes made by the test.
struct SNodes
{
    // The vector owns the node and the returned pointer is borrowed. It stays valid while more
    // nodes are added, because a growing vector moves the unique_ptrs and not the nodes.
    SArchiveRefNode* Add(const CUUID& uuid, const wchar_t* name, const wchar_t* type, std::uint64_t size)
    {
        auto row = std::make_unique<CRowFilesForVListCtrlIIS>(0, uuid, name, 5, size, false);
        row->AddTypeNameText(type);
        nodes.push_back(std::make_unique<SArchiveRefNode>(std::move(row)));
        return nodes.back().get();
    }
    std::vector<std::unique_ptr<SArchiveRefNode>> nodes;
};

TEST_F(TotalFileSizePageTest, SortOrdersOfTheReferenceView)
{
    SNodes made;
    ArchiveRefNodes children = {made.Add(CUUID(1), L"x", L"Text", 5), made.Add(CUUID(2), L"y", L"Image", 7),
                                made.Add(CUUID(3), L"z", L"Image", 50), made.Add(CUUID(4), L"w", L"Text", 70)};
    CVPropPageArchiveFileTotalFileSize* page = OpenPage("");
    ASSERT_NE(page, nullptr);
    page->OnReferenceChildren(children);
    // Frees the nodes before anything is sorted: the page has to take what it needs during
    // OnReferenceChildren, and sorting later must not touch them.
    made.nodes.clear();
    struct Case
    {
        kez::properties::ETotalSizeSort mode;
        std::wstring order;
    };
    // Sizes sort downwards, names and types upwards. By type and size, Image comes before Text,
    // giving z (50), y (7), then w (70), x (5).
    const Case cases[] = {
        {kez::properties::eTotalSizeSortByName, L"wxyz"},
        {kez::properties::eTotalSizeSortBySize, L"wzyx"},
        {kez::properties::eTotalSizeSortByTypeAndName, L"yzwx"},
        {kez::properties::eTotalSizeSortByTypeAndSize, L"zywx"},
    };
    CVTreeCtrlEx& tree = page->GetControls().tree;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Choose(page->GetControls().sortBy, static_cast<DWORD_PTR>(c.mode));
        page->OnSortChange();
        std::wstring order;
        for (HTREEITEM item = tree.GetChildItem(tree.GetRootItem()); item; item = tree.GetNextSiblingItem(item))
            order += tree.GetItemText(item).substr(0, 1);
        EXPECT_EQ(order, c.order);
    }
    EXPECT_EQ(page->GetTotalSize(), 100u + 5u + 7u + 50u + 70u);
}

TEST_F(TotalFileSizePageTest, ACycleOfNodesEndsWhereItCloses)
{
    // P references Q; Q references P and itself.
    SNodes made;
    SArchiveRefNode* p = made.Add(CUUID(1), L"p", L"Text", 3);
    SArchiveRefNode* q = made.Add(CUUID(2), L"q", L"Text", 4);
    p->m_setReferenced = {q};
    q->m_setReferenced = {p, q};
    CVPropPageArchiveFileTotalFileSize* page = OpenPage("");
    ASSERT_NE(page, nullptr);
    page->OnReferenceChildren({p});
    made.nodes.clear();
    EXPECT_EQ(Lines(page->GetControls().tree),
              Sized(L"a.txt", L"N/A", 100) + L"\n  " + Sized(L"p", L"Text", 3) + L"\n    " + Sized(L"q", L"Text", 4) +
                  L"\n      p (Text) - circular reference [red]\n      q (Text) - circular reference [red]\n");
    // 100 + 3 + 4: the two circular entries below q add nothing.
    EXPECT_EQ(page->GetTotalSize(), 107u);
}

TEST_F(TotalFileSizePageTest, ADamagedArchiveLeavesTheFileAlone)
{
    CVPropPageArchiveFileTotalFileSize* page = OpenPage(WriteDamaged());
    ASSERT_NE(page, nullptr);
    // LoadFileProp reports failure for the damaged archive, yet Answer still returns 1. The page
    // then shows the name and size the sheet was opened with, and N/A as the type.
    EXPECT_FALSE(sheet->LoadFileProp());
    EXPECT_EQ(sheet->Answer(), 1);
    EXPECT_EQ(Lines(page->GetControls().tree), Sized(L"a.txt", L"N/A", 100) + L"\n");
    EXPECT_EQ(page->GetTotalSize(), 100u);
    std::wstring total;
    page->GetControls().total.GetWindowText(total);
    EXPECT_EQ(total, KezUtilities::FormatByteSize(100));
}

} // namespace
} // namespace kez::archiveprops::test
