/*
 * Runs the assigned add-ons view inside a real frame window against the fixture's server and
 * checks how objects enter it, leave it and get add-ons written to them. Objects go in through
 * AddObjects or a drop; a fill then runs in the background, and its results reach the view only
 * while the message loop turns, so the tests wait for its end before they look at the list. The
 * list rows and the object map are two records of the same objects, and many tests compare them
 * after a change. Later fixtures build on the first one, adding clicks in the template editor, a
 * template with a mandatory entry, and a second server.
 */
#include "AssignedAddOnsFixture.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/addons/AddOnAssignments.h"
#include "gui/addons/VAssignedAddOnsDisplayTypeEditView.h"
#include "gui/addons/VAssignedAddOnsFrame.h"
#include "gui/addons/VAssignedAddOnsView.h"
#include "gui/addons/VThreadAddObjects.h"
#include "gui/addons/VThreadApplyAddonAssignment.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/ObjectIcon.h"
#include "gui/controls/RowFilesImages.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/Ole.h"
#include "gui/shell/startup/ServerDirectoryOfServers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>

#include <memory>
#include <vector>

namespace {

using kez::addons::test::AssignedAddOnsFixture;
using View = CVAssignedAddOnsView;

// Shown by its own style, whether or not the test's frame is on screen.
bool Shown(const CWnd& control)
{
    // Reads the style bit instead of asking whether the window is visible on screen, because the
    // frame here is created but not shown by the test.
    return (control.GetStyle() & WS_VISIBLE) != 0;
}

// Gives each test its own frame and view. The view pointer comes from the frame, so it may be used
// only while the frame's window exists.
class VAssignedAddOnsViewObjectsTest : public AssignedAddOnsFixture
{
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp only leaves that function. The check after it keeps
        // this one from building a frame on a half-prepared fixture.
        AssignedAddOnsFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Nothing here deletes the frame; TearDown only destroys its window.
        addOnsFrame = new CVAssignedAddOnsFrame(true, false, true);
        ASSERT_TRUE(addOnsFrame->Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 700), nullptr, nullptr,
                                        0, nullptr));
        // The handle is kept apart from the frame pointer so that TearDown can ask whether the
        // window still exists without touching the frame object.
        frameHwnd = addOnsFrame->GetSafeHwnd();
        view = addOnsFrame->GetViewTyped();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->GetEditView(), nullptr);
    }
    void TearDown() override
    {
        // The handle is null when SetUp stopped before the window was created, and stale when the
        // window has already gone; the frame is used in neither case. The window goes before the
        // base fixture takes down what the view works on.
        if (frameHwnd && ::IsWindow(frameHwnd))
            addOnsFrame->DestroyWindow();
        frameHwnd = nullptr;
        AssignedAddOnsFixture::TearDown();
    }

    // Adds the objects and waits for the fill's end; false when it did not end.
    bool Fill(const std::vector<CUUID>& objects, std::uint16_t server = 0)
    {
        // Rows are allocated for the call and belong to the test until the view accepts them.
        std::vector<CRowFiles*> rows = Rows(objects, server);
        view->AddObjects(rows, nullptr);
        // Accepted rows are taken out of the vector, so this frees only what AddObjects refused.
        DeleteRows(rows);
        // When no fill was started this is true at once, so a true result alone does not prove
        // that the objects were accepted. Tests of refusal therefore call AddObjects themselves.
        return WaitFill();
    }
    bool WaitFill()
    {
        // The loop has to turn while waiting, since the fill hands its batches to the window as
        // messages. A plain sleep would never see the fill end.
        return kez::ui::test::RunLoopUntil([this] { return !view->IsFillRunning(); }, 20000);
    }
    // Collects the ids shown in the list control. Being a set it loses order and repeats, so a
    // test that cares about the number of rows has to ask GetRowCount as well.
    std::set<CUUID> Listed()
    {
        std::set<CUUID> listed;
        for (const CRowForVListCtrl* row : view->GetObjectList().GetRows())
            if (const auto* file = dynamic_cast<const CRowFiles*>(row))
                listed.emplace(file->GetUUID());
        return listed;
    }
    // Collects the ids the view's model knows. An object without add-ons is still a key there,
    // with an empty template set, so the result should equal Listed() whenever no fill is running.
    std::set<CUUID> Mapped()
    {
        std::set<CUUID> mapped;
        for (const auto& [object, templates] : view->GetObjects())
            mapped.insert(object);
        return mapped;
    }

    CVAssignedAddOnsFrame* addOnsFrame = nullptr;
    HWND frameHwnd = nullptr;
    View* view = nullptr;
};

