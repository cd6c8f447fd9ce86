// The running-task row as the list builds it from an agent's record (texts, colours, counts
// out of range) and the polling thread's requests.

#include "base/abstractdata/VListCtrlColor.h"
#include "base/deploy/protocol/DeployAgentCommands.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsAgentsDeploy.h"
#include "gui/taskviews/running/RowDeployTaskRunning.h"
#include "gui/taskviews/running/ThreadGetActualInfoForRunningTasks.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace {

using RunningRow = CRowDeployTaskRunning;

// Gives each test a fully filled record, so that it changes only the field it looks at. The start
// time is 1700000100, which a clock difference of 100 s turns into 1700000000 in
// RecordFieldsBecomeColumns.
CRowDeployAgent::SRunningTaskEx Task(const std::wstring& agent, std::uint32_t tid)
{
    SRunningTask task;
    task.threadId = tid;
    task.name = L"Nightly";
    task.taskUUID = CUUID("11111111-2222-3333-4444-555555555555");
    task.sourceServerBeforeAt = L"Source";
    task.sourceServerAfterAt = L"LOCALHOST";
    task.startTime = 1700000100;
    task.totalAmount = 70;
    task.actualAmount = 7;
    task.owner = L"editor";
    task.taskType = 1;
    task.taskState = 2;
    return CRowDeployAgent::SRunningTaskEx(task, agent);
}

// Takes the stored value from the row and lets the given texter format it, so the tests compare
// what a user would read and not the number behind it.
std::wstring Text(const CRow& row, unsigned int column, const KezAD::ADTexterBase& texter)
{
    std::wstring text;
    return texter.GetText(text, row.FindValue(column));
}

// Passing the address of a colour asks for exactly that colour; the two-argument calls in the
// tests ask only whether the row has some colour of that kind.
bool HasColor(const RunningRow& row, int kind, unsigned long color)
{
    return row.HasColor(0, kind, &color);
}

TEST(RunningTaskRow, PauseReasonsGiveTextAndBackground)
{
    struct Case
    {
        int reason;
        const wchar_t* text;
        unsigned long background; // 0: none
    };
    // Reasons 1 to 4 have texts of their own. 5 and -7 stand for numbers without one: they must
    // still read as paused, with the internal reason, so an unknown number from an agent never
    // looks like a running task.
    const Case cases[] = {
        {0, L"No", 0},
        {1, L"Yes", 0xBFFFFF},
        {2, L"Yes (by agent - general problem)", 0x3FFFFF},
        {3, L"Yes (by agent - servers offline)", 0x00FFFF},
        {4, L"Yes (by other agent - temporary operations)", 0x3FFFFF},
        {5, L"Yes (internal reason)", 0x3FFFFF},
        {-7, L"Yes (internal reason)", 0x3FFFFF},
    };
    const ADTexter<short, ADTexterDataDeployTaskPaused> texter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        CRowDeployAgent::SRunningTaskEx task = Task(L"A", 1);
        task.pauseReason = c.reason;
        const auto row = kez::taskviews::MakeRunningTaskRow(task, 0);
        EXPECT_EQ(Text(*row, RunningRow::eColPaused, texter), c.text);
        // Checked for each reason, 0 included. The exact colour is compared only where the table
        // names one, because 0 there means no background and not black.
        EXPECT_EQ(row->HasColor(0, CVListCtrlColorInfo::kBackgroundColor), c.background != 0);
        if (c.background != 0) {
            EXPECT_TRUE(HasColor(*row, CVListCtrlColorInfo::kBackgroundColor, c.background));
        }
        // Continued: the background goes.
        kez::taskviews::ApplyRunningTaskPauseColor(*row, 0);
        // Reason 0 had no background to start with, so this also covers removing a colour that was
        // never set.
        EXPECT_FALSE(row->HasColor(0, CVListCtrlColorInfo::kBackgroundColor));
    }
    // A null value reads as not paused; another type has no text.
    AD<short> null;
    std::wstring out;
    EXPECT_EQ(texter.GetText(out, &null), L"No");
    // The texter is made for AD<short>; an AD<int> holding 1 must not be read as if it were the
    // reason 1.
    AD<int> other(1);
    EXPECT_EQ(texter.GetText(out, &other), L"");
}

