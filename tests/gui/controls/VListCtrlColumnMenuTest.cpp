/*
 * Tests the header's column menu from both ends: what it offers for a given point, and what its
 * commands do to the columns. Menus are flattened into comparable items, while commands are mostly
 * sent straight to OnColumnCommand, and only the last test goes through a real popup. Commands for
 * single columns add a column number to a base: 100 removes, 400 hides and 700 displays. The hide
 * number follows the column's current index, so tests look it up after columns have been removed
 * or reordered.
 */
#include "VListCtrlAppearanceTestSupport.h"
#include "gui/platform/ui/Menu.h"
#include "support/PopupTestSupport.h"
#include "support/UiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QTimer>

#include <functional>

using namespace kez::controls::test;

namespace {

struct SItem
{
    std::wstring text;
    UINT id = 0;
    bool grayed = false;
    bool checked = false;
    bool popup = false;

    // All five fields are compared, so an expected item that gives only text and id also demands
    // that it is enabled, unchecked and no submenu.
    bool operator==(const SItem&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SItem& item)
{
    return out << QString::fromStdWString(item.text).toStdString() << "#" << item.id << (item.grayed ? " grayed" : "")
               << (item.checked ? " checked" : "") << (item.popup ? " popup" : "");
}

std::vector<SItem> Items(const CMenu* menu)
{
    std::vector<SItem> items;
    // A null menu gives an empty list, so callers check for emptiness before they use front() or
    // back().
    if (!menu)
        return items;
    for (int pos = 0; pos < menu->GetMenuItemCount(); ++pos) {
        SItem item;
        menu->GetMenuString(static_cast<UINT>(pos), item.text, MF_BYPOSITION);
        const UINT state = menu->GetMenuState(static_cast<UINT>(pos), MF_BYPOSITION);
        item.popup = (state & MF_POPUP) != 0;
        // A submenu has no command of its own and the menu API returns an all-ones id for it; 0 is
        // stored so that expected items stay simple.
        item.id = item.popup ? 0 : menu->GetMenuItemID(pos);
        item.grayed = (state & MF_GRAYED) != 0;
        item.checked = (state & MF_CHECKED) != 0;
        items.push_back(item);
    }
    return items;
}

// The label must match exactly, including its ampersand. A missing label or a null menu gives
// null, which Items accepts.
const CMenu* SubMenu(const CMenu* menu, const std::wstring& text)
{
    for (int pos = 0; menu && pos < menu->GetMenuItemCount(); ++pos) {
        std::wstring label;
        menu->GetMenuString(static_cast<UINT>(pos), label, MF_BYPOSITION);
        if (label == text)
            return menu->GetSubMenu(pos);
    }
    return nullptr;
}

SItem Sep()
{
    // A separator reads back with no text, id 0 and no flags, which is just what a default item
    // holds.
    return SItem{};
}

class ColumnMenuTest : public AppearanceFixture
{
protected:
    CPoint OnColumn(int index)
    {
        RECT rect;
        EXPECT_TRUE(list.GetHeaderCtrl()->GetItemRect(index, &rect));
        return CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }

    // Just right of the divider where a hidden column lies after the column at index.
    CPoint RightOfDivider(int index)
    {
        RECT rect;
        EXPECT_TRUE(list.GetHeaderCtrl()->GetItemRect(index, &rect));
        return CPoint(rect.right + 1, (rect.top + rect.bottom) / 2);
    }

    // Acts on the column's definition, so it has to be called again if the columns are replaced.
    void SetMandatory(std::int32_t id) { list.GetColumn(id)->m_bRemovable = false; }
};

TEST_F(ColumnMenuTest, MenuOnAColumnOffersItsEntriesAndTheSubmenus)
{
    const CMenu* menu = list.BuildColumnMenu(OnColumn(1));
    ASSERT_NE(menu, nullptr);
    // The list keeps the menu it returns, so the tests do not delete it.
    EXPECT_EQ(menu, list.GetColumnMenu());
    // Index 1 is Size, so its direct entries carry 101 and 401. No display entries are expected
    // while no column is hidden or removed.
    const std::vector<SItem> expected{
        {L"&Remove this column", 101},
        {L"&Hide this column", 401},
        {L"&Remove column", 0, false, false, true},
        {L"&Hide column", 0, false, false, true},
        {L"R&emove ALL non-mandatory columns", 1},
        Sep(),
        {L"&Size ALL visible columns", 4},
    };
    EXPECT_EQ(Items(menu), expected);
    EXPECT_EQ(Items(SubMenu(menu, L"&Remove column")),
              (std::vector<SItem>{{L"Name", 100}, {L"Size", 101}, {L"Note", 102}}));
    EXPECT_EQ(Items(SubMenu(menu, L"&Hide column")),
              (std::vector<SItem>{{L"Name", 400}, {L"Size", 401}, {L"Note", 402}}));

    // Right of the last column: no entries of a single column; the scroll coupling shows.
    list.SetNotifyHScroll(0x7201);
    RECT last;
    list.GetHeaderCtrl()->GetItemRect(2, &last);
    // A point 40 pixels beyond the last column is still in the header but on no column.
    menu = list.BuildColumnMenu(CPoint(last.right + 40, 5));
    ASSERT_NE(menu, nullptr);
    const std::vector<SItem> items = Items(menu);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().text, L"&Remove column");
    EXPECT_EQ(items.back(), (SItem{L"Synchronize &horizontal scrolling", 6, false, true}));

