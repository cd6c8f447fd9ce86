#include "gui/controls/FMFCToolBarComboBoxButton.h"
#include "gui/controls/VMFCToolBarComboBoxButtonCS.h"
#include "gui/platform/ui/ComboBoxCS.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Gdi.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT ID_COMBO = 33678;
const CSize kDefaultSize(23, 17);

// Restores the global flat-mode switch.
struct FlatMode
{
    explicit FlatMode(BOOL flat) : previous(CMFCToolBarComboBoxButton::m_bFlat)
    {
        CMFCToolBarComboBoxButton::m_bFlat = flat;
    }
    ~FlatMode() { CMFCToolBarComboBoxButton::m_bFlat = previous; }
    BOOL previous;
};

bool Shown(const CWnd* wnd)
{
    return wnd && wnd->GetSafeHwnd() && (wnd->GetStyle() & WS_VISIBLE);
}

std::vector<std::wstring> Items(const CMFCToolBarComboBoxButton& button)
{
    std::vector<std::wstring> items;
    for (int i = 0; i < button.GetCount(); ++i)
        items.emplace_back(button.GetItem(i));
    return items;
}

std::vector<std::wstring> WindowItems(const CComboBox* combo)
{
    std::vector<std::wstring> items;
    for (int i = 0; i < combo->GetCount(); ++i) {
        std::wstring text;
        combo->GetLBText(i, text);
        items.push_back(text);
    }
    return items;
}

class ComboButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, L"Bar", L"Bar", WS_VISIBLE, RECT{0, 0, 400, 60}, nullptr, 0));
    }

    CWnd parent;
    QImage surface{200, 50, QImage::Format_ARGB32};
};

struct SizeCase
{
    const char* name;
    BOOL flat;
    DWORD comboStyle;
    BOOL visible;
    BOOL hidden;
    BOOL horizontal;
    // The combo (and edit) window shown before the call.
    BOOL comboShownBefore;
    BOOL textBelow;
    // What the call leaves shown.
    bool comboShown;
    bool editShown;
    // The expected height: 0 none, 1 the default, 2 the combo window's, 3 the combo
    // window's plus the text's; the width is the button's, except for the first two.
    int height;
    // The plain button's size of a vertical toolbar.
    bool plain;
};

TEST_F(ComboButtonTest, OnCalculateSizeFollowsTheConsolesRule)
{
    const SizeCase cases[] = {
        {"not visible", FALSE, CBS_DROPDOWN, FALSE, FALSE, TRUE, TRUE, FALSE, false, false, 0, false},
        {"not visible in flat mode", TRUE, CBS_DROPDOWN, FALSE, FALSE, TRUE, TRUE, FALSE, false, false, 0, false},
        {"horizontal", FALSE, CBS_DROPDOWN, TRUE, FALSE, TRUE, FALSE, FALSE, true, false, 2, false},
        {"horizontal, already shown", FALSE, CBS_DROPDOWNLIST, TRUE, FALSE, TRUE, TRUE, FALSE, true, false, 2, false},
        {"hidden in the overflow", FALSE, CBS_DROPDOWN, TRUE, TRUE, TRUE, FALSE, FALSE, false, false, 1, false},
        {"flat mode shows the edit", TRUE, CBS_DROPDOWN, TRUE, FALSE, TRUE, FALSE, FALSE, false, true, 1, false},
        {"flat mode hides the combo", TRUE, CBS_DROPDOWN, TRUE, FALSE, TRUE, TRUE, FALSE, false, true, 1, false},
        {"flat mode, hidden", TRUE, CBS_DROPDOWN, TRUE, TRUE, TRUE, FALSE, FALSE, false, false, 1, false},
        // Without an edit window the combo comes back, after the height was taken.
        {"flat drop-down list has no edit", TRUE, CBS_DROPDOWNLIST, TRUE, FALSE, TRUE, TRUE, FALSE, true, false, 1,
         false},
        {"vertical", FALSE, CBS_DROPDOWN, TRUE, FALSE, FALSE, TRUE, FALSE, false, false, 1, true},
        {"vertical in flat mode", TRUE, CBS_DROPDOWN, TRUE, FALSE, FALSE, TRUE, FALSE, false, false, 1, true},
        {"text below", FALSE, CBS_DROPDOWN, TRUE, FALSE, TRUE, TRUE, TRUE, true, false, 3, false},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlatMode flat(c.flat);
        CFMFCToolBarComboBoxButton button(ID_COMBO, -1, c.comboStyle, 140);
        if (c.textBelow) {
            button.m_strText = L"Search in";
            button.m_bTextBelow = TRUE;
        }
        button.OnChangeParentWnd(&parent);
        CComboBox* combo = button.GetComboBox();
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(button.GetEditCtrl() != nullptr, c.flat && c.comboStyle == CBS_DROPDOWN);
        if (!c.comboShownBefore) {
            combo->ShowWindow(SW_HIDE);
            if (button.GetEditCtrl())
                button.GetEditCtrl()->ShowWindow(SW_HIDE);
        }
        button.SetVisible(c.visible);
        button.SetHidden(c.hidden);

        CDC dc(&surface);
        const CSize size = button.OnCalculateSize(&dc, kDefaultSize, c.horizontal);
        EXPECT_EQ(button.IsHorizontal(), c.horizontal);
        EXPECT_EQ(Shown(combo), c.comboShown);
        EXPECT_EQ(Shown(button.GetEditCtrl()), c.editShown);

        CRect window;
        combo->GetWindowRect(&window);
        ASSERT_NE(window.Height(), kDefaultSize.cy) << "the case must tell the heights apart";
        if (c.plain) {
            EXPECT_EQ(size, CMFCToolBarButton(ID_COMBO, -1).OnCalculateSize(&dc, kDefaultSize, FALSE));
            continue;
        }
        switch (c.height) {
        case 0:
            EXPECT_EQ(size, CSize(0, 0));
            break;
        case 1:
            EXPECT_EQ(size, CSize(140, kDefaultSize.cy));
            break;
        case 2:
            EXPECT_EQ(size, CSize(140, window.Height()));
            break;
        default:
            EXPECT_GT(button.GetTextSize().cy, 0);
            EXPECT_EQ(size, CSize(140, window.Height() + button.GetTextSize().cy));
            break;
        }
        if (!c.textBelow) {
            EXPECT_EQ(button.GetTextSize(), CSize(0, 0));
        }
    }
}

