#include "gui/shell/startup/SettingsTransfer.h"

#include "base/platform/win/Registry.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/RegistryUtilityLM.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;
using namespace kez::shell;

namespace {

class SettingsTransferTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = kez::test::TestEnvironment::MakeTempDir("transfer");
        kez::win::SetRegistryFileProvider([dir = m_dir](kez::win::RegistryRoot root) {
            return dir / (root == kez::win::RegistryRoot::CurrentUser ? "user.db" : "machine.db");
        });
        KezDebug::SetErrorReportUi(nullptr);
        m_ini = (m_dir / "KezDbManager.INI").wstring();
    }
    void TearDown() override
    {
        kez::win::CloseThreadRegistryConnections();
        kez::win::SetRegistryFileProvider(nullptr);
    }

    void WriteIni(const std::string& text) const { std::ofstream(fs::path(m_ini), std::ios::binary) << text; }
    static std::wstring Root(const std::wstring& below = L"") { return GetRegistryRootKeyPath() + below; }
    static void SetCU(const std::wstring& key, const std::wstring& name, const std::wstring& text)
    {
        CRegistryUtilityCU(Root(key)).WriteString(name, text, false, false);
    }
    static void SetLM(const std::wstring& key, const std::wstring& name, const std::wstring& text)
    {
        CRegistryUtilityLM(Root(key)).WriteString(name, text, false, false);
    }
    static std::optional<std::wstring> GetCU(const std::wstring& key, const std::wstring& name)
    {
        CRegistryUtilityCU cu(Root(key));
        const std::wstring text = cu.GetString(name, L"\x1", false, false, false);
        return text == L"\x1" ? std::nullopt : std::optional(text);
    }
    static std::optional<std::wstring> GetLM(const std::wstring& key, const std::wstring& name)
    {
        CRegistryUtilityLM lm(Root(key));
        const std::wstring text = lm.GetString(name, L"\x1", false, false, false);
        return text == L"\x1" ? std::nullopt : std::optional(text);
    }
    static bool Marked() { return CRegistryUtilityCU(Root(L"\\internals")).GetBool(kMarkerName, false, false, false); }

    static constexpr wchar_t kMarkerName[] = L"AreSettingsTransferedFromINIAndLMForV400";
    fs::path m_dir;
    std::wstring m_ini;
};

TEST_F(SettingsTransferTest, ProfileEntriesGoWhereTheirSectionSends)
{
    WriteIni("[BarState-Main]\nPort=9\n"
             "[Settings]\nPort=a\nPortx=b\nLRU-NameServer=ns1\nLRU-NameServer2=ns2\nKezImportExe=/x\nOther=z\n"
             "no equals sign\n"
             "[Import]\nRootPathForLogFiles=/logs\nLRU-TempPath=/t\n"
             "[ResizableState]\nLRU-Server=x\n"
             "[localhost]\nLRU-Server=s1\nLRU-User_s1=u\nLRU-BackupFile_s1=/b\nJunk=j\n"
             "[nsHost]\nLRU-ImportResult_s=Crashed\nLRU-Server=s2\nLRU-Server=dup\n"
             "[Empty]\n");
    TransferTable table;
    ASSERT_TRUE(BuildTransferTableFromINI(m_ini, table, nullptr));
    const TransferTable expected{
        {L"options\\general\\login", {{L"PortTCP", L"a"}}},
        {L"settings\\general\\login\\general", {{L"LRU-NameServer", L"ns1"}, {L"LRU-NameServer2", L"ns2"}}},
        {L"options\\import\\general", {{L"KezImportExe", L"/x"}, {L"LogBaseDir", L"/logs"}}},
        {L"settings\\import\\general", {{L"LRU-TempPath", L"/t"}}},
        {L"settings\\general\\login\\ns\\localhost", {{L"LRU-Server", L"s1"}, {L"LRU-User_s1", L"u"}}},
        {L"settings\\import\\ns\\localhost", {{L"LRU-BackupFile_s1", L"/b"}}},
        {L"settings\\general\\login\\ns\\NSHOST", {{L"LRU-Server", L"s2"}}},
        {L"settings\\import\\ns\\NSHOST", {{L"LRU-ImportResult_s", L"Crashed"}}},
    };
    EXPECT_EQ(table, expected);
}

