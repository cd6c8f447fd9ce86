#include "ServersTestSupport.h"

#include "base/platform/win/NameResolutionTable.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/TextConversion.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace {

using namespace kez::test::servers;
using kez::utils::ToUtf8;

constexpr std::uint32_t kExecuteMaximum = 2;
constexpr std::uint32_t kWorkMaximum = 4;

class VAcquireExecuteSessionTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        const std::string computer = ToUtf8(GetLocalComputerName());
        m_previousResolver = kez::win::NameResolution::Install(
            std::make_shared<kez::win::NameResolutionTable>(std::vector<kez::win::NameResolutionTable::SHost>{
                {"localhost", {"127.0.0.1"}, {}}, {computer, {"10.1.2.99"}, {}}}));
        ClearTable();
        m_server = LoggedInConnection();
        m_id = CKezDbServers::GetInstance()->RegisterServer(m_server.get());
        ASSERT_NE(m_id, 0);
        m_pools = std::make_unique<FakePools>(kExecuteMaximum, kWorkMaximum);
    }
    void TearDown() override
    {
        m_pools.reset();
        CKezDbServers::GetInstance()->UnregisterServer(CKezDbServerBase::GetDisplayName(m_server.get()));
        m_server.reset();
        CKezDbServers::Instance(CKezDbServers::eDelete);
        ClearTable();
        kez::win::NameResolution::Install(m_previousResolver);
        ServerFixture::TearDown();
    }

    static void ClearTable()
    {
        CVLightLockGuard guard(CKezDbServers::GetLock());
        CKezDbServers::GetTable().Clear();
    }

    CVExecuteSessions& Execute() { return m_pools->m_execute; }
    CVExecuteSessions& Work() { return m_pools->m_work; }

    kez::test::MessageBoxResponder m_boxes;
    std::shared_ptr<kez::win::INameResolver> m_previousResolver;
    std::unique_ptr<CKezDbServer> m_server;
    std::uint16_t m_id = 0;
    std::unique_ptr<FakePools> m_pools;
};

TEST_F(VAcquireExecuteSessionTest, EachKindBorrowsFromItsOwnPoolAndGivesBackAtTheEnd)
{
    CKezDbServerBase* executeSession = nullptr;
    {
        CKezDbServer* server = nullptr;
        CVAcquireExecuteSession execute(m_id, L"Properties", nullptr, false, &server);
        CVAcquireWorkerSession work(m_id, L"Worker", nullptr);
        ASSERT_NE(execute.GetSession(), nullptr);
        ASSERT_NE(work.GetSession(), nullptr);
        EXPECT_EQ(server, m_server.get());
        EXPECT_EQ(execute.GetPool(), &Execute());
        EXPECT_EQ(work.GetPool(), &Work());
        EXPECT_EQ(execute.GetSession()->GetAppName(), "Kez execute 1");
        EXPECT_EQ(work.GetSession()->GetAppName(), "Kez work 1");
        EXPECT_EQ(execute.GetState(), CVAcquireExecuteSessionBase::eStateNone);
        EXPECT_TRUE(Execute().IsAnySessionInUse(m_id, nullptr, false, CVExecuteSessions::eInUseAll));
        executeSession = execute.GetSession();
    }
    EXPECT_FALSE(Execute().IsAnySessionInUse(m_id, nullptr, false, CVExecuteSessions::eInUseAll));
    EXPECT_FALSE(Work().IsAnySessionInUse(m_id, nullptr, false, CVExecuteSessions::eInUseAll));
    CVAcquireExecuteSession again(m_id, L"Again", nullptr);
    EXPECT_EQ(again.GetSession(), executeSession) << "free again at once";
    EXPECT_EQ(m_boxes.Count(), 0u);

    CVAcquireExecuteSession unbound;
    EXPECT_EQ(unbound.GetSession(), nullptr);
    EXPECT_EQ(unbound.GetState(), CVAcquireExecuteSessionBase::eStateNone);
}

