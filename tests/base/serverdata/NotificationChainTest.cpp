// The whole chain against the embedded server: a change made by a session of another process
// reaches a window of this one as its registered message.

#include "base/platform/kezdbi/VDBUserTable.h"
#include "base/platform/win/Messages.h"
#include "base/platform/win/NameResolution.h"
#include "base/platform/win/NameResolutionTable.h"
#include "base/serverdata/ConnectionRegistration.h"
#include "base/serverdata/VMessageReceiverWin.h"
#include "base/serverdata/VUpdateInDBEngineReceiverWin.h"
#include "base/serverdata/VUsersEtcChangedReceiverWin.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/ServersTestSupport.h"
#include "support/RecordingWindowTarget.h"
#include "support/SteppedChild.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

using namespace kez::test::servers;
using kez::test::RecordingWindowTarget;
using kez::test::WaitUntil;

// Wants additions and deletions only (the other process's log-in is reported too).
class CUsersWindowReceiver : public IVUserChangedReceiverWin
{
public:
    // The handle is taken by reference, and the test later sets that variable to null to say that
    // the window is gone. The variable must therefore outlive the receiver.
    explicit CUsersWindowReceiver(HWND& window) : IVUserChangedReceiverWin(window) {}
    bool IsNotificationWanted(const std::uint16_t&, const SVChangedUsersEtc::EOperation& op,
                              const std::uint16_t&) override
    {
        // Counted before the decision, so a test can wait until an unwanted operation has been
        // offered. The waits compare with > 0, because an item that stays queued may be offered
        // again.
        ++m_asked[op];
        return op == SVChangedUsersEtc::eAdded || op == SVChangedUsersEtc::eDeleted;
    }
    // How often each operation was offered.
    std::map<SVChangedUsersEtc::EOperation, int> m_asked;
};

// Gives each test a known resolver and an empty server table, both of which are shared by the
// whole process, and puts them back afterwards.
class NotificationChainTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        m_previousResolver = kez::win::NameResolution::Install(std::make_shared<kez::win::NameResolutionTable>(
            std::vector<kez::win::NameResolutionTable::SHost>{{"localhost", {"127.0.0.1"}, {}}}));
        ClearTable();
    }
    void TearDown() override
    {
        // The steps of SetUp are undone in reverse, after the servers object, which a test may
        // have created, has been deleted.
        CKezDbServers::Instance(CKezDbServers::eDelete);
        ClearTable();
        kez::win::NameResolution::Install(m_previousResolver);
        ServerFixture::TearDown();
    }
    static void ClearTable()
    {
        // The table is shared, so it is cleared under its lock; the guard frees the lock on
        // return.
        CVLightLockGuard guard(CKezDbServers::GetLock());
        CKezDbServers::GetTable().Clear();
    }

    std::shared_ptr<kez::win::INameResolver> m_previousResolver;
};