    // Outside the header there is no menu.
    EXPECT_EQ(list.BuildColumnMenu(CPoint(10, -5)), nullptr);
}

TEST_F(ColumnMenuTest, MandatoryColumnsCannotBeRemoved)
{
    for (const std::int32_t id : {kColName, kColSize, kColNote})
        SetMandatory(static_cast<std::int32_t>(id));
    const CMenu* menu = list.BuildColumnMenu(OnColumn(0));
    const std::vector<SItem> items = Items(menu);
    for (const SItem& item : items) {
        EXPECT_NE(item.text, L"&Remove this column");
        EXPECT_NE(item.text, L"R&emove ALL non-mandatory columns");
    }
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().text, L"&Hide this column");
    // In the submenu mandatory columns stay listed but grayed, whereas the direct entry is left
    // out altogether.
    for (const SItem& item : Items(SubMenu(menu, L"&Remove column")))
        EXPECT_TRUE(item.grayed) << item;

    // A command that arrives anyway removes nothing.
    EXPECT_TRUE(list.OnColumnCommand(100));
    // True means that the command was recognised, not that something changed; the column count
    // shows that nothing did.
    EXPECT_TRUE(list.OnColumnCommand(1));
    EXPECT_EQ(list.GetColumnCount(), 3);
}

TEST_F(ColumnMenuTest, HiddenColumnDividerDisplaysThatVeryColumn)
{
    struct Case
    {
        const char* name;
        std::function<void(CAppearanceList&)> before;
        std::int32_t hiddenId;
        std::wstring entry;
        UINT command;
    };
    // The display number stays with the column even when indexes shift: once Name is removed, Note
    // is hidden through its current index but still comes back through 702.
    const std::vector<Case> cases{
        {"plain", [](CAppearanceList&) {}, kColSize, L"&Display column 'Size'", 701},
        {"after removal", [](CAppearanceList& l) { l.OnColumnCommand(100); }, kColNote, L"&Display column 'Note'", 702},
        {"after reordering",
         [](CAppearanceList& l) {
             // The display order becomes Note, Name, Size, so the hidden Name lies right of Note's
             // divider although its index is 0.
             int order[] = {2, 0, 1};
             l.SetColumnOrderArray(3, order);
         },
         kColName, L"&Display column 'Name'", 700},
    };
    for (const Case& c : cases) {
        list.ResetColumns();
        // A width of 70 differs from the usual 80, so a restored column shows that its own width
        // came back and not a default.
        list.SetColumns(StandardColumns(70));
        list.DisplayAllColumns();
        c.before(list);
        const int index = static_cast<int>(list.GetColumnIndexById(c.hiddenId));
        ASSERT_TRUE(list.OnColumnCommand(400 + static_cast<UINT>(index))) << c.name;
        // Hiding sets the shown width to 0 but keeps the 70 in the column's definition, from which
        // the display command restores it.
        ASSERT_EQ(list.GetColumnWidthById(c.hiddenId), 0) << c.name;
        EXPECT_EQ(list.GetColumn(c.hiddenId)->m_uiWidth, 70u) << c.name;

        // The visible neighbour left of the hidden column in display order.
        const std::vector<std::int32_t> order = DisplayOrderIds();
        const auto at = std::find(order.begin(), order.end(), c.hiddenId);
        // The neighbour is read at the position before, so the hidden column must not be the first
        // one displayed.
        ASSERT_NE(at, order.begin()) << c.name;
        const CMenu* menu = list.BuildColumnMenu(RightOfDivider(static_cast<int>(list.GetColumnIndexById(*(at - 1)))));
        const std::vector<SItem> items = Items(menu);
        ASSERT_FALSE(items.empty()) << c.name;
        EXPECT_EQ(items.front(), (SItem{c.entry, c.command})) << c.name;
        const std::vector<SItem> display = Items(SubMenu(menu, L"&Display column"));
        EXPECT_NE(std::find_if(display.begin(), display.end(), [&](const SItem& i) { return i.id == c.command; }),
                  display.end())
            << c.name;
        EXPECT_NE(std::find(items.begin(), items.end(), SItem{L"D&isplay &ALL columns", 3}), items.end()) << c.name;

        EXPECT_TRUE(list.OnColumnCommand(c.command));
        EXPECT_EQ(list.GetColumnWidthById(c.hiddenId), 70) << c.name;
    }
}

