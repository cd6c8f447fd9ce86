/*
 * Sends text commands from an administrator's session to other sessions of one server and checks
 * who receives them and which answers return. A recording session stores what its callbacks
 * deliver under a mutex and signals a condition variable; the tests wait on that, then compare
 * copies of the records. The fixture creates the server and the user jane, and keeps the sending
 * session open throughout. Because delivery is asynchronous, a test that expects silence sends one
 * more command and waits for it before it looks.
 */
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using kez::engine::EngineSettings;
using kez::engine::IServerEngine;
using kez::engine::ServerConnector;
using kez::engine::SessionId;
using DBERROR = CVDBConstants::DBERROR;

namespace {

using kez::test::kAdminPassword;
using kez::test::kPort;

constexpr const char* kServer = "Studio";
constexpr const char* kUserPassword = "user secret";
// Sessions opened with this mask are sent commands; a session without the bit gets none.
constexpr std::uint32_t kCommandMask = CVDBConstants::eReceiveDoCommand;

using Pair = std::pair<std::string, std::string>;

// Records the commands it gets (text, sender) and the answers to its own (sender, answer);
// with an answer prefix it answers commands itself.
class CommandSession : public CKezDbI
{
public:
    // The prefix decides how the session behaves: empty leaves every command to the library, any
    // other text makes it answer for itself.
    explicit CommandSession(std::uint32_t mask, std::string answerPrefix = {})
        : CKezDbI(nullptr, nullptr, 0, ePriorityHigh, eAccessReadWrite, static_cast<eReceiveNotification>(mask)),
          m_answerPrefix(std::move(answerPrefix))
    {
    }
    // Has to come first, in this destructor: the callbacks lock m_mutex and fill the vectors,
    // which are destroyed right after its body.
    ~CommandSession() override { EndCallbacks(); }

    // The condition is tested before the first wait, so a command that arrived earlier counts as
    // well. False means the time ran out.
    bool WaitForCommand(const std::string& text, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock lock(m_mutex);
        return m_signal.wait_for(lock, timeout, [&] {
            return std::any_of(m_commands.begin(), m_commands.end(), [&](const Pair& c) { return c.first == text; });
        });
    }
    // Counts all answers recorded so far and is content with more than asked for, so a test that
    // needs an exact number compares the list afterwards.
    bool WaitForAnswers(std::size_t count, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock lock(m_mutex);
        return m_signal.wait_for(lock, timeout, [&] { return m_answers.size() >= count; });
    }
    // Returns a copy made under the lock, as further commands may arrive while the caller reads
    // it.
    std::vector<Pair> Commands()
    {
        std::lock_guard lock(m_mutex);
        return m_commands;
    }
    std::vector<Pair> Answers()
    {
        std::lock_guard lock(m_mutex);
        return m_answers;
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_commands.clear();
        m_answers.clear();
    }

protected:
    // Records the command before it decides about the answer, so unanswered commands can be waited
    // for too. With the prefix "done: " the command "last" is answered by "done: last"; returning
    // false leaves the answer to the library.
    bool OnDoCommand(const char* command, const char* sender, std::string& answer) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_commands.emplace_back(command, sender);
        }
        // Signalled after the lock is released, so the woken thread does not run into a mutex that
        // is still held.
        m_signal.notify_all();
        if (m_answerPrefix.empty())
            return false;
        answer = m_answerPrefix + command;
        return true;
    }
    void OnCommandAnswer(const char* sender, const char* answer) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_answers.emplace_back(sender, answer);
        }
        m_signal.notify_all();
    }

private:
    const std::string m_answerPrefix;
    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::vector<Pair> m_commands;
    std::vector<Pair> m_answers;
};

class CommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DBERROR error;
        ASSERT_TRUE(ServerConnector::CreateServer({"LOCALHOST", kServer, kPort, kAdminPassword}, error))
            << error.GetText();
        // The sender subscribes to nothing: answers have to reach it without any bit in its mask.
        m_sender = std::make_unique<CommandSession>(0);
        ASSERT_TRUE(m_sender->OpenServerAny(kServer, "LOCALHOST", kPort));
        ASSERT_TRUE(m_sender->Login("Administrator", kAdminPassword));
        std::shared_ptr<IServerEngine> engine;
        SessionId session = 0;
        ASSERT_TRUE(m_sender->GetEngineSession(engine, session));
        int id = 0;
        // Needs the administrator's login made above. The tests address jane by the id 2.
        ASSERT_TRUE(engine->AddUser(session, {2, "jane", "Jane Doe", 0, 2, {}, true}, kUserPassword, id, error));
    }
    // Members are destroyed in reverse order, which would remove m_root before m_sender. Releasing
    // the sender here ends its session while the server's root is still there.
    void TearDown() override { m_sender.reset(); }

    // The application name set here is what the module of a command is compared with, so it is
    // given before the session is opened.
    void Open(CommandSession& session, const char* app, const char* user, const char* password)
    {
        session.SetAppInfo(app, DBVERSION(3, 1, 0, 0, false), nullptr);
        ASSERT_TRUE(session.openServer(m_sender.get()));
        ASSERT_TRUE(session.Login(user, password));
    }

    std::unique_ptr<CommandSession> m_sender;
    kez::test::TestServerRoot m_root{"naming"};
};

