// qzagent's answers to the queries, the task commands and the high-availability commands, read
// with the console's readers, and the events they send. The program is KEZ_QZAGENT_BINARY.

#include "tools/AgentAnswers.h"
#include "tools/QzAgentProcess.h"

#include "base/deploy/protocol/DeployAgentCodec.h"
#include "base/deploy/protocol/DeployAgentCommands.h"
#include "base/utilities/TextConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using kez::test::agent::AgentConnection;
using kez::test::agent::AgentProcess;
using kez::test::agent::ReadAnswer;

namespace {

// Makes one wire line of the command number code, the server's text as a single encoded field, and
// a closing 1. Encoding the text first keeps it one field, however many values the server itself
// is written with.
std::string ServerCommand(int code, const SDeployAgentServer& server)
{
    std::wstring text;
    kez::deploy::DeployAgentServerToText(server, text);
    return kez::deploy::ConvertTextToWire(
        kez::deploy::MakeLine(static_cast<std::uint32_t>(code), kez::deploy::EncodeField(text) + L",1"));
}

// The same layout for command 226. The last value of the server given here is the force flag:
// false leaves a server that a task runs on, true removes it all the same.
std::string RemoveCommand(const SDeployAgentServerEx& server)
{
    std::wstring text;
    kez::deploy::DeployAgentServerExToText(server, text);
    return kez::deploy::ConvertTextToWire(kez::deploy::MakeLine(226, kez::deploy::EncodeField(text) + L",1"));
}

// Nests two levels of fields: the writer joins name, port and address into one text, and that text
// is then encoded again as the first field of command 227. Without the second encoding the three
// values would stand as fields of the command itself.
std::string PartnerCommand(const std::wstring& name, std::uint32_t port, const std::wstring& address)
{
    const std::wstring partner = kez::deploy::CFieldWriter().Add(name).Add(port).Add(address).Text();
    return kez::deploy::ConvertTextToWire(kez::deploy::MakeLine(227, kez::deploy::EncodeField(partner) + L",1"));
}

} // namespace

