/*
 * Checks how naming services are gathered from the folders under a root and from configured names,
 * how a name server lists the servers at one port, and how a triplet resolves its host. The naming
 * tests work on real folders: SetUp points KEZ_NAMING_ROOT at a fresh one, servers are created
 * through ServerConnector, and the queries then read what lies there. The root variable, the
 * connector's settings and the configured names belong to the whole process, so TearDown resets
 * them. The triplet tests touch no folders; they swap the process's name resolver for a fixed
 * table and put the old one back afterwards.
 */
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezdbi/KezQZI_Triplet.h"
#include "base/platform/kezdbi/VDBNameServer.h"
#include "base/platform/kezdbi/VDBNamingServicesUtility.h"
#include "base/platform/win/NameResolution.h"
#include "base/platform/win/NameResolutionTable.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using kez::engine::EngineError;
using kez::engine::EngineSettings;
using kez::engine::ServerConnector;
using Names = std::vector<std::string>;

namespace {

using kez::test::kAdminPassword;
using kez::test::kPort;

// Each case gets a naming root of its own.
class NamingServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* previous = std::getenv("KEZ_NAMING_ROOT");
        // Copied into a string because the setenv below may invalidate the pointer. The null of an
        // unset variable becomes empty text, as a std::string must not be built from null.
        m_previousRoot = previous ? previous : "";
        m_root = kez::test::TestEnvironment::MakeTempDir("naming");
        ::setenv("KEZ_NAMING_ROOT", m_root.c_str(), 1);
        EngineSettings settings;
        settings.passwordIterations = 1000;
        ServerConnector::SetSettings(settings);
    }
    void TearDown() override
    {
        ::setenv("KEZ_NAMING_ROOT", m_previousRoot.c_str(), 1);
        // Puts back default settings, not a saved copy of the earlier ones.
        ServerConnector::SetSettings(EngineSettings{});
        // Some tests install functions that refer to their own locals. Clearing here also covers a
        // test that ended early.
        CVDBNamingServicesUtility::SetConfiguredNamingServices({});
    }

    // A failed ASSERT leaves only this helper, so the calling test goes on without the server.
    void CreateServer(const std::string& namingService, const std::string& name, std::uint16_t port)
    {
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(ServerConnector::CreateServer({namingService, name, port, kAdminPassword}, error))
            << error.GetText();
    }

    // Two naming services with servers, and folders that are no naming service or server.
    void CreateDirectory()
    {
        CreateServer("LOCALHOST", "Demo", kPort);
        CreateServer("127.0.0.1", "Alpha", kPort);
        CreateServer("localhost", "Other", 19400);
        CreateServer("buildhost", "Build", kPort);
        // None of the entries from here on may show up in a listing: a folder whose subfolder
        // holds no server, hidden folders, a server folder without a database, one with an
        // unreadable database, a plain file and a link to a real naming service.
        std::filesystem::create_directories(m_root / "stray" / "Lost");
        std::filesystem::create_directories(m_root / ".hidden");
        std::filesystem::create_directories(m_root / "LOCALHOST" / "NoDatabase");
        std::filesystem::create_directories(m_root / "LOCALHOST" / ".Demo.new-abc123");
        std::filesystem::create_directories(m_root / "LOCALHOST" / "Garbage");
        std::ofstream(m_root / "LOCALHOST" / "Garbage" / "server.kzqdb") << "not a database";
        std::ofstream(m_root / "README") << "a file";
        std::filesystem::create_directory_symlink(m_root / "BUILDHOST", m_root / "LINKED");
    }

    std::filesystem::path m_root;
    std::string m_previousRoot;
};

