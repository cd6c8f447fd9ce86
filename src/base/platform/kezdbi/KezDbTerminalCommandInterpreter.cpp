#include "base/platform/kezdbi/KezDbTerminalCommandInterpreter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace {
using Commands = CKezDbTerminalCommands;

struct SField
{
    std::string_view key;
    std::string value;
};

void SetError(std::string* error, std::string text)
{
    if (error != nullptr)
        *error = std::move(text);
}

bool IsKey(std::string_view key)
{
    if (key.empty())
        return false;
    for (const char c : key) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.'))
            return false;
    }
    return true;
}

bool ParseNumber(std::string_view text, std::uint32_t& number)
{
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0'))
        return false;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > 0xFFFFFFFFu)
        return false;
    number = static_cast<std::uint32_t>(value);
    return true;
}

bool Unescape(std::string_view text, std::string& value)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\t' || c == '\n' || c == '\r' || c == '\0' || c == '=')
            return false;
        if (c != '\\') {
            result.push_back(c);
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case '\\':
            result.push_back('\\');
            break;
        case 't':
            result.push_back('\t');
            break;
        case 'n':
            result.push_back('\n');
            break;
        case 'r':
            result.push_back('\r');
            break;
        case '=':
            result.push_back('=');
            break;
        case '0':
            result.push_back('\0');
            break;
        default:
            return false;
        }
    }
    value = std::move(result);
    return true;
}

// Splits a part into its fields; an empty part has none.
bool SplitPart(std::string_view part, std::vector<SField>& fields, std::string* error)
{
    fields.clear();
    if (part.size() > Commands::kMaxTextLength) {
        SetError(error, "the part is longer than " + std::to_string(Commands::kMaxTextLength) + " bytes");
        return false;
    }
    if (part.empty())
        return true;
    std::size_t index = 1;
    for (std::size_t begin = 0;; ++index) {
        const std::size_t tab = part.find('\t', begin);
        const std::string_view field =
            part.substr(begin, tab == std::string_view::npos ? part.size() - begin : tab - begin);
        const std::string position = "field " + std::to_string(index);
        const std::size_t equals = field.find('=');
        if (equals == std::string_view::npos) {
            SetError(error, position + " has no '='");
            return false;
        }
        SField parsed{field.substr(0, equals), {}};
        if (!IsKey(parsed.key)) {
            SetError(error, position + " has no valid key");
            return false;
        }
        if (!Unescape(field.substr(equals + 1), parsed.value)) {
            SetError(error, position + " (" + std::string(parsed.key) + ") holds a raw or unknown escape");
            return false;
        }
        fields.push_back(std::move(parsed));
        if (tab == std::string_view::npos)
            return true;
        begin = tab + 1;
    }
}

// How one key of a record is read and stored.
struct SKeyReader
{
    std::string_view key;
    std::function<bool(const std::string&)> store;
};

// Reads every key of a record from a part; each known key exactly once.
bool ReadRecord(const std::string& rest, const std::vector<SKeyReader>& readers, bool refuseUnknownKeys,
                std::string* error)
{
    std::vector<SField> fields;
    if (!SplitPart(rest, fields, error))
        return false;
    std::vector<bool> seen(readers.size(), false);
    for (const SField& field : fields) {
        std::size_t i = 0;
        while (i < readers.size() && readers[i].key != field.key)
            ++i;
        if (i == readers.size()) {
            if (refuseUnknownKeys) {
                SetError(error, "unknown key '" + std::string(field.key) + "'");
                return false;
            }
            continue;
        }
        if (seen[i]) {
            SetError(error, "key '" + std::string(field.key) + "' is repeated");
            return false;
        }
        seen[i] = true;
        if (!readers[i].store(field.value)) {
            SetError(error, "key '" + std::string(field.key) + "' has a malformed value");
            return false;
        }
    }
    for (std::size_t i = 0; i < readers.size(); ++i) {
        if (!seen[i]) {
            SetError(error, "key '" + std::string(readers[i].key) + "' is missing");
            return false;
        }
    }
    return true;
}