// The selection is mentioned only after a normal end with at least one object: 1 and 1 give "1
// object / 1 selected", while 3 and 1 with result 2 give the failure text alone. Without a server
// the result is ignored, so result 1 adds no "Canceled!" there.
TEST_F(VAssignedAddOnsViewObjectsTest, FinalStatusTexts)
{
    struct Case
    {
        std::uint64_t count;
        std::uint64_t selected;
        bool server;
        DWORD result;
        const wchar_t* text;
    };
    const std::vector<Case> cases{
        {1, 1, true, 0, L"1 object / 1 selected"},
        {0, 0, true, 0, L"0 objects"},
        {100, 0, true, 1, L"100 objects (Canceled!)"},
        {3, 1, true, 2, L"3 objects (Failed to acquire session!)"},
        {3, 1, true, 3, L"3 objects (Out of memory!)"},
        {3, 1, true, 9, L"3 objects (Unknown errror!)"},
        {0, 0, false, 1, L"0 objects"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(View::FormatFinalStatus(c.count, c.selected, c.server, c.result), c.text);
    // The item count is refreshed at a few early sizes. 100 is such a point and 200 is not, so the
    // rule is not simply every full hundred.
    for (std::size_t listed : {5, 10, 20, 50, 100})
        EXPECT_TRUE(View::IsItemCountRefreshPoint(listed)) << listed;
    for (std::size_t listed : {1, 6, 99, 101, 200})
        EXPECT_FALSE(View::IsItemCountRefreshPoint(listed)) << listed;
}

// Follows one fill from start to end: first the state that AddObjects sets up before it returns,
// then the state after the last batch has arrived.
TEST_F(VAssignedAddOnsViewObjectsTest, AFillListsObjectsMergesAddOnsAndShowsTheEditTab)
{
    // 250 objects take more than one batch, and only the first two carry add-ons, so merging is
    // tested beside many objects that have none.
    const std::vector<CUUID> objects = AddFiles(250);
    ASSERT_NO_FATAL_FAILURE(Write(objects[0], {MakeAddon(objects[0], clipTemplate, "a")}));
    ASSERT_NO_FATAL_FAILURE(Write(objects[1], {MakeAddon(objects[1], noteTemplate, "n")}));

    std::vector<CRowFiles*> rows = Rows(objects);
    view->AddObjects(rows, nullptr);
    EXPECT_TRUE(rows.empty()) << "the rows are consumed";
    // No message has been handled since AddObjects returned, so the counter still stands at 0 and
    // the tabs are locked, however fast the reading thread is.
    ASSERT_TRUE(view->IsFillRunning());
    EXPECT_EQ(view->GetProgressText(), L"0 of 250");
    EXPECT_TRUE(Shown(view->GetCancelButton()));
    EXPECT_FALSE(view->GetTabs().IsWindowEnabled());
    ASSERT_TRUE(WaitFill());

    EXPECT_EQ(view->GetObjectList().GetRowCount(), 250u);
    EXPECT_EQ(view->GetNumberOfObjects(), 250u);
    EXPECT_EQ(view->GetServerId(), serverId);
    // The test selects nothing itself; the one selected row comes from the view at the end of the
    // fill.
    EXPECT_EQ(view->GetStatusText(), L"250 objects / 1 selected");
    EXPECT_FALSE(Shown(view->GetCancelButton()));
    EXPECT_TRUE(view->GetTabs().IsWindowEnabled());
    EXPECT_EQ(view->GetCurrentDisplayType(), View::eDisplayTypeEdit);
    EXPECT_EQ(view->GetObjects().at(objects[0]), std::set<CUUID>{clipTemplate.GetID()});
    // The object without add-ons must be in the map with an empty set. If it were missing, at()
    // would throw.
    EXPECT_TRUE(view->GetObjects().at(objects[2]).empty());
    // One object of 250 carries the clip template, hence "some". The null argument shows that a
    // caller may leave out the list of merged add-ons.
    EXPECT_EQ(view->GetTemplateAssignment(clipTemplate.GetID(), nullptr), CVAssignedAddOnsInterface::eAssignedToSome);
    EXPECT_TRUE(view->GetEditView()->IsDisplayed());
    EXPECT_NE(view->GetEditView()->GetEditor().FindTemplate(clipTemplate.GetID()), nullptr);
}

// A listed file shows the picture the explorer gives it, the kind picture of its type (or its
// stored icon), not the generic object picture.
TEST_F(VAssignedAddOnsViewObjectsTest, ListedFilesShowTheirOwnPictures)
{
    kez::controls::InstallRowFileImages();
    const std::vector<CUUID> objects = AddFiles(2);
    ASSERT_TRUE(Fill(objects));
    CVListCtrl& list = view->GetObjectList();
    CImageList* images = list.GetImageList(LVSIL_NORMAL);
    ASSERT_NE(images, nullptr);
    // The generic picture is copied out before any row is asked for its own, to have something to
    // compare against.
    const QImage generic = images->GetImage(View::kImageObject).toImage();
    const QImage kind = KezObjectIcon::Draw(nullptr, kTypeScene, {}, 64, 64).toImage();
    ASSERT_EQ(list.GetRowCount(), objects.size());
    for (CRowForVListCtrl* row : list.GetRows()) {
        auto* imageable = dynamic_cast<CRowFilesForVListCtrlI*>(row);
        ASSERT_NE(imageable, nullptr);
        // The answer is an index into the image list passed in, so the picture is read back from
        // that same list below.
        const int image = imageable->GetImage(images, &list);
        EXPECT_NE(image, View::kImageObject);
        const QImage shown = images->GetImage(image).toImage();
        EXPECT_NE(shown, generic);
        // Both sides are brought to one format without alpha, because QImage equality also depends
        // on the format. What is left to compare is size and colour.
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), kind.convertToFormat(QImage::Format_RGB32));
    }
}

