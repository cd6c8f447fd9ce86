/*
 * Checks how CKezDbServer passes the library's notices on to registered receivers and to the log.
 * The callback tests call the protected handlers directly, so the results can be read right after
 * the call. The fixture tests let a real server send the notices, which arrive on another thread
 * and have to be waited for. The recorders are registered by address and are taken out again
 * before they go out of scope. Login and logout of the session's own user get special care, as
 * pool sessions of the same user cause further notices.
 */
#include "ServersTestSupport.h"

#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezdbi/VDBGroupTable.h"
#include "base/platform/win/Kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace kez::test::servers;

using GroupRecorder = Recorder<CKezDbIGroupChangedReceiver, SChangePara>;
using UserRecorder = Recorder<CKezDbIUserChangedReceiver, SChangePara>;
using KeywordRecorder = Recorder<CKezDbIKeywChangedReceiver, SChangePara>;
using TypeRecorder = Recorder<CKezDbITypeChangedReceiver, SChangePara>;
using MessageRecorder = Recorder<CKezDbIMessageReceiver, CKezDbIMessageDistributor::SPara>;
using UpdateRecorder = Recorder<CKezDbIUpdateInDBEngineReceiver, CKezDbI::SUpdateInDBEngine>;
using LostRecorder = Recorder<CConnectionLostReceiver, SConnectionLostPara>;

// Lets a test play the library's part.
class CallbackServer : public CKezDbServer
{
public:
    // Empty name and host with port 0 create the session without opening it; a test may call
    // OpenServerAny later. The mask is the one a login connection uses unless a test passes its
    // own, such as 0 to keep real notices from mixing with the played ones.
    explicit CallbackServer(std::uint32_t mask = kLoginMask)
        : CKezDbServer(L"", L"", 0, ePriorityHigh, L"NULL", eAccessReadWrite, static_cast<eReceiveNotification>(mask),
                       L"NULL", 15000, true)
    {
    }
    using CKezDbServer::OnChanged;
    using CKezDbServer::OnCommandAnswer;
    using CKezDbServer::OnConnectionLost;
    using CKezDbServer::OnMessage;
    using CKezDbServer::OnUpdateInDBEngine;
};

// The pool counterpart: also unopened, with an empty notification mask, and with just the
// connection loss made callable.
class CallbackPoolSession : public CKezDbServerBase
{
public:
    CallbackPoolSession()
        : CKezDbServerBase(L"", L"", 0, ePriorityHigh, L"NULL", eAccessReadWrite, eReceiveNone, L"NULL", 0, true)
    {
    }
    using CKezDbServerBase::OnConnectionLost;
};

// Keeps the order of the records, so a comparison also checks which action was reported first.
std::vector<std::uint32_t> Actions(const std::vector<SChangePara>& records)
{
    std::vector<std::uint32_t> actions;
    for (const SChangePara& r : records)
        actions.push_back(r.action);
    return actions;
}

