/*
 * Configures ACE's log at start-up and adjusts its priorities and tracing afterwards. The
 * InitializeACELogging overloads reduce their input to narrow strings and a settings vector, and
 * InitializeWithArguments decides who configures the log. A service configuration file that passes
 * the ownership and mode checks is tried first; if it is absent, refused or fails to open, the
 * settings or the defaults go to ProcessACELogSettings as one directive. Messages about the choice
 * wait until the log has been configured.
 */
#include "base/utilities/KezServicesLogger.h"

#include "base/utilities/LocalFolders.h"
#include "base/utilities/TextConversion.h"

#include <ace/ARGV.h>
#include <ace/Service_Config.h>

#include <atomic>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace KezUtilityLib::KezServices {

namespace {

std::atomic<bool> g_bServiceConfiguratorUsed{false};

// Doubles as a marker: InitializeWithArguments compares the reason with this text to stay silent
// about an absent file.
constexpr const char* kMissingFile = "it does not exist";

// Environment variables stay unexpanded, because ACE_ARGV gets false for its substitution
// argument. The arguments are copied out since argv frees its storage on return. An empty result
// makes InitializeWithArguments use the defaults.
std::vector<std::string> SplitLikeACE(const char* text)
{
    std::vector<std::string> args;
    if (text == nullptr || *text == '\0')
        return args;
    ACE_ARGV argv(text, false);
    for (int i = 0; i < argv.argc(); ++i)
        args.emplace_back(argv[i]);
    return args;
}

// Each argument preceded by a blank, in double quotes when it holds one.
std::string JoinArguments(std::vector<std::string>::const_iterator first, std::vector<std::string>::const_iterator last)
{
    std::string text;
    for (auto it = first; it != last; ++it) {
        text += ' ';
        if (it->find(' ') != std::string::npos)
            text += '"' + *it + '"';
        else
            text += *it;
    }
    return text;
}

// Turns slashes into backslashes first, so one search finds the last separator of either kind:
// "/opt/kez" becomes "\opt\kez" and gives "kez". A name without a separator comes back whole.
std::string BaseProgramName(const char* programName)
{
    std::string name = programName != nullptr ? programName : "";
    for (char& c : name) {
        if (c == '/')
            c = '\\';
    }
    const std::size_t last = name.rfind('\\');
    return last == std::string::npos ? name : name.substr(last + 1);
}

// The application hands the file name in double quotes.
std::string Unquoted(const char* text)
{
    std::string name = text != nullptr ? text : "";
    // The length test keeps a lone quote from counting as both ends; an empty quoted pair becomes
    // empty, which means no configuration file.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    return name;
}

// A service configuration file can load any shared library, so only one that nobody but
// the user can have written is taken.
bool IsSafeServiceConfigFile(const std::string& path, std::string& why)
{
    struct stat info = {};
    // lstat looks at the link itself, so a symbolic link is refused below as not being a regular
    // file.
    if (::lstat(path.c_str(), &info) != 0) {
        why = kMissingFile;
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        why = "it is not a regular file";
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        why = "it belongs to another user";
        return false;
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        why = "group or others may write it";
        return false;
    }
    return true;
}

// Builds the options used when the application gives none. For program "kez" and folder "/logs"
// the text ends in " -s /logs/kez.log"; without a log folder the bare name "kez.log" remains.
std::string DefaultSettings(const std::string& programName, bool toStderr)
{
    std::string text = " -p STARTUP|SHUTDOWN|~TRACE|~DEBUG|~INFO|WARNING|NOTICE|ERROR|CRITICAL|ALERT|EMERGENCY";
    text += toStderr ? " -f OSTREAM|VERBOSE_LITE|STDERR" : " -f OSTREAM|VERBOSE_LITE";
    text += " -i 60 -m 1000 -N 8 -o";
    // In the private log folder rather than the current directory, which is nobody's.
    std::string file = programName + ".log";
    std::wstring folder;
    if (GetLogFilesFolder(folder))
        file = kez::utils::WideToUtf8(folder) + "/" + file;
    const std::vector<std::string> path{file};
    text += " -s" + JoinArguments(path.begin(), path.end());
    return text;
}

// The "-s" file of a strategy option text, empty when none is named.
std::string StrategyLogFile(const char* settings)
{
    const std::vector<std::string> args = SplitLikeACE(settings);
    std::string file;
    // Both spellings count, "-s file" and "-sfile", and the last one wins: "-s a.log -sb.log"
    // gives "b.log".
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-s" && i + 1 < args.size())
            file = args[i + 1];
        else if (args[i].size() > 2 && args[i].compare(0, 2, "-s") == 0)
            file = args[i].substr(2);
    }
    return file;
}

