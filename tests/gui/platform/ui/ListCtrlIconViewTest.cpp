/*
 * Checks the list control's icon view: where items sit on the spacing grid, what is painted, how
 * styles, clicks, wheel turns and label edits act on it, and how long labels break into lines. The
 * fixture adds two columns and three solid-coloured large images; a test then sets an item count
 * and changes the view through SetView or a style. Item rectangles come in the list's client
 * coordinates and are converted to viewport points before pixels are read or clicks sent. The
 * parent answers item requests and records notifications, so its records are cleared just before
 * the step being measured.
 */
#include "ListCtrlTestSupport.h"

#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/ListIconView.h"
#include "gui/platform/ui/SystemParameters.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

using kez::ui::test::ListCtrlFixture;

// The three colours are added to the image list in this order, so red is image 0, green 1 and blue
// 2. They differ strongly enough that one pixel tells which image was drawn.
constexpr COLORREF kListCtrlIconViewRed = RGB(220, 20, 20);
constexpr COLORREF kListCtrlIconViewGreen = RGB(20, 200, 40);
constexpr COLORREF kListCtrlIconViewBlue = RGB(20, 40, 230);
// Side of the square images in pixels. The expected icon positions are computed from it, so it
// must match the size the image list is created with.
constexpr int kIcon = 32;

// Adds large images to the shared list fixture, but leaves the view and the item count to each
// test, because some tests begin in the report view and switch later.
class ListCtrlIconViewTest : public ListCtrlFixture
{
protected:
    void SetUp() override
    {
        ListCtrlFixture::SetUp();
        AddColumns(2, 90);
        large.Create(kIcon, kIcon, ILC_COLOR32, 0, 0);
        for (const COLORREF colour : {kListCtrlIconViewRed, kListCtrlIconViewGreen, kListCtrlIconViewBlue})
            large.Add(colour);
        // The list is given the address of the member, so the image list has to stay in place
        // while a test body runs.
        list.SetImageList(&large, LVSIL_NORMAL);
    }

    kez::ui::ListIconView* Icons() const { return list.IconView(); }
    QImage GrabIcons() const { return Icons()->viewport()->grab().toImage(); }
    // Rectangles from GetItemRect and points for HitTest are in client coordinates, while grabbed
    // images and simulated clicks use the viewport's own. Mixing the two would shift the point
    // whenever the viewport does not start at the client origin.
    QPoint IconViewport(const CPoint& client) const { return list.ViewportFromClient(QPoint(client.x, client.y)); }

    // Turns the wheel over the active viewport as the user would.
    void Wheel(QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Asking for the active viewport lets the same helper serve the report view and the icon
        // view.
        QWidget* viewport = list.ActiveViewport();
        const QPointF pos(viewport->width() / 2.0, viewport->height() / 2.0);
        // The pixel delta is left empty, so the angle alone says how far to scroll. Qt counts 120
        // units to a notch, and a negative y turns the wheel towards the user, which scrolls down.
        QWheelEvent event(pos, viewport->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                          false);
        // The event is delivered synchronously, so callers can check the scroll position as soon
        // as this returns.
        QApplication::sendEvent(viewport, &event);
    }

    CImageList large;
};

