// The console's check-server utility, as an operator runs it: opened through the explorer's
// check-server operation on a logged-in server, every object check ticked, the check run, its
// error counts read, its fix run and the server checked once more. A demo server is sound to it,
// as to `qzserver check`; on copies of the demo each holding one damage, the console finds the
// damage, its fix mends what it says it mends, and `qzserver check` agrees before and after.

#include "base/abstractdata/RowFiles.h"
#include "base/utilities/TextConversion.h"
#include "gui/explore/ExploreOperations.h"
#include "gui/monitor/checkserver/CheckResultTexts.h"
#include "gui/monitor/checkserver/DlgCheckServerUtility.h"
#include "gui/shell/frame/MainFrame.h"
#include "roads/RoadConsole.h"
#include "roads/RoadWorld.h"
#include "support/ServerDamage.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace kez::roads {
namespace {

using D = CDlgCheckServerUtility;
using kez::checkserver::ErrorCounters;
using kez::test::EServerDamage;
using kez::ui::test::RunLoopUntil;

constexpr int kCheckWait = 300000;

// What one run of the utility's check showed.
struct SConsoleCheck
{
    std::wstring counts; // the window's counts line
    ErrorCounters counters{};
    std::size_t rows = 0;
    std::size_t fixedRows = 0;
    std::set<CUUID> objects;            // the rows' objects
    std::set<CUUID> others;             // the other objects the rows name
    std::vector<std::wstring> failures; // the texts of the rows whose repair failed
};

class CheckServerRoadTest : public ::testing::TestWithParam<EWhere>
{
protected:
    void TearDown() override { CloseWindow(); }

    // The utility's window of the logged-in server, opened through the explorer's operation.
    bool OpenWindow(RoadConsole& console, std::uint16_t serverId, std::string& problem)
    {
        kez::explore::SExploreOperationRequest request;
        request.operation = kez::explore::EExploreOperation::eCheckServer;
        request.serverId = serverId;
        request.parent = console.Frame();
        if (!kez::explore::OpenOrReport(request)) {
            problem = "the check-server operation did not open";
            return false;
        }
        window = RoadConsole::WaitForWindow(L"Check server");
        if (window == nullptr || D::FindOpen() == nullptr) {
            problem = "no check-server window";
            return false;
        }
        // Every object check; the Tavik tables are not the object checks' business.
        for (const wchar_t* option : {L"Check file integrity", L"Check folder links", L"Check file links",
                                      L"Check references", L"Check folders", L"Try file open", L"Verify checksum"}) {
            if (!RoadConsole::SetCheck(window, option, true)) {
                problem = "cannot tick \"" + kez::utils::ToUtf8(option) + "\"";
                return false;
            }
        }
        for (const wchar_t* option : {L"Check Tavik tables", L"Ignore checksum 11", L"Automatically remove"}) {
            if (!RoadConsole::SetCheck(window, option, false)) {
                problem = "cannot clear \"" + kez::utils::ToUtf8(option) + "\"";
                return false;
            }
        }
        return true;
    }

    void CloseWindow()
    {
        if (D::FindOpen() != nullptr && window != nullptr)
            RoadConsole::ClickWhenEnabled(window, L"Close", 10000);
        RunLoopUntil([] { return D::FindOpen() == nullptr; }, 10000);
        window = nullptr;
    }

    // Clicks Check (the load warning is answered yes) and waits for the end of the check.
    bool RunCheck(SConsoleCheck& result, std::string& problem)
    {
        D* dialog = D::FindOpen();
        if (!RoadConsole::ClickWhenEnabled(window, L"Check", 30000)) {
            problem = "the Check button is not enabled";
            return false;
        }
        if (!RunLoopUntil(
                [&] {
                    return !dialog->IsCoordinatorThreadActive() &&
                           window->windowTitle().toStdWString().find(L"' finished") != std::wstring::npos;
                },
                kCheckWait)) {
            problem = "the check did not finish: " + window->windowTitle().toStdString();
            return false;
        }
        result = Read(*dialog);
        return true;
    }

