/*
 * Drives the dialog that prepares creation or modification dates, from its controls to the dates
 * on the server. The fixture opens the dialog over a shared settings object and a shared vector of
 * prepared rows; a start writes the chosen options into the settings and the dates into the rows,
 * and a finish message reports the end. With subfolders included, a walk runs and the start button
 * must be clicked a second time to go on. Further tests cover which controls are shown and
 * enabled, the request of the walking thread, and a complete run through the action log's worker.
 */
#include "gui/preparation/DlgCreateDatePrep.h"

#include "base/platform/win/Kernel.h"
#include "gui/actionlog/ActionLogWorkerCreateDate.h"

#include "base/utilities/FormatUtilities.h"
#include "gui/preparation/PreparationFixture.h"
#include "gui/preparation/VThreadDlgSetCreateDatePrepare.h"

#include <QDateTime>

#include <cstring>
#include <map>

namespace kez::preparation::test {
namespace {

using S = SCreateDateSettings;

constexpr std::int64_t kFixed = 1262347200; // 2010-01-01 12:00:00 UTC

class DlgCreateDateTest : public PreparationFixture
{
protected:
    // Returns null if the dialog did not come up; in that case it is deleted here. Otherwise the
    // caller gets a plain pointer it must not delete, as the dialog goes away with its window.
    CDlgCreateDatePrep* Open(bool suppress = false)
    {
        const UINT message = CDlgActionLog::GetMessageIdModelessPreparationFinished();
        auto* dialog = new CDlgCreateDatePrep(&parent, &message, &settings, &prepared, suppress);
        if (!dialog->IsCreated()) {
            delete dialog;
            return nullptr;
        }
        return dialog;
    }
    // Chooses as the user does (a selection change notifies).
    static void Choose(CDlgCreateDatePrep& dialog, CComboBox& list, int index)
    {
        // SetCurSel sends no change notification, as in Win32, so the handler is called by hand;
        // without it the dialog would not hear of the new choice.
        list.SetCurSel(index);
        dialog.OnSelchangeList();
    }
    // As the user does: ticks the picker's box and edits the date; 0 clears the box.
    static void Pick(CDlgCreateDatePrep& dialog, std::int64_t date)
    {
        CDateTimeCtrl& picker = dialog.GetDatePicker();
        ASSERT_NE(picker.NoneBox(), nullptr);
        if (date == 0) {
            picker.NoneBox()->setChecked(false);
            return;
        }
        // The box comes first, then the date. Both are set on the Qt widgets, which signal their
        // change as they do for a user's input, whereas SetTime on the picker counts as a change
        // from code.
        picker.NoneBox()->setChecked(true);
        picker.Editor()->setDateTime(QDateTime::fromSecsSinceEpoch(date));
    }
    static int Height(CWnd& window)
    {
        RECT rect{};
        window.GetWindowRect(&rect);
        return rect.bottom - rect.top;
    }
    // Screen coordinates, so two results are comparable only as long as the dialog itself stays
    // where it is.
    static int Top(CWnd& window)
    {
        RECT rect{};
        window.GetWindowRect(&rect);
        return rect.top;
    }
    // Starts; a walk that waits for "Continue..." is continued.
    bool Start(CDlgCreateDatePrep* dialog)
    {
        // A start without a walk finishes at once: the dialog is gone with its window.
        const HWND hwnd = dialog->GetSafeHwnd();
        dialog->OnClickedPbSetOrContinue();
        const bool ended = kez::ui::test::RunLoopUntil(
            [&] {
                // Asked first, because the button below may be touched only while the window still
                // exists.
                if (!parent.finished.empty() || !::IsWindow(hwnd))
                    return true;
                std::wstring text;
                dialog->GetStartButton().GetWindowText(text);
                return text == L"Continue..." && dialog->GetStartButton().IsWindowEnabled();
            },
            15000);
        // Clicked again only if the walk is waiting. After a start without a walk the dialog may
        // be gone, and the pointer must not be used.
        if (ended && parent.finished.empty() && ::IsWindow(hwnd))
            dialog->OnClickedPbSetOrContinue();
        return ended && kez::ui::test::RunLoopUntil([&] { return !parent.finished.empty(); }, 15000);
    }
    std::vector<kez::engine::HistoryRecord> History(const CUUID& uuid)
    {
        CVDBConstants::DBERROR error;
        std::vector<kez::engine::HistoryRecord> history;
        EXPECT_TRUE(engine->GetHistory(admin, uuid, history, error)) << error.GetText();
        return history;
    }
    void SetDate(const CUUID& uuid, int kind, std::int64_t value)
    {
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->SetDate(admin, uuid, kind, value, error)) << error.GetText();
    }
    void WriteData(const CUUID& uuid)
    {
        CVDBConstants::DBERROR error;
        bool given = false;
        EXPECT_TRUE(engine->WriteContent(
            admin, uuid,
            [&](void* buffer, std::size_t size) -> long {
                // The first call hands over five bytes and sets the flag; a later call returns 0
                // for the end of the content. A buffer under five bytes gets 0 as well.
                if (given || size < 5)
                    return 0;
                given = true;
                std::memcpy(buffer, "hello", 5);
                return 5;
            },
            error))
            << error.GetText();
    }
    // The date a prepared row carries in the column; 0 for none.
    std::int64_t DateOf(const CUUID& uuid, unsigned column) const
    {
        // A missing row also reads as 0, so a caller that cares has to look for the row itself
        // first.
        const CRowFiles* row = PreparedRow(uuid);
        if (!row || !row->HasColumn(column))
            return 0;
        return column == CRowFiles::eColDateCreated ? row->GetDateCreated().GetTime()
                                                    : row->GetDateModified().GetTime();
    }