// The steps build on each other within one agent: the timeout, folder and server set along the way
// are what the later configuration, list, statistics and properties answers are compared with.
// Moving a setter below its readers breaks them.
TEST(QzAgentCommandsTest, QueriesAnswerFromTheAgentsState)
{
    AgentProcess agent;
    AgentConnection console;
    ASSERT_TRUE(agent.StartAndOpen(console, {"--demo-tasks", "2"}));

    // ReadAnswer is given the number the answer must carry and the kind of its parameter. It gives
    // an optional, so each result is asserted before it is dereferenced.
    const auto tasks =
        ReadAnswer<CVecOfRunningTasks>(console.Ask(BuildCommandGetRunningTasks()), 406, eParamVecOfRunningTasks);
    ASSERT_TRUE(tasks.has_value());
    // Demo tasks take thread ids from 1000 upwards and carry the id in their name, so two tasks
    // are 1000 and "Demo task 1001".
    ASSERT_EQ(tasks->size(), 2u);
    EXPECT_EQ((*tasks)[0].threadId, 1000u);
    EXPECT_EQ((*tasks)[1].name, L"Demo task 1001");
    EXPECT_EQ((*tasks)[0].taskType, eDeployAgentTaskTypeRealtime);

    const auto positions = ReadAnswer<CVecOfTaskPositionBase>(
        console.Ask(BuildCommandGetAllRunningTasksCurrentPosition()), 409, eParamVecOfTaskPositionBase);
    ASSERT_TRUE(positions.has_value());
    ASSERT_EQ(positions->size(), 2u);
    EXPECT_EQ((*positions)[1].threadId, 1001u);
    EXPECT_EQ((*positions)[1].totalAmount, 100u);

    const auto info =
        ReadAnswer<STaskAdvancedInfo>(console.Ask(BuildCommandGetTaskAdvancedInfo(1001)), 412, eParamTaskAdvancedInfo);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->uuid, (*tasks)[1].taskUUID);
    EXPECT_EQ(info->text1, L"Demo task 1001");
    // No task has thread id 7. The agent still answers 412 with a readable but empty value, so an
    // unknown task shows by its null uuid and empty statistics, not by a failed read.
    const auto unknown =
        ReadAnswer<STaskAdvancedInfo>(console.Ask(BuildCommandGetTaskAdvancedInfo(7)), 412, eParamTaskAdvancedInfo);
    ASSERT_TRUE(unknown.has_value());
    EXPECT_TRUE(unknown->destinationStats.empty());
    EXPECT_TRUE(unknown->uuid.IsNull());

    // Setters answer with a number and a result, where 0 means accepted. Both values have to come
    // back in the two configuration answers below and again in the properties at the end.
    ASSERT_EQ(console.Ask(BuildCommandSetGlobalTimeoutInMs(31000, 1)), std::optional<std::string>("230 0"));
    ASSERT_EQ(console.Ask(BuildCommandSetDataDirectory(L"/srv/other", 1)), std::optional<std::string>("216 0"));
    // Two queries for the same configuration: 418 is answered under its own number, 700 under 701.
    // The payload is read the same way for both.
    for (const int code : {418, 700}) {
        SCOPED_TRACE(code);
        const auto config = ReadAnswer<SDeployAgentConfiguration>(
            console.Ask(code == 418 ? BuildCommandWithoutFields(eCommand418) : BuildCommand700(1)),
            code == 418 ? 418 : 701, eParamConfiguration);
        ASSERT_TRUE(config.has_value());
        EXPECT_EQ(config->defaultGlobalTimeoutInMs, 31000u);
        EXPECT_EQ(config->dataDirectory, L"/srv/other");
        EXPECT_EQ(config->portTCP, 19393u) << "the configured port, not the one listened on";
    }

    // Sent as "ns1" but listed as "NS1" from here on: the agent stores the second value in upper
    // case. The answer to 205 comes under 206.
    ASSERT_EQ(console.Ask(ServerCommand(205, {L"Main", L"ns1", 80, 1})), std::optional<std::string>("206 0"));
    // As with the configuration, the older query 404 answers under its own number and 710 answers
    // under 711, with the same list.
    for (const int code : {404, 710}) {
        SCOPED_TRACE(code);
        const auto servers = ReadAnswer<std::vector<SDeployAgentServer>>(
            console.Ask(code == 404 ? BuildCommandWithoutFields(eCommand404) : BuildCommand710(1)),
            code == 404 ? 404 : 711, eParamDeployAgentServerList);
        ASSERT_TRUE(servers.has_value());
        EXPECT_EQ(*servers, std::vector<SDeployAgentServer>({{L"Main", L"NS1", 80, 1}}));
    }
    const auto general = ReadAnswer<SDeployAgentStatisticsGeneral>(console.Ask(BuildCommandWithoutFields(eCommand413)),
                                                                   413, eParamStatisticsGeneral);
    ASSERT_TRUE(general.has_value());
    EXPECT_EQ(general->servers.size(), 1u);
    EXPECT_EQ(general->text, L"Agent1");
    const auto memory = ReadAnswer<SDeployAgentStatisticsMemory>(console.Ask(BuildCommandWithoutFields(eCommand414)),
                                                                 414, eParamStatisticsMemory);
    ASSERT_TRUE(memory.has_value());
    // The amount depends on the machine, so only its being above zero can be checked. For disk
    // space and health below, it is enough that the answer can be read.
    EXPECT_GT(memory->value2, 0);
    EXPECT_TRUE(ReadAnswer<SDeployAgentStatisticsDiskSpace>(console.Ask(BuildCommandWithoutFields(eCommand415)), 415,
                                                            eParamStatisticsDiskSpace));
    EXPECT_TRUE(ReadAnswer<SDeployAgentStatisticsHealth>(console.Ask(BuildCommandWithoutFields(eCommand416)), 416,
                                                         eParamStatisticsHealth));

    struct SCase
    {
        std::string command;
        const char* answer;
    };
    // These answers are short enough to compare as raw text. For 407 the last value tells whether
    // the task was found: thread 1000 gives "1000,100,0", the unknown thread 9 gives "9,0,1".
    // Commands 704, 706 and 708 answer under the next number up.
    const std::vector<SCase> scalars = {
        {BuildCommandWithoutFields(eCommand400), "400 2"},
        {BuildCommandWithoutFields(eCommand401), "401 1"},
        {BuildCommandWithoutFields(eCommand402), "402 0"},
        {BuildCommandWithoutFields(eCommand405), "405 0"},
        {BuildCommand407(1000), "407 1000,100,0"},
        {BuildCommand407(9), "407 9,0,1"},
        {BuildCommand704(3, 1), "705 0"},
        {BuildCommand706(3, 1), "707 0"},
        {BuildCommand708(1), "709 0"},
    };
    for (const SCase& entry : scalars)
        EXPECT_EQ(console.Ask(entry.command), std::optional<std::string>(entry.answer)) << entry.command;
    const auto position = ReadAnswer<STaskPosition>(console.Ask(BuildCommand408(1000)), 408, eParamTaskPosition);
    ASSERT_TRUE(position.has_value());
    EXPECT_EQ(position->threadId, 1000u);
    EXPECT_EQ(position->extraValue, 0);
    // One answer that bundles configuration, statistics and version, so the settings made earlier
    // must show here too.
    const auto properties =
        ReadAnswer<SDeployAgentProperties>(console.Ask(BuildCommandGetProperties()), 419, eParamProperties);
    ASSERT_TRUE(properties.has_value());
    EXPECT_EQ(properties->configuration.defaultGlobalTimeoutInMs, 31000u);
    EXPECT_EQ(properties->configuration.dataDirectory, L"/srv/other");
    EXPECT_EQ(properties->statistics.general.servers, std::vector<SDeployAgentServer>({{L"Main", L"NS1", 80, 1}}));
    EXPECT_EQ(properties->versionInfo.version1, DBVERSION(2, 3, 0, 0, false));
    EXPECT_EQ(agent.Stop(), 0);
}

