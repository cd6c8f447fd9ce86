#pragma once

// The deploy agents of the running-tasks measurement: qzagent processes on the loopback
// addresses 127.0.0.2 and up, each serving the copy benchmarks' source and copying files of its
// folder to a target server made for the run, every object held back by the "OBJECT=delay:MS"
// rule so that a run lasts seconds. A helper thread keeps each agent at its number of runs:
// it writes the first tasks, writes a new one as each run ends, and now and then pauses a run
// and continues it (events 603, 604) over a connection of its own that takes no events. It
// also reads the agents' logs for the monotonic stamps of the task events they send (600 to
// 604), which the measurements match with the moments the console side saw them.

#include "support/BenchRunCopy.h"
#include "support/BenchServerCopy.h"

#include "base/abstractdata/DBTask.h"
#include "base/abstractdata/VXMLDeployTaskCommandIO.h"
#include "base/deploy/protocol/DeployAgentCommands.h"
#include "base/deploy/protocol/DeployAgentHandshake.h"
#include "base/deploy/protocol/DeployAgentHandshakeSetting.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/TextConversion.h"
#include "support/PeerProcess.h"
#include "tools/AgentTaskSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace kez::bench::deployviews {

using namespace std::chrono_literals;

// CLOCK_MONOTONIC in microseconds, the clock of the agents' stamps (and of steady_clock).
inline std::int64_t MonotonicMicroseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

inline std::int64_t ThreadCpuMicroseconds(pthread_t thread)
{
    clockid_t clock{};
    timespec used{};
    if (::pthread_getcpuclockid(thread, &clock) != 0 || ::clock_gettime(clock, &used) != 0)
        return 0;
    return static_cast<std::int64_t>(used.tv_sec) * 1'000'000 + used.tv_nsec / 1000;
}

// A task event an agent sent: agent index, code, TID, the agent's stamp.
struct SStampedEvent
{
    std::size_t agent = 0;
    int code = 0;
    std::uint32_t threadId = 0;
    std::int64_t stamp = 0;
};

// The moments the console side saw each (agent, code, TID), in order.
using Sightings = std::map<std::tuple<std::size_t, int, std::uint32_t>, std::deque<std::int64_t>>;

// Each stamped event matched with the first sighting of the same (agent, code, TID) at or
// after its stamp: the delays in seconds; unmatched counts those without one.
inline std::vector<double> MatchSightings(const std::vector<SStampedEvent>& events, Sightings& seen,
                                          std::size_t& unmatched, std::map<int, std::size_t>* unmatchedByCode = nullptr,
                                          std::map<int, std::vector<double>>* delaysByCode = nullptr)
{
    std::vector<double> delays;
    unmatched = 0;
    for (const SStampedEvent& event : events) {
        auto found = seen.find({event.agent, event.code, event.threadId});
        if (found != seen.end())
            while (!found->second.empty() && found->second.front() < event.stamp)
                found->second.pop_front();
        if (found == seen.end() || found->second.empty()) {
            ++unmatched;
            if (unmatchedByCode)
                ++(*unmatchedByCode)[event.code];
            continue;
        }
        delays.push_back(static_cast<double>(found->second.front() - event.stamp) / 1e6);
        if (delaysByCode)
            (*delaysByCode)[event.code].push_back(delays.back());
        found->second.pop_front();
    }
    return delays;
}

struct SFleetSettings
{
    std::size_t agents = 20;
    std::size_t runsPerAgent = 10;
    // The source's folder holds `objects` files; each task copies from a quarter to three
    // quarters of them, picked at random, so that runs of different lengths end at different
    // times.
    std::size_t objects = 20;
    std::chrono::milliseconds delay{1000}; // before each object
    std::chrono::milliseconds taskPoll{250};
    // A pause and its continue this often, each on a run picked at random.
    std::chrono::milliseconds pauseEvery{500};
    std::chrono::milliseconds pauseFor{300};
    std::uint16_t port = 19398;
};

// A console-like TCP connection to an agent that passed the handshake; lines end with NUL.
class CAgentLink
{
public:
    CAgentLink() = default;
    CAgentLink(const CAgentLink&) = delete;
    CAgentLink& operator=(const CAgentLink&) = delete;
    ~CAgentLink() { Close(); }

