#include "gui/shell/startup/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kez::shell::ParseCommandLineArguments;

namespace {

SCommandLineParameters Parse(std::vector<std::wstring> arguments)
{
    arguments.insert(arguments.begin(), L"/usr/bin/kez-qz-manager");
    SCommandLineParameters parameters;
    ParseCommandLineArguments(arguments, parameters);
    return parameters;
}

struct FieldsCase
{
    const char* name;
    std::vector<std::wstring> arguments;
    int wait;
    int port;
    std::wstring host;
    std::wstring server;
    std::wstring user;
    bool unattended;
};

class CommandLineTest : public testing::TestWithParam<FieldsCase>
{
};

TEST_P(CommandLineTest, FillsTheRecord)
{
    const FieldsCase& c = GetParam();
    const SCommandLineParameters p = Parse(c.arguments);
    EXPECT_EQ(p.nWaitSeconds, c.wait);
    EXPECT_EQ(p.nNamingServicePort, c.port);
    EXPECT_EQ(p.strNamingServiceHost, c.host);
    EXPECT_EQ(p.strServerName, c.server);
    EXPECT_EQ(p.strUserName, c.user);
    EXPECT_EQ(p.bUnattended, c.unattended);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineTest,
    testing::Values(
        FieldsCase{"Nothing", {}, 0, -1, L"", L"", L"", false},
        FieldsCase{"EveryOption",
                   {L"-W5", L"/p7", L"\\HLOCALHOST", L"-Sdemo", L"-uadmin", L"-D"},
                   5,
                   7,
                   L"LOCALHOST",
                   L"demo",
                   L"admin",
                   true},
        FieldsCase{"SlashD", {L"/d"}, 0, -1, L"", L"", L"", true},
        FieldsCase{"BackslashD", {L"\\D"}, 0, -1, L"", L"", L"", true},
        FieldsCase{"DWithTail", {L"-Dxyz"}, 0, -1, L"", L"", L"", true},
        FieldsCase{"ValuesMissing", {L"-S", L"/U", L"-H", L"-P", L"-W"}, 0, -1, L"", L"", L"", false},
        FieldsCase{"ShortValue", {L"-Sx"}, 0, -1, L"", L"x", L"", false},
        FieldsCase{"PortNotANumber", {L"-Pabc"}, 0, 0, L"", L"", L"", false},
        FieldsCase{"PortLeadingDigits", {L"-P7x"}, 0, 7, L"", L"", L"", false},
        FieldsCase{"Ignored", {L"-Xvalue", L"+Hhost", L"Hhost", L"-", L"x"}, 0, -1, L"", L"", L"", false},
        FieldsCase{"LaterWins", {L"-Hfirst", L"-Hsecond"}, 0, -1, L"second", L"", L"", false},
        FieldsCase{"PortOverflowRefused", {L"-P99999999999"}, 0, -1, L"", L"", L"", false},
        FieldsCase{"PortOutOfRangeKeepsEarlier", {L"-P8", L"-P70000"}, 0, 8, L"", L"", L"", false},
        FieldsCase{"WaitClamped", {L"-W1000000000"}, SCommandLineParameters::kMaxWaitSeconds, -1, L"", L"", L"", false},
        FieldsCase{"WaitOverflowClamped",
                   {L"-W99999999999999999999"},
                   SCommandLineParameters::kMaxWaitSeconds,
                   -1,
                   L"",
                   L"",
                   L"",
                   false},
        FieldsCase{"NonAsciiValue", {L"-U\u00E9mile"}, 0, -1, L"", L"", L"\u00E9mile", false}),
    [](const testing::TestParamInfo<FieldsCase>& info) { return std::string(info.param.name); });

TEST(CommandLineManyTest, TenThousandArgumentsAreRead)
{
    std::vector<std::wstring> arguments(10000, L"-Sx");
    arguments.back() = L"-Slast";
    EXPECT_EQ(Parse(arguments).strServerName, L"last");
}

} // namespace
