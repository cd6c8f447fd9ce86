/*
 * Builds small graphs of files that refer to each other and checks how the total size page walks,
 * sums and shows them. A test adds files, links them with References and only then calls Open,
 * because the page collects the references while it opens. The results are read in two places: the
 * entries behind the page and the texts of its tree. Changes of view or sort order are made by
 * setting a combo and calling its handler.
 */
#include "gui/properties/DlgPropPageTotalFileSize.h"

#include "PropertiesFixture.h"
#include "base/serverdata/VQZServersData.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/platform/ui/Menu.h"
#include "gui/properties/PropPageObjectNavigation.h"

#include <algorithm>

namespace kez::properties::test {
namespace {

using Entry = CDlgPropPageTotalFileSize::SReferenceEntry;

class TotalFileSizeTest : public PropertiesFixture
{
protected:
    // Sets the objects that one file refers to. ASSERT_TRUE needs a function returning void, and a
    // failure leaves only this helper: the test itself is marked as failed but runs on.
    void References(const CUUID& from, const std::vector<CUUID>& to)
    {
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->SetReferences(admin, from, to, error)) << error.GetText();
    }

    // The row is stored in the fixture because the sheet is given a plain pointer to it. Null
    // means that no sheet opened or that the page is of another type.
    CDlgPropPageTotalFileSize* Open(const CUUID& uuid, const std::wstring& name)
    {
        row = Row(uuid, name);
        CDlgPropertySheet* sheet = OpenSheet({row.get()}, {EPropertyPage::eTotalFileSize});
        return sheet ? dynamic_cast<CDlgPropPageTotalFileSize*>(sheet->GetPage(0)) : nullptr;
    }

    // The item texts below the item, one level, in order.
    static std::vector<std::wstring> Children(CTreeCtrl& tree, HTREEITEM item)
    {
        // An item without children gives an empty list, as the first GetChildItem is then null.
        std::vector<std::wstring> texts;
        for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
            texts.push_back(tree.GetItemText(child));
        return texts;
    }

    // FormatByteSize is called with a signed size, so the unsigned totals of the page are
    // converted here.
    static std::wstring Size(std::uint64_t bytes)
    {
        return KezUtilities::FormatByteSize(static_cast<std::int64_t>(bytes));
    }

