// The scheduled deploy-tasks window against embedded servers: the search and its filter, the
// servers' notifications, the commands with their questions and answers, the menu and the
// details pane.

#include "ScheduledViewFixture.h"

#include "base/abstractdata/KezQZDeployAgentInfo.h"
#include "base/abstractdata/VXMLDeployTaskCommandIO.h"
#include "base/deploy/connection/KezQZDeployAgentName.h"
#include "base/deploy/connection/KezQZDeployAgents.h"
#include "base/platform/win/WinTypes.h"
#include "gui/controls/CbServerBase.h"
#include "gui/platform/ui/HeaderView.h"
#include "gui/platform/ui/Menu.h"
#include "gui/taskviews/scheduled/TaskIntervalTexter.h"
#include "support/DropSession.h"

#include <ctime>

#include <QCoreApplication>
#include <QTableView>

#include <gtest/gtest.h>

namespace kez::taskviews::test {
namespace {

using Row = CRowSysTaskScheduled;
using View = CVDeployTasksScheduledView;

// An application id other than that of the deploy tasks. Tasks stored under it share the table but
// must stay out of the list.
const CUUID kOtherApplication("11111111-2222-3333-4444555566667777");

class ScheduledViewTest : public ScheduledViewFixture
{
protected:
    // The result is dereferenced unchecked, so the source server has to be logged in when this is
    // called.
    std::wstring SourceName() { return *CKezDbServers::Instance()->GetServerName(sourceId); }
    // Returns the texts of the boxes shown since the last Clear, in order. Tests clear between
    // steps, so that they can compare the whole vector and notice an unexpected box as well.
    std::vector<std::wstring> BoxTexts()
    {
        std::vector<std::wstring> texts;
        for (const auto& box : boxes.Boxes())
            texts.push_back(box.text);
        return texts;
    }
};

class ScheduledViewAsJaneTest : public ScheduledViewTest
{
protected:
    // Makes the fixture log the console in as Jane, who is no administrator; janeId is used to
    // store tasks she owns.
    bool LogInAsJane() const override { return true; }
};

// Both functions are called on the class without a view, so this test needs neither window nor
// server.
TEST(ScheduledViewTexts, CountAndStatement)
{
    EXPECT_EQ(View::FormatCountText(0), L"0 scheduled deploy tasks");
    // Only exactly 1 takes the singular; 0 is worded like 2.
    EXPECT_EQ(View::FormatCountText(1), L"1 scheduled deploy task");
    EXPECT_EQ(View::FormatCountText(2), L"2 scheduled deploy tasks");

    const std::string application = "[sys_Scheduler_Task].[ApplicationID] = {49DEE533-C6FB-4837-9841B0BF403E0C89}";
    const std::string plain = View::BuildSearchStatement(L"");
    // rfind with position 0 can match only at the start, so this checks how the statement begins.
    EXPECT_EQ(plain.rfind("SELECT [sys_Scheduler_Task].[TaskID], ", 0), 0u);
    EXPECT_NE(plain.find(" FROM [sys_Scheduler_Task] WHERE " + application), std::string::npos);
    EXPECT_EQ(plain.find("RQLLIKE"), std::string::npos);
    const std::string like = View::BuildSearchStatement(L"it's");
    // The quote in the pattern is doubled, or the literal would end after "it". The application
    // condition stands in each OR branch because AND binds tighter than OR: written only once, it
    // would let tasks of other applications in through their note or command.
    EXPECT_NE(like.find("WHERE " + application + " AND [sys_Scheduler_Task].[Name] RQLLIKE 'it''s' OR " + application +
                        " AND [sys_Scheduler_Task].[Note] RQLLIKE 'it''s' OR " + application +
                        " AND [sys_Scheduler_Task].[Command] RQLLIKE 'it''s'"),
              std::string::npos)
        << like;
}

TEST_F(ScheduledViewTest, SearchListsTheDeployTasksOfTheChosenServers)
{
    WriteTask(0, L"Alpha");
    WriteTask(0, L"Beta");
    // Lies on the searched server but belongs to another application, so none of the searches
    // below may list it.
    WriteTask(0, L"Other", L"Agent1", L"stored", 1, kOtherApplication);
    WriteTask(1, L"Gamma");

    Search(sourceId);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Alpha", L"Beta"}));
    EXPECT_EQ(StatusText(0), L"2 scheduled deploy tasks");
    EXPECT_EQ(StatusText(1), SourceName());
    EXPECT_EQ(List().GetColumnWidthById(Row::eColServerName), 0) << "one server: no source column";
    // The list registers for the notifications of exactly the servers it searched. Without this,
    // later changes would not reach it.
    EXPECT_EQ(view->GetRegisteredServers(), std::set<std::uint16_t>{sourceId});
    EXPECT_TRUE(view->IsTimerRunning());
    const Row* alpha = view->GetRowSysTaskScheduledAt(0);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetServerId(), sourceId);
    ASSERT_NE(alpha->GetServerName(), nullptr);
    EXPECT_EQ(*alpha->GetServerName(), SourceName());
    EXPECT_NE(alpha->GetTriggersIn(), nullptr);
    const KezAD::ADBase* owner = alpha->FindValue(Row::eColOwnerName);
    ASSERT_NE(owner, nullptr) << "the owner's name from the user cache";
    std::wstring ownerName;
    EXPECT_EQ(owner->GetText(ownerName), L"Administrator");

