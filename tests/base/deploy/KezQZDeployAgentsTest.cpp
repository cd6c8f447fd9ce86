// The agent registry and its search, against scripted agents on 127.0.0.2 and 127.0.0.3 in a
// network namespace of the case's own; the search's broadcasts go to the two agents' addresses
// through the broadcast targets.

#include "base/deploy/connection/KezQZDeployAgents.h"
#include "base/deploy/support/UdpScriptedAgent.h"
#include "base/deploy/support/WaitingWindowTarget.h"
#include "base/options/CurrentLoginProfile.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/net/UdpSearch.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/MessageBoxPresenter.h"
#include "support/Wait.h"
#include "tools/OwnNetwork.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kez::test::UdpScriptedAgent;
using Reply = UdpScriptedAgent::Reply;

constexpr std::uint16_t kPort = 19392;

UdpScriptedAgent::Replier Answering(const std::string& name, std::uint16_t tcpPort)
{
    return [=](const std::string& datagram) -> std::vector<Reply> {
        if (datagram != std::string("2\0", 2))
            return {};
        return {{"2 " + std::to_string(tcpPort) + ",\"" + name + "\"" + '\0'}};
    };
}

class RecordingPresenter : public kez::win::IMessageBoxPresenter
{
public:
    int Present(const kez::win::MessageBoxRequest& request) override
    {
        texts.push_back(request.text);
        return IDOK;
    }
    std::vector<std::wstring> texts;
};

void SetSearch(std::vector<unsigned short> ports, std::vector<CVAgent> agents)
{
    COptionsAgentsDeploy options = *CKezDbManagerOptions::Instance()->GetOptionsAgentsDeploy();
    options.m_vecUDPPorts = std::move(ports);
    options.m_vecAgents = std::move(agents);
    CKezDbManagerOptions::Instance()->SetOptionsAgentsDeploy(options);
}

// The names of the found messages and the map of the refreshed message of one request.
struct SRequestResult
{
    std::vector<std::wstring> found;
    std::map<std::wstring, std::wstring> agents;
    bool refreshed = false;
};

SRequestResult Request(kez::test::TestWindow& window, bool force, bool postEach)
{
    CKezQZDeployAgents::Instance()->GetAvailableDeployAgents(window.Handle(), force, postEach);
    SRequestResult result;
    result.refreshed = window.Target().WaitFor(1, CKezQZDeployAgents::g_stcuiMessageDeployAgentsRefreshed);
    for (const MSG& msg : window.Target().Take()) {
        if (msg.message == CKezQZDeployAgents::g_stcuiMessageDeployAgentFound) {
            std::unique_ptr<CKezQZDeployAgentName> name(reinterpret_cast<CKezQZDeployAgentName*>(msg.wParam));
            result.found.push_back(name->GetName());
        } else if (msg.message == CKezQZDeployAgents::g_stcuiMessageDeployAgentsRefreshed) {
            std::unique_ptr<CKezQZDeployAgents::CMapNameToIP> map(
                reinterpret_cast<CKezQZDeployAgents::CMapNameToIP*>(msg.wParam));
            if (map)
                for (const auto& [name, ip] : *map)
                    result.agents[name.GetName()] = ip;
        }
    }
    return result;
}

TEST(KezQZDeployAgentsTest, SearchFindsEachAgentOnceByUnicastAndBroadcast)
{
    kez::test::RunInOwnNetwork([]() -> std::string {
        std::ostringstream failures;
        const auto check = [&](bool ok, const char* what) {
            if (!ok)
                failures << what << "\n";
        };
        UdpScriptedAgent first(0x7F000002u, kPort, Answering("agentA", 19393));
        UdpScriptedAgent second(0x7F000003u, kPort, Answering("agentB", 19395));
        if (!first.IsOpen() || !second.IsOpen())
            return "the agents' sockets do not open";
        kez::net::SetBroadcastTargets([](std::uint16_t port) {
            return std::vector<sockaddr_in>{kez::net::Ipv4Address(0x7F000002u, port),
                                            kez::net::Ipv4Address(0x7F000003u, port)};
        });
        SetSearch({kPort}, {CVAgent(L"127.0.0.2", L"", kPort, 100, 1)});

        kez::test::TestWindow window;
        const SRequestResult searched = Request(window, true, true);
        check(searched.refreshed, "the search posts its result");
        check(searched.found == std::vector<std::wstring>{L"AGENTA", L"AGENTB"},
              "each agent is found once, the configured one first");
        check(searched.agents ==
                  std::map<std::wstring, std::wstring>{{L"AGENTA", L"127.0.0.2"}, {L"AGENTB", L"127.0.0.3"}},
              "the result names each agent with its address");
        check(first.Received() == 2 && second.Received() == 1, "the first agent is asked twice, the second once");

        // Without force the last result is served as it is.
        const SRequestResult cached = Request(window, false, true);
        check(cached.refreshed && cached.agents == searched.agents && cached.found.empty(),
              "a request without force gets the last result");
        check(first.Received() == 2 && second.Received() == 1, "a cached result costs no traffic");

        CKezQZDeployAgentInfo info;
        DWORD timeoutMs = 1000;
        bool timedOut = true;
        check(CKezQZDeployAgents::Instance()->GetDeployAgent(L"agentb", info, timeoutMs, &timedOut) && !timedOut,
              "an agent is looked up by its name in any case");
        check(info.m_addrAgent.get_ip_address() == 0x7F000003u && info.m_addrAgent.get_port_number() == 19395 &&
                  info.m_usUDPPort == kPort,
              "the record holds the agent's TCP address");
        check(!CKezQZDeployAgents::Instance()->GetDeployAgent(L"agentC", info, timeoutMs, &timedOut) && !timedOut,
              "an unknown name is not found");

        // A forced request searches anew.
        const SRequestResult again = Request(window, true, false);
        check(again.agents == searched.agents && again.found.empty(), "a forced request searches anew");
        check(first.Received() == 4 && second.Received() == 2, "the new search asks again");

        // A request while a search runs waits for its result and, without force, gets the same.
        kez::test::TestWindow waiting;
        // The result is posted before the request closes: the closing follows at once.
        check(kez::test::WaitUntil([] { return !CKezQZDeployAgents::Instance()->IsRequestOpen(); }),
              "no request is open between searches");
        CKezQZDeployAgents::Instance()->GetAvailableDeployAgents(window.Handle(), true, false);
        check(CKezQZDeployAgents::Instance()->IsRequestOpen(), "the running search's request is open");
        const SRequestResult served = Request(waiting, false, false);
        check(window.Target().WaitFor(1, CKezQZDeployAgents::g_stcuiMessageDeployAgentsRefreshed),
              "the running search posts to its own window");
        window.Target().Discard();
        check(served.agents == searched.agents, "a request during a search gets that search's result");
        check(first.Received() == 6 && second.Received() == 3, "the waiting request starts no search");

        CKezQZDeployAgents::Instance(CKezQZDeployAgents::eDelete);
        kez::net::SetBroadcastTargets({});
        return failures.str();
    });
}

