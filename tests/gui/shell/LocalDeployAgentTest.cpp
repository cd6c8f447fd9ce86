#include "gui/shell/startup/LocalDeployAgent.h"

#include "base/platform/win/Registry.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/Wnd.h"
#include "support/MessageBoxResponder.h"
#include "support/SleepingCopy.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kServiceProgram = "qzagent";

const std::wstring kAgentKey = L"SOFTWARE\\talmo\\kez|db\\deployagent";

std::wstring StoredPath()
{
    return GetLocalMachineString(kAgentKey, L"Path", L"<none>", nullptr, false, false);
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string Token(const std::string& name, const std::string& value)
{
    return "$" + name + "$=\"" + value + "\"\r\n";
}

class RecordingProperties : public kez::shell::IDeployAgentProperties
{
public:
    RecordingProperties() { m_previous = kez::shell::SetDeployAgentProperties(this); }
    ~RecordingProperties() override { kez::shell::SetDeployAgentProperties(m_previous); }
    void DisplayRunningAgentProperties(CWnd* frame) override { online.push_back(frame); }
    void DisplayLocal(CWnd*, const SDeployAgentConfiguration& config,
                      const std::vector<SDeployAgentServer>& servers) override
    {
        local.push_back(config);
        localServers = servers;
    }
    std::vector<CWnd*> online;
    std::vector<SDeployAgentConfiguration> local;
    std::vector<SDeployAgentServer> localServers;

private:
    kez::shell::IDeployAgentProperties* m_previous = nullptr;
};

class LocalDeployAgentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = kez::shell::SetLocalDeployAgent(&agent);
        folder = kez::test::TestEnvironment::MakeTempDir("agent");
        executable = folder / kServiceProgram;
        WriteFile(executable, "program");
        configPath = fs::path(kez::utils::ToUtf8(kez::shell::GetLocalDeployAgentConfigPath()));
        fs::create_directories(configPath.parent_path());
        fs::remove(configPath);
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
    }
    void TearDown() override
    {
        SetLocalMachineString(kAgentKey, L"Path", L"", false, false);
        fs::remove(configPath);
        kez::shell::SetLocalDeployAgent(previous);
    }
    void Install(const std::wstring& path)
    {
        ASSERT_TRUE(SetLocalMachineString(kAgentKey, L"Path", path, false, false));
    }
    std::wstring Folder() const { return folder.wstring() + L"/"; }
    static void RemoveStoredPath()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAgentKey.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, L"Path");
            RegCloseKey(key);
        }
    }

    kez::shell::CLocalDeployAgent agent;
    kez::shell::ILocalDeployAgent* previous = nullptr;
    fs::path folder;
    fs::path executable;
    fs::path configPath;
};

} // namespace

TEST_F(LocalDeployAgentTest, InstalledOnlyWithAnAbsoluteFolderHoldingTheService)
{
    const fs::path empty = kez::test::TestEnvironment::MakeTempDir("noagent");
    const fs::path folderAsProgram = kez::test::TestEnvironment::MakeTempDir("dirprogram");
    fs::create_directory(folderAsProgram / kServiceProgram);
    const std::wstring backslashed = [&] {
        std::wstring text = folder.wstring();
        for (wchar_t& c : text)
            if (c == L'/')
                c = L'\\';
        return text;
    }();
    struct Case
    {
        const char* name;
        std::wstring stored; // empty: the value is removed
        bool installed;
        std::wstring folder;
        std::wstring storedAfter;
    };
    const std::vector<Case> cases = {
        {"missing value", L"", false, kez::shell::kDefaultDeployAgentFolder, L"<none>"},
        {"folder with trailing slash", Folder(), true, Folder(), Folder()},
        {"no trailing separator", folder.wstring(), true, Folder(), Folder()},
        {"backslashes", backslashed, true, Folder(), Folder()},
        {"relative folder", L"agent/", false, L"agent/", L"agent/"},
        {"no service program", empty.wstring() + L"/", false, empty.wstring() + L"/", empty.wstring() + L"/"},
        {"service program is a folder", folderAsProgram.wstring(), false, folderAsProgram.wstring() + L"/",
         folderAsProgram.wstring() + L"/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored.empty()) {
            RemoveStoredPath();
        } else {
            Install(c.stored);
        }
        std::wstring found;
        EXPECT_EQ(agent.IsInstalled(&found), c.installed);
        EXPECT_EQ(found, c.folder);
        EXPECT_EQ(StoredPath(), c.storedAfter);
        EXPECT_EQ(agent.GetServiceExecutable(), c.installed ? Folder() + kez::shell::kDeployAgentServiceProgram : L"");
    }
}

