#pragma once

// What the agent keeps, its configuration, the servers it serves, its service state, its
// high-availability partner and its running tasks, and its answer to each command of a console
// that passed the handshake. A change to the configuration or the servers is handed to the
// configuration writer before it is answered; one the writer cannot store is undone and refused.
// The high-availability partner is kept and reported; the agent does not contact it and takes
// over none of its tasks.

#include "AgentConfigStore.h"
#include "Credentials.h"
#include "base/deploy/protocol/DeployAgentRecords.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kez::qzagent {

struct SCommandOutcome
{
    int code = -1;                    // the command's code; -1 for a line that is none
    std::vector<std::string> answers; // to the console that sent the command
    std::vector<std::string> events;  // to every console that receives events
    std::optional<bool> receiveEvents;
    bool stopService = false;
    std::string note; // why a command was refused, for the log
};

class CAgentState
{
public:
    CAgentState(SDeployAgentConfiguration config, std::vector<SDeployAgentServer> servers, std::string name,
                const CCredentials& credentials);

    // Stores a changed configuration; false, with problem, when it could not.
    using ConfigWriter = std::function<bool(const SAgentConfigFileContent& content, std::string& problem)>;
    void SetConfigWriter(ConfigWriter writer);
    // The configuration and servers of a re-read file.
    void ReplaceConfiguration(const SAgentConfigFileContent& content);

    // The ports the agent listens on, once it does.
    void SetListening(std::uint16_t tcpPort, std::uint16_t udpPort);
    // Tasks that show as running and do no work, for trials.
    void AddDemoTasks(unsigned count);

    SCommandOutcome Handle(const std::string& line);

    // The answer record of the agent search.
    SInitializeInfo InitializeInfo() const;
    SDeployAgentProperties Properties() const;

    const std::string& Name() const { return m_name; }
    SDeployAgentConfiguration Configuration() const;
    std::vector<SDeployAgentServer> Servers() const;
    bool IsServicePaused() const;

    // ---- The tasks the agent runs ----

    // The task states a run reports: preparing until its objects are known, then copying.
    static constexpr std::int32_t kTaskStatePreparing = 1;
    static constexpr std::int32_t kTaskStateCopying = 2;

    // Sends event lines to every console that receives events; the server installs it while it
    // serves. Without one, events go nowhere.
    using EventSink = std::function<void(const std::vector<std::string>& events)>;
    void SetEventSink(EventSink sink);
    // Lists a running task under a thread id of its own (returned) and tells the consoles (600).
    std::uint32_t BeginRunningTask(SRunningTask task);
    // The objects are known: the total, told to the consoles (601); the run is copying.
    void DeployStarted(std::uint32_t threadId, std::int64_t total);
    // The run's targets, each to receive objects copies, and one copy more to the target of
    // that index: the per-server progress of the advanced information (412: the server name,
    // counter1 the copies done, counter2 those to do).
    void SetDestinations(std::uint32_t threadId, const std::vector<std::wstring>& targets, std::int64_t objects);
    void CountCopy(std::uint32_t threadId, std::size_t target);
    // Progress, as the position queries report it.
    void UpdateRunningTask(std::uint32_t threadId, std::int64_t done, const CUUID& object,
                           const std::wstring& objectName, const std::wstring& target);
    enum class ERunningTaskState
    {
        running,
        paused,
        gone, // a console stopped it
    };
    ERunningTaskState RunningTaskState(std::uint32_t threadId) const;
    // Whether a console asked to run the task again from its start (224, 225) since the last call.
    bool TakeRestart(std::uint32_t threadId);
    // Pauses (reason 1) or continues the task as its stored pause flag says, telling the consoles
    // (603, 604); nothing when it is so already or gone.
    void SetTaskPaused(std::uint32_t threadId, bool paused);
    // Runs a stored task that does not run now (225): true when the runner takes it. Installed by
    // the runner; without one such a request is refused.
    using StartRequest = std::function<bool(const CUUID& task)>;
    void SetStartRequest(StartRequest request);
    // Ends the listing and tells the consoles (602), unless a console's stop ended it already.
    void EndRunningTask(std::uint32_t threadId, std::int32_t reason);

private:
    SCommandOutcome HandleLocked(int code, const class CAgentCommandInterpreter& command);
    // Pause reason and the event that tells it; empty when the task is so already.
    std::string PauseLocked(SRunningTask& task, bool paused);
    std::string RestartLocked(SRunningTask& task);
    SDeployAgentProperties PropertiesLocked() const;
    SDeployAgentStatisticsGeneral GeneralLocked() const;
    std::uint32_t HAStatusLocked() const;
    std::vector<SRunningTask>::iterator FindTask(std::uint32_t threadId);
    // Hands a change to the writer; when it cannot be stored, restores before and turns the
    // outcome into the command's failure.
    void StoreChangeLocked(int code, const SAgentConfigFileContent& before, SCommandOutcome& outcome);

    mutable std::mutex m_mutex;
    SDeployAgentConfiguration m_config;
    std::vector<SDeployAgentServer> m_servers;
    CVecOfRunningTasks m_tasks;
    const std::string m_name;
    const CCredentials& m_credentials;
    const std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();
    const std::int64_t m_startedAt;
    ConfigWriter m_configWriter;
    bool m_servicePaused = false;
    std::int32_t m_tasksEnded = 0;
    std::uint16_t m_tcpPort = 0;
    std::uint16_t m_udpPort = 0;
    std::uint32_t m_nextThreadId = kFirstRunThreadId;
    EventSink m_eventSink;
    mutable std::mutex m_sinkMutex;
    StartRequest m_startRequest;
    // The runs a console asked to start again.
    std::set<std::uint32_t> m_restarts;
    std::map<std::uint32_t, std::vector<SDestinationServerStats>> m_destinations;

    void Emit(const std::vector<std::string>& events) const;

public:
    // Thread ids of the tasks the agent runs start here, above those of demonstration tasks.
    static constexpr std::uint32_t kFirstRunThreadId = 100000;
};

// The partnership status of the statistics.
enum EAgentHAStatus : std::uint32_t
{
    eHAStatusNone = 0,
    eHAStatusUnknown = 1,
    eHAStatusConnected = 2,
    eHAStatusDisconnected = 3,
};

// The agent's version, as the search answer and the properties report it.
inline constexpr std::uint32_t kAgentVersion[4] = {2, 3, 0, 0};

} // namespace kez::qzagent
