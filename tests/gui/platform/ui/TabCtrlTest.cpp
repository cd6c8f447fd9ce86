/*
 * Exercises a tab control through its methods, its TCM_ messages and real mouse clicks on the
 * QTabBar beneath it. The parent records the notifications it gets, together with the selection at
 * that moment, so the tests can tell changes made by the program, which are silent, from those
 * made by the user, which ask first and then report.
 */
#include "gui/platform/ui/TabCtrl.h"
#include "gui/platform/ui/MessageMap.h"

#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SNotice
{
    UINT code;
    UINT_PTR id;
    int selectionInHandler;
};

class CTabParent : public CWnd
{
public:
    std::vector<SNotice> notices;
    CTabCtrl* tabs = nullptr;
    bool veto = false;

    // Answers TRUE, which forbids the change, only to TCN_SELCHANGING and only while veto is set.
    // The -2 stands for a control not yet attached and can't be mistaken for -1, no selection.
    LRESULT OnNotify(WPARAM, LPARAM lParam)
    {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        notices.push_back({hdr->code, hdr->idFrom, tabs ? tabs->GetCurSel() : -2});
        return hdr->code == TCN_SELCHANGING && veto ? TRUE : FALSE;
    }
    std::vector<UINT> Codes() const
    {
        std::vector<UINT> codes;
        for (const SNotice& n : notices)
            codes.push_back(n.code);
        return codes;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTabParent, CWnd)
ON_MESSAGE(WM_NOTIFY, &CTabParent::OnNotify)
END_MESSAGE_MAP()

class TabCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            parent.CreateEx(0, L"Parent", L"Parent", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
        ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, &parent, 1812));
        // Set before the first insertion, so a notice sent by InsertItem would be recorded with a
        // real selection.
        parent.tabs = &tabs;
        for (const wchar_t* text : {L"Files", L"Keywords", L"Users"})
            tabs.InsertItem(tabs.GetItemCount(), text);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.GetWidget()));
    }
    std::wstring TextOf(int item) const
    {
        wchar_t buffer[64] = L"";
        TCITEMW tci;
        tci.mask = TCIF_TEXT;
        tci.pszText = buffer;
        tci.cchTextMax = 64;
        return tabs.GetItem(item, &tci) ? std::wstring(buffer) : L"<none>";
    }
    // Goes through the Qt tab bar like a user's click, so the notifications come, unlike with
    // SetCurSel.
    void ClickTab(int item)
    {
        QTabBar* bar = tabs.TabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(item).center());
    }

    // Declared first and so destroyed last: the control goes before its parent.
    CTabParent parent;
    CTabCtrl tabs;
};

TEST_F(TabCtrlTest, ItemsInsertDeleteAndKeepTheirData)
{
    EXPECT_EQ(tabs.GetItemCount(), 3);
    EXPECT_EQ(tabs.GetCurSel(), 0);
    // Past the end appends; before the selection moves it along.
    EXPECT_EQ(tabs.InsertItem(99, L"Last"), 3);
    EXPECT_EQ(tabs.InsertItem(0, L"First"), 0);
    EXPECT_EQ(tabs.GetCurSel(), 1);
    // A negative index is refused, whereas one past the end was accepted.
    EXPECT_EQ(tabs.InsertItem(-1, L"None"), -1);
    const std::vector<std::wstring> texts = {L"First", L"Files", L"Keywords", L"Users", L"Last"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(TextOf(i), texts[static_cast<std::size_t>(i)]);
        EXPECT_EQ(tabs.TabBar()->tabText(i).toStdWString(), texts[static_cast<std::size_t>(i)]);
    }

    TCITEMW data;
    // Only the members named in the mask take part, so the lParam and the text change together
    // here, while the read below asks for the lParam alone.
    data.mask = TCIF_PARAM | TCIF_TEXT;
    data.lParam = 0x1234;
    data.pszText = const_cast<LPWSTR>(L"Diff");
    ASSERT_TRUE(tabs.SetItem(2, &data));
    TCITEMW read;
    read.mask = TCIF_PARAM;
    ASSERT_TRUE(tabs.GetItem(2, &read));
    EXPECT_EQ(read.lParam, 0x1234);
    EXPECT_EQ(TextOf(2), L"Diff");
    EXPECT_EQ(TextOf(7), L"<none>");

    // A text longer than the buffer is cut and terminated.
    wchar_t small[4] = L"???";
    TCITEMW cut;
    cut.mask = TCIF_TEXT;
    cut.pszText = small;
    cut.cchTextMax = 4;
    ASSERT_TRUE(tabs.GetItem(1, &cut));
    EXPECT_EQ(std::wstring(small), L"Fil");

    // Removes the tab before the selected one, so the selection drops from 1 to 0 and stays on
    // "Files".
    EXPECT_TRUE(tabs.DeleteItem(0));
    EXPECT_FALSE(tabs.DeleteItem(9));
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_EQ(tabs.SendMessage(TCM_GETITEMCOUNT), 4);
    EXPECT_TRUE(tabs.DeleteAllItems());
    EXPECT_EQ(tabs.GetCurSel(), -1);
    EXPECT_TRUE(parent.notices.empty());
}

