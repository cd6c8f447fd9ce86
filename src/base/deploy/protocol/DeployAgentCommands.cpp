#include "base/deploy/protocol/DeployAgentCommands.h"

#include "base/deploy/protocol/DeployAgentCodec.h"

#include "base/platform/dbcommon/UUID.h"
#include "base/utilities/TextConversion.h"

namespace {

std::string Command(std::uint32_t code, std::uint32_t value, std::uint8_t flag)
{
    return ComposeDeployAgentCommand(code, {UnsignedField(value), FlagField(flag)});
}

std::string Command(std::uint32_t code, std::uint8_t flag)
{
    return ComposeDeployAgentCommand(code, {FlagField(flag)});
}

// A record sent as one quoted field before the flag.
std::string RecordCommand(std::uint32_t code, const std::wstring& record, std::uint8_t flag)
{
    return ComposeDeployAgentCommand(code, {QuotedTextField(record), FlagField(flag)});
}

// A server entry written by toText as the record; empty when it cannot be written.
template <class Server>
std::string ServerCommand(std::uint32_t code, const Server& server, bool (*toText)(const Server&, std::wstring&),
                          std::uint8_t flag)
{
    std::wstring record;
    if (!toText(server, record))
        return {};
    return RecordCommand(code, record, flag);
}

// A raw text before the flag; empty for an empty text.
std::string RawTextCommand(std::uint32_t code, const std::wstring& text, std::uint8_t flag)
{
    if (text.empty())
        return {};
    return ComposeDeployAgentCommand(code, {text, FlagField(flag)});
}

} // namespace

std::wstring UnsignedField(std::uint32_t value)
{
    return std::to_wstring(value);
}

std::wstring FlagField(std::uint8_t flag)
{
    return std::to_wstring(static_cast<unsigned>(flag));
}

std::wstring QuotedTextField(const std::wstring& text)
{
    return kez::deploy::EncodeField(text);
}

std::wstring UUIDField(const CUUID& uuid)
{
    return kez::utils::ToWide(uuid.ToString(CUUID::uuidFmt));
}

std::string ComposeDeployAgentCommand(std::uint32_t code, const std::vector<std::wstring>& fields)
{
    std::wstring joined;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].find(L'\0') != std::wstring::npos)
            return {};
        if (i > 0)
            joined += L',';
        joined += fields[i];
    }
    std::wstring command = std::to_wstring(code);
    if (!joined.empty()) {
        command += L' ';
        command += joined;
    }
    return kez::deploy::ConvertTextToWire(command);
}

std::string BuildCommandSetPortTCP(std::uint32_t port, std::uint8_t flag)
{
    return Command(eCommandSetPortTCP, port, flag);
}

std::string BuildCommandSetPortUDP(std::uint32_t port, std::uint8_t flag)
{
    return Command(eCommandSetPortUDP, port, flag);
}

std::string BuildCommandSetEventLogLevel(std::uint32_t level, std::uint8_t flag)
{
    return Command(eCommandSetEventLogLevel, level, flag);
}

std::string BuildCommandSetJournalLogLevel(std::uint32_t level, std::uint8_t flag)
{
    return Command(eCommandSetJournalLogLevel, level, flag);
}

std::string BuildCommandSetTimeoutInMsForFailover(std::uint32_t timeoutInMs, std::uint8_t flag)
{
    return Command(eCommandSetTimeoutInMsForFailover, timeoutInMs, flag);
}

std::string BuildCommandAddScheduleServer(const SDeployAgentServer& server, std::uint8_t flag)
{
    return ServerCommand(eCommandAddScheduleServer, server, &kez::deploy::DeployAgentServerToText, flag);
}

std::string BuildCommandSetReceiveEvents(std::uint8_t receive, std::uint8_t flag)
{
    return ComposeDeployAgentCommand(eCommandSetReceiveEvents, {FlagField(receive), FlagField(flag)});
}

std::string BuildCommandPauseTask(std::uint32_t threadId, std::uint8_t flag)
{
    return Command(eCommandPauseTask, threadId, flag);
}

std::string BuildCommandContinueTask(std::uint32_t threadId, std::uint8_t flag)
{
    return Command(eCommandContinueTask, threadId, flag);
}

std::string BuildCommandStopTask(std::uint32_t threadId, std::uint8_t flag)
{
    return Command(eCommandStopTask, threadId, flag);
}

std::string BuildCommandPauseService(std::uint8_t flag)
{
    return Command(eCommandPauseService, flag);
}

std::string BuildCommandContinueService(std::uint8_t flag)
{
    return Command(eCommandContinueService, flag);
}

std::string BuildCommandStopService(std::uint8_t flag)
{
    return Command(eCommandStopService, flag);
}

std::string BuildCommand214(std::uint8_t flag, const std::wstring& text)
{
    return ComposeDeployAgentCommand(eCommand214, {FlagField(flag), text});
}

std::string BuildCommandSetLoggingServer(const SDeployAgentServer& server, std::uint8_t flag)
{
    return ServerCommand(eCommandSetLoggingServer, server, &kez::deploy::DeployAgentServerToText, flag);
}

std::string BuildCommandSetDataDirectory(const std::wstring& folder, std::uint8_t flag)
{
    return RawTextCommand(eCommandSetDataDirectory, folder, flag);
}

std::string BuildCommand217(const std::wstring& text, std::uint8_t flag)
{
    return RawTextCommand(eCommand217, text, flag);
}

