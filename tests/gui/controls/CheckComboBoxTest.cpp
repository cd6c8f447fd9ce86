/*
 * Tests a drop-down list whose items carry check states and whose field shows the checked items
 * joined into one text. States are 0 for unchecked, 1 for checked and 2 for a third state, shown
 * with a leading "!". Tests set states by calls, mouse or keyboard, then check the state, the
 * joined text and the notifications that reach the parent window. The separator comes from the
 * process-wide locale record, which the fixture sets first and resets at the end.
 */
#include "gui/controls/CheckComboBox.h"
#include "base/platform/win/Locale.h"
#include "support/UiTestSupport.h"

#include <QAbstractItemView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr UINT IDC_CHECKS = 1301;

// Stands in for the dialog around the control: it keeps the notification codes sent by the control
// with this id, so tests can count selection changes.
class CChecksParent : public CWnd
{
public:
    std::vector<WORD> codes;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // For a control's WM_COMMAND the low word holds its id and the high word the notification
        // code.
        if (message == WM_COMMAND && LOWORD(wParam) == IDC_CHECKS)
            codes.push_back(HIWORD(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int SelChanges() const { return static_cast<int>(std::count(codes.begin(), codes.end(), CBN_SELCHANGE)); }
};

class CheckComboFixture : public ::testing::Test
{
protected:
    void SetUp() override { SetSeparator(L";"); }
    // Destroys the child before its parent, then resets the locale record so that a test's
    // separator doesn't carry over.
    void TearDown() override
    {
        combo.DestroyWindow();
        parent.DestroyWindow();
        kez::win::ResetLocaleRecord();
    }
    static void SetSeparator(const std::wstring& separator)
    {
        kez::win::LocaleRecord record;
        record.listSeparator = separator;
        kez::win::SetLocaleRecord(record);
    }
    void Create(std::initializer_list<const wchar_t*> items)
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_VISIBLE, RECT{0, 0, 300, 300}, nullptr, 0));
        // The style asked for is replaced by the check combo's own.
        ASSERT_TRUE(combo.Create(CBS_DROPDOWN | CBS_SORT | WS_VISIBLE, RECT{10, 10, 210, 200}, &parent, IDC_CHECKS));
        for (const wchar_t* item : items)
            combo.AddString(item);
    }
    std::wstring Text() const
    {
        std::wstring text;
        combo.GetWindowText(text);
        return text;
    }
    // Opens the list and runs the event loop until it is visible, because clicks need items that
    // are laid out.
    QAbstractItemView* Open()
    {
        combo.ShowDropDown(TRUE);
        QAbstractItemView* view = combo.ListView();
        EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return view->isVisible(); }));
        return view;
    }
    QPoint ItemCenter(QAbstractItemView* view, int index) const
    {
        return view->visualRect(view->model()->index(index, 0)).center();
    }

    CChecksParent parent;
    CCheckComboBox combo;
};

TEST_F(CheckComboFixture, CreateForcesOwnerDrawnDropDownList)
{
    Create({L"b", L"a"});
    // The mask keeps the low 16 bits, where the control's own styles are, and drops window styles
    // such as WS_VISIBLE.
    EXPECT_EQ(combo.GetStyle() & 0xFFFF, CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS);
    EXPECT_EQ(combo.EditPart(), nullptr);
    // Not sorted: the order stays as added.
    std::wstring first;
    combo.GetLBText(0, first);
    EXPECT_EQ(first, L"b");
}

struct JoinCase
{
    const wchar_t* separator;
    std::vector<int> states;
    const wchar_t* expected;
};

class CheckComboJoinTest : public CheckComboFixture, public ::testing::WithParamInterface<JoinCase>
{
};

TEST_P(CheckComboJoinTest, JoinedTextIsTheWindowText)
{
    // Replaces the ";" from SetUp before the control is created.
    SetSeparator(GetParam().separator);
    Create({L"a", L"b", L"c"});
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(combo.SetCheck(i, GetParam().states[static_cast<std::size_t>(i)]), CB_ERR);
    EXPECT_EQ(Text(), GetParam().expected);
    EXPECT_EQ(combo.GetWindowTextLength(), static_cast<int>(std::wstring(GetParam().expected).size()));
    // Room for three characters and the terminating null: of "a; !c" only "a; " is copied and 3
    // returned, and an empty text gives 0.
    wchar_t small[4];
    EXPECT_EQ(combo.GetWindowTextW(small, 4), std::min<int>(3, static_cast<int>(std::wcslen(GetParam().expected))));
}

// States {1, 0, 2} with ";" give "a; !c": the first item as it is, the second left out, the third
// with its mark. A separator that already ends in white space still gives "b; c", and an empty one
// falls back to ";". With nothing checked the text is empty.
INSTANTIATE_TEST_SUITE_P(Separators, CheckComboJoinTest,
                         ::testing::Values(JoinCase{L";", {1, 0, 2}, L"a; !c"}, JoinCase{L",", {1, 1, 1}, L"a, b, c"},
                                           JoinCase{L"; \t", {0, 1, 1}, L"b; c"}, JoinCase{L"", {2, 2, 0}, L"!a; !b"},
                                           JoinCase{L";", {0, 0, 0}, L""}));

