/*
 * Drives the user groups window and its edit dialog against a live engine, and checks both what
 * the user sees and what the engine stores. SetUp opens the frame, waits for the toolbar to pick
 * the fixture's server and then activates the frame, which fills the list. Changes take two
 * routes: tests write to the engine directly, or through the view and CGroupsEdit, and in both
 * cases the list learns of them by notification. Such changes are therefore awaited with Until,
 * which runs idle passes besides the event loop. Message boxes are answered from a queue that must
 * be filled before the command runs.
 */
#include "UsersFixture.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/StatusBar.h"
#include "gui/users/GroupsEdit.h"
#include "gui/users/GroupsFrame.h"

#include <QApplication>
#include <QFrame>
#include <QWidget>

#include <functional>
#include <vector>

namespace kez::users::test {
namespace {

using kez::ui::test::RunLoopUntil;

// A main window that records the users-of-group requests it is sent.
class CRecordingMainWindow : public CWnd
{
public:
    std::vector<std::pair<WPARAM, LPARAM>> requests;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CGroupsEdit::kMessageShowUsersOfGroup)
            requests.emplace_back(wParam, lParam);
        // The message still goes to the base class after it is recorded, so creation and
        // destruction of the window work as usual.
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The groups window opened and live on the fixture's server.
class GroupsWindowTest : public UsersFixture
{
protected:
    void SetUp() override
    {
        UsersFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be asked
        // for here before anything uses the server.
        if (HasFatalFailure())
            return;
        CGroupsFrame::Display(nullptr);
        frame = CGroupsFrame::FindOpen();
        ASSERT_NE(frame, nullptr);
        // The toolbar selects its server from the event loop. Activating the frame before that
        // would find no server to fill the list from.
        ASSERT_TRUE(RunLoopUntil([&] { return frame->GetGroupsToolBar()->GetCurrentServer() == serverId; }));
        frame->OnMainFrameActivated();
        view = frame->GetViewTyped();
        ASSERT_NE(view, nullptr);
    }

    void TearDown() override
    {
        // OpenDialogs returns a copy, so destroying a dialog does not disturb the loop. The
        // dialogs go before the frame whose view opened them.
        for (CGroupsEdit* dialog : OpenDialogs())
            dialog->DestroyWindow();
        // Looked up anew rather than taken from the frame member, because a test may have closed
        // the window.
        if (CGroupsFrame* open = CGroupsFrame::FindOpen())
            open->DestroyWindow();
        UsersFixture::TearDown();
    }

    CVListCtrl& List() { return *view->GetListCtrl(); }

    std::vector<std::wstring> Names()
    {
        std::vector<std::wstring> names;
        for (std::size_t i = 0; i < List().GetRowCount(); ++i)
            names.push_back(List().GetRowAt(i)->GetColumn<std::wstring>(CRowDbGroup::eColName));
        return names;
    }

    // Returns the row of the first match, or -1 when the name is not listed. The waits use the
    // sign as their condition, so a result must be checked before it is cast to an unsigned row
    // number.
    int IndexOf(const std::wstring& name)
    {
        const std::vector<std::wstring> names = Names();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name)
                return static_cast<int>(i);
        }
        return -1;
    }

    void Select(std::initializer_list<std::wstring> names)
    {
        // Index -1 addresses all rows, which clears the old selection. For the same reason the
        // names passed in must be listed already: a missing name gives -1 from IndexOf and would
        // select the whole list.
        List().SetItemState(-1, 0, LVIS_SELECTED);
        for (const std::wstring& name : names)
            List().SetItemState(IndexOf(name), LVIS_SELECTED, LVIS_SELECTED);
    }

    std::wstring StatusText() { return frame->GetGroupsStatusBar()->GetPaneText(0); }

