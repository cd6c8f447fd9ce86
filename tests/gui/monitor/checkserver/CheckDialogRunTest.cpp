/*
 * Drives whole runs of the check-server dialog against the embedded server: check, repair, cancel,
 * pause, logging out and closing. Cases damage objects first, open the dialog, and press its
 * buttons by sending WM_COMMAND, which the window handles before SendMessage returns. What the
 * worker threads report arrives only while the message loop runs, so cases pump it with
 * RunLoopUntil, or leave it unpumped on purpose to hold a run in a known state. Answers to message
 * boxes must be queued before the command that opens the box.
 */
#include "CheckDialogFixture.h"

#include "gui/explore/search/VThreadDBSearchEx.h"
#include "gui/explore/search/VThreadDBSearchExMessages.h"
#include "gui/monitor/checkserver/threads/VThreadCheckServerCoordinator.h"
#include "gui/monitor/checkserver/threads/VThreadFixErrors.h"
#include "support/ServerDamage.h"

#include <QPixmap>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <utility>

namespace kez::checkserver::test {
namespace {

using D = CDlgCheckServerUtility;
using kez::test::EServerDamage;
using kez::ui::test::RunLoopUntil;

class CheckDialogRunTest : public CheckDialogTest
{
protected:
    // Presses Check, confirms and waits for the end of the run.
    void Check(D& window)
    {
        // Queued first, because the question is asked and answered inside the SendMessage below.
        boxes.QueueAnswer(IDYES);
        window.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_PB_CHECK, 0), 0);
        ASSERT_NE(window.GetCoordinator(), nullptr);
        ASSERT_TRUE(RunLoopUntil(
            [&] {
                // Both conditions are needed: the thread's end alone does not mean that the window
                // has handled the last reports, and only then does the title say finished. The
                // quote before the word closes the server's name in the title.
                return !window.IsCoordinatorThreadActive() && Text(window).find(L"' finished") != std::wstring::npos;
            },
            60000))
            << kez::utils::WideToUtf8(Text(window));
    }

    // Presses Fix all and pumps until the repair is over and the button has its normal text back.
    // Needs a check before it that listed something to repair.
    void FixAll(D& window)
    {
        window.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_PB_FIX_ALL, 0), 0);
        ASSERT_NE(window.GetFixThread(), nullptr);
        ASSERT_TRUE(RunLoopUntil(
            [&] { return !window.IsFixErrorThreadActive() && Text(window.GetButton(D::IDC_PB_FIX_ALL)) == L"Fix all"; },
            60000));
    }

    // The listed rows by object and kind of check.
    static std::set<std::pair<CUUID, int>> Findings(CVListCtrl& list)
    {
        // A set, so two rows with the same object and kind count as one finding; the order of the
        // rows does not matter either.
        std::set<std::pair<CUUID, int>> findings;
        for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
            const CRowForVListCtrl* row = list.GetRowAt(i);
            findings.emplace(row->GetColumn<CUUID>(CRowFiles::eColUUID), row->GetColumn<int>(kColKindOfCheck));
        }
        return findings;
    }
};

