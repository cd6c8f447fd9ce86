// The tables view on its own: two views in plain frames, paired directly, with table maps
// built by hand; then in the window.

#include "TavikDiffFixture.h"

#include "base/abstractdata/AD.h"
#include "base/abstractdata/RowTavikTableInfo.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/ScrollDefs.h"
#include "gui/tavikdiff/TavikDiffDefs.h"
#include "gui/tavikdiff/VTavikDiffOverviewView.h"
#include "gui/tavikdiff/VTavikDiffTablesView.h"
#include "gui/tavikdiff/VTavikDiffView.h"
#include "support/PopupTestSupport.h"
#include "support/UiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace kez::tavikdiff;
using Row = CVRowTavikTableInfo;

// The cases rely on these ids sorting like their numbers, since the table map, and with it the
// list, is ordered by id.
CUUID Id(int n)
{
    return CUUID(static_cast<std::uint32_t>(n));
}

// The default type 5 is the one that the type column shows as "Tavik". The context menu treats it
// differently from other types when the table is empty.
KezQZTavikDiff::STavikTableInfo Table(const char* name, std::uint64_t entries, bool equal, std::uint8_t type = 5)
{
    KezQZTavikDiff::STavikTableInfo info;
    info.name = name;
    info.entries = entries;
    info.equal = equal;
    info.type = type;
    return info;
}

// A numbered table per id, differing on even ids.
KezQZTavikDiff::TableMap Tables(int count, int firstId = 1)
{
    // Entries and equality follow the index, not the id: Tables(2, 10) gives "table 10" with 0
    // entries, differing, and "table 11" with 1 entry, equal.
    KezQZTavikDiff::TableMap tables;
    for (int i = 0; i < count; ++i) {
        const std::string name = "table " + std::to_string(firstId + i);
        tables[Id(firstId + i)] = Table(name.c_str(), static_cast<std::uint64_t>(i), (i % 2) != 0);
    }
    return tables;
}

// Holds two tables views, each in its own frame and linked to the other as partner, so that
// clicks, scrolls and sorts can be tested without the comparison window. The frames are closed
// through DestroyWindow and not deleted here.
class TavikDiffTablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recorder is shared by the whole program, so reports from earlier tests have to be
        // dropped before a case counts its own.
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        left = MakeView(true, leftFrame);
        right = MakeView(false, rightFrame);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        // The link is set in both directions because either list can be the one the user works in.
        left->SetPartner(right);
        right->SetPartner(left);
    }

    void TearDown() override
    {
        // SetUp may have stopped early. A frame is then still null, or exists without a window if
        // its creation failed, and both are skipped.
        for (CFrameWnd* frame : {leftFrame, rightFrame})
            if (frame != nullptr && frame->GetSafeHwnd() != nullptr)
                frame->DestroyWindow();
    }

    static CVTavikDiffTablesView* MakeView(bool leftSide, CFrameWnd*& frame)
    {
        // Stored in the caller's pointer before anything can fail, so TearDown also sees a frame
        // whose view was never made.
        frame = new CFrameWnd;
        if (!frame->Create(nullptr, leftSide ? L"left" : L"right", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 220)))
            return nullptr;
        CCreateContext context;
        // The frame creates the view from its runtime class, which leaves no constructor argument
        // for the side.
        context.m_pNewViewClass = RUNTIME_CLASS(CVTavikDiffTablesView);
        auto* view = dynamic_cast<CVTavikDiffTablesView*>(frame->CreateView(&context));
        if (view == nullptr)
            return nullptr;
        // The side is set before the frame sends the initial update, so the view already knows it
        // when it initialises.
        view->SetLeftSide(leftSide);
        frame->InitialUpdateFrame(nullptr, TRUE);
        // The fixed small size matters: lists of 30 or 40 rows don't fit into it, which the
        // scrolling cases need.
        frame->MoveWindow(0, 0, 500, 220);
        return view;
    }

    // Reads a cell as the list would show it. Columns are named by id because their index changes
    // with the displayed columns. A hidden column gives a text of its own instead of an invalid
    // index, so a failed comparison says what went wrong.
    static std::wstring Text(CVTavikDiffTablesView& view, int row, std::int32_t columnId)
    {
        CVListCtrl& list = view.GetList();
        const std::uint32_t index = list.GetColumnIndexById(columnId);
        if (index == CVListCtrl::kColumnNotDisplayed)
            return L"(not displayed)";
        return list.RequestCell(row, static_cast<int>(index)).text.toStdWString();
    }

    // Returns the column ids in display order, so comparing two results checks the order as well
    // as the set.
    static std::vector<std::int32_t> DisplayedColumns(CVListCtrl& list)
    {
        std::vector<std::int32_t> ids;
        for (int i = 0; i < list.GetColumnCount(); ++i)
            ids.push_back(list.GetColumnIdAt(i));
        return ids;
    }

    // Reads the names from the row objects and not from the cells, so it works even if the name
    // column is hidden. The order is the current row order, which a sort changes.
    static std::vector<std::wstring> Names(CVTavikDiffTablesView& view)
    {
        std::vector<std::wstring> names;
        for (const CRowForVListCtrl* row : view.GetList().GetRows())
            names.push_back(dynamic_cast<const Row&>(*row).GetName());
        return names;
    }

    // Replaces the selection with the given rows; an empty list leaves nothing selected.
    static void Select(CVListCtrl& list, std::initializer_list<int> rows)
    {
        list.DeselectAllRows();
        for (int row : rows)
            list.SelectRowAt(static_cast<std::uint64_t>(row), false, false);
    }

    // Sends the view the notification its list would send on a mouse click. No mouse input takes
    // place, so the selection doesn't change by itself and a case has to call Select first. Item
    // -1 stands for a click beside the rows.
    static void Notify(CVTavikDiffTablesView& view, UINT code, int item)
    {
        NMITEMACTIVATE notification{};
        notification.hdr.hwndFrom = view.GetList().GetSafeHwnd();
        notification.hdr.idFrom = kIdTablesList;
        notification.hdr.code = code;
        notification.iItem = item;
        view.SendMessage(WM_NOTIFY, kIdTablesList, reinterpret_cast<LPARAM>(&notification));
    }

    CFrameWnd* leftFrame = nullptr;
    CFrameWnd* rightFrame = nullptr;
    CVTavikDiffTablesView* left = nullptr;
    CVTavikDiffTablesView* right = nullptr;
};

