// The running-tasks list against a qzagent process (KEZ_QZAGENT_BINARY) running real deploy
// tasks: polling set-up, rows from the agent's events and answers, the details pane's task,
// the commands with their answers, and a lost agent.

#include "RunningViewFixture.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/VListCtrlColor.h"
#include "base/deploy/connection/ThreadDeployAgentTCPCommunication.h"
#include "base/deploy/protocol/DeployAgentResults.h"
#include "base/deploy/support/WaitingWindowTarget.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/serverdata/VQZServersData.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/platform/ui/Menu.h"
#include "gui/taskviews/running/RowDeployTaskRunning.h"

#include <gtest/gtest.h>

namespace {

using kez::taskviews::test::RunningViewFixture;
using CThread = CThreadDeployAgentTCPCommunication;

// Tests the running-tasks list in two ways: with a real agent process, whose events, answers and
// loss change the rows, and with records made by this helper and put straight into the view. The
// fixture's links record what the view tells its surroundings, such as the task for the details
// pane, pauses, states and opened sheets. Agent tests call StartAndWatch first and then run the
// message loop until a condition holds, because the agent's news arrives as messages. A second
// fixture adds a server on which the user is no administrator.
CRowDeployAgent::SRunningTaskEx Task(const std::wstring& agent, std::uint32_t tid, const std::wstring& name,
                                     int pauseReason = 0, int type = 1, int state = 2)
{
    SRunningTask task;
    task.threadId = tid;
    task.name = name;
    // One fixed id for all made-up tasks. Rows are told apart by agent name and thread id, so
    // several rows may share it.
    task.taskUUID = CUUID("11111111-2222-3333-4444-555555555555");
    task.sourceServerBeforeAt = L"Source";
    task.sourceServerAfterAt = L"LOCALHOST";
    task.owner = L"nobody";
    task.taskType = type;
    task.taskState = state;
    task.pauseReason = pauseReason;
    return CRowDeployAgent::SRunningTaskEx(task, agent);
}

class RunningViewTest : public RunningViewFixture
{
protected:
    // Whether the agent's log tells that it sent the line.
    bool AgentSent(const std::string& line) const
    {
        // Searches for the line with its quotes, so a longer line that merely begins with the same
        // text does not match.
        for (const std::string& logged : agent.LogLines())
            if (logged.find("sent \"" + line + "\"") != std::string::npos)
                return true;
        return false;
    }
};

// Follows one task through its whole life in the list: the row appears, gets its total and its
// positions, is selected for the details pane, and goes when the run ends.
TEST_F(RunningViewTest, ListsATaskFromStartThroughProgressToItsEnd)
{
    // Slow enough for the one-second polling to see the copy go on, even on a loaded machine.
    ASSERT_NO_FATAL_FAILURE(StartAndWatch(2500));
    EXPECT_EQ(links.pollingStatus, (std::vector<std::tuple<std::wstring, bool, bool>>{{L"Agent1", true, false}}));
    // A second watch of the agent changes nothing.
    EXPECT_FALSE(view->InitiatePollingOfOneDeployAgent(nullptr, Address(), L"Agent1"));
    EXPECT_EQ(view->GetPollingCount(), 1u);

    const CDBTask task = WriteAgentTask();
    ASSERT_TRUE(RunUntil([&] { return RowCount() == 1; }));
    // This pointer is used only until the message loop runs again. The conditions further down
    // fetch the row anew and check it for null, because an event can remove it while the loop
    // runs.
    const CRowDeployTaskRunning* row = RowAt(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetAgentName(), L"Agent1");
    EXPECT_EQ(row->GetName(), L"Deploy");
    EXPECT_EQ(row->GetTaskUUID(), task.TaskID);
    EXPECT_EQ(row->GetSourceServer(), L"Source@LOCALHOST");
    EXPECT_EQ(PaneText(0), L"1 running deploy task");
    std::uint32_t tid = 0;
    EXPECT_TRUE(view->GetThreadIdOfRunningTask(task.TaskID, tid));
    EXPECT_EQ(tid, row->GetThreadId());
    // Starts at a value other than 0 to show that a failed search sets the output to 0 and does
    // not leave it as it was.
    std::uint32_t none = 5;
    EXPECT_FALSE(view->GetThreadIdOfRunningTask(CUUID(), none));
    EXPECT_EQ(none, 0u);

    // The range of event 601.
    ASSERT_TRUE(RunUntil([&] { return RowAt(0) && RowAt(0)->GetTotal() == 2; }));

    // Selected while the copy has its objects ahead, the task goes to the details pane, which
    // then gets its advanced information.
    Select(0);
    EXPECT_EQ(links.shownAgent, L"Agent1");
    EXPECT_EQ(links.shownTid, tid);
    // Selecting the row also tells the agent's polling thread which task to ask advanced
    // information for; without that the wait below would run out.
    EXPECT_EQ(view->FindPollingThread(L"Agent1")->GetTaskForAdvancedInfo(), tid);
    ASSERT_TRUE(RunUntil([&] { return !links.advancedInfos.empty(); }));
    EXPECT_EQ(links.advancedInfos.front(), tid);

    // The positions of the polling.
    ASSERT_TRUE(RunUntil([&] { return RowAt(0) && RowAt(0)->GetActual() >= 1; }));

    // Event 602 ends the row; the journal has the finished task.
    ASSERT_TRUE(RunUntil([&] { return RowCount() == 0; }));
    EXPECT_EQ(PaneText(0), L"0 running deploy tasks");
    const auto journal = WaitForJournal(task.TaskID);
    ASSERT_TRUE(journal.has_value());
    // Status 2 is what a run that went through leaves in the journal; the failing and the
    // cancelled run in the tests below end with other values.
    EXPECT_EQ(journal->entry.summary.taskStatus, 2);

    // Ends the watching as well. The status pane then is empty, which differs from the "0 running
    // deploy tasks" shown while an agent is still watched.
    view->DoClean();
    EXPECT_EQ(view->GetPollingCount(), 0u);
    EXPECT_EQ(PaneText(0), L"");
}

TEST_F(RunningViewTest, AFailingTaskLeavesTheListWithItsError)
{
    ASSERT_NO_FATAL_FAILURE(StartAndWatch(0));
    // The agent has no credentials for "Nowhere".
    const CDBTask task = WriteAgentTask(L"Broken", "Nowhere");
    // The journal is waited for before the row count is checked. The list is also empty before the
    // task starts, so the count alone could pass too early.
    const auto journal = WaitForJournal(task.TaskID);
    ASSERT_TRUE(journal.has_value());
    EXPECT_NE(journal->entry.summary.taskStatus, 2);
    EXPECT_TRUE(RunUntil([&] { return RowCount() == 0; }));
    // A failed task ends its row but not the watching of its agent.
    EXPECT_EQ(view->GetPollingCount(), 1u);
}

TEST_F(RunningViewTest, CommandsReachTheAgentAndItsEventsChangeTheRow)
{
    ASSERT_NO_FATAL_FAILURE(StartAndWatch(400));
    const CDBTask task = WriteAgentTask();
    ASSERT_TRUE(RunUntil([&] { return RowCount() == 1; }));
    // Kept for the later checks, which need the thread id to recognise the agent's answer in its
    // log.
    const std::uint32_t tid = RowAt(0)->GetThreadId();
    Select(0);
    // Answers the message boxes, which would otherwise wait for a user and hold up the test. It
    // also counts them and keeps the last one for the text checks.
    kez::test::MessageBoxResponder boxes(IDYES);

    // Pause: the stored flag is set and the agent (too old to follow it) is told.
    view->ExecuteCommand(CVDeployTasksRunningView::kCmdPauseOrContinue);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Are you sure you want to pause the task 'Deploy' running on deploy agent 'Agent1'?");
    // The second button is the default one, so pressing Enter by habit does not pause the task.
    EXPECT_NE(boxes.Last().type & MB_DEFBUTTON2, 0u);
    // The row changes only when the agent's event has come back, so the loop has to run before its
    // state is read.
    ASSERT_TRUE(RunUntil([&] { return RowAt(0) && RowAt(0)->GetPaused() == 1; }));
    unsigned long paused = 0xBFFFFF;
    EXPECT_TRUE(RowAt(0)->HasColor(0, CVListCtrlColorInfo::kBackgroundColor, &paused));
    EXPECT_EQ(links.pauses, std::vector<int>{1});
    // Reads the flag from the source server itself, to show that the pause was stored and not only
    // displayed.
    CDBTask::CPaused stored(task.TaskID);
    ASSERT_TRUE(stored.Read(source));
    EXPECT_EQ(stored.StoredRow.at(0).GetShort(), 1);

    // Continue: the flag goes back, the row loses its colour.
    view->ExecuteCommand(CVDeployTasksRunningView::kCmdPauseOrContinue);
    EXPECT_EQ(boxes.Last().text,
              L"Are you sure you want to continue the task 'Deploy' paused on deploy agent 'Agent1'?");
    ASSERT_TRUE(RunUntil([&] { return RowAt(0) && RowAt(0)->GetPaused() == 0; }));
    EXPECT_FALSE(RowAt(0)->HasColor(0, CVListCtrlColorInfo::kBackgroundColor));
    // The task is the selected one, so the details pane heard of both changes, the pause and then
    // the end of it.
    EXPECT_EQ(links.pauses, (std::vector<int>{1, 0}));
    // The shown task's information is asked for again.
    EXPECT_EQ(view->FindPollingThread(L"Agent1")->GetTaskForAdvancedInfo(), tid);
    ASSERT_TRUE(stored.Read(source));
    EXPECT_EQ(stored.StoredRow.at(0).GetShort(), 0);

    // Restart by the thread id: the agent reports the task started again, still one row.
    boxes.SetDefaultAnswer(IDOK);
    view->ExecuteCommand(CVDeployTasksRunningView::kCmdRestart);
    EXPECT_EQ(boxes.Last().text, L"Restart the task 'Deploy' running on deploy agent 'Agent1'?");
    // The restart leaves the row count at 1, so the list alone cannot show that anything happened;
    // the agent's log is the proof.
    EXPECT_TRUE(RunUntil([&] { return AgentSent("224 " + std::to_string(tid) + ",0"); }));
    EXPECT_EQ(RowCount(), 1u);

    // A "No" leaves the task running.
    boxes.SetDefaultAnswer(IDNO);
    view->ExecuteCommand(CVDeployTasksRunningView::kCmdCancel);
    EXPECT_EQ(boxes.Last().text,
              L"Are you sure you want to cancel the task 'Deploy' running on deploy agent 'Agent1'?");
    // After the "No" the row is still there. The same command answered with "Yes" follows, so only
    // the answer makes the difference.
    EXPECT_EQ(RowCount(), 1u);
    // Cancel: the agent ends the run; its journal entry tells so.
    boxes.SetDefaultAnswer(IDYES);
    view->ExecuteCommand(CVDeployTasksRunningView::kCmdCancel);
    ASSERT_TRUE(RunUntil([&] { return RowCount() == 0; }));
    const auto journal = WaitForJournal(task.TaskID);
    ASSERT_TRUE(journal.has_value());
    // A cancelled run is written to the journal with status 35, not with the 2 of a completed one.
    EXPECT_EQ(journal->entry.summary.taskStatus, 35);
}

// Checks what a start request returns and shows, first for an agent that is not watched and then
// for one that is watched but refuses.
TEST_F(RunningViewTest, StartOnAnAgentAnswers)
{
    kez::test::MessageBoxResponder boxes(IDOK);
    // Not watched: nothing is sent.
    EXPECT_EQ(view->DoStartTaskOnDeployAgent(L"Agent1", 7, CUUID(), L"Nightly", true),
              CVDeployTasksRunningView::eStartAgentNotPolled);
    EXPECT_EQ(boxes.Last().text, L"Failed to restart the task 'Nightly' running on deploy agent 'Agent1'.\nError: "
                                 L"Communication with deploy agent could not be established.");
    // The last argument decides whether a failure is shown to the user. With false only the return
    // value tells of it, so the number of boxes stays 1.
    EXPECT_EQ(view->DoStartTaskOnDeployAgent(L"Agent1", 0, CUUID(), L"Nightly", false),
              CVDeployTasksRunningView::eStartAgentNotPolled);
    EXPECT_EQ(boxes.Count(), 1u);

    // Watched: the start is sent; a stored task it does not run is refused with its answer.
    ASSERT_NO_FATAL_FAILURE(StartAndWatch());
    const CUUID unknown("01234567-89ab-cdef-0123-456789abcdef");
    // eStartSent only says that the command went out. The agent's refusal comes later as a message
    // and brings up the second box.
    EXPECT_EQ(view->DoStartTaskOnDeployAgent(L"Agent1", 0, unknown, L"Nightly", true),
              CVDeployTasksRunningView::eStartSent);
    EXPECT_TRUE(RunUntil([&] { return boxes.Count() == 2; }, 5000));
    EXPECT_NE(boxes.Last().text.find(L"The deploy agent 'Agent1' refused to restart the task"), std::wstring::npos)
        << kez::utils::ToUtf8(boxes.Last().text);
}

// Kills the agent while one of its tasks is listed, checks that only its rows go, then starts it
// again and checks that the watching resumes.
TEST_F(RunningViewTest, ALostAgentsRowsGoAndItIsWatchedAgainWhenBack)
{
    ASSERT_NO_FATAL_FAILURE(StartAndWatch(400));
    // A task of another agent stays listed and selected.
    view->AddTask(Task(L"Other", 5, L"Elsewhere"));
    WriteAgentTask();
    ASSERT_TRUE(RunUntil([&] { return RowCount() == 2; }));
    const std::wstring otherKey = kez::taskviews::RunningTaskKeyText(L"Other", 5);
    std::uint64_t otherIndex = 0;
    // The row is looked up by its key, because its index depends on how the two agents' names
    // sort.
    ASSERT_TRUE(view->GetList().FindRowIndexByPointer(view->GetList().FindRowByKey(otherKey), otherIndex));
    Select(otherIndex);

    agent.Process().Kill();
    agent.Process().Wait();
    // The process is killed and later restarted without the fixture's own methods, so its flag has
    // to be kept in step by hand.
    agentStarted = false;
    // Still polled, but nothing reaches the agent any more.
    EXPECT_TRUE(RunUntil([&] {
        // Asked repeatedly, because a send may still succeed until the broken connection is
        // noticed. The false keeps these tries from opening boxes.
        return view->DoStartTaskOnDeployAgent(L"Agent1", 0, CUUID(), L"T", false) ==
               CVDeployTasksRunningView::eStartSendFailed;
    }));
    kez::test::MessageBoxResponder boxes(IDOK);
    EXPECT_EQ(view->DoStartTaskOnDeployAgent(L"Agent1", 0, CUUID(), L"T", true),
              CVDeployTasksRunningView::eStartSendFailed);
    EXPECT_EQ(boxes.Last().text, L"Failed to start the task 'T' running on deploy agent 'Agent1'.\nError: "
                                 L"Communication with deploy agent failed.");
    // Returns true when it ended a watch. The same call further down returns false, as the agent
    // is no longer watched by then.
    EXPECT_TRUE(view->DoReactOnConnectionLost(L"Agent1", nullptr, true));
    EXPECT_EQ(RowCount(), 1u);
    std::set<std::wstring> selected;
    view->GetList().GetSelectedRowKeys(&selected, false);
    // The row of the other agent keeps its selection although rows around it were removed.
    EXPECT_EQ(selected, std::set<std::wstring>{otherKey});
    EXPECT_EQ(PaneText(0), L"1 running deploy task");
    EXPECT_FALSE(view->IsPolling(L"Agent1"));
    // Not polled any more: nothing to end.
    EXPECT_FALSE(view->DoReactOnConnectionLost(L"Agent1", nullptr, true));

    // Back, its connection made by another listener first (as the agents pane does): watched
    // again at once, its task (run again after the kill) listed again.
    ASSERT_TRUE(agent.Start({"--task-poll", "50", "--faults", "OBJECT=delay:400"})) << agent.ErrorText();
    agentStarted = true;
    kez::test::TestWindow pane;
    CDeployAgentTCPCommunicationManager& manager = CDeployAgentTCPCommunication::Instance()->GetManager();
    // Registers another window for the same address first, so the view joins a connection that
    // already exists. It then gets no first connection of its own to wait for and still has to
    // start polling.
    ASSERT_TRUE(manager.Register(Address(), L"Agent1", pane.Handle(), {}, 0));
    // The connection must have answered before the command below is sent over it.
    ASSERT_TRUE(pane.Target().WaitFor(1, CThread::m_stcuiHasReceivedAnswer));
    ASSERT_TRUE(manager.Send(Address(), BuildCommandSetReceiveEvents(1, 1), 500));
    ASSERT_TRUE(view->InitiatePollingOfOneDeployAgent(nullptr, Address(), L"Agent1"));
    // FindPollingThread gives a thread here because the call above has just begun the watch; that
    // is why the result is used without a check.
    ASSERT_TRUE(RunUntil([&] { return view->FindPollingThread(L"Agent1")->IsRunning(); }));
    EXPECT_TRUE(RunUntil([&] { return RowCount() == 2; }));
    view->DoCleanBasics();
    // The window is a local object, so its registration must end before the test does. The view
    // gives up its own first.
    EXPECT_TRUE(manager.UnRegister(Address(), pane.Handle()));
}

// Sends the view messages it must not act on: an unknown sender, a payload of the wrong type and
// no payload. The payloads are made with new and not deleted here, so the view has to take
// ownership of them even when it drops the message.
TEST_F(RunningViewTest, MessagesOfOtherTypesOrSendersAreDroppedAndFreed)
{
    // Empties the recorder first, so that only reports caused by the messages below are counted.
    KezDebug::GetRecordingErrorReportUi().Reset();
    view->AddTask(Task(L"Agent1", 5, L"Kept"));
    // No polling thread sent it.
    view->SendMessage(CThread::m_stcuiHasReceivedEventTaskFinished, reinterpret_cast<WPARAM>(new STaskFinished()),
                      0x1234);
    EXPECT_EQ(RowCount(), 1u);
    // A payload of another type.
    view->SendMessage(CThread::m_stcuiHasReceivedEventTaskStarted, reinterpret_cast<WPARAM>(new STaskFinished()), 0);
    view->SendMessage(CThread::m_stcuiHasReceivedGetRunningTasks, 0, 0);
    EXPECT_EQ(RowCount(), 1u);
    // Each of the three bad messages must leave at least one report.
    EXPECT_GE(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 3u);
}

TEST_F(RunningViewTest, AnAgentRepeatingItsHandshakeIsLoggedNotShown)
{
    ASSERT_NO_FATAL_FAILURE(StartAndWatch());
    // The view recognises the sender by this pointer, which comes with each message as its LPARAM.
    // With it the messages below pass as the watched agent's own.
    CVThreadGetActualInfoForRunningTasks* thread = view->FindPollingThread(L"Agent1");
    ASSERT_NE(thread, nullptr);
    const auto userData = reinterpret_cast<LPARAM>(thread);
    KezDebug::GetRecordingErrorReportUi().Reset();
    links.agentLines.clear();
    const std::size_t rows = RowCount();
    // The handshake's result and a list nobody asked for, each twice.
    for (int round = 0; round < 2; ++round) {
        // The cast to the base class has to come before the cast to an integer. The receiver turns
        // the number back into a pointer to that base, whose address need not be that of the
        // derived object.
        view->SendMessage(CThread::m_stcuiHasReceivedAnswer,
                          reinterpret_cast<WPARAM>(static_cast<CDynamicCastEnabler*>(
                              new CThread::SAnswer<EValidateHandshakeError>(101, userData, eValidateHandshakeOk))),
                          userData);
        auto* listed = new CVecOfRunningTasks;
        // The thread id 4242 belongs to no listed task, so a list taken over by mistake would add
        // a row.
        listed->push_back(Task(L"Agent1", 4242, L"Unasked"));
        view->SendMessage(CThread::m_stcuiHasReceivedGetRunningTasks,
                          reinterpret_cast<WPARAM>(static_cast<SDeployAgentStruct*>(listed)), userData);
    }
    // A repeated handshake is not an error of the program: no report is made, but each message
    // leaves one line in the agent's log view.
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
    EXPECT_EQ(links.agentLines, (std::vector<std::wstring>{
                                    L"Agent1: handshake repeated while its tasks are watched; ignored",
                                    L"Agent1: list of running tasks unasked while its tasks are watched; ignored",
                                    L"Agent1: handshake repeated while its tasks are watched; ignored",
                                    L"Agent1: list of running tasks unasked while its tasks are watched; ignored",
                                }));
    EXPECT_EQ(RowCount(), rows);
    EXPECT_TRUE(thread->IsRunning());
}

TEST_F(RunningViewTest, ABurstOfStartsIsListedInOrderUpToTheLimitAndTheRestIsTold)
{
    // Far more than one agent may have, in reverse order, one of them twice.
    constexpr std::size_t kLimit = CVDeployTasksRunningView::kMaxRowsPerAgent;
    // 2500 more than the view accepts for one agent; the number comes back as the count of dropped
    // tasks.
    constexpr std::size_t kBurst = kLimit + 2500;
    std::vector<SRunningTask> burst;
    for (std::size_t i = 0; i < kBurst; ++i) {
        // Counts down from kBurst to 1, so the view has to do the sorting itself.
        const auto tid = static_cast<std::uint32_t>(kBurst - i);
        // Adding 100000 gives each number the same count of digits, so that sorting the names as
        // text equals sorting them by number.
        burst.push_back(Task(L"A", tid, L"task " + std::to_wstring(100000 + tid)));
    }
    // The repeated task is not counted as dropped: kLimit + 2500 different tasks make 2500 left
    // over, although the list has one entry more.
    burst.push_back(burst.front());
    view->AddTask(Task(L"B", 1, L"other agent's"));
    EXPECT_EQ(view->AddTasks(L"A", burst), 2500u);
    // The limit holds for each agent, so the row of agent B stands beside the full set of A.
    ASSERT_EQ(RowCount(), kLimit + 1);
    // Sorted by agent, then name.
    EXPECT_EQ(RowAt(0)->GetAgentName(), L"A");
    for (std::uint64_t i = 1; i < kLimit; ++i)
        ASSERT_LT(RowAt(i - 1)->GetName(), RowAt(i)->GetName()) << i;
    EXPECT_EQ(RowAt(kLimit)->GetAgentName(), L"B");
    EXPECT_EQ(PaneText(0), CVDeployTasksRunningView::FormatStatusText(kLimit + 1));
    // Formats numbers the way the view does, so the expected text also fits where the locale
    // groups digits.
    const auto number = [](unsigned int value) {
        std::wstring text;
        KezAD::ADTexterDataDefault().GetText(text, value);
        return text;
    };
    const std::wstring told =
        L"A: " + number(2500) + L" running tasks not listed: at most " + number(kLimit) + L" rows per deploy agent";
    EXPECT_EQ(PaneText(1), told);
    // One line for the whole burst, not one for each dropped task.
    EXPECT_EQ(links.agentLines, (std::vector<std::wstring>{told}));

    // Further starts of the full agent are dropped and told too; another agent's still come in,
    // also as one read's starts.
    auto* more = new CVecOfRunningTasks;
    more->push_back(Task(L"A", 900001, L"late"));
    // The agent is already full, so even one new task is dropped. The line that follows names this
    // call's count of 1 and not a running sum of 2501.
    EXPECT_EQ(view->AddTasks(L"A", *more), 1u);
    delete more;
    EXPECT_EQ(links.agentLines.back(),
              L"A: 1 running task not listed: at most " + number(kLimit) + L" rows per deploy agent");
    // Nothing is dropped: "second" is new, while the other task is already listed under the same
    // agent and thread id and adds no row.
    EXPECT_EQ(view->AddTasks(L"B", {Task(L"B", 2, L"second"), Task(L"B", 1, L"other agent's")}), 0u);
    EXPECT_EQ(RowCount(), kLimit + 2);
}

TEST_F(RunningViewTest, RowsFollowEventsAndKeepTheSelection)
{
    // The agent's clock is 100 seconds ahead, so its start time 1700000100 is shown as 1700000000
    // below.
    links.clockDifference = 100;
    CRowDeployAgent::SRunningTaskEx first = Task(L"A", 1, L"bravo");
    first.startTime = 1700000100;
    view->AddTask(first);
    view->AddTask(Task(L"A", 2, L"Alpha"));
    view->AddTask(Task(L"B", 1, L"charlie"));
    // The same agent and TID again: still one row.
    view->AddTask(Task(L"A", 1, L"again"));
    // Four calls make three rows, because agent and thread id together are the key: A/1 was
    // repeated, while B/1 is a different task. The row keeps the name "bravo" and does not take
    // the later one.
    ASSERT_EQ(RowCount(), 3u);
    EXPECT_EQ(PaneText(0), L"3 running deploy tasks");
    // By agent, then by name ignoring case.
    EXPECT_EQ(RowAt(0)->GetName(), L"Alpha");
    EXPECT_EQ(RowAt(1)->GetName(), L"bravo");
    EXPECT_EQ(RowAt(2)->GetName(), L"charlie");
    EXPECT_EQ(RowAt(1)->GetStarted().GetTime(), 1700000000);

    // A row coming in front leaves the selection and the details pane with their task.
    Select(1);
    // Taken after the selection, so that later clearing of the details pane, which the inserts
    // must not cause, can be told apart.
    const int clears = links.clears;
    // "able" sorts before "Alpha" and moves the selected row from index 1 to 2. The selection has
    // to follow the key and not the index.
    view->AddTask(Task(L"A", 7, L"able"));
    view->AddTask(Task(L"C", 1, L"delta"));
    ASSERT_EQ(RowCount(), 5u);
    EXPECT_EQ(RowAt(0)->GetName(), L"able");
    EXPECT_EQ(RowAt(4)->GetName(), L"delta");
    std::set<std::wstring> selectedKeys;
    view->GetList().GetSelectedRowKeys(&selectedKeys, false);
    EXPECT_EQ(selectedKeys, std::set<std::wstring>{kez::taskviews::RunningTaskKeyText(L"A", 1)});
    EXPECT_EQ(links.shownTid, 1u);
    EXPECT_EQ(links.shownAgent, L"A");
    EXPECT_EQ(links.clears, clears);
    view->RemoveTask({L"A", 7}, false);
    view->RemoveTask({L"C", 1}, false);
    selectedKeys.clear();
    view->GetList().GetSelectedRowKeys(&selectedKeys, false);
    EXPECT_EQ(selectedKeys, std::set<std::wstring>{kez::taskviews::RunningTaskKeyText(L"A", 1)});
    EXPECT_EQ(links.clears, clears);
    EXPECT_EQ(RowAt(1)->GetName(), L"bravo");

    // Moves the selection to the task of agent B, so that the pause and continue of A/1 change a
    // row that is not shown in the details pane.
    Select(2);
    view->SetTaskPaused({L"A", 1}, 3);
    EXPECT_EQ(RowAt(1)->GetPaused(), 3);
    unsigned long offline = 0x00FFFF;
    EXPECT_TRUE(RowAt(1)->HasColor(0, CVListCtrlColorInfo::kBackgroundColor, &offline));
    view->SetTaskContinued({L"A", 1});
    EXPECT_EQ(RowAt(1)->GetPaused(), 0);
    // Only the shown task's changes reach the details pane.
    EXPECT_EQ(links.shownAgent, L"B");
    EXPECT_TRUE(links.pauses.empty());

    // Removing rows keeps the selection of the others.
    view->RemoveTask({L"A", 2}, false);
    // Removing a key that is not listed does nothing: two rows are left after this and the removal
    // before it.
    view->RemoveTask({L"Z", 9}, false);
    ASSERT_EQ(RowCount(), 2u);
    std::set<std::wstring> selected;
    view->GetList().GetSelectedRowKeys(&selected, false);
    EXPECT_EQ(selected, std::set<std::wstring>{kez::taskviews::RunningTaskKeyText(L"B", 1)});
    view->RemoveTasks({{L"A", 1}, {L"B", 1}});
    EXPECT_EQ(RowCount(), 0u);
    EXPECT_EQ(PaneText(0), L"0 running deploy tasks");
}

// Checks the texts and the enabled state of the context menu for one selected task in different
// situations, and then for two selected tasks.
TEST_F(RunningViewTest, MenuFollowsTheTaskAndTheRights)
{
    struct Case
    {
        const char* name;
        int reason;
        int type;
        int state;
        const wchar_t* server; // source server name before the at sign
        const wchar_t* pauseText;
        bool pause, cancel, restart, properties;
    };
    // Pause reason 3 ends by itself, so its item is only a greyed notice, while the agent's pause
    // with reason 2 can be ended by the user. Realtime tasks cannot be cancelled. State 36 blocks
    // everything but the properties, and a source server that is not logged in blocks those too.
    const Case cases[] = {
        {"running", 0, 1, 2, L"Source", L"&Pause deploy task 'T' running on deploy agent 'A'...", true, true, true,
         true},
        {"paused", 1, 1, 2, L"Source", L"&Continue deploy task 'T' paused on deploy agent 'A'...", true, true, true,
         true},
        {"paused by the agent, servers offline", 3, 1, 2, L"Source",
         L"The deploy task 'T' paused BY deploy agent 'A' will automatically continue", false, true, true, true},
        {"paused by the agent", 2, 1, 2, L"Source", L"&Continue deploy task 'T' paused BY deploy agent 'A'...", true,
         true, true, true},
        {"realtime", 0, 4, 2, L"Source", L"&Pause deploy task 'T' running on deploy agent 'A'...", true, false, true,
         true},
        {"synchronizing Tavik data", 0, 1, 36, L"Source", L"&Pause deploy task 'T' running on deploy agent 'A'...",
         false, false, false, true},
        {"server not logged in", 0, 1, 2, L"Elsewhere", L"&Pause deploy task 'T' running on deploy agent 'A'...", false,
         false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the row of the case before; it has the same agent and thread id, so the new task
        // would not replace it.
        view->DoCleanBasics();
        CRowDeployAgent::SRunningTaskEx task = Task(L"A", 1, L"T", c.reason, c.type, c.state);
        task.sourceServerBeforeAt = c.server;
        view->AddTask(task);
        Select(0);
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(CVDeployTasksRunningView::kMenuResource));
        CMenu* popup = menu.GetSubMenu(0);
        ASSERT_NE(popup, nullptr);
        view->PrepareContextMenu(*popup);
        std::wstring text;
        popup->GetMenuString(CVDeployTasksRunningView::kCmdPauseOrContinue, text, MF_BYCOMMAND);
        EXPECT_EQ(text, c.pauseText);
        popup->GetMenuString(CVDeployTasksRunningView::kCmdCancel, text, MF_BYCOMMAND);
        EXPECT_EQ(text, L"&Cancel deploy task 'T' running on deploy agent 'A'...");
        // Counts an item as enabled only when neither the grey nor the disabled flag is set.
        const auto enabled = [&](UINT id) {
            return (popup->GetMenuState(id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
        };
        EXPECT_EQ(enabled(CVDeployTasksRunningView::kCmdPauseOrContinue), c.pause);
        EXPECT_EQ(enabled(CVDeployTasksRunningView::kCmdCancel), c.cancel);
        EXPECT_EQ(enabled(CVDeployTasksRunningView::kCmdRestart), c.restart);
        EXPECT_EQ(enabled(CVDeployTasksRunningView::kCmdProperties), c.properties);
        EXPECT_EQ(popup->GetDefaultItem(0), CVDeployTasksRunningView::kCmdProperties);
    }

    // Two rows: the stored texts, all greyed.
    view->AddTask(Task(L"A", 2, L"U"));
    view->GetList().SelectRowAt(0, true, false);
    // Adds to the selection instead of replacing it, so that two rows are selected.
    view->GetList().SelectRowAt(1, false, false);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(CVDeployTasksRunningView::kMenuResource));
    CMenu* popup = menu.GetSubMenu(0);
    view->PrepareContextMenu(*popup);
    std::wstring text;
    popup->GetMenuString(CVDeployTasksRunningView::kCmdPauseOrContinue, text, MF_BYCOMMAND);
    // With several tasks selected no name fits, so the text from the menu resource stays.
    EXPECT_EQ(text, L"&Pause this deploy task");
    for (UINT id : {CVDeployTasksRunningView::kCmdPauseOrContinue, CVDeployTasksRunningView::kCmdCancel,
                    CVDeployTasksRunningView::kCmdRestart, CVDeployTasksRunningView::kCmdProperties})
        EXPECT_NE(popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED, 0u) << id;
}

TEST_F(RunningViewTest, PropertiesOpenTheStoredTaskEditableWithinTheRights)
{
    view->AddTask(Task(L"A", 1, L"T"));
    view->AddTask(Task(L"A", 2, L"Realtime", 0, 4));
    CRowDeployAgent::SRunningTaskEx away = Task(L"A", 3, L"Away");
    away.sourceServerBeforeAt = L"Elsewhere";
    view->AddTask(away);
    // The rows are sorted by name, so the indices mean Away, Realtime, T. That is why the
    // read-only sheet is recorded before the editable one.
    for (int index = 0; index < 3; ++index)
        view->DoShowProperties(index);
    // An index beyond the last row opens nothing.
    view->DoShowProperties(7);
    const CUUID uuid("11111111-2222-3333-4444-555555555555");
    // Realtime is never editable; an unknown server opens nothing.
    EXPECT_EQ(links.sheets,
              (std::vector<std::tuple<std::uint16_t, CUUID, bool>>{{sourceId, uuid, false}, {sourceId, uuid, true}}));
}

} // namespace

namespace {

// The console logged in to a third server, "Studio", as a user outside the administrators.
class RunningViewRightsTest : public RunningViewTest
{
protected:
    // Builds the server in two steps: an administrator's engine session creates the group and the
    // two users and is closed, and then the console logs in as "artist". Only this second login
    // decides the rights under test.
    void SetUp() override
    {
        RunningViewTest::SetUp();
        // A failed ASSERT in the base SetUp only ends that function, so this one has to stop by
        // itself.
        if (HasFatalFailure())
            return;
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer("Studio", failure)) << failure;
        CVDBConstants::DBERROR error;
        std::shared_ptr<kez::engine::IServerEngine> studioEngine;
        ASSERT_TRUE(
            kez::engine::ServerConnector::Connect("LOCALHOST", "Studio", kez::test::kPort, studioEngine, error));
        kez::engine::SessionId session = 0;
        kez::engine::UserRecord user;
        ASSERT_TRUE(studioEngine->OpenSession({}, session, error) &&
                    studioEngine->Login(session, "Administrator", kez::test::kAdminPassword, user, error));
        unsigned groupId = 0;
        ASSERT_TRUE(studioEngine->AddGroup(session, {0, "Artists", 0, true}, groupId, error)) << error.GetText();
        for (const char* name : {"artist", "other"})
            ASSERT_TRUE(studioEngine->AddUser(session, {0, name, name, 0, static_cast<int>(groupId), {}, true},
                                              "Artist-Passw0rd!", name[0] == 'a' ? artistId : otherId, error))
                << error.GetText();
        studioEngine->CloseSession(session, true);