// Follows one list through the whole cycle: the damages must be found, the repair must mark each
// row it may try, Remove fixed must leave exactly the rest, and a second check must find that rest
// again.
TEST_F(CheckDialogRunTest, ChecksRepairsAndChecksAgain)
{
    const std::pair<EServerDamage, int> damages[] = {
        {EServerDamage::zeroSizeAndChecksum, 1},
        {EServerDamage::notVerifiableChecksum, 2},
        {EServerDamage::zeroDates, 3},
        {EServerDamage::checksumDiffersFromContent, 12},
    };
    kez::test::ServerDamage damage("Studio");
    std::map<CUUID, int> damaged;
    AddFileWithContent("sound.png");
    for (const auto& [kind, checkKind] : damages) {
        // Each damage gets a file of its own, so a finding can be traced to its damage by the
        // object's id. The kind is part of the name, as in "damaged12.png".
        const CUUID file = AddFileWithContent("damaged" + std::to_string(checkKind) + ".png");
        ASSERT_TRUE(damage.Apply(kind, file, folder)) << damage.Failure();
        damaged[file] = checkKind;
    }
    // A folder link to a folder that does not exist, found by the check thread.
    const CUUID linked = AddFileWithContent("linked.png");
    ASSERT_TRUE(damage.Apply(EServerDamage::folderLinkToMissingFolder, linked, folder)) << damage.Failure();
    damaged[linked] = 4;

    D& window = Open(false);
    window.SetOptionValue(D::eOptVerifyChecksum, 1);
    // UpdateData(FALSE) carries the option to its control, so it has to come after SetOptionValue
    // and before the check is started.
    window.UpdateData(FALSE);
    ASSERT_NO_FATAL_FAILURE(Check(window));
    EXPECT_EQ(boxes.Boxes().front().caption, L"Server check: Server load and time consumption");
    EXPECT_EQ(Text(window), L"Check server '" + CKezDbServerBase::GetDisplayName(connection.get()) + L"' finished");
    // Sorting by the header comes back for the listed rows; the Tavik list's stays off.
    EXPECT_TRUE(window.GetObjectsList().GetSortOnHeaderClick());
    EXPECT_FALSE(window.GetTavikList().GetSortOnHeaderClick());
    EXPECT_FALSE(window.GetCheckProgress().IsWindowVisible());

    CVListCtrl& list = window.GetObjectsList();
    const std::set<std::pair<CUUID, int>> found = Findings(list);
    // Only asks that the expected findings are among those listed; a damaged object may also be
    // listed under another kind.
    for (const auto& [file, kind] : damaged)
        EXPECT_TRUE(found.count({file, kind})) << "kind " << kind;
    // Every row is coloured and counted.
    ErrorCounters counted{};
    // Counts the rows anew, to compare the window's running counters and its label with what the
    // list really holds. CounterOfKind gives the counter a kind belongs to.
    for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
        const CRowForVListCtrl* row = list.GetRowAt(i);
        CVListCtrlColor colour;
        EXPECT_TRUE(row->GetColor(colour, 0, CVListCtrlColorInfo::kBackgroundColor, true));
        EXPECT_TRUE(row->GetColor(colour, kColFixable, CVListCtrlColorInfo::kBackgroundColor, true));
        ++counted[static_cast<std::size_t>(CounterOfKind(row->GetColumn<int>(kColKindOfCheck)))];
    }
    EXPECT_EQ(window.GetErrorCounters(), counted);
    EXPECT_EQ(window.GetInfoLabelText(), ErrorCountsText(counted));
    EXPECT_TRUE(window.GetButton(D::IDC_PB_FIX_ALL).IsWindowEnabled());

    ASSERT_NO_FATAL_FAILURE(FixAll(window));
    // Every repairable row was tried: fixed, or saying why not; the others were left alone.
    std::set<std::pair<CUUID, int>> left;
    // Rows are sorted into two groups here: repaired ones are counted in fixed, and those not
    // repairable automatically or not repaired go to left.
    int fixed = 0;
    for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
        const CRowForVListCtrl* row = list.GetRowAt(i);
        const std::pair<CUUID, int> finding(row->GetColumn<CUUID>(CRowFiles::eColUUID),
                                            row->GetColumn<int>(kColKindOfCheck));
        bool isFixed = false;
        // The absence of the column, not a false value in it, is the sign that the repair did not
        // touch the row.
        if (row->GetColumn<int>(kColFixable) != eFixAutomatically) {
            EXPECT_FALSE(row->HasColumn(kColFixed)) << "kind " << finding.second;
            left.insert(finding);
            continue;
        }
        EXPECT_TRUE(D::GetIsFixed(*row, isFixed)) << "kind " << finding.second;
        CVListCtrlColor colour;
        ASSERT_TRUE(row->GetColor(colour, 0, CVListCtrlColorInfo::kBackgroundColor, true));
        EXPECT_EQ(colour.GetColor(), isFixed ? CVThreadFixErrors::kColourFixed : CVThreadFixErrors::kColourNotFixed);
        if (isFixed) {
            ++fixed;
        } else {
            // A repair that fails says so on its row.
            EXPECT_FALSE(row->GetColumn<std::wstring>(kColFixErrorText).empty()) << "kind " << finding.second;
            left.insert(finding);
        }
    }
    // The folder link was mended (a restore, the check-server feature being there).
    EXPECT_EQ(left.count({linked, 4}), 0u);
    // Guards the comparison below, which would also hold with 0 on both sides if the repair had
    // done nothing.
    EXPECT_GT(fixed, 0);
    EXPECT_EQ(window.GetRepairedRowsListed(), fixed);
    EXPECT_TRUE(window.GetButton(D::IDC_PB_REMOVE_FIXED).IsWindowEnabled());

    window.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_PB_REMOVE_FIXED, 0), 0);
    // Equality in both directions: no repaired row may stay and no other row may go.
    EXPECT_EQ(Findings(list), left);
    EXPECT_EQ(window.GetRepairedRowsListed(), 0);

    // A second check lists again every row the repair left.
    ASSERT_NO_FATAL_FAILURE(Check(window));
    const std::set<std::pair<CUUID, int>> again = Findings(list);
    // The second check may list more than was left, so only the presence of each remaining finding
    // is asked for.
    for (const auto& finding : left)
        EXPECT_TRUE(again.count(finding)) << "kind " << finding.second;
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u)
        << kez::utils::WideToUtf8(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.message);
}

