/*
 * Checks how the list control looks: shading arithmetic, theme rules, cell colours, header sort
 * marks, tool tips and drag images. The tests on the shared fixture drive a real list window
 * through its public calls, then read the result back as return values, filled structures or
 * grabbed pixels. Colours start from the row, column or list and are darkened by 8 per shading
 * that applies, so most expected values can be worked out by subtraction. Tests that need known
 * rows call ResetList first, which leaves row 0 as the striped one and row 1 as the plain one. The
 * parent notification test builds its own windows, because it needs a parent that answers.
 */
#include "VListCtrlAppearanceTestSupport.h"
#include "base/abstractdata/VListCtrlColor.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/MessageMap.h"

#include <QColor>
#include <QImage>
#include <QPixmap>

#include <functional>
#include <memory>

using namespace kez::controls::test;

namespace {

// The list sends these codes to its parent once they are given to SetNotifyToolTipShown and
// SetNotifyToolTipText, which is how the parent tells the two notices apart.
constexpr UINT kCodeTipShown = 0x7101;
constexpr UINT kCodeTipText = 0x7102;

// Answers the tool-tip-text request with a text of its own.
class CTipParent : public CWnd
{
public:
    std::vector<UINT> codes;
    // Starts at -2, which is neither a row index nor the usual -1 for "none", so a request that
    // never arrived shows up in the checks.
    std::int64_t lastRow = -2;
    std::int32_t lastColumn = -2;

    LRESULT OnNotify(WPARAM wParam, LPARAM lParam)
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        codes.push_back(hdr->code);
        if (hdr->code == kCodeTipText) {
            // The larger structure may be read only after the code has matched, since other
            // notices arrive through the same handler with a different layout behind the header.
            auto* request = reinterpret_cast<CVListCtrl::SToolTipText*>(hdr);
            lastRow = request->m_i64Row;
            lastColumn = request->m_iColumnId;
            // The answer travels back inside the sender's structure; the return value stays 0 and
            // carries nothing.
            request->m_strText = L"from parent";
        }
        return 0;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTipParent, CWnd)
ON_MESSAGE(WM_NOTIFY, &CTipParent::OnNotify)
END_MESSAGE_MAP()

class AppearanceTest : public AppearanceFixture
{
protected:
    // Puts back the columns and the three shading settings that a case may have changed, then adds
    // exactly two rows. Index 0 is even and gets the stripe, index 1 is odd and does not, and the
    // shade of 8 is what the expected colours count on.
    void ResetList()
    {
        list.DeleteAllRows();
        list.SetColumns(StandardColumns());
        list.DisplayAllColumns();
        list.SetShadeAlternateRows(true);
        list.SetShadeSortColumn(true);
        list.SetShadeAmount(8);
        list.SetSelectionEnabled(true);
        AddNamed(L"even");
        AddNamed(L"odd");
    }

