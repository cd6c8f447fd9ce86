/*
 * Drives a real search and replace dialog with window messages and simulated Qt input, then checks
 * its controls and what it reports. The fixture creates an owner window first, and Open() builds
 * the dialog over it from a map of places and a map of modes. Dialog, owner and tests share one
 * STextSearchParameters object: the dialog writes each change into it, the tests read it back, and
 * the owner copies its search text whenever a notification arrives. A typical test sets
 * parameters, opens the dialog, acts on a control and compares the button states, the parameters
 * or the list of notifications.
 */
#include "gui/tools/textsearch/DlgTextSearchReplace.h"

#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/FrameDefs.h"
#include "gui/platform/ui/ListViewDefs.h"

#include <QCheckBox>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Dlg = CDlgTextSearchReplace;

// Handed to the dialog's constructor and received again as NMHDR::code. They must differ from each
// other, or Codes() could not tell the actions apart.
constexpr UINT kNext = 901;
constexpr UINT kPrev = 902;
constexpr UINT kReplace = 903;
constexpr UINT kReplaceAll = 904;

// The owner: records each notification with the search text it could read then.
class COwner : public CWnd
{
public:
    struct SHeard
    {
        UINT code;
        // A copy taken during the notification, because the tests change the shared parameters
        // again between two actions.
        std::wstring text;
        HWND from;
        UINT_PTR id;
    };
    std::vector<SHeard> heard;
    // Not owned. While it is null, a notification is recorded with an empty text.
    STextSearchParameters* parameters = nullptr;

    std::vector<UINT> Codes() const
    {
        std::vector<UINT> codes;
        for (const SHeard& h : heard)
            codes.push_back(h.code);
        return codes;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A WM_NOTIFY without a header has nothing to record and goes to the base class like every
        // other message.
        if (message == WM_NOTIFY && lParam) {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            heard.push_back(
                {header->code, parameters ? parameters->m_strSearchText : L"", header->hwndFrom, header->idFrom});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class TextSearchReplaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(owner.CreateEx(0, L"Owner", L"Owner", WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
        // The owner reads the very object the dialog writes. In the map below, key 3 carries false
        // and is not listed, so keys 1, 2 and 4 end up at list positions 0, 1 and 2.
        owner.parameters = &parameters;
        where = {{1, {L"All documents", true}},
                 {2, {L"This document", true}},
                 {3, {L"Hidden", false}},
                 {4, {L"Selection", true}}};
        // "Plain" permits everything, "Pattern" only searching and whole words, "Count" nothing.
        // PickMode() addresses them by position: 0 is key 10, 1 is key 20, 2 is key 30.
        modes = {{10, {L"Plain", true, true, true, true, true}},
                 {20, {L"Pattern", true, false, false, true, false}},
                 {30, {L"Count", false, false, false, false, false}}};
    }
    void TearDown() override
    {
        // The dialog goes before the owner window, since it was built with pointers to the owner
        // and the parameters.
        dlg.reset();
        owner.DestroyWindow();
    }
    // May be called again within a test: the new dialog is constructed before the assignment
    // destroys the previous one, so both exist for a moment. Parameters that the dialog should
    // show at the start must be set before the call.
    void Open(std::uint32_t initialWhere = 2, std::uint32_t initialMode = 10, bool searchOnly = false)
    {
        dlg = std::make_unique<Dlg>(&parameters, searchOnly, where, initialWhere, modes, initialMode, kNext, kPrev,
                                    kReplace, kReplaceAll, &owner);
        ASSERT_NE(dlg->GetSafeHwnd(), nullptr);
    }
    CWnd& Item(int id) const { return *dlg->GetDlgItem(id); }
    // The cast is unchecked, so the id has to name a combo box; Check() needs a check box in the
    // same way.
    CComboBox& Combo(int id) const { return static_cast<CComboBox&>(Item(id)); }
    CCheckButton& Check(int id) const { return static_cast<CCheckButton&>(Item(id)); }
    bool Enabled(int id) const { return Item(id).IsWindowEnabled() != FALSE; }
    // The enabled states of "Search next", "Replace" and "Replace all".
    std::string Buttons() const
    {
        // One digit per button in the order of the loop: "100" means that only "Search next" is
        // enabled.
        std::string out;
        for (int id : {Dlg::IDC_PB_SEARCH_NEXT, Dlg::IDC_PB_REPLACE, Dlg::IDC_PB_REPLACE_ALL})
            out += Enabled(id) ? '1' : '0';
        return out;
    }
    // Sends key events to the Qt widget inside the box, so the dialog learns of the text by the
    // same route as from a user.
    void Type(const char* text)
    {
        CComboBox& box = Combo(Dlg::IDC_CB_SEARCH_TEXT);
        ASSERT_NE(box.GetEditCtrl(), nullptr);
        QTest::keyClicks(box.GetEditCtrl()->GetWidget(), text);
    }
    // Finds the entry by its key in the item data, not by position. A key that is not listed
    // leaves the selection alone, yet the message is still sent.
    void PickWhere(std::uint32_t key)
    {
        CComboBox& box = Combo(Dlg::IDC_CB_SEARCH_WHERE);
        for (int i = 0; i < box.GetCount(); ++i)
            if (box.GetItemData(i) == key)
                box.SetCurSel(i);
        // By Windows convention, SetCurSel() does not notify the parent, so the selection change
        // is reported by hand.
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::IDC_CB_SEARCH_WHERE, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(box.GetSafeHwnd()));
    }
    void PickMode(int index)
    {
        CComboBox& box = Combo(Dlg::IDC_CB_SEARCH_MODE);
        box.SetCurSel(index);
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::IDC_CB_SEARCH_MODE, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(box.GetSafeHwnd()));
    }
    // A real mouse click, so the control changes its own state and reports it. Click() below sends
    // just the command and does not pass through the button, so it proves nothing about whether
    // the button is enabled; Buttons() does that.
    void Toggle(int id) { QTest::mouseClick(Check(id).CheckBox(), Qt::LeftButton); }
    void Click(int id) { dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(Item(id).m_hWnd)); }
    // Hands the key straight to the dialog as if it were meant for the search box. TRUE means the
    // dialog used it up. The message carries no modifier, so Shift combinations need real key
    // events.
    BOOL Key(WPARAM key)
    {
        MSG msg{};
        msg.hwnd = Item(Dlg::IDC_CB_SEARCH_TEXT).m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        return dlg->PreTranslateMessage(&msg);
    }
    std::vector<std::wstring> Items(int id) const
    {
        std::vector<std::wstring> items;
        CComboBox& box = Combo(id);
        for (int i = 0; i < box.GetCount(); ++i) {
            std::wstring text;
            box.GetLBText(i, text);
            items.push_back(text);
        }
        return items;
    }

