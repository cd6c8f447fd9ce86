// Sessions of a server that two engine services of this process offer, each naming the other as
// its server's other serve: a session whose service goes moves to the other one and back, logs in
// again, and tells of it; without a service in time, locked on its server, or lost on the server
// alone, it stays lost.

#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezrpc/EngineConnector.h"
#include "support/FailoverServices.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using kez::engine::EngineError;
using kez::engine::IServerEngine;
using kez::engine::SessionId;
using kez::test::kAdminPassword;
using kez::test::kPort;
using DBERROR = CVDBConstants::DBERROR;

namespace {

constexpr const char* kServer = "Studio";
constexpr const char* kNamingService = "FAILOVER.TEST";
constexpr auto kWait = 20s;

// A session that records what the library tells it of failovers and losses.
class FailoverSession : public CKezDbI
{
public:
    struct SEvent
    {
        std::string what; // "failover", "changed" or "lost"
        int value = 0;
        bool redirected = false;
        bool operator==(const SEvent&) const = default;
        friend void PrintTo(const SEvent& event, std::ostream* out)
        {
            *out << '{' << event.what << ' ' << event.value << (event.redirected ? " redirected}" : "}");
        }
    };

    explicit FailoverSession(std::uint32_t failSafeMs)
        : CKezDbI(nullptr, nullptr, 0, ePriorityHigh, eAccessReadWrite, eReceiveNone, true, failSafeMs)
    {
    }
    ~FailoverSession() override { EndCallbacks(); }

    // The events heard so far, once count of them have come (or the wait ended).
    std::vector<SEvent> WaitForEvents(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_signal.wait_for(lock, kWait, [&] { return m_events.size() >= count; });
        return m_events;
    }
    std::vector<SEvent> Events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    void ClearEvents()
    {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }

protected:
    bool OnFailover(int mode) override
    {
        Record({"failover", mode, IsRedirectedToDeployPartner()});
        return true;
    }
    void OnServerChanged(ESrvChng change) override
    {
        Record({"changed", static_cast<int>(change), IsRedirectedToDeployPartner()});
    }
    void OnConnectionLost() override { Record({"lost", 0, IsRedirectedToDeployPartner()}); }

private:
    void Record(SEvent event)
    {
        {
            std::lock_guard lock(m_mutex);
            m_events.push_back(std::move(event));
        }
        m_signal.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::vector<SEvent> m_events;
};

// The server offered by two services of this process, the first reached through the naming
// service, each naming the other as the server's other serve.
class FailoverTest : public ::testing::Test
{
protected:
    using EService = kez::test::CFailoverServices::EService;

    void SetUp() override
    {
        std::string problem;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(kServer, problem)) << problem;
        ASSERT_TRUE(m_services.Start(kNamingService, problem)) << problem;
    }

    void Stop(EService service) { m_services.Stop(service); }
    ::testing::AssertionResult Restart(EService service)
    {
        std::string problem;
        if (m_services.Restart(service, problem))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << problem;
    }
    std::uint16_t Port(EService service) const { return m_services.Port(service); }

    // Opens the server through the naming service and logs in as the Administrator.
    static ::testing::AssertionResult Open(CKezDbI& session, bool login = true)
    {
        if (!session.OpenServerAny(kServer, kNamingService, kPort))
            return ::testing::AssertionFailure() << "open: " << kez::test::TestServerRoot::Describe(session);
        if (login && !session.Login("Administrator", kAdminPassword))
            return ::testing::AssertionFailure() << "login: " << kez::test::TestServerRoot::Describe(session);
        return ::testing::AssertionSuccess();
    }

    // Whether a write of the session reaches the server.
    static bool Writes(CKezDbI& session, const std::string& name)
    {
        return !session.AddFolder(CUUID(), name.c_str()).IsNull();
    }

