/*
 * Drives the expiration date dialog against a logged-in embedded server and checks what it leaves
 * behind: the date written through a pointer, the prepared rows and the finished message sent to
 * its parent. A test puts rows into the shared prepared list first, then opens the dialog, works
 * its picker, boxes and buttons, and lets the event loop run until the message arrives. Dialog and
 * test look at the same list and the same date member. The last test starts one level higher, at
 * the worker, which opens the dialog through a replaced set of dialogs, and reads the dates back
 * from the server.
 */
#include "gui/preparation/DlgSetExpDate.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/actionlog/ActionLogWorkerSetExpDate.h"
#include "gui/preparation/PreparationFixture.h"
#include "gui/preparation/VThreadDlgSetExpDatePrepare.h"

#include <map>
#include <optional>
#include <tuple>

namespace kez::preparation::test {
namespace {

constexpr std::int64_t kNovember2023 = 1700000000; // 2023-11-14 22:13:20 UTC

class DlgSetExpDateTest : public PreparationFixture
{
protected:
    // A prepared row as the worker makes it: with the current expiration date and folder links.
    CRowFiles* PreparedWithDate(const CUUID& uuid, const std::wstring& name, unsigned short type)
    {
        CRowFiles* row = Prepared(uuid, name, type);
        // The date is read from the server at this moment, so Expire has to run before the row is
        // prepared, or the row carries an outdated date.
        row->AddExpirationDate(CTimeVQZA(Object(uuid).expiration));
        return row;
    }
    void Expire(const CUUID& uuid, std::int64_t date)
    {
        CVDBConstants::DBERROR error;
        // A failing ASSERT leaves only this helper. The calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(engine->SetDate(admin, uuid, CVDBConstants::eFileDateExpiration, date, error)) << error.GetText();
    }
    CDlgSetExpDate* Open(bool suppress = false, const std::wstring& name = L"")
    {
        const UINT message = CDlgActionLog::GetMessageIdModelessPreparationFinished();
        auto* dialog = new CDlgSetExpDate(&parent, &message, name, &date, &prepared, suppress);
        // Only a dialog without a window is deleted here. The tests never delete one that opened;
        // they end it through its cancel or set handler.
        if (!dialog->IsCreated()) {
            delete dialog;
            return nullptr;
        }
        return dialog;
    }
    // The user ticks the picker's box and picks a date, or clears the box (nullopt).
    static void Pick(CDlgSetExpDate& dialog, std::optional<std::int64_t> time)
    {
        QCheckBox* box = dialog.GetPicker().NoneBox();
        QDateTimeEdit* editor = dialog.GetPicker().Editor();
        ASSERT_NE(box, nullptr);
        ASSERT_NE(editor, nullptr);
        if (!time) {
            // setChecked signals only a change of state, so clearing a box that is already clear
            // leaves the date as opening the dialog set it.
            box->setChecked(false);
            return;
        }
        // The box comes before the editor: ticking it proposes the current time, as
        // TickingTheBoxProposesNoPastDate checks, so the wanted date must be the last value
        // written.
        box->setChecked(true);
        editor->setDateTime(QDateTime::fromSecsSinceEpoch(*time));
    }
    bool WaitFinished()
    {
        // Returns at once when a message is already recorded. A test that waits more than once has
        // to clear parent.finished in between.
        return kez::ui::test::RunLoopUntil([&] { return !parent.finished.empty(); }, 15000);
    }

