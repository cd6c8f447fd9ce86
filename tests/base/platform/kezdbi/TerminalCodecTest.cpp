#include "base/platform/kezdbi/KezDbTerminalCommandBuilder.h"
#include "base/platform/kezdbi/KezDbTerminalCommandInterpreter.h"
#include "base/platform/kezdbi/KezDbTerminalCommands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {
using Commands = CKezDbTerminalCommands;
using Builder = CKezDbTerminalCommandBuilder;
using Interpreter = CKezDbTerminalCommandInterpreter;
using namespace std::string_literals;

// Every byte the format escapes, and text that is not ASCII.
const std::string kAwkward = "a\\b\tc\nd\re=f\0g Z\xC3\xBCrich \xCE\x94"s;

TEST(TerminalCodecTest, TextsHaveTheDocumentedForm)
{
    struct Case
    {
        const char* name;
        std::string built;
        std::string expected;
    };
    const Commands::SMainInfos mainInfos{"localhost", 19394, true, "srv", 19396, false, "Demo"};
    const std::vector<Case> cases = {
        {"main-information request",
         Builder::BuildCommandToTerminal(Commands::eCommandToTerminalGetMainInfos, Commands::eCommandFromManager),
         "3\t47114711"},
        {"start server",
         Builder::BuildCommandToTerminal(Commands::eCommandToTerminalStartServer, Commands::eCommandFromManager),
         "4\t47114711"},
        {"start naming service",
         Builder::BuildCommandToTerminal(Commands::eCommandToTerminalStartNamingService, Commands::eCommandFromManager),
         "5\t47114711"},
        {"search",
         Builder::BuildCommandUDPToTerminal(Builder::BuildClientInfoPart({"WS-07", 51234}),
                                            Commands::eCommandUDPToTerminalSearch, Commands::eCommandFromManager),
         "47114710\t47114711\thost=WS-07\tport=51234"},
        {"announcement",
         Builder::BuildCommandUDPFromTerminal(Builder::BuildClientInfoPart({"T1", 19400}),
                                              Commands::eCommandUDPFromTerminalAnnounce),
         "1\t47114712\thost=T1\tport=19400"},
        {"naming-service search", Builder::BuildCommandUDPToNamingService({"WS-07", 51234}),
         "47114720\t47114711\thost=WS-07\tport=51234"},
        {"naming-service answer", Builder::BuildCommandUDPFromNamingService({"ns1", 19396}),
         "47114721\t47114713\thost=ns1\tport=19396"},
        {"main information", Builder::BuildCommandFromTerminal(mainInfos),
         "3\t47114712\tns.host=localhost\tns.port=19394\tns.up=1\tserver.host=srv\tserver.port=19396\tserver.up=0\t"
         "server.name=Demo"},
        {"server report",
         Builder::BuildCommandFromTerminal(Commands::eCommandFromTerminalServerStartFailed,
                                           Commands::SServerMainInfo{"h", 70000, false, "a=b\tc"}),
         "5\t47114712\thost=h\tport=70000\tup=0\tname=a\\=b\\tc"},
        {"naming-service report",
         Builder::BuildCommandFromTerminal(Commands::eCommandFromTerminalNamingServiceStarted,
                                           Commands::SNamingServiceMainInfo{"ns", 19394, true}),
         "9\t47114712\thost=ns\tport=19394\tup=1"},
        {"escapes", Builder::EscapeValue(kAwkward), "a\\\\b\\tc\\nd\\re\\=f\\0g Z\xC3\xBCrich \xCE\x94"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.built, c.expected) << c.name;
}

TEST(TerminalCodecTest, CommandsToTerminalRoundTrip)
{
    const std::vector<Commands::ECommandToTerminal> commands = {Commands::eCommandToTerminalGetMainInfos,
                                                                Commands::eCommandToTerminalStartServer,
                                                                Commands::eCommandToTerminalStartNamingService};
    for (const auto command : commands) {
        std::uint32_t code = 0;
        std::uint32_t from = 0;
        std::string rest = "old";
        ASSERT_TRUE(Interpreter::GetCommandToTerminal(
            Builder::BuildCommandToTerminal(command, Commands::eCommandFromManager), code, rest, &from))
            << command;
        EXPECT_EQ(code, command);
        EXPECT_EQ(from, Commands::eCommandFromManager);
        EXPECT_TRUE(rest.empty());
    }
}

// The search and its answer carry the same host info; both must survive any host name.
TEST(TerminalCodecTest, SearchAndAnnouncementRoundTrip)
{
    const std::vector<Commands::SHostInfo> hosts = {{"", 0}, {"WS-07", 65535}, {kAwkward, 19394}, {"\\", 1}};
    for (const Commands::SHostInfo& host : hosts) {
        const std::string part = Builder::BuildClientInfoPart(host);
        struct Direction
        {
            std::string text;
            bool (*split)(const std::string&, std::uint32_t&, std::string&, std::uint32_t*);
            std::uint32_t command;
            std::uint32_t from;
        };
        const std::vector<Direction> directions = {
            {Builder::BuildCommandUDPToTerminal(part, Commands::eCommandUDPToTerminalSearch,
                                                Commands::eCommandFromManager),
             &Interpreter::GetCommandUDPToTerminal, Commands::eCommandUDPToTerminalSearch,
             Commands::eCommandFromManager},
            {Builder::BuildCommandUDPFromTerminal(part, Commands::eCommandUDPFromTerminalAnnounce),
             &Interpreter::GetCommandUDPFromTerminal, Commands::eCommandUDPFromTerminalAnnounce,
             Commands::eCommandFromTerminal},
        };
        for (const Direction& direction : directions) {
            EXPECT_EQ(direction.text.find('\0'), std::string::npos);
            std::uint32_t code = 0;
            std::uint32_t from = 0;
            std::string rest;
            ASSERT_TRUE(direction.split(direction.text, code, rest, &from)) << direction.text;
            EXPECT_EQ(code, direction.command);
            EXPECT_EQ(from, direction.from);
            EXPECT_EQ(rest, part);
            Commands::SHostInfo read;
            ASSERT_TRUE(Interpreter::GetHostInfo(rest, read, true));
            EXPECT_EQ(read, host);
        }
    }
}

// The naming-service search and its answer carry a host info too, and read back whatever it holds.
TEST(TerminalCodecTest, NamingServiceSearchAndAnswerRoundTrip)
{
    const std::vector<Commands::SHostInfo> hosts = {{"", 0}, {"WS-07", 65535}, {kAwkward, 19394}, {"\\", 1}};
    for (const Commands::SHostInfo& host : hosts) {
        const std::string search = Builder::BuildCommandUDPToNamingService(host, Commands::eCommandFromTerminal);
        Commands::SHostInfo read;
        std::uint32_t from = 0;
        ASSERT_TRUE(Interpreter::GetNamingServiceSearch(search, read, &from)) << search;
        EXPECT_EQ(read, host);
        EXPECT_EQ(from, Commands::eCommandFromTerminal);

        const std::string answer = Builder::BuildCommandUDPFromNamingService(host);
        read = {};
        ASSERT_TRUE(Interpreter::GetNamingServiceAnswer(answer, read)) << answer;
        EXPECT_EQ(read, host);
        EXPECT_EQ(answer.find('\0'), std::string::npos);
    }
}

// Each reader takes its own texts alone: neither a terminal's search or announcement nor the
// other direction, nor a text whose host info is broken.
TEST(TerminalCodecTest, NamingServiceTexts)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool search;
        bool answer;
    };
    const std::string longValue(Commands::kMaxTextLength - std::string("47114721\t47114713\tport=1\thost=").size(),
                                'x');
    const std::vector<Case> cases = {
        {"search", "47114720\t47114711\thost=WS\tport=1", true, false},
        {"search with its terminator", "47114720\t47114711\thost=WS\tport=1\0"s, true, false},
        {"search from any sender", "47114720\t0\thost=WS\tport=1", true, false},
        {"search with a newer field", "47114720\t47114711\tport=1\thost=WS\tuser=u", true, false},
        {"answer", "47114721\t47114713\thost=ns\tport=19396", false, true},
        {"answer with its terminator", "47114721\t47114713\thost=ns\tport=19396\0"s, false, true},
        {"longest answer", "47114721\t47114713\tport=1\thost=" + longValue, false, true},
        {"answer too long", "47114721\t47114713\tport=1\thost=x" + longValue, false, false},
        {"answer from a terminal", "47114721\t47114712\thost=ns\tport=19396", false, false},
        {"answer from the console", "47114721\t47114711\thost=ns\tport=19396", false, false},
        {"terminal search", "47114710\t47114711\thost=WS\tport=1", false, false},
        {"terminal announcement", "1\t47114712\thost=T1\tport=19400", false, false},
        {"announcement code from a naming service", "1\t47114713\thost=T1\tport=19400", false, false},
        {"no port", "47114720\t47114711\thost=WS", false, false},
        {"no host", "47114721\t47114713\tport=1", false, false},
        {"repeated host", "47114721\t47114713\thost=a\thost=b\tport=1", false, false},
        {"port with letters", "47114721\t47114713\thost=a\tport=1x", false, false},
        {"cut escape", "47114721\t47114713\thost=a\\\tport=1", false, false},
        {"no fields", "47114720\t47114711", false, false},
        {"trailing tab", "47114720\t47114711\thost=WS\tport=1\t", false, false},
        {"bytes after the terminator", "47114721\t47114713\thost=ns\tport=1\0x"s, false, false},
        {"empty", "", false, false},
    };
    for (const Case& c : cases) {
        const Commands::SHostInfo before{"keep", 7};
        Commands::SHostInfo info = before;
        EXPECT_EQ(Interpreter::GetNamingServiceSearch(c.text, info), c.search) << c.name;
        EXPECT_TRUE(c.search || info == before) << c.name << ": a refused text changes nothing";
        info = before;
        EXPECT_EQ(Interpreter::GetNamingServiceAnswer(c.text, info), c.answer) << c.name;
        EXPECT_TRUE(c.answer || info == before) << c.name << ": a refused text changes nothing";
    }
}