TEST_F(ListCtrlIconViewTest, ItemsSitOnTheSpacingGrid)
{
    list.SetItemCountEx(30);
    // The call returns the spacing it replaces, with the width in the low word and the height in
    // the high word. It is kept because the end of the test expects the same values after the
    // spacing is reset.
    const DWORD previous = list.SetIconSpacing(80, 90);
    EXPECT_GT(LOWORD(previous), kIcon);
    EXPECT_EQ(list.SetView(LV_VIEW_ICON), 1);
    EXPECT_EQ(list.GetView(), LV_VIEW_ICON);
    EXPECT_EQ(list.SendMessage(LVM_GETVIEW), static_cast<LRESULT>(LV_VIEW_ICON));
    EXPECT_FALSE(View()->horizontalHeader()->isVisible());
    EXPECT_TRUE(Icons()->isVisible());

    int cx = 0;
    int cy = 0;
    ASSERT_TRUE(list.GetItemSpacing(FALSE, &cx, &cy));
    EXPECT_EQ(cx, 80);
    EXPECT_EQ(cy, 90);
    // The message packs both distances into one value: 80 in the low word and 90 in the high word,
    // 5898320 in all.
    EXPECT_EQ(list.SendMessage(LVM_GETITEMSPACING, FALSE), static_cast<LRESULT>(80 | (90 << 16)));

    // Whole cells that fit side by side; the remainder stays empty. A viewport 410 pixels wide
    // gives 410 / 80 = 5 items in a line.
    const int perRow = Icons()->viewport()->width() / 80;
    ASSERT_GT(perRow, 1);
    struct Case
    {
        int item;
        int column;
        int line;
    };
    for (const Case& c :
         std::vector<Case>{{0, 0, 0}, {1, 1, 0}, {perRow, 0, 1}, {perRow + 2, 2, 1}, {2 * perRow + 1, 1, 2}}) {
        SCOPED_TRACE(c.item);
        CRect icon;
        ASSERT_TRUE(list.GetItemRect(c.item, icon, LVIR_ICON));
        EXPECT_EQ(icon.Width(), kIcon);
        // The icon is centred across its cell: (80 - 32) / 2 = 24 pixels remain on each side, so
        // item 1 starts at x = 80 + 24 = 104. Vertically it sits two pixels below the top of the
        // cell.
        EXPECT_EQ(icon.left, c.column * 80 + (80 - kIcon) / 2);
        EXPECT_EQ(icon.top, c.line * 90 + 2);
        CRect label;
        ASSERT_TRUE(list.GetItemRect(c.item, label, LVIR_LABEL));
        EXPECT_GE(label.top, icon.bottom);
        UINT flags = 0;
        EXPECT_EQ(list.HitTest(icon.CenterPoint(), &flags), c.item);
        EXPECT_EQ(flags, LVHT_ONITEMICON);
        // Three pixels below the label's top keeps the point within the first line of text,
        // however tall the label rectangle is.
        EXPECT_EQ(list.HitTest(CPoint(label.CenterPoint().x, label.top + 3), &flags), c.item);
        EXPECT_EQ(flags, LVHT_ONITEMLABEL);
        // The cell's corner beside the icon is no part of the item.
        EXPECT_EQ(list.HitTest(CPoint(c.column * 80 + 1, c.line * 90 + 1), &flags), -1);
        EXPECT_EQ(flags, LVHT_NOWHERE);
    }
    // Only the first column shows in the icon view.
    CRect sub;
    EXPECT_FALSE(list.GetSubItemRect(1, 1, LVIR_BOUNDS, sub));

    CRect rect;
    ASSERT_TRUE(list.GetViewRect(rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.Width(), perRow * 80);
    // Division rounded up, so a partly filled last line still counts in full. With five items to a
    // line, (30 + 4) / 5 = 6 lines, which makes 540 pixels.
    EXPECT_EQ(rect.Height(), ((30 + perRow - 1) / perRow) * 90);
    // There are no rows to count in the icon view.
    EXPECT_EQ(list.GetTopIndex(), 0);
    // The answer is the whole item count, not the number of items that fit in the window.
    EXPECT_EQ(list.GetCountPerPage(), 30);

    // Scrolling moves the view rectangle up; -1 gives the spacing of the large images back.
    ASSERT_TRUE(list.Scroll(CSize(0, 90)));
    ASSERT_TRUE(list.GetViewRect(rect));
    EXPECT_EQ(rect.top, -90);
    EXPECT_TRUE(list.EnsureVisible(0, FALSE));
    ASSERT_TRUE(list.GetViewRect(rect));
    EXPECT_EQ(rect.top, 0);
    // All 32 bits set puts -1 in both words, which asks for the default spacing. The result is
    // again the spacing being replaced, here the 80 by 90 set at the start.
    EXPECT_EQ(list.SendMessage(LVM_SETICONSPACING, 0, static_cast<LPARAM>(0xFFFFFFFF)),
              static_cast<LRESULT>(80 | (90 << 16)));
    ASSERT_TRUE(list.GetItemSpacing(FALSE, &cx, &cy));
    EXPECT_EQ(cx, LOWORD(previous));
    EXPECT_EQ(cy, HIWORD(previous));
}

TEST_F(ListCtrlIconViewTest, PaintsTheLargeImagesAndAsksForThem)
{
    list.SetItemCountEx(6);
    list.SetIconSpacing(80, 90);
    list.SetView(LV_VIEW_ICON);
    // Requests made while the view was being set up are dropped, so the checks below see those
    // made during the grab.
    parent.requests.clear();
    const QImage image = GrabIcons();
    // Everything fits, so no scroll bar shows.
    EXPECT_FALSE(Icons()->verticalScrollBar()->isVisibleTo(Icons()));
    EXPECT_FALSE(Icons()->horizontalScrollBar()->isVisibleTo(Icons()));
    ASSERT_FALSE(parent.requests.empty());
    // The icon view draws column 0 alone, so a request for another subitem would mean the report
    // view's painting is still at work. Each request must also ask for the image, since the parent
    // holds the image index.
    for (const NMLVDISPINFO& request : parent.requests) {
        EXPECT_EQ(request.item.iSubItem, 0);
        EXPECT_TRUE(request.item.mask & LVIF_IMAGE);
    }
    // The parent answers image row % 3.
    for (int item = 0; item < 3; ++item) {
        SCOPED_TRACE(item);
        CRect icon;
        ASSERT_TRUE(list.GetItemRect(item, icon, LVIR_ICON));
        // The centre of a solid-coloured icon is clear of its edges, so the pixel must equal the
        // image's colour exactly: item 0 red, item 1 green, item 2 blue.
        EXPECT_EQ(FromQColor(image.pixelColor(IconViewport(icon.CenterPoint()))),
                  (std::vector<COLORREF>{kListCtrlIconViewRed, kListCtrlIconViewGreen,
                                         kListCtrlIconViewBlue})[static_cast<std::size_t>(item)]);
    }
}

// A label wider than its cell is drawn on two lines, not centred on one and cut at both ends.
TEST_F(ListCtrlIconViewTest, LongLabelsWrapOntoASecondLine)
{
    // The first name has no spaces and must be broken inside the word, while the second can break
    // between words. Notifications the handler does not answer return kPass.
    parent.handler = [](NMHDR* hdr) -> LRESULT {
        if (hdr->code != LVN_GETDISPINFOW)
            return kez::ui::test::CListTestParent::kPass;
        // A request may ask for text, image or both, so each field is filled in when its mask bit
        // is set. The text goes into the caller's buffer, which holds cchTextMax characters.
        LVITEM& item = reinterpret_cast<NMLVDISPINFO*>(hdr)->item;
        if (item.mask & LVIF_TEXT)
            std::swprintf(item.pszText, static_cast<std::size_t>(item.cchTextMax), L"%ls",
                          item.iItem == 0 ? L"QuarterlyReportOfTheNorthernRegion.txt"
                                          : L"Quarterly report of the board");
        if (item.mask & LVIF_IMAGE)
            item.iImage = 0;
        return 0;
    };
    list.SetItemCountEx(2);
    list.SetIconSpacing(80, 90);
    list.SetView(LV_VIEW_ICON);
    const QImage image = GrabIcons();
    // The font's line height separates the two lines of the label, and the palette's base colour
    // is taken as the background. Any other colour counts as ink.
    const int line = Icons()->fontMetrics().height();
    const QColor base = Icons()->palette().color(QPalette::Base);
    for (int item = 0; item < 2; ++item) {
        SCOPED_TRACE(item);
        CRect label;
        ASSERT_TRUE(list.GetItemRect(item, label, LVIR_LABEL));
        const QPoint topLeft = IconViewport(label.TopLeft());
        // Rows of the label's first and second line that hold ink.
        int inked[2] = {0, 0};
        for (int y = 0; y < 2 * line; ++y) {
            for (int x = 0; x < label.Width(); ++x) {
                const QPoint at(topLeft.x() + x, topLeft.y() + y);
                // The bounds check comes first because part of the scanned area may lie outside
                // the grabbed image.
                if (image.rect().contains(at) && image.pixelColor(at) != base) {
                    // Integer division picks the line: with a height of 16, rows 0 to 15 count for
                    // the first and rows 16 to 31 for the second. Leaving the inner loop
                    // afterwards counts a pixel row once however much ink it holds.
                    ++inked[y / line];
                    break;
                }
            }
        }
        EXPECT_GT(inked[0], 0);
        EXPECT_GT(inked[1], 0);
    }
}

TEST_F(ListCtrlIconViewTest, SwitchingViewsKeepsSelectionFocusAndItems)
{
    list.SetItemCountEx(40);
    // Both items are set up in the view the list starts in, before the first switch. Item 25
    // carries the focus as well, so selection and focus can be followed separately.
    list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(25, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    struct Step
    {
        const char* name;
        DWORD view;
    };
    for (const Step& step : std::vector<Step>{{"icons", LV_VIEW_ICON},
                                              {"small icons", LV_VIEW_SMALLICON},
                                              {"list", LV_VIEW_LIST},
                                              {"report", LV_VIEW_DETAILS},
                                              {"icons again", LV_VIEW_ICON}}) {
        SCOPED_TRACE(step.name);
        list.SetView(step.view);
        EXPECT_EQ(list.GetView(), step.view);
        EXPECT_EQ(list.GetItemCount(), 40);
        EXPECT_EQ(list.GetSelectedCount(), 2u);
        // The search from -1 finds the lowest selected index, so it gives 3 although item 25 was
        // selected last.
        EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 3);
        EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 25);
        // The focused item is brought into sight.
        CRect bounds;
        ASSERT_TRUE(list.GetItemRect(25, bounds, LVIR_BOUNDS));
        CRect client;
        list.GetClientRect(&client);
        // IntersectRect returns zero when the rectangles share no area, so a partly visible item
        // is enough to pass.
        EXPECT_TRUE(CRect().IntersectRect(&bounds, &client));
    }
    // A value that names no view is refused with -1 and leaves the current view as it was.
    EXPECT_EQ(list.SetView(7), -1);
    EXPECT_EQ(list.GetView(), LV_VIEW_ICON);
    // The window's style tells the view.
    EXPECT_EQ(list.GetStyle() & LVS_TYPEMASK, LVS_ICON);
    // The type bits are cleared before the new type is set, since the view type is a value within
    // the mask and not a set of independent flags.
    ASSERT_TRUE(list.ModifyStyle(LVS_TYPEMASK, LVS_LIST));
    EXPECT_EQ(list.GetView(), LV_VIEW_LIST);
    ASSERT_TRUE(list.ModifyStyle(LVS_TYPEMASK, LVS_ICON));

    // A changed style switches too.
    struct
    {
        DWORD styleOld;
        DWORD styleNew;
    } change{LVS_ICON, LVS_REPORT | LVS_OWNERDATA};
    // The message carries the address of an old and new style pair. The list was just put back
    // into the icon style, so the change to the report view has to come from styleNew.
    list.SendMessage(0x007D, static_cast<WPARAM>(-16), reinterpret_cast<LPARAM>(&change));
    EXPECT_EQ(list.GetView(), LV_VIEW_DETAILS);
    EXPECT_TRUE(View()->horizontalHeader()->isVisible());
    EXPECT_FALSE(Icons()->isVisible());
}