    // Clicks Fix all and waits for the end of the repair.
    bool RunFix(SConsoleCheck& result, std::string& problem)
    {
        D* dialog = D::FindOpen();
        if (!RoadConsole::ClickWhenEnabled(window, L"Fix all", 30000)) {
            problem = "the Fix all button is not enabled";
            return false;
        }
        if (!RunLoopUntil([&] { return !dialog->IsFixErrorThreadActive(); }, kCheckWait)) {
            problem = "the fix did not finish";
            return false;
        }
        result = Read(*dialog);
        return true;
    }

    static SConsoleCheck Read(D& dialog)
    {
        SConsoleCheck result;
        result.counts = dialog.GetInfoLabelText();
        result.counters = dialog.GetErrorCounters();
        CVListCtrl& list = dialog.GetObjectsList();
        result.rows = static_cast<std::size_t>(list.GetRowCount());
        for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
            bool fixed = false;
            const CRowForVListCtrl* row = list.GetRowAt(i);
            result.objects.insert(row->GetColumn<CUUID>(CRowFiles::eColUUID));
            if (row->HasColumn(kez::checkserver::kColOtherObject))
                result.others.insert(row->GetColumn<CUUID>(kez::checkserver::kColOtherObject));
            if (D::GetIsFixed(*row, fixed) && fixed)
                ++result.fixedRows;
            else if (row->HasColumn(kez::checkserver::kColFixErrorText))
                result.failures.push_back(row->GetColumn<std::wstring>(kez::checkserver::kColFixErrorText));
        }
        return result;
    }

    RoadWorld world;
    QWidget* window = nullptr;
};

std::string Text(const SConsoleCheck& check)
{
    std::string text = kez::utils::ToUtf8(check.counts) + " (" + std::to_string(check.rows) + " rows, " +
                       std::to_string(check.fixedRows) + " fixed)";
    for (const std::wstring& failure : check.failures)
        text += "\nfix failed: " + kez::utils::ToUtf8(failure);
    return text;
}

TEST_P(CheckServerRoadTest, ADemoIsSoundToTheConsoleAndTheTool)
{
    SRoadServer demo;
    std::string problem;
    ASSERT_TRUE(world.MakeDemo("Demo", false, GetParam(), demo, problem)) << problem;
    RoadConsole console;
    ASSERT_TRUE(console.Start(problem)) << problem;
    std::uint16_t serverId = 0;
    ASSERT_TRUE(console.LogIn(demo, "Administrator", RoadWorld::kAdminPassword, serverId, problem)) << problem;
    ASSERT_TRUE(OpenWindow(console, serverId, problem)) << problem;
    SConsoleCheck check;
    ASSERT_TRUE(RunCheck(check, problem)) << problem;
    EXPECT_EQ(check.counts, kez::checkserver::ErrorCountsText(ErrorCounters{})) << Text(check);
    EXPECT_EQ(check.rows, 0u) << Text(check);
    const SToolRun tool = world.Check(demo);
    EXPECT_TRUE(tool.Ok()) << tool.Text();
    EXPECT_NE(tool.out.find("is sound"), std::string::npos) << tool.Text();
    CloseWindow();
    console.Stop();
}

// How the utility meets each damage: the counter its rows count in (-1: it does not list the
// damage), how many rows it lists, and what its fix does, with the reason where it does not mend.
enum class EFix
{
    mends,      // Fix all repairs every row; the console and the tool find nothing after
    refuses,    // Fix all tries, fails and says why on the row; the damage stays
    notOffered, // no row is automatically fixable: Fix all is not enabled
};

struct SDamageCase
{
    EServerDamage damage;
    int counter;
    int rows; // 0: one or more
    EFix fix;
    const char* why;
    const wchar_t* failure = L""; // how a refusing fix's row starts its failure
};

