// A failover checks the serve it reached with its session (OnCheckServer) before the session
// moves there, while the session still tells where it ran.

#include "TraceText.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "support/FailoverServices.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using kez::test::kAdminPassword;
using kez::test::kPort;

namespace {

constexpr const char* kFailoverCheckServer = "Studio";
constexpr const char* kNamingService = "CHECK.TEST";
// Only an upper limit: a wait ends as soon as its events are there, so a passing test does not
// spend this time.
constexpr auto kWait = 20s;

// A session that records the checks and moves the library tells it of, and answers each check.
class CheckedSession : public CKezDbI
{
public:
    struct SEvent
    {
        std::string what; // "check" or "changed"
        std::string server;
        std::string namingService;
        // Where the session told it ran when the event came.
        std::string actualNamingService;
        // Compares all four fields, so comparing two event lists checks their order and where the
        // session was at each event.
        bool operator==(const SEvent&) const = default;
        friend void PrintTo(const SEvent& event, std::ostream* out)
        {
            *out << '{' << event.what << ' ' << event.server << '.' << event.namingService << " at "
                 << event.actualNamingService << '}';
        }
    };

    explicit CheckedSession(int answer)
        : CKezDbI(nullptr, nullptr, 0, ePriorityHigh, eAccessReadWrite, eReceiveNone, true, 15000), m_answer(answer)
    {
    }
    // Must stay in this destructor: the overrides use the mutex and vectors below, which are
    // destroyed right after this body.
    ~CheckedSession() override { EndCallbacks(); }

    std::vector<SEvent> WaitForEvents(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        // The mutex is released while waiting, so Record can get in. On a time-out the events so
        // far are returned, and the caller's comparison shows what is missing.
        m_signal.wait_for(lock, kWait, [&] { return m_events.size() >= count; });
        return m_events;
    }
    void ClearEvents()
    {
        std::lock_guard lock(m_mutex);
        m_events.clear();
        // The traces go too, so Tries then covers only the next failover.
        m_traces.clear();
    }
    // The failover's tries the library traced.
    std::vector<std::string> Tries()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> tries;
        for (const std::string& trace : m_traces) {
            // Searching backwards from position 0 can only match at the start, so this tests for
            // the prefix.
            if (trace.rfind("[110] ", 0) == 0)
                tries.push_back(trace);
        }
        return tries;
    }

protected:
    int OnCheckServer(const char* serverName, const char* namingServiceName) override
    {
        Record({"check", serverName != nullptr ? serverName : "(null)",
                namingServiceName != nullptr ? namingServiceName : "(null)", GetActualNameServerName()});
        return m_answer;
    }
    void OnServerChanged(ESrvChng change) override
    {
        // The change's number goes into the server field and the naming service stays empty, so
        // expected events have the form {"changed", number, "", place}.
        Record({"changed", std::to_string(static_cast<int>(change)), "", GetActualNameServerName()});
    }

    void OnTraceMessage(const char* format, ...) override
    {
        va_list arguments;
        va_start(arguments, format);
        // The text is made before the mutex is taken, as the arguments are only valid during this
        // call.
        std::string text = kez::test::TraceText(format, arguments);
        va_end(arguments);
        std::lock_guard lock(m_mutex);
        m_traces.push_back(std::move(text));
    }

private:
    void Record(SEvent event)
    {
        {
            std::lock_guard lock(m_mutex);
            // The inner block releases the mutex before the notification, so a woken waiter can
            // take it at once.
            m_events.push_back(std::move(event));
        }
        m_signal.notify_all();
    }

    // Never changes after construction, so the callback reads it without the mutex.
    const int m_answer;
    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::vector<SEvent> m_events;
    std::vector<std::string> m_traces;
};

class FailoverCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string problem;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(kFailoverCheckServer, problem)) << problem;
        ASSERT_TRUE(m_services.Start(kNamingService, problem)) << problem;
    }

    ::testing::AssertionResult Restart(kez::test::CFailoverServices::EService service)
    {
        std::string problem;
        if (m_services.Restart(service, problem))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << problem;
    }

    // Declared before the services and thus destroyed after them, so the server's root outlives
    // the services that use it.
    kez::test::TestServerRoot m_root{"failovercheck"};
    kez::test::CFailoverServices m_services;
};

constexpr auto kFirst = kez::test::CFailoverServices::eFirst;
constexpr auto kSecond = kez::test::CFailoverServices::eSecond;

TEST_F(FailoverCheckTest, EachMoveChecksTheServeReachedBeforeTheSessionMoves)
{
    // The answer is the owner's: the session moves whatever it says.
    for (const int answer : {0, 2}) {
        SCOPED_TRACE("answer " + std::to_string(answer));
        // A new session for each answer, opened while both services run, which the restart at the
        // end of the round ensures.
        CheckedSession session(answer);
        ASSERT_TRUE(session.OpenServerAny(kFailoverCheckServer, kNamingService, kPort))
            << kez::test::TestServerRoot::Describe(session);
        ASSERT_TRUE(session.Login("Administrator", kAdminPassword)) << kez::test::TestServerRoot::Describe(session);

        m_services.Stop(kFirst);
        const std::string switched = std::to_string(static_cast<int>(eSrvChngSwitched));
        // The order is shown by the last field: the check still tells the naming service, the
        // change already tells 127.0.0.1.
        const std::vector<CheckedSession::SEvent> away = {
            {"check", kFailoverCheckServer, "127.0.0.1", kNamingService},
            {"changed", switched, "", "127.0.0.1"},
        };
        EXPECT_EQ(session.WaitForEvents(2), away);
        EXPECT_TRUE(session.IsValid());
        // Each serve tried is traced; the one reached was the last try.
        const std::vector<std::string> tries = session.Tries();
        // Calling back() on an empty vector is undefined, so the test must stop here.
        ASSERT_FALSE(tries.empty());
        // The port is left out of the comparison: the text must start with the host and a colon
        // and end with " for Studio".
        EXPECT_EQ(tries.back().rfind("[110] failover: trying 127.0.0.1:", 0), 0u) << tries.back();
        EXPECT_TRUE(tries.back().ends_with(std::string(" for ") + kFailoverCheckServer)) << tries.back();

        // The first service must answer again before the second stops, or the session would have
        // nowhere to go.
        ASSERT_TRUE(Restart(kFirst));
        // Has to come before the stop. With the two old events still there, the next wait would
        // return them at once.
        session.ClearEvents();
        m_services.Stop(kSecond);
        const std::vector<CheckedSession::SEvent> back = {
            {"check", kFailoverCheckServer, kNamingService, "127.0.0.1"},
            {"changed", switched, "", kNamingService},
        };
        EXPECT_EQ(session.WaitForEvents(2), back);
        EXPECT_TRUE(session.IsValid());
        ASSERT_TRUE(Restart(kSecond));
    }
}

TEST_F(FailoverCheckTest, AFailoverThatReachesNoServeChecksNothing)
{
    CheckedSession session(0);
    ASSERT_TRUE(session.OpenServerAny(kFailoverCheckServer, kNamingService, kPort))
        << kez::test::TestServerRoot::Describe(session);
    ASSERT_TRUE(session.Login("Administrator", kAdminPassword));
    // Keeps the session from looking for another serve, although the second one is still running.
    session.LockOnServer(true);
    m_services.Stop(kFirst);
    const std::string ignored = std::to_string(static_cast<int>(eSrvChngIgnored));
    const std::vector<CheckedSession::SEvent> events = {{"changed", ignored, "", kNamingService}};
    // The wait ends at the first event, so a check recorded ahead of the change would make the
    // lists differ.
    EXPECT_EQ(session.WaitForEvents(1), events);
    // No try was even traced, so the check is missing because no serve was approached.
    EXPECT_TRUE(session.Tries().empty());
}

} // namespace
