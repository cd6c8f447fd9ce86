#include "base/deploy/protocol/DeployAgentCodec.h"

#include "base/utilities/TextConversion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace kez::deploy;

namespace {

const CUUID kUUID1("49DEE533-C6FB-4837-9841B0BF403E0C89");
const CUUID kUUID2("0A1B2C3D-4E5F-6071-8293A4B5C6D7E8F9");
const CUUID kUUID3("FFFFFFFF-0000-1111-2222333344445555");

std::wstring Text(const CUUID& uuid)
{
    return kez::utils::ToWide(uuid.ToString());
}

// The first count fields joined by commas.
std::wstring Fields(const std::vector<std::wstring>& fields, std::size_t count)
{
    std::wstring text;
    for (std::size_t i = 0; i < count && i < fields.size(); ++i)
        text += (i == 0 ? L"" : L",") + fields[i];
    return text;
}

template <EDeployAgentParameterKind K> std::optional<DeployAgentKindValue<K>> Read(const std::wstring& text)
{
    CParsedValues values;
    if (!ParseFields(text, {K}, values))
        return std::nullopt;
    EXPECT_EQ(values.size(), 1u);
    const DeployAgentKindValue<K>* value = GetParsedValue<DeployAgentKindValue<K>>(values, 0);
    EXPECT_NE(value, nullptr);
    return value != nullptr ? std::optional(*value) : std::nullopt;
}

// Reads the first count fields of wire for every count from 0 to the full size and compares each
// result with expected(count); expected gives nullopt where the record must be refused.
template <EDeployAgentParameterKind K, class F> void CheckForms(const std::vector<std::wstring>& wire, F expected)
{
    for (std::size_t count = 0; count <= wire.size(); ++count) {
        SCOPED_TRACE(testing::Message() << "kind " << K << ", " << count << " fields");
        const std::optional<DeployAgentKindValue<K>> want = expected(count);
        const std::optional<DeployAgentKindValue<K>> got = Read<K>(Fields(wire, count));
        ASSERT_EQ(got.has_value(), want.has_value());
        if (want) {
            EXPECT_TRUE(*got == *want);
        }
    }
}

} // namespace

TEST(DeployAgentRecordsTest, ServerEntries)
{
    EXPECT_EQ(Read<eParamDeployAgentServer>(L"0"), (SDeployAgentServer{L"", L"", 0, 1}));
    EXPECT_EQ(Read<eParamDeployAgentServer>(L"\"Main\",\"ns-1\",80,2"), (SDeployAgentServer{L"Main", L"NS-1", 80, 2}));
    // Escaped once more, as it travels inside another record.
    EXPECT_EQ(Read<eParamDeployAgentServer>(L"\\\"Main\\\",\\\"ns1\\\",80,2"),
              (SDeployAgentServer{L"Main", L"NS1", 80, 2}));
    EXPECT_EQ(Read<eParamDeployAgentServer>(L"Main,ns1,80,0"), (SDeployAgentServer{L"Main", L"NS1", 80, 0}));
    EXPECT_FALSE(Read<eParamDeployAgentServer>(L"\"Main\",\"ns1\",80"));
    EXPECT_FALSE(Read<eParamDeployAgentServer>(L""));
    EXPECT_FALSE(Read<eParamDeployAgentServer>(L"\"Main\",\"ns1\",80,2147483647"));

    EXPECT_EQ(Read<eParamDeployAgentServerEx>(L"0"), (SDeployAgentServerEx{L"", L"", 0, 1, false}));
    EXPECT_EQ(Read<eParamDeployAgentServerEx>(L"\"Main\",\"ns1\",80,2,1"),
              (SDeployAgentServerEx{L"Main", L"NS1", 80, 2, true}));
    EXPECT_FALSE(Read<eParamDeployAgentServerEx>(L"\"Main\",\"ns1\",80,2"));

    EXPECT_EQ(Read<eParamDeployAgentServerList>(L"0"), std::vector<SDeployAgentServer>{});
    EXPECT_EQ(Read<eParamDeployAgentServerList>(L"\"A\",\"h\",1,1;B,h2,2,3"),
              (std::vector<SDeployAgentServer>{{L"A", L"H", 1, 1}, {L"B", L"H2", 2, 3}}));
    EXPECT_FALSE(Read<eParamDeployAgentServerList>(L"\"A\",\"h\",1,1;B,h2,2"));
}