TEST_F(TavikDiffTablesTest, SetTablesListsEveryTableInIdOrderWithItsImage)
{
    KezQZTavikDiff::TableMap tables;
    // Entered in the order 3, 1, 2, so that the expected rows 1, 2, 3 can come only from the order
    // of the ids.
    tables[Id(3)] = Table("tvk_Sequence", 0, true);
    tables[Id(1)] = Table("tvk_ElementKind", 12, false);
    // The two escaped bytes are the UTF-8 form of one letter, and the expected name below has it
    // as one wide character. The count lies above 2147483647, so passing it through a signed
    // 32-bit number would spoil it.
    tables[Id(2)] = Table("tvk_D\xC3\xA4ta", 4000000000ULL, true);
    left->SetTables(tables);

    CVListCtrl& list = left->GetList();
    ASSERT_EQ(list.GetRowCount(), 3u);
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(DisplayedColumns(list), (std::vector<std::int32_t>{Row::eColName, Row::eColEntries}));
    struct Expected
    {
        const wchar_t* name;
        const wchar_t* entries;
        // Image 0 marks a table that differs and image 1 an equal one.
        int image;
    };
    const Expected expected[] = {
        {L"tvk_ElementKind", L"12", 0}, {L"tvk_D\u00e4ta", L"4000000000", 1}, {L"tvk_Sequence", L"0", 1}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(*left, i, Row::eColName), expected[i].name);
        // Digit grouping follows the locale.
        std::wstring digits = Text(*left, i, Row::eColEntries);
        std::erase_if(digits, [](wchar_t ch) { return ch < L'0' || ch > L'9'; });
        EXPECT_EQ(digits, expected[i].entries);
        EXPECT_EQ(list.RequestCell(i, 0).image, expected[i].image);
        const auto& row = dynamic_cast<const Row&>(*list.GetRowAt(static_cast<std::uint64_t>(i)));
        EXPECT_EQ(row.GetTableId(), Id(i + 1));
    }
    // The columns that are not shown at start can be, with their texts.
    list.DisplayColumn(Row::eColUUID, false);
    list.DisplayColumn(Row::eColType, false);
    EXPECT_EQ(Text(*left, 0, Row::eColUUID), kez::utils::NarrowToWide(Id(1).ToString()));
    EXPECT_EQ(Text(*left, 0, Row::eColType), L"Tavik");

    // A new comparison replaces the rows; clearing empties the list.
    left->SetTables(Tables(2, 10));
    EXPECT_EQ(Names(*left), (std::vector<std::wstring>{L"table 10", L"table 11"}));
    left->ClearRows();
    // The row objects and the items the list reports are counted separately, and clearing has to
    // bring both to 0.
    EXPECT_EQ(list.GetRowCount(), 0u);
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(TavikDiffTablesTest, ImagesAreTwoDistinctIconsOfTheListSize)
{
    CImageList& images = left->GetImageList();
    // The order in the list is fixed, since the cells refer to the images by index: 0 for
    // differing and 1 for equal.
    ASSERT_EQ(images.GetImageCount(), 2);
    // Compares addresses: the list must draw from the view's own image list.
    EXPECT_EQ(left->GetList().GetImageList(LVSIL_SMALL), &images);
    const QImage differs = images.GetImage(0).toImage();
    const QImage equal = images.GetImage(1).toImage();
    EXPECT_EQ(differs.size(), QSize(16, 16));
    EXPECT_EQ(equal.size(), QSize(16, 16));
    // If both images looked alike, the user couldn't see which tables differ.
    EXPECT_NE(differs, equal);
    // The icons are also compared as loaded from the resources, apart from the image list.
    EXPECT_NE(kez::ui::LoadIconPixmap(kIconTableDiffers).toImage(), kez::ui::LoadIconPixmap(kIconTableEqual).toImage());
}

