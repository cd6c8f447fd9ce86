/*
 * Checks the combo box classes against the Win32 combo box rules: message answers, sorting,
 * selection, notifications, the edit part, data exchange, owner drawing and the extended items
 * with images. Most tests create a combo under a CNotifyParent, fill it, act on it through its
 * members or through simulated Qt input, and compare the combo's state with the WM_COMMAND codes
 * the parent recorded. Calls from the program are expected to send no selection codes, while user
 * input is. Tests that give the combo focus first therefore clear the recorded codes before the
 * input they look at.
 */
#include "support/UiTestSupport.h"

#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/ComboBoxCS.h"
#include "gui/platform/ui/ComboBoxEx.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ImageList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UINT IDC_COMBO = 1201;

// Records the notification codes its controls send.
class CNotifyParent : public CWnd
{
public:
    // Filled in step with senders: the same index in both belongs to one notification.
    std::vector<WORD> codes;
    std::vector<LPARAM> senders;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // WM_COMMAND packs the control id into the low word of wParam and the notification code
        // into the high word; lParam is the sending control's handle.
        if (message == WM_COMMAND && LOWORD(wParam) == IDC_COMBO) {
            codes.push_back(HIWORD(wParam));
            senders.push_back(lParam);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int Count(WORD code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
};

struct ComboFixture : ::testing::Test
{
    // Each test passes its own style bits, so the combo is created here and not in SetUp. The
    // height of 190 is room for the dropped list, not the height of the closed control.
    void Create(DWORD style)
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_VISIBLE, RECT{0, 0, 300, 300}, nullptr, 0));
        ASSERT_TRUE(combo.Create(L"ComboBox", nullptr, style | WS_VISIBLE | WS_CHILD, RECT{10, 10, 210, 200}, &parent,
                                 IDC_COMBO));
    }
    // Goes through AddString, so with CBS_SORT the items end up in sorted order and not in the
    // order given.
    void Fill(std::initializer_list<const wchar_t*> texts)
    {
        for (const wchar_t* text : texts)
            ASSERT_GE(combo.AddString(text), 0);
    }
    // Reads the list back through the control, so comparisons see the order the combo really
    // holds.
    std::vector<std::wstring> Items() const
    {
        std::vector<std::wstring> items;
        for (int i = 0; i < combo.GetCount(); ++i) {
            std::wstring text;
            combo.GetLBText(i, text);
            items.push_back(text);
        }
        return items;
    }
    std::wstring Text() const
    {
        std::wstring text;
        combo.GetWindowText(text);
        return text;
    }

    // Members are destroyed in reverse order, so the combo goes before the parent it reports to.
    CNotifyParent parent;
    CComboBox combo;
};

