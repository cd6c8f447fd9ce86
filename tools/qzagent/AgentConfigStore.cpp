#include "AgentConfigStore.h"

#include "base/deploy/config/VDeployAgentConfigFile.h"
#include "base/deploy/protocol/DeployAgentCodec.h"
#include "base/utilities/TextConversion.h"

#include <sys/stat.h>

#include <limits>

namespace kez::qzagent {

namespace {

using F = CVDeployAgentConfigFile;
using kez::utils::ToUtf8;

std::string ServerText(const SDeployAgentServer& server)
{
    std::wstring text;
    return kez::deploy::DeployAgentServerToText(server, text) ? ToUtf8(text) : std::string();
}

std::string ServersText(const std::vector<SDeployAgentServer>& servers)
{
    std::wstring text;
    return kez::deploy::DeployAgentServersToText(servers, text) ? ToUtf8(text) : std::string();
}

} // namespace

CAgentConfigStore::CAgentConfigStore(std::wstring path, std::wstring folder)
    : m_path(std::move(path)), m_folder(std::move(folder))
{
}

int CAgentConfigStore::Read(SAgentConfigFileContent& content)
{
    std::lock_guard lock(m_mutex);
    F file(m_path);
    const int result = file.Read();
    if (result != CTokenFileUtility::eReadOk)
        return result;
    SAgentConfigFileContent read;
    file.FillConfiguration(read.config, read.servers, m_folder);
    content = std::move(read);
    m_knownServers = file.GetTokenText(F::eTokenKnownServers);
    m_replicationMapping = file.GetTokenText(F::eTokenMainReplicationMapping);
    return result;
}

int CAgentConfigStore::Write(const SAgentConfigFileContent& content, std::string& problem)
{
    std::lock_guard lock(m_mutex);
    const SDeployAgentConfiguration& config = content.config;
    F file(m_path);
    struct SToken
    {
        int id;
        std::string text;
    };
    // The file holds signed 32-bit numbers; a larger one empties the text, which is refused.
    const auto number = [](std::uint32_t value) {
        return value > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ? std::string()
                                                                                            : std::to_string(value);
    };
    const auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
    const SToken tokens[] = {
        {F::eTokenPortUDP, number(config.portUDP)},
        {F::eTokenPortTCP, number(config.portTCP)},
        {F::eTokenEventLogLevel, number(config.eventLogLevel)},
        {F::eTokenJournalLogLevel, number(config.journalLogLevel)},
        {F::eTokenServersToListen, ServersText(content.servers)},
        {F::eTokenLoggingServer,
         config.loggingServer.namingServiceHost.empty() ? std::string() : ServerText(config.loggingServer)},
        {F::eTokenSameLogLevelBufferAmount, number(config.sameLogLevelBufferAmount)},
        {F::eTokenLogCheckInterval, number(config.logCheckInterval)},
        {F::eTokenNoOfReconnectTries, number(config.noOfReconnectTries)},
        {F::eTokenSleepInMsBetweenReconnectTries, number(config.sleepInMsBetweenReconnectTries)},
        {F::eTokenTimeoutInMsForFailover, number(config.timeoutInMsForFailover)},
        {F::eTokenDataDirectory, ToUtf8(config.dataDirectory)},
        {F::eTokenDeletionWarningPercent, number(static_cast<std::uint32_t>(config.deletionWarningPercent))},
        {F::eTokenDeletionWarningMaxFiles, number(config.deletionWarningMaxFiles)},
        {F::eTokenKnownServers, m_knownServers},
        {F::eTokenMainReplicationMapping, m_replicationMapping},
        {F::eTokenHAPortTCP, number(config.haPortTCP)},
        {F::eTokenHAPartner, ToUtf8(config.haPartner)},
        {F::eTokenHAPartnerIP, ToUtf8(config.haPartnerIP)},
        {F::eTokenHAModeCurrent, number(config.haModeCurrent)},
        {F::eTokenHAModeOriginal, number(config.haModeOriginal)},
        {F::eTokenOverwriteFilesIfNewer, flag(config.overwriteFilesIfNewer)},
        {F::eTokenOverwriteCreationDate, flag(config.overwriteCreationDate)},
        {F::eTokenOverwriteModificationDate, flag(config.overwriteModificationDate)},
        {F::eTokenOriginalDDCBehaviour, flag(config.originalDDCBehaviour)},
        {F::eTokenDefaultGlobalTimeoutInMs, number(config.defaultGlobalTimeoutInMs)},
        {F::eTokenDefaultOpenServerTimeoutInMs, number(config.defaultOpenServerTimeoutInMs)},
        {F::eTokenBufferMultiplier, number(config.bufferMultiplier)},
    };
    for (const SToken& token : tokens) {
        // A value the file cannot hold (a number beyond 31 bits, a text with '=' or a line
        // break) would make the next read fail: nothing is written.
        if (!file.SetTokenText(token.id, token.text)) {
            problem = "a value the file cannot hold (token " + std::to_string(token.id) + ")";
            return CTokenFileUtility::eWriteInvalidValue;
        }
    }
    const int result = file.Write();
    if (result != CTokenFileUtility::eWriteOk) {
        problem = "writing failed";
        return result;
    }
    if (::chmod(ToUtf8(m_path).c_str(), kWrittenConfigMode) != 0) {
        problem = "the written file's mode cannot be set";
        return CTokenFileUtility::eWriteFailed;
    }
    return result;
}

} // namespace kez::qzagent
