#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kez::qzserver {

// The words after a command: options ("--name value" or "--name=value", each at most once
// unless it repeats, "--" ends them) and a fixed number of positional arguments.
class CommandLine
{
public:
    struct SOption
    {
        std::string_view name; // without the leading "--"
        bool takesValue = true;
        bool repeats = false; // may be given more than once (Values)
    };

    // False with message set for an unknown, repeated (unless it repeats) or incomplete option, a
    // password given as an argument, or the wrong number of positional arguments. "--help"
    // anywhere sets WantsHelp and succeeds whatever else is wrong.
    bool Parse(const std::vector<std::string>& words, const std::vector<SOption>& allowed, std::size_t positional,
               std::string& message);

    bool WantsHelp() const noexcept { return m_help; }
    const std::vector<std::string>& Positional() const noexcept { return m_positional; }
    // The option's value (the first of one that repeats).
    std::optional<std::string> Option(std::string_view name) const;
    // Every value of an option, in the order given.
    std::vector<std::string> Values(std::string_view name) const;
    bool Has(std::string_view name) const { return m_options.count(std::string(name)) != 0; }

    // An option that would carry a password itself ("--password", "--admin-password=..."), as
    // opposed to one that names a file holding it.
    static bool IsPasswordOption(std::string_view name) noexcept;
    // A decimal number of digits only (no sign, no spaces) that is at most max.
    static bool ParseUnsigned(const std::string& text, unsigned long max, unsigned long& value);

private:
    bool m_help = false;
    std::vector<std::string> m_positional;
    std::map<std::string, std::vector<std::string>, std::less<>> m_options;
};

} // namespace kez::qzserver
