// The connections to deploy agents: one per agent address, shared by the listening windows,
// the handshake that opens each, the routing of answers and events to the windows that asked
// for them, and the ends of connections. The agent is an in-process scripted peer on loopback.

#include "base/deploy/connection/DeployAgentTCPCommunication.h"
#include "base/deploy/connection/DeployAgentTCPCommunicationManager.h"
#include "base/deploy/connection/ThreadDeployAgentTCPCommunication.h"
#include "base/deploy/protocol/DeployAgentHandshake.h"
#include "base/deploy/protocol/DeployAgentRecords.h"
#include "base/deploy/protocol/DeployAgentResults.h"
#include "base/deploy/support/ScriptedAgent.h"
#include "base/deploy/support/WaitingWindowTarget.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

using namespace std::string_literals;

namespace {

using CThread = CThreadDeployAgentTCPCommunication;
using kez::test::ScriptedAgent;
using kez::test::TestWindow;

constexpr std::uint32_t kChallenge = 4711;

std::string ExpectedReply(std::uint32_t challenge)
{
    return BuildHandshakeReply(challenge, GetConsoleHandshakeVariant(LoadDeployAgentHandshakeSetting()), 1);
}

// The payload of an answer message, owned by the test from here.
std::unique_ptr<CThread::SAnswerBase> AnswerOf(const MSG& msg)
{
    return std::unique_ptr<CThread::SAnswerBase>(
        dynamic_cast<CThread::SAnswerBase*>(reinterpret_cast<CDynamicCastEnabler*>(msg.wParam)));
}

template <class E> E ValueOf(const CThread::SAnswerBase& answer)
{
    const auto* typed = dynamic_cast<const CThread::SAnswer<E>*>(&answer);
    EXPECT_NE(typed, nullptr);
    return typed != nullptr ? typed->m_value : E{};
}

class DeployAgentTCPCommunicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_agent.IsListening());
        m_address.set(m_agent.Port(), "127.0.0.1");
        // The agent accepts every handshake reply unless a case says otherwise.
        m_agent.SetOpening({"100 " + std::to_string(kChallenge)});
        m_agent.SetReplier([this](const std::string& line) -> std::vector<std::string> {
            if (line.rfind("100 ", 0) == 0)
                return {"101 " + std::to_string(m_handshakeResult)};
            return {};
        });
    }

    bool Register(TestWindow& window, std::set<int> codes, std::uint64_t userData)
    {
        const HWND hwnd = window.Handle();
        return m_manager.Register(m_address, L"agent1", hwnd, codes, userData);
    }
    bool UnRegister(TestWindow& window)
    {
        const HWND hwnd = window.Handle();
        return m_manager.UnRegister(m_address, hwnd);
    }
    // Waits for the handshake answer the window gets and checks its value.
    void ExpectHandshakeAnswer(TestWindow& window, std::uint64_t userData, int value)
    {
        ASSERT_TRUE(window.Target().WaitFor(1, CThread::m_stcuiHasReceivedAnswer));
        const std::vector<MSG> messages = window.Target().Take();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(static_cast<std::uint64_t>(messages[0].lParam), userData);
        const auto answer = AnswerOf(messages[0]);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->m_uiCode, 101u);
        EXPECT_EQ(answer->m_ui64UserData, userData);
        EXPECT_EQ(ValueOf<EValidateHandshakeError>(*answer), value);
    }

    ScriptedAgent m_agent;
    ACE_INET_Addr m_address;
    int m_handshakeResult = 0;
    // Declared last: its connections end before the agent and the windows go.
    CDeployAgentTCPCommunicationManager m_manager;
};

TEST_F(DeployAgentTCPCommunicationTest, HandshakeOpensTheConnectionForCommands)
{
    m_agent.SetOpening({});
    TestWindow window;
    ASSERT_TRUE(Register(window, {}, 7));
    EXPECT_TRUE(m_manager.IsRegistered(m_address, window.Handle()));
    // Without the agent's accepted handshake nothing is sent.
    EXPECT_FALSE(m_manager.Send(m_address, "406", 500));

    // The agent speaks first on a connection it has accepted, which takes its own time.
    ASSERT_TRUE(m_agent.WaitForAccepted(1));
    ASSERT_TRUE(m_agent.SendRaw("100 " + std::to_string(kChallenge) + '\0'));
    ASSERT_TRUE(m_agent.WaitForLines(1));
    EXPECT_EQ(m_agent.Lines()[0], ExpectedReply(kChallenge));
    ExpectHandshakeAnswer(window, 7, 0);

    ASSERT_TRUE(m_manager.Send(m_address, "406", 500));
    ASSERT_TRUE(m_agent.WaitForLines(2));
    EXPECT_EQ(m_agent.Lines()[1], "406");
    // Each request gets its own reply, also on a validated connection.
    ASSERT_TRUE(m_agent.SendRaw("100 5\0"s));
    ASSERT_TRUE(m_agent.WaitForLines(3));
    EXPECT_EQ(m_agent.Lines()[2], ExpectedReply(5));
    EXPECT_EQ(m_agent.Accepted(), 1u);
}

