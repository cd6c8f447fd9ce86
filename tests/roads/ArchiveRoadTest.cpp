// Export to an archive and import into another server, as an operator does it: a top-level
// project of the demo, a folder inside another project (protected by a password) and a folder
// of "/data" exported through the explorer's "Export to archive..." and its window, then each
// archive imported into an empty server through the import window the explorer offers at the
// server, or dropped on a folder of it (its analysis dialog continued, the action log run);
// both sides compared object by object and both servers checked. The target is in the
// console's own naming service or behind a serve.

#include "base/abstractdata/RowFiles.h"
#include "base/archives/VQZMArchive.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ActionLogWorkerArchiveImportRowFiles.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/archiveswindow/transfer/VFrameArchiveExport.h"
#include "gui/archiveswindow/transfer/VFrameArchiveImport.h"
#include "gui/explore/ExploreOperations.h"
#include "gui/explore/drops/DropTargetLcFoldersAndFiles.h"
#include "gui/platform/ui/Wnd.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/seams/ArchiveViewSeams.h"
#include "roads/RoadConsole.h"
#include "roads/RoadSnapshot.h"
#include "roads/RoadWorld.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <memory>

namespace kez::roads {
namespace {

using kez::ui::test::RunLoopUntil;

// The window object behind a top-level widget.
template <class Frame> Frame* FrameOf(QWidget* widget)
{
    return widget != nullptr ? dynamic_cast<Frame*>(CWnd::FromHandlePermanent(kez::ui::WindowFromWidget(widget)))
                             : nullptr;
}

// The titles of the visible top-level windows, for a failure's message.
std::string Titles()
{
    std::string titles;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            titles += " '" + widget->windowTitle().toStdString() + "'";
    return titles;
}

std::wstring TextOf(const CWnd& control)
{
    std::wstring text;
    control.GetWindowText(text);
    return text;
}

class ArchiveRoadTest : public ::testing::TestWithParam<EWhere>
{
protected:
    void SetUp() override
    {
        std::string problem;
        ASSERT_TRUE(world.MakeDemo("Demo", false, EWhere::embedded, source, problem)) << problem;
        ASSERT_TRUE(world.MakeEmpty("Empty", GetParam(), target, problem)) << problem;
        ASSERT_TRUE(world.Open(sourceSession, source, problem)) << problem;
        ASSERT_TRUE(world.Open(targetSession, target, problem)) << problem;
        ASSERT_TRUE(console.Start(problem)) << problem;
        ASSERT_TRUE(console.LogIn(source, "Administrator", RoadWorld::kAdminPassword, sourceId, problem)) << problem;
        ASSERT_TRUE(console.LogIn(target, "Administrator", RoadWorld::kAdminPassword, targetId, problem)) << problem;
        ASSERT_NE(sourceId, targetId);
        dir = kez::test::TestEnvironment::MakeTempDir("archives");
    }
    void TearDown() override
    {
        // A window a failed step left open.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            CWnd* window = FrameOf<CVFrameArchiveExport>(widget);
            if (window == nullptr)
                window = FrameOf<CVFrameArchiveImport>(widget);
            if (window != nullptr)
                window->DestroyWindow();
        }
        console.Stop();
        sourceSession.Close();
        targetSession.Close();
    }

    bool Resolve(RoadSession& session, const std::string& path, CUUID& uuid, std::uint16_t& type)
    {
        CVDBConstants::DBERROR error;
        bool found = false;
        if (!session.Engine().ResolvePath(session.Id(), path, 3, uuid, found, error) || !found)
            return false;
        engine::ObjectRecord record;
        type = session.Engine().GetObject(session.Id(), uuid, CUUID(), record, error) ? record.type : 1;
        return true;
    }

