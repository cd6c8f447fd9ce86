// The console's side of the deploy agents over loopback, against qzagent processes:
//   broadcast search   A agents that nobody configured, all on one UDP port, reached through
//                      the broadcast targets: the search's result, with every agent in it,
//                      within the receive time-out plus 100 ms (median of K searches)
//   unicast search     A configured agents asked one after another: within A receive
//                      time-outs plus 100 ms (median of K searches)
//   command round trip R commands over one TCP connection, each from the send until its
//                      answer reached the window: median under 1 ms
//
// A from --agents=A (KEZ_BENCH_AGENTS, default 50), R from --roundtrips=R (KEZ_BENCH_ROUNDTRIPS,
// 10,000), K from --iterations=K (KEZ_BENCH_ITERATIONS, 5). The agents listen on 127.0.0.2 and
// up, and the broadcast targets are their addresses, so nothing leaves them; the receive
// time-out is the default 100 ms.

#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"

#include "base/deploy/connection/DeployAgentTCPCommunicationManager.h"
#include "base/deploy/connection/KezQZDeployAgents.h"
#include "base/deploy/connection/ThreadDeployAgentTCPCommunication.h"
#include "base/deploy/support/WaitingWindowTarget.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/net/UdpSearch.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/MessageBoxPresenter.h"
#include "base/platform/win/Messages.h"
#include "support/PeerProcess.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using CThread = CThreadDeployAgentTCPCommunication;

constexpr unsigned kReceiveTimeoutMs = 100;
constexpr double kSlackMs = 100;
constexpr double kTargetRoundTripMs = 1.0;

std::size_t g_nAgents = 50;
std::size_t g_nRoundTrips = 10000;
std::size_t g_nIterations = 5;

std::uint32_t AgentAddress(std::size_t index)
{
    return 0x7F000002u + static_cast<std::uint32_t>(index);
}

// qzagent processes, each on its own loopback address, all on one UDP port.
class AgentProcesses
{
public:
    AgentProcesses(std::size_t count, const std::filesystem::path& folder)
    {
        const std::filesystem::path config = folder / "DeployAgentConfig.cfg";
        const std::filesystem::path credentials = folder / "credentials";
        std::ofstream(config) << "$TOKEN_FILE_VERSION$=\"1\"\n";
        std::ofstream{credentials};
        std::filesystem::permissions(credentials,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        for (std::size_t i = 0; i < count; ++i) {
            in_addr address{htonl(AgentAddress(i))};
            char host[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &address, host, sizeof host);
            auto process = std::make_unique<kez::test::PeerProcess>();
            const std::vector<std::string> argv = {KEZ_QZAGENT,
                                                   "--config",
                                                   config.string(),
                                                   "--credentials",
                                                   credentials.string(),
                                                   "--bind",
                                                   host,
                                                   "--tcp-port",
                                                   "0",
                                                   "--udp-port",
                                                   std::to_string(m_udpPort),
                                                   "--name",
                                                   "agent" + std::to_string(i)};
            if (!process->Start(argv, {}, (folder / ("agent" + std::to_string(i) + ".err")).string()))
                return;
            unsigned tcp = 0;
            unsigned udp = 0;
            for (std::string line; process->ReadLine(line, std::chrono::seconds(20));)
                if (std::sscanf(line.c_str(), "listening tcp=%u udp=%u", &tcp, &udp) == 2)
                    break;
            if (tcp == 0) {
                std::fprintf(stderr, "qzagent on %s did not start\n", host);
                return;
            }
            m_udpPort = static_cast<std::uint16_t>(udp);
            m_tcpPorts.push_back(static_cast<std::uint16_t>(tcp));
            // The agent writes a line per event; read away, its output never fills up.
            kez::test::PeerProcess* peer = process.get();
            m_drains.emplace_back([this, peer] {
                for (std::string line; !m_stopping;)
                    peer->ReadLine(line, std::chrono::milliseconds(200));
            });
            m_processes.push_back(std::move(process));
        }
    }
    ~AgentProcesses()
    {
        m_stopping = true;
        for (std::thread& drain : m_drains)
            drain.join();
        for (auto& process : m_processes)
            process->Signal(SIGTERM);
        for (auto& process : m_processes)
            process->Wait();
    }

    std::size_t Count() const { return m_processes.size(); }
    std::uint16_t UdpPort() const { return m_udpPort; }
    std::uint16_t TcpPort(std::size_t index) const { return m_tcpPorts[index]; }

private:
    std::vector<std::unique_ptr<kez::test::PeerProcess>> m_processes;
    std::vector<std::thread> m_drains;
    std::atomic<bool> m_stopping{false};
    std::vector<std::uint16_t> m_tcpPorts;
    std::uint16_t m_udpPort = 0;
};

// The search's notes (no ports for the unicast search) answered without a word.
class QuietPresenter : public kez::win::IMessageBoxPresenter
{
public:
    int Present(const kez::win::MessageBoxRequest&) override { return IDOK; }
};

const char* Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// One search through the registry: milliseconds until its result reached the window, and how
// many agents it held.
double Search(kez::test::TestWindow& window, std::size_t& found)
{
    const UINT refreshed = CKezQZDeployAgents::g_stcuiMessageDeployAgentsRefreshed;
    const Clock::time_point start = Clock::now();
    CKezQZDeployAgents::Instance()->GetAvailableDeployAgents(window.Handle(), true, false);
    window.Target().WaitFor(1, refreshed, std::chrono::seconds(60));
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    found = 0;
    for (const MSG& msg : window.Target().Take()) {
        auto* map = reinterpret_cast<CKezQZDeployAgents::CMapNameToIP*>(msg.wParam);
        if (msg.message == refreshed && map != nullptr)
            found = map->size();
        kez::win::DiscardMessage(msg.message, msg.wParam, msg.lParam);
    }
    return ms;
}

void SetSearchOptions(bool broadcast, std::uint16_t udpPort)
{
    COptionsAgentsDeploy options = *CKezDbManagerOptions::Instance()->GetOptionsAgentsDeploy();
    options.m_vecUDPPorts.clear();
    options.m_vecAgents.clear();
    if (broadcast) {
        options.m_vecUDPPorts.push_back(udpPort);
    } else {
        for (std::size_t i = 0; i < g_nAgents; ++i) {
            in_addr address{htonl(AgentAddress(i))};
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &address, text, sizeof text);
            const std::string ip = text;
            options.m_vecAgents.emplace_back(std::wstring(ip.begin(), ip.end()), L"", udpPort, kReceiveTimeoutMs, 1);
        }
    }
    CKezDbManagerOptions::Instance()->SetOptionsAgentsDeploy(options);
}