TEST_F(TavikDiffTablesTest, MissingAndNullValuesShowNotAvailable)
{
    left->SetTables(Tables(1));
    CVListCtrl& list = left->GetList();
    list.DisplayColumn(Row::eColType, false);
    CRowForVListCtrl* row = list.GetRowAt(0);
    ASSERT_NE(row, nullptr);
    // Two ways of having no value: the name stays in the row but is null, while the type is
    // removed from the row altogether. Both must read N/A.
    row->FindValue(Row::eColName)->SetNull();
    ASSERT_TRUE(row->RemoveValue(Row::eColType));
    EXPECT_EQ(Text(*left, 0, Row::eColName), L"N/A");
    EXPECT_EQ(Text(*left, 0, Row::eColType), L"N/A");
    // A count of 0 is a real value and must not be taken for a missing one.
    EXPECT_EQ(Text(*left, 0, Row::eColEntries), L"0");
}

TEST_F(TavikDiffTablesTest, TypeColumnNamesEachTypeAndSortsByTheName)
{
    // The numbers 0 to 5 have names of their own. The values 6, 9 and 255 stand for the rest,
    // which share one text.
    const std::map<std::uint8_t, const wchar_t*> names = {{0, L"User"},
                                                          {1, L"System"},
                                                          {2, L"Temporary"},
                                                          {3, L"Kez"},
                                                          {4, L"Sequence"},
                                                          {5, L"Tavik"},
                                                          {6, L"uninterpreted..."},
                                                          {9, L"uninterpreted..."},
                                                          {255, L"uninterpreted..."}};
    KezQZTavikDiff::TableMap tables;
    // Ids are given out in the map's order of types, so row 0 is type 0, row 1 is type 1 and so
    // on. The check below can then walk the map and the rows side by side.
    int id = 1;
    for (const auto& [type, name] : names)
        tables[Id(id++)] = Table("t", 1, false, type);
    left->SetTables(tables);
    CVListCtrl& list = left->GetList();
    list.DisplayColumn(Row::eColType, false);
    int index = 0;
    for (const auto& [type, name] : names) {
        SCOPED_TRACE(static_cast<int>(type));
        EXPECT_EQ(Text(*left, index++, Row::eColType), name);
    }

    // The order must come from the shown text and not from the number: "Kez" is type 3 but comes
    // before "System", type 1.
    list.SortByColumn(Row::eColType, true, false, false, true);
    std::vector<std::wstring> sorted;
    for (int i = 0; i < list.GetItemCount(); ++i)
        sorted.push_back(Text(*left, i, Row::eColType));
    EXPECT_EQ(sorted, (std::vector<std::wstring>{L"Kez", L"Sequence", L"System", L"Tavik", L"Temporary", L"User",
                                                 L"uninterpreted...", L"uninterpreted...", L"uninterpreted..."}));
}

// The item's state in the prepared popup: absent, or enabled or greyed.
enum class EItem
{
    absent,
    enabled,
    greyed,
};

EItem ItemState(CMenu& popup, UINT id)
{
    // A missing item gives 0xFFFFFFFF, which has the greyed bit set too. It must be tested first,
    // or an absent item would count as greyed.
    const UINT state = popup.GetMenuState(id, MF_BYCOMMAND);
    if (state == 0xFFFFFFFF)
        return EItem::absent;
    return (state & MF_GRAYED) != 0 ? EItem::greyed : EItem::enabled;
}