        studio =
            std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                           static_cast<CKezDbI::eReceiveNotification>(0x43F), L"NULL", 15000, true);
        ASSERT_TRUE(studio->OpenServerAny(L"Studio", L"localhost", kez::test::kPort));
        ASSERT_TRUE(studio->DoLogin(L"artist", L"Artist-Passw0rd!"));
        const std::size_t before = frame.attached.size();
        ASSERT_TRUE(app->AddToAvailableServers(studio.get(), false));
        ASSERT_EQ(frame.attached.size(), before + 1);
        // The id given to the server when it was added; attaching, detaching and the lookup of
        // user names below all need it.
        studioId = frame.attached.back();
        ASSERT_TRUE(KezServerData::AttachServer(*studio, studioId));
        // User names arrive through the application's idle work, so it is driven here until
        // "other" is known. Otherwise a case could be refused merely because the names were not
        // there yet.
        ASSERT_TRUE(RunUntil([&] {
            for (LONG count = 0; count < 8 && app->OnIdle(count); ++count) {
            }
            return CVQZServersData::GetServerUserIdByName(studioId, L"other") != 0;
        }));
    }
    void TearDown() override
    {
        // SetUp may have failed before the server object was made.
        if (studio) {
            KezServerData::DetachServer(*studio, studioId);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(studio.get()));
        }
        RunningViewTest::TearDown();
        // Released last, after the base fixture has taken down the view and the application that
        // were told of this server.
        studio.reset();
    }

    std::unique_ptr<CKezDbServer> studio;
    std::uint16_t studioId = 0;
    int artistId = 0;
    int otherId = 0;
};