    COwner owner;
    STextSearchParameters parameters;
    TextSearchWhereMap where;
    TextSearchModeMap modes;
    // Declared after the objects it is built from, so it is also destroyed before them.
    std::unique_ptr<Dlg> dlg;
};

TEST_F(TextSearchReplaceTest, OpensWithTheParametersAndOnlyTheListedPlaces)
{
    parameters.m_strSearchText = L"needle";
    parameters.m_strReplaceText = L"thread";
    parameters.m_bMatchCase = true;
    parameters.m_bSearchUp = true;
    Open();
    EXPECT_TRUE(dlg->IsWindowVisible());
    std::wstring title;
    dlg->GetWindowText(title);
    EXPECT_EQ(title, L"Replace");
    EXPECT_EQ(Items(Dlg::IDC_CB_SEARCH_WHERE),
              (std::vector<std::wstring>{L"All documents", L"This document", L"Selection"}));
    EXPECT_EQ(Items(Dlg::IDC_CB_SEARCH_MODE), (std::vector<std::wstring>{L"Plain", L"Pattern", L"Count"}));
    // Position 1 holds key 2, the initial place given by Open().
    EXPECT_EQ(Combo(Dlg::IDC_CB_SEARCH_WHERE).GetCurSel(), 1);
    EXPECT_EQ(parameters.m_nWhere, 2u);
    EXPECT_EQ(parameters.m_nMode, 10u);
    EXPECT_EQ(Check(Dlg::IDC_CB_DO_MATCH_CASE).GetCheck(), BST_CHECKED);
    EXPECT_EQ(Check(Dlg::IDC_CB_DO_SEARCH_UP).GetCheck(), BST_CHECKED);
    EXPECT_EQ(Check(Dlg::IDC_CB_DO_MATCH_WORD).GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(Buttons(), "111");
    EXPECT_EQ(dlg->GetDefID(), static_cast<DWORD>(Dlg::IDC_PB_SEARCH_NEXT));
    std::wstring replace;
    Item(Dlg::IDC_CB_REPLACE_TEXT).GetWindowText(replace);
    EXPECT_EQ(replace, L"thread");
    // Filling the controls while opening must not have overwritten the parameter they were filled
    // from.
    EXPECT_EQ(parameters.m_strReplaceText, L"thread");
}

TEST_F(TextSearchReplaceTest, TheInitialPlaceSelectsItsEntryOrTheFirst)
{
    struct Case
    {
        std::uint32_t initial;
        int selected;
        std::uint32_t key;
    };
    // Key 4 is found at position 2, because the unlisted key 3 takes up no position. Key 3 itself
    // and the unknown 77 both fall back to position 0, and the parameter then holds that entry's
    // key 1 instead of the requested one.
    for (const Case& c : std::vector<Case>{{4, 2, 4}, {2, 1, 2}, {3, 0, 1}, {77, 0, 1}}) {
        SCOPED_TRACE(c.initial);
        Open(c.initial);
        EXPECT_EQ(Combo(Dlg::IDC_CB_SEARCH_WHERE).GetCurSel(), c.selected);
        EXPECT_EQ(parameters.m_nWhere, c.key);
    }
}

TEST_F(TextSearchReplaceTest, TheActionsFollowTextPlaceAndMode)
{
    Open();
    EXPECT_EQ(Buttons(), "000");
    // With no text to search for there is no default button either.
    EXPECT_EQ(dlg->GetDefID(), 0u);
    Type("abc");
    EXPECT_EQ(parameters.m_strSearchText, L"abc");
    EXPECT_EQ(Buttons(), "111");
    EXPECT_EQ(dlg->GetDefID(), static_cast<DWORD>(Dlg::IDC_PB_SEARCH_NEXT));
    // The place with key 1 leaves "Replace all" only.
    PickWhere(1);
    EXPECT_EQ(parameters.m_nWhere, 1u);
    EXPECT_EQ(Buttons(), "001");
    PickWhere(4);
    EXPECT_EQ(Buttons(), "111");
    PickMode(1);
    EXPECT_EQ(Buttons(), "100");
    PickMode(2);
    EXPECT_EQ(Buttons(), "000");
    PickMode(0);
    EXPECT_EQ(Buttons(), "111");
    // Emptied, nothing is left to do; choosing a place does not change that.
    dlg->AddSearchText(L"");
    EXPECT_EQ(Buttons(), "000");
    EXPECT_EQ(dlg->GetDefID(), 0u);
    PickWhere(2);
    EXPECT_EQ(Buttons(), "000");
}

TEST_F(TextSearchReplaceTest, AModeThatForbidsACheckBoxKeepsItsStateForLater)
{
    parameters.m_bMatchCase = true;
    Open();
    // Switched on after opening, so the remembered state has to include the user's changes and not
    // just the initial parameters.
    Toggle(Dlg::IDC_CB_DO_SEARCH_UP);
    EXPECT_TRUE(parameters.m_bSearchUp);
    PickMode(1); // allows whole word only
    EXPECT_FALSE(Enabled(Dlg::IDC_CB_DO_MATCH_CASE));
    EXPECT_EQ(Check(Dlg::IDC_CB_DO_MATCH_CASE).GetCheck(), BST_UNCHECKED);
    // The option is cleared in the parameters too, so a search in this mode does not see a setting
    // that the mode forbids.
    EXPECT_FALSE(parameters.m_bMatchCase);
    EXPECT_FALSE(parameters.m_bSearchUp);
    EXPECT_TRUE(Enabled(Dlg::IDC_CB_DO_MATCH_WORD));
    EXPECT_EQ(parameters.m_nMode, 20u);
    // A second mode that forbids them too must not forget the states.
    PickMode(2);
    PickMode(0);
    EXPECT_TRUE(Enabled(Dlg::IDC_CB_DO_MATCH_CASE));
    EXPECT_EQ(Check(Dlg::IDC_CB_DO_MATCH_CASE).GetCheck(), BST_CHECKED);
    EXPECT_EQ(Check(Dlg::IDC_CB_DO_SEARCH_UP).GetCheck(), BST_CHECKED);
    EXPECT_TRUE(parameters.m_bMatchCase);
    EXPECT_TRUE(parameters.m_bSearchUp);
}

TEST_F(TextSearchReplaceTest, ActionsNotifyTheOwnerAndKeepRecentTexts)
{
    Open();
    struct Case
    {
        const wchar_t* search;
        int button;
        UINT code;
        std::vector<std::wstring> recent;
    };
    // The cases build on each other and must stay in this order. "ALPHA" matches "alpha" without
    // regard to case, so the list keeps one entry in its first spelling; "beta" and "gamma" are
    // then put on top.
    const std::vector<Case> cases = {
        {L"alpha", Dlg::IDC_PB_SEARCH_NEXT, kNext, {L"alpha"}},
        {L"ALPHA", Dlg::IDC_PB_SEARCH_NEXT, kNext, {L"alpha"}},
        {L"beta", Dlg::IDC_PB_REPLACE, kReplace, {L"beta", L"alpha"}},
        {L"gamma", Dlg::IDC_PB_REPLACE_ALL, kReplaceAll, {L"gamma", L"beta", L"alpha"}},
    };
    parameters.m_strReplaceText = L"x";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code);
        dlg->AddSearchText(c.search);
        Click(c.button);
        ASSERT_FALSE(owner.heard.empty());
        EXPECT_EQ(owner.heard.back().code, c.code);
        // The parameters keep the text exactly as entered, "ALPHA" included, even though the
        // recent list shows "alpha".
        EXPECT_EQ(owner.heard.back().text, c.search);
        EXPECT_EQ(owner.heard.back().from, dlg->GetSafeHwnd());
        EXPECT_EQ(owner.heard.back().id, 0u);
        EXPECT_EQ(Items(Dlg::IDC_CB_SEARCH_TEXT), c.recent);
    }
    // Two replacing actions with the same text leave one entry.
    EXPECT_EQ(Items(Dlg::IDC_CB_REPLACE_TEXT), (std::vector<std::wstring>{L"x"}));
    EXPECT_EQ(owner.Codes(), (std::vector<UINT>{kNext, kNext, kReplace, kReplaceAll}));
}