TEST_F(TavikDiffTablesTest, ContextMenuOffersWhatTheSelectedTableAllows)
{
    // Outside the window: neither busy nor locked, and no overview allows a deploy.
    struct Case
    {
        const char* name;
        KezQZTavikDiff::STavikTableInfo table;
        EItem showDifferences;
        EItem showAll;
        // The value 0xFFFFFFFF means that the menu has no default item.
        UINT defaultItem;
    };
    // Showing differences needs a table that differs. Showing everything is greyed only for a
    // table that is equal, empty and of type 5, as the last two cases show by changing nothing but
    // the type. The default item is the differences if they can be shown, else the whole table,
    // else none.
    const Case cases[] = {
        {"differing table", Table("a", 3, false), EItem::enabled, EItem::enabled, kCmdShowDifferences},
        {"differing empty table", Table("a", 0, false), EItem::enabled, EItem::enabled, kCmdShowDifferences},
        {"identical table", Table("a", 3, true), EItem::greyed, EItem::enabled, kCmdShowAll},
        {"identical empty Tavik table", Table("a", 0, true), EItem::greyed, EItem::greyed, 0xFFFFFFFF},
        {"identical empty table of another type", Table("a", 0, true, 1), EItem::greyed, EItem::enabled, kCmdShowAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KezQZTavikDiff::TableMap tables;
        tables[Id(1)] = c.table;
        left->SetTables(tables);
        Select(left->GetList(), {0});
        // A new menu in each pass, so no item state is carried over from the case before.
        CMenu menu;
        CMenu* popup = left->PrepareContextMenu(menu);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(ItemState(*popup, kCmdShowDifferences), c.showDifferences);
        EXPECT_EQ(ItemState(*popup, kCmdShowAll), c.showAll);
        // The command to deploy a single table isn't in the menu at all, while deploying all
        // tables is there but greyed.
        EXPECT_EQ(ItemState(*popup, kCmdDeploy), EItem::absent);
        EXPECT_EQ(ItemState(*popup, kCmdDeployAll), EItem::greyed);
        EXPECT_EQ(popup->GetDefaultItem(0), c.defaultItem);
        // Not locked: the popup that offers to lock.
        std::wstring text;
        popup->GetMenuString(kCmdDeployAll, text, MF_BYCOMMAND);
        // The menu text keeps the doubled ampersand, which is displayed as a single one.
        EXPECT_EQ(text, L"Lock && deploy all");
    }

    // No menu without exactly one selected row.
    left->SetTables(Tables(3));
    // One selection with no row and one with two rows.
    for (std::initializer_list<int> selection : {std::initializer_list<int>{}, {0, 2}}) {
        Select(left->GetList(), selection);
        CMenu menu;
        EXPECT_EQ(left->PrepareContextMenu(menu), nullptr);
    }
}

TEST_F(TavikDiffTablesTest, ShownPopupKeepsThePreparedStates)
{
    KezQZTavikDiff::TableMap tables;
    // An equal, empty table of type 5 greys both show commands, and deploying is greyed outside
    // the window, so no entry of the popup may be enabled.
    tables[Id(1)] = Table("a", 0, true);
    left->SetTables(tables);
    Select(left->GetList(), {0});
    std::map<std::wstring, bool> shown;
    // Set up before the message is sent, because the callback runs while the popup is open. It
    // records the entries and then closes the popup.
    kez::ui::test::WhenPopupShows([&](QMenu* popup) {
        shown = kez::ui::test::PopupEntryStates(*popup);
        popup->close();
    });
    CRect rect;
    left->GetList().GetWindowRect(&rect);
    // This message carries screen coordinates, so the point is derived from the list's window
    // rectangle and lies just inside its upper left corner.
    left->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(left->GetList().GetSafeHwnd()),
                      MAKELPARAM(rect.left + 5, rect.top + 30));
    // Two show commands and one deploy command. The count also keeps the loop below from passing
    // on an empty map.
    ASSERT_EQ(shown.size(), 3u);
    for (const auto& [text, enabled] : shown)
        EXPECT_FALSE(enabled) << kez::utils::WideToNarrow(text);
}