TEST(DeployAgentRecordsTest, RunningTaskForms)
{
    const std::vector<std::wstring> wire{L"7",          L"\"Task, one\"",
                                         Text(kUUID1),  Text(kUUID2),
                                         L"NS",         L"Src",
                                         L"1700000000", L"1",
                                         L"9999999999", L"40",
                                         L"0",          L"Owner",
                                         L"5",          L"6",
                                         L"2",          L"3",
                                         L"11",         L"12",
                                         L"4",          Text(kUUID3),
                                         L"Obj",        L"\"Target\"",
                                         L"50"};
    const SRunningTask full(7, L"Task, one", kUUID1, kUUID2, L"NS", L"Src", 1700000000, true, 2147483647, 40, false,
                            L"Owner", 5, 6, 2, 3, 11, 12, 4, kUUID3, L"Obj", L"Target", 50);
    CheckForms<eParamRunningTask>(wire, [&full](std::size_t n) -> std::optional<SRunningTask> {
        if (n < 14)
            return std::nullopt;
        SRunningTask task = full;
        if (n != 23) {
            task.currentObjectUUID = CUUID();
            task.currentObject.clear();
            task.currentTargetServer.clear();
            task.currentProgress = 0;
        }
        if (n != 23 && n != 19)
            task.pauseReason = 0;
        if (n != 23 && n != 19 && n != 18)
            task.taskType = task.taskState = 0, task.updateQueueSize = task.verifiedQueueSize = 0;
        return task;
    });
    // A list of tasks is read item by item.
    const std::wstring one = Fields(wire, 23);
    const std::optional<CVecOfRunningTasks> list = Read<eParamVecOfRunningTasks>(one + L";" + Fields(wire, 14));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0], full);
    EXPECT_EQ((*list)[1].pauseReason, 0);
    EXPECT_EQ(Read<eParamVecOfRunningTasks>(L"0"), CVecOfRunningTasks{});
    EXPECT_FALSE(Read<eParamVecOfRunningTasks>(one + L";" + Fields(wire, 13)));
}

TEST(DeployAgentRecordsTest, TaskPositionForms)
{
    // The position's extra value is wire field 4; in both, the state comes before the total.
    const std::vector<std::wstring> wire{L"9",  L"100", L"0",         L"3",   L"4",          L"200",
                                         L"11", L"12",  Text(kUUID1), L"Obj", L"\"Target\"", L"50"};
    std::vector<std::wstring> baseWire = wire;
    baseWire.erase(baseWire.begin() + 3);
    const STaskPositionBase base(9, 100, false, 200, 4, 11, 12, kUUID1, L"Obj", L"Target", 50);
    const auto form = [&base](std::size_t n, std::size_t offset) -> std::optional<STaskPositionBase> {
        if (n < offset)
            return std::nullopt;
        STaskPositionBase p = base;
        if (n != offset + 8) {
            p.currentObjectUUID = CUUID();
            p.currentObject.clear();
            p.currentTargetServer.clear();
            p.currentProgress = 0;
        }
        if (n != offset + 8 && n != offset + 4)
            p.totalAmount = 0, p.taskState = 0, p.updateQueueSize = p.verifiedQueueSize = 0;
        return p;
    };
    CheckForms<eParamTaskPositionBase>(baseWire, [&form](std::size_t n) { return form(n, 3); });
    CheckForms<eParamTaskPosition>(wire, [&form](std::size_t n) -> std::optional<STaskPosition> {
        const std::optional<STaskPositionBase> p = form(n, 4);
        return p ? std::optional(STaskPosition(*p, 3)) : std::nullopt;
    });
    const std::optional<CVecOfTaskPositionBase> list =
        Read<eParamVecOfTaskPositionBase>(Fields(baseWire, 11) + L";" + Fields(baseWire, 3));
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (CVecOfTaskPositionBase{base, *form(3, 3)}));
}