// The answers of the CB_ messages on a list "alpha", "Beta", "beta two", "gamma".
struct MessageCase
{
    const char* name;
    UINT message;
    WPARAM wParam;
    // Sent as lParam; null becomes 0 for messages that take no text.
    const wchar_t* text;
    LRESULT expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the bytes
// of the struct.
void PrintTo(const MessageCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each table row runs as its own test with a new combo, so rows that select, insert or delete
// don't affect one another.
class ComboMessageTest : public ComboFixture, public ::testing::WithParamInterface<MessageCase>
{
};

TEST_P(ComboMessageTest, Answers)
{
    Create(CBS_DROPDOWNLIST);
    Fill({L"alpha", L"Beta", L"beta two", L"gamma"});
    const MessageCase& c = GetParam();
    EXPECT_EQ(combo.SendMessage(c.message, c.wParam, reinterpret_cast<LPARAM>(c.text)), c.expected) << c.name;
}

// A search starts after the index in wParam and wraps round; -1 starts at the top. On alpha, Beta,
// beta two, gamma a search for "beta" after 2 looks at 3, 0 and then 1 and answers 1, while after
// 1 it answers 2 at once. The storage row answers 14: the 4 items present plus the 10 asked for.
INSTANTIATE_TEST_SUITE_P(
    Table, ComboMessageTest,
    ::testing::Values(MessageCase{"count", CB_GETCOUNT, 0, nullptr, 4},
                      MessageCase{"no selection at first", CB_GETCURSEL, 0, nullptr, CB_ERR},
                      MessageCase{"find prefix case-blind", CB_FINDSTRING, static_cast<WPARAM>(-1), L"BET", 1},
                      MessageCase{"find after start wraps", CB_FINDSTRING, 2, L"beta", 1},
                      MessageCase{"find after start", CB_FINDSTRING, 1, L"beta", 2},
                      MessageCase{"find nothing", CB_FINDSTRING, static_cast<WPARAM>(-1), L"delta", CB_ERR},
                      MessageCase{"exact case-blind", CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), L"BETA", 1},
                      MessageCase{"exact is not a prefix", CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), L"gam", CB_ERR},
                      MessageCase{"exact start out of range", CB_FINDSTRINGEXACT, 99, L"alpha", 0},
                      MessageCase{"text length", CB_GETLBTEXTLEN, 2, nullptr, 8},
                      MessageCase{"text length bad index", CB_GETLBTEXTLEN, 4, nullptr, CB_ERR},
                      MessageCase{"select out of range", CB_SETCURSEL, 4, nullptr, CB_ERR},
                      MessageCase{"select", CB_SETCURSEL, 3, nullptr, 3},
                      MessageCase{"select string", CB_SELECTSTRING, static_cast<WPARAM>(-1), L"g", 3},
                      MessageCase{"select missing string", CB_SELECTSTRING, static_cast<WPARAM>(-1), L"x", CB_ERR},
                      MessageCase{"delete answers count left", CB_DELETESTRING, 0, nullptr, 3},
                      MessageCase{"delete bad index", CB_DELETESTRING, 4, nullptr, CB_ERR},
                      MessageCase{"insert beyond end", CB_INSERTSTRING, 5, L"x", CB_ERR},
                      MessageCase{"insert appends with -1", CB_INSERTSTRING, static_cast<WPARAM>(-1), L"x", 4},
                      MessageCase{"item data bad index", CB_GETITEMDATA, 7, nullptr, CB_ERR},
                      MessageCase{"set item data bad index", CB_SETITEMDATA, 7, nullptr, CB_ERR},
                      MessageCase{"no edit part to select in", CB_SETEDITSEL, 0, nullptr, CB_ERR},
                      MessageCase{"no edit selection", CB_GETEDITSEL, 0, nullptr, CB_ERR},
                      MessageCase{"storage", CB_INITSTORAGE, 10, nullptr, 14},
                      MessageCase{"storage refused", CB_INITSTORAGE, static_cast<WPARAM>(-5), nullptr, CB_ERRSPACE},
                      MessageCase{"item height too large", CB_SETITEMHEIGHT, 0, nullptr, CB_ERR},
                      MessageCase{"not dropped", CB_GETDROPPEDSTATE, 0, nullptr, FALSE}),
    [](const ::testing::TestParamInfo<MessageCase>& info) {
        // GoogleTest allows only letters, digits and underscores in test names, so "insert beyond
        // end" becomes "insert_beyond_end". Two case names that differ only in punctuation would
        // collide.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST_F(ComboFixture, SortedInsertionIsCaseBlindAndInsertStringKeepsItsPlace)
{
    Create(CBS_DROPDOWNLIST | CBS_SORT);
    Fill({L"beta", L"Alpha", L"gamma", L"alpha", L"Beta"});
    // Texts equal but for case keep the order they were added in: "alpha" goes behind "Alpha", and
    // "Beta" behind "beta".
    EXPECT_EQ(Items(), (std::vector<std::wstring>{L"Alpha", L"alpha", L"beta", L"Beta", L"gamma"}));
    // InsertString puts the item at the given index even in a sorted list, so "zulu" stays in
    // front.
    EXPECT_EQ(combo.InsertString(0, L"zulu"), 0);
    EXPECT_EQ(Items().front(), L"zulu");
}

TEST_F(ComboFixture, MembersCalledFromAWorkerRunOnTheWindowThread)
{
    Create(CBS_DROPDOWNLIST | CBS_SORT);
    // Atomic because the worker sets it while the test thread polls it. The plain ints are read
    // only after the join.
    std::atomic<bool> done{false};
    int added = -1;
    int selected = -1;
    std::thread worker([&] {
        combo.AddString(L"b");
        added = combo.AddString(L"a");
        combo.SetCurSel(1);
        selected = combo.GetCurSel();
        done = true;
    });
    // The loop must run while the worker calls the combo, since the calls are carried out on this
    // thread. Joining first would block the thread the worker is waiting for.
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return done.load(); }));
    worker.join();
    // "a" sorts before "b" and gets index 0, which moves "b" to 1, the item selected next.
    EXPECT_EQ(added, 0);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(Text(), L"b");
    EXPECT_EQ(parent.Count(CBN_SELCHANGE), 0);
}

