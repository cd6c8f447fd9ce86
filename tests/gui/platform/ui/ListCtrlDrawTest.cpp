/*
 * Checks what the list control and its header paint, and whether their rectangles and hit tests
 * agree with it. Most tests add columns and set an item count, then give the parent a handler for
 * the notifications sent during painting. Grab paints the list into an image, so the handler must
 * be in place before it. Colours are then read at points taken from the control's own item
 * rectangles, converted to viewport coordinates. The header tests change sections through
 * CHeaderCtrl and look at the result through the HeaderView behind it.
 */
#include "ListCtrlTestSupport.h"

#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/HeaderCtrl.h"
#include "gui/platform/ui/HeaderView.h"
#include "gui/platform/ui/ImageList.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>

#include <map>
#include <set>

namespace {

using kez::ui::test::ListCtrlFixture;
// A handler returns this for a notification it does not answer itself.
constexpr LRESULT kPass = kez::ui::test::CListTestParent::kPass;

// The values survive no mix-up of channels: this red with red and blue swapped is (20, 20, 220),
// which is not the blue below.
constexpr COLORREF kListCtrlDrawRed = RGB(220, 20, 20);
constexpr COLORREF kGreen = RGB(20, 200, 40);
constexpr COLORREF kListCtrlDrawBlue = RGB(20, 40, 230);

class ListCtrlDrawTest : public ListCtrlFixture
{
protected:
    // A point of a cell's background, clear of its text, in viewport coordinates.
    QPoint BackgroundOf(int row, int column) const
    {
        // For column 0 the bounds span the whole row, so the label rectangle is used to stay
        // inside the first cell.
        CRect cell;
        EXPECT_TRUE(list.GetSubItemRect(row, column, column == 0 ? LVIR_LABEL : LVIR_BOUNDS, cell));
        return ToViewport(CPoint(cell.right - 3, cell.CenterPoint().y));
    }

    COLORREF PixelOf(const QImage& image, const QPoint& pos) const { return FromQColor(image.pixelColor(pos)); }

    QPoint CenterOf(const CRect& client) const { return ToViewport(client.CenterPoint()); }

    // Fills the caller's list so that image i has colours[i], and returns a pointer to that same
    // object. The list control hands back the same pointer, so the images must live as long as the
    // control uses them.
    static CImageList* MakeImages(CImageList& images, const std::vector<COLORREF>& colours)
    {
        images.Create(16, 16, ILC_COLOR32, 0, 0);
        for (const COLORREF colour : colours)
            images.Add(colour);
        return &images;
    }
};

TEST_F(ListCtrlDrawTest, CustomDrawColoursReachThePixels)
{
    struct Case
    {
        const char* name;
        // The answers per stage; stages without an entry answer CDRF_DODEFAULT.
        LRESULT prepaint;
        // The answer for row 2 at the item stage; the handler gives the other rows CDRF_DODEFAULT.
        LRESULT itemResult;
        COLORREF itemBk;
        COLORREF cellBk;
        // Expected background of row 2's cells 0 and 1 and of row 3's cell 1.
        COLORREF expect20;
        COLORREF expect21;
        bool row3Changed;
    };
    const COLORREF base = GetSysColor(COLOR_WINDOW);
    // In the first case the item stage is not asked for, so neither colour is ever set. In the
    // second the row's red reaches both cells. In the third cell 0 keeps the row's red and cell 1
    // takes the blue set at its own stage.
    const std::vector<Case> cases = {
        {"no item stage asked", CDRF_DODEFAULT, 0, kListCtrlDrawRed, kListCtrlDrawBlue, base, base, false},
        {"item stage colours the row", CDRF_NOTIFYITEMDRAW, CDRF_DODEFAULT, kListCtrlDrawRed, kListCtrlDrawBlue,
         kListCtrlDrawRed, kListCtrlDrawRed, false},
        {"sub-item stage colours one cell", CDRF_NOTIFYITEMDRAW, CDRF_NOTIFYSUBITEMDRAW, kListCtrlDrawRed,
         kListCtrlDrawBlue, kListCtrlDrawRed, kListCtrlDrawBlue, false},
    };
    AddColumns(2);
    list.SetItemCountEx(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parent.handler = [&](NMHDR* hdr) -> LRESULT {
            if (hdr->code != NM_CUSTOMDRAW)
                return kPass;
            auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
            EXPECT_NE(draw->nmcd.hdc, nullptr);
            switch (draw->nmcd.dwDrawStage) {
            case CDDS_PREPAINT:
                return c.prepaint;
            case CDDS_ITEMPREPAINT:
                // dwItemSpec is the row index. Leaving the others alone lets the check on row 3
                // prove that a colour does not run on into the next row.
                if (draw->nmcd.dwItemSpec != 2)
                    return CDRF_DODEFAULT;
                draw->clrTextBk = c.itemBk;
                return c.itemResult;
            // The sub-item stage is the item stage with one more bit set, so it needs a label of
            // its own.
            case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
                if (draw->iSubItem == 1)
                    draw->clrTextBk = c.cellBk;
                return CDRF_DODEFAULT;
            default:
                return CDRF_DODEFAULT;
            }
        };
        // The handler refers to this round's case, and painting finishes inside Grab, before the
        // next round replaces it.
        const QImage image = Grab();
        EXPECT_EQ(PixelOf(image, BackgroundOf(2, 0)), c.expect20);
        EXPECT_EQ(PixelOf(image, BackgroundOf(2, 1)), c.expect21);
        EXPECT_EQ(PixelOf(image, BackgroundOf(3, 1)), base);
    }
}

TEST_F(ListCtrlDrawTest, ListColoursAndTextColourPaint)
{
    AddColumns(2);
    list.SetItemCountEx(5);
    EXPECT_EQ(list.GetTextColor(), CLR_DEFAULT);
    ASSERT_TRUE(list.SetTextBkColor(kGreen));
    // The colour is set by message and read by method, and the background the other way round, so
    // both ways must reach the same setting.
    EXPECT_EQ(list.SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(kListCtrlDrawRed)), TRUE);
    EXPECT_EQ(list.GetTextColor(), kListCtrlDrawRed);
    EXPECT_EQ(static_cast<COLORREF>(list.SendMessage(LVM_GETTEXTBKCOLOR)), kGreen);
    const QImage image = Grab();
    EXPECT_EQ(PixelOf(image, BackgroundOf(1, 1)), kGreen);
    // Some of the label's pixels carry the text colour.
    CRect label;
    ASSERT_TRUE(list.GetSubItemRect(1, 1, LVIR_LABEL, label));
    // Built from a size because CRect's right and bottom lie just outside the area, while the
    // loops below run up to and including QRect's right and bottom.
    const QRect area(ToViewport(label.TopLeft()), QSize(label.Width(), label.Height()));
    int inked = 0;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            inked += PixelOf(image, QPoint(x, y)) == kListCtrlDrawRed ? 1 : 0;
    // Only pixels of the exact text colour count. How many there are depends on the font and its
    // smoothing, so one is enough.
    EXPECT_GT(inked, 0);
}

