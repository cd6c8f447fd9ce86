/*
 * Runs the archive export window against a server worker, in both its forms: one creates an empty
 * archive, the other exports objects on a thread of its own. The fixture opens windows, remembers
 * their handles and destroys what is left at the end, since a window may close by itself once its
 * work is done. Message boxes are answered from a queue and compared by text. To examine a running
 * export at leisure, HeldPasswords stops the export thread inside its call to the password memory
 * until the export is asked to stop.
 */
#include "gui/archiveswindow/transfer/VFrameArchiveExport.h"

#include "base/abstractdata/RowFiles.h"
#include "base/archives/VQZMArchive.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsArchivesExport.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/kezdbi/VPWD.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "gui/archiveswindow/ArchivesNewArchive.h"
#include "gui/archiveswindow/transfer/ArchiveFrames.h"
#include "gui/shell/seams/ArchiveViewSeams.h"
#include "support/FileDialogTestSupport.h"
#include "support/RecordingWindowTarget.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <QFileDialog>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using View = CVViewArchiveExport;
using Frame = CVFrameArchiveExport;
using kez::ui::test::RunLoopUntil;

// The archives window's password memory. A call from another thread than the UI thread waits
// while holding is set, until it is cleared or the export is asked to stop.
class HeldPasswords : public kez::shell::IArchivePasswords
{
public:
    // Installs itself as the process-wide password memory and keeps the one before, which the
    // destructor puts back. The creating thread counts as the UI thread.
    HeldPasswords() : m_uiThread(std::this_thread::get_id()) { m_previous = kez::shell::SetArchivePasswords(this); }
    ~HeldPasswords() override { kez::shell::SetArchivePasswords(m_previous); }

    bool IsAvailable() override { return true; }
    bool HasArchivePassword(const std::wstring& path) override
    {
        std::lock_guard lock(m_mutex);
        return remembered.count(path) != 0;
    }
    bool GetArchivePassword(const std::wstring& path, CVPWD& password) override
    {
        std::lock_guard lock(m_mutex);
        const auto it = remembered.find(path);
        // A miss overwrites the output with an empty password, so the caller does not keep an
        // older value.
        password = it != remembered.end() ? it->second : CVPWD();
        return it != remembered.end();
    }
    void SetArchivePassword(const std::wstring& path, const CVPWD& password) override
    {
        std::unique_lock lock(m_mutex);
        // Stored before any waiting, so the UI thread can already read the password while the
        // export thread is held.
        remembered[path] = password;
        // The UI thread must not wait here: it is the one that ends the hold, so the test would
        // hang.
        if (std::this_thread::get_id() == m_uiThread)
            return;
        // Tells the test that the export thread has arrived. Each wait_for gives up the mutex for
        // up to 10 ms, so the UI thread can still use this object during the hold. An empty
        // stopRequested is not called; then only clearing holding ends the loop.
        waiting = true;
        // Polled: the stop request of the export does not notify this object.
        while (holding && !(stopRequested && stopRequested()))
            m_signal.wait_for(lock, std::chrono::milliseconds(10));
        waiting = false;
    }
    // Copies the passwords as readable text under the lock, so tests can compare them without
    // touching the shared map.
    std::map<std::wstring, std::string> Plain()
    {
        std::lock_guard lock(m_mutex);
        std::map<std::wstring, std::string> plain;
        for (const auto& [path, password] : remembered)
            plain[path] = password.Unscrambled();
        return plain;
    }

    std::atomic<bool> holding{false};
    std::atomic<bool> waiting{false};
    // Called on the export thread with the mutex held, so it must not call back into this object.
    // Tests set it before they start the export.
    std::function<bool()> stopRequested;
    std::map<std::wstring, CVPWD> remembered;

private:
    std::thread::id m_uiThread;
    std::mutex m_mutex;
    std::condition_variable m_signal;
    kez::shell::IArchivePasswords* m_previous = nullptr;
};