TEST_F(NamingServicesTest, ServiceLocationAppendsTheNamingServicesNotYetListed)
{
    CreateDirectory();
    struct Case
    {
        Names before;
        Names after;
    };
    const std::vector<Case> cases = {
        {{}, {"LOCALHOST", "BUILDHOST"}},
        {{"localhost"}, {"localhost", "BUILDHOST"}},
        {{"127.0.0.1", "FAR"}, {"127.0.0.1", "FAR", "BUILDHOST"}},
        {{"buildhost"}, {"buildhost", "LOCALHOST"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.before));
        Names names = c.before;
        const kezsd::SResult result = CVDBNamingServicesUtility::GetNamingServicesOSLP(names, false);
        EXPECT_TRUE(result.IsOk());
        EXPECT_FALSE(result.IsNotOk());
        EXPECT_EQ(names, c.after);

        // A second query finds nothing new.
        EXPECT_TRUE(CVDBNamingServicesUtility::GetNamingServicesOSLP(names, false).IsOk());
        EXPECT_EQ(names, c.after);
    }
}

// The settings' naming services follow the root's, each once.
TEST_F(NamingServicesTest, ServiceLocationAppendsTheConfiguredNamingServices)
{
    CreateDirectory();
    struct Case
    {
        const char* name;
        Names configured;
        Names before;
        Names after;
    };
    const std::vector<Case> cases = {
        {"none", {}, {}, {"LOCALHOST", "BUILDHOST"}},
        {"new ones in their order", {"FAR", "NEAR"}, {}, {"LOCALHOST", "BUILDHOST", "FAR", "NEAR"}},
        {"the root's and repeated ones once",
         {"BUILDHOST", "127.0.0.1", "FAR", "far", "localhost"},
         {},
         {"LOCALHOST", "BUILDHOST", "FAR"}},
        {"listed before", {"FAR", "NEAR"}, {"near"}, {"near", "LOCALHOST", "BUILDHOST", "FAR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        CVDBNamingServicesUtility::SetConfiguredNamingServices([&] {
            ++asked;
            return c.configured;
        });
        Names names = c.before;
        EXPECT_TRUE(CVDBNamingServicesUtility::GetNamingServicesOSLP(names, false).IsOk());
        EXPECT_EQ(names, c.after);
        // The function is asked exactly once per query, even when it returns nothing.
        EXPECT_EQ(asked, 1);
    }
    // Removes the last function, which refers to variables of the finished loop, and shows that
    // the list falls back to the root's naming services.
    CVDBNamingServicesUtility::SetConfiguredNamingServices({});
    Names names;
    EXPECT_TRUE(CVDBNamingServicesUtility::GetNamingServicesOSLP(names, false).IsOk());
    EXPECT_EQ(names, (Names{"LOCALHOST", "BUILDHOST"}));
}

TEST_F(NamingServicesTest, NameServerListsTheServersAtItsPort)
{
    CreateDirectory();
    struct Case
    {
        std::string namingService;
        std::uint16_t port;
        bool queried;
        Names servers;
        int error;
    };
    // Only the local names are looked up in the folders. Port 0 at LOCALHOST is a successful query
    // without servers, unlike an unreachable host, which fails with an error code. BUILDHOST is
    // refused although its folder holds a server.
    const std::vector<Case> cases = {
        {"LOCALHOST", kPort, true, {"Alpha", "Demo"}, 0},
        {"127.0.0.1", kPort, true, {"Alpha", "Demo"}, 0},
        {"localhost", 19400, true, {"Other"}, 0},
        // Any other host is a naming service on the network, whatever folders lie here.
        {"buildhost", kPort, false, {}, EngineError::errNamingServiceUnreachable},
        {"BUILDHOST", 19400, false, {}, EngineError::errNamingServiceUnreachable},
        {"LOCALHOST", 0, true, {}, 0},
        {"NOWHERE", kPort, false, {}, EngineError::errNamingServiceUnreachable},
        {"stray", kPort, false, {}, EngineError::errNamingServiceUnreachable},
        {"LINKED", kPort, false, {}, EngineError::errNamingServiceUnreachable},
        {"../LOCALHOST", kPort, false, {}, EngineError::errNamingServiceUnreachable},
        {"", kPort, false, {}, EngineError::errNamingServiceUnreachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.namingService + ":" + std::to_string(c.port));
        // The last argument makes the constructor query at once, so the error and the servers can
        // be checked before any call to Query.
        CVDBNameServer nameServer(c.namingService, c.port, true);
        EXPECT_EQ(nameServer.Port(), c.port);
        EXPECT_EQ(nameServer.GetLastError().GetCode(), c.error);
        Names listed;
        // The index operator returns null past the last server, which ends the loop. The checks
        // below cover both edges, -1 and the count itself.
        for (int i = 0; nameServer[i] != nullptr; ++i) {
            EXPECT_EQ(nameServer[i]->Port(), c.port);
            listed.push_back(nameServer[i]->Name());
        }
        EXPECT_EQ(listed, c.servers);
        EXPECT_EQ(nameServer.GetNumServer(), static_cast<int>(c.servers.size()));
        EXPECT_EQ(nameServer[-1], nullptr);
        EXPECT_EQ(nameServer[nameServer.GetNumServer()], nullptr);
        EXPECT_EQ(nameServer.Query(), c.queried);
        // A repeated query replaces the list; if it appended, the count would double.
        EXPECT_EQ(nameServer.GetNumServer(), static_cast<int>(c.servers.size()));
    }
}

