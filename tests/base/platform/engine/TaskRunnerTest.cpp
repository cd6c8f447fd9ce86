// The server's own tasks: the shutdown task's warnings and run, once, by the lease holder.

#include "base/platform/engine/core/TaskRunner.h"
#include "base/platform/engineapi/EngineError.h"
#include "support/EngineFixture.h"
#include "support/EventRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace kez::engine;
using namespace std::chrono_literals;
using DBERROR = CVDBConstants::DBERROR;
using kez::test::TestServerRoot;

namespace {

// Checks the shutdown task in two layers: TaskRunner's text functions, called directly, and a
// running engine whose task is a row written through RQL into sys_Scheduler_Task. Command builds
// the XML that both layers use. The engine tests subscribe a listening session first, then write
// the task, and then either wait for the loss of the connection or give the runner time and look
// at what was heard. Due times are whole seconds of the system clock, so the tests compare them
// with Now(). Each listener is unsubscribed at the end of its test, because its sink is a local
// variable.
constexpr const char* kWarning = "Scheduled server shutdown in";
constexpr const char* kNotice = "Server shutdown in progress!!!";

// A shutdown command as the console writes it; version is that of its "KEZApplication".
std::string Command(unsigned start, unsigned interval, unsigned atLeast, const char* version = "2")
{
    // The parts are joined without escaping. That holds because kWarning has no character special
    // to XML, and because the whole text has no single quote: WriteShutdownTask puts it between
    // single quotes in its statement.
    return std::string("<?xml version=\"1.0\"?>\n<NKEZXML version=\"1\">\n\t<KEZApplication main=\"KezDbTerminal\" "
                       "func=\"razStartShutdown\" version=\"") +
           version + "\">\n\t\t<ApplicationData info=\"0\">\n\t\t\t<Message>" + kWarning +
           "</Message>\n\t\t\t<MessageStart>" + std::to_string(start) + "</MessageStart>\n\t\t\t<MessageInterval>" +
           std::to_string(interval) + "</MessageInterval>\n\t\t\t<MessageAtLeast>" + std::to_string(atLeast) +
           "</MessageAtLeast>\n\t\t</ApplicationData>\n\t</KEZApplication>\n</NKEZXML>\n";
}

TEST(TaskRunnerTexts, ShutdownCommandsGiveTheirWarningsLeadTimes)
{
    struct SCase
    {
        const char* name;
        std::string command;
        bool read;
        std::vector<std::int64_t> leads;
    };
    // Start is the longest lead, interval the step down from it and atLeast the shortest, all in
    // seconds; the leads come back ascending. Command(1800, 600, 300) steps through 1800, 1200 and
    // 600 and adds 300, which the steps miss, while Command(900, 300, 300) lands on 300 and lists
    // it once. A zero leaves its part out. The blanks of the too long case are allowed after an
    // XML root element, so its length is what gets it refused.
    const SCase cases[] = {
        {"do not notify", Command(0, 0, 0), true, {}},
        {"just 5 minutes before", Command(0, 0, 300), true, {300}},
        {"15 minutes before, every 5", Command(900, 300, 300), true, {300, 600, 900}},
        {"30 minutes before, every 10, and 5", Command(1800, 600, 300), true, {300, 600, 1200, 1800}},
        {"60 minutes before, every 15, and 5", Command(3600, 900, 300), true, {300, 900, 1800, 2700, 3600}},
        {"first warning only", Command(600, 0, 0), true, {600}},
        {"empty", "", false, {}},
        {"no XML", "shutdown /now", false, {}},
        {"another command",
         "<NKEZXML version=\"1\"><KEZApplication main=\"KezDbTerminal\" func=\"razCleanupExpired\" version=\"1\">"
         "<ApplicationData info=\"0\"/></KEZApplication></NKEZXML>",
         false,
         {}},
        {"start-shutdown of another version", Command(600, 0, 0, "1"), false, {}},
        {"version in hexadecimal", Command(600, 0, 0, "0x2"), true, {600}},
        {"too long", Command(60, 0, 0) + std::string(70000, ' '), false, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        std::vector<std::int64_t> leads;
        EXPECT_EQ(TaskRunner::ReadShutdownCommand(c.command, message, leads), c.read);
        EXPECT_EQ(leads, c.leads);
        // A refused command must leave no text behind, just as it leaves no leads.
        EXPECT_EQ(message, c.read ? kWarning : "");
    }
}

TEST(TaskRunnerTexts, TimeLeftInWords)
{
    struct SCase
    {
        std::int64_t seconds;
        const char* text;
    };
    // At most two units are shown and the rest is dropped: 7325 s is 2 hours, 2 minutes and 5
    // seconds, and the seconds go. A unit of zero is left out, as in 3600, and a time already past
    // counts as 0 seconds.
    for (const SCase& c : {SCase{0, "0 seconds"}, SCase{1, "1 second"}, SCase{45, "45 seconds"}, SCase{60, "1 minute"},
                           SCase{100, "1 minute 40 seconds"}, SCase{300, "5 minutes"}, SCase{1800, "30 minutes"},
                           SCase{3600, "1 hour"}, SCase{3900, "1 hour 5 minutes"}, SCase{7325, "2 hours 2 minutes"},
                           SCase{90000, "1 day 1 hour"}, SCase{-5, "0 seconds"}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TaskRunner::TimeLeftText(c.seconds), c.text);
    }
}

// What a session hears: server messages and the loss of its connection.
class HearingSink : public INotificationSink
{
public:
    void OnChanged(std::int16_t, int, std::uint32_t) override {}
    void OnMessage(const std::string& text, const std::string&, bool fromServer) override
    {
        // Messages that are not the server's are dropped, so the tests can compare the whole event
        // list with the task's texts.
        if (fromServer)
            m_events.Add(text);
    }
    void OnConnectionLost() override { m_events.Add("lost"); }

    // The limit has to exceed the furthest due time in these tests, which is 3 s ahead.
    bool WaitForLost(std::chrono::milliseconds timeout = 20s) { return m_events.WaitFor("lost", timeout); }
    std::vector<std::string> Events() const { return m_events.Events(); }

private:
    kez::test::EventRecorder m_events;
};

class TaskRunnerTest : public kez::test::EngineFixture
{
protected:
    TaskRunnerTest() : EngineFixture("Tasks") {}

    // The engine's clock: time() reads the coarse clock, which can lag a second boundary.
    static std::int64_t Now()
    {
        // The cast cuts off the fraction, so Now() is up to a second behind: Now() + 3 lies
        // between 2 and 3 seconds ahead, which still leaves a warning 2 s before it in the future.
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    // The shutdown task, once at `at`.
    void WriteShutdownTask(std::int64_t at, const std::string& command, bool paused)
    {
        // Start and end are the same moment, which makes this a single run. The row has the fixed
        // kShutdownTaskId, by which SetPaused finds it again.
        const std::string statement =
            "INSERT [TaskID],ApplicationID,Host,Name,Command,StartDateTime,EndDateTime,Interval,Cleanup,OwnerID,Note,"
            "CreationDate,ModificationDate,Paused INTO [sys_Scheduler_Task] VALUES ({" +
            std::string(TaskRunner::kShutdownTaskId) + "},{" + TaskRunner::kServerApplicationId +
            "},'localhost','Shutdown task (Once)','" + command + "',#" + std::to_string(at) + "#,#" +
            std::to_string(at) + "#,1,0,1,'Shutdown task; please do not delete',#" + std::to_string(Now()) + "#,NULL," +
            (paused ? "1" : "0") + ")";
        RqlResult result;
        DBERROR error;
        // An ASSERT leaves this helper but not the test that called it, hence the
        // ASSERT_NO_FATAL_FAILURE around the calls.
        ASSERT_TRUE(Engine().ExecuteRql(m_admin, statement, result, error)) << TestServerRoot::Describe(error);
    }

    void SetPaused(bool paused)
    {
        RqlResult result;
        DBERROR error;
        // The due time stays as written, so a task released from its pause may already be overdue.
        ASSERT_TRUE(Engine().ExecuteRql(m_admin,
                                        std::string("UPDATE [sys_Scheduler_Task] SET Paused = ") +
                                            (paused ? "1" : "0") + " WHERE TaskID = {" + TaskRunner::kShutdownTaskId +
                                            "}",
                                        result, error))
            << TestServerRoot::Describe(error);
    }

    // The engine is handed the sink's address, so the sink must live until the caller unsubscribes
    // the session. The checks are EXPECTs because an ASSERT cannot be used in a function that
    // returns a value.
    SessionId Listener(HearingSink& sink)
    {
        SessionOpenRequest request;
        request.appName = "listener";
        request.notificationMask = CVDBConstants::eReceiveServerMsg;
        SessionId session = 0;
        DBERROR error;
        EXPECT_TRUE(Engine().OpenSession(request, session, error)) << TestServerRoot::Describe(error);
        Engine().Subscribe(session, &sink);
        return session;
    }

    // A few passes of the runner; waits no longer than its lease periods.
    static void LetTheRunnerPass() { std::this_thread::sleep_for(250ms); }
};

TEST_F(TaskRunnerTest, TheShutdownTaskWarnsThenEndsEverySessionOnce)
{
    HearingSink sink;
    // Listening starts before the task exists, so no warning can be sent unheard.
    const SessionId listener = Listener(sink);
    // Warnings 2 s and 1 s before.
    const std::int64_t at = Now() + 3;
    ASSERT_NO_FATAL_FAILURE(WriteShutdownTask(at, Command(2, 1, 1), false));

    ASSERT_TRUE(sink.WaitForLost());
    EXPECT_GE(Now(), at);
    const std::vector<std::string> events = sink.Events();
    // One warning, the notice and the loss are the least that must be heard; with fewer, the index
    // and iterator arithmetic below would leave the list.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[events.size() - 2], kNotice);
    EXPECT_EQ(events.back(), "lost");
    // Each warning once, the nearer later; a loaded machine may pass the first lead unseen.
    const std::vector<std::string> warnings(events.begin(), events.end() - 2);
    const std::vector<std::string> all = {std::string(kWarning) + " 2 seconds", std::string(kWarning) + " 1 second"};
    EXPECT_TRUE(warnings == all || warnings == std::vector<std::string>{all[1]} ||
                warnings == std::vector<std::string>{all[0]})
        << ::testing::PrintToString(events);
    Engine().Unsubscribe(listener);
    // The administrator's session never subscribed, yet it ends as well: the shutdown is not
    // limited to listeners.
    EXPECT_FALSE(Engine().IsSessionActive(m_admin));

    // The run is done: a server opened again within its grace does not run it again.
    m_engine.reset();
    ASSERT_NO_FATAL_FAILURE(ConnectAsAdministrator());
    HearingSink after;
    const SessionId later = Listener(after);
    LetTheRunnerPass();
    // The task's row is still there and its due time only moments past, so what holds it back is
    // that its run was recorded.
    EXPECT_TRUE(Engine().IsSessionActive(later));
    EXPECT_TRUE(after.Events().empty()) << ::testing::PrintToString(after.Events());
    Engine().Unsubscribe(later);
}

TEST_F(TaskRunnerTest, APausedTaskNeverRunsAndAMissedRunHappensWithinItsGrace)
{
    HearingSink sink;
    const SessionId listener = Listener(sink);
    // Due a moment ago, while nobody ran it, and paused.
    ASSERT_NO_FATAL_FAILURE(WriteShutdownTask(Now() - 5, Command(0, 0, 0), true));
    LetTheRunnerPass();
    // The pause alone holds the task back here: the same row runs below once SetPaused clears the
    // flag.
    EXPECT_TRUE(Engine().IsSessionActive(listener));
    EXPECT_TRUE(sink.Events().empty()) << ::testing::PrintToString(sink.Events());

    ASSERT_NO_FATAL_FAILURE(SetPaused(false));
    ASSERT_TRUE(sink.WaitForLost());
    // Command(0, 0, 0) has no leads, so the notice comes without a warning before it.
    EXPECT_EQ(sink.Events(), (std::vector<std::string>{kNotice, "lost"}));
    Engine().Unsubscribe(listener);
}

TEST_F(TaskRunnerTest, ARunMissedBeyondItsGraceIsNotRunLate)
{
    HearingSink sink;
    const SessionId listener = Listener(sink);
    // An hour late is beyond the grace, whereas the 5 seconds of the test above were within it.
    // With no leads in the command, anything heard would be the run itself.
    ASSERT_NO_FATAL_FAILURE(WriteShutdownTask(Now() - 3600, Command(0, 0, 0), false));
    LetTheRunnerPass();
    EXPECT_TRUE(Engine().IsSessionActive(listener));
    EXPECT_TRUE(sink.Events().empty()) << ::testing::PrintToString(sink.Events());
    Engine().Unsubscribe(listener);
}

} // namespace
