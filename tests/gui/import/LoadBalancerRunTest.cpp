// Whole runs of the load balancer with the stand-in import engines against an embedded
// server: the level order, the results, the objects, stops, engine-count changes and a
// crashed engine.

#include "ImportRunHost.h"
#include "support/LoopbackPorts.h"

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/TextConversion.h"
#include "support/TestServerRoot.h"
#include "support/Vorn2xWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace kez::import::test {

using kez::test::FindFreePortRange;
namespace {

namespace fs = std::filesystem;

// Object type that MakeTargetFolders gives to AddContainer for the "imported" folder.
constexpr std::uint16_t kTypeFolder = 1;

// References three levels deep: images, materials and fonts (0), geometries (1), scenes
// of geometries (2), a scene of scenes (3).
const std::vector<kez::test::SDataFolderEntry> kTree = {
    {"image/i1", {}, 300},
    {"image/i2", {}, 5000},
    {"image/i3", {}, 40},
    {"material/m1", {"image*i1"}, 100},
    {"material/m2", {"image*i2"}, 2000},
    {"material/m3", {}, 10},
    {"font/f1", {}, 700},
    {"font/f2", {}, 70},
    {"geom/g1", {"material*m1", "image*i2"}, 800},
    {"geom/g2", {"material*m2"}, 90},
    {"geom/g3", {"material*m3", "image*i3"}, 3000},
    {"scene/s1", {"geom*g1", "geom*g2"}, 50},
    {"scene/s2", {"geom*g2", "geom*g3", "font*f1"}, 600},
    {"scene/s3", {"geom*g1", "font*f2"}, 20},
    {"scene/top", {"scene*s1", "scene*s2"}, 10},
};

// Levels the run must give to the files of kTree, keyed by file stem. A geometry or scene stands
// one above the highest file it refers to: s3 refers to g1 (1) and f2 (0) and gets 2, top refers
// to s1 and s2 (both 2) and gets 3. Images, materials and fonts stay at 0 even where they refer to
// something, as m1 does to i1. A change to kTree needs the matching change here.
std::map<std::string, int> ExpectedLevels()
{
    return {{"i1", 0}, {"i2", 0}, {"i3", 0}, {"m1", 0}, {"m2", 0}, {"m3", 0}, {"f1", 0}, {"f2", 0},
            {"g1", 1}, {"g2", 1}, {"g3", 1}, {"s1", 2}, {"s2", 2}, {"s3", 2}, {"top", 3}};
}

// Reduces a path such as ".../geom/g2.vorn" to "g2". The type folder is lost, so names in kTree
// have to be unique across all folders, not just within one.
std::string StemOf(const std::wstring& path)
{
    return fs::path(path).stem().string();
}

// Fixture for whole runs. SetUp provides a logged-in server connection, a data folder built from
// kTree, the list file and a range of ports; a test then calls Prepare, adjusts the balancer or
// sets callbacks on m_host, calls Start and waits. The callbacks and balancer settings have to be
// in place before Start.
class LoadBalancerRun : public ::testing::Test
{
protected:
    // Each step needs the ones before it: the server must exist before the connection opens, and
    // the login comes before the registration. A failed ASSERT leaves SetUp at once and skips the
    // test body, but TearDown still runs, so it must cope with members that were never set.
    void SetUp() override
    {
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer("ImportTarget", failure)) << failure;
        m_server =
            std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                           static_cast<CKezDbI::eReceiveNotification>(0), L"NULL", 15000, true);
        ASSERT_TRUE(m_server->OpenServerAny(L"ImportTarget", L"localhost", kez::test::kPort));
        ASSERT_TRUE(m_server->DoLogin(L"Administrator", kez::utils::FromUtf8(kez::test::kAdminPassword)));
        // The balancer is given this id and not the server object, so the registration has to last
        // until the host is gone.
        m_serverId = CKezDbServers::Instance()->RegisterServer(m_server.get());
        ASSERT_NE(m_serverId, 0);