TEST_F(ListCtrlIconViewTest, AlignmentAndScrollingStyles)
{
    list.SetItemCountEx(20);
    list.SetIconSpacing(80, 90);
    struct Case
    {
        const char* name;
        DWORD style;
        // Where item 1 lies from item 0, in cells.
        int dx;
        int dy;
        bool scrolls;
    };
    const std::vector<Case> cases = {
        {"rows from the top", LVS_ICON, 1, 0, true},
        {"columns from the left", LVS_ICON | LVS_ALIGNLEFT, 0, 1, true},
        {"no scrolling", LVS_ICON | LVS_NOSCROLL, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the style the previous one left, which is why the old style is
        // read from the list instead of being written out.
        struct
        {
            DWORD styleOld;
            DWORD styleNew;
        } change{list.GetListStyle(), c.style | LVS_OWNERDATA};
        list.SendMessage(0x007D, static_cast<WPARAM>(-16), reinterpret_cast<LPARAM>(&change));
        CRect first;
        CRect second;
        ASSERT_TRUE(list.GetItemRect(0, first, LVIR_ICON));
        ASSERT_TRUE(list.GetItemRect(1, second, LVIR_ICON));
        EXPECT_EQ(second.left - first.left, c.dx * 80);
        EXPECT_EQ(second.top - first.top, c.dy * 90);
        // Lines that fill to the right pile up downwards and need the vertical bar; columns that
        // fill downwards pile up to the right and need the horizontal one. The case's dy tells
        // which layout applies.
        const QScrollBar* bar = c.dy ? Icons()->horizontalScrollBar() : Icons()->verticalScrollBar();
        const QScrollBar* other = c.dy ? Icons()->verticalScrollBar() : Icons()->horizontalScrollBar();
        EXPECT_EQ(bar->maximum() > 0, c.scrolls);
        EXPECT_EQ(bar->isVisibleTo(Icons()), c.scrolls);
        EXPECT_FALSE(other->isVisibleTo(Icons()));
    }
}

TEST_F(ListCtrlIconViewTest, ClicksSelectAndReachTheParent)
{
    list.SetItemCountEx(12);
    list.SetIconSpacing(80, 90);
    list.SetView(LV_VIEW_ICON);
    struct Case
    {
        const char* name;
        int item;
        Qt::KeyboardModifiers modifiers;
        std::vector<int> selected;
    };
    // The cases build on each other: item 4 alone, then Ctrl adds item 1, then a plain click on
    // item 2 replaces both.
    const std::vector<Case> cases = {
        {"plain click", 4, Qt::NoModifier, {4}},
        {"Ctrl adds", 1, Qt::ControlModifier, {1, 4}},
        {"plain click again", 2, Qt::NoModifier, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRect icon;
        ASSERT_TRUE(list.GetItemRect(c.item, icon, LVIR_ICON));
        parent.codes.clear();
        QTest::mouseClick(Icons()->viewport(), Qt::LeftButton, c.modifiers, IconViewport(icon.CenterPoint()));
        // The notification may arrive after the mouse call has returned, so the check keeps the
        // event loop running until it does.
        QTRY_COMPARE(parent.Count(NM_CLICK), 1);
        std::vector<int> selected;
        // Walking with GetNextItem yields ascending indices, so the expected lists are sorted by
        // index and not by the order of the clicks.
        for (int i = list.GetNextItem(-1, LVNI_SELECTED); i != -1; i = list.GetNextItem(i, LVNI_SELECTED))
            selected.push_back(i);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), c.item);
        EXPECT_GT(parent.Count(LVN_ITEMCHANGED), 0);
    }
    // A click on no item clears the selection and tells the parent.
    parent.codes.clear();
    // The point lies in the corner of item 0's cell, left of its icon, which starts at x = 24.
    QTest::mouseClick(Icons()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QTRY_COMPARE(parent.Count(NM_CLICK), 1);
    EXPECT_EQ(list.GetSelectedCount(), 0u);
}

TEST_F(ListCtrlIconViewTest, WheelScrollsTheSystemsLinesPerNotch)
{
    // The lines-per-notch setting is held outside the list. It is read here, changed per case, and
    // written back by the last line of the test.
    UINT savedLines = 0;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &savedLines, 0));
    list.SetItemCountEx(500);
    // The layout is brought up to date first so that the scroll bar's page step reflects the 500
    // items and the real viewport height.
    View()->doItemsLayout();
    const int page = View()->verticalScrollBar()->pageStep();
    ASSERT_GT(page, 3);
    struct Case
    {
        const char* name;
        UINT lines;
        QPoint angle;
        int top;
    };
    // Positions add up from case to case: 3 rows down gives 3, two notches add 6 for 9, and one
    // notch up returns to 6. Half a notch at one line per notch does not move the list yet, but it
    // is remembered, so the second half completes the step to 7.
    const std::vector<Case> cases = {
        {"one notch down, three lines", 3, QPoint(0, -120), 3},
        {"two notches down", 3, QPoint(0, -240), 9},
        {"one notch up", 3, QPoint(0, 120), 6},
        {"half a notch, one line", 1, QPoint(0, -60), 6},
        {"the other half", 1, QPoint(0, -60), 7},
        {"a page per notch", WHEEL_PAGESCROLL, QPoint(0, -120), 7 + page},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, c.lines, nullptr, 0);
        Wheel(c.angle);
        EXPECT_EQ(list.GetTopIndex(), c.top);
    }
    // A tilt scrolls across.
    SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, 3, nullptr, 0);
    EXPECT_EQ(View()->horizontalScrollBar()->value(), 0);
    // The wide column makes the content overflow sideways; the layout call after it updates the
    // horizontal range before the wheel turns.
    list.SetColumnWidth(1, 2000);
    View()->doItemsLayout();
    Wheel(QPoint(-120, 0));
    EXPECT_GT(View()->horizontalScrollBar()->value(), 0);

    // In the icon view a line is a line of icons.
    list.SetIconSpacing(80, 90);
    list.SetView(LV_VIEW_ICON);
    // Starting from the top makes the final offset the distance of this one notch: three lines of
    // 90 pixels, so the view rectangle's top is -270.
    list.EnsureVisible(0, FALSE);
    Wheel(QPoint(0, -120));
    CRect rect;
    ASSERT_TRUE(list.GetViewRect(rect));
    EXPECT_EQ(rect.top, -3 * 90);
    SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, savedLines, nullptr, 0);
}