TEST_F(TextSearchReplaceTest, PickingARecentTextIsTypingIt)
{
    Open();
    parameters.m_strReplaceText = L"new";
    dlg->AddSearchText(L"old");
    // The action puts both texts into their recent lists; emptying the search text afterwards does
    // not remove its entry.
    Click(Dlg::IDC_PB_REPLACE);
    dlg->AddSearchText(L"");
    ASSERT_EQ(Buttons(), "000");
    struct Case
    {
        int box;
        const wchar_t* want;
        // A pointer to member, so that one loop can check both boxes against their own parameter.
        std::wstring STextSearchParameters::*field;
    };
    for (const Case& c :
         std::vector<Case>{{Dlg::IDC_CB_SEARCH_TEXT, L"old", &STextSearchParameters::m_strSearchText},
                           {Dlg::IDC_CB_REPLACE_TEXT, L"new", &STextSearchParameters::m_strReplaceText}}) {
        SCOPED_TRACE(c.box);
        // Cleared first, so the expected value can only come from the selected entry.
        parameters.*c.field = L"";
        Combo(c.box).SetCurSel(0);
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(c.box, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(c.box).m_hWnd));
        EXPECT_EQ(parameters.*c.field, c.want);
    }
    EXPECT_EQ(Buttons(), "111");
}

