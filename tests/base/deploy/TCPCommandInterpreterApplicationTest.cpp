#include "base/deploy/protocol/TCPCommandInterpreterApplication.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>

namespace {

constexpr char kUUID[] = "49DEE533-C6FB-4837-9841B0BF403E0C89";

// The codes the console handles; every other one is not handled.
std::set<std::uint32_t> HandledCodes()
{
    std::set<std::uint32_t> codes = {100, 101, 701, 703, 705, 707, 709, 711};
    const std::pair<std::uint32_t, std::uint32_t> ranges[] = {{200, 206}, {208, 233}, {400, 409},
                                                              {412, 420}, {600, 608}, {612, 616}};
    for (const auto& [first, last] : ranges)
        for (std::uint32_t code = first; code <= last; ++code)
            codes.insert(code);
    return codes;
}

TEST(TCPCommandInterpreterApplicationTest, EveryHandledCodeDecodesIntoItsValue)
{
    using I = CVTCPCommandInterpreterApplication;
    const std::string uuid = kUUID;
    const std::string runningTask = "12,name," + uuid + "," + uuid + ",srv,ns,0,1,100,50,0,owner,0,0";
    const std::string general = "1,2,t,3,4,5,6,7,0";
    const std::string configuration = "19393,19392,1,1,100,10000,15000,10,30000,0,/data";
    const std::string versions = R"("1,0,0,0","2,0,0,0","3,0,0,0")";
    const auto quoted = [](const std::string& text) {
        return kez::deploy::ConvertTextToWire(kez::deploy::EncodeField(kez::deploy::ConvertText(text)));
    };
    const std::string properties =
        quoted(general) + ",\"1,2048,1024\",\"1,2,3,4,5\"," + quoted(configuration) + "," + quoted(versions);
    struct
    {
        std::string line;
        std::function<bool(const I&)> check;
    } const cases[] = {
        {"100 4711", [](const I& i) { return *i.GetValue<std::int32_t>(0) == 4711; }},
        {"101 0", [](const I& i) { return *i.GetValue<std::int32_t>(0) == eValidateHandshakeOk; }},
        {"101 3", [](const I& i) { return *i.GetValue<std::int32_t>(0) == 3; }},
        {"200 0", [](const I& i) { return *i.GetValue<std::int32_t>(0) == 0; }},
        {"200 0,7", [](const I& i) { return *i.GetValue<std::int32_t>(0) == 0 && i.GetValues().size() == 1; }},
        {"206 3", [](const I& i) { return *i.GetValue<std::int32_t>(0) == eAddScheduleServerAddedWithReservation; }},
        {"208 12,0", [](const I& i) { return i.GetValue<STaskPaused>(0) != nullptr; }},
        {"209 12,0", [](const I& i) { return i.GetValue<STaskContinued>(0) != nullptr; }},
        {"210 12,0", [](const I& i) { return i.GetValue<STaskStopped>(0) != nullptr; }},
        {"214 5", [](const I& i) { return *i.GetValue<std::int32_t>(0) == 5; }},
        {"224 12,0", [](const I& i) { return i.GetValue<STaskRestartedByThreadID>(0) != nullptr; }},
        {"225 " + uuid + ",0", [](const I& i) { return i.GetValue<STaskRestartedByTaskID>(0) != nullptr; }},
        {"226 5", [](const I& i) { return *i.GetValue<std::int32_t>(0) == eRemoveScheduleServerServerUnreachable; }},
        {"233 0", [](const I& i) { return *i.GetValue<std::int32_t>(0) == 0; }},
        {"400 5", [](const I& i) { return *i.GetValue<std::uint32_t>(0) == 5u; }},
        {"402 5", [](const I& i) { return *i.GetValue<std::int32_t>(0) == 5; }},
        {"404 \"Main\",\"ns1\",80,1",
         [](const I& i) {
             const auto* servers = i.GetValue<std::vector<SDeployAgentServer>>(0);
             return servers && servers->size() == 1 && (*servers)[0].namingServiceHost == L"NS1";
         }},
        {"405 7", [](const I& i) { return *i.GetValue<bool>(0); }},
        {"406 0", [](const I& i) { return i.GetValue<CVecOfRunningTasks>(0)->empty(); }},
        {"406 " + runningTask, [](const I& i) { return i.GetValue<CVecOfRunningTasks>(0)->size() == 1; }},
        {"407 12,5,0", [](const I& i) { return i.GetValue<STaskRange>(0) != nullptr; }},
        {"408 12,5,0,3", [](const I& i) { return i.GetValue<STaskPosition>(0) != nullptr; }},
        {"409 0", [](const I& i) { return i.GetValue<CVecOfTaskPositionBase>(0)->empty(); }},
        {"409 12,5,0;13,6,1", [](const I& i) { return i.GetValue<CVecOfTaskPositionBase>(0)->size() == 2; }},
        {"412 12,\"0\"", [](const I& i) { return i.GetValue<STaskAdvancedInfo>(0) != nullptr; }},
        {"413 " + general, [](const I& i) { return i.GetValue<SDeployAgentStatisticsGeneral>(0) != nullptr; }},
        {"414 1,2,3", [](const I& i) { return i.GetValue<SDeployAgentStatisticsMemory>(0) != nullptr; }},
        {"415 1,2,3,4,5", [](const I& i) { return i.GetValue<SDeployAgentStatisticsDiskSpace>(0) != nullptr; }},
        {"416 \"1,2,3\",\"1,2,3,4,5\"",
         [](const I& i) { return i.GetValue<SDeployAgentStatisticsHealth>(0) != nullptr; }},
        {"417 \"" + general + "\",\"1,2,3\",\"1,2,3,4,5\"",
         [](const I& i) { return i.GetValue<SDeployAgentStatistics>(0) != nullptr; }},
        {"418 " + configuration, [](const I& i) { return i.GetValue<SDeployAgentConfiguration>(0) != nullptr; }},
        {"419 " + properties,
         [](const I& i) {
             const auto* read = i.GetValue<SDeployAgentProperties>(0);
             return read && read->configuration.portTCP == 19393u;
         }},
        {"420 " + quoted(versions),
         [](const I& i) {
             const auto* read = i.GetValue<SDeployAgentVersionInfo>(0);
             return read &&
                    *read == SDeployAgentVersionInfo({1, 0, 0, 0, false}, {2, 0, 0, 0, false}, {3, 0, 0, 0, false});
         }},
        {"600 " + runningTask, [](const I& i) { return i.GetValue<SRunningTask>(0) != nullptr; }},
        {"601 12,100,0", [](const I& i) { return i.GetValue<STaskDeployStarted>(0) != nullptr; }},
        {"602 12,0", [](const I& i) { return i.GetValue<STaskFinished>(0) != nullptr; }},
        {"603 12", [](const I& i) { return i.GetValue<SEventTaskPaused>(0) != nullptr; }},
        {"604 12", [](const I& i) { return *i.GetValue<std::uint32_t>(0) == 12u; }},
        {"605", [](const I& i) { return i.GetValues().empty(); }},
        {"605 anything, at all", [](const I& i) { return i.GetValues().empty(); }},
        {"606", [](const I& i) { return i.GetValues().empty(); }},
        {"607 1,2,3", [](const I& i) { return i.GetValue<SDeployAgentStatisticsMemory>(0) != nullptr; }},
        {"608 1,2,3,4,5", [](const I& i) { return i.GetValue<SDeployAgentStatisticsDiskSpace>(0) != nullptr; }},
        {"612 9", [](const I& i) { return *i.GetValue<std::uint32_t>(0) == 9u; }},
        {"613 " + uuid, [uuid](const I& i) { return *i.GetValue<CUUID>(0) == CUUID(uuid); }},
        {"614 partner,1,0,0",
         [](const I& i) {
             const auto* status = i.GetValue<SHAStatus>(0);
             return status && status->partnerName == L"PARTNER";
         }},
        {"615 1", [](const I& i) { return *i.GetValue<bool>(0); }},
        {"616 0", [](const I& i) { return !*i.GetValue<bool>(0); }},
        {"701 " + configuration, [](const I& i) { return i.GetValue<SDeployAgentConfiguration>(0) != nullptr; }},
        {"709 4", [](const I& i) { return *i.GetValue<std::int32_t>(0) == 4; }},
        {"711 0", [](const I& i) { return i.GetValue<std::vector<SDeployAgentServer>>(0)->empty(); }},
    };
    std::set<std::uint32_t> covered;
    for (const auto& c : cases) {
        I interpreter;
        const std::uint32_t code = static_cast<std::uint32_t>(std::stoul(c.line));
        ASSERT_EQ(interpreter.Interpret(c.line), code) << c.line;
        EXPECT_EQ(interpreter.GetCode(), static_cast<ETCPCommandsFromDeployAgent>(code));
        EXPECT_TRUE(c.check(interpreter)) << c.line;
        covered.insert(code);
    }
    // Each record kind of the table is read at least once above.
    for (const std::uint32_t code : HandledCodes()) {
        EDeployAgentParameterKind kind = eParamNone;
        ASSERT_TRUE(GetTCPAnswerParameterKind(code, kind)) << code;
        if (kind != eParamInt && kind != eParamUInt && kind != eParamBool) {
            EXPECT_TRUE(covered.count(code)) << code << " has no case of its record kind";
        }
    }
}

TEST(TCPCommandInterpreterApplicationTest, UnhandledAndMalformedLinesAreToldApart)
{
    struct
    {
        std::string line;
        std::uint32_t result;
    } const cases[] = {
        // Not handled: result 0, whatever the parameters.
        {"207 1,1", 0},
        {"99 0", 0},
        {"102 0", 0},
        {"234 0", 0},
        {"410 0", 0},
        {"411 0", 0},
        {"421 0", 0},
        {"609 0", 0},
        {"617 0", 0},
        {"700 0", 0},
        {"710 0", 0},
        {"712 0", 0},
        {"32766 0", 0},
        {" 101 0", 0},
        // Malformed: result 1.
        {"", 1},
        {"200", 1},
        {"200 ", 1},
        {"200 x", 1},
        {"200 \"0\"", 1},
        {"100 12345678901", 1},
        {"100 2147483647", 1},
        {"604 -12", 1},
        {"405 10", 1},
        {"419 1,2", 1},
        {"406 ", 1},
        {"406 12,name", 1},
        {"600 x", 1},
        {"613 not-a-uuid", 1},
        {"32767 0", 1},
        {"123456 0", 1},
        {"x101 0", 1},
    };
    for (const auto& c : cases) {
        CVTCPCommandInterpreterApplication interpreter;
        EXPECT_EQ(interpreter.Interpret(c.line), c.result) << c.line;
        EXPECT_TRUE(interpreter.GetValues().empty()) << c.line;
    }
}

TEST(TCPCommandInterpreterApplicationTest, NextLineReleasesThePreviousValues)
{
    CVTCPCommandInterpreterApplication interpreter;
    ASSERT_EQ(interpreter.Interpret("409 12,5,0"), 409u);
    ASSERT_EQ(interpreter.GetValues().size(), 1u);
    EXPECT_EQ(interpreter.Interpret("200"), 1u);
    EXPECT_TRUE(interpreter.GetValues().empty());
    EXPECT_EQ(interpreter.Interpret("101 0"), 101u);
    std::int32_t value = -1;
    EXPECT_TRUE(interpreter.GetIntValue(value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(interpreter.Interpret("604 12"), 604u);
    EXPECT_FALSE(interpreter.GetIntValue(value)) << "604 carries an unsigned value";
}

TEST(TCPCommandInterpreterApplicationTest, OversizedInputIsMalformed)
{
    CVTCPCommandInterpreterApplication interpreter;
    EXPECT_EQ(interpreter.Interpret("101 " + std::string(kez::deploy::kMaxLineLength, '0')), 1u);
    std::string manyItems = "409 1,1,0";
    for (std::size_t i = 0; i < kez::deploy::kMaxListItems; ++i)
        manyItems += ";1,1,0";
    EXPECT_EQ(interpreter.Interpret(manyItems), 1u);
    EXPECT_TRUE(interpreter.GetValues().empty());
    std::string deep = "417 ";
    for (int i = 0; i < 40; ++i)
        deep += "\"";
    EXPECT_EQ(interpreter.Interpret(deep), 1u);
}

// Any byte sequence gives 0, 1 or its code, with values only for the last.
TEST(TCPCommandInterpreterApplicationTest, ArbitraryLinesNeverBreakTheInterpreter)
{
    const std::set<std::uint32_t> handled = HandledCodes();
    std::mt19937 random(19393);
    const std::string alphabet = "0123456789,;\"\\ -xA\xc3\xbc\x80\xff";
    CVTCPCommandInterpreterApplication interpreter;
    for (int round = 0; round < 3000; ++round) {
        const std::uint32_t code = *std::next(handled.begin(), static_cast<long>(random() % handled.size()));
        std::string line = std::to_string(code) + " ";
        const std::size_t length = random() % 40;
        for (std::size_t i = 0; i < length; ++i)
            line += alphabet[random() % alphabet.size()];
        const std::uint32_t result = interpreter.Interpret(line);
        ASSERT_TRUE(result == 0 || result == 1 || result == code) << line;
        if (result != code) {
            ASSERT_TRUE(interpreter.GetValues().empty()) << line;
        } else if (code != 605 && code != 606) {
            ASSERT_EQ(interpreter.GetValues().size(), 1u) << line;
        }
    }
}

TEST(TCPCommandInterpreterApplicationTest, HandledCodesAreExactlyTheTable)
{
    const std::set<std::uint32_t> handled = HandledCodes();
    for (std::uint32_t code = 0; code <= 32767; ++code) {
        EDeployAgentParameterKind kind = eParamNone;
        EXPECT_EQ(GetTCPAnswerParameterKind(code, kind), handled.count(code) == 1) << code;
    }
    EDeployAgentParameterKind kind = eParamInt;
    ASSERT_TRUE(GetTCPAnswerParameterKind(605, kind));
    EXPECT_EQ(kind, eParamNone);
}

} // namespace
