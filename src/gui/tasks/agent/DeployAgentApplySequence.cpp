#include "gui/tasks/agent/DeployAgentApplySequence.h"

#include "base/deploy/protocol/DeployAgentCommands.h"
#include "base/deploy/protocol/DeployAgentResults.h"

#include <array>

namespace {

using CPage = CPropPageDeployAgentConfigure;
using EMod = CPage::EModifications;
using CThread = CThreadDeployAgentTCPCommunication;

constexpr std::uint8_t kFlag = 1;

// Every kind that is a setting of the configuration page, in the order they are queued.
constexpr std::array<EMod, 16> kSettingOrder = {
    CPage::eModEventLogLevel,
    CPage::eModJournalLogLevel,
    CPage::eModLoggingServer,
    CPage::eModDataDirectory,
    CPage::eModNoOfReconnectTries,
    CPage::eModSleepInMsBetweenReconnectTries,
    CPage::eModTimeoutInMsForFailover,
    CPage::eModDefaultGlobalTimeoutInMs,
    CPage::eModDefaultOpenServerTimeoutInMs,
    CPage::eModDeletionWarningPercent,
    CPage::eModDeletionWarningMaxFiles,
    CPage::eModOriginalDDCBehaviour,
    CPage::eModOverwriteFilesIfNewer,
    CPage::eModBufferMultiplier,
    CPage::eModPortTCP,
    CPage::eModPortUDP,
};

// The page keeps time-outs in seconds; the agent takes milliseconds.
std::uint32_t Milliseconds(std::uint32_t seconds)
{
    return seconds * 1000u;
}

// The answer's value when it is of the result type its code stands for.
template <class E> bool ResultOf(const CThread::SAnswerBase& answer, int& value)
{
    const auto* typed = dynamic_cast<const CThread::SAnswer<E>*>(&answer);
    if (typed == nullptr)
        return false;
    value = static_cast<int>(typed->m_value);
    return true;
}

struct SSetterResult
{
    int code;
    EMod kind;
    const wchar_t* failure;
};

constexpr SSetterResult kSetterResults[] = {
    {eAgentSetPortTCPResult, CPage::eModPortTCP, L"Failed to set 'TCP port'"},
    {eAgentSetPortUDPResult, CPage::eModPortUDP, L"Failed to set 'UDP port'"},
    {eAgentSetEventLogLevelResult, CPage::eModEventLogLevel, L"Failed to set 'EventLogLevel'"},
    {eAgentSetJournalLogLevelResult, CPage::eModJournalLogLevel, L"Failed to set 'JournalLogLevel'"},
    {eAgentSetTimeoutInMsForFailoverResult, CPage::eModTimeoutInMsForFailover,
     L"Failed to set 'TimeoutInMsForFailover'"},
    {eAgentSetLoggingServerResult, CPage::eModLoggingServer, L"Failed to set 'Log-Server'"},
    {eAgentSetDataDirectoryResult, CPage::eModDataDirectory, L"Failed to set 'DataDirectory'"},
    {eAgentSetNoOfReconnectTriesResult, CPage::eModNoOfReconnectTries, L"Failed to set 'NoOfReconnectTries'"},
    {eAgentSetSleepInMsBetweenReconnectTriesResult, CPage::eModSleepInMsBetweenReconnectTries,
     L"Failed to set 'SleepInMsBetweenReconnectTries'"},
    {eAgentSetDeletionWarningPercentResult, CPage::eModDeletionWarningPercent,
     L"Failed to set 'EmergencyPausingPercentage'"},
    {eAgentSetDeletionWarningMaxFilesResult, CPage::eModDeletionWarningMaxFiles,
     L"Failed to set 'EmergencyPausingNumber'"},
    {eAgentSetOriginalDDCBehaviourResult, CPage::eModOriginalDDCBehaviour,
     L"Failed to set 'Use original DDC behavior'\nbecause "},
    {eAgentSetGlobalTimeoutInMsResult, CPage::eModDefaultGlobalTimeoutInMs,
     L"Failed to set timout for server communication"},
    {eAgentSetOpenServerTimeoutInMsResult, CPage::eModDefaultOpenServerTimeoutInMs,
     L"Failed to set timeout for establishing a server connection"},
    {eAgentSetOverwriteFilesIfNewerResult, CPage::eModOverwriteFilesIfNewer,
     L"Failed to set 'Overwrite files if newer'\nbecause "},
    {eAgentSetBufferMultiplierResult, CPage::eModBufferMultiplier, L"Failed to set transfer-buffer-size"},
};

// The value of a code's answer, by its result type; false for an answer of another type.
bool SetterResultOf(int code, const CThread::SAnswerBase& answer, int& value)
{
    switch (code) {
    case eAgentSetPortTCPResult:
        return ResultOf<ESetPortTCPError>(answer, value);
    case eAgentSetPortUDPResult:
        return ResultOf<ESetPortUDPError>(answer, value);
    case eAgentSetEventLogLevelResult:
        return ResultOf<ESetEventLogLevelError>(answer, value);
    case eAgentSetJournalLogLevelResult:
        return ResultOf<ESetJournalLogLevelError>(answer, value);
    case eAgentSetTimeoutInMsForFailoverResult:
        return ResultOf<ESetTimeoutInMsForFailoverError>(answer, value);
    case eAgentSetLoggingServerResult:
        return ResultOf<ESetLoggingServerError>(answer, value);
    case eAgentSetDataDirectoryResult:
        return ResultOf<ESetDataDirectoryError>(answer, value);
    case eAgentSetNoOfReconnectTriesResult:
        return ResultOf<ESetNoOfReconnectTriesError>(answer, value);
    case eAgentSetSleepInMsBetweenReconnectTriesResult:
        return ResultOf<ESetSleepInMsBetweenReconnectTriesError>(answer, value);
    case eAgentSetDeletionWarningPercentResult:
        return ResultOf<ESetDeletionWarningPercentError>(answer, value);
    case eAgentSetDeletionWarningMaxFilesResult:
        return ResultOf<ESetDeletionWarningMaxFilesError>(answer, value);
    case eAgentSetOriginalDDCBehaviourResult:
        return ResultOf<ESetOriginalDDCBehaviourError>(answer, value);
    case eAgentSetGlobalTimeoutInMsResult:
        return ResultOf<ESetGlobalTimeoutInMsError>(answer, value);
    case eAgentSetOpenServerTimeoutInMsResult:
        return ResultOf<ESetOpenServerTimeoutInMsError>(answer, value);
    case eAgentSetOverwriteFilesIfNewerResult:
        return ResultOf<ESetOverwriteFilesIfNewerError>(answer, value);
    case eAgentSetBufferMultiplierResult:
        return ResultOf<ESetBufferMultiplierError>(answer, value);
    default:
        return false;
    }
}

const wchar_t* CopyBehaviourReason(int value)
{
    switch (value) {
    case 1:
        return L"there is currently at least one deploy task running on the deploy agent.";
    case 2:
        return L"an unknown error occurred on the deploy agent side.";
    default:
        return L"an undefined error occurred on the deploy agent side.";
    }
}

std::wstring HAConnectFailure(int value)
{
    static constexpr const wchar_t* kReasons[] = {
        nullptr,
        L"because this agent is already configured with one.",
        L"because invalid configuration was provided.",
        L"because the communication port could not be configured.",
        L"because the partner could not be connected to for configuring.",
        L"because the partner could not be restarted.",
        L"because of an unknown reason.",
    };
    const wchar_t* reason = value >= 1 && value <= 6 ? kReasons[value] : L"because of an unclear reason.";
    return std::wstring(L"Failed to configure the high availibility partnership\n") + reason;
}

std::wstring HADisconnectFailure(int value)
{
    static constexpr const wchar_t* kReasons[] = {
        nullptr,
        L"because the partner was not connected.",
        L"because the partner could not be connected for configuring the disconnection.",
        L"because the partner could not be restarted.",
        L"because of an unknown reason.",
    };
    const wchar_t* reason = value >= 1 && value <= 4 ? kReasons[value] : L"because of an unclear reason.";
    return std::wstring(L"Failed to dissolve the high availibility partnership\n") + reason;
}

constexpr wchar_t kReopenAdvice[] =
    L"\nIt is recommended, that you now do close the properties of this deploy agent and to reopen it again\n"
    L"in about 2 minutes to see the actual Kez Quozens in use.";

} // namespace

