// The configuration file as the console writes and reads it for the local agent.
#include "base/deploy/config/VDeployAgentConfigFile.h"
#include "base/utilities/TextConversion.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the file's "\r\n" pairs as they are, which Lines depends on. A file that can't
// be opened gives an empty string, so a missing file shows up as failed expectations on the text.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits at "\r\n" and drops the separators. An empty line in the middle is kept, but a line end
// at the very end adds no empty entry, because the loop stops once start reaches the size:
// "a\r\n\r\nb\r\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        // Without a further line end, end is npos and the count is far too large; substr cuts it
        // to the rest of the text.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return lines;
}

// The record already obeys the rules of ApplyConsoleReadingRules: journal level 1 comes with a
// complete logging server, and the HA modes come with a partner. Keep these pairs together when
// changing a value, so that the record can be compared unchanged after reading.
SDeployAgentConfiguration SampleConfiguration()
{
    SDeployAgentConfiguration config;
    config.portUDP = 20001;
    config.portTCP = 20002;
    config.eventLogLevel = 0;
    config.journalLogLevel = 1;
    config.loggingServer = {L"Log one", L"LOGHOST", 19396, 1};
    config.dataDirectory = L"/srv/agent data";
    config.sleepInMsBetweenReconnectTries = 45000;
    config.noOfReconnectTries = 7;
    config.timeoutInMsForFailover = 9000;
    config.deletionWarningPercent = 12;
    config.deletionWarningMaxFiles = 3400;
    config.haPortTCP = 19400;
    config.haPartner = L"PARTNER";
    config.haPartnerIP = L"10.0.0.2";
    config.haModeCurrent = 1;
    config.haModeOriginal = 1;
    config.overwriteFilesIfNewer = false;
    config.originalDDCBehaviour = true;
    config.defaultGlobalTimeoutInMs = 60000;
    config.defaultOpenServerTimeoutInMs = 5000;
    config.bufferMultiplier = 42;
    return config;
}

class DeployAgentConfigFileConsoleTest : public ::testing::Test
{
protected:
    // The folder is made before each test, but the file itself is not: a test has to write it
    // before it can read it.
    void SetUp() override { path = kez::test::TestEnvironment::MakeTempDir("agentcfg") / "DeployAgentConfig.cfg"; }
    std::wstring Path() const { return path.wstring(); }

    fs::path path;
};

} // namespace

// Pins the layout on disk: three header lines, then one line per token in a fixed order.
// HAPartnerIP and BufferMultiplier stand at the end, apart from related tokens, so sorting the
// names by topic would break the test.
TEST_F(DeployAgentConfigFileConsoleTest, DefaultRecordWritesHeaderAndTokensInIdOrder)
{
    CVDeployAgentConfigFile file(Path());
    ASSERT_TRUE(file.SetFromConfiguration(SDeployAgentConfiguration(), {}));
    ASSERT_EQ(file.Write(), CTokenFileUtility::eWriteOk);
    const std::vector<std::string> lines = Lines(ReadAll(path));
    // Has to be an ASSERT: the checks below index up to lines[31], which would run past a shorter
    // vector.
    ASSERT_EQ(lines.size(), 3u + 29u);
    EXPECT_EQ(lines[0], std::string(90, '*'));
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], std::string(90, '*'));
    const std::vector<std::string> names = {
        "TOKEN_FILE_VERSION",
        "PortUDP",
        "PortTCP",
        "EventLogLevel",
        "JournalLogLevel",
        "ServersToListen",
        "LogCheckInterval",
        "SameLogLevelBufferAmount",
        "LoggingServer",
        "NoOfReconnectTries",
        "SleepInMsBetweenReconnectTries",
        "TimeoutInMsForFailover",
        "DataDirectory",
        "KnownServers",
        "MainReplicationMapping",
        "DeletionWarningPercent",
        "DeletionWarningMaxFiles",
        "HAPortTCP",
        "HAPartner",
        "HAModeCurrent",
        "HAModeOriginal",
        "OverwriteFilesIfNewer",
        "OverwriteCreationDate",
        "OverwriteModificationDate",
        "OriginalDDCBehaviour",
        "DefaultGlobalTimeoutInMs",
        "DefaultOpenServerTimeoutInMs",
        "HAPartnerIP",
        "BufferMultiplier",
    };
    // rfind with position 0 can match at the start alone, so this is a starts-with test. It checks
    // the name and the opening quote and leaves the value open.
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(lines[3 + i].rfind("$" + names[i] + "$=\"", 0), 0u) << lines[3 + i];
    EXPECT_EQ(lines[3], "$TOKEN_FILE_VERSION$=\"1\"");
    EXPECT_EQ(lines.back(), "$BufferMultiplier$=\"20\"");
    // An empty server list and an unset logging server still get their lines, with empty values.
    EXPECT_EQ(lines[3 + 5], "$ServersToListen$=\"\"");
    EXPECT_EQ(lines[3 + 8], "$LoggingServer$=\"\"");
}

