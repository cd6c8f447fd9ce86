/*
 * Deletes rows from an archive file through the action-log window, then loads the archive from
 * disk again to see what the run really wrote. Entries reach the window through the event loop, so
 * the tests wait for the expected count before they call Run. A password dialog blocks the run
 * while it is shown; a timer plays the user's part meanwhile. Other tests cover archives that
 * cannot be opened for writing, deletes limited to one folder, and progress notifications.
 */
#include "gui/actionlog/ActionLogWorkerArchiveDeleteRowFiles.h"

#include "gui/actionlog/ActionLogWork.h"
#include "gui/actionlog/ArchiveWorkerFixture.h"
#include "gui/actionlog/VQZMDBArchiveActionLog.h"
#include "gui/login/DlgPassword.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Edit.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace kez::actionlog::test {
namespace {

namespace fs = std::filesystem;
using CArchiveDeleteWorker = CActionLogWorkerArchiveDeleteRowFiles;

// Compared as part of the whole box text, line breaks included, so it has to match the worker's
// wording to the letter.
const std::wstring kLockedReason =
    L"It is most likely that the archive file just is/was accessed exclusively by another process.\n"
    L"But it could also be that required write premissions are missing.\nYou may want to retry (after some time).";

using PasswordStep = std::function<void(CDlgPassword&)>;

// Builds a step that types the text and presses OK later, when the timer meets the dialog. The
// capture copies the pointer and not the characters, so the text must live until then; the string
// literals passed here do.
PasswordStep Enter(const wchar_t* text)
{
    return [=](CDlgPassword& dialog) {
        dynamic_cast<CEdit*>(dialog.GetDlgItem(CDlgPassword::IDC_ED_CURRENT))->SetWindowText(text);
        // Clicks the real button instead of ending the dialog, so that the dialog itself tests the
        // password and decides whether it stays open for another try.
        dynamic_cast<CButton*>(dialog.GetDlgItem(IDOK))->Button()->click();
    };
}

class ArchiveDeleteWorkerTest : public ArchiveWorkerFixture
{
protected:
    void SetUp() override
    {
        ArchiveWorkerFixture::SetUp();
        workerTypes = {CArchiveDeleteWorker::kTypeName};
    }
    void TearDown() override
    {
        // Tests install a password store that lives on their own stack. Clearing the pointer here
        // also covers a test that left early through a failed ASSERT, before the base TearDown
        // runs.
        kez::shell::SetArchivePasswords(nullptr);
        ArchiveWorkerFixture::TearDown();
    }

    // Null means that no window was opened, and result then tells why. The tests preset result to
    // -1, so that a reported 0 can be told from a value that was not written.
    CDlgActionLog* Open(const std::vector<CRow*>& rows, bool archiveFlag, int* result = nullptr,
                        const char* name = "studio.kza")
    {
        return CArchiveDeleteWorker::OpenActionLog(rows, ArchivePath(name), nullptr, result, true, nullptr,
                                                   archiveFlag);
    }

    // The archive as the run left it (read with the password when given).
    std::unique_ptr<CVDBArchive> Reload(const char* password = nullptr)
    {
        auto archive = std::make_unique<CVDBArchive>();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(archive->Load(FullPath().c_str(), 0x10003C00)) << archive->GetLastErrorStr();
        if (password) {
            EXPECT_TRUE(archive->Approve(password));
        }
        return archive;
    }

    // Each shown password dialog gets the next step; one beyond them is cancelled.
    void WithPasswordSteps(std::vector<PasswordStep> steps, const std::function<void()>& action)
    {
        std::size_t next = 0;
        // A QPointer turns null when its widget is destroyed, so a later dialog created at the
        // same address is not mistaken for the earlier one.
        QPointer<QWidget> last;
        QTimer ticks;
        ticks.setInterval(10);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            // The dialog is owned by the action-log window: found as the active modal widget.
            QWidget* modal = QApplication::activeModalWidget();
            // The active modal widget may be something other than a password dialog; the cast then
            // gives null and this tick does nothing.
            auto* dialog =
                modal ? dynamic_cast<CDlgPassword*>(CWnd::FromHandlePermanent(kez::ui::WindowFromWidget(modal)))
                      : nullptr;
            {
                if (!dialog || !dialog->GetWidget() || !dialog->GetWidget()->isVisible())
                    return;
                // Entered once per dialog, not once per tick: five tries in the same dialog leave
                // one caption and one running flag.
                if (dialog->GetWidget() != last) {
                    captions.push_back(dialog->m_strCaption);
                    runningWhileAsked.push_back(CActionLogWork().IsArchiveDeletionRunning());
                }
                last = dialog->GetWidget();
                // Each tick spends one step. With five steps, the first five ticks on the dialog
                // type the five passwords; if it were still open at the sixth, that tick would
                // cancel it, so a test cannot hang on an unexpected question.
                if (next < steps.size())
                    steps[next++](*dialog);
                else
                    dialog->EndDialog(IDCANCEL);
                return;
            }
        });
        ticks.start();
        action();
    }

    // Both lists grow together, one element for each dialog shown, and are not emptied by
    // WithPasswordSteps; a test that calls it repeatedly clears what it wants to count anew.
    std::vector<std::wstring> captions;
    std::vector<bool> runningWhileAsked;
};

