// Copy to another server, as an operator does it: files of the demo server chosen in the
// explorer and sent to a folder of a second demo server (the explorer's direct copy), the
// analysis dialog read and continued, the action log run; then both sides compared object by
// object and both servers checked. The target is in the console's own naming service or behind
// a serve.

#include "base/abstractdata/RowFiles.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/explore/ExploreOperations.h"
#include "gui/shell/frame/MainFrame.h"
#include "roads/RoadConsole.h"
#include "roads/RoadSnapshot.h"
#include "roads/RoadWorld.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace kez::roads {
namespace {

// Each test gets its own pair of demo servers. The source is always in the console's own naming
// service and only the target moves with the parameter. The console performs the copy, while the
// two sessions read the servers through the engine, so what the comparisons see doesn't depend on
// what the console shows.
class CopyRoadTest : public ::testing::TestWithParam<EWhere>
{
protected:
    // A failed assertion here makes gtest skip the test body but still run TearDown, so TearDown
    // can meet a console that was not started or sessions that were not opened.
    void SetUp() override
    {
        std::string problem;
        ASSERT_TRUE(world.MakeDemo("Demo", false, EWhere::embedded, source, problem)) << problem;
        // The second demo is the variant that shares some names with the first and differs in
        // others, which is what gives FindSharedFolder both new and taken names.
        ASSERT_TRUE(world.MakeDemo("Demo2", true, GetParam(), target, problem)) << problem;
        ASSERT_TRUE(world.Open(sourceSession, source, problem)) << problem;
        ASSERT_TRUE(world.Open(targetSession, target, problem)) << problem;
        ASSERT_TRUE(console.Start(problem)) << problem;
        ASSERT_TRUE(console.LogIn(source, "Administrator", RoadWorld::kAdminPassword, sourceId, problem)) << problem;
        ASSERT_TRUE(console.LogIn(target, "Administrator", RoadWorld::kAdminPassword, targetId, problem)) << problem;
        // CopyTo tells the two ends of a copy apart by these ids alone.
        ASSERT_NE(sourceId, targetId);
        // A run with refused entries offers to retry them: the operator declines.
        console.SetDefaultAnswer(IDNO);
    }
    void TearDown() override
    {
        // Closes logs that a copy which returned early left open, before the console they belong
        // to is stopped.
        RoadConsole::CloseActionLogs(kCopyWorker);
        console.Stop();
        sourceSession.Close();
        targetSession.Close();
    }

    // A folder both servers hold, with files of names only the source holds and files of names
    // both hold.
    struct SFolder
    {
        // The same path on both servers; the folder behind it has its own id on each, kept in the
        // next two fields.
        std::string path;
        CUUID sourceUuid;
        CUUID targetUuid;
        // Both lists hold the source's records. A taken file is the source's object whose name the
        // target also uses, not the target's object.
        std::vector<engine::ObjectRecord> newFiles;
        std::vector<engine::ObjectRecord> takenFiles;
    };
    // Snapshots both servers once, then goes through the source's tree and takes the first folder
    // that has both kinds of file. For example, with a, b and c in the source's folder and b and d
    // in the target's, a and c are new, b is taken and d is ignored. A listing that fails ends the
    // search with its problem instead of passing on to the next folder.
    bool FindSharedFolder(SFolder& found, std::string& problem)
    {
        RoadTree one;
        RoadTree two;
        if (!Snapshot(sourceSession, "/", one, problem) || !Snapshot(targetSession, "/", two, problem))
            return false;
        for (const auto& [path, object] : one) {
            if (!engine::ObjectRecord::IsContainerType(object.type) || !two.contains(path))
                continue;
            SFolder folder;
            folder.path = path;
            if (!Files(sourceSession, path, folder.sourceUuid, folder.newFiles, problem))
                return false;
            std::vector<engine::ObjectRecord> theirs;
            if (!Files(targetSession, path, folder.targetUuid, theirs, problem))
                return false;
            // newFiles first serves as the buffer for the source's whole listing. A moved-from
            // vector has no specified content, so it is cleared before the loop sorts the files
            // into the two lists.
            std::vector<engine::ObjectRecord> mine = std::move(folder.newFiles);
            folder.newFiles.clear();
            for (const auto& file : mine) {
                // Names are compared by linkName, the name under which the folder lists the file,
                // and must match exactly.
                const bool taken = std::any_of(theirs.begin(), theirs.end(),
                                               [&](const auto& other) { return other.linkName == file.linkName; });
                (taken ? folder.takenFiles : folder.newFiles).push_back(file);
            }
            // The tests take up to three files from one of the lists and rely on getting at least
            // one, so a folder with only one kind is passed over.
            if (!folder.newFiles.empty() && !folder.takenFiles.empty()) {
                found = std::move(folder);
                return true;
            }
        }
        problem = "the two demos share no folder with both new and taken names";
        return false;
    }
    // Resolves the path to the folder's id and lists the files directly in it. An empty folder is
    // a success with an empty list; a path that does not exist is a failure with the problem set.
    static bool Files(RoadSession& session, const std::string& path, CUUID& folder,
                      std::vector<engine::ObjectRecord>& files, std::string& problem)
    {
        CVDBConstants::DBERROR error;
        bool found = false;
        // The call can succeed and still find nothing, so both its result and found are tested.
        if (!session.Engine().ResolvePath(session.Id(), path, 3, folder, found, error) || !found) {
            problem = "no folder " + path;
            return false;
        }
        engine::EnumTreeQuery query;
        query.parent = folder;
        query.selector = engine::EnumTreeQuery::kFiles;
        int count = 0;
        // Replaces what the caller's vector held, so a reused vector does not mix two folders.
        files.clear();
        if (!session.Engine().EnumTree(
                session.Id(), query,
                [&](const engine::ObjectRecord& object) {
                    files.push_back(object);
                    // True asks for the next object; false would end the listing at the first one.
                    return true;
                },
                count, error)) {
            problem = "cannot list " + path;
            return false;
        }
        return true;
    }

