#include "base/abstractdata/RowDeployAgent.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTexterDataTCPConnectionStatus.h"
#include "base/abstractdata/VListCtrlColor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Row = CRowDeployAgent;

std::wstring TextOf(const CRow& row, unsigned int columnId)
{
    std::wstring text;
    return KezAD::GetText(row.FindValue(columnId), text);
}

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
    static Row MakeConfigured(unsigned short udpPort)
    {
        return Row(ACE_INET_Addr(udpPort, "127.0.0.1"), L"agent-host", L"agent-host", udpPort, 250);
    }

    std::unique_ptr<ADMT<std::wstring>> m_pHostName =
        std::make_unique<ADMT<std::wstring>>(AD<std::wstring>(std::wstring(L"Determining...")));
    std::unique_ptr<ADMT<unsigned long>> m_pDuration = std::make_unique<ADMT<unsigned long>>(AD<unsigned long>(7UL));
    ADMT<std::wstring> m_otherHostName{AD<std::wstring>(std::wstring(L"other.example"))};
};

TEST_F(DeployAgentRowTest, RowFromSearchRecordTakesTheRecordsValues)
{
    const Row row(L"AGENT-A", MakeInfo(DBVERSION(2, 3, 0, 0, false)));

    EXPECT_EQ(ColumnIds(row), (std::vector<unsigned int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14}));
    EXPECT_EQ(row.GetName(), L"AGENT-A");
    ASSERT_NE(row.GetTCPPort(), nullptr);
    EXPECT_EQ(*row.GetTCPPort()->Get(), 19390);
    EXPECT_EQ(row.GetTCPConnectionStatus(), Row::eTCPNone);
    EXPECT_FALSE(row.IsPolling());
    EXPECT_EQ(row.GetHostNetworkIP(), L"127.0.0.1");
    EXPECT_TRUE(row.IsPaused());
    EXPECT_EQ(row.GetColumn<unsigned short>(Row::eColUDPPort), 19393);
    EXPECT_FALSE(row.GetColumn<bool>(Row::eColUDPPortIsFixed));
    EXPECT_EQ(row.GetColumn<DBVERSION>(Row::eColVersion), DBVERSION(2, 3, 0, 0, false));
    EXPECT_EQ(row.GetColumn<CHAInfo>(Row::eColHAInfo), CHAInfo(1, 2, L"PARTNER"));
    ASSERT_NE(row.GetUsesOriginalDDCBehavior(), nullptr);
    EXPECT_TRUE(*row.GetUsesOriginalDDCBehavior()->Get());

    EXPECT_EQ(row.GetAgentAddress().get_port_number(), 19390);
    EXPECT_EQ(row.GetUDPPort(), 19393);
    EXPECT_EQ(row.GetFixedUDPPort(), 0);
    EXPECT_EQ(row.GetConfiguredAddress(), L"");
    EXPECT_EQ(row.GetUDPReceiveTimeout(), 0u);

    // Columns 6 and 7 show the registry's values as the resolver changes them.
    EXPECT_EQ(TextOf(row, Row::eColHostNetworkName), L"Determining...");
    m_pHostName->Set(L"agent-a.example");
    m_pDuration->Set(42);
    EXPECT_EQ(TextOf(row, Row::eColHostNetworkName), L"agent-a.example");
    EXPECT_EQ(row.GetColumn<unsigned long>(Row::eColHostNetworkNameDuration), 42UL);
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
        const Row row(L"AGENT-A", MakeInfo(c.version));
        EXPECT_EQ(row.HasColumn(Row::eColUsesOriginalDDCBehavior), c.present);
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
        const Row row = MakeConfigured(c.port);
        EXPECT_EQ(ColumnIds(row), (std::vector<unsigned int>{1, 3, 4, 5, 9, 10, 11}));
        EXPECT_EQ(row.GetName(), L"agent-host");
        EXPECT_EQ(row.GetHostNetworkIP(), L"agent-host");
        EXPECT_EQ(row.GetColumn<unsigned short>(Row::eColUDPPort), c.port);
        EXPECT_EQ(row.GetColumn<unsigned short>(Row::eColUDPPortFixed), c.port);
        EXPECT_EQ(row.GetColumn<bool>(Row::eColUDPPortIsFixed), c.fixed);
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
    auto original = std::make_unique<Row>(MakeConfigured(19392));
    original->SetCheck(true);
    original->SetColor(CVListCtrlColor(0xFF, true), Row::eColName, 1);

    std::unique_ptr<CRow> cloned(original->Clone());
    auto* clone = dynamic_cast<Row*>(cloned.get());
    ASSERT_NE(clone, nullptr);
    Row copy(*original);
    Row assigned(L"OTHER", MakeInfo(DBVERSION(1, 0, 0, 0, false)));
    assigned = *original;

    for (const Row* row :
         {static_cast<const Row*>(clone), static_cast<const Row*>(&copy), static_cast<const Row*>(&assigned)}) {
        for (unsigned int id : {9u, 10u})
            EXPECT_FALSE(row->FindValue(id)->IsSameValue(*original->FindValue(id))) << id;
    }
    original->SetFixedUDPPort(19500);
    original.reset();

    for (Row* row : {clone, &copy, &assigned}) {
        EXPECT_EQ(row->GetColumn<unsigned short>(Row::eColUDPPort), 19392);
        EXPECT_EQ(row->GetColumn<unsigned short>(Row::eColUDPPortFixed), 19392);
        EXPECT_TRUE(row->IsChecked());
        EXPECT_TRUE(row->HasColor(Row::eColName, 1));
        EXPECT_EQ(row->GetUDPReceiveTimeout(), 250u);
        EXPECT_TRUE(row->SetFixedUDPPort(19600));
        EXPECT_EQ(row->GetColumn<unsigned short>(Row::eColUDPPortFixed), 19600);
    }
}

