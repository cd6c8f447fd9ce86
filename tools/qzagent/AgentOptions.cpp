/*
 * Turns the command line into SAgentOptions and holds the usage text. ParseAgentOptions walks the
 * arguments as pairs of option and value, checks numbers, the bind address and the name on the
 * way, and tests for the required options at the end. The first fault stops it with a problem
 * text, and options then keeps what was set before.
 */
#include "AgentOptions.h"

#include <arpa/inet.h>

#include <charconv>

namespace kez::qzagent {

namespace {

// Reads decimal digits only: from_chars takes no leading blank or plus sign, and no minus for an
// unsigned type. With a limit of 65535, "8080" passes, "80x" fails because reading stops before
// the end, "70000" fails on the limit and a number too big for unsigned fails with an error code.
// value may have been changed even when the result is false.
bool ParseUnsigned(const std::string& text, unsigned limit, unsigned& value)
{
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && code == std::errc() && end == text.data() + text.size() && value <= limit;
}

} // namespace

const char* AgentUsage()
{
    // One literal joined from the lines below. The defaults and limits in it are plain text and do
    // not follow the constants: a change of taskPollMs in SAgentOptions, for instance, has to be
    // made here too.
    return "usage: qzagent --config <DeployAgentConfig.cfg> --credentials <file> [--bind <ipv4>]\n"
           "               [--tcp-port N] [--udp-port N] [--name NAME] [--faults RULES] [--log <file>]\n"
           "               [--demo-tasks N] [--task-poll MS]\n"
           "A deploy agent: answers the agent search on its UDP port and the console's commands on its TCP\n"
           "port. The ports default to PortTCP and PortUDP of the configuration file; 0 takes a free one.\n"
           "A configuration file that is not there is written with the defaults, and the agent says where.\n"
           "Each change a console makes is written to the configuration file (mode 0400); SIGHUP reads\n"
           "it again, and a file that does not read leaves the settings as they are.\n"
           "The credentials file (mode 0600) holds per line\n"
           "  server <naming service> <server> <user> <password>\n"
           "  trust <naming service> sha256:<hex> | ca:<file>\n"
           "--demo-tasks N shows N running tasks that do no work, for trials.\n"
           "The deploy tasks of the served servers whose Host is the agent's name run when they are due;\n"
           "--task-poll MS reads them every MS milliseconds (default 5000, 0: no tasks are run). The runs\n"
           "are remembered in qzagent-task-runs of the DataDirectory. Each due task runs on a thread of its\n"
           "own, at most 64 at once. The log stamps each task event (600 to 604) sent to a console with\n"
           "the monotonic clock: \"tcp ID event CODE tid TID monotonic_us US\".\n"
           "Fault rules (for tests), separated by ',':\n"
           "  HANDSHAKE=refuse|close|silence   refuse the reply, close after the result, never ask\n"
           "  CODE=REPLY[:N]     for the answer to command CODE (or * for any): close, silence, split,\n"
           "                     twice, garbage, unknown, malformed, delay:MS\n"
           "  UDP=REPLY[:N]      for the search answer: form:FIELDS (2, 5, 11, 12, 13, 14), silence,\n"
           "                     twice, split, late:MS (split, its rest MS later), garbage, unknown,\n"
           "                     other, delay:MS\n"
           "  OBJECT=delay:MS    before each object a deploy task copies\n"
           "  startdelay:MS      listen only after MS milliseconds\n"
           "  refuse             end at once without listening\n";
}

bool ParseAgentOptions(const std::vector<std::string>& arguments, SAgentOptions& options, std::string& problem)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // Tested before a value is looked for, as help takes none. It returns at once, so help
        // works without the required options, and arguments after it are not looked at.
        if (option == "--help" || option == "-h") {
            options.help = true;
            return true;
        }
        // A last argument has no value to go with it. Whether it begins with "--" decides the
        // wording: "--name" needs a value, "name" is an unknown argument. The option's own name is
        // not checked yet at this point.
        if (i + 1 >= arguments.size()) {
            problem = option.rfind("--", 0) == 0 ? option + " needs a value" : "unknown argument " + option;
            return false;
        }
        // Steps past the value, so the loop's own increment lands on the next option. The value is
        // taken whatever it looks like, even with leading dashes. An option given twice keeps its
        // last value.
        const std::string& value = arguments[++i];
        unsigned number = 0;
        if (option == "--config")
            options.config = value;
        else if (option == "--credentials")
            options.credentials = value;
        else if (option == "--bind") {
            in_addr address{};
            // Used as a check only: the parsed address is dropped and the text is stored. A host
            // name does not pass.
            if (::inet_pton(AF_INET, value.c_str(), &address) != 1) {
                problem = "--bind takes an IPv4 address: " + value;
                return false;
            }
            options.bind = value;
        } else if (option == "--tcp-port" || option == "--udp-port") {
            // The limit makes the cast to 16 bits lossless. 0 is a value like any other here: it
            // sets the optional, which keeps "any free port" apart from an option not given, where
            // the configuration file's port counts.
            if (!ParseUnsigned(value, 65535, number)) {
                problem = option + " takes a port from 0 to 65535: " + value;
                return false;
            }
            (option == "--tcp-port" ? options.tcpPort : options.udpPort) = static_cast<std::uint16_t>(number);
        } else if (option == "--name") {
            // Since an empty name is refused, an empty options.name after parsing means that the
            // option was not given.
            if (value.empty() || value.find_first_of(",;\"\\") != std::string::npos) {
                problem = "--name takes a name without , ; \" or \\: " + value;
                return false;
            }
            options.name = value;
        } else if (option == "--faults")
            options.faults = value;
        else if (option == "--log")
            options.log = value;
        else if (option == "--demo-tasks") {
            if (!ParseUnsigned(value, kMaxDemoTasks, number)) {
                problem = "--demo-tasks takes a number from 0 to " + std::to_string(kMaxDemoTasks) + ": " + value;
                return false;
            }
            options.demoTasks = number;
        } else if (option == "--task-poll") {
            // The limit of 3,600,000 ms is one hour. 0 passes and means that no tasks are run.
            if (!ParseUnsigned(value, kMaxTaskPollMs, number)) {
                problem = "--task-poll takes milliseconds from 0 to " + std::to_string(kMaxTaskPollMs) + ": " + value;
                return false;
            }
            options.taskPollMs = number;
        } else {
            problem = "unknown option " + option;
            return false;
        }
    }
    // Tested after the loop, so the options may come in any order. An option given with an empty
    // value counts as missing too.
    if (options.config.empty() || options.credentials.empty()) {
        problem = "--config and --credentials are needed";
        return false;
    }
    return true;
}

} // namespace kez::qzagent