TEST_F(CheckComboFixture, SetCheckRefreshesTheTextAndRefusesBadIndexes)
{
    Create({L"a", L"b"});
    EXPECT_EQ(Text(), L"");
    combo.SetCheck(1, 1);
    EXPECT_EQ(Text(), L"b");
    combo.CheckAll(1);
    EXPECT_EQ(Text(), L"a; b");
    EXPECT_EQ(combo.GetCheck(0), 1);
    // There are only two items, so index 5 gives CB_ERR for reading and for setting.
    EXPECT_EQ(combo.GetCheck(5), CB_ERR);
    EXPECT_EQ(combo.SetCheck(5, 1), CB_ERR);
}

TEST_F(CheckComboFixture, ClickTogglesAndTheListStaysOpen)
{
    Create({L"a", L"b", L"c"});
    QAbstractItemView* view = Open();
    QTest::qWait(300); // past the open list's guard against an early release
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ItemCenter(view, 1));
    QTest::qWait(50);
    // An ordinary drop-down list closes on a click; this one must stay open so that several items
    // can be checked in turn.
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(combo.GetDroppedState());
    EXPECT_EQ(combo.GetCheck(1), 1);
    // One notification per click, for checking and for unchecking alike.
    EXPECT_EQ(parent.SelChanges(), 1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ItemCenter(view, 1));
    EXPECT_EQ(combo.GetCheck(1), 0);
    EXPECT_EQ(parent.SelChanges(), 2);
    combo.ShowDropDown(FALSE);
}

struct ClickCase
{
    const char* name;
    // Decides whether state 2 can be reached by the mouse at all.
    BOOL allowThird;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    int before;
    int after;
    int notifications;
};

// googletest picks this overload to print a parameter, so a failing case shows its name instead of
// raw bytes.
void PrintTo(const ClickCase& c, std::ostream* os)
{
    *os << c.name;
}

class CheckComboClickTest : public CheckComboFixture, public ::testing::WithParamInterface<ClickCase>
{
};

TEST_P(CheckComboClickTest, NewState)
{
    const ClickCase& c = GetParam();
    Create({L"a", L"b"});
    combo.m_bAllowThirdState = c.allowThird;
    // Setting the state by a call sends no notification, so the parent's count below comes from
    // the click alone.
    combo.SetCheck(0, c.before);
    QAbstractItemView* view = Open();
    // Press and release are sent separately, yet the pair must change the state at most once.
    QTest::mousePress(view->viewport(), c.button, c.modifiers, ItemCenter(view, 0));
    QTest::mouseRelease(view->viewport(), c.button, c.modifiers, ItemCenter(view, 0));
    EXPECT_EQ(combo.GetCheck(0), c.after) << c.name;
    EXPECT_EQ(parent.SelChanges(), c.notifications) << c.name;
    combo.ShowDropDown(FALSE);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckComboClickTest,
    ::testing::Values(
        ClickCase{"click checks", FALSE, Qt::LeftButton, Qt::NoModifier, 0, 1, 1},
        ClickCase{"ctrl click without third state checks", FALSE, Qt::LeftButton, Qt::ControlModifier, 0, 1, 1},
        ClickCase{"ctrl click gives third state", TRUE, Qt::LeftButton, Qt::ControlModifier, 0, 2, 1},
        ClickCase{"click clears third state", TRUE, Qt::LeftButton, Qt::NoModifier, 2, 0, 1},
        ClickCase{"right click does nothing without third state", FALSE, Qt::RightButton, Qt::NoModifier, 0, 0, 0},
        ClickCase{"right click gives third state", TRUE, Qt::RightButton, Qt::NoModifier, 0, 2, 1},
        ClickCase{"right click clears a check", TRUE, Qt::RightButton, Qt::NoModifier, 1, 0, 1}));

TEST_F(CheckComboFixture, SpaceTogglesTheCurrentItemBetweenUncheckedAndChecked)
{
    Create({L"a", L"b"});
    combo.m_bAllowThirdState = TRUE;
    // Starts in the third state to show that the space key leaves it for 0 and then goes to 1,
    // never back to 2, even though the third state is allowed.
    combo.SetCheck(1, 2);
    QAbstractItemView* view = Open();
    // The key acts on the current item, so item 1 is made current first.
    view->setCurrentIndex(view->model()->index(1, 0));
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(combo.GetCheck(1), 0);
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(combo.GetCheck(1), 1);
    EXPECT_EQ(parent.SelChanges(), 2);
    EXPECT_TRUE(view->isVisible());
    combo.ShowDropDown(FALSE);
}

TEST_F(CheckComboFixture, ItemsAreAsHighAsTheirTextAndTheFieldShowsTheJoinedText)
{
    Create({L"a"});
    const QFontMetrics metrics(combo.ControlFont());
    // The text height plus 2 pixels plus the font's line gap.
    EXPECT_EQ(combo.GetItemHeight(0), metrics.height() + 2 + metrics.leading());
    // Index -1 asks for the height of the closed field instead of a list item.
    EXPECT_EQ(combo.GetItemHeight(-1), combo.GetItemHeight(0));
    combo.SetCheck(0, 1);
    // The field paints through DrawItem without failing, with nothing selected.
    EXPECT_FALSE(combo.GetWidget()->grab().isNull());
    // Checking an item doesn't select it; the field's text comes from the states alone.
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
}

} // namespace
