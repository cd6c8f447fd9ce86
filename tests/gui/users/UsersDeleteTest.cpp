/*
 * Runs the users window's delete command from the question to the final report, including the
 * hand-over of owned files to another user. DoDelete returns only when the command has ended and
 * runs the event loop while it waits for the set-owner log. Answers, chooser results and the log's
 * behaviour must therefore be set up beforehand, or act from timers and callbacks during the wait.
 * CRecordingWindows stands in for the dialogs of other parts: it notes what was asked, changes
 * owners through the engine and posts the message that ends the wait. The outcome is read from the
 * engine, not from the list.
 */
#include "gui/users/UsersFrame.h"
#include "gui/users/UsersWindowsSeam.h"

#include "UsersFixture.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/Messages.h"
#include "gui/actionlog/ActionLogWorkerSetOwnerRowFiles.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/controls/ProgressWindow.h"
#include "gui/controls/WndProgress.h"
#include "gui/users/DlgWaitForActionLog.h"

#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace kez::users::test {
namespace {

using kez::ui::test::RunLoopUntil;

// These are the Windows button ids, which the message box queue returns as the user's answer.
constexpr int kYes = 6;
constexpr int kNo = 7;
constexpr int kCancel = 2;
constexpr int kRetry = 4;

// Records what the list asks of the windows of other parts. The set-owner log gives the rows
// to the new owner through the engine, as the action log does, and reports its end.
class CRecordingWindows : public IUsersWindows
{
public:
    bool OpenUserDialog(CWnd*, std::uint16_t, int dialogMode, const SelectionByServer&, const CRowDbUser*,
                        std::uint16_t) override
    {
        dialogModes.push_back(dialogMode);
        return true;
    }
    // Answers from the preset fields without showing anything. A false result means that the
    // chooser was cancelled, and the candidates kept are those of the latest call only.
    bool ChooseReplacementOwner(CWnd*, const std::wstring& nickName, bool several,
                                const std::vector<const CRowDbUser*>& candidates, int& ownerId, bool& forAll) override
    {
        chooserCalls.push_back(nickName);
        lastSeveral = several;
        lastCandidates.clear();
        for (const CRowDbUser* candidate : candidates)
            lastCandidates.push_back(candidate->GetColumn<std::wstring>(CRowDbUser::eColName));
        ownerId = chosenOwner;
        forAll = chooseForAll;
        return !cancelChooser;
    }
    // The switches are tested in a fixed order: what ends the wait from outside, the real log, no
    // log, a log that ends later, and last a log that ends at once. An earlier one hides those
    // after it. A true result promises the caller an end to its wait; false means that no log
    // opened.
    bool OpenSetOwnerActionLog(CWnd* view, std::uint16_t serverId, const std::vector<CRowFiles*>& rows,
                               unsigned owner) override
    {
        ++logsOpened;
        if (onOpen)
            onOpen(view);
        if (whileWaiting == EWhileWaiting::eOperatorCloses) {
            // Posted rather than sent, so that the close arrives when the view is already waiting
            // and not inside this call.
            view->GetParent()->PostMessage(WM_CLOSE, 0, 0);
            return true;
        }
        if (whileWaiting == EWhileWaiting::eProgramExits) {
            // The program may not close the window under the waiting deletion; asking ends the wait.
            closableOnExitWhileWaiting = CUsersFrame::FindFrame()->CanCloseOnExit();
            return true;
        }
        if (realLog) {
            const auto newOwner = static_cast<std::uint16_t>(owner);
            // The log takes base class pointers, and a vector of derived pointers does not
            // convert, so the entries are copied. The rows themselves stay the caller's.
            const std::vector<CRow*> entries(rows.begin(), rows.end());
            openedLog = CActionLogWorkerSetOwnerRowFiles::OpenActionLog(serverId, entries, view, &newOwner, false,
                                                                        view->GetSafeHwnd(), true);
            return openedLog != nullptr;
        }
        // No message is posted on this path; the false result alone tells the view not to wait.
        if (!logAvailable)
            return false;
        if (endsLater || duringWait) {
            // The operator runs the log a while after it opened.
            const std::vector<CUUID> uuids = [&] {
                std::vector<CUUID> list;
                for (CRowFiles* row : rows)
                    list.push_back(row->GetUUID());
                return list;
            }();
            const HWND target = view->GetSafeHwnd();
            // 300 ms let the search finish well before the log does; 20 ms are enough when only a
            // callback has to run during the wait. With both switches set the longer delay
            // applies.
            QTimer::singleShot(endsLater ? 300 : 20, [this, uuids, owner, target, view] {
                if (duringWait)
                    duringWait(view);
                for (const CUUID& uuid : uuids) {
                    CVDBConstants::DBERROR error;
                    engine->SetOwner(session, uuid, static_cast<int>(owner), error);
                    handedOver.push_back(uuid);
                }
                ::PostMessageW(target, CDlgActionLog::GetMessageIdActionLogDone(), 1, 0);
            });
            return true;
        }
        // Reports 1 when all owners were set and 2 otherwise. With cancelLog set, no owner
        // changes, yet the rows are still noted as handed over.
        bool all = !cancelLog;
        for (CRowFiles* row : rows) {
            CVDBConstants::DBERROR error;
            // SetOwner stands left of the &&, so it runs for each row even after an earlier one
            // has failed.
            if (!cancelLog)
                all = engine->SetOwner(session, row->GetUUID(), static_cast<int>(owner), error) && all;
            handedOver.push_back(row->GetUUID());
        }
        // Posted, so the end reaches the view after this call has told it that the log opened.
        view->PostMessage(CDlgActionLog::GetMessageIdActionLogDone(), all ? 1 : 2, 0);
        return true;
    }