TEST_F(ArchiveDeleteWorkerTest, ObjectsAndFoldersLeaveTheArchiveWhenTheRunEnds)
{
    WriteArchive();
    auto referrer = Row(fixture.referrer, L"notes.txt", 5);
    auto folder = Row(fixture.folderC, L"Gamma", 1);
    auto missing = Row(fixture.missing, L"gone.png", 3);
    int result = -1;
    CDlgActionLog* window = Open({referrer.get(), folder.get(), missing.get()}, false, &result);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == 3; }));
    EXPECT_EQ(window->GetParams().m_strTitle, L"Delete from archive 'studio.kza'...");
    EXPECT_EQ(window->GetParams().m_strActionButtonText, L"&Delete");
    EXPECT_TRUE(window->GetParams().m_bProgressColumn);
    // Without the archive flag no entry carries a folder.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(window->GetEntryAt(i)->GetItem()->HasColumn(CRowFiles::eColFolderUUID));

    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Successfully deleted!");
    EXPECT_EQ(Info(*window, 1), L"Successfully deleted!");
    // The third entry fails on its own: the two before it still count as deleted, and the archive
    // is still written without them.
    EXPECT_EQ(Info(*window, 2), L"Error occurred while deleting!");
    EXPECT_EQ(ErrorCode(*window, 2), L"The file is referenced.");
    EXPECT_EQ(Status(*window, 0), CDlgActionLog::eSucceeded);
    EXPECT_EQ(Status(*window, 2), CDlgActionLog::eFailed);
    EXPECT_EQ(boxes.Count(), 0u);

    // The archive was written without them: the folder went with the file inside it.
    const auto archive = Reload();
    EXPECT_EQ(archive->GetFileTable().GetFile(fixture.referrer), nullptr);
    EXPECT_EQ(archive->GetFileTable().GetFile(fixture.plain), nullptr);
    EXPECT_NE(archive->GetFileTable().GetFile(fixture.linked), nullptr);
    // Three paths remain because one folder went. The next test, on the same archive, still finds
    // four after a run that removed no folder.
    EXPECT_EQ(archive->GetPathTable().size(), 3u);
    // The run holds the archive no longer.
    EXPECT_TRUE(CArchiveDeleteWorker::CanOpenArchiveForWriting(ArchivePath().GetFullPath(), false));
}

TEST_F(ArchiveDeleteWorkerTest, WithTheArchiveFlagAnObjectLeavesItsListedFolderOnly)
{
    WriteArchive();
    // The last argument names the folder the row is listed in. With the archive flag set, this is
    // the folder the object is taken out of.
    auto fromProject = Row(fixture.linked, L"picture link.png", 3, &fixture.project);
    auto project = Row(fixture.project, L"Project", 2, &fixture.folderA);
    CDlgActionLog* window = Open({fromProject.get()}, true);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == 1; }));
    const auto* item = dynamic_cast<const CRowFiles*>(window->GetEntryAt(0)->GetItem());
    ASSERT_TRUE(item && item->HasColumn(CRowFiles::eColFolderUUID));
    EXPECT_EQ(item->GetFolderUUID(), fixture.project);
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Successfully deleted!");
    {
        const auto archive = Reload();
        const CAFileHeader* header = archive->GetFileTable().GetFile(fixture.linked);
        // The object itself must still be there, since it was removed from the project alone;
        // without the flag, a delete takes the object out of the file table.
        ASSERT_NE(header, nullptr);
        ASSERT_EQ(archive->GetPathTable().size(), 4u);
    }

    // A row listed in no folder keeps the null folder; a project always goes as a folder.
    auto unlisted = Row(fixture.referrer, L"notes.txt", 5);
    // The open window is reused and keeps its finished entry, so the two new ones get the indexes
    // 1 and 2 and the wait below is for three.
    CDlgActionLog* again = Open({unlisted.get(), project.get()}, true);
    ASSERT_EQ(again, window);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == 3; }));
    const auto* second = dynamic_cast<const CRowFiles*>(window->GetEntryAt(1)->GetItem());
    ASSERT_TRUE(second && second->HasColumn(CRowFiles::eColFolderUUID));
    EXPECT_TRUE(second->GetFolderUUID().IsNull());
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 1), L"Successfully deleted!");
    EXPECT_EQ(Info(*window, 2), L"Successfully deleted!");
    const auto archive = Reload();
    EXPECT_EQ(archive->GetFileTable().GetFile(fixture.referrer), nullptr);
    // Down from four to three: the project's path went with it, while taking out the unlisted
    // object removed no path.
    EXPECT_EQ(archive->GetPathTable().size(), 3u);
}