TEST(KezQZDeployAgentsTest, WithoutPortsOnlyConfiguredAgentsAreAsked)
{
    kez::test::RunInOwnNetwork([]() -> std::string {
        std::ostringstream failures;
        auto presenter = std::make_shared<RecordingPresenter>();
        kez::win::SetMessageBoxPresenter(presenter);
        UdpScriptedAgent first(0x7F000002u, kPort, Answering("agentA", 19393));
        SetSearch({}, {CVAgent(L"127.0.0.2", L"", kPort, 100, 1)});
        kez::test::TestWindow window;
        const SRequestResult result = Request(window, true, false);
        if (result.agents != std::map<std::wstring, std::wstring>{{L"AGENTA", L"127.0.0.2"}})
            failures << "the configured agent is found\n";
        if (presenter->texts.size() != 1 || presenter->texts[0].find(L"Only deploy agents") == std::wstring::npos)
            failures << "the search tells that only configured agents are found\n";

        SetSearch({}, {});
        const SRequestResult none = Request(window, true, false);
        if (!none.refreshed || !none.agents.empty())
            failures << "with nothing to ask the result is empty\n";
        if (presenter->texts.size() != 2 || presenter->texts[1].find(L"Please add") == std::wstring::npos)
            failures << "the search asks for a port\n";
        CKezQZDeployAgents::Instance(CKezQZDeployAgents::eDelete);
        kez::win::SetMessageBoxPresenter(nullptr);
        return failures.str();
    });
}

TEST(KezQZDeployAgentsTest, LoginProfileInEffectAsksOnlyItsAgents)
{
    kez::test::RunInOwnNetwork([]() -> std::string {
        std::ostringstream failures;
        auto presenter = std::make_shared<RecordingPresenter>();
        kez::win::SetMessageBoxPresenter(presenter);
        UdpScriptedAgent inProfile(0x7F000002u, kPort, Answering("agentA", 19393));
        UdpScriptedAgent other(0x7F000003u, kPort, Answering("agentB", 19393));
        kez::net::SetBroadcastTargets(
            [](std::uint16_t port) { return std::vector<sockaddr_in>{kez::net::Ipv4Address(0x7F000003u, port)}; });
        SetSearch({kPort}, {CVAgent(L"127.0.0.2", L"", kPort, 100, 1), CVAgent(L"127.0.0.3", L"", kPort, 100, 1)});
        COptionsLoginProfiles profiles = *CKezDbManagerOptions::Instance()->GetOptionsLoginProfiles();
        profiles.AddProfile(L"night", {}, {L"127.0.0.2"});
        CKezDbManagerOptions::Instance()->SetOptionsLoginProfiles(profiles);
        SetCurrentLoginProfileName(L"night");

        kez::test::TestWindow window;
        const SRequestResult result = Request(window, true, false);
        if (result.agents != std::map<std::wstring, std::wstring>{{L"AGENTA", L"127.0.0.2"}})
            failures << "only the profile's agent is found\n";
        if (other.Received() != 0)
            failures << "no other agent is asked, nothing is broadcast\n";
        if (!presenter->texts.empty())
            failures << "a profile's search shows no message\n";
        SetCurrentLoginProfileName(L"");
        CKezQZDeployAgents::Instance(CKezQZDeployAgents::eDelete);
        kez::net::SetBroadcastTargets({});
        kez::win::SetMessageBoxPresenter(nullptr);
        return failures.str();
    });
}

} // namespace