class VFrameArchiveExportTest : public kez::actionlog::test::ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        dir = kez::test::TestEnvironment::MakeTempDir("export-window");
        notifyTarget = std::make_shared<kez::test::RecordingWindowTarget>();
        notify = kez::win::CreateWindowHandle(notifyTarget);
        passwords = std::make_unique<HeldPasswords>();
    }
    void TearDown() override
    {
        // A frame that closed by itself may already be deleted, so its pointer serves only as a
        // key until the registry or the saved window handle shows that it still exists. Both
        // questions are needed: a new-archive window is not registered, but its handle is known.
        for (Frame* frame : frames)
            if (Frame::IsRegistered(frame) || ::IsWindow(frameWindows[frame]))
                frame->DestroyWindow();
        // The condition is never true, so the loop runs for its full limit of 20 and handles what
        // the destroyed windows have left queued. Only then is the password memory taken away.
        RunLoopUntil([] { return false; }, 20);
        passwords.reset();
        kez::win::DestroyWindowHandle(notify);
        rows.clear();
        ServerWorkerFixture::TearDown();
    }

    Frame* NewArchiveFrame(const std::wstring& folder)
    {
        Frame* frame = Frame::CreateFrameNewArchive(SFilePathParts(folder, L"", false), nullptr, notify, POINT{10, 10},
                                                    SIZE{400, 176});
        if (frame != nullptr) {
            frames.push_back(frame);
            // The handle is saved while the frame is alive, so Gone and TearDown can later ask for
            // the window without dereferencing the frame.
            frameWindows[frame] = frame->GetSafeHwnd();
        }
        return frame;
    }
    static View& ViewOf(Frame& frame) { return *frame.GetViewTyped(); }
    static std::wstring TextOf(const CWnd& control)
    {
        std::wstring text;
        control.GetWindowText(text);
        return text;
    }
    bool Gone(Frame* frame)
    {
        // Runs the event loop while it waits, since the window can close only when its messages
        // are handled. Answers false when the window is still there at the limit.
        return RunLoopUntil([&] { return !::IsWindow(frameWindows[frame]); }, 15000);
    }
    std::vector<const CRowFiles*> Objects()
    {
        // The pointers are borrowed from rows and hold until rows is cleared in TearDown.
        std::vector<const CRowFiles*> objects;
        for (const auto& row : rows)
            objects.push_back(row.get());
        return objects;
    }
    // The registered export window opened last, or null.
    Frame* OpenExport(const std::wstring& name)
    {
        // The count tells an opened window from a refused one: null is returned when the call
        // fails and also when the number of registered windows did not grow by exactly one.
        const std::size_t before = Frame::RegisteredCount();
        if (!DisplayArchiveExportFrame(serverId, Objects(), name, dir.wstring(), nullptr, POINT{20, 20}))
            return nullptr;
        if (Frame::RegisteredCount() != before + 1)
            return nullptr;
        Frame* found = nullptr;
        // Takes the last registered frame among the thread's top-level windows. With a single
        // export window open, as in these tests, that is the new one.
        for (CWnd* window : CWnd::GetTopLevelWindows(::GetCurrentThreadId()))
            if (auto* frame = dynamic_cast<Frame*>(window); frame != nullptr && Frame::IsRegistered(frame))
                found = frame;
        if (found != nullptr) {
            frames.push_back(found);
            frameWindows[found] = found->GetSafeHwnd();
        }
        return found;
    }
    void AddRows()
    {
        const CUUID a = AddFile("a.ma");
        const CUUID b = AddFile("b.ma");
        // Both objects exist on the server and get a folder, so they can be exported. A test that
        // needs a failure adds a further row of its own.
        for (const CUUID& uuid : {a, b}) {
            rows.push_back(Row(uuid, L"row"));
            rows.back()->AddFolderUUID(folder);
        }
    }

    fs::path dir;
    std::shared_ptr<kez::test::RecordingWindowTarget> notifyTarget;
    HWND notify = nullptr;
    std::unique_ptr<HeldPasswords> passwords;
    std::vector<std::unique_ptr<CRowFiles>> rows;
    std::vector<Frame*> frames;
    std::map<Frame*, HWND> frameWindows;
};

