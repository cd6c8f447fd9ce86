#include "base/options/AutoLoginServersAccess.h"
#include "base/options/OptionsAgentsDeploy.h"
#include "base/options/OptionsLoginProfiles.h"
#include "base/options/OptionsTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using CNameSet = COptionsLoginProfiles::CNameSet;

class CFakeAutoLoginServers : public CAutoLoginServersAccess
{
public:
    void ForEachServer(const std::function<void(const CRowServer&)>& visit) const override
    {
        for (const CRowServer& row : m_rows)
            visit(row);
    }
    std::vector<CRowServer> m_rows;
};

class LoginProfilesTest : public kez::test::OptionsRegistryTest
{
protected:
    void TearDown() override
    {
        CAutoLoginServersAccess::Install(nullptr);
        OptionsRegistryTest::TearDown();
    }

    static std::wstring Profiles(const std::wstring& below = L"")
    {
        return KeyPath(L"\\options\\general\\login\\profiles") + below;
    }

    void InstallServers(std::initializer_list<const wchar_t*> names)
    {
        for (const wchar_t* name : names)
            m_servers.m_rows.emplace_back(name, 1, DBVERSION(2, 0, 0, 0, false), 5, L"user", L"@@ab", true, 9);
        CAutoLoginServersAccess::Install(&m_servers);
    }

    static void StoreAgents(std::initializer_list<const wchar_t*> addresses)
    {
        COptionsAgentsDeploy agents(HKEY_CURRENT_USER);
        COptionsAgentsDeploy previous(agents);
        unsigned short port = 2000;
        for (const wchar_t* address : addresses)
            agents.m_vecAgents.emplace_back(address, L"", port++, 300, 4);
        ASSERT_TRUE(agents.Write(&previous));
    }

    CFakeAutoLoginServers m_servers;
};

TEST_F(LoginProfilesTest, WriteStoresExactLayoutAndLoadReadsItBack)
{
    InstallServers({L"s1", L"s2"});
    StoreAgents({L"10.0.0.1"});
    COptionsLoginProfiles profiles(HKEY_CURRENT_USER);
    ASSERT_TRUE(profiles.AddProfile(L"Studio", {L"s2", L"s1"}, {L"10.0.0.1"}));
    ASSERT_TRUE(profiles.AddProfile(L"Empty", {}, {}));
    COptionsLoginProfiles previous(HKEY_CURRENT_USER);
    ASSERT_TRUE(profiles.Write(&previous));
    EXPECT_FALSE(previous != profiles);

    EXPECT_EQ(ReadStored(Profiles(L"\\0001"), L"Name"), L"Empty");
    EXPECT_FALSE(KeyExists(Profiles(L"\\0001\\servers")));
    EXPECT_FALSE(KeyExists(Profiles(L"\\0001\\deploy agents")));
    EXPECT_EQ(ReadStored(Profiles(L"\\0002"), L"Name"), L"Studio");
    EXPECT_EQ(ReadStored(Profiles(L"\\0002\\servers\\0001"), L"Name"), L"s1");
    EXPECT_EQ(ReadStored(Profiles(L"\\0002\\servers\\0002"), L"Name"), L"s2");
    EXPECT_EQ(ReadStored(Profiles(L"\\0002\\deploy agents\\0001"), L"IP Address"), L"10.0.0.1");

    COptionsLoginProfiles loaded(HKEY_CURRENT_USER);
    EXPECT_TRUE(loaded.Load());
    EXPECT_FALSE(loaded != profiles);
}

