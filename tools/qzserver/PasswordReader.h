#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace kez::qzserver {

// Reads passwords from a file named on the command line or, line by line, from standard input;
// never from an argument. On a terminal it prompts with echo off and asks for new passwords
// twice.
class PasswordReader
{
public:
    // Longer lines or files are refused rather than cut: a cut password would log in as
    // something other than what the operator typed.
    static constexpr std::size_t kMaxPassword = 1024;

    PasswordReader(std::istream& input, int inputFd, std::ostream& prompts);

    // The first line of file, or the next line of the input. what names the password in prompts
    // and messages. An empty password is refused: a server keeps no built-in or blank password.
    bool Read(const std::optional<std::string>& file, std::string_view what, bool isNew, std::string& password,
              std::string& message);

private:
    bool ReadFile(const std::string& file, std::string& password, std::string& message) const;
    bool ReadLine(std::string_view prompt, std::string& line, std::string& message);

    std::istream& m_input;
    const int m_inputFd;
    std::ostream& m_prompts;
    const bool m_interactive;
};

} // namespace kez::qzserver