TEST_F(NotificationChainTest, AUserAddedAndDeletedElsewhereReachesTheWindowAndNothingAfterItGoes)
{
    // Forked before this process opens anything, so the child has connections of its own.
    kez::test::SteppedChild child(3, [&](int round) -> char {
        // The rounds are separate calls of this lambda, so the connection and the user's
        // identifier have to be static to last from one to the next. They live in the child
        // process; the parent's copies stay unused.
        static std::unique_ptr<CKezDbServer> other;
        static int id = 0;
        // Each Ask of the parent runs one round and returns its letter: 'y' for success, otherwise
        // a letter for the step that failed, here 'o' for opening or logging in.
        if (round == 0) {
            other = MakeLoginConnection();
            return other->OpenServerAny(L"Studio", L"localhost", kPort) &&
                           other->DoLogin(L"Administrator", kAdminPasswordWide)
                       ? 'y'
                       : 'o';
        }
        if (round == 1) {
            // Add returns a positive identifier on success; it is kept for the deletion in round
            // 2. The name, full name, group 2 and active flag are compared with the delivered row
            // below.
            id = CVDBUserTable(other.get()).Add("bob", "Bob-Secret-7", 0, 2, "Bob Builder", true, 0);
            return id > 0 ? 'y' : 'a';
        }
        return CVDBUserTable(other.get()).Delete(id) ? 'y' : 'd';
    });
    ASSERT_TRUE(child.Started());

    FakePools pools(4, 4);
    CKezDbServers* servers = CKezDbServers::GetInstance();
    std::unique_ptr<CKezDbServer> connection = LoggedInConnection();
    // 0 means that the registration failed. The identifier ties the distributor, the borrowed
    // session and the delivered record to this server.
    const std::uint16_t serverId = servers->RegisterServer(connection.get());
    ASSERT_NE(serverId, 0);

    auto target = std::make_shared<RecordingWindowTarget>();
    std::vector<std::unique_ptr<CDynamicCastEnabler>> records;
    std::vector<UINT> ids;
    // Runs for each message during DeliverAll. The message carries a heap record in wParam, and
    // whoever handles the message owns it, so it goes straight into a unique_ptr. The common base
    // allows the dynamic_cast to the real record type later.
    target->SetHandler([&](const MSG& msg) {
        ids.push_back(msg.message);
        records.emplace_back(reinterpret_cast<CDynamicCastEnabler*>(msg.wParam));
        return 0;
    });
    HWND window = kez::win::CreateWindowHandle(target);
    {
        // The inner block ends the distributor and the receiver while the connection, the window
        // variable and the pools still exist.
        CVQZServerChangedUsersEtcReceiverDistributor distributor(serverId, connection->GetServerVersion());
        CUsersWindowReceiver receiver(window);
        ASSERT_TRUE(distributor.AddReceiver(distributor.GetUsersSet(), &receiver, true));
        // The distributor implements several receiver interfaces, so the cast chooses which of
        // them is registered.
        ASSERT_TRUE(connection->Register(static_cast<CKezDbIUserChangedReceiver*>(&distributor), true));

        // The other process logs in first; nobody here wants that.
        ASSERT_EQ(child.Ask(), 'y');
        // Runs passes until the log-in has been offered and refused, so that it is out of the way
        // before the addition comes.
        ASSERT_TRUE(WaitUntil([&] {
            distributor.ProcessOneNotificationOnIdle(0);
            return receiver.m_asked[SVChangedUsersEtc::eLoggedIn] > 0;
        }));
        // While the server's one session is lent elsewhere the addition waits at the front.
        std::uint32_t result = 0;
        // An added user has to be fetched through a session of the server. Holding the session
        // here makes that look-up impossible for now.
        CKezDbServerBase* borrowed = pools.m_execute.Acquire(L"test", serverId, false, connection.get(), nullptr,
                                                             &result, nullptr, true, CVExecuteSessions::kNoTryLimit);
        ASSERT_NE(borrowed, nullptr);
        ASSERT_EQ(child.Ask(), 'y');
        ASSERT_TRUE(WaitUntil([&] {
            distributor.ProcessOneNotificationOnIdle(0);
            return receiver.m_asked[SVChangedUsersEtc::eAdded] > 0;
        }));
        // Each pass returns true because the addition is still there to be done. A busy session
        // delays an item; it does not drop it.
        for (int pass = 0; pass < 5; ++pass)
            EXPECT_TRUE(distributor.ProcessOneNotificationOnIdle(pass));
        EXPECT_EQ(target->PendingCount(), 0u);
        // With the session back, one of the next passes can fetch the row and post it.
        pools.m_execute.Release(&borrowed);
        ASSERT_TRUE(WaitUntil([&] {
            distributor.ProcessOneNotificationOnIdle(0);
            return target->PendingCount() >= 1;
        }));
        // Exactly one message: the refused log-in posted none, and the repeated passes did not
        // post the addition twice.
        ASSERT_EQ(target->DeliverAll(), 1u);
        ASSERT_EQ(ids.at(0), IVUserChangedReceiverWin::m_stcuiMessageIdAdded);
        auto* added = dynamic_cast<IVUserChangedReceiverWin::SMessageUser*>(records.at(0).get());
        // The cast checks the record's real type; a wrong type gives null and stops the test
        // before the row is read.
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->serverId, serverId);
        EXPECT_NE(added->row.GetColumn<unsigned short>(CRowDbUser::eColId), 0);
        EXPECT_EQ(added->row.GetColumn<std::wstring>(CRowDbUser::eColName), L"bob");
        EXPECT_EQ(added->row.GetColumn<std::wstring>(CRowDbUser::eColFullName), L"Bob Builder");
        EXPECT_EQ(added->row.GetColumn<unsigned short>(CRowDbUser::eColGroupId), 2);
        EXPECT_TRUE(added->row.GetColumn<bool>(CRowDbUser::eColActive));

        // The window goes: the deletion finds no handle and posts nothing.
        kez::win::DestroyWindowHandle(window);
        // The old value is kept for IsWindow below, since the variable the receiver looks at is
        // about to become null.
        const HWND stale = window;
        window = nullptr;
        ASSERT_EQ(child.Ask(), 'y');
        // Empty queues alone are not taken as the end: one more pass must also return false,
        // meaning that nothing is left in hand.
        ASSERT_TRUE(WaitUntil([&] {
            distributor.ProcessOneNotificationOnIdle(0);
            return distributor.GetInputQueueSize() == 0 && distributor.GetOutputQueueSize() == 0 &&
                   !distributor.ProcessOneNotificationOnIdle(1);
        }));
        EXPECT_FALSE(IsWindow(stale));
        EXPECT_EQ(target->PendingCount(), 0u);
        // Still the one record of the addition, so the deletion produced no second one.
        EXPECT_EQ(records.size(), 1u);

        // The connection must let go of the distributor before the block destroys it, and the
        // receiver leaves after that, when no new events can come in.
        connection->UnRegisterUserChangedReceiver(&distributor, nullptr, false);
        distributor.RemoveReceiver(distributor.GetUsersSet(), &receiver);
    }
    EXPECT_TRUE(child.Finish());
    // The pool's sessions for this server go before the server's registration, while the
    // identifier is still valid.
    pools.m_execute.RemoveSessionsOfServer(serverId, false);
    servers->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
}