    // Collects the WPARAM of each finish message: 1 after a completed preparation, 0 after a
    // cancel.
    CFinishedRecorder parent;
    // Handed to the dialog by pointer and written by it; it outlives the dialogs of one test and
    // carries their values on unless it is reset.
    SCreateDateSettings settings;
};

// work/a.scn, work/sub/{b.scn, c.scn, deep/d.scn}; the selection is a and sub.
TEST_F(DlgCreateDateTest, TheOptionsGiveEachPreparedRowItsDate)
{
    const CUUID a = AddFile("a.scn");
    const CUUID sub = AddContainer(folder, "sub", 1);
    const CUUID b = AddFileIn(sub, "b.scn");
    const CUUID c = AddFileIn(sub, "c.scn");
    const CUUID deep = AddContainer(sub, "deep", 1);
    const CUUID d = AddFileIn(deep, "d.scn");
    // c carries the fixed modification date already; d has no modification date; b's data
    // changed once.
    SetDate(c, CVDBConstants::eFileDateModified, kFixed);
    SetDate(d, CVDBConstants::eFileDateModified, 0);
    WriteData(b);
    // Read after the dates and data have been set, because those changes add entries themselves
    // and would make the newest time of an earlier reading stale.
    std::map<CUUID, std::vector<kez::engine::HistoryRecord>> histories;
    for (const CUUID& uuid : {a, sub, b, c, d})
        histories[uuid] = History(uuid);
    const auto oldest = [&](const CUUID& uuid) { return histories[uuid].front().time; };
    const auto newest = [&](const CUUID& uuid) { return histories[uuid].back().time; };
    std::int64_t bDataChange = 0;
    // The mask keeps the origin bits and 0x200, and just 0x200 may remain, which is the rule for a
    // plain data change. An import with data, 0x40000200, fails. Later matches overwrite earlier
    // ones, so the newest stays.
    for (const kez::engine::HistoryRecord& entry : histories[b])
        if ((entry.changes & 0x70000200) == 0x200)
            bDataChange = entry.time;
    ASSERT_NE(bDataChange, 0);

    struct Case
    {
        const char* name;
        std::int64_t date; // 0: history based
        int kind;
        int selection;
        int entryKind;
        const wchar_t* pattern;
        bool walk;
        std::map<CUUID, std::int64_t> expected; // the prepared rows and their dates (0: none)
    };
    // A walk adds b, c and d to the two selected rows. It leaves out c when the fixed modification
    // date equals the one c has, and d when a modification date is wanted from the history, as d
    // has none. With a fixed date d stays in. For the newest data change only b gets a date; a,
    // sub and c remain as rows without one.
    const Case cases[] = {
        {"fixed creation date, selection only", kFixed, 0, 0, 0, L"", false, {{a, kFixed}, {sub, kFixed}}},
        {"fixed creation date, walked",
         kFixed,
         0,
         0,
         0,
         L"",
         true,
         {{a, kFixed}, {sub, kFixed}, {b, kFixed}, {c, kFixed}, {d, kFixed}}},
        // c has the date already; the walk leaves it out.
        {"fixed modification date, walked",
         kFixed,
         1,
         0,
         0,
         L"",
         true,
         {{a, kFixed}, {sub, kFixed}, {b, kFixed}, {d, kFixed}}},
        {"history, creation date, auto",
         0,
         0,
         S::eHistoryAuto,
         0,
         L"",
         true,
         {{a, oldest(a)}, {sub, oldest(sub)}, {b, oldest(b)}, {c, oldest(c)}, {d, oldest(d)}}},
        // d has no modification date, which is the date asked for: the walk leaves it out.
        {"history, modification date, auto",
         0,
         1,
         S::eHistoryAuto,
         0,
         L"",
         true,
         {{a, newest(a)}, {sub, newest(sub)}, {b, newest(b)}, {c, newest(c)}}},
        {"history, newest data change",
         0,
         1,
         S::eHistoryNewest,
         S::eEntryDataChange,
         L"",
         true,
         {{a, 0}, {sub, 0}, {b, bDataChange}, {c, 0}}},
        {"history, pattern nothing matches", 0, 0, S::eHistoryOldest, 0, L"no such text", false, {{a, 0}, {sub, 0}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The vector holds plain owning pointers, so the rows are deleted before it is cleared.
        // The settings are reset too, since the dialog of the case before wrote its choices there.
        for (CRowFiles* row : prepared)
            delete row;
        prepared.clear();
        parent.finished.clear();
        settings = SCreateDateSettings();
        Prepared(a, L"a.scn", kTypeScene);
        Prepared(sub, L"sub", CRowFiles::kTypeFolder);
        CDlgCreateDatePrep* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        Choose(*dialog, dialog->GetDateKindList(), test.kind);
        Pick(*dialog, test.date);
        Choose(*dialog, dialog->GetHistorySelectionList(), test.selection);
        Choose(*dialog, dialog->GetEntryKindList(), test.entryKind);
        dialog->GetPatternEdit().SetWindowTextW(test.pattern);
        // Like the lists, a box ticked from code does not notify, so its click handler is called
        // as well.
        dialog->GetWalkCheck().SetCheck(test.walk ? BST_CHECKED : BST_UNCHECKED);
        dialog->OnClickedCbApplyToSubfoldersAndObjects();
        ASSERT_TRUE(Start(dialog));
        EXPECT_EQ(parent.finished, (std::vector<WPARAM>{1}));

        // The settings hold the pattern in its finished form: an empty text becomes *, any other
        // text of the table gets a star in front.
        const std::wstring pattern = std::wstring(test.pattern).empty() ? L"*" : L"*" + std::wstring(test.pattern);
        EXPECT_EQ(settings, (S{test.date, test.kind, test.selection, test.entryKind, pattern}));
        const unsigned column = test.kind == 0 ? CRowFiles::eColDateCreated : CRowFiles::eColDateModified;
        const unsigned other = test.kind == 0 ? CRowFiles::eColDateModified : CRowFiles::eColDateCreated;
        EXPECT_EQ(prepared.size(), test.expected.size());
        for (const auto& [uuid, date] : test.expected) {
            const CRowFiles* row = PreparedRow(uuid);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(DateOf(uuid, column), date) << kez::utils::WideToUtf8(row->GetName().GetText());
            EXPECT_FALSE(row->HasColumn(other));
        }
        // Folders are walked, but only objects become rows.
        EXPECT_EQ(PreparedRow(deep), nullptr);
    }
}

// The rows are dated in order and the pass ends at the first failure: a has its date, the missing
// object and b after it have none. The preparation still finishes with 1 and keeps the undated
// rows in the list.
TEST_F(DlgCreateDateTest, ASelectedRowThatCannotBeReadEndsTheFirstPass)
{
    const CUUID a = AddFile("a.scn");
    const CUUID b = AddFile("b.scn");
    Prepared(a, L"a.scn", kTypeScene);
    // Names no object of the server.
    prepared.push_back(new CRowFiles(serverId, CUUID(4711), L"gone.scn", kTypeScene, 10, false));
    Prepared(b, L"b.scn", kTypeScene);
    CDlgCreateDatePrep* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Choose(*dialog, dialog->GetDateKindList(), 0);
    ASSERT_TRUE(Start(dialog));
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{1}));
    EXPECT_EQ(DateOf(a, CRowFiles::eColDateCreated), History(a).front().time);
    EXPECT_FALSE(prepared[1]->HasColumn(CRowFiles::eColDateCreated));
    EXPECT_FALSE(prepared[2]->HasColumn(CRowFiles::eColDateCreated));
}

TEST_F(DlgCreateDateTest, TheSelectionDecidesTheWalkOptionAndTheHeight)
{
    const CUUID a = AddFile("a.scn");
    const CUUID sub = AddContainer(folder, "sub", 1);
    struct Case
    {
        const char* name;
        bool file;
        bool folder;
        bool suppress;
        bool walkShown;
        bool walkChecked;
        bool progressShown;
    };
    // The walk option appears when a folder is selected and recursion is not suppressed. It starts
    // ticked, with the progress area open, only if the selection holds nothing but folders; with
    // files and folders mixed it is offered unticked.
    const Case cases[] = {
        {"files only", true, false, false, false, false, false},
        {"folders only", false, true, false, true, true, true},
        {"files and folders", true, true, false, true, false, false},
        {"folders only, no recursion", false, true, true, false, false, false},
    };
    int withProgress = 0;
    int filesOnly = 0;
    int mixed = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        for (CRowFiles* row : prepared)
            delete row;
        prepared.clear();
        if (test.file)
            Prepared(a, L"a.scn", kTypeScene);
        if (test.folder)
            Prepared(sub, L"sub", CRowFiles::kTypeFolder);
        CDlgCreateDatePrep* dialog = Open(test.suppress);
        ASSERT_NE(dialog, nullptr);
        std::wstring caption;
        dialog->GetWindowText(caption);
        EXPECT_EQ(caption, L"Set creation/modification date...");
        EXPECT_EQ(dialog->GetWalkCheck().IsWindowVisible() != FALSE, test.walkShown);
        EXPECT_EQ(dialog->GetWalkCheck().GetCheck() == BST_CHECKED, test.walkChecked);
        EXPECT_EQ(dialog->GetProgressGroup().IsWindowVisible() != FALSE, test.progressShown);
        EXPECT_EQ(dialog->GetAutoContinueCheck().IsWindowVisible() != FALSE, test.progressShown);
        if (test.progressShown) {
            EXPECT_EQ(dialog->GetAutoContinueCheck().GetCheck(), BST_UNCHECKED);
            withProgress = Height(*dialog);
        }
        if (test.file && !test.folder) {
            filesOnly = Height(*dialog);
            EXPECT_TRUE(dialog->IsNoContainers());
        }
        if (test.file && test.folder)
            mixed = Height(*dialog);
        dialog->OnClickedPbCancel();
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return !parent.finished.empty(); }));
        EXPECT_EQ(parent.finished.back(), 0u);
    }
    // The progress area's height, and with files only also the walk option's.
    EXPECT_GT(withProgress, mixed);
    EXPECT_GT(mixed, filesOnly);
}