    // Engine and session have no usable default. They must be set before a hand-over, and again
    // whenever the recorder is replaced by a new one.
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    std::vector<int> dialogModes;
    std::vector<std::wstring> chooserCalls;
    std::vector<std::wstring> lastCandidates;
    std::vector<CUUID> handedOver;
    bool lastSeveral = false;
    int chosenOwner = -1;
    bool chooseForAll = false;
    bool cancelChooser = false;
    bool logAvailable = true;
    bool cancelLog = false;
    // The log reports its end only a while after it opened.
    bool endsLater = false;
    // Runs while the deletion waits, just before the log reports its end.
    std::function<void(CWnd* view)> duringWait;
    // Called as the log opens.
    std::function<void(CWnd* view)> onOpen;
    int logsOpened = 0;
    // The set-owner action log itself, which the test runs and closes.
    bool realLog = false;
    // A log the operator never closes: the users window is closed during the wait.
    // A log that never reports its end, and what ends the wait instead.
    enum class EWhileWaiting
    {
        eLogEnds,
        eOperatorCloses,
        eProgramExits
    };
    EWhileWaiting whileWaiting = EWhileWaiting::eLogEnds;
    // Starts as true, so that false in a test shows that the frame was asked and refused.
    bool closableOnExitWhileWaiting = true;
    // Not owned: the log closes itself, and the test clears the pointer before that.
    CDlgActionLog* openedLog = nullptr;
};

// A deletion whose wait for the hand-over's log was ended from outside.
struct SInterruptedDeletion
{
    // Stays null when the window could not be opened, which tests must check before using the
    // rest.
    CUsersView* view = nullptr;
    CUsersFrame* frame = nullptr;
    int zoe = 0;
};

class UsersDeleteTest : public UsersFixture
{
protected:
    void SetUp() override
    {
        UsersFixture::SetUp();
        windows.engine = engine;
        windows.session = admin;
        // The recorder is installed before a window opens, and the replaced one is kept so that
        // TearDown can put it back.
        previous = SetUsersWindows(&windows);
    }

    void TearDown() override
    {
        // The window goes while the recorder is still installed, since closing it may still reach
        // the seam.
        if (CUsersFrame* open = CUsersFrame::FindFrame())
            open->DestroyWindow();
        SetUsersWindows(previous);
        UsersFixture::TearDown();
    }

    int AddUser(const char* nick)
    {
        CVDBConstants::DBERROR error;
        int id = 0;
        // The user joins the Artists group and gets paul's password; the full name is the nick
        // with " Full" added, as in "zoe Full".
        EXPECT_TRUE(engine->AddUser(admin,
                                    {0, nick, std::string(nick) + " Full", 0, static_cast<int>(artistsId), {}, true},
                                    kPaulPassword, id, error))
            << error.GetText();
        return id;
    }

    CUUID AddOwnedFile(const std::string& name, int owner)
    {
        const CUUID uuid = AddFile(name);
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->SetOwner(admin, uuid, owner, error)) << error.GetText();
        return uuid;
    }

    // Asks the engine and not the list, which may lag behind until its notification has been
    // handled.
    bool UserExists(int id)
    {
        CVDBConstants::DBERROR error;
        std::vector<kez::engine::UserRecord> users;
        EXPECT_TRUE(engine->GetUsers(admin, users, error)) << error.GetText();
        return std::any_of(users.begin(), users.end(), [id](const auto& user) { return user.id == id; });
    }