TEST_F(DeployAgentTCPCommunicationTest, RefusedHandshakeReachesListenersAndKeepsCommandsBack)
{
    m_handshakeResult = 3;
    TestWindow first;
    TestWindow second;
    ASSERT_TRUE(Register(first, {}, 1));
    ASSERT_TRUE(Register(second, {206}, 2));
    // The second window may have come before or after the agent's answer; one of the two
    // windows surely has it, and neither validates the connection.
    ExpectHandshakeAnswer(first, 1, 3);
    EXPECT_FALSE(m_manager.Send(m_address, "406", 500));
}

TEST_F(DeployAgentTCPCommunicationTest, LateListenersLearnOfTheAcceptedHandshakeAtOnce)
{
    TestWindow first;
    ASSERT_TRUE(Register(first, {}, 1));
    ExpectHandshakeAnswer(first, 1, 0);

    TestWindow second;
    ASSERT_TRUE(Register(second, {406}, 2));
    ExpectHandshakeAnswer(second, 2, 0);
    // The same window again: one entry with the new codes and user data, and the answer again.
    ASSERT_TRUE(Register(second, {206}, 3));
    ExpectHandshakeAnswer(second, 3, 0);
    EXPECT_EQ(m_agent.Accepted(), 1u);

    // A window that never registered is added by a change of codes, with user data 0.
    TestWindow third;
    EXPECT_TRUE(m_manager.SetAnswersInterestedIn(m_address, third.Handle(), {206}));
    EXPECT_TRUE(m_manager.IsRegistered(m_address, third.Handle()));
    ASSERT_TRUE(m_agent.SendRaw("206 1\0"s));
    for (auto [window, userData] : {std::pair{&second, 3u}, std::pair{&third, 0u}}) {
        ASSERT_TRUE(window->Target().WaitFor(1, CThread::m_stcuiHasReceivedAnswer));
        const std::vector<MSG> messages = window->Target().Take();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(static_cast<std::uint64_t>(messages[0].lParam), userData);
        const auto answer = AnswerOf(messages[0]);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->m_uiCode, 206u);
        EXPECT_EQ(ValueOf<EAddScheduleServerError>(*answer), 1);
    }
    EXPECT_EQ(first.Target().Count(), 0u);
}

TEST_F(DeployAgentTCPCommunicationTest, MessagesGoOnlyToTheWindowsThatAskedForTheirCodes)
{
    TestWindow asking;
    TestWindow other;
    ASSERT_TRUE(Register(asking, {406, 605, 214, 403, 213}, 1));
    ASSERT_TRUE(Register(other, {406}, 2));
    ExpectHandshakeAnswer(asking, 1, 0);
    ASSERT_TRUE(other.Target().WaitFor(1));
    other.Target().Discard();

    // 214 and 403 are delivered to nobody; 605 carries 1 whatever came with it; the line split
    // over two writes and the two lines of one write each arrive once, in order.
    ASSERT_TRUE(m_agent.SendRaw("214 1\0"
                                "403 1\0"
                                "605 77\0"
                                "406 0\0"
                                "21"s));
    ASSERT_TRUE(m_agent.SendRaw("3 0\0"s));
    ASSERT_TRUE(asking.Target().WaitFor(3));
    ASSERT_TRUE(other.Target().WaitFor(1));
    const std::vector<MSG> messages = asking.Target().Take();
    ASSERT_EQ(messages.size(), 3u);
    const auto paused = AnswerOf(messages[0]);
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(paused->m_uiCode, 605u);
    EXPECT_EQ(ValueOf<CThread::EEventServicePaused>(*paused), 1u);
    ASSERT_EQ(messages[1].message, CThread::m_stcuiHasReceivedGetRunningTasks);
    const auto stopped = AnswerOf(messages[2]);
    ASSERT_NE(stopped, nullptr);
    EXPECT_EQ(stopped->m_uiCode, 213u);

    // Each window has a list of its own.
    const std::vector<MSG> others = other.Target().Take();
    ASSERT_EQ(others.size(), 1u);
    auto* mine = reinterpret_cast<CVecOfRunningTasks*>(messages[1].wParam);
    auto* theirs = reinterpret_cast<CVecOfRunningTasks*>(others[0].wParam);
    EXPECT_NE(mine, theirs);
    delete mine;
    EXPECT_TRUE(theirs->empty());
    delete theirs;
}