    // Now Gamma from the target server joins, and since the rows come from two servers, the column
    // with the server's name is shown.
    Search(CCbServerBase::kAllServers);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Alpha", L"Beta", L"Gamma"}));
    EXPECT_EQ(StatusText(0), L"3 scheduled deploy tasks");
    EXPECT_EQ(StatusText(1), L"All servers");
    EXPECT_GT(List().GetColumnWidthById(Row::eColServerName), 0);
    EXPECT_EQ(view->GetRegisteredServers(), (std::set<std::uint16_t>{sourceId, targetId}));

    // Detaching the target takes away its rows and its registration only. The source's two rows
    // stay without another search, and the count goes from 3 to 2.
    view->HandlePreDetachServer(target, &CCbServerBase::kAllServers);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Alpha", L"Beta"}));
    EXPECT_EQ(StatusText(0), L"2 scheduled deploy tasks");
    EXPECT_EQ(view->GetRegisteredServers(), std::set<std::uint16_t>{sourceId});

    // Takes back what a search set up: rows, registrations, the timer and the status texts.
    view->DoClean();
    EXPECT_EQ(Count(), 0u);
    EXPECT_TRUE(view->GetRegisteredServers().empty());
    EXPECT_FALSE(view->IsTimerRunning());
    EXPECT_EQ(StatusText(0), L"");
    EXPECT_EQ(StatusText(1), L"");
}

TEST_F(ScheduledViewTest, FilterCases)
{
    // The search looks at name, note and command, so each task differs in at least one of them.
    // The expected names below are in sorted order, not in the order of writing.
    WriteTask(0, L"Alpha", L"Agent1", L"night copy");
    WriteTask(0, L"it's mine");
    WriteTask(0, L"Beta");
    struct Case
    {
        const wchar_t* like;
        std::vector<std::wstring> names;
    };
    // "night copy" finds Alpha by its note, "stored" the two tasks with the default note, and
    // "<DeployTask/>" all three by their command. "lph" finds nothing because a pattern has to
    // cover the whole value. The quotes in the last pattern are doubled, so it stays one literal;
    // passed on as they are, they would turn it into a condition that holds for each task.
    const Case cases[] = {
        {L"", {L"Alpha", L"Beta", L"it's mine"}},
        {L"Alpha", {L"Alpha"}},
        {L"it's mine", {L"it's mine"}},
        {L"night copy", {L"Alpha"}},
        {L"stored", {L"Beta", L"it's mine"}},
        {L"<DeployTask/>", {L"Alpha", L"Beta", L"it's mine"}},
        {L"nobody", {}},
        // The server's patterns match whole values; the list keeps what the server found.
        {L"*lph*", {L"Alpha"}},
        {L"*night*", {L"Alpha"}},
        {L"?eta", {L"Beta"}},
        {L"lph", {}},
        {L"' OR 1=1 OR ''='", {}},
    };
    for (const Case& c : cases) {
        // Copies the wide text character by character, which is enough for the plain ASCII
        // patterns of the table.
        SCOPED_TRACE(std::string(c.like, c.like + std::wcslen(c.like)));
        Search(sourceId, c.like);
        EXPECT_EQ(Names(), c.names);
    }
}

TEST_F(ScheduledViewTest, NotificationsKeepTheListCurrent)
{
    const CDBTask alpha = WriteTask(0, L"Alpha");
    const CDBTask beta = WriteTask(0, L"Beta");
    Search(sourceId);
    ASSERT_EQ(Count(), 2u);

    // The first two must not show up: the target was not searched, and the second belongs to
    // another application. Delta is written last and is the one waited for; the comparison of the
    // names then shows that neither of the others came in.
    WriteTask(1, L"On target");
    WriteTask(0, L"Other application", L"Agent1", L"stored", 1, kOtherApplication);
    WriteTask(0, L"Delta");
    ASSERT_TRUE(Eventually([&] { return Count() == 3; }));
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Alpha", L"Beta", L"Delta"}));
    EXPECT_EQ(StatusText(0), L"2 scheduled deploy tasks") << "an added task leaves the count alone";

    ASSERT_TRUE(SetStoredPaused(alpha.TaskID, 1));
    // The row is looked up anew on each pass, so no pointer to a row is kept while notifications
    // change the list.
    ASSERT_TRUE(Eventually([&] { return RowOf(alpha.TaskID) && RowOf(alpha.TaskID)->GetPausedValue() == 1; }));
    EXPECT_EQ(RowOf(alpha.TaskID)->GetColorState(), Row::eColorStatePaused);
    // Setting the flag back has to remove the colour too, not just the value.
    ASSERT_TRUE(SetStoredPaused(alpha.TaskID, 0));
    ASSERT_TRUE(Eventually([&] { return RowOf(alpha.TaskID)->GetPausedValue() == 0; }));
    EXPECT_EQ(RowOf(alpha.TaskID)->GetColorState(), Row::eColorStateNone);

    CVDBConstants::DBERROR error;
    ASSERT_TRUE(CDBTask::DeleteTask(admins[0].get(), beta.TaskID, error)) << error.GetText();
    ASSERT_TRUE(Eventually([&] { return RowOf(beta.TaskID) == nullptr; }));
    // A removal does bring the count up to date, from the rows themselves: 3 - 1 = 2. Lowering the
    // earlier text by one would have given 1.
    EXPECT_EQ(StatusText(0), L"2 scheduled deploy tasks");
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Alpha", L"Delta"}));
}

TEST_F(ScheduledViewTest, ShownAgainTheWindowReadsItsTasksAgain)
{
    WriteTask(0, L"Alpha");
    // Nothing has been searched yet, so there is no search that the window could repeat.
    window->UpdateActivation(true);
    EXPECT_EQ(Count(), 0u) << "the first showing leaves the search to the user";
    Search(sourceId);
    ASSERT_EQ(Count(), 1u);

    window->UpdateActivation(false);
    EXPECT_EQ(Count(), 0u) << "hiding empties the list";
    // Written while the window is hidden and follows no server, so only a new search on showing
    // can bring this task in.
    WriteTask(0, L"Beta");
    window->UpdateActivation(true);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Alpha", L"Beta"}));
    EXPECT_EQ(StatusText(0), L"2 scheduled deploy tasks");
    // And it follows the server again.
    WriteTask(0, L"Gamma");
    // Shows that the registration for notifications came back together with the rows.
    EXPECT_TRUE(Eventually([&] { return Count() == 3; }));
}

TEST_F(ScheduledViewTest, AddedTasksPassTheFilterFirst)
{
    WriteTask(0, L"Alpha");
    Search(sourceId, L"*lph*");
    ASSERT_EQ(Names(), std::vector<std::wstring>{L"Alpha"});
    // Written before Alphabet, so the filter has to turn it down on the way to the second row. Had
    // it been let in, the count could reach 2 as well, but the names would differ.
    WriteTask(0, L"Zulu");
    WriteTask(0, L"Alphabet");
    ASSERT_TRUE(Eventually([&] { return Count() == 2; }));
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Alpha", L"Alphabet"}));
}

TEST_F(ScheduledViewTest, PauseAndContinueWriteTheStoredFlag)
{
    const CDBTask alpha = WriteTask(0, L"Alpha");
    const CDBTask beta = WriteTask(0, L"Beta");
    Search(sourceId);

    Select({alpha.TaskID});
    // The answer is queued beforehand because the box opens and waits inside the call below.
    boxes.QueueAnswer(IDYES);
    view->DoPauseOrContinue(true);
    // With a single task the question names it and its agent; with several it gives numbers, as
    // further down.
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{
                              L"You are about to pause the deploy task 'Alpha' scheduled on deploy agent 'Agent1'.\n\n"
                              L"Are you sure you want to do so?\n\nNote: If the task is currently deploying data, "
                              L"pausing may not be effective immediately!"});
    EXPECT_EQ(StoredPaused(alpha.TaskID), 1);
    // The store has the new flag as soon as the command returns, but the row changes only with the
    // server's notification and has to be waited for.
    ASSERT_TRUE(Eventually([&] { return RowOf(alpha.TaskID)->GetPausedValue() == 1; }));

