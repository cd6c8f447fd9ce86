#include "AgentState.h"

#include "AgentCommands.h"
#include "AgentRecordsText.h"
#include "base/deploy/protocol/DeployAgentCodec.h"
#include "base/deploy/protocol/DeployAgentResults.h"
#include "base/utilities/TextConversion.h"

#include <sys/statvfs.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <ctime>
#include <string_view>

namespace kez::qzagent {

namespace {

using kez::utils::FromUtf8;
using kez::utils::ToUtf8;

using ConfigNumber = std::uint32_t SDeployAgentConfiguration::*;

struct SNumberSetter
{
    int code;
    ConfigNumber member;
    std::uint32_t minimum;
    std::uint32_t maximum;
};

constexpr std::uint32_t kAny = 0xFFFFFFFFu;

constexpr SNumberSetter kNumberSetters[] = {
    {eCommandSetPortTCP, &SDeployAgentConfiguration::portTCP, 1, 65535},
    {eCommandSetPortUDP, &SDeployAgentConfiguration::portUDP, 1, 65535},
    {eCommandSetEventLogLevel, &SDeployAgentConfiguration::eventLogLevel, 0, kAny},
    {eCommandSetJournalLogLevel, &SDeployAgentConfiguration::journalLogLevel, 0, kAny},
    {eCommandSetTimeoutInMsForFailover, &SDeployAgentConfiguration::timeoutInMsForFailover, 0, kAny},
    {eCommandSetNoOfReconnectTries, &SDeployAgentConfiguration::noOfReconnectTries, 0, kAny},
    {eCommandSetSleepInMsBetweenReconnectTries, &SDeployAgentConfiguration::sleepInMsBetweenReconnectTries, 0, kAny},
    {eCommandSetLogSameLogLevelBufferAmount, &SDeployAgentConfiguration::sameLogLevelBufferAmount, 0, kAny},
    {eCommandSetLogCheckInterval, &SDeployAgentConfiguration::logCheckInterval, 0, kAny},
    {eCommandSetDeletionWarningMaxFiles, &SDeployAgentConfiguration::deletionWarningMaxFiles, 0, 9999999},
    {eCommandSetGlobalTimeoutInMs, &SDeployAgentConfiguration::defaultGlobalTimeoutInMs, 0, kAny},
    {eCommandSetOpenServerTimeoutInMs, &SDeployAgentConfiguration::defaultOpenServerTimeoutInMs, 0, kAny},
    {eCommandSetBufferMultiplier, &SDeployAgentConfiguration::bufferMultiplier, 1, 100},
};

std::string Line(int code, const std::wstring& parameters)
{
    return kez::deploy::ConvertTextToWire(kez::deploy::MakeLine(static_cast<std::uint32_t>(code), parameters));
}

std::string Line(int code, std::int64_t value)
{
    return Line(code, std::to_wstring(value));
}

bool HasControl(const std::wstring& text)
{
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F; });
}

// Whether every byte sequence of the text is well-formed UTF-8 (a text is never stored with
// replacement characters for what does not decode).
bool IsWellFormedUtf8(std::string_view text)
{
    char32_t codePoint = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        if (!kez::utils::DecodeUtf8Char(text, pos, codePoint))
            return false;
    }
    return true;
}

bool SameServer(const std::wstring& name, const std::wstring& host, const SDeployAgentServer& served)
{
    std::wstring upper = host;
    kez::deploy::ToUpperInPlace(upper);
    return served.serverName == name && served.namingServiceHost == upper;
}

CUUID DemoUuid(std::uint32_t id, std::uint16_t kind)
{
    return CUUID(id, kind, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1});
}

DBVERSION AgentVersion()
{
    return {kAgentVersion[0], kAgentVersion[1], kAgentVersion[2], kAgentVersion[3], false};
}

std::int32_t Megabytes(unsigned long long bytes)
{
    return static_cast<std::int32_t>(std::min<unsigned long long>(bytes >> 20, 0x7FFFFFFF));
}