TEST(KezDbServerCallbackTest, ChangesGoToTheirKindsReceiversWithOneRowEach)
{
    struct SCase
    {
        const char* what;
        int kind;
        unsigned flags;
        // Values of SChangePara's action in the order they are reported: 0 added, 1 modified, 2
        // deleted, 3 logged in, 4 logged out.
        std::vector<std::uint32_t> actions;
        // Null: no row.
        const wchar_t* row;
    };
    // One notice can carry several flags. Added with modified (0x100 | 0x400) gives two records
    // but a single row, worded after the last one; deleted suppresses added. For users the flags 0
    // mean a login and 0x1 a logout, while modified hides the logout bit. An unknown flag yields
    // no record, but a user notice still writes a row with an empty text, whereas a group notice
    // writes none.
    const std::vector<SCase> cases = {
        {"group added", 17, 0x100, {0}, L"group added"},
        {"group added and modified", 17, 0x100 | 0x400, {0, 1}, L"group modified"},
        {"group deleted wins", 17, 0x200 | 0x100, {2}, L"group deleted"},
        {"group without a known flag", 17, 0x800, {}, nullptr},
        {"keyword modified", 18, 0x400, {1}, L"keyword modified"},
        {"type deleted", 19, 0x200, {2}, L"file deleted"},
        {"user logged in", 16, 0, {3}, L"user logged-in"},
        {"user logged out", 16, 0x1, {4}, L"user logged-out"},
        {"user added and logged out", 16, 0x100 | 0x1, {0, 4}, L"user logged-out"},
        {"user added", 16, 0x100, {0}, L"user added"},
        {"user modified", 16, 0x400 | 0x1, {1}, L"user modified"},
        {"user with an unknown flag", 16, 0x800, {}, L""},
        {"another kind", 20, 0x100, {}, nullptr},
    };
    FakeShell shell;
    CallbackServer server;
    GroupRecorder groups;
    UserRecorder users;
    KeywordRecorder keywords;
    TypeRecorder types;
    ASSERT_TRUE(server.Register(&groups, true));
    ASSERT_TRUE(server.Register(&users, true));
    ASSERT_TRUE(server.Register(&keywords, true));
    ASSERT_TRUE(server.Register(&types, true));
    // Maps the kinds 16 to 19 to their recorders, so the loops below can walk all four by number.
    // The default branch stands for 19.
    const auto recordsOfKind = [&](int kind) {
        switch (kind) {
        case 16:
            return users.Records();
        case 17:
            return groups.Records();
        case 18:
            return keywords.Records();
        default:
            return types.Records();
        }
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        shell.Clear();
        // The recorders are not emptied between cases, so their sizes are noted first and only
        // later records count. In the second case the group recorder already holds 1 record and
        // grows to 3; the two new ones are compared.
        std::size_t before[4];
        for (int k = 0; k < 4; ++k)
            before[k] = recordsOfKind(16 + k).size();

        server.OnChanged(42, c.kind, c.flags);

        std::vector<SChangePara> got;
        for (int k = 0; k < 4; ++k) {
            const std::vector<SChangePara> all = recordsOfKind(16 + k);
            const std::vector<SChangePara> added(all.begin() + static_cast<std::ptrdiff_t>(before[k]), all.end());
            // Records are expected from the recorder of the notice's own kind alone. For kind 20
            // none of the four matches, so got stays empty and every recorder has to be unchanged.
            if (c.kind == 16 + k)
                got = added;
            else
                EXPECT_TRUE(added.empty()) << "kind " << 16 + k << " got a record";
        }
        EXPECT_EQ(Actions(got), c.actions);
        for (const SChangePara& r : got)
            EXPECT_EQ(r.id, 42);
        const std::vector<SLoggedRow> rows = shell.Rows();
        // A null row means nothing was logged, while an empty string means one row whose text is
        // empty; the two must not be merged.
        if (c.row == nullptr) {
            EXPECT_TRUE(rows.empty());
        } else {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].cause, c.row);
            EXPECT_EQ(rows[0].level, CKezDbServerBase::kLogUpdate);
        }
    }
    // The recorders were declared after the server and are destroyed before it, so they have to
    // leave it first or it would hold dangling pointers.
    EXPECT_TRUE(server.UnRegisterGroupChangedReceiver(&groups, nullptr, true));
    EXPECT_TRUE(server.UnRegisterUserChangedReceiver(&users, nullptr, true));
    EXPECT_TRUE(server.UnRegisterKeywChangedReceiver(&keywords, nullptr, true));
    EXPECT_TRUE(server.UnRegisterTypeChangedReceiver(&types, nullptr, true));
}

TEST(KezDbServerCallbackTest, MessagesCommandAnswersAndUpdatesReachTheirReceivers)
{
    CallbackServer server;
    MessageRecorder messages;
    UpdateRecorder updates;
    ASSERT_TRUE(server.Register(&messages, true));
    ASSERT_TRUE(server.Register(&updates, true));

    struct SCase
    {
        const char* sender;
        std::wstring expected;
    };
    // A null sender is treated like an empty one; only a real name is added after " from ".
    const std::vector<SCase> answers = {
        {"", L"COMMAND-ANSWER"},
        {nullptr, L"COMMAND-ANSWER"},
        {"bob", L"COMMAND-ANSWER from bob"},
    };
    for (const SCase& c : answers)
        server.OnCommandAnswer(c.sender, "done");
    // The literal is split because a hex escape takes in all following hex digits: with the e
    // directly behind it, \x9f would be read as \x9fe. The bytes are UTF-8 and must arrive as the
    // wide characters checked below.
    server.OnMessage("Gr\xc3\xbc\xc3\x9f"
                     "e",
                     nullptr);
    const std::vector<CKezDbIMessageDistributor::SPara> got = messages.Records();
    // Three answers and one message arrive in the same recorder in the order of the calls, so
    // answer i is record i and the message is the last one.
    ASSERT_EQ(got.size(), answers.size() + 1);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(got[i].sender, answers[i].expected);
        EXPECT_EQ(got[i].message, L"done");
        EXPECT_EQ(got[i].server, &server);
        // The server was never opened, so its display name is the bare "@".
        EXPECT_EQ(got[i].serverDisplayName, L"@");
        EXPECT_GT(got[i].received, 0);
    }
    EXPECT_EQ(got.back().message, L"Gr\u00fc\u00dfe");
    EXPECT_EQ(got.back().sender, L"");

    CKezDbI::SUpdateInDBEngine update;
    // Different ids in the two fields reveal a mix-up while the structure is passed on.
    update.first = CUUID(1);
    update.third = CUUID(3);
    update.kind = 14;
    server.OnUpdateInDBEngine(update);
    ASSERT_EQ(updates.Records().size(), 1u);
    EXPECT_EQ(updates.Records()[0].first, update.first);
    EXPECT_EQ(updates.Records()[0].third, update.third);
    EXPECT_EQ(updates.Records()[0].kind, 14u);

    server.UnRegister(&messages);
    server.UnRegister(&updates);
}