TEST_F(CommandsTest, CommandsReachTheAddressedSessionsAndTheirAnswersComeBack)
{
    EXPECT_TRUE(m_sender->Supports(CKezDbI::eFeatureSessionCommands, true, nullptr));
    CommandSession janeKez(kCommandMask);
    CommandSession adminOther(kCommandMask, "done: ");
    // Has the same application and user as janeKez, so only the missing bit can explain that it
    // hears nothing.
    CommandSession deaf(0x43F); // without the do-command bit
    Open(janeKez, "kez", "jane", kUserPassword);
    Open(adminOther, "other", "Administrator", kAdminPassword);
    Open(deaf, "kez", "jane", kUserPassword);

    // One address and who should hear it. The id names a user, or a group when useGroups is set,
    // and -1 leaves it open; null and empty texts both leave module and address open.
    struct SCase
    {
        const char* text;
        const char* module;
        const char* address;
        int id;
        bool useGroups;
        bool toJane;
        bool toAdmin;
    };
    const std::vector<SCase> cases = {
        {"anyone", nullptr, nullptr, -1, false, true, true},
        {"module kez", "kez", "", -1, false, true, false},
        {"user jane", "", "", 2, false, true, false},
        {"group 1", "", "", 1, true, false, true},
        {"group of nobody here", "", "", 3, true, false, false},
        {"own address", "", "127.0.0.1", -1, false, true, true},
        {"other address", "", "10.0.0.1", -1, false, false, false},
    };
    std::size_t expectedAnswers = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Sending succeeds even when the address fits no session, as for the group of nobody here
        // and the other address.
        EXPECT_TRUE(m_sender->SendCommand(c.text, c.module, c.address, c.id, c.useGroups))
            << m_sender->GetLastErrorStr();
        expectedAnswers += (c.toJane ? 1 : 0) + (c.toAdmin ? 1 : 0);
    }
    // Entries arrive in log order: once this one is there, every earlier one was delivered.
    ASSERT_TRUE(m_sender->SendCommand("last", nullptr, nullptr, -1, false));
    ASSERT_TRUE(janeKez.WaitForCommand("last"));
    ASSERT_TRUE(adminOther.WaitForCommand("last"));
    // The cases give 7 answers, since those for anyone and for the own address reach two sessions,
    // and this last command adds 2, which makes 9.
    expectedAnswers += 2;

    // Counts equal pairs instead of searching for one, so a command delivered twice fails too, as
    // does one with the wrong sender.
    const auto heard = [](CommandSession& session, const std::string& text) {
        const std::vector<Pair> commands = session.Commands();
        return std::count(commands.begin(), commands.end(), Pair{text, "Administrator"});
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(heard(janeKez, c.text), c.toJane ? 1 : 0);
        EXPECT_EQ(heard(adminOther, c.text), c.toAdmin ? 1 : 0);
    }
    EXPECT_TRUE(deaf.Commands().empty());

    // The library answers what OnDoCommand leaves unanswered; the sender needs no mask bit.
    ASSERT_TRUE(m_sender->WaitForAnswers(expectedAnswers));
    const std::vector<Pair> answers = m_sender->Answers();
    EXPECT_EQ(answers.size(), expectedAnswers);
    // Answers from different sessions may mix in any order, so they are counted. Jane's five
    // belong to anyone, module kez, user jane, own address and last.
    EXPECT_EQ(std::count(answers.begin(), answers.end(), Pair{"jane", CKezDbI::kUnknownCommandAnswer}), 5);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), Pair{"Administrator", "done: group 1"}), 1);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), Pair{"Administrator", "done: last"}), 1);
}

TEST_F(CommandsTest, ACommandToOneSession)
{
    // Both sessions have the same user and application, so the session id is all that tells them
    // apart.
    CommandSession first(kCommandMask, "first: ");
    CommandSession second(kCommandMask);
    Open(first, "kez", "jane", kUserPassword);
    Open(second, "kez", "jane", kUserPassword);

    ASSERT_TRUE(m_sender->SendCommand(first.GetSessionID(), "status", nullptr)) << m_sender->GetLastErrorStr();
    ASSERT_TRUE(m_sender->WaitForAnswers(1));
    EXPECT_EQ(m_sender->Answers(), (std::vector<Pair>{{"jane", "first: status"}}));
    EXPECT_EQ(first.Commands(), (std::vector<Pair>{{"status", "Administrator"}}));
    EXPECT_TRUE(second.Commands().empty());
}