    struct SCopyRun
    {
        std::vector<std::wstring> analysis; // the analysis dialog's warnings
        std::vector<std::wstring> entries;  // the action log's entries after the run
    };
    // The explorer's direct copy of the files of folder to targetFolder on the target, through
    // the analysis dialog (overwrite ticked or not) and the action log.
    bool Copy(const std::vector<engine::ObjectRecord>& files, const CUUID& folder, const CUUID& targetFolder,
              bool overwrite, SCopyRun& run, std::string& problem)
    {
        // One log entry is expected for each file, and without a structure argument the dialog's
        // own choice of structure stays as it is.
        return CopyTo(targetId, files, folder, targetFolder, overwrite, files.size(), run, problem);
    }
    // The same towards one target server, or with target 0 to every other server the console
    // is logged in to (the multi-server dialog); entries: the action log's entries it makes.
    bool CopyTo(std::uint16_t targetServer, const std::vector<engine::ObjectRecord>& files, const CUUID& folder,
                const CUUID& targetFolder, bool overwrite, std::size_t entries, SCopyRun& run, std::string& problem,
                const std::wstring& structure = {})
    {
        // Owns the rows. The request holds only raw pointers to them, so this vector has to live
        // until the run is over, which it does by lasting to the end of the method.
        std::vector<std::unique_ptr<CRowFiles>> rows;
        kez::explore::SExploreOperationRequest request;
        request.operation = kez::explore::EExploreOperation::eDeployDirectCopy;
        request.serverId = sourceId;
        request.targetServerId = targetServer;
        request.targetFolder = targetFolder;
        request.parent = console.Frame();
        for (const auto& file : files) {
            // The row carries the source's server id and the link name, as wide text, so a record
            // whose linkName is empty would give a row without a name.
            rows.push_back(std::make_unique<CRowFiles>(sourceId, file.uuid, kez::utils::FromUtf8(file.linkName),
                                                       file.type, file.size, false));
            // The folder in which the source lists the object, which is the parent when the object
            // is itself a folder.
            rows.back()->AddFolderUUID(folder);
            request.rows.push_back(rows.back().get());
        }
        if (!kez::explore::OpenOrReport(request)) {
            problem = "the direct copy did not open";
            return false;
        }
        // Target 0 leads to the multi-server dialog, which has another title; the steps after this
        // are the same for both dialogs.
        QWidget* analysis =
            RoadConsole::WaitForWindow(targetServer == 0 ? L"Options for multi-server deploy" : L"Analysis & Options");
        if (analysis == nullptr) {
            problem = "no analysis dialog";
            return false;
        }
        // The options first, then the analysis' verdict on them.
        if (!structure.empty() && !RoadConsole::Choose(analysis, structure)) {
            problem = "the analysis dialog offers no \"" + kez::utils::ToUtf8(structure) + "\"";
            return false;
        }
        // Set in both directions, so the run does not depend on the state in which the dialog
        // opens.
        if (!RoadConsole::SetCheck(analysis, L"Overwrite existing objects", overwrite)) {
            problem = "the analysis dialog has no overwrite option";
            return false;
        }
        // The analysis' verdict is read before the dialog goes on and closes: once it offers to
        // go on and its last row is there.
        QPushButton* next = RoadConsole::WaitEnabled(analysis, L"Continue...", 60000);
        // The result of this wait is not tested: a list that stays empty just gives an empty
        // analysis. The button is tested only after the list is read, so that the failure message
        // can quote what the analysis said.
        kez::ui::test::RunLoopUntil([&] { return !RoadConsole::ListTexts(analysis).empty(); }, 10000);
        run.analysis = RoadConsole::ListTexts(analysis);
        if (next == nullptr) {
            problem = "the analysis did not end with Continue...: " + Lines(run.analysis);
            return false;
        }
        next->click();
        // Waits for a log that has the expected number of entries, so a caller's wrong count shows
        // up here as a missing log and not later in the comparison.
        CDlgActionLog* log = RoadConsole::WaitForActionLog(kCopyWorker, entries);
        if (log == nullptr) {
            problem = "no action log with the entries";
            return false;
        }
        if (!RoadConsole::Run(*log, 120000)) {
            // Collects the state of the run, its entries and the text of a modal box, since an
            // unanswered question is one way for a run not to end.
            problem = std::string("the action log's run did not end (running ") + (log->IsRunning() ? "yes" : "no") +
                      ", cancel " + (log->GetCancelButton().IsWindowEnabled() ? "enabled" : "disabled") +
                      "): " + Lines(RoadConsole::Entries(*log)) + RoadConsole::ModalText();
            return false;
        }
        // The entries are read before the logs are closed, because log points to one of those
        // windows and must not be used afterwards.
        run.entries = RoadConsole::Entries(*log);
        RoadConsole::CloseActionLogs(kCopyWorker);
        return true;
    }