TEST_F(ComboFixture, ItemDataFollowsItsItem)
{
    Create(CBS_DROPDOWNLIST | CBS_SORT);
    Fill({L"b", L"c"});
    combo.SetItemData(0, 11);
    combo.SetItemData(1, 12);
    int value = 5;
    // "a" is sorted in at 0 and pushes "b" and "c" to 1 and 2; their data 11 and 12 must move with
    // them.
    const int a = combo.AddString(L"a");
    combo.SetItemDataPtr(a, &value);
    EXPECT_EQ(combo.GetItemData(1), 11U);
    EXPECT_EQ(combo.GetItemData(2), 12U);
    EXPECT_EQ(combo.GetItemDataPtr(0), &value);
}

TEST_F(ComboFixture, SelectionFollowsInsertionsAndDeletions)
{
    Create(CBS_DROPDOWNLIST);
    Fill({L"a", L"b", L"c"});
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    combo.SetCurSel(1);
    // The selection belongs to the item, not to the index: "b" goes from 1 to 2 when an item is
    // put before it, and back to 1 when that item is deleted.
    combo.InsertString(0, L"first");
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(Text(), L"b");
    combo.DeleteString(0);
    EXPECT_EQ(combo.GetCurSel(), 1);
    // Deleting the selected item itself selects no neighbour; the combo is left with no selection
    // and an empty text.
    combo.DeleteString(1);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(Text(), L"");
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
}

