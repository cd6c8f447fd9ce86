#pragma once

// The configuration of a deploy agent: its record, its server entries and the token file
// "DeployAgentConfig.cfg" the agent reads at start. The console and the agent share it.

#include "base/utilities/TokenFileUtility.h"

#include <cstdint>
#include <string>
#include <vector>

// A server the agent works with: name, naming-service host and two numbers.
struct SDeployAgentServer
{
    std::wstring serverName;
    std::wstring namingServiceHost;
    std::uint32_t number1 = 0;
    std::uint32_t number2 = 0;

    bool operator==(const SDeployAgentServer&) const = default;
};

// The agent configuration record, with the agent's defaults.
struct SDeployAgentConfiguration
{
    std::uint32_t portUDP = 19392;
    std::uint32_t portTCP = 19393;
    std::uint32_t eventLogLevel = 1;
    std::uint32_t journalLogLevel = 1;
    std::uint32_t sameLogLevelBufferAmount = 100;
    std::uint32_t logCheckInterval = 10000;
    std::uint32_t timeoutInMsForFailover = 30000;
    std::uint32_t noOfReconnectTries = 10;
    std::uint32_t sleepInMsBetweenReconnectTries = 15000;
    SDeployAgentServer loggingServer{L"", L"", 0, 1};
    std::wstring dataDirectory;
    std::uint32_t deletionWarningPercent = 0;
    std::uint32_t deletionWarningMaxFiles = 0;
    std::uint32_t haPortTCP = 19391;
    std::wstring haPartner;
    std::wstring haPartnerIP;
    std::uint32_t haModeCurrent = 0;
    std::uint32_t haModeOriginal = 0;
    bool overwriteFilesIfNewer = true;
    bool overwriteCreationDate = false;
    bool overwriteModificationDate = false;
    bool originalDDCBehaviour = false;
    std::uint32_t defaultGlobalTimeoutInMs = 30000;
    std::uint32_t defaultOpenServerTimeoutInMs = 15000;
    std::uint32_t bufferMultiplier = 20;
    std::wstring knownServers;
    std::wstring mainReplicationMapping;
};

// The agent's token file. A server entry is "name,host,number1,number2"; a list joins its
// entries with ';'.
class CVDeployAgentConfigFile : public CTokenFileUtility
{
public:
    enum ETokenId
    {
        eTokenPortUDP = 1,
        eTokenPortTCP,
        eTokenEventLogLevel,
        eTokenJournalLogLevel,
        eTokenServersToListen,
        eTokenLoggingServer,
        eTokenSameLogLevelBufferAmount,
        eTokenLogCheckInterval,
        eTokenNoOfReconnectTries,
        eTokenSleepInMsBetweenReconnectTries,
        eTokenTimeoutInMsForFailover,
        eTokenDataDirectory,
        eTokenDeletionWarningPercent,
        eTokenDeletionWarningMaxFiles,
        eTokenKnownServers,
        eTokenMainReplicationMapping,
        eTokenHAPortTCP,
        eTokenHAPartner,
        eTokenHAPartnerIP,
        eTokenHAModeCurrent,
        eTokenHAModeOriginal,
        eTokenOverwriteFilesIfNewer,
        eTokenOverwriteCreationDate,
        eTokenOverwriteModificationDate,
        eTokenOriginalDDCBehaviour,
        eTokenDefaultGlobalTimeoutInMs,
        eTokenDefaultOpenServerTimeoutInMs,
        eTokenBufferMultiplier,
        eTokenLast = eTokenBufferMultiplier,
    };

    static constexpr std::size_t kMaxListedServers = 1024;

    explicit CVDeployAgentConfigFile(const std::wstring& path);

    // The token's text as read (its default when the file lacks it); empty for an unknown id.
    std::string GetTokenText(int id) const { return GetTokenValue(id); }
    // Sets the token's text; false, with nothing changed, when the text is not valid for it.
    bool SetTokenText(int id, const std::string& text);

    // Copies the tokens into the record and the server list; a token the file lacks keeps
    // the record's value, and an empty data directory becomes folder.
    void FillConfiguration(SDeployAgentConfiguration& config, std::vector<SDeployAgentServer>& servers,
                           const std::wstring& folder) const;

    // A relative path is taken below folder; an absolute one stays.
    void ResolveAgainst(const std::wstring& folder);

    static std::string FormatServer(const SDeployAgentServer& server);
    static std::string FormatServerList(const std::vector<SDeployAgentServer>& servers);
    // False for an entry that is not four fields with two numbers of 32 bits.
    static bool ParseServer(const std::string& text, SDeployAgentServer& server);
    // The entries that parse, in file order, at most kMaxListedServers.
    static std::vector<SDeployAgentServer> ParseServerList(const std::string& text);

protected:
    void DefineTokens() override;
};

inline constexpr wchar_t kDeployAgentConfigFileName[] = L"DeployAgentConfig.cfg";
inline constexpr wchar_t kDeployAgentConfigFolderName[] = L"Kez QZ Deploy Agent";
