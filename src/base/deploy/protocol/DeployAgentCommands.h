#pragma once

// The commands the console sends to a deploy agent over TCP. A command is the decimal code
// and, when it has fields, one space and the fields joined by commas; it is returned as
// UTF-8 without a terminator (the transport appends the NUL). Every builder is stateless;
// an empty result means that no valid command exists for the input.

#include <cstdint>
#include <string>
#include <vector>

class CUUID;
struct SDeployAgentServer;
struct SDeployAgentServerEx;
struct SHAPartner;
struct SHAPartnerEx;

enum ETCPCommandsToDeployAgent : std::uint32_t
{
    eCommandHandshakeReply = 100,
    eCommandSetPortTCP = 200,
    eCommandSetPortUDP = 201,
    eCommandSetEventLogLevel = 202,
    eCommandSetJournalLogLevel = 203,
    eCommandSetTimeoutInMsForFailover = 204,
    eCommandAddScheduleServer = 205,
    eCommandSetReceiveEvents = 207,
    eCommandPauseTask = 208,
    eCommandContinueTask = 209,
    eCommandStopTask = 210,
    eCommandPauseService = 211,
    eCommandContinueService = 212,
    eCommandStopService = 213,
    eCommand214 = 214,
    eCommandSetLoggingServer = 215,
    eCommandSetDataDirectory = 216,
    eCommand217 = 217,
    eCommandSetNoOfReconnectTries = 218,
    eCommandSetSleepInMsBetweenReconnectTries = 219,
    eCommandSetLogSameLogLevelBufferAmount = 220,
    eCommandSetLogCheckInterval = 221,
    eCommandSetDeletionWarningPercent = 222,
    eCommandSetDeletionWarningMaxFiles = 223,
    eCommandRestartTaskByThreadID = 224,
    eCommandRestartTaskByTaskID = 225,
    eCommandRemoveScheduleServer = 226,
    eCommandHAConnect = 227,
    eCommandHADisconnect = 228,
    eCommandSetOriginalDDCBehaviour = 229,
    eCommandSetGlobalTimeoutInMs = 230,
    eCommandSetOpenServerTimeoutInMs = 231,
    eCommandSetOverwriteFilesIfNewer = 232,
    eCommandSetBufferMultiplier = 233,
    eCommand400 = 400,
    eCommand401 = 401,
    eCommand402 = 402,
    eCommand403 = 403,
    eCommand404 = 404,
    eCommand405 = 405,
    eCommandGetRunningTasks = 406,
    eCommand407 = 407,
    eCommand408 = 408,
    eCommandGetAllRunningTasksCurrentPosition = 409,
    eCommandGetTaskAdvancedInfo = 412,
    eCommand413 = 413,
    eCommand414 = 414,
    eCommand415 = 415,
    eCommand416 = 416,
    eCommand417 = 417,
    eCommand418 = 418,
    eCommand419 = 419,
    eCommandGetProperties = 420,
    eCommand700 = 700,
    eCommand702 = 702,
    eCommand704 = 704,
    eCommand706 = 706,
    eCommand708 = 708,
    eCommand710 = 710,
};

// Field forms. Each returns the field's wide text; a record's text travels as QuotedTextField.
std::wstring UnsignedField(std::uint32_t value);
std::wstring FlagField(std::uint8_t flag);
std::wstring QuotedTextField(const std::wstring& text);
// The UUID's protocol text form, unquoted.
std::wstring UUIDField(const CUUID& uuid);

// The command text: the code, and a space and the fields joined by commas when there are
// any. Empty when a field holds a NUL: the transport would end the message there and send
// the rest as a message of its own.
std::string ComposeDeployAgentCommand(std::uint32_t code, const std::vector<std::wstring>& fields);

