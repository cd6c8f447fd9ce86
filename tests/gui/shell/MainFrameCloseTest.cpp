/*
 * Tests the staged close of the main frame: which running work refuses it, which asks the user
 * first, and which makes it wait on a timer. One object stands behind all the work interfaces the
 * close queries, and its flags are switched by the test. The stop requests it receives are logged
 * but do not end the work, so a test decides when a waiting close may go on. The close can delete
 * the frame, so the fixture judges by the window handle whether it is still there. CloseFrame and
 * OpenFrame give table rows a fresh frame and cleared work.
 */
#include "ShellTestConstants.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/controls/WindowsManager.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainMenuTemplate.h"
#include "gui/shell/seams/ServerWorkSeams.h"
#include "gui/shell/seams/ShellSeams.h"
#include "support/MessageBoxResponder.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using kez::ui::test::RunLoopUntil;
using namespace kez::shell;

namespace {

using kez::test::shell::kApp;
using kez::test::shell::kMainFrameStyle;

// The 2.x import dialog: it closes on WM_CLOSE only when the test lets it.
class CImportDialog : public CWnd
{
public:
    // Counts the WM_CLOSE messages, so a test can tell a dialog that was asked to close from one
    // that was destroyed directly.
    int closeRequests = 0;
    bool closeOnRequest = false;

protected:
    void OnClose()
    {
        // The base handler is not called, so without closeOnRequest the window survives the
        // message and the frame has to wait.
        ++closeRequests;
        if (closeOnRequest)
            DestroyWindow();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CImportDialog, CWnd)
ON_WM_CLOSE()
END_MESSAGE_MAP()

// The work and windows the close asks about, each switched by the test.
class CCloseWork : public IImportDialogHost,
                   public ITavikImportSheet,
                   public IArchiveTransfers,
                   public IActionLogWork,
                   public IAddOnAssignments,
                   public IArchiveFileOperations,
                   public IExploreSearch
{
public:
    CCloseWork()
    {
        // Each setter returns the object installed before, which is kept so the destructor can put
        // it back.
        m_import = SetImportDialogHost(this);
        m_tavik = SetTavikImportSheet(this);
        m_transfers = SetArchiveTransfers(this);
        m_actionLogs = SetActionLogWork(this);
        m_addOns = SetAddOnAssignments(this);
        m_operations = SetArchiveFileOperations(this);
        m_search = SetExploreSearch(this);
    }
    ~CCloseWork() override
    {
        // The dialog is a member, so its window is destroyed while the object still exists. After
        // that the former objects are installed again, so no interface points to this one once it
        // is gone.
        if (dialog.GetSafeHwnd())
            dialog.DestroyWindow();
        SetImportDialogHost(m_import);
        SetTavikImportSheet(m_tavik);
        SetArchiveTransfers(m_transfers);
        SetActionLogWork(m_actionLogs);
        SetAddOnAssignments(m_addOns);
        SetArchiveFileOperations(m_operations);
        SetExploreSearch(m_search);
    }

    // The 2.x import dialog, which stays until the test lets it go.
    CWnd* GetImportDialog() override { return dialog.GetSafeHwnd() ? &dialog : nullptr; }
    // Kind and pointer follow the real window: once the dialog is destroyed by anyone, both report
    // that there is none.
    int GetImportKind() override { return dialog.GetSafeHwnd() ? 1 : 0; }
    bool CreateImportDialog(CWnd*, int) override { return false; }
    void FreeImportDialog() override {}
    bool IsImportDialogClosable(bool*) override { return importClosable; }
    bool HasSheet() override { return tavikSheet; }
    bool IsSheetClosable(bool*) override { return tavikClosable; }
    // The queries with an id answer true for 255 only. The close therefore has to ask with exactly
    // this id, or the refusing rows of the tests would fail.
    bool IsArchiveImportRunning(unsigned short id) override { return id == 255 && archiveImport; }
    bool IsArchiveExportRunning(unsigned short id) override { return id == 255 && archiveExport; }
    void DropServer(unsigned short) override {}
    bool IsDirectDeployCopyRunning(unsigned short) override { return false; }
    bool IsLockRunning(unsigned short) override { return false; }
    bool IsUnlockRunning(unsigned short) override { return false; }
    bool IsArchiveDeletionRunning() override { return archiveDeletion; }
    bool IsAssigningOnServer(unsigned short id) override { return id == 255 && assigning; }
    bool IsFillRunning() override { return filling; }
    // Stopping is only logged. The flag stays set until the test clears it, which keeps the close
    // in its waiting stage.
    void StopAssignment() override { calls.push_back("StopAssignment"); }
    void StopFill() override { calls.push_back("StopFill"); }
    // Returns the number of operations and writes their kind through the pointer; the frame builds
    // its message from both.
    int GetRunningOperations(int* kind) override
    {
        *kind = operationKind;
        return operations;
    }
    bool CanAbortOperations() override { return canAbort; }
    void LoadSearchHistory() override {}
    void SaveSearchHistory() override {}
    bool HasSearchForm() override { return true; }
    bool IsSearchRunning() override { return searching; }
    bool SetUpSearch(unsigned short, const CUUID&, const std::wstring&, bool, HWND) override { return false; }
    void SetSearchText(const std::wstring&, bool) override {}
    void StopSearch() override { calls.push_back("StopSearch"); }

    // Returns to the state the members have after construction, so a row of a table does not
    // inherit work from the row before it.
    void Reset()
    {
        if (dialog.GetSafeHwnd())
            dialog.DestroyWindow();
        dialog.closeRequests = 0;
        dialog.closeOnRequest = false;
        importClosable = tavikClosable = true;
        tavikSheet = archiveImport = archiveExport = archiveDeletion = assigning = filling = canAbort = searching =
            false;
        operations = operationKind = 0;
        calls.clear();
    }

    void OpenImportDialog()
    {
        // The dialog does not close on WM_CLOSE by itself: it ends its import first.
        dialog.CreateEx(0, nullptr, L"Import", WS_POPUP, RECT{0, 0, 100, 100}, nullptr, 0);
    }

    CImportDialog dialog;
    bool importClosable = true;
    bool tavikSheet = false;
    bool tavikClosable = true;
    bool archiveImport = false;
    bool archiveExport = false;
    bool archiveDeletion = false;
    bool assigning = false;
    bool filling = false;
    int operations = 0;
    int operationKind = 0;
    bool canAbort = false;
    bool searching = false;
    std::vector<std::string> calls;

private:
    // The objects installed before this one; they are not owned, only put back.
    IImportDialogHost* m_import;
    ITavikImportSheet* m_tavik;
    IArchiveTransfers* m_transfers;
    IActionLogWork* m_actionLogs;
    IAddOnAssignments* m_addOns;
    IArchiveFileOperations* m_operations;
    IExploreSearch* m_search;
};

// A managed window that may refuse the program's close, and counts the WM_CLOSE it gets.
class CManagedWnd : public CWnd, public IVWindowManaged
{
public:
    // CWnd stands first in the list of bases, so m_hWnd already exists when its address is handed
    // to the second base.
    explicit CManagedWnd(unsigned id) : IVWindowManaged(&id, &m_hWnd) {}
    bool closable = true;
    bool CanCloseOnExit() override { return closable; }

protected:
    // The object frees itself with its window, so it must be made with new, and a pointer to it
    // must not be used after its window is destroyed.
    void PostNcDestroy() override { delete this; }
};

CManagedWnd* OpenManagedWindow(unsigned id)
{
    auto* pWnd = new CManagedWnd(id);
    if (!pWnd->CreateEx(0, nullptr, L"Managed", WS_POPUP, RECT{0, 0, 200, 100}, nullptr, 0)) {
        delete pWnd;
        return nullptr;
    }
    return pWnd;
}

class MainFrameCloseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The frame loads its menu by resource id, so a menu that is not registered is reported
        // here and not as a failed load later.
        ASSERT_TRUE(IsMainMenuRegistered());
        KezDebug::GetRecordingErrorReportUi().Reset();
        // The recorder is shared by the whole program; TearDown turns its echo on again.
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        OpenFrame();
    }
    void TearDown() override
    {
        CloseFrame();
        KezDebug::GetRecordingErrorReportUi().SetEcho(true);
    }
    void OpenFrame()
    {
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadMainFrame(kez::shell::kMainFrameResourceId, kMainFrameStyle));
        frame->ShowWindow(SW_SHOW);
        // The handle is kept apart from the pointer, because after a finished close the pointer
        // refers to a deleted object.
        hFrame = frame->GetSafeHwnd();
    }
    // Brings a test back to a state without a frame, whether or not the close under test has
    // already finished. The fatal error flag is cleared first, and the work is reset only after
    // the frame is gone, so a frame still waiting does not see its work end halfway.
    void CloseFrame()
    {
        KezDebug::GetRecordingErrorReportUi().SetFatalErrorReported(false);
        if (::IsWindow(hFrame))
            frame->DestroyWindow();
        EXPECT_TRUE(CVWindowsManager::HasNoManagedWindows());
        work.Reset();
        boxes.Clear();
    }
    // Looks only at the handle, so it may be called after the frame has deleted itself.
    bool IsOpen() const { return ::IsWindow(hFrame) != FALSE; }

    // Being a member, the work is installed before SetUp makes the frame, so the frame meets it
    // from the start.
    CCloseWork work;
    kez::test::MessageBoxResponder boxes;
    CMainFrame* frame = nullptr;
    HWND hFrame = nullptr;
};

