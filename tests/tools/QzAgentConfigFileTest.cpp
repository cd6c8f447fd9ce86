// qzagent's configuration file: written after each change a console makes (beside, renamed,
// mode 0400), read again at the next start and on SIGHUP, and kept when a change cannot be
// stored or a re-read fails; the statistics and the partnership state it reports. The program
// is KEZ_QZAGENT_BINARY.

#include "tools/QzAgentProcess.h"

#include "base/deploy/config/VDeployAgentConfigFile.h"
#include "base/deploy/connection/VUDPCommandInterpreterApplication.h"
#include "base/deploy/protocol/DeployAgentCommands.h"
#include "base/deploy/protocol/TCPCommandInterpreterApplication.h"
#include "base/utilities/TextConversion.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

using kez::test::agent::AgentConnection;
using kez::test::agent::AgentProcess;

namespace {

template <class T>
std::optional<T> ReadAnswer(const std::optional<std::string>& line, int code, EDeployAgentParameterKind kind)
{
    CVTCPCommandInterpreterApplication interpreter;
    if (!line || interpreter.Interpret(*line) != static_cast<std::uint32_t>(code) ||
        interpreter.GetKinds().size() != 1 || interpreter.GetKinds()[0] != kind)
        return std::nullopt;
    const T* value = interpreter.GetValue<T>(0);
    return value == nullptr ? std::nullopt : std::optional<T>(*value);
}

std::optional<SDeployAgentConfiguration> AskConfiguration(AgentConnection& console)
{
    return ReadAnswer<SDeployAgentConfiguration>(console.Ask(BuildCommandWithoutFields(eCommand418)), 418,
                                                 eParamConfiguration);
}

struct SFileContent
{
    int read = -1;
    SDeployAgentConfiguration config;
    std::vector<SDeployAgentServer> servers;
    std::string knownServers;
};

SFileContent ReadFile(const AgentProcess& agent)
{
    CVDeployAgentConfigFile file(kez::utils::FromUtf8(agent.Config().string()));
    SFileContent content;
    content.read = file.Read();
    file.FillConfiguration(content.config, content.servers, L"/unused");
    content.knownServers = file.GetTokenText(CVDeployAgentConfigFile::eTokenKnownServers);
    return content;
}

unsigned Mode(const std::filesystem::path& path)
{
    struct stat status = {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

std::vector<std::string> FolderNames(const AgentProcess& agent)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(agent.Folder()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(QzAgentConfigFileTest, EachChangeIsWrittenAndReadAtTheNextStart)
{
    AgentProcess agent;
    AgentProcess::WriteFile(agent.Config(), "$TOKEN_FILE_VERSION$=\"1\"\n$DataDirectory$=\"/srv/agent\"\n"
                                            "$KnownServers$=\"kept as it is\"\n");
    AgentConnection console;
    ASSERT_TRUE(agent.StartAndOpen(console));
    const SDeployAgentServer main{L"Main", L"NS1", 80, 1};
    const std::vector<std::string> commands = {
        BuildCommandSetEventLogLevel(0, 1),
        BuildCommandSetTimeoutInMsForFailover(45000, 1),
        BuildCommandSetDataDirectory(L"/srv/other agent", 1),
        BuildCommandSetBufferMultiplier(42, 1),
        BuildCommandSetPortUDP(19400, 1),
        BuildCommandAddScheduleServer(main, 1),
        BuildCommandHAConnect(SHAPartner(L"partner", 19395, L"127.0.0.9"), 1),
    };
    for (const std::string& command : commands) {
        const std::optional<std::string> answer = console.Ask(command);
        ASSERT_TRUE(answer.has_value()) << command;
        EXPECT_TRUE(answer->size() == 5 && answer->substr(3) == " 0") << command << " -> " << *answer;
        EXPECT_EQ(Mode(agent.Config()), 0400u) << command;
    }
    // Only the file itself is left beside it.
    EXPECT_EQ(FolderNames(agent),
              std::vector<std::string>({"DeployAgentConfig.cfg", "agent.log", "credentials", "stderr.txt"}));

    const SFileContent written = ReadFile(agent);
    ASSERT_EQ(written.read, 0);
    EXPECT_EQ(written.config.eventLogLevel, 0u);
    EXPECT_EQ(written.config.timeoutInMsForFailover, 45000u);
    EXPECT_EQ(written.config.dataDirectory, L"/srv/other agent");
    EXPECT_EQ(written.config.bufferMultiplier, 42u);
    EXPECT_EQ(written.config.portUDP, 19400u);
    EXPECT_EQ(written.config.haPartner, L"PARTNER");
    EXPECT_EQ(written.config.haPortTCP, 19395u);
    EXPECT_EQ(written.config.haModeCurrent, 1u);
    EXPECT_EQ(written.servers, std::vector<SDeployAgentServer>({main}));
    EXPECT_EQ(written.knownServers, "kept as it is");
    EXPECT_EQ(agent.Stop(), 0);

    AgentProcess::WriteFile(agent.Folder() / "agent.log", "");
    AgentConnection again;
    ASSERT_TRUE(agent.StartAndOpen(again));
    const auto config = AskConfiguration(again);
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->dataDirectory, L"/srv/other agent");
    EXPECT_EQ(config->haPartner, L"PARTNER");
    EXPECT_EQ(again.Ask(BuildCommandAddScheduleServer(main, 1)), std::optional<std::string>("206 1"));
    EXPECT_EQ(again.Ask(BuildCommandRemoveScheduleServer({L"Main", L"NS1", 80, 1, false}, 1)),
              std::optional<std::string>("226 0"));
    EXPECT_EQ(ReadFile(agent).servers, std::vector<SDeployAgentServer>());
    EXPECT_EQ(agent.Stop(), 0);
}

TEST(QzAgentConfigFileTest, AChangeTheFileCannotHoldIsRefusedAndUndone)
{
    AgentProcess agent;
    AgentProcess::WriteFile(agent.Credentials(), "server ns1 Main=1 agent s3cret-pw\n", 0600);
    AgentConnection console;
    ASSERT_TRUE(agent.StartAndOpen(console));
    struct SCase
    {
        std::string command;
        std::string answer;
    };
    // '=' cannot stand in a token's value, and the file holds numbers of 31 bits.
    const std::vector<SCase> cases = {
        {BuildCommandSetDataDirectory(L"/srv/a=b", 1), "216 1"},
        {BuildCommandSetGlobalTimeoutInMs(0x80000000u, 1), "230 1"},
        {BuildCommandAddScheduleServer({L"Main=1", L"NS1", 80, 1}, 1), "206 4"},
        {BuildCommandHAConnect(SHAPartner(L"part=ner", 19395, L""), 1), "227 6"},
    };
    const std::optional<SDeployAgentConfiguration> before = AskConfiguration(console);
    ASSERT_TRUE(before.has_value());
    for (const SCase& entry : cases)
        EXPECT_EQ(console.Ask(entry.command), std::optional<std::string>(entry.answer)) << entry.command;
    EXPECT_EQ(AskConfiguration(console), before);
    EXPECT_EQ(console.Ask(BuildCommandWithoutFields(eCommand404)), std::optional<std::string>("404 0"));
    EXPECT_TRUE(agent.Logged("configuration: not written: a value the file cannot hold"));
    // The file was never written.
    EXPECT_EQ(Mode(agent.Config()), 0644u);
    EXPECT_EQ(agent.Stop(), 0);
}

TEST(QzAgentConfigFileTest, ReReadTakesAGoodFileAndKeepsTheLastGoodOne)
{
    AgentProcess agent;
    AgentConnection console;
    ASSERT_TRUE(agent.StartAndOpen(console));

    AgentProcess::WriteFile(agent.Config(), "$TOKEN_FILE_VERSION$=\"1\"\n$DataDirectory$=\"/srv/agent\"\n"
                                            "$BufferMultiplier$=\"-3\"\n");
    ASSERT_TRUE(agent.Process().Signal(SIGHUP));
    ASSERT_TRUE(agent.WaitLogged("configuration: re-read failed: \"" + agent.Config().string() +
                                 "\" holds a value that does not read, is larger than 4 MiB or cannot be read to "
                                 "its end; the last good one stays"));
    const auto kept = AskConfiguration(console);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->bufferMultiplier, 20u);
    EXPECT_EQ(kept->dataDirectory, L"/srv/agent");

    AgentProcess::WriteFile(agent.Config(), "$TOKEN_FILE_VERSION$=\"1\"\n$PortUDP$=\"70000\"\n");
    ASSERT_TRUE(agent.Process().Signal(SIGHUP));
    ASSERT_TRUE(agent.WaitLogged("configuration: re-read failed: \"" + agent.Config().string() +
                                 "\" holds PortUDP=\"70000\", a port outside 0 to 65535; the last good one stays"));

    AgentProcess::WriteFile(agent.Config(), "$TOKEN_FILE_VERSION$=\"1\"\n$DataDirectory$=\"/srv/next\"\n"
                                            "$BufferMultiplier$=\"30\"\n$ServersToListen$=\"Main,NS1,80,1\"\n");
    ASSERT_TRUE(agent.Process().Signal(SIGHUP));
    ASSERT_TRUE(agent.WaitLogged("configuration: re-read"));
    const auto taken = AskConfiguration(console);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->bufferMultiplier, 30u);
    EXPECT_EQ(taken->dataDirectory, L"/srv/next");
    EXPECT_NE(console.Ask(BuildCommandWithoutFields(eCommand404)), std::optional<std::string>("404 0"));
    EXPECT_EQ(agent.Stop(), 0);
}

TEST(QzAgentConfigFileTest, StatisticsCarryTheClockTheStartAndThePartnership)
{
    AgentProcess agent;
    AgentConnection console;
    const auto startedBefore = static_cast<std::uint64_t>(std::time(nullptr));
    ASSERT_TRUE(agent.StartAndOpen(console));
    const auto statistics = [&console] {
        return ReadAnswer<SDeployAgentStatistics>(console.Ask(BuildCommandWithoutFields(eCommand417)), 417,
                                                  eParamStatistics);
    };
    const auto first = statistics();
    ASSERT_TRUE(first.has_value());
    EXPECT_GE(first->general.value2, startedBefore);
    EXPECT_GE(first->general.value1, first->general.value2);
    EXPECT_LE(first->general.value1, static_cast<std::uint64_t>(std::time(nullptr)));
    EXPECT_EQ(first->general.lastValue, 0u);
    // Total, then free.
    EXPECT_GT(first->health.memory.value2, 0);
    EXPECT_LE(first->health.memory.value3, first->health.memory.value2);
    EXPECT_LE(first->health.diskSpace.value3, first->health.diskSpace.value2);

    ASSERT_EQ(console.Ask(BuildCommandHAConnect(SHAPartner(L"partner", 19391, L""), 1)),
              std::optional<std::string>("227 0"));
    const auto properties =
        ReadAnswer<SDeployAgentProperties>(console.Ask(BuildCommandWithoutFields(eCommand419)), 419, eParamProperties);
    ASSERT_TRUE(properties.has_value());
    // Kept and reported, never contacted: its state is unknown.
    EXPECT_EQ(properties->statistics.general.lastValue, 1u);
    EXPECT_EQ(properties->configuration.haPartner, L"PARTNER");
    EXPECT_EQ(properties->configuration.haModeCurrent, 1u);
    EXPECT_EQ(properties->configuration.haModeOriginal, 1u);
    ASSERT_EQ(console.Ask(BuildCommandHADisconnect(1)), std::optional<std::string>("228 0"));
    const auto after = statistics();
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->general.lastValue, 0u);
    EXPECT_EQ(agent.Stop(), 0);
}