// Covers the two ways an object can be superfluous: it is already in the view, or it occurs twice
// in the same call.
TEST_F(VAssignedAddOnsViewObjectsTest, ObjectsAlreadyListedAndDuplicatesAreSkipped)
{
    const std::vector<CUUID> objects = AddFiles(3);
    ASSERT_TRUE(Fill({objects[0], objects[1]}));
    // Of these four rows, objects 0 and 1 are already listed and object 2 comes twice. One object
    // remains to be read, which is why the progress text says "0 of 1".
    std::vector<CRowFiles*> rows = Rows({objects[0], objects[2], objects[1], objects[2]});
    view->AddObjects(rows, nullptr);
    ASSERT_TRUE(view->IsFillRunning());
    EXPECT_EQ(view->GetProgressText(), L"0 of 1");
    ASSERT_TRUE(WaitFill());
    EXPECT_EQ(Listed(), (std::set<CUUID>(objects.begin(), objects.end())));
    EXPECT_EQ(Mapped(), Listed());

    // Nothing new: no fill starts and the status stays.
    const std::wstring status = view->GetStatusText();
    // Every row here is already known. The vector still comes back empty, so skipped rows count as
    // consumed and the caller must not expect them back, unlike rows that are refused.
    std::vector<CRowFiles*> again = Rows(objects);
    view->AddObjects(again, nullptr);
    EXPECT_FALSE(view->IsFillRunning());
    EXPECT_TRUE(again.empty());
    EXPECT_EQ(view->GetStatusText(), status);
}

TEST_F(VAssignedAddOnsViewObjectsTest, ObjectsOfAServerThatCannotBeUsedAreRefused)
{
    const std::vector<CUUID> objects = AddFiles(1);
    // No connected server has the id 200. The whole call is refused and the view stays without a
    // server, its id remaining 0.
    std::vector<CRowFiles*> rows = Rows(objects, 200);
    view->AddObjects(rows, nullptr);
    EXPECT_FALSE(view->IsFillRunning());
    EXPECT_EQ(rows.size(), 1u) << "refused rows stay with the caller";
    EXPECT_EQ(view->GetServerId(), 0u);
    // After a refusal the caller still owns the rows and has to free them.
    DeleteRows(rows);
}

// Checks that list, object map, merged add-ons, status text and editor all follow a removal, first
// of a selection and then of everything.
TEST_F(VAssignedAddOnsViewObjectsTest, RemovingSelectedOrAllObjects)
{
    const std::vector<CUUID> objects = AddFiles(4);
    // Every object gets the clip template, so the assignment must read "all" both before and after
    // some of the objects are gone.
    for (const CUUID& object : objects)
        ASSERT_NO_FATAL_FAILURE(Write(object, {MakeAddon(object, clipTemplate, "a")}));
    ASSERT_TRUE(Fill(objects));
    CVListCtrl& list = view->GetObjectList();
    // The fill leaves a row selected. Clearing that first makes rows 1 and 3 the whole selection.
    list.DeselectAllRows();
    ASSERT_TRUE(list.SelectRowAt(1, true, false));
    ASSERT_TRUE(list.SelectRowAt(3, false, false));
    // The ids are copied before the removal, and they are taken from the rows rather than from the
    // objects vector, so the test does not depend on the order in which the list shows them.
    const CUUID first(dynamic_cast<const CRowFiles*>(list.GetRowAt(0))->GetUUID());
    const CUUID third(dynamic_cast<const CRowFiles*>(list.GetRowAt(2))->GetUUID());

    // True removes the selected rows only; the call with false further down removes all.
    view->RemoveObjects(true);
    EXPECT_EQ(Listed(), (std::set<CUUID>{first, third}));
    EXPECT_EQ(Mapped(), Listed());
    EXPECT_EQ(list.GetSelectedCount(), 1u) << "the first row is selected";
    EXPECT_EQ(view->GetStatusText(), L"2 objects / 1 selected");
    // The removed objects take their add-ons along: the two left still carry the template.
    const std::vector<CVAssignedAddOn*>* merged = nullptr;
    // Two add-ons for two objects make "all". Had the add-ons of the removed objects stayed
    // behind, the merged vector would hold four.
    EXPECT_EQ(view->GetTemplateAssignment(clipTemplate.GetID(), &merged), CVAssignedAddOnsInterface::eAssignedToAll);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->size(), 2u);

    view->RemoveObjects(false);
    EXPECT_EQ(list.GetRowCount(), 0u);
    EXPECT_TRUE(view->GetObjects().empty());
    EXPECT_TRUE(view->GetAssignedAddOns().IsEmpty());
    EXPECT_EQ(view->GetStatusText(), L"0 objects");
    // Either outcome suits an empty view: the editor is not displayed, or it is displayed and no
    // longer holds the template.
    EXPECT_FALSE(view->GetEditView()->IsDisplayed() &&
                 view->GetEditView()->GetEditor().FindTemplate(clipTemplate.GetID()) != nullptr);
}