    boxes.Clear();
    // No answer is queued: a task that is already paused brings only this message and no question.
    view->DoPauseOrContinue(true);
    EXPECT_EQ(BoxTexts(),
              std::vector<std::wstring>{L"The deploy task 'Alpha' on deploy agent 'Agent1' is already paused."});

    boxes.Clear();
    // One of the two is paused already. The question counts only the task that would change and
    // mentions the other in a note.
    Select({alpha.TaskID, beta.TaskID});
    boxes.QueueAnswer(IDNO);
    view->DoPauseOrContinue(true);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{
                              L"You are about to pause 1 deploy task scheduled on deploy agent 'Agent1'.\n\nNote:\nThe "
                              L"selection contains 1 deploy task that is already paused.\n\nAre you sure you want to "
                              L"do so?\n\nNote: If the task is currently deploying data, pausing may not be effective "
                              L"immediately!"});
    EXPECT_EQ(StoredPaused(beta.TaskID), 0) << "answered No";

    boxes.Clear();
    boxes.QueueAnswer(IDYES);
    // The selection is still the same, seen from the other side: Alpha is the one to continue, and
    // Beta counts as already continued.
    view->DoPauseOrContinue(false);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"You are about to continue 1 deploy task paused on deploy agent "
                                                    L"'Agent1'.\n\nNote:\nThe selection contains 1 deploy task that is "
                                                    L"already continued.\n\nAre you sure you want to do so?"});
    EXPECT_EQ(StoredPaused(alpha.TaskID), 0);
    EXPECT_EQ(StoredPaused(beta.TaskID), 0);
}