TEST_F(ListCtrlDrawTest, CustomDrawIsAskedOnlyForPaintedRows)
{
    // With a million rows, a paint that asked about all of them would break the limits checked
    // below.
    constexpr int kItems = 1'000'000;
    AddColumns(3);
    list.SetItemCountEx(kItems);
    int prepaints = 0;
    std::set<DWORD_PTR> rows;
    int cells = 0;
    parent.handler = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code != NM_CUSTOMDRAW)
            return kPass;
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
            ++prepaints;
            return CDRF_NOTIFYITEMDRAW;
        }
        // Rows are collected in an ordered set, which drops repeats and gives the lowest and
        // highest painted row directly.
        if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            rows.insert(draw->nmcd.dwItemSpec);
            return CDRF_NOTIFYSUBITEMDRAW;
        }
        // What is left after the two stages above is the sub-item stage, so this counts cells.
        ++cells;
        return CDRF_DODEFAULT;
    };
    const int perPage = list.GetCountPerPage();
    ASSERT_TRUE(list.EnsureVisible(kItems / 2, FALSE));
    Grab();
    EXPECT_EQ(prepaints, 1);
    ASSERT_FALSE(rows.empty());
    const int top = list.GetTopIndex();
    // One row of slack at either end allows for rows that are partly visible.
    EXPECT_GE(static_cast<int>(*rows.begin()), top - 1);
    EXPECT_LE(static_cast<int>(*rows.rbegin()), top + perPage + 1);
    EXPECT_LE(rows.size(), static_cast<std::size_t>(perPage + 2));
    // Equality shows that each painted row asked once for each of its three columns, with no cell
    // asked twice.
    EXPECT_EQ(cells, 3 * static_cast<int>(rows.size()));
}