    std::unique_ptr<CRowFiles> row;
};

// The scene refers to a and b, and both refer to the image. The total is 1000 + 200 + 300 + 50 =
// 1550; counting the image at each showing would give 1600. The references are set as b, a so that
// the order by name has to come from the page.
TEST_F(TotalFileSizeTest, ASharedImageIsShownTwiceButCountedOnce)
{
    const CUUID scene = AddFile("scene", kTypeScene, 1000);
    const CUUID a = AddFile("a", kTypeScene, 200);
    const CUUID b = AddFile("b", kTypeScene, 300);
    const CUUID image = AddFile("image", kTypeScene, 50);
    References(scene, {b, a});
    References(a, {image});
    References(b, {image});
    CDlgPropPageTotalFileSize* page = Open(scene, L"scene");
    ASSERT_NE(page, nullptr);
    const std::wstring type = CVQZServersData::GetTypeName(serverId, kTypeScene);

    EXPECT_EQ(page->GetTotalSize(), 1550u);
    EXPECT_EQ(page->GetTotalText(), Size(1550));
    CVTreeCtrlEx& tree = page->GetTree();
    HTREEITEM top = tree.GetRootItem();
    EXPECT_EQ(tree.GetItemText(top), L"scene (" + type + L" - " + Size(1000) + L")");
    // Sorted by name; the image under b is its second showing: red and without a size.
    EXPECT_EQ(Children(tree, top), (std::vector<std::wstring>{L"a (" + type + L" - " + Size(200) + L")",
                                                              L"b (" + type + L" - " + Size(300) + L")"}));
    HTREEITEM itemA = tree.GetChildItem(top);
    HTREEITEM itemB = tree.GetNextSiblingItem(itemA);
    EXPECT_EQ(Children(tree, itemA), std::vector<std::wstring>{L"image (" + type + L" - " + Size(50) + L")"});
    EXPECT_EQ(Children(tree, itemB), std::vector<std::wstring>{L"image (" + type + L")"});
    EXPECT_EQ(tree.GetItemColor(tree.GetChildItem(itemB)), kPropChangedColor);
    EXPECT_EQ(tree.GetItemColor(tree.GetChildItem(itemA)), CVTreeCtrlEx::kNoColor);

    // Flat: every other object once, largest first; "Sort by" is greyed meanwhile.
    page->GetViewBy().SetCurSel(1);
    // Setting the selection from code sends no change notification, so the handler is called by
    // hand.
    page->OnCbnSelchangeCbViewBy();
    EXPECT_FALSE(page->GetSortBy().IsWindowEnabled());
    EXPECT_EQ(
        Children(tree, tree.GetRootItem()),
        (std::vector<std::wstring>{L"b (" + type + L" - " + Size(300) + L")", L"a (" + type + L" - " + Size(200) + L")",
                                   L"image (" + type + L" - " + Size(50) + L")"}));
    page->GetViewBy().SetCurSel(0);
    page->OnCbnSelchangeCbViewBy();
    EXPECT_TRUE(page->GetSortBy().IsWindowEnabled());
    // Back in the reference view the image is below a and b again, which leaves two items under
    // the top.
    EXPECT_EQ(Children(tree, tree.GetRootItem()).size(), 2u);
    EXPECT_EQ(page->GetTotalText(), Size(1550));
}

// The two combos share the right half of the page side by side however wide the sheet is.
TEST_F(TotalFileSizeTest, TheCombosShareTheRightHalfWithoutCoveringEachOther)
{
    const CUUID scene = AddFile("scene", kTypeScene, 1000);
    CDlgPropPageTotalFileSize* page = Open(scene, L"scene");
    ASSERT_NE(page, nullptr);
    QWidget* area = page->GetWidget();
    // Each round widens from this first size, not from the round before.
    const QSize opened = area->size();
    for (int wider : {0, 200, 600}) {
        SCOPED_TRACE(wider);
        area->resize(opened.width() + wider, opened.height());
        // The sheet is not shown: its layout follows the size when asked.
        page->ArrangeLayout();
        const QRect view = page->GetViewBy().GetWidget()->geometry();
        const QRect sort = page->GetSortBy().GetWidget()->geometry();
        const int half = page->GetWidget()->width() / 2;
        // QRect::right() is the last column inside the rectangle, so a strict comparison means
        // that the combos have no column in common.
        EXPECT_LT(view.right(), sort.left()) << "the sort combo covers the view combo's arrow";
        EXPECT_GE(view.left(), half - 10) << "the right half";
        EXPECT_LE(sort.right(), page->GetWidget()->width());
        EXPECT_NEAR(view.width(), sort.width(), 4) << "an equal share";
    }
}

TEST_F(TotalFileSizeTest, AWalkCutOffAtItsLimitSaysTheTotalIsALowerBound)
{
    const CUUID scene = AddFile("scene", kTypeScene, 1000);
    const CUUID a = AddFile("a", kTypeScene, 200);
    const CUUID b = AddFile("b", kTypeScene, 300);
    const CUUID c = AddFile("c", kTypeScene, 400);
    References(scene, {a, b, c});
    // Four objects against a limit of 3 cut the walk short. The limit is static and would carry
    // over into other tests, so it is put back right after opening, before an assertion can end
    // the test.
    const std::size_t previous = CDlgPropPageTotalFileSize::SetEntryLimit(3);
    CDlgPropPageTotalFileSize* page = Open(scene, L"scene");
    CDlgPropPageTotalFileSize::SetEntryLimit(previous);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsTruncated());
    // Which objects were reached depends on the order of the walk, so the expected text takes the
    // sum from the page instead of a fixed number.
    EXPECT_EQ(page->GetTotalText(), L"over " + Size(page->GetTotalSize()) + L" (the first " +
                                        KezUtilities::FormatNumber(std::size_t{3}) + L" objects)");
}