TEST_F(ScheduledViewTest, ContinuingTasksTheAgentContinuesItself)
{
    const CDBTask task = WriteTask(0, L"Alpha");
    // Reason 3 is a pause made by the agent, which ends it by itself. Both flags are set before
    // the search, so the rows have them from the start.
    ASSERT_TRUE(SetStoredPaused(task.TaskID, 3));
    const CDBTask other = WriteTask(0, L"Beta");
    ASSERT_TRUE(SetStoredPaused(other.TaskID, 3));
    Search(sourceId);
    Select({task.TaskID, other.TaskID});
    // With nothing that the user could continue, there is a message instead of a question, and the
    // stored reason stays untouched.
    view->DoPauseOrContinue(false);
    EXPECT_EQ(BoxTexts(),
              std::vector<std::wstring>{L"The selection does not contain any deploy tasks that could be continued."});
    EXPECT_EQ(StoredPaused(task.TaskID), 3);
}

TEST_F(ScheduledViewTest, DeleteRemovesTheStoredTask)
{
    const CDBTask alpha = WriteTask(0, L"Alpha");
    const CDBTask beta = WriteTask(0, L"Beta");
    Search(sourceId);

    Select({beta.TaskID});
    boxes.QueueAnswer(IDNO);
    view->OnDeleteFromLcDeployTasksScheduled();
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"You are about to delete the deploy task 'Beta' on deploy agent "
                                                    L"'Agent1'.\nAre you sure you want to do so?"});
    // StoredPaused gives the flag of a stored task, so 0 means that the task is still there and
    // not paused.
    EXPECT_EQ(StoredPaused(beta.TaskID), 0) << "answered No";

    boxes.Clear();
    Select({alpha.TaskID, beta.TaskID});
    boxes.QueueAnswer(IDYES);
    view->OnDeleteFromLcDeployTasksScheduled();
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"You are about to delete 2 deploy tasks on deploy agent "
                                                    L"'Agent1'.\nAre you sure you want to do so?"});
    // -1 is the answer for a task that is no longer stored.
    EXPECT_EQ(StoredPaused(alpha.TaskID), -1);
    EXPECT_EQ(StoredPaused(beta.TaskID), -1);
    ASSERT_TRUE(Eventually([&] { return Count() == 0; })) << "the rows leave with the servers' notifications";
    EXPECT_EQ(StatusText(0), L"0 scheduled deploy tasks");
}

TEST_F(ScheduledViewAsJaneTest, RightsAreCheckedByTheConsoleAndTheServer)
{
    // Owned by Jane, so the console's own check lets her change it. The server judges by its own
    // rules and still refuses, which makes this task reach the second check.
    const CDBTask mine = WriteTask(0, L"Mine", L"Agent1", L"stored", static_cast<std::uint16_t>(janeId));
    const CDBTask theirs = WriteTask(0, L"Theirs");
    Search(sourceId);
    ASSERT_EQ(Count(), 2u);

    // Not hers: refused before anything is sent.
    Select({theirs.TaskID});
    // No answer is queued, since the console refuses without a question when none of the selected
    // tasks may be changed.
    view->DoPauseOrContinue(true);
    EXPECT_EQ(BoxTexts(),
              std::vector<std::wstring>{L"The deploy task 'Theirs' scheduled on deploy agent 'Agent1' "
                                        L"cannot be paused,\nbecause you are not logged in as an "
                                        L"Administrator on server '" +
                                        SourceName() + L"' and you are not the owner of this deploy task!"});

    // One of hers among them: asked, the other refused, hers refused by the server.
    boxes.Clear();
    Select({mine.TaskID, theirs.TaskID});
    boxes.QueueAnswer(IDYES);
    view->DoPauseOrContinue(true);
    const std::vector<std::wstring> texts = BoxTexts();
    // The three boxes are the question about both tasks, the server's refusal for Mine and the
    // summary for Theirs.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].rfind(L"You are about to pause 2 deploy tasks scheduled on deploy agent 'Agent1'.", 0), 0u);
    // Only the beginning is compared; the rest of the message is left open.
    EXPECT_EQ(texts[1].rfind(L"Sorry,\nthe deploy task 'Mine' could not be paused.", 0), 0u) << texts[1];
    // The 1 of 2 is the task that the console held back. The one refused by the server had its own
    // message before and is not counted again.
    EXPECT_EQ(texts[2], L"1 of 2 selected deploy tasks could not be paused.\nThe reason for it is that you are not "
                        L"logged in as an Administrator and are not the owner of the deploy task.");
    EXPECT_EQ(StoredPaused(mine.TaskID), 0);
    EXPECT_EQ(StoredPaused(theirs.TaskID), 0);

    boxes.Clear();
    boxes.QueueAnswer(IDYES);
    // Both tasks are still selected, so deleting goes the same way: question, refusal by the
    // server, summary.
    view->OnDeleteFromLcDeployTasksScheduled();
    const std::vector<std::wstring> deleted = BoxTexts();
    ASSERT_EQ(deleted.size(), 3u);
    EXPECT_EQ(deleted[1].rfind(L"Sorry,\nthe deploy task 'Mine' could not be deleted.\n\nExecuteRQLStatement(RQL DEL "
                               L"{A88B81C4-F368-49F8-8237C576EF79629D}.{",
                               0),
              0u)
        << deleted[1];
    EXPECT_EQ(deleted[2], L"1 of 2 selected deploy tasks could not be deleted!\nThe reason for it is that you are not "
                          L"logged in as an Administrator and are not the owner of this deploy task.");
    EXPECT_EQ(StoredPaused(mine.TaskID), 0) << "still stored";
    EXPECT_EQ(StoredPaused(theirs.TaskID), 0) << "still stored";
}

