#include "base/deploy/config/VDeployAgentConfigFile.h"

#include "base/deploy/protocol/DeployAgentCodec.h"
#include "base/utilities/PathFunctions.h"
#include "base/utilities/StringUtilities.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/TokenFileToken.h"

#include <charconv>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <utility>

namespace {

using NumericToken = CTokenFileToken<STokenFileTokenNumeric>;
using TextToken = CTokenFileToken<STokenFileTokenStringEmptyIsValid>;

struct STokenDefinition
{
    int id;
    const char* name;
    bool numeric;
};

constexpr STokenDefinition kTokens[] = {
    {CVDeployAgentConfigFile::eTokenPortUDP, "PortUDP", true},
    {CVDeployAgentConfigFile::eTokenPortTCP, "PortTCP", true},
    {CVDeployAgentConfigFile::eTokenEventLogLevel, "EventLogLevel", true},
    {CVDeployAgentConfigFile::eTokenJournalLogLevel, "JournalLogLevel", true},
    {CVDeployAgentConfigFile::eTokenServersToListen, "ServersToListen", false},
    {CVDeployAgentConfigFile::eTokenLoggingServer, "LoggingServer", false},
    {CVDeployAgentConfigFile::eTokenSameLogLevelBufferAmount, "SameLogLevelBufferAmount", true},
    {CVDeployAgentConfigFile::eTokenLogCheckInterval, "LogCheckInterval", true},
    {CVDeployAgentConfigFile::eTokenNoOfReconnectTries, "NoOfReconnectTries", true},
    {CVDeployAgentConfigFile::eTokenSleepInMsBetweenReconnectTries, "SleepInMsBetweenReconnectTries", true},
    {CVDeployAgentConfigFile::eTokenTimeoutInMsForFailover, "TimeoutInMsForFailover", true},
    {CVDeployAgentConfigFile::eTokenDataDirectory, "DataDirectory", false},
    {CVDeployAgentConfigFile::eTokenDeletionWarningPercent, "DeletionWarningPercent", true},
    {CVDeployAgentConfigFile::eTokenDeletionWarningMaxFiles, "DeletionWarningMaxFiles", true},
    {CVDeployAgentConfigFile::eTokenKnownServers, "KnownServers", false},
    {CVDeployAgentConfigFile::eTokenMainReplicationMapping, "MainReplicationMapping", false},
    {CVDeployAgentConfigFile::eTokenHAPortTCP, "HAPortTCP", true},
    {CVDeployAgentConfigFile::eTokenHAPartner, "HAPartner", false},
    {CVDeployAgentConfigFile::eTokenHAPartnerIP, "HAPartnerIP", false},
    {CVDeployAgentConfigFile::eTokenHAModeCurrent, "HAModeCurrent", true},
    {CVDeployAgentConfigFile::eTokenHAModeOriginal, "HAModeOriginal", true},
    {CVDeployAgentConfigFile::eTokenOverwriteFilesIfNewer, "OverwriteFilesIfNewer", true},
    {CVDeployAgentConfigFile::eTokenOverwriteCreationDate, "OverwriteCreationDate", true},
    {CVDeployAgentConfigFile::eTokenOverwriteModificationDate, "OverwriteModificationDate", true},
    {CVDeployAgentConfigFile::eTokenOriginalDDCBehaviour, "OriginalDDCBehaviour", true},
    {CVDeployAgentConfigFile::eTokenDefaultGlobalTimeoutInMs, "DefaultGlobalTimeoutInMs", true},
    {CVDeployAgentConfigFile::eTokenDefaultOpenServerTimeoutInMs, "DefaultOpenServerTimeoutInMs", true},
    {CVDeployAgentConfigFile::eTokenBufferMultiplier, "BufferMultiplier", true},
};

bool ParseNumber(const std::string& text, std::uint32_t& value)
{
    if (text.empty())
        return false;
    std::uint32_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

// Splits on separator; no more than limit + 1 parts are made.
std::vector<std::string> Split(const std::string& text, char separator, std::size_t limit)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() < limit) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Plain ASCII widened as it is, anything else taken as UTF-8.
std::wstring Widen(const std::string& text)
{
    return kez::utils::FromUtf8(text);
}

// The protocol's text form of a server entry starts with its quoted name.
bool IsProtocolForm(const std::string& text)
{
    return !text.empty() && text[0] == '"';
}

std::string FieldText(const std::wstring& text)
{
    return kez::utils::ToUtf8(text);
}

} // namespace