TEST_F(VFrameArchiveExportTest, TheTargetChecksShowTheirMessagesInOrder)
{
    const fs::path readOnly = dir / "locked.kza";
    // Two files stand in the way of the names "locked" and "taken": with the extension kza set
    // below, these become locked.kza, which is made read-only, and taken.kza, which can be
    // written.
    std::ofstream(readOnly) << "x";
    ::chmod(readOnly.c_str(), 0444);
    std::ofstream(dir / "taken.kza") << "x";
    struct Case
    {
        const char* what;
        // Folder and name are put straight into the frame's path. An answer of 0 means that no
        // question is expected, so none is queued.
        std::wstring folder;
        std::wstring name;
        int answer;
        bool valid;
        std::wstring message;
    };
    const std::wstring folderText = dir.wstring();
    const Case cases[] = {
        {"bad name", folderText, L"a*b", 0, false,
         L"The name of the file contains invalid characters.\n\nPlease specify a correct name without '*', '\"', '|', "
         L"'?', '>', '<', ':', '/' or '\\'!"},
        {"bad folder", L"relative/folder", L"ok", 0, false,
         L"The folder contains invalid characters.\n\nPlease specify a correct folder without '*', '\"', '|', '?', "
         L"'>', '<', ':' or '/'!"},
        {"missing folder", folderText + L"/gone", L"ok", 0, false,
         L"The directory does not exist.\n\nPlease select an existing directory!"},
        {"read only", folderText, L"locked", 0, ::geteuid() == 0,
         L"'locked.kza' already exists in\n'" + folderText +
             L"'\nand is set to read only.\n\nTry again with a different filename."},
        {"replace refused", folderText, L"taken", IDNO, false,
         L"'taken.kza' already exists in\n'" + folderText + L"'\n\nDo you want to replace it?"},
        {"replace accepted", folderText, L"taken", IDYES, true,
         L"'taken.kza' already exists in\n'" + folderText + L"'\n\nDo you want to replace it?"},
        {"new file", folderText, L"fresh", 0, true, L""},
    };
    Frame* frame = NewArchiveFrame(folderText);
    ASSERT_NE(frame, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The permission bits do not stop root from writing, so the read-only message cannot be
        // provoked there and the case is passed over.
        if (c.message.find(L"read only") != std::wstring::npos && ::geteuid() == 0)
            continue; // root writes read-only files
        boxes.Clear();
        if (c.answer != 0)
            boxes.QueueAnswer(c.answer);
        frame->GetPath().m_Folder = c.folder;
        frame->GetPath().m_Name = c.name;
        frame->GetPath().m_Extension = L"kza";
        EXPECT_EQ(ViewOf(*frame).ValidateTarget(true), c.valid);
        if (c.message.empty()) {
            EXPECT_EQ(boxes.Count(), 0u);
        } else {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, c.message);
        }
        // Without messages the same answer comes silently (a question counts as refused).
        boxes.Clear();
        // The two replace cases are left out here, because without messages a question counts as
        // refused, and "replace accepted" would then differ from its valid column.
        if (c.answer == 0) {
            EXPECT_EQ(ViewOf(*frame).ValidateTarget(false), c.valid);
        }
    }
}

