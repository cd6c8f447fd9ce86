#pragma once

// The stand-in import engine: a TCP listener on a loopback address that serves one connection
// at a time, one answer (text + NUL) per command (text + NUL), with the fault rules of
// ImportFaultRules.h. Once it listens it releases the console's readiness semaphore
// "KezSemaphoreImportClientWithPort<port>". Every event is one flushed log line.

#include <iosfwd>
#include <string>
#include <vector>

namespace kez::qzpeer {

// Runs `qzpeer import-engine` with its arguments (the subcommand word not included) until
// EXIT, SIGTERM, SIGINT or the end of its parent process; the exit code.
int RunImportEngine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// The options, the environment and the fault rules.
void PrintImportEngineHelp(std::ostream& out);

} // namespace kez::qzpeer
