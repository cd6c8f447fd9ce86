#pragma once

// The stand-in renderer's command port: a TCP listener on a loopback address, one thread per
// connection, one reply (text + NUL) per command (text + NUL), fault rules applied per command
// (FaultRules.h). Every event is one flushed log line (EventLog).

#include <iosfwd>
#include <string>
#include <vector>

namespace kez::qzpeer {

// Runs `qzpeer renderer` with its arguments (the subcommand word not included) until SIGTERM
// or SIGINT; the exit code.
int RunRenderer(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// The options, the environment and the fault rules.
void PrintRendererHelp(std::ostream& out);

} // namespace kez::qzpeer