    bool Open(const std::string& host, std::uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
        if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return false;
        const std::optional<std::string> challenge = Read(10s);
        if (!challenge || challenge->rfind("100 ", 0) != 0)
            return false;
        const SDeployAgentHandshakeSetting setting = LoadDeployAgentHandshakeSetting();
        const auto value = static_cast<std::uint32_t>(std::stoul(challenge->substr(4)));
        return Send(BuildHandshakeReply(value, GetConsoleHandshakeVariant(setting), 1, setting)) &&
               Read(10s) == std::optional<std::string>("101 0");
    }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int Fd() const { return m_fd; }

    bool Send(const std::string& line) const
    {
        const std::string bytes = line + '\0';
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // The next whole line, waiting up to timeout; nullopt when none came or the agent closed.
    std::optional<std::string> Read(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (std::optional<std::string> line = Take())
                return line;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd entry = {m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0 || !Fill())
                return std::nullopt;
        }
    }
    // Reads what is there without waiting; false when the agent closed.
    bool Fill()
    {
        char buffer[8192];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
            return false;
        if (n > 0)
            m_pending.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    std::optional<std::string> Take()
    {
        const std::size_t end = m_pending.find('\0');
        if (end == std::string::npos)
            return std::nullopt;
        std::string line = m_pending.substr(0, end);
        m_pending.erase(0, end + 1);
        return line;
    }

private:
    int m_fd = -1;
    std::string m_pending;
};

class CAgentFleet
{
public:
    CAgentFleet(SFleetSettings settings, std::filesystem::path home, std::string password)
        : m_settings(settings), m_home(std::move(home)), m_password(std::move(password)),
          m_sourceName(CBenchRunCopy::NameOf(CopySourceName(settings.objects))),
          m_targetName("ViewsTo" + std::to_string(::getpid()))
    {
    }
    CAgentFleet(const CAgentFleet&) = delete;
    CAgentFleet& operator=(const CAgentFleet&) = delete;
    ~CAgentFleet() { Stop(); }

    static std::string AgentName(std::size_t index) { return "BENCHVIEWS" + std::to_string(100 + index).substr(1); }
    static std::string AgentHost(std::size_t index) { return "127.0.0." + std::to_string(2 + index); }
    std::size_t Agents() const { return m_agents.size(); }
    std::uint16_t TcpPort(std::size_t index) const { return m_agents[index]->tcpPort; }
    std::uint16_t UdpPort(std::size_t index) const { return m_agents[index]->udpPort; }
    // The run's copy of the copy source, which takes the runs' tasks, logins and journal entries.
    const std::string& SourceName() const { return m_sourceName; }

    // The source (made once and kept) and the run's copy of it, the target, the agents and
    // their first tasks; false, with the reason on standard error, when one is missing.
    bool Start()
    {
        if (!EnsureCopySource(m_settings.objects, m_settings.port, m_password) ||
            !m_sourceCopy.Make(CopySourceName(m_settings.objects), m_settings.port))
            return false;
        CVDBConstants::DBERROR error;
        if (!kez::engine::ServerConnector::CreateServer({"LOCALHOST", m_targetName, m_settings.port, m_password},
                                                        error)) {
            std::fprintf(stderr, "no target server: %s\n", error.GetText().c_str());
            return false;
        }
        m_targetMade = true;
        m_source = LogInCopyServer(m_sourceName, m_settings.port, m_password);
        if (!m_source)
            return false;
        std::vector<CRowFiles> files;
        if (!CollectCopyFiles(*m_source, 0, m_settings.objects, files))
            return false;
        for (const CRowFiles& file : files)
            m_files.push_back(file.GetUUID());
        RemoveLeftTasks();
        for (std::size_t i = 0; i < m_settings.agents; ++i)
            if (!StartAgent(i))
                return false;
        for (std::size_t i = 0; i < m_agents.size(); ++i)
            for (std::size_t n = 0; n < m_settings.runsPerAgent; ++n)
                if (!WriteTask(i))
                    return false;
        m_thread = std::thread([this] { Serve(); });
        return true;
    }

    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (const std::unique_ptr<SAgent>& agent : m_agents) {
            agent->link.Close();
            agent->process.Signal(SIGTERM);
        }
        for (const std::unique_ptr<SAgent>& agent : m_agents)
            agent->process.Wait();
        m_agents.clear();
        m_source.reset();
        m_sourceCopy.Remove();
        CVDBConstants::DBERROR error;
        if (m_targetMade && !kez::engine::ServerConnector::RemoveServer("LOCALHOST", m_targetName, error))
            std::fprintf(stderr, "the target server %s stays: %s\n", m_targetName.c_str(), error.GetText().c_str());
        m_targetMade = false;
    }

