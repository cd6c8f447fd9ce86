// The agent's record writers against the console's readers: every record the agent sends
// reads back as the record written.

#include "tools/qzagent/AgentRecordsText.h"

#include "base/deploy/protocol/DeployAgentCodec.h"
#include "base/utilities/TextConversion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace kez::qzagent;

namespace {

// Parses the text as a single field of the given kind and hands back its value. A text that does
// not parse, that gives more or fewer than one value, or whose value is not a T comes back as
// nullopt. Compared with a record, nullopt makes the expectation fail instead of dereferencing a
// null pointer.
template <class T> std::optional<T> Read(EDeployAgentParameterKind kind, const std::wstring& text)
{
    kez::deploy::CParsedValues values;
    if (!kez::deploy::ParseFields(text, {kind}, values) || values.size() != 1)
        return std::nullopt;
    const T* value = kez::deploy::GetParsedValue<T>(values, 0);
    return value == nullptr ? std::nullopt : std::optional<T>(*value);
}

// Only the first part follows the id, so different ids give different UUIDs. Task takes the ids
// threadId and threadId + 1, so the second UUID of Task(1001) equals the first of Task(1002).
CUUID Uuid(std::uint32_t id)
{
    return CUUID(id, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8});
}

// The object text carries a comma, quotes and a semicolon, so the round trip fails if text content
// is taken for the record's own punctuation.
SRunningTask Task(std::uint32_t threadId, const std::wstring& name)
{
    return SRunningTask(threadId, name, Uuid(threadId), Uuid(threadId + 1), L"NS1", L"Main", 1798690000, true, 500, 120,
                        false, L"admin", 7, 8, eDeployAgentTaskTypeRealtime, 2, 3, 4, eDeployAgentPaused, Uuid(9),
                        L"object, \"quoted\"; listed", L"Target", 42);
}

// Filled with non-default looking values, with neighbours that differ, such as ports 20000 and
// 20001, so that two exchanged fields show up in the comparison. Both the plain configuration
// record and the properties answer use it.
SDeployAgentConfiguration Configuration()
{
    SDeployAgentConfiguration config;
    config.portTCP = 20000;
    config.portUDP = 20001;
    config.eventLogLevel = 0;
    config.timeoutInMsForFailover = 45000;
    config.loggingServer = {L"Log", L"NS2", 81, 1};
    config.dataDirectory = L"/srv/agent data";
    config.deletionWarningPercent = 15;
    config.deletionWarningMaxFiles = 9999999;
    config.haPartner = L"PARTNER";
    config.haPartnerIP = L"127.0.0.9";
    config.haModeCurrent = 1;
    config.originalDDCBehaviour = true;
    config.defaultGlobalTimeoutInMs = 31000;
    config.defaultOpenServerTimeoutInMs = 16000;
    config.overwriteFilesIfNewer = false;
    config.bufferMultiplier = 21;
    return config;
}

} // namespace