TEST_F(TextSearchReplaceTest, KeysOfTheDialog)
{
    Open();
    // Without a text, Enter goes on to the dialog; F3 still notifies.
    EXPECT_FALSE(Key(VK_RETURN));
    EXPECT_TRUE(Key(0x72));
    EXPECT_EQ(owner.Codes(), (std::vector<UINT>{kNext}));
    dlg->AddSearchText(L"abc");
    // With a text, "Search next" is the default button, and Enter runs it.
    EXPECT_TRUE(Key(VK_RETURN));
    EXPECT_EQ(owner.Codes(), (std::vector<UINT>{kNext, kNext}));
    // Enter on "Close" hides the dialog.
    dlg->GetWidget()->activateWindow();
    // Qt gives keyboard focus only within an active window, and activation may arrive later, so
    // the test waits before it sets the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg->GetWidget()));
    Item(Dlg::IDC_PB_CLOSE).SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), &Item(Dlg::IDC_PB_CLOSE));
    EXPECT_TRUE(Key(VK_RETURN));
    EXPECT_FALSE(dlg->IsWindowVisible());
    // Closing adds no notification to the two from before.
    EXPECT_EQ(owner.Codes().size(), 2u);
    dlg->ShowWindow(SW_SHOW);
    // Shift with F3 searches backwards; the key reaches the dialog on its way to the box.
    kez::ui::InstallPreTranslateWalk();
    // Key() carries no modifier, so this goes through Qt as a real key event, which needs the walk
    // installed above.
    QTest::keyClick(Item(Dlg::IDC_CB_SEARCH_TEXT).GetWidget(), Qt::Key_F3, Qt::ShiftModifier);
    ASSERT_EQ(owner.Codes().size(), 3u);
    EXPECT_EQ(owner.Codes().back(), kPrev);
    // Leaves no modifier held for the tests that follow.
    QTest::keyClick(Item(Dlg::IDC_CB_SEARCH_TEXT).GetWidget(), Qt::Key_Shift);
}

