/*
 * Opens the archive import window against a running server and checks what the user sees while an
 * import starts, pauses, stops, fails or ends. The fixture writes a .kza archive into a temporary
 * folder, and the tests pass that folder and a name to DisplayArchiveImportFrame. They find the
 * window in the registry of CVFrameArchiveImport, and an empty registry is their sign that it is
 * gone. The import has its own thread, so results are awaited by pumping messages with
 * RunLoopUntil. Message boxes are collected in boxes, and an answer to a question has to be queued
 * before the question comes up.
 */
#include "gui/archiveswindow/transfer/VFrameArchiveImport.h"

#include "base/platform/kezarchive/VArchiveDB.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "gui/archiveswindow/transfer/ArchiveFrames.h"
#include "gui/shell/seams/ArchiveViewSeams.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using kez::ui::test::RunLoopUntil;
namespace engine = kez::engine;

class VFrameArchiveImportTest : public kez::actionlog::test::ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failed base SetUp would
        // otherwise carry on here without a usable server.
        if (HasFatalFailure())
            return;
        dir = kez::test::TestEnvironment::MakeTempDir("archive-import-frame");
        // Creates file0.ma to file39.ma. The wrapper is needed because the ASSERTs inside
        // WriteArchive end that helper but not its caller.
        ASSERT_NO_FATAL_FAILURE(WriteArchive(40));
    }
    void TearDown() override
    {
        // Walks a copy, so a window that leaves the registry during the loop cannot upset the
        // iteration. The thread is told to stop and waited for before its window is destroyed, so
        // it never runs on with a window that no longer exists.
        for (const auto& [frame, server] : CVFrameArchiveImport::GetRegistry().Copy()) {
            frame->DoStopThread();
            frame->WaitForThreadEnd();
            frame->DestroyWindow();
        }
        // The condition is never true, so messages are pumped for the whole time limit and
        // leftovers of the destroyed windows can be handled before the base class tears down.
        RunLoopUntil([] { return false; }, 20);
        ServerWorkerFixture::TearDown();
    }

    // "work" with count more files, from number first on, exported whole from the top into
    // name.kza, protected when a password is given.
    void WriteArchive(int count, int first = 0, const char* name = "studio", const char* password = nullptr)
    {
        CVArchiveDB db{CKezDbI()};
        ASSERT_TRUE(db.OpenServerAny("Studio", "LOCALHOST", kez::test::kPort)) << db.GetLastErrorStr();
        ASSERT_TRUE(db.Login("Administrator", kez::test::kAdminPassword)) << db.GetLastErrorStr();
        // The numbers must continue after those already used, as the files stay in the folder:
        // SetUp makes 0 to 39, so WriteArchive(400, 40) adds 40 to 439 and exports 440 files in
        // all.
        for (int i = first; i < first + count; ++i)
            AddFile("file" + std::to_string(i) + ".ma");
        ASSERT_TRUE(db.SetRoot("/"));
        CVDBArchive archive(&db);
        archive.DB()->GetOriginalRoot() = db.GetUuidFast("/", -1);
        ASSERT_TRUE(archive.Add(folder, true)) << archive.GetLastErrorStr();
        // Has to come before Save, which writes the file. Only a null pointer means no protection;
        // an empty string would still be handed to SetCrypted.
        if (password != nullptr) {
            ASSERT_TRUE(archive.SetCrypted(password)) << archive.GetLastErrorStr();
        }
        ASSERT_TRUE(archive.Save((dir / (std::string(name) + ".kza")).string().c_str())) << archive.GetLastErrorStr();
    }

    // The only registered window.
    static CVFrameArchiveImport* OnlyFrame()
    {
        // Gives null for no window and also for two or more, so a window left over from an earlier
        // step shows up as a failure. The pointer is good only until the window closes, and an
        // import that succeeds closes it by itself.
        const auto frames = CVFrameArchiveImport::GetRegistry().Copy();
        return frames.size() == 1 ? frames.begin()->first : nullptr;
    }
    static std::wstring Text(const CWnd& window)
    {
        std::wstring text;
        window.GetWindowText(text);
        return text;
    }
    // Masking with MB_ICONMASK leaves at most 0xF0, so this value cannot collide with a real icon,
    // and 0 remains free to ask for a box without one.
    static constexpr UINT kAnyIcon = ~0u;
    ::testing::AssertionResult HasBox(const std::wstring& text, UINT icon = kAnyIcon) const
    {
        std::string shown;
        // The first box with the text decides: if its icon differs the result is a failure, even
        // if a later box with the same text would fit. The texts passed on the way are listed when
        // none matches.
        for (const auto& box : boxes.Boxes()) {
            if (box.text == text)
                return icon == kAnyIcon || (box.type & MB_ICONMASK) == icon
                           ? ::testing::AssertionSuccess()
                           : ::testing::AssertionFailure() << "icon " << (box.type & MB_ICONMASK) << " not " << icon;
            shown += "[" + kez::utils::ToUtf8(box.text) + "]";
        }
        return ::testing::AssertionFailure() << "boxes shown: " << shown;
    }
    bool WorkSessionInUse() const
    {
        return app->GetWorkSessions()->IsAnySessionInUse(serverId, nullptr, false, CVExecuteSessions::eInUseAll);
    }

    // Handed to the window as the folder, with the archive name given separately and without its
    // extension: "studio" becomes studio.kza.
    std::filesystem::path dir;
};