    // The main menu's View > Archives, once.
    bool OpenArchivesWindow()
    {
        if (!kez::shell::GetArchivePasswords().IsAvailable())
            console.Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_VIEW_ARCHIVES, 0), 0);
        return RunLoopUntil([] { return kez::shell::GetArchivePasswords().IsAvailable(); }, 20000);
    }

    // Types the password into the password dialog the export window opens, once it shows.
    static void AnswerPasswordDialog(const std::wstring& password)
    {
        QTimer::singleShot(0, [password] {
            QWidget* dialog = RoadConsole::WaitForWindow(L"Enter the password", 10000);
            if (dialog == nullptr)
                return;
            for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
                if (edit->isVisible())
                    edit->setText(QString::fromStdWString(password));
            RoadConsole::ClickWhenEnabled(dialog, L"OK", 5000);
        });
    }

    // The explorer's "Export to archive..." of the object at path (listed in folder) into
    // folder/name.kza, protected when a password is given, through the export window.
    bool Export(const std::string& path, const CUUID& folder, const std::filesystem::path& into,
                const std::wstring& password, std::filesystem::path& written, std::string& problem)
    {
        CUUID uuid;
        std::uint16_t type = 0;
        if (!Resolve(sourceSession, path, uuid, type)) {
            problem = "no " + path + " on the source";
            return false;
        }
        std::filesystem::create_directories(into);
        // The window offers the recently used folders, this one first.
        AddArchiveFolderToLRU(into.wstring());
        const std::wstring name = kez::utils::FromUtf8(std::filesystem::path(path).filename().string());
        CRowFiles row(sourceId, uuid, name, type, 0, false);
        row.AddFolderUUID(folder);
        kez::explore::SExploreOperationRequest request;
        request.operation = kez::explore::EExploreOperation::eArchiveExport;
        request.serverId = sourceId;
        request.rows.push_back(&row);
        request.proposedName = name;
        request.parent = nullptr; // as the explorer tree opens it: no owner
        if (!kez::explore::OpenOrReport(request)) {
            problem = "the export window did not open";
            return false;
        }
        QWidget* window = RoadConsole::WaitForWindow(L"Export to archive");
        CVFrameArchiveExport* frame = FrameOf<CVFrameArchiveExport>(window);
        if (window == nullptr || frame == nullptr) {
            problem = std::string("no export window") + (window ? " frame" : " widget") + "; windows:" + Titles();
            return false;
        }
        const HWND handle = frame->GetSafeHwnd();
        written = into / (name + L"." + g_strArchiveExtension);
        if (frame->GetPath().GetFullPath() != written.wstring()) {
            problem = "the export window proposes " + kez::utils::ToUtf8(frame->GetPath().GetFullPath());
            return false;
        }
        if (!password.empty()) {
            // The archives window, where protected archives are worked with, remembers it.
            if (!OpenArchivesWindow()) {
                problem = "the archives window does not open";
                return false;
            }
            AnswerPasswordDialog(password);
            if (!RoadConsole::ClickWhenEnabled(window, L"Apply password")) {
                problem = "no password button";
                return false;
            }
            RunLoopUntil([&] { return RoadConsole::WaitForWindow(L"Enter the password", 0) == nullptr; }, 10000);
        }
        if (!RoadConsole::ClickWhenEnabled(window, L"Export")) {
            problem = "no Export button";
            return false;
        }
        // A written archive closes its window.
        if (!RunLoopUntil([&] { return !::IsWindow(handle); }, 300000)) {
            problem = "the export window stayed: " + kez::utils::ToUtf8(TextOf(frame->GetViewTyped()->GetNoteText()));
            return false;
        }
        if (!std::filesystem::exists(written)) {
            problem = "no archive " + written.string();
            return false;
        }
        return true;
    }

    struct SImport
    {
        bool done = false;
        std::wstring note; // the window's note when it stayed open
    };
    // The explorer's "Import from archive..." at the target server, through the import window
    // on the archive the window proposes (the most recently used folder, its only archive).
    bool Import(const std::filesystem::path& archive, SImport& result, std::string& problem)
    {
        AddArchiveFolderToLRU(archive.parent_path().wstring());
        kez::explore::SExploreOperationRequest request;
        request.operation = kez::explore::EExploreOperation::eArchiveImport;
        request.serverId = targetId;
        request.targetServerId = targetId;
        request.parent = nullptr; // as the explorer tree opens it: no owner
        if (!kez::explore::OpenOrReport(request)) {
            problem = "the import window did not open";
            return false;
        }
        QWidget* window = RoadConsole::WaitForWindow(L"Import archive to server");
        CVFrameArchiveImport* frame = FrameOf<CVFrameArchiveImport>(window);
        if (window == nullptr || frame == nullptr) {
            problem = std::string("no import window") + (window ? " frame" : " widget") + "; windows:" + Titles();
            return false;
        }
        const HWND handle = frame->GetSafeHwnd();
        const SFilePathParts* chosen = frame->GetArchivePath();
        if (chosen == nullptr || chosen->GetFullPath() != archive.wstring()) {
            problem = "the import window proposes " + (chosen ? kez::utils::ToUtf8(chosen->GetFullPath()) : "nothing");
            return false;
        }
        if (!RoadConsole::ClickWhenEnabled(window, L"Import")) {
            problem = "no Import button";
            return false;
        }
        CVViewArchiveImport* view = frame->GetImportView();
        RunLoopUntil([&] { return !::IsWindow(handle) || TextOf(view->GetCancelButton()) == L"Close"; }, 300000);
        result.done = !::IsWindow(handle);
        if (!result.done) {
            result.note = TextOf(view->GetNote());
            view->OnBnClickedPbCancel();
            RunLoopUntil([&] { return !::IsWindow(handle); }, 10000);
        }
        return true;
    }

    // The explorer's drop of the archive file on a folder of the target: the analysis dialog
    // (its import mode chosen) continued; before the run, gone (when asked) removes the folder
    // as another user might. The entries after the run.
    bool Drop(const std::filesystem::path& archive, const CUUID& folder, const std::wstring& mode, bool gone,
              std::vector<std::wstring>& entries, std::string& problem)
    {
        if (!kez::explore::ImportWholeArchive(targetId, archive.wstring(), folder, nullptr)) {
            problem = "the drop opened nothing";
            return false;
        }
        QWidget* analysis = RoadConsole::WaitForWindow(L"Import from archive - Analysis");
        if (analysis == nullptr) {
            problem = "no analysis dialog; windows:" + Titles();
            return false;
        }
        bool chosen = false;
        for (QComboBox* box : analysis->findChildren<QComboBox*>())
            if (const int index = box->findText(QString::fromStdWString(mode)); index >= 0) {
                box->setCurrentIndex(index);
                chosen = true;
            }
        if (!chosen) {
            problem = "the analysis dialog offers no mode " + kez::utils::ToUtf8(mode);
            return false;
        }
        if (!RoadConsole::ClickWhenEnabled(analysis, L"Continue...")) {
            problem = "the analysis did not end with Continue...";
            return false;
        }
        CDlgActionLog* log = RoadConsole::WaitForActionLog(CActionLogWorkerArchiveImportRowFiles::kTypeName, 1);
        if (log == nullptr) {
            problem = "no action log with the entries";
            return false;
        }
        CVDBConstants::DBERROR error;
        if (gone && !targetSession.Engine().Remove(targetSession.Id(), folder, CUUID(), error)) {
            problem = "cannot remove the folder: " + error.GetText();
            return false;
        }
        if (!RoadConsole::Run(*log)) {
            problem = "the action log's run did not end";
            return false;
        }
        entries = RoadConsole::Entries(*log);
        RoadConsole::CloseActionLogs(CActionLogWorkerArchiveImportRowFiles::kTypeName);
        return true;
    }

    // The object at path and everything below it on both sides.
    void ExpectTheSame(const std::string& path, const std::string& restored = {})
    {
        RoadTree before;
        RoadTree after;
        std::string problem;
        const std::string there = restored.empty() ? path : restored;
        ASSERT_TRUE(Snapshot(sourceSession, path, before, problem)) << problem;
        ASSERT_TRUE(Snapshot(targetSession, there, after, problem)) << there << ": " << problem;
        EXPECT_FALSE(before.empty()) << path;
        SCompare compare;
        compare.keywords = true;
        compare.rights = true;
        const std::vector<std::string> differences = Differences(before, after, compare);
        EXPECT_TRUE(differences.empty()) << path << ":\n" << Lines(differences);
        EXPECT_TRUE(FilesWithoutTheirContent(after).empty()) << Lines(FilesWithoutTheirContent(after));
    }
    bool OnTarget(const std::string& path)
    {
        CUUID uuid;
        std::uint16_t type = 0;
        return Resolve(targetSession, path, uuid, type);
    }

    void ExpectBothSound()
    {
        for (const SRoadServer* server : {&source, &target}) {
            const SToolRun check = world.Check(*server);
            EXPECT_TRUE(check.Ok()) << server->server << ": " << check.Text();
        }
    }

    RoadWorld world;
    SRoadServer source;
    SRoadServer target;
    RoadSession sourceSession;
    RoadSession targetSession;
    RoadConsole console;
    std::uint16_t sourceId = 0;
    std::uint16_t targetId = 0;
    std::filesystem::path dir;
};