    kez::test::TestServerRoot m_root{"failover"};
    std::string m_problem;
    kez::test::CFailoverServices m_services;
};

constexpr auto kFirst = kez::test::CFailoverServices::eFirst;
constexpr auto kSecond = kez::test::CFailoverServices::eSecond;

using SEvent = FailoverSession::SEvent;

TEST_F(FailoverTest, ASessionMovesToTheOtherServeAndBackLoggedInAgain)
{
    FailoverSession session(15000);
    ASSERT_TRUE(Open(session));
    EXPECT_FALSE(session.IsRedirectedToDeployPartner());
    EXPECT_FALSE(session.IsRedirected());
    // The partner is the other serve before any move.
    CKezDbI::SDeployPartnerInfo partner = session.GetDeployPartnerInfo();
    EXPECT_EQ(partner.serverName, kServer);
    EXPECT_EQ(partner.host, "127.0.0.1");
    EXPECT_EQ(partner.namingServicePort, Port(kSecond));
    // A further session of the same server, not logged in, moves with it.
    FailoverSession further(15000);
    ASSERT_TRUE(further.openServer(&session)) << kez::test::TestServerRoot::Describe(further);

    Stop(kFirst);
    const std::vector<SEvent> moved = {{"failover", 1, true}, {"changed", eSrvChngSwitched, true}};
    EXPECT_EQ(session.WaitForEvents(2), moved);
    EXPECT_EQ(further.WaitForEvents(2), moved);
    EXPECT_TRUE(session.IsRedirectedToDeployPartner());
    EXPECT_TRUE(session.IsValid()) << "logged in again with the password it kept";
    EXPECT_STREQ(session.GetUser().GetName(), "Administrator");
    EXPECT_EQ(session.GetActualServerName(), kServer);
    EXPECT_EQ(session.GetActualNameServerName(), "127.0.0.1");
    EXPECT_EQ(session.GetActualPortNumber(), Port(kSecond));
    EXPECT_TRUE(session.IsNameServer(kNamingService)) << "still reached through its naming service";
    EXPECT_EQ(session.GetDeployPartnerInfo().namingServicePort, Port(kSecond));
    EXPECT_TRUE(Writes(session, "after the move")) << kez::test::TestServerRoot::Describe(session);
    EXPECT_TRUE(further.IsOpen());
    EXPECT_FALSE(further.IsValid()) << "a session that was not logged in is not logged in after the move";

    // The first serve answers again; once the second goes, the sessions return to it.
    ASSERT_TRUE(Restart(kFirst));
    session.ClearEvents();
    further.ClearEvents();
    Stop(kSecond);
    const std::vector<SEvent> back = {{"failover", 1, false}, {"changed", eSrvChngSwitched, false}};
    EXPECT_EQ(session.WaitForEvents(2), back);
    EXPECT_EQ(further.WaitForEvents(2), back);
    EXPECT_FALSE(session.IsRedirectedToDeployPartner());
    EXPECT_EQ(session.GetActualNameServerName(), kNamingService);
    EXPECT_EQ(session.GetActualPortNumber(), kPort);
    // The partner is the serve it came back from.
    EXPECT_EQ(session.GetDeployPartnerInfo().namingServicePort, Port(kSecond));
    EXPECT_TRUE(session.IsValid());
    EXPECT_TRUE(Writes(session, "after the return")) << kez::test::TestServerRoot::Describe(session);
}

TEST_F(FailoverTest, ASessionThatCannotMoveIsLost)
{
    struct SCase
    {
        const char* what;
        std::uint32_t failSafeMs;
        bool locked;
        bool stopBoth;
        std::vector<SEvent> events;
    };
    const std::vector<SCase> cases = {
        {"no serve within the time-out", 600, false, true, {{"changed", eSrvChngFailed, false}, {"lost", 0, false}}},
        {"locked on its server", 15000, true, false, {{"changed", eSrvChngIgnored, false}, {"lost", 0, false}}},
        {"no fail-safe time-out", 0, false, false, {{"lost", 0, false}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        FailoverSession session(c.failSafeMs);
        ASSERT_TRUE(Open(session));
        session.LockOnServer(c.locked);
        // The other serve goes first: the session finds it gone rather than racing its stop.
        if (c.stopBoth)
            Stop(kSecond);
        Stop(kFirst);
        EXPECT_EQ(session.WaitForEvents(c.events.size()), c.events);
        EXPECT_FALSE(session.IsRedirectedToDeployPartner());
        EXPECT_FALSE(session.IsValid());
        if (c.stopBoth) {
            // The partner that could not be reached.
            EXPECT_EQ(session.GetDeployPartnerInfo().namingServicePort, Port(kSecond));
        }
        ASSERT_TRUE(Restart(kFirst));
        if (c.stopBoth) {
            ASSERT_TRUE(Restart(kSecond));
        }
    }
}

// The login clock of a serve: it holds the first login that asks it after Arm until Release.
class CLoginGate
{
public:
    std::chrono::steady_clock::time_point Now()
    {
        std::unique_lock lock(m_mutex);
        if (std::exchange(m_armed, false)) {
            m_reached = true;
            m_signal.notify_all();
            m_signal.wait_for(lock, kWait, [&] { return m_released; });
        }
        return std::chrono::steady_clock::now();
    }
    void Arm()
    {
        std::lock_guard lock(m_mutex);
        m_armed = true;
    }
    bool WaitReached()
    {
        std::unique_lock lock(m_mutex);
        return m_signal.wait_for(lock, kWait, [&] { return m_reached; });
    }
    void Release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_signal.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_signal;
    bool m_armed = false;
    bool m_reached = false;
    bool m_released = false;
};

// An engine session logged in as the Administrator at a serve; it records whether it was lost.
class CServeSession final : public kez::engine::INotificationSink
{
public:
    ~CServeSession() override
    {
        if (m_engine) {
            m_engine->Unsubscribe(m_id);
            m_engine->CloseSession(m_id, true);
        }
    }

    ::testing::AssertionResult Open(const kez::rpc::SEndpoint& endpoint)
    {
        DBERROR error;
        kez::engine::UserRecord user;
        if (!kez::rpc::EngineConnector::ConnectAt(kNamingService, endpoint, kServer, kPort,
                                                  std::chrono::system_clock::now() + kWait, m_engine, error) ||
            !m_engine->OpenSession({}, m_id, error) ||
            !m_engine->Login(m_id, "Administrator", kAdminPassword, user, error))
            return ::testing::AssertionFailure() << error.GetText();
        m_engine->Subscribe(m_id, this);
        return ::testing::AssertionSuccess();
    }
    IServerEngine& Engine() { return *m_engine; }
    SessionId Id() const { return m_id; }
    bool WaitLost()
    {
        std::unique_lock lock(m_mutex);
        return m_signal.wait_for(lock, kWait, [&] { return m_lost; });
    }

    void OnChanged(std::int16_t, int, std::uint32_t) override {}
    void OnConnectionLost() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_lost = true;
        }
        m_signal.notify_all();
    }

private:
    std::shared_ptr<IServerEngine> m_engine;
    SessionId m_id = 0;
    std::mutex m_mutex;
    std::condition_variable m_signal;
    bool m_lost = false;
};

TEST_F(FailoverTest, ALossOfASessionTriedIsNotTheSessionsLoss)
{
    const auto gate = std::make_shared<CLoginGate>();
    Stop(kSecond);
    ASSERT_TRUE(m_services.Restart(kSecond, m_problem, [gate] { return gate->Now(); })) << m_problem;
    const struct SOpenGate
    {
        std::shared_ptr<CLoginGate> gate;
        ~SOpenGate() { gate->Release(); }
    } opened{gate};

    FailoverSession session(15000);
    ASSERT_TRUE(Open(session));
    // Two sessions on the connection the failover takes to the second serve.
    std::vector<kez::rpc::SEndpoint> endpoints;
    DBERROR error;
    ASSERT_TRUE(kez::rpc::EngineConnector::Endpoints(kNamingService, kServer, kPort, endpoints, error))
        << error.GetText();
    ASSERT_EQ(endpoints.size(), 2u);
    CServeSession administrator;
    ASSERT_TRUE(administrator.Open(endpoints[1]));
    CServeSession listener;
    ASSERT_TRUE(listener.Open(endpoints[1]));

    // The session the failover opens is ended on its server while its login waits.
    gate->Arm();
    Stop(kFirst);
    ASSERT_TRUE(gate->WaitReached());
    std::vector<kez::engine::SessionRecord> records;
    ASSERT_TRUE(administrator.Engine().ListSessions(administrator.Id(), records, error)) << error.GetText();
    std::vector<SessionId> tried;
    for (const kez::engine::SessionRecord& record : records) {
        if (record.userId == 0)
            tried.push_back(record.id);
    }
    ASSERT_EQ(tried.size(), 1u);
    ASSERT_TRUE(administrator.Engine().DisconnectSession(administrator.Id(), tried.front(), error)) << error.GetText();
    // The listener's loss follows the tried session's on the one connection.
    ASSERT_TRUE(administrator.Engine().DisconnectSession(administrator.Id(), listener.Id(), error)) << error.GetText();
    ASSERT_TRUE(listener.WaitLost());
    gate->Release();

    const std::vector<SEvent> moved = {{"failover", 1, true}, {"changed", eSrvChngSwitched, true}};
    EXPECT_EQ(session.WaitForEvents(2), moved);
    EXPECT_TRUE(session.IsValid());
    EXPECT_TRUE(Writes(session, "after the move")) << kez::test::TestServerRoot::Describe(session);
    EXPECT_EQ(session.Events(), moved);
}

TEST_F(FailoverTest, ASessionEndedOnItsServerStaysLost)
{
    FailoverSession session(15000);
    ASSERT_TRUE(Open(session));
    FailoverSession administrator(15000);
    ASSERT_TRUE(Open(administrator));
    std::shared_ptr<IServerEngine> engine;
    SessionId id = 0;
    ASSERT_TRUE(administrator.GetEngineSession(engine, id));
    DBERROR error;
    ASSERT_TRUE(engine->DisconnectSession(id, session.GetSessionID(), error)) << error.GetText();
    const std::vector<SEvent> lost = {{"lost", 0, false}};
    EXPECT_EQ(session.WaitForEvents(1), lost);
    EXPECT_FALSE(session.IsValid());
    EXPECT_TRUE(administrator.Events().empty());
}

// The emergency shutdown of the replication server ends the server's sessions at that serve
// (lost, not moved); the main server's at the naming service's serve go on. Only an
// administrator on the replication server has one.
TEST_F(FailoverTest, AnEmergencyShutdownEndsOnlyTheSessionsAtTheReplicationServersServe)
{
    constexpr const char* kUserPassword = "user secret";
    FailoverSession main(15000);
    ASSERT_TRUE(Open(main));
    std::shared_ptr<IServerEngine> mainEngine;
    SessionId mainId = 0;
    ASSERT_TRUE(main.GetEngineSession(mainEngine, mainId));
    DBERROR error;
    int userId = 0;
    ASSERT_TRUE(mainEngine->AddUser(mainId, {2, "jane", "Jane Doe", 0, 2, {}, true}, kUserPassword, userId, error))
        << error.GetText();

    const auto openAtSecond = [&](FailoverSession& session, const char* user, const char* password) {
        if (!session.OpenServerAt(kServer, kNamingService, kPort, "127.0.0.1", Port(kSecond)))
            return ::testing::AssertionFailure() << "open: " << kez::test::TestServerRoot::Describe(session);
        if (user != nullptr && !session.Login(user, password))
            return ::testing::AssertionFailure() << "login: " << kez::test::TestServerRoot::Describe(session);
        return ::testing::AssertionSuccess();
    };
    FailoverSession replica(15000);
    ASSERT_TRUE(openAtSecond(replica, "Administrator", kAdminPassword));
    ASSERT_EQ(replica.GetServerType(), CKezDbI::eServerTypeReplication);
    FailoverSession jane(15000);
    ASSERT_TRUE(openAtSecond(jane, "jane", kUserPassword));
    FailoverSession anonymous(15000);
    ASSERT_TRUE(openAtSecond(anonymous, nullptr, nullptr));

    const auto active = [](FailoverSession& session) {
        std::shared_ptr<IServerEngine> engine;
        SessionId id = 0;
        return session.GetEngineSession(engine, id) && engine->IsSessionActive(id);
    };
    struct SRefusal
    {
        const char* what;
        FailoverSession* session;
        int code;
    };
    for (const SRefusal& refusal : {SRefusal{"the main server", &main, EngineError::errInvalidArgument},
                                    SRefusal{"a user who is no administrator", &jane, EngineError::errAccessDenied},
                                    SRefusal{"a session not logged in", &anonymous, EngineError::errAccessDenied}}) {
        SCOPED_TRACE(refusal.what);
        std::shared_ptr<IServerEngine> engine;
        SessionId id = 0;
        ASSERT_TRUE(refusal.session->GetEngineSession(engine, id));
        DBERROR refused;
        EXPECT_FALSE(engine->EmergencyShutdown(id, refused));
        EXPECT_EQ(refused.GetCode(), refusal.code) << refused.GetText();
        for (FailoverSession* session : {&main, &replica, &jane, &anonymous})
            EXPECT_TRUE(active(*session));
    }

    ASSERT_TRUE(CVDBAdmin(&replica).EmergencyShutdown()) << kez::test::TestServerRoot::Describe(replica);
    const std::vector<SEvent> lost = {{"lost", 0, true}};
    for (FailoverSession* session : {&replica, &jane, &anonymous}) {
        EXPECT_EQ(session->WaitForEvents(1), lost);
        EXPECT_FALSE(active(*session));
    }
    EXPECT_TRUE(main.Events().empty());
    EXPECT_TRUE(active(main));
    EXPECT_TRUE(Writes(main, "after the emergency shutdown")) << kez::test::TestServerRoot::Describe(main);
    // The serve itself goes on: a session opens there again.
    FailoverSession again(15000);
    EXPECT_TRUE(openAtSecond(again, "Administrator", kAdminPassword));
}

TEST_F(FailoverTest, ALoggedOutSessionMovesWithoutLoggingIn)
{
    FailoverSession session(15000);
    ASSERT_TRUE(Open(session));
    ASSERT_TRUE(session.Logout()) << kez::test::TestServerRoot::Describe(session);
    Stop(kFirst);
    const std::vector<SEvent> moved = {{"failover", 1, true}, {"changed", eSrvChngSwitched, true}};
    EXPECT_EQ(session.WaitForEvents(2), moved);
    EXPECT_TRUE(session.IsOpen());
    EXPECT_FALSE(session.IsValid()) << "the password went with the logout";
    EXPECT_TRUE(session.Login("Administrator", kAdminPassword)) << kez::test::TestServerRoot::Describe(session);
}

} // namespace