TEST(DeployAgentRecordsTest, TaskAdvancedInfoForms)
{
    const std::wstring stats = EncodeField(L"\"D1\",1,2,3,4,5;D2,6,7,9999999999,9,10");
    const std::vector<std::wstring> wire{L"4", stats, Text(kUUID1), L"T1", L"T2", L"7"};
    const STaskAdvancedInfo full(4, {{L"D1", 1, 2, 3, 4, 5}, {L"D2", 6, 7, 2147483647, 9, 10}}, kUUID1, L"T1", L"T2",
                                 7);
    CheckForms<eParamTaskAdvancedInfo>(wire, [&full](std::size_t n) -> std::optional<STaskAdvancedInfo> {
        if (n < 2)
            return std::nullopt;
        return n == 6 ? full : STaskAdvancedInfo(4, full.destinationStats, CUUID(), L"", L"", 0);
    });
    EXPECT_EQ(Read<eParamTaskAdvancedInfo>(L"4,\"0\"")->destinationStats.size(), 0u);
    EXPECT_FALSE(Read<eParamTaskAdvancedInfo>(L"4,\"nonsense\""));
    EXPECT_FALSE(Read<eParamTaskAdvancedInfo>(L"4,\"D1,1,2,3,4\""));
    EXPECT_EQ(Read<eParamDestinationServerStats>(L"D,1,2,3,4,5"), (SDestinationServerStats{L"D", 1, 2, 3, 4, 5}));
    EXPECT_FALSE(Read<eParamDestinationServerStats>(L"D,1,2,3,4"));
}

TEST(DeployAgentRecordsTest, TaskEvents)
{
    CheckForms<eParamTaskDeployStarted>({L"3", L"9999999999", L"5"}, [](std::size_t n) {
        return n == 3 ? std::optional(STaskDeployStarted(3, 2147483647, 5)) : std::nullopt;
    });
    CheckForms<eParamTaskRange>({L"3", L"4294967296", L"5"}, [](std::size_t n) {
        return n == 3 ? std::optional(STaskRange(3, 4294967295u, 5)) : std::nullopt;
    });
    const std::vector<std::wstring> pair{L"3", L"5"};
    const auto two = [](auto record) {
        return [record](std::size_t n) { return n == 2 ? std::optional(record) : std::nullopt; };
    };
    CheckForms<eParamTaskFinished>(pair, two(STaskFinished(3, 5)));
    CheckForms<eParamTaskPaused>(pair, two(STaskPaused(3, 5)));
    CheckForms<eParamTaskContinued>(pair, two(STaskContinued(3, 5)));
    CheckForms<eParamTaskStopped>(pair, two(STaskStopped(3, 5)));
    CheckForms<eParamTaskRestartedByThreadID>(pair, two(STaskRestartedByThreadID(3, 5)));
    CheckForms<eParamTaskRestartedByTaskID>({Text(kUUID2), L"5"}, two(STaskRestartedByTaskID(kUUID2, 5)));
    CheckForms<eParamEventTaskPaused>({L"3", L"4"}, [](std::size_t n) -> std::optional<SEventTaskPaused> {
        if (n == 0)
            return std::nullopt;
        return SEventTaskPaused(3, n == 2 ? 4u : static_cast<std::uint32_t>(eDeployAgentPaused));
    });
}