TEST_F(ListCtrlDrawTest, SelectionPaintsUnlessTheHandlerClearsIt)
{
    struct Case
    {
        const char* name;
        bool clearSelected;
        bool expectHighlight;
    };
    const std::vector<Case> cases = {
        {"selection wins over the handler's colour", false, true},
        {"cleared selection shows the handler's colour", true, false},
    };
    AddColumns(2);
    list.SetItemCountEx(5);
    // Set once for both cases: the handler clears the selected bit only in the drawing record, not
    // in the list.
    ASSERT_TRUE(list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UINT askedState = 0;
        parent.handler = [&](NMHDR* hdr) -> LRESULT {
            if (hdr->code != NM_CUSTOMDRAW)
                return kPass;
            auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
            if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
                return CDRF_NOTIFYITEMDRAW;
            if (draw->nmcd.dwItemSpec == 1) {
                // Taken before the bit is cleared, so it shows the state the list passed in.
                askedState = draw->nmcd.uItemState;
                draw->clrTextBk = kListCtrlDrawBlue;
                // The list reads uItemState back after the handler returns, so clearing the bit
                // makes the row paint as unselected and lets the blue through.
                if (c.clearSelected)
                    draw->nmcd.uItemState &= ~CDIS_SELECTED;
            }
            return CDRF_DODEFAULT;
        };
        const QImage image = Grab();
        EXPECT_TRUE(askedState & CDIS_SELECTED);
        const COLORREF pixel = PixelOf(image, BackgroundOf(1, 1));
        // The highlight colour belongs to the palette, so the test asks only that it is not the
        // handler's blue.
        if (c.expectHighlight)
            EXPECT_NE(pixel, kListCtrlDrawBlue);
        else
            EXPECT_EQ(pixel, kListCtrlDrawBlue);
    }
}

TEST_F(ListCtrlDrawTest, DropHighlightPaintsAsASelection)
{
    AddColumns(2);
    list.SetItemCountEx(6);
    ASSERT_TRUE(list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED));
    ASSERT_TRUE(list.SetItemState(3, LVIS_DROPHILITED, LVIS_DROPHILITED));
    // The drop highlight is a state of its own: row 3 does not become selected and the selected
    // count stays at 1.
    EXPECT_EQ(list.GetItemState(3, LVIS_DROPHILITED | LVIS_SELECTED), LVIS_DROPHILITED);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    QImage image = Grab();
    // Row 1 is selected and row 2 is plain, so they serve as references and no highlight colour
    // has to be known.
    EXPECT_EQ(PixelOf(image, BackgroundOf(3, 1)), PixelOf(image, BackgroundOf(1, 1)));
    EXPECT_NE(PixelOf(image, BackgroundOf(3, 1)), PixelOf(image, BackgroundOf(2, 1)));

    // Index -1 applies the change to all items, so the highlight goes without naming row 3.
    ASSERT_TRUE(list.SetItemState(-1, 0, LVIS_DROPHILITED));
    EXPECT_EQ(list.GetItemState(3, LVIS_DROPHILITED), 0u);
    image = Grab();
    EXPECT_EQ(PixelOf(image, BackgroundOf(3, 1)), PixelOf(image, BackgroundOf(2, 1)));

    // Items a smaller count drops lose the state.
    list.SetItemState(5, LVIS_DROPHILITED, LVIS_DROPHILITED);
    // Index 5 is the last of six items. A count of 5 drops it, and the item that returns with the
    // count of 6 must start without the old state.
    list.SetItemCountEx(5);
    list.SetItemCountEx(6);
    EXPECT_EQ(list.GetItemState(5, LVIS_DROPHILITED), 0u);
}

TEST_F(ListCtrlDrawTest, SkipDefaultLeavesTheCellToTheHandlersDrawing)
{
    AddColumns(2);
    list.SetItemCountEx(5);
    parent.handler = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code == LVN_GETDISPINFOW)
            return kPass;
        if (hdr->code != NM_CUSTOMDRAW)
            return kPass;
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
            return CDRF_NOTIFYITEMDRAW;
        // Only row 3 asks for the sub-item stage, so the other rows are painted by the list as
        // usual.
        if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
            return draw->nmcd.dwItemSpec == 3 ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
        if (draw->iSubItem != 1)
            return CDRF_DODEFAULT;
        // The handler paints the cell itself through the device context it was given. The skip
        // answer that follows keeps the list from painting over it.
        CDC::FromHandle(draw->nmcd.hdc)->FillSolidRect(&draw->nmcd.rc, kGreen);
        return CDRF_SKIPDEFAULT;
    };
    // Requests made before this paint must not count in the check below.
    parent.requests.clear();
    const QImage image = Grab();
    EXPECT_EQ(PixelOf(image, BackgroundOf(3, 1)), kGreen);
    // A skipped cell is not asked for its text.
    for (const NMLVDISPINFO& request : parent.requests)
        EXPECT_FALSE(request.item.iItem == 3 && request.item.iSubItem == 1);
}