// The result a command answers when its change cannot be stored.
std::int64_t StoreFailure(int code)
{
    switch (code) {
    case eCommandAddScheduleServer:
        return eAddScheduleServerUnknownReason;
    case eCommandRemoveScheduleServer:
        return eRemoveScheduleServerUnknownReason;
    case eCommandHAConnect:
        return eHAConnectUnknownReason;
    case eCommandHADisconnect:
        return eHADisconnectUnknownReason;
    case eCommandSetOriginalDDCBehaviour:
        return eSetOriginalDDCBehaviourUnknownError;
    case eCommandSetOverwriteFilesIfNewer:
        return eSetOverwriteFilesIfNewerUnknownError;
    default:
        return 1;
    }
}

} // namespace

CAgentState::CAgentState(SDeployAgentConfiguration config, std::vector<SDeployAgentServer> servers, std::string name,
                         const CCredentials& credentials)
    : m_config(std::move(config)), m_servers(std::move(servers)), m_name(std::move(name)), m_credentials(credentials),
      m_startedAt(static_cast<std::int64_t>(std::time(nullptr)))
{
}

void CAgentState::SetConfigWriter(ConfigWriter writer)
{
    std::lock_guard lock(m_mutex);
    m_configWriter = std::move(writer);
}

void CAgentState::ReplaceConfiguration(const SAgentConfigFileContent& content)
{
    std::lock_guard lock(m_mutex);
    m_config = content.config;
    m_servers = content.servers;
}

void CAgentState::SetListening(std::uint16_t tcpPort, std::uint16_t udpPort)
{
    std::lock_guard lock(m_mutex);
    m_tcpPort = tcpPort;
    m_udpPort = udpPort;
}

void CAgentState::AddDemoTasks(unsigned count)
{
    std::lock_guard lock(m_mutex);
    const auto now = static_cast<std::uint64_t>(std::time(nullptr));
    for (unsigned i = 0; i < count; ++i) {
        const auto threadId = static_cast<std::uint32_t>(1000 + m_tasks.size());
        const SDeployAgentServer source =
            m_servers.empty() ? SDeployAgentServer{L"Main", L"LOCALHOST", 0, 1} : m_servers[i % m_servers.size()];
        m_tasks.emplace_back(threadId, L"Demo task " + std::to_wstring(threadId), DemoUuid(threadId, 1),
                             DemoUuid(threadId, 2), source.namingServiceHost, source.serverName, now, false, 100, 0,
                             false, L"qzagent", 0, 0, eDeployAgentTaskTypeRealtime, 1, 0, 0, eDeployAgentNotPaused,
                             CUUID(), L"", L"", 0);
    }
}

SDeployAgentConfiguration CAgentState::Configuration() const
{
    std::lock_guard lock(m_mutex);
    return m_config;
}

std::vector<SDeployAgentServer> CAgentState::Servers() const
{
    std::lock_guard lock(m_mutex);
    return m_servers;
}

bool CAgentState::IsServicePaused() const
{
    std::lock_guard lock(m_mutex);
    return m_servicePaused;
}

void CAgentState::SetEventSink(EventSink sink)
{
    std::lock_guard lock(m_sinkMutex);
    m_eventSink = std::move(sink);
}

void CAgentState::Emit(const std::vector<std::string>& events) const
{
    std::lock_guard lock(m_sinkMutex);
    if (m_eventSink && !events.empty())
        m_eventSink(events);
}

std::uint32_t CAgentState::BeginRunningTask(SRunningTask task)
{
    std::string event;
    {
        std::lock_guard lock(m_mutex);
        task.threadId = m_nextThreadId++;
        task.pauseReason = eDeployAgentNotPaused;
        m_tasks.push_back(task);
        event = Line(eAgentEventTaskStarted, RunningTaskText(task));
    }
    Emit({event});
    return task.threadId;
}

void CAgentState::DeployStarted(std::uint32_t threadId, std::int64_t total)
{
    {
        std::lock_guard lock(m_mutex);
        const auto task = FindTask(threadId);
        if (task == m_tasks.end())
            return;
        task->totalAmount = total;
        task->taskState = kTaskStateCopying;
    }
    Emit({Line(eAgentEventTaskDeployStarted, TaskDeployStartedText({threadId, total, 0}))});
}

void CAgentState::UpdateRunningTask(std::uint32_t threadId, std::int64_t done, const CUUID& object,
                                    const std::wstring& objectName, const std::wstring& target)
{
    std::lock_guard lock(m_mutex);
    const auto task = FindTask(threadId);
    if (task == m_tasks.end())
        return;
    task->actualAmount = done;
    task->currentObjectUUID = object;
    task->currentObject = objectName;
    task->currentTargetServer = target;
    task->currentProgress = static_cast<std::int16_t>(
        task->totalAmount > 0 ? std::min<std::int64_t>(100, done * 100 / task->totalAmount) : 0);
}