TEST_F(LoginProfilesTest, WriteSkipsEqualAndRejectsOtherKinds)
{
    COptionsLoginProfiles profiles(HKEY_CURRENT_USER);
    profiles.AddProfile(L"A", {L"s"}, {});
    COptionsLoginProfiles previous(profiles);
    EXPECT_TRUE(profiles.Write(&previous));
    EXPECT_FALSE(KeyExists(Profiles()));

    COptionsAgentsDeploy other(HKEY_CURRENT_USER);
    EXPECT_FALSE(profiles.Write(&other));
    EXPECT_FALSE(profiles.Write(nullptr));
    EXPECT_FALSE(KeyExists(Profiles()));

    COptionsLoginProfiles empty(HKEY_CURRENT_USER);
    ASSERT_TRUE(profiles.Write(&empty));
    ASSERT_TRUE(profiles.RenameProfile(L"A", L"B"));
    ASSERT_TRUE(profiles.AddProfile(L"0", {}, {}));
    ASSERT_TRUE(profiles.Write(&empty));
    EXPECT_EQ(ReadStored(Profiles(L"\\0001"), L"Name"), L"0");
    EXPECT_EQ(ReadStored(Profiles(L"\\0002"), L"Name"), L"B");
    EXPECT_EQ(ReadStored(Profiles(L"\\0002\\servers\\0001"), L"Name"), L"s");
}

TEST_F(LoginProfilesTest, LoadDropsUnknownReferencesAndRenumbers)
{
    InstallServers({L"HOST1", L"s2", L"s3"});
    StoreAgents({L"10.0.0.1"});
    Store(Profiles(L"\\0001"), L"Name", L"Studio");
    Store(Profiles(L"\\0001\\servers\\0001"), L"Name", L"host1");
    Store(Profiles(L"\\0001\\servers\\0002"), L"Name", L"s3");
    Store(Profiles(L"\\0001\\servers\\0003"), L"Name", L"s2");
    Store(Profiles(L"\\0001\\servers\\0004"), L"Name", L"");
    Store(Profiles(L"\\0001\\deploy agents\\0001"), L"IP Address", L"10.0.0.9");
    Store(Profiles(L"\\0001\\deploy agents\\0002"), L"IP Address", L"10.0.0.1");
    Store(Profiles(L"\\0002"), L"Name", L"Studio");
    Store(Profiles(L"\\0002\\servers\\0001"), L"Name", L"s2");
    Store(Profiles(L"\\0003"), L"Name", L"studio");
    Store(Profiles(L"\\0004"), L"Name", L"");

    COptionsLoginProfiles profiles(HKEY_CURRENT_USER);
    EXPECT_TRUE(profiles.Load());
    ASSERT_EQ(profiles.GetProfiles().size(), 2u);
    CNameSet servers;
    CNameSet agents;
    ASSERT_TRUE(profiles.GetProfile(L"Studio", servers, agents));
    EXPECT_EQ(servers, (CNameSet{L"s2", L"s3"}));
    EXPECT_EQ(agents, (CNameSet{L"10.0.0.1"}));
    EXPECT_TRUE(profiles.GetProfile(L"studio", servers, agents));

    EXPECT_EQ(ReadStored(Profiles(L"\\0001\\servers\\0001"), L"Name"), L"s2");
    EXPECT_EQ(ReadStored(Profiles(L"\\0001\\servers\\0002"), L"Name"), L"s3");
    EXPECT_FALSE(KeyExists(Profiles(L"\\0001\\servers\\0003")));
    EXPECT_EQ(ReadStored(Profiles(L"\\0001\\deploy agents\\0001"), L"IP Address"), L"10.0.0.1");
    EXPECT_FALSE(KeyExists(Profiles(L"\\0001\\deploy agents\\0002")));
    // The second profile of the same name is neither read nor cleaned.
    EXPECT_EQ(ReadStored(Profiles(L"\\0002\\servers\\0001"), L"Name"), L"s2");
}

TEST_F(LoginProfilesTest, LoadWithoutLoginDialogKeepsServers)
{
    Store(Profiles(L"\\0001"), L"Name", L"P");
    Store(Profiles(L"\\0001\\servers\\0001"), L"Name", L"anything");
    Store(Profiles(L"\\0001\\deploy agents\\0001"), L"IP Address", L"10.0.0.1");
    COptionsLoginProfiles profiles(HKEY_CURRENT_USER);
    EXPECT_TRUE(profiles.Load());
    CNameSet servers;
    CNameSet agents;
    ASSERT_TRUE(profiles.GetProfile(L"P", servers, agents));
    EXPECT_EQ(servers, (CNameSet{L"anything"}));
    EXPECT_TRUE(agents.empty());
    EXPECT_FALSE(KeyExists(Profiles(L"\\0001\\deploy agents\\0001")));
}

