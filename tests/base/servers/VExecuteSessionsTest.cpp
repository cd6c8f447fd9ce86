#include "ServersTestSupport.h"

#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessionThread.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/TextConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using namespace kez::test::servers;
using kez::utils::ToUtf8;

constexpr std::uint16_t kServerId = 1;
constexpr std::uint32_t kStateBit = 1;

// A long-running borrower; stopping it gives its session back, as a worker does.
class FakeHolder : public IVExecuteSessionThread
{
public:
    explicit FakeHolder(bool canStop, CVExecuteSessions* pool = nullptr) : m_canStop(canStop), m_pool(pool) {}

    bool CanStopThread() override { return m_canStop; }
    void DoStopThread() override
    {
        ++m_stops;
        if (m_pool != nullptr)
            m_pool->Release(&m_session);
    }
    void WaitForThreadEnd() override { ++m_waits; }

    bool m_canStop;
    CVExecuteSessions* m_pool;
    CKezDbServerBase* m_session = nullptr;
    int m_stops = 0;
    int m_waits = 0;
};

class VExecuteSessionsTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        m_source = LoggedInConnection();
    }
    void TearDown() override
    {
        m_source.reset();
        ServerFixture::TearDown();
    }

    CKezDbServerBase* Borrow(CVExecuteSessions& pool, const std::wstring& module, bool mayCreate = true,
                             std::uint32_t tryLimit = CVExecuteSessions::kNoTryLimit,
                             IVExecuteSessionThread* holder = nullptr, bool clearState = false)
    {
        m_result = 0;
        return pool.Acquire(module, kServerId, clearState, m_source.get(), holder, &m_result, &m_error, mayCreate,
                            tryLimit);
    }

    std::unique_ptr<CKezDbServer> m_source;
    std::uint32_t m_result = 0;
    CVDBConstants::DBERROR m_error;
};

TEST_F(VExecuteSessionsTest, TheFirstRequestCreatesALoggedInSessionWithoutNotifications)
{
    CVExecuteSessions pool(4, false, L"Kez execute");
    CKezDbServerBase* session = Borrow(pool, L"first", false, 1);
    ASSERT_NE(session, nullptr) << "the first session is made even without may-create";
    EXPECT_EQ(m_result, 0u);
    EXPECT_TRUE(session->IsValid());
    EXPECT_EQ(session->GetAppName(), "Kez execute 1");
    EXPECT_EQ(session->GetUserName(), L"Administrator");
    EXPECT_EQ(session->GetServerName(), L"Studio");
    EXPECT_EQ(session->GetReceiveNotification(), 0u);
    EXPECT_NE(session->GetSessionID(), m_source->GetSessionID());

    // The server itself sees the pool session subscribed to nothing, the login to its mask.
    std::vector<CVDBAdmin::ONLINEUSER> online;
    ASSERT_TRUE(CVDBAdmin(m_source.get()).GetOnlineUser(&online));
    std::map<int, std::uint32_t> masks;
    for (const CVDBAdmin::ONLINEUSER& user : online)
        masks[user.sessionId] = user.notifications;
    EXPECT_EQ(masks.at(session->GetSessionID()), 0u);
    EXPECT_EQ(masks.at(m_source->GetSessionID()), kLoginMask);
    EXPECT_TRUE(pool.Release(&session));
}

TEST_F(VExecuteSessionsTest, AFullPoolRefusesAtOnceAndLendsAReleasedSessionAgain)
{
    CVExecuteSessions pool(4, false, L"Kez execute");
    std::vector<CKezDbServerBase*> borrowed;
    for (int i = 1; i <= 4; ++i) {
        borrowed.push_back(Borrow(pool, L"borrower " + std::to_wstring(i)));
        ASSERT_NE(borrowed.back(), nullptr) << i;
        EXPECT_EQ(borrowed.back()->GetAppName(), "Kez execute " + std::to_string(i));
    }
    EXPECT_EQ(std::set<CKezDbServerBase*>(borrowed.begin(), borrowed.end()).size(), 4u);

    EXPECT_EQ(Borrow(pool, L"fifth"), nullptr);
    EXPECT_EQ(m_result, CVExecuteSessions::eResultNoFreeSession);

    CKezDbServerBase* second = borrowed[1];
    ASSERT_TRUE(pool.Release(&borrowed[1]));
    EXPECT_EQ(borrowed[1], nullptr);
    EXPECT_EQ(Borrow(pool, L"again"), second);
    EXPECT_EQ(pool.GetNumberOfSessions(kServerId), 4u) << "no fifth session";
    borrowed[1] = second;
    for (CKezDbServerBase*& session : borrowed)
        pool.Release(&session);
}