    // The window open, live, with the server's users listed and the nicks selected.
    CUsersView* OpenAndSelect(const std::vector<std::wstring>& nicks)
    {
        CUsersFrame* frame = CUsersFrame::Display(nullptr);
        if (!frame)
            return nullptr;
        frame->OnMainFrameActivated();
        CUsersView* view = frame->GetViewTyped();
        CVListCtrl& list = view->GetList();
        // Users added just before come with their notifications; the list window takes its
        // fill on the next pass of the event loop.
        const auto listed = [&] {
            std::size_t found = 0;
            for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
                const std::wstring& nick = list.GetRowAt(i)->GetColumn<std::wstring>(CRowDbUser::eColName);
                // Counts the rows whose nick was asked for. The nicks must differ from each other,
                // or the total would not match the number wanted.
                found += std::count(nicks.begin(), nicks.end(), nick);
            }
            return found == nicks.size();
        };
        EXPECT_TRUE(RunLoopUntil([&] {
            // At most eight idle passes in a round, so an idle handler that keeps asking for more
            // cannot hold up the event loop.
            for (LONG count = 0; count < 8 && app->OnIdle(count); ++count) {
            }
            return listed();
        }));
        // A selection made before the list has taken its fill is lost: select until it holds
        // over a pass of the event loop.
        const auto select = [&] {
            list.DeselectAllRows();
            for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
                const std::wstring& nick = list.GetRowAt(i)->GetColumn<std::wstring>(CRowDbUser::eColName);
                if (std::find(nicks.begin(), nicks.end(), nick) != nicks.end())
                    list.SelectRowAt(i, false, false);
            }
        };
        EXPECT_TRUE(RunLoopUntil([&] {
            for (LONG count = 0; count < 8 && app->OnIdle(count); ++count) {
            }
            if (!listed())
                return false;
            select();
            // The condition is never true, so this simply runs the event loop for 20 ms. A late
            // fill would drop the selection in that time, and the count below would then cause
            // another round.
            RunLoopUntil([] { return false; }, 20);
            return list.GetSelectedCount() == nicks.size();
        }));
        return view;
    }

    CRecordingWindows windows;
    IUsersWindows* previous = nullptr;

    // paul owns a file and is deleted before zoe; the hand-over's log never ends by itself and
    // whileWaiting ends the wait. Neither user is deleted.
    SInterruptedDeletion DeleteWhileWaiting(CRecordingWindows::EWhileWaiting whileWaiting)
    {
        SInterruptedDeletion run;
        run.zoe = AddUser("zoe");
        AddOwnedFile("scene-1", paulId);
        windows.whileWaiting = whileWaiting;
        run.view = OpenAndSelect({L"paul", L"zoe"});
        if (!run.view)
            return run;
        run.frame = CUsersFrame::FindFrame();
        boxes.QueueAnswer(kYes);
        // Returns once whileWaiting has ended the wait. The checks after it therefore see the
        // finished command.
        run.view->DoDelete();
        EXPECT_EQ(windows.logsOpened, 1);
        EXPECT_TRUE(UserExists(paulId));
        // zoe owns nothing and could have been deleted at once. That she stays shows that the
        // whole command ended and not only paul's part.
        EXPECT_TRUE(UserExists(run.zoe));
        return run;
    }
};

TEST_F(UsersDeleteTest, EditAndNewOpenTheDialogInTheirModes)
{
    CUsersView* view = OpenAndSelect({L"paul"});
    ASSERT_NE(view, nullptr);
    view->OnContextMenuCommands(ID_USERS_VIEW_EDIT);
    view->OnContextMenuCommands(ID_USERS_VIEW_NEW);
    // Nothing selected: no edit.
    view->GetList().DeselectAllRows();
    view->OnContextMenuCommands(ID_USERS_VIEW_EDIT);
    // Mode 0 came from edit and 1 from new. The second edit, with nothing selected, added no
    // entry.
    EXPECT_EQ(windows.dialogModes, (std::vector<int>{0, 1}));
}

TEST_F(UsersDeleteTest, ConfirmationAnswersDecide)
{
    const struct
    {
        int answer;
        bool deleted;
    } cases[] = {{kYes, true}, {kNo, false}, {kCancel, false}};
    for (const auto& c : cases) {
        const int id = AddUser("dora");
        CUsersView* view = OpenAndSelect({L"dora"});
        ASSERT_NE(view, nullptr);
        // Drops boxes of earlier rounds, so that the first one recorded below is this round's
        // question.
        boxes.Clear();
        boxes.QueueAnswer(c.answer);
        view->DoDelete();
        ASSERT_GE(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes().front().caption, L"Question");
        // Searching backwards from position 0 can match only at the start, so this tests how the
        // text begins and leaves the server name open.
        EXPECT_EQ(boxes.Boxes().front().text.rfind(L"Do you really want to delete the user 'dora' on server '", 0), 0u)
            << boxes.Boxes().front().text;
        EXPECT_EQ(UserExists(id), !c.deleted) << c.answer;
        EXPECT_TRUE(windows.chooserCalls.empty());
        CVDBConstants::DBERROR error;
        // A user who was kept is removed here, since the next round adds the same nick again.
        if (!c.deleted)
            engine->DeleteUser(admin, id, error);
        CUsersFrame::FindFrame()->DestroyWindow();
    }
}

