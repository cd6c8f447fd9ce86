#include "base/abstractdata/RowDeployAgent.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTexterDataTCPConnectionStatus.h"
#include "base/abstractdata/RowTestHelpers.h"
#include "base/abstractdata/VListCtrlColor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using AgentRow = CRowDeployAgent;

std::vector<unsigned int> ColumnIds(const CRow& row)
{
    std::vector<unsigned int> ids;
    for (std::size_t i = 0; i < row.GetColumnCount(); ++i)
        ids.push_back(row.GetColumnIdAt(i));
    return ids;
}

// Host values as the host registry keeps them: they outlive every row of a test.
class DeployAgentRowTest : public testing::Test
{
protected:
    CKezQZDeployAgentInfo MakeInfo(const DBVERSION& version) const
    {
        CKezQZDeployAgentInfo info;
        info.m_addrAgent = ACE_INET_Addr(static_cast<unsigned short>(19390), "127.0.0.1");
        info.m_usTCPPort = 19390;
        info.m_usUDPPort = 19393;
        info.m_strHostNetworkIP = L"127.0.0.1";
        info.m_pHostNetworkName = m_pHostName.get();
        info.m_pHostNetworkNameDuration = m_pDuration.get();
        info.m_version = version;
        info.m_bPaused = true;
        info.m_uiHAMode = 1;
        info.m_uiHAStatus = 2;
        info.m_strHAPartnerName = L"PARTNER";
        info.m_bUsesOriginalDDCBehavior = true;
        return info;
    }
    static AgentRow MakeConfigured(unsigned short udpPort)
    {
        return AgentRow(ACE_INET_Addr(udpPort, "127.0.0.1"), L"agent-host", L"agent-host", udpPort, 250);
    }

    std::unique_ptr<ADMT<std::wstring>> m_pHostName =
        std::make_unique<ADMT<std::wstring>>(AD<std::wstring>(std::wstring(L"Determining...")));
    std::unique_ptr<ADMT<unsigned long>> m_pDuration = std::make_unique<ADMT<unsigned long>>(AD<unsigned long>(7UL));
    ADMT<std::wstring> m_otherHostName{AD<std::wstring>(std::wstring(L"other.example"))};
};

TEST_F(DeployAgentRowTest, RowFromSearchRecordTakesTheRecordsValues)
{
    const AgentRow row(L"AGENT-A", MakeInfo(DBVERSION(2, 3, 0, 0, false)));

    EXPECT_EQ(ColumnIds(row), (std::vector<unsigned int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14}));
    EXPECT_EQ(row.GetName(), L"AGENT-A");
    ASSERT_NE(row.GetTCPPort(), nullptr);
    EXPECT_EQ(*row.GetTCPPort()->Get(), 19390);
    EXPECT_EQ(row.GetTCPConnectionStatus(), AgentRow::eTCPNone);
    EXPECT_FALSE(row.IsPolling());
    EXPECT_EQ(row.GetHostNetworkIP(), L"127.0.0.1");
    EXPECT_TRUE(row.IsPaused());
    EXPECT_EQ(row.GetColumn<unsigned short>(AgentRow::eColUDPPort), 19393);
    EXPECT_FALSE(row.GetColumn<bool>(AgentRow::eColUDPPortIsFixed));
    EXPECT_EQ(row.GetColumn<DBVERSION>(AgentRow::eColVersion), DBVERSION(2, 3, 0, 0, false));
    EXPECT_EQ(row.GetColumn<CHAInfo>(AgentRow::eColHAInfo), CHAInfo(1, 2, L"PARTNER"));
    ASSERT_NE(row.GetUsesOriginalDDCBehavior(), nullptr);
    EXPECT_TRUE(*row.GetUsesOriginalDDCBehavior()->Get());

    EXPECT_EQ(row.GetAgentAddress().get_port_number(), 19390);
    EXPECT_EQ(row.GetUDPPort(), 19393);
    EXPECT_EQ(row.GetFixedUDPPort(), 0);
    EXPECT_EQ(row.GetConfiguredAddress(), L"");
    EXPECT_EQ(row.GetUDPReceiveTimeout(), 0u);

    // Columns 6 and 7 show the registry's values as the resolver changes them.
    EXPECT_EQ(TextOf(row, AgentRow::eColHostNetworkName), L"Determining...");
    m_pHostName->Set(L"agent-a.example");
    m_pDuration->Set(42);
    EXPECT_EQ(TextOf(row, AgentRow::eColHostNetworkName), L"agent-a.example");
    EXPECT_EQ(row.GetColumn<unsigned long>(AgentRow::eColHostNetworkNameDuration), 42UL);
}