    CPoint CellCenter(int row, int column)
    {
        CRect rect;
        // In the list-view API the bounds of subitem 0 span the whole row, so their centre could
        // fall into another column. The label rectangle keeps the point inside the first cell.
        if (column == 0)
            list.GetItemRect(row, &rect, LVIR_LABEL);
        else
            list.GetSubItemRect(row, column, LVIR_BOUNDS, rect);
        return CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
};

TEST(VListCtrlDarkenTest, EachChannelIsLoweredAndClampedAtZero)
{
    struct Case
    {
        COLORREF color;
        std::uint32_t amount;
        COLORREF expected;
    };
    // Each byte is lowered separately, with no borrow from its neighbour: 0x050A10 less 8 gives 05
    // to 00, 0A to 02 and 10 to 08, hence 0x000208. An amount of 0 leaves the colour as it was,
    // and 255 turns even white into black.
    const std::vector<Case> cases{
        {0xF7F7F7, 8, 0xEFEFEF}, {0xF7F7F7, 0, 0xF7F7F7}, {0x050A10, 8, 0x000208},
        {0x080808, 8, 0x000000}, {0x000000, 8, 0x000000}, {0xFFFFFF, 255, 0x000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVListCtrl::DarkenColor(c.color, c.amount), c.expected) << std::hex << c.color << " " << c.amount;
}

TEST_F(AppearanceTest, CreationTakesTheDefaultColours)
{
    EXPECT_TRUE(list.IsAppearanceInitialized());
    EXPECT_EQ(list.GetBkColor(), 0xF7F7F7u);
    EXPECT_EQ(list.GetTextBkColor(), 0xF7F7F7u);
    EXPECT_EQ(list.GetTextColor(), 0x000000u);
    EXPECT_EQ(list.GetViewStyle(), LVS_REPORT);
}

TEST_F(AppearanceTest, ThemeRuleFollowsViewAndFlags)
{
    bool oldUse = false;
    bool oldIcon = true;
    // These defaults are shared by all lists, so the old values are kept for the end of the test.
    // The list was created before the change and takes the new defaults through
    // InitializeAppearance.
    CVListCtrl::SetDefaultUseTheme(true, &oldUse);
    CVListCtrl::SetDefaultExplorerThemeInIconView(false, &oldIcon);

    // The application's start-up defaults: report view themed and buffered, icon view classic.
    list.InitializeAppearance();
    EXPECT_EQ(list.GetWindowThemeName(), L"Explorer");
    EXPECT_TRUE(list.IsDoubleBuffered());
    bool icon = false;
    // The return value tells that the switch worked, while the out parameter tells which view is
    // now on: true for icon view, false for report view.
    EXPECT_TRUE(list.ToggleReportView(&icon));
    EXPECT_TRUE(icon);
    EXPECT_EQ(list.GetViewStyle(), LVS_ICON);
    EXPECT_EQ(list.GetWindowThemeName(), L"");
    EXPECT_FALSE(list.IsDoubleBuffered());
    EXPECT_TRUE(list.ToggleReportView(&icon));
    EXPECT_FALSE(icon);
    EXPECT_EQ(list.GetWindowThemeName(), L"Explorer");
    EXPECT_TRUE(list.IsDoubleBuffered());

    // A per-control setter applies at once and tells the old value.
    bool old = false;
    // The setter returns whether the value changed: the first call turns buffering off and yields
    // true, the repeated call finds it off already and yields false.
    EXPECT_TRUE(list.SetDoubleBufferInReportView(false, &old));
    EXPECT_TRUE(old);
    EXPECT_FALSE(list.IsDoubleBuffered());
    EXPECT_FALSE(list.SetDoubleBufferInReportView(false));
    EXPECT_TRUE(list.SetExplorerThemeInReportView(false));
    EXPECT_EQ(list.GetWindowThemeName(), L"");

    // Without the theme, switching views leaves theme and buffering alone.
    EXPECT_TRUE(list.SetUseTheme(false));
    // Theme and buffering are set by hand here because the rule would have cleared both on the way
    // to icon view, as it did above. Finding them intact after the toggle shows that the rule no
    // longer acts.
    list.SetWindowTheme(L"Explorer", nullptr);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_DOUBLEBUFFER);
    EXPECT_TRUE(list.ToggleReportView());
    EXPECT_EQ(list.GetWindowThemeName(), L"Explorer");
    EXPECT_TRUE(list.IsDoubleBuffered());

    // The checks in this test are all of the EXPECT kind, so a failed one does not return early
    // and the shared defaults are still put back for later tests.
    CVListCtrl::SetDefaultUseTheme(oldUse);
    CVListCtrl::SetDefaultExplorerThemeInIconView(oldIcon);
}

TEST_F(AppearanceTest, CellColoursComeFromRowColumnAndListWithShading)
{
    struct Case
    {
        const char* name;
        std::function<void(CAppearanceList&, CTestRow&)> setup;
        std::uint64_t row;
        int column;
        COLORREF text;
        COLORREF background;
    };
    // Gives the Note column, at index 2, its own background. The two flags decide separately
    // whether that colour is darkened for even rows and for being the sort column.
    auto ownBackground = [](CAppearanceList& l, COLORREF color, bool shadeAlternate, bool shadeSort) {
        SVListCtrlColumn* note = l.GetColumn(kColNote);
        note->m_bOwnBackgroundColor = true;
        note->m_uiBackgroundColor = color;
        note->m_bShadeAlternateRows = shadeAlternate;
        note->m_bShadeAsSortColumn = shadeSort;
    };
    // With the list background 0xF7F7F7, one shade gives 0xEFEFEF and two give 0xE7E7E7, so an
    // even row in the sort column is darkened twice and an odd row there once. The sort direction
    // makes no difference to the shade.
    const std::vector<Case> cases{
        {"odd row plain", [](auto&, auto&) {}, 1, 0, 0x000000, 0xF7F7F7},
        {"even row striped", [](auto&, auto&) {}, 0, 0, 0x000000, 0xEFEFEF},
        {"even row of sort column twice",
         [](auto& l, auto&) {
             l.SetSortKeysForTest({{kColSize, true}});
         },
         0, 1, 0x000000, 0xE7E7E7},
        {"odd row of sort column once",
         [](auto& l, auto&) {
             l.SetSortKeysForTest({{kColSize, false}});
         },
         1, 1, 0x000000, 0xEFEFEF},
        {"sort shading off",
         [](auto& l, auto&) {
             l.SetSortKeysForTest({{kColSize, true}});
             l.SetShadeSortColumn(false);
         },
         1, 1, 0x000000, 0xF7F7F7},
        {"own background not striped", [&](auto& l, auto&) { ownBackground(l, 0x00FF00, false, true); }, 0, 2, 0x000000,
         0x00FF00},
        {"own background striped", [&](auto& l, auto&) { ownBackground(l, 0x808080, true, true); }, 0, 2, 0x000000,
         0x787878},
        {"own background not shaded as sort column",
         [&](auto& l, auto&) {
             // Row 1 takes no stripe, so the sort shade alone could darken this cell; the column's
             // flag forbids it and 0x808080 stays.
             ownBackground(l, 0x808080, true, false);
             l.SetSortKeysForTest({{kColNote, true}});
         },
         1, 2, 0x000000, 0x808080},
        {"own text colour",
         [](auto& l, auto&) {
             l.GetColumn(kColNote)->m_bOwnTextColor = true;
             l.GetColumn(kColNote)->m_uiTextColor = 0x0000FF;
         },
         1, 2, 0x0000FF, 0xF7F7F7},
        {"row colour beats the column's",
         [&](auto& l, auto& r) {
             ownBackground(l, 0x808080, true, true);
             // The last argument selects what is coloured: 2 is the background, 1 the text. The
             // row's 0x123456 replaces the column's 0x808080 and stays undarkened because row 1 is
             // odd and no sort key is set on this column.
             r.SetColor(CVListCtrlColor(0x123456, true), kColNote, 2);
         },
         1, 2, 0x000000, 0x123456},
        {"whole-row colour reaches every cell",
         [](auto&, auto& r) {
             // Column id 0 stands for the row as a whole, so the colours also reach the Name cell,
             // which has no entry of its own.
             r.SetColor(CVListCtrlColor(0x303030, true), 0, 2);
             r.SetColor(CVListCtrlColor(0x00FFFF, true), 0, 1);
         },
         1, 0, 0x00FFFF, 0x303030},
        {"channels below the amount become black",
         [](auto& l, auto& r) {
             // A row's own colour is shaded too: row 0 is even and Name is the sort column, so
             // 0x05 would fall by 16 and is held at 0.
             l.SetSortKeysForTest({{kColName, true}});
             r.SetColor(CVListCtrlColor(0x050505, true), kColName, 2);
         },
         0, 0, 0x000000, 0x000000},
        {"null row colour counts as black", [](auto&, auto& r) { r.SetColor(CVListCtrlColor(0, false), 0, 1); }, 1, 0,
         0x000000, 0xF7F7F7},
    };
    for (const Case& c : cases) {
        // Each setup changes columns, rows or list flags, and the next case must not inherit them.
        // For instance, sort shading switched off in one case has to be on again afterwards.
        ResetList();
        c.setup(list, *static_cast<CTestRow*>(list.GetRowAt(c.row)));
        // CLR_DEFAULT is no expected value in the table, so an output that was left unwritten
        // fails the comparison.
        COLORREF text = CLR_DEFAULT;
        COLORREF background = CLR_DEFAULT;
        ASSERT_TRUE(list.GetCellColors(c.row, c.column, text, background)) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(background, c.background) << c.name;
    }
    COLORREF text = 0;
    COLORREF background = 0;
    // The list holds two rows, so row 5 does not exist and the call reports failure instead of
    // giving default colours.
    EXPECT_FALSE(list.GetCellColors(5, 0, text, background));
}

TEST_F(AppearanceTest, CustomDrawAsksForCellsAndPaintsUnselectedWhenSelectionIsOff)
{
    ResetList();
    NMLVCUSTOMDRAW draw;
    // Custom draw goes down in stages: the answer to the control stage asks for item notices, the
    // answer to the item stage asks for cell notices, and colours are set at the cell stage. A
    // wrong answer higher up would keep the cells from being asked about at all.
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    EXPECT_EQ(list.OnCustomDraw(draw), CDRF_NOTIFYITEMDRAW);
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    EXPECT_EQ(list.OnCustomDraw(draw), CDRF_NOTIFYSUBITEMDRAW);

    struct Case
    {
        bool selectionEnabled;
        UINT expectedState;
    };
    // With selection off the list strips the selected and focus bits from the structure, so
    // default painting draws an ordinary row. The background is 0xEFEFEF both times, since row 0
    // is striped whatever its selection.
    for (const Case& c : std::vector<Case>{{true, CDIS_SELECTED | CDIS_FOCUS}, {false, 0}}) {
        list.SetSelectionEnabled(c.selectionEnabled);
        NMLVCUSTOMDRAW cell;
        cell.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
        cell.nmcd.dwItemSpec = 0;
        cell.nmcd.uItemState = CDIS_SELECTED | CDIS_FOCUS;
        cell.iSubItem = 0;
        EXPECT_EQ(list.OnCustomDraw(cell), CDRF_DODEFAULT);
        EXPECT_EQ(cell.nmcd.uItemState, c.expectedState) << c.selectionEnabled;
        EXPECT_EQ(cell.clrTextBk, 0xEFEFEFu);
    }

    // Icon view draws itself.
    list.SetReportView(false, false);
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    EXPECT_EQ(list.OnCustomDraw(draw), CDRF_DODEFAULT);
}

TEST_F(AppearanceTest, RowColourIsPainted)
{
    ResetList();
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is red and matches QColor(255, 0, 0)
    // below, not blue.
    static_cast<CTestRow*>(list.GetRowAt(1))->SetColor(CVListCtrlColor(0x0000FF, true), kColNote, 2);
    list.RedrawItems(0, 1);
    CRect rect;
    ASSERT_TRUE(list.GetSubItemRect(1, 2, LVIR_BOUNDS, rect));
    // The cell rectangle is in client coordinates while the grabbed picture covers the viewport,
    // so the point has to be converted. It lies four pixels inside the right edge, since a pixel
    // of text would not match the exact colour.
    const QPoint inViewport = list.ViewportFromClient(QPoint(rect.right - 4, (rect.top + rect.bottom) / 2));
    QImage image;
    // Painting happens through the event loop, so the picture is grabbed again until the colour
    // appears. The last grab stays in image and serves for the even row's pixel as well.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        image = list.View()->viewport()->grab().toImage();
        return QColor(image.pixel(inViewport)) == QColor(255, 0, 0);
    })) << QColor(image.pixel(inViewport)).name().toStdString()
        << " at " << inViewport.x() << "," << inViewport.y() << " of " << image.width() << "x" << image.height();
    // The even row's cell beside it is striped grey.
    ASSERT_TRUE(list.GetSubItemRect(0, 2, LVIR_BOUNDS, rect));
    const QPoint even = list.ViewportFromClient(QPoint(rect.right - 4, (rect.top + rect.bottom) / 2));
    EXPECT_EQ(QColor(image.pixel(even)), QColor(0xEF, 0xEF, 0xEF));
}