TEST_F(ScheduledViewTest, ContextMenuFollowsTheSelection)
{
    // The four tasks cover the pause states that the menu tells apart: not paused, paused by the
    // user (1), and twice paused by the agent (3), so that a selection can consist of such tasks
    // alone.
    const CDBTask running = WriteTask(0, L"Running");
    const CDBTask paused = WriteTask(0, L"Paused");
    ASSERT_TRUE(SetStoredPaused(paused.TaskID, 1));
    const CDBTask byAgent = WriteTask(0, L"ByAgent");
    ASSERT_TRUE(SetStoredPaused(byAgent.TaskID, 3));
    const CDBTask byAgentToo = WriteTask(0, L"ByAgentToo");
    ASSERT_TRUE(SetStoredPaused(byAgentToo.TaskID, 3));
    Search(sourceId);

    // GetMenuState returns this for a command that the menu does not contain.
    constexpr UINT kGone = 0xFFFFFFFF;
    struct Case
    {
        const char* name;
        std::vector<CUUID> selection;
        const wchar_t* pause;  // null: removed
        const wchar_t* resume; // null: removed
        bool resumeGrayed;
        bool startAndPropertiesGrayed;
    };
    // Pause stays if a selected task can be paused, and also with no selection. Continue stays if
    // the user can continue one of them; if they all wait for the agent, it stays grayed and its
    // text says so. Properties needs exactly one selected task.
    const Case cases[] = {
        {"nothing", {}, L"&Pause selected tasks...\tPause", nullptr, false, true},
        {"one running",
         {running.TaskID},
         L"&Pause deploy task 'Running' scheduled on deploy agent 'Agent1'...\tPause",
         nullptr,
         false,
         false},
        {"one paused",
         {paused.TaskID},
         nullptr,
         L"&Continue deploy task 'Paused' paused on deploy agent 'Agent1'...\tSpace",
         false,
         false},
        {"one paused by the agent",
         {byAgent.TaskID},
         nullptr,
         L"The deploy task 'ByAgent' paused BY deploy agent 'Agent1' will automatically continue",
         true,
         false},
        {"mixed",
         {running.TaskID, paused.TaskID},
         L"&Pause selected tasks...\tPause",
         L"&Continue selected tasks...\tSpace",
         false,
         true},
        {"all continue by themselves",
         {byAgent.TaskID, byAgentToo.TaskID},
         nullptr,
         L"The selected tasks will automatically continue",
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.selection);
        // Loaded afresh for each case, because PrepareContextMenu removes items and rewrites
        // texts, which would carry over to the next one.
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(View::kMenuResource));
        CMenu* popup = menu.GetSubMenu(0);
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(view->PrepareContextMenu(*popup));
        std::wstring text;
        if (c.pause) {
            popup->GetMenuString(View::kCmdPause, text, MF_BYCOMMAND);
            EXPECT_EQ(text, c.pause);
        } else {
            EXPECT_EQ(popup->GetMenuState(View::kCmdPause, MF_BYCOMMAND), kGone);
        }
        if (c.resume) {
            popup->GetMenuString(View::kCmdContinue, text, MF_BYCOMMAND);
            EXPECT_EQ(text, c.resume);
            // MF_GRAYED is one bit of the state, so it is masked out before the comparison.
            EXPECT_EQ((popup->GetMenuState(View::kCmdContinue, MF_BYCOMMAND) & MF_GRAYED) != 0, c.resumeGrayed);
        } else {
            EXPECT_EQ(popup->GetMenuState(View::kCmdContinue, MF_BYCOMMAND), kGone);
        }
        // Only Properties is compared with this column. Start has a check of its own below,
        // because it stays grayed here for a single task as well.
        EXPECT_EQ((popup->GetMenuState(View::kCmdProperties, MF_BYCOMMAND) & MF_GRAYED) != 0,
                  c.startAndPropertiesGrayed);
        if (c.selection.size() == 1) {
            popup->GetMenuString(View::kCmdStartOrRestart, text, MF_BYCOMMAND);
            EXPECT_EQ(text.rfind(L"&Start deploy task '", 0), 0u) << "not listed as running";
            EXPECT_NE(popup->GetMenuState(View::kCmdStartOrRestart, MF_BYCOMMAND) & MF_GRAYED, 0u)
                << "only realtime tasks start";
            popup->GetMenuString(View::kCmdDelete, text, MF_BYCOMMAND);
            EXPECT_EQ(text.rfind(L"&Delete deploy task '", 0), 0u);
        }
        menu.DestroyMenu();
    }
}