TEST_F(ListCtrlDrawTest, ImagesAndStateImagesComeFromTheDisplayRequest)
{
    AddColumns(2);
    list.SetItemCountEx(6);
    // Rows 1 and 4 report themselves as checked; the comparisons of state images below rest on
    // this.
    parent.checked = {1, 4};
    CImageList small;
    list.SetImageList(MakeImages(small, {kListCtrlDrawRed, kGreen, kListCtrlDrawBlue}), LVSIL_SMALL);
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL), &small);
    EXPECT_EQ(list.GetImageList(LVSIL_STATE), nullptr);
    // The check box style makes the list supply a state image list of its own, with one image for
    // unchecked and one for checked.
    list.SetExtendedStyle(LVS_EX_CHECKBOXES);
    CImageList* checks = list.GetImageList(LVSIL_STATE);
    ASSERT_NE(checks, nullptr);
    EXPECT_EQ(checks->GetImageCount(), 2);

    parent.requests.clear();
    QImage image = Grab();
    bool askedState = false;
    for (const NMLVDISPINFO& request : parent.requests) {
        const LVITEM& item = request.item;
        EXPECT_TRUE(item.mask & LVIF_TEXT);
        // Without sub-item images in the style, only the first column is asked for an image and a
        // state; the others are asked for text alone.
        if (item.iSubItem == 0) {
            EXPECT_TRUE(item.mask & LVIF_IMAGE);
            EXPECT_TRUE(item.mask & LVIF_STATE);
            EXPECT_TRUE(item.stateMask & LVIS_STATEIMAGEMASK);
            askedState = true;
        } else {
            EXPECT_FALSE(item.mask & (LVIF_IMAGE | LVIF_STATE));
        }
    }
    // Guards against the loop passing without having met a request for the first column.
    EXPECT_TRUE(askedState);

    // Image row % 3 in each row's icon place.
    for (int row = 0; row < 3; ++row) {
        CRect icon;
        ASSERT_TRUE(list.GetItemRect(row, icon, LVIR_ICON));
        EXPECT_EQ(icon.Width(), 16);
        EXPECT_EQ(PixelOf(image, CenterOf(icon)),
                  (std::vector<COLORREF>{kListCtrlDrawRed, kGreen, kListCtrlDrawBlue})[row]);
    }
    // Checked and unchecked rows show different state images; equal states look alike.
    auto stateIcon = [&](int row) {
        CRect icon;
        list.GetItemRect(row, icon, LVIR_ICON);
        // The state image is 16 pixels wide and ends 2 pixels left of the icon, so it starts at
        // icon.left - 18.
        const QPoint at = ToViewport(CPoint(icon.left - 2 - 16, icon.top));
        return image.copy(QRect(at, QSize(16, 16)));
    };
    EXPECT_NE(stateIcon(0), stateIcon(1));
    EXPECT_EQ(stateIcon(0), stateIcon(2));
    EXPECT_EQ(stateIcon(1), stateIcon(4));

    // An owner's state list replaces the check boxes.
    CImageList states;
    // State images count from one: unchecked is state 1 and takes the first image, blue, while
    // checked is state 2 and takes the second, green.
    list.SetImageList(MakeImages(states, {kListCtrlDrawBlue, kGreen}), LVSIL_STATE);
    image = Grab();
    CRect row1;
    list.GetItemRect(1, row1, LVIR_ICON);
    // Going back 2 pixels for the gap and 8 for half the width hits the middle column of the state
    // image. Row 1 is checked and shows green; one icon height lower lies row 2, unchecked and
    // blue.
    EXPECT_EQ(PixelOf(image, ToViewport(CPoint(row1.left - 2 - 8, row1.CenterPoint().y))), kGreen);
    EXPECT_EQ(PixelOf(image, ToViewport(CPoint(row1.left - 2 - 8, row1.CenterPoint().y + row1.Height()))),
              kListCtrlDrawBlue);
}

TEST_F(ListCtrlDrawTest, OverlayImagePaintsOverTheItemsImage)
{
    AddColumns(1);
    list.SetItemCountEx(3);
    CImageList small;
    MakeImages(small, {kListCtrlDrawRed, kGreen, kListCtrlDrawBlue});
    // Makes image 2, the blue one, overlay number 1.
    ASSERT_TRUE(small.SetOverlayImage(2, 1));
    list.SetImageList(&small, LVSIL_SMALL);
    parent.handler = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code != LVN_GETDISPINFOW)
            return kPass;
        auto* info = reinterpret_cast<NMLVDISPINFO*>(hdr);
        info->item.iImage = 0;
        // State is filled in only when the mask asks for it. The macro moves the overlay number
        // into the state's overlay bits, and only row 1 gets it.
        if ((info->item.mask & LVIF_STATE) && info->item.iItem == 1)
            info->item.state = INDEXTOOVERLAYMASK(1);
        // Returning something other than kPass makes this the final answer to the request.
        return 0;
    };
    const QImage image = Grab();
    CRect icon0;
    CRect icon1;
    list.GetItemRect(0, icon0, LVIR_ICON);
    list.GetItemRect(1, icon1, LVIR_ICON);
    EXPECT_EQ(PixelOf(image, CenterOf(icon0)), kListCtrlDrawRed);
    // The overlay is opaque and as large as the icon, so it covers the red completely.
    EXPECT_EQ(PixelOf(image, CenterOf(icon1)), kListCtrlDrawBlue);
}