TEST(DeployAgentRecordsTest, InitializeInfoForms)
{
    const std::vector<std::wstring> wire{L"19393", L"agent-1", L"\"2,3,1,77\"", L"1700000000", L"1", L"11", L"12",
                                         L"13",    L"14",      L"Text1",        L"\"a;b c\"",  L"1", L"0",  L"Last"};
    CheckForms<eParamInitializeInfoOld>({wire[0], wire[1]}, [](std::size_t n) {
        return n == 2 ? std::optional(SInitializeInfoOld(19393, L"agent-1")) : std::nullopt;
    });
    const SInitializeInfo full(SInitializeInfoOld(19393, L"agent-1"), DBVERSION(2, 3, 1, 77, false), 1700000000, true,
                               11, 14, 12, 13, L"Text1", L"Last", {L"a", L"b c"}, true, false);
    CheckForms<eParamInitializeInfo>(wire, [&full](std::size_t n) -> std::optional<SInitializeInfo> {
        if (n < 2)
            return std::nullopt;
        SInitializeInfo info;
        info.tcpPort = full.tcpPort;
        info.agentName = full.agentName;
        if (n == 5 || n >= 11) {
            info.version = full.version;
            info.currentTime = full.currentTime;
            info.flag1 = full.flag1;
        }
        if (n >= 11) {
            info.shortValue1 = 11, info.shortValue2 = 12, info.shortValue3 = 13, info.shortValue4 = 14;
            info.text1 = full.text1;
            info.texts = full.texts;
        }
        if (n >= 12)
            info.flag2 = true;
        if (n >= 13)
            info.flag3 = false;
        if (n == 14)
            info.lastText = L"Last";
        return info;
    });
    EXPECT_EQ(full, *Read<eParamInitializeInfo>(Fields(wire, 14)));
    // The defaults of the short forms.
    const SInitializeInfo seven = *Read<eParamInitializeInfo>(Fields(wire, 7));
    EXPECT_EQ(seven.shortValue2, 1);
    EXPECT_TRUE(seven.flag3);
    EXPECT_EQ(seven.version, DBVERSION());
    // A version keeps the low bits of its parts.
    EXPECT_EQ(Read<eParamDBVersion>(L"\"300,2,70000,5\""), DBVERSION(44, 2, 4464, 5, false));
    EXPECT_FALSE(Read<eParamDBVersion>(L"\"1,2,3\""));
}

TEST(DeployAgentRecordsTest, StatisticsForms)
{
    std::wstring servers;
    ASSERT_TRUE(DeployAgentServersToText({{L"A", L"ns", 1, 1}, {L"B", L"ns", 2, 1}}, servers));
    const std::vector<std::wstring> wire{L"1",   L"2", L"Text", L"9999999999",        L"600",
                                         L"700", L"8", L"9",    EncodeField(servers), L"10"};
    const SDeployAgentStatisticsGeneral full({{L"A", L"NS", 1, 1}, {L"B", L"NS", 2, 1}}, 1, 2, L"Text", 2147483647, 600,
                                             700, 8, 9, 10);
    CheckForms<eParamStatisticsGeneral>(wire, [&full](std::size_t n) -> std::optional<SDeployAgentStatisticsGeneral> {
        if (n < 9)
            return std::nullopt;
        SDeployAgentStatisticsGeneral g = full;
        g.lastValue = n == 10 ? 10 : 1;
        return g;
    });
    CheckForms<eParamStatisticsMemory>({L"1", L"2048", L"1024"}, [](std::size_t n) {
        return n == 3 ? std::optional(SDeployAgentStatisticsMemory(1, 2048, 1024)) : std::nullopt;
    });
    CheckForms<eParamStatisticsDiskSpace>({L"1", L"2", L"3", L"4", L"5"}, [](std::size_t n) {
        return n == 5 ? std::optional(SDeployAgentStatisticsDiskSpace(1, 2, 3, 4, 5)) : std::nullopt;
    });
    const SDeployAgentStatisticsHealth health({1, 2048, 1024}, {1, 2, 3, 4, 5});
    CheckForms<eParamStatisticsHealth>({L"\"1,2048,1024\"", L"\"1,2,3,4,5\""}, [&health](std::size_t n) {
        return n == 2 ? std::optional(health) : std::nullopt;
    });
    // Inside the statistics the general part travels quoted, so its server list must be empty.
    SDeployAgentStatisticsGeneral noServers = full;
    noServers.servers.clear();
    std::vector<std::wstring> general = wire;
    general[8] = L"0";
    CheckForms<eParamStatistics>(
        {EncodeField(Fields(general, 10)), L"\"1,2048,1024\"", L"\"1,2,3,4,5\""}, [&](std::size_t n) {
            return n == 3 ? std::optional(SDeployAgentStatistics(noServers, health)) : std::nullopt;
        });
}

