#include "base/deploy/config/VDeployAgentConfigFile.h"
#include "base/deploy/protocol/DeployAgentCodec.h"
#include "base/utilities/TextConversion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

TEST(DeployAgentConfigFileTest, ServerEntriesInTheProtocolFormRead)
{
    std::wstring entry;
    ASSERT_TRUE(kez::deploy::DeployAgentServerToText({L"Z\u00fcrich, 2", L"ns1", 80, 3}, entry));
    SDeployAgentServer server;
    ASSERT_TRUE(CVDeployAgentConfigFile::ParseServer(kez::utils::ToUtf8(entry), server));
    EXPECT_EQ(server, (SDeployAgentServer{L"Z\u00fcrich, 2", L"NS1", 80, 3}));
    EXPECT_FALSE(CVDeployAgentConfigFile::ParseServer("\"A\",\"ns1\",80", server));

    std::wstring list;
    ASSERT_TRUE(kez::deploy::DeployAgentServersToText({{L"A;1", L"h1", 1, 1}, {L"B", L"h2", 2, 3}}, list));
    const std::vector<SDeployAgentServer> servers =
        CVDeployAgentConfigFile::ParseServerList(kez::utils::ToUtf8(list) + ";\"broken\"");
    EXPECT_EQ(servers, (std::vector<SDeployAgentServer>{{L"A;1", L"H1", 1, 1}, {L"B", L"H2", 2, 3}}));
    // The plain form stays as it was.
    EXPECT_EQ(CVDeployAgentConfigFile::ParseServerList("A,h1,1,2;broken").size(), 1u);
    EXPECT_FALSE(CVDeployAgentConfigFile::ParseServer("A,h1,1,2147483648", server));
}

TEST(DeployAgentConfigFileTest, APortOutsideSixteenBitsIsFound)
{
    struct SCase
    {
        const char* text;
        std::string found;
    };
    const std::vector<SCase> cases = {
        {"", ""},
        {"$PortUDP$=\"0\"\n$PortTCP$=\"65535\"\n$HAPortTCP$=\"19395\"\n", ""},
        {"$PortUDP$=\"65536\"\n", "PortUDP=\"65536\""},
        {"$PortTCP$=\"4294967296\"\n", "PortTCP=\"4294967296\""},
        {"$PortTCP$=\"80\"\n$HAPortTCP$=\"99999\"\n", "HAPortTCP=\"99999\""},
    };
    const std::string path = ::testing::TempDir() + "ports-DeployAgentConfig.cfg";
    for (const SCase& entry : cases) {
        SCOPED_TRACE(entry.text);
        {
            std::ofstream out(path, std::ios::trunc);
            out << "$TOKEN_FILE_VERSION$=\"1\"\n" << entry.text;
        }
        CVDeployAgentConfigFile file(kez::utils::FromUtf8(path));
        ASSERT_EQ(file.Read(), CTokenFileUtility::eReadOk);
        EXPECT_EQ(file.FindPortOutOfRange(), entry.found);
    }
    std::remove(path.c_str());
}

TEST(DeployAgentConfigFileTest, LoggingServerIsTheFirstEntryOfItsList)
{
    struct SCase
    {
        const char* name;
        std::string token;
        SDeployAgentServer logging;
        std::uint32_t journal;
    };
    const SDeployAgentServer first{L"Log one", L"LOGHOST", 19396, 1};
    const std::vector<SCase> cases = {
        {"no entry", "", {}, 0},
        {"one entry", "\"Log one\",\"loghost\",19396,1", first, 1},
        {"two entries", "\"Log one\",\"loghost\",19396,1;\"Log two\",\"host2\",19397,2", first, 1},
        {"two entries in the plain form", "Log one,LOGHOST,19396,1;Log two,HOST2,19397,2", first, 1},
        {"an entry that does not read", "\"Log one\",\"loghost\",19396,1;\"broken\"", {}, 0},
    };
    const std::string path = ::testing::TempDir() + "logging-DeployAgentConfig.cfg";
    for (const SCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        {
            std::ofstream out(path, std::ios::trunc);
            out << "$TOKEN_FILE_VERSION$=\"1\"\n$JournalLogLevel$=\"1\"\n$LoggingServer$=\"" << entry.token << "\"\n";
        }
        CVDeployAgentConfigFile file(kez::utils::FromUtf8(path));
        ASSERT_EQ(file.Read(), CTokenFileUtility::eReadOk);
        SDeployAgentConfiguration config;
        std::vector<SDeployAgentServer> servers;
        file.FillConfiguration(config, servers, L"/unused");
        CVDeployAgentConfigFile::ApplyConsoleReadingRules(config);
        EXPECT_EQ(config.loggingServer, entry.logging);
        EXPECT_EQ(config.journalLogLevel, entry.journal);

        // A rewrite keeps that one entry.
        CVDeployAgentConfigFile rewritten(kez::utils::FromUtf8(path));
        ASSERT_TRUE(rewritten.SetFromConfiguration(config, servers));
        std::wstring text;
        if (entry.journal != 0) {
            ASSERT_TRUE(kez::deploy::DeployAgentServerToText(entry.logging, text));
        }
        EXPECT_EQ(rewritten.GetTokenText(CVDeployAgentConfigFile::eTokenLoggingServer), kez::utils::ToUtf8(text));
    }
    std::remove(path.c_str());
}
