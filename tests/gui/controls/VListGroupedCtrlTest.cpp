/*
 * Checks a control that shows rows in named groups, each a band with an icon list on the left and
 * a report list beside it, under one shared header list. SetUp creates the parent, then the
 * control, and runs OnInitialUpdate before a test adds rows by group name. The tests then read the
 * geometry, cell text, widths and fonts of the lists. Adjacent bands, and the two lists of a band,
 * overlap by one pixel, which is why expected positions are one less than the sizes suggest.
 * TearDown removes the control before its parent.
 */
#include "gui/controls/VListGroupedCtrl.h"

#include "TestKezDbManagerApp.h"

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/RowForVListCtrl.h"
#include "gui/platform/ui/HeaderCtrl.h"
#include "gui/platform/ui/ListIconView.h"

#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Grouped = CVListGroupedCtrl;

// A file-like row keyed by its name, with a size for the icon band's label.
class CGroupRow : public CRowForVListCtrl
{
public:
    // Two rows of the same name have equal keys, which the duplicate case with "a0" relies on.
    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({Grouped::eColName}) {}
    };

    explicit CGroupRow(const std::wstring& name) { AddColumn<std::wstring>(Grouped::eColName, name); }
    CGroupRow(const CGroupRow&) = default;

    CRow* CreateNew() const override { return new CGroupRow(L""); }
    CRow* Clone() const override { return new CGroupRow(*this); }
    const CUniqueKeyOfRow& GetUniqueKey() const override
    {
        static const CKey key;
        return key;
    }
};

// With withOwnerAndLinks false, the owner and link columns are absent rather than zero, so the
// owner cell reads "N/A". The path is never set.
CGroupRow MakeRow(const std::wstring& name, bool withOwnerAndLinks = true)
{
    CGroupRow row(name);
    row.AddColumn<std::wstring>(Grouped::kColSize, L"12 KB");
    if (withOwnerAndLinks) {
        row.AddColumn<unsigned short>(Grouped::eColOwner, 7);
        row.AddColumn<unsigned int>(Grouped::eColReferencedBy, 1);
        row.AddColumn<unsigned int>(Grouped::eColLinksInto, 3);
    }
    return row;
}

class VListGroupedCtrlTest : public kez::test::AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        const RECT rect{0, 0, 800, 500};
        ASSERT_TRUE(m_parent.CreateEx(0, L"Parent", L"Parent", WS_OVERLAPPED | WS_VISIBLE, rect, nullptr, 0));
        m_grouped = std::make_unique<Grouped>();
        ASSERT_TRUE(m_grouped->Create(L"CVListGroupedCtrl", nullptr, WS_CHILD | WS_VISIBLE, rect, &m_parent, 3404));
        m_grouped->OnInitialUpdate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_parent.GetWidget()));
    }

    void TearDown() override
    {
        // The control is a child of m_parent, so it goes first; the application fixture, set up
        // first, is torn down last.
        m_grouped.reset();
        m_parent.DestroyWindow();
        AppFixture::TearDown();
    }

    static QRect Geometry(CWnd* list) { return list && list->GetWidget() ? list->GetWidget()->geometry() : QRect(); }

    // The text a list shows in a cell, by list column index.
    static std::wstring Cell(CVListCtrl* list, int row, int column)
    {
        return list ? list->RequestCellText(row, column).toStdWString() : std::wstring();
    }

    CWnd m_parent;
    std::unique_ptr<Grouped> m_grouped;
};

