/*
 * Drives the set-access worker from the opening to the changed rights on the server, with a played
 * dialog in place of the real one. Opening a window hands the dialog the current write rights and
 * the prepared rows; the dialog fills the table of rights to set and posts its finished message,
 * and only then do the entries appear. Run carries them out, and a recording window collects the
 * change notifications. Masks hold one hex digit each for user, group and world from the lowest
 * up, with 1 for read and 2 for write.
 */
#include "gui/actionlog/ActionLogWorkerSetAccessRowFiles.h"
#include "AccessRightsValues.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/AccessRights.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/actionlog/ActionLogExploreOperations.h"
#include "gui/actionlog/PreparationDialogs.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "support/RecordingWindowTarget.h"

#include <array>
#include <functional>

namespace kez::actionlog::test {
namespace {

using Worker = CActionLogWorkerSetAccessRowFiles;
constexpr int kUntouched = -1; // the box is not clicked

// Plays the set-access dialog: records what it is given, clicks the boxes of the choice,
// lets the case play the walk on the prepared rows and reports back at once.
class CPlayedSetAccessDialog : public CNoPreparationDialogs
{
public:
    bool IsAvailable() const override { return true; }
    bool CreateSetAccess(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                         const CAccessRightsTable& current, CAccessRightsTable* rightsToSet,
                         std::vector<CRowFiles*>* prepared, bool suppressRecursion) override
    {
        ++calls;
        name = singleItemName;
        // The arguments are copied out, because the cases look at them after this call has
        // returned.
        shown = ValuesOf(current);
        suppressed = suppressRecursion;
        // Counted before the walk runs, so it is the number of rows that were chosen, without the
        // ones a walk adds.
        rows = prepared->size();
        // A dialog that cannot be made posts nothing; the false result is all the worker gets. The
        // call has been counted by then.
        if (!make)
            return false;
        // Rows 0, 1 and 2 are user, group and world. An untouched box leaves the table as it
        // arrived, already holding the current rights, whereas a choice of 2 is written as an
        // explicit mixed value.
        for (int row = 0; row < 3; ++row)
            if (choice[static_cast<std::size_t>(row)] != kUntouched)
                rightsToSet->Set(row, 0, choice[static_cast<std::size_t>(row)]);
        if (walk)
            walk(*prepared);
        // Posted, not sent: the worker reacts once the message loop runs. 1 accepts and 0 cancels.
        // The walk has to be over by then, since the prepared rows become entries when the message
        // is handled.
        parent->PostMessage(*finishedMessage, cancel ? 0 : 1, 0);
        return true;
    }

    int calls = 0;
    std::wstring name;
    Values shown{};
    bool suppressed = false;
    std::size_t rows = 0;
    Values choice{kUntouched, kUntouched, kUntouched};
    std::function<void(std::vector<CRowFiles*>&)> walk;
    bool make = true;
    bool cancel = false;
};

class SetAccessWorkerTest : public ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        workerTypes = {"CActionLogWorkerSetAccessRowFiles"};
        previous = SetPreparationDialogs(&dialog);
        target = std::make_shared<kez::test::RecordingWindowTarget>([this](const MSG& msg) -> LRESULT {
            if (msg.message == Worker::GetMessageIdAccessSet()) {
                // The message brings a heap-allocated CUUID in wParam that belongs to the
                // receiver, so it is taken over here and freed at the end of the block; lParam
                // holds the new mask.
                std::unique_ptr<CUUID> uuid(reinterpret_cast<CUUID*>(msg.wParam));
                changed.emplace_back(*uuid, static_cast<std::uint16_t>(msg.lParam));
            }
            return 0;
        });
        notify = kez::win::CreateWindowHandle(target);
    }
    void TearDown() override
    {
        // The window is taken off the notify list first so that no further messages come, then the
        // pending ones are delivered and freed, and only then is its handle destroyed.
        CDlgActionLog::RemoveNotifyWindow(notify);
        // The notifications a case left undelivered own their objects.
        target->DeliverAll();
        kez::win::DestroyWindowHandle(notify);
        ServerWorkerFixture::TearDown();
        // The played dialog is a member of this fixture, so the installed pointer must be replaced
        // before the fixture goes away.
        SetPreparationDialogs(previous);
    }