void CAgentState::SetDestinations(std::uint32_t threadId, const std::vector<std::wstring>& targets,
                                  std::int64_t objects)
{
    std::lock_guard lock(m_mutex);
    if (FindTask(threadId) == m_tasks.end())
        return;
    std::vector<SDestinationServerStats>& stats = m_destinations[threadId];
    stats.clear();
    for (const std::wstring& target : targets)
        stats.emplace_back(target, 0, objects, 0, 0, 0);
}

void CAgentState::CountCopy(std::uint32_t threadId, std::size_t target)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_destinations.find(threadId);
    if (found != m_destinations.end() && target < found->second.size())
        ++found->second[target].counter1;
}

CAgentState::ERunningTaskState CAgentState::RunningTaskState(std::uint32_t threadId) const
{
    std::lock_guard lock(m_mutex);
    const auto task = std::find_if(m_tasks.begin(), m_tasks.end(),
                                   [threadId](const SRunningTask& entry) { return entry.threadId == threadId; });
    if (task == m_tasks.end())
        return ERunningTaskState::gone;
    return task->pauseReason == eDeployAgentNotPaused ? ERunningTaskState::running : ERunningTaskState::paused;
}

void CAgentState::EndRunningTask(std::uint32_t threadId, std::int32_t reason)
{
    {
        std::lock_guard lock(m_mutex);
        const auto task = FindTask(threadId);
        if (task == m_tasks.end())
            return;
        m_tasks.erase(task);
        m_restarts.erase(threadId);
        m_destinations.erase(threadId);
        ++m_tasksEnded;
    }
    Emit({Line(eAgentEventTaskFinished, ThreadValueText(threadId, reason))});
}

bool CAgentState::TakeRestart(std::uint32_t threadId)
{
    std::lock_guard lock(m_mutex);
    return m_restarts.erase(threadId) != 0;
}

void CAgentState::SetTaskPaused(std::uint32_t threadId, bool paused)
{
    std::string event;
    {
        std::lock_guard lock(m_mutex);
        const auto task = FindTask(threadId);
        if (task == m_tasks.end())
            return;
        event = PauseLocked(*task, paused);
    }
    if (!event.empty())
        Emit({event});
}

void CAgentState::SetStartRequest(StartRequest request)
{
    std::lock_guard lock(m_mutex);
    m_startRequest = std::move(request);
}

std::string CAgentState::PauseLocked(SRunningTask& task, bool paused)
{
    if (paused == (task.pauseReason != eDeployAgentNotPaused))
        return {};
    task.pauseReason = paused ? eDeployAgentPaused : eDeployAgentNotPaused;
    return paused ? Line(eAgentEventTaskPaused, EventTaskPausedText({task.threadId, eDeployAgentPaused}))
                  : Line(eAgentEventTaskContinued, std::to_wstring(task.threadId));
}

std::string CAgentState::RestartLocked(SRunningTask& task)
{
    task.actualAmount = 0;
    task.currentProgress = 0;
    task.pauseReason = eDeployAgentNotPaused;
    if (const auto found = m_destinations.find(task.threadId); found != m_destinations.end())
        for (SDestinationServerStats& stats : found->second)
            stats.counter1 = 0;
    // Demonstration tasks have no run that could start again.
    if (task.threadId >= kFirstRunThreadId)
        m_restarts.insert(task.threadId);
    return Line(eAgentEventTaskStarted, RunningTaskText(task));
}

SInitializeInfo CAgentState::InitializeInfo() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::wstring> texts;
    for (const SDeployAgentServer& server : m_servers)
        texts.push_back(server.serverName + L"@" + server.namingServiceHost);
    // The partnership (mode, status, partner) and whether the agent is idle, so that a console
    // can tell whether it may become another agent's partner.
    const std::int32_t idle = m_tasks.empty() ? 1 : 0;
    return SInitializeInfo(
        SInitializeInfoOld(m_tcpPort, FromUtf8(m_name)), AgentVersion(), static_cast<std::uint64_t>(std::time(nullptr)),
        m_servicePaused, static_cast<std::int32_t>(m_config.haModeCurrent), static_cast<std::int32_t>(HAStatusLocked()),
        1, idle, m_config.haPartner, m_config.dataDirectory, texts, false, true);
}