TEST(QzAgentRecordsTest, TaskRecordsReadBackAsWritten)
{
    // The second name holds a character outside ASCII, which has to survive the writer and the
    // reader unchanged.
    const CVecOfRunningTasks tasks = {Task(1001, L"First"), Task(1002, L"Zweite \u00e4")};
    EXPECT_EQ(Read<CVecOfRunningTasks>(eParamVecOfRunningTasks, RunningTasksText(tasks)), tasks);
    // An empty list has to read back as a list with no entries. A parse failure would give
    // nullopt, which does not equal an empty vector.
    EXPECT_EQ(Read<CVecOfRunningTasks>(eParamVecOfRunningTasks, RunningTasksText({})), CVecOfRunningTasks());
    EXPECT_EQ(Read<SRunningTask>(eParamRunningTask, RunningTaskText(tasks[0])), tasks[0]);

    const STaskPositionBase position(1001, 120, false, 500, 2, 3, 4, Uuid(9), L"object", L"Target", 42);
    const CVecOfTaskPositionBase positions = {position,
                                              STaskPositionBase(1002, 1, true, 2, 3, 0, 0, CUUID(), L"a", L"b", 0)};
    EXPECT_EQ(Read<CVecOfTaskPositionBase>(eParamVecOfTaskPositionBase, TaskPositionsText(positions)), positions);
    EXPECT_EQ(Read<CVecOfTaskPositionBase>(eParamVecOfTaskPositionBase, TaskPositionsText({})),
              CVecOfTaskPositionBase());
    const STaskPosition extended(position, 5);
    EXPECT_EQ(Read<STaskPosition>(eParamTaskPosition, TaskPositionText(extended)), extended);

    // Two destinations, the first with a comma in its name, check that the nested list is split
    // between its entries and not inside a name. The record after it has no destinations at all.
    const STaskAdvancedInfo info(1001, {{L"Dest, one", 1, 2, 3, 4, 5}, {L"Dest2", 1, 0, 0, 0, 9}}, Uuid(3), L"text",
                                 L"other \"text\"", 7);
    EXPECT_EQ(Read<STaskAdvancedInfo>(eParamTaskAdvancedInfo, TaskAdvancedInfoText(info)), info);
    const STaskAdvancedInfo none(1001, {}, Uuid(3), L"a", L"b", 0);
    EXPECT_EQ(Read<STaskAdvancedInfo>(eParamTaskAdvancedInfo, TaskAdvancedInfoText(none)), none);

    EXPECT_EQ(Read<STaskDeployStarted>(eParamTaskDeployStarted, TaskDeployStartedText({1001, 500, 0})),
              STaskDeployStarted(1001, 500, 0));
    EXPECT_EQ(Read<STaskRange>(eParamTaskRange, TaskRangeText({1001, 77, 1})), STaskRange(1001, 77, 1));
    // Five records share ThreadValueText, as each is a thread id and a number. The parameter kind
    // passed to Read decides which type the reader builds from the same text.
    EXPECT_EQ(Read<STaskPaused>(eParamTaskPaused, ThreadValueText(1001, 0)), STaskPaused(1001, 0));
    EXPECT_EQ(Read<STaskContinued>(eParamTaskContinued, ThreadValueText(1001, 1)), STaskContinued(1001, 1));
    EXPECT_EQ(Read<STaskStopped>(eParamTaskStopped, ThreadValueText(1001, 0)), STaskStopped(1001, 0));
    EXPECT_EQ(Read<STaskFinished>(eParamTaskFinished, ThreadValueText(1001, 0)), STaskFinished(1001, 0));
    EXPECT_EQ(Read<STaskRestartedByThreadID>(eParamTaskRestartedByThreadID, ThreadValueText(1001, 0)),
              STaskRestartedByThreadID(1001, 0));
    EXPECT_EQ(Read<STaskRestartedByTaskID>(eParamTaskRestartedByTaskID, TaskRestartedByTaskIDText({Uuid(4), 1})),
              STaskRestartedByTaskID(Uuid(4), 1));
    EXPECT_EQ(Read<SEventTaskPaused>(eParamEventTaskPaused, EventTaskPausedText({1001, 3})), SEventTaskPaused(1001, 3));
}

TEST(QzAgentRecordsTest, SearchAnswerReadsBackInEveryForm)
{
    const SInitializeInfo info(SInitializeInfoOld(19393, L"Agent \"one\""), DBVERSION(2, 3, 0, 0, false), 1798690000,
                               true, 5, 6, 7, 8, L"host", L"/srv/agent", {L"Main@NS1", L"Other@NS2"}, true, false);
    // One length of the answer: how many fields are written, and an edit that turns the full
    // record into what the reader must give when the remaining fields are absent.
    struct SForm
    {
        unsigned fields;
        std::function<void(SInitializeInfo&)> defaults;
    };
    // Going down from 14 fields, each shorter form loses more. With 13 lastText is empty, with 12
    // flag3 also reads as true, and with 11 flag2 also reads as false. The full record has flag2
    // true and flag3 false, so a value that was carried over by mistake cannot pass for the
    // default.
    const std::vector<SForm> forms = {
        {14, [](SInitializeInfo&) {}},
        {13, [](SInitializeInfo& expected) { expected.lastText.clear(); }},
        {12,
         [](SInitializeInfo& expected) {
             expected.lastText.clear();
             expected.flag3 = true;
         }},
        {11,
         [](SInitializeInfo& expected) {
             expected.lastText.clear();
             expected.flag2 = false;
             expected.flag3 = true;
         }},
        {5,
         [&](SInitializeInfo& expected) {
             // With five fields the name, version, time and the flag after it survive. The four
             // numbers 5, 6, 7, 8 are then expected as 0, 0, 1, 0, and the texts as empty.
             expected = SInitializeInfo(SInitializeInfoOld(19393, L"Agent \"one\""), info.version, info.currentTime,
                                        true, 0, 0, 1, 0, L"", L"", {}, false, true);
         }},
        {2,
         [](SInitializeInfo& expected) {
             // Two fields carry just the number and the name, so even the version and the time
             // fall back to their defaults.
             expected = SInitializeInfo(SInitializeInfoOld(19393, L"Agent \"one\""), DBVERSION(), 0, false, 0, 0, 1, 0,
                                        L"", L"", {}, false, true);
         }},
    };
    for (const SForm& form : forms) {
        SCOPED_TRACE(form.fields);
        // Each form edits a fresh copy, so the defaults of one form do not leak into the next.
        SInitializeInfo expected = info;
        form.defaults(expected);
        EXPECT_EQ(Read<SInitializeInfo>(eParamInitializeInfo, InitializeInfoText(info, form.fields)), expected);
    }
    SInitializeInfo noTexts = info;
    // Called without a field count, the writer must still bring back the flags and lastText,
    // because the whole record is compared. The emptied list must stay empty.
    noTexts.texts.clear();
    EXPECT_EQ(Read<SInitializeInfo>(eParamInitializeInfo, InitializeInfoText(noTexts)), noTexts);
}