TEST_F(LoginProfilesTest, ServersOfProfileFollowAutoLoginOrder)
{
    InstallServers({L"zeta", L"alpha", L"mid"});
    COptionsLoginProfiles profiles(HKEY_CURRENT_USER);
    profiles.AddProfile(L"P", {L"alpha", L"zeta", L"gone"}, {});
    std::vector<std::unique_ptr<CRowServerCheckable>> rows;
    ASSERT_TRUE(profiles.GetServersOfProfile(L"P", rows, true));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->GetServer(), L"zeta");
    EXPECT_EQ(rows[1]->GetServer(), L"alpha");
    EXPECT_TRUE(rows[0]->IsChecked());
    EXPECT_EQ(rows[0]->GetColumn<unsigned char>(CRowServer::eColServerId), 0);
    EXPECT_EQ(rows[0]->GetColumn<std::wstring>(CRowServer::eColPassword), L"@@ab");
    EXPECT_EQ(rows[0]->GetColumn<unsigned short>(CRowServer::eColUserId), 5);
    EXPECT_TRUE(rows[0]->GetColumn<bool>(CRowServer::eColAsSysAdmin));
    EXPECT_EQ(rows[0]->GetVersion(), DBVERSION(2, 0, 0, 0, false));

    EXPECT_FALSE(profiles.GetServersOfProfile(L"p", rows, false));
    EXPECT_TRUE(rows.empty());
}

TEST_F(LoginProfilesTest, DeployAgentsOfProfileFollowOptionsOrder)
{
    StoreAgents({L"10.0.0.3", L"10.0.0.1", L"10.0.0.2"});
    COptionsLoginProfiles profiles(HKEY_CURRENT_USER);
    profiles.AddProfile(L"P", {}, {L"10.0.0.1", L"10.0.0.3"});
    std::vector<CVAgent> agents;
    ASSERT_TRUE(profiles.GetDeployAgentsOfProfile(L"P", agents));
    ASSERT_EQ(agents.size(), 2u);
    EXPECT_EQ(agents[0].m_strIPAddress, L"10.0.0.3");
    EXPECT_EQ(agents[0].m_usUDPPort, 2000);
    EXPECT_EQ(agents[1].m_strIPAddress, L"10.0.0.1");
    EXPECT_EQ(agents[1].m_uiUDPReceiveTimeout, 300u);
    EXPECT_EQ(agents[1].m_uiTransferBufferSize, 4u);
    EXPECT_FALSE(profiles.GetDeployAgentsOfProfile(L"Q", agents));
    EXPECT_TRUE(agents.empty());
}

TEST_F(LoginProfilesTest, LastUsedProfileName)
{
    std::wstring name = L"x";
    COptionsLoginProfiles::GetLastUsedProfileName(name);
    EXPECT_EQ(name, L"");
    EXPECT_TRUE(COptionsLoginProfiles::SetLastUsedProfileName(L"Studio"));
    EXPECT_EQ(ReadStored(KeyPath(L"\\settings\\general\\login\\profiles"), L"LRU-LoginProfileName"), L"Studio");
    COptionsLoginProfiles::GetLastUsedProfileName(name);
    EXPECT_EQ(name, L"Studio");
}