TEST_F(AppearanceTest, HeaderMarksShowImagesAndPositions)
{
    list.SetSortKeysForTest({{kColName, true}, {kColSize, false}});
    // The second call shows that marks are not piled up: a repeated update must still give "Size
    // (2)" and not a second number behind the first.
    list.UpdateHeaderSortMarks();
    list.UpdateHeaderSortMarks();
    EXPECT_EQ(HeaderText(0), L"Name");
    EXPECT_EQ(HeaderText(1), L"Size (2)");
    EXPECT_EQ(HeaderText(2), L"Note");
    ASSERT_NE(HeaderBitmap(0), nullptr);
    ASSERT_NE(HeaderBitmap(1), nullptr);
    // The two keys run in opposite directions, and their header images differ accordingly.
    EXPECT_NE(HeaderBitmap(0), HeaderBitmap(1));
    EXPECT_EQ(HeaderBitmap(2), nullptr);

    list.ClearHeaderSortMarks();
    EXPECT_EQ(HeaderText(1), L"Size");
    EXPECT_EQ(HeaderBitmap(0), nullptr);
    EXPECT_EQ(HeaderBitmap(1), nullptr);

    // Numbering and image are independent: without numbers the second key keeps its bitmap but the
    // text returns to plain "Size".
    list.SetNumberSortKeys(false);
    list.UpdateHeaderSortMarks();
    EXPECT_EQ(HeaderText(1), L"Size");
    EXPECT_NE(HeaderBitmap(1), nullptr);
}

