/*
 * Sends messages from an administrator's session and checks which other sessions on the same test
 * server hear them, under which sender name, and which sends are refused. The fixture creates the
 * server, logs the sender in and adds two users; the tests then open more sessions through that
 * sender, with different notification masks. The recorders append what they hear under a mutex and
 * signal a condition variable, so a test waits for a text before it compares. A message sent last
 * serves as a marker: once a session hears it, an earlier text still missing there counts as not
 * delivered.
 */
#include "base/platform/engine/core/EmbeddedServerEngine.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using kez::engine::EmbeddedServerEngine;
using kez::engine::EngineSettings;
using kez::engine::IServerEngine;
using kez::engine::ServerConnector;
using kez::engine::SessionId;
using DBERROR = CVDBConstants::DBERROR;

namespace {

using kez::test::kAdminPassword;
using kez::test::kPort;

constexpr const char* kMessagesServer = "Studio";
constexpr const char* kMessagesUserPassword = "user secret";
// Contains both 0x1 and 0x2, so a session with this mask hears the server's notices as well as
// users' messages; the flag test uses the two bits apart.
constexpr std::uint32_t kLoginMask = 0x43F;
constexpr int kJane = 2;
constexpr int kBob = 3;
// User ids and group ids overlap: bob and "Editors" are both 3, so an id means nothing until the
// call says whether it addresses a user or a group.
constexpr int kEditors = 3;

struct SMessage
{
    std::string text;
    std::string sender;
    // Lets a test compare whole vectors, which checks order and count along with the contents.
    bool operator==(const SMessage&) const = default;
};

// A session that records the messages it hears and the threads they came on.
class MessageSession : public CKezDbI
{
public:
    // The mask goes to the base unchecked through a cast, so a test can choose any combination of
    // bits, 0 included.
    explicit MessageSession(std::uint32_t mask)
        : CKezDbI(nullptr, nullptr, 0, ePriorityHigh, eAccessReadWrite, static_cast<eReceiveNotification>(mask))
    {
    }
    // Must stay in this destructor: the mutex and vectors below are destroyed before the base
    // destructor runs, and a callback arriving then would use dead members.
    ~MessageSession() override { EndCallbacks(); }

    // Searches everything heard so far before it sleeps, so a message that came before the call
    // counts too. Returns false once the timeout has passed without a match.
    bool WaitFor(const std::string& text, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock lock(m_mutex);
        return m_signal.wait_for(lock, timeout, [&] { return Has(text); });
    }
    // Does not wait. A false result says something only after a later message has been waited for.
    bool Heard(const std::string& text)
    {
        std::lock_guard lock(m_mutex);
        return Has(text);
    }
    // Returns a copy, so the caller can compare it without the lock while more messages arrive.
    std::vector<SMessage> Messages()
    {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    bool CameOn(std::thread::id thread)
    {
        std::lock_guard lock(m_mutex);
        return std::find(m_threads.begin(), m_threads.end(), thread) != m_threads.end();
    }

protected:
    void OnMessage(const char* message, const char* sender) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_messages.push_back({message, sender});
            m_threads.push_back(std::this_thread::get_id());
        }
        // Signalled after the inner block has released the mutex, so a woken waiter can take it at
        // once.
        m_signal.notify_all();
    }

private:
    // The caller must hold m_mutex. Taking it here would deadlock, because both callers already
    // own it and std::mutex is not recursive.
    bool Has(const std::string& text) const
    {
        return std::any_of(m_messages.begin(), m_messages.end(), [&](const SMessage& m) { return m.text == text; });
    }

    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::vector<SMessage> m_messages;
    // One entry for each entry of m_messages, in the same order, as both are appended under one
    // lock.
    std::vector<std::thread::id> m_threads;
};

// An engine-level sink, to see the server flag itself.
class FlagSink : public kez::engine::INotificationSink
{
public:
    void OnChanged(std::int16_t, int, std::uint32_t) override {}
    void OnConnectionLost() override {}
    void OnMessage(const std::string& text, const std::string& sender, bool fromServer) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_heard.push_back({text, sender, fromServer});
        }
        m_signal.notify_all();
    }

    struct SHeard
    {
        std::string text;
        std::string sender;
        bool fromServer;
    };
    // Copies the first entry with this text into heard while the lock is held. On a timeout heard
    // keeps its old value, so check the result before reading it.
    bool WaitFor(const std::string& text, SHeard& heard)
    {
        std::unique_lock lock(m_mutex);
        return m_signal.wait_for(lock, 10s, [&] {
            for (const SHeard& entry : m_heard) {
                if (entry.text == text) {
                    heard = entry;
                    return true;
                }
            }
            return false;
        });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::vector<SHeard> m_heard;
};