TEST_F(ListCtrlIconViewTest, LabelEditOpensOverTheIconsLabel)
{
    list.SetItemCountEx(8);
    list.SetIconSpacing(80, 90);
    list.SetView(LV_VIEW_ICON);
    CEdit* edit = list.EditLabel(6);
    ASSERT_NE(edit, nullptr);
    CRect label;
    ASSERT_TRUE(list.GetItemRect(6, label, LVIR_LABEL));
    const QRect editor = edit->GetWidget()->geometry();
    // The editor's geometry is relative to the list widget, frame included, while the label
    // rectangle starts inside the frame. The contents rectangle's corner makes up the difference.
    const QPoint labelInWidget = QPoint(label.left, label.top) + View()->contentsRect().topLeft();
    EXPECT_EQ(editor.topLeft(), labelInWidget);
    EXPECT_EQ(editor.width(), label.Width());
    EXPECT_TRUE(edit->GetWidget()->isVisible());
    // Switching views ends the edit.
    parent.codes.clear();
    list.SetView(LV_VIEW_DETAILS);
    EXPECT_EQ(list.GetEditControl(), nullptr);
    // Ending the edit through a view switch still tells the parent, and does so once.
    EXPECT_EQ(parent.Count(LVN_ENDLABELEDITW), 1);
}

} // namespace