TEST_F(DeployAgentRowTest, DeployBehaviourColumnOnlyForAgentsWithTheFeature)
{
    struct Case
    {
        DBVERSION version;
        bool present;
    };
    const std::vector<Case> cases = {
        {DBVERSION(), false},
        {DBVERSION(1, 3, 65535, 0, false), false},
        {DBVERSION(1, 4, 0, 0, false), true},
        {DBVERSION(2, 2, 0, 0, false), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.ToString());
        const AgentRow row(L"AGENT-A", MakeInfo(c.version));
        EXPECT_EQ(row.HasColumn(AgentRow::eColUsesOriginalDDCBehavior), c.present);
        EXPECT_EQ(row.GetUsesOriginalDDCBehavior() != nullptr, c.present);
    }
}

TEST_F(DeployAgentRowTest, RowFromConfiguredAgentWaitsForTheAnswer)
{
    struct Case
    {
        unsigned short port;
        bool fixed;
    };
    for (const Case& c : std::vector<Case>{{19392, true}, {0, false}}) {
        SCOPED_TRACE(c.port);
        const AgentRow row = MakeConfigured(c.port);
        EXPECT_EQ(ColumnIds(row), (std::vector<unsigned int>{1, 3, 4, 5, 9, 10, 11}));
        EXPECT_EQ(row.GetName(), L"agent-host");
        EXPECT_EQ(row.GetHostNetworkIP(), L"agent-host");
        EXPECT_EQ(row.GetColumn<unsigned short>(AgentRow::eColUDPPort), c.port);
        EXPECT_EQ(row.GetColumn<unsigned short>(AgentRow::eColUDPPortFixed), c.port);
        EXPECT_EQ(row.GetColumn<bool>(AgentRow::eColUDPPortIsFixed), c.fixed);
        EXPECT_EQ(row.GetTCPPort(), nullptr);
        EXPECT_EQ(row.GetUsesOriginalDDCBehavior(), nullptr);
        EXPECT_FALSE(row.IsPaused());
        EXPECT_EQ(row.GetConfiguredAddress(), L"agent-host");
        EXPECT_EQ(row.GetUDPReceiveTimeout(), 250u);
        EXPECT_EQ(row.GetAgentAddress().get_port_number(), c.port);
    }
}

TEST_F(DeployAgentRowTest, CopiesReferToTheirOwnPortFields)
{
    auto original = std::make_unique<AgentRow>(MakeConfigured(19392));
    original->SetCheck(true);
    original->SetColor(CVListCtrlColor(0xFF, true), AgentRow::eColName, 1);

    std::unique_ptr<CRow> cloned(original->Clone());
    auto* clone = dynamic_cast<AgentRow*>(cloned.get());
    ASSERT_NE(clone, nullptr);
    AgentRow copy(*original);
    AgentRow assigned(L"OTHER", MakeInfo(DBVERSION(1, 0, 0, 0, false)));
    assigned = *original;

    for (const AgentRow* row : {static_cast<const AgentRow*>(clone), static_cast<const AgentRow*>(&copy),
                                static_cast<const AgentRow*>(&assigned)}) {
        for (unsigned int id : {9u, 10u})
            EXPECT_FALSE(row->FindValue(id)->IsSameValue(*original->FindValue(id))) << id;
    }
    original->SetFixedUDPPort(19500);
    original.reset();

    for (AgentRow* row : {clone, &copy, &assigned}) {
        EXPECT_EQ(row->GetColumn<unsigned short>(AgentRow::eColUDPPort), 19392);
        EXPECT_EQ(row->GetColumn<unsigned short>(AgentRow::eColUDPPortFixed), 19392);
        EXPECT_TRUE(row->IsChecked());
        EXPECT_TRUE(row->HasColor(AgentRow::eColName, 1));
        EXPECT_EQ(row->GetUDPReceiveTimeout(), 250u);
        EXPECT_TRUE(row->SetFixedUDPPort(19600));
        EXPECT_EQ(row->GetColumn<unsigned short>(AgentRow::eColUDPPortFixed), 19600);
    }
}

