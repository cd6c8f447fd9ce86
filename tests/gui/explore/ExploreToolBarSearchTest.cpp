/*
 * Tests the quick search toolbar and the search toolbar together with the search history they
 * share. The fixture empties that history, takes the quick search from the explorer and creates
 * the search toolbar itself as a child of the explorer. A fake takes the place of the search form
 * and records the searches, the stops and the texts passed between the toolbars. The tests put
 * text into a combo's window, start the search by Enter, by command or by a direct call, and then
 * compare the fake's records and the history.
 */
#include "ExploreToolBarsTestSupport.h"

#include "gui/controls/CbServerInToolBar.h"
#include "gui/controls/VMFCToolBarComboBoxButtonCS.h"
#include "gui/explore/search/ExploreSearch.h"
#include "gui/explore/search/ExploreToolBarSearch.h"
#include "gui/explore/toolbars/ExploreToolBarQuickSearch.h"
#include "gui/explore/toolbars/MFCToolBarComboBoxButtonWhat.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/shell/FakeExploreSearch.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The history is one object for the whole process, so each test has to begin by emptying it.
class ExploreToolBarSearchTest : public kez::test::explore::ExploreToolBarsFixture
{
protected:
    void SetUp() override
    {
        // The history starts empty, with no last strings.
        kez::explore::GetExploreSearchLru() = CVExploreSearchLru();
        // Comes after the reset, because a toolbar fills its text combo from the history when it
        // loads its buttons; the other order would leave old texts in the list.
        ExploreToolBarsFixture::SetUp();
        quick = Bar<CVExploreToolBarQuickSearch>(IDT_EXPLORE_QUICK_SEARCH);
        ASSERT_NE(quick, nullptr);
        // This toolbar belongs to the fixture and not to the explorer, so TearDown has to destroy
        // it.
        ASSERT_TRUE(search.CreateEx(explore, 0x0810, 0x50002804, CRect(1, 1, 1, 1), IDT_EXPLORE_SEARCH));
        ASSERT_TRUE(search.LoadToolBar(IDR_EXPLORE_SEARCH_TOOLBAR, 0, 0, TRUE));
    }
    void TearDown() override
    {
        // Destroyed before the base class takes down the explorer, which is its parent window. One
        // test has destroyed it already by then, so the call must also work without a window.
        search.DestroyWindow();
        ExploreToolBarsFixture::TearDown();
    }

    // The quick search's server combo holds one server.
    void AddServerEntry(std::uint16_t serverId)
    {
        CCbServerInToolBar* servers = quick->GetServerComboButton();
        ASSERT_NE(servers, nullptr);
        const int index = servers->AddString(L"Studio");
        ASSERT_GE(index, 0);
        // The form is given the id attached to the entry; the text "Studio" is only for show. The
        // entry must also be selected to count as the chosen server.
        ASSERT_NE(servers->SetServerOfItem(index, serverId), -1);
        servers->SetCurSel(index);
    }
    static void Type(CMFCToolBarComboBoxButton* button, const std::wstring& text)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->GetComboBox(), nullptr);
        // Writes to the combo's window and not to the button, as typing does, so the toolbar has
        // to read the text from the window when it starts a search.
        button->GetComboBox()->SetWindowTextW(text.c_str());
    }
    bool IsEnabled(UINT id)
    {
        CCmdUI state;
        state.m_nID = id;
        // TRUE makes a command without a handler count as disabled, so an enabled result proves
        // that a handler answered.
        state.DoUpdate(explore, TRUE);
        return state.m_bEnabled != FALSE;
    }
    // Enter in the combo's edit part as the key walk hands it to the toolbar.
    static BOOL PressEnter(CMFCToolBar& toolBar, CMFCToolBarComboBoxButton* button)
    {
        // A missing button, combo or edit part gives a message with a null window instead of a
        // crash, and the caller's check then fails. TRUE from PreTranslateMessage means that the
        // toolbar has consumed the key.
        CEdit* edit = button && button->GetComboBox() ? button->GetComboBox()->GetEditCtrl() : nullptr;
        MSG msg{};
        msg.hwnd = edit ? edit->GetSafeHwnd() : nullptr;
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_RETURN;
        return toolBar.PreTranslateMessage(&msg);
    }

    // Declared before the search toolbar, so it is destroyed after it and outlives that toolbar's
    // use of the form.
    kez::test::FakeExploreSearch form;
    CVExploreToolBarQuickSearch* quick = nullptr;
    CVExploreToolBarSearch search;
};