int CDeployAgentApplySequence::AnswerCodeOf(EModifications kind)
{
    switch (kind) {
    case CPage::eModEventLogLevel:
        return eAgentSetEventLogLevelResult;
    case CPage::eModJournalLogLevel:
        return eAgentSetJournalLogLevelResult;
    case CPage::eModLoggingServer:
        return eAgentSetLoggingServerResult;
    case CPage::eModDataDirectory:
        return eAgentSetDataDirectoryResult;
    case CPage::eModDefaultOpenServerTimeoutInMs:
        return eAgentSetOpenServerTimeoutInMsResult;
    case CPage::eModDefaultGlobalTimeoutInMs:
        return eAgentSetGlobalTimeoutInMsResult;
    case CPage::eModTimeoutInMsForFailover:
        return eAgentSetTimeoutInMsForFailoverResult;
    case CPage::eModNoOfReconnectTries:
        return eAgentSetNoOfReconnectTriesResult;
    case CPage::eModSleepInMsBetweenReconnectTries:
        return eAgentSetSleepInMsBetweenReconnectTriesResult;
    case CPage::eModDeletionWarningPercent:
        return eAgentSetDeletionWarningPercentResult;
    case CPage::eModDeletionWarningMaxFiles:
        return eAgentSetDeletionWarningMaxFilesResult;
    case CPage::eModOriginalDDCBehaviour:
        return eAgentSetOriginalDDCBehaviourResult;
    case CPage::eModOverwriteFilesIfNewer:
        return eAgentSetOverwriteFilesIfNewerResult;
    case CPage::eModPortTCP:
        return eAgentSetPortTCPResult;
    case CPage::eModPortUDP:
        return eAgentSetPortUDPResult;
    case CPage::eModHAConfigure:
        return eAgentHAConnectResult;
    case CPage::eModHADissolve:
        return eAgentHADisconnectResult;
    case CPage::eModAddScheduleServer:
        return eAgentAddScheduleServerResult;
    case CPage::eModRemoveScheduleServer:
        return eAgentRemoveScheduleServerResult;
    case CPage::eModBufferMultiplier:
        return eAgentSetBufferMultiplierResult;
    default:
        return 0;
    }
}