namespace {

const std::vector<std::wstring> kConfigurationWire{L"1001",
                                                   L"1002",
                                                   L"3",
                                                   L"4",
                                                   L"5",
                                                   L"6",
                                                   L"7",
                                                   L"8",
                                                   L"9",
                                                   L"\"\\\"Log\\\",\\\"ns\\\",1,2\"",
                                                   L"\"D:\\work\"",
                                                   L"55",
                                                   L"66",
                                                   L"1014",
                                                   L"Partner",
                                                   L"2",
                                                   L"3",
                                                   L"1",
                                                   L"31000",
                                                   L"16000",
                                                   L"0",
                                                   L"10.0.0.2",
                                                   L"21"};

SDeployAgentConfiguration FullConfiguration()
{
    return SDeployAgentConfiguration(1002, 1001, 3, 4, 5, 6, 7, 8, 9, {L"Log", L"NS", 1, 2}, L"D:\\work", 55, 66, 1014,
                                     L"Partner", L"10.0.0.2", 2, 3, false, false, false, true, 31000, 16000, 21);
}

// The record an agent that sends count fields gives.
std::optional<SDeployAgentConfiguration> ConfigurationForm(std::size_t n)
{
    if (n < 11)
        return std::nullopt;
    const SDeployAgentConfiguration full = FullConfiguration();
    SDeployAgentConfiguration c = full;
    const std::size_t used = n >= 17 || n == 13 ? n : 11;
    const SDeployAgentConfiguration defaults;
    if (used < 23)
        c.bufferMultiplier = defaults.bufferMultiplier;
    if (used < 22)
        c.haPartnerIP = defaults.haPartnerIP;
    if (used < 21)
        c.overwriteFilesIfNewer = defaults.overwriteFilesIfNewer;
    if (used < 20)
        c.defaultOpenServerTimeoutInMs = defaults.defaultOpenServerTimeoutInMs;
    if (used < 19)
        c.defaultGlobalTimeoutInMs = defaults.defaultGlobalTimeoutInMs;
    if (used < 18)
        c.originalDDCBehaviour = defaults.originalDDCBehaviour;
    if (used < 17) {
        c.haPortTCP = defaults.haPortTCP;
        c.haPartner = defaults.haPartner;
        c.haModeCurrent = c.haModeOriginal = 0;
    }
    if (used < 13)
        c.deletionWarningPercent = 0, c.deletionWarningMaxFiles = 0;
    return c;
}

} // namespace

TEST(DeployAgentRecordsTest, ConfigurationForms)
{
    CheckForms<eParamConfiguration>(kConfigurationWire, ConfigurationForm);
    const SDeployAgentConfiguration eleven = *Read<eParamConfiguration>(Fields(kConfigurationWire, 11));
    EXPECT_EQ(eleven.deletionWarningPercent, 0);
    EXPECT_EQ(eleven.haPortTCP, 19391u);
    EXPECT_TRUE(eleven.overwriteFilesIfNewer);
    EXPECT_EQ(eleven.defaultGlobalTimeoutInMs, 30000u);
    EXPECT_EQ(eleven.defaultOpenServerTimeoutInMs, 15000u);
    EXPECT_EQ(eleven.bufferMultiplier, 20u);
    // The twelfth field of a twelve-field text is not used but must read.
    EXPECT_FALSE(Read<eParamConfiguration>(Fields(kConfigurationWire, 11) + L",x"));
    std::vector<std::wstring> noLogging = kConfigurationWire;
    noLogging[9] = L"0";
    EXPECT_EQ(Read<eParamConfiguration>(Fields(noLogging, 23))->loggingServer, SDeployAgentServer());
}

