#include "ServerTool.h"
#include "StampedLog.h"
#include "Terminal.h"

#include <climits>
#include <unistd.h>

namespace kez::qzserver {

namespace {
const CommandLine::SOption kTerminalConfig{"config", true};
const CommandLine::SOption kTerminalUdp{"udp", true};
// For tests: faults the terminal plays (TerminalService::IsFault).
const CommandLine::SOption kFault{"fault", true, true};

// This program, to start serve from; empty when it cannot be told.
std::string OwnExecutable()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}
} // namespace

int ServerTool::Terminal(const std::vector<std::string>& words)
{
    CommandLine line;
    int exitCode = kExitOk;
    if (!ParseWords("terminal", words, {kTerminalConfig, kTerminalUdp, kFault}, 0, line, exitCode))
        return exitCode;
    if (!line.Has(kTerminalConfig.name) || line.Option(kTerminalConfig.name)->empty())
        return Usage("terminal", "--config FILE is needed");
    TerminalService::SOptions options;
    if (const auto text = line.Option(kTerminalUdp.name)) {
        unsigned long port = 0;
        if (!CommandLine::ParseUnsigned(*text, 65535, port))
            return Usage("terminal",
                         "--udp takes a port from 0 to 65535 (the consoles search on 19394), not \"" + *text + "\"");
        options.udpPort = static_cast<std::uint16_t>(port);
    }
    for (const std::string& fault : line.Values(kFault.name)) {
        if (!TerminalService::IsFault(fault))
            return Usage("terminal", "unknown --fault \"" + fault +
                                         "\"; known: silent, garbage, split, close-mid-report, stop-mid-report");
        options.faults.insert(fault);
    }
    std::string problem;
    if (!ReadTerminalConfig(*line.Option(kTerminalConfig.name), options.config, problem))
        return Failure("terminal: " + problem);
    options.executable = OwnExecutable();
    if (options.executable.empty())
        return Failure("terminal: cannot tell the path of this program, which serve is started from");

    StampedLog stampedLog(m_err);
    const auto log = [&stampedLog](const std::string& text) { stampedLog.Write(text); };
    TerminalService service(std::move(options), log, m_out);
    if (!service.Run(problem))
        return Failure("terminal: " + problem);
    return kExitOk;
}

} // namespace kez::qzserver