const SDamageCase kDamageCases[] = {
    // A corrupt mark is also a checksum that differs from the content: two rows, one restore.
    {EServerDamage::zeroSizeAndChecksum, kez::checkserver::eCounterFileIntegrity, 2, EFix::mends, ""},
    {EServerDamage::notVerifiableChecksum, kez::checkserver::eCounterFileIntegrity, 1, EFix::notOffered,
     "a checksum that cannot be verified is mended only by opening and saving the file"},
    {EServerDamage::zeroDates, kez::checkserver::eCounterFileIntegrity, 1, EFix::mends, ""},
    {EServerDamage::folderLinkToMissingFolder, kez::checkserver::eCounterFolderLink, 1, EFix::mends, ""},
    {EServerDamage::onlyFolderLinkToMissingFolder, kez::checkserver::eCounterFolderLink, 1, EFix::mends, ""},
    {EServerDamage::fileLinkFromMissingObject, kez::checkserver::eCounterFileLink, 1, EFix::mends, ""},
    {EServerDamage::referenceToMissingObject, kez::checkserver::eCounterReference, 1, EFix::mends, ""},
    {EServerDamage::fileAmongSubFolders, kez::checkserver::eCounterFolder, 1, EFix::notOffered,
     "a file listed among a folder's sub-folders has no repair (fixable: currently not)"},
    {EServerDamage::containerAmongFiles, kez::checkserver::eCounterFolder, 1, EFix::refuses,
     "the misfiled entry is the folder's only listing: removing it would delete the folder",
     L"Not removed: it is the only listing of the folder or project"},
    {EServerDamage::contentMissing, kez::checkserver::eCounterFileIntegrity, 1, EFix::refuses,
     "the fix re-saves the file's content, which cannot be read", L"the stored content does not match the file's size"},
    {EServerDamage::checksumDiffersFromContent, kez::checkserver::eCounterFileIntegrity, 1, EFix::mends, ""},
    // The file in no folder comes from the search of the whole server; the fix restores it into
    // a folder.
    {EServerDamage::folderLinksRemoved, kez::checkserver::eCounterFolderLink, 1, EFix::mends, ""},
    {EServerDamage::contentRemoved, kez::checkserver::eCounterFileIntegrity, 1, EFix::refuses,
     "the fix re-saves the file's content, which is gone", L"the stored content does not match the file's size"},
};