TEST_F(VFrameArchiveImportTest, AWindowWithACompleteArchiveImportsAtOnceAndClosesItself)
{
    ASSERT_TRUE(DisplayArchiveImportFrame(serverId, CUUID(), dir.wstring(), L"studio", nullptr, POINT{20, 20}));
    CVFrameArchiveImport* frame = OnlyFrame();
    ASSERT_NE(frame, nullptr);
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // rest of the title open.
    EXPECT_EQ(Text(*frame).rfind(L"Import archive to server 'Studio", 0), 0u) << kez::utils::ToUtf8(Text(*frame));
    ASSERT_NE(frame->GetArchivePath(), nullptr);
    EXPECT_EQ(frame->GetArchivePath()->GetFileName(), L"studio.kza");
    CVViewArchiveImport* view = frame->GetImportView();
    ASSERT_NE(view, nullptr);
    // Folder and name were complete, so the import is already under way and its choices are
    // locked.
    EXPECT_FALSE(view->GetFolderList().IsWindowEnabled());
    EXPECT_FALSE(view->GetByNameCheck().IsWindowEnabled());
    EXPECT_TRUE(view->GetProgress().IsWindowVisible());

    // The window closes itself on success, so frame and view must not be used after this wait.
    ASSERT_TRUE(RunLoopUntil([] { return CVFrameArchiveImport::GetRegistry().Size() == 0; }, 20000));
    EXPECT_TRUE(HasBox(L"Import from archive finished successfully!", MB_ICONINFORMATION));
    EXPECT_FALSE(WorkSessionInUse());
}

TEST_F(VFrameArchiveImportTest, PauseGivesTheSessionBackAndContinueFinishes)
{
    ASSERT_TRUE(DisplayArchiveImportFrame(serverId, CUUID(), dir.wstring(), L"studio", nullptr, POINT{20, 20}));
    CVFrameArchiveImport* frame = OnlyFrame();
    ASSERT_NE(frame, nullptr);
    CVViewArchiveImport* view = frame->GetImportView();
    // The same handler pauses a running import and, further down, continues a paused one. The
    // click merely asks for the pause; the caption "Continue" tells that the thread has really
    // stopped.
    view->OnBnClickedPbImport();
    EXPECT_FALSE(view->GetImportButton().IsWindowEnabled()) << "until the thread stands";
    ASSERT_TRUE(RunLoopUntil([&] { return Text(view->GetImportButton()) == L"Continue"; }, 20000));
    EXPECT_EQ(Text(view->GetProgress()), L"Paused");
    EXPECT_TRUE(view->GetImportButton().IsWindowEnabled());
    EXPECT_FALSE(WorkSessionInUse());

    // A hidden window that still runs is shown again and counted with its archive.
    frame->ShowWindow(SW_HIDE);
    std::map<std::uint16_t, std::vector<std::wstring>> names;
    EXPECT_EQ(ShowRunningArchiveImportFrames(255, &names), 1u);
    EXPECT_EQ(names, (std::map<std::uint16_t, std::vector<std::wstring>>{{serverId, {L"studio.kza"}}}));
    EXPECT_TRUE(frame->IsWindowVisible());
    // The map is optional; null is enough when just the count matters. The cast is needed because
    // serverId + 1 is computed as int.
    EXPECT_EQ(ShowRunningArchiveImportFrames(static_cast<std::uint16_t>(serverId + 1), nullptr), 0u);

    view->OnBnClickedPbImport();
    ASSERT_TRUE(RunLoopUntil([] { return CVFrameArchiveImport::GetRegistry().Size() == 0; }, 20000));
    EXPECT_TRUE(HasBox(L"Import from archive finished successfully!", MB_ICONINFORMATION));
}