// Builds the text for work that must end first. With "importing from an archive" it starts "You
// are importing from an archive currently!".
std::wstring CancelFirst(const std::wstring& what)
{
    return L"You are " + what +
           L" currently!\nPlease cancel this one first or wait until it's finished\nand then try again to exit '" +
           kApp + L"'.";
}

// Runs each row on a fresh frame with the answer No and then Yes, and derives from the row whether
// the close must go on. Rows whose box only informs have no answer that continues, so they run
// once.
TEST_F(MainFrameCloseTest, EachReasonRefusesOrAsksAndAYesCloses)
{
    struct Case
    {
        const char* name;
        std::function<void(CCloseWork&)> arrange;
        bool byCtrlQ;
        // The text of the one box shown, empty for none.
        std::wstring box;
        // The answer that lets the close go on; 0: the box only tells, the close ends.
        int yes;
    };
    const std::wstring ctrlQ =
        L"You pressed 'Ctrl+Q'\nwhich is the shortcut to exit the " + kApp + L".\n\nDo you really want to do so?";
    const std::wstring assigning =
        L"You are currently applying add on assignments.\n\nDo you nevertheless want to exit the " + kApp + L"?\n\n";
    const Case cases[] = {
        {"nothing runs", [](CCloseWork&) {}, false, L"", IDYES},
        {"Ctrl+Q", [](CCloseWork&) {}, true, ctrlQ, IDYES},
        {"2.x import not closable", [](CCloseWork& w) { w.OpenImportDialog(), w.importClosable = false; }, false, L"",
         0},
        {"Tavik import not closable",
         [](CCloseWork& w) {
             w.tavikSheet = true;
             w.tavikClosable = false;
         },
         false, L"", 0},
        {"archive import", [](CCloseWork& w) { w.archiveImport = true; }, false,
         CancelFirst(L"importing from an archive"), 0},
        {"archive export", [](CCloseWork& w) { w.archiveExport = true; }, false,
         CancelFirst(L"exporting to an archive"), 0},
        {"archive deletion", [](CCloseWork& w) { w.archiveDeletion = true; }, false,
         CancelFirst(L"deleting files from an archive"), 0},
        {"add-on assignment", [](CCloseWork& w) { w.assigning = true; }, false, assigning, IDYES},
        // Ctrl+Q asks only its own question.
        {"add-on assignment by Ctrl+Q", [](CCloseWork& w) { w.assigning = true; }, true, ctrlQ, IDYES},
        {"archive copies that cannot be aborted",
         [](CCloseWork& w) {
             // The expected text comes from the frame's own builder, so this row checks that
             // count, kind and abort flag reach it. The wording itself is checked by a separate
             // test at the end.
             w.operations = 2;
             w.operationKind = 1;
         },
         false, CMainFrame::BuildArchiveOperationsText(2, 1, false, kApp), 0},
        {"archive moves that can be aborted",
         [](CCloseWork& w) {
             w.operations = 1;
             w.operationKind = 2;
             w.canAbort = true;
         },
         false, CMainFrame::BuildArchiveOperationsText(1, 2, true, kApp), IDYES},
    };
    for (const Case& c : cases) {
        for (const int answer : {IDNO, IDYES}) {
            // With yes at 0 a second run would repeat the first, because the answer cannot change
            // the outcome.
            if (answer == IDYES && c.yes == 0)
                continue;
            CloseFrame();
            OpenFrame();
            c.arrange(work);
            boxes.Clear();
            // A default answer is used and not a queued one, so a box that is not expected is
            // answered too and then shows up in the count.
            boxes.SetDefaultAnswer(answer);
            frame->CloseInStages(c.byCtrlQ);
            if (c.box.empty()) {
                EXPECT_EQ(boxes.Count(), 0u) << c.name;
            } else {
                ASSERT_EQ(boxes.Count(), 1u) << c.name;
                EXPECT_EQ(boxes.Last().text, c.box) << c.name;
            }
            // Three examples. "nothing runs" has no box, so it goes on for both answers. "archive
            // import" has yes at 0, so it does not go on. "add-on assignment" has a box and IDYES,
            // so No ends the close and Yes continues it.
            const bool goesOn = c.yes != 0 && (c.box.empty() || answer == c.yes);
            // A close with nothing to wait for destroys (and deletes) the frame at once.
            if (IsOpen())
                EXPECT_EQ(frame->IsCloseInProgress(), goesOn) << c.name << answer;
            else
                EXPECT_TRUE(goesOn) << c.name << answer;
            if (goesOn) {
                // A running assignment is stopped, and the close waits for it.
                if (work.assigning) {
                    EXPECT_TRUE(IsOpen()) << c.name;
                    EXPECT_EQ(work.calls, std::vector<std::string>{"StopAssignment"}) << c.name;
                    // From here on nothing holds the close back, and its timer has to notice that
                    // without another request.
                    work.assigning = false;
                    EXPECT_TRUE(RunLoopUntil([&] { return !IsOpen(); })) << c.name;
                }
                EXPECT_FALSE(IsOpen()) << c.name;
            } else {
                EXPECT_TRUE(IsOpen()) << c.name << answer;
                // A refused close changed nothing: a later one is asked again.
                EXPECT_EQ(frame->GetCloseTimerId(), 0u);
            }
            // A failed row leaves a frame in an unknown stage, so the remaining rows are not run.
            if (HasFailure())
                return;
        }
    }
}