// Each archive comes back where its objects were: a top-level project at the top, a folder of
// another project inside that project (made on the way), a folder of "/data" inside "/data";
// the protected one with the password the export gave it.
TEST_P(ArchiveRoadTest, ProjectsAndFoldersComeBackWhereTheyWere)
{
    CUUID harbor;
    std::uint16_t type = 0;
    ASSERT_TRUE(Resolve(sourceSession, "/Harbor Documentary", harbor, type));
    RoadTree inHarbor;
    std::string problem;
    ASSERT_TRUE(Snapshot(sourceSession, "/Harbor Documentary", inHarbor, problem)) << problem;
    std::string folderOfHarbor;
    for (const auto& [path, object] : inHarbor)
        if (engine::ObjectRecord::IsContainerType(object.type) && path.find('/', 1) == std::string::npos) {
            folderOfHarbor = "/Harbor Documentary" + path;
            break;
        }
    ASSERT_FALSE(folderOfHarbor.empty());
    CUUID data;
    ASSERT_TRUE(Resolve(sourceSession, "/data", data, type));

    struct SCase
    {
        const char* name;
        std::string path;
        CUUID folder;
        std::wstring password;
    };
    const SCase cases[] = {
        {"a top-level project", "/Aurora Commercial", CUUID(), L""},
        {"a folder inside another project, protected", folderOfHarbor, harbor, L"road archive secret"},
        {"a folder of /data", "/data/Shared Fonts", data, L""},
    };
    int n = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(OnTarget(c.path)) << "the empty server holds " << c.path;
        std::filesystem::path archive;
        ASSERT_TRUE(Export(c.path, c.folder, dir / std::to_string(++n), c.password, archive, problem)) << problem;
        {
            // Protected exactly when a password was given, and by that password.
            CVDBArchive written;
            ASSERT_TRUE(written.Load(archive.string().c_str(), 0)) << written.GetLastErrorStr();
            ASSERT_EQ(written.NeedPassword(), !c.password.empty());
            if (!c.password.empty()) {
                EXPECT_TRUE(written.Approve(kez::utils::ToUtf8(c.password).c_str())) << written.GetLastErrorStr();
            }
        }
        SImport imported;
        ASSERT_TRUE(Import(archive, imported, problem)) << problem;
        EXPECT_TRUE(imported.done) << kez::utils::ToUtf8(imported.note);
        ExpectTheSame(c.path);
        EXPECT_FALSE(OnTarget("/data" + c.path)) << "came back inside /data";
    }
    ExpectBothSound();
}