TEST(KezDbServerCallbackTest, TheMaskFollowsMessageAndUpdateReceivers)
{
    CallbackServer server;
    MessageRecorder first;
    MessageRecorder second;
    UpdateRecorder update;
    constexpr std::uint32_t kMessages = 0x3;
    constexpr std::uint32_t kUpdates = 0x200;
    // Reads the mask anew at each use, since the calls in between are what changes it.
    const auto mask = [&] { return server.GetReceiveNotification(); };

    // The login's mask has the message bits on already.
    ASSERT_TRUE(server.Register(&first, true));
    EXPECT_EQ(mask() & kMessages, kMessages);
    // The last argument says whether the mask is left alone. With false, removing the last message
    // receiver clears both message bits, and the next active registration sets them again.
    ASSERT_TRUE(server.UnRegisterMessageReceiver(&first, nullptr, false));
    EXPECT_EQ(mask() & kMessages, 0u);
    ASSERT_TRUE(server.Register(&first, true));
    EXPECT_EQ(mask() & kMessages, kMessages);
    // The second receiver is registered but inactive. Removing the first with true therefore
    // leaves no active message receiver, and the bits stay on all the same.
    ASSERT_TRUE(server.Register(&second, false));
    ASSERT_TRUE(server.UnRegisterMessageReceiver(&first, nullptr, true));
    EXPECT_EQ(mask() & kMessages, kMessages) << "kept";
    ASSERT_TRUE(server.Activate(&second, true));
    ASSERT_TRUE(server.UnRegister(&second));
    EXPECT_EQ(mask() & kMessages, kMessages) << "plain UnRegister never changes the mask";

    ASSERT_TRUE(server.Register(&update, false));
    EXPECT_EQ(mask() & kUpdates, 0u) << "an inactive receiver listens to nothing";
    // The update bit follows activation, not registration: it goes on when the receiver is
    // activated and off when it is deactivated.
    ASSERT_TRUE(server.Activate(&update, true));
    EXPECT_EQ(mask() & kUpdates, kUpdates);
    ASSERT_TRUE(server.Activate(&update, false));
    EXPECT_EQ(mask() & kUpdates, 0u);
    ASSERT_TRUE(server.Activate(&update, true));
    // Starts at a wrong value to prove that the number of remaining receivers, here 0, is really
    // written.
    std::size_t count = 9;
    ASSERT_TRUE(server.UnRegisterUpdateInDBEngineReceiver(&update, &count, false));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(mask() & kUpdates, 0u);
    // A receiver that is no longer registered is refused, so removing it twice is reported by the
    // result.
    EXPECT_FALSE(server.UnRegisterUpdateInDBEngineReceiver(&update, &count, false));
}

TEST(KezDbServerCallbackTest, ALostSessionReachesTheReceiversOfItsRegisteredServer)
{
    FakeRegistry registry;
    CallbackServer registered;
    LostRecorder onRegistered;
    ASSERT_TRUE(registered.Register(&onRegistered, true));
    CallbackPoolSession pool;

    // The pool session looks for its server by display name. Unopened, it is called "@", and
    // nothing is registered under that name yet.
    pool.OnConnectionLost();
    EXPECT_TRUE(onRegistered.Records().empty()) << "no server registered under \"@\"";

    // The unopened server also bears the name "@", so from now on the pool's loss finds it. Its
    // own loss takes the same way, which gives two records that differ in the connection they
    // name.
    registry.Set(L"@", &registered);
    pool.OnConnectionLost();
    registered.OnConnectionLost();
    const std::vector<SConnectionLostPara> got = onRegistered.Records();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].connection, &pool);
    EXPECT_EQ(got[1].connection, static_cast<CKezDbServerBase*>(&registered));
    registered.UnRegister(&onRegistered);
}