TEST(TerminalCodecTest, MainInfosRoundTrip)
{
    const std::vector<Commands::SMainInfos> cases = {
        {},
        {"localhost", 19394, true, "srv", 19396, true, "Demo"},
        {kAwkward, 65535, false, kAwkward, 1, true, kAwkward},
    };
    for (const Commands::SMainInfos& infos : cases) {
        std::uint32_t code = 0;
        std::string rest;
        ASSERT_TRUE(Interpreter::GetCommandFromTerminal(Builder::BuildCommandFromTerminal(infos), code, rest));
        EXPECT_EQ(code, Commands::eCommandFromTerminalMainInfos);
        Commands::SMainInfos read;
        ASSERT_TRUE(Interpreter::GetMainInfos(rest, read, true));
        EXPECT_EQ(read, infos);
    }
}

TEST(TerminalCodecTest, ReportsRoundTripForEveryKind)
{
    const std::vector<Commands::SServerMainInfo> servers = {
        {}, {"srv", 19396, true, "Demo"}, {kAwkward, 4294967295u, false, kAwkward}};
    const std::vector<Commands::SNamingServiceMainInfo> namingServices = {
        {}, {"ns", 19394, true}, {kAwkward, 70000, false}};

    for (std::uint32_t command = 1; command <= 12; ++command) {
        const auto kind = static_cast<Commands::ECommandFromTerminal>(command);
        for (const auto& server : servers) {
            const std::string text = Builder::BuildCommandFromTerminal(kind, server);
            if (!Commands::IsServerReport(command)) {
                EXPECT_TRUE(text.empty()) << command;
                continue;
            }
            std::uint32_t code = 0;
            std::string rest;
            ASSERT_TRUE(Interpreter::GetCommandFromTerminal(text, code, rest)) << text;
            EXPECT_EQ(code, command);
            Commands::SServerMainInfo read;
            ASSERT_TRUE(Interpreter::GetServerMainInfo(rest, read, true));
            EXPECT_EQ(read, server);
        }
        for (const auto& namingService : namingServices) {
            const std::string text = Builder::BuildCommandFromTerminal(kind, namingService);
            if (!Commands::IsNamingServiceReport(command)) {
                EXPECT_TRUE(text.empty()) << command;
                continue;
            }
            std::uint32_t code = 0;
            std::string rest;
            ASSERT_TRUE(Interpreter::GetCommandFromTerminal(text, code, rest)) << text;
            EXPECT_EQ(code, command);
            Commands::SNamingServiceMainInfo read;
            ASSERT_TRUE(Interpreter::GetNamingServiceMainInfo(rest, read, true));
            EXPECT_EQ(read, namingService);
        }
    }
}

