/*
 * Exercises the list in its icon view: the visible index range, range selection with Shift, the
 * drag image and wheel scrolling. The fixture adds 60 rows and fixes icon size and cell spacing,
 * so expected indices follow from the viewport width by plain arithmetic. A test switches to icons
 * with ToIcons, drives the list by calls, mouse clicks or wheel events, and reads the outcome from
 * the list, its scroll bar or the notifications the parent recorded. The wheel test changes a
 * system-wide setting, which the fixture saves beforehand and puts back afterwards.
 */
#include "VListCtrlInputTestSupport.h"

#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/ListIconView.h"
#include "gui/platform/ui/SystemParameters.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>

using namespace kez::controls::test;

namespace {

constexpr int kIcon = 32;
constexpr int kSpacingX = 100;
constexpr int kSpacingY = 80;

class VListIconViewTest : public VListInputFixture
{
protected:
    // The base class goes first because it creates the window that the image list, the spacing and
    // the rows are given to.
    void SetUp() override
    {
        VListInputFixture::SetUp();
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &m_savedLines, 0));
        m_large.Create(kIcon, kIcon, ILC_COLOR32, 0, 0);
        for (int i = 0; i < 10; ++i)
            m_large.Add(RGB(20 * i, 100, 200));
        list.SetImageList(&m_large, LVSIL_NORMAL);
        list.SetIconSpacing(kSpacingX, kSpacingY);
        std::vector<SRowSpec> specs;
        for (int i = 0; i < 60; ++i)
            specs.push_back({L"row" + std::to_wstring(i), std::nullopt});
        Fill(specs);
    }

    void TearDown() override
    {
        // googletest runs TearDown after a fatal failure too, so the setting is put back then as
        // well. The final 0 keeps the change out of the user profile and broadcasts nothing.
        SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, m_savedLines, nullptr, 0);
        VListInputFixture::TearDown();
    }

    void ToIcons() { ASSERT_TRUE(list.SetReportView(false, true)); }

    // Whole cells in one line of icons: a viewport 430 wide gives 430 / 100 = 4. The tests ask
    // after ToIcons, when the icon view has its size.
    int PerRow() const { return list.IconView()->viewport()->width() / kSpacingX; }

    // A click through the window, so the keyboard state follows the modifiers.
    void ClickItem(int item, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The item's rectangle is in client coordinates and the click needs window coordinates, so
        // the icon's centre is mapped from client to viewport to window.
        CRect icon;
        ASSERT_TRUE(list.GetItemRect(item, icon, LVIR_ICON));
        QWidget* viewport = list.ActiveViewport();
        const QPoint pos = list.ViewportFromClient(QPoint(icon.CenterPoint().x, icon.CenterPoint().y));
        QWindow* window = viewport->window()->windowHandle();
        ASSERT_NE(window, nullptr);
        QTest::mouseClick(window, Qt::LeftButton, modifiers, viewport->mapTo(viewport->window(), pos));
        QTest::qWait(1);
    }

    void Wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* viewport = list.ActiveViewport();
        const QPointF pos(viewport->width() / 2.0, viewport->height() / 2.0);
        // An angle delta of 120 is one wheel notch, and a negative one scrolls down. The pixel
        // delta stays null, so the view has to work from the notches.
        QWheelEvent event(pos, viewport->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }

    std::vector<int> Selected() const
    {
        // The search begins after the index it is given, so -1 includes item 0 and the rows come
        // out ascending, ready to compare with Range.
        std::vector<int> rows;
        for (int i = list.GetNextItem(-1, LVNI_SELECTED); i != -1; i = list.GetNextItem(i, LVNI_SELECTED))
            rows.push_back(i);
        return rows;
    }

    // Both ends are included: Range(1, 3) is {1, 2, 3}.
    static std::vector<int> Range(int first, int last)
    {
        std::vector<int> rows;
        for (int i = first; i <= last; ++i)
            rows.push_back(i);
        return rows;
    }

    CImageList m_large;
    // The initial 3 is what TearDown writes if SetUp could not read the setting.
    UINT m_savedLines = 3;
};