TEST_F(ComboFixture, ProgrammaticSelectionSendsNothingButTheUsersDoes)
{
    Create(CBS_DROPDOWNLIST);
    Fill({L"a", L"b", L"c"});
    combo.SetCurSel(1);
    combo.SelectString(-1, L"c");
    combo.SetCurSel(-1);
    // A drop-down list has no free text, so setting the window text selects the matching item,
    // here index 0.
    combo.SetWindowText(L"a");
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_TRUE(parent.codes.empty());

    QComboBox* widget = combo.Combo();
    widget->setFocus();
    QApplication::processEvents();
    // Taking the focus sends codes of its own; they are dropped so that only those of the key
    // press are counted.
    parent.codes.clear();
    QTest::keyClick(widget, Qt::Key_Down);
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(parent.Count(CBN_SELCHANGE), 1);
    EXPECT_EQ(parent.senders.back(), reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
}

TEST_F(ComboFixture, PickingFromTheOpenListNotifiesInOrder)
{
    Create(CBS_DROPDOWNLIST);
    Fill({L"a", L"b", L"c"});
    // Opening from the program still sends CBN_DROPDOWN, unlike selecting from the program, which
    // is silent.
    combo.ShowDropDown(TRUE);
    ASSERT_TRUE(combo.GetDroppedState());
    EXPECT_EQ(parent.codes, (std::vector<WORD>{CBN_DROPDOWN}));
    QAbstractItemView* view = combo.ListView();
    // The view has to be on screen before its item rectangles can be clicked.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return view->isVisible(); }));
    QTest::qWait(300); // the list ignores a release right after it opened
    const QRect item = view->visualRect(view->model()->index(2, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    // CBN_CLOSEUP is the last code of the sequence, so once it has come the whole order can be
    // compared.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return parent.Count(CBN_CLOSEUP) == 1; }));
    EXPECT_EQ(parent.codes, (std::vector<WORD>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_FALSE(combo.GetDroppedState());
}

TEST_F(ComboFixture, ClosingWithoutPickCancels)
{
    Create(CBS_DROPDOWNLIST);
    Fill({L"a", L"b"});
    combo.ShowDropDown(TRUE);
    // Closing with nothing picked reports a cancel before the close-up, and no selection change.
    combo.ShowDropDown(FALSE);
    EXPECT_EQ(parent.codes, (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

TEST_F(ComboFixture, EditPartTypingAndSelection)
{
    Create(CBS_DROPDOWN);
    Fill({L"one", L"two"});
    QLineEdit* edit = combo.EditPart();
    ASSERT_NE(edit, nullptr);
    // Text set by the program sends no edit codes; only the typed "d" further down does.
    combo.SetWindowText(L"abc");
    EXPECT_EQ(Text(), L"abc");
    EXPECT_TRUE(parent.codes.empty());
    combo.Combo()->setFocus();
    QApplication::processEvents();
    parent.codes.clear();
    // Typing into the focused combo reaches its edit part.
    QTest::keyClicks(combo.Combo(), "d");
    EXPECT_EQ(Text(), L"abcd");
    EXPECT_EQ(parent.codes, (std::vector<WORD>{CBN_EDITUPDATE, CBN_EDITCHANGE}));

    EXPECT_TRUE(combo.SetEditSel(1, 3));
    // The answer packs the start into the low word and the end into the high word, so characters 1
    // to 3 give 1 | (3 << 16).
    EXPECT_EQ(combo.GetEditSel(), static_cast<DWORD>(1 | (3 << 16)));
    // An end of -1 means the end of the text, which is 4 for "abcd".
    EXPECT_TRUE(combo.SetEditSel(2, -1));
    EXPECT_EQ(combo.GetEditSel(), static_cast<DWORD>(2 | (4 << 16)));

    combo.SetCurSel(1);
    EXPECT_EQ(Text(), L"two");
    // The limit counts the whole text: "two" already takes 3 of the 5 characters, so of "xyz" only
    // "xy" gets in.
    combo.LimitText(5);
    // Typing goes in at the cursor, so it is set behind "two" first.
    edit->setCursorPosition(3);
    parent.codes.clear();
    QTest::keyClicks(edit, "xyz");
    EXPECT_EQ(Text(), L"twoxy");
    // An edit leaves no item selected, and selects none by itself.
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(edit->cursorPosition(), 5);
    EXPECT_EQ(std::count(parent.codes.begin(), parent.codes.end(), static_cast<WORD>(CBN_SELCHANGE)), 0);
}

TEST_F(ComboFixture, DropDownListHasNoEditPart)
{
    Create(CBS_DROPDOWNLIST);
    COMBOBOXINFO info;
    ASSERT_TRUE(combo.GetComboBoxInfo(&info));
    // With no edit part there is no item window to name, and GetEditCtrl answers null in the same
    // way.
    EXPECT_EQ(info.hwndItem, nullptr);
    EXPECT_EQ(combo.GetEditCtrl(), nullptr);
}

TEST_F(ComboFixture, FocusNotifications)
{
    Create(CBS_DROPDOWNLIST);
    CWnd other;
    ASSERT_TRUE(other.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 250, 50, 270}, &parent, 2));
    // A plain widget accepts no focus by default; without this policy the combo would keep the
    // focus and send no CBN_KILLFOCUS.
    other.GetWidget()->setFocusPolicy(Qt::StrongFocus);
    // Qt delivers focus changes to widgets of the active window, so the parent is activated first.
    parent.GetWidget()->activateWindow();
    combo.Combo()->setFocus();
    QApplication::processEvents();
    other.GetWidget()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(parent.Count(CBN_SETFOCUS), 1);
    EXPECT_EQ(parent.Count(CBN_KILLFOCUS), 1);
}

TEST_F(ComboFixture, SimpleComboShowsItsListAndTellsDoubleClicks)
{
    Create(CBS_SIMPLE);
    Fill({L"a", L"b"});
    QAbstractItemView* view = combo.ListView();
    ASSERT_NE(view, nullptr);
    // A simple combo has its list always open, so the view can be clicked without ShowDropDown.
    EXPECT_TRUE(view->isVisible());
    const QRect item = view->visualRect(view->model()->index(1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(Text(), L"b");
    // Item 1 is already selected, so the double click adds CBN_DBLCLK but no second CBN_SELCHANGE.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(parent.Count(CBN_SELCHANGE), 1);
    EXPECT_EQ(parent.Count(CBN_DBLCLK), 1);
}

TEST_F(ComboFixture, ComboBoxInfoAndSizes)
{
    Create(CBS_DROPDOWN);
    COMBOBOXINFO info;
    ASSERT_TRUE(combo.GetComboBoxInfo(&info));
    EXPECT_EQ(info.hwndCombo, combo.GetSafeHwnd());
    ASSERT_NE(info.hwndItem, nullptr);
    // Looks up the window object already tied to the handle and makes none, so it must be the very
    // object GetEditCtrl returns.
    CWnd* edit = CWnd::FromHandlePermanent(info.hwndItem);
    ASSERT_EQ(edit, combo.GetEditCtrl());
    EXPECT_EQ(edit->GetParent(), &combo);
    EXPECT_EQ(edit->GetDlgCtrlID(), static_cast<int>(CComboBox::kEditPartId));
    EXPECT_EQ(edit->GetWindowClassName(), L"Edit");
    EXPECT_EQ(combo.EditPart(), combo.Combo()->lineEdit());
    EXPECT_LT(info.rcItem.left, info.rcButton.left);
    RECT rect;
    combo.GetClientRect(&rect);
    // The combo was created 190 high, but that height includes the dropped list; the client area
    // covers the selection field alone.
    EXPECT_LT(rect.bottom, 190) << "the control is as high as its selection field";
    EXPECT_EQ(combo.SetDroppedWidth(400), 400);
    EXPECT_EQ(combo.GetDroppedWidth(), 400);
    // The dropped list is never narrower than the control: 10 is raised to the combo's width of
    // 200.
    EXPECT_EQ(combo.SetDroppedWidth(10), 200);
    // Index -1 stands for the selection field, not for an item in the list.
    EXPECT_EQ(combo.SetItemHeight(-1, 30), CB_OKAY);
    EXPECT_EQ(combo.GetItemHeight(-1), 30);
    EXPECT_TRUE(combo.SetCueBanner(L"type here"));
    EXPECT_EQ(combo.EditPart()->placeholderText(), QString("type here"));
}

TEST_F(ComboFixture, DataExchangeOfIndexAndText)
{
    Create(CBS_DROPDOWN);
    Fill({L"red", L"green", L"greenish"});
    int index = 2;
    // FALSE copies from the variables to the controls, TRUE from the controls to the variables.
    // The controls are found by their id under the parent.
    CDataExchange load(&parent, FALSE);
    DDX_CBIndex(&load, IDC_COMBO, index);
    EXPECT_EQ(combo.GetCurSel(), 2);
    std::wstring text = L"GREEN";
    // The exact search ignores case but matches the whole text, so "GREEN" finds "green" at 1 and
    // not "greenish".
    DDX_CBStringExact(&load, IDC_COMBO, text);
    EXPECT_EQ(combo.GetCurSel(), 1);
    text = L"blue";
    // No item starts with "blue", so the text goes into the edit part instead.
    DDX_CBString(&load, IDC_COMBO, text);
    EXPECT_EQ(Text(), L"blue");
    EXPECT_TRUE(parent.codes.empty());

    combo.SetCurSel(0);
    CDataExchange save(&parent, TRUE);
    DDX_CBIndex(&save, IDC_COMBO, index);
    DDX_CBString(&save, IDC_COMBO, text);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(text, L"red");
}

TEST(ComboClassNames, KindsNameTheirClassWhenMadeWithoutOne)
{
    CWnd parent;
    CComboBox combo;
    CComboBoxEx extended;
    // Created without WS_VISIBLE; the class names can be read without showing anything.
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", 0, RECT{0, 0, 300, 300}, nullptr, 0));
    ASSERT_TRUE(combo.Create(nullptr, nullptr, CBS_DROPDOWNLIST, RECT{0, 0, 100, 100}, &parent, 1));
    ASSERT_TRUE(extended.Create(nullptr, nullptr, CBS_DROPDOWNLIST, RECT{0, 0, 100, 100}, &parent, 2));
    EXPECT_EQ(combo.GetWindowClassName(), L"ComboBox");
    EXPECT_EQ(extended.GetWindowClassName(), L"ComboBoxEx32");
}

TEST(ComboBoxCS, CaseSensitiveModeTellsEntriesApartButSortsCaseBlind)
{
    CNotifyParent parent;
    CComboBoxCS combo;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_VISIBLE, RECT{0, 0, 300, 300}, nullptr, 0));
    ASSERT_TRUE(combo.Create(L"ComboBox", nullptr, CBS_DROPDOWNLIST | CBS_SORT | WS_VISIBLE, RECT{0, 0, 200, 200},
                             &parent, IDC_COMBO));
    EXPECT_FALSE(combo.IsCaseSensitive());
    combo.AddString(L"beta");
    combo.AddString(L"Alpha");
    combo.AddString(L"alpha");
    // Sorting gives Alpha, alpha, beta. Ignoring case, the first match for "alpha" is index 0;
    // after SetCaseSensitive it is index 1.
    EXPECT_EQ(combo.FindStringExact(-1, L"alpha"), 0);
    combo.SetCaseSensitive();
    EXPECT_EQ(combo.FindStringExact(-1, L"alpha"), 1);
    EXPECT_EQ(combo.FindStringExact(-1, L"ALPHA"), CB_ERR);
    EXPECT_EQ(combo.FindString(-1, L"al"), 1);
    EXPECT_EQ(combo.SelectString(-1, L"Al"), 0);
    // "beta" doesn't match "B" once case counts, and the failed search leaves the selection at 0.
    EXPECT_EQ(combo.SelectString(-1, L"B"), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), 0);
    combo.SetWindowText(L"alpha");
    EXPECT_EQ(combo.GetCurSel(), 1);
    // Still ordered without regard to case, "ALPHA" goes behind the two equal entries and before
    // "beta", at index 2.
    EXPECT_EQ(combo.AddString(L"ALPHA"), 2) << "sorting stays case-blind";
    EXPECT_TRUE(parent.codes.empty());
}

// Draws nothing but records what it was asked to draw and measure.
class COwnerDrawn : public CComboBox
{
public:
    struct Drawn
    {
        UINT itemID;
        UINT state;
        ULONG_PTR data;
        // Noted during the call, because the device context is there for that one drawing and
        // can't be checked afterwards.
        bool hasDC;
    };
    std::vector<Drawn> drawn;
    std::vector<UINT> measured;
    std::vector<ULONG_PTR> deleted;
    int compares = 0;

    void DrawItem(LPDRAWITEMSTRUCT draw) override
    {
        EXPECT_EQ(draw->CtlType, ODT_COMBOBOX);
        EXPECT_EQ(draw->hwndItem, GetSafeHwnd());
        drawn.push_back(
            {draw->itemID, draw->itemState, draw->itemData, CDC::FromHandle(draw->hDC)->Painter() != nullptr});
    }
    void MeasureItem(LPMEASUREITEMSTRUCT measure) override
    {
        // An itemID of -1 asks for the height of the selection field, which is 20. Items get 10
        // plus a tenth of their data, so 30 gives 13 and each row's height can be traced to its
        // item.
        measured.push_back(measure->itemID);
        measure->itemHeight =
            measure->itemID == static_cast<UINT>(-1) ? 20 : 10 + static_cast<UINT>(measure->itemData / 10);
    }
    // Orders by item data, since these items have no text to compare.
    int CompareItem(LPCOMPAREITEMSTRUCT compare) override
    {
        ++compares;
        return compare->itemData1 < compare->itemData2 ? -1 : compare->itemData1 > compare->itemData2 ? 1 : 0;
    }
    // Called for each item that leaves the list, so its data can be released; here it is only
    // noted.
    void DeleteItem(LPDELETEITEMSTRUCT item) override { deleted.push_back(item->itemData); }
};

TEST(ComboOwnerDraw, DataItemsSortByCompareItemAndReachDrawItem)
{
    CNotifyParent parent;
    COwnerDrawn combo;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_VISIBLE, RECT{0, 0, 300, 300}, nullptr, 0));
    ASSERT_TRUE(combo.Create(L"ComboBox", nullptr,
                             CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_SORT | WS_VISIBLE | WS_CHILD,
                             RECT{10, 10, 210, 200}, &parent, IDC_COMBO));
    // Creation measures the selection field alone, as the list has no items yet.
    EXPECT_EQ(combo.measured, (std::vector<UINT>{static_cast<UINT>(-1)}));
    // Without CBS_HASSTRINGS an owner-drawn combo stores the pointer argument itself as item data,
    // so the small numbers are never read as addresses.
    combo.AddString(reinterpret_cast<LPCWSTR>(30));
    combo.AddString(reinterpret_cast<LPCWSTR>(10));
    combo.AddString(reinterpret_cast<LPCWSTR>(20));
    EXPECT_GT(combo.compares, 0);
    EXPECT_EQ(combo.GetItemData(0), 10U);
    EXPECT_EQ(combo.GetItemData(1), 20U);
    EXPECT_EQ(combo.GetItemData(2), 30U);
    // The search also goes through CompareItem, so it finds the item by its data and not by a
    // text.
    EXPECT_EQ(combo.FindStringExact(-1, reinterpret_cast<LPCWSTR>(20)), 1);
    EXPECT_EQ(combo.GetItemHeight(-1), 20);
    // Each item is measured where it is put.
    EXPECT_EQ(combo.measured.size(), 4U);

    combo.SetCurSel(1);
    // grab paints the widget at once, so DrawItem has run before the next line without waiting for
    // a paint event.
    combo.GetWidget()->grab();
    ASSERT_FALSE(combo.drawn.empty());
    const COwnerDrawn::Drawn field = combo.drawn.back();
    EXPECT_EQ(field.itemID, 1U);
    // ODS_COMBOBOXEDIT marks drawing in the selection field, as opposed to a row of the list.
    EXPECT_TRUE(field.state & ODS_COMBOBOXEDIT);
    EXPECT_EQ(field.data, 20U);
    EXPECT_TRUE(field.hasDC);

    combo.drawn.clear();
    combo.ShowDropDown(TRUE);
    QAbstractItemView* view = combo.ListView();
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return view->isVisible(); }));
    view->viewport()->grab();
    std::vector<UINT> listed;
    // The field may be painted again while the list is open, so its entries are left out of the
    // rows.
    for (const auto& d : combo.drawn)
        if (!(d.state & ODS_COMBOBOXEDIT))
            listed.push_back(d.itemID);
    EXPECT_NE(std::find(listed.begin(), listed.end(), 2U), listed.end());
    // Row 2 holds 30 and is 10 + 3 = 13 high; row 0 holds 10 and is 11 high.
    EXPECT_EQ(view->visualRect(view->model()->index(2, 0)).height(), 13);
    EXPECT_EQ(combo.GetItemHeight(0), 11);
    combo.ShowDropDown(FALSE);

    combo.DeleteString(0);
    EXPECT_EQ(combo.deleted, (std::vector<ULONG_PTR>{10}));
    // Destroying the window deletes the remaining items too, in list order, so 20 and 30 join the
    // 10 deleted before.
    combo.DestroyWindow();
    EXPECT_EQ(combo.deleted, (std::vector<ULONG_PTR>{10, 20, 30}));
}