// The graph is a to b and back to a. The second a gets an entry marked as circular, but no
// children, which is what ends the walk. Its size is not added again: 10 + 20 = 30.
TEST_F(TotalFileSizeTest, AReferenceBackOntoThePathIsMarkedAndNotFollowed)
{
    const CUUID a = AddFile("a", kTypeScene, 10);
    const CUUID b = AddFile("b", kTypeScene, 20);
    References(a, {b});
    References(b, {a});
    CDlgPropPageTotalFileSize* page = Open(a, L"a");
    ASSERT_NE(page, nullptr);
    const Entry* root = page->GetRootEntry();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->children.size(), 1u);
    const Entry& entryB = *root->children.front();
    ASSERT_EQ(entryB.children.size(), 1u);
    EXPECT_TRUE(entryB.children.front()->circular);
    EXPECT_TRUE(entryB.children.front()->children.empty());
    EXPECT_EQ(page->GetTotalSize(), 30u);

    CVTreeCtrlEx& tree = page->GetTree();
    HTREEITEM itemB = tree.GetChildItem(tree.GetRootItem());
    const std::vector<std::wstring> belowB = Children(tree, itemB);
    ASSERT_EQ(belowB.size(), 1u);
    EXPECT_NE(belowB.front().find(L"circular reference"), std::wstring::npos);
    EXPECT_FALSE(tree.ItemHasChildren(tree.GetChildItem(itemB)));
}

TEST_F(TotalFileSizeTest, EachSortModeOrdersTheChildren)
{
    CVDBConstants::DBERROR error;
    const CUUID scene = AddFile("scene", kTypeScene, 1);
    // Two types: "x" and "y" are of another type than the scene.
    const std::uint16_t other = 49;
    const CUUID x = AddFile("x", other, 5);
    const CUUID y = AddFile("y", other, 50);
    // The same size as x but another type, so that sorting by size meets a tie.
    const CUUID m = AddFile("m", kTypeScene, 5);
    const CUUID n = AddFile("n", kTypeScene, 500);
    References(scene, {x, n, y, m});
    CDlgPropPageTotalFileSize* page = Open(scene, L"scene");
    ASSERT_NE(page, nullptr);
    // The type names come from the server data, so the test works out which type sorts first
    // instead of assuming it.
    const bool sceneFirst =
        CVQZServersData::GetTypeName(serverId, kTypeScene) < CVQZServersData::GetTypeName(serverId, other);
    // Equal sizes keep the order found, which is the server's order of the references.
    const Entry* root = page->GetRootEntry();
    ASSERT_NE(root, nullptr);
    std::vector<std::wstring> found;
    for (const auto& child : root->children)
        found.push_back(child->name);
    ASSERT_EQ(found.size(), 4u);
    // Sorted by size, n with 500 and y with 50 are fixed, while x and m tie at 5. Their expected
    // order is therefore taken from the entries as they were found.
    const bool xBeforeM = std::find(found.begin(), found.end(), L"x") < std::find(found.begin(), found.end(), L"m");
    const std::vector<std::wstring> bySize = xBeforeM ? std::vector<std::wstring>{L"n", L"y", L"x", L"m"}
                                                      : std::vector<std::wstring>{L"n", L"y", L"m", L"x"};
    struct SCase
    {
        const wchar_t* text;
        std::vector<std::wstring> order;
    };
    const std::vector<std::wstring> byTypeName = sceneFirst ? std::vector<std::wstring>{L"m", L"n", L"x", L"y"}
                                                            : std::vector<std::wstring>{L"x", L"y", L"m", L"n"};
    // Size counts only within a type here: n with 500 comes before m with 5, and y with 50 before
    // x with 5. The type names decide which pair leads.
    const std::vector<std::wstring> byTypeSize = sceneFirst ? std::vector<std::wstring>{L"n", L"m", L"y", L"x"}
                                                            : std::vector<std::wstring>{L"y", L"x", L"n", L"m"};
    const SCase cases[] = {
        {L"Sort by name", {L"m", L"n", L"x", L"y"}},
        {L"Sort by size", bySize},
        {L"Sort by type and name", byTypeName},
        {L"Sort by type and size", byTypeSize},
    };
    CVTreeCtrlEx& tree = page->GetTree();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting at -1 searches the whole list; a negative result means that the text is not
        // there.
        const int index = page->GetSortBy().FindStringExact(-1, c.text);
        ASSERT_GE(index, 0);
        page->GetSortBy().SetCurSel(index);
        page->OnCbnSelchangeCbSortBy();
        std::vector<std::wstring> names;
        // The item text goes on with type and size after the name, so it is cut at the first
        // space. This works because the names used here contain none.
        for (const std::wstring& text : Children(tree, tree.GetRootItem()))
            names.push_back(text.substr(0, text.find(L' ')));
        EXPECT_EQ(names, c.order);
    }
    (void)error;
}