TEST_F(MainFrameCloseTest, AManagedWindowThatRefusesKeepsTheFrameAndTheOthersAreClosed)
{
    // This pointer may be used again after the first close because the refusal keeps the window
    // alive. After the second close the object has deleted itself.
    CManagedWnd* diff = OpenManagedWindow(IDW_MANAGED_SERVER_DIFF);
    ASSERT_NE(diff, nullptr);
    ASSERT_NE(OpenManagedWindow(IDW_MANAGED_KEYWORDS), nullptr);
    diff->closable = false;
    // Refusing is silent: no box appears, and the frame is not left in a half-finished close, so
    // the same message can start again below.
    frame->SendMessage(WM_CLOSE);
    EXPECT_TRUE(IsOpen());
    EXPECT_FALSE(frame->IsCloseInProgress());
    EXPECT_EQ(boxes.Count(), 0u);

    diff->closable = true;
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(CVWindowsManager::HasNoManagedWindows());
}

// Each row starts one kind of work that delays the close without refusing it, and names the timer
// the frame must be waiting on and the stop request it must have sent.
TEST_F(MainFrameCloseTest, EachWaitingStageWaitsOnItsTimerThenCloses)
{
    struct Case
    {
        const char* name;
        std::function<void(CCloseWork&)> start;
        std::function<void(CCloseWork&)> end;
        UINT_PTR timer;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"2.x import dialog",
         [](CCloseWork& w) { w.OpenImportDialog(); },
         [](CCloseWork& w) { w.dialog.DestroyWindow(); },
         CMainFrame::kCloseTimerImport,
         {}},
        {"search",
         [](CCloseWork& w) { w.searching = true; },
         [](CCloseWork& w) { w.searching = false; },
         CMainFrame::kCloseTimerSearch,
         {"StopSearch"}},
        {"add-ons fill",
         [](CCloseWork& w) { w.filling = true; },
         [](CCloseWork& w) { w.filling = false; },
         CMainFrame::kCloseTimerAddOns,
         {"StopFill"}},
    };
    for (const Case& c : cases) {
        CloseFrame();
        OpenFrame();
        // The work starts after OpenFrame, because CloseFrame resets it.
        c.start(work);
        frame->SendMessage(WM_CLOSE);
        EXPECT_TRUE(frame->IsCloseInProgress()) << c.name;
        EXPECT_EQ(frame->GetCloseTimerId(), c.timer) << c.name;
        // For the import dialog the list is empty: that stage uses WM_CLOSE, which the dialog
        // counts by itself.
        EXPECT_EQ(work.calls, c.calls) << c.name;
        // While the work runs the frame stays, and a second close asks nothing again.
        RunLoopUntil([] { return false; }, 350);
        frame->SendMessage(WM_CLOSE);
        EXPECT_TRUE(IsOpen()) << c.name;
        EXPECT_EQ(boxes.Count(), 0u) << c.name;
        c.end(work);
        EXPECT_TRUE(RunLoopUntil([&] { return !IsOpen(); })) << c.name;
    }
}