TEST(QzAgentConfigFileTest, TheSearchAnswerTellsThePartnershipAndWhetherTheAgentIsIdle)
{
    const auto searched = [](AgentProcess& agent) -> std::optional<SInitializeInfo> {
        const std::vector<std::string> answers = kez::test::agent::Search(agent.Host(), agent.UdpPort());
        CVUDPCommandInterpreterApplication interpreter;
        if (answers.size() != 1 || interpreter.Interpret(answers[0].substr(0, answers[0].size() - 1)) != 2 ||
            interpreter.GetInitializeInfo() == nullptr)
            return std::nullopt;
        return *interpreter.GetInitializeInfo();
    };
    AgentProcess idle;
    AgentConnection console;
    ASSERT_TRUE(idle.StartAndOpen(console));
    auto info = searched(idle);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->shortValue1, 0);
    EXPECT_EQ(info->shortValue3, 1);
    ASSERT_EQ(console.Ask(BuildCommandHAConnect(SHAPartner(L"partner", 19391, L""), 1)),
              std::optional<std::string>("227 0"));
    info = searched(idle);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->shortValue1, 1);
    EXPECT_EQ(info->shortValue4, 1);
    EXPECT_EQ(info->text1, L"PARTNER");
    EXPECT_EQ(idle.Stop(), 0);

    AgentProcess busy;
    ASSERT_TRUE(busy.Start({"--demo-tasks", "1"}));
    info = searched(busy);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->shortValue3, 0);
    EXPECT_EQ(busy.Stop(), 0);
}