std::wstring CDeployAgentApplySequence::NameOf(EModifications kind)
{
    switch (kind) {
    case CPage::eModEventLogLevel:
        return L"EventLogLevel";
    case CPage::eModJournalLogLevel:
        return L"JournalLogLevel";
    case CPage::eModLoggingServer:
        return L"Log-Server";
    case CPage::eModDataDirectory:
        return L"DataDirectory";
    case CPage::eModDefaultOpenServerTimeoutInMs:
        return L"timeout for establishing a server connection";
    case CPage::eModDefaultGlobalTimeoutInMs:
        return L"timeout for server communication";
    case CPage::eModTimeoutInMsForFailover:
        return L"TimeoutInMsForFailover";
    case CPage::eModNoOfReconnectTries:
        return L"NoOfReconnectTries";
    case CPage::eModSleepInMsBetweenReconnectTries:
        return L"SleepInMsBetweenReconnectTries";
    case CPage::eModDeletionWarningPercent:
        return L"EmergencyPausingPercentage";
    case CPage::eModDeletionWarningMaxFiles:
        return L"EmergencyPausingNumber";
    case CPage::eModOriginalDDCBehaviour:
        return L"Use original DDC behavior";
    case CPage::eModOverwriteFilesIfNewer:
        return L"Overwrite files if newer";
    case CPage::eModPortTCP:
        return L"TCP port";
    case CPage::eModPortUDP:
        return L"UDP port";
    case CPage::eModHAConfigure:
        return L"high availibility partnership configured";
    case CPage::eModHADissolve:
        return L"high availibility partnership dissolved";
    case CPage::eModAddScheduleServer:
        return L"Kez Quozen added";
    case CPage::eModRemoveScheduleServer:
        return L"Kez Quozen removed";
    case CPage::eModBufferMultiplier:
        return L"transfer-buffer-size";
    default:
        return {};
    }
}

std::wstring CDeployAgentApplySequence::AppliedReport(const std::vector<EModifications>& applied)
{
    if (applied.empty())
        return {};
    std::wstring report = L"\n\nApplied before: ";
    for (std::size_t i = 0; i < applied.size(); ++i)
        report += (i == 0 ? L"'" : L", '") + NameOf(applied[i]) + L"'";
    return report + L".";
}

void CDeployAgentApplySequence::QueueModifications()
{
    CPage::ModificationQueue& queue = m_host.GetModificationQueue();
    queue.Clear();
    for (const EMod kind : kSettingOrder) {
        if (m_host.IsModificationPending(kind))
            queue.Append(kind);
    }
    if (m_host.HasHAPage()) {
        const std::uint32_t edited = m_host.GetEditedHAMode();
        const std::uint32_t loaded = m_host.GetLoadedHAMode();
        if (edited == 1 && loaded != 1)
            queue.Append(CPage::eModHAConfigure);
        else if (edited == 0 && loaded != 0)
            queue.Append(CPage::eModHADissolve);
    }
    if (m_host.GetPendingScheduleServerToAdd() != nullptr)
        queue.Append(CPage::eModAddScheduleServer);
    if (m_host.GetPendingScheduleServerToRemove() != nullptr)
        queue.Append(CPage::eModRemoveScheduleServer);
}