    CUUID AddObject(const std::string& name, bool isFolder, std::uint16_t rights)
    {
        const CUUID uuid = isFolder ? AddContainer(folder, name, CRowFiles::kTypeFolder) : AddFile(name);
        CVDBConstants::DBERROR error;
        // EXPECT and not ASSERT, because ASSERT can be used only in a function returning void.
        EXPECT_TRUE(engine->SetRights(admin, uuid, rights, error)) << error.GetText();
        return uuid;
    }
    std::unique_ptr<CRowFiles> RowOf(const CUUID& uuid, const std::string& name, bool isFolder)
    {
        // No mask is passed to Row here; the case that kills the object before the opening relies
        // on the current rights being read from the server.
        return Row(uuid, std::wstring(name.begin(), name.end()), isFolder ? CRowFiles::kTypeFolder : kTypeScene);
    }
    CDlgActionLog* Open(const std::vector<CRow*>& rows, bool noRecursion = false)
    {
        return Worker::OpenActionLog(serverId, rows, nullptr, true, notify, noRecursion);
    }
    // Compares addresses without following window, so it may be asked about one that has been
    // destroyed.
    static bool IsOpen(const CDlgActionLog* window)
    {
        std::vector<CDlgActionLog*> windows;
        CDlgActionLog::FindByWorkerType("CActionLogWorkerSetAccessRowFiles", windows);
        return std::find(windows.begin(), windows.end(), window) != windows.end();
    }
    static std::size_t OpenWindows()
    {
        std::vector<CDlgActionLog*> windows;
        return CDlgActionLog::FindByWorkerType("CActionLogWorkerSetAccessRowFiles", windows);
    }
    static bool WaitForEntries(CDlgActionLog& window, std::size_t count)
    {
        return kez::ui::test::RunLoopUntil([&] { return window.GetEntryCount() == count; });
    }
    static Worker* WorkerOf(CDlgActionLog& window) { return dynamic_cast<Worker*>(window.GetWorker()); }

    CPlayedSetAccessDialog dialog;
    IPreparationDialogs* previous = nullptr;
    std::shared_ptr<kez::test::RecordingWindowTarget> target;
    HWND notify = nullptr;
    std::vector<std::pair<CUUID, std::uint16_t>> changed;
};

constexpr const wchar_t* kSet = L"Access rights set successfully!";
constexpr const wchar_t* kAlready = L"Access rights set successfully! (the access rights were already as desired!)";