TEST(QzAgentConfigFileTest, AMissingFileIsWrittenWithTheDefaultsAndTheAgentSaysWhere)
{
    AgentProcess agent;
    std::filesystem::remove(agent.Config());
    AgentConnection console;
    ASSERT_TRUE(agent.StartAndOpen(console));
    const std::string said = agent.ErrorText();
    EXPECT_EQ(said, "qzagent: no configuration file; wrote the default one to \"" + agent.Config().string() + "\"\n");
    const SFileContent written = ReadFile(agent);
    ASSERT_EQ(written.read, 0);
    EXPECT_EQ(written.config.portTCP, SDeployAgentConfiguration().portTCP);
    EXPECT_EQ(written.servers, std::vector<SDeployAgentServer>());
    EXPECT_EQ(Mode(agent.Config()), 0400u);
    // A file that names no data directory keeps the agent's data beside it.
    const auto config = AskConfiguration(console);
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->dataDirectory, kez::utils::FromUtf8(agent.Folder().string()));
    EXPECT_EQ(agent.Stop(), 0);

    // The next start reads the file written and says nothing about it.
    ASSERT_TRUE(agent.Start());
    EXPECT_EQ(agent.ErrorText(), "");
    EXPECT_EQ(agent.Stop(), 0);
}

TEST(QzAgentConfigFileTest, AFileThatDoesNotReadIsRefusedWithItsNameAndItsFault)
{
    struct SCase
    {
        const char* what;
        std::function<std::filesystem::path(AgentProcess&)> prepare;
        std::string fault;
    };
    const auto written = [](const std::string& text) {
        return [text](AgentProcess& agent) {
            AgentProcess::WriteFile(agent.Config(), text);
            return agent.Config();
        };
    };
    std::vector<SCase> cases = {
        {"empty", written(""), "is empty"},
        {"a folder",
         [](AgentProcess& agent) {
             std::filesystem::remove(agent.Config());
             std::filesystem::create_directory(agent.Config());
             return agent.Config();
         },
         "is a folder, not a file"},
        {"without version", written("$DataDirectory$=\"/srv/agent\"\n"), "has no $TOKEN_FILE_VERSION$ line"},
        {"of another version", written("$TOKEN_FILE_VERSION$=\"2\"\n"), "is not of version 1"},
        {"a value that does not read", written("$TOKEN_FILE_VERSION$=\"1\"\n$BufferMultiplier$=\"-3\"\n"),
         "holds a value that does not read"},
        // A port is 0 (a free one) to 65535: anything above would be cut to 16 bits or left unread.
        {"a UDP port above 65535", written("$TOKEN_FILE_VERSION$=\"1\"\n$PortUDP$=\"65536\"\n"),
         "holds PortUDP=\"65536\", a port outside 0 to 65535"},
        {"a TCP port beyond 32 bits", written("$TOKEN_FILE_VERSION$=\"1\"\n$PortTCP$=\"4294967296\"\n"),
         "holds PortTCP=\"4294967296\", a port outside 0 to 65535"},
        {"a partner port above 65535", written("$TOKEN_FILE_VERSION$=\"1\"\n$PortTCP$=\"0\"\n$HAPortTCP$=\"131072\"\n"),
         "holds HAPortTCP=\"131072\", a port outside 0 to 65535"},
        {"in a folder that is not there",
         [](AgentProcess& agent) { return agent.Folder() / "missing" / "DeployAgentConfig.cfg"; },
         "the default one cannot be written to"},
    };
    // The superuser opens every file.
    if (::geteuid() != 0)
        cases.push_back({"unreadable",
                         [](AgentProcess& agent) {
                             ::chmod(agent.Config().c_str(), 0);
                             return agent.Config();
                         },
                         "cannot be opened: Permission denied"});
    for (const SCase& entry : cases) {
        SCOPED_TRACE(entry.what);
        AgentProcess agent;
        const std::filesystem::path config = entry.prepare(agent);
        std::vector<std::string> arguments = agent.Arguments();
        arguments[1] = config.string();
        EXPECT_EQ(agent.RunToEnd(arguments), 2);
        const std::string said = agent.ErrorText();
        EXPECT_NE(said.find("\"" + config.string() + "\""), std::string::npos) << said;
        EXPECT_NE(said.find(entry.fault), std::string::npos) << said;
        // A sentence, never a bare result number.
        EXPECT_FALSE(std::regex_search(said, std::regex("\\(\\d+\\)"))) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}