TEST_F(MainFrameCloseTest, TheImportDialogIsToldToClose)
{
    work.OpenImportDialog();
    // The dialog now closes itself when asked, so the frame gets through its waiting stage without
    // help from the test.
    work.dialog.closeOnRequest = true;
    frame->SendMessage(WM_CLOSE);
    EXPECT_TRUE(RunLoopUntil([&] { return !IsOpen(); }));
    // Exactly one request: while waiting, the close must not send WM_CLOSE to the dialog again and
    // again.
    EXPECT_EQ(work.dialog.closeRequests, 1);
}

// Sets up work that would refuse or delay a normal close, then reports a fatal error and expects
// the frame to go in spite of it.
TEST_F(MainFrameCloseTest, AfterAFatalErrorTheCloseNeitherAsksNorWaits)
{
    work.OpenImportDialog();
    work.searching = true;
    work.archiveImport = true;
    // A close already waiting ends at once too.
    frame->SendMessage(WM_CLOSE);
    ASSERT_TRUE(IsOpen());
    // The first close may have shown a box, so the list is emptied to count only what comes after
    // the error.
    boxes.Clear();
    KezDebug::GetRecordingErrorReportUi().SetFatalErrorReported(true);
    frame->SendMessage(WM_CLOSE);
    // Posted: the failed check may come from inside a window the close destroys.
    EXPECT_TRUE(IsOpen());
    // None of the work was ended, so the frame can only go because the close skips its questions
    // and its waiting.
    EXPECT_TRUE(RunLoopUntil([&] { return !IsOpen(); }));
    EXPECT_EQ(boxes.Count(), 0u);
}