TEST_F(CommandsTest, RefusedCommands)
{
    // Opened but not logged in: such a session may not send, yet it does receive, which the probe
    // at the end relies on.
    CommandSession anonymous(kCommandMask);
    ASSERT_TRUE(anonymous.openServer(m_sender.get()));
    CKezDbI unopened;
    struct SCase
    {
        const char* name;
        CKezDbI* session;
        // Holds the call itself, because the cases use two forms of SendCommand, one with a
        // session id in front and one with an address.
        std::function<bool(CKezDbI&)> send;
        int error;
    };
    // The four refused for their arguments share one code, while a missing login and a session
    // that is not open each have their own. User 0 is refused, whereas -1 stands for no particular
    // user.
    const std::vector<SCase> cases = {
        {"no text", m_sender.get(), [](CKezDbI& s) { return s.SendCommand(nullptr, nullptr, nullptr, -1, false); },
         -32765},
        {"no text to a session", m_sender.get(), [](CKezDbI& s) { return s.SendCommand(1, nullptr, nullptr); }, -32765},
        {"unknown session", m_sender.get(), [](CKezDbI& s) { return s.SendCommand(9999, "x", nullptr); }, -32765},
        {"invalid user", m_sender.get(), [](CKezDbI& s) { return s.SendCommand("x", nullptr, nullptr, 0, false); },
         -32765},
        {"not logged in", &anonymous, [](CKezDbI& s) { return s.SendCommand("x", nullptr, nullptr, -1, false); },
         -32752},
        {"not open", &unopened, [](CKezDbI& s) { return s.SendCommand("x", nullptr, nullptr, -1, false); }, 54},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.send(*c.session));
        // The error is read from the session that made the call, as each keeps its own.
        EXPECT_EQ(c.session->GetLastError(), c.error);
    }
    // Nothing reached the one session that listens.
    ASSERT_TRUE(m_sender->SendCommand(anonymous.GetSessionID(), "probe", nullptr));
    ASSERT_TRUE(anonymous.WaitForCommand("probe"));
    // Commands arrive in order, so one sent by a refused call would stand before the probe.
    EXPECT_EQ(anonymous.Commands(), (std::vector<Pair>{{"probe", "Administrator"}}));
}

// A command is answered by the session it went to, once: another session, an id that names
// no command and a second answer are refused, and only the one answer reaches the sender.
TEST_F(CommandsTest, OnlyTheSessionACommandWentToAnswersItAndOnce)
{
    // Only notes the ids and never answers. A CommandSession would not do here, since the library
    // answers for it and the test could not choose who answers or how often.
    struct SilentSink : kez::engine::INotificationSink
    {
        void OnChanged(std::int16_t, int, std::uint32_t) override {}
        void OnConnectionLost() override {}
        void OnDoCommand(const std::string& command, const std::string&, std::uint64_t commandId) override
        {
            {
                std::lock_guard lock(mutex);
                ids.push_back(commandId);
            }
            signal.notify_all();
        }
        std::mutex mutex;
        std::condition_variable signal;
        std::vector<std::uint64_t> ids;
    };
    std::shared_ptr<IServerEngine> engine;
    SessionId sender = 0;
    ASSERT_TRUE(m_sender->GetEngineSession(engine, sender));
    DBERROR error;
    kez::engine::SessionOpenRequest request;
    request.appName = "raw";
    // Without this bit the raw session would not be sent the command it is to answer.
    request.notificationMask = kCommandMask;
    SessionId target = 0;
    ASSERT_TRUE(engine->OpenSession(request, target, error)) << error.GetText();
    kez::engine::UserRecord user;
    ASSERT_TRUE(engine->Login(target, "jane", kUserPassword, user, error)) << error.GetText();
    SilentSink sink;
    // Subscribed before the command is sent, so that its id is not missed.
    engine->Subscribe(target, &sink);

    ASSERT_TRUE(m_sender->SendCommand(static_cast<int>(target), "ask", nullptr));
    std::uint64_t id = 0;
    {
        // The sink is filled from a callback, so the id is read under the same mutex the callback
        // takes.
        std::unique_lock lock(sink.mutex);
        ASSERT_TRUE(sink.signal.wait_for(lock, 10s, [&] { return !sink.ids.empty(); }));
        id = sink.ids.front();
    }
    // The sender knows a valid id here, yet the command did not go to its session, so the answer
    // is refused.
    EXPECT_FALSE(engine->AnswerCommand(sender, id, "forged", error));
    EXPECT_EQ(error.GetCode(), kez::engine::EngineError::errInvalidArgument);
    EXPECT_FALSE(engine->AnswerCommand(target, id + 1000, "unknown", error));
    // Succeeds after two refused attempts, which shows that those did not use the command up.
    EXPECT_TRUE(engine->AnswerCommand(target, id, "yes", error)) << error.GetText();
    EXPECT_FALSE(engine->AnswerCommand(target, id, "again", error));

    ASSERT_TRUE(m_sender->WaitForAnswers(1));
    // The wait above ends with the first answer; the pause gives a wrongly forwarded second one
    // time to arrive before the list is compared.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(m_sender->Answers(), (std::vector<Pair>{{"jane", "yes"}}));
    // The engine holds a plain pointer to the sink, a local variable, so it has to let go of it
    // before the test returns.
    engine->Unsubscribe(target);
    engine->CloseSession(target, true);
}

} // namespace