TEST_F(VExecuteSessionsTest, ASessionMadeAheadIsLentBeforeANewOneIsMade)
{
    struct Case
    {
        const char* what;
        int ahead;
        // Borrows after the sessions made ahead, and the pool's size once they hold.
        int borrows;
        std::size_t size;
    };
    const Case cases[] = {
        {"none made ahead", 0, 1, 1},
        {"one made ahead, one borrow", 1, 1, 1},
        {"two made ahead, two borrows", 2, 2, 2},
        {"one made ahead, two borrows", 1, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVExecuteSessions pool(4, false, L"Kez execute");
        std::set<CKezDbServerBase*> made;
        for (int i = 1; i <= c.ahead; ++i) {
            CKezDbServerBase* session = CVExecuteSessions::CreateNewSession(
                m_source.get(), L"Kez execute " + std::to_wstring(i), false, &m_result, &m_error, false, false);
            ASSERT_NE(session, nullptr);
            made.insert(session);
            ASSERT_TRUE(pool.AddFreeSession(kServerId, session, L"made ahead"));
        }
        EXPECT_EQ(pool.GetNumberOfSessions(kServerId), made.size());
        std::vector<CKezDbServerBase*> borrowed;
        for (int i = 0; i < c.borrows; ++i) {
            borrowed.push_back(Borrow(pool, L"borrower"));
            ASSERT_NE(borrowed.back(), nullptr) << i;
        }
        for (std::size_t i = 0; i < borrowed.size(); ++i)
            EXPECT_EQ(made.count(borrowed[i]) != 0, i < made.size()) << "borrow " << i;
        EXPECT_EQ(pool.GetNumberOfSessions(kServerId), c.size);
        EXPECT_FALSE(pool.AddFreeSession(kServerId, nullptr, L"nothing"));
        for (CKezDbServerBase*& session : borrowed)
            pool.Release(&session);
    }
}

TEST_F(VExecuteSessionsTest, WithoutMayCreateTheTryLimitEndsTheWalk)
{
    CVExecuteSessions pool(4, false, L"P");
    CKezDbServerBase* first = Borrow(pool, L"a");
    CKezDbServerBase* second = Borrow(pool, L"b");
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(pool.Release(&second));

    EXPECT_EQ(Borrow(pool, L"limited", false, 1), nullptr) << "the busy first session is the limit";
    EXPECT_EQ(m_result, CVExecuteSessions::eResultNoFreeSession);
    CKezDbServerBase* got = Borrow(pool, L"limit two", false, 2);
    EXPECT_NE(got, nullptr) << "the free second session lies within the limit";
    EXPECT_EQ(Borrow(pool, L"no growth", false, CVExecuteSessions::kNoTryLimit), nullptr);
    EXPECT_EQ(m_result, CVExecuteSessions::eResultNoFreeSession);
    EXPECT_EQ(pool.GetNumberOfSessions(kServerId), 2u);
    pool.Release(&got);
    pool.Release(&first);
}

TEST_F(VExecuteSessionsTest, AMaximumOfZeroSetsNoLimit)
{
    CVExecuteSessions pool(0, false, L"P");
    std::vector<CKezDbServerBase*> borrowed;
    for (int i = 0; i < 6; ++i) {
        borrowed.push_back(Borrow(pool, L"m"));
        ASSERT_NE(borrowed.back(), nullptr) << i;
    }
    EXPECT_EQ(pool.GetNumberOfSessions(kServerId), 6u);
    for (CKezDbServerBase*& session : borrowed)
        pool.Release(&session);
}

TEST_F(VExecuteSessionsTest, ReleasingTwiceOrNothingChangesNothing)
{
    CVExecuteSessions pool(2, false, L"P");
    CKezDbServerBase* kept = Borrow(pool, L"kept");
    CKezDbServerBase* session = Borrow(pool, L"a");
    CKezDbServerBase* copy = session;
    ASSERT_TRUE(pool.Release(&session));
    EXPECT_EQ(session, nullptr);
    EXPECT_TRUE(pool.Release(&copy)) << "a copy finds the session not borrowed";
    EXPECT_EQ(copy, nullptr);
    std::vector<std::wstring> modules;
    pool.IsAnySessionInUse(kServerId, &modules, false, CVExecuteSessions::eInUseAll);
    EXPECT_EQ(modules, std::vector<std::wstring>{L"kept"}) << "the other borrow is untouched";

    CKezDbServerBase* none = nullptr;
    EXPECT_TRUE(pool.Release(&none));
    EXPECT_FALSE(pool.Release(nullptr));
    CKezDbServerBase* again = Borrow(pool, L"b");
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(Borrow(pool, L"c"), nullptr) << "the released session was free once, not twice";
    EXPECT_EQ(m_result, CVExecuteSessions::eResultNoFreeSession);
    pool.Release(&again);
    pool.Release(&kept);
}

TEST_F(VExecuteSessionsTest, TheClearStateFlagDecidesBitZeroOnEveryBorrow)
{
    CVExecuteSessions pool(2, false, L"P");
    for (const bool clearState : {true, false, true}) {
        SCOPED_TRACE(clearState);
        for (const bool reuse : {false, true}) {
            CKezDbServerBase* session = Borrow(pool, L"s", true, CVExecuteSessions::kNoTryLimit, nullptr, clearState);
            ASSERT_NE(session, nullptr);
            EXPECT_EQ((session->GetSessionState() & kStateBit) != 0, !clearState) << "reuse " << reuse;
            pool.Release(&session);
        }
    }
}

TEST_F(VExecuteSessionsTest, ALostSessionIsNotLentAgain)
{
    CVExecuteSessions pool(2, false, L"P");
    CKezDbServerBase* session = Borrow(pool, L"a");
    ASSERT_NE(session, nullptr);
    const int lostId = session->GetSessionID();
    ASSERT_TRUE(pool.Release(&session));
    ASSERT_TRUE(CVDBAdmin(m_source.get()).DisconnectSession(lostId));

    CKezDbServerBase* fresh = Borrow(pool, L"b", false);
    ASSERT_NE(fresh, nullptr) << "the server's only session was dropped: a new first one is made";
    EXPECT_TRUE(fresh->IsValid());
    EXPECT_NE(fresh->GetSessionID(), lostId);
    EXPECT_EQ(pool.GetNumberOfSessions(kServerId), 1u);

    // A lost session among others: the walk skips it and its place is free for growth.
    CKezDbServerBase* other = Borrow(pool, L"c");
    ASSERT_NE(other, nullptr);
    const int otherId = other->GetSessionID();
    ASSERT_TRUE(pool.Release(&other));
    ASSERT_TRUE(CVDBAdmin(m_source.get()).DisconnectSession(otherId));
    CKezDbServerBase* third = Borrow(pool, L"d");
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third->GetSessionID(), otherId);
    EXPECT_TRUE(third->IsValid());
    EXPECT_EQ(pool.GetNumberOfSessions(kServerId), 2u);
    pool.Release(&third);
    pool.Release(&fresh);
}