std::function<bool(const std::string&)> Text(std::string& target)
{
    return [&target](const std::string& value) {
        target = value;
        return true;
    };
}

std::function<bool(const std::string&)> Port32(std::uint32_t& target)
{
    return [&target](const std::string& value) { return ParseNumber(value, target); };
}

// Terminals may send a wider number than a 16-bit port holds; its low 16 bits are the port.
std::function<bool(const std::string&)> Port16(std::uint16_t& target)
{
    return [&target](const std::string& value) {
        std::uint32_t number = 0;
        if (!ParseNumber(value, number))
            return false;
        target = static_cast<std::uint16_t>(number & 0xFFFFu);
        return true;
    };
}

std::function<bool(const std::string&)> FlagReader(bool& target)
{
    return [&target](const std::string& value) {
        if (value != "0" && value != "1")
            return false;
        target = value == "1";
        return true;
    };
}

bool SplitCommand(const std::string& text, std::uint32_t& command, std::string& rest, std::uint32_t* from)
{
    command = 0;
    rest.clear();
    if (from != nullptr)
        *from = 0;

    std::string_view view(text);
    if (!view.empty() && view.back() == '\0')
        view.remove_suffix(1);
    if (view.empty() || view.size() > Commands::kMaxTextLength || view.find('\0') != std::string_view::npos)
        return false;

    const std::size_t firstTab = view.find('\t');
    if (firstTab == std::string_view::npos)
        return false;
    const std::size_t secondTab = view.find('\t', firstTab + 1);
    const std::string_view senderText = view.substr(
        firstTab + 1, secondTab == std::string_view::npos ? std::string_view::npos : secondTab - firstTab - 1);
    std::uint32_t code = 0;
    std::uint32_t sender = 0;
    if (!ParseNumber(view.substr(0, firstTab), code) || !ParseNumber(senderText, sender))
        return false;

    std::string part;
    if (secondTab != std::string_view::npos) {
        part.assign(view.substr(secondTab + 1));
        // A TAB after the sender announces at least one field.
        if (part.empty() || !CKezDbTerminalCommandInterpreter::IsPart(part))
            return false;
    }
    command = code;
    rest = std::move(part);
    if (from != nullptr)
        *from = sender;
    return true;
}
} // namespace

bool CKezDbTerminalCommandInterpreter::GetCommandUDPToTerminal(const std::string& text, std::uint32_t& command,
                                                               std::string& rest, std::uint32_t* from)
{
    return SplitCommand(text, command, rest, from);
}

bool CKezDbTerminalCommandInterpreter::GetCommandUDPFromTerminal(const std::string& text, std::uint32_t& command,
                                                                 std::string& rest, std::uint32_t* from)
{
    return SplitCommand(text, command, rest, from);
}

bool CKezDbTerminalCommandInterpreter::GetCommandToTerminal(const std::string& text, std::uint32_t& command,
                                                            std::string& rest, std::uint32_t* from)
{
    return SplitCommand(text, command, rest, from);
}

bool CKezDbTerminalCommandInterpreter::GetCommandFromTerminal(const std::string& text, std::uint32_t& command,
                                                              std::string& rest, std::uint32_t* from)
{
    return SplitCommand(text, command, rest, from);
}

bool CKezDbTerminalCommandInterpreter::GetTerminalSearch(const std::string& text, SHostInfo& console,
                                                         std::uint32_t* from)
{
    std::uint32_t command = 0;
    std::uint32_t sender = 0;
    std::string rest;
    if (!SplitCommand(text, command, rest, &sender) || command != Commands::eCommandUDPToTerminalSearch ||
        !GetHostInfo(rest, console))
        return false;
    if (from != nullptr)
        *from = sender;
    return true;
}