TEST(TerminalCodecTest, ReportKinds)
{
    struct Case
    {
        std::uint32_t command;
        bool server;
        bool namingService;
    };
    const std::vector<Case> cases = {{0, false, false}, {1, true, false},   {2, false, true},        {3, false, false},
                                     {4, true, false},  {5, true, false},   {6, true, false},        {7, true, false},
                                     {8, true, false},  {9, false, true},   {10, false, true},       {11, false, true},
                                     {12, false, true}, {13, false, false}, {47114711, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Commands::IsServerReport(c.command), c.server) << c.command;
        EXPECT_EQ(Commands::IsNamingServiceReport(c.command), c.namingService) << c.command;
    }
}

TEST(TerminalCodecTest, PartsThatAreNoPartsBuildNothing)
{
    for (const std::string& part : {"host"s, "host=a\t"s, "\thost=a"s, "Host=a"s, "host=a\nb"s, "host=\0"s}) {
        EXPECT_TRUE(Builder::BuildCommandUDPToTerminal(part, Commands::eCommandUDPToTerminalSearch,
                                                       Commands::eCommandFromManager)
                        .empty());
        EXPECT_TRUE(Builder::BuildCommandUDPFromTerminal(part, Commands::eCommandUDPFromTerminalAnnounce).empty());
    }
    EXPECT_EQ(
        Builder::BuildCommandUDPToTerminal("", Commands::eCommandUDPToTerminalSearch, Commands::eCommandFromManager),
        "47114710\t47114711");
}