    static std::vector<CGroupsEdit*> OpenDialogs()
    {
        std::vector<CGroupsEdit*> dialogs;
        // The dialogs are modeless and not registered anywhere the test can ask, so they are found
        // among Qt's top-level widgets. FromHandlePermanent yields the existing window object for
        // a handle, and the cast leaves only group dialogs.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<CGroupsEdit*>(CWnd::FromHandlePermanent(kez::ui::WindowFromWidget(widget)));
            if (dialog && dialog->GetSafeHwnd())
                dialogs.push_back(dialog);
        }
        return dialogs;
    }

    // Writes to the engine past the window, as another client would, so the list shows the group
    // only after a notification. A failure is recorded but does not stop the test.
    unsigned AddGroup(const char* name)
    {
        CVDBConstants::DBERROR error;
        unsigned id = 0;
        EXPECT_TRUE(engine->AddGroup(admin, {0, name, 0, true}, id, error)) << error.GetText();
        return id;
    }

    // Runs the event loop and the application's idle passes, which hand the servers'
    // notifications on, until the condition holds.
    bool Until(const std::function<bool()>& condition)
    {
        return RunLoopUntil([&] {
            // OnIdle returns non-zero while it has more to do, so this runs one full idle cycle
            // before the condition is tested.
            for (LONG pass = 0; app->OnIdle(pass); ++pass) {
            }
            return condition();
        });
    }

    CGroupsFrame* frame = nullptr;
    CGroupsView* view = nullptr;
};

TEST_F(GroupsWindowTest, FillsFromTheServerAndFollowsChangesMadeElsewhere)
{
    EXPECT_EQ(view->GetShownServerId(), serverId);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Administrators", L"Users", L"Artists"}));
    EXPECT_EQ(StatusText(), L"3 groups on server '" + *CKezDbServers::Instance()->GetServerName(serverId) + L"'");

    const unsigned editors = AddGroup("Editors");
    ASSERT_TRUE(Until([&] { return IndexOf(L"Editors") >= 0; }));
    EXPECT_EQ(List().GetRowCount(), 4u);

    CVDBConstants::DBERROR error;
    // Name, rights and active flag change in one update, so once the new name is listed the other
    // two columns can be checked without a further wait.
    ASSERT_TRUE(engine->UpdateGroup(admin, {editors, "Cutters", 0x33, false}, error)) << error.GetText();
    ASSERT_TRUE(Until([&] { return IndexOf(L"Cutters") >= 0; }));
    const CRowForVListCtrl* row = List().GetRowAt(static_cast<std::uint64_t>(IndexOf(L"Cutters")));
    EXPECT_FALSE(row->GetColumn<bool>(CRowDbGroup::eColActive));
    EXPECT_EQ(row->GetColumn<unsigned short>(CRowDbGroup::eColRights), 0x33);

    // Selecting a row that is not deleted lets the checks below show that the selection stays on
    // Artists when another row goes.
    Select({L"Artists"});
    ASSERT_TRUE(engine->DeleteGroup(admin, editors, error)) << error.GetText();
    ASSERT_TRUE(Until([&] { return IndexOf(L"Cutters") < 0; }));
    EXPECT_EQ(List().GetSelectedCount(), 1u);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), IndexOf(L"Artists"));
    // Only the first eight characters are compared, the length of "3 groups", which leaves the
    // server name out.
    EXPECT_EQ(StatusText().substr(0, 8), L"3 groups");
}

TEST_F(GroupsWindowTest, EmptiesWhileHiddenAndReadsAgainWhenShown)
{
    frame->ShowWindow(SW_HIDE);
    // The frame settles whether it is live when it is activated, so each change of visibility here
    // is followed by this call before the state is checked.
    frame->OnMainFrameActivated();
    EXPECT_FALSE(frame->IsLive());
    EXPECT_EQ(List().GetRowCount(), 0u);
    EXPECT_EQ(view->GetShownServerId(), 0);
    EXPECT_EQ(StatusText(), L"");

    // Nothing arrives while hidden; showing reads the list anew.
    AddGroup("Editors");
    frame->ShowWindow(SW_SHOW);
    frame->OnMainFrameActivated();
    EXPECT_TRUE(frame->IsLive());
    // The three groups of the fixture and the one added while the window was hidden.
    EXPECT_EQ(Names().size(), 4u);
}

TEST_F(GroupsWindowTest, SecondDisplayBringsTheOpenWindowForward)
{
    CGroupsFrame::Display(nullptr);
    EXPECT_EQ(CGroupsFrame::FindOpen(), frame);
}

