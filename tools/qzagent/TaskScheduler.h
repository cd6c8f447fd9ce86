#pragma once

// The agent's deploy-task scheduler: every poll it reads the deploy tasks of each server it
// serves ("sys_Scheduler_Task", the deploy application's rows whose Host names this agent) and
// runs, one at a time, each task whose latest scheduled run has not ended yet. A run is listed
// among the running tasks (events 600, 601, 602), copies through the client library
// (DeployTaskRun.h), and leaves its journal entry on the server the task is stored on. A task
// whose source is not that server is not run. Once tasks with Cleanup set are deleted after
// their run.

#include "AgentFaults.h"
#include "AgentState.h"
#include "Credentials.h"
#include "TaskRunBook.h"
#include "peerkit/EventLog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class CDBTask;
class CKezDbI;
class CVXMLDeployTaskCommand;

namespace kez::qzagent {

struct SSchedulerSettings
{
    std::chrono::milliseconds poll{5000};
    // Where the runs are remembered; empty: in memory only.
    std::filesystem::path runBook;
};

class CDeployTaskScheduler
{
public:
    CDeployTaskScheduler(CAgentState& state, const CCredentials& credentials, CAgentFaults& faults,
                         peerkit::CEventLog& log, SSchedulerSettings settings);
    ~CDeployTaskScheduler();
    CDeployTaskScheduler(const CDeployTaskScheduler&) = delete;
    CDeployTaskScheduler& operator=(const CDeployTaskScheduler&) = delete;

    // Loads the run book and starts the thread; false, with problem, when the book cannot be
    // read.
    bool Start(std::string& problem);
    // Stops a running copy at its next object (the run stays to be done) and ends the thread.
    void Stop();

    // One pass over the served servers on the calling thread.
    void Pass();

    // When the task's latest scheduled run at or before now lies; none when no run is due.
    static std::optional<std::int64_t> DueTime(const CDBTask& task, bool realtime, std::int64_t now);

private:
    void Run();
    void RunTask(const SDeployAgentServer& served, const CKezDbI& session, const CDBTask& task,
                 const CVXMLDeployTaskCommand& command, std::int64_t due);
    std::int32_t BeforeCopy(std::uint32_t threadId);
    bool Stopping() const { return m_stop.load(); }
    void Note(const std::string& key, const std::string& problem);

    CAgentState& m_state;
    const CCredentials& m_credentials;
    CAgentFaults& m_faults;
    peerkit::CEventLog& m_log;
    const SSchedulerSettings m_settings;
    CTaskRunBook m_book;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    // The last problem logged per server, so that a lasting one is logged once.
    std::map<std::string, std::string> m_problems;
    // The sessions on the served servers, kept from pass to pass while they stay valid.
    std::map<std::string, std::unique_ptr<CKezDbI>> m_sessions;
};

// The run book's file name in the agent's data folder.
inline constexpr const char* kTaskRunBookFile = "qzagent-task-runs";

} // namespace kez::qzagent