TEST_F(ColumnMenuTest, CommandsChangeTheDisplayedColumns)
{
    // Makes Size the one column that survives the removal of all non-mandatory columns.
    SetMandatory(kColSize);
    EXPECT_TRUE(list.OnColumnCommand(102));
    EXPECT_FALSE(list.IsColumnDisplayed(kColNote));
    EXPECT_EQ(list.GetColumn(kColNote)->m_uiWidth, 80u);

    EXPECT_TRUE(list.OnColumnCommand(1));
    EXPECT_EQ(DisplayOrderIds(), (std::vector<std::int32_t>{kColSize}));

    // Size is now the sole column and has index 0, so 400 hides it. Being mandatory protects it
    // from removal, not from hiding.
    EXPECT_TRUE(list.OnColumnCommand(400));
    EXPECT_EQ(list.GetColumnWidthById(kColSize), 0);

    // Display all: removed columns come back with their width, the hidden one too.
    EXPECT_TRUE(list.OnColumnCommand(3));
    EXPECT_EQ(list.GetColumnCount(), 3);
    for (const std::int32_t id : {kColName, kColSize, kColNote})
        EXPECT_EQ(list.GetColumnWidthById(static_cast<std::int32_t>(id)), 80) << id;

    // Size all visible: measured widths, hidden columns stay hidden.
    EXPECT_TRUE(list.OnColumnCommand(400 + list.GetColumnIndexById(kColNote)));
    // Sizing measures the contents, so a text wider than the 80 pixels is needed to see the Name
    // column grow.
    AddNamed(L"a rather long name that is wider than eighty pixels");
    EXPECT_TRUE(list.OnColumnCommand(4));
    EXPECT_GT(list.GetColumnWidthById(kColName), 80);
    EXPECT_EQ(list.GetColumnWidthById(kColNote), 0);

    const bool sync = list.GetSyncHorizontalScrolling();
    EXPECT_TRUE(list.OnColumnCommand(6));
    EXPECT_NE(list.GetSyncHorizontalScrolling(), sync);

    // An unknown command returns false, which leaves it to others.
    EXPECT_FALSE(list.OnColumnCommand(1001));
}

TEST_F(ColumnMenuTest, RightClickOnTheHeaderShowsTheMenuAndRunsTheChoice)
{
    QWidget* header = list.GetHeaderCtrl()->GetWidget();
    ASSERT_NE(header, nullptr);
    const CPoint point = OnColumn(1);
    QCursor::setPos(header->mapToGlobal(QPoint(point.x, point.y)));
    // Some platforms ignore a request to move the cursor, so its position is read back and the
    // test is skipped when it did not arrive.
    if (header->mapFromGlobal(QCursor::pos()) != QPoint(point.x, point.y))
        GTEST_SKIP() << "the platform cannot place the cursor";

    // This has to be set up before the click, because the popup may run its own event loop and
    // hold up the lines after it.
    kez::ui::test::WhenPopupShows([](QMenu* popup) {
        for (QAction* action : popup->actions()) {
            if (action->text() == "&Hide this column") {
                popup->setActiveAction(action);
                QTest::keyClick(popup, Qt::Key_Return);
                return;
            }
        }
        // If the entry is missing, the popup is closed so that it does not stay open, and the wait
        // below then fails.
        popup->close();
    });

    list.GetHeaderCtrl()->OnHeaderRightClick(point.x, point.y);
    // The choice takes effect through the event loop, so the width is polled until Size is hidden.
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return list.GetColumnWidthById(kColSize) == 0; }));
}

} // namespace
