// The server diff, as an operator uses it: the console's "Differences..." window with the demo
// server on the left and the second demo on the right, its files comparison read and checked
// against what both servers hold object by object; then its own "DDC to..." of the differences
// of one side, the action log run, a diff again, both sides compared and both servers checked.

#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowForVListCtrl.h"
#include "base/archives/VQZMArchive.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/archiveswindow/transfer/VFrameArchiveExport.h"
#include "gui/explore/ExploreOperations.h"
#include "gui/platform/ui/Wnd.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/ServerDiffOptionsView.h"
#include "gui/serverdiff/files/ServerDiffFilesFrame.h"
#include "gui/serverdiff/files/ServerDiffFilesView.h"
#include "gui/serverdiff/window/ServerDiffFrame.h"
#include "gui/serverdiff/window/ServerDiffView.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "roads/RoadConsole.h"
#include "roads/RoadSnapshot.h"
#include "roads/RoadWorld.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace kez::roads {
namespace {

using kez::ui::test::RunLoopUntil;

// The columns of the files comparison a copy carries to the other side: name, type, size,
// owner, rights, keywords and checksums. It makes the dates and the modifier anew, and the
// files that link to an object stay behind.
const std::set<unsigned int> kCarried{
    CRowFiles::eColName,     CRowFiles::eColType,         CRowFiles::eColSizeAndType,
    CRowFiles::eColOwner,    CRowFiles::eColAccessRights, CRowFiles::eColKeywordCount,
    CRowFiles::eColKeywords, CRowFiles::eColChecksum,     CRowFiles::eColOriginalFileChecksum};

template <class Line> std::string Lines(const std::vector<Line>& lines, std::size_t most = 30)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size() && i < most; ++i) {
        if constexpr (std::is_same_v<Line, std::wstring>)
            text += kez::utils::ToUtf8(lines[i]) + "\n";
        else
            text += lines[i] + "\n";
    }
    if (lines.size() > most)
        text += "... " + std::to_string(lines.size() - most) + " more\n";
    return text;
}