    // The runs listed now over all agents (started and not ended, as their logs tell).
    std::size_t Running() const
    {
        std::lock_guard lock(m_mutex);
        std::size_t running = 0;
        for (const std::unique_ptr<SAgent>& agent : m_agents)
            running += agent->running.size();
        return running;
    }
    // The stamped events since the last call.
    std::vector<SStampedEvent> TakeEvents()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_events, {});
    }
    // The CPU time the helper thread used, to be taken from the console's.
    std::int64_t HelperCpuMicroseconds()
    {
        return m_thread.joinable() ? ThreadCpuMicroseconds(m_thread.native_handle()) : 0;
    }
    std::size_t TasksWritten() const { return m_written; }

private:
    struct SAgent
    {
        std::size_t index = 0;
        std::string name;
        kez::test::PeerProcess process;
        std::filesystem::path log;
        std::ifstream reader;
        std::string partial;
        std::uint16_t tcpPort = 0;
        std::uint16_t udpPort = 0;
        CAgentLink link;                              // pauses and continues; takes no events
        std::map<std::string, std::uint32_t> running; // task UUID -> TID of its run
    };

    bool StartAgent(std::size_t index)
    {
        auto agent = std::make_unique<SAgent>();
        agent->index = index;
        agent->name = AgentName(index);
        const std::filesystem::path folder = m_home / agent->name;
        kez::test::agent::WriteAgentSetup(folder, {m_sourceName}, {m_sourceName, m_targetName}, m_password,
                                          m_settings.port);
        agent->log = folder / "agent.log";
        const std::vector<std::string> argv = {KEZ_QZAGENT,
                                               "--config",
                                               (folder / "DeployAgentConfig.cfg").string(),
                                               "--credentials",
                                               (folder / "credentials").string(),
                                               "--bind",
                                               AgentHost(index),
                                               "--tcp-port",
                                               "0",
                                               "--udp-port",
                                               "0",
                                               "--name",
                                               agent->name,
                                               "--task-poll",
                                               std::to_string(m_settings.taskPoll.count()),
                                               "--faults",
                                               "OBJECT=delay:" + std::to_string(m_settings.delay.count()),
                                               "--log",
                                               agent->log.string()};
        if (!agent->process.Start(argv, {}, (folder / "agent.err").string())) {
            std::fprintf(stderr, "qzagent %s did not start\n", agent->name.c_str());
            return false;
        }
        bool listening = false;
        for (std::string line; !listening && agent->process.ReadLine(line, 20s);) {
            unsigned tcp = 0;
            unsigned udp = 0;
            if (std::sscanf(line.c_str(), "listening tcp=%u udp=%u", &tcp, &udp) == 2) {
                agent->tcpPort = static_cast<std::uint16_t>(tcp);
                agent->udpPort = static_cast<std::uint16_t>(udp);
                listening = true;
            }
        }
        if (!listening || !agent->link.Open(AgentHost(index), agent->tcpPort)) {
            std::fprintf(stderr, "qzagent %s did not listen or refused the handshake (see %s)\n", agent->name.c_str(),
                         (folder / "agent.err").c_str());
            return false;
        }
        agent->reader.open(agent->log);
        std::lock_guard lock(m_mutex);
        m_agents.push_back(std::move(agent));
        return true;
    }

    // The tasks of the fleet's agents left on the source by a run that did not end.
    void RemoveLeftTasks()
    {
        std::vector<CDBTask> tasks;
        CVDBConstants::DBERROR error;
        if (!CDBTask::ReadTasks(m_source.get(), CDBTask::DeployTaskApplicationID(), tasks, error))
            return;
        for (const CDBTask& task : tasks)
            if (task.Host.rfind(L"BENCHVIEWS", 0) == 0)
                CDBTask::DeleteTask(m_source.get(), task.TaskID, error);
    }

    // A once-immediate task of the agent: the source's folder into a folder of its own.
    bool WriteTask(std::size_t index)
    {
        CVXMLDeployTaskCommand command;
        command.SourceServer = kez::test::agent::LocalServer(m_sourceName, m_settings.port);
        command.DestinationServers.emplace_back(kez::test::agent::LocalServer(m_targetName, m_settings.port), CUUID(),
                                                L"/runs/r" + std::to_wstring(m_written), true);
        command.Options.CopyMode = SDeployTaskOptions::CopyModeCopyToTargetFolderOnly;
        std::vector<CUUID> files = m_files;
        std::shuffle(files.begin(), files.end(), m_random);
        files.resize(files.size() / 4 + m_random() % (files.size() / 2 + 1));
        for (const CUUID& file : files)
            command.DeployListFiles.push_back({kCopyFileType, file});
        CDBTask task;
        task.Name = L"Deploy " + std::to_wstring(m_written);
        CVDBConstants::DBERROR error;
        if (!kez::test::agent::WriteDeployTask(*m_source, command, kez::utils::FromUtf8(AgentName(index)), task,
                                               error)) {
            std::fprintf(stderr, "the task cannot be written: %s\n", error.GetText().c_str());
            return false;
        }
        ++m_written;
        return true;
    }

    // The agents' new log lines: stamps, runs started and ended.
    void ReadLogs(std::vector<std::size_t>& ended)
    {
        static const std::regex stamped(R"(tcp \d+ event (60[0-4]) tid (\d+) monotonic_us (\d+))");
        static const std::regex started(R"(tasks: (\S+) ".*" started as (\d+))");
        static const std::regex finished(R"(tasks: (\S+) ended with status .*)");
        for (const std::unique_ptr<SAgent>& agent : m_agents) {
            agent->reader.clear();
            char buffer[65536];
            while (agent->reader.read(buffer, sizeof buffer), agent->reader.gcount() > 0)
                agent->partial.append(buffer, static_cast<std::size_t>(agent->reader.gcount()));
            agent->reader.clear();
            for (std::size_t end; (end = agent->partial.find('\n')) != std::string::npos;) {
                const std::string line = agent->partial.substr(0, end);
                agent->partial.erase(0, end + 1);
                std::smatch match;
                if (line.rfind("tcp ", 0) == 0 && line.find(" event ") != std::string::npos &&
                    std::regex_match(line, match, stamped)) {
                    const int code = std::stoi(match[1].str());
                    const auto threadId = static_cast<std::uint32_t>(std::stoul(match[2].str()));
                    std::lock_guard lock(m_mutex);
                    m_events.push_back({agent->index, code, threadId, std::stoll(match[3].str())});
                } else if (line.rfind("tasks: ", 0) == 0 && std::regex_match(line, match, started)) {
                    std::lock_guard lock(m_mutex);
                    agent->running[match[1].str()] = static_cast<std::uint32_t>(std::stoul(match[2].str()));
                } else if (line.rfind("tasks: ", 0) == 0 && std::regex_match(line, match, finished)) {
                    std::lock_guard lock(m_mutex);
                    agent->running.erase(match[1].str());
                    ended.push_back(agent->index);
                }
            }
        }
    }

    // Pauses a run picked at random; continues the runs paused longer than pauseFor.
    void
    PauseAndContinue(std::mt19937& random, std::chrono::steady_clock::time_point& nextPause,
                     std::deque<std::tuple<std::chrono::steady_clock::time_point, std::size_t, std::uint32_t>>& paused)
    {
        const auto now = std::chrono::steady_clock::now();
        while (!paused.empty() && std::get<0>(paused.front()) <= now) {
            const auto [at, index, threadId] = paused.front();
            paused.pop_front();
            m_agents[index]->link.Send(BuildCommandContinueTask(threadId, 1));
        }
        if (now < nextPause || m_agents.empty())
            return;
        nextPause = now + m_settings.pauseEvery;
        const std::size_t index = random() % m_agents.size();
        std::uint32_t threadId = 0;
        {
            std::lock_guard lock(m_mutex);
            std::vector<std::uint32_t> candidates;
            for (const auto& [task, tid] : m_agents[index]->running)
                candidates.push_back(tid);
            if (candidates.empty())
                return;
            threadId = candidates[random() % candidates.size()];
        }
        m_agents[index]->link.Send(BuildCommandPauseTask(threadId, 1));
        paused.emplace_back(now + m_settings.pauseFor, index, threadId);
    }

    void Serve()
    {
        std::mt19937 random(51);
        auto nextPause = std::chrono::steady_clock::now() + m_settings.pauseEvery;
        std::deque<std::tuple<std::chrono::steady_clock::time_point, std::size_t, std::uint32_t>> paused;
        while (!m_stop) {
            std::vector<std::size_t> ended;
            ReadLogs(ended);
            for (const std::size_t index : ended)
                WriteTask(index);
            PauseAndContinue(random, nextPause, paused);
            // The answers to the pauses are read and dropped.
            for (const std::unique_ptr<SAgent>& agent : m_agents)
                while (agent->link.Fill() && agent->link.Take()) {
                }
            std::this_thread::sleep_for(5ms);
        }
    }

    const SFleetSettings m_settings;
    const std::filesystem::path m_home;
    const std::string m_password;
    const std::string m_sourceName;
    CBenchRunCopy m_sourceCopy;
    const std::string m_targetName;
    bool m_targetMade = false;
    std::unique_ptr<CKezDbServer> m_source;
    std::vector<CUUID> m_files;
    std::mt19937 m_random{5151};
    std::vector<std::unique_ptr<SAgent>> m_agents;
    mutable std::mutex m_mutex;
    std::vector<SStampedEvent> m_events;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::size_t m_written = 0;
};