// The repair's thread ends before the window has handled the row events it posted; until the
// last is handled the repair still runs, so a new check cannot empty the list under them.
TEST_F(CheckDialogRunTest, ARepairRunsUntilItsLastEventIsHandled)
{
    kez::test::ServerDamage damage("Studio");
    const CUUID file = AddFileWithContent("dated.png");
    ASSERT_TRUE(damage.Apply(EServerDamage::zeroDates, file, folder)) << damage.Failure();
    D& window = Open(false);
    ASSERT_NO_FATAL_FAILURE(Check(window));
    ASSERT_TRUE(window.GetButton(D::IDC_PB_FIX_ALL).IsWindowEnabled());

    window.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_PB_FIX_ALL, 0), 0);
    CVThreadFixErrors* thread = window.GetFixThread();
    ASSERT_NE(thread, nullptr);
    // Sleeps instead of pumping the loop, so the thread can end while its posted events still wait
    // in the queue. Gives up after 3000 sleeps of 10 ms, about 30 seconds.
    for (int waited = 0; thread->IsRunning() && waited < 30000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(thread->IsRunning());
    // Has the window set its buttons anew at this very moment; the Check button must stay disabled
    // although the thread has ended.
    window.EnableControls();
    EXPECT_TRUE(window.IsFixErrorThreadActive());
    EXPECT_FALSE(window.GetButton(D::IDC_PB_CHECK).IsWindowEnabled());

    // From here the loop runs, the waiting events are handled, and the repair counts as over.
    ASSERT_TRUE(RunLoopUntil([&] { return !window.IsFixErrorThreadActive(); }, 30000));
    EXPECT_TRUE(window.GetButton(D::IDC_PB_CHECK).IsWindowEnabled());
    EXPECT_EQ(window.GetRepairedRowsListed(), 1);
    ASSERT_NO_FATAL_FAILURE(Check(window));
    // The single damage was repaired, so the new check has nothing to list.
    EXPECT_EQ(window.GetObjectsList().GetRowCount(), 0u);
}