struct SCreateCase
{
    const char* name;
    bool open;
    bool login;
    std::uint32_t result;
};

TEST_F(VExecuteSessionsTest, CreateNewSessionFailsWithTheStepThatFailed)
{
    const SCreateCase cases[] = {
        {"unopened source", false, false, CVExecuteSessions::eResultOpenFailed},
        {"source without login", true, false, CVExecuteSessions::eResultLoginFailed},
    };
    for (const SCreateCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = MakeLoginConnection();
        if (c.open) {
            ASSERT_TRUE(source->OpenServerAny(L"Studio", L"localhost", kPort));
        }
        std::uint32_t result = 0;
        CVDBConstants::DBERROR error;
        EXPECT_EQ(CVExecuteSessions::CreateNewSession(source.get(), L"x", false, &result, &error, false, false),
                  nullptr);
        EXPECT_EQ(result, c.result);
        EXPECT_NE(error.GetCode(), 0);
    }
    std::uint32_t result = 0;
    EXPECT_EQ(CVExecuteSessions::CreateNewSession(nullptr, L"x", false, &result, nullptr, false, false), nullptr);
    EXPECT_EQ(result, CVExecuteSessions::eResultOpenFailed);
}

struct SSettingsCase
{
    bool keepState;
    bool priority;
    bool access;
    std::uint32_t expectedPriority;
    std::uint32_t expectedAccess;
};