TEST_F(ScheduledViewTest, CommandsAreOfferedAgainOverAReestablishedConnection)
{
    const CDBTask running = WriteTask(0, L"Running");
    const CDBTask paused = WriteTask(0, L"Paused");
    ASSERT_TRUE(SetStoredPaused(paused.TaskID, 1));
    Search(sourceId);
    const struct
    {
        const char* name;
        CUUID task;
        UINT command; // pause or continue, whichever the menu keeps
    } cases[] = {
        {"a running task pauses", running.TaskID, View::kCmdPause},
        {"a paused task continues", paused.TaskID, View::kCmdContinue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem;
        // The session is dropped before the selection is made, so both the selection and the
        // building of the menu start with a lost connection. It is done in each case, since the
        // first one restores it.
        ASSERT_TRUE(kez::test::DropSession(*admins[0], *source, problem)) << problem;
        Select({c.task});
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(View::kMenuResource));
        CMenu* popup = menu.GetSubMenu(0);
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(view->PrepareContextMenu(*popup));
        // A removed item would fail here as well: its state is 0xFFFFFFFF, in which the MF_GRAYED
        // bit is set. The check thus shows that the command is present and enabled.
        EXPECT_EQ(popup->GetMenuState(c.command, MF_BYCOMMAND) & MF_GRAYED, 0u);
        EXPECT_EQ(popup->GetMenuState(View::kCmdDelete, MF_BYCOMMAND) & MF_GRAYED, 0u);
        // The commands must be on offer because the connection works again, not although it is
        // still down.
        EXPECT_TRUE(source->IsValid());
        menu.DestroyMenu();
    }
}

TEST_F(ScheduledViewTest, DetailsPaneShowsTheSelectedTask)
{
    const CDBTask alpha = WriteTask(0, L"Alpha", L"Agent1", L"night copy");
    Search(sourceId);
    int index = 0;
    // The argument points to a row index: 0 is the first row, and -1, used at the end, stands for
    // no row.
    view->DoDisplayInDetailsView(&index, false);
    EXPECT_EQ(details->GetShownUUID(), alpha.TaskID);
    EXPECT_EQ(details->GetControlText(CVDeployTasksScheduledViewDetails::kIdName), L"Alpha");
    EXPECT_EQ(details->GetControlText(CVDeployTasksScheduledViewDetails::kIdDeployAgent), L"Agent1");
    EXPECT_EQ(details->GetControlText(CVDeployTasksScheduledViewDetails::kIdSourceServer), SourceName());
    EXPECT_EQ(details->GetControlText(CVDeployTasksScheduledViewDetails::kIdDescription), L"night copy");
    EXPECT_EQ(details->GetControlText(CVDeployTasksScheduledViewDetails::kIdMode), L"Recurring forever");
    EXPECT_EQ(details->GetControlText(CVDeployTasksScheduledViewDetails::kIdEnd), L"Forever");
    EXPECT_EQ(details->GetControlText(CVDeployTasksScheduledViewDetails::kIdInterval), L"Each day");
    EXPECT_TRUE(details->IsPropertiesEnabled());

    // Empties the pane first, so that what it shows next can come only from the selection.
    details->Init();
    Select({alpha.TaskID});
    EXPECT_EQ(details->GetShownUUID(), alpha.TaskID) << "the one selected row is shown";
    Select({});
    EXPECT_TRUE(details->GetShownUUID().IsNull()) << "no selection empties the pane";

    index = -1;
    view->DoDisplayInDetailsView(&index, false);
    EXPECT_TRUE(details->GetShownUUID().IsNull());
    EXPECT_EQ(details->GetControlText(CVDeployTasksScheduledViewDetails::kIdName), L"");
    EXPECT_FALSE(details->IsPropertiesEnabled());
}

TEST_F(ScheduledViewTest, DetailsScheduleTexts)
{
    struct Case
    {
        std::int64_t start;
        std::int64_t end;
        std::int32_t interval;
        const wchar_t* mode;
        const wchar_t* startLabel;
        bool startSet;
        // Null where the end is a date, whose text depends on the time zone; the test then checks
        // only that there is some text other than "Forever".
        const wchar_t* end_;
    };
    // The mode follows from the three numbers. Equal start and end mean once, even with an
    // interval of 1. An end of 0 with an interval of 3600 recurs forever. 2000086400 lies 86400 s,
    // one day, after the start, so the last task recurs until then.
    const Case cases[] = {
        {0, 0, 0, L"Once immediate", L"At:", false, L""},
        {2000000000, 2000000000, 1, L"Once", L"At:", true, L""},
        {2000000000, 0, 3600, L"Recurring forever", L"Beginning with:", true, L"Forever"},
        {2000000000, 2000086400, 3600, L"Recurring", L"Beginning with:", true, nullptr},
    };
    int n = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        SScheduledTaskDetails record;
        record.m_TaskUUID = CUUID("A1B2C3D4-0000-1111-2222333344445555");
        record.m_strName = L"Task";
        record.m_Start = CTimeVQZA(c.start);
        record.m_End = CTimeVQZA(c.end);
        record.m_iInterval = c.interval;
        // Clears the texts of the case before, so that a control that Set leaves alone cannot pass
        // with an old text.
        details->Init();
        details->Set(record.m_TaskUUID, record, false);
        EXPECT_EQ(details->GetControlText(CVDeployTasksScheduledViewDetails::kIdMode), c.mode);
        EXPECT_EQ(details->GetControlText(CVDeployTasksScheduledViewDetails::kIdStStart), c.startLabel);
        const std::wstring start = details->GetControlText(CVDeployTasksScheduledViewDetails::kIdStart);
        // A start of 0 is no date and reads N/A, so the two sides agree in each case.
        EXPECT_EQ(start == L"N/A", !c.startSet) << start;
        const std::wstring end = details->GetControlText(CVDeployTasksScheduledViewDetails::kIdEnd);
        if (c.end_)
            EXPECT_EQ(end, c.end_);
        else
            EXPECT_FALSE(end.empty() || end == L"Forever");
        EXPECT_FALSE(details->IsPropertiesEnabled()) << "no source server";
        ++n;
    }
}

