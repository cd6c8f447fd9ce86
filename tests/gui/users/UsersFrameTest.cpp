/*
 * Drives the users frame against the embedded server and checks what its list, group combo, status
 * pane and tool tips show. A case opens the frame through one of its static display calls, and
 * OnMainFrameActivated stands in for the idle pass of the main frame that fills or empties it.
 * Users and groups are changed through the fixture's engine session, not through the frame, so a
 * case has to pump the event loop together with OnIdle before it looks at the result. TearDown
 * destroys a frame that is still open, so that no case inherits one.
 */
#include "gui/users/UsersFrame.h"

#include "UsersFixture.h"
#include "base/serverdata/VQZServersData.h"
#include "gui/controls/CbServerInToolBar.h"

#include <QString>
#include <QWidget>

#include <algorithm>
#include <functional>

#include <string>
#include <vector>

namespace kez::users::test {
namespace {

using kez::ui::test::RunLoopUntil;

class UsersFrameTest : public UsersFixture
{
protected:
    void TearDown() override
    {
        // The window goes before the fixture's own teardown. FindFrame gives null when no frame is
        // open, for instance after an early assertion failure.
        if (CUsersFrame* open = CUsersFrame::FindFrame())
            open->DestroyWindow();
        UsersFixture::TearDown();
    }

    // The frame shown and made live, as the main frame's idle pass does.
    CUsersFrame* OpenLive()
    {
        CUsersFrame* frame = CUsersFrame::Display(nullptr);
        if (frame)
            frame->OnMainFrameActivated();
        // A null frame is handed on for the caller to assert on, since the fatal gtest assertions
        // work only in functions that return void.
        return frame;
    }

    // The event loop with the application's idle pass, which drains the notification queues.
    bool IdleUntil(const std::function<bool()>& condition)
    {
        return RunLoopUntil([&] {
            // OnIdle asks for another pass by returning nonzero. The limit of 8 keeps an idle
            // handler that never finishes from blocking the loop, and the passes run before the
            // condition so that it sees drained queues.
            for (LONG count = 0; count < 8 && app->OnIdle(count); ++count) {
            }
            return condition();
        });
    }

    // The names come in the order of the rows, so comparing the result also checks the sorting of
    // the list.
    static std::vector<std::wstring> Nicks(CUsersView& view)
    {
        std::vector<std::wstring> nicks;
        for (CRowForVListCtrl* row : view.GetList().GetRows())
            nicks.push_back(row->GetColumn<std::wstring>(CRowDbUser::eColName));
        return nicks;
    }

    static std::wstring Status(CUsersFrame& frame)
    {
        CFMFCStatusBar* bar = frame.GetUsersStatusBar();
        // A missing bar gives a text of its own, because an empty pane is a result that a case
        // expects.
        return bar ? bar->GetPaneText(0) : L"<none>";
    }