bool CKezDbTerminalCommandInterpreter::GetNamingServiceSearch(const std::string& text, SHostInfo& console,
                                                              std::uint32_t* from)
{
    std::uint32_t command = 0;
    std::uint32_t sender = 0;
    std::string rest;
    if (!SplitCommand(text, command, rest, &sender) || command != Commands::eCommandUDPToNamingServiceSearch ||
        !GetHostInfo(rest, console))
        return false;
    if (from != nullptr)
        *from = sender;
    return true;
}

bool CKezDbTerminalCommandInterpreter::GetNamingServiceAnswer(const std::string& text, SHostInfo& namingService)
{
    std::uint32_t command = 0;
    std::uint32_t sender = 0;
    std::string rest;
    return SplitCommand(text, command, rest, &sender) && command == Commands::eCommandUDPFromNamingServiceAnnounce &&
           sender == Commands::eCommandFromNamingService && GetHostInfo(rest, namingService);
}

bool CKezDbTerminalCommandInterpreter::GetHostInfo(const std::string& rest, SHostInfo& info, bool refuseUnknownKeys,
                                                   std::string* error)
{
    SHostInfo read;
    if (!ReadRecord(rest, {{"host", Text(read.m_host)}, {"port", Port16(read.m_port)}}, refuseUnknownKeys, error))
        return false;
    info = std::move(read);
    return true;
}

bool CKezDbTerminalCommandInterpreter::GetMainInfos(const std::string& rest, SMainInfos& infos, bool refuseUnknownKeys,
                                                    std::string* error)
{
    SMainInfos read;
    const std::vector<SKeyReader> readers = {
        {"ns.host", Text(read.m_namingServiceHost)},   {"ns.port", Port16(read.m_namingServicePort)},
        {"ns.up", FlagReader(read.m_namingServiceUp)}, {"server.host", Text(read.m_serverHost)},
        {"server.port", Port16(read.m_serverPort)},    {"server.up", FlagReader(read.m_serverUp)},
        {"server.name", Text(read.m_serverName)},
    };
    if (!ReadRecord(rest, readers, refuseUnknownKeys, error))
        return false;
    infos = std::move(read);
    return true;
}

bool CKezDbTerminalCommandInterpreter::GetServerMainInfo(const std::string& rest, SServerMainInfo& info,
                                                         bool refuseUnknownKeys, std::string* error)
{
    SServerMainInfo read;
    const std::vector<SKeyReader> readers = {
        {"host", Text(read.m_host)},
        {"port", Port32(read.m_port)},
        {"up", FlagReader(read.m_up)},
        {"name", Text(read.m_name)},
    };
    if (!ReadRecord(rest, readers, refuseUnknownKeys, error))
        return false;
    info = std::move(read);
    return true;
}

bool CKezDbTerminalCommandInterpreter::GetNamingServiceMainInfo(const std::string& rest, SNamingServiceMainInfo& info,
                                                                bool refuseUnknownKeys, std::string* error)
{
    SNamingServiceMainInfo read;
    const std::vector<SKeyReader> readers = {
        {"host", Text(read.m_host)},
        {"port", Port32(read.m_port)},
        {"up", FlagReader(read.m_up)},
    };
    if (!ReadRecord(rest, readers, refuseUnknownKeys, error))
        return false;
    info = std::move(read);
    return true;
}

CKezDbTerminalCommandInterpreter::ETake CKezDbTerminalCommandInterpreter::TakeText(std::string& pending,
                                                                                   std::string& text)
{
    const std::size_t end = pending.find('\0');
    if (end == std::string::npos)
        return pending.size() > Commands::kMaxTextLength ? ETake::eTooLong : ETake::eNone;
    if (end > Commands::kMaxTextLength)
        return ETake::eTooLong;
    text.assign(pending, 0, end);
    pending.erase(0, end + 1);
    return ETake::eText;
}

bool CKezDbTerminalCommandInterpreter::IsPart(const std::string& text)
{
    std::vector<SField> fields;
    return SplitPart(text, fields, nullptr);
}

bool CKezDbTerminalCommandInterpreter::UnescapeValue(const std::string& text, std::string& value)
{
    return Unescape(text, value);
}