TEST_F(UsersDeleteTest, RefusesTheAdministratorAndTheOwnAccount)
{
    // The Administrator alone: refused with both names.
    CUsersView* view = OpenAndSelect({L"Administrator"});
    ASSERT_NE(view, nullptr);
    view->DoDelete();
    // No answer was queued and only one box came: a selection of the Administrator alone is
    // refused before any question is asked.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().caption, L"Error");
    EXPECT_EQ(boxes.Last().text.rfind(L"Can not delete the Administrator 'Administrator' on server '", 0), 0u);
    EXPECT_NE(boxes.Last().text.find(L"Cause: It is not allowed to delete the Administrator 'Administrator'."),
              std::wstring::npos);

    // Together with paul: the own account (the Administrator here) is kept with a warning,
    // paul goes.
    view = OpenAndSelect({L"Administrator", L"paul"});
    boxes.Clear();
    boxes.QueueAnswer(kYes);
    view->DoDelete();
    const auto shown = boxes.Boxes();
    // The question counts both users, since the own account is sorted out only after the answer.
    // The second box is its warning.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].text.find(L"Do you really want to delete 2 users on server '"), std::wstring::npos);
    EXPECT_NE(shown[0].text.find(L"\nUsers 'Administrator', 'paul'"), std::wstring::npos) << shown[0].text;
    EXPECT_EQ(shown[1].text.rfind(L"Cannot delete user '", 0), 0u) << shown[1].text;
    EXPECT_NE(shown[1].text.find(L"because you are logged in to this account"), std::wstring::npos);
    EXPECT_FALSE(UserExists(paulId));
    EXPECT_TRUE(UserExists(1));
}

TEST_F(UsersDeleteTest, ConfirmationNamesTenUsersAndCountsTheRest)
{
    std::vector<std::wstring> nicks;
    // Gives u10 to u21. With two digits throughout, alphabetical and numeric order agree, so the
    // first ten names are u10 to u19, and u20 and u21 are only counted.
    for (int i = 0; i < 12; ++i) {
        const std::string nick = "u" + std::to_string(10 + i);
        AddUser(nick.c_str());
        nicks.emplace_back(nick.begin(), nick.end());
    }
    CUsersView* view = OpenAndSelect(nicks);
    ASSERT_NE(view, nullptr);
    boxes.QueueAnswer(kNo);
    view->DoDelete();
    ASSERT_GE(boxes.Count(), 1u);
    const std::wstring text = boxes.Boxes().front().text;
    EXPECT_NE(text.find(L"Do you really want to delete 12 users on server '"), std::wstring::npos);
    EXPECT_NE(text.find(L"'u19'"), std::wstring::npos);
    EXPECT_EQ(text.find(L"'u20'"), std::wstring::npos);
    // The ending " and 2 more." is twelve characters long.
    EXPECT_EQ(text.substr(text.size() - 12), L" and 2 more.") << text;
}

TEST_F(UsersDeleteTest, OwnerWithOneCandidateIsHandedOverWithoutAsking)
{
    const CUUID file = AddOwnedFile("scene-1", paulId);
    CUsersView* view = OpenAndSelect({L"paul"});
    ASSERT_NE(view, nullptr);
    boxes.QueueAnswer(kYes);
    view->DoDelete();
    // With paul leaving, the Administrator is the only candidate, so the files go to user 1 and
    // the chooser is skipped.
    EXPECT_TRUE(windows.chooserCalls.empty());
    EXPECT_EQ(windows.logsOpened, 1);
    EXPECT_EQ(windows.handedOver, std::vector<CUUID>{file});
    EXPECT_EQ(Object(file).owner, 1);
    EXPECT_FALSE(UserExists(paulId));
    EXPECT_FALSE(view->IsBusy());
}

