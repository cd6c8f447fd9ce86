// The agent high-availability page: its state by partnership mode, setting one up with a
// partner and port that are checked, and the outcome the configuration page reports.

#include "DeployAgentSheetFixture.h"

#include "base/deploy/connection/KezQZDeployAgents.h"
#include "gui/tasks/agent/PropPageDeployAgentHA.h"

#include <memory>

namespace kez::tasks::test {

namespace {

using HAPage = CPropPageDeployAgentHA;
using Partner = HAPage::SCbDeployAgentPartnerData;

const DBVERSION kBeforeIPAddress(1, 4, 0, 0, false);

class HAPageTest : public DeployAgentSheetTest
{
protected:
    HAPage& Open(std::uint32_t mode, const std::wstring& partner = L"", const DBVERSION& version = kCurrentVersion)
    {
        SDeployAgentConfiguration config;
        config.haPartner = partner;
        config.haModeOriginal = mode;
        config.haModeCurrent = mode;
        SDeployAgentProperties properties = Properties(LocalName(), version, config);
        properties.statistics.general.lastValue =
            mode == 0 ? 0u : static_cast<std::uint32_t>(HAPage::eHAStatusConnected);
        m_sheet = OpenFull(properties, Sheet::ePageHA);
        EXPECT_NE(m_sheet, nullptr);
        m_sheet->SetActivePage(m_sheet->GetHAPage());
        return *m_sheet->GetHAPage();
    }
    // The answer of the agent search, as the search posts it.
    static void Refreshed(HAPage& page)
    {
        page.OnDeployAgentsRefreshed(reinterpret_cast<WPARAM>(new CKezQZDeployAgents::CMapNameToIP()), 0);
    }
    static std::wstring ComboText(HAPage& page)
    {
        std::wstring text;
        if (page.GetPartnerCombo().GetCurSel() >= 0)
            page.GetPartnerCombo().GetLBText(page.GetPartnerCombo().GetCurSel(), text);
        return text;
    }