TEST_F(AppearanceTest, ToolTipsForCellsAndHeader)
{
    ResetList();
    TOOLINFO info;
    // Until cell tips are enabled, a point in the middle of a cell counts as a miss, reported as
    // -1.
    EXPECT_EQ(list.OnToolHitTest(CellCenter(0, 0), &info), -1);

    list.EnableCellToolTips(true, false, -1);
    EXPECT_EQ(list.GetToolTipMaxWidth(), 300);
    struct Case
    {
        int row;
        int column;
        std::wstring text;
    };
    for (const Case& c : std::vector<Case>{{0, 0, L"even"}, {1, 0, L"odd"}, {1, 1, L"N/A"}}) {
        const CPoint point = CellCenter(c.row, c.column);
        // Successive hits alternate between the ids 2 and 1, and the header hit after the loop
        // gives 2 again. A changed id is what makes an MFC-style tool tip treat the spot as a new
        // tool.
        EXPECT_EQ(list.OnToolHitTest(point, &info), 2) << c.text;
        EXPECT_EQ(list.OnToolHitTest(point, &info), 1) << c.text;
        EXPECT_EQ(info.hwnd, list.GetSafeHwnd());
        EXPECT_EQ(info.lpszText, LPSTR_TEXTCALLBACKW);
        NMTTDISPINFOW need;
        need.hdr.code = TTN_NEEDTEXTW;
        need.hdr.hwndFrom = list.GetSafeHwnd();
        // The request is built by hand as the tip window would send it; id 1 belongs to the hit
        // just made.
        need.hdr.idFrom = 1;
        list.SendMessage(WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&need));
        // This must be a fatal check, because building a std::wstring from a null pointer is
        // undefined.
        ASSERT_NE(need.lpszText, nullptr);
        EXPECT_EQ(std::wstring(need.lpszText), c.text);
    }
    // A width of -1 reads as 300 right after enabling and as 32767 once texts have been fetched.
    // The explicit 150 below is taken as it is.
    EXPECT_EQ(list.GetToolTipMaxWidth(), 32767);

    // A header tool lies above the header item and has no text of its own.
    list.EnableCellToolTips(false, true, 150);
    EXPECT_EQ(list.GetToolTipMaxWidth(), 150);
    RECT headerItem;
    ASSERT_TRUE(list.GetHeaderCtrl()->GetItemRect(1, &headerItem));
    const CPoint onHeader((headerItem.left + headerItem.right) / 2, (headerItem.top + headerItem.bottom) / 2);
    EXPECT_EQ(list.OnToolHitTest(onHeader, &info), 2);
    // The tool rectangle starts 20 pixels higher than the header item but keeps its left edge.
    EXPECT_EQ(info.rect.top, headerItem.top - 20);
    EXPECT_EQ(info.rect.left, headerItem.left);
    NMTTDISPINFOW need;
    ASSERT_TRUE(list.OnToolTipNeedText(need));
    EXPECT_EQ(std::wstring(need.lpszText), L"");
}

