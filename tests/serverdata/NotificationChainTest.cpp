// The whole chain against the embedded server: a change made by a session of another process
// reaches a window of this one as its registered message.

#include "platform/kezdbi/VDBUserTable.h"
#include "platform/win/Messages.h"
#include "platform/win/NameResolution.h"
#include "platform/win/NameResolutionTable.h"
#include "serverdata/VUsersEtcChangedReceiverWin.h"
#include "servers/KezDbServers.h"
#include "servers/ServersTestSupport.h"
#include "support/RecordingWindowTarget.h"
#include "support/SteppedChild.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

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
    // The handle is passed by reference, and the case relies on it: clearing its own variable
    // later is how the receiver learns that the window has gone. That variable must outlive the
    // receiver.
    explicit CUsersWindowReceiver(HWND& window) : IVUserChangedReceiverWin(window) {}
    bool IsNotificationWanted(const std::uint16_t&, const SVChangedUsersEtc::EOperation& op,
                              const std::uint16_t&) override
    {
        // Without this filter the other process's log-in would be posted as well, and the case's
        // count of exactly one delivered message would fail.
        return op == SVChangedUsersEtc::eAdded || op == SVChangedUsersEtc::eDeleted;
    }
};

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
        // The shared instance goes first, then the table is emptied, and the resolver is restored
        // before the base fixture ends. This undoes SetUp in reverse, so the next case starts with
        // no servers left over.
        CKezDbServers::Instance(CKezDbServers::eDelete);
        ClearTable();
        kez::win::NameResolution::Install(m_previousResolver);
        ServerFixture::TearDown();
    }
    static void ClearTable()
    {
        // The table is shared by the process, so its lock is held while it is emptied.
        CVLightLockGuard guard(CKezDbServers::GetLock());
        CKezDbServers::GetTable().Clear();
    }

    std::shared_ptr<kez::win::INameResolver> m_previousResolver;
};

TEST_F(NotificationChainTest, AUserAddedAndDeletedElsewhereReachesTheWindowAndNothingAfterItGoes)
{
    // Forked before this process opens anything, so the child has connections of its own.
    kez::test::SteppedChild child(2, [&](int round) -> char {
        // Static, because the lambda is called once per round: the connection and the user's id
        // from round 0 are needed again in round 1.
        static std::unique_ptr<CKezDbServer> other;
        static int id = 0;
        // Round 0 logs in and adds the user, round 1 deletes the same one. The answer is 'y' for
        // success; otherwise 'o' means the opening or log-in failed, 'a' the adding and 'd' the
        // deletion.
        if (round == 0) {
            other = MakeLoginConnection();
            if (!other->OpenServerAny(L"Studio", L"localhost", kPort) ||
                !other->DoLogin(L"Administrator", kAdminPasswordWide))
                return 'o';
            id = CVDBUserTable(other.get()).Add("bob", "Bob-Secret-7", 0, 2, "Bob Builder", true, 0);
            return id > 0 ? 'y' : 'a';
        }
        return CVDBUserTable(other.get()).Delete(id) ? 'y' : 'd';
    });
    ASSERT_TRUE(child.Started());

    FakePools pools(4, 4);
    CKezDbServers* servers = CKezDbServers::GetInstance();
    std::unique_ptr<CKezDbServer> connection = LoggedInConnection();
    const std::uint16_t serverId = servers->RegisterServer(connection.get());
    ASSERT_NE(serverId, 0);

    auto target = std::make_shared<RecordingWindowTarget>();
    std::vector<std::unique_ptr<CDynamicCastEnabler>> records;
    std::vector<UINT> ids;
    target->SetHandler([&](const MSG& msg) {
        ids.push_back(msg.message);
        // wParam carries a pointer to a message object that the handler takes over. Keeping it in
        // records frees it at the end of the case and leaves it readable for the checks below.
        records.emplace_back(reinterpret_cast<CDynamicCastEnabler*>(msg.wParam));
        return 0;
    });
    HWND window = kez::win::CreateWindowHandle(target);
    {
        // The block ends the receiver and the distributor before the server is unregistered below.
        CVQZServerChangedUsersEtcReceiverDistributor distributor(serverId, connection->GetServerVersion());
        CUsersWindowReceiver receiver(window);
        ASSERT_TRUE(distributor.AddReceiver(distributor.GetUsersSet(), &receiver, true));
        ASSERT_TRUE(connection->Register(static_cast<CKezDbIUserChangedReceiver*>(&distributor), true));

        ASSERT_EQ(child.Ask(), 'y');
        ASSERT_TRUE(WaitUntil([&] {
            // No idle loop runs here, so the wait itself hands on the notifications, one per turn.
            distributor.ProcessOneNotificationOnIdle(0);
            return target->PendingCount() >= 1;
        }));
        // Exactly one: the addition got through and the log-in before it was filtered out.
        ASSERT_EQ(target->DeliverAll(), 1u);
        ASSERT_EQ(ids.at(0), IVUserChangedReceiverWin::m_stcuiMessageIdAdded);
        auto* added = dynamic_cast<IVUserChangedReceiverWin::SMessageUser*>(records.at(0).get());
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->serverId, serverId);
        EXPECT_NE(added->row.GetColumn<unsigned short>(CRowDbUser::eColId), 0);
        EXPECT_EQ(added->row.GetColumn<std::wstring>(CRowDbUser::eColName), L"bob");
        EXPECT_EQ(added->row.GetColumn<std::wstring>(CRowDbUser::eColFullName), L"Bob Builder");
        EXPECT_EQ(added->row.GetColumn<unsigned short>(CRowDbUser::eColGroupId), 2);
        EXPECT_TRUE(added->row.GetColumn<bool>(CRowDbUser::eColActive));

        // The window goes: the deletion finds no handle and posts nothing.
        kez::win::DestroyWindowHandle(window);
        const HWND stale = window;
        // The receiver sees this through its reference. The old value stays in stale for the check
        // that the window is really gone.
        window = nullptr;
        ASSERT_EQ(child.Ask(), 'y');
        // No message is expected, so there is no pending count to wait for. The wait ends when
        // both queues are empty and a further call finds nothing to do.
        ASSERT_TRUE(WaitUntil([&] {
            distributor.ProcessOneNotificationOnIdle(0);
            return distributor.GetInputQueueSize() == 0 && distributor.GetOutputQueueSize() == 0 &&
                   !distributor.ProcessOneNotificationOnIdle(1);
        }));
        EXPECT_FALSE(IsWindow(stale));
        EXPECT_EQ(target->PendingCount(), 0u);
        // Still only the record of the addition.
        EXPECT_EQ(records.size(), 1u);

        // The connection lets go of the distributor first, so it has no pointer to it when the
        // block ends.
        connection->UnRegisterUserChangedReceiver(&distributor, nullptr, false);
        distributor.RemoveReceiver(distributor.GetUsersSet(), &receiver);
    }
    EXPECT_TRUE(child.Finish());
    // The pooled sessions of this server are dropped while its id is still registered.
    pools.m_execute.RemoveSessionsOfServer(serverId, false);
    servers->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
}

} // namespace