TEST_F(DeployAgentTCPCommunicationTest, AReadThatFillsTheBufferIsJoinedWithTheNext)
{
    TestWindow window;
    ASSERT_TRUE(Register(window, {206, 213}, 1));
    ExpectHandshakeAnswer(window, 1, 0);
    std::string bytes = "206 2"s + '\0';
    bytes.append(CThread::kReceiveBufferSize - 1 - bytes.size(), '\0');
    bytes += '2';
    ASSERT_EQ(bytes.size(), CThread::kReceiveBufferSize);
    ASSERT_TRUE(m_agent.SendRaw(bytes));
    ASSERT_TRUE(m_agent.SendRaw("13 0\0"s));
    ASSERT_TRUE(window.Target().WaitFor(2));
    const std::vector<MSG> messages = window.Target().Take();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(AnswerOf(messages[0])->m_uiCode, 206u);
    EXPECT_EQ(AnswerOf(messages[1])->m_uiCode, 213u);
}

TEST_F(DeployAgentTCPCommunicationTest, LinesThatDoNotReadReachNobody)
{
    TestWindow window;
    ASSERT_TRUE(Register(window, {101, 200, 206, 406, 615}, 1));
    ExpectHandshakeAnswer(window, 1, 0);
    // Each bad line is followed by a good one; only the good ones arrive, in order.
    const char* const bad[] = {
        "",                // empty
        "x206 1",          // the code is no number
        "206",             // no value
        "206 \"one\"",     // a text for a number
        "200 99999999999", // too long for its kind
        "406 \"x\";\"y\"", // a list that does not read
        "32767 1",         // a code nobody handles
        "100",             // a handshake request without challenge
        " 206 1",          // a leading space
    };
    std::string bytes;
    for (const char* line : bad)
        bytes += std::string(line) + '\0' + "200 0" + '\0';
    // The last line tells that everything before it was handled.
    bytes += "206 5"s + '\0';
    ASSERT_TRUE(m_agent.SendRaw(bytes));
    const std::size_t count = std::size(bad);
    ASSERT_TRUE(window.Target().WaitFor(count + 1));
    const std::vector<MSG> messages = window.Target().Take();
    ASSERT_EQ(messages.size(), count + 1);
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const auto answer = AnswerOf(messages[i]);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->m_uiCode, i < count ? 200u : 206u);
    }
    // The handshake request without challenge got no reply.
    EXPECT_EQ(m_agent.Lines().size(), 1u);
}

TEST_F(DeployAgentTCPCommunicationTest, ATextThatNeverEndsClosesTheConnection)
{
    TestWindow window;
    ASSERT_TRUE(Register(window, {}, 1));
    ExpectHandshakeAnswer(window, 1, 0);
    const std::string chunk(64 * 1024, 'a');
    for (std::size_t sent = 0; sent <= CVThreadTCPConnection::kDefaultMaxTextBytes; sent += chunk.size())
        if (!m_agent.SendRaw(chunk))
            break;
    ASSERT_TRUE(window.Target().WaitFor(1, CThread::m_stcuiConnectionIsClosed));
    ASSERT_TRUE(m_manager.WaitForAllThreads());
    EXPECT_FALSE(m_manager.IsRegistered(m_address, window.Handle()));
}