TEST_F(RunningViewRightsTest, OnlyAdministratorsAndTheOwnerControlATask)
{
    struct Case
    {
        const wchar_t* server;
        const wchar_t* owner;
        bool mayControl;
    };
    // An empty owner and a name the server does not know give no right; only a match with the
    // logged-in user or administrator rights do.
    const Case cases[] = {
        {L"Source", L"nobody", true}, // an administrator there
        {L"Studio", L"artist", true}, // the user's own task
        {L"Studio", L"other", false}, {L"Studio", L"", false}, {L"Studio", L"unknown", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kez::utils::ToUtf8(std::wstring(c.server) + L"/" + c.owner));
        view->DoCleanBasics();
        links.sheets.clear();
        CRowDeployAgent::SRunningTaskEx task = Task(L"A", 1, L"T");
        task.sourceServerBeforeAt = c.server;
        task.owner = c.owner;
        view->AddTask(task);
        Select(0);
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(CVDeployTasksRunningView::kMenuResource));
        CMenu* popup = menu.GetSubMenu(0);
        view->PrepareContextMenu(*popup);
        for (UINT id : {CVDeployTasksRunningView::kCmdPauseOrContinue, CVDeployTasksRunningView::kCmdCancel,
                        CVDeployTasksRunningView::kCmdRestart})
            EXPECT_EQ((popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) == 0, c.mayControl) << id;
        // Looking at the properties needs no right over the task, so this item stays enabled in
        // each case.
        EXPECT_EQ(popup->GetMenuState(CVDeployTasksRunningView::kCmdProperties, MF_BYCOMMAND) & MF_GRAYED, 0u);
        // The sheet opens read-only without the right.
        view->DoShowProperties(0);
        ASSERT_EQ(links.sheets.size(), 1u);
        EXPECT_EQ(std::get<2>(links.sheets[0]), c.mayControl);
        // A command without the right asks nothing and sends nothing.
        kez::test::MessageBoxResponder boxes(IDYES);
        view->ExecuteCommand(CVDeployTasksRunningView::kCmdCancel);
        // With the right, exactly one question is asked. Without it the command ends before the
        // question, even though it was called directly and not through the greyed menu item.
        EXPECT_EQ(boxes.Count(), c.mayControl ? 1u : 0u);
    }
}