    Sheet* m_sheet = nullptr;
};

} // namespace

TEST(HAPageChecksTest, APartnerMustBeFreeIdleRecentAndOnTheSamePort)
{
    struct SCase
    {
        const char* what;
        Partner partner;
        std::wstring refusal;
    };
    const std::vector<SCase> cases = {
        {"valid", Partner(L"10.0.0.2", kCurrentVersion, 0, 1, 19393), L""},
        {"too old", Partner(L"10.0.0.2", DBVERSION(1, 2, 0, 0, false), 0, 1, 19393),
         L"The deploy agent selected as high availability partner has version '1.2.0.0' and is therefore not a valid "
         L"deploy agent for a high availabilty partner.\n\nA deploy agent must at least have version '1.3.0.0' to be "
         L"able to serve as a partner in a high availability configuration."},
        {"partnered", Partner(L"10.0.0.2", kCurrentVersion, 2, 1, 19393),
         L"The deploy agent selected as high availability partner cannot be configured as such,\nbecause it is already "
         L"configured in a high availability partnership."},
        {"busy", Partner(L"10.0.0.2", kCurrentVersion, 0, 0, 19393),
         L"The deploy agent selected as high availability partner cannot serve this function,\nbecause it has already "
         L"tasks running on it."},
        {"other port", Partner(L"10.0.0.2", kCurrentVersion, 0, 1, 19400),
         L"The deploy agent selected as high availability partner cannot be configured as such,\nbecause it does not "
         L"have the same standard TCP port as this deploy agent.\n\nTo be able to configure the high availability "
         L"partnership this is a neccessary prerequisite."},
    };
    for (const SCase& entry : cases)
        EXPECT_EQ(HAPage::PartnerRefusal(entry.partner, 19393), entry.refusal) << entry.what;

    EXPECT_EQ(HAPage::PortConflict(19391, 19393, 19392), L"");
    EXPECT_NE(HAPage::PortConflict(19393, 19393, 19392)
                  .find(L"The TCP port for the high availability communication is "
                        L"the same as the TCP port for communication with the "),
              std::wstring::npos);
    EXPECT_NE(HAPage::PortConflict(19392, 19393, 19392).find(L"The UDP port"), std::wstring::npos);
}

TEST_F(HAPageTest, ConfiguringAPartnershipSearchesAndChecksThePartner)
{
    HAPage& page = Open(HAPage::eHAModeNone);
    EXPECT_EQ(page.GetEnableCheckBox().GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(page.GetTitleText(), L"Configure high availability partner");
    EXPECT_EQ(page.GetStatusText(), L"");
    EXPECT_FALSE(page.GetPortEdit().IsWindowEnabled());

    Check(page, HAPage::IDC_CB_ENABLE_HA, true);
    EXPECT_EQ(page.GetEditedHAMode(), HAPage::eHAModeUsesPartner);
    EXPECT_TRUE(IsApplyEnabled(*m_sheet));
    EXPECT_TRUE(page.GetPortEdit().IsWindowEnabled());
    EXPECT_FALSE(page.GetSetDefaultButton().IsWindowEnabled());
    EXPECT_EQ(page.GetInfoText(), L"Searching for available deploy agents. Please stay patient...");

    // Nobody answered the search.
    Refreshed(page);
    EXPECT_EQ(ComboText(page), L"No deploy agent configured yet");
    EXPECT_EQ(page.GetInfoLabelText(), L"Attention:");
    EXPECT_EQ(page.GetInfoText(), L"Please select a partner deploy agent.");
    EXPECT_TRUE(page.GetPartnerCombo().IsWindowEnabled());

    // The sheet's own agent is not offered; a busy one is refused, an idle one taken.
    EXPECT_EQ(page.AddDeployAgentPartner(LocalName(), L"10.0.0.1", kCurrentVersion, 0, 1, 19393), -1);
    const int busy = page.AddDeployAgentPartner(L"BUSY", L"10.0.0.3", kCurrentVersion, 0, 0, 19393);
    ASSERT_GE(busy, 0);
    EXPECT_FALSE(page.ValidateDeployAgentPartner(busy, false));
    EXPECT_EQ(page.GetInfoLabelText(), L"Attention:");
    const int idle = page.AddDeployAgentPartner(L"IDLE", L"10.0.0.2", kCurrentVersion, 0, 1, 19393);
    page.GetPartnerCombo().SetCurSel(idle);
    page.OnCbnSelchangeCbDeployAgentPartner();
    EXPECT_EQ(page.GetEditedHAData().partner, L"IDLE");
    EXPECT_TRUE(page.GetUseIPAddressCheckBox().IsWindowEnabled());
    Check(page, HAPage::IDC_CB_USE_IP_ADDRESS, true);
    EXPECT_EQ(page.GetEditedHAData().partnerIPAddress, L"10.0.0.2");

    SHAPartner partner;
    ASSERT_TRUE(page.GetHAPartner(partner));
    EXPECT_EQ(partner, SHAPartner(L"IDLE", 19391, L"10.0.0.2"));
    EXPECT_EQ(page.OnApply(), TRUE);

    page.OnHAModificationApplied();
    EXPECT_EQ(page.GetTitleText(), L"High availability partnership configured");
    EXPECT_EQ(page.GetStatusText(), L"Partnership configured");
    EXPECT_FALSE(page.GetEnableCheckBox().IsWindowEnabled());
    EXPECT_FALSE(page.GetPortEdit().IsWindowEnabled());
    EXPECT_FALSE(page.IsModifiedNow());
}

TEST_F(HAPageTest, ThePortIsCheckedAgainstTheAgentsPorts)
{
    HAPage& page = Open(HAPage::eHAModeNone);
    Check(page, HAPage::IDC_CB_ENABLE_HA, true);
    Refreshed(page);
    page.GetPartnerCombo().SetCurSel(page.AddDeployAgentPartner(L"IDLE", L"", kCurrentVersion, 0, 1, 19393));
    page.OnCbnSelchangeCbDeployAgentPartner();

    Type(page, HAPage::IDC_ED_PORT_TCP, L"19393");
    EXPECT_EQ(page.GetEditedHAData().tcpPort, 19393u);
    EXPECT_TRUE(page.GetSetDefaultButton().IsWindowEnabled());
    boxes.Clear();
    EXPECT_EQ(page.OnApply(), FALSE);
    EXPECT_NE(boxes.Last().text.find(L"The TCP port for the high availability communication"), std::wstring::npos);

    page.OnBnClickedPbSetDefaultPortTCP();
    EXPECT_EQ(Text(page, HAPage::IDC_ED_PORT_TCP), L"19391");
    EXPECT_FALSE(page.GetSetDefaultButton().IsWindowEnabled());
    EXPECT_EQ(page.OnApply(), TRUE);
}

TEST_F(HAPageTest, APartnerBelowTheIPAddressVersionKeepsTheOptionOff)
{
    HAPage& page = Open(HAPage::eHAModeNone);
    Check(page, HAPage::IDC_CB_ENABLE_HA, true);
    Refreshed(page);
    page.GetPartnerCombo().SetCurSel(page.AddDeployAgentPartner(L"OLDER", L"", kBeforeIPAddress, 0, 1, 19393));
    page.OnCbnSelchangeCbDeployAgentPartner();
    EXPECT_EQ(page.GetEditedHAData().partner, L"OLDER");
    EXPECT_FALSE(page.GetUseIPAddressCheckBox().IsWindowEnabled());
    EXPECT_EQ(page.GetUseIPAddressText(), L"Use IP address instead of host name *");
    EXPECT_EQ(page.GetInfoText(), L"*) The version of the partner must be at least 1.4.1.0 for this to be "
                                  L"available.\nIts actual version is 1.4.0.0.");
}

TEST_F(HAPageTest, ExistingPartnershipsShowTheirState)
{
    {
        HAPage& page = Open(HAPage::eHAModeIsPartner, L"MASTER");
        EXPECT_EQ(page.GetTitleText(), L"Used as high availability partner");
        EXPECT_FALSE(page.GetEnableCheckBox().IsWindowEnabled());
        EXPECT_EQ(page.GetStatusText(), L"Connected");
        EXPECT_EQ(page.GetInfoText(), L"To dissolve this high availability partnership,\nplease open the properties of "
                                      L"the deploy agent 'MASTER'.");
        EXPECT_EQ(ComboText(page), L"MASTER");
        m_sheet->DestroyWindow();
    }
    HAPage& page = Open(HAPage::eHAModeUsesPartner, L"BACKUP");
    EXPECT_EQ(page.GetTitleText(), L"Use high availability partner");
    EXPECT_EQ(page.GetEnableCheckBox().GetCheck(), BST_CHECKED);
    EXPECT_TRUE(page.GetEnableCheckBox().IsWindowEnabled());
    EXPECT_FALSE(page.GetUseIPAddressCheckBox().IsWindowVisible());
    // Unchecking asks for dissolving, which the apply carries out.
    Check(page, HAPage::IDC_CB_ENABLE_HA, false);
    EXPECT_EQ(page.GetEditedHAMode(), HAPage::eHAModeNone);
    EXPECT_TRUE(IsApplyEnabled(*m_sheet));
    page.OnHAModificationApplied();
    EXPECT_EQ(page.GetTitleText(), L"High availability partnership dissolved");
    EXPECT_EQ(page.GetStatusText(), L"Partnership dissolved");
    EXPECT_EQ(page.GetPartnerCombo().GetCount(), 0);
}

} // namespace kez::tasks::test