TEST_F(DeployAgentTCPCommunicationTest, AgentClosingTheConnectionLeavesAStaleEntryUntilRegisteredAgain)
{
    TestWindow first;
    TestWindow second;
    ASSERT_TRUE(Register(first, {}, 1));
    ASSERT_TRUE(Register(second, {}, 2));
    ASSERT_TRUE(first.Target().WaitFor(1));
    ASSERT_TRUE(second.Target().WaitFor(1));
    first.Target().Discard();
    second.Target().Discard();

    m_agent.CloseConnection();
    for (TestWindow* window : {&first, &second}) {
        ASSERT_TRUE(window->Target().WaitFor(1, CThread::m_stcuiConnectionIsClosed));
        EXPECT_EQ(window->Target().Count(), 1u);
    }
    EXPECT_EQ(static_cast<std::uint64_t>(first.Target().Take()[0].lParam), 1u);
    // The thread ends after its last message; then the manager finds it gone.
    ASSERT_TRUE(m_manager.WaitForAllThreads());
    EXPECT_FALSE(m_manager.Send(m_address, "406", 500));
    EXPECT_FALSE(m_manager.IsRegistered(m_address, first.Handle()));
    EXPECT_FALSE(m_manager.SetAnswersInterestedIn(m_address, first.Handle(), {206}));
    EXPECT_FALSE(UnRegister(first));
    EXPECT_EQ(m_manager.GetAddressCount(), 1u);

    ASSERT_TRUE(Register(first, {}, 1));
    ExpectHandshakeAnswer(first, 1, 0);
    EXPECT_EQ(m_agent.Accepted(), 2u);
    EXPECT_EQ(m_manager.GetAddressCount(), 1u);
}

TEST_F(DeployAgentTCPCommunicationTest, LastUnregistrationStopsTheConnection)
{
    TestWindow first;
    TestWindow second;
    ASSERT_TRUE(Register(first, {}, 1));
    ASSERT_TRUE(Register(second, {}, 2));
    EXPECT_FALSE(m_manager.UnRegister(m_address, reinterpret_cast<HWND>(0x1234)));
    EXPECT_TRUE(UnRegister(first));
    EXPECT_TRUE(m_manager.IsRegistered(m_address, second.Handle()));
    EXPECT_TRUE(UnRegister(second));
    EXPECT_EQ(m_manager.GetAddressCount(), 0u);
    ASSERT_TRUE(m_agent.WaitForPeerClosed());
    ASSERT_TRUE(m_manager.WaitForAllThreads());
    EXPECT_EQ(first.Target().Count(CThread::m_stcuiConnectionIsClosed), 0u);
    EXPECT_EQ(second.Target().Count(CThread::m_stcuiConnectionIsClosed), 0u);
}

TEST_F(DeployAgentTCPCommunicationTest, RegisteringWhereNothingListensFailsWithoutEntry)
{
    ACE_INET_Addr nowhere;
    {
        ScriptedAgent gone;
        nowhere.set(gone.Port(), "127.0.0.1");
    }
    TestWindow window;
    const HWND hwnd = window.Handle();
    EXPECT_FALSE(m_manager.Register(nowhere, L"gone", hwnd, {}, 1));
    EXPECT_EQ(m_manager.GetAddressCount(), 0u);
    EXPECT_EQ(window.Target().Count(), 0u);
}

TEST(DeployAgentTCPCommunicationSingletonTest, OneManagerForTheProcess)
{
    CDeployAgentTCPCommunication* instance = CDeployAgentTCPCommunication::Instance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance, CDeployAgentTCPCommunication::Instance());
    EXPECT_EQ(instance->GetManager().GetAddressCount(), 0u);
    CDeployAgentTCPCommunication::Instance(CDeployAgentTCPCommunication::eDelete);
}

} // namespace