TEST_F(VExecuteSessionsTest, CreateNewSessionTakesItsSettingsFromTheFlagsAndTheSource)
{
    m_source->LockOnServer(true);
    const SSettingsCase cases[] = {
        {false, false, false, CVDBConstants::ePriorityHigh, CVDBConstants::eAccessReadWrite},
        {true, true, true, CVDBConstants::ePrioritySystemAdministrator, CVDBConstants::eAccessReadOnly},
    };
    for (const SSettingsCase& c : cases) {
        SCOPED_TRACE(c.keepState);
        std::uint32_t result = 0;
        std::unique_ptr<CKezDbServerBase> session(CVExecuteSessions::CreateNewSession(
            m_source.get(), L"Copy target", c.keepState, &result, nullptr, c.priority, c.access));
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(session->GetAppName(), "Copy target");
        EXPECT_EQ(session->GetSessionPriority(), c.expectedPriority);
        EXPECT_EQ(session->GetSessionAccess(), c.expectedAccess);
        EXPECT_EQ(session->GetReceiveNotification(), 0u);
        EXPECT_EQ((session->GetSessionState() & kStateBit) != 0, !c.keepState);
        EXPECT_TRUE(session->IsLockedOnServer());
        EXPECT_EQ(session->GetFailSafeTimoutInMSecs(), m_source->GetFailSafeTimoutInMSecs());
    }
}

TEST_F(VExecuteSessionsTest, RemoveSessionsOfServerKeepsTheBorrowedOnes)
{
    CVExecuteSessions pool(4, false, L"P");
    CKezDbServerBase* kept = Borrow(pool, L"kept");
    CKezDbServerBase* a = Borrow(pool, L"a");
    CKezDbServerBase* b = Borrow(pool, L"b");
    pool.Release(&a);
    pool.Release(&b);
    ASSERT_EQ(pool.GetNumberOfSessions(kServerId), 3u);

    pool.RemoveSessionsOfServer(kServerId, false);
    EXPECT_EQ(pool.GetNumberOfSessions(kServerId), 1u);
    EXPECT_TRUE(kept->IsValid());
    ASSERT_TRUE(pool.Release(&kept));
    pool.RemoveSessionsOfServer(kServerId, true);
    EXPECT_EQ(pool.GetNumberOfSessions(kServerId), 0u);
    EXPECT_FALSE(pool.IsAnySessionInUse(kServerId, nullptr, false, CVExecuteSessions::eInUseAll));
}

struct SInUseCase
{
    std::uint32_t mode;
    std::set<std::wstring> modules;
};

TEST_F(VExecuteSessionsTest, IsAnySessionInUseCountsByMode)
{
    CVExecuteSessions pool(0, false, L"P");
    FakeHolder stoppable(true);
    FakeHolder busy(false);
    CKezDbServerBase* plain = Borrow(pool, L"no holder");
    CKezDbServerBase* stop = Borrow(pool, L"stoppable", true, CVExecuteSessions::kNoTryLimit, &stoppable);
    CKezDbServerBase* keep = Borrow(pool, L"not stoppable", true, CVExecuteSessions::kNoTryLimit, &busy);
    CKezDbServerBase* freed = Borrow(pool, L"free");
    pool.Release(&freed);

    const SInUseCase cases[] = {
        {CVExecuteSessions::eInUseNotStoppable, {L"no holder", L"not stoppable"}},
        {CVExecuteSessions::eInUseStoppable, {L"stoppable"}},
        {CVExecuteSessions::eInUseAll, {L"no holder", L"stoppable", L"not stoppable"}},
    };
    for (const SInUseCase& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<std::wstring> modules;
        EXPECT_FALSE(pool.IsAnySessionInUse(kServerId, &modules, false, c.mode)) << "judged by the vector";
        EXPECT_EQ(std::set<std::wstring>(modules.begin(), modules.end()), c.modules);
        EXPECT_EQ(modules.size(), c.modules.size());
        modules.clear();
        EXPECT_TRUE(pool.IsAnySessionInUse(kServerId, &modules, true, c.mode));
        EXPECT_EQ(modules.size(), 1u);
        EXPECT_TRUE(pool.IsAnySessionInUse(kServerId, nullptr, false, c.mode));
    }
    EXPECT_FALSE(pool.IsAnySessionInUse(7, nullptr, false, CVExecuteSessions::eInUseAll));
    pool.Release(&plain);
    pool.Release(&stop);
    pool.Release(&keep);
}