TEST_F(DlgCreateDateTest, TheEnablingRulesFollowTheLists)
{
    const CUUID a = AddFile("a.scn");
    Prepared(a, L"a.scn", kTypeScene);
    CDlgCreateDatePrep* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    struct Case
    {
        int kind;
        int selection;
        int entryKind;
        bool start;
        bool selectionList;
        bool entryList;
        bool pattern;
    };
    // Date kind -1, nothing chosen, disables the start and the history selection. The entry list
    // depends on the history selection alone: 0 disables it, while 6 leaves it on even with kind
    // -1. The pattern needs an enabled entry list and an entry kind other than 1 or 4; with
    // selection 0 even entry kind 2 leaves it off.
    const Case cases[] = {
        {-1, 0, 0, false, false, false, false}, {0, 0, 0, true, true, false, false},
        {1, 0, 2, true, true, false, false},    {0, 1, 0, true, true, true, true},
        {0, 1, 1, true, true, true, false},     {0, 2, 2, true, true, true, true},
        {0, 3, 3, true, true, true, true},      {1, 6, 4, true, true, true, false},
        {-1, 6, 0, false, false, true, true},
    };
    // One dialog goes through the cases in turn, so controls have to be switched back on as well
    // as off.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.selection << " " << c.entryKind);
        Choose(*dialog, dialog->GetDateKindList(), c.kind);
        Choose(*dialog, dialog->GetHistorySelectionList(), c.selection);
        Choose(*dialog, dialog->GetEntryKindList(), c.entryKind);
        EXPECT_EQ(dialog->GetStartButton().IsWindowEnabled() != FALSE, c.start);
        EXPECT_EQ(dialog->GetHistorySelectionList().IsWindowEnabled() != FALSE, c.selectionList);
        EXPECT_EQ(dialog->GetEntryKindList().IsWindowEnabled() != FALSE, c.entryList);
        EXPECT_EQ(dialog->GetPatternEdit().IsWindowEnabled() != FALSE, c.pattern);
    }
    dialog->OnClickedPbCancel();
}