std::string CDeployAgentApplySequence::BuildCommand(EModifications kind)
{
    const SDeployAgentConfiguration& edited = m_host.GetEditedConfiguration();
    switch (kind) {
    case CPage::eModEventLogLevel:
        return BuildCommandSetEventLogLevel(edited.eventLogLevel, kFlag);
    case CPage::eModJournalLogLevel:
        return BuildCommandSetJournalLogLevel(edited.journalLogLevel, kFlag);
    case CPage::eModLoggingServer:
        return BuildCommandSetLoggingServer(edited.loggingServer, kFlag);
    case CPage::eModDataDirectory:
        return BuildCommandSetDataDirectory(edited.dataDirectory, kFlag);
    case CPage::eModDefaultOpenServerTimeoutInMs:
        return BuildCommandSetOpenServerTimeoutInMs(Milliseconds(edited.defaultOpenServerTimeoutInMs), kFlag);
    case CPage::eModDefaultGlobalTimeoutInMs:
        return BuildCommandSetGlobalTimeoutInMs(Milliseconds(edited.defaultGlobalTimeoutInMs), kFlag);
    case CPage::eModTimeoutInMsForFailover:
        return BuildCommandSetTimeoutInMsForFailover(Milliseconds(edited.timeoutInMsForFailover), kFlag);
    case CPage::eModNoOfReconnectTries:
        return BuildCommandSetNoOfReconnectTries(edited.noOfReconnectTries, kFlag);
    case CPage::eModSleepInMsBetweenReconnectTries:
        return BuildCommandSetSleepInMsBetweenReconnectTries(Milliseconds(edited.sleepInMsBetweenReconnectTries),
                                                             kFlag);
    case CPage::eModDeletionWarningPercent:
        return BuildCommandSetDeletionWarningPercent(static_cast<std::uint16_t>(edited.deletionWarningPercent), kFlag);
    case CPage::eModDeletionWarningMaxFiles:
        return BuildCommandSetDeletionWarningMaxFiles(edited.deletionWarningMaxFiles, kFlag);
    case CPage::eModOriginalDDCBehaviour:
        return BuildCommandSetOriginalDDCBehaviour(edited.originalDDCBehaviour ? 1 : 0, kFlag);
    case CPage::eModOverwriteFilesIfNewer:
        return BuildCommandSetOverwriteFilesIfNewer(edited.overwriteFilesIfNewer ? 1 : 0, kFlag);
    case CPage::eModPortTCP:
        return BuildCommandSetPortTCP(edited.portTCP, kFlag);
    case CPage::eModPortUDP:
        return BuildCommandSetPortUDP(edited.portUDP, kFlag);
    case CPage::eModHAConfigure: {
        SHAPartner partner;
        return m_host.GetHAPartner(partner) ? BuildCommandHAConnect(partner, kFlag) : std::string();
    }
    case CPage::eModHADissolve:
        return BuildCommandHADisconnect(kFlag);
    case CPage::eModAddScheduleServer: {
        const SDeployAgentServer* server = m_host.GetPendingScheduleServerToAdd();
        return server != nullptr ? BuildCommandAddScheduleServer(*server, kFlag) : std::string();
    }
    case CPage::eModRemoveScheduleServer: {
        const SDeployAgentServer* server = m_host.GetPendingScheduleServerToRemove();
        if (server == nullptr)
            return {};
        const SDeployAgentServerEx entry{server->serverName, server->namingServiceHost, server->tcpPort, server->status,
                                         m_host.IsForcedRemoveOfScheduleServer()};
        return BuildCommandRemoveScheduleServer(entry, kFlag);
    }
    case CPage::eModBufferMultiplier:
        return BuildCommandSetBufferMultiplier(edited.bufferMultiplier, kFlag);
    default:
        return {};
    }
}

void CDeployAgentApplySequence::Fail(const std::wstring& message)
{
    m_host.ShowMessage(message + AppliedReport(m_applied));
}