// Objects read before and after a change of their template end up merged in one view. The add-ons
// then differ in their number of entries, and that must neither raise an error report nor break
// the merge.
TEST_F(VAssignedAddOnsViewObjectsTest, FillsAfterATemplateGainedAnEntryShowNoBox)
{
    const std::vector<CUUID> objects = AddFiles(3);
    for (const CUUID& object : objects)
        ASSERT_NO_FATAL_FAILURE(Write(object, {MakeAddon(object, noteTemplate, "n")}));
    // This object is read while the note template still has a single entry.
    ASSERT_TRUE(Fill({objects[0]}));

    // The template's data gains an entry, as a server copy writes it.
    CVQZTemplate grown = noteTemplate;
    // The change is made on a copy, so noteTemplate keeps its one entry and its id can still
    // address the row on the server.
    grown.AddSubEntry(CVQZTemplateEntry(CVQZTemplateEntryBase("Extra", NVQZAddons::eDataTypeString, false, "", "")));
    std::string xml;
    ASSERT_EQ(NVQZAddons::GetTemplateXML(grown, xml, false), NVQZAddons::eErrorSuccess);
    kez::engine::RqlResult result;
    CVDBConstants::DBERROR error;
    // The update below names its cell by column id and row id, so the id of the "Data" column has
    // to be looked up first.
    ASSERT_TRUE(engine->ExecuteRql(admin, "SELECT * FROM [sys_AddOn_Template]", result, error)) << error.GetText();
    CUUID dataColumn;
    for (const kez::engine::RqlResult::SColumnInfo& column : result.columns)
        if (column.name == "Data")
            dataColumn = column.uuid;
    ASSERT_FALSE(dataColumn.IsNull());
    std::string quoted;
    // The XML goes into a literal in single quotes, so each single quote in it is doubled. An XML
    // text with a='b' is sent as a=''b''.
    for (char c : xml)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    ASSERT_TRUE(engine->ExecuteRql(admin,
                                   "RQL SET {" + dataColumn.ToString(CUUID::uuidFmt) + "}.{" +
                                       noteTemplate.GetID().ToString(CUUID::uuidFmt) + "} = '" + quoted + "'",
                                   result, error))
        << error.GetText();
    // The change has to travel back to the console before the next fill, otherwise that fill would
    // still convert with the old template.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil(
        [this] {
            // Idle work is driven by hand here. OnIdle answers nonzero while it wants another
            // round, and the limit of 100 keeps one that never settles from blocking the wait.
            for (LONG count = 0; count < 100 && app->OnIdle(count); ++count) {
            }
            const std::set<CVQZTemplate> templates = PublishedTemplates();
            const auto found = templates.find(noteTemplate);
            // The lookup with the old copy still finds the template after its change; two entries
            // show that the new data has arrived.
            return found != templates.end() && found->SizeOfSubEntries() == 2;
        },
        20000));

    // The recorder is cleared here so that the count below covers only the two fills that follow.
    KezDebug::GetRecordingErrorReportUi().Reset();
    ASSERT_TRUE(Fill({objects[1]}));
    ASSERT_TRUE(Fill({objects[2]}));
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
    const std::vector<CVAssignedAddOn*>* merged = nullptr;
    EXPECT_EQ(view->GetTemplateAssignment(noteTemplate.GetID(), &merged), CVAssignedAddOnsInterface::eAssignedToAll);
    ASSERT_NE(merged, nullptr);
    ASSERT_EQ(merged->size(), 3u);
    // Each keeps the entries it was read with.
    EXPECT_EQ((*merged)[0]->GetEntryCount(), 1u);
    // The merged add-ons stand in the order of the fills: the first was read with the one-entry
    // template, the other two with the grown one.
    EXPECT_EQ((*merged)[1]->GetEntryCount(), 2u);
    EXPECT_EQ((*merged)[2]->GetEntryCount(), 2u);
}

// With the lock box checked the view counts as being edited, although nothing has been changed.
// Adding and removing are both refused without any message being expected.
TEST_F(VAssignedAddOnsViewObjectsTest, LockedEditingRefusesAddingAndRemoving)
{
    const std::vector<CUUID> objects = AddFiles(2);
    ASSERT_TRUE(Fill({objects[0]}));
    view->GetEditView()->GetLockEditing().SetCheck(BST_CHECKED);
    EXPECT_TRUE(view->IsEditBusy());
    EXPECT_FALSE(view->CanRemoveAll());
    std::vector<CRowFiles*> rows = Rows({objects[1]});
    view->AddObjects(rows, nullptr);
    EXPECT_FALSE(view->IsFillRunning());
    // The view refused the row, so it is still the test's to free.
    DeleteRows(rows);
    view->RemoveObjects(false);
    EXPECT_EQ(view->GetObjectList().GetRowCount(), 1u);
}

// Both calls take a server id, and one that is not the view's must leave the view untouched.
TEST_F(VAssignedAddOnsViewObjectsTest, ClearServerAndRemoveObject)
{
    const std::vector<CUUID> objects = AddFiles(3);
    ASSERT_TRUE(Fill(objects));
    // The object id is a listed one; only the server differs, so this shows that the id alone is
    // not enough for a removal.
    view->RemoveObject(serverId + 1, objects[0]);
    EXPECT_EQ(view->GetNumberOfObjects(), 3u) << "another server's object";
    view->RemoveObject(serverId, objects[0]);
    EXPECT_EQ(Listed(), (std::set<CUUID>{objects[1], objects[2]}));
    EXPECT_EQ(Mapped(), Listed());

    view->ClearServer(serverId + 1);
    EXPECT_EQ(view->GetNumberOfObjects(), 2u);
    view->ClearServer(serverId);
    EXPECT_EQ(view->GetNumberOfObjects(), 0u);
    EXPECT_EQ(view->GetObjectList().GetRowCount(), 0u);
    // Clearing also lets go of the server, so the view is back in the state it had before its
    // first fill.
    EXPECT_EQ(view->GetServerId(), 0u);
}

