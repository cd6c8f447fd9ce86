#include "TaskScheduler.h"

#include "AgentClock.h"
#include "AgentSessions.h"
#include "DeployTaskRun.h"
#include "base/abstractdata/DBTask.h"
#include "base/abstractdata/SysJournalEntry.h"
#include "base/abstractdata/VXMLDeployTaskCommandIO.h"
#include "base/deploy/xml/DeployTaskJournalWriter.h"
#include "base/platform/dbcommon/STriggersIn.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/utilities/TextConversion.h"

#include <algorithm>
#include <cctype>

namespace kez::qzagent {

namespace {

using kez::utils::FromUtf8;
using kez::utils::ToUtf8;

constexpr auto kPausedWait = std::chrono::milliseconds(50);
// The stop reason of a copy that a console's restart interrupts; no journal status.
constexpr std::int32_t kRestartRun = -1;

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::int32_t TaskTypeOf(const CVXMLDeployTaskCommand& command)
{
    switch (command.Options.DeployMode) {
    case SDeployTaskOptions::DeployModeFileBased:
        return eDeployAgentTaskTypeFileBased;
    case SDeployTaskOptions::DeployModeSearchBased:
        return eDeployAgentTaskTypeSearchBased;
    case SDeployTaskOptions::DeployModeRealtime:
        return eDeployAgentTaskTypeRealtime;
    default:
        return eDeployAgentTaskTypeUnknown;
    }
}

STriggersIn TriggerOf(const CDBTask& task, bool realtime)
{
    STriggersIn trigger;
    trigger.Realtime = realtime;
    trigger.Start = task.StartDateTime;
    trigger.End = task.EndDateTime;
    trigger.Interval = task.Interval;
    return trigger;
}

bool IsOnceImmediate(const CDBTask& task)
{
    return task.StartDateTime == 0 && task.EndDateTime == 0;
}

std::string KeyOf(const SDeployAgentServer& served)
{
    return ToUtf8(served.serverName) + "@" + NamingServiceOf(served.namingServiceHost);
}

} // namespace

CDeployTaskScheduler::CDeployTaskScheduler(CAgentState& state, const CCredentials& credentials, CAgentFaults& faults,
                                           peerkit::CEventLog& log, SSchedulerSettings settings)
    : m_state(state), m_credentials(credentials), m_faults(faults), m_log(log), m_settings(std::move(settings)),
      m_book(m_settings.runBook)
{
}

CDeployTaskScheduler::~CDeployTaskScheduler()
{
    Stop();
}

bool CDeployTaskScheduler::Start(std::string& problem)
{
    if (!m_book.Load(problem))
        return false;
    m_log.Line("tasks: polling every " + std::to_string(m_settings.poll.count()) + " ms, " +
               std::to_string(m_book.Size()) + " runs remembered");
    m_state.SetStartRequest([this](const CUUID& task) { return AcceptStartRequest(task); });
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CDeployTaskScheduler::Stop()
{
    m_state.SetStartRequest({});
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_passWake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    Reap(true);
}

void CDeployTaskScheduler::Run()
{
    while (!Stopping()) {
        Pass();
        std::unique_lock lock(m_mutex);
        m_passWake.wait_for(lock, m_settings.poll, [this] { return Stopping() || m_passAsked; });
        m_passAsked = false;
    }
    m_sessions.clear();
}

void CDeployTaskScheduler::Reap(bool wait)
{
    std::vector<std::unique_ptr<SActiveRun>> done;
    {
        std::lock_guard lock(m_runsMutex);
        for (auto run = m_runs.begin(); run != m_runs.end();) {
            if (wait || run->second->ended) {
                done.push_back(std::move(run->second));
                run = m_runs.erase(run);
            } else {
                ++run;
            }
        }
    }
    for (const std::unique_ptr<SActiveRun>& run : done)
        if (run->thread.joinable())
            run->thread.join();
}

void CDeployTaskScheduler::Note(const std::string& key, const std::string& problem)
{
    std::lock_guard lock(m_problemsMutex);
    std::string& last = m_problems[key];
    if (last != problem && !problem.empty())
        m_log.Line("tasks: " + problem);
    last = problem;
}

std::optional<std::int64_t> CDeployTaskScheduler::DueTime(const CDBTask& task, bool realtime, std::int64_t now)
{
    if (IsOnceImmediate(task))
        return std::max<std::int64_t>(1, task.CreationDate);
    std::int64_t last = 0;
    if (!STriggersIn::GetLastRunTime(TriggerOf(task, realtime), now, last))
        return std::nullopt;
    return last;
}

bool CDeployTaskScheduler::AcceptStartRequest(const CUUID& task)
{
    {
        std::lock_guard lock(m_runsMutex);
        const auto active = m_runs.find(task);
        // A run that is about to be listed needs no second one.
        if (active != m_runs.end() && !active->second->ended && active->second->threadId == 0)
            return true;
        if (!m_known.contains(task))
            return false;
        m_startRequests.insert(task);
    }
    {
        std::lock_guard lock(m_mutex);
        m_passAsked = true;
    }
    m_passWake.notify_all();
    return true;
}

bool CDeployTaskScheduler::TakeStartRequest(const CUUID& task)
{
    std::lock_guard lock(m_runsMutex);
    return m_startRequests.erase(task) != 0;
}

void CDeployTaskScheduler::Pass()
{
    Reap(false);
    if (m_state.IsServicePaused())
        return;
    const std::string agent = Upper(m_state.Name());
    const std::vector<SDeployAgentServer> servers = m_state.Servers();
    // Servers no longer served lose their sessions.
    std::erase_if(m_sessions, [&](const auto& entry) {
        return std::none_of(servers.begin(), servers.end(),
                            [&](const SDeployAgentServer& served) { return KeyOf(served) == entry.first; });
    });
    std::set<CUUID> known;
    std::vector<std::pair<std::uint32_t, bool>> pauses;
    for (const SDeployAgentServer& served : servers) {
        if (Stopping())
            return;
        const std::string key = KeyOf(served);
        std::unique_ptr<CKezDbI>& session = m_sessions[key];
        if (session && !session->IsValid())
            session.reset();
        if (!session) {
            std::string problem;
            session =
                OpenAgentSession(m_credentials, served.serverName, served.namingServiceHost, served.tcpPort, problem);
            if (!session) {
                Note(key, problem);
                continue;
            }
        }
        std::vector<CDBTask> tasks;
        CVDBConstants::DBERROR error;
        if (!CDBTask::ReadTasks(session.get(), CDBTask::DeployTaskApplicationID(), tasks, error)) {
            Note(key, "the tasks of " + key + " cannot be read: " + error.GetText());
            session.reset();
            continue;
        }
        Note(key, {});
        const std::int64_t now = SecondsNow();
        for (const CDBTask& task : tasks) {
            if (Stopping() || m_state.IsServicePaused())
                return;
            if (Upper(ToUtf8(task.Host)) != agent)
                continue;
            known.insert(task.TaskID);
            std::size_t active = 0;
            {
                std::lock_guard lock(m_runsMutex);
                if (const auto found = m_runs.find(task.TaskID); found != m_runs.end()) {
                    SActiveRun& run = *found->second;
                    if (!run.ended && run.threadId != 0 && run.storedPaused != task.Paused) {
                        run.storedPaused = task.Paused;
                        pauses.emplace_back(run.threadId, task.Paused);
                    }
                    continue;
                }
                active = m_runs.size();
            }
            const bool asked = TakeStartRequest(task.TaskID);
            if (task.Paused && !asked)
                continue;
            const CVXMLDeployTaskCommandIO io(task.Command);
            const bool realtime = io.GetCommand().Options.DeployMode == SDeployTaskOptions::DeployModeRealtime;
            std::optional<std::int64_t> due = DueTime(task, realtime, now);
            if (!asked) {
                if (!due)
                    continue;
                const std::optional<STaskRun> run = m_book.Find(task.TaskID);
                if (run && run->ended && run->due >= *due)
                    continue;
            }
            if (active >= kMaxConcurrentRuns) {
                if (asked) {
                    std::lock_guard lock(m_runsMutex);
                    m_startRequests.insert(task.TaskID);
                }
                Note("runs", std::to_string(kMaxConcurrentRuns) + " runs go on, the further due tasks wait");
                continue;
            }
            Note("runs", {});
            StartRun(served, task, io.GetCommand(), due.value_or(now));
        }
    }
    for (const auto& [threadId, paused] : pauses)
        m_state.SetTaskPaused(threadId, paused);
    std::lock_guard lock(m_runsMutex);
    m_known = std::move(known);
    std::erase_if(m_startRequests, [this](const CUUID& task) { return !m_known.contains(task); });
}

void CDeployTaskScheduler::StartRun(const SDeployAgentServer& served, const CDBTask& task,
                                    const CVXMLDeployTaskCommand& command, std::int64_t due)
{
    auto run = std::make_unique<SActiveRun>();
    SActiveRun& started = *run;
    started.storedPaused = task.Paused;
    std::lock_guard lock(m_runsMutex);
    m_runs[task.TaskID] = std::move(run);
    started.thread =
        std::thread([this, &started, served, task, command, due] { RunThread(started, served, task, command, due); });
}

void CDeployTaskScheduler::RunThread(SActiveRun& run, const SDeployAgentServer& served, const CDBTask& task,
                                     const CVXMLDeployTaskCommand& command, std::int64_t due)
{
    std::string problem;
    std::unique_ptr<CKezDbI> session =
        OpenAgentSession(m_credentials, served.serverName, served.namingServiceHost, served.tcpPort, problem);
    if (session)
        RunTask(run, served, *session, task, command, due);
    else
        Note(task.TaskID.ToString(), task.TaskID.ToString() + " not started: " + problem);
    session.reset();
    run.ended = true;
}

std::int32_t CDeployTaskScheduler::BeforeCopy(std::uint32_t threadId)
{
    if (const std::optional<peerkit::SFaultRule> rule = m_faults.Take(kFaultObject);
        rule && rule->reply == eFaultDelay) {
        std::unique_lock lock(m_mutex);
        m_wake.wait_for(lock, rule->Delay(), [this] { return Stopping(); });
    }
    for (;;) {
        if (Stopping())
            return eTaskStatusAgentStopped;
        if (m_state.TakeRestart(threadId))
            return kRestartRun;
        switch (m_state.RunningTaskState(threadId)) {
        case CAgentState::ERunningTaskState::gone:
            return eTaskStatusStoppedByUser;
        case CAgentState::ERunningTaskState::running:
            return 0;
        case CAgentState::ERunningTaskState::paused: {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, kPausedWait, [this] { return Stopping(); });
            break;
        }
        }
    }
}

void CDeployTaskScheduler::RunTask(SActiveRun& run, const SDeployAgentServer& served, CKezDbI& session,
                                   const CDBTask& task, const CVXMLDeployTaskCommand& command, std::int64_t due)
{
    const std::string id = task.TaskID.ToString();
    std::string problem;
    if (!m_book.Record(task.TaskID, {due, false}, problem))
        m_log.Line("tasks: " + problem);
    const std::wstring agent = FromUtf8(m_state.Name());
    const std::wstring sourceText = ServerText(command.SourceServer);

    SDeployTaskRunResult result;
    const bool ownSource = command.SourceServer.ServerName == served.serverName &&
                           SameNamingService(command.SourceServer.Namingservice, served.namingServiceHost);
    if (!command.IsValid() || !ownSource) {
        result.summary.taskId = task.TaskID;
        result.summary.taskName = task.Name;
        result.summary.host = agent;
        result.summary.sourceServer = sourceText;
        result.summary.startTime = result.summary.endTime = SecondsNow();
        result.summary.taskStatus = eTaskStatusSettingsInvalid;
        result.summary.text = !command.IsValid()
                                  ? L"The task's command is refused: " + command.GetInvalidReason() + L"."
                                  : L"The task's source server " + sourceText + L" is not the server " +
                                        served.serverName + L" that holds the task; the task is not run.";
        m_log.Line("tasks: " + id + " not run: " + ToUtf8(result.summary.text));
    } else {
        SRunningTask running(0, task.Name, task.TaskID, CUUID(), served.namingServiceHost, served.serverName,
                             static_cast<std::uint64_t>(SecondsNow()), false, 0, 0, false, TaskOwnerName(session, task),
                             0, 0, TaskTypeOf(command), CAgentState::kTaskStatePreparing, 0, 0, eDeployAgentNotPaused,
                             CUUID(), L"", L"", 0);
        const std::uint32_t threadId = m_state.BeginRunningTask(running);
        m_log.Line("tasks: " + id + " \"" + ToUtf8(task.Name) + "\" started as " + std::to_string(threadId));
        {
            std::lock_guard lock(m_runsMutex);
            run.threadId = threadId;
        }
        SDeployTaskRunHooks hooks;
        hooks.openTarget = [this](const SDeployTaskServerInfo& server, std::string& reason) {
            return OpenAgentSession(m_credentials, server.ServerName, server.Namingservice, server.Port, reason);
        };
        hooks.onTargets = [this, threadId](const std::vector<std::wstring>& targets, std::int64_t objects) {
            m_state.SetDestinations(threadId, targets, objects);
        };
        hooks.onTotal = [this, threadId](std::int64_t total) { m_state.DeployStarted(threadId, total); };
        hooks.afterCopy = [this, threadId](std::size_t target) { m_state.CountCopy(threadId, target); };
        hooks.beforeCopy = [this, threadId](const SDeployObject& object, const std::wstring& target,
                                            std::int64_t done) {
            m_state.UpdateRunningTask(threadId, done, object.uuid, FromUtf8(object.name), target);
            return BeforeCopy(threadId);
        };
        hooks.beforeTavikSync = [this, threadId](const std::wstring& target, std::int64_t done) {
            m_state.UpdateRunningTask(threadId, done, CUUID(), L"Tavik data", target);
            return BeforeCopy(threadId);
        };
        hooks.afterTavikSync = [this, &id](const std::wstring& target, bool synced,
                                           const kez::tavik::SSyncResult& counts, const std::wstring& failure) {
            if (synced)
                m_log.Line("tasks: " + id + " Tavik data synchronised to " + ToUtf8(target) + ": " +
                           std::to_string(counts.written) + " written, " + std::to_string(counts.deleted) +
                           " deleted, " + std::to_string(counts.unchanged) + " unchanged");
            else
                m_log.Line("tasks: " + id + " Tavik data not synchronised to " + ToUtf8(target) + ": " +
                           ToUtf8(failure));
        };
        // A console's restart runs the task again from its first object.
        while ((result = RunDeployTask(session, task, command, sourceText, agent, hooks)).summary.taskStatus ==
               kRestartRun)
            m_log.Line("tasks: " + id + " restarted as " + std::to_string(threadId));
        m_state.EndRunningTask(threadId, result.summary.taskStatus);
        m_log.Line("tasks: " + id + " ended with status " + std::to_string(result.summary.taskStatus) + ", " +
                   std::to_string(result.summary.filesProcessed) + " copies, " + std::to_string(result.items.size()) +
                   " problems");
    }

    SSysJournalEntry entry;
    entry.date = result.summary.endTime;
    entry.applicationId = CDBTask::DeployTaskApplicationID();
    entry.alertLevel = result.summary.taskStatus == eTaskStatusSuccessful ? SSysJournalEntry::kAlertLevelSuccess
                                                                          : SSysJournalEntry::kAlertLevelFailure;
    entry.systemId = task.TaskID;
    entry.data = result.items.empty() ? WriteDeployTaskFinishedDataToXml(result.summary)
                                      : WriteDeployTaskJournalToXml(result.summary, result.items);
    CVDBConstants::DBERROR error;
    if (!WriteSysJournalEntry(&session, entry, error))
        m_log.Line("tasks: " + id + " journal entry not written: " + error.GetText());

    // A run the agent's stop cut short is run again when the agent starts next.
    if (result.summary.taskStatus == eTaskStatusAgentStopped)
        return;
    if (!m_book.Record(task.TaskID, {due, true}, problem))
        m_log.Line("tasks: " + problem);
    const bool realtime = command.Options.DeployMode == SDeployTaskOptions::DeployModeRealtime;
    const bool last = IsOnceImmediate(task) || STriggersIn::GetNextRunTime(TriggerOf(task, realtime)) < 0;
    if (task.Cleanup && last && !realtime) {
        if (CDBTask::DeleteTask(&session, task.TaskID, error))
            m_log.Line("tasks: " + id + " deleted after its last run");
        else
            m_log.Line("tasks: " + id + " not deleted: " + error.GetText());
    }
}

} // namespace kez::qzagent