TEST_F(DeployAgentRowTest, RowsAreTheSameAgentByNameAlone)
{
    const AgentRow found(L"AGENT-A", MakeInfo(DBVERSION(2, 0, 0, 0, false)));
    const AgentRow configured(ACE_INET_Addr(static_cast<unsigned short>(1), "127.0.0.1"), L"x", L"AGENT-A", 1, 0);
    const AgentRow other(L"AGENT-B", MakeInfo(DBVERSION(2, 0, 0, 0, false)));
    EXPECT_TRUE(found.IsEqualInKey(configured, AgentRow::GetKey()));
    EXPECT_FALSE(found.IsEqualInKey(other, AgentRow::GetKey()));
    EXPECT_EQ(&found.GetUniqueKey(), &AgentRow::GetKey());
}

TEST_F(DeployAgentRowTest, GettersFallBackWithoutTheirColumns)
{
    AgentRow row(L"AGENT-A", MakeInfo(DBVERSION(2, 0, 0, 0, false)));
    row.SetTCPConnectionStatus(AgentRow::eTCPEstablished);
    for (unsigned int id : {1u, 2u, 3u, 4u, 5u, 8u, 14u})
        row.RemoveValue(id);
    EXPECT_EQ(row.GetName(), L"");
    EXPECT_EQ(row.GetTCPPort(), nullptr);
    EXPECT_EQ(row.GetTCPConnectionStatus(), 0);
    EXPECT_FALSE(row.IsPolling());
    EXPECT_EQ(row.GetHostNetworkIP(), L"");
    EXPECT_FALSE(row.IsPaused());
    EXPECT_EQ(row.GetUsesOriginalDDCBehavior(), nullptr);
}

// The updates of OnAgentsAreCollected, in its order, on a configured agent that answered:
// the first call adds (or changes) the column, the same value again changes nothing.
TEST_F(DeployAgentRowTest, SearchResultSettersAddThenKeepTheirColumns)
{
    struct Case
    {
        const char* name;
        std::function<bool(AgentRow&)> set;
        unsigned int column;
        std::wstring text;
    };
    const std::vector<Case> cases = {
        {"host network IP", [](AgentRow& r) { return r.SetHostNetworkIP(L"127.0.0.2"); }, AgentRow::eColHostNetworkIP,
         L"127.0.0.2"},
        {"host name", [this](AgentRow& r) { return r.SetHostNameReference(&m_otherHostName); },
         AgentRow::eColHostNetworkName, L"other.example"},
        {"host name duration", [this](AgentRow& r) { return r.SetHostNameDurationReference(m_pDuration.get()); },
         AgentRow::eColHostNetworkNameDuration, L""},
        {"paused", [](AgentRow& r) { return r.SetPaused(false); }, AgentRow::eColPaused, L""},
        {"TCP port", [](AgentRow& r) { return r.SetTCPPort(19390); }, AgentRow::eColTCPPort, L""},
        {"version", [](AgentRow& r) { return r.SetVersion(DBVERSION(2, 3, 1, 0, false)); }, AgentRow::eColVersion,
         L"2.3.1.0"},
        {"high availability", [](AgentRow& r) { return r.SetHAInfo(CHAInfo(2, 3, L"A")); }, AgentRow::eColHAInfo,
         L"Is HA Partner of 'A' (disconnected)"},
        {"deploy behaviour", [](AgentRow& r) { return r.SetUsesOriginalDDCBehavior(false); },
         AgentRow::eColUsesOriginalDDCBehavior, L""},
        {"fixed UDP port", [](AgentRow& r) { return r.SetFixedUDPPort(19400); }, AgentRow::eColUDPPortFixed, L""},
    };
    AgentRow row = MakeConfigured(19392);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.set(row));
        EXPECT_TRUE(row.HasColumn(c.column));
        if (!c.text.empty()) {
            EXPECT_EQ(TextOf(row, c.column), c.text);
        }
        EXPECT_FALSE(c.set(row));
    }
    EXPECT_EQ(row.GetColumn<unsigned long>(AgentRow::eColHostNetworkNameDuration), 7UL);
    EXPECT_EQ(*row.GetTCPPort()->Get(), 19390);
    EXPECT_EQ(row.GetColumn<unsigned short>(AgentRow::eColUDPPortFixed), 19400);

    EXPECT_TRUE(row.SetHostNameReference(nullptr));
    EXPECT_TRUE(row.FindValue(AgentRow::eColHostNetworkName)->IsNull());
}