TEST_F(VAcquireExecuteSessionTest, TheSessionComesBackWhenTheScopeIsLeftEarly)
{
    const auto throwing = [&] {
        CVAcquireExecuteSession acquire(m_id, L"Throws", nullptr);
        if (acquire.GetSession() != nullptr)
            throw std::runtime_error("failed query");
    };
    const auto returning = [&]() -> bool {
        CVAcquireExecuteSession acquire(m_id, L"Returns", nullptr);
        if (acquire.GetSession() != nullptr)
            return false;
        return true;
    };
    for (int round = 0; round < 3; ++round) {
        EXPECT_THROW(throwing(), std::runtime_error);
        EXPECT_FALSE(returning());
    }
    EXPECT_FALSE(Execute().IsAnySessionInUse(m_id, nullptr, false, CVExecuteSessions::eInUseAll));
    EXPECT_EQ(Execute().GetNumberOfSessions(m_id), 1u);
}

struct SServerGoneCase
{
    const wchar_t* text;
    std::size_t boxes;
};

TEST_F(VAcquireExecuteSessionTest, AServerThatIsNotConnectedGivesStateOne)
{
    const SServerGoneCase cases[] = {{L"The server is gone.", 1}, {L"", 0}};
    for (const SServerGoneCase& c : cases) {
        SCOPED_TRACE(c.boxes);
        m_boxes.Clear();
        CKezDbServer* server = m_server.get();
        CVAcquireExecuteSession acquire(L"Module", 77, nullptr, c.text, L"No session.", false, &server);
        EXPECT_EQ(acquire.GetSession(), nullptr);
        EXPECT_EQ(acquire.GetState(), CVAcquireExecuteSessionBase::eStateServerGone);
        EXPECT_EQ(server, nullptr);
        ASSERT_EQ(m_boxes.Count(), c.boxes);
        if (c.boxes != 0) {
            EXPECT_EQ(m_boxes.Last().text, c.text);
            EXPECT_EQ(m_boxes.Last().type, MB_OK | MB_ICONINFORMATION);
        }
    }
    EXPECT_EQ(Execute().GetNumberOfSessions(77), 0u) << "the pool is not asked";
}

TEST_F(VAcquireExecuteSessionTest, AFullPoolGivesStateTwoAndTheNoSessionText)
{
    CVAcquireExecuteSession first(m_id, L"One", nullptr);
    CVAcquireExecuteSession second(m_id, L"Two", nullptr);
    ASSERT_NE(second.GetSession(), nullptr);
    CVAcquireExecuteSession third(L"Three", m_id, nullptr, L"gone", L"All sessions are busy.");
    EXPECT_EQ(third.GetSession(), nullptr);
    EXPECT_EQ(third.GetState(), CVAcquireExecuteSessionBase::eStateNoFreeSession);
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.Last().text, L"All sessions are busy.");
}

TEST_F(VAcquireExecuteSessionTest, ReleaseGivesTheSessionBackBeforeTheScopeEnds)
{
    CVAcquireExecuteSession acquire(m_id, L"Early", nullptr);
    ASSERT_NE(acquire.GetSession(), nullptr);
    acquire.Release();
    EXPECT_EQ(acquire.GetSession(), nullptr);
    EXPECT_FALSE(Execute().IsAnySessionInUse(m_id, nullptr, false, CVExecuteSessions::eInUseAll));
    acquire.Release();
    // The same borrow can take a session again.
    EXPECT_TRUE(acquire.Acquire(L"Again", m_id, nullptr, L"", L"", false, nullptr));
    EXPECT_NE(acquire.GetSession(), nullptr);
    EXPECT_EQ(Execute().GetNumberOfSessions(m_id), 1u);
}

TEST_F(VAcquireExecuteSessionTest, ASecondAcquireWhileHoldingChangesNothing)
{
    CVAcquireExecuteSession acquire(m_id, L"Held", nullptr);
    CKezDbServerBase* held = acquire.GetSession();
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(acquire.Acquire(L"Again", m_id, nullptr, L"gone", L"none", false, nullptr));
    EXPECT_EQ(acquire.GetSession(), held);
    EXPECT_EQ(acquire.GetState(), CVAcquireExecuteSessionBase::eStateNone);
    EXPECT_EQ(Execute().GetNumberOfSessions(m_id), 1u);
    EXPECT_EQ(m_boxes.Count(), 0u);
}