TEST_F(VListGroupedCtrlTest, HeaderCarriesTheColumnsAndTheIconsAreLoaded)
{
    CVListCtrl& header = m_grouped->GetHeaderList();
    ASSERT_NE(header.GetSafeHwnd(), nullptr);
    EXPECT_EQ(header.GetDlgCtrlID(), static_cast<int>(Grouped::kHeaderListId));
    struct Column
    {
        std::int32_t id;
        const wchar_t* name;
        int width;
    };
    const std::vector<Column> columns = {
        {Grouped::eColInfo, L"Info", 72},
        {Grouped::eColName, L"Name", 200},
        {Grouped::eColOwner, L"Owner", 80},
        {Grouped::eColReferencedBy, L"Referenced by", 85},
        {Grouped::eColLinksInto, L"Links into", 85},
        {Grouped::eColPath, L"Path", 500},
    };
    ASSERT_EQ(header.GetColumnCount(), static_cast<int>(columns.size()));
    // Id and width are asked by position, the name by id, so both ways of reaching a column are
    // checked.
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(header.GetColumnIdAt(i), columns[static_cast<std::size_t>(i)].id);
        EXPECT_EQ(header.GetColumn(columns[static_cast<std::size_t>(i)].id)->m_strName,
                  columns[static_cast<std::size_t>(i)].name);
        EXPECT_EQ(header.GetColumnWidth(i), columns[static_cast<std::size_t>(i)].width);
    }
    EXPECT_TRUE(header.GetListStyle() & LVS_NOSCROLL);
    EXPECT_GT(Grouped::GetHeaderHeight(), 0);
    EXPECT_EQ(m_grouped->GetContentHeight(), static_cast<std::uint64_t>(Grouped::GetHeaderHeight()));
    EXPECT_EQ(Geometry(&header).height(), Grouped::GetHeaderHeight());
    // The six widths add up to 72 + 200 + 80 + 85 + 85 + 500 = 1022; the header list is one pixel
    // wider, plus the overhang.
    EXPECT_EQ(Geometry(&header).width(), 1023 + Grouped::kListOverhang);

    int cx = 0;
    int cy = 0;
    ASSERT_TRUE(m_grouped->GetIcons().GetIconSize(cx, cy));
    EXPECT_EQ(cx, 64);
    EXPECT_EQ(m_grouped->GetIcons().GetImageCount(), 5);

    // A second update only fits the header again.
    m_grouped->OnInitialUpdate();
    // Still five, not ten: a second call must not load the icons or add the columns again.
    EXPECT_EQ(m_grouped->GetIcons().GetImageCount(), 5);
    EXPECT_EQ(header.GetColumnCount(), 6);
}

