#pragma once

// The set-up of ACE's log for the network and service layer. A per-user service
// configuration file takes over when it is there and safe to load (a regular file that
// belongs to the user and that neither group nor others may write; ACE's default
// "svc.conf" of the current directory is never read); otherwise ACE's logging strategy
// is installed with the application's options, or with built-in defaults.

#include <ace/Log_Msg.h>

namespace KezUtilityLib::KezServices {

// settings is one text of logging-strategy options, split as ACE splits command lines
// (blanks separate, double quotes group); null or empty for the defaults. 0 on success.
// Call once at start-up, before any other thread logs through ACE.
int InitializeACELogging(const char* programName, const char* serviceConfigFile, const char* settings, bool toStderr);
int InitializeACELogging(const wchar_t* programName, const wchar_t* serviceConfigFile, const wchar_t* settings,
                         bool toStderr);
// The settings as an argument vector; argv[0] stands for the program and is skipped.
int InitializeACELogging(const char* programName, const char* serviceConfigFile, int argc, char* argv[], bool toStderr);
int InitializeACELogging(const wchar_t* programName, const wchar_t* serviceConfigFile, int argc, char* argv[],
                         bool toStderr);

// Installs ACE's logging strategy with the option text; 0 on success. The strategy's log
// file ("-s"), when it does not exist yet, is created with mode 0600 first.
int ProcessACELogSettings(const char* settings);
int ProcessACELogSettings(const wchar_t* settings);

// Whether the last InitializeACELogging handed the log to a service configuration file.
bool IsACEServiceConfiguratorUsed();

void SetACELogPriorities(u_long mask, ACE_Log_Msg::MASK_TYPE scope);
void ClearACELogPriorities(u_long mask, ACE_Log_Msg::MASK_TYPE scope);
void EnableACEDebugMessages(bool on);
// ACE's function tracing of the calling thread.
void EnableACETracing(bool on);

} // namespace KezUtilityLib::KezServices