CVDeployAgentConfigFile::CVDeployAgentConfigFile(const std::wstring& path) : CTokenFileUtility(path)
{
    DefineTokens();
}

void CVDeployAgentConfigFile::DefineTokens()
{
    // Empty until read: a token the file lacks leaves the record's value.
    for (const STokenDefinition& token : kTokens) {
        if (token.numeric)
            AddToken(token.id, std::make_unique<NumericToken>(token.name, std::string()));
        else
            AddToken(token.id, std::make_unique<TextToken>(token.name, std::string()));
    }
}

bool CVDeployAgentConfigFile::SetTokenText(int id, const std::string& text)
{
    CTokenFileTokenBase* token = FindToken(id);
    if (token == nullptr || !token->IsValidValue(text))
        return false;
    token->SetValue(text);
    return true;
}

bool CVDeployAgentConfigFile::SetTokenNumber(int id, std::uint32_t number)
{
    CTokenFileTokenBase* token = FindToken(id);
    if (token == nullptr || dynamic_cast<NumericToken*>(token) == nullptr)
        return false;
    if (number > kMaxTokenNumber) {
        token->SetValue(std::string());
        return false;
    }
    token->SetNumericValue(number);
    return true;
}

void CVDeployAgentConfigFile::GetHeader(std::string& header) const
{
    const std::string rule(kHeaderRuleLength, '*');
    header += rule + "\n\n" + rule + "\n";
}

bool CVDeployAgentConfigFile::SetFromConfiguration(const SDeployAgentConfiguration& config,
                                                   const std::vector<SDeployAgentServer>& servers)
{
    using F = CVDeployAgentConfigFile;
    bool stored = true;
    auto number = [&](int id, std::uint32_t value) { stored = SetTokenNumber(id, value) && stored; };
    auto text = [&](int id, const std::wstring& value) { stored = SetTokenText(id, FieldText(value)) && stored; };
    number(F::eTokenPortUDP, config.portUDP);
    number(F::eTokenPortTCP, config.portTCP);
    number(F::eTokenEventLogLevel, config.eventLogLevel);
    number(F::eTokenJournalLogLevel, config.journalLogLevel);
    number(F::eTokenNoOfReconnectTries, config.noOfReconnectTries);
    number(F::eTokenSleepInMsBetweenReconnectTries, config.sleepInMsBetweenReconnectTries);
    number(F::eTokenSameLogLevelBufferAmount, config.sameLogLevelBufferAmount);
    number(F::eTokenLogCheckInterval, config.logCheckInterval);
    number(F::eTokenTimeoutInMsForFailover, config.timeoutInMsForFailover);
    text(F::eTokenDataDirectory, config.dataDirectory);
    if (config.deletionWarningPercent < 0)
        stored = false;
    else
        number(F::eTokenDeletionWarningPercent, static_cast<std::uint32_t>(config.deletionWarningPercent));
    number(F::eTokenDeletionWarningMaxFiles, config.deletionWarningMaxFiles);
    if (!config.loggingServer.namingServiceHost.empty()) {
        std::wstring entry;
        if (kez::deploy::DeployAgentServerToText(config.loggingServer, entry))
            text(F::eTokenLoggingServer, entry);
    }
    if (!servers.empty()) {
        std::wstring list;
        if (!kez::deploy::DeployAgentServersToText(servers, list))
            list.clear();
        text(F::eTokenServersToListen, list);
    }
    number(F::eTokenHAPortTCP, config.haPortTCP);
    text(F::eTokenHAPartner, config.haPartner);
    text(F::eTokenHAPartnerIP, config.haPartnerIP);
    number(F::eTokenHAModeCurrent, config.haModeCurrent);
    number(F::eTokenHAModeOriginal, config.haModeOriginal);
    number(F::eTokenOverwriteFilesIfNewer, config.overwriteFilesIfNewer ? 1 : 0);
    number(F::eTokenOverwriteCreationDate, config.overwriteCreationDate ? 1 : 0);
    number(F::eTokenOverwriteModificationDate, config.overwriteModificationDate ? 1 : 0);
    number(F::eTokenOriginalDDCBehaviour, config.originalDDCBehaviour ? 1 : 0);
    number(F::eTokenDefaultGlobalTimeoutInMs, config.defaultGlobalTimeoutInMs);
    number(F::eTokenDefaultOpenServerTimeoutInMs, config.defaultOpenServerTimeoutInMs);
    number(F::eTokenBufferMultiplier, config.bufferMultiplier);
    return stored;
}