// Answers and events arrive on the same connection. After each command that causes an event, the
// answer comes first and the event is then taken with Read, so every expected event has to be read
// before the next command's answer is looked at.
TEST(QzAgentCommandsTest, TaskCommandsChangeTheTasksAndSendEvents)
{
    AgentProcess agent;
    AgentConnection console;
    ASSERT_TRUE(agent.StartAndOpen(console, {"--demo-tasks", "2"}));
    // Events have to be switched on for this connection first, or the reads below would have
    // nothing to take.
    ASSERT_EQ(console.Ask(BuildCommandSetReceiveEvents(1, 1)), std::optional<std::string>("205 0"));
    // Refused with 1 while demo tasks run. The same command is accepted at the end of the test,
    // once the only task left is paused.
    EXPECT_EQ(console.Ask(BuildCommandSetOriginalDDCBehaviour(1, 1)), std::optional<std::string>("229 1"))
        << "tasks run";

    EXPECT_EQ(console.Ask(BuildCommandPauseTask(1000, 1)), std::optional<std::string>("208 1000,0"));
    EXPECT_EQ(ReadAnswer<SEventTaskPaused>(console.Read(), 603, eParamEventTaskPaused),
              SEventTaskPaused(1000, eDeployAgentPaused));
    EXPECT_EQ(console.Ask(BuildCommandContinueTask(1000, 1)), std::optional<std::string>("209 1000,0"));
    EXPECT_EQ(console.Read(), std::optional<std::string>("604 1000"));
    // A task that continues already: the answer only.
    EXPECT_EQ(console.Ask(BuildCommandContinueTask(1000, 1)), std::optional<std::string>("209 1000,0"));
    // The second continue above must not have sent an event: a stray 604 would be read next, in
    // place of the 602 expected for this stop.
    EXPECT_EQ(console.Ask(BuildCommandStopTask(1000, 1)), std::optional<std::string>("210 1000,0"));
    EXPECT_EQ(ReadAnswer<STaskFinished>(console.Read(), 602, eParamTaskFinished), STaskFinished(1000, 0));
    // The task is gone after the first stop, so its id is now unknown and the result is 1. No
    // event follows, which the next Read confirms by finding a 600.
    EXPECT_EQ(console.Ask(BuildCommandStopTask(1000, 1)), std::optional<std::string>("210 1000,1"));

    // Taken before the restarts, this is the expected value of both 600 events below: a restarted
    // task keeps its thread id, uuid and the rest of its description.
    const auto tasks =
        ReadAnswer<CVecOfRunningTasks>(console.Ask(BuildCommandGetRunningTasks()), 406, eParamVecOfRunningTasks);
    ASSERT_TRUE(tasks.has_value());
    ASSERT_EQ(tasks->size(), 1u);
    EXPECT_EQ(console.Ask(BuildCommandRestartTaskByThreadID(1001, 1)), std::optional<std::string>("224 1001,0"));
    EXPECT_EQ(ReadAnswer<SRunningTask>(console.Read(), 600, eParamRunningTask), (*tasks)[0]);
    const auto restarted = ReadAnswer<STaskRestartedByTaskID>(
        console.Ask(BuildCommandRestartTaskByTaskID((*tasks)[0].taskUUID, 1)), 225, eParamTaskRestartedByTaskID);
    EXPECT_EQ(restarted, STaskRestartedByTaskID((*tasks)[0].taskUUID, 0));
    EXPECT_EQ(ReadAnswer<SRunningTask>(console.Read(), 600, eParamRunningTask), (*tasks)[0]);
    // No task has this uuid. The answer repeats it with result 1, and no event is sent.
    EXPECT_EQ(ReadAnswer<STaskRestartedByTaskID>(console.Ask(BuildCommandRestartTaskByTaskID(CUUID(5), 1)), 225,
                                                 eParamTaskRestartedByTaskID),
              STaskRestartedByTaskID(CUUID(5), 1));
    EXPECT_EQ(console.Ask(BuildCommandPauseTask(1001, 1)), std::optional<std::string>("208 1001,0"));
    // Takes the pause event off the connection, so that it is not mistaken for the next answer.
    // Its content was checked for task 1000 above.
    ASSERT_TRUE(console.Read().has_value());
    // Task 1001 still exists but is paused, and a paused task does not count as running, so the
    // command now gets 0.
    EXPECT_EQ(console.Ask(BuildCommandSetOriginalDDCBehaviour(1, 1)), std::optional<std::string>("229 0"))
        << "no task runs";
    EXPECT_EQ(agent.Stop(), 0);
}