namespace {

// A large icon's label keeps its start, takes at most two lines of the label's width and
// ends in an ellipsis when the text needs more.
TEST(IconLabelTextTest, WrapsOnTwoLinesAndElidesAtTheEnd)
{
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    // The width is measured from the font instead of being a fixed number of pixels. If
    // "Quarterly" takes 50 pixels, a line holds 100, and "Quarterly report" fits because " report"
    // is shorter than a second "Quarterly".
    const int width = metrics.horizontalAdvance(QStringLiteral("Quarterly")) * 2;
    struct Case
    {
        QString text;
        int lines;
        bool elided;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Notes"), 1, false},
        {QStringLiteral("Quarterly report"), 1, false},
        {QStringLiteral("Quarterly report of the board"), 2, false},
        {QStringLiteral("Quarterly report of the northern region for the board and the auditors"), 2, true},
        {QStringLiteral("QuarterlyReportOfTheNorthernRegionForTheBoardAndTheAuditors.txt"), 2, true},
    };
    for (const Case& c : cases) {
        const QString label = kez::ui::IconLabelText(c.text, font, width, 2);
        const QStringList lines = label.split(u'\n');
        EXPECT_EQ(lines.size(), c.lines) << c.text.toStdString() << " -> " << label.toStdString();
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
        // The first line must be a prefix of the text, which would fail if the label were cut at
        // its start or in the middle.
        EXPECT_TRUE(c.text.startsWith(lines.front())) << label.toStdString();
        EXPECT_EQ(lines.back().endsWith(QChar(0x2026)), c.elided) << label.toStdString();
        if (!c.elided) {
            // A line break may take the place of a space, so breaks and spaces are removed from
            // both sides. What remains must match, which shows that wrapping lost no characters.
            EXPECT_EQ(QString(label).replace(u'\n', QString()).remove(u' '), QString(c.text).remove(u' '));
        }
    }
}

} // namespace