// The owner may ask for a pause, but the server takes task writes from administrators only:
// its refusal is shown, and nothing is sent to the agent.
TEST_F(RunningViewRightsTest, APauseTheServerRefusesIsShown)
{
    // A second connection as administrator, because "artist" may not store a task. It also reads
    // the flag back at the end.
    CKezDbServer admin(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                       static_cast<CKezDbI::eReceiveNotification>(0), L"NULL", 15000, true);
    ASSERT_TRUE(admin.OpenServerAny(L"Studio", L"localhost", kez::test::kPort));
    const std::string password = kez::test::kAdminPassword;
    ASSERT_TRUE(admin.DoLogin(L"Administrator", std::wstring(password.begin(), password.end())));
    CVXMLDeployTaskCommand command;
    command.SourceServer = kez::test::agent::LocalServer("Studio", kez::test::kPort);
    command.DestinationServers.emplace_back(kez::test::agent::LocalServer("Target", kez::test::kPort), CUUID(),
                                            L"/deploy/in", true);
    command.DeployListFiles = {{1, runFolder}};
    CDBTask stored;
    stored.Name = L"T";
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(kez::test::agent::WriteDeployTask(admin, command, L"Agent9", stored, error)) << error.GetText();

    CRowDeployAgent::SRunningTaskEx task = Task(L"Agent9", 1, L"T");
    // The row must carry the id of the stored task, since the pause is written to the task on the
    // server under this id.
    task.taskUUID = stored.TaskID;
    task.sourceServerBeforeAt = L"Studio";
    task.owner = L"artist";
    view->AddTask(task);
    Select(0);
    kez::test::MessageBoxResponder boxes(IDYES);
    view->ExecuteCommand(CVDeployTasksRunningView::kCmdPauseOrContinue);
    // The first box is the usual question, answered with "Yes"; the second one tells of the
    // refusal.
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Last().text.rfind(L"Sorry,\nthe deploy task 'T' could not be paused.\n\nThe server refused the "
                                      L"change with error\n",
                                      0),
              0u)
        << boxes.Last().text;
    CDBTask::CPaused flag(stored.TaskID);
    ASSERT_TRUE(flag.Read(&admin));
    // The stored flag is still 0, so the refused change left nothing behind.
    EXPECT_EQ(flag.StoredRow.at(0).GetShort(), 0);
}

} // namespace