TEST(TerminalCodecTest, CommandTexts)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool ok;
        std::uint32_t command = 0;
        std::uint32_t from = 0;
        std::string rest = {};
    };
    const std::string longValue(Commands::kMaxTextLength - std::string("3\t1\tk=").size(), 'x');
    const std::vector<Case> cases = {
        {"empty", "", false},
        {"only the terminator", "\0"s, false},
        {"terminator skipped", "3\t47114711\0"s, true, 3, 47114711},
        {"bytes after the terminator", "3\t47114711\0junk"s, false},
        {"two terminators", "3\t47114711\0\0"s, false},
        {"NUL inside a value", "3\t1\thost=a\0b"s, false},
        {"no sender", "3", false},
        {"empty sender", "3\t", false},
        {"empty command", "\t47114711", false},
        {"letters", "x\t1", false},
        {"sign", "-3\t1", false},
        {"plus sign", "+3\t1", false},
        {"leading zero", "03\t1", false},
        {"blank", "3 \t1", false},
        {"line end after sender", "3\t47114711\r\n", false},
        {"largest number", "4294967295\t4294967295", true, 4294967295u, 4294967295u},
        {"number too large", "4294967296\t1", false},
        {"many digits", "99999999999\t1", false},
        {"trailing tab", "3\t47114711\t", false},
        {"empty field", "3\t47114711\t\thost=a", false},
        {"field without =", "3\t47114711\thost", false},
        {"empty key", "3\t47114711\t=a", false},
        {"upper-case key", "3\t47114711\tHost=a", false},
        {"unknown escape", "3\t47114711\thost=a\\q", false},
        {"cut escape", "3\t47114711\thost=a\\", false},
        {"raw =", "3\t47114711\thost=a=b", false},
        {"raw line feed", "3\t47114711\thost=a\nb", false},
        {"raw carriage return", "3\t47114711\thost=a\rb", false},
        {"empty value", "3\t1\thost=", true, 3, 1, "host="},
        {"code above 12", "13\t47114712", true, 13, 47114712},
        {"code 0", "0\t0", true, 0, 0},
        {"longest text", "3\t1\tk=" + longValue, true, 3, 1, "k=" + longValue},
        {"longest text and terminator", "3\t1\tk=" + longValue + '\0', true, 3, 1, "k=" + longValue},
        {"text too long", "3\t1\tk=" + longValue + "x", false},
    };
    using Split = bool (*)(const std::string&, std::uint32_t&, std::string&, std::uint32_t*);
    const std::vector<Split> splits = {&Interpreter::GetCommandUDPToTerminal, &Interpreter::GetCommandUDPFromTerminal,
                                       &Interpreter::GetCommandToTerminal, &Interpreter::GetCommandFromTerminal};
    for (const Case& c : cases) {
        for (const Split split : splits) {
            std::uint32_t command = 99;
            std::uint32_t from = 99;
            std::string rest = "old";
            EXPECT_EQ(split(c.text, command, rest, &from), c.ok) << c.name;
            EXPECT_EQ(command, c.command) << c.name;
            EXPECT_EQ(from, c.from) << c.name;
            EXPECT_EQ(rest, c.rest) << c.name;
        }
        std::uint32_t command = 0;
        std::string rest;
        EXPECT_EQ(Interpreter::GetCommandFromTerminal(c.text, command, rest), c.ok) << c.name << " without sender";
    }
}