TEST_F(VExecuteSessionsTest, StopSessionHoldersStopsTheStoppableOnesOutsideTheLock)
{
    CVExecuteSessions pool(0, false, L"P");
    FakeHolder stoppable(true, &pool);
    FakeHolder busy(false, &pool);
    stoppable.m_session = Borrow(pool, L"stoppable", true, CVExecuteSessions::kNoTryLimit, &stoppable);
    busy.m_session = Borrow(pool, L"busy", true, CVExecuteSessions::kNoTryLimit, &busy);
    ASSERT_NE(stoppable.m_session, nullptr);

    // The stopping holder releases its session, which takes the pool's lock.
    pool.StopSessionHolders(kServerId);
    EXPECT_EQ(stoppable.m_stops, 1);
    EXPECT_EQ(stoppable.m_waits, 1);
    EXPECT_EQ(stoppable.m_session, nullptr);
    EXPECT_EQ(busy.m_stops, 0);
    EXPECT_EQ(busy.m_waits, 0);
    EXPECT_FALSE(pool.IsAnySessionInUse(kServerId, nullptr, false, CVExecuteSessions::eInUseStoppable));

    pool.StopSessionHolders(kServerId);
    EXPECT_EQ(stoppable.m_stops, 1) << "a holder that gave its session back is not asked again";
    pool.Release(&busy.m_session);
}

struct SHistoryCase
{
    bool history;
    std::vector<std::wstring> modules;
    std::vector<std::uint8_t> kept;
};

TEST_F(VExecuteSessionsTest, TheHistoryKeepsTheBorrowsThatMadeThePoolGrow)
{
    const SHistoryCase cases[] = {
        {false, {L"b"}, {0}},
        {true, {L"b", L"a", L"first"}, {0, 0, 1}},
    };
    for (const SHistoryCase& c : cases) {
        SCOPED_TRACE(c.history);
        CVExecuteSessions pool(0, c.history, L"P", 2, 1);
        EXPECT_EQ(pool.GetHistoryDepth(), c.history ? 2u : 1u);
        CKezDbServerBase* first = Borrow(pool, L"first");
        CKezDbServerBase* second = Borrow(pool, L"second");
        const int firstId = first->GetSessionID();
        CKezDbServerBase* copy = first;
        pool.Release(&first);
        for (const wchar_t* module : {L"a", L"b"}) {
            first = Borrow(pool, module);
            ASSERT_EQ(first, copy);
            pool.Release(&first);
        }

        std::map<int, SExecuteSessionHistory> histories;
        ASSERT_TRUE(pool.GetSessionHistory(histories, kServerId, firstId));
        ASSERT_EQ(histories.size(), 1u);
        const SExecuteSessionHistory& history = histories.at(firstId);
        EXPECT_EQ(history.appName, L"P 1");
        std::vector<std::wstring> modules;
        std::vector<std::uint8_t> kept;
        for (const SExecuteSessionHistoryItem& item : history.items) {
            modules.push_back(item.module);
            kept.push_back(item.kept);
            EXPECT_GE(item.releaseTime, item.acquireTime);
        }
        EXPECT_EQ(modules, c.modules);
        EXPECT_EQ(kept, c.kept);

        ASSERT_TRUE(pool.GetSessionHistory(histories, 0, 0));
        EXPECT_EQ(histories.size(), 2u);
        EXPECT_EQ(histories.at(second->GetSessionID()).items.front().releaseTime, 0) << "still borrowed";
        EXPECT_EQ(histories.at(second->GetSessionID()).items.front().kept, c.history ? 1 : 0);
        pool.Release(&second);
    }
}

