#include "base/deploy/protocol/DeployAgentCommands.h"

#include "base/deploy/protocol/DeployAgentCodec.h"
#include "base/deploy/protocol/DeployAgentRecords.h"

#include "base/platform/dbcommon/UUID.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DeployAgentCommandsTest, BuildersWriteTheirWireTexts)
{
    const CUUID task("49DEE533-C6FB-4837-9841-B0BF403E0C89");
    const SDeployAgentServer main{L"Main", L"ns1", 80, 1};
    SDeployAgentServer quoted = main;
    quoted.serverName = L"M\"a";
    const SDeployAgentServerEx removed{L"Main", L"Ns1", 80, 2, true};
    SHAPartner partner;
    partner.name = L"Partner";
    partner.tcpPort = 19391;
    partner.ipAddress = L"10.0.0.2";
    SHAPartnerEx partnerEx;
    partnerEx.name = L"Partner";
    partnerEx.addedValue = 3;
    partnerEx.tcpPort = 19391;
    partnerEx.ipAddress = L"10.0.0.2";
    struct
    {
        const char* name;
        std::string built;
        std::string wire;
    } const cases[] = {
        {"SetPortTCP", BuildCommandSetPortTCP(19393, 1), "200 19393,1"},
        {"SetPortUDP", BuildCommandSetPortUDP(19392, 1), "201 19392,1"},
        {"SetEventLogLevel", BuildCommandSetEventLogLevel(1, 1), "202 1,1"},
        {"SetJournalLogLevel", BuildCommandSetJournalLogLevel(0, 1), "203 0,1"},
        {"SetTimeoutInMsForFailover", BuildCommandSetTimeoutInMsForFailover(30000, 1), "204 30000,1"},
        {"AddScheduleServer", BuildCommandAddScheduleServer(main, 1), R"(205 "\"Main\",\"NS1\",80,1",1)"},
        {"AddScheduleServer quote in name", BuildCommandAddScheduleServer(quoted, 1),
         R"(205 "\"M\"a\",\"NS1\",80,1",1)"},
        {"SetReceiveEvents", BuildCommandSetReceiveEvents(1, 1), "207 1,1"},
        {"PauseTask", BuildCommandPauseTask(4711, 1), "208 4711,1"},
        {"ContinueTask", BuildCommandContinueTask(4711, 1), "209 4711,1"},
        {"StopTask", BuildCommandStopTask(0, 1), "210 0,1"},
        {"PauseService", BuildCommandPauseService(1), "211 1"},
        {"ContinueService", BuildCommandContinueService(1), "212 1"},
        {"StopService", BuildCommandStopService(1), "213 1"},
        {"214", BuildCommand214(1, L"a \"b\",c"), "214 1,a \"b\",c"},
        {"214 empty text", BuildCommand214(1, L""), "214 1,"},
        {"SetLoggingServer", BuildCommandSetLoggingServer(main, 1), R"(215 "\"Main\",\"NS1\",80,1",1)"},
        {"SetDataDirectory", BuildCommandSetDataDirectory(L"C:\\Data", 1), "216 C:\\Data,1"},
        {"SetDataDirectory raw comma", BuildCommandSetDataDirectory(L"/srv/a,b", 1), "216 /srv/a,b,1"},
        {"SetDataDirectory UTF-8", BuildCommandSetDataDirectory(L"/srv/Gr\u00fc\u00dfe", 1),
         "216 /srv/Gr\xc3\xbc\xc3\x9f"
         "e,1"},
        {"217", BuildCommand217(L"x", 1), "217 x,1"},
        {"SetNoOfReconnectTries", BuildCommandSetNoOfReconnectTries(10, 1), "218 10,1"},
        {"SetSleepInMsBetweenReconnectTries", BuildCommandSetSleepInMsBetweenReconnectTries(15000, 1), "219 15000,1"},
        {"SetLogSameLogLevelBufferAmount", BuildCommandSetLogSameLogLevelBufferAmount(100, 1), "220 100,1"},
        {"SetLogCheckInterval", BuildCommandSetLogCheckInterval(10000, 1), "221 10000,1"},
        {"SetDeletionWarningPercent", BuildCommandSetDeletionWarningPercent(99, 1), "222 99,1"},
        {"SetDeletionWarningMaxFiles", BuildCommandSetDeletionWarningMaxFiles(9999999, 1), "223 9999999,1"},
        {"RestartTaskByThreadID", BuildCommandRestartTaskByThreadID(12, 1), "224 12,1"},
        {"RestartTaskByTaskID", BuildCommandRestartTaskByTaskID(task, 1),
         "225 " + task.ToString(CUUID::uuidFmt) + ",1"},
        {"RemoveScheduleServer", BuildCommandRemoveScheduleServer(removed, 1), R"(226 "\"Main\",\"NS1\",80,2,1",1)"},
        {"HAConnect", BuildCommandHAConnect(partner, 1), R"(227 "\"Partner\",19391,\"10.0.0.2\"",1)"},
        {"HADisconnect", BuildCommandHADisconnect(1), "228 1"},
        {"SetOriginalDDCBehaviour", BuildCommandSetOriginalDDCBehaviour(1, 1), "229 1,1"},
        {"SetGlobalTimeoutInMs", BuildCommandSetGlobalTimeoutInMs(30000, 1), "230 30000,1"},
        {"SetOpenServerTimeoutInMs", BuildCommandSetOpenServerTimeoutInMs(15000, 1), "231 15000,1"},
        {"SetOverwriteFilesIfNewer", BuildCommandSetOverwriteFilesIfNewer(0, 1), "232 0,1"},
        {"SetBufferMultiplier", BuildCommandSetBufferMultiplier(100, 1), "233 100,1"},
        {"400", BuildCommandWithoutFields(eCommand400), "400"},
        {"GetRunningTasks", BuildCommandGetRunningTasks(), "406"},
        {"407", BuildCommand407(3), "407 3"},
        {"408", BuildCommand408(4294967295u), "408 4294967295"},
        {"GetAllRunningTasksCurrentPosition", BuildCommandGetAllRunningTasksCurrentPosition(), "409"},
        {"GetTaskAdvancedInfo", BuildCommandGetTaskAdvancedInfo(4711), "412 4711"},
        {"GetProperties", BuildCommandGetProperties(), "420"},
        {"700", BuildCommand700(1), "700 1"},
        {"702", BuildCommand702(partnerEx, 1), R"(702 "\"Partner\",3,19391,\"10.0.0.2\"",1)"},
        {"704", BuildCommand704(5, 1), "704 5,1"},
        {"706", BuildCommand706(6, 1), "706 6,1"},
        {"708", BuildCommand708(1), "708 1"},
        {"710", BuildCommand710(1), "710 1"},
        // A flag other than 0 or 1 is written as its value.
        {"flag 2", BuildCommandPauseService(2), "211 2"},
        {"flag 255", BuildCommandSetPortTCP(0, 255), "200 0,255"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.built, c.wire) << c.name;
}

TEST(DeployAgentCommandsTest, InputThatCannotBeWrittenGivesNoCommand)
{
    const SDeployAgentServer server{L"Main", L"ns1", 80, 1};
    SDeployAgentServer noName = server;
    noName.serverName.clear();
    SDeployAgentServer noNamingService = server;
    noNamingService.namingServiceHost.clear();
    SDeployAgentServer noStatus = server;
    noStatus.status = 0;
    for (const SDeployAgentServer& refused : {noName, noNamingService, noStatus}) {
        EXPECT_EQ(BuildCommandAddScheduleServer(refused, 1), "");
        EXPECT_EQ(BuildCommandSetLoggingServer(refused, 1), "");
        const SDeployAgentServerEx ex{refused.serverName, refused.namingServiceHost, refused.tcpPort, refused.status};
        EXPECT_EQ(BuildCommandRemoveScheduleServer(ex, 1), "");
    }
    EXPECT_EQ(server.namingServiceHost, L"ns1") << "the record keeps its own case";
    EXPECT_EQ(BuildCommandSetDataDirectory(L"", 1), "");
    EXPECT_EQ(BuildCommand217(L"", 1), "");
    // A NUL would end the message on the wire and send the rest as a command of its own.
    const std::wstring injected(L"C:\\Data\0"
                                L"213 1",
                                13);
    EXPECT_EQ(BuildCommandSetDataDirectory(injected, 1), "");
    EXPECT_EQ(BuildCommand217(injected, 1), "");
    EXPECT_EQ(BuildCommand214(1, injected), "");
    EXPECT_EQ(ComposeDeployAgentCommand(205, {QuotedTextField(injected), FlagField(1)}), "");
}

TEST(DeployAgentCommandsTest, FieldForms)
{
    EXPECT_EQ(UnsignedField(0), L"0");
    EXPECT_EQ(UnsignedField(4294967295u), L"4294967295");
    EXPECT_EQ(FlagField(0), L"0");
    EXPECT_EQ(QuotedTextField(L""), L"\"\"");
    EXPECT_EQ(QuotedTextField(L"a\"b\"c"), L"\"a\\\"b\\\"c\"");
    EXPECT_EQ(QuotedTextField(L"a\\\"b"), L"\"a\\\"b\"") << "an escaped quote is not escaped again";
    EXPECT_EQ(UUIDField(CUUID()), L"00000000-0000-0000-0000000000000000");
    EXPECT_EQ(ComposeDeployAgentCommand(406, {}), "406");
    EXPECT_EQ(ComposeDeployAgentCommand(406, {L""}), "406") << "no trailing space without field text";
}

} // namespace

namespace {

// What the agent reads back from the server commands.
TEST(DeployAgentCommandsTest, ServerRecordsReadBackFromTheirCommands)
{
    const SDeployAgentServer server{L"Main, \u00e4", L"ns1", 80, 1};
    const std::string command = BuildCommandAddScheduleServer(server, 1);
    std::wstring code;
    std::wstring parameters;
    ASSERT_TRUE(kez::deploy::SplitCommand(kez::deploy::ConvertText(command), code, parameters));
    EXPECT_EQ(code, L"205");
    kez::deploy::CParsedValues values;
    kez::deploy::CParameterKinds kinds = {eParamDeployAgentServer, eParamBool};
    ASSERT_TRUE(kez::deploy::ParseFields(parameters, kinds, values));
    const SDeployAgentServer* read = kez::deploy::GetParsedValue<SDeployAgentServer>(values, 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->serverName, server.serverName);
    EXPECT_EQ(read->namingServiceHost, L"NS1");
    EXPECT_EQ(read->tcpPort, 80u);
    EXPECT_EQ(*kez::deploy::GetParsedValue<bool>(values, 1), true);
    kez::deploy::DeleteParsedValues(values, kinds);
}

} // namespace