TEST_F(UsersDeleteTest, HandsOverThroughTheSetOwnerActionLog)
{
    const CUUID first = AddOwnedFile("scene-1", paulId);
    const CUUID second = AddOwnedFile("scene-2", paulId);
    // Not given to paul, so it must not be touched; its owner is 1 before and after.
    const CUUID other = AddFile("scene-3");
    windows.realLog = true;
    // The operator runs the log and closes it while the deletion waits.
    bool started = false;
    QTimer operatorHand;
    // DoDelete blocks this function, so the operator's part is played by a timer that fires in its
    // event loop. It starts the log on the first tick that finds one, and closes it on a later
    // tick, when the run is over and the button is enabled.
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        CDlgActionLog* log = windows.openedLog;
        if (!log)
            return;
        if (!started) {
            started = true;
            log->OnAction();
        } else if (!log->IsRunning() && log->GetCancelButton().IsWindowEnabled()) {
            // Cleared before the close, so that a later tick does not use a log that is gone.
            windows.openedLog = nullptr;
            log->OnClose();
        }
    });
    operatorHand.start(10);
    CUsersView* view = OpenAndSelect({L"paul"});
    ASSERT_NE(view, nullptr);
    boxes.QueueAnswer(kYes);
    view->DoDelete();
    EXPECT_TRUE(started);
    EXPECT_EQ(Object(first).owner, 1);
    EXPECT_EQ(Object(second).owner, 1);
    EXPECT_EQ(Object(other).owner, 1);
    EXPECT_FALSE(UserExists(paulId));
}

TEST_F(UsersDeleteTest, TheDeletionWaitsForALogThatEndsAfterTheSearch)
{
    // The owner search ends while the view still starts it: its end opens the log, and the
    // wait lasts until the log reports its own end.
    std::vector<CUUID> owned;
    for (int i = 0; i < 200; ++i)
        owned.push_back(AddOwnedFile("scene-" + std::to_string(i), paulId));
    windows.endsLater = true;
    CUsersView* view = OpenAndSelect({L"paul"});
    ASSERT_NE(view, nullptr);
    boxes.QueueAnswer(kYes);
    view->DoDelete();
    EXPECT_EQ(windows.logsOpened, 1);
    // All 200 files must go through the single log, and paul may be deleted only after its late
    // end.
    EXPECT_EQ(windows.handedOver.size(), owned.size());
    EXPECT_EQ(Object(owned.back()).owner, 1);
    EXPECT_FALSE(UserExists(paulId));
}

TEST_F(UsersDeleteTest, ClosingTheWindowDuringTheWaitEndsTheCommand)
{
    const SInterruptedDeletion run = DeleteWhileWaiting(CRecordingWindows::EWhileWaiting::eOperatorCloses);
    ASSERT_NE(run.view, nullptr);
    // The frame is hidden at once, but it cannot be destroyed while the deletion still runs inside
    // it.
    EXPECT_FALSE(run.frame->IsWindowVisible());
    // The window goes once the deletion has left it.
    EXPECT_TRUE(RunLoopUntil([] { return CUsersFrame::FindFrame() == nullptr; }));
}

TEST_F(UsersDeleteTest, ExitingDuringTheWaitEndsTheCommandAndKeepsTheWindow)
{
    const SInterruptedDeletion run = DeleteWhileWaiting(CRecordingWindows::EWhileWaiting::eProgramExits);
    ASSERT_NE(run.view, nullptr);
    // Asked from within the wait, when the frame had to refuse. The same question after the
    // command gets a yes below.
    EXPECT_FALSE(windows.closableOnExitWhileWaiting);
    // Once the deletion has ended, the program may close the window.
    EXPECT_TRUE(run.frame->IsWindowVisible());
    EXPECT_TRUE(run.frame->CanCloseOnExit());
    // The exit did not happen: a later deletion waits for its log again.
    windows.whileWaiting = CRecordingWindows::EWhileWaiting::eLogEnds;
    boxes.QueueAnswer(kYes);
    run.view->DoDelete();
    // Counts both runs: the interrupted one and this one. paul and zoe are still selected from
    // before, so the command can be given again directly.
    EXPECT_EQ(windows.logsOpened, 2);
    EXPECT_FALSE(UserExists(paulId));
    EXPECT_FALSE(UserExists(run.zoe));
}

TEST_F(UsersDeleteTest, UseThisUserForAllHandsEveryLaterUserOverAtOnce)
{
    // carl makes a second candidate beside the Administrator, so the owner has to be chosen.
    const int carl = AddUser("carl");
    const int dora = AddUser("dora");
    const CUUID paulFile = AddOwnedFile("p.scene", paulId);
    const CUUID doraFile = AddOwnedFile("d.scene", dora);
    windows.chosenOwner = carl;
    windows.chooseForAll = true;
    CUsersView* view = OpenAndSelect({L"paul", L"dora"});
    ASSERT_NE(view, nullptr);
    boxes.QueueAnswer(kYes);
    view->DoDelete();
    ASSERT_EQ(windows.chooserCalls.size(), 1u);
    EXPECT_TRUE(windows.lastSeveral);
    // The users being deleted are no candidates; the Administrator and carl are.
    EXPECT_EQ(windows.lastCandidates, (std::vector<std::wstring>{L"Administrator", L"carl"}));
    // The choice for all lets the files of paul and dora go into one log instead of one for each
    // user.
    EXPECT_EQ(windows.logsOpened, 1);
    EXPECT_EQ(Object(paulFile).owner, carl);
    EXPECT_EQ(Object(doraFile).owner, carl);
    EXPECT_FALSE(UserExists(paulId));
    EXPECT_FALSE(UserExists(dora));
    EXPECT_TRUE(UserExists(carl));
}