TEST_F(SetAccessWorkerTest, TheChosenWriteRightsAreSetAndEveryOtherBitIsKept)
{
    struct Object
    {
        bool isFolder;
        std::uint16_t rights;
        std::uint16_t expected;
    };
    struct Case
    {
        const char* name;
        std::vector<Object> objects;
        Values shown; // the current rights the dialog starts from
        Values choice;
    };
    // In the choices 0 clears the write bit, 1 sets it and 2 keeps each object's own. In the last
    // case both users have write (1), the groups differ (2) and neither world has it (0); keeping
    // the group and setting the world turns 0x0003 into 0x0203 and 0x0023 into 0x0223. The second
    // case changes nothing, so both entries must report that the rights were already as desired.
    const Case cases[] = {
        {"user write only, group write added",
         {{false, 0x0103, 0x0123}, {false, 0x0003, 0x0023}},
         {1, 0, 0},
         {kUntouched, 1, kUntouched}},
        {"world differs and stays undecided",
         {{false, 0x0223, 0x0223}, {false, 0x0023, 0x0023}},
         {1, 1, 2},
         {kUntouched, kUntouched, kUntouched}},
        {"world differs, user write cleared",
         {{false, 0x0223, 0x0221}, {false, 0x0023, 0x0021}},
         {1, 1, 2},
         {0, kUntouched, kUntouched}},
        {"every write cleared, the read bits stay", {{false, 0x0333, 0x0111}}, {1, 1, 1}, {0, 0, 0}},
        {"a folder and a file", {{true, 0x0022, 0x0222}, {false, 0x0003, 0x0223}}, {1, 2, 0}, {kUntouched, 1, 1}},
        {"a mixed class set back to keep",
         {{false, 0x0003, 0x0203}, {false, 0x0023, 0x0223}},
         {1, 2, 0},
         {kUntouched, 2, 1}},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog = CPlayedSetAccessDialog();
        dialog.choice = c.choice;
        changed.clear();
        std::vector<CUUID> uuids;
        std::vector<std::unique_ptr<CRowFiles>> rows;
        std::vector<CRow*> items;
        for (const Object& object : c.objects) {
            // The number runs on across the cases, so names in the shared folder do not repeat.
            const std::string name = "object" + std::to_string(++serial) + (object.isFolder ? "" : ".scn");
            uuids.push_back(AddObject(name, object.isFolder, object.rights));
            rows.push_back(RowOf(uuids.back(), name, object.isFolder));
            // items borrows what rows owns; growing rows moves the owning pointers but leaves the
            // objects where they are.
            items.push_back(rows.back().get());
        }
        CDlgActionLog* window = Open(items);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(WaitForEntries(*window, c.objects.size()));
        EXPECT_EQ(dialog.calls, 1);
        EXPECT_EQ(dialog.shown, c.shown);
        EXPECT_EQ(dialog.rows, c.objects.size());
        EXPECT_EQ(dialog.name.empty(), c.objects.size() != 1);
        std::wstring title;
        window->GetWindowText(title);
        EXPECT_EQ(title.rfind(L"Setting access... (on server '", 0), 0u);
        // The table is back in its made state for the next opening.
        Worker* worker = WorkerOf(*window);
        ASSERT_NE(worker, nullptr);
        EXPECT_TRUE(worker->GetRightsToSet()->IsAllMixed());
        EXPECT_TRUE(worker->GetPreparedItems().empty());

        ASSERT_TRUE(Run(*window));
        EXPECT_EQ(window->GetFailedTotal(), 0u);
        std::size_t changes = 0;
        for (std::size_t i = 0; i < c.objects.size(); ++i) {
            SCOPED_TRACE(i);
            const Object& object = c.objects[i];
            std::wstring current;
            std::wstring toSet;
            // The current column still shows the mask from before the run, even though the server
            // now holds the new one.
            EXPECT_EQ(CellText(*window, i, CRowFiles::eColAccessRights),
                      KezUtilities::GetAccessRightsText(current, object.rights));
            EXPECT_EQ(CellText(*window, i, Worker::kColAccessRightsToSet),
                      KezUtilities::GetAccessRightsText(toSet, object.expected));
            EXPECT_EQ(Info(*window, i), object.rights == object.expected ? kAlready : kSet);
            // The local struct hides the fixture's function of the same name, hence the explicit
            // this.
            EXPECT_EQ(this->Object(uuids[i]).rights, object.expected);
            changes += object.rights != object.expected ? 1 : 0;
        }
        target->DeliverAll();
        // Only objects whose mask really changes are announced: the second case expects two
        // entries and no notification.
        ASSERT_EQ(changed.size(), changes);
        for (const auto& [uuid, rights] : changed) {
            // Looked up by uuid, so the order of the notifications does not matter.
            const auto at = std::find(uuids.begin(), uuids.end(), uuid);
            ASSERT_NE(at, uuids.end());
            EXPECT_EQ(rights, c.objects[static_cast<std::size_t>(at - uuids.begin())].expected);
        }
        window->DestroyWindow();
    }
}

