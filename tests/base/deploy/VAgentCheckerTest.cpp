// The UDP check of one configured agent against a scripted agent on 127.0.0.2, in a network
// namespace of the case's own.

#include "base/deploy/connection/VAgentChecker.h"
#include "base/abstractdata/KezQZDeployAgentInfo.h"
#include "base/deploy/support/UdpScriptedAgent.h"
#include "base/options/VAgent.h"
#include "tools/OwnNetwork.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using kez::test::UdpScriptedAgent;
using Reply = UdpScriptedAgent::Reply;

constexpr std::uint32_t kAgentAddress = 0x7F000002u;
constexpr std::uint16_t kPort = 19392;
constexpr unsigned kTimeoutMs = 100;

std::string Line(const std::string& text)
{
    return text + '\0';
}

std::string Answer(const std::string& name)
{
    return "2 19393,\"" + name + "\"";
}

TEST(VAgentCheckerTest, ResultsOfChecks)
{
    kez::test::RunInOwnNetwork([]() -> std::string {
        const std::string longName(3000, 'n');
        const std::string longLine = Line(Answer(longName));
        const struct Case
        {
            const char* name;
            std::vector<Reply> replies;
            std::uint32_t result;
            std::wstring agentName;
        } cases[] = {
            {"a correct answer", {{Line(Answer("agent1"))}}, CVAgentChecker::eAnswered, L"AGENT1"},
            {"a correct answer, then another code",
             {{Line(Answer("agent1"))}, {Line("3 1")}},
             CVAgentChecker::eWrongAnswer,
             L"AGENT1"},
            {"an answer whose record does not read", {{Line("2 x")}}, CVAgentChecker::eWrongAnswer, L"<N/A>"},
            {"two answers in one datagram",
             {{Line(Answer("first")) + Line(Answer("second"))}},
             CVAgentChecker::eAnswered,
             L"SECOND"},
            {"an answer over a full datagram and the next",
             {{longLine.substr(0, 2048)}, {longLine.substr(2048)}},
             CVAgentChecker::eAnswered,
             std::wstring(longName.size(), L'N')},
            {"an answer from another address", {{Line(Answer("stranger")), true}}, CVAgentChecker::eNoAnswer, L"<N/A>"},
            {"no answer", {}, CVAgentChecker::eNoAnswer, L"<N/A>"},
            {"an answer cut short by the time-out",
             {{longLine.substr(0, 2048)}},
             CVAgentChecker::eAnswerTooLate,
             L"<N/A>"},
        };
        std::ostringstream failures;
        for (const Case& c : cases) {
            UdpScriptedAgent agent(kAgentAddress, kPort, [&](const std::string& datagram) {
                return datagram == std::string("2\0", 2) ? c.replies : std::vector<Reply>{};
            });
            if (!agent.IsOpen())
                return "the agent's sockets do not open";
            CKezQZDeployAgentInfo info;
            CVAgentChecker checker(&info);
            const std::uint32_t* result = checker.Check(CVAgent(L"127.0.0.2", L"", kPort, kTimeoutMs, 1));
            if (*result != c.result || checker.GetAgentName()->GetName() != c.agentName || agent.Received() != 1)
                failures << c.name << ": result " << *result << ", " << agent.Received() << " datagrams received\n";
            if (c.result == CVAgentChecker::eAnswered &&
                (info.m_strHostNetworkIP != L"127.0.0.2" || info.m_usTCPPort != 19393 || info.m_usUDPPort != kPort ||
                 info.m_addrAgent.get_port_number() != 19393 || info.m_addrAgent.get_ip_address() != kAgentAddress))
                failures << c.name << ": the record is not the answer's\n";
        }

        // An agent on every address answers a datagram to 127.0.0.5 from 127.0.0.1; the
        // record keeps the address that was asked.
        {
            UdpScriptedAgent everywhere(
                0, kPort, [](const std::string&) { return std::vector<Reply>{{Line(Answer("agent1"))}}; });
            CKezQZDeployAgentInfo info;
            CVAgentChecker checker(&info);
            const std::uint32_t* result = checker.Check(CVAgent(L"127.0.0.5", L"", kPort, kTimeoutMs, 1));
            if (*result != CVAgentChecker::eAnswered || checker.GetAgentName()->GetName() != L"AGENT1")
                failures << "an answer from another address of the agent: result " << *result << "\n";
            if (info.m_strHostNetworkIP != L"127.0.0.5" || info.m_addrAgent.get_ip_address() != 0x7F000005u ||
                info.m_addrAgent.get_port_number() != 19393)
                failures << "the record names the asked address\n";
        }

        // A host that does not resolve: four attempts, no receive.
        CVAgentChecker checker;
        const std::uint32_t* result = checker.Check(CVAgent(L"no-such-agent.invalid", L"", kPort, kTimeoutMs, 1));
        if (*result != CVAgentChecker::eNotReached || checker.GetAgentName()->GetName() != L"<N/A>")
            failures << "an unknown host: result " << *result << "\n";
        return failures.str();
    });
}

TEST(VAgentCheckerTest, StartsEmpty)
{
    CVAgentChecker checker;
    EXPECT_EQ(checker.GetResult(), CVAgentChecker::eAnswered);
    ASSERT_NE(checker.GetAgentName(), nullptr);
    EXPECT_TRUE(checker.GetAgentName()->GetName().empty());
}

} // namespace