TEST_F(ListCtrlDrawTest, RowLockIsHeldAroundEachDisplayRequest)
{
    // Counts the lock's current depth and its total uses, which lets the test check both that it
    // is held and that it is given back.
    class CLockingList : public CListCtrl
    {
    public:
        int depth = 0;
        int locks = 0;
        void LockRowsForPaint() override
        {
            ++depth;
            ++locks;
        }
        void UnlockRowsForPaint() override { --depth; }
    };
    CLockingList locking;
    const RECT rect{0, 0, 300, 200};
    // LVS_OWNERDATA leaves the cell contents with the parent, so painting has to send display
    // requests.
    ASSERT_TRUE(locking.Create(L"ListView", nullptr, WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, rect, &parent, 7));
    locking.InsertColumn(0, L"A", LVCFMT_LEFT, 80);
    locking.SetItemCountEx(4);
    bool lockedWhileAsked = true;
    int asked = 0;
    parent.handler = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code == LVN_GETDISPINFOW) {
            ++asked;
            // A depth of exactly 1 means the lock is held and not nested. One failure keeps the
            // flag false for the rest of the paint.
            lockedWhileAsked = lockedWhileAsked && locking.depth == 1;
        }
        return kPass;
    };
    locking.GetWidget()->grab();
    EXPECT_GT(asked, 0);
    EXPECT_TRUE(lockedWhileAsked);
    // One lock per request, not one around the whole paint.
    EXPECT_EQ(locking.locks, asked);
    EXPECT_EQ(locking.depth, 0);
}

// A column sized to its cells leaves the whole text room after the images it shows.
TEST_F(ListCtrlDrawTest, AutoSizedColumnsMakeRoomForTheirImages)
{
    struct Case
    {
        const char* name;
        int column;
        bool smallImages;
        DWORD extendedStyle;
    };
    const Case cases[] = {
        {"first column, small images", 0, true, 0},
        {"first column, small images and check boxes", 0, true, LVS_EX_CHECKBOXES},
        {"second column with its own images", 1, true, LVS_EX_SUBITEMIMAGES},
        {"first column without images", 0, false, 0},
    };
    // At 20 pixels the columns start too narrow, so the label can fit only if the automatic sizing
    // really widens them.
    AddColumns(2, 20);
    list.SetItemCountEx(5);
    CImageList small;
    MakeImages(small, {kListCtrlDrawRed, kGreen, kListCtrlDrawBlue});
    const QFontMetrics metrics = View()->fontMetrics();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Images and style are set anew for each case, so check boxes from one do not take room in
        // the next.
        list.SetImageList(c.smallImages ? &small : nullptr, LVSIL_SMALL);
        list.SetExtendedStyle(c.extendedStyle);
        ASSERT_TRUE(list.SetColumnWidth(c.column, LVSCW_AUTOSIZE));
        CRect label;
        ASSERT_TRUE(list.GetSubItemRect(0, c.column, LVIR_LABEL, label));
        const QString text = QStringLiteral("r0c%1").arg(c.column);
        // The label rectangle leaves out the images, so the text must fit in what remains. It must
        // be strictly wider than the text, which leaves some margin.
        EXPECT_GT(label.Width(), metrics.horizontalAdvance(text)) << label.Width();
        list.SetColumnWidth(c.column, 20);
    }
}