class KezDbServerTest : public ServerFixture
{
};

// The rows of a cause among those logged so far.
std::size_t RowsOf(FakeShell& shell, const std::wstring& cause)
{
    std::size_t count = 0;
    for (const SLoggedRow& row : shell.Rows())
        count += row.cause == cause ? 1 : 0;
    return count;
}

// The library may tell a connection of its own login before the login has told it its user.
TEST_F(KezDbServerTest, OwnLoginHeardBeforeTheLoginEndedIsLoggedOnce)
{
    constexpr int kKindUser = 16;
    constexpr unsigned kFlagLoggedOut = 0x1;
    // The library's notices are played by the test alone.
    CallbackServer server(0);
    // The session is open but not logged in, so it does not know its own user yet when the first
    // notice comes.
    ASSERT_TRUE(server.OpenServerAny(L"Studio", L"localhost", kPort)) << server.GetLastErrorStr();
    // The notice of its own login comes first, then the login ends.
    server.OnChanged(1, kKindUser, 0);
    ASSERT_TRUE(server.DoLogin(L"Administrator", kAdminPasswordWide));
    const auto own = static_cast<short>(server.GetUser().GetID());
    // The notice above used the fixed id 1. If the user had another id, it would have concerned
    // somebody else and the count below would prove nothing.
    ASSERT_EQ(own, 1);
    // The pools' logins of the same user add no row.
    server.OnChanged(own, kKindUser, 0);
    server.OnChanged(own, kKindUser, 0);
    // Three login notices of the own user have arrived, one before and two after the login, and
    // they make one row together.
    EXPECT_EQ(RowsOf(m_shell, L"user logged-in"), 1u);
    server.OnChanged(own, kKindUser, kFlagLoggedOut);
    EXPECT_EQ(RowsOf(m_shell, L"user logged-out"), 1u);
}