// Pins the wording for both numbers and for the kinds 1 for copy, 2 for move and 3 for both. An
// operation that cannot be aborted gives a statement, and one that can gives a question.
TEST(MainFrameCloseTexts, ArchiveOperationsInSingularAndPlural)
{
    struct Case
    {
        int count, kind;
        bool canAbort;
        std::wstring expected;
    };
    // The count decides more than the first words. With 1 the text speaks of "a corrupt archive
    // file" and "this operation", with 3 of "corrupt archive files" and "those operations".
    const Case cases[] = {
        {1, 1, false,
         L"There is currently 1 archive copy operation in progress.\n\nYou cannot exit the App right now,\nbecause "
         L"this would possibly lead to a corrupt archive file.\n\nNote:\nYou may want to cancel this operation first "
         L"and then exit the App."},
        {3, 3, false,
         L"There are currently 3 archive copy resp. move operations in progress.\n\nYou cannot exit the App right "
         L"now,\nbecause this would possibly lead to corrupt archive files.\n\nNote:\nYou may want to cancel those "
         L"operations first and then exit the App."},
        {1, 2, true,
         L"There is currently 1 archive move operation in progress.\n\nDo you nevertheless want to exit the App "
         L"?\n\nNote:\nIf you exit now this operation will get aborted.\n\n"},
        {2, 2, true,
         L"There are currently 2 archive move operations in progress.\n\nDo you nevertheless want to exit the App "
         L"?\n\nNote:\nIf you exit now those operations will get aborted.\n\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMainFrame::BuildArchiveOperationsText(c.count, c.kind, c.canAbort, L"App"), c.expected)
            << c.count << c.kind;
}

} // namespace