// Makes the file with owner-only access before the strategy opens it by name. An existing file
// keeps its mode and contents, and O_NOFOLLOW makes the open fail on a symbolic link. A failure is
// not reported.
void CreatePrivateFile(const std::string& path)
{
    if (path.empty())
        return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
        ::close(fd);
}

int InitializeWithArguments(const char* programName, const char* serviceConfigFile,
                            const std::vector<std::string>& applicationSettings, bool toStderr)
{
    ACE_LOG_MSG->disable_debug_messages(LM_TRACE);
    ACE_LOG_MSG->stop_tracing();

    const std::string program = BaseProgramName(programName);
    const std::string configFile = Unquoted(serviceConfigFile);

    std::vector<std::string> openArgs{program};
    if (!configFile.empty()) {
        openArgs.emplace_back("-f");
        openArgs.push_back(configFile);
    }
    const std::string openText = JoinArguments(openArgs.begin(), openArgs.end());

    // The log is configured before its first line: by the service configuration file, or
    // else by the settings. Nothing is said about a file that does not exist.
    bool used = false;
    std::string why;
    const bool safe = !configFile.empty() && IsSafeServiceConfigFile(configFile, why);
    if (safe) {
        // open takes writable char pointers, so argv points into the strings of openArgs, which
        // must stay unchanged until the call is over. The closing null is not counted in argc.
        std::vector<char*> argv;
        for (std::string& arg : openArgs)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        // The three true arguments skip static services, skip the default configuration file and
        // ignore the debug flag. Only 0 counts as success, so a file with failed directives falls
        // through to the settings.
        used = ACE_Service_Config::open(static_cast<int>(openArgs.size()), argv.data(), ACE_DEFAULT_LOGGER_KEY, true,
                                        true, true) == 0;
    }

    int result = 0;
    if (used) {
        g_bServiceConfiguratorUsed = true;
        ACE_DEBUG((LM_NOTICE, ACE_TEXT("%n[%t]:ACE_Service_Config::open(%s) configured the log.\n"), openText.c_str()));
    } else {
        ACE_LOG_MSG->clr_flags(ACE_Log_Msg::MSG_CALLBACK);
        const bool fromApplication = !applicationSettings.empty();
        const std::string settings = fromApplication
                                         ? JoinArguments(applicationSettings.begin(), applicationSettings.end())
                                         : DefaultSettings(program, toStderr);
        result = ProcessACELogSettings(settings.c_str());
        if (result != 0)
            ACE_ERROR((LM_ERROR, ACE_TEXT("%n[%t]:ProcessACELogSettings(%s) failed.\n"), settings.c_str()));
        else if (fromApplication)
            ACE_DEBUG((LM_NOTICE, ACE_TEXT("%n[%t]:applied application supplied ACELogSettings.\n")));
        else
            ACE_DEBUG((LM_NOTICE, ACE_TEXT("%n[%t]:applied default ACELogSettings.\n")));
        // A file that passed the checks gets here only when open failed; a refused one is named
        // with its reason.
        if (safe)
            ACE_DEBUG((LM_NOTICE, ACE_TEXT("%n[%t]:ACE_Service_Config::open(%s) failed.\n"), openText.c_str()));
        else if (!why.empty() && why != kMissingFile)
            ACE_DEBUG((LM_NOTICE, ACE_TEXT("%n[%t]:not loading the service configuration file \"%s\": %s.\n"),
                       configFile.c_str(), why.c_str()));
    }

    // Either branch may have run configuration directives, so tracing is turned off once more to
    // leave it off on return.
    ACE_LOG_MSG->stop_tracing();
    return result;
}

std::string Utf8OrEmpty(const wchar_t* text)
{
    return text != nullptr ? kez::utils::WideToUtf8(text) : std::string();
}

} // namespace

int InitializeACELogging(const char* programName, const char* serviceConfigFile, const char* settings, bool toStderr)
{
    return InitializeWithArguments(programName, serviceConfigFile, SplitLikeACE(settings), toStderr);
}