TEST_F(VFrameArchiveImportTest, ClosingWhileRunningAsksAndGoesOnOrStops)
{
    struct SCase
    {
        const char* name;
        int answer;
        bool pausedBefore;
    };
    // Enough files that an import outlasts the window's start on a loaded machine.
    ASSERT_NO_FATAL_FAILURE(WriteArchive(400, 40));
    const SCase cases[] = {
        {"yes stops it and the window closes", IDYES, false},
        {"no lets it go on", IDNO, false},
        {"no keeps a paused import paused", IDNO, true},
    };
    // Each round has to wait until its window is gone, or OnlyFrame would find two windows in the
    // next round and return null.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the success box of the second case would satisfy the check of the third.
        boxes.Clear();
        ASSERT_TRUE(DisplayArchiveImportFrame(serverId, CUUID(), dir.wstring(), L"studio", nullptr, POINT{20, 20}));
        CVFrameArchiveImport* frame = OnlyFrame();
        ASSERT_NE(frame, nullptr);
        CVViewArchiveImport* view = frame->GetImportView();
        if (c.pausedBefore) {
            ASSERT_TRUE(frame->PauseThread());
            ASSERT_TRUE(RunLoopUntil([&] { return Text(view->GetImportButton()) == L"Continue"; }, 20000));
        }
        // Once the thread has ended there is nothing to cancel, so this names the real cause
        // instead of letting the question's check fail below.
        ASSERT_TRUE(frame->IsThreadRunning()) << "the import ended before it could be cancelled";
        // The box is shown inside the click handler, so the answer must be waiting before the
        // click.
        boxes.QueueAnswer(c.answer);
        view->OnBnClickedPbCancel();
        ASSERT_GE(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes().front().text,
                  L"The import from archive is actually running.\nAre you sure you want to cancel it?");
        if (c.answer == IDYES) {
            // Hiding happens within the click, while the window leaves the registry later, which
            // is why that is awaited separately.
            EXPECT_FALSE(frame->IsWindowVisible()) << "hidden at once";
            ASSERT_TRUE(RunLoopUntil([] { return CVFrameArchiveImport::GetRegistry().Size() == 0; }, 20000));
            EXPECT_FALSE(HasBox(L"Import from archive finished successfully!"));
            continue;
        }
        // After "no" the import must be as it was: still running in the second case, still paused
        // in the third. The paused one would never finish by itself, hence ContinueThread.
        EXPECT_EQ(frame->IsThreadPausing(), c.pausedBefore);
        if (c.pausedBefore)
            frame->ContinueThread();
        ASSERT_TRUE(RunLoopUntil([] { return CVFrameArchiveImport::GetRegistry().Size() == 0; }, 20000));
        EXPECT_TRUE(HasBox(L"Import from archive finished successfully!", MB_ICONINFORMATION));
    }
}