TEST_F(DlgCreateDateTest, EveryListEntryFitsBesideItsArrow)
{
    const CUUID a = AddFile("a.scn");
    Prepared(a, L"a.scn", kTypeScene);
    CDlgCreateDatePrep* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    for (CComboBox* list :
         {&dialog->GetDateKindList(), &dialog->GetHistorySelectionList(), &dialog->GetEntryKindList()}) {
        QWidget* widget = list->GetWidget();
        ASSERT_NE(widget, nullptr);
        // Without this an empty list would skip the loop and pass unnoticed.
        ASSERT_GT(list->GetCount(), 0);
        for (int index = 0; index < list->GetCount(); ++index) {
            std::wstring entry;
            list->GetLBText(index, entry);
            // With room to spare: the fonts of other platforms run wider than the offscreen one.
            const int advance = widget->fontMetrics().horizontalAdvance(QString::fromStdWString(entry));
            // A fifth is added to the text width, plus 30: an entry 100 wide needs 100 + 20 + 30 =
            // 150.
            EXPECT_LE(advance + advance / 5 + 30, widget->width()) << entry;
        }
    }
    dialog->OnClickedPbCancel();
}

TEST_F(DlgCreateDateTest, AFixedDateHidesTheHistoryGroup)
{
    const CUUID a = AddFile("a.scn");
    const CUUID sub = AddContainer(folder, "sub", 1);
    Prepared(a, L"a.scn", kTypeScene);
    Prepared(sub, L"sub", CRowFiles::kTypeFolder);
    CDlgCreateDatePrep* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // Measured before a date is picked, while the history group is still shown, as the base for
    // the later heights and positions.
    const int full = Height(*dialog);
    const int group = Height(dialog->GetHistoryGroup());
    const int walkTop = Top(dialog->GetWalkCheck());
    const int kindTop = Top(dialog->GetDateKindList());
    // A group of height 0 would make the shown and hidden expectations equal.
    ASSERT_GT(group, 0);
    EXPECT_FALSE(dialog->GetPickedDate().has_value());
    struct Case
    {
        const char* name;
        std::int64_t date; // 0: no value
        bool shown;
    };
    // The hidden and the shown state each come twice in a row, so a dialog that moved its controls
    // on every change, instead of on a switch, would end up off by one group.
    const Case cases[] = {
        {"a date", kFixed, false},   {"another date", kFixed + 3600, false}, {"no value", 0, true},
        {"no value again", 0, true}, {"a date again", kFixed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pick(*dialog, c.date);
        EXPECT_EQ(dialog->IsHistoryGroupShown(), c.shown);
        EXPECT_EQ(dialog->GetHistoryGroup().IsWindowVisible() != FALSE, c.shown);
        EXPECT_EQ(dialog->GetHistorySelectionList().IsWindowVisible() != FALSE, c.shown);
        EXPECT_EQ(dialog->GetPatternEdit().IsWindowVisible() != FALSE, c.shown);
        // Hiding the group shortens the dialog by its height and moves the walk option up by as
        // much, while the date kind list keeps its place. With a full height of 400 and a group of
        // 120, hidden means 280.
        EXPECT_EQ(Height(*dialog), c.shown ? full : full - group);
        EXPECT_EQ(Top(dialog->GetWalkCheck()), c.shown ? walkTop : walkTop - group);
        EXPECT_EQ(Top(dialog->GetDateKindList()), kindTop);
        EXPECT_EQ(dialog->GetPickedDate(), c.date ? std::optional<std::int64_t>(c.date) : std::nullopt);
    }
    dialog->OnClickedPbCancel();
}

// The dialog follows the user's changes of the picker only: a time set from code moves
// nothing, and the dialog's first state is its own, not a change it heard of.
TEST_F(DlgCreateDateTest, OnlyTheUsersDateChangesMoveTheHistoryGroup)
{
    const CUUID a = AddFile("a.scn");
    Prepared(a, L"a.scn", kTypeScene);
    CDlgCreateDatePrep* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    CDateTimeCtrl& picker = dialog->GetDatePicker();
    const int full = Height(*dialog);
    EXPECT_EQ(picker.Editor()->text(), QStringLiteral("History based"));
    // Its calendar ends at its right edge.
    EXPECT_NE(picker.GetStyle() & DTS_RIGHTALIGN, 0u);
    EXPECT_TRUE(dialog->IsHistoryGroupShown());
    EXPECT_FALSE(dialog->GetPickedDate().has_value());
    // SetTime takes a local SYSTEMTIME, so the UTC value is converted first; GetPickedDate has to
    // give back kFixed.
    const std::optional<SYSTEMTIME> fixed = KezUtilities::LocalSystemTime(kFixed);
    ASSERT_TRUE(fixed.has_value());
    struct Case
    {
        const char* name;
        bool user;
        std::int64_t date; // 0: no value
        bool shown;
    };
    // The rows build on each other: the group's state stays as the user's last change left it.
    // After the user picked a date, code clearing it leaves the group hidden, and only the user's
    // clearing brings it back.
    const Case cases[] = {
        {"code sets a date", false, kFixed, true},      {"code clears it", false, 0, true},
        {"the user picks a date", true, kFixed, false}, {"code clears it", false, 0, false},
        {"code sets a date", false, kFixed, false},     {"the user clears it", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.user)
            Pick(*dialog, c.date);
        else
            ASSERT_TRUE(picker.SetTime(c.date ? &*fixed : nullptr));
        EXPECT_EQ(dialog->GetPickedDate(), c.date ? std::optional<std::int64_t>(c.date) : std::nullopt);
        EXPECT_EQ(dialog->IsHistoryGroupShown(), c.shown);
        EXPECT_EQ(dialog->GetHistoryGroup().IsWindowVisible() != FALSE, c.shown);
        EXPECT_EQ(Height(*dialog), c.shown ? full : full - Height(dialog->GetHistoryGroup()));
    }
    EXPECT_EQ(picker.Editor()->text(), QStringLiteral("History based"));
    dialog->OnClickedPbCancel();
}

TEST_F(DlgCreateDateTest, TheWalkAsksForTheDateOfTheChosenKind)
{
    const CUUID sub = AddContainer(folder, "sub", 1);
    Prepared(sub, L"sub", CRowFiles::kTypeFolder);
    CDlgCreateDatePrep* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    struct Case
    {
        int kind;
        std::uint32_t request;
    };
    // The two requests share 0x006 and differ in 0x200 for the creation date against 0x400 for the
    // modification date.
    for (const Case& c : {Case{0, 0x206u}, Case{1, 0x406u}}) {
        // Changed directly in the shared settings, not through the list: the thread object has to
        // pick up the kind from there.
        settings.dateKind = c.kind;
        struct CProbe : CVThreadDlgSetCreateDatePrepare
        {
            using CVThreadDlgSetCreateDatePrepare::CVThreadDlgSetCreateDatePrepare;
            using CVThreadDlgSetCreateDatePrepare::GetEnumRequest;
        };
        CProbe probe(dialog);
        EXPECT_EQ(probe.GetEnumRequest(), c.request);
        EXPECT_EQ(probe.GetName(), "DlgSetCreateModifyDatePrepare-" + std::to_string(serverId));
    }
    dialog->OnClickedPbCancel();
}

// Opens the date dialog as the application does and keeps it at hand.
class CKeptDateDialog : public CPreparationDialogsOfApp
{
public:
    // A dialog that did not come up is deleted and the pointer cleared, so after this call a
    // pointer that is not null refers to a dialog that was created.
    bool CreateCreateDate(CWnd* parent, const UINT* finishedMessage, SCreateDateSettings* settings,
                          std::vector<CRowFiles*>* rows, bool suppress) override
    {
        dialog = new CDlgCreateDatePrep(parent, finishedMessage, settings, rows, suppress);
        if (dialog->IsCreated())
            return true;
        delete dialog;
        dialog = nullptr;
        return false;
    }
    CDlgCreateDatePrep* dialog = nullptr;
};

// The worker opens the dialog; its dates reach the server through the action log's run.
TEST_F(DlgCreateDateTest, TheWorkerSetsTheDatesTheDialogTookFromTheHistories)
{
    const CUUID a = AddFile("a.scn");
    const CUUID sub = AddContainer(folder, "sub", 1);
    const CUUID b = AddFileIn(sub, "b.scn");
    // Each gets a history entry of now, and a modification date far from it.
    for (const CUUID& uuid : {a, sub, b})
        SetDate(uuid, CVDBConstants::eFileDateModified, kFixed);
    // Newest history times, read back from the server after the date changes. The check against
    // kFixed makes sure that the wanted date differs from the one already set, or the final
    // comparison would hold without any work done.
    std::map<CUUID, std::int64_t> newest;
    for (const CUUID& uuid : {a, sub, b}) {
        newest[uuid] = History(uuid).back().time;
        ASSERT_NE(newest[uuid], kFixed);
    }
    workerTypes = {CDlgActionLog::GetWorkerTypeName(CActionLogWorkerCreateDate(serverId))};
    CKeptDateDialog dialogs;
    // The call returns the dialogs in use before; they are put back further down, because this
    // object is local and must not stay registered beyond the test.
    kez::actionlog::IPreparationDialogs* installed = kez::actionlog::SetPreparationDialogs(&dialogs);

    auto aRow = Row(a, L"a.scn");
    auto subRow = Row(sub, L"sub", CRowFiles::kTypeFolder);
    CDlgActionLog* window =
        CActionLogWorkerCreateDate::OpenActionLog(serverId, {aRow.get(), subRow.get()}, nullptr, true, nullptr, false);
    ASSERT_NE(window, nullptr);
    CDlgCreateDatePrep* dialog = dialogs.dialog;
    ASSERT_NE(dialog, nullptr);
    // Kind 1 is the modification date. No date is picked, so it comes from the history, and the
    // untouched selection takes the newest entry.
    Choose(*dialog, dialog->GetDateKindList(), 1);
    dialog->GetWalkCheck().SetCheck(BST_CHECKED);
    dialog->OnClickedCbApplyToSubfoldersAndObjects();
    dialog->OnClickedPbSetOrContinue();
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] {
        std::wstring text;
        dialog->GetStartButton().GetWindowText(text);
        return text == L"Continue..." && dialog->GetStartButton().IsWindowEnabled();
    }));
    dialog->OnClickedPbSetOrContinue();
    // Three entries: a and sub from the selection, b added by the walk.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == 3; }));
    kez::actionlog::SetPreparationDialogs(installed);

    ASSERT_TRUE(Run(*window));
    for (std::size_t i = 0; i < window->GetEntryCount(); ++i)
        EXPECT_EQ(Info(*window, i), L"Modification date set successfully!") << i;
    // The run has replaced kFixed at the server by the newest history time that the dialog stored
    // in the rows.
    for (const CUUID& uuid : {a, sub, b})
        EXPECT_EQ(Object(uuid).modified, newest[uuid]);
}

TEST_F(DlgCreateDateTest, NoRowsMakeNoDialog)
{
    // With no prepared rows the dialog reports itself as not created, and Open returns null.
    EXPECT_EQ(Open(), nullptr);
}

} // namespace
} // namespace kez::preparation::test
