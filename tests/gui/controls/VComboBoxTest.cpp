/*
 * Checks a combo box whose items have their own colours, font flags and separator lines, and a
 * search that respects letter case. Values missing from an item are taken from the defaults given
 * to the constructor, and an item's style goes to the edit part when the item is selected. Draw
 * renders a single item into an image, so painted colours can be compared pixel by pixel without
 * showing the drop-down list.
 */
#include "gui/controls/VComboBox.h"
#include "gui/controls/SpecialComboBox.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr UINT IDC_STYLED = 1401;
constexpr COLORREF kItemRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);

class VComboFixture : public ::testing::Test
{
protected:
    void Create(CComboBox& combo, DWORD style)
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_VISIBLE, RECT{0, 0, 300, 300}, nullptr, 0));
        ASSERT_TRUE(
            combo.Create(L"ComboBox", nullptr, style | WS_VISIBLE, RECT{10, 10, 210, 200}, &parent, IDC_STYLED));
    }
    // Draws one item into an image as the list would.
    static QImage Draw(CVComboBox& combo, int index, UINT state, int width = 80, int height = 24)
    {
        QImage image(width, height, QImage::Format_RGB32);
        // White marks what DrawItem did not paint; the separator test relies on it.
        image.fill(Qt::white);
        QPainter painter(&image);
        CDC dc(&painter);
        DRAWITEMSTRUCT draw;
        draw.CtlType = ODT_COMBOBOX;
        draw.itemID = static_cast<UINT>(index);
        draw.itemState = state;
        draw.itemAction = ODA_DRAWENTIRE;
        draw.hDC = dc.GetSafeHdc();
        draw.rcItem = RECT{0, 0, width, height};
        combo.DrawItem(&draw);
        painter.end();
        return image;
    }
    static COLORREF Pixel(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }

    // As a member of the fixture the parent outlives the combo boxes that the tests create as
    // locals.
    CWnd parent;
};

TEST_F(VComboFixture, CreationAddsOwnerDrawStylesAndSetsHeights)
{
    CVComboBox combo;
    // Only the drop-down style is asked for, so the owner-draw and string styles found below were
    // added by the control itself.
    Create(combo, CBS_DROPDOWN);
    EXPECT_EQ(combo.GetStyle() & (CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS), CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS);
    const int textHeight = QFontMetrics(combo.ControlFont()).height();
    // Index -1 means the selection field, which is 2 pixels higher than the list items.
    EXPECT_EQ(combo.GetItemHeight(-1), textHeight + 2);
    const int index = combo.AddItem(L"one");
    EXPECT_EQ(combo.GetItemHeight(index), textHeight);
}

struct FlagCase
{
    bool defaultOn;
    // -1 takes the default, 0 switches off even if the default is on, and 1 or 7 switches on.
    std::int32_t flag;
    bool expected;
};

class VComboFlagTest : public VComboFixture, public ::testing::WithParamInterface<FlagCase>
{
};