TEST_F(ComboButtonTest, WithoutWindowsTheDefaultHeightIsUsed)
{
    CFMFCToolBarComboBoxButton button(ID_COMBO, -1, CBS_DROPDOWN, 0);
    CDC dc(&surface);
    EXPECT_EQ(button.OnCalculateSize(&dc, kDefaultSize, TRUE),
              CSize(CMFCToolBarComboBoxButton::kDefaultWidth, kDefaultSize.cy));
}

TEST_F(ComboButtonTest, KeepsItemsBeforeItsWindowExists)
{
    CFMFCToolBarComboBoxButton button(ID_COMBO, -1, CBS_DROPDOWNLIST, 100);
    EXPECT_EQ(button.AddItem(L"first", 11), 0);
    EXPECT_EQ(button.AddItem(L"second", 22), 1);
    EXPECT_EQ(button.AddItem(L"FIRST", 33), 0) << "the library's list holds no case variants";
    EXPECT_EQ(button.AddItem(nullptr), -1);
    EXPECT_EQ(button.AddSortedItem(L"always", 44), 0);
    EXPECT_TRUE(button.SelectItem(2, FALSE));
    EXPECT_FALSE(button.SelectItem(3, FALSE));
    EXPECT_EQ(button.GetItemData(), 22u);
    EXPECT_EQ(std::wstring(button.GetText()), L"second");
    EXPECT_EQ(button.FindItem(L"SECOND"), 2);

    button.OnChangeParentWnd(&parent);
    CComboBox* combo = button.GetComboBox();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(WindowItems(combo), (std::vector<std::wstring>{L"always", L"first", L"second"}));
    EXPECT_EQ(combo->GetItemData(0), 44u);
    EXPECT_EQ(combo->GetCurSel(), 2);

    EXPECT_TRUE(button.DeleteItem(0));
    EXPECT_EQ(button.GetCurSel(), 1) << "the selection follows its item";
    EXPECT_EQ(combo->GetCount(), 2);
    button.RemoveAllItems();
    EXPECT_EQ(button.GetCount(), 0);
    EXPECT_EQ(combo->GetCount(), 0);
    EXPECT_EQ(button.GetItem(0), nullptr);

    // A copy keeps items and width but makes no window.
    button.AddItem(L"copied", 5);
    CFMFCToolBarComboBoxButton copy;
    copy.CopyFrom(button);
    EXPECT_EQ(Items(copy), std::vector<std::wstring>{L"copied"});
    EXPECT_EQ(copy.GetWidth(), 100);
    EXPECT_EQ(copy.GetComboBox(), nullptr);
}