TEST_F(UsersDeleteTest, FailedOrRefusedHandOverKeepsTheOwner)
{
    const int carl = AddUser("carl");
    const CUUID file = AddOwnedFile("p.scene", paulId);
    const struct
    {
        const char* name;
        bool cancelChooser;
        bool logAvailable;
        bool cancelLog;
        // Null where no summary is expected; otherwise a part of the reason it must contain.
        const wchar_t* summaryPart;
    } cases[] = {
        // Cancel in the owner dialog: paul is skipped, nothing is said.
        {"chooser cancelled", true, true, false, nullptr},
        // No action log: the wait ends, and the summary says why paul stays.
        {"no action log", false, false, false, L"still owns objects"},
        // The log closed before it finished, and No to "delete anyway": skipped by user.
        {"log cancelled", false, true, true, L"Skipped by user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears counters and switches of the previous case. The object keeps its address, so it
        // remains the installed one, but engine and session have to be set again.
        windows = CRecordingWindows();
        windows.engine = engine;
        windows.session = admin;
        windows.chosenOwner = carl;
        windows.cancelChooser = c.cancelChooser;
        windows.logAvailable = c.logAvailable;
        windows.cancelLog = c.cancelLog;
        CUsersView* view = OpenAndSelect({L"paul"});
        ASSERT_NE(view, nullptr);
        boxes.Clear();
        // In the case of the cancelled log, Yes answers the question, No declines to delete paul
        // anyway, and the last value is left for the summary.
        boxes.QueueAnswers({kYes, kNo, 0});
        view->DoDelete();
        EXPECT_TRUE(UserExists(paulId));
        EXPECT_EQ(Object(file).owner, paulId);
        bool summarised = false;
        for (const auto& box : boxes.Boxes()) {
            if (box.text.rfind(L"Failed to delete users on server '", 0) == 0) {
                summarised = true;
                if (c.summaryPart) {
                    EXPECT_NE(box.text.find(c.summaryPart), std::wstring::npos) << box.text;
                }
            }
        }
        // Checks both directions: a cancelled chooser must stay silent, and the other two cases
        // must be reported.
        EXPECT_EQ(summarised, c.summaryPart != nullptr);
        EXPECT_FALSE(view->IsBusy());
        CUsersFrame::FindFrame()->DestroyWindow();
    }
}

TEST_F(UsersDeleteTest, RetryRunsTheFailuresAgainWithoutANewQuestion)
{
    AddOwnedFile("p.scene", paulId);
    windows.logAvailable = false;
    CUsersView* view = OpenAndSelect({L"paul"});
    ASSERT_NE(view, nullptr);
    // Yes to the question, Retry on the first summary and Cancel on the second, which ends the
    // command.
    boxes.QueueAnswers({kYes, kRetry, kCancel});
    view->DoDelete();
    int questions = 0;
    int summaries = 0;
    for (const auto& box : boxes.Boxes()) {
        questions += box.caption == L"Question" ? 1 : 0;
        summaries += box.text.rfind(L"Failed to delete users on server '", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(summaries, 2);
    // The recorder counts on entry, before it refuses, so both failed attempts are included.
    EXPECT_EQ(windows.logsOpened, 2);
    EXPECT_TRUE(UserExists(paulId));
}

// What a notice over the users list shows, and whether it is there.
struct SWaitNotice
{
    bool exists = false;
    bool visible = false;
    std::wstring text;
    bool hasIcon = false;
};

SWaitNotice NoticeOf(CDlgWaitForActionLog* dialog)
{
    SWaitNotice notice;
    // A missing dialog and one whose window is already destroyed both give the default notice, in
    // which nothing exists or is visible.
    if (!dialog || !dialog->GetSafeHwnd())
        return notice;
    notice.exists = true;
    notice.visible = dialog->IsWindowVisible() != FALSE;
    dialog->GetTextControl().GetWindowText(notice.text);
    notice.hasIcon = dialog->GetIconControl().GetIcon() != nullptr;
    return notice;
}

TEST_F(UsersDeleteTest, TheWaitNoticeShowsOverTheListAndCannotBeClosed)
{
    CUsersView* view = OpenAndSelect({L"paul"});
    ASSERT_NE(view, nullptr);
    // Created directly on the stack, without a deletion, so that appearance and closing can be
    // tested alone.
    CDlgWaitForActionLog dialog(view);
    ASSERT_TRUE(dialog.Create(CDlgWaitForActionLog::IDD, view));
    const SWaitNotice shown = NoticeOf(&dialog);
    EXPECT_TRUE(shown.visible);
    EXPECT_EQ(shown.text, L"You need to execute and close the set-owner action-log\nbefore you can continue.");
    EXPECT_TRUE(shown.hasIcon);
    // Centred on the list.
    CRect over;
    CRect notice;
    view->GetWindowRect(&over);
    dialog.GetWindowRect(&notice);
    // Halving odd sizes rounds, so the centres may differ by up to two pixels.
    EXPECT_LE(std::abs(notice.CenterPoint().x - over.CenterPoint().x), 2) << notice.CenterPoint().x;
    EXPECT_LE(std::abs(notice.CenterPoint().y - over.CenterPoint().y), 2) << notice.CenterPoint().y;
    // Neither OK, Cancel, Escape nor the close box ends it.
    struct Attempt
    {
        const char* name;
        UINT message;
        WPARAM wParam;
    };
    for (const Attempt& attempt : {Attempt{"OK", WM_COMMAND, IDOK}, Attempt{"Cancel", WM_COMMAND, IDCANCEL},
                                   Attempt{"Escape", WM_KEYDOWN, VK_ESCAPE}, Attempt{"close", WM_CLOSE, 0}}) {
        SCOPED_TRACE(attempt.name);
        dialog.SendMessage(attempt.message, attempt.wParam, 0);
        // Gives a close that was only posted 20 ms to take effect before the notice is checked.
        RunLoopUntil([] { return false; }, 20);
        EXPECT_TRUE(NoticeOf(&dialog).visible);
    }
}

TEST_F(UsersDeleteTest, TheWaitNoticeShowsWhenTheListIsFocusedDuringTheWaitOnly)
{
    AddOwnedFile("scene-1", paulId);
    CUsersView* view = OpenAndSelect({L"paul"});
    ASSERT_NE(view, nullptr);
    // No deletion waits: focusing the list shows nothing.
    view->SendMessage(WM_SETFOCUS, 0, 0);
    EXPECT_EQ(view->GetWaitDialog(), nullptr);

    SWaitNotice beforeFocus;
    SWaitNotice focused;
    bool sameOnRefocus = false;
    HWND noticeWindow = nullptr;
    // Runs inside the wait. The states are only copied here and checked after DoDelete, when the
    // notice itself no longer exists.
    windows.duringWait = [&](CWnd*) {
        beforeFocus = NoticeOf(view->GetWaitDialog());
        view->SendMessage(WM_SETFOCUS, 0, 0);
        CDlgWaitForActionLog* dialog = view->GetWaitDialog();
        focused = NoticeOf(dialog);
        // The bare handle is kept because the dialog object may be gone when it is tested;
        // IsWindow can still be asked about it.
        noticeWindow = dialog ? dialog->GetSafeHwnd() : nullptr;
        view->SendMessage(WM_SETFOCUS, 0, 0);
        sameOnRefocus = view->GetWaitDialog() == dialog && NoticeOf(dialog).visible;
    };
    boxes.QueueAnswer(kYes);
    view->DoDelete();
    EXPECT_EQ(windows.logsOpened, 1);
    // Waiting alone does not bring the notice up; it took the focus on the list.
    EXPECT_FALSE(beforeFocus.exists);
    EXPECT_TRUE(focused.visible);
    EXPECT_EQ(focused.text, CDlgWaitForActionLog::kText);
    EXPECT_TRUE(sameOnRefocus);
    // The log's end ends the notice; the deletion goes on.
    EXPECT_EQ(view->GetWaitDialog(), nullptr);
    EXPECT_FALSE(noticeWindow && ::IsWindow(noticeWindow));
    EXPECT_FALSE(UserExists(paulId));
    view->SendMessage(WM_SETFOCUS, 0, 0);
    EXPECT_EQ(view->GetWaitDialog(), nullptr);
}

TEST_F(UsersDeleteTest, TheSessionPoolStoppingTheViewEndsTheNoticeAndTheCommand)
{
    AddOwnedFile("scene-1", paulId);
    CUsersView* view = OpenAndSelect({L"paul"});
    ASSERT_NE(view, nullptr);
    bool shown = false;
    bool goneAtOnce = false;
    windows.duringWait = [&](CWnd*) {
        view->SendMessage(WM_SETFOCUS, 0, 0);
        shown = NoticeOf(view->GetWaitDialog()).visible;
        // Stops the view from within its own wait. The notice must be gone when this call returns,
        // not on a later pass of the loop.
        view->DoStopThread();
        goneAtOnce = view->GetWaitDialog() == nullptr;
    };
    boxes.QueueAnswer(kYes);
    view->DoDelete();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(goneAtOnce);
    // The recorder still hands the file over and posts its end after the stop. paul stays
    // nevertheless, because the command has already ended.
    EXPECT_TRUE(UserExists(paulId));
    EXPECT_FALSE(view->IsBusy());
}

// The owner searches' progress window as it is at a moment.
struct SSearchProgress
{
    bool exists = false;
    std::wstring caption;
    std::wstring text;
    bool hidden = true;
    // Lets a whole state be compared in one check; the stream operator below makes a mismatch
    // readable in the test's output.
    bool operator==(const SSearchProgress&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SSearchProgress& progress)
{
    // Converts the text character by character, which is enough for the plain ASCII captions and
    // names used here.
    return out << (progress.exists ? "" : "no window ") << std::string(progress.caption.begin(), progress.caption.end())
               << ": " << std::string(progress.text.begin(), progress.text.end())
               << (progress.hidden ? " (hidden)" : " (shown)");
}

SSearchProgress ProgressOf(const CUsersView& view)
{
    SSearchProgress progress;
    SProgressWindowHandle* handle = view.GetOwnerSearchProgress();
    // The handle can exist without a window, so both are tested; either one missing gives the
    // default state, which counts as hidden.
    CWndProgress* window = handle ? handle->GetWindow() : nullptr;
    if (!window)
        return progress;
    progress.exists = true;
    progress.caption = window->GetCaption();
    if (CWnd* line = window->GetTextLine())
        line->GetWindowText(progress.text);
    progress.hidden = window->GetState() == CWndProgress::StateHidden;
    return progress;
}

TEST_F(UsersDeleteTest, TheSearchProgressNamesTheUserAndHides)
{
    CUsersView* view = OpenAndSelect({L"paul"});
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetOwnerSearchProgress(), nullptr);
    // A row made by hand with just the name column, which is what the progress text needs.
    CRowDbUser paul(static_cast<unsigned short>(paulId), nullptr);
    paul.AddColumn(CRowDbUser::eColName, std::wstring(L"paul"));
    struct Case
    {
        const char* name;
        bool show;
        const CRowDbUser* row;
        SSearchProgress expected;
    };
    // The order matters, since one window passes through all cases. Hiding keeps the last text, so
    // each hidden case expects the text of the case shown before it.
    const Case cases[] = {
        {"a user", true, &paul, {true, L"Progress", L"Search objects belonging to 'paul'.", false}},
        {"hidden", false, nullptr, {true, L"Progress", L"Search objects belonging to 'paul'.", true}},
        {"no user", true, nullptr, {true, L"Progress", L"Search objects belonging to the user.", false}},
        {"the user again", true, &paul, {true, L"Progress", L"Search objects belonging to 'paul'.", false}},
        {"hidden again", false, &paul, {true, L"Progress", L"Search objects belonging to 'paul'.", true}},
    };
    SProgressWindowHandle* first = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->ShowOwnerSearchProgress(c.show, c.row);
        EXPECT_EQ(ProgressOf(*view), c.expected);
        // One window, reused.
        if (!first)
            first = view->GetOwnerSearchProgress();
        // The first round stores the handle, and the later ones must get the same one back instead
        // of a new window.
        EXPECT_EQ(view->GetOwnerSearchProgress(), first);
    }
}

TEST_F(UsersDeleteTest, TheHandOverShowsItsSearchAndHidesItBeforeTheWait)
{
    AddOwnedFile("scene-1", paulId);
    CUsersView* view = OpenAndSelect({L"paul"});
    ASSERT_NE(view, nullptr);
    SSearchProgress atOpen;
    // Called as the log opens, which is after the search and before the wait. The window must
    // already be hidden then, but still carry paul's name as proof that it was shown for him.
    windows.onOpen = [&](CWnd*) { atOpen = ProgressOf(*view); };
    boxes.QueueAnswer(kYes);
    view->DoDelete();
    EXPECT_EQ(windows.logsOpened, 1);
    EXPECT_EQ(atOpen, (SSearchProgress{true, L"Progress", L"Search objects belonging to 'paul'.", true}));
    EXPECT_TRUE(ProgressOf(*view).hidden);
    EXPECT_FALSE(UserExists(paulId));
}

} // namespace
} // namespace kez::users::test