    // The objects of the two sides by name, after the job.
    RoadTree Picture(RoadSession& session, const std::string& path, const std::vector<engine::ObjectRecord>& files)
    {
        // Snapshot keys are relative to the path it is given and begin with a slash: for the
        // folder /Northwind Trailer/Fonts, a file x.ttf has the key "/x.ttf". A file that is not
        // there is left out, so the result can be smaller than the list asked for.
        RoadTree tree;
        std::string problem;
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // method that returns one.
        EXPECT_TRUE(Snapshot(session, path, tree, problem)) << problem;
        RoadTree picked;
        for (const auto& file : files)
            if (const auto found = tree.find("/" + file.linkName); found != tree.end())
                picked.insert(*found);
        return picked;
    }

    void ExpectBothSound()
    {
        // The source is checked as well, since a copy must leave the server it reads from sound
        // too. Further servers of a test have to be checked by the test itself.
        for (const SRoadServer* server : {&source, &target}) {
            const SToolRun check = world.Check(*server);
            EXPECT_TRUE(check.Ok()) << server->server << ": " << check.Text();
        }
    }

    // Members are destroyed in reverse order, so the console goes first, then the sessions and the
    // server descriptions, and the world they were made with goes last.
    RoadWorld world;
    SRoadServer source;
    SRoadServer target;
    RoadSession sourceSession;
    RoadSession targetSession;
    RoadConsole console;
    // The console's ids for the two logins, set in SetUp. As a copy's target, 0 means every other
    // logged-in server.
    std::uint16_t sourceId = 0;
    std::uint16_t targetId = 0;
};

TEST_P(CopyRoadTest, NewNamesArriveWhole)
{
    SFolder folder;
    std::string problem;
    ASSERT_TRUE(FindSharedFolder(folder, problem)) << problem;
    // At most three files: five new names give three, two give two.
    const std::vector<engine::ObjectRecord> files(
        folder.newFiles.begin(), folder.newFiles.begin() + std::min<std::size_t>(3, folder.newFiles.size()));
    SCopyRun run;
    ASSERT_TRUE(Copy(files, folder.sourceUuid, folder.targetUuid, false, run, problem)) << problem;
    // Here before is the source's side and after the target's; both are read once the copy is
    // done.
    const RoadTree before = Picture(sourceSession, folder.path, files);
    const RoadTree after = Picture(targetSession, folder.path, files);
    // Without this, files missing from both pictures would compare as equal and the test would
    // pass on nothing.
    ASSERT_EQ(before.size(), files.size());
    SCompare compare;
    // Only this test asks for the keywords to be compared; the others use the default comparison.
    compare.keywords = true;
    const std::vector<std::string> differences = Differences(before, after, compare);
    EXPECT_TRUE(differences.empty()) << Lines(differences) << "log:\n" << Lines(run.entries);
    ExpectBothSound();
}

// A name the target holds already: without overwrite the analysis says the copy will refuse it
// and the target keeps its own; with overwrite the source's object replaces it.
TEST_P(CopyRoadTest, TakenNamesAreRefusedOrOverwrittenAsTheAnalysisSays)
{
    SFolder folder;
    std::string problem;
    ASSERT_TRUE(FindSharedFolder(folder, problem)) << problem;
    const std::vector<engine::ObjectRecord> files(
        folder.takenFiles.begin(), folder.takenFiles.begin() + std::min<std::size_t>(3, folder.takenFiles.size()));
    // This tree hides the fixture's server of the same name inside the test; ExpectBothSound still
    // uses the server. Both pictures are taken before the first copy, as the states that the
    // refused and the overwriting run are measured against.
    const RoadTree source = Picture(sourceSession, folder.path, files);
    const RoadTree targetBefore = Picture(targetSession, folder.path, files);

    SCopyRun refused;
    ASSERT_TRUE(Copy(files, folder.sourceUuid, folder.targetUuid, false, refused, problem)) << problem;
    // A warning is a line that is neither empty nor the all-clear message, so an analysis with no
    // lines at all does not count as a warning.
    const bool warned = std::any_of(refused.analysis.begin(), refused.analysis.end(), [](const std::wstring& line) {
        return line.find(L"without any warnings or errors") == std::wstring::npos && !line.empty();
    });
    EXPECT_TRUE(warned) << "analysis:\n" << Lines(refused.analysis);
    // Every entry has to report failure; a single file copied without the overwrite option fails
    // the test.
    for (const std::wstring& entry : refused.entries)
        EXPECT_NE(entry.find(L"NOT successful"), std::wstring::npos) << kez::utils::ToUtf8(entry);
    // SetUp's default answer declines the offer to retry, so the box is shown, recorded and closed
    // without a second attempt.
    const std::vector<std::wstring> boxes = console.BoxTexts();
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const std::wstring& text) {
        return text.find(L"errors!") != std::wstring::npos;
    })) << "no offer to retry the refused entries";
    const std::vector<std::string> kept = Differences(targetBefore, Picture(targetSession, folder.path, files), {});
    EXPECT_TRUE(kept.empty()) << Lines(kept);

    SCopyRun overwritten;
    // The refused run left the names taken, so the same files now meet the same conflict and only
    // the overwrite option differs.
    ASSERT_TRUE(Copy(files, folder.sourceUuid, folder.targetUuid, true, overwritten, problem)) << problem;
    const std::vector<std::string> differences = Differences(source, Picture(targetSession, folder.path, files), {});
    EXPECT_TRUE(differences.empty()) << Lines(differences) << "analysis:\n"
                                     << Lines(overwritten.analysis) << "log:\n"
                                     << Lines(overwritten.entries);
    ExpectBothSound();
}