TEST_F(ListCtrlDrawTest, ItemRectsAndHitTestsAgree)
{
    AddColumns(3, 90);
    list.SetItemCountEx(50);
    CImageList small;
    // Check boxes and small images together give the first column three separate places to hit:
    // state image, icon and label.
    list.SetImageList(MakeImages(small, {kListCtrlDrawRed}), LVSIL_SMALL);
    list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);

    // Item rectangles are in client coordinates, which include the header, so row 0 begins at the
    // header's lower edge.
    const int headerHeight = View()->horizontalHeader()->height();
    CRect bounds;
    ASSERT_TRUE(list.GetItemRect(0, bounds, LVIR_BOUNDS));
    EXPECT_EQ(bounds.top, headerHeight);
    EXPECT_EQ(bounds.left, 0);
    // Three columns of 90 pixels make 270.
    EXPECT_EQ(bounds.Width(), 270);
    CRect second;
    ASSERT_TRUE(list.GetItemRect(1, second, LVIR_BOUNDS));
    EXPECT_EQ(second.top, bounds.bottom);
    int spacingX = 0;
    int spacingY = 0;
    ASSERT_TRUE(list.GetItemSpacing(TRUE, &spacingX, &spacingY));
    EXPECT_EQ(spacingY, bounds.Height());
    EXPECT_EQ(spacingX, 90);

    struct Case
    {
        const char* name;
        int item;
        int subItem;
        int area;
        UINT flags;
    };
    // The check boxes and images sit in the first column, so a hit in the middle of a sub-item
    // counts as on its label even when its whole bounds are used.
    const std::vector<Case> cases = {
        {"label of the item", 4, 0, LVIR_LABEL, LVHT_ONITEMLABEL},
        {"image of the item", 4, 0, LVIR_ICON, LVHT_ONITEMICON},
        {"a sub-item", 7, 2, LVIR_BOUNDS, LVHT_ONITEMLABEL},
        {"label of a sub-item", 7, 1, LVIR_LABEL, LVHT_ONITEMLABEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRect rect;
        ASSERT_TRUE(list.GetSubItemRect(c.item, c.subItem, c.area, rect));
        ASSERT_FALSE(rect.IsRectEmpty());
        LVHITTESTINFO info;
        info.pt = rect.CenterPoint();
        EXPECT_EQ(list.SubItemHitTest(&info), c.item);
        EXPECT_EQ(info.iItem, c.item);
        EXPECT_EQ(info.iSubItem, c.subItem);
        EXPECT_EQ(info.flags, c.flags);
        // The same record goes in again by message; its point is still the centre, so the answer
        // must match the method's.
        EXPECT_EQ(static_cast<int>(list.SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&info))), c.item);
    }

    CRect icon;
    ASSERT_TRUE(list.GetItemRect(5, icon, LVIR_ICON));
    UINT flags = 0;
    // Steps over the 2 pixel gap and half of the 16 pixel state image to land in the middle of the
    // check box.
    EXPECT_EQ(list.HitTest(CPoint(icon.left - 2 - 8, icon.CenterPoint().y), &flags), 5);
    EXPECT_EQ(flags, LVHT_ONITEMSTATEICON);

    // Over the header and right of the columns there is no item.
    EXPECT_EQ(list.HitTest(CPoint(10, headerHeight / 2), &flags), -1);
    EXPECT_EQ(flags, LVHT_NOWHERE);
    // The columns end at x = 270, so 300 lies beside the row even with full row selection.
    EXPECT_EQ(list.HitTest(CPoint(300, bounds.CenterPoint().y), &flags), -1);
    EXPECT_EQ(flags, LVHT_NOWHERE);

    // Scrolling by three rows moves item 3 to the top.
    ASSERT_TRUE(list.Scroll(CSize(0, 3 * bounds.Height())));
    EXPECT_EQ(list.GetTopIndex(), 3);
    CRect third;
    list.GetItemRect(3, third, LVIR_BOUNDS);
    EXPECT_EQ(third.top, headerHeight);
    CRect view;
    ASSERT_TRUE(list.GetViewRect(view));
    EXPECT_EQ(view.Height(), 50 * bounds.Height());
    // The view rectangle covers all 50 rows and moves up with scrolling, so its top lies above the
    // header's lower edge by the scrolled distance.
    EXPECT_EQ(view.top, headerHeight - 3 * bounds.Height());
    // With 50 items the last index is 49.
    EXPECT_FALSE(list.GetItemRect(50, bounds, LVIR_BOUNDS));
    EXPECT_GT(list.GetStringWidth(L"MMM"), list.GetStringWidth(L"M"));
    EXPECT_EQ(list.SetWindowTheme(L"Explorer", nullptr), S_OK);
    EXPECT_EQ(list.GetWindowThemeName(), L"Explorer");
}

class ListCtrlHeaderTest : public ListCtrlFixture
{
protected:
    // The cast is not checked at run time; it relies on the list having installed a HeaderView as
    // its horizontal header.
    kez::ui::HeaderView* Header() const { return static_cast<kez::ui::HeaderView*>(View()->horizontalHeader()); }
};