// Wants the creation of folders only.
class CExploreWindowReceiver : public IVUpdateInDBEngineReceiverWin
{
public:
    explicit CExploreWindowReceiver(HWND& window) : IVUpdateInDBEngineReceiverWin(window) {}
    // Kind 100 is the creation of a folder; refusing the rest keeps other changes on the server
    // from adding messages that would upset the counts.
    bool OnNotification(const std::uint16_t&, const SUpdateInDBEngine& item) override { return item.kind == 100; }
};

class CChatWindowReceiver : public IVMessageReceiverWin
{
public:
    explicit CChatWindowReceiver(HWND& window) : IVMessageReceiverWin(window) {}
    bool OnNotification(const std::uint16_t&, const SPara&) override { return true; }
};

TEST_F(NotificationChainTest, AFolderAndAMessageReachSubscribedWindowsAndNothingReachesOneThatLeft)
{
    // Round 0 logs in and creates a folder, round 1 sends "hello" and round 2 sends "anyone?"
    // after the chat has left. AddFolder reports failure with a null identifier, answered with
    // 'f'; a failed message gives 'm'.
    kez::test::SteppedChild child(3, [&](int round) -> char {
        static std::unique_ptr<CKezDbServer> other;
        if (round == 0) {
            other = MakeLoginConnection();
            if (!other->OpenServerAny(L"Studio", L"localhost", kPort) ||
                !other->DoLogin(L"Administrator", kAdminPasswordWide))
                return 'o';
            const CUUID folder = other->AddFolder(other->GetUuidFolder("/data"), "Shots");
            return folder == CUUID() ? 'f' : 'y';
        }
        return other->SendGroupMessage(round == 1 ? "hello" : "anyone?", -1) ? 'y' : 'm';
    });
    ASSERT_TRUE(child.Started());

    FakePools pools(4, 4);
    CKezDbServers* servers = CKezDbServers::GetInstance();
    std::unique_ptr<CKezDbServer> connection = LoggedInConnection();
    const std::uint16_t serverId = servers->RegisterServer(connection.get());
    ASSERT_NE(serverId, 0);

    auto target = std::make_shared<RecordingWindowTarget>();
    // The message number is kept with its record, because two kinds of message arrive at the same
    // window.
    std::vector<std::pair<UINT, std::unique_ptr<CDynamicCastEnabler>>> records;
    target->SetHandler([&](const MSG& msg) {
        records.emplace_back(msg.message, reinterpret_cast<CDynamicCastEnabler*>(msg.wParam));
        return 0;
    });
    HWND window = kez::win::CreateWindowHandle(target);
    {
        const DBVERSION version = connection->GetServerVersion();
        CVQZServerUpdateInDBEngineReceiverDistributor updates(serverId, version);
        CVQZServerChangedUsersEtcReceiverDistributor changes(serverId, version);
        CVQZServerMessageReceiverDistributor messages(serverId, version);
        CExploreWindowReceiver explore(window);
        CChatWindowReceiver chat(window);
        ASSERT_TRUE(updates.AddReceiver(updates.GetReceiverSet(), &explore, true));
        ASSERT_TRUE(messages.AddReceiver(messages.GetReceiverSet(), &chat, true));
        // Holds plain addresses, so the three distributors must outlive both the registration and
        // its removal below.
        const KezServerData::SServerDistributors distributors{&updates, &changes, &messages};
        ASSERT_TRUE(KezServerData::RegisterWithConnection(*connection, distributors));
        bool active = false;
        ASSERT_TRUE(connection->IsRegistered(static_cast<CKezDbIUpdateInDBEngineReceiver*>(&updates), &active));
        EXPECT_TRUE(active);
        // Being registered and being active are separate: the call returns true for the users'
        // distributor, while active is false until a receiver is added.
        ASSERT_TRUE(connection->IsRegistered(static_cast<CKezDbIUserChangedReceiver*>(&changes), &active));
        EXPECT_FALSE(active) << "no user receiver yet";

        // Each turn gives every distributor one pass, so the test need not know which one has
        // work. The count is of messages not yet delivered; after DeliverAll it starts from zero,
        // which is why both waits ask for 1.
        const auto pump = [&](std::size_t count) {
            return WaitUntil([&] {
                updates.ProcessOneNotificationOnIdle(0);
                messages.ProcessOneNotificationOnIdle(0);
                changes.ProcessOneNotificationOnIdle(0);
                return target->PendingCount() >= count;
            });
        };
        ASSERT_EQ(child.Ask(), 'y');
        ASSERT_TRUE(pump(1));
        ASSERT_EQ(target->DeliverAll(), 1u);
        ASSERT_EQ(records.at(0).first, IVUpdateInDBEngineReceiverWin::m_stcuiNewMessageId);
        auto* created =
            dynamic_cast<IVUpdateInDBEngineReceiverWin::SNewMessageFileFolderChanged*>(records.at(0).second.get());
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->event, 1u);
        EXPECT_EQ(created->serverId, serverId);
        // For a creation, second holds the new object, so the fetched row must have that
        // identifier.
        EXPECT_EQ(created->row.GetUUID(), created->para.second);
        EXPECT_EQ(created->row.GetType(), CRowFiles::kTypeFolder);
        EXPECT_EQ(created->row.GetName().GetText(), L"Shots");

        ASSERT_EQ(child.Ask(), 'y');
        ASSERT_TRUE(pump(1));
        ASSERT_EQ(target->DeliverAll(), 1u);
        ASSERT_EQ(records.at(1).first, IVMessageReceiverWin::m_stcuiMessageIdMessageReceived);
        auto* message = dynamic_cast<IVMessageReceiverWin::SMessageMessageReceived*>(records.at(1).second.get());
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->para.message, L"hello");
        EXPECT_EQ(message->para.sender, L"Administrator");
        EXPECT_NE(message->para.received, 0);

        // The chat leaves: the last message receiver switches the subscription off.
        ASSERT_TRUE(messages.RemoveReceiver(messages.GetReceiverSet(), &chat));
        // Only the active state changes: the distributor stays registered until
        // UnregisterFromConnection further down.
        ASSERT_TRUE(connection->IsRegistered(static_cast<CKezDbIMessageReceiver*>(&messages), &active));
        EXPECT_FALSE(active);
        ASSERT_EQ(child.Ask(), 'y');
        // There is no event to wait for when nothing should come, so the message gets a fixed time
        // to arrive before the passes look for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (int pass = 0; pass < 10; ++pass)
            messages.ProcessOneNotificationOnIdle(pass);
        EXPECT_EQ(target->PendingCount(), 0u);
        EXPECT_EQ(records.size(), 2u);

        // The connection is detached first, so no event comes in while the last receiver is
        // removed and the distributors are destroyed.
        KezServerData::UnregisterFromConnection(*connection, distributors);
        EXPECT_FALSE(connection->IsRegistered(static_cast<CKezDbIMessageReceiver*>(&messages)));
        updates.RemoveReceiver(updates.GetReceiverSet(), &explore);
    }
    kez::win::DestroyWindowHandle(window);
    EXPECT_TRUE(child.Finish());
    pools.m_execute.RemoveSessionsOfServer(serverId, false);
    servers->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
}