TEST_F(VListIconViewTest, VisibleRangeFollowsTheIconGrid)
{
    ToIcons();
    EXPECT_EQ(list.GetViewStyle(), LVS_ICON);
    EXPECT_EQ(list.GetView(), LV_VIEW_ICON);
    const int perRow = PerRow();
    ASSERT_GT(perRow, 1);
    CRect client;
    list.GetClientRect(&client);
    // Two lines are added to the whole ones that fit. A height of 300 with four icons per line
    // gives (300 / 80 + 2) * 4 = 20 items.
    const auto perPage = static_cast<std::uint64_t>((client.Height() / kSpacingY + 2) * perRow);

    struct SCase
    {
        const char* label;
        int scrolledLines;
    };
    for (const SCase& c : std::vector<SCase>{{"at the top", 0}, {"two lines down", 2}, {"back one", 1}}) {
        SCOPED_TRACE(c.label);
        // Scroll moves relative to the current position, so going back to the top first makes
        // scrolledLines an absolute line number.
        list.EnsureVisible(0, FALSE);
        ASSERT_TRUE(list.Scroll(CSize(0, c.scrolledLines * kSpacingY)));
        std::uint64_t value = 0;
        ASSERT_TRUE(list.GetItemsPerRow(value, true));
        EXPECT_EQ(value, static_cast<std::uint64_t>(perRow));
        ASSERT_TRUE(list.GetTopIndex(value, true));
        EXPECT_EQ(value, static_cast<std::uint64_t>(c.scrolledLines * perRow));
        ASSERT_TRUE(list.GetCountPerPage(value, true));
        EXPECT_EQ(value, perPage);
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        ASSERT_TRUE(list.GetVisibleRange(first, last));
        EXPECT_EQ(first, static_cast<std::uint64_t>(c.scrolledLines * perRow));
        // The last index stops at the final row, 59. With four per line and 20 per page, two lines
        // down gives first 8 and last 8 + 20 - 1 = 27.
        EXPECT_EQ(last, std::min<std::uint64_t>(first + perPage - 1, 59));
    }

    // Back in the report the rows count again, and the icon view's figures are gone.
    ASSERT_TRUE(list.SetReportView(true, true));
    // A reversed range to start with, so a call that succeeds without setting the values fails the
    // check on last.
    std::uint64_t first = 9;
    std::uint64_t last = 0;
    ASSERT_TRUE(list.GetVisibleRange(first, last));
    EXPECT_EQ(first, static_cast<std::uint64_t>(list.GetTopIndex()));
    EXPECT_EQ(last, first + static_cast<std::uint64_t>(list.GetCountPerPage()) - 1);
}

TEST_F(VListIconViewTest, ShiftSelectsTheIndexRangeInTheIconView)
{
    ToIcons();
    const int perRow = PerRow();
    ASSERT_GT(perRow, 3);
    struct SCase
    {
        const char* label;
        int item;
        Qt::KeyboardModifiers modifiers;
        std::vector<int> selected;
    };
    // A rectangle from item 1 to the item below and right of it would hold four items; the
    // range holds every index between them.
    const std::vector<SCase> cases = {
        {"the mark", 1, Qt::NoModifier, {1}},
        {"Shift reaches down a line", perRow + 2, Qt::ShiftModifier, Range(1, perRow + 2)},
        {"Ctrl+Shift keeps that range", 2 * perRow + 1, Qt::ShiftModifier | Qt::ControlModifier,
         Range(1, 2 * perRow + 1)},
        {"Shift alone forgets it", 0, Qt::ShiftModifier, Range(0, 1)},
    };
    // The steps build on each other: the plain click on item 1 sets the mark, and the Shift clicks
    // after it measure from there. With five per line they select 1 to 7, then 1 to 11, then 0 to
    // 1.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        ClickItem(c.item, c.modifiers);
        EXPECT_EQ(Selected(), c.selected);
    }
    ASSERT_FALSE(list.GetSelectedRanges().empty());
    EXPECT_EQ(list.GetSelectedRanges().back(), (std::pair<std::uint64_t, std::uint64_t>{0, 1}));
}