// Each damage on a file of a demo copy (a folder for the one that needs a container): found by
// the console's check with one row in its counter, mended by its fix where the fix can, and the
// tool's check agrees before and after.
TEST_P(CheckServerRoadTest, EachDamageIsFoundAndMendedByTheConsole)
{
    if (GetParam() == EWhere::served)
        GTEST_SKIP() << "the damages write the database of the console's own naming root";
    ASSERT_EQ(std::size(kDamageCases), kez::test::ServerDamage::Table().size());
    SRoadServer demo;
    std::string problem;
    ASSERT_TRUE(world.MakeDemo("Demo", false, GetParam(), demo, problem)) << problem;
    for (const SDamageCase& c : kDamageCases) {
        const kez::test::SServerDamageInfo& info = kez::test::ServerDamage::Table()[static_cast<std::size_t>(c.damage)];
        SCOPED_TRACE(info.name);
        SCOPED_TRACE(c.fix == EFix::mends ? std::string("mended by the console's fix")
                                          : std::string("not mended by the console's fix: ") + c.why);
        const std::string copy = "Damaged" + std::to_string(static_cast<int>(c.damage));
        ASSERT_TRUE(kez::test::TestServerRoot::CopyServer("Demo", copy, problem)) << problem;
        SRoadServer damaged = demo;
        damaged.server = copy;
        RoadSession session;
        ASSERT_TRUE(world.Open(session, damaged, problem)) << problem;
        const bool container = c.damage == EServerDamage::containerAmongFiles;
        CVDBConstants::DBERROR error;
        CUUID folder;
        CUUID project;
        bool found = false;
        ASSERT_TRUE(session.Engine().ResolvePath(session.Id(), "/Northwind Trailer/Fonts", 3, folder, found, error) &&
                    found);
        ASSERT_TRUE(session.Engine().ResolvePath(session.Id(), "/Northwind Trailer", 3, project, found, error) &&
                    found);
        CUUID target;
        if (container) {
            ASSERT_TRUE(
                session.Engine().ResolvePath(session.Id(), "/Northwind Trailer/Audio", 3, target, found, error) &&
                found);
        } else {
            engine::EnumTreeQuery query;
            query.parent = folder;
            query.selector = engine::EnumTreeQuery::kFiles;
            int count = 0;
            ASSERT_TRUE(session.Engine().EnumTree(
                session.Id(), query,
                [&](const engine::ObjectRecord& object) {
                    target = object.uuid;
                    return false;
                },
                count, error));
            ASSERT_FALSE(target.IsNull());
            // The same bytes once more: an earlier content that matches what the file declares,
            // the one a restore takes back.
            std::vector<std::uint8_t> bytes;
            ASSERT_TRUE(session.Engine().ReadContent(
                session.Id(), target,
                [&](const void* data, std::size_t size) {
                    bytes.insert(bytes.end(), static_cast<const std::uint8_t*>(data),
                                 static_cast<const std::uint8_t*>(data) + size);
                    return true;
                },
                error))
                << error.GetText();
            std::size_t offset = 0;
            ASSERT_TRUE(session.Engine().WriteContent(
                session.Id(), target,
                [&](void* buffer, std::size_t size) {
                    const std::size_t n = std::min(size, bytes.size() - offset);
                    std::memcpy(buffer, bytes.data() + offset, n);
                    offset += n;
                    return static_cast<long>(n);
                },
                error))
                << error.GetText();
        }
        session.Close();
        kez::test::ServerDamage damage(copy);
        ASSERT_TRUE(damage.Apply(c.damage, target, container ? project : folder)) << damage.Failure();

        const SToolRun before = world.Check(damaged);
        EXPECT_FALSE(before.Ok()) << before.Text();
        EXPECT_NE(before.out.find(info.fault), std::string::npos) << before.Text();

        RoadConsole console;
        ASSERT_TRUE(console.Start(problem)) << problem;
        std::uint16_t serverId = 0;
        ASSERT_TRUE(console.LogIn(damaged, "Administrator", RoadWorld::kAdminPassword, serverId, problem)) << problem;
        ASSERT_TRUE(OpenWindow(console, serverId, problem)) << problem;
        SConsoleCheck first;
        ASSERT_TRUE(RunCheck(first, problem)) << problem;
        for (int i = 0; i < kez::checkserver::eCounterCount; ++i)
            EXPECT_EQ(first.counters[static_cast<std::size_t>(i)] != 0, i == c.counter) << Text(first);
        EXPECT_EQ(first.counts, kez::checkserver::ErrorCountsText(first.counters));
        if (c.rows > 0)
            EXPECT_EQ(first.rows, static_cast<std::size_t>(c.rows)) << Text(first);
        else
            EXPECT_GT(first.rows, 0u) << Text(first);
        // The two listing damages are rows of the folder that lists the object.
        const bool listing = container || c.damage == EServerDamage::fileAmongSubFolders;
        EXPECT_EQ(first.objects.count(listing ? (container ? project : folder) : target), 1u) << Text(first);
        SConsoleCheck fixed;
        if (c.fix == EFix::notOffered) {
            RunLoopUntil([] { return false; }, 200);
            EXPECT_FALSE(D::FindOpen()->GetButton(D::IDC_PB_FIX_ALL).IsWindowEnabled()) << Text(first);
        } else {
            ASSERT_TRUE(RunFix(fixed, problem)) << problem;
            if (c.fix == EFix::mends) {
                EXPECT_EQ(fixed.fixedRows, first.rows) << Text(fixed);
            } else {
                EXPECT_EQ(fixed.fixedRows, 0u) << Text(fixed);
                EXPECT_EQ(fixed.failures.size(), first.rows) << Text(fixed);
                for (const std::wstring& failure : fixed.failures)
                    EXPECT_EQ(failure.rfind(c.failure, 0), 0u) << Text(fixed);
            }
        }
        SConsoleCheck again;
        ASSERT_TRUE(RunCheck(again, problem)) << problem;
        const SToolRun after = world.Check(damaged);
        if (c.fix == EFix::mends) {
            EXPECT_EQ(again.counts, kez::checkserver::ErrorCountsText(ErrorCounters{})) << Text(again);
            EXPECT_TRUE(after.Ok()) << after.Text();
        } else {
            EXPECT_EQ(again.counts, first.counts) << Text(again);
            EXPECT_FALSE(after.Ok()) << after.Text();
            EXPECT_NE(after.out.find(info.fault), std::string::npos) << after.Text();
        }
        CloseWindow();
        console.Stop();
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, CheckServerRoadTest, ::testing::Values(EWhere::embedded, EWhere::served),
                         [](const auto& info) { return std::string(WhereName(info.param)); });

} // namespace
} // namespace kez::roads