TEST(RunningTaskRow, OnlyTheMarkerTaskIsOrange)
{
    // The table says nothing about the expected colour: the loop derives it by comparing each id
    // with RunningTaskMarkerUUID(), so a changed marker needs no change here.
    const CUUID tasks[] = {CUUID("EEEEEEEE-EEEE-EEEE-EEEEEEEEEEEEEEEE"), CUUID(),
                           CUUID("11111111-2222-3333-4444-555555555555")};
    for (const CUUID& uuid : tasks) {
        CRowDeployAgent::SRunningTaskEx task = Task(L"A", 1);
        task.taskUUID = uuid;
        const auto row = kez::taskviews::MakeRunningTaskRow(task, 0);
        EXPECT_EQ(row->HasColor(0, CVListCtrlColorInfo::kTextColor), uuid == kez::taskviews::RunningTaskMarkerUUID())
            << uuid.ToString();
    }
    // With a null marker, a record that carries no id, like the CUUID() above, would be coloured
    // as well.
    EXPECT_FALSE(kez::taskviews::RunningTaskMarkerUUID().IsNull());
    const auto marked = [] {
        CRowDeployAgent::SRunningTaskEx task = Task(L"A", 1);
        task.taskUUID = kez::taskviews::RunningTaskMarkerUUID();
        return kez::taskviews::MakeRunningTaskRow(task, 0);
    }();
    // The value is in COLORREF order, blue-green-red: red E9, green 83, blue 00, which is orange.
    // Read as RGB it would be a blue.
    EXPECT_TRUE(HasColor(*marked, CVListCtrlColorInfo::kTextColor, 0x0083E9));
}

TEST(RunningTaskRow, RecordFieldsBecomeColumns)
{
    // The second argument is the agent's clock difference in seconds and is taken off the start
    // time. The thread id 100000 does not fit into 16 bits, where it would become 34464.
    const auto row = kez::taskviews::MakeRunningTaskRow(Task(L"Agent1", 100000), 100);
    EXPECT_EQ(row->GetAgentName(), L"Agent1");
    EXPECT_EQ(row->GetThreadId(), 100000u);
    EXPECT_EQ(row->GetName(), L"Nightly");
    EXPECT_EQ(row->GetSourceServer(), L"Source@LOCALHOST");
    // The agent's clock runs 100 s ahead of the console's.
    EXPECT_EQ(row->GetStarted().GetTime(), 1700000000);
    EXPECT_EQ(row->GetTotal(), 70u);
    EXPECT_EQ(row->GetActual(), 7u);
    EXPECT_EQ(row->GetOwner(), L"editor");
    EXPECT_EQ(row->GetType(), 1);
    EXPECT_EQ(row->GetState(), 2);
    EXPECT_EQ(row->GetPaused(), 0);

    // Counts an agent sends beyond the columns' range are clamped, not wrapped.
    struct Case
    {
        std::int64_t sent;
        unsigned int shown;
    };
    // -5 is raised to 0. 0x100000005 is 2^32 + 5, which a plain cast to 32 bits would turn into a
    // believable 5; the clamp gives 4294967295 instead.
    const Case cases[] = {{-5, 0u},
                          {0x1'0000'0005LL, std::numeric_limits<unsigned int>::max()},
                          {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<unsigned int>::max()}};
    for (const Case& c : cases) {
        CRowDeployAgent::SRunningTaskEx task = Task(L"A", 1);
        task.totalAmount = task.actualAmount = c.sent;
        task.updateQueueSize = c.sent;
        const auto clamped = kez::taskviews::MakeRunningTaskRow(task, 0);
        EXPECT_EQ(clamped->GetTotal(), c.shown) << c.sent;
        EXPECT_EQ(clamped->GetActual(), c.shown) << c.sent;
        // This column holds an unsigned long. Where that type has 64 bits, both large counts fit
        // and stay as sent, so only the negative one is changed.
        EXPECT_EQ(clamped->GetColumn<unsigned long>(RunningRow::eColSizeOfUpdateQueue),
                  c.sent < 0 ? 0UL : static_cast<unsigned long>(c.sent));
    }
}

TEST(RunningTaskRow, KeyIsAgentAndThreadId)
{
    // Thread id 7 on two agents must give two keys, or the tasks would share one row. The same
    // pair must give the same key again, so that a later record finds its row.
    const auto a = kez::taskviews::MakeRunningTaskRow(Task(L"AgentA", 7), 0);
    const auto b = kez::taskviews::MakeRunningTaskRow(Task(L"AgentB", 7), 0);
    const auto again = kez::taskviews::MakeRunningTaskRow(Task(L"AgentA", 7), 0);
    EXPECT_NE(a->GetKeyText(), b->GetKeyText());
    EXPECT_EQ(a->GetKeyText(), again->GetKeyText());
    // The key can be built without a row; both ways have to agree, otherwise a lookup by agent and
    // thread id would miss the row.
    EXPECT_EQ(a->GetKeyText(), kez::taskviews::RunningTaskKeyText(L"AgentA", 7));
    EXPECT_NE(a->GetKeyText(), kez::taskviews::RunningTaskKeyText(L"AgentA", 8));
}