SDeployAgentProperties CAgentState::Properties() const
{
    std::lock_guard lock(m_mutex);
    return PropertiesLocked();
}

SDeployAgentStatisticsGeneral CAgentState::GeneralLocked() const
{
    // The agent's clock and its start: the console takes the start into its own clock.
    return SDeployAgentStatisticsGeneral(m_servers, static_cast<std::uint64_t>(std::time(nullptr)),
                                         static_cast<std::uint64_t>(m_startedAt), FromUtf8(m_name), m_tasksEnded, 0, 0,
                                         0, 0, HAStatusLocked());
}

std::uint32_t CAgentState::HAStatusLocked() const
{
    // The partner is never contacted, so a partnership's state is not known.
    return m_config.haPartner.empty() ? eHAStatusNone : eHAStatusUnknown;
}

SDeployAgentProperties CAgentState::PropertiesLocked() const
{
    SDeployAgentStatisticsMemory memory;
    struct sysinfo system = {};
    if (::sysinfo(&system) == 0) {
        const unsigned long long unit = system.mem_unit;
        memory = SDeployAgentStatisticsMemory(0, Megabytes(system.totalram * unit), Megabytes(system.freeram * unit));
    }
    SDeployAgentStatisticsDiskSpace disk;
    struct statvfs volume = {};
    if (::statvfs(ToUtf8(m_config.dataDirectory).c_str(), &volume) == 0) {
        const unsigned long long total = static_cast<unsigned long long>(volume.f_blocks) * volume.f_frsize;
        const unsigned long long free = static_cast<unsigned long long>(volume.f_bavail) * volume.f_frsize;
        disk = SDeployAgentStatisticsDiskSpace(0, Megabytes(total), Megabytes(free), 0, 0);
    }
    return {SDeployAgentStatistics(GeneralLocked(), SDeployAgentStatisticsHealth(memory, disk)), m_config,
            SDeployAgentVersionInfo(AgentVersion(), AgentVersion(), AgentVersion())};
}

std::vector<SRunningTask>::iterator CAgentState::FindTask(std::uint32_t threadId)
{
    return std::find_if(m_tasks.begin(), m_tasks.end(),
                        [threadId](const SRunningTask& task) { return task.threadId == threadId; });
}

SCommandOutcome CAgentState::Handle(const std::string& line)
{
    CAgentCommandInterpreter command;
    std::uint32_t result = command.Interpret(line);
    // Fields that are not UTF-8 do not read either.
    if (result > 1 && !IsWellFormedUtf8(line))
        result = 1;
    SCommandOutcome outcome;
    if (result == 0) {
        outcome.note = "unknown command";
        return outcome;
    }
    std::lock_guard lock(m_mutex);
    if (result == 1) {
        // A known code whose fields do not read: a setter answers with a failure, others not.
        std::wstring code;
        std::wstring parameters;
        kez::deploy::SplitCommand(kez::deploy::ConvertText(line), code, parameters);
        std::uint16_t value = 0;
        outcome.note = "malformed command";
        if (kez::deploy::ParseUShortField({code, kez::deploy::IsAllDigits(code)}, value) && value >= 200 &&
            value <= 233 && (value < 208 || value > 210) && value != 224 && value != 225) {
            outcome.code = value;
            outcome.answers.push_back(
                Line(value == eCommandAddScheduleServer ? 206 : (value == eCommandSetReceiveEvents ? 205 : value),
                     value == eCommandAddScheduleServer ? 4 : 1));
        }
        return outcome;
    }
    const SAgentConfigFileContent before{m_config, m_servers};
    outcome = HandleLocked(static_cast<int>(result), command);
    outcome.code = static_cast<int>(result);
    if (m_config != before.config || m_servers != before.servers)
        StoreChangeLocked(outcome.code, before, outcome);
    return outcome;
}

void CAgentState::StoreChangeLocked(int code, const SAgentConfigFileContent& before, SCommandOutcome& outcome)
{
    if (!m_configWriter)
        return;
    std::string problem;
    if (m_configWriter({m_config, m_servers}, problem))
        return;
    m_config = before.config;
    m_servers = before.servers;
    outcome.events.clear();
    outcome.answers = {Line(code == eCommandAddScheduleServer ? static_cast<int>(eAgentAddScheduleServerResult) : code,
                            StoreFailure(code))};
    outcome.note = "configuration not stored: " + problem;
}