TEST_F(VAssignedAddOnsViewObjectsTest, ClearServerDuringAFillStopsItAndEmptiesTheView)
{
    // 600 objects make several batches, so there is work outstanding when the view is cleared.
    const std::vector<CUUID> objects = AddFiles(600);
    std::vector<CRowFiles*> rows = Rows(objects);
    view->AddObjects(rows, nullptr);
    ASSERT_TRUE(view->IsFillRunning());
    // The fill has to be over when this returns; the checks below run without turning the loop.
    view->ClearServer(serverId);
    EXPECT_FALSE(view->IsFillRunning());
    EXPECT_EQ(view->GetNumberOfObjects(), 0u);
    // Batches still queued from the stopped fill belong to no fill and are dropped.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->GetObjectList().GetRowCount(), view->GetNumberOfObjects());
}

// Takes an assignment from the tick in the editor to the data on the server, and looks at the
// buttons, the view and the shell while it is running.
TEST_F(VAssignedAddOnsViewObjectsTest, ApplyThroughTheEditDisplayTypeWritesEveryObject)
{
    const std::vector<CUUID> objects = AddFiles(120);
    ASSERT_TRUE(Fill(objects));
    CVAssignedAddOnsDisplayTypeEditView* edit = view->GetEditView();
    ASSERT_TRUE(edit->IsDisplayed());
    EXPECT_FALSE(edit->GetApplyButton().IsWindowEnabled());

    // Ticking the note template for all objects is a change: Apply and Discard come alive.
    auto* check = dynamic_cast<CCheckButton*>(edit->GetEditor().GetTemplateCheck(noteTemplate.GetID()));
    ASSERT_NE(check, nullptr);
    // Clicking the Qt button inside the wrapper sends the notifications a user's click would.
    // SetCheck is used elsewhere to set a state directly.
    check->CheckBox()->click();
    // The editor's notice of the change arrives through the loop, so the button state has to be
    // waited for.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([edit] { return edit->GetApplyButton().IsWindowEnabled(); }));
    // A change that has not been applied yet is enough to make the view busy, even with the lock
    // box unchecked.
    EXPECT_TRUE(view->IsEditBusy());

    edit->DoStartThread();
    ASSERT_TRUE(edit->IsApplying());
    std::wstring text;
    // One button serves both purposes: it reads "Cancel" while the assignment runs and "Apply"
    // again afterwards.
    edit->GetApplyButton().GetWindowText(text);
    EXPECT_EQ(text, L"Cancel");
    EXPECT_FALSE(Shown(edit->GetLockEditing()));
    int lower = 0;
    int upper = 0;
    edit->GetProgress().GetRange(lower, upper);
    // The progress range is the number of objects, and the position stands at 120 once all of them
    // are done.
    EXPECT_EQ(upper, 120);
    // While it runs the view refuses changes of its objects, and the shell sees it.
    EXPECT_FALSE(view->CanRemoveAll());
    // This object is given no reference to the view, yet its answers follow the view's state. The
    // question can be put for one server or for any server.
    kez::addons::CAddOnAssignments shell;
    EXPECT_TRUE(shell.IsAssigningOnServer(serverId));
    EXPECT_TRUE(shell.IsAssigningOnServer(kez::addons::CAddOnAssignments::kAnyServer));
    EXPECT_FALSE(shell.IsAssigningOnServer(serverId + 1));

    ASSERT_TRUE(kez::ui::test::RunLoopUntil([edit] { return !edit->IsApplying(); }, 20000));
    edit->GetApplyButton().GetWindowText(text);
    EXPECT_EQ(text, L"Apply");
    EXPECT_FALSE(edit->GetApplyButton().IsWindowEnabled());
    EXPECT_EQ(edit->GetProgress().GetPos(), 120);
    EXPECT_EQ(boxes.Count(), 0u) << "a finished assignment shows no message";
    for (const CUUID& object : objects)
        ASSERT_EQ(TitleOf(object, noteTemplate), "") << "every object carries the note now";
}

// On closing, the shell has to be able to notice a running fill and end it without knowing the
// view.
TEST_F(VAssignedAddOnsViewObjectsTest, TheShellSeesAndStopsAFillWhileClosing)
{
    kez::addons::CAddOnAssignments shell;
    EXPECT_FALSE(shell.IsFillRunning());
    const std::vector<CUUID> objects = AddFiles(600);
    std::vector<CRowFiles*> rows = Rows(objects);
    view->AddObjects(rows, nullptr);
    ASSERT_TRUE(view->IsFillRunning());
    EXPECT_TRUE(shell.IsFillRunning());
    // Filling and assigning are separate states: a fill must not be reported as an assignment.
    EXPECT_FALSE(shell.IsAssigningOnServer(kez::addons::CAddOnAssignments::kAnyServer));
    // This asks the fill to stop. Its end still comes through the message loop, which is why the
    // test waits before checking further.
    shell.StopFill();
    EXPECT_TRUE(view->IsClosing());
    ASSERT_TRUE(WaitFill());
    EXPECT_FALSE(shell.IsFillRunning());
    EXPECT_EQ(view->GetObjectList().GetRowCount(), view->GetNumberOfObjects());
    // How many objects got in before the stop depends on timing, so only the upper limit is
    // checked, together with the agreement of list and model.
    EXPECT_LE(view->GetNumberOfObjects(), 600u);
}

