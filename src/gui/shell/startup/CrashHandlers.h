#pragma once

#include "base/utilities/KezDebug.h"

#include <ctime>
#include <filesystem>
#include <string>

// What the console does when it crashes: a fatal signal, a pure virtual call or
// std::terminate writes a text crash report (never a memory image) into the private
// crash-report folder, logs where it went, tells the user in a top-most error box and
// ends the process.
namespace kez::shell {

inline constexpr char kCrashReportProgramName[] = "kez-qz-manager";
inline constexpr wchar_t kCrashBoxCaption[] = L"Manager has terminated unexpectedly";
// A pure virtual call or std::terminate ends the process with this code (251 as the
// parent sees it).
inline constexpr int kPureCallExitCode = -5;
// A fatal signal ends the process with 128 + the signal, as a shell reports it. The
// default action is not taken, so no core image of the memory is written.
inline constexpr int kFatalSignalExitBase = 128;

// What ended the process: a signal and its fault address; signal 0 for a pure call or
// std::terminate.
struct SCrashCause
{
    int signal = 0;
    const void* address = nullptr;
};

// "kez-qz-manager_%d_%m_%Y_%H_%M_%S" of the UTC time (day, month, four-digit year, hour,
// minute, second), or "kez-qz-manager_<seconds since 1970>" when utc is null.
std::string BuildCrashReportStem(const std::tm* utc, long long rawTime);

// "Saved dump file to '<path>'.", "Failed to create dump file '<path>' (error=N)." or
// "Failed to save dump file to '<path>' (error=N).".
std::wstring BuildCrashReportText(const KezDebug::SCrashReportFile& file);

// The cause as one line of the report: "signal 11 (SIGSEGV) at address 0x10", or
// "pure virtual call or std::terminate".
std::string DescribeCrashCause(const SCrashCause* cause);

// Writes the report into folder under the name of the time now, logs the report text at
// error priority, shows the box and returns the text. The process goes on; the callers
// below end it.
std::wstring WriteCrashDumpAndReportTo(const std::filesystem::path& folder, std::time_t now, const SCrashCause* cause);
// The same into the private crash-report folder (created when missing) at the current time.
std::wstring WriteCrashDumpAndReport(const SCrashCause* cause = nullptr);

// Installs the handlers of SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT on an alternate
// signal stack of the calling thread, and OnPureCall as the std::terminate handler (the
// runtime's pure-call routine ends in std::terminate). Once per process; later calls only
// give the calling thread its alternate stack.
void InstallCrashHandlers();
// Gives the calling thread an alternate signal stack, so that a stack overflow on it
// still reaches the handler. Threads that may run deep calls call it once at their start.
void InstallCrashStackForThisThread();

// The report, then exit code kPureCallExitCode.
[[noreturn]] void OnPureCall();

// A tracer (debugger) is attached to the process.
bool IsDebuggerAttached();

} // namespace kez::shell