TEST_F(ExploreToolBarSearchTest, ALongSearchTextIsQuestionedBeforeTheSearch)
{
    kez::test::MessageBoxResponder boxes;
    struct Case
    {
        std::size_t length;
        int answer;
        bool passes;
        bool asked;
    };
    // The question starts at 245 characters: 244 pass without it, 245 pass only after Yes. Cancel
    // counts as No. An answer of 0 means that no box is expected, so none is queued.
    const Case cases[] = {
        {244, 0, true, false},        {245, IDNO, false, true}, {245, IDYES, true, true},
        {400, IDCANCEL, false, true}, {400, IDYES, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " answered " + std::to_string(c.answer));
        // Drops the boxes of the case before, so that the count below belongs to this case alone.
        boxes.Clear();
        if (c.answer)
            boxes.QueueAnswer(c.answer);
        Type(search.GetSearchTextComboButton(), std::wstring(c.length, L'x'));
        EXPECT_EQ(search.CheckSearchText(), c.passes);
        ASSERT_EQ(boxes.Count(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(boxes.Last().text, L"Warning: The search string is limited to 245 characters!\n"
                                         L"Continue the search with the first 245 characters you entered?");
            // The low byte holds the buttons and the icon; a default-button flag would lie above
            // it and is not compared.
            EXPECT_EQ(boxes.Last().type & 0xFF, static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION));
        }
    }
    // Without its window the toolbar has no text to check, and the answer is no.
    search.DestroyWindow();
    EXPECT_FALSE(search.CheckSearchText());
}

TEST_F(ExploreToolBarSearchTest, TheSearchTextComboFillsTheToolBarButForItsSpare)
{
    CVMFCToolBarComboBoxButtonWhat* what = search.GetSearchTextComboButton();
    ASSERT_NE(what, nullptr);
    // The part of the width that the combo leaves to the rest of the toolbar; it is the same for
    // all widths.
    const int spare = CVMFCToolBarComboBoxButtonWhat::kSpareWidth + CVMFCToolBarComboBoxButtonWhat::kLayoutWidth;
    // The widths fall from case to case, so the combo must shrink again and not only grow.
    for (const int width : {600, 400, 300}) {
        SCOPED_TRACE(width);
        search.SetWindowPos(nullptr, 0, 0, width, 30, SWP_NOMOVE | SWP_NOZORDER);
        search.AdjustLayout();
        CRect client;
        search.GetClientRect(&client);
        // Below this width the expected value would be zero or negative and the comparison would
        // mean nothing.
        ASSERT_GT(client.Width(), spare);
        EXPECT_EQ(what->GetWidth(), client.Width() - spare);
    }
}

TEST_F(ExploreToolBarSearchTest, AQuickSearchHandsItsTextAndServerToTheSearchForm)
{
    AddServerEntry(7);
    Type(quick->GetTextComboButton(), L"harbour");
    quick->StartQuickSearch();
    ASSERT_EQ(form.setUps.size(), 1u);
    EXPECT_EQ(form.setUps[0].serverId, 7);
    EXPECT_TRUE(form.setUps[0].folder.IsNull());
    EXPECT_EQ(form.setUps[0].text, L"harbour");
    EXPECT_TRUE(form.setUps[0].startNow);
    CEdit* edit = quick->GetTextComboButton()->GetComboBox()->GetEditCtrl();
    ASSERT_NE(edit, nullptr);
    // The form receives the window the text was typed into, which is the edit part and not the
    // combo around it.
    EXPECT_EQ(form.setUps[0].window, edit->GetSafeHwnd());
    // The prefix in the fake's record tells which toolbar the text is meant for: a quick search
    // updates the search toolbar.
    EXPECT_EQ(form.texts, (std::vector<std::wstring>{L"search:harbour"}));
    EXPECT_EQ(quick->GetTextComboButton()->FindItem(L"harbour"), 0) << "the text joins the combo's list";

    // An empty text starts nothing.
    Type(quick->GetTextComboButton(), L"");
    quick->StartQuickSearch();
    EXPECT_EQ(form.setUps.size(), 1u);
}