TEST(LoginProfilesEditTest, EditingOperations)
{
    COptionsLoginProfiles profiles(HKEY_CURRENT_USER);
    EXPECT_TRUE(profiles.AddProfile(L"A", {L"s1"}, {L"ip1"}));
    EXPECT_FALSE(profiles.AddProfile(L"A", {}, {}));
    EXPECT_TRUE(profiles.AddProfile(L"B", {L"s1", L"s2"}, {}));

    struct SCase
    {
        const char* what;
        std::function<bool()> op;
        bool expected;
    };
    const std::vector<SCase> cases = {
        {"rename to itself", [&] { return profiles.RenameProfile(L"A", L"A"); }, true},
        {"rename missing", [&] { return profiles.RenameProfile(L"Z", L"Y"); }, false},
        {"rename onto existing", [&] { return profiles.RenameProfile(L"A", L"B"); }, false},
        {"add server twice", [&] { return profiles.AddServerToProfile(L"A", L"s1"); }, false},
        {"add server", [&] { return profiles.AddServerToProfile(L"A", L"S1"); }, true},
        {"add server to missing", [&] { return profiles.AddServerToProfile(L"a", L"s9"); }, false},
        {"remove absent server", [&] { return profiles.RemoveServerFromProfile(L"A", L"s9"); }, false},
        {"remove server", [&] { return profiles.RemoveServerFromProfile(L"A", L"S1"); }, true},
        {"add agent", [&] { return profiles.AddDeployAgentToProfile(L"B", L"ip2"); }, true},
        {"remove agent of missing", [&] { return profiles.RemoveDeployAgentFromProfile(L"C", L"ip2"); }, false},
        {"rename", [&] { return profiles.RenameProfile(L"A", L"C"); }, true},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.op(), c.expected) << c.what;

    CNameSet servers;
    CNameSet agents;
    ASSERT_TRUE(profiles.GetProfile(L"C", servers, agents));
    EXPECT_EQ(servers, (CNameSet{L"s1"}));
    EXPECT_FALSE(profiles.GetProfile(L"A", servers, agents));

    CNameSet touched;
    EXPECT_TRUE(profiles.RemoveServer(L"s1", &touched));
    EXPECT_EQ(touched, (CNameSet{L"B", L"C"}));
    EXPECT_FALSE(profiles.RemoveServer(L"s1"));
    touched.clear();
    EXPECT_TRUE(profiles.RemoveDeployAgent(L"ip2", &touched));
    EXPECT_EQ(touched, (CNameSet{L"B"}));

    COptionsLoginProfiles copy(HKEY_CURRENT_USER);
    EXPECT_TRUE(copy != profiles);
    copy = profiles;
    EXPECT_FALSE(copy != profiles);
    EXPECT_TRUE(profiles.RemoveProfile(L"B"));
    EXPECT_FALSE(profiles.RemoveProfile(L"B"));
    EXPECT_TRUE(copy != profiles);
}

} // namespace

TEST_F(LoginProfilesTest, TheCurrentSetResolvesAgentsAgainstTheCurrentDeployAgentSet)
{
    InstallServers({L"s1"});
    StoreAgents({L"10.0.0.1", L"10.0.0.2"});
    {
        COptionsLoginProfiles profiles(HKEY_CURRENT_USER);
        COptionsLoginProfiles previous(HKEY_CURRENT_USER);
        ASSERT_TRUE(profiles.AddProfile(L"Studio", {L"s1"}, {L"10.0.0.1", L"10.0.0.2"}));
        ASSERT_TRUE(profiles.Write(&previous));
    }
    // The agent leaves the current deploy-agent set before the profiles are first loaded.
    CKezDbManagerOptions& options = *CKezDbManagerOptions::Instance();
    COptionsAgentsDeploy agents(*options.GetOptionsAgentsDeploy());
    ASSERT_EQ(agents.m_vecAgents.size(), 2u);
    agents.m_vecAgents.pop_back();
    options.SetOptionsAgentsDeploy(agents);

    const COptionsLoginProfiles* current = options.GetOptionsLoginProfiles();
    std::vector<CVAgent> resolved;
    ASSERT_TRUE(current->GetDeployAgentsOfProfile(L"Studio", resolved));
    ASSERT_EQ(resolved.size(), 1u);
    EXPECT_EQ(resolved.front().m_strIPAddress, L"10.0.0.1");
    EXPECT_EQ(options.GetOptionsLoginProfiles(), current);
}