TEST_F(VFrameArchiveExportTest, TheFolderListOffersTheRecentFoldersAndTheNameComesFromTheTemplate)
{
    const fs::path other = kez::test::TestEnvironment::MakeTempDir("export-window-other");
    const fs::path unlisted = kez::test::TestEnvironment::MakeTempDir("export-window-unlisted");
    // The folder added last comes first in the list. Adding other and then dir gives dir, other,
    // and dir is also the choice when the window gets no folder.
    AddArchiveFolderToLRU(other.wstring());
    AddArchiveFolderToLRU(dir.wstring());
    struct Case
    {
        const char* what;
        std::wstring folder;
        std::vector<std::wstring> listed;
        std::wstring selected;
    };
    // A folder that is not among the recent ones is appended after them and selected, so the third
    // list has three entries.
    const Case cases[] = {
        {"no folder", L"", {dir.wstring(), other.wstring()}, dir.wstring()},
        {"a recent folder", other.wstring(), {dir.wstring(), other.wstring()}, other.wstring()},
        {"another folder",
         unlisted.wstring(),
         {dir.wstring(), other.wstring(), unlisted.wstring()},
         unlisted.wstring()},
    };
    COptionsArchivesExport* options = CKezDbManagerOptions::Instance()->GetOptionsArchivesExport();
    ASSERT_NE(options, nullptr);
    const std::wstring defaultTemplate =
        options->GetOptionString(COptionsArchivesExport::idDefaultTemplateNameForNewArchive);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame* frame = NewArchiveFrame(c.folder);
        ASSERT_NE(frame, nullptr);
        View& view = ViewOf(*frame);
        std::vector<std::wstring> listed;
        for (int i = 0; i < view.GetFolderList().GetCount(); ++i) {
            std::wstring text;
            view.GetFolderList().GetLBText(i, text);
            listed.push_back(text);
        }
        EXPECT_EQ(listed, c.listed);
        std::wstring selected;
        view.GetFolderList().GetLBText(view.GetFolderList().GetCurSel(), selected);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(frame->GetPath().m_Folder, c.selected);
        EXPECT_EQ(frame->GetPath().m_Extension, g_strArchiveExtension);
        EXPECT_EQ(TextOf(view.GetExtensionEdit()), g_strArchiveExtension);
        // Without a name of its own the window takes the default template's, and shows which.
        EXPECT_EQ(TextOf(view.GetNameEdit()), View::EvaluateTemplate(defaultTemplate));
        if (!defaultTemplate.empty()) {
            std::wstring chosen;
            ASSERT_NE(view.GetTemplateList().GetCurSel(), CB_ERR);
            view.GetTemplateList().GetLBText(view.GetTemplateList().GetCurSel(), chosen);
            EXPECT_EQ(chosen, defaultTemplate);
        }
        // Closed before the next case, so only one window is open at a time. TearDown finds it
        // unregistered and its handle dead, and skips it.
        frame->DestroyWindow();
    }
}