TEST(DeployAgentRecordsTest, VersionsAndProperties)
{
    const std::wstring versions = L"\"1,2,3,4\",\"5,6,7,8\",\"9,10,11,12\"";
    const SDeployAgentVersionInfo versionInfo({1, 2, 3, 4, false}, {5, 6, 7, 8, false}, {9, 10, 11, 12, false});
    // Alone (the 420 answer) it is one quoted field; the three versions are quoted inside it.
    EXPECT_EQ(Read<eParamVersionInfo>(EncodeField(versions)), versionInfo);
    EXPECT_FALSE(Read<eParamVersionInfo>(versions));
    EXPECT_FALSE(Read<eParamVersionInfo>(EncodeField(L"\"1,2,3,4\",\"5,6,7,8\"")));
    // Each part quoted once; the records inside the parts are written without quotes of their own.
    const std::wstring general = L"1,2,Text,5,600,700,8,9,\"A,ns,1,1;B,ns,2,1\",10";
    std::vector<std::wstring> configuration = kConfigurationWire;
    configuration[9] = L"\"Log,ns,1,2\"";
    const std::vector<std::wstring> wire{EncodeField(general), L"\"1,2048,1024\"", L"\"1,2,3,4,5\"",
                                         EncodeField(Fields(configuration, 23)), EncodeField(versions)};
    const SDeployAgentProperties full(
        SDeployAgentStatistics({{{L"A", L"NS", 1, 1}, {L"B", L"NS", 2, 1}}, 1, 2, L"Text", 5, 600, 700, 8, 9, 10},
                               SDeployAgentStatisticsHealth({1, 2048, 1024}, {1, 2, 3, 4, 5})),
        FullConfiguration(), versionInfo);
    CheckForms<eParamProperties>(wire, [&full](std::size_t n) { return n == 5 ? std::optional(full) : std::nullopt; });
    // The configuration part in its short form.
    std::vector<std::wstring> shortWire = wire;
    shortWire[3] = EncodeField(Fields(configuration, 11));
    EXPECT_EQ(Read<eParamProperties>(Fields(shortWire, 5))->configuration, *ConfigurationForm(11));
}

namespace {

// A part of the properties answer as it travels: between quotes, every quote inside escaped.
std::wstring QuotedPart(const std::wstring& text)
{
    std::wstring quoted = L"\"";
    for (wchar_t ch : text) {
        if (ch == L'"')
            quoted += L'\\';
        quoted += ch;
    }
    return quoted + L"\"";
}

// The first occurrence of from replaced by to; from must occur.
std::wstring Replace(std::wstring text, const std::wstring& from, const std::wstring& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::wstring::npos) << kez::utils::ToUtf8(from);
    if (at != std::wstring::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The five parts of a properties answer, each as its record's own text.
struct SPropertiesParts
{
    SPropertiesParts()
    {
        std::vector<std::wstring> fields = kConfigurationWire;
        fields[9] = L"\"Log,ns,1,2\"";
        configuration = Fields(fields, fields.size());
    }

    std::wstring Answer() const
    {
        return QuotedPart(general) + L"," + QuotedPart(memory) + L"," + QuotedPart(disk) + L"," +
               QuotedPart(configuration) + L"," + QuotedPart(versions);
    }

    std::wstring general = L"1,2,\"Text\",5,600,700,8,9,\"A,ns,1,1;B,ns,2,1\",10";
    std::wstring memory = L"1,2048,1024";
    std::wstring disk = L"1,2,3,4,5";
    std::wstring configuration;
    std::wstring versions = L"\"1,2,3,4\",\"5,6,7,8\",\"9,10,11,12\"";
};

} // namespace

TEST(DeployAgentRecordsTest, PropertiesRefuseNestingsTheAnswerDoesNotDefine)
{
    const SPropertiesParts valid;
    const std::optional<SDeployAgentProperties> read = Read<eParamProperties>(valid.Answer());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->configuration, FullConfiguration());
    EXPECT_EQ(read->statistics.general.servers,
              (std::vector<SDeployAgentServer>{{L"A", L"NS", 1, 1}, {L"B", L"NS", 2, 1}}));