TEST_F(VExecuteSessionsTest, GetSessionHistoryRefusesWhatItCannotAnswer)
{
    CVExecuteSessions pool(2, true, L"P", 10, 1);
    std::map<int, SExecuteSessionHistory> histories;
    EXPECT_FALSE(pool.GetSessionHistory(histories, kServerId, 0)) << "no sessions yet";
    CKezDbServerBase* session = Borrow(pool, L"a");
    EXPECT_FALSE(pool.GetSessionHistory(histories, 0, session->GetSessionID())) << "a session id needs a server";
    EXPECT_FALSE(pool.GetSessionHistory(histories, 9, 0));
    EXPECT_FALSE(pool.GetSessionHistory(histories, kServerId, -12345)) << "no such session";
    EXPECT_TRUE(histories.empty());
    pool.Release(&session);
}

TEST_F(VExecuteSessionsTest, GetSessionInfosDescribesThePoolsOwnSessions)
{
    CVExecuteSessions pool(2, false, L"Kez work");
    CKezDbServerBase* session = Borrow(pool, L"a");
    std::vector<CVDBAdmin::ONLINEUSER> infos(3);
    pool.GetSessionInfos(kServerId, infos);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].sessionId, session->GetSessionID());
    EXPECT_EQ(infos[0].userId, m_source->GetUser().GetID() & 0xFFFF);
    EXPECT_EQ(infos[0].hostAddress, "LOCALHOST");
    EXPECT_EQ(infos[0].application, "Kez work 1");
    EXPECT_EQ(infos[0].priority, static_cast<std::uint32_t>(CVDBConstants::ePriorityHigh));
    EXPECT_EQ(infos[0].access, static_cast<std::uint32_t>(CVDBConstants::eAccessReadWrite));
    EXPECT_EQ(infos[0].notifications, 0u);
    EXPECT_EQ(infos[0].loginTime, 0);
    pool.GetSessionInfos(5, infos);
    EXPECT_TRUE(infos.empty());
    pool.Release(&session);
}

TEST_F(VExecuteSessionsTest, OnlineUsersOfServerCoverBothPools)
{
    const FakePools pools(3, 2);
    CKezDbServerBase* first = Borrow(pools.m_execute, L"a");
    CKezDbServerBase* second = Borrow(pools.m_execute, L"b");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    pools.m_execute.Release(&second); // free sessions count too
    CKezDbServerBase* worker = Borrow(pools.m_work, L"w");
    ASSERT_NE(worker, nullptr);

    std::vector<CVDBAdmin::ONLINEUSER> users(5);
    pools.m_execute.GetOnlineUsersOfServer(kServerId, users);
    EXPECT_EQ(users.size(), 2u) << "the content is replaced";

    std::vector<CVDBAdmin::ONLINEUSER> all(1);
    all[0].sessionId = -7;
    KezServers::AppendOnlineUsersOfPools(kServerId, all);
    ASSERT_EQ(all.size(), 4u) << "appended after what was there";
    EXPECT_EQ(all[0].sessionId, -7);
    std::set<int> ids;
    for (std::size_t i = 1; i < all.size(); ++i) {
        ids.insert(all[i].sessionId);
        EXPECT_EQ(all[i].userId, m_source->GetUser().GetID() & 0xFFFF);
        EXPECT_EQ(all[i].openFiles, 0u);
        EXPECT_EQ(all[i].lastActivity, 0);
    }
    EXPECT_EQ(ids.size(), 3u) << "three distinct sessions";
    EXPECT_EQ(all[3].sessionId, worker->GetSessionID()) << "the work pool's come last";
    EXPECT_EQ(all[3].application, "Kez work 1");

    all.clear();
    KezServers::AppendOnlineUsersOfPools(9, all);
    EXPECT_TRUE(all.empty());

    pools.m_execute.Release(&first);
    pools.m_work.Release(&worker);
}

TEST_F(VExecuteSessionsTest, TheTimersActionChangesNothing)
{
    CVExecuteSessions pool(2, false, L"P");
    CKezDbServerBase* session = Borrow(pool, L"a");
    pool.OnTimer(CVExecuteSessions::kTimerId);
    pool.OnTimer(2);
    EXPECT_TRUE(pool.IsAnySessionInUse(kServerId, nullptr, false, CVExecuteSessions::eInUseAll));
    pool.Release(&session);
    pool.OnTimer(CVExecuteSessions::kTimerId);
    EXPECT_FALSE(pool.IsAnySessionInUse(kServerId, nullptr, false, CVExecuteSessions::eInUseAll));
    EXPECT_EQ(pool.GetNumberOfSessions(kServerId), 1u);
}

} // namespace