// The commands the thread sends, as the agent would receive them.
class CommandLog
{
public:
    // The returned function holds a bare this, so the log must outlive the thread that uses it.
    // The tests declare the log before the thread, which destroys the thread first.
    CVThreadGetActualInfoForRunningTasks::Sender Sender()
    {
        return [this](const ACE_INET_Addr&, const std::string& command) {
            // The polling thread appends while the test's own thread counts.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_commands.push_back(command);
            return true;
        };
    }
    // Hands out a copy made under the lock, which stays valid while the thread goes on appending.
    std::vector<std::string> Commands()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_commands;
    }
    std::size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_commands.size();
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_commands;
};

// The interval option lives in the process-wide options object. SetUp remembers its value and
// TearDown puts it back, so that a test's 600 seconds do not reach the tests that run after it.
class PollingThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_options = CKezDbManagerOptions::Instance()->GetOptionsAgentsDeploy();
        m_previous = m_options->CopyValue<unsigned short>(kInterval);
    }
    void TearDown() override { m_options->SetOptionValue<unsigned short>(kInterval, m_previous); }

    static constexpr unsigned int kInterval =
        COptionsAgentsDeploy::idDefaultIntervalForGettingRunningTasksUpdatesInSecs;
    COptionsAgentsDeploy* m_options = nullptr;
    unsigned short m_previous = 1;
};

TEST_F(PollingThreadTest, TicksAtOnceAndAsksForTheChosenTask)
{
    // A long interval: every request below comes from the first tick, at the start.
    m_options->SetOptionValue<unsigned short>(kInterval, 600);
    CommandLog log;
    CVThreadGetActualInfoForRunningTasks thread(ACE_INET_Addr(1, "127.0.0.1"), L"Agent\u00e9", 600000, log.Sender());
    // The name is UTF-8: the one character U+00E9 becomes the two bytes C3 A9.
    EXPECT_EQ(thread.GetName(), "GetAIRunTasks-Agent\xc3\xa9");
    // Twice the interval given to the constructor: 2 * 600000 ms.
    EXPECT_EQ(thread.GetStopTimeoutMs(), 1200000u);
    // Chosen before Start, so that the first tick already knows it. Set later, it could miss the
    // only tick that this test waits for.
    thread.SetTaskForAdvancedInfo(4711);
    ASSERT_TRUE(thread.Start(nullptr));
    ASSERT_TRUE(kez::test::WaitUntil([&] { return log.Count() >= 2; }));
    EXPECT_TRUE(thread.Stop(nullptr, 0));
    // Read after Stop, when nothing can be appended any more. The order counts too: first the
    // positions of all tasks, then the details of the chosen one.
    EXPECT_EQ(log.Commands(), (std::vector<std::string>{BuildCommandGetAllRunningTasksCurrentPosition(),
                                                        BuildCommandGetTaskAdvancedInfo(4711)}));

    // Without a chosen task only the positions are asked for.
    CommandLog plain;
    CVThreadGetActualInfoForRunningTasks other(ACE_INET_Addr(1, "127.0.0.1"), L"B", 600000, plain.Sender());
    other.SetTaskForAdvancedInfo(9);
    other.ClearTaskForAdvancedInfo();
    // 0 means that no task is chosen.
    EXPECT_EQ(other.GetTaskForAdvancedInfo(), 0u);
    ASSERT_TRUE(other.Start(nullptr));
    ASSERT_TRUE(kez::test::WaitUntil([&] { return plain.Count() >= 1; }));
    EXPECT_TRUE(other.Stop(nullptr, 0));
    EXPECT_EQ(plain.Commands(), std::vector<std::string>{BuildCommandGetAllRunningTasksCurrentPosition()});
}

TEST_F(PollingThreadTest, FollowsTheIntervalOption)
{
    CommandLog log;
    // The thread is never started: GetIntervalMs reads the option at the time of the call, so a
    // changed option reaches a thread that already exists, whatever interval it was constructed
    // with.
    CVThreadGetActualInfoForRunningTasks thread(ACE_INET_Addr(1, "127.0.0.1"), L"A", 1000, log.Sender());
    struct Case
    {
        unsigned short seconds;
        ULONGLONG ms;
    };
    // 0 would spin: it is taken as one second.
    for (const Case c : {Case{3, 3000}, Case{1, 1000}, Case{0, 1000}}) {
        m_options->SetOptionValue<unsigned short>(kInterval, c.seconds);
        EXPECT_EQ(thread.GetIntervalMs(), c.ms) << c.seconds;
        EXPECT_EQ(CVThreadGetActualInfoForRunningTasks::GetOptionIntervalMs(), c.ms);
    }
}

} // namespace
