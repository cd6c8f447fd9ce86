#pragma once

// The agent's deploy-task scheduler: every poll it reads the deploy tasks of each server it
// serves ("sys_Scheduler_Task", the deploy application's rows whose Host names this agent) and
// starts each task whose latest scheduled run has not ended yet on a thread of its own, up to
// kMaxConcurrentRuns at once; a task runs once at a time. A run opens its own sessions, is
// listed among the running tasks (events 600, 601, 602), copies through the client library
// (DeployTaskRun.h), and leaves its journal entry on the server the task is stored on. A task
// whose source is not that server is not run. Once tasks with Cleanup set are deleted after
// their run. A running task follows its stored pause flag (603, 604, seen at each poll); a
// console's restart runs it again from its first object; a console's start (225) runs a stored
// task of the agent at once, due or not.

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
#include <set>
#include <string>
#include <thread>
#include <vector>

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
    // Stops the running copies at their next objects (the runs stay to be done) and ends the
    // threads.
    void Stop();

    // One pass over the served servers on the calling thread; the runs it starts go on on theirs.
    void Pass();

    // When the task's latest scheduled run at or before now lies; none when no run is due.
    static std::optional<std::int64_t> DueTime(const CDBTask& task, bool realtime, std::int64_t now);

private:
    struct SActiveRun
    {
        std::thread thread;
        std::atomic<bool> ended{false};
        std::uint32_t threadId = 0; // 0 until it is listed
        bool storedPaused = false;  // the stored pause flag the run follows
    };

    void Run();
    // Joins the runs that ended; all of them with wait.
    void Reap(bool wait);
    void StartRun(const SDeployAgentServer& served, const CDBTask& task, const CVXMLDeployTaskCommand& command,
                  std::int64_t due);
    void RunThread(SActiveRun& run, const SDeployAgentServer& served, const CDBTask& task,
                   const CVXMLDeployTaskCommand& command, std::int64_t due);
    void RunTask(SActiveRun& run, const SDeployAgentServer& served, CKezDbI& session, const CDBTask& task,
                 const CVXMLDeployTaskCommand& command, std::int64_t due);
    std::int32_t BeforeCopy(std::uint32_t threadId);
    bool TakeStartRequest(const CUUID& task);
    bool AcceptStartRequest(const CUUID& task);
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
    std::condition_variable m_wake;     // the runs' waits
    std::condition_variable m_passWake; // the poll's wait
    bool m_passAsked = false;
    std::thread m_thread;
    // The last problem logged per server, so that a lasting one is logged once.
    std::mutex m_problemsMutex;
    std::map<std::string, std::string> m_problems;
    // The runs under way by task, the agent's tasks the last pass saw, and the starts consoles
    // asked for.
    std::mutex m_runsMutex;
    std::map<CUUID, std::unique_ptr<SActiveRun>> m_runs;
    std::set<CUUID> m_known;
    std::set<CUUID> m_startRequests;
    // The sessions on the served servers, kept from pass to pass while they stay valid.
    std::map<std::string, std::unique_ptr<CKezDbI>> m_sessions;
};

// At most this many runs go on at once; a due task waits for a free one.
inline constexpr std::size_t kMaxConcurrentRuns = 64;

// The run book's file name in the agent's data folder.
inline constexpr const char* kTaskRunBookFile = "qzagent-task-runs";

} // namespace kez::qzagent