TEST_F(TextSearchReplaceTest, SwitchingToSearchOnlyAndBackLeavesEveryControlWhereItWas)
{
    Open();
    const std::vector<int> ids = {1912, 1901, 1911, 1905, 1913, 1909, 1914, 1910,
                                  1903, 1904, 1902, 1900, 1906, 1907, 1908, 1899};
    std::map<int, CRect> before;
    for (int id : ids)
        Item(id).GetWindowRect(&before[id]);
    CRect window;
    dlg->GetWindowRect(&window);
    // The distance between two neighbouring rows is the unit for every shift below, so the test
    // does not depend on font or scaling.
    const int row = before[1914].top - before[1913].top;

    Click(Dlg::IDC_PB_MODE);
    EXPECT_TRUE(dlg->IsSearchOnly());
    std::wstring text;
    dlg->GetWindowText(text);
    EXPECT_EQ(text, L"Search");
    Item(Dlg::IDC_PB_MODE).GetWindowText(text);
    EXPECT_EQ(text, L"> Replace");
    for (int id : {1911, 1905, 1906, 1907})
        EXPECT_FALSE(Item(id).IsWindowVisible()) << id;
    // Maps a control to the number of rows it moves up when the replace row disappears: 1913 moves
    // by one, 1908 by two, and 1900 stays.
    const std::map<int, int> moved = {{1913, 1}, {1909, 1}, {1914, 1}, {1910, 1}, {1899, 1},
                                      {1903, 1}, {1904, 1}, {1902, 1}, {1908, 2}, {1900, 0}};
    for (const auto& [id, rows] : moved) {
        SCOPED_TRACE(id);
        CRect now;
        Item(id).GetWindowRect(&now);
        EXPECT_EQ(now.top, before[id].top - rows * row);
        EXPECT_EQ(now.Height(), before[id].Height());
    }
    CRect smaller;
    dlg->GetWindowRect(&smaller);
    // The window loses just one row, although control 1908 moves by two.
    EXPECT_EQ(smaller.Height(), window.Height() - row);
    EXPECT_EQ(smaller.top, window.top);
    // Asking again for the layout shown changes nothing.
    dlg->SwitchToSearchMode();
    dlg->GetWindowRect(&smaller);
    EXPECT_EQ(smaller.Height(), window.Height() - row);

    Click(Dlg::IDC_PB_MODE);
    EXPECT_FALSE(dlg->IsSearchOnly());
    for (int id : ids) {
        SCOPED_TRACE(id);
        CRect now;
        Item(id).GetWindowRect(&now);
        // Each rectangle must match exactly; a rounding difference in either direction would show
        // here as drift.
        EXPECT_EQ(now, before[id]);
        EXPECT_TRUE(Item(id).IsWindowVisible());
    }
    CRect back;
    dlg->GetWindowRect(&back);
    EXPECT_EQ(back, window);
}

TEST_F(TextSearchReplaceTest, OpenedSearchOnlyHidesTheReplaceRow)
{
    parameters.m_strReplaceText = L"kept";
    Open(2, 10, true);
    EXPECT_TRUE(dlg->IsSearchOnly());
    EXPECT_FALSE(Item(Dlg::IDC_CB_REPLACE_TEXT).IsWindowVisible());
    // Hiding the row must not cost the replace text, which is needed again after switching back.
    EXPECT_EQ(parameters.m_strReplaceText, L"kept");
}

TEST_F(TextSearchReplaceTest, ClosingHidesAndActivatingRefillsThePlaces)
{
    Open(4);
    dlg->AddSearchText(L"abc");
    // Closing only hides: the window handle and the entered text survive, so the same dialog can
    // be shown again.
    dlg->SendMessage(WM_CLOSE);
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_NE(dlg->GetSafeHwnd(), nullptr);
    // The owner changed what is listed; activation shows it and keeps the position.
    dlg->ShowWindow(SW_SHOW);
    dlg->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    // Opened with key 4, which is at position 2; refilling the list must not reset the selection
    // to the first entry.
    EXPECT_EQ(Combo(Dlg::IDC_CB_SEARCH_WHERE).GetCurSel(), 2);
    EXPECT_EQ(dlg->GetDefID(), static_cast<DWORD>(Dlg::IDC_PB_SEARCH_NEXT));
    std::wstring text;
    Item(Dlg::IDC_CB_SEARCH_TEXT).GetWindowText(text);
    EXPECT_EQ(text, L"abc");
}

} // namespace