TEST_F(VListGroupedCtrlTest, FirstRowOfANewGroupShowsAsIconAndAsFirstLine)
{
    ASSERT_TRUE(m_grouped->AddRow(MakeRow(L"alpha"), L"Scenes"));
    CVListCtrl* icons = m_grouped->GetIconList(L"Scenes");
    CVListCtrl* report = m_grouped->GetReportList(L"Scenes");
    ASSERT_NE(icons, nullptr);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(icons->GetViewStyle(), LVS_ICON);
    EXPECT_TRUE(icons->GetListStyle() & LVS_NOSCROLL);
    EXPECT_TRUE(icons->GetListStyle() & LVS_ALIGNLEFT);
    EXPECT_TRUE(icons->IconView()->isVisible());
    int cx = 0;
    int cy = 0;
    icons->GetItemSpacing(FALSE, &cx, &cy);
    EXPECT_EQ(cx, 70);
    EXPECT_EQ(cy, 90);
    EXPECT_EQ(report->GetViewStyle(), LVS_REPORT);
    EXPECT_TRUE(report->GetExtendedStyle() & LVS_EX_CHECKBOXES);
    EXPECT_TRUE(report->GetExtendedStyle() & LVS_EX_FULLROWSELECT);
    EXPECT_EQ(report->GetImageList(LVSIL_SMALL), app->GetCImageListOfTreeIcons());
    EXPECT_EQ(icons->GetImageList(LVSIL_NORMAL), &m_grouped->GetIcons());

    // One row, shown twice.
    ASSERT_EQ(icons->GetRowCount(), 1u);
    ASSERT_EQ(report->GetRowCount(), 1u);
    // Comparing the pointers proves that both lists show one object; two equal copies would pass a
    // text comparison.
    EXPECT_EQ(icons->GetRowAt(0), report->GetRowAt(0));
    EXPECT_EQ(m_grouped->GetRowCount(), 1u);
    // The icon's label is the size, not the name, which the report list carries.
    EXPECT_EQ(Cell(icons, 0, 0), L"12 KB");
    // The report shows the header's columns but the first.
    ASSERT_EQ(report->GetColumnCount(), 5);
    // Info is left out, so a report index is one less than the header's: Name is 1 there and 0
    // here.
    EXPECT_EQ(report->GetColumnIdAt(0), Grouped::eColName);
    struct Cellcase
    {
        std::int32_t id;
        const wchar_t* text;
    };
    // The texts come from the values MakeRow stored: 1 gives "1 object" and 3 gives "3 folders",
    // while the path was never stored and reads "N/A".
    for (const Cellcase& c : std::vector<Cellcase>{{Grouped::eColName, L"alpha"},
                                                   {Grouped::eColOwner, L"7"},
                                                   {Grouped::eColReferencedBy, L"1 object"},
                                                   {Grouped::eColLinksInto, L"3 folders"},
                                                   {Grouped::eColPath, L"N/A"}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Cell(report, 0, static_cast<int>(report->GetColumnIndexById(c.id))), c.text);
    }

    // The band lies right below the header, the icon list beside the report list.
    const int top = Grouped::GetHeaderHeight();
    // The icon list is 73 wide but the report starts at x 72, the width of the Info column, so
    // they share one pixel. Likewise the band is 85 high and adds only 84 to the content.
    EXPECT_EQ(Geometry(icons), QRect(0, top, 73, 85));
    EXPECT_EQ(Geometry(report).topLeft(), QPoint(72, top));
    EXPECT_EQ(m_grouped->GetContentHeight(), static_cast<std::uint64_t>(top + 84));
    EXPECT_NE(icons->GetDlgCtrlID(), report->GetDlgCtrlID());
}

