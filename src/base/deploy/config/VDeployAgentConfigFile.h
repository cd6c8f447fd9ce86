#pragma once

// The token file "DeployAgentConfig.cfg" the deploy agent reads at start, and its server entries.
// The console and the agent share it; the records are the protocol's (DeployAgentRecords.h).

#include "base/deploy/protocol/DeployAgentRecords.h"
#include "base/utilities/TokenFileUtility.h"

#include <cstdint>
#include <string>
#include <vector>

// The agent's token file. A server entry is "name,host,port,status"; a list joins its entries
// with ';'. KnownServers and MainReplicationMapping are carried as text (GetTokenText).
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
    // False for an entry that is not four fields with a 32-bit port and a status of 31 bits. An
    // entry in the protocol's form (quoted names, DeployAgentServerToText) is read as the protocol
    // reads it.
    static bool ParseServer(const std::string& text, SDeployAgentServer& server);
    // The entries that parse, in file order, at most kMaxListedServers; either form.
    static std::vector<SDeployAgentServer> ParseServerList(const std::string& text);

protected:
    void DefineTokens() override;
};

inline constexpr wchar_t kDeployAgentConfigFileName[] = L"DeployAgentConfig.cfg";
inline constexpr wchar_t kDeployAgentConfigFolderName[] = L"Kez QZ Deploy Agent";