// Where a session runs decides its server's type and place in the cluster: the main server at
// its naming service's own serve, the replication server with that serve as its partner
// elsewhere; the type follows the session there and back.
TEST_F(FailoverTest, TheServerIsTheMainServerAtItsNamingServicesServeAndTheReplicationServerElsewhere)
{
    struct SPlace
    {
        CKezDbI::EServerType type;
        std::int16_t firstRole;
        std::int16_t secondRole;
    };
    const SPlace main{CKezDbI::eServerTypeMain, kez::engine::ClusterRecord::kRoleMain,
                      kez::engine::ClusterRecord::kRoleReplication};
    const SPlace replication{CKezDbI::eServerTypeReplication, kez::engine::ClusterRecord::kRoleReplication,
                             kez::engine::ClusterRecord::kRoleMain};
    FailoverSession session(15000);
    ASSERT_TRUE(Open(session));
    const auto expectPlace = [&](const SPlace& place, const char* where) {
        SCOPED_TRACE(where);
        EXPECT_EQ(session.GetServerType(), place.type);
        EXPECT_EQ(session.IsDeployMainServer(), place.type == CKezDbI::eServerTypeMain);
        EXPECT_EQ(session.IsDeployReplicationServer(), place.type == CKezDbI::eServerTypeReplication);
        const CVDBConstants::CLUSTER_STATE state = session.ClusterState();
        EXPECT_EQ(state.firstRole, place.firstRole);
        EXPECT_EQ(state.secondRole, place.secondRole);
        EXPECT_EQ(state.linkState, kez::engine::ClusterRecord::kLinkConnected);
    };
    expectPlace(main, "at the naming service's serve");
    // A session opened beside it at the same serve is of the main server too.
    FailoverSession beside(15000);
    ASSERT_TRUE(beside.openServer(&session)) << kez::test::TestServerRoot::Describe(beside);
    EXPECT_EQ(beside.GetServerType(), CKezDbI::eServerTypeMain);

    Stop(kFirst);
    ASSERT_EQ(session.WaitForEvents(2).size(), 2u);
    expectPlace(replication, "moved to the other serve");
    // The cluster's record names the naming service's serve as the replication server's partner.
    std::shared_ptr<IServerEngine> engine;
    SessionId id = 0;
    ASSERT_TRUE(session.GetEngineSession(engine, id));
    kez::engine::ClusterRecord record;
    DBERROR error;
    ASSERT_TRUE(engine->GetClusterState(id, record, error)) << error.GetText();
    EXPECT_EQ(record.partnerServer, kServer);
    EXPECT_EQ(record.partnerHost, "127.0.0.1");
    EXPECT_EQ(record.partnerPort, Port(kFirst));
    EXPECT_TRUE(record.connected);

    ASSERT_TRUE(Restart(kFirst));
    session.ClearEvents();
    Stop(kSecond);
    ASSERT_EQ(session.WaitForEvents(2).size(), 2u);
    expectPlace(main, "back at the naming service's serve");
}