TEST_F(VListGroupedCtrlTest, GrowingBandMovesTheFollowingOnesWithOnePixelOverlap)
{
    // "B" is created after "C" but lies between them in name order.
    ASSERT_TRUE(m_grouped->AddRow(MakeRow(L"a0"), L"A"));
    ASSERT_TRUE(m_grouped->AddRow(MakeRow(L"c0"), L"C"));
    const int top = Grouped::GetHeaderHeight();
    // A starts at the header's bottom edge and is 85 high, so with the shared pixel C starts 84
    // lower.
    EXPECT_EQ(Geometry(m_grouped->GetIconList(L"C")).top(), top + 84);

    CVListCtrl* report = m_grouped->GetReportList(L"A");
    const auto rowHeight = static_cast<std::uint64_t>(report->GetRowHeight());
    ASSERT_GT(rowHeight, 0u);
    // Rounded down, this is the number of rows that fit a new band. With rows of 20 pixels, say,
    // and a band of 85, it is 4, and the fifth row raises the height to 100.
    const std::uint64_t fitting = Grouped::kNewGroupHeight / rowHeight;
    // Starts at 1 because "a0" is in the band already; after the loop the band is as full as it
    // gets without growing.
    for (std::uint64_t i = 1; i < fitting; ++i)
        ASSERT_TRUE(m_grouped->AddRow(MakeRow(L"a" + std::to_wstring(i)), L"A"));
    EXPECT_EQ(m_grouped->GetGroupHeight(L"A"), Grouped::kNewGroupHeight);
    const std::uint64_t before = m_grouped->GetContentHeight();

    ASSERT_TRUE(m_grouped->AddRow(MakeRow(L"a-grown"), L"A"));
    const std::uint64_t grown = rowHeight * (fitting + 1);
    // True by the rounding above; it makes sure that the next checks deal with a band that has
    // really grown.
    ASSERT_GT(grown, Grouped::kNewGroupHeight);
    EXPECT_EQ(m_grouped->GetGroupHeight(L"A"), grown);
    EXPECT_EQ(Geometry(m_grouped->GetIconList(L"A")), QRect(0, top, 73, static_cast<int>(grown)));
    EXPECT_EQ(Geometry(report).height(), static_cast<int>(grown));
    // C moves by the growth alone: its top was the old height less one below the header and is now
    // the new height less one.
    EXPECT_EQ(Geometry(m_grouped->GetIconList(L"C")).top(), top + static_cast<int>(grown) - 1);
    EXPECT_EQ(Geometry(m_grouped->GetReportList(L"C")).topLeft(), QPoint(72, top + static_cast<int>(grown) - 1));
    EXPECT_EQ(m_grouped->GetContentHeight(), before + grown - Grouped::kNewGroupHeight);
    EXPECT_EQ(m_grouped->ScrollArea()->widget()->height(), static_cast<int>(m_grouped->GetContentHeight()));

    // A row the band already holds is refused and not kept.
    const std::size_t rows = m_grouped->GetRowCount();
    // The call still returns true for the duplicate, so only the unchanged row count shows that
    // nothing was added.
    EXPECT_TRUE(m_grouped->AddRow(MakeRow(L"a0"), L"A"));
    EXPECT_EQ(m_grouped->GetRowCount(), rows);

    // A new group goes below the last band.
    ASSERT_TRUE(m_grouped->AddRow(MakeRow(L"b0"), L"B"));
    // Position follows creation, not name: C begins at grown - 1 below the header and takes 84,
    // and B comes after it.
    EXPECT_EQ(Geometry(m_grouped->GetIconList(L"B")).top(), top + static_cast<int>(grown) - 1 + 84);
}