std::string BaseName(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

// One object of a server as the files comparison meets it: by its UUID, with the first path it
// is listed under.
struct SSideObject
{
    std::string path;
    SRoadObject object;
};
using SideByUuid = std::map<CUUID, SSideObject>;

SCompare Compared()
{
    SCompare compare;
    compare.owner = true;
    compare.rights = true;
    compare.dates = true;
    return compare;
}
const SCompare kCompared = Compared();

class ServerDiffRoadTest : public ::testing::TestWithParam<EWhere>
{
protected:
    void SetUp() override
    {
        std::string problem;
        ASSERT_TRUE(world.MakeDemo("Demo", false, EWhere::embedded, left, problem)) << problem;
        ASSERT_TRUE(world.MakeDemo("Demo2", true, GetParam(), right, problem)) << problem;
        ASSERT_TRUE(world.Open(leftSession, left, problem)) << problem;
        ASSERT_TRUE(world.Open(rightSession, right, problem)) << problem;
        ASSERT_TRUE(console.Start(problem)) << problem;
        ASSERT_TRUE(console.LogIn(left, "Administrator", RoadWorld::kAdminPassword, leftId, problem)) << problem;
        ASSERT_TRUE(console.LogIn(right, "Administrator", RoadWorld::kAdminPassword, rightId, problem)) << problem;
        ASSERT_NE(leftId, rightId);
        console.SetDefaultAnswer(IDNO);
    }
    void TearDown() override
    {
        RoadConsole::CloseActionLogs(kCopyWorker);
        if (CServerDiffFrame* open = CServerDiffFrame::FindOpen()) {
            RunLoopUntil([open] { return !open->IsDiffBusy(); }, 30000);
            open->DestroyWindow();
            RunLoopUntil([] { return false; }, 50);
        }
        console.Stop();
        leftSession.Close();
        rightSession.Close();
    }

    // The main menu's "Differences...", both servers as its sides, its files tab.
    bool OpenWindow(std::string& problem)
    {
        console.Frame()->SendMessage(WM_COMMAND, ID_SERVER_DIFFERENCES, 0);
        if (!RunLoopUntil([&] { return (window = CServerDiffFrame::FindOpen()) != nullptr; }, 10000)) {
            problem = "the server diff window did not open";
            return false;
        }
        CServerDiffOptionsView* options = window->GetOptionsView();
        CServerDiffView* view = window->GetServerDiffView();
        if (options == nullptr || view == nullptr) {
            problem = "the server diff window has no options pane or view";
            return false;
        }
        view->OnSelchangeTabCtrl(kez::serverdiff::eKindFiles);
        files = dynamic_cast<CServerDiffFilesFrame*>(view->GetpKindFrame(kez::serverdiff::eKindFiles));
        if (files == nullptr) {
            problem = "the server diff window has no files tab";
            return false;
        }
        if (!options->setServerHandle(leftId, CServerDiffOptionsView::kLeft) ||
            !options->setServerHandle(rightId, CServerDiffOptionsView::kRight)) {
            problem = "the options pane does not take both servers";
            return false;
        }
        return true;
    }

    // "Diff" of the files tab, to the end of its run.
    bool Diff(std::string& problem)
    {
        const std::uint32_t before = files->GetFinishedRunCount();
        if (!RunLoopUntil([&] { return !window->IsDiffBusy(); }, 30000)) {
            problem = "the window is still busy";
            return false;
        }
        window->DoDiffSelected();
        if (!RunLoopUntil([&] { return files->GetFinishedRunCount() > before && !window->IsDiffBusy(); }, 300000)) {
            problem = "the diff did not end";
            return false;
        }
        return true;
    }

    CServerDiffFilesView& View(bool leftSide)
    {
        return *dynamic_cast<CServerDiffFilesView*>(leftSide ? files->GetLeftView() : files->GetRightView());
    }

    // The window's rows by UUID: "left name|right name", a missing side empty.
    std::map<CUUID, std::string> Rows()
    {
        std::map<CUUID, std::string> rows;
        CVListCtrl& list = View(true).GetList();
        for (std::size_t i = 0; i < list.GetRowCount(); ++i) {
            const CRow* row = list.GetRowAt(i);
            rows[row->GetColumn<CUUID>(kez::serverdiff::kKeyColumn)] =
                kez::utils::WideToUtf8(row->GetColumn<std::wstring>(2)) + "|" +
                kez::utils::WideToUtf8(row->GetColumn<std::wstring>(202));
        }
        return rows;
    }

    // The ids of the columns the row of the UUID marks as differing.
    std::set<unsigned int> Coloured(const CUUID& uuid)
    {
        std::set<unsigned int> columns;
        CVListCtrl& list = View(true).GetList();
        for (std::size_t i = 0; i < list.GetRowCount(); ++i) {
            const CRowForVListCtrl* row = list.GetRowAt(i);
            if (row->GetColumn<CUUID>(kez::serverdiff::kKeyColumn) != uuid)
                continue;
            for (unsigned int column = 1; column < 400; ++column)
                if (row->HasColor(column, kez::serverdiff::kBackgroundColor, nullptr))
                    columns.insert(column);
        }
        return columns;
    }

    // Every object of the server below "/", by UUID.
    static bool Side(RoadSession& session, SideByUuid& side, std::string& problem)
    {
        RoadTree tree;
        if (!Snapshot(session, "/", tree, problem))
            return false;
        for (const auto& [path, object] : tree) {
            CUUID uuid;
            bool found = false;
            CVDBConstants::DBERROR error;
            if (!session.Engine().ResolvePath(session.Id(), path, -1, uuid, found, error) || !found) {
                problem = "cannot resolve " + path + ": " + error.GetText();
                return false;
            }
            side.emplace(uuid, SSideObject{path, object});
        }
        return true;
    }

    // The rows the window should list, from what both servers hold: a file of one side only,
    // and a pair whose objects differ (in their dates too, which the window compares).
    bool Expected(std::map<CUUID, std::string>& rows, std::string& problem)
    {
        SideByUuid one;
        SideByUuid two;
        if (!Side(leftSession, one, problem) || !Side(rightSession, two, problem))
            return false;
        for (const auto& [uuid, mine] : one) {
            const auto theirs = two.find(uuid);
            if (theirs == two.end()) {
                rows[uuid] = BaseName(mine.path) + "|";
                continue;
            }
            if (mine.path != theirs->second.path ||
                !Differences({{"x", mine.object}}, {{"x", theirs->second.object}}, kCompared).empty())
                rows[uuid] = BaseName(mine.path) + "|" + BaseName(theirs->second.path);
        }
        for (const auto& [uuid, theirs] : two)
            if (!one.contains(uuid))
                rows[uuid] = "|" + BaseName(theirs.path);
        return true;
    }

    static std::vector<std::string> Unlike(const std::map<CUUID, std::string>& listed,
                                           const std::map<CUUID, std::string>& expected)
    {
        std::vector<std::string> lines;
        for (const auto& [uuid, text] : expected) {
            const auto found = listed.find(uuid);
            if (found == listed.end())
                lines.push_back("not listed: " + text);
            else if (found->second != text)
                lines.push_back("listed as " + found->second + ", expected " + text);
        }
        for (const auto& [uuid, text] : listed)
            if (!expected.contains(uuid))
                lines.push_back("listed without a difference: " + text);
        return lines;
    }

    // Selects the rows of the UUIDs in both lists and runs the window's "DDC to..." from the
    // left side, through the copy's analysis and its action log.
    bool CopyToTheRight(const std::set<CUUID>& uuids, std::size_t entries, std::string& problem)
    {
        for (bool leftSide : {true, false}) {
            CVListCtrl& list = View(leftSide).GetList();
            list.SetItemState(-1, 0, LVIS_SELECTED);
            for (std::size_t i = 0; i < list.GetRowCount(); ++i)
                if (uuids.contains(list.GetRowAt(i)->GetColumn<CUUID>(kez::serverdiff::kKeyColumn)))
                    list.SetItemState(static_cast<int>(i), LVIS_SELECTED, LVIS_SELECTED);
        }
        View(true).OnCommandDDCLcDiff();
        if (QWidget* analysis = RoadConsole::WaitForWindow(L"Analysis & Options", 10000)) {
            if (!RoadConsole::ClickWhenEnabled(analysis, L"Continue...", 120000)) {
                problem = "the analysis did not end with Continue...: " + Lines(RoadConsole::ListTexts(analysis));
                return false;
            }
        }
        CDlgActionLog* log = RoadConsole::WaitForActionLog(kCopyWorker, entries, 60000);
        if (log == nullptr) {
            problem = "no action log with " + std::to_string(entries) + " entries; " + RoadConsole::ModalText();
            return false;
        }
        if (!RoadConsole::Run(*log, 300000)) {
            problem = "the action log's run did not end: " + Lines(RoadConsole::Entries(*log));
            return false;
        }
        entriesAfterRun = RoadConsole::Entries(*log);
        RoadConsole::CloseActionLogs(kCopyWorker);
        return true;
    }

    // The objects below path on both sides are alike, and both servers are sound.
    void ExpectAlike(const std::string& path, const std::set<std::string>& names)
    {
        RoadTree one;
        RoadTree two;
        std::string problem;
        ASSERT_TRUE(Snapshot(leftSession, path, one, problem)) << problem;
        ASSERT_TRUE(Snapshot(rightSession, path, two, problem)) << problem << "\nlog:\n" << Lines(entriesAfterRun);
        RoadTree mine;
        RoadTree theirs;
        for (const std::string& name : names) {
            if (const auto found = one.find("/" + name); found != one.end())
                mine.insert(*found);
            if (const auto found = two.find("/" + name); found != two.end())
                theirs.insert(*found);
        }
        EXPECT_EQ(mine.size(), names.size());
        const std::vector<std::string> differences = Differences(mine, theirs, {});
        EXPECT_TRUE(differences.empty()) << differences.size() << " differences:\n"
                                         << Lines(differences) << "log:\n"
                                         << Lines(entriesAfterRun);
    }

    void ExpectBothSound()
    {
        for (const SRoadServer* server : {&left, &right}) {
            const SToolRun check = world.Check(*server);
            EXPECT_TRUE(check.Ok()) << server->server << ": " << check.Text();
        }
    }

    // The files of the folder at path on the left server, by UUID and name.
    std::map<CUUID, std::string> FilesOf(const std::string& path)
    {
        std::map<CUUID, std::string> found;
        CUUID folder;
        bool exists = false;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(leftSession.Engine().ResolvePath(leftSession.Id(), path, 3, folder, exists, error) && exists)
            << path;
        engine::EnumTreeQuery query;
        query.parent = folder;
        query.selector = engine::EnumTreeQuery::kFiles;
        int count = 0;
        EXPECT_TRUE(leftSession.Engine().EnumTree(
            leftSession.Id(), query,
            [&](const engine::ObjectRecord& object) {
                found[object.uuid] = object.linkName;
                return true;
            },
            count, error))
            << error.GetText();
        return found;
    }

    // Diff, copy the files of the left folder at path to the right, diff again: none of them
    // is listed as differing in what the copy carries, and they are alike on both sides.
    void CopyFolderFilesAndDiffAgain(const std::string& path)
    {
        std::string problem;
        const std::map<CUUID, std::string> chosen = FilesOf(path);
        ASSERT_FALSE(chosen.empty());
        ASSERT_TRUE(Diff(problem)) << problem;
        const std::map<CUUID, std::string> before = Rows();
        std::set<CUUID> uuids;
        std::set<std::string> names;
        for (const auto& [uuid, name] : chosen) {
            const auto row = before.find(uuid);
            ASSERT_NE(row, before.end()) << name << " is not listed";
            EXPECT_EQ(row->second, name + "|");
            uuids.insert(uuid);
            names.insert(name);
        }
        ASSERT_TRUE(CopyToTheRight(uuids, uuids.size(), problem)) << problem;
        ASSERT_TRUE(Diff(problem)) << problem;
        const std::map<CUUID, std::string> after = Rows();
        std::vector<std::string> still;
        for (const auto& [uuid, name] : chosen) {
            const std::set<unsigned int> columns = Coloured(uuid);
            std::string carried;
            for (const unsigned int column : columns)
                if (kCarried.contains(column % 200))
                    carried += " " + std::to_string(column);
            // A pair alike in every column the window compares is not listed: when the copy
            // was made within the second its source was, its dates are alike too (the servers'
            // content is checked against the listing below).
            if (after.contains(uuid) && !carried.empty())
                still.push_back(after.at(uuid) + " differing in columns" + carried);
        }
        EXPECT_TRUE(still.empty()) << still.size() << " still listed:\n"
                                   << Lines(still) << "log:\n"
                                   << Lines(entriesAfterRun);
        std::map<CUUID, std::string> expected;
        ASSERT_TRUE(Expected(expected, problem)) << problem;
        const std::vector<std::string> unlike = Unlike(after, expected);
        EXPECT_TRUE(unlike.empty()) << Lines(unlike);
        ExpectAlike(path, names);
        ExpectBothSound();
    }

    // The explorer's "Export to archive..." of the folder at path (listed in parent) into dir,
    // through the export window; written gets the archive.
    bool Export(const std::string& path, const CUUID& parent, const std::filesystem::path& dir,
                std::filesystem::path& written, std::string& problem)
    {
        CUUID uuid;
        bool found = false;
        CVDBConstants::DBERROR error;
        engine::ObjectRecord record;
        if (!leftSession.Engine().ResolvePath(leftSession.Id(), path, 3, uuid, found, error) || !found ||
            !leftSession.Engine().GetObject(leftSession.Id(), uuid, parent, record, error)) {
            problem = "no " + path;
            return false;
        }
        std::filesystem::create_directories(dir);
        AddArchiveFolderToLRU(dir.wstring());
        const std::wstring name = kez::utils::FromUtf8(BaseName(path));
        CRowFiles row(leftId, uuid, name, record.type, 0, false);
        row.AddFolderUUID(parent);
        kez::explore::SExploreOperationRequest request;
        request.operation = kez::explore::EExploreOperation::eArchiveExport;
        request.serverId = leftId;
        request.rows.push_back(&row);
        request.proposedName = name;
        if (!kez::explore::OpenOrReport(request)) {
            problem = "the export window did not open";
            return false;
        }
        QWidget* widget = RoadConsole::WaitForWindow(L"Export to archive");
        auto* frame =
            widget ? dynamic_cast<CVFrameArchiveExport*>(CWnd::FromHandlePermanent(kez::ui::WindowFromWidget(widget)))
                   : nullptr;
        if (frame == nullptr) {
            problem = "no export window";
            return false;
        }
        const HWND handle = frame->GetSafeHwnd();
        written = frame->GetPath().GetFullPath();
        if (!RoadConsole::ClickWhenEnabled(widget, L"Export") ||
            !RunLoopUntil([&] { return !::IsWindow(handle); }, 300000) || !std::filesystem::exists(written)) {
            problem = "no archive written to " + written.string();
            return false;
        }
        return true;
    }

    RoadWorld world;
    SRoadServer left;
    SRoadServer right;
    RoadSession leftSession;
    RoadSession rightSession;
    RoadConsole console;
    std::uint16_t leftId = 0;
    std::uint16_t rightId = 0;
    CServerDiffFrame* window = nullptr;
    CServerDiffFilesFrame* files = nullptr;
    std::vector<std::wstring> entriesAfterRun;
};

TEST_P(ServerDiffRoadTest, ListsWhatTheServersHoldDifferently)
{
    std::string problem;
    ASSERT_TRUE(OpenWindow(problem)) << problem;
    ASSERT_TRUE(Diff(problem)) << problem;
    std::map<CUUID, std::string> expected;
    ASSERT_TRUE(Expected(expected, problem)) << problem;
    ASSERT_FALSE(expected.empty());
    const std::vector<std::string> unlike = Unlike(Rows(), expected);
    EXPECT_TRUE(unlike.empty()) << unlike.size() << " rows unlike the servers:\n" << Lines(unlike);
    EXPECT_EQ(files->GetWaitingCount(), 0U);
}

TEST_P(ServerDiffRoadTest, CopiedDifferencesAreGoneFromTheNextDiff)
{
    std::string problem;
    ASSERT_TRUE(OpenWindow(problem)) << problem;
    CopyFolderFilesAndDiffAgain("/Northwind Trailer/Fonts");
}

// A batch of files made on the left by `qzserver import` of a local folder: 100 files, or 1,000
// in the full run.
TEST_P(ServerDiffRoadTest, ASizedBatchOfDifferencesIsCopiedWhole)
{
    const std::size_t count = std::getenv("KEZ_ROADS_FULL") ? 1000 : 100;
    const std::filesystem::path local = kez::test::TestEnvironment::MakeTempDir("diffbatch") / "Batch";
    std::filesystem::create_directories(local);
    for (std::size_t i = 0; i < count; ++i) {
        std::string body = "newmtl diff_" + std::to_string(i) + "\n";
        for (std::size_t line = 0; line < 6 + i % 20; ++line)
            body += "Ks " + std::to_string((i * 29 + line * 13) % 100) + " 0." + std::to_string(line) + " 0.25\n";
        char name[32];
        std::snprintf(name, sizeof name, "diff_%04zu.mtl", i);
        WritePrivateFile(local / name, body);
    }
    const SToolRun imported =
        world.Tool(left, {"import", left.server, local.string(), "--into", "/data", "--port", std::to_string(left.port),
                          "--admin-password-file", world.AdminPasswordFile().string()});
    ASSERT_TRUE(imported.Ok()) << imported.Text();
    ASSERT_EQ(FilesOf("/data/Batch").size(), count);
    std::string problem;
    ASSERT_TRUE(OpenWindow(problem)) << problem;
    CopyFolderFilesAndDiffAgain("/data/Batch");
}

// A folder exported to an archive, one of its files renamed on the server afterwards: against the
// archive the window lists that file and no other file of the folder (an archive side delivers
// its files only, so the server's folders stand unpaired).
TEST_P(ServerDiffRoadTest, AnArchiveListsTheOneFileChangedSince)
{
    std::string problem;
    CUUID data;
    bool found = false;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(leftSession.Engine().ResolvePath(leftSession.Id(), "/data", 3, data, found, error) && found);
    std::filesystem::path archive;
    ASSERT_TRUE(
        Export("/data/Shared Fonts", data, kez::test::TestEnvironment::MakeTempDir("diffarchive"), archive, problem))
        << problem;
    SideByUuid side;
    ASSERT_TRUE(Side(leftSession, side, problem)) << problem;
    std::set<CUUID> exported;
    for (const auto& [uuid, object] : side)
        if (object.path.rfind("/data/Shared Fonts/", 0) == 0 &&
            !engine::ObjectRecord::IsContainerType(object.object.type))
            exported.insert(uuid);
    const std::map<CUUID, std::string> fonts = FilesOf("/data/Shared Fonts");
    ASSERT_FALSE(fonts.empty());
    const auto& [changed, name] = *fonts.begin();
    CUUID folder;
    ASSERT_TRUE(leftSession.Engine().ResolvePath(leftSession.Id(), "/data/Shared Fonts", 3, folder, found, error) &&
                found);
    ASSERT_TRUE(leftSession.Engine().RenameLink(leftSession.Id(), folder, changed, "renamed_" + name, error))
        << error.GetText();

    ASSERT_TRUE(OpenWindow(problem)) << problem;
    CServerDiffOptionsView* options = window->GetOptionsView();
    ASSERT_TRUE(
        options->OnArchiveDropped(&options->GetCbServerRight(),
                                  SFilePathParts(archive.parent_path().wstring(), archive.filename().wstring(), true)));
    ASSERT_TRUE(Diff(problem)) << problem;
    std::map<CUUID, std::string> listed;
    for (const auto& [uuid, text] : Rows())
        if (exported.contains(uuid))
            listed[uuid] = text;
    const std::map<CUUID, std::string> expected{{changed, "renamed_" + name + "|" + name}};
    const std::vector<std::string> unlike = Unlike(listed, expected);
    EXPECT_TRUE(unlike.empty()) << Lines(unlike);
    ExpectBothSound();
}

INSTANTIATE_TEST_SUITE_P(Roads, ServerDiffRoadTest, ::testing::Values(EWhere::embedded, EWhere::served),
                         [](const auto& info) { return std::string(WhereName(info.param)); });

} // namespace
} // namespace kez::roads
