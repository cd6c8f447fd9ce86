/*
 * Reads the process's arguments from the kernel and turns single-letter options into start-up
 * parameters. ParseCommandLine splits and converts the raw text, then ParseCommandLineArguments
 * interprets the list. A parameter without a usable option keeps the value the caller gave it.
 */
#include "gui/shell/startup/CommandLine.h"

#include "base/utilities/StringUtilities.h"
#include "base/utilities/TextConversion.h"

#include <algorithm>
#include <cwctype>
#include <fstream>
#include <iterator>

namespace kez::shell {

namespace {

bool IsOptionLead(wchar_t c)
{
    return c == L'-' || c == L'/' || c == L'\\';
}

} // namespace

void ParseCommandLineArguments(const std::vector<std::wstring>& arguments, SCommandLineParameters& parameters)
{
    // Entry 0 is the program itself.
    for (std::size_t n = 1; n < arguments.size(); ++n) {
        const std::wstring& argument = arguments[n];
        if (argument.size() < 2 || !IsOptionLead(argument[0]))
            continue;
        const wchar_t letter = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(argument[1])));
        // Handled before the length test below because this option needs no value: "-d" is enough.
        if (letter == L'D') {
            parameters.bUnattended = true;
            continue;
        }
        if (argument.size() == 2)
            continue;
        // The value must follow its letter directly: "-Sabc" gives "abc", while "-S abc" sets
        // nothing, as "-S" has no value and "abc" no lead character.
        const std::wstring value = argument.substr(2);
        switch (letter) {
        case L'H':
            parameters.strNamingServiceHost = value;
            break;
        case L'S':
            parameters.strServerName = value;
            break;
        case L'U':
            parameters.strUserName = value;
            break;
        case L'P': {
            const int port = kez::utils::WToI(value);
            if (port >= 0 && port <= 65535)
                parameters.nNamingServicePort = port;
            break;
        }
        case L'W': {
            // Too long a wait is cut to the maximum, whereas a port out of range, such as 70000,
            // is dropped.
            parameters.nWaitSeconds = std::min(kez::utils::WToI(value), SCommandLineParameters::kMaxWaitSeconds);
            break;
        }
        default:
            break;
        }
    }
}

void ParseCommandLine(SCommandLineParameters& parameters)
{
    // The kernel's copy of the arguments, each closed by a NUL.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    // If the file cannot be opened this is empty, and the parameters stay unchanged.
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::wstring> arguments;
    std::size_t start = 0;
    while (start < raw.size()) {
        std::size_t end = raw.find('\0', start);
        // Accepts a last argument without its closing NUL.
        if (end == std::string::npos)
            end = raw.size();
        arguments.push_back(kez::utils::Utf8ToWide(raw.substr(start, end - start)));
        start = end + 1;
    }
    ParseCommandLineArguments(arguments, parameters);
}

} // namespace kez::shell
