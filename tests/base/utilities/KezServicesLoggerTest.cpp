#include "base/utilities/KezServicesLogger.h"

#include "base/utilities/LocalFolders.h"
#include "base/utilities/TextConversion.h"
#include "support/FileBytes.h"
#include "support/RunInChild.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <ace/Reactor.h>
#include <ace/Time_Value.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace KezUtilityLib::KezServices;

namespace {

using kez::test::ChildChecks;
using kez::test::RunInChild;

// What ACE logged to standard error while body ran.
std::string StandardErrorOf(const fs::path& file, const std::function<void()>& body)
{
    std::fflush(stderr);
    const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    const int saved = ::dup(2);
    ::dup2(fd, 2);
    body();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(fd);
    ::close(saved);
    return ReadFileBytes(file);
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

mode_t ModeOf(const fs::path& path)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

std::string LogFolder()
{
    std::wstring folder;
    GetLogFilesFolder(folder);
    return kez::utils::WideToUtf8(folder);
}

void WriteConfig(const fs::path& config, const fs::path& logFile, mode_t mode)
{
    std::ofstream(config) << "dynamic Logger Service_Object * ACE:_make_ACE_Logging_Strategy() \"-s "
                          << logFile.string() << " -f OSTREAM\"\n";
    ::chmod(config.c_str(), mode);
}

struct DefaultCase
{
    const char* name;
    const char* programName;
    const char* settings;
    bool toStderr;
    const char* flags;
};

class ACEDefaultSettingsTest : public ::testing::TestWithParam<DefaultCase>
{
};

TEST_P(ACEDefaultSettingsTest, UsesTheDefaultsInThePrivateLogFolder)
{
    const DefaultCase& c = GetParam();
    RunInChild([&](ChildChecks& checks) {
        const fs::path dir = kez::test::TestEnvironment::MakeTempDir("ace");
        int result = -1;
        const std::string log = StandardErrorOf(
            dir / "stderr.txt", [&] { result = InitializeACELogging(c.programName, "", c.settings, c.toStderr); });
        const std::string logFile = LogFolder() + "/kez-qz-manager.log";
        ACE_LOG_MSG->msg_ostream()->flush();
        // The lines go where the settings send them: standard error only when they say so.
        const std::string written = c.toStderr ? log : ReadFileBytes(logFile);
        CHILD_CHECK(checks, result == 0);
        CHILD_CHECK(checks, !IsACEServiceConfiguratorUsed());
        CHILD_CHECK(checks, c.toStderr || log.empty());
        CHILD_CHECK(checks, !Contains(written, "ACE_Service_Config"));
        CHILD_CHECK(checks, Contains(written, "applied default ACELogSettings."));
        CHILD_CHECK(checks, Contains(written, "-p STARTUP|SHUTDOWN|~TRACE|~DEBUG|~INFO|WARNING|NOTICE|ERROR|CRITICAL|"
                                              "ALERT|EMERGENCY"));
        CHILD_CHECK(checks, Contains(written, std::string(c.flags) + " -i 60 -m 1000 -N 8 -o -s " + logFile + "\""));
        CHILD_CHECK(checks, fs::exists(logFile));
        CHILD_CHECK(checks, ModeOf(logFile) == 0600);
        if (checks.Failed())
            std::fprintf(stderr, "log:\n%s\nwritten:\n%s\n", log.c_str(), written.c_str());
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, ACEDefaultSettingsTest,
                         ::testing::Values(DefaultCase{"PathProgramName", "/opt/kez/bin/kez-qz-manager", nullptr, false,
                                                       "-f OSTREAM|VERBOSE_LITE"},
                                           DefaultCase{"BackslashProgramName", "C:\\kez\\kez-qz-manager", "", true,
                                                       "-f OSTREAM|VERBOSE_LITE|STDERR"},
                                           DefaultCase{"OnlyBlanks", "kez-qz-manager", "   ", true,
                                                       "-f OSTREAM|VERBOSE_LITE|STDERR"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ACELoggingTest, ApplicationSettingsQuoteArgumentsWithBlanks)
{
    RunInChild([](ChildChecks& checks) {
        const fs::path dir = kez::test::TestEnvironment::MakeTempDir("ace app");
        const fs::path logFile = dir / "Kez QZ Manager - ACE.log";
        const std::string settings = " -p NOTICE|ERROR -f OSTREAM -s \"" + logFile.string() + "\"";
        int result = -1;
        const std::string log = StandardErrorOf(
            dir / "stderr.txt", [&] { result = InitializeACELogging("Kez QZ Manager", "", settings.c_str(), false); });
        ACE_DEBUG((LM_ERROR, ACE_TEXT("marker line\n")));
        ACE_LOG_MSG->msg_ostream()->flush();
        const std::string written = ReadFileBytes(logFile);
        CHILD_CHECK(checks, result == 0);
        CHILD_CHECK(checks, log.empty());
        CHILD_CHECK(checks, Contains(written, "applied application supplied ACELogSettings."));
        CHILD_CHECK(checks, !Contains(written, "applied default ACELogSettings."));
        CHILD_CHECK(checks, Contains(written, "-p NOTICE|ERROR -f OSTREAM -s \"" + logFile.string() + "\""));
        CHILD_CHECK(checks, ModeOf(logFile) == 0600);
        CHILD_CHECK(checks, Contains(written, "marker line"));
        if (checks.Failed())
            std::fprintf(stderr, "log:\n%s\n", log.c_str());
    });
}

TEST(ACELoggingTest, ArgumentVectorSettingsSkipTheProgram)
{
    RunInChild([](ChildChecks& checks) {
        const fs::path dir = kez::test::TestEnvironment::MakeTempDir("ace");
        const std::string logFile = (dir / "vector.log").string();
        std::string args[] = {"ignored-program", "-f", "OSTREAM", "-s", logFile};
        char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(), nullptr};
        int result = -1;
        const std::string log = StandardErrorOf(
            dir / "stderr.txt", [&] { result = InitializeACELogging(L"kez-qz-manager", L"", 5, argv, false); });
        ACE_LOG_MSG->msg_ostream()->flush();
        const std::string written = ReadFileBytes(logFile);
        CHILD_CHECK(checks, result == 0);
        CHILD_CHECK(checks, log.empty());
        CHILD_CHECK(checks, Contains(written, "ACE:_make_ACE_Logging_Strategy() \" -f OSTREAM -s " + logFile + "\""));
        CHILD_CHECK(checks, !Contains(written, "ignored-program -f"));
        CHILD_CHECK(checks, fs::exists(logFile));
    });
}

TEST(ACELoggingTest, BadSettingsAreReportedAndReturned)
{
    RunInChild([](ChildChecks& checks) {
        const fs::path dir = kez::test::TestEnvironment::MakeTempDir("ace");
        const std::string settings = " -s " + (dir / "missing" / "folder" / "x.log").string() + " -f OSTREAM";
        // Where the failure line goes depends on how far the strategy got; the result is ours.
        const int result = InitializeACELogging("kez-qz-manager", nullptr, settings.c_str(), false);
        CHILD_CHECK(checks, result != 0);
        CHILD_CHECK(checks, !IsACEServiceConfiguratorUsed());
    });
}

struct ConfigCase
{
    const char* name;
    mode_t mode;
    bool used;
};

class ACEServiceConfigTest : public ::testing::TestWithParam<ConfigCase>
{
};

TEST_P(ACEServiceConfigTest, TakesOnlyAFileNobodyElseCanWrite)
{
    const ConfigCase& c = GetParam();
    RunInChild([&](ChildChecks& checks) {
        const fs::path dir = kez::test::TestEnvironment::MakeTempDir("ace conf");
        const fs::path config = dir / "Kez QZ Manager.conf";
        const fs::path logs = kez::test::TestEnvironment::MakeTempDir("acelogs");
        const fs::path configLog = logs / "from-config.log";
        const fs::path appLog = logs / "from-settings.log";
        WriteConfig(config, configLog, c.mode);
        const std::string quoted = "\"" + config.string() + "\"";
        const std::string settings = " -f OSTREAM -s " + appLog.string();
        int result = -1;
        const std::string log = StandardErrorOf(dir / "stderr.txt", [&] {
            result = InitializeACELogging("kez-qz-manager", quoted.c_str(), settings.c_str(), false);
        });
        ACE_LOG_MSG->msg_ostream()->flush();
        const std::string written = ReadFileBytes(c.used ? configLog : appLog);
        CHILD_CHECK(checks, result == 0);
        CHILD_CHECK(checks, log.empty());
        CHILD_CHECK(checks, Contains(written, "ACE_Service_Config::open( kez-qz-manager -f \"" + config.string() +
                                                  "\") configured the log.") == c.used);
        CHILD_CHECK(checks, IsACEServiceConfiguratorUsed() == c.used);
        CHILD_CHECK(checks, fs::exists(configLog) == c.used);
        CHILD_CHECK(checks, fs::exists(appLog) == !c.used);
        CHILD_CHECK(checks, Contains(written, "group or others may write it") == !c.used);
        if (checks.Failed())
            std::fprintf(stderr, "log:\n%s\n", log.c_str());
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, ACEServiceConfigTest,
                         ::testing::Values(ConfigCase{"Private", 0600, true}, ConfigCase{"ReadableByAll", 0644, true},
                                           ConfigCase{"GroupWritable", 0620, false},
                                           ConfigCase{"WorldWritable", 0666, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ACELoggingTest, AStartWithoutServiceConfigurationFileSaysNothing)
{
    RunInChild([](ChildChecks& checks) {
        const fs::path dir = kez::test::TestEnvironment::MakeTempDir("ace quiet");
        const fs::path logFile = dir / "Kez QZ Manager - ACE.log";
        const std::string missing = "\"" + (dir / "Kez QZ Manager.conf").string() + "\"";
        const std::string settings = " -p NOTICE|ERROR -f OSTREAM|VERBOSE_LITE -s \"" + logFile.string() + "\"";
        int result = -1;
        const std::string log = StandardErrorOf(dir / "stderr.txt", [&] {
            result = InitializeACELogging("Kez QZ Manager", missing.c_str(), settings.c_str(), false);
        });
        ACE_LOG_MSG->msg_ostream()->flush();
        const std::string written = ReadFileBytes(logFile);
        CHILD_CHECK(checks, result == 0);
        CHILD_CHECK(checks, log.empty());
        CHILD_CHECK(checks, !Contains(written, "ACE_Service_Config"));
        CHILD_CHECK(checks, !Contains(written, "does not exist"));
        if (checks.Failed())
            std::fprintf(stderr, "log:\n%s\nwritten:\n%s\n", log.c_str(), written.c_str());
    });
}

TEST(ACELoggingTest, DefaultSvcConfOfTheCurrentFolderIsNeverRead)
{
    RunInChild([](ChildChecks& checks) {
        const fs::path dir = kez::test::TestEnvironment::MakeTempDir("ace");
        const fs::path planted = dir / "planted.log";
        WriteConfig(dir / "svc.conf", planted, 0600);
        CHILD_CHECK(checks, ::chdir(dir.c_str()) == 0);
        const std::string settings = " -f OSTREAM -s " + (dir / "app.log").string();
        const int result = InitializeACELogging("kez-qz-manager", "", settings.c_str(), false);
        CHILD_CHECK(checks, result == 0);
        CHILD_CHECK(checks, !IsACEServiceConfiguratorUsed());
        CHILD_CHECK(checks, !fs::exists(planted));
        CHILD_CHECK(checks, fs::exists(dir / "app.log"));
    });
}

TEST(ACELoggingTest, StrategyRotatesBySize)
{
    RunInChild([](ChildChecks& checks) {
        const fs::path dir = kez::test::TestEnvironment::MakeTempDir("ace");
        const fs::path logFile = dir / "rotate.log";
        const std::string settings = " -p NOTICE|ERROR -f OSTREAM -i 1 -m 1 -N 3 -o -s " + logFile.string();
        CHILD_CHECK(checks, ProcessACELogSettings(settings.c_str()) == 0);
        const std::string line(200, 'r');
        bool rotated = false;
        for (int round = 0; round < 200 && !rotated; ++round) {
            for (int i = 0; i < 10; ++i)
                ACE_DEBUG((LM_NOTICE, ACE_TEXT("%s\n"), line.c_str()));
            ACE_Time_Value slice(0, 50000);
            ACE_Reactor::instance()->handle_events(slice);
            rotated = fs::exists(dir / "rotate.log.1");
        }
        CHILD_CHECK(checks, rotated);
    });
}

TEST(ACELoggingTest, PriorityHelpersChangeTheMasks)
{
    RunInChild([](ChildChecks& checks) {
        ClearACELogPriorities(LM_INFO | LM_NOTICE, ACE_Log_Msg::PROCESS);
        CHILD_CHECK(checks, (ACE_LOG_MSG->priority_mask(ACE_Log_Msg::PROCESS) & (LM_INFO | LM_NOTICE)) == 0);
        SetACELogPriorities(LM_NOTICE, ACE_Log_Msg::PROCESS);
        CHILD_CHECK(checks, (ACE_LOG_MSG->priority_mask(ACE_Log_Msg::PROCESS) & LM_NOTICE) != 0);
        CHILD_CHECK(checks, (ACE_LOG_MSG->priority_mask(ACE_Log_Msg::PROCESS) & LM_INFO) == 0);
        EnableACEDebugMessages(false);
        CHILD_CHECK(checks, (ACE_LOG_MSG->priority_mask() & LM_DEBUG) == 0);
        EnableACEDebugMessages(true);
        CHILD_CHECK(checks, (ACE_LOG_MSG->priority_mask() & LM_DEBUG) != 0);
        EnableACETracing(true);
        CHILD_CHECK(checks, ACE_LOG_MSG->tracing_enabled());
        EnableACETracing(false);
        CHILD_CHECK(checks, !ACE_LOG_MSG->tracing_enabled());
    });
}

} // namespace