std::wstring CDeployAgentApplySequence::PendingServerName(bool removal) const
{
    const SDeployAgentServer* server =
        removal ? m_host.GetPendingScheduleServerToRemove() : m_host.GetPendingScheduleServerToAdd();
    return server != nullptr ? m_host.GetServerDisplayName(*server) : std::wstring(L"???");
}

void CDeployAgentApplySequence::ResumeAwaiting(std::uint32_t answerCode)
{
    m_awaited = CPage::eModNone;
    for (std::uint32_t kind = 1; kind <= CPage::eModLast; ++kind) {
        if (AnswerCodeOf(static_cast<EMod>(kind)) == static_cast<int>(answerCode))
            m_awaited = static_cast<EMod>(kind);
    }
}

void CDeployAgentApplySequence::OnAnswer(const SAnswerBase& answer)
{
    if (answer.m_ui64UserData != 0)
        return;
    if (answer.m_uiCode == eAgentHandshakeResult) {
        int value = -1;
        m_awaited = CPage::eModNone;
        if (!ResultOf<EValidateHandshakeError>(answer, value)) {
            m_host.EndApply(false);
            return;
        }
        if (value != eValidateHandshakeOk) {
            m_host.ShowMessage(L"Failed to handshake the deploy agent");
            m_host.EndApply(false);
            return;
        }
        m_applied.clear();
        QueueModifications();
        SendNextModification(true);
        return;
    }
    // Only the awaited code: anything else ends the apply without a message.
    const bool awaited = m_awaited != CPage::eModNone && static_cast<int>(answer.m_uiCode) == AnswerCodeOf(m_awaited);
    const bool succeeded = awaited && HandleResult(answer);
    SendNextModification(succeeded);
}

bool CDeployAgentApplySequence::HandleResult(const SAnswerBase& answer)
{
    const EMod kind = m_awaited;
    m_awaited = CPage::eModNone;
    const int code = static_cast<int>(answer.m_uiCode);
    int value = -1;
    switch (code) {
    case eAgentHAConnectResult:
    case eAgentHADisconnectResult: {
        const bool connect = code == eAgentHAConnectResult;
        if (connect ? !ResultOf<EHAConnectError>(answer, value) : !ResultOf<EHADisconnectError>(answer, value))
            return false;
        if (value != 0) {
            Fail(connect ? HAConnectFailure(value) : HADisconnectFailure(value));
            return false;
        }
        m_host.OnHAModificationApplied();
        m_applied.push_back(kind);
        return true;
    }
    case eAgentAddScheduleServerResult:
        if (!ResultOf<EAddScheduleServerError>(answer, value))
            return false;
        return HandleServerAdded(value);
    case eAgentRemoveScheduleServerResult:
        if (!ResultOf<ERemoveScheduleServerError>(answer, value))
            return false;
        return HandleServerRemoved(value);
    default:
        break;
    }
    if (!SetterResultOf(code, answer, value))
        return false;
    for (const SSetterResult& setter : kSetterResults) {
        if (setter.code != code)
            continue;
        if (value != 0) {
            std::wstring message = setter.failure;
            if (code == eAgentSetOriginalDDCBehaviourResult || code == eAgentSetOverwriteFilesIfNewerResult)
                message += CopyBehaviourReason(value);
            Fail(message);
            return false;
        }
        if (code == eAgentSetPortUDPResult)
            m_host.SetChangedUDPPort(static_cast<std::uint16_t>(m_host.GetEditedConfiguration().portUDP));
        m_host.OnModificationConfirmed(setter.kind);
        m_applied.push_back(setter.kind);
        return true;
    }
    return false;
}

bool CDeployAgentApplySequence::HandleServerAdded(int value)
{
    const std::wstring name = PendingServerName(false);
    switch (value) {
    case eAddScheduleServerOk:
        break;
    case eAddScheduleServerAddedWithReservation: {
        std::wstring message = L"The Kez Quozen '" + name +
                               L"'\nwas added with reservation.\n\nNote:\nThe deploy agent may remove it again\nif "
                               L"there are no tasks running on it.";
        if (!m_host.IsCloseAfterApply())
            message += kReopenAdvice;
        m_host.ShowMessage(message);
        break;
    }
    case eAddScheduleServerAlreadyInUse:
        Fail(L"Failed to add Kez Quozen '" + name + L"'\nbecause it is already used.");
        return false;
    case eAddScheduleServerNotAllowedOnHAPartner:
        Fail(L"Failed to add Kez Quozen '" + name +
             L"'\nbecause it is not allowed to do so on a high availaility "
             L"partner.");
        return false;
    case eAddScheduleServerUnknownReason:
        Fail(L"Failed to add Kez Quozen '" + name + L"'\nbecause of an unknown reason.");
        return false;
    default:
        Fail(L"Failed to add Kez Quozen '" + name + L"'\nbecause of an unclear reason.");
        return false;
    }
    m_host.OnScheduleServerAdded();
    m_applied.push_back(CPage::eModAddScheduleServer);
    return true;
}