// The smallest case: a single item, and a total of 0 that is still shown as a formatted size.
TEST_F(TotalFileSizeTest, AnObjectWithoutReferencesCountsItsOwnSize)
{
    const CUUID lone = AddFile("lone", kTypeScene, 0);
    CDlgPropPageTotalFileSize* page = Open(lone, L"lone");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTree().GetCount(), 1u);
    EXPECT_EQ(page->GetTotalText(), Size(0));
    EXPECT_EQ(page->GetViewBy().GetCurSel(), 0);
    std::wstring viewBy;
    page->GetViewBy().GetLBText(0, viewBy);
    EXPECT_EQ(viewBy, L"View by references");
    // The top item gets no menu.
    CMenu menu;
    EXPECT_FALSE(page->BuildContextMenu(menu, page->GetTree().GetRootItem()));
}

// Takes the place of the real navigation and notes what it was asked to open, without creating a
// window, hence the null handle. The parent window and the name are not recorded.
class RecordingReferenceNavigation : public IPropPageObjectNavigation
{
public:
    HWND ShowProperties(CWnd*, unsigned short serverId, const CUUID& uuid, const std::wstring&, unsigned short type,
                        std::uint64_t size) override
    {
        opened.push_back({serverId, uuid, type, size});
        return nullptr;
    }
    struct SOpened
    {
        unsigned short serverId;
        CUUID uuid;
        unsigned short type;
        std::uint64_t size;
    };
    std::vector<SOpened> opened;
};

TEST_F(TotalFileSizeTest, AReferencedObjectOpensItsOwnProperties)
{
    RecordingReferenceNavigation navigation;
    // The call returns the navigation set before, which is put back once the command has run, as
    // this one is a local object.
    IPropPageObjectNavigation* previous = SetPropPageObjectNavigation(&navigation);
    const CUUID scene = AddFile("scene", kTypeScene, 1);
    const CUUID image = AddFile("image", 49, 77);
    References(scene, {image});
    CDlgPropPageTotalFileSize* page = Open(scene, L"scene");
    ASSERT_NE(page, nullptr);
    CVTreeCtrlEx& tree = page->GetTree();
    HTREEITEM item = tree.GetChildItem(tree.GetRootItem());
    CMenu menu;
    ASSERT_TRUE(page->BuildContextMenu(menu, item));
    EXPECT_EQ(menu.GetSubMenu(0)->GetDefaultItem(0), kIdPopupProperties);
    // OnPopupProperties takes no item, so the selection has to tell it which object is meant.
    tree.SelectItem(item);
    page->OnPopupProperties();
    SetPropPageObjectNavigation(previous);
    ASSERT_EQ(navigation.opened.size(), 1u);
    EXPECT_EQ(navigation.opened.front().serverId, serverId);
    EXPECT_EQ(navigation.opened.front().uuid, image);
    EXPECT_EQ(navigation.opened.front().type, 49);
    // Type and size must be those of the image, not those of the scene that the page was opened
    // for.
    EXPECT_EQ(navigation.opened.front().size, 77u);
}

} // namespace
} // namespace kez::properties::test