// With KEZ_SCREENSHOT=<file> the dialog's picture after a check goes there (run under Xvfb
// for the real look).
TEST_F(CheckDialogRunTest, ShowsTheResultOfACheck)
{
    // The damages are done before the dialog opens, so that the list has rows to show.
    kez::test::ServerDamage damage("Studio");
    for (const auto kind : {EServerDamage::zeroSizeAndChecksum, EServerDamage::notVerifiableChecksum,
                            EServerDamage::zeroDates, EServerDamage::checksumDiffersFromContent}) {
        const CUUID file = AddFileWithContent("Image " + std::to_string(static_cast<int>(kind)) + ".png");
        ASSERT_TRUE(damage.Apply(kind, file, folder)) << damage.Failure();
    }
    D& window = Open(false);
    window.SetOptionValue(D::eOptVerifyChecksum, 1);
    window.UpdateData(FALSE);
    ASSERT_NO_FATAL_FAILURE(Check(window));
    ASSERT_GT(window.GetObjectsList().GetRowCount(), 0u);
    Select(window.GetObjectsList(), {0});
    window.ShowObjectDetails();
    EXPECT_NE(window.GetInfoText().find(L"Details for selected object:"), std::wstring::npos);
    QWidget* widget = window.GetWidget();
    ASSERT_NE(widget, nullptr);
    // The condition never holds, so this simply pumps events for 200 ms and lets the window draw
    // itself before it is grabbed.
    RunLoopUntil([] { return false; }, 200);
    const QPixmap picture = widget->grab();
    EXPECT_FALSE(picture.isNull());
    // Unset and empty both mean that no file is written; the picture is taken and checked either
    // way.
    if (const char* file = std::getenv("KEZ_SCREENSHOT"); file && *file) {
        EXPECT_TRUE(picture.save(QString::fromLocal8Bit(file), "PNG")) << file;
    }
}

TEST_F(CheckDialogRunTest, NoAtTheStartLeavesTheListsAndCancelEndsTheRun)
{
    D& window = Open(false);
    // Two inner lists give one row, as the first does not count as a row. It is there to show
    // whether the lists are emptied.
    window.FillTavikErrorList({{L"Table"}, {L"Orders"}});
    boxes.QueueAnswer(IDNO);
    window.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_PB_CHECK, 0), 0);
    // With No the coordinator is not even created, and the row and the title stay as they were.
    EXPECT_EQ(window.GetCoordinator(), nullptr);
    EXPECT_EQ(window.GetTavikList().GetRowCount(), 1u);
    EXPECT_EQ(Text(window), L"Check server");

    // Yes empties the lists; Cancel right after the start ends the run as canceled.
    boxes.QueueAnswer(IDYES);
    window.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_PB_CHECK, 0), 0);
    EXPECT_EQ(window.GetTavikList().GetRowCount(), 0u);
    EXPECT_EQ(Text(window.GetButton(D::IDC_PB_CHECK)), L"Cancel");
    EXPECT_FALSE(window.GetServerCombo().IsWindowEnabled());
    // The same button and command as for the start: while a run is active it cancels, and without
    // a question.
    window.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_PB_CHECK, 0), 0);
    // The quote tells the title of an ended run, which names the server, from the idle title
    // "Check server".
    ASSERT_TRUE(RunLoopUntil([&] { return Text(window).find(L"Check server '") == 0; }, 30000));
    EXPECT_NE(Text(window).find(L"' canceled"), std::wstring::npos) << kez::utils::WideToUtf8(Text(window));
    EXPECT_EQ(Text(window.GetButton(D::IDC_PB_CHECK)), L"Check");
    // The combo has its normal state again (a single server's stays disabled).
    EXPECT_EQ(window.GetServerCombo().IsWindowEnabled() != FALSE,
              CCbServerBase::IsEnableable(&window.GetServerCombo()));
}

// The test itself plays the search's part: it stores the error text and then sends the window the
// message that the search has finished.
TEST_F(CheckDialogRunTest, ASearchThatCannotStartEndsTheRunAsStoppedWithItsError)
{
    D& window = Open(false);
    boxes.QueueAnswer(IDYES);
    window.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_PB_CHECK, 0), 0);
    ASSERT_TRUE(window.IsCoordinatorThreadActive());
    const std::size_t before = boxes.Count();
    // Stored under the server's id before the message is sent, since the window shows this text
    // while handling the message.
    kez::search::KeepSearchStartError(serverId, "invalid argument to function: the pattern");
    boxes.QueueAnswer(IDOK);
    window.SendMessage(SDBSearchExMessages::m_stcuiFinished, serverId,
                       static_cast<LPARAM>(MakeSearchFinishedCode(eSearchFinishedStartFailed, 22)));
    // Exactly one box more, and it is already there when SendMessage returns.
    ASSERT_EQ(boxes.Count(), before + 1);
    EXPECT_EQ(boxes.Last().text,
              L"The search for the objects to check could not be started:\ninvalid argument to function: the pattern");
    // The run ends later, through the loop, and under the title for canceled runs although nobody
    // pressed Cancel.
    ASSERT_TRUE(RunLoopUntil([&] { return Text(window).find(L"Check server '") == 0; }, 30000));
    EXPECT_NE(Text(window).find(L"' canceled"), std::wstring::npos) << kez::utils::WideToUtf8(Text(window));
    EXPECT_EQ(Text(window.GetButton(D::IDC_PB_CHECK)), L"Check");
    EXPECT_FALSE(window.IsCoordinatorThreadActive());
}