TEST_F(TavikDiffTablesTest, ClickSelectsTheRowAtTheSamePositionInTheOtherList)
{
    left->SetTables(Tables(30, 1));
    // Other tables on the right: the position counts, not the table.
    right->SetTables(Tables(30, 100));
    // Rows chosen beforehand on the other side must be replaced by the clicked position and not
    // added to it.
    Select(right->GetList(), {1, 2});

    // Moves the left list away from the top, so the equal top rows checked below aren't simply
    // both 0.
    left->GetList().EnsureVisible(20, FALSE);
    Select(left->GetList(), {5});
    Notify(*left, NM_CLICK, 5);
    EXPECT_EQ(right->GetList().GetNextItem(-1, LVNI_SELECTED), 5);
    // Searching on from row 5 finds nothing, so the earlier selection of rows 1 and 2 is gone.
    EXPECT_EQ(right->GetList().GetNextItem(5, LVNI_SELECTED), -1);
    EXPECT_EQ(right->GetList().GetTopIndex(), left->GetList().GetTopIndex());

    // Back from the right list, and a click beside the rows leaves the other list alone.
    Notify(*right, NM_CLICK, 7);
    EXPECT_EQ(left->GetList().GetNextItem(-1, LVNI_SELECTED), 7);
    Notify(*right, NM_CLICK, -1);
    // Item -1 is no row, so the selection from the click on row 7 stays.
    EXPECT_EQ(left->GetList().GetNextItem(-1, LVNI_SELECTED), 7);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
}

TEST_F(TavikDiffTablesTest, ScrollingOneListScrollsTheOther)
{
    left->SetTables(Tables(40));
    right->SetTables(Tables(40));
    ASSERT_EQ(left->GetList().GetTopIndex(), 0);
    CVListCtrl& l = left->GetList();
    CVListCtrl& r = right->GetList();
    // The user's scrolls are told, not the program's.
    l.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    // The list must really have moved, or the comparison after it would pass with both lists still
    // at the top.
    ASSERT_GT(l.GetTopIndex(), 0);
    EXPECT_EQ(r.GetTopIndex(), l.GetTopIndex());
    // The page down before it gives this list room to go up by a line, and the scroll now passes
    // from right to left.
    r.SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(l.GetTopIndex(), r.GetTopIndex());

    // Horizontally too, with more columns than fit.
    for (CFrameWnd* frame : {leftFrame, rightFrame})
        frame->MoveWindow(0, 0, 200, 220);
    // Both lists get the same columns and width, so both have the same room to scroll and can take
    // the same position.
    for (CVListCtrl* list : {&l, &r}) {
        list->DisplayColumn(Row::eColUUID, false);
        list->DisplayColumn(Row::eColType, false);
    }
    l.SendMessage(WM_HSCROLL, SB_PAGEDOWN, 0);
    // The top index covers only the vertical position, so the horizontal one is read from Qt's
    // scroll bar.
    const int position = l.View()->horizontalScrollBar()->value();
    ASSERT_GT(position, 0);
    EXPECT_EQ(r.View()->horizontalScrollBar()->value(), position);
}

TEST_F(TavikDiffTablesTest, SortingOneListSortsTheOtherAlikeWithoutEcho)
{
    struct Case
    {
        const char* name;
        bool fromLeft;
        std::int32_t column;
        bool ascending;
    };
    const Case cases[] = {
        {"left by name, descending", true, Row::eColName, false},
        {"left by entries, ascending", true, Row::eColEntries, true},
        {"right by UUID, descending", false, Row::eColUUID, false},
    };
    // Names, entries and ids each in another order.
    KezQZTavikDiff::TableMap tables;
    // In id order the names start with "d". By name descending and by entries ascending the result
    // is f, e, d, c, b, a, and by UUID descending it is b, e, c, f, a, d. No case leaves "d" in
    // front, which is how the check below sees that a sort took place.
    const char* names[] = {"d", "a", "f", "c", "e", "b"};
    const std::uint64_t entries[] = {5, 9, 1, 7, 3, 8};
    for (int i = 0; i < 6; ++i)
        tables[Id(i + 1)] = Table(names[i], entries[i], false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        left->SetTables(tables);
        right->SetTables(tables);
        CVTavikDiffTablesView& source = c.fromLeft ? *left : *right;
        CVTavikDiffTablesView& partner = c.fromLeft ? *right : *left;
        // Only the source is set up afresh, with three columns. The partner isn't given them here
        // and has to take them over through the sort.
        source.GetList().ClearSortKeys();
        source.GetList().RemoveAllColumns();
        source.GetList().DisplayColumns({Row::eColUUID, Row::eColName, Row::eColEntries}, false);
        // Both stamps are read after the setup, so only the one sort below counts towards the
        // difference.
        const std::uint64_t sourceStamp = source.GetList().GetRowsStamp();
        const std::uint64_t partnerStamp = partner.GetList().GetRowsStamp();

        source.GetList().SortByColumn(c.column, true, false, false, c.ascending);

        EXPECT_EQ(DisplayedColumns(partner.GetList()), DisplayedColumns(source.GetList()));
        // One key exactly: a key left from the previous case must not stay behind the new one.
        ASSERT_EQ(partner.GetList().GetSortKeys().size(), 1u);
        EXPECT_EQ(partner.GetList().GetSortKeys()[0].m_iColumnId, c.column);
        EXPECT_EQ(partner.GetList().GetSortKeys()[0].m_bAscending, c.ascending);
        EXPECT_EQ(Names(partner), Names(source));
        EXPECT_NE(Names(source).front(), L"d");
        // One sort each: the partner's own sort was not sent back.
        EXPECT_EQ(source.GetList().GetRowsStamp(), sourceStamp + 1);
        EXPECT_EQ(partner.GetList().GetRowsStamp(), partnerStamp + 1);
        // The partner must still report its own sorts afterwards, or they would no longer reach
        // the source. The third case depends on this, as the right list is the source there after
        // being the partner twice.
        EXPECT_EQ(partner.GetList().GetNotifyBeforeSort(), kNotifyBeforeSort);
        EXPECT_EQ(partner.GetList().GetNotifyAfterSort(), kNotifyAfterSort);
        EXPECT_TRUE(partner.GetList().GetSortOnHeaderClick());
    }
}