TEST_F(ScheduledViewTest, TimerMarksTasksOfUnknownAgents)
{
    const CDBTask known = WriteTask(0, L"Known", L"Agent1");
    const CDBTask gone = WriteTask(0, L"Gone", L"Nowhere");
    // A finished agent search, then the one agent it found.
    CKezQZDeployAgents* agents = CKezQZDeployAgents::Instance();
    // An agent can be called missing only after a search has finished; before that, an agent might
    // just not have answered yet.
    agents->GetAvailableDeployAgents(nullptr, true, false);
    CKezQZDeployAgentInfo info;
    DWORD wait = 30000;
    bool timedOut = false;
    // Asks for an agent that does not exist, which waits until the search is over or 30 s have
    // passed. That timedOut stays false proves the former.
    agents->GetDeployAgent(L"nobody", info, wait, &timedOut);
    ASSERT_FALSE(timedOut);
    info.m_i64ClockDifference = 120;
    agents->AddFoundAgent(CKezQZDeployAgentName(L"Agent1"), info);

    Search(sourceId);
    EXPECT_EQ(RowOf(known.TaskID)->GetColorState(), Row::eColorStateNone);
    // The agent's clock difference of 120 s goes into the countdown of its task, as the agent
    // starts tasks by its own clock.
    EXPECT_EQ(RowOf(known.TaskID)->GetTriggersIn()->Get()->ClockOffset, 120);
    EXPECT_EQ(RowOf(gone.TaskID)->GetColorState(), Row::eColorStateAgentMissing);
    // Called directly instead of waiting for the timer. The repeated check has to come to the same
    // result as the search did.
    view->OnTimer(View::kTimerId);
    EXPECT_EQ(RowOf(gone.TaskID)->GetColorState(), Row::eColorStateAgentMissing);
    EXPECT_EQ(RowOf(known.TaskID)->GetColorState(), Row::eColorStateNone);
}

TEST_F(ScheduledViewTest, RealtimeTasksPerformOnModificationEvents)
{
    // The command is written by the same class that handles the XML elsewhere, so the row has to
    // find the deploy mode in real task text.
    CVXMLDeployTaskCommand command;
    command.Options.DeployMode = CVXMLDeployTaskCommand::DeployModeRealtime;
    CVXMLDeployTaskCommandIO io(std::wstring(), command);
    io.Write();
    // The start lies 100 s in the past. This has nothing to do with the -100 expected below.
    const std::int64_t past = static_cast<std::int64_t>(std::time(nullptr)) - 100;
    CDBTask task =
        WriteTask(0, L"Live", L"Agent1", L"stored", 1, CDBTask::DeployTaskApplicationID(), io.GetText(), past);
    Search(sourceId);
    Row* row = RowOf(task.TaskID);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetEDeployMode(), CVXMLDeployTaskCommand::DeployModeRealtime);
    ASSERT_NE(row->GetInterval(), nullptr);
    // -100 is the interval value that the list puts in for realtime tasks; FormatTaskInterval
    // turns it into "On modification events", as the end of this test shows.
    EXPECT_EQ(*row->GetInterval()->Get(), -100);
    std::wstring text;
    EXPECT_EQ(row->GetTriggersIn()->GetText(text), L"Realtime");

    Select({task.TaskID});
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(View::kMenuResource));
    ASSERT_TRUE(view->PrepareContextMenu(*menu.GetSubMenu(0)));
    menu.GetSubMenu(0)->GetMenuString(View::kCmdStartOrRestart, text, MF_BYCOMMAND);
    EXPECT_EQ(text, L"&Start deploy task 'Live' running on deploy agent 'Agent1'...");
    // Start is enabled here because the task is a realtime one and is not listed as running.
    EXPECT_EQ(menu.GetSubMenu(0)->GetMenuState(View::kCmdStartOrRestart, MF_BYCOMMAND) & MF_GRAYED, 0u);
    menu.DestroyMenu();

    // A changed interval is stored, the list keeps the realtime interval.
    CVDBRow stored;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(CDBTask::ReadTask(admins[0].get(), task, error, &stored)) << error.GetText();
    task.Interval = 600;
    ASSERT_TRUE(CDBTask::UpdateTask(admins[0].get(), task, &stored, error)) << error.GetText();
    // The new interval must not be visible in the list, so there would be nothing to wait for. The
    // second update changes the note, and once that arrives, the first update has had its effect
    // too.
    task.Note = L"changed later";
    ASSERT_TRUE(CDBTask::UpdateTask(admins[0].get(), task, &stored, error)) << error.GetText();
    ASSERT_TRUE(Eventually([&] {
        // The note's value can be null, so it is tested before it is read.
        return RowOf(task.TaskID)->GetNote()->Get() && *RowOf(task.TaskID)->GetNote()->Get() == L"changed later";
    }));
    EXPECT_EQ(*RowOf(task.TaskID)->GetInterval()->Get(), -100);
    EXPECT_EQ(kez::taskviews::FormatTaskInterval(*RowOf(task.TaskID)->GetInterval()->Get()), L"On modification events");
}