TEST_P(VComboFlagTest, FlagResolvesAgainstTheDefault)
{
    const FlagCase& c = GetParam();
    // The last three arguments are the defaults for bold, italic and underline. They share one
    // value, so each parameter set checks the three flags alike.
    CVComboBox combo(nullptr, nullptr, nullptr, &c.defaultOn, &c.defaultOn, &c.defaultOn);
    Create(combo, CBS_DROPDOWN);
    const int index = combo.AddItem(L"x", nullptr, nullptr, &c.flag, &c.flag, &c.flag);
    EXPECT_EQ(combo.IsItemBold(index), c.expected);
    EXPECT_EQ(combo.IsItemItalic(index), c.expected);
    EXPECT_EQ(combo.IsItemUnderline(index), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Flags, VComboFlagTest,
                         ::testing::Values(FlagCase{false, -1, false}, FlagCase{true, -1, true},
                                           FlagCase{false, 0, false}, FlagCase{true, 0, false},
                                           FlagCase{false, 1, true}, FlagCase{true, 1, true},
                                           FlagCase{false, 7, true}));

TEST_F(VComboFixture, NoColourMeansTheDefaultsAndDrawsThem)
{
    const COLORREF defaultBk = kGreen;
    CVComboBox combo(&defaultBk);
    Create(combo, CBS_DROPDOWN);
    // A pointer to kNoColor has to work like no pointer at all: the plain item gets the green
    // default.
    const COLORREF none = CVComboBox::kNoColor;
    const std::int32_t keep = -1;
    const int plain = combo.AddItem(L"plain", &none, &none, &keep, &keep, &keep);
    const int red = combo.AddItem(L"red", &kItemRed);
    EXPECT_EQ(combo.GetItemBkColor(plain), kGreen);
    EXPECT_EQ(combo.GetItemBkColor(red), kItemRed);
    // Pixel (70, 2) lies near the top right corner, away from the short text at the left, so it
    // shows the background.
    EXPECT_EQ(Pixel(Draw(combo, plain, 0), 70, 2), kGreen);
    EXPECT_EQ(Pixel(Draw(combo, red, 0), 70, 2), kItemRed);
    // Selected items take the selection colours.
    EXPECT_EQ(Pixel(Draw(combo, red, ODS_SELECTED), 70, 2), ::GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(VComboFixture, RefusedTextSetsNoAttributes)
{
    CVComboBox combo;
    Create(combo, CBS_DROPDOWN);
    EXPECT_EQ(combo.AddItem(nullptr, &kItemRed), CB_ERR);
    // Index 3 is past the end of an empty list, so the insertion is refused.
    EXPECT_EQ(combo.InsertItem(3, L"x", &kItemRed), CB_ERR);
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_EQ(combo.AddItem(L"a"), 0);
    // The refused calls carried red. If they had stored it, this item at index 0 would have picked
    // it up.
    EXPECT_EQ(combo.GetItemBkColor(0), CVComboBox::kNoColor);
}

TEST_F(VComboFixture, SeparatorGrowsItsItemOnceAndIsDrawnAboveTheBottom)
{
    // The last two numbers are the inset of 4 pixels at the sides and the 3 pixels by which the
    // item grows.
    const SComboItemSeparator line{kBlue, PS_SOLID, 1, 4, 3};
    CVComboBox combo(nullptr, nullptr, &line);
    Create(combo, CBS_DROPDOWN);
    combo.AddItem(L"a", &kItemRed);
    combo.AddItem(L"b");
    const int height = combo.GetItemHeight(0);
    EXPECT_TRUE(combo.SetItemSeparator(0));
    EXPECT_EQ(combo.GetItemHeight(0), height + 3);
    const SComboItemSeparator other{kGreen, PS_SOLID, 1, 0, 9};
    // An item takes one separator. The second is refused as a whole, so neither its colour nor its
    // height of 9 has any effect.
    EXPECT_FALSE(combo.SetItemSeparator(0, &other));
    EXPECT_EQ(combo.GetItemHeight(0), height + 3);
    EXPECT_EQ(combo.GetItemSeparator(0)->crColor, kBlue);
    // There are two items, so 2 is just past the end; -1 names no item either.
    EXPECT_FALSE(combo.SetItemSeparator(2));
    EXPECT_FALSE(combo.SetItemSeparator(-1));

    const QImage drawn = Draw(combo, 0, 0, 80, 24);
    // In an item 24 pixels high the separator has the bottom rows 21 to 23, and the line runs
    // along row 21. At x = 2 the inset leaves the item's own red.
    EXPECT_EQ(Pixel(drawn, 40, 24 - 3), kBlue);
    EXPECT_EQ(Pixel(drawn, 2, 24 - 3), kItemRed) << "the line keeps its inset";
    const QImage selected = Draw(combo, 0, ODS_SELECTED, 80, 24);
    // Row 20 is the last one above the separator and is highlighted; row 22 below the line stays
    // white.
    EXPECT_EQ(Pixel(selected, 40, 24 - 4), ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(Pixel(selected, 40, 24 - 2), RGB(255, 255, 255)) << "the selection stops above the line";
}

TEST_F(VComboFixture, StylesStayWithTheirItemsWhenOthersComeAndGo)
{
    CVComboBox combo;
    Create(combo, CBS_DROPDOWN);
    // The red part numbers the items from 1 to 5, so a colour read back tells which item it came
    // from.
    const COLORREF colours[] = {RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0), RGB(4, 0, 0), RGB(5, 0, 0)};
    for (const COLORREF& colour : colours)
        combo.AddItem(L"item", &colour);
    const SComboItemSeparator line{kBlue, PS_SOLID, 1, 0, 2};
    EXPECT_TRUE(combo.SetItemSeparator(4, &line));
    // Items 1, 2, 4 and 5 remain. Item 5 moves from index 4 to 3 and must take its separator
    // along; inserting at 0 moves it back to 4.
    combo.DeleteString(2);
    EXPECT_EQ(combo.GetItemBkColor(2), colours[3]);
    EXPECT_EQ(combo.GetItemBkColor(3), colours[4]);
    EXPECT_NE(combo.GetItemSeparator(3), nullptr);
    EXPECT_EQ(combo.GetItemSeparator(4), nullptr);
    combo.InsertItem(0, L"new");
    EXPECT_EQ(combo.GetItemBkColor(0), CVComboBox::kNoColor);
    EXPECT_EQ(combo.GetItemBkColor(1), colours[0]);
    EXPECT_EQ(combo.GetItemBkColor(4), colours[4]);
    combo.ResetContent();
    // A style kept by index through ResetContent would show up on this new item.
    combo.AddItem(L"again");
    EXPECT_EQ(combo.GetItemBkColor(0), CVComboBox::kNoColor);
    EXPECT_EQ(combo.GetItemSeparator(0), nullptr);
}

TEST_F(VComboFixture, SelectionCarriesTheStyleToTheEditPart)
{
    CVComboBox combo;
    Create(combo, CBS_DROPDOWN);
    const std::int32_t on = 1;
    combo.AddItem(L"plain");
    combo.AddItem(L"loud", &kGreen, &kItemRed, &on);
    CSpecialEdit* edit = combo.GetInnerEdit();
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(static_cast<CEdit*>(edit), combo.GetEditCtrl());

    combo.SetCurSel(1);
    EXPECT_TRUE(edit->GetBold());
    EXPECT_EQ(edit->GetTextColor(), kItemRed);
    EXPECT_EQ(edit->GetBkColor(), kGreen);
    EXPECT_TRUE(combo.EditPart()->font().bold());

    // Clearing the selection must also clear the style, or the edit part would keep the look of an
    // item that is no longer selected.
    combo.SetCurSel(-1);
    EXPECT_FALSE(edit->GetBold());
    EXPECT_EQ(edit->GetTextColor(), CVComboBox::kNoColor);
    EXPECT_EQ(edit->GetBkColor(), CVComboBox::kNoColor);
    EXPECT_FALSE(combo.ApplyItemStyle(-1, true));
    EXPECT_FALSE(combo.ApplyItemStyle(2, false));
    // With true the edit part is expected to show the text of item 1 as well, although the
    // selection was cleared before.
    EXPECT_TRUE(combo.ApplyItemStyle(1, true));
    EXPECT_EQ(combo.EditPart()->text(), QString("loud"));
}

TEST_F(VComboFixture, TheUsersSelectionCarriesTheStyleAndStillReachesTheParent)
{
    class CParent : public CWnd
    {
    public:
        int selChanges = 0;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            // The notification code is in the high word of wParam. The message still goes on to
            // CWnd, so counting does not replace normal handling.
            if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE)
                ++selChanges;
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } owner;
    CVComboBox combo;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_VISIBLE, RECT{0, 0, 300, 300}, nullptr, 0));
    ASSERT_TRUE(
        combo.Create(L"ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VISIBLE, RECT{0, 0, 200, 200}, &owner, IDC_STYLED));
    const std::int32_t on = 1;
    combo.AddItem(L"plain");
    combo.AddItem(L"italic", nullptr, &kBlue, nullptr, &on);
    combo.SetCurSel(0);
    combo.Combo()->setFocus();
    // A key press stands for the user. The count of exactly 1 also shows that SetCurSel(0) above
    // sent no notification, as is usual for a selection set by code.
    QTest::keyClick(combo.Combo(), Qt::Key_Down);
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(owner.selChanges, 1);
    EXPECT_TRUE(combo.GetInnerEdit()->GetItalic());
    EXPECT_EQ(combo.GetInnerEdit()->GetTextColor(), kBlue);
}

struct FindCase
{
    std::vector<const wchar_t*> items;
    const wchar_t* wanted;
    // Ends the search at the first empty item. For x, an empty item and Abc, searching for Abc
    // gives 2 without it and -1 with it. The stop comes before the comparison, so even a search
    // for the empty text gives -1.
    bool stopAtEmpty;
    int expected;
};

class FindStringExactCSTest : public VComboFixture, public ::testing::WithParamInterface<FindCase>
{
};

TEST_P(FindStringExactCSTest, Finds)
{
    // A plain CComboBox is enough, because the search does not depend on item styles.
    CComboBox combo;
    Create(combo, CBS_DROPDOWN);
    for (const wchar_t* item : GetParam().items)
        combo.AddString(item);
    EXPECT_EQ(ComboBoxFindStringExactCS(&combo, GetParam().wanted, GetParam().stopAtEmpty), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindStringExactCSTest,
                         ::testing::Values(FindCase{{L"Abc"}, L"Abc", false, 0}, FindCase{{L"Abc"}, L"abc", false, -1},
                                           FindCase{{L"abc", L"Abc"}, L"Abc", false, 1},
                                           FindCase{{L"x", L"", L"Abc"}, L"Abc", false, 2},
                                           FindCase{{L"x", L"", L"Abc"}, L"Abc", true, -1},
                                           FindCase{{L"x", L""}, L"", true, -1}, FindCase{{}, L"Abc", false, -1}));

TEST(FindStringExactCS, RefusesMissingArguments)
{
    CComboBox combo;
    EXPECT_EQ(ComboBoxFindStringExactCS(nullptr, L"a", false), -1);
    // This combo box was never created as a window, and the search answers -1 as it does for a
    // null pointer.
    EXPECT_EQ(ComboBoxFindStringExactCS(&combo, L"a", false), -1);
}

} // namespace