TEST_F(TavikDiffTablesTest, WithoutTheWindowShowingAndDeployingDoNothing)
{
    left->SetTables(Tables(3));
    Select(left->GetList(), {1});
    // A double click, the three commands and a direct request each find no comparison window
    // around the view and must return without effect.
    Notify(*left, NM_DBLCLK, 1);
    left->SendMessage(WM_COMMAND, kCmdShowDifferences, 0);
    left->SendMessage(WM_COMMAND, kCmdShowAll, 0);
    left->SendMessage(WM_COMMAND, kCmdDeployAll, 0);
    left->RequestDetailsOfTable(true, Id(2));
    EXPECT_EQ(left->GetList().GetRowCount(), 3u);
}

} // namespace

// ---- In the window, over the fixture's two servers ----

namespace kez::tavikdiff::test {
namespace {

using Row = CVRowTavikTableInfo;

// Runs the views inside the real window. SetUp opens it and selects the two servers, and the cases
// then drive the comparison through the overview view.
class TavikDiffTablesWindowTest : public TavikDiffTest
{
protected:
    void SetUp() override
    {
        TavikDiffTest::SetUp();
        ASSERT_NE(Open(), nullptr);
        ASSERT_NO_FATAL_FAILURE(SelectServers());
        overview = Overview();
        ASSERT_NE(overview, nullptr);
    }

    void TearDown() override
    {
        // The pointer is still null if SetUp stopped early. Otherwise a running operation is
        // awaited first, and then a lock is released that a case left behind when an assert ended
        // it between locking and unlocking.
        if (overview != nullptr) {
            Until([&] { return !overview->IsOperationRunning(); }, 30000);
            if (overview->IsDatabaseLocked())
                overview->LockDatabase(false);
        }
        TavikDiffTest::TearDown();
    }

    void Compare()
    {
        overview->OnCheckDifferences();
        // The comparison goes on after the call returns, so the wait needs both conditions: the
        // operation has ended and it has produced a result. The assert leaves only this helper,
        // which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(Until([&] { return !overview->IsOperationRunning() && overview->AreDifferencesKnown(); }, 30000));
    }

    // Finds the table's position in the current row order, or -1 if it isn't listed. The position
    // is valid only until the list is sorted or filled again.
    static int RowOf(CVTavikDiffTablesView& view, const CUUID& tableId)
    {
        const CVListCtrl::Rows& rows = view.GetList().GetRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (dynamic_cast<const Row&>(*rows[i]).GetTableId() == tableId)
                return static_cast<int>(i);
        return -1;
    }

    static void SelectOnly(CVTavikDiffTablesView& view, int row)
    {
        view.GetList().DeselectAllRows();
        view.GetList().SelectRowAt(static_cast<std::uint64_t>(row), true, false);
    }

    // Reports a mouse action on the list to the view without real input. The selection stays as
    // SelectOnly left it, so the cases select the row first.
    static void Notify(CVTavikDiffTablesView& view, UINT code, int item)
    {
        NMITEMACTIVATE notification{};
        notification.hdr.hwndFrom = view.GetList().GetSafeHwnd();
        notification.hdr.idFrom = kIdTablesList;
        notification.hdr.code = code;
        notification.iItem = item;
        view.SendMessage(WM_NOTIFY, kIdTablesList, reinterpret_cast<LPARAM>(&notification));
    }