TEST_F(VAcquireExecuteSessionTest, AFailedLoginKeepsStateFiveAndTheLibrarysError)
{
    // A login connection that is open but not logged in lends its server, not a login.
    auto notLoggedIn = MakeLoginConnection();
    CVDBConstants::DBERROR create;
    ASSERT_TRUE(kez::engine::ServerConnector::CreateServer({"LOCALHOST", "Archive", kPort, kAdminPassword}, create));
    ASSERT_TRUE(notLoggedIn->OpenServerAny(L"Archive", L"localhost", kPort));
    const std::uint16_t id = CKezDbServers::GetInstance()->RegisterServer(notLoggedIn.get());
    ASSERT_NE(id, 0);

    CVAcquireWorkerSession acquire(L"Worker", id, nullptr, L"gone", L"No session.");
    EXPECT_EQ(acquire.GetSession(), nullptr);
    EXPECT_EQ(acquire.GetState(), CVAcquireExecuteSessionBase::eStateLoginFailed);
    EXPECT_NE(acquire.GetError().GetCode(), 0);
    EXPECT_EQ(m_boxes.Last().text, L"No session.");

    ASSERT_TRUE(notLoggedIn->DoLogin(L"Administrator", kAdminPasswordWide));
    EXPECT_TRUE(acquire.AcquireSilently(id, L"Worker", nullptr, false, nullptr));
    EXPECT_NE(acquire.GetSession(), nullptr);
    EXPECT_EQ(acquire.GetState(), CVAcquireExecuteSessionBase::eStateLoginFailed) << "written by failures only";
    EXPECT_EQ(acquire.GetError().GetCode(), 0) << "reset by every acquire";

    CKezDbServerBase* session = acquire.GetSession();
    Work().Release(&session);
    EXPECT_TRUE(CKezDbServers::GetInstance()->UnregisterServer(CKezDbServerBase::GetDisplayName(notLoggedIn.get())));
    Work().RemoveSessionsOfServer(id, false);
}

TEST_F(VAcquireExecuteSessionTest, EightThreadsNeverShareASessionAndTheWorkPoolStaysAtItsMaximum)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 40;
    std::mutex mutex;
    std::set<CKezDbServerBase*> inUse;
    std::set<CKezDbServerBase*> seen;
    std::atomic<int> shared{0};
    std::atomic<int> borrowed{0};
    std::atomic<int> refused{0};
    std::atomic<int> wrongState{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                CVAcquireWorkerSession acquire(m_id, L"thread " + std::to_wstring(t), nullptr);
                CKezDbServerBase* session = acquire.GetSession();
                if (session == nullptr) {
                    if (acquire.GetState() != CVAcquireExecuteSessionBase::eStateNoFreeSession)
                        ++wrongState;
                    ++refused;
                    continue;
                }
                ++borrowed;
                {
                    std::lock_guard lock(mutex);
                    if (!inUse.insert(session).second)
                        ++shared;
                    seen.insert(session);
                }
                if (!session->IsValid())
                    ++wrongState;
                std::lock_guard lock(mutex);
                inUse.erase(session);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(shared.load(), 0);
    EXPECT_EQ(wrongState.load(), 0);
    EXPECT_EQ(borrowed.load() + refused.load(), kThreads * kRounds);
    EXPECT_GT(borrowed.load(), 0);
    EXPECT_LE(seen.size(), kWorkMaximum);
    EXPECT_EQ(Work().GetNumberOfSessions(m_id), seen.size());
    EXPECT_FALSE(Work().IsAnySessionInUse(m_id, nullptr, false, CVExecuteSessions::eInUseAll));
    EXPECT_EQ(m_boxes.Count(), 0u) << "silent acquires show nothing";
}

} // namespace
