/*
 * Checks how CTabCtrlEx passes text colours and pictures on to the QTabBar behind it. Each item
 * carries its supplier in lParam and a picture index; SyncItems brings the bar up to date and
 * returns whether anything changed. The tests therefore change items, suppliers or the image list,
 * sync, and then read the bar.
 */
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/TabCtrlEx.h"

#include <QTabBar>

#include <gtest/gtest.h>

namespace kez::serverdiff::test {

namespace {

// Its public fields let a test change the answer between two syncs.
class CSupplier : public CTabCtrlExSupplier
{
public:
    CSupplier() = default;
    CSupplier(bool on, COLORREF color) : colored(on), value(color) {}
    bool UseTextColor(COLORREF& color) override
    {
        // False means the tab has no colour of its own; the caller's value is left untouched.
        if (!colored)
            return false;
        color = value;
        return true;
    }
    bool colored = false;
    COLORREF value = 0;
};

class SDWindowTabCtrlExTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Frames delete themselves with their windows.
        parent = new CFrameWnd;
        ASSERT_TRUE(parent->Create(nullptr, L"tabs", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 100)));
        ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), parent, 1));
        // Holds one picture, so index 0 is valid and -1 means none. The list is not attached here,
        // because the test first syncs without it.
        images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
        images.Add(RGB(255, 0, 0));
    }
    void TearDown() override
    {
        if (parent)
            parent->DestroyWindow();
    }

    void Insert(int index, const wchar_t* text, CSupplier* supplier, int image)
    {
        TCITEMW item;
        item.mask = TCIF_TEXT | TCIF_PARAM | TCIF_IMAGE;
        item.pszText = const_cast<LPWSTR>(text);
        // An lParam of 0 marks a tab without a supplier.
        item.lParam = supplier ? CTabCtrlExSupplier::ToParam(supplier) : 0;
        item.iImage = image;
        ASSERT_EQ(tabs.InsertItem(index, &item), index);
    }
    QTabBar& Bar() { return *tabs.TabBar(); }

    CFrameWnd* parent = nullptr;
    CTabCtrlEx tabs;
    CImageList images;
    CSupplier red{true, RGB(255, 0, 0)};
    CSupplier plain;
};

} // namespace

TEST_F(SDWindowTabCtrlExTest, TabsTakeTheirSuppliersColoursAndImages)
{
    Insert(0, L"A", &red, 0);
    Insert(1, L"B", &plain, -1);
    Insert(2, L"C", nullptr, 0);
    // Without an image list no tab shows a picture.
    EXPECT_TRUE(tabs.SyncItems());
    EXPECT_TRUE(Bar().tabIcon(0).isNull());
    EXPECT_EQ(Bar().tabTextColor(0), QColor(255, 0, 0));
    // A supplier that declines and a missing supplier give the same result: an invalid colour on
    // the bar.
    EXPECT_FALSE(Bar().tabTextColor(1).isValid());
    EXPECT_FALSE(Bar().tabTextColor(2).isValid());
    // Nothing changed since the last sync, so it returns false.
    EXPECT_FALSE(tabs.SyncItems());

    tabs.SetImageList(&images);
    EXPECT_TRUE(tabs.SyncItems());
    EXPECT_FALSE(Bar().tabIcon(0).isNull());
    EXPECT_TRUE(Bar().tabIcon(1).isNull());
    EXPECT_FALSE(Bar().tabIcon(2).isNull());

    // A tab inserted before the others: the colours and pictures follow their tabs.
    Insert(0, L"D", &plain, -1);
    // The order is now D, A, B, C: the red text and the picture of A move from index 0 to 1.
    tabs.SyncItems();
    EXPECT_FALSE(Bar().tabTextColor(0).isValid());
    EXPECT_TRUE(Bar().tabIcon(0).isNull());
    EXPECT_EQ(Bar().tabTextColor(1), QColor(255, 0, 0));
    EXPECT_FALSE(Bar().tabIcon(1).isNull());

    // A supplier that changes its mind is asked again.
    red.colored = false;
    plain.colored = true;
    plain.value = RGB(0, 0, 255);
    // D and B share the plain supplier, so both turn blue, while A loses its red.
    EXPECT_TRUE(tabs.SyncItems());
    EXPECT_EQ(Bar().tabTextColor(0), QColor(0, 0, 255));
    EXPECT_FALSE(Bar().tabTextColor(1).isValid());
    COLORREF color = 0;
    EXPECT_TRUE(tabs.GetItemTextColor(0, color));
    EXPECT_EQ(color, RGB(0, 0, 255));
    // Index 3 is C, which has no supplier, and 9 lies past the last tab; both return false.
    EXPECT_FALSE(tabs.GetItemTextColor(3, color));
    EXPECT_FALSE(tabs.GetItemTextColor(9, color));
}

} // namespace kez::serverdiff::test