// A session opened at a serve of its server (as another session there tells it) is where that
// one is: away from the naming service's own serve the replication server, moving on from
// there as a session that moved there would.
TEST_F(FailoverTest, ASessionOpensAtTheServeAnotherOneRunsOn)
{
    FailoverSession moved(15000);
    ASSERT_TRUE(Open(moved));
    Stop(kFirst);
    ASSERT_EQ(moved.WaitForEvents(2).size(), 2u);
    ASSERT_TRUE(moved.IsRedirectedToDeployPartner());
    // The naming service's own serve answers again: a session opened through it is there.
    ASSERT_TRUE(Restart(kFirst));

    struct SCase
    {
        const char* what;
        std::string host;
        std::uint32_t port;
        CKezDbI::EServerType type;
    };
    const std::vector<SCase> cases = {
        {"where the moved one runs", moved.GetActualNameServerName(), moved.GetActualPortNumber(),
         CKezDbI::eServerTypeReplication},
        {"at the naming service's serve", kNamingService, kPort, CKezDbI::eServerTypeMain},
        {"at the naming service's serve by its address", "127.0.0.1", Port(kFirst), CKezDbI::eServerTypeMain},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "opened " + std::to_string(&c - cases.data());
        FailoverSession session(15000);
        ASSERT_TRUE(session.OpenServerAt(kServer, kNamingService, kPort, c.host.c_str(), c.port))
            << kez::test::TestServerRoot::Describe(session);
        ASSERT_TRUE(session.Login("Administrator", kAdminPassword)) << kez::test::TestServerRoot::Describe(session);
        const bool away = c.type == CKezDbI::eServerTypeReplication;
        EXPECT_EQ(session.GetServerType(), c.type);
        EXPECT_EQ(session.IsRedirectedToDeployPartner(), away);
        EXPECT_EQ(session.IsDeployReplicationServer(), away);
        EXPECT_EQ(session.GetActualNameServerName(), away ? "127.0.0.1" : kNamingService);
        EXPECT_EQ(session.GetActualPortNumber(), away ? Port(kSecond) : kPort);
        EXPECT_TRUE(session.IsNameServer(kNamingService));
        EXPECT_EQ(session.GetDeployPartnerInfo().namingServicePort, Port(kSecond));
        EXPECT_TRUE(Writes(session, folder)) << kez::test::TestServerRoot::Describe(session);
    }

    // Opened where the moved one runs, it goes back to the naming service's serve with it.
    FailoverSession replica(15000);
    ASSERT_TRUE(replica.OpenServerAt(kServer, kNamingService, kPort, moved.GetActualNameServerName().c_str(),
                                     moved.GetActualPortNumber()))
        << kez::test::TestServerRoot::Describe(replica);
    ASSERT_TRUE(replica.Login("Administrator", kAdminPassword));
    Stop(kSecond);
    const std::vector<SEvent> back = {{"failover", 1, false}, {"changed", eSrvChngSwitched, false}};
    EXPECT_EQ(replica.WaitForEvents(2), back);
    EXPECT_EQ(replica.GetServerType(), CKezDbI::eServerTypeMain);
    EXPECT_EQ(replica.GetActualPortNumber(), kPort);
    EXPECT_TRUE(replica.IsValid());
}