// Follows one partnership from none, through connected, to none again. Each change that succeeds
// sends two events in a fixed order, the 614 status and then 615 with 1 or 0; a refused command
// sends neither.
TEST(QzAgentCommandsTest, PartnershipCommandsSendTheirStatus)
{
    AgentProcess agent;
    AgentConnection console;
    ASSERT_TRUE(agent.StartAndOpen(console));
    ASSERT_EQ(console.Ask(BuildCommandSetReceiveEvents(1, 1)), std::optional<std::string>("205 0"));
    // There is no partner yet to disconnect from, hence result 1.
    EXPECT_EQ(console.Ask(BuildCommandHADisconnect(1)), std::optional<std::string>("228 1"));
    // The name is sent in lower case and comes back as "PARTNER" in both the status event and the
    // configuration.
    EXPECT_EQ(console.Ask(PartnerCommand(L"partner", 19391, L"127.0.0.9")), std::optional<std::string>("227 0"));
    EXPECT_EQ(ReadAnswer<SHAStatus>(console.Read(), 614, eParamHAStatus), SHAStatus(L"PARTNER", 1, 1, 0, L"connected"));
    EXPECT_EQ(console.Read(), std::optional<std::string>("615 1"));
    // Only one partner at a time: the second is refused, and the configuration read next still
    // names the first with its address.
    EXPECT_EQ(console.Ask(PartnerCommand(L"other", 19391, L"127.0.0.8")), std::optional<std::string>("227 1"));
    const auto config = ReadAnswer<SDeployAgentConfiguration>(console.Ask(BuildCommandWithoutFields(eCommand418)), 418,
                                                              eParamConfiguration);
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->haPartner, L"PARTNER");
    EXPECT_EQ(config->haPartnerIP, L"127.0.0.9");
    EXPECT_EQ(console.Ask(BuildCommandHADisconnect(1)), std::optional<std::string>("228 0"));
    // After the disconnect the status equals a default-constructed one, so no name or text of the
    // old partner is left in it.
    EXPECT_EQ(ReadAnswer<SHAStatus>(console.Read(), 614, eParamHAStatus), SHAStatus());
    EXPECT_EQ(console.Read(), std::optional<std::string>("615 0"));
    EXPECT_EQ(agent.Stop(), 0);
}