TEST_F(DeployAgentTCPCommunicationTest, TheAnswersToTaskCommandsReachTheirListeners)
{
    TestWindow window;
    ASSERT_TRUE(Register(window, {208, 209, 210, 224, 225}, 1));
    ExpectHandshakeAnswer(window, 1, 0);
    const CUUID task("0C1D2E3F-4A5B-6C7D-8E9FA0B1C2D3E4F5");
    ASSERT_TRUE(m_agent.SendRaw("208 12,3\0"
                                "209 12,0\0"
                                "210 13,5\0"
                                "224 14,0\0"
                                "225 "s +
                                task.ToString(CUUID::uuidFmt) + ",7\0"s));
    ASSERT_TRUE(window.Target().WaitFor(5));
    const std::vector<MSG> messages = window.Target().Take();
    ASSERT_EQ(messages.size(), 5u);
    std::vector<std::unique_ptr<CThread::SAnswerBase>> answers;
    for (const MSG& msg : messages)
        answers.push_back(AnswerOf(msg));
    for (const auto& answer : answers)
        ASSERT_NE(answer, nullptr);
    const auto record = [](const CThread::SAnswerBase& answer, auto* typed) {
        using T = std::remove_pointer_t<decltype(typed)>;
        const auto* value = dynamic_cast<const CThread::SAnswer<T>*>(&answer);
        return value != nullptr ? std::optional<T>(value->m_value) : std::nullopt;
    };
    EXPECT_EQ(record(*answers[0], static_cast<STaskPaused*>(nullptr)), STaskPaused(12, 3));
    EXPECT_EQ(record(*answers[1], static_cast<STaskContinued*>(nullptr)), STaskContinued(12, 0));
    EXPECT_EQ(record(*answers[2], static_cast<STaskStopped*>(nullptr)), STaskStopped(13, 5));
    EXPECT_EQ(record(*answers[3], static_cast<STaskRestartedByThreadID*>(nullptr)), STaskRestartedByThreadID(14, 0));
    EXPECT_EQ(record(*answers[4], static_cast<STaskRestartedByTaskID*>(nullptr)), STaskRestartedByTaskID(task, 7));
    EXPECT_EQ(answers[2]->m_uiCode, 210u);
}

TEST_F(DeployAgentTCPCommunicationTest, TaskStartsOfOneReadArriveAsOneListInOrder)
{
    TestWindow window;
    ASSERT_TRUE(Register(window, {208, 600}, 1));
    ExpectHandshakeAnswer(window, 1, 0);
    const std::string uuid = "49DEE533-C6FB-4837-9841B0BF403E0C89";
    const auto started = [&uuid](std::uint32_t tid) {
        return "600 " + std::to_string(tid) + ",name," + uuid + "," + uuid + ",srv,ns,0,1,100,50,0,owner,0,0" + '\0';
    };
    const auto tidsOf = [](const MSG& msg) {
        std::unique_ptr<SDeployAgentStruct> payload(reinterpret_cast<SDeployAgentStruct*>(msg.wParam));
        std::vector<std::uint32_t> tids;
        if (const auto* tasks = dynamic_cast<const CVecOfRunningTasks*>(payload.get()))
            for (const SRunningTask& task : *tasks)
                tids.push_back(task.threadId);
        return tids;
    };

    // Another message between the starts keeps its place.
    ASSERT_TRUE(m_agent.SendRaw(started(1) + started(2) + started(3) + "208 1,0\0"s + started(4)));
    ASSERT_TRUE(window.Target().WaitFor(3));
    std::vector<MSG> messages = window.Target().Take();
    ASSERT_EQ(messages.size(), 3u);
    ASSERT_EQ(messages[0].message, CThread::m_stcuiHasReceivedEventTaskStarted);
    EXPECT_EQ(tidsOf(messages[0]), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(AnswerOf(messages[1])->m_uiCode, 208u);
    ASSERT_EQ(messages[2].message, CThread::m_stcuiHasReceivedEventTaskStarted);
    EXPECT_EQ(tidsOf(messages[2]), (std::vector<std::uint32_t>{4}));

    // A burst far larger than one read: one message per read at most, nothing lost.
    constexpr std::uint32_t kBurst = 2000;
    std::string burst;
    for (std::uint32_t tid = 100; tid < 100 + kBurst; ++tid)
        burst += started(tid);
    burst += "208 2,0\0"s;
    ASSERT_TRUE(m_agent.SendRaw(burst));
    std::vector<std::uint32_t> tids;
    std::size_t lists = 0;
    bool ended = false;
    while (!ended && window.Target().WaitFor(1)) {
        for (const MSG& msg : window.Target().Take()) {
            if (msg.message == CThread::m_stcuiHasReceivedEventTaskStarted) {
                ++lists;
                for (const std::uint32_t tid : tidsOf(msg))
                    tids.push_back(tid);
            } else {
                ended = AnswerOf(msg)->m_uiCode == 208u;
            }
        }
    }
    ASSERT_TRUE(ended);
    ASSERT_EQ(tids.size(), kBurst);
    for (std::uint32_t i = 0; i < kBurst; ++i)
        ASSERT_EQ(tids[i], 100 + i);
    // A read holds several starts, so there are far fewer lists than starts.
    EXPECT_LT(lists, kBurst / 4);
}