TEST_F(GroupsWindowTest, DeleteAsksAndReportsGroupsWithMembers)
{
    const unsigned empty = AddGroup("Empty");
    ASSERT_TRUE(Until([&] { return IndexOf(L"Empty") >= 0; }));
    Select({L"Artists", L"Empty"});
    ASSERT_TRUE(view->CanDeleteSelected());
    // One answer for each box in order: Yes to the question, then Cancel to the report of the
    // failure.
    boxes.QueueAnswers({IDYES, IDCANCEL});
    view->DoDelete();

    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 2u);
    const std::wstring server = *CKezDbServers::Instance()->GetServerName(serverId);
    // A find result of 0 means that the text starts with the question; the list of names follows
    // further down.
    EXPECT_EQ(shown[0].text.find(L"Do you really want to delete 2 groups on server '" + server + L"'?"), 0u);
    EXPECT_NE(shown[0].text.find(L"\nGroups 'Artists', 'Empty'"), std::wstring::npos);
    EXPECT_EQ(shown[1].text.find(L"Failed to delete groups on server '"), 0u);
    EXPECT_NE(shown[1].text.find(L"\nInfo: Group 'Artists' can not be deleted.\n      Cause: Group members exist!"),
              std::wstring::npos);
    // The group that could be deleted is not in the report, and the wait below shows that it went
    // although Artists failed.
    EXPECT_EQ(shown[1].text.find(L"Empty"), std::wstring::npos);
    ASSERT_TRUE(Until([&] { return IndexOf(L"Empty") < 0; }));
    EXPECT_GE(IndexOf(L"Artists"), 0);
    (void)empty;
}

TEST_F(GroupsWindowTest, DeleteAnsweredNoDeletesNothing)
{
    Select({L"Artists"});
    boxes.QueueAnswer(IDNO);
    view->DoDelete();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Do you really want to delete the group 'Artists' on server '" +
                                     *CKezDbServers::Instance()->GetServerName(serverId) + L"'?");
    CVDBConstants::DBERROR error;
    kez::engine::GroupRecord record;
    // The group can still be read from the engine, so nothing was deleted there either; the list
    // alone might only lag behind.
    EXPECT_TRUE(engine->GetGroup(admin, artistsId, record, error));
}

TEST_F(GroupsWindowTest, ContextMenuFollowsSelection)
{
    struct SCase
    {
        std::vector<std::wstring> selected;
        UINT editItem;
        bool deleteEnabled;
    };
    const SCase cases[] = {
        {{}, 33624, false},
        {{L"Artists"}, 33624, true},
        {{L"Administrators", L"Artists"}, 33624, true},
    };
    // Pairs with the cases by index. One command id carries three texts: view for an empty
    // selection, edit for one group and the plural for two.
    const wchar_t* expected[] = {L"&View selected group...\tF4", L"&Edit selected group...\tF4",
                                 L"&Edit selected groups...\tF4"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        List().SetItemState(-1, 0, LVIS_SELECTED);
        for (const std::wstring& name : cases[i].selected)
            List().SetItemState(IndexOf(name), LVIS_SELECTED, LVIS_SELECTED);
        // A new menu in each round, so that texts and grayed items of the previous selection
        // cannot carry over.
        CMenu menu;
        CMenu* popup = view->PrepareContextMenu(menu);
        ASSERT_NE(popup, nullptr);
        std::wstring text;
        popup->GetMenuString(cases[i].editItem, text, MF_BYCOMMAND);
        EXPECT_EQ(text, expected[i]) << i;
        const bool grayed = (popup->GetMenuState(CGroupsView::kIdDelete, MF_BYCOMMAND) & MF_GRAYED) != 0;
        EXPECT_EQ(!grayed, cases[i].deleteEnabled) << i;
    }
}

TEST_F(GroupsWindowTest, NewGroupDialogCreatesTheGroup)
{
    view->DoCreateNewGroup();
    const auto dialogs = OpenDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    CGroupsEdit* dialog = dialogs.front();
    EXPECT_EQ(dialog->GetMode(), CGroupsEdit::kModeNew);
    EXPECT_TRUE(dialog->IsNameHighlighted());
    // A new group starts without a name, which is marked as missing and keeps OK disabled until
    // text is entered.
    EXPECT_FALSE(dialog->IsToEnablePbOK());

    dialog->GetDlgItem(CGroupsEdit::IDC_ED_NAME)->SetWindowTextW(L"Editors");
    EXPECT_FALSE(dialog->IsNameHighlighted());
    EXPECT_TRUE(dialog->IsToEnablePbOK());
    std::wstring caption;
    dialog->GetWindowText(caption);
    EXPECT_EQ(caption, L"New group 'Editors' on server '" + *CKezDbServers::Instance()->GetServerName(serverId) + L"'");
    // OK closes the dialog at once, while the row arrives later with the server's notification.
    dialog->OnOK();
    EXPECT_TRUE(OpenDialogs().empty());
    ASSERT_TRUE(Until([&] { return IndexOf(L"Editors") >= 0; }));
    const CRowForVListCtrl* row = List().GetRowAt(static_cast<std::uint64_t>(IndexOf(L"Editors")));
    EXPECT_TRUE(row->GetColumn<bool>(CRowDbGroup::eColActive));
    // The test touched neither the rights nor the active box, so these are the values the dialog
    // gives a new group by default.
    EXPECT_EQ(row->GetColumn<unsigned short>(CRowDbGroup::eColRights), 0x0111);
}