std::string BuildCommandSetNoOfReconnectTries(std::uint32_t tries, std::uint8_t flag)
{
    return Command(eCommandSetNoOfReconnectTries, tries, flag);
}

std::string BuildCommandSetSleepInMsBetweenReconnectTries(std::uint32_t sleepInMs, std::uint8_t flag)
{
    return Command(eCommandSetSleepInMsBetweenReconnectTries, sleepInMs, flag);
}

std::string BuildCommandSetLogSameLogLevelBufferAmount(std::uint32_t amount, std::uint8_t flag)
{
    return Command(eCommandSetLogSameLogLevelBufferAmount, amount, flag);
}

std::string BuildCommandSetLogCheckInterval(std::uint32_t interval, std::uint8_t flag)
{
    return Command(eCommandSetLogCheckInterval, interval, flag);
}

std::string BuildCommandSetDeletionWarningPercent(std::uint16_t percent, std::uint8_t flag)
{
    return Command(eCommandSetDeletionWarningPercent, percent, flag);
}

std::string BuildCommandSetDeletionWarningMaxFiles(std::uint32_t maxFiles, std::uint8_t flag)
{
    return Command(eCommandSetDeletionWarningMaxFiles, maxFiles, flag);
}

std::string BuildCommandRestartTaskByThreadID(std::uint32_t threadId, std::uint8_t flag)
{
    return Command(eCommandRestartTaskByThreadID, threadId, flag);
}

std::string BuildCommandRestartTaskByTaskID(const CUUID& taskId, std::uint8_t flag)
{
    return ComposeDeployAgentCommand(eCommandRestartTaskByTaskID, {UUIDField(taskId), FlagField(flag)});
}

std::string BuildCommandRemoveScheduleServer(const SDeployAgentServerEx& server, std::uint8_t flag)
{
    return ServerCommand(eCommandRemoveScheduleServer, server, &kez::deploy::DeployAgentServerExToText, flag);
}

std::string BuildCommandHAConnect(const SHAPartner& partner, std::uint8_t flag)
{
    const std::wstring record = QuotedTextField(partner.name) + L"," + UnsignedField(partner.tcpPort) + L"," +
                                QuotedTextField(partner.ipAddress);
    return RecordCommand(eCommandHAConnect, record, flag);
}

std::string BuildCommandHADisconnect(std::uint8_t flag)
{
    return Command(eCommandHADisconnect, flag);
}

std::string BuildCommandSetOriginalDDCBehaviour(std::uint8_t original, std::uint8_t flag)
{
    return Command(eCommandSetOriginalDDCBehaviour, original, flag);
}

std::string BuildCommandSetGlobalTimeoutInMs(std::uint32_t timeoutInMs, std::uint8_t flag)
{
    return Command(eCommandSetGlobalTimeoutInMs, timeoutInMs, flag);
}

std::string BuildCommandSetOpenServerTimeoutInMs(std::uint32_t timeoutInMs, std::uint8_t flag)
{
    return Command(eCommandSetOpenServerTimeoutInMs, timeoutInMs, flag);
}

std::string BuildCommandSetOverwriteFilesIfNewer(std::uint8_t overwrite, std::uint8_t flag)
{
    return Command(eCommandSetOverwriteFilesIfNewer, overwrite, flag);
}

std::string BuildCommandSetBufferMultiplier(std::uint32_t multiplier, std::uint8_t flag)
{
    return Command(eCommandSetBufferMultiplier, multiplier, flag);
}

std::string BuildCommandWithoutFields(ETCPCommandsToDeployAgent code)
{
    return ComposeDeployAgentCommand(code, {});
}

std::string BuildCommandGetRunningTasks()
{
    return BuildCommandWithoutFields(eCommandGetRunningTasks);
}

std::string BuildCommandGetAllRunningTasksCurrentPosition()
{
    return BuildCommandWithoutFields(eCommandGetAllRunningTasksCurrentPosition);
}

std::string BuildCommandGetProperties()
{
    return BuildCommandWithoutFields(eCommandGetProperties);
}

std::string BuildCommandGetTaskAdvancedInfo(std::uint32_t threadId)
{
    return ComposeDeployAgentCommand(eCommandGetTaskAdvancedInfo, {UnsignedField(threadId)});
}

std::string BuildCommand407(std::uint32_t number)
{
    return ComposeDeployAgentCommand(eCommand407, {UnsignedField(number)});
}

std::string BuildCommand408(std::uint32_t number)
{
    return ComposeDeployAgentCommand(eCommand408, {UnsignedField(number)});
}

std::string BuildCommand700(std::uint8_t flag)
{
    return Command(eCommand700, flag);
}

std::string BuildCommand702(const SHAPartnerEx& partner, std::uint8_t flag)
{
    const std::wstring record = QuotedTextField(partner.name) + L"," + UnsignedField(partner.addedValue) + L"," +
                                UnsignedField(partner.tcpPort) + L"," + QuotedTextField(partner.ipAddress);
    return RecordCommand(eCommand702, record, flag);
}

std::string BuildCommand704(std::uint32_t number, std::uint8_t flag)
{
    return Command(eCommand704, number, flag);
}

std::string BuildCommand706(std::uint32_t number, std::uint8_t flag)
{
    return Command(eCommand706, number, flag);
}

std::string BuildCommand708(std::uint8_t flag)
{
    return Command(eCommand708, flag);
}

std::string BuildCommand710(std::uint8_t flag)
{
    return Command(eCommand710, flag);
}