// The archive file dropped on a folder of the target restores below that folder; a folder gone
// before the run gets nothing, anywhere, and each entry says why.
TEST_P(ArchiveRoadTest, ADroppedArchiveGoesIntoItsFolderOrIsRefused)
{
    std::string problem;
    CUUID data;
    std::uint16_t type = 0;
    ASSERT_TRUE(Resolve(sourceSession, "/data", data, type));
    std::filesystem::path archive;
    ASSERT_TRUE(Export("/data/Shared Fonts", data, dir / "dropped", L"", archive, problem)) << problem;
    CUUID targetData;
    ASSERT_TRUE(Resolve(targetSession, "/data", targetData, type));
    const std::wstring underTheFolder = L"Rebuild structure under target folder";

    CVDBConstants::DBERROR error;
    CUUID incoming;
    ASSERT_TRUE(targetSession.Engine().AddContainer(targetSession.Id(), targetData, "Incoming", 1, incoming, error))
        << error.GetText();
    std::vector<std::wstring> entries;
    ASSERT_TRUE(Drop(archive, incoming, underTheFolder, false, entries, problem)) << problem;
    ASSERT_FALSE(entries.empty());
    for (const std::wstring& entry : entries)
        EXPECT_EQ(entry.rfind(L"Successfully imported!", 0), 0u) << Lines(entries);
    ExpectTheSame("/data/Shared Fonts", "/data/Incoming/Shared Fonts");
    EXPECT_FALSE(OnTarget("/data/Shared Fonts")) << "restored at its old place instead";

    RoadTree before;
    ASSERT_TRUE(Snapshot(targetSession, "/", before, problem)) << problem;
    CUUID gone;
    ASSERT_TRUE(targetSession.Engine().AddContainer(targetSession.Id(), targetData, "Gone", 1, gone, error))
        << error.GetText();
    ASSERT_TRUE(Drop(archive, gone, underTheFolder, true, entries, problem)) << problem;
    ASSERT_FALSE(entries.empty());
    for (const std::wstring& entry : entries) {
        EXPECT_EQ(entry.rfind(L"Error occurred while importing! | ", 0), 0u) << Lines(entries);
        EXPECT_GT(entry.size(), std::wstring(L"Error occurred while importing! | ").size()) << "no reason";
    }
    RoadTree after;
    ASSERT_TRUE(Snapshot(targetSession, "/", after, problem)) << problem;
    EXPECT_EQ(after.size(), before.size()) << "restored somewhere after all";
    ExpectBothSound();
}

INSTANTIATE_TEST_SUITE_P(Roads, ArchiveRoadTest, ::testing::Values(EWhere::embedded, EWhere::served),
                         [](const auto& info) { return std::string(WhereName(info.param)); });

} // namespace
} // namespace kez::roads