TEST_F(VAssignedAddOnsViewObjectsTest, CancelAnsweredNoLetsTheAssignmentRun)
{
    const std::vector<CUUID> objects = AddFiles(2);
    ASSERT_TRUE(Fill(objects));
    CVAssignedAddOnsDisplayTypeEditView* edit = view->GetEditView();
    auto* check = dynamic_cast<CCheckButton*>(edit->GetEditor().GetTemplateCheck(noteTemplate.GetID()));
    ASSERT_NE(check, nullptr);
    check->CheckBox()->click();
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([edit] { return edit->GetApplyButton().IsWindowEnabled(); }));
    edit->DoStartThread();
    ASSERT_TRUE(edit->IsApplying());
    // The answer has to be queued before the question is raised, because the box is answered from
    // this queue during the call.
    boxes.QueueAnswer(IDNO);
    edit->DoStopThread(true, false);
    EXPECT_EQ(boxes.Last().text, CVAssignedAddOnsDisplayTypeEditView::kCancelQuestion);
    // After "No" the button is usable again, so the user can still cancel the same run later.
    EXPECT_TRUE(edit->GetApplyButton().IsWindowEnabled());
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([edit] { return !edit->IsApplying(); }, 20000));
    // The second object is checked because a run that stopped early could have written the first
    // one already.
    EXPECT_EQ(TitleOf(objects[1], noteTemplate), "");
}

} // namespace

namespace {

// Adds helpers that work the template check boxes. Frame, view and server come from the base
// fixture.
class VAssignedAddOnsEditViewTest : public VAssignedAddOnsViewObjectsTest
{
protected:
    CCheckButton* Check(const CVQZTemplate& owner)
    {
        // Null when the editor has no check box for this template, so callers test the result
        // before using it.
        return dynamic_cast<CCheckButton*>(view->GetEditView()->GetEditor().GetTemplateCheck(owner.GetID()));
    }
    // Clicks the template's check box as the user does and waits for the editor's notice.
    void Toggle(const CVQZTemplate& owner, bool applyEnabled)
    {
        // applyEnabled is the state expected of the Apply button after the click. If the button is
        // in that state already, the wait ends at once and proves nothing, so callers start from
        // the opposite state. They also wrap the call, since a failed assertion here leaves only
        // this helper.
        CCheckButton* check = Check(owner);
        ASSERT_NE(check, nullptr);
        check->CheckBox()->click();
        CVAssignedAddOnsDisplayTypeEditView* edit = view->GetEditView();
        // The comparison with FALSE turns the integer answer into a bool, so any nonzero value
        // equals true.
        ASSERT_TRUE(kez::ui::test::RunLoopUntil(
            [edit, applyEnabled] { return (edit->GetApplyButton().IsWindowEnabled() != FALSE) == applyEnabled; }));
    }
};

TEST_F(VAssignedAddOnsEditViewTest, AViewWithoutServerLeavesTheEditorEmpty)
{
    CVAssignedAddOnsDisplayTypeEditView* edit = view->GetEditView();
    // Display may be called before the view has a server. It must then leave the editor without
    // templates and both buttons disabled.
    edit->Display();
    EXPECT_FALSE(edit->IsDisplayed());
    EXPECT_EQ(edit->GetEditor().FindTemplate(clipTemplate.GetID()), nullptr);
    EXPECT_FALSE(edit->GetApplyButton().IsWindowEnabled());
    EXPECT_FALSE(edit->GetDiscardButton().IsWindowEnabled());
}

class VAssignedAddOnsStrictTest : public VAssignedAddOnsEditViewTest
{
protected:
    // Set in the constructor because gtest calls SetUp only afterwards, so the flag is in place
    // before any of the preparation runs.
    VAssignedAddOnsStrictTest() { withStrictTemplate = true; }
};

// Ticking the template creates an add-on whose mandatory entry is still empty. The start has to
// notice this before any thread runs or any object is written.
TEST_F(VAssignedAddOnsStrictTest, AnEmptyMandatoryEntryRefusesTheApply)
{
    const CVQZTemplate& strict = strictTemplate;
    const std::vector<CUUID> objects = AddFiles(2);
    ASSERT_TRUE(Fill(objects));
    ASSERT_NO_FATAL_FAILURE(Toggle(strict, true));

    CVAssignedAddOnsDisplayTypeEditView* edit = view->GetEditView();
    edit->DoStartThread();
    // The refusal is decided within the call itself, so no loop has to turn before this check.
    EXPECT_FALSE(edit->IsApplying());
    EXPECT_EQ(boxes.Last().text, CVAssignedAddOnsDisplayTypeEditView::kValidationError);
    EXPECT_TRUE(edit->GetApplyButton().IsWindowEnabled()) << "the editor keeps its state";
    EXPECT_EQ(TitleOf(objects[0], strict), "-");
}

// The state that Discard returns to has to move forward with each successful apply, or it would
// undo work already written to the server.
TEST_F(VAssignedAddOnsEditViewTest, DiscardAfterAnApplyBringsBackTheAppliedState)
{
    const std::vector<CUUID> objects = AddFiles(3);
    ASSERT_TRUE(Fill(objects));
    ASSERT_NO_FATAL_FAILURE(Toggle(noteTemplate, true));
    CVAssignedAddOnsDisplayTypeEditView* edit = view->GetEditView();
    edit->DoStartThread();
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([edit] { return !edit->IsApplying(); }, 20000));
    EXPECT_EQ(Check(noteTemplate)->GetCheck(), BST_CHECKED);