// Null names become empty texts, which InitializeWithArguments accepts. The converted strings live
// until the narrow call returns.
int InitializeACELogging(const wchar_t* programName, const wchar_t* serviceConfigFile, const wchar_t* settings,
                         bool toStderr)
{
    const std::string program = Utf8OrEmpty(programName);
    const std::string configFile = Utf8OrEmpty(serviceConfigFile);
    if (settings == nullptr)
        return InitializeACELogging(program.c_str(), configFile.c_str(), static_cast<const char*>(nullptr), toStderr);
    const std::string text = Utf8OrEmpty(settings);
    return InitializeACELogging(program.c_str(), configFile.c_str(), text.c_str(), toStderr);
}

// The arguments count as already split, so one holding a blank stays whole. With argc 3 and "kez",
// "-f", "STDERR" the settings are the last two; with argc 1 none remain and the defaults apply.
int InitializeACELogging(const char* programName, const char* serviceConfigFile, int argc, char* argv[], bool toStderr)
{
    std::vector<std::string> settings;
    for (int i = 1; argv != nullptr && i < argc; ++i) {
        if (argv[i] != nullptr)
            settings.emplace_back(argv[i]);
    }
    return InitializeWithArguments(programName, serviceConfigFile, settings, toStderr);
}

int InitializeACELogging(const wchar_t* programName, const wchar_t* serviceConfigFile, int argc, char* argv[],
                         bool toStderr)
{
    const std::string program = Utf8OrEmpty(programName);
    const std::string configFile = Utf8OrEmpty(serviceConfigFile);
    return InitializeACELogging(program.c_str(), configFile.c_str(), argc, argv, toStderr);
}

// Wraps the options in a dynamic service directive that makes ACE build its logging strategy under
// the name Logger. Null counts as empty options; the built-in defaults are added by
// InitializeWithArguments, not here.
int ProcessACELogSettings(const char* settings)
{
    const std::string options = settings != nullptr ? settings : "";
    const std::string directive =
        "dynamic Logger Service_Object * ACE:_make_ACE_Logging_Strategy() \"" + options + "\"";
    // The old stream is detached first, so stream output resumes only if the options ask for it.
    ACE_LOG_MSG->clr_flags(ACE_Log_Msg::OSTREAM);
    ACE_LOG_MSG->msg_ostream(nullptr, false);
    // Has to come before the directive, since the strategy would otherwise create the file with a
    // mode of ACE's choosing.
    CreatePrivateFile(StrategyLogFile(options.c_str()));
    const int result = ACE_Service_Config::current()->process_directive(directive.c_str());
    // Said once the directive has configured the log, so the line goes where the log goes.
    ACE_DEBUG((LM_NOTICE, ACE_TEXT("%n[%t]:applied ProcessACELogSettings(%s).\n"), directive.c_str()));
    return result;
}

int ProcessACELogSettings(const wchar_t* settings)
{
    const std::string text = Utf8OrEmpty(settings);
    return ProcessACELogSettings(text.c_str());
}

bool IsACEServiceConfiguratorUsed()
{
    return g_bServiceConfiguratorUsed;
}

// priority_mask replaces the whole mask, so the present one is read and the new bits are added to
// it.
void SetACELogPriorities(u_long mask, ACE_Log_Msg::MASK_TYPE scope)
{
    ACE_LOG_MSG->priority_mask(ACE_LOG_MSG->priority_mask(scope) | mask, scope);
}

// ACE logs a message when either the thread or the process mask allows it, so a priority cleared
// in one scope is still logged while the other holds it.
void ClearACELogPriorities(u_long mask, ACE_Log_Msg::MASK_TYPE scope)
{
    ACE_LOG_MSG->priority_mask(ACE_LOG_MSG->priority_mask(scope) & ~mask, scope);
}

void EnableACEDebugMessages(bool on)
{
    if (on)
        ACE_Log_Msg::enable_debug_messages(LM_DEBUG);
    else
        ACE_Log_Msg::disable_debug_messages(LM_DEBUG);
}

void EnableACETracing(bool on)
{
    if (on)
        ACE_LOG_MSG->start_tracing();
    else
        ACE_LOG_MSG->stop_tracing();
}

} // namespace KezUtilityLib::KezServices