TEST_F(ListCtrlHeaderTest, ItemsRoundTrip)
{
    AddColumns(3);
    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(nullptr, 8, 8);
    wchar_t text[] = L"Renamed (2)";
    HDITEM set;
    // The mask names the fields SetItem takes over, so a field that is filled in but not named
    // here would be ignored.
    set.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_LPARAM | HDI_BITMAP;
    set.pszText = text;
    set.cxy = 123;
    // HDF_RIGHT is asked for on purpose: the item comes back with HDF_LEFT, since the header does
    // not change the column's alignment.
    set.fmt = HDF_RIGHT | HDF_SORTDOWN | HDF_BITMAP | HDF_BITMAP_ON_RIGHT;
    set.lParam = 77;
    set.hbm = bitmap;
    ASSERT_TRUE(header->SetItem(1, &set));

    // Six places hold five characters and the ending zero, so the renamed text comes back as
    // "Renam".
    wchar_t buffer[6] = {};
    HDITEM get;
    get.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_LPARAM | HDI_BITMAP | HDI_ORDER;
    get.pszText = buffer;
    get.cchTextMax = 6;
    ASSERT_TRUE(header->GetItem(1, &get));
    EXPECT_EQ(std::wstring(buffer), L"Renam");
    EXPECT_EQ(get.cxy, 123);
    // Header and list share one width, so a change through the header shows in the column.
    EXPECT_EQ(list.GetColumnWidth(1), 123);
    // The alignment stays the column's.
    EXPECT_EQ(get.fmt, HDF_LEFT | HDF_STRING | HDF_SORTDOWN | HDF_BITMAP | HDF_BITMAP_ON_RIGHT);
    EXPECT_EQ(get.lParam, 77);
    EXPECT_EQ(get.hbm, static_cast<HBITMAP>(bitmap));
    EXPECT_EQ(get.iOrder, 1);
    EXPECT_EQ(header->SendMessage(HDM_GETITEMW, 1, reinterpret_cast<LPARAM>(&get)), TRUE);
    EXPECT_FALSE(header->GetItem(3, &get));
    EXPECT_FALSE(header->SetItem(-1, &set));
    EXPECT_EQ(header->GetItemCount(), 3);
}

// A column sized to its header shows the whole header text beside its bitmap or sort mark.
TEST_F(ListCtrlHeaderTest, HeaderSizedColumnsShowTheirWholeText)
{
    struct Case
    {
        const char* name;
        int format;
        bool bitmap;
    };
    const Case cases[] = {
        {"text only", 0, false},
        {"sort mark", HDF_SORTUP, false},
        {"bitmap left of the text", HDF_BITMAP, true},
        {"bitmap right of the text", HDF_BITMAP | HDF_BITMAP_ON_RIGHT, true},
        {"bitmap left and sort mark", HDF_BITMAP | HDF_SORTDOWN, true},
    };
    // The starting width of 10 is too narrow for the text, so the sizing call has to widen the
    // column.
    AddColumns(3, 10);
    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(nullptr, 12, 8);
    wchar_t text[] = L"Date modified";
    const int textWidth = Header()->fontMetrics().horizontalAdvance(QString::fromWCharArray(text));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HDITEM set;
        set.mask = HDI_TEXT | HDI_FORMAT | HDI_BITMAP;
        set.pszText = text;
        set.fmt = HDF_STRING | c.format;
        // The bitmap field is in the mask even when it is null, so a case without a bitmap also
        // removes the one left by an earlier case.
        set.hbm = c.bitmap ? static_cast<HBITMAP>(bitmap) : nullptr;
        ASSERT_TRUE(header->SetItem(1, &set));
        ASSERT_TRUE(list.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER));
        // TextRect is what remains for the text beside bitmap and sort mark, so a sizing that
        // forgot either of them would fail here.
        EXPECT_GT(Header()->TextRect(1).width(), textWidth) << list.GetColumnWidth(1);
        list.SetColumnWidth(1, 10);
    }
}

// A section's size follows its text, the header's font and the sort mark, though each
// is measured only once.
TEST_F(ListCtrlHeaderTest, SectionSizesFollowTextFontAndSortMark)
{
    AddColumns(2);
    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    // Gives section 1 a text and returns the width it then asks for. The text is copied because
    // pszText points to writable characters.
    const auto widthFor = [&](const wchar_t* text) {
        std::wstring copy = text;
        HDITEM set;
        set.mask = HDI_TEXT;
        set.pszText = copy.data();
        EXPECT_TRUE(header->SetItem(1, &set));
        return Header()->sectionSizeHint(1);
    };
    const int shortWidth = widthFor(L"Size");
    EXPECT_GT(widthFor(L"Size of the stored file"), shortWidth);
    // Going back to the first text must bring back the first width, so a remembered size may not
    // outlast the text it was measured for.
    EXPECT_EQ(widthFor(L"Size"), shortWidth);

    // Flipped instead of set, so the test does not depend on whether the mark is shown at the
    // start; a second flip restores it.
    Header()->setSortIndicatorShown(!Header()->isSortIndicatorShown());
    const int marked = widthFor(L"Size");
    Header()->setSortIndicatorShown(!Header()->isSortIndicatorShown());
    EXPECT_NE(marked, shortWidth);
    EXPECT_EQ(widthFor(L"Size"), shortWidth);

    const int height = Header()->sizeHint().height();
    QFont bigger = Header()->font();
    bigger.setPointSizeF(bigger.pointSizeF() * 2);
    // A new font must make the remembered sizes invalid, though the text is the same. At twice the
    // size both width and height have to grow.
    Header()->setFont(bigger);
    EXPECT_GT(widthFor(L"Size"), shortWidth);
    EXPECT_GT(Header()->sizeHint().height(), height);
}