TEST_F(ArchiveDeleteWorkerTest, AnArchiveThatCannotBeWrittenOpensNoWindow)
{
    WriteArchive();
    auto row = Row(fixture.referrer, L"notes.txt", 5);
    struct Case
    {
        const char* name;
        const char* file;
        // Called right before the archive is opened, so that each case creates its obstacle at
        // that moment and not while the table is built.
        std::function<void()> arrange;
        std::wstring reason;
    };
    // Declared outside the loop so that the second case's writer keeps the archive open until the
    // reset below; if it closed earlier, the archive would be free again and the window would
    // open.
    std::unique_ptr<CVDBArchive> holder;
    const std::vector<Case> cases = {
        {"missing", "none.kza", [] {},
         L"It either doesn't exist (anymore) at all or it is just inaccessible currently."},
        {"held by a writer", "studio.kza",
         [&] {
             holder = std::make_unique<CVDBArchive>();
             ASSERT_TRUE(holder->Open(FullPath().c_str(), 0x10000C02)) << holder->GetLastErrorStr();
         },
         kLockedReason},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        c.arrange();
        int result = -1;
        EXPECT_EQ(Open({row.get()}, false, &result, c.file), nullptr);
        EXPECT_EQ(result, CArchiveDeleteWorker::eOpenNotWritable);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, L"Sorry,\nthe archive '" + ArchivePath(c.file).GetFullPath() +
                                         L"'\ncannot be opened for writing.\n\nReason:\n" + c.reason);
        // The mask cuts off the icon and other flags, leaving the button set to compare.
        EXPECT_EQ(boxes.Last().type & MB_TYPEMASK, static_cast<UINT>(MB_OK));
    }
    // The refused attempt must not have created the file it was looking for.
    EXPECT_FALSE(fs::exists(dir / "none.kza"));
    holder.reset();
    // With the writer gone the same archive can be opened again, so the refusal came from the
    // holder and left no lock behind.
    EXPECT_TRUE(CArchiveDeleteWorker::CanOpenArchiveForWriting(ArchivePath().GetFullPath(), true));

    // The superuser writes anyway; for anyone else the mode bits tell.
    if (::geteuid() != 0) {
        ::chmod(FullPath().c_str(), 0444);
        // Emptied so that Last() below can only be the box shown by this check.
        boxes.Clear();
        EXPECT_FALSE(CArchiveDeleteWorker::CanOpenArchiveForWriting(ArchivePath().GetFullPath(), true));
        EXPECT_NE(boxes.Last().text.find(L"The file attribute 'Read-only' is set."), std::wstring::npos);
        ::chmod(FullPath().c_str(), 0644);
    }

    // No rows: nothing opens either.
    int result = -1;
    EXPECT_EQ(Open({}, false, &result), nullptr);
    EXPECT_EQ(result, CArchiveDeleteWorker::eOpenNoRows);
}

