#include "PasswordReader.h"

#include <fstream>
#include <termios.h>
#include <unistd.h>

namespace kez::qzserver {

namespace {

// Turns terminal echo off for its lifetime.
class EchoOff
{
public:
    explicit EchoOff(int fd) : m_fd(fd)
    {
        if (::tcgetattr(m_fd, &m_saved) != 0)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        m_active = ::tcsetattr(m_fd, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (m_active)
            ::tcsetattr(m_fd, TCSAFLUSH, &m_saved);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int m_fd;
    termios m_saved{};
    bool m_active = false;
};

void StripLineEnd(std::string& text)
{
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
}

} // namespace

PasswordReader::PasswordReader(std::istream& input, int inputFd, std::ostream& prompts)
    : m_input(input), m_inputFd(inputFd), m_prompts(prompts), m_interactive(inputFd >= 0 && ::isatty(inputFd) == 1)
{
}

bool PasswordReader::Read(const std::optional<std::string>& file, std::string_view what, bool isNew,
                          std::string& password, std::string& message)
{
    password.clear();
    if (file) {
        if (!ReadFile(*file, password, message))
            return false;
    } else {
        if (!ReadLine(std::string(what) + ": ", password, message))
            return false;
        if (m_interactive && isNew && !password.empty()) {
            std::string again;
            if (!ReadLine("Repeat " + std::string(what) + ": ", again, message))
                return false;
            if (again != password) {
                message = "the two passwords differ";
                return false;
            }
        }
    }
    if (password.empty()) {
        message = std::string(what) + " is empty";
        return false;
    }
    return true;
}

bool PasswordReader::ReadFile(const std::string& file, std::string& password, std::string& message) const
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        message = "cannot read the password file \"" + file + "\"";
        return false;
    }
    std::string line;
    char c = 0;
    while (stream.get(c) && c != '\n') {
        if (line.size() == kMaxPassword) {
            message = "the password in \"" + file + "\" is longer than " + std::to_string(kMaxPassword) + " bytes";
            return false;
        }
        line.push_back(c);
    }
    if (stream.bad()) {
        message = "cannot read the password file \"" + file + "\"";
        return false;
    }
    StripLineEnd(line);
    password = std::move(line);
    return true;
}

bool PasswordReader::ReadLine(std::string_view prompt, std::string& line, std::string& message)
{
    line.clear();
    std::optional<EchoOff> echo;
    if (m_interactive) {
        m_prompts << prompt << std::flush;
        echo.emplace(m_inputFd);
    }
    char c = 0;
    bool any = false;
    bool tooLong = false;
    // Reads no further than one byte past the limit: an input without line ends (such as
    // /dev/zero) would otherwise be read for ever.
    while (m_input.get(c)) {
        any = true;
        if (c == '\n')
            break;
        if (line.size() == kMaxPassword) {
            tooLong = true;
            break;
        }
        line.push_back(c);
    }
    if (m_interactive) {
        echo.reset();
        m_prompts << '\n';
    }
    if (!any) {
        message = "no password on standard input (or give --password-file FILE)";
        return false;
    }
    if (tooLong) {
        line.clear();
        message = "the password on standard input is longer than " + std::to_string(kMaxPassword) + " bytes";
        return false;
    }
    StripLineEnd(line);
    return true;
}

} // namespace kez::qzserver