TEST_F(ListCtrlHeaderTest, SortMarkPaintsRightOfTheText)
{
    AddColumns(2, 150);
    CHeaderCtrl* header = list.GetHeaderCtrl();
    EXPECT_TRUE(Header()->SortMarkRect(0).isEmpty());
    for (const int format : {HDF_SORTUP, HDF_SORTDOWN}) {
        SCOPED_TRACE(format);
        HDITEM item;
        item.mask = HDI_FORMAT;
        item.fmt = format;
        ASSERT_TRUE(header->SetItem(0, &item));
        const QRect mark = Header()->SortMarkRect(0);
        ASSERT_FALSE(mark.isEmpty());
        // The text begins 6 pixels from the left edge, so this is where it ends.
        const int textRight = 6 + Header()->fontMetrics().horizontalAdvance(QStringLiteral("Column 0"));
        EXPECT_GT(mark.left(), textRight);
        EXPECT_LT(mark.right(), 150);
        const QImage image = Header()->grab().toImage();
        // The mark is painted in the palette's button text colour, so exact matches within its
        // rectangle count as the mark.
        const QColor ink = Header()->palette().color(QPalette::ButtonText);
        int marked = 0;
        for (int x = mark.left(); x <= mark.right(); ++x)
            for (int y = mark.top(); y <= mark.bottom(); ++y)
                marked += image.pixelColor(x, y) == ink ? 1 : 0;
        EXPECT_GT(marked, 4);
        // The point of the mark is up for ascending, down for descending.
        const int middle = mark.center().x();
        const bool topInked = image.pixelColor(middle, mark.top()) == ink;
        const bool bottomCornerInked = image.pixelColor(mark.left(), mark.bottom()) == ink;
        // The top middle is inked both ways, as the point of an upward mark and as part of the
        // wide side of a downward one. The lower left corner tells them apart, because only the
        // upward mark has its wide side there.
        EXPECT_EQ(topInked, true);
        EXPECT_EQ(bottomCornerInked, format == HDF_SORTUP);
    }
}

TEST_F(ListCtrlHeaderTest, HitTestFindsDividersAndHiddenColumns)
{
    AddColumns(3, 80);
    // With column 1 hidden the edges lie at 80, 80 and 160, so two dividers share x = 80.
    list.SetColumnWidth(1, 0);
    CHeaderCtrl* header = list.GetHeaderCtrl();
    const int height = View()->horizontalHeader()->height();
    struct Case
    {
        const char* name;
        POINT pt;
        int item;
        UINT flags;
    };
    // At the shared edge the side decides: 78 belongs to item 0, while 80 takes hold of hidden
    // item 1 and would open it. The last divider still answers at 161, just past its edge, but 200
    // is outside all items.
    const std::vector<Case> cases = {
        {"inside the first item", {20, height / 2}, 0, HHT_ONHEADER},
        {"left of a divider with a hidden item", {78, height / 2}, 0, HHT_ONDIVIDER},
        {"a hidden item's divider opens it", {80, height / 2}, 1, HHT_ONDIVOPEN},
        {"on the last divider", {161, height / 2}, 2, HHT_ONDIVIDER},
        {"right of all items", {200, height / 2}, -1, HHT_NOWHERE},
        {"above the header", {20, -3}, -1, HHT_ABOVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HDHITTESTINFO info;
        info.pt = c.pt;
        const int item = header->HitTest(&info);
        EXPECT_EQ(item, c.item);
        EXPECT_EQ(info.iItem, c.item);
        EXPECT_EQ(info.flags, c.flags);
    }
}

TEST_F(ListCtrlHeaderTest, ModelStillPassesTheModelTester)
{
    AddColumns(3);
    list.SetItemCountEx(20);
    QAbstractItemModel* model = View()->model();
    // The tester is attached before the changes below, because it checks the model's signals as
    // they arrive. Fatal mode stops the run at the first broken rule.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    HDITEM item;
    item.mask = HDI_FORMAT | HDI_LPARAM;
    item.fmt = HDF_SORTUP;
    item.lParam = 5;
    list.GetHeaderCtrl()->SetItem(2, &item);
    // Shrinking, removing a column and growing again cover row and column removal as well as row
    // insertion under the tester.
    list.SetItemCountEx(5);
    list.DeleteColumn(1);
    list.SetItemCountEx(30);
    Grab();
    EXPECT_EQ(model->rowCount(), 30);
}

} // namespace