TEST(QzAgentCommandsTest, StartsFromItsConfigurationFile)
{
    AgentProcess agent;
    // The file has to exist before the agent starts. In the server list ";" separates servers and
    // "," the values of one, so this line holds two servers.
    AgentProcess::WriteFile(agent.Config(), "$TOKEN_FILE_VERSION$=\"1\"\n$PortTCP$=\"0\"\n$PortUDP$=\"0\"\n"
                                            "$EventLogLevel$=\"0\"\n$BufferMultiplier$=\"42\"\n"
                                            "$ServersToListen$=\"Main,NS1,80,1;Other,NS2,81,1\"\n"
                                            "$DataDirectory$=\"/srv/agent\"\n");
    std::vector<std::string> arguments = agent.Arguments();
    // Without --tcp-port and --udp-port: the file's ports, 0 taking free ones.
    for (const char* option : {"--tcp-port", "--udp-port"}) {
        // Removes the option and the value after it, hence two elements. This relies on Arguments
        // listing both options, each followed by its value.
        const auto at = std::find(arguments.begin(), arguments.end(), option);
        arguments.erase(at, at + 2);
    }
    // One demo task is needed below, to keep the first server in use when its removal is tried.
    arguments.insert(arguments.end(), {"--demo-tasks", "1"});
    ASSERT_TRUE(agent.StartWith(arguments));
    // The file asks for port 0, so a port other than 0 here is the free one the agent took.
    EXPECT_NE(agent.TcpPort(), 0);
    AgentConnection console;
    ASSERT_TRUE(agent.Open(console));
    const auto config = ReadAnswer<SDeployAgentConfiguration>(console.Ask(BuildCommandWithoutFields(eCommand418)), 418,
                                                              eParamConfiguration);
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->eventLogLevel, 0u);
    EXPECT_EQ(config->bufferMultiplier, 42u);
    EXPECT_EQ(config->dataDirectory, L"/srv/agent");
    // Compared as an optional: an answer that cannot be read is unequal to the list and fails the
    // check without an assertion of its own.
    const auto servers = ReadAnswer<std::vector<SDeployAgentServer>>(
        console.Ask(BuildCommandWithoutFields(eCommand404)), 404, eParamDeployAgentServerList);
    EXPECT_EQ(servers, std::vector<SDeployAgentServer>({{L"Main", L"NS1", 80, 1}, {L"Other", L"NS2", 81, 1}}));
    // The demo task runs on the first server: it stays unless the removal is forced.
    EXPECT_EQ(console.Ask(RemoveCommand({L"Main", L"NS1", 80, 1, false})), std::optional<std::string>("226 3"));
    // The same server with the force flag set: 3 becomes 0 although the task was on it. The other
    // server has no task, so it goes without force.
    EXPECT_EQ(console.Ask(RemoveCommand({L"Main", L"NS1", 80, 1, true})), std::optional<std::string>("226 0"));
    EXPECT_EQ(console.Ask(RemoveCommand({L"Other", L"NS2", 81, 1, false})), std::optional<std::string>("226 0"));
    // With both servers removed the list answer is just a count of zero, compared as raw text.
    EXPECT_EQ(console.Ask(BuildCommandWithoutFields(eCommand404)), std::optional<std::string>("404 0"));
    EXPECT_EQ(agent.Stop(), 0);
}

TEST(QzAgentCommandsTest, TextThatIsNotUtf8IsRefusedAndNeverStored)
{
    AgentProcess agent;
    AgentConnection console;
    ASSERT_TRUE(agent.StartAndOpen(console));
    // A good folder is stored first, so that each refusal below can be checked against a known
    // value that must survive it.
    ASSERT_EQ(console.Ask(BuildCommandSetDataDirectory(L"/srv/kept", 1)), std::optional<std::string>("216 0"));
    struct SCase
    {
        const char* what;
        std::string bytes;
    };
    // Each entry breaks a different rule of UTF-8. C0 AF would decode to 2F, a slash that fits in
    // one byte; ED A0 80 to the surrogate D800; F4 90 80 80 to 110000, one past the last code
    // point. E2 82 is the euro sign without its third byte, and the whole sign is accepted at the
    // end.
    const std::vector<SCase> cases = {
        {"a Latin-1 letter", "\xE9"},
        {"a lone continuation byte", "\x80"},
        {"a sequence cut short", "\xE2\x82"},
        {"an overlong slash", "\xC0\xAF"},
        {"an encoded surrogate", "\xED\xA0\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
    };
    for (const SCase& entry : cases) {
        SCOPED_TRACE(entry.what);
        std::string command = BuildCommandSetDataDirectory(L"/srv/a@b", 1);
        // The builder takes wide text, so the raw bytes are put in after the line is built. The
        // "@" only marks the place and must be the first one in the line: for the cut sequence the
        // path becomes "/srv/a", E2 82, "b".
        command.replace(command.find('@'), 1, entry.bytes);
        // A refusal is an ordinary answer with result 1. The connection stays open, and the
        // configuration is asked for over it right after.
        EXPECT_EQ(console.Ask(command), std::optional<std::string>("216 1"));
        // Other commands still read, and the folder is the last good one.
        const auto config = ReadAnswer<SDeployAgentConfiguration>(console.Ask(BuildCommandWithoutFields(eCommand418)),
                                                                  418, eParamConfiguration);
        ASSERT_TRUE(config.has_value());
        EXPECT_EQ(config->dataDirectory, L"/srv/kept");
    }
    // A folder in UTF-8 is taken as it is.
    EXPECT_EQ(console.Ask(BuildCommandSetDataDirectory(L"/srv/Z\u00fcrich \u20ac", 1)),
              std::optional<std::string>("216 0"));
    EXPECT_EQ(agent.Stop(), 0);
}
