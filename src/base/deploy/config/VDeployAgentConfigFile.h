#pragma once

// The token file "DeployAgentConfig.cfg" the deploy agent reads at start, and its server entries.
// The console and the agent share it; the records are the protocol's (DeployAgentRecords.h).

#include "base/deploy/protocol/DeployAgentRecords.h"
#include "base/utilities/TokenFileUtility.h"

#include <cstdint>
#include <string>
#include <vector>

// The agent's token file. A server entry is read in the protocol's text form ("name","HOST",
// port,status) or as "name,host,port,status"; a list joins its entries with ';'. The file is
// written in the protocol's form. KnownServers and MainReplicationMapping are carried as text
// (GetTokenText).
class CVDeployAgentConfigFile : public CTokenFileUtility
{
public:
    // The token ids; the file lists its tokens in ascending id, the version token (0) first.
    enum ETokenId
    {
        eTokenPortUDP = 100,
        eTokenPortTCP = 101,
        eTokenEventLogLevel = 102,
        eTokenJournalLogLevel = 103,
        eTokenServersToListen = 104,
        eTokenLogCheckInterval = 105,
        eTokenSameLogLevelBufferAmount = 106,
        eTokenLoggingServer = 107,
        eTokenNoOfReconnectTries = 108,
        eTokenSleepInMsBetweenReconnectTries = 109,
        eTokenTimeoutInMsForFailover = 110,
        eTokenDataDirectory = 111,
        eTokenKnownServers = 112,
        eTokenMainReplicationMapping = 113,
        eTokenDeletionWarningPercent = 114,
        eTokenDeletionWarningMaxFiles = 115,
        eTokenHAPortTCP = 116,
        eTokenHAPartner = 117,
        eTokenHAModeCurrent = 118,
        eTokenHAModeOriginal = 119,
        eTokenOverwriteFilesIfNewer = 120,
        eTokenOverwriteCreationDate = 121,
        eTokenOverwriteModificationDate = 122,
        eTokenOriginalDDCBehaviour = 123,
        eTokenDefaultGlobalTimeoutInMs = 124,
        eTokenDefaultOpenServerTimeoutInMs = 125,
        eTokenHAPartnerIP = 126,
        eTokenBufferMultiplier = 127,
        eTokenFirst = eTokenPortUDP,
        eTokenLast = eTokenBufferMultiplier,
    };
    // The largest number a numeric token holds (it is written as a signed 32-bit decimal).
    static constexpr std::uint32_t kMaxTokenNumber = 2147483647;
    // Asterisks in each of the header's two rule lines.
    static constexpr std::size_t kHeaderRuleLength = 90;

    static constexpr std::size_t kMaxListedServers = 1024;

    explicit CVDeployAgentConfigFile(const std::wstring& path);

    // The token's text as read (its default when the file lacks it); empty for an unknown id.
    std::string GetTokenText(int id) const { return GetTokenValue(id); }
    // Sets the token's text; false, with nothing changed, when the text is not valid for it.
    bool SetTokenText(int id, const std::string& text);
    // Sets a numeric token's decimal text; false, with the value cleared, above
    // kMaxTokenNumber; false and nothing changed for a text token.
    bool SetTokenNumber(int id, std::uint32_t number);

    // Sets the tokens from the record (time-outs in milliseconds) and the servers to listen
    // to. An empty list and a logging server without naming service leave their tokens;
    // a list with an entry that cannot be written becomes the empty text. KnownServers and
    // MainReplicationMapping are left as they are. False when a value cannot be stored
    // (a number above kMaxTokenNumber, a text the file cannot hold): writing would fail or
    // lose it.
    bool SetFromConfiguration(const SDeployAgentConfiguration& config, const std::vector<SDeployAgentServer>& servers);

    // What the console makes of a record read from the file: a journal level above 1 is 1;
    // without a logging server (name and naming service) journal logging is off; without a
    // partner both partnership modes are 0 and the partner address is empty.
    static void ApplyConsoleReadingRules(SDeployAgentConfiguration& config);

    // Copies the tokens into the record and the server list; a token the file lacks keeps
    // the record's value, and an empty data directory becomes folder. LoggingServer holds a
    // list whose first entry is the logging server.
    void FillConfiguration(SDeployAgentConfiguration& config, std::vector<SDeployAgentServer>& servers,
                           const std::wstring& folder) const;

    // The first port token (PortUDP, PortTCP, HAPortTCP) the file sets to anything but a
    // number from 0 to 65535, as "Name=\"text\""; empty when every port read is one.
    std::string FindPortOutOfRange() const;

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
    // Every entry of the list in file order, either form; false, servers empty, when any entry
    // does not read. The empty text is the empty list.
    static bool ParseWholeServerList(const std::string& text, std::vector<SDeployAgentServer>& servers);

protected:
    void DefineTokens() override;
    // Two rule lines of asterisks with an empty line between them.
    void GetHeader(std::string& header) const override;
};

inline constexpr wchar_t kDeployAgentConfigFileName[] = L"DeployAgentConfig.cfg";
inline constexpr wchar_t kDeployAgentConfigFolderName[] = L"Kez QZ Deploy Agent";