TEST_F(SetAccessWorkerTest, OnlyASingleFolderOrProjectLiftsTheNoRecursionOfItsCaller)
{
    struct Case
    {
        const char* name;
        std::vector<bool> folders; // one per row
        bool noRecursion;
        bool suppressed;
    };
    // The caller's noRecursion is lifted for a lone folder: true goes in and false reaches the
    // dialog. A lone file and a pair of folders pass the true on, and a false stays false.
    const Case cases[] = {
        {"a single folder", {true}, true, false},
        {"a single file", {false}, true, true},
        {"two folders", {true, true}, true, true},
        {"recursion offered anyway", {false, false}, false, false},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog = CPlayedSetAccessDialog();
        // Cancelling ends each case after the dialog has recorded its arguments, without a run.
        dialog.cancel = true;
        std::vector<std::unique_ptr<CRowFiles>> rows;
        std::vector<CRow*> items;
        for (bool isFolder : c.folders) {
            const std::string name = "scope" + std::to_string(++serial);
            rows.push_back(RowOf(AddObject(name, isFolder, 0x0003), name, isFolder));
            items.push_back(rows.back().get());
        }
        CDlgActionLog* window = Open(items, c.noRecursion);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(dialog.calls, 1);
        EXPECT_EQ(dialog.suppressed, c.suppressed);
        // Cancelled: the hidden, empty window goes.
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return !IsOpen(window); }));
    }
}

TEST_F(SetAccessWorkerTest, RowsTheWalkAddsGetTheirOwnRightsAndExternalLinksRefuseTheChange)
{
    const CUUID top = AddObject("top", true, 0x0003);
    const CUUID inside = AddObject("inside.scn", false, 0x0001);
    const CUUID linked = AddObject("linked.scn", false, 0x0023);
    const CUUID damaged = AddObject("damaged.scn", false, 0x0003);
    const CUUID counted = AddObject("counted.scn", false, 0x0003);
    const auto topRow = RowOf(top, "top", true);
    dialog.choice = {kUntouched, kUntouched, 1};
    // The walk puts the contents in with their masks and counts their links outside the objects.
    dialog.walk = [&](std::vector<CRowFiles*>& prepared) {
        const auto add = [&](const CUUID& uuid, const wchar_t* name, std::uint16_t rights) {
            // The raw row passes to the prepared list and is not deleted here.
            auto* row = new CRowFiles(serverId, uuid, name, kTypeScene, 10, false);
            row->AddAccessRights(rights);
            prepared.push_back(row);
            return row;
        };
        add(inside, L"inside.scn", 0x0001)->AddColumn<int>(Worker::kColExternalFolderLinks, 0);
        add(linked, L"linked.scn", 0x0023)->AddColumn<int>(Worker::kColExternalFolderLinks, 1);
        // The link count is accepted as int or unsigned int. An unsigned short is a column of the
        // wrong type and must refuse the change, even with a count of 0. The chosen folder is
        // given no such column and is still set.
        add(damaged, L"damaged.scn", 0x0003)->AddColumn<unsigned short>(Worker::kColExternalFolderLinks, 0);
        add(counted, L"counted.scn", 0x0003)->AddColumn<unsigned int>(Worker::kColExternalFolderLinks, 2);
    };
    CDlgActionLog* window = Open({topRow.get()});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitForEntries(*window, 5));
    // The dialog was shown the folder top alone: 0x0003 gives user 1, group 0 and world 0. The
    // group write of linked plays no part, since the walk adds it later.
    EXPECT_EQ(dialog.shown, (Values{1, 0, 0}));
    EXPECT_EQ(dialog.name, L"top");
    EXPECT_FALSE(dialog.suppressed);
    ASSERT_TRUE(Run(*window));
    // The boxes start from the chosen folder's rights: its user write goes to the contents too.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(CellText(*window, i, Worker::kColAccessRightsToSet), L"W - W");
    EXPECT_EQ(Info(*window, 0), kSet);
    EXPECT_EQ(Info(*window, 1), kSet);
    EXPECT_EQ(Info(*window, 2), L"Access rights were NOT set! (Reason: External folder link found!)");
    EXPECT_EQ(Info(*window, 3), L"Access rights were NOT set! (Reason: Critcal internal error!)");
    EXPECT_EQ(Info(*window, 4), L"Access rights were NOT set! (Reason: External folder link found!)");
    EXPECT_EQ(window->GetFailedTotal(), 3u);
    EXPECT_EQ(Object(top).rights, 0x0203);
    // The file gains user write and world write: 0x0001 + 0x0002 + 0x0200 = 0x0203. The same table
    // would have taken the group write from linked, 0x0023 to 0x0203, had its external link not
    // blocked the change.
    EXPECT_EQ(Object(inside).rights, 0x0203);
    EXPECT_EQ(Object(linked).rights, 0x0023);
    EXPECT_EQ(Object(damaged).rights, 0x0003);
    EXPECT_EQ(Object(counted).rights, 0x0003);
}