// A folder chosen as a whole arrives with its files, and a file listed in it from another folder
// arrives in that folder, both below the target folder.
TEST_P(CopyRoadTest, AFolderArrivesWithItsFilesAndLinkedFiles)
{
    std::string problem;
    CUUID fonts;
    std::vector<engine::ObjectRecord> files;
    // Listed before the link is added, so files holds only the folder's own files; the expected
    // entry count below relies on that.
    ASSERT_TRUE(Files(sourceSession, "/Northwind Trailer/Fonts", fonts, files, problem)) << problem;
    CUUID materials;
    std::vector<engine::ObjectRecord> linkable;
    ASSERT_TRUE(Files(sourceSession, "/Northwind Trailer/Materials", materials, linkable, problem)) << problem;
    ASSERT_FALSE(linkable.empty());
    CVDBConstants::DBERROR error;
    // Lists a file of Materials in Fonts as well, under the same name. It remains one object, now
    // listed in two folders.
    ASSERT_TRUE(sourceSession.Engine().AddLink(sourceSession.Id(), linkable.front().uuid, fonts,
                                               linkable.front().linkName, error))
        << error.GetText();
    CUUID project;
    bool found = false;
    ASSERT_TRUE(
        sourceSession.Engine().ResolvePath(sourceSession.Id(), "/Northwind Trailer", 3, project, found, error) &&
        found);
    engine::ObjectRecord folder;
    ASSERT_TRUE(sourceSession.Engine().GetObject(sourceSession.Id(), fonts, project, folder, error)) << error.GetText();
    // CopyTo names its rows by linkName, so the folder's own name is put there.
    folder.linkName = folder.name;
    CUUID data;
    std::vector<engine::ObjectRecord> ignored;
    // Only the id of /data is needed; the listing that comes with it is not used.
    ASSERT_TRUE(Files(targetSession, "/data", data, ignored, problem)) << problem;
    SCopyRun run;
    // One entry for each of the folder's own files and one for the linked file: four files in
    // Fonts would make five entries. Rebuilding the structure puts the source's whole path below
    // /data, hence the /data/Northwind Trailer paths read afterwards.
    ASSERT_TRUE(CopyTo(targetId, {folder}, project, data, false, files.size() + 1, run, problem,
                       L"Rebuild structure under target folder"))
        << problem;
    RoadTree before;
    RoadTree after;
    ASSERT_TRUE(Snapshot(sourceSession, "/Northwind Trailer/Fonts", before, problem)) << problem;
    ASSERT_TRUE(Snapshot(targetSession, "/data/Northwind Trailer/Fonts", after, problem)) << problem << "\nlog:\n"
                                                                                          << Lines(run.entries);
    // The linked file keeps the structure of its own folder, below the target as well.
    const std::string linked = "/" + linkable.front().linkName;
    ASSERT_TRUE(before.contains(linked));
    RoadTree linkedBefore;
    RoadTree linkedAfter;
    ASSERT_TRUE(Snapshot(sourceSession, "/Northwind Trailer/Materials", linkedBefore, problem)) << problem;
    ASSERT_TRUE(Snapshot(targetSession, "/data/Northwind Trailer/Materials", linkedAfter, problem)) << problem;
    ASSERT_TRUE(linkedAfter.contains(linked));
    // Compares two trees of one entry each. Both snapshots start at their Materials folder, so the
    // file has the same key on both sides although the target's folder lies deeper.
    EXPECT_TRUE(Differences({*linkedBefore.find(linked)}, {*linkedAfter.find(linked)}, {}).empty());
    // The linked file arrives under Materials and not under Fonts, so leaving it in the source's
    // tree would report it as missing from the target's Fonts.
    before.erase(linked);
    const std::vector<std::string> differences = Differences(before, after, {});
    EXPECT_TRUE(differences.empty()) << Lines(differences) << "log:\n" << Lines(run.entries);
    ExpectBothSound();
}