std::string BuildCommandSetPortTCP(std::uint32_t port, std::uint8_t flag);
std::string BuildCommandSetPortUDP(std::uint32_t port, std::uint8_t flag);
// level: 1 to log additional information, else 0.
std::string BuildCommandSetEventLogLevel(std::uint32_t level, std::uint8_t flag);
std::string BuildCommandSetJournalLogLevel(std::uint32_t level, std::uint8_t flag);
std::string BuildCommandSetTimeoutInMsForFailover(std::uint32_t timeoutInMs, std::uint8_t flag);
// The server travels as one quoted record; empty when the record cannot be written (empty
// server name or naming service, status below 1).
std::string BuildCommandAddScheduleServer(const SDeployAgentServer& server, std::uint8_t flag);
std::string BuildCommandSetReceiveEvents(std::uint8_t receive, std::uint8_t flag);
std::string BuildCommandPauseTask(std::uint32_t threadId, std::uint8_t flag);
std::string BuildCommandContinueTask(std::uint32_t threadId, std::uint8_t flag);
std::string BuildCommandStopTask(std::uint32_t threadId, std::uint8_t flag);
std::string BuildCommandPauseService(std::uint8_t flag);
std::string BuildCommandContinueService(std::uint8_t flag);
std::string BuildCommandStopService(std::uint8_t flag);
// The text travels raw (unquoted, unescaped) after the flag.
std::string BuildCommand214(std::uint8_t flag, const std::wstring& text);
// The dedicated log server, as for AddScheduleServer.
std::string BuildCommandSetLoggingServer(const SDeployAgentServer& server, std::uint8_t flag);
// The folder travels raw; empty for an empty folder.
std::string BuildCommandSetDataDirectory(const std::wstring& folder, std::uint8_t flag);
// The text travels raw; empty for an empty text.
std::string BuildCommand217(const std::wstring& text, std::uint8_t flag);
std::string BuildCommandSetNoOfReconnectTries(std::uint32_t tries, std::uint8_t flag);
std::string BuildCommandSetSleepInMsBetweenReconnectTries(std::uint32_t sleepInMs, std::uint8_t flag);
std::string BuildCommandSetLogSameLogLevelBufferAmount(std::uint32_t amount, std::uint8_t flag);
std::string BuildCommandSetLogCheckInterval(std::uint32_t interval, std::uint8_t flag);
// percent: 0 to 99 of all objects, 0 when emergency pausing is off.
std::string BuildCommandSetDeletionWarningPercent(std::uint16_t percent, std::uint8_t flag);
// maxFiles: 0 to 9999999 objects, 0 when emergency pausing is off.
std::string BuildCommandSetDeletionWarningMaxFiles(std::uint32_t maxFiles, std::uint8_t flag);
std::string BuildCommandRestartTaskByThreadID(std::uint32_t threadId, std::uint8_t flag);
std::string BuildCommandRestartTaskByTaskID(const CUUID& taskId, std::uint8_t flag);
// The server with its flag as one quoted record; empty as for AddScheduleServer.
std::string BuildCommandRemoveScheduleServer(const SDeployAgentServerEx& server, std::uint8_t flag);
// The partner as one quoted record: quoted name, TCP port, quoted IP address.
std::string BuildCommandHAConnect(const SHAPartner& partner, std::uint8_t flag);
std::string BuildCommandHADisconnect(std::uint8_t flag);
std::string BuildCommandSetOriginalDDCBehaviour(std::uint8_t original, std::uint8_t flag);
std::string BuildCommandSetGlobalTimeoutInMs(std::uint32_t timeoutInMs, std::uint8_t flag);
std::string BuildCommandSetOpenServerTimeoutInMs(std::uint32_t timeoutInMs, std::uint8_t flag);
// overwrite: 0 when a newer destination file must not be overwritten, else 1.
std::string BuildCommandSetOverwriteFilesIfNewer(std::uint8_t overwrite, std::uint8_t flag);
// multiplier: 1 to 100, in units of 51200 bytes.
std::string BuildCommandSetBufferMultiplier(std::uint32_t multiplier, std::uint8_t flag);

// Queries without fields; code must be one of 400 to 405, 406, 409, 413 to 419 or 420.
std::string BuildCommandWithoutFields(ETCPCommandsToDeployAgent code);
std::string BuildCommandGetRunningTasks();
std::string BuildCommandGetAllRunningTasksCurrentPosition();
std::string BuildCommandGetProperties();
std::string BuildCommandGetTaskAdvancedInfo(std::uint32_t threadId);
std::string BuildCommand407(std::uint32_t number);
std::string BuildCommand408(std::uint32_t number);

std::string BuildCommand700(std::uint8_t flag);
// The partner as one quoted record: quoted name, added value, TCP port, quoted IP address.
std::string BuildCommand702(const SHAPartnerEx& partner, std::uint8_t flag);
std::string BuildCommand704(std::uint32_t number, std::uint8_t flag);
std::string BuildCommand706(std::uint32_t number, std::uint8_t flag);
std::string BuildCommand708(std::uint8_t flag);
std::string BuildCommand710(std::uint8_t flag);