SCommandOutcome CAgentState::HandleLocked(int code, const CAgentCommandInterpreter& command)
{
    SCommandOutcome outcome;
    const auto* const first = command.GetValue<std::uint32_t>(0);
    const std::uint32_t number = first != nullptr ? *first : 0;
    const auto answer = [&outcome](int answerCode, const std::wstring& parameters) {
        outcome.answers.push_back(Line(answerCode, parameters));
    };
    const auto result = [&outcome](int answerCode, std::int64_t value) {
        outcome.answers.push_back(Line(answerCode, value));
    };
    const auto* const setter = std::find_if(std::begin(kNumberSetters), std::end(kNumberSetters),
                                            [code](const SNumberSetter& entry) { return entry.code == code; });
    if (setter != std::end(kNumberSetters)) {
        if (number < setter->minimum || number > setter->maximum) {
            outcome.note = "value out of range";
            result(code, 1);
        } else {
            m_config.*(setter->member) = number;
            result(code, 0);
        }
        return outcome;
    }
    switch (code) {
    case eCommandSetDeletionWarningPercent:
        if (number > 99) {
            outcome.note = "value out of range";
            result(code, 1);
        } else {
            m_config.deletionWarningPercent = static_cast<std::int16_t>(number);
            result(code, 0);
        }
        return outcome;
    case eCommandSetOriginalDDCBehaviour:
    case eCommandSetOverwriteFilesIfNewer:
        if (std::any_of(m_tasks.begin(), m_tasks.end(),
                        [](const SRunningTask& task) { return task.pauseReason == eDeployAgentNotPaused; })) {
            outcome.note = "a task runs";
            result(code, eSetOriginalDDCBehaviourTaskRunning);
        } else {
            (code == eCommandSetOriginalDDCBehaviour ? m_config.originalDDCBehaviour : m_config.overwriteFilesIfNewer) =
                number != 0;
            result(code, 0);
        }
        return outcome;
    case eCommandAddScheduleServer: {
        const SDeployAgentServer server = *command.GetValue<SDeployAgentServer>(0);
        if (server.serverName.empty() || server.namingServiceHost.empty() || HasControl(server.serverName) ||
            HasControl(server.namingServiceHost)) {
            outcome.note = "no server";
            result(206, eAddScheduleServerUnknownReason);
        } else if (std::any_of(m_servers.begin(), m_servers.end(), [&](const SDeployAgentServer& served) {
                       return SameServer(server.serverName, server.namingServiceHost, served);
                   })) {
            outcome.note = "served already";
            result(206, eAddScheduleServerAlreadyInUse);
        } else if (!m_credentials.Find(ToUtf8(server.namingServiceHost), ToUtf8(server.serverName))) {
            outcome.note =
                "no credentials for " + ToUtf8(server.serverName) + " of " + ToUtf8(server.namingServiceHost);
            result(206, eAddScheduleServerUnknownReason);
        } else {
            m_servers.push_back(server);
            result(206, eAddScheduleServerOk);
        }
        return outcome;
    }
    case eCommandRemoveScheduleServer: {
        const SDeployAgentServerEx server = *command.GetValue<SDeployAgentServerEx>(0);
        const auto served = std::find_if(m_servers.begin(), m_servers.end(), [&](const SDeployAgentServer& entry) {
            return SameServer(server.serverName, server.namingServiceHost, entry);
        });
        if (served == m_servers.end()) {
            outcome.note = "not served";
            result(226, eRemoveScheduleServerNotInUse);
        } else if (!server.forced && std::any_of(m_tasks.begin(), m_tasks.end(), [&](const SRunningTask& task) {
                       return task.sourceServerBeforeAt == served->serverName &&
                              task.sourceServerAfterAt == served->namingServiceHost;
                   })) {
            outcome.note = "a task runs on it";
            result(226, eRemoveScheduleServerTaskRunning);
        } else {
            m_servers.erase(served);
            result(226, eRemoveScheduleServerOk);
        }
        return outcome;
    }
    case eCommandSetLoggingServer: {
        const SDeployAgentServer server = *command.GetValue<SDeployAgentServer>(0);
        if (server.serverName.empty() || server.namingServiceHost.empty() || server.status < 1) {
            outcome.note = "no server";
            result(code, 1);
        } else {
            m_config.loggingServer = server;
            result(code, 0);
        }
        return outcome;
    }
    case eCommandSetDataDirectory: {
        // Raw text: everything before the trailing flag.
        const std::wstring& parameters = command.Parameters();
        const std::size_t comma = parameters.rfind(L',');
        const std::wstring folder = comma == std::wstring::npos ? parameters : parameters.substr(0, comma);
        if (folder.empty() || HasControl(folder)) {
            outcome.note = "no folder";
            result(code, 1);
        } else {
            m_config.dataDirectory = folder;
            result(code, 0);
        }
        return outcome;
    }
    case eCommand214:
    case eCommand217:
        result(code, 0);
        return outcome;
    case eCommandSetReceiveEvents:
        outcome.receiveEvents = number != 0;
        result(205, 0);
        return outcome;
    case eCommandPauseService:
    case eCommandContinueService: {
        const bool pause = code == eCommandPauseService;
        result(code, 0);
        if (m_servicePaused != pause) {
            m_servicePaused = pause;
            outcome.events.emplace_back(pause ? "605" : "606");
        }
        return outcome;
    }
    case eCommandStopService:
        result(code, 0);
        outcome.stopService = true;
        return outcome;
    case eCommandPauseTask:
    case eCommandContinueTask:
    case eCommandStopTask:
    case eCommandRestartTaskByThreadID: {
        const auto task = FindTask(number);
        if (task == m_tasks.end()) {
            outcome.note = "no task " + std::to_string(number);
            answer(code, ThreadValueText(number, 1));
            return outcome;
        }
        answer(code, ThreadValueText(number, 0));
        std::string event;
        if (code == eCommandPauseTask || code == eCommandContinueTask) {
            event = PauseLocked(*task, code == eCommandPauseTask);
        } else if (code == eCommandStopTask) {
            m_tasks.erase(task);
            m_restarts.erase(number);
            m_destinations.erase(number);
            ++m_tasksEnded;
            event = Line(eAgentEventTaskFinished, ThreadValueText(number, 0));
        } else {
            event = RestartLocked(*task);
        }
        if (!event.empty())
            outcome.events.push_back(event);
        return outcome;
    }
    case eCommandRestartTaskByTaskID: {
        // A running task starts again; a stored one that does not run is started.
        const CUUID uuid = *command.GetValue<CUUID>(0);
        const auto task = std::find_if(m_tasks.begin(), m_tasks.end(),
                                       [&uuid](const SRunningTask& entry) { return entry.taskUUID == uuid; });
        bool taken = task != m_tasks.end();
        if (taken)
            outcome.events.push_back(RestartLocked(*task));
        else
            taken = !uuid.IsNull() && m_startRequest && m_startRequest(uuid);
        answer(code, TaskRestartedByTaskIDText({uuid, taken ? 0 : 1}));
        if (!taken)
            outcome.note = "no task " + uuid.ToString();
        return outcome;
    }
    case eCommandHAConnect: {
        const SHAPartner partner = *command.GetValue<SHAPartner>(0);
        if (!m_config.haPartner.empty()) {
            outcome.note = "a partnership exists";
            result(code, eHAConnectAlreadyPartnered);
        } else if (partner.name.empty() || HasControl(partner.name) || HasControl(partner.ipAddress)) {
            outcome.note = "no partner";
            result(code, eHAConnectInvalidConfiguration);
        } else {
            m_config.haPartner = partner.name;
            m_config.haPartnerIP = partner.ipAddress;
            if (partner.tcpPort != 0)
                m_config.haPortTCP = partner.tcpPort;
            m_config.haModeCurrent = 1;
            m_config.haModeOriginal = 1;
            result(code, 0);
            outcome.events.push_back(Line(614, HAStatusText({partner.name, 1, 1, 0, L"connected"})));
            outcome.events.push_back(Line(615, 1));
        }
        return outcome;
    }
    case eCommandHADisconnect:
        if (m_config.haPartner.empty()) {
            outcome.note = "no partnership";
            result(code, eHADisconnectPartnerNotConnected);
        } else {
            m_config.haPartner.clear();
            m_config.haPartnerIP.clear();
            m_config.haModeCurrent = 0;
            m_config.haModeOriginal = 0;
            result(code, 0);
            outcome.events.push_back(Line(614, HAStatusText(SHAStatus())));
            outcome.events.push_back(Line(615, 0));
        }
        return outcome;
    case eCommand400:
        result(400, static_cast<std::int64_t>(m_tasks.size()));
        return outcome;
    case eCommand401:
        result(401, static_cast<std::int64_t>(m_servers.size()));
        return outcome;
    case eCommand402:
        result(402, m_tasksEnded);
        return outcome;
    case eCommand403:
        result(403,
               std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_started).count());
        return outcome;
    case eCommand404:
        answer(404, ServersText(m_servers));
        return outcome;
    case eCommand405:
        result(405, m_servicePaused ? 1 : 0);
        return outcome;
    case eCommandGetRunningTasks:
        answer(406, RunningTasksText(m_tasks));
        return outcome;
    case eCommand407:
    case eCommand408: {
        const auto task = FindTask(number);
        const SRunningTask found = task == m_tasks.end() ? SRunningTask() : *task;
        const std::int32_t missing = task == m_tasks.end() ? 1 : 0;
        if (code == eCommand407)
            answer(407, TaskRangeText({number, static_cast<std::uint64_t>(std::max<std::int64_t>(0, found.totalAmount)),
                                       missing}));
        else
            answer(408,
                   TaskPositionText(STaskPosition(
                       STaskPositionBase(
                           number, static_cast<std::uint64_t>(std::max<std::int64_t>(0, found.actualAmount)), false,
                           static_cast<std::uint64_t>(std::max<std::int64_t>(0, found.totalAmount)), found.taskState,
                           found.updateQueueSize, found.verifiedQueueSize, found.currentObjectUUID, found.currentObject,
                           found.currentTargetServer, found.currentProgress),
                       missing)));
        return outcome;
    }
    case eCommandGetAllRunningTasksCurrentPosition: {
        CVecOfTaskPositionBase positions;
        for (const SRunningTask& task : m_tasks)
            positions.emplace_back(task.threadId,
                                   static_cast<std::uint64_t>(std::max<std::int64_t>(0, task.actualAmount)), false,
                                   static_cast<std::uint64_t>(std::max<std::int64_t>(0, task.totalAmount)),
                                   task.taskState, task.updateQueueSize, task.verifiedQueueSize, task.currentObjectUUID,
                                   task.currentObject, task.currentTargetServer, task.currentProgress);
        answer(409, TaskPositionsText(positions));
        return outcome;
    }
    case eCommandGetTaskAdvancedInfo: {
        const auto task = FindTask(number);
        if (task == m_tasks.end()) {
            outcome.note = "no task " + std::to_string(number);
            answer(412, TaskAdvancedInfoText(STaskAdvancedInfo(number, {}, CUUID(), L"", L"", 0)));
        } else {
            const auto stats = m_destinations.find(task->threadId);
            answer(412, TaskAdvancedInfoText(STaskAdvancedInfo(
                            task->threadId,
                            stats == m_destinations.end() ? std::vector<SDestinationServerStats>() : stats->second,
                            task->taskUUID, task->name, task->owner, task->currentProgress)));
        }
        return outcome;
    }
    case eCommand413:
        answer(413, StatisticsGeneralText(GeneralLocked()));
        return outcome;
    case eCommand414:
        answer(414, StatisticsMemoryText(PropertiesLocked().statistics.health.memory));
        return outcome;
    case eCommand415:
        answer(415, StatisticsDiskSpaceText(PropertiesLocked().statistics.health.diskSpace));
        return outcome;
    case eCommand416:
        answer(416, StatisticsHealthText(PropertiesLocked().statistics.health));
        return outcome;
    case eCommand417:
        answer(417, StatisticsText(PropertiesLocked().statistics));
        return outcome;
    case eCommand418:
        answer(418, ConfigurationText(m_config));
        return outcome;
    case eCommand419:
    case eCommandGetProperties:
        answer(419, PropertiesText(PropertiesLocked()));
        return outcome;
    case eCommand700:
        answer(701, ConfigurationText(m_config));
        return outcome;
    case eCommand702:
    case eCommand704:
    case eCommand706:
    case eCommand708:
        result(code + 1, 0);
        return outcome;
    case eCommand710:
        answer(711, ServersText(m_servers));
        return outcome;
    default:
        outcome.note = "unknown command";
        return outcome;
    }
}

} // namespace kez::qzagent