TEST(VListCtrlToolTipParentTest, ParentIsToldAndFillsTheText)
{
    // The parent is declared first so that the list, destroyed in reverse order, goes before the
    // window it lives in.
    CTipParent parent;
    CAppearanceList list;
    ASSERT_TRUE(parent.CreateEx(0, L"Parent", L"Parent", WS_OVERLAPPED | WS_VISIBLE, kRect, nullptr, 0));
    ASSERT_TRUE(list.Create(L"ListView", nullptr, WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, kRect, &parent, kListId));
    list.SetColumns(StandardColumns());
    list.DisplayAllColumns();
    ASSERT_TRUE(list.AddRow(new CTestRow(L"row")));
    list.SetNotifyToolTipShown(kCodeTipShown);
    list.SetNotifyToolTipText(kCodeTipText);
    list.EnableCellToolTips(true, false, -1);
    CRect rect;
    list.GetSubItemRect(0, 1, LVIR_BOUNDS, rect);
    TOOLINFO info;
    // The hit test has to come first: the text request names no cell, so the list answers for the
    // cell it was last asked about.
    ASSERT_NE(list.OnToolHitTest(CPoint(rect.left + 2, rect.top + 2), &info), -1);
    NMTTDISPINFOW need;
    ASSERT_TRUE(list.OnToolTipNeedText(need));
    // The parent hears that a tip is shown before it is asked for the text, and each notice comes
    // once.
    EXPECT_EQ(parent.codes, (std::vector<UINT>{kCodeTipShown, kCodeTipText}));
    EXPECT_EQ(parent.lastRow, 0);
    // The parent receives the column's id, although the rectangle was looked up by index 1.
    EXPECT_EQ(parent.lastColumn, static_cast<std::int32_t>(kColSize));
    EXPECT_EQ(std::wstring(need.lpszText), L"from parent");
}

