// Export to an archive and import into another server, as an operator does it: a top-level
// project of the demo, a folder inside another project (protected by a password) and a folder
// of "/data" exported through the explorer's "Export to archive..." and its window, then each
// archive imported into an empty server through the import window the explorer offers at the
// server; both sides compared object by object and both servers checked. The target is in the
// console's own naming service or behind a serve.

#include "base/abstractdata/RowFiles.h"
#include "base/archives/VQZMArchive.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/TextConversion.h"
#include "gui/archiveswindow/transfer/VFrameArchiveExport.h"
#include "gui/archiveswindow/transfer/VFrameArchiveImport.h"
#include "gui/explore/ExploreOperations.h"
#include "gui/platform/ui/Wnd.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainMenuIds.h"
#include "gui/shell/seams/ArchiveViewSeams.h"
#include "roads/RoadConsole.h"
#include "roads/RoadSnapshot.h"
#include "roads/RoadWorld.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <memory>

namespace kez::roads {
namespace {

using kez::ui::test::RunLoopUntil;

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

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
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (CWnd* window = FrameOf<CVFrameArchiveExport>(widget)
                                   ? static_cast<CWnd*>(FrameOf<CVFrameArchiveExport>(widget))
                                   : FrameOf<CVFrameArchiveImport>(widget))
                window->DestroyWindow();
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

    // The object at path and everything below it on both sides.
    void ExpectTheSame(const std::string& path)
    {
        RoadTree before;
        RoadTree after;
        std::string problem;
        ASSERT_TRUE(Snapshot(sourceSession, path, before, problem)) << problem;
        ASSERT_TRUE(Snapshot(targetSession, path, after, problem)) << path << ": " << problem;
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

INSTANTIATE_TEST_SUITE_P(Roads, ArchiveRoadTest, ::testing::Values(EWhere::embedded, EWhere::served),
                         [](const auto& info) { return std::string(WhereName(info.param)); });

} // namespace
} // namespace kez::roads