    // The example of PropertiesAnswer.md.
    const std::wstring example =
        L"\"1798690000,1798680000,\\\"AGENT1\\\",4,0,0,0,0,\\\"Main,NS1,19396,1\\\",0\","
        L"\"0,16000,9000\",\"0,500000,200000,0,0\","
        L"\"19393,19392,1,1,100,10000,30000,10,15000,\\\"Log,NS1,19396,1\\\",\\\"/srv/agent\\\",0,0,"
        L"19391,\\\"\\\",0,0,0,30000,15000,1,\\\"\\\",20\",\"\\\"5,2,0,11\\\",\\\"5,2,0,11\\\",\\\"5,2,0,11\\\"\"";
    SDeployAgentConfiguration exampleConfig;
    exampleConfig.sleepInMsBetweenReconnectTries = 30000;
    exampleConfig.timeoutInMsForFailover = 15000;
    exampleConfig.loggingServer = {L"Log", L"NS1", 19396, 1};
    exampleConfig.dataDirectory = L"/srv/agent";
    const DBVERSION version(5, 2, 0, 11, false);
    const SDeployAgentProperties exampleRecord(
        SDeployAgentStatistics({{{L"Main", L"NS1", 19396, 1}}, 1798690000, 1798680000, L"AGENT1", 4, 0, 0, 0, 0, 0},
                               SDeployAgentStatisticsHealth({0, 16000, 9000}, {0, 500000, 200000, 0, 0})),
        exampleConfig, SDeployAgentVersionInfo(version, version, version));
    const std::optional<SDeployAgentProperties> exampleRead = Read<eParamProperties>(example);
    ASSERT_TRUE(exampleRead);
    EXPECT_TRUE(exampleRead->statistics.general == exampleRecord.statistics.general);
    EXPECT_TRUE(exampleRead->statistics.health == exampleRecord.statistics.health);
    EXPECT_EQ(exampleRead->configuration, exampleRecord.configuration);
    EXPECT_EQ(exampleRead->versionInfo, exampleRecord.versionInfo);