TEST_F(ExploreToolBarSearchTest, EnterAndTheStartButtonFollowTheStartConditions)
{
    // Without a server entry nothing can start.
    Type(quick->GetTextComboButton(), L"harbour");
    EXPECT_FALSE(IsEnabled(ID_EXPLORE_QUICK_SEARCH_LABEL));
    EXPECT_FALSE(IsEnabled(ID_EXPLORE_QUICK_SEARCH_TEXT));
    EXPECT_FALSE(IsEnabled(ID_EXPLORE_QUICK_SEARCH_START));
    // Enter is consumed even when nothing can start, so the key does not travel on to another
    // handler.
    EXPECT_TRUE(PressEnter(*quick, quick->GetTextComboButton()));
    EXPECT_TRUE(form.setUps.empty());

    AddServerEntry(7);
    EXPECT_TRUE(IsEnabled(ID_EXPLORE_QUICK_SEARCH_LABEL));
    EXPECT_TRUE(IsEnabled(ID_EXPLORE_QUICK_SEARCH_TEXT));
    EXPECT_FALSE(IsEnabled(ID_EXPLORE_QUICK_SEARCH_SERVER)) << "a single chosen server leaves nothing to choose";
    EXPECT_TRUE(IsEnabled(ID_EXPLORE_QUICK_SEARCH_START));
    EXPECT_TRUE(PressEnter(*quick, quick->GetTextComboButton()));
    ASSERT_EQ(form.setUps.size(), 1u);
    EXPECT_EQ(form.setUps[0].text, L"harbour");

    // The start button cancels a running search and starts none.
    form.running = true;
    // The same command has two meanings: with a search running it stops that search and makes no
    // new set-up, otherwise it starts one.
    explore->SendMessage(WM_COMMAND, ID_EXPLORE_QUICK_SEARCH_START, 0);
    EXPECT_EQ(form.stops, 1);
    EXPECT_EQ(form.setUps.size(), 1u);
    form.running = false;
    explore->SendMessage(WM_COMMAND, ID_EXPLORE_QUICK_SEARCH_START, 0);
    EXPECT_EQ(form.setUps.size(), 2u);

    // While the form cancels, and without a form, nothing starts and the button is disabled.
    form.cancelling = true;
    // Cancelling blocks a new start just as a missing form does, but the button and Enter behave
    // differently: the button is disabled while the key is still consumed.
    EXPECT_FALSE(IsEnabled(ID_EXPLORE_QUICK_SEARCH_START));
    EXPECT_TRUE(PressEnter(*quick, quick->GetTextComboButton()));
    form.cancelling = false;
    form.form = false;
    EXPECT_FALSE(IsEnabled(ID_EXPLORE_QUICK_SEARCH_START));
    EXPECT_TRUE(PressEnter(*quick, quick->GetTextComboButton()));
    EXPECT_EQ(form.setUps.size(), 2u);

    // Keys other than Enter, and Enter outside the combos, stay with their windows.
    MSG other{};
    // The message names the toolbar's own window, not the edit part of a combo, so the toolbar
    // lets it pass.
    other.hwnd = quick->GetSafeHwnd();
    other.message = WM_KEYDOWN;
    other.wParam = VK_RETURN;
    EXPECT_FALSE(quick->PreTranslateMessage(&other));
    auto* layout = Bar<CVExploreToolBarsBase>(IDT_EXPLORE_LAYOUT);
    ASSERT_NE(layout, nullptr);
    auto* list = kez::explore::FindToolBarButton<CMFCToolBarComboBoxButton>(layout, ID_EXPLORE_LAYOUT);
    ASSERT_NE(list, nullptr);
    other.hwnd = list->GetHwnd();
    ASSERT_NE(other.hwnd, nullptr);
    EXPECT_FALSE(layout->PreTranslateMessage(&other)) << "a list to choose from takes Enter itself";
}