TEST_F(DeployAgentRowTest, AssignOnlySettersNeedTheirColumn)
{
    AgentRow row(L"AGENT-A", MakeInfo(DBVERSION(2, 0, 0, 0, false)));

    std::uint32_t previous = 99;
    EXPECT_FALSE(row.SetTCPConnectionStatus(AgentRow::eTCPNone, &previous));
    EXPECT_EQ(previous, 99u);
    EXPECT_TRUE(row.SetTCPConnectionStatus(AgentRow::eTCPEstablished, &previous));
    EXPECT_EQ(previous, AgentRow::eTCPNone);
    EXPECT_TRUE(row.SetTCPConnectionStatus(AgentRow::eTCPLostContacting, &previous));
    EXPECT_EQ(previous, AgentRow::eTCPEstablished);

    EXPECT_TRUE(row.SetPolling(true));
    EXPECT_FALSE(row.SetPolling(true));
    EXPECT_TRUE(row.IsPolling());

    std::wstring previousName = L"unchanged";
    EXPECT_FALSE(row.SetName(L"AGENT-A", &previousName));
    EXPECT_EQ(previousName, L"AGENT-A");
    EXPECT_TRUE(row.SetName(L"AGENT-B", &previousName));
    EXPECT_EQ(previousName, L"AGENT-A");
    EXPECT_EQ(row.GetName(), L"AGENT-B");

    for (unsigned int id : {1u, 3u, 4u, 5u})
        row.RemoveValue(id);
    previousName = L"unchanged";
    previous = 99;
    EXPECT_FALSE(row.SetName(L"AGENT-C", &previousName));
    EXPECT_FALSE(row.SetTCPConnectionStatus(AgentRow::eTCPFailed, &previous));
    EXPECT_FALSE(row.SetPolling(true));
    EXPECT_FALSE(row.SetHostNetworkIP(L"10.0.0.1"));
    EXPECT_EQ(previousName, L"unchanged");
    EXPECT_EQ(previous, 99u);
    for (unsigned int id : {1u, 3u, 4u, 5u})
        EXPECT_FALSE(row.HasColumn(id)) << id;
}

TEST_F(DeployAgentRowTest, FixedUDPPortAddsAndRemovesItsColumn)
{
    struct Step
    {
        unsigned short port;
        bool changed;
        bool column10;
        bool fixed;
    };
    const std::vector<Step> steps = {
        {19392, true, true, true}, {19392, false, true, true}, {19400, true, true, true},
        {0, true, false, false},   {0, false, false, false},   {19401, true, true, true},
    };
    AgentRow row(L"AGENT-A", MakeInfo(DBVERSION(2, 0, 0, 0, false)));
    EXPECT_FALSE(row.HasColumn(AgentRow::eColUDPPortFixed));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.port);
        EXPECT_EQ(row.SetFixedUDPPort(s.port), s.changed);
        EXPECT_EQ(row.GetFixedUDPPort(), s.port);
        EXPECT_EQ(row.HasColumn(AgentRow::eColUDPPortFixed), s.column10);
        if (s.column10) {
            EXPECT_EQ(row.GetColumn<unsigned short>(AgentRow::eColUDPPortFixed), s.port);
        }
        EXPECT_EQ(row.GetColumn<bool>(AgentRow::eColUDPPortIsFixed), s.fixed);
        EXPECT_EQ(row.GetUDPPort(), 19393);
    }
}

TEST(DeployAgentTextersTest, ConnectionStatusAndDeployBehaviourTexts)
{
    const std::vector<std::pair<unsigned char, std::wstring>> statuses = {
        {0, L"none"},
        {1, L"invalid handshake"},
        {2, L"failed"},
        {3, L"lost"},
        {4, L"established"},
        {5, L"none (contacting...)"},
        {6, L"lost (contacting...)"},
        {7, L"invalid"},
        {255, L"invalid"},
    };
    const ADTexter<unsigned char, ADTexterDataTCPConnectionStatus> statusTexter;
    for (const auto& [code, text] : statuses) {
        SCOPED_TRACE(code);
        const AD<unsigned char> holder(code);
        std::wstring out;
        EXPECT_EQ(statusTexter.GetText(out, &holder), text);
    }
    const ADTexter<bool, ADTexterDataUsesOriginalDDCBehavior> behaviourTexter;
    const AD<bool> original(true);
    const AD<bool> standard(false);
    std::wstring out;
    EXPECT_EQ(behaviourTexter.GetText(out, &original), L"Original DDC");
    EXPECT_EQ(behaviourTexter.GetText(out, &standard), L"Standard");
}

} // namespace
