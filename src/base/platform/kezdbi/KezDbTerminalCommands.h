#pragma once

#include "base/platform/kezdbi/TerminalRecords.h"

#include <cstddef>
#include <cstdint>

// Codes and records of the terminal protocol: a UDP search for terminals, then commands and state
// reports over TCP; and the UDP search for naming services, which a naming service answers
// itself. CKezDbTerminalCommandBuilder writes the texts, CKezDbTerminalCommandInterpreter reads
// them.
class CKezDbTerminalCommands
{
public:
    // Who sends a text. Terminals answer every caller kind alike.
    enum ECommandFrom : std::uint32_t
    {
        eCommandFromManager = 47114711, // every text of the console
        eCommandFromTerminal = 47114712,
        eCommandFromNamingService = 47114713,
    };

    // The search broadcast, carrying the console's SHostInfo.
    enum ECommandUDPToTerminal : std::uint32_t
    {
        eCommandUDPToTerminalSearch = 47114710,
    };

    // A terminal's answer to the search, carrying its SHostInfo.
    enum ECommandUDPFromTerminal : std::uint32_t
    {
        eCommandUDPFromTerminalAnnounce = 1,
    };

    // The search broadcast for naming services, carrying the console's SHostInfo (the port its
    // answers go to).
    enum ECommandUDPToNamingService : std::uint32_t
    {
        eCommandUDPToNamingServiceSearch = 47114720,
    };

    // A naming service's answer to that search, carrying its SHostInfo: the name clients reach it
    // by and the TCP port it serves on.
    enum ECommandUDPFromNamingService : std::uint32_t
    {
        eCommandUDPFromNamingServiceAnnounce = 47114721,
    };

    // Commands over TCP; they carry no fields.
    enum ECommandToTerminal : std::uint32_t
    {
        eCommandToTerminalGetMainInfos = 3,
        eCommandToTerminalStartServer = 4,
        eCommandToTerminalStartNamingService = 5,
    };

    // Texts of a terminal over TCP: 3 carries SMainInfos, the server reports an SServerMainInfo,
    // the naming-service reports an SNamingServiceMainInfo.
    enum ECommandFromTerminal : std::uint32_t
    {
        eCommandFromTerminalServerState = 1,
        eCommandFromTerminalNamingServiceState = 2,
        eCommandFromTerminalMainInfos = 3,
        eCommandFromTerminalServerStarted = 4,
        eCommandFromTerminalServerStartFailed = 5,
        eCommandFromTerminalServerStopped = 6,
        eCommandFromTerminalServerStopFailed = 7,
        eCommandFromTerminalServerEnded = 8, // ended without a command
        eCommandFromTerminalNamingServiceStarted = 9,
        eCommandFromTerminalNamingServiceStartFailed = 10,
        eCommandFromTerminalNamingServiceStopped = 11,
        eCommandFromTerminalNamingServiceStopFailed = 12,
    };

    using SHostInfo = KezDbTerminal::SHostInfo;
    using SMainInfos = KezDbTerminal::SMainInfos;
    using SServerMainInfo = KezDbTerminal::SServerMainInfo;
    using SNamingServiceMainInfo = KezDbTerminal::SNamingServiceMainInfo;

    // The longest text a reader takes, without its NUL: the most one receive of a terminal
    // connection delivers. A search answer is read into 512 bytes, so it stays below 512.
    static constexpr std::size_t kMaxTextLength = 51200;

    static constexpr bool IsServerReport(std::uint32_t command) noexcept
    {
        return command == eCommandFromTerminalServerState ||
               (command >= eCommandFromTerminalServerStarted && command <= eCommandFromTerminalServerEnded);
    }

    static constexpr bool IsNamingServiceReport(std::uint32_t command) noexcept
    {
        return command == eCommandFromTerminalNamingServiceState ||
               (command >= eCommandFromTerminalNamingServiceStarted &&
                command <= eCommandFromTerminalNamingServiceStopFailed);
    }
};