TEST_F(TabCtrlTest, ProgramSelectionSendsNothing)
{
    // Returns the previous selection, here 0. An index out of range gives -1 and leaves the
    // selection alone.
    EXPECT_EQ(tabs.SetCurSel(2), 0);
    EXPECT_EQ(tabs.GetCurSel(), 2);
    EXPECT_EQ(tabs.TabBar()->currentIndex(), 2);
    EXPECT_EQ(tabs.SetCurSel(5), -1);
    EXPECT_EQ(tabs.GetCurSel(), 2);
    EXPECT_EQ(tabs.SendMessage(TCM_SETCURSEL, 1), 2);
    EXPECT_TRUE(parent.notices.empty());
}

TEST_F(TabCtrlTest, UserSelectionAsksThenTells)
{
    struct Case
    {
        bool veto;
        std::vector<UINT> codes;
        int selection;
    };
    const std::vector<Case> cases = {
        {false, {TCN_SELCHANGING, TCN_SELCHANGE}, 2},
        {true, {TCN_SELCHANGING}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.veto);
        tabs.SetCurSel(0);
        // Drops what the previous case recorded, so notices[0] belongs to this click.
        parent.notices.clear();
        parent.veto = c.veto;
        ClickTab(2);
        EXPECT_EQ(parent.Codes(), c.codes);
        EXPECT_EQ(tabs.GetCurSel(), c.selection);
        EXPECT_EQ(tabs.TabBar()->currentIndex(), c.selection);
        ASSERT_FALSE(parent.notices.empty());
        // Asked while the old tab is still selected; told with the new one.
        EXPECT_EQ(parent.notices[0].selectionInHandler, 0);
        EXPECT_EQ(parent.notices[0].id, 1812u);
        // With a veto there is no second notice to look at.
        if (!c.veto) {
            EXPECT_EQ(parent.notices[1].selectionInHandler, 2);
        }
    }
    // Clicking the selected tab changes nothing.
    parent.notices.clear();
    // The vetoed case left tab 0 selected, so this click asks for no change and the parent isn't
    // even asked.
    ClickTab(0);
    EXPECT_TRUE(parent.notices.empty());
}

TEST_F(TabCtrlTest, AdjustRectGivesTheDisplayAreaBelowTheTabsAndBack)
{
    CRect client;
    tabs.GetClientRect(&client);
    CRect display = client;
    // FALSE turns the control's rectangle into the display area, TRUE goes the other way. The way
    // back has to give exactly the rectangle it started from.
    tabs.AdjustRect(FALSE, &display);
    CRect tab;
    ASSERT_TRUE(tabs.GetItemRect(0, &tab));
    EXPECT_GE(display.top, tab.bottom);
    EXPECT_GT(display.left, client.left);
    EXPECT_LT(display.right, client.right);
    EXPECT_LT(display.bottom, client.bottom);
    CRect back = display;
    tabs.SendMessage(TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&back));
    EXPECT_EQ(back, client);
}

} // namespace