TEST_F(SettingsTransferTest, MalformedProfileIsReportedAndNothingOfItIsTaken)
{
    SetCU(L"", L"any", L"1");
    WriteIni("[Settings]\nPort=a\n[Broken\n");
    std::wstring reported;
    TransferSettingsIfNeeded([&](const std::wstring& reason) { reported = reason; }, m_ini);
    EXPECT_NE(reported.find(L"malformed"), std::wstring::npos);
    EXPECT_FALSE(GetCU(L"\\options\\general\\login", L"PortTCP"));
    EXPECT_TRUE(Marked());
}

TEST_F(SettingsTransferTest, RunsOnceAndOnlyForAProfileWithARootKey)
{
    WriteIni("[Settings]\nPort=a\n");
    // No root key yet: only the marker.
    TransferSettingsIfNeeded({}, m_ini);
    EXPECT_TRUE(Marked());
    EXPECT_FALSE(GetCU(L"\\options\\general\\login", L"PortTCP"));

    // A marked profile is left alone.
    TransferSettingsIfNeeded({}, m_ini);
    EXPECT_FALSE(GetCU(L"\\options\\general\\login", L"PortTCP"));

    CRegistryUtilityCU(Root(L"\\internals")).WriteBool(kMarkerName, false, false, false);
    TransferSettingsIfNeeded({}, m_ini);
    EXPECT_EQ(GetCU(L"\\options\\general\\login", L"PortTCP"), L"a");
}

TEST_F(SettingsTransferTest, LocalMachineValuesMoveAndOldOnesGo)
{
    SetCU(L"", L"any", L"1");
    SetLM(L"\\settings\\explorer\\lru_folders\\Main@ns1", L"0", L"a");
    SetLM(L"\\settings\\explorer\\lru_folders\\Main@ns1", L"1", L"");
    SetLM(L"\\settings\\explorer\\lru_folders\\NoAt", L"0", L"b");
    SetLM(L"\\settings\\explorer\\general", L"ShowChat", L"1");
    SetLM(L"\\settings\\explorer\\general", L"ShowTerminals", L"0");
    SetLM(L"\\settings\\journal\\general", L"LastUsedLogFile", L"/j.log");
    SetLM(L"\\settings\\journal\\general", L"ShowFilter", L"1");
    SetLM(L"", L"PortUDP", L"5000");
    SetLM(L"\\settings\\serverdiff\\general", L"x", L"1");
    SetLM(L"\\options\\general\\startup", L"DoRememberSizeAndPosOfTasks", L"1");
    SetLM(L"\\options\\general\\look", L"VisualStyle", L"7");
    SetLM(L"\\options\\general\\look", L"DockedTabColors", L"false"); // the default

    TransferSettingsIfNeeded({}, (m_dir / "missing.INI").wstring());

    EXPECT_EQ(GetCU(L"\\settings\\explorer\\lru_folders\\Main_1000@NS1", L"0"), L"a");
    EXPECT_FALSE(GetCU(L"\\settings\\explorer\\lru_folders\\Main_1000@NS1", L"1"));
    EXPECT_FALSE(GetCU(L"\\settings\\explorer\\lru_folders\\NoAt", L"0"));
    EXPECT_EQ(GetCU(L"\\settings\\explorer\\general", L"ShowTerminals"), L"0");
    EXPECT_FALSE(GetCU(L"\\settings\\explorer\\general", L"ShowUserTables"));
    EXPECT_FALSE(GetLM(L"\\settings\\explorer\\general", L"ShowChat"));
    EXPECT_EQ(GetCU(L"\\settings\\journal\\general", L"LastUsedLogFile"), L"/j.log");
    EXPECT_FALSE(GetLM(L"\\settings\\journal\\general", L"ShowFilter"));
    EXPECT_EQ(GetCU(L"\\options\\terminals\\general", L"PortUDP"), L"5000");
    EXPECT_FALSE(GetLM(L"\\options\\general\\startup", L"DoRememberSizeAndPosOfTasks"));
    // Option sets bring over only what differs from their defaults.
    EXPECT_TRUE(GetCU(L"\\options\\general\\look", L"VisualStyle"));
    EXPECT_FALSE(GetCU(L"\\options\\general\\look", L"DockedTabColors"));
    EXPECT_FALSE(GetLM(L"\\settings\\serverdiff\\general", L"x"));
}

} // namespace