TEST_F(VFrameArchiveExportTest, AChosenFolderTheArchivesCannotTakeIsRefusedInThisSystemsWords)
{
    struct Case
    {
        const char* what;
        std::string folder;
        bool valid;
    };
    const Case cases[] = {
        {"a plain folder", "plain", true},
        {"a backslash inside", "back\\slash", false},
        {"a backslash at the end", "ends\\", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path chosen = dir / c.folder;
        // The folders are really created, which works because a backslash is an ordinary character
        // in file names here. The refusal therefore concerns the character and not a missing
        // folder.
        fs::create_directories(chosen);
        Frame* frame = NewArchiveFrame(dir.wstring());
        ASSERT_NE(frame, nullptr);
        boxes.Clear();
        // Must be arranged before the click, since OnBnClickedPbBrowse returns only when the modal
        // dialog has closed.
        kez::ui::test::WhenModalShown<QFileDialog>([&](QFileDialog& shown) {
            shown.setDirectory(QString::fromStdString(dir.string()));
            kez::ui::test::TypeFileName(shown, QString::fromStdString(c.folder));
            // QFileDialog makes accept protected while QDialog has it public. The cast gives
            // access, and the virtual call still runs the file dialog's own version.
            static_cast<QDialog&>(shown).accept();
        });
        ViewOf(*frame).OnBnClickedPbBrowse();
        if (c.valid) {
            EXPECT_EQ(boxes.Count(), 0u) << boxes.Last().text;
            EXPECT_EQ(frame->GetPath().m_Folder, chosen.wstring());
        } else {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text,
                      L"Sorry,\nthe folder you have chosen is not valid:\n'" + chosen.wstring() +
                          L"'\nArchives cannot be kept in a folder whose path holds a '\\'.\nPlease choose another "
                          L"folder!");
            // The mask keeps only the icon bits, so the buttons of the box do not matter to the
            // comparison.
            EXPECT_EQ(boxes.Last().type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
            EXPECT_EQ(frame->GetPath().m_Folder, dir.wstring()) << "the folder before stays";
        }
        frame->DestroyWindow();
    }
}

TEST_F(VFrameArchiveExportTest, TheNewArchiveWindowCreatesAnEmptyArchiveAndTellsTheTree)
{
    struct Case
    {
        const char* what;
        const char* password;
    };
    for (const Case c : {Case{"plain", nullptr}, Case{"protected", "s3cret"}}) {
        SCOPED_TRACE(c.what);
        Frame* frame = NewArchiveFrame(dir.wstring());
        ASSERT_NE(frame, nullptr);
        View& view = ViewOf(*frame);
        EXPECT_EQ(TextOf(view.GetExportButton()), L"&OK");
        EXPECT_FALSE(view.GetProgressLine().IsWindowVisible());
        // The layout differs when nothing is exported: the button moves up to the unused progress
        // row, and the window ends up lower than its dialog template, whose height is converted
        // from dialog units to pixels for the comparison.
        RECT ok{};
        RECT progress{};
        view.GetExportButton().GetWindowRect(&ok);
        view.GetProgressCaption().GetWindowRect(&progress);
        EXPECT_EQ(ok.top, progress.top) << "the button sits on the progress row";
        RECT password{};
        view.GetPasswordButton().GetWindowRect(&password);
        EXPECT_EQ(password.top, ok.top);
        EXPECT_TRUE(view.GetPasswordButton().IsWindowVisible());
        EXPECT_FALSE(view.GetAllLinkNamesCheck().IsWindowVisible());
        EXPECT_LT(view.GetTotalSize().cy, ::DialogUnitsToPixels(0, 0, 10, View::kTemplateHeight).bottom);

        const std::wstring name = kez::utils::FromUtf8(c.what);
        view.GetNameEdit().SetWindowText(name.c_str());
        // No further call is made after the text is set, so the edit's change notification alone
        // must have carried the name into the path.
        EXPECT_EQ(frame->GetPath().m_Name, name);
        EXPECT_TRUE(view.GetExportButton().IsWindowEnabled());
        if (c.password != nullptr)
            view.SetPassword(CVPWD(c.password));
        boxes.Clear();
        // The archive is written within this call: the file is examined next without running the
        // event loop or waiting for a thread.
        view.OnBnClickedPbExport();
        EXPECT_EQ(boxes.Count(), 0u) << boxes.Last().text;

        const fs::path file = dir / (std::string(c.what) + ".kza");
        ASSERT_TRUE(CVDBArchive::IsArchive(file.string().c_str()));
        CVDBArchive archive;
        ASSERT_TRUE(archive.Load(file.string().c_str(), CVDBArchive::eModeContent));
        EXPECT_EQ(archive.NeedPassword(), c.password != nullptr);
        if (c.password != nullptr) {
            EXPECT_TRUE(archive.Approve(c.password));
            // The password is remembered under the full path of the new file, the same text that
            // names it in the posted message below.
            EXPECT_EQ(passwords->Plain()[file.wstring()], c.password);
        }
        EXPECT_EQ(archive.GetNumberEntries(), 0u);

        std::vector<std::wstring> lru;
        GetArchiveFoldersFromLRU(lru, true, 10);
        ASSERT_FALSE(lru.empty());
        // Creating an archive moves its folder to the front of the recent folders.
        EXPECT_EQ(lru.front(), dir.wstring());

        std::vector<SFilePathParts> posted;
        // The message carries a heap-allocated path in wParam that belongs to the receiver, so the
        // handler takes it into a unique_ptr to free it after copying.
        notifyTarget->SetHandler([&](const MSG& msg) -> LRESULT {
            EXPECT_EQ(msg.message, Frame::m_stcuiMessage);
            std::unique_ptr<SFilePathParts> path(reinterpret_cast<SFilePathParts*>(msg.wParam));
            posted.push_back(*path);
            return 0;
        });
        notifyTarget->DeliverAll();
        // The handler refers to the local vector posted, so it is removed before that vector goes
        // out of scope.
        notifyTarget->SetHandler({});
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted.front().GetFullPath(), file.wstring());
        EXPECT_TRUE(Gone(frame));
    }
}