class MessagesTest : public ::testing::Test
{
protected:
    // The order matters: the engine calls that add the group and the users take the session id of
    // a sender that is already open and logged in.
    void SetUp() override
    {
        DBERROR error;
        ASSERT_TRUE(ServerConnector::CreateServer({"LOCALHOST", kMessagesServer, kPort, kAdminPassword}, error))
            << error.GetText();

        // "jane" (2) in "Users" (2), "bob" (3) in "Editors" (3).
        m_sender = std::make_unique<CKezDbI>();
        ASSERT_TRUE(m_sender->OpenServerAny(kMessagesServer, "LOCALHOST", kPort));
        ASSERT_TRUE(m_sender->Login("Administrator", kAdminPassword));
        SessionId session = 0;
        ASSERT_TRUE(m_sender->GetEngineSession(m_engine, session));
        unsigned group = 0;
        // "Editors" is added before bob, whose record names it as his group.
        ASSERT_TRUE(m_engine->AddGroup(session, {kEditors, "Editors", 0, true}, group, error)) << error.GetText();
        int id = 0;
        ASSERT_TRUE(
            m_engine->AddUser(session, {kJane, "jane", "Jane Doe", 0, 2, {}, true}, kMessagesUserPassword, id, error));
        ASSERT_TRUE(m_engine->AddUser(session, {kBob, "bob", "Bob Roe", 0, kEditors, {}, true}, kMessagesUserPassword,
                                      id, error));
    }
    // Lets go of the session and the engine before the members are destroyed. m_root is declared
    // last and so is destroyed first, which would otherwise happen with both still alive.
    void TearDown() override
    {
        m_sender.reset();
        m_engine.reset();
    }

    // Opens the session through m_sender. With a null user it stays open but not logged in, which
    // the tests need for anonymous sessions.
    void OpenAs(CKezDbI& session, const char* user, const char* password)
    {
        ASSERT_TRUE(session.openServer(m_sender.get()));
        if (user != nullptr) {
            ASSERT_TRUE(session.Login(user, password)) << session.GetLastErrorStr();
        }
    }

    std::unique_ptr<CKezDbI> m_sender; // a pool-like session (mask 0) of the administrator
    std::shared_ptr<IServerEngine> m_engine;
    kez::test::TestServerRoot m_root{"naming"};
};

TEST_F(MessagesTest, MessagesReachTheAddressedSubscribedSessionsOnly)
{
    // Here deaf logs in as jane but with mask 0, to show that being addressed is not enough
    // without a subscription; anonymous subscribes without logging in.
    MessageSession jane(kLoginMask), bob(kLoginMask), admin(kLoginMask), anonymous(0x2), deaf(0);
    OpenAs(jane, "jane", kMessagesUserPassword);
    OpenAs(bob, "bob", kMessagesUserPassword);
    OpenAs(admin, "Administrator", kAdminPassword);
    OpenAs(anonymous, nullptr, nullptr);
    OpenAs(deaf, "jane", kMessagesUserPassword);
    // Leaves out deaf, which can never hear a marker: waiting for one there would run into the
    // timeout.
    std::vector<MessageSession*> all = {&jane, &bob, &admin, &anonymous};

    struct SCase
    {
        const char* name;
        bool toUser;
        int id;
        std::string text;
        std::vector<MessageSession*> hearing;
    };
    // The texts must differ from each other and from the markers, because Heard searches the whole
    // history and not just the current case.
    const std::vector<SCase> cases = {
        {"one user", true, kJane, "to jane", {&jane}},
        {"one group", false, kEditors, "to the editors", {&bob}},
        {"the administrators", false, 1, "to the administrators", {&admin}},
        {"every session, logged in or not", false, -1, "to all", {&jane, &bob, &admin, &anonymous}},
        {"UTF-8 text as it was sent", false, -1,
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE4\xBD\xA0\xE5\xA5\xBD",
         all},
        {"an empty text", true, kBob, "", {&bob}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.toUser ? m_sender->SendMessage(c.text.c_str(), c.id, false)
                             : m_sender->SendGroupMessage(c.text.c_str(), c.id))
            << m_sender->GetLastErrorStr();
        // A message to all after it: a session that hears that one has had its chance at this one.
        const std::string marker = std::string("after ") + c.name;
        ASSERT_TRUE(m_sender->SendGroupMessage(marker.c_str(), -1));
        for (MessageSession* session : all) {
            ASSERT_TRUE(session->WaitFor(marker));
            const bool addressed = std::find(c.hearing.begin(), c.hearing.end(), session) != c.hearing.end();
            // For "one user", each of the four sessions hears "after one user", but only jane may
            // have "to jane" in her list.
            EXPECT_EQ(session->Heard(c.text), addressed) << "session " << session->GetSessionID();
        }
    }
    // Nine messages were addressed to this session, three case texts and six markers, and none may
    // have been recorded.
    EXPECT_TRUE(deaf.Messages().empty());
    for (const SMessage& message : jane.Messages())
        EXPECT_EQ(message.sender, "Administrator");
    // The sends ran on this thread, so delivery must come on another one and not from inside the
    // send call.
    EXPECT_FALSE(jane.CameOn(std::this_thread::get_id()));
}

