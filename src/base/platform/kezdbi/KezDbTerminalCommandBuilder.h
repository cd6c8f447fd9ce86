#pragma once

#include "base/platform/kezdbi/KezDbTerminalCommands.h"

#include <string>

// Writes the texts of the terminal protocol. The texts carry no NUL; the sender puts one NUL byte
// after each text on the wire, and a reader stops at it.
//
// The format, in bytes (every text is UTF-8):
//
//   text    = command TAB sender *( TAB field )
//   command = number                  ; a code of CKezDbTerminalCommands
//   sender  = number                  ; a CKezDbTerminalCommands::ECommandFrom
//   number  = "0" / ( "1".."9" *9DIGIT ) ; decimal, at most 4294967295, no sign, no leading zero
//   field   = key "=" value
//   key     = 1*( "a".."z" / DIGIT / "." )
//   value   = *( plain / escape )
//   plain   = any byte but TAB, LF, CR, NUL, "=" and "\"
//   escape  = "\" ( "\" / "t" / "n" / "r" / "=" / "0" ) ; backslash, TAB, LF, CR, "=", NUL
//   flag    = "0" / "1"               ; the value of every up field
//
// A part is the fields of a text without its command and sender, joined by TABs.
//
// Fields of each record, written in this order; a reader takes them in any order:
//   SHostInfo               host, port
//   SMainInfos              ns.host, ns.port, ns.up, server.host, server.port, server.up, server.name
//   SServerMainInfo         host, port, up, name
//   SNamingServiceMainInfo  host, port, up
//
// The commands 3, 4 and 5 to a terminal carry no fields. For example, the main-information
// request of the console is "3\t47114711", and a terminal "T1" listening on 19400 answers the
// search with "1\t47114712\thost=T1\tport=19400". The console "WS-07" searching for naming
// services from port 51234 sends "47114720\t47114711\thost=WS-07\tport=51234", and a naming
// service "ns1" serving on 19396 answers "47114721\t47114713\thost=ns1\tport=19396".
//
// Reading (CKezDbTerminalCommandInterpreter): a text is refused when it is empty, longer than
// CKezDbTerminalCommands::kMaxTextLength, holds a NUL before its end (one NUL at the very end is
// the terminator and is skipped) or breaks the grammar. A record is refused when one of its keys
// is missing or repeated, a number or flag is malformed, or a value holds a raw or unknown escape.
// Keys the record does not know are skipped, so a newer terminal may add fields, unless the caller
// asks for them to be refused. A port of a 16-bit field (SHostInfo, SMainInfos) keeps the low 16
// bits of the number sent; the 32-bit ports of the reports keep the number.
class CKezDbTerminalCommandBuilder
{
public:
    using SHostInfo = CKezDbTerminalCommands::SHostInfo;
    using SMainInfos = CKezDbTerminalCommands::SMainInfos;
    using SServerMainInfo = CKezDbTerminalCommands::SServerMainInfo;
    using SNamingServiceMainInfo = CKezDbTerminalCommands::SNamingServiceMainInfo;

    // The part of the search broadcast (the console's host info) and of a terminal's answer to it.
    static std::string BuildClientInfoPart(const SHostInfo& info);

    // The search broadcast. An empty text when the part is not a part.
    static std::string BuildCommandUDPToTerminal(const std::string& clientInfoPart,
                                                 CKezDbTerminalCommands::ECommandUDPToTerminal command,
                                                 CKezDbTerminalCommands::ECommandFrom from);

    // A terminal's answer to the search. An empty text when the part is not a part.
    static std::string BuildCommandUDPFromTerminal(
        const std::string& hostInfoPart, CKezDbTerminalCommands::ECommandUDPFromTerminal command,
        CKezDbTerminalCommands::ECommandFrom from = CKezDbTerminalCommands::eCommandFromTerminal);

    // The search broadcast for naming services, carrying the console's host info.
    static std::string BuildCommandUDPToNamingService(
        const SHostInfo& console,
        CKezDbTerminalCommands::ECommandFrom from = CKezDbTerminalCommands::eCommandFromManager);

    // A naming service's answer to that search.
    static std::string BuildCommandUDPFromNamingService(const SHostInfo& namingService);

    static std::string BuildCommandToTerminal(CKezDbTerminalCommands::ECommandToTerminal command,
                                              CKezDbTerminalCommands::ECommandFrom from);

    // A terminal's answer to the main-information request (command 3).
    static std::string
    BuildCommandFromTerminal(const SMainInfos& infos,
                             CKezDbTerminalCommands::ECommandFrom from = CKezDbTerminalCommands::eCommandFromTerminal);

    // A server report. An empty text when the command is not a server report.
    static std::string
    BuildCommandFromTerminal(CKezDbTerminalCommands::ECommandFromTerminal command, const SServerMainInfo& info,
                             CKezDbTerminalCommands::ECommandFrom from = CKezDbTerminalCommands::eCommandFromTerminal);

    // A naming-service report. An empty text when the command is not a naming-service report.
    static std::string
    BuildCommandFromTerminal(CKezDbTerminalCommands::ECommandFromTerminal command, const SNamingServiceMainInfo& info,
                             CKezDbTerminalCommands::ECommandFrom from = CKezDbTerminalCommands::eCommandFromTerminal);

    // A value as the format writes it.
    static std::string EscapeValue(const std::string& value);
};