// The same files to two servers at once, one of them in the console's own naming service and the
// other where the case puts its target: each gets them in their source's folders.
TEST_P(CopyRoadTest, FilesArriveWholeOnSeveralServers)
{
    // Starts empty, so the folders compared on it later have to come from the copy itself.
    SRoadServer third;
    std::string problem;
    ASSERT_TRUE(world.MakeEmpty("Third", EWhere::embedded, third, problem)) << problem;
    std::uint16_t thirdId = 0;
    ASSERT_TRUE(console.LogIn(third, "Administrator", RoadWorld::kAdminPassword, thirdId, problem)) << problem;
    CUUID fonts;
    std::vector<engine::ObjectRecord> files;
    ASSERT_TRUE(Files(sourceSession, "/Northwind Trailer/Fonts", fonts, files, problem)) << problem;
    SCopyRun run;
    // With target 0 the files go to the two other logged-in servers, so each file makes two
    // entries: four files make eight. The null target folder names no destination, and the files
    // land under their source path.
    ASSERT_TRUE(CopyTo(0, files, fonts, CUUID(), false, files.size() * 2, run, problem)) << problem;
    RoadTree before;
    ASSERT_TRUE(Snapshot(sourceSession, "/Northwind Trailer/Fonts", before, problem)) << problem;
    RoadSession thirdSession;
    ASSERT_TRUE(world.Open(thirdSession, third, problem)) << problem;
    for (RoadSession* session : {&targetSession, &thirdSession}) {
        RoadTree after;
        ASSERT_TRUE(Snapshot(*session, "/Northwind Trailer/Fonts", after, problem)) << problem << "\nlog:\n"
                                                                                    << Lines(run.entries);
        const std::vector<std::string> differences = Differences(before, after, {});
        EXPECT_TRUE(differences.empty()) << Lines(differences) << "log:\n" << Lines(run.entries);
    }
    ExpectBothSound();
    // ExpectBothSound covers only the fixture's source and target.
    const SToolRun check = world.Check(third);
    EXPECT_TRUE(check.Ok()) << check.Text();
}