bool CDeployAgentApplySequence::HandleServerRemoved(int value)
{
    const std::wstring head = L"Failed to remove Kez Quozen '" + PendingServerName(true);
    if (value == eRemoveScheduleServerOk) {
        m_host.SetForcedRemoveOfScheduleServer(false);
        m_host.OnScheduleServerRemoved();
        m_applied.push_back(CPage::eModRemoveScheduleServer);
        return true;
    }
    if (value == eRemoveScheduleServerServerUnreachable) {
        const std::wstring message = head + L"'\nbecause it cannot be reached by the deploy agent at the moment\nto "
                                            L"see if tasks are running on it.";
        if (m_host.IsForcedRemoveOfScheduleServer()) {
            m_host.SetForcedRemoveOfScheduleServer(false);
            Fail(message);
        } else if (m_host.AskYesNo(message + L"\n\nIf you know that this Kez Quozen is really not in use anymore\nyou "
                                             L"can now force to remove it.\n\nDo you really want to remove this Kez "
                                             L"Quozen?")) {
            // The sheet applies again and sends the removal forced.
            m_host.SetForcedRemoveOfScheduleServer(true);
        }
        return false;
    }
    m_host.SetForcedRemoveOfScheduleServer(false);
    switch (value) {
    case eRemoveScheduleServerNotInUse: {
        std::wstring message = head +
                               L"' because it is not in use (anymore).\n\nNote:\nA deploy agent may remove a Kez "
                               L"Quozens by itself\nif there are no tasks running on it.";
        if (!m_host.IsCloseAfterApply())
            message += kReopenAdvice;
        Fail(message);
        break;
    }
    case eRemoveScheduleServerNotAllowedOnHAPartner:
        Fail(head + L"'\nbecause it is not allowed to do so on a high availaility partner.");
        break;
    case eRemoveScheduleServerTaskRunning:
        Fail(head + L"'\nbecause there is at least one task running on it.");
        break;
    case eRemoveScheduleServerUnspecifiedReason:
        Fail(head + L"'\nbecause of an unspecified reason.");
        break;
    case eRemoveScheduleServerUnknownReason:
        Fail(head + L"'\nbecause of an unknown reason.");
        break;
    default:
        Fail(head + L"'\nbecause of an unclear reason.");
        break;
    }
    return false;
}

void CDeployAgentApplySequence::OnConnectionClosed()
{
    m_awaited = CPage::eModNone;
    Fail(L"Failed to communicate with the deploy agent!\n\nReason: The connection was closed!");
    m_host.EndApply(false);
}

void CDeployAgentApplySequence::SendNextModification(bool lastSucceeded)
{
    m_awaited = CPage::eModNone;
    if (!lastSucceeded) {
        m_host.EndApply(false);
        return;
    }
    CPage::ModificationQueue& queue = m_host.GetModificationQueue();
    if (queue.IsEmpty()) {
        m_host.SetNotModified();
        m_host.EndApply(true);
        return;
    }
    const EMod kind = queue.Front();
    queue.Pop();
    const int code = AnswerCodeOf(kind);
    if (code == 0) {
        m_host.ReportFailedCheck(L"Invalid case value");
        m_host.EndApply(false);
        return;
    }
    if (!m_host.SetAnswersInterestedIn({code})) {
        m_host.ShowMessage(L"Failed to communicate with the deploy agent!\n\nReason: Failed to configure "
                           L"communication!");
        m_host.EndApply(false);
        return;
    }
    const std::string command = BuildCommand(kind);
    if (command.empty()) {
        m_host.ShowMessage(L"Failed to build valid command (" + std::to_wstring(static_cast<unsigned>(kind)) +
                           L") to send to the deploy agent!");
        m_host.EndApply(false);
        return;
    }
    m_awaited = kind;
    if (!m_host.Send(command)) {
        m_awaited = CPage::eModNone;
        m_host.ShowMessage(L"Failed to communicate with the deploy agent!\n\nReason: Send failed!");
        m_host.EndApply(false);
    }
}