TEST(TerminalCodecTest, MalformedServerReports)
{
    struct Case
    {
        const char* name;
        std::string rest;
        bool refuseUnknownKeys;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"empty", "", false, false},
        {"all keys", "host=h\tport=1\tup=1\tname=n", true, true},
        {"any order", "name=n\tup=1\thost=h\tport=1", true, true},
        {"missing name", "host=h\tport=1\tup=1", false, false},
        {"repeated host", "host=h\tport=1\tup=1\tname=n\thost=x", false, false},
        {"empty port", "host=h\tport=\tup=1\tname=n", false, false},
        {"negative port", "host=h\tport=-1\tup=1\tname=n", false, false},
        {"exponent port", "host=h\tport=1e3\tup=1\tname=n", false, false},
        {"port beyond 32 bits", "host=h\tport=4294967296\tup=1\tname=n", false, false},
        {"blank before port", "host=h\tport= 1\tup=1\tname=n", false, false},
        {"flag 2", "host=h\tport=1\tup=2\tname=n", false, false},
        {"flag as word", "host=h\tport=1\tup=true\tname=n", false, false},
        {"empty flag", "host=h\tport=1\tup=\tname=n", false, false},
        {"unknown key skipped", "host=h\tport=1\tup=1\tname=n\tload=7", false, true},
        {"unknown key refused", "host=h\tport=1\tup=1\tname=n\tload=7", true, false},
        {"unknown key with a bad escape", "host=h\tport=1\tup=1\tname=n\tload=\\q", false, false},
        {"whole text instead of rest", "1\t47114712\thost=h\tport=1\tup=1\tname=n", false, false},
    };
    const Commands::SServerMainInfo before{"keep", 5, true, "me"};
    for (const Case& c : cases) {
        Commands::SServerMainInfo info = before;
        std::string error;
        EXPECT_EQ(Interpreter::GetServerMainInfo(c.rest, info, c.refuseUnknownKeys, &error), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(info, (Commands::SServerMainInfo{"h", 1, true, "n"})) << c.name;
        } else {
            EXPECT_EQ(info, before) << c.name << ": a refused part changes nothing";
            EXPECT_FALSE(error.empty()) << c.name;
        }
    }
}