TEST(ComboBoxEx, ItemsKeepImagesIndentAndData)
{
    CNotifyParent parent;
    CComboBoxEx combo;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_VISIBLE, RECT{0, 0, 300, 300}, nullptr, 0));
    ASSERT_TRUE(combo.Create(L"ComboBoxEx32", nullptr, CBS_DROPDOWNLIST | WS_VISIBLE | WS_CHILD, RECT{0, 0, 200, 200},
                             &parent, IDC_COMBO));
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 2, 0));
    images.Add(RGB(255, 0, 0));
    images.Add(RGB(0, 0, 255));
    // The answer is the image list set before, which is none on the first call.
    EXPECT_EQ(combo.SetImageList(&images), nullptr);

    wchar_t first[] = L"first";
    wchar_t second[] = L"second";
    COMBOBOXEXITEM item;
    // Only the fields named in the mask are read on insertion or written on a read.
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT | CBEIF_LPARAM;
    item.iItem = -1;
    item.pszText = second;
    item.iImage = 0;
    item.iSelectedImage = 1;
    item.iIndent = 2;
    item.lParam = 77;
    // An iItem of -1 appends. The next insertion at 0 then moves this item to index 1, where it is
    // read back.
    EXPECT_EQ(combo.InsertItem(&item), 0);
    item.iItem = 0;
    item.pszText = first;
    item.iIndent = 0;
    item.lParam = 66;
    EXPECT_EQ(combo.InsertItem(&item), 0);
    item.iItem = 5;
    // Index 5 lies beyond the two items present, so nothing is inserted.
    EXPECT_EQ(combo.InsertItem(&item), -1);

    wchar_t buffer[4];
    COMBOBOXEXITEM read;
    read.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT | CBEIF_LPARAM;
    read.iItem = 1;
    read.pszText = buffer;
    // Room for 4 characters includes the terminating zero, so "second" is cut to "sec".
    read.cchTextMax = 4;
    ASSERT_TRUE(combo.GetItem(&read));
    EXPECT_EQ(std::wstring(buffer), L"sec");
    EXPECT_EQ(read.iImage, 0);
    EXPECT_EQ(read.iSelectedImage, 1);
    EXPECT_EQ(read.iIndent, 2);
    EXPECT_EQ(read.lParam, 77);
    EXPECT_EQ(combo.GetItemData(1), 77U);
    EXPECT_EQ(combo.Combo()->itemIcon(1).isNull(), false);

    COMBOBOXEXITEM change;
    // With the image alone in the mask, the item's indent must survive the change; it is read
    // again after the deletion.
    change.mask = CBEIF_IMAGE;
    change.iItem = 1;
    change.iImage = 1;
    EXPECT_TRUE(combo.SetItem(&change));
    change.iItem = 9;
    EXPECT_FALSE(combo.SetItem(&change));
    read.mask = CBEIF_IMAGE;
    combo.GetItem(&read);
    EXPECT_EQ(read.iImage, 1);

    // The answer is the number of items left. The former item 1 moves to index 0 and keeps its
    // indent of 2.
    EXPECT_EQ(combo.DeleteItem(0), 1);
    read.iItem = 0;
    read.mask = CBEIF_INDENT;
    ASSERT_TRUE(combo.GetItem(&read));
    EXPECT_EQ(read.iIndent, 2);
    EXPECT_EQ(combo.DeleteItem(3), CB_ERR);
    // Answers the list that was set and takes it off the combo; images is declared after combo and
    // so is destroyed first.
    EXPECT_EQ(combo.SetImageList(nullptr), &images);
}

} // namespace