TEST_F(ComboButtonTest, CaseBlindSortAndDuplicatesWithoutWindow)
{
    CVMFCToolBarComboBoxButtonCS button(ID_COMBO, -1, CBS_DROPDOWN, 126);
    EXPECT_EQ(button.AddItemSorted(L"beta", 1), 0);
    EXPECT_EQ(std::wstring(button.GetText()), L"beta") << "the first text becomes the edit text";
    EXPECT_EQ(button.AddItemSorted(L"Alpha", 2), 0) << "inserted before beta";
    EXPECT_EQ(button.AddItemSorted(L"gamma", 3), 2) << "appended: the last index";
    EXPECT_EQ(Items(button), (std::vector<std::wstring>{L"Alpha", L"beta", L"gamma"}));
    EXPECT_EQ(button.GetItemData(0), 2u);

    EXPECT_EQ(button.AddItemSorted(L"alpha", 9), 2) << "a case variant is refused; the last index comes back";
    EXPECT_EQ(button.GetCount(), 3);
    EXPECT_EQ(button.GetItemData(0), 2u);
    EXPECT_EQ(button.AddItemSorted(nullptr, 0), -1);
    EXPECT_EQ(std::wstring(button.GetText()), L"beta");

    EXPECT_LT(button.Compare(L"ABC", L"abd"), 0);
    EXPECT_EQ(button.Compare(L"Same", L"sAME"), 0);
    EXPECT_EQ(button.Compare(nullptr, L""), 0);
    EXPECT_GT(button.Compare(L"b", nullptr), 0);
}

TEST_F(ComboButtonTest, CaseVariantsAreKeptApartWhileTheWindowExists)
{
    FlatMode flat(TRUE);
    CVMFCToolBarComboBoxButtonCS button(ID_COMBO, -1, CBS_DROPDOWN, 126);
    button.OnChangeParentWnd(&parent);
    auto* combo = dynamic_cast<CComboBoxCS*>(button.GetComboBox());
    ASSERT_NE(combo, nullptr) << "the window is a case-sensitive combo";
    EXPECT_TRUE(combo->IsCaseSensitive());
    EXPECT_EQ(combo->GetDlgCtrlID(), static_cast<int>(ID_COMBO));
    ASSERT_NE(button.GetEditCtrl(), nullptr);

    EXPECT_EQ(button.AddItemSorted(L"Alpha", 1), 0);
    std::wstring editText;
    button.GetEditCtrl()->GetWindowText(editText);
    EXPECT_EQ(editText, L"") << "without the flag the edit window keeps its text";
    EXPECT_EQ(std::wstring(button.GetText()), L"Alpha");

    EXPECT_EQ(button.AddItemSorted(L"alpha", 2), 1) << "a second entry, at the end";
    EXPECT_EQ(button.AddItemSorted(L"Zulu", 3), 2);
    EXPECT_EQ(button.AddItemSorted(L"beta", 4, FALSE, TRUE), 2) << "inserted before Zulu";
    EXPECT_EQ(Items(button), (std::vector<std::wstring>{L"Alpha", L"alpha", L"beta", L"Zulu"}));
    EXPECT_EQ(WindowItems(combo), Items(button));
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(combo->GetItemData(2), 4u);

    // Spelled exactly alike: not added again, the window's data is replaced.
    EXPECT_EQ(button.AddItemSorted(L"beta", 7), 3);
    EXPECT_EQ(button.GetCount(), 4);
    EXPECT_EQ(combo->GetItemData(2), 7u);
}

TEST_F(ComboButtonTest, TheEditWindowTakesTheFirstTextWhenAsked)
{
    FlatMode flat(TRUE);
    CVMFCToolBarComboBoxButtonCS button(ID_COMBO, -1, CBS_DROPDOWN, 126);
    button.OnChangeParentWnd(&parent);
    ASSERT_NE(button.GetEditCtrl(), nullptr);
    button.AddItemSorted(L"shown", 0, TRUE);
    std::wstring editText;
    button.GetEditCtrl()->GetWindowText(editText);
    EXPECT_EQ(editText, L"shown");
    button.AddItemSorted(L"later", 0, TRUE);
    button.GetEditCtrl()->GetWindowText(editText);
    EXPECT_EQ(editText, L"shown") << "only a button without edit text takes one";
}

} // namespace
