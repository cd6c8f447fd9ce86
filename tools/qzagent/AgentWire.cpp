/*
 * Takes a console's command line apart and puts text into the quoted form of a field.
 * SplitCommandLine parts the code from the parameter text, SplitTopFields cuts that text into raw
 * fields, and the two Read functions turn one raw field into a value. No state is shared, and a
 * failed read leaves its output untouched.
 */
#include "AgentWire.h"

#include <algorithm>
#include <cctype>

namespace kez::qzagent {

namespace {

// True for an empty text as well, so callers that need a digit test for emptiness first.
bool AllDigits(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

} // namespace

int SplitCommandLine(const std::string& line, std::string& parameters)
{
    const std::size_t blank = line.find(' ');
    const std::string code = line.substr(0, blank);
    parameters = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    // At most five digits keep std::stoi in range: 99999 still converts and is then refused by the
    // upper bound.
    if (code.empty() || code.size() > 5 || !AllDigits(code))
        return -1;
    const int value = std::stoi(code);
    return value <= 32766 ? value : -1;
}

// The text 1,"a,b", gives three fields: 1, then "a,b" with its quotes, then an empty one. An empty
// text gives one empty field.
std::vector<std::string> SplitTopFields(const std::string& text)
{
    std::vector<std::string> fields;
    std::string current;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' && (i == 0 || text[i - 1] != '\\'))
            quoted = !quoted;
        if (c == ',' && !quoted) {
            fields.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    fields.push_back(current);
    return fields;
}

std::string Unescape(const std::string& text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '"') {
            result += '"';
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string Quote(const std::string& text)
{
    std::string result = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"' && (i == 0 || text[i - 1] != '\\'))
            result += '\\';
        result += text[i];
    }
    return result + "\"";
}

bool ReadStringField(const std::string& field, std::string& value)
{
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
        value = Unescape(field.substr(1, field.size() - 2));
        return true;
    }
    if (field.empty() || AllDigits(field) || field.find('"') != std::string::npos)
        return false;
    value = field;
    return true;
}

bool ReadUnsignedField(const std::string& field, std::uint32_t limit, std::uint32_t& value)
{
    if (field.empty() || field.size() > 10 || !AllDigits(field))
        return false;
    // Ten digits fit unsigned long long, and the limit makes the narrowing cast lossless.
    const unsigned long long number = std::stoull(field);
    if (number > limit)
        return false;
    value = static_cast<std::uint32_t>(number);
    return true;
}

} // namespace kez::qzagent