// A batch of files made on the source by `qzserver import` of a local folder: 100 files, or 1,000
// in the full run.
TEST_P(CopyRoadTest, ASizedBatchArrivesWhole)
{
    // Only the presence of the variable counts; even an empty value selects the full run.
    const std::size_t count = std::getenv("KEZ_ROADS_FULL") ? 1000 : 100;
    const std::filesystem::path local = kez::test::TestEnvironment::MakeTempDir("batch") / "Batch";
    std::filesystem::create_directories(local);
    for (std::size_t i = 0; i < count; ++i) {
        // The index in the first line makes each file's content different, so files swapped by the
        // copy would show in the comparison.
        std::string body = "newmtl batch_" + std::to_string(i) + "\n";
        for (std::size_t line = 0; line < 8 + i % 24; ++line)
            body += "Kd " + std::to_string((i * 37 + line * 11) % 100) + " 0." + std::to_string(line) + " 0.5\n";
        char name[32];
        // Zero-padded to four digits, as in batch_0007.mtl, so the names of both batch sizes have
        // one length and fit the buffer.
        std::snprintf(name, sizeof name, "batch_%04zu.mtl", i);
        WritePrivateFile(local / name, body);
    }
    const SToolRun imported =
        world.Tool(source, {"import", source.server, local.string(), "--into", "/data", "--port",
                            std::to_string(source.port), "--admin-password-file", world.AdminPasswordFile().string()});
    ASSERT_TRUE(imported.Ok()) << imported.Text();
    std::vector<engine::ObjectRecord> files;
    CUUID batch;
    std::string problem;
    ASSERT_TRUE(Files(sourceSession, "/data/Batch", batch, files, problem)) << problem;
    // Makes sure the import delivered the full batch, so that a shortfall is not blamed on the
    // copy.
    ASSERT_EQ(files.size(), count);
    CUUID data;
    std::vector<engine::ObjectRecord> ignored;
    ASSERT_TRUE(Files(targetSession, "/data", data, ignored, problem)) << problem;
    CVDBConstants::DBERROR error;
    CUUID targetBatch;
    // The direct copy is given an existing folder's id as its destination, so the folder is made
    // on the target first.
    ASSERT_TRUE(targetSession.Engine().AddContainer(targetSession.Id(), data, "Batch", 1, targetBatch, error))
        << error.GetText();
    SCopyRun run;
    ASSERT_TRUE(Copy(files, batch, targetBatch, false, run, problem)) << problem;
    RoadTree before;
    RoadTree after;
    ASSERT_TRUE(Snapshot(sourceSession, "/data/Batch", before, problem)) << problem;
    ASSERT_TRUE(Snapshot(targetSession, "/data/Batch", after, problem)) << problem;
    EXPECT_EQ(after.size(), count);
    const std::vector<std::string> differences = Differences(before, after, {});
    // Only the first 20 differences are printed, as a failed batch could otherwise list up to a
    // thousand files or more.
    EXPECT_TRUE(differences.empty()) << differences.size() << " differences, the first:\n"
                                     << Lines(std::vector<std::string>(
                                            differences.begin(),
                                            differences.begin() + std::min<std::size_t>(20, differences.size())));
    ExpectBothSound();
}

// Runs every test of the fixture twice, once with the target in the console's own naming service
// and once behind a serve, and names each run after that place.
INSTANTIATE_TEST_SUITE_P(Roads, CopyRoadTest, ::testing::Values(EWhere::embedded, EWhere::served),
                         [](const auto& info) { return std::string(WhereName(info.param)); });

} // namespace
} // namespace kez::roads