TEST_F(VFrameArchiveExportTest, AnExportToANewFileStartsAtOnceAndClosesWhenWritten)
{
    AddRows();
    // The slash cannot stand in a file name and becomes an underscore: "shots/day" is written as
    // shots_day.kza. No such file exists yet, so the thread starts without a click.
    Frame* frame = OpenExport(L"shots/day");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetPath().m_Name, L"shots_day") << "the name is made a file name";
    EXPECT_EQ(frame->GetObjects().size(), 2u);
    EXPECT_NE(frame->GetObjects().front(), rows.front().get()) << "the window keeps copies";
    EXPECT_TRUE(frame->GetAllLinkNames());
    ASSERT_TRUE(Gone(frame));
    // The window has closed, so frame is used only as a key from here on and must not be
    // dereferenced.
    EXPECT_FALSE(Frame::IsRegistered(frame));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Export to archive finished successfully!");
    EXPECT_EQ(boxes.Last().type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION)) << "a success is no warning";
    CVDBArchive archive;
    ASSERT_TRUE(archive.Load((dir / "shots_day.kza").string().c_str(), CVDBArchive::eModeContent));
    EXPECT_EQ(archive.GetNumberEntries(), 2u);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
}

TEST_F(VFrameArchiveExportTest, RunningWindowsAreShownCountedAndStoppedByServer)
{
    AddRows();
    // The existing file keeps the export from starting by itself. Its text "old" later shows
    // whether a cancelled export has touched it.
    std::ofstream(dir / "studio.kza") << "old";
    Frame* frame = OpenExport(L"studio");
    ASSERT_NE(frame, nullptr);
    View& view = ViewOf(*frame);
    EXPECT_EQ(frame->GetThread(), nullptr) << "an existing file waits for the user";
    // The window is registered but has no running thread, so it does not count as running.
    EXPECT_EQ(ShowRunningArchiveExportFrames(255, nullptr), 0u);

    // Export: replacing is refused first, then accepted; the thread holds in the password
    // memory until the stop.
    boxes.QueueAnswer(IDNO);
    view.OnBnClickedPbExport();
    EXPECT_EQ(frame->GetThread(), nullptr);
    passwords->holding = true;
    // Lets the held thread notice the stop request, since holding stays true to the end of the
    // test. The frame's thread may not be set yet, hence the null check.
    passwords->stopRequested = [frame] { return frame->GetThread() && frame->GetThread()->IsStopRequested(nullptr); };
    // Gives the export a password to store; HeldPasswords catches the thread in exactly that call.
    view.SetPassword(CVPWD("pw"));
    boxes.QueueAnswer(IDYES);
    view.OnBnClickedPbExport();
    ASSERT_NE(frame->GetThread(), nullptr);
    // Once waiting is set, the thread is inside the hold and cannot finish, so the state checked
    // from here on does not depend on timing.
    ASSERT_TRUE(RunLoopUntil([&] { return passwords->waiting.load(); }, 15000));
    EXPECT_FALSE(view.GetNameEdit().IsWindowEnabled());
    EXPECT_TRUE(view.GetProgressLine().IsWindowVisible());

    frame->ShowWindow(SW_HIDE);
    std::map<std::uint16_t, std::vector<std::wstring>> names;
    EXPECT_EQ(ShowRunningArchiveExportFrames(255, &names), 1u);
    EXPECT_EQ(ShowRunningArchiveExportFrames(serverId, nullptr), 1u);
    // The sum is an int and is cast back to the type of a server id. It stands for a server that
    // owns no window, so nothing is counted.
    EXPECT_EQ(ShowRunningArchiveExportFrames(static_cast<std::uint16_t>(serverId + 1), nullptr), 0u);
    EXPECT_EQ(names, (std::map<std::uint16_t, std::vector<std::wstring>>{{serverId, {L"studio.kza"}}}));
    EXPECT_TRUE(frame->IsWindowVisible()) << "a hidden running window is shown again";

    // A stop for another server must leave this export running; the next call, with the right id,
    // ends it.
    StopArchiveExportFramesOfServer(static_cast<std::uint16_t>(serverId + 1));
    EXPECT_TRUE(frame->IsThreadRunning());
    StopArchiveExportFramesOfServer(serverId);
    EXPECT_FALSE(frame->IsThreadRunning());
    EXPECT_FALSE(frame->IsWindowVisible());
    ASSERT_TRUE(Gone(frame)) << "a cancelled export closes its window";
    // The first line is still "old", so the cancelled export did not replace the file although the
    // user had agreed to it.
    std::ifstream in(dir / "studio.kza");
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "old");
}