TEST_F(VListGroupedCtrlTest, WideningAHeaderColumnWidensItInEveryBand)
{
    ASSERT_TRUE(m_grouped->AddRow(MakeRow(L"x"), L"One"));
    ASSERT_TRUE(m_grouped->AddRow(MakeRow(L"y"), L"Two"));
    CVListCtrl& header = m_grouped->GetHeaderList();
    CHeaderCtrl* headerCtrl = header.GetHeaderCtrl();
    ASSERT_NE(headerCtrl, nullptr);
    struct Case
    {
        const char* name;
        // Index in the header, where Info is 0; the report's index is one lower.
        int column;
        int width;
        // The report lists' column of the same definition, -1 for none.
        int reportColumn;
    };
    // The changes add up over the cases: the header's total goes from 1022 to 1082, then 1130,
    // then 930.
    const std::vector<Case> cases = {
        {"Name grows", 1, 260, 0},
        {"Info only widens the area", 0, 120, -1},
        {"Path shrinks", 5, 300, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read before the change, since the Info case has to leave the report's first column,
        // Name, as it was: 260 from the case before.
        const int infoBefore = m_grouped->GetReportList(L"One")->GetColumnWidth(0);
        header.SetColumnWidth(c.column, c.width);
        HDITEM item;
        item.mask = HDI_WIDTH;
        item.cxy = c.width;
        // Delivers by hand the notification that ends a drag of the column divider, with the new
        // width in the item.
        headerCtrl->OnHeaderNotify(HDN_ENDTRACKW, c.column, 0, &item);
        std::uint64_t total = 0;
        for (int i = 0; i < header.GetColumnCount(); ++i)
            total += static_cast<std::uint64_t>(header.GetColumnWidth(i));
        EXPECT_EQ(m_grouped->GetContentWidth(), total);
        EXPECT_EQ(m_grouped->ScrollArea()->widget()->width(), static_cast<int>(total));
        for (const wchar_t* group : {L"One", L"Two"}) {
            CVListCtrl* report = m_grouped->GetReportList(group);
            if (c.reportColumn >= 0)
                EXPECT_EQ(report->GetColumnWidth(c.reportColumn), c.width);
            else
                EXPECT_EQ(report->GetColumnWidth(0), infoBefore);
        }
    }
}

TEST_F(VListGroupedCtrlTest, RemovingAllGroupsLeavesTheHeader)
{
    for (const wchar_t* group : {L"A", L"B", L"C"})
        ASSERT_TRUE(m_grouped->AddRow(MakeRow(std::wstring(L"row of ") + group, false), group));
    EXPECT_EQ(Cell(m_grouped->GetReportList(L"B"), 0, 1), L"N/A");
    EXPECT_EQ(m_grouped->GetGroupCount(), 3u);
    m_grouped->RemoveAllGroups();
    EXPECT_EQ(m_grouped->GetGroupCount(), 0u);
    EXPECT_EQ(m_grouped->GetRowCount(), 0u);
    EXPECT_EQ(m_grouped->GetIconList(L"A"), nullptr);
    EXPECT_EQ(m_grouped->GetContentHeight(), static_cast<std::uint64_t>(Grouped::GetHeaderHeight()));
    EXPECT_NE(m_grouped->GetHeaderList().GetSafeHwnd(), nullptr);
    // Bands can be built again afterwards.
    ASSERT_TRUE(m_grouped->AddRow(MakeRow(L"again"), L"A"));
    // The first new band lies at the header again, so no height of the removed ones is left over.
    EXPECT_EQ(Geometry(m_grouped->GetIconList(L"A")).top(), Grouped::GetHeaderHeight());
}

TEST_F(VListGroupedCtrlTest, WindowClassAndFontsFollowTheirOwners)
{
    WNDCLASSW wc;
    ASSERT_TRUE(GetClassInfoW(nullptr, Grouped::kClassName, &wc));
    EXPECT_TRUE(wc.style & CS_DBLCLKS);
    EXPECT_TRUE(Grouped::RegisterWindowClass());

    // The parent gave no font, so the control made its own, which its lists share.
    const HFONT own = reinterpret_cast<HFONT>(m_grouped->SendMessage(WM_GETFONT));
    ASSERT_NE(own, nullptr);
    LOGFONTW logFont{};
    CFont::FromHandle(own)->GetLogFont(&logFont);
    EXPECT_EQ(std::wstring(logFont.lfFaceName), L"Tahoma");
    EXPECT_EQ(m_grouped->GetHeaderList().GetFont(), CFont::FromHandle(own));
    ASSERT_TRUE(m_grouped->AddRow(MakeRow(L"x"), L"G"));
    EXPECT_EQ(m_grouped->GetIconList(L"G")->GetFont(), CFont::FromHandle(own));
    EXPECT_EQ(m_grouped->GetReportList(L"G")->GetFont(), CFont::FromHandle(own));

    // A font given later goes on to the header list.
    CFont given;
    ASSERT_TRUE(given.CreatePointFont(100, L"DejaVu Sans"));
    m_grouped->SetFont(&given);
    EXPECT_EQ(m_grouped->GetFont(), &given);
    EXPECT_EQ(m_grouped->GetHeaderList().GetFont(), &given);

    // A control under a parent with a font takes the parent's.
    CFont parents;
    ASSERT_TRUE(parents.CreatePointFont(90, L"DejaVu Sans"));
    m_parent.SetFont(&parents);
    Grouped second;
    const RECT rect{0, 0, 200, 200};
    ASSERT_TRUE(second.Create(Grouped::kClassName, nullptr, WS_CHILD, rect, &m_parent, 3405));
    EXPECT_EQ(second.GetControlFont(), static_cast<HFONT>(parents));
    // The font is local and the parent outlives it, so it is taken off before the test returns.
    m_parent.SetFont(nullptr);
}

} // namespace