void CVDeployAgentConfigFile::ApplyConsoleReadingRules(SDeployAgentConfiguration& config)
{
    if (config.journalLogLevel > 1)
        config.journalLogLevel = 1;
    if (config.loggingServer.serverName.empty() || config.loggingServer.namingServiceHost.empty()) {
        config.journalLogLevel = 0;
        config.loggingServer = SDeployAgentServer();
    }
    if (config.haPartner.empty()) {
        config.haModeCurrent = 0;
        config.haModeOriginal = 0;
        config.haPartnerIP.clear();
    }
}

std::string CVDeployAgentConfigFile::FindPortOutOfRange() const
{
    constexpr std::pair<int, const char*> kPorts[] = {
        {eTokenPortUDP, "PortUDP"}, {eTokenPortTCP, "PortTCP"}, {eTokenHAPortTCP, "HAPortTCP"}};
    for (const auto& [id, name] : kPorts) {
        const std::string text = GetTokenText(id);
        std::uint32_t port = 0;
        if (!text.empty() && (!ParseNumber(text, port) || port > 65535))
            return std::string(name) + "=\"" + text + "\"";
    }
    return std::string();
}

void CVDeployAgentConfigFile::ResolveAgainst(const std::wstring& folder)
{
    if (m_strPath.empty() || m_strPath[0] == L'/' || m_strPath[0] == L'\\')
        return;
    m_strPath = kez::utils::CombinePath(folder, m_strPath);
}

std::string CVDeployAgentConfigFile::FormatServer(const SDeployAgentServer& server)
{
    return FieldText(server.serverName) + "," + FieldText(server.namingServiceHost) + "," +
           std::to_string(server.tcpPort) + "," + std::to_string(server.status);
}

std::string CVDeployAgentConfigFile::FormatServerList(const std::vector<SDeployAgentServer>& servers)
{
    std::string text;
    for (const SDeployAgentServer& server : servers) {
        if (!text.empty())
            text += ';';
        text += FormatServer(server);
    }
    return text;
}