    // The finished apply left the button disabled, so waiting for it to be enabled really waits
    // for this second click, which takes the tick away again.
    ASSERT_NO_FATAL_FAILURE(Toggle(noteTemplate, true));
    EXPECT_NE(Check(noteTemplate)->GetCheck(), BST_CHECKED);
    EXPECT_TRUE(edit->GetDiscardButton().IsWindowEnabled());
    edit->GetDiscardButton().Button()->click();
    // Checked without turning the loop: the editor is restored while the click is being handled.
    EXPECT_EQ(Check(noteTemplate)->GetCheck(), BST_CHECKED) << "the state after the apply, not before it";
    EXPECT_FALSE(edit->GetApplyButton().IsWindowEnabled());
    EXPECT_FALSE(edit->GetDiscardButton().IsWindowEnabled());
}

} // namespace

namespace {

// A second server "Annex" beside "Studio", attached to the console, with files in a folder.
class VAssignedAddOnsTwoServersTest : public VAssignedAddOnsViewObjectsTest
{
protected:
    // Builds the second server in two steps: an engine session creates its folder and files
    // directly, then a console connection is opened to it and attached like any other server.
    void SetUp() override
    {
        VAssignedAddOnsViewObjectsTest::SetUp();
        if (HasFatalFailure())
            return;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", "Annex", kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        // This connection is for preparing data only. The view reaches the server through the
        // annex object made further down.
        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Annex", kez::test::kPort, annexEngine, error));
        kez::engine::SessionOpenRequest request;
        request.appName = "assigned add-ons test";
        kez::engine::UserRecord record;
        ASSERT_TRUE(annexEngine->OpenSession(request, annexAdmin, error) &&
                    annexEngine->Login(annexAdmin, "Administrator", kez::test::kAdminPassword, record, error));
        CUUID shelf;
        ASSERT_TRUE(annexEngine->AddContainer(annexAdmin, CUUID(), "shelf", 1, shelf, error)) << error.GetText();
        kez::engine::NewFileRecord first;
        first.name = "annexed0";
        first.type = kTypeScene;
        // Copied from the first record, so the two files differ in name only.
        kez::engine::NewFileRecord second = first;
        second.name = "annexed1";
        ASSERT_TRUE(annexEngine->AddFiles(annexAdmin, shelf, {first, second}, annexFiles, error)) << error.GetText();
        annex = std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                               static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000,
                                               true);
        ASSERT_TRUE(annex->OpenServerAny(L"Annex", L"localhost", kez::test::kPort)) << annex->GetLastErrorStr();
        ASSERT_TRUE(annex->DoLogin(L"Administrator", Wide(kez::test::kAdminPassword)));
        ASSERT_TRUE(app->AddToAvailableServers(annex.get(), false));
        // The id is given out while the server is being added, and the test frame records it; the
        // last one recorded belongs to the server just added.
        annexId = kez::test::ShellAppTest::frame.attached.back();
        // With equal ids the view would take the new objects as more of the same server, and the
        // test would not reach the case it is meant for.
        ASSERT_NE(annexId, serverId);
        ASSERT_TRUE(KezServerData::AttachServer(*annex, annexId));
    }
    // Undoes SetUp from the outside in: window, engine session, console connection, then the base
    // fixture.
    void TearDown() override
    {
        // The window goes first because its view may be showing objects of the second server.
        // Clearing the handle keeps the base TearDown from destroying it a second time.
        if (frameHwnd && ::IsWindow(frameHwnd))
            addOnsFrame->DestroyWindow();
        frameHwnd = nullptr;
        // Both are unset when SetUp failed early, and then there is no session to close.
        if (annexEngine && annexAdmin)
            annexEngine->CloseSession(annexAdmin, true);
        annexEngine.reset();
        if (annex) {
            // Detaching and unregistering both need the live connection, the second for its
            // display name, so they come before the reset.
            KezServerData::DetachServer(*annex, annexId);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(annex.get()));
        }
        annex.reset();
        VAssignedAddOnsViewObjectsTest::TearDown();
    }

    std::unique_ptr<CKezDbServer> annex;
    std::uint16_t annexId = 0;
    std::shared_ptr<kez::engine::IServerEngine> annexEngine;
    kez::engine::SessionId annexAdmin = 0;
    // The ids of the two files, filled in by the engine when it creates them.
    std::vector<CUUID> annexFiles;
};