namespace {

TEST_F(RunningViewTest, PositionsChangeTheRowAndTheShownTasksState)
{
    view->AddTask(Task(L"A", 1, L"T"));
    view->AddTask(Task(L"A", 2, L"U"));
    // Serves only as the sender that the positions are said to come from. The agent name must
    // match the rows, and the view sets the task for advanced information on this object.
    CVThreadGetActualInfoForRunningTasks thread(ACE_INET_Addr(1, "127.0.0.1"), L"A", 1000);
    Select(0);
    ASSERT_EQ(links.shownTid, 1u);

    // Stands for thread id 1 at object 5 of 9 in state 6, with the current file at 40 percent; the
    // false says that the entry is not to be skipped.
    STaskPositionBase position(1, 5, false, 9, 6, 3, 4, CUUID(), L"/run/f0.scn", L"Target", 40);
    view->SetPositionOfTask(thread, position);
    // Positions change the row in place, so this pointer stays usable for the checks after the
    // later updates.
    const CRowDeployTaskRunning* row = RowAt(0);
    EXPECT_EQ(row->GetActual(), 5u);
    EXPECT_EQ(row->GetTotal(), 9u);
    EXPECT_EQ(row->GetState(), 6);
    EXPECT_EQ(row->GetCurrentPosition().m_strCurrentObject, L"/run/f0.scn");
    EXPECT_EQ(row->GetCurrentPosition().m_sProgress, 40);
    EXPECT_EQ(links.states, std::vector<int>{6});
    EXPECT_EQ(thread.GetTaskForAdvancedInfo(), 1u);

    // An entry with the skip flag changes nothing and tells the pane nothing.
    STaskPositionBase skipped(1, 8, true, 9, 7, 3, 4, CUUID(), L"other", L"Target", 90);
    view->SetPositionOfTask(thread, skipped);
    EXPECT_EQ(row->GetActual(), 5u);
    EXPECT_EQ(row->GetState(), 6);
    EXPECT_EQ(links.states, std::vector<int>{6});

    // Idle (5): no more advanced information is asked for.
    view->SetPositionOfTask(thread, STaskPositionBase(1, 9, false, 9, 5, 0, 0, CUUID(), L"", L"", 0));
    // State 5 has no progress to report, so the thread's task goes back to 0, which means that
    // none is asked about.
    EXPECT_EQ(thread.GetTaskForAdvancedInfo(), 0u);
    EXPECT_EQ(links.states, (std::vector<int>{6, 5}));
    // Another task's state does not reach the pane; an unknown TID changes nothing.
    view->SetPositionOfTask(thread, STaskPositionBase(2, 1, false, 2, 4, 0, 0, CUUID(), L"", L"", 0));
    view->SetPositionOfTask(thread, STaskPositionBase(77, 1, false, 2, 4, 0, 0, CUUID(), L"", L"", 0));
    EXPECT_EQ(RowAt(1)->GetState(), 4);
    // Still the two entries from before: the change to state 4 reached row U, but that task is not
    // the one shown.
    EXPECT_EQ(links.states, (std::vector<int>{6, 5}));
}

TEST_F(RunningViewTest, TheLayoutIsSavedAndLoadedUnderTheKey)
{
    CVListCtrl& list = view->GetList();
    ASSERT_TRUE(list.IsColumnDisplayed(CRowDeployTaskRunning::eColRecovered));
    EXPECT_FALSE(list.IsColumnDisplayed(CRowDeployTaskRunning::eColThreadId));
    // The column is removed only after saving, so its return after loading can come only from the
    // stored layout.
    view->SaveListSettings(L"layouts\\running test");
    list.RemoveColumn(CRowDeployTaskRunning::eColRecovered);
    ASSERT_FALSE(list.IsColumnDisplayed(CRowDeployTaskRunning::eColRecovered));
    view->LoadListSettings(L"layouts\\running test");
    EXPECT_TRUE(list.IsColumnDisplayed(CRowDeployTaskRunning::eColRecovered));

    // No key: reported, nothing read.
    KezDebug::GetRecordingErrorReportUi().Reset();
    list.RemoveColumn(CRowDeployTaskRunning::eColRecovered);
    view->LoadListSettings(L"");
    EXPECT_FALSE(list.IsColumnDisplayed(CRowDeployTaskRunning::eColRecovered));
    // Exactly one report for the missing key; the column stays removed because no layout was
    // applied.
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
}

} // namespace