bool RunSearches(const AgentProcesses& agents)
{
    kez::net::SetBroadcastTargets([](std::uint16_t port) {
        std::vector<sockaddr_in> targets;
        for (std::size_t i = 0; i < g_nAgents; ++i)
            targets.push_back(kez::net::Ipv4Address(AgentAddress(i), port));
        return targets;
    });
    // The options are read by the search; the registry's instance is made after them.
    CKezDbManagerOptions::Instance()->GetOptionsAgentsDeploy();
    kez::test::TestWindow window;
    bool met = true;
    for (const bool broadcast : {true, false}) {
        SetSearchOptions(broadcast, agents.UdpPort());
        std::vector<double> times;
        std::size_t least = g_nAgents;
        for (std::size_t i = 0; i < g_nIterations; ++i) {
            std::size_t found = 0;
            times.push_back(Search(window, found));
            least = std::min(least, found);
        }
        const double median = kez::bench::Median(times);
        const double target = (broadcast ? 1.0 : static_cast<double>(g_nAgents)) * kReceiveTimeoutMs + kSlackMs;
        const bool ok = median <= target && least == g_nAgents;
        met = met && ok;
        std::printf("%-18s %zu agents: median %.1f ms of %zu searches, fewest found %zu (target %.0f ms, all "
                    "found) %s\n",
                    broadcast ? "broadcast search" : "unicast search", g_nAgents, median, g_nIterations, least, target,
                    Verdict(ok));
    }
    CKezQZDeployAgents::Instance(CKezQZDeployAgents::eDelete);
    kez::net::SetBroadcastTargets({});
    return met;
}

bool RunRoundTrips(const AgentProcesses& agents)
{
    CDeployAgentTCPCommunicationManager manager;
    kez::test::TestWindow window;
    const ACE_INET_Addr address(agents.TcpPort(0), static_cast<ACE_UINT32>(AgentAddress(0)));
    const HWND hwnd = window.Handle();
    if (!manager.Register(address, L"bench", hwnd, {211}, 1) ||
        !window.Target().WaitFor(1, CThread::m_stcuiHasReceivedAnswer)) {
        std::printf("command round trip: no connection\n");
        return false;
    }
    window.Target().Discard();
    std::vector<double> times;
    times.reserve(g_nRoundTrips);
    for (std::size_t i = 0; i < g_nRoundTrips; ++i) {
        const Clock::time_point start = Clock::now();
        if (!manager.Send(address, "211 1", CDeployAgentTCPCommunicationManager::kSendTimeoutMs) ||
            !window.Target().WaitFor(1, CThread::m_stcuiHasReceivedAnswer)) {
            std::printf("command round trip: round trip %zu failed\n", i);
            return false;
        }
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        window.Target().Discard();
    }
    manager.UnRegister(address, hwnd);
    const double median = kez::bench::Median(times);
    const bool ok = median < kTargetRoundTripMs;
    std::printf("command round trip %zu over one connection: median %.3f ms (target under %.1f ms) %s\n", g_nRoundTrips,
                median, kTargetRoundTripMs, Verdict(ok));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    kez::bench::ReadSizeOptions(argc, argv,
                                {{"--agents=", "KEZ_BENCH_AGENTS", [](std::size_t n) { g_nAgents = n; }},
                                 {"--roundtrips=", "KEZ_BENCH_ROUNDTRIPS", [](std::size_t n) { g_nRoundTrips = n; }},
                                 {"--iterations=", "KEZ_BENCH_ITERATIONS", [](std::size_t n) { g_nIterations = n; }}});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::filesystem::path cache = std::filesystem::temp_directory_path() / "kez-bench-deployagent-cache";
    const std::filesystem::path home = kez::bench::MakeBenchHome("deployagent", cache);
    if (home.empty())
        return 1;
    kez::win::SetMessageBoxPresenter(std::make_shared<QuietPresenter>());
    bool met = false;
    {
        AgentProcesses agents(g_nAgents, home);
        if (agents.Count() == g_nAgents) {
            const bool searches = RunSearches(agents);
            const bool roundTrips = RunRoundTrips(agents);
            met = searches && roundTrips;
        }
    }
    CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
    std::filesystem::remove_all(home);
    std::filesystem::remove_all(cache);
    return met ? 0 : 1;
}