// The access rights sit in a visible frame, under its check box and caption, in every mode.
TEST_F(GroupsWindowTest, AccessRightsAreFramed)
{
    const struct
    {
        const char* what;
        std::function<void()> open;
    } cases[] = {
        {"new", [&] { view->DoCreateNewGroup(); }},
        {"edit",
         [&] {
             Select({L"Artists"});
             view->DoEdit(CGroupsView::kModeEdit);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        const auto dialogs = OpenDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        CGroupsEdit* dialog = dialogs.front();
        CWnd* box = dialog->GetDlgItem(CGroupsEdit::IDC_GB_RIGHTS);
        ASSERT_NE(box, nullptr);
        // This local hides the fixture's member of the same name until the end of the loop body.
        auto* frame = qobject_cast<QFrame*>(box->GetWidget());
        ASSERT_NE(frame, nullptr);
        EXPECT_NE(frame->frameShape(), QFrame::NoFrame) << "the rights need a frame to be seen as one group";
        // A widget's geometry is relative to its parent, so the rectangles compared here are in
        // the same coordinates only while the boxes and the frame are siblings.
        const QRect area = frame->geometry();
        for (int id : {CGroupsEdit::IDC_CB_USER_READ, CGroupsEdit::IDC_CB_USER_WRITE, CGroupsEdit::IDC_CB_GROUP_WRITE,
                       CGroupsEdit::IDC_CB_WORLD_WRITE})
            EXPECT_TRUE(area.contains(dialog->GetDlgItem(id)->GetWidget()->geometry())) << id;
        const QRect modify = dialog->GetDlgItem(CGroupsEdit::IDC_CB_MODIFY_RIGHTS)->GetWidget()->geometry();
        // Allows one pixel of overlap. A check box at top 10 with height 20 has its bottom at 29,
        // so the frame may begin at 28 or lower on the screen.
        EXPECT_LE(modify.bottom(), area.top() + 1) << "the check box heads the frame, its line does not cross it";
        // Closed before the next case, which again expects exactly one open dialog.
        dialog->OnCancel();
        ASSERT_TRUE(OpenDialogs().empty());
    }
}

TEST_F(GroupsWindowTest, NewGroupWithATakenNameStaysOpen)
{
    view->DoCreateNewGroup();
    ASSERT_EQ(OpenDialogs().size(), 1u);
    CGroupsEdit* dialog = OpenDialogs().front();
    dialog->GetDlgItem(CGroupsEdit::IDC_ED_NAME)->SetWindowTextW(L"Artists");
    dialog->OnOK();
    // The name clashes with a group of the fixture. The refusal is a message box, and the dialog
    // stays so that the name can be corrected.
    EXPECT_EQ(boxes.Last().text, L"A group with this name already exists!");
    EXPECT_EQ(OpenDialogs().size(), 1u);
}

TEST_F(GroupsWindowTest, EditRenamesAndTypingBackWithdrawsTheChange)
{
    Select({L"Artists"});
    ASSERT_TRUE(view->CanEditSelected());
    view->DoEdit(CGroupsView::kModeEdit);
    ASSERT_EQ(OpenDialogs().size(), 1u);
    CGroupsEdit* dialog = OpenDialogs().front();
    EXPECT_EQ(dialog->GetMode(), CGroupsEdit::kModeEdit);
    // With nothing changed yet there is nothing to save, so the dialog offers only its close
    // button.
    EXPECT_TRUE(dialog->IsCloseOnly());
    CWnd* name = dialog->GetDlgItem(CGroupsEdit::IDC_ED_NAME);

    name->SetWindowTextW(L"Painters");
    // Whether OK may be enabled is worked out on the call and is right at once, unlike the
    // buttons, which follow later.
    EXPECT_TRUE(dialog->IsToEnablePbOK());
    // The control update after a name change is deferred; it leaves the close-only buttons.
    EXPECT_TRUE(RunLoopUntil([&] { return !dialog->IsCloseOnly(); }));
    name->SetWindowTextW(L"Artists");
    EXPECT_FALSE(dialog->IsToEnablePbOK());
    // Waits 100 ms for something that must not happen: once the buttons have left the close-only
    // state, typing the old name back does not return them to it.
    EXPECT_FALSE(RunLoopUntil([&] { return dialog->IsCloseOnly(); }, 100));

    name->SetWindowTextW(L"Painters");
    dialog->OnOK();
    ASSERT_TRUE(Until([&] { return IndexOf(L"Painters") >= 0; }));
    CVDBConstants::DBERROR error;
    kez::engine::GroupRecord record;
    // Read by id rather than by name, which shows that the existing group was renamed and no
    // second one was made.
    ASSERT_TRUE(engine->GetGroup(admin, artistsId, record, error));
    EXPECT_EQ(record.name, "Painters");
}

TEST_F(GroupsWindowTest, SeveralGroupsChangeOnlyTheCheckedField)
{
    CVDBConstants::DBERROR error;
    const unsigned editors = AddGroup("Editors");
    // The two values differ in 0x0200, which only Editors has, and in 0x0002, which only Artists
    // has. The second is the user write bit edited below.
    ASSERT_TRUE(engine->UpdateGroup(admin, {editors, "Editors", 0x0211, true}, error));
    ASSERT_TRUE(engine->UpdateGroup(admin, {artistsId, "Artists", 0x0013, true}, error));
    ASSERT_TRUE(Until([&] {
        const int i = IndexOf(L"Editors");
        // The index is tested before it is cast, since Editors may not be listed yet. Both rights
        // must have arrived before the dialog opens, because it is filled from the rows.
        return i >= 0 && List().GetRowAt(static_cast<std::uint64_t>(i))->GetColumn<unsigned short>(5) == 0x0211 &&
               List().GetRowAt(static_cast<std::uint64_t>(IndexOf(L"Artists")))->GetColumn<unsigned short>(5) == 0x13;
    }));
    Select({L"Artists", L"Editors"});
    view->DoEdit(CGroupsView::kModeEdit);
    ASSERT_EQ(OpenDialogs().size(), 1u);
    CGroupsEdit* dialog = OpenDialogs().front();
    EXPECT_EQ(dialog->GetInitialName(), L"[multiselection]");
    EXPECT_FALSE(dialog->GetDlgItem(CGroupsEdit::IDC_ED_NAME)->IsWindowEnabled());

    // User write differs: a mixed box; setting it writes the bit into both and keeps the rest.
    auto* userWrite = dynamic_cast<CCheckButton*>(dialog->GetDlgItem(CGroupsEdit::IDC_CB_USER_WRITE));
    ASSERT_NE(userWrite, nullptr);
    // State 2 is the indeterminate one of a three-state check box.
    EXPECT_EQ(userWrite->GetCheck(), 2);
    userWrite->SetCheck(1);
    // Setting the state from code is not a click, so the handler is called by hand to make the
    // dialog take the change over.
    dialog->OnBnClickedRights();
    ASSERT_TRUE(dialog->IsToEnablePbOK());
    dialog->OnOK();
    kez::engine::GroupRecord record;
    ASSERT_TRUE(engine->GetGroup(admin, artistsId, record, error));
    EXPECT_EQ(record.rights, 0x0013u);
    EXPECT_EQ(record.name, "Artists");
    ASSERT_TRUE(engine->GetGroup(admin, editors, record, error));
    // 0x0211 with 0x0002 added gives 0x0213, while Artists had the bit already and stays at
    // 0x0013. The bit 0x0200, in which they also differ, is not levelled.
    EXPECT_EQ(record.rights, 0x0213u);
    EXPECT_EQ(record.name, "Editors");
}

TEST_F(GroupsWindowTest, ViewMembersAsksTheMainWindowForTheUsersOfTheGroup)
{
    CRecordingMainWindow main;
    ASSERT_TRUE(main.CreateEx(0, L"Frame", L"", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
    CWnd* previous = app->m_pMainWnd;
    app->m_pMainWnd = &main;
    Select({L"Artists"});
    view->DoEdit(CGroupsView::kModeEdit);
    ASSERT_EQ(OpenDialogs().size(), 1u);
    OpenDialogs().front()->OnViewMembers();
    // The result is kept instead of asserted here: a failed ASSERT would return at once and leave
    // the application pointing at a main window on this stack frame.
    const bool arrived = RunLoopUntil([&] { return !main.requests.empty(); });
    app->m_pMainWnd = previous;
    main.DestroyWindow();
    ASSERT_TRUE(arrived);
    // The request carries the group id in wParam and the server id in lParam.
    EXPECT_EQ(main.requests.front(), (std::pair<WPARAM, LPARAM>(artistsId, serverId)));
}

TEST_F(GroupsWindowTest, ClosingKeepsTheColumnsAndReopensEmptyUntilShown)
{
    List().SetColumnWidth(0, 222);
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(CGroupsFrame::FindOpen(), nullptr);
    CGroupsFrame::Display(nullptr);
    // The old frame and view are gone with the close, so the fixture's members are renewed before
    // anything uses them again.
    frame = CGroupsFrame::FindOpen();
    ASSERT_NE(frame, nullptr);
    view = frame->GetViewTyped();
    EXPECT_EQ(view->GetListCtrl()->GetColumnWidth(0), 222);
    // Reopening alone does not fill the list. SetUp's wait and activation are left out here, so it
    // is still empty.
    EXPECT_EQ(view->GetListCtrl()->GetRowCount(), 0u);
}

// The console logged in as a plain user.
class GroupsWindowPlainUserTest : public GroupsWindowTest
{
protected:
    void SetUp() override
    {
        // Has to be set before the base SetUp, which opens the window on the fixture's login.
        consoleUser = "paul";
        GroupsWindowTest::SetUp();
    }
};

TEST_F(GroupsWindowPlainUserTest, OffersNoChangesAndRefusesThem)
{
    EXPECT_EQ(Names().size(), 3u);
    Select({L"Artists"});
    EXPECT_FALSE(view->CanCreateGroup());
    EXPECT_FALSE(view->CanDeleteSelected());
    EXPECT_FALSE(view->CanEditSelected());

    // The handler is called directly, past the rule that CanCreateGroup gives the toolbar, and
    // answers with a message instead of a dialog.
    frame->OnClickedPbNewGroup();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find(L"on server \"" + *CKezDbServers::Instance()->GetServerName(serverId) + L"\"."),
              std::wstring::npos);
    EXPECT_TRUE(OpenDialogs().empty());

    // The keys skip the toolbar's rules: delete does nothing, edit opens view-only.
    view->OnContextMenuCommands(CGroupsView::kIdDelete);
    // Still the one box from the refused new group, so the delete command asked nothing and
    // reported nothing.
    EXPECT_EQ(boxes.Count(), 1u);
    view->OnContextMenuCommands(CGroupsView::kIdEdit);
    ASSERT_EQ(OpenDialogs().size(), 1u);
    CGroupsEdit* dialog = OpenDialogs().front();
    EXPECT_EQ(dialog->GetMode(), CGroupsEdit::kModeView);
    EXPECT_FALSE(dialog->GetDlgItem(CGroupsEdit::IDC_ED_NAME)->IsWindowEnabled());
    EXPECT_FALSE(dialog->IsToEnablePbOK());
}

TEST_F(GroupsWindowPlainUserTest, EditDialogForcedOpenCannotWrite)
{
    const auto* artists =
        dynamic_cast<const CRowDbGroup*>(List().GetRowAt(static_cast<std::uint64_t>(IndexOf(L"Artists"))));
    ASSERT_NE(artists, nullptr);
    // Asks for edit mode directly, past the view that would have opened it for viewing only.
    // TearDown destroys the dialog, which the test leaves open.
    auto* dialog = new CGroupsEdit({artists}, serverId, CGroupsEdit::kModeEdit, view);
    ASSERT_TRUE(dialog->CreateModeless());
    // No administrable server: nothing is selected and OK never enables.
    EXPECT_EQ(dialog->GetSelectedServerId(), 0);
    dialog->GetDlgItem(CGroupsEdit::IDC_ED_NAME)->SetWindowTextW(L"Painters");
    EXPECT_FALSE(dialog->IsToEnablePbOK());
    // Called although OK is disabled, to show that the handler checks again for itself: it
    // reports, writes nothing and keeps the dialog open.
    dialog->OnOK();
    EXPECT_EQ(boxes.Last().text, L"Sorry,\nyour changes cannot be saved, because the server is not available anymore.");
    EXPECT_EQ(OpenDialogs().size(), 1u);
    CVDBConstants::DBERROR error;
    kez::engine::GroupRecord record;
    ASSERT_TRUE(engine->GetGroup(admin, artistsId, record, error));
    EXPECT_EQ(record.name, "Artists");
}

} // namespace
} // namespace kez::users::test