TEST_F(ScheduledViewTest, FilterPaneChoosesTheServerAndSearches)
{
    WriteTask(0, L"Alpha");
    WriteTask(1, L"Gamma");
    // A result other than 0 tells the sender that the server was not accepted.
    EXPECT_NE(filter->OnAttachServer(0, 0), 0) << "server id 0 is refused";

    CCbServer& combo = filter->GetServerCombo();
    const int target = CCbServerBase::GetIndexOfServer(&combo, targetId);
    ASSERT_GE(target, 0);
    // As in Win32, setting the selection from code sends no notification, so the handler is called
    // by hand.
    combo.SetCurSel(target);
    filter->OnSelchangeCbServer();
    EXPECT_EQ(filter->GetSelectedServerId(), targetId);
    EXPECT_EQ(toolBar->GetRememberedServer(), targetId) << "the toolbar follows";
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"Gamma"}) << "and the list searches";

    // The list is emptied first, so that an unwanted search would show up as rows.
    view->DoClean();
    filter->OnSelchangeCbServer();
    EXPECT_EQ(Count(), 0u) << "the same server again starts no search";

    const int all = CCbServerBase::GetIndexOfServer(&combo, CCbServerBase::kAllServers);
    ASSERT_GE(all, 0);
    combo.SetCurSel(all);
    filter->OnSelchangeCbServer();
    EXPECT_EQ(toolBar->GetRememberedServer(), CCbServerBase::kAllServers);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Alpha", L"Gamma"}));
}

TEST_F(ScheduledViewTest, DetailsPropertiesNeedTheSourceServer)
{
    SScheduledTaskDetails record;
    record.m_TaskUUID = CUUID("A1B2C3D4-0000-1111-2222333344445555");
    record.m_strName = L"Task";
    details->Set(record.m_TaskUUID, record, true);
    // The record names no source server, so the command stops there. The second call has a name,
    // but the console is not logged in to such a server, which gives the other message.
    details->OnPbProperties();
    record.m_strSourceServer = L"Nowhere";
    details->Set(record.m_TaskUUID, record, true);
    details->OnPbProperties();
    // The boxes are not cleared in between, so this checks both messages and their order.
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::wstring>{
                  L"The properties of this deploy tasks cannot be displayed,\nbecause we do not have a "
                  L"source server available.",
                  L"The properties of this deploy tasks cannot be displayed,\nbecause you are not logged "
                  L"into the Kez Quozen 'Nowhere' where it is stored.\nPlease log on to this Kez Quozen and "
                  L"try again."}));
}

TEST_F(ScheduledViewTest, ListLayoutIsSavedAndLoaded)
{
    EXPECT_TRUE(filter->HasDataLikeDropTarget());
    const std::wstring key = L"test\\scheduled-layout";
    const int width = List().GetColumnWidthById(CRowSysTask::eColName);
    ASSERT_GT(width, 0);
    view->SaveListSettings(key);
    // A hidden column reports the width 0, so loading the settings has to bring back both its
    // visibility and its width.
    List().HideColumn(CRowSysTask::eColName);
    ASSERT_EQ(List().GetColumnWidthById(CRowSysTask::eColName), 0);
    view->LoadListSettings(key);
    EXPECT_EQ(List().GetColumnWidthById(CRowSysTask::eColName), width);
    view->LoadListSettings(L"");
    EXPECT_EQ(List().GetColumnWidthById(CRowSysTask::eColName), width);
}

} // namespace
// The list shows every header whole, its sort marks too, until the user sizes the columns;
// a hidden column stays hidden.
TEST_F(ScheduledViewTest, HeadersShowWholeWithTheirSortMarks)
{
    // Lets Qt handle the layout requests that are still queued; measured earlier, the columns
    // could have widths from before the layout.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    const QTableView* table = List().View();
    ASSERT_NE(table, nullptr);
    // FittingWidth belongs to the project's own header class, so a plain Qt header would make the
    // test fail here.
    const auto* header = dynamic_cast<const kez::ui::HeaderView*>(table->horizontalHeader());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(List().GetColumnWidthById(Row::eColServerName), 0);
    for (int i = 0; i < List().GetColumnCount(); ++i) {
        // Hidden columns have the width 0 and could never reach the fitting width, so they are
        // left out.
        if (List().GetColumnWidth(i) == 0)
            continue;
        // Puts the column's header text into a failure message, as the index alone would say
        // little.
        SCOPED_TRACE(header->model()->headerData(i, Qt::Horizontal).toString().toStdString());
        // At least, not exactly: a column may be wider than its header needs, but never so narrow
        // that the text or the sort mark is cut off.
        EXPECT_GE(List().GetColumnWidth(i), header->FittingWidth(i));
    }
}

} // namespace kez::taskviews::test
