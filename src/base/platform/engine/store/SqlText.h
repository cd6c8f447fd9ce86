#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kez::engine {

// name as an SQL identifier in double quotes, a quote inside it doubled: any character of it
// stays part of the name.
inline std::string QuoteSqlIdentifier(std::string_view name)
{
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted.push_back('"');
    for (const char c : name) {
        if (c == '"')
            quoted.push_back('"');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

// text as an SQL string literal in single quotes, a quote inside it doubled; nothing for a
// text holding NUL, which no literal can carry.
inline std::optional<std::string> QuoteSqlText(std::string_view text)
{
    std::string literal = "'";
    for (const char c : text) {
        if (c == '\0')
            return std::nullopt;
        if (c == '\'')
            literal.push_back('\'');
        literal.push_back(c);
    }
    literal.push_back('\'');
    return literal;
}

} // namespace kez::engine