TEST(QzAgentRecordsTest, AgentRecordsReadBackAsWritten)
{
    const std::vector<SDeployAgentServer> servers = {{L"Main", L"NS1", 80, 1}, {L"Other, x", L"NS2", 81, 2}};
    EXPECT_EQ(Read<std::vector<SDeployAgentServer>>(eParamDeployAgentServerList, ServersText(servers)), servers);
    EXPECT_EQ(Read<std::vector<SDeployAgentServer>>(eParamDeployAgentServerList, ServersText({})),
              std::vector<SDeployAgentServer>());

    // As a record of its own, the general statistics keep both servers, including the one with a
    // comma in its name. Inside the properties answer that entry is dropped.
    const SDeployAgentStatisticsGeneral general(servers, 1, 2, L"text, with comma", 3, 4, 5, 6, 7, 8);
    EXPECT_EQ(Read<SDeployAgentStatisticsGeneral>(eParamStatisticsGeneral, StatisticsGeneralText(general)), general);
    const SDeployAgentStatisticsMemory memory(1, 2048, 1024);
    const SDeployAgentStatisticsDiskSpace disk(1, 2, 3, 4, 5);
    EXPECT_EQ(Read<SDeployAgentStatisticsMemory>(eParamStatisticsMemory, StatisticsMemoryText(memory)), memory);
    EXPECT_EQ(Read<SDeployAgentStatisticsDiskSpace>(eParamStatisticsDiskSpace, StatisticsDiskSpaceText(disk)), disk);
    const SDeployAgentStatisticsHealth health(memory, disk);
    EXPECT_EQ(Read<SDeployAgentStatisticsHealth>(eParamStatisticsHealth, StatisticsHealthText(health)), health);

    const SDeployAgentConfiguration config = Configuration();
    EXPECT_EQ(Read<SDeployAgentConfiguration>(eParamConfiguration, ConfigurationText(config)), config);
    // A configuration nobody filled in must also survive, so its initial values need a written
    // form that the reader turns back into the same values.
    SDeployAgentConfiguration unset;
    EXPECT_EQ(Read<SDeployAgentConfiguration>(eParamConfiguration, ConfigurationText(unset)), unset);

    const SHAStatus status(L"PARTNER", 2, 1, 0, L"connected, in sync");
    EXPECT_EQ(Read<SHAStatus>(eParamHAStatus, HAStatusText(status)), status);
    EXPECT_EQ(Read<SHAStatus>(eParamHAStatus, HAStatusText(SHAStatus())), SHAStatus());
}

TEST(QzAgentRecordsTest, PropertiesReadBackWithTheirPlainServers)
{
    // Inside the properties answer the records are quoted fields themselves: their server entries
    // travel with bare names, and those that cannot are left out.
    const SDeployAgentVersionInfo versions(DBVERSION(2, 3, 0, 0, false), DBVERSION(1, 0, 1, 7, false),
                                           DBVERSION(4, 5, 6, 7, false));
    const SDeployAgentServer plain{L"Main", L"NS1", 80, 1};
    // The second server is the one that cannot travel with a bare name, because of its comma. The
    // double quotes in the text are expected back as single ones.
    SDeployAgentStatisticsGeneral general({plain, {L"Other, x", L"NS2", 81, 1}}, 1, 2, L"text, \"quoted\"", 3, 4, 5, 6,
                                          7, 8);
    const SDeployAgentConfiguration config = Configuration();
    SDeployAgentProperties properties(
        SDeployAgentStatistics(general, SDeployAgentStatisticsHealth({1, 2, 3}, {4, 5, 6, 7, 8})), config, versions);
    // The expectation starts as a copy of the input, and then only the known losses are applied.
    // Any other difference fails the comparison.
    SDeployAgentProperties expected = properties;
    expected.statistics.general.servers = {plain};
    expected.statistics.general.text = L"text, 'quoted'";
    EXPECT_EQ(Read<SDeployAgentProperties>(eParamProperties, PropertiesText(properties)), expected)
        << kez::utils::ToUtf8(PropertiesText(properties));
    // The logging server is a single field and cannot be left out like a list entry. With a comma
    // in its name it reads back with empty name and namespace, port 0 and 1 as its last number.
    properties.configuration.loggingServer = {L"Log, x", L"NS2", 81, 1};
    expected = properties;
    expected.statistics.general.servers = {plain};
    expected.statistics.general.text = L"text, 'quoted'";
    expected.configuration.loggingServer = SDeployAgentServer{L"", L"", 0, 1};
    EXPECT_EQ(Read<SDeployAgentProperties>(eParamProperties, PropertiesText(properties)), expected);
}