// The view shows objects of one server at a time. Objects from another one replace its content
// instead of being refused or mixed in.
TEST_F(VAssignedAddOnsTwoServersTest, ObjectsOfAnotherServerEmptyTheViewFirst)
{
    const std::vector<CUUID> objects = AddFiles(3);
    ASSERT_TRUE(Fill(objects));
    ASSERT_EQ(view->GetNumberOfObjects(), 3u);

    // The caption handed to AddObjects gets the server's name in quotes behind its own text, so
    // "Add-ons" becomes "Add-ons 'name'".
    CStatic caption;
    ASSERT_TRUE(caption.Create(L"Static", L"Add-ons", WS_CHILD, RECT{0, 0, 10, 10}, view, 1));
    std::vector<CRowFiles*> rows = Rows(annexFiles, annexId);
    view->AddObjects(rows, &caption);
    ASSERT_TRUE(WaitFill());
    EXPECT_EQ(view->GetServerId(), annexId);
    // Only the two files of the second server may be left; the three objects listed before must be
    // gone from both list and map.
    EXPECT_EQ(Listed(), (std::set<CUUID>(annexFiles.begin(), annexFiles.end())));
    EXPECT_EQ(Mapped(), Listed());
    std::wstring text;
    caption.GetWindowText(text);
    const std::wstring* name = CKezDbServers::Instance()->GetServerName(annexId);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(text, L"Add-ons '" + *name + L"'");
    caption.DestroyWindow();
}

} // namespace

namespace {

// The objects as the explorer puts them on a drag.
std::unique_ptr<QMimeData> OfferFiles(const std::wstring& source, const std::vector<CRowFiles*>& rows)
{
    ClipboardUtility::CClipboardKezFiles object(source, ClipboardUtility::kOperationNone, false);
    for (const CRowFiles* row : rows)
        object.AddRow(*row);
    // Called when all rows have been added and before the object is written out, so the header can
    // cover the complete content.
    object.PrepareHeader();
    const std::vector<std::uint8_t> bytes = ClipboardUtility::WriteToBytes(object);
    auto data = std::make_unique<QMimeData>();
    // QByteArray copies the bytes here, so the local vector may go when the function returns.
    data->setData(MimeTypeOfFormat(object.GetClipboardFormat()),
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    return data;
}

TEST_F(VAssignedAddOnsViewObjectsTest, DroppedObjectsAreLinkedAndRead)
{
    // Server names and ids as the program resolves them.
    kez::shell::CServerDirectoryOfServers directory;
    // The directory is a local object registered by pointer, so the registration must not outlive
    // this test.
    KezAD::SetServerDirectory(&directory);
    // Clears the registration on every way out, including the early return of a failed ASSERT.
    // Being declared after the directory, it is destroyed first, while the directory still exists.
    struct SRestore
    {
        ~SRestore() { KezAD::SetServerDirectory(nullptr); }
    } restore;
    const std::vector<CUUID> objects = AddFiles(3);
    std::vector<CRowFiles*> rows = Rows(objects);
    const std::wstring source = CKezDbServerBase::GetDisplayName(connection.get());
    // Three offers from the same program: real objects, no objects at all, and objects of a server
    // name that cannot be resolved. Only the first may be accepted.
    const std::unique_ptr<QMimeData> offered = OfferFiles(source, rows);
    const std::unique_ptr<QMimeData> nothing = OfferFiles(source, {});
    const std::unique_ptr<QMimeData> elsewhere = OfferFiles(L"Nowhere", rows);
    // The offers hold serialized bytes, so the rows are no longer needed.
    DeleteRows(rows);
    CVListCtrl& list = view->GetObjectList();
    auto* target = dynamic_cast<View::CKezDropTargetLcObjects*>(view->GetDropTarget(&list));
    ASSERT_NE(target, nullptr);
    const auto over = [&](const QMimeData* data) {
        COleDataObject object(data);
        // The target is reset before every question so that each offer is judged afresh and not by
        // the answer to the one before.
        target->ResetCache();
        return target->OnDragOver(&list, &object, 0, CPoint(5, 5));
    };
    EXPECT_EQ(over(offered.get()), DROPEFFECT_LINK);
    EXPECT_EQ(over(nothing.get()), DROPEFFECT_NONE);
    EXPECT_EQ(over(elsewhere.get()), DROPEFFECT_NONE) << "a server that is not connected";

    view->GetEditView()->GetLockEditing().SetCheck(BST_CHECKED);
    EXPECT_EQ(over(offered.get()), DROPEFFECT_NONE) << "refused while editing is locked";
    view->GetEditView()->GetLockEditing().SetCheck(BST_UNCHECKED);

    COleDataObject object(offered.get());
    target->ResetCache();
    // The drop starts the fill by itself; the test makes no call to AddObjects. The effect
    // returned is the link that was proposed.
    EXPECT_EQ(target->OnDropEx(&list, &object, DROPEFFECT_LINK, DROPEFFECT_LINK, CPoint(5, 5)), DROPEFFECT_LINK);
    EXPECT_TRUE(view->IsFillRunning());
    EXPECT_EQ(over(offered.get()), DROPEFFECT_NONE) << "refused while a fill runs";
    ASSERT_TRUE(WaitFill());
    EXPECT_EQ(Listed(), (std::set<CUUID>(objects.begin(), objects.end())));
    // The dropped data names its server by display name, and this shows that the name was resolved
    // to the right id.
    EXPECT_EQ(view->GetServerId(), serverId);
}

} // namespace