    struct SCase
    {
        const char* name;
        std::wstring (*answer)(SPropertiesParts parts);
    };
    const SCase cases[] = {
        // Quotes one level deeper than the answer has.
        {"logging server's names quoted inside its field",
         [](SPropertiesParts p) {
             p.configuration = Replace(p.configuration, L"\"Log,ns,1,2\"", L"\"\\\"Log\\\",\\\"ns\\\",1,2\"");
             return p.Answer();
         }},
        {"server-list entry quoted inside the list",
         [](SPropertiesParts p) {
             p.general = Replace(p.general, L"\"A,ns,1,1;", L"\"\\\"A\\\",\\\"ns\\\",1,1;");
             return p.Answer();
         }},
        {"quote escaped inside a string",
         [](SPropertiesParts p) {
             p.general = Replace(p.general, L"\"Text\"", L"\"Te\\\"xt\"");
             return p.Answer();
         }},
        {"versions escaped once more",
         [](SPropertiesParts p) {
             p.versions = L"\\\"1,2,3,4\\\",\\\"5,6,7,8\\\",\\\"9,10,11,12\\\"";
             return p.Answer();
         }},
        {"versions quoted as one field inside their part",
         [](SPropertiesParts p) {
             p.versions = QuotedPart(p.versions);
             return p.Answer();
         }},
        {"part quoted twice",
         [](SPropertiesParts p) {
             p.memory = QuotedPart(p.memory);
             return p.Answer();
         }},
        // Records the answer has no place for.
        {"sixth part", [](SPropertiesParts p) { return p.Answer() + L"," + QuotedPart(L"\"x\",1"); }},
        {"record after the last field of the statistics",
         [](SPropertiesParts p) {
             p.general += L",\"A,ns,1,1\"";
             return p.Answer();
         }},
        {"record after the last field of the configuration",
         [](SPropertiesParts p) {
             p.configuration += L",\"Log,ns,1,2\"";
             return p.Answer();
         }},
        {"fourth version",
         [](SPropertiesParts p) {
             p.versions += L",\"13,14,15,16\"";
             return p.Answer();
         }},
        {"record in place of a number",
         [](SPropertiesParts p) {
             p.memory = L"\"1,2\",2048,1024";
             return p.Answer();
         }},
        {"list in place of the logging server",
         [](SPropertiesParts p) {
             p.configuration = Replace(p.configuration, L"\"Log,ns,1,2\"", L"\"Log,ns,1,2;B,ns,2,1\"");
             return p.Answer();
         }},
        {"list outside quotes in a part",
         [](SPropertiesParts p) {
             p.memory = L"1;2048,1024";
             return p.Answer();
         }},
        // Quoted fields that do not end where they should.
        {"last part not closed",
         [](SPropertiesParts p) {
             const std::wstring answer = p.Answer();
             return answer.substr(0, answer.size() - 1);
         }},
        {"part closed by an escaped quote",
         [](SPropertiesParts p) { return Replace(p.Answer(), QuotedPart(p.memory), L"\"" + p.memory + L"\\\""); }},
        {"server list not closed",
         [](SPropertiesParts p) {
             p.general = Replace(p.general, L"2,1\",10", L"2,1,10");
             return p.Answer();
         }},
        {"logging server not closed",
         [](SPropertiesParts p) {
             p.configuration = Replace(p.configuration, L"\"Log,ns,1,2\"", L"\"Log,ns,1,2");
             return p.Answer();
         }},
        {"text after a part's closing quote",
         [](SPropertiesParts p) {
             return Replace(p.Answer(), QuotedPart(p.memory) + L",", QuotedPart(p.memory) + L"x,");
         }},
        {"text after a string's closing quote",
         [](SPropertiesParts p) {
             p.general = Replace(p.general, L"\"Text\"", L"\"Text\"x");
             return p.Answer();
         }},
    };
    for (const SCase& c : cases) {
        const std::wstring answer = c.answer(valid);
        SCOPED_TRACE(testing::Message() << c.name << ": " << kez::utils::ToUtf8(answer));
        EXPECT_FALSE(Read<eParamProperties>(answer));
    }
}

TEST(DeployAgentRecordsTest, HighAvailability)
{
    CheckForms<eParamHAPartner>({L"\"partner\"", L"19391", L"10.0.0.3"},
                                [](std::size_t n) -> std::optional<SHAPartner> {
                                    if (n < 2)
                                        return std::nullopt;
                                    return SHAPartner(L"PARTNER", 19391, n == 3 ? L"10.0.0.3" : L"");
                                });
    CheckForms<eParamHAPartnerEx>({L"partner", L"7", L"19391", L"10.0.0.3"},
                                  [](std::size_t n) -> std::optional<SHAPartnerEx> {
                                      if (n < 3)
                                          return std::nullopt;
                                      return SHAPartnerEx(SHAPartner(L"PARTNER", 19391, n == 4 ? L"10.0.0.3" : L""), 7);
                                  });
    CheckForms<eParamHAStatus>({L"partner", L"2", L"3", L"4", L"\"Text\""},
                               [](std::size_t n) -> std::optional<SHAStatus> {
                                   if (n < 4)
                                       return std::nullopt;
                                   return SHAStatus(L"PARTNER", 2, 3, 4, n == 5 ? L"Text" : L"");
                               });
    EXPECT_EQ(Read<eParamHAPartner>(L"0"), SHAPartner());
    EXPECT_EQ(Read<eParamHAPartnerEx>(L"0"), SHAPartnerEx());
    EXPECT_EQ(Read<eParamHAStatus>(L"0"), SHAStatus(L"", 1, 0, 0, L""));
    // Escaped once more, as the 227 command carries it.
    EXPECT_EQ(Read<eParamHAPartner>(L"\\\"p\\\",1,\\\"ip\\\""), SHAPartner(L"P", 1, L"ip"));
}