    // The key has two parts, so a table can have one tab with all its rows and another with only
    // the differences.
    static bool HasTab(const CUUID& tableId, bool differencesOnly)
    {
        return Tabs()->GetTabMap().count(CVTavikDiffView::SKey{tableId, differencesOnly}) != 0;
    }

    std::wstring Name(SServer& server) { return CKezDbServerBase::GetDisplayName(server.connection.get()); }

    // Stays null until SetUp has opened the window, which TearDown uses to tell whether there is
    // anything to stop or unlock.
    CVTavikDiffOverviewView* overview = nullptr;
};

TEST_F(TavikDiffTablesWindowTest, ComparisonListsTheComparedTablesOnBothSides)
{
    ASSERT_NO_FATAL_FAILURE(Compare());
    for (bool side : {true, false}) {
        SCOPED_TRACE(side ? "left" : "right");
        CVTavikDiffTablesView& view = *Tables(side);
        EXPECT_EQ(view.IsLeftSide(), side);
        ASSERT_EQ(view.GetList().GetRowCount(), 4u);
        for (const CUUID& table : {KindsTableId(), ElementsTableId(), LinksTableId(), SequencesTableId()}) {
            const int row = RowOf(view, table);
            // The images 1 and 0 stand for equal and differing, as in the plain frames above.
            ASSERT_GE(row, 0);
            // Only the kinds are the same on both servers.
            EXPECT_EQ(view.GetList().RequestCell(row, 0).image, table == KindsTableId() ? 1 : 0);
        }
    }
    EXPECT_EQ(Reports(), "");
}

TEST_F(TavikDiffTablesWindowTest, DoubleClickOpensIdenticalTablesWholeAndOthersByTheirDifferences)
{
    ASSERT_NO_FATAL_FAILURE(Compare());
    struct Case
    {
        const char* name;
        bool left;
        CUUID table;
        // Tells which of the table's two possible tabs the double click should open: false for the
        // whole table, true for its differences.
        bool differencesOnly;
    };
    const Case cases[] = {
        {"identical kinds", true, KindsTableId(), false},
        {"differing elements", false, ElementsTableId(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVTavikDiffTablesView& view = *Tables(c.left);
        const int row = RowOf(view, c.table);
        ASSERT_GE(row, 0);
        SelectOnly(view, row);
        Notify(view, NM_DBLCLK, row);
        EXPECT_TRUE(
            Until([&] { return HasTab(c.table, c.differencesOnly) && !overview->IsOperationRunning(); }, 30000));
        // The other kind of tab must not have been opened along with the expected one.
        EXPECT_FALSE(HasTab(c.table, !c.differencesOnly));
    }

    // While an operation runs, a double click is ignored.
    const int row = RowOf(*Tables(true), LinksTableId());
    SelectOnly(*Tables(true), row);
    // Only puts the overview view into its busy state. The double click falls between this call
    // and StopOperation, so it meets a running operation.
    overview->PrepareOperation();
    Notify(*Tables(true), NM_DBLCLK, row);
    overview->StopOperation(false);
    // Lets pending messages run before the check, so a tab that was merely delayed would still be
    // noticed.
    Pump();
    EXPECT_FALSE(HasTab(LinksTableId(), true));
    // Beside the rows nothing is shown.
    Notify(*Tables(true), NM_DBLCLK, -1);
    Pump();
    // One tab from each of the two cases above; the ignored double clicks added none.
    EXPECT_EQ(Tabs()->GetTabCount(), 2);
    EXPECT_EQ(Reports(), "");
}

TEST_F(TavikDiffTablesWindowTest, ContextMenuFollowsTheLockTheOperationAndTheDeployRight)
{
    ASSERT_NO_FATAL_FAILURE(Compare());
    CVTavikDiffTablesView& view = *Tables(true);
    // A differing table is selected, so that a greyed command in the busy case comes from the
    // operation and not from the table.
    SelectOnly(view, RowOf(view, ElementsTableId()));
    // Checked beforehand, because without the right to deploy the command would be greyed in each
    // case.
    ASSERT_TRUE(overview->CanDeploy(true));

    struct Case
    {
        const char* name;
        bool locked;
        bool busy;
        const wchar_t* deployAllText;
        bool enabled;
    };
    const Case cases[] = {
        {"not locked", false, false, L"Lock && deploy all", true},
        {"locked", true, false, L"Deploy all", true},
        {"busy", false, true, L"Lock && deploy all", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.locked) {
            ASSERT_TRUE(overview->LockDatabase(true));
        }
        if (c.busy)
            overview->PrepareOperation();
        CMenu menu;
        CMenu* popup = view.PrepareContextMenu(menu);
        ASSERT_NE(popup, nullptr);
        std::wstring text;
        popup->GetMenuString(kCmdDeployAll, text, MF_BYCOMMAND);
        EXPECT_EQ(text, c.deployAllText);
        // The expected greyed bit alone, to be compared with the masked menu state, since that
        // state may carry other bits as well.
        const UINT grey = c.enabled ? 0u : static_cast<UINT>(MF_GRAYED);
        EXPECT_EQ(popup->GetMenuState(kCmdDeployAll, MF_BYCOMMAND) & MF_GRAYED, grey);
        EXPECT_EQ(popup->GetMenuState(kCmdShowDifferences, MF_BYCOMMAND) & MF_GRAYED, grey);
        EXPECT_EQ(popup->GetMenuState(kCmdDeploy, MF_BYCOMMAND), 0xFFFFFFFFu);
        EXPECT_EQ(popup->GetDefaultItem(0), c.enabled ? kCmdShowDifferences : 0xFFFFFFFFu);
        // Each case takes back its own state, so the next one starts idle and unlocked.
        if (c.busy)
            overview->StopOperation(false);
        if (c.locked) {
            ASSERT_TRUE(overview->LockDatabase(false));
        }
    }
}

TEST_F(TavikDiffTablesWindowTest, DeployAllFromEitherListDeploysFromItsOwnServer)
{
    ASSERT_NO_FATAL_FAILURE(Compare());
    for (bool side : {true, false}) {
        SCOPED_TRACE(side ? "left" : "right");
        // Empties the record, so the first box read below belongs to this pass and not to the one
        // for the other side.
        boxes.Clear();
        // Declined: nothing is deployed.
        boxes.QueueAnswer(IDNO);
        // The command runs as the prepared menu left it enabled.
        CVTavikDiffTablesView& view = *Tables(side);
        // The menu is made only for exactly one selected row, even though the command covers all
        // tables.
        SelectOnly(view, RowOf(view, ElementsTableId()));
        CMenu menu;
        ASSERT_NE(view.PrepareContextMenu(menu), nullptr);
        view.SendMessage(WM_COMMAND, kCmdDeployAll, 0);
        ASSERT_TRUE(Until([&] { return !overview->IsOperationRunning(); }, 30000));
        ASSERT_GE(boxes.Count(), 1u);
        SServer& from = side ? left : right;
        SServer& to = side ? right : left;
        // The source is the server of the list in which the command was given: the left list asks
        // about left to right, the right list about right to left.
        EXPECT_EQ(boxes.Boxes().front().text,
                  L"Deploy all tables \nfrom server '" + Name(from) + L"'\nto server '" + Name(to) + L"'?");
        // The answer was no, so the differences found by the comparison must still be there.
        EXPECT_TRUE(overview->DoDifferencesExist());
    }
}

TEST_F(TavikDiffTablesWindowTest, ListsFindEachOtherThroughTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(Compare());
    SelectOnly(*Tables(false), 2);
    Notify(*Tables(false), NM_CLICK, 2);
    // The click was made in the right list at position 2, and the left list must select that
    // position and no other.
    EXPECT_EQ(Tables(true)->GetList().GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(Tables(true)->GetList().GetNextItem(2, LVNI_SELECTED), -1);
    // No case sets a partner here, so the views must have found each other through the window.
    EXPECT_EQ(Tables(true)->GetPartner(), Tables(false));
    EXPECT_EQ(Tables(false)->GetPartner(), Tables(true));

    // Showing the selected table through its command, and again through the outdated
    // request of the window.
    SelectOnly(*Tables(true), RowOf(*Tables(true), SequencesTableId()));
    CMenu menu;
    ASSERT_NE(Tables(true)->PrepareContextMenu(menu), nullptr);
    Tables(true)->SendMessage(WM_COMMAND, kCmdShowAll, 0);
    EXPECT_TRUE(Until([&] { return HasTab(SequencesTableId(), false) && !overview->IsOperationRunning(); }, 30000));
    // True asks for the differences only, so this opens a second tab for the same table under
    // another key.
    Tables(true)->RequestDetailsOfTable(true, SequencesTableId());
    EXPECT_TRUE(Until([&] { return HasTab(SequencesTableId(), true) && !overview->IsOperationRunning(); }, 30000));
    EXPECT_EQ(Reports(), "");
}

} // namespace
} // namespace kez::tavikdiff::test
