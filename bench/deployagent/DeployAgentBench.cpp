// The console's side of the deploy agents over loopback, against in-process agents:
//   broadcast search   A agents that nobody configured, all on one UDP port, reached through
//                      the broadcast targets: the search's result, with every agent in it,
//                      within the receive time-out plus 100 ms (median of K searches)
//   unicast search     A configured agents asked one after another: within A receive
//                      time-outs plus 100 ms (median of K searches)
//   command round trip R commands over one TCP connection, each from the send until its
//                      answer reached the window: median under 1 ms
//
// A from --agents=A (KEZ_BENCH_AGENTS, default 50), R from --roundtrips=R (KEZ_BENCH_ROUNDTRIPS,
// 10,000), K from --iterations=K (KEZ_BENCH_ITERATIONS, 5). The agents answer from 127.0.0.2
// and up; the receive time-out is the default 100 ms.

#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"

#include "base/deploy/connection/DeployAgentTCPCommunicationManager.h"
#include "base/deploy/connection/KezQZDeployAgents.h"
#include "base/deploy/connection/ThreadDeployAgentTCPCommunication.h"
#include "base/deploy/support/ScriptedAgent.h"
#include "base/deploy/support/WaitingWindowTarget.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/net/UdpSearch.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/MessageBoxPresenter.h"
#include "base/platform/win/Messages.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using CThread = CThreadDeployAgentTCPCommunication;

constexpr std::uint16_t kUdpPort = 19492;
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

// Agents that answer the search datagram, each on its own loopback address and the same port.
class UdpAgents
{
public:
    explicit UdpAgents(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            const sockaddr_in local = kez::net::Ipv4Address(AgentAddress(i), kUdpPort);
            if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
                std::fprintf(stderr, "cannot bind %s\n", kez::net::ToText(local).c_str());
                if (fd >= 0)
                    ::close(fd);
                continue;
            }
            m_sockets.push_back(fd);
        }
        ::pipe2(m_wake, O_CLOEXEC);
        m_thread = std::thread([this] { Run(); });
    }
    ~UdpAgents()
    {
        ::write(m_wake[1], "x", 1);
        m_thread.join();
        for (int fd : m_sockets)
            ::close(fd);
        ::close(m_wake[0]);
        ::close(m_wake[1]);
    }

    std::size_t Count() const { return m_sockets.size(); }

private:
    void Run()
    {
        std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}};
        for (int fd : m_sockets)
            fds.push_back({fd, POLLIN, 0});
        for (;;) {
            if (::poll(fds.data(), fds.size(), -1) < 0)
                continue;
            if (fds[0].revents != 0)
                return;
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (fds[i].revents == 0)
                    continue;
                char buffer[64];
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const ssize_t n =
                    ::recvfrom(fds[i].fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
                if (n != 2 || buffer[0] != '2')
                    continue;
                const std::string answer = "2 19393,\"agent" + std::to_string(i) + "\"" + '\0';
                ::sendto(fds[i].fd, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&from), length);
            }
        }
    }

    std::vector<int> m_sockets;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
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

void SetSearchOptions(bool broadcast)
{
    COptionsAgentsDeploy options = *CKezDbManagerOptions::Instance()->GetOptionsAgentsDeploy();
    options.m_vecUDPPorts.clear();
    options.m_vecAgents.clear();
    if (broadcast) {
        options.m_vecUDPPorts.push_back(kUdpPort);
    } else {
        for (std::size_t i = 0; i < g_nAgents; ++i) {
            in_addr address{htonl(AgentAddress(i))};
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &address, text, sizeof text);
            const std::string ip = text;
            options.m_vecAgents.emplace_back(std::wstring(ip.begin(), ip.end()), L"", kUdpPort, kReceiveTimeoutMs, 1);
        }
    }
    CKezDbManagerOptions::Instance()->SetOptionsAgentsDeploy(options);
}

bool RunSearches()
{
    UdpAgents agents(g_nAgents);
    if (agents.Count() != g_nAgents)
        return false;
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
        SetSearchOptions(broadcast);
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

bool RunRoundTrips()
{
    kez::test::ScriptedAgent agent;
    agent.SetOpening({"100 1"});
    agent.SetReplier([](const std::string& line) -> std::vector<std::string> {
        if (line.rfind("100 ", 0) == 0)
            return {"101 0"};
        if (line == "211 1")
            return {"211 0"};
        return {};
    });
    CDeployAgentTCPCommunicationManager manager;
    kez::test::TestWindow window;
    ACE_INET_Addr address(agent.Port(), "127.0.0.1");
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
    const std::filesystem::path home = kez::bench::MakeBenchHome("deployagent", std::filesystem::temp_directory_path() /
                                                                                    "kez-bench-deployagent-cache");
    if (home.empty())
        return 1;
    kez::win::SetMessageBoxPresenter(std::make_shared<QuietPresenter>());
    const bool searches = RunSearches();
    const bool roundTrips = RunRoundTrips();
    CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
    std::filesystem::remove_all(home);
    return searches && roundTrips ? 0 : 1;
}