    static std::vector<std::wstring> Groups(CUsersFrame& frame)
    {
        std::vector<std::wstring> texts;
        CVToolBarComboBoxButtonGroup* combo = frame.GetUsersToolBar()->GetGroupCombo();
        for (int i = 0; i < combo->GetCount(); ++i)
            texts.emplace_back(combo->GetItem(i));
        return texts;
    }
};

TEST_F(UsersFrameTest, FillsOnlyWhileVisibleAndOpensOnce)
{
    CUsersFrame* frame = CUsersFrame::Display(nullptr);
    ASSERT_NE(frame, nullptr);
    CUsersView* view = frame->GetViewTyped();
    ASSERT_NE(view, nullptr);
    // Its minimum tracking size.
    EXPECT_EQ(frame->GetWidget()->minimumSize(), QSize(532, 148));
    // Empty until the main frame's next idle pass.
    EXPECT_FALSE(frame->IsLive());
    EXPECT_EQ(view->GetList().GetRowCount(), 0u);

    frame->OnMainFrameActivated();
    ASSERT_TRUE(frame->IsLive());
    EXPECT_EQ(Nicks(*view), (std::vector<std::wstring>{L"Administrator", L"paul"}));
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // server name open.
    EXPECT_EQ(Status(*frame).rfind(L"2 users on server '", 0), 0u) << Status(*frame);

    // A second call has to give the frame that is already open, not another one.
    EXPECT_EQ(CUsersFrame::Display(nullptr), frame);

    frame->ShowWindow(SW_HIDE);
    frame->OnMainFrameActivated();
    EXPECT_FALSE(frame->IsLive());
    EXPECT_EQ(view->GetList().GetRowCount(), 0u);
    EXPECT_EQ(Status(*frame), L"");
}

TEST_F(UsersFrameTest, FilteredByGroupListsOnlyItsMembers)
{
    CUsersFrame* frame = CUsersFrame::DisplayFiltered(static_cast<std::uint16_t>(artistsId), serverId, nullptr);
    ASSERT_NE(frame, nullptr);
    // Unlike after Display, the frame has to be live here without an activation pass.
    ASSERT_TRUE(frame->IsLive());
    EXPECT_EQ(Nicks(*frame->GetViewTyped()), (std::vector<std::wstring>{L"paul"}));
    EXPECT_EQ(frame->GetUsersToolBar()->GetSelectedGroup(), artistsId);
    EXPECT_NE(Status(*frame).find(L" belonging to group 'Artists'"), std::wstring::npos) << Status(*frame);

    // All groups again: every user.
    frame->GetUsersToolBar()->GetGroupCombo()->SelectItem(0, FALSE);
    // FALSE in the selection above suppresses the combo's notification, so the handler is called
    // by hand.
    frame->OnGroupChanged();
    EXPECT_EQ(frame->GetViewTyped()->GetList().GetRowCount(), 2u);
}

TEST_F(UsersFrameTest, GroupComboKeepsAllGroupsFirstAndSortsWithoutCase)
{
    CVDBConstants::DBERROR error;
    unsigned id = 0;
    // "beta" is created before "Alpha", so a combo that kept the order of creation would fail the
    // comparison below.
    ASSERT_TRUE(engine->AddGroup(admin, {0, "beta", 0, true}, id, error)) << error.GetText();
    ASSERT_TRUE(engine->AddGroup(admin, {0, "Alpha", 0, true}, id, error)) << error.GetText();
    // The second AddGroup has overwritten id, so this waits until the console's own data knows
    // "Alpha"; the combo is refreshed only after that.
    ASSERT_TRUE(IdleUntil(
        [&] { return CVQZServersData::GetGroupName(serverId, static_cast<unsigned short>(id)) == L"Alpha"; }));
    CUsersFrame* frame = CUsersFrame::DisplayFiltered(0, serverId, nullptr);
    ASSERT_NE(frame, nullptr);
    frame->OnMainFrameActivated();
    frame->GetUsersToolBar()->SelectServer(serverId);
    frame->GetUsersToolBar()->Refresh();
    const std::vector<std::wstring> groups = Groups(*frame);
    ASSERT_FALSE(groups.empty());
    EXPECT_EQ(groups.front(), L"All groups");
    // The fixed first entry takes no part in the sorting. Skipping it needs a list that is not
    // empty, which the assertion above ensures.
    std::vector<std::wstring> rest(groups.begin() + 1, groups.end());
    std::vector<std::wstring> sorted = rest;
    // Names that differ only in case compare equal here, and std::sort may swap them, so a pair
    // like that would make the expected order uncertain.
    std::sort(sorted.begin(), sorted.end(), [](const std::wstring& a, const std::wstring& b) {
        return QString::fromStdWString(a).toCaseFolded() < QString::fromStdWString(b).toCaseFolded();
    });
    EXPECT_EQ(rest, sorted);
    EXPECT_NE(std::find(rest.begin(), rest.end(), L"Alpha"), rest.end());
}

TEST_F(UsersFrameTest, FollowsUserChangesOfAnotherSession)
{
    CUsersFrame* frame = OpenLive();
    ASSERT_NE(frame, nullptr);
    CUsersView& view = *frame->GetViewTyped();
    // The list window takes its fill on the next pass of the event loop; a selection made
    // before that does not survive it.
    RunLoopUntil([] { return false; }, 100);
    // Row 0 is the Administrator, whom this case neither changes nor deletes, so the count of one
    // selected row has to hold to the end.
    ASSERT_TRUE(view.GetList().SelectRowAt(0, true, false));
    ASSERT_EQ(view.GetList().GetSelectedCount(), 1u);

    CVDBConstants::DBERROR error;
    int annaId = 0;
    ASSERT_TRUE(engine->AddUser(admin, {0, "anna", "Anna Berg", 0, static_cast<int>(artistsId), {}, true},
                                kPaulPassword, annaId, error))
        << error.GetText();
    ASSERT_TRUE(IdleUntil([&] { return view.GetList().GetRowCount() == 3; }));
    EXPECT_EQ(Status(*frame).rfind(L"3 users", 0), 0u);
    EXPECT_EQ(view.GetList().GetSelectedCount(), 1u) << "after the insert";

    kez::engine::UserRecord changed{annaId, "anna", "Anna Lind", 0, static_cast<int>(artistsId), {}, true};
    ASSERT_TRUE(engine->UpdateUser(admin, changed, nullptr, error)) << error.GetText();
    // The update leaves the number of rows at 3, so only the new full name shows that it has
    // arrived.
    ASSERT_TRUE(IdleUntil([&] {
        const CVListCtrl::Rows& rows = view.GetList().GetRows();
        return std::any_of(rows.begin(), rows.end(), [](const CRowForVListCtrl* row) {
            return row->GetColumn<std::wstring>(CRowDbUser::eColFullName) == L"Anna Lind";
        });
    }));

    ASSERT_TRUE(engine->DeleteUser(admin, annaId, error)) << error.GetText();
    ASSERT_TRUE(IdleUntil([&] { return view.GetList().GetRowCount() == 2; }));
    // The selection of the rows that stay is kept.
    EXPECT_EQ(view.GetList().GetSelectedCount(), 1u);
}

TEST_F(UsersFrameTest, ToolTipsAnswerOnlyTheirButtons)
{
    CUsersFrame* frame = OpenLive();
    ASSERT_NE(frame, nullptr);
    const struct
    {
        UINT id;
        // Null marks a button for which the frame must give no text.
        const wchar_t* tip;
    } cases[] = {{ID_USERS_SERVER, L"Server"},
                 {ID_USERS_GROUP, L"Group"},
                 {ID_USERS_NEW, L"Create new user\tF6"},
                 {ID_USERS_EDIT, L"Configure one or more Users\tF4"},
                 {ID_USERS_DELETE, L"Remove existing user\tDel"},
                 {ID_USERS_VIEW_EDIT, nullptr}};
    for (const auto& c : cases) {
        CMFCToolBarButton button(c.id, -1);
        std::wstring tip;
        EXPECT_EQ(frame->GetToolbarButtonToolTipText(&button, tip) != FALSE, c.tip != nullptr) << c.id;
        // The text is compared only where one is expected, as a std::wstring must not be compared
        // with a null pointer.
        if (c.tip) {
            EXPECT_EQ(tip, c.tip);
        }
    }
}

} // namespace
} // namespace kez::users::test