        m_folder = kez::test::TestEnvironment::MakeTempDir("importrun");
        m_files = kez::test::MakeDataFolder(m_folder / "data", kTree);
        ASSERT_EQ(m_files.size(), kTree.size());
        // The descriptor goes to the balancer in Prepare, while TearDown closes it. O_CLOEXEC
        // keeps it from staying open in a program started through exec.
        m_list = ::open((m_folder / "FilesToImport.bak").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(m_list, 0);
        // One port more than the highest number of import engines: the analysis engine uses the
        // base port itself, and import engines use the ports from base + 1 upwards.
        m_base = FindFreePortRange(g_uiMaxImportEngines + 1);
        ASSERT_NE(m_base, 0);
        ASSERT_TRUE(MakeTargetFolders());
    }
    // The fault variable belongs to the whole process, so it is removed here before the next test
    // can start engines with it. The checks on m_list and m_server cover a SetUp that ended early.
    void TearDown() override
    {
        ::unsetenv("QZPEER_IMPORT_FAULTS");
        if (m_list >= 0)
            ::close(m_list);
        // The host goes before the server is unregistered, because its balancer works with that
        // server's id.
        m_host.reset();
        // Unregistering takes the display name from the server object, so it has to come before
        // the object is destroyed.
        if (m_server)
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(m_server.get()));
        m_server.reset();
    }

    // A balancer with the run's settings and every file of the data folder to analyse.
    CLoadBalanceImportThread* Prepare(unsigned engines)
    {
        // A new host for each call; one from an earlier call is destroyed here.
        m_host = std::make_unique<CImportRunHost>();
        CLoadBalanceImportThread* balancer = m_host->MakeBalancer();
        if (!balancer)
            return nullptr;
        balancer->m_uiNumberOfImportThreads = engines;
        balancer->m_usBasePort = m_base;
        balancer->m_usServerId = m_serverId;
        // Has to match the folder made by MakeTargetFolders and the paths the tests give to
        // ObjectExists.
        balancer->m_strTargetFolder = L"/data/imported";
        balancer->m_strFontRefTransLog = (m_folder / "FontRefTrans.log").wstring();
        balancer->m_strEnginePath = kez::utils::FromUtf8(KEZ_TEST_IMPORT_ENGINE);
        balancer->m_strLogFolder = m_folder.wstring();
        balancer->m_iFileFilesToImport = m_list;
        balancer->m_uiTimeoutSeconds = 60;
        // Files are grouped first because AddToListOfFilesToAnalyze takes a list of a single type.
        std::map<EImportFileType, std::list<FileInfo>> byType;
        for (const fs::path& file : m_files) {
            // The type comes from the parent folder's name: "data/geom/g2.vorn" becomes a
            // geometry. A name not tested for here counts as a scene, so a new type folder in
            // kTree needs its own branch, here and in the resumed run's test.
            const std::string folder = file.parent_path().filename().string();
            const EImportFileType type = folder == "image"      ? eImportFileTypeImage
                                         : folder == "material" ? eImportFileTypeMaterial
                                         : folder == "font"     ? eImportFileTypeFont
                                         : folder == "geom"     ? eImportFileTypeGeometry
                                                                : eImportFileTypeScene;
            byType[type].push_back({file.wstring(), static_cast<std::uint32_t>(fs::file_size(file))});
        }
        for (const auto& [type, files] : byType) {
            std::list<FileInfo> refused;
            // An EXPECT because ASSERT macros can't be used in a function that returns a value.
            EXPECT_TRUE(balancer->AddToListOfFilesToAnalyze(files, type, &refused));
        }
        return balancer;
    }

    // Opens the list by its path, so reading it doesn't move the file offset of m_list. Meant for
    // use after the run has exited, when the marks are final.
    std::string ListFile() const
    {
        std::ifstream in(m_folder / "FilesToImport.bak", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // Every file of the tree imported once with the result, at its level, no level begun
    // before the one below it had ended.
    void ExpectEveryFileOnceInLevelOrder(const std::map<std::string, std::int32_t>& results = {}) const
    {
        // The results argument names just the files whose result differs from 0. The ASSERT below
        // leaves this helper but not the calling test, which goes on with its next check.
        const std::map<std::string, int> levels = ExpectedLevels();
        std::map<std::string, int> seen;
        for (const CImportRunHost::SImported& import : m_host->imported) {
            const std::string stem = StemOf(import.file);
            ++seen[stem];
            ASSERT_TRUE(levels.contains(stem)) << stem;
            EXPECT_EQ(import.level, levels.at(stem)) << stem;
            const auto expected = results.find(stem);
            EXPECT_EQ(import.result, expected == results.end() ? 0 : expected->second) << stem;
            // Every import of a lower level is among those that had ended when this one began.
            std::size_t lower = 0;
            // The imported list is in the order in which imports ended, so its first endedBefore
            // entries are those that had ended when this one began. For a geometry there are 8
            // files at level 0: if 9 imports had ended, one of them g1, the loop counts 8 and
            // skips g1 as it is of the same level. For top all 14 others must be counted.
            for (std::size_t i = 0; i < import.endedBefore; ++i)
                lower += m_host->imported[i].level < import.level ? 1 : 0;
            std::size_t lowerInAll = 0;
            for (const auto& [name, level] : levels)
                lowerInAll += level < import.level ? 1 : 0;
            EXPECT_EQ(lower, lowerInAll) << stem << " began before its lower levels had ended";
        }
        // With unknown stems ruled out above, equal sizes mean that no file is missing; the counts
        // below then rule out a second import.
        EXPECT_EQ(seen.size(), levels.size());
        for (const auto& [stem, count] : seen)
            EXPECT_EQ(count, 1) << stem;
    }

    // Runs fn with the administrator's session on the target server; false when none opens.
    static bool AsAdministrator(
        const std::function<bool(kez::engine::IServerEngine&, kez::engine::SessionId, CVDBConstants::DBERROR&)>& fn)
    {
        std::shared_ptr<kez::engine::IServerEngine> engine;
        CVDBConstants::DBERROR error;
        // A connection of its own, apart from m_server, so the checks don't depend on the session
        // the balancer's run uses.
        if (!kez::engine::ServerConnector::Connect("LOCALHOST", "ImportTarget", kez::test::kPort, engine, error))
            return false;
        kez::engine::SessionOpenRequest request;
        request.appName = "import check";
        kez::engine::SessionId session = 0;
        kez::engine::UserRecord user;
        // The chain stops at its first failure, so fn runs just when the session is open and
        // logged in.
        const bool done = engine->OpenSession(request, session, error) &&
                          engine->Login(session, "Administrator", kez::test::kAdminPassword, user, error) &&
                          fn(*engine, session, error);
        // A session id of 0 means none was opened. An opened one is closed even when the login or
        // fn failed.
        if (session)
            engine->CloseSession(session, true);
        return done;
    }
    // The result is false for a missing path and also when the connection, the login or the lookup
    // fails. A test that expects false should therefore also expect true for some other path.
    static bool ObjectExists(const std::string& path)
    {
        bool found = false;
        // The operands of && are evaluated from left to right, so found is read after the lambda
        // has set it.
        return AsAdministrator([&](kez::engine::IServerEngine& engine, kez::engine::SessionId session,
                                   CVDBConstants::DBERROR& error) {
                   CUUID uuid;
                   return engine.ResolvePath(session, path, -1, uuid, found, error);
               }) &&
               found;
    }
    // The target folder; its type folders are made by the engines, several at once.
    static bool MakeTargetFolders()
    {
        return AsAdministrator(
            [](kez::engine::IServerEngine& engine, kez::engine::SessionId session, CVDBConstants::DBERROR& error) {
                CUUID data;
                CUUID imported;
                bool found = false;
                // A successful call with found still false means there is no "/data"; the chain
                // then ends before AddContainer could use the unset id.
                return engine.ResolvePath(session, "/data", 3, data, found, error) && found &&
                       engine.AddContainer(session, data, "imported", kTypeFolder, imported, error);
            });
    }

    // Declared first, so it is there before SetUp creates the server and is destroyed after the
    // host and the server connection.
    kez::test::TestServerRoot m_root{"importrun"};
    std::unique_ptr<CKezDbServer> m_server;
    std::uint16_t m_serverId = 0;
    fs::path m_folder;
    std::vector<fs::path> m_files;
    // -1 means no file is open, which TearDown tests before closing.
    int m_list = -1;
    std::uint16_t m_base = 0;
    std::unique_ptr<CImportRunHost> m_host;
};

TEST_F(LoadBalancerRun, ImportsEveryFileOnceLevelByLevel)
{
    ASSERT_NE(Prepare(2), nullptr);
    m_host->Start();
    ASSERT_TRUE(m_host->WaitForExit());
    EXPECT_FALSE(m_host->startupFailed);
    EXPECT_TRUE(m_host->analyzeDone);
    EXPECT_TRUE(m_host->importDone);
    // A run that ends by itself exits with 16, whereas a stopped run exits with the code passed to
    // Stop, such as 12.
    EXPECT_EQ(m_host->exitCode, 16u);
    EXPECT_EQ(m_host->busy, 0u);
    ExpectEveryFileOnceInLevelOrder();
    // Each file analysed once; the engine analysed the geometries and scenes.
    EXPECT_EQ(m_host->analysed.size(), kTree.size());
    for (const CImportRunHost::SAnalysed& analysis : m_host->analysed)
        EXPECT_EQ(analysis.result, 0) << StemOf(analysis.file);

    // Each file's line once, every one marked as imported.
    const std::string list = ListFile();
    std::size_t lines = 0;
    // Each record ends in "|*" and a line break when its file is imported, so the two characters
    // before the break are its mark. The search resumes at + 2, just past the break, to count each
    // record once.
    for (std::size_t at = list.find("\r\n"); at != std::string::npos; at = list.find("\r\n", at + 2)) {
        ++lines;
        EXPECT_EQ(list.substr(at - 2, 2), "|*");
    }
    EXPECT_EQ(lines, kTree.size());
    // One object from each of the five type folders, which the engines had to create themselves.
    for (const char* object : {"/data/imported/scene/top", "/data/imported/geom/g3", "/data/imported/image/i2",
                               "/data/imported/font/f1", "/data/imported/material/m1"})
        EXPECT_TRUE(ObjectExists(object)) << object;
}

// The engine importing g2 crashes. That file alone gets g_iResultEngineGone, while s1 and s2,
// which refer to it, still import with result 0, and so does top above them.
TEST_F(LoadBalancerRun, ACrashedEngineIsRestartedAndItsFileReported)
{
    ::setenv("QZPEER_IMPORT_FAULTS", "IMPORT=crash:1~geom/g2", 1);
    ASSERT_NE(Prepare(2), nullptr);
    m_host->Start();
    ASSERT_TRUE(m_host->WaitForExit());
    ExpectEveryFileOnceInLevelOrder({{"g2", g_iResultEngineGone}});
    EXPECT_FALSE(ObjectExists("/data/imported/geom/g2"));
    // Also shows that the lookup itself works, which the false result for g2 alone would not.
    EXPECT_TRUE(ObjectExists("/data/imported/scene/top"));
    // The crashed file keeps its "." for a resumed run.
    const std::string list = ListFile();
    // The bar after the name ties the match to the record's end of path; from there the next line
    // break is found and the two characters before it are compared.
    const std::size_t line = list.find("geom/g2.vorn|");
    ASSERT_NE(line, std::string::npos);
    EXPECT_EQ(list.substr(list.find("\r\n", line) - 2, 2), "|.");
}

// One way of stopping a run: with waitForEngines the busy engines finish their files, without it
// the run ends while they are still working.
struct SStopCase
{
    const char* name;
    bool waitForEngines;
};

class LoadBalancerStop : public LoadBalancerRun, public ::testing::WithParamInterface<SStopCase>
{
};

// The delay keeps imports going long enough for both engines to be busy together, which is the
// moment the stop is made.
TEST_P(LoadBalancerStop, StopsWhileEnginesAreBusy)
{
    ::setenv("QZPEER_IMPORT_FAULTS", "IMPORT=delay:1500", 1);
    ASSERT_NE(Prepare(2), nullptr);
    std::size_t startedAtStop = 0;
    // With two engines busy can't reach 99, so an onExit that was never called fails the checks
    // below.
    std::size_t busyAtExit = 99;
    m_host->onImportStart = [&](CImportThread*) {
        // Acts once, at the first start that makes both engines busy. The started count already
        // includes these two files, which the expected numbers at the end rely on.
        if (m_host->busy == 2 && startedAtStop == 0) {
            startedAtStop = m_host->started;
            if (!GetParam().waitForEngines)
                CLoadBalanceImportThread::StopWaitingForEnginesOfAll();
            m_host->Stop(12);
        }
    };
    m_host->onExit = [&] { busyAtExit = m_host->busy; };
    m_host->Start();
    ASSERT_TRUE(m_host->WaitForExit());
    EXPECT_EQ(m_host->exitCode, 12u);
    // Zero means the two engines were never busy together and no stop was made. The test has to
    // end here, as startedAtStop - 2 would wrap around below.
    ASSERT_NE(startedAtStop, 0u);
    // No file handed out after the stop.
    EXPECT_EQ(m_host->started, startedAtStop);
    if (GetParam().waitForEngines) {
        // The quit came after the busy files were acknowledged.
        EXPECT_EQ(busyAtExit, 0u);
        EXPECT_EQ(m_host->imported.size(), startedAtStop);
    } else {
        EXPECT_EQ(busyAtExit, 2u);
        // The two busy files never report an end. If the stop came at the second start, 2 - 2
        // gives no imports here, against 2 when the run waits for its engines.
        EXPECT_EQ(m_host->imported.size(), startedAtStop - 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadBalancerStop,
                         ::testing::Values(SStopCase{"WaitingForEngines", true}, SStopCase{"AtOnce", false}),
                         [](const ::testing::TestParamInfo<SStopCase>& info) { return std::string(info.param.name); });

// A change of the engine count during a run: a positive change adds engines, a negative one
// removes them. The restart count is the number of files after which an engine is restarted.
struct SCountCase
{
    const char* name;
    unsigned engines;
    std::int32_t change;
    // An engine on this port above the base refuses to start (0: none).
    unsigned refusedOffset;
    std::uint32_t restartCount;
};

class EngineCountRun : public LoadBalancerRun, public ::testing::WithParamInterface<SCountCase>
{
};

// The change is made once, after the first import has ended, while the delay helps to leave work
// for the new engines. Added and removed engines are then recognised by the ports in the host's
// reports.
TEST_P(EngineCountRun, ChangesTheNumberOfEnginesDuringTheRun)
{
    const SCountCase& c = GetParam();
    std::string faults = "IMPORT=delay:100";
    // The port can't be part of the case table, since m_base is chosen in SetUp.
    if (c.refusedOffset != 0)
        faults += ",refuse@" + std::to_string(m_base + c.refusedOffset);
    ::setenv("QZPEER_IMPORT_FAULTS", faults.c_str(), 1);
    CLoadBalanceImportThread* balancer = Prepare(c.engines);
    ASSERT_NE(balancer, nullptr);
    balancer->m_uiRestartCount = c.restartCount;
    bool changed = false;
    m_host->onImportEnd = [&](CImportThread*, const SFileToImport&) {
        // The flag is set before the call, so later imports that end don't ask for the change
        // again.
        if (!changed) {
            changed = true;
            std::int32_t change = c.change;
            balancer->SetInDecreaseOfImportThreads(change);
        }
    };
    m_host->Start();
    ASSERT_TRUE(m_host->WaitForExit());
    ExpectEveryFileOnceInLevelOrder();

    const SLoadBalancerMessages& m = GetLoadBalancerMessages();
    std::set<std::uint16_t> added;
    std::set<std::uint16_t> removed;
    for (const CImportRunHost::SReport& report : m_host->reports) {
        if (report.message == m.uiDisplayKezEngineIncreaseSuccessful)
            added.insert(report.port);
        if (report.message == m.uiDisplayKezEngineDecreaseSuccessful)
            removed.insert(report.port);
    }
    EXPECT_EQ(CountReports(*m_host, m.uiDisplayKezEngineDecreaseForced), 0u);
    // A failed added engine is reported once, as a failed increase.
    EXPECT_EQ(CountReports(*m_host, m.uiDisplayKezEngineStartUnsuccessful), 0u);
    std::set<std::uint16_t> expected;
    // From 2 engines with change 2 this gives base + 3 and base + 4; when offset 4 is refused,
    // base + 3 alone remains. A negative change skips the loop and leaves the set empty.
    for (std::int32_t i = 1; i <= c.change; ++i)
        if (static_cast<unsigned>(c.engines + i) != c.refusedOffset)
            expected.insert(static_cast<std::uint16_t>(m_base + c.engines + i));
    if (c.refusedOffset == 0) {
        EXPECT_EQ(CountReports(*m_host, m.uiDisplayKezEngineIncreaseUnsuccessful), 0u);
    } else {
        // The failed engine's change stays pending: every later pass tries again on its port.
        EXPECT_GE(CountReports(*m_host, m.uiDisplayKezEngineIncreaseUnsuccessful), 1u);
        for (const CImportRunHost::SReport& report : m_host->reports) {
            if (report.message == m.uiDisplayKezEngineIncreaseUnsuccessful) {
                EXPECT_EQ(report.port, m_base + c.refusedOffset);
            }
        }
    }
    if (c.change > 0) {
        // The lowest free ports above the running engines'.
        EXPECT_EQ(added, expected);
        EXPECT_TRUE(removed.empty());
        std::set<std::uint16_t> used;
        for (const CImportRunHost::SImported& import : m_host->imported)
            used.insert(import.port);
        // It isn't enough that a new engine reported its start: it must also have imported a file.
        for (std::uint16_t port : expected)
            EXPECT_TRUE(used.contains(port)) << port;
    } else {
        EXPECT_TRUE(added.empty());
        // The set holds distinct ports, so a change of -2 needs two different engines to have
        // left.
        EXPECT_EQ(removed.size(), static_cast<std::size_t>(-c.change));
        // After the removals only the others import.
        const std::size_t last = m_host->imported.size();
        std::set<std::uint16_t> late;
        // With 15 imports these are entries 12 to 14: two scenes and top, if the level order held.
        // By then the removed engines must have no part in the work. Fewer than 3 imports would
        // make last - 3 wrap around.
        for (std::size_t i = last - 3; i < last; ++i)
            late.insert(m_host->imported[i].port);
        for (std::uint16_t port : removed)
            EXPECT_FALSE(late.contains(port)) << port;
    }
}

// The largest 32-bit restart count can't be reached with 15 files, so no restart mixes with the
// two increases. The decrease uses 1, so that each engine is due for a restart whenever it
// finishes a file.
INSTANTIATE_TEST_SUITE_P(Cases, EngineCountRun,
                         ::testing::Values(SCountCase{"TwoToFour", 2, 2, 0, 4294967295u},
                                           SCountCase{"TwoToFourWhereOneFails", 2, 2, 4, 4294967295u},
                                           // Threads marked for a restart after each file leave instead.
                                           SCountCase{"FourToTwoWithRestarts", 4, -2, 0, 1}),
                         [](const ::testing::TestParamInfo<SCountCase>& info) { return std::string(info.param.name); });

// With 15 files on two engines one of them gets at least 8, so a count of 2 makes it restart
// several times. No file may be lost or imported twice over these restarts, and no engine may fail
// to start.
TEST_F(LoadBalancerRun, RestartsEachEngineAfterItsRestartCount)
{
    CLoadBalanceImportThread* balancer = Prepare(2);
    ASSERT_NE(balancer, nullptr);
    balancer->m_uiRestartCount = 2;
    m_host->Start();
    ASSERT_TRUE(m_host->WaitForExit());
    ExpectEveryFileOnceInLevelOrder();
    EXPECT_EQ(CountReports(*m_host, GetLoadBalancerMessages().uiDisplayKezEngineStartUnsuccessful), 0u);
}

TEST_F(LoadBalancerRun, AResumedRunWithNothingToAnalyseImportsAtOnce)
{
    CLoadBalanceImportThread* balancer = Prepare(2);
    ASSERT_NE(balancer, nullptr);
    // Only the files a resume list holds, without anything to analyse.
    balancer->m_vecFilesToAnalyze.clear();
    // Prepare has queued the whole tree for analysis, so the file manager is emptied along with
    // the list to leave nothing to analyse.
    balancer->m_FileManagerOfFilesToAnalyze.Clear();
    std::map<std::string, int> levels = ExpectedLevels();
    for (const fs::path& file : m_files) {
        SFileToImport queued;
        queued.strFile = file.wstring();
        queued.uiSize = static_cast<std::uint32_t>(fs::file_size(file));
        const std::string folder = file.parent_path().filename().string();
        queued.eType = folder == "image"      ? eImportFileTypeImage
                       : folder == "material" ? eImportFileTypeMaterial
                       : folder == "font"     ? eImportFileTypeFont
                       : folder == "geom"     ? eImportFileTypeGeometry
                                              : eImportFileTypeScene;
        // The level is normally a result of the analysis; as none takes place here, it has to be
        // set by hand for the imports to be ordered.
        queued.ucLevel = static_cast<std::uint8_t>(levels.at(file.stem().string()));
        ASSERT_TRUE(balancer->AddToListOfFilesToImport(queued, false));
    }
    m_host->Start();
    ASSERT_TRUE(m_host->WaitForExit());
    // The end of the analysis is reported even though there was nothing to analyse.
    EXPECT_TRUE(m_host->analyzeDone);
    EXPECT_TRUE(m_host->analysed.empty());
    ExpectEveryFileOnceInLevelOrder();
}

// The analysis engine's port is the base port, so refusing that one leaves the import engines
// above it able to start.
TEST_F(LoadBalancerRun, AnAnalysisEngineThatCannotStartLeavesItsFilesNotAnalysed)
{
    ::setenv("QZPEER_IMPORT_FAULTS", ("refuse@" + std::to_string(m_base)).c_str(), 1);
    ASSERT_NE(Prepare(2), nullptr);
    m_host->Start();
    ASSERT_TRUE(m_host->WaitForExit());
    // Files that could not be analysed are reported too, so the count still covers the whole tree.
    EXPECT_EQ(m_host->analysed.size(), kTree.size());
    std::set<std::string> imported;
    for (const CImportRunHost::SImported& import : m_host->imported) {
        imported.insert(StemOf(import.file));
        EXPECT_EQ(import.result, 0);
    }
    // Images, materials and fonts need no engine; the others were not analysed.
    for (const CImportRunHost::SAnalysed& analysis : m_host->analysed) {
        const std::string stem = StemOf(analysis.file);
        // A level above 0 marks geometries and scenes, 7 of the 15 files. These get
        // g_iAnalysisNotAnalysed and are not imported, while the other 8 go through both steps.
        const bool engineNeeded = ExpectedLevels().at(stem) > 0;
        EXPECT_EQ(analysis.result, engineNeeded ? g_iAnalysisNotAnalysed : 0) << stem;
        EXPECT_EQ(imported.contains(stem), !engineNeeded) << stem;
    }
}

TEST_F(LoadBalancerRun, AnEngineThatCannotStartStopsTheRunBeforeItBegins)
{
    CLoadBalanceImportThread* balancer = Prepare(2);
    ASSERT_NE(balancer, nullptr);
    // Replaces the path set by Prepare, so it has to come after that call and before Start.
    // Nothing creates the "missing" folder.
    balancer->m_strEnginePath = (m_folder / "missing" / "kez_import.exe").wstring();
    m_host->Start();
    // Waits for the failure report and not for the exit, because the test ends this run itself
    // with Stop.
    ASSERT_TRUE(m_host->WaitFor([&] { return m_host->startupFailed; }));
    EXPECT_EQ(m_host->startupError, eImportEngineErrorProcessNotCreated);
    EXPECT_TRUE(m_host->analysed.empty());
    m_host->Stop(12);
    ASSERT_TRUE(m_host->WaitForExit());
    EXPECT_TRUE(m_host->imported.empty());
}

} // namespace
} // namespace kez::import::test