TEST_F(VFrameArchiveExportTest, ClosingARunningExportAsksAndGoesOnUnlessCancelled)
{
    AddRows();
    // Held in the password memory, the export runs until the question is answered.
    passwords->holding = true;
    Frame* held = nullptr;
    // Captures held by reference because the window does not exist yet. The pointer is null until
    // OpenExport returns, so it is tested first.
    passwords->stopRequested = [&held] {
        return held && held->GetThread() && held->GetThread()->IsStopRequested(nullptr);
    };
    std::ofstream(dir / "held.kza") << "old";
    held = OpenExport(L"held");
    ASSERT_NE(held, nullptr);
    View& view = ViewOf(*held);
    view.SetPassword(CVPWD("pw"));
    boxes.QueueAnswer(IDYES);
    view.OnBnClickedPbExport();
    ASSERT_TRUE(RunLoopUntil([&] { return passwords->waiting.load(); }, 15000));
    // The caption "Pause" shows that the window has taken in the start of the thread. It is waited
    // for, because the change comes through the event loop.
    ASSERT_TRUE(RunLoopUntil([&] { return TextOf(view.GetExportButton()) == L"Pause"; }, 15000));

    const std::wstring question = L"The export to archive is actually running.\nAre you sure you want to cancel it?";
    // Drops the replace question recorded before, so that the count of 1 below stands for the
    // closing question alone.
    boxes.Clear();
    boxes.QueueAnswer(IDNO);
    held->OnClose();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, question);
    EXPECT_TRUE(held->IsThreadRunning());
    EXPECT_FALSE(held->IsThreadPausing()) << "the pause of the question is taken back";
    ASSERT_TRUE(RunLoopUntil([&] { return TextOf(view.GetExportButton()) == L"Pause"; }, 15000));
    EXPECT_TRUE(held->IsWindowVisible());

    boxes.QueueAnswer(IDYES);
    // With IDYES the window hides and asks its thread to stop, but it still exists: the caption is
    // read before the loop runs again. It closes only when the thread has ended.
    held->OnClose();
    EXPECT_FALSE(held->IsWindowVisible());
    EXPECT_TRUE(held->IsThreadStopping());
    EXPECT_EQ(TextOf(view.GetCancelButton()), L"Canceling...");
    ASSERT_TRUE(Gone(held));
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
}