// A serve the server does not name, and a call without its parts, open nothing.
TEST_F(FailoverTest, ASessionDoesNotOpenAtAServeItsServerDoesNotName)
{
    struct SCase
    {
        const char* what;
        const char* server;
        const char* host;
        std::uint32_t port;
        int error;
    };
    const std::vector<SCase> cases = {
        {"another port of the serves' host", kServer, "127.0.0.1", 1, kez::engine::EngineError::errCantOpenRead},
        {"another host", kServer, "192.0.2.1", Port(kSecond), kez::engine::EngineError::errCantOpenRead},
        {"no host", kServer, "", Port(kSecond), kez::engine::EngineError::errInvalidArgument},
        {"no port", kServer, "127.0.0.1", 0, kez::engine::EngineError::errInvalidArgument},
        {"a port beyond the ports", kServer, "127.0.0.1", 0x10000u + Port(kSecond),
         kez::engine::EngineError::errInvalidArgument},
        {"no server", "", "127.0.0.1", Port(kSecond), kez::engine::EngineError::errInvalidArgument},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        FailoverSession session(15000);
        EXPECT_FALSE(session.OpenServerAt(c.server, kNamingService, kPort, c.host, c.port));
        EXPECT_EQ(session.GetLastError(), c.error);
        EXPECT_FALSE(session.IsOpen());
    }
}
