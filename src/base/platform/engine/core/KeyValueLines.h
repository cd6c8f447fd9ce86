#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kez::engine {

// text without the blanks, tabs and carriage returns around it.
inline std::string_view TrimmedBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Reads text as lines "key = value", passing over blank lines and lines that begin with "#",
// key and value without the blanks around them. line(number, where, key, value) is called for
// each, where being "line N: " for the problems it reports; it answers false to stop. A line
// without "=" stops the reading with problem "line N: \"key = value\" expected".
template <typename Line> bool ReadKeyValueLines(std::string_view text, std::string& problem, Line&& line)
{
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view raw = TrimmedBlanks(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (raw.empty() || raw.front() == '#')
            continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        const std::size_t equals = raw.find('=');
        if (equals == std::string_view::npos) {
            problem = where + "\"key = value\" expected";
            return false;
        }
        if (!line(number, where, TrimmedBlanks(raw.substr(0, equals)), TrimmedBlanks(raw.substr(equals + 1))))
            return false;
    }
    return true;
}

} // namespace kez::engine