TEST_F(VFrameArchiveImportTest, ALoadErrorLeavesTheWindowOpenWithTheLibrarysText)
{
    {
        // The inner scope closes the stream, so the content is on disk before the window opens the
        // file.
        std::ofstream garbage(dir / "broken.kza", std::ios::binary);
        garbage << "not an archive";
    }
    ASSERT_TRUE(DisplayArchiveImportFrame(serverId, CUUID(), dir.wstring(), L"broken", nullptr, POINT{20, 20}));
    CVFrameArchiveImport* frame = OnlyFrame();
    ASSERT_NE(frame, nullptr);
    CVViewArchiveImport* view = frame->GetImportView();
    ASSERT_TRUE(RunLoopUntil([&] { return Text(view->GetCancelButton()) == L"Close"; }, 20000))
        << HasBox(L"Import from archive failed!").message();
    EXPECT_TRUE(HasBox(L"Import from archive failed!", MB_ICONEXCLAMATION));
    EXPECT_EQ(Text(view->GetNoteCaption()), L"Error:");
    EXPECT_EQ(Text(view->GetNote()).rfind(L"On loading: ", 0), 0u);
    // The reason after the prefix is not compared, just required to exist: the prefix has 12
    // characters, so the note needs at least 13.
    EXPECT_GT(Text(view->GetNote()).size(), std::wstring(L"On loading: ").size());
    EXPECT_EQ(view->GetNote().GetTextColor(), CVViewArchiveImport::kErrorColor);
    EXPECT_EQ(Text(view->GetProgress()), L"Finished with error");
    EXPECT_TRUE(view->GetCancelButton().IsWindowEnabled());
    EXPECT_EQ(frame->GetThread(), nullptr);
    EXPECT_EQ(CVFrameArchiveImport::GetRegistry().Size(), 1u) << "the window stays open";

    // No thread is left, so this click closes the window without a question and no answer is
    // queued.
    view->OnBnClickedPbCancel();
    ASSERT_TRUE(RunLoopUntil([] { return CVFrameArchiveImport::GetRegistry().Size() == 0; }));
}

// The archives window's memory of one archive's password.
class CRememberedPassword : public kez::shell::IArchivePasswords
{
public:
    CRememberedPassword(std::wstring path, std::string password)
        : m_path(std::move(path)), m_password(std::move(password))
    {
        // Installs itself for as long as it lives, and the destructor puts the previous object
        // back. Nested instances must therefore end in reverse order, and one must outlive any
        // import that may ask it.
        m_previous = kez::shell::SetArchivePasswords(this);
    }
    ~CRememberedPassword() override { kez::shell::SetArchivePasswords(m_previous); }
    bool IsAvailable() override { return true; }
    bool HasArchivePassword(const std::wstring& path) override { return path == m_path; }
    bool GetArchivePassword(const std::wstring& path, CVPWD& password) override
    {
        // The output is overwritten for an unknown path too, so the caller cannot go on with an
        // old password.
        password = path == m_path ? CVPWD(m_password) : CVPWD();
        return path == m_path;
    }
    // Ignores what it is given, so the remembered password stays the one from the constructor.
    void SetArchivePassword(const std::wstring&, const CVPWD&) override {}

private:
    std::wstring m_path;
    std::string m_password;
    kez::shell::IArchivePasswords* m_previous = nullptr;
};

TEST_F(VFrameArchiveImportTest, AProtectedArchiveOpensWithThePasswordTheArchivesWindowKnows)
{
    // Adds file100.ma and file101.ma to the 40 files from SetUp, so the protected archive holds
    // 42.
    ASSERT_NO_FATAL_FAILURE(WriteArchive(2, 100, "locked", "s3cret"));
    const std::wstring path = (dir / "locked.kza").wstring();
    for (const bool known : {false, true}) {
        SCOPED_TRACE(known ? "known" : "not known");
        boxes.Clear();
        // An empty path matches no real archive, which makes the password unknown. Both branches
        // below wait for the window to go before this object is destroyed.
        CRememberedPassword passwords(known ? path : std::wstring(), "s3cret");
        ASSERT_TRUE(DisplayArchiveImportFrame(serverId, CUUID(), dir.wstring(), L"locked", nullptr, POINT{20, 20}));
        if (known) {
            ASSERT_TRUE(RunLoopUntil([] { return CVFrameArchiveImport::GetRegistry().Size() == 0; }, 20000));
            EXPECT_TRUE(HasBox(L"Import from archive finished successfully!", MB_ICONINFORMATION));
            continue;
        }
        CVFrameArchiveImport* frame = OnlyFrame();
        ASSERT_NE(frame, nullptr);
        CVViewArchiveImport* view = frame->GetImportView();
        ASSERT_TRUE(RunLoopUntil([&] { return Text(view->GetCancelButton()) == L"Close"; }, 20000));
        EXPECT_TRUE(HasBox(L"Import from archive failed!", MB_ICONEXCLAMATION));
        EXPECT_EQ(Text(view->GetNote()).rfind(L"On loading: ", 0), 0u);
        view->OnBnClickedPbCancel();
        ASSERT_TRUE(RunLoopUntil([] { return CVFrameArchiveImport::GetRegistry().Size() == 0; }));
    }
}