// The detach notice must stop the run before it returns, so that no check goes on using a
// connection that is being given up.
TEST_F(CheckDialogRunTest, LoggingOutOfTheServerUnderCheckStopsTheRun)
{
    D& window = Open(false);
    boxes.QueueAnswer(IDYES);
    window.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_PB_CHECK, 0), 0);
    ASSERT_TRUE(window.IsCoordinatorThreadActive());
    const unsigned id = IDW_MANAGED_CHECK_SERVER;
    EXPECT_TRUE(CVWindowsManager::NotifyServerDetached(&id, &serverId, true));
    // Checked without pumping in between: the thread has stopped and the combo is empty at once,
    // while the button follows only when the loop runs.
    EXPECT_FALSE(window.IsCoordinatorThreadActive());
    EXPECT_EQ(window.GetServerCombo().GetCount(), 0);
    ASSERT_TRUE(RunLoopUntil([&] { return Text(window.GetButton(D::IDC_PB_CHECK)) == L"Check"; }, 30000));
    // With the server gone from the combo, the title of the canceled run carries no name.
    EXPECT_EQ(Text(window), L"Check server canceled");
}

TEST_F(CheckDialogRunTest, PauseAndContinueTheCheck)
{
    D& window = Open(false);
    boxes.QueueAnswer(IDYES);
    window.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_PB_CHECK, 0), 0);
    ASSERT_TRUE(window.IsCoordinatorThreadActive());
    CButton& pause = window.GetButton(D::IDC_PB_CHECK_PAUSE);
    EXPECT_TRUE(pause.IsWindowVisible());
    // One button pauses and continues; its text names what the next press will do.
    window.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_PB_CHECK_PAUSE, 0), 0);
    EXPECT_EQ(Text(pause), L"Continue");
    EXPECT_NE(window.GetCoordinator()->GetPauseCode(), 0);
    // Paused, the run stays active while the window takes what was sent before.
    RunLoopUntil([] { return false; }, 300);
    EXPECT_TRUE(window.IsCoordinatorThreadActive());
    window.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_PB_CHECK_PAUSE, 0), 0);
    EXPECT_EQ(Text(pause), L"Pause");
    ASSERT_TRUE(RunLoopUntil([&] { return Text(window).find(L"' finished") != std::wstring::npos; }, 30000));
    EXPECT_FALSE(pause.IsWindowVisible());
}

// No must leave both the window and the run alone; Yes must close the window although the run is
// still active.
TEST_F(CheckDialogRunTest, ClosingDuringARunAsksFirst)
{
    D& window = Open(false);
    boxes.QueueAnswer(IDYES);
    window.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_PB_CHECK, 0), 0);
    // Nothing is pumped: the run waits for the window to take its reports and stays active.
    ASSERT_TRUE(window.IsCoordinatorThreadActive());
    // Queued anew for each press of Close, as each one asks again.
    boxes.QueueAnswer(IDNO);
    window.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_PB_CLOSE, 0), 0);
    EXPECT_EQ(boxes.Last().caption, L"Check utility still running");
    EXPECT_EQ(D::FindOpen(), &window);
    boxes.QueueAnswer(IDYES);
    window.SendMessage(WM_COMMAND, MAKEWPARAM(D::IDC_PB_CLOSE, 0), 0);
    // Asked through the static FindOpen and not through window, which has been closed by now.
    EXPECT_EQ(D::FindOpen(), nullptr);
}

} // namespace
} // namespace kez::checkserver::test