TEST_F(ArchiveDeleteWorkerTest, AProtectedArchiveIsUnlockedThroughTheDialogsTries)
{
    WriteArchive("studio.kza", "open sesame");
    CPlayedArchivePasswords passwords;
    kez::shell::SetArchivePasswords(&passwords);
    auto row = Row(fixture.referrer, L"notes.txt", 5);
    CDlgActionLog* window = Open({row.get()}, false);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == 1; }));
    // An idle window of another archive changes nothing.
    WriteArchive("other.kza");
    auto other = Row(fixture.plain, L"deep.txt", 5);
    ASSERT_NE(Open({other.get()}, false, nullptr, "other.kza"), nullptr);
    // Two windows are open now, yet neither is running: the flag follows a run in progress, not
    // the existence of a window.
    EXPECT_FALSE(CActionLogWork().IsArchiveDeletionRunning());

    // Five tries, each asked of the archive: the wrong ones are told, the last one opens it.
    bool ran = false;
    // The first four passwords are wrong and bring one box each, hence the four boxes expected
    // below; the fifth opens the archive within the same dialog, hence the single caption.
    WithPasswordSteps({Enter(L"a"), Enter(L"b"), Enter(L"c"), Enter(L"d"), Enter(L"open sesame")},
                      [&] { ran = Run(*window); });
    ASSERT_TRUE(ran);
    EXPECT_EQ(captions, (std::vector<std::wstring>{L"Please enter the password to unlock the archive"}));
    // Sampled while the dialog was up: the deletion already counts as running while it waits for
    // the password, and it stops counting once Run is over.
    EXPECT_EQ(runningWhileAsked, (std::vector<bool>{true}));
    EXPECT_FALSE(CActionLogWork().IsArchiveDeletionRunning());
    EXPECT_EQ(boxes.Count(), 4u);
    EXPECT_EQ(Info(*window, 0), L"Successfully deleted!");
    // The accepted password is remembered under the archive's full path, the same key that the
    // next test fills in advance.
    ASSERT_EQ(passwords.remembered.count(ArchivePath().GetFullPath()), 1u);
    EXPECT_EQ(passwords.remembered[ArchivePath().GetFullPath()].Unscrambled(), "open sesame");
    // Reload also approves the password, so this shows that the rewritten archive kept its
    // protection.
    EXPECT_EQ(Reload("open sesame")->GetFileTable().GetFile(fixture.referrer), nullptr);
}

TEST_F(ArchiveDeleteWorkerTest, RememberedPasswordsAndAbandonedOnes)
{
    struct Case
    {
        const char* name;
        const char* remembered; // null: none
        std::vector<PasswordStep> steps;
        std::vector<int> answers; // of the Retry/Cancel box
        bool deleted;
        std::size_t dialogs;
    };
    // The stale password brings a Retry/Cancel box first. Retry leads to one dialog, Cancel to
    // none. Without a remembered password the dialog comes at once, and five wrong tries use it
    // up: one dialog, nothing deleted.
    const std::vector<Case> cases = {
        {"remembered and right: nothing asked", "open sesame", {}, {}, true, 0},
        {"remembered but refused, retried", "stale", {Enter(L"open sesame")}, {IDRETRY}, true, 1},
        {"remembered but refused, cancelled", "stale", {}, {IDCANCEL}, false, 0},
        {"five wrong tries", nullptr, {Enter(L"1"), Enter(L"2"), Enter(L"3"), Enter(L"4"), Enter(L"5")}, {}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, since a case that succeeds removes the referrer and the next
        // one would find nothing to delete.
        WriteArchive("studio.kza", "open sesame");
        CPlayedArchivePasswords passwords;
        if (c.remembered)
            passwords.remembered[ArchivePath().GetFullPath()] = CVPWD(c.remembered);
        kez::shell::SetArchivePasswords(&passwords);
        boxes.Clear();
        captions.clear();
        // Queued before the run, because the box is answered while Run is still busy.
        for (const int answer : c.answers)
            boxes.QueueAnswer(answer);
        auto row = Row(fixture.referrer, L"notes.txt", 5);
        CDlgActionLog* window = Open({row.get()}, false);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == 1; }));
        bool ran = false;
        WithPasswordSteps(c.steps, [&] { ran = Run(*window); });
        // Giving up on the password is no failure of the run: Run still returns true, and the
        // entry stays unprocessed instead of being marked failed.
        EXPECT_TRUE(ran);
        EXPECT_EQ(captions.size(), c.dialogs);
        EXPECT_EQ(Status(*window, 0), c.deleted ? CDlgActionLog::eSucceeded : CDlgActionLog::eNotProcessed);
        // The comparison with null happens inside the expression, while the temporary archive that
        // owns the header is still alive; the pointer must not be kept beyond it.
        EXPECT_EQ(Reload("open sesame")->GetFileTable().GetFile(fixture.referrer) == nullptr, c.deleted);
        if (!c.answers.empty()) {
            // The first box is the one that follows the refused password; boxes from wrong tries
            // in the dialog could only come after it.
            EXPECT_EQ(boxes.Boxes().front().text, L"Please enter the password to unlock the archive.");
        }
        // Without this, the next case would add its row to the old window: the wait for one entry
        // could not be met, and index 0 would be the old entry.
        window->DestroyWindow();
        // The store dies at the end of this pass, so the shared pointer to it has to be dropped
        // first.
        kez::shell::SetArchivePasswords(nullptr);
    }
}