// Each reader knows only its own keys; a part of another record lacks them.
TEST(TerminalCodecTest, RecordsRefuseEachOthersParts)
{
    const std::string hostPart = Builder::BuildClientInfoPart({"h", 1});
    const std::string mainPart =
        "ns.host=a\tns.port=1\tns.up=1\tserver.host=b\tserver.port=2\tserver.up=0\tserver.name=c";
    Commands::SHostInfo host;
    Commands::SMainInfos main;
    Commands::SServerMainInfo server;
    Commands::SNamingServiceMainInfo namingService;
    EXPECT_FALSE(Interpreter::GetMainInfos(hostPart, main));
    EXPECT_FALSE(Interpreter::GetServerMainInfo(hostPart, server));
    EXPECT_FALSE(Interpreter::GetNamingServiceMainInfo(hostPart, namingService));
    EXPECT_FALSE(Interpreter::GetHostInfo(mainPart, host));
    EXPECT_TRUE(Interpreter::GetMainInfos(mainPart, main, true));
    // A naming-service reader skips the server's name, a field it does not know.
    EXPECT_TRUE(Interpreter::GetNamingServiceMainInfo("host=h\tport=1\tup=1\tname=n", namingService));
    EXPECT_FALSE(Interpreter::GetNamingServiceMainInfo("host=h\tport=1\tup=1\tname=n", namingService, true));
}