TEST_F(LocalDeployAgentTest, WithoutTheValueAnAgentBesideTheConsoleIsInstalled)
{
    const fs::path bare = kez::test::TestEnvironment::MakeTempDir("console-alone");
    struct Case
    {
        const char* name;
        fs::path programFolder;
        bool installed;
        std::wstring folder;
    };
    const std::vector<Case> cases = {
        {"agent beside the console", folder, true, Folder()},
        {"console alone", bare, false, kez::shell::kDefaultDeployAgentFolder},
        {"relative program folder", fs::path("bin"), false, kez::shell::kDefaultDeployAgentFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveStoredPath();
        kez::shell::CLocalDeployAgent installed(c.programFolder);
        std::wstring found;
        EXPECT_EQ(installed.IsInstalled(&found), c.installed);
        EXPECT_EQ(found, c.folder);
        EXPECT_EQ(installed.GetServiceExecutable(),
                  c.installed ? Folder() + kez::shell::kDeployAgentServiceProgram : L"");
    }
    // A value that names another folder wins over the program folder.
    const fs::path other = kez::test::TestEnvironment::MakeTempDir("agent-elsewhere");
    WriteFile(other / kServiceProgram, "program");
    Install(other.wstring());
    kez::shell::CLocalDeployAgent installed(folder);
    std::wstring found;
    EXPECT_TRUE(installed.IsInstalled(&found));
    EXPECT_EQ(found, other.wstring() + L"/");
}

TEST_F(LocalDeployAgentTest, ConfigurationFileSitsBesideTheMachineFolder)
{
    const fs::path machine = fs::path(std::getenv("KEZ_LOCAL_MACHINE_DIR"));
    EXPECT_EQ(configPath, machine.parent_path() / "Kez QZ Deploy Agent" / "DeployAgentConfig.cfg");
}

TEST_F(LocalDeployAgentTest, ReadingTellsWhyNothingWasRead)
{
    const std::string valid = Token("TOKEN_FILE_VERSION", "1") + Token("PortUDP", "5000");
    struct Case
    {
        const char* name;
        bool install;
        std::string contents; // empty: no file
        bool fifo;
        std::uint32_t code;
    };
    const std::vector<Case> cases = {
        {"not installed", false, valid, false, kez::shell::eDeployAgentNotInstalled},
        {"no file", true, "", false, kez::shell::eDeployAgentConfigMissing},
        {"fifo", true, "", true, kez::shell::eDeployAgentConfigReadFailed},
        {"no version", true, Token("PortUDP", "5000"), false, kez::shell::eDeployAgentConfigReadFailed},
        {"bad number", true, Token("TOKEN_FILE_VERSION", "1") + Token("PortUDP", "-5"), false,
         kez::shell::eDeployAgentConfigReadFailed},
        {"too large", true, std::string(5 * 1024 * 1024, 'x'), false, kez::shell::eDeployAgentConfigReadFailed},
        {"valid", true, valid + "garbage line\r\n", false, kez::shell::eDeployAgentConfigRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLocalMachineString(kAgentKey, L"Path", c.install ? Folder() : L"", false, false);
        fs::remove(configPath);
        if (c.fifo)
            ASSERT_EQ(::mkfifo(configPath.c_str(), 0600), 0);
        else if (!c.contents.empty())
            WriteFile(configPath, c.contents);
        CVDeployAgentConfigFile file(configPath.wstring());
        std::wstring found = L"unset";
        auto read =
            std::async(std::launch::async, [&] { return kez::shell::ReadLocalDeployAgentConfig(file, &found); });
        ASSERT_EQ(read.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the read blocked";
        EXPECT_EQ(read.get(), c.code);
        EXPECT_EQ(found, c.install ? Folder() : L"unset");
    }
}

TEST_F(LocalDeployAgentTest, RelativeFileIsTakenBelowTheAgentFolder)
{
    Install(Folder());
    const fs::path cwd = fs::current_path();
    WriteFile(folder / "relative.cfg", Token("TOKEN_FILE_VERSION", "1") + Token("PortTCP", "4711"));
    CVDeployAgentConfigFile file(L"relative.cfg");
    EXPECT_EQ(kez::shell::ReadLocalDeployAgentConfig(file, nullptr), kez::shell::eDeployAgentConfigRead);
    EXPECT_EQ(file.GetTokenText(CVDeployAgentConfigFile::eTokenPortTCP), "4711");
    EXPECT_EQ(cwd, fs::current_path());
}

TEST(DeployAgentConfigurationTest, ServerEntriesParseDefensively)
{
    struct Case
    {
        const char* text;
        bool ok;
        SDeployAgentServer server;
    };
    const Case cases[] = {
        {"QZ1,ns-host,3,4", true, {L"QZ1", L"ns-host", 3, 4}},
        {",,0,1", true, {L"", L"", 0, 1}},
        {"Zürich,h,1,2", true, {L"Z\u00fcrich", L"h", 1, 2}},
        {"QZ1,ns-host,3", false, {}},
        {"QZ1,ns-host,3,4,5", false, {}},
        {"QZ1,ns-host,x,4", false, {}},
        {"QZ1,ns-host,4294967296,4", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SDeployAgentServer server{L"keep", L"keep", 9, 9};
        EXPECT_EQ(CVDeployAgentConfigFile::ParseServer(c.text, server), c.ok);
        if (c.ok) {
            EXPECT_EQ(server, c.server);
            EXPECT_EQ(CVDeployAgentConfigFile::FormatServer(c.server), std::string(c.text));
        } else {
            EXPECT_EQ(server.serverName, L"keep");
        }
    }
    const std::vector<SDeployAgentServer> listed =
        CVDeployAgentConfigFile::ParseServerList("A,h1,1,2;broken;B,h2,3,4;;C,h3,5");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].serverName, L"A");
    EXPECT_EQ(listed[1].serverName, L"B");

    std::string many;
    for (int i = 0; i < 3000; ++i)
        many += "S,h,1,2;";
    EXPECT_EQ(CVDeployAgentConfigFile::ParseServerList(many).size(), CVDeployAgentConfigFile::kMaxListedServers);
}

TEST_F(LocalDeployAgentTest, FileValuesReplaceDefaultsTokenByToken)
{
    Install(Folder());
    WriteFile(configPath, Token("TOKEN_FILE_VERSION", "1") + Token("PortUDP", "5000") + Token("EventLogLevel", "3") +
                              Token("OverwriteFilesIfNewer", "0") + Token("OriginalDDCBehaviour", "7") +
                              Token("HAPartner", "Partner") + Token("LoggingServer", "Log,loghost,2,3") +
                              Token("ServersToListen", "A,h1,1,2;B,h2,3,4") + Token("BufferMultiplier", "99999"));
    CVDeployAgentConfigFile file(configPath.wstring());
    std::wstring agentFolder;
    ASSERT_EQ(kez::shell::ReadLocalDeployAgentConfig(file, &agentFolder), kez::shell::eDeployAgentConfigRead);
    SDeployAgentConfiguration config;
    std::vector<SDeployAgentServer> servers;
    kez::shell::FillLocalDeployAgentConfiguration(config, servers, file, agentFolder);
    const SDeployAgentConfiguration defaults;
    EXPECT_EQ(config.portUDP, 5000u);
    EXPECT_EQ(config.portTCP, defaults.portTCP);
    EXPECT_EQ(config.eventLogLevel, 3u);
    EXPECT_EQ(config.journalLogLevel, 1u);
    EXPECT_FALSE(config.overwriteFilesIfNewer);
    EXPECT_TRUE(config.originalDDCBehaviour);
    EXPECT_EQ(config.haPartner, L"Partner");
    EXPECT_EQ(config.haPortTCP, 19391u);
    EXPECT_EQ(config.loggingServer, (SDeployAgentServer{L"Log", L"loghost", 2, 3}));
    EXPECT_EQ(config.dataDirectory, Folder());
    EXPECT_EQ(config.bufferMultiplier, 99999u);
    EXPECT_EQ(config.defaultGlobalTimeoutInMs, 30000u);
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[1], (SDeployAgentServer{L"B", L"h2", 3, 4}));
}

TEST(DeployAgentConfigurationTest, DefaultsAreTheAgentsOwn)
{
    const SDeployAgentConfiguration config;
    EXPECT_EQ(config.portUDP, 19392u);
    EXPECT_EQ(config.portTCP, 19393u);
    EXPECT_EQ(config.haPortTCP, 19391u);
    EXPECT_EQ(config.loggingServer, (SDeployAgentServer{L"", L"", 0, 1}));
    EXPECT_TRUE(config.overwriteFilesIfNewer);
    EXPECT_FALSE(config.overwriteCreationDate || config.overwriteModificationDate || config.originalDDCBehaviour);
    EXPECT_EQ(config.bufferMultiplier, 20u);
}

TEST_F(LocalDeployAgentTest, CommandOpensTheFilesPropertiesWhileTheServiceIsStopped)
{
    RecordingProperties properties;
    kez::test::MessageBoxResponder boxes;
    // Not installed: nothing at all.
    kez::shell::ConfigureLocalDeployAgent(nullptr, nullptr);
    // Installed without a file: silent as well.
    Install(Folder());
    kez::shell::ConfigureLocalDeployAgent(nullptr, nullptr);
    EXPECT_TRUE(properties.local.empty());
    EXPECT_TRUE(properties.online.empty());

    WriteFile(configPath, Token("TOKEN_FILE_VERSION", "1") + Token("PortTCP", "6000"));
    kez::shell::ConfigureLocalDeployAgent(nullptr, nullptr);
    ASSERT_EQ(properties.local.size(), 1u);
    EXPECT_EQ(properties.local[0].portTCP, 6000u);
    EXPECT_EQ(properties.local[0].portUDP, 19392u);
    EXPECT_TRUE(properties.online.empty());
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
}

TEST_F(LocalDeployAgentTest, CommandGoesOnlineWhileTheServiceRuns)
{
    RecordingProperties properties;
    fs::remove(executable);
    kez::test::SleepingCopy service(folder, kServiceProgram);
    Install(Folder());
    WriteFile(configPath, Token("TOKEN_FILE_VERSION", "1"));
    ASSERT_TRUE(kez::shell::IsDeployAgentServiceRunning());

    CWnd frame;
    kez::shell::ConfigureLocalDeployAgent(nullptr, &frame);
    ASSERT_EQ(properties.online.size(), 1u);
    EXPECT_EQ(properties.online[0], &frame);
    EXPECT_TRUE(properties.local.empty());

    // Without the running deploy-tasks pane the command is a failed check.
    kez::shell::ConfigureLocalDeployAgent(nullptr, nullptr);
    EXPECT_EQ(properties.online.size(), 1u);
    EXPECT_TRUE(properties.local.empty());
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
}

TEST(DeployAgentPropertiesTest, DefaultSaysTheyAreNotAvailableAndTitleNamesTheComputer)
{
    kez::test::MessageBoxResponder boxes;
    kez::shell::GetDeployAgentProperties().DisplayLocal(nullptr, SDeployAgentConfiguration(), {});
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find(L"not available"), std::wstring::npos);
    const std::wstring title = kez::shell::GetLocalDeployAgentPropertiesTitle();
    EXPECT_EQ(title.rfind(L"Properties of Deploy Agent '", 0), 0u);
    EXPECT_EQ(title.back(), L'\'');
    EXPECT_EQ(title.size(), std::wstring(L"Properties of Deploy Agent ''").size() + GetLocalComputerName().size());
    for (wchar_t c : title.substr(28, GetLocalComputerName().size()))
        EXPECT_FALSE(std::iswlower(static_cast<wint_t>(c)));
}