TEST_F(VListIconViewTest, DragImageCascadesTheIcons)
{
    ToIcons();
    for (int row : {1, 2, 3, 4})
        list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    struct SCase
    {
        const char* label;
        // 0 means no limit; with a limit below the four selected rows the image gets an extra line
        // under the icons.
        std::uint32_t maxRows;
        int icons;
        bool moreLine;
    };
    for (const SCase& c : std::vector<SCase>{{"all rows", 0, 4, false}, {"at most two", 2, 2, true}}) {
        SCOPED_TRACE(c.label);
        CPoint hotSpot;
        std::unique_ptr<CImageList> image(list.CreateDragImageOfSelection(&hotSpot, c.maxRows));
        ASSERT_NE(image, nullptr);
        int cx = 0;
        int cy = 0;
        ASSERT_TRUE(image->GetIconSize(cx, cy));
        EXPECT_GE(cx, kIcon + 15 * (c.icons - 1));
        // Each further icon is offset by 15 pixels: four need 32 + 15 * 3 = 77 and two need 47.
        // Anything taller than that is the extra line.
        const int cascade = kIcon + 15 * (c.icons - 1);
        EXPECT_EQ(cy > cascade, c.moreLine);
        // The hot spot is the first icon's corner in the icon view.
        CRect icon;
        ASSERT_TRUE(list.GetItemRect(1, icon, LVIR_ICON));
        EXPECT_EQ(hotSpot, CPoint(icon.left, icon.top));
    }
}

TEST_F(VListIconViewTest, RealWheelTurnsFollowTheListsRule)
{
    list.SetNotifyVScroll(kCodeVScroll);
    list.SetNotifyHScroll(kCodeHScroll);
    struct SCase
    {
        const char* label;
        bool icons;
        UINT lines;
        int delta;
        Qt::KeyboardModifiers modifiers;
        // Lines the view moved down, and the notifications sent.
        int moved;
        std::size_t vertical;
        std::size_t horizontal;
    };
    // A turn moves one line less than lines times notches: 3 * 1 - 1 = 2, 1 * 1 - 1 = 0 and 3 * 2
    // - 1 = 5. One notification is expected per line moved, and one for a whole page. The icon
    // case stands last because nothing switches back to the report.
    const std::vector<SCase> cases = {
        {"three lines scroll two", false, 3, -120, Qt::NoModifier, 2, 2, 0},
        {"one line scrolls none", false, 1, -120, Qt::NoModifier, 0, 0, 0},
        {"two notches of three", false, 3, -240, Qt::NoModifier, 5, 5, 0},
        {"up again", false, 3, 120, Qt::NoModifier, -2, 2, 0},
        {"Ctrl turns it across", false, 3, -120, Qt::ControlModifier, 0, 0, 2},
        {"a page", false, WHEEL_PAGESCROLL, -120, Qt::NoModifier, -1, 1, 0},
        {"icon lines", true, 3, -120, Qt::NoModifier, 2, 2, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.icons)
            ToIcons();
        // Going to the top and then to row 20 gives a start position that does not depend on where
        // the case before it ended.
        list.EnsureVisible(0, FALSE);
        list.EnsureVisible(20, FALSE);
        QScrollBar* bar = list.ActiveView()->verticalScrollBar();
        const int before = bar->value();
        SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, c.lines, nullptr, 0);
        // Cleared after the positioning, so that just the wheel's own notifications are counted.
        parent.notifications.clear();
        Wheel(c.delta, c.modifiers);
        const int step = c.moved == -1 ? bar->pageStep() : c.moved * bar->singleStep();
        EXPECT_EQ(bar->value() - before, step);
        EXPECT_EQ(parent.WithCode(kCodeVScroll).size(), c.vertical);
        EXPECT_EQ(parent.WithCode(kCodeHScroll).size(), c.horizontal);
    }
}

} // namespace