TEST_F(DeployAgentRowTest, RowsAreTheSameAgentByNameAlone)
{
    const Row found(L"AGENT-A", MakeInfo(DBVERSION(2, 0, 0, 0, false)));
    const Row configured(ACE_INET_Addr(static_cast<unsigned short>(1), "127.0.0.1"), L"x", L"AGENT-A", 1, 0);
    const Row other(L"AGENT-B", MakeInfo(DBVERSION(2, 0, 0, 0, false)));
    EXPECT_TRUE(found.IsEqualInKey(configured, Row::GetKey()));
    EXPECT_FALSE(found.IsEqualInKey(other, Row::GetKey()));
    EXPECT_EQ(&found.GetUniqueKey(), &Row::GetKey());
}

TEST_F(DeployAgentRowTest, GettersFallBackWithoutTheirColumns)
{
    Row row(L"AGENT-A", MakeInfo(DBVERSION(2, 0, 0, 0, false)));
    row.SetTCPConnectionStatus(Row::eTCPEstablished);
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
        std::function<bool(Row&)> set;
        unsigned int column;
        std::wstring text;
    };
    const std::vector<Case> cases = {
        {"host network IP", [](Row& r) { return r.SetHostNetworkIP(L"127.0.0.2"); }, Row::eColHostNetworkIP,
         L"127.0.0.2"},
        {"host name", [this](Row& r) { return r.SetHostNameReference(&m_otherHostName); }, Row::eColHostNetworkName,
         L"other.example"},
        {"host name duration", [this](Row& r) { return r.SetHostNameDurationReference(m_pDuration.get()); },
         Row::eColHostNetworkNameDuration, L""},
        {"paused", [](Row& r) { return r.SetPaused(false); }, Row::eColPaused, L""},
        {"TCP port", [](Row& r) { return r.SetTCPPort(19390); }, Row::eColTCPPort, L""},
        {"version", [](Row& r) { return r.SetVersion(DBVERSION(2, 3, 1, 0, false)); }, Row::eColVersion, L"2.3.1.0"},
        {"high availability", [](Row& r) { return r.SetHAInfo(CHAInfo(2, 3, L"A")); }, Row::eColHAInfo,
         L"Is HA Partner of 'A' (disconnected)"},
        {"deploy behaviour", [](Row& r) { return r.SetUsesOriginalDDCBehavior(false); },
         Row::eColUsesOriginalDDCBehavior, L""},
        {"fixed UDP port", [](Row& r) { return r.SetFixedUDPPort(19400); }, Row::eColUDPPortFixed, L""},
    };
    Row row = MakeConfigured(19392);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.set(row));
        EXPECT_TRUE(row.HasColumn(c.column));
        if (!c.text.empty()) {
            EXPECT_EQ(TextOf(row, c.column), c.text);
        }
        EXPECT_FALSE(c.set(row));
    }
    EXPECT_EQ(row.GetColumn<unsigned long>(Row::eColHostNetworkNameDuration), 7UL);
    EXPECT_EQ(*row.GetTCPPort()->Get(), 19390);
    EXPECT_EQ(row.GetColumn<unsigned short>(Row::eColUDPPortFixed), 19400);

    EXPECT_TRUE(row.SetHostNameReference(nullptr));
    EXPECT_TRUE(row.FindValue(Row::eColHostNetworkName)->IsNull());
}

TEST_F(DeployAgentRowTest, AssignOnlySettersNeedTheirColumn)
{
    Row row(L"AGENT-A", MakeInfo(DBVERSION(2, 0, 0, 0, false)));

    std::uint32_t previous = 99;
    EXPECT_FALSE(row.SetTCPConnectionStatus(Row::eTCPNone, &previous));
    EXPECT_EQ(previous, 99u);
    EXPECT_TRUE(row.SetTCPConnectionStatus(Row::eTCPEstablished, &previous));
    EXPECT_EQ(previous, Row::eTCPNone);
    EXPECT_TRUE(row.SetTCPConnectionStatus(Row::eTCPLostContacting, &previous));
    EXPECT_EQ(previous, Row::eTCPEstablished);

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
    EXPECT_FALSE(row.SetTCPConnectionStatus(Row::eTCPFailed, &previous));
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
    Row row(L"AGENT-A", MakeInfo(DBVERSION(2, 0, 0, 0, false)));
    EXPECT_FALSE(row.HasColumn(Row::eColUDPPortFixed));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.port);
        EXPECT_EQ(row.SetFixedUDPPort(s.port), s.changed);
        EXPECT_EQ(row.GetFixedUDPPort(), s.port);
        EXPECT_EQ(row.HasColumn(Row::eColUDPPortFixed), s.column10);
        if (s.column10) {
            EXPECT_EQ(row.GetColumn<unsigned short>(Row::eColUDPPortFixed), s.port);
        }
        EXPECT_EQ(row.GetColumn<bool>(Row::eColUDPPortIsFixed), s.fixed);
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