TEST_F(VFrameArchiveImportTest, AnIncompletePathLetsTheUserChooseTheArchive)
{
    ASSERT_TRUE(DisplayArchiveImportFrame(serverId, CUUID(), L"", L"", nullptr, POINT{20, 20}));
    CVFrameArchiveImport* frame = OnlyFrame();
    ASSERT_NE(frame, nullptr);
    CVViewArchiveImport* view = frame->GetImportView();
    EXPECT_EQ(frame->GetThread(), nullptr);
    EXPECT_EQ(view->GetFolderList().GetCount(), 0);
    EXPECT_EQ(view->GetNameList().GetCount(), 0);
    EXPECT_FALSE(view->GetImportButton().IsWindowEnabled());

    // A folder with archives preselects the one written last; one without leaves no name.
    const auto empty = dir / "empty";
    std::filesystem::create_directory(empty);
    std::filesystem::copy_file(dir / "studio.kza", dir / "older.kza");
    std::filesystem::last_write_time(dir / "older.kza",
                                     std::filesystem::last_write_time(dir / "studio.kza") - std::chrono::hours(1));
    struct SCase
    {
        std::filesystem::path folder;
        int names;
        const wchar_t* selected;
        bool importEnabled;
    };
    // The first folder holds studio.kza and older.kza, the latter dated one hour back. By name
    // older.kza would come first, so the selection shows that the write time decides.
    const SCase cases[] = {{dir, 2, L"studio.kza", true}, {empty, 0, L"", false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.folder.string());
        // SetCurSel sends no selection message to the parent, so the handler has to be called by
        // hand.
        view->GetFolderList().SetCurSel(view->GetFolderList().AddString(c.folder.wstring().c_str()));
        view->OnCbnSelchangeCbArchivePath();
        EXPECT_EQ(view->GetNameList().GetCount(), c.names);
        std::wstring selected;
        // Without a selection GetCurSel returns a negative value; the text then stays empty and
        // matches the second case.
        if (view->GetNameList().GetCurSel() >= 0)
            view->GetNameList().GetLBText(view->GetNameList().GetCurSel(), selected);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(view->GetImportButton().IsWindowEnabled() != FALSE, c.importEnabled);
        EXPECT_EQ(frame->GetArchivePath()->m_Folder, c.folder.wstring());
    }
}

TEST_F(VFrameArchiveImportTest, WithoutAWorkerSessionNoWindowOpens)
{
    const std::size_t before = CVFrameArchiveImport::GetRegistry().Size();
    EXPECT_FALSE(DisplayArchiveImportFrame(77, CUUID(), dir.wstring(), L"studio", nullptr, POINT{20, 20}));
    EXPECT_EQ(CVFrameArchiveImport::GetRegistry().Size(), before);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Sorry,\nthe import from archive cannot be done!\n\nReason:\nYou are not anymore "
                                 L"logged into the Kez QZ Server.");

    // Stopping the windows of a server without any changes nothing.
    StopArchiveImportFramesOfServer(77);
    EXPECT_EQ(CVFrameArchiveImport::GetRegistry().Size(), before);
    EXPECT_EQ(ShowRunningArchiveImportFrames(255, nullptr), 0u);
}

TEST_F(VFrameArchiveImportTest, StoppingTheWindowsOfTheServerEndsTheirImports)
{
    ASSERT_TRUE(DisplayArchiveImportFrame(serverId, CUUID(), dir.wstring(), L"studio", nullptr, POINT{20, 20}));
    CVFrameArchiveImport* frame = OnlyFrame();
    ASSERT_NE(frame, nullptr);
    // Keeps the import from ending on its own, so the check after the call for the other server
    // cannot fail just because the import was quick.
    ASSERT_TRUE(frame->PauseThread());
    StopArchiveImportFramesOfServer(static_cast<std::uint16_t>(serverId + 1));
    EXPECT_TRUE(frame->IsThreadRunning());
    StopArchiveImportFramesOfServer(serverId);
    // Checked without pumping messages: the call returns only after the thread has ended. The
    // window itself leaves the registry later, through the message loop.
    EXPECT_FALSE(frame->IsThreadRunning()) << "waited for its end";
    EXPECT_FALSE(frame->IsWindowVisible());
    ASSERT_TRUE(RunLoopUntil([] { return CVFrameArchiveImport::GetRegistry().Size() == 0; }, 20000));
    EXPECT_FALSE(WorkSessionInUse());
}

} // namespace