// Takes the distributors down in the middle of a burst of 300 messages. Destroying them has to end
// their work without hanging, and records already posted have to be freed with the window.
TEST_F(NotificationChainTest, DetachingWhileMessagesFlowLosesNoMemoryAndHangsNothing)
{
    kez::test::SteppedChild child(2, [&](int round) -> char {
        static std::unique_ptr<CKezDbServer> other;
        if (round == 0) {
            other = MakeLoginConnection();
            return other->OpenServerAny(L"Studio", L"localhost", kPort) &&
                           other->DoLogin(L"Administrator", kAdminPasswordWide)
                       ? 'y'
                       : 'o';
        }
        // Stops at the first failed send, so 'y' means that all 300 were accepted.
        for (int i = 0; i < 300; ++i) {
            if (!other->SendGroupMessage(("burst " + std::to_string(i)).c_str(), -1))
                return 'm';
        }
        return 'y';
    });
    ASSERT_TRUE(child.Started());
    std::unique_ptr<CKezDbServer> connection = LoggedInConnection();
    const std::uint16_t serverId = CKezDbServers::GetInstance()->RegisterServer(connection.get());
    ASSERT_NE(serverId, 0);
    // The child logs in before the distributors exist, so the next Ask does nothing but send the
    // burst.
    ASSERT_EQ(child.Ask(), 'y');

    // No handler is set, because the messages are meant to stay undelivered.
    auto target = std::make_shared<RecordingWindowTarget>();
    HWND window = kez::win::CreateWindowHandle(target);
    std::size_t posted = 0;
    {
        const DBVERSION version = connection->GetServerVersion();
        CVQZServerUpdateInDBEngineReceiverDistributor updates(serverId, version);
        CVQZServerChangedUsersEtcReceiverDistributor changes(serverId, version);
        CVQZServerMessageReceiverDistributor messages(serverId, version);
        CChatWindowReceiver chat(window);
        ASSERT_TRUE(messages.AddReceiver(messages.GetReceiverSet(), &chat, true));
        const KezServerData::SServerDistributors distributors{&updates, &changes, &messages};
        ASSERT_TRUE(KezServerData::RegisterWithConnection(*connection, distributors));
        ASSERT_EQ(child.Ask(), 'y');
        // Some arrive and are posted, the rest are still on their way when the server goes.
        ASSERT_TRUE(WaitUntil([&] {
            // One pass for each check and a limit of 3 out of 300 leave most of the burst unposted
            // when the wait ends.
            messages.ProcessOneNotificationOnIdle(0);
            return target->PendingCount() >= 3;
        }));
        // From here the order matters: the connection stops feeding the distributors, the chat
        // leaves, and the block then destroys the distributors with whatever they still hold.
        KezServerData::UnregisterFromConnection(*connection, distributors);
        messages.RemoveReceiver(messages.GetReceiverSet(), &chat);
        posted = target->PendingCount();
    }
    // The records still queued for the window are freed with it.
    EXPECT_GE(posted, 3u);
    // Destroyed after the block, when no receiver is left that could post to the window.
    kez::win::DestroyWindowHandle(window);
    EXPECT_EQ(target->PendingCount(), 0u);
    EXPECT_TRUE(child.Finish());
    CKezDbServers::GetInstance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
}

} // namespace