// Writer and reader are separate objects, and the writer is gone before the reader starts, so the
// values compared at the end can have come from the file alone.
TEST_F(DeployAgentConfigFileConsoleTest, RecordAndServersRoundTripThroughTheFile)
{
    const SDeployAgentConfiguration config = SampleConfiguration();
    const std::vector<SDeployAgentServer> servers = {{L"QZ1", L"NS1", 19000, 1}, {L"QZ 2", L"NS2", 19001, 3}};
    {
        CVDeployAgentConfigFile file(Path());
        ASSERT_TRUE(file.SetFromConfiguration(config, servers));
        ASSERT_EQ(file.Write(), CTokenFileUtility::eWriteOk);
    }
    // Server entries are written in the protocol's form.
    EXPECT_NE(ReadAll(path).find("$ServersToListen$=\"\"QZ1\",\"NS1\",19000,1;"), std::string::npos);

    CVDeployAgentConfigFile file(Path());
    ASSERT_EQ(file.Read(), CTokenFileUtility::eReadOk);
    SDeployAgentConfiguration read;
    // SampleConfiguration leaves this field at its default. Presetting it here means the fill
    // doesn't start from an untouched record.
    read.sameLogLevelBufferAmount = 1;
    std::vector<SDeployAgentServer> readServers;
    // The file names a data directory, so the folder passed here must not show up in the result;
    // the comparison with config would fail if it did.
    file.FillConfiguration(read, readServers, L"/unused/");
    EXPECT_EQ(read, config);
    EXPECT_EQ(readServers, servers);
}

// Each case spoils one field of a record that is otherwise accepted, as the round trip test shows,
// so a refusal can be put down to that field.
TEST_F(DeployAgentConfigFileConsoleTest, ValuesTheFileCannotHoldAreRefused)
{
    struct Case
    {
        const char* name;
        void (*change)(SDeployAgentConfiguration&);
    };
    // The first value would spread over two lines, the second of them shaped like a token of its
    // own. 0x80000000 is 2147483648, one more than the largest 31-bit number.
    const Case cases[] = {
        {"line break in the folder", [](SDeployAgentConfiguration& c) { c.dataDirectory = L"/srv\n$PortTCP$=\"1\""; }},
        {"equals sign in the partner", [](SDeployAgentConfiguration& c) { c.haPartner = L"a=b"; }},
        {"number beyond 31 bits", [](SDeployAgentConfiguration& c) { c.defaultGlobalTimeoutInMs = 0x80000000u; }},
        {"negative percentage", [](SDeployAgentConfiguration& c) { c.deletionWarningPercent = -1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDeployAgentConfiguration config = SampleConfiguration();
        c.change(config);
        CVDeployAgentConfigFile file(Path());
        EXPECT_FALSE(file.SetFromConfiguration(config, {}));
    }
}

// Unlike the values in the test before, an incomplete server doesn't make SetFromConfiguration
// fail. One server without a name empties the whole list, including the valid QZ1 entry, and a
// logging server without a naming service is stored as empty text.
TEST_F(DeployAgentConfigFileConsoleTest, UnwritableServerListBecomesEmptyAndLoggingServerNeedsANamingService)
{
    CVDeployAgentConfigFile file(Path());
    SDeployAgentConfiguration config = SampleConfiguration();
    config.loggingServer = {L"Log", L"", 1, 1};
    ASSERT_TRUE(file.SetFromConfiguration(config, {{L"QZ1", L"NS1", 1, 1}, {L"", L"NS2", 2, 1}}));
    EXPECT_EQ(file.GetTokenText(CVDeployAgentConfigFile::eTokenServersToListen), "");
    EXPECT_EQ(file.GetTokenText(CVDeployAgentConfigFile::eTokenLoggingServer), "");
}

// The rules work on a record in memory, so neither the fixture nor a file is needed.
TEST(DeployAgentConfigFileConsoleRules, ConsoleReadingRules)
{
    struct Case
    {
        const char* name;
        std::uint32_t journal;
        SDeployAgentServer logging;
        std::wstring partner;
        std::uint32_t expectedJournal;
        // Stands for both HA modes, and 0 also means that the partner's IP must have been cleared.
        std::uint32_t expectedModes;
    };
    const SDeployAgentServer log{L"Log", L"HOST", 1, 1};
    // Level 5 is cut to 1 when the logging server is complete. Without a name or naming service
    // for it, level 1 drops to 0. Without a partner, both modes drop from 1 to 0.
    const Case cases[] = {
        {"journal level above 1", 5, log, L"P", 1, 1},
        {"no logging server", 1, {}, L"P", 0, 1},
        {"logging server without naming service", 1, {L"Log", L"", 1, 1}, L"P", 0, 1},
        {"no partner", 1, log, L"", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDeployAgentConfiguration config;
        config.journalLogLevel = c.journal;
        config.loggingServer = c.logging;
        config.haPartner = c.partner;
        // The IP and both modes start out set in each case, so that clearing them can be told from
        // never having had them.
        config.haPartnerIP = L"10.1.1.1";
        config.haModeCurrent = 1;
        config.haModeOriginal = 1;
        CVDeployAgentConfigFile::ApplyConsoleReadingRules(config);
        EXPECT_EQ(config.journalLogLevel, c.expectedJournal);
        EXPECT_EQ(config.haModeCurrent, c.expectedModes);
        EXPECT_EQ(config.haModeOriginal, c.expectedModes);
        EXPECT_EQ(config.haPartnerIP.empty(), c.expectedModes == 0);
    }
}
