#pragma once

#include "base/platform/kezdbi/KezDbTerminalCommands.h"

#include <cstdint>
#include <string>

// Reads the texts of the terminal protocol; the format is described in
// KezDbTerminalCommandBuilder.h. Every text is outside input: a reader answers false for anything
// it cannot take and never throws.
//
// The GetCommand... calls split a text into its command code, its sender and its part (the rest);
// they accept any code, so the caller decides what an unknown code means. On failure the code is
// 0, the rest empty and the sender 0.
//
// The record readers fill the record only when the whole part is read; on failure the record is
// left as it was and, when given, error receives the reason (it never quotes a value).
class CKezDbTerminalCommandInterpreter
{
public:
    using SHostInfo = CKezDbTerminalCommands::SHostInfo;
    using SMainInfos = CKezDbTerminalCommands::SMainInfos;
    using SServerMainInfo = CKezDbTerminalCommands::SServerMainInfo;
    using SNamingServiceMainInfo = CKezDbTerminalCommands::SNamingServiceMainInfo;

    static bool GetCommandUDPToTerminal(const std::string& text, std::uint32_t& command, std::string& rest,
                                        std::uint32_t* from = nullptr);
    static bool GetCommandUDPFromTerminal(const std::string& text, std::uint32_t& command, std::string& rest,
                                          std::uint32_t* from = nullptr);
    static bool GetCommandToTerminal(const std::string& text, std::uint32_t& command, std::string& rest,
                                     std::uint32_t* from = nullptr);
    static bool GetCommandFromTerminal(const std::string& text, std::uint32_t& command, std::string& rest,
                                       std::uint32_t* from = nullptr);

    // A terminal search (any sender) with the console's host info: the address its answers go
    // to. False for any other text, a naming-service search among them.
    static bool GetTerminalSearch(const std::string& text, SHostInfo& console, std::uint32_t* from = nullptr);

    // A naming-service search (any sender) with the console's host info; false for any other
    // text, a terminal's search among them.
    static bool GetNamingServiceSearch(const std::string& text, SHostInfo& console, std::uint32_t* from = nullptr);
    // A naming service's answer (sent as eCommandFromNamingService) with its host info; false for
    // any other text, a terminal's announcement among them.
    static bool GetNamingServiceAnswer(const std::string& text, SHostInfo& namingService);

    // refuseUnknownKeys: answer false for a key the record does not know instead of skipping it.
    static bool GetHostInfo(const std::string& rest, SHostInfo& info, bool refuseUnknownKeys = false,
                            std::string* error = nullptr);
    static bool GetMainInfos(const std::string& rest, SMainInfos& infos, bool refuseUnknownKeys = false,
                             std::string* error = nullptr);
    static bool GetServerMainInfo(const std::string& rest, SServerMainInfo& info, bool refuseUnknownKeys = false,
                                  std::string* error = nullptr);
    static bool GetNamingServiceMainInfo(const std::string& rest, SNamingServiceMainInfo& info,
                                         bool refuseUnknownKeys = false, std::string* error = nullptr);

    // What TakeText found in the bytes a stream has delivered so far.
    enum class ETake
    {
        eNone,    // no whole text yet
        eText,    // a text was taken
        eTooLong, // a text is longer than kMaxTextLength: the stream has lost its framing
    };

    // Takes the first text of a stream's pending bytes: the bytes before the first NUL, removed
    // from pending together with that NUL. Without a NUL, pending is kept while it holds at most
    // kMaxTextLength bytes. On eTooLong pending and text are left as they were.
    static ETake TakeText(std::string& pending, std::string& text);

    // True when the text is a part: fields joined by TABs, or nothing.
    static bool IsPart(const std::string& text);

    // The value a field's text stands for; false on a raw or unknown escape.
    static bool UnescapeValue(const std::string& text, std::string& value);
};
