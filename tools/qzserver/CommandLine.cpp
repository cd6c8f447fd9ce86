/*
 * Splits command words into options and positional arguments, checked against a caller's list of
 * allowed options. Parse fills the object afresh on each call and stops at the first fault with a
 * message; Option and Values then read what it stored. When Parse succeeds because of a help word,
 * nothing else is stored, so callers must ask WantsHelp before using the arguments.
 */
#include "CommandLine.h"

#include <algorithm>
#include <charconv>

namespace kez::qzserver {

bool CommandLine::IsPasswordOption(std::string_view name) noexcept
{
    // Must come first: "password-file" also starts with "password" and would be refused by the
    // test below.
    if (name.ends_with("-file"))
        return false;
    return name == "password" || name == "pw" || name == "pass" || name.ends_with("-password") ||
           name.starts_with("password");
}

bool CommandLine::Parse(const std::vector<std::string>& words, const std::vector<SOption>& allowed,
                        std::size_t positional, std::string& message)
{
    m_help = false;
    m_positional.clear();
    m_options.clear();

    // Help wins over every other complaint, so "--help" after a typo still helps.
    for (const std::string& word : words) {
        // Words after "--" are plain arguments, so "-- --help" does not ask for help.
        if (word == "--")
            break;
        if (word == "--help" || word == "-h") {
            m_help = true;
            return true;
        }
    }

    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A lone "-" and an empty word are positional. The size test also keeps word[1] below in
        // range.
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            m_positional.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (word[1] != '-') {
            message = "unknown option \"" + word + "\"";
            return false;
        }
        std::string_view body = std::string_view(word).substr(2);
        std::optional<std::string> inlineValue;
        // The first equals sign splits, so "--filter=a=b" has the value "a=b". "--filter=" has an
        // empty value, which is not the same as none.
        if (const auto equals = body.find('='); equals != std::string_view::npos) {
            inlineValue = std::string(body.substr(equals + 1));
            body = body.substr(0, equals);
        }
        // Tested before the lookup, so a password option is refused even if the allowed list has
        // it. The message leaves out the word, which may hold the password.
        if (IsPasswordOption(body)) {
            message = "a password is never taken from the command line (others can read it there); give it on "
                      "standard input or with --password-file FILE";
            return false;
        }
        const auto spec =
            std::find_if(allowed.begin(), allowed.end(), [&](const SOption& option) { return option.name == body; });
        if (spec == allowed.end()) {
            message = "unknown option \"--" + std::string(body) + "\"";
            return false;
        }
        if (m_options.count(body) != 0 && !spec->repeats) {
            message = "option \"--" + std::string(body) + "\" given twice";
            return false;
        }
        std::string value;
        if (spec->takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < words.size()) {
                // The next word is taken unseen, even with a leading dash: "--offset -5" works,
                // while a positional "-5" needs "--" before it.
                value = words[++i];
            } else {
                message = "option \"--" + std::string(body) + "\" needs a value";
                return false;
            }
        } else if (inlineValue) {
            message = "option \"--" + std::string(body) + "\" takes no value";
            return false;
        }
        // An option without a value stores an empty string, so that Has finds it and each stored
        // list has at least one element, as Option's front() requires.
        m_options[std::string(body)].push_back(std::move(value));
    }

    if (m_positional.size() != positional) {
        message = m_positional.size() < positional ? "missing argument" : "too many arguments";
        return false;
    }
    return true;
}

std::optional<std::string> CommandLine::Option(std::string_view name) const
{
    const auto found = m_options.find(name);
    if (found == m_options.end())
        return std::nullopt;
    return found->second.front();
}

std::vector<std::string> CommandLine::Values(std::string_view name) const
{
    const auto found = m_options.find(name);
    return found == m_options.end() ? std::vector<std::string>{} : found->second;
}

// Use value only when the result is true: "300" with a max of 255 returns false but has already
// written 300. Digits too large for unsigned long fail in from_chars.
bool CommandLine::ParseUnsigned(const std::string& text, unsigned long max, unsigned long& value)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value <= max;
}

} // namespace kez::qzserver