TEST_F(ExploreToolBarSearchTest, ASearchToolBarSearchKeepsTheTextInStepAndAsksTheForm)
{
    Type(search.GetSearchTextComboButton(), L"harbour");
    search.StartSearch();
    // The search toolbar only asks the form to search and the form fetches the details, so the
    // fake counts the request and stores no set-up.
    EXPECT_EQ(form.toolBarSearches, 1);
    EXPECT_EQ(form.texts, (std::vector<std::wstring>{L"quick:harbour"}));
    EXPECT_EQ(search.GetSearchTextComboButton()->FindItem(L"harbour"), 0);

    // A name search leaves the quick search alone.
    ASSERT_TRUE(search.SetSearchType(false));
    Type(search.GetSearchTextComboButton(), L"boat");
    search.StartSearch();
    EXPECT_EQ(form.toolBarSearches, 2);
    EXPECT_EQ(form.texts.size(), 1u);

    // The text of the other toolbar.
    quick->SetSearchText(L"quay");
    EXPECT_EQ(quick->GetSearchText(), L"quay");
    EXPECT_GE(quick->GetTextComboButton()->FindItem(L"quay"), 0);
    search.SetSearchText(L"pier");
    EXPECT_EQ(search.GetSearchText(), L"pier");
    // In a name search the foreign text reaches the field but not the list, which holds the
    // history of names.
    EXPECT_LT(search.GetSearchTextComboButton()->FindItem(L"pier"), 0) << "a name search lists no free text";
    ASSERT_TRUE(search.SetSearchType(true));
    search.SetSearchText(L"pier");
    EXPECT_GE(search.GetSearchTextComboButton()->FindItem(L"pier"), 0);
}

TEST_F(ExploreToolBarSearchTest, TheSearchTypeChangesOnlyWithTheForm)
{
    CFMFCToolBarComboBoxButton* type = search.GetSearchTypeComboButton();
    ASSERT_NE(type, nullptr);
    ASSERT_NE(type->GetComboBox(), nullptr);
    // Entry 1 is the name search. Only the window's selection changes here; the toolbar learns of
    // it through OnSearchTypeChanged.
    type->GetComboBox()->SetCurSel(1);
    form.form = false;
    search.OnSearchTypeChanged();
    // A repeat is allowed even though the change was refused and the kind stayed at free text.
    EXPECT_TRUE(search.IsRepeatAllowed());
    EXPECT_EQ(search.GetSearchKind(), CVExploreToolBarSearch::kKindFreeText);
    form.form = true;
    search.OnSearchTypeChanged();
    EXPECT_EQ(search.GetSearchKind(), CVExploreToolBarSearch::kKindName);
}

TEST_F(ExploreToolBarSearchTest, TheQuickSearchListAttachesServersByTheirMessage)
{
    // The message answers 1 although nothing is attached, so the result says nothing about
    // success; the list of attached servers does.
    EXPECT_EQ(quick->SendMessage(CKezDbServerList::m_msgAttachServer, 0, 1), 1) << "id 0 names no server";
    EXPECT_EQ(quick->SendMessage(CKezDbServerList::m_msgAttachServer, 77, 1), 1) << "an id without a server";
    EXPECT_TRUE(quick->GetAttachedServers().empty());
}