TEST(TerminalCodecTest, ErrorsNeverQuoteValues)
{
    const std::vector<std::string> rests = {"host=SECRET\\q\tport=1\tup=1\tname=n", "host=h\tport=SECRET\tup=1\tname=n",
                                            "host=h\tport=1\tup=SECRET\tname=n"};
    for (const std::string& rest : rests) {
        Commands::SServerMainInfo info;
        std::string error;
        EXPECT_FALSE(Interpreter::GetServerMainInfo(rest, info, false, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find("SECRET"), std::string::npos) << error;
    }
}

TEST(TerminalCodecTest, PortsAboveSixteenBits)
{
    struct Case
    {
        std::string port;
        std::uint16_t port16;
        std::uint32_t port32;
    };
    const std::vector<Case> cases = {
        {"0", 0, 0},
        {"65535", 65535, 65535},
        {"65536", 0, 65536},
        {"70000", 4464, 70000},
        {"4294967295", 65535, 4294967295u},
    };
    for (const Case& c : cases) {
        Commands::SHostInfo host;
        ASSERT_TRUE(Interpreter::GetHostInfo("host=h\tport=" + c.port, host)) << c.port;
        EXPECT_EQ(host.m_port, c.port16) << c.port;

        Commands::SMainInfos main;
        ASSERT_TRUE(Interpreter::GetMainInfos("ns.host=a\tns.port=" + c.port +
                                                  "\tns.up=1\tserver.host=b\tserver.port=" + c.port +
                                                  "\tserver.up=1\tserver.name=c",
                                              main))
            << c.port;
        EXPECT_EQ(main.m_namingServicePort, c.port16) << c.port;
        EXPECT_EQ(main.m_serverPort, c.port16) << c.port;

        Commands::SServerMainInfo server;
        ASSERT_TRUE(Interpreter::GetServerMainInfo("host=h\tport=" + c.port + "\tup=1\tname=n", server)) << c.port;
        EXPECT_EQ(server.m_port, c.port32) << c.port;

        Commands::SNamingServiceMainInfo namingService;
        ASSERT_TRUE(Interpreter::GetNamingServiceMainInfo("host=h\tport=" + c.port + "\tup=0", namingService))
            << c.port;
        EXPECT_EQ(namingService.m_port, c.port32) << c.port;
    }
}

TEST(TerminalCodecTest, UnescapeRefusesWhatEscapeNeverWrites)
{
    struct Case
    {
        std::string text;
        bool ok;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"", true, ""},       {"\\\\\\t\\n\\r\\=\\0", true, "\\\t\n\r=\0"s},
        {"\\x41", false, ""}, {"a\\", false, ""},
        {"a\tb", false, ""},  {"a=b", false, ""},
    };
    for (const Case& c : cases) {
        std::string value = "old";
        EXPECT_EQ(Interpreter::UnescapeValue(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : "old") << c.text;
    }
    std::string value;
    ASSERT_TRUE(Interpreter::UnescapeValue(Builder::EscapeValue(kAwkward), value));
    EXPECT_EQ(value, kAwkward);
}
// A terminal tells its searches from the naming services' by their code; both carry the console.
TEST(TerminalCodecTest, TerminalSearchIsReadOnlyFromASearch)
{
    const Commands::SHostInfo console{kAwkward, 51234};
    const std::string search = Builder::BuildCommandUDPToTerminal(
        Builder::BuildClientInfoPart(console), Commands::eCommandUDPToTerminalSearch, Commands::eCommandFromManager);
    Commands::SHostInfo read;
    std::uint32_t from = 0;
    ASSERT_TRUE(Interpreter::GetTerminalSearch(search + '\0', read, &from));
    EXPECT_EQ(read, console);
    EXPECT_EQ(from, Commands::eCommandFromManager);

    const std::vector<std::string> others = {
        Builder::BuildCommandUDPToNamingService(console),
        Builder::BuildCommandUDPFromTerminal(Builder::BuildClientInfoPart(console),
                                             Commands::eCommandUDPFromTerminalAnnounce),
        Builder::BuildCommandToTerminal(Commands::eCommandToTerminalGetMainInfos, Commands::eCommandFromManager),
        "47114710\t47114711",
        "47114710\t47114711\thost=a",
        "47114710\t47114711\thost=a\tport=x",
        "",
    };
    for (const std::string& text : others) {
        Commands::SHostInfo untouched{"kept", 7};
        EXPECT_FALSE(Interpreter::GetTerminalSearch(text, untouched)) << text;
        EXPECT_EQ(untouched, (Commands::SHostInfo{"kept", 7}));
    }
}

// A stream delivers texts cut anywhere and several at once; each NUL ends one text, and bytes
// beyond the longest text without a NUL end the stream's framing.
TEST(TerminalCodecTest, TakeTextFramesAStream)
{
    using ETake = Interpreter::ETake;
    std::string pending;
    std::string text = "before";
    EXPECT_EQ(Interpreter::TakeText(pending, text), ETake::eNone);
    EXPECT_EQ(text, "before");

    pending = "3\t471";
    EXPECT_EQ(Interpreter::TakeText(pending, text), ETake::eNone);
    EXPECT_EQ(pending, "3\t471");
    pending += "14711\0"s + "\0"s + "4\t1";
    ASSERT_EQ(Interpreter::TakeText(pending, text), ETake::eText);
    EXPECT_EQ(text, "3\t47114711");
    ASSERT_EQ(Interpreter::TakeText(pending, text), ETake::eText);
    EXPECT_EQ(text, "");
    EXPECT_EQ(Interpreter::TakeText(pending, text), ETake::eNone);
    EXPECT_EQ(pending, "4\t1");

    struct SCase
    {
        std::size_t length;
        bool terminated;
        ETake expected;
    };
    const std::size_t max = Commands::kMaxTextLength;
    const std::vector<SCase> cases = {
        {max, true, ETake::eText},
        {max, false, ETake::eNone},
        {max + 1, false, ETake::eTooLong},
        {max + 1, true, ETake::eTooLong},
    };
    for (const SCase& c : cases) {
        pending.assign(c.length, 'x');
        if (c.terminated)
            pending.push_back('\0');
        const std::string before = pending;
        text = "before";
        EXPECT_EQ(Interpreter::TakeText(pending, text), c.expected) << c.length << " " << c.terminated;
        if (c.expected == ETake::eText) {
            EXPECT_EQ(text.size(), c.length);
            EXPECT_TRUE(pending.empty());
        } else {
            EXPECT_EQ(text, "before");
            EXPECT_EQ(pending, before);
        }
    }
}
} // namespace