TEST_F(ArchiveDeleteWorkerTest, WithoutTheArchivesWindowAProtectedArchiveStaysLocked)
{
    WriteArchive("studio.kza", "open sesame");
    auto row = Row(fixture.referrer, L"notes.txt", 5);
    CDlgActionLog* window = Open({row.get()}, false);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == 1; }));
    bool ran = false;
    // No password store is installed in this test. With no steps given, a dialog would be
    // cancelled but its caption still recorded, so an empty list proves that none appeared.
    WithPasswordSteps({}, [&] { ran = Run(*window); });
    ASSERT_TRUE(ran);
    EXPECT_TRUE(captions.empty());
    // Differs from a cancelled password, which leaves the entry unprocessed: here nobody could be
    // asked, so the entry is tried and fails.
    EXPECT_EQ(Status(*window, 0), CDlgActionLog::eFailed);
    EXPECT_EQ(ErrorCode(*window, 0), L"The file is referenced.");
    // Nothing was lost: the archive opens with its password and holds everything.
    EXPECT_EQ(Reload("open sesame")->GetFileTable().size(), 3u);
}

// A delete worker whose entries also report one restore notification, as the import's do.
class CNotifyingDeleteWorker : public CArchiveDeleteWorker
{
public:
    using CArchiveDeleteWorker::CArchiveDeleteWorker;
    // Must create the derived type: an inherited Clone would give back a plain delete worker, and
    // the ProcessItem below would be lost. The caller takes over the new object.
    CActionLogWorkerBase* Clone() const override { return new CNotifyingDeleteWorker(*this); }
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override
    {
        // Without an open archive there is nothing to notify, and the entry goes straight on to
        // the normal delete.
        if (CVQZMDBArchiveActionLog* archive = GetArchive()) {
            // Looked up before the base class deletes the entry, because afterwards the header and
            // its path name would be gone.
            const CAFileHeader* header = archive->GetFileTable().GetFile(fixture.referrer);
            if (header && header->GetPathNameEntry(0))
                archive->OnRestore(header->GetPathNameEntry(0), 0);
        }
        return CArchiveDeleteWorker::ProcessItem(window, item, ok);
    }

    // A separate instance from the test's own; the lookup above relies on both giving the referrer
    // the same id.
    kez::test::ArchiveFixture fixture;
};

TEST_F(ArchiveDeleteWorkerTest, NotificationsOfAnEntryFillItsProgressColumn)
{
    WriteArchive();
    workerTypes.push_back(CDlgActionLog::GetWorkerTypeName(CNotifyingDeleteWorker(ArchivePath())));
    // OpenActionLog takes no worker, so the window is opened one level lower with the derived one.
    // Its rows then have to be added by hand through the window's worker.
    CDlgActionLog* window = CDlgActionLog::Open(CArchiveDeleteWorker::MakeParams(ArchivePath()),
                                                CNotifyingDeleteWorker(ArchivePath()), nullptr, false, nullptr);
    ASSERT_NE(window, nullptr);
    auto row = Row(fixture.referrer, L"notes.txt", 5);
    ASSERT_EQ(window->GetWorker()->AddToActionLog({row.get()}), CActionLogWorkerBase::eAdded);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == 1; }));
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Successfully deleted!");
    // The text comes from the OnRestore call made during the entry and is still in the column
    // after the run has ended.
    EXPECT_EQ(window->GetEntryAt(0)->GetText(CDlgActionLog::eColProgress), L"Restoring - Object: notes.txt");
}

TEST_F(ArchiveDeleteWorkerTest, ASelectionOfTheContentListOpensTheWindow)
{
    WriteArchive();
    int result = -1;
    // Both calls open nothing but report it differently: a missing list leaves result at 0, while
    // a list with no rows gives eOpenNoRows.
    EXPECT_EQ(CArchiveDeleteWorker::OpenActionLogForSelection(nullptr, ArchivePath(), -1, nullptr, &result, true,
                                                              nullptr, false),
              nullptr);
    EXPECT_EQ(result, 0);
    CVListCtrl list(true);
    EXPECT_EQ(CArchiveDeleteWorker::OpenActionLogForSelection(&list, ArchivePath(), -1, nullptr, &result, true, nullptr,
                                                              false),
              nullptr);
    EXPECT_EQ(result, CArchiveDeleteWorker::eOpenNoRows);
}

} // namespace
} // namespace kez::actionlog::test