    // Collects the wParam of the finished messages: 1 after the set button, 0 after cancel.
    CFinishedRecorder parent;
    // No test expects -1, so a 0 read right after opening shows that the dialog itself wrote the
    // date.
    std::int64_t date = -1;
};

TEST_F(DlgSetExpDateTest, ThePickerWritesTheWorkersDateAtEveryChange)
{
    const CUUID file = AddFile("a.scn");
    PreparedWithDate(file, L"a.scn", kTypeScene);
    CDlgSetExpDate* dialog = Open(false, L"a.scn");
    ASSERT_NE(dialog, nullptr);
    // No value: never.
    EXPECT_EQ(date, 0);
    SYSTEMTIME shown{};
    EXPECT_EQ(dialog->GetPicker().GetTime(&shown), GDT_NONE);
    EXPECT_EQ(dialog->GetPicker().Editor()->text(), QStringLiteral("Never"));
    std::wstring caption;
    dialog->GetWindowText(caption);
    EXPECT_EQ(caption, L"Set expiration date of 'a.scn'...");
    SYSTEMTIME earliest{};
    SYSTEMTIME latest{};
    ASSERT_EQ(dialog->GetPicker().GetRange(&earliest, &latest), GDTR_MIN | GDTR_MAX);
    // GetRange gives local times, so the lower limit is turned back into seconds before it is
    // compared with 0.
    EXPECT_EQ(KezUtilities::TimeOfLocalSystemTime(earliest), 0);
    // The picker keeps the last day whole.
    const std::optional<SYSTEMTIME> lastDay = KezUtilities::LocalSystemTime(0x7FFFFFFF);
    ASSERT_TRUE(lastDay.has_value());
    // Only the day is compared, since the limit may lie later on that day than second 0x7FFFFFFF.
    EXPECT_EQ(std::make_tuple(latest.wYear, latest.wMonth, latest.wDay),
              std::make_tuple(lastDay->wYear, lastDay->wMonth, lastDay->wDay));

    // One dialog runs through all steps, each starting from the state the step before left. In UTC
    // 0x7FFFFFFF is 2038-01-19 03:14:07; an hour more is 04:14:07, still inside the picker's last
    // day, yet the date written is capped at 0x7FFFFFFF.
    const struct
    {
        const char* name;
        std::optional<std::int64_t> picked;
        std::int64_t expected;
    } steps[] = {
        {"a date", kNovember2023, kNovember2023},
        {"the latest date", 0x7FFFFFFF, 0x7FFFFFFF},
        {"later on the last day", 0x7FFFFFFF + 3600LL, 0x7FFFFFFF},
        {"cleared again", std::nullopt, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        Pick(*dialog, step.picked);
        EXPECT_EQ(date, step.expected);
        // The empty field reads "Never"; a date shows as date and time.
        EXPECT_EQ(dialog->GetPicker().Editor()->text() == QStringLiteral("Never"), !step.picked.has_value());
    }
    dialog->OnClickedPbSetOrContinue();
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{1}));
    // The last step cleared the picker, and pressing the button must not change that: 0 is what
    // the worker finds.
    EXPECT_EQ(date, 0);
}

// Only the user's changes of the picker reach the worker's date; a time set from code does
// not, and the dialog starts at "Never" on its own.
TEST_F(DlgSetExpDateTest, OnlyTheUsersDateChangesReachTheWorker)
{
    const CUUID file = AddFile("a.scn");
    PreparedWithDate(file, L"a.scn", kTypeScene);
    CDlgSetExpDate* dialog = Open(false, L"a.scn");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(date, 0);
    EXPECT_EQ(dialog->GetPicker().Editor()->text(), QStringLiteral("Never"));
    // Its calendar ends at its right edge.
    EXPECT_NE(dialog->GetPicker().GetStyle() & DTS_RIGHTALIGN, 0u);
    const std::optional<SYSTEMTIME> later = KezUtilities::LocalSystemTime(kNovember2023 + 86400);
    ASSERT_TRUE(later.has_value());
    struct Case
    {
        const char* name;
        bool user;
        std::optional<std::int64_t> picked;
        std::int64_t expected;
    };
    // Each expected value is the user's latest choice. After the user picks 1700000000, two
    // changes from code leave it alone, and only the user's own clearing brings it back to 0.
    const Case cases[] = {
        {"code sets a date", false, kNovember2023 + 86400, 0},
        {"code clears it", false, std::nullopt, 0},
        {"the user picks a date", true, kNovember2023, kNovember2023},
        {"code clears it", false, std::nullopt, kNovember2023},
        {"code sets another date", false, kNovember2023 + 86400, kNovember2023},
        {"the user clears it", true, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pick works on the Qt widgets, as a user would, while SetTime is the picker's own call
        // and stands for a change from code. A null pointer clears the picker.
        if (c.user)
            Pick(*dialog, c.picked);
        else
            ASSERT_TRUE(dialog->GetPicker().SetTime(c.picked ? &*later : nullptr));
        EXPECT_EQ(date, c.expected);
        // The chosen date and the date in the picker may differ: in "code sets another date" the
        // picker is given 1700086400 while both values checked here stay 1700000000.
        EXPECT_EQ(dialog->GetChosenDate(), c.expected);
    }
    EXPECT_EQ(dialog->GetPicker().Editor()->text(), QStringLiteral("Never"));
    dialog->OnClickedPbCancel();
}

// Ticking the box of a dialog that opened at "Never" proposes the current time, not a moment
// already past, whether or not the picker showed a date before.
TEST_F(DlgSetExpDateTest, TickingTheBoxProposesNoPastDate)
{
    const CUUID file = AddFile("a.scn");
    PreparedWithDate(file, L"a.scn", kTypeScene);
    for (bool clearedFirst : {false, true}) {
        SCOPED_TRACE(clearedFirst ? "after a clearing" : "at once");
        // Taken before the dialog opens, so a proposal of the current time cannot be smaller.
        const std::int64_t before = QDateTime::currentSecsSinceEpoch();
        CDlgSetExpDate* dialog = Open(false, L"a.scn");
        ASSERT_NE(dialog, nullptr);
        QCheckBox* box = dialog->GetPicker().NoneBox();
        ASSERT_NE(box, nullptr);
        // Ticking and clearing once gives the picker a date to remember. The second tick must
        // still propose the present and not that earlier value.
        if (clearedFirst) {
            box->setChecked(true);
            box->setChecked(false);
            EXPECT_EQ(date, 0);
        }
        box->setChecked(true);
        EXPECT_GE(date, before);
        // The proposal may run up to 60 seconds ahead of the clock, but the check above allows
        // none behind it.
        EXPECT_LE(date, QDateTime::currentSecsSinceEpoch() + 60);
        EXPECT_NE(dialog->GetPicker().Editor()->text(), QStringLiteral("Never"));
        dialog->OnClickedPbCancel();
    }
}

TEST_F(DlgSetExpDateTest, TheWalkAddsEveryObjectWhoseDateDiffersFromTheChosenOne)
{
    // work/ holds f1 (no date), f2 (expiring, also in other/), sub/ with g (expiring) and h.
    const CUUID f1 = AddFile("f1.scn");
    const CUUID f2 = AddFile("f2.scn");
    const CUUID sub = AddContainer(folder, "sub", 1);
    const CUUID g = AddFileIn(sub, "g.scn");
    const CUUID h = AddFileIn(sub, "h.scn");
    const CUUID other = AddContainer(CUUID(), "other", 1);
    // f2 now has two folder links, one in work and one in other. Walking work alone meets one of
    // them and leaves a counter of 1; selecting and walking both folders leaves 0.
    LinkInto(f2, other, "f2.scn");
    Expire(f2, kNovember2023);
    Expire(g, kNovember2023);

    struct Case
    {
        const char* name;
        std::vector<std::pair<CUUID, unsigned short>> selected;
        bool walk;
        bool exclusive;
        std::optional<std::int64_t> picked;
        // Each prepared row with its counter (kNoCounter: none).
        std::map<CUUID, int> rows;
    };
    // With the date picked, the walk of work meets f1, f2, sub, g and h; f2 and g already have it
    // and stay out. With "never" it is the reverse, and only f2 and g are added. A selected row
    // stays even when its date already matches: the folder in the "never" cases has no date, and
    // f2 in the last case already has the one picked.
    const Case cases[] = {
        {"a date: objects that have it are left out",
         {{folder, 1}},
         true,
         true,
         kNovember2023,
         {{folder, 0}, {f1, 0}, {h, 0}, {sub, 0}}},
        {"never: only objects with a date", {{folder, 1}}, true, true, std::nullopt, {{folder, 0}, {f2, 1}, {g, 0}}},
        {"both folders linking f2: its counter reaches 0",
         {{folder, 1}, {other, 1}},
         true,
         true,
         std::nullopt,
         {{folder, 0}, {other, 0}, {f2, 0}, {g, 0}}},
        {"without the exclusive option no counters",
         {{folder, 1}},
         true,
         false,
         std::nullopt,
         {{folder, kNoCounter}, {f2, kNoCounter}, {g, kNoCounter}}},
        {"without the walk only the selection",
         {{folder, 1}, {f2, kTypeScene}},
         false,
         true,
         kNovember2023,
         {{folder, 0}, {f2, 1}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The rows belong to the fixture, so they are deleted before the list is cleared; the next
        // case must start with its own selection only.
        for (CRowFiles* row : prepared)
            delete row;
        prepared.clear();
        // Without this WaitFinished would return on the message of the case before.
        parent.finished.clear();
        for (const auto& [uuid, type] : test.selected)
            PreparedWithDate(uuid, L"item", type);
        CDlgSetExpDate* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        Pick(*dialog, test.picked);
        if (test.walk) {
            dialog->GetWalkCheck().SetCheck(BST_CHECKED);
            // SetCheck alone does not count as a click, so the handler is called by hand.
            dialog->OnClickedCbApplyToSubfoldersAndObjects();
        }
        // The walk's handler leaves this box ticked, as the worker test checks, so the case's own
        // choice has to be set after it.
        dialog->GetExclusiveCheck().SetCheck(test.exclusive ? BST_CHECKED : BST_UNCHECKED);
        dialog->OnClickedPbSetOrContinue();
        if (test.walk) {
            // With the walk, the first click searches the folders and a second one ends the
            // dialog; without it one click is enough. The wait also stops on a finished message,
            // so a dialog that ends too early fails at the next line instead of using up the time
            // limit.
            ASSERT_TRUE(kez::ui::test::RunLoopUntil(
                [&] { return dialog->GetStartButton().IsWindowEnabled() || !parent.finished.empty(); }, 15000));
            ASSERT_TRUE(parent.finished.empty());
            std::wstring text;
            dialog->GetStartButton().GetWindowText(text);
            EXPECT_EQ(text, L"Continue...");
            dialog->OnClickedPbSetOrContinue();
        }
        ASSERT_TRUE(WaitFinished());
        EXPECT_EQ(parent.finished, (std::vector<WPARAM>{1}));
        // emplace reports false for a UUID that is already in the map, so a row added twice fails
        // instead of disappearing in the comparison.
        std::map<CUUID, int> seen;
        for (const CRowFiles* row : prepared)
            EXPECT_TRUE(seen.emplace(row->GetUUID(), Counter(row)).second) << "a row twice";
        EXPECT_EQ(seen, test.rows);
        // Every walked row carries what the worker compares with.
        for (const CRowFiles* row : prepared) {
            const AD<CTimeVQZA>* current = KezAD::ADCast<CTimeVQZA>(row->FindValue(CRowFiles::eColExpirationDate));
            ASSERT_NE(current, nullptr);
            ASSERT_NE(current->Get(), nullptr);
            // The dialog only chooses: the server still has the old date, and the row must show
            // the same one.
            EXPECT_EQ(current->Get()->GetTime(), Object(row->GetUUID()).expiration);
        }
    }
}

TEST_F(DlgSetExpDateTest, TheOptionsFollowTheSelectionAndTheSuppressFlag)
{
    const CUUID file = AddFile("a.scn");
    struct Case
    {
        const char* name;
        bool withFolder;
        bool suppress;
        bool walkVisible;
        bool exclusiveEnabled;
        std::wstring caption;
    };
    // The caption follows the name given to Open, not the number of rows: "files only" has one row
    // but an empty name. No case ticks the walk box, and the exclusive box is expected to be
    // disabled in all three.
    const Case cases[] = {
        {"files only", false, false, false, false, L"Set expiration date of multiple files..."},
        {"a folder", true, false, true, false, L"Set expiration date of multiple files..."},
        {"a folder, suppressed", true, true, false, false, L"Set expiration date of multiple files..."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        for (CRowFiles* row : prepared)
            delete row;
        prepared.clear();
        PreparedWithDate(file, L"a.scn", kTypeScene);
        if (test.withFolder)
            PreparedWithDate(folder, L"work", 1);
        CDlgSetExpDate* dialog = Open(test.suppress);
        ASSERT_NE(dialog, nullptr);
        std::wstring caption;
        dialog->GetWindowText(caption);
        EXPECT_EQ(caption, test.caption);
        EXPECT_EQ(dialog->GetWalkCheck().IsWindowVisible() != FALSE, test.walkVisible);
        EXPECT_EQ(dialog->GetExclusiveCheck().IsWindowEnabled() != FALSE, test.exclusiveEnabled);
        EXPECT_FALSE(dialog->GetProgressGroup().IsWindowVisible());
        // "Set..." has no rule of its own.
        EXPECT_TRUE(dialog->GetStartButton().IsWindowEnabled());
        if (test.suppress) {
            EXPECT_EQ(dialog->GetExclusiveCheck().GetCheck(), BST_UNCHECKED);
        }
        dialog->OnClickedPbCancel();
        ASSERT_TRUE(WaitFinished());
        EXPECT_EQ(parent.finished.back(), 0u);
        // Cleared so that the next round waits for its own message.
        parent.finished.clear();
    }
}

// The worker opens the real dialog; the dialog's choice reaches the server.
class CKeptDialogs : public CPreparationDialogsOfApp
{
public:
    // Keeps the pointer to the dialog it opens, so that the test can press its buttons. Without a
    // window it is deleted and the pointer set back to null, which makes the result false.
    bool CreateExpirationDate(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                              std::int64_t* expirationDate, std::vector<CRowFiles*>* rows,
                              bool suppressRecursion) override
    {
        dialog = new CDlgSetExpDate(parent, finishedMessage, singleItemName, expirationDate, rows, suppressRecursion);
        if (!dialog->IsCreated()) {
            delete dialog;
            dialog = nullptr;
        }
        return dialog != nullptr;
    }
    CDlgSetExpDate* dialog = nullptr;
};

TEST_F(DlgSetExpDateTest, TheWorkerSetsTheDatePickedInItsDialogOnTheWalkedObjects)
{
    workerTypes = {"CActionLogWorkerSetExpDate"};
    CKeptDialogs dialogs;
    kez::actionlog::SetPreparationDialogs(&dialogs);
    const CUUID inside = AddFile("inside.scn");
    const CUUID other = AddContainer(CUUID(), "other", 1);
    // The second link lies in a folder that is not selected, which is what makes the worker refuse
    // this file under the exclusive option.
    LinkInto(inside, other, "inside.scn");
    const CUUID single = AddFile("single.scn");
    const auto folderRow = Row(folder, L"work", 1);
    CDlgActionLog* window =
        CActionLogWorkerSetExpDate::OpenActionLog(serverId, {folderRow.get()}, nullptr, true, nullptr, false);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(dialogs.dialog, nullptr);
    CDlgSetExpDate& dialog = *dialogs.dialog;
    std::wstring caption;
    dialog.GetWindowText(caption);
    EXPECT_EQ(caption, L"Set expiration date of 'work'...");
    Pick(dialog, kNovember2023);
    dialog.GetWalkCheck().SetCheck(BST_CHECKED);
    dialog.OnClickedCbApplyToSubfoldersAndObjects();
    EXPECT_EQ(dialog.GetExclusiveCheck().GetCheck(), BST_CHECKED);
    dialog.OnClickedPbSetOrContinue();
    // The button is enabled again when the walk is over. The next click hands the rows to the
    // worker.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return dialog.GetStartButton().IsWindowEnabled(); }, 15000));
    dialog.OnClickedPbSetOrContinue();
    // The three entries are the folder, inside and single. The log fills after the dialog has
    // ended, so the count is waited for.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == 3; }, 15000));
    window->OnAction();
    ASSERT_TRUE(kez::ui::test::RunLoopUntil(
        [&] { return !window->IsRunning() && window->GetCancelButton().IsWindowEnabled(); }, 15000));
    // Collected by UUID, since the test does not rely on the order of the entries.
    std::map<CUUID, std::wstring> infos;
    for (std::size_t i = 0; i < window->GetEntryCount(); ++i) {
        const auto* row = dynamic_cast<const CRowFiles*>(window->GetEntryAt(i)->GetItem());
        ASSERT_NE(row, nullptr);
        infos[row->GetUUID()] = window->GetEntryAt(i)->GetText(CDlgActionLog::eColInfo);
    }
    EXPECT_EQ(infos[folder], L"Expiration date set successfully!");
    EXPECT_EQ(infos[single], L"Expiration date set successfully!");
    // Also listed in a folder outside the selection.
    EXPECT_EQ(infos[inside], L"Expiration date was NOT set! (Reason: External folder link found!)");
    // The log texts alone would not prove the change, so the server is asked too; the refused file
    // must still have no date.
    EXPECT_EQ(Object(folder).expiration, kNovember2023);
    EXPECT_EQ(Object(single).expiration, kNovember2023);
    EXPECT_EQ(Object(inside).expiration, 0);
    // dialogs is a local of this test, so the global pointer has to leave it before the test
    // returns. TearDown would come too late for that.
    kez::actionlog::SetPreparationDialogs(previousDialogs);
}

} // namespace
} // namespace kez::preparation::test