TEST_F(SetAccessWorkerTest, APreparationThatEndsEarlyLeavesNoWindowAndTheWorkerReady)
{
    struct Case
    {
        const char* name;
        bool gone;          // the object is killed before the opening
        bool available;     // the dialogs are there
        bool make;          // the dialog can be made
        const wchar_t* box; // null: none
        int dialogCalls;
    };
    // Each row ends the preparation one step later: reading the rights, finding the dialogs,
    // making one, accepting it. An end before the dialog is called shows a box; an end at the
    // dialog shows none.
    const Case cases[] = {
        {"current rights unreadable", true, true, true, Worker::kNotRead, 0},
        {"no dialogs in this build", false, false, true, Worker::kNotAvailable, 0},
        {"the dialog cannot be made", false, true, false, nullptr, 1},
        {"the dialog is cancelled", false, true, true, nullptr, 1},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog = CPlayedSetAccessDialog();
        dialog.make = c.make;
        dialog.cancel = true;
        CNoPreparationDialogs none;
        if (!c.available)
            SetPreparationDialogs(&none);
        const std::string name = "early" + std::to_string(++serial) + ".scn";
        const CUUID uuid = AddObject(name, false, 0x0003);
        const auto row = RowOf(uuid, name, false);
        CVDBConstants::DBERROR error;
        if (c.gone) {
            ASSERT_TRUE(engine->Kill(admin, uuid, error)) << error.GetText();
        }
        boxes.Clear();
        CDlgActionLog* window = Open({row.get()});
        EXPECT_EQ(dialog.calls, c.dialogCalls);
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return OpenWindows() == 0; }));
        if (c.box) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, c.box);
        } else {
            EXPECT_EQ(boxes.Count(), 0u);
        }
        (void)window;
        SetPreparationDialogs(&dialog);
        if (!c.gone) {
            EXPECT_EQ(Object(uuid).rights, 0x0003);
        }
    }
    // After all that, the next opening starts from the fresh state again.
    dialog = CPlayedSetAccessDialog();
    dialog.choice = {0, kUntouched, kUntouched};
    const CUUID uuid = AddObject("after.scn", false, 0x0023);
    const auto row = RowOf(uuid, "after.scn", false);
    // Cleared, so the count below covers the new opening and not the failures before it.
    KezDebug::GetRecordingErrorReportUi().Reset();
    CDlgActionLog* window = Open({row.get()});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitForEntries(*window, 1));
    // 0x0023 has user and group write. The choice clears the user's and leaves the group's, which
    // gives 0x0021.
    EXPECT_EQ(dialog.shown, (Values{1, 1, 0}));
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Object(uuid).rights, 0x0021);
}

TEST_F(SetAccessWorkerTest, AServerGoneBeforeTheEntriesDiscardsThePreparation)
{
    // The window is opened directly for a server handle that is not available, and the preparation
    // is filled in by hand; no dialog takes part.
    const CActionLogWorkerSetAccessRowFiles prototype(200);
    CDlgActionLog* window = CDlgActionLog::Open(Worker::MakeParams(200), prototype, nullptr, false, nullptr);
    ASSERT_NE(window, nullptr);
    Worker* worker = WorkerOf(*window);
    ASSERT_NE(worker, nullptr);
    auto* item = new CRowFiles(200, CUUID(7), L"far.scn", kTypeScene, 10, false);
    item->AddAccessRights(0x0003);
    worker->GetPreparedItems().push_back(item);
    // A value other than mixed, so that the check for an all-mixed table below fails if nothing is
    // reset.
    worker->GetRightsToSet()->Set(CAccessRightsTable::eWorld, 0, 1);
    // Called directly, in place of the finished message. The row made above is left to the worker,
    // which has to empty its list although no entry is made.
    EXPECT_EQ(worker->PrepareAddToActionLog({}), CActionLogWorkerBase::eServerGone);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Sorry,\nthe server with server handle '200' is not available anymore!");
    EXPECT_TRUE(worker->GetPreparedItems().empty());
    EXPECT_TRUE(worker->GetRightsToSet()->IsAllMixed());
    EXPECT_EQ(window->GetEntryCount(), 0u);
    window->DestroyWindow();
}