TEST_F(RunningViewTest, AShownListRepaintsOnceItsRowsStopChanging)
{
    // The widget's updatesEnabled flag shows whether the view is holding back painting, and the
    // test uses it as its only sign of that.
    QWidget* list = view->GetList().GetWidget();
    ASSERT_NE(list, nullptr);
    // Hidden, a change is drawn as it comes.
    view->AddTask(Task(L"A", 1, L"first"));
    EXPECT_TRUE(list->updatesEnabled());

    runningFrame->ShowWindow(SW_SHOW);
    // The widget becomes visible only while messages are handled, and the view treats hidden and
    // shown lists differently.
    ASSERT_TRUE(RunUntil([&] { return list->isVisible(); }));
    view->AddTask(Task(L"A", 2, L"second"));
    view->SetTaskPaused({L"A", 2}, 1);
    // No message loop runs between these three changes and the next check, so the delayed repaint
    // cannot have come yet.
    view->RemoveTask({L"A", 1}, false);
    // Shown, the changes wait for one repaint, which then comes by itself.
    EXPECT_FALSE(list->updatesEnabled());
    // Painting is switched on again by the message loop alone. After it the list must show the
    // result of all three changes together.
    ASSERT_TRUE(RunUntil([&] { return list->updatesEnabled(); }));
    ASSERT_EQ(RowCount(), 1u);
    EXPECT_EQ(RowAt(0)->GetName(), L"second");
    EXPECT_NE(RowAt(0)->GetPaused(), 0);
}