TEST_F(VFrameArchiveExportTest, AFailedExportKeepsItsWindowOpenWithTheReason)
{
    AddRows();
    // This id was not added to the server, so the export reaches an object it cannot find after
    // two good ones.
    rows.push_back(Row(CUUID(0x4242), L"gone"));
    rows.back()->AddFolderUUID(folder);
    Frame* frame = OpenExport(L"broken");
    ASSERT_NE(frame, nullptr);
    View& view = ViewOf(*frame);
    // The frame gives up its thread when the export ends. Gone cannot be used for this wait,
    // because a failed export leaves the window open.
    ASSERT_TRUE(RunLoopUntil([&] { return frame->GetThread() == nullptr; }, 15000));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Export to archive failed!");
    EXPECT_TRUE(::IsWindow(frameWindows[frame]));
    EXPECT_EQ(TextOf(view.GetProgressLine()), L"Finished with error");
    EXPECT_EQ(TextOf(view.GetNoteCaption()), L"Error:");
    EXPECT_EQ(TextOf(view.GetNoteText()), L"On adding: Object not found");
    EXPECT_EQ(TextOf(view.GetExportButton()), L"Finished");
    EXPECT_FALSE(view.GetExportButton().IsWindowEnabled());
    EXPECT_EQ(TextOf(view.GetCancelButton()), L"Close");
    // The export button is disabled after the failure, so Enter has to go to the button that now
    // closes the window.
    EXPECT_EQ(view.GetDefaultButtonId(), View::kIdPbCancel);
    // Two objects could be added before the failure, yet no partly written archive stays behind.
    EXPECT_FALSE(fs::exists(dir / "broken.kza"));
    view.OnBnClickedPbCancel();
    EXPECT_TRUE(Gone(frame));
}

TEST_F(VFrameArchiveExportTest, WithoutAWorkerSessionNoExportWindowOpens)
{
    AddRows();
    const std::size_t before = Frame::RegisteredCount();
    // The rows are valid, so only the server id 77, for which there is no session, can cause the
    // refusal. The message comes before any window is registered.
    EXPECT_FALSE(DisplayArchiveExportFrame(77, Objects(), L"studio", dir.wstring(), nullptr, POINT{20, 20}));
    EXPECT_EQ(Frame::RegisteredCount(), before);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Sorry,\nthe export to archive cannot be done!\n\nReason:\nYou are not anymore "
                                 L"logged into the Kez QZ Server.");
}

TEST_F(VFrameArchiveExportTest, TheOpenerOfTheArchiveTreeOpensTheNewArchiveWindow)
{
    // Emptied first, so the opener found afterwards can only be the one that
    // InstallNewArchiveFrameOpener has set.
    NVArchivesNewArchive::SetEmptyArchiveFrameOpener({});
    InstallNewArchiveFrameOpener();
    const auto& open = NVArchivesNewArchive::GetEmptyArchiveFrameOpener();
    ASSERT_TRUE(open);
    const std::size_t before = CWnd::GetTopLevelWindows(::GetCurrentThreadId()).size();
    // The rectangle holds corners, not a size: from 5,5 to 405,181 it is 400 wide and 176 high, as
    // in NewArchiveFrame.
    EXPECT_TRUE(open(dir.wstring(), RECT{5, 5, 405, 181}));
    Frame* opened = nullptr;
    for (CWnd* window : CWnd::GetTopLevelWindows(::GetCurrentThreadId()))
        if (auto* frame = dynamic_cast<Frame*>(window))
            opened = frame;
    ASSERT_NE(opened, nullptr);
    EXPECT_GT(CWnd::GetTopLevelWindows(::GetCurrentThreadId()).size(), before);
    // This window was not opened through a fixture helper, so it is entered by hand for TearDown
    // to destroy.
    frames.push_back(opened);
    frameWindows[opened] = opened->GetSafeHwnd();
    EXPECT_TRUE(opened->IsNewArchiveMode());
    EXPECT_EQ(opened->GetPath().m_Folder, dir.wstring());
    EXPECT_FALSE(Frame::IsRegistered(opened));
    // The opener is process-wide and would otherwise stay installed for the tests that follow.
    NVArchivesNewArchive::SetEmptyArchiveFrameOpener({});
}

} // namespace