TEST_F(ExploreToolBarSearchTest, TheQuickSearchListsTheFreeTextHistoryAndSkipsARepeat)
{
    CVExploreSearchLru& history = kez::explore::GetExploreSearchLru();
    history.AddSearchString(1, L"quay");
    history.AddSearchString(1, L"Harbour");
    history.AddSearchString(0, L"boat.jpg");
    // The texts were added after the toolbar had been made, so its buttons are loaded again to
    // fill the combo from the history. The newest text comes first, and the name "boat.jpg" of
    // kind 0 stays out.
    ASSERT_TRUE(quick->LoadToolBar(quick->GetResourceID(), 0, 0, TRUE));
    // Fetched after the reload, so that no pointer to a button from before it is used.
    CVMFCToolBarComboBoxButtonCS* text = quick->GetTextComboButton();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->GetCount(), 2);
    EXPECT_STREQ(text->GetItem(0), L"Harbour");
    EXPECT_STREQ(text->GetItem(1), L"quay");

    history.AddSearchString(1, L"Harbour");
    // The comparison ignores case and looks only at the last text, not at the whole history: quay
    // is listed and still no repeat. An empty text is not a repeat either.
    EXPECT_TRUE(quick->IsSameAsLastSearch(L"HARBOUR"));
    EXPECT_FALSE(quick->IsSameAsLastSearch(L"quay"));
    EXPECT_FALSE(quick->IsSameAsLastSearch(L""));

    // Enter with the last text starts nothing; the start button starts it again.
    AddServerEntry(7);
    Type(text, L"harbour");
    EXPECT_TRUE(PressEnter(*quick, text));
    EXPECT_TRUE(form.setUps.empty());
    explore->SendMessage(WM_COMMAND, ID_EXPLORE_QUICK_SEARCH_START, 0);
    EXPECT_EQ(form.setUps.size(), 1u);
    // A new text starts and becomes the last one.
    Type(text, L"pier");
    EXPECT_TRUE(PressEnter(*quick, text));
    EXPECT_EQ(form.setUps.size(), 2u);
    std::wstring last;
    ASSERT_TRUE(history.GetLastSearchString(1, last));
    EXPECT_EQ(last, L"pier");
}

TEST_F(ExploreToolBarSearchTest, TheSameTextAgainWaitsUntilTheFieldWasLeft)
{
    CVMFCToolBarComboBoxButtonWhat* what = search.GetSearchTextComboButton();
    Type(what, L"boat");
    EXPECT_TRUE(search.CheckSearchText());
    search.StartSearch();
    // Other letters in case but the same text, so this counts as a repeat of the search just
    // started and is held back.
    Type(what, L"BOAT");
    EXPECT_TRUE(search.IsSameAsLastSearch(L"BOAT"));
    EXPECT_FALSE(search.CheckSearchText());
    // The field does not hold the focus here: the update allows the repeat.
    search.UpdateRepeatMarker();
    EXPECT_TRUE(search.IsRepeatAllowed());
    EXPECT_TRUE(search.CheckSearchText());
    // The form clears the marker when it puts the focus into the field.
    search.SetRepeatAllowed(false);
    EXPECT_FALSE(search.CheckSearchText());
    // Another text passes.
    Type(what, L"quay");
    // The marker is still off here, which shows that it matters only for a repeated text.
    EXPECT_TRUE(search.CheckSearchText());
}

TEST_F(ExploreToolBarSearchTest, SwitchingTheTypeShowsItsHistoryAndKeepsTheTypedText)
{
    CVExploreSearchLru& history = kez::explore::GetExploreSearchLru();
    history.AddSearchString(0, L"boat.jpg");
    history.AddSearchString(0, L"anchor.png");
    history.AddSearchString(1, L"harbour");
    // The history was changed behind the toolbar's back, so the list must be refilled before it
    // can be checked. The free text kind is active at first, hence the single entry.
    search.FillWhatList();
    CVMFCToolBarComboBoxButtonWhat* what = search.GetSearchTextComboButton();
    ASSERT_EQ(what->GetCount(), 1);
    EXPECT_STREQ(what->GetItem(0), L"harbour");

    Type(what, L"typed");
    CEdit* edit = what->GetComboBox()->GetEditCtrl();
    ASSERT_NE(edit, nullptr);
    // Selects "yp" in "typed". Exchanging the list could replace the field's text and move the
    // selection, so both are compared afterwards.
    edit->SetSel(1, 3);
    ASSERT_TRUE(search.SetSearchType(false));
    ASSERT_EQ(what->GetCount(), 2);
    EXPECT_STREQ(what->GetItem(0), L"anchor.png");
    EXPECT_STREQ(what->GetItem(1), L"boat.jpg");
    EXPECT_EQ(search.GetSearchText(), L"typed");
    int start = 0;
    int end = 0;
    edit->GetSel(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
}

} // namespace
