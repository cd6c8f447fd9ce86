// The library's own callbacks: OnEvent for every notification a session receives, before it is
// handed on, and OnTraceMessage for the steps on the session's connection, with no credential.

#include "JaneServer.h"
#include "TraceText.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "support/TestServerRoot.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

using kez::test::kPort;
using DBERROR = CVDBConstants::DBERROR;

namespace {

using kez::test::jane::kJaneId;
using kez::test::jane::kServer;
using kez::test::jane::kUserPassword;
// Messages, the changes of users and groups, updates in the engine.
constexpr std::uint32_t kMask = 0x243F;

// A session that writes down, in order, each callback of the library it hears.
class RecordingSession : public CKezDbI
{
public:
    RecordingSession()
        : CKezDbI(nullptr, nullptr, 0, ePriorityHigh, eAccessReadWrite, static_cast<eReceiveNotification>(kMask))
    {
    }
    ~RecordingSession() override { EndCallbacks(); }

    std::vector<std::string> Heard() const
    {
        std::lock_guard lock(m_mutex);
        return m_heard;
    }
    std::vector<std::string> Traces() const
    {
        std::vector<std::string> traces;
        for (const std::string& entry : Heard()) {
            if (entry.rfind("trace ", 0) == 0)
                traces.push_back(entry.substr(6));
        }
        return traces;
    }
    bool HasHeard(const std::string& entry) const
    {
        const std::vector<std::string> heard = Heard();
        return std::find(heard.begin(), heard.end(), entry) != heard.end();
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_heard.clear();
    }

protected:
    void OnEvent() override { Record("event"); }
    void OnMessage(const char* message, const char* sender) override { Record(std::string("message ") + message); }
    void OnChanged(short id, int kind, unsigned flags) override { Record("changed " + std::to_string(kind)); }
    void OnTraceMessage(const char* format, ...) override
    {
        va_list arguments;
        va_start(arguments, format);
        const std::string text = kez::test::TraceText(format, arguments);
        va_end(arguments);
        Record("trace " + text);
    }

private:
    void Record(std::string entry)
    {
        std::lock_guard lock(m_mutex);
        m_heard.push_back(std::move(entry));
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_heard;
};

using LibraryEventsTest = kez::test::jane::CJaneServerTest;

TEST_F(LibraryEventsTest, EveryNotificationIsAnEventBeforeItIsHandedOn)
{
    RecordingSession jane;
    ASSERT_TRUE(jane.OpenServerAny(kServer, "LOCALHOST", kPort));
    ASSERT_TRUE(jane.Login("jane", kUserPassword)) << kez::test::TestServerRoot::Describe(jane);
    // The login's own notifications may still be on their way: they come before this one.
    ASSERT_TRUE(m_admin.SendMessage("start", kJaneId, false)) << m_admin.GetLastErrorStr();
    ASSERT_TRUE(kez::test::WaitUntil([&] { return jane.HasHeard("message start"); }));
    jane.Clear();

    ASSERT_TRUE(m_admin.SendMessage("hello", kJaneId, false)) << m_admin.GetLastErrorStr();
    DBERROR error;
    int id = 0;
    ASSERT_TRUE(m_engine->AddUser(m_session, {0, "bob", "Bob Roe", 0, 2, {}, true}, "bob's secret", id, error))
        << error.GetText();
    ASSERT_TRUE(m_admin.SendMessage("last", kJaneId, false));
    ASSERT_TRUE(kez::test::WaitUntil([&] { return jane.HasHeard("message last"); }));

    const std::vector<std::string> heard = jane.Heard();
    std::size_t handedOn = 0;
    for (std::size_t index = 0; index < heard.size(); ++index) {
        if (heard[index] == "event")
            continue;
        ++handedOn;
        ASSERT_GT(index, 0u) << heard[index];
        EXPECT_EQ(heard[index - 1], "event") << heard[index];
    }
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "event"), static_cast<std::ptrdiff_t>(handedOn));
    EXPECT_TRUE(jane.HasHeard("message hello"));
    EXPECT_TRUE(jane.HasHeard("changed 16"));
}

TEST_F(LibraryEventsTest, TheConnectionStepsAreTracedWithoutCredentials)
{
    RecordingSession jane;
    const std::string where = std::string(kServer) + ".LOCALHOST:" + std::to_string(kPort);
    ASSERT_TRUE(jane.OpenServerAny(kServer, "LOCALHOST", kPort));
    ASSERT_TRUE(jane.Login("jane", kUserPassword)) << kez::test::TestServerRoot::Describe(jane);
    EXPECT_EQ(jane.Traces(), std::vector<std::string>{"[100] opening " + where});

    // A session the server ended, made anew.
    DBERROR error;
    ASSERT_TRUE(m_engine->DisconnectSession(m_session, jane.GetSessionID(), error)) << error.GetText();
    ASSERT_TRUE(kez::test::WaitUntil([&] { return !jane.IsValid(); }));
    ASSERT_TRUE(jane.ReestablishConnection(nullptr, nullptr, kPort, false))
        << kez::test::TestServerRoot::Describe(jane);
    const std::vector<std::string> traces = {"[100] opening " + where, "[120] re-established on " + where};
    EXPECT_EQ(jane.Traces(), traces);
    for (const std::string& trace : jane.Traces())
        EXPECT_EQ(trace.find(kUserPassword), std::string::npos) << trace;

    // A refused open is traced as tried.
    RecordingSession refused;
    EXPECT_FALSE(refused.OpenServerAny("NoSuchServer", "LOCALHOST", kPort));
    EXPECT_EQ(refused.Traces(),
              std::vector<std::string>{"[100] opening NoSuchServer.LOCALHOST:" + std::to_string(kPort)});
}

} // namespace