// The plain receiver: one subscribed connection per agent read on a thread of its own, each
// task event's delay from the agent's stamp to its arrival.
class CPlainEventReceiver
{
public:
    explicit CPlainEventReceiver(CAgentFleet& fleet) : m_fleet(fleet) {}
    ~CPlainEventReceiver() { Stop(); }

    bool Start()
    {
        for (std::size_t i = 0; i < m_fleet.Agents(); ++i) {
            auto link = std::make_unique<CAgentLink>();
            if (!link->Open(CAgentFleet::AgentHost(i), m_fleet.TcpPort(i)) ||
                !link->Send(BuildCommandSetReceiveEvents(1, 1)) ||
                link->Read(10s) != std::optional<std::string>("205 0")) {
                std::fprintf(stderr, "no event connection to %s\n", CAgentFleet::AgentName(i).c_str());
                return false;
            }
            m_links.push_back(std::move(link));
        }
        m_thread = std::thread([this] { Serve(); });
        return true;
    }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        m_links.clear();
    }
    Sightings TakeArrivals()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_arrivals, {});
    }

private:
    void Serve()
    {
        std::vector<pollfd> entries;
        for (const std::unique_ptr<CAgentLink>& link : m_links)
            entries.push_back({link->Fd(), POLLIN, 0});
        while (!m_stop) {
            if (::poll(entries.data(), entries.size(), 20) <= 0)
                continue;
            const std::int64_t now = MonotonicMicroseconds();
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if ((entries[i].revents & POLLIN) == 0 || !m_links[i]->Fill())
                    continue;
                while (std::optional<std::string> line = m_links[i]->Take()) {
                    if (line->size() < 5 || line->compare(0, 2, "60") != 0)
                        continue;
                    const int code = std::stoi(line->substr(0, 3));
                    const auto threadId = static_cast<std::uint32_t>(std::stoul(line->substr(4)));
                    std::lock_guard lock(m_mutex);
                    m_arrivals[{i, code, threadId}].push_back(now);
                }
            }
        }
    }

    CAgentFleet& m_fleet;
    std::vector<std::unique_ptr<CAgentLink>> m_links;
    std::mutex m_mutex;
    Sightings m_arrivals;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace kez::bench::deployviews