TEST_F(SetAccessWorkerTest, TheExplorerOperationIsThereOnlyWithTheDialogs)
{
    kez::explore::IExploreOperations* before = InstallActionLogExploreOperations();
    const CUUID uuid = AddObject("menu.scn", false, 0x0003);
    const auto row = RowOf(uuid, "menu.scn", false);
    kez::explore::SExploreOperationRequest request;
    request.operation = kez::explore::EExploreOperation::eSetAccess;
    request.serverId = serverId;
    request.rows = {row.get()};
    // As the search results ask for it.
    request.noRecursion = true;
    dialog.choice = {kUntouched, kUntouched, 1};
    EXPECT_TRUE(kez::explore::GetExploreOperations().IsAvailable(request.operation));
    EXPECT_TRUE(kez::explore::OpenOrReport(request));
    std::vector<CDlgActionLog*> windows;
    ASSERT_EQ(CDlgActionLog::FindByWorkerType("CActionLogWorkerSetAccessRowFiles", windows), 1u);
    EXPECT_TRUE(WaitForEntries(*windows.front(), 1));
    EXPECT_EQ(dialog.calls, 1);
    EXPECT_TRUE(dialog.suppressed);

    CNoPreparationDialogs none;
    // Availability follows the dialogs installed at the time of asking, so swapping them is enough
    // and the operations need not be installed again.
    SetPreparationDialogs(&none);
    EXPECT_FALSE(kez::explore::GetExploreOperations().IsAvailable(request.operation));
    boxes.Clear();
    EXPECT_FALSE(kez::explore::OpenOrReport(request));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, kez::explore::GetNotAvailableText(request.operation));
    // The replacement ends with this case and must not stay installed.
    SetPreparationDialogs(&dialog);
    kez::explore::SetExploreOperations(before);
}

// The console of a plain user: the server decides what that user may change.
class SetAccessAsPlainUserTest : public SetAccessWorkerTest
{
protected:
    void SetUp() override
    {
        consoleUser = "paul";
        SetAccessWorkerTest::SetUp();
    }
};

TEST_F(SetAccessAsPlainUserTest, TheServerRefusesObjectsTheUserMayNotWrite)
{
    struct Case
    {
        const char* name;
        std::uint16_t rights; // of the administrator's object
        bool refused;
    };
    // Both masks leave the group without rights and let the world read, so the preparation
    // succeeds either way. Only 0x0303 has world write, and there the server accepts the new group
    // bit: 0x0303 | 0x0020 = 0x0323.
    const Case cases[] = {
        {"readable, not writable", 0x0103, true},
        {"writable by everyone", 0x0303, false},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog = CPlayedSetAccessDialog();
        dialog.choice = {kUntouched, 1, kUntouched};
        const std::string name = "theirs" + std::to_string(++serial) + ".scn";
        const CUUID uuid = AddObject(name, false, c.rights);
        const auto row = RowOf(uuid, name, false);
        CDlgActionLog* window = Open({row.get()});
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(WaitForEntries(*window, 1));
        ASSERT_TRUE(Run(*window));
        if (c.refused) {
            // The wording differs from the worker's own refusals over external links: here the
            // server turned the change down, and the entry carries an error code as well.
            EXPECT_EQ(Info(*window, 0).rfind(L"Access rights could not be set! (Reason: ", 0), 0u) << Info(*window, 0);
            EXPECT_EQ(ErrorCode(*window, 0).rfind(L"[", 0), 0u);
            EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eFailed);
            EXPECT_EQ(Object(uuid).rights, c.rights);
        } else {
            EXPECT_EQ(Info(*window, 0), kSet);
            EXPECT_EQ(Object(uuid).rights, c.rights | 0x0020);
        }
        window->DestroyWindow();
    }
}

} // namespace
} // namespace kez::actionlog::test