bool CVDeployAgentConfigFile::ParseServer(const std::string& text, SDeployAgentServer& server)
{
    if (IsProtocolForm(text)) {
        kez::deploy::CParsedValues values;
        if (!kez::deploy::ParseFields(kez::deploy::ConvertText(text), {eParamDeployAgentServer}, values))
            return false;
        server = *kez::deploy::GetParsedValue<SDeployAgentServer>(values, 0);
        return true;
    }
    const std::vector<std::string> fields = Split(text, ',', 4);
    if (fields.size() != 4)
        return false;
    SDeployAgentServer parsed;
    std::uint32_t status = 0;
    if (!ParseNumber(fields[2], parsed.tcpPort) || !ParseNumber(fields[3], status) ||
        status > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    parsed.status = static_cast<std::int32_t>(status);
    parsed.serverName = Widen(fields[0]);
    parsed.namingServiceHost = Widen(fields[1]);
    server = std::move(parsed);
    return true;
}

std::vector<SDeployAgentServer> CVDeployAgentConfigFile::ParseServerList(const std::string& text)
{
    std::vector<SDeployAgentServer> servers;
    if (text.empty())
        return servers;
    if (IsProtocolForm(text)) {
        kez::deploy::CFieldItems items;
        kez::deploy::SplitList(kez::deploy::ConvertText(text), items);
        for (const kez::deploy::SFieldItem& item : items) {
            if (servers.size() >= kMaxListedServers)
                break;
            kez::deploy::CParsedValues values;
            if (kez::deploy::ParseFields(item.text, {eParamDeployAgentServer}, values))
                servers.push_back(*kez::deploy::GetParsedValue<SDeployAgentServer>(values, 0));
        }
        return servers;
    }
    for (const std::string& entry : Split(text, ';', kMaxListedServers * 4)) {
        if (servers.size() >= kMaxListedServers)
            break;
        SDeployAgentServer server;
        if (ParseServer(entry, server))
            servers.push_back(std::move(server));
    }
    return servers;
}

bool CVDeployAgentConfigFile::ParseWholeServerList(const std::string& text, std::vector<SDeployAgentServer>& servers)
{
    servers.clear();
    if (IsProtocolForm(text)) {
        kez::deploy::CParsedValues values;
        if (!kez::deploy::ParseFields(kez::deploy::ConvertText(text), {eParamDeployAgentServerList}, values))
            return false;
        servers = *kez::deploy::GetParsedValue<std::vector<SDeployAgentServer>>(values, 0);
        return true;
    }
    if (text.empty())
        return true;
    for (const std::string& entry : Split(text, ';', kMaxListedServers)) {
        SDeployAgentServer server;
        if (!ParseServer(entry, server)) {
            servers.clear();
            return false;
        }
        servers.push_back(std::move(server));
    }
    return true;
}

void CVDeployAgentConfigFile::FillConfiguration(SDeployAgentConfiguration& config,
                                                std::vector<SDeployAgentServer>& servers,
                                                const std::wstring& folder) const
{
    const CVDeployAgentConfigFile& file = *this;
    using F = CVDeployAgentConfigFile;
    auto number = [&file](int id, std::uint32_t& field) { ParseNumber(file.GetTokenText(id), field); };
    auto flag = [&file](int id, bool& field) {
        std::uint32_t value = 0;
        if (ParseNumber(file.GetTokenText(id), value))
            field = value != 0;
    };
    auto text = [&file](int id, std::wstring& field) {
        const std::string value = file.GetTokenText(id);
        if (!value.empty())
            field = Widen(value);
    };
    number(F::eTokenPortUDP, config.portUDP);
    number(F::eTokenPortTCP, config.portTCP);
    number(F::eTokenEventLogLevel, config.eventLogLevel);
    number(F::eTokenJournalLogLevel, config.journalLogLevel);
    number(F::eTokenSameLogLevelBufferAmount, config.sameLogLevelBufferAmount);
    number(F::eTokenLogCheckInterval, config.logCheckInterval);
    number(F::eTokenTimeoutInMsForFailover, config.timeoutInMsForFailover);
    number(F::eTokenNoOfReconnectTries, config.noOfReconnectTries);
    number(F::eTokenSleepInMsBetweenReconnectTries, config.sleepInMsBetweenReconnectTries);
    // A list of entries whose first is the logging server; one that does not read leaves the
    // record's server, and the console then turns journal logging off.
    std::vector<SDeployAgentServer> logging;
    if (F::ParseWholeServerList(file.GetTokenText(F::eTokenLoggingServer), logging) && !logging.empty())
        config.loggingServer = logging.front();
    text(F::eTokenDataDirectory, config.dataDirectory);
    if (config.dataDirectory.empty())
        config.dataDirectory = folder;
    std::uint32_t percent = 0;
    if (ParseNumber(file.GetTokenText(F::eTokenDeletionWarningPercent), percent) &&
        percent <= static_cast<std::uint32_t>(std::numeric_limits<std::int16_t>::max()))
        config.deletionWarningPercent = static_cast<std::int16_t>(percent);
    number(F::eTokenDeletionWarningMaxFiles, config.deletionWarningMaxFiles);
    number(F::eTokenHAPortTCP, config.haPortTCP);
    text(F::eTokenHAPartner, config.haPartner);
    text(F::eTokenHAPartnerIP, config.haPartnerIP);
    number(F::eTokenHAModeCurrent, config.haModeCurrent);
    number(F::eTokenHAModeOriginal, config.haModeOriginal);
    flag(F::eTokenOverwriteFilesIfNewer, config.overwriteFilesIfNewer);
    flag(F::eTokenOverwriteCreationDate, config.overwriteCreationDate);
    flag(F::eTokenOverwriteModificationDate, config.overwriteModificationDate);
    flag(F::eTokenOriginalDDCBehaviour, config.originalDDCBehaviour);
    number(F::eTokenDefaultGlobalTimeoutInMs, config.defaultGlobalTimeoutInMs);
    number(F::eTokenDefaultOpenServerTimeoutInMs, config.defaultOpenServerTimeoutInMs);
    number(F::eTokenBufferMultiplier, config.bufferMultiplier);
    const std::string listed = file.GetTokenText(F::eTokenServersToListen);
    if (!listed.empty())
        servers = F::ParseServerList(listed);
}