TEST_F(AppearanceTest, DragImageOfTheSelection)
{
    list.DeleteAllRows();
    EXPECT_EQ(list.CreateDragImageOfSelection(nullptr, 5), nullptr);
    for (int i = 0; i < 20; ++i)
        AddNamed(L"row " + std::to_wstring(i));
    // Index -1 addresses all items, so the 20 rows are selected in one call.
    list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    // Without an image list no row has a valid image.
    EXPECT_EQ(list.CreateDragImageOfSelection(nullptr, 5), nullptr);

    CImageList small;
    ASSERT_TRUE(small.Create(16, 16, ILC_COLOR32, 8, 0));
    for (int i = 0; i < 8; ++i)
        small.Add(RGB(0, 0, static_cast<BYTE>(i * 30)));
    list.SetImageList(&small, LVSIL_SMALL);

    struct Case
    {
        // A limit of 0 means no limit and gives 20 lines. A limit of 1 gives a single line, not a
        // row plus a remainder line.
        std::uint32_t maxRows;
        int lines;
    };
    // 20 rows with at most 5: five rows and the "... and 15 more." line.
    std::vector<Case> cases{{0, 20}, {5, 6}, {1, 1}};
    std::vector<int> heights;
    for (const Case& c : cases) {
        CPoint hot(-1, -1);
        // The caller owns the returned image list, hence the unique_ptr.
        std::unique_ptr<CImageList> image(list.CreateDragImageOfSelection(&hot, c.maxRows));
        ASSERT_NE(image, nullptr) << c.maxRows;
        EXPECT_EQ(image->GetImageCount(), 1);
        int cx = 0;
        int cy = 0;
        image->GetIconSize(cx, cy);
        EXPECT_EQ(cy % c.lines, 0) << c.maxRows;
        // Dividing by the expected line count gives the height of one line. With a line height of
        // h the images are 20h, 6h and h tall, so the three quotients agree only if the line
        // counts are right.
        heights.push_back(cy / c.lines);
        CRect icon;
        list.GetItemRect(0, &icon, LVIR_ICON);
        // The hot spot is the top left corner of the first row's icon.
        EXPECT_EQ(hot.x, icon.left);
        EXPECT_EQ(hot.y, icon.top);
        const QImage picture = image->GetImage(0).toImage();
        EXPECT_EQ(QColor(picture.pixel(cx - 1, cy - 1)), QColor(Qt::white));
    }
    EXPECT_EQ(heights[0], heights[1]);
    EXPECT_EQ(heights[0], heights[2]);

    // The image list is local to this test and ends before the fixture's list does, so it is
    // detached first.
    list.SetImageList(nullptr, LVSIL_SMALL);
}

} // namespace