TEST_F(KezDbServerTest, OwnUserComesAndGoesOnceWhateverSessionsThePoolsOpen)
{
    auto server = LoggedInConnection();
    ASSERT_TRUE(server->IsValid());
    // Waits for the row of the connection's own login before the recorder is registered, so the
    // recorder counts the two pool logins alone.
    ASSERT_TRUE(m_shell.WaitForCause(L"user logged-in"));
    UserRecorder users;
    ASSERT_TRUE(server->Register(&users, true));
    // The notices of one kind the connection has had so far, waited for up to a deadline.
    const auto notices = [&users](std::uint32_t action, std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            std::size_t got = 0;
            for (const SChangePara& record : users.Records())
                got += record.action == action ? 1 : 0;
            // Returns the number found rather than a yes or no, so the caller's comparison with 2
            // fails on too many notices as well as on too few.
            if (got >= count || std::chrono::steady_clock::now() >= deadline)
                return got;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    // The pools log the same user in twice more.
    std::vector<std::unique_ptr<CKezDbServerBase>> pools;
    for (int i = 0; i < 2; ++i) {
        pools.push_back(MakePoolSession());
        // The pools log in by user id with the password the login connection kept, so the server
        // sees the same user each time.
        ASSERT_TRUE(pools.back()->OpenServerLike(*server)) << pools.back()->GetLastErrorStr();
        ASSERT_TRUE(
            pools.back()->DoLogin(static_cast<std::uint16_t>(server->GetUser().GetID()), server->GetPassword()));
    }
    // The rows of a cause once the notices that make them have all arrived, however late
    // the library delivers them, and a row they made has reached the shell.
    const auto rows = [&](const std::wstring& cause) {
        // Waits until a first row shows up, then a little longer, because a wrong second row could
        // come later. Without the extra 300 milliseconds the check for exactly one could pass too
        // soon.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (RowsOf(m_shell, cause) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return RowsOf(m_shell, cause);
    };
    // The notices are awaited before the rows are counted; otherwise a count of 1 might only mean
    // that the second notice had not come yet.
    ASSERT_EQ(notices(SChangePara::eLoggedIn, 2), 2u);
    EXPECT_EQ(rows(L"user logged-in"), 1u);
    // Destroying the sessions ends both pool logins. Two logout notices follow, but they make just
    // one row, and the number of login rows stays the same.
    pools.clear();
    ASSERT_EQ(notices(SChangePara::eLoggedOut, 2), 2u);
    EXPECT_EQ(rows(L"user logged-out"), 1u);
    EXPECT_EQ(RowsOf(m_shell, L"user logged-in"), 1u);
    EXPECT_TRUE(server->UnRegisterUserChangedReceiver(&users, nullptr, true));
}

TEST_F(KezDbServerTest, TheLibrarysCallbacksReachTheReceiversOnTheLibrarysThread)
{
    auto server = LoggedInConnection();
    ASSERT_TRUE(server->IsValid());
    // A lost connection is delivered to the server registered under its display name, so the entry
    // has to exist before the shutdown below.
    m_registry.Set(CKezDbServerBase::GetDisplayName(server.get()), server.get());
    GroupRecorder groups;
    MessageRecorder messages;
    LostRecorder lost;
    ASSERT_TRUE(server->Register(&groups, true));
    ASSERT_TRUE(server->Register(&messages, true));
    ASSERT_TRUE(server->Register(&lost, true));

    // A second, plain session plays another client. What it changes on the server comes back to
    // the login connection as a notice.
    CKezDbI admin;
    ASSERT_TRUE(admin.OpenServerAny(kServer, "LOCALHOST", kPort));
    ASSERT_TRUE(admin.Login("Administrator", kAdminPassword));
    // Add returns the new group's id, with 0 for failure; the record below carries the same id as
    // a 16-bit value.
    const unsigned groupId = CVDBGroupTable(&admin).Add(0, "Editors", 0, true);
    ASSERT_NE(groupId, 0u) << admin.GetLastErrorStr();
    ASSERT_TRUE(groups.WaitFor(1));
    EXPECT_EQ(groups.Records()[0].action, SChangePara::eAdded);
    EXPECT_EQ(groups.Records()[0].id, static_cast<std::int16_t>(groupId));
    // The receiver runs on a thread of the library, so a receiver that touches data of the main
    // thread has to guard it.
    EXPECT_NE(groups.Threads()[0], std::this_thread::get_id());
    // Waited for separately, as a record in the receiver does not tell whether the log row has
    // reached the shell.
    ASSERT_TRUE(m_shell.WaitForCause(L"group added"));
    for (const SLoggedRow& row : m_shell.Rows()) {
        if (row.cause == L"group added") {
            EXPECT_EQ(row.server, L"Studio@LOCALHOST");
            EXPECT_NE(row.thread, static_cast<unsigned int>(GetCurrentThreadId()));
        }
    }

    ASSERT_TRUE(admin.SendGroupMessage("hello", -1));
    ASSERT_TRUE(messages.WaitFor(1));
    const CKezDbIMessageDistributor::SPara message = messages.Records()[0];
    EXPECT_EQ(message.message, L"hello");
    EXPECT_EQ(message.sender, L"Administrator");
    EXPECT_EQ(message.server, server.get());
    EXPECT_EQ(message.serverDisplayName, L"Studio@LOCALHOST");
    EXPECT_NE(messages.Threads()[0], std::this_thread::get_id());

    // The server goes away: the connection hears it on the library's thread.
    ASSERT_TRUE(CVDBAdmin(&admin).Shutdown());
    // Shutdown only starts the loss; the connection hears of it later and on another thread.
    ASSERT_TRUE(lost.WaitFor(1));
    EXPECT_EQ(lost.Records()[0].connection, static_cast<CKezDbServerBase*>(server.get()));
    EXPECT_NE(lost.Threads()[0], std::this_thread::get_id());

    // Unregistering still works after the connection is lost, and it is needed because the
    // recorders are destroyed before the server.
    EXPECT_TRUE(server->UnRegisterGroupChangedReceiver(&groups, nullptr, true));
    EXPECT_TRUE(server->UnRegisterMessageReceiver(&messages, nullptr, true));
    EXPECT_TRUE(server->UnRegister(&lost));
    // The registry holds a plain pointer, so the entry is removed before the server is destroyed
    // at the end of the test.
    m_registry.Set(L"Studio@LOCALHOST", nullptr);
}

} // namespace