TEST_F(NamingServicesTest, NameServerQueriesOnlyWhenAsked)
{
    CreateServer("LOCALHOST", "Demo", kPort);
    CVDBNameServer nameServer("LOCALHOST", kPort, false);
    EXPECT_EQ(nameServer.GetNumServer(), 0);
    EXPECT_EQ(nameServer[0], nullptr);

    EXPECT_TRUE(nameServer.Query());
    // Stops the test on a wrong count, since the next line would otherwise dereference null.
    ASSERT_EQ(nameServer.GetNumServer(), 1);
    EXPECT_EQ(nameServer[0]->Name(), "Demo");

    // A server made meanwhile shows at the next query.
    CreateServer("LOCALHOST", "Later", kPort);
    // The list is a snapshot of the last query, so the new server is not counted until Query runs
    // again.
    EXPECT_EQ(nameServer.GetNumServer(), 1);
    EXPECT_TRUE(nameServer.Query());
    EXPECT_EQ(nameServer.GetNumServer(), 2);
}

TEST_F(NamingServicesTest, EmptyOrMissingRootHoldsNoNamingService)
{
    struct Case
    {
        const char* name;
        bool removeRoot;
    };
    // A missing root is treated like an empty one: no failure, and the given names stay as they
    // were.
    for (const Case& c : {Case{"empty", false}, Case{"missing", true}}) {
        SCOPED_TRACE(c.name);
        if (c.removeRoot)
            std::filesystem::remove_all(m_root);
        Names names = {"KEPT"};
        EXPECT_TRUE(CVDBNamingServicesUtility::GetNamingServicesOSLP(names, false).IsOk());
        EXPECT_EQ(names, Names{"KEPT"});

        // Without a LOCALHOST folder even the local naming service is unreachable, whereas an
        // existing one with no server at the port gives no error.
        CVDBNameServer nameServer("LOCALHOST", kPort, true);
        EXPECT_EQ(nameServer.GetNumServer(), 0);
        EXPECT_EQ(nameServer.GetLastError().GetCode(), EngineError::errNamingServiceUnreachable);
    }
}

TEST_F(NamingServicesTest, UnreadableRootIsReportedAsAFailure)
{
    // A root that is no folder cannot be listed, whoever runs the test.
    std::filesystem::remove_all(m_root);
    std::ofstream(m_root) << "no folder";

    // The configured naming services are still listed.
    CVDBNamingServicesUtility::SetConfiguredNamingServices([] { return Names{"FAR", "kept"}; });
    Names names = {"KEPT"};
    const kezsd::SResult result = CVDBNamingServicesUtility::GetNamingServicesOSLP(names, false);
    CVDBNamingServicesUtility::SetConfiguredNamingServices({});
    EXPECT_TRUE(result.IsNotOk());
    EXPECT_NE(result.ToString().find("naming"), std::string::npos) << result.ToString();
    // The failure to read the root does not stop the configured names from being added: FAR is
    // appended, while "kept" matches KEPT regardless of case.
    EXPECT_EQ(names, (Names{"KEPT", "FAR"}));
}

class TripletTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_table = std::make_shared<kez::win::NameResolutionTable>(std::vector<kez::win::NameResolutionTable::SHost>{
            {"localhost", {"127.0.0.1", "::1"}, {}},
            {"srv1.example.test", {"10.0.0.1"}, {"srv1"}},
            {"real.example.test", {"10.0.0.9"}, {}},
            {"alias.example.test", {"10.0.0.9", "10.0.0.1"}, {}},
        });
        // Install hands back the resolver that was active, and TearDown reinstalls it. The fixture
        // keeps the table as well, to read its lookup count.
        m_previous = kez::win::NameResolution::Install(m_table);
    }
    void TearDown() override { kez::win::NameResolution::Install(m_previous); }

    std::shared_ptr<kez::win::NameResolutionTable> m_table;
    std::shared_ptr<kez::win::INameResolver> m_previous;
};

TEST_F(TripletTest, ResolvesHostNamesAddressesAndOfficialName)
{
    struct Case
    {
        std::string host;
        std::string official;
        Names names;
        Names addresses;
    };
    const Names local = {"127.0.0.1", "::1"};
    const std::vector<Case> cases = {
        {"srv1", "srv1.example.test", {"srv1.example.test"}, {"10.0.0.1"}},
        {"SRV1.EXAMPLE.TEST", "srv1.example.test", {"srv1.example.test"}, {"10.0.0.1"}},
        {"LOCALHOST", "localhost", {"localhost"}, local},
        {"Localhost", "localhost", {"localhost"}, local},
        {"127.0.0.1", "localhost", {"localhost"}, local},
        {"10.0.0.1", "10.0.0.1", {"srv1.example.test"}, {"10.0.0.1"}},
        {"alias.example.test",
         "alias.example.test",
         {"alias.example.test", "real.example.test", "srv1.example.test"},
         {"10.0.0.9", "10.0.0.1"}},
        {"unknown.example.test", "", {}, {}},
        {"", "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        const KezQZI_Triplet triplet("", c.host, KezQZI_Triplet::kDefaultPort);
        // The host is kept as it was given, in its original case; only the official name takes the
        // table's spelling.
        EXPECT_EQ(triplet.GetHost(), c.host);
        EXPECT_EQ(triplet.GetNSPort(), 19396);
        // A triplet counts as resolved exactly when it has addresses, so the unknown and the empty
        // host leave all results empty.
        EXPECT_EQ(triplet.IsResolved(), !c.addresses.empty());
        EXPECT_EQ(triplet.GetOfficialHostName(), c.official);
        EXPECT_EQ(triplet.GetHostNames(), c.names);
        EXPECT_EQ(triplet.GetHostAddresses(), c.addresses);
    }
}

TEST_F(TripletTest, KeepsServerAndPortAndCopies)
{
    // A triplet made without arguments has port 0, not the default port, and stays unresolved.
    const KezQZI_Triplet none;
    EXPECT_EQ(none.GetNSPort(), 0);
    EXPECT_TRUE(none.GetServerName().empty());
    EXPECT_FALSE(none.IsResolved());

    KezQZI_Triplet partner("Demo", "srv1", 19400);
    // The copy carries the resolved addresses along with the server name and the port.
    const KezQZI_Triplet copy = partner;
    EXPECT_EQ(copy.GetServerName(), "Demo");
    EXPECT_EQ(copy.GetNSPort(), 19400);
    EXPECT_EQ(copy.GetHostAddresses(), Names{"10.0.0.1"});
    // The host is resolved once, when the triplet is made.
    const std::size_t lookups = m_table->GetLookupCount();
    EXPECT_EQ(copy.GetOfficialHostName(), "srv1.example.test");
    EXPECT_EQ(m_table->GetLookupCount(), lookups);
}

} // namespace
