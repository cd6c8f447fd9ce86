// The console's side of the deploy agents against qzagent: the UDP check, a connection with
// the handshake and a command through the communication manager, and the agent search by
// broadcast in a network namespace of the case's own. The agent is KEZ_QZAGENT_BINARY.

#include "base/abstractdata/KezQZDeployAgentInfo.h"
#include "base/deploy/connection/DeployAgentTCPCommunicationManager.h"
#include "base/deploy/connection/KezQZDeployAgents.h"
#include "base/deploy/connection/ThreadDeployAgentTCPCommunication.h"
#include "base/deploy/connection/VAgentChecker.h"
#include "base/deploy/protocol/DeployAgentResults.h"
#include "base/deploy/support/WaitingWindowTarget.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/VAgent.h"
#include "tools/OwnNetwork.h"
#include "tools/QzAgentProcess.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using kez::test::TestWindow;
using kez::test::agent::AgentProcess;
using kez::test::agent::StartAgentsSharingUdpPort;
using CThread = CThreadDeployAgentTCPCommunication;

// Takes the single answer posted to the window and hands its ownership to the caller. Null means a
// time-out, a different message or more than one at once, so an answer must be taken before the
// next is provoked.
std::unique_ptr<CThread::SAnswerBase> TakeAnswer(TestWindow& window)
{
    if (!window.Target().WaitFor(1, CThread::m_stcuiHasReceivedAnswer))
        return nullptr;
    const std::vector<MSG> messages = window.Target().Take();
    if (messages.size() != 1 || messages[0].message != CThread::m_stcuiHasReceivedAnswer)
        return nullptr;
    // wParam is only an integer, so it is first cast back to the polymorphic base
    // CDynamicCastEnabler; the dynamic_cast from there finds the answer, or gives null for another
    // type.
    return std::unique_ptr<CThread::SAnswerBase>(
        dynamic_cast<CThread::SAnswerBase*>(reinterpret_cast<CDynamicCastEnabler*>(messages[0].wParam)));
}

TEST(DeployAgentConsoleTest, ChecksConnectsAndCommandsTheAgent)
{
    AgentProcess agent;
    ASSERT_TRUE(agent.Start()) << agent.ErrorText();

    CKezQZDeployAgentInfo info;
    CVAgentChecker checker(&info);
    // The checker fills info, whose address it was given, so the agent's TCP port is known from
    // the UDP check alone.
    const std::uint32_t* result = checker.Check(CVAgent(L"127.0.0.1", L"", agent.UdpPort(), 100, 1));
    EXPECT_EQ(*result, CVAgentChecker::eAnswered);
    EXPECT_EQ(checker.GetAgentName()->GetName(), L"AGENT1");
    EXPECT_EQ(info.m_usTCPPort, agent.TcpPort());
    EXPECT_EQ(info.m_strHostNetworkIP, L"127.0.0.1");

    CDeployAgentTCPCommunicationManager manager;
    TestWindow window;
    const HWND hwnd = window.Handle();
    const ACE_INET_Addr address(agent.TcpPort(), "127.0.0.1");
    // The 5 is the caller's own value: it comes back as m_ui64UserData with the 211 answer below.
    // The handshake answer, code 101, arrives although the list names 211 alone.
    ASSERT_TRUE(manager.Register(address, L"Agent1", hwnd, {211}, 5));
    const auto handshake = TakeAnswer(window);
    ASSERT_NE(handshake, nullptr);
    EXPECT_EQ(handshake->m_uiCode, 101u);
    const auto* accepted = dynamic_cast<const CThread::SAnswer<EValidateHandshakeError>*>(handshake.get());
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->m_value, 0);

    ASSERT_TRUE(manager.Send(address, "211 1", CDeployAgentTCPCommunicationManager::kSendTimeoutMs));
    const auto paused = TakeAnswer(window);
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(paused->m_uiCode, 211u);
    EXPECT_EQ(paused->m_ui64UserData, 5u);
    const auto* value = dynamic_cast<const CThread::SAnswer<EPauseServiceError>*>(paused.get());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->m_value, 0);

    // window is destroyed before manager, being declared later, so the registration is taken back
    // while hwnd is still valid.
    EXPECT_TRUE(manager.UnRegister(address, hwnd));
    EXPECT_EQ(agent.Stop(), 0);
}

TEST(DeployAgentConsoleTest, SearchFindsTheAgentsOfABroadcastPort)
{
    // The body runs in a forked child, where a failed gtest check would not reach the parent; it
    // therefore returns its problem as text, and an empty text passes.
    kez::test::RunInOwnNetwork([]() -> std::string {
        std::vector<std::unique_ptr<AgentProcess>> agents;
        std::uint16_t port = 0;
        if (std::string problem = StartAgentsSharingUdpPort(agents, port, true); !problem.empty())
            return problem;
        COptionsAgentsDeploy options = *CKezDbManagerOptions::Instance()->GetOptionsAgentsDeploy();
        options.m_vecUDPPorts = {port};
        // With no agents listed in the options, the broadcast on the one port is what must find
        // them.
        options.m_vecAgents.clear();
        CKezDbManagerOptions::Instance()->SetOptionsAgentsDeploy(options);

        // With loopback alone the search goes to 127.255.255.255.
        TestWindow window;
        CKezQZDeployAgents::Instance()->GetAvailableDeployAgents(window.Handle(), true, false);
        if (!window.Target().WaitFor(1, CKezQZDeployAgents::g_stcuiMessageDeployAgentsRefreshed))
            return "the search posts no result";
        std::map<std::wstring, std::wstring> found;
        for (const MSG& msg : window.Target().Take()) {
            // Each message carries a map on the heap that the receiver must free; a null one is
            // skipped.
            std::unique_ptr<CKezQZDeployAgents::CMapNameToIP> map(
                reinterpret_cast<CKezQZDeployAgents::CMapNameToIP*>(msg.wParam));
            if (map)
                for (const auto& [name, ip] : *map)
                    found[name.GetName()] = ip;
        }
        const std::map<std::wstring, std::wstring> expected = {{L"AGENT-127.0.0.2", L"127.0.0.2"},
                                                               {L"AGENT-127.0.0.3", L"127.0.0.3"}};
        std::string problem = found == expected ? "" : "the search found " + std::to_string(found.size()) + " agents";
        CKezQZDeployAgentInfo info;
        DWORD timeoutMs = 1000;
        if (problem.empty() && (!CKezQZDeployAgents::Instance()->GetDeployAgent(L"agent-127.0.0.3", info, timeoutMs) ||
                                info.m_addrAgent.get_port_number() != agents[1]->TcpPort()))
            problem = "the record does not hold the agent's TCP port";
        // The child ends with _exit, which runs no static destructors, so the singleton is deleted
        // explicitly here.
        CKezQZDeployAgents::Instance(CKezQZDeployAgents::eDelete);
        return problem;
    });
}

} // namespace
