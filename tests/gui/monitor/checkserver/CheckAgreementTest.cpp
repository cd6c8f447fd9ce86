// The console's server check and the engine's integrity check agree: a demo server is sound to
// both, and each damage of the damage table is found by both.

#include "CheckDialogFixture.h"

#include "support/PeerProcess.h"
#include "support/ServerDamage.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace kez::checkserver::test {
namespace {

using D = CDlgCheckServerUtility;
using kez::ui::test::RunLoopUntil;

// The dialog with every check but the Tavik tables ticked.
class CheckAgreementTest : public CheckDialogTest
{
protected:
    // Runs the check to its end; the rows it lists by object and kind of check.
    std::set<std::pair<CUUID, int>> ConsoleFindings(D& window)
    {
        window.SetOptionValue(D::eOptTryFileOpen, 1);
        window.SetOptionValue(D::eOptVerifyChecksum, 1);
        window.UpdateData(FALSE);
        boxes.QueueAnswer(IDYES);
        window.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_PB_CHECK, 0), 0);
        EXPECT_TRUE(RunLoopUntil(
            [&] {
                return !window.IsCoordinatorThreadActive() && Text(window).find(L"' finished") != std::wstring::npos;
            },
            100000))
            << kez::utils::WideToUtf8(Text(window));
        std::set<std::pair<CUUID, int>> findings;
        CVListCtrl& list = window.GetObjectsList();
        for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
            const CRowForVListCtrl* row = list.GetRowAt(i);
            findings.emplace(row->GetColumn<CUUID>(CRowFiles::eColUUID), row->GetColumn<int>(kColKindOfCheck));
        }
        return findings;
    }

    std::vector<std::string> EngineFaults()
    {
        std::vector<std::string> faults;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->CheckIntegrity(admin, faults, error)) << error.GetText();
        return faults;
    }

    static std::string Describe(const std::set<std::pair<CUUID, int>>& findings)
    {
        std::string text;
        for (const auto& [uuid, kind] : findings)
            text += "kind " + std::to_string(kind) + " about " + uuid.ToString() + "\n";
        return text;
    }
};

// Each damage on an object of its own, found by both checks of one run each: the engine's fault
// line names the object, the console lists a row of the kind of check about it (or about the
// folder that lists it).
TEST_F(CheckAgreementTest, EveryDamageIsFoundByBoth)
{
    using kez::test::EServerDamage;
    struct SCase
    {
        EServerDamage damage;
        int kind;
        bool aboutFolder;
    };
    const SCase cases[] = {
        {EServerDamage::zeroSizeAndChecksum, 1, false},
        {EServerDamage::notVerifiableChecksum, 2, false},
        {EServerDamage::zeroDates, 3, false},
        {EServerDamage::folderLinkToMissingFolder, 4, false},
        {EServerDamage::onlyFolderLinkToMissingFolder, 4, false},
        {EServerDamage::fileLinkFromMissingObject, 5, false},
        {EServerDamage::referenceToMissingObject, 6, false},
        {EServerDamage::fileAmongSubFolders, 7, true},
        {EServerDamage::containerAmongFiles, 8, true},
        {EServerDamage::contentMissing, 12, false},
        {EServerDamage::checksumDiffersFromContent, 12, false},
        {EServerDamage::folderLinksRemoved, 4, false},
        {EServerDamage::contentRemoved, 12, false},
    };
    ASSERT_EQ(std::size(cases), kez::test::ServerDamage::Table().size());
    kez::test::ServerDamage damage("Studio");
    struct SDamaged
    {
        const SCase* c;
        CUUID target;
        CUUID folder;
    };
    std::vector<SDamaged> damaged;
    for (const SCase& c : cases) {
        const kez::test::SServerDamageInfo& info = kez::test::ServerDamage::Table()[static_cast<std::size_t>(c.damage)];
        SCOPED_TRACE(info.name);
        CVDBConstants::DBERROR error;
        CUUID place;
        ASSERT_TRUE(engine->AddContainer(admin, folder, info.name, 1, place, error)) << error.GetText();
        CUUID target;
        if (c.damage == EServerDamage::containerAmongFiles) {
            ASSERT_TRUE(engine->AddContainer(admin, place, "inner", 1, target, error)) << error.GetText();
        } else {
            // Named apart: two damages link their files into the same missing folder.
            target = AddFileWithContent(place, "victim " + std::to_string(damaged.size()) + ".png");
        }
        ASSERT_TRUE(damage.Apply(c.damage, target, place)) << damage.Failure();
        damaged.push_back({&c, target, place});
    }

    const std::vector<std::string> faults = EngineFaults();
    D& window = Open(false);
    const std::set<std::pair<CUUID, int>> findings = ConsoleFindings(window);
    for (const SDamaged& d : damaged) {
        const kez::test::SServerDamageInfo& info =
            kez::test::ServerDamage::Table()[static_cast<std::size_t>(d.c->damage)];
        SCOPED_TRACE(info.name);
        const std::string fault = std::string(info.fault) + ": ";
        const std::string uuid = d.target.ToString();
        EXPECT_TRUE(std::any_of(
            faults.begin(), faults.end(),
            [&](const std::string& line) { return line.rfind(fault, 0) == 0 && line.find(uuid) != std::string::npos; }))
            << "the engine misses it among\n"
            << ::testing::PrintToString(faults);
        EXPECT_TRUE(findings.count({d.c->aboutFolder ? d.folder : d.target, d.c->kind}))
            << "the console misses it among\n"
            << Describe(findings);
    }
}

// The demo server of the server tool in place of the fixture's empty one.
class CheckAgreementDemoTest : public CheckAgreementTest
{
protected:
    void SetUp() override
    {
        ShellAppTest::SetUp();
        {
            kez::test::PeerProcess demo;
            ASSERT_TRUE(
                demo.Start({KEZ_QZSERVER_BINARY, "demo", "Studio", "--port", std::to_string(kez::test::kPort)}));
            ASSERT_TRUE(demo.WriteLine(kez::test::kAdminPassword));
            ASSERT_TRUE(demo.WriteLine("Demo-Passw0rd!"));
            demo.CloseInput();
            std::string line;
            std::string output;
            while (demo.ReadLine(line, std::chrono::seconds(120)))
                output += line + "\n";
            ASSERT_EQ(demo.Wait(), 0) << output;
        }
        ASSERT_TRUE(Start());
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Studio", kez::test::kPort, engine, error))
            << error.GetText();
        ASSERT_TRUE(Login("Administrator", kez::test::kAdminPassword, admin));
        ASSERT_NO_FATAL_FAILURE(AttachConsole());
    }
};

TEST_F(CheckAgreementDemoTest, ADemoServerIsSoundToBoth)
{
    EXPECT_EQ(EngineFaults(), std::vector<std::string>{});
    D& window = Open(false);
    const std::set<std::pair<CUUID, int>> findings = ConsoleFindings(window);
    EXPECT_TRUE(findings.empty()) << findings.size() << " findings:\n" << Describe(findings);
    EXPECT_EQ(window.GetErrorCounters(), ErrorCounters{});
}

} // namespace
} // namespace kez::checkserver::test