// Sends a user's message, a server notice and a last user's message, then compares what sessions
// with both bits, only 0x1 and only 0x2 have heard.
TEST_F(MessagesTest, OnlyTheServersOwnNoticesCarryTheServerFlag)
{
    MessageSession both(kLoginMask), serverOnly(0x1), usersOnly(0x2);
    for (MessageSession* session : {&both, &serverOnly, &usersOnly})
        OpenAs(*session, "jane", kMessagesUserPassword);
    // The server's own engine in this process: the session's, or the one the test service
    // serves it through.
    std::shared_ptr<IServerEngine> own;
    DBERROR connectError;
    ASSERT_TRUE(ServerConnector::Connect("LOCALHOST", kMessagesServer, kPort, own, connectError));
    // The notice is sent through the embedded engine, so the test needs that type and not just the
    // interface.
    auto* embedded = ServerConnector::EmbeddedOf(own.get());
    ASSERT_NE(embedded, nullptr);

    // The flag as the engine hands it to a sink.
    kez::engine::SessionOpenRequest request;
    // Both bits, 0x1 and 0x2, so that the sink gets notices and users' messages and can compare
    // their flags.
    request.notificationMask = 0x3;
    SessionId raw = 0;
    DBERROR error;
    ASSERT_TRUE(m_engine->OpenSession(request, raw, error));
    FlagSink sink;
    // Subscribed before the first send, so that the sink misses none of the three messages.
    m_engine->Subscribe(raw, &sink);

    ASSERT_TRUE(m_sender->SendGroupMessage("from a user", -1));
    ASSERT_TRUE(embedded->SendServerMessage("Server shutdown in progress!!!", -1, error)) << error.GetText();
    ASSERT_TRUE(m_sender->SendGroupMessage("done", -1));

    FlagSink::SHeard heard;
    ASSERT_TRUE(sink.WaitFor("from a user", heard));
    EXPECT_FALSE(heard.fromServer);
    EXPECT_EQ(heard.sender, "Administrator");
    ASSERT_TRUE(sink.WaitFor("Server shutdown in progress!!!", heard));
    EXPECT_TRUE(heard.fromServer);
    EXPECT_EQ(heard.sender, "Server");

    ASSERT_TRUE(both.WaitFor("done"));
    ASSERT_TRUE(usersOnly.WaitFor("done"));
    // This session cannot wait for "done", a user's message that its mask 0x1 leaves out, so it
    // waits for the notice itself.
    ASSERT_TRUE(serverOnly.WaitFor("Server shutdown in progress!!!"));
    EXPECT_EQ(both.Messages(), (std::vector<SMessage>{{"from a user", "Administrator"},
                                                      {"Server shutdown in progress!!!", "Server"},
                                                      {"done", "Administrator"}}));
    EXPECT_EQ(serverOnly.Messages(), (std::vector<SMessage>{{"Server shutdown in progress!!!", "Server"}}));
    EXPECT_FALSE(usersOnly.Heard("Server shutdown in progress!!!"));
    // The engine was given a pointer to the local sink, so the raw session is closed before the
    // sink goes out of scope.
    m_engine->CloseSession(raw, true);

    // A user can never be named as the server's notices are signed.
    SessionId admin = 0;
    ASSERT_TRUE(m_sender->GetEngineSession(m_engine, admin));
    // Three spellings, because the name must be refused whatever its case.
    for (const char* name : {"Server", "SERVER", "server"}) {
        int id = 0;
        EXPECT_FALSE(m_engine->AddUser(admin, {0, name, "", 0, 2, {}, true}, kMessagesUserPassword, id, error)) << name;
    }
}

TEST_F(MessagesTest, RefusedSends)
{
    CKezDbI notLoggedIn, unopened, jane;
    OpenAs(notLoggedIn, nullptr, nullptr);
    OpenAs(jane, "jane", kMessagesUserPassword);
    struct SCase
    {
        const char* name;
        CKezDbI* session;
        bool toUser;
        const char* text;
        int id;
        int code;
    };
    // Null text and ids that can name nobody (0, or a group below -1) give -32765, while
    // well-formed ids that do not exist, 99 and 77, give -32697.
    const std::vector<SCase> cases = {
        {"not logged in", &notLoggedIn, false, "hi", -1, -32752},
        {"not open", &unopened, true, "hi", kJane, 54},
        {"null text", m_sender.get(), false, nullptr, -1, -32765},
        {"null text to a user", m_sender.get(), true, nullptr, kJane, -32765},
        {"no such user", m_sender.get(), true, "hi", 99, -32697},
        {"user id 0", m_sender.get(), true, "hi", 0, -32765},
        {"no such group", m_sender.get(), false, "hi", 77, -32697},
        {"group 0", m_sender.get(), false, "hi", 0, -32765},
        {"group -2", m_sender.get(), false, "hi", -2, -32765},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Seven cases share m_sender, so without this a code left by one case could pass for the
        // result of the next.
        c.session->ClearLastError();
        EXPECT_FALSE(c.toUser ? c.session->SendMessage(c.text, c.id) : c.session->SendGroupMessage(c.text, c.id));
        EXPECT_EQ(c.session->GetLastError(), c.code) << c.session->GetLastErrorStr();
    }
    // Every logged-in user may send, not only administrators.
    EXPECT_TRUE(jane.SendMessage("hello bob", kBob, false)) << jane.GetLastErrorStr();
}

} // namespace
