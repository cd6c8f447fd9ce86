#include "OptionsTestSupport.h"
#include "base/options/OptionsAgentsDeploy.h"

#include "base/utilities/RecordingErrorReportUi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DeployAgentOptionsTest : public kez::test::OptionsRegistryTest
{
protected:
    void SetUp() override
    {
        OptionsRegistryTest::SetUp();
        Recorder().Reset();
        Recorder().SetEcho(false);
        KezDebug::ResetReportStateForTests();
    }
    void TearDown() override
    {
        Recorder().Reset();
        KezDebug::ResetReportStateForTests();
        OptionsRegistryTest::TearDown();
    }
    static KezDebug::CRecordingErrorReportUi& Recorder() { return KezDebug::GetRecordingErrorReportUi(); }

    static std::wstring SetKey() { return KeyPath(L"\\options\\agents\\deploy"); }
    static std::wstring PortsKey() { return SetKey() + L"\\udp ports"; }
    static std::wstring AgentsKey() { return SetKey() + L"\\ip addresses"; }

    static std::vector<std::wstring> SubKeys(const std::wstring& keyPath)
    {
        std::vector<std::wstring> names;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return names;
        for (DWORD index = 0;; ++index) {
            wchar_t name[256] = {};
            DWORD size = 256;
            if (RegEnumKeyExW(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.emplace_back(name);
        }
        RegCloseKey(key);
        return names;
    }

    static void StoreAgent(const std::wstring& entry, const CVAgent& agent)
    {
        const std::wstring key = AgentsKey() + L"\\" + entry;
        Store(key, L"IP Address", agent.m_strIPAddress);
        Store(key, L"UDP Port", std::to_wstring(agent.m_usUDPPort));
        Store(key, L"UDP Receive Timeout", std::to_wstring(static_cast<int>(agent.m_uiUDPReceiveTimeout)));
        Store(key, L"TransferBufferSize", std::to_wstring(agent.m_uiTransferBufferSize));
    }

    static COptionsAgentsDeploy Loaded()
    {
        COptionsAgentsDeploy set(HKEY_CURRENT_USER);
        EXPECT_TRUE(set.LockAndLoad());
        return set;
    }
};

TEST_F(DeployAgentOptionsTest, EmptyRegistryGivesTheDefaults)
{
    COptionsAgentsDeploy set = Loaded();
    EXPECT_EQ(set.GetKeyPath(), SetKey());
    EXPECT_EQ(set.GetColumnCount(), 4u);
    EXPECT_EQ(set.GetValue<unsigned int>(COptionsAgentsDeploy::idUDPReceiveTimeoutInMSecs), 100u);
    EXPECT_EQ(set.GetOptionUShort(COptionsAgentsDeploy::idDefaultIntervalForGettingRunningTasksUpdatesInSecs), 1);
    EXPECT_EQ(set.GetOptionUShort(COptionsAgentsDeploy::idDefaultIntervalForContactingLostDeployAgentsInSecs), 5);
    EXPECT_EQ(set.GetValue<unsigned int>(COptionsAgentsDeploy::idTransferBufferSize), 1u);
    EXPECT_EQ(set.m_vecUDPPorts, std::vector<unsigned short>{19392});
    EXPECT_TRUE(set.m_vecAgents.empty());
    EXPECT_FALSE(KeyExists(SetKey()));
}

TEST_F(DeployAgentOptionsTest, WritesEverythingUnderTheExactNames)
{
    COptionsAgentsDeploy set(HKEY_CURRENT_USER);
    set.m_vecAgents.emplace_back(L"10.0.0.7", L"seven", 2001, 3000000000u, 7);
    // A copy that differs everywhere, so that everything is written.
    COptionsAgentsDeploy previous(HKEY_CURRENT_USER);
    previous.m_vecUDPPorts.clear();
    for (unsigned int id = 1; id <= 4; ++id) {
        if (id == 2 || id == 3)
            previous.SetOptionValue<unsigned short>(id, 999);
        else
            previous.SetOptionValue<unsigned int>(id, 999);
    }
    ASSERT_TRUE(set.LockAndWrite(&previous));

    const std::vector<std::pair<const wchar_t*, const wchar_t*>> scalars = {
        {L"UDPReceiveTimeoutInMSecs", L"100"},
        {L"DefaultIntervalForGettingRunningTasksUpdatesInSecs", L"1"},
        {L"DefaultIntervalForContactingLostDeployAgentsInSecs", L"5"},
        {L"TransferBufferSize", L"1"}};
    EXPECT_EQ(CountValues(SetKey()), scalars.size());
    for (const auto& [name, text] : scalars)
        EXPECT_EQ(ReadStored(SetKey(), name), text) << name;

    EXPECT_EQ(SubKeys(SetKey()), (std::vector<std::wstring>{L"ip addresses", L"udp ports"}));
    EXPECT_EQ(SubKeys(PortsKey()), std::vector<std::wstring>{L"0001"});
    EXPECT_EQ(ReadStored(PortsKey() + L"\\0001", L"UDP Port"), L"19392");
    const std::wstring entry = AgentsKey() + L"\\0001";
    EXPECT_EQ(CountValues(entry), 4u);
    EXPECT_EQ(ReadStored(entry, L"IP Address"), L"10.0.0.7");
    EXPECT_EQ(ReadStored(entry, L"UDP Port"), L"2001");
    EXPECT_EQ(ReadStored(entry, L"UDP Receive Timeout"), L"-1294967296");
    EXPECT_EQ(ReadStored(entry, L"TransferBufferSize"), L"7");
    EXPECT_TRUE(previous == set);
}

TEST_F(DeployAgentOptionsTest, ListsRoundTripInOrderWithoutNames)
{
    COptionsAgentsDeploy current = Loaded();
    COptionsAgentsDeploy edited(HKEY_CURRENT_USER);
    edited = current;
    edited.m_vecUDPPorts = {2000, 3000, 65535};
    edited.m_vecAgents = {CVAgent(L"host-b", L"B", 19392, 100, 1), CVAgent(L"10.1.1.1", L"A", 2500, 4000000000u, 100),
                          CVAgent(L"Ümlaut-ß", L"", 0, 0, 0)};
    ASSERT_TRUE(edited.LockAndWrite(&current));
    EXPECT_TRUE(current == edited);

    COptionsAgentsDeploy loaded = Loaded();
    EXPECT_EQ(loaded.m_vecUDPPorts, edited.m_vecUDPPorts);
    EXPECT_EQ(loaded.m_vecAgents, edited.m_vecAgents);
    EXPECT_TRUE(loaded == edited);
    for (const CVAgent& agent : loaded.m_vecAgents)
        EXPECT_TRUE(agent.m_strName.empty()) << agent.m_strIPAddress.size();

    // Loading again gives the same lists, not the stored entries twice.
    EXPECT_TRUE(loaded.LockAndLoad());
    EXPECT_EQ(loaded.m_vecUDPPorts, edited.m_vecUDPPorts);
    EXPECT_EQ(loaded.m_vecAgents, edited.m_vecAgents);
}

TEST_F(DeployAgentOptionsTest, StoredPortsReplaceTheDefault)
{
    Store(PortsKey() + L"\\0002", L"UDP Port", L"3000");
    Store(PortsKey() + L"\\0001", L"UDP Port", L"2000");
    Store(PortsKey() + L"\\0003", L"Other", L"4000"); // no "UDP Port": skipped
    Store(PortsKey() + L"\\0004", L"UDP Port", L"70000");
    EXPECT_EQ(Loaded().m_vecUDPPorts, (std::vector<unsigned short>{2000, 3000, 70000 & 0xFFFF}));
}

TEST_F(DeployAgentOptionsTest, StoringTheDefaultPortOverStoredPortsRenumbers)
{
    Store(PortsKey() + L"\\0001", L"UDP Port", L"2000");
    Store(PortsKey() + L"\\0002", L"UDP Port", L"3000");
    COptionsAgentsDeploy current = Loaded();
    ASSERT_EQ(current.m_vecUDPPorts, (std::vector<unsigned short>{2000, 3000}));
    COptionsAgentsDeploy edited(HKEY_CURRENT_USER);
    edited = current;
    edited.m_vecUDPPorts = {19392};
    ASSERT_TRUE(edited.LockAndWrite(&current));
    EXPECT_EQ(SubKeys(PortsKey()), std::vector<std::wstring>{L"0001"});
    EXPECT_EQ(ReadStored(PortsKey() + L"\\0001", L"UDP Port"), L"19392");
    EXPECT_EQ(current.m_vecUDPPorts, std::vector<unsigned short>{19392});
}

TEST_F(DeployAgentOptionsTest, AgentEntriesThatCannotBeReadAreSkipped)
{
    struct Case
    {
        const wchar_t* entry;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> values;
    };
    const std::vector<Case> cases = {
        {L"0001", {{L"UDP Port", L"2000"}}},                       // no address
        {L"0002", {{L"IP Address", L""}, {L"UDP Port", L"2000"}}}, // empty address
        {L"0003", {{L"IP Address", L"only-address"}}},             // defaults for the rest
        {L"0004", {{L"IP Address", L"full"}, {L"UDP Port", L"12"}, {L"UDP Receive Timeout", L"x"}}},
    };
    for (const Case& c : cases)
        for (const auto& [name, text] : c.values)
            Store(AgentsKey() + L"\\" + c.entry, name, text);
    const std::vector<CVAgent> expected = {CVAgent(L"only-address", L"", 19392, 100, 1),
                                           CVAgent(L"full", L"", 12, 0, 1)};
    EXPECT_EQ(Loaded().m_vecAgents, expected);
}

TEST_F(DeployAgentOptionsTest, ReorderingRewritesANameOnlyChangeWritesNothing)
{
    StoreAgent(L"0001", CVAgent(L"a", L"", 1, 2, 3));
    StoreAgent(L"0002", CVAgent(L"b", L"", 4, 5, 6));
    COptionsAgentsDeploy current = Loaded();
    ASSERT_EQ(current.m_vecAgents.size(), 2u);

    COptionsAgentsDeploy renamed(HKEY_CURRENT_USER);
    renamed = current;
    renamed.m_vecAgents[0].m_strName = L"named";
    SHDeleteKeyW(HKEY_CURRENT_USER, AgentsKey().c_str());
    ASSERT_TRUE(renamed.LockAndWrite(&current));
    EXPECT_FALSE(KeyExists(AgentsKey()));
    EXPECT_TRUE(current.m_vecAgents[0].m_strName.empty());
    StoreAgent(L"0001", CVAgent(L"a", L"", 1, 2, 3));
    StoreAgent(L"0002", CVAgent(L"b", L"", 4, 5, 6));

    COptionsAgentsDeploy reordered(HKEY_CURRENT_USER);
    reordered = current;
    std::swap(reordered.m_vecAgents[0], reordered.m_vecAgents[1]);
    EXPECT_FALSE(reordered == current);
    ASSERT_TRUE(reordered.LockAndWrite(&current));
    EXPECT_EQ(ReadStored(AgentsKey() + L"\\0001", L"IP Address"), L"b");
    EXPECT_EQ(ReadStored(AgentsKey() + L"\\0002", L"IP Address"), L"a");
    EXPECT_EQ(Loaded().m_vecAgents, reordered.m_vecAgents);
}

TEST_F(DeployAgentOptionsTest, AgentsCompareWithoutTheirName)
{
    const CVAgent base(L"Host", L"name", 1, 2, 3);
    struct Case
    {
        const char* label;
        CVAgent other;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"other name", CVAgent(L"Host", L"other", 1, 2, 3), true},
        {"address case", CVAgent(L"host", L"name", 1, 2, 3), false},
        {"port", CVAgent(L"Host", L"name", 9, 2, 3), false},
        {"time-out", CVAgent(L"Host", L"name", 1, 9, 3), false},
        {"buffer", CVAgent(L"Host", L"name", 1, 2, 9), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base == c.other, c.equal) << c.label;
    const CVAgent fresh;
    EXPECT_EQ(fresh.m_usUDPPort, 19392);
    EXPECT_EQ(fresh.m_uiUDPReceiveTimeout, 100u);
    EXPECT_EQ(fresh.m_uiTransferBufferSize, 1u);
}

TEST_F(DeployAgentOptionsTest, SetsCompareOptionsAndBothLists)
{
    const COptionsAgentsDeploy base(HKEY_CURRENT_USER);
    COptionsAgentsDeploy option(base);
    option.SetOptionValue<unsigned int>(COptionsAgentsDeploy::idUDPReceiveTimeoutInMSecs, 250);
    COptionsAgentsDeploy ports(base);
    ports.m_vecUDPPorts.push_back(2000);
    COptionsAgentsDeploy agents(base);
    agents.m_vecAgents.emplace_back();
    EXPECT_TRUE(COptionsAgentsDeploy(base) == base);
    EXPECT_FALSE(option == base);
    EXPECT_FALSE(ports == base);
    EXPECT_FALSE(agents == base);
}

TEST_F(DeployAgentOptionsTest, AMissingOrOtherCopyIsReportedAndLeavesTheLists)
{
    CRow plain;
    const std::vector<std::pair<const char*, CRow*>> cases = {{"plain row", &plain}, {"no copy", nullptr}};
    for (const auto& [label, copy] : cases) {
        Recorder().Reset();
        Recorder().SetEcho(false);
        KezDebug::ResetReportStateForTests();
        COptionsAgentsDeploy set(HKEY_CURRENT_USER);
        set.m_vecUDPPorts = {2000};
        EXPECT_FALSE(set.LockAndWrite(copy)) << label;
        ASSERT_EQ(Recorder().GetReportCount(), 1u) << label;
        EXPECT_EQ(Recorder().GetLastReport().report.kind, KezDebug::eInvalidCaseValue) << label;
        EXPECT_FALSE(KeyExists(PortsKey())) << label;
        EXPECT_FALSE(KeyExists(AgentsKey())) << label;
    }
}

} // namespace
